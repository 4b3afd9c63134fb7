#ifndef LUASNIPPET_H
#define LUASNIPPET_H

// Running Lua snippets in the script tests: each snippet asserts what it
// expects, so a test needs only whether it ran and what error it raised.

#include "engine/qscriptstate.h"
#include "qtobjects/qluaobjects.h"

#include <luabind/luabind.hpp>

#include <lua.hpp>

#include <QString>
#include <QtTest>

#include <exception>

// Runs code in state; the error message, empty when it ran ("error" when a
// failure left no message, so that it never reads as success). The stack is
// left empty either way.
inline QString runSnippet(QScriptState &state, const QString &code)
{
    try {
        state.runString(code);
    } catch (const std::exception &) {
        const QString error = state.lastError();
        lua_settop(state.state(), 0);
        return error.isEmpty() ? QStringLiteral("error") : error;
    }
    lua_settop(state.state(), 0);
    return QString();
}

// Runs code in a state of its own, closed afterwards.
inline QString runSnippet(const QString &code)
{
    QScriptState state;
    return runSnippet(state, code);
}

// The QObject held by the global name; null when it holds none.
inline QObject *luaGlobalObject(QScriptState &state, const char *name)
{
    lua_State *L = state.state();
    lua_getglobal(L, name);
    QObject *object = nullptr;
    try {
        object = luabind::object_cast<QObject *>(luabind::object(luabind::from_stack(L, -1)));
    } catch (const std::exception &) {
        object = nullptr;
    }
    lua_settop(L, 0);
    return object;
}

// Checks a snippet's result: it ran when error is empty, otherwise it failed
// with a message containing error.
inline void verifySnippetResult(const QString &result, const QString &error)
{
    if (error.isEmpty())
        QVERIFY2(result.isEmpty(), qPrintable(result));
    else
        QVERIFY2(result.contains(error), qPrintable(result));
}

#endif // LUASNIPPET_H
