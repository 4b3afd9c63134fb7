/*
 * Drives the animations editor inside a real main window and checks the outcome in three places:
 * the text document, the model parsed from it and the widgets of the panel. Qt Test calls init()
 * before and cleanup() after each test function and each data row, so every run starts on a newly
 * opened window. A test usually puts its own text in with load(), acts through editor slots, key
 * clicks or actions, and then compares the document or the model. Message boxes and file dialogs
 * are answered from lists placed in m_env->prompt, and modal number dialogs by a timer queued
 * beforehand. Both have to be prepared before the call that asks.
 */
#include "actions/qactionmanager.h"
#include "animationseditorfixture.h"
#include "animations/addanim.h"
#include "animations/animalign.h"
#include "animations/animimport.h"
#include "animations/animedittxt.h"
#include "animations/gtotodlg.h"
#include "animations/qanimationplayer.h"
#include "animations/qanimationseditor.h"
#include "canvas/qsprrender.h"
#include "editor/codeeditorinstall.h"
#include "editor/qtexteditor.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "find/findinstall.h"
#include "organizer/qorganizereditor.h"
#include "testeditors.h"
#include "qproject.h"
#include "shell/mainwindow.h"
#include "scriptedprompt.h"
#include "shellenvironment.h"
#include "spritetestutils.h"
#include "sprites/qsprite.h"
#include "sprites/qsprites.h"
#include "sprites/qspriteseditor.h"
#include "gifdecoder.h"
#include "testpaths.h"
#include "workspace/qanimspriteworkspace.h"
#include "workspace/qtextworkspace.h"
#include "workspace/texteditorfactories.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// Accepts the next modal Number dialog with a value, or cancels it (-1).
void answerNumber(int value)
{
    // The call that opens the dialog blocks in its own event loop, so the answer has to be queued
    // first. The zero timer then fires inside that loop, when the dialog is the active modal
    // widget. If another widget or none is active by then, the answer is dropped without a word.
    QTimer::singleShot(0, [value]() {
        auto *dialog = qobject_cast<GtoToDlg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Any negative number cancels, not just -1, so negative input cannot be tested through
        // this helper.
        if (value < 0) {
            dialog->reject();
            return;
        }
        // The value passes through the spin box, which clamps it to its range before the dialog is
        // accepted.
        dialog->spinBox()->setValue(value);
        dialog->accept();
    });
}

const QString threeFrames = QStringLiteral("[Begin Action 10]\n"
                                           "0,0, 0,0, 5\n"
                                           "0,1, 0,0, -1\n"
                                           "0,2, 0,0, 5\n"
                                           "\n"
                                           "[Begin Action 20]\n"
                                           "1,0, 0,0, 3\n"
                                           "LoopStart\n"
                                           "1,1, 0,0, 3\n");

// Steps playback by hand and notes the player's frame after each tick, so the result has one entry
// per tick and does not depend on how fast the machine is. Playback has to be started by the
// caller.
QList<int> framesOver(QAnimationsEditor *editor, int ticks)
{
    QList<int> out;
    for (int i = 0; i < ticks; ++i) {
        editor->playTick();
        out << editor->player().frame();
    }
    return out;
}

} // namespace

// The fixture is inherited privately and supplies the window, the controller, the editor and the
// scripted environment that the tests reach as m_window, m_c, m_editor and m_env. Qt Test finds
// the tests as private slots and runs them in the order of their declaration. A slot whose name
// ends in _data fills the table for the test of the same name, which then runs once per row.
class TestAnimationsEditor : public QObject, private AnimationsEditorFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void frameTexts();
    void fieldEditsRewriteOneLineAndUndo_data();
    void fieldEditsRewriteOneLineAndUndo();
    void typingIntoAFieldIsOneUndoStep_data();
    void typingIntoAFieldIsOneUndoStep();
    void undoKeysTakeBackWhatAFieldTook_data();
    void undoKeysTakeBackWhatAFieldTook();
    void blendFieldsFollowTheShownFrame();
    void addsDeletesAndDuplicates();
    void numberDialogRanges();
    void editsOneAnimationAsText();
    void textDialogStaysWithItsProject();
    void numberFieldCommitsWhenLeft();
    void addAnimationDialog();
    void replicatesBoxesIntoEveryInstance();
    void copiesBoxesOfThePreviousFrame();
    void clipboardPrefersBoxes();
    void exportsAnimatedGif();
    void alignmentScalesBoxes_data();
    void alignmentScalesBoxes();
    void alignmentAppliesToSelectedAnimations();
    void playerSequences_data();
    void playerSequences();
    void interpolationOnlyOverTime();
    void hostileNumbersInPlayback();
    void playbackThroughTheEditor();
    void playbackStopsWhenTheWindowGoes();
    void undoWhilePlayingLeavesOnlyStopChecked();
    void importDialogChoices();
    void importsFromAnotherProject();
    void importedSpritesAskAboutTakenNumbers_data();
    void importedSpritesAskAboutTakenNumbers();
    void renumberedFramesKeepTheirLines();
    void searchesAnimations_data();
    void searchesAnimations();
    void findsAndReplacesInVisualMode();
    void textModeKeepsItsViewPosition();
    void goToLineAsksTheNumberDialog();
    void editorOnKfm();

private:
    void load(const QString &text);
    QString line(int n) const;

};

// Runs once, ahead of the first init(), so the code editor is installed before any window is
// opened.
void TestAnimationsEditor::initTestCase()
{
    installCodeEditor();
}

// The settings are written in the callback handed to the fixture, so they belong to the
// environment the window is opened with. Deleting is set to go without a confirmation, which keeps
// del() and cut() from using up scripted answers meant for other questions.
void TestAnimationsEditor::init()
{
    openAnimationsWindow([](QEditorFactories &) {
        setting(QStringLiteral("show_organizer")) = true;
        setting(QStringLiteral("confirm_delete")) = false;
    });
    // A failed check inside the fixture's helper only leaves that helper. Without this test init()
    // would go on and use an editor that may not have been made.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_editor->animations());
    QVERIFY(m_editor->document());
}

// Called after a failed test too, and after playbackStopsWhenTheWindowGoes(), which has already
// destroyed the window itself.
void TestAnimationsEditor::cleanup()
{
    closeAnimationsWindow();
}

// Puts a whole new text into the open document and shows its first animation. The model object
// stays the same one across loads, so a test may fetch animations() before calling this, but
// pointers to single animations or frames should be fetched again afterwards.
void TestAnimationsEditor::load(const QString &text)
{
    m_editor->document()->document->setPlainText(text);
    // Undo must end at the loaded text. Several tests call undo() and compare with the text as it
    // was right after loading.
    m_editor->document()->document->clearUndoRedoStacks();
    m_editor->definePos(0);
}

// Counts lines from 0, as QTextDocument numbers its blocks. A number past the end gives an empty
// string, because the invalid block returned for it has no text.
QString TestAnimationsEditor::line(int n) const
{
    return m_editor->document()->document->findBlockByNumber(n).text();
}

// The frame text holds the position, the frame count and the ticks from the start up to and
// including the shown frame. For action 10, frame 1 gives 5 ticks. For frame 3 the sum would run
// over 5, -1 and 5, and the held frame turns the whole total into -1.
void TestAnimationsEditor::frameTexts()
{
    load(threeFrames);
    QSignalSpy pos(m_editor, &QAnimationsEditor::setPosText);
    QSignalSpy frame(m_editor, &QAnimationsEditor::setFramePosText);
    // load() has already shown this animation, but before the spies were connected. Showing it
    // again gives both of them a signal to read, as last() needs a non-empty list.
    m_editor->definePos(0);
    QCOMPARE(pos.last().at(0).toString(), QStringLiteral("1 / 2"));
    QCOMPARE(frame.last().at(0).toString(), QStringLiteral("1 / 3 - 5 ticks"));
    m_editor->frameSelPosChanged(2);
    // A held frame on the way makes the total unbounded.
    QCOMPARE(frame.last().at(0).toString(), QStringLiteral("3 / 3 - -1 ticks"));
    m_editor->nextAnim();
    QCOMPARE(pos.last().at(0).toString(), QStringLiteral("2 / 2"));
    QCOMPARE(frame.last().at(0).toString(), QStringLiteral("1 / 2 - 3 ticks"));
    // The shown frame is remembered per animation.
    m_editor->prevAnim();
    QCOMPARE(frame.last().at(0).toString(), QStringLiteral("3 / 3 - -1 ticks"));
    // Without an animation there is no tick part at all, only the two zeros.
    QCOMPARE(QAnimationsEditor::frameText(nullptr, 0), QStringLiteral("0 / 0"));
}

// Each row names a slot of the editor, the value for it, the line to look at and the text expected
// there. All rows act on frame 1 of action 10, whose line reads 0,1, 0,0, -1 before the edit.
void TestAnimationsEditor::fieldEditsRewriteOneLineAndUndo_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<QString>("expected");
    QTest::newRow("x") << "frameXChanged" << QVariant(7) << 2 << "0,1, 7,0, -1";
    QTest::newRow("y") << "frameYChanged" << QVariant(-4) << 2 << "0,1, 0,-4, -1";
    QTest::newRow("group") << "frameGrpChanged" << QVariant(9) << 2 << "9,1, 0,0, -1";
    QTest::newRow("index") << "frameNumChanged" << QVariant(3) << 2 << "0,3, 0,0, -1";
    QTest::newRow("time") << "frameTimeChanged" << QVariant(12) << 2 << "0,1, 0,0, 12";
    // The flip is a number in which 3 stands for both directions, written as HV. The field is
    // missing from the old line and is appended to it.
    QTest::newRow("flip") << "frameFlipChanged" << QVariant(3) << 2 << "0,1, 0,0, -1, HV";
    QTest::newRow("loop") << "frameLoopChanged" << QVariant(true) << 2 << "LoopStart";
}

