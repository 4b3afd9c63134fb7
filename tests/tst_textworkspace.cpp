// The text workspace in the main window with kfm open: the definitions,
// commands and state files in the one code editor, positions kept per file,
// go to line, commenting, diagnostic navigation, the CURSOR marker,
// templates, find through the current editor, reloading in another code page,
// the configuration reaching every open text in place.

#include "editor/codeeditorinstall.h"
#include "editor/qtexteditor.h"
#include "find/finddlgmlt.h"
#include "find/findinstall.h"
#include "find/qquickfind.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "core/qmugenmodel.h"
#include "qproject.h"
#include "sctrls/qsctrlmanager.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "shellenvironment.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "testpaths.h"
#include "text/qsyntaxformats.h"
#include "text/qtexteditorblockdata.h"
#include "workspace/qtextparteditor.h"
#include "workspace/qtextworkspace.h"
#include "workspace/texteditorfactories.h"
#include "testeditors.h"
#include "layout/qtoolbarinfo.h"
#include "widgets/qpanelwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>

namespace {

// The column is counted in cursor steps from the start of the block, so one past the end of the
// line runs on into the next block. Any selection in the view is dropped.
void putCursor(QTextEditor *view, int block, int column)
{
    QTextCursor c(view->document()->findBlockByNumber(block));
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, column);
    view->setTextCursor(c);
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for comment() around
// each data row, so every case starts with a new environment, window and project and none depends
// on what an earlier one edited.
class TestTextWorkspace : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsEveryTextPart();
    void switchingKeepsPositions();
    void commandsActOnTheShownFile();
    void unsavedTextIsMarked();
    void goToLine();
    void comment_data();
    void comment();
    void diagnosticNavigation();
    void cursorMarkerAndTemplates();
    void editedTemplatesAreTheUsers();
    void findThroughTheCurrentEditor();
    void reloadKeepsEditsByDefault();
    void findRequestsReachTheCurrentEditor();
    void configurationReachesOpenTexts();
    void classicPlacesTheWorkspaceControls();
    void wordListsReachEveryView();

private:
    // Declared before m_window so that, even without cleanup(), members being destroyed in reverse
    // order, the window goes first and the environment outlives it.
    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
    // This pointer and the two below are borrowed: init() takes them from the window, nothing here
    // deletes them, and they must not be used once cleanup() has reset m_window.
    QInterface *m_c = nullptr;
    QTextWorkspace *m_ws = nullptr;
    QProject *m_kfm = nullptr;
};

// A failed check in here makes Qt Test skip the test function, so the cases may use m_ws, and all
// but the exempted one m_kfm, without testing them again.
void TestTextWorkspace::init()
{
    m_env = std::make_unique<ShellEnvironment>();
    installCodeEditor();
    // The window is built from this set, so the text editors and the find tools have to be added
    // before MainWindow is constructed.
    QEditorFactories factories = testEditorFactories();
    addTextEditors(factories);
    factories.tools.append(installFind);
    m_window = std::make_unique<MainWindow>(factories, false);
    m_c = m_window->controller();
    // The cast gives null if workspace 0 is of another class, and the check after it stops the
    // case there.
    m_ws = qobject_cast<QTextWorkspace *>(m_c->workspace(0));
    QVERIFY(m_ws);
    // Every case but the placing of the controls works on kfm.
    if (QByteArray(QTest::currentTestFunction()) == "classicPlacesTheWorkspaceControls")
        return;
    REQUIRE_CORPUS();
    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    m_kfm = m_c->project();
    // At least two state files are required because many cases switch between states.at(0) and
    // states.at(1).
    QVERIFY(m_kfm && m_kfm->definitions && m_kfm->commands && m_kfm->states.size() >= 2);
}

// The window is destroyed while the environment it ran in still exists; the other order would
// leave it running its destructors without one.
void TestTextWorkspace::cleanup()
{
    m_kfm = nullptr;
    m_window.reset();
    m_env.reset();
}

