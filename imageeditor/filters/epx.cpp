/*
 * Enlarges pixel art two or three times by comparing each pixel with its neighbours and copying
 * one of them, so the kernels themselves never blend a new colour. The templates read bytes for
 * indices and 32-bit words for colours; the four epx functions check the format before choosing
 * the type, and return a null image for the wrong one. scaleEpx picks the kernel from the size
 * ratio and leaves the exact size to scaleImage.
 */
#include "filters/epx.h"

#include "filters/imagealloc.h"
#include "filters/scaling.h"

namespace {

// Pixel must be as wide as the image's pixels, or the row would be read wrongly; the callers'
// format checks see to that.
template <typename Pixel>
inline const Pixel *row(const QImage &image, int y)
{
    return reinterpret_cast<const Pixel *>(image.constScanLine(y));
}

// The enlarged image of a kernel, or a null one for a null source or a failed allocation.
QImage enlargedImage(const QImage &source, int factor)
{
    if (source.isNull())
        return QImage();
    return allocateImage(QSize(factor * source.width(), factor * source.height()), source.format());
}

// The rows above, at and below y, the border rows standing in for themselves.
template <typename Pixel>
struct Rows
{
    const Pixel *above, *line, *below;

    // At the first row above is the row itself, and at the last row below is, so no scan line
    // outside the image is asked for. In an image one row high all three are the same.
    Rows(const QImage &image, int y)
        : above(row<Pixel>(image, y > 0 ? y - 1 : y)), line(row<Pixel>(image, y)),
          below(row<Pixel>(image, y < image.height() - 1 ? y + 1 : y))
    {
    }
};

template <typename Pixel>
QImage scale2x(const QImage &source)
{
    QImage result = enlargedImage(source, 2);
    if (result.isNull())
        return QImage();
    const int w = source.width();
    const int h = source.height();
    for (int y = 0; y < h; ++y) {
        const Rows<Pixel> rows(source, y);
        const Pixel *above = rows.above, *line = rows.line, *below = rows.below;
        Pixel *out0 = reinterpret_cast<Pixel *>(result.scanLine(2 * y));
        Pixel *out1 = reinterpret_cast<Pixel *>(result.scanLine(2 * y + 1));
        for (int x = 0; x < w; ++x) {
            // Outside the image a neighbour is the pixel itself.
            const Pixel e = line[x];
            const Pixel b = y > 0 ? above[x] : e;
            const Pixel h2 = y < h - 1 ? below[x] : e;
            const Pixel d = x > 0 ? line[x - 1] : e;
            const Pixel f = x < w - 1 ? line[x + 1] : e;
            Pixel *o0 = out0 + 2 * x;
            Pixel *o1 = out1 + 2 * x;
            // When two opposite neighbours are equal, no single corner stands out, so the pixel is
            // simply repeated. Past this test at most one of the two neighbours across from each
            // other can match a given side.
            if (b == h2 || d == f) {
                o0[0] = o0[1] = o1[0] = o1[1] = e;
            } else {
                // A corner takes the colour of its two adjacent sides when they agree. With b and
                // d at 7 and e, f and h2 at 3, only the top-left becomes 7; the other three stay
                // 3.
                o0[0] = d == b ? d : e;
                o0[1] = b == f ? f : e;
                o1[0] = d == h2 ? d : e;
                o1[1] = h2 == f ? f : e;
            }
        }
    }
    return result;
}

template <typename Pixel>
QImage scale3x(const QImage &source)
{
    QImage result = enlargedImage(source, 3);
    if (result.isNull())
        return QImage();
    const int w = source.width();
    const int h = source.height();
    for (int y = 0; y < h; ++y) {
        const Rows<Pixel> rows(source, y);
        const Pixel *above = rows.above, *line = rows.line, *below = rows.below;
        Pixel *out[3];
        for (int r = 0; r < 3; ++r)
            out[r] = reinterpret_cast<Pixel *>(result.scanLine(3 * y + r));
        for (int x = 0; x < w; ++x) {
            const bool top = y > 0, bottom = y < h - 1, left = x > 0, right = x < w - 1;
            const Pixel e = line[x];
            // Outside the image every neighbour, corners included, is the pixel itself.
            const Pixel a = top && left ? above[x - 1] : e;
            const Pixel b = top ? above[x] : e;
            const Pixel c = top && right ? above[x + 1] : e;
            const Pixel d = left ? line[x - 1] : e;
            const Pixel f = right ? line[x + 1] : e;
            const Pixel g = bottom && left ? below[x - 1] : e;
            const Pixel hh = bottom ? below[x] : e;
            const Pixel i = bottom && right ? below[x + 1] : e;
            Pixel *o0 = out[0] + 3 * x;
            Pixel *o1 = out[1] + 3 * x;
            Pixel *o2 = out[2] + 3 * x;
            if (b == hh || d == f) {
                o0[0] = o0[1] = o0[2] = o1[0] = o1[1] = o1[2] = o2[0] = o2[1] = o2[2] = e;
                continue;
            }
            o0[0] = d == b ? d : e;
            // A middle pixel of an edge takes the side's colour when a corner beside it matched
            // and e differs from the diagonal at the other end. With b and d at 7 and e, f and hh
            // at 3, it becomes 7 if c is 5, but stays 3 if c is 3.
            o0[1] = (d == b && e != c) || (b == f && e != a) ? b : e;
            o0[2] = b == f ? f : e;
            o1[0] = (d == b && e != g) || (d == hh && e != a) ? d : e;
            o1[1] = e;
            o1[2] = (b == f && e != i) || (hh == f && e != c) ? f : e;
            o2[0] = d == hh ? d : e;
            o2[1] = (d == hh && e != i) || (hh == f && e != g) ? hh : e;
            o2[2] = hh == f ? f : e;
        }
    }
    return result;
}

} // namespace

