#ifndef LUACOMPAT_H
#define LUACOMPAT_H

struct lua_State;

// Gives a Lua 5.2 state the Lua 5.1 functions that older scripts call and the
// distribution's compatibility build lacks: setfenv and getfenv (on the
// function's own _ENV upvalue), table.getn and table.setn, math.mod,
// string.gfind and gcinfo; math.mod, string.gfind and unpack are
// function values of their own, so that an error names the function the
// script called. load and loadstring (5.1's name) load source text only,
// honour load's mode as 5.2 does and raise their errors at the script's line.
// Where one of Lua's own library calls would keep a run in C for seconds,
// out of the watchdog's reach, it is replaced by one that gives the same
// results and looks at the run's clock (QScriptState::checkpoint): load and
// loadstring hand the parser a long source in parts, table.sort counts its
// comparisons, and string.rep builds its result by doubling (an empty one
// at once, whatever the count).
// Needs the base, table, string and math libraries open.
void openLua51Compat(lua_State *L);

#endif // LUACOMPAT_H
