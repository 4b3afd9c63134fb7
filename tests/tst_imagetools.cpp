/*
 * Feeds hand-made press, move and release events to the painting tools and compares the resulting
 * pixels, selection mask, palette and undo stack with exact expectations. Each test builds its own
 * Document, constructs tools on that document's canvas, sends events through drag or click, and
 * reads the result back from the layer or the mask, so no state passes between tests. Functions
 * ending in _data supply the rows that the test of the same name reads with QFETCH. Undo counts
 * are part of most expectations, so the setup has to leave the history empty before a tool runs.
 */
#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "painting/qbasicimagepalette.h"
#include "painting/qimagepainter.h"
#include "palettes/qpalremapwidget.h"
#include "tools/qcanvasmovetool.h"
#include "tools/qerasertool.h"
#include "tools/qfloodfilltool.h"
#include "tools/qpenseltool.h"
#include "tools/qpentool.h"
#include "tools/qpickertool.h"
#include "tools/qrectseltool.h"
#include "tools/qreplacetool.h"
#include "tools/qselmovetool.h"

#include <QCursor>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <cstring>

namespace {

// 0 transparent black (the background), 1 white (the foreground), 2 red,
// 3 blue, 4 green, the rest opaque black.
QRGBPal toolColours()
{
    QRGBPal pal;
    pal[0] = QRGBA(0, 0, 0, 0);
    pal[1] = QRGBA(255, 255, 255);
    pal[2] = QRGBA(255, 0, 0);
    pal[3] = QRGBA(0, 0, 255);
    pal[4] = QRGBA(0, 255, 0);
    return pal;
}

// An indexed 20 x 20 canvas at zoom 1 with one blank layer, current, and an
// empty history: widget and canvas positions coincide.
struct Document
{
    // Declared before the canvas, which is given its address: members are built in order and
    // destroyed in reverse, so the palette exists for the whole life of the canvas.
    QBasicImagePalette palette{toolColours()};
    QImageCanvas canvas{&palette};

    explicit Document(QSize size = QSize(20, 20))
    {
        canvas.setFormat(0, false);
        canvas.setSize(size, QPoint(), false);
        canvas.setCurrentLayer(canvas.addLayer());
        // Adding a layer is itself an undoable step. Emptying the history lets tests count steps
        // from zero and keeps undo from removing the layer.
        canvas.undoStack()->clear();
    }

    QImageLayer *layer() { return canvas.currentLayer(); }
    // Reads one byte per pixel, so this holds for the indexed format only, and x and y must lie
    // inside the layer.
    uchar at(int x, int y) { return layer()->image().constScanLine(y)[x]; }
    // Writes straight into the picture, past the undo stack: a test can prepare pixels without
    // adding a step, but undo will not take them back.
    void set(int x, int y, uchar index) { layer()->imagePointer()->scanLine(y)[x] = index; }
    // The bounds are inclusive, as QRect's right() is left + width - 1: QRect(5, 0, 1, 20) fills
    // column 5 alone.
    void fillRect(const QRect &r, uchar index)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                set(x, y, index);
    }
    // The pixels of one index, as a set of points.
    QList<QPoint> pixelsOf(uchar index)
    {
        // Points come out row by row, left to right. QCOMPARE on lists is sensitive to order, so
        // expected lists must be written in the same order, as square() does.
        QList<QPoint> points;
        const QImage &image = layer()->image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.constScanLine(y)[x] == index)
                    points << QPoint(x, y);
        return points;
    }
    // Bounding rectangle of the non-zero mask bytes. With nothing selected it stays QRect(), which
    // tests can compare directly. Gaps do not show here, so selectedCount() is needed to prove
    // that the rectangle is full.
    QRect selectedRect() const
    {
        const QImage mask = canvas.selection()->mask();
        QRect r;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (mask.constScanLine(y)[x])
                    r |= QRect(x, y, 1, 1);
        return r;
    }
    int selectedCount() const
    {
        const QImage mask = canvas.selection()->mask();
        int n = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                n += mask.constScanLine(y)[x] ? 1 : 0;
        return n;
    }
};

// Both positions get the same point, which fits a canvas at zoom 1. The default of no button suits
// moves, since Qt reports a button only for the press or release that caused an event.
QImageToolEvent toolEvent(QPoint p, Qt::MouseButton button = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QImageToolEvent e;
    e.modifiers = int(mods);
    e.button = int(button);
    e.pos = p;
    e.imagePos = p;
    return e;
}

