// The command list follows the analysis of the text: loading a command file,
// pasting a run of commands into the middle of a long one, and ordering the
// commands by length (one text edit per moved command), at two sizes each.

#include "benchmain.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "text/qparamgroup.h"
#include "text/qsyntaxformats.h"
#include "core/qtextcodeclist.h"
#include "text/qtextelementreg.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Commands of growing length, as a character's command file lists them
// before its state section.
QString makeText(int commands, bool shortestFirst)
{
    QString text = QStringLiteral("[Remap]\nx = x\n\n[Defaults]\ncommand.time = 15\n\n");
    for (int n = 0; n < commands; ++n) {
        const int steps = 1 + (shortestFirst ? n : commands - n) % 9;
        QString notation = QStringLiteral("~D");
        for (int s = 1; s < steps; ++s)
            notation += s % 2 ? QStringLiteral(", DF") : QStringLiteral(", >F");
        text += QStringLiteral("; Move %1\n[Command]\nname = \"move%1\"\ncommand = %2, x\ntime = 20\n\n")
                    .arg(n)
                    .arg(notation);
    }
    return text + QStringLiteral("[Statedef -1]\n\n[State -1, Run]\ntype = ChangeState\nvalue = 100\n");
}

void BM_LoadCommands(benchmark::State &state)
{
    const QString text = makeText(int(state.range(0)), false);
    QCommands cmds(nullptr);
    for (auto _ : state) {
        cmds.document->setPlainText(text);
        cmds.document->clear();
    }
    state.counters["commands"] = double(state.range(0));
}

void BM_PasteInMiddle(benchmark::State &state)
{
    QCommands cmds(nullptr);
    cmds.document->setPlainText(makeText(int(state.range(0)), false));
    const QString pasted = makeText(20, true).section(QStringLiteral("[Command]"), 1, 20)
                               .prepend(QStringLiteral("[Command]"))
                               .section(QStringLiteral("[Statedef"), 0, 0);
    const int position = cmds.at(cmds.count() / 2)->startPosition();
    for (auto _ : state) {
        QTextCursor cursor(cmds.document);
        cursor.setPosition(position);
        cursor.insertText(pasted);
        cmds.document->undo();
    }
    state.counters["commands"] = double(cmds.count());
}

void BM_AutoOrganize(benchmark::State &state)
{
    QCommands cmds(nullptr);
    cmds.document->setPlainText(makeText(int(state.range(0)), true));
    for (auto _ : state) {
        cmds.autoOrganize();
        cmds.document->undo();
    }
    state.counters["commands"] = double(cmds.count());
}

} // namespace

BENCHMARK(BM_LoadCommands)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteInMiddle)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoOrganize)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
