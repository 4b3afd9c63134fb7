/*
 * Drives the sprite canvas QSprRender through its host widget QRenderWidget and checks pixels,
 * rectangles, signals and document edits against numbers worked out by hand. Sprites and AIR text
 * go in through setters; results come back from host.grab(), from geometry queries such as
 * hitTest, or from the document after mouse and key events sent to the host. A sprite coordinate
 * lands at axis + coordinate * factor, and at zoom steps 0, 1, 2, 3, 4 and 11 the factor is 0.25,
 * 0.5, 1, 2, 3 and 10. The archive, the document and the renderer are shared by pointer, so they
 * must outlive their users. Mode and sprite are set before the frame, and a directly written axis
 * is followed by refresh() where a test reads the layout next.
 */
#include "canvas/canvasmath.h"
#include "canvas/qrenderwidget.h"
#include "canvas/qsprrender.h"
#include "canvasfixture.h"
#include "enginefont.h"
#include "sprites/qsprites.h"

#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

namespace {

// An AIR text: frame 0 declares a Clsn2Default box, frame 1 declares none (so
// the default holds), frame 2 has its own Clsn2 box and two Clsn1 boxes.
const char *const boxAir =
    "[Begin Action 0]\n"
    "Clsn2Default: 1\n"
    "  Clsn2[0] = -10, -20, 10, 0\n"
    "0,0, 0,0, 5\n"
    "0,0, 0,0, 5\n"
    "Clsn1: 2\n"
    "  Clsn1[0] = 0, -5, 4, -1\n"
    "  Clsn1[1] = 6, -5, 9, -1\n"
    "Clsn2: 1\n"
    "  Clsn2[0] = -3, -3, 3, 3\n"
    "0,0, 0,0, 5\n";

// Lists the boxes in the order of clsnEntries(), so a comparison also fails when the order
// changes. No boxes give an empty string.
QString boxes(const QSprRender &r)
{
    QStringList out;
    // An entry holds two rectangles: box->rect() is in sprite pixels with inclusive corners, while
    // e.rect is the place on the widget.
    for (const QSprRender::ClsnEntry &e : r.clsnEntries())
        out << describeRect(e.box->rect());
    return out.join(QLatin1Char(' '));
}

// Keeps the region of the last paint of the widget it watches.
class PaintRegion : public QObject
{
public:
    // Each paint replaces the region, so a reader must let pending paints finish and then look;
    // paints tells a region that was really painted from the empty initial one.
    QRegion last;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The cast holds because the type was checked first. The region is copied since the
            // event is gone once the paint is over.
            last = static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        // False passes the event on; true would swallow the paint and leave the window without its
        // new content.
        return false;
    }
};

// What the window shows now: its backing store, not a fresh rendering.
QImage shown(QWidget *window)
{
    // QWidget::grab() would paint the widget again and hide pixels left over from a partial
    // repaint. One fixed format lets two grabs be compared with ==.
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A canvas in animation mode on one frame of the AIR text, in a 400 x 300 host.
struct AnimCanvas
{
    // Leaves a canvas ready to be probed: the axis at (150, 200), flat ground and, unless the
    // caller picks another step, factor 1. With the 20 x 20 sprite and its axis (10, 10), the
    // sprite then covers widget pixels 140..159 by 190..209.
    AnimCanvas(const char *air, int frame, uint step = 2)
        : host(&render)
    {
        doc.setText(QString::fromLatin1(air));
        // The last two numbers are the pair that the frame lines name first: "0,0, ..." shows this
        // sprite, and a test that adds one with 0, 1 reaches it by "0,1, ...".
        archive.add(20, 20, QPoint(10, 10), 0, 0);
        host.resize(400, 300);
        plainCanvas(render);
        render.setSprites(&archive.sprites);
        render.setAnimations(&doc.animations);
        // Mode 1 shows animation frames and mode 0 single sprites. The mode is set before the
        // sprite and the frame, which are picked within it.
        render.setMode(1);
        render.axis = QPoint(150, 200);
        render.setZoomStep(step);
        render.setSprite(0);
        render.setFrame(uint(frame));
    }

    int undoSteps() const { return doc.document()->availableUndoSteps(); }

    // Members are built in this order and destroyed in reverse, so the host goes before the
    // renderer it points to, and the renderer before the archive and the document. Keep the order
    // when adding members.
    AirDocument doc;
    CanvasArchive archive;
    QSprRender render;
    QRenderWidget host;
};

} // namespace

// QtTest runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot without that ending, which then runs once per row.
class TestSprRender : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test and cleanupTestCase once after the last, so the
    // registration spans the whole run.
    void initTestCase() { registerAnimationVocabulary(); }
    void cleanupTestCase() { unregisterAnimationVocabulary(); }

    void spriteLandsOnItsPixels();
    void convertedFontGlyphsShowInEveryBank();
    void zoomLimits();
    void smallSpritesKeepAZoomTheyCanShow();
    void zoomCentreKeepsTheMiddlePixel();
    void rulersAtFactorTwo();
    void framesFlipAndBlend_data();
    void framesFlipAndBlend();
    void defaultBoxesHoldUntilAFrameDeclaresItsOwn();
    void boxesRoundTripThroughTheWidget_data();
    void boxesRoundTripThroughTheWidget();
    void manyBoxesAllShow();
    void boxTextCopiesAndPastes();
    void hitTestOrder_data();
    void hitTestOrder();
    void dragWholeSpritePixels_data();
    void dragWholeSpritePixels();
    void rightReleaseDoesNotEndADrag();
    void colourPickReadsThePixelUnderThePointer();
    void handlesFollowFarSelections();
    void thinSelectionsResizeWithoutDividingByZero();
    void arrowKeysMoveTheSelectionAsOneEdit();
    void boxesAreCreatedDeletedAndRetyped();
    void hostileNumbersStayInRange_data();
    void hostileNumbersStayInRange();
    void stepsRepaintOnlyTheContentAndLeaveNoTrace_data();
    void stepsRepaintOnlyTheContentAndLeaveNoTrace();
    void groundKeepsUpWithItsColoursPictureAndSize_data();
    void groundKeepsUpWithItsColoursPictureAndSize();
};

