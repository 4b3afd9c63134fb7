// The sprites editor and the palettes panel together, in the program's window
// on a copy of kfm: the panel shows and acts on the archive's current
// palette whatever changed it, colours picked on the canvas select their
// cells, the frame's sprite is followed, palette messages lead to their
// palette, and the status bar and progress boxes say what the editor does.
#include "canvas/qsprrender.h"
#include "composition/programfactories.h"
#include "core/qmugenmodel.h"
#include "editor/codeeditorinstall.h"
#include "enginetext/qanimationframe.h"
#include "imaging/qrgbpalette.h"
#include "palette/qpalettewidget.h"
#include "palettes/qpaletteseditor.h"
#include "qproject.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "sprites/qspriteseditor.h"
#include "sprites/qsprites.h"
#include "workspace/qanimspriteworkspace.h"

#include "corpuscopy.h"
#include "shellenvironment.h"
#include "spritetestutils.h"
#include "testpaths.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

#include <memory>

// A fresh window, environment and file copy serve each test, so an edit in one cannot reach the
// next. The plain pointers are borrowed from m_window and go stale when it is reset; openWindow()
// fills them again.
class TestSpritePalettes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelShowsTheShownSpritesPalette();
    void archiveUndoReloadsTheGrid();
    void panelCountsPalettesAddedWithSprites();
    void advancedEditorCommitsUndoInThePanel();
    void pickedColourSelectsItsCell();
    void switchesToTheFramesSprite();
    void paletteMessagesLeadToThePalette();
    void openAndSaveShowTheirProgress();
    void statusBarTellsOfTheSprite();

private:
    // Opens the copy of kfm in a new window with the sprites editor current.
    void openWindow();
    int positionOf(uint group, uint index) const;
    QString panelText() const;
    // Reads the panel's own grid and not the archive, so comparing it with a palette's colorData()
    // shows whether the grid was reloaded.
    QRGBA gridColour(int entry) const { return m_panel->paletteView()->palette()->rgba(entry); }

    // The window is declared last and so is destroyed first, the same order cleanup() uses.
    std::unique_ptr<CorpusCopy> m_copy;
    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
    QInterface *m_c = nullptr;
    QSpritesEditor *m_editor = nullptr;
    QPalettesEditor *m_panel = nullptr;
    QSprites *m_sprites = nullptr;
};

void TestSpritePalettes::initTestCase()
{
    // Runs once, before init() makes the first window.
    installCodeEditor();
}

void TestSpritePalettes::init()
{
    REQUIRE_CORPUS();
    m_copy = std::make_unique<CorpusCopy>(QStringLiteral("kfm"));
    m_env = std::make_unique<ShellEnvironment>();
    // Settings are written after the environment exists and before the window opens, so the window
    // and its editors are built with them in place.
    setting(QStringLiteral("show_organizer")) = false;
    setting(QStringLiteral("confirm_delete")) = false;
    setting(QStringLiteral("switch_to_imgpal")) = true;
    openWindow();
}

void TestSpritePalettes::openWindow()
{
    m_window = std::make_unique<MainWindow>(programFactories(), false);
    m_window->resize(1200, 800);
    m_window->show();
    // The canvas geometry and the mouse events used later need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_c = m_window->controller();
    QVERIFY(m_c->openProject(m_copy->filePath(QStringLiteral("kfm.def"))));
    // Position 1 is the sprites editor; the tests also use 0 for the text editor and 2 for the
    // animations.
    m_c->setCurrentEditor(1);
    m_editor = qobject_cast<QSpritesEditor *>(m_c->editor(1));
    m_panel = qobject_cast<QPalettesEditor *>(m_c->extraEditor(1));
    QVERIFY(m_editor && m_panel);
    m_sprites = m_editor->sprites();
    QVERIFY(m_sprites && m_sprites->count() > 100 && m_sprites->paletteCount() > 1);
    // Nothing here selected the palettes panel: making the sprites editor current brings it
    // forward.
    QCOMPARE(m_c->currentExtraEditorIndex(), 1);
}

