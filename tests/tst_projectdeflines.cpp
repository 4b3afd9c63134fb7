/*
 * Each test opens the DEF of a kfm corpus copy as a project, retypes lines in the definitions
 * editor, edits the parts in memory and calls save() with the answers to its questions queued
 * beforehand. The folder's bytes are recorded before the save and compared with what is there
 * afterwards, in three of the tests also with what was there when a question came up. When a save
 * goes through, the DEF is read back as bytes and opened in a second project, so the result is
 * judged by what is on disk and not by the first project's memory. The prompt has to be set up
 * before save(), which asks its questions while it runs.
 */
#include "core/qmessages.h"
#include "core/qmugenmodel.h"
#include "corpuscopy.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "sprites/qsprite.h"
#include "sprites/qsprites.h"
#include "testpaths.h"

#include <QMap>
#include <QTextCursor>
#include <QtTest>

#include <memory>

// What a project's own save does with DEF lines that no longer name the files
// the project's parts hold: a line removed, state lines changed among
// several, one of two lines naming one file changed, a name in a folder not
// there yet. Each is in the project's list as soon as the line changes and is
// asked about before anything is written; Cancel writes nothing.

namespace {

// Every file below folder and its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keyed by the name relative to folder. Two maps are equal only if they hold the same names
    // with the same bytes, so one comparison finds a changed, an added and a removed file.
    QMap<QString, QByteArray> files;
    for (const QString &name : filesBelow(folder))
        files.insert(name, readAll(folder + QLatin1Char('/') + name));
    return files;
}

// Types to over from in the DEF as the definitions editor does.
void retype(QProject &project, const QString &from, const QString &to)
{
    // Only the first occurrence is replaced, and from must match the DEF's text to the letter,
    // padding included. A failed check returns from this helper alone: the test is marked as
    // failed, but its body runs on.
    const QString text = project.definitions->text();
    const int at = int(text.indexOf(from));
    QVERIFY2(at >= 0, qPrintable(from));
    QTextCursor cursor(project.definitions->document);
    cursor.setPosition(at);
    // KeepAnchor leaves the anchor at the start of the match, so the whole match is selected and
    // insertText replaces it. An empty to therefore deletes it.
    cursor.setPosition(at + int(from.size()), QTextCursor::KeepAnchor);
    cursor.insertText(to);
    // The tests read the project's list straight after this call without running an event loop, so
    // the project has to have caught up with the new text by the time it returns.
    project.definitions->updateHierarchy();
}

// The messages in row order, so a comparison checks wording, number and order at once. An empty
// list means that no line is waiting for an answer.
QStringList lineRows(const QProject &project)
{
    QStringList rows;
    for (int i = 0; i < project.fileLineMessages()->rowCount(); ++i)
        rows << project.fileLineMessages()->at(i).text;
    return rows;
}

// An edit of a text part the save has to write.
void editText(QSyntaxTextEditor *text)
{
    // The leading line break puts the mark on a line of its own even if the text does not end with
    // one. The tests search files for "; edited" to learn which of them received the edit.
    QTextCursor cursor(text->document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n; edited\n"));
}

// The number fills both places: 3200 gives "[Statedef 3200]" and "[State 3200, end]". Files made
// with different numbers can thus be told apart by content after a save has moved states to
// another name.
QByteArray statesFile(int number)
{
    return QStringLiteral("[Statedef %1]\ntype = S\n\n[State %1, end]\ntype = ChangeState\ntrigger1 = 1\nvalue = 0\n")
        .arg(number)
        .toUtf8();
}

// Both names are made absolute before they are compared, and the file need not exist. Null means
// that no state part goes by that path, which the tests also use to show that a file is no longer
// in the project. The editor returned still belongs to the project.
QSyntaxTextEditor *stateOf(const QProject &project, const QString &path)
{
    for (QSyntaxTextEditor *state : project.states) {
        if (QFileInfo(state->fileName()).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            return state;
    }
    return nullptr;
}

} // namespace

// Qt Test finds the slots by name: a slot ending in _data fills a table, and the test of the same
// name runs once for each row, fetching columns by the names given to addColumn. initTestCase and
// cleanupTestCase run once around them all.
class TestProjectDefLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_vocabulary = std::make_unique<ProjectVocabulary>();
        // Set once before the first test, so the saves below start from the same value.
        setting(QStringLiteral("save_only_modified")) = false;
    }
    void cleanupTestCase() { m_vocabulary.reset(); }

    void removedLineIsAsked_data();
    void removedLineIsAsked();
    void stateLinesPairWithTheFileTheyNamed_data();
    void stateLinesPairWithTheFileTheyNamed();
    void oneOfTwoLinesNamingOneFileIsAsked_data();
    void oneOfTwoLinesNamingOneFileIsAsked();
    void aNewFolderIsMade_data();
    void aNewFolderIsMade();

