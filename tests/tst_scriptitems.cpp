// Lists, trees and tables built by scripts: constructor keys and members,
// items whose display data, edits and order come from Lua, who owns an item
// and what a handle to a deleted item does, and selection ranges.

#include "engine/qscriptstate.h"
#include "qtobjects/qluaitems.h"
#include "luasnippet.h"

#include <lua.hpp>

#include <QApplication>
#include <QListWidget>
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// Runs Lua source through runSnippet and drives the resulting lists, trees and tables from both
// sides. An empty return value means the snippet ran to its end, otherwise it is the error text,
// so the checks are mostly Lua asserts. A _data slot fills rows of source and the slot of the same
// name runs once per row. Each run makes its own QScriptState, and globals a snippet leaves there
// are what later snippets of that run work on. Where Qt itself must start the action, the test
// finds the script's widget from C++ and calls Qt on it.
class TestScriptItems : public QObject
{
    Q_OBJECT

private slots:
    // Each snippet asserts what its constructors, keys and members gave.
    void constructorKeysAndMembers_data()
    {
        // The column name and type must match the QFETCH in the slot of the same name, and the
        // columns must be declared before a row is added. One column is enough here, since a row
        // passes when its snippet raises nothing.
        QTest::addColumn<QString>("code");
        // Rows count from 0, so currentRow = 2 is the third row and exists only once the strings
        // are in. Set on a still empty list, the current row would stay at -1 and the assert would
        // fail.
        QTest::newRow("list from a table of strings, current row after the rows")
            << "local l = ListWidget{ {'a', 'b', 'c'}, currentRow = 2 }\n"
               "assert(l.count == 3 and l.currentRow == 2 and l:item(2).text == 'c')";
        // The 5 between the strings is dropped without leaving a gap: 'y' becomes row 1 and the
        // count is 2, not 3. The key `extra` plays no part, only the type of its value does.
        QTest::newRow("list: any table value is rows, strings only; string values ignored")
            << "local l = ListWidget{ extra = {'x', 5, 'y'}, other = 'z' }\n"
               "assert(l.count == 2 and l:item(0).text == 'x' and l:item(1).text == 'y')";
        // The field fld shows whether two handles are one Lua value: set on `it`, it is found
        // again through l:item(0). Calling an item with a table, as q{ hidden = true }, applies
        // keys to an existing item, and p sees the change because p and q stand for the same Qt
        // item.
        QTest::newRow("list item comes back as the same value; table items as new values")
            << "local l = ListWidget(); local it = ListWidgetItem('one'); assert(it.row == -1)\n"
               "l:addItem(it); assert(l:item(0) == it and it.row == 0 and it.listWidget == l)\n"
               "it.fld = 7; assert(l:item(0).fld == 7)\n"
               "local p = ListWidgetItem{ text = 'p', toolTip = 't', checkState = 2 }\n"
               "l:addItem(p); local q = l:item(1); assert(q.text == 'p' and q.toolTip == 't')\n"
               "q{ hidden = true }; assert(p.hidden)\n"
               "assert(q.checkState == 2 and q.fld == nil)";
        // Traced: b c, then a b c after the insert at 0, then a b c d, where index 3 equals the
        // count and so appends. Taking row 1 gives b and leaves three, and the taken item reports
        // row -1. A row or point with no item gives nil rather than an error, while a string in
        // place of a table raises.
        QTest::newRow("list add, insert, take, out of range")
            << "local l = ListWidget(); l:addItems({'b', 'c'}); l:insertItem(0, 'a'); l:insertItems(3, {'d'})\n"
               "assert(l.count == 4 and l:item(0).text == 'a' and l:item(3).text == 'd')\n"
               "local t = l:takeItem(1); assert(t.text == 'b' and l.count == 3 and t.row == -1)\n"
               "assert(l:takeItem(10) == nil and l:item(-1) == nil and l:itemAt(-5, -5) == nil)\n"
               "local ok = pcall(function() l:addItems('x') end); assert(not ok)";
        QTest::newRow("list sorts ascending and descending")
            << "local l = ListWidget{ {'b', 'c', 'a'} }; l:sortItems()\n"
               "assert(l:item(0).text == 'a' and l:item(2).text == 'c')\n"
               "l:sortItems(1); assert(l:item(0).text == 'c')";
        // The handler comes in through the constructor table and must already be connected when
        // currentRow changes. It is handed the new current item, so `seen` ends as 'b'. The
        // selection is checked only for at least one item, which leaves the exact selection to the
        // view's mode.
        QTest::newRow("list selection and signals with item arguments")
            << "local seen; local l = ListWidget{ {'a', 'b'}, currentItemChanged = function(i) seen = i end }\n"
               "l.currentRow = 1; assert(seen and seen.text == 'b')\n"
               "l:item(0).selected = true; local s = l:selectedItems(); assert(#s >= 1)";
        // Qt sets labels only for columns and rows that exist, so labels applied before the counts
        // would be lost. HHEADER and VHeader are read back as hHeader and vHeader, which shows
        // that case does not matter. The key vorizontalHeader is accepted as it is spelled and
        // sets the horizontal labels.
        QTest::newRow("table: counts before labels; header keys ignore case")
            << "local t = TableWidget{ rowCount = 2, columnCount = 3, HHEADER = {'a', 'b', 'c'},\n"
               "  VHeader = {'r1', 'r2'} }\n"
               "assert(t.rowCount == 2 and t.columnCount == 3 and t.hHeader[3] == 'c' and t.vHeader[2] == 'r2')\n"
               "local u = TableWidget{ columnCount = 2, vorizontalHeader = {'x', 'y'} }\n"
               "assert(u.horizontalHeader[2] == 'y')";
        // The same name behaves differently in two places. As a constructor key it sets no labels,
        // so reading gives one empty string for each of the three columns; as an assignment on the
        // finished table it does set them.
        QTest::newRow("table: horizontalHeader is no key; assigning it sets the labels")
            << "local t = TableWidget{ columnCount = 3, horizontalHeader = {'a', 'b', 'c'} }\n"
               "local h = t.horizontalHeader; assert(#h == 3 and h[1] == '' and h[3] == '')\n"
               "t.horizontalHeader = {'a', 'b', 'c'}; assert(t.horizontalHeader[2] == 'b')";
        // The 3 passed to setCurrentItem is Qt's ClearAndSelect, which is why the item is selected
        // afterwards as well as current. After takeItem the cell is empty and the item has no
        // table, yet `it` is still the same value. A cell outside the 2 by 2 table reads as nil.
        QTest::newRow("table items: set, same value back, take, current")
            << "local t = TableWidget(2, 2); local it = TableWidgetItem('x'); t:setItem(0, 1, it)\n"
               "assert(t:item(0, 1) == it and it.row == 0 and it.column == 1 and it.tableWidget == t)\n"
               "t:setCurrentItem(it, 3); assert(t.currentRow == 0 and t.currentColumn == 1)\n"
               "assert(t:currentItem() == it and it.selected)\n"
               "assert(t:takeItem(0, 1) == it and t:item(0, 1) == nil and it.tableWidget == nil)\n"
               "assert(t:item(5, 5) == nil)\n"
               "local w = Label(); t:setCellWidget(0, 1, w); assert(t:cellWidget(0, 1) == w)";
        // `selected = 5` must do no harm although it is no boolean and the item is in no table. An
        // item type given as second argument is kept, and passing an item instead of a text makes
        // a copy with the same text.
        QTest::newRow("table item keys and type")
            << "local it = TableWidgetItem{ text = 'a', flags = 33, textAlignment = 4, selected = 5 }\n"
               "assert(it.text == 'a' and it.flags == 33 and it.textAlignment == 4 and it.type == 0)\n"
               "assert(TableWidgetItem('b', 1001).type == 1001 and TableWidgetItem(it).text == 'a')";
        // Qt widens a tree to fit its header labels, so two labels after columnCount = 1 give two
        // columns. The other way round, columnCount = 1 would cut the header back to one column
        // and the first assert would fail. header and headerItem are then read as the same item.
        QTest::newRow("tree: column count before header; header reads the header item")
            << "local t = TreeWidget{ columnCount = 1, Header = {'a', 'b'} }\n"
               "assert(t.columnCount == 2 and t.header:text(1) == 'b')\n"
               "t.header = {'x'}; assert(t.headerItem:text(0) == 'x')";
        QTest::newRow("tree item table, per-column pairs, flags")
            << "local it = TreeWidgetItem{ flags = 33 }; assert(it.flags == 33)\n"
               "it:setText(0, 's'); assert(it:text(0) == 's'); it:setToolTip(1, 'tt'); assert(it:toolTip(1) == 'tt')\n"
               "it:setCheckState(0, 2); assert(it:checkState(0) == 2)";
        // The string between the two items is skipped and takes no index, so b is top-level item
        // 1, not 2. The 3 is again ClearAndSelect, without which a would be current but not sure
        // to be selected.
        QTest::newRow("tree top-level items from a table of items skip other values")
            << "local t = TreeWidget(); local a, b = TreeWidgetItem({'a'}), TreeWidgetItem({'b'})\n"
               "t:addTopLevelItems({a, 'x', b}); assert(t:topLevelItemCount() == 2 and t:topLevelItem(1) == b)\n"
               "assert(a.treeWidget == t and t:indexOfTopLevelItem(b) == 1)\n"
               "t:setCurrentItem(a, 0, 3); assert(t.currentItem == a and a.selected)";
        // Lua arrays count from 1 and children from 0, so k[3] is the former child 2, with text
        // 'c3'. Once k[2] is a child of k[1], adding k[1] below k[2] would close a loop that no
        // walk or delete could finish, so it must raise and leave the tree as it was.
        QTest::newRow("tree children: add, take, takeChildren, no cycles")
            << "local p = TreeWidgetItem({'p'})\n"
               "for i = 1, 3 do p:addChild(TreeWidgetItem({'c' .. i})) end\n"
               "assert(p:childCount() == 3 and p:child(1):text(0) == 'c2' and p:child(7) == nil)\n"
               "local k = p:takeChildren(); assert(#k == 3 and p:childCount() == 0 and k[3]:text(0) == 'c3')\n"
               "k[1]:addChild(k[2]); local ok = pcall(function() k[2]:addChild(k[1]) end)\n"
               "assert(not ok and k[1]:childCount() == 1)\n"
               "assert(k[1]:takeChild(0) == k[2] and k[1]:childCount() == 0)";
        // Inside an item's table a string is the text of the next column and a table is a child.
        // {'0,1', '13'} is thus the second child of 'Group 0' with '13' in column 1. A table that
        // contains itself describes an endless tree, so it has to raise instead of being followed
        // for ever.
        QTest::newRow("tree built from nested tables shows its levels")
            << "local t = TreeWidget{ columnCount = 2,\n"
               "  {'Sprites', {'Group 0', {'0,0', '12'}, {'0,1', '13'}}, {'Group 1'}}, {'Sounds'} }\n"
               "assert(t:topLevelItemCount() == 2)\n"
               "local s = t:topLevelItem(0); assert(s:text(0) == 'Sprites' and s:childCount() == 2)\n"
               "local g = s:child(0); assert(g:childCount() == 2 and g:child(1):text(1) == '13')\n"
               "local it = TreeWidgetItem{ 'root', expanded = false, { 'leaf' } }\n"
               "assert(it:text(0) == 'root' and it:child(0):text(0) == 'leaf')\n"
               "local r = {'loop'}; r[2] = r; assert(not pcall(function() TreeWidgetItem(r) end))";
        // row and column of a range are its sizes, not positions: rows 1 to 3 give 3 - 1 + 1 = 3
        // and columns 2 to 5 give 5 - 2 + 1 = 4. The copy c must keep its numbers after r is
        // replaced and collected. A range made without arguments has no rows, and its edges can be
        // read but not assigned.
        QTest::newRow("selection range reads and copies")
            << "local r = TableWidgetSelectionRange(1, 2, 3, 5)\n"
               "assert(r.top == 1 and r.left == 2 and r.bottom == 3 and r.right == 5)\n"
               "assert(r.row == 3 and r.column == 4 and r:rowCount() == 3 and r:columnCount() == 4)\n"
               "local c = TableWidgetSelectionRange(r); r = TableWidgetSelectionRange(); collectgarbage()\n"
               "assert(c.top == 1 and c.right == 5 and r:rowCount() == 0)\n"
               "local ok, e = pcall(function() c.top = 9 end); assert(not ok and c.top == 1, e)";
        // The selected block of rows 1 to 2 and columns 1 to 3 comes back as one range with the
        // same edges, in a Lua array that starts at 1.
        QTest::newRow("selected ranges of a table")
            << "local t = TableWidget(4, 4); t:setRangeSelected(TableWidgetSelectionRange(1, 1, 2, 3), true)\n"
               "local rs = t:selectedRanges(); assert(#rs == 1)\n"
               "assert(rs[1].top == 1 and rs[1].bottom == 2 and rs[1].left == 1 and rs[1].right == 3)";
    }
    // A new state for each row keeps classes and globals of one snippet out of the next. Comparing
    // the returned text with an empty string, rather than testing a flag, puts the Lua message
    // into the failure report.
    void constructorKeysAndMembers()
    {
        QFETCH(QString, code);
        QScriptState state;
        QCOMPARE(runSnippet(state, code), QString());
    }