// A press, the moves through `path` and a release at its last point.
void drag(QImageTool &tool, const QList<QPoint> &path, Qt::MouseButton button = Qt::LeftButton,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The tools take the cursor by reference and may change it; here it is dropped. The path must
    // hold at least one point, and a single point gives a press and a release with no move
    // between.
    QCursor cursor;
    tool.mousePress(toolEvent(path.first(), button, mods), cursor);
    for (int i = 1; i < path.size(); ++i)
        tool.mouseMove(toolEvent(path.at(i), Qt::NoButton, mods), cursor);
    tool.mouseRelease(toolEvent(path.last(), button, mods), cursor);
}

void click(QImageTool &tool, QPoint p, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    drag(tool, {p}, button, mods);
}

// Row by row from the top left corner, the order of pixelsOf(), so the two lists can be compared
// as they are.
QList<QPoint> square(int x, int y, int side)
{
    QList<QPoint> points;
    for (int j = y; j < y + side; ++j)
        for (int i = x; i < x + side; ++i)
            points << QPoint(i, j);
    return points;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in order of declaration. A
// data function is tied to its test by name alone, so the two must be renamed together.
class TestImageTools : public QObject
{
    Q_OBJECT

private slots:
    void penStampsFromTopLeft();
    void shiftClickContinuesLine();
    void penKeysStopAtLimits();
    void eraser_data();
    void eraser();
    void replaceMapsPairs();
    void replaceShiftPicksColours();
    void rectSelection_data();
    void rectSelection();
    void freeSelectionAddsAndRemoves();
    void bucketFillsWithForeground_data();
    void bucketFillsWithForeground();
    void bucketUndoRestoresPicture_data();
    void bucketUndoRestoresPicture();
    void pickerTakesPressPixel();
    void arrowMovesAreUndoSteps();
    void dragMovesOnlySelectedPixels();
    void undoneMoveStaysUndone();
    void freeSelectionFollowsSelectCommands();
    void freedLayerIsNeverTouched();
    void hiddenLayerIsLeftAlone();
    void canvasMoveDragsView();
    void overlaysInvertEachPixelOnce();
};

void TestImageTools::penStampsFromTopLeft()
{
    Document doc;
    QPenTool pen(&doc.canvas);
    QSignalSpy changed(&pen, &QImageTool::layerChanged);
    pen.slider()->setValue(3);
    click(pen, QPoint(10, 10));
    // The clicked pixel is the top left of the stamp, not its centre: size 3 at (10, 10) covers 10
    // to 12 both ways.
    QCOMPARE(doc.pixelsOf(1), square(10, 10, 3));
    // Press and release both reach the tool, yet the whole click must give one signal and one undo
    // step.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(doc.canvas.undoStack()->count(), 1);
    doc.canvas.undoStack()->undo();
    QVERIFY(doc.pixelsOf(1).isEmpty());
    // The right button paints the background.
    doc.fillRect(QRect(0, 0, 20, 20), 2);
    // The layer was filled with red first because a blank layer already holds the background
    // index, and the dot would not show on it.
    pen.slider()->setValue(1);
    click(pen, QPoint(4, 4), Qt::RightButton);
    QCOMPARE(doc.pixelsOf(0), QList<QPoint>({QPoint(4, 4)}));
}

void TestImageTools::shiftClickContinuesLine()
{
    Document doc;
    QPenTool pen(&doc.canvas);
    click(pen, QPoint(5, 5));
    // The line starts from the end of the previous click, (5, 5), and runs to (9, 5). Only the two
    // end points are ever sent as events, so the three pixels between come from the tool.
    click(pen, QPoint(9, 5), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(doc.pixelsOf(1),
             QList<QPoint>({QPoint(5, 5), QPoint(6, 5), QPoint(7, 5), QPoint(8, 5), QPoint(9, 5)}));
    QCOMPARE(doc.canvas.undoStack()->count(), 2);
    // Without Shift a click is a dot on its own.
    click(pen, QPoint(9, 9));
    // Five pixels of the line plus one dot. Had the tool joined this click to (9, 5) as well,
    // there would be nine.
    QCOMPARE(doc.pixelsOf(1).size(), 6);
}

void TestImageTools::penKeysStopAtLimits()
{
    Document doc;
    QEraserTool eraser(&doc.canvas);
    // keyPress returns true only when the key had an effect. A step past either end of the range 1
    // to 24 returns false and leaves the size as it was, as does a key with no meaning here.
    QVERIFY(!eraser.keyPress(0, Qt::Key_Minus));
    QCOMPARE(eraser.penSize(), 1);
    QVERIFY(eraser.keyPress(0, Qt::Key_Plus));
    QCOMPARE(eraser.penSize(), 2);
    eraser.slider()->setValue(24);
    QVERIFY(!eraser.keyPress(0, Qt::Key_Plus));
    QCOMPARE(eraser.penSize(), 24);
    QVERIFY(!eraser.keyPress(0, Qt::Key_A));
    // The replace tool adds the rows of its pairs.
    QReplaceTool replace(&doc.canvas);
    // The current row starts at 0, so Up is refused at once. Rows - 1 presses of Down reach the
    // last row, where Down is refused in turn.
    QVERIFY(!replace.keyPress(0, Qt::Key_Up));
    for (int row = 1; row < QPalRemapWidget::Rows; ++row)
        QVERIFY(replace.keyPress(0, Qt::Key_Down));
    QCOMPARE(replace.remapList()->currentRow(), QPalRemapWidget::Rows - 1);
    QVERIFY(!replace.keyPress(0, Qt::Key_Down));
    QVERIFY(replace.keyPress(0, Qt::Key_Up));
    QCOMPARE(replace.remapList()->currentRow(), QPalRemapWidget::Rows - 2);
}

void TestImageTools::eraser_data()
{
    QTest::addColumn<int>("button");
    // How many of the two red pixels survive. The stroke crosses four coloured pixels, so the
    // other 4 - keptRed must end as background.
    QTest::addColumn<int>("keptRed");
    // Any other button changes only the foreground colour, to the background.
    QTest::newRow("left erases all") << int(Qt::LeftButton) << 0;
    QTest::newRow("right foreground only") << int(Qt::RightButton) << 2;
    QTest::newRow("middle foreground only") << int(Qt::MiddleButton) << 2;
}

void TestImageTools::eraser()
{
    QFETCH(int, button);
    QFETCH(int, keptRed);
    Document doc;
    // A background of 3 tells erased pixels from the blank ones, which hold 0.
    doc.palette.setBackground(3);
    doc.set(2, 2, 1);
    doc.set(3, 2, 2);
    doc.set(4, 2, 1);
    doc.set(5, 2, 2);
    QEraserTool eraser(&doc.canvas);
    // Only (2, 2) and (5, 2) are sent as positions. The pixels at x = 3 and 4 are reached only if
    // the tool joins successive points.
    drag(eraser, {QPoint(2, 2), QPoint(5, 2)}, Qt::MouseButton(button));
    QVERIFY(doc.pixelsOf(1).isEmpty());
    QCOMPARE(doc.pixelsOf(2).size(), keptRed);
    QCOMPARE(doc.pixelsOf(3).size(), 4 - keptRed);
    // The remap is not left behind for the next tool.
    QVERIFY(doc.canvas.painter()->remap().isEmpty());
}

void TestImageTools::replaceMapsPairs()
{
    // Two pairs swap red and blue, a third turns green white; a pen of two
    // stamps most pixels twice in one stroke, and each is still remapped once.
    Document doc;
    // Red, blue, green and white at x = 1 to 4 in row 1. The stroke runs along row 0, and a pen of
    // two reaches one row below it.
    const uchar row[] = {2, 3, 4, 1};
    for (int x = 0; x < 4; ++x)
        doc.set(1 + x, 1, row[x]);
    QReplaceTool replace(&doc.canvas);
    replace.slider()->setValue(2);
    replace.remapList()->setPair(0, 2, 3);
    replace.remapList()->setPair(1, 3, 2);
    replace.remapList()->setPair(2, 4, 1);
    // The stamp at x = 0 covers columns 0 and 1, the one at x = 1 covers 1 and 2, so column 1 is
    // met twice. Remapped twice, its red would turn blue and then red again.
    drag(replace, {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0), QPoint(3, 0), QPoint(4, 0)});
    auto rowOne = [&] {
        QList<int> values;
        for (int x = 1; x <= 4; ++x)
            values << doc.at(x, 1);
        return values;
    };
    QCOMPARE(rowOne(), QList<int>({3, 2, 1, 1}));
    // The right button maps each "to" back to its "from".
    drag(replace, {QPoint(0, 0), QPoint(4, 0)}, Qt::RightButton);
    // The reverse mapping is not an undo: the pixel that was white from the start has become
    // indistinguishable from the one turned white, and both go to green. Real undo, below,
    // restores the earlier row.
    QCOMPARE(rowOne(), QList<int>({2, 3, 4, 4}));
    QCOMPARE(doc.canvas.undoStack()->count(), 2);
    doc.canvas.undoStack()->undo();
    QCOMPARE(rowOne(), QList<int>({3, 2, 1, 1}));
}

void TestImageTools::replaceShiftPicksColours()
{
    Document doc;
    doc.set(6, 6, 3);
    doc.set(7, 7, 4);
    QReplaceTool replace(&doc.canvas);
    // Moves to row 1, to show that picked colours go to the current row and not to the first.
    replace.keyPress(0, Qt::Key_Down);
    click(replace, QPoint(6, 6), Qt::LeftButton, Qt::ShiftModifier);
    click(replace, QPoint(7, 7), Qt::RightButton, Qt::ShiftModifier);
    // The left button sets the "from" half, 3 taken at (6, 6), and the right button the "to" half,
    // 4 taken at (7, 7).
    QCOMPARE(replace.remapList()->pair(1), qMakePair(3, 4));
    // A Shift-drag keeps picking until the release, painting nothing.
    drag(replace, {QPoint(0, 0), QPoint(7, 7)}, Qt::LeftButton, Qt::ShiftModifier);
    // The drag begins on index 0 and ends on index 4, so the last pixel wins. Only "from" changes;
    // "to" was 4 already.
    QCOMPARE(replace.remapList()->pair(1), qMakePair(4, 4));
    QCOMPARE(doc.canvas.undoStack()->count(), 0);
    QCOMPARE(doc.at(6, 6), uchar(3));
    QCOMPARE(doc.at(0, 0), uchar(0));
    // A palette click goes to the same row and is used up.
    QVERIFY(replace.colorClicked(true, 9));
    // With true as its first argument the clicked index lands in the "to" half, and "from" keeps
    // its 4.
    QCOMPARE(replace.remapList()->pair(1), qMakePair(4, 9));
}

void TestImageTools::rectSelection_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("selected");
    // The pixel under the release is left out going down and right: from (2, 3) to (6, 8) takes
    // columns 2 to 5 and rows 3 to 7. Going up and left, the press pixel is included and the area
    // reaches one pixel beyond the release, to (1, 2).
    QTest::newRow("down right") << QPoint(2, 3) << QPoint(6, 8) << QRect(QPoint(2, 3), QPoint(5, 7));
    QTest::newRow("up left") << QPoint(6, 8) << QPoint(2, 3) << QRect(QPoint(1, 2), QPoint(6, 8));
    // No extent in either direction selects everything, while none in just one direction, as in
    // the next row, selects nothing.
    QTest::newRow("click selects all") << QPoint(4, 4) << QPoint(4, 4) << QRect(0, 0, 20, 20);
    QTest::newRow("flat drag selects nothing") << QPoint(2, 3) << QPoint(6, 3) << QRect();
    QTest::newRow("past the canvas") << QPoint(15, 15) << QPoint(40, 40) << QRect(QPoint(15, 15), QPoint(19, 19));
}