void TestAnimationsEditor::fieldEditsRewriteOneLineAndUndo()
{
    QFETCH(QString, slot);
    QFETCH(QVariant, value);
    QFETCH(int, lineNumber);
    QFETCH(QString, expected);
    load(threeFrames);
    m_editor->frameSelPosChanged(1);
    const QString before = m_editor->document()->document->toPlainText();
    const QByteArray name = slot.toLatin1();
    // The slots are called by name through the meta-object system, which matches argument types
    // exactly. A bool slot would not be found with an int argument, so the type held by the
    // variant picks the call.
    if (value.typeId() == QMetaType::Bool)
        QVERIFY(QMetaObject::invokeMethod(m_editor, name.constData(), Q_ARG(bool, value.toBool())));
    else
        QVERIFY(QMetaObject::invokeMethod(m_editor, name.constData(), Q_ARG(int, value.toInt())));
    QCOMPARE(line(lineNumber), expected);
    const QString after = m_editor->document()->document->toPlainText();
    // Exactly one line changed (or one came in).
    QCOMPARE(after.split('\n').size() - before.split('\n').size(), slot == "frameLoopChanged" ? 1 : 0);
    // With the same number of lines before and after, the two texts can be compared line by line.
    // The loop row is left out, since its inserted line shifts all lines below it and they would
    // count as different.
    if (slot != "frameLoopChanged") {
        const QStringList b = before.split('\n'), a = after.split('\n');
        int differing = 0;
        for (int i = 0; i < a.size(); ++i)
            differing += a.at(i) != b.at(i);
        QCOMPARE(differing, 1);
    }
    // One undo has to bring back the full text, including the place where a LoopStart line came
    // in.
    m_editor->undo();
    QCOMPARE(m_editor->document()->document->toPlainText(), before);
}

// Rows give the control's name, the keys typed and a piece of text that must be in the document
// afterwards. Each frame row changes one number in the line of frame 1. The last row is a line
// edit, and the name it writes belongs to the animation, not to the frame.
void TestAnimationsEditor::typingIntoAFieldIsOneUndoStep_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("time") << "air_frame_time" << "12" << "0,1, 0,0, 12";
    QTest::newRow("group") << "air_frame_grp" << "123" << "123,1, 0,0, -1";
    QTest::newRow("index") << "air_frame_num" << "45" << "0,45, 0,0, -1";
    QTest::newRow("x") << "air_frame_xaxis" << "-35" << "0,1, -35,0, -1";
    QTest::newRow("y") << "air_frame_yaxis" << "70" << "0,1, 0,70, -1";
    QTest::newRow("name") << "air_name" << "Walk" << "Walk";
}

// Each key reaches the model at once (the canvas follows the typing), but
// what one field takes from the user is one undo step: typing 12 is never
// undone to a 1 nobody typed.
void TestAnimationsEditor::typingIntoAFieldIsOneUndoStep()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    load(threeFrames);
    m_editor->frameSelPosChanged(1);
    QWidget *widget = m_c->controlWidget(field);
    QVERIFY(widget && widget->isEnabled());
    QTextDocument *text = m_editor->document()->document;
    const QString before = text->toPlainText();
    // Selecting all first makes the first key replace the old value instead of adding to it. A
    // control that is not a line edit is taken to be a spin box without a check, so a row for
    // another kind of widget would need its own branch here.
    const auto typeInto = [&](const QString &keys) {
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            line->selectAll();
        else
            static_cast<QAbstractSpinBox *>(widget)->selectAll();
        QTest::keyClicks(widget, keys);
    };
    typeInto(typed);
    QVERIFY2(text->toPlainText().contains(written), qPrintable(text->toPlainText()));
    // In the time row two keys, 1 and 2, have each written to the document by now. A single undo
    // has to go from 12 straight to the loaded -1.
    m_editor->undo();
    QCOMPARE(text->toPlainText(), before);
    m_editor->redo();
    QVERIFY(text->toPlainText().contains(written));

    // Enter ends the edit: what is typed then is a step of its own.
    QTest::keyClick(widget, Qt::Key_Return);
    const QString first = text->toPlainText();
    typeInto(QStringLiteral("7"));
    QVERIFY(text->toPlainText() != first);
    m_editor->undo();
    QCOMPARE(text->toPlainText(), first);

    // So is an edit of another field, and one of the same field after it.
    auto *time = qobject_cast<QSpinBox *>(m_c->controlWidget(QStringLiteral("air_frame_time")));
    auto *group = qobject_cast<QSpinBox *>(m_c->controlWidget(QStringLiteral("air_frame_grp")));
    QVERIFY(time && group);
    // Three edits follow on one another: time 33, group 9, time 4. The first undo takes back only
    // the 4, although the same field was edited before, and the second takes back the 9. In the
    // time row the line goes from 9,1, 0,0, 4 to 9,1, 0,0, 33 and then to 0,1, 0,0, 33.
    time->selectAll();
    QTest::keyClicks(time, QStringLiteral("33"));
    group->selectAll();
    QTest::keyClicks(group, QStringLiteral("9"));
    const QString both = text->toPlainText();
    time->selectAll();
    QTest::keyClicks(time, QStringLiteral("4"));
    m_editor->undo();
    QCOMPARE(text->toPlainText(), both);
    m_editor->undo();
    QVERIFY(text->toPlainText().contains(QStringLiteral(", 33")));
    QVERIFY(!text->toPlainText().contains(QStringLiteral("9,1,")));

    // After an undo the next key starts a new step, not one joined to a
    // step that was taken back.
    m_editor->undo();
    // The 33 has been undone at this point. If the key 5 were merged into that step, the undo
    // after it would land on some other text than this one.
    const QString undone = text->toPlainText();
    QTest::keyClicks(time, QStringLiteral("5"));
    m_editor->undo();
    QCOMPARE(text->toPlainText(), undone);
}

// Four fields, each left in two ways, make eight rows. Every row types 12 into frame 0 of action
// 10, whose line starts out as 0,0, 0,0, 5, and the expected text differs only in where the 12
// stands.
void TestAnimationsEditor::undoKeysTakeBackWhatAFieldTook_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("leave");
    const struct {
        const char *field;
        const char *written;
    } fields[] = {{"air_frame_time", "0,0, 0,0, 12"}, {"air_frame_xaxis", "0,0, 12,0, 5"},
                  {"air_frame_num", "0,12, 0,0, 5"}, {"air_frame_grp", "12,0, 0,0, 5"}};
    for (const auto &f : fields) {
        QTest::addRow("%s, Tab", f.field) << f.field << f.written << int(Qt::Key_Tab);
        QTest::addRow("%s, Enter", f.field) << f.field << f.written << int(Qt::Key_Return);
    }
}

// As the user meets it in the window: 12 typed into a field and the field
// left (Tab) or taken (Enter); then Ctrl+Z, wherever the focus went, takes
// the whole 12 back in one step, never to a 1 nobody meant; Ctrl+Y brings it
// again, and Edit > Undo in the main window does the same as the key. The
// ticks of the frame follow the time as it is typed.
void TestAnimationsEditor::undoKeysTakeBackWhatAFieldTook()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    QFETCH(int, leave);
    load(threeFrames);
    // As a file just opened: its first edit marks it modified.
    m_editor->document()->document->setModified(false);
    m_window->show();
    // The shortcuts below go to the widget that has the keyboard focus, and a window has to be
    // active for QApplication to report one.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_editor->frameSelPosChanged(0);
    QTextDocument *text = m_editor->document()->document;
    const QString before = text->toPlainText();
    auto *spin = qobject_cast<QSpinBox *>(m_c->controlWidget(field));
    QVERIFY(spin && spin->isVisible() && spin->isEnabled());
    // Remembered from the control itself, so the checks after undo compare the field as well as
    // the document. A field that kept showing 12 over a restored text would be caught.
    const int old = spin->value();
    QSignalSpy ticks(m_editor, &QAnimationsEditor::setFramePosText);
    spin->setFocus(Qt::TabFocusReason);
    spin->selectAll();
    // The value is typed after selectAll(), so 12 replaces what was there. The leaving key goes to
    // the same field right after it.
    QTest::keyClicks(spin, QStringLiteral("12"));
    QTest::keyClick(spin, Qt::Key(leave));
    QVERIFY2(text->toPlainText().contains(written), qPrintable(text->toPlainText()));
    if (field == QLatin1String("air_frame_time")) {
        QVERIFY(!ticks.isEmpty());
        QCOMPARE(ticks.last().at(0).toString(), QStringLiteral("1 / 3 - 12 ticks"));
    }
    // The focus is looked up anew for each shortcut, as Tab may have moved it to another control.
    // A failed check in here leaves only the lambda, but the test is still marked as failed.
    const auto keys = [](Qt::Key key) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key, Qt::ControlModifier);
    };
    keys(Qt::Key_Z);
    QCOMPARE(text->toPlainText(), before);
    QCOMPARE(spin->value(), old);
    // The status text must follow the undo as well as the typing: the first frame is 5 ticks long
    // again.
    if (field == QLatin1String("air_frame_time"))
        QCOMPARE(ticks.last().at(0).toString(), QStringLiteral("1 / 3 - 5 ticks"));
    keys(Qt::Key_Z); // nothing older to take back: the text stays as loaded
    QCOMPARE(text->toPlainText(), before);
    keys(Qt::Key_Y);
    QVERIFY(text->toPlainText().contains(written));
    QCOMPARE(spin->value(), 12);

    // Redo has brought the 12 back, so the menu action has exactly one step to take away and must
    // reach the same text as the shortcut did.
    QAction *undo = m_c->actions()->action(QStringLiteral("edit_undo"));
    QVERIFY(undo);
    undo->trigger();
    QCOMPARE(text->toPlainText(), before);
    QCOMPARE(spin->value(), old);
    // The picture is saved in only one of the eight rows, so the rows do not overwrite it in turn.
    if (QTest::currentDataTag() == QByteArray("air_frame_time, Enter"))
        QVERIFY(m_window->grab().save(screenshotFolder() + QStringLiteral("/animationseditor_fields.png")));
}

