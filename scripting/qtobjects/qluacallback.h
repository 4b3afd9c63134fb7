#ifndef QLUACALLBACK_H
#define QLUACALLBACK_H

#include "values/qluastatetoken.h"

#include <QString>

#include <memory>
#include <utility>

struct lua_State;

// The registry key of the message handler a state's callbacks run under (the
// scripting engine's: it gives an error raised by a bound function the
// script's line and names the forms that function takes); without one, Lua's
// messages stay as they are.
extern const char luaMessageHandlerKey;

// A Lua value that Qt keeps beyond a call (the handler of a slot, a filter, a
// single shot): the state's token and a registry reference. Once the state
// has closed it pushes nothing, calls nothing and releases nothing.
class QLuaCallback
{
public:
    // Holds nothing.
    QLuaCallback() = default;
    // A reference to the value at index of L; a state without a token (never
    // opened by the scripting engine or the Qt binding) gives an empty holder.
    QLuaCallback(lua_State *L, int index);
    ~QLuaCallback();
    QLuaCallback(const QLuaCallback &) = delete;
    QLuaCallback &operator=(const QLuaCallback &) = delete;

    // Takes a reference to the value at index first, then drops the old one.
    void reset(lua_State *L, int index);
    // The open state holding the value; null when empty or closed.
    lua_State *state() const;
    // Pushes the value onto L; false (nothing pushed) when the holder is empty,
    // its state closed, or L belongs to another state.
    bool push(lua_State *L) const;

    // How a callback that is neither a function nor a table is treated.
    enum Method
    {
        // Called as value:name(arguments...), as slots do.
        CallMethod,
        // Never called, as event filters do.
        CallNothing
    };

    // The result of one call.
    struct Outcome
    {
        bool called = false;
        // The call returned the boolean true (asked for with wantResult).
        bool result = false;
        // Null when no error; the Lua error's message otherwise.
        QString error;
        // Not called because the state could not take calls at the moment
        // (see QLuaEntryObserver::Later).
        bool later = false;
    };

    // Calls the value, protected, in its state: a function with the
    // arguments; a table holding a bound object and a function or method name
    // (values only, keys ignored, the last of each kind wins) as
    // handler(object, arguments...); any other value as a method named name
    // (CallMethod) or not at all. pushArgs(L) pushes the arguments and returns
    // their count, or -1 when one cannot be handed to Lua; it may throw.
    // Nothing is called while the state's owner holds calls off.
    template <class PushArgs>
    Outcome call(const char *name, Method method, bool wantResult, PushArgs &&pushArgs) const
    {
        using F = std::remove_reference_t<PushArgs>;
        return callWith(name, method, wantResult, &trampoline<F>, &pushArgs);
    }

    // The thread of the state of this callback that calls from Qt run on
    // now: that of the innermost chain of its own that runs (see OwnChain),
    // else the main thread; null as state() is.
    lua_State *callingState() const;

    // While one that begins a chain lives, the next call made through a
    // callback begins a chain of its own (a single shot's function, a
    // handler called from an event loop that began inside a chain): Lua's
    // count of nested C calls, which guards the program's stack with one
    // bound for everything that nests on it, starts afresh for it, so that
    // it gets the depth any chain gets and not what the chains under it
    // left. It runs on a Lua thread of its own (a coroutine, whose count a
    // resume from C starts at one), and so does everything that chain calls
    // from Qt, until it returns. Only while the program's stack has room
    // for a whole chain more (luaStackRoomForChain): deeper, the call counts
    // on as part of the chain under it, whose bound then holds.
    class OwnChain
    {
    public:
        explicit OwnChain(bool begins);
        ~OwnChain();
        OwnChain(const OwnChain &) = delete;
        OwnChain &operator=(const OwnChain &) = delete;

    private:
        bool m_before;
    };

private:
    template <class F>
    static int trampoline(lua_State *L, void *context) noexcept
    {
        try {
            return (*static_cast<F *>(context))(L);
        } catch (...) {
            return -1;
        }
    }
    Outcome callWith(const char *name, Method method, bool wantResult, int (*pushArgs)(lua_State *, void *) noexcept,
                     void *context) const;
    void release();

    std::shared_ptr<QLuaStateToken> m_token;
    int m_ref = -2; // LUA_NOREF
};

// Whether the program's thread has stack left for a whole chain of calls
// more: a chain of its own nests at most Lua's bound of C calls deep (200),
// each a bound call with Qt's frames under it.
bool luaStackRoomForChain();

#endif // QLUACALLBACK_H
