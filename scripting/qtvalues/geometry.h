#ifndef GEOMETRY_H
#define GEOMETRY_H

#include <luabind/scope.hpp>

// The Lua value classes "Point", "Line", "Rect", "Size" and "Margins": Qt's
// own QPoint, QLine, QRect, QSize and QMargins with integer members. Values
// made in Lua or returned by value are copies owned by their Lua value.
luabind::scope bindPoint();
luabind::scope bindLine();
luabind::scope bindRect();
luabind::scope bindSize();
luabind::scope bindMargins();

#endif // GEOMETRY_H
