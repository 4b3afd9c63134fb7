#ifndef QLINEPARTS_H
#define QLINEPARTS_H

#include <QtGlobal>

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

// What one line of a long text carries besides its colours, in one word:
// the index of the processor that last highlighted the line (an Index,
// counted as QSharedData is and deleted with its last holder), and the few
// items of two kinds the line holds (its problems and its brackets, say).
// Nearly every line of a highlighted text has an index, and most have no
// items: the word is then the index itself, with no memory of its own. A
// line with items keeps the index, both counts and the items of both kinds
// in one exactly sized piece of memory, which the word's lowest bit marks.
// A line with neither has a null word. Items are read in place; a kind is
// written whole (or one item added), which takes a new piece of memory.
template <typename Index, typename First, typename Second>
class QLineParts
{
public:
    // Kind 0 names First, 1 Second.
    template <int Kind>
    using Item = std::conditional_t<Kind == 0, First, Second>;

private:
    static_assert(std::is_nothrow_copy_constructible_v<First> && std::is_nothrow_copy_constructible_v<Second>
                      && std::is_nothrow_move_constructible_v<First>
                      && std::is_nothrow_move_constructible_v<Second>,
                  "items are copied and moved without a way back");
    static_assert(alignof(First) <= alignof(std::max_align_t) && alignof(Second) <= alignof(std::max_align_t),
                  "items live in memory from malloc");
    static_assert(alignof(Index) >= 2, "the lowest bit of an index's address tells the two forms apart");

    // The index, the counts (a line has far fewer than 2^32 items), then the
    // items of the first kind and of the second, each at its alignment.
    struct Block
    {
        Index *index;
        quint32 counts[2];
    };
    static constexpr quintptr BlockTag = 1;

    static constexpr size_t alignUp(size_t offset, size_t alignment)
    {
        return (offset + alignment - 1) / alignment * alignment;
    }
    static constexpr size_t firstOffset() { return alignUp(sizeof(Block), alignof(First)); }
    static size_t secondOffset(size_t firstCount)
    {
        return alignUp(firstOffset() + firstCount * sizeof(First), alignof(Second));
    }

public:
    QLineParts() = default;
    QLineParts(const QLineParts &other)
    {
        setIndex(other.index());
        assign<0>(other.items<0>(), other.items<0>() + other.count<0>());
        assign<1>(other.items<1>(), other.items<1>() + other.count<1>());
    }
    QLineParts(QLineParts &&other) noexcept
        : m_word(std::exchange(other.m_word, 0))
    {
    }
    ~QLineParts() { clear(); }

    QLineParts &operator=(const QLineParts &other)
    {
        if (this != &other) {
            setIndex(other.index());
            assign<0>(other.items<0>(), other.items<0>() + other.count<0>());
            assign<1>(other.items<1>(), other.items<1>() + other.count<1>());
        }
        return *this;
    }
    QLineParts &operator=(QLineParts &&other) noexcept
    {
        if (this != &other) {
            clear();
            m_word = std::exchange(other.m_word, 0);
        }
        return *this;
    }

    // The index; null when there is none.
    Index *index() const { return isBlock() ? block()->index : reinterpret_cast<Index *>(m_word); }
    // Holds index in place of the one held before; a null index holds none.
    void setIndex(Index *index)
    {
        Index *old = this->index();
        if (old == index)
            return;
        if (index)
            index->ref.ref();
        if (isBlock())
            block()->index = index;
        else
            m_word = reinterpret_cast<quintptr>(index);
        release(old);
    }

    template <int Kind>
    qsizetype count() const
    {
        return isBlock() ? qsizetype(block()->counts[Kind]) : 0;
    }
    // The items of Kind, in place; null when there are none.
    template <int Kind>
    const Item<Kind> *items() const
    {
        return count<Kind>() > 0 ? itemsOf<Kind>(block()) : nullptr;
    }
    template <int Kind>
    Item<Kind> *items()
    {
        return count<Kind>() > 0 ? itemsOf<Kind>(block()) : nullptr;
    }

    // Replaces the items of Kind with those of [first, last), which may be
    // this line's own.
    template <int Kind, typename It>
    void assign(It first, It last)
    {
        const qsizetype added = qsizetype(std::distance(first, last));
        rebuild<Kind>(added, [&](Item<Kind> *to) {
            for (; first != last; ++first, ++to)
                new (to) Item<Kind>(*first);
        });
    }
    // Adds item (which may be one of this line's own) after the items of Kind.
    template <int Kind>
    void append(const Item<Kind> &item)
    {
        const qsizetype old = count<Kind>();
        const Item<Kind> *from = items<Kind>();
        rebuild<Kind>(old + 1, [&](Item<Kind> *to) {
            for (qsizetype i = 0; i < old; ++i)
                new (to + i) Item<Kind>(from[i]);
            new (to + old) Item<Kind>(item);
        });
    }

    // Lets go of everything: the index and the items of both kinds.
    void clear()
    {
        Index *index = this->index();
        freeBlock();
        m_word = 0;
        release(index);
    }

private:
    bool isBlock() const { return (m_word & BlockTag) != 0; }
    Block *block() const { return reinterpret_cast<Block *>(m_word & ~BlockTag); }

    template <int Kind>
    static Item<Kind> *itemsOf(Block *block)
    {
        const size_t offset = Kind == 0 ? firstOffset() : secondOffset(block->counts[0]);
        return reinterpret_cast<Item<Kind> *>(reinterpret_cast<char *>(block) + offset);
    }

    static void release(Index *index)
    {
        if (index && !index->ref.deref())
            delete index;
    }

    // Frees the block, its items destroyed; keeps the word, and the index's
    // reference, as they are.
    void freeBlock()
    {
        if (!isBlock())
            return;
        Block *old = block();
        destroy(itemsOf<0>(old), old->counts[0]);
        destroy(itemsOf<1>(old), old->counts[1]);
        std::free(old);
    }
    template <typename T>
    static void destroy(T *items, qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i)
            items[i].~T();
    }

    // Gives Kind count items, made by fill in fresh memory, while the old
    // items are still there to copy from; the other kind's items move over.
    template <int Kind, typename Fill>
    void rebuild(qsizetype count, Fill fill)
    {
        Q_ASSERT(count >= 0 && quint64(count) <= quint64(std::numeric_limits<quint32>::max()));
        constexpr int Other = 1 - Kind;
        const qsizetype others = this->count<Other>();
        if (count == 0 && this->count<Kind>() == 0)
            return;
        Index *index = this->index();
        Block *fresh = nullptr;
        if (count + others > 0) {
            const size_t firstCount = size_t(Kind == 0 ? count : others);
            const size_t secondCount = size_t(Kind == 0 ? others : count);
            void *memory = std::malloc(secondOffset(firstCount) + secondCount * sizeof(Second));
            Q_CHECK_PTR(memory);
            fresh = new (memory) Block{index, {quint32(firstCount), quint32(secondCount)}};
            fill(itemsOf<Kind>(fresh));
            Item<Other> *from = others > 0 ? itemsOf<Other>(block()) : nullptr;
            Item<Other> *to = itemsOf<Other>(fresh);
            for (qsizetype i = 0; i < others; ++i)
                new (to + i) Item<Other>(std::move(from[i]));
        }
        // The index's reference passes to the new word.
        freeBlock();
        m_word = fresh ? reinterpret_cast<quintptr>(fresh) | BlockTag : reinterpret_cast<quintptr>(index);
    }

    quintptr m_word = 0;
};

#endif // QLINEPARTS_H
