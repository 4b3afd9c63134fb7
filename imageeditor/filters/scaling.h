#ifndef SCALING_H
#define SCALING_H

#include <QImage>
#include <QSize>

struct QRGBPal;

// Resampling of the image editor's pictures. Sources are Indexed8 (palette
// indices) or ARGB32 (not premultiplied; any other format is read as ARGB32
// after conversion); every result has that format,
// and an indexed result has no colour table: its indices refer to the palette
// passed in. The palette is read only, and only for indexed sources.
//
// Every function returns a null image when the source is null, a target side is
// below 1, or the result would be too large to allocate (imagealloc.h).

// The scaling filters, by the number the resize and rotate dialogs hand over.
enum ScaleFilter {
    ScaleNearest = 0,
    ScaleBilinear = 1,
    ScaleEpxNearest = 2,
    ScaleEpxBilinear = 3,
    ScaleHqNearest = 4,
    ScaleHqBilinear = 5
};

// Resamples to exactly `size` with the numbered filter; a filter outside 0..5
// gives a null image.
QImage scaleImage(QImage source, QSize size, const QRGBPal *palette, int filter);

// Nearest neighbour in 16.16 fixed point: target column x reads source column
// (x * step) >> 16 with step = (S << 16) / D + 1, held inside the source.
QImage scaleNearest(QImage source, QSize size);

// Bilinear over the four channels, without a half-pixel offset; an indexed
// result takes the palette entry nearest the interpolated colour.
QImage scaleBilinear(QImage source, QSize size, const QRGBPal *palette);

#endif // SCALING_H
