#ifndef QLUAOBJECTS_H
#define QLUAOBJECTS_H

// How QObjects cross into Lua, and what ties them to the Lua state that
// reached them.
//
// Every QObject a script holds sits in a guarded holder: it follows the object
// through a QPointer, deletes it only when the script made it and nobody else
// (a Qt parent) owns it, and turns any use after the object went into the Lua
// error "object no longer exists". QObject pointers returned to Lua are pushed
// as guarded references that own nothing; an object a script made comes back
// as the same Lua value, its Lua fields and Lua class included.
//
// Whatever Qt keeps of a state beyond a call (slots, event filters, single
// shots) holds the state's token and a registry reference, never a Lua value,
// and goes quiet once the state is closed.

#include "qtobjects/qluaobjecttree.h"
#include "sandbox/qluaownership.h"
#include "values/qluamemory.h"
#include "values/qluastatetoken.h"

#include <luabind/luabind.hpp>
#include <luabind/detail/inheritance.hpp>
#include <luabind/detail/instance_holder.hpp>
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/object.hpp>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

class QEvent;

// What the brackets of Qt's calls into Lua share: the depth of the kind
// (one counter a kind) and the object of the call, in use (QLuaBoundCall::
// inUse) until the call returns; null when none.
class QLuaCallFromQt
{
public:
    QLuaCallFromQt(const QLuaCallFromQt &) = delete;
    QLuaCallFromQt &operator=(const QLuaCallFromQt &) = delete;

    // Something valid only while the call of Qt's into Lua it began in runs:
    // a painter on a widget paints the device Qt lends for the widget's paint
    // event, which Qt takes back when the event is delivered.
    class Tie
    {
    public:
        // The call it was tied to returned: end what it holds of Qt's.
        virtual void callEnded() = 0;

    protected:
        ~Tie() = default;
    };
    // Ties tie to the innermost call of Qt's into Lua that runs: callEnded
    // comes when that call returns, unless untie came first. False (nothing
    // tied) when no such call runs.
    static bool tie(Tie *tie);
    // Tie ended on its own: no callEnded comes for it. Nothing for one not
    // tied.
    static void untie(Tie *tie);

protected:
    QLuaCallFromQt(int &depth, QObject *object);
    ~QLuaCallFromQt();

private:
    int &m_depth;
};

// Brackets a call from Qt into Lua (an event filter, an item's or a layout's
// virtual). Qt goes on using the objects of its call when Lua returns (the
// watched object of an event, its parents), so an object Lua lets go
// meanwhile is deleted after the outermost bound call, or from the event
// loop when none runs, never under Qt's feet. object: the watched object, the
// object whose virtual is called.
class QLuaQtCall : public QLuaCallFromQt
{
public:
    explicit QLuaQtCall(QObject *object = nullptr)
        : QLuaCallFromQt(s_depth, object)
    {
    }
    static bool running() { return s_depth > 0; }

private:
    static int s_depth;
};

// Alive while Qt calls into Lua to deliver a change of window activation
// (WindowActivate, WindowDeactivate, ActivationChange; nothing for other
// events): Qt walks lists of widgets it made before the call (the windows it
// activates and deactivates, the children of a window it passes the event
// on to), so no widget is deleted until the call has returned and Qt's frame
// has gone on (QLuaBoundCall::inUse holds for every widget meanwhile; what
// waited then goes from the event loop).
class QLuaWidgetListsHeld
{
public:
    explicit QLuaWidgetListsHeld(const QEvent *event);
    ~QLuaWidgetListsHeld();
    QLuaWidgetListsHeld(const QLuaWidgetListsHeld &) = delete;
    QLuaWidgetListsHeld &operator=(const QLuaWidgetListsHeld &) = delete;
    static bool held() { return s_depth > 0; }

private:
    bool m_counted = false;
    static int s_depth;
};

// Brackets a signal's handler (or a single shot's function). Qt goes on with
// the sender when the handler returns (a focus change goes on with the window
// whose signal was sent), so what the handler lets go is deleted when the
// outermost bound call returns, or from the event loop when none runs.
class QLuaSignalCall : public QLuaCallFromQt
{
public:
    explicit QLuaSignalCall(QObject *sender = nullptr)
        : QLuaCallFromQt(s_depth, sender)
    {
    }
    static bool running() { return s_depth > 0; }

private:
    static int s_depth;
};