void TestSprRender::spriteLandsOnItsPixels()
{
    CanvasArchive archive;
    // Pixel (x, y) holds index x + 4 * y, so (1, 0) is 1 and the last one, (3, 2), is 11. Distinct
    // indices make a shift by one pixel show as a wrong colour.
    archive.add(4, 3, QPoint(1, 2));
    QSprRender r;
    QRenderWidget host(&r);
    host.resize(400, 300);
    plainCanvas(r);
    r.setSprites(&archive.sprites);
    r.axis = QPoint(150, 250);
    // The mode comes before the step because a step number means different factors in the two
    // modes: factor 1 is step 2 in mode 1 but step 3 in mode 0.
    r.setZoomMode(1);
    r.setZoomStep(3);
    r.setSprite(0);
    QCOMPARE(r.factor(), 2.0f);
    // Left is 150 - 1 * 2 = 148 and top is 250 - 2 * 2 = 246; the 4 x 3 sprite doubles to 8 x 6.
    QCOMPARE(r.spriteRect(), QRect(148, 246, 8, 6));

    QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = qRgb(10, 20, 30);
    // Index 0 (the top-left sprite pixel) lets the background through.
    QCOMPARE(shot.pixel(148, 246), background);
    QCOMPARE(shot.pixel(149, 247), background);
    // Pixel (1, 0) holds index 1 and covers widget pixels 150..151.
    QCOMPARE(shot.pixel(150, 246), canvasColour(1));
    QCOMPARE(shot.pixel(151, 247), canvasColour(1));
    // The last pixel (3, 2), index 11, ends at (155, 251).
    QCOMPARE(shot.pixel(155, 251), canvasColour(11));
    // One pixel right of, below and left of the rectangle the ground must be untouched, which
    // catches a sprite drawn one pixel too large.
    QCOMPARE(shot.pixel(156, 251), background);
    QCOMPARE(shot.pixel(155, 252), background);
    QCOMPARE(shot.pixel(147, 246), background);

    // True paints index 0 in its own colour instead of letting the ground show, so the same corner
    // pixel now changes.
    r.setTransparent(true);
    shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.pixel(148, 246), canvasColour(0));
}

// A converted one-colour engine font: its glyphs show the font's colour over
// the background, in bank 0 and in every other bank picked as the palette;
// a pixel below the banks' colours keeps the table's colour in all of them.
void TestSprRender::convertedFontGlyphsShowInEveryBank()
{
    QImage image(4, 2, QImage::Format_Indexed8);
    QVector<QRgb> table;
    // Red rises and green falls with the index, so no two entries are alike and a pixel taken from
    // the wrong bank cannot pass by chance.
    for (int e = 0; e < 256; ++e)
        table.append(qRgb(e, 255 - e, 90));
    image.setColorTable(table);
    // Three kinds of pixel: 0 lets the ground through, 255 is the font's single colour, and 7 lies
    // below the entries that the banks move.
    const uchar rows[2][4] = {{0, 255, 7, 255}, {255, 0, 0, 7}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x)
            image.scanLine(y)[x] = rows[y][x];
    }
    EngineFont font;
    font.image = image;
    font.colors = 1;
    font.fixed = true;
    font.size = QPoint(4, 2);
    font.map.insert('A', EngineFontCell());
    QSprites sprites(nullptr, 0, false);
    font.fillSprites(&sprites);
    // Banks run from 0 to 14. The last one uses entry 255 - 16 * 14 = 31, still above the 7 that
    // has to stay put.
    QCOMPARE(sprites.paletteCount(), 15u);
    QCOMPARE(sprites.count(), 1u);

    QSprRender r;
    QRenderWidget host(&r);
    host.resize(400, 300);
    plainCanvas(r);
    r.setSprites(&sprites);
    r.axis = QPoint(150, 250);
    r.setZoomMode(1);
    r.setZoomStep(3);
    r.setSprite(0);
    QCOMPARE(r.factor(), 2.0f);
    const QRect at = r.spriteRect();
    const QRgb background = qRgb(10, 20, 30);
    // The first, the second and the last bank; value 255 must show table entries 255, 239 and 31
    // in turn.
    for (int bank : {0, 1, 14}) {
        r.setPalette(bank);
        const QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int value = rows[y][x];
                // Bank j puts entry 255 - 16j in the font's place.
                const QRgb expected = value == 0 ? background : table.at(value == 255 ? 255 - 16 * bank : value);
                // At factor 2 a sprite pixel covers 2 x 2 widget pixels, and the + 1 reads the
                // lower right one. Pixel (3, 1) is read at (left + 7, top + 3).
                QCOMPARE(shot.pixel(at.left() + 2 * x + 1, at.top() + 2 * y + 1), expected);
            }
        }
    }
}

// No sprite is set here, so the limits found are those of the zoom itself, without the extra limit
// that a small sprite brings.
void TestSprRender::zoomLimits()
{
    QSprRender r;
    QRenderWidget host(&r);
    host.resize(200, 200);
    // Twenty calls are more than the twelve steps 0 to 11, so the step must stop at the end and
    // neither run past it nor wrap round.
    for (int i = 0; i < 20; ++i)
        r.zoomIn();
    QCOMPARE(r.zoomStep(), 11);
    QCOMPARE(r.factor(), 10.0f);
    for (int i = 0; i < 20; ++i)
        r.zoomOut();
    QCOMPARE(r.zoomStep(), 0);
    QCOMPARE(r.factor(), 0.25f);
    r.zoomActual();
    QCOMPARE(r.factor(), 1.0f);
    QCOMPARE(r.zoomStep(), 2);
    // The same factor 1 has another step number in mode 0, so steps can be compared within one
    // mode but not across the two.
    r.setZoomMode(0);
    r.zoomActual();
    QCOMPARE(r.zoomStep(), 3);
    QCOMPARE(r.factor(), 1.0f);

    // The wheel stops at step 9 but leaves a higher step alone.
    r.setZoomMode(1);
    // One wheel notch is 120 units of angle, so this single event carries 20 notches, more than
    // enough to reach the wheel's own stop.
    QWheelEvent up(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120 * 20), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    r.wheel(&up);
    QCOMPARE(r.zoomStep(), 9);
    // zoomIn may pass the wheel's stop: two calls go from 9 to 11. The next upward wheel must then
    // not pull the step back down to 9.
    r.zoomIn();
    r.zoomIn();
    r.wheel(&up);
    QCOMPARE(r.zoomStep(), 11);
    QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120 * 30), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // Downward the wheel has no stop of its own: 30 notches from step 11 end at step 0.
    r.wheel(&down);
    QCOMPARE(r.zoomStep(), 0);
}

// The lowest step offered is the one where both sides of the sprite still fill a whole widget
// pixel. It depends on the shorter side, and picking a sprite raises a step that is too low.
void TestSprRender::smallSpritesKeepAZoomTheyCanShow()
{
    CanvasArchive archive;
    archive.add(3, 3, QPoint(0, 0));
    archive.add(1, 5, QPoint(0, 0));
    QSprRender r;
    QRenderWidget host(&r);
    host.resize(200, 200);
    r.setSprites(&archive.sprites);
    r.setZoomStep(0);
    r.setSprite(0);
    // Three pixels at factor 0.25 make 0.75 of a widget pixel, which is none; at 0.5 they make
    // 1.5, which is one. So step 0 is raised to 1.
    QCOMPARE(r.zoomStep(), 1);
    r.zoomOut();
    QCOMPARE(r.zoomStep(), 1);
    r.setSprite(1);
    // The width of 1 decides here, not the height of 5: at factor 0.5 it would vanish, so factor
    // 1, step 2, is the lowest.
    QCOMPARE(r.zoomStep(), 2);
    r.zoomOut();
    QCOMPARE(r.zoomStep(), 2);
    // Past the end selects nothing, and nothing is refused any more.
    r.setSprite(7);
    QVERIFY(!r.sprite());
    // The sprite info is cleared as well; a width kept from the last sprite would go on limiting
    // the zoom.
    QCOMPARE(r.spriteInfo.width, quint16(0));
    r.zoomOut();
    QCOMPARE(r.zoomStep(), 1);
}

