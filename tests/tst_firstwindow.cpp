// The main window on a small screen (run under Xvfb at 1280x720): the first
// start, and a stored place and size that the screen cannot hold, both give a
// window that lies wholly on the screen; the first start's takes most of it.

#include "testeditors.h"
#include "shellenvironment.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "testpaths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QtTest>

class TestFirstWindow : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
};

void TestFirstWindow::fitsTheScreen_data()
{
    QTest::addColumn<QRect>("stored"); // an empty rectangle: nothing stored, a first start
    QTest::newRow("first start") << QRect();
    QTest::newRow("larger than the screen") << QRect(0, 0, 1900, 1150);
    QTest::newRow("beyond the screen's edge") << QRect(1100, 600, 700, 500);
}

void TestFirstWindow::fitsTheScreen()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("needs a display");
    QFETCH(QRect, stored);
    ShellEnvironment env;
    if (!stored.isEmpty()) {
        setting(QStringLiteral("window_left")) = stored.x();
        setting(QStringLiteral("window_top")) = stored.y();
        setting(QStringLiteral("window_width")) = stored.width();
        setting(QStringLiteral("window_height")) = stored.height();
    }
    MainWindow window(testEditorFactories(), false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    QVERIFY2(screen.height() <= 720, "the test expects a small screen");
    const QRect frame = window.frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                    .arg(frame.x()).arg(frame.y()).arg(frame.width())
                                                    .arg(frame.height()).arg(screen.width()).arg(screen.height())));
    if (stored.isEmpty()) {
        // A new machine's window takes most of the screen, enough for every
        // toolbar button to show rather than hide behind the toolbar's "»".
        QVERIFY2(frame.width() >= screen.width() * 4 / 5 && frame.height() >= screen.height() * 4 / 5,
                 qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
        for (const QToolBar *bar : window.findChildren<QToolBar *>()) {
            const auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            QVERIFY2(!more || !more->isVisible(), qPrintable(bar->objectName()));
        }
        window.grab().save(screenshotFolder() + QStringLiteral("/firstwindow_1280x720.png"));
    }
}

QTEST_MAIN(TestFirstWindow)
#include "tst_firstwindow.moc"
