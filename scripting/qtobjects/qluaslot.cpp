#include "qtobjects/qluaslot.h"

#include "qtobjects/qluaitems.h"
#include "qtobjects/qluanoloop.h"

#include "qtobjects/qluaobjects.h"
#include "values/qluaenums.h"
#include "values/qluavalues.h"

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <QListWidgetItem>
#include <QMouseEvent>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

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

// The registry key of a state's member caller.
const char memberCallerKey = 0;

// What a slot standing for a Qt slot runs: receiver:name(arguments...), or
// receiver.name = argument for a setter. In Lua, so that the watchdog's
// count hook runs between the calls of a chain; the chunk sees no global a
// script could replace.
const char memberCaller[] = "return function(object, name, setter, ...)\n"
                            "  if setter then object[name] = ... return end\n"
                            "  return object[name](object, ...)\n"
                            "end";

// How the errors raised at the member caller's call begin; a slot names the
// script's connect instead.
const char memberCallerName[] = "=connect";
const char memberCallerPosition[] = "connect:";

int makeMemberCaller(lua_State *L)
{
    if (luaL_loadbufferx(L, memberCaller, sizeof memberCaller - 1, memberCallerName, "t") != LUA_OK)
        return lua_error(L);
    lua_call(L, 0, 1);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &memberCallerKey);
    return 1;
}

} // namespace

int QLuaSlot::s_depth = 0;
int QLuaSlot::s_loopLevel = 0;

namespace {

// How many event loops run on the program's thread now, one inside another.
int currentLoopLevel()
{
    const QThread *thread = QThread::currentThread();
    return thread ? thread->loopLevel() : 0;
}

} // namespace

// The count of the chain a slot's call belongs to, taken back when the call
// returns. A call from an event loop started inside a chain (a dialog's exec,
// the question to stop the run) begins a chain of its own, and so does a
// single shot, whichever loop delivers it: the calls waiting below in the
// outer chain cannot go on until it returns, and none of them led to it.
class QLuaSlot::ChainCount
{
public:
    explicit ChainCount(bool ownChain)
        : m_depth(s_depth)
        , m_loopLevel(s_loopLevel)
    {
        const int level = currentLoopLevel();
        if (ownChain || level != s_loopLevel) {
            s_depth = 0;
            s_loopLevel = level;
        }
    }
    ~ChainCount()
    {
        s_depth = m_depth;
        s_loopLevel = m_loopLevel;
    }
    ChainCount(const ChainCount &) = delete;
    ChainCount &operator=(const ChainCount &) = delete;

private:
    int m_depth;
    int m_loopLevel;
};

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

QLuaSlot::QLuaSlot(lua_State *L, int caller, QObject *receiver, const QString &signature, const QByteArray &member,
                   bool setter, const QByteArray &where)
    : m_callback(L, caller)
    , m_name(nameOf(signature))
    , m_signature(signature)
    , m_nameBytes(m_name.toUtf8())
    , m_deleteAfterCall(false)
    , m_receiver(receiver)
    , m_member(true)
    , m_memberName(member)
    , m_setter(setter)
    , m_where(where)
{
}

QLuaSlot::~QLuaSlot() = default;

void QLuaSlot::pushMemberCaller(lua_State *L)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &memberCallerKey);
    if (lua_type(L, -1) == LUA_TFUNCTION)
        return;
    lua_pop(L, 1);
    lua_pushcfunction(L, &makeMemberCaller);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK)
        throw std::runtime_error(popLuaError(L).toStdString());
}

bool QLuaSlot::admitsConnection(const QObject *sender, const QByteArray &signal) const
{
    for (const Source &source : m_sources)
        if (source.sender.data() == sender && source.signal == signal)
            return source.count < luaMostRepeatedConnections;
    return true;
}

void QLuaSlot::countConnection(QObject *sender, const QByteArray &signal)
{
    m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                   [](const Source &source) { return source.sender.isNull(); }),
                    m_sources.end());
    for (Source &source : m_sources) {
        if (source.sender.data() == sender && source.signal == signal) {
            ++source.count;
            return;
        }
    }
    m_sources.push_back(Source{sender, signal, 1});
}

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
QLuaCallback::Outcome QLuaSlot::call(PushArgs &pushArgs)
{
    if (!m_member)
        return m_callback.call(m_nameBytes.constData(), QLuaCallback::CallMethod, false, pushArgs);
    // Qt sends signals from inside destructors: a receiver going is called
    // no more.
    QObject *receiver = m_receiver.data();
    if (!receiver || luaDying(receiver))
        return QLuaCallback::Outcome();
    QLuaCallback::Outcome outcome = m_callback.call(
        m_nameBytes.constData(), QLuaCallback::CallMethod, false, [this, receiver, &pushArgs](lua_State *L) {
            pushQObject(L, receiver);
            lua_pushlstring(L, m_memberName.constData(), size_t(m_memberName.size()));
            lua_pushboolean(L, m_setter);
            const int count = pushArgs(L);
            return count < 0 ? count : count + 3;
        });
    // "connect:2: ..." names the member caller's line.
    const QLatin1String caller(memberCallerPosition);
    const qsizetype end = outcome.error.indexOf(QLatin1String(": "));
    if (!m_where.isEmpty() && outcome.error.startsWith(caller) && end > 0)
        outcome.error = QString::fromUtf8(m_where) + outcome.error.mid(end + 2);
    return outcome;
}

template <class PushArgs>
void QLuaSlot::dispatch(PushArgs &&pushArgs)
{
    // The handler may dispose of this slot (deleting its sender): the slot
    // then lives on until the event loop deletes it.
    ++m_running;
    QLuaCallback::Outcome outcome;
    const ChainCount chain(m_deleteAfterCall);
    if (s_depth >= luaMostSignalDepth) {
        const QString what = m_member ? m_name : QStringLiteral("the handler of %1").arg(m_name);
        outcome.error = QStringLiteral("signals and the slots they call nest at most %1 deep: %2 was not called")
                            .arg(luaMostSignalDepth)
                            .arg(what);
        // The line that connected a Qt slot; for a handler, the line of the
        // Lua call that sent the signal again.
        lua_State *L = m_callback.state();
        const QByteArray where =
            m_member ? m_where : QByteArray::fromStdString(L ? luaScriptPosition(L) : std::string());
        outcome.error.prepend(QString::fromUtf8(where));
    } else {
        ++s_depth;
        // Qt goes on with the sender (a focus change, a click) when the
        // handler returns: what the handler lets go is deleted after. A
        // view's signal: what the handler frees of its items waits until the
        // code that sent it has returned.
        const QLuaSignalCall signalCall(sender());
        const QLuaItemDelivery delivery(sender(), m_nameBytes.constData(), false);
        // Qt sends destroyed from inside the sender's destructor.
        const QLuaNoLoop noLoop(m_name == QLatin1String("destroyed") ? luaNoLoopDeleting : nullptr);
        outcome = call(pushArgs);
        --s_depth;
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
