/*
 * Chooses the colour by button for each painted point and remembers that point, so a later
 * Shift-click can join on to it.
 */
#include "tools/qpentool.h"

#include "document/qimagecanvas.h"
#include "painting/qimagepainter.h"
#include "painting/qimagepalette.h"

QPenTool::QPenTool(QImageCanvas *canvas, QObject *parent) : QBasePenTool(canvas, true, parent) {}

void QPenTool::paintAt(QPoint p, QImagePainter *painter)
{
    QImagePalette *palette = m_canvas->palette();
    if (!palette)
        return;
    painter->setColor(m_leftButton ? palette->foreground() : palette->background());
    // At the press p equals m_lastPos; once dragged to another pixel, the stroke continues
    // normally.
    if (p == m_lastPos && m_shiftHeld)
        painter->drawLine(m_lastPainted, p);
    else
        pointOrLine(p, painter);
    m_lastPainted = p;
}
