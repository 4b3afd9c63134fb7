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
// Needs the base, table, string and math libraries open.
void openLua51Compat(lua_State *L);

#endif // LUACOMPAT_H
