#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaeventfilter.h"
#include "qtobjects/qluaitems.h"
#include "qtobjects/qluanoloop.h"
#include "qtobjects/qluaobjecttree.h"
#include "qtobjects/qluaprotected.h"

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/object_rep.hpp>

#include "core/qmessages.h"
#include "values/qluadocumentguard.h"
#include "values/qluaheldvalues.h"
#include "values/qluamemory.h"
#include "values/qluastatetoken.h"
#include "values/qluavalues.h"
#include "values/qluawindowcost.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using namespace luabind::detail;

namespace {

// Registry keys: the weak table of the Lua values scripts made for QObjects,
// and the userdata whose collection ends the state's scope.
const char knownKey = 0;
const char scopeKey = 0;

const char goneMessage[] = "object no longer exists";

} // namespace

void qluaobjects_detail::pushWeakRegistryTable(lua_State *L, const void *key)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

QLuaObjectHolder::QLuaObjectHolder(QObject *object, void *naked, class_id staticId, class_id dynamicId,
                                   void *dynamicPtr, bool owned)
    : m_object(object)
    , m_meta(object ? object->metaObject() : nullptr)
    , m_naked(naked)
    , m_static(staticId)
    , m_dynamic(dynamicId)
    , m_dynamicPtr(dynamicPtr)
    , m_owned(owned)
{
}

int QLuaQtCall::s_depth = 0;
int QLuaSignalCall::s_depth = 0;
int QLuaWidgetListsHeld::s_depth = 0;

QLuaWidgetListsHeld::QLuaWidgetListsHeld(const QEvent *event)
{
    const QEvent::Type type = event ? event->type() : QEvent::None;
    if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate || type == QEvent::ActivationChange) {
        ++s_depth;
        m_counted = true;
    }
}

QLuaWidgetListsHeld::~QLuaWidgetListsHeld()
{
    if (m_counted && --s_depth == 0)
        QLuaBoundCall::deleteWaitingLater();
}

namespace {

// The objects of the calls of Qt's into Lua that run, innermost last. Only
// compared, never used: one may be in its destructor (a handler of its
// destroyed signal) or gone by now.
std::vector<const QObject *> &qtCallObjects()
{
    static std::vector<const QObject *> objects;
    return objects;
}

// Hands what finalisers handed over to the deletions that wait for Qt's
// calls and the bound calls (QLuaBoundCall::deleteWaiting).
void waitWithPending();

struct CallTie
{
    QLuaCallFromQt::Tie *tie;
    size_t depth; // how many calls of Qt's into Lua ran when it was tied
};

std::vector<CallTie> &callTies()
{
    static std::vector<CallTie> ties;
    return ties;
}

// A call of Qt's into Lua ends: what was tied to it ends first (Qt's frame
// takes back what it lent when the call returns), then, with no bound call
// around, what was let go meanwhile and waits goes (from the event loop
// while Qt calls still run, or when it holds the object Qt's caller goes on
// with).
void qtCallEnded()
{
    const QObject *ended = qtCallObjects().back();
    qtCallObjects().pop_back();
    std::vector<CallTie> &ties = callTies();
    while (!ties.empty() && ties.back().depth > qtCallObjects().size()) {
        QLuaCallFromQt::Tie *tie = ties.back().tie;
        ties.pop_back();
        tie->callEnded();
    }
    if (!QLuaBoundCall::running()) {
        // What finalisers handed over meanwhile waits with the rest: Qt's
        // frame goes on with the object of its call.
        waitWithPending();
        QLuaBoundCall::deleteWaiting(ended);
    }
}

} // namespace

QLuaCallFromQt::QLuaCallFromQt(int &depth, QObject *object)
    : m_depth(depth)
{
    ++m_depth;
    qtCallObjects().emplace_back(object);
}

QLuaCallFromQt::~QLuaCallFromQt()
{
    --m_depth;
    qtCallEnded();
}

bool QLuaCallFromQt::tie(Tie *tie)
{
    if (!tie || qtCallObjects().empty())
        return false;
    untie(tie);
    callTies().push_back({tie, qtCallObjects().size()});
    return true;
}