void TestSpritePalettes::cleanup()
{
    // The window goes first, since it works with the environment and the copied files until it is
    // destroyed.
    m_window.reset();
    m_env.reset();
    m_copy.reset();
}

// The search starts at row 0, so the first match is returned; -1 means there is no such sprite.
int TestSpritePalettes::positionOf(uint group, uint index) const
{
    return m_sprites->find(0, group, index);
}

QString TestSpritePalettes::panelText() const
{
    // The text is "position / count" with the position counted from 1. The cast is unchecked, so
    // the name must stay that of a QLabel.
    return static_cast<QLabel *>(m_panel->controlWidget("pal_sel_lb"))->text();
}

// The panel moves with the sprite shown and so deletes the palette it shows:
// the portrait's own, and after Next sprite the one of that sprite.
void TestSpritePalettes::panelShowsTheShownSpritesPalette()
{
    const uint palettes = m_sprites->paletteCount();
    const int portrait = positionOf(9000, 1);
    QVERIFY(portrait >= 0);
    m_editor->definePos(portrait);
    QSpritePalette *own = m_sprites->at(uint(portrait))->palette();
    const int ownPosition = m_sprites->paletteIndexOf(own);
    // The position must be above 0, or the move to the front below would change nothing.
    QVERIFY(ownPosition > 0);
    QCOMPARE(m_panel->currentPalette(), own);
    // The label counts from 1 and the scroll bar from 0: a palette at position 4 reads "5 / n"
    // while the bar stands at 4.
    QCOMPARE(panelText(), QStringLiteral("%1 / %2").arg(ownPosition + 1).arg(palettes));
    QCOMPARE(static_cast<QScrollBar *>(m_panel->controlWidget("pal_sel"))->value(), ownPosition);
    for (int entry : {1, 100, 255})
        QCOMPARE(gridColour(entry), (*own->colorData())[entry]);

    // Moved in the organizer, it stays the one shown.
    m_sprites->paletteModel()->move(uint(ownPosition), 0);
    // The move went straight to the model, so the editor is told of it by hand.
    m_editor->orgChanged(true);
    QCOMPARE(m_sprites->currentPalette(), 0u);
    QCOMPARE(m_panel->currentPalette(), own);
    QCOMPARE(panelText(), QStringLiteral("1 / %1").arg(palettes));

    // A QPointer turns null when its object is deleted, so the pair tells which palette del()
    // took: the shown one at 0 and not its neighbour at 1. The plain pointer must not be used
    // after that.
    QPointer<QSpritePalette> portraitPalette = own;
    QPointer<QSpritePalette> other = m_sprites->paletteAt(1);
    m_panel->del();
    QVERIFY(portraitPalette.isNull());
    QVERIFY(!other.isNull());
    m_editor->undo();
    QCOMPARE(m_sprites->paletteCount(), palettes);

    // The next sprite has the palette of most sprites.
    m_editor->definePos(0);
    m_editor->nextSpr();
    QSpritePalette *next = m_sprites->at(m_sprites->currentIndex())->palette();
    QVERIFY(next);
    QCOMPARE(m_panel->currentPalette(), next);
    QCOMPARE(panelText(), QStringLiteral("%1 / %2").arg(m_sprites->paletteIndexOf(next) + 1).arg(palettes));
}

// An archive undo of a grid edit shows the undone colours, so the next grid
// edit does not write them back.
void TestSpritePalettes::archiveUndoReloadsTheGrid()
{
    m_editor->definePos(0);
    QSpritePalette *palette = m_panel->currentPalette();
    QVERIFY(palette);
    const QRGBA before5 = (*palette->colorData())[5];
    // Fetched once and used across the undo on purpose: a reload has to refill this same object
    // for the later edits through it to reach the archive.
    QRGBPalette *grid = m_panel->paletteView()->palette();
    grid->setColor(5, QRGBA(1, 2, 3));
    QCOMPARE((*palette->colorData())[5], QRGBA(1, 2, 3));
    m_editor->undo();
    // Fetched again, because the undo may have put another object in the palette's place.
    palette = m_panel->currentPalette();
    QCOMPARE((*palette->colorData())[5], before5);
    QCOMPARE(gridColour(5), before5);
    // An edit of another entry is the real check. Were 1, 2, 3 still in the grid at entry 5, this
    // write could carry it back into the archive, which the check of entry 5 would catch.
    grid->setColor(6, QRGBA(4, 5, 6));
    QCOMPARE((*palette->colorData())[6], QRGBA(4, 5, 6));
    QCOMPARE((*palette->colorData())[5], before5);
    // Redo brings the edit back into the grid too.
    m_editor->undo();
    m_editor->redo();
    QCOMPARE(gridColour(6), QRGBA(4, 5, 6));
}

