#include "document/qimagelayer.h"

#include "document/imagelayerblend.h"
#include "document/imagelayername.h"
#include "document/imagelayeropacity.h"
#include "document/qimagecanvas.h"
#include "document/rasterlayeredit.h"

#include <QPainter>

QImageLayer::QImageLayer(QImageCanvas *canvas) : m_canvas(canvas) {}

QImageLayer::~QImageLayer() = default;

void QImageLayer::draw(QPainter *painter) const
{
    painter->setCompositionMode(QPainter::CompositionMode(m_blend));
    painter->setOpacity(m_opacity);
}

void QImageLayer::commit(const QImage &image)
{
    if (image.cacheKey() == m_image.cacheKey() && image.size() == m_image.size())
        return;
    m_canvas->undoStack()->push(new RasterLayerEdit(this));
    setImage(image);
}

void QImageLayer::release()
{
    if (--m_refCount <= 0)
        delete this;
}

void QImageLayer::setVisible(bool visible)
{
    m_visible = visible;
    emit m_canvas->layerChanged();
}

void QImageLayer::setName(const QString &name, bool record)
{
    if (record)
        m_canvas->undoStack()->push(new ImageLayerName(this));
    m_name = name;
}

void QImageLayer::setBlend(int mode, bool record)
{
    if (record)
        m_canvas->undoStack()->push(new ImageLayerBlend(this));
    m_blend = mode;
    emit m_canvas->layerChanged();
}

void QImageLayer::setOpacity(double opacity, bool record)
{
    if (record)
        m_canvas->undoStack()->push(new ImageLayerOpacity(this));
    m_opacity = opacity;
    emit m_canvas->layerChanged();
}

void QImageLayer::setImage(const QImage &image)
{
    m_image = image;
    if (m_image.colorCount() > 0)
        m_image.setColorCount(0);
}

int QImageLayer::index() const
{
    return m_canvas->layers()->rowOf(this);
}
