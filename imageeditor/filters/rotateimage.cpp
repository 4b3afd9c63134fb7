/*
 * Turns a picture by any angle, with an exact path for quarter turns and a nearest-pixel path for
 * the rest. Both paths walk the result and work out which source pixel each result pixel comes
 * from, so every result pixel is written once and no holes appear. The angle is brought into one
 * turn first, and isQuarterTurn decides which path is taken.
 */
#include "filters/rotateimage.h"

#include "filters/imagealloc.h"

#include <cmath>
#include <cstring>

namespace {

const double fullTurn = 2.0 * M_PI;

// The angle within [0, 2 pi).
double reduced(float angle)
{
    // fmod keeps the sign of the angle, so a negative remainder is moved up by one turn: -90
    // degrees becomes 270.
    double a = std::fmod(double(angle), fullTurn);
    if (a < 0.0)
        a += fullTurn;
    return a;
}

// Pixel must match the depth of both images, and result must already have its sides swapped for 1
// or 3 turns. Clockwise, a 3 x 2 source gives a 2 x 3 result whose pixel (0, 0) comes from column
// 0, row 1.
template <typename Pixel>
void turnQuarters(const QImage &source, QImage &result, int turns)
{
    const int w = source.width();
    const int h = source.height();
    for (int j = 0; j < result.height(); ++j) {
        Pixel *out = reinterpret_cast<Pixel *>(result.scanLine(j));
        for (int i = 0; i < result.width(); ++i) {
            int u, v;
            switch (turns) {
            case 1: // clockwise: the bottom row becomes the left column
                u = j;
                v = h - 1 - i;
                break;
            case 2:
                u = w - 1 - i;
                v = h - 1 - j;
                break;
            default: // counter-clockwise
                u = w - 1 - j;
                v = i;
                break;
            }
            out[i] = reinterpret_cast<const Pixel *>(source.constScanLine(v))[u];
        }
    }
}

} // namespace

bool isQuarterTurn(float angle, int *turns)
{
    if (!std::isfinite(angle))
        return false;
    const double degrees = reduced(angle) * 180.0 / M_PI;
    const double quarters = std::round(degrees / 90.0);
    // A float cannot hold pi / 2 exactly, so the degrees land slightly off 90; the tolerance
    // absorbs that.
    if (std::fabs(degrees - quarters * 90.0) > 1e-3)
        return false;
    // An angle just short of a full turn rounds to 4 quarters, which the remainder makes 0.
    if (turns)
        *turns = int(quarters) % 4;
    return true;
}

QImage rotateImage(QImage source, float angle, uint fill)
{
    source = editableImage(source);
    if (source.isNull() || !std::isfinite(angle))
        return QImage();
    const bool indexed = source.format() == QImage::Format_Indexed8;
    const int w = source.width();
    const int h = source.height();

    int turns = 0;
    if (isQuarterTurn(angle, &turns)) {
        // The picture returned has been through editableImage, so an RGB888 source comes back as
        // ARGB32 even unturned.
        if (turns == 0)
            return source;
        QImage result = allocateImage(turns == 2 ? QSize(w, h) : QSize(h, w), source.format());
        if (result.isNull())
            return QImage();
        if (indexed)
            turnQuarters<uchar>(source, result, turns);
        else
            turnQuarters<quint32>(source, result, turns);
        return result;
    }

    const double a = reduced(angle);
    const double c = std::cos(a);
    const double s = std::sin(a);
    // The turned picture's extent; the small allowance keeps rounding noise
    // from adding a column or row of fill.
    const double turnedWidth = std::fabs(w * c) + std::fabs(h * s);
    // A 100 x 50 picture at 30 degrees spans 86.6 + 25 = 111.6 by 50 + 43.3 = 93.3, so the result
    // is 112 x 94.
    const double turnedHeight = std::fabs(w * s) + std::fabs(h * c);
    const int rw = qMax(1, int(std::ceil(turnedWidth - 1e-6)));
    const int rh = qMax(1, int(std::ceil(turnedHeight - 1e-6)));
    QImage result = allocateImage(QSize(rw, rh), source.format());
    if (result.isNull())
        return QImage();
    const double sourceCx = w / 2.0;
    const double sourceCy = h / 2.0;
    const double resultCx = rw / 2.0;
    const double resultCy = rh / 2.0;
    for (int j = 0; j < rh; ++j) {
        uchar *out = result.scanLine(j);
        // The half steps to the pixel's centre, measured from the middle of the result, so both
        // pictures turn about their middles.
        const double y = j + 0.5 - resultCy;
        for (int i = 0; i < rw; ++i) {
            const double x = i + 0.5 - resultCx;
            // The inverse turn of the result pixel's centre.
            const double u = std::floor(x * c + y * s + sourceCx);
            const double v = std::floor(y * c - x * s + sourceCy);
            // u and v were floored rather than cut to int, so -0.3 becomes -1 and counts as
            // outside instead of repeating column 0. The check must come before the reads below.
            const bool inside = u >= 0.0 && u < w && v >= 0.0 && v < h;
            if (indexed) {
                out[i] = inside ? source.constScanLine(int(v))[int(u)] : uchar(fill & 0xff);
            } else {
                reinterpret_cast<quint32 *>(out)[i] =
                    inside ? reinterpret_cast<const quint32 *>(source.constScanLine(int(v)))[int(u)] : quint32(fill);
            }
        }
    }
    return result;
}
