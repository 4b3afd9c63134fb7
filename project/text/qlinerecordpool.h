#ifndef QLINERECORDPOOL_H
#define QLINERECORDPOOL_H

#include <QMutex>
#include <QtGlobal>

#include <cstddef>

// Memory for records of one size that a long text keeps one of per line.
// The general allocator adds a header to every piece and rounds it up (a
// 32-byte record takes 48 bytes): this pool hands out slots of exactly the
// record's size, cut from slabs of SlabSize bytes, with nothing beside each
// slot. A slab is aligned to its size, so the slab of a slot is found from
// the slot's address alone. A slab whose slots are all free is given back,
// so a closed text gives its memory back; one such slab is kept for the next
// slot, so that a line made and deleted over and over on the edge of a slab
// does not take and give back a slab each time. Slots may be taken and given
// back on any thread.
//
// Slabs come from the general allocator, not straight from the system: so
// they fill the room that a text's passing buffers leave free in the heap
// while it loads, where memory mapped apart would come on top of it.
class QLineRecordPool
{
public:
    static constexpr size_t SlabSize = 64 * 1024;

    // slotSize must be a multiple of the size of a pointer, at least one
    // pointer and small enough that a slab holds a few slots; slots are
    // aligned to a pointer's size.
    explicit QLineRecordPool(size_t slotSize);
    // Every slot must have been given back.
    ~QLineRecordPool();

    QLineRecordPool(const QLineRecordPool &) = delete;
    QLineRecordPool &operator=(const QLineRecordPool &) = delete;

    // A slot of slotSize() bytes, its content undefined; null when the
    // system has no memory to give.
    void *allocate();
    // Gives back slot, which allocate() of this pool returned and which was
    // not given back since; null does nothing.
    void deallocate(void *slot);

    size_t slotSize() const { return m_slotSize; }
    // How many slots one slab holds.
    size_t slotsPerSlab() const { return m_slotsPerSlab; }
    // How many slabs the pool holds: those with a slot
    // handed out, and at most one other.
    size_t slabCount() const;

private:
    struct Slab;

    Slab *newSlab();
    void freeSlab(Slab *slab);
    void link(Slab *slab);
    void unlink(Slab *slab);

    const size_t m_slotSize;
    const size_t m_slotsPerSlab;
    mutable QMutex m_mutex;
    // The slabs with a slot handed out and a free one, the one that last
    // gained a free slot first.
    Slab *m_open = nullptr;
    // An empty slab kept for the next slot; null when none is.
    Slab *m_spare = nullptr;
    size_t m_slabs = 0;
};

#endif // QLINERECORDPOOL_H
