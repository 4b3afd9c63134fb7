#ifndef EPX_H
#define EPX_H

#include <QImage>
#include <QSize>

struct QRGBPal;

// The EPX pixel-art enlargers (Scale2x and Scale3x). Pixels are equal when
// their stored values are: indices in an Indexed8 image (two indices of one
// colour differ), whole words with alpha in an ARGB32 image. A neighbour
// outside the image counts as the pixel itself. Results have the source's
// format without a colour table; a null image when the source is null or the
// result cannot be allocated.
QImage epx2xIndexed(QImage source);
QImage epx2xRgba(QImage source);
QImage epx3xIndexed(QImage source);
QImage epx3xRgba(QImage source);

// Enlarges by 4 (two doublings) when the larger of the width and height ratios
// is above 3, by 3 above 2, else by 2 (reductions too), then reaches `size`
// with scaleImage and finalFilter (0 nearest, 1 bilinear) unless the enlarged
// image already has it. Null on a null source, a side below 1 or a failed allocation.
QImage scaleEpx(QImage source, QSize size, const QRGBPal *palette, int finalFilter);

// The scale factor that picks the enlargement of scaleEpx and scaleHq: the
// larger of target height / source height and target width / source width, in
// single precision.
float pixelArtScaleFactor(const QSize &source, const QSize &target);

#endif // EPX_H
