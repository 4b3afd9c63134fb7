// The states editor in the main window: state files in tabs (new, open,
// move, close, per-project memory), saving by the UTF-8 rule, the outline
// leading to its line, the variable usage log and the tools it opens.

#include "corpuscopy.h"
#include "filesizelimit.h"
#include "luasnippet.h"
#include "toolscriptfixture.h"
#include "core/qmugenmodel.h"
#include "editor/codeeditorinstall.h"
#include "editor/qtexteditor.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "find/findinstall.h"
#include "offsetviewer/offsetdlg.h"
#include "outline/qmugensyntaxhierarchy.h"
#include "palfx/palfxdlg.h"
#include "testeditors.h"
#include "qproject.h"
#include "sctrls/qsctrlmanager.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "shellenvironment.h"
#include "states/qstateseditor.h"
#include "states/sctrledit.h"
#include "states/vardlg.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "testpaths.h"
#include "text/qsyntaxprocessor.h"
#include "workspace/qtextworkspace.h"
#include "workspace/texteditorfactories.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// Runs `act` on the next modal dialog, once it is up.
void onModal(const std::function<void(QWidget *)> &act)
{
    // The timer is started before the call that opens the dialog, because that call blocks in the
    // dialog's own event loop and the timer fires inside it. When no modal widget is up yet, the
    // function starts itself again and waits for the next turn of the loop. Each use must
    // therefore be followed by a call that does open a dialog, or the waiting action stays armed
    // for whichever dialog comes next.
    QTimer::singleShot(0, [act] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            onModal(act);
            return;
        }
        // The action runs while the opening call is still blocked, so it has to accept, reject or
        // click the dialog away; otherwise that call does not return and the test stands still.
        act(w);
    });
}

// A state file whose StateDefs 200 (Punch) and 210 (Kick) set var(3), and
// 300 sets var(12) and fvar(2).
const char *const punchKick = "; Punch\n"
                              "[Statedef 200]\n"
                              "type = S\n"
                              "[State 200, 1]\n"
                              "type = VarSet\n"
                              "trigger1 = 1\n"
                              "var(3) = 1\n"
                              "; Kick\n"
                              "[Statedef 210]\n"
                              "type = S\n"
                              "[State 210, 1]\n"
                              "type = VarAdd\n"
                              "trigger1 = 1\n"
                              "v = 3\n"
                              "value = 2\n";
// No comment line stands above this StateDef, so it has no name to show: the log has to fall back
// to the bare number 300 even in the formats that print names.
const char *const third = "[Statedef 300]\n"
                          "[State 300, 1]\n"
                          "type = VarSet\n"
                          "trigger1 = 1\n"
                          "var(12) = 1\n"
                          "[State 300, 2]\n"
                          "type = VarSet\n"
                          "trigger1 = 1\n"
                          "fvar(2) = 1.5\n";

} // namespace

// QtTest runs the private slots in the order they are declared, with init() and cleanup() around
// each test and each data row. Every test thus starts with a new window and a project without
// state files, while m_dir lives as long as the test object, so files written by one test are
// still there for the next and need names of their own.
class TestStatesEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newMoveAndCloseTabs();
    void projectsKeepTheirTab();
    void projectWithoutStatesShowsNoOutline();
    void unreadableFileIsReported();
    void messagesLeadToTheirFile();
    void savingNewAndVersionedFiles();
    void outlineLeadsToItsLine();
    void variableLog_data();
    void variableLog();
    void toolsInsertAtTheCursor();
    void toolsOpenTheirDialogs();
    void variableOptions();
    void controllerShellMarksNoErrors();
    void templatesAreEditedInTheControllerWindow();
    void tabsOnKfm();
    void runUndoneByKeys_data();
    void runUndoneByKeys();
    void runUndoneWholeAfterALaterRun();

private:
    // The 4 is the slot in which init() registers the states editor. The cast gives null if
    // another editor sits there, which init() checks before a test goes on.
    QStatesEditor *states() const { return qobject_cast<QStatesEditor *>(m_c->editor(4)); }
    // The tab bar belongs to the text workspace and not to the states editor, so tests read the
    // tabs here and the files behind them from the project.
    QTabBar *tabs() const { return m_ws->tabBar(); }
    QSyntaxTextEditor *addText(const QString &text);

    // Declared ahead of the window because members are destroyed in reverse order: the window goes
    // first and the environment it ran in outlives it. cleanup() keeps to the same order.
    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
    // Both raw pointers are taken out of m_window by init() and are not cleared in cleanup(), so
    // they hold good only between the two.
    QInterface *m_c = nullptr;
    QTextWorkspace *m_ws = nullptr;
    QTemporaryDir m_dir;
};

void TestStatesEditor::init()
{
    // The environment is built before the window and released after it, so that the window's
    // construction already runs under the test's prompt and settings.
    m_env = std::make_unique<ShellEnvironment>();
    // The user's own templates go to the test's folder, never the real one.
    QMugenModel::setWritableFolder(m_dir.filePath(QStringLiteral("user")));
    installCodeEditor();
    QEditorFactories factories = testEditorFactories();
    addTextEditors(factories);
    // Puts the real states editor into slot 4 of the test's factories. This has to happen before
    // the window is made from them, as the window receives the factories in its constructor.
    factories.editors[4] = [](QEditorHost *host) { return new QStatesEditor(host); };
    factories.tools.append(installFind);
    m_window = std::make_unique<MainWindow>(factories, false);
    m_c = m_window->controller();
    m_ws = qobject_cast<QTextWorkspace *>(m_c->workspace(0));
    // A failure here makes QtTest skip the test function, so the tests can use these pointers
    // without checking them again.
    QVERIFY(m_ws && states() && m_c->project());
    m_window->resize(1100, 700);
}

