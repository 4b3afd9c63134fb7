#ifndef QRASTERLAYER_H
#define QRASTERLAYER_H

#include "document/qimagelayer.h"

// The layer of pixels: an Indexed8 image of palette indices or an ARGB32 image,
// never with a colour table of its own.
class QRasterLayer : public QImageLayer
{
public:
    // A blank layer: index 0, or transparent black in RGBA format (1). The image
    // is null when the size cannot be allocated.
    QRasterLayer(QImageCanvas *canvas, QSize size, int format);
    // An Indexed8 image as it is, any other format as ARGB32.
    QRasterLayer(QImageCanvas *canvas, const QImage &image);

    QImageLayer *clone() const override;
    void draw(QPainter *painter) const override;
    void adaptToPalette(const QRGBA oldColors[256], QRGBPal *newPalette) override;
    bool flip(bool horizontal, bool vertical) override;
    bool rotate(float angle, uint fill, int filter) override;
    bool resize(QSize size, int filter) override;
    bool setSize(QSize size, QPoint offset, uint fill) override;
    bool setFormat(int format, QImagePalette *palette) override;
    QRect contentRect() const override;

    QImage flipped(bool horizontal, bool vertical) const override;
    QImage rotated(float angle, uint fill, int filter) const override;
    QImage resized(QSize size, int filter) const override;
    QImage sized(QSize size, QPoint offset, uint fill) const override;
    QImage converted(int format, QImagePalette *palette) const override;

private:
    bool apply(const QImage &image);
};

#endif // QRASTERLAYER_H