    // Keys go in the fixed priority, whatever order the table walks them in;
    // each state has its own hash seed, so a hundred states try many orders.
    void keyPriorityHoldsInEveryRun_data()
    {
        QTest::addColumn<QString>("code");
        // If currentRow were applied while the list was still empty, it would not stay 1. The
        // sortingEnabled key only adds one more entry for the table walk to shuffle.
        QTest::newRow("rows before the current row")
            << "local l = ListWidget{ currentRow = 1, {'a', 'b'}, sortingEnabled = false }; assert(l.currentRow == 1)";
        QTest::newRow("table counts before labels")
            << "local t = TableWidget{ hHeader = {'a', 'b'}, columnCount = 2, rowCount = 1, vHeader = {'r'} }\n"
               "assert(t.hHeader[2] == 'b' and t.vHeader[1] == 'r')";
        // The width must end at 2 whichever key the walk meets first: the count goes in as 1 and
        // the two labels then widen it. A single run in the wrong order would give 1.
        QTest::newRow("tree column count before header")
            << "local t = TreeWidget{ header = {'a', 'b'}, columnCount = 1 }; assert(t.columnCount == 2)";
    }
    // The state is made inside the loop on purpose, because one state would walk the table the
    // same way again and again. QCOMPARE leaves the slot on the first mismatch, so a wrong order
    // in one run of the hundred is enough to fail.
    void keyPriorityHoldsInEveryRun()
    {
        QFETCH(QString, code);
        for (int i = 0; i < 100; ++i) {
            QScriptState state;
            QCOMPARE(runSnippet(state, code), QString());
        }
    }

