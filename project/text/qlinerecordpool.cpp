#include "text/qlinerecordpool.h"

#include <QMutexLocker>

#include <cstring>
#include <new>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ZANDREL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANDREL_POOL_ASAN 1
#endif
#endif

#ifdef ZANDREL_POOL_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The address sanitizer knows nothing of the slots: it is told which are
// handed out, so that a record used after its deletion, or past its end, is
// caught as it would be with the general allocator. The leak checker reads
// the slabs for the pointers the records hold.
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

// SlabSize bytes aligned to SlabSize; null when the system has none.
void *mapSlab()
{
    constexpr size_t size = QLineRecordPool::SlabSize;
#ifdef Q_OS_UNIX
    // The system aligns a mapping to a page only: map twice the size and
    // give back what lies outside the aligned slab.
    void *mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const quintptr start = quintptr(mapped);
    const quintptr slab = (start + size - 1) & ~quintptr(size - 1);
    if (slab > start)
        munmap(mapped, slab - start);
    const quintptr end = start + 2 * size;
    if (end > slab + size)
        munmap(reinterpret_cast<void *>(slab + size), end - (slab + size));
    return reinterpret_cast<void *>(slab);
#else
    return ::operator new(size, std::align_val_t(size), std::nothrow);
#endif
}

void unmapSlab(void *slab)
{
    constexpr size_t size = QLineRecordPool::SlabSize;
#ifdef Q_OS_UNIX
    munmap(slab, size);
#else
    ::operator delete(slab, std::align_val_t(size));
#endif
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
    void *memory = mapSlab();
    if (!memory)
        return nullptr;
    auto *slab = new (memory) Slab;
    const size_t slotBytes = m_slotsPerSlab * m_slotSize;
    markFree(slab->slotArea(), slotBytes);
#ifdef ZANDREL_POOL_ASAN
    __lsan_register_root_region(slab->slotArea(), slotBytes);
#endif
    ++m_slabs;
    return slab;
}

void QLineRecordPool::freeSlab(Slab *slab)
{
    const size_t slotBytes = m_slotsPerSlab * m_slotSize;
#ifdef ZANDREL_POOL_ASAN
    __lsan_unregister_root_region(slab->slotArea(), slotBytes);
#endif
    // The addresses may serve other memory next.
    markInUse(slab->slotArea(), slotBytes);
    slab->~Slab();
    unmapSlab(slab);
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
