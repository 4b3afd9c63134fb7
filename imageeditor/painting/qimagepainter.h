#ifndef QIMAGEPAINTER_H
#define QIMAGEPAINTER_H

#include <QImage>
#include <QMap>
#include <QPoint>
#include <QRect>

#include <vector>

class QImagePalette;
class QImageSelection;

// Pixels left .. right (both included) of row y.
struct PixelRun
{
    int y;
    int left;
    int right;
};

// Paints on one layer image of the image editor: square pen points, lines of
// them and flood fills, inside the canvas's selection. With a remap, painting
// touches only pixels whose colour index is a key and writes the value stored
// for it instead of the painter's colour. The two subclasses know how pixels
// are stored (palette indices or ARGB words).
//
// Nothing is painted while no image is set, or one whose pixels have another
// width than the painter's; every pixel access stays inside both the image and
// the selection mask.
class QImagePainter
{
public:
    enum { MaxPenSize = 65536 };
    // Lines reaching further than this from the origin are not drawn.
    static constexpr int MaxCoordinate = 1 << 24;

    // `pixelBytes` is what one pixel of the images painted on takes: 1 or 4.
    QImagePainter(QImagePalette *palette, QImageSelection *selection, int pixelBytes);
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
    // Returns the bounding rectangle of the pixels it went over; null when
    // it painted nothing. Without a remap, `runs` (when not null) receives
    // every run painted, each once, all of them now the painter's colour and
    // before the value at p; with a remap it is left as it was.
    virtual QRect floodFill(QPoint p, std::vector<PixelRun> *runs = nullptr);
    // Whether the remap lets the pixel be painted (always without a remap).
    virtual bool canPaint(int x, int y) const = 0;
    // The raw stored value: an index or an ARGB word.
    virtual uint pixel(int x, int y) const = 0;
    // Writes the colour (or the remapped value) into the pixel.
    virtual void setPixel(int x, int y) = 0;

    void setImage(QImage *image) { m_image = image; }
    QImage *image() const { return m_image; }
    // Held within 1 .. MaxPenSize, larger than any canvas side.
    void setPenSize(int size) { m_penSize = qBound(1, size, int(MaxPenSize)); }
    int penSize() const { return m_penSize; }
    uint color() const { return m_color; }
    void setRemap(uchar from, uchar to) { m_remap.insert(from, to); }
    void clearRemap() { m_remap.clear(); }
    const QMap<uchar, uchar> &remap() const { return m_remap; }
    // The picture whose colours the remap reads instead of the painted one's,
    // so that a pixel stamped again in one stroke is not remapped twice (a
    // swap of two colours would swap back). Not owned; ignored unless it has
    // the painted image's size and pixel width. Null: the painted image.
    void setRemapSource(const QImage *source) { m_remapSource = source; }

protected:
    // Whether an image is set that this painter can address.
    bool usableImage() const;
    bool insideImage(int x, int y) const;
    // The raw value the remap looks up for a pixel: the remap source's when
    // one fits, else the painted image's.
    uint remapPixel(int x, int y) const;

    QMap<uchar, uchar> m_remap;
    QImagePalette *m_palette;
    QImage *m_image = nullptr;
    uint m_color = 0;
    QImageSelection *m_selection;
    int m_penSize = 1;
    int m_pixelBytes;
    const QImage *m_remapSource = nullptr;
};

#endif // QIMAGEPAINTER_H
