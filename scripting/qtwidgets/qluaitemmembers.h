#ifndef QLUAITEMMEMBERS_H
#define QLUAITEMMEMBERS_H

// The members the list and table item classes share (the tree's items take
// a column in most of theirs): the table call, Qt's own data and order, and
// the display properties.

#include "qtobjects/qluapropertymap.h"
#include "qtwidgets/qluawidgettables.h"

#include <luabind/object.hpp>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QVariant>

// "__call" of an item called with a table: Map applied, the same Lua value
// returned.
template <class Item, QLuaPropertyMap &(*Map)()>
luabind::object luaApplyItemTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *item = luabind::object_cast<Item *>(value))
        Map().apply(item, table);
    return value;
}

// The defaults of the Lua-overridable members: Qt's own, never Lua again.
template <class Item>
QVariant luaItemData(const Item &item, int role)
{
    return item.Item::data(role);
}
template <class Item>
void luaSetItemData(Item &item, int role, const QVariant &value)
{
    item.Item::setData(role, value);
}
template <class Item>
bool luaItemLess(const Item &item, const Item &other)
{
    return item.Item::operator<(other);
}

namespace luaitem {
template <class I> QString text(const I &i) { return i.text(); }
template <class I> void setText(I &i, const QString &v) { i.setText(v); }
template <class I> QString toolTip(const I &i) { return i.toolTip(); }
template <class I> void setToolTip(I &i, const QString &v) { i.setToolTip(v); }
template <class I> int alignment(const I &i) { return i.textAlignment(); }
template <class I> void setAlignment(I &i, int v) { i.setTextAlignment(Qt::Alignment(v)); }
template <class I> int checkState(const I &i) { return int(i.checkState()); }
template <class I> void setCheckState(I &i, int v) { i.setCheckState(Qt::CheckState(v)); }
template <class I> int flags(const I &i) { return int(i.flags()); }
template <class I> void setFlags(I &i, int v) { i.setFlags(Qt::ItemFlags(v)); }
template <class I> bool selected(const I &i) { return i.isSelected(); }
template <class I> void setSelected(I &i, bool v) { i.setSelected(v); }
template <class I> QBrush background(const I &i) { return i.background(); }
template <class I> void setBackground(I &i, const QBrush &v) { i.setBackground(v); }
template <class I> QBrush foreground(const I &i) { return i.foreground(); }
template <class I> void setForeground(I &i, const QBrush &v) { i.setForeground(v); }
template <class I> QColor backgroundColor(const I &i) { return i.background().color(); }
template <class I> void setBackgroundColor(I &i, const QColor &v) { i.setBackground(QBrush(v)); }
template <class I> QColor textColor(const I &i) { return i.foreground().color(); }
template <class I> void setTextColor(I &i, const QColor &v) { i.setForeground(QBrush(v)); }
template <class I> QFont font(const I &i) { return i.font(); }
template <class I> void setFont(I &i, const QFont &v) { i.setFont(v); }
template <class I> int type(const I &i) { return i.type(); }
} // namespace luaitem

// Declares the display properties of a list or table item class, in its Lua
// class and its map, and its read-only "type".
template <class Item, class Class>
void luaItemDisplayProperties(Class &cls, QLuaPropertyMap &map)
{
    using namespace luaitem;
    luaTableProperty(cls, map, "text", &text<Item>, &setText<Item>);
    luaTableProperty(cls, map, "toolTip", &toolTip<Item>, &setToolTip<Item>);
    luaTableProperty(cls, map, "textAlignment", &alignment<Item>, &setAlignment<Item>);
    luaTableProperty(cls, map, "checkState", &checkState<Item>, &setCheckState<Item>);
    luaTableProperty(cls, map, "flags", &flags<Item>, &setFlags<Item>);
    luaTableProperty(cls, map, "selected", &selected<Item>, &setSelected<Item>);
    luaTableProperty(cls, map, "background", &background<Item>, &setBackground<Item>);
    luaTableProperty(cls, map, "foreground", &foreground<Item>, &setForeground<Item>);
    luaTableProperty(cls, map, "backgroundColor", &backgroundColor<Item>, &setBackgroundColor<Item>);
    luaTableProperty(cls, map, "textColor", &textColor<Item>, &setTextColor<Item>);
    luaTableProperty(cls, map, "font", &font<Item>, &setFont<Item>);
    cls.property("type", &type<Item>);
}

#endif // QLUAITEMMEMBERS_H
