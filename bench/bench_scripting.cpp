// The script engine's fixed costs: opening and closing the per-run state with
// every class registered (each Tools run pays it once), one bound property
// read from Lua against the bare loop around it, one bound call that makes
// an item (ListWidget:addItem, the measured heap's looks included), and one
// look at the heap on a fragmented heap.

#include "benchmain.h"

#include "engine/qscriptstate.h"
#include "values/qluamemory.h"

#include <lua.hpp>

#include <QApplication>

#include <cstdlib>
#include <vector>

namespace {

void BM_OpenCloseState(benchmark::State &state)
{
    for (auto _ : state) {
        QScriptState script;
        benchmark::DoNotOptimize(script.state());
    }
}
BENCHMARK(BM_OpenCloseState)->Unit(benchmark::kMicrosecond);

// Calls bench(n) once per iteration: n reads of a bound property (or, for
// the floor, of a plain local) inside one Lua loop.
void runLoop(benchmark::State &state, const char *code, int reads = 10000)
{
    QScriptState script;
    script.runString(QString::fromLatin1(code));
    lua_State *L = script.state();
    for (auto _ : state) {
        lua_getglobal(L, "bench");
        lua_pushinteger(L, reads);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    state.counters["per_read"] =
        benchmark::Counter(double(state.iterations()) * reads, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PropertyRead(benchmark::State &state)
{
    runLoop(state, "local p = Point(3, 4) "
                   "function bench(n) local s = 0 for i = 1, n do s = s + p.x end return s end");
}
BENCHMARK(BM_PropertyRead)->Unit(benchmark::kMicrosecond);

void BM_LoopFloor(benchmark::State &state)
{
    runLoop(state, "local p = {x = 3} "
                   "function bench(n) local s = 0 for i = 1, n do s = s + p.x end return s end");
}
BENCHMARK(BM_LoopFloor)->Unit(benchmark::kMicrosecond);

// n items added to a list that is emptied every 10,000 items, so that the
// list's own growth does not take over the figure.
void BM_ListWidgetAddItem(benchmark::State &state)
{
    runLoop(state,
            "local list = ListWidget() "
            "function bench(n) for i = 1, n do list:addItem('item') end "
            "if list.count >= 10000 then list:clear() end return list.count end",
            1000);
}
BENCHMARK(BM_ListWidgetAddItem)->Unit(benchmark::kMicrosecond);

// One look at the heap with 200,000 small blocks free between those in use
// (glibc walks its free lists for it).
void BM_HeapLook(benchmark::State &state)
{
    std::vector<void *> blocks(400000);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = std::malloc(16 + (i % 8) * 16);
    for (size_t i = 0; i < blocks.size(); i += 2) {
        std::free(blocks[i]);
        blocks[i] = nullptr;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(luaHeapBytes());
    for (void *block : blocks)
        std::free(block);
}
BENCHMARK(BM_HeapLook)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The list benchmark makes widgets.
    return runBenchmarks<QApplication>(argc, argv);
}
