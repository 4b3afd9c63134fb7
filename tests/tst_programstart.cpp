// The program's start sets the style sheet before its main window is made:
// the window comes up with the very style its preset applied when the sheet
// came last (the preset's own, the user's, the shipped preset's standing in
// for one that cannot be used), and a preset or style chosen later still
// takes effect.

#include "composition/programfactories.h"
#include "composition/programstart.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "shellenvironment.h"
#include "testeditors.h"
#include "testpaths.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QByteArray sheetText(const QString &style)
{
    return "/* " + style.toLatin1() + " */ QLabel { margin: 1px; }";
}

// Presets and styles of a program folder: "Own" names its style, "Plain"
// names none, "Unstyled" names an empty one; "Broken" and "Other" cannot be
// used. Without `classic` there is no shipped preset to stand in.
void writeProgramFolder(const QString &folder, bool classic)
{
    const QString presets = folder + QStringLiteral("/presets/");
    writeAll(presets + QStringLiteral("Own.xml"), "<preset stylesheet=\"Blue\"/>");
    writeAll(presets + QStringLiteral("Plain.xml"), "<preset iconset=\"Classic\"/>");
    writeAll(presets + QStringLiteral("Unstyled.xml"), "<preset stylesheet=\"\"/>");
    writeAll(presets + QStringLiteral("Broken.xml"), "<preset stylesheet=\"Blue\"><toolbar");
    writeAll(presets + QStringLiteral("Other.xml"), "<layout stylesheet=\"Blue\"/>");
    if (classic)
        writeAll(presets + QStringLiteral("Classic.xml"), "<preset stylesheet=\"Red\"/>");
    for (const char *style : {"Blue", "Green", "Red", "Classic"}) {
        const QString name = QLatin1String(style);
        writeAll(folder + QStringLiteral("/styles/") + name + QStringLiteral("/Stylesheet.css"), sheetText(name));
    }
}

struct WindowStyle {
    QString current;    // the style manager's current style
    QString sheet;      // the application's sheet
    QString beforeMade; // the sheet once the start set it, before the window
};

// The style the main window comes up with, set at the start before the
// window is made, or else by the window's preset alone.
WindowStyle windowStyle(ShellEnvironment &env, bool setAtStart)
{
    qApp->setStyleSheet(QString());
    env.styles = std::make_unique<QStylesheetManager>(env.styles->path());
    WindowStyle out;
    if (setAtStart)
        applyStartStylesheet(*env.presets, *env.styles);
    out.beforeMade = qApp->styleSheet();
    MainWindow window(testEditorFactories(), false);
    out.current = env.styles->current();
    out.sheet = qApp->styleSheet();
    return out;
}

// The window as shown, every editor in turn; the numbered project's tab
// is blanked.
QList<QImage> editorPictures(MainWindow &window)
{
    QList<QImage> pictures;
    for (int i = 0; i < 6; ++i) {
        window.controller()->setCurrentEditor(i);
        QCoreApplication::processEvents();
        QImage picture = window.grab().toImage();
        QPainter painter(&picture);
        for (const QTabBar *tabs : window.findChildren<QTabBar *>())
            if (tabs->isVisible())
                painter.fillRect(QRect(tabs->mapTo(&window, QPoint(0, 0)), tabs->size()), Qt::magenta);
        pictures.append(picture);
    }
    return pictures;
}

} // namespace

class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void styleSetBeforeTheWindow_data();
    void styleSetBeforeTheWindow();
    void shippedPresetsStyle();
    void laterChoicesStillApply();
};

void TestProgramStart::styleSetBeforeTheWindow_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("stylesheet"); // the user's setting
    QTest::addColumn<bool>("classic");       // the shipped preset is there
    QTest::addColumn<QString>("expected");   // empty: no sheet
    QTest::newRow("the preset's own") << "Own" << "" << true << "Blue";
    QTest::newRow("the user's over the preset's") << "Own" << "Green" << true << "Green";
    QTest::newRow("none named: Classic") << "Plain" << "" << true << "Classic";
    QTest::newRow("an empty name: no sheet") << "Unstyled" << "" << true << "";
    QTest::newRow("missing: the shipped preset's") << "Missing" << "" << true << "Red";
    QTest::newRow("damaged: the shipped preset's") << "Broken" << "" << true << "Red";
    QTest::newRow("not a preset, the user's style") << "Other" << "Green" << true << "Green";
    QTest::newRow("bad name: the shipped preset's") << "../presets/Own" << "" << true << "Red";
    QTest::newRow("nothing usable: no sheet") << "Missing" << "" << false << "";
    QTest::newRow("unlisted style: no sheet") << "Own" << "Nowhere" << true << "";
}

