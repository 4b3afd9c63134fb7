#include "engine/luacompat.h"

#include "engine/qscriptstate.h"
#include "values/qluastatetoken.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The index of the upvalue named _ENV of the function at index; 0 when it has
// none (C functions, and Lua functions that never touch a global).
int envUpvalue(lua_State *L, int function)
{
    for (int i = 1;; ++i) {
        const char *name = lua_getupvalue(L, function, i);
        if (!name)
            return 0;
        lua_pop(L, 1);
        if (std::strcmp(name, "_ENV") == 0)
            return i;
    }
}

// Pushes the function that setfenv/getfenv mean by their first argument: a
// function as it is, a level (1 is the caller) the function running there.
void pushTarget(lua_State *L, bool levelOneByDefault)
{
    if (lua_isfunction(L, 1)) {
        lua_pushvalue(L, 1);
        return;
    }
    const int level = levelOneByDefault && lua_isnoneornil(L, 1) ? 1 : int(luaL_checkinteger(L, 1));
    if (level < 0)
        luaL_argerror(L, 1, "level must be non-negative");
    if (level == 0) {
        lua_pushnil(L);
        return;
    }
    lua_Debug ar;
    if (!lua_getstack(L, level, &ar))
        luaL_argerror(L, 1, "invalid level");
    lua_getinfo(L, "f", &ar);
}

int luaGetfenv(lua_State *L)
{
    pushTarget(L, true);
    const int function = lua_gettop(L);
    const int env = lua_isfunction(L, function) && !lua_iscfunction(L, function) ? envUpvalue(L, function) : 0;
    if (env == 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        return 1;
    }
    lua_getupvalue(L, function, env);
    return 1;
}

int luaSetfenv(lua_State *L)
{
    luaL_checktype(L, 2, LUA_TTABLE);
    pushTarget(L, false);
    const int function = lua_gettop(L);
    if (lua_isnil(L, function))
        return luaL_error(L, "'setfenv' cannot change the global environment");
    const int env = lua_iscfunction(L, function) ? 0 : envUpvalue(L, function);
    if (env == 0) {
        // 5.1 gave every Lua function an environment; a function that never
        // reads a global has nothing to change, so there is nothing to do.
        if (lua_iscfunction(L, function))
            return luaL_error(L, "'setfenv' cannot change environment of given object");
        lua_pushvalue(L, function);
        return 1;
    }
    // A fresh upvalue of its own, so that other functions that shared the
    // old environment keep it, while closures the function makes from now on
    // share the new one.
    static const char maker[] = "local e = ... return function() return e end";
    if (luaL_loadbuffer(L, maker, sizeof maker - 1, "=setfenv") != LUA_OK)
        return lua_error(L);
    lua_pushvalue(L, 2);
    lua_call(L, 1, 1);
    lua_upvaluejoin(L, function, env, -1, 1);
    lua_pop(L, 1);
    lua_pushvalue(L, function);
    return 1;
}

int tableGetn(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushinteger(L, lua_Integer(lua_rawlen(L, 1)));
    return 1;
}

// 5.1 kept a table's size beside it; 5.2 has no such field, and the length of
// a sequence follows its contents, so there is nothing to record.
int tableSetn(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    return 1;
}

int gcinfo(lua_State *L)
{
    lua_pushinteger(L, lua_gc(L, LUA_GCCOUNT, 0));
    return 1;
}

// Sets library.to (library "" for a global) to the C function library.from,
// as a function value of its own: an error in a library function names it by
// the first field of the global tables holding its value, in the tables'
// traversal order, so two names for one value would name either one from run
// to run. The alias runs the same code with the same upvalues, plus one more
// the original never reads, which makes it a closure of its own even where
// the original is a light function.
void pushGlobalOrField(lua_State *L, const char *library, const char *name)
{
    if (*library == '\0') {
        lua_getglobal(L, name);
        return;
    }
    lua_getglobal(L, library);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
}

void setGlobalOrField(lua_State *L, const char *library, const char *name)
{
    if (*library == '\0') {
        lua_setglobal(L, name);
        return;
    }
    lua_getglobal(L, library);
    if (lua_istable(L, -1)) {
        lua_insert(L, -2);
        lua_setfield(L, -2, name);
        lua_pop(L, 1);
    } else {
        lua_pop(L, 2);
    }
}

