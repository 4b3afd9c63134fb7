#ifndef QLUAITEMVIEWS_H
#define QLUAITEMVIEWS_H

// What the list, tree and table bindings share: lists of strings and of
// items read from Lua tables, lists of items given back as Lua tables, the
// item accessors of the views, and the sort that keeps Qt's algorithms away
// from an inconsistent Lua "__lt".

#include "engine/qboundedregex.h"
#include "qtobjects/qluaitems.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaobjecttree.h"
#include "values/qluaenums.h"
#include "values/qluavalues.h"

#include <luabind/object.hpp>

#include <QAbstractItemView>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <stdexcept>
#include <string>
#include <vector>

// The string values of a Lua table in traversal order, other values skipped.
// Throws when value is not a table: a list argument must be one.
inline QStringList luaStringsOf(const luabind::object &value, const char *what)
{
    if (luabind::type(value) != LUA_TTABLE)
        throw std::runtime_error(std::string(what) + ": a table of strings expected");
    QStringList strings;
    lua_State *L = value.interpreter();
    for (luabind::iterator it(value), end; it != end; ++it) {
        luabind::object element = *it;
        if (luabind::type(element) == LUA_TSTRING) {
            element.push(L);
            strings.append(luaToQString(L, -1));
            lua_pop(L, 1);
        }
    }
    return strings;
}

// The values of a Lua table that are bound items of class Item, in traversal
// order; an empty list when value is not a table.
template <class Item>
QList<Item *> luaItemsOf(const luabind::object &value)
{
    QList<Item *> items;
    if (luabind::type(value) != LUA_TTABLE)
        return items;
    for (luabind::iterator it(value), end; it != end; ++it) {
        luabind::object element = *it;
        if (luabind::type(element) != LUA_TUSERDATA)
            continue;
        // A value of another class, or a gone item, is skipped.
        try {
            if (Item *item = luabind::object_cast_nothrow<Item *>(element).get_value_or(nullptr))
                items.append(item);
        } catch (const std::exception &) {
        }
    }
    return items;
}

// A new Lua table of the items at indices 1 to n.
template <class Item>
luabind::object luaItemTable(lua_State *L, const QList<Item *> &items)
{
    luabind::object table = luabind::newtable(L);
    int index = 1;
    for (Item *item : items)
        table[index++] = itemObject(L, item);
    return table;
}

// Calls f(name, value) for each string key of table that holds a table, in
// traversal order; table must be one.
template <class F>
void forEachNamedTable(const luabind::object &table, F f)
{
    lua_State *L = table.interpreter();
    for (luabind::iterator it(table), end; it != end; ++it) {
        luabind::object key = it.key();
        luabind::object value = *it;
        if (luabind::type(key) != LUA_TSTRING || luabind::type(value) != LUA_TTABLE)
            continue;
        key.push(L);
        const QString name = luaToQString(L, -1);
        lua_pop(L, 1);
        f(name, value);
    }
}

