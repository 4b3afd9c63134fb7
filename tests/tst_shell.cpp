// The main window and its controller with doubles of the editors: start-up,
// menus and toolbars, editor switching and project kinds, Edit routing, the
// central area, opening a character, closing and teardown, the progress
// dialog. Screenshots of the window go to the build's screenshots folder.

#include "actions/qtranslationunit.h"
#include "actions/qactionlist.h"
#include "appearance/qiconsetmanager.h"
#include "appearance/qstylesheetmanager.h"
#include "core/qmugenmodel.h"
#include "enginetext/qdefinitions.h"
#include "framework/qeditorpanels.h"
#include "framework/qinterfacecontrol.h"
#include "framework/qinterfaceextraeditor.h"
#include "framework/qinterfaceworkspace.h"
#include "layout/qpresetmanager.h"
#include "layout/qtoolbarinfo.h"
#include "testeditors.h"
#include "qmodelstartup.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "shellenvironment.h"
#include "shellenvironmentfixture.h"
#include "shell/mainwindow.h"
#include "shell/qdialogprompt.h"
#include "shell/qinterface.h"
#include "shell/qprogress.h"
#include "testpaths.h"
#include "widgets/qpanelwidget.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// An editor that notes, for every project it is handed, whether the one it
// had before still existed at that moment.
class RecordingEditor : public TestEditor
{
public:
    using TestEditor::TestEditor;
    void setProject(QProject *project) override
    {
        if (m_had && !m_previous)
            ++danglingHandOvers;
        m_previous = project;
        m_had = project != nullptr;
        TestEditor::setProject(project);
    }
    static int danglingHandOvers;

private:
    QPointer<QProject> m_previous;
    bool m_had = false;
};
int RecordingEditor::danglingHandOvers = 0;

} // namespace

class TestShell : public QObject, private ShellEnvironmentFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUp();
    void actionsHaveTextsIconsAndKeys();
    void reselectingCurrentEditor();
    void switchingWorkspaces();
    void projectKindHidesEditors();
    void panels();
    void namedControlsPlaced();
    void leftoverControlsStayReachable();
    void openCharacterAndScreenshots();
    void handOverQueue();
    void closing();
    void closingEndsTheProgramBehindADialog();
    void teardownOrder();
    void damagedSettingsFilesAreSetAside_data();
    void damagedSettingsFilesAreSetAside();
    void settingsLiveInTheUsersFolder();
    void unusablePresetFallsBack();
    void progressDialog();
    void actionListClicks();
    void dialogPrompt();
    void dialogPromptSaveNames();
    void questionsDuringASaveStayOnTop();
    void textsFollowTheLanguage();
    void aStatusTextRepaintsItsFieldAlone();
    void switchingKeepsTheExtraBarsSharedButtons();
    void aSwitchLeavesTheWindowLaidOut();
    void aSwitchPaintsEachWidgetOnce();

private:
    std::unique_ptr<MainWindow> makeWindow(QEditorFactories factories = testEditorFactories());

};

void TestShell::init()
{
    openEnvironment();
}

void TestShell::cleanup()
{
    closeEnvironment();
}

std::unique_ptr<MainWindow> TestShell::makeWindow(QEditorFactories factories)
{
    return std::make_unique<MainWindow>(factories, false);
}

void TestShell::startUp()
{
    auto window = makeWindow();
    QInterface *c = window->controller();
    QStringList titles;
    for (QAction *m : window->menuBar()->actions())
        titles.append(m->text());
    QCOMPARE(titles, (QStringList{"&Project", "&Edit", "&View", "&Tools", "&Help", "&Definitions", "Sp&rites",
                                  "&Animations", "&Commands", "&States", "S&ounds"}));
    // The first switch action's editor is current, with its workspace.
    QCOMPARE(c->currentEditorIndex(), 0);
    QCOMPARE(c->currentWorkspaceIndex(), 0);
    QVERIFY(c->editor(0)->isActive());
    QVERIFY(c->workspace(0)->isActive());
    QCOMPARE(c->actions()->scope(), 0);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(c->editorAction(i)->objectName(), QString::number(i));
    // One empty project in one tab.
    QCOMPARE(c->projectCount(), 1);
    QVERIFY(c->project()->isEmpty());
    QVERIFY(c->tabBar()->tabText(0).startsWith(QStringLiteral("Project ")));
    // The Main toolbar holds the editor switches, the Extra and editor toolbars their definitions.
    const QList<QAction *> main = c->mainToolbar()->toolbar()->actions();
    for (int i = 0; i < 6; ++i)
        QVERIFY(main.contains(c->editorAction(i)));
    QVERIFY(!c->extraToolbar()->toolbar()->actions().isEmpty());
    QVERIFY(c->editorToolbar()->toolbar()->actions().contains(c->actions()->action(QStringLiteral("editor_save"))));
    QVERIFY(window->actionDock());
    QCOMPARE(c->leftPanel()->title(), QStringLiteral("Definitions"));
}

