/*
 * Finds the token shared by all threads of a Lua state, and brackets two kinds of work on it with
 * scoped objects. Tokens sit in one static map keyed by the main thread. An entry object asks the
 * token's observer before a call and reports back only if it ran; a loop object lists its dialog
 * both in the token and in a process-wide list, and takes it out again when destroyed.
 */
#include "values/qluastatetoken.h"
#include "values/qluaheldvalues.h"

#include <algorithm>
#include <iterator>

#include <lua.hpp>

#include <QHash>

namespace {

lua_State *mainThread(lua_State *L)
{
    // A coroutine has its own lua_State but shares the registry, so this slot leads each of them
    // to the same key.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State *main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main ? main : L;
}

// GUI thread only, as every script run.
QHash<lua_State *, std::shared_ptr<QLuaStateToken>> &tokens()
{
    static QHash<lua_State *, std::shared_ptr<QLuaStateToken>> map;
    return map;
}

} // namespace

std::shared_ptr<QLuaStateToken> luaStateToken(lua_State *L)
{
    if (!L)
        return nullptr;
    return tokens().value(mainThread(L));
}

void setLuaStateToken(lua_State *L, std::shared_ptr<QLuaStateToken> token)
{
    lua_State *main = mainThread(L);
    if (token)
        tokens().insert(main, std::move(token));
    else
        tokens().remove(main);
}

QLuaEntry::QLuaEntry(QLuaStateToken *token)
    : m_observer(token ? token->observer : nullptr)
{
    if (m_observer)
        m_entry = m_observer->enter();
    if (m_entry == QLuaEntryObserver::Run) {
        QLuaHeldValues::enterRun(token ? token->values.get() : nullptr);
        m_entered = true;
    }
}

QLuaEntry::~QLuaEntry()
{
    // Undoes the constructor's steps in reverse: values first, observer last.
    if (m_entered)
        QLuaHeldValues::leaveRun();
    if (m_observer && m_entry == QLuaEntryObserver::Run)
        m_observer->leave();
}

namespace {

// The dialogs the loops of all states wait in, innermost last. Compared only.
std::vector<const QObject *> &waitingDialogs()
{
    static std::vector<const QObject *> dialogs;
    return dialogs;
}

} // namespace

bool QLuaLoop::waiting(const QObject *dialog)
{
    const std::vector<const QObject *> &dialogs = waitingDialogs();
    return dialog && std::find(dialogs.begin(), dialogs.end(), dialog) != dialogs.end();
}

QLuaLoop::QLuaLoop(lua_State *L, QObject *dialog)
    : m_token(luaStateToken(L))
    , m_dialog(dialog)
{
    waitingDialogs().push_back(dialog);
    if (!m_token)
        return;
    m_token->loops.emplace_back(dialog);
    m_observer = m_token->observer;
    if (m_observer)
        m_observer->loopStarted();
}

QLuaLoop::~QLuaLoop()
{
    std::vector<const QObject *> &dialogs = waitingDialogs();
    const auto mine = std::find(dialogs.rbegin(), dialogs.rend(), m_dialog);
    // base() points one past the element found, hence the next(): in {A, B, A} the last A goes,
    // index 2.
    if (mine != dialogs.rend())
        dialogs.erase(std::next(mine).base());
    if (!m_token)
        return;
    // The observer goes only with its state, which outlives the call.
    if (m_observer && m_token->observer == m_observer)
        m_observer->loopEnded();
    std::vector<QPointer<QObject>> &loops = m_token->loops;
    for (auto it = loops.end(); it != loops.begin();) {
        --it;
        // A dialog deleted during its loop has left a null QPointer, which its address would no
        // longer match.
        if (it->isNull() || it->data() == m_dialog) {
            loops.erase(it);
            break;
        }
    }
}
