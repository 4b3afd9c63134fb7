// A script reading a whole file into a byte table: File:readAll of 1 MB,
// its time and how far it raises the process's peak memory.

#include "benchmain.h"

#include "engine/qscriptstate.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <lua.hpp>

namespace {

// One of the process's memory figures from /proc/self/status, in kilobytes;
// 0 when it cannot be read.
double statusKilobytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Lets the peak (VmHWM) start again from the present use.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_FileReadAll(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    {
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        QRandomGenerator generator(46);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the test file");
            return;
        }
    }
    QScriptState script;
    script.runString(QStringLiteral("PATH = \"%1\"\n"
                                    "function bench()\n"
                                    "  local f = File(PATH)\n"
                                    "  assert(f:open(1))\n"
                                    "  local bytes = f:readAll()\n"
                                    "  f:close()\n"
                                    "  return #bytes\n"
                                    "end\n").arg(path));
    lua_State *L = script.state();
    lua_gc(L, LUA_GCCOLLECT, 0);
    const double before = statusKilobytes("VmRSS");
    resetPeak();
    for (auto _ : state) {
        lua_getglobal(L, "bench");
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        if (lua_tointeger(L, -1) != 1 << 20) {
            state.SkipWithError("short read");
            break;
        }
        lua_pop(L, 1);
        // Each read stands alone: the table of the last one goes before the
        // next, as in a script that reads one file at a time.
        state.PauseTiming();
        lua_gc(L, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }
    const double peak = statusKilobytes("VmHWM");
    state.counters["peak_rss_growth_MB"] = (peak > before ? peak - before : 0) / 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_FileReadAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