// Source and Dest take input for a frame that adds, whichever way it came to
// be shown: by the selector, by choosing its mode, after playback.
void TestAnimationsEditor::blendFieldsFollowTheShownFrame()
{
    // The three frames cover the three cases: frame 0 adds (A), frame 1 subtracts (S) and frame 2
    // has no blending.
    load(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 2, , A\n0,1, 0,0, 2, , S\n0,2, 0,0, 2\n"));
    QWidget *source = m_c->controlWidget(QStringLiteral("air_frame_transsrc"));
    QWidget *dest = m_c->controlWidget(QStringLiteral("air_frame_transdst"));
    auto *mode = qobject_cast<QComboBox *>(m_c->controlWidget(QStringLiteral("air_frame_trans")));
    QVERIFY(source && dest && mode);
    // Compares both alpha fields with the mode that the model holds for the frame, where 1 is
    // addition. Expectations are thus read from the model and not written out for each step.
    const auto enabledFor = [&](int frame) {
        const bool adds = m_editor->animations()->at(0)->frameAt(uint(frame))->blendMode() == 1;
        return source->isEnabled() == adds && dest->isEnabled() == adds;
    };
    // Every path to each frame.
    for (int frame : {0, 1, 2, 1, 0, 2, 0}) {
        m_editor->frameSelPosChanged(frame);
        QVERIFY2(enabledFor(frame), qPrintable(QStringLiteral("frame %1 by the selector").arg(frame)));
    }
    m_editor->definePos(0);
    QVERIFY(enabledFor(0));
    m_editor->frameSelPosChanged(1);
    // Going one frame on and one back ends on frame 1 again, which subtracts, so the fields must
    // be disabled by this path too.
    m_editor->nextFrame();
    m_editor->prevFrame();
    QVERIFY2(enabledFor(1), "subtraction by the frame buttons");
    m_editor->playChanged(true);
    QVERIFY(!source->isEnabled());
    m_editor->stopChanged(true);
    // Playback has moved the shown frame on its own, so the frame to check is asked from the
    // model.
    QVERIFY2(enabledFor(m_editor->animations()->at(0)->currentFrame), "after playback");
    // Choosing the mode: subtraction and none take the alphas away, addition gives them.
    m_editor->frameSelPosChanged(0);
    // The combo box starts on 1, as frame 0 adds. The order 2, 1, 0, 1 makes each choice differ
    // from the one before it. Choosing the index already set would emit no change and test
    // nothing.
    for (int chosen : {2, 1, 0, 1}) {
        mode->setCurrentIndex(chosen);
        QVERIFY2(enabledFor(0), qPrintable(QStringLiteral("mode %1 chosen").arg(chosen)));
    }
    m_editor->undo();
    QVERIFY2(enabledFor(0), "after undo");
}

// An empty document comes first, then threeFrames with two animations. The count after each step
// shows what was added: 2 becomes 3 with a copy under the same number, 4 with a renumbered copy,
// and 3 again after del().
void TestAnimationsEditor::addsDeletesAndDuplicates()
{
    QAnimations *model = m_editor->animations();
    load(QString());
    QCOMPARE(model->count(), 0);
    QSignalSpy enabled(m_editor, &QAnimationsEditor::enabled);
    // Action 0, the standing animation, can be chosen.
    answerNumber(0);
    m_editor->add();
    QCOMPARE(model->count(), 1);
    QCOMPARE(model->at(0)->number(), 0);
    QCOMPARE(model->at(0)->frameCount(), 1);
    // The line a new animation starts with: sprite -1,0 without offset, shown for 10 ticks.
    QCOMPARE(model->at(0)->frameAt(0)->lineText(), QStringLiteral("-1,0, 0,0, 10"));
    // Cancelling the dialog leaves the model as it was.
    answerNumber(-1);
    m_editor->add();
    QCOMPARE(model->count(), 1);

    load(threeFrames);
    // Answering No keeps the number, so two animations are now numbered 10. The copy goes in right
    // behind the shown animation and becomes the current one.
    m_env->prompt->answers = {QUserPrompt::No};
    m_editor->duplicate();
    QCOMPARE(model->count(), 3);
    QCOMPARE(model->currentAnimation, 1);
    QCOMPARE(model->at(1)->number(), 10);
    // With Yes a number dialog follows the question, so both answers are prepared. The source is
    // the copy made above, at index 1, and the new one lands at index 2.
    m_env->prompt->answers = {QUserPrompt::Yes};
    answerNumber(42);
    m_editor->duplicate();
    QCOMPARE(model->at(2)->number(), 42);
    m_editor->del();
    QCOMPARE(model->count(), 3);

    // Deleting the last frame shows the one before it.
    m_editor->definePos(0);
    m_editor->frameSelPosChanged(2);
    m_editor->frameDel();
    QCOMPARE(model->at(0)->frameCount(), 2);
    QCOMPARE(m_editor->shownFrame(), model->at(0)->frameAt(1));
    // The new frame goes in behind the shown one. With frame 1 shown it becomes frame 2, and it is
    // the current frame afterwards.
    m_editor->frameAdd();
    QCOMPARE(model->at(0)->frameCount(), 3);
    QCOMPARE(model->at(0)->currentFrame, 2);
}

// A preset outside the range is moved to the nearer limit and not refused. With minimum 1, presets
// 0 and -5 both show 1, and 200000000 shows the upper limit 99999999. A preset within the range is
// kept.
void TestAnimationsEditor::numberDialogRanges()
{
    struct Case {
        int minimum, preset, shown;
    };
    const Case cases[] = {{1, 0, 1}, {1, -5, 1}, {0, 0, 0}, {1, 12, 12}, {0, 200000000, 99999999}};
    for (const Case &c : cases) {
        // The constructor takes the preset first and the minimum second, the other way round from
        // the fields of Case.
        GtoToDlg dialog(nullptr, c.preset, c.minimum);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Number"));
        QCOMPARE(dialog.value(), c.shown);
    }
}

// Takes the second animation, action 20, through the text dialog. The new text has another number
// and another frame, yet it has to replace the animation in place: the count stays 2 and action 10
// keeps its 3 frames.
void TestAnimationsEditor::editsOneAnimationAsText()
{
    load(threeFrames);
    m_editor->definePos(1);
    m_editor->editText();
    AnimEditTxt *dialog = m_editor->textDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit animation as text"));
    QVERIFY(dialog->text().startsWith(QStringLiteral("[Begin Action 20]\n1,0, 0,0, 3")));
    // Apply hands the text over unchanged and keeps the window open.
    QSignalSpy applied(dialog, &AnimEditTxt::updateFromText);
    // The buttons are reached by their object names: pushButton_2 applies and pushButton closes.
    // Renaming them in the dialog makes these lookups return null.
    auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(apply && close);
    dialog->setText(QStringLiteral("[Begin Action 21]\n2,0, 1,1, 4\n"));
    apply->click();
    QCOMPARE(applied.count(), 1);
    QVERIFY(dialog->isVisible());
    QAnimations *model = m_editor->animations();
    QCOMPARE(model->count(), 2);
    QCOMPARE(model->at(1)->number(), 21);
    QCOMPARE(model->at(1)->frameAt(0)->lineText(), QStringLiteral("2,0, 1,1, 4"));
    QCOMPARE(model->at(0)->frameCount(), 3);
    // One undo step brings the old animation back.
    m_editor->undo();
    QCOMPARE(model->at(1)->number(), 20);
    // An empty text changes nothing; Close says nothing.
    dialog->setText(QStringLiteral("  \n"));
    apply->click();
    QCOMPARE(model->count(), 2);
    close->click();
    // Two signals in all: the first Apply and the one with only white space. The dialog emits for
    // blank text too, so it is the receiving side that leaves the model alone, and Close adds no
    // signal.
    QCOMPARE(applied.count(), 2);
    QVERIFY(!dialog->isVisible());
}

// Opens two projects one after the other and checks that text taken from the first can't be
// written into the second through a dialog that was left over.
void TestAnimationsEditor::textDialogStaysWithItsProject()
{
    REQUIRE_CORPUS();
    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    // Index 2 selects the animations editor, here and in the tests below. m_editor then works on
    // the animations of the current project.
    m_c->setCurrentEditor(2);
    m_editor->definePos(0);
    m_editor->editText();
    AnimEditTxt *dialog = m_editor->textDialog();
    QVERIFY(dialog->isVisible());
    const QString kfmText = dialog->text();
    QVERIFY(kfmText.contains(QStringLiteral("[Begin Action 0]"), Qt::CaseInsensitive));

    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("catwalk/Catwalk.def"))));
    QProject *catwalk = m_c->project();
    QVERIFY(catwalk->animations && catwalk->animations->count() > 0);
    // The dialog went with the project it was opened on.
    QVERIFY(!dialog->isVisible());
    const QString before = catwalk->animations->source()->document->toPlainText();
    // The dialog object still exists although it is hidden. Filling it with the first project's
    // text and clicking Apply would show up in the comparison below if the dialog were still
    // connected to the editor's current model.
    dialog->setText(kfmText);
    auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    QVERIFY(apply);
    apply->click();
    m_c->setCurrentEditor(2);
    QCOMPARE(catwalk->animations->source()->document->toPlainText(), before);
}

// Unlike the frame fields, the animation number is not written key by key. Typing 25 over 10 would
// pass through 2 on the way, and a number passed through could belong to another animation.
void TestAnimationsEditor::numberFieldCommitsWhenLeft()
{
    load(threeFrames);
    m_editor->definePos(0);
    auto *field = qobject_cast<QSpinBox *>(m_c->controlWidget(QStringLiteral("air_number")));
    QVERIFY(field);
    QAnimations *model = m_editor->animations();
    QCOMPARE(field->value(), 10);
    // Typing renumbers nothing until Enter.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("25"));
    QCOMPARE(model->at(0)->number(), 10);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(model->at(0)->number(), 25);
    QCOMPARE(model->count(), 2);
    // One undo step takes the whole number back.
    m_editor->undo();
    QCOMPARE(model->at(0)->number(), 10);
    m_editor->definePos(0);

    // Leaving the field commits too.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("30"));
    QCOMPARE(model->at(0)->number(), 10);
    // The event is sent straight to the field, so the test needs neither an active window nor real
    // keyboard focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
    QCOMPARE(model->at(0)->number(), 30);

    // A number another animation has is refused with a message.
    ScriptedPrompt &prompt = *m_env->prompt;
    // Cleared so that the count below covers this one refusal only.
    prompt.shown.clear();
    // Action 20 is the second animation. The refused entry leaves both numbers alone, puts 30 back
    // into the field and gives exactly one warning, which names the number 20.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("20"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(model->at(0)->number(), 30);
    QCOMPARE(model->at(1)->number(), 20);
    QCOMPARE(field->value(), 30);
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
    QVERIFY(prompt.shown.last().text.contains(QStringLiteral("20")));
}

// The number field ends at 300000, so 400000 is clamped and not refused. Name and time are left as
// the dialog starts them: empty and 0.
void TestAnimationsEditor::addAnimationDialog()
{
    AddAnim dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add animation"));
    auto *number = dialog.findChild<QSpinBox *>(QStringLiteral("number"));
    QVERIFY(number);
    number->setValue(400000);
    const AddAnim::Values v = dialog.values();
    QCOMPARE(v.name, QString());
    QCOMPARE(v.number, 300000);
    QCOMPARE(v.time, 0);
}

