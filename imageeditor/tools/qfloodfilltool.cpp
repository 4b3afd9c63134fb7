#include "tools/qfloodfilltool.h"

#include "document/qimagecanvas.h"
#include "painting/qimagepainter.h"
#include "painting/qimagepalette.h"

QFloodFillTool::QFloodFillTool(QImageCanvas *canvas, QObject *parent) : QPickerTool(canvas, parent) {}

void QFloodFillTool::pick(QImagePainter *painter)
{
    QImageLayer *layer = visibleLayer();
    QImagePalette *palette = m_canvas->palette();
    if (!layer || !palette)
        return;
    painter->setColor(palette->foreground());
    // A fill that would change nothing leaves no empty step on the stack.
    const QImage *image = painter->image();
    if (!image || !image->rect().contains(m_lastPos) || painter->pixel(m_lastPos.x(), m_lastPos.y()) == painter->color())
        return;
    m_canvas->pushLayerEdit(layer);
    painter->floodFill(m_lastPos);
    emit layerChanged();
}