// Editor 0 is the definitions, 3 the commands and 4 the state files. The comparisons are of
// document pointers: the view has to show the project's own document, not a copy of its text.
void TestTextWorkspace::showsEveryTextPart()
{
    m_c->setCurrentEditor(0);
    QCOMPARE(m_c->currentWorkspaceIndex(), 0);
    QCOMPARE(m_ws->editor()->document(), m_kfm->definitions->document);
    // isHidden() is asked and not isVisible(), because the window has not been shown yet and
    // isVisible() would be false for every widget in it.
    QVERIFY(m_ws->templateList()->isHidden());   // definitions offer no templates
    m_c->setCurrentEditor(3);
    QCOMPARE(m_ws->editor()->document(), m_kfm->commands->document);
    m_c->setCurrentEditor(4);
    QCOMPARE(m_ws->editor()->document(), m_kfm->states.at(0)->document);
    // There is one tab per state file in the order of m_kfm->states, so a tab index is also an
    // index into that list.
    QCOMPARE(m_ws->tabBar()->count(), m_kfm->states.size());
    QVERIFY(!m_ws->tabBar()->isHidden());
    QCOMPARE(m_ws->tabBar()->tabText(1), m_kfm->states.at(1)->title());
    QVERIFY(!m_ws->templateList()->isHidden());
    QVERIFY(m_ws->codeMenu()->actions().size() >= 7);
    m_window->resize(1100, 700);
    m_window->show();
    // Gives the event loop time to lay out and paint the window before it is grabbed.
    QTest::qWait(50);
    m_window->grab().save(screenshotFolder() + QStringLiteral("/textworkspace_kfm.png"));
    m_window->hide();
}

// Four texts get four different places (5,3; 40,2; 30,1; 12,4), and each is read back only after
// others have been shown, so a position carried over from another file would be noticed.
void TestTextWorkspace::switchingKeepsPositions()
{
    m_c->setCurrentEditor(0);
    putCursor(m_ws->editor(), 5, 3);
    m_c->setCurrentEditor(3);
    putCursor(m_ws->editor(), 40, 2);
    m_c->setCurrentEditor(4);
    putCursor(m_ws->editor(), 30, 1);
    m_ws->tabBar()->setCurrentIndex(1);
    QCOMPARE(m_ws->editor()->document(), m_kfm->states.at(1)->document);
    putCursor(m_ws->editor(), 12, 4);
    m_ws->tabBar()->setCurrentIndex(0);
    QCOMPARE(m_ws->editor()->textCursor().blockNumber(), 30);
    QCOMPARE(m_ws->editor()->textCursor().positionInBlock(), 1);
    m_ws->tabBar()->setCurrentIndex(1);
    QCOMPARE(m_ws->editor()->textCursor().blockNumber(), 12);
    m_c->setCurrentEditor(0);
    QCOMPARE(m_ws->editor()->textCursor().blockNumber(), 5);
    QCOMPARE(m_ws->editor()->textCursor().positionInBlock(), 3);
    m_c->setCurrentEditor(3);
    QCOMPARE(m_ws->editor()->textCursor().blockNumber(), 40);
    QCOMPARE(m_ws->editor()->textCursor().positionInBlock(), 2);
    // A place set on the file from outside while another is shown wins.
    m_c->setCurrentEditor(4);
    // The second file was the last state file shown, so the first is brought up to make sure the
    // second is hidden when its viewState is written.
    m_ws->tabBar()->setCurrentIndex(0);
    // The second file was left at block 12, column 4. Arriving at block 7, column 2 therefore
    // proves that the stored place was used and not the one its view remembered.
    m_kfm->states.at(1)->viewState = {7, 2, 0};
    m_ws->tabBar()->setCurrentIndex(1);
    QCOMPARE(m_ws->editor()->textCursor().blockNumber(), 7);
    QCOMPARE(m_ws->editor()->textCursor().positionInBlock(), 2);
}

