// Decoding must never lose a byte: whatever the data and the requested code
// page, the text encoded back in the reported code page gives the data again
// (less a byte-order mark, which is not written back).
#include "core/qtextcodeclist.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = (QTextCodecList::init(), true);
    Q_UNUSED(ready)
    if (size == 0)
        return 0;
    // The first byte picks the requested code page; the list is long, so
    // spread the 256 choices over it.
    const uint requested = uint(data[0]) * uint(QTextCodecList::count()) / 200;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    int used = -1;
    const QString text = QTextCodecList::decode(bytes, requested, &used);
    if (used < 0 || used >= QTextCodecList::count())
        std::abort();
    const QByteArray back = QTextCodecList::encode(text, used);
    if (back == bytes)
        return 0;
    for (const QByteArray &mark : {QByteArray("\x00\x00\xFE\xFF", 4), QByteArray("\xFF\xFE\x00\x00", 4),
                                   QByteArray("\xEF\xBB\xBF"), QByteArray("\xFE\xFF"), QByteArray("\xFF\xFE")}) {
        if (bytes.startsWith(mark) && back == bytes.mid(mark.size()))
            return 0;
    }
    std::abort();
}
