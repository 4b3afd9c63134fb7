/*
 * Shows a QRenderer in an OpenGL widget: the constructor binds the two, input and resize events
 * are passed on, and paintGL() lends the renderer a painter.
 */
#include "canvas/qoglrenderwidget.h"

#include "canvas/qrenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSurfaceFormat>

QOGLRenderWidget::QOGLRenderWidget(QRenderer *renderer, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_renderer(renderer)
{
    // No multisampling: scaled sprites keep hard pixel edges.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSamples(0);
    setFormat(format);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The host is set first so that attached() can already reach it through widget().
    m_renderer->setWidget(this);
    m_renderer->attached();
}

void QOGLRenderWidget::keyPressEvent(QKeyEvent *event)
{
    // QWidget's default handler ignores the event, so it runs first and an accept() by the
    // renderer stands.
    QWidget::keyPressEvent(event);
    m_renderer->keyPress(event);
}

void QOGLRenderWidget::keyReleaseEvent(QKeyEvent *event)
{
    QWidget::keyReleaseEvent(event);
    m_renderer->keyRelease(event);
}

void QOGLRenderWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_renderer->mousePress(event);
}

void QOGLRenderWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    m_renderer->mouseRelease(event);
}

void QOGLRenderWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_renderer->mouseMove(event);
}

void QOGLRenderWidget::wheelEvent(QWheelEvent *event)
{
    QWidget::wheelEvent(event);
    m_renderer->wheel(event);
}

void QOGLRenderWidget::resizeEvent(QResizeEvent *event)
{
    QOpenGLWidget::resizeEvent(event);
    m_renderer->resize();
}

void QOGLRenderWidget::paintGL()
{
    QPainter painter(this);
    // paintGL() receives no event, so one covering the whole widget is made and the renderer
    // repaints everything.
    QPaintEvent event(rect());
    m_renderer->paint(painter, &event);
}
