#ifndef ROTATEIMAGE_H
#define ROTATEIMAGE_H

#include <QImage>

// Turns the picture by `angle` radians (positive turns clockwise on screen)
// into a new image as large as the turned picture needs, without resampling:
// each result pixel copies the source pixel its turned position truncates to.
// Pixels no source pixel covers get `fill`: the whole word in an ARGB32
// image, its low byte (an index) in an Indexed8 one. The arithmetic is single
// precision and this file is built without floating-point contraction, so the
// result does not depend on the compiler's flags. Null for a null source, an
// empty result or a failed allocation.
QImage rotateImage(QImage source, float angle, uint fill);

#endif // ROTATEIMAGE_H
