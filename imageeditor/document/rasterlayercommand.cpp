/*
 * Keeps a layer alive for an undo command and moves it in or out of the canvas's list without
 * recording another step.
 */
#include "document/rasterlayercommand.h"

#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"

RasterLayerCommand::RasterLayerCommand(QImageCanvas *canvas, QImageLayer *layer, int row)
    : m_canvas(canvas), m_layer(layer), m_row(row)
{
    m_layer->retain();
}

RasterLayerCommand::~RasterLayerCommand()
{
    m_layer->release();
}

void RasterLayerCommand::putIn(int row)
{
    // A layer already listed must not go in twice.
    if (m_canvas->layers()->rowOf(m_layer) < 0)
        m_canvas->layers()->insert(m_layer, row, false);
}

void RasterLayerCommand::takeOut()
{
    m_canvas->layers()->remove(m_layer, false);
}
