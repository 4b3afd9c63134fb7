// One running program per user, tested with real processes: this test
// program starts copies of itself in a child role (first instance, later
// instance, a process that only holds the lock) and watches what they do.
// The listener is also tested in this process against hostile clients and
// with the real window as the receiver.

#include "composition/programstart.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "enginetext/qdefinitions.h"
#include "testeditors.h"
#include "qproject.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "shell/qsingleinstance.h"
#include "shellenvironment.h"
#include "testpaths.h"

#include <QApplication>
#include <QLocalSocket>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

#include <cstring>

// In a sanitized build, freed memory is scribbled over: the toolkit's own
// code, which the sanitizer does not watch, then fails at once when it reads
// a socket deleted under it instead of reading stale values that still look
// right.
extern "C" const char *__asan_default_options()
{
    return "max_free_fill_size=1048576";
}

namespace {

// Answers every question Yes, as the user closing the program does, and
// says so on standard output.
class YesPrompt : public QUserPrompt
{
public:
    Button question(const QString &, const QString &text, Buttons, Button) override
    {
        QTextStream(stdout) << "asked:" << text << "\n";
        return Yes;
    }
};

// The program itself as a child, its file from ZANDREL_TEST_FILE. Role
// "program-run": opens ZANDREL_TEST_FILE's project, runs it in the engine
// ZANDREL_TEST_ENGINE, closes its window once the file ZANDREL_TEST_CLOSE
// exists, and prints what it hands to a new program ("reopen:") instead of
// starting one. Role "program-open": started on ZANDREL_TEST_FILE, prints
// "opened:" once a tab holds it, and ends.
int programMain(const QString &role, char *program)
{
    const QString file = qEnvironmentVariable("ZANDREL_TEST_FILE");
    QByteArray fileArgument = QFile::encodeName(file);
    char *argv[] = {program, fileArgument.data(), nullptr};
    int argc = role == QLatin1String("program-open") ? 2 : 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrel"));
    ProgramStart start;
    start.splashMs = 0;
    YesPrompt yes;
    start.reopen = [](const QString &path) {
        QTextStream(stdout) << "reopen:" << path << "\n";
        return true;
    };
    if (role == QLatin1String("program-run")) {
        start.made = [&yes, file](MainWindow &window) {
            QUserPrompt::setInstance(&yes);
            setting(QStringLiteral("confirm_close")) = true;
            QMugenModel::instance()->clearEngines();
            QMugenModel::instance()->add(QStringLiteral("stand-in"), qEnvironmentVariable("ZANDREL_TEST_ENGINE"),
                                         QStringLiteral("%0 %0"), QString());
            QInterface *c = window.controller();
            // F5 once the window is up and the splash gone, as a user presses it.
            auto *starter = new QTimer(&window);
            QObject::connect(starter, &QTimer::timeout, c, [starter, &window, c, file]() {
                const QWidgetList shown = QApplication::topLevelWidgets();
                if (!window.isVisible() || std::any_of(shown.cbegin(), shown.cend(), [](QWidget *w) {
                        return w->isVisible() && qobject_cast<QSplashScreen *>(w);
                    }))
                    return;
                starter->stop();
                c->openProject(file);
                c->fileRunMugen();
                QTextStream(stdout) << "run ended\n";
            });
            starter->start(50);
            auto *poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, &window, [poll, &window]() {
                if (!QFile::exists(qEnvironmentVariable("ZANDREL_TEST_CLOSE")))
                    return;
                poll->stop();
                window.close();
                QTextStream(stdout) << (window.isVisible() ? "still open\n" : "closed\n");
            });
            poll->start(50);
        };
    } else {
        start.made = [file](MainWindow &window) {
            // Closed as the user closes it, without the question.
            setting(QStringLiteral("confirm_close")) = false;
            auto *poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, &window, [poll, &window, file]() {
                QInterface *c = window.controller();
                for (int i = 0; i < c->projectCount(); ++i) {
                    if (c->project(i)->definitions->fileName() == file) {
                        QTextStream(stdout) << "opened:" << file << "\n";
                        poll->stop();
                        window.close();
                        return;
                    }
                }
            });
            poll->start(50);
            QTimer::singleShot(60000, &window, &QWidget::close);
        };
    }
    const int status = runProgram(app, start);
    QUserPrompt::setInstance(nullptr);
    return status;
}

