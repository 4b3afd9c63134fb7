#ifndef QLINEITEMS_H
#define QLINEITEMS_H

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

// The few items one line of a text carries (its brackets, problems or colour
// ranges), in one exactly sized piece of memory: a pointer when the line has
// none, its count and the items when it has some. A long text has one of
// these per line for each kind, most of them empty or holding a handful, so
// the room a list keeps for growing and its larger header would outweigh the
// items. Reads as a list; the highlighter fills a line whole (from a list or
// a range), and adding one item takes a new piece of memory.
template <typename T>
class QLineItems
{
    static_assert(std::is_nothrow_copy_constructible_v<T>, "items are copied without a way back");

public:
    using value_type = T;
    using const_iterator = const T *;
    using iterator = T *;

    QLineItems() = default;
    explicit QLineItems(const QList<T> &list) { assign(list.cbegin(), list.cend()); }
    QLineItems(const QLineItems &other) { assign(other.cbegin(), other.cend()); }
    QLineItems(QLineItems &&other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    ~QLineItems() { release(); }

    QLineItems &operator=(const QLineItems &other)
    {
        if (this != &other)
            assign(other.cbegin(), other.cend());
        return *this;
    }
    QLineItems &operator=(QLineItems &&other) noexcept
    {
        if (this != &other) {
            release();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    QLineItems &operator=(const QList<T> &list)
    {
        assign(list.cbegin(), list.cend());
        return *this;
    }

    // A list of the same items.
    operator QList<T>() const { return QList<T>(cbegin(), cend()); }
    QList<T> toList() const { return QList<T>(cbegin(), cend()); }

    // Replaces the items with those of [first, last).
    template <typename It>
    void assign(It first, It last)
    {
        const qsizetype count = qsizetype(std::distance(first, last));
        Block *block = count > 0 ? allocate(count) : nullptr;
        for (qsizetype i = 0; first != last; ++first, ++i)
            new (block->items() + i) T(*first);
        release();
        m_block = block;
    }

    qsizetype size() const { return m_block ? qsizetype(m_block->count) : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return !m_block; }
    bool empty() const { return !m_block; }

    // i must be in range, as for a list.
    const T &at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < size());
        return cbegin()[i];
    }
    const T &operator[](qsizetype i) const { return at(i); }
    T &operator[](qsizetype i)
    {
        Q_ASSERT(i >= 0 && i < size());
        return begin()[i];
    }
    const T &first() const { return at(0); }
    const T &last() const { return at(size() - 1); }

    const T *cbegin() const { return m_block ? m_block->items() : nullptr; }
    const T *cend() const { return m_block ? m_block->items() + m_block->count : nullptr; }
    const T *begin() const { return cbegin(); }
    const T *end() const { return cend(); }
    T *begin() { return m_block ? m_block->items() : nullptr; }
    T *end() { return m_block ? m_block->items() + m_block->count : nullptr; }

    void append(const T &item)
    {
        // item may be one of these items: the old ones go last.
        const qsizetype old = size();
        Block *block = allocate(old + 1);
        T *items = block->items();
        for (qsizetype i = 0; i < old; ++i)
            new (items + i) T(cbegin()[i]);
        new (items + old) T(item);
        release();
        m_block = block;
    }
    void clear() { release(); }

private:
    // The count, then the items: the count takes the room the items'
    // alignment leaves before them, four bytes for items of small fields
    // (a line has far fewer than 2^32 items).
    using Count = std::conditional_t<(alignof(T) <= alignof(quint32)), quint32, qsizetype>;
    struct Block
    {
        alignas(std::max(alignof(T), alignof(Count))) Count count;

        T *items() { return reinterpret_cast<T *>(this + 1); }
    };

    static Block *allocate(qsizetype count)
    {
        void *memory = std::malloc(sizeof(Block) + size_t(count) * sizeof(T));
        Q_CHECK_PTR(memory);
        Block *block = new (memory) Block;
        block->count = Count(count);
        return block;
    }
    static void destroy(T *items, qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i)
            items[i].~T();
    }
    void release()
    {
        if (!m_block)
            return;
        destroy(m_block->items(), m_block->count);
        std::free(m_block);
        m_block = nullptr;
    }

    Block *m_block = nullptr;
};

#endif // QLINEITEMS_H
