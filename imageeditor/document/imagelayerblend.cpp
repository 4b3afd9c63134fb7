#include "document/imagelayerblend.h"

#include "document/qimagelayer.h"

ImageLayerBlend::ImageLayerBlend(QImageLayer *layer) : m_layer(layer), m_value(layer->blend()) {}

void ImageLayerBlend::undo()
{
    // Read before setBlend() overwrites it; otherwise the next call would have nothing to restore.
    const int current = m_layer->blend();
    m_layer->setBlend(m_value, false);
    m_value = current;
}