void TestShell::actionsHaveTextsIconsAndKeys()
{
    auto window = makeWindow();
    QActionManager *actions = window->controller()->actions();
    QVERIFY(actions->actions().size() >= 43);
    for (QAction *act : actions->actions()) {
        const QString name = actions->actionName(act);
        QVERIFY2(!act->text().isEmpty() && !act->toolTip().isEmpty(), qPrintable(name));
        QVERIFY2(!act->icon().isNull(), qPrintable(name));
    }
    // The shipped key map, with no conflict box.
    QCOMPARE(actions->shortcut(actions->action(QStringLiteral("file_save"))), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(actions->shortcut(actions->action(QStringLiteral("editor_snd"))), QKeySequence(QStringLiteral("Ctrl+6")));
    QCOMPARE(m_prompt->shown.size(), 0);
    QCOMPARE(actions->action(QStringLiteral("file_save"))->text(), QStringLiteral("&Save\t (Ctrl+S)"));
}

void TestShell::reselectingCurrentEditor()
{
    auto window = makeWindow();
    QInterface *c = window->controller();
    auto *defs = static_cast<TestEditor *>(c->editor(0));
    c->editorAction(0)->trigger();
    QCOMPARE(c->currentEditorIndex(), 0);
    QVERIFY(defs->isActive());
    // Still connected exactly once: one Undo reaches it once.
    c->actions()->action(QStringLiteral("edit_undo"))->trigger();
    QCOMPARE(defs->undoCount, 1);
    // makeCurrent on the current editor does nothing; on another, a switch.
    defs->makeCurrent();
    QCOMPARE(c->currentEditorIndex(), 0);
    static_cast<TestEditor *>(c->editor(3))->makeCurrent();
    QCOMPARE(c->currentEditorIndex(), 3);
    QVERIFY(!defs->isActive());
    c->actions()->action(QStringLiteral("edit_undo"))->trigger();
    QCOMPARE(defs->undoCount, 1);
    QCOMPARE(static_cast<TestEditor *>(c->editor(3))->undoCount, 1);
}

void TestShell::switchingWorkspaces()
{
    auto window = makeWindow();
    QInterface *c = window->controller();
    c->editorAction(3)->trigger(); // commands: same text workspace
    QCOMPARE(c->currentWorkspaceIndex(), 0);
    QVERIFY(c->workspace(0)->isActive());
    c->editorAction(1)->trigger(); // sprites: the graphic workspace
    QCOMPARE(c->currentWorkspaceIndex(), 1);
    QVERIFY(!c->workspace(0)->isActive());
    QVERIFY(c->workspace(1)->isActive());
    QCOMPARE(c->actions()->scope(), 1);
    QCOMPARE(c->leftPanel()->title(), QStringLiteral("Sprites"));
    // The sprites editor shows the palettes beside it.
    QCOMPARE(c->currentExtraEditorIndex(), 1);
    QCOMPARE(c->rightPanel()->title(), QStringLiteral("Palettes"));
    QVERIFY(c->extraEditor(1)->isActive());
    // The Extra toolbar holds "extra" plus the graphic workspace's zoom actions.
    QVERIFY(c->extraToolbar()->toolbar()->actions().contains(c->actions()->action(QStringLiteral("view_zoomin"))));
    c->editorAction(0)->trigger();
    QVERIFY(!c->extraToolbar()->toolbar()->actions().contains(c->actions()->action(QStringLiteral("view_zoomin"))));
}

void TestShell::projectKindHidesEditors()
{
    auto window = makeWindow();
    QInterface *c = window->controller();
    c->editorAction(3)->trigger();
    QProject *p = c->project();
    p->setType(Stage);
    c->projTypeChanged(p);
    for (int i : {3, 4, 5}) {
        QVERIFY(!c->editorAction(i)->isVisible());
        QVERIFY(!c->editor(i)->menu()->menuAction()->isVisible());
    }
    QVERIFY(c->editorAction(2)->isVisible());
    QCOMPARE(c->currentEditorIndex(), 0);
    auto *defs = static_cast<TestEditor *>(c->editor(0));
    const int before = defs->undoCount;
    c->actions()->action(QStringLiteral("edit_undo"))->trigger();
    QCOMPARE(defs->undoCount, before + 1);
    QCOMPARE(static_cast<TestEditor *>(c->editor(3))->undoCount, 0);
    p->setType(Font);
    c->projTypeChanged(p);
    QVERIFY(!c->editorAction(2)->isVisible()); // no animations in a font
    p->setType(Character);
    c->projTypeChanged(p);
    QVERIFY(c->editorAction(5)->isVisible());
}

void TestShell::panels()
{
    auto window = makeWindow();
    window->show();
    QInterface *c = window->controller();
    QAction *left = c->actions()->action(QStringLiteral("view_left_panel"));
    QAction *right = c->actions()->action(QStringLiteral("view_right_panel"));
    QVERIFY(left->isChecked() && right->isChecked());
    QVERIFY(c->leftPanel()->isVisible());
    left->setChecked(false);
    for (int i = 0; i < 6; ++i) {
        c->editorAction(i)->trigger();
        QVERIFY(!c->leftPanel()->isVisible());
    }
    left->setChecked(true);
    c->editorAction(1)->trigger();
    QVERIFY(c->rightPanel()->isVisible());
    right->setChecked(false);
    QVERIFY(!c->rightPanel()->isVisible());
    // Picking another side editor shows the panel in any case; the next
    // editor switch applies the toggle again.
    c->setCurrentExtraEditor(2);
    QVERIFY(c->rightPanel()->isVisible());
    c->editorAction(2)->trigger(); // the animations editor keeps the thumbnails
    QCOMPARE(c->currentExtraEditorIndex(), 2);
    QVERIFY(!c->rightPanel()->isVisible());
    // Toggling the left panel on shows it even for an editor that does not
    // use it; the next switch hides it again.
    c->setCurrentEditor(9);
    QVERIFY(!c->leftPanel()->isVisible());
    QVERIFY(c->mainToolbar()->toolbar()->isVisible());
    QVERIFY(!c->editorToolbar()->toolbar()->isVisible());
    c->editorAction(0)->trigger();
    QVERIFY(c->leftPanel()->isVisible());
}

void TestShell::namedControlsPlaced()
{
    auto window = makeWindow();
    window->show();
    QInterface *c = window->controller();
    QWidget *label = c->controlWidget(QStringLiteral("sprites_label"));
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), c->editorHost(QStringLiteral("sprites")));
    QWidget *undo = c->controlWidget(QStringLiteral("edit_undo"), 1);
    QVERIFY(undo); // one button per editor panel that places it
    QVERIFY(c->controlWidget(QStringLiteral("view_organizer"), 0));
    // Applying the configuration again places everything again, once.
    c->applyConfig();
    QCOMPARE(c->currentEditorIndex(), 0);
    QVERIFY(c->controlWidget(QStringLiteral("edit_undo"), 5));
    QVERIFY(!c->controlWidget(QStringLiteral("edit_undo"), 6));
}

