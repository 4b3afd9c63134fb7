#ifndef GRAPHICCLASSES_H
#define GRAPHICCLASSES_H

#include "project/projectclasses.h"

#include <luabind/object.hpp>
#include <luabind/scope.hpp>

#include <vector>

class QProject;

// The registrations of the animation and sprite classes, joined by
// bindProjectModel after the text classes they derive from.
luabind::scope animationsClass();
luabind::scope animationClass();
luabind::scope animationFrameClass();
luabind::scope hitBoxesClass();
luabind::scope hitBoxClass();
luabind::scope blendTargetClass();
luabind::scope spritesClass();
luabind::scope spriteClass();
luabind::scope spritePaletteClass();

// The classes' constants, readable through the class and its objects.
const std::vector<ClassConstant> &animationFrameConstants();
const std::vector<ClassConstant> &hitBoxesConstants();
const std::vector<ClassConstant> &spritesConstants();
const std::vector<ClassConstant> &spriteConstants();
const std::vector<ClassConstant> &spritePaletteConstants();

// The values of Project's "animations" and "sprites": nil when the project
// has none.
luabind::object projectAnimations(lua_State *L, QProject *project);
luabind::object projectSprites(lua_State *L, QProject *project);

#endif // GRAPHICCLASSES_H
