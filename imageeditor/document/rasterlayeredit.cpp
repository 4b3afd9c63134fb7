#include "document/rasterlayeredit.h"

#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"

RasterLayerEdit::RasterLayerEdit(QImageLayer *layer) : m_layer(layer), m_image(layer->image()) {}

RasterLayerEdit::RasterLayerEdit(QImageLayer *layer, const QImage &before) : m_layer(layer), m_image(before) {}

void RasterLayerEdit::undo()
{
    const QImage current = m_layer->image();
    m_layer->setImage(m_image);
    m_image = current;
    // Views redraw from the document; an image swap is a layer change to them.
    emit m_layer->canvas()->layerChanged();
}
