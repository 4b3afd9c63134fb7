// The image editor's view repaints only what a pen stroke changed and where
// the pen's outline was and is: what the window shows after each step must
// be what a full repaint of the view gives.

#include "mouseevents.h"
#include "qproject.h"
#include "shellenvironment.h"
#include "canvas/qrenderwidget.h"
#include "document/qimagecanvas.h"
#include "tools/qbasepentool.h"
#include "window/imgedit.h"
#include "window/imgeditpalette.h"
#include "window/qimagerender.h"

#include <QScreen>
#include <QSlider>
#include <QtTest>

#include <memory>

// Holds one editor with its surroundings, built anew for each data row, since Qt Test runs init
// and cleanup around every row. No stroke, zoom or tool setting carries over.
class TestImageViewPaint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void strokeShowsAsFullRepaint_data();
    void strokeShowsAsFullRepaint();

private:
    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<QProject> m_project;
    std::unique_ptr<ImgEdit> m_edit;
};

void TestImageViewPaint::init()
{
    m_env = std::make_unique<ShellEnvironment>();
    setting(QStringLiteral("confirm_close")) = false;
    m_project = std::make_unique<QProject>();
    m_edit = std::make_unique<ImgEdit>();
    // The editor gets a bare pointer while the fixture keeps ownership, so the project has to
    // outlive the editor.
    m_edit->setProject(m_project.get());
}

void TestImageViewPaint::cleanup()
{
    // Taken down in the reverse order of init: the editor before the project it was given, the
    // environment last.
    m_edit.reset();
    m_project.reset();
    m_env.reset();
}

void TestImageViewPaint::strokeShowsAsFullRepaint_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("penSize");
    QTest::addColumn<bool>("split");
    // The number after the name picks the tool, 5 for the pen and 6 for the eraser. Zoom 2.5 makes
    // picture pixels begin between screen pixels, where a repaint rectangle rounded the wrong way
    // would leave a stale edge.
    QTest::newRow("pen at zoom 8") << 5 << 8.0 << 1 << false;
    QTest::newRow("wide pen at zoom 8") << 5 << 8.0 << 5 << false;
    QTest::newRow("pen at zoom 1") << 5 << 1.0 << 2 << false;
    QTest::newRow("pen at zoom 2.5") << 5 << 2.5 << 3 << false;
    QTest::newRow("pen in the split view") << 5 << 4.0 << 2 << true;
    QTest::newRow("eraser at zoom 3") << 6 << 3.0 << 4 << false;
}

void TestImageViewPaint::strokeShowsAsFullRepaint()
{
    QFETCH(int, tool);
    QFETCH(double, zoom);
    QFETCH(int, penSize);
    QFETCH(bool, split);
    m_edit->resize(1000, 760);
    m_edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_edit.get()));
    // A picture with stripes, so that both the pen and the eraser change it.
    QImage picture(64, 48, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb((i * 40) & 255, (i * 90) & 255, (i * 150) & 255));
    picture.setColorTable(table);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.scanLine(y)[x] = uchar(y / 4 % 2 ? 2 : 5);
    QVERIFY(m_edit->loadImage(picture, QStringLiteral("Stripes")));
    QImageRender *render = m_edit->render();
    if (split)
        render->setSplitView(true, true);
    m_edit->canvas()->setZoom(zoom);
    render->setTool(tool);
    auto *pen = qobject_cast<QBasePenTool *>(render->tool(tool));
    QVERIFY(pen);
    pen->slider()->setValue(penSize);
    // Indexes 7 and 3 are neither 2 nor 5, the two in the stripes, and their colours differ by far
    // more than the tolerance of 2, so a missed repaint of drawn pixels shows.
    m_edit->palette()->setForeground(7);
    m_edit->palette()->setBackground(3);
    QWidget *view = m_edit->view();
    QCoreApplication::processEvents();

    // Read back from the canvas, so the mapping below follows the zoom in effect.
    const double z = m_edit->canvas()->zoom();
    // In the split view the strokes go to the right half, so points are shifted by half the width.
    const int k = split ? view->width() / 2 : 0;
    // Turns a picture pixel into the view position at the middle of its enlarged square. At zoom
    // 2.5 pixel 5 starts at 12.5 and gives int(12.5 + 1.25) = 13. Pixels outside the picture work
    // too: x = -4 at zoom 8 lands 28 to the left of it.
    auto at = [&](QPoint pixel) {
        return render->zoomedRect().topLeft() + QPoint(k, 0)
               + QPoint(int(pixel.x() * z + z / 2), int(pixel.y() * z + z / 2));
    };
    auto shownMatchesFull = [&]() {
        // Pending updates have to be painted first, or the window would still show the state
        // before the last event.
        QCoreApplication::processEvents();
        const QPoint origin = view->mapTo(m_edit.get(), QPoint(0, 0));
        // Reads back what the window shows, parts left from earlier paints included, whereas the
        // grab below renders the whole view afresh. The window is addressed by the editor's id,
        // hence the view's origin in editor coordinates.
        const QImage shown = m_edit->screen()
                                 ->grabWindow(m_edit->winId(), origin.x(), origin.y(), view->width(), view->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage full = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != full.size())
            return false;
        // The background's gradient may round a shade apart between the
        // window's store and a grab; anything left stale is far off.
        for (int y = 0; y < shown.height(); ++y) {
            const QRgb *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const QRgb *b = reinterpret_cast<const QRgb *>(full.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                if (qAbs(qRed(a[x]) - qRed(b[x])) > 2 || qAbs(qGreen(a[x]) - qGreen(b[x])) > 2
                    || qAbs(qBlue(a[x]) - qBlue(b[x])) > 2)
                    return false;
            }
        }
        return true;
    };
    QVERIFY(shownMatchesFull());
    // The path repeats a point, jumps far in one move, leaves the picture on the left and at the
    // bottom, and touches its last pixel, (63, 47).
    const QList<QPoint> path = {QPoint(5, 5),   QPoint(9, 6),  QPoint(12, 14), QPoint(12, 14),
                                QPoint(3, 10),  QPoint(30, 2), QPoint(-4, 20), QPoint(40, 60),
                                QPoint(63, 47), QPoint(20, 20)};
    sendMouse(view, QEvent::MouseButtonPress, at(path.first()), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(shownMatchesFull());
    for (const QPoint &p : path) {
        // A move reports no button of its own; the held one appears only among the pressed
        // buttons. The check follows each move because a later repaint could cover a stale spot.
        sendMouse(view, QEvent::MouseMove, at(p), Qt::NoButton, Qt::LeftButton);
        QVERIFY2(shownMatchesFull(), qPrintable(QStringLiteral("after the move to %1, %2").arg(p.x()).arg(p.y())));
    }
    sendMouse(view, QEvent::MouseButtonRelease, at(path.last()), Qt::LeftButton, Qt::NoButton);
    QVERIFY(shownMatchesFull());
    // The pointer moving on without the button moves the outline only.
    for (const QPoint &p : {QPoint(21, 21), QPoint(25, 30), QPoint(0, 0)}) {
        sendMouse(view, QEvent::MouseMove, at(p), Qt::NoButton, Qt::NoButton);
        QVERIFY(shownMatchesFull());
    }
}

QTEST_MAIN(TestImageViewPaint)
#include "tst_imageviewpaint.moc"