// Brackets a bound call: a member or function of the binding a script calls,
// with its arguments the values 1 to arguments of L's stack. A collection may
// run inside it (a charge that does not fit collects in full, any allocation
// may step the collector), and deleting a Lua-owned object there deletes its
// Qt children too, the call's own object or its arguments among them. Such an
// object (one that is, or holds, an argument of a running bound call) is
// deleted when the outermost bound call returns; any other goes at once, so
// that its memory serves the call. A Lua error that jumps over a bracket
// (Lua's own longjmp, as when its allocator fails) leaves it open: its
// deletes then wait until the state closes.
class QLuaBoundCall
{
public:
    QLuaBoundCall(lua_State *L, int arguments);
    // What finalisers handed over during the call goes now (luaFreeFinalised),
    // and what waits for the outermost call when this is it.
    ~QLuaBoundCall();
    QLuaBoundCall(const QLuaBoundCall &) = delete;
    QLuaBoundCall &operator=(const QLuaBoundCall &) = delete;
    static bool running() { return !s_frames.empty(); }
    // The innermost bound call that runs, as a number no other call has had;
    // 0 when none runs.
    static quint64 current() { return s_frames.empty() ? 0 : s_frames.back().id; }
    // Whether the bound call current() gave as id still runs.
    static bool stillRunning(quint64 id);
    // Whether what Qt does now comes from the innermost bound call itself:
    // one runs, and no event loop has started since it began (what an
    // event loop it runs delivers, a layout Qt posted before, comes from
    // elsewhere).
    static bool runningHere();
    // Whether object is, or holds (as a Qt ancestor), an argument of a bound
    // call that runs or the object of a call of Qt's into Lua that runs.
    static bool inUse(const QObject *object);
    // Whether object is, or holds, the object of a call of Qt's into Lua
    // that runs. False for null.
    static bool inQtCall(const QObject *object);
    // Deletes object when the outermost bound call returns, unless it has a
    // Qt parent by then (asked: even with one; its deferred delete came, of
    // Qt's or the door's): at once, or from the event loop when that call ran
    // inside a call of Qt's into Lua (Qt goes on using the objects of its
    // call).
    static void deleteAfterCall(QObject *object, bool asked = false);
    // What waits is deleted when no bound call runs any more: at once, or
    // from the event loop while a call of Qt's into Lua still runs or when
    // it is, or holds, returningTo (the object of a call of Qt's into Lua
    // that just returned: Qt's frame around it goes on using it; compared
    // only, it may be gone).
    static void deleteWaiting(const QObject *returningTo = nullptr);
    // The same, each from the event loop: Qt's frame that made the call
    // that just returned goes on using widgets (QLuaWidgetListsHeld).
    static void deleteWaitingLater();
    // A state closes: none of its calls runs any more, so whatever waits is
    // deleted now.
    static void settle();
    // Right after a bound call of L returned without an error (outside its
    // bracket, where nothing of C++ is left to unwind): raises Lua's error
    // "not enough memory" at the script's line when the heap has grown past
    // the run's budget (luaHeapFits). Looks at the heap only when a look is
    // due (luaHeapLookDue) or the last look found the heap full, so that a
    // fast call stays fast.
    static void afterCall(lua_State *L);

    // While one lives, inUse reads the bound calls that ran when the first
    // was made from one walk over Lua's stack, not a walk an object: for a
    // pass that asks about many objects (freeing what finalisers handed over,
    // what waited for a call). Those calls stay as they were while it lives:
    // Lua that runs meanwhile runs inside it, in calls of its own, which are
    // read as they come. Nested ones keep the outermost's reading.
    // How many walks over a state's Lua stack inUse has made (for tests).
    static quint64 stackWalks() { return s_stackWalks; }

    class Pass
    {
    public:
        Pass();
        ~Pass();
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;

    private:
        bool m_reads;
    };

private:
    struct Frame
    {
        lua_State *L;
        void *call; // Lua's record of the call (lua_Debug::i_ci)
        int arguments;
        quint64 id;
        int loopLevel; // the event loops running when it began
    };
    // A bound call as a walk found it: whether Lua still runs it (a Lua
    // error may have jumped over its bracket) and its QObject arguments.
    struct Reading
    {
        quint64 id;
        bool active;
        std::vector<QPointer<QObject>> arguments;
    };
    static std::vector<Reading> readFrames(size_t from);
    static std::vector<Reading> *s_reading; // a pass's reading, once asked
    static bool s_passOpen;
    static quint64 s_stackWalks;
    struct Pending
    {
        QPointer<QObject> object;
        bool asked;
    };
    static void deletePending(const QObject *returningTo = nullptr, bool later = false);
    static std::vector<Frame> s_frames;
    static quint64 s_lastId;
    static std::vector<Pending> s_pending;
    size_t m_outer;
};