// Each state file has a view of its own, and editor 4 and the workspace pass commands to the one
// being shown. The first file's text and cursor are noted at the start and compared later, to show
// that commands meant for the second never touch it.
void TestTextWorkspace::commandsActOnTheShownFile()
{
    m_c->setCurrentEditor(4);
    QSyntaxTextEditor *first = m_kfm->states.at(0);
    QSyntaxTextEditor *second = m_kfm->states.at(1);
    QTextEditor *firstView = m_ws->editor();
    putCursor(firstView, 3, 0);
    m_ws->tabBar()->setCurrentIndex(1);
    QTextEditor *view = m_ws->editor();
    QVERIFY(view != firstView);
    QCOMPARE(view->document(), second->document);
    // A hidden view can still be found by its document.
    QCOMPARE(m_ws->viewOf(first->document), firstView);
    // The model's address is compared: the message box is switched to the shown file's own list.
    QCOMPARE(m_ws->messageCombo()->model(), &second->messages);
    const QString firstText = first->text();
    const QString secondText = second->text();

    // Typing marks the shown file's tab; Edit > Undo takes it back.
    putCursor(view, 0, 0);
    // The keys arrive one at a time, yet the single undo() below must remove all seven characters,
    // so typing in a row has to form one undo step.
    QTest::keyClicks(view, QStringLiteral("; typed"));
    QVERIFY(second->text().startsWith(QLatin1String("; typed")));
    QCOMPARE(m_ws->tabBar()->tabText(1), second->title() + QLatin1Char('*'));
    QCOMPARE(m_ws->tabBar()->tabText(0), first->title());
    m_c->editor(4)->undo();
    QCOMPARE(second->text(), secondText);
    QCOMPARE(m_ws->tabBar()->tabText(1), second->title());

    // Go to line, find and commenting move in the shown file, and the
    // status bar follows its cursor.
    m_ws->goToLine(20);
    QCOMPARE(view->textCursor().blockNumber(), 19);
    QVERIFY(m_c->statusText(0).startsWith(QLatin1String("Line: 20,")));
    m_c->editor(4)->find(QStringLiteral("[Statedef"), {});
    QCOMPARE(view->textCursor().selectedText(), QStringLiteral("[Statedef"));
    // Works on the line where find has just left its selection; the undo that follows takes the
    // change back.
    m_ws->comment();
    QVERIFY(second->isModified());
    view->undo();
    QCOMPARE(first->text(), firstText);
    QCOMPARE(firstView->textCursor().blockNumber(), 3);

    // Back on the first file: its view, its cursor, its line in the status bar.
    m_ws->tabBar()->setCurrentIndex(0);
    QCOMPARE(m_ws->editor(), firstView);
    QCOMPARE(m_ws->messageCombo()->model(), &first->messages);
    QVERIFY(m_c->statusText(0).startsWith(QLatin1String("Line: 4,")));

    // The views go with the project's files.
    const QList<QPointer<QTextEditor>> views = {view, firstView};
    m_c->fileClose();
    for (const QPointer<QTextEditor> &gone : views)
        QTRY_VERIFY(gone.isNull());
    // With the project closed the workspace must still have an editor to show.
    QVERIFY(m_ws->editor());
}

// The star has two places: the panel's title speaks for the file shown, while each tab speaks for
// its own file whether shown or not.
void TestTextWorkspace::unsavedTextIsMarked()
{
    m_c->setCurrentEditor(4);
    QTextEditor *view = m_ws->editor();
    QCOMPARE(view->document(), m_kfm->states.at(0)->document);
    const QString title = m_c->leftPanel()->title();
    const QString tab = m_kfm->states.at(0)->title();
    QVERIFY(!title.endsWith(QLatin1Char('*')));
    QCOMPARE(m_ws->tabBar()->tabText(0), tab);
    // The edit goes through a cursor made on the document, not through the view, so the star has
    // to follow the document's state and not the keyboard. Such a cursor starts at position 0.
    QTextCursor(view->document()).insertText(QStringLiteral("; edit\n"));
    QCOMPARE(m_c->leftPanel()->title(), title + QStringLiteral("*"));
    QCOMPARE(m_ws->tabBar()->tabText(0), tab + QStringLiteral("*"));
    // The mark stays with its file when another is shown, and goes with the edit.
    m_ws->tabBar()->setCurrentIndex(1);
    QCOMPARE(m_c->leftPanel()->title(), title);
    // Leaving for the definitions and coming back must neither lose the first tab's star nor give
    // one to the second.
    m_c->setCurrentEditor(0);
    m_c->setCurrentEditor(4);
    QCOMPARE(m_ws->tabBar()->tabText(0), tab + QStringLiteral("*"));
    QCOMPARE(m_ws->tabBar()->tabText(1), m_kfm->states.at(1)->title());
    // The first file has to be the one shown again, or the panel's title checked below would be
    // that of the second.
    m_ws->tabBar()->setCurrentIndex(0);
    // Undoing the only edit brings the document back to its unmodified state, which has to remove
    // both stars.
    view->document()->undo();
    QCOMPARE(m_c->leftPanel()->title(), title);
    QCOMPARE(m_ws->tabBar()->tabText(0), tab);
}

