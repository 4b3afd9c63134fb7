#include "testrun/qenginerun.h"

#include "testrun/mugrundlg.h"

#include "core/qprojecttypes.h"
#include "core/quserprompt.h"
#include "enginetext/qdefinitions.h"
#include "qproject.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace {

// Whole placeholders only: "%12" is project twelve.
const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("%(\\d{1,2})"));
    return pattern;
}

const QString launcherToken = QStringLiteral("%exe");

// Leftovers of a run that ended abnormally, or the user's own files, are
// never written over: a run takes the first name whose place is free.
const int maxNameAttempts = 1000;

QString text(const char *source)
{
    return QCoreApplication::translate("QInterface", source);
}

void warn(const QString &message)
{
    QUserPrompt::instance()->warning(text("Warning!"), message);
}

bool hasFilesBelow(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    return it.hasNext();
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// A program named without a folder is looked up on the search path; one
// with a folder must be a file there. Empty when neither holds.
QString resolveProgram(const QString &program)
{
    if (program.isEmpty())
        return QString();
    const QFileInfo info(program);
    if (info.isFile())
        return info.absoluteFilePath();
    if (!program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\')))
        return QStandardPaths::findExecutable(program);
    return QString();
}

// The tail of what a process prints: the last bytes only, so that an engine
// printing without end costs no more than KeptBytes.
class OutputTail
{
public:
    void append(const QByteArray &bytes)
    {
        m_bytes += bytes;
        if (m_bytes.size() > 2 * QEngineRun::KeptBytes)
            m_bytes.remove(0, m_bytes.size() - QEngineRun::KeptBytes);
    }
    QStringList lastLines() const
    {
        QByteArray tail = m_bytes.right(QEngineRun::KeptBytes);
        // A line cut by the limit is no line of the engine's.
        if (tail.size() < m_bytes.size()) {
            const qsizetype newline = tail.indexOf('\n');
            tail = newline < 0 ? QByteArray() : tail.mid(newline + 1);
        }
        QStringList lines;
        const QStringList all = QString::fromLocal8Bit(tail).split(QLatin1Char('\n'));
        for (QString line : all) {
            line.remove(QLatin1Char('\r'));
            if (!line.trimmed().isEmpty())
                lines << line;
        }
        return lines.mid(qMax(qsizetype(0), lines.size() - QEngineRun::KeptLines));
    }

private:
    QByteArray m_bytes;
};

} // namespace

struct QEngineRun::Copy
{
    QString parameter;
};

QEngineRun::QEngineRun(QObject *parent)
    : QObject(parent)
{
}

QEngineRun::~QEngineRun() = default;

QString QEngineRun::endSummary(const QEngineEnd &end)
{
    switch (end.kind) {
    case QEngineEnd::Failed:
        return text("M.U.G.E.N. ended with the error code %1.").arg(end.code);
    case QEngineEnd::Signalled: {
        QString name;
#ifdef Q_OS_UNIX
        if (const char *described = ::strsignal(end.code))
            name = QString::fromLocal8Bit(described);
#endif
        return name.isEmpty() ? text("M.U.G.E.N. was ended by the signal %1.").arg(end.code)
                              : text("M.U.G.E.N. was ended by the signal %1 (%2).").arg(end.code).arg(name);
    }
    case QEngineEnd::NotRun:
    case QEngineEnd::Normal:
        break;
    }
    return QString();
}

QString QEngineRun::endDetails(const QEngineEnd &end)
{
    if (end.kind != QEngineEnd::Failed && end.kind != QEngineEnd::Signalled)
        return QString();
    if (end.lastLines.isEmpty())
        return text("It printed nothing.");
    return text("The last lines it printed:\n%1").arg(end.lastLines.join(QLatin1Char('\n')));
}

QString QEngineRun::testName(int index)
{
    return QStringLiteral("zd3_%1").arg(index);
}

QList<int> QEngineRun::placeholders(const QString &line)
{
    QList<int> numbers;
    QRegularExpressionMatchIterator it = placeholderPattern().globalMatch(line);
    while (it.hasNext()) {
        const int n = it.next().captured(1).toInt();
        if (!numbers.contains(n))
            numbers.append(n);
    }
    return numbers;
}

QStringList QEngineRun::splitArguments(const QString &line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString QEngineRun::substitute(const QString &argument, const QMap<int, QString> &values)
{
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = placeholderPattern().globalMatch(argument);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.constFind(match.captured(1).toInt());
        if (value == values.cend())
            continue;
        result += argument.mid(last, match.capturedStart() - last);
        result += *value;
        last = match.capturedEnd();
    }
    result += argument.mid(last);
    return result;
}

bool QEngineRun::run(QWidget *dialogParent, QMugenModel *settings, QProject *current,
                     const QList<QProject *> &projects)
{
    if (!m_idle) {
        warn(text("Oops, you can run only one instance of M.U.G.E.N. at the same time."));
        return false;
    }
    m_end = QEngineEnd();
    if (!settings || settings->engines().isEmpty()) {
        warn(text("Oops, you need to configure a M.U.G.E.N. first. Do it in the Tools / Options."));
        return false;
    }
    MugenEntry engine = settings->engines().first();
    if (settings->engines().size() > 1) {
        MugRunDlg dialog(dialogParent, settings);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const int row = dialog.selectedRow();
        if (row < 0)
            return false;
        dialog.rememberSelection();
        engine = settings->engines().at(row);
    }
    return runEngine(engine, current, projects);
}

bool QEngineRun::runEngine(const MugenEntry &engine, QProject *current, const QList<QProject *> &projects)
{
    if (!m_idle) {
        warn(text("Oops, you can run only one instance of M.U.G.E.N. at the same time."));
        return false;
    }
    m_end = QEngineEnd();

    const QString executable = resolveProgram(engine.executable);
    if (executable.isEmpty()) {
        warn(text("Oops, the M.U.G.E.N. executable '%1' was not found. Check it in the Tools / Options.")
                 .arg(engine.executable));
        return false;
    }
    const QList<int> numbers = placeholders(engine.parameters);
    if (numbers.isEmpty()) {
        warn(text("Oops, wrong parameters on the M.U.G.E.N. configuration. Check it in the Tools / Options."));
        return false;
    }

    QStringList arguments = splitArguments(engine.parameters);
    QString program = executable;
    bool launched = false;
    for (QString &argument : arguments) {
        if (argument.contains(launcherToken)) {
            argument.replace(launcherToken, executable);
            launched = true;
        }
    }
    if (launched) {
        const QString launcher = arguments.takeFirst();
        program = resolveProgram(launcher);
        if (program.isEmpty()) {
            warn(text("Oops, the launcher '%1' of this M.U.G.E.N. was not found. Check it in the Tools / Options.")
                     .arg(launcher));
            return false;
        }
    }

    // The engine reads its content relative to its own folder, also when it
    // is reached through a link.
    const QFileInfo executableInfo(executable);
    QString engineFolder = executableInfo.canonicalPath();
    if (engineFolder.isEmpty())
        engineFolder = executableInfo.absolutePath();

    // Idle ends before the first copy: the progress of a copy processes
    // events, and a second run must already be refused then.
    m_idle = false;
    m_written.clear();
    m_madeFolders.clear();

    QMap<int, QString> values;
    for (int i = 0; i < numbers.size(); ++i) {
        const int n = numbers.at(i);
        if (n > projects.size())
            continue;
        QProject *project = n == 0 ? current : projects.at(n - 1);
        if (!project)
            continue;
        Copy copy;
        if (!copyProject(project, i, engineFolder, copy)) {
            cleanUp();
            return false;
        }
        values.insert(n, copy.parameter);
    }
    for (QString &argument : arguments)
        argument = substitute(argument, values);

    // An argument list, never a shell: names from the projects and the
    // configuration are handed over as they are.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(engineFolder);
    // Read as it comes, so that an engine printing much never waits on a
    // full pipe; only the tail is kept.
    OutputTail output;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    connect(&process, &QProcess::readyReadStandardOutput, &process,
            [&process, &output]() { output.append(process.readAllStandardOutput()); });
    process.start();
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(10);
        QCoreApplication::processEvents();
    }
    output.append(process.readAllStandardOutput());
    const bool started = process.error() != QProcess::FailedToStart;
    if (started) {
        // On a signal the toolkit gives its number as the exit code.
        if (process.exitStatus() == QProcess::CrashExit)
            m_end.kind = QEngineEnd::Signalled;
        else
            m_end.kind = process.exitCode() == 0 ? QEngineEnd::Normal : QEngineEnd::Failed;
        m_end.code = process.exitCode();
        m_end.lastLines = output.lastLines();
    } else {
        warn(text("Oops, M.U.G.E.N. could not be started: %1").arg(process.errorString()));
    }

    cleanUp();
    return started;
}

