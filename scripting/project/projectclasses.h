#ifndef PROJECTCLASSES_H
#define PROJECTCLASSES_H

#include <luabind/detail/enum_maker.hpp>
#include <luabind/scope.hpp>

#include <vector>

struct lua_State;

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
// A class's integer constants, readable through the class and through its
// objects (`TextDocument.NextLine`, `st.NextLine`).
struct ClassConstant
{
    const char *name;
    int value;
};
const std::vector<ClassConstant> &projectConstants();
// The constants as luabind's enum_ takes them.
inline luabind::value_vector constantValues(const std::vector<ClassConstant> &constants)
{
    luabind::value_vector values;
    for (const ClassConstant &c : constants)
        values.push_back(luabind::value(c.name, c.value));
    return values;
}
const std::vector<ClassConstant> &textDocumentConstants();

// Puts direct entries for the members a loop over every command calls (the
// commands' at, a command's name) in front of luabind's dispatch, once the
// classes are registered. Anything they do not expect goes on to luabind's
// own members, so the errors stay luabind's.
void addCommandsFastPaths(lua_State *L);

// print, translate, project and projectCount.
luabind::scope projectFunctions();

#endif // PROJECTCLASSES_H