void TestTextWorkspace::goToLine()
{
    m_c->setCurrentEditor(3);
    QTextEditor *view = m_ws->editor();
    const int count = view->document()->blockCount();
    m_ws->goToLine(7);
    QCOMPARE(view->textCursor().blockNumber(), 6);
    m_ws->goToLine(count);   // exactly the count: no question
    QCOMPARE(view->textCursor().blockNumber(), count - 1);
    QCOMPARE(m_env->prompt->count(QStringLiteral("question")), 0);
    // Block 2 is a starting place that differs from the last block, so the answer No, which leaves
    // the cursor alone, can be told from Yes, which goes to the end.
    m_ws->goToLine(3);
    m_env->prompt->answers = {QUserPrompt::No};
    // One line past the end is the smallest number that raises the question.
    m_ws->goToLine(count + 1);
    QCOMPARE(view->textCursor().blockNumber(), 2);
    m_env->prompt->answers = {QUserPrompt::Yes};
    m_ws->goToLine(count + 1);
    QCOMPARE(view->textCursor().blockNumber(), count - 1);
    // Exactly one question for each of the two calls beyond the end.
    QCOMPARE(m_env->prompt->count(QStringLiteral("question")), 2);
}

// from and to are character positions in the whole text, line breaks included. Equal values mean a
// cursor without a selection.
void TestTextWorkspace::comment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    // Positions 0 to 3 reach from the first line to just after the semicolon of the second. The
    // first line decides: it has no semicolon, so every line touched gets one, even a line that
    // has one already.
    QTest::newRow("second commented: both get one") << "a\n;b\nc" << 0 << 3 << ";a\n;;b\nc";
    // Here the first line has a semicolon, so the selection is uncommented. Position 4 is the end
    // of the line b, which has none to lose and stays as it is.
    QTest::newRow("first commented: only it loses it") << ";a\nb\nc" << 0 << 4 << "a\nb\nc";
    // Position 3 lies between b and c; the semicolon goes to the start of the line, not to the
    // cursor.
    QTest::newRow("cursor inside a line") << "a\nbc\nd" << 3 << 3 << "a\n;bc\nd";
    // Position 2 is the very start of the second line, and there a cursor without a selection
    // changes nothing.
    QTest::newRow("cursor at a line start") << "a\nbc\nd" << 2 << 2 << "a\nbc\nd";
}

void TestTextWorkspace::comment()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    m_c->setCurrentEditor(0);
    QTextEditor *view = m_ws->editor();
    // setPlainText() also clears the undo history, so the undo at the end can take back only what
    // comment() did. In the row where nothing changes it has nothing to undo.
    view->setPlainText(text);
    QTextCursor c = view->textCursor();
    c.setPosition(from);
    // Keeping the anchor at from turns the move into a selection.
    c.setPosition(to, QTextCursor::KeepAnchor);
    view->setTextCursor(c);
    m_ws->comment();
    QCOMPARE(view->toPlainText(), expected);
    view->undo();
    QCOMPARE(view->toPlainText(), text);
}

void TestTextWorkspace::diagnosticNavigation()
{
    m_c->setCurrentEditor(3);
    QTextEditor *view = m_ws->editor();
    QTextDocument *doc = view->document();
    // Adds a diagnostic one character long to a block that already has its data. A failed QVERIFY
    // in here leaves only the lambda: the failure is recorded, but the test function runs on.
    auto mark = [doc](int block, int kind, int start) {
        auto *data = dynamic_cast<QTextEditorBlockData *>(doc->findBlockByNumber(block).userData());
        QVERIFY(data);
        QSyntaxDiagnostic d;
        d.kind = kind;
        d.start = start;
        d.end = start + 1;
        data->appendDiagnostic(d);
    };
    // The file's own diagnostics are removed first, so that the three marks set below are the only
    // places the commands can find.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (auto *data = dynamic_cast<QTextEditorBlockData *>(b.userData()))
            data->setDiagnostics({});
    // Errors in blocks 4 and 12 with a deprecation in 9 between them: going from 4 to 12 shows
    // that nextError() passes over the other kind.
    mark(4, QSyntaxDiagnostic::Error, 0);
    mark(9, QSyntaxDiagnostic::Deprecated, 0);
    mark(12, QSyntaxDiagnostic::Error, 0);
    putCursor(view, 0, 0);
    m_ws->nextError();
    QCOMPARE(view->textCursor().position(), doc->findBlockByNumber(4).position());
    m_ws->nextError();
    QCOMPARE(view->textCursor().position(), doc->findBlockByNumber(12).position());
    m_ws->nextError();   // no wrap-round
    QCOMPARE(view->textCursor().position(), doc->findBlockByNumber(12).position());
    // From block 12 back to the deprecation in 9, and from there back to the error in 4, so both
    // commands search from the cursor and not from the end.
    m_ws->prevDepr();
    QCOMPARE(view->textCursor().position(), doc->findBlockByNumber(9).position());
    m_ws->prevError();
    QCOMPARE(view->textCursor().position(), doc->findBlockByNumber(4).position());
}

