#ifndef QLUABOUNDFUNCTIONS_H
#define QLUABOUNDFUNCTIONS_H

// Every function luabind made for a state (globals, class members and
// constructors, property accessors, the quick paths in front of them) is put
// behind one entry of the program's own, which luabind's own entry point
// would otherwise be:
// - the call is bracketed as a bound call (QLuaBoundCall), so that a
//   collection inside it deletes no object the call is using;
// - arguments no form takes raise the error in the script's terms, with the
//   script's position, right where it is raised: a script's own pcall gets
//   the same text as the error box (see scriptCallArgumentError);
// - children the call gave objects past the bounds of the trees Qt walks are
//   taken back when it returns, and their error raised (luaSettleObjectTrees).

struct lua_State;

// Puts the entry in front of every luabind function reachable from L's
// globals (through the classes' tables and the library tables too). Call
// once the whole binding is registered: luabind functions registered later
// keep luabind's entry.
void guardBoundFunctions(lua_State *L);

#endif // QLUABOUNDFUNCTIONS_H
