#ifndef CANVASMATH_H
#define CANVASMATH_H

#include <QPoint>
#include <QPointF>

#include <cmath>

// Rounding with halves going up (-2.5 gives -2): the canvases place pixels
// with it. Qt 6's qRound sends negative halves away from zero, which would
// shift everything left of or above the axis by one pixel.
inline int roundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

inline QPoint roundHalfUp(const QPointF &p)
{
    return QPoint(roundHalfUp(p.x()), roundHalfUp(p.y()));
}

// Truncation toward zero of a single-precision product, as the layouts place
// their rectangles.
inline int truncProduct(float x)
{
    return int(x);
}

#endif // CANVASMATH_H
