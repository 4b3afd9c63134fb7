#ifndef WATCHDOGINTERVAL_H
#define WATCHDOGINTERVAL_H

#include "engine/qscriptstate.h"

#include <QtGlobal>

// The script watchdog's interval for the states made while it lives,
// restored to the program's default however a test ends.
struct WatchdogInterval
{
    explicit WatchdogInterval(int milliseconds) { QScriptState::setWatchdogInterval(milliseconds); }
    ~WatchdogInterval() { QScriptState::setWatchdogInterval(0); }
    WatchdogInterval(const WatchdogInterval &) = delete;
    WatchdogInterval &operator=(const WatchdogInterval &) = delete;
};

// How long a run with a short interval may take, from its start, to be asked
// about and to end after a stop: where how soon is the behaviour itself, ten
// times the slowest such run seen on two cores shared with two busy loops
// (under 7 s).
constexpr qint64 questionBoundMilliseconds = 70000;

#endif // WATCHDOGINTERVAL_H
