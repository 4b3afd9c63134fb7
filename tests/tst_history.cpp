/*
 * Checks the list of recently opened projects and the dated backups of a project, as two test
 * classes in one program. The history tests drive a manager through its methods and its menu and
 * compare the list, the menu texts and the XML it writes. The backup tests order and pick backup
 * folders, make a backup of a real character and load it under the names of the project's own
 * files. Questions and warnings go to a ScriptedPrompt, so an answer has to be queued before the
 * action that asks for it. The limit of the history is a setting shared by all history tests,
 * which is why it is set again before each of them.
 */
#include "core/qmugenmodel.h"
#include "corpuscopy.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "history/backupactions.h"
#include "history/bakdlg.h"
#include "history/qbakmanager.h"
#include "history/qhistorymanager.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "testpaths.h"

#include <QApplication>
#include <QListView>
#include <QTimer>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The texts of the menu's actions, separators as "-".
QStringList menuTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Compares the whole text, including the & that marks the shortcut key. Callers use the result
// without a check, so the text must be one that the menu has.
QAction *menuAction(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Files that exist, so that opening them is not refused.
QStringList makeFiles(const QTemporaryDir &dir, int count)
{
    // Both places of %1 are filled with the same number, so the first file is p0/p0.def. Each
    // project has a folder of its own.
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1/p%1.def").arg(i));
        writeAll(path, "[Info]\n");
        files << path;
    }
    return files;
}

} // namespace

