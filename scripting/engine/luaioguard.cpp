#include "engine/luaioguard.h"

#include "values/qscriptpathguard.h"

#include <lua.hpp>

#include <QFile>

namespace {

const char textOnlyLoaders[] = R"lua(
local baseLoad, baseLoadfile, select, error = load, loadfile, select, error
function load(chunk, name, mode, ...)
  if select('#', ...) > 0 then return baseLoad(chunk, name, 't', ...) end
  return baseLoad(chunk, name, 't')
end
loadstring = load
local function textLoadfile(file, mode, ...)
  if select('#', ...) > 0 then return baseLoadfile(file, 't', ...) end
  return baseLoadfile(file, 't')
end
loadfile = textLoadfile
function dofile(file)
  local f, message = textLoadfile(file)
  if not f then error(message, 2) end
  return f()
end
)lua";

const char guardedFiles[] = R"lua(
local regular, nullInput = ...
local type, error = type, error
local open, lines, input, output = io.open, io.lines, io.input, io.output
local tostring = tostring
-- The io functions take a number as the name it prints as.
local function named(name)
  if type(name) == 'number' then return tostring(name) end
  return name
end
function io.open(name, ...)
  name = named(name)
  if type(name) == 'string' then
    local ok, message = regular(name)
    if not ok then return nil, message end
  end
  return open(name, ...)
end
local function checked(base, name)
  return function(file, ...)
    file = named(file)
    if type(file) == 'string' then
      local ok, message = regular(file)
      if not ok then error(message, 2) end
    end
    return base(file, ...)
  end
end
io.lines = checked(lines, 'lines')
io.input = checked(input, 'input')
io.output = checked(output, 'output')
local guardedLoad, guardedLoadfile, select = load, loadfile, select
local function checkedLoadfile(file, ...)
  if file == nil then
    if select('#', ...) > 1 then return guardedLoad('', '=stdin', 't', select(2, ...)) end
    return guardedLoad('', '=stdin', 't')
  end
  file = named(file)
  if type(file) == 'string' then
    local ok, message = regular(file)
    if not ok then return nil, message end
  end
  return guardedLoadfile(file, ...)
end
loadfile = checkedLoadfile
function dofile(file)
  local f, message = checkedLoadfile(file)
  if not f then error(message, 2) end
  return f()
end
if nullInput then
  input(nullInput)
  io.stdin = nullInput
end
)lua";

// Whether a script may open the file name (scriptMayUsePath); false and why
// otherwise.
int regularFile(lua_State *L)
{
    size_t length = 0;
    const char *name = luaL_checklstring(L, 1, &length);
    QString why;
    if (scriptMayUsePath(QFile::decodeName(QByteArray(name, int(length))), ScriptPathUse::File, &why)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    const QByteArray message = why.toUtf8();
    lua_pushlstring(L, message.constData(), size_t(message.size()));
    return 2;
}

} // namespace

void openGuardedIo(lua_State *L)
{
    const int top = lua_gettop(L);
    luaL_requiref(L, LUA_IOLIBNAME, luaopen_io, 1);
    lua_pushnil(L);
    lua_setfield(L, -2, "popen");
    lua_pop(L, 1);
    // Fixed source that compiles and runs; a failure would leave the
    // message on the stack, which the settop drops.
    if (luaL_loadbufferx(L, textOnlyLoaders, sizeof textOnlyLoaders - 1, "=loaders", "t") == LUA_OK)
        lua_pcall(L, 0, 0, 0);
    if (luaL_loadbufferx(L, guardedFiles, sizeof guardedFiles - 1, "=guards", "t") == LUA_OK) {
        lua_pushcfunction(L, &regularFile);
        // The empty standard input, opened before io.open refuses devices.
        lua_getglobal(L, LUA_IOLIBNAME);
        lua_getfield(L, -1, "open");
        lua_remove(L, -2);
        lua_pushliteral(L, "/dev/null");
        if (lua_pcall(L, 1, 1, 0) != LUA_OK)
            lua_pushnil(L);
        lua_pcall(L, 2, 0, 0);
    }
    // The file handles' __gc is the io library's own; a script must not be
    // able to replace it.
    luaL_getmetatable(L, LUA_FILEHANDLE);
    if (lua_istable(L, -1)) {
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    }
    lua_settop(L, top);
}
