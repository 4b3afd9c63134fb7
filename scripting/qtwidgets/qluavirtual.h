#ifndef QLUAVIRTUAL_H
#define QLUAVIRTUAL_H

#include "values/qluastatetoken.h"

#include <functional>
#include <memory>

class QObject;
struct lua_State;

// Calls the Lua method name of the Lua value a script made for object, from
// inside a Qt virtual: pushArgs pushes the arguments after self (nargs of
// them), readResults reads the nresults results (stack top last) and may
// throw. A missing method ("Attempt to call nonexistent function"), a Lua
// error or a result readResults refuses is caught, recorded for the bound
// call that led here (QLuaStateScope) and answered with false: the virtual
// then does what Qt would. Nothing is called once the state has closed or
// the object has no Lua value; false then as well, without a record. An
// optional method that is missing is no error: false without a record.
bool callLuaVirtual(const std::shared_ptr<QLuaStateToken> &token, QObject *object, const char *name,
                    const std::function<void(lua_State *)> &pushArgs, int nargs, int nresults,
                    const std::function<void(lua_State *)> &readResults, bool optional = false);

// The token of the state that L belongs to, made when there was none.
std::shared_ptr<QLuaStateToken> luaVirtualToken(lua_State *L);

#endif // QLUAVIRTUAL_H
