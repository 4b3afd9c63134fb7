/*
 * Gives Lua scripts the classes "Date", "Time" and "DateTime" over QDate, ScriptTime and
 * QDateTime, keeping Qt 4's numbered text formats and its stopwatch on Time. The bind functions at
 * the end register the small free functions before them. Day counts, seconds since the epoch and
 * format numbers come from Lua as doubles and are turned into integers or enumerators before Qt
 * sees them. Text takes one of two paths, chosen by formatKind: Qt's own formats, or a locale's
 * short or long form. ScriptTime's stopwatch is shared by start, restart and elapsed.
 */
#include "qtvalues/datetime.h"

#include "values/qluaenums.h"
#include "values/qluamembers.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QDate>
#include <QDateTime>
#include <QLocale>

using luabind::class_;
using luabind::constructor;
using luabind::def;

namespace {

// One day is 86,400,000 ms; elapsed adds it when the clock has passed midnight since the time
// held.
constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;

// Qt 4's Qt::DateFormat numbered locale forms that Qt 6 dropped: 2 and 4 the
// system's short form, 5 its long form, 3 and 6 the default locale's short
// form, 7 its long form. The rest are Qt's own formats (0 text, 1 ISO, 8
// RFC 2822, 9 ISO with milliseconds).
enum class FormatKind { Qt, SystemShort, SystemLong, DefaultShort, DefaultLong };

// Of the numbers 0 to 9, the default case takes 0, 1, 8 and 9, which qtFormat then turns into Qt's
// enumerators.
FormatKind formatKind(int format)
{
    switch (format) {
    case 2:
    case 4:
        return FormatKind::SystemShort;
    case 5:
        return FormatKind::SystemLong;
    case 3:
    case 6:
        return FormatKind::DefaultShort;
    case 7:
        return FormatKind::DefaultLong;
    default:
        return FormatKind::Qt;
    }
}

// Meant for numbers that formatKind sorted as Qt: 1, 8 and 9 pass through unchanged, and 0 becomes
// TextDate through the default.
Qt::DateFormat qtFormat(int format)
{
    switch (format) {
    case Qt::ISODate:
    case Qt::RFC2822Date:
    case Qt::ISODateWithMs:
        return Qt::DateFormat(format);
    default:
        return Qt::TextDate;
    }
}

// A script's format number, 0 to 9 (see FormatKind).
int dateFormatFromScript(double format)
{
    // The bounds are Qt's own enumerators, 0 and 9; the numbers between them that Qt 6 no longer
    // names are let through for formatKind to sort out.
    return luaInteger(format, Qt::TextDate, Qt::ISODateWithMs, "date format");
}

// QLocale() is the program's default locale, which QLocale::setDefault may have made different
// from the system's. FormatKind::Qt has no locale and would land there too, so callers deal with
// it first.
QLocale localeOf(FormatKind kind)
{
    return kind == FormatKind::SystemShort || kind == FormatKind::SystemLong ? QLocale::system() : QLocale();
}

// Whatever is not a long kind is short, so formats 2, 3, 4 and 6 share ShortFormat and differ in
// the locale alone.
QLocale::FormatType typeOf(FormatKind kind)
{
    return kind == FormatKind::SystemLong || kind == FormatKind::DefaultLong ? QLocale::LongFormat
                                                                            : QLocale::ShortFormat;
}

// Serves Date, Time and DateTime alike. Format 5, for example, becomes SystemLong, hence
// QLocale::system() with LongFormat, while format 1 goes straight to the value's own toString as
// ISO text. The number is converted before the value is looked at, so it is checked for an invalid
// value too.
template <class T>
QString textOf(const T &value, double number)
{
    const int format = dateFormatFromScript(number);
    const FormatKind kind = formatKind(format);
    if (kind == FormatKind::Qt)
        return value.toString(qtFormat(format));
    // An invalid value gives an empty text whatever the locale, in line with Qt's own formats.
    if (!value.isValid())
        return QString();
    return localeOf(kind).toString(value, typeOf(kind));
}

// The format here is a pattern such as "yyyy-MM-dd". It is a function of its own beside textOf so
// that luabind can tell a pattern from a format number by the argument's type.
template <class T>
QString textWith(const T &value, const QString &format)
{
    return value.toString(format);
}

// Bound both as toString without arguments and as "__tostring", so tostring(value) and
// value:toString() give the same text.
template <class T>
QString plainText(const T &value)
{
    return value.toString(Qt::TextDate);
}

// Text that does not fit the format gives an invalid date, which the script finds out with
// isValid. A locale's short form may write the year with two digits; the century is then lost when
// textOf's output is read back.
QDate dateFromText(const QString &text, double number)
{
    const int format = dateFormatFromScript(number);
    const FormatKind kind = formatKind(format);
    if (kind == FormatKind::Qt)
        return QDate::fromString(text, qtFormat(format));
    return localeOf(kind).toDate(text, typeOf(kind));
}

// Fields the pattern leaves out take Qt's defaults: "2024-03" read with "yyyy-MM" is 1 March 2024.
QDate dateFromPattern(const QString &text, const QString &format)
{
    return QDate::fromString(text, format);
}

// Reads the form plainText writes for a date.
QDate dateFromPlainText(const QString &text)
{
    return QDate::fromString(text, Qt::TextDate);
}

// Qt's QTime becomes a ScriptTime through the converting constructor, so its stopwatch is not
// started and elapsed counts from the time read.
ScriptTime timeFromText(const QString &text, double number)
{
    const int format = dateFormatFromScript(number);
    const FormatKind kind = formatKind(format);
    if (kind == FormatKind::Qt)
        return QTime::fromString(text, qtFormat(format));
    return localeOf(kind).toTime(text, typeOf(kind));
}

// Fields missing from the pattern are 0: "07:30" with "hh:mm" is 07:30:00.000.
ScriptTime timeFromPattern(const QString &text, const QString &format)
{
    return QTime::fromString(text, format);
}

// plainText writes a time without milliseconds, so 07:30:15.250 written and read back is 07:30:15.
ScriptTime timeFromPlainText(const QString &text)
{
    return QTime::fromString(text, Qt::TextDate);
}

// ISO text carries its own time spec: a trailing "Z" gives a UTC date-time. The locale forms give
// local time.
QDateTime dateTimeFromText(const QString &text, double number)
{
    const int format = dateFormatFromScript(number);
    const FormatKind kind = formatKind(format);
    if (kind == FormatKind::Qt)
        return QDateTime::fromString(text, qtFormat(format));
    return localeOf(kind).toDateTime(text, typeOf(kind));
}

// A pattern without a zone field gives a date-time in local time.
QDateTime dateTimeFromPattern(const QString &text, const QString &format)
{
    return QDateTime::fromString(text, format);
}

QDateTime dateTimeFromPlainText(const QString &text)
{
    return QDateTime::fromString(text, Qt::TextDate);
}

// Qt 6 names months and days through the locale; a number outside the range
// gives an empty text, as Qt 4 did.
QString monthName(int month, QLocale::FormatType type)
{
    // The names come from the system's locale, not from the default one, so they can be in another
    // language than the text of formats 3, 6 and 7.
    return month >= 1 && month <= 12 ? QLocale::system().monthName(month, type) : QString();
}

QString shortMonthName(int month) { return monthName(month, QLocale::ShortFormat); }
QString longMonthName(int month) { return monthName(month, QLocale::LongFormat); }

// Days count from 1 for Monday to 7 for Sunday, as dayOfWeek returns them, so its result can be
// passed straight in.
QString dayName(int weekday, QLocale::FormatType type)
{
    return weekday >= 1 && weekday <= 7 ? QLocale::system().dayName(weekday, type) : QString();
}

QString shortDayName(int weekday) { return dayName(weekday, QLocale::ShortFormat); }
QString longDayName(int weekday) { return dayName(weekday, QLocale::LongFormat); }

// Julian day numbers travel as doubles, which hold them exactly at any usual date: 1 January 2000
// is 2451545.
QDate fromJulianDay(double day) { return QDate::fromJulianDay(luaNumberToInt64(day)); }
// A null date has no day number; Qt answers the lowest 64-bit integer, -2^63, so test isValid
// before doing sums with the result.
double toJulianDay(const QDate &date) { return double(date.toJulianDay()); }
// Checks three numbers without making a date: 2023, 2, 29 gives false and 2024, 2, 29 true.
bool dateIsValid(int year, int month, int day) { return QDate::isValid(year, month, day); }
bool isLeapYear(int year) { return QDate::isLeapYear(year); }
QDate currentDate() { return QDate::currentDate(); }

// These templates give luabind a plain function address for each operator. Two Times compare by
// their QTime part, the stopwatch taking no part; two DateTimes compare as instants, so 12:00 UTC
// equals 14:00 at an offset of two hours.
template <class T>
bool equal(const T &a, const T &b) { return a == b; }
// A null date or time is stored below the valid ones, so it sorts first.
template <class T>
bool less(const T &a, const T &b) { return a < b; }
template <class T>
bool lessOrEqual(const T &a, const T &b) { return a <= b; }

QDate addDays(const QDate &date, double days) { return date.addDays(luaNumberToInt64(days)); }
// A day the target month lacks becomes that month's last: 31 January plus one month is 28 or 29
// February.
QDate addMonths(const QDate &date, int months) { return date.addMonths(months); }
// 29 February 2024 plus one year is 28 February 2025.
QDate addYears(const QDate &date, int years) { return date.addYears(years); }
// An invalid date answers 0 here, as it does for month, year, dayOfWeek, dayOfYear, daysInMonth
// and daysInYear.
int day(const QDate &date) { return date.day(); }
int month(const QDate &date) { return date.month(); }
int year(const QDate &date) { return date.year(); }
// For QDate, null and invalid mean the same. Scripts read isNull as a property but call isValid as
// a method.
bool dateIsNull(const QDate &date) { return date.isNull(); }
bool isValidDate(const QDate &date) { return date.isValid(); }
int dayOfWeek(const QDate &date) { return date.dayOfWeek(); }
int dayOfYear(const QDate &date) { return date.dayOfYear(); }
int daysInMonth(const QDate &date) { return date.daysInMonth(); }
int daysInYear(const QDate &date) { return date.daysInYear(); }
// Positive when other is the later date, and 0 when either is invalid.
double daysTo(const QDate &date, const QDate &other) { return double(date.daysTo(other)); }
// Numbers that make no date return false and leave the date invalid; the earlier value is not
// kept.
bool setDate(QDate &date, int year, int month, int day) { return date.setDate(year, month, day); }

// Time

bool timeIsValid(int hour, int minute, int second) { return QTime::isValid(hour, minute, second, 0); }
bool timeIsValidMs(int hour, int minute, int second, int msec) { return QTime::isValid(hour, minute, second, msec); }
ScriptTime currentTime() { return QTime::currentTime(); }

// The sum wraps at midnight: 23:59:59.500 plus 1000 is 00:00:00.500. The result is a new Time
// whose stopwatch is not started, even when this one's is running.
ScriptTime addMSecs(const ScriptTime &time, int msecs) { return time.addMSecs(msecs); }
ScriptTime addSecs(const ScriptTime &time, int secs) { return time.addSecs(secs); }

// The milliseconds since start or restart; a Time never started counts from
// the time it holds to now, across midnight, as Qt 4's elapsed did.
double elapsed(const ScriptTime &time)
{
    // A started stopwatch does not wrap at midnight: after 25 hours it answers 90,000,000.
    if (time.stopwatch.isValid())
        return double(time.stopwatch.elapsed());
    if (!time.isValid())
        return 0;
    // From 23:00 held to 01:00 now, msecsTo gives -79,200,000; adding a day makes 7,200,000, two
    // hours. This path therefore stays below one day, and a held time slightly ahead of the clock
    // reads as almost a whole day.
    qint64 n = time.msecsTo(QTime::currentTime());
    if (n < 0)
        n += msecsPerDay;
    return double(n);
}

void start(ScriptTime &time)
{
    // The cast replaces the QTime part alone. Assigning to time itself would convert the QTime to
    // a fresh ScriptTime and overwrite the stopwatch as well.
    static_cast<QTime &>(time) = QTime::currentTime();
    time.stopwatch.start();
}

double restart(ScriptTime &time)
{
    // Read before start, which resets both the held time and the stopwatch that elapsed works
    // from.
    const double before = elapsed(time);
    start(time);
    return before;
}

int hour(const ScriptTime &time) { return time.hour(); }
int minute(const ScriptTime &time) { return time.minute(); }
int second(const ScriptTime &time) { return time.second(); }
int msec(const ScriptTime &time) { return time.msec(); }
bool timeIsNull(const ScriptTime &time) { return time.isNull(); }
bool isValidTime(const ScriptTime &time) { return time.isValid(); }
// Unlike elapsed, neither this nor msecsTo wraps at midnight: from 23:00 to 01:00 is -79,200
// seconds.
int secsTo(const ScriptTime &time, const ScriptTime &other) { return time.secsTo(other); }
int msecsTo(const ScriptTime &time, const ScriptTime &other) { return time.msecsTo(other); }
// Numbers out of range return false and leave the time null. The stopwatch is untouched, so once
// started, elapsed goes on counting from start, not from the time set here.
bool setHMSMs(ScriptTime &time, int hour, int minute, int second, int msec)
{
    return time.setHMS(hour, minute, second, msec);
}
void setHMS(ScriptTime &time, int hour, int minute, int second) { time.setHMS(hour, minute, second, 0); }

// DateTime

void dateTimeFromDate(const luabind::argument &self, const QDate &date)
{
    // QDateTime has no constructor from a date alone. startOfDay is the day's first moment in
    // local time, which is later than 00:00 where a clock change skips midnight.
    adoptLuaInstance(self, std::make_unique<QDateTime>(date.startOfDay()));
}

// The QTime part of the ScriptTime is what QDateTime takes, read as local time; an invalid time
// beside a valid date becomes midnight.
void dateTimeFromDateTime(const luabind::argument &self, const QDate &date, const ScriptTime &time)
{
    adoptLuaInstance(self, std::make_unique<QDateTime>(date, time));
}

// No offset comes with the spec, so 2 (an offset from UTC) means an offset of zero, which Qt keeps
// as UTC.
void dateTimeWithSpec(const luabind::argument &self, const QDate &date, const ScriptTime &time, double spec)
{
    adoptLuaInstance(self, std::make_unique<QDateTime>(date, time, timeSpecFromScript(spec)));
}

// The result is in local time, though the seconds count from 1970 in UTC.
QDateTime fromTime_t(double seconds) { return QDateTime::fromSecsSinceEpoch(luaNumberToInt64(seconds)); }
QDateTime currentDateTime() { return QDateTime::currentDateTime(); }

QDateTime addDateTimeMSecs(const QDateTime &dt, double msecs) { return dt.addMSecs(luaNumberToInt64(msecs)); }
QDateTime addDateTimeSecs(const QDateTime &dt, double secs) { return dt.addSecs(luaNumberToInt64(secs)); }
// Days, months and years keep the time of day, while addSecs and addMSecs add real duration.
// Across a change to summer time, one day added is 23 hours, and 86,400 seconds added end an hour
// later on the clock.
QDateTime addDateTimeDays(const QDateTime &dt, double days) { return dt.addDays(luaNumberToInt64(days)); }
QDateTime addDateTimeMonths(const QDateTime &dt, int months) { return dt.addMonths(months); }
QDateTime addDateTimeYears(const QDateTime &dt, int years) { return dt.addYears(years); }
// Counts changes of date, not spans of 24 hours: from 23:59 to 00:01 the next day is 1.
double dateTimeDaysTo(const QDateTime &dt, const QDateTime &other) { return double(dt.daysTo(other)); }
double dateTimeSecsTo(const QDateTime &dt, const QDateTime &other) { return double(dt.secsTo(other)); }
// Keeps the date and time shown and changes the instant: 12:00 local becomes 12:00 UTC. toTimeSpec
// does the opposite, keeping the instant and changing what is shown.
void setTimeSpec(QDateTime &dt, double spec) { dt.setTimeSpec(timeSpecFromScript(spec)); }
// A date-time that carries a time zone of its own answers 3, a number timeSpecFromScript does not
// accept.
int timeSpecOf(const QDateTime &dt) { return int(dt.timeSpec()); }
void setTime_t(QDateTime &dt, double seconds) { dt.setSecsSinceEpoch(luaNumberToInt64(seconds)); }

// Seconds since 1970-01-01 UTC, before 1970 and after 2106 included (Qt 4
// answered those with 2^32 - 1); -1 for an invalid date-time.
double toTime_t(const QDateTime &dt)
{
    // -1 is also the answer for a valid date-time, one second before 1970 in UTC; isValid tells
    // the two apart.
    return dt.isValid() ? double(dt.toSecsSinceEpoch()) : -1.0;
}

QDateTime toLocalTime(const QDateTime &dt) { return dt.toLocalTime(); }
QDateTime toTimeSpec(const QDateTime &dt, double spec) { return dt.toTimeSpec(timeSpecFromScript(spec)); }
QDateTime toUTC(const QDateTime &dt) { return dt.toUTC(); }
bool dateTimeIsNull(const QDateTime &dt) { return dt.isNull(); }
bool dateTimeIsValid(const QDateTime &dt) { return dt.isValid(); }
QDate dateOf(const QDateTime &dt) { return dt.date(); }
void setDateOf(QDateTime &dt, const QDate &date) { dt.setDate(date); }
// Returns a copy: changing it leaves the date-time as it was until the script assigns it back to
// the time property.
ScriptTime timeOf(const QDateTime &dt) { return dt.time(); }
void setTimeOf(QDateTime &dt, const ScriptTime &time) { dt.setTime(time); }

} // namespace

