/*
 * Tracks a drag as an offset from the press pixel, previews it as an inverted outline and sets the
 * selection only on release. m_lastPos remains the start pixel throughout, since moves change only
 * m_extent.
 */
#include "tools/qrectseltool.h"

#include "document/qimagecanvas.h"

#include <QCursor>
#include <QPainter>

QRectSelTool::QRectSelTool(QImageCanvas *canvas, QObject *parent) : QImageTool(canvas, parent) {}

void QRectSelTool::mouseMove(const QImageToolEvent &event, QCursor &cursor)
{
    m_extent = event.imagePos - m_lastPos;
    cursor = QCursor(Qt::BlankCursor);
}

void QRectSelTool::mouseRelease(const QImageToolEvent &event, QCursor &cursor)
{
    QImageTool::mouseRelease(event, cursor);
    m_extent = event.imagePos - m_lastPos;
    QImageSelection *selection = m_canvas->selection();
    // A drag that ends on its start pixel counts as a click too.
    if (m_extent.isNull()) {
        const QSize size = m_canvas->size();
        selection->selectRect(QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)));
    } else {
        // Corners start and end - (1, 1): per axis a drag of d > 0 covers
        // start .. start + d - 1, d < 0 covers start + d - 1 .. start, and
        // d = 0 nothing.
        selection->selectRect(QRect(m_lastPos, event.imagePos - QPoint(1, 1)));
    }
    emit layerChanged();
}

void QRectSelTool::paint(QPainter *painter, QPoint at, double zoom)
{
    painter->save();
    beginOverlay(painter);
    if (m_pressed) {
        // Going back by the scaled drag finds the start corner: an extent of (3, 2) at zoom 4 puts
        // it at (12, 8) left of and above `at`. Drags to the left or up give negative sizes, hence
        // normalized().
        const QPoint s(qRound(m_extent.x() * zoom), qRound(m_extent.y() * zoom));
        paintOutline(painter, QRect(at - s, at).normalized());
    } else {
        paintCrosshair(painter, at);
    }
    painter->restore();
}