// A sprite whose colours match no palette of the archive brings its own palette along, and the
// panel must count it at once.
void TestSpritePalettes::panelCountsPalettesAddedWithSprites()
{
    QTemporaryDir dir;
    const uint palettes = m_sprites->paletteCount();
    const QString png = dir.filePath(QStringLiteral("own.png"));
    QImage image = indexedImage(6, 5, 3);
    QVector<QRgb> table = image.colorTable();
    // Changing the table makes it unlike the archive's palettes, so a new one has to be added. Red
    // 3, for instance, becomes 3 ^ 0x5A = 89, and distinct reds stay distinct.
    for (QRgb &c : table)
        c = qRgb(qRed(c) ^ 0x5A, 7, 200);
    image.setColorTable(table);
    QVERIFY(image.save(png));
    QCOMPARE(m_editor->addFiles({png}, nullptr), 1);
    QCOMPARE(m_sprites->paletteCount(), palettes + 1);
    QSpritePalette *added = m_sprites->at(m_sprites->currentIndex())->palette();
    QCOMPARE(m_panel->currentPalette(), added);
    QCOMPARE(panelText(), QStringLiteral("%1 / %2").arg(m_sprites->paletteIndexOf(added) + 1).arg(palettes + 1));
    // The bar counts from 0, so with palettes + 1 entries its last position equals the old count.
    QCOMPARE(static_cast<QScrollBar *>(m_panel->controlWidget("pal_sel"))->maximum(), int(palettes));
    // One undo takes back the sprite and its palette together.
    m_editor->undo();
    QCOMPARE(m_sprites->paletteCount(), palettes);
    QVERIFY(panelText().endsWith(QStringLiteral(" / %1").arg(palettes)));
    QVERIFY(m_panel->currentPalette());
}

// The advanced editor's palette stored over the shown sprite's palette; an
// archive undo takes the grid back too.
void TestSpritePalettes::advancedEditorCommitsUndoInThePanel()
{
    m_editor->definePos(0);
    const QSpritePalette *shown = m_sprites->at(0)->palette();
    QVERIFY(shown);
    // The position is kept and the palette looked up again after each step, so the checks do not
    // depend on the object surviving the replacement.
    const int at = m_sprites->paletteIndexOf(shown);
    const QSubItem numbers = shown->subItem();
    // A copy by value, since the original is about to be overwritten and entry 9 is compared with
    // it after the undo.
    const QRGBPal before = *m_sprites->paletteAt(uint(at))->colorData();
    QRGBPal colours = before;
    colours[9] = QRGBA(9, 8, 7);
    // Has to be queued before setPalette(), which blocks in a modal dialog: the timer fires inside
    // that dialog's event loop and answers it. The numbers are captured by value.
    QTimer::singleShot(0, [numbers] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Entering the shown palette's own numbers makes the dialog store over it.
        dialog->findChild<QSpinBox *>(QStringLiteral("Grp"))->setValue(int(numbers.group));
        dialog->findChild<QSpinBox *>(QStringLiteral("Num"))->setValue(int(numbers.index));
        dialog->accept();
    });
    m_panel->setPalette(&colours);
    QCOMPARE((*m_sprites->paletteAt(uint(at))->colorData())[9], QRGBA(9, 8, 7));
    m_panel->selectPalette(at);
    QCOMPARE(gridColour(9), QRGBA(9, 8, 7));
    m_editor->undo();
    QCOMPARE((*m_sprites->paletteAt(uint(at))->colorData())[9], before[9]);
    QCOMPARE(m_panel->currentPalette(), m_sprites->paletteAt(uint(at)));
    QCOMPARE(gridColour(9), before[9]);
}

