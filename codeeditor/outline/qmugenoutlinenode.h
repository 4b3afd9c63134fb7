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
// valid as long as those: one pointer, to the text's length and then its
// characters, one byte each when they are all Latin-1 (nearly every row's
// are), UTF-16 otherwise. Null for an empty text. Reads as a QString.
class QMugenRowText
{
public:
    QMugenRowText() = default;

    bool isEmpty() const { return !m_head; }
    qsizetype size() const { return m_head ? qsizetype(head() & SizeMask) : 0; }
    QString toString() const
    {
        if (!m_head)
            return QString();
        return wide() ? QStringView(units(), size()).toString() : QString(latin1());
    }
    operator QString() const { return toString(); }
    int compare(QStringView other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return wide() ? QStringView(units(), size()).compare(other, cs) : latin1().compare(other, cs);
    }
    int compare(QLatin1String other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return wide() ? QStringView(units(), size()).compare(other, cs) : latin1().compare(other, cs);
    }

    friend bool operator==(const QMugenRowText &a, QStringView b) { return a.size() == b.size() && a.compare(b) == 0; }
    friend bool operator!=(const QMugenRowText &a, QStringView b) { return !(a == b); }
    friend bool operator==(const QMugenRowText &a, QLatin1String b) { return a.size() == b.size() && a.compare(b) == 0; }
    friend bool operator!=(const QMugenRowText &a, QLatin1String b) { return !(a == b); }
    friend bool operator==(const QMugenRowText &a, const QString &b) { return a == QStringView(b); }
    friend bool operator!=(const QMugenRowText &a, const QString &b) { return !(a == QStringView(b)); }

private:
    friend class QMugenOutlineTexts;
    static constexpr quint32 WideBit = 0x80000000u;
    static constexpr quint32 SizeMask = ~WideBit;

    // The units before a text's characters that hold its length.
    static constexpr int HeadUnits = 2;

    explicit QMugenRowText(const char16_t *head)
        : m_head(head)
    {
    }
    quint32 head() const
    {
        quint32 value;
        std::memcpy(&value, m_head, sizeof value);
        return value;
    }
    bool wide() const { return m_head && (head() & WideBit); }
    const char16_t *units() const { return m_head + HeadUnits; }
    QLatin1String latin1() const { return QLatin1String(reinterpret_cast<const char *>(m_head + HeadUnits), size()); }

    // The length, with WideBit for UTF-16 characters, in two units, then the
    // characters.
    const char16_t *m_head = nullptr;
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
    // The room left in the last chunk a text went into, in UTF-16 units.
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
