#include "project/projectbinding.h"

#include "project/projectclasses.h"

#include <luabind/luabind.hpp>

void bindProjectModel(lua_State *L)
{
    // A derived class is registered after its base.
    luabind::module(L)[projectClass(), textDocumentClass(), definitionsClass(), commandsClass(),
                       textElementClass(), parameterGroupClass(), commandClass(), parameterClass(),
                       projectFunctions()];
}
