#ifndef SCALEHQ_H
#define SCALEHQ_H

#include <QImage>
#include <QSize>

struct QRGBPal;

// Enlarges with hq4x when the scale factor (pixelArtScaleFactor) is above 3,
// hq3x above 2 and hq2x otherwise (reductions too), then reaches `size` with
// scaleImage and finalFilter (0 nearest, 1 bilinear) unless the enlarged image
// already has it. An indexed source is enlarged in its palette's colours, alpha
// included, and mapped back to palette entries by nearestEntry, so that
// see-through pixels stay see-through; colours come out
// reduced to 5-6-5 precision. Null on a null source, a side below 1 or a failed
// allocation.
QImage scaleHq(QImage source, QSize size, const QRGBPal *palette, int finalFilter);

#endif // SCALEHQ_H
