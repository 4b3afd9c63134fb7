#ifndef FUZZCHILD_H
#define FUZZCHILD_H

#include <QString>

// The child's side of a run: one script in the program's script engine, as
// the Tools menu runs it (a fresh state under the watchdog, the model's
// start-up), offscreen, with a prompt that answers the watchdog's question
// with stop and notes in questionMarker (a file it creates) that it was
// asked. The script's own dialogs are closed as a user would, so that no
// run waits for a person. Returns the process's exit code: 0 whatever the
// script did (its Lua errors are no finding), 2 when the script cannot be
// read.
struct FuzzChildOptions
{
    QString scriptPath;
    QString questionMarker;
    qint64 memoryBudget = 0;
    // Where the names of the members the script ran are written when the
    // run ends (fuzzcoverage.h); empty: nothing is counted.
    QString coveragePath;
};
int runFuzzChild(int &argc, char **argv, const FuzzChildOptions &options);

#endif // FUZZCHILD_H
