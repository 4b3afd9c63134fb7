/*
 * Keeps a selection as an 8-bit mask, one byte a pixel, where 0 means not selected. The same bytes
 * decide where painting is allowed, which pixels cleared() overwrites and, through a two-entry
 * colour table, what draw() lays over the picture. A mask has to be set or reset before selectRect
 * can change it.
 */
#include "painting/qimageselection.h"

#include "filters/imagealloc.h"

#include <QPainter>

#include <cstring>

namespace {

QVector<QRgb> maskColorTable()
{
    // Not selected: black at alpha 100; selected: white at alpha 0.
    return {qRgba(0, 0, 0, 100), qRgba(255, 255, 255, 0)};
}

// The inclusive span of one axis, or an empty one (first > last).
void span(int a, int b, int &first, int &last)
{
    // A QRect of width 0 has right = left - 1 and must stay empty, so only ends further apart are
    // swapped: 5 and 4 stay an empty span, 5 and 2 become 2 .. 5.
    if (b < a - 1) {
        first = b;
        last = a;
    } else {
        first = a;
        last = b;
    }
}

} // namespace

void QImageSelection::setMask(const QImage &mask)
{
    // A mask of another format leaves a null one, and allows() then refuses every pixel.
    m_mask = mask.format() == QImage::Format_Indexed8 ? mask : QImage();
    if (!m_mask.isNull())
        m_mask.setColorTable(maskColorTable());
}

void QImageSelection::reset(const QSize &size)
{
    m_mask = allocateImage(size, QImage::Format_Indexed8);
    if (m_mask.isNull())
        return;
    m_mask.setColorTable(maskColorTable());
    // Starts with everything selected; row padding is filled too, which does no harm.
    std::memset(m_mask.bits(), 1, size_t(m_mask.sizeInBytes()));
}

void QImageSelection::selectRect(const QRect &r)
{
    if (m_mask.isNull())
        return;
    int x1, x2, y1, y2;
    span(r.left(), r.right(), x1, x2);
    span(r.top(), r.bottom(), y1, y2);
    // Every pixel is rewritten, so the rectangle replaces the old selection; parts of it outside
    // the mask have no effect.
    for (int y = 0; y < m_mask.height(); ++y) {
        uchar *line = m_mask.scanLine(y);
        const bool rowIn = y >= y1 && y <= y2;
        for (int x = 0; x < m_mask.width(); ++x)
            line[x] = rowIn && x >= x1 && x <= x2 ? 1 : 0;
    }
}

bool QImageSelection::allows(int x, int y) const
{
    // Tested before m_active, so pixels outside the mask are refused even while the selection is
    // inactive.
    if (x < 0 || y < 0 || x >= m_mask.width() || y >= m_mask.height())
        return false;
    return !m_active || m_mask.constScanLine(y)[x] >= 1;
}

QImage QImageSelection::cleared(const QImage &image, bool clearUnselected, uint fill) const
{
    // One byte or one word a pixel, as written below.
    QImage result = editableImage(image);
    if (result.isNull() || m_mask.size() != result.size())
        return result;
    const bool bytes = result.format() == QImage::Format_Indexed8;
    for (int y = 0; y < result.height(); ++y) {
        const uchar *mask = m_mask.constScanLine(y);
        uchar *line = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            // With clearUnselected true, a mask value of 0 gives true != true, so the pixel is
            // filled; a value of 1 is skipped.
            if ((mask[x] == 0) != clearUnselected)
                continue;
            if (bytes)
                line[x] = uchar(fill);
            else
                reinterpret_cast<quint32 *>(line)[x] = fill;
        }
    }
    return result;
}

void QImageSelection::draw(QPainter *painter) const
{
    if (painter && !m_mask.isNull())
        painter->drawImage(0, 0, m_mask);
}
