#ifndef QLUAEVENTFILTER_H
#define QLUAEVENTFILTER_H

#include "qtobjects/qluacallback.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaobjecttree.h"

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <type_traits>

class QInputEvent;

// Hands the events of one kind that reach the objects it watches to a Lua
// handler: a function (watched, event), or a table holding a bound object and
// a function or method name (object, watched, event). The handler's boolean
// true stops the event. A Lua error stays inside the filter (the event goes on
// as Qt would deliver it) and is raised again by the bound call that led to
// the event. The filter belongs to the scope of its state and goes when the
// state closes; until then, a closed state is never called.
class QLuaEventFilterBase : public QObject
{
public:
    // The handler is the value at index of L.
    QLuaEventFilterBase(lua_State *L, int index);

protected:
    template <class T>
    bool callHandler(QObject *watched, T *event)
    {
        QLuaTransient holder;
        // Outlives the call's bracket: what waited for the call's end goes
        // after Qt's frame is done with its lists.
        const QLuaWidgetListsHeld lists(event);
        // Qt delivers the event to watched when the filter returns.
        QLuaQtCall qtCall(watched);
        struct Running
        {
            QLuaEventFilterBase *filter;
            explicit Running(QLuaEventFilterBase *f)
                : filter(f)
            {
                ++filter->m_calls;
            }
            ~Running()
            {
                if (--filter->m_calls == 0 && !filter->m_blocking.isEmpty())
                    filter->handlerReturned();
            }
        } running(this);
        const QLuaPaintingWindow painting(event->type() == QEvent::Paint ? watched : nullptr);
        const QLuaCallback::Outcome outcome
            = m_handler.call("", QLuaCallback::CallNothing, true, [watched, event, &holder](lua_State *L) {
                  pushQObject(L, watched);
                  holder.watch(pushTransient(L, event));
                  return 2;
              });
        // The event is Qt's and lives for this call only.
        holder.invalidate();
        if (!outcome.error.isNull())
            reportError(outcome.error);
        return outcome.error.isNull() && outcome.result;
    }

    // Calls the handler with an event of type for watched once the event
    // loop runs again and no call of the handler runs, if both are still
    // there; what it answers stops nothing. Of the types given meanwhile the
    // latest is told, and only when it is not the one told last: a handler
    // that runs a dialog at each event would otherwise be told of its own
    // dialog's block and unblock without end.
    void callLater(QObject *watched, QEvent::Type type);

private:
    void reportError(const QString &message);
    void postTelling(const QObject *key);
    void tell(const QObject *key);
    void handlerReturned();

    // What callLater has to tell an object.
    struct WindowBlocking
    {
        QPointer<QObject> object; // null once it is gone
        QEvent::Type latest = QEvent::None;
        QEvent::Type told = QEvent::None;
        bool posted = false;  // a telling waits in the event loop
        bool waiting = false; // one came while a handler ran
    };

    QLuaCallback m_handler;
    QHash<const QObject *, WindowBlocking> m_blocking;
    int m_calls = 0; // calls of the handler running
};

class QHideEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QShowEvent;
class QTimerEvent;
class QWheelEvent;

// Whether Qt sends event from the middle of its own change of an object tree
// or a window: a child added, polished or removed, a parent changing, a
// native window made or replaced, a widget polished. A filter that moved
// or installed objects then would break the lists Qt is walking: these are
// not the script's to see.
bool luaQtBookkeeping(const QEvent *event);

// Whether Qt sends event from inside a walk over its list of windows (a
// window blocked or unblocked by a modal one): a window made or freed then,
// by a dialog's exec or a deletion, would leave Qt walking a list it no
// longer holds. A filter sees these after the walk (callLater).
bool luaQtWalksWindows(const QEvent *event);

// Which events a filter of T hands to Lua.
template <class T>
bool luaFilterHandles(QEvent *event);
template <> bool luaFilterHandles<QEvent>(QEvent *event);
template <> bool luaFilterHandles<QInputEvent>(QEvent *event);
template <> bool luaFilterHandles<QKeyEvent>(QEvent *event);
template <> bool luaFilterHandles<QMouseEvent>(QEvent *event);
template <> bool luaFilterHandles<QWheelEvent>(QEvent *event);
template <> bool luaFilterHandles<QPaintEvent>(QEvent *event);
template <> bool luaFilterHandles<QTimerEvent>(QEvent *event);
template <> bool luaFilterHandles<QResizeEvent>(QEvent *event);
template <> bool luaFilterHandles<QShowEvent>(QEvent *event);
template <> bool luaFilterHandles<QHideEvent>(QEvent *event);

template <class T>
class QLuaEventFilter : public QLuaEventFilterBase
{
public:
    using QLuaEventFilterBase::QLuaEventFilterBase;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The binding taking back an addition past a bound is not the
        // script's to see (a filter adding again would never end), nor is a
        // child still in its constructor.
        if (!event || !luaFilterHandles<T>(event) || luaScriptFiltersQuiet() || luaQtBookkeeping(event))
            return QObject::eventFilter(watched, event);
        // The object is going (Qt sends Destroy, hides a window and more from
        // inside its destructor): Lua neither sees it half gone nor holds its
        // deletion back.
        if (event->type() == QEvent::Destroy || event->type() == QEvent::DeferredDelete || luaDying(watched))
            return QObject::eventFilter(watched, event);
        if (luaQtWalksWindows(event)) {
            callLater(watched, event->type());
            return QObject::eventFilter(watched, event);
        }
        if (callHandler(watched, static_cast<T *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// Makes a filter of T for the value at index of L, owned by L's scope.
template <class T>
QObject *makeLuaEventFilter(lua_State *L, int index)
{
    auto *filter = new QLuaEventFilter<T>(L, index);
    // Each filter a script installs stays until its object or the state
    // goes: charged as an object.
    if (!luaChargeNewObject(L, filter)) {
        delete filter;
        luaRaiseError(L, "not enough memory");
    }
    filter->setParent(QLuaStateScope::of(L));
    return filter;
}

#endif // QLUAEVENTFILTER_H