// The one way a script's doing deletes a QObject (its owning Lua value
// collected, a container of the script's gone): nothing for null, for an
// object with a Qt parent (the parent owns it, Qt's pointer to what it
// keeps among its children) and for what Qt or the program made
// (luaScriptMade); when the outermost bound call returns, for an argument
// of a running bound call or what holds one, what a signal's handler lets go
// inside a bound call, and what Qt's other calls into Lua (filters,
// virtuals) let go inside a bound call while no event loop runs; from the
// event loop for what Qt's calls into Lua let go otherwise, since Qt goes on
// using the objects of its call; else at once.
void luaFreeObject(QObject *object);

// Lua finalised the value that owned object (collected it, or the state
// closes). Lua runs finalisers with its hooks off, where the watchdog can never
// ask, and deleting runs script code (a destroyed handler, the filters of the
// windows Qt tells that a modal dialog went): the object waits and goes
// through luaFreeObject where Lua runs with its hooks on, after the collection
// a script or a bound call asked for, when a bound call or a call of Qt's
// into Lua returns, from the event loop once no Lua runs, and at the latest
// when the state closes. It keeps its charge until then. Nothing for null.
void luaFreeFinalisedObject(QObject *object);
// Frees what waits so (luaFreeFinalisedObject); what the deletions hand over
// meanwhile goes too. Never from a finaliser or from Lua's hook.
void luaFreeFinalised();

// The one door through which the binding deletes an object. While it goes,
// it and the objects it holds read as gone to scripts (luaDying), a script's
// filters are not called for them, and no event loop runs (QLuaNoLoop: no
// dialog of a script's waits, the watchdog does not ask): the loop would
// deliver what Qt posted to the half-deleted objects. Nothing for null.
void luaDeleteObject(QObject *object);
// As QObject::deleteLater (from the event loop, once the loop that was
// running returns to), through luaDeleteObject. Nothing for null.
void luaDeleteObjectLater(QObject *object);
// Qt's own deferred deletes of object (QObject::deleteLater: a widget closed
// with WA_DeleteOnClose, an item's widget replaced or removed, a combo box's
// line edit when it stops being editable) go through the one door from now
// on: they wait while a call of Qt's into Lua or a bound call uses the
// object (QLuaBoundCall::inUse), as luaDeleteObjectLater's do. Nothing for
// null.
void luaDeleteLaterThroughDoor(QObject *object);

// How Qt deletes what a script's call makes it delete.
enum class QLuaQtDeletes {
    AtOnce, // inside the call (a replaced line edit, viewport, scroll bar, a size grip disabled)
    Later, // by deleteLater (a replaced or removed item widget, a line edit no longer wanted)
};

// The one door asked before a setter or an attribute makes Qt delete doomed,
// a part of holder (the object whose member the script calls; doomed itself
// for an attribute). Throws a std::runtime_error naming the rule, prefixed
// with member ("ComboBox.lineEdit"), when doomed may not go: neither the
// script made it (luaScriptMade) nor Qt made it as a part of an object the
// script made (holder); or Qt deletes it at once while Qt's frames may still
// use it: a call of Qt's into Lua runs for doomed or an object it holds, or
// delivers a signal or event of holder itself (Qt relays its parts' signals
// and events through their holder: a combo box sends its line edit's text
// on, a text edit its viewport's clicks), a running bound call has doomed or
// an object inside it as an argument, or Qt paints doomed's window. What Qt
// deletes later goes through the door (luaDeleteLaterThroughDoor) instead,
// after the calls that use it. Nothing for a null doomed.
void luaAdmitQtDeletion(const char *member, const QObject *holder, QObject *doomed, QLuaQtDeletes when);

// Whether object, or an object holding it, is being deleted through
// luaDeleteObject. False for null.
bool luaDying(const QObject *object);
// Whether any object is.
bool luaDeleting();

class QLuaStateScope;

