#ifndef REGEXP_H
#define REGEXP_H

#include <luabind/scope.hpp>

// The Lua class "RegExp": Qt 4's QRegExp (from Qt's Core5Compat), so that the
// pattern syntaxes and the minimal matching scripts were written for keep
// their meaning. A search that may take long runs in the search helper
// process, where the watchdog's question comes on time and a stop ends it; a
// pattern that nests more than 1000 groups or whose repeat counts expand past
// what Qt compiles in a moment raises "regular expression too complex".
luabind::scope bindRegExp();

#endif // REGEXP_H
