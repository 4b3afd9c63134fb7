/*
 * Checks how the offset viewer turns resolution, character scale, zoom and pointer movement into
 * an axis and an offset. Some tests use QSprOffRender directly, with hand-made wheel events and,
 * for dragging, a QRenderWidget that passes the mouse on; others build an OffsetDlg over a loaded
 * project. Side 0 stands at the axis and side 1 at axis + offset x scaleBase, both times the zoom,
 * and the numbers expected from a drag follow from that relation.
 */
#include "canvas/canvasmath.h"
#include "canvas/qrenderwidget.h"
#include "canvas/qsproffrender.h"
#include "canvasfixture.h"
#include "enginetext/qdefinitions.h"
#include "offsetviewer/offsetdlg.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "testpaths.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <memory>

class TestOffsetViewer : public QObject
{
    Q_OBJECT

private slots:
    // One vocabulary serves the whole run: it is there before the first project is loaded and goes
    // before the application does.
    void initTestCase() { m_vocabulary = std::make_unique<ProjectVocabulary>(); }
    void cleanupTestCase() { m_vocabulary.reset(); }
    void resolutionPlacesTheAxis_data();
    void resolutionPlacesTheAxis();
    void charScale();
    void flatLocalCoordinatesFallBack();
    void draggingSideTwoReportsTheOffset();
    void wheelStaysInTheTable();
    void thinSpritesRaiseTheZoom();
    void fieldsAndDragsDoNotEchoEachOther();
    void hostileNumbersStayInRange();

private:
    std::unique_ptr<ProjectVocabulary> m_vocabulary;
};

void TestOffsetViewer::resolutionPlacesTheAxis_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("axis");
    QTest::addColumn<float>("scaleBase"); // kfm: 320 x 240, a versioned DEF (16:9)
    // In the four rows the axis lies at 2/5 of the width and 5/6 of the height: 640 x 2/5 = 256
    // and 480 x 5/6 = 400. The scale is the width over 240 x 16/9, so 640 / 426.67 = 1.5.
    QTest::newRow("640x480") << 1 << QPoint(256, 400) << 1.5f;
    QTest::newRow("1920x1080") << 5 << QPoint(768, 900) << 4.5f;
    QTest::newRow("320x240") << 0 << QPoint(128, 200) << 0.75f;
    QTest::newRow("1280x720") << 4 << QPoint(512, 600) << 3.0f;
}

void TestOffsetViewer::resolutionPlacesTheAxis()
{
    REQUIRE_CORPUS();
    QFETCH(int, index);
    QFETCH(QPoint, axis);
    QFETCH(float, scaleBase);
    QProject kfm;
    QVERIFY(kfm.fromFile(corpusPath(QStringLiteral("kfm/kfm.def")), 0, false, false));
    // The DEF settles its engine version a moment after loading.
    QTRY_VERIFY(kfm.definitions->version() != 0);
    OffsetDlg dialog(nullptr, &kfm);
    QVERIFY(dialog.renderer()->side(0).frame);
    QVERIFY(dialog.renderer()->side(1).frame);
    dialog.resolutionBox()->setCurrentIndex(index);
    QCOMPARE(dialog.renderer()->axis(), axis);
    QCOMPARE(dialog.renderer()->scaleBase(), scaleBase);
    if (index == 1) {
        dialog.show();
        QTest::qWait(20);
        dialog.grab().save(screenshotFolder() + QStringLiteral("/offsetviewer_kfm_640x480.png"));
    }
}

void TestOffsetViewer::charScale()
{
    QSprOffRender r;
    r.setResolution(640, 480);
    // With the last argument false the base is 640 / 320 = 2.
    r.setCharScale(0, QSize(320, 240), 1, 1, false);
    QCOMPARE(r.scaleBase(), 2.0f);
    r.setResolution(1280, 720);
    // With the last argument true the character's width counts as 240 x 16/9 = 426.67, so the base
    // is 1280 / 426.67 = 3 rather than 1280 / 320 = 4. The character's own scales multiply it: 0.5
    // x 3 = 1.5 and 2 x 3 = 6.
    r.setCharScale(1, QSize(320, 240), 0.5f, 2, true);
    QCOMPARE(r.scaleBase(), 3.0f);
    QCOMPARE(r.side(1).xscale, 1.5f);
    QCOMPARE(r.side(1).yscale, 6.0f);
}

