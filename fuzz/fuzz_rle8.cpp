// RLE8 sprite data. Input: width (u16), height (u16), colour-depth selector,
// then the data. Whatever decodes must also survive our own encoding.
#include "imaging/spritecodecs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const quint16 width = quint16(data[0] | data[1] << 8);
    const quint16 height = quint16(data[2] | data[3] << 8);
    static const int depths[4] = {8, 24, 32, 5};
    const QImage::Format format = depthToImageFormat(depths[data[4] & 3]);
    const QByteArray payload(reinterpret_cast<const char *>(data + 5), qsizetype(size - 5));

    bool complete = false;
    const QImage image = decodeRle8(width, height, format, payload, &complete);
    if (image.isNull())
        return 0;
    if (image.width() != width || image.height() != height || image.format() != format)
        std::abort();
    if (qint64(width) * height > 65536)
        return 0;
    const QImage again = decodeRle8(width, height, format, encodeRle8(image), &complete);
    if (!complete || again.size() != image.size())
        std::abort();
    const size_t rowLength = size_t(width) * (format == QImage::Format_Indexed8 ? 1 : 4);
    for (int y = 0; y < height; ++y) {
        if (std::memcmp(image.constScanLine(y), again.constScanLine(y), rowLength) != 0)
            std::abort();
    }
    return 0;
}
