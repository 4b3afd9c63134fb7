#ifndef QLUASTATETOKEN_H
#define QLUASTATETOKEN_H

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

struct lua_State;
class QLuaHeldValues;
class QLuaMemoryAccount;

// The error a run stopped by the user raises at every instruction until it
// has unwound.
constexpr char luaStoppedMessage[] = "script stopped by the user";

// Told by the calls Qt makes into a state on its own (a slot, an event
// filter, a single shot, a Lua virtual) when they begin and end, so that the
// state's owner counts their time and can hold them off.
class QLuaEntryObserver
{
public:
    virtual ~QLuaEntryObserver() = default;

    // What a call that is about to begin may do.
    enum Entry
    {
        // Run now.
        Run,
        // Not now (the watchdog is asking whether to stop the run, or Lua
        // runs a finaliser, with its hooks off); a single shot tries again
        // later, anything else is dropped.
        Later,
        // Never (the run was stopped and is unwinding).
        Never
    };
    // Asked before each call; leave() follows each Run, in reverse order.
    virtual Entry enter() = 0;
    virtual void leave() = 0;
    // A bound call of the state runs a dialog's own loop (exec) from
    // loopStarted() to the matching loopEnded(), innermost first.
    virtual void loopStarted() { }
    virtual void loopEnded() { }
};

// Tells whatever may outlive a Lua state (a Lua value kept in a QVariant, a
// slot, a timer) whether the state is still open. The owner of the state
// clears `state` before it closes it; holders then neither call into it nor
// release references in it.
struct QLuaStateToken
{
    lua_State *state = nullptr;
    // What the state's values hold outside Lua's allocator; null when the
    // state keeps no account.
    std::shared_ptr<QLuaMemoryAccount> memory;
    // Null when nobody watches the calls into the state.
    QLuaEntryObserver *observer = nullptr;
    // The values of the bound value classes the state's Lua holds (see
    // values/qluaheldvalues.h); null when the state keeps no list.
    std::shared_ptr<QLuaHeldValues> values;
    // The dialogs running their own event loop for a bound call of the state
    // (exec), innermost last: a run stopped by the user closes them.
    std::vector<QPointer<QObject>> loops;
};

// The token of the state that L belongs to (any of its threads); null when the
// state was opened without one (plain Lua states of tests).
std::shared_ptr<QLuaStateToken> luaStateToken(lua_State *L);
// Gives the state L (its main thread) a token; a null token forgets the state.
void setLuaStateToken(lua_State *L, std::shared_ptr<QLuaStateToken> token);

// Brackets one call from Qt into the state of a token: whether it may run
// now, and the matching leave() when it did. The values luabind makes while
// it runs are the state's (QLuaHeldValues::enterRun).
class QLuaEntry
{
public:
    // token may be null (nobody watches: the call runs).
    explicit QLuaEntry(QLuaStateToken *token);
    ~QLuaEntry();
    QLuaEntry(const QLuaEntry &) = delete;
    QLuaEntry &operator=(const QLuaEntry &) = delete;

    QLuaEntryObserver::Entry entry() const { return m_entry; }
    bool allowed() const { return m_entry == QLuaEntryObserver::Run; }

private:
    QLuaEntryObserver *m_observer = nullptr;
    QLuaEntryObserver::Entry m_entry = QLuaEntryObserver::Run;
    bool m_entered = false;
};

// Registers a dialog as running its own loop for the state of L for the
// lifetime of the object (see QLuaStateToken::loops).
class QLuaLoop
{
public:
    // True when a bound call of any state waits in dialog's loop.
    static bool waiting(const QObject *dialog);

    QLuaLoop(lua_State *L, QObject *dialog);
    ~QLuaLoop();
    QLuaLoop(const QLuaLoop &) = delete;
    QLuaLoop &operator=(const QLuaLoop &) = delete;

private:
    std::shared_ptr<QLuaStateToken> m_token;
    QObject *m_dialog;
    // The observer told of the start, and so of the end; null when none.
    QLuaEntryObserver *m_observer = nullptr;
};

#endif // QLUASTATETOKEN_H
