/*
 * Drives the image editor window through its view, actions, palette grid and layer list, then
 * checks the pixels, layers, axis, undo steps and sprites that result. Qt Test calls init() and
 * cleanup() around each test, so every one starts with a fresh environment, project and editor.
 * Most tests go through openBlank() for a picture filled with index 0 and a foreground of 7, then
 * paint through viewPoint(), click() and drag(), so strokes pass through the view's own coordinate
 * mapping. Questions and file choosers take their replies from the scripted prompt, which must be
 * filled before the command that asks; answerDialog() is likewise set up before the command that
 * opens the dialog.
 */
#include "answerdialog.h"
#include "canvas/qrenderwidget.h"
#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "document/qimagelayers.h"
#include "imaging/qrgbpalette.h"
#include "mouseevents.h"
#include "palette/qpalettewidget.h"
#include "testeditors.h"
#include "qproject.h"
#include "shell/mainwindow.h"
#include "shellenvironment.h"
#include "spritetestutils.h"
#include "sprites/qsprite.h"
#include "sprites/qspriteseditor.h"
#include "sprites/qsprites.h"
#include "testpaths.h"
#include "tools/qbasepentool.h"
#include "tools/qimagetool.h"
#include "window/imgedit.h"
#include "window/imgeditcolor.h"
#include "window/imgeditpalette.h"
#include "window/qimagerender.h"
#include "workspace/qanimspriteworkspace.h"
#include "dialogs/imginfodlg.h"
#include "dialogs/imgresizedlg.h"
#include "imaging/qstreamcache.h"
#include "sprites/qsffformat.h"
#include "sprites/addsom.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

// An indexed picture of one index everywhere.
QImage flatIndexed(int w, int h, uchar index)
{
    // For an 8-bit image fill() takes the index itself, not a colour. The table is set as well
    // because a newly built indexed image has none, and a picture saved from here as PNG needs
    // colours.
    QImage image(w, h, QImage::Format_Indexed8);
    image.fill(index);
    QRGBPal colours = rampColours(0);
    QVector<QRgb> table;
    QRGBPalette::toColorTable(&colours, table);
    image.setColorTable(table);
    return image;
}

// Layer images carry no colour table, so QImage::setPixel refuses them.
void setIndex(QImage &image, int x, int y, uchar index)
{
    // Writes one byte, so the image must have 8 bits a pixel, and nothing checks x and y.
    // scanLine() on a non-const image detaches shared data first, so a change made here reaches
    // the layer when the caller hands the image back with setImage().
    image.scanLine(y)[x] = index;
}

// The pixels of an indexed layer that hold the index, as "x,y" in row order.
QStringList pixelsOf(const QImage &image, uchar index)
{
    // Works on selection masks too, where 1 marks a selected pixel and 0 an unselected one. The
    // order, y outside and x inside, must stay the same as in rect(), since the two lists are
    // compared entry by entry.
    QStringList out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.constScanLine(y)[x] == index)
                out << QStringLiteral("%1,%2").arg(x).arg(y);
    return out;
}

// The expected counterpart of pixelsOf(): all pixels of a block in the same row order, with both
// corners included. rect(3, 0, 8, 3) gives 6 x 4 = 24 entries; a corner pair in the wrong order
// gives an empty list.
QStringList rect(int x0, int y0, int x1, int y1)
{
    QStringList out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out << QStringLiteral("%1,%2").arg(x).arg(y);
    return out;
}

} // namespace

// Qt Test finds the tests by their being private slots, and a slot whose name ends in _data fills
// the table for the slot of the same name without it. Helpers therefore sit in the plain private
// section, where they are not run as tests.
class TestImageEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, and for a table-driven test before each row, so rows share no picture
    // or undo history.
    void init();
    void cleanup();

    void emptyProjectOpensBackground();
    void pointerMappingFloors_data();
    void pointerMappingFloors();
    void penAndShiftLineThroughTheView();
    void rectangleSelectionThroughTheView();
    void arrowMovesAreStepsAndSurviveUndo();
    void ctrlDragMovesTheCanvas();
    void splitViewAndWheel();
    void paletteClicksAndSwatches();
    void layerCommands();
    void movingLayers();
    void pasteGoesTopLeft();
    void imageCommandsKeepTheAxis();
    void undoTakesTheAxisBack_data();
    void undoTakesTheAxisBack();
    void paletteRemapKeepsTransparency();
    void draggedColourIsOneUndoStep();
    void refusedInput();
    void paletteChangeIsOneUndoStep();
    void failedPaletteFileIsRefused();
    void currentLayerNeverDangles();
    void fileAndSpriteLinks();
    void failedSaveIsReported();
    void upperCaseSuffixes();
    void layersAsSprites();
    void openGroupAlignsAxes();
    void savesBackThroughTheSpritesEditor();
    void closingAsksOnlyWhenThePictureWouldBeLost();
    void saveAsNewSpriteThenSave();
    void resizedPngSpriteKeepsItsTransparency();
    void kfmScreenshot();

private:
    // A window on a project whose archive holds the given images (group 1,
    // index i), shown at zoom 1 on an indexed picture of w x h.
    void openBlank(int w, int h);
    // The view position at the middle of a picture pixel, at whatever zoom is set at the time of
    // the call. A position computed before a zoom or a canvas move is stale afterwards.
    QPoint viewPoint(QPoint pixel) const;
    void click(QPoint pixel, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton);
    // One press, one move and one release with the left button. There is no move in between, so
    // any pixels between the two ends come from the tool joining them.
    void drag(QPoint from, QPoint to);
    void useTool(int id);
    // Row 0 is the topmost layer. The returned QImage shares its data with the layer until one of
    // them is written to; tests that paint by hand take a copy() and give it back with setImage().
    QImage layerImage(int row = 0) const { return m_edit->canvas()->layers()->layer(row)->image(); }

    // Declared in the order they are built, so that the implicit destruction also runs editor,
    // project, environment.
    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<QProject> m_project;
    std::unique_ptr<ImgEdit> m_edit;
};

void TestImageEditor::init()
{
    m_env = std::make_unique<ShellEnvironment>();
    // Turned off here for all tests; closingAsksOnlyWhenThePictureWouldBeLost() turns it on again
    // for itself.
    setting(QStringLiteral("confirm_close")) = false;
    m_project = std::make_unique<QProject>();
    m_edit = std::make_unique<ImgEdit>();
    m_edit->setProject(m_project.get());
}

void TestImageEditor::cleanup()
{
    // The editor was given a bare pointer to the project, so it has to go before the project does.
    m_edit.reset();
    m_project.reset();
    m_env.reset();
}

void TestImageEditor::openBlank(int w, int h)
{
    // The checks in this helper return from the helper alone: after a failure here the calling
    // test still runs on, already marked as failed, and may report follow-up failures.
    m_edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_edit.get()));
    // Loading leaves no undo step behind, which is why many tests can count steps from zero after
    // this call.
    QVERIFY(m_edit->loadImage(flatIndexed(w, h, 0), QStringLiteral("Blank")));
    // Zoom 1 where the picture is large enough for it (the smaller side
    // shows at 50 view pixels at least).
    m_edit->canvas()->setZoom(1.0);
    // For a 40 x 30 picture the request for zoom 1 is not met, so the zoom is left unchecked
    // there. Tests on small pictures work all the same, because viewPoint() reads the zoom in
    // force instead of assuming 1.
    if (qMin(w, h) >= 50)
        QCOMPARE(m_edit->canvas()->zoom(), 1.0);
    // Index 7 differs from the fill index 0, so pixelsOf(image, 7) lists just what a test has
    // painted.
    m_edit->palette()->setForeground(7);
    m_edit->palette()->setBackground(0);
}

QPoint TestImageEditor::viewPoint(QPoint pixel) const
{
    // Half a zoomed pixel is added to land in the middle, away from the edges where rounding could
    // pick a neighbour. At zoom 4, pixel (10, 10) is 10 * 4 + 2 = 42 view pixels from the corner;
    // at zoom 1 it is 10.5, cut to 10.
    const double z = m_edit->canvas()->zoom();
    return m_edit->render()->zoomedRect().topLeft()
           + QPoint(int(pixel.x() * z + z / 2), int(pixel.y() * z + z / 2));
}

void TestImageEditor::click(QPoint pixel, Qt::KeyboardModifiers mods, Qt::MouseButton button)
{
    clickAt(m_edit->view(), viewPoint(pixel), button, mods);
}

void TestImageEditor::drag(QPoint from, QPoint to)
{
    // The last two arguments are the button that caused the event and the buttons held after it. A
    // move has no causing button but keeps the left one held, and the release has none held any
    // more; a tool that looks at the held buttons depends on this.
    QWidget *v = m_edit->view();
    sendMouse(v, QEvent::MouseButtonPress, viewPoint(from), Qt::LeftButton, Qt::LeftButton);
    sendMouse(v, QEvent::MouseMove, viewPoint(to), Qt::NoButton, Qt::LeftButton);
    sendMouse(v, QEvent::MouseButtonRelease, viewPoint(to), Qt::LeftButton, Qt::NoButton);
}

void TestImageEditor::useTool(int id)
{
    // The position in this list is the tool id, so 5 picks the pen, 1 the selection move, 2 the
    // rectangle selection and 7 the remap pen. The order must match currentToolId(), and the id
    // must lie in 0 to 8, as nothing checks it before the lookup.
    const char *names[] = {"imgedit_canvasmove", "imgedit_selmove", "imgedit_rectsel", "imgedit_freesel",
                           "imgedit_picker",     "imgedit_pen",     "imgedit_eraser",  "imgedit_remap_pen",
                           "imgedit_paintbucket"};
    // Goes through the action as a menu or toolbar would, then makes sure that the renderer really
    // switched.
    m_edit->action(names[id])->trigger();
    QCOMPARE(m_edit->render()->currentToolId(), id);
}

