#ifndef QINDEXPAINTER_H
#define QINDEXPAINTER_H

#include "painting/qimagepainter.h"

// The painter of indexed canvases (and of the selection mask): pixels are
// palette indices.
class QIndexPainter : public QImagePainter
{
public:
    QIndexPainter(QImagePalette *palette, QImageSelection *selection) : QImagePainter(palette, selection, 1) {}

    void setColor(uchar index) override { m_color = index; }
    uchar colorAt(QPoint p) const override;
    bool canPaint(int x, int y) const override;
    uint pixel(int x, int y) const override;
    void setPixel(int x, int y) override;
};

#endif // QINDEXPAINTER_H
