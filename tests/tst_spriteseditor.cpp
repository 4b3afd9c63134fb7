/*
 * Drives the sprites editor through its window, dialogs, undo stack and saved files, and checks
 * what an archive, its DEF and the screen hold afterwards. Qt Test runs init() before each test
 * and cleanup() after it, so a test starts from a newly opened window and fills it with ten small
 * sprites, opens a project copied from the corpus, or builds one of its own. Questions and file
 * names are answered by a scripted prompt, modal dialogs by a callback; both have to be queued
 * before the call that asks. Save tests compare the bytes on disk with those read earlier and
 * often open the project a second time, so that the result does not rest on what the window still
 * has in memory.
 */
#include "answerdialog.h"
#include "canvas/qsprrender.h"
#include "organizer/qorganizereditor.h"
#include "testeditors.h"
#include "qproject.h"
#include "shell/mainwindow.h"
#include "shellenvironment.h"
#include "spriteseditorfixture.h"
#include "spritetestutils.h"
#include "sprites/addspr.h"
#include "sprites/delgrp.h"
#include "sprites/grpidxdlg.h"
#include "sprites/orderdlg.h"
#include "palettes/paldlg.h"
#include "items/saveitem.h"
#include "sprites/rengrp.h"
#include "sprites/savespr.h"
#include "sprites/sharedlg.h"
#include "sprites/qspriteseditor.h"
#include "sprites/qspriteseditordata.h"
#include "sprites/qsprites.h"
#include "corpuscopy.h"
#include "core/qmessages.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "testpaths.h"
#include "workspace/qanimspriteworkspace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The (group, index) of the ten-sprite fixture, in list order.
const QSubItem tenSprites[10] = {{5, 0}, {0, 1}, {5, 1}, {5, 0}, {7, 0}, {7, 1}, {8, 0}, {9, 0}, {9, 1}, {10, 0}};

// Gives the "group,index" text of each sprite in list order, the same form that find() and
// replace() match against. Comparing whole lists of these shows order and numbering at once.
QStringList labels(const QSprites *sprites)
{
    QStringList out;
    for (const QSprite *s : sprites->sprites())
        out << QStringLiteral("%1,%2").arg(s->itemGroup()).arg(s->itemIndex());
    return out;
}

// Answers the next modal dialog (the version question) with the given
// choice, or rejects it with -1.
void answerVersionDialog(int choice)
{
    // The timer fires in the event loop that the modal dialog runs, so this has to be called
    // before the action that opens the dialog. Queued afterwards it would come too late: the
    // dialog's exec would still be waiting for an answer.
    QTimer::singleShot(0, [choice]() {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog)
            return;
        // Rejecting stands for a user who closes the question without choosing; the caller then
        // checks that version and modified state stayed as they were.
        if (choice < 0) {
            dialog->reject();
            return;
        }
        // Choice 0 is SFF 1.01, 1 is 2.00 and 2 is 2.01. A dialog of another type is accepted as
        // it stands, without a choice being made.
        if (auto *versions = qobject_cast<SaveSpr *>(dialog))
            versions->choice(choice)->setChecked(true);
        dialog->accept();
    });
}

} // namespace

// Each private slot is a test of its own, and a slot ending in _data supplies the rows for the
// test of the same name. The fixture base brings the window, the editor, the archive and the
// scripted prompt that the tests share.
class TestSpritesEditor : public QObject, private SpritesEditorFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void positionAndInformationTexts();
    void stepsBySpriteAndGroup();
    void onionSkinFollowsTheList();
    void find_data();
    void find();
    void replaceRenumbersOneUndoStepPerSprite();
    void axisEditsRecordOnlyRealChanges();
    void typingIntoAFieldIsOneUndoStep_data();
    void typingIntoAFieldIsOneUndoStep();
    void addsFilesAfterTheCurrentSprite();
    void addWithTheDialogNumbersAroundTakenIndexes();
    void savesAndReopensAsEveryVersion();
    void versionChangeMarksTheArchiveModified();
    void organizerMoves_data();
    void organizerMoves();
    void organizerDeletesInOneStep();
    void deletesAndRenamesGroups();
    void cropsOverARange();
    void changedImageAsksForItsPalette();
    void orderAndSharingDialogs();
    void quietSaveOpensNoOrderDialog();
    void smallDialogs();
    void editorOnKfm();
    void saveAsIsNamedInTheDef();
    void saveAs101NamesEveryPaletteItDrops_data();
    void saveAs101NamesEveryPaletteItDrops();
    void defLineNamingAnotherFileIsAsked_data();
    void defLineNamingAnotherFileIsAsked();
    void undoAfterA101SaveGivesTheArchiveBack();
    void noAtSaveSffWritesNothing();
    void paletteLineNamingAnotherFileIsAsked_data();
    void paletteLineNamingAnotherFileIsAsked();
    void spritesSaveAsksAboutTheDefLine_data();
    void spritesSaveAsksAboutTheDefLine();
    void removedSpriteLineIsAsked();

private:
    // Puts the ten sprites of the table above into the archive, leaving an empty undo stack and
    // the first sprite shown.
    void fillTen();
    QString writePng(const QString &name, int w, int h, int seed);

    // One folder for the whole run, not one per test, so file names used by different tests have
    // to differ unless overwriting is meant. It is removed together with the test object.
    QTemporaryDir m_dir;
};

// Delete confirmation is switched off because tests call del() without queueing an answer. The
// organizer's Delete key still asks, and its test answers that question through the prompt.
void TestSpritesEditor::init()
{
    openSpritesWindow([] { setting(QStringLiteral("show_organizer")) = true; });
    setting(QStringLiteral("confirm_delete")) = false;
}

void TestSpritesEditor::cleanup()
{
    closeSpritesWindow();
}

void TestSpritesEditor::fillTen()
{
    // Width grows with the position, from 4 px for sprite 0 to 13 px for sprite 9, and the seed
    // differs too, so no two sprites hold the same image. Tests use the width to tell which sprite
    // they are looking at.
    for (int i = 0; i < 10; ++i) {
        QSprite *s = m_sprites->add();
        s->setImage(indexedImage(4 + i, 3, i), Share, false, OwnPalette, QSubItem(1, 1));
        s->setSubItem(tenSprites[i]);
    }
    // Building the list records steps of its own. Clearing them lets a test compare the stack's
    // count with the number of edits it makes itself.
    m_sprites->undoStack()->clear();
    m_editor->definePos(0);
}

// Writes an indexed test image into the shared folder and returns its full path, ready for
// addFiles() or the prompt's file names. Width and height serve later as the mark of which file a
// sprite came from.
QString TestSpritesEditor::writePng(const QString &name, int w, int h, int seed)
{
    const QString path = m_dir.filePath(name);
    indexedImage(w, h, seed).save(path);
    return path;
}

void TestSpritesEditor::positionAndInformationTexts()
{
    // An empty archive has no first sprite, so the text reads 0 of 0 and not 1 of 0.
    QCOMPARE(QSpritesEditor::positionText(0, 0), QStringLiteral("0 / 0"));
    QCOMPARE(QSpritesEditor::infoText(nullptr), QStringLiteral("No image"));
    fillTen();
    QSignalSpy pos(m_editor, &QSpritesEditor::setPosText);
    QSignalSpy info(m_editor, &QSpritesEditor::setInfoText);
    m_editor->definePos(3);
    QCOMPARE(pos.last().at(0).toString(), QStringLiteral("4 / 10"));
    // Sprite 3 was made 4 + 3 = 7 px wide, and the position text counts from one, so index 3 reads
    // as 4 of 10.
    QCOMPARE(info.last().at(0).toString(), QStringLiteral("7 x 3 px (8 bit) - unique"));
    // The copy goes in right after the shown sprite and becomes the shown one: index 3 of 10 turns
    // into index 4 of 11. Both now use one image, which is why the text changes from unique to
    // shared.
    m_editor->duplicate();
    QCOMPARE(m_sprites->currentIndex(), 4u);
    QCOMPARE(pos.last().at(0).toString(), QStringLiteral("5 / 11"));
    QCOMPARE(info.last().at(0).toString(), QStringLiteral("7 x 3 px (8 bit) - shared"));
    // Past the end clamps to the last sprite.
    m_editor->definePos(99);
    // There are eleven sprites after the duplicate, so the last index is 10. The renderer is
    // checked as well, since it could still be drawing the sprite shown before.
    QCOMPARE(m_sprites->currentIndex(), 10u);
    QCOMPARE(m_editor->renderer()->sprite(), m_sprites->at(10));
}

void TestSpritesEditor::stepsBySpriteAndGroup()
{
    fillTen();
    m_editor->nextSpr();
    QCOMPARE(m_sprites->currentIndex(), 1u);
    // The first step goes from 1 back to 0, and the second has nowhere to go and must stay there
    // instead of wrapping or running below zero.
    m_editor->prevSpr();
    m_editor->prevSpr();
    QCOMPARE(m_sprites->currentIndex(), 0u);
    m_editor->definePos(4); // 7,0
    // From 7,0 the next group starts at index 6 (8,0); 7,1 at index 5 is passed over because it
    // belongs to the same group.
    m_editor->nextGrp();
    QCOMPARE(m_sprites->currentIndex(), 6u);
    m_editor->definePos(9); // the last group wraps to the first sprite
    m_editor->nextGrp();
    QCOMPARE(m_sprites->currentIndex(), 0u);
    m_editor->prevGrp(); // the first group has none before it
    QCOMPARE(m_sprites->currentIndex(), 0u);
    m_editor->definePos(9);
    // Stepping by sprite stops at the end, unlike stepping by group, which has just wrapped from
    // there to the start.
    m_editor->nextSpr();
    QCOMPARE(m_sprites->currentIndex(), 9u);
    // Page Up on the canvas moves the fields along.
    QSignalSpy group(m_editor, &QSpritesEditor::setGroup);
    // The key goes to the canvas view, not to the editor, so this covers the way back from the
    // workspace. Index 9 moves to 8, which is sprite 9,1, and the group field has to be told 9.
    QTest::keyClick(qobject_cast<QAnimSpriteWorkspace *>(m_c->workspace(1))->view(), Qt::Key_PageUp);
    QCOMPARE(m_sprites->currentIndex(), 8u);
    QCOMPARE(group.last().at(0).toInt(), 9);
}

// Onion skin remembers a position in the list, so it has to stay valid when sprites are deleted
// and must not leak from one project into another.
void TestSpritesEditor::onionSkinFollowsTheList()
{
    fillTen();
    m_editor->definePos(8);
    QSignalSpy text(m_editor, &QSpritesEditor::setOnionText);
    m_editor->onionSkinChanged(true);
    QSpritesEditorData *data = m_editor->editorData();
    QVERIFY(data->onionSkin);
    QCOMPARE(data->onionPosition, 8u);
    // The text shows the position counted from one, then the sprite's own group and index:
    // position 8 is the ninth sprite, numbered 9,1.
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("9 / 10 (9, 1)"));
    // The first delete leaves nine sprites, for which position 8 is still valid. The second leaves
    // eight, so the onion position has to fall back to 7, the new last one.
    m_editor->del();
    m_editor->del();
    QCOMPARE(m_sprites->count(), 8u);
    QCOMPARE(data->onionPosition, 7u);
    // Each archive keeps its own onion state.
    QProject other;
    m_editor->setProject(&other);
    QVERIFY(!m_editor->editorData()->onionSkin);
    // The window's own project is put back before the local one is destroyed at the end of this
    // function, so the editor does not go on referring to a project that is gone.
    m_editor->setProject(m_c->project());
    QVERIFY(m_editor->editorData()->onionSkin);
}