void TestImageTools::rectSelection()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, selected);
    Document doc;
    QRectSelTool tool(&doc.canvas);
    QSignalSpy changed(&tool, &QImageTool::layerChanged);
    drag(tool, {from, (from + to) / 2, to});
    // The extent keeps its sign and is not clipped: the drag up and left gives (-4, -5), and the
    // one past the canvas gives (25, 25) although only 5 x 5 pixels are selected.
    QCOMPARE(tool.extent(), to - from);
    QCOMPARE(doc.selectedRect(), selected);
    // An equal count rules out holes in the rectangle. For the empty case both sides are 0. A
    // selection signals a change but is not an undo step.
    QCOMPARE(doc.selectedCount(), selected.width() * selected.height());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(doc.canvas.undoStack()->count(), 0);
}

void TestImageTools::freeSelectionAddsAndRemoves()
{
    Document doc;
    doc.canvas.selection()->selectRect(QRect(0, 0, 5, 5));
    QPenSelTool tool(&doc.canvas);
    tool.activate();
    // The left button adds even outside the selection.
    click(tool, QPoint(10, 10));
    // The 5 x 5 block plus the one clicked pixel.
    QCOMPARE(doc.selectedCount(), 26);
    // The right button removes, and cannot add.
    click(tool, QPoint(2, 2), Qt::RightButton);
    click(tool, QPoint(15, 15), Qt::RightButton);
    // 26 less the pixel at (2, 2). The right click at (15, 15) met nothing selected and so had no
    // effect.
    QCOMPARE(doc.selectedCount(), 25);
    QCOMPARE(doc.canvas.selection()->mask().constScanLine(2)[2], uchar(0));
    QCOMPARE(doc.canvas.selection()->mask().constScanLine(15)[15], uchar(0));
    // A stroke with a larger pen.
    tool.slider()->setValue(2);
    drag(tool, {QPoint(10, 12), QPoint(13, 12)});
    // A pen of two dragged from x = 10 to 13 covers columns 10 to 14 and rows 12 and 13, ten
    // pixels, none of them selected before.
    QCOMPARE(doc.selectedCount(), 25 + 10);
    QCOMPARE(doc.canvas.undoStack()->count(), 0);
    // The selection is inactive while this tool is in use and active once deactivate() has run, so
    // switching tools must go through that call.
    QVERIFY(!doc.canvas.selection()->active());
    tool.deactivate();
    QVERIFY(doc.canvas.selection()->active());
}

