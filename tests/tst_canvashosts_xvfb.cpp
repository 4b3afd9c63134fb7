/*
 * Draws one renderer through two widget hosts, a raster one and an OpenGL one, and requires both
 * to forward the same input calls and give the same pixels to within one step per colour channel.
 * A recording renderer logs what a host forwards, while the picture tests set up a real renderer,
 * pass it through both hosts in turn and compare the grabbed images. Each test builds its own
 * documents, sprites and renderer, so only the animation vocabulary and the system clipboard are
 * shared. The last test needs no host: it copies collision boxes from one frame to another as
 * clipboard text.
 */
#include "canvas/qoglrenderwidget.h"
#include "canvas/qrenderwidget.h"
#include "canvas/qsprrender.h"
#include "canvasfixture.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimations.h"
#include "sprites/qsprites.h"
#include "testpaths.h"

#include <QClipboard>
#include <QOpenGLContext>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// Logs every call a host makes, to compare what the two hosts hand over.
class RecordingRenderer : public QRenderer
{
public:
    // One entry per forwarded call, in order of arrival; the test compares the whole list, so a
    // changed order counts as a difference too.
    QStringList calls;
    void keyPress(QKeyEvent *) override { calls << QStringLiteral("keyPress"); }
    void keyRelease(QKeyEvent *) override { calls << QStringLiteral("keyRelease"); }
    void mousePress(QMouseEvent *e) override { calls << QStringLiteral("press %1").arg(e->position().x()); }
    void mouseRelease(QMouseEvent *) override { calls << QStringLiteral("release"); }
    void mouseMove(QMouseEvent *e) override
    {
        // The buttons are logged as Qt's flag value: a move to x = 30 with the left button held
        // gives "move 30 1", and one to x = 10 with none held gives "move 10 0".
        calls << QStringLiteral("move %1 %2").arg(e->position().x()).arg(int(e->buttons()));
    }
    void wheel(QWheelEvent *) override { calls << QStringLiteral("wheel"); }
    // Reads the width from the host, so it relies on widget() being set before the first resize
    // arrives.
    void resize() override { calls << QStringLiteral("resize %1").arg(widget()->width()); }
    // Paints are left out of the log, because how often a window is repainted is up to the window
    // system and would make equal hosts look different.
    void paint(QPainter &p, QPaintEvent *) override { p.fillRect(0, 0, 10, 10, Qt::red); }
};

// The worst channel difference between two pictures of equal size; -1 when
// the sizes differ.
int worstDifference(const QImage &a, const QImage &b, QPoint *where = nullptr)
{
    if (a.size() != b.size())
        return -1;
    // One common 32-bit format lets the rows below be read as QRgb. Alpha takes no part in the
    // comparison.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // The largest of the three channel differences counts, not their sum: (40, 90, 160)
            // against (41, 88, 160) gives 2.
            const int d = qMax(qAbs(qRed(p[col]) - qRed(q[col])),
                               qMax(qAbs(qGreen(p[col]) - qGreen(q[col])), qAbs(qBlue(p[col]) - qBlue(q[col]))));
            // Strictly greater, so where keeps the first pixel, row by row, that has the worst
            // difference. For equal pictures it is never written and keeps the caller's value.
            if (d > worst) {
                worst = d;
                if (where)
                    *where = QPoint(col, row);
            }
        }
    }
    return worst;
}

} // namespace

class TestCanvasHosts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { unregisterAnimationVocabulary(); }
    void bothHostsHandOverTheSameCalls();
    void bothHostsGiveTheSamePixels_data();
    void bothHostsGiveTheSamePixels();
    void kfmStandOnBothHosts();
    void boxesTravelThroughTheClipboard();

private:
    // Shows the renderer in a host of each kind in turn and returns the two
    // pictures (raster first).
    QPair<QImage, QImage> paintOnBoth(QSprRender &r, QSize size);
};

void TestCanvasHosts::initTestCase()
{
    // A skip in initTestCase keeps QtTest from running the test functions, so none of them has to
    // check the platform again.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("needs a display with OpenGL: runs under a virtual X server");
    registerAnimationVocabulary();
}

QPair<QImage, QImage> TestCanvasHosts::paintOnBoth(QSprRender &r, QSize size)
{
    // The renderer serves one host at a time: each block ends its host's life before the next one
    // is built, and only the picture outlives it.
    QImage raster;
    {
        QRenderWidget host(&r);
        host.resize(size);
        r.refresh();
        // grab() renders a widget that was never shown, which is why only the OpenGL host below
        // waits for its window.
        raster = host.grab().toImage();
    }
    QImage gl;
    {
        QOGLRenderWidget host(&r);
        host.resize(size);
        host.show();
        // A window that never appears gives a null second picture; callers check for that before
        // they compare.
        if (!QTest::qWaitForWindowExposed(&host))
            return qMakePair(raster, QImage());
        r.refresh();
        gl = host.grabFramebuffer();
    }
    return qMakePair(raster, gl);
}