// The child roles. "first": claims and prints every hand-over it receives;
// "later": hands its paths over (exit 0 when acknowledged, 1 when not, 3 when
// it found itself first); "holdlock": holds the lock and never answers.
int childMain(int argc, char *argv[])
{
    if (argc >= 3 && QByteArray(argv[2]).startsWith("program-"))
        return programMain(QString::fromLatin1(argv[2]), argv[0]);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString role = args.value(2);
    const QString folder = args.value(3);
    QSingleInstance instance(folder);
    QTextStream out(stdout);
    if (role == QLatin1String("first")) {
        if (!instance.claim())
            return 2;
        instance.startDelivery();
        QObject::connect(&instance, &QSingleInstance::received, [&out](const QStringList &paths) {
            for (const QString &p : paths)
                out << "got:" << p << "\n";
            out.flush();
        });
        out << "ready\n";
        out.flush();
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    if (role == QLatin1String("later")) {
        if (instance.claim())
            return 3;
        return instance.handOver(args.mid(4), 2000) ? 0 : 1;
    }
    if (role == QLatin1String("holdlock")) {
        QLockFile lock(instance.lockPath());
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            return 2;
        out << "ready\n";
        out.flush();
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    return 4;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void handOverToFirst();
    void handOversInARowArriveAll();
    void killedFirstIsReplaced();
    void silentHolderIsAFailure();
    void claimInProcess();
    void sessionsOfOtherDisplaysAndSettingsAreApart();
    void handOversWaitForDelivery();
    void anyPathArrivesWhole();
    void largeHandOversComeInBatches();
    void malformedMessagesAreRefused_data();
    void malformedMessagesAreRefused();
    void idleClientsAreDropped();
    void bufferedBytesAreCapped();
    void projectLoadsWhileTheSenderLeaves();
    void closingProgramTakesNoFiles();

private:
    QProcess *startChild(const QString &role, const QStringList &paths = QStringList(),
                         const QString &workingFolder = QString());
    bool waitForLine(QProcess *process, const QByteArray &line);
    bool waitForLines(QProcess *process, const QList<QByteArray> &lines);
    int runLater(const QStringList &paths, const QString &workingFolder = QString());

    // Raw client connections made in this process, for the hostile cases.
    QLocalSocket *connectRaw(const QSingleInstance &server);

    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QProcess *> m_children;
};

void TestSingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestSingleInstance::cleanup()
{
    for (QProcess *p : std::as_const(m_children)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_children.clear();
    m_dir.reset();
}

QProcess *TestSingleInstance::startChild(const QString &role, const QStringList &paths,
                                         const QString &workingFolder)
{
    auto *p = new QProcess;
    m_children.append(p);
    if (!workingFolder.isEmpty())
        p->setWorkingDirectory(workingFolder);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QCoreApplication::applicationFilePath(),
             QStringList{QStringLiteral("--child"), role, m_dir->path()} + paths);
    p->waitForStarted(10000);
    return p;
}

bool TestSingleInstance::waitForLine(QProcess *process, const QByteArray &line)
{
    return waitForLines(process, {line});
}

bool TestSingleInstance::waitForLines(QProcess *process, const QList<QByteArray> &lines)
{
    QByteArray seen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        seen += process->readAllStandardOutput();
        const QList<QByteArray> got = seen.split('\n');
        if (std::all_of(lines.begin(), lines.end(), [&got](const QByteArray &l) { return got.contains(l); }))
            return true;
        if (process->state() == QProcess::NotRunning)
            return false;
        process->waitForReadyRead(200);
    }
    return false;
}

int TestSingleInstance::runLater(const QStringList &paths, const QString &workingFolder)
{
    QProcess *p = startChild(QStringLiteral("later"), paths, workingFolder);
    if (!p->waitForFinished(30000))
        return -1;
    return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2;
}

void TestSingleInstance::handOverToFirst()
{
    QProcess *first = startChild(QStringLiteral("first"));
    QVERIFY(waitForLine(first, "ready"));
    // The sender makes the path absolute against its own working folder.
    QTemporaryDir work;
    QCOMPARE(runLater({QStringLiteral("chars/kfm.def")}, work.path()), 0);
    QVERIFY(waitForLine(first, "got:" + QDir(work.path()).filePath(QStringLiteral("chars/kfm.def")).toUtf8()));
    // The hand-over lives in the folder given, not in a shared temporary one.
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("zandrel3.lock"))));
}