private:
    // Lives from initTestCase to cleanupTestCase and so outlasts the projects, which are locals of
    // the test functions.
    std::unique_ptr<ProjectVocabulary> m_vocabulary;
};

void TestProjectDefLines::removedLineIsAsked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("answer");
    // Answers travel through the table as int and are cast back to QUserPrompt::Button when they
    // are queued.
    const int yes = QUserPrompt::Yes, no = QUserPrompt::No, cancel = QUserPrompt::Cancel;
    // The padding is part of the data: retype searches for these strings literally, and the test
    // cuts key and file name out of them. Two lines with three answers give six rows.
    for (const char *line : {"anim    = kfm.air", "sprite  = kfm.sff"}) {
        QTest::addRow("%s, save all the same", line) << QString::fromLatin1(line) << yes;
        QTest::addRow("%s, put the line back", line) << QString::fromLatin1(line) << no;
        QTest::addRow("%s, cancel", line) << QString::fromLatin1(line) << cancel;
    }
}

// A line deleted from the DEF while its part has a file: the list says so at
// once, the save asks before it writes, and the DEF on disk then names the
// part's file again (No) or, as the user chose, does not (Yes).
void TestProjectDefLines::removedLineIsAsked()
{
    REQUIRE_CORPUS();
    QFETCH(QString, line);
    QFETCH(int, answer);
    CorpusCopy dir(QStringLiteral("kfm"));
    const QString def = dir.filePath(QStringLiteral("kfm.def"));
    QProject project;
    QVERIFY(project.fromFile(def, 0, false, false));
    QCOMPARE(lineRows(project), QStringList());
    const bool sprites = line.startsWith(QLatin1String("sprite"));
    // What follows "= " is the file name: "anim    = kfm.air" gives "kfm.air".
    const QString file = line.section(QLatin1String("= "), 1);
    const QString kind = sprites ? QStringLiteral("the sprites") : QStringLiteral("the animations");
    // The semicolon makes a comment of whatever is left on the line, so the key and its file name
    // are both gone from the DEF.
    retype(project, line, QStringLiteral(";"));
    QCOMPARE(lineRows(project), QStringList({QStringLiteral("The DEF names no file for %1, but the project holds %1 "
                                                            "of \"%2\": saving asks whether the DEF names it again.")
                                                 .arg(kind, file)}));
    // An offset that serves as a mark: finding (17, -3) again after reopening proves that the
    // edited part reached its file.
    const QPoint moved(17, -3);
    if (sprites)
        project.sprites->at(0)->setOffset(moved);
    else
        project.animations->at(0)->frameAt(0)->setOffset(moved);
    // Takes the project as an argument so that the same reading can be made on the reopened one.
    const auto shown = [sprites](QProject &p) {
        return sprites ? p.sprites->at(0)->offset() : p.animations->at(0)->frameAt(0)->offset();
    };

    // Taken directly before save(), so a later difference is the save's doing.
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    ScriptedPrompt prompt;
    QMap<QString, QByteArray> whenAsked;
    // Records the folder at the moment of the question. Without a question the map would stay
    // empty and the comparison with before would fail.
    prompt.onQuestion = [&](const ScriptedPrompt::Shown &) { whenAsked = snapshot(dir.path()); };
    prompt.answers = {QUserPrompt::Button(answer)};
    const bool saved = project.save();
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(prompt.shown.first().title, QStringLiteral("Save project"));
    QCOMPARE(prompt.shown.first().text,
             QStringLiteral("The DEF names no file for %1, but the project holds %1 of \"%2\".\n\nYes: save %2 all "
                            "the same; the DEF then names no file for %1.\nNo: keep %2 and put a line naming it back "
                            "into the DEF.\nCancel: save nothing.")
                 .arg(kind, file));
    QVERIFY(whenAsked == before);
    if (answer == QUserPrompt::Cancel) {
        QVERIFY(!saved);
        // save() returning false does not say why; saveAsCancelled() tells the user's Cancel from
        // a failure. The retyped line stays as it is in the editor, so its row stays in the list.
        QVERIFY(project.saveAsCancelled());
        QVERIFY(snapshot(dir.path()) == before);
        QCOMPARE(lineRows(project).size(), 1);
        return;
    }
    QVERIFY(saved);
    const QByteArray written = readAll(def);
    const QString key = line.section(QLatin1Char(' '), 0, 0);
    // One comparison for both answers: the line must be there after No and absent after Yes. A
    // line put back has single spaces, "anim = kfm.air", not the padding of the one removed.
    QCOMPARE(written.contains((key + QStringLiteral(" = ") + file).toUtf8()), answer == QUserPrompt::No);
    QProject reopened;
    QVERIFY(reopened.fromFile(def, 0, false, false));
    if (answer == QUserPrompt::No) {
        QCOMPARE(lineRows(project), QStringList());
        QCOMPARE(shown(reopened), moved);
    } else {
        // The part's own file holds the edit; the DEF names none for it, and
        // the list goes on saying so.
        QCOMPARE(lineRows(project).size(), 1);
        if (sprites) {
            QCOMPARE(reopened.sprites->count(), 0u);
            // The reopened project has no sprites, since its DEF names no file for them, so the
            // archive is opened on its own to find the edit.
            QSprites archive(nullptr, 0, false);
            QVERIFY(archive.fromFile(dir.filePath(QStringLiteral("kfm.sff")), false));
            QCOMPARE(archive.at(0)->offset(), moved);
        } else {
            QCOMPARE(reopened.animations->count(), 0);
            // For the animations it is enough that the file's bytes differ from those before the
            // save.
            QVERIFY(readAll(dir.filePath(QStringLiteral("kfm.air"))) != before.value(QStringLiteral("kfm.air")));
        }
    }
}

