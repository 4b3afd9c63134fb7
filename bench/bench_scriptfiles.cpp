// A script reading a whole file into a byte table: File:readAll of 1 MB,
// its time and how far it raises the process's peak memory (the counter
// peak_rss_growth_MB, the most any one read raised it).

#include "benchmain.h"

#include "engine/qscriptstate.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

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
    const bool cold = state.range(0) != 0;
    double growth = 0;
    for (auto _ : state) {
        // Each read stands alone, as in a script that reads one file at a
        // time: the last table goes first. Cold, its memory also goes back to
        // the system, so that the read pays for fresh pages and the peak
        // shows all that one read takes.
        state.PauseTiming();
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (cold)
            malloc_trim(0);
        const double before = statusKilobytes("VmRSS");
        resetPeak();
        state.ResumeTiming();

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

        state.PauseTiming();
        growth = qMax(growth, statusKilobytes("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_MB"] = growth / 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
}
// 0: warm, the memory of the last read reused; 1: cold, on fresh pages.
BENCHMARK(BM_FileReadAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor of the cold read: a bare C++ program writing as much fresh memory
// as the table of one read takes (1 M Lua values of 16 bytes each). Where
// the system is slow to hand out pages, this is most of the cold figure.
void BM_FreshPagesFloor(benchmark::State &state)
{
    const size_t bytes = size_t(1) << 24;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        auto *memory = static_cast<char *>(std::malloc(bytes));
        if (!memory) {
            state.SkipWithError("out of memory");
            break;
        }
        std::memset(memory, 1, bytes);
        benchmark::DoNotOptimize(memory);
        std::free(memory);
    }
}
BENCHMARK(BM_FreshPagesFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
