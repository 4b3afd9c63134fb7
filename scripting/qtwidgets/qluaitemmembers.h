#ifndef QLUAITEMMEMBERS_H
#define QLUAITEMMEMBERS_H

// The members the list, tree and table item classes share: the constructors,
// the table call, Qt's own data and order, and the display members. A tree
// item takes a column in data, setData and the display members (the Columns
// or C pack, empty for list and table items), so the tree declares those as
// methods where the other two declare properties.

#include "qtobjects/qluaitems.h"
#include "qtobjects/qluapropertymap.h"
#include "qtwidgets/qluaviewtexts.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluaenums.h"
#include "values/qluatexts.h"
#include "values/qluawindowcost.h"

#include <luabind/object.hpp>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QTreeWidget>
#include <QStringList>
#include <QVariant>

#include <stdexcept>
#include <string>
#include <type_traits>

// Whether a constructor's arguments name a view or parent item for the new
// item: the first pointer among them, which is never the "preceding" item.
template <class T, class... Rest>
bool luaItemHasOwner(T *owner, const Rest &...)
{
    return owner != nullptr;
}
inline bool luaItemHasOwner()
{
    return false;
}
template <class T, class... Rest>
bool luaItemHasOwner(const T &, const Rest &...rest)
{
    return luaItemHasOwner(rest...);
}

// The name scripts use for an item class, in error messages.
template <class Item>
constexpr const char *luaItemClassName();
template <>
constexpr const char *luaItemClassName<QListWidgetItem>()
{
    return "ListWidgetItem";
}
template <>
constexpr const char *luaItemClassName<QTreeWidgetItem>()
{
    return "TreeWidgetItem";
}
template <>
constexpr const char *luaItemClassName<QTableWidgetItem>()
{
    return "TableWidgetItem";
}

// Raises "<className>: <member> longer than 100000 characters" when a text of
// texts is past the bound of item texts (QLuaTextKind::Plain: Qt shows them
// as they are, never as HTML). Nothing is raised for an empty list.
inline void luaCheckItemTexts(lua_State *L, const char *className, const char *member, const QStringList &texts)
{
    for (const QString &text : texts)
        luaCheckText(L, className, member, text, QLuaTextKind::Plain);
}

// The string values of the Lua table value in traversal order, other values
// skipped, as luaStringsOf reads them, but each text held to the bound of
// item texts as it is read and the texts read so far checked against the
// script's budget ("not enough memory" before they outgrow it). Throws when
// value is not a table: a list argument must be one.
inline QStringList luaItemTextsOf(const luabind::object &value, const char *what, const char *className,
                                  const char *member)
{
    if (luabind::type(value) != LUA_TTABLE)
        throw std::runtime_error(std::string(what) + ": a table of strings expected");
    lua_State *L = value.interpreter();
    QStringList texts;
    qint64 bytes = 0;
    for (luabind::iterator it(value), end; it != end; ++it) {
        luabind::object element = *it;
        if (luabind::type(element) != LUA_TSTRING)
            continue;
        element.push(L);
        QString text = luaToQString(L, -1);
        lua_pop(L, 1);
        luaCheckText(L, className, member, text, QLuaTextKind::Plain);
        bytes += luaTextBytes(text) + qint64(sizeof(QString));
        luaRequireMemory(L, bytes);
        texts.append(std::move(text));
    }
    return texts;
}

// The texts among a constructor's arguments (an item's text, a tree item's
// column texts) held to the bound of item texts; other arguments pass.
inline void luaCheckItemArg(lua_State *L, const char *className, const QString &text)
{
    luaCheckText(L, className, "text", text, QLuaTextKind::Plain);
}
inline void luaCheckItemArg(lua_State *L, const char *className, const QStringList &texts)
{
    luaCheckItemTexts(L, className, "text", texts);
}
template <class T>
void luaCheckItemArg(lua_State *, const char *, const T &)
{
}

// A text a script stores in one of the roles Qt shows is held to the bound
// of the member that sets that role: the text (display and edit roles) as an
// item text, the tool tip, status tip and "what's this" as interface texts
// (rich text's layout bounded too). Other roles, and values that are no
// text, pass.
inline void luaCheckItemRoleText(lua_State *L, const char *className, int role, const QVariant &value)
{
    const QString error = luaItemRoleTextError(className, role, value);
    if (!error.isEmpty())
        luaRaiseError(L, error.toUtf8().constData());
    luaRequireRoleTipWindow(L, role, value);
}