void TestSingleInstance::handOversInARowArriveAll()
{
    QProcess *first = startChild(QStringLiteral("first"));
    QVERIFY(waitForLine(first, "ready"));
    QList<QProcess *> senders;
    for (int i = 0; i < 4; ++i)
        senders.append(startChild(QStringLiteral("later"), {QStringLiteral("/x/%1.def").arg(i)}));
    for (QProcess *s : senders) {
        QVERIFY(s->waitForFinished(30000));
        QCOMPARE(s->exitCode(), 0);
    }
    QList<QByteArray> expected;
    for (int i = 0; i < 4; ++i)
        expected.append(QStringLiteral("got:/x/%1.def").arg(i).toUtf8());
    QVERIFY(waitForLines(first, expected));
}

void TestSingleInstance::killedFirstIsReplaced()
{
    QProcess *first = startChild(QStringLiteral("first"));
    QVERIFY(waitForLine(first, "ready"));
    first->kill(); // SIGKILL: no clean-up at all
    QVERIFY(first->waitForFinished(60000));
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("zandrel3.lock"))));
    // A later start with a file must not hand it to nobody and report success.
    // The next start finds the dead owner and becomes the first instance.
    QProcess *second = startChild(QStringLiteral("first"));
    QVERIFY(waitForLine(second, "ready"));
    QCOMPARE(runLater({QStringLiteral("/y/stage.def")}), 0);
    QVERIFY(waitForLine(second, "got:/y/stage.def"));
}

void TestSingleInstance::silentHolderIsAFailure()
{
    QProcess *holder = startChild(QStringLiteral("holdlock"));
    QVERIFY(waitForLine(holder, "ready"));
    QCOMPARE(runLater({QStringLiteral("/z/a.def")}), 1);
}

void TestSingleInstance::claimInProcess()
{
    QSingleInstance one(m_dir->path());
    QVERIFY(one.claim());
    one.startDelivery();
    QVERIFY(one.isFirst());
    QVERIFY(one.claim()); // asking again changes nothing
    QSignalSpy spy(&one, &QSingleInstance::received);
    QProcess *later = startChild(QStringLiteral("later"), {QStringLiteral("/a/b.def"), QStringLiteral("/c/d.air")});
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, 30000);
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toStringList(), (QStringList{"/a/b.def", "/c/d.air"}));
}

// A window on another display, or one reading another configuration folder,
// is not where the user looks: each pair has its own first instance.
void TestSingleInstance::sessionsOfOtherDisplaysAndSettingsAreApart()
{
    QTemporaryDir runtime;
    QTemporaryDir configA;
    QTemporaryDir configB;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("DISPLAY", oldDisplay);
        QMugenModel::setWritableFolder(QString());
    });

    const QString display = QSingleInstance::currentDisplay();
    QCOMPARE(QSingleInstance::sessionName(display, configA.path()),
             QSingleInstance::sessionName(display, configA.path() + QStringLiteral("/")));
    QVERIFY(QSingleInstance::sessionName(display, configA.path())
            != QSingleInstance::sessionName(display, configB.path()));
    QVERIFY(QSingleInstance::sessionName(QStringLiteral("xcb\n\n:0"), configA.path())
            != QSingleInstance::sessionName(QStringLiteral("xcb\n\n:1"), configA.path()));

    QMugenModel::setWritableFolder(configA.path());
    qputenv("DISPLAY", ":7");
    QSingleInstance first;
    QVERIFY(first.lockPath().startsWith(runtime.path() + QLatin1Char('/')));
    QVERIFY(first.claim());
    QSingleInstance sameSession;
    QCOMPARE(sameSession.lockPath(), first.lockPath());
    QVERIFY(!sameSession.claim());

    qputenv("DISPLAY", ":8");
    QSingleInstance otherDisplay;
    QVERIFY(otherDisplay.lockPath() != first.lockPath());
    QVERIFY(otherDisplay.claim());

    qputenv("DISPLAY", ":7");
    QMugenModel::setWritableFolder(configB.path());
    QSingleInstance otherSettings;
    QVERIFY(otherSettings.lockPath() != first.lockPath());
    QVERIFY(otherSettings.claim());
}

