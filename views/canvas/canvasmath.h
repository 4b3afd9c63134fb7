#ifndef CANVASMATH_H
#define CANVASMATH_H

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <climits>
#include <cmath>

// Rounding with halves going up (-2.5 gives -2): the canvases place pixels
// with it. Qt 6's qRound sends negative halves away from zero, which would
// shift everything left of or above the axis by one pixel.
// Numbers beyond int (a hostile file's offsets, a scale of 1e308) give the
// nearest limit, and NaN gives 0, rather than an undefined conversion.
inline int roundHalfUp(double x)
{
    const double r = std::floor(x + 0.5);
    if (std::isnan(r))
        return 0;
    if (r <= double(INT_MIN))
        return INT_MIN;
    if (r >= double(INT_MAX))
        return INT_MAX;
    return int(r);
}

// Truncation toward zero into int, limited as roundHalfUp is.
inline int truncToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x <= double(INT_MIN))
        return INT_MIN;
    if (x >= double(INT_MAX))
        return INT_MAX;
    return int(x);
}

// A wide sum or product brought back into int at the nearest limit.
inline int clampToInt(qint64 x)
{
    return int(qBound(qint64(INT_MIN), x, qint64(INT_MAX)));
}

inline QPoint roundHalfUp(const QPointF &p)
{
    return QPoint(roundHalfUp(p.x()), roundHalfUp(p.y()));
}

// Sums of engine coordinates (an offset moved by a drag, a box by an arrow
// key) stop at the int limits instead of wrapping round.
inline QPoint clampedSum(QPoint a, QPoint b)
{
    return QPoint(clampToInt(qint64(a.x()) + b.x()), clampToInt(qint64(a.y()) + b.y()));
}

inline QRect clampedTranslated(const QRect &r, QPoint d)
{
    return QRect(clampedSum(r.topLeft(), d), clampedSum(r.bottomRight(), d));
}

// Widget coordinates never go further than this from the origin: far
// outside any screen, and room enough that a rectangle's corner (position
// plus size) still fits in int.
constexpr int canvasLimit = 1 << 28;

// Truncation toward zero of a single-precision product, as the layouts place
// their rectangles; kept within canvasLimit.
inline int truncProduct(float x)
{
    return qBound(-canvasLimit, truncToInt(double(x)), canvasLimit);
}

#endif // CANVASMATH_H