// What the texts among a constructor's arguments take in the new item.
inline qint64 luaItemArgBytes(const QString &text)
{
    return luaTextBytes(text);
}
inline qint64 luaItemArgBytes(const QStringList &texts)
{
    return luaItemTextBytes(texts) - luaItemBytes * texts.size() + luaItemColumnBytes * texts.size();
}
template <class T>
qint64 luaItemArgBytes(const T &)
{
    return 0;
}

// The characters of the texts among a constructor's arguments.
inline qint64 luaItemArgSize(const QString &text)
{
    return text.size();
}
inline qint64 luaItemArgSize(const QStringList &texts)
{
    return luaTextsSize(texts);
}
template <class T>
qint64 luaItemArgSize(const T &)
{
    return 0;
}
// The model of the view a constructor's argument stands for or stands in
// (a view, a parent item); null for other arguments.
inline const QAbstractItemModel *luaItemArgModel(QListWidget *view)
{
    return view ? view->model() : nullptr;
}
inline const QAbstractItemModel *luaItemArgModel(QTreeWidget *view)
{
    return view ? view->model() : nullptr;
}
inline const QAbstractItemModel *luaItemArgModel(QTreeWidgetItem *parent)
{
    return luaItemModel(parent);
}
template <class T>
const QAbstractItemModel *luaItemArgModel(const T &)
{
    return nullptr;
}

// The view a constructor's argument stands for or stands in (a view, a
// parent item); null for other arguments.
inline QObject *luaItemArgView(QListWidget *view)
{
    return view;
}
inline QObject *luaItemArgView(QTreeWidget *view)
{
    return view;
}
inline QObject *luaItemArgView(QTreeWidgetItem *parent)
{
    return parent ? parent->treeWidget() : nullptr;
}
template <class T>
QObject *luaItemArgView(const T &)
{
    return nullptr;
}
// The parent item a constructor's arguments name: the first pointer among
// them when it is an item (a later one is the "preceding" sibling); null
// otherwise.
inline QTreeWidgetItem *luaItemParentArg()
{
    return nullptr;
}
template <class T, class... Rest>
QTreeWidgetItem *luaItemParentArg(T *first, const Rest &...)
{
    if constexpr (std::is_same_v<T, QTreeWidgetItem>)
        return first;
    else
        return nullptr;
}
template <class T, class... Rest>
QTreeWidgetItem *luaItemParentArg(const T &, const Rest &...rest)
{
    return luaItemParentArg(rest...);
}

// "__init" with the arguments of one of Qt's constructors: a wrapper that
// calls Lua, which the view or parent item among args owns from the start;
// its texts are weighed with what that view holds (luaCheckViewTexts).
template <class Item, class... Args>
void luaInitItem(const luabind::argument &self, Args... args)
{
    (luaCheckItemArg(self.interpreter(), luaItemClassName<Item>(), args), ...);
    const QAbstractItemModel *model = nullptr;
    ((model = model ? model : luaItemArgModel(args)), ...);
    luaCheckViewTexts(self.interpreter(), model, luaItemClassName<Item>(), "text",
                      (qint64(0) + ... + luaItemArgSize(args)));
    luaCheckViewItems(self.interpreter(), model, luaItemClassName<Item>(), "constructor", 1);
    if (QTreeWidgetItem *parent = luaItemParentArg(args...))
        luaCheckItemLevels(self.interpreter(), "TreeWidgetItem", "constructor", parent, 1);
    QObject *view = nullptr;
    ((view = view ? view : luaItemArgView(args)), ...);
    const QLuaItemChange change(self.interpreter(), view, luaItemClassName<Item>(), "constructor");
    luaRequireMemory(self.interpreter(), luaItemBytes + (qint64(0) + ... + luaItemArgBytes(args)));
    adoptItem<Item>(self, new QLuaItem<Item>(self.interpreter(), true, args...), luaItemHasOwner(args...));
}