QLocalSocket *TestSingleInstance::connectRaw(const QSingleInstance &server)
{
    auto *socket = new QLocalSocket;
    socket->connectToServer(server.socketPath());
    socket->waitForConnected(5000);
    return socket;
}

void TestSingleInstance::handOversWaitForDelivery()
{
    // While the program starts (a box may be open), a hand-over is taken and
    // kept; it is emitted once the window is there to open it.
    QSingleInstance one(m_dir->path());
    QVERIFY(one.claim());
    QSignalSpy spy(&one, &QSingleInstance::received);
    QProcess *later = startChild(QStringLiteral("later"), {QStringLiteral("/early/a.def")});
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, 30000);
    QCOMPARE(later->exitCode(), 0);
    QTest::qWait(50);
    QCOMPARE(spy.size(), 0);
    one.startDelivery();
    QCOMPARE(spy.size(), 0); // from the event loop, not from inside the call
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toStringList(), QStringList{"/early/a.def"});
}

void TestSingleInstance::anyPathArrivesWhole()
{
    QSingleInstance one(m_dir->path());
    QVERIFY(one.claim());
    one.startDelivery();
    QSignalSpy spy(&one, &QSingleInstance::received);
    const QStringList paths{QStringLiteral("/a/two\nlines.def"),
                            QString::fromUtf8("/b/\xc3\xa9t\xc3\xa9 \xe2\x9c\x93.def"), QStringLiteral("/c/d.air")};
    QProcess *later = startChild(QStringLiteral("later"), paths);
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, 30000);
    QCOMPARE(later->exitCode(), 0);
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toStringList(), paths);
}

void TestSingleInstance::largeHandOversComeInBatches()
{
    QSingleInstance one(m_dir->path());
    QVERIFY(one.claim());
    one.startDelivery();
    QStringList paths;
    for (int i = 0; i < QSingleInstance::MaxPathsPerMessage; ++i)
        paths << QStringLiteral("/many/%1.def").arg(i);
    QStringList got;
    int largest = 0;
    connect(&one, &QSingleInstance::received, this, [&](const QStringList &batch) {
        got += batch;
        largest = qMax(largest, int(batch.size()));
    });
    QProcess *later = startChild(QStringLiteral("later"), paths);
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, 30000);
    QCOMPARE(later->exitCode(), 0);
    QTRY_COMPARE(got.size(), paths.size());
    QCOMPARE(got, paths);
    QVERIFY(largest <= QSingleInstance::DeliveryBatch);
    // One path more does not fit in a message: the sender says so.
    QVERIFY(QSingleInstance::encode(paths + QStringList{QStringLiteral("/one/more.def")}).isEmpty());
    QCOMPARE(runLater(paths + QStringList{QStringLiteral("/one/more.def")}), 1);
}

void TestSingleInstance::malformedMessagesAreRefused_data()
{
    QTest::addColumn<QByteArray>("message");
    const QByteArray good = QSingleInstance::encode({QStringLiteral("/x/y.def")});
    QByteArray cutString = good;
    cutString[3] = char(cutString[3] - 2);
    cutString.chop(2);
    QByteArray trailing = good;
    trailing[3] = char(trailing[3] + 1);
    trailing.append('z');
    QByteArray tooManyPaths;
    QDataStream(&tooManyPaths, QIODevice::WriteOnly) << quint32(4) << quint32(QSingleInstance::MaxPathsPerMessage + 1);
    QByteArray oddString;
    QDataStream(&oddString, QIODevice::WriteOnly) << quint32(9) << quint32(1) << quint32(1) << quint8(0x41);
    QByteArray tooLarge;
    QDataStream(&tooLarge, QIODevice::WriteOnly) << quint32(QSingleInstance::MaxMessageBytes + 1);
    QTest::newRow("string cut short") << cutString;
    QTest::newRow("bytes after the list") << trailing;
    QTest::newRow("more paths than allowed") << tooManyPaths;
    QTest::newRow("odd string length") << oddString;
    QTest::newRow("claims too much") << tooLarge;
    QTest::newRow("two messages") << good + good;
    QTest::newRow("old newline form") << QByteArray("\0\0\0\x05/a/b\n", 9);
}

