#ifndef FUZZCHILD_H
#define FUZZCHILD_H

#include <QString>

#include <functional>

// The child's side of a run: one script in the program's script engine, as
// the Tools menu runs it (a fresh state under the watchdog, the model's
// start-up), offscreen, with a prompt that answers the watchdog's question
// and notes in questionMarker (a file it creates) that it was asked. The
// script's own dialogs are closed as a user would, so that no run waits for
// a person. Returns the process's exit code: 0 whatever the script did (its
// Lua errors are no finding), 2 when the script cannot be read, 4 when runs
// left memory behind (several runs in one program, judged by the bytes held
// allocated after each: runsLeaveMemory), 5 when a single shot the script
// counted (SHOT) was never called though its run ended normally. The
// prompt shows the program's own boxes (the watchdog's question, answered
// as the plan says once its event loop turned; a script's error, which the
// person closes).
//
// The child watches the watchdog's rhythm itself: while the script runs, a
// stretch without the event loop turning (one call that does not return to
// it) and without the watchdog's question for longer than the watchdog's
// interval (doubled after each "go on") plus the margin is a late question:
// the child writes lateMarker and ends itself with SIGABRT on the stretch's
// own thread, so that the sanitizer's report names the call. The margin
// (4 s by default) covers what the watchdog cannot cut short by design and
// what a sanitized build on a busy machine adds to it: its tick (0.1 s), a
// full collection of the 256 MiB budget (about 1 s sanitized), the question's
// own path, and the machine's other load, at most the same again; a call
// that runs twice that long past its question is one the watchdog never
// reached (a load of a huge source, a sort of a huge table).
struct FuzzChildOptions
{
    QString scriptPath;
    QString questionMarker;
    qint64 memoryBudget = 0;
    // Where the names of the members the script ran are written when the
    // run ends (fuzzcoverage.h); empty: nothing is counted.
    QString coveragePath;
    // Written when a question came late; empty: not watched.
    QString lateMarker;
    int questionMargin = 4000;
    // The project opened before the script (a DEF file), for project().
    QString projectDef;
    // "Go on" answers before "stop".
    int goOn = 0;
    // Times the script runs in this program, each in a fresh state.
    int runs = 1;
    // Seed of the keys, clicks, wheel turns and drags sent to the windows
    // the script shows; 0 none.
    quint64 input = 0;
};
int runFuzzChild(int &argc, char **argv, const FuzzChildOptions &options);

// The single shots still pending after a wait for them: asks pending() (the
// count; 0 none), and while some are and waitOver() is false lets wait()
// run the event loop, then asks again. The count returned is always one
// asked after the last wait, however long that wait was held (a menu or a
// dialog the person opened runs its own loop inside it, and calls the shots
// that come due meanwhile).
int pendingAfterWait(const std::function<int()> &pending, const std::function<void()> &wait,
                     const std::function<bool()> &waitOver);

#endif // FUZZCHILD_H
