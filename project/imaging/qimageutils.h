#ifndef QIMAGEUTILS_H
#define QIMAGEUTILS_H

#include "imaging/qrgba.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

// Image helpers shared by the sprite operations and the editors. They handle
// 8-bit indexed images and the 32-bit formats RGB32, ARGB32 and
// ARGB32_Premultiplied.

// The rectangle of the pixels that are not background: index 0 in an 8-bit
// image, the colour of the top-left pixel (all 32 bits) in a 32-bit one. A
// null image or another format gives QRect(); an image without content gives
// (100000, 100000)-(0, 0), whose left lies past its right.
QRect imageContentRect(const QImage &image);

// Cuts the image to its content rectangle and gives that rectangle's top-left
// (by which callers move the sprite's axis). False, with image and point
// untouched, when there is no content or the content already fills the image.
bool cropImage(QImage &image, QPoint *topLeft);

// The image as 8-bit indexed with the 256 colours as its colour table, each
// pixel taking the nearest one. The table is opaque unless the image itself has
// transparency (ARGB32, or an indexed image with a translucent table entry).
QImage convertToIndexed(const QImage &image, const QRGBPal &colours);

// The bounding rectangles (corners inclusive) of the separate figures of an
// 8-bit indexed sprite sheet, in the order the row scan meets their first
// pixel. The background is the index at (0, 0); figures touching at a side or a
// corner are one; single-pixel figures are dropped. Other formats give none.
QList<QRect> findSheetRegions(QImage image);

// The nearest integer, halves upwards: the floor of x + 0.5 for either sign.
// Values past the int range are clamped to it, NaN gives 0.
int roundNearest(double x);

#endif // QIMAGEUTILS_H
