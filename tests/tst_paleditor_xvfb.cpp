// The palette editor alone ("zandrel -ape") on a real display.
#include "testpaths.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Compares every seventh pixel in both directions with the top left one, so a difference lying
// wholly between the sampled pixels goes unseen. The image must not be null, because pixel(0, 0)
// needs a valid position; both callers test isNull() first.
bool uniform(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

class TestPalEditorDisplay : public QObject
{
    Q_OBJECT

private slots:
    void aloneFromTheCommandLine();
};

void TestPalEditorDisplay::aloneFromTheCommandLine()
{
    // The test looks at a window of another process, so it has to grab the whole screen and not
    // one of its own widgets.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real display (runs again under Xvfb)");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zandrel");
    if (!QFileInfo::exists(program))
        QSKIP("the program is not built beside the tests");
    // An empty settings folder keeps the user's own configuration out of the run. It is declared
    // before the process and so is destroyed after it.
    QTemporaryDir config;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("-ape")});
    QVERIFY(process.waitForStarted());

    // The editor comes up and stays until it is closed; a notice box would
    // be answered and gone, or the program would end.
    QImage screen;
    QElapsedTimer waited;
    waited.start();
    // A timeout only ends the polling; the check after the loop decides.
    while (waited.elapsed() < 60000) {
        QTest::qWait(250);
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (!screen.isNull() && !uniform(screen))
            break;
    }
    QTest::qWait(500);
    screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QVERIFY(!screen.isNull() && !uniform(screen));
    QVERIFY(screen.save(screenshotFolder() + QStringLiteral("/paleditor_ape_xvfb.png")));
    // A picture on the screen is not enough: the program must also still be alive after the extra
    // half second.
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

QTEST_MAIN(TestPalEditorDisplay)
#include "tst_paleditor_xvfb.moc"