void TestSpritesEditor::find_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("regExp");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("circular");
    QTest::addColumn<int>("found"); // -1: "No sprite found!"; -2: the pattern is refused

    // The search begins after the shown sprite. Sprite 0 is itself 5,0, yet the answer is its twin
    // at index 3.
    QTest::newRow("fixed") << 0 << "5,0" << false << false << false << 3;
    // Without a regular expression the text has to equal the whole label, so "5," does not find
    // "5,0". The regular expression rows below match a part of it.
    QTest::newRow("fixed matches the whole label") << 0 << "5," << false << false << false << -1;
    QTest::newRow("end without circular") << 3 << "5,0" << false << false << false << -1;
    // Nothing follows index 9, so the circular search goes on from the start and finds 5,0 at
    // index 0. The row above has the same text without circular and stops at the end.
    QTest::newRow("circular from the last") << 9 << "5,0" << false << false << true << 0;
    QTest::newRow("circular finds the start's twin") << 3 << "5,0" << false << false << true << 0;
    QTest::newRow("backward") << 9 << "5,0" << false << true << false << 3;
    // The pattern matches 5,0 and 5,1 alike. From index 0 the next of them is 5,1 at index 2,
    // earlier than the 5,0 at index 3.
    QTest::newRow("regular expression") << 0 << "^5," << true << false << false << 2;
    QTest::newRow("regular expression anywhere") << 0 << ",1" << true << false << false << 1;
    // Empty text counts as not found even in a circular search; it must not match every label.
    QTest::newRow("empty text") << 0 << "" << false << false << true << -1;
    QTest::newRow("invalid expression") << 0 << "(5" << true << false << true << -2;
}

// Runs one search from a given start and checks both outcomes: a hit moves the current sprite
// without a message, while a miss or a refused pattern leaves it in place and shows exactly one.
void TestSpritesEditor::find()
{
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(bool, regExp);
    QFETCH(bool, backward);
    QFETCH(bool, circular);
    QFETCH(int, found);
    fillTen();
    m_editor->definePos(from);
    ScriptedPrompt &prompt = *m_env->prompt;
    // Messages kept from earlier calls would upset the counts below, so the list starts empty
    // right before the search.
    prompt.shown.clear();
    const QQuickFindOptions options{{FindRegExp, regExp}, {FindBackward, backward}, {FindCircular, circular}};
    m_editor->find(text, options);
    if (found >= 0) {
        QCOMPARE(int(m_sprites->currentIndex()), found);
        QCOMPARE(prompt.shown.size(), 0);
        return;
    }
    QCOMPARE(int(m_sprites->currentIndex()), from);
    QCOMPARE(prompt.shown.size(), 1);
    // A miss gets a plain notice. A pattern that cannot be compiled gets a warning that quotes it,
    // so the user can tell a wrong expression from an absent sprite.
    if (found == -1) {
        QCOMPARE(prompt.shown.first().text, QStringLiteral("No sprite found!"));
    } else {
        QCOMPARE(prompt.shown.first().kind, QStringLiteral("warning"));
        QVERIFY(prompt.shown.first().text.contains(QStringLiteral("(5")));
    }
}

// The replacement is not pasted into the label as text: "6" sets the group and keeps the index,
// and ",3" sets the index and keeps the group. What does not give valid numbers is left alone
// without an undo step.
void TestSpritesEditor::replaceRenumbersOneUndoStepPerSprite()
{
    fillTen();
    const QStringList before = labels(m_sprites);
    const QQuickFindOptions re{{FindRegExp, true}};
    // "a" is no number, so the three matching sprites keep theirs and nothing is recorded.
    m_editor->replace(QStringLiteral("^5,"), QStringLiteral("a"), re, true);
    QCOMPARE(labels(m_sprites), before);
    QCOMPARE(m_sprites->undoStack()->count(), 0);

    // Sprites 0, 2 and 3 are in group 5, which makes three steps. A single undo then gives back
    // only the last of them, sprite 3, and redo restores the state the following replacements
    // start from.
    m_editor->replace(QStringLiteral("^5,"), QStringLiteral("6"), re, true);
    QCOMPARE(labels(m_sprites).mid(0, 4), QStringList({"6,0", "0,1", "6,1", "6,0"}));
    QCOMPARE(m_sprites->undoStack()->count(), 3);
    m_editor->undo();
    QCOMPARE(labels(m_sprites).mid(0, 4), QStringList({"6,0", "0,1", "6,1", "5,0"}));
    m_editor->redo();

    // 7,0 and 7,1 both become 7,3. Two sprites may carry the same number, so the replacement does
    // not refuse the second.
    m_editor->replace(QStringLiteral("^7,"), QStringLiteral(",3"), re, true);
    QCOMPARE(labels(m_sprites).mid(4, 2), QStringList({"7,3", "7,3"}));

    // One at a time: the current sprite changes, then the next match is shown.
    m_editor->definePos(0);
    m_editor->replace(QStringLiteral("6,0"), QStringLiteral("6,1"), QQuickFindOptions(), false);
    QCOMPARE(m_sprites->at(0)->subItem(), QSubItem(6, 1));
    // Sprite 0 has just become 6,1 and no longer matches. Sprites 1 and 2 are 0,1 and 6,1, so the
    // next 6,0 is at index 3.
    QCOMPARE(m_sprites->currentIndex(), 3u);
    // A group past 65535 is no number an archive can hold.
    m_editor->replace(QStringLiteral("6,0"), QStringLiteral("70000"), QQuickFindOptions(), true);
    QCOMPARE(m_sprites->at(3)->subItem(), QSubItem(6, 0));
}

// Each row names a control and the keys typed into it. The values have several digits, so each is
// made of more than one change to the sprite.
void TestSpritesEditor::typingIntoAFieldIsOneUndoStep_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("axis x") << "spr_xaxis" << "-123";
    QTest::newRow("axis y") << "spr_yaxis" << "45";
    QTest::newRow("group") << "spr_grp" << "5000";
    QTest::newRow("number") << "spr_num" << "12";
}

// Each key changes the sprite at once, but what one field takes from the
// user is one undo step; the next field, or the same one after Enter, is
// another.
void TestSpritesEditor::typingIntoAFieldIsOneUndoStep()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    fillTen();
    m_c->setCurrentEditor(1); // the fields take input once there are sprites
    QSprite *s = m_sprites->at(0);
    // Covers all four numbers a field can change, so the same comparison serves each row and also
    // notices an edit that lands in the wrong one.
    const auto state = [s]() {
        return QStringLiteral("%1,%2 at %3,%4")
            .arg(s->itemGroup())
            .arg(s->itemIndex())
            .arg(s->offsetX())
            .arg(s->offsetY());
    };
    const QString before = state();
    auto *box = qobject_cast<QSpinBox *>(m_c->controlWidget(field));
    QVERIFY(box && box->isEnabled());
    QUndoStack *undo = m_sprites->undoStack();
    // With the old value selected, the first key replaces it; otherwise the digits would be added
    // to what the field already shows.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QCOMPARE(box->value(), typed.toInt());
    QVERIFY(state() != before);
    // Typing 45 gives the sprite 4 and then 45, yet both belong to one step, and the undo below
    // goes back to the value before the first key.
    QCOMPARE(undo->count(), 1);
    m_editor->undo();
    QCOMPARE(state(), before);
    // The typed value is put back and noted, because the two undos further down have to end
    // exactly here.
    m_editor->redo();
    const QString typedState = state();

    // Enter ends the edit; another field is another edit.
    QTest::keyClick(box, Qt::Key_Return);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("7"));
    // An axis field serves as the other one: the y axis when the row tests x, and the x axis for
    // the three remaining rows. It is therefore never the field under test.
    auto *other = qobject_cast<QSpinBox *>(m_c->controlWidget(field == "spr_xaxis" ? "spr_yaxis" : "spr_xaxis"));
    QVERIFY(other);
    other->selectAll();
    QTest::keyClicks(other, QStringLiteral("31"));
    // Three steps: the row's own text, the 7 typed after Enter, and the 31 in the other field.
    // Without the break at Enter the 7 would have joined the first.
    QCOMPARE(undo->count(), 3);
    m_editor->undo();
    m_editor->undo();
    QCOMPARE(state(), typedState);

    // The fields' reports of an alignment are steps of their own, not part
    // of what was just typed.
    if (field == "spr_xaxis" || field == "spr_yaxis") {
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("9"));
        // The index is used rather than the count, because undone steps stay on the stack and
        // count them too. It marks how many are applied right now.
        const int steps = undo->index();
        m_editor->alignTopLeft();
        QVERIFY(undo->index() > steps);
        // An alignment can take one step or two, depending on which axes it changes, so steps are
        // undone until the stack is back at the mark. The field must then still show 9: had the
        // alignment merged with the typing, the 9 would have gone with it.
        while (undo->index() > steps)
            m_editor->undo();
        QCOMPARE(box->value(), 9);
    }
}

