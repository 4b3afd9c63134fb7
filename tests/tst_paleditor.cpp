// The advanced palette editor: alone and with an archive, its palette
// operations, previews, effects and palettes from images.
#include "actions/qactionmanager.h"
#include "appearance/qiconsetmanager.h"
#include "image/qimagewidget.h"
#include "imaging/qrgbpalette.h"
#include "imaging/spritecodecs.h"
#include "palette/qpalettewidget.h"
#include "paleditor/paleditor.h"
#include "sprites/qsprites.h"

#include "scriptedprompt.h"
#include "testpaths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <functional>

namespace {

// Answers the editor's colour and file dialogs from queues; an empty queue
// answers as Cancel.
class ScriptedPalEditor : public PalEditor
{
public:
    using PalEditor::PalEditor;

    // Answers are handed out front to back, so a test queues them in the order the editor will
    // ask: the start colour of a gradient before its end colour.
    QList<QColor> colours;
    // Open and save dialogs draw from this one queue, so a test that mixes both has to queue its
    // paths in the order of the calls.
    QStringList files;
    // One inner list answers one multi-file dialog, whatever number of files it holds.
    QList<QStringList> fileLists;
    // Filled for each request, the cancelled ones too, so a test can check which colour a dialog
    // started from and how it was titled.
    QList<QPair<QColor, QString>> askedColours;
    int stopAfter = -1; // files of a batch before its Abort

protected:
    // Cancel is an invalid QColor, the same value QColorDialog::getColor gives, which keeps it
    // apart from a chosen black.
    QColor askColor(const QColor &initial, const QString &title) override
    {
        askedColours.append({initial, title});
        return colours.isEmpty() ? QColor() : colours.takeFirst();
    }
    QString askOpenFile(const QString &, const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QStringList askOpenFiles(const QString &, const QString &, const QString &) override
    {
        return fileLists.isEmpty() ? QStringList() : fileLists.takeFirst();
    }
    QString askSaveFile(const QString &, const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    // A negative limit never aborts. With stopAfter = 2 the calls for done = 0 and 1 go on and the
    // call for done = 2 ends the batch.
    bool keepGoing(QProgressDialog &, int done) override { return stopAfter < 0 || done < stopAfter; }
};

// Entry i is (i, 255 - i, i / 2), opaque.
QRGBPal ramp()
{
    // No two entries are equal, so a colour that lands in the wrong place shows up. The tests
    // count on these numbers: entry 100 is (100, 155, 50) and entry 150 is (150, 105, 75).
    QRGBPal pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i), uchar(255 - i), uchar(i / 2));
    return pal;
}

// Returns a copy, so a result taken before a later edit or undo keeps the colours of its moment.
QRGBPal coloursOf(const QPaletteWidget *grid)
{
    QRGBPal out;
    grid->palette()->colors(out);
    return out;
}

// Clears the history after setting the colours, so that a test can count undo steps from zero:
// historyIndex() of 1 then means one recorded change since the load.
void load(QPaletteWidget *grid, const QRGBPal &colours)
{
    grid->palette()->setColors(colours);
    grid->clearHistory();
}

// Replaces the whole selection by writing the grid's 256 flags directly. Nothing here tells the
// editor or repaints the grid, so a test that needs either has to do it itself. Entries must lie
// in 0 to 255; there is no check.
void select(QPaletteWidget *grid, const QList<int> &entries)
{
    std::fill(grid->selection(), grid->selection() + 256, uchar(0));
    for (int i : entries)
        grid->selection()[i] = 1;
}

// The callers use the result without a null check, so the name must be one the editor registers
// with its action manager.
QAction *action(PalEditor &editor, const char *name)
{
    return editor.actionManager()->action(QString::fromLatin1(name));
}

// A w x 1 image whose pixel x has colour colours[x].
QImage rowImage(const QList<QRgb> &colours)
{
    // A 32-bit format holds the colours themselves with no table, so a lossless file such as PNG
    // gives back exactly the listed values.
    QImage image(int(colours.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < colours.size(); ++x)
        image.setPixel(x, 0, colours.at(x));
    return image;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, if there is one. Each test builds its own editor and folder map, so none depends on
// what another left behind. The expected numbers mostly follow from ramp(), and changing that
// function means working them out again.
class TestPalEditor : public QObject
{
    Q_OBJECT

private slots:
    void aloneHidesTheArchiveControls();
    void invertAllKeepsEndAlphas();
    void coloursToLeftPairInOrder();
    void zoomSteps();
    void imageClicksSelectWithThePicker();
    void indexedImageAsksForItsPalette_data();
    void indexedImageAsksForItsPalette();
    void doubleClickEditsOnlyItsGrid();
    void effects_data();
    void effects();
    void gradient();
    void gradientCancelled();
    void hueStopsAt359();
    void previewLeavesNoHistory();
    void applyIsOneUndoStep();
    void switchingSidesEndsThePreview();
    void noSelectionChangesNothing();
    void paletteFromImagesStopsOnAbort();
    void unreadablePaletteChangesNothing();
    void insertingSkipsUnreadableImages();
    void commitWritesUndoableColours_data();
    void commitWritesUndoableColours();
    void archiveSliders();
    void closingAsksOnlyWhenSomethingWouldBeLost();
    void screenshot();
};

void TestPalEditor::aloneHidesTheArchiveControls()
{
    // The editor gets a pointer to this map, so the map is declared first and thereby destroyed
    // last.
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    // A child of a hidden window reports itself as not visible whatever its own setting. Without
    // show() the loop below would pass even if the controls were left in place.
    editor.show();
    for (const char *name : {"imgSel", "palSel", "imgSelLb", "palSelLb"})
        QVERIFY2(!editor.findChild<QWidget *>(QString::fromLatin1(name))->isVisible(), name);
    QVERIFY(!action(editor, "advpal_save_grpidx")->isEnabled());
    QVERIFY(!action(editor, "advpal_commit_spr_changes")->isEnabled());
    QVERIFY(action(editor, "advpal_commit_changes")->isEnabled());
    QCOMPARE(editor.windowTitle(), QStringLiteral("Advanced palette editor"));
    QCOMPARE(action(editor, "advpal_commit_changes")->text(), QStringLiteral("Commit changes"));
    // With no archive to write to, committing ends the dialog as accepted, which tells the host to
    // take the colours. With an archive the dialog stays open, as commitWritesUndoableColours
    // checks.
    action(editor, "advpal_commit_changes")->trigger();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
}

void TestPalEditor::invertAllKeepsEndAlphas()
{
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    QRGBPal pal = ramp();
    // Gives the two ends different alphas, 0 and 255, so that the test can tell whether alpha
    // moves along with the colour.
    pal[0].alpha = 0;
    load(editor.leftPalette(), pal);
    editor.invertAll();
    const QRGBPal out = coloursOf(editor.leftPalette());
    // The order of the entries is reversed, not the channel values: entry 0 gets (255, 0, 127),
    // the colour of entry 255, where a negative of (0, 255, 0) would be (255, 0, 255). Both ends
    // keep the alpha they had.
    QCOMPARE(out[0], QRGBA(255, 0, 127, 0));
    QCOMPARE(out[255], QRGBA(0, 255, 0, 255));
    QCOMPARE(out[10], pal[245]);
    QCOMPARE(editor.leftPalette()->historyIndex(), 1); // one change
}

void TestPalEditor::coloursToLeftPairInOrder()
{
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), QRGBPal());
    load(editor.rightPalette(), ramp());
    select(editor.rightPalette(), {2, 5, 9});
    select(editor.leftPalette(), {10, 11});
    // The k-th selected entry on the right goes to the k-th selected entry on the left: 2 to 10
    // and 5 to 11. Entry 9 has no partner and is dropped, so entry 12 stays as it was.
    editor.corToLeft();
    const QRGBPal out = coloursOf(editor.leftPalette());
    QCOMPARE(out[10], ramp()[2]);
    QCOMPARE(out[11], ramp()[5]);
    QCOMPARE(out[12], QRGBA());
    QCOMPARE(editor.leftPalette()->historyIndex(), 1);
    // The selection travels too.
    editor.selToLeft();
    // The left selection is replaced, not added to: 9 comes over from the right, and 10, selected
    // on the left alone, is gone.
    QVERIFY(editor.leftPalette()->isSelected(9) && !editor.leftPalette()->isSelected(10));
}

void TestPalEditor::zoomSteps()
{
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    QImageWidget *view = editor.activeImage();
    for (int k = 0; k < 5; ++k)
        editor.zoomIn();
    QCOMPARE(view->zoom(), 8.0f);
    // Three steps out lead from 8 back to 1, as halving does (8, 4, 2, 1). Steps in beyond the
    // upper limit are therefore not remembered.
    for (int k = 0; k < 3; ++k)
        editor.zoomOut();
    QCOMPARE(view->zoom(), 1.0f);
    // Two halvings reach 0.25, and the other two steps must leave the zoom at that lower limit.
    for (int k = 0; k < 4; ++k)
        editor.zoomOut();
    QCOMPARE(view->zoom(), 0.25f);
}

void TestPalEditor::imageClicksSelectWithThePicker()
{
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    // The signal is emitted by hand in place of a mouse click. Its arguments are the palette entry
    // under the pointer and whether to select it (true) or deselect it (false).
    emit editor.leftImage()->colorClicked(5, true);
    QVERIFY(!editor.leftPalette()->isSelected(5)); // the picker is off
    action(editor, "advpal_pick_color")->setChecked(true);
    emit editor.leftImage()->colorClicked(5, true);
    // A second click adds to the selection, so entry 5 has to stay selected beside 6.
    emit editor.leftImage()->colorClicked(6, true);
    QVERIFY(editor.leftPalette()->isSelected(5) && editor.leftPalette()->isSelected(6));
    emit editor.leftImage()->colorClicked(5, false);
    QVERIFY(!editor.leftPalette()->isSelected(5));
    // With the mask on, the selected entries show in the mask colour.
    QImage image(2, 1, QImage::Format_Indexed8);
    // The table this creates holds none of the ramp's colours. A pixel shown in a ramp colour
    // therefore got it from the left grid and not from the image.
    image.setColorCount(256);
    image.scanLine(0)[0] = 6;
    image.scanLine(0)[1] = 7;
    // A null palette leaves the grid's colours alone, so the ramp loaded above is still the one
    // the image is drawn with.
    editor.setImage(nullptr, image);
    editor.findChild<QCheckBox *>(QStringLiteral("mask"))->setChecked(true);
    // Entry 6 is still selected from the clicks above, so its pixel is masked; entry 7 is not
    // selected and keeps its palette colour.
    QCOMPARE(editor.leftImage()->shownImage().pixelColor(0, 0), QColor(Qt::magenta));
    QCOMPARE(editor.leftImage()->shownImage().pixelColor(1, 0), ramp()[7].toQColor());
}

void TestPalEditor::indexedImageAsksForItsPalette_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the palette") << false;
    QTest::newRow("Yes takes the colour table") << true;
}

