#ifndef DATETIME_H
#define DATETIME_H

#include <QElapsedTimer>
#include <QTime>

#include <luabind/scope.hpp>

// The time a script holds: a QTime that also serves as the stopwatch scripts
// written for Qt 4 use (start, elapsed, restart), which Qt 6 moved to
// QElapsedTimer. Every Time crossing into Lua is one of these.
class ScriptTime : public QTime
{
public:
    using QTime::QTime;
    ScriptTime() = default;
    ScriptTime(const QTime &time)
        : QTime(time)
    {
    }

    // Invalid until start or restart: elapsed then counts from the time held.
    QElapsedTimer stopwatch;
};

// Maps the numbers of Qt 4's Qt::TimeSpec onto Qt 6's; an unknown number is
// local time.
Qt::TimeSpec timeSpecFromScript(int spec);

// The Lua classes "Date", "Time" and "DateTime", in that order.
luabind::scope bindDate();
luabind::scope bindTime();
luabind::scope bindDateTime();

#endif // DATETIME_H
