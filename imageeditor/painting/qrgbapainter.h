#ifndef QRGBAPAINTER_H
#define QRGBAPAINTER_H

#include "painting/qimagepainter.h"

// The painter of RGBA canvases: pixels are ARGB words. A pixel's colour index
// (for the picker and the remap) is the palette's index of its colour made
// opaque.
class QRGBAPainter : public QImagePainter
{
public:
    QRGBAPainter(QImagePalette *palette, QImageSelection *selection) : QImagePainter(palette, selection, 4) {}

    void setColor(uchar index) override;
    uchar colorAt(QPoint p) const override;
    bool canPaint(int x, int y) const override;
    uint pixel(int x, int y) const override;
    void setPixel(int x, int y) override;

private:
    uchar indexAt(int x, int y) const;
    uchar remapIndexAt(int x, int y) const;
};

#endif // QRGBAPAINTER_H