void TestProgramStart::styleSetBeforeTheWindow()
{
    QFETCH(QString, preset);
    QFETCH(QString, stylesheet);
    QFETCH(bool, classic);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    writeProgramFolder(folder.path(), classic);
    ShellEnvironment env;
    env.presets = std::make_unique<QPresetManager>(folder.path());
    env.presets->setDpi(96);
    env.styles = std::make_unique<QStylesheetManager>(folder.filePath(QStringLiteral("styles")));
    setting(QStringLiteral("preset")) = preset;
    setting(QStringLiteral("stylesheet")) = stylesheet;

    const WindowStyle before = windowStyle(env, false);
    QCOMPARE(before.current, expected);
    QCOMPARE(before.sheet, expected.isEmpty() ? QString() : QString::fromLatin1(sheetText(expected)));
    const int warnings = env.prompt->count(QStringLiteral("warning"));
    const WindowStyle atStart = windowStyle(env, true);
    // Already in force before the window: the preset found nothing to change.
    QCOMPARE(atStart.beforeMade, before.sheet);
    QCOMPARE(atStart.current, before.current);
    QCOMPARE(atStart.sheet, before.sheet);
    // A preset that cannot be used is still said, once, by the window.
    QCOMPARE(env.prompt->count(QStringLiteral("warning")), 2 * warnings);
}

// The shipped preset with the program's own editors: the window made under
// the sheet looks, pixel for pixel, like the one restyled once made.
void TestProgramStart::shippedPresetsStyle()
{
    ShellEnvironment env;
    QList<QImage> pictures[2];
    for (const bool setAtStart : {false, true}) {
        qApp->setStyleSheet(QString());
        env.styles = std::make_unique<QStylesheetManager>(env.styles->path());
        if (setAtStart) {
            applyStartStylesheet(*env.presets, *env.styles);
            QVERIFY(!qApp->styleSheet().isEmpty());
            QCOMPARE(env.styles->current(), QStringLiteral("Classic"));
        }
        const QString early = qApp->styleSheet();
        MainWindow window(programFactories(), false);
        if (setAtStart)
            QCOMPARE(qApp->styleSheet(), early);
        window.resize(1280, 860);
        window.show();
        pictures[setAtStart] = editorPictures(window);
    }
    for (int i = 0; i < pictures[1].size(); ++i) {
        const QString file = screenshotFolder() + QStringLiteral("/programstart_editor%1.png").arg(i);
        pictures[1].at(i).save(file);
        if (pictures[0].at(i) != pictures[1].at(i)) {
            pictures[0].at(i).save(screenshotFolder() + QStringLiteral("/programstart_editor%1_restyled.png").arg(i));
            QFAIL(qPrintable(QStringLiteral("editor %1 differs from the one restyled once made").arg(i)));
        }
    }
}

void TestProgramStart::laterChoicesStillApply()
{
    QTemporaryDir folder;
    writeProgramFolder(folder.path(), true);
    ShellEnvironment env;
    env.presets = std::make_unique<QPresetManager>(folder.path());
    env.presets->setDpi(96);
    env.styles = std::make_unique<QStylesheetManager>(folder.filePath(QStringLiteral("styles")));
    setting(QStringLiteral("preset")) = QStringLiteral("Own");
    applyStartStylesheet(*env.presets, *env.styles);
    MainWindow window(testEditorFactories(), false);
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(sheetText(QStringLiteral("Blue"))));
    // As the options apply them.
    setting(QStringLiteral("preset")) = QStringLiteral("Plain");
    window.controller()->applyConfig();
    QCOMPARE(env.styles->current(), QStringLiteral("Classic"));
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(sheetText(QStringLiteral("Classic"))));
    setting(QStringLiteral("stylesheet")) = QStringLiteral("Green");
    window.controller()->applyConfig();
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(sheetText(QStringLiteral("Green"))));
    setting(QStringLiteral("stylesheet")) = QString();
    setting(QStringLiteral("preset")) = QStringLiteral("Own");
    window.controller()->applyConfig();
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(sheetText(QStringLiteral("Blue"))));
}

QTEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"
