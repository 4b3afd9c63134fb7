/*
 * Checks what an open text editor does when its file changes on disk: whether a question is asked,
 * and what the answer does to the text. The tests create a watcher and a scripted prompt before
 * the editor, so the editor's load finds a watcher to work with. They then write to the file
 * directly, in the place of another program, and let the event loop deliver the notification.
 * Answers are queued before the change that leads to the question. The evidence is the running
 * count of questions and the editor's text.
 */
#include "modelfolderfixture.h"
#include "qmodelstartup.h"
#include "testpaths.h"
#include "text/qfilewatchermanager.h"

#include "core/qmugenmodel.h"
#include "text/qsyntaxformats.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "core/qtextcodeclist.h"
#include "text/qparamgroup.h"
#include "text/qtextelementreg.h"
#include "scriptedprompt.h"

#include <memory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The caller owns the editor. The tests hold it in a QScopedPointer declared after the watcher and
// the prompt, so it is destroyed before either of them.
QSyntaxTextEditor *newText()
{
    return new QSyntaxTextEditor(nullptr, FileCMD, true, 0x01010000, true);
}

// Notifications arrive through the event loop within milliseconds; a check
// that nothing was asked waits this long for one that should not come.
const int quietWait = 200;

} // namespace

// QObject has to stay the first base, as moc requires. Qt Test runs the private slots and calls
// init() before each test function.
class TestFileWatcher : public QObject, private ModelFolderFixture
{
    Q_OBJECT
private:
    QString m_file;

    void setEnabled(bool on) { setting(QStringLiteral("enable_file_watcher")) = on; }

private slots:
    void initTestCase()
    {
        startModel();
    }

    void cleanupTestCase()
    {
        stopModel();
    }

    void init()
    {
        // settingOffOrFileGone() turns the setting off, and a failed check returns from it before
        // the setting is turned on again. Setting it here keeps that from reaching the next test.
        setEnabled(true);
        // Gives each test a file of its own, such as registration.cmd, so a late notification for
        // one test's file does not concern the next.
        m_file = m_dir.filePath(QStringLiteral("%1.cmd").arg(QTest::currentTestFunction()));
        QVERIFY(writeAll(m_file, "; first\n"));
    }

    // Answers No and then Yes for the same open editor: the first change leaves the text alone,
    // the second replaces it.
    void changeByAnotherProgramAsks()
    {
        QFileWatcherManager watcher;
        ScriptedPrompt prompt;
        QScopedPointer<QSyntaxTextEditor> text(newText());
        QVERIFY(text->load(m_file, 0, false));
        // The expected message is built from the name the editor reports, so the check does not
        // rely on m_file being spelled the same way.
        const QString path = text->fileName();

        prompt.answers << QUserPrompt::No;
        QVERIFY(writeAll(m_file, "; second\n"));
        // The wait ends as soon as the count is reached; the minute is just an upper limit. Counts
        // add up over the life of the prompt, so the next question is awaited as 2.
        QTRY_COMPARE_WITH_TIMEOUT(prompt.count("question"), 1, 60000);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("File modified"));
        QCOMPARE(prompt.shown.at(0).text,
                 QStringLiteral("The file '%1' has been modified. Do you want to reload all other "
                                "instances of this file now?").arg(path));
        QCOMPARE(text->text(), QStringLiteral("; first\n"));