void TestSingleInstance::malformedMessagesAreRefused()
{
    QFETCH(QByteArray, message);
    QSingleInstance one(m_dir->path());
    QVERIFY(one.claim());
    one.startDelivery();
    QSignalSpy spy(&one, &QSingleInstance::received);
    std::unique_ptr<QLocalSocket> client(connectRaw(one));
    QCOMPARE(client->state(), QLocalSocket::ConnectedState);
    client->write(message);
    client->flush();
    QTRY_COMPARE(client->state(), QLocalSocket::UnconnectedState);
    QCOMPARE(client->readAll(), QByteArray()); // no acknowledgement
    QTest::qWait(20);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(one.clientCount(), 0);
    QCOMPARE(one.bufferedBytes(), 0);
}

void TestSingleInstance::idleClientsAreDropped()
{
    QSingleInstance one(m_dir->path());
    QVERIFY(one.claim());
    one.startDelivery();
    one.setClientTimeout(300);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    const QByteArray half = QSingleInstance::encode({QStringLiteral("/half/sent.def")}).left(9);
    for (int i = 0; i < QSingleInstance::MaxClients + 8; ++i) {
        idle.emplace_back(connectRaw(one));
        if (i % 2)
            idle.back()->write(half);
    }
    QTRY_VERIFY(one.clientCount() > 0);
    QVERIFY(one.clientCount() <= QSingleInstance::MaxClients);
    // Past the deadline every one of them is gone, their descriptors and
    // buffers with them, and a real hand-over goes through.
    QTRY_COMPARE_WITH_TIMEOUT(one.clientCount(), 0, 60000);
    QCOMPARE(one.bufferedBytes(), 0);
    for (const auto &socket : idle)
        QTRY_COMPARE(socket->state(), QLocalSocket::UnconnectedState);
    QSignalSpy spy(&one, &QSingleInstance::received);
    QProcess *later = startChild(QStringLiteral("later"), {QStringLiteral("/after/idle.def")});
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, 30000);
    QCOMPARE(later->exitCode(), 0);
    QTRY_COMPARE(spy.size(), 1);
}

void TestSingleInstance::bufferedBytesAreCapped()
{
    QSingleInstance one(m_dir->path());
    QVERIFY(one.claim());
    one.startDelivery();
    // Each client sends most of a message at the per-message limit and stops.
    const qint64 each = QSingleInstance::MaxMessageBytes - 1024;
    const int clients = int(QSingleInstance::MaxBufferedBytes / each) + 3;
    QByteArray head;
    QDataStream(&head, QIODevice::WriteOnly) << quint32(QSingleInstance::MaxMessageBytes);
    const QByteArray body(int(each), 'p');
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    qint64 most = 0;
    for (int i = 0; i < clients; ++i) {
        senders.emplace_back(connectRaw(one));
        senders.back()->write(head + body);
    }
    // Three seconds of delivery, and on a loaded machine, which delivers
    // slowly, on until the receiver has turned a client away.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 || (timer.elapsed() < 60000 && one.clientCount() >= clients)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const auto &socket : senders)
            socket->flush();
        most = qMax(most, one.bufferedBytes());
    }
    QVERIFY2(most <= QSingleInstance::MaxBufferedBytes, qPrintable(QString::number(most)));
    QVERIFY(one.clientCount() < clients);
}

// The receiver is the real window: a kfm hand-over opens it while the
// sender, acknowledged, disconnects during the load (whose progress runs the
// event loop). The listener must survive its socket going away.
void TestSingleInstance::projectLoadsWhileTheSenderLeaves()
{
    REQUIRE_CORPUS();
    ShellEnvironment env;
    MainWindow window(testEditorFactories(), true);
    window.show();
    QSingleInstance one(m_dir->path());
    QVERIFY(one.claim());
    connect(&one, &QSingleInstance::received, window.controller(), &QInterface::handOverReceived);
    one.startDelivery();
    const QString def = corpusPath(QStringLiteral("kfm/kfm.def"));
    QProcess *later = startChild(QStringLiteral("later"), {def});
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, 60000);
    QCOMPARE(later->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!window.controller()->project()->isEmpty(), 60000);
    QCOMPARE(window.controller()->project()->type(), Character);
    QTRY_COMPARE(one.clientCount(), 0);
    QTest::qWait(100); // the sockets' deferred deletion
    window.controller()->fileCloseAll();
}

