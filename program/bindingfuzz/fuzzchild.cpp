#include "fuzzchild.h"

#include "fuzzcoverage.h"

#include "fuzzoutcome.h"

#include "core/qmessages.h"
#include "core/quserprompt.h"
#include "engine/qscriptrunner.h"
#include "engine/qscriptstate.h"
#include "project/projectbinding.h"
#include "qmodelstartup.h"
#include "qproject.h"
#include "shell/qdialogprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QPointer>
#include <QTextStream>
#include <QWindow>
#include <QtTest/QTest>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include <lua.hpp>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count (its header comes with clang, not with GCC).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// What the watch of the watchdog's rhythm reads, written by the script's
// thread.
struct Rhythm
{
    QElapsedTimer clock;
    std::atomic<qint64> turned{0}; // the event loop last turned
    std::atomic<qint64> asked{0};  // the question last came
    std::atomic<int> goOnGiven{0};
    std::atomic<bool> running{false};
    std::atomic<bool> stopped{false};
};
Rhythm rhythm;

// Answers the watchdog "go on" as often as it is told, then "stop", in the
// program's own box, whose event loop turns before the answer as a person's
// reading it would; shows the program's other boxes (a script's error among
// them), which the person closes; presses the default button of every other
// question.
class FuzzPrompt : public QUserPrompt
{
public:
    FuzzPrompt(const QString &marker, int goOn)
        : m_marker(marker)
        , m_goOn(goOn)
    {
        QUserPrompt::setInstance(this);
    }
    ~FuzzPrompt() override { QUserPrompt::setInstance(nullptr); }

    void newRun() { m_given = 0; }

    Button question(const QString &title, const QString &text, Buttons buttons, Button defaultButton) override
    {
        if (title != QCoreApplication::translate("QScriptState", "Script running"))
            return defaultButton;
        QFile marker(m_marker);
        if (marker.open(QIODevice::WriteOnly | QIODevice::Append))
            marker.write("asked\n");
        rhythm.asked = rhythm.clock.elapsed();
        const Button wanted = m_given < m_goOn ? No : Yes;
        QObject answering;
        QTimer::singleShot(0, &answering, [wanted] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                if (QAbstractButton *button = box->button(QMessageBox::StandardButton(int(wanted))))
                    button->click();
        });
        // Closed another way (the person's own close), the box's answer
        // stands.
        const Button answer = m_boxes.question(title, text, buttons, defaultButton);
        rhythm.asked = rhythm.clock.elapsed();
        if (answer == Yes) {
            rhythm.stopped = true;
            return Yes;
        }
        ++m_given;
        rhythm.goOnGiven = m_given;
        return No;
    }
    void information(const QString &title, const QString &text) override { box([&] { m_boxes.information(title, text); }); }
    void warning(const QString &title, const QString &text) override { box([&] { m_boxes.warning(title, text); }); }
    void critical(const QString &title, const QString &text) override { box([&] { m_boxes.critical(title, text); }); }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString askSaveFileName(const QString &, const QString &, const QString &, QString *) override { return QString(); }

private:
    // A box is watched as the run is: one that never lets the event loop
    // turn (a file it reads that never ends) is late.
    template <class Show>
    void box(Show show)
    {
        const bool watched = rhythm.running;
        rhythm.turned = rhythm.clock.elapsed();
        rhythm.running = true;
        show();
        rhythm.running = watched;
    }

    // Made before this prompt installs itself, so that this one is asked.
    QDialogPrompt m_boxes;
    QString m_marker;
    int m_goOn = 0;
    int m_given = 0;
};

// The project scripts reach through project().
class FuzzProjects : public ScriptProjects
{
public:
    QProject *current = nullptr;
    int count() const override { return current ? 1 : 0; }
    QProject *project(int) const override { return current; }
};

