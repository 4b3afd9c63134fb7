// A whole PCX file. Whatever decodes must survive our own encoding.
#include "imaging/spritecodecs.h"

#include "decoderharness.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    bool complete = false;
    const QImage image = decodePcx(file, &complete);
    // A line of 65536 pixels has no bytes-per-line value to be written with.
    if (image.isNull() || image.width() > 0xFFFF || !smallEnough(image))
        return 0;

    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    require(encodePcx(image, &buffer));
    const QImage again = decodePcx(encoded, &complete);
    require(complete && again.format() == image.format());
    requireSamePixels(image, again);
    // An 8-bit image without a palette is written with black ones.
    require(image.colorCount() != 256 || again.colorTable() == image.colorTable());
    return 0;
}
