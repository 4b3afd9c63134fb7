#include "values/qluamemory.h"

#include "values/qluastatetoken.h"

#include <luabind/error.hpp>

#include <lua.hpp>

#include <QHash>
#include <QObject>

QLuaMemoryAccount::QLuaMemoryAccount(qint64 budget, const size_t *luaBytes)
    : m_budget(budget)
    , m_lua(luaBytes)
{
}

bool QLuaMemoryAccount::take(qint64 bytes)
{
    if (bytes <= 0)
        return true;
    const qint64 lua = m_lua ? qint64(*m_lua) : 0;
    if (bytes > m_budget || lua + m_outside > m_budget - bytes)
        return false;
    m_outside += bytes;
    return true;
}

void QLuaMemoryAccount::force(qint64 bytes)
{
    if (bytes > 0)
        m_outside += bytes;
}

void QLuaMemoryAccount::give(qint64 bytes)
{
    if (bytes > 0)
        m_outside = qMax<qint64>(0, m_outside - bytes);
}

std::shared_ptr<QLuaMemoryAccount> luaMemoryAccount(lua_State *L)
{
    const std::shared_ptr<QLuaStateToken> token = luaStateToken(L);
    return token ? token->memory : nullptr;
}

bool luaMemoryFits(lua_State *L, qint64 bytes)
{
    const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
    if (!account || bytes <= 0)
        return true;
    if (account->take(bytes)) {
        account->give(bytes);
        return true;
    }
    // Values Lua let go still hold their charges until they are finalised;
    // the second cycle finalises what the first found dead.
    for (int cycle = 0; cycle < 2; ++cycle) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (account->take(bytes)) {
            account->give(bytes);
            return true;
        }
    }
    return false;
}

void luaRaiseError(lua_State *L, const char *message)
{
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
    throw luabind::error(L);
}

void luaRequireMemory(lua_State *L, qint64 bytes)
{
    if (!luaMemoryFits(L, bytes))
        luaRaiseError(L, "not enough memory");
}

QLuaMemoryCharge::QLuaMemoryCharge(const QLuaMemoryCharge &other)
    : m_account(other.m_account)
    , m_bytes(other.m_bytes)
{
    if (m_account)
        m_account->force(m_bytes);
}

QLuaMemoryCharge &QLuaMemoryCharge::operator=(const QLuaMemoryCharge &other)
{
    if (this != &other) {
        if (other.m_account)
            other.m_account->force(other.m_bytes);
        clear();
        m_account = other.m_account;
        m_bytes = other.m_bytes;
    }
    return *this;
}

QLuaMemoryCharge::QLuaMemoryCharge(QLuaMemoryCharge &&other) noexcept
    : m_account(std::move(other.m_account))
    , m_bytes(other.m_bytes)
{
    other.m_bytes = 0;
}

QLuaMemoryCharge &QLuaMemoryCharge::operator=(QLuaMemoryCharge &&other) noexcept
{
    if (this != &other) {
        clear();
        m_account = std::move(other.m_account);
        m_bytes = other.m_bytes;
        other.m_bytes = 0;
    }
    return *this;
}

QLuaMemoryCharge::~QLuaMemoryCharge()
{
    clear();
}

void QLuaMemoryCharge::clear()
{
    if (m_account)
        m_account->give(m_bytes);
    m_account.reset();
    m_bytes = 0;
}

void QLuaMemoryCharge::set(lua_State *L, qint64 bytes)
{
    std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
    if (account)
        account->force(bytes);
    clear();
    if (account && bytes > 0) {
        m_account = std::move(account);
        m_bytes = bytes;
    } else if (account) {
        account->give(bytes);
    }
}

void QLuaMemoryCharge::resize(lua_State *L, qint64 bytes)
{
    if (bytes > m_bytes)
        luaRequireMemory(L, bytes - m_bytes);
    set(L, bytes);
}

namespace {

// The charges of objects (GUI thread only, as every script run).
QHash<const QObject *, QLuaMemoryCharge> &objectCharges()
{
    static QHash<const QObject *, QLuaMemoryCharge> charges;
    return charges;
}

} // namespace

void luaChargeObject(lua_State *L, QObject *object, qint64 bytes)
{
    if (!object)
        return;
    // Looked up again after the check: a collection there may delete other
    // objects, which drops their entries.
    const auto held = objectCharges().constFind(object);
    const qint64 heldBytes = held == objectCharges().constEnd() ? 0 : held->bytes();
    if (bytes > heldBytes)
        luaRequireMemory(L, bytes - heldBytes);
    QHash<const QObject *, QLuaMemoryCharge> &charges = objectCharges();
    auto it = charges.find(object);
    if (it != charges.end()) {
        it->set(L, bytes);
        return;
    }
    if (bytes <= 0)
        return;
    QObject::connect(object, &QObject::destroyed, [object] { objectCharges().remove(object); });
    charges[object].set(L, bytes);
}
