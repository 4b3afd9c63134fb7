#ifndef QLUACONNECT_H
#define QLUACONNECT_H

#include <luabind/scope.hpp>

class QLuaSlot;
class QObject;
struct lua_State;

// Auto slots: QLuaSlot objects kept in a dynamic property of the object they
// serve, named by the normalised signature, one per object and signature.
// The property holds the only lasting handle: the slot ends with the object.

// The slot held for signature; null when there is none.
QLuaSlot *findAutoSlot(QObject *object, const char *signature);
// The held slot, else a new one without callback.
QLuaSlot *autoSlot(QObject *object, const char *signature);
// The held slot unchanged, else a new one calling the value at index of L.
QLuaSlot *autoSlotForObject(QObject *object, lua_State *L, int index, const char *signature);
// The held slot with its callback replaced by the value at index of L, else a
// new one calling it.
QLuaSlot *autoSlotWithCallback(QObject *object, lua_State *L, int index, const char *signature);

// The Lua side of a signal property: pushes the callback of the slot held for
// signature, nil when there is none.
void pushSignalProperty(lua_State *L, QObject *object, const char *signature);
// Assigns the value at index: replaces the callback of the held slot, or
// connects a function or table through a new one; other values do nothing.
void setSignalProperty(lua_State *L, QObject *object, const char *signature, int index);

// The globals connect (four and three arguments), the colour and bit
// helpers and the byte-table helpers, in their fixed order.
luabind::scope bindGlobals();
// emit_signal takes a varying number of values: a plain function, set in
// the global table of L.
void openEmitSignal(lua_State *L);

#endif // QLUACONNECT_H