void TestStatesEditor::cleanup()
{
    // The window is released first, while the environment is still there for whatever its
    // destruction touches.
    m_window.reset();
    m_env.reset();
    // The template editor and the writable folder are static settings that outlive the window, so
    // they are put back here, even when a test ended early on a failed check.
    QTextWorkspace::setTemplateEditor({});
    QMugenModel::setWritableFolder(QString());
}

// Adds a state file with the given text to the current project and returns it. clear() opens a new
// file in a tab of its own and makes it current, so document() right after it is the new file; the
// project keeps it, and calls made one after the other add files in that order.
QSyntaxTextEditor *TestStatesEditor::addText(const QString &text)
{
    states()->clear();
    QSyntaxTextEditor *file = states()->document();
    file->document->setPlainText(text);
    // Rebuilds the outline data at once, so a test can read StateDefs and variables straight away
    // without waiting for the event loop.
    file->updateHierarchy();
    return file;
}

void TestStatesEditor::newMoveAndCloseTabs()
{
    QProject *p = m_c->project();
    QCOMPARE(p->stateCount(), 0);
    states()->clear();
    // "States " is seven characters long, so mid(7) leaves the number: "States 4" gives 4. The
    // number is read and not assumed to be 1, because the count runs on through the whole program
    // and earlier tests may have used some.
    const int first = tabs()->tabText(0).mid(7).toInt();
    QVERIFY(first >= 1);
    states()->clear();
    states()->clear();
    QCOMPARE(m_c->currentEditorIndex(), 4);
    QCOMPARE(tabs()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(tabs()->tabText(i), QStringLiteral("States %1").arg(first + i));
        QCOMPARE(p->state(i)->title(), tabs()->tabText(i));
    }
    QCOMPARE(tabs()->currentIndex(), 2);
    QCOMPARE(states()->document(), p->state(2));
    QVERIFY(states()->action(QStringLiteral("st_palfx"))->isEnabled());

    // The outline keeps one selection model however often files switch.
    const auto selectionModels = [this] {
        // Counts the direct children only. A Qt item view makes a new selection model each time it
        // is given a model and does not delete the old one, so without care every switch of files
        // would leave one more behind.
        return states()->outlineView()->findChildren<QItemSelectionModel *>(QString(), Qt::FindDirectChildrenOnly).size();
    };
    const qsizetype before = selectionModels();
    // Walks the tabs 0, 1, 2, 0, 1, 2. The current tab is 2 at the start, so each of the six steps
    // is a real switch, and the walk ends on 2 again.
    for (int i = 0; i < 6; ++i)
        tabs()->setCurrentIndex(i % 3);
    QCOMPARE(selectionModels(), before);

    // Moving tab 0 to 2 moves the first file to the third place.
    QSyntaxTextEditor *a = p->state(0);
    QSyntaxTextEditor *b = p->state(1);
    QSyntaxTextEditor *c = p->state(2);
    // The project's list must follow the bar: a, b, c becomes b, c, a. Tabs and files are matched
    // by index, so a list left in the old order would show the wrong text under each title.
    tabs()->moveTab(0, 2);
    QCOMPARE(p->states, (QList<QSyntaxTextEditor *>{b, c, a}));
    QCOMPARE(tabs()->tabText(2), a->title());

    // A modified file asks first; No keeps the tab and the file.
    tabs()->setCurrentIndex(0);
    QCOMPARE(m_ws->editor()->document(), b->document);
    // Typed through the view, so the document counts as modified; that is what brings the star to
    // the tab and the question on closing.
    m_ws->editor()->insertPlainText(QStringLiteral("; edited"));
    QCOMPARE(tabs()->tabText(0), b->title() + QLatin1Char('*'));
    m_env->prompt->answers = {QUserPrompt::No};
    // The signal is emitted directly in place of a click on the tab's close button, so the test
    // does not depend on where the style draws it.
    emit tabs()->tabCloseRequested(0);
    QCOMPARE(m_env->prompt->count(QStringLiteral("question")), 1);
    QCOMPARE(p->stateCount(), 3);

    // Closing a tab before the current one shows the same file still; the
    // closed file's view is gone.
    tabs()->setCurrentIndex(2);
    // The list is now b, c, a with a shown at index 2. Closing c at index 1 moves a to index 1,
    // and the editor must stay with the file and not with the number. The QPointer turns null by
    // itself when c's view is deleted.
    QPointer<QTextEditor> closed = m_ws->viewOf(c->document);
    QVERIFY(closed);
    emit tabs()->tabCloseRequested(1);
    QCOMPARE(p->states, (QList<QSyntaxTextEditor *>{b, a}));
    QCOMPARE(states()->document(), a);
    QCOMPARE(m_ws->editor()->document(), a->document);
    QVERIFY(closed.isNull());

    m_env->prompt->answers = {QUserPrompt::Yes};
    // Index 0 is closed twice: first b, which is modified and takes the one Yes, then a, which has
    // moved up to 0 and has no edits to ask about.
    emit tabs()->tabCloseRequested(0);
    emit tabs()->tabCloseRequested(0);
    QCOMPARE(p->stateCount(), 0);
    QVERIFY(tabs()->isHidden());
    QVERIFY(m_ws->editor()->isReadOnly());
    // With no file left the editor stays in front without a document, so the tools that need one
    // must be disabled, while New remains the way back.
    QVERIFY(!states()->document());
    for (const char *name : {"st_var_list", "st_var_log", "st_palfx", "st_offset", "st_throw"})
        QVERIFY2(!states()->action(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(states()->action(QStringLiteral("st_new"))->isEnabled());

    // The other text editors may write again.
    m_c->setCurrentEditor(0);
    QVERIFY(!m_ws->editor()->isReadOnly());
}

void TestStatesEditor::projectsKeepTheirTab()
{
    QProject *first = m_c->project();
    states()->clear();
    states()->clear();
    // Leaves the first tab current, not the newest one, so that coming back to tab 0 shows a
    // remembered choice and not just the last file added.
    tabs()->setCurrentIndex(0);
    m_c->setCurrentEditor(0);
    m_c->setCurrentEditor(4);
    QCOMPARE(tabs()->currentIndex(), 0);
    QCOMPARE(states()->document(), first->state(0));

    // Another project starts on its own list; its first new file takes the
    // next number of the program's count.
    const int last = tabs()->tabText(1).mid(7).toInt();
    m_c->newProject(false);
    QVERIFY(m_c->project() != first);
    m_c->setCurrentEditor(4);
    QCOMPARE(tabs()->count(), 0);
    states()->clear();
    QCOMPARE(tabs()->tabText(0), QStringLiteral("States %1").arg(last + 1));

    // Goes back to the first project, which is at index 0. Its two files and its current tab must
    // be as they were, whatever was opened in the other project in between.
    m_c->projTabsChanged(0);
    QCOMPARE(m_c->project(), first);
    m_c->setCurrentEditor(4);
    QCOMPARE(tabs()->count(), 2);
    QCOMPARE(tabs()->currentIndex(), 0);
    QCOMPARE(m_ws->editor()->document(), first->state(0)->document);
}

void TestStatesEditor::projectWithoutStatesShowsNoOutline()
{
    REQUIRE_CORPUS();
    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    QProject *kfm = m_c->project();
    m_c->setCurrentEditor(4);
    QVERIFY(states()->outlineView()->model()->rowCount() > 10);
    // Another editor is in front when the new project is made, so the states editor has to renew
    // its outline and text on being entered again.
    m_c->setCurrentEditor(1);

    // A new project has no state file: neither the other project's outline
    // nor its text may stay on show.
    m_c->newProject(false);
    QCOMPARE(m_c->project()->stateCount(), 0);
    m_c->setCurrentEditor(4);
    QCOMPARE(tabs()->count(), 0);
    const QAbstractItemModel *model = states()->outlineView()->model();
    // Either no model or an empty one will do; what counts is that no row of the other project can
    // be seen or clicked.
    QVERIFY(!model || model->rowCount() == 0);
    for (int i = 0; i < kfm->stateCount(); ++i)
        QVERIFY(m_ws->editor()->document() != kfm->state(i)->document);
}

void TestStatesEditor::unreadableFileIsReported()
{
    QProject *p = m_c->project();
    const QString good = m_dir.filePath(QStringLiteral("good.cns"));
    QVERIFY(writeAll(good, "[Statedef 0]\ntype = S\n"));
    // The scripted prompt hands out one name for each open(): first a file that does not exist,
    // then a folder, which cannot be read as text, and last a good file.
    m_env->prompt->fileNames = {m_dir.filePath(QStringLiteral("missing.cns")), m_dir.path(), good};
    states()->open();
    states()->open();
    QCOMPARE(p->stateCount(), 0);
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 2);
    QVERIFY(m_env->prompt->shown.at(1).text.contains(QStringLiteral("missing.cns")));
    // Entry 0 is the first open dialog with its filter and entry 1 the warning that followed it,
    // since the prompt records everything it shows in order.
    QVERIFY(m_env->prompt->shown.at(0).text.contains(QStringLiteral("*.cns *.st")));

    states()->open();
    QCOMPARE(p->stateCount(), 1);
    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(tabs()->tabText(0), QStringLiteral("good.cns"));
    QCOMPARE(m_ws->editor()->toPlainText(), QStringLiteral("[Statedef 0]\ntype = S\n"));
    QVERIFY(!m_ws->editor()->isReadOnly());
}

void TestStatesEditor::messagesLeadToTheirFile()
{
    QProject *p = m_c->project();
    addText(QStringLiteral("[Statedef 1]\n"));
    addText(QStringLiteral("[Statedef 2]\ntype = S\n\n\n\nanim = 2\n"));
    m_c->setCurrentEditor(0);
    // What the issues window asks for: the second state file, line 5 from 0.
    m_c->navigateTo(FileST, 0, 2, 5);
    QCOMPARE(m_c->currentEditorIndex(), 4);
    QCOMPARE(tabs()->currentIndex(), 0);
    QCOMPARE(m_ws->editor()->document(), p->state(0)->document);
    m_c->navigateTo(FileST, 1, 2, 5);
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(m_ws->editor()->textCursor().blockNumber(), 5);
    QCOMPARE(m_ws->editor()->textCursor().positionInBlock(), 2);

    // A replace of all leaves the mark of unsaved text on the tab.
    p->state(1)->document->setModified(false);
    // Brings the tab's title up to date after the flag was cleared by hand. The title is checked
    // without a star first, so the star seen later can come only from the replace.
    states()->textChanged();
    QCOMPARE(tabs()->tabText(1), p->state(1)->title());
    states()->replace(QStringLiteral("anim"), QStringLiteral("ctrl"), QQuickFindOptions(), true);
    QVERIFY(m_ws->editor()->toPlainText().contains(QStringLiteral("ctrl = 2")));
    QCOMPARE(tabs()->tabText(1), p->state(1)->title() + QLatin1Char('*'));
}

void TestStatesEditor::savingNewAndVersionedFiles()
{
    QProject *p = m_c->project();
    ScriptedPrompt *prompt = m_env->prompt.get();
    states()->clear();
    m_ws->editor()->insertPlainText(QStringLiteral("[Statedef 5]\n"));
    // A new file has no file of its own: Save asks for a name. The DEF names
    // no engine version, so nothing is asked about UTF-8.
    const QString path = m_dir.filePath(QStringLiteral("new.st"));
    prompt->fileNames = {path};
    states()->save();
    QCOMPARE(prompt->count(QStringLiteral("save")), 1);
    QCOMPARE(prompt->count(QStringLiteral("question")), 0);
    // The editor holds plain line feeds and the file gets CR LF, so the bytes on disk differ from
    // the text in the view.
    QCOMPARE(readAll(path), QByteArray("[Statedef 5]\r\n"));
    QCOMPARE(p->state(0)->fileName(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(tabs()->tabText(0), QStringLiteral("new.st"));

    // Now it has: Save writes in place without asking.
    m_ws->editor()->insertPlainText(QStringLiteral("type = S\n"));
    QCOMPARE(tabs()->tabText(0), QStringLiteral("new.st*"));
    states()->save();
    QCOMPARE(prompt->count(QStringLiteral("save")), 1);
    QVERIFY(readAll(path).endsWith("type = S\r\n"));
    QCOMPARE(tabs()->tabText(0), QStringLiteral("new.st"));

    // A DEF with an engine version makes Save as ask.
    p->definitions->document->setPlainText(QStringLiteral("[Info]\nmugenversion = 1.1\n"));
    p->definitions->updateHierarchy();
    // The version is waited for and not read at once, because the question on saving depends on it
    // and it may be set only after the event loop has run.
    QTRY_VERIFY(p->definitions->version() != 0);
    prompt->fileNames = {m_dir.filePath(QStringLiteral("other.cns"))};
    prompt->answers = {QUserPrompt::Yes};
    states()->saveAs();
    QCOMPARE(prompt->count(QStringLiteral("question")), 1);
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("other.cns"))));
    // After Save as, the tab belongs to the new file, and later saves go there; the failing save
    // further down relies on this.
    QCOMPARE(tabs()->tabText(0), QStringLiteral("other.cns"));

    // A cancelled dialog writes nothing.
    prompt->fileNames.clear();
    states()->saveAs();
    QCOMPARE(prompt->count(QStringLiteral("question")), 1);

    // A save that fails (the disk full) is said, the file on disk stays as it
    // was and the tab stays marked unsaved.
    const QByteArray before = readAll(m_dir.filePath(QStringLiteral("other.cns")));
    m_ws->editor()->insertPlainText(QStringLiteral("; more\n"));
    {
        // The limit holds only inside this block. It has to be lifted before the checks that
        // follow and before other tests write files.
        FileSizeLimit full(4);
        states()->save();
    }
    QCOMPARE(prompt->count(QStringLiteral("critical")), 1);
    QCOMPARE(readAll(m_dir.filePath(QStringLiteral("other.cns"))), before);
    QCOMPARE(tabs()->tabText(0), QStringLiteral("other.cns*"));
}