// A holder of the binding's, kept by its state's scope (luaKeepHolder)
// until Lua finalises its value. Lua does not start a finaliser when its
// collector runs with the C stack at Lua's limit (200 nested C calls, a
// handler's collection deep in nested events, a deep chain of pcalls): it
// frees the value without it. The scope destroys what it still keeps when the
// state closes, so that an object a script made goes with its state.
class QLuaTrackedHolder : public luabind::detail::instance_holder
{
public:
    ~QLuaTrackedHolder() override;

protected:
    QLuaTrackedHolder()
        : instance_holder(false)
    {
    }

private:
    friend class QLuaStateScope;
    friend void luaKeepHolder(lua_State *L, luabind::detail::object_rep *rep, QLuaTrackedHolder *holder);
    // Null when no scope keeps the holder.
    QLuaStateScope *m_scope = nullptr;
};

// Has L's scope keep holder, the C++ instance of rep, until Lua finalises rep.
// Nothing when L has no scope (the state is closing) or when the holder lives
// inside rep's own memory, which Lua frees: only a holder in memory of its own
// can be destroyed after its value is gone.
void luaKeepHolder(lua_State *L, luabind::detail::object_rep *rep, QLuaTrackedHolder *holder);

// Makes a holder H of args the C++ instance of rep, in the storage rep gives
// it, and has L's scope keep it.
template <class H, class... Args>
H *luaPlaceHolder(lua_State *L, luabind::detail::object_rep *rep, Args &&...args)
{
    void *storage = rep->allocate(sizeof(H));
    H *holder = new (storage) H(std::forward<Args>(args)...);
    rep->set_instance(holder);
    luaKeepHolder(L, rep, holder);
    return holder;
}

// Holds one QObject for one Lua value.
class QLuaObjectHolder : public QLuaTrackedHolder
{
public:
    // owned: the Lua value made the object and deletes it when collected,
    // unless the object has a Qt parent by then.
    QLuaObjectHolder(QObject *object, void *naked, luabind::detail::class_id staticId,
                     luabind::detail::class_id dynamicId, void *dynamicPtr, bool owned);
    ~QLuaObjectHolder() override;

    // Throws "object no longer exists" once the object is gone, and while Qt
    // destroys it: its class's part is gone then (a dialog that Qt hides from
    // inside its destructor is a dialog no more).
    std::pair<void *, int> get(luabind::detail::cast_graph const &casts,
                               luabind::detail::class_id target) const override;
    // Gives up ownership (the object was adopted elsewhere).
    void release() override { m_owned = false; }

private:
    QPointer<QObject> m_object;
    // The class the object was when its Lua value was made.
    const QMetaObject *m_meta = nullptr;
    void *m_naked;
    luabind::detail::class_id m_static;
    luabind::detail::class_id m_dynamic;
    void *m_dynamicPtr;
    bool m_owned;
};

// Holds a pointer that is valid for one call only (an event Qt delivers);
// the caller invalidates it when the call returns, after which any use is the
// Lua error "object no longer exists".
class QLuaTransientHolder : public QLuaTrackedHolder
{
public:
    QLuaTransientHolder(void *naked, luabind::detail::class_id staticId, luabind::detail::class_id dynamicId,
                        void *dynamicPtr);
    // Tells the watcher (QLuaTransient) that Lua collected the value.
    ~QLuaTransientHolder() override;
    std::pair<void *, int> get(luabind::detail::cast_graph const &casts,
                               luabind::detail::class_id target) const override;
    void release() override {}
    void invalidate() { m_naked = nullptr; }

private:
    friend class QLuaTransient;
    void *m_naked;
    luabind::detail::class_id m_static;
    luabind::detail::class_id m_dynamic;
    void *m_dynamicPtr;
    QLuaTransientHolder **m_watcher = nullptr;
};

// The value pushed for one call from Qt (an event), cut off from what it
// points at when the call ends. The holder lives inside Lua's userdata: Lua
// may collect it before the call ends (the handler dropped it and a large
// error message stepped the collector), and then there is nothing left to cut
// off.
class QLuaTransient
{
public:
    QLuaTransient() = default;
    ~QLuaTransient() { invalidate(); }
    QLuaTransient(const QLuaTransient &) = delete;
    QLuaTransient &operator=(const QLuaTransient &) = delete;

