// Signals reaching Lua, and closing a state that leaves connections, event
// filters and pending single shots on objects that outlive it.

#include "engine/qscriptstate.h"
#include "qtobjects/qluaconnect.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaslot.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

QCoreApplication *application()
{
    static int argc = 1;
    static char name[] = "bench_signals";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return app;
}

void run(QScriptState &state, const char *code)
{
    state.runString(QString::fromUtf8(code));
}

void setGlobal(QScriptState &state, const char *name, QObject *object)
{
    pushQObject(state.state(), object);
    lua_setglobal(state.state(), name);
}

// emit_signal's path without the Lua call into it: a script's own signal
// raised from C++ reaching a Lua function.
void BM_IntSignalToLua(benchmark::State &bench)
{
    application();
    QScriptState state;
    QObject object;
    setGlobal(state, "o", &object);
    run(state, R"(
class 'Emitter' (Object) function Emitter:__init() Object.__init(self) end function Emitter:ping() end
e = Emitter() total = 0
connect(e, 'ping(int)', function(v) total = total + v end)
)");
    lua_getglobal(state.state(), "e");
    QObject *emitter = luabind::object_cast<QObject *>(luabind::object(luabind::from_stack(state.state(), -1)));
    lua_pop(state.state(), 1);
    QLuaSlot *slot = findAutoSlot(emitter, "ping(int)");
    if (!slot)
        throw std::runtime_error("no slot");
    int i = 0;
    for (auto _ : bench)
        slot->emitSignal(++i);
}
BENCHMARK(BM_IntSignalToLua);

// A Qt signal with a text argument reaching a Lua function.
void BM_QtSignalToLua(benchmark::State &bench)
{
    application();
    QScriptState state;
    QObject object;
    setGlobal(state, "o", &object);
    run(state, "count = 0 connect(o, 'objectNameChanged(QString)', function(n) count = count + 1 end)");
    const QString names[] = {QStringLiteral("a"), QStringLiteral("b")};
    int i = 0;
    for (auto _ : bench)
        object.setObjectName(names[++i & 1]);
}
BENCHMARK(BM_QtSignalToLua);

// Closing a state that leaves 1,000 connections, 1,000 event filters and
// 1,000 pending single shots on 100 objects that outlive it; only the close
// is timed.
void BM_CloseStateWithLeftovers(benchmark::State &bench)
{
    application();
    std::vector<std::unique_ptr<QObject>> survivors;
    for (int i = 0; i < 100; ++i)
        survivors.push_back(std::make_unique<QObject>());
    for (auto _ : bench) {
        bench.PauseTiming();
        auto state = std::make_unique<QScriptState>();
        for (auto &object : survivors) {
            setGlobal(*state, "o", object.get());
            run(*state, R"(
for k = 1, 10 do
  connect(o, 'objectNameChanged(QString)', function() end)
  o.eventFilter = function() return false end
  Timer.singleShot(60000, function() end)
end
)");
        }
        bench.ResumeTiming();
        state.reset();
    }
    bench.counters["connections"] = 1000;
}
BENCHMARK(BM_CloseStateWithLeftovers)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
