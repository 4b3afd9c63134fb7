/*
 * Runs a small Lua chunk that swaps the global xpcall for a wrapper, which keeps the original and
 * the stop test as upvalues.
 */
#include "engine/luaxpcallguard.h"

#include <lua.hpp>

namespace {

const char xpcallGuard[] = R"lua(
local baseXpcall, type, stopped = xpcall, type, ...
function xpcall(f, handler, ...)
  local kind = type(handler)
  if kind ~= 'function' and kind ~= 'table' and kind ~= 'userdata' then
    return baseXpcall(f, handler, ...)
  end
  return baseXpcall(f, function(message)
    if stopped() then return message end
    return handler(message)
  end, ...)
end
)lua";

} // namespace

void guardXpcall(lua_State *L, lua_CFunction stopped)
{
    const int top = lua_gettop(L);
    if (luaL_loadbufferx(L, xpcallGuard, sizeof xpcallGuard - 1, "=guards", "t") == LUA_OK) {
        lua_pushcfunction(L, stopped);
        lua_pcall(L, 1, 0, 0);
    }
    // Drops the message a failed load or call leaves, so the caller's stack is unchanged either
    // way.
    lua_settop(L, top);
}
