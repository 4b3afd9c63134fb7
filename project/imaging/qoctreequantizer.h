#ifndef QOCTREEQUANTIZER_H
#define QOCTREEQUANTIZER_H

#include "imaging/qrgba.h"

#include <QImage>

// Finds at most a given number of colours (up to 256) that stand for the
// colours of one or more images. Each colour descends an eight-way tree by the
// bits of red, green and blue, most significant first; leaves sum up their
// colours, and whenever there are more leaves than allowed the newest branch of
// the deepest level is folded into one leaf. The result depends on the order
// in which pixels arrive.
class QOctreeQuantizer
{
public:
    // colorBits is the depth of the tree (8 keeps every distinct colour apart;
    // at most 8); maxColors is kept between 1 and 256.
    QOctreeQuantizer(uint maxColors, uint colorBits);
    ~QOctreeQuantizer();

    QOctreeQuantizer(const QOctreeQuantizer &) = delete;
    QOctreeQuantizer &operator=(const QOctreeQuantizer &) = delete;

    // Adds every pixel, row by row, as opaque RGB. May be called for several
    // images before the palette is taken. Always true.
    bool addImage(const QImage &image);

    // Fills 256 entries: the average colour of each leaf, opaque, in tree
    // order, and transparent black (four 0 bytes) after the last leaf.
    void palette(QRGBA *table) const;
    void palette(QRGBPal &table) const { palette(table.data()); }

    uint leafCount() const { return m_leafCount; }

private:
    struct Node;

    void addColor(uint r, uint g, uint b, quint64 count);
    Node *createNode(uint level);
    void reduce();
    static void deleteNode(Node *node);

    Node *m_root = nullptr;
    uint m_leafCount = 0;
    Node *m_reducible[8] = {};
    uint m_maxColors;
    uint m_colorBits;
};

#endif // QOCTREEQUANTIZER_H
