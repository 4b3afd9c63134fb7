#ifndef QIMAGESELECTION_H
#define QIMAGESELECTION_H

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

// The selection of an image document: an Indexed8 mask of the canvas size, 1
// for a selected pixel and 0 for one that is not. Its colour table darkens the
// unselected part when the mask is drawn over the picture. Painting never
// leaves the mask's rectangle; while `active` it also keeps to the selected
// pixels. Active and empty (0 x 0) at construction.
class QImageSelection
{
public:
    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    QImage mask() const { return m_mask; }
    // The mask keeps the two-entry colour table whatever `mask` carried.
    void setMask(const QImage &mask);
    // The mask as it stands, for the painters' reads.
    const QImage &maskRef() const { return m_mask; }

    // Selects every pixel of a mask of the size.
    void reset(const QSize &size);
    // Selects the rectangle read per axis from its two edges, both inclusive:
    // right below left - 1 swaps them, right = left - 1 is an empty span.
    void selectRect(const QRect &r);

    // Whether (x, y) lies in the mask's rectangle and, while active, is selected.
    bool allows(int x, int y) const;

    // A copy of `image` whose unselected (clearUnselected) or selected pixels are
    // set to `fill`: one byte in an Indexed8 image, a word otherwise (an image
    // of another format than Indexed8 or ARGB32 is converted to ARGB32 first).
    // Unchanged when the mask has another size than the image.
    QImage cleared(const QImage &image, bool clearUnselected, uint fill) const;

    void draw(QPainter *painter) const;

private:
    bool m_active = true;
    QImage m_mask;
};

#endif // QIMAGESELECTION_H
