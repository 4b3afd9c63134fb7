#ifndef QIMAGEWIDGET_H
#define QIMAGEWIDGET_H

#include "imaging/qrgba.h"

#include <QImage>
#include <QWidget>

// One image enlarged by a zoom factor, without smoothing. On an 8-bit indexed
// image a press, and every move while a button is held, reports the palette
// index under the pointer. The shown copy's colour table can be replaced to
// preview a palette, while the indices reported come from the image as set.
class QImageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QImageWidget(QWidget *parent = nullptr);

    // The image as set; null when none.
    const QImage &image() const { return m_sourceImage; }
    // What is painted: the same pixels with the colour table last set.
    const QImage &shownImage() const { return m_shownImage; }
    float zoom() const { return m_zoom; }

    void setZoom(float factor);
    void setImage(const QImage &image);
    // Paints the image with these colours; nothing without an image.
    void setColorTable(const QRGBPal &colours);

signals:
    // The index under the pointer, and whether the press was of the left button.
    void colorClicked(uchar index, bool left);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void report(QPointF pos);

    QImage m_sourceImage;
    QImage m_shownImage;
    float m_zoom = 1.0f;
    Qt::MouseButton m_pressButton = Qt::NoButton;
};

#endif // QIMAGEWIDGET_H
