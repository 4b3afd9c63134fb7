#ifndef QLUABOUNDCALLOBSERVER_H
#define QLUABOUNDCALLOBSERVER_H

// One watcher of the calls that the bound functions' one entry
// (qluaboundfunctions.h) takes: every member, property accessor, constructor
// and global function luabind made passes there. The binding fuzzer counts
// with it which members a script really ran, as the binding saw them run
// rather than as the script's text names them. Without a watcher, the
// default, a call costs one test.

struct lua_State;

// function: luabind's function object of the call (the first upvalue of the
// function a class table or the globals hold, behind the entry), the same for
// every overload of a name; L: the call's stack, its arguments from 1 on.
// The watcher must neither raise a Lua error nor change the stack.
using QLuaBoundCallObserver = void (*)(lua_State *L, const void *function);

void setLuaBoundCallObserver(QLuaBoundCallObserver observer);

namespace qluaboundcalls {
extern QLuaBoundCallObserver observer;
}

inline void noteLuaBoundCall(lua_State *L, const void *function)
{
    if (qluaboundcalls::observer)
        qluaboundcalls::observer(L, function);
}

#endif // QLUABOUNDCALLOBSERVER_H
