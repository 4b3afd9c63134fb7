#include "engine/qscriptstate.h"

#include "engine/luacompat.h"
#include "engine/luafinalizerguard.h"
#include "engine/luaioguard.h"
#include "engine/qluaboundfunctions.h"
#include "engine/luaxpcallguard.h"
#include "engine/qluamemorypool.h"
#include "engine/qluapatterns.h"
#include "engine/qregexpsearch.h"
#include "engine/qscriptmanager.h"
#include "project/projectbinding.h"
#include "engine/qtbinding.h"
#include "qtobjects/qluacallback.h"
#include "qtobjects/qluanoloop.h"
#include "qtobjects/qluaobjects.h"
#include "qtwidgets/qtwidgetbinding.h"
#include "reference/qscriptreflection.h"
#include "values/qluaheldvalues.h"
#include "values/qluamemory.h"
#include "values/qluastatetoken.h"
#include "values/qluavalues.h"

#include "core/qmessages.h"
#include "core/quserprompt.h"

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QStringDecoder>
#include <QTextCodec>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The processor time the calling thread has used, in microseconds; 0 where
// the system cannot say.
qint64 threadCpuMicroseconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The key of the running QScriptState in the registry.
const char stateKey = 0;

// Instructions between two looks at the clock besides the watcher's: cheap
// enough to vanish in a script's own cost.
constexpr int hookCount = 100000;
constexpr int defaultWatchdogInterval = 5000;
// After each answer to go on, the next question waits twice as long, up to
// this many intervals.
constexpr qint64 longestQuestionSpacing = 64;
int watchdogMilliseconds = defaultWatchdogInterval;
qint64 memoryBudgetBytes = QScriptState::defaultMemoryBudget;


void openLibrary(lua_State *L, const char *name, lua_CFunction open)
{
    luaL_requiref(L, name, open, 1);
    lua_pop(L, 1);
}

// An error outside any protected call: said where it can be seen, as the
// stand-alone interpreter does, before Lua aborts.
int panic(lua_State *L)
{
    const char *message = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "?");
    return 0;
}

lua_State *newState(QLuaMemoryPool *pool)
{
    lua_State *L = lua_newstate(&QLuaMemoryPool::allocate, pool);
    if (L)
        lua_atpanic(L, &panic);
    return L;
}

// collectgarbage, telling the memory pool when the script stops and restarts
// the collector: the pool knows a finaliser runs by Lua having stopped it.
int collectGarbageGuarded(lua_State *L)
{
    if (lua_type(L, 1) == LUA_TSTRING) {
        void *ud = nullptr;
        lua_getallocf(L, &ud);
        auto *pool = static_cast<QLuaMemoryPool *>(ud);
        const char *option = lua_tostring(L, 1);
        if (std::strcmp(option, "stop") == 0)
            pool->collectorStopped = true;
        else if (std::strcmp(option, "restart") == 0)
            pool->collectorStopped = false;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    // The objects the collection's finalisers handed over go here, where
    // the watchdog sees what their deletion runs.
    luaFreeFinalised();
    if (status != LUA_OK) {
        // Called from here, Lua's function knows no name of its own.
        if (lua_type(L, -1) == LUA_TSTRING) {
            luaL_gsub(L, lua_tostring(L, -1), "to '?'", "to 'collectgarbage'");
            lua_remove(L, -2);
        }
        return lua_error(L);
    }
    return lua_gettop(L);
}

// The key of the base library's error function in the registry: an error it
// raised has the position its caller asked for.
const char errorFunctionKey = 0;

// Whether the first line of message starts with a position ("name:12: ").
// A position is a short source name and a line: a huge message is not read
// further than that.
bool hasPosition(const char *message, size_t length)
{
    length = std::min(length, size_t(LUA_IDSIZE + 32));
    for (size_t i = 0; i < length && message[i] != '\n'; ++i) {
        if (message[i] != ':' || i == 0)
            continue;
        size_t j = i + 1;
        while (j < length && message[j] >= '0' && message[j] <= '9')
            ++j;
        if (j > i + 1 && j < length && message[j] == ':')
            return true;
    }
    return false;
}

// The message handler of protectedCall; level 0 is itself, level 1 what
// raised the error.
int positionError(lua_State *L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        return 1;
    // luabind names C++ signatures: the script is told the forms in Lua.
    const QString argumentError = scriptArgumentError(L, 1);
    if (!argumentError.isEmpty()) {
        pushQString(L, argumentError);
        lua_replace(L, 1);
    }
    size_t length = 0;
    const char *message = lua_tolstring(L, 1, &length);
    if (hasPosition(message, length))
        return 1;
    lua_Debug ar;
    if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sf", &ar))
        return 1;
    lua_rawgetp(L, LUA_REGISTRYINDEX, &errorFunctionKey);
    const bool byError = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    if (byError || std::strcmp(ar.what, "C") != 0)
        return 1;
    for (int level = 2; lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0) {
            lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
            lua_pushvalue(L, 1);
            lua_concat(L, 2);
            return 1;
        }
    }
    return 1;
}