void TestShell::leftoverControlsStayReachable()
{
    // Controls that the Classic preset does not name: the double's label,
    // three spin boxes and a long label of the sprites editor, a line edit of
    // the organizer.
    QEditorFactories f = testEditorFactories();
    const auto sprites = f.editors[1];
    f.editors[1] = [sprites](QEditorHost *c) {
        QInterfaceEditor *e = sprites(c);
        for (const char *name : {"spr_a", "spr_b", "spr_c"})
            c->registerControl(
                QLatin1String(name), new QInterfaceControlWidget(QInterfaceControl::SpinBox, QInterfaceControl::NoCaption,
                                                                 nullptr, nullptr, nullptr, nullptr));
        auto *label = new QInterfaceControlWidget(QInterfaceControl::Label, QInterfaceControl::NoCaption, nullptr,
                                                  nullptr, nullptr, nullptr);
        static_cast<QLabel *>(label->widget(0))->setText(QString(60, QLatin1Char('w')));
        c->registerControl(QStringLiteral("spr_long"), label);
        // Two actions: one the Project menu holds, one nothing shows.
        auto *inMenu = new QAction(QStringLiteral("in menu"), c->window());
        c->window()->menuBar()->actions().at(0)->menu()->addAction(inMenu);
        c->registerControl(QStringLiteral("spr_in_menu"), new QInterfaceControlAction(inMenu));
        c->registerControl(QStringLiteral("spr_loose"),
                           new QInterfaceControlAction(new QAction(QStringLiteral("loose"), c->window())));
        return e;
    };
    const auto organizer = f.extraEditors[0];
    f.extraEditors[0] = [organizer](QEditorHost *c) {
        QInterfaceExtraEditor *x = organizer(c);
        c->registerControl(
            QStringLiteral("org_field"), new QInterfaceControlWidget(QInterfaceControl::LineEdit, QInterfaceControl::NoCaption,
                                                                     nullptr, nullptr, nullptr, nullptr));
        return x;
    };
    auto window = makeWindow(f);
    QInterface *c = window->controller();
    QWidget *host = c->editorHost(QStringLiteral("sprites"));
    const auto check = [&] {
        const QList<QWidget *> all = host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QRect placed; // what the preset put there (the double's label it leaves too)
        for (QWidget *w : all)
            if (!w->objectName().startsWith(QLatin1String("spr_"))
                && w->objectName() != QLatin1String("sprites_label"))
                placed |= w->geometry();
        QVERIFY(!placed.isEmpty());
        QVERIFY(!c->controlWidget(QStringLiteral("spr_in_menu")));
        for (const char *name : {"sprites_label", "spr_a", "spr_b", "spr_c", "spr_long", "spr_loose"}) {
            QWidget *w = c->controlWidget(QLatin1String(name));
            QVERIFY2(w && w->parentWidget() == host && !w->isHidden(), name);
            QVERIFY2(w->geometry().top() > placed.bottom(), name);
            QVERIFY2(w->geometry().left() >= 0 && w->geometry().right() < 216, name); // within the panel
            for (QWidget *other : all)
                QVERIFY2(other == w || !other->geometry().intersects(w->geometry()), name);
        }
        QWidget *field = c->controlWidget(QStringLiteral("org_field"));
        QVERIFY(field && field->parentWidget() == c->extraHost(QStringLiteral("organizer")));
    };
    check();
    const QPoint b = c->controlWidget(QStringLiteral("spr_b"))->pos();
    // The spin boxes share a row as far as the width allows; the long label
    // is cut to the panel's width on a row of its own.
    QCOMPARE(c->controlWidget(QStringLiteral("spr_c"))->y(), b.y());
    QVERIFY(c->controlWidget(QStringLiteral("spr_long"))->y() > b.y());
    // Applied again, the same places, each control once.
    c->applyConfig();
    check();
    QCOMPARE(c->controlWidget(QStringLiteral("spr_b"))->pos(), b);
    // A control the preset places is left where the preset put it.
    QWidget *undo = host->findChild<QWidget *>(QStringLiteral("edit_undo"), Qt::FindDirectChildrenOnly);
    QVERIFY(undo);
    QCOMPARE(undo->pos(), QPoint(4, 4));
}

void TestShell::openCharacterAndScreenshots()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    auto window = makeWindow();
    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->grab().save(screenshotFolder() + QStringLiteral("/shell_empty.png"));
    QInterface *c = window->controller();
    QVERIFY(c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    // The untouched start project made way for it.
    QCOMPARE(c->projectCount(), 1);
    QProject *kfm = c->project();
    QVERIFY(!kfm->isEmpty());
    QCOMPARE(kfm->type(), Character);
    QCOMPARE(c->tabBar()->tabText(0), kfm->definitions->name());
    QCOMPARE(static_cast<TestEditor *>(c->editor(2))->project(), kfm);
    QCOMPARE(static_cast<TestWorkspace *>(c->workspace(1))->project(), kfm);
    c->editorAction(1)->trigger();
    QTest::qWait(50); // let the toolbars lay themselves out again
    window->grab().save(screenshotFolder() + QStringLiteral("/shell_kfm.png"));
    // A second project keeps the first; a failed open adds nothing.
    QVERIFY(!c->openProject(QStringLiteral("/nonexistent/x.def")));
    QCOMPARE(c->projectCount(), 1);
    QVERIFY(c->openProject(corpusPath(QStringLiteral("stage0/stage0.def"))));
    QCOMPARE(c->projectCount(), 2);
    QCOMPARE(c->project()->type(), Stage);
    QVERIFY(!c->editorAction(3)->isVisible());
    c->tabBar()->setCurrentIndex(0);
    QCOMPARE(c->project(), kfm);
    QVERIFY(c->editorAction(3)->isVisible());
}

