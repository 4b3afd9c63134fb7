#ifndef QRENDERWIDGET_H
#define QRENDERWIDGET_H

#include <QWidget>

class QRenderer;

// The raster host of a canvas: a plain widget that hands every event to its
// renderer (which it does not own) after its own handling.
class QRenderWidget : public QWidget
{
    Q_OBJECT
public:
    QRenderWidget(QRenderer *renderer, QWidget *parent = nullptr);

    QRenderer *renderer() const { return m_renderer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRenderer *m_renderer;
};

#endif // QRENDERWIDGET_H