// The message is cut first: a script's error may be hundreds of megabytes.
[[noreturn]] void throwTop(lua_State *L)
{
    const QString message = luaShownText(L, -1);
    throw std::runtime_error(message.isNull() ? std::string("unknown error") : message.toStdString());
}

// Counts what only a person at the keyboard or mouse does. Qt's own events
// (paint, enter and leave, window blocking) are no acts, and what a script
// sends is not spontaneous. A close is left out: Qt delivers the one a
// script's close() or reject() makes as the window system's.
class UserActWatcher : public QObject
{
public:
    explicit UserActWatcher(quint64 *count)
        : m_count(count)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->spontaneous() && isAct(event->type()))
            ++*m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isAct(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::ContextMenu:
        case QEvent::MouseMove:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
        }
    }

    quint64 *m_count;
};

} // namespace

// Lua's hook may be set from another thread: the watcher arms a
// one-instruction hook on the Lua thread running at each tick, and the hook
// (on the script's thread) looks at the clock. Setting the hook goes through
// the lock on both sides; so does changing which Lua thread runs, so that
// the watcher never arms a coroutine that has been collected.
struct QScriptState::Watcher
{
    std::mutex lock;
    std::condition_variable wake;
    lua_State *current = nullptr;
    int active = 0;
    bool quit = false;
    std::chrono::milliseconds period{100};
    std::thread thread;

    void run()
    {
        std::unique_lock<std::mutex> held(lock);
        while (!quit) {
            if (active == 0) {
                wake.wait(held);
                continue;
            }
            wake.wait_for(held, period);
            if (!quit && active > 0 && current)
                lua_sethook(current, &QScriptState::hook, LUA_MASKCOUNT, 1);
        }
    }

    void setHook(lua_State *thread, int count)
    {
        const std::lock_guard<std::mutex> held(lock);
        lua_sethook(thread, &QScriptState::hook, LUA_MASKCOUNT, count);
    }
};

