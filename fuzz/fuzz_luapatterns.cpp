// The scripts' pattern matcher against Lua's own. Input: one byte giving the
// subject's length, the subject, then the pattern. find, match, gmatch and
// gsub (with a replacement string using captures) must give the same values
// or the same error in both. The matcher's checkpoint stands in for the
// user's stop: it ends a search after some millions of steps, and such a
// case is not run through Lua's, which could take hours on it.
#include "engine/qluapatterns.h"
#include "values/qluastatetoken.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Calls of the checkpoint in one input (one call every 65536 steps).
int checkpointsLeft = 0;
bool stopAfterAWhile(lua_State *)
{
    return --checkpointsLeft >= 0;
}

const char harness[] = R"lua(
local s, p = ...
local out = {}
local function add(ok, ...)
  out[#out + 1] = tostring(ok)
  for i = 1, select('#', ...) do out[#out + 1] = type((select(i, ...))) .. ':' .. tostring((select(i, ...))) end
end
add(pcall(string.find, s, p))
add(pcall(string.find, s, p, -3))
add(pcall(string.match, s, p, 2))
add(pcall(function()
  local n = 0
  for a, b in string.gmatch(s, p) do
    n = n + 1
    if n > 64 then break end
    out[#out + 1] = tostring(a) .. '/' .. tostring(b)
  end
end))
add(pcall(string.gsub, s, p, '<%0|%1>'))
add(pcall(string.gsub, s, p, function(a, b) return b end, 3))
return table.concat(out, '\n')
)lua";

std::string run(lua_State *L, const std::string &subject, const std::string &pattern)
{
    lua_settop(L, 0);
    if (luaL_loadbufferx(L, harness, sizeof harness - 1, "=harness", "t") != LUA_OK)
        std::abort();
    lua_pushlstring(L, subject.data(), subject.size());
    lua_pushlstring(L, pattern.data(), pattern.size());
    if (lua_pcall(L, 2, 1, 0) != LUA_OK)
        std::abort();
    size_t length = 0;
    const char *text = lua_tolstring(L, -1, &length);
    return std::string(text, length);
}

lua_State *openState(bool ours)
{
    lua_State *L = luaL_newstate();
    luaL_requiref(L, "_G", luaopen_base, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    lua_settop(L, 0);
    if (ours)
        openLuaPatterns(L, &stopAfterAWhile);
    return L;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static lua_State *const lua = openState(false);
    static lua_State *const ours = openState(true);
    if (size < 1 || size > 200)
        return 0;
    const size_t subjectLength = data[0] < size - 1 ? data[0] : size - 1;
    const std::string subject(reinterpret_cast<const char *>(data + 1), subjectLength);
    const std::string pattern(reinterpret_cast<const char *>(data + 1 + subjectLength), size - 1 - subjectLength);
    checkpointsLeft = 100;
    const std::string ourResults = run(ours, subject, pattern);
    if (ourResults.find(luaStoppedMessage) != std::string::npos)
        return 0;
    if (run(lua, subject, pattern) != ourResults)
        std::abort();
    return 0;
}
