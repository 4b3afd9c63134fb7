/*
 * Passes key, mouse, wheel, resize and paint events on to the renderer that the widget was built
 * with. For input and resizing the widget's own handler runs first, so the renderer has the last
 * word on whether an input event stays accepted. The renderer pointer must stay valid for as long
 * as events arrive.
 */
#include "canvas/qrenderwidget.h"

#include "canvas/qrenderer.h"

#include <QPainter>

QRenderWidget::QRenderWidget(QRenderer *renderer, QWidget *parent)
    : QWidget(parent)
    , m_renderer(renderer)
{
    // Every renderer fills what it is asked to paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The widget is set before attached() runs, so that the renderer can already reach it there.
    m_renderer->setWidget(this);
    m_renderer->attached();
}

void QRenderWidget::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
    m_renderer->keyPress(event);
}

void QRenderWidget::keyReleaseEvent(QKeyEvent *event)
{
    QWidget::keyReleaseEvent(event);
    m_renderer->keyRelease(event);
}

void QRenderWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_renderer->mousePress(event);
}

void QRenderWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    m_renderer->mouseRelease(event);
}

void QRenderWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_renderer->mouseMove(event);
}

void QRenderWidget::wheelEvent(QWheelEvent *event)
{
    QWidget::wheelEvent(event);
    m_renderer->wheel(event);
}

void QRenderWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_renderer->resize();
}

void QRenderWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_renderer->paint(painter, event);
}