// Follows one sprite through axis keys, fields, alignment and dragging, and checks after each that
// a step is recorded only when a value really changes.
void TestSpritesEditor::axisEditsRecordOnlyRealChanges()
{
    fillTen();
    QSprite *s = m_sprites->at(0);
    QUndoStack *undo = m_sprites->undoStack();
    // Moving left raises the axis x by one and moving down lowers y by one, giving (1, 0) and then
    // (1, -1).
    m_editor->axisLeft();
    QCOMPARE(s->offset(), QPoint(1, 0));
    QCOMPARE(undo->count(), 1);
    m_editor->axisDown();
    QCOMPARE(s->offset(), QPoint(1, -1));
    // Values the fields already hold add nothing.
    m_editor->xChanged(1);
    m_editor->yChanged(-1);
    m_editor->grpChanged(5);
    m_editor->numChanged(0);
    // Four reports, no new step: axis (1, -1) and number 5,0 are what the sprite already has. The
    // fields also report values they were merely set to, and without this rule showing a sprite
    // would fill the undo stack.
    QCOMPARE(undo->count(), 2);
    // Aligned with the guide point (0, 0), top-left is axis (0, 0): two steps,
    // then nothing more.
    m_editor->alignTopLeft();
    QCOMPARE(s->offset(), QPoint(0, 0));
    // From (1, -1) both axes change, each as a step of its own, so two become four. The second
    // alignment finds (0, 0) already there.
    QCOMPARE(undo->count(), 4);
    m_editor->alignTopLeft();
    QCOMPARE(undo->count(), 4);
    m_editor->alignBotCenter();
    // Sprite 0 is 4 x 3 px, so its bottom centre is at x = 4 / 2 = 2 and y = 3.
    QCOMPARE(s->offset(), QPoint(2, 3));
    // The axis shows negated with "reverse_spr_axis", and entries are negated back.
    setting(QStringLiteral("reverse_spr_axis")) = true;
    QSignalSpy x(m_editor, &QSpritesEditor::setX);
    m_editor->updateSel();
    // The sprite keeps x = 2 while the field shows -2. Typing 3 then stores -3, so the sign is
    // turned on both ways and the setting changes the display, not the meaning of stored data.
    QCOMPARE(x.last().at(0).toInt(), -2);
    m_editor->xChanged(3);
    QCOMPARE(s->offsetX(), -3);
    setting(QStringLiteral("reverse_spr_axis")) = false;
    // A drag that ends where it began stores nothing.
    QWidget *view = qobject_cast<QAnimSpriteWorkspace *>(m_c->workspace(1))->view();
    // The drag is made of real mouse events at positions taken from the renderer, for which the
    // window is shown first.
    m_window->show();
    // A big sprite whose axis lies outside it, so its cross shields none of it.
    s->setImage(indexedImage(60, 60, 1), Share, false, Ignore, QSubItem());
    s->setOffset(QPoint(-40, -40));
    m_editor->updateSel();
    QSprRender *r = m_editor->renderer();
    const QPoint inside = r->spriteRect().center();
    // Confirms that the press will take hold of the sprite and not of the axis cross; otherwise
    // the drags below would test something else.
    QCOMPARE(r->hitTest(inside), int(QSprRender::HitSprite));
    // Counted only now, because the new image and offset set directly on the sprite may have added
    // steps of their own.
    const int steps = undo->count();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, inside);
    // The pointer goes 6 px away and comes back before the release, so the axis changes during the
    // drag but ends where it was. Only the release decides whether a step is stored.
    QTest::mouseMove(view, inside + QPoint(6, 0));
    QTest::mouseMove(view, inside);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, inside);
    QCOMPARE(undo->count(), steps);
    // The same drag ending elsewhere stores the axis once.
    const QPoint axis = s->offset();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseMove(view, inside + QPoint(6, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, inside + QPoint(6, 0));
    QCOMPARE(undo->count(), steps + 1);
    QVERIFY(s->offset() != axis);
}

// Files added without the dialog go in after the shown sprite as one undo step, and a file that
// fails to load is reported without stopping the others. The same broken file is then given to the
// image replacement.
void TestSpritesEditor::addsFilesAfterTheCurrentSprite()
{
    QVERIFY(m_dir.isValid());
    fillTen();
    m_editor->definePos(4);
    const QString bad = m_dir.filePath(QStringLiteral("broken.png"));
    {
        // The inner scope closes the file, and so writes it out, before it is read. It begins like
        // a PNG but holds no image, so it gets as far as the decoder and fails there.
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG not really");
    }
    // The broken file stands second, between good ones, so the test sees whether the files after
    // it are still added.
    const QStringList files{writePng("a.png", 5, 5, 1), bad, writePng("b.png", 6, 2, 2), writePng("c.png", 3, 3, 3)};
    m_env->prompt->shown.clear();
    // The result counts the sprites made, not the files given: four files, three sprites.
    QCOMPARE(m_editor->addFiles(files, nullptr), 3);
    QCOMPARE(m_sprites->count(), 13u);
    for (uint i = 0; i < 3; ++i)
        QCOMPARE(m_sprites->at(5 + i)->itemIndex(), i);
    // Index 6 holds b.png, known by its width of 6. The broken file took neither a place in the
    // list nor a number, so the three indexes run 0, 1, 2 without a gap.
    QCOMPARE(m_sprites->at(6)->imageProperties().width, quint16(6));
    QCOMPARE(m_sprites->currentIndex(), 7u);
    // The file that did not load is named.
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 1);
    QVERIFY(m_env->prompt->shown.last().text.contains(QStringLiteral("broken.png")));
    // One undo takes out all three sprites, and 7,1 is again the one after 7,0.
    m_editor->undo();
    QCOMPARE(m_sprites->count(), 10u);
    QCOMPARE(labels(m_sprites).at(5), QStringLiteral("7,1"));
    // A new image that does not load changes nothing and names the file.
    const int before = m_sprites->undoStack()->index();
    m_env->prompt->fileNames = {bad};
    m_env->prompt->shown.clear();
    m_editor->openImg();
    QCOMPARE(m_sprites->undoStack()->index(), before);
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 1);
    QVERIFY(m_env->prompt->shown.last().text.contains(QStringLiteral("broken.png")));
    // One that loads replaces the shown sprite's image as one step.
    m_env->prompt->fileNames = {files.at(2)};
    m_env->prompt->answers = {QUserPrompt::No};
    m_editor->openImg();
    QCOMPARE(m_sprites->at(m_sprites->currentIndex())->imageProperties().width, quint16(6));
    QCOMPARE(m_sprites->undoStack()->index(), before + 1);
    m_editor->undo();
    // Nothing that loads: nothing added, nothing recorded.
    const int steps = m_sprites->undoStack()->count();
    // One file cannot be decoded and the other does not exist. With no sprite to add, not even an
    // empty step may be recorded.
    QCOMPARE(m_editor->addFiles({bad, m_dir.filePath(QStringLiteral("missing.png"))}, nullptr), 0);
    QCOMPARE(m_sprites->count(), 10u);
    QCOMPARE(m_sprites->undoStack()->count(), steps);
}

// Adding with options numbers the new sprites by a fixed increment and asks when a number is
// already taken. The second half checks how the options dialog turns its controls into those
// values.
void TestSpritesEditor::addWithTheDialogNumbersAroundTakenIndexes()
{
    fillTen();
    QSprite *a = m_sprites->at(1);
    // Group 0 now holds the indexes 0 and 10, the first two numbers that an increment of ten would
    // use.
    a->setSubItem(QSubItem(0, 0));
    m_sprites->at(2)->setSubItem(QSubItem(0, 10));
    m_editor->definePos(9);
    QAddSpriteOptions options;
    options.oneIncrement = false;
    options.axisPosition = 8;
    m_env->prompt->answers = {QUserPrompt::Yes};
    const QStringList files{writePng("p.png", 61, 100, 1), writePng("q.png", 4, 4, 2)};
    // 0 and 10 are taken, so the first file gets 20 and the second 30. Only the first meets a
    // conflict, hence the single question.
    QCOMPARE(m_editor->addFiles(files, &options), 2);
    QCOMPARE(m_sprites->at(10)->subItem(), QSubItem(0, 20));
    QCOMPARE(m_sprites->at(11)->subItem(), QSubItem(0, 30));
    // Axis position 8 is the bottom centre: 61 / 2 is 30 in whole numbers, and the height gives
    // 100.
    QCOMPARE(m_sprites->at(10)->offset(), QPoint(30, 100));
    QCOMPARE(m_env->prompt->count(QStringLiteral("question")), 1);

    // Discard skips a file; Yes to All answers the later conflicts too.
    m_editor->undo();
    options.oneIncrement = true;
    options.axisPosition = 0;
    m_env->prompt->answers = {QUserPrompt::Discard, QUserPrompt::YesToAll};
    // With 0 and 1 both taken, counting by one finds its first free number at 2.
    m_sprites->at(3)->setSubItem(QSubItem(0, 1));
    const QStringList three{writePng("r.png", 2, 2, 1), writePng("s.png", 2, 2, 2), writePng("t.png", 2, 2, 3)};
    m_env->prompt->shown.clear();
    // Discard drops r.png, and Yes to All for s.png moves it on to 0,2. t.png then follows at 0,3
    // without another question, so three files give two sprites and two questions.
    QCOMPARE(m_editor->addFiles(three, &options), 2);
    QCOMPARE(m_sprites->at(10)->subItem(), QSubItem(0, 2));
    QCOMPARE(m_sprites->at(11)->subItem(), QSubItem(0, 3));
    QCOMPARE(m_sprites->currentIndex(), 11u);
    QCOMPARE(m_env->prompt->count(QStringLiteral("question")), 2);

    // The dialog itself: a preset axis of x 65535 lights bottom-centre.
    AddSpr dialog(nullptr, QSubItem(2, 3), QPoint(65535, 7));
    QAddSpriteOptions v = dialog.values();
    QCOMPARE(int(v.axisPosition), 8);
    // While a position button is lit, the axis follows from the image, so the number field is
    // disabled. It comes back once the button is released.
    QVERIFY(!dialog.axisXBox()->isEnabled());
    QCOMPARE(v.paletteGroup, 2);
    // Buttons count from zero and axisPosition from one, with 0 meaning no button: button 7 gives
    // 8 and button 2 gives 3. Checking one releases the other, yet the lit one can also be
    // switched off by itself.
    dialog.axisButton(2)->setChecked(true);
    QVERIFY(!dialog.axisButton(7)->isChecked());
    QCOMPARE(int(dialog.values().axisPosition), 3);
    dialog.axisButton(2)->setChecked(false);
    QVERIFY(dialog.axisXBox()->isEnabled());
    QCOMPARE(int(dialog.values().axisPosition), 0);
    dialog.paletteChoice()->setCurrentIndex(2);
    dialog.tenIncrement()->setChecked(true);
    v = dialog.values();
    // The palette list counts from zero and the mode from one, so entry 2 gives mode 3.
    QCOMPARE(v.paletteMode, 3u);
    QVERIFY(!v.oneIncrement);
    // The field stops at 65535, the largest group number an archive can hold, as replace() also
    // shows by refusing 70000.
    dialog.groupBox()->setValue(70000);
    QCOMPARE(dialog.values().group, 65535);
    dialog.show();
    dialog.grab().save(screenshotFolder() + QStringLiteral("/spriteseditor_add_dialog.png"));
}

// Saves the same archive in each version in turn, reads each file back and compares. Afterwards it
// checks the two cases in which Save must not write: no changes, and a cancelled version question.
void TestSpritesEditor::savesAndReopensAsEveryVersion()
{
    fillTen();
    // A negative x beside a positive y shows whether the sign of the axis survives each format.
    m_sprites->at(2)->setOffset(QPoint(-7, 12));
    const QStringList before = labels(m_sprites);
    // The choice converts the open archive as well as the file, so the second round starts from a
    // 1.01 archive and the third from a 2.00 one.
    for (int choice : {0, 1, 2}) {
        const QString path = m_dir.filePath(QStringLiteral("out%1.sff").arg(choice));
        m_env->prompt->fileNames = {path};
        answerVersionDialog(choice);
        m_editor->saveAs();
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(!m_sprites->isModified());
        const uint expected[] = {QSprites::Version101, QSprites::Version200, QSprites::Version201};
        QCOMPARE(m_sprites->version(), expected[choice]);

        QProject other;
        // A separate archive reads the file, so labels, axis, palettes and pixels are compared
        // with what is on disk and not with data left in memory.
        QSprites copy(&other, 0, false);
        QVERIFY(copy.fromFile(path, false));
        QCOMPARE(labels(&copy), before);
        QCOMPARE(copy.at(2)->offset(), QPoint(-7, 12));
        QCOMPARE(copy.paletteCount(), m_sprites->paletteCount());
        QCOMPARE(pixelBytes(copy.at(4)->image(0)), pixelBytes(m_sprites->at(4)->image(0)));
    }
    // A save without changes leaves the file alone.
    const QString last = m_sprites->fileName();
    // The saved archive is replaced by a short text under the same name. If Save wrote in spite of
    // there being no changes, the text would be gone.
    QFile::remove(last);
    QFile stamp(last);
    QVERIFY(stamp.open(QIODevice::WriteOnly));
    stamp.write("kept");
    stamp.close();
    m_editor->save();
    QVERIFY(stamp.open(QIODevice::ReadOnly));
    QCOMPARE(stamp.readAll(), QByteArray("kept"));
    stamp.close();
    // Cancelling the version question changes nothing.
    m_sprites->at(0)->setOffsetX(3);
    // Without a file name Save has to ask for the version, which is then rejected. The changed
    // axis makes sure that Save does not return earlier for lack of changes.
    m_sprites->setFileName(QString());
    answerVersionDialog(-1);
    m_editor->save();
    QCOMPARE(m_sprites->version(), uint(QSprites::Version201));
    QVERIFY(m_sprites->isModified());
}