void TestSprRender::zoomCentreKeepsTheMiddlePixel()
{
    QSprRender r;
    QRenderWidget host(&r);
    host.resize(300, 200);
    r.axis = QPoint(40, 70);
    r.setZoomCenter(1);
    // The centre (150, 100) shows sprite pixel (110, 30) at factor 1.
    r.setZoomStep(4); // factor 3
    // The distance (110, 30) from the axis grows to (330, 90) at factor 3, so the axis moves to
    // (-180, 10) and the same sprite pixel stays in the centre.
    QCOMPARE(r.axis, QPoint(150 - 330, 100 - 90));
    r.setZoomStep(2);
    // Zooming back returns to the exact starting axis, so a round trip adds no rounding drift.
    QCOMPARE(r.axis, QPoint(40, 70));
    // With 0 the axis itself is the fixed point, and a zoom leaves it where it is.
    r.setZoomCenter(0);
    r.setZoomStep(5);
    QCOMPARE(r.axis, QPoint(40, 70));
}

// Row 21 of the top ruler is reached by the long ticks alone, while row 25 also has the short
// ones. Reading both rows at one x tells a long tick, a short tick and a gap apart.
void TestSprRender::rulersAtFactorTwo()
{
    QSprRender r;
    QRenderWidget host(&r);
    host.resize(300, 240);
    // Two equal colours make a flat ground, and the crosses are switched off so that their lines
    // cannot pass for ticks at the axis.
    r.setBackground(QColor(10, 20, 30), QColor(10, 20, 30), 0, 0, 0, QString());
    r.setCrossVisible(false, false);
    r.axis = QPoint(155, 125);
    r.setZoomStep(3);
    const QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb black = qRgb(0, 0, 0);
    // A tick every 10 widget pixels (5 sprite pixels); through the axis and
    // every fifth one a long tick.
    QCOMPARE(shot.pixel(155, 21), black);
    QCOMPARE(shot.pixel(155, 28), black);
    // 165 is one tick from the axis: short, so it is missing in row 21 and present in row 25.
    QCOMPARE(shot.pixel(165, 21), qRgb(10, 20, 30));
    QCOMPARE(shot.pixel(165, 25), black);
    // 160 lies halfway between two ticks and must be bare. 205 and 105 are five ticks to either
    // side of the axis and so are long.
    QCOMPARE(shot.pixel(160, 25), qRgb(10, 20, 30));
    QCOMPARE(shot.pixel(205, 21), black);
    QCOMPARE(shot.pixel(105, 21), black);
    // The left ruler the same way down.
    QCOMPARE(shot.pixel(21, 125), black);
    QCOMPARE(shot.pixel(21, 135), qRgb(10, 20, 30));
    QCOMPARE(shot.pixel(25, 135), black);
    QCOMPARE(shot.pixel(21, 175), black);
    // Without rulers the strip shows the canvas.
    r.setClsnVisible(false, false, false, false, false);
    const QImage bare = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(bare.pixel(155, 21), qRgb(10, 20, 30));
}

void TestSprRender::framesFlipAndBlend_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QPoint>("probe");   // sprite pixel probed, in the unflipped image
    QTest::addColumn<QPoint>("widget");  // where it must land
    QTest::addColumn<QRgb>("expected");

    // Background (10, 20, 30); sprite 20 x 20 with axis (10, 10); canvas
    // axis (150, 200), factor 1. Pixel (x, y) holds index x + 20 y.
    const QRgb c21 = canvasColour(21);
    // The pixel lies (1 - 10, 1 - 10) = (-9, -9) from the sprite's axis, which puts it at (141,
    // 191). Its index is 1 + 20 * 1 = 21.
    QTest::newRow("plain") << "0,0, 0,0, 5" << QPoint(1, 1) << QPoint(141, 191) << c21;
    // The frame offset is added to the plain position: 141 + 5 = 146 and 191 - 3 = 188.
    QTest::newRow("offset") << "0,0, 5,-3, 5" << QPoint(1, 1) << QPoint(146, 188) << c21;
    // Mirrored: pixel x lands at width - 1 - x, the axis at 20 - 10 - 1 = 9.
    QTest::newRow("flip H") << "0,0, 0,0, 5, H" << QPoint(1, 1) << QPoint(150 - 9 + 18, 191) << c21;
    // The same mirroring on y: row 1 lands at 18 and the axis at 9, so the pixel is at 200 - 9 +
    // 18 = 209, with x unchanged.
    QTest::newRow("flip V") << "0,0, 0,0, 5, V" << QPoint(1, 1) << QPoint(141, 200 - 9 + 18) << c21;
    // Scaling works from the axis: -9 * 2 = -18, so the pixel begins at (132, 182).
    QTest::newRow("scale 2") << "0,0, 0,0, 5, , , 2, 2" << QPoint(1, 1) << QPoint(150 - 18, 200 - 18) << c21;
    // Addition: (84, 100, 179) + (10, 20, 30) saturates nothing.
    QTest::newRow("add") << "0,0, 0,0, 5, , A" << QPoint(1, 1) << QPoint(141, 191)
                         << qRgb(84 + 10, 100 + 20, 179 + 30);
    // Subtraction: the background minus the sprite, stopping at 0.
    QTest::newRow("sub") << "0,0, 0,0, 5, , S" << QPoint(1, 1) << QPoint(141, 191) << qRgb(0, 0, 0);
    // Half the source over a background darkened to zero.
    QTest::newRow("add alpha") << "0,0, 0,0, 5, , AS128D0" << QPoint(1, 1) << QPoint(141, 191)
                               << qRgb(42, 50, 90);
}

void TestSprRender::framesFlipAndBlend()
{
    QFETCH(QString, frame);
    QFETCH(QPoint, widget);
    QFETCH(QRgb, expected);
    const QByteArray air = "[Begin Action 0]\n" + frame.toLatin1() + "\n";
    AnimCanvas c(air.constData(), 0);
    // Without a parsed frame the grab would show bare ground, so a failure of the text is caught
    // here and not as a wrong colour below.
    QVERIFY(c.render.frame());
    const QImage shot = c.host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb got = shot.pixel(widget);
    // One unit of difference per channel is allowed because blending rounds: half of 179 is 89.5,
    // which may come out as 89 or 90.
    QVERIFY2(qAbs(qRed(got) - qRed(expected)) <= 1 && qAbs(qGreen(got) - qGreen(expected)) <= 1
                 && qAbs(qBlue(got) - qBlue(expected)) <= 1,
             qPrintable(QStringLiteral("got %1, expected %2").arg(got, 8, 16).arg(expected, 8, 16)));
}