QScriptState::QScriptState()
    : m_pool(std::make_unique<QLuaMemoryPool>(size_t(memoryBudgetBytes)))
    , m_state(newState(m_pool.get()))
    , m_token(std::make_shared<QLuaStateToken>())
    , m_watcher(std::make_unique<Watcher>())
{
    if (!m_state)
        throw std::bad_alloc();
    lua_State *L = m_state;
    m_pool->state = L;
    m_token->state = L;
    m_token->memory = m_pool->account;
    m_token->values = std::make_shared<QLuaHeldValues>();
    setLuaStateToken(L, m_token);

    // The libraries scripts may use; package, os and debug stay closed (no
    // require, no os.execute, no debug.setmetatable on strings).
    openLibrary(L, "_G", luaopen_base);
    openLibrary(L, LUA_TABLIBNAME, luaopen_table);
    openLibrary(L, LUA_STRLIBNAME, luaopen_string);
    openLuaPatterns(L, &QScriptState::checkpoint);
    openLibrary(L, LUA_MATHLIBNAME, luaopen_math);
    // In 5.1 the base library carried coroutine.
    openLibrary(L, LUA_COLIBNAME, luaopen_coroutine);
    openLua51Compat(L);
    installWatchGuards();
    lua_getglobal(L, "error");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &errorFunctionKey);
    guardTableFinalizers(L);
    // io, loadfile and dofile through the path guard.
    openGuardedIo(L);

    lua_pushlightuserdata(L, this);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &stateKey);
    lua_sethook(L, &QScriptState::hook, LUA_MASKCOUNT, hookCount);

    luabind::open(L);
    openQtBinding(L);
    bindProjectModel(L);
    guardBoundFunctions(L);
    keepLuabindOnMainThread(L);
    hideClassFinalizers(L);
    lua_settop(L, 0);
    m_pool->owner = this;

    // Waiting for events is the user's time, not the script's.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        m_waitWatcher = std::make_unique<QObject>();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_waitWatcher.get(),
                         [this] {
                             if (!m_frames.empty())
                                 startWait();
                         });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, m_waitWatcher.get(), [this] {
            if (m_waiting.isValid()) {
                m_waited += openWaitMilliseconds();
                m_waiting.invalidate();
            }
        });
    }
    m_nextQuestion = watchdogMilliseconds;
    restartClock();
    m_token->observer = this;
    // The run starts here: what the program holds now is not the run's.
    m_pool->account->setHeapBaseline(luaHeapBytes());

    m_watcher->period = std::chrono::milliseconds(std::clamp(watchdogMilliseconds / 5, 5, 100));
    try {
        m_watcher->thread = std::thread([watcher = m_watcher.get()] { watcher->run(); });
    } catch (const std::system_error &) {
        // No thread to spare: the instruction count alone looks at the clock.
    }
}

QScriptState::~QScriptState()
{
    m_token->observer = nullptr;
    if (m_watcher->thread.joinable()) {
        {
            const std::lock_guard<std::mutex> held(m_watcher->lock);
            m_watcher->quit = true;
        }
        m_watcher->wake.notify_all();
        m_watcher->thread.join();
    }
    // Whatever holds a reference into the state learns first that it is gone.
    m_token->state = nullptr;
    setLuaStateToken(m_state, nullptr);
    m_waitWatcher.reset();
    m_actWatcher.reset();
    m_pool->owner = nullptr;
    // Closing runs finalizers, Lua ones too: an error raised in one (the
    // heap still past the budget) would leave its work undone.
    m_pool->account->setHeapBaseline(-1);
    m_pool->closing = true;
    lua_close(m_state);
    m_pool->state = nullptr;
    m_pool->account->detach();
}

void QScriptState::setMemoryBudget(qint64 bytes)
{
    memoryBudgetBytes = bytes > 0 ? bytes : defaultMemoryBudget;
}

qint64 QScriptState::memoryBudget()
{
    return memoryBudgetBytes;
}

void QScriptState::startWait()
{
    m_waiting.start();
    m_waitingCpu = threadCpuMicroseconds();
}

qint64 QScriptState::openWaitMilliseconds() const
{
    // The dispatcher says it is about to block before it handles what is
    // ready (the events the run's last call posted, the deletions of what it
    // let go) and that it woke after: the processor time the program's
    // thread took meanwhile is the run's work, not a wait. So the rhythm
    // holds however the work comes, in one long call or in many short ones.
    const qint64 busy = (threadCpuMicroseconds() - m_waitingCpu) / 1000;
    return std::max<qint64>(0, m_waiting.elapsed() - busy);
}