// Choosing another version from the status bar changes no sprite, but the file on disk is then out
// of date. The archive has to count as modified, or the following Save would skip it.
void TestSpritesEditor::versionChangeMarksTheArchiveModified()
{
    fillTen();
    const QString path = m_dir.filePath(QStringLiteral("v.sff"));
    // Gives the archive a file in version 2.01 and a clean state, from which the version change is
    // the only difference.
    QVERIFY(m_sprites->toFile(path, QSprites::Version201, false));
    QVERIFY(!m_sprites->isModified());
    auto *ws = qobject_cast<QAnimSpriteWorkspace *>(m_c->workspace(1));
    answerVersionDialog(0);
    ws->statusClicked();
    QCOMPARE(m_sprites->version(), uint(QSprites::Version101));
    QVERIFY(m_sprites->isModified());
    m_editor->save();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // An SFF header has a 12-byte signature followed by four version bytes, so 16 bytes reach just
    // far enough to include the last of them.
    const QByteArray header = f.read(16);
    QCOMPARE(quint8(header.at(15)), quint8(1)); // the major version byte of 1.01
}

// Opens a real character, searches it and takes a picture of the window. The search is circular,
// so sprite 0,0 is found wherever the current sprite stands.
void TestSpritesEditor::editorOnKfm()
{
    REQUIRE_CORPUS();
    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    m_c->setCurrentEditor(1);
    QSprites *kfm = m_editor->sprites();
    QVERIFY(kfm && kfm->count() > 100);
    QSignalSpy info(m_editor, &QSpritesEditor::setInfoText);
    const QQuickFindOptions none;
    m_editor->find(QStringLiteral("0,0"), {{FindCircular, true}});
    QCOMPARE(kfm->at(kfm->currentIndex())->subItem(), QSubItem(0, 0));
    QVERIFY(info.last().at(0).toString().contains(QStringLiteral("(8 bit)")));
    m_window->show();
    // Lets the event loop run for a moment so that the window is laid out and painted before it is
    // grabbed.
    QTest::qWait(50);
    m_window->grab().save(screenshotFolder() + QStringLiteral("/spriteseditor_kfm.png"));
}