void TestSprRender::defaultBoxesHoldUntilAFrameDeclaresItsOwn()
{
    AnimCanvas c(boxAir, 0);
    QCOMPARE(boxes(c.render), QStringLiteral("(-10,-20,10,0)"));
    c.render.setFrame(1);
    QCOMPARE(boxes(c.render), QStringLiteral("(-10,-20,10,0)"));
    c.render.setFrame(2);
    // The frame's own Clsn2 box replaces the default (-10,-20,10,0), which is gone from the list,
    // and its two Clsn1 boxes stand beside it.
    QCOMPARE(boxes(c.render), QStringLiteral("(0,-5,4,-1) (6,-5,9,-1) (-3,-3,3,3)"));
    // Widget rectangles at factor 1 from the axis (150, 200).
    QCOMPARE(c.render.clsnEntries().at(0).rect, QRect(150, 195, 5, 5));
    c.render.setZoomStep(3);
    c.render.refresh();
    // Corners are inclusive, so -3..3 is 7 pixels and 14 at factor 2. The rectangle starts at 150
    // - 6 = 144 and 200 - 6 = 194.
    QCOMPARE(c.render.clsnEntries().at(2).rect, QRect(144, 194, 14, 14));
    // A hidden kind is neither drawn nor hit.
    c.render.setClsnVisible(false, true, true, true, false);
    QCOMPARE(c.render.hitTest(QPoint(151, 192)), int(QSprRender::HitSprite));
    c.render.setClsnVisible(true, true, true, true, false);
    // At factor 2 the first Clsn1 box covers 150..159 by 190..199 and so holds (151, 192), while
    // the Clsn2 box starts lower, at 194. The first flag alone therefore decides between sprite
    // and box.
    QCOMPARE(c.render.hitTest(QPoint(151, 192)), int(QSprRender::HitBox));
}

void TestSprRender::boxesRoundTripThroughTheWidget_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("0.25") << 0;
    QTest::newRow("0.5") << 1;
    QTest::newRow("1") << 2;
    QTest::newRow("2") << 3;
    QTest::newRow("3") << 4;
    QTest::newRow("10") << 11;
}

void TestSprRender::boxesRoundTripThroughTheWidget()
{
    QFETCH(int, step);
    AnimCanvas c(boxAir, 2, uint(step));
    // This axis is no multiple of the larger factors, so a conversion that rounds from the
    // widget's corner instead of from the axis would show.
    c.render.axis = QPoint(151, 203);
    // The axis is a plain field: writing it lays nothing out, so the entries need a refresh before
    // their widget rectangles are read.
    c.render.refresh();
    // From factor 1 up the widget rectangle reads back as the box; below it
    // the truncated rectangle cannot.
    if (c.render.factor() >= 1) {
        for (const QSprRender::ClsnEntry &e : c.render.clsnEntries())
            QCOMPARE(c.render.screenToBox(e.rect), e.box->rect());
    }
    // A box moved with the pointer keeps its size at every zoom.
    const QPoint from = c.render.clsnEntries().at(2).rect.center();
    // Makes sure that the press below takes hold of the box, not of the sprite behind it or the
    // canvas.
    QCOMPARE(c.render.hitTest(from), int(QSprRender::HitBox));
    QTest::mousePress(&c.host, Qt::LeftButton, Qt::NoModifier, from);
    // Forty widget pixels are 160 sprite pixels at factor 0.25 and 4 at factor 10, so the box
    // really moves at each zoom tested.
    QTest::mouseMove(&c.host, from + QPoint(40, 0));
    QTest::mouseRelease(&c.host, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0));
    // Read from the document, to show that the drag was written there. In declarations, 0 and 1
    // are the frame's own Clsn1 and Clsn2 lists, 2 and 3 the Clsn1 and Clsn2 defaults.
    const QRect moved = c.doc.at(0)->frameAt(2)->declarations[1]->at(0)->rect();
    QCOMPARE(moved.size(), QSize(7, 7));
    QCOMPARE(moved.top(), -3);
    QVERIFY(moved.left() > -3);
}

void TestSprRender::manyBoxesAllShow()
{
    QByteArray air = "[Begin Action 0]\nClsn1: 70\n";
    // Box i spans i to i + 1, so the last one, box 69, is (69, 0, 70, 5).
    for (int i = 0; i < 70; ++i)
        air += QStringLiteral("  Clsn1[%1] = %1, 0, %2, 5\n").arg(i).arg(i + 1).toLatin1();
    air += "0,0, 0,0, 5\n";
    AnimCanvas c(air.constData(), 0);
    QCOMPARE(int(c.render.clsnEntries().size()), 70);
    // The last index must be selectable, not merely counted.
    c.render.selectClsn(69, false);
    QVERIFY(c.render.hasClsnSelection());
}

void TestSprRender::boxTextCopiesAndPastes()
{
    const char *air = "[Begin Action 0]\n"
                      "Clsn1Default: 1\n"
                      "  Clsn1[0] = 1, 2, 3, 4\n"
                      "Clsn2: 1\n"
                      "  Clsn2[0] = -5, -6, 7, 8\n"
                      "0,0, 0,0, 5\n"
                      "0,0, 0,0, 5\n";
    AnimCanvas c(air, 0);
    // With nothing selected there is nothing to copy, and the call says so by returning false.
    QVERIFY(!c.render.copyClsn());
    QCOMPARE(int(c.render.clsnEntries().size()), 2);
    // False starts a new selection and true adds to the one there is, so the two calls together
    // select both boxes.
    c.render.selectClsn(0, false);
    c.render.selectClsn(1, true);
    const QString text = c.render.selectedClsnText();
    // The text is valid AIR, with a header and a count for each kind, and can therefore be pasted
    // back as it is.
    QCOMPARE(text, QStringLiteral("Clsn1Default: 1\n  Clsn1[0] = 1, 2, 3, 4\nClsn2: 1\n  Clsn2[0] = -5, -6, 7, 8\n"));

    c.render.setFrame(1);
    // The default box holds on frame 1; a paste gives it boxes of its own.
    QVERIFY(!c.render.pasteClsnText(QStringLiteral("[Begin Action 5]\n") + text));
    // The very same text is taken once the action header in front is gone: a paste may bring boxes
    // but no other lines.
    QVERIFY(c.render.pasteClsnText(text));
    c.render.setFrame(1);
    // The paste keeps the kinds apart: the Clsn2 box goes to the frame's own list 1 and the
    // default box to list 2.
    QCOMPARE(c.doc.at(0)->frameAt(1)->declarations[1]->count(), 1);
    QCOMPARE(c.doc.at(0)->frameAt(1)->declarations[2]->at(0)->rect(), QRect(QPoint(1, 2), QPoint(3, 4)));
    // The mark for the renderer's own edit must be down again after the paste; left up, it would
    // make a later edit from elsewhere look like its own.
    QVERIFY(!c.render.ownEdit());
}