void TestShell::handOverQueue()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    auto window = makeWindow();
    QInterface *c = window->controller();
    c->handOverReceived({QStringLiteral("/tmp/notes.txt"), QString(), corpusPath(QStringLiteral("kfm/kfm.def")),
                         corpusPath(QStringLiteral("stage0/stage0.def"))});
    QCOMPARE(c->projectCount(), 2);
    QCOMPARE(c->project(0)->type(), Character);
    QCOMPARE(c->project(1)->type(), Stage);
    // An engine font opens as a font project.
    QVERIFY(c->openProject(corpusPath(QStringLiteral("fonts/f-4x6.fnt"))));
    QCOMPARE(c->project()->type(), Font);
    QVERIFY(!c->editorAction(2)->isVisible());
    // The converted font has no file yet: its tab is named after the font file.
    QCOMPARE(c->tabBar()->tabText(c->tabBar()->currentIndex()), QStringLiteral("f-4x6"));
}

void TestShell::closing()
{
    auto window = makeWindow();
    window->show();
    setting(QStringLiteral("confirm_close")) = true;
    m_prompt->answers = {QUserPrompt::No};
    QVERIFY(!window->close());
    QCOMPARE(m_prompt->shown.last().title, QStringLiteral("Close"));
    QCOMPARE(m_prompt->shown.last().text, QStringLiteral("Do you really want to close Zandrel?"));
    setting(QStringLiteral("confirm_close")) = false;
    const int questions = m_prompt->count(QStringLiteral("question"));
    QVERIFY(window->close());
    QCOMPARE(m_prompt->count(QStringLiteral("question")), questions);
    // "file_exit" takes the same road.
    auto second = makeWindow();
    second->show();
    second->controller()->actions()->action(QStringLiteral("file_exit"))->trigger();
    QVERIFY(!second->isVisible());
}

