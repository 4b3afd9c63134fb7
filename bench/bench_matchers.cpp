// The scripts' matchers against the figures they must keep: Lua patterns
// beside Lua 5.2's own string library on the same searches (a quadratic
// search, and stripping trailing spaces from a 2 MB text with gsub), and a
// RegExp search that runs in the search helper process.

#include "benchmain.h"

#include "engine/qscriptstate.h"

#include <lua.hpp>

#include <memory>

namespace {

// The subject texts, made once in the state as globals.
const char setup[] = R"lua(
quadratic = ('x'):rep(3672)
local line = ('word '):rep(14) .. '   \n'
local plain = ('x'):rep(69) .. '\n'
text = (line .. plain):rep(math.floor(2 * 1024 * 1024 / (#line + #plain)))
long = ('a'):rep(20000) .. 'x'
)lua";

struct PlainLua
{
    PlainLua()
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
    }
    ~PlainLua() { lua_close(L); }
    lua_State *L;
};

// Runs code (a chunk returning one value) once per iteration, in the
// script state (argument 0) or in plain Lua 5.2 (argument 1).
void runSearch(benchmark::State &state, const char *code)
{
    std::unique_ptr<QScriptState> script;
    std::unique_ptr<PlainLua> plain;
    lua_State *L = nullptr;
    if (state.range(0) == 0) {
        script = std::make_unique<QScriptState>();
        L = script->state();
    } else {
        plain = std::make_unique<PlainLua>();
        L = plain->L;
    }
    if (luaL_dostring(L, setup) != LUA_OK || luaL_loadstring(L, code) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    const int chunk = lua_gettop(L);
    for (auto _ : state) {
        lua_pushvalue(L, chunk);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_toboolean(L, -1));
        lua_pop(L, 1);
    }
    state.SetLabel(state.range(0) == 0 ? "script state" : "Lua 5.2");
}

void BM_QuadraticFind(benchmark::State &state)
{
    runSearch(state, "return quadratic:find('x*y')");
}
BENCHMARK(BM_QuadraticFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StripTrailingSpaces(benchmark::State &state)
{
    runSearch(state, "local r, n = text:gsub('([^\\n]-)%s+\\n', '%1\\n') return n");
}
BENCHMARK(BM_StripTrailingSpaces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A search whose worst case sends it to the helper (script state only).
void BM_RegExpInHelper(benchmark::State &state)
{
    runSearch(state, "return RegExp('(a)x'):indexIn(long)");
}
BENCHMARK(BM_RegExpInHelper)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