void TestProjectDefLines::stateLinesPairWithTheFileTheyNamed_data()
{
    // One answer for each question expected, in order: the first is for Normal.st, the second for
    // Supers.st. A Cancel ends the asking, so {cancel} expects one question, and {no, cancel}
    // checks that the No already given is not carried out either.
    QTest::addColumn<QList<int>>("answers");
    const int yes = QUserPrompt::Yes, no = QUserPrompt::No, cancel = QUserPrompt::Cancel;
    QTest::newRow("cancel") << QList<int>{cancel};
    QTest::newRow("cancel at the second") << QList<int>{no, cancel};
    QTest::newRow("put back, set back") << QList<int>{no, no};
    QTest::newRow("save all the same, save as the new name") << QList<int>{yes, yes};
}

// st1 to st3 name three state files; st3 is changed to a new name and st1
// deleted. Each line is paired with the file it named: S2.st with
// Supers.st, and Normal.st is asked about on its own.
void TestProjectDefLines::stateLinesPairWithTheFileTheyNamed()
{
    REQUIRE_CORPUS();
    QFETCH(QList<int>, answers);
    CorpusCopy dir(QStringLiteral("kfm"));
    const QString def = dir.filePath(QStringLiteral("kfm.def"));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("States/Normal.st")), statesFile(3000)));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("States/Middle.st")), statesFile(3100)));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("States/Supers.st")), statesFile(3200)));
    QByteArray text = readAll(def);
    // Has to be on disk before the project opens, because the project takes its parts from the
    // DEF. kfm.cns stays a part through its "cns" line, and the three new files are among the five
    // counted below.
    text.replace("st      = kfm.cns           ;States",
                 "st1 = States/Normal.st\nst2 = States/Middle.st\nst3 = States/Supers.st");
    QVERIFY(writeAll(def, text));
    QProject project;
    QVERIFY(project.fromFile(def, 0, false, false));
    QCOMPARE(project.stateCount(), 5);
    QCOMPARE(lineRows(project), QStringList());
    retype(project, QStringLiteral("st3 = States/Supers.st"), QStringLiteral("st3 = States/S2.st"));
    // The line break goes too, so no empty line remains, and st2 and st3 keep their keys. Two
    // lines are now left for three files: pairing them by position would match st2 with Normal.st
    // and st3 with Middle.st.
    retype(project, QStringLiteral("st1 = States/Normal.st\n"), QString());
    // Normal.st comes first although st3 was retyped before st1 was deleted: the rows do not
    // follow the order of the edits.
    QCOMPARE(lineRows(project),
             QStringList({QStringLiteral("The DEF names no file for the states, but the project holds the states of "
                                         "\"States/Normal.st\": saving asks whether the DEF names it again."),
                          QStringLiteral("The DEF names \"States/S2.st\" for the states, but the project holds the "
                                         "states of \"States/Supers.st\": saving asks which file to keep.")}));
    // Every state part is edited, so a file that keeps its old bytes was really left alone by the
    // save. as_const keeps the loop from detaching the shared list.
    for (QSyntaxTextEditor *state : std::as_const(project.states))
        editText(state);

    const QMap<QString, QByteArray> before = snapshot(dir.path());
    ScriptedPrompt prompt;
    // One snapshot for each question, so that something written between the first and the second
    // would show.
    QList<QMap<QString, QByteArray>> whenAsked;
    prompt.onQuestion = [&](const ScriptedPrompt::Shown &) { whenAsked << snapshot(dir.path()); };
    for (const int answer : std::as_const(answers))
        prompt.answers << QUserPrompt::Button(answer);
    const bool saved = project.save();
    QCOMPARE(prompt.count(QStringLiteral("question")), answers.size());
    QVERIFY2(prompt.shown.at(0).text.startsWith(QLatin1String(
                 "The DEF names no file for the states, but the project holds the states of \"States/Normal.st\".")),
             qPrintable(prompt.shown.at(0).text));
    if (answers.size() > 1)
        QVERIFY2(prompt.shown.at(1).text.startsWith(
                     QLatin1String("The DEF names \"States/S2.st\" for the states, but the project holds the states "
                                   "of \"States/Supers.st\".\n\nYes: save the states as States/S2.st, the name the "
                                   "DEF gives.\nNo: keep States/Supers.st")),
                 qPrintable(prompt.shown.at(1).text));
    for (const QMap<QString, QByteArray> &asked : std::as_const(whenAsked))
        QVERIFY(asked == before);
    // Cancel can only be the last answer, so this covers both cancelling rows.
    if (answers.last() == QUserPrompt::Cancel) {
        QVERIFY(!saved && project.saveAsCancelled());
        QVERIFY(snapshot(dir.path()) == before);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("States/S2.st"))));
        return;
    }
    QVERIFY(saved);
    // After Yes to the first question the project still holds Normal.st with no line naming it, so
    // one row remains. After No both lines are mended and the list is empty.
    QCOMPARE(lineRows(project).size(), answers.first() == QUserPrompt::Yes ? 1 : 0);
    const QByteArray written = readAll(def);
    QProject reopened;
    QVERIFY(reopened.fromFile(def, 0, false, false));
    const QString normal = dir.filePath(QStringLiteral("States/Normal.st"));
    const QString supers = dir.filePath(QStringLiteral("States/Supers.st"));
    const QString s2 = dir.filePath(QStringLiteral("States/S2.st"));
    if (answers.first() == QUserPrompt::No) {
        // Both lines name their own files again, the first under its key.
        QVERIFY2(written.contains("\nst1 = States/Normal.st"), written.constData());
        QVERIFY2(written.contains("st3 = States/Supers.st"), written.constData());
        QCOMPARE(reopened.stateCount(), 5);
        QVERIFY(stateOf(reopened, normal) && stateOf(reopened, supers));
        // The number and the mark together show that these are Supers' own states with the edit in
        // them.
        QVERIFY(stateOf(reopened, supers)->text().contains(QLatin1String("[Statedef 3200]")));
        QVERIFY(stateOf(reopened, supers)->text().contains(QLatin1String("; edited")));
        QVERIFY(!QFileInfo::exists(s2));
    } else {
        // Supers' states went into S2.st, Supers.st is as it was; Normal.st
        // holds its edit, and the DEF names it no more.
        QVERIFY(!written.contains("Normal.st"));
        QVERIFY2(written.contains("st3 = States/S2.st"), written.constData());
        // The part was edited in memory, yet its old file keeps its bytes: the edit went only to
        // the new name.
        QCOMPARE(readAll(supers), before.value(QStringLiteral("States/Supers.st")));
        QVERIFY(readAll(s2).contains("[Statedef 3200]") && readAll(s2).contains("; edited"));
        QVERIFY(readAll(normal).contains("; edited"));
        // Five parts less Normal.st; S2.st has taken the place of Supers.st.
        QCOMPARE(reopened.stateCount(), 4);
        QVERIFY(!stateOf(reopened, normal) && stateOf(reopened, s2));
    }
}

