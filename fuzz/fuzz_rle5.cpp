// RLE5 sprite data. Input: width (u16), height (u16), then the data.
#include "imaging/spritecodecs.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const quint16 width = quint16(data[0] | data[1] << 8);
    const quint16 height = quint16(data[2] | data[3] << 8);
    const QByteArray payload(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    bool complete = false;
    const QImage image = decodeRle5(width, height, payload, &complete);
    if (image.isNull())
        return 0;
    if (image.width() != width || image.height() != height || image.format() != QImage::Format_Indexed8)
        std::abort();
    // Every pixel is a 5-bit colour (or 0 where the data did not reach).
    for (int y = 0; y < height; ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (row[x] > 31)
                std::abort();
        }
    }
    return 0;
}
