// The script engine's fixed costs: opening and closing the per-run state with
// every class registered (each Tools run pays it once), one bound property
// read from Lua against the bare loop around it, and the text converters that
// every string argument and result passes through.

#include "benchmain.h"

#include "engine/qscriptstate.h"
#include "values/qluavalues.h"

#include <lua.hpp>

#include <QByteArray>
#include <QString>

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

// The texts the converters meet: a command's name, a short name with
// non-ASCII letters, a paragraph of about 1 KB with a few of them, and a name
// in an 8-bit code page (not UTF-8, so it reads as Latin-1).
QByteArray textBytes(int kind)
{
    switch (kind) {
    case 0:
        return QByteArrayLiteral("move123");
    case 1:
        return QByteArray("D\xC3\xA9j\xC3\xA0 vu \xE2\x9C\x93");
    case 2: {
        QByteArray text;
        while (text.size() < 1000)
            text += "; the state's first line, caf\xC3\xA9 and na\xC3\xAFve \xE2\x9C\x93, then more ";
        return text;
    }
    default:
        return QByteArray("caf\xE9 cr\xE8me");
    }
}

const char *const textNames[] = {"ascii7", "utf8short", "text1k", "latin1"};

// Both in the per-run state, whose heap is as large as scripts meet it (in a
// bare state every few pushes would start a collection). A copy of the text
// stays on the stack, so a short one is interned once and each push finds it,
// as a name read again and again does; a long one is made anew each time.
void BM_PushQString(benchmark::State &state)
{
    const QString text = QString::fromUtf8(textBytes(int(state.range(0))));
    QScriptState script;
    lua_State *L = script.state();
    pushQString(L, text);
    for (auto _ : state) {
        pushQString(L, text);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    state.SetLabel(textNames[state.range(0)]);
}
BENCHMARK(BM_PushQString)->DenseRange(0, 2);

void BM_LuaToQString(benchmark::State &state)
{
    const QByteArray bytes = textBytes(int(state.range(0)));
    QScriptState script;
    lua_State *L = script.state();
    lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(luaToQString(L, -1));
    lua_pop(L, 1);
    state.SetLabel(textNames[state.range(0)]);
}
BENCHMARK(BM_LuaToQString)->DenseRange(0, 3);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