void TestStatesEditor::outlineLeadsToItsLine()
{
    QString text;
    for (int i = 1; i < 39; ++i)
        text += QStringLiteral("; line %1\n").arg(i);
    text += QStringLiteral("\n[Statedef 40]\ntype = S\n");   // line 40
    for (int i = 42; i <= 300; ++i)
        text += QStringLiteral("; line %1\n").arg(i);
    m_window->show();
    // The view has to be on screen before the jump, since its scroll position and cursorRect()
    // depend on a real size and layout.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    addText(text);
    QTreeView *tree = states()->outlineView();
    QVERIFY(tree && tree->model());
    const QModelIndex row = tree->model()->index(0, 0);
    QCOMPARE(row.data().toString(), QStringLiteral("40"));
    QTextEditor *view = m_ws->editor();
    emit tree->clicked(row);
    QCOMPARE(view->textCursor().blockNumber(), 39);
    QCOMPARE(view->textCursor().block().text(), QStringLiteral("[Statedef 40]"));
    // At the top of the view: the first line shown is the one before none.
    QVERIFY2(view->cursorRect().top() < view->fontMetrics().height(), "the line is not at the top");

    // The variables' view leads to the StateDef that uses a variable.
    view->moveCursor(QTextCursor::End);
    // True switches the outline from StateDefs to variables, whose first group is "Integer"; false
    // switches it back, and the first row is "40" again.
    states()->varList(true);
    QCOMPARE(states()->outlineView()->model()->index(0, 0).data().toString(), QStringLiteral("Integer"));
    states()->varList(false);
    QCOMPARE(states()->outlineView()->model()->index(0, 0).data().toString(), QStringLiteral("40"));
}

