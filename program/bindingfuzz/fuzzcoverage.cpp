#include "fuzzcoverage.h"

#include "engine/qluaboundcallobserver.h"

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/call.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/primitives.hpp>
#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <QFile>
#include <QHash>

namespace {

const QString qtSlotConnection = QStringLiteral("connect.qtslot");

// What the child counts; the observer runs on the script's thread only.
struct Counts
{
    QHash<const void *, QStringList> names;
    QSet<const void *> hit;
    QStringList plainGlobals;
    QSet<int> plainHit;
    const void *connect = nullptr;
    bool qtSlot = false;
};
Counts *counts = nullptr;

void observe(lua_State *L, const void *function)
{
    if (!counts)
        return;
    counts->hit.insert(function);
    // connect(sender, "signal()", receiver, "slot()"): the only form with
    // a string fourth.
    if (function == counts->connect && lua_gettop(L) == 4 && lua_type(L, 4) == LUA_TSTRING)
        counts->qtSlot = true;
}

// The luabind function objects behind the function at index: a property's
// getter and setter, what a quick path or the program's entry holds.
void functionObjects(lua_State *L, int index, QList<const void *> *out, int depth = 0)
{
    index = lua_absindex(L, index);
    if (!lua_iscfunction(L, index) || depth > 4)
        return;
    if (lua_tocfunction(L, index) == &luabind::detail::property_tag) {
        for (int n = 1; n <= 2; ++n)
            if (lua_getupvalue(L, index, n)) {
                functionObjects(L, -1, out, depth + 1);
                lua_pop(L, 1);
            }
        return;
    }
    // luabind's own functions and the entry in front of them keep
    // luabind's tag as their second upvalue; the program's own C closures
    // may keep other light userdata there.
    const bool tagged = luabind::detail::is_luabind_function(L, index);
    if (!lua_getupvalue(L, index, 1))
        return;
    if (tagged && lua_type(L, -1) == LUA_TUSERDATA) {
        if (const auto *storage = static_cast<const void *const *>(lua_touserdata(L, -1)); storage && *storage)
            *out << *storage;
    } else if (lua_iscfunction(L, -1)) {
        functionObjects(L, -1, out, depth + 1);
    }
    lua_pop(L, 1);
}

void nameFunctionObjects(lua_State *L, int index, const QString &name)
{
    QList<const void *> found;
    functionObjects(L, index, &found);
    for (const void *f : std::as_const(found))
        if (!counts->names[f].contains(name))
            counts->names[f] << name;
}

// In front of a global function of plain C or of Lua: counts, then calls it with what
// it was given (and lets it yield, as the function itself may). A level
// argument (getfenv, setfenv) is one deeper from inside this entry.
int continueCall(lua_State *L)
{
    return lua_gettop(L);
}
int countedCall(lua_State *L)
{
    if (counts)
        counts->plainHit.insert(int(lua_tointeger(L, lua_upvalueindex(2))));
    if (lua_toboolean(L, lua_upvalueindex(3))) {
        if (lua_gettop(L) == 0)
            lua_pushinteger(L, 2);
        else if (lua_type(L, 1) == LUA_TNUMBER && lua_tonumber(L, 1) >= 1) {
            lua_pushnumber(L, lua_tonumber(L, 1) + 1);
            lua_replace(L, 1);
        }
    }
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_callk(L, arguments, LUA_MULTRET, 0, &continueCall);
    return lua_gettop(L);
}

// Pushes the table holding the global "name" or "table.name", then its
// value; two nils when there is no such table.
void pushGlobal(lua_State *L, const QString &name, QString *field)
{
    const int dot = int(name.indexOf(QLatin1Char('.')));
    if (dot < 0) {
        lua_pushglobaltable(L);
        *field = name;
    } else {
        lua_getglobal(L, name.left(dot).toUtf8().constData());
        *field = name.mid(dot + 1);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, -1, field->toUtf8().constData());
}

} // namespace

QStringList fuzzCoverageNames(const QScriptReflection &reflection)
{
    QStringList names;
    for (const QScriptClassInfo &c : reflection.classes)
        for (const QScriptMemberInfo &m : c.members)
            names << c.name + QLatin1Char('.') + m.name;
    for (const QScriptGlobalInfo &g : reflection.globals)
        if (g.type == QLatin1String("function"))
            names << QStringLiteral("global.") + g.name;
    names << qtSlotConnection;
    names.sort();
    return names;
}

FuzzCoverage::FuzzCoverage(lua_State *L)
{
    delete counts;
    counts = new Counts;
    const QScriptReflection reflection = reflectScriptState(L);
    const int top = lua_gettop(L);
    QHash<QString, const luabind::detail::class_rep *> classes;
    if (luabind::detail::class_registry *registry = luabind::detail::class_registry::get_registry(L))
        for (const auto &entry : registry->get_classes())
            if (entry.second && entry.second->name())
                classes.insert(QString::fromUtf8(entry.second->name()), entry.second);
    for (const QScriptClassInfo &c : reflection.classes) {
        const luabind::detail::class_rep *crep = classes.value(c.name);
        if (!crep)
            continue;
        crep->get_table(L);
        crep->get_default_table(L);
        for (const QScriptMemberInfo &m : c.members) {
            const QByteArray key = m.name.toUtf8();
            const QString name = c.name + QLatin1Char('.') + m.name;
            // Members in the class's table, its own functions and the
            // constructor in its default table.
            for (const int table : {-2, -1}) {
                lua_getfield(L, table, key.constData());
                nameFunctionObjects(L, -1, name);
                lua_pop(L, 1);
            }
        }
        lua_settop(L, top);
    }
    for (const QScriptGlobalInfo &g : reflection.globals) {
        if (g.type != QLatin1String("function"))
            continue;
        const QString name = QStringLiteral("global.") + g.name;
        QString field;
        pushGlobal(L, g.name, &field);
        QList<const void *> found;
        functionObjects(L, -1, &found);
        if (!found.isEmpty()) {
            nameFunctionObjects(L, -1, name);
            if (g.name == QLatin1String("connect"))
                counts->connect = found.first();
        } else if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, -1);
            lua_pushinteger(L, counts->plainGlobals.size());
            lua_pushboolean(L, g.name == QLatin1String("getfenv") || g.name == QLatin1String("setfenv"));
            lua_pushcclosure(L, &countedCall, 3);
            lua_setfield(L, -3, field.toUtf8().constData());
            counts->plainGlobals << name;
        }
        lua_settop(L, top);
    }
    setLuaBoundCallObserver(&observe);
}

FuzzCoverage::~FuzzCoverage()
{
    setLuaBoundCallObserver(nullptr);
    delete counts;
    counts = nullptr;
}

QSet<QString> FuzzCoverage::ran() const
{
    QSet<QString> names;
    if (!counts)
        return names;
    for (const void *f : std::as_const(counts->hit))
        for (const QString &name : counts->names.value(f))
            names.insert(name);
    for (const int i : std::as_const(counts->plainHit))
        names.insert(counts->plainGlobals.value(i));
    if (counts->qtSlot)
        names.insert(qtSlotConnection);
    names.remove(QString());
    return names;
}

bool FuzzCoverage::write(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QStringList names = ran().values();
    names.sort();
    for (const QString &name : std::as_const(names))
        file.write(name.toUtf8() + '\n');
    return file.error() == QFileDevice::NoError;
}