void alias(lua_State *L, const char *fromLibrary, const char *from, const char *toLibrary, const char *to)
{
    pushGlobalOrField(L, fromLibrary, from);
    const int original = lua_gettop(L);
    const lua_CFunction function = lua_tocfunction(L, original);
    if (!function) {
        lua_settop(L, original - 1);
        return;
    }
    int upvalues = 0;
    while (lua_getupvalue(L, original, upvalues + 1))
        ++upvalues;
    lua_pushstring(L, to);
    lua_pushcclosure(L, function, upvalues + 1);
    setGlobalOrField(L, toLibrary, to);
    lua_settop(L, original - 1);
}

void setIfMissing(lua_State *L, const char *library, const char *name, lua_CFunction function)
{
    lua_getglobal(L, library);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, name);
        const bool missing = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (missing) {
            lua_pushcfunction(L, function);
            lua_setfield(L, -2, name);
        }
    }
    lua_pop(L, 1);
}

// ----------------------------------------------------------- load

// The stack slot that keeps the piece a reader function returned last alive
// while Lua parses it (above load's four arguments).
constexpr int pieceSlot = 5;

// Binary chunks can crash the interpreter: whatever the mode, a script loads
// text only.
bool isBinaryChunk(const char *data, size_t size)
{
    return size > 0 && data[0] == LUA_SIGNATURE[0];
}

int refuseBinaryChunk(lua_State *L)
{
    // As Lua words its own refusal, without a position.
    lua_pushliteral(L, "attempt to load a binary chunk (scripts load text only)");
    return lua_error(L);
}

// Lua parses a chunk in one C call, which the watchdog cannot reach: the
// source is handed to the parser in parts of this size, and the run's clock
// is looked at before each.
constexpr size_t loadPartBytes = size_t(64) << 10;

struct ChunkReader
{
    bool first = true;
    bool refuseBinary = false;
    // The source given as a string (null: a reader function gives it).
    const char *text = nullptr;
    // What is left of the source or of the function's last piece.
    const char *rest = nullptr;
    size_t left = 0;
    bool stopped = false;
};

// The next part of what is left; nullptr (size 0) once the run was stopped,
// which ends the chunk there: the caller then raises the stop.
const char *nextPart(lua_State *L, ChunkReader *reader, size_t *size)
{
    if (!QScriptState::checkpoint(L)) {
        reader->stopped = true;
        *size = 0;
        return nullptr;
    }
    const char *part = reader->rest;
    *size = std::min(reader->left, loadPartBytes);
    reader->rest += *size;
    reader->left -= *size;
    return part;
}

// Lua's reader of a chunk given as a string, in parts.
const char *readText(lua_State *L, void *data, size_t *size)
{
    auto *reader = static_cast<ChunkReader *>(data);
    if (reader->left == 0 || reader->stopped) {
        *size = 0;
        return nullptr;
    }
    return nextPart(L, reader, size);
}

// Lua's reader of a chunk given as a function: the function is called for
// piece after piece until it returns nil or an empty string; a long piece is
// handed on in parts.
const char *readPiece(lua_State *L, void *data, size_t *size)
{
    auto *reader = static_cast<ChunkReader *>(data);
    if (reader->stopped) {
        *size = 0;
        return nullptr;
    }
    if (reader->left > 0)
        return nextPart(L, reader, size);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1)) {
        lua_pushliteral(L, "reader function must return a string");
        lua_error(L);
    }
    lua_replace(L, pieceSlot);
    size_t length = 0;
    const char *piece = lua_tolstring(L, pieceSlot, &length);
    if (reader->first && length > 0) {
        reader->first = false;
        if (reader->refuseBinary && isBinaryChunk(piece, length))
            refuseBinaryChunk(L);
    }
    if (length == 0) {
        *size = 0;
        return piece;
    }
    reader->rest = piece;
    reader->left = length;
    return nextPart(L, reader, size);
}