void TestImageTools::bucketFillsWithForeground_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void TestImageTools::bucketFillsWithForeground()
{
    QFETCH(int, button);
    Document doc;
    // The wall in column 5 separates columns 0 to 4 from the rest. A fill started at (1, 1) must
    // stop there, giving 5 x 20 pixels.
    doc.fillRect(QRect(5, 0, 1, 20), 2);
    QFloodFillTool bucket(&doc.canvas);
    click(bucket, QPoint(1, 1), Qt::MouseButton(button));
    QCOMPARE(doc.pixelsOf(1).size(), 5 * 20);
    QCOMPARE(doc.pixelsOf(2).size(), 20);
    QCOMPARE(doc.canvas.undoStack()->count(), 1);
    // Filling the same region again changes nothing and adds no step.
    click(bucket, QPoint(2, 2), Qt::MouseButton(button));
    QCOMPARE(doc.canvas.undoStack()->count(), 1);
}

void TestImageTools::bucketUndoRestoresPicture_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("shape");
    // A wall leaves a region of a few long runs; a comb one of hundreds of
    // one-pixel runs, whose step keeps the picture rather than the runs.
    for (int format : {0, 1}) {
        const QByteArray mode = format == 0 ? "indexed " : "rgba ";
        QTest::newRow(mode + "wall") << format << QStringLiteral("wall");
        QTest::newRow(mode + "comb") << format << QStringLiteral("comb");
        QTest::newRow(mode + "selection") << format << QStringLiteral("selection");
    }
}

