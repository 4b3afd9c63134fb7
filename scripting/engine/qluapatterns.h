#ifndef QLUAPATTERNS_H
#define QLUAPATTERNS_H

struct lua_State;

// Looks at a run's clock and stop state during a long search; false once the
// run is stopped (QScriptState::checkpoint).
using LuaPatternCheckpoint = bool (*)(lua_State *);

// Replaces string.find, string.match, string.gmatch and string.gsub of an
// open string library (and so the string methods, whose __index is that
// table) with matchers of Lua 5.2's pattern semantics, results and errors.
// Lua's own matcher runs as one C call the interpreter's hooks never reach:
// these call checkpoint every so many steps of a search (the characters a set
// or a back reference compares count too), so that a long search gets the
// watchdog's question as a long Lua loop does, and a stopped run ends it with
// the stop's own error. No search is refused for its length or its steps;
// with a null checkpoint a search runs to its end. Open before
// openLua51Compat, so that string.gfind is this gmatch.
void openLuaPatterns(lua_State *L, LuaPatternCheckpoint checkpoint);

#endif // QLUAPATTERNS_H