void QLuaCallFromQt::untie(Tie *tie)
{
    std::vector<CallTie> &ties = callTies();
    ties.erase(std::remove_if(ties.begin(), ties.end(), [tie](const CallTie &t) { return t.tie == tie; }), ties.end());
}

std::vector<QLuaBoundCall::Frame> QLuaBoundCall::s_frames;
quint64 QLuaBoundCall::s_lastId = 0;
std::vector<QLuaBoundCall::Pending> QLuaBoundCall::s_pending;

QLuaBoundCall::QLuaBoundCall(lua_State *L, int arguments)
    : m_outer(s_frames.size())
{
    lua_Debug ar;
    const QThread *thread = QThread::currentThread();
    s_frames.push_back({L, lua_getstack(L, 0, &ar) ? static_cast<void *>(ar.i_ci) : nullptr, arguments, ++s_lastId,
                        thread ? thread->loopLevel() : 0});
}

bool QLuaBoundCall::runningHere()
{
    const QThread *thread = QThread::currentThread();
    return !s_frames.empty() && s_frames.back().loopLevel == (thread ? thread->loopLevel() : 0);
}

bool QLuaBoundCall::stillRunning(quint64 id)
{
    return id != 0
           && std::any_of(s_frames.begin(), s_frames.end(), [id](const Frame &frame) { return frame.id == id; });
}

QLuaBoundCall::~QLuaBoundCall()
{
    s_frames.resize(m_outer);
    luaFreeFinalised();
    if (m_outer == 0 && !s_pending.empty())
        deletePending();
}

bool QLuaBoundCall::inQtCall(const QObject *object)
{
    const std::vector<const QObject *> &called = qtCallObjects();
    if (object && std::find(called.begin(), called.end(), object) != called.end())
        return true;
    if (object && std::any_of(called.begin(), called.end(), [](const QObject *o) { return o != nullptr; })) {
        // What object holds is alive; the objects of the calls may not be.
        const QList<QObject *> held = object->findChildren<QObject *>();
        for (const QObject *used : called)
            if (used && held.contains(used))
                return true;
    }
    return false;
}

std::vector<QLuaBoundCall::Reading> *QLuaBoundCall::s_reading = nullptr;

std::vector<QLuaBoundCall::Reading> QLuaBoundCall::readFrames(size_t from)
{
    std::vector<Reading> readings;
    if (from >= s_frames.size())
        return readings;
    readings.reserve(s_frames.size() - from);
    // Lua's records of the calls each state runs, innermost first: one walk
    // a state (lua_getstack walks from the top to its level each time, so a
    // walk a call would cost the square of the stack's depth a call).
    std::vector<std::pair<lua_State *, std::vector<void *>>> stacks;
    for (size_t i = from; i < s_frames.size(); ++i) {
        const Frame &frame = s_frames[i];
        Reading reading{frame.id, false, {}};
        if (!frame.call) {
            readings.push_back(std::move(reading));
            continue;
        }
        auto stack = std::find_if(stacks.begin(), stacks.end(), [&](const auto &s) { return s.first == frame.L; });
        if (stack == stacks.end()) {
            ++s_stackWalks;
            std::vector<void *> calls;
            lua_Debug ar;
            for (int level = 0; lua_getstack(frame.L, level, &ar); ++level)
                calls.push_back(ar.i_ci);
            stacks.emplace_back(frame.L, std::move(calls));
            stack = stacks.end() - 1;
        }
        // Only a call Lua still runs: a bracket a Lua error jumped over
        // records a call that ended.
        const auto at = std::find(stack->second.begin(), stack->second.end(), frame.call);
        lua_Debug ar;
        reading.active = at != stack->second.end()
                         && lua_getstack(frame.L, int(at - stack->second.begin()), &ar) && lua_checkstack(frame.L, 2);
        for (int n = 1; reading.active && n <= frame.arguments; ++n) {
            if (!lua_getlocal(frame.L, &ar, n))
                break;
            if (object_rep *rep = get_instance(frame.L, -1)) {
                try {
                    reading.arguments.emplace_back(
                        static_cast<QObject *>(rep->get_instance(registered_class<QObject>::id).first));
                } catch (...) {
                }
            }
            lua_pop(frame.L, 1);
        }
        readings.push_back(std::move(reading));
    }
    return readings;
}