void TestAnimationsEditor::replicatesBoxesIntoEveryInstance()
{
    // Sprite 0,0 and sprite 0,1 share one image; 0,1's axis lies 2 further right. Sprite 1,0 is another image.
    QSprites *sprites = m_c->project()->sprites;
    QSprite *s0 = sprites->add();
    s0->setImage(indexedImage(8, 8, 1), Share, false, OwnPalette, QSubItem(1, 1));
    s0->setSubItem(QSubItem(0, 0));
    // Duplicating makes a second sprite at index 1 that refers to the same image record, which is
    // checked below. Finding instances by image, and not by sprite number, depends on that.
    s0->duplicate();
    QSprite *s1 = sprites->at(1);
    s1->setSubItem(QSubItem(0, 1));
    s1->setOffsetX(s0->offsetX() + 2);
    QSprite *other = sprites->add();
    other->setImage(indexedImage(5, 5, 9), Share, false, OwnPalette, QSubItem(1, 1));
    other->setSubItem(QSubItem(1, 0));
    QCOMPARE(s0->imageRecord(), s1->imageRecord());
    // The first frame is the pattern: two Clsn2 boxes and an empty Clsn1 declaration at offset
    // 0,0. The others vary one thing each: an offset with Clsn1 boxes of its own, a flip under
    // default boxes, the shared image under another number, and a different image.
    load(QStringLiteral("[Begin Action 1]\n"
                        "Clsn2: 2\n  Clsn2[0] = 0, 0, 10, 10\n  Clsn2[1] = 1, 1, 2, 2\n"
                        "Clsn1: 0\n"
                        "0,0, 0,0, 3\n"
                        "Clsn1: 1\n  Clsn1[0] = 9, 9, 9, 9\n"
                        "0,0, 5,-3, 3\n"
                        "[Begin Action 2]\n"
                        "Clsn1Default: 1\n  Clsn1Default[0] = 7, 7, 8, 8\n"
                        "0,0, 1,1, 3, H\n"
                        "0,1, 0,0, 3\n"
                        "Clsn2: 1\n  Clsn2[0] = 4, 4, 5, 5\n"
                        "1,0, 0,0, 3\n"));
    const QString before = m_editor->document()->document->toPlainText();
    // The operation asks before it writes, and No must leave the text untouched.
    m_env->prompt->answers = {QUserPrompt::No};
    m_editor->clsnAllInst();
    QCOMPARE(m_editor->document()->document->toPlainText(), before);
    m_env->prompt->answers = {QUserPrompt::Yes};
    m_editor->clsnAllInst();
    QAnimations *model = m_editor->animations();
    struct Expected {
        int animation, frame;
        QList<QRect> clsn2;
    };
    // Boxes are moved by the offset of the target frame, here relative to a pattern frame at 0,0.
    // For offset 5,-3 the box 0,0 to 10,10 becomes 5,-3 to 15,7. The sprite whose axis lies 2
    // further right gets its boxes 2 further left. Each QRect is built from two corners, both of
    // which belong to the box.
    const Expected cases[] = {
        {0, 1, {QRect(QPoint(5, -3), QPoint(15, 7)), QRect(QPoint(6, -2), QPoint(7, -1))}},
        // Flipped: translated, not mirrored.
        {1, 0, {QRect(QPoint(1, 1), QPoint(11, 11)), QRect(QPoint(2, 2), QPoint(3, 3))}},
        // The shared image with its axis 2 further right.
        {1, 1, {QRect(QPoint(-2, 0), QPoint(8, 10)), QRect(QPoint(-1, 1), QPoint(0, 2))}},
    };
    for (const Expected &e : cases) {
        QAnimationFrame *f = model->at(uint(e.animation))->frameAt(uint(e.frame));
        // Kind 1 holds the Clsn2 boxes of a frame. Kinds 0, 2 and 3 are the remaining
        // declarations, which must be absent below.
        QVERIFY(f->boxes(1));
        QList<QRect> got;
        for (int i = 0; i < f->boxes(1)->count(); ++i)
            got << f->boxes(1)->at(uint(i))->rect();
        QCOMPARE(got, e.clsn2);
        // Declarations the shown frame lacks (or holds empty) are gone.
        QVERIFY(!f->boxes(0) && !f->boxes(2) && !f->boxes(3));
    }
    // Another image keeps its own boxes.
    QCOMPARE(model->at(1)->frameAt(2)->boxes(1)->at(0)->rect(), QRect(QPoint(4, 4), QPoint(5, 5)));
    // Frames in two animations were rewritten, yet a single undo has to restore them all.
    m_editor->undo();
    QCOMPARE(m_editor->document()->document->toPlainText(), before);
}

// Frame 0 has a Clsn2 box, frames 1 and 2 have none, and frame 3 has a Clsn1 box. That gives the
// three cases: no previous frame, a previous frame with boxes, and one without.
void TestAnimationsEditor::copiesBoxesOfThePreviousFrame()
{
    load(QStringLiteral("[Begin Action 1]\n"
                        "Clsn2: 1\n  Clsn2[0] = 0, 0, 10, 10\n"
                        "0,0, 0,0, 3\n"
                        "0,1, 0,0, 3\n"
                        "0,2, 0,0, 3\n"
                        "Clsn1: 1\n  Clsn1[0] = 1, 1, 2, 2\n"
                        "0,3, 0,0, 3\n"));
    const QString before = m_editor->document()->document->toPlainText();
    m_editor->clsnPrev(); // the first frame has no previous one
    QCOMPARE(m_editor->document()->document->toPlainText(), before);
    m_editor->frameSelPosChanged(1);
    m_editor->clsnPrev();
    QAnimation *a = m_editor->animations()->at(0);
    QVERIFY(a->frameAt(1)->boxes(1));
    QCOMPARE(a->frameAt(1)->boxes(1)->at(0)->rect(), QRect(QPoint(0, 0), QPoint(10, 10)));
    m_editor->undo();
    QCOMPARE(m_editor->document()->document->toPlainText(), before);
    // A previous frame without boxes leaves the shown frame's own.
    m_editor->frameSelPosChanged(3);
    m_editor->clsnPrev();
    QCOMPARE(m_editor->document()->document->toPlainText(), before);
}

void TestAnimationsEditor::clipboardPrefersBoxes()
{
    load(QStringLiteral("[Begin Action 1]\nClsn2: 1\n  Clsn2[0] = 0, 0, 10, 10\n0,0, 0,0, 3\n"
                        "[Begin Action 2]\n0,0, 0,0, 3\n"));
    QAnimations *model = m_editor->animations();
    // Nothing selected on the canvas: the whole animation goes.
    m_editor->copy();
    // Another animation is shown before pasting, so the place of the copy can be told apart from
    // its source. It goes in behind the shown animation, at index 2, and keeps number 1 although
    // that number is taken.
    m_editor->definePos(1);
    m_editor->paste();
    QCOMPARE(model->count(), 3);
    QCOMPARE(model->currentAnimation, 2);
    QCOMPARE(model->at(2)->number(), 1);
    // Boxes selected on the canvas are copied instead, and pasted into the shown frame.
    m_editor->definePos(0);
    QVERIFY(!m_editor->renderer()->clsnEntries().empty());
    // Selecting one box switches copy() from the animation to the boxes. After the paste the count
    // is still 3, while the frame of action 2, which had no boxes, has gained a Clsn2 declaration.
    m_editor->renderer()->selectClsn(0, false);
    m_editor->copy();
    m_editor->definePos(1);
    m_editor->paste();
    QCOMPARE(model->count(), 3);
    QVERIFY(model->at(1)->frameAt(0)->boxes(1));
    // Here cut() takes the shown animation away as a whole, so 3 animations become 2.
    m_editor->cut();
    QCOMPARE(model->count(), 2);
}

void TestAnimationsEditor::exportsAnimatedGif()
{
    QSprites *sprites = m_c->project()->sprites;
    for (int i = 0; i < 2; ++i) {
        QSprite *s = sprites->add();
        // The two sprites differ in width, 6 and 7, so the exported frames do not all have the
        // same size.
        s->setImage(indexedImage(6 + i, 4, i), Share, false, OwnPalette, QSubItem(1, 1));
        s->setSubItem(QSubItem(0, i));
    }
    load(QStringLiteral("[Begin Action 1]\n"
                        "0,0, 0,0, 6\n"
                        "9,9, 0,0, 4\n" // no such sprite: left out
                        "LoopStart\n"
                        "0,1, 3,0, 10\n"
                        "0,0, 0,0, 3, H\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("walk.gif"));
    m_env->prompt->fileNames = {path};
    m_editor->saveGIF();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith("GIF89a"));
    const GifFile gif = GifDecoder::decode(data);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.images.size(), 3);
    // GIF delays count hundredths of a second, while frame times are ticks of a sixtieth. 6 ticks
    // give 10, 10 ticks give 16.67 and are cut to 16, and 3 ticks give 5. The 4 ticks of the frame
    // without a sprite are not added to a neighbour.
    const int delays[3] = {10, 16, 5};
    // The loop mark belongs to the second picture: LoopStart stands above the frame showing 0,1,
    // which is second once the missing sprite is left out.
    const bool loops[3] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(gif.images.at(i).delay, delays[i]);
        QCOMPARE(gif.images.at(i).loopBefore, loops[i]);
        // Disposal 2 clears a picture to the background before the next one is drawn, so a smaller
        // or shifted frame does not leave parts of the one before it visible.
        QCOMPARE(gif.images.at(i).disposal, 2);
        QCOMPARE(gif.images.at(i).transparent, 0);
    }
    // The folder of a saved file is remembered with the project and offered through gifFolder().
    QCOMPARE(m_c->project()->paths.value(QStringLiteral("gif_path")), QFileInfo(path).absolutePath());
    QCOMPARE(m_editor->gifFolder(), QFileInfo(path).absolutePath());

    // A file that cannot be written is reported, not passed over.
    m_env->prompt->shown.clear();
    // The parent folders do not exist in the temporary directory, so opening the file for writing
    // fails.
    m_env->prompt->fileNames = {dir.filePath(QStringLiteral("missing/folder/walk.gif"))};
    m_editor->saveGIF();
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 1);
    // An empty animation is refused before any file dialog.
    load(QStringLiteral("[Begin Action 1]\n"));
    m_env->prompt->shown.clear();
    m_editor->saveGIF();
    // No save prompt was recorded, so the refusal came before a file name was asked for.
    QCOMPARE(m_env->prompt->count(QStringLiteral("save")), 0);
    QCOMPARE(m_env->prompt->shown.last().text, QStringLiteral("You can't save an empty animation as GIF."));
}

