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

#endif // QLUACALLBACK_H
