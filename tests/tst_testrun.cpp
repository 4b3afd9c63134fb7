/*
 * Checks how QEngineRun copies open projects into an engine's folders, starts the engine, tells
 * how it ended and clears the copies away. The engine is a shell script that records what it sees,
 * so the tests need no real one. runEngine() returns after the engine has ended and the copies are
 * gone, so a test looks afterwards at the record, at the files left in the engine's folder, and at
 * what the script saved elsewhere. ScriptedPrompt answers and collects the messages, which makes
 * an unexpected one show up in its count.
 */
#include "core/qmugenmodel.h"
#include "dialogs/scriptprojecttemplates.h"
#include "engine/qscriptmanager.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "corpuscopy.h"
#include "sprites/qsprites.h"
#include "testpaths.h"
#include "testrun/qenginerun.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// What the fake engine saw: its working folder, itself, its arguments, and
// the files below its folder while it ran.
struct Record
{
    QString folder;
    // The path by which the script was started, as the shell gives it in $0.
    QString self;
    QStringList arguments;
    // Relative to the engine's folder and sorted by bytes, without the engine itself and its
    // record.
    QStringList files;
};

// An engine folder with a fake engine: a shell script that writes what it
// sees into a file beside itself and copies the test copies aside (seen()),
// then waits a while and ends as then says (exit 0 when empty).
class FakeEngine : public QTemporaryDir
{
public:
    // Without the execute permission the script can still be run by naming it to a shell, as a
    // launcher does. The text in then is placed after the sleep and decides the output and the
    // exit code.
    explicit FakeEngine(const QString &name = QStringLiteral("engine"), double seconds = 0,
                        bool executable = true, const QByteArray &then = QByteArray())
    {
        m_executable = filePath(name);
        // Everything in the braces goes into record.txt, so it is not part of the output that the
        // run collects. A found "./chars/a.def" loses its first two characters and becomes
        // "file=chars/a.def"; sorting in the C locale gives the same order on every machine. The
        // folder for the copies is emptied first, so a second run does not mix with the first. The
        // sleep comes last, when the record is already complete.
        const QByteArray script =
                "#!/bin/sh\n"
                "{\n"
                "  echo \"cwd=$(pwd)\"\n"
                "  echo \"self=$0\"\n"
                "  for a in \"$@\"; do echo \"arg=$a\"; done\n"
                "  find . -type f ! -name record.txt ! -name '" + name.toUtf8() + "' | LC_ALL=C sort | sed 's/^..//; s/^/file=/'\n"
                "} > \"" + filePath(QStringLiteral("record.txt")).toUtf8() + "\"\n"
                "rm -rf '" + m_seen.path().toUtf8() + "'/*; for d in chars stages data; do\n"
                "  [ -d \"$d\" ] && cp -r \"$d\" '" + m_seen.path().toUtf8() + "'/\n"
                "done\n"
                "sleep " + QByteArray::number(seconds) + "\n" + then;
        writeAll(m_executable, script);
        // Set on every construction, as writing the file alone gives it no execute permission.
        QFile::setPermissions(m_executable, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       : QFile::ReadOwner | QFile::WriteOwner);
    }

    QString executable() const { return m_executable; }
    // Where the engine's folders were copied while it ran.
    QString seen(const QString &name) const { return m_seen.filePath(name); }
    // The parameters are the command line with its placeholders; the other values are the same for
    // every run of this engine.
    MugenEntry entry(const QString &parameters) const { return {"fake", m_executable, parameters, QString()}; }

    // The record stays after a run, so a test that wants to see a later run not happen has to
    // remove it first.
    bool ran() const { return QFileInfo::exists(filePath(QStringLiteral("record.txt"))); }
    // Reads the last run, since the script overwrites the file each time. Without a run the result
    // is empty.
    Record record() const
    {
        Record r;
        const QStringList lines = QString::fromUtf8(readAll(filePath(QStringLiteral("record.txt"))))
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            // Splits at the first equals sign only, so a value may hold others: "arg=a=b" gives
            // the argument "a=b".
            const int eq = line.indexOf(QLatin1Char('='));
            const QString key = line.left(eq);
            const QString value = line.mid(eq + 1);
            if (key == QLatin1String("cwd"))
                r.folder = value;
            else if (key == QLatin1String("self"))
                r.self = value;
            else if (key == QLatin1String("arg"))
                r.arguments << value;
            else if (key == QLatin1String("file"))
                r.files << value;
        }
        return r;
    }
    // Every file below the engine's folder but the engine and its record.
    QStringList files() const
    {
        QStringList list;
        // Hidden files are included so that a forgotten one would be noticed. Folders are not
        // listed, which is why tests ask for an empty folder separately.
        QDirIterator it(path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir(path()).relativeFilePath(it.next());
            // The names are compared as relative paths, so a file called record.txt deeper down
            // would still be listed.
            if (file != QLatin1String("record.txt") && file != QFileInfo(m_executable).fileName())
                list << file;
        }
        list.sort();
        return list;
    }