// Runs the event loop for a while: single shots, queued signals and deferred
// deletes of the run happen here, as they would in the program.
void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The watch: ends the child on the script's thread when the question is late.
class RhythmWatch
{
public:
    RhythmWatch(const QString &marker, int margin, int interval)
        : m_marker(marker.toStdString())
        , m_margin(margin)
        , m_interval(interval)
        , m_script(pthread_self())
    {
        if (!m_marker.empty())
            m_thread = std::thread([this] { run(); });
    }
    ~RhythmWatch()
    {
        {
            const std::lock_guard<std::mutex> held(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> held(m_lock);
        while (!m_quit) {
            m_wake.wait_for(held, std::chrono::milliseconds(100));
            if (m_quit || !rhythm.running || rhythm.stopped)
                continue;
            const qint64 now = rhythm.clock.elapsed();
            const qint64 since = std::max(rhythm.turned.load(), rhythm.asked.load());
            const qint64 due = qint64(m_interval) << std::min(rhythm.goOnGiven.load(), 6);
            if (now - since <= due + m_margin)
                continue;
            if (FILE *f = std::fopen(m_marker.c_str(), "w")) {
                std::fprintf(f, "no question for %lld ms of one call (interval %lld ms, margin %d ms)\n",
                             static_cast<long long>(now - since), static_cast<long long>(due), m_margin);
                std::fclose(f);
            }
            pthread_kill(m_script, SIGABRT);
            return;
        }
    }

    std::string m_marker;
    int m_margin;
    int m_interval;
    pthread_t m_script;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

// Keys, clicks, wheel turns, drags and a pointer at rest to the windows a
// script shows, as a person would: keys, clicks and drags through the platform's input
// (QTest's functions of a QWindow hand them to QWindowSystemInterface, as the
// offscreen platform does with a real device's); wheel turns are posted to
// the native window, as Qt 6.4 has no public way into that path for them.
class FuzzInput
{
public:
    explicit FuzzInput(quint64 seed)
        : m_random(seed)
    {
    }

    void act()
    {
        // The pointer rests where it was left a while, as a person's does
        // reading a tool tip: Qt shows one only after that.
        if (resting())
            return;
        m_resting.invalidate();
        QList<QWindow *> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle())
                windows << w->windowHandle();
        if (windows.isEmpty())
            return;
        QWindow *window = windows.at(below(int(windows.size())));
        const QSize size = window->size().expandedTo(QSize(1, 1));
        const QPoint at(below(size.width()), below(size.height()));
        static const Qt::Key keys[] = {Qt::Key_A,      Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab,   Qt::Key_Space,
                                       Qt::Key_Left,   Qt::Key_Down,   Qt::Key_Delete, Qt::Key_Backspace,
                                       Qt::Key_V,      Qt::Key_Z,      Qt::Key_F1,     Qt::Key_PageDown};
        // Read before the events go: a script's handler may free the window.
        const QPointer<QWindow> target(window);
        switch (below(6)) {
        case 0: {
            const Qt::Key key = keys[below(int(std::size(keys)))];
            // Shift+F1 among them: what's-this texts show.
            const int modifier = below(6);
            const Qt::KeyboardModifiers mods = modifier < 2 ? Qt::ControlModifier
                : modifier == 2                             ? Qt::ShiftModifier
                                                            : Qt::NoModifier;
            // Each key of the chord apart: a handler of one may free the
            // window, and a person's next key then goes nowhere. QTest's
            // mouse functions hold the window guarded; its key functions
            // hand every key of a chord the window as it was.
            const Qt::Key modifierKey = mods & Qt::ControlModifier ? Qt::Key_Control
                : mods & Qt::ShiftModifier                         ? Qt::Key_Shift
                                                                   : Qt::Key_unknown;
            const char ascii = QTest::keyToAscii(key);
            const QString text = ascii ? QString(QLatin1Char(ascii)) : QString();
            if (modifierKey != Qt::Key_unknown)
                QTest::simulateEvent(window, true, modifierKey, Qt::NoModifier, QString(), false);
            if (target)
                QTest::simulateEvent(window, true, key, mods, text, false);
            if (target)
                QTest::simulateEvent(window, false, key, mods, text, false);
            if (target && modifierKey != Qt::Key_unknown)
                QTest::simulateEvent(window, false, modifierKey, mods, QString(), false);
            break;
        }
        case 1:
            QTest::mouseClick(window, below(4) == 0 ? Qt::RightButton : Qt::LeftButton, Qt::NoModifier, at);
            break;
        case 2:
            QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
            break;
        case 3: {
            const int delta = below(2) ? 120 : -1200;
            auto *wheel = new QWheelEvent(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::postEvent(window, wheel);
            break;
        }
        case 4:
            QTest::mouseMove(window, at);
            m_resting.start();
            break;
        default: {
            // A drag: press, moves, release somewhere else.
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            for (int i = 1; i <= 3 && target; ++i)
                QTest::mouseMove(window, at + QPoint(i * 7, i * 5));
            if (target)
                QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(below(size.width()), below(size.height())));
            break;
        }
        }
    }

    // Whether the pointer rests: the person reads, and closes nothing.
    bool resting() const { return m_resting.isValid() && !m_resting.hasExpired(restMs); }

private:
    // Longer than Qt's wait before a tip (700 ms in its styles).
    static constexpr qint64 restMs = 1200;
    int below(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    std::mt19937_64 m_random;
    QElapsedTimer m_resting;
};

// The bytes the program holds allocated: not what the allocator keeps for
// later (freed pages it has not given back, the sanitizer's quarantine of
// freed blocks), which a resident size counts.
qint64 liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#endif
}

// The single shots the script counted (SHOT) and that were never called,
// after a wait for them: the script's run ended normally, so each is due by
// now. 0 when the script holds its memory budget full (a call may fail for
// want of memory there) or has no such count.
int pendingShots(lua_State *L)
{
    QElapsedTimer waited;
    waited.start();
    return pendingAfterWait(
        [L] {
            lua_getglobal(L, "PENDING");
            int pending = 0;
            if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == LUA_OK)
                pending = int(lua_tointeger(L, -1));
            lua_pop(L, 1);
            return pending;
        },
        [] { spin(100); }, [&waited] { return waited.elapsed() >= 3000; });
}

// Whether a handler failed for want of memory among the script messages
// from row `from` on: the run held its budget full, which PENDING knows only
// when the script's own HOG holds it (what Qt keeps for the script's
// widgets, pictures its labels decoded, holds it as well). A single shot
// whose handler failed there was due and called; it never counted itself.
bool handlerFailedForMemory(int from)
{
    const QMessages &messages = scriptMessages();
    for (int row = std::max(0, from); row < messages.rowCount(); ++row) {
        if (messages.at(row).text.contains(QLatin1String("not enough memory")))
            return true;
    }
    return false;
}

} // namespace

