// The palette grid and the indexed image view.
#include "image/qimagewidget.h"
#include "imaging/qrgbpalette.h"
#include "palette/qpalettewidget.h"

#include "mouseevents.h"
#include "testpaths.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace {

// Depends on the current width through columns(), so resize the grid first. With 16 columns, index
// 17 is column 1 of row 1, and its centre is (18, 18).
QPoint cellCentre(const QPaletteWidget &grid, int index)
{
    const int c = QPaletteWidget::CellSize;
    return QPoint((index % grid.columns()) * c + c / 2, (index / grid.columns()) * c + c / 2);
}

// Entry i is (i, i, i).
QRGBPal greyRamp()
{
    QRGBPal pal;
    // Each red value equals its starting index, so after a move the red channel tells where a
    // colour came from.
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i), uchar(i), uchar(i));
    return pal;
}

void loadGrid(QPaletteWidget &grid, const QRGBPal &colours)
{
    // Setting the colours counts as an edit. Clearing the history afterwards makes them the base
    // state, with nothing to undo.
    grid.palette()->setColors(colours);
    grid.clearHistory();
}

} // namespace

class TestPaletteViews : public QObject
{
    Q_OBJECT

private slots:
    void dragMovesColourAsOneUndoStep();
    void historyKeepsTwelveStates();
    void selectedCellFrame_data();
    void selectedCellFrame();
    void tooltipTellsChannels();
    void columnsAndMargin_data();
    void columnsAndMargin();
    void clickRules();
    void doubleClickOrder();
    void noColoursNoSignals();
    void repaintsOnlyWhatChanged();
    void imageViewReportsIndices();
    void imageViewPreviewKeepsIndices();
};

void TestPaletteViews::dragMovesColourAsOneUndoStep()
{
    QPaletteWidget grid;
    // 192 pixels make 16 columns, so the cells used here share the first row.
    grid.resize(192, 192);
    loadGrid(grid, greyRamp());
    QSignalSpy moved(&grid, &QPaletteWidget::colorMoved);
    QSignalSpy clicks(&grid, &QPaletteWidget::colorClick);

    sendMouse(&grid, QEvent::MouseButtonPress, cellCentre(grid, 3), Qt::LeftButton, Qt::LeftButton);
    // The pointer stops at 5 on its way to 7. That stop must leave no trace: one colorMoved from 3
    // to 7, one undo step and no click.
    sendMouse(&grid, QEvent::MouseMove, cellCentre(grid, 5), Qt::NoButton, Qt::LeftButton);
    sendMouse(&grid, QEvent::MouseMove, cellCentre(grid, 7), Qt::NoButton, Qt::LeftButton);
    sendMouse(&grid, QEvent::MouseButtonRelease, cellCentre(grid, 7), Qt::LeftButton);

    // Colour 3 is lifted out, 4 to 7 move down one place, and 3 is put in at 7.
    const int expected[] = {0, 1, 2, 4, 5, 6, 7, 3, 8, 9};
    for (int i = 0; i < 10; ++i)
        QCOMPARE(int(grid.palette()->rgba(uchar(i)).red), expected[i]);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), 3);
    QCOMPARE(moved.at(0).at(1).toInt(), 7);
    QCOMPARE(clicks.size(), 0);

    grid.undo();
    for (int i = 0; i < 256; ++i)
        QCOMPARE(int(grid.palette()->rgba(uchar(i)).red), i);
    QVERIFY(!grid.canUndo());

    // Upwards the colours between shift one place up.
    sendMouse(&grid, QEvent::MouseButtonPress, cellCentre(grid, 7), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&grid, QEvent::MouseMove, cellCentre(grid, 2), Qt::NoButton, Qt::LeftButton);
    sendMouse(&grid, QEvent::MouseButtonRelease, cellCentre(grid, 2), Qt::LeftButton);
    const int upwards[] = {0, 1, 7, 2, 3, 4, 5, 6, 8};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(int(grid.palette()->rgba(uchar(i)).red), upwards[i]);
}