Qt::TimeSpec timeSpecFromScript(double spec)
{
    // Qt::TimeZone needs a zone no number can name.
    return luaEnum(spec, Qt::LocalTime, Qt::OffsetFromUTC, "time spec");
}

// Functions in the scope belong to the class (Date.fromString), those after it to a value.
// Date.isValid takes three numbers, while the method of the same name takes none.
luabind::scope bindDate()
{
    return class_<QDate>("Date")
        .scope[def("shortMonthName", &shortMonthName),
               def("longMonthName", &longMonthName),
               def("shortDayName", &shortDayName),
               def("longDayName", &longDayName),
               def("fromString", &dateFromPlainText),
               def("fromString", &dateFromText),
               def("fromString", &dateFromPattern),
               def("fromJulianDay", &fromJulianDay),
               def("isValid", &dateIsValid),
               def("isLeapYear", &isLeapYear),
               def("currentDate", &currentDate)]
        .def(constructor<>())
        .def(constructor<int, int, int>())
        .def("__eq", &equal<QDate>)
        .def("__lt", &less<QDate>)
        .def("__le", &lessOrEqual<QDate>)
        .def("addDays", &addDays)
        .def("addMonths", &addMonths)
        .def("addYears", &addYears)
        .property("day", &day)
        .property("month", &month)
        .property("year", &year)
        .property("isNull", &dateIsNull)
        .def("isValid", &isValidDate)
        .def("dayOfWeek", &dayOfWeek)
        .def("dayOfYear", &dayOfYear)
        .def("daysInMonth", &daysInMonth)
        .def("daysInYear", &daysInYear)
        .def("daysTo", &daysTo)
        .def("setDate", &setDate)
        .def("toJulianDay", &toJulianDay)
        .def("toString", &textWith<QDate>)
        .def("toString", &textOf<QDate>)
        .def("toString", &plainText<QDate>)
        .def("__tostring", &plainText<QDate>);
}

