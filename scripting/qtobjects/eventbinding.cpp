/*
 * Gives Lua scripts Qt's event classes and filters that hand events to a script function.
 * bindEvents registers the classes, makeFilter makes a filter for one of them, and the
 * luaFilterHandles specialisations tell which event types belong to that class. Changes in window
 * blocking take a longer path: callLater notes the newest type in m_blocking, postTelling queues a
 * call, and tell later gives the handler an event of that type. If a handler is still running by
 * then, the entry waits until handlerReturned queues it again.
 */
#include "qtobjects/qtobjectbinding.h"

#include "qtobjects/qluaeventfilter.h"
#include "qtobjects/qluaobjects.h"
#include "values/qluaenums.h"
#include "values/qluamembers.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QEvent>
#include <QInputEvent>
#include <QPointer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QHideEvent>
#include <QTimerEvent>
#include <QWheelEvent>

QLuaEventFilterBase::QLuaEventFilterBase(lua_State *L, int index)
    : m_handler(L, index)
{
}

// Without a Lua state behind the handler, or without a scope for that state, the message is
// dropped.
void QLuaEventFilterBase::reportError(const QString &message)
{
    lua_State *L = m_handler.state();
    if (QLuaStateScope *scope = L ? QLuaStateScope::of(L) : nullptr)
        scope->recordError(message);
}

void QLuaEventFilterBase::callLater(QObject *watched, QEvent::Type type)
{
    WindowBlocking &entry = m_blocking[watched];
    // A new entry holds no object yet, and an old one may be found again when its object has died
    // and another got the same address. Both start afresh, so what the old object was told doesn't
    // count for the new one.
    if (entry.object != watched)
        entry = WindowBlocking{watched};
    entry.latest = type;
    postTelling(watched);
}

void QLuaEventFilterBase::postTelling(const QObject *key)
{
    const auto it = m_blocking.find(key);
    if (it == m_blocking.end() || it->posted)
        return;
    it->posted = true;
    // Queued on this filter, so Qt drops the call if the filter is destroyed first. The key serves
    // only for lookup, as the watched object may be gone by then.
    QMetaObject::invokeMethod(this, [this, key] { tell(key); }, Qt::QueuedConnection);
}

void QLuaEventFilterBase::tell(const QObject *key)
{
    const auto it = m_blocking.find(key);
    if (it == m_blocking.end())
        return;
    // Cleared before anything else, so a change that comes in from here on can queue another call.
    it->posted = false;
    const QPointer<QObject> object = it->object;
    if (!object) {
        m_blocking.erase(it);
        return;
    }
    // A handler of this filter still runs (a dialog's loop in it): what it
    // changed is told once it has returned, by then undone or not.
    if (m_calls > 0) {
        it->waiting = true;
        return;
    }
    // Example: WindowBlocked was told, then an unblock and a new block came before this call.
    // latest is WindowBlocked again, and the handler hears nothing.
    if (it->latest == it->told)
        return;
    // Recorded before the check below, so a change met while the object is dying or script filters
    // are quiet counts as told and isn't repeated later.
    it->told = it->latest;
    const QEvent::Type told = it->told;
    if (luaDying(object) || luaScriptFiltersQuiet())
        return;
    // The event Qt sent is over by now, so the handler gets a new one of the same type. The
    // handler may cause changes to m_blocking, so the iterator isn't used after the call.
    QEvent event(told);
    callHandler(object.data(), &event);
}

void QLuaEventFilterBase::handlerReturned()
{
    // waiting is cleared before posting, so tell can set it again if a handler is running when the
    // new call arrives.
    QList<const QObject *> waiting;
    for (auto it = m_blocking.begin(); it != m_blocking.end(); ++it) {
        if (it->waiting) {
            it->waiting = false;
            waiting << it.key();
        }
    }
    for (const QObject *key : std::as_const(waiting))
        postTelling(key);
}

bool luaQtWalksWindows(const QEvent *event)
{
    return event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked;
}

// True for events Qt sends while it builds, reparents or polishes objects. The object concerned
// may be incomplete: at ChildAdded, the child's derived constructor may not have run yet.
bool luaQtBookkeeping(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::ParentAboutToChange:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
    case QEvent::PlatformSurface:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::Create:
        return true;
    default:
        return false;
    }
}

// Each specialisation answers whether an event's type fits the class a filter is made for, so that
// a key event's accessors, say, meet only a QKeyEvent. Anything is a QEvent, hence true here.
template <>
bool luaFilterHandles<QEvent>(QEvent *)
{
    return true;
}

template <>
bool luaFilterHandles<QInputEvent>(QEvent *event)
{
    return event->isInputEvent();
}