void TestStatesEditor::variableLog_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("onlyUsed");
    QTest::addColumn<bool>("sameLine");
    QTest::addColumn<bool>("integers");
    QTest::addColumn<bool>("floats");
    QTest::addColumn<QString>("log");
    const QString intHead = QStringLiteral(";---------------------- Integer variable list ----------------------\n\n");
    const QString floatHead = QStringLiteral(";---------------------- Float variable list ----------------------\n\n");
    // var(3) is set once as var(3) = 1 and once as v = 3 with a value, and both spellings must end
    // up in one line. The space before the shorter name lines up the := of one-digit and two-digit
    // numbers.
    QTest::newRow("numbers") << 0 << true << true << true << false
                             << intHead + "; var(3):= 200, 210\n;var(12):= 300\n\n";
    // The names come from the comment above each StateDef. State 300 has none, so its number
    // stands in.
    QTest::newRow("names") << 1 << true << true << true << false
                           << intHead + "; var(3):= Punch, Kick\n;var(12):= 300\n\n";
    QTest::newRow("whole titles") << 2 << true << true << true << false
                                  << intHead + "; var(3):= 200 - Punch, 210 - Kick\n;var(12):= 300\n\n";
    // The second number goes on a line of its own below the first: "; var(3):= " is 11 characters
    // long, and so are the semicolon and the ten spaces before 210.
    QTest::newRow("one per line") << 0 << true << false << true << false
                                  << intHead + "; var(3):= 200\n;          210\n;var(12):= 300\n\n";
    QTest::newRow("floats") << 0 << true << true << false << true << floatHead + "; fvar(2):= 300\n\n";
    // With both kinds switched off not even a heading is written, so the result is an empty
    // string.
    QTest::newRow("neither") << 0 << true << true << false << false << QString();
}

