/*
 * Exchanges a stored opacity with the layer's current one, unrecorded, so that undoing pushes no
 * new command.
 */
#include "document/imagelayeropacity.h"

#include "document/qimagelayer.h"

ImageLayerOpacity::ImageLayerOpacity(QImageLayer *layer) : m_layer(layer), m_value(layer->opacity()) {}

void ImageLayerOpacity::undo()
{
    const double current = m_layer->opacity();
    m_layer->setOpacity(m_value, false);
    m_value = current;
}
