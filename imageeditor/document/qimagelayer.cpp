/*
 * Holds the state common to layers and routes recorded edits to the canvas's undo stack. Recorded
 * setters push the command before changing the field, because the name and opacity commands read
 * the old value from the layer when constructed; undoing calls the setter with record false.
 */
#include "document/qimagelayer.h"

#include "document/imagelayerblend.h"
#include "document/imagelayername.h"
#include "document/imagelayeropacity.h"
#include "document/qimagecanvas.h"
#include "document/rasterlayeredit.h"

#include "filters/imagealloc.h"

#include <QPainter>

#include <cmath>

QImageLayer::QImageLayer(QImageCanvas *canvas) : m_canvas(canvas) {}

QImageLayer::~QImageLayer() = default;

void QImageLayer::draw(QPainter *painter) const
{
    painter->setCompositionMode(QPainter::CompositionMode(m_blend));
    painter->setOpacity(m_opacity);
}

void QImageLayer::commit(const QImage &image)
{
    // Equal cache keys mean the operation handed back the layer's own image, so no empty undo step
    // is recorded.
    if (image.cacheKey() == m_image.cacheKey() && image.size() == m_image.size())
        return;
    m_canvas->undoStack()->push(new RasterLayerEdit(this));
    setImage(image);
}

void QImageLayer::release()
{
    // The caller must not touch the layer after giving back its reference, since the last release
    // deletes it.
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
    // Source-over or one of the twelve blend modes; the painter indexes its
    // tables by the number.
    if (mode != QPainter::CompositionMode_SourceOver &&
        (mode < QPainter::CompositionMode_Plus || mode > QPainter::CompositionMode_Exclusion))
        mode = QPainter::CompositionMode_SourceOver;
    if (record)
        m_canvas->undoStack()->push(new ImageLayerBlend(this));
    m_blend = mode;
    emit m_canvas->layerChanged();
}

void QImageLayer::setOpacity(double opacity, bool record)
{
    // NaN and infinity become 1.0, while -0.2 is clamped to 0.0.
    opacity = std::isfinite(opacity) ? qBound(0.0, opacity, 1.0) : 1.0;
    if (record)
        m_canvas->undoStack()->push(new ImageLayerOpacity(this));
    m_opacity = opacity;
    emit m_canvas->layerChanged();
}

void QImageLayer::setImage(const QImage &image)
{
    // The pixel loops read one byte (Indexed8) or one word (ARGB32) a pixel.
    m_image = editableImage(image);
    // Dropping the table leaves bare indices, whose colours come from the canvas's palette.
    if (m_image.colorCount() > 0)
        m_image.setColorCount(0);
}

int QImageLayer::index() const
{
    return m_canvas->layers()->rowOf(this);
}
