// The program's window on a copy of kfm, on a real display: the keys follow
// the editor switched to (the quick find bar stays with the editor it was
// used in), the Issues window leaves the line it leads to in sight, and the
// status bar's sign follows the checks after an undo. Alt with a letter opens
// the menu it names and types nothing into a text.
#include "composition/programfactories.h"
#include "core/qmugenmodel.h"
#include "editor/codeeditorinstall.h"
#include "editor/qtexteditor.h"
#include "enginetext/qdefinitions.h"
#include "framework/qinterfaceworkspace.h"
#include "qproject.h"
#include "shell/errordlg.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "sprites/qspriteseditor.h"
#include "sprites/qsprites.h"
#include "workspace/qtextworkspace.h"

#include "corpuscopy.h"
#include "shellenvironment.h"
#include "testpaths.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QListView>
#include <QScreen>
#include <QTextBlock>
#include <QtTest>

#include <memory>

class TestEditorSwitch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quickFindStaysWithItsEditor();
    void issuesWindowLeavesTheLineInSight();
    void errorSignFollowsUndo();
    void altLettersOpenMenusAndTypeNothing();

private:
    QTextWorkspace *textWorkspace() const { return qobject_cast<QTextWorkspace *>(m_c->workspace(0)); }

    std::unique_ptr<CorpusCopy> m_copy;
    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
    QInterface *m_c = nullptr;
    QProject *m_project = nullptr;
};

void TestEditorSwitch::init()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("needs a display: runs under a virtual X server");
    REQUIRE_CORPUS();
    installCodeEditor();
    m_copy = std::make_unique<CorpusCopy>(QStringLiteral("kfm"));
    m_env = std::make_unique<ShellEnvironment>();
    setting(QStringLiteral("show_organizer")) = false;
    m_window = std::make_unique<MainWindow>(programFactories(), false);
    m_window->setGeometry(40, 40, 1100, 800);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_c = m_window->controller();
    QVERIFY(m_c->openProject(m_copy->filePath(QStringLiteral("kfm.def"))));
    m_project = m_c->project();
    QVERIFY(m_project && m_project->stateCount() > 0);
    // The load's progress box took the activation with it.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestEditorSwitch::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_copy.reset();
}

// Opened in the states editor, the bar goes with it: the sprites and sounds
// editors show without it and take the keys (Page Down steps to the next
// sprite at once); back in the states editor it shows again.
void TestEditorSwitch::quickFindStaysWithItsEditor()
{
    m_c->setCurrentEditor(4);
    QWidget *bar = m_c->quickFind();
    QVERIFY(bar);
    m_c->actions()->action(QStringLiteral("edit_find_replace"))->trigger();
    QVERIFY(bar->isVisible());
    QTRY_VERIFY2(QApplication::focusWidget() && bar->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QStringLiteral("%1 %2").arg(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none", QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Helper"));

    // Ctrl+2, as a user switches.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(QStringLiteral("Ctrl+2")));
    QCOMPARE(m_c->currentEditorIndex(), 1);
    QVERIFY(!bar->isVisible());
    QWidget *canvas = m_c->workspace(1)->keyboardWidget();
    QVERIFY(canvas && canvas->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), canvas);
    QVERIFY(m_window->grab().save(screenshotFolder() + QStringLiteral("/editorswitch_sprites.png")));
    auto *sprites = qobject_cast<QSpritesEditor *>(m_c->editor(1));
    QVERIFY(sprites && sprites->sprites()->count() > 2);
    const uint before = sprites->sprites()->currentIndex();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(sprites->sprites()->currentIndex(), before + 1);

    m_c->setCurrentEditor(5);
    QVERIFY(!bar->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), m_c->workspace(1)->keyboardWidget());

    // Back where it was used: the bar, with its text, but the keys go to the text.
    m_c->setCurrentEditor(4);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->findChild<QLineEdit *>()->text(), QStringLiteral("Helper"));
    QTRY_COMPARE(QApplication::focusWidget(), textWorkspace()->keyboardWidget());

    // Closed there, it stays closed.
    bar->hide();
    m_c->setCurrentEditor(1);
    m_c->setCurrentEditor(4);
    QVERIFY(!bar->isVisible());
    // Shown in the definitions editor, it goes with that one.
    m_c->setCurrentEditor(0);
    m_c->actions()->action(QStringLiteral("edit_find_replace"))->trigger();
    m_c->setCurrentEditor(4);
    QVERIFY(!bar->isVisible());
    m_c->setCurrentEditor(0);
    QVERIFY(bar->isVisible());
}

