#include "project/projectbinding.h"

#include "project/graphicclasses.h"
#include "project/graphicrefs.h"
#include "project/modelrefs.h"
#include "project/projectclasses.h"

#include <lua.hpp>

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/luabind.hpp>

namespace {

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
                       animationsClass(), animationClass(), animationFrameClass(), hitBoxesClass(), hitBoxClass(),
                       blendTargetClass(), spritesClass(), spriteClass(), spritePaletteClass(),
                       projectFunctions()];
    addCommandsFastPaths(L);
    addConstants<ProjectRef>(L, projectConstants());
    addConstants<DocumentRef>(L, textDocumentConstants());
    addConstants<DefinitionsRef>(L, textDocumentConstants());
    addConstants<CommandsRef>(L, textDocumentConstants());
    addConstants<FrameRef>(L, animationFrameConstants());
    addConstants<HitBoxesRef>(L, hitBoxesConstants());
    addConstants<SpritesRef>(L, spritesConstants());
    addConstants<SpriteRef>(L, spriteConstants());
    addConstants<PaletteRef>(L, spritePaletteConstants());
}
