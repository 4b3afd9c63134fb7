// The definitions and commands editors in the shell, and the encoding
// dialog that the text workspace asks for a code page.
#include "actions/qactionmanager.h"
#include "commands/qcommandseditor.h"
#include "core/qmessages.h"
#include "core/qmugenmodel.h"
#include "core/qtextcodeclist.h"
#include "definitions/qdefinitionseditor.h"
#include "editor/codeeditorinstall.h"
#include "editor/qtexteditor.h"
#include "encoding/encdlg.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "find/findinstall.h"
#include "luasnippet.h"
#include "organizer/qorganizereditor.h"
#include "testeditors.h"
#include "qproject.h"
#include "shell/mainwindow.h"
#include "shellenvironment.h"
#include "states/qstateseditor.h"
#include "testpaths.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"
#include "toolscriptfixture.h"
#include "workspace/qtextworkspace.h"
#include "workspace/texteditorfactories.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// A character whose [Arcade] group starts on line 40, with enough text below
// for that line to reach the top of the view. mugenversion names an engine
// that reads UTF-8 unless withVersion is false.
QByteArray defText(bool withVersion)
{
    QByteArray text = "[Info]\r\nname = \"Tester\"\r\ndisplayname = \"Tester\"\r\n";
    if (withVersion)
        text += "mugenversion = 1.0\r\n";
    text += "[Files]\r\ncmd = test.cmd\r\n";
    int line = withVersion ? 7 : 6;
    for (; line < 40; ++line)
        text += "; padding\r\n";
    text += "[Arcade]\r\n";
    for (int i = 0; i < 120; ++i)
        text += "; more\r\n";
    return text;
}

const QByteArray cmdText = "[Command]\r\nname = \"first\"\r\ncommand = ~D, DF, F, x\r\ntime = 15\r\n\r\n"
                           "; padding\r\n; padding\r\n"
                           "[Command]\r\nname = \"second\"\r\ncommand = a\r\ntime = 1\r\n";

} // namespace

class TestTextEditors : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void outlineLeadsToTheLine();
    void outlineFollowsTheCursor();
    void applyingOptionsKeepsTheOutline();
    void organizerLeadsToTheCommand();
    void switchingKeepsEachTextsPlace();
    void openSaveAndSaveAs();
    void saveAsAsksUtf8OnlyForVersionedContent();
    void failedReadsAndWritesAreReported();
    void encodingDialog();
    void workspaceTakesTheChosenCodePage();
    void syntaxErrorCountFollowsTheVersion();
    void uniqueCommandsFollowRunsAndUndo();

private:
    void openFixture(bool withVersion);
    QTextEditor *view() const { return m_ws->editor(); }

    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    QInterface *m_c = nullptr;
    QTextWorkspace *m_ws = nullptr;
    QProject *m_project = nullptr;
};

