#include "qtwidgets/qluavirtual.h"

#include "qtobjects/qluaobjects.h"

#include <lua.hpp>

#include <QObject>

#include <stdexcept>

namespace {

// Raised, as a light userdata, when an optional method is missing.
const char missingKey = 0;

// In protected mode: self and the arguments on the stack, the method name as
// upvalue; a method found on the value or its Lua class that is a Lua
// function is called, a bound member or nothing counts as missing.
int dispatch(lua_State *L)
{
    const int nresults = int(lua_tointeger(L, lua_upvalueindex(2)));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_gettable(L, 1);
    if (!lua_isfunction(L, -1) || lua_iscfunction(L, -1)) {
        if (lua_toboolean(L, lua_upvalueindex(3))) {
            lua_pushlightuserdata(L, const_cast<char *>(&missingKey));
            return lua_error(L);
        }
        return luaL_error(L, "Attempt to call nonexistent function %s", lua_tostring(L, lua_upvalueindex(1)));
    }
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, nresults);
    return nresults;
}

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
    lua_pushstring(L, name);
    lua_pushinteger(L, nresults);
    lua_pushboolean(L, optional);
    lua_pushcclosure(L, &dispatch, 3);
    if (!qluaobjects_detail::pushKnown(L, object)) {
        lua_settop(L, top);
        return false;
    }
    try {
        if (pushArgs)
            pushArgs(L);
    } catch (const std::exception &e) {
        lua_settop(L, top);
        record(L, QString::fromUtf8(e.what()));
        return false;
    }
    QLuaQtCall qtCall(object);
    if (lua_pcall(L, nargs + 1, nresults, 0) != LUA_OK) {
        if (lua_touserdata(L, -1) == &missingKey) {
            lua_settop(L, top);
            return false;
        }
        const QString message = popLuaError(L);
        lua_settop(L, top);
        record(L, message);
        return false;
    }
    bool ok = true;
    try {
        if (readResults)
            readResults(L);
    } catch (const std::exception &e) {
        record(L, QString::fromUtf8(e.what()));
        ok = false;
    }
    lua_settop(L, top);
    return ok;
}

std::shared_ptr<QLuaStateToken> luaVirtualToken(lua_State *L)
{
    if (QLuaStateScope *scope = QLuaStateScope::of(L))
        return scope->token();
    return luaStateToken(L);
}