// Sprites > Save as gives the archive a new file that the project then
// saves into: the DEF names it, so that the project opens with the edits made
// after it.
void TestSpritesEditor::saveAsIsNamedInTheDef()
{
    REQUIRE_CORPUS();
    // A private copy of the character's folder, because the test writes into it; the corpus itself
    // stays as it is.
    CorpusCopy dir(QStringLiteral("kfm"));
    QVERIFY(m_c->openProject(dir.filePath(QStringLiteral("kfm.def"))));
    m_c->setCurrentEditor(1);
    QProject *project = m_c->project();
    QSprites *kfm = m_editor->sprites();
    QVERIFY(project && kfm == project->sprites);
    const QString copy10 = dir.filePath(QStringLiteral("copy10.sff"));
    m_env->prompt->fileNames = {copy10};
    // File name and version are both queued before the action runs. Choice 2 keeps the archive at
    // 2.01, so no question about palettes comes between.
    answerVersionDialog(2);
    m_c->actions()->action(QStringLiteral("spr_saveas"))->trigger();
    QCOMPARE(kfm->fileName(), copy10);
    // The name is replaced inside the existing line: the two spaces before the equals sign are
    // still there.
    QVERIFY(project->definitions->text().contains(QLatin1String("sprite  = copy10.sff")));

    // This edit is made after Save as, so it reaches copy10.sff only if the project now saves
    // there. Had the DEF kept the old name, the reopened project would show the axis from before.
    kfm->at(0)->setOffset(QPoint(17, -3));
    m_c->actions()->action(QStringLiteral("file_save"))->trigger();
    QProject reopened;
    QVERIFY(reopened.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
    QCOMPARE(reopened.sprites->fileName(), copy10);
    QCOMPARE(reopened.sprites->at(0)->offset(), QPoint(17, -3));
    QCOMPARE(reopened.fileMessages()->rowCount(), 0);
}

namespace {

// Types over the DEF's line from as the definitions editor does, in one
// undo step of the text.
void retypeDefLine(QProject *project, const QString &from, const QString &to)
{
    // Works on the first place where the text occurs, so callers pass enough of the line, with its
    // exact spacing, to make it the right one.
    const QString text = project->definitions->text();
    const int at = int(text.indexOf(from));
    // A failure here marks the test as failed but returns only from this helper; the test that
    // called it runs on.
    QVERIFY2(at >= 0, qPrintable(from));
    QTextCursor cursor(project->definitions->document);
    cursor.setPosition(at);
    // Selecting the old text and inserting over it changes the document in one step, which one
    // undo of the text takes back.
    cursor.setPosition(at + int(from.size()), QTextCursor::KeepAnchor);
    cursor.insertText(to);
    // The edit went straight into the document, so the hierarchy is updated by hand. The tests
    // read the list of messages right after this call.
    project->definitions->updateHierarchy();
}

// Joins the project's messages into one text, so that a test can look for a sentence in any row
// and print the whole list when it is missing.
QString messagesText(QProject *project)
{
    QStringList rows;
    for (int row = 0; row < project->messages.rowCount(); ++row) {
        uint fileIndex = 0;
        rows << project->messages.at(row, fileIndex).text;
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

void TestSpritesEditor::defLineNamingAnotherFileIsAsked_data()
{
    // How the DEF's line came to name another file than its part's: typed
    // in the definitions editor; typed back to the old name after
    // Sprites > Save as named the copy in the DEF; that naming undone. Then
    // the answer to the question File > Save asks, and whether the file the
    // line names is there.
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("there");
    // The answers are kept as int because the table's column is int; the test turns them back into
    // a prompt button.
    const int yes = QUserPrompt::Yes, no = QUserPrompt::No, cancel = QUserPrompt::Cancel;
    QTest::newRow("sprite typed, open it") << "typed"
                                           << "sprite" << yes << true;
    QTest::newRow("sprite typed, keep the archive's") << "typed"
                                                      << "sprite" << no << true;
    QTest::newRow("sprite typed, cancel") << "typed"
                                          << "sprite" << cancel << true;
    // Here the line names a file that does not exist. Yes cannot open anything then, so it means
    // saving the sprites under the new name.
    QTest::newRow("sprite typed, a new name") << "typed"
                                              << "sprite" << yes << false;
    QTest::newRow("anim typed, open it") << "typed"
                                         << "anim" << yes << true;
    QTest::newRow("anim typed, keep the animations'") << "typed"
                                                      << "anim" << no << true;
    QTest::newRow("anim typed, cancel") << "typed"
                                        << "anim" << cancel << true;
    QTest::newRow("typed back after Save as, keep the copy") << "typed back"
                                                             << "sprite" << no << true;
    QTest::newRow("typed back after Save as, open it") << "typed back"
                                                       << "sprite" << yes << true;
    QTest::newRow("undone after Save as, keep the copy") << "undone"
                                                         << "sprite" << no << true;
    QTest::newRow("undone after Save as, open it") << "undone"
                                                   << "sprite" << yes << true;
    QTest::newRow("undone after Save as, cancel") << "undone"
                                                  << "sprite" << cancel << true;
}

// A part is never saved into a file its DEF no longer names without the user
// knowing: File > Save asks first, naming both files, and the DEF on disk
// then names files that hold what the window shows (or nothing is written).
void TestSpritesEditor::defLineNamingAnotherFileIsAsked()
{
    REQUIRE_CORPUS();
    QFETCH(QString, route);
    QFETCH(QString, part);
    QFETCH(int, answer);
    QFETCH(bool, there);
    CorpusCopy dir(QStringLiteral("kfm"));
    const QString def = dir.filePath(QStringLiteral("kfm.def"));
    QVERIFY(m_c->openProject(def));
    m_c->setCurrentEditor(1);
    QProject *p = m_c->project();
    const bool sprites = part == QLatin1String("sprite");
    const QString ext = sprites ? QStringLiteral("sff") : QStringLiteral("air");
    // The prefixes repeat the spacing of the kfm DEF, where the equals signs are aligned. They
    // have to match it character for character, since both the retyping and the later checks
    // search for them.
    const QString key = sprites ? QStringLiteral("sprite  = ") : QStringLiteral("anim    = ");
    // The held name is the file the part was read from or last saved to, and the named one is what
    // the DEF's line says. All expectations below are built from this pair.
    QString heldName = QStringLiteral("kfm.") + ext;
    QString namedName = QStringLiteral("other.") + ext;
    if (route == QLatin1String("typed")) {
        // The other file is a copy made before the edit, so opening it shows the original axis. In
        // the row without the file nothing is copied, and the name leads nowhere.
        if (there)
            QVERIFY(QFile::copy(dir.filePath(heldName), dir.filePath(namedName)));
        retypeDefLine(p, key + heldName, key + namedName);
    } else {
        m_env->prompt->fileNames = {dir.filePath(QStringLiteral("copy.sff"))};
        answerVersionDialog(2);
        m_c->actions()->action(QStringLiteral("spr_saveas"))->trigger();
        QVERIFY(p->definitions->text().contains(QLatin1String("sprite  = copy.sff")));
        if (route == QLatin1String("typed back"))
            retypeDefLine(p, QStringLiteral("sprite  = copy.sff"), QStringLiteral("sprite  = kfm.sff"));
        else
            p->definitions->document->undo(); // the definitions editor's Undo
        QVERIFY(p->definitions->text().contains(QLatin1String("sprite  = kfm.sff")));
        // After Save as the roles change: the archive goes by copy.sff while the line again says
        // kfm.sff. Undoing the text took back only the DEF, not the file name the archive had been
        // given.
        heldName = QStringLiteral("copy.sff");
        namedName = QStringLiteral("kfm.sff");
    }
    const QString held = dir.filePath(heldName);
    const QString named = dir.filePath(namedName);
    const QString partFile = sprites ? p->sprites->fileName() : p->airText->fileName();
    QCOMPARE(partFile, held);
    const QString kind = sprites ? QStringLiteral("the sprites") : QStringLiteral("the animations");
    // The checks' list says so before anything is saved.
    const QString listed = QStringLiteral("The DEF names \"%1\" for %2, but the project holds %2 of \"%3\"")
                               .arg(namedName, kind, heldName);
    // Read before the save, because a save that settles the difference also clears the message. It
    // is checked only after the question has been examined.
    const bool listedBefore = messagesText(p).contains(listed);

    // An edit the user sees, then File > Save.
    const QPoint moved(17, -3);
    QPoint original;
    if (sprites) {
        original = p->sprites->at(0)->offset();
        p->sprites->at(0)->setOffset(moved);
    } else {
        original = p->animations->at(0)->frameAt(0)->offset();
        p->animations->at(0)->frameAt(0)->setOffset(moved);
    }
    // Reads the axis of the first sprite or of the first animation frame, depending on the part.
    // It takes the project as an argument so that it also works on the one reopened from disk.
    const auto shown = [&](QProject *project) {
        return sprites ? project->sprites->at(0)->offset() : project->animations->at(0)->frameAt(0)->offset();
    };
    const QByteArray defBefore = readAll(def);
    const QByteArray heldBefore = readAll(held);
    const QByteArray namedBefore = there ? readAll(named) : QByteArray();
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.shown.clear();
    QByteArray defWhenAsked;
    // Reads the DEF at the very moment the question appears, which proves that nothing had been
    // written by then. The callback refers to local variables, so it is removed again after the
    // save.
    prompt.onQuestion = [&](const ScriptedPrompt::Shown &) { defWhenAsked = readAll(def); };
    prompt.answers = {QUserPrompt::Button(answer)};
    m_c->actions()->action(QStringLiteral("file_save"))->trigger();
    prompt.onQuestion = nullptr;

    // Asked once, before anything was written, naming both files.
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    const ScriptedPrompt::Shown asked = prompt.shown.first();
    QCOMPARE(asked.title, QStringLiteral("Save project"));
    QVERIFY2(asked.text.startsWith(QStringLiteral("The DEF names \"%1\" for %2, but the project holds %2 of \"%3\".")
                                       .arg(namedName, kind, heldName)),
             qPrintable(asked.text));
    QVERIFY2(asked.text.contains(QStringLiteral("No: keep %1 and set the DEF's line back to it.").arg(heldName)),
             qPrintable(asked.text));
    QCOMPARE(defWhenAsked, defBefore);
    QCOMPARE(prompt.count(QStringLiteral("warning")), 0);
    // The checks' list said so before the save.
    QVERIFY2(listedBefore, qPrintable(listed));

    // Cancel has to leave everything as it was: all three files byte for byte, the unsaved edit in
    // the window, and the DEF's line still naming the other file.
    if (answer == QUserPrompt::Cancel) {
        QCOMPARE(readAll(def), defBefore);
        QCOMPARE(readAll(held), heldBefore);
        QCOMPARE(readAll(named), namedBefore);
        QCOMPARE(shown(p), moved);
        QVERIFY(p->definitions->text().contains(key + namedName));
        return;
    }
    // The DEF on disk names the file that holds what the window shows.
    const QString expectedFile = answer == QUserPrompt::No ? held : named;
    // Only Yes with an existing file drops the edit, because the part is read again from there. No
    // keeps the edit and saves it to the held file; Yes with a missing file saves it under the new
    // name.
    const QPoint expectedShown = answer == QUserPrompt::Yes && there ? original : moved;
    QCOMPARE(sprites ? p->sprites->fileName() : p->airText->fileName(), expectedFile);
    QCOMPARE(shown(p), expectedShown);
    QVERIFY(p->definitions->text().contains(key + QFileInfo(expectedFile).fileName()));
    QVERIFY(readAll(def).contains((key + QFileInfo(expectedFile).fileName()).toUtf8()));
    // The project is opened again from disk, where DEF and part have to agree without help from
    // the window.
    QProject reopened;
    QVERIFY(reopened.fromFile(def, 0, false, false));
    QCOMPARE(sprites ? reopened.sprites->fileName() : reopened.airText->fileName(), expectedFile);
    QCOMPARE(shown(&reopened), expectedShown);
    // The file the part no longer goes by, or the one it was not saved into,
    // is as it was.
    if (answer == QUserPrompt::Yes)
        QCOMPARE(readAll(held), heldBefore);
    else
        QCOMPARE(readAll(named), namedBefore);
    // Once the line and the part agree, the message about them must be gone from the list,
    // whichever of the two was changed.
    QVERIFY2(!messagesText(p).contains(QLatin1String("The DEF names")), qPrintable(messagesText(p)));
}

// One undo after an SFF 1.01 save gives back the archive as it was: its
// palettes, its version, its file and the DEF's line; the next save then
// writes it into that file, in its version, without asking about 1.01.
void TestSpritesEditor::undoAfterA101SaveGivesTheArchiveBack()
{
    REQUIRE_CORPUS();
    CorpusCopy dir(QStringLiteral("kfm"));
    const QString def = dir.filePath(QStringLiteral("kfm.def"));
    QVERIFY(m_c->openProject(def));
    m_c->setCurrentEditor(1);
    QProject *p = m_c->project();
    QSprites *kfm = p->sprites;
    const QString sff = dir.filePath(QStringLiteral("kfm.sff"));
    QCOMPARE(kfm->version(), uint(QSprites::Version201));
    // The state before the save, as a list of strings. Its first entry is left out of the
    // comparison after the undo, because that one tells whether the archive is modified.
    const QStringList before = archiveState(*kfm);
    const uint palettes = kfm->paletteCount();
    // With a single palette there might be nothing for 1.01 to drop, and the comparisons of the
    // palette count would prove nothing.
    QVERIFY(palettes > 1);

    const QString old = dir.filePath(QStringLiteral("kfm101.sff"));
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.answers = {QUserPrompt::Yes}; // "Save SFF": save without the palettes
    prompt.fileNames = {old};
    answerVersionDialog(0);
    m_c->actions()->action(QStringLiteral("spr_saveas"))->trigger();
    QCOMPARE(kfm->version(), uint(QSprites::Version101));
    QCOMPARE(kfm->fileName(), old);
    QVERIFY(kfm->paletteCount() < palettes);
    QVERIFY(p->definitions->text().contains(QLatin1String("sprite  = kfm101.sff")));

    // A single undo has to take back the dropped palettes, the version, the file name and the
    // DEF's line together. If one stayed behind, the next save would write the wrong format or
    // into the wrong file.
    m_c->actions()->action(QStringLiteral("edit_undo"))->trigger();
    // Modified: the undo stack's saved state is the 1.01 file's.
    QCOMPARE(archiveState(*kfm).mid(1), before.mid(1));
    QCOMPARE(kfm->paletteCount(), palettes);
    QCOMPARE(kfm->version(), uint(QSprites::Version201));
    QCOMPARE(kfm->fileName(), sff);
    QVERIFY(p->definitions->text().contains(QLatin1String("sprite  = kfm.sff")));
    QVERIFY2(!messagesText(p).contains(QLatin1String("The DEF names")), qPrintable(messagesText(p)));

    // Redo goes by the 1.01 file again, and the DEF with it.
    m_c->actions()->action(QStringLiteral("edit_redo"))->trigger();
    QCOMPARE(kfm->version(), uint(QSprites::Version101));
    QCOMPARE(kfm->fileName(), old);
    QVERIFY(kfm->paletteCount() < palettes);
    QVERIFY(p->definitions->text().contains(QLatin1String("sprite  = kfm101.sff")));
    // Goes back once more, so the save below starts from the archive as it was, after a full round
    // of undo and redo.
    m_c->actions()->action(QStringLiteral("edit_undo"))->trigger();
    QCOMPARE(kfm->fileName(), sff);

    // The save asks nothing of palettes or 1.01 and writes the archive
    // into the file the DEF names, in its version.
    kfm->at(0)->setOffset(QPoint(5, 6));
    prompt.shown.clear();
    m_c->actions()->action(QStringLiteral("file_save"))->trigger();
    // No box of any kind: neither the palettes, nor the version, nor the file is in doubt any
    // more.
    QCOMPARE(prompt.shown.size(), 0);
    QProject reopened;
    QVERIFY(reopened.fromFile(def, 0, false, false));
    QCOMPARE(reopened.sprites->fileName(), sff);
    QCOMPARE(reopened.sprites->version(), uint(QSprites::Version201));
    QCOMPARE(reopened.sprites->paletteCount(), palettes);
    QCOMPARE(reopened.sprites->at(0)->offset(), QPoint(5, 6));
}

// File > Save of a changed SFF 1.01 archive whose "Save SFF" box is
// answered No writes no file at all, not the DEF alone, and says so.
void TestSpritesEditor::noAtSaveSffWritesNothing()
{
    REQUIRE_CORPUS();
    CorpusCopy dir(QStringLiteral("kfm"));
    const QString def = dir.filePath(QStringLiteral("kfm.def"));
    QVERIFY(m_c->openProject(def));
    m_c->setCurrentEditor(1);
    QProject *p = m_c->project();
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.answers = {QUserPrompt::Yes};
    // Save as is pointed at the archive's own file, which turns kfm.sff into a 1.01 file without
    // changing the DEF's line.
    prompt.fileNames = {dir.filePath(QStringLiteral("kfm.sff"))};
    answerVersionDialog(0);
    m_c->actions()->action(QStringLiteral("spr_saveas"))->trigger();
    QCOMPARE(p->sprites->version(), uint(QSprites::Version101));
    // A palette no sprite uses, which SFF 1.01 cannot keep; and a DEF edit.
    QVERIFY(p->sprites->addPalette(rampColours(3), NewPalette, 5, 5));
    // Both the DEF and the archive now have changes, so writing one without the other would be
    // noticed.
    retypeDefLine(p, QStringLiteral("versiondate = 09,30,2009"), QStringLiteral("versiondate = 10,01,2009"));
    const QByteArray defBefore = readAll(def);
    const QByteArray sffBefore = readAll(dir.filePath(QStringLiteral("kfm.sff")));
    prompt.shown.clear();
    // The order matters, as the prompt hands its answers out one after the other. Both are No, the
    // second being the one that stops the save.
    prompt.answers = {QUserPrompt::No, QUserPrompt::No}; // the palettes question, then "Save SFF"
    m_c->actions()->action(QStringLiteral("file_save"))->trigger();
    // Kind and title are put together in the order shown, so the test can ask whether the box
    // appeared and also which one came last.
    QStringList titles;
    for (const ScriptedPrompt::Shown &shown : std::as_const(prompt.shown))
        titles << shown.kind + QLatin1Char(' ') + shown.title;
    QVERIFY2(titles.contains(QStringLiteral("question Save SFF")), qPrintable(titles.join(QLatin1Char(','))));
    QCOMPARE(titles.last(), QStringLiteral("warning Save project"));
    QCOMPARE(prompt.shown.last().text,
             QStringLiteral("The project was not saved: its SFF file would not be written with the others. Nothing "
                            "was written."));
    QCOMPARE(readAll(def), defBefore);
    QCOMPARE(readAll(dir.filePath(QStringLiteral("kfm.sff"))), sffBefore);
    // Both still count as modified: the failed save must not leave the user believing that the
    // changes are on disk.
    QVERIFY(p->definitions->isModified() && p->sprites->isModified());
}

void TestSpritesEditor::paletteLineNamingAnotherFileIsAsked_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("open the named file") << int(QUserPrompt::Yes);
    QTest::newRow("keep the palette's file") << int(QUserPrompt::No);
}

// A palette line changed in the DEF is asked about when a save writes the
// palettes: the palette 1,2 goes into the file it was read from, or is read
// from the file the line now names, never into that file unasked.
void TestSpritesEditor::paletteLineNamingAnotherFileIsAsked()
{
    REQUIRE_CORPUS();
    QFETCH(int, answer);
    CorpusCopy dir(QStringLiteral("catwalk"));
    const QString def = dir.filePath(QStringLiteral("Catwalk.def"));
    const QString green = dir.filePath(QStringLiteral("Palettes/GreenFill.act"));
    const QString other = dir.filePath(QStringLiteral("Palettes/Other.act"));
    // The other file is a copy of the red palette, so it exists and its colours differ from the
    // green ones. Which file the palette came from can then be told by its colours.
    QVERIFY(writeAll(other, readAll(dir.filePath(QStringLiteral("Palettes/RedFill.act")))));
    QVERIFY(m_c->openProject(def));
    QProject *p = m_c->project();
    QCOMPARE(p->sprites->version(), uint(QSprites::Version101));
    const int k = p->sprites->findPalette(0, 1, 2);
    QVERIFY(k >= 0);
    // The colours are copied, not pointed at, because the save may read the palette again from
    // another file.
    const QRGBPal greenColours = *p->sprites->paletteAt(uint(k))->colorData();
    retypeDefLine(p, QStringLiteral("Palettes/GreenFill.act"), QStringLiteral("Palettes/Other.act"));
    QVERIFY2(messagesText(p).contains(QLatin1String("The DEF names \"Palettes/Other.act\" for the palette 1,2, but the "
                                                    "project holds the palette 1,2 of \"Palettes/GreenFill.act\"")),
             qPrintable(messagesText(p)));
    const QByteArray greenBefore = readAll(green);
    const QByteArray otherBefore = readAll(other);
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.shown.clear();
    // Two questions come, in this order: whether to save the palettes, then which file the changed
    // line means.
    prompt.answers = {QUserPrompt::Yes, QUserPrompt::Button(answer)}; // save the palettes; then the line
    m_c->actions()->action(QStringLiteral("file_save"))->trigger();
    QCOMPARE(prompt.count(QStringLiteral("question")), 2);
    QVERIFY2(
        prompt.shown.at(1).text.startsWith(QLatin1String("The DEF names \"Palettes/Other.act\" for the palette 1,2")),
        qPrintable(prompt.shown.at(1).text));
    // The palette is looked up again by its number instead of using the earlier position, since
    // the save may have changed the list.
    const QRGBPal shown = *p->sprites->paletteAt(uint(p->sprites->findPalette(0, 1, 2)))->colorData();
    if (answer == QUserPrompt::Yes) {
        // Read from the named file, which keeps its colours; the old one is untouched.
        QVERIFY(shown != greenColours);
        QCOMPARE(readAll(green), greenBefore);
        QVERIFY(readAll(def).contains("Palettes/Other.act"));
        // The named file keeps its bytes with both answers: Yes reads from it, and No does not
        // touch it.
        QCOMPARE(readAll(other), otherBefore);
    } else {
        QVERIFY(shown == greenColours);
        QCOMPARE(readAll(other), otherBefore);
        QVERIFY(readAll(def).contains("Palettes/GreenFill.act"));
        QVERIFY(p->definitions->text().contains(QLatin1String("Palettes/GreenFill.act")));
    }
    QVERIFY2(!messagesText(p).contains(QLatin1String("The DEF names")), qPrintable(messagesText(p)));
}

void TestSpritesEditor::spritesSaveAsksAboutTheDefLine_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("open it") << int(QUserPrompt::Yes);
    QTest::newRow("keep the archive's") << int(QUserPrompt::No);
    QTest::newRow("cancel") << int(QUserPrompt::Cancel);
}

// Sprites > Save asks the same question as File > Save about a sprite line
// that names another file: the archive is written only into the file the
// line names once answered.
void TestSpritesEditor::spritesSaveAsksAboutTheDefLine()
{
    REQUIRE_CORPUS();
    QFETCH(int, answer);
    CorpusCopy dir(QStringLiteral("kfm"));
    QVERIFY(m_c->openProject(dir.filePath(QStringLiteral("kfm.def"))));
    m_c->setCurrentEditor(1);
    QProject *p = m_c->project();
    const QString kfm = dir.filePath(QStringLiteral("kfm.sff"));
    const QString other = dir.filePath(QStringLiteral("other.sff"));
    QVERIFY(QFile::copy(kfm, other));
    retypeDefLine(p, QStringLiteral("sprite  = kfm.sff"), QStringLiteral("sprite  = other.sff"));
    // other.sff is a copy made before the edit, so this is the axis it holds and the one the
    // window must show after Yes.
    const QPoint original = p->sprites->at(0)->offset();
    p->sprites->at(0)->setOffset(QPoint(17, -3));
    const QByteArray kfmBefore = readAll(kfm);
    const QByteArray otherBefore = readAll(other);
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.shown.clear();
    prompt.answers = {QUserPrompt::Button(answer)};
    // The action belongs to the sprites alone and does not save the project, yet it has to ask
    // before writing the archive.
    m_c->actions()->action(QStringLiteral("spr_save"))->trigger();
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QVERIFY2(prompt.shown.first().text.startsWith(QLatin1String(
                 "The DEF names \"other.sff\" for the sprites, but the project holds the sprites of \"kfm.sff\".")),
             qPrintable(prompt.shown.first().text));
    // True for all three answers. Yes opens this file, No writes to kfm.sff instead, and Cancel
    // writes nothing.
    QCOMPARE(readAll(other), otherBefore);
    if (answer == QUserPrompt::Yes) {
        QCOMPARE(p->sprites->fileName(), other);
        QCOMPARE(p->sprites->at(0)->offset(), original);
        QCOMPARE(readAll(kfm), kfmBefore);
    } else if (answer == QUserPrompt::No) {
        QVERIFY(p->definitions->text().contains(QLatin1String("sprite  = kfm.sff")));
        // The file is read on its own, without a project or a DEF, to see that the edited axis
        // really reached kfm.sff.
        QSprites written(nullptr, 0, false);
        QVERIFY(written.fromFile(kfm, false));
        QCOMPARE(written.at(0)->offset(), QPoint(17, -3));
    } else {
        QCOMPARE(readAll(kfm), kfmBefore);
        QCOMPARE(p->sprites->at(0)->offset(), QPoint(17, -3));
        QVERIFY(p->definitions->text().contains(QLatin1String("sprite  = other.sff")));
    }
}

// The sprite line deleted in the definitions editor: File > Save asks before
// it writes, Cancel leaves every file as it was, No puts the line back.
void TestSpritesEditor::removedSpriteLineIsAsked()
{
    REQUIRE_CORPUS();
    CorpusCopy dir(QStringLiteral("kfm"));
    const QString def = dir.filePath(QStringLiteral("kfm.def"));
    QVERIFY(m_c->openProject(def));
    m_c->setCurrentEditor(1);
    QProject *p = m_c->project();
    // The line becomes an empty comment, so the DEF has no sprite entry at all, which is a
    // different case from one with another name.
    retypeDefLine(p, QStringLiteral("sprite  = kfm.sff"), QStringLiteral(";"));
    const QString warning = QStringLiteral("The DEF names no file for the sprites, but the project holds the sprites "
                                           "of \"kfm.sff\"");
    QVERIFY2(messagesText(p).contains(warning), qPrintable(messagesText(p)));
    p->sprites->at(0)->setOffset(QPoint(17, -3));
    // Names and contents of all files in the folder are recorded, so an additional file would be
    // noticed as well as a changed one.
    QStringList files = filesBelow(dir.path());
    QList<QByteArray> before;
    for (const QString &file : std::as_const(files))
        before << readAll(dir.filePath(file));
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.shown.clear();
    prompt.answers = {QUserPrompt::Cancel};
    m_c->actions()->action(QStringLiteral("file_save"))->trigger();
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QVERIFY2(prompt.shown.first().text.startsWith(warning), qPrintable(prompt.shown.first().text));
    QCOMPARE(filesBelow(dir.path()), files);
    for (int i = 0; i < files.size(); ++i)
        QVERIFY2(readAll(dir.filePath(files.at(i))) == before.at(i), qPrintable(files.at(i)));

    prompt.shown.clear();
    prompt.answers = {QUserPrompt::No};
    m_c->actions()->action(QStringLiteral("file_save"))->trigger();
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    // The line is written anew, with one space before the equals sign where the original had two,
    // so the search text differs from the one used above.
    QVERIFY(readAll(def).contains("sprite = kfm.sff"));
    QVERIFY2(!messagesText(p).contains(QLatin1String("The DEF names")), qPrintable(messagesText(p)));
    QProject reopened;
    QVERIFY(reopened.fromFile(def, 0, false, false));
    QCOMPARE(reopened.sprites->at(0)->offset(), QPoint(17, -3));
}

void TestSpritesEditor::saveAs101NamesEveryPaletteItDrops_data()
{
    QTest::addColumn<QString>("paletteLines");
    QTest::addColumn<QString>("named");
    // The twelve palettes 1,2 to 1,13 have no sprite using them and no file in the DEF, so all of
    // them are listed. 1,1 is missing from the list because the sprites use it.
    QTest::newRow("the DEF names no palette file")
        << QString() << "1,2, 1,3, 1,4, 1,5, 1,6, 1,7, 1,8, 1,9, 1,10, 1,11, 1,12, 1,13";
    // pal2 and pal7 give 1,2 and 1,7 a file to live in, so those two are no longer listed. 1,13
    // stays, being outside the range 1,1 to 1,12.
    QTest::newRow("the DEF names two") << "pal2 = b.act\npal7 = g.act\n"
                                       << "1,3, 1,4, 1,5, 1,6, 1,8, 1,9, 1,10, 1,11, 1,12, 1,13";
}

// An SFF 1.01 file holds only the palettes its sprites use; a character's
// others 1,1 to 1,12 live on in the palette files its DEF names. Saving a
// 2.01 character as 1.01 names, before anything is written, every palette
// that goes: No writes nothing and changes nothing, Yes saves without them.
void TestSpritesEditor::saveAs101NamesEveryPaletteItDrops()
{
    QFETCH(QString, paletteLines);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString def = dir.filePath(QStringLiteral("plain.def"));
    {
        // Builds the character's archive without a window. The inner scope ends before the project
        // is opened, so both files are complete by then.
        QSprites maker(nullptr, 0, false);
        QSpritePalette *own = maker.addPalette(rampColours(0), NewPalette, 1, 1);
        for (int n = 2; n <= 13; ++n)
            QVERIFY(maker.addPalette(rampColours(n), NewPalette, 1, n));
        for (uint i = 0; i < 3; ++i) {
            QSprite *sprite = maker.add();
            sprite->setInfoDirect({own, 0, i, 0, 0, 0});
            // NoShare gives each sprite an image of its own, and Ignore leaves it with the palette
            // assigned in the line before. Palette 1,1 is therefore the only one in use.
            sprite->setImage(indexedImage(4, 3, int(i)), NoShare, false, Ignore, QSubItem());
        }
        QVERIFY(maker.toFile(dir.filePath(QStringLiteral("plain.sff")), QSprites::Version201, false));
        QFile text(def);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QStringLiteral("[Info]\nname = \"Plain\"\n\n[Files]\nsprite = plain.sff\n%1").arg(paletteLines).toUtf8());
    }
    QVERIFY(m_c->openProject(def));
    m_c->setCurrentEditor(1);
    QSprites *plain = m_editor->sprites();
    QVERIFY(plain && plain == m_c->project()->sprites);
    QCOMPARE(plain->version(), uint(QSprites::Version201));
    // The palette the sprites use plus the twelve numbered 2 to 13.
    QCOMPARE(plain->paletteCount(), 13u);
    const QStringList before = archiveState(*plain);

    ScriptedPrompt &prompt = *m_env->prompt;
    const QString out = dir.filePath(QStringLiteral("beta.sff"));
    const QString expected = QStringLiteral("SFF 1.01 keeps only the palettes its sprites use and a character's palettes "
                                            "1,1 to 1,12 that the DEF names a palette file for. These palettes are not "
                                            "saved: %1.\nSave without them?")
                                 .arg(named);
    // Starts as true, so the check at the end fails if the question never came and the callback
    // never ran.
    bool writtenBefore = true;
    prompt.onQuestion = [&](const ScriptedPrompt::Shown &) { writtenBefore = QFileInfo::exists(out); };
    prompt.shown.clear();
    prompt.answers = {QUserPrompt::No};
    prompt.fileNames = {out};
    answerVersionDialog(0);
    m_c->actions()->action(QStringLiteral("spr_saveas"))->trigger();
    // After No the save stops at once: there is one box, and the file name is not even asked for.
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("question"));
    QCOMPARE(prompt.shown.last().title, QStringLiteral("Save SFF"));
    QCOMPARE(prompt.shown.last().text, expected);
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(plain->version(), uint(QSprites::Version201));
    // Refusing must also leave the open archive alone, with its palettes and version, and not only
    // the disk.
    QCOMPARE(archiveState(*plain), before);
    QVERIFY(m_c->project()->definitions->text().contains(QLatin1String("sprite = plain.sff")));

    prompt.answers = {QUserPrompt::Yes};
    // Answers, file name and version are set again for the second attempt. The list of shown boxes
    // is not cleared, so it goes on growing from the one already there.
    prompt.fileNames = {out};
    answerVersionDialog(0);
    m_c->actions()->action(QStringLiteral("spr_saveas"))->trigger();
    // The callback writes to a local variable, so it is taken off the prompt before this function
    // ends.
    prompt.onQuestion = nullptr;
    // The question, then the file's name.
    QCOMPARE(prompt.shown.size(), 3);
    QCOMPARE(prompt.shown.at(1).kind, QStringLiteral("question"));
    QCOMPARE(prompt.shown.at(1).text, expected);
    QCOMPARE(prompt.shown.at(2).kind, QStringLiteral("save"));
    QVERIFY(!writtenBefore);
    QVERIFY(QFileInfo::exists(out));
    QCOMPARE(plain->version(), uint(QSprites::Version101));
}

