#ifndef PROJECTBINDING_H
#define PROJECTBINDING_H

struct lua_State;

// Registers the project model's classes and globals (`project`, `print`, ...)
// into a state whose libraries, luabind and Qt binding are already open.
void bindProjectModel(lua_State *L);

#endif // PROJECTBINDING_H
