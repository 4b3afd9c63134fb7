#ifndef LAYOUTBINDINGPARTS_H
#define LAYOUTBINDINGPARTS_H

// What the layout bindings share: the Layout class's file
// (layoutbinding.cpp) defines these, and each family of layouts has a file
// of its own (boxlayoutbinding.cpp, gridlayoutbinding.cpp,
// formlayoutbinding.cpp, stackedlayoutbinding.cpp) that bindLayouts joins in
// registration order.

#include "qtobjects/qluaobjects.h"

#include <luabind/object.hpp>
#include <luabind/scope.hpp>

#include <exception>

class QLayout;
class QWidget;

namespace layoutbinding {

// The layout or widget a Lua value holds; null for any other value.
QLayout *asLayout(const luabind::object &value);
QWidget *asWidget(const luabind::object &value);

// The items of a table are its array entries, 1 to its length, so that a
// table lays out alike in every run; named entries are keys, never items.
template <class Visit>
void forEachItem(const luabind::object &table, Visit visit)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    lua_State *L = table.interpreter();
    table.push(L);
    const int length = int(lua_rawlen(L, -1));
    lua_pop(L, 1);
    for (int i = 1; i <= length; ++i)
        visit(i, luabind::object(table[i]));
}

// Adding runs Qt's layout code, which may reach Lua layouts and filters.
struct Guarded
{
    explicit Guarded(lua_State *L)
        : guard(L)
    {
    }
    ~Guarded() noexcept(false)
    {
        if (std::uncaught_exceptions() == 0)
            guard.finish();
    }
    QLuaCallGuard guard;
};

// added, refused ("a layout cannot hold itself") when it is into or holds
// into already: Qt's walk through the parents would never end.
QLayout *intoLayout(const QLayout &into, QLayout *added);
// added, refused when luaAdmitChild refuses it under the widget into lays
// out (the script's ownership alone while into lays out none).
QWidget *intoLayout(const QLayout &into, QWidget *added);

// Adds widget to layout and hands it over; nothing for a null widget.
void addWidgetTo(QLayout &layout, QWidget *widget, lua_State *L);
int layoutCount(const QLayout &l);

// "BoxLayout", "VBoxLayout", "HBoxLayout".
luabind::scope bindBoxLayouts();
// "GridLayout".
luabind::scope bindGridLayout();
// "FormLayout".
luabind::scope bindFormLayout();
// "StackedLayout".
luabind::scope bindStackedLayout();

} // namespace layoutbinding

#endif // LAYOUTBINDINGPARTS_H