void TestSpritesEditor::organizerMoves_data()
{
    QTest::addColumn<QList<int>>("picked"); // rows in the order the user picked them
    QTest::addColumn<QString>("move");
    QTest::addColumn<QList<int>>("from"); // the fixture rows now at positions 0..9

    // Rows that lie apart are gathered into one block. Going up, 3 and 7 land together one place
    // before row 3; going down, they land together after row 8, one place past the last of them.
    const QList<int> up{0, 1, 3, 7, 2, 4, 5, 6, 8, 9};
    const QList<int> down{0, 1, 2, 4, 5, 6, 8, 3, 7, 9};
    QTest::newRow("up, top-down pick") << QList<int>{3, 7} << "moveUp" << QList<int>{0, 1, 3, 7, 2, 4, 5, 6, 8, 9};
    QTest::newRow("up, bottom-up pick") << QList<int>{7, 3} << "moveUp" << up;
    QTest::newRow("down, top-down pick") << QList<int>{3, 7} << "moveDown" << down;
    QTest::newRow("down, bottom-up pick") << QList<int>{7, 3} << "moveDown" << down;
    // Fewer than ten rows lie above row 4, so the move stops at the top; the next row does the
    // same at the end.
    QTest::newRow("ten up from 4") << QList<int>{4} << "moveUp10" << QList<int>{4, 0, 1, 2, 3, 5, 6, 7, 8, 9};
    QTest::newRow("ten down near the end") << QList<int>{6} << "moveDown10"
                                           << QList<int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 6};
    // The rows were picked as 9, then 5, but arrive as 5, 9: the block keeps the order of the
    // list, not that of the picking.
    QTest::newRow("top") << QList<int>{9, 5} << "moveTop" << QList<int>{5, 9, 0, 1, 2, 3, 4, 6, 7, 8};
    QTest::newRow("bottom") << QList<int>{0, 5} << "moveBottom" << QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 0, 5};
    // Row 0 cannot go higher, so the whole move is dropped; row 4 does not move up to it either.
    QTest::newRow("already at the top") << QList<int>{0, 4} << "moveUp" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void TestSpritesEditor::organizerMoves()
{
    QFETCH(QList<int>, picked);
    QFETCH(QString, move);
    QFETCH(QList<int>, from);
    fillTen();
    // Distinct numbers, so that each row can be told apart.
    for (uint i = 0; i < 10; ++i)
        m_sprites->at(i)->setSubItem(QSubItem(100, i));
    // The renumbering would count as steps, so it is cleared before the move is made.
    m_sprites->undoStack()->clear();
    auto *org = qobject_cast<QOrganizerEditor *>(m_c->extraEditor(0));
    QVERIFY(org);
    org->activate(true);
    QCOMPARE(org->model(), static_cast<QOrganizableObject *>(m_sprites));
    QItemSelectionModel *selection = org->list()->selectionModel();
    // Rows are selected one by one in the given order, because a selection model can return them
    // in that order and the result must not depend on it.
    for (int row : picked)
        selection->select(m_sprites->index(row), QItemSelectionModel::Select);
    QSignalSpy changed(org, &QOrganizerEditor::changed);
    // The move is called by its slot's name from the table, and a misspelt name makes the call
    // return false and fails here.
    QVERIFY(QMetaObject::invokeMethod(org, move.toLatin1().constData()));
    QStringList expected;
    for (int row : from)
        expected << QStringLiteral("100,%1").arg(row);
    QCOMPARE(labels(m_sprites), expected);
    // A move that changes nothing must neither announce a change nor leave an empty step on the
    // undo stack.
    const bool moved = from != QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QCOMPARE(changed.count(), moved ? 1 : 0);
    QCOMPARE(m_sprites->undoStack()->count(), moved ? 1 : 0);
    if (moved) {
        m_editor->undo();
        QCOMPARE(labels(m_sprites).first(), QStringLiteral("100,0"));
        QCOMPARE(labels(m_sprites).last(), QStringLiteral("100,9"));
    }
}

