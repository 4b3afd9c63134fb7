#ifndef QMUGENOUTLINENODE_H
#define QMUGENOUTLINENODE_H

#include "core/objectpool.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

struct QMugenOutlineNode;

// A text of an outline's row, kept in its outline's QMugenOutlineTexts and
// valid as long as those: one pointer, to the text's units, with their number
// just before them. Null for an empty text. Reads as a QStringView.
class QMugenRowText
{
public:
    QMugenRowText() = default;

    QStringView view() const
    {
        if (!m_units)
            return QStringView();
        quint32 size;
        std::memcpy(&size, m_units - 2, sizeof size);
        return QStringView(m_units, qsizetype(size));
    }
    operator QStringView() const { return view(); }
    QString toString() const { return view().toString(); }
    bool isEmpty() const { return !m_units; }
    qsizetype size() const { return view().size(); }
    int compare(QStringView other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return view().compare(other, cs);
    }

    friend bool operator==(const QMugenRowText &a, QStringView b) { return a.view() == b; }
    friend bool operator!=(const QMugenRowText &a, QStringView b) { return a.view() != b; }
    friend bool operator==(const QMugenRowText &a, QLatin1String b) { return a.view() == b; }
    friend bool operator!=(const QMugenRowText &a, QLatin1String b) { return a.view() != b; }
    friend bool operator==(const QMugenRowText &a, const QString &b) { return a.view() == b; }
    friend bool operator!=(const QMugenRowText &a, const QString &b) { return a.view() != b; }

private:
    friend class QMugenOutlineTexts;
    explicit QMugenRowText(const char16_t *units)
        : m_units(units)
    {
    }

    const char16_t *m_units = nullptr;
};

// The texts of one outline's rows, kept together and freed with its trees:
// a long text has thousands of rows, each of whose texts would otherwise be
// a piece of memory of its own. Used by one thread at a time.
class QMugenOutlineTexts
{
public:
    // A lasting copy of text, valid until clear() or the end of this;
    // a null text for an empty one.
    QMugenRowText add(QStringView text);
    // Frees every text: the texts handed out before no longer hold.
    void clear();

private:
    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    // The room left in the last chunk a text went into.
    char16_t *m_free = nullptr;
    qsizetype m_left = 0;
};

// The rows below a row, in order: one pointer, to memory of their own that
// only a row with rows below it has (most rows have none).
class QMugenOutlineRows
{
public:
    QMugenOutlineRows() = default;
    QMugenOutlineRows(const QMugenOutlineRows &) = delete;
    QMugenOutlineRows &operator=(const QMugenOutlineRows &) = delete;
    QMugenOutlineRows(QMugenOutlineRows &&other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    QMugenOutlineRows &operator=(QMugenOutlineRows &&other) noexcept
    {
        if (this != &other) {
            clear();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    ~QMugenOutlineRows() { clear(); }

    qsizetype size() const { return m_block ? m_block->size : 0; }
    bool isEmpty() const { return size() == 0; }
    // i must be below size().
    QMugenOutlineNode *at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < size());
        return m_block->rows[i];
    }
    QMugenOutlineNode *first() const { return at(0); }
    QMugenOutlineNode *last() const { return at(size() - 1); }
    QMugenOutlineNode *const *begin() const { return m_block ? m_block->rows : nullptr; }
    QMugenOutlineNode *const *end() const { return m_block ? m_block->rows + m_block->size : nullptr; }

    void append(QMugenOutlineNode *row);
    void clear();

private:
    struct Block
    {
        qint32 size;
        qint32 capacity;
        QMugenOutlineNode *rows[1];
    };
    static size_t bytesFor(qint32 capacity);

    Block *m_block = nullptr;
};

// A row of the section tree of an engine-language outline: a section, a
// state controller under its state definition, a command, or a key line.
// A long text has thousands: each field is as small as it can be.
struct QMugenOutlineNode
{
    QMugenOutlineRows children;
    // Null for the root.
    QMugenOutlineNode *parent = nullptr;
    // The kind the row's icon is named after ("s", "commands", "info", ...).
    QMugenRowText type;
    QMugenRowText title;
    // The value of a key row; empty for every other row.
    QMugenRowText value;
    // Position in the parent's children.
    int row = 0;
    // Line of the header or key, from 1; 0 for the root.
    int line = 0;

    // Back to the state of a new node.
    void reset();
    // Appends child and sets its parent and row.
    void append(QMugenOutlineNode *child);
};

// A row of the variable tree: the integer or float group (index 0 or 1), a
// variable (its number), or the use of a variable by a state definition
// (index -1, stateDef set).
struct QMugenVarNode
{
    QList<QMugenVarNode *> children;
    QMugenVarNode *parent = nullptr;
    // The state definition of a usage row (the section root when the
    // controller stood before any state definition); null otherwise.
    QMugenOutlineNode *stateDef = nullptr;
    int index = -1;
    int row = 0;

    void reset();
    void append(QMugenVarNode *child);
};

// The recycled nodes shared by every engine-language outline.
ObjectPool<QMugenOutlineNode> &outlineNodePool();
ObjectPool<QMugenVarNode> &varNodePool();

// A clean node from its pool.
QMugenOutlineNode *takeOutlineNode();
QMugenVarNode *takeVarNode();
// Returns every node below root to its pool; root itself stays, childless.
void releaseOutlineChildren(QMugenOutlineNode *root);
void releaseVarChildren(QMugenVarNode *root);

// Deletes the free nodes of both pools (after a project closes).
void releaseSyntaxNodePools();
// Deletes every node of both pools (at program exit, after the last outline).
void destroySyntaxNodePools();

#endif // QMUGENOUTLINENODE_H
