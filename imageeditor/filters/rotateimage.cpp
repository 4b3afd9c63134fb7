#include "filters/rotateimage.h"

#include "filters/imagealloc.h"

#include <cmath>
#include <cstring>

QImage rotateImage(QImage source, float angle, uint fill)
{
    if (source.isNull())
        return QImage();
    const int w = source.width();
    const int h = source.height();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float fw = float(w);
    const float fh = float(h);
    // Truncation toward zero, as the turned corners and pixels are taken.
    const int xs[4] = {0, int(fw * c), int(-fh * s), int(fw * c - fh * s)};
    const int ys[4] = {0, int(fw * s), int(fh * c), int(fw * s + fh * c)};
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 1; i < 4; ++i) {
        minX = qMin(minX, xs[i]);
        maxX = qMax(maxX, xs[i]);
        minY = qMin(minY, ys[i]);
        maxY = qMax(maxY, ys[i]);
    }
    const bool indexed = source.format() == QImage::Format_Indexed8;
    QImage result = allocateImage(QSize(maxX - minX, maxY - minY), source.format());
    if (result.isNull())
        return QImage();
    if (indexed)
        std::memset(result.bits(), int(fill & 0xff), size_t(result.sizeInBytes()));
    for (int j = 0; j < result.height(); ++j) {
        uchar *out = result.scanLine(j);
        const float y = float(minY + j);
        for (int i = 0; i < result.width(); ++i) {
            const float x = float(minX + i);
            const int u = int(x * c + y * s);
            const int v = int(y * c - x * s);
            const bool inside = u >= 0 && u < w && v >= 0 && v < h;
            if (indexed) {
                if (inside)
                    out[i] = source.constScanLine(v)[u];
            } else {
                reinterpret_cast<quint32 *>(out)[i] =
                    inside ? reinterpret_cast<const quint32 *>(source.constScanLine(v))[u] : quint32(fill);
            }
        }
    }
    return result;
}
