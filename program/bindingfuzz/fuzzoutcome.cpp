#include "fuzzoutcome.h"

#include <QList>
#include <QRegularExpression>

namespace {

// Frames that say where the sanitizer, the C library or the C++ runtime
// stopped, not where the program went wrong.
bool isRuntimeFrame(const QString &function)
{
    static const char *const prefixes[] = {
        "__asan",
        "__sanitizer",
        "__interceptor",
        "__ubsan",
        "__lsan",
        "__GI_",
        "__libc",
        "__pthread",
        "pthread_kill",
        "raise",
        "abort",
        "gsignal",
        "__cxa",
        "__cxxabiv1",
        "__gnu_cxx::__verbose_terminate_handler",
        "std::terminate",
        "std::__terminate",
        "operator new",
        "operator delete",
        "malloc",
        "calloc",
        "realloc",
        "free",
        "memcpy",
        "memmove",
        "memset",
        "memcmp",
        "strlen",
        "qt_assert",
        "qt_message_fatal",
        "QMessageLogger::fatal",
        "qBadAlloc",
        "_Unwind",
        "__restore_rt",
        "killpg",
    };
    for (const char *prefix : prefixes)
        if (function.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// "#3 0x7f12 in QWidget::setParent(QWidget*) /src/qwidget.cpp:10" gives
// "QWidget::setParent"; a frame without a function gives nothing.
// A frame inlined from a header of the system (Qt's, the standard
// library's) names no place of its own: the frame below it does. With
// ownCodeOnly, frames of any library that is not built from this source
// tree are passed over too.
QString frameFunction(const QString &line, bool ownCodeOnly)
{
    static const QRegularExpression frame(QStringLiteral("^\\s*#\\d+ 0x[0-9a-fA-F]+ in (.+)$"));
    const QRegularExpressionMatch match = frame.match(line);
    if (!match.hasMatch())
        return QString();
    QString function = match.captured(1).trimmed();
    const int module = function.lastIndexOf(QLatin1String(" (/"));
    if (module > 0 && function.endsWith(QLatin1Char(')'))) {
        if (ownCodeOnly)
            return QString();
        function.truncate(module);
    } else {
        // " /src/x.cpp:10:3", or a path relative to the build folder.
        static const QRegularExpression location(QStringLiteral(" (\\S+):\\d+(:\\d+)?$"));
        const QRegularExpressionMatch at = location.match(function);
        if (at.hasMatch()) {
            if (at.captured(1).startsWith(QLatin1String("/usr/")))
                return QString();
            function.truncate(at.capturedStart());
        }
    }
    function.replace(QLatin1String("(anonymous namespace)"), QLatin1String("{anonymous}"));
    const int arguments = function.indexOf(QLatin1Char('('));
    if (arguments > 0)
        function.truncate(arguments);
    return function.trimmed();
}

QString firstProgramFrame(const QStringList &lines, int from, bool ownCodeOnly = false)
{
    for (int i = from; i < lines.size(); ++i) {
        const QString function = frameFunction(lines.at(i), ownCodeOnly);
        if (!function.isEmpty() && !isRuntimeFrame(function))
            return function;
    }
    return QString();
}

} // namespace

bool runsLeaveMemory(const QList<qint64> &held, qint64 step)
{
    if (held.size() < 3)
        return false;
    for (int i = 1; i < held.size(); ++i)
        if (held.at(i) - held.at(i - 1) <= step)
            return false;
    return true;
}

FuzzOutcome sanitizerReport(const QByteArray &text)
{
    FuzzOutcome outcome;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    static const QRegularExpression error(QStringLiteral("ERROR: (AddressSanitizer|LeakSanitizer): (\\S+)"));
    static const QRegularExpression summary(QStringLiteral("^SUMMARY: (AddressSanitizer|LeakSanitizer): (\\S+)"));
    static const QRegularExpression ubsan(QStringLiteral("^(\\S+?):(\\d+):\\d+: runtime error: "));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (const QRegularExpressionMatch m = error.match(line); m.hasMatch()) {
            outcome.kind = QStringLiteral("asan-") + m.captured(2);
            outcome.summary = line.trimmed();
            // The bug's name of the summary line is the canonical one ("out
            // of memory" is "out-of-memory" there).
            for (int j = i + 1; j < lines.size(); ++j)
                if (const QRegularExpressionMatch s = summary.match(lines.at(j)); s.hasMatch()) {
                    outcome.kind = QStringLiteral("asan-") + s.captured(2);
                    break;
                }
            outcome.topFrame = firstProgramFrame(lines, i + 1);
            return outcome;
        }
        if (const QRegularExpressionMatch m = ubsan.match(line); m.hasMatch()) {
            outcome.kind = QStringLiteral("ubsan");
            outcome.summary = line.trimmed();
            outcome.topFrame = firstProgramFrame(lines, i + 1);
            if (outcome.topFrame.isEmpty())
                outcome.topFrame = m.captured(1).section(QLatin1Char('/'), -1) + QLatin1Char(':') + m.captured(2);
            return outcome;
        }
    }
    return outcome;
}

FuzzOutcome judgeChildExit(const FuzzChildExit &exit, qint64 memoryLimit)
{
    // A report comes first: a hang the runner ended with SIGABRT leaves the
    // stack of where the child was stuck.
    FuzzOutcome outcome = sanitizerReport(exit.stderrText);
    if (exit.killedForTime) {
        // Where a loop happened to be when it was ended varies from run to
        // run; the program's own frame that runs the loop does not.
        const QStringList lines = QString::fromUtf8(exit.stderrText).split(QLatin1Char('\n'));
        const QString where = outcome.isFinding() ? firstProgramFrame(lines, 0, true) : QString();
        outcome = FuzzOutcome();
        outcome.kind = exit.questionAsked ? QStringLiteral("stuck") : QStringLiteral("hang");
        outcome.topFrame = where;
        outcome.summary =
            exit.questionAsked
                ? QStringLiteral("the run went on past its hard limit after the watchdog's question was answered")
                : QStringLiteral("a call ran past its bound without the watchdog's question");
        return outcome;
    }
    if (outcome.isFinding())
        return outcome;
    if (exit.signal != 0) {
        outcome.kind = QStringLiteral("signal-%1").arg(exit.signal);
        outcome.summary = QStringLiteral("the child died by signal %1").arg(exit.signal);
        return outcome;
    }
    if (memoryLimit > 0 && exit.peakMemory > memoryLimit) {
        outcome.kind = QStringLiteral("memory");
        outcome.summary = QStringLiteral("peak memory %1 MiB past the limit of %2 MiB")
                              .arg(exit.peakMemory >> 20)
                              .arg(memoryLimit >> 20);
        return outcome;
    }
    if (exit.exitCode == 4) {
        // The child's own judgement of several runs (fuzzchild.h).
        outcome.kind = QStringLiteral("memory-left");
        outcome.summary = QStringLiteral("a run left memory behind in the program");
        return outcome;
    }
    if (exit.exitCode == 5) {
        outcome.kind = QStringLiteral("lost-call");
        outcome.summary = QStringLiteral("a single shot the script made was never called");
        return outcome;
    }
    if (exit.exitCode != 0) {
        outcome.kind = QStringLiteral("exit-%1").arg(exit.exitCode);
        outcome.summary = QStringLiteral("the child exited with %1").arg(exit.exitCode);
    }
    return outcome;
}
