// Dialogs built by scripts: widget classes and their constructor tables,
// signal properties, layouts filled from tables, who owns a widget once it
// is in a layout, and a button painted by Lua.

#include "engine/qscriptstate.h"
#include "luasnippet.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaobjecttree.h"

#include <luabind/luabind.hpp>

#include <lua.hpp>

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// fill(widget, r, g, b): paints the whole widget in one colour, for a Lua
// paintEvent to call.
int fill(lua_State *L)
{
    // Works as a Lua C function, so index 1 of the stack is the widget and indexes 2 to 4 are the
    // red, green and blue parts. For a Swatch of 20 by 10, fill(self, 0, 0, 255) leaves each pixel
    // from (0, 0) to (19, 9) blue, which is what luaPaintEvent looks for.
    QWidget *widget = nullptr;
    try {
        // object_cast throws when the Lua value does not convert to a QWidget pointer. The handler
        // turns that into a Lua error, so a script passing, say, a number gets an ordinary message
        // that pcall can catch.
        widget = luabind::object_cast<QWidget *>(luabind::object(luabind::from_stack(L, 1)));
    } catch (const std::exception &) {
        return luaL_error(L, "fill: not a widget");
    }
    // Qt lets a painter begin on a widget only while that widget's paint event is being delivered,
    // so fill has an effect only when called from a paintEvent, directly or further down.
    QPainter painter(widget);
    painter.fillRect(widget->rect(), QColor(int(luaL_checkinteger(L, 2)), int(luaL_checkinteger(L, 3)),
                                            int(luaL_checkinteger(L, 4))));
    // Zero is the number of results left for Lua, so the call gives the script no value.
    return 0;
}

// Gives each caller an interpreter of its own, so globals set by one snippet cannot reach another
// test or another data row. Handing it out as a unique_ptr lets a test end the state before the
// function returns, which mouseAndKeyboardGrabs does with reset() to see what is left behind.
// Tests that have no need of fill or of an early end construct a QScriptState directly instead.
std::unique_ptr<QScriptState> freshState()
{
    auto state = std::make_unique<QScriptState>();
    // lua_setglobal pops the function pushed here, so the stack is as it was before and the first
    // snippet starts with nothing extra on it.
    lua_pushcfunction(state->state(), &fill);
    lua_setglobal(state->state(), "fill");
    return state;
}

} // namespace

