#ifndef QIMAGEPAINTER_H
#define QIMAGEPAINTER_H

#include <QImage>
#include <QMap>
#include <QPoint>

class QImagePalette;
class QImageSelection;

// Paints on one layer image of the image editor: square pen points, lines of
// them and flood fills, inside the canvas's selection. With a remap, painting
// touches only pixels whose colour index is a key and writes the value stored
// for it instead of the painter's colour. The two subclasses know how pixels
// are stored (palette indices or ARGB words).
//
// Nothing is painted while no image is set; every pixel access stays inside
// both the image and the selection mask.
class QImagePainter
{
public:
    QImagePainter(QImagePalette *palette, QImageSelection *selection);
    virtual ~QImagePainter();

    QImagePainter(const QImagePainter &) = delete;
    QImagePainter &operator=(const QImagePainter &) = delete;

    // The value written takes the colour of the palette index.
    virtual void setColor(uchar index) = 0;
    // The palette index of the colour at p; 0 outside the image.
    virtual uchar colorAt(QPoint p) const = 0;
    // Stamps a penSize x penSize square whose top-left corner is p.
    virtual void drawPoint(QPoint p);
    // A Bresenham line of pen points, both ends included.
    virtual void drawLine(QPoint from, QPoint to);
    // Fills the 4-connected region of p's exact value inside the selection.
    virtual void floodFill(QPoint p);
    // Whether the remap lets the pixel be painted (always without a remap).
    virtual bool canPaint(int x, int y) const = 0;
    // The raw stored value: an index or an ARGB word.
    virtual uint pixel(int x, int y) const = 0;
    // Writes the colour (or the remapped value) into the pixel.
    virtual void setPixel(int x, int y) = 0;

    void setImage(QImage *image) { m_image = image; }
    QImage *image() const { return m_image; }
    void setPenSize(int size) { m_penSize = size; }
    int penSize() const { return m_penSize; }
    uint color() const { return m_color; }
    void setRemap(uchar from, uchar to) { m_remap.insert(from, to); }
    void clearRemap() { m_remap.clear(); }
    const QMap<uchar, uchar> &remap() const { return m_remap; }

protected:
    bool insideImage(int x, int y) const;

    QMap<uchar, uchar> m_remap;
    QImagePalette *m_palette;
    QImage *m_image = nullptr;
    uint m_color = 0;
    QImageSelection *m_selection;
    int m_penSize = 1;
};

#endif // QIMAGEPAINTER_H