void TestPalEditor::indexedImageAsksForItsPalette()
{
    QFETCH(bool, yes);
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_Indexed8);
    // Only three colours, so that the Yes row can also check what happens to the entries the table
    // does not reach.
    image.setColorTable({qRgb(1, 2, 3), qRgb(40, 50, 60), qRgb(200, 100, 0)});
    image.fill(2);
    const QString file = dir.filePath(QStringLiteral("indexed.png"));
    QVERIFY(image.save(file));

    ScriptedPrompt prompt;
    // The answer is queued before openImg(), which asks its question while it runs.
    prompt.answers << (yes ? QUserPrompt::Yes : QUserPrompt::No);
    QMap<QString, QString> folders;
    ScriptedPalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    editor.files << file;
    editor.openImg();
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(prompt.shown.first().text, QStringLiteral("This image is color indexed. Do you want to load the palette?"));
    QCOMPARE(editor.leftImage()->image().size(), QSize(3, 2));
    // Opening an image stores its folder in the host's map, under the key for sprites.
    QCOMPARE(folders.value(QStringLiteral("spr_path")), dir.path());
    const QRGBPal out = coloursOf(editor.leftPalette());
    if (yes) {
        QCOMPARE(out[1], QRGBA(40, 50, 60));
        QCOMPARE(out[3], QRGBA(0, 0, 0, 255)); // past the table: opaque black
        // Taking over the table replaces the whole palette as a single undo step; answering No
        // must record none.
        QCOMPARE(editor.leftPalette()->historyIndex(), 1);
    } else {
        QCOMPARE(out, ramp());
        QCOMPARE(editor.leftPalette()->historyIndex(), 0);
    }
}