void TestCanvasHosts::bothHostsHandOverTheSameCalls()
{
    QStringList logs[2];
    for (int kind = 0; kind < 2; ++kind) {
        // Declared before the host, so that the host is destroyed first and its renderer is still
        // there while it goes.
        RecordingRenderer r;
        std::unique_ptr<QWidget> host;
        if (kind == 0)
            host = std::make_unique<QRenderWidget>(&r);
        else
            host = std::make_unique<QOGLRenderWidget>(&r);
        // Constructing the host has to attach it to the renderer, since the resize entries read
        // their width through widget().
        QCOMPARE(r.widget(), host.get());
        host->resize(120, 80);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // Drops whatever showing the window caused, so both logs start from the same point.
        r.calls.clear();
        // Sent straight to the host: the X server merges or drops synthetic
        // pointer moves by its own timing. Moves without a button arrive too.
        auto send = [&host](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(at), host->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(host.get(), &event);
        };
        send(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseMove, QPoint(20, 12), Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, QPoint(20, 12), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, QPoint(30, 12), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPoint(30, 12), Qt::LeftButton, Qt::NoButton);
        QTest::keyClick(host.get(), Qt::Key_A);
        host->resize(150, 80);
        // Lets resize events still on their way arrive before the log is taken.
        QTest::qWait(20);
        logs[kind] = r.calls;
        logs[kind].removeAll(QStringLiteral("paint"));
    }
    if (logs[1] != logs[0])
        qWarning() << logs[0] << logs[1];
    QCOMPARE(logs[1], logs[0]);
    // Equal logs would not reveal a resize that both hosts forward twice or not at all.
    QCOMPARE(logs[0].count(QStringLiteral("resize 150")), 1);
    // Likewise, two hosts that both swallow moves without a button would still agree with each
    // other.
    QVERIFY(logs[0].contains(QStringLiteral("move 10 0")));
}

void TestCanvasHosts::bothHostsGiveTheSamePixels_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("transparent");
    // The rows share the frame text "0,0, 3,2, 5" and vary what follows it, and some are repeated
    // with the transparent flag set.
    QTest::newRow("none") << "0,0, 3,2, 5" << false;
    QTest::newRow("none, index 0 shown") << "0,0, 3,2, 5" << true;
    QTest::newRow("add") << "0,0, 3,2, 5, , A" << false;
    QTest::newRow("add, index 0 shown") << "0,0, 3,2, 5, , A" << true;
    QTest::newRow("add half") << "0,0, 3,2, 5, , AS128D128" << false;
    QTest::newRow("add1") << "0,0, 3,2, 5, , A1" << false;
    QTest::newRow("sub") << "0,0, 3,2, 5, , S" << false;
    QTest::newRow("sub, index 0 shown") << "0,0, 3,2, 5, , S" << true;
    QTest::newRow("flipped and scaled") << "0,0, 3,2, 5, HV, , 2, 1" << false;
}

void TestCanvasHosts::bothHostsGiveTheSamePixels()
{
    QFETCH(QString, frame);
    QFETCH(bool, transparent);
    AirDocument doc;
    // The frame text from the data row closes the action, after the boxes, so every row is drawn
    // with the same two boxes.
    doc.setText(QStringLiteral("[Begin Action 0]\nClsn1: 1\n  Clsn1[0] = -8, -8, 4, 2\nClsn2Default: 1\n"
                               "  Clsn2[0] = -3, -12, 9, 1\n")
                + frame + QLatin1Char('\n'));
    CanvasArchive archive;
    archive.add(20, 12, QPoint(10, 10), 0, 0);
    archive.add(16, 16, QPoint(8, 14), 0, 1);
    // Declared after the document and the archive it is given pointers to, so it is destroyed
    // before them.
    QSprRender r;
    r.setBackground(QColor(40, 90, 160), QColor(200, 120, 30), 1, -100, -120, QString());
    r.setClsnVisible(true, true, true, true, false);
    r.setSprites(&archive.sprites);
    r.setAnimations(&doc.animations);
    r.setMode(1);
    r.axis = QPoint(120, 110);
    r.setZoomStep(4);
    r.setOnionSkin(true, 1, 60);
    // Position 1 is the second sprite added above, so the onion skin differs in size and axis from
    // the sprite the frame names.
    r.setOnionSprite(1);
    // In mode 1 this takes the position of an animation, not of a sprite; the frame and the box
    // are then chosen within it.
    r.setSprite(0);
    r.setFrame(0);
    r.setTransparent(transparent);
    r.setCrossVisible(true, true);
    r.setGuideLinesVisible(true);
    r.guidePoint = QPoint(-20, 5);
    r.selectClsn(0, false);
    const auto shots = paintOnBoth(r, QSize(240, 200));
    QVERIFY(!shots.second.isNull());
    QPoint where;
    const int worst = worstDifference(shots.first, shots.second, &where);
    // One step is allowed for rounding. Pictures are saved just for a larger difference; a size
    // mismatch gives -1 and saves none.
    if (worst > 1) {
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        shots.first.save(screenshotFolder() + QStringLiteral("/canvashosts_mismatch_%1_raster.png").arg(tag));
        shots.second.save(screenshotFolder() + QStringLiteral("/canvashosts_mismatch_%1_opengl.png").arg(tag));
    }
    // The lower bound catches the -1 of unequal sizes. Pixels are printed as hexadecimal ARGB: an
    // opaque (40, 90, 160) reads ff285aa0.
    QVERIFY2(worst >= 0 && worst <= 1, qPrintable(QStringLiteral("differs by %1 at (%2, %3): %4 against %5")
                                                       .arg(worst).arg(where.x()).arg(where.y())
                                                       .arg(shots.first.pixel(where), 8, 16)
                                                       .arg(shots.second.pixel(where), 8, 16)));
}