void TestImageEditor::emptyProjectOpensBackground()
{
    // The project has no sprites and no picture was loaded, so showing the window is all that
    // brings up the default picture.
    m_edit->show();
    QImageCanvas *c = m_edit->canvas();
    QCOMPARE(c->layers()->count(), 1);
    QCOMPARE(c->layers()->layer(0)->name(), QStringLiteral("Background"));
    QCOMPARE(c->size(), QSize(320, 240));
    QCOMPARE(c->format(), 0);
    // The default picture is a starting point, not an edit: there must be nothing to undo.
    QCOMPARE(c->undoStack()->count(), 0);
    QRGBPal shown;
    m_edit->paletteGrid()->palette()->colors(shown);
    QVERIFY(shown == ImgEdit::defaultPalette());
    // Transparent black, translucent hues, then opaque greys running down to black.
    QCOMPARE(shown[0], QRGBA(0, 0, 0, 0));
    // 102 of 255 is an alpha of 40 %.
    QCOMPARE(int(shown[1].alpha), 102);
    QCOMPARE(shown[240], QRGBA(225, 225, 225, 255));
    QCOMPARE(shown[255], QRGBA(0, 0, 0, 255));
    QCOMPARE(m_edit->render()->currentLayer(), c->layers()->layer(0));
    // Blending is not offered for an indexed picture; layerCommands() checks that the box appears
    // after a change to ARGB32. isVisibleTo() asks about the box itself, whether or not the window
    // is on screen yet.
    QVERIFY(!m_edit->blendBox()->isVisibleTo(m_edit.get()));
}

void TestImageEditor::pointerMappingFloors_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("offset"); // view pixels from the zoomed picture's corner
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("zoom 1") << 1.0 << QPoint(10, 10) << QPoint(10, 10);
    // 43 / 4 = 10.75 must give pixel 10. Rounding to the nearest would give 11 and shift strokes
    // by one in the right half of each zoomed pixel.
    QTest::newRow("zoom 4, three quarters in") << 4.0 << QPoint(43, 43) << QPoint(10, 10);
    // Pixel 11 covers the offsets 44 to 47 and pixel 0 covers 0 to 3, so both coordinates sit on
    // the last view pixel of their cell.
    QTest::newRow("zoom 4, last view pixel") << 4.0 << QPoint(47, 3) << QPoint(11, 0);
    // -1 / 4 = -0.25 must go down to -1. Cutting the fraction off would give 0 and let a pointer
    // just outside the picture act on its first column or row.
    QTest::newRow("left of the picture") << 4.0 << QPoint(-1, -3) << QPoint(-1, -1);
    // 21 / 2 = 10.5, the exact tie that a rounding mapping would push up to 11.
    QTest::newRow("zoom 2, halfway") << 2.0 << QPoint(21, 21) << QPoint(10, 10);
}

void TestImageEditor::pointerMappingFloors()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, offset);
    QFETCH(QPoint, pixel);
    openBlank(100, 80);
    m_edit->canvas()->setZoom(zoom);
    QImageRender *r = m_edit->render();
    // The offset is added to the corner of the zoomed picture, so the result does not depend on
    // where the picture lies in the view.
    QCOMPARE(r->mapToCanvas(r->zoomedRect().topLeft() + offset, true), pixel);
}

void TestImageEditor::penAndShiftLineThroughTheView()
{
    openBlank(100, 80);
    useTool(5);
    // The size slider belongs to the pen tool object, so the tool must be current before it can be
    // fetched from the renderer. A failed cast means that id 5 is no longer a pen.
    auto *pen = qobject_cast<QBasePenTool *>(m_edit->render()->currentTool());
    QVERIFY(pen);
    pen->slider()->setValue(3);
    click(QPoint(10, 10));
    // The pen's square starts at the pixel under the pointer.
    QCOMPARE(pixelsOf(layerImage(), 7), rect(10, 10, 12, 12));
    // Nine pixels, but one press and release: a stroke is a single undo step.
    QCOMPARE(m_edit->canvas()->undoStack()->count(), 1);
    m_edit->editUndo();
    QVERIFY(pixelsOf(layerImage(), 7).isEmpty());

    // At size 1 a stroke is as wide as one pixel, so the expected line is exactly one row. The
    // first click sets the point the Shift click draws from: (5, 5) to (9, 5), both ends included,
    // is five pixels.
    pen->slider()->setValue(1);
    click(QPoint(5, 5));
    click(QPoint(9, 5), Qt::ShiftModifier);
    QCOMPARE(pixelsOf(layerImage(), 7), rect(5, 5, 9, 5));
}

void TestImageEditor::rectangleSelectionThroughTheView()
{
    openBlank(100, 80);
    useTool(2);
    // The pointer is fetched once and read after each command, so the selection object has to stay
    // the same one while its mask changes.
    const QImageSelection *sel = m_edit->canvas()->selection();
    // Dragging right and down leaves out the column and row of the release point: x runs from 2 to
    // 5 and y from 3 to 7, 4 x 5 = 20 pixels.
    drag(QPoint(2, 3), QPoint(6, 8));
    QCOMPARE(pixelsOf(sel->mask(), 1), rect(2, 3, 5, 7));
    // The same two points the other way round give a larger block: it includes the press point and
    // reaches one pixel beyond the release point, x 1 to 6 and y 2 to 8, 6 x 7 = 42 pixels. It
    // also replaces the earlier selection instead of adding to it.
    drag(QPoint(6, 8), QPoint(2, 3));
    QCOMPARE(pixelsOf(sel->mask(), 1), rect(1, 2, 6, 8));
    // The selection darkens the rest of the shown picture.
    QVERIFY(m_edit->render()->composed().pixel(0, 0) != m_edit->render()->composed().pixel(3, 4));
    // No zeros left in the mask means that everything is selected; inverting that must leave no
    // ones.
    m_edit->selAll();
    QCOMPARE(pixelsOf(sel->mask(), 0), QStringList());
    m_edit->selInv();
    QCOMPARE(pixelsOf(sel->mask(), 1), QStringList());
}

void TestImageEditor::arrowMovesAreStepsAndSurviveUndo()
{
    openBlank(100, 80);
    // Paints one pixel of index 7 straight into the layer. setImage() on a layer adds no undo
    // step, so the counts below are about the moves.
    QImage start = layerImage().copy();
    setIndex(start, 3, 3, 7);
    m_edit->canvas()->layers()->layer(0)->setImage(start);
    // A QRect made from two equal points is one pixel in size, since both corners belong to it.
    m_edit->canvas()->selection()->selectRect(QRect(QPoint(3, 3), QPoint(3, 3)));
    // Chosen after the selection is made, so the tool starts out with the selected pixel to move.
    useTool(1);
    QUndoStack *undo = m_edit->canvas()->undoStack();
    const int before = undo->count();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(m_edit->view(), Qt::Key_Right);
    // Each key press is a step of its own. Three presses take the pixel from x = 3 to x = 6, and
    // three undos bring it back to 3.
    QCOMPARE(undo->count(), before + 3);
    QCOMPARE(pixelsOf(layerImage(), 7), QStringList{QStringLiteral("6,3")});
    for (int i = 0; i < 3; ++i)
        m_edit->editUndo();
    QCOMPARE(pixelsOf(layerImage(), 7), QStringList{QStringLiteral("3,3")});
    // The tool took the undone picture up again: one more step moves by one
    // from there, not from where the undone moves had left it.
    QTest::keyClick(m_edit->view(), Qt::Key_Down);
    // Had the tool kept what it held before the undos, the pixel would be drawn from x = 6 and
    // land at (6, 4).
    QCOMPARE(pixelsOf(layerImage(), 7), QStringList{QStringLiteral("3,4")});
    // Likewise after a selection command.
    m_edit->selNone();
    // The selection has to be set again at the pixel's new place, (3, 4), because selNone()
    // dropped it. The two inversions then cancel out: the mask ends as it was, but the tool has
    // seen two selection commands and must still move the right pixel.
    m_edit->canvas()->selection()->selectRect(QRect(QPoint(3, 4), QPoint(3, 4)));
    m_edit->selInv();
    m_edit->selInv();
    QTest::keyClick(m_edit->view(), Qt::Key_Right);
    QCOMPARE(pixelsOf(layerImage(), 7), QStringList{QStringLiteral("4,4")});
}

