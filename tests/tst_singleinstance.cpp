// One running program per user, tested with real processes: this test
// program starts copies of itself in a child role (first instance, later
// instance, a process that only holds the lock) and watches what they do.

#include "shell/qsingleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

#include <cstring>

namespace {

// The child roles. "first": claims and prints every hand-over it receives;
// "later": hands its paths over (exit 0 when acknowledged, 1 when not, 3 when
// it found itself first); "holdlock": holds the lock and never answers.
int childMain(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString role = args.value(2);
    const QString folder = args.value(3);
    QSingleInstance instance(folder);
    QTextStream out(stdout);
    if (role == QLatin1String("first")) {
        if (!instance.claim())
            return 2;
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

private:
    QProcess *startChild(const QString &role, const QStringList &paths = QStringList(),
                         const QString &workingFolder = QString());
    bool waitForLine(QProcess *process, const QByteArray &line);
    bool waitForLines(QProcess *process, const QList<QByteArray> &lines);
    int runLater(const QStringList &paths, const QString &workingFolder = QString());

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
    while (timer.elapsed() < 20000) {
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
    QVERIFY(first->waitForFinished(10000));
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
    QVERIFY(one.isFirst());
    QVERIFY(one.claim()); // asking again changes nothing
    QSignalSpy spy(&one, &QSingleInstance::received);
    QProcess *later = startChild(QStringLiteral("later"), {QStringLiteral("/a/b.def"), QStringLiteral("/c/d.air")});
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, 30000);
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toStringList(), (QStringList{"/a/b.def", "/c/d.air"}));
}

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
