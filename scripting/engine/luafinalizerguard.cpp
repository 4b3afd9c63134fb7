#include "engine/luafinalizerguard.h"

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <cstring>

namespace {

// A table whose metatable has __gc when it is set is not marked for
// finalisation, so hiding the field for that moment keeps the 5.1 rule.
const char tableFinalizerGuard[] = R"lua(
local rawget, rawset, type, error, pcall = rawget, rawset, type, error, pcall
local baseSetmetatable = setmetatable
function setmetatable(t, mt)
  if type(mt) == 'table' and type(t) == 'table' then
    local gc = rawget(mt, '__gc')
    if gc ~= nil then
      rawset(mt, '__gc', nil)
      local ok, result = pcall(baseSetmetatable, t, mt)
      rawset(mt, '__gc', gc)
      if not ok then error(result, 2) end
      return result
    end
  end
  return baseSetmetatable(t, mt)
end
)lua";

// luabind runs a Lua class's __finalize when its value is collected, with
// the debug hooks off like any finaliser: the method is not looked up on the
// instances, so that no Lua code runs there.
int instanceIndex(lua_State *L)
{
    if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "__finalize") == 0) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Whether the value at index is a luabind class (its metatable is one of
// the two the registry keeps for classes).
bool isLuabindClass(lua_State *L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return false;
    const luabind::detail::class_registry *registry = luabind::detail::class_registry::get_registry(L);
    bool found = false;
    for (int ref : {registry->cpp_class(), registry->lua_class()}) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        found = found || lua_rawequal(L, -1, -2);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
}

// Puts instanceIndex in front of the __index of the instances of the class
// at index (once).
void hideFinalizerOf(lua_State *L, int index)
{
    if (!isLuabindClass(L, index))
        return;
    auto *cls = static_cast<luabind::detail::class_rep *>(lua_touserdata(L, index));
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable_ref());
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "__index");
        if (lua_tocfunction(L, -1) != &instanceIndex && lua_isfunction(L, -1)) {
            lua_pushcclosure(L, &instanceIndex, 1);
            lua_setfield(L, -2, "__index");
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Called by the class function scripts use, after luabind's own: the
// global of that name is the new class.
int hideClassFinalizer(lua_State *L)
{
    if (lua_type(L, 1) == LUA_TSTRING) {
        lua_getglobal(L, lua_tostring(L, 1));
        hideFinalizerOf(L, lua_gettop(L));
    }
    return 0;
}

const char classWrapper[] = R"lua(
local baseClass, hide = class, ...
if baseClass then
  function class(name, ...)
    local derive = baseClass(name, ...)
    hide(name)
    return derive
  end
end
)lua";

// Calls upvalue 1 with the arguments on the state's main thread when called
// from a coroutine, and hands the results (or the error) back.
int callOnMainThread(lua_State *L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State *main = lua_tothread(L, -1);
    lua_pop(L, 1);
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    if (!main || main == L) {
        lua_call(L, count, LUA_MULTRET);
        return lua_gettop(L);
    }
    // The main thread waits in the resume of this coroutine (or of one
    // that resumed it): what is pushed above its top is gone before it
    // goes on.
    if (!lua_checkstack(main, count + LUA_MINSTACK))
        return luaL_error(L, "stack overflow");
    const int base = lua_gettop(main);
    lua_xmove(L, main, count + 1);
    const int status = lua_pcall(main, count, LUA_MULTRET, 0);
    const int results = lua_gettop(main) - base;
    if (!lua_checkstack(L, results)) {
        lua_settop(main, base);
        return luaL_error(L, "stack overflow");
    }
    lua_xmove(main, L, results);
    if (status != LUA_OK)
        return lua_error(L);
    return results;
}

} // namespace

void keepLuabindOnMainThread(lua_State *L)
{
    const int top = lua_gettop(L);
    for (const char *name : {"class", "class_info", "class_names"}) {
        lua_getglobal(L, name);
        if (lua_isfunction(L, -1)) {
            lua_pushcclosure(L, &callOnMainThread, 1);
            lua_setglobal(L, name);
        }
        lua_settop(L, top);
    }
}

void guardTableFinalizers(lua_State *L)
{
    const int top = lua_gettop(L);
    // Fixed source that compiles and runs; a failure would leave the message
    // on the stack, which the settop drops.
    if (luaL_loadbufferx(L, tableFinalizerGuard, sizeof tableFinalizerGuard - 1, "=guards", "t") == LUA_OK)
        lua_pcall(L, 0, 0, 0);
    lua_settop(L, top);
}

void hideClassFinalizers(lua_State *L)
{
    const int top = lua_gettop(L);
    lua_pushglobaltable(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        hideFinalizerOf(L, lua_gettop(L));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (luaL_loadbufferx(L, classWrapper, sizeof classWrapper - 1, "=class", "t") == LUA_OK) {
        lua_pushcfunction(L, &hideClassFinalizer);
        lua_pcall(L, 1, 0, 0);
    }
    lua_settop(L, top);
}