private:
    // Lies outside the engine's folder, so the saved copies never appear in files() and outlive
    // the cleanup. It goes together with this object.
    QTemporaryDir m_seen;
    QString m_executable;
};

// Gives null when the project cannot be read, so callers check the pointer before they use it.
std::unique_ptr<QProject> openProject(const QString &def)
{
    auto project = std::make_unique<QProject>();
    if (!project->fromFile(def, 0, false, false))
        return nullptr;
    return project;
}

QStringList startingWith(const QStringList &files, const QString &prefix)
{
    QStringList found;
    for (const QString &file : files) {
        if (file.startsWith(prefix))
            found << file;
    }
    return found;
}

} // namespace

// The vocabulary object is made before the first test and lives until the last has ended, since
// nearly every test opens or makes projects.
class TestTestRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_model = std::make_unique<ProjectVocabulary>(); }
    void cleanupTestCase() { m_model.reset(); }

    // The numbers column lists the different placeholders in the order they first appear: "%0 %0"
    // gives 0 once, "%3 %1" gives 3 and then 1. The arguments are what remains after splitting and
    // replacing.
    void parameterLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("character") << "%0 %0" << QList<int>{0} << QStringList{"A", "A"};
        QTest::newRow("stage") << "kfm kfm -s %0" << QList<int>{0} << QStringList{"kfm", "kfm", "-s", "A"};
        QTest::newRow("blanks") << "  -r   %0 " << QList<int>{0} << QStringList{"-r", "A"};
        QTest::newRow("two projects") << "%1 %2" << QList<int>{1, 2} << QStringList{"B", "C"};
        // There is no value for 3, so that placeholder is passed on as it is written.
        QTest::newRow("beyond") << "%3 %1" << QList<int>{3, 1} << QStringList{"%3", "B"};
        // Whole placeholders: twelve is not one followed by a two.
        QTest::newRow("two digits") << "%1 %12 x%1y" << QList<int>{1, 12} << QStringList{"B", "L", "xBy"};
        // A placeholder has at most two digits: %123 is number 12 followed by a plain 3.
        QTest::newRow("three digits") << "%123" << QList<int>{12} << QStringList{"L3"};
        QTest::newRow("none") << "kfm kfm" << QList<int>{} << QStringList{"kfm", "kfm"};
        // %exe has no digits and so is not among the numbers; it passes through substitute()
        // untouched.
        QTest::newRow("launcher") << "wine %exe %0" << QList<int>{0} << QStringList{"wine", "%exe", "A"};
    }
    void parameterLines()
    {
        QFETCH(QString, line);
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, arguments);
        QCOMPARE(QEngineRun::placeholders(line), numbers);
        // Values with blanks show that a value never splits an argument.
        const QMap<int, QString> values{{0, "A"}, {1, "B"}, {2, "C"}, {12, "L"}};
        QStringList result;
        // The line is split before the values are put in. The other way round, a value with a
        // blank would fall apart into two arguments.
        for (const QString &argument : QEngineRun::splitArguments(line))
            result << QEngineRun::substitute(argument, values);
        QCOMPARE(result, arguments);
        QCOMPARE(QEngineRun::substitute(QStringLiteral("%0"), {{0, "my system.def"}}),
                 QStringLiteral("my system.def"));
    }

    // Placeholder 0 is the current project, passed second, and the numbers from 1 on count through
    // the list passed third. A copy is named after its place in that list, counted from 0, so the
    // only project here becomes zd3_0.
    void characterRun()
    {
        REQUIRE_CORPUS();
        ScriptedPrompt prompt;
        FakeEngine engine;
        // The user's own things in the engine's folders stay as they are.
        QVERIFY(writeAll(engine.filePath("chars/kfm/kfm.def"), "mine"));
        auto kfm = openProject(corpusPath("kfm/kfm.def"));
        QVERIFY(kfm);
        QCOMPARE(kfm->type(), Character);

        QEngineRun run;
        QSignalSpy started(&run, &QEngineRun::copyStarted);
        QSignalSpy finished(&run, &QEngineRun::copyFinished);
        QVERIFY(run.runEngine(engine.entry("%0 %0"), kfm.get(), {kfm.get()}));
        // The call comes back when the engine has ended and the cleanup is done, so no waiting is
        // needed before the checks.
        QVERIFY(run.isIdle());
        QCOMPARE(prompt.shown.size(), 0);
        // The project is named twice in the line but copied once.
        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.size(), 1);

        const Record record = engine.record();
        QCOMPARE(record.folder, QFileInfo(engine.path()).canonicalFilePath());
        QCOMPARE(record.arguments, QStringList({"zd3_0", "zd3_0"}));
        const QStringList copied = startingWith(record.files, "chars/zd3_0/");
        // The DEF takes the name of the copy's folder; the parts keep their own names.
        QVERIFY(copied.contains("chars/zd3_0/zd3_0.def"));
        QVERIFY(copied.contains("chars/zd3_0/kfm.sff"));
        QVERIFY(copied.contains("chars/zd3_0/kfm.cns"));

        // The copy is gone with its folder; nothing else was touched.
        QCOMPARE(engine.files(), QStringList({"chars/kfm/kfm.def"}));
        // files() does not show empty folders, so the folder itself is checked too.
        QVERIFY(!QFileInfo::exists(engine.filePath("chars/zd3_0")));
        QCOMPARE(readAll(engine.filePath("chars/kfm/kfm.def")), QByteArray("mine"));

        // An empty folder left by an earlier program is taken again, and
        // stays: the run did not make it.
        QVERIFY(QDir().mkpath(engine.filePath("chars/zd3_0")));
        QVERIFY(run.runEngine(engine.entry("%0 kfm -p2.ai 1"), kfm.get(), {kfm.get()}));
        QCOMPARE(engine.record().arguments, QStringList({"zd3_0", "kfm", "-p2.ai", "1"}));
        QVERIFY(QFileInfo(engine.filePath("chars/zd3_0")).isDir());
        QCOMPARE(engine.files(), QStringList({"chars/kfm/kfm.def"}));
    }

    // A name already in use gets a further number: zd3_0 holds a file, so the character becomes
    // zd3_0_1, and zd3_1.def exists, so the stage becomes zd3_1_1. Both old files must come
    // through the cleanup unchanged.
    void leftoversAreNeverWrittenOver()
    {
        REQUIRE_CORPUS();
        ScriptedPrompt prompt;
        FakeEngine engine;
        QVERIFY(writeAll(engine.filePath("chars/zd3_0/zd3_0.def"), "left over"));
        QVERIFY(writeAll(engine.filePath("stages/zd3_1.def"), "a stage of the user's"));
        auto kfm = openProject(corpusPath("kfm/kfm.def"));
        auto stage = openProject(corpusPath("stage0/stage0.def"));
        QVERIFY(kfm && stage);
        QCOMPARE(stage->type(), Stage);

        QEngineRun run;
        // The list holds the character and then the stage, so %1 and %2 stand for them in that
        // order, whichever project is the current one.
        QVERIFY(run.runEngine(engine.entry("%1 kfm -s %2"), stage.get(), {kfm.get(), stage.get()}));
        const Record record = engine.record();
        QCOMPARE(record.arguments, QStringList({"zd3_0_1", "kfm", "-s", "zd3_1_1"}));
        QVERIFY(record.files.contains("chars/zd3_0_1/zd3_0_1.def"));
        QVERIFY(record.files.contains("stages/zd3_1_1.def"));
        QVERIFY(record.files.contains("stages/zd3_1_1.sff"));
        QCOMPARE(engine.files(), QStringList({"chars/zd3_0/zd3_0.def", "stages/zd3_1.def"}));
        QCOMPARE(readAll(engine.filePath("chars/zd3_0/zd3_0.def")), QByteArray("left over"));
    }

    // A stage gets no folder of its own. Its DEF and its sprite file go straight into stages, both
    // under the new name.
    void stageRun()
    {
        REQUIRE_CORPUS();
        ScriptedPrompt prompt;
        FakeEngine engine;
        auto stage = openProject(corpusPath("stage0/stage0.def"));
        QVERIFY(stage);
        QEngineRun run;
        QVERIFY(run.runEngine(engine.entry("kfm kfm -s %0"), stage.get(), {stage.get()}));
        const Record record = engine.record();
        QCOMPARE(record.arguments, QStringList({"kfm", "kfm", "-s", "zd3_0"}));
        QCOMPARE(record.files, QStringList({"stages/zd3_0.def", "stages/zd3_0.sff"}));
        QVERIFY(engine.files().isEmpty());
    }

    // System screens go into a folder below data, and the DEF keeps its own name. The argument is
    // relative to data, and the blank in it must not split it.
    void systemScreensInANameWithABlank()
    {
        ScriptedPrompt prompt;
        QTemporaryDir source;
        const QString def = source.filePath("my system.def");
        // The sprite file named here does not exist. The copy then holds the DEF alone, and no
        // message appears.
        QVERIFY(writeAll(def, "[Info]\nname = \"Motif\"\n\n[Files]\nspr = system.sff\n\n[Title Info]\n\n[TitleBGdef]\n"));
        auto motif = openProject(def);
        QVERIFY(motif);
        QCOMPARE(motif->type(), SystemScreen);

        FakeEngine engine;
        QEngineRun run;
        QVERIFY(run.runEngine(engine.entry("kfm kfm -r %0"), motif.get(), {motif.get()}));
        const Record record = engine.record();
        QCOMPARE(record.arguments, QStringList({"kfm", "kfm", "-r", "zd3_0/my system.def"}));
        QCOMPARE(record.files, QStringList({"data/zd3_0/my system.def"}));
        QVERIFY(engine.files().isEmpty());
        // Every folder the run made is gone, the engine's "data" too.
        QVERIFY(!QFileInfo::exists(engine.filePath("data")));
        QCOMPARE(prompt.shown.size(), 0);
    }

    void aWindowsEngineThroughALauncher()
    {
        REQUIRE_CORPUS();
        ScriptedPrompt prompt;
        // Not executable itself: only the launcher starts it.
        FakeEngine engine(QStringLiteral("mugen.exe"), 0, false);
        auto stage = openProject(corpusPath("stage0/stage0.def"));
        QVERIFY(stage);
        QEngineRun run;
        // sh gets the script as an argument and reads it, so it needs no execute permission. %exe
        // is replaced by the engine's absolute path, which the script reports as itself.
        QVERIFY(run.runEngine(engine.entry("sh %exe -s %0"), stage.get(), {stage.get()}));
        const Record record = engine.record();
        QCOMPARE(record.self, QFileInfo(engine.executable()).absoluteFilePath());
        QCOMPARE(record.arguments, QStringList({"-s", "zd3_0"}));
        QCOMPARE(record.folder, QFileInfo(engine.path()).canonicalFilePath());

        // Without the launcher it cannot start: told, and cleaned up.
        QFile::remove(engine.filePath("record.txt"));
        QVERIFY(!run.runEngine(engine.entry("kfm kfm -s %0"), stage.get(), {stage.get()}));
        QVERIFY(!engine.ran());
        QCOMPARE(prompt.count("warning"), 1);
        QVERIFY(engine.files().isEmpty());
        QVERIFY(run.isIdle());

        // Here the launcher cannot be started, so the message has to name the launcher and not the
        // engine.
        QVERIFY(!run.runEngine(engine.entry("no-such-launcher-here %exe %0"), stage.get(), {stage.get()}));
        QCOMPARE(prompt.count("warning"), 2);
        QVERIFY(prompt.shown.last().text.contains("no-such-launcher-here"));
    }

    // The first runEngine() keeps events going while the engine sleeps for 1.5 seconds. The timer
    // fires after 0.3 seconds, inside that call, and tries a second run.
    void oneRunAtATime()
    {
        REQUIRE_CORPUS();
        ScriptedPrompt prompt;
        FakeEngine engine(QStringLiteral("engine"), 1.5);
        auto stage = openProject(corpusPath("stage0/stage0.def"));
        QVERIFY(stage);
        QEngineRun run;
        // Both start with the opposite of the expected value, so the test also fails if the timer
        // never fires during the run.
        bool second = true;
        bool idleDuring = true;
        QTimer::singleShot(300, this, [&] {
            idleDuring = run.isIdle();
            second = run.runEngine(engine.entry("kfm kfm -s %0"), stage.get(), {stage.get()});
        });
        QVERIFY(run.runEngine(engine.entry("kfm kfm -s %0"), stage.get(), {stage.get()}));
        QVERIFY(!idleDuring);
        QVERIFY(!second);
        QCOMPARE(prompt.count("warning"), 1);
        QCOMPARE(prompt.shown.at(0).text,
                 QStringLiteral("Oops, you can run only one instance of M.U.G.E.N. at the same time."));
        QCOMPARE(engine.record().arguments, QStringList({"kfm", "kfm", "-s", "zd3_0"}));
        // The refused call must neither leave a copy nor disturb the cleanup of the run it came
        // into.
        QVERIFY(engine.files().isEmpty());
        QVERIFY(run.isIdle());
    }

    // The first three calls fail for different reasons, each with one warning. One check
    // afterwards covers them together: the engine never ran and its folder is empty.
    void refusals()
    {
        REQUIRE_CORPUS();
        ScriptedPrompt prompt;
        FakeEngine engine;
        auto kfm = openProject(corpusPath("kfm/kfm.def"));
        auto story = openProject(corpusPath("storyboard/intro.def"));
        QVERIFY(kfm && story);
        QCOMPARE(story->type(), Storyboard);
        QEngineRun run;

        // The line has no placeholder, so no open project would reach the engine. That counts as a
        // wrong configuration.
        QVERIFY(!run.runEngine(engine.entry("kfm kfm"), kfm.get(), {kfm.get()}));
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Oops, wrong parameters on the M.U.G.E.N. "
                                                          "configuration. Check it in the Tools / Options."));
        // The character is copied first, then the storyboard is refused: the
        // copy goes again and the engine does not start.
        QVERIFY(!run.runEngine(engine.entry("%1 %2"), kfm.get(), {kfm.get(), story.get()}));
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Oops, you can't run Storyboard, Font or Fight FX."));
        MugenEntry missing = engine.entry("%0 %0");
        // The parameters are good and the project can be copied, so the path that leads nowhere is
        // the one reason for the refusal.
        missing.executable = engine.filePath("missing.exe");
        QVERIFY(!run.runEngine(missing, kfm.get(), {kfm.get()}));
        QVERIFY(prompt.shown.last().text.contains(missing.executable));
        QCOMPARE(prompt.count("warning"), 3);
        QVERIFY(!engine.ran());
        QVERIFY(engine.files().isEmpty());
        QVERIFY(run.isIdle());

        // A number beyond the open projects stays as it is; nothing is copied.
        QVERIFY(run.runEngine(engine.entry("%3 x"), kfm.get(), {kfm.get()}));
        QCOMPARE(engine.record().arguments, QStringList({"%3", "x"}));
        QVERIFY(engine.record().files.isEmpty());

        // The menu command: no installation, then the only one without a dialog.
        QMugenModel settings;
        QVERIFY(!run.run(nullptr, &settings, kfm.get(), {kfm.get()}));
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Oops, you need to configure a M.U.G.E.N. first. "
                                                          "Do it in the Tools / Options."));
        settings.add("fake", engine.executable(), "%0 kfm", QString());
        // With a single engine in the settings there is nothing to choose, so the null parent is
        // never needed for a dialog.
        QVERIFY(run.run(nullptr, &settings, kfm.get(), {kfm.get()}));
        QCOMPARE(engine.record().arguments, QStringList({"zd3_0", "kfm"}));
    }

    // Parts named outside the project's folder ("../shared/...") go into the
    // copy, under names its DEF gives them there: the engine loads the
    // character whole, and nothing is written outside the copy's folder.
    void partsNamedOutsideAreCopiedIn()
    {
        ScriptedPrompt prompt;
        QTemporaryDir source;
        // The blank and the accented letter show that such paths work for the source as well; the
        // engine's file name below has both too.
        const QString base = source.filePath(QString::fromUtf8("my chars \xc3\xa9"));
        QVERIFY(writeAll(base + "/shared/outside.cmd", "[Command]\nname = \"x\"\ncommand = x\ntime = 1\n"));
        // Two parts share a file name in different folders. In the copy they end up side by side,
        // so the second has to become common-2.cns.
        QVERIFY(writeAll(base + "/a/common.cns", "[Statedef 5000]\ntype = S\n"));
        QVERIFY(writeAll(base + "/b/common.cns", "[Statedef 5100]\ntype = S\n"));
        QVERIFY(writeAll(base + "/hero/own.cns", "[Statedef 0]\ntype = S\n"));
        const QString def = base + "/hero/hero.def";
        // The outside parts are written in three ways: plain with a comment behind, with
        // backslashes, and in quotes.
        QVERIFY(writeAll(def, "[Info]\nname = \"Hero\"\n\n[Files]\ncmd = ../shared/outside.cmd ; shared\n"
                              "cns = own.cns\nst = ..\\a\\common.cns\nst2 = \"../b/common.cns\"\n"));
        auto hero = openProject(def);
        QVERIFY(hero);
        QCOMPARE(hero->type(), Character);
        // The three are own.cns, then a/common.cns, then b/common.cns, so state 1 is the first of
        // the two that share a name.
        QCOMPARE(hero->stateCount(), 3);
        // An edit not saved yet goes into the copy too.
        hero->state(1)->insertText(QStringLiteral("; edited\n"));

        FakeEngine engine(QString::fromUtf8("m\xc3\xbcgen engine"));
        QEngineRun run;
        QVERIFY2(run.runEngine(engine.entry("%0 %0"), hero.get(), {hero.get()}),
                 qPrintable(prompt.shown.isEmpty() ? QString() : prompt.shown.last().text));
        QCOMPARE(prompt.shown.size(), 0);
        // A hyphen sorts before a dot by bytes, which puts common-2.cns ahead of common.cns.
        QCOMPARE(startingWith(engine.record().files, "chars/"),
                 QStringList({"chars/zd3_0/common-2.cns", "chars/zd3_0/common.cns", "chars/zd3_0/outside.cmd",
                              "chars/zd3_0/own.cns", "chars/zd3_0/zd3_0.def"}));
        // The copy itself is gone by now, so its DEF is read from what the script saved while it
        // ran.
        const QByteArray copied = readAll(engine.seen("chars/zd3_0/zd3_0.def"));
        // Only the file name within a line changes. The comment after it stays, and the lines end
        // in CR LF.
        QVERIFY2(copied.contains("cmd = outside.cmd ; shared\r\n") && copied.contains("st = common.cns\r\n")
                     && copied.contains("st2 = common-2.cns") && copied.contains("cns = own.cns"),
                 copied.constData());

        // What the engine got opens as the character, every part in it.
        auto copy = openProject(engine.seen("chars/zd3_0/zd3_0.def"));
        QVERIFY(copy);
        QCOMPARE(copy->commands->count(), 1u);
        QCOMPARE(copy->stateCount(), 3);
        QVERIFY(copy->state(1)->text().contains(QStringLiteral("; edited")));
        QVERIFY(copy->state(1)->text().contains(QStringLiteral("[Statedef 5000]")));
        QVERIFY(copy->state(2)->text().contains(QStringLiteral("[Statedef 5100]")));

        // The project's own files and the engine's folder are as they were.
        QCOMPARE(readAll(def).count("../"), 2);
        QVERIFY(engine.files().isEmpty());
        QVERIFY(!QFileInfo::exists(engine.filePath("chars")));
        QVERIFY(!QFileInfo::exists(engine.filePath("shared")));
    }

    // Project > New, then F5 at once: the copy holds every part the new
    // DEF names, the state file too, though none has a file yet.
    void newWorkRunsWhole()
    {
        QTemporaryDir user;
        QScriptManager index(nullptr, QStringLiteral(ZANDREL_DATA_DIR), user.path());
        ScriptedPrompt prompt;
        ScriptProjectTemplates templates;
        QProject project;
        QVERIFY(templates.fill(nullptr, QStringLiteral("Basic/Character"), &project));
        QVERIFY(project.isNew());

        FakeEngine engine;
        QEngineRun run;
        QVERIFY(run.runEngine(engine.entry("%0 %0"), &project, {&project}));
        QCOMPARE(prompt.shown.size(), 0);
        // The DEF is renamed for the copy as usual, while the parts keep the names the template
        // gave them.
        QCOMPARE(engine.record().files,
                 QStringList({"chars/zd3_0/newcomer.act", "chars/zd3_0/newcomer.air", "chars/zd3_0/newcomer.cmd",
                              "chars/zd3_0/newcomer.cns", "chars/zd3_0/newcomer.sff", "chars/zd3_0/zd3_0.def"}));
        // The copied file has CR LF and the editor's text has LF, so the line ends are made equal
        // before comparing.
        QCOMPARE(QString::fromUtf8(readAll(engine.seen("chars/zd3_0/newcomer.cns"))).replace("\r\n", "\n"),
                 project.state(0)->text());
        QVERIFY(engine.files().isEmpty());
        // The copy took no name: the project is still to be saved.
        QVERIFY(project.isNew());
        QVERIFY(project.state(0)->fileName().isEmpty());
    }

    // An empty tab has no DEF the engine could load: refused, as a
    // storyboard is.
    void emptyProjectIsRefused()
    {
        ScriptedPrompt prompt;
        FakeEngine engine;
        QProject empty;
        QEngineRun run;
        QVERIFY(!run.runEngine(engine.entry("%0 %0"), &empty, {&empty}));
        QCOMPARE(prompt.count("warning"), 1);
        QVERIFY2(prompt.shown.last().text.contains("empty project"), qPrintable(prompt.shown.last().text));
        QVERIFY(!engine.ran());
        QVERIFY(engine.files().isEmpty());
        // The reason is not in a failed engine but in a run that never began, and lastEnd() keeps
        // the two apart.
        QCOMPARE(run.lastEnd().kind, QEngineEnd::NotRun);
    }

    // How the engine ended, with the last lines it printed; a normal end
    // says nothing. Only the tail of a long output is kept.
    void enginesEnd_data()
    {
        QTest::addColumn<QByteArray>("then");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("summary");
        // The printed line is kept after a normal end too, but there is no summary, and so nothing
        // is told.
        QTest::newRow("normal") << QByteArray("echo fine\nexit 0\n") << int(QEngineEnd::Normal) << 0
                                << QStringList{"fine"} << QString();
        // One line goes to the normal output and one to the error output. Both are kept, in the
        // order they were printed.
        QTest::newRow("error code") << QByteArray("echo 'Error loading chars/zd3_0/zd3_0.def'\n"
                                                  "echo 'Library error' >&2\nexit 3\n")
                                    << int(QEngineEnd::Failed) << 3
                                    << QStringList{"Error loading chars/zd3_0/zd3_0.def", "Library error"}
                                    << "M.U.G.E.N. ended with the error code 3.";
        // The shell sends the signal to itself, so the sleep is there only in case the signal has
        // not yet ended it. The code column holds the signal's number here, not an exit code.
        QTest::newRow("signal") << QByteArray("echo crashing\nkill -SEGV $$\nsleep 5\n")
                                << int(QEngineEnd::Signalled) << 11 << QStringList{"crashing"}
                                << "M.U.G.E.N. was ended by the signal 11 (Segmentation fault).";
        QStringList tail;
        // These are the last 12 of the 200000 printed lines. The numbers let a lost or doubled
        // line at the end be seen.
        for (int i = 199989; i <= 200000; ++i)
            tail << QString::number(i);
        QTest::newRow("much output") << QByteArray("seq 1 200000\nexit 1\n") << int(QEngineEnd::Failed) << 1
                                     << tail << "M.U.G.E.N. ended with the error code 1.";
        QTest::newRow("silent") << QByteArray("exit 2\n") << int(QEngineEnd::Failed) << 2 << QStringList()
                                << "M.U.G.E.N. ended with the error code 2.";
    }
    void enginesEnd()
    {
        QFETCH(QByteArray, then);
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QStringList, lines);
        QFETCH(QString, summary);
        ScriptedPrompt prompt;
        FakeEngine engine(QStringLiteral("engine"), 0, true, then);
        QTemporaryDir source;
        const QString def = source.filePath("hero.def");
        // A DEF with one small command file is enough here, so this test runs without the corpus.
        QVERIFY(writeAll(def, "[Info]\nname = \"Hero\"\n\n[Files]\ncmd = hero.cmd\n"));
        QVERIFY(writeAll(source.filePath("hero.cmd"), "[Command]\nname = \"x\"\ncommand = x\ntime = 1\n"));
        auto hero = openProject(def);
        QVERIFY(hero);
        QEngineRun run;
        // The result is true for the failing engines as well: it says that the engine was started,
        // and lastEnd() says how it ended.
        QVERIFY(run.runEngine(engine.entry("%0 kfm"), hero.get(), {hero.get()}));
        // Told by the caller, without a box the user must answer.
        QCOMPARE(prompt.shown.size(), 0);
        const QEngineEnd end = run.lastEnd();
        QCOMPARE(int(end.kind), kind);
        QCOMPARE(end.code, code);
        QCOMPARE(end.lastLines, lines);
        QVERIFY(end.lastLines.size() <= QEngineRun::KeptLines);
        QCOMPARE(QEngineRun::endSummary(end), summary);
        // The details are empty after a normal end, a fixed sentence when nothing was printed, and
        // otherwise a text that closes with the kept lines.
        const QString details = QEngineRun::endDetails(end);
        if (summary.isEmpty())
            QVERIFY(details.isEmpty());
        else if (lines.isEmpty())
            QCOMPARE(details, QStringLiteral("It printed nothing."));
        else
            QVERIFY2(details.endsWith(lines.join('\n')), qPrintable(details));
        QVERIFY(engine.files().isEmpty());
        QVERIFY(run.isIdle());
    }

    // A character whose pal1 and pal2 name one file, palette 1,2 changed
    // alone: the copy asks before it writes; Cancel starts nothing and
    // leaves no word but the question, Yes gives 1,2 a file of its own in
    // the copy.
    void sharedPaletteFileIsAskedAbout()
    {
        REQUIRE_CORPUS();
        CorpusCopy copy(QStringLiteral("catwalk"));
        const QString def =
            copy.namingOneFile(QStringLiteral("Catwalk.def"), {"Palettes/GreenFill.act"}, "Palettes/Default.act");
        QVERIFY(!def.isEmpty());
        auto catwalk = openProject(def);
        QVERIFY(catwalk);
        // Finds the palette of group 1, number 2, which shares its file with another one.
        QSpritePalette *second = catwalk->sprites->paletteAt(uint(catwalk->sprites->findPalette(0, 1, 2)));
        QVector<QRgb> colours = second->colors();
        colours[1] = qRgb(1, 2, 3);
        // Changes this palette alone. The two now differ while the DEF still names one file for
        // both, and that is what the question is about.
        second->setColors(colours, NoShare);

        ScriptedPrompt prompt;
        prompt.answers << QUserPrompt::Cancel;
        FakeEngine engine;
        QEngineRun run;
        QVERIFY(!run.runEngine(engine.entry("%0 %0"), catwalk.get(), {catwalk.get()}));
        QVERIFY(!engine.ran());
        // The question is the one message. A cancelled run must not add a warning about the
        // engine.
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Shared palette file"));
        QVERIFY(engine.files().isEmpty());
        QVERIFY(!QFileInfo::exists(engine.filePath("chars/zd3_0")));

        // Cancel settled nothing in the project, so the second run asks again.
        prompt.answers << QUserPrompt::Yes;
        QVERIFY(run.runEngine(engine.entry("%0 %0"), catwalk.get(), {catwalk.get()}));
        const QStringList copied = engine.record().files;
        // The changed palette gets its own file at the top of the copy, and the shared file stays
        // in its subfolder for the other palette.
        QVERIFY(copied.contains("chars/zd3_0/Default-pal2.act"));
        QVERIFY(copied.contains("chars/zd3_0/Palettes/Default.act"));
        QCOMPARE(prompt.shown.size(), 2);
        QVERIFY(engine.files().isEmpty());
    }

private:
    std::unique_ptr<ProjectVocabulary> m_model;
};

QTEST_MAIN(TestTestRun)
#include "tst_testrun.moc"