    void watch(QLuaTransientHolder *holder)
    {
        invalidate();
        m_holder = holder;
        if (m_holder)
            m_holder->m_watcher = &m_holder;
    }
    void invalidate()
    {
        if (!m_holder)
            return;
        m_holder->invalidate();
        m_holder->m_watcher = nullptr;
        m_holder = nullptr;
    }

private:
    QLuaTransientHolder *m_holder = nullptr;
};

namespace qluaobjects_detail {

// Pushes the table with weak values kept in L's registry under key, making
// it on first use.
void pushWeakRegistryTable(lua_State *L, const void *key);
// Pushes the Lua value a script made for object, when it still lives; false
// (nothing pushed) otherwise.
bool pushKnown(lua_State *L, QObject *object);
// Remembers self (at index) as the Lua value of object.
void remember(lua_State *L, int index, QObject *object);
// The class of a value of dynamic id, else of static id; throws when neither
// is registered in L.
luabind::detail::class_rep *classFor(lua_State *L, luabind::detail::class_id dynamicId,
                                     luabind::detail::class_id staticId);

} // namespace qluaobjects_detail

// Whether object is the program's own, which no script may reach: a state's
// scope, and what it holds for the state besides the event filters scripts
// are given (single shots waiting, the paths a state puts back). Any use of
// one, freeing it above all, would pull the state out from under the run.
bool luaProgramObject(const QObject *object);

// Pushes object as a guarded reference that owns nothing (nil for null and
// for the program's own objects), of the Lua class bound to its run-time
// class, else to T. Every QObject reaching Lua passes here.
template <class T>
void pushQObject(lua_State *L, T *object)
{
    using namespace luabind::detail;
    if (!object) {
        lua_pushnil(L);
        return;
    }
    QObject *base = object;
    if (qluaobjects_detail::pushKnown(L, base))
        return;
    if (luaProgramObject(base)) {
        lua_pushnil(L);
        return;
    }
    const std::pair<class_id, void *> dynamic = get_dynamic_class(L, object);
    class_rep *cls = qluaobjects_detail::classFor(L, dynamic.first, registered_class<T>::id);
    object_rep *instance = push_new_instance(L, cls);
    luaPlaceHolder<QLuaObjectHolder>(L, instance, base, object, registered_class<T>::id, dynamic.first,
                                     dynamic.second, false);
}

// Makes object the C++ instance of the Lua value being constructed (self of
// an "__init"): Lua owns it from then on, as long as it has no Qt parent. Its
// C++ side is charged to the state; when that does not fit, object is
// deleted and "not enough memory" raised. A parent given to the constructor
// past the bounds of the object trees (luaTakeRefusal) deletes it too, with
// that bound's error.
template <class T>
void adoptQObject(const luabind::argument &self, T *object)
{
    using namespace luabind::detail;
    lua_State *L = self.interpreter();
    const QString refused = luaTakeRefusal(object);
    if (!refused.isEmpty()) {
        luaDeleteObject(object);
        luaRaiseError(L, refused.toUtf8().constData());
    }
    if (!luaChargeNewObject(L, object)) {
        luaDeleteObject(object);
        luaRaiseError(L, "not enough memory");
    }
    luaMarkScriptMade(object);
    object_rep *rep = luabind::touserdata<object_rep>(self);
    const std::pair<class_id, void *> dynamic = get_dynamic_class(L, object);
    luaPlaceHolder<QLuaObjectHolder>(L, rep, object, object, registered_class<T>::id, dynamic.first, dynamic.second,
                                     true);
    self.push(L);
    qluaobjects_detail::remember(L, lua_gettop(L), object);
    lua_pop(L, 1);
}

// Pushes an event (or another object valid for one call) of the Lua class of
// its run-time type, else T's; returns the holder to invalidate afterwards,
// through a QLuaTransient, since Lua may collect it first.
template <class T>
QLuaTransientHolder *pushTransient(lua_State *L, T *value)
{
    using namespace luabind::detail;
    const std::pair<class_id, void *> dynamic = get_dynamic_class(L, value);
    class_rep *cls = qluaobjects_detail::classFor(L, dynamic.first, registered_class<T>::id);
    object_rep *instance = push_new_instance(L, cls);
    return luaPlaceHolder<QLuaTransientHolder>(L, instance, value, registered_class<T>::id, dynamic.first,
                                               dynamic.second);
}