// Undo gives back exactly the picture from before the fill, redo the filled
// one, also beneath a later edit of the layer. (Pixels are compared row by
// row: the layers' indexed pictures carry no colour table.)
void TestImageTools::bucketUndoRestoresPicture()
{
    auto same = [](const QImage &a, const QImage &b) {
        if (a.size() != b.size() || a.depth() != b.depth())
            return false;
        // Only the bytes that hold pixels are compared, as QImage pads its rows and the padding is
        // undefined. Dividing the depth by 8 works for the 8 and 32 bit pictures used here.
        const size_t rowBytes = size_t(a.width()) * size_t(a.depth() / 8);
        for (int y = 0; y < a.height(); ++y)
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
                return false;
        return true;
    };
    QFETCH(int, format);
    QFETCH(QString, shape);
    Document doc;
    if (format == 1) {
        QVERIFY(doc.canvas.setFormat(1, true));
        // Emptied again after the conversion, so that the fill is the first and only step counted
        // below.
        doc.canvas.undoStack()->clear();
    }
    QImage *image = doc.layer()->imagePointer();
    QCOMPARE(image->depth(), format == 0 ? 8 : 32);
    // Writes in the layout of the current format, which is why the depth is checked first. For 32
    // bit pictures any index other than 2 becomes blue; the shapes use 2 and 3 alone.
    auto put = [&](int x, int y, uchar index) {
        if (format == 0)
            image->scanLine(y)[x] = index;
        else
            reinterpret_cast<QRgb *>(image->scanLine(y))[x] = index == 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
    };
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The wall stops at row 14, so the region passes beneath it. The comb leaves row 0
            // open to join the even columns: one run of 20 and 190 single pixels. The start point
            // (4, 4) is blank in every shape, as 4 is even and 8 % 5 is 3.
            if (shape == QLatin1String("wall") && x == 7 && y < 15)
                put(x, y, 2);
            if (shape == QLatin1String("comb") && x % 2 == 1 && y > 0)
                put(x, y, 2);
            if (shape == QLatin1String("selection") && (x + y) % 5 == 0)
                put(x, y, 3);
        }
    }
    if (shape == QLatin1String("selection")) {
        doc.canvas.selection()->selectRect(QRect(QPoint(3, 2), QPoint(15, 12)));
        doc.canvas.selection()->setActive(true);
    }
    // Deep copies, because image points at the layer's live picture, which the fill changes.
    const QImage before = image->copy();
    QFloodFillTool bucket(&doc.canvas);
    click(bucket, QPoint(4, 4));
    const QImage after = doc.layer()->image().copy();
    QVERIFY(!same(after, before));
    QCOMPARE(doc.canvas.undoStack()->count(), 1);
    doc.canvas.undoStack()->undo();
    QVERIFY(same(doc.layer()->image(), before));
    doc.canvas.undoStack()->redo();
    QVERIFY(same(doc.layer()->image(), after));
    QPenTool pen(&doc.canvas);
    // A foreground other than the fill's colour, so that the dot inside the filled region shows as
    // a change. Undoing it must give back the filled picture, and one more undo the original.
    doc.palette.setForeground(4);
    click(pen, QPoint(4, 4));
    QVERIFY(!same(doc.layer()->image(), after));
    doc.canvas.undoStack()->undo();
    QVERIFY(same(doc.layer()->image(), after));
    doc.canvas.undoStack()->undo();
    QVERIFY(same(doc.layer()->image(), before));
}