void TestPalEditor::doubleClickEditsOnlyItsGrid()
{
    QMap<QString, QString> folders;
    ScriptedPalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    load(editor.rightPalette(), QRGBPal());
    // The left side is active while the double click comes from the right grid. An edit that
    // followed the active side instead of the sender would change the wrong palette.
    QVERIFY(editor.activePalette() == editor.leftPalette());
    editor.colours << QColor(9, 8, 7);
    emit editor.rightPalette()->colorDblClick(7);
    QCOMPARE(editor.askedColours.size(), 1);
    // The dialog starts from the current colour of the clicked entry, which is black in a default
    // palette.
    QCOMPARE(editor.askedColours.first().first, QColor(0, 0, 0));
    QCOMPARE(editor.askedColours.first().second, QStringLiteral("Color"));
    QCOMPARE(coloursOf(editor.rightPalette())[7], QRGBA(9, 8, 7));
    QCOMPARE(coloursOf(editor.leftPalette()), ramp());
}

void TestPalEditor::effects_data()
{
    // The position in the effects box, not an identifier. Reordering the items of that box breaks
    // these rows.
    QTest::addColumn<int>("effect");
    QTest::addColumn<QColor>("before");
    QTest::addColumn<QColor>("after");
    // The first three effects each swap the two channels they name and leave the third one in
    // place. Three different values make a wrong swap visible.
    QTest::newRow("Blue to Red") << 0 << QColor(1, 2, 3) << QColor(3, 2, 1);
    QTest::newRow("Blue to Green") << 1 << QColor(1, 2, 3) << QColor(1, 3, 2);
    QTest::newRow("Green to Red") << 2 << QColor(1, 2, 3) << QColor(2, 1, 3);
    // Each channel loses 32 and stops at 0: 10 becomes 0, 40 becomes 8 and 200 becomes 168.
    // Lighter adds 32 and stops at 255, so 250 becomes 255.
    QTest::newRow("Darker") << 7 << QColor(10, 40, 200) << QColor(0, 8, 168);
    QTest::newRow("Lighter") << 6 << QColor(250, 10, 0) << QColor(255, 42, 32);
    // The plain mean, (30 + 60 + 90) / 3 = 60, goes into all three channels. A weighted grey such
    // as qGray would give 54.
    QTest::newRow("Monochrome") << 8 << QColor(30, 60, 90) << QColor(60, 60, 60);
    QTest::newRow("Fire") << 9 << QColor(30, 60, 90) << QColor(160, 30, 0);
    QTest::newRow("Sapphire") << 10 << QColor(30, 60, 90) << QColor(75, 0, 90);
    // The two Stone rows cover both directions: a mean of 60 goes up by 50 to 110, and a mean of
    // 200 comes down by 50 to 150.
    QTest::newRow("Stone, dark") << 11 << QColor(30, 60, 90) << QColor(110, 110, 110);
    QTest::newRow("Stone, bright") << 11 << QColor(200, 200, 200) << QColor(150, 150, 150);
}