bool QEngineRun::copyProject(QProject *project, int index, const QString &engineFolder, Copy &copy)
{
    // A tab without a DEF has nothing the engine could load.
    if (project->definitions->text().trimmed().isEmpty()) {
        warn(text("Oops, you can't run an empty project: M.U.G.E.N. needs its DEF. Open a project or "
                  "make one with Project / New first."));
        return false;
    }
    const QProjectType kind = project->type();
    if (kind != Character && kind != Stage && kind != SystemScreen) {
        warn(text("Oops, you can't run Storyboard, Font or Fight FX."));
        return false;
    }

    QString name;
    QString folder;
    for (int attempt = 0; attempt < maxNameAttempts && folder.isEmpty(); ++attempt) {
        name = attempt == 0 ? testName(index) : testName(index) + QStringLiteral("_%1").arg(attempt);
        if (kind == Stage) {
            const QString stages = engineFolder + QStringLiteral("/stages/");
            if (!QFileInfo::exists(stages + name + QStringLiteral(".def"))
                && !QFileInfo::exists(stages + name + QStringLiteral(".sff")))
                folder = stages;
        } else {
            const QString candidate = engineFolder + (kind == Character ? QStringLiteral("/chars/")
                                                                        : QStringLiteral("/data/"))
                                      + name + QLatin1Char('/');
            if (!hasFilesBelow(candidate))
                folder = candidate;
        }
    }
    if (folder.isEmpty()) {
        warn(text("Oops, there is no free name for the test copy in '%1'.").arg(engineFolder));
        return false;
    }

    QString baseName = name;
    if (kind != SystemScreen) {
        copy.parameter = name;
    } else {
        const QString def = project->definitions->fileName();
        baseName = QFileInfo(def).completeBaseName();
        if (baseName.isEmpty())
            baseName = QStringLiteral("system");
        copy.parameter = name + QLatin1Char('/') + baseName + QStringLiteral(".def");
    }

    // The folders this run makes go again after it, the engine's own
    // "chars" or "data" too when the run made them.
    const QString root = QDir::cleanPath(engineFolder);
    for (QString dir = QDir::cleanPath(folder); dir.startsWith(root + QLatin1Char('/')) && !QFileInfo::exists(dir);
         dir = QFileInfo(dir).path())
        m_madeFolders << dir;
    if (!QDir().mkpath(folder)) {
        warn(text("Oops, the folder '%1' could not be made for the test copy.").arg(folder));
        return false;
    }

    emit copyStarted(project);
    QStringList created;
    const bool saved = project->saveForTest(folder, baseName, created);
    emit copyFinished(project);

    // The folder had no files before, so everything in it now is the copy's;
    // the shared stages folder lists only what the copy says it made.
    m_written << created << folder + baseName + QStringLiteral(".def");
    if (kind != Stage) {
        m_written << filesBelow(folder);
        QDirIterator dirs(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (dirs.hasNext())
            m_madeFolders << QDir::cleanPath(dirs.next());
    }
    m_written.removeDuplicates();

    // Cancelled at a question of the copy's: the user knows.
    if (!saved && project->saveAsCancelled())
        return false;
    if (!saved) {
        // Each file with its own reason: a writer that refused its content
        // (an empty sprite, say) has said why in a box of its own already.
        const QString inside = QDir::cleanPath(folder) + QLatin1Char('/');
        QStringList rows;
        const QList<QProjectWriteFailure> failures = project->writeFailures();
        for (const QProjectWriteFailure &failure : failures) {
            QString why;
            if (!QDir::cleanPath(failure.path).startsWith(inside))
                why = text("its name leads out of the copy's folder, which is refused");
            else if (!failure.reason.isEmpty())
                why = failure.reason;
            else
                why = text("the message before this one says why");
            rows << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(failure.path), why);
        }
        warn(text("Oops, the project could not be copied for the test, so M.U.G.E.N. was not started. "
                  "These files could not be written:\n%1")
                 .arg(rows.join(QLatin1Char('\n'))));
        return false;
    }
    return true;
}

void QEngineRun::cleanUp()
{
    for (const QString &path : std::as_const(m_written)) {
        if (QFileInfo(path).isFile())
            QFile::remove(path);
    }
    m_written.clear();
    // Deepest first, and only when empty: anything the engine itself wrote
    // there is the user's, and keeps its folder.
    m_madeFolders.removeDuplicates();
    std::sort(m_madeFolders.begin(), m_madeFolders.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &dir : std::as_const(m_madeFolders))
        QDir().rmdir(dir);
    m_madeFolders.clear();
    m_idle = true;
}