void TestSpritesEditor::organizerDeletesInOneStep()
{
    fillTen();
    auto *org = qobject_cast<QOrganizerEditor *>(m_c->extraEditor(0));
    org->activate(true);
    QItemSelectionModel *selection = org->list()->selectionModel();
    // Row 8 is picked before row 1. If the rows were deleted in that order by position without
    // care, one removal could shift the other.
    selection->select(m_sprites->index(8), QItemSelectionModel::Select);
    selection->select(m_sprites->index(1), QItemSelectionModel::Select);
    m_env->prompt->answers = {QUserPrompt::No};
    // The selection outlasts the No, so the same key can be pressed again with Yes below.
    QTest::keyClick(org->list(), Qt::Key_Delete);
    QCOMPARE(m_sprites->count(), 10u);
    m_env->prompt->answers = {QUserPrompt::Yes};
    QTest::keyClick(org->list(), Qt::Key_Delete);
    // 0,1 and 9,1 are gone and the rest keeps its order; both deletions together are one step.
    QCOMPARE(labels(m_sprites), QStringList({"5,0", "5,1", "5,0", "7,0", "7,1", "8,0", "9,0", "10,0"}));
    QCOMPARE(m_sprites->undoStack()->count(), 1);
    // The editor followed the change: the shown sprite is still in the list.
    QVERIFY(m_sprites->currentIndex() < m_sprites->count());
    // Deleting the last sprite from the editor shows the new last one.
    m_editor->definePos(7);
    m_editor->del();
    QCOMPARE(m_sprites->count(), 7u);
    QCOMPARE(m_sprites->currentIndex(), 6u);
    // "Palettes" switches the list to the archive's palettes.
    QAction *palettes = m_c->actions()->action(QStringLiteral("org_palette"));
    QVERIFY(palettes && palettes->isVisible());
    palettes->setChecked(true);
    // The organizer changes its model with the action, and unchecking it brings the sprites back.
    QCOMPARE(org->model(), static_cast<QOrganizableObject *>(m_sprites->paletteModel()));
    palettes->setChecked(false);
    QCOMPARE(org->model(), static_cast<QOrganizableObject *>(m_sprites));
}

