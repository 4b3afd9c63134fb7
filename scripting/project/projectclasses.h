#ifndef PROJECTCLASSES_H
#define PROJECTCLASSES_H

#include <luabind/scope.hpp>

// The registrations of the project-model classes, one per Lua class, joined
// by bindProjectModel. Each unit includes the value converters its members
// need before luabind instantiates them.
luabind::scope projectClass();
luabind::scope textDocumentClass();
luabind::scope definitionsClass();
luabind::scope commandsClass();
luabind::scope commandClass();
luabind::scope textElementClass();
luabind::scope parameterGroupClass();
luabind::scope parameterClass();
// print, translate, project and projectCount.
luabind::scope projectFunctions();

#endif // PROJECTCLASSES_H