// "__init" with a table: Map applied to an item that never calls Lua.
template <class Item, QLuaPropertyMap &(*Map)()>
void luaInitItemTable(const luabind::argument &self, const luabind::object &table)
{
    luaRequireMemory(self.interpreter(), luaItemBytes);
    auto *item = new QLuaItem<Item>(self.interpreter(), false);
    adoptItem<Item>(self, item, false);
    Map().apply(static_cast<Item *>(item), table);
}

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
template <class Item, class... Columns>
QVariant luaItemData(const Item &item, Columns... column, int role)
{
    return item.Item::data(column..., role);
}
// Before a script stores value in item (at column C for a tree item): "not
// enough memory" unless the value and the columns it adds fit the budget.
template <class Item, class... C>
void luaRequireItemValue(lua_State *L, const Item &item, const QVariant &value, C... column)
{
    qint64 bytes = luaVariantBytes(value);
    if constexpr (sizeof...(C) > 0)
        bytes += qMax<qint64>(0, ((qint64(column) + 1) + ...) - item.columnCount()) * luaItemColumnBytes;
    luaRequireMemory(L, bytes);
}

template <class Item, class... Columns>
void luaSetItemData(Item &item, Columns... column, int role, const QVariant &value, lua_State *L)
{
    luaCheckItemRoleText(L, luaItemClassName<Item>(), role, value);
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && value.typeId() == QMetaType::QString) {
        luaCheckViewTexts(L, luaItemModel(&item), luaItemClassName<Item>(), "text", value.toString().size(),
                          item.Item::data(column..., Qt::DisplayRole).toString().size());
    }

    luaRequireItemValue(L, item, value, column...);
    // The binding's own items keep the value charged; an item Qt made by
    // itself is judged by the measured heap alone.
    if (auto *own = dynamic_cast<QLuaItem<Item> *>(&item))
        own->setOwnData(column..., role, value);
    else
        item.Item::setData(column..., role, value);
}
template <class Item>
bool luaItemLess(const Item &item, const Item &other)
{
    return item.Item::operator<(other);
}

// Declares "__call", "data", "setData" and "__lt" of an item class.
template <class Item, QLuaPropertyMap &(*Map)(), class... Columns, class Class>
void luaItemOverridables(Class &cls)
{
    cls.def("__call", &luaApplyItemTable<Item, Map>)
        // Registered with a default as well, so that a Lua class reaches
        // Qt's own through the class ("ListWidgetItem.data(self, role)").
        .def("data", &luaItemData<Item, Columns...>, &luaItemData<Item, Columns...>)
        .def("setData", &luaSetItemData<Item, Columns...>, &luaSetItemData<Item, Columns...>)
        .def("__lt", &luaItemLess<Item>, &luaItemLess<Item>);
}