void TestPalEditor::effects()
{
    QFETCH(int, effect);
    QFETCH(QColor, before);
    QFETCH(QColor, after);
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    QRGBPal pal = ramp();
    pal[4] = QRGBA(before);
    // Set after the colour, because assigning the whole entry would overwrite it. A value other
    // than 0 or 255 shows an effect that resets the alpha.
    pal[4].alpha = 77;
    load(editor.leftPalette(), pal);
    select(editor.leftPalette(), {4});
    editor.findChild<QComboBox *>(QStringLiteral("effects"))->setCurrentIndex(effect);
    editor.effectApply();
    const QRGBPal out = coloursOf(editor.leftPalette());
    // rgb() leaves the alpha out, which is why the alpha has a check of its own on the next line.
    QCOMPARE(out[4].toQColor().rgb(), after.rgb());
    QCOMPARE(int(out[4].alpha), 77);
    QCOMPARE(out[5], pal[5]);
    editor.undo();
    QCOMPARE(coloursOf(editor.leftPalette()), pal);
}

void TestPalEditor::gradient()
{
    QMap<QString, QString> folders;
    ScriptedPalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    // Uneven gaps on purpose: the gradient runs over the position within the selection, not over
    // the entry number, so the four entries stand at 0, 1/3, 2/3 and 1.
    select(editor.leftPalette(), {3, 8, 9, 20});
    editor.colours << QColor(0, 0, 0) << QColor(255, 0, 100, 10);
    editor.grad();
    QCOMPARE(editor.askedColours.at(0).second, QStringLiteral("Start color"));
    QCOMPARE(editor.askedColours.at(1).second, QStringLiteral("End color"));
    // The end dialog starts from the default white and does not pick up the start colour chosen
    // just before.
    QCOMPARE(editor.askedColours.at(1).first, QColor(Qt::white));
    const QRGBPal out = coloursOf(editor.leftPalette());
    QCOMPARE(out[3], QRGBA(0, 0, 0));
    // A third of the way gives red 255 / 3 = 85 and blue 33.3, stored as 33. At two thirds blue is
    // 66.7 and is stored as 66, so fractions are cut off, not rounded.
    QCOMPARE(out[8], QRGBA(85, 0, 33));
    QCOMPARE(out[9], QRGBA(170, 0, 66));
    QCOMPARE(out[20], QRGBA(255, 0, 100)); // the dialog's alpha is not used

    // With one entry there is no distance to divide the gradient by, since the number of steps
    // would be zero. The entry simply takes the start colour.
    select(editor.leftPalette(), {50});
    editor.colours << QColor(1, 2, 3) << QColor(4, 5, 6);
    editor.grad();
    QCOMPARE(coloursOf(editor.leftPalette())[50], QRGBA(1, 2, 3));
}

void TestPalEditor::gradientCancelled()
{
    QMap<QString, QString> folders;
    ScriptedPalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    select(editor.leftPalette(), {3, 4});
    editor.colours << QColor(10, 20, 30); // the end colour is cancelled
    editor.grad();
    QCOMPARE(coloursOf(editor.leftPalette()), ramp());
    // A start colour that was confirmed is remembered even though the gradient itself was
    // cancelled at the second dialog; the end colour keeps its default.
    QCOMPARE(editor.gradientStartColor(), QColor(10, 20, 30));
    QCOMPARE(editor.gradientEndColor(), QColor(Qt::white));
    editor.grad(); // the start colour is cancelled
    QCOMPARE(editor.gradientStartColor(), QColor(10, 20, 30));
    QCOMPARE(editor.leftPalette()->historyIndex(), 0);
}

// The expected colours are those of Qt 6.4's HSL conversion (QColor::getHsl
// and QColor::fromHsl); another toolkit version may round differently.
void TestPalEditor::hueStopsAt359()
{
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    QRGBPal pal = ramp();
    pal[1] = QRGBA(QColor::fromHsl(350, 200, 120).toRgb());
    load(editor.leftPalette(), pal);
    select(editor.leftPalette(), {1});
    // 350 + 30 is 380, which would wrap around to 20, a different red. The shift has to stop at
    // the last hue, 359.
    editor.findChild<QSlider *>(QStringLiteral("hueHue"))->setValue(30);
    editor.hueSatYes();
    const QColor out = coloursOf(editor.leftPalette())[1].toQColor();
    QCOMPARE(out.hslHue(), 359);
    // Built from the saturation and lightness read back from the stored entry, not from 200 and
    // 120. The entry holds 8-bit RGB, and converting to it may shift those values slightly.
    QCOMPARE(QRGBA(out), QRGBA(QColor::fromHsl(359, pal[1].toQColor().hslSaturation(), pal[1].toQColor().lightness()).toRgb()));
    QCOMPARE(pal[1], QRGBA(214, 26, 57));
    QCOMPARE(coloursOf(editor.leftPalette())[1], QRGBA(214, 26, 29));
}