// ShortcutOverride also comes as a QKeyEvent but is left out: a KeyEvent filter matches presses
// and releases alone.
template <>
bool luaFilterHandles<QKeyEvent>(QEvent *event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

template <>
bool luaFilterHandles<QMouseEvent>(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

template <>
bool luaFilterHandles<QWheelEvent>(QEvent *event)
{
    return event->type() == QEvent::Wheel;
}

template <>
bool luaFilterHandles<QPaintEvent>(QEvent *event)
{
    return event->type() == QEvent::Paint;
}

template <>
bool luaFilterHandles<QTimerEvent>(QEvent *event)
{
    return event->type() == QEvent::Timer;
}

template <>
bool luaFilterHandles<QResizeEvent>(QEvent *event)
{
    return event->type() == QEvent::Resize;
}

// ShowToParent is a separate type that Qt sends as a plain QEvent, so it must not match here.
template <>
bool luaFilterHandles<QShowEvent>(QEvent *event)
{
    return event->type() == QEvent::Show;
}

template <>
bool luaFilterHandles<QHideEvent>(QEvent *event)
{
    return event->type() == QEvent::Hide;
}

namespace {

// X.filter(value): a filter owned by the state's scope, given to the script
// as a reference it does not own.
template <class T>
QObject *makeFilter(const luabind::object &value)
{
    lua_State *L = value.interpreter();
    value.push(L);
    // The handler is passed by stack index: pushed above, found at -1, then popped to leave the
    // stack as it was.
    QObject *filter = makeLuaEventFilter<T>(L, -1);
    lua_pop(L, 1);
    return filter;
}

void initEvent(const luabind::argument &self)
{
    adoptLuaInstance(self, std::make_unique<QEvent>(QEvent::None));
}

// The script's number arrives as a double; luaEnum gets the bounds QEvent::None (0) and
// QEvent::MaxUser (65535) to convert it.
void initEventOfType(const luabind::argument &self, double type)
{
    adoptLuaInstance(self, std::make_unique<QEvent>(luaEnum(type, QEvent::None, QEvent::MaxUser, "event type")));
}

int eventType(const QEvent &event)
{
    return static_cast<int>(event.type());
}

bool eventAccepted(const QEvent &event)
{
    return event.isAccepted();
}

void setEventAccepted(QEvent &event, bool accepted)
{
    event.setAccepted(accepted);
}

void acceptEvent(QEvent &event)
{
    event.accept();
}

void ignoreEvent(QEvent &event)
{
    event.ignore();
}

int inputModifiers(const QInputEvent &event)
{
    return static_cast<int>(event.modifiers());
}

void setInputModifiers(QInputEvent &event, double modifiers)
{
    event.setModifiers(luaFlags<Qt::KeyboardModifiers>(modifiers, QLuaFlagBits::keyboardModifiers, "keyboard modifiers"));
}

// key is a QKeySequence::StandardKey number, not a Qt::Key: QKeySequence::Copy matches whatever
// combination the platform uses for copying.
bool keyMatches(const QKeyEvent &event, double key)
{
    return event.matches(luaEnum(key, QKeySequence::UnknownKey, QKeySequence::Cancel, "standard key"));
}

int keyCount(const QKeyEvent &event)
{
    return event.count();
}

bool keyAutoRepeat(const QKeyEvent &event)
{
    return event.isAutoRepeat();
}

int keyCode(const QKeyEvent &event)
{
    return event.key();
}

QString keyText(const QKeyEvent &event)
{
    return event.text();
}

// QKeyEvent has its own non-virtual modifiers(), which allows for the pressed key being a modifier
// itself, so the result can differ from inputModifiers.
int keyModifiers(const QKeyEvent &event)
{
    return static_cast<int>(event.modifiers());
}

int mouseButton(const QMouseEvent &event)
{
    return static_cast<int>(event.button());
}

int mouseButtons(const QMouseEvent &event)
{
    return static_cast<int>(event.buttons());
}

// Qt 6 positions can hold fractions of a pixel; toPoint rounds each part to the nearest whole
// number, so (10.6, 4.2) becomes (11, 4). The X and Y getters round the same way and agree with
// it.
QPoint mouseGlobalPos(const QMouseEvent &event)
{
    return event.globalPosition().toPoint();
}

int mouseGlobalX(const QMouseEvent &event)
{
    return event.globalPosition().toPoint().x();
}

int mouseGlobalY(const QMouseEvent &event)
{
    return event.globalPosition().toPoint().y();
}

QPoint mousePos(const QMouseEvent &event)
{
    return event.position().toPoint();
}

int mouseX(const QMouseEvent &event)
{
    return event.position().toPoint().x();
}

int mouseY(const QMouseEvent &event)
{
    return event.position().toPoint().y();
}

int wheelButtons(const QWheelEvent &event)
{
    return static_cast<int>(event.buttons());
}

QPoint wheelGlobalPos(const QWheelEvent &event)
{
    return event.globalPosition().toPoint();
}

int wheelGlobalX(const QWheelEvent &event)
{
    return event.globalPosition().toPoint().x();
}

int wheelGlobalY(const QWheelEvent &event)
{
    return event.globalPosition().toPoint().y();
}

QPoint wheelPos(const QWheelEvent &event)
{
    return event.position().toPoint();
}

int wheelX(const QWheelEvent &event)
{
    return event.position().toPoint().x();
}

int wheelY(const QWheelEvent &event)
{
    return event.position().toPoint().y();
}

// Qt 6 keeps a delta per axis: a turn with a vertical part is vertical.
int wheelOrientation(const QWheelEvent &event)
{
    // An angle delta of (120, 0) gives Qt::Horizontal, while (120, -120) gives Qt::Vertical. A
    // delta of (0, 0), as when only pixels are reported, also counts as vertical.
    const QPoint delta = event.angleDelta();
    return static_cast<int>(delta.y() != 0 || delta.x() == 0 ? Qt::Vertical : Qt::Horizontal);
}

QRect paintRect(const QPaintEvent &event)
{
    return event.rect();
}

int timerId(const QTimerEvent &event)
{
    return event.timerId();
}

QSize resizeOldSize(const QResizeEvent &event)
{
    return event.oldSize();
}

QSize resizeSize(const QResizeEvent &event)
{
    return event.size();
}

} // namespace

luabind::scope bindEvents()
{
    using luabind::class_;
    using luabind::def;
    // Base classes stand before the classes derived from them, as luabind must know a base when it
    // registers a derived class. filter sits in each class's scope, so a script calls it on the
    // class, not on an event, and the class named picks the event types.
    return class_<QEvent>("Event")
               .scope[def("filter", &makeFilter<QEvent>)]
               .def("__init", &initEvent)
               .def("__init", &initEventOfType)
               .def("accept", &acceptEvent)
               .def("ignore", &ignoreEvent)
               .property("type", &eventType)
               .property("accepted", &eventAccepted, &setEventAccepted),
           class_<QInputEvent, QEvent>("InputEvent")
               .scope[def("filter", &makeFilter<QInputEvent>)]
               .property("modifiers", &inputModifiers, &setInputModifiers),
           class_<QKeyEvent, QInputEvent>("KeyEvent")
               .scope[def("filter", &makeFilter<QKeyEvent>)]
               .def("matches", &keyMatches)
               .property("count", &keyCount)
               .property("autoRepeat", &keyAutoRepeat)
               .property("key", &keyCode)
               .property("text", &keyText)
               .property("modifiers", &keyModifiers),
           class_<QMouseEvent, QInputEvent>("MouseEvent")
               .scope[def("filter", &makeFilter<QMouseEvent>)]
               .property("button", &mouseButton)
               .property("buttons", &mouseButtons)
               .property("globalPos", &mouseGlobalPos)
               .property("globalX", &mouseGlobalX)
               .property("globalY", &mouseGlobalY)
               .property("pos", &mousePos)
               .property("x", &mouseX)
               .property("y", &mouseY),
           class_<QPaintEvent, QEvent>("PaintEvent")
               .scope[def("filter", &makeFilter<QPaintEvent>)]
               .property("rect", &paintRect),
           class_<QTimerEvent, QEvent>("TimerEvent")
               .scope[def("filter", &makeFilter<QTimerEvent>)]
               .property("timerId", &timerId),
           class_<QWheelEvent, QInputEvent>("WheelEvent")
               .scope[def("filter", &makeFilter<QWheelEvent>)]
               .property("buttons", &wheelButtons)
               .property("globalPos", &wheelGlobalPos)
               .property("globalX", &wheelGlobalX)
               .property("globalY", &wheelGlobalY)
               .property("pos", &wheelPos)
               .property("x", &wheelX)
               .property("y", &wheelY)
               .property("orientation", &wheelOrientation),
           class_<QResizeEvent, QEvent>("ResizeEvent")
               .scope[def("filter", &makeFilter<QResizeEvent>)]
               .property("oldSize", &resizeOldSize)
               .property("size", &resizeSize),
           class_<QShowEvent, QEvent>("ShowEvent").scope[def("filter", &makeFilter<QShowEvent>)],
           class_<QHideEvent, QEvent>("HideEvent").scope[def("filter", &makeFilter<QHideEvent>)];
}
