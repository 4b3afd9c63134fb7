#ifndef QENGINERUN_H
#define QENGINERUN_H

#include "core/qmugenmodel.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QProject;
class QWidget;

// How the engine of a run ended.
struct QEngineEnd
{
    enum Kind {
        NotRun,   // refused, or the engine did not start
        Normal,   // exit code 0
        Failed,   // another exit code
        Signalled // ended by a signal (a crash, or killed)
    };
    Kind kind = NotRun;
    // The exit code, or the number of the signal.
    int code = 0;
    // The last lines the engine printed (standard output and error mixed,
    // as a terminal shows them), at most QEngineRun::KeptLines.
    QStringList lastLines;
};

// A test run of open projects in the outside game engine: copies of the
// projects that the installation's parameter line names are written under
// temporary names into the engine's "chars", "stages" or "data" folder, the
// engine is started in its own folder with the line's arguments, the window
// is kept alive while it runs, and the copies are deleted when it ends.
//
// The parameter line holds placeholders "%0" (the current project) and "%1"
// up to "%99" (the open projects in tab order). It may also name a launcher:
// when an argument holds "%exe", the line's first argument is the program
// started (found on the search path when it has no folder, "wine" say) and
// "%exe" stands for the installation's executable, so that
// "wine %exe %0 %0" runs a Windows engine through Wine.
//
// Only one run at a time; every refusal and failure to start is told to the
// user through the user prompt, a cancelled choice of installation is not.
// What the engine prints is kept (its last lines) rather than passed on to
// the editor's own output, which a desktop user never sees; lastEnd() says
// how it ended, for the caller to tell without stopping the user.
class QEngineRun : public QObject
{
    Q_OBJECT
public:
    // The most lines of the engine's output kept for its end's message, and
    // the most bytes read for them: an engine may print without end.
    static constexpr int KeptLines = 12;
    static constexpr int KeptBytes = 16 * 1024;

    explicit QEngineRun(QObject *parent = nullptr);
    ~QEngineRun() override;

    // How the last run's engine ended; NotRun before the first run and
    // after a run that did not start it.
    QEngineEnd lastEnd() const { return m_end; }
    // What the user is told of an end: one sentence for an error code or a
    // signal; empty for a normal end (and for NotRun, told otherwise).
    static QString endSummary(const QEngineEnd &end);
    // The last lines the engine printed, introduced; empty when it printed
    // nothing or the end is normal.
    static QString endDetails(const QEngineEnd &end);

    // False while a run is in progress.
    bool isIdle() const { return m_idle; }

    // The whole run from the menu command: refuses while a run is in
    // progress or when no installation is configured, lets the user choose
    // one of several (the run dialog, child of dialogParent), then as
    // runEngine. Returns when the engine has ended; false when nothing ran.
    bool run(QWidget *dialogParent, QMugenModel *settings, QProject *current,
             const QList<QProject *> &projects);

    // Runs one installation. current may be null (then "%0" is left as it
    // stands, like a number beyond the open projects). False when the run
    // was refused, a copy could not be written, or the engine did not start.
    bool runEngine(const MugenEntry &engine, QProject *current, const QList<QProject *> &projects);

    // The project numbers a parameter line names, each once, in order of
    // first appearance.
    static QList<int> placeholders(const QString &line);
    // The arguments of a parameter line: the parts between blanks (runs of
    // blanks make no empty arguments). File names are put in afterwards, one
    // argument at a time, so a name with a blank stays one argument.
    static QStringList splitArguments(const QString &line);
    // Puts the value of each whole placeholder ("%12" is twelve, never "%1"
    // and a "2") into one argument; numbers without a value stay as they are.
    static QString substitute(const QString &argument, const QMap<int, QString> &values);

    // The temporary name of the i-th project of a run.
    static QString testName(int index);

signals:
    // Around the copy of one project, so that the caller can show the
    // project's progress while it is written.
    void copyStarted(QProject *project);
    void copyFinished(QProject *project);

private:
    struct Copy;
    bool copyProject(QProject *project, int index, const QString &engineFolder, Copy &copy);
    void cleanUp();

    bool m_idle = true;
    QEngineEnd m_end;
    // Every file the run wrote, deleted when it ends.
    QStringList m_written;
    // Folders made for the copies (absolute, cleaned), removed again when empty.
    QStringList m_madeFolders;
};

#endif // QENGINERUN_H
