/*
 * Strokes with the background colour; any button but the left sets a remap from foreground to
 * background, which is cleared after each step so that it does not outlast the stroke.
 */
#include "tools/qerasertool.h"

#include "document/qimagecanvas.h"
#include "painting/qimagepainter.h"
#include "painting/qimagepalette.h"

QEraserTool::QEraserTool(QImageCanvas *canvas, QObject *parent) : QBasePenTool(canvas, true, parent) {}

void QEraserTool::paintAt(QPoint p, QImagePainter *painter)
{
    QImagePalette *palette = m_canvas->palette();
    if (!palette)
        return;
    painter->setColor(palette->background());
    if (!m_leftButton)
        painter->setRemap(palette->foreground(), palette->background());
    remapPointOrLine(p, painter);
    painter->clearRemap();
}
