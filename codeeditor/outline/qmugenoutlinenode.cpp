#include "outline/qmugenoutlinenode.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The UTF-16 units of a chunk of texts; a text longer than a quarter of it
// takes a chunk of its own size.
constexpr qsizetype TextChunk = 8 * 1024;

} // namespace

QMugenRowText QMugenOutlineTexts::add(QStringView text)
{
    const qsizetype size = text.size();
    if (size == 0)
        return QMugenRowText();
    bool latin1 = true;
    for (const QChar c : text)
        latin1 = latin1 && c.unicode() < 0x100;
    // The length's units, then the characters, two to a unit when Latin-1.
    const qsizetype units = QMugenRowText::HeadUnits + (latin1 ? (size + 1) / 2 : size);
    char16_t *at;
    if (units > m_left) {
        const bool own = units > TextChunk / 4;
        m_chunks.emplace_back(new char16_t[size_t(own ? units : TextChunk)]);
        at = m_chunks.back().get();
        if (!own) {
            m_free = at + units;
            m_left = TextChunk - units;
        }
        // Otherwise the room left in the chunk before stays in use.
    } else {
        at = m_free;
        m_free += units;
        m_left -= units;
    }
    const quint32 head = quint32(size) | (latin1 ? 0 : QMugenRowText::WideBit);
    std::memcpy(at, &head, sizeof head);
    char16_t *characters = at + QMugenRowText::HeadUnits;
    if (latin1) {
        auto *out = reinterpret_cast<uchar *>(characters);
        for (qsizetype i = 0; i < size; ++i)
            out[i] = uchar(text[i].unicode());
    } else {
        std::memcpy(characters, text.utf16(), size_t(size) * sizeof(char16_t));
    }
    return QMugenRowText(at);
}

void QMugenOutlineTexts::clear()
{
    m_chunks.clear();
    m_free = nullptr;
    m_left = 0;
}

size_t QMugenOutlineRows::bytesFor(qint32 capacity)
{
    return offsetof(Block, rows) + size_t(capacity) * sizeof(QMugenOutlineNode *);
}

void QMugenOutlineRows::append(QMugenOutlineNode *row)
{
    const qint32 size = m_block ? m_block->size : 0;
    if (!m_block || size == m_block->capacity) {
        // Half as much again, from two.
        const qint32 capacity = size < 2 ? 2 : size + size / 2;
        auto *grown = static_cast<Block *>(std::realloc(m_block, bytesFor(capacity)));
        if (!grown)
            throw std::bad_alloc();
        grown->size = size;
        grown->capacity = capacity;
        m_block = grown;
    }
    m_block->rows[size] = row;
    ++m_block->size;
}

void QMugenOutlineRows::clear()
{
    std::free(m_block);
    m_block = nullptr;
}

void QMugenOutlineNode::reset()
{
    children.clear();
    parent = nullptr;
    type = QMugenRowText();
    title = QMugenRowText();
    value = QMugenRowText();
    row = 0;
    line = 0;
}

void QMugenOutlineNode::append(QMugenOutlineNode *child)
{
    child->parent = this;
    child->row = int(children.size());
    children.append(child);
}

void QMugenVarNode::reset()
{
    children.clear();
    parent = nullptr;
    stateDef = nullptr;
    index = -1;
    row = 0;
}

void QMugenVarNode::append(QMugenVarNode *child)
{
    child->parent = this;
    child->row = int(children.size());
    children.append(child);
}

ObjectPool<QMugenOutlineNode> &outlineNodePool()
{
    return ObjectPool<QMugenOutlineNode>::instance();
}

ObjectPool<QMugenVarNode> &varNodePool()
{
    return ObjectPool<QMugenVarNode>::instance();
}

QMugenOutlineNode *takeOutlineNode()
{
    QMugenOutlineNode *node = outlineNodePool().acquire();
    node->reset();
    return node;
}

QMugenVarNode *takeVarNode()
{
    QMugenVarNode *node = varNodePool().acquire();
    node->reset();
    return node;
}

void releaseOutlineChildren(QMugenOutlineNode *root)
{
    // Iterative, so that a deep tree cannot exhaust the stack.
    QList<QMugenOutlineNode *> pending(root->children.begin(), root->children.end());
    root->children.clear();
    while (!pending.isEmpty()) {
        QMugenOutlineNode *node = pending.takeLast();
        pending.append(QList<QMugenOutlineNode *>(node->children.begin(), node->children.end()));
        // Its rows go now rather than when the pool next hands it out.
        node->reset();
        outlineNodePool().release(node);
    }
}

void releaseVarChildren(QMugenVarNode *root)
{
    QList<QMugenVarNode *> pending = std::exchange(root->children, {});
    while (!pending.isEmpty()) {
        QMugenVarNode *node = pending.takeLast();
        pending.append(node->children);
        node->children.clear();
        varNodePool().release(node);
    }
}

void releaseSyntaxNodePools()
{
    outlineNodePool().releaseFree();
    varNodePool().releaseFree();
}

void destroySyntaxNodePools()
{
    outlineNodePool().destroyAll();
    varNodePool().destroyAll();
}
