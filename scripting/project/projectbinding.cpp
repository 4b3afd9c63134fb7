#include "project/projectbinding.h"

#include "project/modelrefs.h"
#include "project/graphicclasses.h"
#include "project/graphicrefs.h"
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

// An object's lookup, falling back to its class table for the constants
// (`st.NextLine` as well as `TextDocument.NextLine`). Errors of the object's
// own members (a reference to a removed element) pass through.
int instanceIndex(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1) || lua_type(L, 2) != LUA_TSTRING)
        return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(2));
    return 1;
}

template <class Ref>
void readConstantsThroughObjects(lua_State *L, const char *className)
{
    using namespace luabind::detail;
    class_rep *cls = class_registry::get_registry(L)->find_class(luabind::type_id(typeid(Ref)));
    if (!cls)
        return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable_ref());
    lua_getfield(L, -1, "__index");
    lua_getglobal(L, className);
    lua_pushcclosure(L, instanceIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

} // namespace

void bindProjectModel(lua_State *L)
{
    // A derived class is registered after its base.
    luabind::module(L)[projectClass(), textDocumentClass(), definitionsClass(), commandsClass(),
                       textElementClass(), parameterGroupClass(), commandClass(), parameterClass(),
                       animationsClass(), animationClass(), animationFrameClass(), hitBoxesClass(), hitBoxClass(),
                       blendTargetClass(), spritesClass(), spriteClass(), spritePaletteClass(),
                       projectFunctions()];
    for (const char *name : {"Project", "TextDocument", "Definitions", "Commands", "TextElement",
                             "ParameterGroup", "Command", "Parameter", "Animations", "Animation",
                             "AnimationFrame", "HitBoxes", "HitBox", "BlendTarget", "Sprites", "Sprite",
                             "SpritePalette"})
        makeLookupLenient(L, name);
    readConstantsThroughObjects<ProjectRef>(L, "Project");
    readConstantsThroughObjects<DocumentRef>(L, "TextDocument");
    readConstantsThroughObjects<DefinitionsRef>(L, "Definitions");
    readConstantsThroughObjects<CommandsRef>(L, "Commands");
    readConstantsThroughObjects<FrameRef>(L, "AnimationFrame");
    readConstantsThroughObjects<HitBoxesRef>(L, "HitBoxes");
    readConstantsThroughObjects<SpritesRef>(L, "Sprites");
    readConstantsThroughObjects<SpriteRef>(L, "Sprite");
    readConstantsThroughObjects<PaletteRef>(L, "SpritePalette");
}