    // Lua classes derived from the item classes answer Qt's virtuals.
    void luaOverriddenItems_data()
    {
        QTest::addColumn<QString>("code");
        // it.text calls Qt's getter, which asks the virtual data for the display role, 0, and so
        // lands in the Lua function. Calling ListWidgetItem.data with the item goes straight to
        // the base class and finds the stored text. Roles the override does not answer must be
        // passed on to the base like this, or they would be lost.
        QTest::newRow("data answers the display role; Qt's getter sees it")
            << "class 'Fixed' (ListWidgetItem)\n"
               "function Fixed:__init(t) ListWidgetItem.__init(self, t) end\n"
               "function Fixed:data(role) if role == 0 then return 'shown' end\n"
               "  return ListWidgetItem.data(self, role) end\n"
               "local l = ListWidget(); local it = Fixed('stored'); l:addItem(it)\n"
               "assert(it.text == 'shown' and l:item(0).text == 'shown')\n"
               "assert(ListWidgetItem.data(it, 0) == 'stored')";
        // An item made by ListWidgetItem itself, not by a class derived from it, has no overrides.
        // The function assigned to p.data is just a field on the Lua value: Qt's reads pass it by
        // and the counter stays 0.
        QTest::newRow("table-constructed item never calls Lua")
            << "local calls = 0\n"
               "local p = ListWidgetItem{ text = 'plain' }\n"
               "function p:data(role) calls = calls + 1; return 'x' end\n"
               "local l = ListWidget(); l:addItem(p); assert(l:item(0).text == 'plain' and calls == 0)";
        // Setting text makes Qt call the virtual setData once, with role 0 and the new string,
        // which is the single entry in self.got. The Lua function does not call
        // TableWidgetItem.setData, so nothing is stored and the base still answers 'old'.
        QTest::newRow("setData takes the edit and Qt's own does not run")
            << "class 'Edited' (TableWidgetItem)\n"
               "function Edited:__init(t) TableWidgetItem.__init(self, t); self.got = {} end\n"
               "function Edited:setData(role, value) self.got[#self.got + 1] = {role, value} end\n"
               "local it = Edited('old'); local t = TableWidget(1, 1); t:setItem(0, 0, it)\n"
               "it.text = 'new'\n"
               "assert(#it.got == 1 and it.got[1][1] == 0 and it.got[1][2] == 'new')\n"
               "assert(TableWidgetItem.data(it, 0) == 'old')";
        // fieldOfOther starts as 'unset' so that nil proves __lt ran and found no `mine` on the
        // other item, whose text it can still read. A comparison may therefore use what Qt stores
        // in the other item but not fields added in Lua. The two collections leave the list as the
        // only holder of the items, and self must still have its field.
        QTest::newRow("__lt orders the list backwards; the other item is a plain copy")
            << "local fieldOfOther = 'unset'\n"
               "class 'Rev' (ListWidgetItem)\n"
               "function Rev:__init(t) ListWidgetItem.__init(self, t); self.mine = true end\n"
               "function Rev:__lt(o) fieldOfOther = o.mine; return self.text > o.text end\n"
               "local l = ListWidget()\n"
               "for _, s in ipairs({'b', 'd', 'a', 'c'}) do l:addItem(Rev(s)) end\n"
               "collectgarbage(); collectgarbage()\n"
               "l:sortItems()\n"
               "assert(l:item(0).text == 'd' and l:item(3).text == 'a', l:item(0).text)\n"
               "assert(fieldOfOther == nil and l:item(0).mine)";
        // All three comparisons are turned round, so an ascending sort puts 'c' first and 'a'
        // last. Rows of the table count from 0 while ipairs starts at 1, hence i - 1. The tree's
        // sortItems takes the column first and then the order.
        QTest::newRow("tree and table sort through Lua __lt too")
            << "class 'TRev' (TreeWidgetItem)\n"
               "function TRev:__init(t) TreeWidgetItem.__init(self, t) end\n"
               "function TRev:__lt(o) return self:text(0) > o:text(0) end\n"
               "local t = TreeWidget(); for _, s in ipairs({'b', 'c', 'a'}) do t:addTopLevelItem(TRev({s})) end\n"
               "t:sortItems(0, 0); assert(t:topLevelItem(0):text(0) == 'c')\n"
               "class 'CRev' (TableWidgetItem)\n"
               "function CRev:__init(t) TableWidgetItem.__init(self, t) end\n"
               "function CRev:__lt(o) return self.text > o.text end\n"
               "local g = TableWidget(3, 1)\n"
               "for i, s in ipairs({'b', 'c', 'a'}) do g:setItem(i - 1, 0, CRev(s)) end\n"
               "g:sortItems(0); assert(g:item(0, 0).text == 'c' and g:item(2, 0).text == 'a')";
    }
    void luaOverriddenItems()
    {
        QFETCH(QString, code);
        QScriptState state;
        QCOMPARE(runSnippet(state, code), QString());
    }

    // A failing or contradictory __lt must not take Qt's sort (and the
    // program) down: the error reaches the script when sortItems returns,
    // and every row is still there.
    void failingSortRaisesAndKeepsTheList_data()
    {
        // lessThan is the body put into Bad:__lt, and expectedError is a piece of the message the
        // sort must raise. An empty expectedError means that the sort has to return without an
        // error, however useless its order.
        QTest::addColumn<QString>("lessThan");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("raises") << "error('bad order')" << "bad order";
        // A number counts as true in Lua, so this would pass unnoticed if the result were only
        // tested for truth. The error has to mention that a boolean was expected.
        QTest::newRow("returns a number") << "return 1" << "boolean";
        // Ordering 300 items takes at least 299 comparisons, so the limit of 40 is sure to be
        // passed while the sort is in the middle of its work. n is a global that is not reset, so
        // the later sort raises too, as soon as it compares.
        QTest::newRow("raises halfway") << "n = n + 1; if n > 40 then error('late') end; return self.text < o.text"
                                        << "late";
        // Claiming both a < b and b < a breaks the strict weak ordering that C++ sort routines
        // rely on, and with such an answer they may run past the ends of their range. The row asks
        // for no error, only for a sort that ends with the items intact.
        QTest::newRow("contradicts itself") << "return true" << "";
        // Random answers contradict each other in a new way on each run, so this row reaches
        // orders of comparison that the constant one cannot. Nothing is asserted about the
        // resulting order.
        QTest::newRow("random") << "return math.random() < 0.5" << "";
    }
    void failingSortRaisesAndKeepsTheList()
    {
        QFETCH(QString, lessThan);
        QFETCH(QString, expectedError);
        QScriptState state;
        // The list and the counter are globals because the snippets below need them. arg fills the
        // lowest numbered marker, which is %1, and leaves '%03d' for Lua's string.format. The
        // padding gives each item a distinct text of equal length, so that '002' sorts before
        // '010'.
        QCOMPARE(runSnippet(state, QStringLiteral("n = 0\n"
                                           "class 'Bad' (ListWidgetItem)\n"
                                           "function Bad:__init(t) ListWidgetItem.__init(self, t) end\n"
                                           "function Bad:__lt(o) %1 end\n"
                                           "list = ListWidget()\n"
                                           "for i = 1, 300 do list:addItem(Bad(string.format('%03d', i))) end\n")
                                .arg(lessThan)),
                 QString());
        // The sort runs in a snippet of its own, apart from the setup that has to succeed. An
        // error found here can then only come from the sort.
        const QString error = runSnippet(state, QStringLiteral("list:sortItems()"));
        if (expectedError.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(expectedError), qPrintable(error));
        // The count alone would not notice one item lost and another listed twice. Collecting the
        // texts and asking for each of the 300 does, since they are all different.
        QCOMPARE(runSnippet(state, QStringLiteral("assert(list.count == 300)\n"
                                           "local seen = {}\n"
                                           "for i = 0, 299 do seen[list:item(i).text] = true end\n"
                                           "for i = 1, 300 do assert(seen[string.format('%03d', i)], i) end")),
                 QString());
        // Turning sorting on and sorting again go through the same guard.
        const QString again = runSnippet(state, QStringLiteral("list.sortingEnabled = true; list:sortItems(1)"));
        // The same expectation holds for the second round, because the comparison still fails in
        // the same way. A guard that worked only once, or that kept an old error for a
        // well-behaved comparison, would show up here.
        if (expectedError.isEmpty())
            QCOMPARE(again, QString());
        else
            QVERIFY2(again.contains(expectedError), qPrintable(again));
        // The state goes on working.
        QCOMPARE(runSnippet(state, QStringLiteral("assert(ListWidget{ {'a'} }.count == 1)")), QString());
    }

