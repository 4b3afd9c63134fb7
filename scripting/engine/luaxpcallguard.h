#ifndef LUAXPCALLGUARD_H
#define LUAXPCALLGUARD_H

struct lua_State;
typedef int (*lua_CFunction)(lua_State *L);

// A stopped run raises its error from the hook, where the debug hooks are off
// until a protected call ends: a message handler of xpcall would run there
// unwatched. So does the end of a handler where no event loop may run (see
// QLuaNoLoop). Replaces xpcall so that the script's handler runs only while
// stopped (a Lua function returning whether the run is stopped or the
// handler running is being ended) is false; after that the message passes
// through as it is.
void guardXpcall(lua_State *L, lua_CFunction stopped);

#endif // LUAXPCALLGUARD_H
