/*
 * Moves a layer between two rows for undo and redo, unrecorded, holding a reference to it
 * throughout.
 */
#include "document/rasterlayermove.h"

#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "document/qimagelayers.h"

RasterLayerMove::RasterLayerMove(QImageCanvas *canvas, QImageLayer *layer, int from, int to)
    : m_canvas(canvas), m_layer(layer), m_from(from), m_to(to)
{
    m_layer->retain();
}

RasterLayerMove::~RasterLayerMove()
{
    m_layer->release();
}

void RasterLayerMove::undo()
{
    moveTo(m_from);
}

void RasterLayerMove::apply()
{
    moveTo(m_to);
}

void RasterLayerMove::moveTo(int row)
{
    QImageLayers *layers = m_canvas->layers();
    // The layer is looked up afresh, so the move starts from its actual row.
    const int now = layers->rowOf(m_layer);
    if (now >= 0)
        layers->move(now, row, false);
}