// Switching OpenGL on in the Options puts the first OpenGL view into the
// window, and the toolkit re-creates the window's native side for it: the
// open Options dialog loses its tie to the window (its transient parent), so
// it no longer blocks the window and counts as a window of its own. Exit then
// reached the window behind the dialog, and the dialog kept the program
// running. Closing the window ends the program whatever is still open.
void TestShell::closingEndsTheProgramBehindADialog()
{
    auto window = makeWindow();
    window->show();
    setting(QStringLiteral("confirm_close")) = false;
    QString openDialog;
    bool optionsReturned = false;
    bool timedOut = false;
    QTimer::singleShot(0, [&]() {
        // Runs inside the Options dialog's own loop.
        QTimer::singleShot(0, [&]() {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                openDialog = modal->objectName();
                // What the re-created window leaves of the dialog's tie to it
                // (seen under X11 with the first OpenGL view).
                if (QWindow *handle = modal->windowHandle())
                    handle->setTransientParent(nullptr);
            }
            window->controller()->actions()->action(QStringLiteral("file_exit"))->trigger();
        });
        window->controller()->actions()->action(QStringLiteral("tools_options"))->trigger();
        optionsReturned = true;
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [&timedOut]() {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(10000);
    const int status = QApplication::exec();
    watchdog.stop();
    // The toolkit's own quit on the last window, queued meanwhile, would end
    // the event loops of later tests.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    QCOMPARE(openDialog, QStringLiteral("Options"));
    QVERIFY(!timedOut);
    QCOMPARE(status, 0);
    QVERIFY(optionsReturned);
    QVERIFY(!window->isVisible());
}

void TestShell::teardownOrder()
{
    QEditorFactories factories = testEditorFactories();
    factories.editors[0] = [](QEditorHost *host) {
        return new RecordingEditor(host, {0, "editor_def", "definitions", 64, ExtraToolbar | EditorPanel, 0, 255, -1});
    };
    RecordingEditor::danglingHandOvers = 0;
    {
        auto window = makeWindow(factories);
        QInterface *c = window->controller();
        c->newProject(false);
        c->newProject(false);
        c->actions()->setShortcut(c->actions()->action(QStringLiteral("help_about")), QKeySequence(QStringLiteral("F12")));
        QCOMPARE(c->projectCount(), 3);
    }
    QCOMPARE(RecordingEditor::danglingHandOvers, 0);
    QVERIFY(QFileInfo::exists(m_env->settingsDir.filePath(QStringLiteral("config.xml"))));
    const QByteArray keys = readAll(m_env->settingsDir.filePath(QStringLiteral("shortcuts.xml")));
    QVERIFY(keys.contains("action=\"help_about\" keys=\"F12\""));
    // The user's keys come back at the next start instead of the shipped map.
    auto again = makeWindow();
    QActionManager *actions = again->controller()->actions();
    QCOMPARE(actions->shortcut(actions->action(QStringLiteral("help_about"))), QKeySequence(QStringLiteral("F12")));
}

void TestShell::damagedSettingsFilesAreSetAside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    const QByteArray binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
    const QList<QPair<const char *, QByteArray>> files = {
        {"shortcuts.xml", "<?xml version=\"1.0\"?>\n<shortcuts>\n<shortcut action=\"help_about\" keys=\"F12\"/>\n"
                          "<shortcut action=\"file_sa"},
        {"history.xml", "<?xml version=\"1.0\"?>\n<history>\n<entry name=\"KFM\" file=\"/chars/kfm/kfm.def\"/>\n<entry na"},
        {"config.xml", "<?xml version=\"1.0\"?>\n<configuration>\n<config name=\"font_size\" value=\"14\"/>\n<conf"}};
    for (const auto &file : files) {
        const QString name = QLatin1String(file.first);
        QTest::newRow(qPrintable(name + QStringLiteral(" cut"))) << name << file.second;
        QTest::newRow(qPrintable(name + QStringLiteral(" binary"))) << name << binary;
        QTest::newRow(qPrintable(name + QStringLiteral(" other root"))) << name << QByteArray("<keys><key/></keys>\n");
        QTest::newRow(qPrintable(name + QStringLiteral(" empty"))) << name << QByteArray();
    }
}

void TestShell::damagedSettingsFilesAreSetAside()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = m_env->settingsDir.filePath(name);
    QVERIFY(writeAll(path, content));
    MainWindow::loadConfig();
    {
        auto window = makeWindow();
        QActionManager *actions = window->controller()->actions();
        // What the file could not give comes from the defaults: every action
        // keeps its shipped keys.
        QCOMPARE(actions->shortcut(actions->action(QStringLiteral("file_save"))), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(actions->shortcut(actions->action(QStringLiteral("editor_snd"))), QKeySequence(QStringLiteral("Ctrl+6")));
        QCOMPARE(m_prompt->shown.size(), 1);
        QCOMPARE(m_prompt->shown[0].kind, QStringLiteral("warning"));
        QCOMPARE(m_prompt->shown[0].title, QStringLiteral("Damaged settings file"));
        QVERIFY2(m_prompt->shown[0].text.contains(QStringLiteral("\"%1\"").arg(path))
                     && m_prompt->shown[0].text.contains(name + QStringLiteral(".damaged")),
                 qPrintable(m_prompt->shown[0].text));
    }
    // Set aside as it was; the save at exit wrote a good file in its place.
    QCOMPARE(readAll(path + QStringLiteral(".damaged")), content);
    QVERIFY(readAll(path).startsWith("<?xml"));
    // The next start reads the new file without a word.
    m_prompt->shown.clear();
    MainWindow::loadConfig();
    auto again = makeWindow();
    QCOMPARE(m_prompt->shown.size(), 0);
    // A second damaged file does not push the first one away.
    again.reset();
    QVERIFY(writeAll(path, content));
    MainWindow::loadConfig();
    makeWindow().reset();
    QCOMPARE(readAll(path + QStringLiteral(".damaged")), content);
    QCOMPARE(readAll(path + QStringLiteral(".damaged.2")), content);
}

void TestShell::settingsLiveInTheUsersFolder()
{
    // Without a folder of its own, the program keeps the user's files in the
    // user's configuration folder, never in its own (writable) folder.
    QTemporaryDir home;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QInterface::setSettingsFolder(QString());
    const QString program = QMugenModel::programFolder();
    QMap<QString, QDateTime> before;
    for (const char *name : {"config.xml", "shortcuts.xml", "history.xml"})
        before.insert(QLatin1String(name), QFileInfo(program + QLatin1Char('/') + QLatin1String(name)).lastModified());
    {
        auto window = makeWindow();
        window->controller()->actions()->setShortcut(
            window->controller()->actions()->action(QStringLiteral("help_about")), QKeySequence(QStringLiteral("F11")));
    }
    const QString user = home.filePath(QCoreApplication::applicationName());
    QCOMPARE(QInterface::settingsFolder(), user);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QVERIFY2(QFileInfo::exists(user + QLatin1Char('/') + it.key()), qPrintable(it.key()));
        QCOMPARE(QFileInfo(program + QLatin1Char('/') + it.key()).lastModified(), it.value());
    }
    QVERIFY(readAll(user + QStringLiteral("/shortcuts.xml")).contains("action=\"help_about\" keys=\"F11\""));
    QInterface::setSettingsFolder(m_env->settingsDir.path());
    qputenv("XDG_CONFIG_HOME", old);
}

void TestShell::unusablePresetFallsBack()
{
    // A preset cut short (or missing) is said in one box naming it, and the
    // shipped layout stands in, so the window keeps its toolbars.
    QTemporaryDir dir;
    const QByteArray classic = readAll(QMugenModel::programFolder() + QStringLiteral("/presets/Classic.xml"));
    QVERIFY(!classic.isEmpty());
    QVERIFY(writeAll(dir.filePath(QStringLiteral("presets/Classic.xml")), classic));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("presets/Cut.xml")), classic.left(classic.size() / 2)));
    QPresetManager presets(dir.path());
    presets.setDpi(96);
    for (const char *name : {"Cut", "Missing"}) {
        m_prompt->shown.clear();
        setting(QStringLiteral("preset")) = QLatin1String(name);
        auto window = makeWindow();
        QInterface *c = window->controller();
        QCOMPARE(m_prompt->shown.size(), 1);
        QCOMPARE(m_prompt->shown[0].kind, QStringLiteral("warning"));
        QVERIFY2(m_prompt->shown[0].text.contains(dir.filePath(QStringLiteral("presets/%1.xml").arg(QLatin1String(name))))
                     && m_prompt->shown[0].text.contains(QStringLiteral("\"Classic\" is used instead")),
                 qPrintable(m_prompt->shown[0].text));
        QVERIFY(!c->extraToolbar()->toolbar()->actions().isEmpty());
        QVERIFY(c->editorToolbar()->toolbar()->actions().contains(c->actions()->action(QStringLiteral("editor_save"))));
    }
}

