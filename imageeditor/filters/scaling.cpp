/*
 * Resamples pictures to a given size, with scaleImage choosing the method by filter number. The
 * nearest and bilinear methods are done here; the EPX and HQ ones go to their own functions
 * together with the plain filter for their final step. Both methods here bring the source to one
 * byte or one word a pixel, allocate a result of the same format and then fill it row by row.
 * Nearest copies stored values and needs no palette, while bilinear mixes colours and, for indexed
 * pictures, has nearestEntry turn each mix back into an index.
 */
#include "filters/scaling.h"

#include "filters/epx.h"
#include "filters/imagealloc.h"
#include "filters/scalehq.h"
#include "imaging/qrgbpalette.h"

#include <QHash>

#include <cmath>
#include <limits>

QImage scaleImage(QImage source, QSize size, const QRGBPal *palette, int filter)
{
    switch (filter) {
    case ScaleNearest:
        return scaleNearest(source, size);
    case ScaleBilinear:
        return scaleBilinear(source, size, palette);
    case ScaleEpxNearest:
        return scaleEpx(source, size, palette, ScaleNearest);
    case ScaleEpxBilinear:
        return scaleEpx(source, size, palette, ScaleBilinear);
    case ScaleHqNearest:
        return scaleHq(source, size, palette, ScaleNearest);
    case ScaleHqBilinear:
        return scaleHq(source, size, palette, ScaleBilinear);
    default:
        return QImage();
    }
}

QImage scaleNearest(QImage source, QSize size)
{
    source = editableImage(source);
    if (source.isNull())
        return QImage();
    // This check must stay ahead of the divisions below: a target side of 0 ends here with a null
    // image.
    QImage result = allocateImage(size, source.format());
    if (result.isNull())
        return QImage();
    const qint64 sourceWidth = source.width();
    const qint64 sourceHeight = source.height();
    // 64-bit steps and accumulators: sides reach 65535, past the 16.16 range
    // of 32-bit numbers. The step is rounded up, so a strong enlargement can
    // carry the last columns one past the source; they are held at its edge.
    const qint64 stepX = (sourceWidth << 16) / size.width() + 1;
    const qint64 stepY = (sourceHeight << 16) / size.height() + 1;
    const int pixelSize = source.format() == QImage::Format_Indexed8 ? 1 : 4;
    const uchar *bits = source.constBits();
    const qsizetype sourceLine = source.bytesPerLine();
    qint64 accY = 0;
    for (int y = 0; y < size.height(); ++y, accY += stepY) {
        // One source row stretched to 65535 has a step of 2, so from target row 32768 on the shift
        // gives 1; the minimum keeps it at row 0.
        const qint64 sourceRow = qMin(accY >> 16, sourceHeight - 1);
        const uchar *line = bits + sourceRow * sourceLine;
        uchar *out = result.scanLine(y);
        qint64 accX = 0;
        if (pixelSize == 1) {
            for (int x = 0; x < size.width(); ++x, accX += stepX)
                out[x] = line[qMin(accX >> 16, sourceWidth - 1)];
        } else {
            const quint32 *words = reinterpret_cast<const quint32 *>(line);
            quint32 *outWords = reinterpret_cast<quint32 *>(out);
            for (int x = 0; x < size.width(); ++x, accX += stepX)
                outWords[x] = words[qMin(accX >> 16, sourceWidth - 1)];
        }
    }
    return result;
}

namespace {

// Gives a pixel as four channels, through the palette for an index or straight from the ARGB word.
// Coordinates are not checked here; the caller keeps them inside the image.
inline QRGBA samplePixel(const QImage &image, const QRGBPal &colours, bool indexed, int x, int y)
{
    const uchar *line = image.constScanLine(y);
    if (indexed)
        return colours[line[x]];
    return QRGBA(QRgb(reinterpret_cast<const quint32 *>(line)[x]));
}

// The conversion to int cuts the fraction off: 10 and 13 at t = 0.5 make 11.5 and give 11.
inline int lerp(int a, int b, double t)
{
    return int(a * (1.0 - t) + b * t);
}

} // namespace

