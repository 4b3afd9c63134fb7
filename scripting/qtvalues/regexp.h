#ifndef REGEXP_H
#define REGEXP_H

#include <luabind/scope.hpp>

// The Lua class "RegExp": Qt 4's QRegExp (from Qt's Core5Compat), so that the
// pattern syntaxes and the minimal matching scripts were written for keep
// their meaning. Searches are bounded: one Qt cannot finish in two seconds of
// work, or a pattern whose repeat counts expand past what Qt compiles in a
// moment, raises "regular expression too complex".
luabind::scope bindRegExp();

#endif // REGEXP_H