void TestPalEditor::previewLeavesNoHistory()
{
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    select(editor.leftPalette(), {100, 101});
    auto *hue = editor.findChild<QSlider *>(QStringLiteral("hueHue"));
    // Moving the slider is enough to start a preview: the grid shows the new colours at once,
    // before anything is applied.
    hue->setValue(120);
    QVERIFY(editor.hueSatActive());
    QVERIFY(coloursOf(editor.leftPalette())[100] != ramp()[100]);
    hue->setValue(0);
    // Only the hue is compared here. The colour has passed through HSL and may differ by rounding;
    // exact equality is required only after the reset below.
    QCOMPARE(coloursOf(editor.leftPalette())[100].toQColor().hslHue(), ramp()[100].toQColor().hslHue());
    // Reset leaves the box; the colours are back and no step was recorded.
    editor.findChild<QSlider *>(QStringLiteral("rgbR"))->setValue(40);
    editor.hueSatNo();
    editor.rgbNo();
    QVERIFY(!editor.hueSatActive() && !editor.rgbActive());
    QCOMPARE(coloursOf(editor.leftPalette()), ramp());
    // Neither the moved sliders nor the two resets may leave an undo step behind, or undo would
    // stop at states the user never applied.
    QCOMPARE(editor.leftPalette()->historyIndex(), 0);
    QCOMPARE(hue->value(), 0);
}

void TestPalEditor::applyIsOneUndoStep()
{
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    select(editor.leftPalette(), {100});
    editor.findChild<QSlider *>(QStringLiteral("rgbG"))->setValue(-50);
    // The second move replaces the first. Entry 100 ends at 155 - 60 = 95, not at 155 - 110,
    // because the preview is worked out from the kept colours and not from what the grid shows.
    editor.findChild<QSlider *>(QStringLiteral("rgbG"))->setValue(-60);
    // Following the selection: the preview moves to the new entries.
    select(editor.leftPalette(), {100, 150});
    // select() only writes the flags, so the test calls the slot that reacts to a changed
    // selection.
    editor.pal1SelChanged();
    QCOMPARE(int(coloursOf(editor.leftPalette())[150].green), 105 - 60);
    editor.rgbYes();
    QCOMPARE(int(coloursOf(editor.leftPalette())[100].green), 155 - 60);
    QCOMPARE(editor.leftPalette()->historyIndex(), 1);
    // After applying, the backup is the new state, so the next preview starts from these colours
    // and its reset returns to them.
    QCOMPARE(editor.backup(), coloursOf(editor.leftPalette()));
    editor.undo();
    QCOMPARE(coloursOf(editor.leftPalette()), ramp());
}

void TestPalEditor::switchingSidesEndsThePreview()
{
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    select(editor.leftPalette(), {7});
    editor.findChild<QSlider *>(QStringLiteral("rgbB"))->setValue(100);
    QVERIFY(coloursOf(editor.leftPalette()) != ramp());
    // Choosing the other side drops the open preview instead of applying it: the left colours
    // return, the sliders go to zero and no step is recorded.
    editor.findChild<QRadioButton *>(QStringLiteral("imgpalOpt"))->setChecked(true);
    QVERIFY(editor.activePalette() == editor.rightPalette());
    QVERIFY(!editor.rgbActive());
    QCOMPARE(editor.findChild<QSlider *>(QStringLiteral("rgbB"))->value(), 0);
    QCOMPARE(coloursOf(editor.leftPalette()), ramp());
    QCOMPARE(editor.leftPalette()->historyIndex(), 0);
    // There is one backup for the active side, so it has to be taken again from the right grid
    // after the switch.
    QCOMPARE(editor.backup(), coloursOf(editor.rightPalette()));
}

void TestPalEditor::noSelectionChangesNothing()
{
    QMap<QString, QString> folders;
    ScriptedPalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    editor.findChild<QSlider *>(QStringLiteral("hueSat"))->setValue(-50);
    editor.hueSatYes();
    editor.effectApply();
    // Both colours are supplied so that the gradient is not stopped by a cancelled dialog; what
    // keeps the palette unchanged is the empty selection.
    editor.colours << QColor(1, 1, 1) << QColor(2, 2, 2);
    editor.grad();
    QCOMPARE(coloursOf(editor.leftPalette()), ramp());
    QCOMPARE(editor.leftPalette()->historyIndex(), 0);
}

void TestPalEditor::paletteFromImagesStopsOnAbort()
{
    QTemporaryDir dir;
    QStringList files;
    for (int k = 0; k < 5; ++k) {
        const QString file = dir.filePath(QStringLiteral("image%1.png").arg(k));
        // Each image brings exactly one colour, with red 5, 15, 25, 35 or 45, so the palette tells
        // which files were read.
        QVERIFY(rowImage({qRgb(10 * k + 5, 0, 0)}).save(file));
        files << file;
    }
    QMap<QString, QString> folders;
    ScriptedPalEditor editor(nullptr, &folders, nullptr);
    editor.fileLists << files;
    editor.stopAfter = 2;
    editor.genPal();
    const QRGBPal out = coloursOf(editor.leftPalette());
    QList<int> reds;
    // The colours found come first and unused entries have alpha 0, so the first transparent entry
    // ends the list.
    for (int i = 0; i < 256 && out[i].alpha; ++i)
        reds << out[i].red;
    // The order in which the colours are stored is not part of what is tested.
    std::sort(reds.begin(), reds.end());
    QCOMPARE(reds, (QList<int>{5, 15}));
    QCOMPARE(out[2], QRGBA(0, 0, 0, 0));
    // An aborted batch still produces a palette from the files read up to then, and it counts as
    // one change.
    QCOMPARE(editor.leftPalette()->historyIndex(), 1);
}