qint64 QScriptState::workedMilliseconds() const
{
    qint64 waited = m_waited;
    if (m_waiting.isValid())
        waited += openWaitMilliseconds();
    if (m_idle.isValid())
        waited += m_idle.elapsed();
    return m_running.elapsed() - waited;
}

void QScriptState::restartClock()
{
    m_running.start();
    m_waited = 0;
    // What the open loops waited before is behind the new clock.
    for (OpenLoop &loop : m_loops)
        loop.waited = 0;
    m_waiting.invalidate();
    if (m_frames.empty())
        m_idle.start();
    else
        m_idle.invalidate();
}

void QScriptState::allocationGrew()
{
    // Inside Lua's allocator nothing may be collected or raised: the hook
    // judges at the next instruction, after a full collection.
    const bool heapFull = m_pool->account->measureHeapGrowth() > m_pool->account->budget();
    if (heapFull || (!m_stopped && !m_asking && workedMilliseconds() >= m_nextQuestion)) {
        const std::lock_guard<std::mutex> held(m_watcher->lock);
        if (m_watcher->current)
            lua_sethook(m_watcher->current, &QScriptState::hook, LUA_MASKCOUNT, 1);
    }
}

void QScriptState::setWatchdogInterval(int milliseconds)
{
    watchdogMilliseconds = milliseconds > 0 ? milliseconds : defaultWatchdogInterval;
}

int QScriptState::watchdogInterval()
{
    return watchdogMilliseconds;
}

QScriptState *QScriptState::of(lua_State *L)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &stateKey);
    auto *self = static_cast<QScriptState *>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return self;
}

void QScriptState::setOutput(std::function<void(const QString &)> output)
{
    m_output = std::move(output);
}

void QScriptState::hook(lua_State *L, lua_Debug *)
{
    QScriptState *self = of(L);
    if (!self)
        return;
    self->watch(L);
    if (self->m_unaskable && !QLuaNoLoop::stillOpen(self->m_unaskableWhere))
        self->m_unaskable = nullptr;
    if (const char *why = self->m_unaskable) {
        // Where it could not ask, the Lua running there is ended instead, at
        // every instruction until it has unwound (also out of its own pcall);
        // the question comes once Lua runs where a loop may.
        self->m_watcher->setHook(L, 1);
        luaL_where(L, 0);
        pushQString(L, luaNoLoopOverrun((self->m_workedBefore + self->workedMilliseconds()) / 1000, why));
        lua_concat(L, 2);
        lua_error(L);
    }
    if (self->m_stopped) {
        // At every instruction from now on, in this thread too: a script
        // looping around its own pcall gets the error again right after it.
        self->m_watcher->setHook(L, 1);
        luaL_error(L, luaStoppedMessage);
    }
    self->m_watcher->setHook(L, hookCount);
    const std::shared_ptr<QLuaMemoryAccount> &account = self->m_pool->account;
    const bool full = account->lastHeapGrowth() > account->budget();
    if ((full || luaHeapLookDue()) && !luaHeapFits(L, 0, true)) {
        // Level 0 in a hook is the function running: its line is the one.
        luaL_where(L, 0);
        {
            // Gone before lua_error, which may jump past its destructor.
            const QByteArray why = luaHeapRefusalMessage(L);
            lua_pushlstring(L, why.constData(), size_t(why.size()));
        }
        lua_concat(L, 2);
        lua_error(L);
    }
}

bool QScriptState::checkpoint(lua_State *L)
{
    QScriptState *self = L ? of(L) : nullptr;
    if (!self)
        return true;
    self->watch(L);
    // Where no question could come, the error comes at the next instruction
    // as well.
    if (self->m_unaskable && QLuaNoLoop::stillOpen(self->m_unaskableWhere))
        self->m_watcher->setHook(L, 1);
    // A long call past the budget: the error comes at the next instruction
    // (the caller may be C, which cannot raise a C++ error).
    const std::shared_ptr<QLuaMemoryAccount> &account = self->m_pool->account;
    if (!self->m_stopped && luaHeapLookDue() && account->measureHeapGrowth() > account->budget())
        self->m_watcher->setHook(L, 1);
    return !self->m_stopped;
}

