#ifndef QTOBJECTBINDING_H
#define QTOBJECTBINDING_H

#include <luabind/scope.hpp>

struct lua_State;

// The registrations of the QObject side of the Qt binding, each returning the
// class (or classes) for openQtBinding to join in its fixed order.

// "Object": QObject, its dynamic properties, timers and the Lua event filter.
luabind::scope bindObject();
// "Event", "InputEvent", "KeyEvent", "MouseEvent", "PaintEvent",
// "TimerEvent", "WheelEvent", "ResizeEvent", "ShowEvent", "HideEvent" with
// their filters, in that order.
luabind::scope bindEvents();
// "Timer" and Timer.singleShot.
luabind::scope bindTimer();

// Readies L for the QObject side: the scope that ends what Qt keeps of the
// state when it closes, and the globals that luabind cannot register.
void openQtObjects(lua_State *L);

#endif // QTOBJECTBINDING_H