void TestSprRender::hitTestOrder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("kind");

    // Sprite 20 x 20 at axis (150, 200), factor 1: widget (140..159, 190..209);
    // the sprite cross (15 x 15) covers 143..157; the Clsn1 box (0,-5,4,-1)
    // covers (150..154, 195..199); the guides cross at the axis.
    QTest::newRow("sprite") << "" << QPoint(141, 191) << int(QSprRender::HitSprite);
    QTest::newRow("canvas") << "" << QPoint(300, 100) << int(QSprRender::HitCanvas);
    QTest::newRow("locked") << "locked" << QPoint(141, 191) << int(QSprRender::HitCanvas);
    QTest::newRow("under the left ruler") << "left" << QPoint(10, 195) << int(QSprRender::HitCanvas);
    // With the axis at x 40 the sprite covers 30..49, so x 31 is just inside its left edge.
    QTest::newRow("sprite beside the ruler") << "left" << QPoint(31, 195) << int(QSprRender::HitSprite);
    // The point also lies in the Clsn2 box (147..153, 197..203) and in the sprite, yet the cross
    // on top keeps both from being grabbed.
    QTest::newRow("sprite cross shields") << "cross" << QPoint(150, 200) << int(QSprRender::HitCanvas);
    QTest::newRow("box over sprite") << "" << QPoint(151, 196) << int(QSprRender::HitBox);
    // This row and the next use one point and the same cross; the draw order alone turns the hit
    // from the cross to the box.
    QTest::newRow("anim cross over box") << "anim cross" << QPoint(150, 200) << int(QSprRender::HitAnimCross);
    QTest::newRow("boxes over crosses") << "anim cross, boxes over" << QPoint(150, 200) << int(QSprRender::HitBox);
    QTest::newRow("guide over all") << "guides" << QPoint(150, 300) << int(QSprRender::HitVerticalGuide);
    // The guide runs through x 150 here too, but with the sprite drawn over the guides the Clsn1
    // box at this point comes first.
    QTest::newRow("guide under sprite") << "guides, sprite over" << QPoint(150, 196) << int(QSprRender::HitBox);
    QTest::newRow("guide under, bare") << "guides, sprite over" << QPoint(150, 300) << int(QSprRender::HitVerticalGuide);
    // The same point is a box in the row "box over sprite". In add mode it counts as canvas,
    // because a press there starts a new box.
    QTest::newRow("add mode") << "add" << QPoint(151, 196) << int(QSprRender::HitCanvas);
}

// The setup text is a set of words, most of them looked up by contains, so one row can combine
// several settings.
void TestSprRender::hitTestOrder()
{
    QFETCH(QString, setup);
    QFETCH(QPoint, point);
    QFETCH(int, kind);
    AnimCanvas c(boxAir, 2);
    if (setup == QLatin1String("left"))
        c.render.axis = QPoint(40, 200);
    c.render.setLocked(setup.contains(QLatin1String("locked")));
    // "anim cross" also contains "cross", so the first flag has to leave out texts with "anim" or
    // both crosses would be shown.
    c.render.setCrossVisible(setup.contains(QLatin1String("cross")) && !setup.contains(QLatin1String("anim")),
                             setup.contains(QLatin1String("anim cross")));
    c.render.setDrawOrder(setup.contains(QLatin1String("boxes over")), setup.contains(QLatin1String("sprite over")));
    c.render.setGuideLinesVisible(setup.contains(QLatin1String("guides")));
    if (setup == QLatin1String("add"))
        c.render.setClsnAddMode(true, 0);
    c.render.refresh();
    QCOMPARE(c.render.hitTest(point), kind);
}

void TestSprRender::dragWholeSpritePixels_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("mode");
    // Whole sprite pixels are counted from the press, not from move to move. At factor 3, x 204 is
    // 4 / 3 = 1 pixel and x 207 is 7 / 3 = 2, whereas counting each move alone would give 0, 0 and
    // 1.
    QTest::addColumn<QList<int>>("moves");     // pointer x after the press at x 200
    QTest::addColumn<QList<int>>("reported");  // axisChanged x after each move; 99 none
    QTest::addColumn<int>("written");

    // At factor 3 a move of 2 widget pixels moves nothing; 2 more make one
    // sprite pixel. Sprite mode lowers the axis, animation mode raises the offset.
    QTest::newRow("x3 sprite") << 4 << 0 << QList<int>{202, 204, 207} << QList<int>{99, 9, 8} << 8;
    // The offset starts at 0 and rises by the pixels that the axis, starting at 10, loses in the
    // row above.
    QTest::newRow("x3 frame") << 4 << 1 << QList<int>{202, 204, 207} << QList<int>{99, 1, 2} << 2;
    // At factor 0.5 three widget pixels are six sprite pixels.
    QTest::newRow("x0.5 sprite") << 1 << 0 << QList<int>{203} << QList<int>{4} << 4;
    QTest::newRow("x0.5 frame") << 1 << 1 << QList<int>{203} << QList<int>{6} << 6;
}

void TestSprRender::dragWholeSpritePixels()
{
    QFETCH(int, step);
    QFETCH(int, mode);
    QFETCH(QList<int>, moves);
    QFETCH(QList<int>, reported);
    QFETCH(int, written);

    AnimCanvas c("[Begin Action 0]\n0,0, 0,0, 5\n", 0, uint(step));
    QSprite *sprite = c.archive.sprites.at(0);
    if (mode == 0) {
        c.render.setMode(0);
        c.render.setSprite(0);
    }
    c.render.axis = QPoint(200, 150);
    c.render.refresh();
    QSignalSpy spy(&c.render, &QSprRender::axisChanged);
    // Counted before the press, so that the drag can be shown to add a single undo step however
    // many moves it has.
    const int undoBefore = c.archive.sprites.undoStack()->count();
    const QPoint press(200, 150 + 1);
    QCOMPARE(c.render.hitTest(press), int(QSprRender::HitSprite));
    QTest::mousePress(&c.host, Qt::LeftButton, Qt::NoModifier, press);
    for (int i = 0; i < moves.size(); ++i) {
        const int before = spy.count();
        QTest::mouseMove(&c.host, QPoint(moves.at(i), press.y()));
        // 99 stands for a move too short for a whole sprite pixel; it must send no signal at all,
        // not one with an unchanged value.
        if (reported.at(i) == 99) {
            QCOMPARE(spy.count(), before);
        } else {
            QCOMPARE(spy.count(), before + 1);
            QCOMPARE(spy.last().at(0).toPoint().x(), reported.at(i));
        }
    }
    QTest::mouseRelease(&c.host, Qt::LeftButton, Qt::NoModifier, QPoint(moves.last(), press.y()));
    if (mode == 0) {
        // The value is read after the release, which is when a drag is written to the sprite.
        QCOMPARE(sprite->offsetX(), written);
        QCOMPARE(c.archive.sprites.undoStack()->count(), undoBefore + 1);
    } else {
        QCOMPARE(c.doc.at(0)->frameAt(0)->offsetX(), written);
        // In animation mode the drag belongs to the frame, so the sprite's own axis, which other
        // frames may share, stays at 10.
        QCOMPARE(sprite->offsetX(), 10);
    }

    // A pan moves the axis by widget pixels, whatever the factor.
    const QPoint start(380, 280);
    QTest::mousePress(&c.host, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&c.host, start + QPoint(3, -2));
    QTest::mouseRelease(&c.host, Qt::LeftButton, Qt::NoModifier, start + QPoint(3, -2));
    // (200, 150) plus (3, -2). The result also shows that the sprite drag before it left the
    // canvas axis alone.
    QCOMPARE(c.render.axis, QPoint(203, 148));
}