void TestSpritesEditor::deletesAndRenamesGroups()
{
    fillTen();
    m_editor->definePos(2); // group 5
    // An interval whose start lies above its end matches nothing.
    answerDialog<DelGrp>([](DelGrp *d) {
        // The dialog opens with the group of the shown sprite, 5,1, already filled in.
        QCOMPARE(d->values().group, 5);
        d->intervalChoice()->setChecked(true);
        d->startBox()->setValue(5);
        d->endBox()->setValue(3);
    });
    m_editor->delGroup();
    QCOMPARE(m_sprites->count(), 10u);
    answerDialog<DelGrp>([](DelGrp *d) {
        d->intervalChoice()->setChecked(true);
        d->startBox()->setValue(0);
        d->endBox()->setValue(0);
    });
    m_editor->delGroup();
    // The interval 0 to 0 takes both sprites numbered 5,0, at positions 0 and 3, and leaves 5,1
    // and the other groups. One undo brings both back.
    QCOMPARE(labels(m_sprites), QStringList({"0,1", "5,1", "7,0", "7,1", "8,0", "9,0", "9,1", "10,0"}));
    m_editor->undo();
    QCOMPARE(m_sprites->count(), 10u);

    m_editor->definePos(4); // group 7
    answerDialog<RenGrp>([](RenGrp *d) {
        QCOMPARE(d->values().group, 7);
        d->newGroupBox()->setValue(9);
    });
    m_editor->renameGroup();
    // Group 9 already has 9,0 and 9,1, so each number now occurs twice. Renaming keeps the indexes
    // and does not avoid such duplicates.
    QCOMPARE(labels(m_sprites).mid(4, 2), QStringList({"9,0", "9,1"}));
    m_editor->undo();
    QCOMPARE(labels(m_sprites).mid(4, 2), QStringList({"7,0", "7,1"}));
    // A cancelled dialog changes nothing.
    QTimer::singleShot(0, []() {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    // The count is taken before the dialog opens; the timer queued above rejects it while
    // renameGroup() is waiting.
    const int steps = m_sprites->undoStack()->count();
    m_editor->renameGroup();
    QCOMPARE(m_sprites->undoStack()->count(), steps);
}

// The order dialog points out, in the person's own save of an SFF 1.01
// archive, a sprite that misses the character palette by its place; a
// script's save (a quiet prompt) asks nothing and goes on.
void TestSpritesEditor::quietSaveOpensNoOrderDialog()
{
    QRGBPal own, character;
    // A single differing colour makes the second palette distinct from the first.
    character[1] = QRGBA(9, 9, 9);
    QSpritePalette *ownPalette = m_sprites->addPalette(own, NewPalette, 2, 0);
    QSpritePalette *characterPalette = m_sprites->addPalette(character, NewPalette, 1, 1);
    // The sprite with the character palette comes second, after one that has a palette of its own,
    // which is the arrangement the dialog points out.
    const QSubItem numbers[] = {{10, 0}, {10, 1}};
    QSpritePalette *palettes[] = {ownPalette, characterPalette};
    for (int i = 0; i < 2; ++i) {
        QSprite *s = m_sprites->add();
        s->setImage(indexedImage(2, 2, i), NoShare, false, Ignore, QSubItem());
        s->setInfo(numbers[i], QPoint(), palettes[i], 0);
    }
    m_sprites->setVersion(QSprites::Version101);
    int opened = 0;
    // Counts and closes the order dialog if that is the modal window, and does nothing otherwise,
    // so it can be queued even where no dialog should open.
    const auto closeOrder = [&opened] {
        if (auto *d = qobject_cast<OrderDlg *>(QApplication::activeModalWidget())) {
            ++opened;
            d->reject();
        }
    };
    const QString path = m_dir.filePath(QStringLiteral("order.sff"));
    QTimer::singleShot(0, closeOrder);
    // Rejecting the dialog does not cancel the save; toFile() still reports success.
    QVERIFY(m_sprites->toFile(path, QSprites::Version101, true));
    QCOMPARE(opened, 1);
    {
        // The quiet prompt is in force only within this scope, which covers the second save.
        QQuietPrompt quiet;
        QTimer::singleShot(0, closeOrder);
        QVERIFY(m_sprites->toFile(path, QSprites::Version101, true));
        // No dialog ran an event loop this time, so the timer is still pending. It is allowed to
        // fire here, before its count is checked and the variable it refers to goes away.
        QTest::qWait(0);
    }
    QCOMPARE(opened, 1);
}

void TestSpritesEditor::orderAndSharingDialogs()
{
    fillTen();
    // Positions 4 and 7 get numbers that stand out from their neighbours, so the rows of the
    // dialog's table can be told apart.
    m_sprites->at(4)->setSubItem(QSubItem(0, 1));
    m_sprites->at(7)->setSubItem(QSubItem(9000, 0));
    m_sprites->undoStack()->clear();
    {
        OrderDlg dialog(m_window.get(), m_sprites, {4, 7});
        QAbstractItemModel *model = dialog.table()->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Group"));
        // The first column is the position in the list, followed by group and index: row 0 is
        // sprite 4, numbered 0,1, and row 1 is sprite 7 with group 9000.
        QCOMPARE(model->index(0, 0).data().toUInt(), 4u);
        QCOMPARE(model->index(0, 2).data().toUInt(), 1u);
        QCOMPARE(model->index(1, 1).data().toUInt(), 9000u);
        dialog.show();
        dialog.grab().save(screenshotFolder() + QStringLiteral("/spriteseditor_order_dialog.png"));
        // Ignoring still accepts the dialog, so a caller cannot take it for a cancel, but the list
        // stays as it is.
        dialog.ignoreButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_sprites->undoStack()->count(), 0);
    }
    const QStringList before = labels(m_sprites);
    {
        OrderDlg dialog(m_window.get(), m_sprites, {4, 7});
        // Organizing reorders the list as a single step, so one undo gives the old order back.
        dialog.organizeButton()->click();
        QCOMPARE(labels(m_sprites).first(), QStringLiteral("0,1"));
        QCOMPARE(m_sprites->undoStack()->count(), 1);
        m_sprites->undo();
        QCOMPARE(labels(m_sprites), before);
    }
    {
        ShareDlg dialog(m_window.get(), m_sprites, {1, 5, 8});
        QVERIFY(dialog.selectedItems().isEmpty());
        dialog.table()->selectRow(2);
        dialog.table()->selectionModel()->select(dialog.table()->model()->index(0, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QList<uint> picked = dialog.selectedItems();
        // Table rows 2 and 0 stand for the sprites at positions 8 and 1. They are sorted first,
        // because the order of a selection is not what is tested.
        std::sort(picked.begin(), picked.end());
        QCOMPARE(picked, QList<uint>({1, 8}));
    }
    // The editor answers the archive's sharing question through the dialog.
    m_editor->duplicate();
    m_editor->definePos(0);
    m_editor->duplicate(); // sprites 0 and 1 share an image now
    m_editor->definePos(0);
    // Selecting the first row means that the sprite in it takes the new image along with sprite 0.
    // Sprite 1 therefore ends up 2 px wide, although only sprite 0 was given the image.
    answerDialog<ShareDlg>([](ShareDlg *d) { d->table()->selectRow(0); });
    m_sprites->at(0)->setImage(indexedImage(2, 2, 9), AskToShare, false, Ignore, QSubItem());
    QCOMPARE(m_sprites->at(1)->imageProperties().width, quint16(2));
}

void TestSpritesEditor::smallDialogs()
{
    const struct {
        quint32 preset;
        int checked;
    } presets[] = {{0x01000100, 0}, {0x02000000, 1}, {0x02000100, 2}, {0, 2}};
    for (const auto &p : presets) {
        SaveSpr d(nullptr, p.preset);
        QVERIFY(d.choice(p.checked)->isChecked());
        QCOMPARE(d.version(), p.preset == 0 ? 0x02000100u : p.preset);
    }
    GrpIdxDlg item(nullptr);
    QCOMPARE(item.values(), QSubItem(0, 0));
    // Values outside 0 to 65535 are held at the nearest end: 70000 becomes 65535 and -4 becomes 0.
    item.groupBox()->setValue(70000);
    item.indexBox()->setValue(-4);
    QCOMPARE(item.values(), QSubItem(65535, 0));
    RenGrp rename(nullptr, 12);
    const QGroupRename r = rename.values();
    // Given only a group, the rename dialog covers the whole of it, with new group and interval at
    // 0 until they are filled in.
    QVERIFY(r.group == 12 && r.newGroup == 0 && r.start == 0 && r.end == 0 && r.entireGroup);
}

void TestSpritesEditor::cropsOverARange()
{
    fillTen();
    // A 2x2 block inside a transparent border of 6x5, of another colour on
    // each sprite so that no two share their image.
    for (uint position : {0u, 4u, 5u}) {
        // Index 0 fills the image as the transparent border, and a 2 x 2 block is drawn at columns
        // 2 and 3, rows 1 and 2. Cropping has to reduce the width from 6 to 2.
        QImage bordered = indexedImage(6, 5, 0);
        bordered.fill(0);
        for (int y = 1; y < 3; ++y)
            for (int x = 2; x < 4; ++x)
                bordered.setPixel(x, y, 9 + position);
        // The block's colour is 9 plus the position, so 9, 13 and 14. With equal images, Share
        // would join them, and cropping one could then show in the others.
        m_sprites->at(position)->setImage(bordered, Share, false, OwnPalette, QSubItem(1, 1));
    }
    m_sprites->undoStack()->clear();
    auto width = [this](uint position) { return int(m_sprites->at(position)->imageProperties().width); };

    // Group 7, index 1 only.
    m_editor->definePos(4);
    answerDialog<SaveItem>([](SaveItem *d) {
        QCOMPARE(d->values().group, 7);
        // The dialog's controls are found by type and the radio button by its label. A changed
        // label or order of creation in the dialog would have to be followed here.
        for (QRadioButton *b : d->findChildren<QRadioButton *>())
            b->setChecked(b->text() == QStringLiteral("Group"));
        for (QCheckBox *c : d->findChildren<QCheckBox *>())
            c->setChecked(true);
        const QList<QSpinBox *> boxes = d->findChildren<QSpinBox *>();
        // The second and third boxes are the ends of the index interval; 1 to 1 leaves only sprite
        // 7,1 at position 5.
        boxes.at(1)->setValue(1);
        boxes.at(2)->setValue(1);
    });
    m_editor->crop();
    QCOMPARE(width(5), 2);
    // 7,0 belongs to the same group but lies outside the interval, and sprite 0 is in another
    // group, so both keep their border.
    QCOMPARE(width(4), 6);
    QCOMPARE(width(0), 6);
    m_editor->undo();
    QCOMPARE(width(5), 6);

    // The shown sprite alone; a cancelled range changes nothing.
    m_editor->definePos(0);
    QTimer::singleShot(0, []() {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    m_editor->crop();
    QCOMPARE(width(0), 6);
    // Accepting the dialog untouched crops only the shown sprite, since that is its default range.
    // Sprite 4 has a border as well and keeps it.
    answerDialog<SaveItem>([](SaveItem *) {});
    m_editor->crop();
    QCOMPARE(width(0), 2);
    QCOMPARE(width(4), 6);
}

void TestSpritesEditor::changedImageAsksForItsPalette()
{
    fillTen();
    m_editor->definePos(0);
    const QString path = m_dir.filePath(QStringLiteral("green.png"));
    QVERIFY(trueColourImage(3, 3, qRgb(10, 200, 30)).save(path));
    const int before = m_sprites->undoStack()->index();
    QVERIFY(m_sprites->at(0)->palette());
    // Taken before the image is replaced, because the new image may bring the sprite another
    // palette.
    const QSubItem own = m_sprites->at(0)->palette()->subItem();
    m_env->prompt->fileNames = {path};
    m_env->prompt->answers = {QUserPrompt::No};
    // Its colours are not the sprite's palette: the palette choice is asked,
    // preset with the sprite's palette.
    QSubItem preset(99, 99);
    answerDialog<PalDlg>([&preset](PalDlg *d) {
        // Reads what the dialog offers when it opens and leaves it unchanged. The start value
        // 99,99 matches no palette here, so the comparison fails if the dialog never appears.
        const QPaletteChoice choice = d->values();
        preset = QSubItem(quint32(choice.group), quint32(choice.index));
    });
    m_editor->openImg();
    QCOMPARE(preset.group, own.group);
    QCOMPARE(preset.index, own.index);
    QCOMPARE(int(m_sprites->at(0)->imageProperties().width), 3);
    // New image and palette choice together are one step, although a dialog came between them.
    QCOMPARE(m_sprites->undoStack()->index(), before + 1);
}

// Makes a QApplication, which the widgets need, and runs the slots. The moc file is included after
// it because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestSpritesEditor)
#include "tst_spriteseditor.moc"
