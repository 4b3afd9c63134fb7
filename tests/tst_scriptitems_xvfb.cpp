// A tool script's table as a user meets it: every sprite of kfm listed with
// its group, index and x axis; typing a new x into a cell moves that sprite's
// axis, the sprites editor shows it, and one Undo takes the run back.

#include "corpuscopy.h"
#include "engine/qscriptmanager.h"
#include "engine/qscriptrunner.h"
#include "engine/qscriptstate.h"
#include "luasnippet.h"
#include "qproject.h"
#include "spriteseditorfixture.h"
#include "sprites/qsprite.h"
#include "testpaths.h"
#include "toolscriptfixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const char axesScript[] = "function main()\n"
                          "  local s = project().sprites\n"
                          "  local t = TableWidget{ rowCount = s.count, columnCount = 3,\n"
                          "    hHeader = { 'Group', 'Index', 'X axis' } }\n"
                          "  for i = 0, s.count - 1 do\n"
                          "    local sp = s:at(i)\n"
                          "    t:setItem(i, 0, TableWidgetItem{ text = tostring(sp.itemGroup), flags = 33 })\n"
                          "    t:setItem(i, 1, TableWidgetItem{ text = tostring(sp.itemIndex), flags = 33 })\n"
                          "    t:setItem(i, 2, TableWidgetItem(tostring(sp.offsetX)))\n"
                          "  end\n"
                          "  t.itemChanged = function(item)\n"
                          "    local x = tonumber(item.text)\n"
                          "    if item.column == 2 and x then s:at(item.row).offsetX = x end\n"
                          "  end\n"
                          "  local close = PushButton{ text = 'Close' }\n"
                          "  local d = Dialog{ windowTitle = 'Sprite axes', w = 420, h = 360 }\n"
                          "  d.layout = VBoxLayout{ t, close }\n"
                          "  close.clicked = function() d:accept() end\n"
                          "  d:exec()\n"
                          "end\n";

// Types text into a cell the way a user does: F2, the text, Enter.
void typeIntoCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->setCurrentCell(row, column);
    QTest::keyClick(table, Qt::Key_F2);
    // The editors of earlier cells linger until deleted later: take the one
    // shown.
    QLineEdit *editor = nullptr;
    for (QLineEdit *open : table->viewport()->findChildren<QLineEdit *>())
        if (open->isVisible())
            editor = open;
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace

class TestScriptItemsDisplay : public QObject, private SpritesEditorFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real display (runs again under Xvfb)");
    }

    // A user's click or key, or an edit, reaches handlers that take or clear the
    // rows Qt is working on: the rows go, their items are deleted once Qt is
    // done with them, and a take from the middle of another is refused.
    void userChangesReachHandlersThatFreeRows()
    {
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral(
                                "list = ListWidget{ {'a', 'b', 'c', 'd', 'e'} }; taken = {}\n"
                                "list.currentRowChanged = function(r)\n"
                                "  local ok, t = pcall(function() return list:takeItem(r) end)\n"
                                "  if ok and t then taken[#taken + 1] = t.text end; t = nil; collectgarbage() end\n"
                                "list:show()\n"
                                "tree = TreeWidget()\n"
                                "for i = 1, 5 do local it = TreeWidgetItem({'t' .. i}); it.flags = 35\n"
                                "  tree:addTopLevelItem(it) end\n"
                                "tree.itemChanged = function()\n"
                                "  local ok, err = pcall(function() tree:clear() end); cleared = ok or tostring(err)\n"
                                "  collectgarbage() end\n"
                                "tree:show()")),
                 QString());
        auto *list = qobject_cast<QListWidget *>(luaGlobalObject(state, "list"));
        auto *tree = qobject_cast<QTreeWidget *>(luaGlobalObject(state, "tree"));
        QVERIFY(list && tree);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_End);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(runSnippet(state, QStringLiteral("assert(#taken >= 2 and list.count == 5 - #taken, #taken)")),
                 QString());

        QVERIFY(QTest::qWaitForWindowExposed(tree));
        // What the view does with an edit the user commits.
        tree->model()->setData(tree->model()->index(1, 0), QStringLiteral("typed"), Qt::EditRole);
        QCOMPARE(runSnippet(state, QStringLiteral("assert(cleared == true, tostring(cleared))")), QString());
        QCOMPARE(tree->topLevelItemCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tree->repaint();
        QCOMPARE(runSnippet(state, QStringLiteral("tree:addTopLevelItem(TreeWidgetItem({'again'}))\n"
                                                  "assert(tree:topLevelItemCount() == 1)")),
                 QString());
    }

    void tableOfSpriteAxes()
    {
        REQUIRE_CORPUS();
        CorpusCopy copy(QStringLiteral("kfm"));
        openSpritesWindow();
        QVERIFY(m_c->openProject(copy.filePath(QStringLiteral("kfm.def"))));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QSprites *sprites = m_editor->sprites();
        QVERIFY(sprites && sprites->count() > 3);
        CurrentScriptProject projects;
        projects.current = m_c->project();
        QVERIFY(projects.current);
        setScriptProjects(&projects);

        ToolScriptFolders folders;
        QVERIFY(folders.addTool(QStringLiteral("Axes"), axesScript));
        QScriptManager index(nullptr, folders.base.path(), folders.user.path());

        const int x1 = sprites->at(1)->offsetX();
        const int x2 = sprites->at(2)->offsetX();
        const int undoBefore = sprites->undoStack()->count();
        const QString group1 = QString::number(sprites->at(1)->itemGroup());
        bool checked = false;
        const auto check = [&](QDialog *dialog) {
            auto *table = dialog->findChild<QTableWidget *>();
            QVERIFY(table);
            QCOMPARE(table->rowCount(), int(sprites->count()));
            QCOMPARE(table->columnCount(), 3);
            QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("X axis"));
            QCOMPARE(table->item(1, 0)->text(), group1);
            QCOMPARE(table->item(1, 2)->text(), QString::number(x1));
            // Group and index are read-only cells.
            QVERIFY(!(table->item(1, 0)->flags() & Qt::ItemIsEditable));
            typeIntoCell(table, 1, 2, QStringLiteral("77"));
            typeIntoCell(table, 2, 2, QStringLiteral("-5"));
            typeIntoCell(table, 3, 2, QStringLiteral("not a number"));
            QCOMPARE(sprites->at(1)->offsetX(), 77);
            table->setCurrentCell(1, 2);
            dialog->grab().save(screenshotFolder() + QStringLiteral("/scriptitems_axes.png"));
            checked = true;
            QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
        };
        // A failed check leaves the lambda early: the dialog closes all the
        // same, so that the script's run ends.
        auto edit = whenDialogShows([&](QDialog *dialog) {
            check(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        QString message;
        QVERIFY2(QScriptRunner::runTool(QStringLiteral("tool/Axes"), &message), qPrintable(message));
        QVERIFY(checked);
        QCOMPARE(sprites->at(1)->offsetX(), 77);
        QCOMPARE(sprites->at(2)->offsetX(), -5);

        // The sprites editor shows the new axis of the sprite it goes to.
        QSignalSpy shown(m_editor, SIGNAL(setX(int)));
        m_editor->navigateTo(0, 1, 0);
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY(qAbs(shown.last().at(0).toInt()) == 77);
        m_window->grab().save(screenshotFolder() + QStringLiteral("/scriptitems_spriteseditor.png"));

        // One step for the whole run.
        QCOMPARE(sprites->undoStack()->count(), undoBefore + 1);
        sprites->undo();
        QCOMPARE(sprites->at(1)->offsetX(), x1);
        QCOMPARE(sprites->at(2)->offsetX(), x2);

        setScriptProjects(nullptr);
        closeSpritesWindow();
    }
};

QTEST_MAIN(TestScriptItemsDisplay)
#include "tst_scriptitems_xvfb.moc"
