#ifndef QOGLRENDERWIDGET_H
#define QOGLRENDERWIDGET_H

#include <QOpenGLWidget>

class QRenderer;

// The OpenGL host of a canvas: the renderer paints with a QPainter on the
// OpenGL paint engine inside paintGL, so blending and composition modes take
// the same code path as on the raster host. Events go to the renderer after
// the widget's own handling, as on the raster host.
class QOGLRenderWidget : public QOpenGLWidget
{
    Q_OBJECT
public:
    QOGLRenderWidget(QRenderer *renderer, QWidget *parent = nullptr);

    QRenderer *renderer() const { return m_renderer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintGL() override;

private:
    QRenderer *m_renderer;
};

#endif // QOGLRENDERWIDGET_H
