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

// A script's time spec number (0 local time, 1 UTC, 2 an offset from UTC) as
// Qt's; any other number is a QLuaArgumentError (see luaEnum).
Qt::TimeSpec timeSpecFromScript(double spec);

// The Lua classes "Date", "Time" and "DateTime", in that order.
luabind::scope bindDate();
luabind::scope bindTime();
luabind::scope bindDateTime();

#endif // DATETIME_H
