// A script walking every command of a large command file: the Lua loop
// (at, read the name, write it back) beside the same walk in C++, which is
// the model's own cost of the writes, and the read-only loop, which is the
// binding's cost alone.

#include "benchmain.h"
#include "engine/qscriptstate.h"
#include "enginetext/qcommands.h"
#include "project/projectbinding.h"
#include "qproject.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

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

void runLoop(benchmark::State &state, const char *body)
{
    Fixture fixture(int(state.range(0)));
    QScriptState script;
    script.runString(QStringLiteral("function walk()\n"
                                    "  local cmds = project().commands\n"
                                    "  for i = 0, cmds.count - 1 do\n"
                                    "    local c = cmds:at(i)\n"
                                    "    %1\n"
                                    "  end\n"
                                    "end\n")
                         .arg(QLatin1String(body)));
    QTextDocument *document = fixture.project.commands->document;
    for (auto _ : state) {
        script.runString(QStringLiteral("walk()"));
        // Each write is an undo step; the history would grow from run to run.
        state.PauseTiming();
        document->clearUndoRedoStacks();
        state.ResumeTiming();
    }
    state.counters["commands"] = double(fixture.project.commands->count());
}

void BM_LuaReadNames(benchmark::State &state)
{
    runLoop(state, "local n = c.name");
}

void BM_LuaRewriteNames(benchmark::State &state)
{
    runLoop(state, "c.name = c.name");
}

// The floor of the loop above: the model's own work for the same writes.
void BM_ModelRewriteNames(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    QCommands *cmds = fixture.project.commands;
    for (auto _ : state) {
        for (uint i = 0; i < cmds->count(); ++i) {
            QCommand *c = cmds->at(i);
            c->setName(c->name(false), false);
        }
        state.PauseTiming();
        cmds->document->clearUndoRedoStacks();
        state.ResumeTiming();
    }
    state.counters["commands"] = double(cmds->count());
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
BENCHMARK(BM_LuaRewriteNames)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelRewriteNames)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCloseState)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
