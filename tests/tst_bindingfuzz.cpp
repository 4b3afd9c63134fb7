// The binding fuzzer: how a child's end is judged, how a finding is taken
// down to what it needs, that a seed always gives the same script of the
// whole grammar, and a short seeded pass of the program over the binding.

#include "fuzzchild.h"
#include "fuzzoutcome.h"
#include "fuzzpass.h"
#include "scriptgenerator.h"

#include "engine/qscriptstate.h"
#include "reference/qscriptreflection.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <lua.hpp>

#ifndef ZANDREL_BINDINGFUZZ_PROGRAM
#define ZANDREL_BINDINGFUZZ_PROGRAM ""
#endif

namespace {

// A use after free as ASan prints it, the interceptor's frame first.
const char useAfterFree[] = "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020 at pc 0x1\n"
                            "READ of size 8 at 0x6020 thread T0\n"
                            "    #0 0x7f01 in __interceptor_memcpy (/usr/lib/libasan.so.8+0x3a)\n"
                            "    #1 0x7f02 in QWidget::setParent(QWidget*, QFlags<Qt::WindowType>) "
                            "(/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6+0x1234)\n"
                            "    #2 0x7f03 in (anonymous namespace)::reparent(QObject*) /src/scripting/x.cpp:10\n"
                            "SUMMARY: AddressSanitizer: heap-use-after-free (/usr/lib/libasan.so.8+0x3a)\n";
const char segv[] =
    "==1==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000008 (pc 0x7f bp 0x1 T0)\n"
    "==1==The signal is caused by a READ memory access.\n"
    "    #0 0x7f in QListWidget::takeItem(int) (/usr/lib/libQt6Widgets.so.6+0x99)\n"
    "SUMMARY: AddressSanitizer: SEGV (/usr/lib/libQt6Widgets.so.6+0x99) in QListWidget::takeItem(int)\n";
const char outOfMemory[] = "==7==ERROR: AddressSanitizer: requested allocation size 0x7fffffff00 exceeds maximum\n"
                           "    #0 0x1 in operator new(unsigned long) (/usr/lib/libasan.so.8+0x1)\n"
                           "    #1 0x2 in QTextTable::insertColumns(int, int) (/usr/lib/libQt6Gui.so.6+0x2)\n"
                           "SUMMARY: AddressSanitizer: allocation-size-too-big (/usr/lib/libasan.so.8+0x1)\n";
const char ubsanWithStack[] = "/src/scripting/qtwidgets/w.cpp:88:12: runtime error: member call on null pointer\n"
                              "    #0 0x5 in LuaWidget::childAt(int, int) /src/scripting/qtwidgets/w.cpp:88\n";
const char ubsanAlone[] = "/src/scripting/values/v.cpp:7:3: runtime error: signed integer overflow\n";
// What a hang the runner ends with SIGABRT leaves.
const char abortStack[] = "==9==ERROR: AddressSanitizer: ABRT on unknown address 0x03e8 (pc 0x7f T0)\n"
                          "    #0 0x7f in __pthread_kill_implementation (/lib/libc.so.6+0x1)\n"
                          "    #1 0x7f in raise (/lib/libc.so.6+0x2)\n"
                          "    #2 0x7f in QObject::parent() const /usr/include/qt6/QtCore/qobject.h:376\n"
                          "    #3 0x7f in QTextDocumentLayout::doLayout(int, int, int) (/usr/lib/libQt6Gui.so.6+0x3)\n"
                          "    #4 0x7f in (anonymous namespace)::depthOf(QObject const*) "
                          "../../scripting/qtobjects/qluaobjecttree.cpp:40:9\n"
                          "SUMMARY: AddressSanitizer: ABRT (/lib/libc.so.6+0x1)\n";

// The share of the members a pass over the tests' seeds runs, at least:
// seeds 1-60 ran 91% of them (1,210 of 1,329); the floor leaves room for
// other seeds of the same number.
constexpr int minimumSharePercent = 80;

QSet<int> asSet(const QList<int> &list)
{
    return QSet<int>(list.cbegin(), list.cend());
}

} // namespace

class TestBindingFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QScriptState state;
        m_reflection = reflectScriptState(state.state());
    }

    void judgesChildEnds_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("killedForTime");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<qint64>("peakMemory");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("topFrame");
        const qint64 small = qint64(100) << 20;
        QTest::newRow("use after free, past the interceptor")
            << QByteArray(useAfterFree) << 0 << 1 << false << false << small << "asan-heap-use-after-free"
            << "QWidget::setParent";
        QTest::newRow("SEGV in a module without lines")
            << QByteArray(segv) << 0 << 1 << false << false << small << "asan-SEGV"
            << "QListWidget::takeItem";
        QTest::newRow("allocation too big, past operator new")
            << QByteArray(outOfMemory) << 0 << 1 << false << false << small << "asan-allocation-size-too-big"
            << "QTextTable::insertColumns";
        QTest::newRow("UBSan with a stack")
            << QByteArray(ubsanWithStack) << 0 << 1 << false << false << small << "ubsan"
            << "LuaWidget::childAt";
        QTest::newRow("UBSan without a stack") << QByteArray(ubsanAlone) << 0 << 1 << false << false << small << "ubsan"
                                               << "v.cpp:7";
        QTest::newRow("a hang names the program's frame that loops")
            << QByteArray(abortStack) << 6 << 0 << true << false << small << "hang"
            << "{anonymous}::depthOf";
        QTest::newRow("stuck after the question") << QByteArray() << 9 << 0 << true << true << small << "stuck"
                                                  << "";
        QTest::newRow("killed without a report")
            << QByteArray("QWidget: noise\n") << 11 << 0 << false << false << small << "signal-11"
            << "";
        QTest::newRow("memory past budget and margin")
            << QByteArray() << 0 << 0 << false << true << (qint64(3) << 30) << "memory"
            << "";
        QTest::newRow("a failed exit") << QByteArray() << 0 << 3 << false << false << small << "exit-3"
                                       << "";
        QTest::newRow("runs left memory") << QByteArray() << 0 << 4 << false << false << small << "memory-left"
                                          << "";
        QTest::newRow("a single shot never called")
            << QByteArray("single shots never called: 1\n") << 0 << 5 << false << false << small << "lost-call"
            << "";
        QTest::newRow("a stopped run is no finding")
            << QByteArray("fuzz:3: stopped by the user\n") << 0 << 0 << false << true << small << ""
            << "";
    }
    void judgesChildEnds()
    {
        QFETCH(QByteArray, report);
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        QFETCH(bool, killedForTime);
        QFETCH(bool, asked);
        QFETCH(qint64, peakMemory);
        QFETCH(QString, kind);
        QFETCH(QString, topFrame);
        FuzzChildExit exit;
        exit.stderrText = report;
        exit.signal = signal;
        exit.exitCode = exitCode;
        exit.killedForTime = killedForTime;
        exit.questionAsked = asked;
        exit.peakMemory = peakMemory;
        const FuzzOutcome outcome = judgeChildExit(exit, qint64(2) << 30);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.topFrame, topFrame);
        QCOMPARE(outcome.isFinding(), !kind.isEmpty());
    }

    // Memory runs leave behind is what grows run after run; what a first run
    // fills once (Qt's caches) and what the allocator keeps (not counted in
    // what is held) are no finding.
    void judgesMemoryLeftByGrowth_data()
    {
        QTest::addColumn<QList<qint64>>("heldMiB");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("one run") << QList<qint64>{300} << false;
        QTest::newRow("two runs, grown") << QList<qint64>{100, 300} << false;
        QTest::newRow("a leak of 40 MiB a run") << QList<qint64>{100, 140, 180} << true;
        QTest::newRow("a leak over ten runs") << QList<qint64>{100, 130, 160, 190, 220, 250, 280, 310, 340, 370} << true;
        QTest::newRow("the first run fills caches") << QList<qint64>{100, 290, 292} << false;
        QTest::newRow("only the last run grew") << QList<qint64>{100, 101, 150} << false;
        QTest::newRow("less each run than the step") << QList<qint64>{100, 110, 120, 130} << false;
        QTest::newRow("held falls") << QList<qint64>{300, 200, 100} << false;
    }
    void judgesMemoryLeftByGrowth()
    {
        QFETCH(QList<qint64>, heldMiB);
        QFETCH(bool, leaves);
        QList<qint64> held;
        for (const qint64 mib : std::as_const(heldMiB))
            held << (mib << 20);
        QCOMPARE(runsLeaveMemory(held), leaves);
    }

    // A shot pending after the run is judged by the count asked after the
    // last wait: one called while a wait was held past the wait's end (a
    // context menu the person opened, whose loop runs inside it) is no lost
    // call. waits: the waits the whole wait has room for; calledIn: the wait
    // during which the shot is called (0 before the first ask, -1 never).
    void judgesPendingShotsAfterTheLastWait_data()
    {
        QTest::addColumn<int>("waits");
        QTest::addColumn<int>("calledIn");
        QTest::addColumn<int>("pending");
        QTest::newRow("called before the check") << 30 << 0 << 0;
        QTest::newRow("called in a later wait") << 30 << 4 << 0;
        QTest::newRow("called in a wait held past the end") << 2 << 2 << 0;
        QTest::newRow("called in the only wait, held throughout") << 1 << 1 << 0;
        QTest::newRow("never called") << 30 << -1 << 1;
    }
    void judgesPendingShotsAfterTheLastWait()
    {
        QFETCH(int, waits);
        QFETCH(int, calledIn);
        QFETCH(int, pending);
        int done = 0;
        int ran = calledIn == 0 ? 1 : 0;
        const int left = pendingAfterWait([&] { return 1 - ran; },
                                          [&] {
                                              if (++done == calledIn)
                                                  ++ran;
                                          },
                                          [&] { return done >= waits; });
        QCOMPARE(left, pending);
    }

    // A finding needs some statements together; the minimiser keeps exactly
    // those, in order, whatever their place.
    void minimiserKeepsWhatFails_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("needed");
        QTest::newRow("one statement") << 40 << QList<int>{27};
        QTest::newRow("two far apart") << 40 << QList<int>{3, 38};
        QTest::newRow("three neighbours") << 17 << QList<int>{7, 8, 9};
        QTest::newRow("none: the program's own start") << 12 << QList<int>{};
        QTest::newRow("all of them") << 6 << QList<int>{0, 1, 2, 3, 4, 5};
    }
    void minimiserKeepsWhatFails()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, needed);
        const QSet<int> required = asSet(needed);
        auto fails = [&](const QList<int> &subset) {
            QList<int> sorted = subset;
            std::sort(sorted.begin(), sorted.end());
            if (sorted != subset)
                return false; // the order of a script's statements is kept
            return asSet(subset).contains(required);
        };
        QCOMPARE(minimiseStatements(count, fails, 1000), needed);
    }

    void seedLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<quint64>>("seeds");
        QTest::newRow("ranges and single seeds") << "1-3,7,10-11" << QList<quint64>{1, 2, 3, 7, 10, 11};
        QTest::newRow("one seed") << "42" << QList<quint64>{42};
        QTest::newRow("the largest seed") << "18446744073709551615" << QList<quint64>{18446744073709551615ull};
        QTest::newRow("a range backwards") << "9-3" << QList<quint64>{};
        QTest::newRow("an open range") << "4-" << QList<quint64>{};
        QTest::newRow("no number") << "1,x" << QList<quint64>{};
        QTest::newRow("a range no pass runs") << "0-18446744073709551615" << QList<quint64>{};
    }
    void seedLists()
    {
        QFETCH(QString, text);
        QFETCH(QList<quint64>, seeds);
        QList<quint64> parsed{99};
        QCOMPARE(parseSeedList(text, &parsed), !seeds.isEmpty());
        QCOMPARE(parsed, seeds);
    }

    // The same seed gives the same script; every script compiles, and any
    // subset of its statements still does (what the minimiser relies on).
    void scriptsAreSeededAndStandAlone()
    {
        const ScriptGenerator generator(m_reflection, {});
        QVERIFY(generator.constructibleClasses().contains(QStringLiteral("PushButton")));
        QVERIFY(generator.constructibleClasses().contains(QStringLiteral("File")));
        QCOMPARE(generator.generate(77, 30).text(), generator.generate(77, 30).text());
        QVERIFY(generator.generate(77, 30).text() != generator.generate(78, 30).text());

        lua_State *L = luaL_newstate();
        for (quint64 seed = 1; seed <= 40; ++seed) {
            const GeneratedScript script = generator.generate(seed, 30);
            QCOMPARE(script.statements.size(), 30);
            QList<int> odd;
            for (int i = 1; i < 30; i += 2)
                odd << i;
            for (const QString &text : {script.text(), script.text(&odd)}) {
                const QByteArray code = text.toUtf8();
                QVERIFY2(
                    luaL_loadstring(L, code.constData()) == LUA_OK,
                    qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(QString::fromUtf8(lua_tostring(L, -1)))));
                lua_settop(L, 0);
            }
        }
        lua_close(L);
    }

    // Over a few seeds the grammar reaches each of its parts: Qt's own
    // children fed back, handlers and filters that delete, take and
    // reparent, hostile numbers, deep and cyclic tables, rich texts, the
    // memory budget filled and let go, rendering through what a handler
    // ends or frees.
    void grammarReachesEveryPart()
    {
        QSet<QString> signalNames{QStringLiteral("AbstractButton.clicked")};
        const ScriptGenerator generator(m_reflection, signalNames);
        QString all;
        for (quint64 seed = 1; seed <= 100; ++seed)
            all += generator.generate(seed, 40).text();
        for (const char *part : {".eventFilter = function", "connect(", ".clicked = function", "setParent(",
                                 "collectgarbage()", "PK(", "SPIN", "0/0", "2^31", "-0.0", "DEEP(", "CYC()", "RICH(",
                                 "LONG(", "Timer.singleShot(", ":clear()", ":take", "P(FILL)", "RELEASE()",
                                 ":render(RP)", "RP:done()", "RI = nil",
                                 // Handlers read, keep and pass on what Qt gives them.
                                 "local A = {...}", "KEEP[#KEEP + 1] = A[2].", "2^31-1", "\"../../up.txt\"",
                                 "\"out/secret.txt\"", "File(", "xpcall(", "load(", "setfenv(", "coroutine.",
                                 "project(", "emit_signal(", "local o = ",
                                 // Texts naming files: devices, the FIFO, files the script makes huge,
                                 // images inside and outside, in rich texts, style sheets and errors.
                                 "<img src=", "url(", "<link rel", "/dev/zero", "/dev/stdin", "fifo", "P(BIG, ",
                                 "pic.png", "out/pic.png", "error([==[", "setProperty(\"", "o:show()",
                                 // Handlers of objects being deleted that wait or loop.
                                 "\"destroyed()\", function() ", "while true do end", "d:exec()", "deleteLater()",
                                 // Chains of value signals and slots, with counted single shots.
                                 "\"valueChanged(int)\", s[i + 1], \"setValue(int)\"", "SHOT(", "for i = 1, 32 ",
                                 // Bound properties set by name, by tables and by style sheets.
                                 "o:setProperty(\"", "P(function() o{", "P(function() o = ", ": ]==] .. CSSV(",
                                 "{ qproperty-", "P(function() o.rowCount = "})
            QVERIFY2(all.contains(QLatin1String(part)), part);
        // A Qt signal wired to a Qt slot, and a Lua layout answering Qt's
        // walks with a count no layout has.
        QVERIFY(QRegularExpression(QStringLiteral("connect\\(O\\[\\d+\\], \"[a-zA-Z]+\\([^\"]*\\)\", O\\[\\d+\\], \""))
                    .match(all)
                    .hasMatch());
        for (quint64 seed = 101; seed <= 300 && !all.contains(QLatin1String("count(...) KEEP[#KEEP + 1] = ... return 2^31-1")); ++seed)
            all += generator.generate(seed, 40).text();
        QVERIFY(all.contains(QLatin1String("count(...) KEEP[#KEEP + 1] = ... return 2^31-1")));
        // Nothing of the machine's folders: no member that leaves the child's,
        // no name of them but the devices texts name for Qt to read.
        for (const char *unsafe : {"Directory.root(", "Directory.drives(", "setCurrent(", ":cdUp("})
            QVERIFY2(!all.contains(QLatin1String(unsafe)), unsafe);
        const QRegularExpressionMatch machine =
            QRegularExpression(QStringLiteral("[\"'(]/(?!dev/(zero|stdin|u?random|fd/0)\\b|proc/self/fd/0\\b)")).match(all);
        QVERIFY2(!machine.hasMatch(), qPrintable(all.mid(machine.capturedStart() - 80, 160)));
    }

    // Each class's own members come up: over the seeds the tests' pass and a
    // long run's first minutes take, every member of the reference that a
    // script can name is named (the pass's --coverage says which ran).
    void grammarNamesEveryMember()
    {
        const ScriptGenerator generator(m_reflection, {});
        QString all;
        for (quint64 seed = 1; seed <= 300; ++seed)
            all += generator.generate(seed, 40).text();
        QStringList never;
        int members = 0;
        for (const QScriptClassInfo &c : std::as_const(m_reflection.classes))
            for (const QScriptMemberInfo &m : c.members) {
                if (m.kind == QScriptMemberInfo::Constructor || m.kind == QScriptMemberInfo::Operator)
                    continue;
                ++members;
                if (!all.contains(QLatin1Char('.') + m.name) && !all.contains(QLatin1Char(':') + m.name + QLatin1Char('(')))
                    never << c.name + QLatin1Char('.') + m.name;
            }
        QVERIFY2(never.size() * 20 <= members, qPrintable(never.join(QLatin1Char(' '))));
    }

    // A short seeded pass over the whole binding: any finding fails, and the
    // saved script is printed for whoever takes it up. The pass counts what
    // its scripts ran: the share of the members that ran keeps its floor.
    void seededPassFindsNothing()
    {
        const QString program = QStringLiteral(ZANDREL_BINDINGFUZZ_PROGRAM);
        if (program.isEmpty() || !QFile::exists(program))
            QSKIP("the fuzzer program is not built beside the tests");
        QTemporaryDir out;
        QProcess pass;
        // The pass is a tool: what it keeps at its exit is no finding (its
        // children have sanitizer options of their own).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        pass.setProcessEnvironment(environment);
        pass.start(program, {QStringLiteral("--coverage"), QStringLiteral("--seeds"),
                             QStringLiteral(ZANDREL_BINDINGFUZZ_CI_SEEDS), QStringLiteral("--jobs"), QStringLiteral("2"),
                             QStringLiteral("--out"), out.path()});
        QVERIFY(pass.waitForStarted());
        // The bound of the test itself; the pass's children have their own.
        QVERIFY(pass.waitForFinished(550 * 1000));
        const QString counts = QString::fromUtf8(pass.readAllStandardOutput());
        const QString log = QString::fromUtf8(pass.readAllStandardError());
        // How the pass ended leads the message: a pass killed from outside
        // prints nothing of its own.
        QVERIFY2(pass.exitStatus() == QProcess::NormalExit && pass.exitCode() == 0,
                 qPrintable(QStringLiteral("%1, code %2\n%3")
                                .arg(pass.exitStatus() == QProcess::NormalExit ? QStringLiteral("exited")
                                                                                : QStringLiteral("crashed"))
                                .arg(pass.exitCode())
                                .arg(log)));
        QVERIFY2(QDir(out.path()).entryList({QStringLiteral("finding-*")}).isEmpty(), qPrintable(log));

        // Members are "Class.name"; constructors, operators and globals aside.
        int members = 0;
        int ran = 0;
        for (const QString &line : counts.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString name = line.section(QLatin1Char(' '), 1);
            if (name.startsWith(QLatin1String("global.")) || name == QLatin1String("connect.qtslot")
                || name.section(QLatin1Char('.'), 1).startsWith(QLatin1String("__")))
                continue;
            ++members;
            if (line.section(QLatin1Char(' '), 0, 0).toInt() > 0)
                ++ran;
        }
        QVERIFY2(members > 1000, qPrintable(counts.left(2000)));
        // A grammar or a count that reaches less fails here.
        QVERIFY2(ran * 100 >= members * minimumSharePercent,
                 qPrintable(QStringLiteral("%1 of %2 members ran").arg(ran).arg(members)));
    }

private:
    QScriptReflection m_reflection;
};

QTEST_MAIN(TestBindingFuzz)
#include "tst_bindingfuzz.moc"
