#ifndef FUZZOUTCOME_H
#define FUZZOUTCOME_H

// How one script's run in a child process ended, and whether that is a
// finding: the child died by a signal, a sanitizer reported, a call ran past
// its bound without the watchdog's question, the run outlived its hard limit,
// or the child's memory passed the run's budget and a margin.

#include <QByteArray>
#include <QList>
#include <QString>

struct FuzzOutcome
{
    // Empty when the run is no finding; else "asan-heap-use-after-free",
    // "asan-SEGV", "ubsan", "signal-6", "hang", "stuck", "memory",
    // "memory-left", "lost-call", "exit-3".
    QString kind;
    // The first frame of the report that is neither the sanitizer's nor the
    // C library's, as "function" (arguments dropped); empty when unknown.
    QString topFrame;
    // What the sanitizer said, first line (or why the run was judged).
    QString summary;

    bool isFinding() const { return !kind.isEmpty(); }
    // Two findings are the same fault when kind and top frame agree.
    bool sameFault(const FuzzOutcome &other) const { return kind == other.kind && topFrame == other.topFrame; }
};

// What the child left, as the runner saw it.
struct FuzzChildExit
{
    // The terminating signal, 0 when the child exited.
    int signal = 0;
    int exitCode = 0;
    // The runner ended the child: after the bound without the question
    // (hang) or past the hard limit after it (stuck).
    bool killedForTime = false;
    bool questionAsked = false;
    // Peak resident memory of the child, in bytes.
    qint64 peakMemory = 0;
    QByteArray stderrText;
    // The names of the members the script ran, one a line (a counting run).
    QByteArray coverage;
};

// Judges a child's end. memoryLimit: bytes of peak memory past which a run is
// a finding (0: never).
FuzzOutcome judgeChildExit(const FuzzChildExit &exit, qint64 memoryLimit);

// Whether runs of one script in one program leave memory behind, judged by
// the bytes held allocated after each run (held, in order): when each run
// after the second holds more than step over the run before it, and so did
// the second. A first run's growth alone (caches Qt fills once) is none, nor
// what the allocator keeps, which held does not count.
bool runsLeaveMemory(const QList<qint64> &held, qint64 step = qint64(16) << 20);

// The sanitizer report in text, if any: kind and top frame filled, summary
// its first line; an outcome without a kind when there is none.
FuzzOutcome sanitizerReport(const QByteArray &text);

#endif // FUZZOUTCOME_H