void TestTextEditors::init()
{
    m_env = std::make_unique<ShellEnvironment>();
    installCodeEditor();
    QEditorFactories factories = testEditorFactories();
    addTextEditors(factories);
    factories.editors[0] = [](QEditorHost *host) { return new QDefinitionsEditor(host); };
    factories.editors[3] = [](QEditorHost *host) { return new QCommandsEditor(host); };
    factories.editors[4] = [](QEditorHost *host) { return new QStatesEditor(host); };
    factories.extraEditors[0] = [](QEditorHost *host) { return new QOrganizerEditor(host); };
    factories.tools.append(installFind);
    m_window = std::make_unique<MainWindow>(factories, false);
    m_c = m_window->controller();
    m_ws = qobject_cast<QTextWorkspace *>(m_c->workspace(0));
    QVERIFY(m_ws);
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestTextEditors::cleanup()
{
    QTextWorkspace::setCodePageAsker({});
    m_project = nullptr;
    m_window.reset();
    m_env.reset();
    m_dir.reset();
}

void TestTextEditors::openFixture(bool withVersion)
{
    QVERIFY(writeAll(m_dir->filePath(QStringLiteral("test.def")), defText(withVersion)));
    QVERIFY(writeAll(m_dir->filePath(QStringLiteral("test.cmd")), cmdText));
    QVERIFY(m_c->openProject(m_dir->filePath(QStringLiteral("test.def"))));
    m_project = m_c->project();
    QVERIFY(m_project && m_project->definitions && m_project->commands);
    QCOMPARE(m_project->commands->count(), 2u);
    m_window->resize(1100, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Options > Apply gives every text its font and colours again; its outline
// is not read anew for that, so the tree keeps what the user opened and
// where it stood.
void TestTextEditors::applyingOptionsKeepsTheOutline()
{
    openFixture(true);
    m_c->setCurrentEditor(0);
    auto *editor = qobject_cast<QDefinitionsEditor *>(m_c->editor(0));
    QVERIFY(editor && editor->outlineView());
    QTreeView *tree = editor->outlineView();
    QSyntaxHierarchy *outline = m_project->definitions->processor()->hierarchy();
    QCOMPARE(tree->model(), outline);
    const QModelIndex info = outline->index(0, 0);
    QVERIFY(outline->rowCount(info) > 0);
    tree->expand(info);
    const int scroll = tree->verticalScrollBar()->value();
    QSignalSpy removed(outline, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(outline, &QAbstractItemModel::modelReset);
    m_c->applyConfig();
    // Past the pause after which a changed text's outline is read again.
    QTest::qWait(1600);
    QCoreApplication::processEvents();
    QCOMPARE(removed.count(), 0);
    QCOMPARE(reset.count(), 0);
    QVERIFY(tree->isExpanded(outline->index(0, 0)));
    QCOMPARE(tree->verticalScrollBar()->value(), scroll);
}

void TestTextEditors::outlineLeadsToTheLine()
{
    openFixture(true);
    m_c->setCurrentEditor(0);
    auto *editor = qobject_cast<QDefinitionsEditor *>(m_c->editor(0));
    QVERIFY(editor && editor->outlineView());
    QSyntaxHierarchy *outline = m_project->definitions->processor()->hierarchy();
    QCOMPARE(editor->outlineView()->model(), outline);
    const QModelIndex arcade = outline->indexForLine(39);
    QVERIFY(arcade.isValid());
    QCOMPARE(outline->lineNumber(arcade), 40);

    // The tree's click is what the user does.
    emit editor->outlineView()->clicked(arcade);
    QCOMPARE(view()->textCursor().blockNumber(), 39);
    QCOMPARE(view()->textCursor().block().text(), QStringLiteral("[Arcade]"));
    // At the top of the view: the line's rectangle starts in the first row.
    QVERIFY2(view()->cursorRect().top() < view()->fontMetrics().height(),
             qPrintable(QString::number(view()->cursorRect().top())));

    QTest::qWait(30);
    m_window->grab().save(screenshotFolder() + QStringLiteral("/definitionseditor.png"));

    // The outline's first entry is line 1, the editor's block 0.
    emit editor->outlineView()->activated(outline->index(0, 0));
    QCOMPARE(view()->textCursor().blockNumber(), 0);

    // Inactive, a click leads nowhere.
    m_c->setCurrentEditor(3);
    const int before = view()->textCursor().blockNumber();
    editor->viewSelItem(arcade);
    QCOMPARE(view()->document(), m_project->commands->document);
    QCOMPARE(view()->textCursor().blockNumber(), before);
}

// "Current line navigation": the tree shows only the branch of the cursor's
// section; switched off, the cursor leaves the tree alone.
void TestTextEditors::outlineFollowsTheCursor()
{
    openFixture(true);
    m_c->setCurrentEditor(0);
    auto *editor = qobject_cast<QDefinitionsEditor *>(m_c->editor(0));
    QVERIFY(editor && editor->outlineView());
    QTreeView *tree = editor->outlineView();
    QSyntaxHierarchy *outline = m_project->definitions->processor()->hierarchy();
    const QModelIndex info = outline->indexForLine(0);
    const QModelIndex files = outline->indexForLine(4);
    const QModelIndex cmd = outline->indexForLine(5);
    QVERIFY(info.isValid() && files.isValid() && cmd.isValid());
    QCOMPARE(cmd.parent(), files);
    auto moveTo = [this](int line) {
        QTextCursor c = view()->textCursor();
        c.setPosition(m_project->definitions->document->findBlockByNumber(line).position());
        view()->setTextCursor(c);
    };

    setting(QStringLiteral("auto_expand_tree")) = true;
    tree->expandAll();
    moveTo(5);
    QCOMPARE(tree->currentIndex(), cmd);
    QVERIFY(tree->isExpanded(files));
    QVERIFY(!tree->isExpanded(info));
    moveTo(1);
    QCOMPARE(tree->currentIndex(), outline->indexForLine(1));
    QVERIFY(tree->isExpanded(info));
    QVERIFY(!tree->isExpanded(files));
    // A rebuilt outline follows the cursor too.
    moveTo(5);
    tree->expand(info);
    editor->updated();
    QVERIFY(!tree->isExpanded(info));
    QVERIFY(tree->isExpanded(files));

    setting(QStringLiteral("auto_expand_tree")) = false;
    tree->expand(info);
    moveTo(39);
    QCOMPARE(tree->currentIndex(), cmd);
    QVERIFY(tree->isExpanded(info));
    QVERIFY(tree->isExpanded(files));
}

void TestTextEditors::organizerLeadsToTheCommand()
{
    setting(QStringLiteral("show_organizer")) = true;
    openFixture(true);
    m_c->setCurrentEditor(3);
    auto *editor = qobject_cast<QCommandsEditor *>(m_c->editor(3));
    QVERIFY(editor);
    QCOMPARE(m_c->currentExtraEditorIndex(), 0);
    auto *organizer = qobject_cast<QOrganizerEditor *>(m_c->extraEditor(0));
    QCOMPARE(organizer->model(), &m_project->commands->organizer);

    emit organizer->itemClicked(1);
    QCOMPARE(view()->textCursor().blockNumber(), 7);   // the second "[Command]"
    QTest::qWait(30);
    m_window->grab().save(screenshotFolder() + QStringLiteral("/commandseditor.png"));
    editor->definePos(5);                               // no such command
    QCOMPARE(view()->textCursor().blockNumber(), 7);
    editor->definePos(-1);
    QCOMPARE(view()->textCursor().blockNumber(), 7);

    // Switched off, the commands editor shows no side panel.
    m_c->setCurrentEditor(0);
    setting(QStringLiteral("show_organizer")) = false;
    m_c->setCurrentEditor(3);
    QCOMPARE(m_c->currentExtraEditorIndex(), 4);
}

void TestTextEditors::switchingKeepsEachTextsPlace()
{
    openFixture(true);
    m_c->setCurrentEditor(3);
    QTextCursor c = view()->textCursor();
    c.setPosition(m_project->commands->document->findBlockByNumber(8).position() + 3);
    view()->setTextCursor(c);
    m_c->setCurrentEditor(0);
    view()->showLine(60, 1);
    const int defScroll = view()->verticalScrollBar()->value();
    QVERIFY(defScroll > 0);
    m_c->setCurrentEditor(3);
    QCOMPARE(view()->textCursor().blockNumber(), 8);
    QCOMPARE(view()->textCursor().positionInBlock(), 3);
    m_c->setCurrentEditor(0);
    QCOMPARE(view()->textCursor().blockNumber(), 60);
    QCOMPARE(view()->verticalScrollBar()->value(), defScroll);

    // The state files' tabs stay with the states editor.
    m_c->setCurrentEditor(4);
    m_c->setCurrentEditor(0);
    QVERIFY(m_ws->tabBar()->isHidden());
    QCOMPARE(view()->document(), m_project->definitions->document);
    QCOMPARE(view()->textCursor().blockNumber(), 60);
}

void TestTextEditors::openSaveAndSaveAs()
{
    openFixture(false);
    ScriptedPrompt &prompt = *m_env->prompt;
    auto *defs = qobject_cast<QDefinitionsEditor *>(m_c->editor(0));
    auto *cmds = qobject_cast<QCommandsEditor *>(m_c->editor(3));
    QCOMPARE(defs->menu()->actions().size(), 5);   // four actions and a separator
    QVERIFY(m_c->actions()->action(QStringLiteral("cmd_saveas")));

    // Save writes the text back to its own file.
    m_c->setCurrentEditor(3);
    view()->textCursor().insertText(QStringLiteral("; edited\n"));
    cmds->save();
    QVERIFY(readAll(m_dir->filePath(QStringLiteral("test.cmd"))).startsWith("; edited\r\n[Command]"));
    QVERIFY(!m_project->commands->isModified());

    // Save as: the commands dialog, the new file becomes the text's own.
    const QString other = m_dir->filePath(QStringLiteral("other.cmd"));
    prompt.fileNames << other;
    cmds->saveAs();
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("save"));
    QCOMPARE(prompt.shown.last().text, QStringLiteral("Commands (*.cmd)"));
    QVERIFY(QFileInfo(other).isFile());
    QCOMPARE(m_project->commands->fileName(), other);
    // The DEF names the text's new file, an edit of the DEF not saved yet.
    QVERIFY(m_project->definitions->isModified());
    QVERIFY(m_project->definitions->text().contains(QLatin1String("cmd = other.cmd")));

    // New empties the text (once that edit may go); Save then asks a name,
    // the DEF's as "Save project".
    m_c->setCurrentEditor(0);
    prompt.answers << QUserPrompt::Yes;
    defs->clear();
    QVERIFY(m_project->definitions->text().isEmpty());
    QVERIFY(m_project->definitions->fileName().isEmpty());
    defs->save();   // cancelled: nothing is written
    QCOMPARE(prompt.shown.last().title, QStringLiteral("Save project"));

    // Open reads another DEF and remembers its folder; a cancel changes nothing.
    QDir(m_dir->path()).mkpath(QStringLiteral("sub"));
    const QString def2 = m_dir->filePath(QStringLiteral("sub/two.def"));
    QVERIFY(writeAll(def2, "[Info]\r\nname = \"Two\"\r\n"));
    prompt.fileNames << def2;
    defs->open();
    QCOMPARE(prompt.shown.last().text, QStringLiteral("Definitions (*.def)"));
    QVERIFY(m_project->definitions->text().startsWith(QStringLiteral("[Info]")));
    QCOMPARE(m_project->pathSetting(QStringLiteral("proj_path")), QFileInfo(def2).absolutePath());
    QCOMPARE(view()->document(), m_project->definitions->document);
    defs->open();
    QVERIFY(m_project->definitions->text().startsWith(QStringLiteral("[Info]")));
}

void TestTextEditors::saveAsAsksUtf8OnlyForVersionedContent()
{
    for (const bool versioned : {false, true}) {
        openFixture(versioned);
        ScriptedPrompt &prompt = *m_env->prompt;
        prompt.shown.clear();
        const QString path = m_dir->filePath(versioned ? QStringLiteral("v.def") : QStringLiteral("plain.def"));
        prompt.fileNames << path;
        prompt.answers << QUserPrompt::Yes;
        m_c->setCurrentEditor(0);
        qobject_cast<QDefinitionsEditor *>(m_c->editor(0))->saveAs();
        QCOMPARE(prompt.count(QStringLiteral("question")), versioned ? 1 : 0);
        QVERIFY(QFileInfo(path).isFile());
        prompt.answers.clear();
        m_c->fileClose();
    }
}

void TestTextEditors::failedReadsAndWritesAreReported()
{
    openFixture(true);
    ScriptedPrompt &prompt = *m_env->prompt;
    auto *cmds = qobject_cast<QCommandsEditor *>(m_c->editor(3));
    m_c->setCurrentEditor(3);
    const QString before = m_project->commands->text();
    // A folder is no file to read, nor a place to write a file at.
    const QString folder = m_dir->filePath(QStringLiteral("folder.cmd"));
    QVERIFY(QDir().mkpath(folder));
    prompt.fileNames << folder;
    cmds->open();
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("warning"));
    QCOMPARE(m_project->commands->text(), before);
    prompt.fileNames << folder;
    cmds->saveAs();
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("critical"));
    QVERIFY(prompt.shown.last().text.contains(QStringLiteral("folder.cmd")));
}

void TestTextEditors::encodingDialog()
{
    const int count = QTextCodecList::count();
    QVERIFY(count > 1);
    EncDlg dialog(nullptr, 2);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Encoding"));
    QCOMPARE(dialog.combo()->count(), count);
    QCOMPARE(dialog.combo()->itemText(0), QStringLiteral("System"));
    QCOMPARE(dialog.codePage(), 2);
    for (const int outside : {-1, count, count + 5}) {
        EncDlg none(nullptr, outside);
        QCOMPARE(none.codePage(), -1);
    }
}

void TestTextEditors::workspaceTakesTheChosenCodePage()
{
    openFixture(true);
    m_c->setCurrentEditor(0);
    QSyntaxTextEditor *def = m_project->definitions;
    ScriptedPrompt &prompt = *m_env->prompt;
    int preset = -2;
    int answer = -1;
    QTextWorkspace::setCodePageAsker([&](QWidget *, int codePage) {
        preset = codePage;
        return answer;
    });
    const int before = def->codePage();
    // No choice: nothing asked, the code page stays (never -1).
    m_ws->statusClicked();
    QCOMPARE(preset, before);
    QCOMPARE(def->codePage(), before);
    QCOMPARE(prompt.count(QStringLiteral("question")), 0);
    m_ws->reloadInEncoding(-1);
    QCOMPARE(def->codePage(), before);

    // A choice for a text with a file asks to reload; No keeps it for the save.
    answer = before == 3 ? 4 : 3;
    prompt.answers << QUserPrompt::No;
    m_ws->statusClicked();
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(def->codePage(), answer);
}

// The status bar's syntax error count of the text shown follows the check
// the engine version starts: a controller's parameters that only 1.1 knows
// are errors at once when the DEF says 1.0, and none again at 1.1, as the
// project's list (F7) says, without the cursor having to move.
void TestTextEditors::syntaxErrorCountFollowsTheVersion()
{
    QVERIFY(writeAll(m_dir->filePath(QStringLiteral("test.def")),
                     "[Info]\r\nname = \"Tester\"\r\nmugenversion = 1.1\r\n[Files]\r\nst = test.cns\r\n"));
    QVERIFY(writeAll(m_dir->filePath(QStringLiteral("test.cns")),
                     "[Statedef 200]\r\n\r\n[State 200, Gone]\r\ntype = DestroySelf\r\ntrigger1 = 1\r\n"
                     "recursive = 1\r\nremoveexplods = 1\r\n"));
    QVERIFY(m_c->openProject(m_dir->filePath(QStringLiteral("test.def"))));
    m_project = m_c->project();
    QVERIFY(m_project && m_project->states.size() == 1);
    m_window->resize(1100, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QSyntaxTextEditor *states = m_project->states.first();
    const auto setVersion = [this](const char *from, const char *to) {
        // Typed in the DEF's editor; the user goes back to the states at once.
        m_c->setCurrentEditor(0);
        QTextCursor cursor = view()->document()->find(QLatin1String(from));
        QVERIFY(!cursor.isNull());
        view()->setTextCursor(cursor);
        QTest::keyClicks(view(), QLatin1String(to));
        m_c->setCurrentEditor(4);
    };
    const auto errors = [&]() {
        return QStringLiteral("status %1, list %2 [%3]").arg(m_c->statusText(1)).arg(states->messages.count(0)).arg(states->processor()->errorCount());
    };
    m_c->setCurrentEditor(4);
    QCOMPARE(errors(), QStringLiteral("status Syntax error count: 0, list 0 [0]"));
    setVersion("1.1", "1.0");
    QTRY_COMPARE(errors(), QStringLiteral("status Syntax error count: 2, list 2 [2]"));
    setVersion("1.0", "1.1");
    QTRY_COMPARE(errors(), QStringLiteral("status Syntax error count: 0, list 0 [0]"));
}

// The status bar's count of unique commands follows a script run and an Undo
// at once: the outline that counts them is read after the check that shows
// the error count.
void TestTextEditors::uniqueCommandsFollowRunsAndUndo()
{
    openFixture(true);
    m_c->setCurrentEditor(3);
    const auto unique = [this]() { return m_c->statusText(1).section(QStringLiteral("Unique commands: "), 1); };
    QTRY_COMPARE(unique(), QStringLiteral("2"));
    CurrentScriptProject projects;
    projects.current = m_project;
    setScriptProjects(&projects);
    const QString error = runSnippet(QStringLiteral("local c = project().commands:add(); c.name = 'third'\n"
                                                    "project().commands:add().name = 'first'"));
    setScriptProjects(nullptr);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_COMPARE(unique(), QStringLiteral("3"));
    m_c->actions()->action(QStringLiteral("edit_undo"))->trigger();
    QCOMPARE(m_project->commands->count(), 2u);
    QTRY_COMPARE(unique(), QStringLiteral("2"));
    m_c->actions()->action(QStringLiteral("edit_redo"))->trigger();
    QTRY_COMPARE(unique(), QStringLiteral("3"));
}

QTEST_MAIN(TestTextEditors)
#include "tst_texteditors.moc"