bool QLuaBoundCall::s_passOpen = false;
quint64 QLuaBoundCall::s_stackWalks = 0;

// The walk waits for the pass's first question: most passes ask none.
QLuaBoundCall::Pass::Pass()
    : m_reads(!s_passOpen)
{
    s_passOpen = true;
}

QLuaBoundCall::Pass::~Pass()
{
    if (m_reads) {
        s_passOpen = false;
        delete s_reading;
        s_reading = nullptr;
    }
}

bool QLuaBoundCall::inUse(const QObject *object)
{
    if (inQtCall(object))
        return true;
    if (object && object->isWidgetType() && QLuaWidgetListsHeld::held())
        return true;
    if (!object || s_frames.empty())
        return false;
    const auto uses = [object](const Reading &reading) {
        if (!reading.active)
            return false;
        for (const QPointer<QObject> &argument : reading.arguments)
            for (const QObject *o = argument.data(); o; o = o->parent())
                if (o == object)
                    return true;
        return false;
    };
    // The calls a pass read, as long as they are the ones it read; the calls
    // made since, read now.
    size_t read = 0;
    if (s_passOpen && !s_reading)
        s_reading = new std::vector<Reading>(readFrames(0));
    if (s_reading) {
        while (read < s_reading->size() && read < s_frames.size() && (*s_reading)[read].id == s_frames[read].id) {
            if (uses((*s_reading)[read]))
                return true;
            ++read;
        }
    }
    const std::vector<Reading> readings = readFrames(read);
    return std::any_of(readings.begin(), readings.end(), uses);
}

void QLuaBoundCall::deleteAfterCall(QObject *object, bool asked)
{
    s_pending.push_back({object, asked});
}

void QLuaBoundCall::deleteWaiting(const QObject *returningTo)
{
    if (!running() && !s_pending.empty())
        deletePending(returningTo);
}

void QLuaBoundCall::deleteWaitingLater()
{
    if (!running() && !s_pending.empty())
        deletePending(nullptr, true);
}

void QLuaBoundCall::deletePending(const QObject *returningTo, bool later)
{
    const Pass pass;
    // Deleting may run Lua (a destroyed handler) that defers more deletes.
    std::vector<Pending> used;
    while (!s_pending.empty()) {
        std::vector<Pending> pending;
        pending.swap(s_pending);
        for (const Pending &entry : pending) {
            QObject *object = entry.object.data();
            if (!object || (object->parent() && !entry.asked))
                continue;
            // A call of Qt's still uses it (it holds the watched object):
            // that call's end comes back here.
            if (inUse(object)) {
                used.push_back(entry);
                continue;
            }
            // With no call of Qt's into Lua around, the outermost bound call
            // was the last of Qt's frames to use the object. A deleteLater
            // here would wait outside any event loop, and the first loop a
            // later call opens (a dialog's exec in a filter) would run it
            // under that call's feet.
            // Qt's frame that made the call just ended goes on with its
            // object (painting it, sending it the event): not under it.
            const bool returning =
                returningTo && (object == returningTo || object->findChildren<QObject *>().contains(returningTo));
            if (later || returning || QLuaQtCall::running() || QLuaSignalCall::running())
                luaDeleteObjectLater(object);
            else
                luaDeleteObject(object);
        }
    }
    s_pending.swap(used);
}

void QLuaBoundCall::afterCall(lua_State *L)
{
    if (!luaHeapLookWanted())
        return;
    if (luaHeapFits(L))
        return;
    luaL_where(L, 1);
    {
        // Gone before lua_error, which may jump past its destructor.
        const QByteArray why = luaHeapRefusalMessage(L);
        lua_pushlstring(L, why.constData(), size_t(why.size()));
    }
    lua_concat(L, 2);
    lua_error(L);
}