void TestSprRender::rightReleaseDoesNotEndADrag()
{
    AnimCanvas c("[Begin Action 0]\n0,0, 0,0, 5\n", 0);
    c.render.setMode(0);
    c.render.setSprite(0);
    QSignalSpy exits(&c.render, &QSprRender::clsnModeExit);
    QTest::mousePress(&c.host, Qt::LeftButton, Qt::NoModifier, QPoint(150, 201));
    QTest::mouseMove(&c.host, QPoint(154, 201));
    // Built by hand so that the right button is released while the left one is still reported as
    // held, then given straight to the renderer.
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(154, 201), QPointF(154, 201), Qt::RightButton,
                      Qt::LeftButton, Qt::NoModifier);
    c.render.mouseRelease(&right);
    // The exit signal goes out although a drag is running; the drag itself must go on.
    QCOMPARE(exits.count(), 1);
    QVERIFY(c.render.dragging());
    // The pointer has moved 4 pixels, but nothing is written until the left button is released.
    QCOMPARE(c.archive.sprites.at(0)->offsetX(), 10);
    QTest::mouseMove(&c.host, QPoint(156, 201));
    QTest::mouseRelease(&c.host, Qt::LeftButton, Qt::NoModifier, QPoint(156, 201));
    // The full way from the press counts, 156 - 150 = 6, and the axis drops from 10 to 4.
    QCOMPARE(c.archive.sprites.at(0)->offsetX(), 4);
}

void TestSprRender::colourPickReadsThePixelUnderThePointer()
{
    CanvasArchive archive;
    archive.add(4, 3, QPoint(0, 0));
    QSprRender r;
    QRenderWidget host(&r);
    host.resize(200, 200);
    plainCanvas(r);
    r.setSprites(&archive.sprites);
    r.axis = QPoint(100, 100);
    r.setZoomStep(4); // factor 3: pixel (1, 1) covers widget 103..105
    r.setSprite(0);
    r.setPickColor(true);
    QSignalSpy spy(&r, &QSprRender::colorCaptured);
    // (105, 105) is the last widget pixel of sprite pixel (1, 1) and (103, 103), clicked next, is
    // its first. Both must give index 1 + 4 * 1 = 5.
    QTest::mouseClick(&host, Qt::LeftButton, Qt::NoModifier, QPoint(105, 105));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).value<uchar>(), uchar(5));
    QTest::mouseClick(&host, Qt::LeftButton, Qt::NoModifier, QPoint(103, 103));
    QCOMPARE(spy.last().at(0).value<uchar>(), uchar(5));
    // A true-colour sprite has no index to report.
    QSprites::SuspendUndo suspend(&archive.sprites);
    archive.sprites.at(0)->setImage(trueColourImage(4, 3, qRgb(1, 2, 3)), NoShare, false, Ignore, QSubItem());
    r.setSprite(0);
    QTest::mouseClick(&host, Qt::LeftButton, Qt::NoModifier, QPoint(105, 105));
    // Still 2: the click on the true-colour sprite sent nothing.
    QCOMPARE(spy.count(), 2);
}

void TestSprRender::handlesFollowFarSelections()
{
    AnimCanvas c("[Begin Action 0]\nClsn1: 1\n  Clsn1[0] = 600, 600, 700, 650\n0,0, 0,0, 5\n", 0, 11);
    c.render.axis = QPoint(0, 0);
    c.render.refresh();
    c.render.selectClsn(0, false);
    // Handle 0 is the top left corner, 600 * 10, far outside the 400 x 300 host. Handle 7 is the
    // last pixel of the bottom right one: 700 * 10 + 9 = 7009 and 650 * 10 + 9 = 6509. The handles
    // must not be cut to the host's size.
    QCOMPARE(c.render.handle(0), QPoint(6000, 6000));
    QCOMPARE(c.render.handle(7), QPoint(7009, 6509));
}

void TestSprRender::thinSelectionsResizeWithoutDividingByZero()
{
    // Two sprite pixels wide: no widget pixel wide at factor 0.25.
    AnimCanvas c("[Begin Action 0]\nClsn1: 1\n  Clsn1[0] = 0, 0, 1, 40\n0,0, 0,0, 5\n", 0, 0);
    c.render.axis = QPoint(100, 100);
    c.render.refresh();
    c.render.selectClsn(0, false);
    // Two pixels at 0.25 are half a widget pixel and are cut to 0. A resize that scales by this
    // width would divide by zero.
    QCOMPARE(c.render.clsnEntries().at(0).rect.width(), 0);
    const QPoint h = c.render.handle(6);
    // Hit kinds from HitHandle upward are handles, so a comparison with >= accepts whichever
    // handle is found at this point.
    QVERIFY(c.render.hitTest(h) >= int(QSprRender::HitHandle));
    QTest::mousePress(&c.host, Qt::LeftButton, Qt::NoModifier, h);
    // Straight down by 8 widget pixels, which is 32 sprite pixels: the bottom edge has to move
    // while the left and top edges stay.
    QTest::mouseMove(&c.host, h + QPoint(0, 8));
    QTest::mouseRelease(&c.host, Qt::LeftButton, Qt::NoModifier, h + QPoint(0, 8));
    const QRect b = c.doc.at(0)->frameAt(0)->declarations[0]->at(0)->rect();
    QVERIFY2(b.left() == 0 && b.top() == 0 && b.right() >= b.left() && b.bottom() > 40, qPrintable(describeRect(b)));
}

void TestSprRender::arrowKeysMoveTheSelectionAsOneEdit()
{
    AnimCanvas c(boxAir, 2);
    c.render.selectClsn(0, false);
    c.render.selectClsn(1, true);
    QTest::keyClick(&c.host, Qt::Key_Right);
    // Both selected boxes go one sprite pixel to the right and the third, not selected, stays
    // where it was.
    QCOMPARE(boxes(c.render), QStringLiteral("(1,-5,5,-1) (7,-5,10,-1) (-3,-3,3,3)"));
    // The selection survives, so the next key moves both again.
    QTest::keyClick(&c.host, Qt::Key_Up);
    QCOMPARE(boxes(c.render), QStringLiteral("(1,-6,5,-2) (7,-6,10,-2) (-3,-3,3,3)"));
    // Each key is one undo step of the text, for both boxes.
    c.doc.document()->undo();
    // The undo changes the text, so the action and the frame are picked again before the boxes are
    // read.
    c.render.setSprite(0);
    c.render.setFrame(2);
    QCOMPARE(boxes(c.render), QStringLiteral("(1,-5,5,-1) (7,-5,10,-1) (-3,-3,3,3)"));
    c.doc.document()->undo();
    c.render.setSprite(0);
    c.render.setFrame(2);
    // Two undos for two keys lead back to the boxes of the AIR text, so no key left an extra step
    // behind.
    QCOMPARE(boxes(c.render), QStringLiteral("(0,-5,4,-1) (6,-5,9,-1) (-3,-3,3,3)"));
}

