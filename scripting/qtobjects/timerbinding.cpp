#include "qtobjects/qtobjectbinding.h"

#include "qtobjects/qluaconnect.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaslot.h"
#include "values/qluamemory.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QTimer>

namespace {

const char timeoutSignature[] = "timeout()";

// What one pending Timer.singleShot holds (its slot, Qt's single-shot timer
// object and connection, the timer's entry, the charge's own records),
// rounded up from what Qt 6 objects of those kinds take.
constexpr qint64 pendingShotBytes = 2048;

void initTimer(const luabind::argument &self)
{
    adoptQObject(self, new QTimer);
}

void initTimerWithParent(const luabind::argument &self, QObject *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QTimer(parent));
}

// The slot belongs to the state's scope: closing the state deletes it, and
// with it Qt's pending call.
void singleShot(int msec, const luabind::object &callback)
{
    lua_State *L = callback.interpreter();
    // A pending shot holds its slot until it fires, and Qt's timer object,
    // the timer's entry and the connection between them: charged at what
    // they take together. Checked before the slot is made: the reference it
    // takes grows Lua's registry, and a Lua allocation failing inside its
    // constructor would leave the slot half made.
    const qint64 registryGrowth = 16 * qint64(lua_rawlen(L, LUA_REGISTRYINDEX)) + 1024;
    if (!luaMemoryFits(L, pendingShotBytes + registryGrowth))
        luaRaiseError(L, "not enough memory");
    callback.push(L);
    auto *slot = new QLuaSlot(L, -1, QStringLiteral("lqtimer_singleShot"), true);
    lua_pop(L, 1);
    QLuaStateScope *scope = QLuaStateScope::of(L);
    if (!scope || !scope->token() || !scope->token()->state) {
        delete slot;
        return;
    }
    try {
        luaChargeObject(L, slot, "object", pendingShotBytes);
    } catch (...) {
        delete slot;
        throw;
    }
    slot->setParent(scope);
    QTimer::singleShot(msec, slot, "1general_slot()");
}

void startWith(QTimer &timer, int msec)
{
    timer.start(msec);
}

void startTimer(QTimer &timer)
{
    timer.start();
}

void stopTimer(QTimer &timer)
{
    timer.stop();
}

int intervalOf(const QTimer &timer)
{
    return timer.interval();
}

void setIntervalOf(QTimer &timer, int msec)
{
    timer.setInterval(msec);
}

bool isActive(const QTimer &timer)
{
    return timer.isActive();
}

bool isSingleShot(const QTimer &timer)
{
    return timer.isSingleShot();
}

void setSingleShot(QTimer &timer, bool single)
{
    timer.setSingleShot(single);
}

int timerIdOf(const QTimer &timer)
{
    return timer.timerId();
}

luabind::object timeoutOf(QTimer &timer, lua_State *L)
{
    pushSignalProperty(L, &timer, timeoutSignature);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

void setTimeoutOf(QTimer &timer, const luabind::object &value)
{
    lua_State *L = value.interpreter();
    value.push(L);
    setSignalProperty(L, &timer, timeoutSignature, -1);
    lua_pop(L, 1);
}

} // namespace

luabind::scope bindTimer()
{
    using luabind::class_;
    using luabind::def;
    return class_<QTimer, QObject>("Timer")
        .scope[def("singleShot", &singleShot)]
        .def("__init", &initTimer)
        .def("__init", &initTimerWithParent)
        .def("start", &startWith)
        .def("start", &startTimer)
        .def("stop", &stopTimer)
        .property("interval", &intervalOf, &setIntervalOf)
        .property("isActive", &isActive)
        .property("isSingleShot", &isSingleShot, &setSingleShot)
        .property("timerId", &timerIdOf)
        .property("timeout", &timeoutOf, &setTimeoutOf);
}

void openQtObjects(lua_State *L)
{
    QLuaStateScope::open(L);
    openEmitSignal(L);
}
