#include "fuzzchild.h"

#include "fuzzcoverage.h"

#include "core/quserprompt.h"
#include "engine/qscriptrunner.h"
#include "engine/qscriptstate.h"
#include "qmodelstartup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// Answers as a user who stops a script the watchdog asks about and presses
// the default button of every other box.
class FuzzPrompt : public QUserPrompt
{
public:
    explicit FuzzPrompt(const QString &marker)
        : m_marker(marker)
    {
        QUserPrompt::setInstance(this);
    }
    ~FuzzPrompt() override { QUserPrompt::setInstance(nullptr); }

    Button question(const QString &title, const QString &, Buttons, Button defaultButton) override
    {
        if (title != QCoreApplication::translate("QScriptState", "Script running"))
            return defaultButton;
        QFile marker(m_marker);
        if (marker.open(QIODevice::WriteOnly | QIODevice::Append))
            marker.write("asked\n");
        return Yes;
    }
    void information(const QString &, const QString &) override { }
    void warning(const QString &, const QString &) override { }
    void critical(const QString &, const QString &) override { }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }

private:
    QString m_marker;
};

// Runs the event loop for a while: single shots, queued signals and deferred
// deletes of the run happen here, as they would in the program.
void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int runFuzzChild(int &argc, char **argv, const FuzzChildOptions &options)
{
    QApplication app(argc, argv);
    QFile file(options.scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray source = file.readAll();
    file.close();

    QTemporaryDir tables;
    QModelStartup model(tables.path());
    FuzzPrompt prompt(options.questionMarker);
    QScriptState::setWatchdogInterval(2000);
    QScriptState::setMemoryBudget(options.memoryBudget);

    // A dialog the script waits in is closed after a moment, as a person
    // would, also while the close before is still being handled: Qt fires no
    // timer inside its own handler, so each close sets up the next first. No
    // key or click of a person's comes with it: the watchdog counts the wait
    // as the script's.
    QObject closer;
    std::function<void()> close = [&] {
        QTimer::singleShot(250, &closer, close);
        // The modal window on top; else a dialog that is up (the script may
        // wait in one it showed before its exec).
        QWidget *target = QApplication::activeModalWidget();
        if (!target) {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows)
                if (window->isVisible() && qobject_cast<QDialog *>(window))
                    target = window;
        }
        if (auto *dialog = qobject_cast<QDialog *>(target))
            dialog->reject();
        else if (target)
            target->close();
    };
    QTimer::singleShot(250, &closer, close);

    QScriptRunner::run(QStringLiteral("Binding fuzz"), [&](QScriptState &state) {
        state.setOutput([](const QString &) {});
        std::unique_ptr<FuzzCoverage> coverage;
        if (!options.coveragePath.isEmpty())
            coverage = std::make_unique<FuzzCoverage>(state.state());
        state.runChunk(QScriptState::scriptSource(source), QStringLiteral("fuzz"));
        // What the script left waiting runs while its state is open.
        spin(100);
        if (coverage)
            coverage->write(options.coveragePath);
    });
    // And what the state's end left to the event loop after it.
    spin(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