// The base state and twelve edits make thirteen states, one more than is kept. The base is
// dropped, which leaves eleven undos and red 1 as the oldest value.
void TestPaletteViews::historyKeepsTwelveStates()
{
    QPaletteWidget grid;
    loadGrid(grid, greyRamp());
    for (int k = 1; k <= 12; ++k)
        grid.palette()->setColor(0, QRGBA(uchar(k), 0, 0));
    int undos = 0;
    while (grid.canUndo()) {
        grid.undo();
        ++undos;
    }
    QCOMPARE(undos, 11);
    // The oldest state kept is the one after the first edit.
    QCOMPARE(int(grid.palette()->rgba(0).red), 1);
    grid.redo();
    QCOMPARE(int(grid.palette()->rgba(0).red), 2);

    // An edit after undo drops the redo states; a locked history records nothing.
    grid.palette()->setColor(1, QRGBA(9, 9, 9));
    QVERIFY(!grid.canRedo());
    const int index = grid.historyIndex();
    // While locked, an edit still changes the colour but is not recorded, and undo does nothing:
    // the index stays and entry 2 keeps its 7.
    grid.lockHistory();
    grid.palette()->setColor(2, QRGBA(7, 7, 7));
    grid.undo();
    QCOMPARE(grid.historyIndex(), index);
    grid.unlockHistory();
    QCOMPARE(int(grid.palette()->rgba(2).red), 7);
}

void TestPaletteViews::selectedCellFrame_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("frame");
    // Each channel gains 128: 100, 20, 0 become 228, 148, 128.
    QTest::newRow("dark colour: lifted by 128") << QColor(100, 20, 0) << QColor(228, 148, 128);
    // 200 + 128 would pass 255, so the frame cannot be lifted and is drawn black.
    QTest::newRow("one bright channel: black") << QColor(200, 20, 0) << QColor(Qt::black);
    QTest::newRow("black: grey") << QColor(0, 0, 0) << QColor(128, 128, 128);
}

void TestPaletteViews::selectedCellFrame()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, frame);
    QPaletteWidget grid;
    grid.resize(192, 192);
    QRGBPal pal = greyRamp();
    pal[17] = QRGBA(colour);
    loadGrid(grid, pal);
    clickAt(&grid, cellCentre(grid, 17));
    QVERIFY(grid.isSelected(17));
    const QImage shot = grid.grab().toImage();
    // Cell 17 is in column 1 of row 1, so its corner is at (12, 12).
    const int x = (17 % grid.columns()) * 12;
    const int y = (17 / grid.columns()) * 12;
    // The frame is inset: two pixels in there is the frame colour, while the corner itself still
    // shows the cell's own colour.
    QCOMPARE(shot.pixelColor(x + 2, y + 2), frame);
    QCOMPARE(shot.pixelColor(x, y), colour);
    // An unselected neighbour shows its sunken frame and its colour inside.
    QCOMPARE(shot.pixelColor(x + 12, y), QColor(128, 128, 128));
    QCOMPARE(shot.pixelColor(x + 12 + 5, y + 5), QColor(18, 18, 18));
}

void TestPaletteViews::tooltipTellsChannels()
{
    QPaletteWidget grid;
    grid.resize(192, 192);
    QRGBPal pal = greyRamp();
    pal[40] = QRGBA(12, 200, 7, 255);
    loadGrid(grid, pal);
    grid.show();
    QCOMPARE(grid.cellToolTip(40), QStringLiteral("12, 200, 7, 255"));
    // A move with no button held is a hover, not a drag, and brings up the tooltip with red,
    // green, blue and alpha in that order.
    sendMouse(&grid, QEvent::MouseMove, cellCentre(grid, 40), Qt::NoButton);
    QCOMPARE(QToolTip::text(), QStringLiteral("12, 200, 7, 255"));
}

void TestPaletteViews::columnsAndMargin_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    // 100 / 12 gives 8 whole columns and 4 pixels over. A width of 5 gives 0, which is raised to 1
    // because rows are found by dividing by the columns.
    QTest::newRow("100 px") << 100 << 8;
    QTest::newRow("narrower than a cell") << 5 << 1;
    QTest::newRow("3072 px") << 3072 << 256;
    // The widest grid that still has 256 whole columns; 3084 would have room for one more.
    QTest::newRow("3083 px") << 3083 << 256;
}

void TestPaletteViews::columnsAndMargin()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QPaletteWidget grid;
    loadGrid(grid, greyRamp());
    // The height passes 256 * 12 = 3072, so even a single column fits with all its rows.
    grid.resize(width, 3100);
    QCOMPARE(grid.columns(), columns);
    const QImage shot = grid.grab().toImage();  // paints without dividing by zero
    QVERIFY(!shot.isNull());
    // The strip right of the last whole column is no cell, not the next row.
    const int margin = columns * 12;
    // At 100 pixels the strip begins at 96, and x = 97 must give -1, not cell 8, the first of the
    // next row. Where the cells fill or exceed the width there is no strip to test.
    if (margin < width)
        QCOMPARE(grid.cellAt(QPoint(margin + 1, 5)), -1);
    // Needs its own check in the grid, because -1 / 12 is 0 in C++ and would land in column 0.
    QCOMPARE(grid.cellAt(QPoint(-1, 5)), -1);
    QCOMPARE(grid.cellAt(QPoint(1, 1)), 0);
    // A point below the last row. With 8 columns the rows are 0 to 31, and y = 397 falls in row
    // 33.
    QCOMPARE(grid.cellAt(QPoint(1, 12 * (256 / columns) + 12 + 1)), -1);
}