// A double click on a message brings its line up beside the Issues window,
// never under it.
void TestEditorSwitch::issuesWindowLeavesTheLineInSight()
{
    m_c->setCurrentEditor(4);
    QTextWorkspace *ws = textWorkspace();
    QVERIFY(ws);
    // A mistyped trigger far down the first state file.
    QSyntaxTextEditor *text = m_project->states.at(0);
    const int lineCount = text->document->blockCount();
    QVERIFY(lineCount > 400);
    QTextBlock block = text->document->findBlockByNumber(lineCount / 2);
    while (block.isValid() && !block.text().trimmed().startsWith(QLatin1String("trigger1"), Qt::CaseInsensitive))
        block = block.next();
    QVERIFY(block.isValid());
    const int target = block.blockNumber();
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" && nosuchtrigger"));
    auto rowOf = [this](const QString &part) {
        for (int row = 0; row < m_project->messages.rowCount(); ++row) {
            if (m_project->messages.at(row).text.contains(part))
                return row;
        }
        return -1;
    };
    QTRY_VERIFY(rowOf(QStringLiteral("nosuchtrigger")) >= 0);

    // The window opens, and is put where the middle of the text shows.
    m_c->actions()->action(QStringLiteral("file_check_errors"))->trigger();
    auto *issues = qobject_cast<ErrorDlg *>(m_c->issuesWindow());
    QVERIFY(issues && issues->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(issues));
    QTextEditor *editor = ws->editor();
    const QPoint middle = editor->mapToGlobal(editor->rect().center());
    issues->move(middle.x() - issues->frameGeometry().width() / 2, middle.y() - issues->frameGeometry().height() / 2);
    QTRY_VERIFY(issues->frameGeometry().contains(middle));

    const QModelIndex index = m_project->messages.index(rowOf(QStringLiteral("nosuchtrigger")));
    QListView *view = issues->listView();
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    editor = ws->editor();
    QCOMPARE(editor->textCursor().blockNumber(), target);

    auto lineOnScreen = [&editor]() {
        const QRect line = editor->cursorRect();
        const QPoint left = editor->viewport()->mapToGlobal(QPoint(0, line.top()));
        return QRect(left.x(), left.y(), editor->viewport()->width(), line.height());
    };
    QVERIFY(editor->viewport()->rect().contains(editor->cursorRect().center()));
    QTRY_VERIFY(!issues->frameGeometry().intersects(lineOnScreen()));
    // Still whole on its screen.
    QVERIFY(issues->screen()->availableGeometry().contains(issues->frameGeometry()));
    QVERIFY(QApplication::primaryScreen()
                ->grabWindow(0)
                .save(screenshotFolder() + QStringLiteral("/editorswitch_issues.png")));

    // A window already clear of the line stays where it is.
    const QPoint kept = issues->pos();
    m_c->navigateTo(FileST, 0, 0, target);
    QCoreApplication::processEvents();
    QCOMPARE(issues->pos(), kept);
}

