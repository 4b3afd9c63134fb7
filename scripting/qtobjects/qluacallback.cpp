/*
 * Keeps a Lua value in the registry for C++ and calls it later under lua_pcall. A holder pairs the
 * state's shared token with a registry reference, and the token's state pointer tells each use
 * whether the state is still open. callWith gathers the inputs and results of one call in a
 * Dispatch on its own stack and hands the address to dispatchEntry, which picks what to call, has
 * the arguments pushed and writes the flags back.
 */
#include "qtobjects/qluacallback.h"

#include "values/qluavalues.h"

#include <lua.hpp>

const char luaMessageHandlerKey = 0;

namespace {

// Plain pointers and flags only, so a Lua error that jumps out of dispatchEntry skips no
// destructor.
struct Dispatch
{
    int ref;
    const char *name;
    QLuaCallback::Method method;
    bool wantResult;
    int (*pushArgs)(lua_State *, void *) noexcept;
    void *context;
    bool called;
    bool result;
};

// Runs inside lua_pcall: errors of the look-ups and of the call itself end it
// through Lua's own mechanism. No C++ object with a destructor lives here.
int dispatchEntry(lua_State *L)
{
    auto *d = static_cast<Dispatch *>(lua_touserdata(L, 1));
    lua_rawgeti(L, LUA_REGISTRYINDEX, d->ref); // 2: the callback
    const int type = lua_type(L, 2);
    int self = 0;
    if (type == LUA_TFUNCTION) {
        lua_pushvalue(L, 2);
    } else if (type == LUA_TTABLE) {
        // Slots 3 and 4 are reserved before the walk, so that lua_replace has fixed targets while
        // lua_next works above them.
        lua_pushnil(L); // 3: the target
        lua_pushnil(L); // 4: the handler
        lua_pushnil(L);
        while (lua_next(L, 2)) {
            const int valueType = lua_type(L, -1);
            if (valueType == LUA_TUSERDATA) {
                lua_pushvalue(L, -1);
                lua_replace(L, 3);
            } else if (valueType == LUA_TFUNCTION || valueType == LUA_TSTRING) {
                lua_pushvalue(L, -1);
                lua_replace(L, 4);
            }
            // Only the value goes; lua_next needs the key left on top.
            lua_pop(L, 1);
        }
        if (lua_isnil(L, 3) || lua_isnil(L, 4))
            return 0;
        if (lua_type(L, 4) == LUA_TSTRING) {
            lua_pushvalue(L, 4);
            lua_gettable(L, 3);
        } else {
            lua_pushvalue(L, 4);
        }
        lua_pushvalue(L, 3);
        self = 1;
    } else if (d->method == QLuaCallback::CallMethod) {
        lua_getfield(L, 2, d->name);
        lua_pushvalue(L, 2);
        self = 1;
    } else {
        return 0;
    }
    // For a handler with a self and two arguments, count is 2 and lua_call below gets 3.
    const int count = d->pushArgs(L, d->context);
    if (count < 0)
        return luaL_error(L, "an argument cannot be handed to Lua");
    // Set before the call, so a callback that fails still counts as called, while a failed look-up
    // does not.
    d->called = true;
    lua_call(L, self + count, d->wantResult ? 1 : 0);
    if (d->wantResult)
        d->result = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    return 0;
}

} // namespace

QLuaCallback::QLuaCallback(lua_State *L, int index)
{
    reset(L, index);
}

QLuaCallback::~QLuaCallback()
{
    release();
}

void QLuaCallback::reset(lua_State *L, int index)
{
    std::shared_ptr<QLuaStateToken> token = luaStateToken(L);
    int ref = LUA_NOREF;
    if (token && token->state) {
        lua_pushvalue(L, index);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    release();
    m_token = std::move(token);
    m_ref = ref;
}

void QLuaCallback::release()
{
    // A closed state's registry is gone, so its reference must not be touched.
    if (m_token && m_token->state && m_ref != LUA_NOREF && m_ref != LUA_REFNIL)
        luaL_unref(m_token->state, LUA_REGISTRYINDEX, m_ref);
    m_token.reset();
    m_ref = LUA_NOREF;
}

lua_State *QLuaCallback::state() const
{
    // A held nil has LUA_REFNIL, which is not LUA_NOREF, so it counts as held.
    return m_token && m_ref != LUA_NOREF ? m_token->state : nullptr;
}

bool QLuaCallback::push(lua_State *L) const
{
    lua_State *own = state();
    // A reference number has a meaning only in the registry that issued it.
    if (!own || luaStateToken(L) != m_token)
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    return true;
}

QLuaCallback::Outcome QLuaCallback::callWith(const char *name, Method method, bool wantResult,
                                             int (*pushArgs)(lua_State *, void *) noexcept, void *context) const
{
    Outcome outcome;
    lua_State *L = state();
    if (!L)
        return outcome;
    const QLuaEntry entry(m_token.get());
    if (!entry.allowed()) {
        outcome.later = entry.entry() == QLuaEntryObserver::Later;
        return outcome;
    }
    Dispatch d{m_ref, name ? name : "", method, wantResult, pushArgs, context, false, false};
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 8))
        return outcome;
    // The handler has to lie below the function it serves; index 0 means none.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luaMessageHandlerKey);
    const int handler = lua_type(L, -1) == LUA_TFUNCTION ? lua_gettop(L) : 0;
    if (!handler)
        lua_pop(L, 1);
    lua_pushcfunction(L, &dispatchEntry);
    lua_pushlightuserdata(L, &d);
    if (lua_pcall(L, 1, 0, handler) != LUA_OK) {
        const QString message = luaShownText(L, -1);
        // A null error means success to the caller, so an error without text gets a word of its
        // own.
        outcome.error = message.isNull() ? QStringLiteral("error") : message;
    }
    lua_settop(L, top);
    outcome.called = d.called;
    outcome.result = d.result;
    return outcome;
}