        prompt.answers << QUserPrompt::Yes;
        QVERIFY(writeAll(m_file, "; third\n"));
        QTRY_COMPARE_WITH_TIMEOUT(prompt.count("question"), 2, 60000);
        QCOMPARE(text->text(), QStringLiteral("; third\n"));
        QCOMPARE(text->fileName(), path);
        QVERIFY(!text->isModified());
    }

    void ownSaveDoesNotAsk()
    {
        QFileWatcherManager watcher;
        ScriptedPrompt prompt;
        QScopedPointer<QSyntaxTextEditor> text(newText());
        QVERIFY(text->load(m_file, 0, false));
        text->insertText("; mine\n");
        QVERIFY(text->save());
        // qWait() keeps the event loop running, so an unwanted notification would be delivered and
        // counted here. A plain sleep would hide it.
        QTest::qWait(quietWait);
        QCOMPARE(prompt.count("question"), 0);

        // The save replaced the file; the new one is watched as well.
        prompt.answers << QUserPrompt::Yes;
        QVERIFY(writeAll(m_file, "; theirs\n"));
        QTRY_COMPARE_WITH_TIMEOUT(prompt.count("question"), 1, 60000);
        QCOMPARE(text->text(), QStringLiteral("; theirs\n"));

        // A copy written elsewhere (a backup) leaves no flag behind that
        // would swallow the next change by another program.
        QVERIFY(text->save(m_dir.filePath("backup.cmd"), false, true));
        QVERIFY(writeAll(m_file, "; again\n"));
        QTRY_COMPARE_WITH_TIMEOUT(prompt.count("question"), 2, 60000);
    }

    // A save in one editor is an outside change for another editor of the same file, even within
    // one program.
    void twoCopiesOneSaves()
    {
        QFileWatcherManager watcher;
        ScriptedPrompt prompt;
        QScopedPointer<QSyntaxTextEditor> saving(newText());
        QScopedPointer<QSyntaxTextEditor> other(newText());
        QVERIFY(saving->load(m_file, 0, false));
        QVERIFY(other->load(m_file, 0, false));
        // This edit is lost when the question is answered with Yes: the reloaded text holds what
        // was saved, and the editor is unmodified again.
        other->insertText("; unsaved\n");

        prompt.answers << QUserPrompt::Yes;
        saving->setPosition(0);
        saving->insertText("; saved\n");
        QVERIFY(saving->save());
        QTRY_COMPARE_WITH_TIMEOUT(prompt.count("question"), 1, 60000);
        QCOMPARE(other->text(), QStringLiteral("; saved\n; first\n"));
        QVERIFY(!other->isModified());
        QCOMPARE(saving->text(), QStringLiteral("; saved\n; first\n"));

        // Closing one copy keeps the other watched.
        saving.reset();
        prompt.answers << QUserPrompt::Yes;
        QVERIFY(writeAll(m_file, "; changed\n"));
        QTRY_COMPARE_WITH_TIMEOUT(prompt.count("question"), 2, 60000);
        QCOMPARE(other->text(), QStringLiteral("; changed\n"));
    }

    void settingOffOrFileGone()
    {
        QFileWatcherManager watcher;
        ScriptedPrompt prompt;
        QScopedPointer<QSyntaxTextEditor> text(newText());
        QVERIFY(text->load(m_file, 0, false));

        setEnabled(false);
        QVERIFY(writeAll(m_file, "; quiet\n"));
        QTest::qWait(quietWait);
        QCOMPARE(prompt.count("question"), 0);
        QCOMPARE(text->text(), QStringLiteral("; first\n"));

        // With the setting on again, the silence after the removal comes from the missing file and
        // not from the setting.
        setEnabled(true);
        QVERIFY(QFile::remove(m_file));
        QTest::qWait(quietWait);
        QCOMPARE(prompt.count("question"), 0);
        QCOMPARE(text->text(), QStringLiteral("; first\n"));
    }

    // Calls fileChanged() directly, so no event loop is involved and the counts can be compared at
    // once.
    void registration()
    {
        QFileWatcherManager watcher;
        QCOMPARE(QFileWatcherManager::instance(), &watcher);
        ScriptedPrompt prompt;
        QScopedPointer<QSyntaxTextEditor> text(newText());
        // A text without a file is not listed.
        watcher.addObject(text.data());
        watcher.fileChanged(m_file);
        QCOMPARE(prompt.count("question"), 0);

        QVERIFY(text->load(m_file, 0, false));
        watcher.fileChanged(text->fileName());
        QCOMPARE(prompt.count("question"), 1);

        // Loading with keep names leaves the registration alone; clearing ends it.
        QVERIFY(text->load(m_file, 0, true));
        watcher.fileChanged(text->fileName());
        QCOMPARE(prompt.count("question"), 2);
        // The name is copied first because it is still needed after clear(), to report a change of
        // a file the editor has let go.
        const QString path = text->fileName();
        text->clear();
        watcher.fileChanged(path);
        QCOMPARE(prompt.count("question"), 2);
    }
};

QTEST_MAIN(TestFileWatcher)
#include "tst_filewatcher.moc"