// An error typed, then undone: the sign goes back to what it showed, without
// a click on it.
void TestEditorSwitch::errorSignFollowsUndo()
{
    m_c->setCurrentEditor(4);
    QTextWorkspace *ws = textWorkspace();
    QLabel *sign = m_c->errorIndicator();
    QTRY_VERIFY(!sign->toolTip().isEmpty());
    QTest::qWait(600); // the checks of the open settle
    const QString before = sign->toolTip();

    QTextEditor *editor = ws->editor();
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    QTextBlock block = editor->document()->begin();
    while (block.isValid() && !block.text().trimmed().startsWith(QLatin1String("trigger1"), Qt::CaseInsensitive))
        block = block.next();
    QVERIFY(block.isValid());
    cursor.setPosition(block.position() + block.length() - 1);
    editor->setTextCursor(cursor);
    QTest::keyClicks(editor, QStringLiteral(" && nosuch"));
    QTRY_VERIFY2(sign->toolTip() != before, qPrintable(sign->toolTip()));
    const QString typed = sign->toolTip();

    QTest::keySequence(editor, QKeySequence::Undo);
    QCOMPARE(block.text().contains(QLatin1String("nosuch")), false);
    QTRY_COMPARE(sign->toolTip(), before);
    QTest::keySequence(editor, QKeySequence::Redo);
    QTRY_COMPARE(sign->toolTip(), typed);

    // In the definitions, with the Edit menu's Undo.
    m_c->setCurrentEditor(0);
    editor = ws->editor();
    QCOMPARE(editor->document(), m_project->definitions->document);
    QTRY_COMPARE(sign->toolTip(), typed);
    cursor = QTextCursor(editor->document()->findBlockByNumber(1));
    editor->setTextCursor(cursor);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("nosuchparameter = 1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY2(sign->toolTip() != typed, qPrintable(sign->toolTip()));
    for (int i = 0; i < 40 && editor->document()->toPlainText().contains(QLatin1String("nosuch")); ++i)
        m_c->actions()->action(QStringLiteral("edit_undo"))->trigger();
    QVERIFY(!editor->document()->toPlainText().contains(QLatin1String("nosuch")));
    QTRY_COMPARE(sign->toolTip(), typed);
}

QTEST_MAIN(TestEditorSwitch)
#include "tst_editorswitch_xvfb.moc"

// Alt with a menu's letter opens that menu from the code editor; a letter no
// menu takes reaches neither the code editor nor a line edit as typed text.
void TestEditorSwitch::altLettersOpenMenusAndTypeNothing()
{
    m_c->setCurrentEditor(0);
    auto *text = qobject_cast<QPlainTextEdit *>(textWorkspace()->keyboardWidget());
    QVERIFY(text);
    text->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), text);
    const QString before = text->toPlainText();
    const QList<QAction *> bar = m_window->menuBar()->actions();
    const auto leaveMenus = [text] {
        for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i)
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        text->activateWindow();
        text->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), text);
    };

    // Alt+P: the Project menu; Alt+E: the Edit menu, in which O opens Code.
    QTest::keyClick(text, Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), bar.at(0)->menu());
    QVERIFY(bar.at(0)->menu()->grab().save(screenshotFolder() + QStringLiteral("/menu_project.png")));
    leaveMenus();
    QTest::keyClick(text, Qt::Key_E, Qt::AltModifier);
    QMenu *edit = bar.at(1)->menu();
    QTRY_COMPARE(QApplication::activePopupWidget(), edit);
    QTest::keyClick(edit, Qt::Key_O);
    QMenu *code = nullptr;
    for (QAction *a : edit->actions()) {
        if (a->menu())
            code = a->menu();
    }
    QVERIFY(code);
    QTRY_COMPARE(QApplication::activePopupWidget(), code);
    QVERIFY(QApplication::activePopupWidget()->grab().save(screenshotFolder() + QStringLiteral("/menu_code.png")));
    leaveMenus();
    QCOMPARE(text->toPlainText(), before);

    // Letters no menu takes, with and without Shift.
    for (Qt::Key key : {Qt::Key_Q, Qt::Key_J, Qt::Key_K, Qt::Key_9})
        QTest::keyClick(text, key, Qt::AltModifier);
    QTest::keyClick(text, Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(text->toPlainText(), before);
    // Without Alt the letter is typed as ever.
    QTest::keyClick(text, Qt::Key_Q);
    QCOMPARE(text->toPlainText().size(), before.size() + 1);
    text->undo();

    // The quick find's line edit.
    m_c->actions()->action(QStringLiteral("edit_find_replace"))->trigger();
    auto *field = m_c->quickFind()->findChild<QLineEdit *>();
    QVERIFY(field);
    QTRY_VERIFY(QApplication::focusWidget() == field);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(field, Qt::Key_J, Qt::AltModifier);
    QCOMPARE(field->text(), QStringLiteral("ab"));

    // The animations editor's menu and its collision box sub-menu, for the record.
    m_c->setCurrentEditor(2);
    QAction *animations = nullptr;
    for (QAction *a : m_window->menuBar()->actions()) {
        if (a->isVisible() && a->menu() == m_c->editor(2)->menu())
            animations = a;
    }
    QVERIFY(animations);
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), animations->menu());
    QVERIFY(animations->menu()->grab().save(screenshotFolder() + QStringLiteral("/menu_animations.png")));
    QTest::keyClick(animations->menu(), Qt::Key_Escape);
}
