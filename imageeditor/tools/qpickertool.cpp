/*
 * Shows a crosshair in place of the pointer and acts on release through pick(), which subclasses
 * may replace. The press pixel in m_lastPos is left alone by moves, so it is still the target on
 * release.
 */
#include "tools/qpickertool.h"

#include "document/qimagecanvas.h"
#include "painting/qimagepainter.h"
#include "painting/qimagepalette.h"

#include <QCursor>
#include <QPainter>

#include <cmath>

QPickerTool::QPickerTool(QImageCanvas *canvas, QObject *parent) : QImageTool(canvas, parent) {}

void QPickerTool::mouseMove(const QImageToolEvent &, QCursor &cursor)
{
    cursor = QCursor(Qt::BlankCursor);
}

void QPickerTool::mouseRelease(const QImageToolEvent &event, QCursor &cursor)
{
    QImageTool::mouseRelease(event, cursor);
    // Stored first because pick() receives no event to read the button from.
    m_pickButton = event.button;
    if (!visibleLayer())
        return;
    if (QImagePainter *painter = m_canvas->painter())
        pick(painter);
}

void QPickerTool::pick(QImagePainter *painter)
{
    QImagePalette *palette = m_canvas->palette();
    if (!palette)
        return;
    const uchar index = painter->colorAt(m_lastPos);
    if (m_pickButton == Qt::LeftButton)
        palette->setForeground(index);
    else if (m_pickButton == Qt::RightButton)
        palette->setBackground(index);
}

void QPickerTool::paint(QPainter *painter, QPoint at, double zoom)
{
    // Shifts the crosshair from the pixel's corner to its middle: 4 at zoom 8, 0 at zoom 1.
    const int half = int(std::floor(zoom * 0.5));
    painter->save();
    beginOverlay(painter);
    paintCrosshair(painter, at + QPoint(half, half));
    painter->restore();
}