void TestImageEditor::ctrlDragMovesTheCanvas()
{
    openBlank(100, 80);
    // The pen is chosen on purpose: if the drag reached the tool, pixels of index 7 would show up
    // in the layer.
    useTool(5);
    // The canvas position is kept as a value, since the drag is checked as a shift from here.
    const QPoint position = m_edit->canvas()->position();
    QWidget *v = m_edit->view();
    sendMouse(v, QEvent::MouseButtonPress, viewPoint(QPoint(10, 10)), Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    // Ctrl let go before the button: the drag stays with the canvas.
    sendMouse(v, QEvent::MouseMove, viewPoint(QPoint(15, 12)), Qt::NoButton, Qt::LeftButton);
    sendMouse(v, QEvent::MouseButtonRelease, viewPoint(QPoint(15, 12)), Qt::LeftButton, Qt::NoButton);
    // At zoom 1 a view pixel is a picture pixel, so the pointer's way from (10, 10) to (15, 12)
    // moves the canvas by (5, 2). Moving the canvas is not an edit and leaves the undo stack
    // empty.
    QCOMPARE(m_edit->canvas()->position(), position + QPoint(5, 2));
    QVERIFY(pixelsOf(layerImage(), 7).isEmpty());
    QCOMPARE(m_edit->canvas()->undoStack()->count(), 0);
}

void TestImageEditor::splitViewAndWheel()
{
    openBlank(100, 80);
    m_edit->action("imgedit_view_original")->trigger();
    QImageRender *r = m_edit->render();
    const int half = r->viewWidth();
    // In the split view the unzoomed picture has the left half. The zoomed part begins exactly at
    // x = half, as the two checks on either side of the border show.
    QCOMPARE(half, m_edit->view()->width() / 2);
    QVERIFY(!r->inZoomedPart(QPoint(half - 1, 10)));
    QVERIFY(r->inZoomedPart(QPoint(half, 10)));
    // A stroke that starts in the 100 % half keeps its 1:1 mapping into the zoomed half.
    m_edit->canvas()->setZoom(2.0);
    useTool(5);
    QWidget *v = m_edit->view();
    // Taken from the corner of the unzoomed picture, so this is picture pixel (3, 3) whatever the
    // zoom of the other half.
    const QPoint start = r->plainRect().topLeft() + QPoint(3, 3);
    sendMouse(v, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Ten view pixels into the zoomed half, at the same height, so the expected stroke is one
    // straight row.
    const QPoint end(half + 10, start.y());
    sendMouse(v, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    sendMouse(v, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    // With the 1:1 mapping kept, the last column is the plain distance from the unzoomed picture's
    // left edge. The picture is 100 wide, so a release beyond it is clipped to column 99.
    const int lastX = qMin(99, end.x() - r->plainRect().left());
    QCOMPARE(pixelsOf(layerImage(), 7), rect(3, 3, lastX, 3));
    QCOMPARE(r->cursorPos(), r->mapToCanvas(end, true));

    // One notch forward doubles the zoom, one back halves it.
    QWheelEvent forward(QPointF(half + 5, 5), v->mapToGlobal(QPointF(half + 5, 5)), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &forward);
    QCOMPARE(m_edit->canvas()->zoom(), 4.0);
    QWheelEvent back(QPointF(half + 5, 5), v->mapToGlobal(QPointF(half + 5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &back);
    QCOMPARE(m_edit->canvas()->zoom(), 2.0);
}

void TestImageEditor::paletteClicksAndSwatches()
{
    openBlank(100, 80);
    useTool(5);
    ImgEditPalette *p = m_edit->palette();
    // Left sets the foreground and right the background; each leaves the other as it was. The
    // grid's selection must follow the foreground from 7, set in openBlank(), to 9.
    p->colorClicked(9, Qt::LeftButton);
    QCOMPARE(int(p->foreground()), 9);
    QCOMPARE(p->foregroundSwatch()->color(), QColor::fromRgba(p->rgb(9)));
    QVERIFY(m_edit->paletteGrid()->isSelected(9));
    QVERIFY(!m_edit->paletteGrid()->isSelected(7));
    p->colorClicked(3, Qt::RightButton);
    QCOMPARE(int(p->background()), 3);
    QCOMPARE(int(p->foreground()), 9);
    // The remap pen takes the clicks for its list.
    useTool(7);
    p->colorClicked(20, Qt::LeftButton);
    QCOMPARE(int(p->foreground()), 9);

    // A translucent swatch shows the checkerboard through it; an opaque one does not.
    ImgEditColor swatch;
    // The two pixels compared below lie four apart in one row, in squares of different shade.
    // Behind a translucent colour they differ, behind an opaque one they must be equal. grab()
    // renders the swatch without its being shown.
    swatch.resize(32, 16);
    swatch.setColor(QColor(255, 0, 0, 102));
    const QImage translucent = swatch.grab().toImage();
    QVERIFY(translucent.pixel(2, 2) != translucent.pixel(6, 2));
    swatch.setColor(QColor(255, 0, 0));
    const QImage opaque = swatch.grab().toImage();
    QCOMPARE(opaque.pixel(2, 2), opaque.pixel(6, 2));
}

void TestImageEditor::layerCommands()
{
    openBlank(40, 30);
    QImageLayers *layers = m_edit->canvas()->layers();
    // A new layer goes to row 0, becomes current and is numbered by its place in the count: with
    // "Blank" as the first, these two are Layer 2 and Layer 3.
    m_edit->layerAdd();
    m_edit->layerAdd();
    QCOMPARE(layers->layer(0)->name(), QStringLiteral("Layer 3"));
    QCOMPARE(m_edit->render()->currentLayer(), layers->layer(0));
    // Rows: Layer 3, Layer 2, Blank. Duplicating row 2 puts the copy on top of it.
    m_edit->layerList()->setCurrentIndex(layers->index(2));
    QCOMPARE(m_edit->render()->currentLayer(), layers->layer(2));
    m_edit->layerClone();
    QCOMPARE(layers->count(), 4);
    QCOMPARE(layers->layer(2)->name(), QStringLiteral("Blank copy"));
    QCOMPARE(layers->layer(3)->name(), QStringLiteral("Blank"));
    QCOMPARE(m_edit->render()->currentLayer(), layers->layer(2));

    // Merge visible: the hidden layer stays, below the merged one, named
    // after the lowest visible layer.
    QImage painted = layers->layer(0)->image().copy();
    // The mark is put into the topmost layer to show that merging takes its pixels along and does
    // not just keep the lowest layer.
    setIndex(painted, 1, 1, 7);
    layers->layer(0)->setImage(painted);
    layers->layer(1)->setVisible(false);
    // Kept as a pointer, to check after the merge that row 1 holds the very same layer and not a
    // copy of it.
    QImageLayer *hidden = layers->layer(1);
    m_edit->layerMergeVis();
    // Of the rows Layer 3, Layer 2 (hidden), Blank copy and Blank, the three visible ones become
    // one, so four layers turn into two.
    QCOMPARE(layers->count(), 2);
    QCOMPARE(layers->layer(0)->name(), QStringLiteral("Blank"));
    QCOMPARE(layers->layer(1), hidden);
    QCOMPARE(layers->layer(0)->image().pixelIndex(1, 1), 7);
    m_edit->editUndo();
    QCOMPARE(layers->count(), 4);
    // Unlike the merge of visible layers, this one takes the hidden layer in as well and leaves a
    // single layer.
    m_edit->layerMergeAll();
    QCOMPARE(layers->count(), 1);

    // The last layer cannot be deleted; blend and opacity follow the selection.
    m_edit->layerDel();
    QCOMPARE(layers->count(), 1);
    // Blend and opacity are offered for true-colour pictures, so the format has to change before
    // the boxes can be tested.
    QVERIFY(m_edit->applyProperties(QImage::Format_ARGB32, QSize(40, 30)));
    QVERIFY(m_edit->blendBox()->isVisibleTo(m_edit.get()));
    QImageLayer *layer = layers->layer(0);
    layer->setBlend(14, false);
    layer->setOpacity(0.555, false);
    // Adding a layer makes that one current. Picking row 1 is then a real change of the current
    // layer, which is what makes the boxes load the values set above.
    m_edit->layerAdd();
    m_edit->layerList()->setCurrentIndex(layers->index(1));
    QCOMPARE(m_edit->blendBox()->currentText(), QStringLiteral("Screen"));
    // 55.5 % is shown as 55, cut and not rounded.
    QCOMPARE(m_edit->opacityBox()->value(), 55);
    // Filling the boxes must not write back: if the shown 55 reached the layer, its opacity would
    // drop to 0.55 just by being selected.
    QCOMPARE(layer->opacity(), 0.555);
    // An entry's position in the box is not the blend number: position 1 stands for blend 12,
    // while the entry shown before belongs to blend 14.
    m_edit->blendBox()->setCurrentIndex(1);
    QCOMPARE(layer->blend(), 12);
}

void TestImageEditor::movingLayers()
{
    openBlank(40, 30);
    // In ARGB32 setPixel() takes colours, and the untouched parts of added layers are transparent,
    // so the order of the layers can be read from a single pixel.
    QVERIFY(m_edit->applyProperties(QImage::Format_ARGB32, QSize(40, 30)));
    QImageLayers *layers = m_edit->canvas()->layers();
    QUndoStack *stack = m_edit->canvas()->undoStack();
    m_edit->layerAdd();
    m_edit->layerAdd();
    // Rows: Layer 3, Layer 2, Blank; the two upper layers overlap at (2,2).
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    QImageLayer *top = layers->layer(0), *middle = layers->layer(1), *bottom = layers->layer(2);
    for (auto [layer, colour] : {std::pair{top, red}, std::pair{middle, blue}}) {
        QImage image = layer->image().copy();
        image.setPixel(2, 2, colour);
        layer->setImage(image);
    }
    // The pixels were put into the layers directly, so the renderer is told to compose again
    // before its result is looked at.
    m_edit->render()->layerChanged();
    QCOMPARE(m_edit->render()->composed().pixel(2, 2), red);

    QAction *up = m_edit->action("imgedit_layer_up");
    QAction *down = m_edit->action("imgedit_layer_down");
    QVERIFY(up && down);
    QVERIFY(m_edit->findChild<QMenu *>(QStringLiteral("menuLayer"))->actions().contains(up));
    // Compares layer pointers rather than names, so a move that rebuilt or copied a layer would be
    // noticed. The list is read afresh at each call.
    auto order = [layers]() {
        return QList<QImageLayer *>(layers->list().begin(), layers->list().end());
    };
    // First whether the layer can go up, then whether it can go down.
    auto enabled = [&]() { return std::pair{up->isEnabled(), down->isEnabled()}; };

    // The ends: nothing moves past them, and the commands say so.
    QCOMPARE(m_edit->render()->currentLayer(), top);
    QCOMPARE(enabled(), std::pair(false, true));
    const int steps = stack->count();
    // Calls the command itself and not the action, which is disabled here. The command has to
    // refuse on its own, without leaving an undo step that does nothing.
    m_edit->layerMoveUp();
    QCOMPARE(stack->count(), steps);
    m_edit->layerList()->setCurrentIndex(layers->index(2));
    QCOMPARE(enabled(), std::pair(true, false));
    m_edit->layerMoveDown();
    QCOMPARE(order(), QList<QImageLayer *>({top, middle, bottom}));
    QCOMPARE(stack->count(), steps);

    // The middle layer up: it is now drawn over the other, stays current and
    // selected, in one undo step.
    m_edit->layerList()->setCurrentIndex(layers->index(1));
    // In the middle of three rows both directions are open.
    QCOMPARE(enabled(), std::pair(true, true));
    up->trigger();
    QCOMPARE(order(), QList<QImageLayer *>({middle, top, bottom}));
    QCOMPARE(m_edit->render()->currentLayer(), middle);
    // The row changes although the current layer does not: the selection in the list has to be
    // carried along from row 1 to row 0.
    QCOMPARE(m_edit->layerList()->currentIndex().row(), 0);
    QCOMPARE(m_edit->render()->composed().pixel(2, 2), blue);
    QCOMPARE(enabled(), std::pair(false, true));
    QCOMPARE(stack->count(), steps + 1);

    m_edit->editUndo();
    QCOMPARE(order(), QList<QImageLayer *>({top, middle, bottom}));
    // Undo moves the rows back but does not change which layer is current; its row goes from 0 to
    // 1 again.
    QCOMPARE(m_edit->render()->currentLayer(), middle);
    QCOMPARE(m_edit->layerList()->currentIndex().row(), 1);
    QCOMPARE(m_edit->render()->composed().pixel(2, 2), red);
    QCOMPARE(enabled(), std::pair(true, true));
    m_edit->editRedo();
    QCOMPARE(order(), QList<QImageLayer *>({middle, top, bottom}));
    QCOMPARE(m_edit->render()->composed().pixel(2, 2), blue);
    // Back to top, middle, bottom, the order the move down starts from.
    m_edit->editUndo();

    // Down from the middle: under the lowest layer, which hides nothing there.
    down->trigger();
    QCOMPARE(order(), QList<QImageLayer *>({top, bottom, middle}));
    QCOMPARE(m_edit->render()->currentLayer(), middle);
    QCOMPARE(enabled(), std::pair(true, false));
    // The top layer is still above the blue one, so the pixel stays red.
    QCOMPARE(m_edit->render()->composed().pixel(2, 2), red);
    m_edit->editUndo();
    QCOMPARE(order(), QList<QImageLayer *>({top, middle, bottom}));

    // Painting after a move goes to the moved layer.
    m_edit->layerMoveUp();
    // The order is now middle, top, bottom. The pen must hold on to the layer and not to row 1,
    // where the middle layer was before the move.
    useTool(5);
    click(QPoint(8, 8));
    QVERIFY(middle->image().pixel(8, 8) != 0);
    // 0 is fully transparent: the layer that took over row 1 got none of the stroke.
    QCOMPARE(top->image().pixel(8, 8), 0u);

    // Dragging a row: the list view asks the model to move it before a row
    // counted in the old order; the layer stays current, one undo step.
    QCOMPARE(m_edit->layerList()->dragDropMode(), QAbstractItemView::InternalMove);
    m_edit->layerList()->setCurrentIndex(layers->index(1));
    // index() counts the steps now in force and leaves out those waiting for redo, so it measures
    // exactly what the drag adds.
    const int beforeDrag = stack->index();
    // The target row is counted before the moved row is taken out. With three rows, 3 means behind
    // the last one, so the layer at row 1 ends at row 2.
    QVERIFY(layers->moveRow(QModelIndex(), 1, QModelIndex(), 3));
    QCOMPARE(order(), QList<QImageLayer *>({middle, bottom, top}));
    QCOMPARE(m_edit->render()->currentLayer(), top);
    QCOMPARE(m_edit->layerList()->currentIndex().row(), 2);
    QCOMPARE(enabled(), std::pair(true, false));
    QCOMPARE(m_edit->render()->composed().pixel(2, 2), blue);
    QCOMPARE(stack->index(), beforeDrag + 1);
    // Upwards the target needs no such correction: row 2 placed before row 0 becomes row 0.
    QVERIFY(layers->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    QCOMPARE(order(), QList<QImageLayer *>({top, middle, bottom}));
    // Layers move one at a time, so a block of two is refused. In the next call 4 lies beyond the
    // largest valid target, which is 3 for three rows.
    QVERIFY(!layers->moveRows(QModelIndex(), 0, 2, QModelIndex(), 3));
    QVERIFY(!layers->moveRow(QModelIndex(), 0, QModelIndex(), 4));
    // Two undos take back the two drags. That this is enough to reach the order before them also
    // shows that the refused moves recorded nothing.
    m_edit->editUndo();
    m_edit->editUndo();
    QCOMPARE(order(), QList<QImageLayer *>({middle, top, bottom}));

    // A lone layer moves nowhere.
    m_edit->layerMergeAll();
    QCOMPARE(layers->count(), 1);
    // The only row is the first and the last at once, so both directions are closed.
    QCOMPARE(enabled(), std::pair(false, false));
}

void TestImageEditor::pasteGoesTopLeft()
{
    openBlank(40, 30);
    QVERIFY(m_edit->applyProperties(QImage::Format_ARGB32, QSize(40, 30)));
    m_edit->layerAdd();
    // Smaller than the canvas and partly transparent, so both the placing and the alpha of the
    // pasted pixels can be checked.
    QImage clip(10, 10, QImage::Format_ARGB32);
    clip.fill(qRgba(10, 20, 30, 40));
    QApplication::clipboard()->setImage(clip);
    // Some platforms hand back nothing from the clipboard; the test is skipped there, as there
    // would be nothing to paste.
    if (QApplication::clipboard()->image().isNull())
        QSKIP("this platform keeps no clipboard");
    m_edit->editPaste();
    QImageLayers *layers = m_edit->canvas()->layers();
    QCOMPARE(layers->count(), 3);
    QCOMPARE(layers->layer(0)->name(), QStringLiteral("Layer 2"));
    const QImage pasted = layers->layer(0)->image();
    // The pasted layer has the size of the canvas, not of the clip. The clip covers (0, 0) to (9,
    // 9), so (9, 9) is its last pixel, and (10, 9) and (0, 10) are the first ones beyond it, still
    // transparent.
    QCOMPARE(pasted.size(), QSize(40, 30));
    QCOMPARE(pasted.pixel(9, 9), qRgba(10, 20, 30, 40));
    QCOMPARE(pasted.pixel(10, 9), 0u);
    QCOMPARE(pasted.pixel(0, 10), 0u);
    // The selection move tool is current after a paste, so the pasted part can be moved at once.
    QCOMPARE(m_edit->render()->currentToolId(), 1);
    QCOMPARE(m_edit->render()->currentLayer(), layers->layer(0));
}

void TestImageEditor::imageCommandsKeepTheAxis()
{
    openBlank(100, 100);
    m_edit->setAxis(QPoint(10, 10));
    // The picture stays centred when the canvas grows: half the added size, cut to a whole number,
    // goes in front. 101 - 100 gives 1 / 2 = 0 and 103 - 100 gives 3 / 2 = 1, so the axis moves by
    // (0, 1).
    QVERIFY(m_edit->applyProperties(QImage::Format_Indexed8, QSize(101, 103)));
    QCOMPARE(m_edit->axis(), QPoint(10, 11));
    QCOMPARE(m_edit->canvas()->size(), QSize(101, 103));
    m_edit->editUndo();
    QCOMPARE(m_edit->canvas()->size(), QSize(100, 100));
    QCOMPARE(m_edit->axis(), QPoint(10, 10));
    // Shrinking by 2 takes one pixel off the left and the top, so the axis moves from 10 to 9 in
    // both directions.
    QVERIFY(m_edit->applyProperties(QImage::Format_Indexed8, QSize(98, 98)));
    QCOMPARE(m_edit->axis(), QPoint(9, 9));

    openBlank(100, 100);
    m_edit->setAxis(QPoint(33, 99));
    // The axis is scaled with the pixels and cut down: 33 * 50 / 100 = 16.5 gives 16, and 99 * 50
    // / 100 = 49.5 gives 49, which is still inside the 50 pixels.
    QVERIFY(m_edit->applyResize(QSize(50, 50), 0));
    QCOMPARE(m_edit->axis(), QPoint(16, 49));

    openBlank(64, 64);
    m_edit->setAxis(QPoint(10, 20));
    // The axis is a pixel position, so it is mirrored as width - 1 - x: 64 - 1 - 10 = 53. The
    // vertical flip gives 64 - 1 - 20 = 43 in the same way.
    m_edit->imgFlipH();
    QCOMPARE(m_edit->axis(), QPoint(53, 20));
    m_edit->imgFlipV();
    QCOMPARE(m_edit->axis(), QPoint(53, 43));
}

void TestImageEditor::undoTakesTheAxisBack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QPoint>("axis");
    QTest::addColumn<QSize>("size");
    // Each row starts from a 64 x 40 picture with the axis at (10, 20). Growing it to 80 x 70 puts
    // (80 - 64) / 2 = 8 columns and (70 - 40) / 2 = 15 rows in front: (18, 35).
    QTest::newRow("properties") << "properties" << QPoint(18, 35) << QSize(80, 70);
    // Half the size in both directions, so half the axis.
    QTest::newRow("resize") << "resize" << QPoint(5, 10) << QSize(32, 20);
    QTest::newRow("flip horizontally") << "fliph" << QPoint(53, 20) << QSize(64, 40);
    // 40 - 1 - 20 = 19.
    QTest::newRow("flip vertically") << "flipv" << QPoint(10, 19) << QSize(64, 40);
    // The content is the block at (8, 4)..(23, 13).
    QTest::newRow("crop") << "crop" << QPoint(2, 16) << QSize(16, 10);
}

// Each image command moves the axis with the pixels, and its one undo step
// takes both back: an axis left where the command put it would be saved into
// the sprite with the old pixels.
void TestImageEditor::undoTakesTheAxisBack()
{
    QFETCH(QString, command);
    QFETCH(QPoint, axis);
    QFETCH(QSize, size);
    openBlank(64, 40);
    QImage painted = layerImage().copy();
    for (int y = 4; y <= 13; ++y)
        for (int x = 8; x <= 23; ++x)
            setIndex(painted, x, y, 9);
    m_edit->canvas()->layers()->layer(0)->setImage(painted);
    m_edit->setAxis(QPoint(10, 20));
    QUndoStack *undo = m_edit->canvas()->undoStack();
    // Counted after the painting and the setting of the axis, so the comparison below is about the
    // command alone.
    const int steps = undo->count();
    // The strings must match those in the data function. Any other string ends in the last branch
    // and crops, so a misspelt row would fail with the wrong size and not with an unknown command.
    if (command == QLatin1String("properties"))
        QVERIFY(m_edit->applyProperties(QImage::Format_Indexed8, QSize(80, 70)));
    else if (command == QLatin1String("resize"))
        QVERIFY(m_edit->applyResize(QSize(32, 20), 0));
    else if (command == QLatin1String("fliph"))
        m_edit->imgFlipH();
    else if (command == QLatin1String("flipv"))
        m_edit->imgFlipV();
    else
        m_edit->imgCrop();
    QCOMPARE(m_edit->axis(), axis);
    QCOMPARE(m_edit->canvas()->size(), size);
    QCOMPARE(undo->count(), steps + 1);
    m_edit->editUndo();
    QCOMPARE(m_edit->axis(), QPoint(10, 20));
    QCOMPARE(m_edit->canvas()->size(), QSize(64, 40));
    // The bytes are compared as well, because flipping back only the axis would leave size and
    // axis right and the pixels mirrored.
    QCOMPARE(pixelBytes(layerImage()), pixelBytes(painted));
    m_edit->editRedo();
    QCOMPARE(m_edit->axis(), axis);
    QCOMPARE(m_edit->canvas()->size(), size);
}

// Real palettes keep a colour in their transparent entry 0 (white in kfm):
// a remap matches transparent to transparent and visible to visible, not by
// colour alone.
void TestImageEditor::paletteRemapKeepsTransparency()
{
    openBlank(4, 4);
    // Entries 0 and 2 have the same white and differ in alpha alone. This is the case in which
    // matching by colour cannot tell background from figure.
    QRGBPal kfm = rampColours(0);
    kfm[0] = QRGBA(255, 255, 255, 0);
    kfm[1] = QRGBA(0, 0, 0, 255);
    kfm[2] = QRGBA(255, 255, 255, 255);
    // With false the palette is swapped and the indices stay as they are; with true, as further
    // down, the pixels are moved to the nearest matching entries.
    m_edit->applyPalette(kfm, false);
    QImage painted = layerImage().copy();
    // The first row becomes background, opaque black, opaque white, background.
    setIndex(painted, 1, 0, 1);
    setIndex(painted, 2, 0, 2);
    m_edit->canvas()->layers()->layer(0)->setImage(painted);

    // The default palette has transparent black at entry 0 and opaque black at entry 255. By
    // colour alone the black pixel could land on entry 0 and vanish, and the white background
    // could land on a visible light entry.
    m_edit->palNew();
    const QRGBPal fresh = ImgEdit::defaultPalette();
    const QImage remapped = layerImage();
    QCOMPARE(fresh[remapped.pixelIndex(0, 0)].alpha, uchar(0));
    QCOMPARE(fresh[remapped.pixelIndex(0, 3)].alpha, uchar(0));
    QCOMPARE(fresh[remapped.pixelIndex(1, 0)], QRGBA(0, 0, 0, 255));
    // White is asked to stay visible, not to keep its exact colour, since the nearest opaque entry
    // may differ from it.
    QVERIFY(fresh[remapped.pixelIndex(2, 0)].alpha > 0);
    QCOMPARE(qAlpha(m_edit->canvas()->compose().convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 0);

    // The other way: a palette whose transparent entry is black keeps an
    // opaque black pixel visible.
    m_edit->applyPalette(kfm, true);
    // The way back must give the original indices: black at 1 and white at 2, although entry 0 has
    // the same white.
    QCOMPARE(kfm[layerImage().pixelIndex(0, 0)].alpha, uchar(0));
    QCOMPARE(layerImage().pixelIndex(1, 0), 1);
    QCOMPARE(layerImage().pixelIndex(2, 0), 2);
}

// A colour dragged to another cell of the palette dock: the picture shows the
// indices in their new colours at once, and one undo takes the move back.
void TestImageEditor::draggedColourIsOneUndoStep()
{
    openBlank(60, 50);
    QRGBPal colours = rampColours(0);
    // Three distinct colours in a row tell a move from a swap: moving entry 1 to 3 shifts the two
    // between down and gives green, blue, red, while a swap would leave blue at entry 1.
    colours[1] = QRGBA(255, 0, 0);
    colours[2] = QRGBA(0, 255, 0);
    colours[3] = QRGBA(0, 0, 255);
    m_edit->applyPalette(colours, false);
    QImage painted = layerImage().copy();
    setIndex(painted, 5, 5, 1);
    m_edit->canvas()->layers()->layer(0)->setImage(painted);
    m_edit->render()->layerChanged();
    QCOMPARE(m_edit->render()->composed().pixel(5, 5), qRgb(255, 0, 0));

    QUndoStack *undo = m_edit->canvas()->undoStack();
    // The palette set above counts as an undo step itself, so the drag is measured from here.
    const int steps = undo->count();
    QPaletteWidget *grid = m_edit->paletteGrid();
    // A point inside cell i, counted row by row with the grid's current number of columns. The 6
    // view pixels lead away from the cell's border.
    const auto cell = [grid](int i) {
        const int c = grid->columns();
        return QPoint((i % c) * QPaletteWidget::CellSize + 6, (i / c) * QPaletteWidget::CellSize + 6);
    };
    sendMouse(grid, QEvent::MouseButtonPress, cell(1), Qt::LeftButton, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseMove, cell(3), Qt::NoButton, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseButtonRelease, cell(3), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(grid->palette()->rgba(3), QRGBA(255, 0, 0));
    QCOMPARE(grid->palette()->rgba(1), QRGBA(0, 255, 0));
    // The pixel keeps index 1 and so changes colour from red to green: a drag in the grid reorders
    // the colours and does not remap the picture.
    QCOMPARE(layerImage().pixelIndex(5, 5), 1);
    QCOMPARE(m_edit->render()->composed().pixel(5, 5), qRgb(0, 255, 0));
    QCOMPARE(undo->count(), steps + 1);

    m_edit->editUndo();
    QRGBPal back;
    grid->palette()->colors(back);
    // All entries are compared, since the drag also shifted the ones between the two cells.
    QVERIFY(back == colours);
    QCOMPARE(m_edit->render()->composed().pixel(5, 5), qRgb(255, 0, 0));
    m_edit->editRedo();
    QCOMPARE(grid->palette()->rgba(3), QRGBA(255, 0, 0));
    QCOMPARE(m_edit->render()->composed().pixel(5, 5), qRgb(0, 255, 0));
}

void TestImageEditor::refusedInput()
{
    openBlank(60, 50);
    ScriptedPrompt *prompt = m_env->prompt.get();
    const QImage before = layerImage();
    // A comparison with NaN is false whichever way it is put, so a plain range check can let it
    // through; it needs a case of its own next to infinity.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(!m_edit->applyRotate(nan, 0));
    QVERIFY(!m_edit->applyRotate(std::numeric_limits<double>::infinity(), 0));
    QVERIFY(!m_edit->applyResize(QSize(0, 10), 0));
    QVERIFY(!m_edit->applyResize(QSize(10, 10), 9));
    // 65535 x 65535 pixels at four bytes each are about 17 GB, so the size has to be refused and
    // not tried.
    QVERIFY(!m_edit->applyProperties(QImage::Format_ARGB32, QSize(65535, 65535)));
    QVERIFY(!m_edit->newImage(65535, 65535, QImage::Format_ARGB32));
    QVERIFY(!m_edit->loadImage(QImage(), QStringLiteral("nothing")));
    // Seven refused calls, seven warnings: none is turned down silently and none warns twice.
    QCOMPARE(prompt->count(QStringLiteral("warning")), 7);
    // Cropping a picture with no content changes nothing and records nothing.
    m_edit->imgCrop();
    QCOMPARE(m_edit->canvas()->size(), QSize(60, 50));
    QCOMPARE(m_edit->canvas()->layers()->count(), 1);
    // The picture must also have survived the refused calls to newImage() and loadImage(), which
    // would have replaced it.
    QCOMPARE(layerImage(), before);
    QCOMPARE(m_edit->canvas()->undoStack()->count(), 0);
    // A whole turn and more is the picture turned by the rest.
    QVERIFY(m_edit->applyRotate(450.0, 0));
    QCOMPARE(m_edit->canvas()->size(), QSize(50, 60));
}

void TestImageEditor::paletteChangeIsOneUndoStep()
{
    openBlank(20, 20);
    QRGBPal colours = rampColours(0);
    // Red and blue at two known entries; the second palette has them exchanged, so a remap has an
    // exact match for the painted pixel.
    colours[5] = QRGBA(255, 0, 0);
    colours[9] = QRGBA(0, 0, 255);
    m_edit->applyPalette(colours, false);
    // An edit under the first palette: index 5, red.
    useTool(5);
    m_edit->palette()->setForeground(5);
    click(QPoint(2, 2));
    QCOMPARE(layerImage().pixelIndex(2, 2), 5);
    // New colours: red moved to 9. The remap and the colours are one step.
    QRGBPal moved = colours;
    std::swap(moved[5], moved[9]);
    QUndoStack *undo = m_edit->canvas()->undoStack();
    const int steps = undo->count();
    // Red is at 9 in the new palette, so the pixel goes from index 5 to 9 and looks the same as
    // before.
    m_edit->applyPalette(moved, true);
    QCOMPARE(undo->count(), steps + 1);
    QCOMPARE(layerImage().pixelIndex(2, 2), 9);
    QCOMPARE(m_edit->paletteGrid()->palette()->rgba(9), QRGBA(255, 0, 0));
    // The foreground stays at index 5 and is not remapped, so its swatch now shows blue, the new
    // colour of that entry.
    QCOMPARE(m_edit->palette()->foregroundSwatch()->color(), QColor(0, 0, 255));
    m_edit->editUndo();
    QCOMPARE(layerImage().pixelIndex(2, 2), 5);
    QCOMPARE(m_edit->paletteGrid()->palette()->rgba(5), QRGBA(255, 0, 0));
    // The second undo takes back the click. The two redos then have to replay both in order: the
    // stroke with index 5, then the remap to 9.
    m_edit->editUndo();
    QCOMPARE(layerImage().pixelIndex(2, 2), 0);
    m_edit->editRedo();
    m_edit->editRedo();
    QCOMPARE(layerImage().pixelIndex(2, 2), 9);
    QCOMPARE(m_edit->paletteGrid()->palette()->rgba(9), QRGBA(255, 0, 0));

    // Palette > New remaps without asking, undoably.
    m_edit->palNew();
    QRGBPal shown;
    m_edit->paletteGrid()->palette()->colors(shown);
    QVERIFY(shown == ImgEdit::defaultPalette());
    m_edit->editUndo();
    // Index and palette come back together; with the colours alone undone, the index would point
    // at some other colour.
    QCOMPARE(layerImage().pixelIndex(2, 2), 9);
}

void TestImageEditor::failedPaletteFileIsRefused()
{
    openBlank(20, 20);
    QImage painted = layerImage().copy();
    // A high index, so a remap to another palette would be likely to show as a changed number.
    setIndex(painted, 1, 1, 200);
    m_edit->canvas()->layers()->layer(0)->setImage(painted);
    QRGBPal before;
    m_edit->paletteGrid()->palette()->colors(before);
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.act"));
    QVERIFY(writeAll(junk, QByteArray("not a palette")));
    ScriptedPrompt *prompt = m_env->prompt.get();
    prompt->fileNames << junk;
    // A Yes is ready although no question should come. If the editor asked before it had read the
    // file, this answer would let the remap go ahead and the checks below would notice.
    prompt->answers << QUserPrompt::Yes;
    m_edit->palOpen();
    QCOMPARE(prompt->count(QStringLiteral("warning")), 1);
    QCOMPARE(prompt->count(QStringLiteral("question")), 0);
    QCOMPARE(layerImage().pixelIndex(1, 1), 200);
    QRGBPal after;
    m_edit->paletteGrid()->palette()->colors(after);
    QVERIFY(after == before);
    QCOMPARE(m_edit->canvas()->undoStack()->count(), 0);

    // A good file asks, and No keeps the indices.
    QRGBPal file = rampColours(3);
    QRGBPalette writer(&file);
    const QString act = dir.filePath(QStringLiteral("good.act"));
    QVERIFY(writer.saveAct(act));
    prompt->fileNames << act;
    // The Yes from the first part was never used and would otherwise answer this question.
    prompt->answers.clear();
    prompt->answers << QUserPrompt::No;
    m_edit->palOpen();
    QCOMPARE(prompt->count(QStringLiteral("question")), 1);
    QCOMPARE(layerImage().pixelIndex(1, 1), 200);
    // The indices stay, but the new colours still make one undo step.
    QCOMPARE(m_edit->canvas()->undoStack()->count(), 1);
}

void TestImageEditor::currentLayerNeverDangles()
{
    openBlank(100, 80);
    QImageLayers *layers = m_edit->canvas()->layers();
    m_edit->layerAdd();
    QImageLayer *added = layers->layer(0);
    QCOMPARE(m_edit->render()->currentLayer(), added);
    // Takes away the very layer that is current, so the renderer has to move on to one that is
    // still in the list.
    m_edit->editUndo();
    QCOMPARE(layers->count(), 1);
    QCOMPARE(m_edit->render()->currentLayer(), layers->layer(0));
    // A new edit drops the redo step, and with it the only other hold on the
    // undone layer; painting must go to the layer that is current now.
    m_edit->layerAdd();
    useTool(5);
    // Row 1 is the original layer. The stroke must land there and not in the layer added just
    // before it.
    m_edit->layerList()->setCurrentIndex(layers->index(1));
    click(QPoint(4, 4));
    QCOMPARE(layers->layer(1)->image().pixelIndex(4, 4), 7);
    // The new layer and the stroke. The layer that was added and undone first is no longer among
    // the steps.
    QCOMPARE(m_edit->canvas()->undoStack()->count(), 2);
    // Deleting the current layer makes another one current.
    m_edit->layerDel();
    QCOMPARE(layers->count(), 1);
    QCOMPARE(m_edit->render()->currentLayer(), layers->layer(0));
    // Deletion, stroke and added layer are undone one by one, back to the loaded picture. Each may
    // change the list under the current layer.
    m_edit->editUndo();
    m_edit->editUndo();
    m_edit->editUndo();
    QVERIFY(layers->rowOf(m_edit->render()->currentLayer()) >= 0);
    // Nothing is compared after this click: it paints through the pointer that the renderer holds,
    // and a layer already freed would show up here as a crash.
    click(QPoint(6, 6));
}

void TestImageEditor::fileAndSpriteLinks()
{
    QSprites *s = m_project->sprites;
    // Three sprites of group 2 with widths 6, 7 and 8 and axes (0, 1), (1, 1) and (2, 1), so both
    // name and axis tell which one is shown.
    for (int i = 0; i < 3; ++i) {
        QSprite *sprite = s->add();
        sprite->setImage(indexedImage(6 + i, 4, i), Share, false, OwnPalette, QSubItem(1, 1));
        sprite->setInfo(QSubItem(2, uint(i)), QPoint(i, 1), sprite->palette(), 0);
    }
    // Set before the window is shown, since showing it is what loads the current sprite.
    s->setCurrentIndex(1);
    m_edit->show();
    QVERIFY(m_edit->spriteLink());
    QCOMPARE(m_edit->canvas()->layers()->layer(0)->name(), QStringLiteral("Sprite 2, 1"));
    QCOMPARE(m_edit->axis(), QPoint(1, 1));

    ScriptedPrompt *prompt = m_env->prompt.get();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("pic.png"));
    QVERIFY(flatIndexed(5, 5, 3).save(png));
    prompt->fileNames << png;
    // A picture from a file belongs to no sprite, so the link must go; otherwise Save would put
    // the file's picture into the sprite.
    m_edit->fileOpen();
    QVERIFY(!m_edit->spriteLink());
    QCOMPARE(m_edit->fileName(), png);
    QCOMPARE(m_edit->canvas()->layers()->layer(0)->name(), QStringLiteral("pic"));
    // Stepping to a sprite ties the picture to it again.
    m_edit->fileOpenNext();
    // Opening the file did not move the sprite list, so the next sprite after 1 is 2.
    QCOMPARE(s->currentIndex(), 2u);
    QVERIFY(m_edit->spriteLink());
    QCOMPARE(m_edit->axis(), QPoint(2, 1));
    // At the last sprite the step is refused with a message and the list stays where it is.
    m_edit->fileOpenNext();
    QCOMPARE(prompt->shown.last().title, QStringLiteral("End of sprites"));
    QCOMPARE(s->currentIndex(), 2u);
    s->setCurrentIndex(0);
    m_edit->fileOpenPrev();
    QCOMPARE(prompt->shown.last().title, QStringLiteral("First of sprites"));

    // New forgets both the sprite and the file.
    m_edit->setFileName(png);
    // The reply has to be in place before fileNew(), which opens the dialog and waits for it.
    answerDialog<ImgInfoDlg>([](ImgInfoDlg *d) {
        d->wid->setValue(30);
        d->hei->setValue(20);
    });
    m_edit->fileNew();
    QVERIFY(!m_edit->spriteLink());
    QVERIFY(m_edit->fileName().isEmpty());
    QCOMPARE(m_edit->canvas()->size(), QSize(30, 20));
    // Save then asks for a file instead of writing an old one.
    const QByteArray old = readAll(png);
    m_edit->fileSave();
    QCOMPARE(prompt->shown.last().kind, QStringLiteral("save"));
    QCOMPARE(readAll(png), old);
}

void TestImageEditor::failedSaveIsReported()
{
    openBlank(20, 20);
    ScriptedPrompt *prompt = m_env->prompt.get();
    // A folder that does not exist makes the write fail. The file name must stay empty, or the
    // next Save would go to a place that never took the picture.
    prompt->fileNames << QStringLiteral("/nonexistent-folder/x.png");
    m_edit->fileSaveAs();
    QCOMPARE(prompt->count(QStringLiteral("warning")), 1);
    QVERIFY(m_edit->fileName().isEmpty());
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("out.png"));
    prompt->fileNames << png;
    m_edit->fileSaveAs();
    QCOMPARE(m_edit->fileName(), png);
    // Read back from disk, so the name is shown to be set after a save that really wrote the
    // picture.
    QCOMPARE(QImage(png).size(), QSize(20, 20));
    prompt->fileNames << QStringLiteral("/nonexistent-folder/pal.act");
    m_edit->palSave();
    // The count runs on from the failed picture above: one warning for the picture and one for the
    // palette.
    QCOMPARE(prompt->count(QStringLiteral("warning")), 2);
}

// Files made on Windows often carry "UPPER.PCX"; the suffix picks the PCX
// codec in any letter case, for reading and for writing.
void TestImageEditor::upperCaseSuffixes()
{
    openBlank(6, 5);
    QImage painted = layerImage().copy();
    setIndex(painted, 2, 3, 9);
    m_edit->canvas()->layers()->layer(0)->setImage(painted);
    ScriptedPrompt *prompt = m_env->prompt.get();
    QTemporaryDir dir;
    const QString pcx = dir.filePath(QStringLiteral("PICTURE.PCX"));
    prompt->fileNames << pcx;
    m_edit->fileSaveAs();
    QCOMPARE(prompt->count(QStringLiteral("warning")), 0);
    // Checks the start of the file itself. Reading it back would not show whether writer and
    // reader had merely agreed on some other format.
    QVERIFY(readAll(pcx).startsWith("\x0a\x05\x01\x08"));

    // Another picture in between, so the size and the index checked below must come from the file.
    m_edit->newImage(10, 10, QImage::Format_Indexed8);
    prompt->fileNames << pcx;
    m_edit->fileOpen();
    QCOMPARE(prompt->count(QStringLiteral("warning")), 0);
    QCOMPARE(m_edit->canvas()->size(), QSize(6, 5));
    QCOMPARE(layerImage().pixelIndex(2, 3), 9);
    QCOMPARE(m_edit->canvas()->layers()->layer(0)->name(), QStringLiteral("PICTURE"));
}

void TestImageEditor::layersAsSprites()
{
    uint g = 0, i = 0;
    // The space after the comma is optional, as the second name shows. Both numbers are returned
    // through the arguments.
    QVERIFY(ImgEdit::layerNameItem(QStringLiteral("Sprite 10, 5"), g, i));
    QCOMPARE(g, 10u);
    QCOMPARE(i, 5u);
    QVERIFY(ImgEdit::layerNameItem(QStringLiteral("Sprite 1,2"), g, i));
    QCOMPARE(g, 1u);
    QVERIFY(!ImgEdit::layerNameItem(QStringLiteral("Background"), g, i));
    // Group numbers must fit into 16 bits, at most 65535; cutting 70000 down would aim at some
    // other group.
    QVERIFY(!ImgEdit::layerNameItem(QStringLiteral("Sprite 70000, 1"), g, i));

    QSprites *s = m_project->sprites;
    // One of the two layer names below matches this sprite and the other matches none, so one save
    // covers both replacing and adding.
    QSprite *existing = s->add();
    existing->setImage(indexedImage(3, 3, 0), Share, false, OwnPalette, QSubItem(1, 1));
    existing->setInfo(QSubItem(10, 5), QPoint(0, 0), existing->palette(), 0);
    // Adding the sprite made undo steps too. They are dropped so that the single undo at the end
    // meets the group save.
    s->undoStack()->clear();
    openBlank(12, 8);
    QImageLayers *layers = m_edit->canvas()->layers();
    m_edit->layerAdd();
    layers->layer(0)->setName(QStringLiteral("Sprite 10, 5"), false);
    m_edit->layerAdd();
    layers->layer(0)->setName(QStringLiteral("Sprite 1,2"), false);
    m_edit->setAxis(QPoint(4, 6));
    m_edit->fileSaveSprGrp();
    // Of three layers two have a sprite name. The layer "Blank" is passed over, the sprite 10, 5
    // is replaced in place and 1, 2 is added: two sprites in all.
    QCOMPARE(s->count(), 2u);
    QCOMPARE(s->at(0)->subItem(), QSubItem(10, 5));
    QCOMPARE(s->at(0)->offset(), QPoint(4, 6));
    // The sprite was 3 wide before; 12 is the width of the canvas.
    QCOMPARE(s->at(0)->imageProperties().width, quint16(12));
    QCOMPARE(s->at(1)->subItem(), QSubItem(1, 2));
    QCOMPARE(s->at(1)->offset(), QPoint(4, 6));
    // One undo takes the whole group save back, not one sprite at a time.
    s->undoStack()->undo();
    QCOMPARE(s->count(), 1u);
}

void TestImageEditor::openGroupAlignsAxes()
{
    QSprites *s = m_project->sprites;
    // The extents right of and below each axis are size minus axis: (4, 1), (3, 7) and (3, 2).
    // Each maximum comes from a different sprite than some other one, so using a single sprite's
    // numbers would give a wrong canvas.
    const QPoint axes[3] = {{2, 3}, {5, 1}, {0, 0}};
    const QSize sizes[3] = {{6, 4}, {8, 8}, {3, 2}};
    for (int i = 0; i < 3; ++i) {
        QSprite *sprite = s->add();
        sprite->setImage(flatIndexed(sizes[i].width(), sizes[i].height(), uchar(10 + i)), Share, false,
                         OwnPalette, QSubItem(1, 1));
        sprite->setInfo(QSubItem(4, uint(i)), axes[i], sprite->palette(), 0);
    }
    s->setCurrentIndex(1);
    m_edit->show();
    m_edit->fileOpenGrp();
    QImageLayers *layers = m_edit->canvas()->layers();
    QCOMPARE(layers->count(), 3);
    // Largest axis (5, 3), largest extents (4, 7).
    QCOMPARE(m_edit->axis(), QPoint(5, 3));
    // Common axis plus largest extents: 5 + 4 = 9 and 3 + 7 = 10.
    QCOMPARE(m_edit->canvas()->size(), QSize(9, 10));
    // The first sprite of the group is the lowest layer and the one left visible, even though the
    // second was current.
    QCOMPARE(layers->layer(2)->name(), QStringLiteral("Sprite 4, 0"));
    QVERIFY(layers->layer(2)->isVisible());
    QVERIFY(!layers->layer(1)->isVisible());
    QVERIFY(!layers->layer(0)->isVisible());
    // Each sprite's top-left lies at the common axis minus its own.
    QCOMPARE(pixelsOf(layers->layer(2)->image(), 10), rect(3, 0, 8, 3));
    QCOMPARE(pixelsOf(layers->layer(1)->image(), 11), rect(0, 2, 7, 9));
    QCOMPARE(pixelsOf(layers->layer(0)->image(), 12), rect(5, 3, 7, 4));
    QVERIFY(m_edit->spriteLink());
    QCOMPARE(m_edit->canvas()->undoStack()->count(), 0);
}

void TestImageEditor::savesBackThroughTheSpritesEditor()
{
    // The sprites editor brings its own image editor, so the one from init() is dropped first.
    m_edit.reset();
    QEditorFactories factories = testEditorFactories();
    factories.workspaces[1] = [](QEditorHost *host) { return new QAnimSpriteWorkspace(host); };
    factories.editors[1] = [](QEditorHost *host) { return new QSpritesEditor(host); };
    auto window = std::make_unique<MainWindow>(factories, false);
    QInterface *c = window->controller();
    auto *editor = qobject_cast<QSpritesEditor *>(c->editor(1));
    QVERIFY(editor);
    c->setCurrentEditor(1);
    QSprites *s = editor->sprites();
    QSprite *sprite = s->add();
    sprite->setImage(indexedImage(8, 6, 1), Share, false, OwnPalette, QSubItem(1, 1));
    sprite->setInfo(QSubItem(0, 0), QPoint(3, 4), sprite->palette(), 0);
    // Clears the steps from setting up the sprite, so that the counts below are about saves.
    s->undoStack()->clear();
    editor->definePos(0);

    editor->imgEditor();
    ImgEdit *edit = editor->imageEditor();
    QVERIFY(edit && edit->isVisible());
    QVERIFY(edit->spriteLink());
    QCOMPARE(edit->axis(), QPoint(3, 4));
    QImage painted = edit->canvas()->layers()->layer(0)->image().copy();
    // Put at the left edge: after the flip of the 8-pixel-wide picture it is at x = 8 - 1 - 0 = 7,
    // where the saved sprite is checked.
    setIndex(painted, 0, 0, 77);
    edit->canvas()->layers()->layer(0)->setImage(painted);
    edit->imgFlipH(); // axis x 3 -> 4
    int saved = 0;
    // A second listener next to the sprites editor, there just to count: one save must send the
    // picture once.
    connect(edit, &ImgEdit::setSprite, this, [&saved](QImage &) { ++saved; });
    edit->fileSave();
    QCOMPARE(saved, 1);
    // The image and the axis are one step.
    QCOMPARE(s->undoStack()->count(), 1);
    QCOMPARE(s->at(0)->offset(), QPoint(4, 4));
    QCOMPARE(s->at(0)->image(0).pixelIndex(7, 0), 77);
    s->undo();
    QCOMPARE(s->at(0)->offset(), QPoint(3, 4));
    // 8 is the index the sprite held at this place before the save.
    QCOMPARE(s->at(0)->image(0).pixelIndex(7, 0), 8);
    s->redo();
    QCOMPARE(s->at(0)->offset(), QPoint(4, 4));
    QCOMPARE(s->at(0)->image(0).pixelIndex(7, 0), 77);
    // A save that leaves the axis as it was is one step as well.
    const QByteArray before = pixelBytes(s->at(0)->image(0));
    QImage again = edit->canvas()->layers()->layer(0)->image().copy();
    setIndex(again, 1, 0, 78);
    edit->canvas()->layers()->layer(0)->setImage(again);
    edit->fileSave();
    QCOMPARE(s->undoStack()->count(), 2);
    QCOMPARE(s->at(0)->image(0).pixelIndex(1, 0), 78);
    s->undo();
    QCOMPARE(pixelBytes(s->at(0)->image(0)), before);
    // Undoing the second save must stop there and leave the axis from the first one.
    QCOMPARE(s->at(0)->offset(), QPoint(4, 4));

    // Closing empties the editor and the sprites editor shows the sprite it moved to.
    edit->close();
    QCOMPARE(edit->canvas()->layers()->count(), 0);
    window.reset();
}

// Closing asks only when the picture would be lost: never after a load or a
// save (whatever "confirm_close" says), always after an edit, and again once
// a saved edit is undone. No keeps the window and the picture.
void TestImageEditor::closingAsksOnlyWhenThePictureWouldBeLost()
{
    ScriptedPrompt &prompt = *m_env->prompt;
    // The setting is on, so a question that does not come is due to the state of the picture and
    // not to the setting.
    setting(QStringLiteral("confirm_close")) = true;
    QTemporaryDir dir;
    // Closes with one reply ready and returns the number of questions and the state of the window
    // as one text, so a single comparison covers both. The record of prompts is cleared first, and
    // an unused reply is dropped afterwards so that it cannot answer a later question.
    const auto closeAnswering = [&](QUserPrompt::Button answer) {
        prompt.shown.clear();
        prompt.answers = {answer};
        m_edit->close();
        prompt.answers.clear();
        return QStringLiteral("%1 question(s), %2").arg(prompt.count(QStringLiteral("question")))
            .arg(m_edit->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
    };
    openBlank(40, 30);
    // No is the reply on purpose: an unwanted question would then keep the window open and fail in
    // both parts of the text.
    QCOMPARE(closeAnswering(QUserPrompt::No), QStringLiteral("0 question(s), closed"));

    openBlank(40, 30);
    useTool(5);
    click(QPoint(3, 3));
    QCOMPARE(closeAnswering(QUserPrompt::No), QStringLiteral("1 question(s), open"));
    QCOMPARE(prompt.shown.first().title, QStringLiteral("Discard changes"));
    // The window staying open is not enough; the stroke must still be in the picture.
    QVERIFY(!pixelsOf(layerImage(), 7).isEmpty());

    prompt.fileNames << dir.filePath(QStringLiteral("saved.png"));
    m_edit->action("imgedit_save_file")->trigger();
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("saved.png"))));
    // The same edited picture as before, now saved, so there is nothing left to lose.
    QCOMPARE(closeAnswering(QUserPrompt::No), QStringLiteral("0 question(s), closed"));

    // Saved, then undone: the window no longer holds what the file holds.
    openBlank(40, 30);
    useTool(5);
    click(QPoint(5, 5));
    m_edit->action("imgedit_save")->trigger(); // the file of the picture again
    // The undo returns to the picture as loaded, but the file holds the stroke. An undo stack back
    // at its start must not be taken for a saved picture.
    m_edit->action("imgedit_undo")->trigger();
    QCOMPARE(closeAnswering(QUserPrompt::Yes), QStringLiteral("1 question(s), closed"));
    QCOMPARE(m_edit->canvas()->layers()->count(), 0);
}

// Save as > New sprite makes the new sprite the current one (with the
// picture's axis), so the next Save writes there and not into the sprite the
// picture came from.
void TestImageEditor::saveAsNewSpriteThenSave()
{
    QSprites *s = m_project->sprites;
    QSprite *first = s->add();
    // Not symmetric, so the flipped picture shares no pixels with the sprite.
    first->setImage(indexedImage(8, 6, 1), Share, false, OwnPalette, QSubItem(1, 1));
    first->setInfo(QSubItem(0, 0), QPoint(3, 4), first->palette(), 0);
    s->setCurrentIndex(0);
    m_edit->show();
    QVERIFY(m_edit->spriteLink());
    // 8 - 1 - 3 = 4 in x, with y unchanged. This gives the new sprite's axis a value that the
    // first sprite does not have.
    m_edit->imgFlipH(); // axis (4, 4): the picture's, not the sprite's
    const QByteArray firstPixels = pixelBytes(first->image(0));

    // Set up before the command, as it opens this dialog to ask for the group and index of the new
    // sprite.
    answerDialog<AddSom>([](AddSom *d) {
        d->groupBox()->setValue(5000);
        d->indexBox()->setValue(0);
    });
    m_edit->fileSaveSprNew();
    QCOMPARE(s->count(), 2u);
    QSprite *added = s->at(1);
    QCOMPARE(added->subItem(), QSubItem(5000, 0));
    QCOMPARE(added->offset(), QPoint(4, 4));
    QCOMPARE(s->currentIndex(), 1u);
    QVERIFY(m_edit->spriteLink());

    // No sprites editor is attached here, so the test takes its part: it notes which sprite is
    // current when the picture arrives and stores the image there.
    QList<uint> targets;
    connect(m_edit.get(), &ImgEdit::setSprite, this, [&](QImage &image) {
        targets << s->currentIndex();
        s->at(s->currentIndex())->setImage(image, Share, false, OwnPalette, QSubItem(0, 0));
    });
    // Differs from the axes of both sprites, (3, 4) and (4, 4). The handler above passes on just
    // the image, so finding (7, 1) in the sprite shows that the editor wrote the axis.
    m_edit->setAxis(QPoint(7, 1));
    QImage painted = layerImage().copy();
    setIndex(painted, 0, 0, 40);
    m_edit->canvas()->layers()->layer(0)->setImage(painted);
    m_edit->fileSave();
    QCOMPARE(targets, QList<uint>({1u}));
    QCOMPARE(added->offset(), QPoint(7, 1));
    QCOMPARE(added->image(0).pixelIndex(0, 0), 40);
    QCOMPARE(first->offset(), QPoint(3, 4));
    QCOMPARE(pixelBytes(first->image(0)), firstPixels);
}

// A portrait of an SFF 2.01 archive, PNG-coded: a see-through white
// background (entry 0) around a figure, in a palette that also holds opaque
// near-whites, as drawn portraits do. Every filter of Image > Resize, chosen
// in its dialog, and the save back into the sprite keep the background
// see-through and the figure opaque.
void TestImageEditor::resizedPngSpriteKeepsItsTransparency()
{
    m_edit.reset();
    QEditorFactories factories = testEditorFactories();
    factories.workspaces[1] = [](QEditorHost *host) { return new QAnimSpriteWorkspace(host); };
    factories.editors[1] = [](QEditorHost *host) { return new QSpritesEditor(host); };
    auto window = std::make_unique<MainWindow>(factories, false);
    QInterface *c = window->controller();
    auto *editor = qobject_cast<QSpritesEditor *>(c->editor(1));
    QVERIFY(editor);
    c->setCurrentEditor(1);
    QSprites *s = editor->sprites();

    QVector<QRgb> table;
    // Entry 0 is transparent white and entry 1, the first of the loop, is opaque white. They
    // differ in alpha alone, so a filter that picks the nearest colour without alpha would mix
    // them up.
    table << qRgba(255, 255, 255, 0);
    for (int i = 1; i < 256; ++i) // greys 255, 254, ... then darker
        table << qRgb(256 - i, 256 - i, 256 - i);
    table[200] = qRgb(200, 40, 40);
    QImage portrait(100, 100, QImage::Format_Indexed8);
    portrait.setColorTable(table);
    portrait.fill(0);
    // A disc around (50, 55) with a radius of 30. It takes any coordinates, also ones outside the
    // picture, which the outline check further down makes use of.
    const auto inFigure = [](int x, int y) { return (x - 50) * (x - 50) + (y - 55) * (y - 55) < 30 * 30; };
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // The left half is red, the right half runs through entries 1 to 4, greys 255 to 252.
            // For (60, 55), (60 + 55) % 4 = 3 gives entry 4.
            if (inFigure(x, y))
                portrait.scanLine(y)[x] = uchar(x < 50 ? 200 : 1 + (x + y) % 4); // red, or opaque near-whites
        }
    }
    QSprite *sprite = s->add();
    sprite->setImage(portrait, Share, false, OwnPalette, QSubItem(1, 1));
    sprite->setInfo(QSubItem(9000, 0), QPoint(0, 0), sprite->palette(), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("portrait.sff"));
    // Written out and read in again, so that the sprite is really held PNG-coded, as the check of
    // the filter id confirms. The sprite is fetched anew afterwards, since loading fills the list
    // again.
    QVERIFY(s->toFile(path, Sff::Version201, false));
    QVERIFY(s->fromFile(path, true));
    QCOMPARE(s->count(), 1u);
    sprite = s->at(0);
    QSpriteImageRecord *record = sprite->imageRecord();
    QCOMPARE(record->store->filterId(record->entry), int(QStreamCache::PngFilter));
    editor->definePos(0);
    editor->imgEditor();
    ImgEdit *edit = editor->imageEditor();
    QVERIFY(edit && edit->spriteLink());

    const QStringList filters = {QStringLiteral("Nearest Neighbor"), QStringLiteral("Bilinear"),
                                 QStringLiteral("EPX + Nearest Neighbor"), QStringLiteral("EPX + Bilinear"),
                                 QStringLiteral("HQ + Nearest Neighbor"), QStringLiteral("HQ + Bilinear")};
    // Factors 2, 4 and 1.5 with six filters each, 18 rounds. The last factor is not whole, so
    // source pixels cover differing numbers of target pixels.
    for (int side : {200, 400, 150}) {
        for (const QString &filter : filters) {
            const QString name = QStringLiteral("%1 to %2").arg(filter).arg(side);
            // The filter is found by its text, as a user would pick it, so the test does not
            // depend on the order of the entries.
            answerDialog<ImgResizeDlg>([&](ImgResizeDlg *d) {
                d->iW->setValue(side);
                d->iH->setValue(side);
                d->filter->setCurrentIndex(d->filter->findText(filter));
            });
            edit->action("imgedit_image_resize")->trigger();
            QVERIFY2(edit->canvas()->size() == QSize(side, side), qPrintable(name));
            edit->action("imgedit_save")->trigger();
            const QImage saved = s->at(0)->image(Default);
            QVERIFY2(saved.size() == QSize(side, side), qPrintable(name));
            // Away from the figure's outline (two source pixels), each pixel
            // is what the source was there: see-through or opaque.
            int wrong = 0;
            QString first;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    // Maps the target pixel back to the source by whole-number division: for a
                    // side of 150, x = 149 gives 14900 / 150 = 99.
                    const int sx = x * 100 / side;
                    const int sy = y * 100 / side;
                    const bool inside = inFigure(sx, sy);
                    // A pixel counts as outline if any of the 25 source pixels around it lies on
                    // the other side of the disc's border. Filters may blend there, so such pixels
                    // are left out.
                    bool edge = false;
                    for (int dy = -2; dy <= 2 && !edge; ++dy)
                        for (int dx = -2; dx <= 2 && !edge; ++dx)
                            edge = inFigure(sx + dx, sy + dy) != inside;
                    if (edge)
                        continue;
                    const int alpha = qAlpha(saved.color(saved.pixelIndex(x, y)));
                    // Inside, an alpha of 0 is wrong; outside, anything but 0 is, even a faint
                    // one. The counter goes up just for wrong pixels, and the first one is noted
                    // for the message.
                    if ((alpha == 0) == inside && wrong++ == 0)
                        first = QStringLiteral("%1,%2 index %3").arg(x).arg(y).arg(saved.pixelIndex(x, y));
                }
            }
            QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1: %2 pixels changed, first %3").arg(name).arg(wrong).arg(first)));
            // Back to the sprite as it was, for the next filter.
            s->undo();
            // Two stacks are involved: the sprites' undo took back the save, this one takes back
            // the resize. Without both, the next filter would start from a picture already scaled.
            edit->action("imgedit_undo")->trigger();
            QCOMPARE(edit->canvas()->size(), QSize(100, 100));
        }
    }
    edit->close();
    window.reset();
}