void TestStatesEditor::variableLog()
{
    QFETCH(int, format);
    QFETCH(bool, onlyUsed);
    QFETCH(bool, sameLine);
    QFETCH(bool, integers);
    QFETCH(bool, floats);
    QFETCH(QString, log);
    QProject *p = m_c->project();
    addText(QString::fromLatin1(punchKick));
    addText(QString::fromLatin1(third));
    VarDlg::Values options;
    options.format = uchar(format);
    options.onlyUsed = onlyUsed;
    options.sameLine = sameLine;
    options.integers = integers;
    options.floats = floats;
    // Called without a dialog, on the list of all state files: var(3) comes from the first file
    // and var(12) from the second, so the log covers the whole project and not just the file
    // shown.
    QCOMPARE(QStatesEditor::variableLog(p->states, options), log);
}

void TestStatesEditor::toolsInsertAtTheCursor()
{
    QProject *p = m_c->project();
    addText(QString::fromLatin1(punchKick));
    QTextEditor *view = m_ws->editor();
    view->moveCursor(QTextCursor::End);

    // Every variable gets a line when not only the used ones are asked for;
    // the := of var(10) lines up with that of var(9).
    onModal([](QWidget *w) {
        auto *dialog = qobject_cast<VarDlg *>(w);
        QVERIFY(dialog);
        // The check boxes are found by their order in the dialog: first the used ones only, third
        // the floats. Adding or moving a box there changes what these lines switch off. The other
        // options keep their defaults, so states are listed by number on one line.
        dialog->findChild<QCheckBox *>()->setChecked(false);   // "Only used variables"
        const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
        boxes.at(2)->setChecked(false);                       // "Float"
        dialog->accept();
    });
    states()->varLog();
    QString text = view->toPlainText();
    // var(4) is not used in the text, so its line ends right after the := and a space.
    QVERIFY(text.contains(QStringLiteral("; var(3):= 200, 210\n; var(4):= \n")));
    QVERIFY(text.contains(QStringLiteral("; var(9):= \n;var(10):= \n")));
    QVERIFY(!text.contains(QStringLiteral("Float variable list")));
    // The whole log is one undo step.
    view->undo();
    QCOMPARE(view->toPlainText(), QString::fromLatin1(punchKick));

    onModal([](QWidget *w) {
        auto *dialog = qobject_cast<PalFXDlg *>(w);
        QVERIFY(dialog);
        // Only these boxes are set; the rest of the expected text comes from the dialog's
        // defaults. The period becomes the fourth number of sinadd, hence "0,0,0,60" with the
        // three amounts left at 0.
        const std::pair<const char *, int> values[] = {{"addR", 10}, {"addG", 20}, {"addB", 30},
                                                       {"period", 60}, {"color", 256}};
        for (const auto &v : values)
            dialog->findChild<QSpinBox *>(QString::fromLatin1(v.first))->setValue(v.second);
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
    });
    // The undo above may have left the cursor elsewhere, and the check that follows looks at the
    // end of the text.
    view->moveCursor(QTextCursor::End);
    states()->palFXEditor();
    QVERIFY(view->toPlainText().endsWith(QStringLiteral("[State 0, PalFXWiz]\ntype = PalFX\ntrigger1 = \ntime = \n"
                                                         "add = 10,20,30\nmul = 256,256,256\nsinadd = 0,0,0,60\n"
                                                         "invertall = 0\ncolor = 256\n")));

    // A cancelled dialog leaves the text alone.
    const QString before = view->toPlainText();
    onModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    states()->varLog();
    onModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    states()->palFXEditor();
    QCOMPARE(view->toPlainText(), before);
    QCOMPARE(p->stateCount(), 1);
}