namespace luaitem {
template <class I, class... C> QString text(const I &i, C... c) { return i.text(c...); }
template <class I, class... C> void setText(I &i, C... c, const QString &v, lua_State *L)
{
    luaCheckText(L, luaItemClassName<I>(), "text", v, QLuaTextKind::Plain);
    luaCheckViewTexts(L, luaItemModel(&i), luaItemClassName<I>(), "text", v.size(),
                      i.I::data(c..., Qt::DisplayRole).toString().size());
    luaRequireItemValue(L, i, QVariant(v), c...);
    i.setText(c..., v);
}
template <class I, class... C> QString toolTip(const I &i, C... c) { return i.toolTip(c...); }
template <class I, class... C> void setToolTip(I &i, C... c, const QString &v, lua_State *L)
{
    luaCheckText(L, luaItemClassName<I>(), "toolTip", v, QLuaTextKind::Interface);
    luaRequireTipWindow(L, v, QLuaTipWindow::ToolTip);
    luaRequireItemValue(L, i, QVariant(v), c...);
    i.setToolTip(c..., v);
}
template <class I, class... C> int alignment(const I &i, C... c) { return i.textAlignment(c...); }
template <class I, class... C> void setAlignment(I &i, C... c, double v, lua_State *L)
{
    const Qt::Alignment alignment = luaFlags<Qt::Alignment>(v, QLuaFlagBits::alignment, "text alignment");
    luaRequireItemValue(L, i, QVariant(int(alignment)), c...);
    i.setTextAlignment(c..., alignment);
}
template <class I, class... C> int checkState(const I &i, C... c) { return int(i.checkState(c...)); }
template <class I, class... C> void setCheckState(I &i, C... c, double v, lua_State *L)
{
    const Qt::CheckState state = luaEnum(v, Qt::Unchecked, Qt::Checked, "check state");
    luaRequireItemValue(L, i, QVariant(int(state)), c...);
    i.setCheckState(c..., state);
}
template <class I, class... C> QBrush background(const I &i, C... c) { return i.background(c...); }
template <class I, class... C> void setBackground(I &i, C... c, const QBrush &v, lua_State *L)
{
    luaRequireItemValue(L, i, QVariant(v), c...);
    i.setBackground(c..., v);
}
template <class I, class... C> QBrush foreground(const I &i, C... c) { return i.foreground(c...); }
template <class I, class... C> void setForeground(I &i, C... c, const QBrush &v, lua_State *L)
{
    luaRequireItemValue(L, i, QVariant(v), c...);
    i.setForeground(c..., v);
}
template <class I, class... C> QColor backgroundColor(const I &i, C... c) { return i.background(c...).color(); }
template <class I, class... C> void setBackgroundColor(I &i, C... c, const QColor &v, lua_State *L)
{
    luaRequireItemValue(L, i, QVariant(QBrush(v)), c...);
    i.setBackground(c..., QBrush(v));
}
template <class I, class... C> QColor textColor(const I &i, C... c) { return i.foreground(c...).color(); }
template <class I, class... C> void setTextColor(I &i, C... c, const QColor &v, lua_State *L)
{
    luaRequireItemValue(L, i, QVariant(QBrush(v)), c...);
    i.setForeground(c..., QBrush(v));
}
template <class I, class... C> QFont font(const I &i, C... c) { return i.font(c...); }
template <class I, class... C> void setFont(I &i, C... c, const QFont &v, lua_State *L)
{
    luaRequireItemValue(L, i, QVariant(v), c...);
    i.setFont(c..., v);
}
template <class I> int flags(const I &i) { return int(i.flags()); }
template <class I> void setFlags(I &i, double v) { i.setFlags(luaFlags<Qt::ItemFlags>(v, QLuaFlagBits::itemFlags, "item flags")); }
template <class I> bool selected(const I &i) { return i.isSelected(); }
template <class I> void setSelected(I &i, bool v) { i.setSelected(v); }
template <class I> bool hidden(const I &i) { return i.isHidden(); }
template <class I> void setHidden(I &i, bool v) { i.setHidden(v); }
template <class I> int type(const I &i) { return i.type(); }
} // namespace luaitem

// Calls f(name, setter's name, getter, setter) for each display member of
// Item whose accessors take C (a tree item's column).
template <class Item, class... C, class F>
void luaItemDisplayMembers(F f)
{
    using namespace luaitem;
    f("text", "setText", &text<Item, C...>, &setText<Item, C...>);
    f("toolTip", "setToolTip", &toolTip<Item, C...>, &setToolTip<Item, C...>);
    f("textAlignment", "setTextAlignment", &alignment<Item, C...>, &setAlignment<Item, C...>);
    f("checkState", "setCheckState", &checkState<Item, C...>, &setCheckState<Item, C...>);
    f("background", "setBackground", &background<Item, C...>, &setBackground<Item, C...>);
    f("foreground", "setForeground", &foreground<Item, C...>, &setForeground<Item, C...>);
    f("backgroundColor", "setBackgroundColor", &backgroundColor<Item, C...>, &setBackgroundColor<Item, C...>);
    f("textColor", "setTextColor", &textColor<Item, C...>, &setTextColor<Item, C...>);
    f("font", "setFont", &font<Item, C...>, &setFont<Item, C...>);
}

// Declares "flags", "selected" and the read-only "type" of an item class, in
// its Lua class and its map.
template <class Item, class Class>
void luaItemStateProperties(Class &cls, QLuaPropertyMap &map)
{
    using namespace luaitem;
    luaTableProperty(cls, map, "flags", &flags<Item>, &setFlags<Item>);
    luaTableProperty(cls, map, "selected", &selected<Item>, &setSelected<Item>);
    cls.property("type", &type<Item>);
}

// Declares the display members of a list or table item class as properties,
// in its Lua class and its map, and its state properties.
template <class Item, class Class>
void luaItemDisplayProperties(Class &cls, QLuaPropertyMap &map)
{
    luaItemDisplayMembers<Item>([&cls, &map](const char *name, const char *, auto get, auto set) {
        luaTableProperty(cls, map, name, get, set);
    });
    luaItemStateProperties<Item>(cls, map);
}

#endif // QLUAITEMMEMBERS_H
