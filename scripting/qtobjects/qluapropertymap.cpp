#include "qtobjects/qluapropertymap.h"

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
    if (!object || luabind::type(table) != LUA_TTABLE)
        return;
    lua_State *L = table.interpreter();
    table.push(L);
    const int tableIndex = lua_gettop(L);

    // Gathered first, then applied in the fixed order; a key spelt in several
    // cases takes the spelling that sorts first, whatever the traversal.
    struct Found
    {
        int priority;
        QString lower;
        QString spelled;
        const Entry *entry;
    };
    std::vector<Found> found;
    lua_pushnil(L);
    while (lua_next(L, tableIndex)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) != LUA_TSTRING)
            continue;
        const QString spelled = luaToQString(L, -1);
        const QString lower = spelled.toLower();
        const Entry *entry = find(lower);
        if (!entry)
            continue;
        auto same = std::find_if(found.begin(), found.end(), [&](const Found &f) { return f.lower == lower; });
        if (same == found.end())
            found.push_back({priority(lower), lower, spelled, entry});
        else if (spelled < same->spelled)
            same->spelled = spelled;
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.priority != b.priority ? a.priority < b.priority : a.lower < b.lower;
    });

    for (const Found &f : found) {
        const QByteArray key = f.spelled.toUtf8();
        lua_pushlstring(L, key.constData(), size_t(key.size()));
        lua_rawget(L, tableIndex);
        const int type = lua_type(L, -1);
        const ValueType wanted = f.entry->valueType;
        bool fits = false;
        switch (wanted) {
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
                f.entry->set(object, L, lua_gettop(L));
            } catch (...) {
                lua_settop(L, tableIndex - 1);
                throw;
            }
        }
        lua_pop(L, 1);
    }
    lua_settop(L, tableIndex - 1);
}
