// A script walking every command of a large command file: the Lua loop
// (at, read the name, write it back) beside the same walk in C++, which is
// the model's own cost of the writes, and the read-only loop, which is the
// binding's cost alone.

#include "benchmain.h"
#include "engine/qscriptstate.h"
#include "enginetext/qcommand.h"
#include "enginetext/qcommands.h"
#include "project/projectbinding.h"
#include "qproject.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

QString makeText(int commands)
{
    QString text;
    text.reserve(commands * 48);
    for (int n = 0; n < commands; ++n)
        text += QStringLiteral("[Command]\nname = \"move%1\"\ncommand = ~D, DF, F, x\ntime = 20\n\n").arg(n);
    return text;
}

class OneProject : public ScriptProjects
{
public:
    int count() const override { return 1; }
    QProject *project(int) const override { return p; }
    QProject *p = nullptr;
};

struct Fixture
{
    explicit Fixture(int commands)
    {
        project.commands->document->setPlainText(makeText(commands));
        source.p = &project;
        setScriptProjects(&source);
    }
    ~Fixture() { setScriptProjects(nullptr); }

    QProject project;
    OneProject source;
};

const QString walkSource = QStringLiteral("function walk()\n"
                                         "  local cmds = project().commands\n"
                                         "  for i = 0, cmds.count - 1 do\n"
                                         "    local c = cmds:at(i)\n"
                                         "    %1\n"
                                         "  end\n"
                                         "end\n");

void BM_LuaReadNames(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    QScriptState script;
    script.runString(walkSource.arg(QLatin1String("local n = c.name")));
    for (auto _ : state)
        script.runString(QStringLiteral("walk()"));
    state.counters["commands"] = double(fixture.project.commands->count());
}

// The time this thread has run: other work on the machine does not count.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// What the script's `c.name = c.name` asks of the model, through the same
// members: the command at i, its "name" line read, then rewritten.
void rewriteNames(QCommands *cmds)
{
    for (uint i = 0; i < cmds->count(); ++i) {
        QCommand *c = cmds->at(i);
        if (c->findById(ParamName))
            c->setName(c->name(false), false);
    }
}

// A Lua walk (at, read the name, write it back; `walk` returns its seconds)
// and the model doing the same writes, timed turn about on the same text in
// this thread's time, so that both meet the same state of the machine. The
// time is the Lua walk's; "model_ms" is the floor, "over_ms" what the binding
// adds to it.
template <typename Walk>
void timeAgainstModel(benchmark::State &state, QCommands *cmds, Walk walk)
{
    QTextDocument *document = cmds->document;
    double luaSeconds = 0;
    double modelSeconds = 0;
    for (auto _ : state) {
        const double lua = walk();
        // Each write is an undo step; the history would grow from run to run.
        document->clearUndoRedoStacks();
        const double modelStart = threadCpuSeconds();
        rewriteNames(cmds);
        const double model = threadCpuSeconds() - modelStart;
        document->clearUndoRedoStacks();
        state.SetIterationTime(lua);
        luaSeconds += lua;
        modelSeconds += model;
    }
    const double runs = double(state.iterations());
    state.counters["commands"] = double(cmds->count());
    state.counters["model_ms"] = 1000 * modelSeconds / runs;
    state.counters["over_ms"] = 1000 * (luaSeconds - modelSeconds) / runs;
    state.counters["ratio"] = modelSeconds > 0 ? luaSeconds / modelSeconds : 0;
}

// The walk in one state, again and again.
void BM_LuaRewriteNames(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    QCommands *cmds = fixture.project.commands;
    QTextDocument *document = cmds->document;
    QScriptState script;
    script.runString(walkSource.arg(QLatin1String("c.name = c.name")));
    // The first edit of a line after the text was set lays it out once:
    // neither loop is charged for it.
    script.runString(QStringLiteral("walk()"));
    rewriteNames(cmds);
    document->clearUndoRedoStacks();
    timeAgainstModel(state, cmds, [&script] {
        const double luaStart = threadCpuSeconds();
        script.runString(QStringLiteral("walk()"));
        return threadCpuSeconds() - luaStart;
    });
}

// The same, each walk in a state of its own, as a script that walks the
// commands once: no object made by an earlier walk is handed out again.
void BM_LuaRewriteNamesOnce(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    QCommands *cmds = fixture.project.commands;
    QTextDocument *document = cmds->document;
    const QString source = walkSource.arg(QLatin1String("c.name = c.name"));
    {
        QScriptState script;
        script.runString(source);
        script.runString(QStringLiteral("walk()"));
    }
    rewriteNames(cmds);
    document->clearUndoRedoStacks();
    timeAgainstModel(state, cmds, [&source] {
        QScriptState script;
        script.runString(source);
        const double luaStart = threadCpuSeconds();
        script.runString(QStringLiteral("walk()"));
        return threadCpuSeconds() - luaStart;
    });
}

// Opening a state with every class registered and closing it again.
void BM_OpenCloseState(benchmark::State &state)
{
    for (auto _ : state) {
        QScriptState script;
        benchmark::DoNotOptimize(&script);
    }
}

} // namespace

BENCHMARK(BM_LuaReadNames)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaRewriteNames)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaRewriteNamesOnce)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCloseState)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