void TestTextWorkspace::cursorMarkerAndTemplates()
{
    m_c->setCurrentEditor(4);
    QTextEditor *view = m_ws->editor();
    view->setPlainText(QStringLiteral("x\n"));
    putCursor(view, 0, 1);
    // Both markers are taken out, and the spaces around them stay: "ab " and " cd " are inserted
    // after the x. The cursor goes to the place of the first marker, 1 + 3 = 4.
    m_ws->insertSnippetText(QStringLiteral("ab CURSOR cd CURSOR"));
    QCOMPARE(view->toPlainText(), QStringLiteral("xab  cd \n"));
    QCOMPARE(view->textCursor().position(), 4);
    m_ws->insertSnippetText(QStringLiteral("!"));   // no marker: after the text
    QCOMPARE(view->textCursor().position(), 5);

    QSCtrlManager *sctrls = m_ws->sctrls();
    const int row = sctrls->rowOf(QStringLiteral("ChangeState"));
    QVERIFY(row >= 0);
    // Emptied first, so that the template's text must stand at the very start.
    view->setPlainText(QString());
    m_ws->insertSCtrl(sctrls->index(row));
    QVERIFY(view->toPlainText().startsWith(QLatin1String("[State , ChangeState]\ntype = ChangeState\n")));
    m_ws->insertSCtrl(QModelIndex());   // nothing selected: nothing inserted
    QVERIFY(view->toPlainText().startsWith(QLatin1String("[State , ChangeState]")));
}

void TestTextWorkspace::editedTemplatesAreTheUsers()
{
    // The template editor is modal: accepted as it stands once it is up.
    const auto acceptTemplateEditor = []() {
        // The timer is started before sCtrlEdit(), which does not return until the dialog closes;
        // it fires inside the dialog's own event loop. Called afterwards, it would come too late
        // and the test would hang.
        QTimer::singleShot(0, []() {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->accept();
        });
    };
    QSCtrlManager *sctrls = m_ws->sctrls();
    const int row = sctrls->rowOf(QStringLiteral("ChangeState"));
    QVERIFY(row >= 0);
    const QString shipped = sctrls->filePath(sctrls->index(row));
    const QByteArray original = readAll(shipped);
    m_ws->selectSCtrl(sctrls->index(row));
    acceptTemplateEditor();
    m_ws->sCtrlEdit();
    // The shipped folder stays as shipped; the edit is the user's own.
    const QString own = m_env->settingsDir.filePath(QStringLiteral("sctrls/ChangeState.sctrl"));
    QVERIFY(QFileInfo::exists(own));
    QCOMPARE(readAll(shipped), original);
    // The row is looked up again by name, since the list may have changed with the edit. The same
    // name must now lead to the user's file.
    QCOMPARE(sctrls->filePath(sctrls->index(sctrls->rowOf(QStringLiteral("ChangeState")))), own);
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 0);

    // A template that cannot be written is not lost without a word.
    QVERIFY(QFile::remove(own));
    // A folder with the file's name makes writing the template fail. The file from the first edit
    // has to be removed before, as a folder cannot be made in its place.
    QVERIFY(QDir().mkpath(own));
    m_ws->selectSCtrl(sctrls->index(sctrls->rowOf(QStringLiteral("ChangeState"))));
    acceptTemplateEditor();
    m_ws->sCtrlEdit();
    // The count was 0 after the first edit, so this one warning belongs to the failed write.
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), 1);
    QVERIFY(m_env->prompt->shown.last().text.contains(QStringLiteral("ChangeState.sctrl")));
}

