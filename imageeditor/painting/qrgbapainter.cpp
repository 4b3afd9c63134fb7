/*
 * Reads and writes whole 32-bit words, going through the palette to turn a word into an index for
 * the picker and the remap, and an index into a word for painting.
 */
#include "painting/qrgbapainter.h"

#include "painting/qimagepalette.h"

void QRGBAPainter::setColor(uchar index)
{
    m_color = m_palette ? m_palette->rgb(index) : 0;
}

uchar QRGBAPainter::indexAt(int x, int y) const
{
    if (!m_palette)
        return 0;
    const QRgb value = pixel(x, y);
    // QColor built from three channels has alpha 255, so 0x80ff0000 is looked up as opaque red.
    return m_palette->indexOf(QColor(qRed(value), qGreen(value), qBlue(value)));
}

uchar QRGBAPainter::remapIndexAt(int x, int y) const
{
    if (!m_palette)
        return 0;
    const QRgb value = remapPixel(x, y);
    return m_palette->indexOf(QColor(qRed(value), qGreen(value), qBlue(value)));
}

uchar QRGBAPainter::colorAt(QPoint p) const
{
    return insideImage(p.x(), p.y()) ? indexAt(p.x(), p.y()) : 0;
}

bool QRGBAPainter::canPaint(int x, int y) const
{
    return m_remap.isEmpty() || m_remap.contains(remapIndexAt(x, y));
}

uint QRGBAPainter::pixel(int x, int y) const
{
    return reinterpret_cast<const quint32 *>(m_image->constScanLine(y))[x];
}

void QRGBAPainter::setPixel(int x, int y)
{
    quint32 *line = reinterpret_cast<quint32 *>(m_image->scanLine(y));
    if (m_remap.isEmpty()) {
        line[x] = m_color;
        return;
    }
    const auto it = m_remap.constFind(remapIndexAt(x, y));
    // With a remap but no palette nothing is written, while the plain branch above still writes
    // m_color.
    if (it != m_remap.constEnd() && m_palette)
        line[x] = m_palette->rgb(*it);
}