// Left, top, width and height are scaled, and the far corner follows as near corner plus size
// minus 1. At 50 % left -10 becomes -5 and width 20 becomes 10, so right is -5 + 10 - 1 = 4. At
// -100 % left is 10 and width -20, so right is 10 - 20 - 1 = -11.
void TestAnimationsEditor::alignmentScalesBoxes_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QRect>("expected");
    const QRect box(QPoint(-10, -20), QPoint(9, 19)); // 20 x 40 around the axis
    QTest::newRow("50 %") << box << 50 << QRect(QPoint(-5, -10), QPoint(4, 9));
    QTest::newRow("100 %") << box << 100 << box;
    // No size: the right edge falls one short of the left, as the formula gives.
    QTest::newRow("0 %") << box << 0 << QRect(QPoint(0, 0), QPoint(-1, -1));
    QTest::newRow("-100 %") << box << -100 << QRect(QPoint(10, 20), QPoint(-11, -21));
    // Fractions are dropped: 1 halves to 0 and the width 3 halves to 1, which leaves a single
    // pixel at 0,0.
    QTest::newRow("odd width, 50 %") << QRect(QPoint(1, 1), QPoint(3, 3)) << 50 << QRect(QPoint(0, 0), QPoint(0, 0));
}

void TestAnimationsEditor::alignmentScalesBoxes()
{
    QFETCH(QRect, box);
    QFETCH(int, percent);
    QFETCH(QRect, expected);
    QCOMPARE(AnimAlign::scaledBox(box, percent, percent), expected);
}

// The dialog works directly on the model. Only rows selected in its list are changed, so the
// second animation has to keep its offset.
void TestAnimationsEditor::alignmentAppliesToSelectedAnimations()
{
    load(QStringLiteral("[Begin Action 1]\nClsn2: 1\n  Clsn2[0] = -10, -20, 9, 19\n0,0, 0,0, 3\n0,1, 2,2, 3\n"
                        "[Begin Action 2]\n0,0, 0,0, 3\n"));
    const QString before = m_editor->document()->document->toPlainText();
    AnimAlign dialog(nullptr, m_editor->animations());
    QSignalSpy updated(&dialog, &AnimAlign::update);
    auto *apply = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *all = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_5"));
    auto *inverse = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_3"));
    apply->click(); // nothing selected
    QCOMPARE(updated.count(), 0);
    // Select all followed by invert must leave nothing selected. This also gives the test a known
    // start before it picks row 0.
    all->click();
    inverse->click();
    QCOMPARE(dialog.list()->selectionModel()->selectedRows().size(), 0);
    dialog.list()->selectionModel()->select(m_editor->animations()->index(0, 0), QItemSelectionModel::Select);
    dialog.xValue()->setValue(3);
    dialog.yValue()->setValue(-1);
    apply->click();
    QCOMPARE(updated.count(), 1);
    QAnimations *model = m_editor->animations();
    // In the mode the dialog starts with, the values are added to each frame's own offset: 0,0
    // becomes 3,-1 and 2,2 becomes 5,1.
    QCOMPARE(model->at(0)->frameAt(0)->offset(), QPoint(3, -1));
    QCOMPARE(model->at(0)->frameAt(1)->offset(), QPoint(5, 1));
    QCOMPARE(model->at(1)->frameAt(0)->offset(), QPoint(0, 0));
    // In this mode the same two fields are percentages, so 50 and 50 give the result of the 50 %
    // row in alignmentScalesBoxes_data().
    dialog.mode()->setCurrentIndex(AnimAlign::ScaleBoxes);
    dialog.xValue()->setValue(50);
    dialog.yValue()->setValue(50);
    apply->click();
    QCOMPARE(model->at(0)->frameAt(0)->boxes(1)->at(0)->rect(), QRect(QPoint(-5, -10), QPoint(4, 9)));
    // Each Apply is one undo step.
    m_editor->undo();
    m_editor->undo();
    QCOMPARE(m_editor->document()->document->toPlainText(), before);
}

// Each list holds the frame after every single advance(). The first advance() shows the first tick
// of the start frame and does not move past it, so a frame of time 3 appears three times.
void TestAnimationsEditor::playerSequences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("frames");
    QTest::newRow("loop start on frame 1")
        << "[Begin Action 1]\n0,0, 0,0, 3\nLoopStart\n0,1, 0,0, 3\n" << 0
        << QList<int>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("no loop start") << "[Begin Action 1]\n0,0, 0,0, 3\n0,1, 0,0, 3\n" << 0
                                   << QList<int>{0, 0, 0, 1, 1, 1, 0, 0, 0, 1};
    // Playback begins on frame 2, behind the loop mark on frame 1. The first time round it wraps
    // to frame 0, and only after passing the mark does it return to frame 1: 2, 3, 0, 1, 2, 3, 1.
    QTest::newRow("started past the loop start")
        << "[Begin Action 1]\n0,0, 0,0, 1\nLoopStart\n0,1, 0,0, 1\n0,2, 0,0, 1\n0,3, 0,0, 1\n" << 2
        << QList<int>{2, 3, 0, 1, 2, 3, 1, 2, 3, 1};
    QTest::newRow("held last frame") << "[Begin Action 1]\n0,0, 0,0, 2\n0,1, 0,0, -1\n" << 0
                                     << QList<int>{0, 0, 1, 1, 1, 1};
    // A first frame of time 0 is never seen, as playback is on frame 1 from the first tick. The
    // last frame also has time 0 but stays shown and does not wrap.
    QTest::newRow("time 0 at the start") << "[Begin Action 1]\n0,0, 0,0, 0\n0,1, 0,0, 2\n0,2, 0,0, 0\n" << 0
                                         << QList<int>{1, 1, 2, 2, 2};
    QTest::newRow("one frame") << "[Begin Action 1]\n0,0, 0,0, 2\n" << 0 << QList<int>{0, 0, 0, 0};
}

void TestAnimationsEditor::playerSequences()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QList<int>, frames);
    load(text);
    QAnimationPlayer player;
    player.start(m_editor->animations()->at(0), start);
    QList<int> seen;
    for (int i = 0; i < frames.size(); ++i) {
        player.advance();
        seen << player.frame();
    }
    QCOMPARE(seen, frames);
}