void TestImageTools::pickerTakesPressPixel()
{
    Document doc;
    doc.set(1, 1, 2);
    doc.set(5, 5, 3);
    QPickerTool picker(&doc.canvas);
    drag(picker, {QPoint(1, 1), QPoint(5, 5)});
    // The colour comes from the press at (1, 1), not from the release over index 3. The right
    // button sets the background by the same rule and leaves the foreground alone.
    QCOMPARE(doc.palette.foreground(), uchar(2));
    drag(picker, {QPoint(5, 5), QPoint(1, 1)}, Qt::RightButton);
    QCOMPARE(doc.palette.background(), uchar(3));
    QCOMPARE(doc.palette.foreground(), uchar(2));
}

void TestImageTools::arrowMovesAreUndoSteps()
{
    Document doc;
    doc.fillRect(QRect(2, 2, 2, 2), 2);
    doc.canvas.selection()->selectRect(QRect(2, 2, 2, 2));
    QSelMoveTool tool(&doc.canvas);
    tool.activate();
    // Each arrow press is a step of one pixel, so three carry the square from x = 2 to x = 5 and
    // leave three undo steps. The same pixels travel on, although the selection no longer covers
    // them fully.
    for (int i = 0; i < 3; ++i)
        QVERIFY(tool.keyPress(0, Qt::Key_Right));
    QVERIFY(!tool.keyPress(0, Qt::Key_A));
    QCOMPARE(doc.canvas.undoStack()->count(), 3);
    QCOMPARE(doc.pixelsOf(2), square(5, 2, 2));
    // The selection itself stays.
    QCOMPARE(doc.selectedRect(), QRect(2, 2, 2, 2));
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.pixelsOf(2), square(4, 2, 2));
    doc.canvas.undoStack()->undo();
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.pixelsOf(2), square(2, 2, 2));
}

void TestImageTools::dragMovesOnlySelectedPixels()
{
    Document doc;
    doc.palette.setBackground(3);
    doc.fillRect(QRect(2, 2, 2, 2), 2);
    doc.set(10, 10, 4);
    doc.canvas.selection()->selectRect(QRect(2, 2, 2, 2));
    QSelMoveTool tool(&doc.canvas);
    tool.activate();
    // The stop at (3, 1) must leave no trace: the offset is the release minus the press, (5, 2),
    // which takes the square from (2, 2) to (7, 4) in one undo step.
    drag(tool, {QPoint(0, 0), QPoint(3, 1), QPoint(5, 2)});
    QCOMPARE(doc.canvas.undoStack()->count(), 1);
    QCOMPARE(tool.offset(), QPoint(5, 2));
    QCOMPARE(doc.pixelsOf(2), square(7, 4, 2));
    // The hole takes the (opaque) background; the rest of the layer is kept,
    // not covered by background around the travelling pixels.
    QCOMPARE(doc.pixelsOf(3), square(2, 2, 2));
    QCOMPARE(doc.at(10, 10), uchar(4));
    QCOMPARE(doc.at(0, 0), uchar(0));
}