// What one Lua state keeps on the Qt side: the filters and pending single
// shots its scripts made (its children, deleted when the state closes, which
// disarms them), and the error a Lua handler raised inside a Qt virtual while
// a bound call was running, raised again when that call returns.
class QLuaStateScope : public QObject
{
public:
    // The scope of L (any of its threads); null when the Qt binding was not
    // opened in it.
    static QLuaStateScope *of(lua_State *L);
    // Made by the Qt binding for each state; it ends when the state closes.
    static void open(lua_State *L);

    const std::shared_ptr<QLuaStateToken> &token() const { return m_token; }

    // Records the message of a Lua error caught inside a Qt virtual, to be
    // raised again when the bound call waiting for it returns; when no bound
    // call waits, or one error is already recorded, it is reported instead.
    void recordError(const QString &message);

    // Says where the script's print output goes (the script messages) that a
    // Lua error no call raises again happened: in a signal's handler, a
    // single shot, or a filter or virtual the event loop ran. The code that
    // led there never sees it. Each distinct message is reported once, at
    // most a few KB of it, and only the first few dozen of a run.
    // warning: the message says what the program did for the run where no
    // call of it failed (a window too large hidden), as a warning.
    void reportLostError(const QString &message, bool warning = false);

    // Brackets a bound call: enterCall sets aside what an enclosing call
    // recorded, leaveCall gives what was recorded during this one (null when
    // nothing) and restores the enclosing call's.
    QString enterCall();
    QString leaveCall(const QString &outer);

    // Object.startTimer: starts a timer of interval milliseconds on object
    // for the state's scripts and gives its id (0 when Qt refused, as for a
    // negative interval). At most luaMostTimers run at once: past that a Lua
    // error, no timer started. Every timer still running when the state
    // closes stops with it, on objects that outlive the state too.
    int startTimer(lua_State *L, QObject &object, int interval);
    // Object.killTimer: stops the timer id of object (Qt warns of an id the
    // object does not run).
    void killTimer(QObject &object, int id);

private:
    friend class QLuaTrackedHolder;
    friend void luaKeepHolder(lua_State *L, luabind::detail::object_rep *rep, QLuaTrackedHolder *holder);

    explicit QLuaStateScope(std::shared_ptr<QLuaStateToken> token, bool ownToken);
    ~QLuaStateScope() override;
    static int close(lua_State *L);
    // Destroys the holders whose values Lua freed without their finaliser.
    void destroyLostHolders();

    std::shared_ptr<QLuaStateToken> m_token;
    bool m_ownToken;
    int m_depth = 0;
    QString m_error;
    // The digests of the messages reported, and what they and the texts
    // shown for them take.
    QSet<QByteArray> m_reported;
    QLuaMemoryCharge m_reportedCharge;
    // The timers startTimer started and nobody stopped yet; entries whose
    // object is gone are dropped when counted.
    std::vector<std::pair<QPointer<QObject>, int>> m_timers;
    // The holders kept until Lua finalises their values.
    std::unordered_set<QLuaTrackedHolder *> m_holders;
};

// Runs a bound call that may reach Lua handlers inside Qt virtuals (event
// filters): an error they raised becomes the error of this call, as a
// std::runtime_error luabind hands to the script.
class QLuaCallGuard
{
public:
    explicit QLuaCallGuard(lua_State *L);
    // Throws the recorded error, if any; call last.
    void finish();
    ~QLuaCallGuard();

private:
    QLuaStateScope *m_scope;
    QString m_outer;
    bool m_finished = false;
};

// Whether the first line of a Lua error message starts with a position
// ("name:12: ").
bool hasLuaPosition(const QString &message);

// The message of the error on top of the stack (a string or a number, cut
// as shownScriptText cuts it; or a description of its type), popped.
QString popLuaError(lua_State *L);

namespace luabind {

// QObject pointers go to Lua guarded; from Lua they come as luabind gives
// them (nil as null), a gone object raising its error.
template <class T>
struct default_converter<T *, typename boost::enable_if<std::is_base_of<QObject, T>>::type>
    : detail::pointer_converter
{
    typedef default_converter type;
    using detail::pointer_converter::apply;
    void apply(lua_State *L, T *object) { pushQObject(L, object); }
};

} // namespace luabind

// How the luabind class of the bound object at index, or a base of it,
// binds name as a property: not at all (also for a method, or no bound
// object there), without a setter, or with one.
enum class QLuaBoundProperty
{
    None,
    Readable,
    Writable
};
QLuaBoundProperty luaBoundProperty(lua_State *L, int index, const char *name);

#endif // QLUAOBJECTS_H
