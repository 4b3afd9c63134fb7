/*
 * Serves Lua's allocation calls for one state and counts the bytes in use against a budget. A zero
 * size goes to release; otherwise grow must approve an increase before resize keeps or moves the
 * block, and the count changes only once that succeeds. Blocks of up to 256 bytes are cut from 64
 * KiB chunks, larger ones come from malloc. Blocks carry no header, so finding the right free list
 * depends on the old size Lua passes.
 */
#include "engine/qluamemorypool.h"

#include "engine/qscriptstate.h"
#include "values/qluamemory.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZANDREL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZANDREL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZANDREL_POISON(p, n) ((void)(p), (void)(n))
#define ZANDREL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

QLuaMemoryPool::QLuaMemoryPool(size_t budget)
    : m_budget(budget)
{
    account = std::make_shared<QLuaMemoryAccount>(qint64(budget), &m_used);
}

QLuaMemoryPool::~QLuaMemoryPool()
{
    // Chunks go back whole, with any small block still in them, so the state must be closed first.
    for (void *chunk : m_chunks) {
        ZANDREL_UNPOISON(chunk, chunkSize);
        std::free(chunk);
    }
}

void *QLuaMemoryPool::allocate(void *ud, void *ptr, size_t osize, size_t nsize)
{
    auto *pool = static_cast<QLuaMemoryPool *>(ud);
    if (nsize == 0) {
        if (ptr) {
            pool->release(ptr, osize);
            pool->m_used -= osize;
        }
        return nullptr;
    }
    const size_t old = ptr ? osize : 0;
    if (nsize > old && !pool->grow(nsize - old))
        return nullptr;
    void *result = pool->resize(ptr, old, nsize);
    if (result)
        pool->m_used = pool->m_used - old + nsize;
    return result;
}

bool QLuaMemoryPool::grow(size_t grown)
{
    const size_t outside = size_t(account->outside());
    // A sum that wraps around comes out below m_used, so a huge request is refused here.
    if (m_used + grown < m_used)
        return false;
    if (m_used + outside + grown > m_budget) {
        const bool finalizing = finalising();
        // What values hold outside Lua is what the finalisers free: only
        // Lua's own memory is held to the budget and the reserve then.
        if (!finalizing || m_used + grown > m_budget + finalizerReserve)
            return false;
    }
    // Adds growth and never subtracts frees, so a loop that allocates and discards still reaches
    // the 4 MiB mark.
    m_sinceLook += grown;
    if (m_sinceLook >= lookEvery) {
        m_sinceLook = 0;
        if (owner)
            owner->allocationGrew();
    }
    return true;
}

bool QLuaMemoryPool::finalising() const
{
    // Lua stops its collector while a finaliser runs.
    return closing || (state && !collectorStopped && lua_gc(state, LUA_GCISRUNNING, 0) == 0);
}

void *QLuaMemoryPool::resize(void *ptr, size_t osize, size_t nsize)
{
    if (!ptr)
        return take(nsize);
    if (osize > maxSmall && nsize > maxSmall)
        return std::realloc(ptr, nsize);
    // Sizes 20 and 30 both round up to class 2, 32 bytes: the block stays put and only its
    // poisoned tail changes.
    if (osize <= maxSmall && nsize <= maxSmall && sizeClass(osize) == sizeClass(nsize)) {
        ZANDREL_POISON(ptr, sizeClass(osize) * granule);
        ZANDREL_UNPOISON(ptr, nsize);
        return ptr;
    }
    void *moved = take(nsize);
    // The old block is still intact here, as Lua expects when a reallocation fails.
    if (!moved)
        return nullptr;
    std::memcpy(moved, ptr, osize < nsize ? osize : nsize);
    release(ptr, osize);
    return moved;
}

void *QLuaMemoryPool::take(size_t size)
{
    if (size > maxSmall)
        return std::malloc(size);
    const size_t c = sizeClass(size);
    void *p = m_free[c];
    if (p) {
        // A free block's first bytes hold the link to the next one, unreadable until unpoisoned.
        ZANDREL_UNPOISON(p, sizeof(void *));
        m_free[c] = *static_cast<void **>(p);
    } else {
        const size_t bytes = c * granule;
        // With 96 bytes left, a 256-byte request starts a new chunk and those 96 stay unused.
        if (m_left < bytes) {
            void *chunk = std::malloc(chunkSize);
            if (!chunk)
                return nullptr;
            // Called from Lua's C code: nothing may throw through it.
            try {
                m_chunks.push_back(chunk);
            } catch (...) {
                std::free(chunk);
                return nullptr;
            }
            ZANDREL_POISON(chunk, chunkSize);
            m_next = static_cast<char *>(chunk);
            m_left = chunkSize;
        }
        p = m_next;
        m_next += bytes;
        m_left -= bytes;
    }
    ZANDREL_UNPOISON(p, size);
    return p;
}

void QLuaMemoryPool::release(void *p, size_t size)
{
    if (size > maxSmall) {
        std::free(p);
        return;
    }
    const size_t c = sizeClass(size);
    ZANDREL_POISON(p, c * granule);
    ZANDREL_UNPOISON(p, sizeof(void *));
    *static_cast<void **>(p) = m_free[c];
    // The link is poisoned again too, so AddressSanitizer reports a read of any part of a freed
    // block.
    ZANDREL_POISON(p, sizeof(void *));
    m_free[c] = p;
}