// load(chunk [, chunkname [, mode [, env]]]) as Lua 5.2 has it, also in its
// 5.1 form taking a function, and loadstring(text [, chunkname]) of 5.1, run
// by the same code: errors name the script's line, and mode is honoured
// (load("x", nil, "b") gives nil and "attempt to load a text chunk (mode is
// 'b')"), but a binary chunk is refused under any mode.
int loadChunk(lua_State *L)
{
    const int top = lua_gettop(L);
    size_t length = 0;
    const char *text = lua_tolstring(L, 1, &length);
    const char *scriptMode = luaL_optstring(L, 3, "bt");
    // A mode that takes text is given to Lua as text only, so that Lua
    // refuses binaries in its own words; a mode that does not lets Lua refuse
    // text in its words, binaries being refused here.
    const bool takesText = std::strchr(scriptMode, 't') != nullptr;
    const char *mode = takesText ? "t" : scriptMode;
    int status;
    if (text) {
        const char *chunkName = luaL_optstring(L, 2, text);
        if (!takesText && isBinaryChunk(text, length)) {
            lua_pushnil(L);
            lua_pushliteral(L, "attempt to load a binary chunk (scripts load text only)");
            return 2;
        }
        ChunkReader reader;
        reader.text = text;
        reader.rest = text;
        reader.left = length;
        status = lua_load(L, &readText, &reader, chunkName, mode);
        if (reader.stopped)
            return luaL_error(L, luaStoppedMessage);
    } else {
        const char *chunkName = luaL_optstring(L, 2, "=(load)");
        luaL_checktype(L, 1, LUA_TFUNCTION);
        lua_settop(L, pieceSlot);
        ChunkReader reader;
        reader.refuseBinary = !takesText;
        status = lua_load(L, &readPiece, &reader, chunkName, mode);
        if (reader.stopped)
            return luaL_error(L, luaStoppedMessage);
    }
    if (status != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (top >= 4) {
        // The environment becomes the chunk's first upvalue, its _ENV.
        lua_pushvalue(L, 4);
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
    }
    return 1;
}

// Sets the global name to loadChunk, a closure of its own (the upvalue is
// never read): an error names a library function by the global holding its
// value, so load and loadstring must be two values.
void setLoader(lua_State *L, const char *name)
{
    lua_pushstring(L, name);
    lua_pushcclosure(L, &loadChunk, 1);
    lua_setglobal(L, name);
}

// ----------------------------------------------------------- string.rep

// string.rep(s, n [, sep]) as Lua 5.2 has it, built by doubling what is
// already written instead of one copy at a time: Lua's loop runs n times
// even when each copy is empty (rep("", -2^31 - 1) turns the count into
// 2^31 - 1 and runs for seconds in one C call, for an empty result).
int stringRep(lua_State *L)
{
    size_t length = 0;
    size_t separatorLength = 0;
    const char *text = luaL_checklstring(L, 1, &length);
    const int count = luaL_checkint(L, 2);
    const char *separator = luaL_optlstring(L, 3, "", &separatorLength);
    if (count <= 0 || (length == 0 && separatorLength == 0)) {
        lua_pushliteral(L, "");
        return 1;
    }
    const size_t unit = length + separatorLength;
    if (unit < length || unit >= (SIZE_MAX >> 1) / size_t(count))
        return luaL_error(L, "resulting string too large");
    const size_t repeated = size_t(count - 1) * unit;
    const size_t total = repeated + length;
    luaL_Buffer buffer;
    char *out = luaL_buffinitsize(L, &buffer, total);
    if (count > 1) {
        std::memcpy(out, text, length);
        std::memcpy(out + length, separator, separatorLength);
        size_t filled = unit;
        while (filled < repeated) {
            const size_t part = std::min(filled, repeated - filled);
            std::memcpy(out + filled, out, part);
            filled += part;
            if (part >= (size_t(1) << 20) && !QScriptState::checkpoint(L))
                return luaL_error(L, luaStoppedMessage);
        }
    }
    std::memcpy(out + repeated, text, length);
    luaL_pushresultsize(&buffer, total);
    return 1;
}

// ----------------------------------------------------------- table.sort

// table.sort as Lua 5.2 sorts (the same quicksort, so the same comparisons
// in the same order and the same errors), looking at the run's clock every
// so many comparisons: comparing plain numbers or strings runs no Lua code,
// where the watchdog could ask, and a large table keeps the run in the one
// C call for seconds.
constexpr unsigned comparisonsBetweenLooks = 1u << 14;

struct SortRun
{
    unsigned comparisons = 0;
};

bool sortLess(lua_State *L, SortRun &run, int a, int b)
{
    if (++run.comparisons % comparisonsBetweenLooks == 0 && !QScriptState::checkpoint(L))
        luaL_error(L, luaStoppedMessage);
    if (lua_isnil(L, 2))
        return lua_compare(L, a, b, LUA_OPLT);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, a - 1);
    lua_pushvalue(L, b - 2);
    lua_call(L, 2, 1);
    const bool less = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return less;
}

