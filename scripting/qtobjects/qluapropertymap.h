#ifndef QLUAPROPERTYMAP_H
#define QLUAPROPERTYMAP_H

// Constructor tables of the bound Qt classes: `Class{title = "x", ...}` makes
// an object and sets properties from the table's string keys, `object{...}`
// sets them on an existing one. A class registration declares which of its
// properties a table may set; each goes into the class's QLuaPropertyMap and
// into the Lua class alike (luaTableProperty).
//
// Keys match without regard to case and are applied in a fixed priority,
// never in the table's traversal order (which differs from state to state):
// what another key bounds or enables first (checkable before checked,
// minimum and maximum before value, position before size), the rest by name,
// and visibility and modality last, so that a table means the same in every
// run. A value of the wrong Lua type, a key no map holds and a non-string key
// are skipped without error.

#include "qtobjects/qluaobjects.h"
#include "values/qluacoordinate.h"
#include "values/qluatextargs.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/object.hpp>

#include <QMap>
#include <QString>

#include <functional>
#include <initializer_list>

class QLuaPropertyMap
{
public:
    // Which Lua value an entry takes: the Lua type codes of boolean, number
    // and string, a number kept as a double, any value, or none (an entry
    // whose setter takes an object a table cannot give).
    enum ValueType
    {
        NoValue = 0,
        BoolValue = 1,
        IntValue = 3,
        StringValue = 4,
        DoubleValue = 21,
        AnyValue = 777
    };

    struct Entry
    {
        ValueType valueType = NoValue;
        // Sets the property of the object (the class's own pointer, untyped)
        // from the Lua value at index; called only with a value of valueType.
        std::function<void(void *, lua_State *, int)> set;
    };