void TestShell::progressDialog()
{
    QWidget parent;
    // Made before an operation asks its questions: it stays hidden however
    // long they take (the toolkit shows a box after four seconds).
    {
        QProgress waiting(&parent, false, QStringLiteral("Saving project..."), nullptr);
        QTest::qWait(4500);
        QVERIFY(!waiting.isVisible());
    }
    QProgress progress(&parent, true, QStringLiteral("Loading project..."), nullptr);
    QCOMPARE(progress.windowTitle(), QStringLiteral("Loading project..."));
    bool goOn = true;
    progress.onProgress(0, 5, goOn);
    QVERIFY(goOn);
    QVERIFY(progress.isVisible());
    QCOMPARE(progress.maximum(), 5);
    progress.onProgress(3, 0, goOn);
    QCOMPARE(progress.value(), 3);
    progress.cancel();
    progress.onProgress(4, 0, goOn);
    QVERIFY(!goOn);
    QVERIFY(!progress.setProgress(4));
    // A new run on the same dialog starts with its own total.
    QProgress second(&parent, false, QStringLiteral("Saving"), nullptr);
    second.onProgress(0, 2, goOn);
    second.onProgress(1, 0, goOn);
    second.onProgress(0, 9, goOn);
    QCOMPARE(second.maximum(), 9);
    QCOMPARE(second.value(), 0);
    QVERIFY(goOn);
}

void TestShell::actionListClicks()
{
    auto window = makeWindow();
    QInterface *c = window->controller();
    int hits = 0;
    QAction *act = c->actions()->createAction({0}, QStringLiteral("def_test"), 65, false);
    connect(act, &QAction::triggered, this, [&hits]() { ++hits; });
    c->actions()->retranslate();
    c->setCurrentEditor(0); // the list follows the editor's scope
    QAbstractItemModel *list = c->actions()->actionList();
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("New definitions"));
    c->actionChanged(list->index(0, 0));
    QCOMPARE(hits, 1);
    act->setEnabled(false);
    c->actionChanged(list->index(0, 0));
    QCOMPARE(hits, 1); // a disabled row does nothing
    c->setCurrentEditor(1);
    QCOMPARE(list->rowCount(), 0);
}

// The save dialog itself: what the user types there gets the extension of
// the filter chosen, and a file that name replaces is asked about.
void TestShell::dialogPromptSaveNames()
{
    m_env->prompt.reset();
    m_prompt = nullptr;
    QDialogPrompt prompt;
    QTemporaryDir dir;
    const QString filters = QStringLiteral("Constants (*.cns);;States (*.st);;All files (*)");
    // Types name into the dialog that comes up, under the filter chosen, and
    // answers the box that may follow.
    QString opened;
    const auto type = [&opened](const QString &name, const QString &filter, QMessageBox::StandardButton replace) {
        QTimer::singleShot(0, [&opened, name, filter, replace]() {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            opened = dialog->selectedFiles().value(0);
            if (!filter.isEmpty()) {
                dialog->selectNameFilter(filter);
                emit dialog->filterSelected(filter);
            }
            dialog->selectFile(name);
            QTimer::singleShot(0, [replace]() {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->button(replace)->click();
            });
            static_cast<QDialog *>(dialog)->accept(); // as the Save button does
        });
    };
    const auto ask = [&]() { return prompt.saveFileName(QStringLiteral("Save"), dir.filePath("newcomer.cns"), filters); };

    type(QStringLiteral("hero"), QString(), QMessageBox::No);
    QCOMPARE(ask(), dir.filePath("hero.cns"));
    // It opened in the folder on the name proposed.
    QCOMPARE(opened, QDir(dir.path()).absoluteFilePath("newcomer.cns"));
    type(QStringLiteral("moves"), QStringLiteral("States (*.st)"), QMessageBox::No);
    QCOMPARE(ask(), dir.filePath("moves.st"));
    type(QStringLiteral("moves"), QStringLiteral("All files (*)"), QMessageBox::No);
    QCOMPARE(ask(), dir.filePath("moves"));
    type(QStringLiteral("hero.txt"), QString(), QMessageBox::No);
    QCOMPARE(ask(), dir.filePath("hero.txt"));

    // A name ending in a dot takes the extension after the dialog: the file
    // it would replace is asked about then.
    QFile existing(dir.filePath("hero.cns"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    type(QStringLiteral("hero."), QString(), QMessageBox::No);
    QCOMPARE(ask(), QString());
    type(QStringLiteral("hero."), QString(), QMessageBox::Yes);
    QCOMPARE(ask(), dir.filePath("hero.cns"));
}

void TestShell::dialogPrompt()
{
    // The model's questions as real boxes: answer the box that comes up.
    m_env->prompt.reset();
    m_prompt = nullptr;
    QDialogPrompt prompt;
    QCOMPARE(QUserPrompt::instance(), &prompt);
    QString seenTitle;
    const auto answer = [&seenTitle](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [&seenTitle, button]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seenTitle = box->windowTitle();
            box->button(button)->click();
        });
    };
    answer(QMessageBox::Yes);
    QCOMPARE(prompt.question(QStringLiteral("Discard changes"), QStringLiteral("Sure?"),
                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No),
             QUserPrompt::Yes);
    QCOMPARE(seenTitle, QStringLiteral("Discard changes"));
    answer(QMessageBox::No);
    QCOMPARE(prompt.question(QStringLiteral("Q"), QStringLiteral("?"), QUserPrompt::Yes | QUserPrompt::No,
                             QUserPrompt::No),
             QUserPrompt::No);
    answer(QMessageBox::Ok);
    prompt.warning(QStringLiteral("Palette warning!"), QStringLiteral("text"));
    QCOMPARE(seenTitle, QStringLiteral("Palette warning!"));

    // Asked while a save shows its progress, a box stands above the progress
    // box (it is that box's own), not behind it under the main window.
    QWidget window;
    prompt.setParentWidget(&window);
    window.show();
    QProgress progress(&window, false, QStringLiteral("Saving project..."), nullptr);
    bool goOn = true;
    progress.onProgress(0, 3, goOn);
    QVERIFY(progress.isVisible());
    QWidget *owner = nullptr;
    QTimer::singleShot(0, [&owner]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        owner = box->parentWidget();
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(prompt.question(QStringLiteral("Save as UTF-8"), QStringLiteral("?"),
                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No),
             QUserPrompt::No);
    QCOMPARE(owner, &progress);
}

void TestShell::questionsDuringASaveStayOnTop()
{
    m_env->prompt.reset();
    m_prompt = nullptr;
    QDialogPrompt prompt;
    QWidget window;
    prompt.setParentWidget(&window);
    window.show();
    bool goOn = true;
    // What the box in front looked like while the question was open.
    struct Seen {
        bool questionOnTop = false;
        bool progressShown = false;
    };
    const auto answerAfter = [](const std::function<void()> &meanwhile, QProgress *box, Seen *seen) {
        QTimer::singleShot(0, [meanwhile, progress = QPointer<QProgress>(box), seen]() {
            if (!progress)
                return;
            meanwhile();
            QMessageBox *box = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *found = qobject_cast<QMessageBox *>(w))
                    box = found;
            }
            seen->questionOnTop = box && box->isVisible() && QApplication::activeModalWidget() == box;
            seen->progressShown = progress->isVisible();
            if (box)
                box->button(QMessageBox::No)->click();
        });
    };
    const auto ask = [&prompt]() {
        return prompt.question(QStringLiteral("Save"), QStringLiteral("?"), QUserPrompt::Yes | QUserPrompt::No,
                               QUserPrompt::No);
    };

    // A save's first step arriving while a question is open: the progress
    // box, modal and newer, would take the input from the question. It waits
    // until the question is answered.
    {
        QProgress progress(&window, false, QStringLiteral("Saving project..."), nullptr);
        Seen seen;
        answerAfter([&]() { progress.onProgress(0, 3, goOn); }, &progress, &seen);
        QCOMPARE(ask(), QUserPrompt::No);
        QVERIFY(seen.questionOnTop);
        QVERIFY(!seen.progressShown);
        QVERIFY(progress.isVisible());
    }

    // A question owned by the progress box goes with it when the box goes:
    // the box stays while the question is open. A box that cannot be
    // cancelled never goes before its work is done.
    for (const bool cancellable : {false, true}) {
        QProgress progress(&window, cancellable, QStringLiteral("Saving project..."), nullptr);
        progress.onProgress(0, 3, goOn);
        QVERIFY(progress.isVisible());
        Seen seen;
        answerAfter([&]() { progress.close(); }, &progress, &seen);
        QCOMPARE(ask(), QUserPrompt::No);
        QVERIFY2(seen.questionOnTop, cancellable ? "cancellable" : "not cancellable");
        QVERIFY(seen.progressShown);
        QCOMPARE(progress.isVisible(), !cancellable);
        if (!cancellable) {
            QTest::keyClick(&progress, Qt::Key_Escape);
            QVERIFY(progress.isVisible());
        }
    }
}