// The shorter constructors rest on the defaults of QTime's constructor, which ScriptTime inherits:
// Time(7, 30) has 0 seconds and milliseconds. elapsed is a property, start and restart are
// methods.
luabind::scope bindTime()
{
    return class_<ScriptTime>("Time")
        .scope[def("fromString", &timeFromPlainText),
               def("fromString", &timeFromText),
               def("fromString", &timeFromPattern),
               def("isValid", &timeIsValid),
               def("isValid", &timeIsValidMs),
               def("currentTime", &currentTime)]
        .def(constructor<>())
        .def(constructor<int, int>())
        .def(constructor<int, int, int>())
        .def(constructor<int, int, int, int>())
        .def("__eq", &equal<ScriptTime>)
        .def("__lt", &less<ScriptTime>)
        .def("__le", &lessOrEqual<ScriptTime>)
        .def("addMSecs", &addMSecs)
        .def("addSecs", &addSecs)
        .property("elapsed", &elapsed)
        .property("hour", &hour)
        .property("minute", &minute)
        .property("second", &second)
        .property("msec", &msec)
        .property("isNull", &timeIsNull)
        .def("isValid", &isValidTime)
        .def("secsTo", &secsTo)
        .def("msecsTo", &msecsTo)
        .def("start", &start)
        .def("restart", &restart)
        .def("setHMS", &setHMSMs)
        .def("setHMS", &setHMS)
        .def("toString", &textWith<ScriptTime>)
        .def("toString", &textOf<ScriptTime>)
        .def("toString", &plainText<ScriptTime>)
        .def("__tostring", &plainText<ScriptTime>);
}

