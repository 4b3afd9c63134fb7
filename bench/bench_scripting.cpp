// The script engine's fixed costs: opening and closing the per-run state with
// every class registered (each Tools run pays it once), and one bound
// property read from Lua against the bare loop around it.

#include "benchmain.h"

#include "engine/qscriptstate.h"

#include <lua.hpp>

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
void runLoop(benchmark::State &state, const char *code)
{
    const int reads = 10000;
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

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