// Two programs as users start them: the first runs a test whose engine
// keeps it after its window is closed. A file handed over during the run,
// before the close, goes to a program of its own once the window closes; a
// file given to a program started after the close opens in that program's
// own window. The closing one opens neither.
void TestSingleInstance::closingProgramTakesNoFiles()
{
    const QString runtime = m_dir->filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString engineFolder = m_dir->filePath(QStringLiteral("engine"));
    const QString engine = engineFolder + QStringLiteral("/mugen");
    const QString release = m_dir->filePath(QStringLiteral("release"));
    // The stand-in engine runs until the test releases it.
    QVERIFY(QDir().mkpath(engineFolder));
    {
        QFile script(engine);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch running\nn=0\nwhile [ ! -f '" + QFile::encodeName(release)
                     + "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n");
    }
    QFile::setPermissions(engine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto writeDef = [this](const QString &name) {
        const QString path = m_dir->filePath(name + QStringLiteral("/") + name + QStringLiteral(".def"));
        QDir().mkpath(QFileInfo(path).path());
        QFile def(path);
        def.open(QIODevice::WriteOnly);
        def.write("[Info]\nname = \"" + name.toUtf8() + "\"\n\n[Files]\ncmd = " + name.toUtf8() + ".cmd\n");
        QFile cmd(QFileInfo(path).path() + QStringLiteral("/") + name + QStringLiteral(".cmd"));
        cmd.open(QIODevice::WriteOnly);
        cmd.write("[Command]\nname = \"a\"\ncommand = a\ntime = 1\n");
        return path;
    };
    const QString tested = writeDef(QStringLiteral("tested"));
    const QString early = writeDef(QStringLiteral("early"));
    const QString late = writeDef(QStringLiteral("late"));

    const auto program = [&](const QString &role, const QString &file) {
        auto *p = new QProcess;
        m_children.append(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("ZANDREL_TEST_FILE"), file);
        env.insert(QStringLiteral("ZANDREL_TEST_ENGINE"), engine);
        env.insert(QStringLiteral("ZANDREL_TEST_CLOSE"), m_dir->filePath(QStringLiteral("close")));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), role, m_dir->path()});
        p->waitForStarted(10000);
        return p;
    };
    QProcess *first = program(QStringLiteral("program-run"), tested);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(engineFolder + QStringLiteral("/running")) || first->state() == QProcess::NotRunning, 120000);
    QVERIFY(QFile::exists(engineFolder + QStringLiteral("/running")));

    // During the run: handed over, and kept until the run ends.
    QProcess *before = program(QStringLiteral("program-open"), early);
    QVERIFY(before->waitForFinished(60000));
    QCOMPARE(before->exitCode(), 0);
    QVERIFY(!before->readAllStandardOutput().contains("opened:"));

    // The window closes; the engine keeps the program.
    QVERIFY(writeAll(m_dir->filePath(QStringLiteral("close")), ""));
    QVERIFY(waitForLines(first, {"asked:Do you really want to close Zandrel?", "closed",
                                 "reopen:" + early.toUtf8()}));
    QCOMPARE(first->state(), QProcess::Running);

    // Started now, a program opens its file in its own window.
    QProcess *after = program(QStringLiteral("program-open"), late);
    QVERIFY(waitForLine(after, "opened:" + late.toUtf8()));
    QVERIFY(after->waitForFinished(60000));
    QCOMPARE(after->exitStatus(), QProcess::NormalExit);
    QCOMPARE(after->exitCode(), 0);

    // The engine ends, and the first program with it, having opened nothing.
    QVERIFY(writeAll(release, ""));
    const bool ended = first->waitForFinished(60000);
    QVERIFY2(ended, (first->readAllStandardOutput() + first->readAllStandardError().right(3000)).constData());
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    const QByteArray rest = first->readAllStandardOutput();
    QVERIFY2(!rest.contains("opened:") && !rest.contains("reopen:"), rest.constData());
}

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
