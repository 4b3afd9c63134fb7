#ifndef PAINTVALUES_H
#define PAINTVALUES_H

#include <luabind/scope.hpp>

// The Lua value classes "Color", "Brush", "Pen" and "Font": Qt's QColor,
// QBrush, QPen and QFont. Values made in Lua and values read from a property
// are copies owned by their Lua value, so a colour read from a brush never
// points into a brush that changed or was collected since.
luabind::scope bindColor();
luabind::scope bindBrush();
luabind::scope bindPen();
luabind::scope bindFont();

// Font weights as scripts give them, on the 0..99 scale (50 normal, 75 bold),
// to Qt's 100..900 scale and back, through the nearest named weight.
int fontWeightFromScript(int weight);
int fontWeightToScript(int weight);

#endif // PAINTVALUES_H