void TestCanvasHosts::kfmStandOnBothHosts()
{
    REQUIRE_CORPUS();
    QSprites sprites(nullptr, 0, false);
    QVERIFY(sprites.fromFile(corpusPath(QStringLiteral("kfm/kfm.sff")), true));
    AirDocument doc;
    doc.setText(QString::fromLatin1(readAll(corpusPath(QStringLiteral("kfm/kfm.air")))));
    const int stand = doc.animations.findByNumber(0, 0);
    QVERIFY(stand >= 0);
    QSprRender r;
    r.setBackground(QColor(192, 192, 192), QColor(255, 255, 255), 1, -213, -208, QString());
    r.setClsnVisible(true, true, true, true, true);
    r.setCrossVisible(true, true);
    r.setSprites(&sprites);
    r.setAnimations(&doc.animations);
    r.setMode(1);
    r.axis = QPoint(320, 380);
    r.setZoomStep(3);
    r.setSprite(uint(stand));
    const QAnimation *a = r.animation();
    // Frame 0 serves as the onion skin and frame 1 is the one drawn, so the animation needs at
    // least two.
    QVERIFY(a && a->frameCount() > 1);
    // The previous frame's sprite as onion skin under the current one.
    const QAnimationFrame *before = a->frameAt(0);
    r.setOnionSkin(true, 1, 50);
    // A frame names its sprite by group and index, while the renderer wants a position in the
    // list; find() turns one into the other.
    r.setOnionSprite(uint(sprites.find(0, uint(before->spriteGroup()), uint(before->spriteIndex()))));
    r.setFrame(1);
    QVERIFY(!r.clsnEntries().empty());
    r.selectClsn(0, false);
    const auto shots = paintOnBoth(r, QSize(640, 480));
    QVERIFY(!shots.second.isNull());
    // Saved before the comparison, so the pictures are there to look at whether or not it passes.
    shots.first.save(screenshotFolder() + QStringLiteral("/canvas_kfm_stand_raster.png"));
    shots.second.save(screenshotFolder() + QStringLiteral("/canvas_kfm_stand_opengl.png"));
    // Ruler labels are text, which the two engines may smooth differently:
    // compare the canvas inside the rulers.
    const QRect inner(30, 30, 610, 450);
    // The rectangle skips 30 pixels at the left and top and reaches the far edges: 30 + 610 = 640
    // and 30 + 450 = 480. Both copies have its size, so -1 cannot slip through as a pass.
    QVERIFY(worstDifference(shots.first.copy(inner), shots.second.copy(inner)) <= 1);
}

void TestCanvasHosts::boxesTravelThroughTheClipboard()
{
    AirDocument doc;
    // The box stands before the first of two frames and is not a default, which leaves the second
    // frame without one to receive the paste.
    doc.setText(QStringLiteral("[Begin Action 0]\nClsn2: 1\n  Clsn2[0] = -5, -6, 7, 8\n0,0, 0,0, 5\n0,0, 0,0, 5\n"));
    CanvasArchive archive;
    archive.add(8, 8, QPoint(4, 4), 0, 0);
    QSprRender r;
    r.setSprites(&archive.sprites);
    r.setAnimations(&doc.animations);
    r.setMode(1);
    r.setSprite(0);
    r.setFrame(0);
    // With no box selected there is nothing to copy, and the call reports that by returning false.
    QVERIFY(!r.copyClsn());
    r.selectClsn(0, false);
    QVERIFY(r.copyClsn());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Clsn2: 1\n  Clsn2[0] = -5, -6, 7, 8\n"));
    r.setFrame(1);
    QVERIFY(r.pasteClsn());
    // The pasted box has to land in the second frame's own declarations. QRect counts both
    // corners, so this one is 13 wide and 15 high.
    QCOMPARE(doc.at(0)->frameAt(1)->declarations[1]->at(0)->rect(), QRect(QPoint(-5, -6), QPoint(7, 8)));
    // An animation's text is left to the editor's own paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("[Begin Action 3]\nClsn2: 1\n  Clsn2[0] = 1, 1, 2, 2\n"));
    // The text does contain a valid box, so it is the action header that must make the paste
    // refuse it.
    QVERIFY(!r.pasteClsn());
}

QTEST_MAIN(TestCanvasHosts)
#include "tst_canvashosts_xvfb.moc"