void TestAnimationsEditor::interpolationOnlyOverTime()
{
    // The per-tick step is rounded before it is multiplied: 2.5 -> 3.
    load(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 4\nInterpolate Offset\n0,0, 10,0, 4\n"));
    QAnimationPlayer player;
    player.start(m_editor->animations()->at(0), 0);
    QList<int> xs;
    for (int i = 0; i < 5; ++i) {
        player.advance();
        xs << player.drawn().offset.x();
    }
    // Ticks 0 to 3 draw 0 + 3 * tick, that is 0, 3, 6 and 9. The fifth value is the second frame
    // at its own offset 10, so the rounding error ends with the interpolation and is not carried
    // on.
    QCOMPARE(xs, (QList<int>{0, 3, 6, 9, 10}));
    // Negative halves go up as well: -2.5 -> -2.
    load(QStringLiteral("[Begin Action 1]\n0,0, 10,0, 4\nInterpolate Offset\n0,0, 0,0, 4\n"));
    player.start(m_editor->animations()->at(0), 0);
    xs.clear();
    for (int i = 0; i < 5; ++i) {
        player.advance();
        xs << player.drawn().offset.x();
    }
    // A step of -2 gives 10, 8, 6 and 4, and then the next frame's own 0.
    QCOMPARE(xs, (QList<int>{10, 8, 6, 4, 0}));

    // A held frame before an interpolation never extrapolates.
    load(QStringLiteral("[Begin Action 1]\n0,0, 0,0, -1\nInterpolate Offset\n0,0, 10,0, 4\n"));
    player.start(m_editor->animations()->at(0), 0);
    // 50 ticks are far more than the time of either frame. A duration of -1 used as a divisor or a
    // limit would have moved the offset or the frame by then.
    for (int i = 0; i < 50; ++i)
        player.advance();
    QCOMPARE(player.frame(), 0);
    QCOMPARE(player.drawn().offset, QPoint(0, 0));
    QVERIFY(!player.drawn().interpolated);
}

void TestAnimationsEditor::hostileNumbersInPlayback()
{
    // One step of 0.5 rounds up to 1: the last tick would pass the int limit.
    load(QStringLiteral("[Begin Action 1]\n0,0, 2147483645,0, 4\nInterpolate Offset\n0,0, 2147483647,0, 4\n"));
    QAnimationPlayer player;
    player.start(m_editor->animations()->at(0), 0);
    QList<int> xs;
    for (int i = 0; i < 5; ++i) {
        player.advance();
        xs << player.drawn().offset.x();
    }
    QCOMPARE(xs, (QList<int>{2147483645, 2147483646, 2147483647, 2147483647, 2147483647}));

    // Times, offsets, scales and angles at the limits through the editor:
    // the frame text sums wide, playback and the one-pixel moves stay in int.
    QSprites *sprites = m_c->project()->sprites;
    QSprite *s = sprites->add();
    s->setImage(indexedImage(8, 8, 1), Share, false, OwnPalette, QSubItem(1, 1));
    s->setSubItem(QSubItem(0, 0));
    // The extremes are set against each other so that differences overflow too: the x offset goes
    // from the smallest int to the largest, and scale and angle from 1e308 to -1e308 or 1e-308.
    // The third frame has the most negative time.
    load(QStringLiteral("[Begin Action 1]\n"
                        "Clsn2: 1\n  Clsn2[0] = -2147483648, -2147483648, 2147483647, 2147483647\n"
                        "0,0, -2147483648,2147483647, 2147483647, , , 1e308, 1e308, 1e308\n"
                        "Interpolate Offset\nInterpolate Scale\nInterpolate Angle\nInterpolate Blend\n"
                        "0,0, 2147483647,-2147483648, 2147483647, , A, -1e308, 1e-308, -1e308\n"
                        "0,0, 0,0, -2147483648\n"));
    QAnimation *a = m_editor->animations()->at(0);
    QCOMPARE(a->frameCount(), 3);
    // Twice 2147483647 is 4294967294, which no longer fits an int, so the sum has to be kept in a
    // wider type.
    QCOMPARE(QAnimationsEditor::frameText(a, 1), QStringLiteral("2 / 3 - 4294967294 ticks"));
    m_editor->playChanged(true);
    QVERIFY(m_editor->isPlaying());
    // The frames themselves are not compared. Running the ticks is enough to take the
    // interpolation through the extreme values.
    framesOver(m_editor, 30);
    m_editor->stopChanged(true);
    m_editor->frameSelPosChanged(0);
    // Left lowers x and down raises y, and both are at their limit already, so the offset must
    // stay where it is and not wrap round. Right and up are tried on the opposite corner below.
    m_editor->axisLeft();
    m_editor->axisDown();
    QCOMPARE(a->frameAt(0)->offset(), QPoint(INT_MIN, INT_MAX));
    m_editor->frameSelPosChanged(1);
    m_editor->axisRight();
    m_editor->axisUp();
    QCOMPARE(a->frameAt(1)->offset(), QPoint(INT_MAX, INT_MIN));
    // Painting has to cope with the same numbers, including the box that spans the full int range.
    QVERIFY(!m_window->grab().isNull());
}

void TestAnimationsEditor::playbackThroughTheEditor()
{
    load(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 3\nLoopStart\n0,1, 0,0, 3\n"));
    QSignalSpy frameEnabled(m_editor, &QAnimationsEditor::frameEnabled);
    m_editor->playChanged(true);
    QVERIFY(m_editor->isPlaying());
    QCOMPARE(frameEnabled.last().at(0).toBool(), false);
    QCOMPARE(framesOver(m_editor, 9), (QList<int>{0, 0, 0, 1, 1, 1, 1, 1, 1}));
    QCOMPARE(m_editor->shownFrame(), m_editor->animations()->at(0)->frameAt(1));
    // Moving the selector during playback keeps the tick, and the frame still ends.
    m_editor->frameSelPosChanged(0);
    // Frame 0 lasts 3 ticks, so frame 1 must come up again within 4 ticks, whatever tick the
    // selector change fell on.
    const QList<int> after = framesOver(m_editor, 4);
    QVERIFY(after.contains(1));
    // An edit of the model stops playback first.
    m_editor->frameAdd();
    QVERIFY(!m_editor->isPlaying());
    QCOMPARE(frameEnabled.last().at(0).toBool(), true);

    // While it plays the panel and the status bar follow every frame, and
    // the frame fields stay disabled, the blend fields too under a frame
    // that adds; Stop gives them back as the shown frame has them.
    load(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 1\n0,1, 0,0, 2, , A\n0,2, 0,0, 1\n"));
    QAnimation *played = m_editor->animations()->at(0);
    QWidget *group = m_c->controlWidget(QStringLiteral("air_frame_grp"));
    QWidget *source = m_c->controlWidget(QStringLiteral("air_frame_transsrc"));
    auto *number = qobject_cast<QSpinBox *>(m_c->controlWidget(QStringLiteral("air_frame_num")));
    auto *position = qobject_cast<QLabel *>(m_c->controlWidget(QStringLiteral("air_frame_sel_lb")));
    QVERIFY(group && source && number && position);
    m_editor->playChanged(true);
    // One round takes 1 + 2 + 1 = 4 ticks, so 8 ticks show each frame in two rounds, including the
    // return from the last frame to the first.
    for (int tick = 0; tick < 8; ++tick) {
        m_editor->playTick();
        const int shown = m_editor->player().frame();
        QVERIFY(!group->isEnabled());
        QVERIFY2(!source->isEnabled(), qPrintable(QStringLiteral("tick %1").arg(tick)));
        // The sprite index of each frame equals its position in this text, so the shown frame
        // number can be compared with the field directly.
        QCOMPARE(number->value(), shown);
        QCOMPARE(position->text(), QAnimationsEditor::frameText(played, shown));
        QCOMPARE(m_c->statusText(1), QStringLiteral("Action 1, frame %1 of 3").arg(shown + 1));
    }
    // Plays on to the adding frame, since Stop is to be tried on the one frame for which the
    // Source field must be enabled again.
    while (m_editor->player().frame() != 1)
        m_editor->playTick();
    m_editor->stopChanged(true);
    QVERIFY(group->isEnabled());
    QVERIFY(source->isEnabled());

    // The wall clock: 60 ticks a second, counted from the start, never ahead.
    // However late a busy machine lets the loop come back, the next pass
    // runs every tick due since the start.
    load(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 1\n0,1, 0,0, 1\n"));
    // Started just before playback, so this clock runs slightly ahead of the editor's own and the
    // upper bound below is not too tight.
    QElapsedTimer t;
    t.start();
    m_editor->playChanged(true);
    QTest::qWait(500);
    // Half a second makes at least 500 * 60 / 1000 = 30 ticks due. The wait after it lets a slow
    // machine catch up to the ticks due at this moment.
    const qint64 dueBefore = t.elapsed() * 60 / 1000;
    QTRY_VERIFY_WITH_TIMEOUT(m_editor->ticksRun() >= dueBefore, 60000);
    // The tick count is read before the clock. The other way round, ticks run between the two
    // readings could make playback look ahead of time.
    const qint64 ticks = m_editor->ticksRun();
    const qint64 due = t.elapsed() * 60 / 1000;
    QVERIFY2(ticks <= due + 1, qPrintable(QStringLiteral("%1 ticks for %2 due").arg(ticks).arg(due)));
    m_editor->stopChanged(true);
    QVERIFY(!m_editor->isPlaying());
}

// Whatever stops playback (Stop, Undo, an edit), Play is unchecked after it
// and Stop checked, so that the next Play starts again.
void TestAnimationsEditor::undoWhilePlayingLeavesOnlyStopChecked()
{
    load(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 1\n0,1, 0,0, 1\n"));
    // Gives Undo a step to take back. The last check of the test reads the time as 1 again, which
    // shows that Undo did its work and did not merely stop playback.
    m_editor->frameTimeChanged(3);
    QAction *play = m_c->actions()->action(QStringLiteral("air_play"));
    QAction *stop = m_c->actions()->action(QStringLiteral("air_stop"));
    QAction *undo = m_c->actions()->action(QStringLiteral("edit_undo"));
    QVERIFY(play && stop && undo);
    const auto checks = [&]() {
        return QStringLiteral("play %1, stop %2").arg(play->isChecked()).arg(stop->isChecked());
    };
    for (const char *how : {"Stop", "Undo", "an edit"}) {
        // Triggering a checkable action toggles it. If Play had stayed checked after the pass
        // before, this would uncheck it and playback would not start.
        play->trigger();
        QVERIFY(m_editor->isPlaying());
        QCOMPARE(checks(), QStringLiteral("play 1, stop 0"));
        if (how == QLatin1String("Stop"))
            stop->trigger();
        else if (how == QLatin1String("Undo"))
            undo->trigger();
        else
            m_editor->frameAdd();
        QVERIFY2(!m_editor->isPlaying(), how);
        QCOMPARE(checks(), QStringLiteral("play 0, stop 1"));
    }
    QCOMPARE(m_editor->animations()->at(0)->frameAt(0)->time(), 1);
}

void TestAnimationsEditor::playbackStopsWhenTheWindowGoes()
{
    load(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 1\n0,1, 0,0, 1\n"));
    m_editor->playChanged(true);
    QTest::qWait(40);
    QVERIFY(m_editor->isPlaying());
    // Switching editors stops it; closing the window after that is safe.
    m_c->setCurrentEditor(1);
    QVERIFY(!m_editor->isPlaying());
    m_c->setCurrentEditor(2);
    m_editor->playChanged(true);
    // The window is destroyed while playback is running. The wait after it lets the event loop
    // deliver whatever a leftover timer would still send to the destroyed editor.
    m_window.reset();
    QTest::qWait(30);
}

void TestAnimationsEditor::importDialogChoices()
{
    animimport dialog(nullptr, m_c);
    // Only the project being edited is open, and a project is not offered as a source for itself.
    // For the same reason values() returns no source at the end.
    QCOMPARE(dialog.findChild<QListWidget *>(QStringLiteral("projList"))->count(), 0);
    auto *grpFrom = dialog.findChild<QSpinBox *>(QStringLiteral("grpFrom"));
    auto *grpTo = dialog.findChild<QSpinBox *>(QStringLiteral("grpTo"));
    auto *idxFrom = dialog.findChild<QSpinBox *>(QStringLiteral("idxFrom"));
    auto *idxTo = dialog.findChild<QSpinBox *>(QStringLiteral("idxTo"));
    auto *addVal = dialog.findChild<QSpinBox *>(QStringLiteral("addVal"));
    QVERIFY(grpFrom && grpTo && idxFrom && idxTo && addVal);
    QVERIFY(!dialog.values().byGroup);
    grpFrom->setValue(30); // pulls "to" up and chooses Group
    QCOMPARE(grpTo->value(), 30);
    grpTo->setValue(10); // may go below; the values come back in order
    idxFrom->setValue(7);
    idxTo->setValue(3);
    addVal->setValue(5);
    const animimport::Values v = dialog.values();
    // Setting an index range does not by itself choose the option to import only those indexes, so
    // onlyIndexes is still false.
    QVERIFY(v.byGroup && v.add && !v.renumber && !v.onlyIndexes);
    // Each pair comes back in order whichever field held the larger number: group 30 to 10 becomes
    // 10 to 30, and index 7 to 3 becomes 3 to 7.
    QCOMPARE(v.groupFrom, 10);
    QCOMPARE(v.groupTo, 30);
    QCOMPARE(v.indexFrom, 3);
    QCOMPARE(v.indexTo, 7);
    QVERIFY(!v.source);
    dialog.grab().save(screenshotFolder() + QStringLiteral("/animimport.png"));
}

void TestAnimationsEditor::importsFromAnotherProject()
{
    REQUIRE_CORPUS();
    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    QProject *kfm = m_c->project();
    // The new project becomes the current one and is the destination, while kfm stays open as the
    // source.
    m_c->newProject(false);
    QProject *untitled = m_c->project();
    QCOMPARE(m_c->projectCount(), 2);
    QVERIFY(kfm != untitled && untitled->animations);
    m_c->setCurrentEditor(2);
    QVERIFY(m_editor->animations() == untitled->animations);
    // The one other project stands in the list, chosen.
    {
        animimport dialog(nullptr, m_c);
        QVERIFY(dialog.values().source == kfm);
    }
    animimport::Values choice;
    choice.source = untitled; // the destination itself imports nothing
    QCOMPARE(m_editor->importAnimations(choice), 0);
    // The address belongs to no project and must not be read through. The import can only refuse
    // it by comparing the pointer with the projects that are open.
    choice.source = reinterpret_cast<QProject *>(quintptr(0x10)); // no open project
    QCOMPARE(m_editor->importAnimations(choice), 0);

    // Takes the animations numbered 20 to 21, of each only frames 0 and 1, and adds 1000 to their
    // numbers. The result is two animations, 1020 and 1021, with two frames in the one checked
    // below, and their sprites.
    choice.source = kfm;
    choice.byGroup = true;
    choice.groupFrom = 20;
    choice.groupTo = 21;
    choice.onlyIndexes = true;
    choice.indexFrom = 0;
    choice.indexTo = 1;
    choice.renumber = true;
    choice.add = true;
    choice.addValue = 1000;
    choice.importSprites = true;
    QCOMPARE(m_editor->importAnimations(choice), 2);
    QAnimations *model = m_editor->animations();
    QCOMPARE(model->count(), 2);
    QCOMPARE(model->at(0)->number(), 1020);
    QCOMPARE(model->at(1)->number(), 1021);
    QCOMPARE(model->currentAnimation, 0);
    QCOMPARE(model->at(0)->frameCount(), 2);
    const QAnimation *walk = kfm->animations->at(uint(kfm->animations->findByNumber(0, 20)));
    QCOMPARE(model->at(0)->frameAt(1)->lineText(), walk->frameAt(1)->lineText());
    // The walk's boxes come along with its frames.
    QCOMPARE(bool(model->at(0)->frameAt(0)->boxes(1)), bool(walk->frameAt(0)->boxes(1)));
    QSprites *sprites = untitled->sprites;
    QVERIFY(sprites->count() >= 2);
    QVERIFY(sprites->find(0, uint(walk->frameAt(0)->spriteGroup()), uint(walk->frameAt(0)->spriteIndex())) >= 0);
    // Whole animations keep their lines, the header renumbered.
    choice.onlyIndexes = false;
    // With add off, addValue is the new number itself and not an amount: 20 becomes 7. The
    // animation goes in behind the current one, which is at index 0, and so it is found at index
    // 1.
    choice.importSprites = false;
    choice.add = false;
    choice.addValue = 7;
    choice.groupFrom = choice.groupTo = 20;
    QCOMPARE(m_editor->importAnimations(choice), 1);
    QCOMPARE(model->at(1)->number(), 7);
    QCOMPARE(model->at(1)->frameCount(), walk->frameCount());
}

// In the first row 0,0 is taken and moves to 0,1. The source's own 0,1 now collides with that
// newcomer, and as 0,2 is taken as well it goes to 0,3, while 3,0 is free. Yes to all asks once
// for both collisions, a plain Yes asks twice.
void TestAnimationsEditor::importedSpritesAskAboutTakenNumbers_data()
{
    using B = QUserPrompt::Button;
    QTest::addColumn<QList<B>>("answers");
    QTest::addColumn<bool>("firstFrameOnly");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("sprites");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QList<int>>("widths"); // of the pictures the frames show
    // The source shows 0,0, 0,1 and 3,0; the target has 0,0 and 0,2. A
    // sprite given the next free index takes the imported frames along.
    QTest::newRow("next free index to all")
        << QList<B>{QUserPrompt::YesToAll} << false << 1 << QStringList{"0,0", "0,2", "0,1", "0,3", "3,0"}
        << QStringList{"0,1", "0,3", "3,0"} << QList<int>{2, 3, 4};
    QTest::newRow("next free index, one by one")
        << QList<B>{QUserPrompt::Yes, QUserPrompt::Yes} << false << 2 << QStringList{"0,0", "0,2", "0,1", "0,3", "3,0"}
        << QStringList{"0,1", "0,3", "3,0"} << QList<int>{2, 3, 4};
    // Stored as it is, the copy of 0,0 stands behind the target's own one. The frame therefore
    // shows the target's picture, width 10, and not the imported width 2. As 0,1 is still free,
    // there is no second question.
    QTest::newRow("as it is") << QList<B>{QUserPrompt::No} << false << 1
                              << QStringList{"0,0", "0,2", "0,0", "0,1", "3,0"} << QStringList{"0,0", "0,1", "3,0"}
                              << QList<int>{10, 3, 4};
    QTest::newRow("skip") << QList<B>{QUserPrompt::Discard} << false << 1 << QStringList{"0,0", "0,2", "0,1", "3,0"}
                          << QStringList{"0,0", "0,1", "3,0"} << QList<int>{10, 3, 4};
    // With only the first frame imported, 0,0 is the one sprite needed. Skipping it copies
    // nothing, so the target keeps its two sprites.
    QTest::newRow("the one sprite skipped") << QList<B>{QUserPrompt::Discard} << true << 1
                                            << QStringList{"0,0", "0,2"} << QStringList{"0,0"}
                                            << QList<int>{10};
}

// The sprites an imported animation brings along are asked about when the
// archive has their numbers already: the engine shows the first sprite of a
// number, so a copy stored as it is stays hidden.
void TestAnimationsEditor::importedSpritesAskAboutTakenNumbers()
{
    QFETCH(QList<QUserPrompt::Button>, answers);
    QFETCH(bool, firstFrameOnly);
    QFETCH(int, questions);
    QFETCH(QStringList, sprites);
    QFETCH(QStringList, frames);
    QFETCH(QList<int>, widths);
    // Each sprite is one pixel wider than the one before it, so the width alone tells where a
    // picture came from: 2, 3 and 4 are from the source, 10 and 11 from the target.
    const auto addSprites = [](QSprites *to, const QList<QSubItem> &numbers, int width) {
        for (const QSubItem &n : numbers) {
            QSprite *s = to->add();
            s->setImage(indexedImage(width++, 2, 1), Share, false, OwnPalette, QSubItem(1, 1));
            s->setSubItem(n);
        }
    };
    QProject *source = m_c->project();
    addSprites(source->sprites, {{0, 0}, {0, 1}, {3, 0}}, 2);
    load(QStringLiteral("[Begin Action 5]\n0,0, 0,0, 5\n0,1, 0,0, 5\n3,0, 0,0, 5\n"));
    m_c->newProject(false);
    QProject *target = m_c->project();
    m_c->setCurrentEditor(2);
    QVERIFY(m_editor->animations() == target->animations);
    addSprites(target->sprites, {{0, 0}, {0, 2}}, 10);
    // Clears what the setup itself left behind, so the undo count and the modified flag at the end
    // speak for the import only.
    target->sprites->undoStack()->clear();
    target->sprites->setModified(false);

    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.shown.clear();
    prompt.answers = answers;
    animimport::Values choice;
    choice.source = source;
    choice.importSprites = true;
    choice.onlyIndexes = firstFrameOnly;
    QCOMPARE(m_editor->importAnimations(choice), 1);
    QCOMPARE(prompt.count(QStringLiteral("question")), questions);
    // The total equals the number of questions, so no warning or other message came up beside
    // them.
    QCOMPARE(prompt.shown.size(), questions);
    QCOMPARE(prompt.shown.first().title, QStringLiteral("Confict"));
    QCOMPARE(prompt.shown.first().text,
             QStringLiteral("The index 0 of the group 0 is already in use. Do you want to use the next available "
                            "index?\nOtherwise, choose Discard to skip this sprite or No to insert as is."));

    QStringList labels;
    for (const QSprite *s : target->sprites->sprites())
        labels << QStringLiteral("%1,%2").arg(s->itemGroup()).arg(s->itemIndex());
    QCOMPARE(labels, sprites);
    const QAnimation *made = m_editor->animations()->at(0);
    QStringList shown;
    QList<int> widthsShown;
    for (int f = 0; f < made->frameCount(); ++f) {
        const QAnimationFrame *frame = made->frameAt(uint(f));
        shown << QStringLiteral("%1,%2").arg(frame->spriteGroup()).arg(frame->spriteIndex());
        // The text line of the frame has to agree with the numbers in the model, as the text is
        // what gets stored.
        QVERIFY(frame->lineText().startsWith(shown.last() + QLatin1Char(',')));
        // The picture the engine shows for the frame: the first sprite of
        // its number.
        const int at = target->sprites->find(0, uint(frame->spriteGroup()), uint(frame->spriteIndex()));
        QVERIFY(at >= 0);
        widthsShown << target->sprites->at(uint(at))->image(0).width();
    }
    QCOMPARE(shown, frames);
    QCOMPARE(widthsShown, widths);
    // Nothing taken: the sprites are as they were, with no step to undo.
    const bool anyCopied = sprites.size() > 2;
    // The target started with two sprites, so a longer list means that some were copied. However
    // many there were, they make one undo step.
    QCOMPARE(target->sprites->undoStack()->count(), anyCopied ? 1 : 0);
    QCOMPARE(target->sprites->isModified(), anyCopied);
}

// A frame whose sprite took the next free index is the only line that
// changes: its comment, the boxes and the loop above it stay as written.
void TestAnimationsEditor::renumberedFramesKeepTheirLines()
{
    QProject *source = m_c->project();
    for (const QSubItem &n : {QSubItem(0, 0), QSubItem(0, 1)}) {
        QSprite *s = source->sprites->add();
        s->setImage(indexedImage(2, 2, 1), Share, false, OwnPalette, QSubItem(1, 1));
        s->setSubItem(n);
    }
    // Two frames use sprite 0,0 and one uses 0,1. They carry comments written in different ways:
    // after a space, directly behind the flip, and after a tab.
    load(QStringLiteral("[Begin Action 5]\n"
                        "Clsn2Default: 1\n"
                        " Clsn2[0] = -10,0, 10,-60\n"
                        "0,0, 0,0, 5 ; jab\n"
                        "Loopstart\n"
                        "0,0, 0,0, 4, H;again\n"
                        "0,1, 0,0, 3\t; last\n"));
    m_c->newProject(false);
    QProject *target = m_c->project();
    m_c->setCurrentEditor(2);
    // No number is set here. The sprite keeps the one it was made with, and that has to collide
    // with the imported 0,0 for the frames to be renumbered as expected below.
    QSprite *taken = target->sprites->add();
    taken->setImage(indexedImage(3, 2, 1), Share, false, OwnPalette, QSubItem(1, 1));

    m_env->prompt->answers = {QUserPrompt::YesToAll};
    animimport::Values choice;
    choice.source = source;
    choice.importSprites = true;
    QCOMPARE(m_editor->importAnimations(choice), 1);
    // The animation's text separates lines with U+2029, the paragraph separator Qt uses for
    // selected text, so it is turned into line feeds before comparing. The frames of 0,0 now read
    // 0,1 and that of 0,1 reads 0,2. The comment behind the flip gains a space in front, and the
    // tab before the last comment stays.
    QCOMPARE(m_editor->animations()->at(0)->text().replace(QChar(0x2029), QLatin1Char('\n')).trimmed(),
             QStringLiteral("[Begin Action 5]\n"
                            "Clsn2Default: 1\n"
                            " Clsn2[0] = -10,0, 10,-60\n"
                            "0,1, 0,0, 5 ; jab\n"
                            "Loopstart\n"
                            "0,1, 0,0, 4, H ;again\n"
                            "0,2, 0,0, 3\t; last"));
}

namespace {

const QString namedAnimations = QStringLiteral("; stand\n[Begin Action 0]\n0,0, 0,0, 5\n\n"
                                               "; walk\n[Begin Action 20]\n0,0, 0,0, 5\n\n"
                                               "; run 120\n[Begin Action 100]\n0,0, 0,0, 5\n\n"
                                               "[Begin Action 1200]\n0,0, 0,0, 5\n");

// Case sensitivity is passed as off on purpose: the search of animations is expected to ignore
// that option and to tell Walk from walk.
QQuickFindOptions findOptions(bool regExp, bool backward = false, bool circular = false)
{
    return {{FindRegExp, regExp}, {FindCaseSensitive, false}, {FindBackward, backward}, {FindCircular, circular}};
}

} // namespace

// The start is the index the search sets out from, and it is not itself tested: -1 begins before
// the first animation, and 4 behind the last when searching backward. The result is an index, or
// -1 for none.
void TestAnimationsEditor::searchesAnimations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("regExp");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("found");
    // Plain text must equal the whole number, so 20 finds action 20. A name only has to contain
    // the text, which is why 120 finds the animation called run 120.
    QTest::newRow("number as a whole") << "20" << false << false << -1 << 1;
    QTest::newRow("a name containing it") << "120" << false << false << -1 << 2;
    QTest::newRow("fixed text is no part of a number") << "200" << false << false << -1 << -1;
    QTest::newRow("a pattern within a number") << "200" << true << false << -1 << 3;
    QTest::newRow("a pattern within a name") << "^w" << true << false << -1 << 1;
    QTest::newRow("always case-sensitive") << "Walk" << false << false << -1 << -1;
    QTest::newRow("the start is not tested") << "walk" << false << false << 1 << -1;
    QTest::newRow("backward") << "r" << false << true << 3 << 2;
    // Both 0 and 20 match the pattern. Going backward the animation at index 1 is met first.
    QTest::newRow("backward from the end") << "^(0|20)$" << true << true << 4 << 1;
    QTest::newRow("a broken pattern") << "(" << true << false << -1 << -1;
}

void TestAnimationsEditor::searchesAnimations()
{
    QFETCH(QString, text);
    QFETCH(bool, regExp);
    QFETCH(bool, backward);
    QFETCH(int, start);
    QFETCH(int, found);
    load(namedAnimations);
    QCOMPARE(m_editor->searchAnimation(start, text, findOptions(regExp, backward)), found);
}

void TestAnimationsEditor::findsAndReplacesInVisualMode()
{
    load(namedAnimations);
    QAnimations *model = m_editor->animations();
    // The last animation is shown, so a forward search without wrapping has nothing left to look
    // at, and the shown animation must not change.
    m_editor->definePos(3);
    m_editor->find(QStringLiteral("stand"), findOptions(false));
    QCOMPARE(model->currentAnimation, 3);
    QCOMPARE(m_env->prompt->count(QStringLiteral("information")), 1);
    QCOMPARE(m_env->prompt->shown.last().text, QStringLiteral("No animation found!"));
    // Circular: the search starts over at the first animation.
    m_editor->find(QStringLiteral("stand"), findOptions(false, false, true));
    QCOMPARE(model->currentAnimation, 0);
    QCOMPARE(m_editor->shownAnimation(), model->at(0));
    // An empty search text gives the same message as a search without a match, while a broken
    // pattern gives a warning.
    m_editor->find(QString(), findOptions(false));
    QCOMPARE(m_env->prompt->count(QStringLiteral("information")), 2);
    m_editor->find(QStringLiteral("("), findOptions(true));
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 1);

    // One: the shown animation, then on to the next match.
    const QString before = m_editor->document()->document->toPlainText();
    // The shown animation, stand, doesn't match walk. Nothing is replaced and the call only moves
    // on to the match at index 1.
    m_editor->replace(QStringLiteral("walk"), QStringLiteral("stand"), findOptions(false), false);
    QCOMPARE(model->at(0)->name(), QStringLiteral("stand"));
    QCOMPARE(model->at(1)->name(), QStringLiteral("walk"));
    QCOMPARE(model->currentAnimation, 1);
    // The match was in the name, but a replacement of digits sets the number: 20 becomes 120 and
    // the name stays walk. In the next call 120 matches that number, and 120a, being no number,
    // becomes the name.
    m_editor->replace(QStringLiteral("walk"), QStringLiteral("120"), findOptions(false), false);
    QCOMPARE(model->at(1)->number(), 120);
    QCOMPARE(line(5), QStringLiteral("[Begin Action 120]"));
    QCOMPARE(model->at(1)->name(), QStringLiteral("walk"));
    m_editor->replace(QStringLiteral("120"), QStringLiteral("120a"), findOptions(false), false);
    QCOMPARE(model->at(1)->name(), QStringLiteral("120a"));
    QCOMPARE(model->at(1)->number(), 120);
    // The next match is shown.
    QCOMPARE(model->currentAnimation, 2);
    // A replacement of six digits goes into the name and not the number. It replaces the whole
    // name, so nothing of run 120 is left.
    m_editor->replace(QStringLiteral("run"), QStringLiteral("123456"), findOptions(false), false);
    QCOMPARE(model->at(2)->name(), QStringLiteral("123456"));

    // All: every match, one step of undo.
    const QString beforeAll = m_editor->document()->document->toPlainText();
    // All four numbers end in 0: 0, 120, 100 and 1200. The replacement is not a number, so each
    // animation gets the name x.
    m_editor->replace(QStringLiteral("0$"), QStringLiteral("x"), findOptions(true), true);
    QStringList names;
    for (QAnimation *a : model->animations())
        names << a->name();
    QCOMPARE(names, QStringList({"x", "x", "x", "x"}));
    m_editor->undo();
    QCOMPARE(m_editor->document()->document->toPlainText(), beforeAll);
    // Each matching number is replaced as a whole and not just its first digit, so 120, 100 and
    // 1200 all become 7. Replacing all does not refuse numbers that end up the same.
    m_editor->replace(QStringLiteral("^1"), QStringLiteral("7"), findOptions(true), true);
    QList<int> numbers;
    for (QAnimation *a : model->animations())
        numbers << a->number();
    QCOMPARE(numbers, QList<int>({0, 7, 7, 7}));
    QVERIFY(m_editor->document()->document->toPlainText() != before);
}

void TestAnimationsEditor::textModeKeepsItsViewPosition()
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("[Begin Action %1]\n0,0, 0,0, 5\n\n").arg(i);
    load(text);
    m_window->show();
    QAction *textMode = m_c->actions()->action(QStringLiteral("air_text_mode"));
    textMode->trigger();
    // Workspace 0 is the text view and 1 the visual one. The same action switches both ways.
    QCOMPARE(m_editor->workspaceIndex(), 0);
    QTextEditor *view = m_editor->view();
    QCOMPARE(view->document(), m_editor->document()->document);
    QTextCursor cursor(view->document()->findBlockByNumber(100));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    view->setTextCursor(cursor);
    QCOMPARE(m_editor->document()->viewState.line, 100);

    // The visual mode edits and undoes far from there.
    textMode->trigger();
    QCOMPARE(m_editor->workspaceIndex(), 1);
    m_editor->frameXChanged(9);
    m_editor->undo();
    QCOMPARE(line(1), QStringLiteral("0,0, 0,0, 5"));
    textMode->trigger();
    QCOMPARE(view->textCursor().blockNumber(), 100);
    QCOMPARE(view->textCursor().positionInBlock(), 3);

    // Another editor and back.
    m_c->setCurrentEditor(1);
    m_c->setCurrentEditor(2);
    QCOMPARE(view->textCursor().blockNumber(), 100);

    // A frame command moves it to the frame's line.
    m_editor->definePos(2);
    QCOMPARE(view->textCursor().blockNumber(), 7);
    textMode->trigger();
}

void TestAnimationsEditor::goToLineAsksTheNumberDialog()
{
    // The function is set for the class and not for one workspace, so it would outlast this
    // window. It is taken out again at the end of the test.
    QTextWorkspace::setLineAsker(&GtoToDlg::askLine);
    load(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 5\n0,1, 0,0, 5\n0,2, 0,0, 5\n"));
    QTextWorkspace *workspace = m_editor->workspace();
    QTextEditor *view = m_editor->view();
    view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(2)));
    struct Seen {
        QString title;
        int preset = -1, minimum = -1;
    } seen;
    // Works like answerNumber(), but first records how the dialog was set up, because its title,
    // preset and minimum are gone once the call returns.
    const auto answer = [&seen](int value) {
        QTimer::singleShot(0, [&seen, value]() {
            auto *dialog = qobject_cast<GtoToDlg *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = {dialog->windowTitle(), dialog->value(), dialog->spinBox()->minimum()};
            if (value < 0) {
                dialog->reject();
                return;
            }
            dialog->spinBox()->setValue(value);
            dialog->accept();
        });
    };
    answer(2);
    workspace->goToLine();
    QCOMPARE(seen.title, QStringLiteral("Number"));
    QCOMPARE(seen.preset, 3);
    QCOMPARE(seen.minimum, 1);
    QCOMPARE(view->textCursor().blockNumber(), 1);
    // Cancelled: the cursor stays.
    answer(-1);
    workspace->goToLine();
    QCOMPARE(view->textCursor().blockNumber(), 1);
    // Past the end: asked, then the last line.
    m_env->prompt->answers = {QUserPrompt::Yes};
    answer(999);
    workspace->goToLine();
    QCOMPARE(m_env->prompt->count(QStringLiteral("question")), 1);
    QCOMPARE(view->textCursor().blockNumber(), view->document()->blockCount() - 1);
    QTextWorkspace::setLineAsker(nullptr);
}

void TestAnimationsEditor::editorOnKfm()
{
    REQUIRE_CORPUS();
    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    m_c->setCurrentEditor(2);
    QAnimations *model = m_editor->animations();
    QVERIFY(model && model->count() > 50);
    const int walk = model->findByNumber(0, 20);
    QVERIFY(walk >= 0);
    // The action number and the index in the model are different things. findByNumber() turns 20
    // into the index that definePos() and at() take.
    m_editor->definePos(walk);
    m_editor->frameSelPosChanged(2);
    QCOMPARE(m_editor->renderer()->animation(), model->at(uint(walk)));
    QVERIFY(m_editor->renderer()->sprite());
    QVERIFY(!m_editor->renderer()->clsnEntries().empty());
    m_editor->playChanged(true);
    m_window->show();
    // Lets the event loop run so that playback gets on with its ticks before the picture is taken.
    QTest::qWait(120);
    QVERIFY(m_editor->isPlaying());
    m_window->grab().save(screenshotFolder() + QStringLiteral("/animationseditor_kfm_walk.png"));
    m_editor->stopChanged(true);
    m_editor->editText();
    QVERIFY(m_editor->textDialog()->text().contains(QStringLiteral("[Begin Action 20]")));
    QTest::qWait(30);
    m_editor->textDialog()->grab().save(screenshotFolder() + QStringLiteral("/animationseditor_text_dialog.png"));
}

// Creates the application object and runs the tests. The generated moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestAnimationsEditor)
#include "tst_animationseditor.moc"
