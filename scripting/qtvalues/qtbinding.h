#ifndef QTBINDING_H
#define QTBINDING_H

struct lua_State;

// Registers the Qt value classes ("Point", "Line", "Rect", "Size",
// "Margins"), "Util" and "Variant_wrapper" into the global table of L, which
// must have luabind open. Each class is registered after its base.
void openQtBinding(lua_State *L);

#endif // QTBINDING_H