void TestSprRender::boxesAreCreatedDeletedAndRetyped()
{
    AnimCanvas c("[Begin Action 0]\n0,0, 0,0, 5\n", 0, 3); // factor 2
    c.render.setClsnAddMode(true, 1);
    // A press without a drag makes nothing.
    QTest::mouseClick(&c.host, Qt::LeftButton, Qt::NoModifier, QPoint(161, 181));
    // A list that holds no box is a null pointer, not an empty list.
    QVERIFY(!c.doc.at(0)->frameAt(0)->declarations[1]);
    // The corner snaps to even widget pixels: (161, 181) -> (160, 180) is
    // sprite (5, -10) from the axis (150, 200).
    QTest::mousePress(&c.host, Qt::LeftButton, Qt::NoModifier, QPoint(161, 181));
    // (171, 191) snaps to (170, 190), which is (10, -5) from the axis at factor 2 and becomes the
    // inclusive bottom right corner.
    QTest::mouseMove(&c.host, QPoint(171, 191));
    QTest::mouseRelease(&c.host, Qt::LeftButton, Qt::NoModifier, QPoint(171, 191));
    QCOMPARE(boxes(c.render), QStringLiteral("(5,-10,10,-5)"));
    // Add mode stays on after a box, so that several can be drawn in a row; the right click below
    // ends it.
    QVERIFY(c.render.clsnAddMode());
    QSignalSpy exits(&c.render, &QSprRender::clsnModeExit);
    QTest::mouseClick(&c.host, Qt::RightButton, Qt::NoModifier, QPoint(300, 100));
    QCOMPARE(exits.count(), 1);
    QVERIFY(!c.render.clsnAddMode());

    c.render.selectClsn(0, false);
    // True switches between the frame's own list and the default one and keeps the kind: from list
    // 1 to list 3. The list left without boxes disappears.
    c.render.switchClsnType(true);
    QVERIFY(c.doc.at(0)->frameAt(0)->declarations[3]);
    QVERIFY(!c.doc.at(0)->frameAt(0)->declarations[1]);
    // The selection follows the box into its new list; without that, the second switch and the
    // Delete key would have nothing to work on.
    QVERIFY(c.render.hasClsnSelection());
    // False switches between Clsn1 and Clsn2 and stays with the defaults: from list 3 to list 2.
    c.render.switchClsnType(false);
    QVERIFY(c.doc.at(0)->frameAt(0)->declarations[2]);
    QTest::keyClick(&c.host, Qt::Key_Delete);
    QVERIFY(c.render.clsnEntries().empty());
    // Deleting the last box must take the declaration line with it, not leave a header that
    // announces boxes.
    QVERIFY(!c.doc.plain().contains(QLatin1String("Clsn")));
}

void TestSprRender::stepsRepaintOnlyTheContentAndLeaveNoTrace_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("partial"); // false: the whole canvas repaints
    QTest::newRow("frame moved and flipped") << 1 << 0 << 1 << true;
    QTest::newRow("frame scaled") << 1 << 1 << 2 << true;
    // A turned frame repaints the whole canvas. The next row leaves that frame and is partial
    // again, so it is the frame stepped to that decides.
    QTest::newRow("frame turned") << 1 << 2 << 3 << false;
    QTest::newRow("from a turned frame") << 1 << 3 << 0 << true;
    QTest::newRow("frame at a fractional scale") << 1 << 4 << 5 << false;
    QTest::newRow("other boxes") << 1 << 0 << 4 << true;
    QTest::newRow("boxes to none") << 1 << 4 << 1 << true;
    QTest::newRow("sprite") << 0 << 0 << 1 << true;
    QTest::newRow("sprite back") << 0 << 1 << 0 << true;
}

// A step to another sprite or frame repaints the part of the canvas the old
// and the new content cover; what the window shows afterwards must be what a
// whole repaint shows: no trace of the old sprite, frame cross or boxes.
void TestSprRender::stepsRepaintOnlyTheContentAndLeaveNoTrace()
{
    QFETCH(int, mode);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, partial);
    const char *air = "[Begin Action 0]\n"
                      "Clsn1: 1\n"
                      "  Clsn1[0] = -30, -40, 30, -5\n"
                      "0,0, 0,0, 5\n"
                      "0,1, 30,-20, 5, H\n"
                      "0,0, 0,0, 5, , , 2, 2\n"
                      "0,0, 0,0, 5, , , 2, 2, 45\n"
                      "Clsn2: 1\n"
                      "  Clsn2[0] = 20, -30, 60, -10\n"
                      "0,1, -10,5, 5\n"
                      "0,0, 4,4, 5, , , 1.5, 1.5\n";
    AnimCanvas c(air, 0);
    // Sprite 0,1 differs from the first in size and axis, so the old and the new content cover
    // different areas. Frames 1 and 4 show it.
    c.archive.add(30, 12, QPoint(2, 11), 0, 1);
    // A gradient ground and the crosses: a part repainted must match its
    // surroundings.
    c.render.setBackground(QColor(10, 20, 30), QColor(200, 150, 100), 0, 0, 0, QString());
    c.render.setCrossVisible(true, true);
    c.render.setMode(mode);
    c.render.setSprite(mode == 0 ? uint(from) : 0);
    if (mode == 1)
        c.render.setFrame(uint(from));
    c.render.refresh();
    c.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.host));
    // Paints left over from showing the window are worked off before the watcher is installed;
    // otherwise it could record one of them, which covers the whole host.
    QCoreApplication::processEvents();

    PaintRegion region;
    c.host.installEventFilter(&region);
    if (mode == 1)
        c.render.setFrame(uint(to));
    else
        c.render.setSprite(uint(to));
    c.render.refreshContent();
    QCoreApplication::processEvents();
    QVERIFY(region.paints > 0);
    // The region may consist of several rectangles, so its bounding rectangle is compared with the
    // host: equal means a whole repaint.
    QCOMPARE(region.last.boundingRect() != c.host.rect(), partial);
    // Taken before the full update below, which would wipe out a trace left by the step. Both
    // grabs must then be equal to the pixel.
    const QImage stepped = shown(&c.host);
    c.host.update();
    QCoreApplication::processEvents();
    QVERIFY(stepped == shown(&c.host));
}

void TestSprRender::groundKeepsUpWithItsColoursPictureAndSize_data()
{
    QTest::addColumn<QColor>("start");
    QTest::addColumn<QColor>("end");
    QTest::addColumn<uint>("picture");
    // The word picks the one thing the test changes between its two rounds of painting; picture is
    // 1 for the screen picture and 0 for none.
    QTest::addColumn<QString>("change");
    const QColor dark(10, 20, 30);
    const QColor light(200, 150, 100);
    QTest::newRow("gradient, resized taller") << dark << light << 0u << "taller";
    QTest::newRow("gradient, resized smaller") << dark << light << 0u << "smaller";
    QTest::newRow("gradient, new colours") << dark << light << 0u << "colours";
    QTest::newRow("translucent gradient over the window, new colours")
        << QColor(255, 0, 0, 90) << QColor(0, 0, 255, 200) << 0u << "colours";
    QTest::newRow("gradient turned translucent") << dark << light << 0u << "translucent";
    QTest::newRow("screen picture, zoomed") << dark << light << 1u << "zoom";
    QTest::newRow("screen picture, moved") << dark << light << 1u << "move";
    QTest::newRow("screen picture taken away") << dark << light << 1u << "no picture";
    QTest::newRow("plain colour, screen picture shown") << dark << dark << 0u << "picture";
}