// Most tests pass no menu or an empty path where they don't need one, and so work on the list in
// memory alone.
class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    // The setting outlives a test. additionsAndTheLimit leaves it at 0, and with that no later
    // test could keep an entry.
    void init() { setting(QStringLiteral("max_history")) = 30; }

    void roundTripAndMenu()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.xml"));
        QMenu menu;
        QHistoryManager history(&menu, path);
        // Even an empty list has the separator and the two fixed actions.
        history.rebuildMenu();
        QCOMPARE(menuTexts(menu), QStringList({"-", "&Open all", "&Clear"}));

        // Each addition goes to the front, so the last one added is the first in the file and in
        // the menu.
        history.add(QStringLiteral("/chars/kfm/kfm.def"), QStringLiteral("Kung Fu Man"));
        history.add(QStringLiteral("/stages/stage0.def"), QString());
        history.add(QStringLiteral("/data/a & \"b\".def"), QStringLiteral("Names <&> \u00e9"));
        QVERIFY(history.save());
        // Compares bytes, not parsed values: markup characters and quotes are escaped, and the
        // accented letter is written as its two UTF-8 bytes.
        QVERIFY(readAll(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<history>\n"
                                         "    <entry name=\"Names &lt;&amp;&gt; \xc3\xa9\" file=\"/data/a &amp; &quot;b&quot;.def\"/>\n"));

        // A second manager with its own menu reads what the first one saved. In a Qt menu a single
        // & marks the shortcut key, so an & in a name has to be doubled to be shown.
        QMenu loadedMenu;
        QHistoryManager loaded(&loadedMenu, path);
        QVERIFY(loaded.load());
        QCOMPARE(loaded.files(), history.files());
        QCOMPARE(loaded.names(), history.names());
        // An entry without a name shows its file's base name.
        QCOMPARE(menuTexts(loadedMenu), QStringList({"&1 Names <&&> \u00e9", "&2 stage0", "&3 Kung Fu Man", "-",
                                                     "&Open all", "&Clear"}));
        // The label is changed for display, so the path is kept in the data of the action, without
        // numbering or doubled signs.
        QAction *first = loadedMenu.actions().at(0);
        QCOMPARE(first->data().toString(), QStringLiteral("/data/a & \"b\".def"));
        QCOMPARE(first->toolTip(), QStringLiteral("/data/a & \"b\".def"));

        // Renaming changes the name in place and does not move the entry up. A file that is not in
        // the list is passed over and not added.
        loaded.rename(QStringLiteral("/stages/stage0.def"), QStringLiteral("Stage zero"));
        loaded.rename(QStringLiteral("/nowhere.def"), QStringLiteral("ignored"));
        QCOMPARE(loaded.names().at(1), QStringLiteral("Stage zero"));
        QCOMPARE(menuTexts(loadedMenu).at(1), QStringLiteral("&2 Stage zero"));

        menuAction(loadedMenu, QStringLiteral("&Clear"))->trigger();
        QVERIFY(loaded.files().isEmpty());
        QCOMPARE(menuTexts(loadedMenu), QStringList({"-", "&Open all", "&Clear"}));
    }

    void additionsAndTheLimit()
    {
        QHistoryManager history(nullptr, QString());
        // The limit is changed while the manager exists, so it has to be read at each addition and
        // not once at the start.
        setting(QStringLiteral("max_history")) = 3;
        for (const char *file : {"/a.def", "/b.def", "/c.def"})
            history.add(QLatin1String(file), QString());
        QCOMPARE(history.files(), QStringList({"/c.def", "/b.def", "/a.def"}));
        // A listed project moves up and takes its new name; the length stays.
        history.add(QStringLiteral("/a.def"), QStringLiteral("A"));
        // From c, b, a the entry a moves to the front, which gives a, c, b.
        QCOMPARE(history.files(), QStringList({"/a.def", "/c.def", "/b.def"}));
        QCOMPARE(history.names(), QStringList({"A", "", ""}));
        // Full: the oldest goes.
        history.add(QStringLiteral("/d.def"), QString());
        QCOMPARE(history.files(), QStringList({"/d.def", "/a.def", "/c.def"}));

        // A lowered limit takes hold at the next addition, also of a listed file.
        setting(QStringLiteral("max_history")) = 2;
        // The list is d, a, c. Moving c up gives c, d, a, and the limit of 2 then cuts off a. The
        // cut must happen although nothing new was added.
        history.add(QStringLiteral("/c.def"), QString());
        QCOMPARE(history.files(), QStringList({"/c.def", "/d.def"}));
        setting(QStringLiteral("max_history")) = 1;
        history.add(QStringLiteral("/e.def"), QString());
        QCOMPARE(history.files(), QStringList({"/e.def"}));
        // With a limit of 0 even the entry just added goes.
        setting(QStringLiteral("max_history")) = 0;
        history.add(QStringLiteral("/f.def"), QString());
        QVERIFY(history.files().isEmpty());
    }

    void loadKeepsTheLimitAndEachFileOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.xml"));
        // Five entries, of which one repeats a file and one has no file at all. Both are dropped
        // without using up the limit of 2, otherwise /2.def in fourth place would be lost. For the
        // repeated file the first name counts.
        QVERIFY(writeAll(path, "<?xml version=\"1.0\"?>\n<history>\n"
                               "<entry name=\"one\" file=\"/1.def\"/>\n"
                               "<entry name=\"again\" file=\"/1.def\"/>\n"
                               "<entry name=\"no file\"/>\n"
                               "<entry file=\"/2.def\"/>\n"
                               "<entry name=\"three\" file=\"/3.def\"/>\n"
                               "</history>\n"));
        setting(QStringLiteral("max_history")) = 2;
        QHistoryManager history(nullptr, path);
        QVERIFY(history.load());
        QCOMPARE(history.files(), QStringList({"/1.def", "/2.def"}));
        QCOMPARE(history.names(), QStringList({"one", ""}));
    }

    void badFilesLeaveTheListAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A missing file and an empty one both have no content, so this column tells them apart.
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("foreign root") << QByteArray("<?xml version=\"1.0\"?>\n<configuration>"
                                                    "<entry name=\"x\" file=\"/x.def\"/></configuration>\n")
                                      << true;
        // The first entry is complete before the break. It must not reach the list, so reading may
        // not change the list until the whole file has proved good.
        QTest::newRow("broken half-way") << QByteArray("<?xml version=\"1.0\"?>\n<history>\n"
                                                       "<entry name=\"x\" file=\"/x.def\"/>\n<entry name=\"y")
                                         << true;
        // The length is given because the text begins with a zero byte, at which a plain string
        // would end: 3 bytes and the 9 of "<history>" make 12.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe<history>", 12) << true;
    }
    void badFilesLeaveTheListAlone()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.xml"));
        if (exists)
            QVERIFY(writeAll(path, content));
        QMenu menu;
        QHistoryManager history(&menu, path);
        // Added before the load, so that there is something a failed load could destroy.
        history.add(QStringLiteral("/kept.def"), QStringLiteral("kept"));
        QVERIFY(!history.load());
        QCOMPARE(history.files(), QStringList({"/kept.def"}));
        QCOMPARE(menuTexts(menu), QStringList({"&1 kept", "-", "&Open all", "&Clear"}));
        // A history that cannot be read is no reason to disturb the user; only the return value
        // tells of it.
        QCOMPARE(prompt.count("warning") + prompt.count("critical"), 0);
    }

    void aFailedSaveIsToldOnce()
    {
        ScriptedPrompt prompt;
        QTemporaryDir dir;
        // A folder stands where the file should go.
        const QString path = dir.filePath(QStringLiteral("history.xml"));
        // No file can be opened for writing under a name that a folder has.
        QVERIFY(QDir().mkpath(path));
        QHistoryManager history(nullptr, path);
        history.add(QStringLiteral("/a.def"), QString());
        QVERIFY(!history.save());
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).kind, QStringLiteral("warning"));
        QVERIFY(prompt.shown.at(0).text.contains(path));

        // Saving does not create missing folders. This manager gives its own warning, which makes
        // two in all.
        QHistoryManager elsewhere(nullptr, dir.filePath(QStringLiteral("no/such/folder/history.xml")));
        QVERIFY(!elsewhere.save());
        QCOMPARE(prompt.shown.size(), 2);
    }

    void openingEntries()
    {
        ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QStringList files = makeFiles(dir, 3);
        const QString gone = dir.filePath(QStringLiteral("gone.def"));
        QMenu menu;
        QHistoryManager history(&menu, QString());
        // Added in reverse, so the list reads files[0], files[1], gone, files[2], with the missing
        // file between two that exist.
        for (const QString &file : {files[2], gone, files[1], files[0]})
            history.add(file, QString());
        const QStringList before = history.files();

        QStringList opened;
        // The controller adds every opened project; while all are opened the
        // order must not change.
        connect(&history, &QHistoryManager::entryTriggered, this, [&](const QString &file) {
            // Adding from inside the signal changes the list while "Open all" is going through it.
            // That has to work without skipping an entry or opening one twice.
            opened << file;
            history.add(file, QStringLiteral("opened"));
        });

        // The answer No keeps the missing file in the list, which is why the list is compared with
        // the earlier one below.
        prompt.answers << QUserPrompt::No;
        menuAction(menu, QStringLiteral("&Open all"))->trigger();
        // The entries are opened in list order, and the missing one is not announced.
        QCOMPARE(opened, QStringList({files[0], files[1], files[2]}));
        QCOMPARE(prompt.count("question"), 1);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("File not found!"));
        QVERIFY(prompt.shown.at(0).text.contains(gone));
        QCOMPARE(history.files(), before);
        QVERIFY(history.isEnabled());

        // One entry from its menu action: opened and moved up.
        opened.clear();
        // Position 3 is files[2], the last of the four entries, so moving it up is visible.
        menu.actions().at(3)->trigger();
        QCOMPARE(opened, QStringList({files[2]}));
        QCOMPARE(history.files().first(), files[2]);

        // The missing one, answered Yes, goes from the list and the menu,
        // although its own action is the one that asked.
        QAction *goneAction = nullptr;
        // Found by its path, since opening the entry above changed the order and with it the
        // numbers in the labels.
        for (QAction *action : menu.actions()) {
            if (action->data().toString() == gone)
                goneAction = action;
        }
        QVERIFY(goneAction);
        prompt.answers << QUserPrompt::Yes;
        goneAction->trigger();
        QVERIFY(!history.files().contains(gone));
        // Three entries are left, followed by the separator and the two fixed actions.
        QCOMPARE(menu.actions().size(), 3 + 3);
    }
};