    // Sorts Qt starts by itself (sorting turned on through the Qt property, a
    // header click, sortByColumn, an insert or an edit in a sorted view) reach
    // the same Lua __lt; a contradictory one must not take Qt's sort down, and
    // every item is still there afterwards. A C++ trigger names what Qt does;
    // any other trigger is Lua code.
    void qtStartedSortsStaySafe_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("lessThan");
        // The number of top-level rows the trigger itself inserts. The final check expects 300
        // plus this many, so a trigger that adds items must state it here.
        QTest::addColumn<int>("added");
        const QStringList lessThans = {QStringLiteral("return math.random() < 0.5"), QStringLiteral("return true")};
        const QStringList names = {QStringLiteral("random"), QStringLiteral("always true")};
        // Two useless comparisons are crossed with ten ways of starting a sort, two for the list
        // and four each for tree and table, which gives 20 rows. The comparison's name goes in
        // front to keep the row names distinct.
        for (int i = 0; i < lessThans.size(); ++i) {
            const QString &lt = lessThans[i];
            const QByteArray n = names[i].toUtf8();
            QTest::newRow(n + ", list, Qt property") << "list" << "v:setProperty('sortingEnabled', true)" << lt << 0;
            // With sorting on, both the insert and the change to one item can make Qt put rows in
            // order again, through a path that sortItems does not take. Only addItem adds a row,
            // so the count is 1.
            QTest::newRow(n + ", list, insert and edit while sorted")
                << "list" << "v.sortingEnabled = true; v:addItem(Bad('new')); v:item(7).toolTip = 'x'" << lt << 1;
            QTest::newRow(n + ", tree, Qt property") << "tree" << "v:setProperty('sortingEnabled', true)" << lt << 0;
            QTest::newRow(n + ", tree, header click") << "tree" << "header" << lt << 0;
            QTest::newRow(n + ", tree, sortByColumn") << "tree" << "sortByColumn" << lt << 0;
            // The child goes below the first top-level item, so it is sorted on its own level and
            // does not appear among the counted texts. Only 'new' raises the count, hence 1.
            QTest::newRow(n + ", tree, insert and edit while sorted")
                << "tree"
                << "v:setProperty('sortingEnabled', true); v:addTopLevelItem(Bad({'new'}))\n"
                   "v:topLevelItem(7):setToolTip(0, 'x'); v:topLevelItem(0):addChild(Bad({'kid'}))"
                << lt << 1;
            QTest::newRow(n + ", table, Qt property") << "table" << "v:setProperty('sortingEnabled', true)" << lt << 0;
            QTest::newRow(n + ", table, header click") << "table" << "header" << lt << 0;
            QTest::newRow(n + ", table, sortByColumn") << "table" << "sortByColumn" << lt << 0;
            // The edit is made in column 1, so an item other than the one whose text is counted
            // changes while the table is sorted. It adds no row, and the 300 texts of column 0
            // must all still be there.
            QTest::newRow(n + ", table, edit while sorted")
                << "table" << "v:setProperty('sortingEnabled', true); v:item(7, 1).toolTip = 'x'" << lt << 0;
        }
    }
    void qtStartedSortsStaySafe()
    {
        QFETCH(QString, view);
        QFETCH(QString, trigger);
        QFETCH(QString, lessThan);
        QFETCH(int, added);
        QScriptState state;
        // Each branch leaves the same three globals behind: the class Bad, the view v with 300
        // padded texts, and texts(), which returns them in row order. The triggers and the last
        // check are written against these names. The tree gets 40 children under its first item as
        // well, so that a level below the top has something to sort.
        QString setup;
        if (view == QLatin1String("list"))
            setup = QStringLiteral("class 'Bad' (ListWidgetItem)\n"
                                   "function Bad:__init(t) ListWidgetItem.__init(self, t) end\n"
                                   "v = ListWidget()\n"
                                   "for i = 1, 300 do v:addItem(Bad(string.format('%03d', i))) end\n"
                                   "function texts() local r = {}\n"
                                   "  for i = 0, v.count - 1 do r[#r + 1] = v:item(i).text end return r end\n");
        else if (view == QLatin1String("tree"))
            setup = QStringLiteral("class 'Bad' (TreeWidgetItem)\n"
                                   "function Bad:__init(t) TreeWidgetItem.__init(self, t) end\n"
                                   "v = TreeWidget(); v.columnCount = 2\n"
                                   "for i = 1, 300 do v:addTopLevelItem(Bad({string.format('%03d', i), 'x'})) end\n"
                                   "for i = 1, 40 do v:topLevelItem(0):addChild(Bad({'c' .. i})) end\n"
                                   "function texts() local r = {}\n"
                                   "  for i = 0, v:topLevelItemCount() - 1 do r[#r + 1] = v:topLevelItem(i):text(0) end\n"
                                   "  return r end\n");
        else
            setup = QStringLiteral("class 'Bad' (TableWidgetItem)\n"
                                   "function Bad:__init(t) TableWidgetItem.__init(self, t) end\n"
                                   "v = TableWidget(300, 2)\n"
                                   "for i = 1, 300 do v:setItem(i - 1, 0, Bad(string.format('%03d', i)))\n"
                                   "  v:setItem(i - 1, 1, Bad('b' .. i)) end\n"
                                   "function texts() local r = {}\n"
                                   "  for i = 0, v.rowCount - 1 do r[#r + 1] = v:item(i, 0).text end return r end\n");
        // arg is applied to the last literal only, before the strings are joined, so the '%03d'
        // markers in setup are out of its reach. __lt is defined after the view is filled, which
        // keeps the setup free of the bad comparison. The object name is how the C++ side finds
        // the view next.
        QCOMPARE(runSnippet(state, setup + QStringLiteral("v.objectName = 'sorted'\nfunction Bad:__lt(o) %1 end\n").arg(lessThan)),
                 QString());
        // v lives in the Lua state, so the view is looked up among the living widgets by its name.
        // The cast to QAbstractItemView fits all three kinds, and a failed search gives null,
        // which the next check stops on.
        auto *itemView = [] {
            QAbstractItemView *found = nullptr;
            for (QWidget *widget : QApplication::allWidgets())
                if (widget->objectName() == QLatin1String("sorted"))
                    found = qobject_cast<QAbstractItemView *>(widget);
            return found;
        }();
        QVERIFY(itemView);
        // For a list both pointers are null. That is fine because the list rows use Lua triggers
        // only, so the two branches that fall back to `table` when `tree` is null are reached just
        // by trees and tables.
        auto *tree = qobject_cast<QTreeView *>(itemView);
        auto *table = qobject_cast<QTableView *>(itemView);
        if (trigger == QLatin1String("header")) {
            QHeaderView *header = tree ? tree->header() : table->horizontalHeader();
            // This has to come before the indicator is moved, as Qt ties the header's indicator to
            // sorting only when sorting is enabled.
            tree ? tree->setSortingEnabled(true) : table->setSortingEnabled(true);
            // What a click on a section does.
            header->setSortIndicator(1, Qt::DescendingOrder);
            // Going to column 1 first and then back to 0 makes each call a real change of the
            // indicator, so that both lead to a sort. Setting the column that is already shown, in
            // the same order, would do nothing.
            header->setSortIndicator(0, Qt::DescendingOrder);
        } else if (trigger == QLatin1String("sortByColumn")) {
            tree ? tree->sortByColumn(0, Qt::AscendingOrder) : table->sortByColumn(0, Qt::AscendingOrder);
        } else {
            QCOMPARE(runSnippet(state, trigger), QString());
        }
        // Three things are checked: no text occurs twice, the number of rows is right, and each of
        // the 300 original texts is among them. Their order is left open, since such a comparison
        // defines none. An added 'new' is covered by the count alone.
        QCOMPARE(runSnippet(state, QStringLiteral("local seen, n = {}, 0\n"
                                           "for _, t in ipairs(texts()) do assert(not seen[t], t); seen[t] = true; "
                                           "n = n + 1 end\n"
                                           "assert(n == 300 + %1, n)\n"
                                           "for i = 1, 300 do assert(seen[string.format('%03d', i)], i) end")
                                .arg(added)),
                 QString());
    }

    // The order a Qt-started sort gives is the Lua one, and an error in __lt
    // reaches the bound call that started it.
    void qtStartedSortFollowsLua()
    {
        QScriptState state;
        // The loop makes RevTableWidgetItem and RevListWidgetItem from one source, both ordering
        // backwards. `fail` is unset, so __lt works normally until a later snippet sets it. Traced
        // for the list below: b d a c becomes d c b a, 'e' goes in front, and the last item, 'a',
        // changed to 'f' moves to row 0. For the table, descending and backwards cancel out, which
        // gives 'abcd'.
        QCOMPARE(runSnippet(state, QStringLiteral("for _, base in ipairs({'TableWidgetItem', 'ListWidgetItem'}) do\n"
                                           "  class ('Rev' .. base) (_G[base])\n"
                                           "  local Rev = _G['Rev' .. base]\n"
                                           "  function Rev:__init(t) _G[base].__init(self, t) end\n"
                                           "  function Rev:__lt(o) if fail then error('bad order') end\n"
                                           "    return self.text > o.text end\n"
                                           "end\n"
                                           "t = TableWidget(4, 1); l = ListWidget()\n"
                                           "for i, s in ipairs({'b', 'd', 'a', 'c'}) do\n"
                                           "  t:setItem(i - 1, 0, RevTableWidgetItem(s)); l:addItem(RevListWidgetItem(s))\n"
                                           "end\n"
                                           "function column() local got = ''\n"
                                           "  for r = 0, 3 do got = got .. t:item(r, 0).text end return got end\n"
                                           "function rows() local got = ''\n"
                                           "  for r = 0, 3 do got = got .. l:item(r).text end return got end\n")),
                 QString());
        // The header sorts descending unless told otherwise; a sorted list
        // ascends, and places what comes in.
        QCOMPARE(runSnippet(state, QStringLiteral("t:setProperty('sortingEnabled', true); l:setProperty('sortingEnabled', true)\n"
                                           "assert(column() == 'abcd', column())\n"
                                           "t:item(0, 0).text = 'z'; assert(column() == 'bcdz', column())\n"
                                           "l:addItem(RevListWidgetItem('e')); l:item(4).text = 'f'\n"
                                           "assert(l:item(0).text == 'f' and l:item(1).text == 'e', l:item(0).text)")),
                 QString());
        // Sorting is switched off first so that switching it on again starts a new sort with
        // `fail` set. The error raised inside Qt's sort has to come out of that setProperty call,
        // where the script can catch it.
        const QString error =
            runSnippet(state, QStringLiteral("fail = true; t:setProperty('sortingEnabled', false)\n"
                                      "t:setProperty('sortingEnabled', true)"));
        QVERIFY2(error.contains(QLatin1String("bad order")), qPrintable(error));
        // The failed sort must not cost any rows: the table still has its four and the list its
        // four plus the added 'e'.
        QCOMPARE(runSnippet(state, QStringLiteral("assert(t.rowCount == 4 and l.count == 5)")), QString());
    }

    // An error in data while Qt asks for it (painting, a getter) is dropped
    // there and the item shows Qt's own data.
    void failingDataFallsBackToQt()
    {
        QScriptState state;
        // Reading the text calls the broken override, yet the snippet must not raise. It gets
        // 'kept', the text the base class stored when the item was made.
        QCOMPARE(runSnippet(state, QStringLiteral("class 'Broken' (ListWidgetItem)\n"
                                           "function Broken:__init(t) ListWidgetItem.__init(self, t) end\n"
                                           "function Broken:data(role) error('no data') end\n"
                                           "list = ListWidget(); list:addItem(Broken('kept'))\n"
                                           "assert(list:item(0).text == 'kept')")),
                 QString());
        QListWidget *list = nullptr;
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *found = qobject_cast<QListWidget *>(widget))
                list = found;
        QVERIFY(list);
        // repaint paints at once instead of waiting for the event loop. Data is then asked for
        // while no Lua call is running, so there is no script that could receive the error.
        list->show();
        list->repaint();
        // A clean result here shows that the errors dropped while painting were not kept and
        // handed to the next call from Lua.
        QCOMPARE(runSnippet(state, QStringLiteral("list:sortItems()")), QString());
    }

    // A user's edit reaches a Lua setData with the edit role, and the Qt
    // class's own setData does not run; an error there reaches nobody but
    // leaves the cell as Qt would have it.
    void userEditReachesLuaSetData()
    {
        QScriptState state;
        // `got` is assigned only after the check for 'boom', so it records edits that were
        // accepted. The function never passes the value on to the base class, which is why the
        // cell's text should not follow the edit.
        QCOMPARE(runSnippet(state, QStringLiteral("class 'Edited' (TableWidgetItem)\n"
                                           "function Edited:__init(t) TableWidgetItem.__init(self, t) end\n"
                                           "function Edited:setData(role, value)\n"
                                           "  if value == 'boom' then error('refused') end\n"
                                           "  got = {role, value} end\n"
                                           "table = TableWidget(1, 1); table:setItem(0, 0, Edited('old'))")),
                 QString());
        QTableWidget *table = nullptr;
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *found = qobject_cast<QTableWidget *>(widget))
                table = found;
        QVERIFY(table);
        const QModelIndex cell = table->model()->index(0, 0);
        // Writing through the model is what an editor does when the user commits a cell. It
        // reaches the item's virtual setData without any Lua call around it.
        table->model()->setData(cell, QStringLiteral("typed"), Qt::EditRole);
        // Role 2 is Qt's edit role, unlike the 0 that a script's own `it.text = ...` delivers. The
        // text is still 'old' because the Lua function took the value and did not store it.
        QCOMPARE(runSnippet(state, QStringLiteral("assert(got[1] == 2 and got[2] == 'typed')\n"
                                           "assert(table:item(0, 0).text == 'old')")),
                 QString());
        // This edit makes the Lua function raise. Qt's own setData then runs in its place, so the
        // cell ends up showing 'boom' although the script refused it.
        table->model()->setData(cell, QStringLiteral("boom"), Qt::EditRole);
        QCOMPARE(runSnippet(state, QStringLiteral("assert(table:item(0, 0).text == 'boom')")), QString());
    }

    // What a handler deletes, clears, takes or lets the collector free while
    // Qt delivers a view's signal or asks one of its items goes only after
    // Qt's call has returned, or the call is refused naming why. Each snippet
    // asserts what the script sees; the program must stay alive while the
    // deferred deletes run and the state goes on working.
    void nothingFreedUnderQtsCall_data()
    {
        QTest::addColumn<QString>("code");
        // setText emits itemChanged before it returns, so the handler clears the tree while the
        // changed item's own call is still under way. Deleting the item right there would pull it
        // from under that call. Afterwards the tree is empty and the old handle raises.
        QTest::newRow("tree cleared inside itemChanged of an item it deletes")
            << "local tw = TreeWidget(); local it = TreeWidgetItem({'a'}); tw:addTopLevelItem(it)\n"
               "for i = 1, 20 do tw:addTopLevelItem(TreeWidgetItem({'b' .. i})) end\n"
               "tw.itemChanged = function(item, col) tw:clear(); collectgarbage() end\n"
               "it:setText(0, 'changed')\n"
               "assert(tw:topLevelItemCount() == 0)\n"
               "local ok, err = pcall(function() return it:text(0) end)\n"
               "assert(not ok and tostring(err):find('no longer exists'), tostring(err))";
        QTest::newRow("list cleared inside itemChanged")
            << "local l = ListWidget{ {'a', 'b', 'c'} }; local it = l:item(1)\n"
               "l.itemChanged = function(item) l:clear(); collectgarbage() end\n"
               "it.text = 'changed'; assert(l.count == 0)";
        // clearContents removes the items but keeps the rows, so the row count stays at 3 while
        // the cells read as nil. The changed item is among those removed during its own signal.
        QTest::newRow("table contents cleared inside itemChanged")
            << "local t = TableWidget(3, 2); for r = 0, 2 do t:setItem(r, 0, TableWidgetItem('r' .. r)) end\n"
               "local it = t:item(1, 0)\n"
               "t.itemChanged = function(item) t:clearContents(); collectgarbage() end\n"
               "it.text = 'changed'; assert(t:item(0, 0) == nil and t.rowCount == 3)";
        // The handler shrinks the table three times over while Qt still reports the change in row
        // 2: three rows become two, then one, and clear then empties the last. The single row left
        // has no item.
        QTest::newRow("table row removed and cleared inside cellChanged")
            << "local t = TableWidget(3, 1); for r = 0, 2 do t:setItem(r, 0, TableWidgetItem('r' .. r)) end\n"
               "t.cellChanged = function(r, c) t:removeRow(r); t.rowCount = 1; t:clear(); collectgarbage() end\n"
               "t:item(2, 0).text = 'changed'; assert(t.rowCount == 1 and t:item(0, 0) == nil)";
        // Putting in a new item deletes the old one, which is the item whose change is being
        // reported. The `replaced` flag lets the handler act only once, so that a further signal
        // from its own setItem cannot set off another replacement.
        QTest::newRow("table cell replaced inside itemChanged")
            << "local t = TableWidget(1, 1); local it = TableWidgetItem('a'); t:setItem(0, 0, it)\n"
               "local replaced = false\n"
               "t.itemChanged = function(item) if not replaced then replaced = true; t:setItem(0, 0, TableWidgetItem('b')) end end\n"
               "it.text = 'changed'; assert(t:item(0, 0).text == 'b')";
        // A take the script asked for is Qt's answer; the taken item, let go
        // inside the handler, goes after the signal.
        QTest::newRow("list takes the changed item inside itemChanged and lets it go")
            << "local l = ListWidget{ {'a', 'b'} }\n"
               "l.itemChanged = function(item) local t = l:takeItem(l:row(item)); t = nil; collectgarbage() end\n"
               "l:item(0).text = 'changed'; assert(l.count == 1 and l:item(0).text == 'b')";
        // `taken` is a global, so here the item outlives the handler, unlike the list case above.
        // It has to come out whole, with its changed text and its child still below it.
        QTest::newRow("tree takes the changed item inside itemChanged")
            << "local tw = TreeWidget{ {'a', {'c'}}, {'b'} }\n"
               "tw.itemChanged = function(item) taken = tw:takeTopLevelItem(tw:indexOfTopLevelItem(item)) end\n"
               "tw:topLevelItem(0):setText(0, 'changed')\n"
               "assert(tw:topLevelItemCount() == 1 and taken:text(0) == 'changed' and taken:child(0):text(0) == 'c')";
        // The current row moves off a row a take removes: Qt announces it in
        // the middle of that removal, where another removal would break it.
        QTest::newRow("list takeItem inside currentRowChanged")
            << "local l = ListWidget{ {'a', 'b', 'c', 'd'} }; local errors = {}\n"
               "l.currentRowChanged = function(r)\n"
               "  local ok, err = pcall(function() return l:takeItem(r) end)\n"
               "  if not ok then errors[#errors + 1] = tostring(err) end end\n"
               "l.currentRow = 0\n"
               "assert(l.count == 3, l.count)\n"
               "assert(#errors == 1 and errors[1]:find('ListWidget: takeItem cannot change the items while the "
               "view delivers currentRowChanged during ListWidget:takeItem', 1, true), errors[1])";
        // The handler is tried in two situations. When setCurrentItem announces the change, clear
        // is allowed and empties the tree. When takeTopLevelItem(0) announces it, the removal is
        // half done, so clear is refused once with a message naming that call. The handler is
        // taken off in between, so that making the new first item current does not clear the tree
        // again.
        QTest::newRow("tree clear inside currentItemChanged of a take")
            << "local tw = TreeWidget{ {'a'}, {'b'} }; local errors = {}\n"
               "tw.currentItemChanged = function()\n"
               "  local ok, err = pcall(function() tw:clear() end)\n"
               "  if not ok then errors[#errors + 1] = tostring(err) end end\n"
               "tw:setCurrentItem(tw:topLevelItem(0), 0); assert(tw:topLevelItemCount() == 0)\n"
               "tw:addTopLevelItem(TreeWidgetItem({'x'})); tw:addTopLevelItem(TreeWidgetItem({'y'}))\n"
               "errors = {}; tw.currentItemChanged = nil\n"
               "tw:setCurrentItem(tw:topLevelItem(0), 0)\n"
               "tw.currentItemChanged = function()\n"
               "  local ok, err = pcall(function() tw:clear() end)\n"
               "  if not ok then errors[#errors + 1] = tostring(err) end end\n"
               "tw:takeTopLevelItem(0)\n"
               "assert(#errors == 1 and errors[1]:find('during TreeWidget:takeTopLevelItem', 1, true), errors[1])";
        // Removing row 0, where the current cell is, makes Qt move the current cell in the middle
        // of the removal. Setting rowCount to 0 at that point must be refused, so exactly one of
        // the four rows goes and three remain.
        QTest::newRow("table rows shrunk inside currentCellChanged of a removal")
            << "local t = TableWidget(4, 1); for r = 0, 3 do t:setItem(r, 0, TableWidgetItem('r' .. r)) end\n"
               "t:setCurrentCell(0, 0); local errors = {}\n"
               "t.currentCellChanged = function()\n"
               "  local ok, err = pcall(function() t.rowCount = 0 end)\n"
               "  if not ok then errors[#errors + 1] = tostring(err) end end\n"
               "t:removeRow(0); assert(t.rowCount == 3)\n"
               "assert(#errors == 1 and errors[1]:find('TableWidget: rowCount cannot change the items', 1, true),"
               " errors[1])";
        // Qt asks an item while it paints, sorts or edits: the view's rows
        // stay as they are until it is done.
        QTest::newRow("item data clears its own tree")
            << "class 'Clearing' (TreeWidgetItem)\n"
               "function Clearing:__init(t) TreeWidgetItem.__init(self, t) end\n"
               "function Clearing:data(column, role)\n"
               "  if role == 0 and tree then local ok, err = pcall(function() tree:clear() end); seen = err end\n"
               "  return TreeWidgetItem.data(self, column, role) end\n"
               "tree = TreeWidget(); tree:addTopLevelItem(Clearing({'a'}))\n"
               "assert(tree:topLevelItem(0):text(0) == 'a' and tree:topLevelItemCount() == 1)\n"
               "assert(tostring(seen):find(\"TreeWidget: clear cannot change the items while the view asks an "
               "item's data\", 1, true), tostring(seen))";
        // (i * 3) % 5 gives the texts x3, x1, x4, x2, x0, which are out of order, so the sort has
        // work to do. Each comparison tries to take row 0 and is refused; `seen` keeps the last
        // message. All five items stay and x0 comes first, so the refusals do not disturb the
        // order.
        QTest::newRow("__lt takes from its own list")
            << "class 'Taking' (ListWidgetItem)\n"
               "function Taking:__init(t) ListWidgetItem.__init(self, t) end\n"
               "function Taking:__lt(o) local ok, err = pcall(function() list:takeItem(0) end); seen = err\n"
               "  return self.text < o.text end\n"
               "list = ListWidget(); for i = 1, 5 do list:addItem(Taking('x' .. (i * 3) % 5)) end\n"
               "list:sortItems(); assert(list.count == 5 and list:item(0).text == 'x0')\n"
               "assert(tostring(seen):find(\"takeItem cannot change the items while the view asks an item's "
               "__lt\", 1, true), tostring(seen))";
    }
    void nothingFreedUnderQtsCall()
    {
        QFETCH(QString, code);
        QScriptState state;
        QCOMPARE(runSnippet(state, code), QString());
        // The deferred deletes run from the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Run after the deferred deletes, this shows that nothing was left marked as busy: outside
        // a signal, clearing a view is allowed again and works at once.
        QCOMPARE(runSnippet(state, QStringLiteral("collectgarbage(); local l = ListWidget{ {'a'} }\n"
                                                  "l:clear(); assert(l.count == 0)")),
                 QString());
    }

    // The views' own count of their texts reads nothing a handler took away
    // from under the signal that reached it, and is right afterwards.
    void viewTotalsFollowHandlers()
    {
        QScriptState state;
        // The numbers show that the total is right after the clear. Ten texts of 99000 make
        // 990000, which fits under 1000000, and 20000 more make 1010000, which is refused. Had the
        // 90000 characters of the cleared item still been counted, the tenth text would already
        // have raised at 1080000, outside the pcall.
        QCOMPARE(runSnippet(state, QStringLiteral(
                                "local tw = TreeWidget(); local it = TreeWidgetItem({'a'}); tw:addTopLevelItem(it)\n"
                                "tw.itemChanged = function() tw:clear() end\n"
                                "it:setText(0, string.rep('x', 90000))\n"
                                "tw.itemChanged = nil\n"
                                "for i = 1, 10 do tw:addTopLevelItem(TreeWidgetItem({string.rep('y', 99000)})) end\n"
                                "local ok, err = pcall(function()\n"
                                "  tw:addTopLevelItem(TreeWidgetItem({string.rep('z', 20000)})) end)\n"
                                "assert(not ok and tostring(err):find('longer than 1000000 characters in all'))")),
                 QString());
    }

    // Item trees are held to the objects' bound of nesting and the views to
    // a bound of items, however the items get there; what a script converts
    // or frees is never walked one C stack frame per level.
    void itemTreesBounded_data()
    {
        QTest::addColumn<QString>("code");
        // An empty error means that the snippet has to run through. Otherwise the text names both
        // the class and the operation that went over the bound, so each way of nesting items is
        // shown to have a check of its own.
        QTest::addColumn<QString>("error");
        const QString nested = QStringLiteral("TreeWidgetItem: a child table nests items more than 200 levels deep");
        // 200000 levels are far more than a converter calling itself for each level could hold on
        // the C stack. The error therefore has to come at the bound, not after the whole table has
        // been walked.
        QTest::newRow("nested tables") << "local t = {''}; for i = 1, 200000 do t = {'', t} end; TreeWidgetItem(t)"
                                       << nested;
        QTest::newRow("nested tables in a tree's table")
            << "local t = {'x'}; for i = 1, 300 do t = {'', t} end; TreeWidget{ t }" << nested;
        // The loop starts at 2, so it wraps the innermost table 199 times and makes exactly 200
        // levels, the most that is allowed. A child below the deepest item would be level 201: it
        // is refused, and the parent must be left without a half-added child.
        QTest::newRow("200 nested tables")
            << "local t = {'x'}; for i = 2, 200 do t = {'', t} end; local it = TreeWidgetItem(t)\n"
               "local tw = TreeWidget(); tw:addTopLevelItem(it)\n"
               "local deepest = it; for i = 2, 200 do deepest = deepest:child(0) end\n"
               "assert(deepest:text(0) == 'x' and deepest:childCount() == 0)\n"
               "local ok, err = pcall(function() TreeWidgetItem(deepest, {'y'}) end)\n"
               "assert(not ok and tostring(err):find('constructor nests items more than 200 levels deep'))\n"
               "assert(deepest:childCount() == 0)"
            << "";
        // The root stays referenced: a root the script lets go takes its
        // children along.
        QTest::newRow("chain of parent constructors")
            << "local r = TreeWidgetItem({'0'}); local p = r; for i = 1, 300000 do p = TreeWidgetItem(p) end"
            << "TreeWidgetItem: constructor nests items more than 200 levels deep";
        // Each addChild adds a single level, so this checks that the depth of the parent is
        // counted and not just the height of what is added. It is refused when the chain would
        // reach 201 levels, long before the loop ends.
        QTest::newRow("chain of addChild")
            << "local r = TreeWidgetItem({'0'}); local p = r\n"
               "for i = 1, 300000 do local c = TreeWidgetItem({'c'}); p:addChild(c); p = c end"
            << "TreeWidgetItem: addChild nests items more than 200 levels deep";
        // chain(n) returns the root and the deepest item of n levels in a single line. The rows
        // built on it begin with 150 levels and need the bottom item to attach something there.
        const QString chain = QStringLiteral(
            "local function chain(n) local r = TreeWidgetItem({'r'}); local p = r\n"
            "  for i = 2, n do local c = TreeWidgetItem({'c'}); p:addChild(c); p = c end; return r, p end\n"
            "local a, abottom = chain(150)\n");
        // Each chain is within the bound, but 150 + 51 makes 201. The check has to add the depth
        // of the parent to the height of the subtree it is given.
        QTest::newRow("two chains joined") << chain + "local b = chain(51); abottom:addChild(b)"
                                           << "TreeWidgetItem: addChild nests items more than 200 levels deep";
        // Here 150 + 50 is just allowed, and the one item inserted at the bottom is level 201. A
        // list of items passed to insertChildren is held to the same bound as a single child.
        QTest::newRow("two chains joined to 200, one more inserted")
            << chain + "local b, bbottom = chain(50); abottom:addChild(b)\n"
                       "bbottom:insertChildren(0, {TreeWidgetItem({'x'})})"
            << "TreeWidgetItem: insertChildren nests items more than 200 levels deep";
        // Dropping both roots and the joint between them leaves the whole tree of 200 levels to
        // the collector, which frees it in one go. The row passes if the state survives that.
        QTest::newRow("200 levels let go at once")
            << chain + "local b = chain(50); abottom:addChild(b); a = nil; b = nil; abottom = nil\n"
                       "collectgarbage(); collectgarbage()"
            << "";
        // These items belong to the tree from the start, so no Lua variable has to keep the root
        // alive. Being inside a view, and expanded, must not open a way around the bound.
        QTest::newRow("chain of children in a view")
            << "local tw = TreeWidget(); local p = TreeWidgetItem(tw, {'0'})\n"
               "for i = 1, 100000 do p = TreeWidgetItem(p, {'c'}); p.expanded = true end"
            << "TreeWidgetItem: constructor nests items more than 200 levels deep";
    }
    void itemTreesBounded()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QScriptState state;
        verifySnippetResult(runSnippet(state, code), error);
        // Whether the row raised or not, the state must still collect and build items. This would
        // show damage left by a chain that was refused halfway.
        QCOMPARE(runSnippet(state, QStringLiteral("collectgarbage(); assert(TreeWidgetItem({'a'}):text(0) == 'a')")),
                 QString());
    }

    // A tree 200 levels deep, every level expanded, lays out and paints.
    void deepestTreeExpandsAndPaints()
    {
        QScriptState state;
        // Passing the tree makes the first item top-level, and passing an item makes the next one
        // its child. With level 1 made before the loop, the loop from 2 to 200 ends at exactly 200
        // levels, the deepest tree that is allowed.
        QCOMPARE(runSnippet(state, QStringLiteral("tree = TreeWidget(); local p = TreeWidgetItem(tree, {'level 1'})\n"
                                                  "p.expanded = true\n"
                                                  "for i = 2, 200 do p = TreeWidgetItem(p, {'level ' .. i})\n"
                                                  "  p.expanded = true end\n"
                                                  "deepest = p")),
                 QString());
        auto *tree = qobject_cast<QTreeWidget *>(luaGlobalObject(state, "tree"));
        QVERIFY(tree);
        tree->resize(400, 300);
        tree->show();
        // Follows the first child down to the item without children. The text check then makes
        // sure that this really is level 200 and that no level was left out.
        QTreeWidgetItem *deepest = tree->topLevelItem(0);
        while (deepest->childCount() > 0)
            deepest = deepest->child(0);
        QCOMPARE(deepest->text(0), QStringLiteral("level 200"));
        tree->scrollToItem(deepest);
        // An item below a collapsed one has no visible rectangle, so a rectangle that is not empty
        // proves that all the levels above it are expanded and laid out.
        QVERIFY(!tree->visualItemRect(deepest).isEmpty());
        const QImage image = tree->grab().toImage();
        QVERIFY(!image.isNull());
    }

    // Freeing a chain far deeper than a script may build (Qt's items made
    // from C++, or a drag and drop's) never descends one frame per level.
    void deepChainsFreeWithoutRecursion()
    {
        QScriptState state;
        // A delete that descends one call per level would need 300000 nested calls for this chain,
        // more than a usual stack has room for.
        constexpr int depth = 300000;
        // Two mixed chains are freed, so that both kinds of item occur as root and as child. Here
        // the root is a QLuaItem and everything below it is Qt's own item. The items are given the
        // Lua state, so the state is declared first and outlives them.
        auto *root = new QLuaItem<QTreeWidgetItem>(state.state(), false, QStringList{QStringLiteral("r")});
        QTreeWidgetItem *p = root;
        for (int i = 0; i < depth; ++i) {
            auto *child = new QTreeWidgetItem(QStringList{QStringLiteral("c")});
            p->addChild(child);
            p = child;
        }
        // The chain has 300001 levels with its root, but the height given is just one more than
        // the bound. That is enough to know the chain is too deep.
        QCOMPARE(luaTreeItemHeight(root), luaMostNesting + 1);
        delete root;
        // This time the root is Qt's own item. Its destructor would delete its children one inside
        // the other, so the chain must be freed through luaDeleteTreeItem and not with a plain
        // delete.
        auto *plain = new QTreeWidgetItem;
        p = plain;
        for (int i = 0; i < depth; ++i) {
            auto *child = new QLuaItem<QTreeWidgetItem>(state.state(), false);
            p->addChild(child);
            p = child;
        }
        luaDeleteTreeItem(plain);
    }

    // Items are not QObjects: a handle to an item its view deleted raises
    // "object no longer exists" instead of reaching freed memory.
    void deletedItemsRaise_data()
    {
        QTest::addColumn<QString>("code");
        // Two handles are tested in one go: `it` was made by the script and handed over, while b
        // stands for an item the list made from a string. The view owned both, so clear ends both.
        QTest::newRow("list cleared")
            << "local l = ListWidget(); local it = ListWidgetItem('a'); l:addItem(it); l:addItem('b')\n"
               "local b = l:item(1); l:clear(); return it.text .. b.text";
        // Here nobody clears anything: the collector frees the list, and its items go along with
        // it. Holding `it` in Lua does not keep the item alive once a view owns it.
        QTest::newRow("list deleted with its items")
            << "local l = ListWidget(); local it = ListWidgetItem('a'); l:addItem(it)\n"
               "l = nil; collectgarbage(); collectgarbage(); return it.text";
        QTest::newRow("table row removed")
            << "local t = TableWidget(2, 1); local it = TableWidgetItem('a'); t:setItem(1, 0, it)\n"
               "t:removeRow(1); return it.text";
        // Setting a cell that is already filled makes the table delete the item that was there.
        // The handle to the old item must raise and must not turn into one for the new item.
        QTest::newRow("table cell replaced")
            << "local t = TableWidget(1, 1); local it = TableWidgetItem('a'); t:setItem(0, 0, it)\n"
               "t:setItem(0, 0, TableWidgetItem('b')); return it.text";
        // The script never handed c to anything and clear only concerns its parent directly. The
        // child still goes with the parent, so its handle has to learn of it as well.
        QTest::newRow("tree parent deleted with its children")
            << "local t = TreeWidget{ {'p', {'c'}} }; local c = t:topLevelItem(0):child(0)\n"
               "t:clear(); return c:text(0)";
        // luabind's own operators read the item too.
        QTest::newRow("compared inside the handler that cleared it")
            << "local t = TreeWidget(); local a = TreeWidgetItem({'a'}); t:addTopLevelItem(a)\n"
               "local b = TreeWidgetItem({'b'}); t:addTopLevelItem(b); local err\n"
               "t.itemChanged = function() t:clear(); err = select(2, pcall(function() return a == b end)) end\n"
               "a:setText(0, 'x'); error(err)";
        // tostring would have to read the item to describe it, so it must raise like any member
        // does.
        QTest::newRow("printed after its list cleared")
            << "local l = ListWidget(); l:addItem('x'); local it = l:item(0); l:clear(); return tostring(it)";
        // The header item was made by Qt and not by the script, yet a handle to it follows the
        // same rule: a new header item deletes the old one, and the handle raises.
        QTest::newRow("header item Qt made, replaced")
            << "local t = TreeWidget(); local h = t.headerItem; t.headerItem = TreeWidgetItem({'x'})\n"
               "return h:text(0)";
    }
    void deletedItemsRaise()
    {
        // In these rows the error is the expected result, whether the last statement reads the
        // dead item or passes on an error caught in a handler. A snippet that succeeds returns an
        // empty text, which does not contain the phrase and so fails.
        QFETCH(QString, code);
        QScriptState state;
        const QString error = runSnippet(state, code);
        QVERIFY2(error.contains(QLatin1String("object no longer exists")), qPrintable(error));
    }

    // Rows, columns and cells out of a view's range reach no Qt sum that
    // overflows: past Qt's own checks a removal at the int's end crashed,
    // and a cell whose row times the columns wraps round to a real cell
    // placed or took an item there. Out of range, a view does what Qt does
    // for an index out of range: nothing, or no item.
    void indicesOutOfRange_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("column removed at the int's end")
            << "local t = TableWidget(3, 5) t:removeColumn(2^31 - 1) assert(t.columnCount == 5 and t.rowCount == 3)";
        QTest::newRow("row removed at the int's end")
            << "local t = TableWidget(3, 5) t:removeRow(2^31 - 1) assert(t.columnCount == 5 and t.rowCount == 3)";
        // 858993460 rows of 5 columns is 2^32 + 4 cells: Qt's cell number
        // wraps round to the first row's last cell.
        QTest::newRow("cell whose number wraps, set")
            << "local t = TableWidget(3, 5) local it = TableWidgetItem('x') t:setItem(858993460, 4, it)\n"
               "assert(it.tableWidget == nil and t:item(1, 3) == nil)";
        // Cell (858993460, 0) has the number 858993460 * 5 = 2^32 + 4, which wraps to 4, the cell
        // (0, 4) where the item lies. In the row above, column 4 makes it 2^32 + 8, which wraps to
        // 8, or cell (1, 3). The last line shows that the proper index still takes the item.
        QTest::newRow("cell whose number wraps, taken")
            << "local t = TableWidget(3, 5) local it = TableWidgetItem('x') t:setItem(0, 4, it)\n"
               "assert(t:takeItem(858993460, 0) == nil and t:item(0, 4) == it)\n"
               "assert(t:takeItem(0, 4) == it and t:item(0, 4) == nil)";
    }
    void indicesOutOfRange()
    {
        QFETCH(QString, code);
        QScriptState state;
        QCOMPARE(runSnippet(state, code), QString());
    }

    // A table owns the items it is given, as cells, headers and its
    // prototype, and deletes each when it goes: one item given in two of
    // those places was deleted twice when the table went.
    void itemsGivenOnce_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        // Two openings shared by the rows below: one puts `it` into cell (0, 0), the other makes
        // it the prototype. Each ends with a line break, so a row only has to add the second use
        // of the same item.
        const QString cell = QStringLiteral("local t = TableWidget(2, 2) local it = TableWidgetItem('x') t:setItem(0, 0, it)\n");
        const QString prototype = QStringLiteral("local t = TableWidget(2, 2) local it = TableWidgetItem('x') t.itemPrototype = it\n");
        QTest::newRow("a cell's item made the prototype") << cell + "t.itemPrototype = it" << "itemPrototype: the item already belongs to a table";
        QTest::newRow("the prototype put in a cell") << prototype + "t:setItem(1, 1, it)" << "setItem: the item already belongs to a table";
        // Ownership is checked across tables too: the second table is a new one that has never
        // seen the item, and still has to refuse it.
        QTest::newRow("the prototype made another table's")
            << prototype + "TableWidget(1, 1).itemPrototype = it" << "itemPrototype: the item already belongs to a table";
        QTest::newRow("a cell's item made a header")
            << cell + "t:setHorizontalHeaderItem(1, it)" << "setHorizontalHeaderItem: the item already belongs to a table";
        // Even two sections of the same header may not share an item, since the table would delete
        // it once for each section.
        QTest::newRow("a header made a second header")
            << "local t = TableWidget(2, 2) local h = TableWidgetItem('h') t:setVerticalHeaderItem(0, h)\n"
               "t:setVerticalHeaderItem(1, h)" << "setVerticalHeaderItem: the item already belongs to a table";
        // Giving an item again to the very place that holds it is the exception and must neither
        // raise nor delete it. Otherwise the replacement would free the item and then keep a
        // pointer to it.
        QTest::newRow("the same again is nothing")
            << prototype + "t.itemPrototype = it t:setHorizontalHeaderItem(0, TableWidgetItem('h'))\n"
                           "t:setHorizontalHeaderItem(0, t:horizontalHeaderItem(0)) assert(t.itemPrototype == it)"
            << QString();
    }
    void itemsGivenOnce()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        {
            QScriptState state;
            const QString result = runSnippet(state, code);
            if (error.isEmpty())
                QCOMPARE(result, QString());
            else
                QVERIFY2(result.contains(error), qPrintable(result));
        }
        // The table and its items go with the state, each once.
    }

    // Who owns an item: the view from the moment it takes it (the Lua value
    // lives on with it), Lua again after a take operation.
    void ownershipFollowsTheItem()
    {
        QScriptState state;
        // The item with the override goes into the list, and the Lua side keeps no variable for
        // it. The three items in the last line are never given to a view, so they stay with Lua
        // and the collector has to free them.
        QCOMPARE(runSnippet(state, QStringLiteral(
                                "class 'Tagged' (ListWidgetItem)\n"
                                "function Tagged:__init(t) ListWidgetItem.__init(self, t) end\n"
                                "function Tagged:data(role) if role == 0 then return 'tag' end\n"
                                "  return ListWidgetItem.data(self, role) end\n"
                                "list = ListWidget(); list:addItem(Tagged('x'))\n"
                                "ListWidgetItem('never handed over'); TableWidgetItem('t'); TreeWidgetItem({'r'})\n")),
                 QString());
        // A full collection calls the finalizers of dead objects, and their memory is freed by the
        // next one, so it takes two to be sure that whatever Lua no longer holds is really gone.
        lua_gc(state.state(), LUA_GCCOLLECT, 0);
        lua_gc(state.state(), LUA_GCCOLLECT, 0);
        // The list keeps the Lua object, so the override still answers.
        QCOMPARE(runSnippet(state, QStringLiteral("assert(list:item(0).text == 'tag')\n"
                                           "taken = list:takeItem(0); list:clear()\n"
                                           "assert(taken.text == 'tag' and taken.listWidget == nil)\n"
                                           "local t = TableWidget(1, 1); t:setItem(0, 0, TableWidgetItem('c'))\n"
                                           "kept = t:takeItem(0, 0); t = nil; collectgarbage()\n"
                                           "assert(kept.text == 'c')\n"
                                           "local tr = TreeWidget{ {'p', {'c'}} }\n"
                                           "child = tr:topLevelItem(0):takeChild(0); tr:clear()\n"
                                           "assert(child:text(0) == 'c')")),
                 QString());
        // A table cell the user filled is Qt's own item: taken, it becomes
        // the script's.
        QCOMPARE(runSnippet(state, QStringLiteral("local t = TableWidget(1, 1)\n"
                                           "t:setHorizontalHeaderLabels({'h'})\n"
                                           "local h = t:takeHorizontalHeaderItem(0); t:clear()\n"
                                           "assert(h.text == 'h')")),
                 QString());
        // The taken items belong to the script again, so dropping these last references lets the
        // collector delete them. Their former views have been cleared or collected by now, and an
        // item that still counted as the view's would have been deleted twice.
        QCOMPARE(runSnippet(state, QStringLiteral("taken = nil; kept = nil; child = nil; collectgarbage()")),
                 QString());
    }
};

// Makes the main function with the QApplication that widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestScriptItems)
#include "tst_scriptitems.moc"
