#include "qtobjects/qluaslot.h"

#include "qtobjects/qluaitems.h"

#include "qtobjects/qluaobjects.h"
#include "values/qluavalues.h"

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <QListWidgetItem>
#include <QMouseEvent>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

QString nameOf(const QString &signature)
{
    const qsizetype open = signature.indexOf(QLatin1Char('('));
    return open < 0 ? signature : signature.left(open);
}

QByteArray memberText(const QString &signature, const char *format)
{
    const qsizetype open = signature.indexOf(QLatin1Char('('));
    const QString arguments = open < 0 ? signature : signature.mid(open);
    return QString::fromLatin1(format).arg(arguments).toLatin1();
}

// How soon a single shot held off tries again.
constexpr int retryMilliseconds = 50;

template <class T>
void pushValue(lua_State *L, const T &value)
{
    luabind::object(L, value).push(L);
}

} // namespace

QLuaSlot::QLuaSlot(lua_State *L, int index, const QString &signature, bool deleteAfterCall)
    : m_callback(L, index)
    , m_name(nameOf(signature))
    , m_signature(signature)
    , m_nameBytes(m_name.toUtf8())
    , m_deleteAfterCall(deleteAfterCall)
{
}

QLuaSlot::QLuaSlot(const QString &signature, bool deleteAfterCall)
    : m_signature(signature)
    , m_deleteAfterCall(deleteAfterCall)
{
}

QLuaSlot::~QLuaSlot() = default;

bool QLuaSlot::pushCallback(lua_State *L) const
{
    return m_callback.push(L);
}

void QLuaSlot::setCallback(lua_State *L, int index)
{
    m_callback.reset(L, index);
}

QByteArray QLuaSlot::slotSignature() const
{
    return memberText(m_signature, "1general_slot%1");
}

QByteArray QLuaSlot::signalSignature() const
{
    return memberText(m_signature, "2general_signal%1");
}

void QLuaSlot::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // A handler may end the object holding this slot while the slot runs it.
    if (m_running > 0)
        deleteLater();
    else
        delete this;
}

template <class PushArgs>
void QLuaSlot::dispatch(PushArgs &&pushArgs)
{
    // The handler may dispose of this slot (deleting its sender): the slot
    // then lives on until the event loop deletes it.
    ++m_running;
    QLuaCallback::Outcome outcome;
    {
        // Qt goes on with the sender (a focus change, a click) when the
        // handler returns: what the handler lets go is deleted after. A
        // view's signal: what the handler frees of its items waits until the
        // code that sent it has returned.
        const QLuaSignalCall signalCall(sender());
        const QLuaItemDelivery delivery(sender(), m_nameBytes.constData(), false);
        outcome = m_callback.call(m_nameBytes.constData(), QLuaCallback::CallMethod, false, pushArgs);
    }
    --m_running;
    // The code that emitted the signal never sees the error; the author does.
    if (!outcome.error.isNull()) {
        lua_State *L = m_callback.state();
        if (QLuaStateScope *scope = L ? QLuaStateScope::of(L) : nullptr)
            scope->reportLostError(outcome.error);
    }
    // A single shot due while the watchdog asks runs once it has its answer.
    if (outcome.later && m_deleteAfterCall && !m_disposed) {
        QTimer::singleShot(retryMilliseconds, this, [this] { general_slot(); });
        return;
    }
    if (m_deleteAfterCall && !m_disposed) {
        m_disposed = true;
        deleteLater();
    }
}

void QLuaSlot::general_slot()
{
    dispatch([](lua_State *) { return 0; });
}

void QLuaSlot::general_slot(char value)
{
    dispatch([value](lua_State *L) {
        lua_pushinteger(L, static_cast<signed char>(value));
        return 1;
    });
}

void QLuaSlot::general_slot(short value)
{
    dispatch([value](lua_State *L) {
        lua_pushinteger(L, value);
        return 1;
    });
}

void QLuaSlot::general_slot(int value)
{
    dispatch([value](lua_State *L) {
        lua_pushinteger(L, value);
        return 1;
    });
}

void QLuaSlot::general_slot(double value)
{
    dispatch([value](lua_State *L) {
        lua_pushnumber(L, value);
        return 1;
    });
}

void QLuaSlot::general_slot(bool value)
{
    dispatch([value](lua_State *L) {
        lua_pushboolean(L, value);
        return 1;
    });
}

void QLuaSlot::general_slot(QString value)
{
    dispatch([&value](lua_State *L) {
        pushQString(L, value);
        return 1;
    });
}