    // Adds or replaces (a name equal ignoring case) an entry. The setter's
    // argument type chooses the value type: int (enumerations through int
    // shims), QLuaCoordinate (a coordinate or size, clamped), const QString&,
    // bool, double, const luabind::object& (any value); any other type
    // enters with NoValue.
    template <class T>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, int))
    {
        return insert(name, IntValue, [set](void *o, lua_State *L, int i) {
            set(*static_cast<T *>(o), static_cast<int>(luaNumberToInt64(lua_tonumber(L, i))));
        });
    }
    template <class T>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, QLuaCoordinate))
    {
        return insert(name, IntValue, [set](void *o, lua_State *L, int i) {
            set(*static_cast<T *>(o), QLuaCoordinate(luaCoordinate(double(lua_tonumber(L, i)))));
        });
    }
    // A size that takes memory the state's budget counts (a table's rows).
    template <class T>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, QLuaCoordinate, lua_State *))
    {
        return insert(name, IntValue, [set](void *o, lua_State *L, int i) {
            set(*static_cast<T *>(o), QLuaCoordinate(luaCoordinate(double(lua_tonumber(L, i)))), L);
        });
    }
    template <class T>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, const QString &))
    {
        return insert(name, StringValue,
                      [set](void *o, lua_State *L, int i) { set(*static_cast<T *>(o), luaToQString(L, i)); });
    }
    // A text charged to the state's budget while the object holds it.
    template <class T>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, const QString &, lua_State *))
    {
        return insert(name, StringValue,
                      [set](void *o, lua_State *L, int i) { set(*static_cast<T *>(o), luaToQString(L, i), L); });
    }
    // A text whose length is judged before it is converted (QLuaBoundedText).
    template <class T, qsizetype Limit>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, const QLuaBoundedText<Limit> &, lua_State *))
    {
        return insert(name, StringValue, [set](void *o, lua_State *L, int i) {
            set(*static_cast<T *>(o), QLuaBoundedText<Limit>{luaToQStringWithin(L, i, Limit)}, L);
        });
    }
    template <class T>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, bool))
    {
        return insert(name, BoolValue,
                      [set](void *o, lua_State *L, int i) { set(*static_cast<T *>(o), lua_toboolean(L, i) != 0); });
    }
    template <class T>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, double))
    {
        return insert(name, DoubleValue,
                      [set](void *o, lua_State *L, int i) { set(*static_cast<T *>(o), lua_tonumber(L, i)); });
    }
    // A number whose effect is charged to the state's budget.
    template <class T>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, double, lua_State *))
    {
        return insert(name, DoubleValue,
                      [set](void *o, lua_State *L, int i) { set(*static_cast<T *>(o), lua_tonumber(L, i), L); });
    }
    template <class T>
    QLuaPropertyMap &add(const char *name, void (*set)(T &, const luabind::object &))
    {
        return insert(name, AnyValue, [set](void *o, lua_State *L, int i) {
            lua_pushvalue(L, i);
            luabind::object value(luabind::from_stack(L, -1));
            lua_pop(L, 1);
            set(*static_cast<T *>(o), value);
        });
    }
    template <class T, class A>
    QLuaPropertyMap &add(const char *name, void (*)(T &, A))
    {
        return insert(name, NoValue, nullptr);
    }
    template <class T, class A>
    QLuaPropertyMap &add(const char *name, void (*)(T &, A, lua_State *))
    {
        return insert(name, NoValue, nullptr);
    }

    // The entry for name, ignoring case; null when there is none.
    const Entry *find(const QString &name) const;

    // Applies the table's keys this map holds to object (a T* of the class
    // the map was filled for), in the fixed priority. Nothing happens when
    // table is not a table. An error raised by a setter propagates; the keys
    // after it are not applied.
    void apply(void *object, const luabind::object &table) const;

    // Where a key goes in the fixed order: lower first, then by name.
    static int priority(const QString &lowerName);

    // One map and the object to apply it to, as that map's class (untyped);
    // a target with a null map or object is skipped.
    struct Target
    {
        const QLuaPropertyMap *map;
        void *object;
    };
    // Applies the keys of table that any target's map holds, all of them in
    // one fixed order (priorityOf, then by name); a key held by several maps
    // is applied through each, in the order given. Nothing happens when
    // table is not a table. An error raised by a setter propagates; the keys
    // after it are not applied.
    static void applyAll(std::initializer_list<Target> targets, const luabind::object &table,
                         int (*priorityOf)(const QString &lowerName));

private:
    QLuaPropertyMap &insert(const char *name, ValueType type, std::function<void(void *, lua_State *, int)> set);

    QMap<QString, Entry> m_entries; // keyed by the lower-case name
};

// Declares a property both in the Lua class and in its map.
template <class Class, class Get, class T, class A>
void luaTableProperty(Class &cls, QLuaPropertyMap &map, const char *name, Get get, void (*set)(T &, A))
{
    map.add(name, set);
    cls.property(name, get, set);
}
template <class Class, class Get, class T, class A>
void luaTableProperty(Class &cls, QLuaPropertyMap &map, const char *name, Get get, void (*set)(T &, A, lua_State *))
{
    map.add(name, set);
    cls.property(name, get, set);
}

// "__init" of a table constructor: a new T owned by its Lua value (unless it
// gets a Qt parent), then each map in turn, base class first.
template <class T, QLuaPropertyMap &(*... Maps)()>
void luaConstructFromPropertyTable(const luabind::argument &self, const luabind::object &table)
{
    T *object = new T;
    adoptQObject(self, object);
    (Maps().apply(object, table), ...);
}

// "__call" of an object called with a table: the maps applied, the same Lua
// value returned.
template <class T, QLuaPropertyMap &(*... Maps)()>
luabind::object luaApplyPropertyTable(const luabind::argument &self, const luabind::object &table)
{
    lua_State *L = self.interpreter();
    self.push(L);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    if (T *object = luabind::object_cast<T *>(value))
        (Maps().apply(object, table), ...);
    return value;
}

#endif // QLUAPROPERTYMAP_H