void QScriptState::watch(lua_State *L)
{
    Q_UNUSED(L);
    if (m_stopped || m_asking || workedMilliseconds() < m_nextQuestion)
        return;
    // The box runs an event loop, which may not run everywhere Qt calls
    // into Lua (inside a deletion, a paint, a layout): no question there.
    if (const char *why = QLuaNoLoop::reason()) {
        m_unaskable = why;
        m_unaskableWhere = QLuaNoLoop::current();
        return;
    }
    // The box runs an event loop; nothing of this state runs meanwhile.
    m_asking = true;
    // Else the script's grab or popup takes the answer's keys and clicks.
    releaseScriptGrabs();
    const qint64 worked = m_workedBefore + workedMilliseconds();
    const QString name = m_name.isEmpty() ? QCoreApplication::translate("QScriptState", "The script")
                                          : QCoreApplication::translate("QScriptState", "The script %1").arg(m_name);
    const QUserPrompt::Button answer = QUserPrompt::instance()->question(
        QCoreApplication::translate("QScriptState", "Script running"),
        QCoreApplication::translate("QScriptState",
                                    "%1 has been running for %2 seconds.\n"
                                    "Stop it? What it changed so far stays, and can be undone.")
            .arg(name)
            .arg(worked / 1000),
        QUserPrompt::Buttons(QUserPrompt::Yes | QUserPrompt::No), QUserPrompt::No);
    m_asking = false;
    m_workedBefore = worked;
    restartClock();
    if (answer == QUserPrompt::Yes) {
        m_stopped = true;
        QRegExpSearchWorker::endFor(m_state);
        reportStop();
    } else {
        m_nextQuestion = std::min(m_nextQuestion * 2, qint64(watchdogMilliseconds) * longestQuestionSpacing);
    }
}

void QScriptState::reportStop()
{
    const QString name = m_name.isEmpty() ? QCoreApplication::translate("QScriptState", "The script")
                                          : QCoreApplication::translate("QScriptState", "The script %1").arg(m_name);
    const QString text = QCoreApplication::translate("QScriptState", "%1 was stopped by the user after %2 seconds.")
                             .arg(name)
                             .arg(m_workedBefore / 1000);
    // Called from Lua's hook: nothing may throw through it.
    try {
        if (m_output)
            m_output(text);
        else
            scriptMessages().add(QMessage::Info, text);
    } catch (...) {
    }
    // The loops return once their dialogs close; the run then unwinds.
    for (auto it = m_token->loops.rbegin(); it != m_token->loops.rend(); ++it) {
        if (QObject *dialog = it->data())
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }
}

lua_State *QScriptState::switchThread(lua_State *thread)
{
    const std::lock_guard<std::mutex> held(m_watcher->lock);
    lua_State *previous = m_watcher->current;
    m_watcher->current = thread;
    if (m_stopped && thread)
        lua_sethook(thread, &QScriptState::hook, LUA_MASKCOUNT, 1);
    return previous;
}

void QScriptState::beginLua(lua_State *thread)
{
    // Lua called from inside an event loop the script waits in: from here
    // on the time is the run's again, also once the call returns. The wait
    // reopens where the loop is about to block.
    LuaFrame frame{nullptr};
    if (m_frames.empty()) {
        // Between two calls of the run the program does its own work.
        if (m_idle.isValid())
            m_waited += m_idle.elapsed();
        m_idle.invalidate();
        m_waiting.invalidate();
    } else if (m_waiting.isValid()) {
        m_waited += openWaitMilliseconds();
        m_waiting.invalidate();
    }
    {
        const std::lock_guard<std::mutex> held(m_watcher->lock);
        frame.outer = m_watcher->current;
        m_watcher->current = thread;
        if (m_watcher->active++ == 0)
            m_watcher->wake.notify_one();
    }
    m_frames.push_back(frame);
}

