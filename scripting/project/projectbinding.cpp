#include "project/projectbinding.h"

// The model's classes are not bound yet: a state runs with the Qt binding
// alone.
void bindProjectModel(lua_State *)
{
}