class TestBackups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_model = std::make_unique<ProjectVocabulary>(); }
    void cleanupTestCase() { m_model.reset(); }

    void backupList()
    {
        QTemporaryDir dir;
        const QString def = dir.filePath(QStringLiteral("kfm.def"));
        QVERIFY(writeAll(def, "[Info]\n"));
        // The names differ in month, day and half of the day, so neither sorting by text nor by
        // day alone gives the right order. The hidden folder is no backup and must not be listed.
        for (const char *name : {"02-01-2026 1-5-9 pm", "01-02-2026 11-0-0 am", "15-01-2026 9-0-0 am",
                                 "02-01-2026 11-0-0 am", ".hidden"})
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("backup/") + QLatin1String(name))));
        // A plain file among the folders must not be listed either, which leaves four rows.
        QVERIFY(writeAll(dir.filePath(QStringLiteral("backup/a file")), "x"));

        QBakManager backups(def);
        // Newest first, by the date the name holds (the text begins with the
        // day of the month, and "1-5-9 pm" sorts before "11-0-0 am").
        QCOMPARE(backups.entries(), QStringList({"01-02-2026 11-0-0 am", "15-01-2026 9-0-0 am",
                                                 "02-01-2026 1-5-9 pm", "02-01-2026 11-0-0 am"}));
        QCOMPARE(backups.rowCount(), 4);
        QCOMPARE(backups.data(backups.index(2)).toString(), QStringLiteral("02-01-2026 1-5-9 pm"));
        QVERIFY(!backups.data(backups.index(1), Qt::DecorationRole).isValid());
        // The rows run from 0 to 3, so 4 is the first past the end.
        QVERIFY(!backups.data(backups.index(4)).isValid());
        // The canonical path is used because the temporary folder may be reached through a
        // symbolic link.
        const QString folder = QFileInfo(def).canonicalPath();
        // The path is put together from the folder, the entry and the name of the DEF file. The
        // backup folders of this test are empty, so it is given whether or not the file is there.
        QCOMPARE(backups.defInBackup(0), folder + QStringLiteral("/backup/01-02-2026 11-0-0 am/kfm.def"));

        // Nothing is selected at first, and then the selected file is empty. Row 2 is the third
        // newest backup.
        BakDlg dialog(nullptr, def);
        QCOMPARE(dialog.objectName(), QStringLiteral("BakDlg"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Load backup"));
        QCOMPARE(dialog.selectedFile(), QString());
        dialog.listView()->setCurrentIndex(dialog.listView()->model()->index(2, 0));
        QCOMPARE(dialog.selectedFile(), folder + QStringLiteral("/backup/02-01-2026 1-5-9 pm/kfm.def"));

        // A DEF that is not on disk has no backups, wherever "/backup" is.
        QCOMPARE(QBakManager(QString()).rowCount(), 0);
        QCOMPARE(QBakManager(dir.filePath(QStringLiteral("gone.def"))).rowCount(), 0);
        QCOMPARE(QBakManager(QStringLiteral("/gone.def")).folder(), QString());
    }

    void createAndLoadBackAProject()
    {
        REQUIRE_CORPUS();
        ScriptedPrompt prompt;
        CorpusCopy copy(QStringLiteral("kfm"));
        const QString def = copy.filePath(QStringLiteral("kfm.def"));
        QProject project;
        QVERIFY(project.fromFile(def, 0, false, false));
        QVERIFY(createBackup(&project));
        const QString backup = copy.firstBackup();
        QVERIFY(!backup.isEmpty());
        // The user is told where the copy went.
        QCOMPARE(prompt.count("information"), 1);
        QVERIFY2(prompt.shown.last().text.contains(backup), qPrintable(prompt.shown.last().text));
        // Cleared so that the check for no prompts further down covers the loading alone.
        prompt.shown.clear();
        // The folder name is the same in every language.
        static const QRegularExpression stamp(
                QStringLiteral("^\\d{2}-\\d{2}-\\d{4} ([1-9]|1[0-2])-\\d{1,2}-\\d{1,2} (am|pm)$"));
        // The hour runs from 1 to 12, and hour, minute and second may have a single digit, as in
        // "02-01-2026 1-5-9 pm".
        QVERIFY2(stamp.match(QFileInfo(backup).fileName()).hasMatch(), qPrintable(backup));

        // The backup differs from the project's own files.
        const QString backupDef = backup + QStringLiteral("/kfm.def");
        // Only the backup is changed, so the text of the loaded commands tells which of the two
        // files was read.
        QVERIFY(writeAll(backup + QStringLiteral("/kfm.cmd"), "; from the backup\n[Command]\nname = \"x\"\ncommand = x\n"));
        const QString ownCommands = project.commands->text();

        int reports = 0;
        // The callback gets the new project before it is read. That is the moment to connect to
        // its progress signal; after the call there would be nothing left to report.
        std::unique_ptr<QProject> loaded = loadBackup(&project, backupDef, [&](QProject *fresh) {
            connect(fresh, &QProject::progress, this, [&](uint, uint, bool &) { ++reports; });
        });
        QVERIFY(loaded);
        QVERIFY(reports > 0);
        QVERIFY(loaded->commands->text().startsWith(QStringLiteral("; from the backup")));
        // Restored parts differ from the files on disk: a Save writes them.
        QVERIFY(loaded->commands->isModified());
        QVERIFY(loaded->definitions->isModified());
        QVERIFY(loaded->sprites->isModified());
        // Every part carries the name of the project's own file, so that a
        // Save writes over those and not into the backup.
        const QString own = QFileInfo(def).absolutePath() + QLatin1Char('/');
        QCOMPARE(loaded->definitions->fileName(), own + QStringLiteral("kfm.def"));
        QCOMPARE(loaded->commands->fileName(), own + QStringLiteral("kfm.cmd"));
        QCOMPARE(loaded->sprites->fileName(), own + QStringLiteral("kfm.sff"));
        QCOMPARE(loaded->sounds->fileName(), own + QStringLiteral("kfm.snd"));
        QVERIFY(loaded->stateCount() > 0);
        // The backup folder lies inside the project folder, so a path into the backup also begins
        // with the project's own. Only the second condition tells the two apart.
        for (int i = 0; i < loaded->stateCount(); ++i)
            QVERIFY2(loaded->state(i)->fileName().startsWith(own) && !loaded->state(i)->fileName().contains("/backup/"),
                     qPrintable(loaded->state(i)->fileName()));
        QCOMPARE(loaded->stateCount(), project.stateCount());
        // The open project was not touched.
        QCOMPARE(project.commands->text(), ownCommands);
        QCOMPARE(prompt.shown.size(), 0);

        // A backup that cannot be read: told, nothing made.
        QVERIFY(!loadBackup(&project, backup + QStringLiteral("/missing.def")));
        QCOMPARE(prompt.count("warning"), 1);
        QCOMPARE(project.commands->text(), ownCommands);

        // A cancelled load gives nothing either, and says nothing.
        loaded = loadBackup(&project, backupDef, [&](QProject *fresh) {
            connect(fresh, &QProject::progress, this, [](uint step, uint, bool &goOn) { goOn = step < 3; });
        });
        QVERIFY(!loaded);
        QCOMPARE(prompt.count("warning"), 1);
    }

    void refusalsAndFailures()
    {
        REQUIRE_CORPUS();
        ScriptedPrompt prompt;
        // Never saved: no backups to make or load.
        QProject unsaved;
        // Three calls on a project without a file lead to two warnings: canBackup only answers,
        // the other two tell the user.
        QVERIFY(!canBackup(&unsaved));
        QVERIFY(!createBackup(&unsaved));
        QVERIFY(!chooseAndLoadBackup(nullptr, &unsaved));
        QCOMPARE(prompt.count("warning"), 2);

        // A backup that cannot be written is told once.
        CorpusCopy copy(QStringLiteral("stage0"));
        QProject stage;
        QVERIFY(stage.fromFile(copy.filePath(QStringLiteral("stage0.def")), 0, false, false));
        // With a file named "backup" in the way, the folder for the copy cannot be made.
        QVERIFY(writeAll(copy.filePath(QStringLiteral("backup")), "a file where the folder goes"));
        QVERIFY(!createBackup(&stage));
        QCOMPARE(prompt.count("warning"), 3);

        // Unsaved changes that the user keeps: nothing is chosen or loaded.
        stage.sounds->setModified(true);
        // Should the question not come, the backup dialog must not wait for ever.
        QTimer::singleShot(2000, this, [] {
            // Runs only if an event loop is active after two seconds, and does nothing when no
            // dialog is open.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        // With No the call ends before a backup is offered, so no dialog has to be answered.
        prompt.answers << QUserPrompt::No;
        QVERIFY(!chooseAndLoadBackup(nullptr, &stage));
        QCOMPARE(prompt.count("question"), 1);
        // Asking alone may neither save nor drop the changes.
        QVERIFY(stage.sounds->isModified());
    }

private:
    std::unique_ptr<ProjectVocabulary> m_model;
};

// QTEST_MAIN runs one test class only, and there are two here.
int main(int argc, char **argv)
{
    // Must exist before any menu or dialog is made, and it serves both classes.
    QApplication app(argc, argv);
    int status = 0;
    {
        TestHistory history;
        // The results are joined with a bitwise or, so a failure in the first class is kept when
        // the second passes, and the second runs in any case. The block destroys the first test
        // object before the second is made.
        status |= QTest::qExec(&history, argc, argv);
    }
    {
        TestBackups backups;
        status |= QTest::qExec(&backups, argc, argv);
    }
    return status;
}
#include "tst_history.moc"