namespace {

// Marks every text it translates, so that a text left untranslated shows.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("~") + QString::fromUtf8(source);
    }
};

// The title of the submenu of the menu titled menuTitle whose title is one of
// titles, the titles read without their mnemonics.
QString submenuTitle(QMainWindow *window, const QString &menuTitle, const QStringList &titles)
{
    for (QAction *m : window->menuBar()->actions()) {
        if (QTranslationUnit::withoutMnemonic(m->text()) != menuTitle || !m->menu())
            continue;
        for (QAction *a : m->menu()->actions())
            if (a->menu() && titles.contains(QTranslationUnit::withoutMnemonic(a->menu()->title())))
                return QTranslationUnit::withoutMnemonic(a->menu()->title());
    }
    return QString();
}

} // namespace

void TestShell::textsFollowTheLanguage()
{
    auto window = makeWindow();
    QInterface *c = window->controller();
    // Titled from the start, not only after a change of language.
    QCOMPARE(submenuTitle(window.get(), QStringLiteral("Project"), {"Open recent"}), QStringLiteral("Open recent"));
    QCOMPARE(submenuTitle(window.get(), QStringLiteral("View"), {"Zoom"}), QStringLiteral("Zoom"));
    QVERIFY(c->statusText(3).startsWith(QLatin1String("Project: Character")));

    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    QCoreApplication::processEvents();
    QCOMPARE(submenuTitle(window.get(), QStringLiteral("~Project"), {"~Open recent"}), QStringLiteral("~Open recent"));
    QCOMPARE(submenuTitle(window.get(), QStringLiteral("~View"), {"~Zoom"}), QStringLiteral("~Zoom"));
    QVERIFY2(c->statusText(3).startsWith(QLatin1String("~Project: ~Character")), qPrintable(c->statusText(3)));
    QCoreApplication::removeTranslator(&marking);
    QCoreApplication::processEvents();
    QVERIFY(c->statusText(3).startsWith(QLatin1String("Project: Character")));
}