QImage epx2xIndexed(QImage source)
{
    if (source.format() != QImage::Format_Indexed8)
        return QImage();
    return scale2x<uchar>(source);
}

QImage epx2xRgba(QImage source)
{
    // Indices without their palette have no colours to compare.
    if (source.format() == QImage::Format_Indexed8)
        return QImage();
    return scale2x<quint32>(editableImage(source));
}

QImage epx3xIndexed(QImage source)
{
    if (source.format() != QImage::Format_Indexed8)
        return QImage();
    return scale3x<uchar>(source);
}

QImage epx3xRgba(QImage source)
{
    if (source.format() == QImage::Format_Indexed8)
        return QImage();
    return scale3x<quint32>(editableImage(source));
}

float pixelArtScaleFactor(const QSize &source, const QSize &target)
{
    // The source's sides are divisors and must not be 0; scaleEpx rejects a null source before it
    // calls this.
    const float byHeight = float(target.height()) / float(source.height());
    const float byWidth = float(target.width()) / float(source.width());
    return byHeight > byWidth ? byHeight : byWidth;
}

QImage scaleEpx(QImage source, QSize size, const QRGBPal *palette, int finalFilter)
{
    source = editableImage(source);
    if (source.isNull() || size.width() < 1 || size.height() < 1)
        return QImage();
    const bool indexed = source.format() == QImage::Format_Indexed8;
    auto doubled = [indexed](const QImage &image) { return indexed ? epx2xIndexed(image) : epx2xRgba(image); };
    const float factor = pixelArtScaleFactor(source.size(), size);
    QImage enlarged;
    // The comparisons are strict: from 10 by 10, a target of 30 by 30 has factor 3 and takes the
    // tripling, while 35 by 20 has factor 3.5, is doubled twice to 40 by 40 and then reduced.
    if (factor > 3.0f)
        enlarged = doubled(doubled(source));
    else if (factor > 2.0f)
        enlarged = indexed ? epx3xIndexed(source) : epx3xRgba(source);
    else
        enlarged = doubled(source);
    // An exact match skips scaleImage, which keeps the kernel's pixels as they are.
    if (enlarged.isNull() || enlarged.size() == size)
        return enlarged;
    return scaleImage(enlarged, size, palette, finalFilter);
}