void QLuaBoundCall::settle()
{
    s_frames.clear();
    luaFreeFinalised();
    deletePending();
}

QLuaTrackedHolder::~QLuaTrackedHolder()
{
    if (m_scope)
        m_scope->m_holders.erase(this);
}

void luaKeepHolder(lua_State *L, object_rep *rep, QLuaTrackedHolder *holder)
{
    QLuaStateScope *scope = QLuaStateScope::of(L);
    const auto *at = reinterpret_cast<const char *>(holder);
    const auto *inside = reinterpret_cast<const char *>(rep);
    if (!scope || (at >= inside && at < inside + sizeof(object_rep)))
        return;
    scope->m_holders.insert(holder);
    holder->m_scope = scope;
}

QLuaObjectHolder::~QLuaObjectHolder()
{
    // Lua finalises the value (or the state closes and its scope destroys
    // what Lua freed without finalising): no script code may run here.
    if (m_owned)
        luaFreeFinalisedObject(m_object.data());
}

void luaFreeObject(QObject *object)
{
    // One owner: a Qt parent, once there is one, deletes the object instead.
    if (!object || object->parent() || !luaScriptMade(object))
        return;
    const bool qtCalls = QLuaQtCall::running() || QLuaSignalCall::running();
    // Outside any event loop a deferred delete waits for the first loop
    // anything opens, a dialog's exec in a later call among them, which would
    // run it under that call's feet: the outermost bound call's return comes
    // sooner.
    const bool noLoop = QThread::currentThread()->loopLevel() == 0;
    if (QLuaBoundCall::running()
        && (QLuaBoundCall::inUse(object) || QLuaSignalCall::running() || (qtCalls && noLoop)))
        QLuaBoundCall::deleteAfterCall(object);
    else if (qtCalls)
        luaDeleteObjectLater(object);
    else
        luaDeleteObject(object);
}

namespace {

// The objects whose owning values Lua finalised, waiting to be freed
// (luaFreeFinalisedObject), oldest first.
std::vector<QPointer<QObject>> &finalisedObjects()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

bool freeingFinalised = false;
bool finalisedFreeQueued = false;

// From the event loop: a script that handed objects over and then waits for
// events (windows left up, a dialog's exec) would otherwise keep them until
// its next call. Nothing while Lua runs: its calls' ends come sooner.
void queueFinalisedFree()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (finalisedFreeQueued || !application)
        return;
    finalisedFreeQueued = true;
    QMetaObject::invokeMethod(
        application,
        [] {
            finalisedFreeQueued = false;
            if (!QLuaBoundCall::running() && !QLuaQtCall::running() && !QLuaSignalCall::running())
                luaFreeFinalised();
        },
        Qt::QueuedConnection);
}

void waitWithPending()
{
    if (freeingFinalised)
        return;
    std::vector<QPointer<QObject>> objects;
    objects.swap(finalisedObjects());
    for (const QPointer<QObject> &object : objects)
        if (object && !object->parent() && luaScriptMade(object.data()))
            QLuaBoundCall::deleteAfterCall(object.data());
}

} // namespace

void luaFreeFinalisedObject(QObject *object)
{
    if (!object)
        return;
    finalisedObjects().emplace_back(object);
    queueFinalisedFree();
}

void luaFreeFinalised()
{
    // A deletion runs handlers whose collections hand over more: the loop
    // takes them, not a call nested in it.
    if (freeingFinalised || finalisedObjects().empty())
        return;
    struct Freeing
    {
        Freeing() { freeingFinalised = true; }
        ~Freeing() { freeingFinalised = false; }
    } freeing;
    const QLuaBoundCall::Pass pass;
    while (!finalisedObjects().empty()) {
        std::vector<QPointer<QObject>> objects;
        objects.swap(finalisedObjects());
        for (const QPointer<QObject> &object : objects)
            luaFreeObject(object.data());
    }
}

