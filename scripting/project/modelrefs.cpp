/*
 * Turns the references that scripts hold into model pointers, or into a Lua error once the target
 * is gone. The typed accessors go through get(), which throws before the cast can see a null.
 * Their static_cast is unchecked, so a reference must be built from an object of its own kind.
 */
#include "project/modelrefs.h"

#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qproject.h"
#include "text/qgroupparam.h"
#include "text/qparamgroup.h"

#include <lua.hpp>

#include <luabind/error.hpp>
#include <luabind/from_stack.hpp>

void raiseError(lua_State *L, const char *message)
{
    // luabind turns its own error into a Lua error with the value on the top
    // of the stack, untouched; level 1 is the script line that made the call.
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
    throw luabind::error(L);
}

void raiseStale(lua_State *L)
{
    raiseError(L, "object no longer exists");
}

luabind::object nilObject(lua_State *L)
{
    lua_pushnil(L);
    luabind::object nil(luabind::from_stack(L, -1));
    // The object holds its own registry reference to the value, so the pop only restores the
    // stack.
    lua_pop(L, 1);
    return nil;
}

DocumentRef::DocumentRef(QSyntaxTextEditor *text)
    : GuardedRef(text)
    , m_reloads(text ? text->projectReloads() : 0)
{
}

QSyntaxTextEditor *DocumentRef::get(lua_State *L) const
{
    QSyntaxTextEditor *text = GuardedRef::get(L);
    // The QPointer stays set when a text is reread in place, so the counter decides: a reference
    // made at 2 is stale once the text reports 3.
    if (text->projectReloads() != m_reloads)
        raiseStale(L);
    return text;
}

QDefinitions *DefinitionsRef::definitions(lua_State *L) const
{
    return static_cast<QDefinitions *>(get(L));
}

QCommands *CommandsRef::commands(lua_State *L) const
{
    return static_cast<QCommands *>(get(L));
}

QTextElement *ElementRef::get(lua_State *L) const
{
    QTextElement *e = ref.get();
    if (!e)
        raiseStale(L);
    return e;
}

QParamGroup *ParamGroupRef::group(lua_State *L) const
{
    return static_cast<QParamGroup *>(get(L));
}

QCommand *CommandRef::command(lua_State *L) const
{
    return static_cast<QCommand *>(get(L));
}

QGroupParam *ParameterRef::parameter(lua_State *L) const
{
    return static_cast<QGroupParam *>(get(L));
}
