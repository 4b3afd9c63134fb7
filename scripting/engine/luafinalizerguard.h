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

// luabind keeps the thread it was called on in what it makes to last (a Lua
// class's tables from class(), the member tables of class_info) and releases
// its references there when those go: made inside a coroutine, they would
// release them in a thread Lua may have freed long before (collected with
// its coroutine, before their finaliser runs, or at the state's close).
// Puts class, class_info and class_names behind a call on the state's main
// thread, which lives as long as the state. Call before hideClassFinalizers
// and after guardBoundFunctions.
void keepLuabindOnMainThread(lua_State *L);

#endif // LUAFINALIZERGUARD_H
