// RLE5 sprite data. Input: width (u16), height (u16), then the data.
#include "imaging/spritecodecs.h"

#include "decoderharness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SizedInput input;
    if (!input.read(data, size))
        return 0;
    bool complete = false;
    const QImage image = decodeRle5(input.width, input.height, input.payload, &complete);
    if (image.isNull())
        return 0;
    requireShape(image, input.width, input.height, QImage::Format_Indexed8);
    // Every pixel is a 5-bit colour (or 0 where the data did not reach).
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            require(row[x] <= 31);
    }
    return 0;
}
