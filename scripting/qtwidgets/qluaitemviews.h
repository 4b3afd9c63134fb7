#ifndef QLUAITEMVIEWS_H
#define QLUAITEMVIEWS_H

// What the list, tree and table bindings share: lists of strings and of
// items read from Lua tables, lists of items given back as Lua tables, and
// the sort that keeps Qt's algorithms away from an inconsistent Lua "__lt".

#include "qtobjects/qluaitems.h"
#include "values/qluavalues.h"

#include <luabind/object.hpp>

#include <QList>
#include <QStringList>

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

#endif // QLUAITEMVIEWS_H