void TestTextWorkspace::findThroughTheCurrentEditor()
{
    m_c->setCurrentEditor(0);
    QTextEditor *view = m_ws->editor();
    putCursor(view, 0, 0);
    auto *editor = qobject_cast<QTextPartEditor *>(m_c->editor(0));
    QVERIFY(editor);
    editor->find(QStringLiteral("kfm"), {});
    // Without options the search ignores case, so the match may be written either way.
    QVERIFY(view->textCursor().selectedText().compare(QLatin1String("kfm"), Qt::CaseInsensitive) == 0);
    editor->find(QStringLiteral("no such text here"), {});
    QCOMPARE(m_env->prompt->count(QStringLiteral("information")), 1);
    editor->find(QString(), {});   // an empty search is ignored, no box
    QCOMPARE(m_env->prompt->count(QStringLiteral("information")), 1);
    const QString before = view->toPlainText();
    // The last argument asks for all matches to be replaced; with an empty search text even that
    // must leave the document alone.
    editor->replace(QString(), QStringLiteral("-"), {}, true);
    QCOMPARE(view->toPlainText(), before);
    editor->replace(QStringLiteral("kfm"), QStringLiteral("KFM"), {{FindCaseSensitive, true}}, true);
    QVERIFY(!view->toPlainText().contains(QLatin1String("kfm")));
    // A single undo restores the text, so replacing all matches has to be one undo step.
    view->undo();
    QCOMPARE(view->toPlainText(), before);
}

void TestTextWorkspace::reloadKeepsEditsByDefault()
{
    m_c->setCurrentEditor(3);
    QTextEditor *view = m_ws->editor();
    QTextCursor c = view->textCursor();
    // Goes in at the cursor, which stands at the start of the newly opened file; the startsWith()
    // check below relies on that.
    c.insertText(QStringLiteral("; edit\n"));
    QVERIFY(m_kfm->commands->isModified());
    m_ws->reloadInEncoding(0);   // the default answer
    QCOMPARE(m_env->prompt->count(QStringLiteral("question")), 1);
    QVERIFY(m_env->prompt->shown.last().text.contains(QLatin1String("lost")));
    QVERIFY(m_kfm->commands->text().startsWith(QLatin1String("; edit\n")));
    QVERIFY(m_kfm->commands->isModified());
}

void TestTextWorkspace::findRequestsReachTheCurrentEditor()
{
    m_c->setCurrentEditor(3);
    QTextEditor *view = m_ws->editor();
    putCursor(view, 0, 0);
    m_c->actions()->action(QStringLiteral("edit_find_replace_multi"))->trigger();
    auto *dialog = m_window->findChild<FindDlgMlt *>();
    QVERIFY(dialog && dialog->isVisible());
    dialog->findText()->setPlainText(QStringLiteral("[Command]"));
    // Calls the slot directly in place of a click on the dialog's button.
    dialog->on_pushButton_4_clicked();
    QCOMPARE(view->textCursor().selectedText(), QStringLiteral("[Command]"));
    auto *bar = m_window->findChild<QQuickFind *>();
    QVERIFY(bar && bar->isHidden());
    m_c->actions()->action(QStringLiteral("edit_find_replace"))->trigger();
    QVERIFY(!bar->isHidden());
    // Lower case on purpose: the quick find has to match "[Command]" all the same.
    bar->findField()->setText(QStringLiteral("[command]"));
    bar->find();
    QCOMPARE(view->textCursor().selectedText(), QStringLiteral("[Command]"));
    QVERIFY(view->textCursor().selectionStart() > 0);
    dialog->hide();
}

