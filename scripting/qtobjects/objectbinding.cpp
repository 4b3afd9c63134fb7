#include "qtobjects/qtobjectbinding.h"

#include "qtobjects/qluacallback.h"
#include "qtobjects/qluaeventfilter.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaobjecttree.h"
#include "values/qluadocumentcost.h"
#include "values/qluaenums.h"
#include "values/qluatexts.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <lua.hpp>

#include <QMetaProperty>
#include <QVariant>
#include <QWidget>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

void initObject(const luabind::argument &self)
{
    adoptQObject(self, new QObject);
}

void initObjectWithParent(const luabind::argument &self, QObject *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QObject(parent));
}

QString objectName(const QObject &object)
{
    return object.objectName();
}

void setObjectName(QObject &object, const QString &name, lua_State *L)
{
    luaEnterText(L, &object, "objectName", "Object", "objectName", name);
    object.setObjectName(name);
}

QObject *parentOf(const QObject &object)
{
    return object.parent();
}

void setParentOf(QObject &object, QObject *parent, lua_State *L)
{
    luaMoveObject(L, &object, parent);
}

void installFilter(QObject &object, QObject *filter)
{
    if (filter)
        object.installEventFilter(filter);
}

void removeFilter(QObject &object, QObject *filter)
{
    if (filter)
        object.removeEventFilter(filter);
}

int startTimerOf(QObject &object, int interval, lua_State *L)
{
    QLuaStateScope *scope = QLuaStateScope::of(L);
    return scope ? scope->startTimer(L, object, interval) : object.startTimer(interval);
}

void killTimerOf(QObject &object, int id, lua_State *L)
{
    if (QLuaStateScope *scope = QLuaStateScope::of(L))
        scope->killTimer(object, id);
    else
        object.killTimer(id);
}

// How the script's class binds name as a property (TextEdit's
// wordWrapMode, where Qt declares none; TableWidget's columnCount, where Qt
// declares one too): not at all, to read, or to read and set.
QLuaBoundProperty boundMember(lua_State *L, QObject &object, const char *name)
{
    if (!lua_checkstack(L, 8))
        return QLuaBoundProperty::None;
    const int top = lua_gettop(L);
    pushQObject(L, &object);
    const QLuaBoundProperty found = luaBoundProperty(L, -1, name);
    lua_settop(L, top);
    return found;
}

// object[name] or object[name] = value, in Lua, with the member's own
// checks; its error is raised again as this call's.
int memberGet(lua_State *L)
{
    lua_gettable(L, 1);
    return 1;
}
int memberSet(lua_State *L)
{
    lua_settable(L, 1);
    return 0;
}
void accessMember(lua_State *L, QObject &object, const char *name, const luabind::object *value)
{
    // The state's message handler tells an argument error in Lua's terms.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luaMessageHandlerKey);
    const int handler = lua_type(L, -1) == LUA_TFUNCTION ? lua_gettop(L) : 0;
    if (!handler)
        lua_pop(L, 1);
    lua_pushcfunction(L, value ? &memberSet : &memberGet);
    pushQObject(L, &object);
    lua_pushstring(L, name);
    if (value)
        value->push(L);
    const int status = lua_pcall(L, value ? 3 : 2, value ? 0 : 1, handler);
    if (handler)
        lua_remove(L, handler);
    if (status != LUA_OK) {
        const QString message = popLuaError(L);
        if (hasLuaPosition(message))
            throw QLuaPositionedError(message.toStdString());
        throw std::runtime_error(message.toStdString());
    }
}

// luabind hands a nil name on as a null pointer, which Qt would read.
void requireName(const char *name, const char *member)
{
    if (!name)
        throw std::runtime_error(std::string(member) + ": the property's name is nil");
}