// Every sprite step shows its palette's count again and clears the history:
// the grid repaints only when that changes what it shows, and the same count
// still clears a selection.
void TestPaletteViews::repaintsOnlyWhatChanged()
{
    // Counts paint events and returns false, so the grid still receives them and paints as usual.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QPaletteWidget grid;
    grid.resize(192, 192);
    loadGrid(grid, greyRamp());
    grid.setColorCount(256);
    grid.show();
    // The first paints after showing are waited for and processed before the filter goes in, so
    // that they are not counted.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    grid.installEventFilter(&counter);

    grid.setColorCount(256);
    grid.clearHistory();
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);

    clickAt(&grid, cellCentre(grid, 5));
    QVERIFY(grid.isSelected(5));
    QCoreApplication::processEvents();
    // Reset after the click has been painted, so what is counted next comes from clearing the
    // selection alone.
    counter.paints = 0;
    grid.setColorCount(256);
    QVERIFY(!grid.hasSelection());
    // Repaints are queued, not immediate, so the check waits for the event loop.
    QTRY_VERIFY(counter.paints > 0);
}

void TestPaletteViews::clickRules()
{
    QPaletteWidget grid;
    grid.resize(192, 192);
    loadGrid(grid, greyRamp());
    QSignalSpy multi(&grid, &QPaletteWidget::multiColorClick);
    QSignalSpy clicks(&grid, &QPaletteWidget::colorClick);

    clickAt(&grid, cellCentre(grid, 5));
    clickAt(&grid, cellCentre(grid, 9), Qt::LeftButton, Qt::ControlModifier);
    QVERIFY(grid.isSelected(5) && grid.isSelected(9));
    // With 5 and 9 selected, Shift on 2 fills everything from 2 to 9, the gaps included, and
    // reports it once through multiColorClick.
    clickAt(&grid, cellCentre(grid, 2), Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(grid.isSelected(i), i >= 2 && i <= 9);
    QCOMPARE(multi.size(), 1);
    // The right button takes a single cell out of the selection; the lowest one left is still 2.
    clickAt(&grid, cellCentre(grid, 4), Qt::RightButton);
    QVERIFY(!grid.isSelected(4));
    QCOMPARE(grid.firstSelected(), uchar(2));
    // Other modifier combinations leave the selection, but still report the click.
    clickAt(&grid, cellCentre(grid, 20), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!grid.isSelected(20));
    // The clicks on 5, 9, 2, 4 and 20: each is reported, whatever it did to the selection.
    QCOMPARE(clicks.size(), 5);
    QCOMPARE(clicks.last().at(1).value<Qt::MouseButton>(), Qt::LeftButton);
    // Changing the count clears the selection.
    grid.setColorCount(32);
    QVERIFY(!grid.hasSelection());
    // Index 40 lies beyond the 32 colours, so its place no longer counts as a cell.
    QCOMPARE(grid.cellAt(cellCentre(grid, 40)), -1);
    // Shift with nothing selected takes the clicked cell alone, not a range from 0.
    clickAt(&grid, cellCentre(grid, 7), Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(grid.isSelected(i), i == 7);
}

void TestPaletteViews::doubleClickOrder()
{
    QPaletteWidget grid;
    grid.resize(192, 192);
    loadGrid(grid, greyRamp());
    // Both signals write to one list, since two separate spies could not tell which came first.
    QStringList order;
    connect(&grid, &QPaletteWidget::colorClick, this, [&](ushort i, Qt::MouseButton) { order << QStringLiteral("click %1").arg(i); });
    connect(&grid, &QPaletteWidget::colorDblClick, this, [&](ushort i) { order << QStringLiteral("double %1").arg(i); });
    const QPoint at = cellCentre(grid, 6);
    clickAt(&grid, at);
    // Qt sends the double-click event in place of the second press. The clicks are reported on
    // release, which gives click, double, click.
    sendMouse(&grid, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    // The double-click started no drag: a move away moves nothing.
    sendMouse(&grid, QEvent::MouseMove, cellCentre(grid, 8), Qt::NoButton, Qt::LeftButton);
    sendMouse(&grid, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    QCOMPARE(order, QStringList({"click 6", "double 6", "click 6"}));
    QCOMPARE(int(grid.palette()->rgba(6).red), 6);
}

void TestPaletteViews::noColoursNoSignals()
{
    QPaletteWidget grid;
    grid.resize(192, 192);
    loadGrid(grid, greyRamp());
    grid.setColorCount(0);
    // The spies are made after the count is set to 0, so they see only what the mouse causes.
    QSignalSpy any(&grid, &QPaletteWidget::selectionChanged);
    QSignalSpy changed(&grid, &QPaletteWidget::changed);
    sendMouse(&grid, QEvent::MouseButtonPress, cellCentre(grid, 0), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&grid, QEvent::MouseMove, cellCentre(grid, 3), Qt::NoButton, Qt::LeftButton);
    sendMouse(&grid, QEvent::MouseButtonRelease, cellCentre(grid, 3), Qt::LeftButton);
    QCOMPARE(any.size(), 0);
    QCOMPARE(changed.size(), 0);
    const QImage shot = grid.grab().toImage();
    // The grey (128, 128, 128) is the sunken frame of an unselected cell; its absence shows that
    // no cell is drawn.
    QVERIFY(shot.pixelColor(0, 0) != QColor(128, 128, 128));
}

void TestPaletteViews::imageViewReportsIndices()
{
    QImage image(4, 4, QImage::Format_Indexed8);
    image.setColorCount(256);
    // The value holds its own place, 10 * y + x, so a reported 21 can only be pixel (1, 2).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.scanLine(y)[x] = uchar(10 * y + x);
    QImageWidget view;
    view.setZoom(3.0f);
    view.setImage(image);
    QCOMPARE(view.size(), QSize(12, 12));
    QSignalSpy spy(&view, &QImageWidget::colorClicked);

    // At zoom 3 the point (5, 8) is divided down to pixel (1, 2). The second signal argument is
    // true for the left button.
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(5, 8), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<uchar>(), uchar(21)); // pixel (1, 2)
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    sendMouse(&view, QEvent::MouseButtonRelease, QPoint(5, 8), Qt::LeftButton);

    // A right drag reports false all along; positions off the image say nothing.
    spy.clear();
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(0, 0), Qt::RightButton, Qt::RightButton);
    // (11, 11) is the last point on the view and gives pixel (3, 3), value 33. Of the four events
    // only the first two lie on the image, hence two signals.
    sendMouse(&view, QEvent::MouseMove, QPoint(11, 11), Qt::NoButton, Qt::RightButton);
    sendMouse(&view, QEvent::MouseMove, QPoint(13, 2), Qt::NoButton, Qt::RightButton);
    // As in the grid, dividing -1 by the zoom would round to column 0, so points left of the image
    // have to be refused before that.
    sendMouse(&view, QEvent::MouseMove, QPoint(-1, 2), Qt::NoButton, Qt::RightButton);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).value<uchar>(), uchar(33));
    QCOMPARE(spy.at(0).at(1).toBool(), false);
    QCOMPARE(spy.at(1).at(1).toBool(), false);

    // A 32-bit image reports nothing.
    spy.clear();
    // The size still follows the zoom, 8 by 2 becoming 24 by 6, but the pixels hold colours and
    // there is no index to report.
    view.setImage(QImage(8, 2, QImage::Format_ARGB32));
    QCOMPARE(view.size(), QSize(24, 6));
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(spy.size(), 0);
}

