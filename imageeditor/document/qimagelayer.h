#ifndef QIMAGELAYER_H
#define QIMAGELAYER_H

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QImageCanvas;
class QImagePalette;
class QPainter;
struct QRGBA;
struct QRGBPal;

// One layer of an image document. A layer is shared by the canvas's layer
// list and by the undo commands that may bring it back, and counts them: it
// starts with one reference, its creator's, and deletes itself when the last
// one is released (the list and every command take their own).
//
// The pixel operations return false, leaving the layer untouched and
// recording nothing, when the new image cannot be allocated; each one that
// changes pixels records the old image on the canvas's undo stack first.
class QImageLayer
{
public:
    explicit QImageLayer(QImageCanvas *canvas);
    virtual ~QImageLayer();

    QImageLayer(const QImageLayer &) = delete;
    QImageLayer &operator=(const QImageLayer &) = delete;

    // A new layer of the same canvas with a copy of the image, blend, name,
    // opacity and visibility, holding the caller's reference; null when the
    // copy fails.
    virtual QImageLayer *clone() const = 0;
    // Sets the painter's composition mode and opacity; subclasses draw on top.
    virtual void draw(QPainter *painter) const;
    // In indexed mode, maps every index to the entry of the new palette nearest
    // its old colour. Not recorded.
    virtual void adaptToPalette(const QRGBA oldColors[256], QRGBPal *newPalette) = 0;
    virtual bool flip(bool horizontal, bool vertical) = 0;
    // Turns by `angle` radians; a filter other than 0 smooths by enlarging twice
    // before and reducing by half after with nearest neighbour.
    virtual bool rotate(float angle, uint fill, int filter) = 0;
    virtual bool resize(QSize size, int filter) = 0;
    // Puts the old picture's top-left corner at `offset` in a new image of
    // `size` filled with `fill`; an x offset below -65535 centres it.
    virtual bool setSize(QSize size, QPoint offset, uint fill) = 0;
    // Converts to Indexed8 (format other than 1) or ARGB32 (format 1).
    virtual bool setFormat(int format, QImagePalette *palette) = 0;
    // The smallest rectangle of the layer's content (see imageContentRect).
    virtual QRect contentRect() const = 0;

    // The images the pixel operations would set: the current image when
    // nothing changes, a null image when the result cannot be allocated. The
    // canvas asks every layer first, so that a failing operation leaves the
    // whole document untouched.
    virtual QImage flipped(bool horizontal, bool vertical) const = 0;
    virtual QImage rotated(float angle, uint fill, int filter) const = 0;
    virtual QImage resized(QSize size, int filter) const = 0;
    virtual QImage sized(QSize size, QPoint offset, uint fill) const = 0;
    virtual QImage converted(int format, QImagePalette *palette) const = 0;

    // Records the current image on the undo stack and sets `image` (when it is
    // not the current one already).
    void commit(const QImage &image);

    // Takes one more reference; each is given back by release().
    void retain() { ++m_refCount; }
    // Drops one reference and deletes the layer at the last.
    void release();
    int refCount() const { return m_refCount; }

    QImageCanvas *canvas() const { return m_canvas; }
    bool isVisible() const { return m_visible; }
    // Not recorded; emits the canvas's layerChanged().
    void setVisible(bool visible);
    QString name() const { return m_name; }
    void setName(const QString &name, bool record);
    // A QPainter composition mode number: 0 source-over, 12 to 23.
    int blend() const { return m_blend; }
    void setBlend(int mode, bool record);
    // 0.0 to 1.0.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity, bool record);
    const QImage &image() const { return m_image; }
    // The painters write through this; nothing is recorded.
    QImage *imagePointer() { return &m_image; }
    // Sets the image without its colour table; not recorded.
    void setImage(const QImage &image);
    // The layer's row in its canvas's list, -1 when it is not in the list.
    int index() const;

private:
    int m_refCount = 1;
    QImageCanvas *m_canvas;
    bool m_visible = true;
    QString m_name;
    int m_blend = 0;
    double m_opacity = 1.0;

protected:
    QImage m_image;
};

#endif // QIMAGELAYER_H