void QScriptState::endLua()
{
    if (m_frames.empty())
        return;
    const LuaFrame frame = m_frames.back();
    m_frames.pop_back();
    {
        const std::lock_guard<std::mutex> held(m_watcher->lock);
        m_watcher->current = frame.outer;
        --m_watcher->active;
    }
    if (m_frames.empty()) {
        m_waiting.invalidate();
        m_idle.start();
    }
}

void QScriptState::closeWaitSoFar()
{
    if (!m_waiting.isValid())
        return;
    m_waited += openWaitMilliseconds();
    startWait();
}

void QScriptState::loopStarted()
{
    closeWaitSoFar();
    m_loops.push_back(OpenLoop{m_waited, m_userActs});
    if (m_actWatcher || !QCoreApplication::instance())
        return;
    m_actWatcher = std::make_unique<UserActWatcher>(&m_userActs);
    QCoreApplication::instance()->installEventFilter(m_actWatcher.get());
}

void QScriptState::loopEnded()
{
    if (m_loops.empty())
        return;
    const OpenLoop loop = m_loops.back();
    m_loops.pop_back();
    closeWaitSoFar();
    // Nobody answered the dialog: its wait was the run's.
    if (m_userActs == loop.acts)
        m_waited = std::min(m_waited, loop.waited);
    if (m_loops.empty())
        m_actWatcher.reset();
}

QLuaEntryObserver::Entry QScriptState::enter()
{
    if (m_stopped)
        return Never;
    // Lua runs finalisers with its hooks off: the watchdog could never ask
    // about what Qt called there (a deletion's destroyed handler, the filters
    // of the windows it tells). Qt's default answers instead.
    if (m_asking || m_pool->finalising())
        return Later;
    beginLua(m_state);
    return Run;
}


void QScriptState::leave()
{
    endLua();
}

int QScriptState::stoppedNow(lua_State *L)
{
    QScriptState *self = of(L);
    // A handler ended where no loop may run is ended as a stopped run is:
    // its error comes from the hook, where a message handler would run with
    // the hooks off, nothing able to end it.
    const bool ended = self && self->m_unaskable && QLuaNoLoop::stillOpen(self->m_unaskableWhere);
    lua_pushboolean(L, self && (self->m_stopped || ended));
    return 1;
}

