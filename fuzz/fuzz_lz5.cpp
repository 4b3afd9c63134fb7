// LZ5 sprite data. Input: width (u16), height (u16), then the data. Whatever
// decodes must survive our own encoding, with and without copies, and on small
// images the encoder's indexed match search must agree with the plain one.
#include "imaging/spritecodecs.h"

#include "decoderharness.h"

namespace {

void checkRoundTrip(const QImage &image, bool useCopies)
{
    bool complete = false;
    const QImage again = decodeLz5(quint16(image.width()), quint16(image.height()),
                                   encodeLz5(image, useCopies), &complete);
    require(complete);
    requireSamePixels(image, again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SizedInput input;
    if (!input.read(data, size))
        return 0;
    bool complete = false;
    const QImage image = decodeLz5(input.width, input.height, input.payload, &complete);
    if (image.isNull())
        return 0;
    requireShape(image, input.width, input.height, QImage::Format_Indexed8);
    if (!smallEnough(image))
        return 0;
    checkRoundTrip(image, true);
    checkRoundTrip(image, false);

    if (smallEnough(image, 64)) {
        QByteArray stream;
        for (int y = 0; y < image.height(); ++y)
            stream.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width());
        const uchar *s = reinterpret_cast<const uchar *>(stream.constData());
        const int n = int(stream.size());
        const Lz5MatchFinder finder(s, n);
        for (int i = 0; i < n; ++i) {
            const Lz5Token a = finder.find(i);
            const Lz5Token b = findLz5Match(s + i, i, n);
            require(a.kind == b.kind && a.value == b.value && a.length == b.length && a.shortForm == b.shortForm);
        }
    }
    return 0;
}
