#include "text/qlinerecordpool.h"

#include <QMutexLocker>

#include <cstring>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define ZANDREL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANDREL_POOL_ASAN 1
#endif
#endif

#ifdef ZANDREL_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The address sanitizer knows nothing of the slots: it is told which are
// handed out, so that a record used after its deletion, or past its end, is
// caught as it would be with the general allocator.
void markFree(void *memory, size_t size)
{
#ifdef ZANDREL_POOL_ASAN
    __asan_poison_memory_region(memory, size);
#else
    Q_UNUSED(memory);
    Q_UNUSED(size);
#endif
}

void markInUse(void *memory, size_t size)
{
#ifdef ZANDREL_POOL_ASAN
    __asan_unpoison_memory_region(memory, size);
#else
    Q_UNUSED(memory);
    Q_UNUSED(size);
#endif
}

// SlabSize bytes aligned to SlabSize; null when there are none.
void *slabMemory()
{
    constexpr size_t size = QLineRecordPool::SlabSize;
    return ::operator new(size, std::align_val_t(size), std::nothrow);
}

void freeSlabMemory(void *slab)
{
    constexpr size_t size = QLineRecordPool::SlabSize;
    ::operator delete(slab, std::align_val_t(size));
}

} // namespace

// The head of a slab; its slots follow.
struct QLineRecordPool::Slab
{
    Slab *previous = nullptr;
    Slab *next = nullptr;
    // The slots given back, each holding the address of the next; null when
    // none is.
    void *freed = nullptr;
    // The number of slots ever handed out: those after them were never
    // touched, so a new slab takes pages only as its slots are first used.
    quint32 fresh = 0;
    // The slots handed out and not given back.
    quint32 used = 0;

    static constexpr size_t SlotsOffset = 32;

    char *slotArea() { return reinterpret_cast<char *>(this) + SlotsOffset; }
};

QLineRecordPool::QLineRecordPool(size_t slotSize)
    : m_slotSize(slotSize)
    , m_slotsPerSlab((SlabSize - Slab::SlotsOffset) / slotSize)
{
    static_assert(sizeof(Slab) <= Slab::SlotsOffset && Slab::SlotsOffset % alignof(std::max_align_t) == 0);
    Q_ASSERT(slotSize >= sizeof(void *) && slotSize % sizeof(void *) == 0);
    Q_ASSERT(m_slotsPerSlab >= 1);
}

QLineRecordPool::~QLineRecordPool()
{
    if (m_spare)
        freeSlab(m_spare);
    Q_ASSERT(m_slabs == 0);
}

void *QLineRecordPool::allocate()
{
    QMutexLocker locker(&m_mutex);
    Slab *slab = m_open;
    if (!slab) {
        slab = std::exchange(m_spare, nullptr);
        if (!slab)
            slab = newSlab();
        if (!slab)
            return nullptr;
        link(slab);
    }
    void *slot;
    if (slab->freed) {
        slot = slab->freed;
        markInUse(slot, m_slotSize);
        std::memcpy(&slab->freed, slot, sizeof(void *));
    } else {
        slot = slab->slotArea() + size_t(slab->fresh) * m_slotSize;
        ++slab->fresh;
        markInUse(slot, m_slotSize);
    }
    if (++slab->used == m_slotsPerSlab)
        unlink(slab);
    return slot;
}

void QLineRecordPool::deallocate(void *slot)
{
    if (!slot)
        return;
    auto *slab = reinterpret_cast<Slab *>(quintptr(slot) & ~quintptr(SlabSize - 1));
    Q_ASSERT(static_cast<char *>(slot) >= slab->slotArea()
             && size_t(static_cast<char *>(slot) - slab->slotArea()) % m_slotSize == 0);
    QMutexLocker locker(&m_mutex);
    Q_ASSERT(slab->used > 0);
    const bool wasFull = slab->used == m_slotsPerSlab;
    if (--slab->used == 0) {
        if (!wasFull)
            unlink(slab);
        if (m_spare) {
            freeSlab(slab);
        } else {
            slab->freed = nullptr;
            slab->fresh = 0;
            const size_t slotBytes = m_slotsPerSlab * m_slotSize;
#ifdef ZANDREL_POOL_ASAN
            markInUse(slab->slotArea(), slotBytes);
            std::memset(slab->slotArea(), 0, slotBytes);
#endif
            markFree(slab->slotArea(), slotBytes);
            m_spare = slab;
        }
        return;
    }
#ifdef ZANDREL_POOL_ASAN
    // What a deleted record pointed to must not look held to the leak checker.
    std::memset(slot, 0, m_slotSize);
#endif
    std::memcpy(slot, &slab->freed, sizeof(void *));
    slab->freed = slot;
    markFree(slot, m_slotSize);
    if (wasFull)
        link(slab);
}

size_t QLineRecordPool::slabCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_slabs;
}

QLineRecordPool::Slab *QLineRecordPool::newSlab()
{
    void *memory = slabMemory();
    if (!memory)
        return nullptr;
    auto *slab = new (memory) Slab;
    const size_t slotBytes = m_slotsPerSlab * m_slotSize;
    markFree(slab->slotArea(), slotBytes);
    ++m_slabs;
    return slab;
}

void QLineRecordPool::freeSlab(Slab *slab)
{
    const size_t slotBytes = m_slotsPerSlab * m_slotSize;
    // The allocator checks the memory it takes back.
    markInUse(slab->slotArea(), slotBytes);
    slab->~Slab();
    freeSlabMemory(slab);
    --m_slabs;
}

void QLineRecordPool::link(Slab *slab)
{
    slab->previous = nullptr;
    slab->next = m_open;
    if (m_open)
        m_open->previous = slab;
    m_open = slab;
}

void QLineRecordPool::unlink(Slab *slab)
{
    if (slab->previous)
        slab->previous->next = slab->next;
    else
        m_open = slab->next;
    if (slab->next)
        slab->next->previous = slab->previous;
    slab->previous = slab->next = nullptr;
}
