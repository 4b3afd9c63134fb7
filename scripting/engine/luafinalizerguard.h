#ifndef LUAFINALIZERGUARD_H
#define LUAFINALIZERGUARD_H

struct lua_State;

// Lua runs finalisers with the debug hooks off, so one that never ends could
// not be stopped (least of all when the state closes). These keep every
// finaliser a script could write from running.

// Replaces setmetatable: a table's __gc does nothing, as in Lua 5.1 (which
// finalises only userdata). Needs the base library open.
void guardTableFinalizers(lua_State *L);

// Keeps luabind from running a Lua class's __finalize: for the classes bound
// so far and for every class a script makes with class(). Call after the
// bindings are registered.
void hideClassFinalizers(lua_State *L);

#endif // LUAFINALIZERGUARD_H