void TestStatesEditor::toolsOpenTheirDialogs()
{
    states()->clear();
    QString shown;
    // The result can be kept in a local by reference, because trigger() returns only after the
    // dialog was closed and so after this action has run.
    onModal([&shown](QWidget *w) {
        shown = QString::fromLatin1(w->metaObject()->className());
        qobject_cast<QDialog *>(w)->reject();
    });
    states()->action(QStringLiteral("st_offset"))->trigger();
    QCOMPARE(shown, QStringLiteral("OffsetDlg"));

    const QString before = m_ws->editor()->toPlainText();
    // No throw creator is installed at this point, so the tool only shows a message that speaks of
    // the script and leaves the text alone.
    states()->action(QStringLiteral("st_throw"))->trigger();
    QCOMPARE(m_env->prompt->count(QStringLiteral("information")), 1);
    QVERIFY(m_env->prompt->shown.last().text.contains(QStringLiteral("script")));
    QCOMPARE(m_ws->editor()->toPlainText(), before);

    // With the throw creator installed, its text goes in below the cursor as
    // one undo step; an empty text inserts nothing.
    QStatesEditor::setThrowCreator([](QWidget *, QProject *) { return QString(); });
    states()->action(QStringLiteral("st_throw"))->trigger();
    QCOMPARE(m_ws->editor()->toPlainText(), before);
    QStatesEditor::setThrowCreator(
        [](QWidget *, QProject *) { return QStringLiteral("[Statedef 900]\ntype = S\n"); });
    states()->action(QStringLiteral("st_throw"))->trigger();
    QStatesEditor::setThrowCreator(nullptr);
    QVERIFY(m_ws->editor()->toPlainText().contains(QStringLiteral("[Statedef 900]\ntype = S")));
    m_ws->editor()->document()->undo();
    QCOMPARE(m_ws->editor()->toPlainText(), before);

    // The throw is whole states: they go in on lines of their own after the
    // state (or the constants) the cursor is in, never inside a line or a
    // group, and ahead of the next state's title comment.
    QTextEditor *view = m_ws->editor();
    const QString constants = QStringLiteral("[Data]\nlife = 1000\nattack = 101\n\n[Size]\nxscale = 1\n\n"
                                             "; Stand\n[Statedef 0]\ntype = S\n\n[State 0, 1]\ntype = Null\n"
                                             "trigger1 = 1\n\n; Walk\n[Statedef 20]\ntype = S\n");
    QStatesEditor::setThrowCreator([](QWidget *, QProject *) { return QStringLiteral("[Statedef 900]\ntype = S\n"); });
    // Each pair is a piece of the text, behind which the cursor is set, and what must then be
    // found. "attack = 1" stops inside "attack = 101", and the new state goes behind [Size], after
    // all the constants. The second stops in a controller of state 0 and goes behind that whole
    // state, before "; Walk". The third is in the last state, so the new one goes to the end.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("attack = 1"),
         QStringLiteral("[Data]\nlife = 1000\nattack = 101\n\n[Size]\nxscale = 1\n\n[Statedef 900]\ntype = S\n\n"
                        "; Stand\n[Statedef 0]")},
        {QStringLiteral("[State 0, 1]\nty"),
         QStringLiteral("trigger1 = 1\n\n[Statedef 900]\ntype = S\n\n; Walk\n[Statedef 20]\ntype = S\n")},
        {QStringLiteral("[Statedef 20]\nty"), QStringLiteral("; Walk\n[Statedef 20]\ntype = S\n\n[Statedef 900]\ntype = S\n")},
    };
    for (const auto &[where, expected] : cases) {
        view->setPlainText(constants);
        QTextCursor cursor(view->document());
        // The cursor goes right behind the first place where the piece is found, which for all
        // three is in the middle of a line.
        cursor.setPosition(int(constants.indexOf(where) + where.size()));
        view->setTextCursor(cursor);
        states()->action(QStringLiteral("st_throw"))->trigger();
        const QString text = view->toPlainText();
        QVERIFY2(text.contains(expected), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("[Statedef 900]")), 1);
        // The number must still be in one piece, though the cursor stood between its digits.
        QVERIFY(text.contains(QStringLiteral("attack = 101\n")));
        // The cursor moves to the header of the inserted state, so the user sees the new text even
        // when it went in far from where they were.
        QCOMPARE(view->textCursor().block().text(), QStringLiteral("[Statedef 900]"));
    }
    // Without a line end at the end of the text, the states still start a line.
    view->setPlainText(QStringLiteral("[Statedef 20]\ntype = S"));
    states()->action(QStringLiteral("st_throw"))->trigger();
    // The missing line end is added first, then an empty line, so the header does not get stuck to
    // "type = S".
    QCOMPARE(view->toPlainText(), QStringLiteral("[Statedef 20]\ntype = S\n\n[Statedef 900]\ntype = S\n"));
    QStatesEditor::setThrowCreator(nullptr);
}

void TestStatesEditor::variableOptions()
{
    VarDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
    VarDlg::Values v = dialog.values();
    QCOMPARE(v.format, uchar(0));
    QVERIFY(v.onlyUsed && v.sameLine && v.integers && v.floats);
    const QList<QRadioButton *> radios = dialog.findChildren<QRadioButton *>();
    QCOMPARE(radios.size(), 3);
    // Radio buttons of one group exclude each other, so checking the third clears the default, and
    // the format is the button's place: 2.
    radios.at(2)->setChecked(true);
    // All four options are on by default, so turning each box over must give four times off; a box
    // not read by values() would show up here.
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        box->setChecked(!box->isChecked());
    v = dialog.values();
    QCOMPARE(v.format, uchar(2));
    QVERIFY(!v.onlyUsed && !v.sameLine && !v.integers && !v.floats);
}

