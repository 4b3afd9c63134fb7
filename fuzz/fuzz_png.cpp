// A whole PNG file through the toolkit, and what decodes through our encoder;
// the rows our own reading gives must be the toolkit's, for any file.
#include "imaging/pngdecoder.h"
#include "imaging/spritecodecs.h"

#include "decoderharness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage image = decodePng(file);
    if (!image.isNull() && !smallEnough(image))
        return 0;
    require(decodePngRows(file) == imagePixelRows(image));
    if (image.isNull())
        return 0;
    const QByteArray encoded = encodePng(image);
    require(!encoded.isEmpty());
    require(decodePng(encoded).size() == image.size());
    return 0;
}