namespace {

// The objects luaDeleteObject is deleting, outermost first.
std::vector<const QObject *> &dyingObjects()
{
    static std::vector<const QObject *> objects;
    return objects;
}

// Deletes the objects given to it through luaDeleteObject when their
// deferred delete comes.
class DeferredDeleter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::DeferredDelete)
            return false;
        // A loop opened inside a call that still uses the object (a dialog's
        // exec in the filter of a widget it holds) runs deferred deletes of
        // its own: the object waits until those calls have returned.
        if (QLuaBoundCall::inUse(watched))
            QLuaBoundCall::deleteAfterCall(watched, true);
        else
            luaDeleteObject(watched);
        return true;
    }
};

DeferredDeleter *deferredDeleter()
{
    static QPointer<DeferredDeleter> deleter;
    if (!deleter) {
        deleter = new DeferredDeleter;
        deleter->setParent(QCoreApplication::instance());
    }
    return deleter;
}

} // namespace

void luaDeleteObject(QObject *object)
{
    if (!object)
        return;
    std::vector<const QObject *> &dying = dyingObjects();
    const QLuaNoLoop noLoop(luaNoLoopDeleting);
    dying.push_back(object);
    delete object;
    dying.pop_back();
}

void luaDeleteObjectLater(QObject *object)
{
    if (!object)
        return;
    object->installEventFilter(deferredDeleter());
    object->deleteLater();
}

void luaDeleteLaterThroughDoor(QObject *object)
{
    if (object)
        object->installEventFilter(deferredDeleter());
}

void luaAdmitQtDeletion(const char *member, const QObject *holder, QObject *doomed, QLuaQtDeletes when)
{
    if (!doomed)
        return;
    const auto refuse = [member](const QString &rule) {
        throw std::runtime_error((QLatin1String(member) + QStringLiteral(": ") + rule).toStdString());
    };
    // Qt may delete the parts it made of an object the script made; any
    // other object of Qt's or the program's, they go on using.
    if (!luaScriptMade(doomed) && !luaScriptMade(holder))
        refuse(luaOwnershipRefusal(doomed, "delete"));
    if (when == QLuaQtDeletes::Later) {
        luaDeleteLaterThroughDoor(doomed);
        return;
    }
    // Between doomed and holder, Qt's own containers (a scroll bar's) relay
    // too.
    const std::vector<const QObject *> &called = qtCallObjects();
    const auto isCalled = [&called](const QObject *o) {
        return o && std::find(called.begin(), called.end(), o) != called.end();
    };
    bool relayCalled = isCalled(holder);
    bool holderAbove = false;
    for (const QObject *o = doomed->parent(); o && !holderAbove; o = o->parent())
        holderAbove = o == holder;
    for (const QObject *o = doomed->parent(); holderAbove && o != holder; o = o->parent())
        relayCalled = relayCalled || isCalled(o);
    if (relayCalled || QLuaBoundCall::inUse(doomed))
        refuse(QStringLiteral("Qt deletes the %1 at once: not while Qt delivers an event or a signal to it, to "
                              "what it holds or to the %2, nor while a call uses it")
                   .arg(luaScriptClassName(doomed), holder ? luaScriptClassName(holder) : QStringLiteral("widget")));
    if (doomed->isWidgetType() && luaWindowPainting(static_cast<const QWidget *>(doomed)))
        refuse(QStringLiteral("a widget cannot join or leave a window while Qt paints it"));
}

bool luaDying(const QObject *object)
{
    const std::vector<const QObject *> &dying = dyingObjects();
    if (dying.empty())
        return false;
    // Qt deletes children with their parent pointer still set.
    for (const QObject *o = object; o; o = o->parent())
        if (std::find(dying.begin(), dying.end(), o) != dying.end())
            return true;
    return false;
}

bool luaDeleting()
{
    return !dyingObjects().empty();
}

std::pair<void *, int> QLuaObjectHolder::get(cast_graph const &casts, class_id target) const
{
    if (!m_object || (m_meta && !m_object->metaObject()->inherits(m_meta)) || luaDying(m_object.data()))
        throw std::runtime_error(goneMessage);
    return casts.cast(m_naked, m_static, target, m_dynamic, m_dynamicPtr);
}

