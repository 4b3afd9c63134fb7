#ifndef REGEXP_H
#define REGEXP_H

#include <luabind/scope.hpp>

// The Lua class "RegExp": Qt 4's QRegExp (from Qt's Core5Compat), so that the
// pattern syntaxes and the minimal matching scripts were written for keep
// their meaning. A pattern that is not cheap to build, and a search that may
// take long, run in the search helper process, where the watchdog's question
// comes on time, a stop ends them, and the memory they take is bounded by the
// run's budget ("not enough memory" past it). A pattern Qt's engine fails on
// (it crashes the helper) raises "regular expression too complex".
luabind::scope bindRegExp();

#endif // REGEXP_H