void TestImageTools::undoneMoveStaysUndone()
{
    // The editor tells the tool after an undo; a tool not told must still
    // see that the layer changed under it.
    for (bool told : {true, false}) {
        Document doc;
        doc.fillRect(QRect(2, 2, 2, 2), 2);
        doc.canvas.selection()->selectRect(QRect(2, 2, 2, 2));
        QSelMoveTool tool(&doc.canvas);
        tool.activate();
        tool.keyPress(0, Qt::Key_Right);
        tool.keyPress(0, Qt::Key_Right);
        // Both moves are taken back, so the square is at x = 2 again while the tool may still hold
        // an offset of two pixels.
        doc.canvas.undoStack()->undo();
        doc.canvas.undoStack()->undo();
        if (told)
            tool.refresh();
        QCOMPARE(doc.pixelsOf(2), square(2, 2, 2));
        drag(tool, {QPoint(0, 0), QPoint(0, 1)});
        // One row down from the restored place. A leftover offset would have put the square two
        // columns further right.
        QCOMPARE(doc.pixelsOf(2), square(2, 3, 2));
        tool.keyPress(0, Qt::Key_Down);
        QCOMPARE(doc.pixelsOf(2), square(2, 4, 2));
        // A new selection moves what it selects now.
        doc.canvas.selection()->selectRect(QRect(2, 4, 1, 2));
        if (told)
            tool.refresh();
        // Only the left column of the square, at x = 2, is selected now. It goes to x = 1, and the
        // column at x = 3 stays.
        tool.keyPress(0, Qt::Key_Left);
        QCOMPARE(doc.pixelsOf(2), QList<QPoint>({QPoint(1, 4), QPoint(3, 4), QPoint(1, 5), QPoint(3, 5)}));
    }
}

void TestImageTools::freeSelectionFollowsSelectCommands()
{
    for (bool told : {true, false}) {
        Document doc;
        QPenSelTool tool(&doc.canvas);
        doc.canvas.selection()->selectRect(QRect(0, 0, 2, 2));
        tool.activate();
        click(tool, QPoint(10, 10));
        // Four selected by the rectangle and one added by the click.
        QCOMPARE(doc.selectedCount(), 5);
        // Select All, as the Select menu does it.
        doc.canvas.selection()->reset(doc.canvas.size());
        if (told)
            tool.refresh();
        click(tool, QPoint(10, 10), Qt::RightButton);
        // 400 pixels less the one removed. A tool still working on its own earlier mask would end
        // with 4.
        QCOMPARE(doc.selectedCount(), 20 * 20 - 1);
    }
}

void TestImageTools::freedLayerIsNeverTouched()
{
    // A layer is added, made current and undone; a new edit then drops the
    // command that kept it, and it is freed while still the canvas's current
    // layer. No tool may follow that pointer (the sanitizer would see it).
    Document doc;
    QImageLayer *base = doc.layer();
    QImageLayer *added = doc.canvas.addLayer();
    doc.canvas.setCurrentLayer(added);
    doc.canvas.undoStack()->undo();
    // Pushing onto a QUndoStack deletes the commands that were undone. From here on added is a
    // stale address that must not be dereferenced, and base is kept so that the edit has a living
    // layer.
    doc.canvas.pushLayerEdit(base);
    QCOMPARE(doc.canvas.undoStack()->count(), 1);
    QPenTool pen(&doc.canvas);
    QFloodFillTool bucket(&doc.canvas);
    QPickerTool picker(&doc.canvas);
    QSelMoveTool move(&doc.canvas);
    QReplaceTool replace(&doc.canvas);
    click(pen, QPoint(1, 1));
    click(bucket, QPoint(1, 1));
    click(picker, QPoint(1, 1));
    // With Shift this tool reads the layer instead of painting, so picking is covered too.
    click(replace, QPoint(1, 1), Qt::LeftButton, Qt::ShiftModifier);
    move.setLayer(added);
    QVERIFY(!move.keyPress(0, Qt::Key_Left));
    drag(move, {QPoint(0, 0), QPoint(2, 2)});
    // The single step is the edit pushed above, so none of the tools recorded anything, and the
    // picker left the foreground at its initial 1.
    QCOMPARE(doc.canvas.undoStack()->count(), 1);
    QCOMPARE(doc.palette.foreground(), uchar(1));
}