QLuaTransientHolder::QLuaTransientHolder(void *naked, class_id staticId, class_id dynamicId, void *dynamicPtr)
    : m_naked(naked)
    , m_static(staticId)
    , m_dynamic(dynamicId)
    , m_dynamicPtr(dynamicPtr)
{
}

QLuaTransientHolder::~QLuaTransientHolder()
{
    if (m_watcher)
        *m_watcher = nullptr;
}

std::pair<void *, int> QLuaTransientHolder::get(cast_graph const &casts, class_id target) const
{
    if (!m_naked)
        throw std::runtime_error(goneMessage);
    return casts.cast(m_naked, m_static, target, m_dynamic, m_dynamicPtr);
}

bool luaProgramObject(const QObject *object)
{
    if (!object)
        return false;
    if (dynamic_cast<const QLuaStateScope *>(object))
        return true;
    const QObject *parent = object->parent();
    return parent && dynamic_cast<const QLuaStateScope *>(parent) && !dynamic_cast<const QLuaEventFilterBase *>(object);
}

namespace qluaobjects_detail {

bool pushKnown(lua_State *L, QObject *object)
{
    pushWeakRegistryTable(L, &knownKey);
    lua_rawgetp(L, -1, object);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // The address may have been reused by a newer object since the value's
    // own object went.
    object_rep *rep = get_instance(L, -1);
    bool same = false;
    if (rep) {
        try {
            same = rep->get_instance(registered_class<QObject>::id).first == static_cast<void *>(object);
        } catch (const std::exception &) {
            same = false;
        }
    }
    if (!same)
        lua_pop(L, 1);
    return same;
}

void remember(lua_State *L, int index, QObject *object)
{
    index = lua_absindex(L, index);
    pushWeakRegistryTable(L, &knownKey);
    lua_pushvalue(L, index);
    lua_rawsetp(L, -2, object);
    lua_pop(L, 1);
}

class_rep *classFor(lua_State *L, class_id dynamicId, class_id staticId)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &class_map_tag);
    const class_map &classes = *static_cast<class_map *>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    class_rep *cls = classes.get(dynamicId);
    if (!cls)
        cls = classes.get(staticId);
    if (!cls)
        throw std::runtime_error("Trying to use unregistered class");
    return cls;
}

} // namespace qluaobjects_detail

QLuaStateScope::QLuaStateScope(std::shared_ptr<QLuaStateToken> token, bool ownToken)
    : m_token(std::move(token))
    , m_ownToken(ownToken)
{
}

QLuaStateScope::~QLuaStateScope()
{
    // Nothing handles their events once the state is gone.
    for (const std::pair<QPointer<QObject>, int> &timer : m_timers)
        if (QObject *object = timer.first.data())
            object->killTimer(timer.second);
}

int QLuaStateScope::startTimer(lua_State *L, QObject &object, int interval)
{
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [](const std::pair<QPointer<QObject>, int> &timer) { return timer.first.isNull(); }),
                   m_timers.end());
    if (m_timers.size() >= size_t(luaMostTimers))
        luaRaiseError(L, QStringLiteral("startTimer: at most %1 timers run at once").arg(luaMostTimers).toUtf8().constData());
    const int id = object.startTimer(interval);
    if (id > 0)
        m_timers.emplace_back(&object, id);
    return id;
}

void QLuaStateScope::killTimer(QObject &object, int id)
{
    const auto at = std::find_if(m_timers.begin(), m_timers.end(), [&](const std::pair<QPointer<QObject>, int> &timer) {
        return timer.first.data() == &object && timer.second == id;
    });
    if (at != m_timers.end())
        m_timers.erase(at);
    object.killTimer(id);
}

QLuaStateScope *QLuaStateScope::of(lua_State *L)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &scopeKey);
    auto **slot = static_cast<QLuaStateScope **>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return slot ? *slot : nullptr;
}

