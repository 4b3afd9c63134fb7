#ifndef SCALING_H
#define SCALING_H

#include <QImage>
#include <QSize>

struct QRGBA;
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
// result takes the palette entry nearestEntry gives for the interpolated colour.
QImage scaleBilinear(QImage source, QSize size, const QRGBPal *palette);

// The entry of `palette` an indexed result takes for a resampled colour: the
// least sum of squared differences over the four channels, alpha counted like
// a colour, among the see-through entries (alpha 0) for a see-through colour
// and among the others for a visible one, whenever the palette has such an
// entry; the first of equals. A resampled colour is seldom exactly an entry's
// (the HQ filters reduce colours to 5-6-5 precision), and matched on colour
// alone a see-through background would take an opaque entry of nearly its
// colour, or a dark opaque pixel a see-through black entry 0.
uchar nearestEntry(const QRGBPal &palette, const QRGBA &colour);

#endif // SCALING_H