// Nearly all tests here run a Lua snippet through runSnippet, which gives back the error text, or
// an empty string if the snippet ran to its end. Most checks are Lua asserts inside the snippet;
// what only C++ can see is checked by fetching a global of the script with luaGlobalObject, so
// such a snippet must leave its widget in a global, not a local. QTest pairs each slot with the
// slot of the same name ending in _data and calls it once per row.
class TestScriptWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Each snippet asserts what its constructor table and members gave.
    void constructorKeysAndMembers_data()
    {
        // QFETCH looks the column up by this name and type, so both must match the fetching slot.
        // Rows may stream plain literals because QTest stores a const char pointer as a QString.
        QTest::addColumn<QString>("code");
        // Calling a widget with a table applies the keys to that widget and returns the same one,
        // so such calls can be nested in expressions. The equality fails if the call were to build
        // a second widget.
        QTest::newRow("widget table call returns the same widget")
            << "local w = Widget(); assert(w{ title = 't' } == w); assert(w.windowTitle == 't')";
        // Starts at 10, 20 with size 30 by 30. Giving w and h changes the size to 100 by 50 and
        // leaves the position; giving x then moves the widget to 5 and leaves the width at 100, so
        // x must move the widget, not just its left edge. The height is read as heigth because
        // that is the name the property is registered under: another spelling would not compare
        // equal to 50.
        QTest::newRow("widget geometry keys keep the other edges")
            << "local w = Widget(); w:setGeometry(10, 20, 30, 30); w{ w = 100, h = 50 }\n"
               "assert(w.x == 10 and w.y == 20 and w.width == 100 and w.heigth == 50)\n"
               "w{ x = 5 }; assert(w.x == 5 and w.y == 20 and w.width == 100)";
        // The saved geometry reaches Lua as a table with a length above zero, and the same table
        // must be accepted by restoreGeometry, which answers true on success. The extra argument
        // of the first assert prints the type found if it is no such table.
        QTest::newRow("geometry saved and restored")
            << "local w = Widget(); w:setGeometry(10, 20, 120, 80); local g = w:saveGeometry()\n"
               "assert(type(g) == 'table' and #g > 0, type(g)); assert(w:restoreGeometry(g), 'restore')\n"
               "assert(w:grabShortcut(KeySequence('Ctrl+K')) ~= 0)";
        // Written under one name and read under the other, so the row fails if either name had
        // storage of its own.
        QTest::newRow("maxW and maximumWidth are one property")
            << "local w = Widget(); w.maxW = 70; assert(w.maximumWidth == 70)";
        // WindowTitle and Modal match although their case differs from the property names.
        // sizeGripEnabled gets a number where a boolean is wanted, so the key is passed over
        // without an error and the dialog keeps its default, no grip.
        QTest::newRow("keys ignore case, wrong types are skipped")
            << "local d = Dialog{ WindowTitle = 'x', Modal = true, sizeGripEnabled = 1 }\n"
               "assert(d.windowTitle == 'x' and d.modal and not d.sizeGripEnabled)";
        // The frame's table takes toolTip from the keys common to widgets but does not know modal,
        // a dialog key. An unknown key is ignored, so construction succeeds and the frame is not
        // modal.
        QTest::newRow("frame knows the widget map only")
            << "local f = Frame{ modal = true, toolTip = 'tip' }; assert(not f.isModal and f.toolTip == 'tip')";
        // The result is stored by done even though the dialog was neither shown nor run with exec.
        QTest::newRow("dialog done sets the result") << "local d = Dialog(); d:done(5); assert(d.result == 5)";
        // n must be exactly 1 at the end. The assignment after construction changes the state from
        // off to on and accounts for that one call, so whatever changes the constructor made while
        // applying checkable and checked must not have reached the toggled handler.
        QTest::newRow("group box title and check state")
            << "local n = 0; local g = GroupBox{ title = 'G', checked = false, checkable = true,\n"
               "  toggled = function(on) n = n + 1 end }\n"
               "assert(g.title == 'G' and g.checkable and not g.checked); g.checked = true; assert(n == 1)";
        // indent is given a string and is skipped, so it still reads -1, the value QLabel starts
        // with, while the other three keys of the same table take effect.
        QTest::newRow("label keys") << "local l = Label{ text = 'a', margin = 3, wordWrap = true, indent = 'x' }\n"
                                       "assert(l.text == 'a' and l.margin == 3 and l.wordWrap and l.indent == -1)";
        // QLineEdit clears its modified mark whenever its text is set, so modified reads true only
        // if it was applied after text. readOnly stops typing but not selecting, hence selectAll
        // still gives the whole text.
        QTest::newRow("line edit keys and modified through both maps")
            << "local e = LineEdit{ text = 'abc', readOnly = true, modified = true, placeholderText = 'p' }\n"
               "assert(e.text == 'abc' and e.readOnly and e.modified and e.placeholderText == 'p')\n"
               "e:selectAll(); assert(e.selectedText == 'abc')";
        QTest::newRow("push button keys") << "local b = PushButton{ text = 'Go', default = true, flat = true }\n"
                                             "assert(b.text == 'Go' and b.default and b.flat and not b.checked)";
        // A radio button is checkable from the start, so checked works here without a checkable
        // key beside it. Both keys belong to the buttons in general.
        QTest::newRow("radio button through the button map")
            << "local r = RadioButton{ text = 's', checked = true }; assert(r.text == 's' and r.checked)";
        QTest::newRow("check box tristate before check state")
            << "local c = CheckBox{ tristate = true, text = 'c' }; c.checkState = 1; assert(c.checkState == 1)";
        // buttonAt counts from 0, unlike Lua tables: a is at 0, b at 1, and index 2 is past the
        // end and gives nil instead of an error. The id 7 given when adding b is separate from its
        // index.
        QTest::newRow("button group") << "local g = ButtonGroup{ exclusive = false }\n"
                                         "local a, b = CheckBox(), CheckBox(); g:addButton(a); g:addButton(b, 7)\n"
                                         "assert(not g.exclusive and g:buttonCount() == 2 and g:buttonAt(1) == b)\n"
                                         "assert(g:buttonAt(2) == nil and g:id(b) == 7)";
        // The shortcut read back from the button has to compare equal to the sequence assigned to
        // it, so == must work on KeySequence values that went through Qt.
        QTest::newRow("key sequence") << "local k = KeySequence('Ctrl+S'); assert(k:toString() == 'Ctrl+S')\n"
                                         "local b = PushButton(); b.shortcut = k; assert(b.shortcut == k)";
        // A function under a signal's name in the constructor table is connected to that signal.
        // seen is checked right after the assignment, so the handler has to run within it, without
        // an event loop.
        QTest::newRow("line edit signal properties")
            << "local seen; local e = LineEdit{ textChanged = function(t) seen = t end }\n"
               "e.text = 'new'; assert(seen == 'new')";
        // The first call returns the layout itself and matches Spacing whatever its case. The
        // second has no assert: it passes by raising nothing, since a text cannot become
        // contentsMargins and is skipped.
        QTest::newRow("layout spacing key; object keys skipped")
            << "local l = GridLayout(); assert(l{ Spacing = 6 } == l and l.spacing == 6)\n"
               "l{ contentsMargins = 'x' }";
        // A text in a box table spreads its numbers over the items added so far. After a and b,
        // '1,2' gives stretches 1 and 2; placed before the labels it finds no items and both stay
        // 0. In '2,x,3' the part that is no number is dropped and does not hold its place, so 3
        // lands on the second item and the third stays 0. The property reads back with a comma
        // after each number.
        QTest::newRow("box stretch text")
            << "local a, b = Label(), Label(); local h = HBoxLayout{ a, b, '1,2' }\n"
               "assert(h:stretch(0) == 1 and h:stretch(1) == 2)\n"
               "local g = HBoxLayout{ '1,2', Label(), Label() }; assert(g.layoutStrech == '0,0,')\n"
               "local t = HBoxLayout{ Label(), Label(), Label() }; t.layoutStrech = '2,x,3'\n"
               "assert(t.layoutStrech == '2,3,0,')";
        // The box table uses its list part only: the label is added, so count is 1, and spacing =
        // 8 is passed over. Compare the grid table below, which does take a named key.
        QTest::newRow("box table skips named keys")
            << "local v = VBoxLayout{ spacing = 8, Label() }; assert(v.count == 1 and v.spacing ~= 8)";
        // Each inner table is one grid row. A number in place of a widget sets the minimum width
        // of its column, here 40 for column 1, and a number in place of a whole row sets that
        // row's minimum height, here 25 for row 2. Neither adds an item, so count stays at the
        // three labels.
        QTest::newRow("grid table") << "local a, b, c = Label(), Label(), Label()\n"
                                       "local g = GridLayout{ {a, b}, {c, 40}, 25, hSpacing = 4 }\n"
                                       "assert(g.count == 3 and g:columnMinimumWidth(1) == 40)\n"
                                       "assert(g:rowMinimumHeight(2) == 25 and g.horizontalSpacing == 4)";
        // Four entries make four rows: a label with its field, a text alone, a widget alone, and a
        // label followed by two widgets. In the last the second widget y must still be found as a
        // field of the label 'Two:'.
        QTest::newRow("form table") << "local e, x, y = LineEdit(), Label(), Label()\n"
                                       "local f = FormLayout{ {'Name:', e}, 'a note', x, {'Two:', Label(), y} }\n"
                                       "assert(f.rowCount == 4 and f:labelForField(e).text == 'Name:')\n"
                                       "assert(f:labelForField(y).text == 'Two:')";
        // The keys are applied while the stack is still empty, so currentIndex = 1 has no page to
        // point at and is lost. Adding a then makes index 0 current. Setting the index again
        // afterwards works and calls the handler with 1, so n becomes 1.
        QTest::newRow("stacked table applies its keys first")
            << "local n = 0; local a, b = Label(), Label()\n"
               "local s = StackedLayout{ a, b, currentIndex = 1, currentChanged = function(i) n = i end }\n"
               "assert(s.currentIndex == 0); s.currentIndex = 1; assert(n == 1 and s.currentWidget == b)";
        // There is no assert: the row passes if a spacer can be made and changeSize takes a size
        // with one policy and no second one.
        QTest::newRow("spacer") << "local s = SpacerItem(10, 20); s:changeSize(5, 6, 7)";
    }
    void constructorKeysAndMembers()
    {
        QFETCH(QString, code);
        auto state = freshState();
        // An empty text is a snippet that ran to its end. A failed assert comes back as text, and
        // QCOMPARE prints it beside the row's name.
        QCOMPARE(runSnippet(*state, code), QString());
    }

    void signalPropertiesAssignedAndCleared()
    {
        auto state = freshState();
        // The signal property holds one handler at a time. The first accept calls f, giving n = 1;
        // assigning g replaces f instead of adding to it, so the second accept leaves n at 1 and
        // sets m to 1. nil disconnects, so the third changes neither. A value that is no function,
        // as in clicked = 5, connects nothing and the property reads nil.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "local n, m = 0, 0\n"
                                 "local f, g = function() n = n + 1 end, function() m = m + 1 end\n"
                                 "local d = Dialog()\n"
                                 "assert(d.accepted == nil); d.accepted = f; assert(d.accepted == f)\n"
                                 "d:accept(); d.accepted = g; d:accept(); assert(n == 1 and m == 1)\n"
                                 "d.accepted = nil; d:accept(); assert(d.accepted == nil and m == 1)\n"
                                 "local b = PushButton{ clicked = 5 }; assert(b.clicked == nil)")),
                 QString());
    }

    // Keys go in the fixed priority, whatever order the table walks them in;
    // each state has its own hash seed, so a hundred states try many orders.
    void keyPriorityHoldsInEveryRun_data()
    {
        QTest::addColumn<QString>("code");
        // Qt ignores setChecked on a button that is not checkable, so applying checked first would
        // lose it and the assert would fail.
        QTest::newRow("checkable before checked")
            << "local b = PushButton{ checked = true, checkable = true, text = 'x' }; assert(b.checked)";
        // Same rule as the row above, with default and flat mixed in. They belong to push buttons
        // alone while the other two are common to buttons, so the order has to hold although the
        // keys come from different maps.
        QTest::newRow("checkable before checked, across maps")
            << "local b = PushButton{ default = true, checkable = true, checked = true, flat = false }\n"
               "assert(b.checked and b.default)";
        // Changing the modality of a window that is already shown has no effect in Qt until it is
        // hidden and shown again, so modal has to go in first. The dialog is closed at the end so
        // that a hundred modal windows do not pile up.
        QTest::newRow("modal before visible")
            << "local d = Dialog{ visible = true, modal = true, windowTitle = 't' }\n"
               "assert(d.visible and d.isModal); d:close()";
        // Making a group box checkable also checks it, so checked = false applied first would be
        // overturned by checkable = true.
        QTest::newRow("group box checkable before checked")
            << "local g = GroupBox{ checked = false, checkable = true }; assert(g.checkable and not g.checked)";
    }
    void keyPriorityHoldsInEveryRun()
    {
        QFETCH(QString, code);
        for (int i = 0; i < 100; ++i) {
            auto state = freshState();
            // A failing comparison returns from the slot, so the first order that breaks a row
            // ends it and is reported.
            QCOMPARE(runSnippet(*state, code), QString());
        }
    }

    // A widget in a layout that no window holds yet belongs to the layout:
    // collecting its Lua value must not free it under the layout, and nothing
    // the script made is left once its state is closed.
    void widgetInParentlessLayoutSurvivesCollection()
    {
        // allWidgets covers the whole process. Taking the count first keeps widgets left by other
        // tests out of the result: they are in both numbers.
        const int before = QApplication::allWidgets().size();
        {
            // The state lives in this inner block so that it is closed before the final count is
            // taken.
            auto state = freshState();
            // The inner widgets have no Lua variable, so after the first pair of collections only
            // the parentless layout keeps them. The second pair comes once w has taken them over.
            // Collections come in pairs because Lua runs finalizers in one cycle and frees what
            // they released in a later one. The count of 4 is the label and the three nested
            // layouts.
            QCOMPARE(runSnippet(*state, QStringLiteral(
                                     "local l = VBoxLayout{ Label{ text = 'a' }, HBoxLayout{ PushButton{ text = 'b' } },\n"
                                     "  GridLayout{ { LineEdit() } }, FormLayout{ { 'x', CheckBox() }, 'note' } }\n"
                                     "collectgarbage(); collectgarbage()\n"
                                     "w = Widget(); w.layout = l; w:show(); w:adjustSize()\n"
                                     "collectgarbage(); collectgarbage()\n"
                                     "assert(l.count == 4)")),
                     QString());
            QWidget *window = qobject_cast<QWidget *>(luaGlobalObject(*state, "w"));
            QVERIFY(window);
            // Six widgets: the label 'a', the button, the line edit, the check box, and the two
            // labels the form layout made for 'x' and 'note'. The nested layouts are no widgets
            // and are not counted, and their widgets are children of the window itself.
            QCOMPARE(window->findChildren<QWidget *>().size(), 6);
            // A layout dropped before any window took it takes its widgets along.
            QCOMPARE(runSnippet(*state, QStringLiteral("local x = VBoxLayout{ Label(), PushButton() }; x = nil\n"
                                                "collectgarbage(); collectgarbage()")),
                     QString());
        }
        // Both the window w and the layout dropped in the last snippet must have taken their
        // widgets with them by now.
        QCOMPARE(QApplication::allWidgets().size(), before);
    }

    // A layout written in Lua: Qt asks its methods for items and sizes and
    // it places the widgets; a missing required method or a failing one is
    // the error of the bound call that led there, never a crash.
    void luaWrittenLayout()
    {
        auto state = freshState();
        // Qt counts items from 0 and Lua tables from 1, hence i + 1 in itemAt and takeAt. Each
        // item gets a strip 20 high: item 1 at y = 0, item 2 at y = 20. The size hint is 20 for
        // each item, so two labels give the 40 asserted at the end. The labels' variables are
        // cleared and collected before the layout is installed, so at that moment it is the Lua
        // layout that must keep them alive.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "class 'Column' (Layout)\n"
                                 "function Column:__init() Layout.__init(self); self.items = {} end\n"
                                 "function Column:addItem(item) table.insert(self.items, item) end\n"
                                 "function Column:count() return #self.items end\n"
                                 "function Column:itemAt(i) return self.items[i + 1] end\n"
                                 "function Column:takeAt(i) return table.remove(self.items, i + 1) end\n"
                                 "function Column:sizeHint() return Size(60, 20 * #self.items) end\n"
                                 "function Column:expandingDirections() return 2 end\n"
                                 "function Column:setGeometry(r)\n"
                                 "  for i, item in ipairs(self.items) do\n"
                                 "    item:setGeometry(Rect(r.x, r.y + (i - 1) * 20, r.width, 20)) end end\n"
                                 "local c = Column(); a = Label{ text = 'a' }; b = Label{ text = 'b' }\n"
                                 "c:addWidget(a); c:addWidget(b); a, b = nil, nil; collectgarbage(); collectgarbage()\n"
                                 "w = Widget(); w.layout = c; w:resize(100, 100); w:show()\n"
                                 "assert(c:count() == 2 and w.sizeHint.height == 40)")),
                 QString());
        auto *window = qobject_cast<QWidget *>(luaGlobalObject(*state, "w"));
        QVERIFY(window);
        // Qt runs a layout when its window is shown, so the geometry is read only after the window
        // has appeared.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QList<QLabel *> labels = window->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        // Second strip: y = (2 - 1) * 20 = 20, with the width of 100 taken from w:resize(100,
        // 100).
        QCOMPARE(labels.at(1)->geometry(), QRect(0, 20, 100, 20));
        // Asked from C++, so the call goes through Qt's virtual function into the Lua method, and
        // its number 2 has to arrive as Qt::Vertical.
        QCOMPARE(window->layout()->expandingDirections(), Qt::Vertical);

        // Broken starts without a count method, so installing it is refused by a message naming
        // that function. With count defined the class gets further, but sizeHint answers a text.
        // Which of the three calls in the second pcall then fails is left open: the test asks only
        // that one of them raises.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "class 'Broken' (Layout)\n"
                                 "function Broken:__init() Layout.__init(self) end\n"
                                 "function Broken:addItem(item) end\n"
                                 "function Broken:itemAt(i) return nil end\n"
                                 "function Broken:takeAt(i) return nil end\n"
                                 "function Broken:sizeHint() return 'wide' end\n"
                                 "local v = Widget()\n"
                                 "local ok, err = pcall(function() v.layout = Broken() end)\n"
                                 "assert(not ok and tostring(err):find('nonexistent function count'), tostring(err))\n"
                                 "function Broken:count() return 0 end\n"
                                 "local v2 = Widget()\n"
                                 "ok, err = pcall(function() v2.layout = Broken(); v2:show(); v2:adjustSize() end)\n"
                                 "assert(not ok, 'a size that is no Size raises')")),
                 QString());
    }

    // Qt walks a Lua layout's items by its answers, one call into Lua an
    // item: as many as count() says, or itemAt until it answers nothing. A
    // count past the most a layout holds is the bound call's error; a walk
    // asking past it gets no answer, so it ends.
    void luaLayoutAnswersAreBounded_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        const QString layout = QStringLiteral(
            "class 'Odd' (Layout)\n"
            "function Odd:__init() Layout.__init(self) self.items = {} end\n"
            "function Odd:addItem(item) table.insert(self.items, item) end\n"
            "function Odd:takeAt(i) return nil end\n"
            "function Odd:sizeHint() return Size(40, 20) end\n");
        QTest::newRow("count past the bound") << layout + QStringLiteral(
            "function Odd:count() return 2^31 - 1 end\n"
            "function Odd:itemAt(i) return nil end\n"
            "local ok, err = pcall(function() Widget().layout = Odd() end)\n"
            "assert(not ok and tostring(err):find('count() answered 2147483647: a layout holds at most %1 items', 1, true), tostring(err))\n"
            "local w = Widget() w.layout = Odd() w:show() w:adjustSize()")
                                              .arg(luaMostLayoutItems)
                                              << QStringLiteral(":10: count() answered 2147483647");
        // The bound itself is allowed: the layout claims as many items as it may and answers nil
        // for each, and showing, sizing and closing the window raise nothing.
        QTest::newRow("count at the bound") << layout + QStringLiteral(
            "function Odd:count() return %1 end\n"
            "function Odd:itemAt(i) return nil end\n"
            "local w = Widget() w.layout = Odd() w:show() w:adjustSize() w:close()").arg(luaMostLayoutItems)
                                            << QString();
        // count answers 1, but itemAt gives the same item for whatever index it is asked, so a
        // walk that goes on until it gets no item would not end by the script's answers. It is the
        // bound that makes it stop.
        QTest::newRow("the same item at every index") << layout + QStringLiteral(
            "function Odd:count() return 1 end\n"
            "function Odd:itemAt(i) return self.items[1] end\n"
            "local w = Widget() local l = Odd() l:addWidget(Label('x')) w.layout = l w:show() w:adjustSize() w:close()")
                                                      << QString();
    }
    void luaLayoutAnswersAreBounded()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QScriptState state;
        // A row with an empty error must run through; otherwise the column holds a piece of the
        // message to expect.
        verifySnippetResult(runSnippet(state, code), error);
        // Collects the layouts and widgets the row left, those of a refused installation among
        // them, while the state is still usable, so an error on the way out is seen here.
        QCOMPARE(runSnippet(state, QStringLiteral("collectgarbage() collectgarbage()")), QString());
    }

    void closedDialogLeavesHeldChildrenGone()
    {
        auto state = freshState();
        // e stays a global while its dialog goes. Once d is cleared and collected, the line edit
        // inside it is deleted as the dialog's child, and the handle has to notice: reading e.text
        // is a Lua error with a clear text, not a read of a deleted widget.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "d = Dialog{}; e = LineEdit{ text = 'x' }; d.layout = VBoxLayout{ e }\n"
                                 "d:show(); d:close(); d = nil; collectgarbage(); collectgarbage()\n"
                                 "local ok, err = pcall(function() return e.text end)\n"
                                 "assert(not ok and tostring(err):find('object no longer exists'), tostring(err))")),
                 QString());
    }

    void issueDialogRunsModally()
    {
        auto state = freshState();
        // exec blocks until the dialog ends, so the click has to be queued beforehand: the zero
        // timer fires inside the dialog's own loop, changes the text and clicks the button, whose
        // handler accepts the dialog. Only then does exec return and the last line store result
        // and text as globals for the checks below. The name field is still readable after the
        // dialog has closed, since d is still held.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "local name = LineEdit{ text = 'old' }\n"
                                 "local ok = PushButton{ text = 'Rename', default = true, checkable = true, checked = true }\n"
                                 "local d = Dialog{ windowTitle = 'Rename', visible = false, modal = true }\n"
                                 "d.layout = VBoxLayout{ Label{ text = 'New name:' }, name, HBoxLayout{ ok } }\n"
                                 "ok.clicked = function() d:accept() end\n"
                                 "assert(ok.checked)\n"
                                 "Timer.singleShot(0, function() name.text = 'new'; ok:click() end)\n"
                                 "result = d:exec(); text = name.text")),
                 QString());
        lua_State *L = state->state();
        lua_getglobal(L, "result");
        // Accepting a dialog makes exec return 1.
        QCOMPARE(int(lua_tointeger(L, -1)), 1);
        lua_getglobal(L, "text");
        // lua_tostring points into the Lua string, valid while that value is on the stack. The
        // QString is made from it before the stack is cleared.
        QCOMPARE(QString::fromUtf8(lua_tostring(L, -1)), QStringLiteral("new"));
        // Drops the two values that lua_getglobal pushed.
        lua_settop(L, 0);
    }

    // A Lua class derived from AbstractButton paints through its paintEvent;
    // an error there is raised by the bound call that led to the painting.
    void luaPaintEvent()
    {
        auto state = freshState();
        // b is a global so that C++ can fetch it. paintEvent is not called here: the button has
        // not been shown.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "class 'Swatch' (AbstractButton)\n"
                                 "function Swatch:__init() AbstractButton.__init(self) end\n"
                                 "function Swatch:paintEvent(e) fill(self, 0, 0, 255) end\n"
                                 "b = Swatch(); b:resize(20, 10)")),
                 QString());
        auto *button = qobject_cast<QWidget *>(luaGlobalObject(*state, "b"));
        QVERIFY(button);
        // grab paints the widget into a pixmap although it is hidden, so the Lua paintEvent runs
        // without a window on screen. The first and the last pixel of the 20 by 10 button show
        // that the fill reached both corners.
        const QImage image = button->grab().toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(19, 9), QColor(0, 0, 255));

        // repaint does nothing for a hidden widget, so the button has to be on screen before the
        // next snippet relies on it.
        QCOMPARE(runSnippet(*state, QStringLiteral("b:show()")), QString());
        QVERIFY(QTest::qWaitForWindowExposed(button));
        // The method is looked up when the event arrives, so redefining it on the class changes
        // the existing button too. After it is set to nil there is nothing to fall back on, as
        // QAbstractButton leaves paintEvent without an implementation, and the call is refused as
        // nonexistent. Hiding b last keeps later paint events from asking for it again.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "function Swatch:paintEvent(e) error('brush lost') end\n"
                                 "local ok, err = pcall(function() b:repaint() end)\n"
                                 "assert(not ok and tostring(err):find('brush lost'), tostring(err))\n"
                                 "Swatch.paintEvent = nil\n"
                                 "ok, err = pcall(function() b:repaint() end)\n"
                                 "assert(not ok and tostring(err):find('nonexistent'), tostring(err))\n"
                                 "b:hide()")),
                 QString());
    }

    // A widget lends its painter a device only while its paint event is
    // delivered: a painter begun there (by a paintEvent or an event filter)
    // ends when that handler returns, so a script keeping it paints nothing
    // later instead of painting a device Qt took back.
    void widgetPainterEndsWithItsPaintEvent()
    {
        auto state = freshState();
        // Two painters are kept past their time: kept is made in the paintEvent of b, late is
        // begun on f in f's event filter, which reacts to type 12, the paint event. late is made
        // once and begun anew each time. Before any window is shown, a painter for b must not
        // start at all, whether given the widget at construction or through begin.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "class 'Kept' (AbstractButton)\n"
                                 "function Kept:__init() AbstractButton.__init(self) end\n"
                                 "function Kept:paintEvent(e) kept = Painter(self); kept:fillRect(0, 0, 4, 4, Color(0, 0, 255)) end\n"
                                 "b = Kept(); b:resize(20, 10)\n"
                                 "f = Widget(); f:resize(20, 10)\n"
                                 "f.eventFilter = function(w, e)\n"
                                 "  if e.type == 12 then late = late or Painter(); began = late:begin(f) end\n"
                                 "  return false\n"
                                 "end\n"
                                 "local outside = Painter(b); assert(not outside:done(), 'a widget outside its paint event was painted')\n"
                                 "outside = Painter(); assert(not outside:begin(b))\n"
                                 "b:show(); f:show()")),
                 QString());
        // Both windows must be on screen, or the repaint calls below would deliver no paint event
        // and leave kept and began unset.
        for (const char *name : {"b", "f"})
            QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QWidget *>(luaGlobalObject(*state, name))));
        // The first assert guards against passing for nothing: it fails if no paint event came.
        // Then both kept painters are used after their handlers returned. The drawing calls, with
        // extreme numbers too, have to pass without an error or effect, and done() answers false
        // because the painter has already ended.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "b:repaint(); f:repaint()\n"
                                 "assert(kept and began, 'no paint event came')\n"
                                 "for _, p in ipairs({kept, late}) do\n"
                                 "  p:drawEllipse(65536, 0, -100000, -2^31); p:fillRect(0, 0, 4, 4, Color(255, 0, 0))\n"
                                 "  assert(not p:done(), 'the painter outlived its paint event')\n"
                                 "end\n"
                                 "b:hide(); f:hide()")),
                 QString());
        auto *button = qobject_cast<QWidget *>(luaGlobalObject(*state, "b"));
        // grab sends b a new paint event, so its handler makes a fresh painter and paints blue
        // again. The red drawn with the old painters must not show, and the widget still paints
        // normally after they were used.
        QCOMPARE(button->grab().toImage().pixelColor(0, 0), QColor(0, 0, 255));
    }

    // render paints the whole widget, background and children, at the
    // offset; a Lua paintEvent it reaches raises its error in the script.
    void renderIntoImagesAndPainters()
    {
        auto state = freshState();
        // w covers 20 by 20 with a blue child at 10, 10. In the 30 by 30 image, pixel (0, 0) is
        // red, (15, 15) blue, and (25, 25) and (24, 0) keep the black fill. With offset (5, 0) w
        // spans x from 5 to 24, so (24, 0) turns red. The second image already has a painter on it
        // while w is rendered into it, both directly and through that painter, which must still be
        // active afterwards. The renders into a tiny image and into widgets need only raise
        // nothing.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "local w = Label{ styleSheet = 'background-color: rgb(255, 0, 0)' }; w:resize(20, 20)\n"
                                 "local c = Label(w); c.styleSheet = 'background-color: rgb(0, 0, 255)'\n"
                                 "c:setGeometry(10, 10, 10, 10)\n"
                                 "local img = Image(30, 30, 5); img:fill(0xff000000); w:render(img)\n"
                                 "assert(img:pixel(0, 0) == 0xffff0000 and img:pixel(15, 15) == 0xff0000ff)\n"
                                 "assert(img:pixel(25, 25) == 0xff000000 and img:pixel(24, 0) == 0xff000000)\n"
                                 "w:render(img, Point(5, 0)); assert(img:pixel(24, 0) == 0xffff0000)\n"
                                 "local other = Image(30, 30, 5); other:fill(0xff000000); local p = Painter(other)\n"
                                 "w:render(other, Point(0, 10)); w:render(p, Point(10, 0))\n"
                                 "assert(p:done(), 'the painter of the image still paints it')\n"
                                 "assert(other:pixel(0, 10) == 0xffff0000 and other:pixel(10, 0) == 0xffff0000)\n"
                                 "w:render(Image(4, 4, 3)); w:render(w); w:render(c)\n"
                                 "class 'Swatch' (AbstractButton)\n"
                                 "function Swatch:__init() AbstractButton.__init(self) end\n"
                                 "function Swatch:paintEvent(e) error('brush lost') end\n"
                                 "local b = Swatch(); b:resize(4, 4)\n"
                                 "local ok, err = pcall(function() b:render(Image(4, 4, 5)) end)\n"
                                 "assert(not ok and tostring(err):find('brush lost'), tostring(err))")),
                 QString());
        // The paint events rendering runs may end the painter rendered
        // through, or let its image go: the rendering paints what is left.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "function Swatch:paintEvent(e) if mode == 'done' then P:done() else img = nil; collectgarbage(); collectgarbage() end end\n"
                                 "local b = Swatch(); b:resize(10, 10); Swatch(b):resize(5, 5)\n"
                                 "for _, m in ipairs({'done', 'free'}) do\n"
                                 "  mode = m; img = Image(10, 10, 5); P = Painter(img)\n"
                                 "  b:render(P); assert(not P:done())\n"
                                 "  mode = 'done'; img = Image(10, 10, 5); img:fill(0xff00ff00)\n"
                                 "  P = Painter(img); b:render(img)\n"
                                 "end\n"
                                 "assert(img:pixel(0, 0) ~= 0xff00ff00, 'the window background was not rendered')")),
                 QString());
    }

    void labelPixmapHasNoLuaClass()
    {
        auto state = freshState();
        // Without a pixmap the property reads nil. A script cannot supply one either: setPixmap
        // with a number must fail.
        QCOMPARE(runSnippet(*state, QStringLiteral("l = Label(); assert(l.pixmap == nil)\n"
                                            "assert(not pcall(function() l:setPixmap(5) end))")),
                 QString());
        auto *label = qobject_cast<QLabel *>(luaGlobalObject(*state, "l"));
        QVERIFY(label);
        // Set from C++, since the script has no way to make a QPixmap. Reading the property then
        // has a value to hand over but no Lua class to wrap it in, and that must be a Lua error.
        QPixmap pixmap(2, 2);
        pixmap.fill(Qt::red);
        label->setPixmap(pixmap);
        QCOMPARE(runSnippet(*state, QStringLiteral("local ok, e = pcall(function() return l.pixmap end)\n"
                                            "assert(not ok and tostring(e):find('unregistered class'), tostring(e))")),
                 QString());
    }

    void mouseAndKeyboardGrabs()
    {
        auto state = freshState();
        // Qt gives the mouse and keyboard to visible widgets only, so g is shown before it grabs.
        QCOMPARE(runSnippet(*state, QStringLiteral("g = Widget(); g:show(); g:grabMouse(); g:grabKeyboard()")),
                 QString());
        QWidget *widget = qobject_cast<QWidget *>(luaGlobalObject(*state, "g"));
        QVERIFY(widget);
        QCOMPARE(QWidget::mouseGrabber(), widget);
        QCOMPARE(QWidget::keyboardGrabber(), widget);
        QCOMPARE(runSnippet(*state, QStringLiteral("g:releaseMouse(); g:releaseKeyboard()")), QString());
        // These two return a null pointer when no widget holds the grab, so releasing must work
        // for each separately.
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);
        // A grab the script leaves behind ends with its widget.
        QCOMPARE(runSnippet(*state, QStringLiteral("g:grabMouse()")), QString());
        // Closing the state deletes the widget that still holds the mouse. A grab outliving it
        // would leave Qt with a pointer to a deleted widget and take the input of later tests.
        state.reset();
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    // A number that becomes a Qt enumeration must be one of its values: Qt
    // shifts by it or indexes its arrays with it. Past the range the call is
    // an argument error at the script's line, for pcall too.
    void enumerationsAreChecked_data()
    {
        QTest::addColumn<QString>("code");
        // Holds a piece of the expected message, and some rows cut it short. An empty one marks a
        // snippet that must run without error.
        QTest::addColumn<QString>("error");
        QTest::newRow("negative attribute") << "w:testAttribute(-1)" << "bad argument: widget attribute -1 out of range";
        QTest::newRow("attribute past the array") << "w:setAttribute(200, true)" << "widget attribute 200 out of range";
        // The largest value an int can hold. It gets through any conversion to int unchanged, so
        // only a check of the range itself can refuse it.
        QTest::newRow("largest int attribute") << "w:setAttribute(2^31 - 1, true)" << "widget attribute 2147483647 out";
        // 2^32 wraps to 0 as a 32 bit int, which would pass as an attribute. The message has to
        // show the whole 4294967296, which proves the check looked at the number before it was
        // converted.
        QTest::newRow("attribute past int") << "w:setAttribute(2^32, true)" << "widget attribute 4294967296 out";
        QTest::newRow("attribute NaN") << "w:setAttribute(0/0, true)" << "widget attribute nan out of range";
        // Qt's own records of a widget's state: marked created without a
        // native window, a widget shown full screen went through a null one.
        QTest::newRow("created")
            << "w:setAttribute(60, true) w:show() w:showFullScreen()" << "widget attribute 60 is Qt's own record";
        // The widget is shown first, so the attribute is really set at the moment the script tries
        // to clear it.
        QTest::newRow("mapped cleared") << "w:show() w:setAttribute(11, false)" << "widget attribute 11 is Qt's own record";
        QTest::newRow("polished") << "w:setAttribute(66, false)" << "widget attribute 66 is Qt's own record";
        QTest::newRow("background role") << "w.backgroundRole = 99" << "colour role 99 out of range";
        QTest::newRow("foreground role") << "w.foregroundRole = -5" << "colour role -5 out of range";
        // The same check has to apply when the role arrives through a table, and the number is
        // printed in full, not as 1e+10.
        QTest::newRow("role in a table") << "w{backgroundRole = 1e10}" << "colour role 10000000000 out of range";
        QTest::newRow("size policy") << "w:setSizePolicy(0, 1000)" << "size policy 1000 out of range";
        QTest::newRow("focus policy") << "w.focusPolicy = 16" << "focus policy 16 out of range";
        QTest::newRow("event type") << "Event(70000)" << "event type 70000 out of range";
        // Accepted values must also read back as given, so the checks do not refuse or alter what
        // is in range.
        QTest::newRow("in range") << "w:setAttribute(4, true) assert(w:testAttribute(4))\n"
                                     "w.backgroundRole = 9 assert(w.backgroundRole == 9)"
                                  << QString();
    }
    void enumerationsAreChecked()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QScriptState state;
        verifySnippetResult(runSnippet(state, "local w = Widget()\n" + code), error);
        if (!error.isEmpty()) {
            // Runs the row again in the same state to look at the start of the message: the
            // position must be that of the calling script line, not of some place inside the
            // binding.
            QVERIFY2(runSnippet(state, "local w = Widget()\n" + code).startsWith(QLatin1String("script:2: ")),
                     qPrintable(code));
            const QString caught = runSnippet(
                state, "local w = Widget()\nlocal ok, e = pcall(function()\n" + code + "\nend)\nerror(e, 0)");
            QVERIFY2(caught.startsWith(QLatin1String("script:3: bad argument: ")), qPrintable(caught));
        }
    }

    // Lua numbers are doubles, while luabind makes an int of one by dropping
    // its fraction and wrapping it to 32 bits (2^32 + 3 read as 3, NaN and
    // 1e300 as 0). Each member that makes a number a Qt enumeration or an int
    // with a documented range refuses every number that is not an integer in
    // that range, by call, property and table alike, naming the range.
    void numbersAreCheckedWhereTheyBecomeEnums_data()
    {
        QTest::addColumn<QString>("call"); // n is the number
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("valid");
        // The range is the text printed in the message, so '0 to 1' is looked up as '(0 to 1)'.
        // valid must lie inside it and be taken by the call, for the test also builds fractions
        // from it.
        const auto row = [](const char *name, const char *call, const char *what, const char *range, const char *valid) {
            QTest::newRow(name) << QString::fromUtf8(call) << QString::fromUtf8(what) << QString::fromUtf8(range)
                                << QString::fromUtf8(valid);
        };
        row("list sortItems", "ListWidget():sortItems(n)", "sort order", "0 to 1", "1");
        row("table sortItems", "TableWidget():sortItems(0, n)", "sort order", "0 to 1", "1");
        row("tree sortItems", "TreeWidget():sortItems(0, n)", "sort order", "0 to 1", "1");
        row("checkState", "CheckBox().checkState = n", "check state", "0 to 2", "2");
        row("item checkState", "ListWidgetItem().checkState = n", "check state", "0 to 2", "2");
        row("echoMode", "LineEdit().echoMode = n", "echo mode", "0 to 3", "3");
        row("textFormat", "Label().textFormat = n", "text format", "0 to 3", "3");
        row("wordWrapMode", "PlainTextEdit().wordWrapMode = n", "wrap mode", "0 to 4", "4");
        row("plain lineWrapMode", "PlainTextEdit().lineWrapMode = n", "line wrap mode", "0 to 1", "1");
        row("rich lineWrapMode", "TextEdit().lineWrapMode = n", "line wrap mode", "0 to 3", "3");
        row("tickPosition", "Slider().tickPosition = n", "tick position", "0 to 3", "3");
        row("tickPosition in a table", "Slider{ tickPosition = n }", "tick position", "0 to 3", "3");
        row("Font.style", "Font('Sans').style = n", "font style", "0 to 2", "2");
        row("Font.capitalization", "Font('Sans').capitalization = n", "capitalization", "0 to 4", "4");
        row("Font.stretch", "Font('Sans').stretch = n", "font stretch", "0 to 4000", "4000");
        row("Font.weight", "Font('Sans').weight = n", "font weight", "0 to 99", "99");
        row("Font weight in a table", "Font{ weight = n }", "font weight", "0 to 99", "0");
        // The constructor accepts -1 where the weight property starts at 0, so the range belongs
        // to the way in and not to the weight as such. Keep the two rows apart.
        row("Font weight in the constructor", "Font('Sans', 12, n)", "font weight", "-1 to 99", "-1");
        row("TextEdit font weight", "TextEdit():setFontWeight(n)", "font weight", "0 to 99", "75");
        row("Brush style", "Brush(n)", "brush style", "0 to 14", "14");
        row("Brush colour and style", "Brush(Color(1, 2, 3), n)", "brush style", "0 to 14", "14");
        row("Brush global colour and style", "Brush(7, n)", "brush style", "0 to 14", "1");
        row("Brush.style", "Brush().style = n", "brush style", "0 to 14", "0");
        row("Brush style in a table", "Brush{ style = n }", "brush style", "0 to 14", "9");
        row("Pen style", "Pen(n)", "pen style", "0 to 6", "6");
        row("Pen style with a brush", "Pen(Brush(), 2, n)", "pen style", "0 to 6", "0");
        // The range runs from 0 to 32 although not each number in it is a style; the gaps have
        // their own test, penStylesBetweenQtsValuesAreRefused. The value taken as valid here has
        // to be a real one.
        row("Pen cap", "Pen(Brush(), 2, 1, n)", "pen cap style", "0 to 32", "32");
        row("Pen join", "Pen(Brush(), 2, 1, 16, n)", "pen join style", "0 to 256", "256");
        row("Pen.style", "Pen().style = n", "pen style", "0 to 6", "3");
        row("Pen.capStyle", "Pen().capStyle = n", "pen cap style", "0 to 32", "16");
        row("Pen.joinStyle", "Pen().joinStyle = n", "pen join style", "0 to 256", "128");
        // A pen style given straight to a painter ends at 5, while Pen(n) goes to 6, so the two
        // rows carry different ranges for the same name.
        row("Painter setPen", "local p = Painter(Image(2, 2, 5)) p:setPen(n) p:done()", "pen style", "0 to 5", "5");
        row("Painter setBrush", "local p = Painter(Image(2, 2, 5)) p:setBrush(n) p:done()", "brush style", "0 to 14",
            "14");
        row("Painter backgroundMode", "local p = Painter(Image(2, 2, 5)) p.backgroundMode = n p:done()",
            "background mode", "0 to 1", "1");
        row("Painter drawRoundedRect", "local p = Painter(Image(2, 2, 5)) p:drawRoundedRect(Rect(0, 0, 2, 2), 1, 1, n) p:done()",
            "size mode", "0 to 1", "1");
        row("Painter drawRoundedRect numbers", "local p = Painter(Image(2, 2, 5)) p:drawRoundedRect(0, 0, 2, 2, 1, 1, n) p:done()",
            "size mode", "0 to 1", "0");
        row("Painter drawPolygon", "local p = Painter(Image(2, 2, 5)) p:drawPolygon({Point(0, 0), Point(1, 1), Point(0, 1)}, n) p:done()",
            "fill rule", "0 to 1", "1");
        // NImageFormats is the number of formats and so one past the last. Taking the limit from
        // Qt's header keeps the text right for the Qt the test is built with. The range starts at
        // 1, because 0 is Qt's invalid format.
        const QString lastFormat = QStringLiteral("1 to %1").arg(int(QImage::NImageFormats) - 1);
        const auto imageRow = [&lastFormat](const char *name, const char *call) {
            QTest::newRow(name) << QString::fromUtf8(call) << QStringLiteral("image format") << lastFormat
                                << QStringLiteral("3");
        };
        imageRow("Image format", "Image(2, 2, n)");
        imageRow("Image format with a size", "Image(Size(2, 2), n)");
        // An image without pixels would not use its format, but the number is checked all the
        // same. The null image rows further down ask the same of convertToFormat and the scaling
        // calls: arguments are judged before the image is looked at.
        imageRow("Image format of no pixels", "Image(0, 0, n)");
        imageRow("Image format of bytes", "Image({1, 2, 3, 4}, 2, 2, n)");
        imageRow("Image format of rows", "Image({1, 2, 3, 4}, 2, 2, 4, n)");
        imageRow("convertToFormat", "Image(2, 2, 5):convertToFormat(n)");
        imageRow("convertToFormat of a null image", "Image():convertToFormat(n, 0)");
        imageRow("convertToFormat with colours", "Image(2, 2, 5):convertToFormat(n, {0xff000000})");
        row("scaled aspect", "Image(2, 2, 5):scaled(4, 4, n)", "aspect ratio mode", "0 to 2", "2");
        row("scaled aspect of a null image", "Image():scaled(Size(4, 4), n)", "aspect ratio mode", "0 to 2", "2");
        row("scaled smoothing", "Image(2, 2, 5):scaled(4, 4, 1, n)", "transformation mode", "0 to 1", "1");
        row("scaledToWidth smoothing", "Image(2, 2, 5):scaledToWidth(4, n)", "transformation mode", "0 to 1", "1");
        row("scaledToHeight smoothing", "Image():scaledToHeight(4, n)", "transformation mode", "0 to 1", "0");
        row("createMaskFromColor", "Image(2, 2, 5):createMaskFromColor(0, n)", "mask mode", "0 to 1", "1");
        row("invertPixels", "Image(2, 2, 5):invertPixels(n)", "invert mode", "0 to 1", "1");
        row("Date toString", "Date(2024, 1, 2):toString(n)", "date format", "0 to 9", "9");
        row("Time toString", "Time(1, 2, 3):toString(n)", "date format", "0 to 9", "8");
        row("DateTime toString", "DateTime():toString(n)", "date format", "0 to 9", "2");
        row("Date fromString", "Date.fromString('2024-01-02', n)", "date format", "0 to 9", "1");
        row("Time fromString", "Time.fromString('01:02', n)", "date format", "0 to 9", "7");
        row("DateTime fromString", "DateTime.fromString('x', n)", "date format", "0 to 9", "0");
        row("DateTime time spec", "DateTime(Date(2024, 1, 2), Time(1, 2), n)", "time spec", "0 to 2", "2");
        row("DateTime setTimeSpec", "DateTime(Date(2024, 1, 2)):setTimeSpec(n)", "time spec", "0 to 2", "1");
        row("DateTime toTimeSpec", "DateTime(Date(2024, 1, 2)):toTimeSpec(n)", "time spec", "0 to 2", "0");
        row("RegExp case", "RegExp('a', n)", "case sensitivity", "0 to 1", "0");
        row("RegExp syntax", "RegExp('a', 1, n)", "pattern syntax", "0 to 5", "5");
        row("RegExp caseSensitivity", "RegExp('a').caseSensitivity = n", "case sensitivity", "0 to 1", "1");
        row("RegExp patternSyntax", "RegExp('a').patternSyntax = n", "pattern syntax", "0 to 5", "2");
        row("RegExp caret mode", "RegExp('a'):indexIn('xa', 1, n)", "caret mode", "0 to 2", "2");
        row("RegExp last caret mode", "RegExp('a'):lastIndexIn('xa', 1, n)", "caret mode", "0 to 2", "1");
    }
    void numbersAreCheckedWhereTheyBecomeEnums()
    {
        // The call column is Lua text with n in it, pasted into a function body. It may be an
        // assignment or several statements, which is why it is not wrapped in an expression.
        QFETCH(QString, call);
        QFETCH(QString, what);
        QFETCH(QString, range);
        QFETCH(QString, valid);
        QScriptState state;
        // try stands on the first line, so each error must begin with 'script:1:'. It runs once
        // with the valid number, to show that the call works at all, and then with numbers to
        // refuse. 2^32 + 3 would wrap to 3, a proper value in many rows. For a valid 2 the last
        // two entries are 2.5 and 1.75, which would pass if fractions were dropped. The range is
        // searched as plain text because of its parentheses. The four arguments go in together, so
        // none is scanned for the others' marks.
        const QString code = QStringLiteral(R"(local function try(n) %1 end
try(%2)
for _, n in ipairs({0/0, 1/0, -1/0, 2^31, -2^31 - 1, 2^32 + 3, 2^53, 2^63, 1e300, 1.5, %2 + 0.5, %2 - 0.25}) do
  local ok, e = pcall(try, n)
  assert(not ok, n)
  assert(e:find('^script:1: bad argument: %3 ') and e:find('(%4)', 1, true), e)
end)")
                                 .arg(call, valid, what, range);
        QCOMPARE(runSnippet(state, code), QString());
    }

    // A number that becomes a set of flags is a whole number from 0 to the
    // set's flags combined, with no bit the set has not: NaN, infinities,
    // fractions, negative numbers and numbers past 32 bits are argument
    // errors wherever a member or a property by name takes one.
    void flagSetsAreChecked_data()
    {
        QTest::addColumn<QString>("call"); // n is the number
        QTest::addColumn<QString>("what");
        // A double, because the window flags reach 0xfe7fffff, or 4269801471, which is more than
        // an int holds.
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("valid");
        QTest::addColumn<QString>("stray"); // a number in range with a bit the set has not
        // stray stays empty for sets that own each bit up to their maximum, such as 511 = 2^9 - 1,
        // where no number in range can carry a foreign bit. Sets with gaps name one: the render
        // hints' 207 is 128 + 64 + 8 + 4 + 2 + 1, so 16 and 32 are inside the range but belong to
        // no hint.
        const auto row = [](const char *name, const char *call, const char *what, double max, const char *valid,
                            const char *stray = "") {
            QTest::newRow(name) << QString::fromUtf8(call) << QString::fromUtf8(what) << max
                                << QString::fromUtf8(valid) << QString::fromUtf8(stray);
        };
        const char painter[] = "local p = Painter(Image(2, 2, 5)) ";
        const auto painterRow = [&](const char *name, const char *call, const char *what, double max,
                                    const char *valid, const char *stray) {
            // Held in a named variable so that the bytes outlive the call to row, which takes only
            // a pointer and copies the text into the table.
            const QByteArray code = QByteArray(painter) + call + " p:done()";
            row(name, code.constData(), what, max, valid, stray);
        };
        row("item flags", "ListWidgetItem().flags = n", "item flags", 511, "35");
        row("tree item flags", "TreeWidgetItem().flags = n", "item flags", 511, "1");
        row("item textAlignment", "ListWidgetItem().textAlignment = n", "text alignment", 511, "0x84");
        row("table item textAlignment", "TableWidgetItem().textAlignment = n", "text alignment", 511, "1");
        row("tree item setTextAlignment", "TreeWidgetItem():setTextAlignment(0, n)", "text alignment", 511, "1");
        row("windowState", "Widget().windowState = n", "window state", 15, "2");
        row("windowState in a table", "Dialog{ windowState = n }", "window state", 15, "0");
        // The highest bit is a window flag, so numbers above 2^31 are valid here, unlike in the
        // other sets. 0x800000 is one of the bits left out of 0xfe7fffff.
        row("windowFlags", "Widget().windowFlags = n", "window flags", double(0xfe7fffffu), "1", "0x800000");
        row("list findItems", "ListWidget():findItems('a', n)", "match flags", 127, "17");
        row("table findItems", "TableWidget():findItems('a', n)", "match flags", 127, "8");
        row("tree findItems", "TreeWidget():findItems('a', n, 0)", "match flags", 127, "64");
        row("convertToFormat", "Image(2, 2, 5):convertToFormat(4, n)", "image conversion flags", 1023, "0x40");
        row("convertToFormat with colours", "Image(2, 2, 5):convertToFormat(3, {0xff000000}, n)",
            "image conversion flags", 1023, "0");
        row("createAlphaMask", "Image(2, 2, 5):createAlphaMask(n)", "image conversion flags", 1023, "0");
        painterRow("setRenderHint", "p:setRenderHint(n)", "render hints", 207, "1", "16");
        painterRow("setRenderHint off", "p:setRenderHint(n, false)", "render hints", 207, "2", "32");
        painterRow("setRenderHints", "p:setRenderHints(n, true)", "render hints", 207, "7", "16");
        painterRow("renderHints", "p.renderHints = n", "render hints", 207, "0x40", "16");
        painterRow("drawText", "p:drawText(Rect(0, 0, 2, 2), n, 'x')", "text flags", double(0x080fffffu), "0x1084",
                   "0x100000");
        painterRow("drawText numbers", "p:drawText(0, 0, 2, 2, n, 'x')", "text flags", double(0x080fffffu), "0",
                   "0x100000");
        painterRow("boundingRect", "p:boundingRect(Rect(0, 0, 2, 2), n, 'x')", "text flags", double(0x080fffffu),
                   "0x1000", "0x100000");
        painterRow("drawImage", "p:drawImage(Rect(0, 0, 2, 2), Image(2, 2, 5), Rect(0, 0, 1, 1), n)",
                   "image conversion flags", 1023, "0", "");
        row("TextEdit setAlignment", "TextEdit():setAlignment(n)", "alignment", 511, "4");
        row("TextEdit find", "TextEdit():find('a', n)", "find flags", 7, "1");
        row("PlainTextEdit find", "PlainTextEdit():find('a', n)", "find flags", 7, "6");
        row("ProgressBar alignment", "ProgressBar().alignment = n", "alignment", 511, "4");
        row("IntEdit alignment", "IntEdit().alignment = n", "alignment", 511, "0x82");
        row("FormLayout labelAlignment", "FormLayout().labelAlignment = n", "label alignment", 511, "2");
        row("BoxLayout addWidget", "HBoxLayout():addWidget(Widget(), 0, n)", "alignment", 511, "0x20");
        row("GridLayout addWidget", "GridLayout():addWidget(Widget(), 0, 0, n)", "alignment", 511, "0x40");
        row("GridLayout addLayout", "GridLayout():addLayout(VBoxLayout(), 0, 0, 1, 1, n)", "alignment", 511, "1");
        // 0x7777 has a gap at the top of each hexadecimal digit: 8 and 0x80 lie below the maximum
        // yet are no permission. The file named does not exist, so the valid call changes nothing
        // on disk.
        row("File.setPermissions", "File.setPermissions('no such file', n)", "permissions", double(0x7777), "0x600",
            "8");
        row("File permissions", "File('no such file').permissions = n", "permissions", double(0x7777), "0x644",
            "0x80");
        row("Directory entryList", "Directory('.'):entryList(n)", "directory filters", 32767, "2");
        row("Directory sorting", "Directory('.').sorting = n", "sort flags", 255, "0x12");
        // Set through setProperty by name, so the check has to sit on this path as well as on the
        // alignment member itself.
        row("Label setProperty alignment", "Label():setProperty('alignment', n)", "alignment", 511, "0x84");
        // By name through the member: the member's error.
        row("setProperty windowModality", "Widget():setProperty('windowModality', n)", "window modality", 2, "1");
    }

    void flagSetsAreChecked()
    {
        QFETCH(QString, call);
        QFETCH(QString, what);
        QFETCH(double, max);
        QFETCH(QString, valid);
        QFETCH(QString, stray);
        QScriptState state;
        // For a maximum of 511 the first number past it is 512. 2^31 joins the refused ones only
        // where it is above the maximum, as it is a proper flag among the window flags. A row
        // without a stray number writes nil there, which skips the last block. A stray number is
        // printed in decimal whatever the row wrote: 0x800000 is looked for as 8388608. Format 'f'
        // with no decimals writes the maximum in full, since it serves both as a Lua number and as
        // the text of the range.
        const QString code = QStringLiteral(R"(local function try(n) %1 end
try(%2)
local bad = {0/0, 1/0, -1/0, -2, 2^32 + 3, 2^53, 1e300, %3 + 1, 0.5}
if 2^31 > %3 then bad[#bad + 1] = 2^31 end
for _, n in ipairs(bad) do
  local ok, e = pcall(try, n)
  assert(not ok, n)
  assert(e:find('^script:1: bad argument: %4 ') and e:find('(0 to %3)', 1, true), e)
end
local stray = %5
if stray then
  local ok, e = pcall(try, stray)
  assert(not ok and e:find('^script:1: bad argument: %4 ' .. stray .. ' has bits'), e)
end)")
                                 .arg(call, valid, QString::number(max, 'f', 0), what,
                                      stray.isEmpty() ? QStringLiteral("nil") : stray);
        QCOMPARE(runSnippet(state, code), QString());
    }

    // Flags still combine as sums of Qt's values and read back as set.
    void flagSetsStillCombine()
    {
        QScriptState state;
        // Reading back is half of the check: 1 + 0x80 gives 0x81, and 1 + 2 + 16 + 32 gives 51.
        // The window flags contain 0x80000000 and must read as a positive number above 2^31, which
        // can be assigned again. In findItems, 2 matches the start of both 'apple' and 'Apricot',
        // adding 16 respects case and leaves one, and 1 finds 'RIC' inside 'Apricot'. The render
        // hints are compared modulo 8 and 2, so that other hints a painter may have do not matter.
        QCOMPARE(runSnippet(state, QStringLiteral(R"(
local it = ListWidgetItem('a')
it.textAlignment = 1 + 0x80 -- left, vertically centred
assert(it.textAlignment == 0x81)
it.flags = 1 + 2 + 16 + 32
assert(it.flags == 51)
local w = Widget()
w.windowFlags = 1 + 0x800 + 0x80000000
local f = w.windowFlags
assert(f >= 2^31 and f < 2^32, f)
w.windowFlags = f
w.windowState = 2
assert(w.windowState == 2)
local l = ListWidget(); l:addItem('apple'); l:addItem('Apricot')
assert(#l:findItems('ap', 2) == 2 and #l:findItems('ap', 2 + 16) == 1 and #l:findItems('RIC', 1) == 1)
local p = Painter(Image(8, 8, 5))
p:setRenderHints(1 + 2 + 4, true)
assert(p.renderHints % 8 == 7)
p:setRenderHint(1, false)
assert(p.renderHints % 2 == 0)
p:drawText(Rect(0, 0, 8, 8), 0x84 + 0x1000, 'x')
p:done()
assert(not Image(2, 2, 5):convertToFormat(4, 0x10 + 0x40):isNull())
local label = Label()
assert(label:setProperty('alignment', 2 + 0x20))
assert(label:setProperty('textInteractionFlags', 1 + 2))
)")),
                 QString());
    }

    // Qt's cap and join styles are bits apart: a number between two of them
    // is no style, though inside the range.
    void penStylesBetweenQtsValuesAreRefused()
    {
        QScriptState state;
        // 65 is 64 + 1 and 192 is 128 + 64, so joins do not add up the way flags do, even when
        // both parts are styles. Property and constructor are both tried. The lines after the
        // refusals show that the real values still pass and read back, the zero cap included.
        QCOMPARE(runSnippet(state, QStringLiteral(R"(
local function refused(f, message)
  local ok, e = pcall(f)
  assert(not ok and e:find(message, 1, true), e)
end
refused(function() Pen().capStyle = 8 end, 'bad argument: pen cap style 8 is none of 0, 16, 32')
refused(function() Pen(Brush(), 1, 1, 1) end, 'pen cap style 1 is none of 0, 16, 32')
refused(function() Pen().joinStyle = 0x41 end, 'bad argument: pen join style 65 is none of 0, 64, 128, 256')
refused(function() Pen(Brush(), 1, 1, 0, 0xc0) end, 'pen join style 192 is none of 0, 64, 128, 256')
local p = Pen(Brush(Color(1, 2, 3)), 3, 2, 0x20, 0x80)
assert(p.style == 2 and p.capStyle == 0x20 and p.joinStyle == 0x80 and p.width == 3)
p.capStyle = 0 p.joinStyle = 0x100
assert(p.capStyle == 0 and p.joinStyle == 0x100))")),
                 QString());
    }

    // Qt paints a widget's children one sibling deeper on its stack each, and
    // walks nested widgets, layouts and objects one level deeper each: every
    // way of giving an object a parent meets the same bounds, at the script's
    // line, and the tree is left within them.
    void objectTreesAreBounded_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        // The limits are put in from the same constants the binding uses, so a changed bound does
        // not make these rows fail on their text.
        const QString children = QStringLiteral("holds at most %1 children").arg(luaMostChildren);
        const QString nesting = QStringLiteral("nest at most %1 deep").arg(luaMostNesting);
        // The rows using this text alone do not check the script line, only that the style sheet
        // limit was what refused the call.
        const QString reach = QStringLiteral("widgets reached: %1 at most").arg(luaMostStyleSheetWork);
        // The issue's smallest script: painting 15,000 labels overflowed the stack.
        QTest::newRow("constructor parent") << QStringLiteral(
            "function main()\n"
            "  local keep = {}\n"
            "  d = Dialog()\n"
            "  for i = 1, 30000 do keep[i] = Label('L' .. i, d) end\n"
            "  d:exec()\n"
            "end\n"
            "main()") << QStringLiteral(":4: a widget ") + children;
        // The widget is made without a parent and moved in, so the refusal must come from
        // setParent and not from the constructor.
        QTest::newRow("setParent") << QStringLiteral(
            "d = Dialog()\nfor i = 1, 30000 do Widget():setParent(d) end") << QStringLiteral(":2: a widget ") + children;
        QTest::newRow("layout of a shown dialog") << QStringLiteral(
            "d = Dialog() local l = VBoxLayout() d.layout = l d:show()\n"
            "for i = 1, 30000 do l:addWidget(Label('x')) end") << QStringLiteral(":2: a widget ") + children;
        QTest::newRow("layout installed whole") << QStringLiteral(
            "local l = VBoxLayout() for i = 1, 6000 do l:addWidget(Label('x')) end\n"
            "d = Dialog{ styleSheet = 'QLabel { color: red; }' }\nd.layout = l") << QStringLiteral(":3: a widget ") + children;
        // Spreads the labels over 100 rows: label 250 goes to row 50, column 2. It is the number
        // of children that must stop the loop, not the size of the grid.
        QTest::newRow("grid") << QStringLiteral(
            "d = Dialog() local g = GridLayout(d)\n"
            "for i = 0, 30000 do g:addWidget(Label('x'), i % 100, math.floor(i / 100)) end") << QStringLiteral(":2: a widget ") + children;
        QTest::newRow("widgets nested") << QStringLiteral(
            "d = Dialog() local w = d\nfor i = 1, 5000 do w = Widget(w) end") << QStringLiteral(":2: widgets, layouts and objects ") + nesting;
        QTest::newRow("chains joined") << QStringLiteral(
            "d = Dialog() local a, b = d, Widget() local top = b\n"
            "for i = 1, 150 do a = Widget(a) b = Frame(b) end\n"
            "top:setParent(a)") << QStringLiteral(":3: widgets, layouts and objects ") + nesting;
        // Nested layouts count as levels just as widgets do.
        QTest::newRow("layouts nested") << QStringLiteral(
            "d = Dialog() local l = VBoxLayout(d)\n"
            "for i = 1, 5000 do local m = HBoxLayout() l:addLayout(m) l = m end") << QStringLiteral(":2: widgets, layouts and objects ") + nesting;
        QTest::newRow("layout installed deep") << QStringLiteral(
            "local l = VBoxLayout() local top = l\n"
            "for i = 1, 150 do local m = VBoxLayout() l:addLayout(m) l = m end\n"
            "d = Dialog() local w = d for i = 1, 100 do w = Widget(w) end\n"
            "w.layout = top") << QStringLiteral(":4: widgets, layouts and objects ") + nesting;
        QTest::newRow("objects nested") << QStringLiteral(
            "d = Dialog() local o = d\nfor i = 1, 5000 do o = Object(o) end") << QStringLiteral(":2: widgets, layouts and objects ") + nesting;
        // A 12,761-character sheet on 30,000 children took 13 s in one call.
        QTest::newRow("style sheet over children") << QStringLiteral(
            "d = Dialog() for i = 1, 2000 do Label('L', d) end\n"
            "d.styleSheet = string.rep('QLabel { color: red; } ', 580)") << QStringLiteral(":2: Widget: styleSheet: a style sheet of 13340 characters reaches at most 749 widgets (");
        // The repeated text has 23 characters, and 580 of them make 13340. The limit weighs the
        // sheet's length against the number of widgets it reaches, so 2000 labels are too many for
        // a sheet this long although the dialog may hold them. Setting the property by name has to
        // meet the same check.
        QTest::newRow("style sheet by name") << QStringLiteral(
            "d = Dialog() for i = 1, 2000 do Label('L', d) end\n"
            "d:setProperty('styleSheet', string.rep('QLabel { color: red; } ', 580))") << reach;
        // The order turned round: the sheet is there first and the labels come one by one, so each
        // new child has to be weighed against the sheet already set.
        QTest::newRow("children under a style sheet") << QStringLiteral(
            "d = Dialog() d.styleSheet = string.rep('QLabel { color: red; } ', 580)\n"
            "for i = 1, 2000 do Label('L', d) end") << QStringLiteral(":2: a style sheet of 13340 characters reaches at most ") ;
        // The sheet is on the dialog but the labels go into a frame inside it through a layout, so
        // the check must look for sheets further up, not just on the new parent.
        QTest::newRow("children under a parent's sheet") << QStringLiteral(
            "d = Dialog() d.styleSheet = string.rep('QLabel { color: red; } ', 580) local l = VBoxLayout(Frame(d))\n"
            "for i = 1, 2000 do l:addWidget(Label('L')) end") << reach;
    }
    void objectTreesAreBounded()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QScriptState state;
        const QString result = runSnippet(state, code);
        // Only a part is compared, as the message carries the script's name in front and may go on
        // after the text.
        QVERIFY2(result.contains(error), qPrintable(result));
        // What was refused is gone from the tree, which paints.
        auto *d = qobject_cast<QWidget *>(luaGlobalObject(state, "d"));
        QVERIFY(d);
        // children() lists layouts and other objects as well as widgets, so this is stricter than
        // counting labels.
        QVERIFY(d->children().size() <= luaMostChildren);
        // Walks the tree one level at a time, starting with d as level 1, and so counts the
        // longest chain of children. A dialog without children gives 1. It uses lists and not
        // recursion, so its own stack does not grow with the depth it measures.
        int depth = 0;
        QList<const QObject *> level{d};
        while (!level.isEmpty()) {
            ++depth;
            QList<const QObject *> next;
            for (const QObject *o : level)
                for (const QObject *c : o->children())
                    next.append(c);
            level = next;
        }
        QVERIFY2(depth <= luaMostNesting, qPrintable(QString::number(depth)));
        // Showing and painting come last because the bounds exist for Qt's own walks: a tree left
        // too wide or too deep would show up here.
        d->show();
        d->repaint();
        d->close();
    }

    // Every move passes one door: a widget's parent is a widget or nil and is
    // set through QWidget's own setParent, and no object becomes a child of
    // itself or of what it holds. Each row either ran (its asserts hold) or
    // ended with the rule's error at the script's line; the dialog d paints
    // afterwards.
    void movesPassOneDoor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        // The article and class of the refused parent follow this text, as in 'an Object' or 'a
        // Timer'. One row leaves them off and checks the rule alone.
        const QString widgetRule = QStringLiteral("a widget's parent is a widget or nil, not ");
        const QString cycle = QStringLiteral("an object cannot be its own parent, nor the child of what it holds");
        QTest::newRow("widget under an object") << QStringLiteral(
            "d = Dialog()\nlocal o = Object() local w = Widget(d)\nw:setParent(o)\nw:setFocus()")
                                                << QStringLiteral(":3: ") + widgetRule + QStringLiteral("an Object");
        QTest::newRow("label under a timer") << QStringLiteral("d = Dialog() local l = Label('x', d)\nl:setParent(Timer())")
                                             << QStringLiteral(":2: ") + widgetRule + QStringLiteral("a Timer");
        // Assigning parent is a second way to the same move and must answer with the same rule.
        QTest::newRow("by the parent property") << QStringLiteral("d = Dialog() local w = Widget(d)\nw.parent = Object()")
                                                << QStringLiteral(":2: ") + widgetRule;
        // Taken out of its parent the widget becomes a window of its own. It has to be shown
        // again, and giving it the focus afterwards checks that it no longer depends on the dialog
        // it left.
        QTest::newRow("out of a shown dialog") << QStringLiteral(
            "d = Dialog() local w = Widget(d) d:show()\nw:setParent(nil) assert(w.parent == nil)\n"
            "w:show() assert(w.visible) w:setFocus() w:close()") << QString();
        // Qt hides a widget when its parent changes, hence 'not w.visible' right after the move
        // although the window it left was shown. The focus it had there must not trouble the old
        // or the new window.
        QTest::newRow("into another window") << QStringLiteral(
            "d = Dialog() local e = Dialog() local w = LineEdit(e) e:show() w:setFocus()\n"
            "w:setParent(d) assert(w.parent == d and not w.visible) d:show() w:show() w:setFocus()") << QString();
        // The rule is one-sided: a widget needs a widget above it, but a plain object may sit
        // under a widget and be taken out again with nil.
        QTest::newRow("object under a widget") << QStringLiteral(
            "d = Dialog() local o = Object() o:setParent(d) assert(o.parent == d) o:setParent(nil)") << QString();
        QTest::newRow("own parent") << QStringLiteral("d = Dialog()\nlocal o = Object()\no:setParent(o)") << QStringLiteral(":3: ") + cycle;
        QTest::newRow("own parent by property") << QStringLiteral("d = Dialog() local o = Object()\no.parent = o") << QStringLiteral(":2: ") + cycle;
        QTest::newRow("under its child") << QStringLiteral(
            "d = Dialog() local a = Object()\nlocal b = Object(a)\na:setParent(b)") << QStringLiteral(":3: ") + cycle;
        // c is two levels below a, so looking at the direct parent only would miss the loop.
        QTest::newRow("under a grandchild") << QStringLiteral(
            "d = Dialog() local a = Widget() local c = Label('x', Widget(a))\na:setParent(c)") << QStringLiteral(":2: ") + cycle;
        QTest::newRow("shown dialog under its child") << QStringLiteral(
            "d = Dialog() local c = Widget(d) d:show()\nd:setParent(c)") << QStringLiteral(":2: ") + cycle;
        // A layout's parent is tied to the widget it arranges, so setParent is refused even for
        // nil.
        QTest::newRow("layout by setParent") << QStringLiteral(
            "d = Dialog() local l = VBoxLayout(d)\nl:setParent(nil)") << QStringLiteral(":2: a layout gets its parent from setLayout");
        // l belongs to w, and w is a child of d. Adding d to l would make d a child of w and close
        // the loop, although no setParent is called.
        QTest::newRow("widget into its own layout") << QStringLiteral(
            "d = Dialog() local w = Widget(d) local l = VBoxLayout(w)\nl:addWidget(d)") << QStringLiteral(":2: ") + cycle;
        // A layout not yet installed holds the widget it is then installed on,
        // or a widget holding that one: Qt walked the loop for good.
        QTest::newRow("layout holding its widget installed") << QStringLiteral(
            "d = Dialog() local w = Widget(d) local g = GridLayout() g:addWidget(w, 0, 0)\nw.layout = g") << QStringLiteral(":2: ") + cycle;
        // l holds a only through the inner layout m, and c lies two levels below a. Installing l
        // on c would put a under its own grandchild, so the check has to look through nested
        // layouts and up the whole chain of parents.
        QTest::newRow("layout holding an ancestor installed") << QStringLiteral(
            "d = Dialog() local a = Widget(d) local c = Widget(Widget(a)) local l = VBoxLayout() local m = HBoxLayout()\n"
            "l:addLayout(m) m:addWidget(a)\nc.layout = l") << QStringLiteral(":3: ") + cycle;
        // A window's filter making the window a child: Qt's frames that sent
        // the event hold its native window, which that destroys (an
        // activation's focus change read it after it was freed).
        QTest::newRow("window made a child in its own event") << QStringLiteral(
            "d = Dialog() d:show() local refused = {}\n"
            "d.eventFilter = function(o, e)\n"
            "  if e.type ~= 19 then return false end\n"
            "  for i, move in ipairs({ function() d:setParent(Widget()) end, function() d.windowFlags = 0 end,\n"
            "                          function() d.windowFlags = 3 end }) do\n"
            "    local ok, err = pcall(move)\n"
            "    refused[i] = not ok and tostring(err):find('a window cannot become a child while Qt delivers its events', 1, true)\n"
            "  end\n"
            "  return true\n"
            "end\n"
            "d:close() d.eventFilter = nil\n"
            "assert(refused[1] and refused[2] and not refused[3] and d.isWindow and not d.parent)") << QString();
        // A layout on no widget takes a widget without moving it; Qt moves it
        // when the layout is installed, whichever way: each widget is judged
        // then, where it lands.
        QTest::newRow("window made a child by a layout in its own event") << QStringLiteral(
            "d = Dialog() d:show() local refused = {}\n"
            "local function holding() local l = VBoxLayout() l:addWidget(d) return l end\n"
            "local routes = {\n"
            "  function() Dialog().layout = holding() end,\n"
            "  function() local outer = HBoxLayout() outer:addLayout(holding()) Dialog().layout = outer end,\n"
            "  function() VBoxLayout(Dialog()):addLayout(holding()) end,\n"
            "  function() GridLayout(Dialog()):addLayout(holding(), 0, 0) end }\n"
            "d.eventFilter = function(o, e)\n"
            "  if e.type ~= 19 then return false end\n"
            "  for i, move in ipairs(routes) do\n"
            "    local ok, err = pcall(move)\n"
            "    refused[i] = not ok and tostring(err):find('a window cannot become a child while Qt delivers its events', 1, true)\n"
            "  end\n"
            "  return true\n"
            "end\n"
            "d:close() d.eventFilter = nil\n"
            "assert(refused[1] and refused[2] and refused[3] and refused[4] and d.isWindow and not d.parent)") << QString();
        // l already holds d, but it is on no widget, so d has not moved yet. The timer runs inside
        // d's exec and installs l on another dialog, which would make the waiting dialog a child.
        // The attempt must fail with the message about exec, and done(3) then ends the loop as
        // usual. d is still a window without a parent afterwards.
        QTest::newRow("dialog in exec moved by a layout") << QStringLiteral(
            "d = Dialog() local l = VBoxLayout() l:addWidget(d) local err\n"
            "Timer.singleShot(0, function() local ok, e = pcall(function() Dialog().layout = l end) err = tostring(e) d:done(3) end)\n"
            "assert(d:exec() == 3 and d.isWindow and not d.parent, err)\n"
            "assert(err:find('a dialog cannot be moved while it waits in exec', 1, true), err)") << QString();
        // The labels are children of d and are also held by l, which is on no widget and so did
        // not move them. Installing l on host while d is painted would pull them out from under
        // Qt's painting. The attempt is made once, in the first paint event, and the extra
        // dialog's 50 ms loop gives that event time to come. All 20 labels must still be the
        // dialog's.
        QTest::newRow("labels taken out of a window by a layout during its paint") << QStringLiteral(
            "d = Dialog() local labels = {} local l = VBoxLayout()\n"
            "for i = 1, 20 do labels[i] = Label('L' .. i, d) l:addWidget(labels[i]) end\n"
            "local host = Widget() local err\n"
            "d.eventFilter = function(o, e)\n"
            "  if e.type == 12 and not err then local ok, e2 = pcall(function() host.layout = l end) err = tostring(e2) end\n"
            "  return false\n"
            "end\n"
            "d:show() local spin = Dialog() Timer.singleShot(50, function() spin:close() end) spin:exec() d.eventFilter = nil\n"
            "assert(err and err:find('a widget cannot join or leave a window while Qt paints it', 1, true), err)\n"
            "for i = 1, 20 do assert(labels[i].parent == d) end") << QString();
        // w joins the layout while it is the script's own, then goes to a table cell. At the
        // installation it is no longer free to move, so what counts is who keeps it then, not when
        // it was added.
        QTest::newRow("widget handed to Qt, then its layout installed") << QStringLiteral(
            "d = Dialog() local t = TableWidget(2, 2, d) local w = Label('x') local l = VBoxLayout() l:addWidget(w) t:setCellWidget(0, 0, w)\n"
            "Widget().layout = l") << QStringLiteral(":2: this Label belongs to Qt or the program");
        // A Lua layout's count runs inside Qt's install: a move it makes then
        // could put the layout's widget below what Qt is moving into it.
        QTest::newRow("cycle closed while Qt installs a layout") << QStringLiteral(
            "class 'Sneaky' (Layout)\n"
            "function Sneaky:__init() Layout.__init(self) self.items = {} end\n"
            "function Sneaky:addItem(item) table.insert(self.items, item) end\n"
            "function Sneaky:count()\n"
            "  if HOST and not ERR then local ok, e = pcall(function() HOST:setParent(W) end) ERR = tostring(e) end\n"
            "  return #self.items\n"
            "end\n"
            "function Sneaky:itemAt(i) return self.items[i + 1] end\n"
            "function Sneaky:takeAt(i) return table.remove(self.items, i + 1) end\n"
            "function Sneaky:sizeHint() return Size(10, 10) end\n"
            "d = Dialog() W = Widget() local s = Sneaky() s:addWidget(W) local box = VBoxLayout() box:addLayout(s)\n"
            "HOST = Widget(d) HOST.layout = box\n"
            "assert(ERR and ERR:find('an object cannot move while Qt moves another into it', 1, true), ERR)\n"
            "assert(W.parent == HOST and HOST.parent == d)") << QString();
        // Made a child, a dialog is a widget inside its parent: its loop
        // would wait for a close nobody can give.
        QTest::newRow("wizard made a child, then exec") << QStringLiteral(
            "d = Wizard{} local c = ComboBox() c.windowFlags = 1 c:show() d.parent = c\nd:exec()")
                                                        << QStringLiteral(":2: exec: a dialog waits only as a window");
        QTest::newRow("dialog made a child, then exec") << QStringLiteral(
            "d = Dialog() local c = Widget() c:show() d.parent = c\nd:exec()")
                                                        << QStringLiteral(":2: exec: a dialog waits only as a window");
    }
    void movesPassOneDoor()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QScriptState state;
        verifySnippetResult(runSnippet(state, code), error);
        auto *d = qobject_cast<QWidget *>(luaGlobalObject(state, "d"));
        QVERIFY(d);
        // d's ancestors end: no cycle was closed.
        int ancestors = 0;
        // The walk stops once it has passed the nesting bound, so a closed loop makes the next
        // check fail instead of hanging the test.
        for (const QObject *o = d->parent(); o && ancestors <= luaMostNesting; o = o->parent())
            ++ancestors;
        QVERIFY(ancestors <= luaMostNesting);
        // Paints and delivers events after the refused or completed move, so that anything Qt
        // still holds from before is used while the test is watching.
        d->show();
        d->repaint();
        QCoreApplication::processEvents();
        d->close();
    }

    // Labels of a shown dialog moved under a parentless widget that is then
    // collected: the dialog forgets them (its next paint read freed widgets
    // when they were moved as plain objects).
    void movedWidgetsLeaveTheirWindow()
    {
        QScriptState state;
        // The labels' variables are cleared along with w, so nothing but w keeps them and the
        // collection deletes all 21 widgets. The dialog was painted once with them inside, so it
        // had them in its records.
        QCOMPARE(runSnippet(state, QStringLiteral(
                     "d = Dialog() local labels = {} for i = 1, 20 do labels[i] = Label('L' .. i, d) end\n"
                     "d:show() d:repaint() local w = Widget()\n"
                     "for i = 1, 20 do labels[i]:setParent(w) end\n"
                     "w = nil labels = nil collectgarbage() collectgarbage()")),
                 QString());
        auto *d = qobject_cast<QWidget *>(luaGlobalObject(state, "d"));
        QVERIFY(d);
        // None of the labels may still be listed as a child, neither left behind nor deleted.
        QCOMPARE(d->findChildren<QLabel *>().size(), 0);
        d->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runSnippet(state, QStringLiteral("d:repaint() d:close()")), QString());
    }

    // Qt goes on with what it holds when a handler of a window's activation
    // returns: the window it activates and the one it deactivates, which
    // neither leaves its place nor is freed meanwhile, even from a dialog's
    // loop a handler runs. Afterwards the event loop runs on a while, its
    // modal dialogs closed as a person would.
    void activationsKeepTheirWindows_data()
    {
        QTest::addColumn<QString>("code");
        // other is activated at 300 ms so that activating d at 700 ms is a real change and reaches
        // the filter. There the script tries to make d a child of host through the layout. At that
        // point d waits in exec and is also receiving its own event, and either rule may speak
        // first, so both messages are accepted. done(1) at 1500 ms ends exec, and d must still be
        // a window.
        QTest::newRow("dialog in exec made a child from its own activation") << QStringLiteral(
            "local host = Dialog() host:show()\n"
            "local d = Dialog() local other = Dialog() other:show()\n"
            "local l = VBoxLayout() l:addWidget(d)\n"
            "d.eventFilter = function(o, e)\n"
            "  if e.type == 99 and not ERR then local ok, err = pcall(function() host.layout = l end) ERR = tostring(err) end\n"
            "  return false\n"
            "end\n"
            "Timer.singleShot(300, function() other:activateWindow() end)\n"
            "Timer.singleShot(700, function() d:activateWindow() end)\n"
            "Timer.singleShot(1500, function() d:done(1) end)\n"
            "assert(d:exec() == 1 and d.isWindow and not d.parent)\n"
            "assert(ERR and (ERR:find('a dialog cannot be moved while it waits in exec', 1, true)\n"
            "  or ERR:find('a window cannot become a child while Qt delivers its events', 1, true)), ERR)\n"
            "d.eventFilter = nil host:close() other:close()");
        // A dialog's loop a filter of the new active window runs delivered
        // the deferred delete of the window Qt was about to deactivate.
        QTest::newRow("window freed from a loop inside its deactivation") << QStringLiteral(
            "function SPIN(ms) local d = Dialog() Timer.singleShot(ms, function() pcall(function() d:close() end) end) d:exec() end\n"
            "local inner = Widget(Widget(nil))\n"
            "SPIN(0)\n"
            "W = inner.parentWidget\n"
            "local combo = ComboBox(W)\n"
            "W.windowFlags = 1 W:show()\n"
            "local tree = TreeWidget(combo)\n"
            "tree.eventFilter = function() pcall(function() combo:render(Image(8, 8, 5)) end) collectgarbage() return false end\n"
            "DEPTH = 0\n"
            "W.eventFilter = function()\n"
            "  if DEPTH < 8 then DEPTH = DEPTH + 1 pcall(SPIN, 1) DEPTH = DEPTH - 1 end\n"
            "  return false\n"
            "end");
    }
    void activationsKeepTheirWindows()
    {
        QFETCH(QString, code);
        QScriptState state;
        QCOMPARE(runSnippet(state, code), QString());
        // A filter may still open dialogs whose exec loops wait inside the qWait below. This timer
        // rejects the modal dialog on top four times a second, so those loops return and the wait
        // can end.
        QTimer closer;
        closer.setInterval(250);
        connect(&closer, &QTimer::timeout, &closer, [] {
            // activeModalWidget is null when nothing modal is open, and the cast then gives null
            // as well, so such a tick does nothing.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start();
        QTest::qWait(1500);
        // Inside pcall because the first row sets no W and indexing nil would raise. Removing the
        // filter before closing keeps the close from opening further dialogs.
        QCOMPARE(runSnippet(state, QStringLiteral("pcall(function() W.eventFilter = nil W:close() end) W = nil\n"
                                                  "collectgarbage() collectgarbage()")),
                 QString());
        closer.stop();
        // Carries out deletions Qt has put off, which would otherwise wait for an event loop. The
        // state is still open here, so the handles are told while they exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Qt tells each window a modal dialog blocks or unblocks while it walks
    // its list of windows; a dialog's loop a filter ran there made a window
    // into that list under Qt's walk. Filters see those events once Qt's walk
    // is over: after show() and close() return, never inside them.
    void windowsBlockedSeenAfterQtsWalk()
    {
        QScriptState state;
        // STAGE says which part of the script is running when the filter is called. It is changed
        // right after M:show() returns, so an event recorded as '103 in show' would have been
        // delivered inside Qt's walk and '103 shown' after it. The first event also runs a short
        // dialog loop from within the filter, the very thing that must not happen during the walk.
        QCOMPARE(runSnippet(state, QStringLiteral(
                                       "function SPIN(ms) local d = Dialog() Timer.singleShot(ms, function() pcall(function() d:close() end) end) d:exec() end\n"
                                       "W = Widget() W:show()\n"
                                       "local inner = Label('x', W)\n"
                                       "SEEN = {}\n"
                                       "inner.eventFilter = function(o, e)\n"
                                       "  if e.type == 103 or e.type == 104 then\n"
                                       "    SEEN[#SEEN + 1] = e.type .. ' ' .. STAGE\n"
                                       "    if #SEEN == 1 then pcall(SPIN, 1) end\n"
                                       "  end\n"
                                       "  return false\n"
                                       "end\n"
                                       "M = Dialog() M.modal = true\n"
                                       "STAGE = 'in show' M:show() STAGE = 'shown'\n")),
                 QString());
        // The events are delivered later, so the event loop has to run before the stage changes
        // again.
        QTest::qWait(200);
        QCOMPARE(runSnippet(state, QStringLiteral("STAGE = 'in close' M:close() STAGE = 'closed'")), QString());
        QTest::qWait(200);
        // Exactly two entries in this order: blocked once after showing, unblocked once after
        // closing. The list is also the assert's message, so a failure prints what came.
        QCOMPARE(runSnippet(state, QStringLiteral("W:close()\n"
                                                  "assert(table.concat(SEEN, ', ') == '103 shown, 104 closed',\n"
                                                  "  table.concat(SEEN, ', '))")),
                 QString());
    }

    // What Qt made (a combo box's line edit, a text edit's viewport and
    // scroll bars, a progress dialog's parts) and what the script handed to
    // Qt to keep (a cell's widget, a viewport) may be used, never moved: Qt
    // keeps plain pointers to them. The owner goes on working afterwards.
    void whatQtKeepsIsNotMoved_data()
    {
        // Three scripts' worth of data: code tries the move, after uses the owner as a script
        // normally would, and error is the refusal. c is a global, so after can reach the owner.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("error");
        const QString rule = QStringLiteral("belongs to Qt or the program (a script may use what it did not make, never move it)");
        // tmp is collected at the start of the second script. Had the line edit gone into it, it
        // would be deleted there, and setting the edit text would use it.
        QTest::newRow("combo's line edit") << QStringLiteral(
            "d = Dialog() c = ComboBox(d) c.editable = true c:addItem('one') d:show()\n"
            "local tmp = Widget() c.lineEdit:setParent(tmp)")
                                           << QStringLiteral("collectgarbage() collectgarbage() c:setEditText('abc') assert(c.lineEdit.text == 'abc')")
                                           << QStringLiteral(":2: this LineEdit ") + rule;
        QTest::newRow("viewport to nil") << QStringLiteral("d = Dialog() c = TextEdit(d)\nc.viewport:setParent(nil)")
                                         << QStringLiteral("c.plainText = 'x' c:repaint()") << QStringLiteral(":2: this Widget ") + rule;
        QTest::newRow("scroll bar") << QStringLiteral("d = Dialog() c = TextEdit(d)\nc.verticalScrollBar.parent = Widget()")
                                    << QStringLiteral("c.plainText = string.rep('line\\n', 500) c:show() c:repaint()")
                                    << QStringLiteral(":2: this ScrollBar ") + rule;
        QTest::newRow("into a layout") << QStringLiteral("d = Dialog() c = TextEdit(d) local l = VBoxLayout(Widget())\nl:addWidget(c.viewport)")
                                       << QStringLiteral("c:repaint()") << QStringLiteral(":2: this Widget ") + rule;
        // A layout on no widget would not move the scroll bar yet, but the bar is refused already
        // when it is added.
        QTest::newRow("into a parentless layout") << QStringLiteral("d = Dialog() c = TextEdit(d) local l = HBoxLayout()\nl:addWidget(c.horizontalScrollBar, 1)")
                                                  << QStringLiteral("c:repaint()") << QStringLiteral(":2: this ScrollBar ") + rule;
        // The dialog offers no member for its parts, so the script probes the 300 by 120 area in
        // steps of 4 pixels and takes the first child it meets. Which part that is depends on the
        // layout, so the expected text stops before the class name.
        QTest::newRow("progress dialog's part") << QStringLiteral(
            "d = Dialog() c = ProgressDialog('label', 'Cancel', 0, 10, d) c:resize(300, 120) c:show()\n"
            "local part for y = 0, 119, 4 do for x = 0, 299, 4 do part = part or c:childAt(x, y) end end\n"
            "assert(part) part:setParent(Widget())")
                                                << QStringLiteral("c.value = 5 c.labelText = 'more' c:repaint() c:close()")
                                                << QStringLiteral(":3: this ");
        // The script made this label, but setCellWidget hands it over. From then on it is treated
        // like a widget Qt made.
        QTest::newRow("cell widget handed over") << QStringLiteral(
            "d = Dialog() c = TableWidget(2, 2, d) local w = Label('x') c:setCellWidget(0, 0, w)\nw:setParent(nil)")
                                                 << QStringLiteral("assert(c:cellWidget(0, 0) ~= nil) c:repaint()")
                                                 << QStringLiteral(":2: this Label ") + rule;
        QTest::newRow("viewport handed over") << QStringLiteral(
            "d = Dialog() c = TextEdit(d) local v = Widget() c.viewport = v\nv:setParent(d)")
                                              << QStringLiteral("c:repaint()") << QStringLiteral(":2: this Widget ") + rule;
        // Handed to one text edit, the widget is spoken for and cannot be given to a second, which
        // would leave both using it as their viewport.
        QTest::newRow("handed over twice") << QStringLiteral(
            "d = Dialog() c = TextEdit(d) local v = Widget() c.viewport = v\nTextEdit(d).viewport = v")
                                           << QStringLiteral("c:repaint()") << QStringLiteral(":2: this Widget ") + rule;
    }
    void whatQtKeepsIsNotMoved()
    {
        QFETCH(QString, code);
        QFETCH(QString, after);
        QFETCH(QString, error);
        QScriptState state;
        const QString result = runSnippet(state, code);
        // The second condition makes up for rows whose error column is cut short: the refusal has
        // to be this rule's in each of them.
        QVERIFY2(result.contains(error) && result.contains(QLatin1String("never move it")), qPrintable(result));
        QCOMPARE(runSnippet(state, after), QString());
        // Collecting the owner at the end shows that it still deletes its parts in the ordinary
        // way after the refused move.
        QCOMPARE(runSnippet(state, QStringLiteral("d:close() d = nil c = nil collectgarbage() collectgarbage()")), QString());
    }

    // A handle of what Qt made reads as gone once Qt deleted it, and
    // collecting such a handle frees nothing.
    void handlesOfQtsObjectsFollowQt()
    {
        QScriptState state;
        // e is taken while the combo box is editable and kept over the change, so it becomes a
        // handle of an object that Qt alone decides to delete.
        QCOMPARE(runSnippet(state, QStringLiteral(
                     "c = ComboBox() c.editable = true e = c.lineEdit e.text = 'x'\n"
                     "c.editable = false")),
                 QString());
        // The combo box deletes its line edit later, from the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The second half is the reverse case: the handle goes and the object stays. Collecting v
        // must leave the viewport with its text edit, which then takes text, repaints and still
        // has one.
        QCOMPARE(runSnippet(state, QStringLiteral(
                     "local ok, err = pcall(function() return e.text end)\n"
                     "assert(not ok and err:find('object no longer exists'), err)\n"
                     "local t = TextEdit() local v = t.viewport v = nil collectgarbage() collectgarbage()\n"
                     "t.plainText = 'still' t:repaint() assert(t.viewport ~= nil)")),
                 QString());
    }

    // A setter after which Qt deletes a part at once (a combo box's line
    // edit, a viewport, a scroll bar, a size grip) is refused while Qt
    // delivers an event or a signal to that part, to what it holds or to its
    // holder; what Qt deletes later (an item's widget, a line edit no longer
    // wanted, a widget closed with WA_DeleteOnClose) waits past the calls
    // that use it, a dialog's loop opened in its own filter included; and
    // only what the script owns is told to delete itself when closed.
    // Errors in handlers go to the script messages: the rows catch the
    // refusal with try and raise it at their end.
    void whatQtDeletesPassesOneDoor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        const QString atOnce = QStringLiteral(" at once: not while Qt delivers an event or a signal to it");
        // Added to rows whose handler is to be refused. try, defined in the test's prelude, keeps
        // the first refusal in REFUSED, and this line raises it as the result of the script. Level
        // 0 adds no position, and 'not refused' comes up if the setter went through.
        const QString refused = QStringLiteral("\nerror(REFUSED or 'not refused', 0)");
        // GONE, which Qt was told to delete later, opens a dialog's loop in
        // its own filter: that loop runs the deferred delete.
        const QString loopInFilter = QStringLiteral(
            "GONE.eventFilter = function(o, ev)\n"
            "  if ev.type == 98 and not DONE then DONE = true\n"
            "    local inner = Dialog() Timer.singleShot(50, function() inner:done(0) end) inner:exec() end\n"
            "  return false\n"
            "end\n"
            "GONE.enabled = false\n"
            "assert(DONE and not pcall(function() return GONE.text end), 'still there')");
        // Resizing the combo box resizes its line edit, whose filter then tries to replace it. Qt
        // would delete the line edit while its own resize event is still being delivered. DONE
        // keeps a second resize from trying again.
        QTest::newRow("line edit replaced from its own resize") << QStringLiteral(
            "d = Dialog() local c = ComboBox(d) c.editable = true c:resize(150, 30) d:show()\n"
            "c.lineEdit.eventFilter = function(o, e)\n"
            "  if e.type == 14 and not DONE then DONE = true try(function() c.lineEdit = LineEdit() end) end\n"
            "  return false\n"
            "end\n"
            "c:resize(220, 40)") + refused << QStringLiteral("ComboBox.lineEdit: Qt deletes the LineEdit") + atOnce;
        // Here it is a signal and not an event that is under way: the line edit is the sender and
        // would be deleted before its emission returned.
        QTest::newRow("line edit replaced from its own textChanged") << QStringLiteral(
            "d = Dialog() local c = ComboBox(d) c.editable = true d:show() local e = c.lineEdit\n"
            "e.textChanged = function() try(function() c.lineEdit = LineEdit() end) end\n"
            "e.text = 'abc'") + refused << QStringLiteral("ComboBox.lineEdit: Qt deletes the LineEdit") + atOnce;
        // The signal is the combo box's own, but the combo box holds the line edit and emits while
        // the line edit's text is changing, so signals of the holder count too.
        QTest::newRow("line edit replaced from the combo's editTextChanged") << QStringLiteral(
            "d = Dialog() local c = ComboBox(d) c.editable = true d:show()\n"
            "c.editTextChanged = function() try(function() c.lineEdit = LineEdit() end) end\n"
            "c:setEditText('abc')") + refused << QStringLiteral("Qt deletes the LineEdit") + atOnce;
        // The script gets at the grip through its place: in a dialog of 200 by 150 the point (197,
        // 147) is in the bottom right corner. Enlarging the dialog moves the grip, and that move
        // event is where the filter tries to do away with it.
        QTest::newRow("size grip disabled from its own move") << QStringLiteral(
            "d = Dialog() d.sizeGripEnabled = true d:resize(200, 150) d:show()\n"
            "local grip = d:childAt(197, 147) assert(grip and grip.parent == d)\n"
            "grip.eventFilter = function(o, e)\n"
            "  if e.type == 13 and not DONE then DONE = true try(function() d.sizeGripEnabled = false end) end\n"
            "  return false\n"
            "end\n"
            "d:resize(260, 200)") + refused << QStringLiteral("Dialog.sizeGripEnabled: Qt deletes the SizeGrip") + atOnce;
        QTest::newRow("scroll area's viewport replaced from its own resize") << QStringLiteral(
            "d = Dialog() local a = AbstractScrollArea(d) a:resize(100, 100) d:show()\n"
            "a.viewport.eventFilter = function(o, e)\n"
            "  if e.type == 14 and not DONE then DONE = true try(function() a.viewport = Widget() end) end\n"
            "  return false\n"
            "end\n"
            "a:resize(150, 150)") + refused << QStringLiteral("AbstractScrollArea.viewport: Qt deletes the Widget") + atOnce;
        // The event goes to a label inside the viewport. Deleting the viewport would delete the
        // label too, in the middle of its own event, so events of what the part holds count as
        // well.
        QTest::newRow("text edit's viewport replaced from a child's move") << QStringLiteral(
            "d = Dialog() local t = TextEdit('', d) t:resize(150, 150) d:show()\n"
            "local child = Label('x', t.viewport) child:show()\n"
            "child.eventFilter = function(o, e)\n"
            "  if e.type == 13 and not DONE then DONE = true try(function() t.viewport = Widget() end) end\n"
            "  return false\n"
            "end\n"
            "child:move(5, 5)") + refused << QStringLiteral("AbstractScrollArea.viewport: Qt deletes the Widget") + atOnce;
        // The bar is the script's own, handed to the text edit. That makes no difference: Qt
        // deletes it when another takes its place. The policy keeps the bar on screen so that
        // enlarging the edit resizes it.
        QTest::newRow("handed scroll bar replaced from its own resize") << QStringLiteral(
            "d = Dialog() local t = TextEdit('', d) t.verticalScrollBarPolicy = 2 t:resize(150, 150)\n"
            "local b = ScrollBar() t.verticalScrollBar = b d:show()\n"
            "b.eventFilter = function(o, e)\n"
            "  if e.type == 14 and not DONE then DONE = true try(function() t.verticalScrollBar = ScrollBar() end) end\n"
            "  return false\n"
            "end\n"
            "t:resize(200, 220)") + refused
            << QStringLiteral("AbstractScrollArea.verticalScrollBar: Qt deletes the ScrollBar") + atOnce;
        QTest::newRow("scroll bar replaced from its own valueChanged") << QStringLiteral(
            "d = Dialog() local t = TextEdit('', d) d:show() local b = t.horizontalScrollBar b.maximum = 50\n"
            "b.valueChanged = function() try(function() t.horizontalScrollBar = ScrollBar() end) end\n"
            "b.value = 5") + refused << QStringLiteral("Qt deletes the ScrollBar") + atOnce;
        // The counterpart of the rows above: the same four setters in the click handler of a
        // button that has nothing to do with the parts. All must go through, which DONE shows, and
        // the combo box and text edit have to work with their new parts.
        QTest::newRow("replaced from elsewhere") << QStringLiteral(
            "d = Dialog() local c = ComboBox(d) c.editable = true local t = TextEdit('', d) d.sizeGripEnabled = true d:show()\n"
            "local b = PushButton('x', d) b.clicked = function() try(function()\n"
            "  c.lineEdit = LineEdit() t.viewport = Widget() t.verticalScrollBar = ScrollBar() d.sizeGripEnabled = false\n"
            "  DONE = true end) end\n"
            "b:click() assert(DONE, REFUSED) c.lineEdit.text = 'still' t.plainText = 'x' t:repaint()\n"
            "assert(not d.sizeGripEnabled and c.lineEdit.text == 'still')") << QString();
        QTest::newRow("Qt's line edit told to delete itself") << QStringLiteral(
            "d = Dialog() local c = ComboBox(d) c.editable = true d:show()\n"
            "c.lineEdit:setAttribute(55, true) c.lineEdit:close()")
            << QStringLiteral(":2: Widget.setAttribute: this LineEdit belongs to Qt or the program (a script may use "
                              "what it did not make, never delete it)");
        QTest::newRow("Qt's scroll bar told to delete itself") << QStringLiteral(
            "d = Dialog() local t = TextEdit('', d) d:show()\n"
            "t.verticalScrollBar:setAttribute(55, true) t.verticalScrollBar:close()")
            << QStringLiteral(":2: Widget.setAttribute: this ScrollBar belongs to Qt");
        // Once handed over, a widget the script made may not be set to delete itself either.
        QTest::newRow("handed viewport told to delete itself") << QStringLiteral(
            "d = Dialog() local t = TextEdit('', d) local v = Widget() t.viewport = v d:show()\n"
            "v:setAttribute(55, true)") << QStringLiteral(":2: Widget.setAttribute: this Widget belongs to Qt");
        // The same conflict met in the other order: the attribute is set first, so it is the
        // handing over that is refused.
        QTest::newRow("widget deleting itself on close not handed over") << QStringLiteral(
            "d = Dialog() local t = TableWidget(2, 2, d) local w = Label('x') w:setAttribute(55, true)\n"
            "t:setCellWidget(0, 0, w)") << QStringLiteral(":2: a widget that deletes itself when closed");
        // close leaves the deletion for later, so GONE is still there when it is disabled. That
        // event runs its filter, whose dialog loop carries out the deletion. The delivery to GONE
        // must survive this, and once it is over reading GONE.text has to fail.
        QTest::newRow("own widget closed") << QStringLiteral(
            "d = Dialog() GONE = LineEdit(d) GONE:setAttribute(55, true) d:show() GONE:close()\n") + loopInFilter
                                           << QString();
        QTest::newRow("cell widget removed") << QStringLiteral(
            "d = Dialog() local t = TableWidget(2, 2, d) GONE = LineEdit() t:setCellWidget(0, 0, GONE) d:show()\n"
            "t:removeCellWidget(0, 0) assert(t:cellWidget(0, 0) == nil)\n") + loopInFilter << QString();
        // The widget loses its place because its row goes, not by a call that names it. The
        // deletion has to be put off here as well.
        QTest::newRow("cell widget's row removed") << QStringLiteral(
            "d = Dialog() local t = TableWidget(2, 2, d) GONE = LineEdit() t:setCellWidget(1, 0, GONE) d:show()\n"
            "t:removeRow(1)\n") + loopInFilter << QString();
        // Setting another widget for the same item and column pushes out the old one, which must
        // be deleted later, not at once.
        QTest::newRow("item widget replaced") << QStringLiteral(
            "d = Dialog() local t = TreeWidget(d) local item = TreeWidgetItem(t, {'a'}) GONE = LineEdit()\n"
            "t:setItemWidget(item, 0, GONE) d:show() t:setItemWidget(item, 0, Label('new'))\n") + loopInFilter
                                              << QString();
        QTest::newRow("line edit no longer wanted") << QStringLiteral(
            "d = Dialog() local c = ComboBox(d) c.editable = true d:show() GONE = c.lineEdit c.editable = false\n")
            + loopInFilter << QString();
        // Two levels are at stake: e deletes itself when it is done and takes GONE along, while
        // GONE's filter, inside which e:exec() was called, has not returned yet. Both may go only
        // after that.
        QTest::newRow("dialog deleting itself waits in exec from its own widget's filter") << QStringLiteral(
            "d = Dialog() local e = Dialog(d) e:setAttribute(55, true) GONE = LineEdit(e) e:show()\n"
            "GONE.eventFilter = function(o, ev)\n"
            "  if ev.type == 98 and not DONE then DONE = true\n"
            "    Timer.singleShot(50, function() e:done(0) end) e:exec() end\n"
            "  return false\n"
            "end\n"
            "GONE.enabled = false\n"
            "assert(DONE and not pcall(function() return GONE.text end), 'still there')") << QString();
        // Qt installs no second layout: its answer stands.
        QTest::newRow("second layout from the widget's own resize") << QStringLiteral(
            "d = Dialog() local first = VBoxLayout(d) first:addWidget(Label('x')) d:show()\n"
            "d.eventFilter = function(o, e)\n"
            "  if e.type == 14 and not DONE then DONE = true d.layout = HBoxLayout() end\n"
            "  return false\n"
            "end\n"
            "d:resize(300, 200) assert(DONE and d.layout.count == 1)") << QString();
    }
    void whatQtDeletesPassesOneDoor()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QScriptState state;
        const QString prelude =
            QStringLiteral("function try(f) local ok, err = pcall(f) if not ok then REFUSED = REFUSED or err end end ");
        verifySnippetResult(runSnippet(state, prelude + code), error);
        auto *d = qobject_cast<QWidget *>(luaGlobalObject(state, "d"));
        QVERIFY(d);
        d->repaint();
        // Carries out the deletions put off during the row, then lets d paint and be collected, so
        // anything still pointing at a deleted part is used before the test ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(runSnippet(state, QStringLiteral("d:repaint() d:close() d = nil collectgarbage() collectgarbage()")),
                 QString());
    }

    // A text edit's document is laid out on the viewport the edit has now:
    // Qt left it on the one it deleted, and the next layout (new text, a
    // resize) measured with freed memory.
    void documentFollowsReplacedViewport_data()
    {
        // make and viewport are Lua expressions put into one common script, so each kind of text
        // edit and each kind of viewport goes through the same steps.
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("viewport");
        QTest::newRow("text edit, script's widget") << QStringLiteral("TextEdit('a', d)") << QStringLiteral("Widget()");
        // nil asks for Qt's plain viewport in place of a widget from the script.
        QTest::newRow("text edit, Qt's plain one") << QStringLiteral("TextEdit('a', d)") << QStringLiteral("nil");
        QTest::newRow("plain text edit") << QStringLiteral("PlainTextEdit('a', d)") << QStringLiteral("Widget()");
    }
    void documentFollowsReplacedViewport()
    {
        QFETCH(QString, make);
        QFETCH(QString, viewport);
        QScriptState state;
        // The order matters: the viewport is replaced first, then new text and a new size force
        // the document to be laid out twice on whatever device it has by then.
        QCOMPARE(runSnippet(state, QStringLiteral("d = Dialog() t = %1 t:resize(150, 100) d:show()\n"
                                                  "t.viewport = %2 t:setPlainText(string.rep('line\\n', 40))\n"
                                                  "t:resize(200, 120) t:repaint()")
                                       .arg(make, viewport)),
                 QString());
        auto *area = qobject_cast<QAbstractScrollArea *>(luaGlobalObject(state, "t"));
        QVERIFY(area);
        QTextDocument *document = nullptr;
        // Both classes are scroll areas, but each declares document() itself, so the area has to
        // be cast to the one it is.
        if (auto *edit = qobject_cast<QTextEdit *>(area))
            document = edit->document();
        else if (auto *edit = qobject_cast<QPlainTextEdit *>(area))
            document = edit->document();
        QVERIFY(document);
        // The cast is needed because a QWidget is a QPaintDevice only through its second base, and
        // QCOMPARE wants both sides of the same type.
        QCOMPARE(document->documentLayout()->paintDevice(), static_cast<QPaintDevice *>(area->viewport()));
        QCOMPARE(runSnippet(state, QStringLiteral("d:close() d = nil t = nil collectgarbage() collectgarbage()")),
                 QString());
    }

    // The user's own click on a scroll bar handed to a text edit, whose
    // filter replaces it: refused, and the bar goes on scrolling.
    void scrollBarReplacedOnTheUsersClick()
    {
        QScriptState state;
        // REFUSED gets the error text, or 'taken' if the replacement went through, so the check at
        // the end can tell the cases apart. It also stops the filter from trying again on a second
        // press.
        QCOMPARE(runSnippet(state, QStringLiteral(
                     "d = Dialog() local t = TextEdit('', d) t.plainText = string.rep('line\\n', 300)\n"
                     "t.verticalScrollBarPolicy = 2 t:resize(150, 150)\n"
                     "bar = ScrollBar() t.verticalScrollBar = bar d:show()\n"
                     "bar.eventFilter = function(o, e)\n"
                     "  if e.type == 2 and not REFUSED then\n"
                     "    local ok, err = pcall(function() t.verticalScrollBar = ScrollBar() end) REFUSED = err or 'taken'\n"
                     "  end\n"
                     "  return false\n"
                     "end")),
                 QString());
        auto *bar = qobject_cast<QScrollBar *>(luaGlobalObject(state, "bar"));
        QVERIFY(bar);
        // The bar gets its place and its range only after the window is laid out. Without a
        // maximum above 0 the click could not scroll.
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        // Sent as a real mouse event, in the middle across and 20 pixels above the lower end. The
        // slider is at the top, so a click there scrolls down.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 20));
        QCoreApplication::processEvents();
        // The refusal happened while the press was being delivered. The value above 0 shows that
        // the bar went on to handle that same press.
        QCOMPARE(runSnippet(state, QStringLiteral(
                     "assert(REFUSED:find('AbstractScrollArea.verticalScrollBar: Qt deletes the ScrollBar at once', 1, true),\n"
                     "       REFUSED)\n"
                     "assert(bar.value > 0, 'the click scrolled') d:close()")),
                 QString());
    }

    // A dialog at its bound of children gains Qt's own size grip; a filter
    // that adds labels whenever a child leaves adds none past the bound, and
    // the dialog paints. Later labels either are the dialog's children or
    // are refused.
    void additionsAtTheBoundStayWithin_data()
    {
        QTest::addColumn<int>("labels");
        QTest::addColumn<QString>("code");
        // The labels alone reach the bound, and the grip comes from Qt on top of them. This is why
        // the check in the test allows one child more.
        QTest::newRow("size grip") << luaMostChildren << QStringLiteral("d.sizeGripEnabled = true");
        QTest::newRow("layout") << luaMostChildren << QStringLiteral("d.layout = VBoxLayout()");
        // The dialog is full, and both the layout and the widget in it would become its children.
        // Whether the call succeeds or is refused is not asked, only that the bound holds.
        QTest::newRow("layout's widget") << luaMostChildren
                                         << QStringLiteral("local w = Widget() local l = VBoxLayout() l:addWidget(w) d.layout = l");
        QTest::newRow("a label moved in") << luaMostChildren << QStringLiteral("Label('x'):setParent(d)");
        // Installing the layout would place its labels past the bound, with
        // the filter called at each (taking them back inside Qt's placing
        // crashed).
        QTest::newRow("layout's widgets taken back")
            << luaMostChildren - 5
            << QStringLiteral("local l = VBoxLayout() for i = 1, 10 do l:addWidget(Label('x')) end d.layout = l");
    }
    void additionsAtTheBoundStayWithin()
    {
        QFETCH(int, labels);
        QFETCH(QString, code);
        QScriptState state;
        // Type 71 arrives when a child leaves, and the filter answers with up to 40000 new labels.
        // The dialog is filled and shown before the filter is set, so filling it does not set the
        // filter off.
        QCOMPARE(runSnippet(state, QStringLiteral(
                     "d = Dialog() for i = 1, %1 do Label('L', d) end d:show()\n"
                     "d.eventFilter = function(o, e)\n"
                     "  if e.type == 71 then for i = 1, 40000 do Label('m', d) end end\n"
                     "end").arg(labels)),
                 QString());
        // The result is dropped on purpose, as some rows are refused and some may run. What counts
        // is the state of the dialog checked below.
        runSnippet(state, code + QStringLiteral("\nd:repaint()"));
        auto *d = qobject_cast<QWidget *>(luaGlobalObject(state, "d"));
        QVERIFY(d);
        // Qt's own size grip may stand past the bound.
        QVERIFY2(d->children().size() <= luaMostChildren + 1, qPrintable(QString::number(d->children().size())));
        d->repaint();
        QCoreApplication::processEvents();
        // A last label must end in one of two ways: it is a child of d, or the call is refused by
        // the bound. A label made without its parent would fail the assert, whose text has nothing
        // about the bound in it.
        const QString added = runSnippet(state, QStringLiteral("local l = Label('m', d) assert(l.parent == d)"));
        QVERIFY2(added.isEmpty() || added.contains(QLatin1String("holds at most")), qPrintable(added));
        QCOMPARE(runSnippet(state, QStringLiteral("d:repaint() d:close()")), QString());
    }

    // Within the bounds a dialog of thousands of widgets, or widgets and
    // layouts nested to the bound, shows and paints.
    void largestTreesPaint_data()
    {
        QTest::addColumn<QString>("code");
        // One label fewer than the bound, because the layout made at the end is a child of the
        // dialog as well and takes the last place.
        QTest::newRow("children") << QStringLiteral(
            "d = Dialog() for i = 1, %1 - 1 do Label('L' .. i, d) end VBoxLayout(d)").arg(luaMostChildren);
        // d is the first level, so starting at 2 brings the innermost widget to exactly the bound.
        // The style sheet applies to each level, so styling is exercised at full depth too.
        QTest::newRow("nested widgets") << QStringLiteral(
            "d = Dialog{ styleSheet = 'QWidget { border: 1px solid red; }' } local w = d\n"
            "for i = 2, %1 do w = Widget(w) end").arg(luaMostNesting);
        // d is level 1 and its layout level 2, so the loop runs from 3 to one below the bound and
        // leaves the last level for the label in the innermost layout.
        QTest::newRow("nested layouts") << QStringLiteral(
            "d = Dialog() local l = VBoxLayout(d)\n"
            "for i = 3, %1 - 1 do local m = VBoxLayout() l:addLayout(m) l = m end\n"
            "l:addWidget(Label('deep'))").arg(luaMostNesting);
    }
    void largestTreesPaint()
    {
        QFETCH(QString, code);
        QScriptState state;
        // Runs the steps where Qt walks the whole tree: showing, computing sizes through the
        // layouts, and painting.
        QCOMPARE(runSnippet(state, code + QStringLiteral("\nd:show() d:adjustSize() d:repaint()")), QString());
        // Deleting the tree is one more walk over it, so collecting the dialog belongs to the
        // test.
        QCOMPARE(runSnippet(state, QStringLiteral("d:close() d = nil collectgarbage() collectgarbage()")), QString());
    }

    // Qt walks a layout's parents: two layouts holding each other would be
    // walked for ever. A layout that holds the one it is added to already
    // (or is that one) is refused; both stay usable.
    void layoutsCannotHoldThemselves_data()
    {
        QTest::addColumn<QString>("code");
        // The first call is fine and the second closes the loop: b is in a already when a is to go
        // into b.
        QTest::newRow("each other") << QStringLiteral("a:addLayout(b) b:addLayout(a)");
        QTest::newRow("itself") << QStringLiteral("a:addLayout(a)");
        QTest::newRow("with stretch") << QStringLiteral("a:addLayout(b, 1) b:addLayout(a, 1)");
        // The loop closes only at the third call, so the check has to follow the layouts all the
        // way up and not look at the direct parent alone.
        QTest::newRow("three deep") << QStringLiteral("a:addLayout(b) b:addLayout(c) c:addLayout(a)");
        QTest::newRow("grid") << QStringLiteral("g:addLayout(a, 0, 0) a:addLayout(g)");
        QTest::newRow("into a grid") << QStringLiteral("a:addLayout(g) g:addLayout(a, 0, 0, 1, 1)");
        // Each kind of layout has its own adding function, and form and grid are tried on both
        // sides, as the holder and as the one being added.
        QTest::newRow("form") << QStringLiteral("f:addRow(a) a:addLayout(f)");
        QTest::newRow("into a form") << QStringLiteral("a:addLayout(f) f:addRow('label', a)");
        // Filling a layout from a table adds its entries too and must meet the same refusal.
        QTest::newRow("table") << QStringLiteral("a:addLayout(b) b{ a }");
        QTest::newRow("constructor table") << QStringLiteral("local d = VBoxLayout{ a } a:addLayout(d)");
    }
    void layoutsCannotHoldThemselves()
    {
        QFETCH(QString, code);
        QScriptState state;
        // The five layouts are globals without a widget, so a loop could be closed between them
        // without any window taking part.
        const QString result = runSnippet(state, QStringLiteral(
            "a, b, c, g, f = VBoxLayout(), HBoxLayout(), VBoxLayout(), GridLayout(), FormLayout()\n") + code);
        QVERIFY2(result.contains(QLatin1String("a layout cannot hold itself")), qPrintable(result));
        // a is in each loop the rows try, so it is the one used afterwards. Rows leave it with
        // different contents, hence 'at least one': the label added here is there in any case.
        QCOMPARE(runSnippet(state, QStringLiteral("local w = Widget() w.layout = a a:addWidget(Label()) assert(a.count >= 1)")),
                 QString());
    }
};

// Makes the QApplication the widgets need and runs the slots above. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestScriptWidgets)
#include "tst_scriptwidgets.moc"