void TestProjectDefLines::oneOfTwoLinesNamingOneFileIsAsked_data()
{
    QTest::addColumn<int>("answer");
    // Whether kst.cns is on disk before the save. It decides what Yes means: with no such file the
    // part is saved under that name, with one the file is opened and the unsaved edit is dropped.
    QTest::addColumn<bool>("there");
    QTest::newRow("save under the new name") << int(QUserPrompt::Yes) << false;
    QTest::newRow("open the named file") << int(QUserPrompt::Yes) << true;
    QTest::newRow("set the line back") << int(QUserPrompt::No) << false;
    QTest::newRow("cancel") << int(QUserPrompt::Cancel) << false;
}

// kfm's DEF names kfm.cns twice, as "cns" and as "st". One of them changed
// is a line that no longer names the file its part holds.
void TestProjectDefLines::oneOfTwoLinesNamingOneFileIsAsked()
{
    REQUIRE_CORPUS();
    QFETCH(int, answer);
    QFETCH(bool, there);
    CorpusCopy dir(QStringLiteral("kfm"));
    const QString def = dir.filePath(QStringLiteral("kfm.def"));
    const QString kfm = dir.filePath(QStringLiteral("kfm.cns"));
    const QString kst = dir.filePath(QStringLiteral("kst.cns"));
    if (there)
        QVERIFY(writeAll(kst, statesFile(3300)));
    QProject project;
    QVERIFY(project.fromFile(def, 0, false, false));
    QSyntaxTextEditor *constants = stateOf(project, kfm);
    QVERIFY(constants);
    // The key and its padding are part of the search, so only the "st" line changes and "cns" goes
    // on naming kfm.cns.
    retype(project, QStringLiteral("st      = kfm.cns"), QStringLiteral("st      = kst.cns"));
    QCOMPARE(lineRows(project), QStringList({QStringLiteral("The DEF names \"kst.cns\" for the states, but the project "
                                                            "holds the states of \"kfm.cns\": saving asks which file "
                                                            "to keep.")}));
    editText(constants);

    const QMap<QString, QByteArray> before = snapshot(dir.path());
    ScriptedPrompt prompt;
    QMap<QString, QByteArray> whenAsked;
    prompt.onQuestion = [&](const ScriptedPrompt::Shown &) { whenAsked = snapshot(dir.path()); };
    prompt.answers = {QUserPrompt::Button(answer)};
    const bool saved = project.save();
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    // The only sentence of the question that depends on whether the named file exists.
    const QString yes = there ? QStringLiteral("Yes: open kst.cns (the project reads the states from it; changes not "
                                               "saved are lost).")
                              : QStringLiteral("Yes: save the states as kst.cns, the name the DEF gives.");
    QCOMPARE(prompt.shown.first().text,
             QStringLiteral("The DEF names \"kst.cns\" for the states, but the project holds the states of "
                            "\"kfm.cns\".\n\n%1 The DEF's other lines naming kfm.cns then name kst.cns too.\nNo: keep "
                            "kfm.cns and set the DEF's line back to it.\nCancel: save nothing.")
                 .arg(yes));
    QVERIFY(whenAsked == before);
    if (answer == QUserPrompt::Cancel) {
        QVERIFY(!saved && project.saveAsCancelled());
        QVERIFY(snapshot(dir.path()) == before);
        return;
    }
    QVERIFY(saved);
    // Holds for No and for both kinds of Yes: once the save is through, each line agrees with its
    // part.
    QCOMPARE(lineRows(project), QStringList());
    const QByteArray written = readAll(def);
    if (answer == QUserPrompt::No) {
        QVERIFY(written.contains("cns     = kfm.cns") && written.contains("st      = kfm.cns"));
        QVERIFY(readAll(kfm).contains("; edited"));
        QVERIFY(!QFileInfo::exists(kst));
        return;
    }
    // Both lines name the one file the part now goes by; kfm.cns is as it was.
    QVERIFY2(written.contains("cns     = kst.cns") && written.contains("st      = kst.cns"), written.constData());
    QCOMPARE(readAll(kfm), before.value(QStringLiteral("kfm.cns")));
    // Without a kst.cns the edited part was written there and the mark is in it. With one, the
    // part was read from that file, whose text from statesFile(3300) has no mark.
    QCOMPARE(readAll(kst).contains("; edited"), !there);
    QProject reopened;
    QVERIFY(reopened.fromFile(def, 0, false, false));
    QVERIFY(stateOf(reopened, kst) && !stateOf(reopened, kfm));
}