void TestTextWorkspace::configurationReachesOpenTexts()
{
    m_window->resize(1000, 700);
    m_window->show();
    m_c->setCurrentEditor(4);
    // The second file has a view already, hidden while the first is shown.
    m_ws->tabBar()->setCurrentIndex(1);
    m_ws->tabBar()->setCurrentIndex(0);
    QTextEditor *view = m_ws->editor();
    QSyntaxTextEditor *shown = m_kfm->states.at(0);
    QSyntaxTextEditor *other = m_kfm->states.at(1);
    QCOMPARE(view->document(), shown->document);
    // An edit to undo, a cursor and a scroll position in the shown text.
    const QString line40 = shown->document->findBlockByNumber(40).text();
    putCursor(view, 40, 3);
    view->insertPlainText(QStringLiteral("; here"));
    // Set after the typing, which may scroll the view by itself.
    view->verticalScrollBar()->setValue(25);
    const QTextEditor::ViewPosition before = view->viewPosition();
    // A scroll bar limits its value to its range, so this also makes sure that the text is long
    // enough to scroll to 25 in this window.
    QCOMPARE(before.scroll, 25);

    // Writing the settings changes nothing on screen; applyConfig() carries them to the open
    // texts.
    setting(QStringLiteral("font_name")) = QStringLiteral("DejaVu Sans Mono");
    setting(QStringLiteral("font_size")) = 17;
    setting(QStringLiteral("code_line_numbers")) = false;
    setting(QStringLiteral("code_highlight_blocks")) = true;
    m_c->applyConfig();   // what Apply in the Options dialog runs

    const auto isNewFont = [](const QFont &font) {
        return font.family() == QLatin1String("DejaVu Sans Mono") && font.pointSize() == 17;
    };
    QVERIFY(isNewFont(QSyntaxFormats::instance()->font()));
    QVERIFY(isNewFont(view->font()));
    QVERIFY(!view->lineNumbersVisible);
    QVERIFY(view->highlightBlocks);
    const QList<QSyntaxTextEditor *> texts = {shown, other, m_kfm->commands, m_kfm->definitions, m_kfm->airText};
    for (QSyntaxTextEditor *text : texts) {
        QVERIFY(text);
        QVERIFY2(isNewFont(text->document->defaultFont()), qPrintable(text->title()));
    }
    // A text not shown was highlighted again in the new font.
    QTextBlock block = other->document->firstBlock();
    // Looks for the first block with any formats, as first() below must not be called on an empty
    // list.
    while (block.isValid() && QMugenSyntaxProcessor::lineFormats(block).isEmpty())
        block = block.next();
    QVERIFY(block.isValid());
    QVERIFY(isNewFont(QMugenSyntaxProcessor::lineFormats(block).first().format.font()));

    // In place: cursor, scroll position, undo history, modified states.
    const QTextEditor::ViewPosition after = view->viewPosition();
    QCOMPARE(view->document(), shown->document);
    QCOMPARE(after.block, before.block);
    QCOMPARE(after.column, before.column);
    QCOMPARE(after.scroll, before.scroll);
    QVERIFY(shown->isModified());
    // Highlighting a text again must not count as an edit.
    QVERIFY(!other->isModified());
    // The first undo has to remove the typed text, so applying the font may not have put a step of
    // its own on the undo history.
    view->undo();
    QCOMPARE(shown->document->findBlockByNumber(40).text(), line40);
    QTest::qWait(20);
    m_window->grab().save(screenshotFolder() + QStringLiteral("/textworkspace_font17.png"));

    // The next text shown is in the new font too.
    m_ws->tabBar()->setCurrentIndex(1);
    // Fetched again, since the second file is shown in a different view.
    view = m_ws->editor();
    QCOMPARE(view->document(), other->document);
    QVERIFY(isNewFont(view->document()->defaultFont()));
    QVERIFY(isNewFont(view->font()));
    QVERIFY(!view->lineNumbersVisible);
    QVERIFY(view->highlightBlocks);
    m_window->hide();
}

