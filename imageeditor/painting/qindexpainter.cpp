/*
 * Reads and writes one byte per pixel; with a remap set, a pixel changes only when its remapPixel
 * index is a key, and takes that key's value instead of m_color.
 */
#include "painting/qindexpainter.h"

uchar QIndexPainter::colorAt(QPoint p) const
{
    return insideImage(p.x(), p.y()) ? uchar(pixel(p.x(), p.y())) : 0;
}

bool QIndexPainter::canPaint(int x, int y) const
{
    return m_remap.isEmpty() || m_remap.contains(uchar(remapPixel(x, y)));
}

uint QIndexPainter::pixel(int x, int y) const
{
    return m_image->constScanLine(y)[x];
}

void QIndexPainter::setPixel(int x, int y)
{
    uchar *line = m_image->scanLine(y);
    if (m_remap.isEmpty()) {
        line[x] = uchar(m_color);
        return;
    }
    const auto it = m_remap.constFind(uchar(remapPixel(x, y)));
    if (it != m_remap.constEnd())
        line[x] = *it;
}
