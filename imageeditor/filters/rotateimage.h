#ifndef ROTATEIMAGE_H
#define ROTATEIMAGE_H

#include <QImage>

// Turns the picture by `angle` radians (positive turns clockwise on screen)
// into a new image as large as the turned picture needs, without resampling.
// The angle is first reduced to one turn. A whole number of quarter turns
// (within a thousandth of a degree) moves every pixel exactly: a turn of 0 or
// a full turn gives the picture back unchanged, 90 and 270 degrees swap the
// sides, 180 keeps them. Any other angle takes for each result pixel the
// source pixel under its turned centre; pixels no source pixel covers get
// `fill`: the whole word in an ARGB32 image, its low byte (an index) in an
// Indexed8 one. A source of another format is read as ARGB32. Null for a null
// source, an angle that is not a finite number, or a failed allocation.
QImage rotateImage(QImage source, float angle, uint fill);

// Whether the angle (radians) is a whole number of quarter turns; `turns`,
// when given, receives how many clockwise quarter turns (0 to 3) it makes.
bool isQuarterTurn(float angle, int *turns = nullptr);

#endif // ROTATEIMAGE_H