void TestPalEditor::unreadablePaletteChangesNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.pal"));
    // Starts with the RIFF signature but ends after five bytes, so a reader that goes by the
    // signature alone runs out of data.
    QVERIFY(writeAll(file, QByteArray("RIFF\x01")));
    ScriptedPrompt prompt;
    QMap<QString, QString> folders;
    ScriptedPalEditor editor(nullptr, &folders, nullptr);
    load(editor.leftPalette(), ramp());
    editor.files << file;
    editor.open();
    QCOMPARE(coloursOf(editor.leftPalette()), ramp());
    QCOMPARE(editor.leftPalette()->historyIndex(), 0);
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);

    // A good ACT file loads as one step; saving writes 768 bytes.
    const QString act = dir.filePath(QStringLiteral("good.act"));
    editor.files << act;
    editor.save();
    // 256 entries of three bytes each. The format has no room for alpha, so the comparison after
    // loading uses only RGB.
    QCOMPARE(QFileInfo(act).size(), 768);
    // Empties the grid first; otherwise the ramp still in it would match even if open() did
    // nothing.
    load(editor.leftPalette(), QRGBPal());
    editor.files << act;
    editor.open();
    QCOMPARE(coloursOf(editor.leftPalette())[9].toRGB(), ramp()[9].toRGB());
    QCOMPARE(editor.leftPalette()->historyIndex(), 1);
    // A write that fails is reported.
    editor.files << dir.filePath(QStringLiteral("missing/folder/x.act"));
    editor.save();
    // The count runs over the whole test: one warning from the broken palette and one from this
    // save, none from the good file in between.
    QCOMPARE(prompt.count(QStringLiteral("warning")), 2);
}

void TestPalEditor::insertingSkipsUnreadableImages()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.png"));
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QVERIFY(rowImage({qRgb(250, 0, 0), qRgb(0, 0, 250)}).save(good));
    QVERIFY(writeAll(bad, QByteArray("not an image")));
    ScriptedPrompt prompt;
    QMap<QString, QString> folders;
    ScriptedPalEditor editor(nullptr, &folders, nullptr);
    QRGBPal pal;
    // Near but not equal to the pixel colours, 250 against 255, so the pixels must be matched to
    // the closest entry: red to 1 and blue to 2.
    pal[1] = QRGBA(255, 0, 0);
    pal[2] = QRGBA(0, 0, 255);
    load(editor.leftPalette(), pal);
    // The unreadable file comes first, to show that the batch goes on after it.
    editor.fileLists << QStringList{bad, good};
    editor.insPal();
    QCOMPARE(readAll(bad), QByteArray("not an image"));
    // The image is written back over its own file, now with palette indexes in place of colours.
    const QImage written = loadImageFile(good);
    QCOMPARE(written.format(), QImage::Format_Indexed8);
    QCOMPARE(int(written.constScanLine(0)[0]), 1);
    QCOMPARE(int(written.constScanLine(0)[1]), 2);
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
    QVERIFY(prompt.shown.last().text.contains(QStringLiteral("bad.png")));
}

void TestPalEditor::commitWritesUndoableColours_data()
{
    QTest::addColumn<int>("distinct"); // the highest entry that differs from 255
    QTest::addColumn<int>("count");
    // Entries above the given one are left equal to entry 255. When they begin at 32, the first 32
    // colours describe the whole palette; one more distinct entry calls for the full 256.
    QTest::newRow("entry 32 needs 256") << 32 << 256;
    QTest::newRow("entry 31 fits in 32") << 31 << 32;
    QTest::newRow("entry 200") << 200 << 256;
}

void TestPalEditor::commitWritesUndoableColours()
{
    QFETCH(int, distinct);
    QFETCH(int, count);
    QSprites sprites(nullptr, 0, false);
    QRGBPal original = ramp();
    QSpritePalette *first = sprites.addPalette(original, NewPalette, 1, 1);
    QSpritePalette *second = sprites.addPalette(original, NewPalette, 1, 2);
    QVERIFY(first && second);
    QVERIFY(first->colorsAreShared()); // equal colours share one record
    // Drops the steps of adding the palettes, so the single undo below can only take back the
    // commit.
    sprites.undoStack()->clear();
    ScriptedPrompt prompt;
    // The question comes up because both palettes use the same colour record. No separates them,
    // so the first palette must keep its original colours.
    prompt.answers << QUserPrompt::No; // only this palette takes the colours
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, &sprites);
    editor.setPalIndex(1);
    QRGBPal edited;
    // Red counts up, so these entries differ from one another, and 9 in green and blue sets them
    // apart from the untouched rest.
    for (int i = 0; i <= distinct; ++i)
        edited[i] = QRGBA(uchar(i), 9, 9);
    editor.leftPalette()->palette()->setColors(edited);
    editor.commChanges();
    QCOMPARE(*second->colorData(), edited);
    QCOMPARE(int(second->colorCount()), count);
    QCOMPARE(*first->colorData(), original);
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(editor.result(), 0); // still open
    // One undo brings back the colour count together with the colours. The ramp is distinct up to
    // its last entry and needs all 256.
    sprites.undoStack()->undo();
    QCOMPARE(*second->colorData(), original);
    QCOMPARE(int(second->colorCount()), 256);
}

