// Keys in a real window: a key triggers the actions bound to it in the
// current editor's scope or in the always-active scope, nothing with no
// editor current, and the shipped keys reach the shell's commands. Needs a
// display (run under Xvfb).

#include "appearance/qiconsetmanager.h"
#include "appearance/qstylesheetmanager.h"
#include "core/qmugenmodel.h"
#include "layout/qpresetmanager.h"
#include "testeditors.h"
#include "qmodelstartup.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "shellenvironment.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "testpaths.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestShellKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keysFollowTheEditorScope();
    void shippedKeys();
    void hiddenEditorsAreOutOfReach();

private:
    void press(const QKeySequence &keys);

    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
};

void TestShellKeys::initTestCase()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("needs a display");
    m_env = std::make_unique<ShellEnvironment>();
    m_window = std::make_unique<MainWindow>(testEditorFactories(), false);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestShellKeys::cleanupTestCase()
{
    m_window.reset();
    m_env.reset();
}

void TestShellKeys::press(const QKeySequence &keys)
{
    QTest::keySequence(m_window.get(), keys);
    QCoreApplication::processEvents();
}

void TestShellKeys::keysFollowTheEditorScope()
{
    QInterface *c = m_window->controller();
    QActionManager *actions = c->actions();
    int sprites = 0, sounds = 0, global = 0;
    QAction *a = actions->createAction({1}, QStringLiteral("test_sprites"), 74, false);
    QAction *b = actions->createAction({5}, QStringLiteral("test_sounds"), 226, false);
    QAction *g = actions->createAction({8}, QStringLiteral("test_global"), 23, false);
    connect(a, &QAction::triggered, this, [&sprites]() { ++sprites; });
    connect(b, &QAction::triggered, this, [&sounds]() { ++sounds; });
    connect(g, &QAction::triggered, this, [&global]() { ++global; });
    const QKeySequence keys(QStringLiteral("Ctrl+Shift+K"));
    QVERIFY(actions->setShortcut(a, keys));
    QVERIFY(actions->setShortcut(b, keys));

    c->setCurrentEditor(1);
    press(keys);
    QCOMPARE(sprites, 1);
    QCOMPARE(sounds, 0);
    c->setCurrentEditor(5);
    press(keys);
    QCOMPARE(sprites, 1);
    QCOMPARE(sounds, 1);

    // A global action may join the editors' keys: one press, both.
    QVERIFY(actions->setShortcut(g, keys));
    press(keys);
    QCOMPARE(sounds, 2);
    QCOMPARE(global, 1);

    // With no editor current no key does anything.
    c->setCurrentEditor(9);
    press(keys);
    QCOMPARE(sprites + sounds + global, 4);

    // A disabled action ignores its keys.
    c->setCurrentEditor(1);
    a->setEnabled(false);
    press(keys);
    QCOMPARE(sprites, 1);
    QCOMPARE(global, 2);
    a->setEnabled(true);
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 0);
}

void TestShellKeys::shippedKeys()
{
    QInterface *c = m_window->controller();
    c->setCurrentEditor(0);
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    QCOMPARE(c->currentEditorIndex(), 1);
    press(QKeySequence(QStringLiteral("Ctrl+6")));
    QCOMPARE(c->currentEditorIndex(), 5);
    auto *sounds = static_cast<TestEditor *>(c->editor(5));
    const int before = sounds->undoCount;
    press(QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(sounds->undoCount, before + 1);
    // Closing the only, untouched project leaves a new empty one.
    const int projects = c->projectCount();
    press(QKeySequence(QStringLiteral("Ctrl+W")));
    QCOMPARE(c->projectCount(), projects);
    QVERIFY(c->project()->isEmpty());
}

// A stage keeps no commands or states: their editors are hidden, and no key
// reaches them (they would edit texts the stage never saves).
void TestShellKeys::hiddenEditorsAreOutOfReach()
{
    QInterface *c = m_window->controller();
    QTemporaryDir dir;
    const QString def = dir.filePath(QStringLiteral("stage.def"));
    QVERIFY(writeAll(def, "[Info]\nname = \"Stage\"\n\n[BGdef]\nspr = stage.sff\n"));
    QVERIFY(c->openProject(def));
    QCOMPARE(c->project()->type(), Stage);
    c->setCurrentEditor(0);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(!c->editorAction(3)->isVisible());
    QVERIFY(!c->editorAction(4)->isVisible());
    for (const char *keys : {"Ctrl+4", "Ctrl+5"}) {
        press(QKeySequence(QString::fromLatin1(keys)));
        QCOMPARE(c->currentEditorIndex(), 0);
    }
    // Asked directly, the controller refuses as well.
    c->setCurrentEditor(3);
    QCOMPARE(c->currentEditorIndex(), 0);
    QVERIFY(c->editorAction(0)->isChecked());
    // The sprites serve a stage.
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    QCOMPARE(c->currentEditorIndex(), 1);
    c->fileClose();
}

QTEST_MAIN(TestShellKeys)
#include "tst_shellkeys.moc"
