/*
 * Moves the canvas with the mouse from press to release and shows an open or closed hand to match.
 */
#include "tools/qcanvasmovetool.h"

#include "document/qimagecanvas.h"

#include <QCursor>

QCanvasMoveTool::QCanvasMoveTool(QImageCanvas *canvas, QObject *parent) : QImageTool(canvas, parent) {}

void QCanvasMoveTool::mousePress(const QImageToolEvent &event, QCursor &cursor)
{
    QImageTool::mousePress(event, cursor);
    cursor = QCursor(Qt::ClosedHandCursor);
    m_startPosition = m_canvas->position();
}

void QCanvasMoveTool::mouseRelease(const QImageToolEvent &event, QCursor &cursor)
{
    QImageTool::mouseRelease(event, cursor);
    cursor = QCursor(Qt::OpenHandCursor);
}

void QCanvasMoveTool::mouseMove(const QImageToolEvent &event, QCursor &cursor)
{
    if (!m_pressed) {
        cursor = QCursor(Qt::OpenHandCursor);
        return;
    }
    // Measured from the press, so moves do not add up: pressed at (100, 50), now at (130, 40), the
    // canvas lies (30, -10) from its start.
    m_canvas->setPosition(m_startPosition + (event.pos - m_pressPos));
    cursor = QCursor(Qt::ClosedHandCursor);
}