// isValid is a property here, although Date and Time have it as a method. The "__init" functions
// stand where a constructor's arguments need converting first.
luabind::scope bindDateTime()
{
    return class_<QDateTime>("DateTime")
        .scope[def("fromString", &dateTimeFromPlainText),
               def("fromString", &dateTimeFromText),
               def("fromString", &dateTimeFromPattern),
               def("fromTime_t", &fromTime_t),
               def("currentDateTime", &currentDateTime)]
        .def(constructor<>())
        .def("__init", &dateTimeFromDate)
        .def("__init", &dateTimeFromDateTime)
        .def("__init", &dateTimeWithSpec)
        .def(constructor<const QDateTime &>())
        .def("__eq", &equal<QDateTime>)
        .def("__lt", &less<QDateTime>)
        .def("__le", &lessOrEqual<QDateTime>)
        .def("addMSecs", &addDateTimeMSecs)
        .def("addSecs", &addDateTimeSecs)
        .def("addDays", &addDateTimeDays)
        .def("addMonths", &addDateTimeMonths)
        .def("addYears", &addDateTimeYears)
        .def("daysTo", &dateTimeDaysTo)
        .def("secsTo", &dateTimeSecsTo)
        .def("setTimeSpec", &setTimeSpec)
        .def("setTime_t", &setTime_t)
        .def("toTime_t", &toTime_t)
        .def("toLocalTime", &toLocalTime)
        .def("toTimeSpec", &toTimeSpec)
        .def("toUTC", &toUTC)
        .def("toString", &textWith<QDateTime>)
        .def("toString", &textOf<QDateTime>)
        .def("toString", &plainText<QDateTime>)
        .def("__tostring", &plainText<QDateTime>)
        .property("isNull", &dateTimeIsNull)
        .property("isValid", &dateTimeIsValid)
        .property("date", &dateOf, &setDateOf)
        .property("time", &timeOf, &setTimeOf)
        .property("timeSpec", &timeSpecOf, &setTimeSpec);
}
