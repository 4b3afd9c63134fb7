// Our PNG encoder against the toolkit's decoder: an image made from the input
// (runs and copies, so that long repeats, short ones and literals all occur)
// is packed and read back, and every pixel must come back as it went in.
#include "imaging/pngencoder.h"
#include "imaging/spritecodecs.h"

#include "decoderharness.h"

namespace {

// Fills the image from the input: each step takes a control byte; its low
// bits choose a run of one value, a copy of an earlier stretch, or literal
// bytes, the rest give the length. Bytes past the input's end are zero.
void fill(QImage &image, const QByteArray &input)
{
    const int bytesPerPixel = image.format() == QImage::Format_Indexed8 ? 1 : 4;
    const qsizetype rowLength = qsizetype(image.width()) * bytesPerPixel;
    QByteArray pixels(rowLength * image.height(), '\0');
    qsizetype out = 0;
    qsizetype in = 0;
    const auto next = [&]() -> uchar { return in < input.size() ? uchar(input.at(in++)) : 0; };
    while (out < pixels.size() && in < input.size()) {
        const uchar control = next();
        const qsizetype length = std::min<qsizetype>(qsizetype(control >> 2) * bytesPerPixel + 1,
                                                     pixels.size() - out);
        switch (control & 3) {
        case 0: {   // a run of one pixel value
            uchar value[4] = {next(), next(), next(), next()};
            for (qsizetype i = 0; i < length; ++i)
                pixels[out + i] = char(value[i % bytesPerPixel]);
            break;
        }
        case 1: {   // a copy from up to 64 KB back
            const qsizetype distance = std::min<qsizetype>((next() | next() << 8) + 1, out);
            for (qsizetype i = 0; i < length; ++i)
                pixels[out + i] = distance ? pixels[out + i - distance] : '\0';
            break;
        }
        case 2:     // a long run of the pixel before
            for (qsizetype i = 0; i < length * 8 && out + i < pixels.size(); ++i)
                pixels[out + i] = out + i >= bytesPerPixel ? pixels[out + i - bytesPerPixel] : '\0';
            out += std::min<qsizetype>(length * 8, pixels.size() - out) - length;
            break;
        default:    // literal bytes
            for (qsizetype i = 0; i < length; ++i)
                pixels[out + i] = char(next());
            break;
        }
        out += length;
    }
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), pixels.constData() + y * rowLength, size_t(rowLength));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SizedInput input;
    if (!input.read(data, size, 1))
        return 0;
    static const QImage::Format formats[] = {QImage::Format_Indexed8, QImage::Format_RGB32, QImage::Format_ARGB32};
    const QImage::Format format = formats[input.extra[0] % 3];
    const int width = input.width % 512 + 1;
    const int height = input.height % 512 + 1;
    if (qint64(width) * height > 65536)
        return 0;
    QImage image(width, height, format);
    require(!image.isNull());
    if (format == QImage::Format_Indexed8)
        image.setColorTable(QList<QRgb>(256, qRgba(0, 0, 0, 255)));
    fill(image, input.payload);
    if (format == QImage::Format_RGB32) {
        // The fourth byte of RGB32 is not a sample: it is always opaque.
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] |= 0xFF000000u;
        }
    }

    PngEncoder encoder;
    const QByteArray file = encoder.encode(image);
    require(!file.isEmpty());
    const QImage again = decodePng(file);
    requireShape(again, width, height, format);
    requireSamePixels(image, again);
    // A second image through the same encoder packs the same way.
    require(encoder.encode(image) == file);
    return 0;
}
