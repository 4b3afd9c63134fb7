#ifndef QLUAWIDGETTABLES_H
#define QLUAWIDGETTABLES_H

// What the widget classes share: the common Widget map, constructor tables
// that reach several maps at once, signal properties, and the hand-over of a
// widget's ownership to the layout or container it is added to.

#include "qtobjects/qluaconnect.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluapropertymap.h"

#include <luabind/object.hpp>

#include <initializer_list>

class QLayout;
class QWidget;

// One map and the object to apply it to, as that map's class (untyped).
using QLuaMapTarget = QLuaPropertyMap::Target;

// Applies the keys of table that any of the maps holds, all of them in the one
// fixed priority of QLuaPropertyMap (so "visible" in the Widget map still goes
// after "modal" in the Dialog map); a key held by several maps is applied
// through each, in the order given. Nothing happens when table is not a table.
void applyPropertyMaps(std::initializer_list<QLuaMapTarget> targets, const luabind::object &table);

// The common Widget map, filled by bindWidget.
QLuaPropertyMap &widgetPropertyMap();
// The Dialog map, filled by bindDialog; the dialogs derived from Dialog
// apply it between the Widget map and their own.
QLuaPropertyMap &dialogPropertyMap();

// The Lua value of an object as a luabind object, for results that return
// the same value they were called on.
luabind::object selfObject(const luabind::argument &self);

// Hands the widget or layout whose Lua value is value over to layout: the
// Lua value stops owning it, and the layout deletes it with itself unless a
// widget took it by then (installing the layout reparents its widgets).
// False when value is not a script's widget or layout.
bool handOverToLayout(QLayout *layout, const luabind::object &value);
// The same for a widget added through a bound call.
void handOverWidget(QLayout *layout, QWidget *widget, lua_State *L);

// Signal properties, one getter and setter pair per signature.
template <class T, const char *Signature>
luabind::object signalPropertyOf(T &object, lua_State *L)
{
    pushSignalProperty(L, &object, Signature);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

template <class T, const char *Signature>
void setSignalPropertyOf(T &object, const luabind::object &value)
{
    lua_State *L = value.interpreter();
    value.push(L);
    setSignalProperty(L, &object, Signature, -1);
    lua_pop(L, 1);
}

// Declares a signal property in the Lua class and, when map is given, in it.
template <class T, const char *Signature, class Class>
void luaSignalProperty(Class &cls, QLuaPropertyMap *map, const char *name)
{
    if (map)
        map->add(name, &setSignalPropertyOf<T, Signature>);
    cls.property(name, &signalPropertyOf<T, Signature>, &setSignalPropertyOf<T, Signature>);
}

#endif // QLUAWIDGETTABLES_H