void TestSprRender::groundKeepsUpWithItsColoursPictureAndSize()
{
    QFETCH(QColor, start);
    QFETCH(QColor, end);
    QFETCH(uint, picture);
    QFETCH(QString, change);
    QSprRender r;
    QRenderWidget host(&r);
    host.resize(400, 300);
    r.setBackground(start, end, picture, 0, 0, QString());
    r.setCrossVisible(false, false);
    r.setClsnVisible(true, true, true, true, false);
    r.axis = QPoint(150, 200);
    r.setZoomStep(2);
    // A null rectangle, the default, stands for the whole host.
    const auto grab = [&host](const QRect &part = QRect()) {
        return host.grab(part.isNull() ? host.rect() : part).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // A ground painted twice alike is laid from a kept picture the second
    // time: both show the same pixels.
    const QImage before = grab();
    QVERIFY(grab() == before);

    if (change == QLatin1String("taller"))
        host.resize(330, 520);
    else if (change == QLatin1String("smaller"))
        host.resize(90, 60);
    else if (change == QLatin1String("colours"))
        r.setBackground(QColor(0, 255, 0), QColor(255, 0, 255), picture, 0, 0, QString());
    else if (change == QLatin1String("translucent"))
        r.setBackground(start, QColor(0, 255, 0, 60), picture, 0, 0, QString());
    else if (change == QLatin1String("zoom"))
        r.setZoomStep(4);
    else if (change == QLatin1String("move"))
        r.axis += QPoint(7, -5);
    else if (change == QLatin1String("no picture"))
        r.setBackground(start, end, 0, 0, 0, QString());
    else if (change == QLatin1String("picture"))
        r.setBackground(start, end, 1, 0, 0, QString());
    // Needed above all for "move", which writes the axis field directly.
    r.refresh();

    // The first paint after the change paints the ground itself; the next
    // ones, kept, must neither differ from it nor show the old ground.
    const QImage painted = grab();
    // A resize shows in the size alone; in the other cases the pixels must differ, or the old
    // ground would still be on show.
    QVERIFY(painted.size() != before.size() || painted != before);
    QVERIFY(grab() == painted);
    const QRect part(host.width() / 4, host.height() / 3, host.width() / 2, host.height() / 3);
    // A partial paint must take the matching cut of the kept ground. For a host of 90 x 60 the
    // part is (22, 20, 45, 20), so a ground laid from its own top left corner would show the wrong
    // rows.
    QVERIFY(grab(part) == painted.copy(part));
    // The gradient can be worked out here only when it is opaque and no picture lies over it,
    // which leaves the two resizes and the opaque change of colours.
    if (start.alpha() == 255 && end.alpha() == 255 && picture == 0 && change != QLatin1String("translucent")
        && change != QLatin1String("picture")) {
        // And the ground is the gradient itself, top to bottom of the host.
        QImage expected(host.size(), QImage::Format_RGB32);
        QPainter painter(&expected);
        // The gradient spans the host's present height. After "taller" it ends at 520, so a ground
        // still laid out for the old 300 fails.
        QLinearGradient gradient(0, 0, 0, host.height());
        gradient.setColorAt(0, change == QLatin1String("colours") ? QColor(0, 255, 0) : start);
        gradient.setColorAt(1, change == QLatin1String("colours") ? QColor(255, 0, 255) : end);
        painter.fillRect(expected.rect(), gradient);
        painter.end();
        QVERIFY(painted == expected);
    }
}

// Supplies main() with the application object that widgets need. The tests defined further down
// run as well, since the class declares them; the .moc include is needed because that class with
// Q_OBJECT lives in a .cpp file.
QTEST_MAIN(TestSprRender)
#include "tst_sprrender.moc"

void TestSprRender::hostileNumbersStayInRange_data()
{
    QTest::addColumn<QString>("air");
    // The boxes after one step to the right. Each corner stops at the int limit on its own, so the
    // second box loses its width: its left edge goes up to 2147483647 and its right edge is
    // already there.
    QTest::addColumn<QString>("moved");
    // Offsets, times and box corners at the int limits; the box at the top
    // limit cannot move further, the one at the bottom moves off it.
    QTest::newRow("int limits")
        << "[Begin Action 0]\n"
           "Clsn2: 2\n"
           "  Clsn2[0] = -2147483648, -2147483648, 2147483647, 2147483647\n"
           "  Clsn2[1] = 2147483646, 2147483646, 2147483647, 2147483647\n"
           "0,0, 2147483647,-2147483648, -2147483648\n"
           "0,0, -2147483648,2147483647, 2147483647, H\n"
        << "(-2147483647,-2147483648,2147483647,2147483647) (2147483647,2147483646,2147483647,2147483647)";
    // These scales and angles go far beyond int or are no number at all, and converting such a
    // double to int is undefined in C++, so they have to be limited before the conversion.
    QTest::newRow("huge scale and angle")
        << "[Begin Action 0]\n"
           "Clsn1: 1\n"
           "  Clsn1[0] = -2147483648, 0, -2147483648, 0\n"
           "0,0, 0,0, 5, , , 1e308, -1e308, 1e308\n"
           "0,0, 0,0, 5, , , nan, 1e-308, -1e308\n"
        << "(-2147483647,0,-2147483647,0)";
}

void TestSprRender::hostileNumbersStayInRange()
{
    QFETCH(QString, air);
    QFETCH(QString, moved);
    const QByteArray text = air.toLatin1();
    AnimCanvas c(text.constData(), 0);
    // Crosses and guides are switched on so that their geometry, too, is worked out from the
    // extreme offsets.
    c.render.setCrossVisible(true, true);
    c.render.setExtraCrossVisible(true);
    c.render.setGuideLinesVisible(true);
    // Every zoom lays out and draws the frames without leaving int; the
    // rectangles stay within what a canvas can hold.
    for (uint step : {0u, 11u}) {
        // Steps 0 and 11 are the two ends of the zoom, factors 0.25 and 10.
        c.render.setZoomStep(step);
        for (uint frame : {0u, 1u}) {
            c.render.setFrame(frame);
            c.render.refresh();
            QVERIFY(!c.host.grab().isNull());
            for (const QRect &r : {c.render.spriteRect(), c.render.animCrossRect()}) {
                // Widened to 64 bits because the absolute value of the lowest int does not fit in
                // an int. The right edge gets twice the limit, since it is a left edge plus a
                // width.
                QVERIFY2(qAbs(qint64(r.left())) <= canvasLimit && qAbs(qint64(r.right())) <= 2 * qint64(canvasLimit),
                         qPrintable(describeRect(r)));
            }
            // The kind hit does not matter here; the calls only have to get through the extreme
            // rectangles, at both corners of the host and at its axis.
            for (const QPoint p : {QPoint(0, 0), QPoint(150, 200), QPoint(399, 299)})
                c.render.hitTest(p);
        }
    }
    // Playback's interpolation places the sprite at the limits.
    c.render.setFrame(0);
    // Opposite limits on the two axes, so that both an underflow and an overflow of axis plus
    // offset would come up.
    c.render.showAtOffset(QPoint(INT_MIN, INT_MAX));
    QVERIFY(!c.host.grab().isNull());
    // An arrow key on boxes at the limits keeps them in int.
    for (int i = 0; i < int(c.render.clsnEntries().size()); ++i)
        c.render.selectClsn(i, true);
    c.render.moveSelectedClsn(QPoint(1, 0));
    QCOMPARE(boxes(c.render), moved);
    // The boxes now lie at the int limits, and drawing them must still work.
    QVERIFY(!c.host.grab().isNull());
}