luabind::object propertyOf(QObject &object, const char *name, lua_State *L)
{
    requireName(name, "property");
    if (object.metaObject()->indexOfProperty(name) < 0 && !object.property(name).isValid()
        && boundMember(L, object, name) != QLuaBoundProperty::None) {
        accessMember(L, object, name, nullptr);
    } else {
        // A document's whole text is written out by the getter.
        luaRequirePropertyOutput(L, object, name);
        const QVariant value = object.property(name);
        // No such property (or one holding nothing) reads as nil.
        if (value.isValid())
            variantToLua(L, value);
        else
            lua_pushnil(L);
    }
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

// The kind of Lua value a property of Qt's type takes: a boolean, a number,
// a string, or none of these (LUA_TNONE).
int luaKindOf(const QMetaProperty &property)
{
    if (property.isEnumType())
        return LUA_TNUMBER;
    switch (property.typeId()) {
    case QMetaType::Bool:
        return LUA_TBOOLEAN;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return LUA_TNUMBER;
    case QMetaType::QString:
        return LUA_TSTRING;
    default:
        return LUA_TNONE;
    }
}

// The value a bound member gets for setProperty(name, value): a boolean,
// number or string of another kind than the Qt property of that name takes
// converted as Qt would convert it ("5" to 5, an enumeration's or flag
// set's names to their number, checked as luaCheckPropertyEnum checks
// them); anything else as it came, for the member to take or refuse.
luabind::object memberValue(lua_State *L, const QObject &object, const char *name, const luabind::object &value)
{
    const QMetaObject *meta = object.metaObject();
    const int index = meta->indexOfProperty(name);
    const int given = luabind::type(value);
    if (index < 0 || (given != LUA_TBOOLEAN && given != LUA_TNUMBER && given != LUA_TSTRING))
        return value;
    const QMetaProperty property = meta->property(index);
    const int wanted = luaKindOf(property);
    if (wanted == LUA_TNONE || wanted == given)
        return value;
    value.push(L);
    QVariant variant = luaToVariant(L, -1);
    lua_pop(L, 1);
    if (property.isEnumType()) {
        variant = luaCheckPropertyEnum(&object, name, variant);
    } else {
        QVariant converted = variant;
        if (!converted.convert(property.metaType()))
            return value;
        variant = converted;
    }
    variantToLua(L, variant);
    luabind::object converted(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return converted;
}

// A name the script's class binds as a property is set through its member,
// with the member's rules (its checks, bounds, weighing and charges),
// whether Qt declares a property of that name or not: setProperty is no way
// around them, any more than a connected Qt slot or a constructor table is.
// A member bound only to read is set by no route ("is read-only", as an
// assignment says). Any other name: a dynamic property sends an event a
// script's filters may see; a declared text property is held to the bound
// of the member that sets it, an enumeration or flag set to its declared
// values.
bool setPropertyOf(QObject &object, const char *name, const luabind::object &value)
{
    requireName(name, "setProperty");
    lua_State *L = value.interpreter();
    if (boundMember(L, object, name) != QLuaBoundProperty::None) {
        const luabind::object given = memberValue(L, object, name, value);
        accessMember(L, object, name, &given);
        return true;
    }
    value.push(L);
    QVariant variant = luaToVariant(L, -1);
    lua_pop(L, 1);
    luaCheckPropertyText(L, &object, name, variant);
    variant = luaCheckPropertyEnum(&object, name, variant);
    if (object.isWidgetType() && std::strcmp(name, "styleSheet") == 0 && variant.typeId() == QMetaType::QString)
        luaCheckStyleSheetReach(static_cast<QWidget *>(&object), variant.toString().size(), "Widget", "styleSheet");
    // Each property name holds its value (a dynamic one its name too).
    const QByteArray part = QByteArray("property ") + name;
    luaChargeObject(L, &object, part.constData(),
                    variant.isValid() ? luaTextBytes(QString::fromUtf8(name)) + luaVariantBytes(variant) + 64 : 0);
    QLuaCallGuard guard(L);
    const bool declared = object.setProperty(name, variant);
    guard.finish();
    return declared;
}

QObject *eventFilterOf(QObject &object)
{
    return &object;
}

// A bound object is installed itself (the filters of the event classes); any
// other value gets a filter of every event calling it.
void setLuaEventFilter(QObject &object, const luabind::object &value)
{
    lua_State *L = value.interpreter();
    if (luabind::type(value) == LUA_TUSERDATA) {
        QObject *filter = nullptr;
        try {
            filter = luabind::object_cast_nothrow<QObject *>(value).get_value_or(nullptr);
        } catch (const std::exception &) {
            filter = nullptr;
        }
        if (filter) {
            object.installEventFilter(filter);
            return;
        }
    }
    value.push(L);
    QObject *filter = makeLuaEventFilter<QEvent>(L, -1);
    lua_pop(L, 1);
    object.installEventFilter(filter);
}

QStringList dynamicPropertyNames(const QObject &object)
{
    QStringList names;
    for (const QByteArray &name : object.dynamicPropertyNames())
        names << QString::fromUtf8(name);
    return names;
}

} // namespace

luabind::scope bindObject()
{
    using luabind::class_;
    return class_<QObject>("Object")
        .def("__init", &initObject)
        .def("__init", &initObjectWithParent)
        .def("installEventFilter", &installFilter)
        .def("removeEventFilter", &removeFilter)
        .def("killTimer", &killTimerOf)
        .def("setParent", &setParentOf)
        .def("property", &propertyOf)
        .def("setProperty", &setPropertyOf)
        .def("startTimer", &startTimerOf)
        .property("objectName", &objectName, &setObjectName)
        .property("parent", &parentOf, &setParentOf)
        .property("eventFilter", &eventFilterOf, &setLuaEventFilter)
        .property("dynamicPropertyNames", &dynamicPropertyNames);
}
