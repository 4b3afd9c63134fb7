// The program's run as the program composes it: the program-wide objects in
// their order, the single-instance hand-over, the main window with the
// editors that the libraries above the shell provide.

#include "composition/programstart.h"

#include "appearance/qclassicstyle.h"
#include "appearance/qcolorsetmanager.h"
#include "appearance/qiconsetmanager.h"
#include "appearance/qlanguagemanager.h"
#include "appearance/qstylesheetmanager.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "editor/codeeditorinstall.h"
#include "layout/qpresetmanager.h"
#include "paleditor/paleditor.h"
#include "qmodelstartup.h"
#include "syntax/installmugensyntax.h"
#include "composition/programfactories.h"
#include "shell/mainwindow.h"
#include "shell/qdialogprompt.h"
#include "shell/qinterface.h"
#include "shell/qsingleinstance.h"
#include "workspace/qtextworkspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QSplashScreen>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Runs the start-up's work that the window does not need to come up once its
// first paint is over: the user sees the window that much sooner, and the
// work is done before any input of the user is read.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> work)
        : m_window(window)
        , m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && m_work) {
            // Queued: the whole window paints first.
            QTimer::singleShot(0, this, std::exchange(m_work, nullptr));
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_work;
};

// What the window itself does not read: the engine language's table and the
// code editor's word lists. Whoever needs either earlier reads it then.
void readLanguageData(QInterface *controller)
{
    ensureMugenSyntaxLoaded();
    for (int i = 0; QInterfaceWorkspace *w = controller->workspace(i); ++i) {
        if (auto *text = qobject_cast<QTextWorkspace *>(w))
            text->loadWordLists();
    }
}

} // namespace

int runProgram(QApplication &app, const ProgramStart &start)
{
    // A later start hands its file over before it reads any of the user's
    // files (a damaged one would be set aside under the running program).
    QSingleInstance instance;
    const bool first = instance.claim();
    QStringList pending;
    const QStringList args = QCoreApplication::arguments();
    const QString arg = args.size() == 2 ? args.at(1) : QString();
    const bool fileGiven = !arg.isEmpty() && QFileInfo::exists(arg);
    if (fileGiven) {
        if (!first) {
            if (instance.handOver({arg}))
                return 0;
            // The running one was closing and gave its role up: this one
            // opens the file in a window of its own.
            if (!instance.isFirst()) {
                QTextStream(stderr) << "Zandrel: the running instance did not take " << arg
                                    << "; it may be busy or hanging.\n";
                return 1;
            }
        }
        pending.append(QFileInfo(arg).absoluteFilePath());
    }

    const QString folder = QMugenModel::programFolder();
    auto presets = std::make_unique<QPresetManager>(folder);
    auto iconsets = std::make_unique<QIconsetManager>(folder + QStringLiteral("/iconsets"));
    auto styles = std::make_unique<QStylesheetManager>(folder + QStringLiteral("/styles"));
    // The program's own look, under whatever sheet the chosen style sets.
    QClassicStyle::install();
    // No catalogue is installed until the controller applies "language".
    auto languages = std::make_unique<QLanguageManager>(folder + QStringLiteral("/languages"));
    auto colorsets = std::make_unique<QColorsetManager>(folder + QStringLiteral("/colorsets"),
                                                        QMugenModel::writableFolder() + QStringLiteral("/colorsets"));
    // Before the settings are read: a damaged file is said in a box.
    QDialogPrompt prompt;
    auto settings = std::make_unique<QMugenModel>();
    MainWindow::loadConfig();
    // The engine language's tables are made of the code editor's kind at
    // once, not read as plain tables first and again when it installs; the
    // file is read at the first text, or once the window is up.
    installMugenSyntax();
    setMugenSyntaxLoadDeferred(true);
    auto model = std::make_unique<QModelStartup>(folder);
    setMugenSyntaxLoadDeferred(false);
    // Before any text exists: the code editor's layout, languages and outline.
    installCodeEditor();

    if (!fileGiven && arg == QLatin1String("-ape")) {
        presets->applyPreset(setting(QStringLiteral("preset")).toString(),
                             setting(QStringLiteral("iconset")).toString(),
                             setting(QStringLiteral("stylesheet")).toString(),
                             setting(QStringLiteral("colorset")).toString(), nullptr);
        // The palette editor alone: no project, so no archive and no
        // remembered folders beyond this run.
        QMap<QString, QString> folders;
        PalEditor editor(nullptr, &folders, nullptr);
        editor.exec();
        return 0;
    }

    QElapsedTimer shown;
    shown.start();
    QSplashScreen splash(QPixmap(QStringLiteral(":/imgs/Imgs/Splash.png")));
    splash.show();
    QCoreApplication::processEvents();

    int status = 0;
    {
        // The editors' panels that do not show at first get their controls
        // once the window has painted (the controller sees to it), unless
        // something needs them sooner.
        QInterface::setDeferHiddenPanels(true);
        MainWindow window(programFactories(), first, QStringList());
        QInterface::setDeferHiddenPanels(false);
        AfterFirstPaint languageData(&window, [&window] { readLanguageData(window.controller()); });
        prompt.setParentWidget(&window);
        QObject::connect(&instance, &QSingleInstance::received, window.controller(),
                         &QInterface::handOverReceived);
        // A closing program (its window gone, a test run keeping it a while)
        // takes no more files: the next start opens its own window, and the
        // files it took and had not opened yet go to a program of their own.
        QObject::connect(window.controller(), &QInterface::closing, &instance, [&instance, &window, &start]() {
            QStringList left = instance.release();
            left = window.controller()->takePendingFiles() + left;
            left.removeDuplicates();
            for (const QString &path : std::as_const(left)) {
                const bool started = start.reopen ? start.reopen(path)
                                                  : QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                                                            {path});
                if (!started) {
                    QTextStream(stderr) << "Zandrel: " << path
                                        << " came while the program was closing and could not be opened.\n";
                    QUserPrompt::instance()->warning(
                        QCoreApplication::translate("QInterface", "Open file"),
                        QCoreApplication::translate("QInterface", "The file '%1' came while Zandrel was closing, "
                                                                  "and Zandrel could not be started again to "
                                                                  "open it. Open it once Zandrel has closed.")
                            .arg(QDir::toNativeSeparators(path)));
                }
            }
        });
        // The splash stays up at least a second, as long as the window takes.
        // The rest of the second runs the event loop, not a sleep: the splash
        // repaints and work the start-up queued goes on meanwhile.
        const qint64 left = start.splashMs - shown.elapsed();
        if (left > 0) {
            QEventLoop wait;
            QTimer::singleShot(int(left), &wait, &QEventLoop::quit);
            wait.exec();
        }
        if (start.made)
            start.made(window);
        window.show();
        splash.finish(&window);
        if (!pending.isEmpty())
            window.controller()->handOverReceived(pending);
        // Hand-overs that came while the start-up ran (a box may have been
        // open) were kept until now.
        instance.startDelivery();
        status = app.exec();
        prompt.setParentWidget(nullptr);
    }
    // The window saved the settings; the model's objects go in reverse order.
    model.reset();
    settings.reset();
    colorsets.reset();
    languages.reset();
    styles.reset();
    iconsets.reset();
    presets.reset();
    return status;
}