void TestStatesEditor::controllerShellMarksNoErrors()
{
    // The text is wrong on purpose, with an unknown controller type and an open bracket, so an
    // editor that checks its lines would have something to mark.
    SCtrlEdit dialog(nullptr, QStringLiteral("[State ]\ntype = NoSuchController\nfoo = (\n"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("State controller"));
    QCOMPARE(dialog.size(), QSize(393, 342));
    QCOMPARE(dialog.editor()->toPlainText(), QStringLiteral("[State ]\ntype = NoSuchController\nfoo = (\n"));
    // Highlighted, yet no line carries an error mark.
    for (QTextBlock b = dialog.editor()->document()->begin(); b.isValid(); b = b.next()) {
        // An error mark is an underline in a line's formats. Colours may be there, but no range
        // may carry an underline.
        for (const QTextLayout::FormatRange &range : QMugenSyntaxProcessor::lineFormats(b))
            QVERIFY(range.format.underlineStyle() == QTextCharFormat::NoUnderline);
    }
    // In this dialog pushButton_2 accepts and pushButton rejects; the template test below uses the
    // same two names.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    SCtrlEdit other(nullptr, QString());
    other.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QCOMPARE(other.result(), int(QDialog::Rejected));
}

void TestStatesEditor::templatesAreEditedInTheControllerWindow()
{
    QTextWorkspace::setTemplateEditor(&SCtrlEdit::edit);
    QSCtrlManager *templates = m_ws->sctrls();
    // The folder is the one init() set inside m_dir. It is created here, because the template is
    // to be saved into it under this name.
    const QString path = templates->writableFolder() + QStringLiteral("/Mine.sctrl");
    QVERIFY(QDir().mkpath(templates->writableFolder()));
    // Set before any controller window is made, so that the window can pick it up when it opens;
    // the test checks this after the first OK.
    setting(QStringLiteral("code_line_numbers")) = true;

    // Script the window: check what it shows, then type and answer.
    QString shown;
    bool numbered = false;
    auto answer = [&](const QString &typed, bool ok) {
        // The typed text and the answer are captured by value, since the action runs after
        // answer() has returned. What it reports goes by reference into locals that live until the
        // end of the test.
        onModal([&shown, &numbered, typed, ok](QWidget *w) {
            auto *window = qobject_cast<SCtrlEdit *>(w);
            // An unexpected dialog is closed, so the test fails on its comparisons instead of
            // waiting forever in that dialog.
            if (!window) {
                w->close();
                return;
            }
            shown = window->editor()->toPlainText();
            numbered = window->editor()->lineNumbersVisible;
            window->editor()->moveCursor(QTextCursor::End);
            window->editor()->insertPlainText(typed);
            if (ok)
                window->grab().save(screenshotFolder() + QStringLiteral("/sctrledit.png"));
            window->findChild<QPushButton *>(ok ? QStringLiteral("pushButton_2") : QStringLiteral("pushButton"))->click();
        });
    };
    auto fileText = [&path] {
        QFile file(path);
        // A file that cannot be opened gives an empty string, which matches none of the expected
        // texts.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    // Cancelling a new template asks for no file name and writes nothing.
    answer(QStringLiteral("Null"), false);
    m_ws->sCtrlNew();
    QCOMPARE(shown, QStringLiteral("[State ]\ntype = "));
    QCOMPARE(m_env->prompt->count(QStringLiteral("save")), 0);
    QVERIFY(!QFile::exists(path));

    // OK asks for the name, writes what was typed and lists the template.
    m_env->prompt->fileNames = {path};
    // The window starts with "[State ]\ntype = " and the typed word goes to its end, which gives
    // "type = Null" in the file.
    answer(QStringLiteral("Null"), true);
    m_ws->sCtrlNew();
    QVERIFY(numbered);
    QCOMPARE(m_env->prompt->count(QStringLiteral("save")), 1);
    QCOMPARE(m_env->prompt->shown.last().text, QStringLiteral("State controller (*.sctrl)"));
    QCOMPARE(fileText(), QStringLiteral("[State ]\ntype = Null"));
    // The template is listed under its file name without the ending, so Mine.sctrl is found as
    // "Mine".
    const int row = templates->rowOf(QStringLiteral("Mine"));
    QVERIFY(row >= 0);

    // Editing the selected template starts from its file; Cancel keeps it,
    // OK writes the changed text back.
    m_ws->selectSCtrl(templates->index(row));
    // The same line is typed twice, first with Cancel and then with OK. If the cancelled text were
    // kept anywhere, the file would hold the trigger line twice at the end.
    answer(QStringLiteral("\ntrigger1 = 1"), false);
    m_ws->sCtrlEdit();
    QCOMPARE(shown, QStringLiteral("[State ]\ntype = Null"));
    QCOMPARE(fileText(), QStringLiteral("[State ]\ntype = Null"));
    answer(QStringLiteral("\ntrigger1 = 1"), true);
    m_ws->sCtrlEdit();
    QCOMPARE(fileText(), QStringLiteral("[State ]\ntype = Null\ntrigger1 = 1"));
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 0);
}

void TestStatesEditor::tabsOnKfm()
{
    REQUIRE_CORPUS();
    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    QProject *kfm = m_c->project();
    m_c->setCurrentEditor(4);
    QCOMPARE(tabs()->count(), kfm->stateCount());
    QVERIFY(kfm->stateCount() >= 2);
    tabs()->setCurrentIndex(1);
    QCOMPARE(m_ws->editor()->document(), kfm->state(1)->document);
    QVERIFY(states()->outlineView()->model()->rowCount() > 10);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Gives the window a moment to paint before the picture is taken. The picture is only stored
    // for looking at and is not compared.
    QTest::qWait(50);
    m_window->grab().save(screenshotFolder() + QStringLiteral("/stateseditor_kfm.png"));
}

void TestStatesEditor::runUndoneByKeys_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("settle");
    QTest::addColumn<QString>("error");
    // States are counted from 0 in the script as in the project. The doubled backslash passes \n
    // on to Lua, which turns it into the line end.
    const QString both = QStringLiteral("local p = project()\n"
                                        "p:states(0):insertText('; run in kfm\\n')\n"
                                        "p:states(1):insertText('; run in common\\n')\n");
    // The settled column decides whether the event loop runs between the script and the first key,
    // so undo is tried both before and after any delayed work of the window.
    QTest::newRow("both files, the window settled") << both << true << QString();
    QTest::newRow("both files, right after the run") << both << false << QString();
    // The error comes after both insertions. They stay in the texts, and must go back in one step
    // just as after a run that ended well.
    QTest::newRow("both files, a failed run")
        << both + QStringLiteral("error('broke off')") << true << QStringLiteral("broke off");
    // The shown file has no edit from this run, yet Undo typed in it must still reach the other
    // one.
    QTest::newRow("only the file not shown")
        << QStringLiteral("project():states(1):insertText('; run in common\\n')") << true << QString();
}