void TestPalEditor::archiveSliders()
{
    QSprites sprites(nullptr, 0, false);
    sprites.addPalette(ramp(), NewPalette, 1, 1);
    QRGBPal other;
    other[1] = QRGBA(1, 2, 3);
    sprites.addPalette(other, NewPalette, 3, 4);
    QSprite *sprite = sprites.add();
    QImage image(4, 4, QImage::Format_Indexed8);
    QVector<QRgb> table;
    QRGBPal colours = ramp();
    QRGBPalette::toColorTable(&colours, table);
    image.setColorTable(table);
    image.fill(1);
    sprite->setImage(image, NoShare, false, OwnPalette, QSubItem(1, 1));
    // Gives the sprite numbers different from those of the palettes, so that a label showing the
    // wrong item is noticed.
    sprite->setSubItem(QSubItem(7, 8));
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, &sprites);
    // The bar counts from zero, so its last position is one less than the number of palettes. The
    // number is read from the archive because adding a sprite with its own palette may change it.
    QCOMPARE(editor.findChild<QScrollBar *>(QStringLiteral("palSel"))->maximum(), int(sprites.paletteCount()) - 1);
    editor.setImgIndex(0);
    editor.setPalIndex(1);
    QCOMPARE(editor.findChild<QLabel *>(QStringLiteral("imgSelLb"))->text(), QStringLiteral("7,8"));
    QCOMPARE(editor.findChild<QLabel *>(QStringLiteral("palSelLb"))->text(), QStringLiteral("3,4"));
    QCOMPARE(coloursOf(editor.leftPalette())[1], QRGBA(1, 2, 3));
    // Moving to another palette only loads it. It must not appear as an edit that could be undone.
    QVERIFY(!editor.leftPalette()->canUndo());
    QCOMPARE(editor.leftImage()->image().size(), QSize(4, 4));
    // The pixels hold index 1, which is (1, 254, 0) in the sprite's own colours. Showing (1, 2, 3)
    // proves that the image is drawn with the palette chosen on the slider.
    QCOMPARE(editor.leftImage()->shownImage().pixelColor(0, 0), QColor(1, 2, 3));

    // Commit sprite changes hands the image over for the current sprite.
    QSignalSpy spy(&editor, &PalEditor::setSprite);
    editor.commSprChanges();
    QCOMPARE(spy.size(), 1);
    QSignalSpy palettes(&editor, &PalEditor::setPalette);
    editor.saveGrpIdx();
    QCOMPARE(palettes.size(), 1);
}