// Sets t[i] to the value on top and t[j] to the one below, popping both.
void setTwo(lua_State *L, int i, int j)
{
    lua_rawseti(L, 1, i);
    lua_rawseti(L, 1, j);
}

void sortPart(lua_State *L, SortRun &run, int low, int high)
{
    while (low < high) {
        // Orders t[low], t[middle] and t[high] first.
        lua_rawgeti(L, 1, low);
        lua_rawgeti(L, 1, high);
        if (sortLess(L, run, -1, -2))
            setTwo(L, low, high);
        else
            lua_pop(L, 2);
        if (high - low == 1)
            break;
        int i = (low + high) / 2;
        lua_rawgeti(L, 1, i);
        lua_rawgeti(L, 1, low);
        if (sortLess(L, run, -2, -1)) {
            setTwo(L, i, low);
        } else {
            lua_pop(L, 1);
            lua_rawgeti(L, 1, high);
            if (sortLess(L, run, -1, -2))
                setTwo(L, i, high);
            else
                lua_pop(L, 2);
        }
        if (high - low == 2)
            break;
        // The pivot goes to high - 1.
        lua_rawgeti(L, 1, i);
        lua_pushvalue(L, -1);
        lua_rawgeti(L, 1, high - 1);
        setTwo(L, i, high - 1);
        i = low;
        int j = high - 1;
        for (;;) {
            while (lua_rawgeti(L, 1, ++i), sortLess(L, run, -1, -2)) {
                if (i >= high)
                    luaL_error(L, "invalid order function for sorting");
                lua_pop(L, 1);
            }
            while (lua_rawgeti(L, 1, --j), sortLess(L, run, -3, -1)) {
                if (j <= low)
                    luaL_error(L, "invalid order function for sorting");
                lua_pop(L, 1);
            }
            if (j < i) {
                lua_pop(L, 3);
                break;
            }
            setTwo(L, i, j);
        }
        lua_rawgeti(L, 1, high - 1);
        lua_rawgeti(L, 1, i);
        setTwo(L, high - 1, i);
        // The smaller part recursively, the larger one in this loop.
        if (i - low < high - i) {
            j = low;
            i = i - 1;
            low = i + 2;
        } else {
            j = i + 1;
            i = high;
            high = j - 2;
        }
        sortPart(L, run, j, i);
    }
}

int tableSort(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int count = int(luaL_len(L, 1));
    luaL_checkstack(L, 40, "");
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    SortRun run;
    sortPart(L, run, 1, count);
    return 0;
}

void setLibraryFunction(lua_State *L, const char *library, const char *name, lua_CFunction function)
{
    lua_getglobal(L, library);
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace

void openLua51Compat(lua_State *L)
{
    setLibraryFunction(L, "string", "rep", &stringRep);
    setLibraryFunction(L, "table", "sort", &tableSort);
    setLoader(L, "load");
    setLoader(L, "loadstring");
    lua_pushcfunction(L, luaSetfenv);
    lua_setglobal(L, "setfenv");
    lua_pushcfunction(L, luaGetfenv);
    lua_setglobal(L, "getfenv");
    lua_pushcfunction(L, gcinfo);
    lua_setglobal(L, "gcinfo");
    setIfMissing(L, "table", "getn", tableGetn);
    setIfMissing(L, "table", "setn", tableSetn);
    alias(L, "math", "fmod", "math", "mod");
    alias(L, "string", "gmatch", "string", "gfind");
    // The distribution's build has this as a second name of table.unpack,
    // the same value: made a function of its own too.
    alias(L, "table", "unpack", "", "unpack");
}