void TestImageTools::hiddenLayerIsLeftAlone()
{
    Document doc;
    doc.layer()->setVisible(false);
    QPenTool pen(&doc.canvas);
    QFloodFillTool bucket(&doc.canvas);
    QSelMoveTool move(&doc.canvas);
    move.activate();
    click(pen, QPoint(1, 1));
    click(bucket, QPoint(1, 1));
    QVERIFY(!move.keyPress(0, Qt::Key_Up));
    QCOMPARE(doc.canvas.undoStack()->count(), 0);
    // All 20 x 20 pixels still hold the blank index, and the refused arrow key shows that the move
    // tool declined as well.
    QCOMPARE(doc.pixelsOf(0).size(), 400);
}

void TestImageTools::canvasMoveDragsView()
{
    Document doc;
    doc.canvas.setPosition(QPoint(30, 40));
    QCanvasMoveTool tool(&doc.canvas);
    // The events are written out rather than sent through drag(), because the cursor shape is
    // checked between them: an open hand when idle, a closed one while dragging.
    QCursor cursor;
    tool.mouseMove(toolEvent(QPoint(5, 5)), cursor);
    QCOMPARE(cursor.shape(), Qt::OpenHandCursor);
    tool.mousePress(toolEvent(QPoint(5, 5), Qt::LeftButton), cursor);
    QCOMPARE(cursor.shape(), Qt::ClosedHandCursor);
    tool.mouseMove(toolEvent(QPoint(12, 1)), cursor);
    // The pointer went by (7, -4), and the view follows by the same amount: (30, 40) becomes (37,
    // 36). After the release a further move must not shift it.
    QCOMPARE(doc.canvas.position(), QPoint(37, 36));
    QCOMPARE(cursor.shape(), Qt::ClosedHandCursor);
    tool.mouseRelease(toolEvent(QPoint(12, 1), Qt::LeftButton), cursor);
    QCOMPARE(cursor.shape(), Qt::OpenHandCursor);
    tool.mouseMove(toolEvent(QPoint(0, 0)), cursor);
    QCOMPARE(doc.canvas.position(), QPoint(37, 36));
}

void TestImageTools::overlaysInvertEachPixelOnce()
{
    // Over white, a Difference overlay turns each pixel it covers black once;
    // a pixel covered twice would come back white.
    Document doc;
    QPenTool pen(&doc.canvas);
    pen.slider()->setValue(3);
    QPickerTool picker(&doc.canvas);
    // Paints the overlay on white and returns the pixels turned black. Any colour between, as from
    // antialiasing, is recorded as (-1, -1), which upsets the counts or positions checked below.
    auto overlay = [](QImageTool &tool, double zoom) -> QList<QPoint> {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        tool.paint(&painter, QPoint(10, 10), zoom);
        painter.end();
        QList<QPoint> black;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (image.pixel(x, y) == qRgb(0, 0, 0))
                    black << QPoint(x, y);
                else if (image.pixel(x, y) != qRgb(255, 255, 255))
                    black << QPoint(-1, -1);
        return black;
    };
    // The pen's square of side 3 + 2 around its footprint at (10, 10).
    const QList<QPoint> ring = overlay(pen, 1.0);
    // The outline runs from 9 to 13 both ways: 5 x 5 less the inner 3 x 3 is 16. Corners drawn by
    // two sides would have turned white again and lowered the count.
    QCOMPARE(ring.size(), 16);
    for (const QPoint &p : ring)
        QVERIFY(p.x() == 9 || p.x() == 13 || p.y() == 9 || p.y() == 13);
    // The picker's cross: four arms of five around an untouched centre in
    // the middle of a pixel at zoom 4.
    const QList<QPoint> cross = overlay(picker, 4.0);
    // At zoom 4 the middle lies 2 beyond (10, 10), at (12, 12). The arms cover 7 to 11 and 13 to
    // 17 on each axis, four times five pixels.
    QCOMPARE(cross.size(), 20);
    QVERIFY(!cross.contains(QPoint(12, 12)));
    QVERIFY(cross.contains(QPoint(7, 12)) && cross.contains(QPoint(17, 12)));
    QVERIFY(cross.contains(QPoint(12, 7)) && cross.contains(QPoint(12, 17)));
}

// The tools bring widgets such as sliders, which need the application object that this macro
// creates. The moc output is included below because a class with Q_OBJECT is defined in this
// source file itself.
QTEST_MAIN(TestImageTools)
#include "tst_imagetools.moc"