void TestOffsetViewer::flatLocalCoordinatesFallBack()
{
    QProject project;
    project.definitions->document->setPlainText(QStringLiteral("[Info]\nname = \"Flat\"\nlocalcoord = 320, 0\n"));
    // The definitions report the zero height as written; the fallback to 240 happens in
    // localCoordinates, which also answers for a null project.
    QCOMPARE(project.definitions->localCoord(), QPoint(320, 0));
    QCOMPARE(OffsetDlg::localCoordinates(&project), QSize(320, 240));
    QCOMPARE(OffsetDlg::localCoordinates(nullptr), QSize(320, 240));
    QSprOffRender r;
    r.setResolution(640, 480);
    r.setCharScale(0, QSize(320, 0), 1, 1, false);
    QCOMPARE(r.scaleBase(), 2.0f);
}

void TestOffsetViewer::draggingSideTwoReportsTheOffset()
{
    QSprOffRender r;
    QRenderWidget host(&r);
    host.resize(640, 480);
    r.setResolution(640, 480);
    r.setCharScale(0, QSize(320, 240), 1, 1, false);
    r.setAxis(QPoint(100, 100));
    r.setOffset(10, 0);
    QWheelEvent up(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    r.wheel(&up);
    QCOMPARE(r.zoom(), 2.0f);
    // Side 1 stands at (axis + offset x scaleBase) x zoom = (240, 200).
    const QPoint start = r.side(1).crossRect.center();
    // 3 is a hit on side 1's cross and 1, further down, a hit on side 0's. The press that follows
    // lands on the same point, so it drags that side.
    QCOMPARE(r.hitTest(start), 3);
    QSignalSpy spy(&r, &QSprOffRender::offsetChanged);
    QTest::mousePress(&host, Qt::LeftButton, Qt::NoModifier, start);
    // 20 screen pixels / zoom 2 / scaleBase 2 = 5, so the offset goes from 10 to 15 while the axis
    // stays.
    QTest::mouseMove(&host, start + QPoint(20, 0));
    QTest::mouseRelease(&host, Qt::LeftButton, Qt::NoModifier, start + QPoint(20, 0));
    QCOMPARE(r.offset(), QPointF(15, 0));
    QCOMPARE(spy.last().at(0).toPointF(), QPointF(15, 0));
    QCOMPARE(r.axis(), QPoint(100, 100));

    // Side 0 follows the pointer in whole sprite pixels and moves the axis.
    const QPoint first = r.side(0).crossRect.center();
    QCOMPARE(r.hitTest(first), 1);
    QTest::mousePress(&host, Qt::LeftButton, Qt::NoModifier, first);
    // 9 screen pixels / zoom 2 = 4.5, cut to 4 whole pixels, so the axis goes to 104. Side 1 stays
    // where it is: 100 + 15 x 2 = 130 = 104 + 13 x 2, hence the offset of 13.
    QTest::mouseMove(&host, first + QPoint(9, 0));
    QTest::mouseRelease(&host, Qt::LeftButton, Qt::NoModifier, first + QPoint(9, 0));
    QCOMPARE(r.axis(), QPoint(104, 100));
    QCOMPARE(r.offset(), QPointF(13, 0));
}

void TestOffsetViewer::wheelStaysInTheTable()
{
    QSprOffRender r;
    // Thirty notches at once, more than the table has steps, must stop at its end.
    QWheelEvent up(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120 * 30), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    r.wheel(&up);
    QCOMPARE(r.zoom(), 8.0f);
    QWheelEvent down(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, -120 * 30), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    r.wheel(&down);
    QCOMPARE(r.zoom(), 0.25f);
}

void TestOffsetViewer::thinSpritesRaiseTheZoom()
{
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\n0,1, 0,0, 5\n"));
        CanvasArchive archive;
        archive.add(10, 10, QPoint(0, 0), 0, 0);
        archive.add(1, 10, QPoint(0, 0), 0, 1);
        QSprOffRender r;
        // setSprites and setAnimations take pointers, so doc and archive are declared before r and
        // outlive it.
        for (int side = 0; side < 2; ++side) {
            r.setSprites(side, &archive.sprites);
            r.setAnimations(side, &doc.animations);
            r.setAnimation(side, 0);
            r.setFrame(side, 0);
        }
        QWheelEvent down(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        r.wheel(&down);
        QCOMPARE(r.zoomIndex(), 0);
        r.setFrame(0, 0);
        QCOMPARE(r.zoomIndex(), 0);
        // Frame 1 shows the sprite 1 pixel wide, a quarter of a pixel at the lowest zoom of 0.25,
        // so the zoom is raised. The sprite 10 pixels wide left it alone above.
        r.setFrame(0, 1);
        QCOMPARE(r.zoomIndex(), 2);

        // Side 1's flips toggle over the frame's own.
        r.flip(true, false);
        QCOMPARE(r.side(1).flip, 2u);
        r.flip(false, false);
        QCOMPARE(r.side(1).flip, 0u);
    }
}

void TestOffsetViewer::fieldsAndDragsDoNotEchoEachOther()
{
    REQUIRE_CORPUS();
    QProject kfm;
    QVERIFY(kfm.fromFile(corpusPath(QStringLiteral("kfm/kfm.def")), 0, false, false));
    // The DEF settles its engine version a moment after loading.
    QTRY_VERIFY(kfm.definitions->version() != 0);
    OffsetDlg dialog(nullptr, &kfm);
    dialog.resize(640, 560);
    dialog.show();
    QTest::qWait(20);
    QSprOffRender *r = dialog.renderer();
    QCOMPARE(dialog.xField()->value(), 100.0);
    dialog.xField()->setValue(40);
    QCOMPARE(r->offset(), QPointF(40, 0));
    // A drag at zoom 3 gives an offset the fields round to 3 decimals; the
    // field shows it and does not write the rounded value back.
    QWheelEvent up(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    r->wheel(&up);
    QCOMPARE(r->zoom(), 3.0f);
    const QPoint start = r->side(1).crossRect.center();
    QCOMPARE(r->hitTest(start), 3);
    QTest::mousePress(dialog.view(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(dialog.view(), start + QPoint(20, 0));
    QTest::mouseRelease(dialog.view(), Qt::LeftButton, Qt::NoModifier, start + QPoint(20, 0));
    // 20 screen pixels / zoom 3 / scaleBase 1.5 = 4.4444, added to the 40 set in the field.
    const double expected = 40 + 20.0 / 3.0 / 1.5;
    // The tolerance of 0.0001 is tighter than the 0.00044 between 44.44444 and the field's 44.444,
    // so a rounded offset written back would fail here.
    QVERIFY2(qAbs(r->offset().x() - expected) < 1e-4, qPrintable(QStringLiteral("%1 base %2 start %3,%4 view %5").arg(r->offset().x(), 0, 'g', 10).arg(r->scaleBase()).arg(start.x()).arg(start.y()).arg(dialog.view()->width())));
    QCOMPARE(dialog.xField()->value(), 44.444);
    QVERIFY(r->offset().x() != 44.444);
}

QTEST_MAIN(TestOffsetViewer)
#include "tst_offsetviewer.moc"

void TestOffsetViewer::hostileNumbersStayInRange()
{
    AirDocument doc;
    // Offsets at both ends of int, and scales that are huge, blank or not a number. In int,
    // negating -2147483648 for a flip or subtracting an axis from it overflows.
    doc.setText(QStringLiteral("[Begin Action 0]\n"
                               "0,0, -2147483648,2147483647, 5, , , 1e308, -1e308, 1e308\n"
                               "0,0, 2147483647,-2147483648, 5, HV, , nan, 0, -1e308\n"));
    CanvasArchive archive;
    archive.add(10, 10, QPoint(5, 5), 0, 0);
    QSprOffRender r;
    QRenderWidget host(&r);
    host.resize(400, 300);
    for (int side = 0; side < 2; ++side) {
        r.setSprites(side, &archive.sprites);
        r.setAnimations(side, &doc.animations);
        r.setAnimation(side, 0);
        r.setFrame(side, uint(side));
    }
    // Laid out and drawn with the origin kept within int.
    QVERIFY(!host.grab().isNull());
    for (int side = 0; side < 2; ++side) {
        const QRect rect = r.side(side).spriteRect;
        // Widened to qint64 first, because qAbs of the lowest int overflows.
        QVERIFY2(qAbs(qint64(rect.left())) <= canvasLimit, qPrintable(describeRect(rect)));
    }
}
