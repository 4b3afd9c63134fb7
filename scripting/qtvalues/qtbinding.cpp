#include "qtvalues/qtbinding.h"

#include "qtvalues/geometry.h"
#include "qtvalues/image.h"
#include "qtvalues/paintvalues.h"
#include "qtvalues/painter.h"
#include "util/qutil.h"
#include "values/qvariantwrapper.h"

#include <luabind/class_info.hpp>
#include <luabind/luabind.hpp>
#include <lua.hpp>

namespace {

// luabind raises for a name a class table lacks; scripts test for constants
// that a class may not have (`if Project.LoopStart then`), as they can on
// instances: a missing name reads as nil.
int lenientClassIndex(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    if (lua_pcall(L, lua_gettop(L) - 1, 1, 0) != LUA_OK) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

// All classes share one metatable: wrapping it once serves every class
// registered into the state, before or after.
void makeClassTablesLenient(lua_State *L, const char *anyClass)
{
    lua_getglobal(L, anyClass);
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__index");
        if (lua_isfunction(L, -1)) {
            lua_pushcclosure(L, &lenientClassIndex, 1);
            lua_setfield(L, -2, "__index");
        } else {
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace

void openQtBinding(lua_State *L)
{
    luabind::bind_class_info(L);
    luabind::module(L)[
        bindPoint(),
        bindLine(),
        bindRect(),
        bindSize(),
        bindMargins(),
        bindColor(),
        bindBrush(),
        bindPen(),
        bindFont(),
        bindImage(),
        bindPainter(),
        bindUtil(),
        bindVariantWrapper()
    ];
    makeClassTablesLenient(L, "Point");
}
