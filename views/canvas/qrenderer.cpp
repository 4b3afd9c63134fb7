#include "canvas/qrenderer.h"

#include <QPaintEngine>

void QRenderer::fillBackground(QPainter &painter, const QRect &exposed, const QBrush &brush, const QImage &picture,
                               const QRect &pictureRect)
{
    if (!fillFromKeptGround(painter, exposed, brush, picture, pictureRect))
        paintGround(painter, exposed, brush, picture, pictureRect);
}

void QRenderer::paintGround(QPainter &painter, const QRect &area, const QBrush &brush, const QImage &picture,
                            const QRect &pictureRect) const
{
    if (!brush.isOpaque())
        painter.fillRect(area, widget() ? widget()->palette().window() : QBrush(Qt::black));
    painter.fillRect(area, brush);
    if (!picture.isNull())
        painter.drawImage(pictureRect, picture);
}

bool QRenderer::fillFromKeptGround(QPainter &painter, const QRect &exposed, const QBrush &brush,
                                   const QImage &picture, const QRect &pictureRect)
{
    // The raster engine fills a gradient, and scales a picture it has no
    // direct scaler for (the screen pictures are not premultiplied), span by
    // span, handing a large area to its thread pool; the canvas repaints its
    // whole ground sixty times a second in playback. A ground that stays as
    // it was is painted once into a picture and copied from there. A plain
    // colour is filled directly, faster than any copy; a ground that changes
    // from one paint to the next (a drag, a zoom) is painted directly too.
    QWidget *host = widget();
    if (!host || (brush.gradient() == nullptr && picture.isNull()) || painter.paintEngine() == nullptr
        || painter.paintEngine()->type() != QPaintEngine::Raster
        || painter.deviceTransform().type() > QTransform::TxTranslate
        || painter.worldTransform().type() != QTransform::TxNone)
        return false;
    // A translation by a fraction of a pixel samples the ground elsewhere.
    const QTransform device = painter.deviceTransform();
    if (device.dx() != qRound(device.dx()) || device.dy() != qRound(device.dy()))
        return false;
    const QSize size = host->size();
    if (size.isEmpty() || !QRect(QPoint(0, 0), size).contains(exposed))
        return false;
    const QBrush window = host->palette().window();
    // A ground left translucent by a translucent window colour would blend
    // differently through a picture.
    if (!brush.isOpaque() && !window.isOpaque())
        return false;

    const GroundKey key{brush, window, size, picture.isNull() ? 0 : picture.cacheKey(), pictureRect};
    if (!(key == m_groundKey)) {
        m_groundKey = key;
        m_keptGround = QImage();
        return false;
    }
    if (m_keptGround.isNull()) {
        // Opaque, the picture is copied row by row without blending.
        m_keptGround = QImage(size, QImage::Format_RGB32);
        QPainter kept(&m_keptGround);
        paintGround(kept, m_keptGround.rect(), brush, picture, pictureRect);
    }
    painter.drawImage(exposed.topLeft(), m_keptGround, exposed);
    return true;
}