void QLuaStateScope::open(lua_State *L)
{
    if (of(L))
        return;
    luaWatchObjectTrees();
    luaGuardTextDocuments();
    luaSetAfterCollection(&luaFreeFinalised, [] { return !finalisedObjects().empty(); });
    luaSetWindowRefusalRoute(&QLuaBoundCall::runningHere, [](lua_State *state, const QString &message) {
        if (QLuaStateScope *scope = QLuaStateScope::of(state))
            scope->reportLostError(message, true);
    });
    std::shared_ptr<QLuaStateToken> token = luaStateToken(L);
    const bool ownToken = !token;
    if (ownToken) {
        // A plain state (no script run around it): the scope tells its
        // holders when it closes.
        token = std::make_shared<QLuaStateToken>();
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
        token->state = lua_tothread(L, -1);
        lua_pop(L, 1);
        setLuaStateToken(L, token);
    }
    auto **slot = static_cast<QLuaStateScope **>(lua_newuserdata(L, sizeof(QLuaStateScope *)));
    *slot = new QLuaStateScope(std::move(token), ownToken);
    lua_newtable(L);
    lua_pushcfunction(L, &QLuaStateScope::close);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &scopeKey);
}

int QLuaStateScope::close(lua_State *L)
{
    auto **slot = static_cast<QLuaStateScope **>(lua_touserdata(L, 1));
    if (!slot || !*slot)
        return 0;
    QLuaStateScope *scope = *slot;
    *slot = nullptr;
    QLuaBoundCall::settle();
    // Nothing may call into the state or release references in it from now
    // on; the filters and pending single shots go with the scope.
    if (scope->m_token) {
        lua_State *state = scope->m_token->state;
        scope->m_token->state = nullptr;
        if (scope->m_ownToken && state)
            setLuaStateToken(state, nullptr);
    }
    scope->destroyLostHolders();
    // What the lost holders handed over goes with the state.
    QLuaBoundCall::settle();
    delete scope;
    return 0;
}

void QLuaStateScope::destroyLostHolders()
{
    // The scope's finaliser is the state's oldest, and a closing state calls
    // the newest first: every other value's has run by now. A holder still
    // kept is one whose value Lua freed, or will free, without its finaliser;
    // its memory is its own (luaKeepHolder) and nothing else refers to it.
    const std::unordered_set<QLuaTrackedHolder *> lost = std::move(m_holders);
    m_holders.clear();
    for (QLuaTrackedHolder *holder : lost) {
        holder->m_scope = nullptr;
        holder->~QLuaTrackedHolder();
        std::free(holder);
    }
    // The same for the values of the bound value classes (an image lost so
    // gave its pixels and their charge back only with the program).
    if (m_token && m_token->values)
        m_token->values->destroyLost();
}

void QLuaStateScope::recordError(const QString &message)
{
    if (m_depth > 0 && m_error.isNull())
        m_error = message.isNull() ? QString(QLatin1String("")) : message;
    else
        reportLostError(message);
}

// A digest in the set of reported messages, with the set's own node.
constexpr qint64 reportedEntryBytes = 96;

void QLuaStateScope::reportLostError(const QString &message, bool warning)
{
    // A handler on a fast timer fails at every tick: the list would fill up.
    constexpr int mostReported = 50;
    // A handler ends with the stop's own error when the user stops the run;
    // the run's output says so once already.
    if (message.endsWith(QLatin1String(luaStoppedMessage)))
        return;
    // A message is remembered by its digest and charged to the state: a
    // handler may fail with messages of many megabytes.
    if (m_reported.size() > mostReported)
        return;
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(message.constData()), message.size() * qsizetype(sizeof(QChar))),
        QCryptographicHash::Sha1);
    if (m_reported.contains(digest))
        return;
    m_reported.insert(digest);
    if (lua_State *state = m_token ? m_token->state : nullptr)
        m_reportedCharge.set(state, m_reportedCharge.bytes() + reportedEntryBytes);
    if (m_reported.size() > mostReported) {
        scriptMessages().add(QMessage::Error, QCoreApplication::translate("QLuaStateScope",
                                                                          "Further errors in handlers are not shown."));
        return;
    }
    QString text = message.isEmpty() ? QStringLiteral("error") : shownScriptText(message);
    if (lua_State *state = m_token ? m_token->state : nullptr)
        m_reportedCharge.set(state, m_reportedCharge.bytes() + luaTextBytes(text));
    // The message names the script file and line when Lua knew them; the
    // running script's name is added when it does not.
    lua_State *L = m_token ? m_token->state : nullptr;
    if (L && !hasLuaPosition(text)) {
        // Making the key may fail: a handler's error comes from inside Qt's
        // frames.
        QString script;
        luaProtected(L, 0, 0, [&script](lua_State *S) {
            lua_rawgeti(S, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
            lua_pushliteral(S, "_SCRIPT");
            lua_rawget(S, -2);
            if (lua_type(S, -1) == LUA_TSTRING)
                script = QString::fromUtf8(lua_tostring(S, -1));
        });
        if (!script.isNull())
            text = script + QStringLiteral(": ") + text;
    }
    if (warning)
        scriptMessages().add(QMessage::Warning, text);
    else
        scriptMessages().add(QMessage::Error,
                             QCoreApplication::translate("QLuaStateScope", "Error in a handler: %1").arg(text));
}

