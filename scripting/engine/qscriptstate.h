#ifndef QSCRIPTSTATE_H
#define QSCRIPTSTATE_H

#include "values/qluastatetoken.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct lua_State;
struct QLuaStateToken;
class QLuaMemoryPool;

// One Lua interpreter for one script run: opened with the libraries scripts
// may use (base, table, io, string, math, coroutine; never package, os or
// debug), the Lua 5.1 functions older scripts call, the Qt binding and the
// project binding; closed when the run ends. Nothing of a run survives into
// the next.
//
// A watchdog stands by while the state runs Lua code: after a while it asks
// through the model's prompt whether to stop the script, and stopping raises
// a Lua error at the next instruction, also inside the script's own pcall,
// until the run has unwound. The clock decides, not the instruction count: a
// watcher thread arms a one-instruction hook on the Lua thread that is
// running, so a script spending its time in long C calls is asked about too.
// Lua runs wherever Qt calls into the state (slots, event filters, single
// shots, Lua virtuals), also inside an event loop the script waits in, and
// that time counts. While the question is up, and while Lua runs a finaliser
// (with its hooks off, where no question could come), no call into the state
// starts (single shots wait, the rest is dropped), and after a stop none does; the dialogs the script runs its own loop in are closed.
// Where no event loop may run (QLuaNoLoop: Qt deleting an object, painting,
// laying out, asking an item) the question cannot come either: Lua found
// running there past the time is ended with a Lua error saying why, and the
// question comes once Lua runs elsewhere.
// Waiting for events is the user's time, not the script's: a dialog the
// script waits in counts as the user's while it is up. Once it closes without
// the user having acted while it was open (no key, click, wheel or close from
// the window system), its wait is the run's after all: the script or Qt closed
// it, and a script opening dialog after dialog on its own is asked about too.
class QScriptState : private QLuaEntryObserver
{
public:
    QScriptState();
    ~QScriptState();
    QScriptState(const QScriptState &) = delete;
    QScriptState &operator=(const QScriptState &) = delete;

    // The interpreter; never null while the object lives.
    lua_State *state() const { return m_state; }

    // Runs a chunk given as text; _SCRIPT is left alone. Throws
    // std::runtime_error with the interpreter's message when the chunk does
    // not compile or raises an error; the message stays on the stack.
    void runString(const QString &code);
    // Runs the script of that name, category included ("tool/Sub/Check"),
    // found through the script index, after setting _SCRIPT to the name.
    // Files in UTF-8 or in Windows-1252 both read right. Throws as runString,
    // also when no such script exists or its file cannot be read.
    void runFile(const QString &name);
    // Runs a chunk of Lua source bytes under the name chunkName (shown in the
    // interpreter's messages); throws as runString.
    void runChunk(const QByteArray &source, const QString &chunkName);

    // Calls the global function entry without arguments, protected. Throws
    // std::runtime_error("lua runtime error") when it is missing (the
    // message on the stack then says the script has no such function) or
    // raises an error (the interpreter's message on the stack).
    void callEntry(const char *entry);

    // The text on top of the stack, cut as shownScriptText cuts it (only
    // what is kept of a long message is converted); empty when the stack is
    // empty or the top is neither a string nor a number.
    QString lastError() const;

    // lua_pcall of the function below nargs arguments of L, with a message
    // handler that gives an error raised by a bound function ("No matching
    // overload", "property 'x' is read only") the position of the script
    // line that called it, as Lua's own errors have; an error that has a
    // position, a value that is no text and error(message, 0) stay as they
    // are. Returns lua_pcall's status.
    static int protectedCall(lua_State *L, int nargs, int nresults);

    // Whether the user stopped the run through the watchdog's box.
    bool wasStopped() const { return m_stopped; }

    // For a long C call made from Lua (a pattern search, a filter over a big
    // image): looks at the run's clock as an instruction would, so that the
    // watchdog's question comes on time during the call; "No" lets the call
    // go on. Returns false once the run is stopped: the caller then gives up
    // its work and raises luaStoppedMessage (with luaL_error from C, or by
    // throwing from a bound C++ function). Cheap (one look at a clock), but
    // meant for every few thousand steps, not every step. True for a state
    // that is not a script run's.
    static bool checkpoint(lua_State *L);
    // Where the run's own notes go (that the user stopped it): the script's
    // output, as its print; null (the default) for the Issues window.
    void setOutput(std::function<void(const QString &)> output);

    // How long a run goes on before the watchdog asks, in milliseconds (the
    // program's default is a few seconds); 0 or below restores the default.
    // After each answer to go on the wait until the next question doubles.
    // Only the time the run works counts: Lua and the C calls it makes, Lua
    // that Qt calls inside an event loop the script waits in, and the
    // processor time the program takes inside that loop (drawing, deleting
    // what the calls let go), however short each call. Time the program
    // waits for the user (a script's own dialog idle in exec) or works
    // between the run's top-level calls does not.
    static void setWatchdogInterval(int milliseconds);
    static int watchdogInterval();