// A script run's step over several state files goes back, and comes again,
// in all of them through the keys typed in the text shown, as through the
// Edit menu; the files' tabs follow. Typing keeps its own undo.
void TestStatesEditor::runUndoneByKeys()
{
    QFETCH(QString, code);
    QFETCH(bool, settle);
    QFETCH(QString, error);
    REQUIRE_CORPUS();
    // The project is opened from a copy, so the edits made here belong to files of the test's own.
    // The copy has to live as long as the project is in use.
    CorpusCopy copy(QStringLiteral("kfm"));
    QVERIFY(m_c->openProject(copy.filePath(QStringLiteral("kfm.def"))));
    QProject *kfm = m_c->project();
    QCOMPARE(kfm->stateCount(), 2);
    m_c->setCurrentEditor(4);
    tabs()->setCurrentIndex(0);
    m_window->show();
    m_window->activateWindow();
    // Key events go to the focused widget of the active window, so both are waited for before the
    // first key is sent.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTextEditor *view = m_ws->editor();
    QCOMPARE(view->document(), kfm->state(0)->document);
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    const QStringList before = {kfm->state(0)->text(), kfm->state(1)->text()};
    const auto texts = [kfm]() { return QStringList({kfm->state(0)->text(), kfm->state(1)->text()}); };
    const auto marks = [this]() { return QStringList({tabs()->tabText(0), tabs()->tabText(1)}); };
    const QStringList clean = marks();
    QCOMPARE(clean, QStringList({QStringLiteral("kfm.cns"), QStringLiteral("common1.cns")}));

    CurrentScriptProject projects;
    projects.current = kfm;
    // The script side gets a pointer to a local object, so it is set back to null as soon as the
    // run is over.
    setScriptProjects(&projects);
    verifySnippetResult(runSnippet(code), error);
    setScriptProjects(nullptr);
    if (settle)
        QTest::qWait(100);
    const QStringList after = texts();
    QVERIFY(after.at(1) != before.at(1));
    // Worked out from the texts, because one data row leaves the shown file alone; its tab must
    // then have no star.
    const bool shownEdited = after.at(0) != before.at(0);
    const QStringList edited = {shownEdited ? QStringLiteral("kfm.cns*") : QStringLiteral("kfm.cns"),
                                QStringLiteral("common1.cns*")};
    QCOMPARE(marks(), edited);

    // The key goes to whichever widget has the focus, not to a fixed view, so a focus lost through
    // undo or redo is noticed. A failed check in here leaves only this helper, but still counts as
    // a failure of the test.
    const auto press = [](int key, Qt::KeyboardModifiers modifiers) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(qobject_cast<QTextEditor *>(focused));
        QTest::keyClick(focused, key, modifiers);
    };
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(texts(), before);
    // Undo must bring back the unmodified state too, not only the text, as the stars on the tabs
    // depend on it.
    QVERIFY(!kfm->state(0)->isModified() && !kfm->state(1)->isModified());
    QCOMPARE(marks(), clean);
    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(texts(), after);
    QCOMPARE(marks(), edited);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(texts(), before);
    // Ctrl+Shift+Z has to redo just like Ctrl+Y, again in both files.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(texts(), after);
    QCOMPARE(marks(), edited);

    // A key typed after the run is the shown file's own step.
    QTest::keyClick(view, Qt::Key_X);
    QCOMPARE(kfm->state(0)->text().size(), after.at(0).size() + 1);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(texts(), after);
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 0);
}

// A run over both state files, then a second run over the one not shown:
// from the file shown, Undo takes the second run back, the next Undo the
// first in both files (whose one was brought back where the first run left
// it), and Redo does them again in the same order.
void TestStatesEditor::runUndoneWholeAfterALaterRun()
{
    REQUIRE_CORPUS();
    CorpusCopy copy(QStringLiteral("kfm"));
    QVERIFY(m_c->openProject(copy.filePath(QStringLiteral("kfm.def"))));
    QProject *kfm = m_c->project();
    QCOMPARE(kfm->stateCount(), 2);
    m_c->setCurrentEditor(4);
    tabs()->setCurrentIndex(0);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTextEditor *view = m_ws->editor();
    QCOMPARE(view->document(), kfm->state(0)->document);
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    const auto texts = [kfm]() { return QStringList({kfm->state(0)->text(), kfm->state(1)->text()}); };
    const QStringList before = texts();

    CurrentScriptProject projects;
    projects.current = kfm;
    setScriptProjects(&projects);
    verifySnippetResult(runSnippet(QStringLiteral("local p = project()\n"
                                                  "p:states(0):insertText('; first run in kfm\\n')\n"
                                                  "p:states(1):insertText('; first run in common\\n')\n")),
                        QString());
    const QStringList first = texts();
    verifySnippetResult(runSnippet(QStringLiteral("project():states(1):insertText('; second run\\n')")), QString());
    setScriptProjects(nullptr);
    const QStringList second = texts();
    // The second run touches only the file that is not shown, so the shown text must be the same
    // after both runs.
    QCOMPARE(second.at(0), first.at(0));
    QVERIFY(first.at(0) != before.at(0) && first.at(1) != before.at(1) && second.at(1) != first.at(1));

    const auto press = [](int key, Qt::KeyboardModifiers modifiers) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(qobject_cast<QTextEditor *>(focused));
        QTest::keyClick(focused, key, modifiers);
    };
    // The texts go from second to first to before, one step for each key press, though the shown
    // file has no part in the later run.
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(texts(), first);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(texts(), before);
    QVERIFY(!kfm->state(0)->isModified() && !kfm->state(1)->isModified());
    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(texts(), first);
    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(texts(), second);
    // Through the Edit menu the same, and once more after that round.
    QAction *undo = m_c->actions()->action(QStringLiteral("edit_undo"));
    undo->trigger();
    undo->trigger();
    QCOMPARE(texts(), before);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(texts(), second);

    // Once the other file holds an edit of its own where the first run left
    // it, that run's step is no longer whole: an Undo there stays the file's own.
    press(Qt::Key_Z, Qt::ControlModifier);
    // The edit is made through a cursor on the document itself, so the other file gets a step of
    // its own while the first file stays shown and keeps the focus.
    QTextCursor end(kfm->state(1)->document);
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("; typed"));
    const QStringList typed = texts();
    press(Qt::Key_Z, Qt::ControlModifier);
    // Only the other file is compared: its typed text must survive an Undo made in the shown file.
    // The shown file's own text is left open here.
    QCOMPARE(texts().at(1), typed.at(1));
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 0);
}

// Supplies a main() with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestStatesEditor)
#include "tst_stateseditor.moc"