void TestSpritePalettes::pickedColourSelectsItsCell()
{
    const int portrait = positionOf(9000, 1);
    m_editor->definePos(portrait);
    auto *workspace = qobject_cast<QAnimSpriteWorkspace *>(m_c->workspace(1));
    QSprRender *canvas = workspace->renderer();
    // Lets pending events run, so that the canvas geometry read below is that of the portrait.
    QTest::qWait(20);
    const QImage pixels = m_sprites->at(uint(portrait))->image(0);
    QCOMPARE(pixels.format(), QImage::Format_Indexed8);
    const QRect shown = canvas->spriteRect();
    QVERIFY(shown.width() > 4 && shown.height() > 4);
    // A point well inside a pixel that is not the transparent colour.
    const float f = canvas->factor();
    QPoint point;
    int expected = -1;
    // Starts a quarter of the way in, away from the border, and both loops stop at the first hit
    // because expected is then no longer negative.
    for (int y = pixels.height() / 4; y < pixels.height() && expected < 0; ++y) {
        for (int x = pixels.width() / 4; x < pixels.width() && expected < 0; ++x) {
            if (pixels.pixelIndex(x, y) != 0) {
                expected = pixels.pixelIndex(x, y);
                // The half aims at the middle of the enlarged pixel: at factor 2, column 10 gives
                // int(10.5 * 2) = 21, inside the span 20 to 21, so rounding cannot land on a
                // neighbour.
                point = shown.topLeft() + QPoint(int((x + 0.5f) * f), int((y + 0.5f) * f));
            }
        }
    }
    QVERIFY(expected > 0);
    // The action is a toggle: while it is checked, a click on the canvas picks a colour.
    m_panel->action("pal_pick_color")->setChecked(true);
    QTest::mouseClick(workspace->view(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::qWait(20);
    QVERIFY(m_panel->paletteView()->isSelected(uchar(expected)));
    // The cell is one of the palette the canvas shows.
    QCOMPARE(m_panel->currentPalette(), m_sprites->at(uint(portrait))->palette());
    m_panel->action("pal_pick_color")->setChecked(false);
}

void TestSpritePalettes::switchesToTheFramesSprite()
{
    QAction *frameAction = m_editor->frameAction();
    QVERIFY(frameAction && frameAction->isCheckable());
    QCOMPARE(frameAction->text(), QStringLiteral("S&witch to the frame's sprite"));
    QVERIFY(m_editor->menu()->actions().contains(frameAction));
    QVERIFY(!frameAction->isChecked());
    m_editor->definePos(0);
    auto *workspace = qobject_cast<QAnimSpriteWorkspace *>(m_c->workspace(1));
    m_c->setCurrentEditor(2);
    // The first animation whose first frame shows a sprite other than the one shown.
    int target = -1;
    // The frame may be null and its sprite may be missing, both giving -1. Position 0 is passed
    // over too, as it is the sprite already shown and would prove nothing.
    for (uint a = 0; a < 60 && target < 0; ++a) {
        workspace->showAnimation(a, 0);
        const QAnimationFrame *frame = workspace->renderer()->frame();
        const int at = frame ? positionOf(uint(frame->spriteGroup()), uint(frame->spriteIndex())) : -1;
        if (at > 0)
            target = at;
    }
    QVERIFY(target > 0);
    // Unchecked, the sprite shown stays.
    m_c->setCurrentEditor(1);
    QCOMPARE(m_sprites->currentIndex(), 0u);
    m_c->setCurrentEditor(2);
    // Checking the action in the animations editor leaves that editor current; the sprite follows
    // on the switch to the sprites editor.
    frameAction->setChecked(true);
    QCOMPARE(m_c->currentEditorIndex(), 2);
    m_c->setCurrentEditor(1);
    QCOMPARE(m_sprites->currentIndex(), uint(target));
    QCOMPARE(m_c->currentEditorIndex(), 1);
    // The choice outlives the window.
    m_window.reset();
    QVERIFY(setting(QStringLiteral("switch_frame_spr")).toBool());
    openWindow();
    QVERIFY(m_editor->frameAction()->isChecked());
}

void TestSpritePalettes::paletteMessagesLeadToThePalette()
{
    // Starts from the other panel, so that the navigation itself has to bring the palettes panel
    // forward.
    m_c->setCurrentExtraEditor(0);
    // Sprite 5 differs from palette 3, so a message that moved the sprite as well would be
    // noticed.
    m_editor->definePos(5);
    const uint palettes = m_sprites->paletteCount();
    // The palette position counts from 0, hence the label's 4 for position 3.
    m_c->navigateTo(FileSFF, 0, 3, 1);
    QCOMPARE(m_c->currentExtraEditorIndex(), 1);
    QCOMPARE(m_sprites->currentPalette(), 3u);
    QCOMPARE(m_panel->currentPalette(), m_sprites->paletteAt(3));
    QCOMPARE(panelText(), QStringLiteral("4 / %1").arg(palettes));
    QCOMPARE(m_sprites->currentIndex(), 5u);
    // A palette no longer there: the last one.
    m_c->navigateTo(FileSFF, 0, 99, 1);
    QCOMPARE(m_sprites->currentPalette(), palettes - 1);
    QCOMPARE(m_sprites->currentIndex(), 5u);
}

void TestSpritePalettes::openAndSaveShowTheirProgress()
{
    QStringList titles;
    // The direct connection runs the search inside the emitting call, while the box is still up.
    // Each title is noted once, however often progress is reported.
    connect(
        m_sprites, &QSprites::progress, this,
        [&titles](uint, uint, bool &) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QProgressDialog *>(w); box && !titles.contains(box->windowTitle()))
                    titles << box->windowTitle();
            }
        },
        Qt::DirectConnection);
    // A small change gives the save something to write.
    m_sprites->at(0)->setOffsetX(m_sprites->at(0)->offsetX() + 1);
    m_editor->save();
    QVERIFY(!m_sprites->isModified());
    QCOMPARE(titles, QStringList{QStringLiteral("Saving sprites...")});
    titles.clear();
    // Queued beforehand as the answer to the file question that open() asks.
    m_env->prompt->fileNames << m_copy->filePath(QStringLiteral("kfm.sff"));
    m_editor->open();
    QCOMPARE(titles, QStringList{QStringLiteral("Loading sprites...")});
    // The boxes go with their work.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w));
}

