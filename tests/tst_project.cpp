/*
 * Checks a QProject from the outside: which parts it starts with, how its state files and combined
 * message list stay in step, what it asks before closing, and how the DEF text decides the kind
 * and where the animations come from. Each test builds a fresh QProject, changes its parts
 * directly and compares what the project reports afterwards. Slots ending in _data fill a table
 * whose rows the slot of the same name fetches one at a time. User answers come from a
 * ScriptedPrompt that also records the questions shown. The vocabulary object has to exist around
 * all of this, so it is made before the first test and freed after the last.
 */
#include "projectvocabulary.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "core/qmessages.h"
#include "core/qmugenmodel.h"
#include "qproject.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "text/qsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "scriptedprompt.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// The project's own rows of state files, in the order of the combined list.
QStringList stateRows(const QProject &project)
{
    // The text prefix is the only filter, so rows of other parts, such as DEF or AIR, drop out. A
    // row like "ST 3(1): a" starts with the file index plus one.
    QStringList rows;
    for (int row = 0; row < project.messages.rowCount(); ++row) {
        const QString text = project.messages.index(row).data().toString();
        if (text.startsWith(QLatin1String("ST ")))
            rows << text;
    }
    return rows;
}

// States titled A, B, C..., each with one message naming it.
void addStates(QProject &project, const QStringList &titles)
{
    // The message is the title in lower case, so a row shows which file it came from even after
    // that file is renumbered: file A always reports "a".
    for (const QString &title : titles)
        project.addState(title)->messages.add(QMessage::Error, title.toLower(), 0, 0);
}

QStringList titles(const QProject &project)
{
    // A wrong file index adds an extra entry such as "<index 2>", which makes the caller's
    // comparison with the expected titles fail. QCOMPARE itself cannot be used here, as it leaves
    // the function with a plain return.
    QStringList list;
    for (int i = 0; i < project.stateCount(); ++i) {
        list << project.state(i)->title();
        // Every state file carries its position as its file index.
        if (project.state(i)->messages.fileIndex() != uint(i))
            list << QStringLiteral("<index %1>").arg(project.state(i)->messages.fileIndex());
    }
    return list;
}

// Writes the DEF text into the project's DEF model and lets the model read
// the kind from it as the outline refresh would.
void setDefText(QProject &project, const QString &text)
{
    // The whole text is replaced, so a second call on the same project switches it to another kind
    // instead of adding sections to the old text.
    project.definitions->document->setPlainText(text);
    project.definitions->updateHierarchy();
}

// These are compared with the shown questions character by character, so a change of wording in
// the program has to be repeated here.
const QString sffQuestion = QStringLiteral("Do you really want to discard the changes made in the sprites and/or palettes?");
const QString airQuestion = QStringLiteral("Do you really want to discard the changes made in the animations?");
const QString sndQuestion = QStringLiteral("Do you really want to discard the changes made in the sounds?");
// Filled with the title of the text that asks, which is a state file, the DEF or the commands.
const QString textQuestion = QStringLiteral("Do you really want to discard the changes made in '%1'?");

} // namespace

