#include "qtobjects/qtobjectbinding.h"

#include "qtobjects/qluaeventfilter.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaobjecttree.h"
#include "values/qluadocumentcost.h"
#include "values/qluaenums.h"
#include "values/qluatexts.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QVariant>
#include <QWidget>

#include <cstring>

namespace {

void initObject(const luabind::argument &self)
{
    adoptQObject(self, new QObject);
}

void initObjectWithParent(const luabind::argument &self, QObject *parent)
{
    luaAdmitNewChild(parent, false);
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

int startTimerOf(QObject &object, int interval)
{
    return object.startTimer(interval);
}

void killTimerOf(QObject &object, int id)
{
    object.killTimer(id);
}

luabind::object propertyOf(const QObject &object, const char *name, lua_State *L)
{
    // A document's whole text is written out by the getter.
    luaRequirePropertyOutput(L, object, name);
    variantToLua(L, object.property(name));
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

// A dynamic property sends an event a script's filters may see. A declared
// text property is held to the bound of the member that sets it.
bool setPropertyOf(QObject &object, const char *name, const luabind::object &value)
{
    lua_State *L = value.interpreter();
    value.push(L);
    const QVariant variant = luaToVariant(L, -1);
    lua_pop(L, 1);
    luaCheckPropertyText(L, &object, name, variant);
    luaCheckPropertyNumber(&object, name, variant);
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