// A new status text repaints its own field alone: not the bar, the other
// fields or the window under them, and nothing is laid out again.
void TestShell::aStatusTextRepaintsItsFieldAlone()
{
    auto window = makeWindow();
    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QInterface *c = window->controller();
    c->setStatusText(1, QStringLiteral("Line: 1, Column: 1"));
    QTest::qWait(20);
    QList<QLabel *> fields;
    for (QLabel *label : window->statusBar()->findChildren<QLabel *>()) {
        if (label->text() == c->statusText(1))
            fields.append(label);
    }
    QCOMPARE(fields.size(), 1);
    QLabel *field = fields.first();
    QVERIFY(field->width() > 100);

    struct Paints : QObject
    {
        QList<QObject *> painted;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted.append(watched);
            return false;
        }
    } paints;
    const QRect before = field->geometry();
    qApp->installEventFilter(&paints);
    c->setStatusText(1, QStringLiteral("Line: 12, Column: 40, Line count: 300"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&paints);
    QCOMPARE(field->text(), QStringLiteral("Line: 12, Column: 40, Line count: 300"));
    QVERIFY(paints.painted.contains(field));
    QVERIFY(!paints.painted.contains(window->statusBar()));
    QVERIFY(!paints.painted.contains(window.get()));
    for (QLabel *label : window->statusBar()->findChildren<QLabel *>())
        QVERIFY(label == field || !paints.painted.contains(label));
    QCOMPARE(field->geometry(), before);
}

void TestShell::switchingKeepsTheExtraBarsSharedButtons()
{
    auto window = makeWindow();
    window->show();
    QInterface *c = window->controller();
    QToolBar *bar = c->extraToolbar()->toolbar();
    const QToolbarInfo *extra = c->toolbarDefinition(QStringLiteral("extra"));
    QVERIFY(extra && !extra->actions.isEmpty() && extra->actions.first());
    const auto ownSeparators = [bar] {
        int n = 0;
        for (QAction *act : bar->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
            n += act->isSeparator() ? 1 : 0;
        return n;
    };
    // Text workspace, graphic workspace: the bar's own part leads both.
    c->editorAction(3)->trigger();
    c->editorAction(1)->trigger();
    const QList<QAction *> graphic = bar->actions();
    QVERIFY(graphic.contains(c->actions()->action(QStringLiteral("view_zoomin"))));
    QWidget *button = bar->widgetForAction(extra->actions.first());
    QVERIFY(button);
    const int separators = ownSeparators();
    for (int i = 0; i < 10; ++i) {
        c->editorAction(3)->trigger();
        QVERIFY(!bar->actions().contains(c->actions()->action(QStringLiteral("view_zoomin"))));
        QCOMPARE(bar->widgetForAction(extra->actions.first()), button);
        c->editorAction(1)->trigger();
    }
    QCOMPARE(bar->actions().size(), graphic.size());
    for (qsizetype i = 0; i < graphic.size(); ++i) {
        if (graphic.at(i)->isSeparator())
            QVERIFY(bar->actions().at(i)->isSeparator());
        else
            QCOMPARE(bar->actions().at(i), graphic.at(i));
    }
    QCOMPARE(bar->widgetForAction(extra->actions.first()), button);
    // The separators made for the workspaces' parts do not pile up.
    QCOMPARE(ownSeparators(), separators);
}

void TestShell::aSwitchLeavesTheWindowLaidOut()
{
    auto window = makeWindow();
    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QInterface *c = window->controller();
    QWidget *central = window->centralWidget();
    // Each step changes the panels, the workspace and the toolbars at once.
    for (int editor : {1, 3, 5, 4, 0, 2}) {
        c->editorAction(editor)->trigger();
        QVERIFY(window->layout()->isEnabled());
        QVERIFY(central->layout()->isEnabled());
        QInterfaceWorkspace *ws = c->workspace(c->currentWorkspaceIndex());
        QVERIFY(ws && ws->widget());
        QList<QWidget *> parts{ws->widget(), c->leftPanel(), c->rightPanel(), c->editorToolbar()->toolbar(),
                               c->extraToolbar()->toolbar(), c->mainToolbar()->toolbar(), central};
        QList<QRect> now;
        for (QWidget *part : parts)
            now.append(part->isVisible() ? part->geometry() : QRect());
        // Geometry as the switch left it is where the window's layouts put it.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        for (qsizetype i = 0; i < parts.size(); ++i)
            QCOMPARE(parts.at(i)->isVisible() ? parts.at(i)->geometry() : QRect(), now.at(i));
        QVERIFY(ws->widget()->width() > 200);
    }
    // A window resized while a workspace is hidden lays that one out when
    // it comes back.
    c->editorAction(3)->trigger();
    window->resize(1100, 760);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    c->editorAction(1)->trigger();
    QInterfaceWorkspace *ws = c->workspace(c->currentWorkspaceIndex());
    const QRect shown = ws->widget()->geometry();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(ws->widget()->geometry(), shown);
    QVERIFY(ws->widget()->geometry().right() < window->width());
}

void TestShell::aSwitchPaintsEachWidgetOnce()
{
    auto window = makeWindow();
    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QInterface *c = window->controller();
    struct Paints : QObject
    {
        QHash<QObject *, int> count;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++count[watched];
            return false;
        }
    } paints;
    // Between workspaces, and between editors of one workspace: the pages
    // shown (which fill their own ground) and what they hold are painted
    // with the window in one pass, none of them once more on its own.
    for (int editor : {1, 3, 5, 4, 0, 2}) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        paints.count.clear();
        qApp->installEventFilter(&paints);
        c->editorAction(editor)->trigger();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&paints);
        QCOMPARE(c->currentEditorIndex(), editor);
        QVERIFY(!paints.count.isEmpty());
        for (auto it = paints.count.cbegin(); it != paints.count.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 \"%2\" painted %3 times")
                                                     .arg(QLatin1String(it.key()->metaObject()->className()),
                                                          it.key()->objectName())
                                                     .arg(it.value())));
        QVERIFY(c->leftPanel()->updatesEnabled());
    }
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
