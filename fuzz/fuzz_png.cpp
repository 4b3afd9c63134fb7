// A whole PNG file through the toolkit, and what decodes through our encoder.
#include "imaging/spritecodecs.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage image = decodePng(file);
    if (image.isNull() || qint64(image.width()) * image.height() > 65536)
        return 0;
    const QByteArray encoded = encodePng(image);
    if (encoded.isEmpty())
        std::abort();
    const QImage again = decodePng(encoded);
    if (again.size() != image.size())
        std::abort();
    return 0;
}