// A new Lua table of strings at indices 1 to n.
inline luabind::object luaStringTable(lua_State *L, const QStringList &strings)
{
    pushStringList(L, strings);
    luabind::object table(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return table;
}

// The name scripts use for a view class, in error messages.
template <class View>
constexpr const char *luaViewClassName();
template <>
constexpr const char *luaViewClassName<QListWidget>()
{
    return "ListWidget";
}
template <>
constexpr const char *luaViewClassName<QTreeWidget>()
{
    return "TreeWidget";
}
template <>
constexpr const char *luaViewClassName<QTableWidget>()
{
    return "TableWidget";
}

// "clear" of a view (of a table: contentsOnly keeps its header items, as
// "clearContents"): Qt's own, except while Qt calls into Lua: then the items
// leave the view at once and are deleted once Qt's calls have returned
// (luaDeleteItems). The caller brackets it with a QLuaItemChange.
void luaClearItems(QListWidget &view, lua_State *L);
void luaClearItems(QTreeWidget &view, lua_State *L);
void luaClearItems(QTableWidget &view, lua_State *L, bool contentsOnly = false);
// While Qt calls into Lua, takes the table's items (cells and header items)
// in rows [firstRow, lastRow] or columns [firstColumn, lastColumn] (either
// range may be empty), and the item at (cellRow, cellColumn) when given, out
// of it and has them deleted later, so that what Qt then does to those rows,
// columns or that cell deletes none; nothing otherwise.
void luaTakeTableItemsAside(QTableWidget &table, lua_State *L, int firstRow, int lastRow, int firstColumn,
                            int lastColumn, int cellRow = -1, int cellColumn = -1);

// Qt's views take rows, columns and positions as int, and check some of
// them with sums that overflow near the int's ends (a removal's "row + count
// > rows", a table cell's "row * columns + column"): every row, column and
// cell a script names to a view is checked here against the view's own
// range before Qt sees it, and one out of it does what Qt does for an index
// out of range (nothing, no item).
inline bool luaIndexIn(int index, int count)
{
    return index >= 0 && index < count;
}
inline bool luaViewIndexIn(const QListWidget &v, int row)
{
    return luaIndexIn(row, v.count());
}
inline bool luaViewIndexIn(const QTableWidget &v, int row, int column)
{
    return luaIndexIn(row, v.rowCount()) && luaIndexIn(column, v.columnCount());
}
inline bool luaViewIndexIn(const QTreeWidget &v, int index)
{
    return luaIndexIn(index, v.topLevelItemCount());
}
// Whether column names one of a tree's columns (Qt makes an index of any
// column an item is asked for); a list has none to check.
inline bool luaViewColumnsIn(const QListWidget &)
{
    return true;
}
inline bool luaViewColumnsIn(const QTreeWidget &v, int column)
{
    return luaIndexIn(column, v.columnCount());
}

// The item accessors of a view V of items I; C: the column a tree's take,
// Cell: the row, or the row and column, of a list or table item.
namespace luaview {
template <class V> luabind::object itemAtXY(V &v, int x, int y, lua_State *L) { return itemObject(L, v.itemAt(x, y)); }
template <class V> luabind::object itemAtPoint(V &v, const QPoint &p, lua_State *L) { return itemObject(L, v.itemAt(p)); }
template <class V, class... Cell> luabind::object takeItem(V &v, Cell... cell, lua_State *L)
{
    if (!luaViewIndexIn(v, cell...))
        return takenItemObject(L, decltype(v.takeItem(cell...))(nullptr));
    const QLuaItemChange change(L, &v, luaViewClassName<V>(), "takeItem");
    return takenItemObject(L, v.takeItem(cell...));
}
template <class V, class I> int row(V &v, I *item) { return v.row(item); }
template <class V> luabind::object currentItem(V &v, lua_State *L) { return itemObject(L, v.currentItem()); }
template <class V, class I> void setCurrentItem(V &v, I *item) { v.setCurrentItem(item); }
template <class V> luabind::object selectedItems(V &v, lua_State *L) { return luaItemTable(L, v.selectedItems()); }
// The match flags a script gives findItems, as luaFlags checks them; the
// match type (the low four bits) must be one Qt has.
int luaMatchFlags(double flags);
// What findItems finds, as Qt's findItems would, in its order: Qt's model
// matching of the display role from the first row (a table's columns one
// after another, a tree's column with each item's children after it when
// flags has Qt::MatchRecursive), made here a test at a time through
// QFindItemsMatch, so that a search of a large view stops and asks as the
// run's own work does. A table's empty cell found (an empty text contained)
// gives no item, as in Qt.
QList<QListWidgetItem *> foundItems(lua_State *L, const QListWidget &v, const QString &text, int flags);
QList<QTableWidgetItem *> foundItems(lua_State *L, const QTableWidget &v, const QString &text, int flags);
QList<QTreeWidgetItem *> foundItems(lua_State *L, const QTreeWidget &v, const QString &text, int flags, int column = 0);
template <class V, class... C>
luabind::object findItems(V &v, const QString &text, double number, C... c, lua_State *L)
{
    return luaItemTable(L, foundItems(L, v, text, luaMatchFlags(number), c...));
}
template <class V, class I> void scrollToVisible(V &v, I *item) { v.scrollToItem(item); }
template <class V, class I> void scrollTo(V &v, I *item, double hint)
{
    v.scrollToItem(item, luaEnum(hint, QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtCenter, "scroll hint"));
}
template <class V, class I, class... C>
QWidget *itemWidget(V &v, I *item, C... c)
{
    return luaViewColumnsIn(v, c...) ? v.itemWidget(item, c...) : nullptr;
}
// The view keeps its own record of its item widgets: a widget is weighed
// before the view takes it into its viewport. The view deletes the widget
// an item had later, and so an item's widget when the item goes.
template <class V, class I, class... C> void setItemWidget(V &v, I *item, C... c, QWidget *w)
{
    if (!luaViewColumnsIn(v, c...))
        return;
    QWidget *old = v.itemWidget(item, c...);
    if (w && w == old)
        return;
    luaAdmitQtDeletion((std::string(luaViewClassName<V>()) + ".setItemWidget").c_str(), &v, old, QLuaQtDeletes::Later);
    luaAdmitHandOver(v.viewport(), w);
    luaDeleteLaterThroughDoor(w);
    v.setItemWidget(item, c..., w);
}
template <class V> void clear(V &v, lua_State *L)
{
    const QLuaItemChange change(L, &v, luaViewClassName<V>(), "clear");
    luaClearItems(v, L);
}
} // namespace luaview

// Declares "setCurrentItem" (an item), "selectedItems", "findItems" (text,
// flags), "scrollToItem" (an item[, hint]) and "clear" of an item view.
template <class View, class Item, class Class>
void luaItemViewMembers(Class &cls)
{
    using namespace luaview;
    cls.def("setCurrentItem", &setCurrentItem<View, Item>)
        .def("selectedItems", &selectedItems<View>)
        .def("findItems", &findItems<View>)
        .def("scrollToItem", &scrollToVisible<View, Item>)
        .def("scrollToItem", &scrollTo<View, Item>)
        .def("clear", &clear<View>);
}

// "sortItems": rank(scope, view) ranks each group of the view's items through
// Lua first, then sort() lets Qt sort while the wrappers answer from those
// ranks. A Lua "__lt" may delete items, and collect the view's parent and with
// it the view: rank gets the view guarded, Qt sorts only a view still alive,
// and an error of "__lt" becomes the error of this call.
template <class View, class Rank, class Sort>
void luaSortItems(View &view, lua_State *L, Rank rank, Sort sort)
{
    const QLuaItemChange change(L, &view, luaViewClassName<View>(), "sortItems");
    QLuaCallGuard guard(L);
    {
        const QPointer<View> alive(&view);
        QLuaItemSortScope scope;
        rank(scope, alive);
        if (alive)
            sort();
    }
    guard.finish();
}

#endif // QLUAITEMVIEWS_H