// coroutine.resume(co, ...) with co the running thread meanwhile.
int QScriptState::resumeGuarded(lua_State *L)
{
    QScriptState *self = of(L);
    lua_State *thread = lua_tothread(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    if (!self || !thread) {
        // The library says what is wrong.
        lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
        return lua_gettop(L);
    }
    lua_State *previous = self->switchThread(thread);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    self->switchThread(previous);
    if (status != LUA_OK)
        return lua_error(L);
    return lua_gettop(L);
}

// coroutine.wrap(f): the library's function, called with its coroutine as
// the running thread.
int QScriptState::wrapGuarded(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    if (!lua_getupvalue(L, -1, 1))
        return 1;
    if (!lua_isthread(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_pushcclosure(L, &callWrapped, 2);
    return 1;
}

int QScriptState::callWrapped(lua_State *L)
{
    QScriptState *self = of(L);
    lua_State *thread = lua_tothread(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_State *previous = self ? self->switchThread(thread) : nullptr;
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    if (self)
        self->switchThread(previous);
    if (status != LUA_OK) {
        // Where the wrapped function was called, as the library says it.
        if (lua_type(L, -1) == LUA_TSTRING) {
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        return lua_error(L);
    }
    return lua_gettop(L);
}

void QScriptState::installWatchGuards()
{
    lua_State *L = m_state;
    lua_getglobal(L, LUA_COLIBNAME);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "resume");
        lua_pushcclosure(L, &resumeGuarded, 1);
        lua_setfield(L, -2, "resume");
        lua_getfield(L, -1, "wrap");
        lua_pushcclosure(L, &wrapGuarded, 1);
        lua_setfield(L, -2, "wrap");
    }
    lua_pop(L, 1);
    guardXpcall(L, &stoppedNow);
    lua_getglobal(L, "collectgarbage");
    lua_pushcclosure(L, &collectGarbageGuarded, 1);
    lua_setglobal(L, "collectgarbage");
    lua_settop(L, 0);
}

QByteArray QScriptState::scriptSource(const QByteArray &fileBytes)
{
    QByteArray bytes = fileBytes;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return bytes;
    QTextCodec *cp1252 = QTextCodec::codecForName("windows-1252");
    return cp1252 ? cp1252->toUnicode(bytes).toUtf8() : QString::fromLatin1(bytes).toUtf8();
}

void QScriptState::runChunk(const QByteArray &source, const QString &chunkName)
{
    lua_State *L = m_state;
    QByteArray code = source;
    // A first line starting with '#' is a Unix interpreter line, as
    // luaL_loadfile skips it; its line break stays so that numbers hold.
    if (code.startsWith('#')) {
        const qsizetype end = code.indexOf('\n');
        code = end < 0 ? QByteArray() : code.mid(end);
    }
    const QByteArray name = chunkName.toUtf8();
    // Text only: a precompiled chunk can crash the interpreter.
    int status = luaL_loadbufferx(L, code.constData(), size_t(code.size()), name.constData(), "t");
    if (status == LUA_OK)
        status = protectedCall(L, 0, LUA_MULTRET);
    if (status != LUA_OK)
        throwTop(L);
}

void QScriptState::runString(const QString &code)
{
    runChunk(code.toUtf8(), QStringLiteral("=script"));
}

void QScriptState::runFile(const QString &name)
{
    lua_State *L = m_state;
    m_name = name;
    pushQString(L, name);
    lua_setglobal(L, "_SCRIPT");

    QScriptManager *index = QScriptManager::instance();
    const QString path = index ? index->filePath(name) : QString();
    if (path.isEmpty()) {
        pushQString(L, QCoreApplication::translate("QScriptState", "cannot open %1: no such script").arg(name));
        throwTop(L);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        pushQString(L, QCoreApplication::translate("QScriptState", "cannot open %1: %2").arg(name, file.errorString()));
        throwTop(L);
    }
    runChunk(scriptSource(file.readAll()), QLatin1Char('@') + name + QStringLiteral(".lua"));
}

void QScriptState::callEntry(const char *entry)
{
    lua_State *L = m_state;
    lua_getglobal(L, entry);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushfstring(L, "the script has no function \"%s\"", entry);
        throw std::runtime_error("lua runtime error");
    }
    if (protectedCall(L, 0, 0) != LUA_OK)
        throw std::runtime_error("lua runtime error");
}

int QScriptState::protectedCall(lua_State *L, int nargs, int nresults)
{
    const int function = lua_gettop(L) - nargs;
    // The handlers the script leaves with Qt report their errors through it too.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luaMessageHandlerKey);
    if (lua_isnil(L, -1)) {
        lua_pushcfunction(L, &positionError);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &luaMessageHandlerKey);
    }
    lua_pop(L, 1);
    lua_pushcfunction(L, &positionError);
    lua_insert(L, function);
    QScriptState *self = of(L);
    if (self)
        self->beginLua(L);
    QLuaHeldValues::enterRun(self ? self->m_token->values.get() : nullptr);
    const int status = lua_pcall(L, nargs, nresults, function);
    QLuaHeldValues::leaveRun();
    if (self)
        self->endLua();
    lua_remove(L, function);
    return status;
}

QString QScriptState::lastError() const
{
    lua_State *L = m_state;
    if (lua_gettop(L) == 0)
        return QString();
    const QString text = luaShownText(L, -1);
    return text.isNull() ? QString() : text;
}
