#include "qtwidgets/qluavirtual.h"

#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaprotected.h"

#include <lua.hpp>

#include <QObject>

#include <stdexcept>

namespace {

void record(lua_State *L, const QString &message)
{
    if (QLuaStateScope *scope = QLuaStateScope::of(L))
        scope->recordError(message);
}

} // namespace

bool callLuaVirtual(const std::shared_ptr<QLuaStateToken> &token, QObject *object, const char *name,
                    const std::function<void(lua_State *)> &pushArgs, int nargs, int nresults,
                    const std::function<void(lua_State *)> &readResults, bool optional)
{
    lua_State *L = token ? token->state : nullptr;
    if (!L || !object)
        return false;
    // Held off: Qt's default answers meanwhile.
    const QLuaEntry entry(token.get());
    if (!entry.allowed())
        return false;
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, nargs + 8))
        return false;
    // Self, the arguments, the method found on the value or its Lua class (a
    // Lua function: a bound member or nothing counts as missing), the call
    // and the reading of its results all touch Lua: each may fail.
    bool unknown = false;
    bool missing = false;
    QString error;
    QLuaQtCall qtCall(object);
    const bool ran = luaProtected(
        L, 0, 0,
        [&](lua_State *S) {
            if (!qluaobjects_detail::pushKnown(S, object)) {
                unknown = true;
                return;
            }
            if (pushArgs)
                pushArgs(S);
            lua_pushstring(S, name);
            lua_gettable(S, 1);
            if (!lua_isfunction(S, -1) || lua_iscfunction(S, -1)) {
                if (optional) {
                    missing = true;
                    return;
                }
                luaL_error(S, "Attempt to call nonexistent function %s", name);
            }
            lua_insert(S, 1);
            lua_call(S, lua_gettop(S) - 1, nresults);
            if (readResults)
                readResults(S);
        },
        &error);
    lua_settop(L, top);
    if (!ran) {
        record(L, error);
        return false;
    }
    return !unknown && !missing;
}

std::shared_ptr<QLuaStateToken> luaVirtualToken(lua_State *L)
{
    if (QLuaStateScope *scope = QLuaStateScope::of(L))
        return scope->token();
    return luaStateToken(L);
}
