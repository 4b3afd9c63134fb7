/*
 * Runs a C++ callable under lua_pcall. luaProtected slips runStep and a pointer to a local Step
 * beneath the arguments; a Lua error returns as the pcall status, a C++ exception as Step's text,
 * and both end in false.
 */
#include "qtobjects/qluaprotected.h"

#include "qtobjects/qluaobjects.h"

#include <lua.hpp>

#include <exception>

namespace {

struct Step
{
    const std::function<void(lua_State *)> &step;
    // What step threw; null when nothing.
    QString thrown;
};

// The step as its first argument, the values it is given after it.
int runStep(lua_State *L)
{
    auto *step = static_cast<Step *>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    try {
        step->step(L);
    } catch (const std::exception &e) {
        step->thrown = QString::fromUtf8(e.what());
        // Null stands for "nothing thrown", so a null message must become an empty one, or the
        // failure would pass for success.
        if (step->thrown.isNull())
            step->thrown = QStringLiteral("");
        lua_settop(L, 0);
        return 0;
    }
    return lua_gettop(L);
}

} // namespace

bool luaProtected(lua_State *L, int nargs, int nresults, const std::function<void(lua_State *)> &step,
                  QString *error)
{
    // With 5 values and nargs 2, base is 3: runStep goes to 4, the pointer to 5, the arguments to
    // 6 and 7.
    const int base = lua_gettop(L) - nargs;
    if (!lua_checkstack(L, 2)) {
        lua_settop(L, base);
        if (error)
            *error = QStringLiteral("stack overflow");
        return false;
    }
    Step call{step, QString()};
    // Neither push allocates.
    lua_pushcfunction(L, &runStep);
    lua_insert(L, base + 1);
    lua_pushlightuserdata(L, &call);
    lua_insert(L, base + 2);
    if (lua_pcall(L, nargs + 1, nresults, 0) != LUA_OK) {
        const QString message = popLuaError(L);
        lua_settop(L, base);
        if (error)
            *error = message;
        return false;
    }
    if (!call.thrown.isNull()) {
        lua_settop(L, base);
        if (error)
            *error = call.thrown;
        return false;
    }
    return true;
}