void QLuaSlot::general_slot(QListWidgetItem *item)
{
    dispatch([item](lua_State *L) {
        pushItem(L, item);
        return 1;
    });
}

void QLuaSlot::general_slot(QListWidgetItem *item, QListWidgetItem *other)
{
    dispatch([item, other](lua_State *L) {
        pushItem(L, item);
        pushItem(L, other);
        return 2;
    });
}

void QLuaSlot::general_slot(QTreeWidgetItem *item)
{
    dispatch([item](lua_State *L) {
        pushItem(L, item);
        return 1;
    });
}

void QLuaSlot::general_slot(QTreeWidgetItem *item, QTreeWidgetItem *other)
{
    dispatch([item, other](lua_State *L) {
        pushItem(L, item);
        pushItem(L, other);
        return 2;
    });
}

void QLuaSlot::general_slot(QTreeWidgetItem *item, int column)
{
    dispatch([item, column](lua_State *L) {
        pushItem(L, item);
        lua_pushinteger(L, column);
        return 2;
    });
}

void QLuaSlot::general_slot(int a, int b)
{
    dispatch([a, b](lua_State *L) {
        lua_pushinteger(L, a);
        lua_pushinteger(L, b);
        return 2;
    });
}

void QLuaSlot::general_slot(int a, int b, int c, int d)
{
    dispatch([a, b, c, d](lua_State *L) {
        lua_pushinteger(L, a);
        lua_pushinteger(L, b);
        lua_pushinteger(L, c);
        lua_pushinteger(L, d);
        return 4;
    });
}

void QLuaSlot::general_slot(QTableWidgetItem *item)
{
    dispatch([item](lua_State *L) {
        pushItem(L, item);
        return 1;
    });
}

void QLuaSlot::general_slot(QTableWidgetItem *item, QTableWidgetItem *other)
{
    dispatch([item, other](lua_State *L) {
        pushItem(L, item);
        pushItem(L, other);
        return 2;
    });
}

void QLuaSlot::general_slot(qint64 value)
{
    general_slot(static_cast<int>(static_cast<quint32>(value)));
}

void QLuaSlot::general_slot(QDate value)
{
    dispatch([&value](lua_State *L) {
        pushValue(L, value);
        return 1;
    });
}

void QLuaSlot::general_slot(QTime value)
{
    dispatch([&value](lua_State *L) {
        pushValue(L, value);
        return 1;
    });
}

void QLuaSlot::general_slot(QDateTime value)
{
    dispatch([&value](lua_State *L) {
        pushValue(L, value);
        return 1;
    });
}

void QLuaSlot::general_slot(QWidget *widget, QWidget *other)
{
    dispatch([widget, other](lua_State *L) {
        pushQObject(L, widget);
        pushQObject(L, other);
        return 2;
    });
}

void QLuaSlot::general_slot(QWidget *widget)
{
    dispatch([widget](lua_State *L) {
        pushQObject(L, widget);
        return 1;
    });
}

void QLuaSlot::general_slot(int value, bool flag)
{
    dispatch([value, flag](lua_State *L) {
        lua_pushinteger(L, value);
        lua_pushboolean(L, flag);
        return 2;
    });
}

void QLuaSlot::general_slot(qint64 a, qint64 b)
{
    general_slot(static_cast<int>(static_cast<quint32>(a)), static_cast<int>(static_cast<quint32>(b)));
}

void QLuaSlot::general_slot(int value, QString text)
{
    dispatch([value, &text](lua_State *L) {
        lua_pushinteger(L, value);
        pushQString(L, text);
        return 2;
    });
}

void QLuaSlot::general_slot(QSize value)
{
    dispatch([&value](lua_State *L) {
        pushValue(L, value);
        return 1;
    });
}

void QLuaSlot::general_slot(Qt::Orientation value)
{
    general_slot(static_cast<int>(value));
}

void QLuaSlot::general_slot(const QMouseEvent *event)
{
    // The event lives for this call only: the Lua value is cut off from it
    // when the call returns.
    QLuaTransient holder;
    dispatch([event, &holder](lua_State *L) {
        if (!event) {
            lua_pushnil(L);
            return 1;
        }
        holder.watch(pushTransient(L, const_cast<QMouseEvent *>(event)));
        return 1;
    });
    holder.invalidate();
}

QLuaSlotHandle::QLuaSlotHandle(QLuaSlot *slot)
    : m_slot(slot, [](QLuaSlot *s) { s->dispose(); })
{
}