void TestSpritePalettes::statusBarTellsOfTheSprite()
{
    // Text left by the text editor must not stay in the status bar after the switch to the
    // sprites.
    m_c->setCurrentEditor(0);
    m_c->setStatusText(0, QStringLiteral("Line: 1, Column: 1, Line count: 9"));
    m_c->setStatusText(2, QStringLiteral("Encoding: UTF-8"));
    m_c->setCurrentEditor(1);
    QVERIFY2(!m_c->statusText(0).startsWith(QLatin1String("Line")), qPrintable(m_c->statusText(0)));
    const QString version = m_c->statusText(2);
    QVERIFY2(QRegularExpression(QStringLiteral("^Version: \\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch(),
             qPrintable(version));
    auto *workspace = qobject_cast<QAnimSpriteWorkspace *>(m_c->workspace(1));
    // The position is written only once the mouse moves over the canvas, so a move has to be sent
    // and its event handled.
    QTest::mouseMove(workspace->view(), QPoint(300, 300));
    QTest::qWait(20);
    QVERIFY2(m_c->statusText(0).startsWith(QLatin1String("Position: ")), qPrintable(m_c->statusText(0)));
    const QString guides = m_c->statusText(1);
    QVERIFY2(guides.startsWith(QLatin1String("Horizontal guide: ")), qPrintable(guides));
    // Another sprite keeps the one format.
    m_editor->nextSpr();
    m_editor->nextGrp();
    QCOMPARE(m_c->statusText(1), guides);
    QCOMPARE(m_c->statusText(2), version);
    QVERIFY(m_window->grab().save(screenshotFolder() + QStringLiteral("/sprites_status_kfm.png")));
}

QTEST_MAIN(TestSpritePalettes)
#include "tst_spritepalettes.moc"