    // The most memory a state's Lua values may take, in bytes, together with
    // what they hold outside Lua (images, table cells: QLuaMemoryAccount);
    // past it an allocation fails with Lua's "not enough memory" error. The
    // same bound holds the process's heap: its growth since the state was
    // made (its baseline), measured at the hook's looks at the clock, at
    // checkpoint and as bound calls return, raises "not enough memory" once
    // past it and past a full collection. Applies to the states made
    // afterwards; 0 or below restores the default.
    static void setMemoryBudget(qint64 bytes);
    static qint64 memoryBudget();
    static constexpr qint64 defaultMemoryBudget = qint64(1) << 30;

    // Translates the source of a script file to the UTF-8 the binding
    // expects: UTF-8 stays (without its byte-order mark), anything that is
    // not valid UTF-8 is read as Windows-1252.
    static QByteArray scriptSource(const QByteArray &fileBytes);

private:
    friend class QLuaMemoryPool;
    static void hook(lua_State *L, struct lua_Debug *ar);
    void watch(lua_State *L);
    // The state's QScriptState; null for a state without one.
    static QScriptState *of(lua_State *L);
    // The guards of coroutine.resume and coroutine.wrap (the watcher arms
    // the thread that runs) and the stop as a Lua function (for xpcall's).
    static int resumeGuarded(lua_State *L);
    static int wrapGuarded(lua_State *L);
    static int callWrapped(lua_State *L);
    static int stoppedNow(lua_State *L);
    void installWatchGuards();
    // Makes thread the running one; returns the one before.
    lua_State *switchThread(lua_State *thread);
    // Brackets Lua running on thread, called from C++; an open wait ends
    // there (Lua's time is the run's).
    void beginLua(lua_State *thread);
    void endLua();
    Entry enter() override;
    void leave() override;
    void loopStarted() override;
    void loopEnded() override;
    // Adds the wait in progress to m_waited; it goes on from now.
    void closeWaitSoFar();
    // Opens a wait now; how long the open one has lasted, less the
    // processor time the program's thread used meanwhile.
    void startWait();
    qint64 openWaitMilliseconds() const;
    // Tells the output and closes the script's dialogs once stopped.
    void reportStop();
    // The time the run has worked since the clock last started.
    qint64 workedMilliseconds() const;
    void restartClock();
    // Called by the allocator every few megabytes of growth: a script that
    // builds huge values in few instructions is asked about as soon as its
    // time is up, not only at the next instruction count.
    void allocationGrew();

    // The interpreter's small blocks; it outlives the interpreter.
    std::unique_ptr<QLuaMemoryPool> m_pool;
    lua_State *m_state = nullptr;
    std::shared_ptr<QLuaStateToken> m_token;
    QElapsedTimer m_running;
    // Time spent waiting for events since m_running started, and when the
    // current wait began (invalid while not waiting).
    qint64 m_waited = 0;
    QElapsedTimer m_waiting;
    // The processor time the program's thread had used when that wait
    // began (threadCpuMicroseconds).
    qint64 m_waitingCpu = 0;
    // Since when no Lua of the run has been running (invalid while Lua
    // runs): the program's own time, which does not count either.
    QElapsedTimer m_idle;
    std::unique_ptr<QObject> m_waitWatcher;
    QString m_name;
    bool m_stopped = false;
    bool m_asking = false;
    // Why the watchdog found the run past its time where it could not ask
    // (QLuaNoLoop::reason), and there (QLuaNoLoop::current): the hook ends
    // the Lua running there until it is left. Null otherwise.
    const char *m_unaskable = nullptr;
    quint64 m_unaskableWhere = 0;
    // The time worked before the clock last restarted, and how much more
    // before the next question.
    qint64 m_workedBefore = 0;
    qint64 m_nextQuestion = 0;
    std::function<void(const QString &)> m_output;
    struct LuaFrame
    {
        lua_State *outer;
    };
    std::vector<LuaFrame> m_frames;
    // The dialog loops of the run open now, innermost last: m_waited and
    // the user's acts counted when each began.
    struct OpenLoop
    {
        qint64 waited;
        quint64 acts;
    };
    std::vector<OpenLoop> m_loops;
    // Counts the user's acts (keys, clicks, wheels, closes the window system
    // sends) while a loop is open; null while none is.
    std::unique_ptr<QObject> m_actWatcher;
    quint64 m_userActs = 0;
    // The thread that arms the hook, and what it shares with this one.
    struct Watcher;
    std::unique_ptr<Watcher> m_watcher;
};

#endif // QSCRIPTSTATE_H
