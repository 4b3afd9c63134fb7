#ifndef QLUAMEMORYPOOL_H
#define QLUAMEMORYPOOL_H

#include <cstddef>
#include <memory>
#include <vector>

class QScriptState;
class QLuaMemoryAccount;
struct lua_State;

// The interpreter's memory. A script makes small objects by the thousand (an
// object per command it walks, a string per name it reads) while the model
// edits its text between them; from the one heap, the two would interleave
// and scatter the model's own blocks. Small blocks are cut from chunks of
// their own and reused through one free list per size; larger ones, and
// everything once the state is closed, go back to the heap. A state keeps at
// most what it once held at its peak, until it closes.
//
// The pool also keeps the state's budget: an allocation that would take the
// state past it fails, which Lua reports as "not enough memory" after one
// last full collection. The state's account counts, against the same budget,
// what its values hold outside this allocator (images, table cells). Only a
// finaliser may go past the budget: Lua's own memory by finalizerReserve at
// most, whatever the values hold outside, which is what finalisers free and
// would otherwise never be freed. The pool knows a finaliser runs by
// Lua having stopped the collector when the script did not, or by the state
// closing.
class QLuaMemoryPool
{
public:
    explicit QLuaMemoryPool(size_t budget);
    QLuaMemoryPool(const QLuaMemoryPool &) = delete;
    QLuaMemoryPool &operator=(const QLuaMemoryPool &) = delete;
    ~QLuaMemoryPool();

    // Lua's allocation function (lua_Alloc), with the pool as ud. When ptr is
    // null, osize is the kind of object, not a size.
    static void *allocate(void *ud, void *ptr, size_t osize, size_t nsize);

    // Told every few megabytes of growth (QScriptState::allocationGrew); null
    // for none.
    QScriptState *owner = nullptr;
    std::shared_ptr<QLuaMemoryAccount> account;
    // The state the pool serves, until it is closed; null before it is made.
    lua_State *state = nullptr;
    // Whether the script stopped the collector (collectgarbage "stop" until
    // "restart").
    bool collectorStopped = false;
    // Whether the state is being closed.
    bool closing = false;

    // Whether Lua runs a finaliser of the state now (its hooks are off), or
    // the state closes.
    bool finalising() const;

private:
    // Whether the state may take grown bytes more; counts growth towards the
    // watchdog's look at the clock.
    bool grow(size_t grown);
    void *resize(void *ptr, size_t osize, size_t nsize);
    void *take(size_t size);
    void release(void *p, size_t size);

    // Blocks are multiples of the heap's own alignment.
    static constexpr size_t granule = 16;
    static constexpr size_t maxSmall = 256;
    static constexpr size_t chunkSize = 64 * 1024;
    static size_t sizeClass(size_t size) { return (size + granule - 1) / granule; }

    static constexpr size_t lookEvery = size_t(4) << 20;
    static constexpr size_t finalizerReserve = size_t(1) << 20;
    size_t m_budget;
    size_t m_used = 0;
    size_t m_sinceLook = 0;
    void *m_free[maxSmall / granule + 1] = {};
    char *m_next = nullptr;
    size_t m_left = 0;
    std::vector<void *> m_chunks;
};

#endif // QLUAMEMORYPOOL_H
