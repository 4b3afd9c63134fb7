// A whole PCX file. Whatever decodes must survive our own encoding.
#include "imaging/spritecodecs.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    bool complete = false;
    const QImage image = decodePcx(file, &complete);
    // A line of 65536 pixels has no bytes-per-line value to be written with.
    if (image.isNull() || image.width() > 0xFFFF || qint64(image.width()) * image.height() > 65536)
        return 0;

    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!encodePcx(image, &buffer))
        std::abort();
    const QImage again = decodePcx(encoded, &complete);
    if (!complete || again.size() != image.size() || again.format() != image.format())
        std::abort();
    const size_t rowLength = size_t(image.width()) * (image.format() == QImage::Format_Indexed8 ? 1 : 4);
    for (int y = 0; y < image.height(); ++y) {
        if (std::memcmp(image.constScanLine(y), again.constScanLine(y), rowLength) != 0)
            std::abort();
    }
    // An 8-bit image without a palette is written with black ones.
    if (image.colorCount() == 256 && again.colorTable() != image.colorTable())
        std::abort();
    return 0;
}