// Works in two passes: the first finds out whether any entry is on the colour's side, see-through
// or visible, and the second searches that side only. If the side is empty all entries compete, so
// there is always an index to return.
uchar nearestEntry(const QRGBPal &palette, const QRGBA &colour)
{
    const bool seeThrough = colour.alpha == 0;
    bool anyOnSide = false;
    for (int i = 0; i < QRGBPal::Size && !anyOnSide; ++i)
        anyOnSide = (palette[i].alpha == 0) == seeThrough;
    qint64 best = std::numeric_limits<qint64>::max();
    int result = 0;
    for (int i = 0; i < QRGBPal::Size; ++i) {
        const QRGBA &entry = palette[i];
        if (anyOnSide && (entry.alpha == 0) != seeThrough)
            continue;
        const int dr = int(entry.red) - int(colour.red);
        const int dg = int(entry.green) - int(colour.green);
        const int db = int(entry.blue) - int(colour.blue);
        const int da = int(entry.alpha) - int(colour.alpha);
        // Colour (10, 20, 30, 255) against entry (12, 20, 27, 255) gives 4 + 0 + 9 + 0 = 13. The
        // largest possible sum is 4 * 255 * 255 = 260100.
        const qint64 d = qint64(dr * dr) + dg * dg + db * db + da * da;
        // Strictly less, so among equal distances the lowest index stays.
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return uchar(result);
}

QImage scaleBilinear(QImage source, QSize size, const QRGBPal *palette)
{
    source = editableImage(source);
    if (source.isNull())
        return QImage();
    QImage result = allocateImage(size, source.format());
    if (result.isNull())
        return QImage();
    const bool indexed = source.format() == QImage::Format_Indexed8;
    QRGBPal colours;
    if (palette)
        colours = *palette;
    // Interpolated sprite colours repeat; each one's nearest entry is searched once.
    QHash<QRgb, uchar> found;
    // Source pixels per target pixel. From 4 columns to 8 this is 0.5: target column 3 lies at
    // 1.5, halfway between source columns 1 and 2, and column 7 at 3.5, where x1 is held at 3 and
    // the edge pixel is mixed with itself.
    const double sx = double(source.width()) / double(size.width());
    const double sy = double(source.height()) / double(size.height());
    for (int y = 0; y < size.height(); ++y) {
        const double fy = y * sy;
        const int y0 = int(std::floor(fy));
        const int y1 = y0 + 1 < source.height() ? y0 + 1 : y0;
        const double dy = fy - y0;
        uchar *out = result.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const double fx = x * sx;
            const int x0 = int(std::floor(fx));
            const int x1 = x0 + 1 < source.width() ? x0 + 1 : x0;
            const double dx = fx - x0;
            const QRGBA p00 = samplePixel(source, colours, indexed, x0, y0);
            const QRGBA p10 = samplePixel(source, colours, indexed, x1, y0);
            const QRGBA p01 = samplePixel(source, colours, indexed, x0, y1);
            const QRGBA p11 = samplePixel(source, colours, indexed, x1, y1);
            // Mixes one channel along x in both rows, then between the rows, cutting to int each
            // time. With dx = dy = 0.5, a top pair of 10 and 13 gives 11, a bottom pair of 20 and
            // 20 gives 20, and the result is 15.
            auto channel = [&](uchar QRGBA::*c) {
                const int top = lerp(p00.*c, p10.*c, dx);
                const int bottom = lerp(p01.*c, p11.*c, dx);
                return uchar(lerp(top, bottom, dy));
            };
            const QRGBA mixed(channel(&QRGBA::red), channel(&QRGBA::green), channel(&QRGBA::blue),
                              channel(&QRGBA::alpha));
            if (indexed) {
                // The key includes alpha, since nearestEntry depends on it: equal red, green and
                // blue can lead to different entries.
                const QRgb key = mixed.toQRgb();
                auto it = found.constFind(key);
                if (it == found.constEnd())
                    it = found.insert(key, nearestEntry(colours, mixed));
                out[x] = *it;
            } else {
                reinterpret_cast<quint32 *>(out)[x] = mixed.toQRgb();
            }
        }
    }
    return result;
}
