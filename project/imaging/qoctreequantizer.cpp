/*
 * Reduces the colours of images to a small palette with an octree. Each run of equal pixels is
 * added to a leaf, and the tree is folded right after a new colour arrives, so the leaf count is
 * back within the limit before the next one. Inner nodes are also chained in one list per level,
 * which is how folding finds a branch without searching the tree. The palette is read from the
 * leaves at the end and leaves the tree unchanged, so more images can follow.
 */
#include "imaging/qoctreequantizer.h"

#include <algorithm>

struct QOctreeQuantizer::Node
{
    bool leaf = false;
    // 64-bit sums: a leaf of a large image (or of many images) would overflow
    // 32 bits after some 16 million bright pixels.
    quint64 pixelCount = 0;
    quint64 redSum = 0;
    quint64 greenSum = 0;
    quint64 blueSum = 0;
    Node *next = nullptr;
    Node *children[8] = {};
};

// The depth limit of 8 matches the eight level lists and the eight bits of a channel; a deeper
// tree would overrun both.
QOctreeQuantizer::QOctreeQuantizer(uint maxColors, uint colorBits)
    : m_maxColors(std::clamp<uint>(maxColors, 1, 256)), m_colorBits(std::min<uint>(colorBits, 8))
{
}

QOctreeQuantizer::~QOctreeQuantizer()
{
    deleteNode(m_root);
}

void QOctreeQuantizer::deleteNode(Node *node)
{
    if (!node)
        return;
    for (Node *child : node->children)
        deleteNode(child);
    delete node;
}

QOctreeQuantizer::Node *QOctreeQuantizer::createNode(uint level)
{
    Node *node = new Node;
    // Only nodes at full depth start as leaves. Others go to the front of their level's list, so
    // the newest is folded first.
    if (level == m_colorBits) {
        node->leaf = true;
        ++m_leafCount;
    } else {
        node->next = m_reducible[level];
        m_reducible[level] = node;
    }
    return node;
}

void QOctreeQuantizer::addColor(uint r, uint g, uint b, quint64 count)
{
    Node **slot = &m_root;
    for (uint level = 0;; ++level) {
        if (!*slot)
            *slot = createNode(level);
        Node *node = *slot;
        // A folded branch is a leaf above full depth, so this test ends the descent early for
        // colours that belong to it.
        if (node->leaf) {
            node->pixelCount += count;
            node->redSum += r * count;
            node->greenSum += g * count;
            node->blueSum += b * count;
            return;
        }
        const uint shift = 7 - level;
        // One bit of each channel forms the child index. For (200, 100, 50), level 0 has bits 1,
        // 0, 0 and gives 4; level 1 has 1, 1, 0 and gives 6.
        const uint index = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
        slot = &node->children[index];
    }
}

void QOctreeQuantizer::reduce()
{
    while (m_leafCount > m_maxColors) {
        int level = int(m_colorBits) - 1;
        while (level >= 1 && !m_reducible[level])
            --level;
        if (level < 0)
            level = 0;
        Node *node = m_reducible[level];
        if (!node)
            return; // the root is a leaf already
        // The node must leave the list before it becomes a leaf, or it would be folded again.
        m_reducible[level] = node->next;
        node->next = nullptr;

        // The deepest level was chosen, so every child is a leaf.
        uint children = 0;
        for (Node *&child : node->children) {
            if (!child)
                continue;
            node->pixelCount += child->pixelCount;
            node->redSum += child->redSum;
            node->greenSum += child->greenSum;
            node->blueSum += child->blueSum;
            deleteNode(child);
            child = nullptr;
            ++children;
        }
        node->leaf = true;
        // Folding three children lowers the count by two. A single child lowers it by nothing,
        // which is why the loop may need several rounds.
        m_leafCount = m_leafCount + 1 - children;
    }
}

bool QOctreeQuantizer::addImage(const QImage &image)
{
    if (image.isNull())
        return true;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        int x = 0;
        while (x < w) {
            const QRgb c = row[x] & 0xFFFFFF;
            int run = 1;
            while (x + run < w && (row[x + run] & 0xFFFFFF) == c)
                ++run;
            const uint r = qRed(c);
            const uint g = qGreen(c);
            const uint b = qBlue(c);
            addColor(r, g, b, 1);
            reduce();
            // The rest of a run follows the path the first pixel made (or stops
            // at the leaf it was folded into), so it creates no node and
            // needs no reduction.
            if (run > 1)
                addColor(r, g, b, quint64(run - 1));
            x += run;
        }
    }
    return true;
}

void QOctreeQuantizer::palette(QRGBA *table) const
{
    std::fill(table, table + 256, QRGBA(0, 0, 0, 0));
    int next = 0;
    // Depth first, children in index order, without recursion.
    const Node *stack[8 * 9 + 1];
    // Each inner node popped adds at most seven entries net over eight levels, so 57 is the most
    // the stack holds.
    int top = 0;
    if (m_root)
        stack[top++] = m_root;
    while (top > 0 && next < 256) {
        const Node *node = stack[--top];
        if (node->leaf) {
            QRGBA &entry = table[next++];
            if (node->pixelCount) {
                // The average drops its fraction: red values 10 and 13 give 11.
                entry.red = uchar(std::min<quint64>(node->redSum / node->pixelCount, 255));
                entry.green = uchar(std::min<quint64>(node->greenSum / node->pixelCount, 255));
                entry.blue = uchar(std::min<quint64>(node->blueSum / node->pixelCount, 255));
            }
            entry.alpha = 255;
            continue;
        }
        // Pushed in reverse so that child 0 is popped first.
        for (int i = 7; i >= 0; --i) {
            if (node->children[i])
                stack[top++] = node->children[i];
        }
    }
}