void TestPaletteViews::imageViewPreviewKeepsIndices()
{
    QImage image(2, 1, QImage::Format_Indexed8);
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    table[1] = qRgb(255, 0, 0);
    image.setColorTable(table);
    image.scanLine(0)[0] = 0;
    image.scanLine(0)[1] = 1;
    QImageWidget view;
    view.setImage(image);
    QRGBPal preview;
    preview[1] = QRGBA(0, 0, 255);
    // Recolours what is shown and leaves the image itself alone: image() still has red at index 1,
    // shownImage() has blue.
    view.setColorTable(preview);
    QCOMPARE(view.shownImage().pixelColor(1, 0), QColor(0, 0, 255));
    QCOMPARE(view.image().pixelColor(1, 0), QColor(255, 0, 0));
    QSignalSpy spy(&view, &QImageWidget::colorClicked);
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(1, 0), Qt::LeftButton, Qt::LeftButton);
    // The click reports the index stored in the image, so it is the same with or without a
    // preview.
    QCOMPARE(spy.at(0).at(0).value<uchar>(), uchar(1));
    QCOMPARE(view.grab().toImage().pixelColor(1, 0), QColor(0, 0, 255));
}

QTEST_MAIN(TestPaletteViews)
#include "tst_paletteviews.moc"
