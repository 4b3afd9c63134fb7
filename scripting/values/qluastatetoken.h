#ifndef QLUASTATETOKEN_H
#define QLUASTATETOKEN_H

#include <memory>

struct lua_State;
class QLuaMemoryAccount;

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
};

// The token of the state that L belongs to (any of its threads); null when the
// state was opened without one (plain Lua states of tests).
std::shared_ptr<QLuaStateToken> luaStateToken(lua_State *L);
// Gives the state L (its main thread) a token; a null token forgets the state.
void setLuaStateToken(lua_State *L, std::shared_ptr<QLuaStateToken> token);

#endif // QLUASTATETOKEN_H