void TestProjectDefLines::aNewFolderIsMade_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QUserPrompt::Yes);
    QTest::newRow("cancel") << int(QUserPrompt::Cancel);
}

// Yes to a line naming a file in a folder not there yet saves the part there;
// the box says the folder is made.
void TestProjectDefLines::aNewFolderIsMade()
{
    REQUIRE_CORPUS();
    QFETCH(int, answer);
    CorpusCopy dir(QStringLiteral("kfm"));
    const QString def = dir.filePath(QStringLiteral("kfm.def"));
    QProject project;
    QVERIFY(project.fromFile(def, 0, false, false));
    // The name is relative to the DEF's folder, as the part's file name after the save shows.
    retype(project, QStringLiteral("sprite  = kfm.sff"), QStringLiteral("sprite  = newdir/k.sff"));
    project.sprites->at(0)->setOffset(QPoint(5, 6));
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    ScriptedPrompt prompt;
    prompt.answers = {QUserPrompt::Button(answer)};
    const bool saved = project.save();
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    // The line break closing the searched text shows that the sentence about the folder ends the
    // Yes paragraph.
    QVERIFY2(prompt.shown.first().text.contains(
                 QLatin1String("Yes: save the sprites as newdir/k.sff, the name the DEF gives. Its folder is made.\n")),
             qPrintable(prompt.shown.first().text));
    if (answer == QUserPrompt::Cancel) {
        QVERIFY(!saved);
        QVERIFY(snapshot(dir.path()) == before);
        // Checked separately because a snapshot lists files: an empty folder left behind would not
        // show in it.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("newdir"))));
        return;
    }
    QCOMPARE(prompt.count(QStringLiteral("warning")), 0);
    QVERIFY(saved);
    // The part goes by the new name from now on, while the file it was read from keeps its bytes.
    QCOMPARE(project.sprites->fileName(), dir.filePath(QStringLiteral("newdir/k.sff")));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("kfm.sff"))), before.value(QStringLiteral("kfm.sff")));
    QProject reopened;
    QVERIFY(reopened.fromFile(def, 0, false, false));
    QCOMPARE(reopened.sprites->at(0)->offset(), QPoint(5, 6));
    // Nothing missing, the ai line's kfm.ai among them: the engine does not
    // read it, and kfm never had it.
    QVERIFY(readAll(def).contains("ai      = kfm.ai"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("kfm.ai"))));
    // fileMessages() is another list than the fileLineMessages() that lineRows reads.
    QCOMPARE(reopened.fileMessages()->rowCount(), 0);
}

// Supplies main() with an application object, which the editors need. The moc file is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestProjectDefLines)
#include "tst_projectdeflines.moc"