void TestImageEditor::kfmScreenshot()
{
    REQUIRE_CORPUS();
    QSprites *s = m_project->sprites;
    QVERIFY(s->fromFile(corpusPath(QStringLiteral("kfm/kfm.sff")), true));
    QVERIFY(s && s->count() > 100);
    // Looks the sprite up by its numbers, as its position depends on the file; a negative result
    // means that it is not there.
    const int stand = s->find(0, 0, 0);
    QVERIFY(stand >= 0);
    s->setCurrentIndex(uint(stand));
    m_edit->resize(900, 650);
    m_edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_edit.get()));
    QImageLayers *layers = m_edit->canvas()->layers();
    QCOMPARE(layers->count(), 1);
    // The stroke goes into a layer of its own above the sprite, so the screenshot also shows a
    // list with two layers.
    m_edit->layerAdd();
    m_edit->viewZoomIn();
    m_edit->viewZoomIn();
    useTool(5);
    m_edit->palette()->setForeground(200);
    auto *pen = qobject_cast<QBasePenTool *>(m_edit->render()->currentTool());
    pen->slider()->setValue(4);
    drag(QPoint(5, 5), QPoint(40, 20));
    useTool(2);
    drag(QPoint(10, 10), QPoint(50, 60));
    // Lets the event loop run for a moment, so that pending repaints are done before the window is
    // grabbed.
    QTest::qWait(50);
    QVERIFY(m_edit->grab().save(screenshotFolder() + QStringLiteral("/imageeditor_kfm.png")));
    auto *layerMenu = m_edit->findChild<QMenu *>(QStringLiteral("menuLayer"));
    // The menu was not opened, so it has to be given its size before it can be drawn into a
    // picture.
    layerMenu->adjustSize();
    QVERIFY(layerMenu->grab().save(screenshotFolder() + QStringLiteral("/imageeditor_layermenu.png")));
}

// Provides main() with a QApplication, which the widgets need. The .moc file has to be included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestImageEditor)
#include "tst_imageeditor.moc"
