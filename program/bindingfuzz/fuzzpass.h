#ifndef FUZZPASS_H
#define FUZZPASS_H

// A pass of the binding fuzzer: scripts for a range of seeds, each run in a
// child process of this program (--child), judged (fuzzoutcome.h), and each
// finding taken down by statements while it keeps its kind and top frame,
// then saved as <out>/finding-<seed>-<kind>.lua with a header naming the seed
// and the failure.

#include "fuzzoutcome.h"
#include "scriptgenerator.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

struct FuzzPassOptions
{
    // This program, which the children run.
    QString program;
    // The seeds, in order; with minutes above 0, only the first counts and
    // the seeds go up from it for that long (a long run).
    QList<quint64> seeds;
    int minutes = 0;
    int jobs = 2;
    int statements = 40;
    QString outDir;
    bool minimise = true;
    // A run without the watchdog's question for this long is a hang; one
    // still running this long after it is stuck.
    int questionBoundSeconds = 45;
    int hardLimitSeconds = 90;
    // The children's memory budget for Lua (QScriptState::setMemoryBudget),
    // and how much more than it a child's peak memory may reach (the
    // toolkit, the sanitizers' shadow and quarantine) before it is a finding.
    qint64 memoryBudget = qint64(256) << 20;
    qint64 memoryMargin = qint64(1536) << 20;
    // Most runs one finding's minimising may take.
    int minimiseTries = 160;
    // The children count the members their script ran (fuzzcoverage.h).
    bool coverage = false;
    // The test content a child opens a copy of (folders holding a DEF).
    QString corpusDir;
    // How long past the watchdog's interval a call may run before its
    // question is late (fuzzchild.h says why this much).
    int questionMarginMilliseconds = 4000;
};

// The folders of the content that hold a DEF file, sorted.
QStringList fuzzProjectFolders(const QString &corpusDir);

// What a child does beside running its script, chosen by the seed so that a
// seed's run is the same every time: the project it opens (a copy of a
// folder of the test content), how often it answers the watchdog "go on"
// before "stop", how many times the script runs in one program (its memory
// looked at after each), and the seed of the keys, clicks, wheel turns and
// drags sent to the windows the script shows (0: none).
struct FuzzChildPlan
{
    QString project;
    int goOn = 0;
    int runs = 1;
    quint64 input = 0;

    // projects: the content's folders, in order.
    static FuzzChildPlan forSeed(quint64 seed, const QStringList &projects);
    // "-- Child: project=kfm go-on=1 runs=1 input=12" (a saved finding's
    // second line), and back from a script that holds such a line.
    QString header() const;
    static FuzzChildPlan fromScript(const QString &script);
};

struct FuzzFinding
{
    quint64 seed = 0;
    FuzzOutcome outcome;
    // The saved script; empty when the same fault was saved under an
    // earlier seed of the pass.
    QString path;
    int statements = 0;
};

// Runs script text as one child and judges it.
// With options.coverage, ran receives the names of the members it ran.
FuzzOutcome runFuzzScript(const FuzzPassOptions &options, const FuzzChildPlan &plan, const QString &scriptText,
                          QByteArray *report = nullptr, QStringList *ran = nullptr);

// The smallest list of indices of 0..count-1 (in order) for which fails
// still holds, by delta debugging over the statements; fails is never asked
// about the full list, which is known to fail. Gives up after maxTries
// calls of fails with the smallest list found so far.
QList<int> minimiseStatements(int count, const std::function<bool(const QList<int> &)> &fails, int maxTries);

// "1-20,25,40-44" as its seeds; false (and nothing in seeds) for a text
// that is not such a list.
bool parseSeedList(const QString &text, QList<quint64> *seeds);

// Runs a pass; log receives a line per finding and progress notes. With
// options.coverage, coverage receives for each name that ran the number of
// scripts it ran in.
QList<FuzzFinding> runFuzzPass(const ScriptGenerator &generator, const FuzzPassOptions &options,
                               const std::function<void(const QString &)> &log,
                               QMap<QString, int> *coverage = nullptr);

#endif // FUZZPASS_H
