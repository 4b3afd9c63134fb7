#ifndef QSCRIPTSTATE_H
#define QSCRIPTSTATE_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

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
// a Lua error at the next instruction count, also inside the script's own
// pcall, until the run has unwound.
class QScriptState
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

    // The text on top of the stack; empty when the stack is empty or the top
    // is neither a string nor a number.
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

    // How long a run goes on before the watchdog asks, in milliseconds (the
    // program's default is a few seconds); 0 or below restores the default.
    // Only the time the run works counts: time the program waits for the
    // user (a script's own dialog waiting in exec) does not.
    static void setWatchdogInterval(int milliseconds);
    static int watchdogInterval();

    // The most memory a state's Lua values may take, in bytes, together with
    // what they hold outside Lua (images, table cells: QLuaMemoryAccount);
    // past it an allocation fails with Lua's "not enough memory" error.
    // Applies to the states made afterwards; 0 or below restores the default.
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
    void watch();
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
    std::unique_ptr<QObject> m_waitWatcher;
    QString m_name;
    bool m_stopped = false;
    bool m_asking = false;
};

#endif // QSCRIPTSTATE_H