bool hasLuaPosition(const QString &message)
{
    // "name:12: text" on the first line.
    const qsizetype end = message.indexOf(QLatin1Char('\n'));
    const QString first = end < 0 ? message : message.left(end);
    for (qsizetype i = first.indexOf(QLatin1Char(':')); i > 0; i = first.indexOf(QLatin1Char(':'), i + 1)) {
        qsizetype j = i + 1;
        while (j < first.size() && first.at(j).isDigit())
            ++j;
        if (j > i + 1 && j < first.size() && first.at(j) == QLatin1Char(':'))
            return true;
    }
    return false;
}

QString QLuaStateScope::enterCall()
{
    ++m_depth;
    QString outer = m_error;
    m_error = QString();
    return outer;
}

QString QLuaStateScope::leaveCall(const QString &outer)
{
    if (m_depth > 0)
        --m_depth;
    QString error = m_error;
    m_error = outer;
    return error;
}

QLuaCallGuard::QLuaCallGuard(lua_State *L)
    : m_scope(QLuaStateScope::of(L))
{
    // The script may have changed what its items' "__lt" answers since Qt
    // last sorted.
    QLuaItemSortScope::forgetStandingOrder();
    if (m_scope)
        m_outer = m_scope->enterCall();
}

void QLuaCallGuard::finish()
{
    if (m_finished || !m_scope)
        return;
    m_finished = true;
    const QString error = m_scope->leaveCall(m_outer);
    if (!error.isNull())
        throw std::runtime_error(error.toStdString());
}

QLuaCallGuard::~QLuaCallGuard()
{
    if (!m_finished && m_scope)
        m_scope->leaveCall(m_outer);
}

QString popLuaError(lua_State *L)
{
    QString message = luaShownText(L, -1);
    if (message.isNull())
        message = QStringLiteral("(error object is a %1 value)").arg(QString::fromLatin1(luaL_typename(L, -1)));
    lua_pop(L, 1);
    return message;
}

namespace {

bool findBoundProperty(lua_State *L, luabind::detail::class_rep *cls, const char *name, QLuaBoundProperty &found,
                       int depth)
{
    if (!cls || depth > 64)
        return false;
    cls->get_table(L);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    if (lua_tocfunction(L, -1) == &luabind::detail::property_tag) {
        lua_getupvalue(L, -1, 2);
        found = lua_isnil(L, -1) ? QLuaBoundProperty::Readable : QLuaBoundProperty::Writable;
        lua_pop(L, 3);
        return true;
    }
    lua_pop(L, 2);
    for (luabind::detail::class_rep *base : cls->bases())
        if (findBoundProperty(L, base, name, found, depth + 1))
            return true;
    return false;
}

} // namespace

QLuaBoundProperty luaBoundProperty(lua_State *L, int index, const char *name)
{
    QLuaBoundProperty found = QLuaBoundProperty::None;
    luabind::detail::object_rep *rep = luabind::detail::get_instance(L, index);
    if (rep && name && lua_checkstack(L, 8))
        findBoundProperty(L, rep->crep(), name, found, 0);
    return found;
}