int pendingAfterWait(const std::function<int()> &pending, const std::function<void()> &wait,
                     const std::function<bool()> &waitOver)
{
    int count = pending();
    while (count > 0 && !waitOver()) {
        wait();
        count = pending();
    }
    return count;
}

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
    FuzzPrompt prompt(options.questionMarker, options.goOn);
    constexpr int watchdogInterval = 2000;
    QScriptState::setWatchdogInterval(watchdogInterval);
    QScriptState::setMemoryBudget(options.memoryBudget);

    // The project the script's project() gives: a copy in the child's own
    // folder, which a script may save.
    FuzzProjects projects;
    std::unique_ptr<QProject> project;
    if (!options.projectDef.isEmpty()) {
        project = std::make_unique<QProject>();
        if (project->fromFile(options.projectDef, 0, false, false)) {
            projects.current = project.get();
            setScriptProjects(&projects);
        }
    }

    rhythm.clock.start();
    QObject turning;
    QTimer beat(&turning);
    QObject::connect(&beat, &QTimer::timeout, &turning, [] { rhythm.turned = rhythm.clock.elapsed(); });
    beat.start(50);
    RhythmWatch watch(options.lateMarker, options.questionMargin, watchdogInterval);

    // A dialog the script waits in is closed after a moment, as a person
    // would, also while the close before is still being handled: Qt fires no
    // timer inside its own handler, so each close sets up the next first.
    // Before, with an input seed, keys and clicks go to the script's windows.
    QObject closer;
    std::unique_ptr<FuzzInput> input;
    if (options.input)
        input = std::make_unique<FuzzInput>(options.input);
    // A person's keys and clicks wait for the program to take the ones
    // before: input given while events of an earlier act are still being
    // handled (a slow paint) waits for the next turn, unless what they
    // handle opened a dialog or a menu of its own, where a person goes on.
    std::vector<QPointer<QWidget>> actingIn;
    // A person answers a script's dialogs for a while, not for ever: a
    // script that opens one after another without end is the script's own
    // work once nobody answers them, which the watchdog asks about (while the
    // user answers, it rightly does not).
    constexpr qint64 inputForMs = 15000;
    QElapsedTimer runClock;
    std::function<void()> close = [&] {
        QTimer::singleShot(250, &closer, close);
        const bool answering = runClock.isValid() && runClock.elapsed() < inputForMs;
        QWidget *top = QApplication::activePopupWidget();
        if (!top)
            top = QApplication::activeModalWidget();
        if (input && answering && actingIn.size() < 8 && (actingIn.empty() || (top && actingIn.back() != top))) {
            actingIn.emplace_back(top);
            for (int i = 0; i < 3; ++i)
                input->act();
            actingIn.pop_back();
        }
        if (input && answering && input->resting())
            return;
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

    // Several runs in one program: what a run leaves behind adds up. The
    // bytes held after each run are judged together (runsLeaveMemory).
    QList<qint64> held;
    int lost = 0;
    for (int run = 0; run < options.runs; ++run) {
        runClock.start();
        prompt.newRun();
        rhythm.goOnGiven = 0;
        rhythm.stopped = false;
        QScriptRunner::run(QStringLiteral("Binding fuzz"), [&](QScriptState &state) {
            // What the script prints, for whoever reads a replay closely.
            static const bool echo = qEnvironmentVariableIsSet("ZANDREL_BINDINGFUZZ_ECHO");
            state.setOutput([](const QString &text) {
                if (echo)
                    QTextStream(stderr) << text << '\n';
            });
            std::unique_ptr<FuzzCoverage> coverage;
            if (!options.coveragePath.isEmpty() && run == 0)
                coverage = std::make_unique<FuzzCoverage>(state.state());
            // Written however the run ends: a stopped or failing chunk
            // throws out of here to the runner.
            struct Written
            {
                const FuzzCoverage *coverage;
                const QString &path;
                ~Written()
                {
                    rhythm.running = false;
                    if (coverage)
                        coverage->write(path);
                }
            } written{coverage.get(), options.coveragePath};
            rhythm.turned = rhythm.clock.elapsed();
            rhythm.running = true;
            const int messagesBefore = scriptMessages().rowCount();
            state.runChunk(QScriptState::scriptSource(source), QStringLiteral("fuzz"));
            // What the script left waiting runs while its state is open.
            spin(100);
            // The run ended normally: every single shot it counted is called
            // by now, or soon, unless its handler found the budget full.
            const int pending = pendingShots(state.state());
            if (pending > 0 && !handlerFailedForMemory(messagesBefore))
                lost = std::max(lost, pending);
        });
        // And what the state's end left to the event loop after it.
        spin(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        held << liveHeapBytes();
        if (runsLeaveMemory(held)) {
            QTextStream err(stderr);
            err << "memory left behind: held after each run (MiB):";
            for (const qint64 bytes : std::as_const(held))
                err << ' ' << bytes / (1 << 20);
            err << "\n";
            setScriptProjects(nullptr);
            return 4;
        }
    }
    setScriptProjects(nullptr);
    if (lost > 0) {
        QTextStream(stderr) << "single shots never called: " << lost << "\n";
        return 5;
    }
    return 0;
}
