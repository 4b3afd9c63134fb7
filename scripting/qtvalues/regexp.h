#ifndef REGEXP_H
#define REGEXP_H

#include <luabind/scope.hpp>

// The Lua class "RegExp": Qt 4's QRegExp (from Qt's Core5Compat), so that the
// pattern syntaxes and the minimal matching scripts were written for keep
// their meaning.
luabind::scope bindRegExp();

#endif // REGEXP_H
