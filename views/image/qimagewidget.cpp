/*
 * Paints an image stretched over the widget and turns pointer positions back into palette indices.
 * setImage fills both copies and goes through setZoom, which sizes the widget to the zoomed image;
 * report divides by the same zoom to undo the stretch. Press and move both end in report, but only
 * the press records the button.
 */
#include "image/qimagewidget.h"

#include "imaging/qrgbpalette.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

QImageWidget::QImageWidget(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
}

void QImageWidget::setZoom(float factor)
{
    // Kept even without an image, when the size becomes 0 by 0, and applied again by the next
    // setImage.
    m_zoom = factor;
    const float w = float(m_sourceImage.width()) * factor;
    const float h = float(m_sourceImage.height()) * factor;
    resize(int(w), int(h));
}

void QImageWidget::setImage(const QImage &image)
{
    m_shownImage = image;
    m_sourceImage = m_shownImage;
    setZoom(m_zoom);
    update();
}

void QImageWidget::setColorTable(const QRGBPal &colours)
{
    if (m_sourceImage.isNull())
        return;
    QVector<QRgb> table;
    QRGBPalette::toColorTable(&colours, table);
    // Only an indexed copy has a table to replace; detaching keeps the set
    // image's own colours for whoever reads it.
    if (m_shownImage.format() == QImage::Format_Indexed8)
        m_shownImage.setColorTable(table);
    update();
}

void QImageWidget::paintEvent(QPaintEvent *)
{
    if (m_shownImage.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, width(), height()), m_shownImage);
}

void QImageWidget::report(QPointF pos)
{
    const float zoom = m_zoom > 0.0f ? m_zoom : 1.0f;
    // At zoom 4, x = 11 falls in pixel 2.
    const int x = int(std::floor(float(pos.x()) / zoom));
    const int y = int(std::floor(float(pos.y()) / zoom));
    if (x < 0 || y < 0 || x >= m_sourceImage.width() || y >= m_sourceImage.height())
        return;
    // Reads one byte per pixel, so both callers first check for Format_Indexed8.
    emit colorClicked(m_sourceImage.constScanLine(y)[x], m_pressButton == Qt::LeftButton);
}

void QImageWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    event->accept();
    if (m_sourceImage.format() != QImage::Format_Indexed8)
        return;
    // Remembered because button() is NoButton in move events.
    m_pressButton = event->button();
    report(event->position());
}

void QImageWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    event->accept();
    if (m_sourceImage.format() != QImage::Format_Indexed8)
        return;
    report(event->position());
}