// Escape or the close button asks before the editor drops what exists
// nowhere else: a change neither committed to the sprites, nor given back to
// the host, nor saved; never when everything shown is kept somewhere.
void TestPalEditor::closingAsksOnlyWhenSomethingWouldBeLost()
{
    QSprites sprites(nullptr, 0, false);
    sprites.addPalette(ramp(), NewPalette, 1, 1);
    QSprite *sprite = sprites.add();
    QImage image(4, 4, QImage::Format_Indexed8);
    QVector<QRgb> table;
    QRGBPal colours = ramp();
    QRGBPalette::toColorTable(&colours, table);
    image.setColorTable(table);
    // Entry 5 is among those applyHue changes, so a hue edit affects a colour this sprite really
    // uses.
    image.fill(5);
    sprite->setImage(image, NoShare, false, OwnPalette, QSubItem(1, 1));
    sprites.undoStack()->clear();
    QTemporaryDir dir;
    const QString act = dir.filePath(QStringLiteral("kept.act"));

    using Edit = std::function<void(ScriptedPalEditor &)>;
    // Clicks the real button, so the cases also cover its connection to the editor. The name must
    // exist, since the result of findChild is used unchecked.
    const auto button = [](ScriptedPalEditor &e, const char *name) {
        e.findChild<QToolButton *>(QLatin1String(name))->click();
    };
    const auto applyHue = [button](ScriptedPalEditor &e) {
        select(e.leftPalette(), {5, 6});
        e.findChild<QSlider *>(QStringLiteral("hueHue"))->setValue(120);
        button(e, "hueYes");
    };
    // In each case, edit brings the editor into a state and asks tells whether closing it then has
    // to raise the question. The archive flag chooses between an editor with the sprites and one
    // alone.
    const struct {
        const char *name;
        bool archive;
        Edit edit;
        bool asks;
    } cases[] = {
        {"nothing edited", true, [](ScriptedPalEditor &) {}, false},
        {"hue applied, not committed", true, applyHue, true},
        {"hue previewed", true,
         [](ScriptedPalEditor &e) {
             select(e.leftPalette(), {5});
             e.findChild<QSlider *>(QStringLiteral("hueSat"))->setValue(-40);
         },
         true},
        {"hue applied and committed", true, [=](ScriptedPalEditor &e) { applyHue(e); button(e, "commChanges"); },
         false},
        {"hue applied and undone", true, [=](ScriptedPalEditor &e) { applyHue(e); button(e, "undo"); }, false},
        {"hue applied and saved to a file", true,
         [=](ScriptedPalEditor &e) {
             applyHue(e);
             e.files << act;
             button(e, "savePal");
         },
         false},
        {"sprite adapted to the colours it has", true, [=](ScriptedPalEditor &e) { button(e, "adaptImg"); }, false},
        {"sprite adapted to other colours", true,
         [=](ScriptedPalEditor &e) {
             // Committing first settles the palette edit, so the question that follows can only
             // come from what grayScale changes.
             applyHue(e);
             button(e, "commChanges");
             button(e, "grayScale");
         },
         true},
        {"other side's palette opened from a file", true,
         [=](ScriptedPalEditor &e) {
             // The colours on this side differ from before but came from a file that still holds
             // them, so nothing would be lost.
             e.findChild<QRadioButton *>(QStringLiteral("imgpalOpt"))->setChecked(true);
             e.files << act;
             button(e, "openPal");
         },
         false},
        {"alone, a colour set", false,
         [=](ScriptedPalEditor &e) {
             select(e.leftPalette(), {9});
             e.colours << QColor(Qt::red);
             button(e, "setCor");
         },
         true},
        {"image editor's colours, nothing edited", false,
         [&](ScriptedPalEditor &e) { e.setImage(&colours, image); }, false},
    };
    // The file the cases open and save into.
    QVERIFY(QRGBPalette(&colours).saveAct(act));
    for (const auto &c : cases) {
        ScriptedPrompt prompt;
        QMap<QString, QString> folders;
        ScriptedPalEditor editor(nullptr, &folders, c.archive ? &sprites : nullptr);
        // Loads the first sprite and the first palette, the state against which the edits count as
        // changes. An editor alone has nothing to select.
        if (c.archive) {
            editor.setImgIndex(0);
            editor.setPalIndex(0);
        }
        editor.show();
        // The key press below is sent to a window that is really on screen, and the visibility
        // checks need it shown as well.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        c.edit(editor);
        // Forgets what the edit itself may have shown, so that only questions asked on closing are
        // counted.
        prompt.shown.clear();
        // No keeps the editor open. Where no question is expected this answer stays unused, and
        // the prompt is gone with the end of the round.
        prompt.answers << QUserPrompt::No;
        QTest::keyClick(&editor, Qt::Key_Escape);
        QCOMPARE(prompt.count(QStringLiteral("question")) == 1, c.asks);
        QVERIFY2(editor.isVisible() == c.asks, c.name);
        if (c.asks) {
            QCOMPARE(prompt.shown.last().title, QStringLiteral("Discard changes"));
            // The close button asks the same; Yes closes.
            prompt.answers << QUserPrompt::Yes;
            editor.close();
            QCOMPARE(prompt.count(QStringLiteral("question")), 2);
            QVERIFY2(!editor.isVisible(), c.name);
        }
        // Whichever way it closes here, the dialog must not report acceptance, even after a commit
        // to the archive.
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        // The committed case wrote the sprites; the others never did.
        sprites.undoStack()->clear();
        // All cases share one archive, so the ramp is put back before the next one. The second
        // clear removes any undo step this call leaves.
        sprites.paletteAt(0)->setColors(ramp(), NoShare);
        sprites.undoStack()->clear();
    }
}

void TestPalEditor::screenshot()
{
    // The icons of the build's Classic iconset, as the program shows them.
    QIconsetManager icons(QCoreApplication::applicationDirPath() + QStringLiteral("/iconsets"));
    icons.applyIconset(QStringLiteral("Classic"));
    QSprites sprites(nullptr, 0, false);
    sprites.addPalette(ramp(), NewPalette, 1, 1);
    QMap<QString, QString> folders;
    PalEditor editor(nullptr, &folders, &sprites);
    QImage image(64, 48, QImage::Format_Indexed8);
    QVector<QRgb> table;
    QRGBPal colours = ramp();
    QRGBPalette::toColorTable(&colours, table);
    image.setColorTable(table);
    // Sixteen columns of 4 pixels and sixteen rows of 3 show each palette entry once as a small
    // block, from 0 at the top left to 15 * 16 + 15 = 255 at the bottom right.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.scanLine(y)[x] = uchar((x / 4) * 16 + y / 3);
    editor.setImage(&colours, image);
    editor.zoomIn();
    load(editor.rightPalette(), QRGBPal());
    select(editor.leftPalette(), {16, 17, 18, 40});
    // The flags were written without a repaint, so the grid is asked to draw itself again with the
    // selection.
    editor.leftPalette()->update();
    editor.resize(900, 620);
    editor.show();
    // Only the saving is checked. The picture is meant to be looked at and is not compared with a
    // stored one.
    QVERIFY(editor.grab().save(screenshotFolder() + QStringLiteral("/paleditor.png")));
    QMap<QString, QString> none;
    // The same size without an archive, so the two pictures can be laid side by side.
    PalEditor alone(nullptr, &none, nullptr);
    alone.resize(900, 620);
    alone.show();
    QVERIFY(alone.grab().save(screenshotFolder() + QStringLiteral("/paleditor_alone.png")));
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPalEditor)
#include "tst_paleditor.moc"
