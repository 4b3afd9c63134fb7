/*
 * Exchanges a stored layer name with the current one, so the same step works both ways.
 */
#include "document/imagelayername.h"

#include "document/qimagelayer.h"

ImageLayerName::ImageLayerName(QImageLayer *layer) : m_layer(layer), m_value(layer->name()) {}

void ImageLayerName::undo()
{
    const QString current = m_layer->name();
    m_layer->setName(m_value, false);
    m_value = current;
}