// Qt Test runs the private slots in the order they are declared, apart from the _data slots and
// the two set-up and clean-up slots, which it calls around them.
class TestProject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_vocabulary = std::make_unique<ProjectVocabulary>(); }
    void cleanupTestCase() { m_vocabulary.reset(); }

    void newProjectHoldsItsParts()
    {
        QProject project(0, true);
        // The lines below dereference these pointers. QVERIFY returns from the slot when one is
        // null, so this check must come first.
        QVERIFY(project.definitions && project.airText && project.sprites && project.sounds && project.animations
                && project.commands);
        QCOMPARE(project.type(), Character);
        QCOMPARE(project.animations->source(), project.airText);
        QVERIFY(project.isEmpty());
        QVERIFY(project.states.isEmpty());
        QCOMPARE(project.definitions->fileType(), FileDEF);
        QCOMPARE(project.sprites->fileType(), FileSFF);
        QCOMPARE(project.airText->fileType(), FileAIR);
        QCOMPARE(project.animations->fileType(), FileAIR);
        QCOMPARE(project.commands->fileType(), FileCMD);
        QCOMPARE(project.sounds->fileType(), FileSND);
        // The version sits in the upper bytes: 0x0101 at the top is 1.1, and 1.0 would be
        // 0x01000000.
        QCOMPARE(project.airText->processor()->flags(), 0x01010000u);
        QVERIFY(project.sprites->store()->isCompressed());

        // The parts' lists in the order of the rows; the problems with the
        // files a DEF names read as DEF rows, right behind the DEF's own.
        QList<QMessages *> order = {&project.definitions->messages, project.fileMessages(),
                                    project.fileLineMessages(),     &project.sprites->messages,
                                    &project.airText->messages,     &project.animations->messages,
                                    &project.commands->messages,    &project.sounds->messages};
        // Pointers are compared, so this checks which lists are combined and in what order, not
        // what they contain.
        QCOMPARE(project.messages.parts(), order);
        QCOMPARE(project.fileMessages()->fileType(), FileDEF);

        // An empty state file still makes the project hold something.
        QSyntaxTextEditor *a = project.addState(QStringLiteral("a.cns"));
        QSyntaxTextEditor *b = project.addState(QStringLiteral("b.st"));
        QVERIFY(!project.isEmpty());
        QCOMPARE(project.states, QList<QSyntaxTextEditor *>({a, b}));
        QCOMPARE(a->fileType(), FileST);
        QCOMPARE(a->title(), QStringLiteral("a.cns"));
        QVERIFY(a->isEmpty());
        // File indexes count from 0 in the order of the state files, while the message rows show
        // them from 1.
        QCOMPARE(a->messages.fileIndex(), 0u);
        QCOMPARE(b->messages.fileIndex(), 1u);
        // State files come behind the eight fixed lists, in the order they were added.
        order << &a->messages << &b->messages;
        QCOMPARE(project.messages.parts(), order);
    }

    void isEmptyAsksEveryPart_data()
    {
        QTest::addColumn<int>("part");
        // The numbers select the switch cases of the test. The sounds are its default case, so
        // raising the limit without adding a case would only test the sounds again.
        for (int part = 0; part < 5; ++part)
            QTest::newRow(qPrintable(QStringLiteral("part %1").arg(part))) << part;
    }

    void isEmptyAsksEveryPart()
    {
        QFETCH(int, part);
        QProject project;
        // Only one part is filled per row and the others stay empty, so an isEmpty() that forgot a
        // part would fail in exactly that part's row.
        switch (part) {
        case 0:
            project.definitions->insertText(QStringLiteral("[Info]"));
            break;
        case 1:
            project.sprites->add();
            break;
        case 2:
            project.airText->insertText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\n"));
            // The animations are read from the AIR text: one action typed there counts at once,
            // with no call to refresh them.
            QCOMPARE(project.animations->count(), 1);
            break;
        case 3:
            project.commands->insertText(QStringLiteral("[Command]"));
            break;
        default:
            project.sounds->append();
            break;
        }
        QVERIFY(!project.isEmpty());
    }

    void stateFilesFollowTheDefVersion()
    {
        QProject project;
        setDefText(project, QStringLiteral("[Info]\nmugenversion = 1.0\n"));
        QCOMPARE(project.definitions->version(), 0x01000000u);
        // The DEF has to state its version before the file is added, since the new text is
        // expected to start with it: 1.0 gives 0x01000000.
        QCOMPARE(project.addState(QString())->processor()->flags(), 0x01000000u);
        // The AIR text keeps its 1.1 until the DEF hands its version over.
        QCOMPARE(project.airText->processor()->flags(), 0x01010000u);
    }

    void moveState_data()
    {
        // Both positions count from 0, and "to" is where the file stands after the move.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("rows");

        const QStringList unchanged = {"A", "B", "C"};
        const QStringList unchangedRows = {"ST 1(1): a", "ST 2(1): b", "ST 3(1): c"};
        // A goes from index 0 to 2, so its row now reads ST 3, while B and C each move up by one.
        // The rows themselves stay in the order a, b, c.
        QTest::newRow("first to last") << 0 << 2 << QStringList({"B", "C", "A"})
                                       << QStringList({"ST 3(1): a", "ST 1(1): b", "ST 2(1): c"});
        QTest::newRow("last to first") << 2 << 0 << QStringList({"C", "A", "B"})
                                       << QStringList({"ST 2(1): a", "ST 3(1): b", "ST 1(1): c"});
        QTest::newRow("onto itself") << 1 << 1 << unchanged << unchangedRows;
        QTest::newRow("from before the list") << -1 << 0 << unchanged << unchangedRows;
        QTest::newRow("from past the list") << 3 << 0 << unchanged << unchangedRows;
        QTest::newRow("to before the list") << 0 << -1 << unchanged << unchangedRows;
        QTest::newRow("to past the list") << 0 << 3 << unchanged << unchangedRows;
        // Both values fit an int, but from - to would be 2^31, one more than an int holds, so
        // positions must be checked before any arithmetic on them.
        QTest::newRow("far outside") << (1 << 30) << -(1 << 30) << unchanged << unchangedRows;
    }

    void moveState()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        QFETCH(QStringList, rows);
        QProject project;
        addStates(project, {"A", "B", "C"});
        project.moveState(from, to);
        // titles() also checks that each file's index equals its new position.
        QCOMPARE(titles(project), order);
        // The rows keep the order the files were made in but show the new numbers.
        QCOMPARE(stateRows(project), rows);
    }

    void removeState_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("rows");

        // B's row disappears with its file, and C drops from index 2 to 1, so its row changes from
        // ST 3 to ST 2.
        QTest::newRow("middle") << 1 << QStringList({"A", "C"}) << QStringList({"ST 1(1): a", "ST 2(1): c"});
        QTest::newRow("first") << 0 << QStringList({"B", "C"}) << QStringList({"ST 1(1): b", "ST 2(1): c"});
        QTest::newRow("last") << 2 << QStringList({"A", "B"}) << QStringList({"ST 1(1): a", "ST 2(1): b"});
        const QStringList all = {"A", "B", "C"};
        const QStringList allRows = {"ST 1(1): a", "ST 2(1): b", "ST 3(1): c"};
        QTest::newRow("before the list") << -1 << all << allRows;
        QTest::newRow("past the list") << 3 << all << allRows;
    }

    void removeState()
    {
        QFETCH(int, index);
        QFETCH(QStringList, order);
        QFETCH(QStringList, rows);
        QProject project;
        addStates(project, {"A", "B", "C"});
        // Created after the states are added, so it counts only the signals of the removal.
        QSignalSpy updated(&project.messages, &QMessageList::updated);
        project.removeState(index);
        QCOMPARE(titles(project), order);
        QCOMPARE(stateRows(project), rows);
        // Three titles left means the index was out of range and nothing may be announced. A real
        // removal announces itself once, even when later files are renumbered too.
        QCOMPARE(updated.count(), order.size() == 3 ? 0 : 1);
    }

    void stateAccessorIsRangeChecked()
    {
        QProject project;
        addStates(project, {"A"});
        QCOMPARE(project.state(0)->title(), QStringLiteral("A"));
        QCOMPARE(project.state(-1), nullptr);
        // With one state file, index 1 equals the count and is the first position past the end.
        QCOMPARE(project.state(1), nullptr);
        // A state file that does not exist is no part to save.
        QVERIFY(project.saveFile(FileST, false, 5));
        // True therefore means that nothing failed, not that a file was written.
        QVERIFY(project.saveFile(FileST, false, -1));
    }

    void pathSetting()
    {
        QProject project;
        // Asking is not a plain read: an unknown path comes back empty and also leaves an entry in
        // the project's paths, as the next two checks show.
        QCOMPARE(project.pathSetting(QStringLiteral("spr_path")), QString());
        QVERIFY(project.paths.contains(QStringLiteral("spr_path")));
        QCOMPARE(project.paths.value(QStringLiteral("spr_path")), QString());

        setLastPath(project.paths, QStringLiteral("pal_path"), QStringLiteral("/palettes"));
        QCOMPARE(project.pathSetting(QStringLiteral("pal_path")), QStringLiteral("/palettes"));
        // setLastPath() writes to two places, the project's own paths and the general settings, so
        // the value is also found without the project.
        QCOMPARE(setting(QStringLiteral("pal_path")).toString(), QStringLiteral("/palettes"));
    }

    void discardQuestionsInOrder_data()
    {
        // A refusing row says Yes up to one part and No there. Its list of questions is as long as
        // its list of answers, which proves that nothing more is asked after a No.
        QTest::addColumn<QList<QUserPrompt::Button>>("answers");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("asked");

        using B = QUserPrompt::Button;
        const B yes = QUserPrompt::Yes;
        const B no = QUserPrompt::No;
        const QString stQuestion = textQuestion.arg(QStringLiteral("a.cns"));
        const QString defQuestion = textQuestion.arg(QStringLiteral("a.def"));
        const QString cmdQuestion = textQuestion.arg(QStringLiteral("a.cmd"));
        // This row fixes the full order: state file, DEF, sprites, animations, commands, sounds.
        QTest::newRow("all agree") << QList<B>({yes, yes, yes, yes, yes, yes}) << true
                                   << QStringList({stQuestion, defQuestion, sffQuestion, airQuestion, cmdQuestion,
                                                   sndQuestion});
        QTest::newRow("state file refuses") << QList<B>({no}) << false << QStringList({stQuestion});
        QTest::newRow("DEF refuses") << QList<B>({yes, no}) << false << QStringList({stQuestion, defQuestion});
        QTest::newRow("sprites refuse") << QList<B>({yes, yes, no}) << false
                                        << QStringList({stQuestion, defQuestion, sffQuestion});
        QTest::newRow("animations refuse") << QList<B>({yes, yes, yes, no}) << false
                                           << QStringList({stQuestion, defQuestion, sffQuestion, airQuestion});
        QTest::newRow("commands refuse") << QList<B>({yes, yes, yes, yes, no}) << false
                                         << QStringList({stQuestion, defQuestion, sffQuestion, airQuestion,
                                                         cmdQuestion});
        QTest::newRow("sounds refuse") << QList<B>({yes, yes, yes, yes, yes, no}) << false
                                       << QStringList({stQuestion, defQuestion, sffQuestion, airQuestion,
                                                       cmdQuestion, sndQuestion});
    }

    void discardQuestionsInOrder()
    {
        QFETCH(QList<QUserPrompt::Button>, answers);
        QFETCH(bool, closes);
        QFETCH(QStringList, asked);
        // Declared before the project, so it is destroyed after it and is still there for anything
        // the project does while going away.
        ScriptedPrompt prompt;
        QProject project;
        // Every part changed; each text asks under its name.
        project.addState(QStringLiteral("a.cns"))->insertText(QStringLiteral("[Statedef 0]"));
        // The DEF and the commands need titles because their questions quote them; the state file
        // got its title from addState().
        project.definitions->setTitle(QStringLiteral("a.def"));
        project.definitions->insertText(QStringLiteral("[Info]"));
        project.commands->setTitle(QStringLiteral("a.cmd"));
        project.commands->insertText(QStringLiteral("[Command]"));
        project.airText->insertText(QStringLiteral("[Begin Action 0]"));
        // Sprites and sounds have no text to type into, so their changed state is set directly.
        project.sprites->setModified(true);
        project.sounds->setModified(true);

        prompt.answers = answers;
        QCOMPARE(project.canClose(), closes);
        QStringList texts;
        // std::as_const keeps the range-for from detaching, and so copying, the Qt list.
        for (const ScriptedPrompt::Shown &shown : std::as_const(prompt.shown)) {
            QCOMPARE(shown.title, QStringLiteral("Discard changes"));
            texts << shown.text;
        }
        // Asked while the project closes, each question first says which
        // project (here one without name or file).
        for (QString &question : asked)
            question.prepend(QStringLiteral("Closing a project that was never saved.\n\n"));
        // Comparing whole lists catches a missing, an extra and a misplaced question alike.
        QCOMPARE(texts, asked);
    }

    void animationsFollowTheKind_data()
    {
        QTest::addColumn<QString>("def");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("source"); // 0 none, 1 the AIR text, 2 the DEF text

        QTest::newRow("character") << "[Files]\nsprite = a.sff\n" << int(Character) << 1;
        // A [Files] section alone does not decide the kind: with [BGdef] beside it the project is
        // a stage, without it a character.
        QTest::newRow("stage") << "[Files]\n[BGdef]\nspr = a.sff\n" << int(Stage) << 2;
        QTest::newRow("storyboard") << "[SceneDef]\n" << int(Storyboard) << 2;
        // A font has no animations at all, so their source is expected to be null.
        QTest::newRow("font") << "[Def]\nfile = a.sff\n" << int(Font) << 0;
        QTest::newRow("system screens") << "[TitleBGdef]\n" << int(SystemScreen) << 2;
        QTest::newRow("fight HUD") << "[Lifebar]\n" << int(FightFX) << 2;
    }

    void animationsFollowTheKind()
    {
        QFETCH(QString, def);
        QFETCH(int, kind);
        QFETCH(int, source);
        ScriptedPrompt prompt;
        // Held by pointer so that the test can destroy the project at a chosen moment, at its end.
        auto project = std::make_unique<QProject>();
        setDefText(*project, def);
        QCOMPARE(int(project->type()), kind);
        // Indexed by the "source" column, so the order here must match the numbers explained
        // there.
        QSyntaxTextEditor *expected[] = {nullptr, project->airText, project->definitions};
        QCOMPARE(project->animations->source(), expected[source]);

        // Animations that are not the AIR text's ask nothing on closing; the
        // DEF asks for its own edits.
        project->airText->insertText(QStringLiteral("[Begin Action 0]"));
        // Two answers cover the largest case, one question for the DEF and one for the animations.
        prompt.answers = {QUserPrompt::Yes, QUserPrompt::Yes};
        QVERIFY(project->canClose());
        // The DEF's share is read from its own modified flag, not assumed. The AIR edit adds one
        // only for a character (source 1); for a stage (source 2) it adds nothing.
        QCOMPARE(prompt.count(QStringLiteral("question")),
                 (project->definitions->isModified() ? 1 : 0) + (source == 1 ? 1 : 0));

        // Back to a character, and the project goes with its animations
        // wherever they were.
        setDefText(*project, QStringLiteral("[Files]\n"));
        QCOMPARE(project->animations->source(), project->airText);
        // Switching again means the project is destroyed below while its animations come from the
        // DEF, from the AIR text or from nothing, depending on the row.
        setDefText(*project, def);
        addStates(*project, {"A", "B"});
        project.reset();
    }

    void setTypeTellsNobody()
    {
        QProject project;
        int typed = 0;
        connect(project.definitions, &QDefinitions::typeChanged, [&typed] { ++typed; });
        // The kind reaches the DEF model as well, but without typeChanged, so code waiting for
        // that signal does not learn of it.
        project.setType(Stage);
        QCOMPARE(project.type(), Stage);
        QCOMPARE(project.definitions->kind(), Stage);
        QCOMPARE(typed, 0);
        // A stage read from the DEF text takes its animations from the DEF. Setting the kind
        // directly leaves them with the AIR text.
        QCOMPARE(project.animations->source(), project.airText);
    }

    void unansweredQuestions()
    {
        QProject project;
        // Nobody is connected: no name, no version.
        QCOMPARE(emit project.saveFileName(FileSFF, QString()), QString());
        // These signals return a value. With no slot connected, Qt hands back a
        // default-constructed one, so a caller must take an empty name or version 0 as no answer.
        QCOMPARE(emit project.spritesVersionToSave(0x02000100), 0u);
        connect(&project, &QProject::saveFileName, [](QProjectFileType type, const QString &folder) {
            return QStringLiteral("%1/%2").arg(folder).arg(int(type));
        });
        connect(&project, &QProject::spritesVersionToSave, [](quint32) { return quint32(0x01000100); });
        // FileCMD has the value 3, so the lambda joins "/x" and 3 to "/x/3". This shows that both
        // arguments arrive and the result travels back through the signal.
        QCOMPARE(emit project.saveFileName(FileCMD, QStringLiteral("/x")), QStringLiteral("/x/3"));
        QCOMPARE(emit project.spritesVersionToSave(0x02000100), 0x01000100u);
    }

private:
    // No test reads this; it is kept only so that the object exists while projects do.
    std::unique_ptr<ProjectVocabulary> m_vocabulary;
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestProject)
#include "tst_project.moc"
