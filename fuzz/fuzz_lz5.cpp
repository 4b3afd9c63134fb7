// LZ5 sprite data. Input: width (u16), height (u16), then the data. Whatever
// decodes must survive our own encoding, with and without copies, and on small
// images the encoder's indexed match search must agree with the plain one.
#include "imaging/spritecodecs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void checkRoundTrip(const QImage &image, bool useCopies)
{
    bool complete = false;
    const QImage again = decodeLz5(quint16(image.width()), quint16(image.height()),
                                   encodeLz5(image, useCopies), &complete);
    if (!complete || again.size() != image.size())
        std::abort();
    for (int y = 0; y < image.height(); ++y) {
        if (std::memcmp(image.constScanLine(y), again.constScanLine(y), size_t(image.width())) != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const quint16 width = quint16(data[0] | data[1] << 8);
    const quint16 height = quint16(data[2] | data[3] << 8);
    const QByteArray payload(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    bool complete = false;
    const QImage image = decodeLz5(width, height, payload, &complete);
    if (image.isNull())
        return 0;
    if (image.width() != width || image.height() != height || image.format() != QImage::Format_Indexed8)
        std::abort();
    const qint64 pixels = qint64(width) * height;
    if (pixels > 65536)
        return 0;
    checkRoundTrip(image, true);
    checkRoundTrip(image, false);

    if (pixels <= 64) {
        QByteArray stream;
        for (int y = 0; y < height; ++y)
            stream.append(reinterpret_cast<const char *>(image.constScanLine(y)), width);
        const uchar *s = reinterpret_cast<const uchar *>(stream.constData());
        const int n = int(stream.size());
        const Lz5MatchFinder finder(s, n);
        for (int i = 0; i < n; ++i) {
            const Lz5Token a = finder.find(i);
            const Lz5Token b = findLz5Match(s + i, i, n);
            if (a.kind != b.kind || a.value != b.value || a.length != b.length || a.shortForm != b.shortForm)
                std::abort();
        }
    }
    return 0;
}
