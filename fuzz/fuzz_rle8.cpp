// RLE8 sprite data. Input: width (u16), height (u16), colour-depth selector,
// then the data. Whatever decodes must also survive our own encoding.
#include "imaging/spritecodecs.h"

#include "decoderharness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SizedInput input;
    if (!input.read(data, size, 1))
        return 0;
    static const int depths[4] = {8, 24, 32, 5};
    const QImage::Format format = depthToImageFormat(depths[input.extra[0] & 3]);

    bool complete = false;
    const QImage image = decodeRle8(input.width, input.height, format, input.payload, &complete);
    if (image.isNull())
        return 0;
    requireShape(image, input.width, input.height, format);
    if (!smallEnough(image))
        return 0;
    const QImage again = decodeRle8(input.width, input.height, format, encodeRle8(image), &complete);
    require(complete);
    requireSamePixels(image, again);
    return 0;
}