namespace {

// Where the shipped Classic preset puts each control of an editor's panel.
QMap<QString, QPoint> classicPanel(const QString &panel)
{
    QFile file(QStringLiteral(ZANDREL_DATA_DIR "/presets/Classic.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QPoint> places;
    QXmlStreamReader r(&file);
    bool inPanel = false;
    // atEnd() also becomes true on an XML error, so a damaged file ends the loop and leaves the
    // places read so far.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("panel"))
            inPanel = r.attributes().value(QLatin1String("name")) == panel;
        else if (r.isEndElement() && r.name() == QLatin1String("panel"))
            inPanel = false;
        else if (inPanel && r.isStartElement() && r.name() == QLatin1String("control")) {
            // The position is written as "x,y": "12,40" gives QPoint(12, 40). A part that is
            // missing or not a number becomes 0.
            const QStringList xy = r.attributes().value(QLatin1String("position")).toString().split(QLatin1Char(','));
            places.insert(r.attributes().value(QLatin1String("name")).toString(),
                          QPoint(xy.value(0).toInt(), xy.value(1).toInt()));
        }
    }
    return places;
}

} // namespace

void TestTextWorkspace::classicPlacesTheWorkspaceControls()
{
    // Each name serves three times: as the control's name in the preset, the button's object name
    // and the key of its action.
    const QStringList named = {"view_sctrl_list", "view_text_bar", "txt_goto", "txt_next_error", "txt_prev_error",
                               "txt_next_deprecation", "txt_prev_deprecation", "txt_comment"};
    m_window->resize(1100, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // editor index, panel; the definitions editor shows no template list, so
    // its panel has no toggle for it.
    const QList<std::pair<int, QString>> editors = {{0, "definitions"}, {3, "commands"}, {4, "states"}};
    for (const auto &[index, panel] : editors) {
        m_c->setCurrentEditor(index);
        QWidget *host = m_c->editorHost(panel);
        QVERIFY(host && host->isVisible());
        const QMap<QString, QPoint> places = classicPanel(panel);
        for (const QString &name : named) {
            if (index == 0 && name == QLatin1String("view_sctrl_list"))
                continue;
            QVERIFY2(places.contains(name), qPrintable(panel + ": " + name));
            // Only direct children count, because the preset's positions are relative to the panel
            // itself.
            auto *button = host->findChild<QToolButton *>(name, Qt::FindDirectChildrenOnly);
            QVERIFY2(button && button->isVisible(), qPrintable(panel + ": " + name));
            QCOMPARE(button->pos(), places.value(name)); // 96 DPI: the preset's own numbers
            QCOMPARE(button->defaultAction(), m_c->actions()->action(name));
        }
        // Placed controls never cover each other.
        const QList<QWidget *> shown = host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *a : shown)
            for (QWidget *b : shown)
                QVERIFY2(a == b || a->isHidden() || b->isHidden() || !a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + " / " + b->objectName()));
        // The workspace's toolbar joins the Extra toolbar.
        const QList<QAction *> extra = m_c->extraToolbar()->toolbar()->actions();
        QVERIFY(extra.contains(m_c->actions()->action(QStringLiteral("view_text_bar"))));
        QVERIFY(extra.contains(m_c->actions()->action(QStringLiteral("txt_goto"))));
    }
    // The find bar was made before the start-up chose the iconset: it took
    // its icons when the configuration was applied.
    auto *bar = qobject_cast<QQuickFind *>(m_c->quickFind());
    QVERIFY(bar);
    for (int i = 0; i < 4; ++i)
        QVERIFY(!bar->optionButton(QQuickFindOption(i))->icon().isNull());
    // It stands below the code editor, beside the panels, not under them.
    m_c->actions()->action(QStringLiteral("edit_find_replace"))->trigger();
    QTest::qWait(50);
    QVERIFY(bar->isVisible());
    // The bar, the left panel and the workspace have different parents, so all are mapped to the
    // window's coordinates before they are compared.
    const QRect barArea(bar->mapTo(m_window.get(), QPoint(0, 0)), bar->size());
    const QRect left(m_c->leftPanel()->mapTo(m_window.get(), QPoint(0, 0)), m_c->leftPanel()->size());
    QVERIFY(barArea.left() >= left.right());
    QVERIFY(barArea.top() >= m_ws->widget()->mapTo(m_window.get(), QPoint(0, m_ws->widget()->height())).y());
    QVERIFY(m_window->grab().save(screenshotFolder() + QStringLiteral("/textworkspace_classic.png")));
    m_window->hide();
}

// The word lists are read after the window is up or at the first key, while
// views of texts exist already: every view completes from them then, those
// made before as well as after, and one copy serves all.
void TestTextWorkspace::wordListsReachEveryView()
{
    // Both views are made before any key is pressed, so they exist before the word lists are read.
    m_c->setCurrentEditor(0);
    QTextEditor *definitions = m_ws->editor();
    m_c->setCurrentEditor(4);
    QTextEditor *states = m_ws->editor();
    QVERIFY(definitions != states);
    putCursor(states, 0, 0);
    QTest::keyClick(states, Qt::Key_Semicolon);
    QVERIFY(!states->completionModels().isEmpty());
    // The key went to the states view only; the definitions view must have received the lists
    // without one.
    QCOMPARE(definitions->completionModels(), states->completionModels());
    // The second state file has not been shown in this window before, so its view is made only
    // now, after the lists were read.
    m_ws->tabBar()->setCurrentIndex(1);
    QTextEditor *later = m_ws->editor();
    QVERIFY(later != states);
    QCOMPARE(later->completionModels(), states->completionModels());
    // Asked again, they are not read again: the views keep the same lists.
    m_ws->loadWordLists();
    QCOMPARE(later->completionModels(), states->completionModels());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTextWorkspace)
#include "tst_textworkspace.moc"
