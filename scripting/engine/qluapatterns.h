#ifndef QLUAPATTERNS_H
#define QLUAPATTERNS_H

struct lua_State;

// Replaces string.find, string.match, string.gmatch and string.gsub of an
// open string library (and so the string methods, whose __index is that
// table) with matchers of the same Lua 5.2 pattern semantics, results and
// errors that give up with a Lua error ("pattern too complex: ...") once one
// call has taken more steps than any ordinary pattern needs. Lua's own matcher
// runs as one C call the interpreter's hooks never interrupt: a backtracking
// pattern would run for hours. Open before openLua51Compat, so that
// string.gfind names the bounded gmatch.
void openLuaPatterns(lua_State *L);

#endif // QLUAPATTERNS_H
