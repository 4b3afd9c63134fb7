#include "project/projectbinding.h"

#include "project/modelrefs.h"
#include "project/projectclasses.h"

#include <lua.hpp>

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/luabind.hpp>

namespace {

// The class table's lookup, with nil for a name the class does not have:
// scripts test for constants (`if Project.LoopStart then`), where luabind's
// own lookup raises an error.
int lenientClassIndex(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

// luabind gives every class table one shared metatable; the class gets a
// copy of its own with the lenient lookup, so that classes registered by
// others keep theirs.
void makeLookupLenient(lua_State *L, const char *className)
{
    lua_getglobal(L, className);
    if (!lua_getmetatable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, -3)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_getfield(L, -2, "__index");
    lua_pushcclosure(L, lenientClassIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -3);
    lua_pop(L, 2);
}

// luabind keeps a class's constants apart from its members, where objects
// never look: they go into the members too. A derived class gets those of
// its base again, since luabind copied the base's members when it registered
// the derived class.
template <class Ref>
void addConstants(lua_State *L, const std::vector<ClassConstant> &constants)
{
    using namespace luabind::detail;
    class_rep *cls = class_registry::get_registry(L)->find_class(luabind::type_id(typeid(Ref)));
    if (!cls)
        return;
    cls->get_table(L);
    for (const ClassConstant &c : constants) {
        lua_pushstring(L, c.name);
        lua_pushinteger(L, c.value);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

} // namespace

void bindProjectModel(lua_State *L)
{
    // A derived class is registered after its base.
    luabind::module(L)[projectClass(), textDocumentClass(), definitionsClass(), commandsClass(),
                       textElementClass(), parameterGroupClass(), commandClass(), parameterClass(),
                       projectFunctions()];
    for (const char *name : {"Project", "TextDocument", "Definitions", "Commands", "TextElement",
                             "ParameterGroup", "Command", "Parameter"})
        makeLookupLenient(L, name);
    addConstants<ProjectRef>(L, projectConstants());
    addConstants<DocumentRef>(L, textDocumentConstants());
    addConstants<DefinitionsRef>(L, textDocumentConstants());
    addConstants<CommandsRef>(L, textDocumentConstants());
}
