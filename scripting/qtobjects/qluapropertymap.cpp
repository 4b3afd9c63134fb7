/*
 * Turns the string keys of a Lua table into setter calls on C++ objects. Entries go in through
 * insert under lower-case names; apply is the one-target case of applyAll. That walks the table
 * once to collect the matching keys, sorts them, and only then reads each value and calls its
 * setter. No traversal is in progress when setters run, so one that changes the table cannot upset
 * lua_next.
 */
#include "qtobjects/qluapropertymap.h"

#include <luabind/error.hpp>

#include <lua.hpp>

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Keys that bound or enable another key, in the order they go first.
const char *const firstKeys[] = {"checkable", "editable", "tristate", "minimum", "maximum", "min", "max",
                                 "decimals", "minimumduration", "pos", "position", "x", "y", "left", "top"};
// Keys that show or make modal, in the order they go last: a shown window
// ignores a later change of modality.
const char *const lastKeys[] = {"visible", "hidden", "show", "modal"};

} // namespace

// The rank is the place in a list: "checkable" gives 0, "top" 14, "visible" 1000 and "modal" 1003,
// with 500 for all other names. The comparison is exact, so the name must already be in lower
// case.
int QLuaPropertyMap::priority(const QString &lowerName)
{
    int rank = 0;
    for (const char *key : firstKeys) {
        if (lowerName == QLatin1String(key))
            return rank;
        ++rank;
    }
    rank = 1000;
    for (const char *key : lastKeys) {
        if (lowerName == QLatin1String(key))
            return rank;
        ++rank;
    }
    return 500;
}

QLuaPropertyMap &QLuaPropertyMap::insert(const char *name, ValueType type,
                                         std::function<void(void *, lua_State *, int)> set)
{
    Entry entry;
    // An empty setter forces NoValue, whatever type was asked for, so applyAll never calls it.
    entry.valueType = set ? type : NoValue;
    entry.set = std::move(set);
    m_entries.insert(QString::fromUtf8(name).toLower(), std::move(entry));
    return *this;
}

const QLuaPropertyMap::Entry *QLuaPropertyMap::find(const QString &name) const
{
    const auto it = m_entries.constFind(name.toLower());
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

void QLuaPropertyMap::apply(void *object, const luabind::object &table) const
{
    applyAll({{this, object}}, table, &priority);
}

void QLuaPropertyMap::applyAll(std::initializer_list<Target> targets, const luabind::object &table,
                               int (*priorityOf)(const QString &lowerName))
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    lua_State *L = table.interpreter();
    table.push(L);
    // An absolute index, still right while keys and values are pushed above the table.
    const int tableIndex = lua_gettop(L);

    // Gathered first, then applied in the fixed order; a key spelt in several
    // cases takes the spelling that sorts first, whatever the traversal.
    struct Found
    {
        int priority;
        QString lower;
        int target;
        QString spelled;
        const Entry *entry;
        void *object;
    };
    std::vector<Found> found;
    lua_pushnil(L);
    while (lua_next(L, tableIndex)) {
        // Drops the value but keeps the key, which lua_next needs to go on.
        lua_pop(L, 1);
        // Tested before any conversion: turning a number key into a string in place would confuse
        // lua_next.
        if (lua_type(L, -1) != LUA_TSTRING)
            continue;
        const QString spelled = luaToQString(L, -1);
        const QString lower = spelled.toLower();
        int index = 0;
        for (const Target &target : targets) {
            const Entry *entry = target.map && target.object ? target.map->find(lower) : nullptr;
            if (entry) {
                // One record for each key and target: with both "title" and "Title" in the table,
                // "Title" is kept, as capitals sort first.
                auto same = std::find_if(found.begin(), found.end(),
                                         [&](const Found &f) { return f.lower == lower && f.target == index; });
                if (same == found.end())
                    found.push_back({priorityOf(lower), lower, index, spelled, entry, target.object});
                else if (spelled < same->spelled)
                    same->spelled = spelled;
            }
            ++index;
        }
    }
    // No two records share both name and target, so the order is total and the unstable sort gives
    // one result.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        if (a.priority != b.priority)
            return a.priority < b.priority;
        if (a.lower != b.lower)
            return a.lower < b.lower;
        return a.target < b.target;
    });

    for (const Found &f : found) {
        const QByteArray key = f.spelled.toUtf8();
        lua_pushlstring(L, key.constData(), size_t(key.size()));
        // Read only now, so a setter sees what earlier ones changed in the table; a key removed
        // meanwhile gives nil, which only AnyValue accepts.
        lua_rawget(L, tableIndex);
        const int type = lua_type(L, -1);
        bool fits = false;
        switch (f.entry->valueType) {
        case AnyValue:
            fits = true;
            break;
        case DoubleValue:
        case IntValue:
            fits = type == LUA_TNUMBER;
            break;
        case BoolValue:
            fits = type == LUA_TBOOLEAN;
            break;
        case StringValue:
            fits = type == LUA_TSTRING;
            break;
        case NoValue:
            fits = false;
            break;
        }
        if (fits && f.entry->set) {
            try {
                f.entry->set(f.object, L, lua_gettop(L));
            } catch (const luabind::error &) {
                // The Lua error's message is on top: it stays.
                lua_replace(L, tableIndex);
                lua_settop(L, tableIndex);
                throw;
            } catch (...) {
                // Other exceptions carry their own message, so the stack goes back to its height
                // before the table was pushed.
                lua_settop(L, tableIndex - 1);
                throw;
            }
        }
        lua_pop(L, 1);
    }
    lua_settop(L, tableIndex - 1);
}
