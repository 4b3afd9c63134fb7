#ifndef QLUAPROTECTED_H
#define QLUAPROTECTED_H

#include <QString>

#include <functional>

struct lua_State;

// Runs step on L in Lua's protected mode, for code that Qt calls (a virtual,
// a filter, an item's comparison) and that touches Lua. Any allocation may
// raise "not enough memory" once the run is at its budget: outside
// protection, that error would jump over Qt's frames to the script's last
// pcall. Here it, any other Lua error, and a C++ exception step throws stop
// at this call.
//
// step sees the nargs values on top of L's stack as its whole stack, and
// what it leaves there comes back in their place: nresults values, or all of
// them for LUA_MULTRET. False on an error, with its message in *error when
// error is not null; the nargs values are gone then, and nothing is left in
// their place.
bool luaProtected(lua_State *L, int nargs, int nresults, const std::function<void(lua_State *)> &step,
                  QString *error = nullptr);

#endif // QLUAPROTECTED_H
