// Wizards, text edits and progress for scripts: constructor tables and
// members, the order a wizard walks its pages in (its start page named before
// or after the pages exist), a progress dialog moved and cancelled while the
// script works, and the colour runs of a text edit, which must end.

#include "engine/qscriptstate.h"
#include "luasnippet.h"
#include "qtobjects/qluaobjects.h"

#include <luabind/luabind.hpp>

#include <lua.hpp>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The caller owns the state. A new one for each data row or loop pass keeps the Lua globals of one
// snippet, such as w, start or e, out of the next.
std::unique_ptr<QScriptState> freshState()
{
    return std::make_unique<QScriptState>();
}

// Reads a global that an earlier snippet left behind. lua_tostring gives null for nil, tables and
// other values that are neither string nor number, and fromUtf8 turns that into an empty string.
// The text is copied before lua_settop empties the stack, because Lua guarantees the pointer only
// while the value is still there.
QString globalString(QScriptState &state, const char *name)
{
    lua_State *L = state.state();
    lua_getglobal(L, name);
    const QString text = QString::fromUtf8(lua_tostring(L, -1));
    lua_settop(L, 0);
    return text;
}

// Ends the whole test run when a call does not return in time: a loop that
// never ends inside C++ cannot be interrupted from the event loop.
class Deadline
{
public:
    // The watching thread starts here and the guarded call then runs on the creating thread. The
    // message text is kept as a bare pointer, so it must outlive the object; the callers pass
    // string literals.
    Deadline(int seconds, const char *what)
        : m_thread([this, seconds, what]() {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate form ignores spurious wake-ups and also returns at once if the flag
            // was set before the wait began. It gives false only when the time is up and
            // m_finished is still unset.
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this]() { return m_finished; })) {
                std::fprintf(stderr, "FAIL: %s did not return within %d s\n", what, seconds);
                // The guarded thread is stuck, so a normal exit could block on it or run
                // destructors under it. _Exit ends the process at once without them, and status 3
                // makes the run count as failed.
                std::_Exit(3);
            }
        })
    {
    }
    // A call that returned in time ends the watch early. The flag is set under the mutex, so the
    // change cannot fall between the thread's check and its wait and be missed. The join is needed
    // because the thread uses this object's members, and destroying a joinable std::thread would
    // terminate the program.
    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    // This stays the last member. Members are built in declaration order and the thread starts
    // running at once, so the mutex, the condition variable and the flag must exist before it.
    std::thread m_thread;
};

} // namespace

// Most checks are written in Lua: runSnippet gives back an error text, and an empty string means
// that the asserts in the snippet held. Tests with several steps pass data through Lua globals,
// which a later snippet, globalString or luaGlobalObject then picks up from the same state.
class TestScriptDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Each snippet asserts what its constructor table and members gave.
    void constructorKeysAndMembers_data()
    {
        // The column name must match the variable in the QFETCH of constructorKeysAndMembers,
        // since Qt Test looks the value up by that name.
        QTest::addColumn<QString>("code");
        QTest::newRow("wizard table reaches the widget, dialog and wizard maps")
            << "local w = Wizard{ windowTitle = 't', modal = true, currentIdChanged = function() end }\n"
               "assert(w.windowTitle == 't' and w.modal and type(w.currentIdChanged) == 'function')\n"
               "assert(w{ sizeGripEnabled = true } == w and w.sizeGripEnabled)";
        // Dropping p2 and collecting garbage checks ownership: after addPage the page must live on
        // with the wizard even though the script holds no reference. An unknown page id gives nil,
        // and setting or reading an unregistered field must not raise a Lua error.
        QTest::newRow("page ids, look-ups and nothing visited before the wizard runs")
            << "local w, p1, p2 = Wizard(), WizardPage(), WizardPage()\n"
               "local added = {}; w.pageAdded = function(id) added[#added + 1] = id end\n"
               "local a, b = w:addPage(p1), w:addPage(p2)\n"
               "local ids = w:pageIds(); assert(#ids == 2 and ids[1] == a and ids[2] == b)\n"
               "assert(#added == 2 and added[2] == b)\n"
               "assert(w:page(b) == p2 and w:page(99) == nil and w.currentPage == nil and w.currentId == -1)\n"
               "assert(#w:visitedPages() == 0 and not w:hasVisitedPage(a))\n"
               "p2 = nil; collectgarbage(); collectgarbage(); assert(w:page(b).title == '', 'the wizard keeps its page')\n"
               "w:setField('none', 1); w:field('none')\n"
               "local removed; w.pageRemoved = function(id) removed = id end\n"
               "w:removePage(a); assert(removed == a and #w:pageIds() == 1)";
        // After restart the current page is p1, so w.nextId reads as b. Because that is a number
        // and not a function, w:nextId() must fail. The last page and a page without a wizard both
        // answer -1, Qt's value for no next page.
        QTest::newRow("nextId: a property of the wizard, a call on a page")
            << "local w, p1, p2 = Wizard(), WizardPage(), WizardPage()\n"
               "local a, b = w:addPage(p1), w:addPage(p2); w:restart()\n"
               "assert(w.nextId == b and p1:nextId() == b and p2:nextId() == -1)\n"
               "assert(not pcall(function() return w:nextId() end))\n"
               "assert(WizardPage():nextId() == -1)";
        // sizeGripEnabled belongs to dialogs, and a wizard page is a plain widget. The row expects
        // the constructor to accept the table with this key and still apply the others.
        QTest::newRow("wizard page table")
            << "local f = function() end\n"
               "local p = WizardPage{ title = 'T', subTitle = 'S', completeChanged = f, sizeGripEnabled = true }\n"
               "assert(p.title == 'T' and p.subTitle == 'S' and p.completeChanged == f)\n"
               "assert(p{ subTitle = 'U' } == p and p.subTitle == 'U')";
        // Qt rewrites the HTML it is given and may express bold as a font-weight style, so either
        // form passes. The % keeps the hyphen literal in the Lua pattern.
        QTest::newRow("text edit from html; text and plainText alike")
            << "local e = TextEdit{ html = '<p>a <b>bold</b> word</p>', readOnly = true, documentTitle = 'd' }\n"
               "assert(e.text == 'a bold word' and e.readOnly and e.parent == nil and e.documentTitle == 'd')\n"
               "assert(e.html:find('<b>') or e.html:find('font%-weight'))\n"
               "e.text = 'x'; assert(e.plainText == 'x'); e.plainText = 'y'; assert(e.text == 'y')\n"
               "assert(e.selectedText == ''); e:selectAll(); assert(e.selectedText == 'y')";
        QTest::newRow("tab stops as a width in pixels")
            << "local e = TextEdit{ tabStopWidth = 40 }; assert(e.tabStopWidth == 40)\n"
               "e.tabStopWidth = 13; assert(e.tabStopWidth == 13)\n"
               "local p = PlainTextEdit{ tabStopWidth = 24 }; assert(p.tabStopWidth == 24)";
        // The search does not wrap round. From the start, 'TWO' selects the middle word, the first
        // 'one' after it is the last word, and a further 'one' or a forward 'two' finds nothing.
        // Flag 1 searches backward and gets 'two' again; 1 + 2 adds case sensitivity, so 'ONE'
        // fails although 'one' stands before the cursor.
        QTest::newRow("find goes forward from the cursor, case-insensitive by default")
            << "local e = TextEdit('one two one')\n"
               "assert(e:find('TWO') and e.selectedText == 'two')\n"
               "assert(e:find('one') and not e:find('one') and not e:find('two', 0))\n"
               "assert(e:find('two', 1), 'backward') ; assert(not e:find('ONE', 1 + 2))";
        // The numbers and flags differ from Qt's defaults, so a key that was dropped would show.
        // The string 'no' counts as true in Lua, yet readOnly must stay false: a value of the
        // wrong type is not converted by Lua's truth rule.
        QTest::newRow("text edit keys and enumerations as numbers")
            << "local e = TextEdit{ lineWrapMode = 0, wordWrapMode = 1, overwriteMode = true, cursorWidth = 3,\n"
               "  undoRedoEnabled = false, tabChangesFocus = true, readOnly = 'no' }\n"
               "assert(e.lineWrapMode == 0 and e.wordWrapMode == 1 and e.overwriteMode and e.cursorWidth == 3)\n"
               "assert(not e.undoRedoEnabled and e.tabChangesFocus and not e.readOnly)\n"
               "assert(TextEdit('a', Widget()).parent ~= nil)";
        // blockCountChanged is a signal of the plain text edit, so here the key and its number
        // must do no harm. The counter is compared with > because one change to the document may
        // emit textChanged more than once.
        QTest::newRow("text edit signals, and a key it does not have")
            << "local n = 0; local e = TextEdit{ textChanged = function() n = n + 1 end, blockCountChanged = 5 }\n"
               "e:append('x'); local after = n; assert(after > 0)\n"
               "e:insertPlainText('y'); assert(n > after)";
        // Text 'a' plus two appended blocks gives 'a\nb\nc' and a block count of 3, which must
        // also be the last number the signal delivered. Assigning to blockCount has to raise an
        // error the script can catch. The second search for 'b' fails because the cursor already
        // stands behind the only one.
        QTest::newRow("plain text edit keys, blocks and append")
            << "local counts = {}\n"
               "local p = PlainTextEdit{ maximumBlockCount = 100, plainText = 'a', centerOnScroll = true,\n"
               "  blockCountChanged = function(c) counts[#counts + 1] = c end }\n"
               "assert(p.maximumBlockCount == 100 and p.plainText == 'a' and p.centerOnScroll)\n"
               "p:append('b'); p:appendPlainText('c'); assert(p.plainText == 'a\\nb\\nc' and p.blockCount == 3)\n"
               "assert(counts[#counts] == 3)\n"
               "local ok, err = pcall(function() p.blockCount = 1 end)\n"
               "assert(not ok and tostring(err):find('read only'), tostring(err))\n"
               "assert(p:find('B') and p.selectedText == 'b' and not p:find('b'))";
        // The menu object comes back from C++ as a type Lua was never told about, so the call must
        // end in a Lua error that pcall can catch.
        QTest::newRow("a context menu has no Lua class")
            << "local ok, err = pcall(function() return PlainTextEdit():createStandardContextMenu() end)\n"
               "assert(not ok and tostring(err):find('unregistered class'), tostring(err))";
        // 4.9 is cut to 4, not rounded to 5, and the '%v' format shows it as '4'. The minimum goes
        // back to 0 before 7 is set, because QProgressBar ignores a value outside its range, which
        // had been 20 to 30. Orientation 2 is vertical in Qt.
        QTest::newRow("progress bar keys and second names")
            << "local b = ProgressBar{ max = 10, value = 5, textVisible = false, format = '%v' }\n"
               "assert(b.maximum == 10 and b.max == 10 and b.value == 5 and not b.textVisible)\n"
               "assert(b{ value = 4.9 } == b and b.value == 4 and b.text == '4')\n"
               "b:setRange(20, 30); assert(b.min == 20 and b.minimum == 20 and b.max == 30)\n"
               "b:setMax(40); b:setMin(0); b:setValue(7); assert(b.maximum == 40 and b.value == 7)\n"
               "b.orientation = 2; assert(b.orientation == 2); b.alignment = 4; assert(b.alignment == 4)\n"
               "local ok, err = pcall(function() b.text = 'x' end)\n"
               "assert(not ok and tostring(err):find('read only'), tostring(err))\n"
               "local seen; b.valueChanged = function(v) seen = v end; b.value = 9; assert(seen == 9)";
        // minDuration, max and title are second names for minimumDuration, maximum and
        // windowTitle. The unknown key labelText2 and the string given for value must not stop the
        // remaining keys from being applied.
        QTest::newRow("progress dialog keys through three maps")
            << "local d = ProgressDialog{ labelText = 'Working', minDuration = 0, max = 20, modal = true,\n"
               "  title = 'T', autoClose = false, labelText2 = 1, value = 'x' }\n"
               "assert(d.labelText == 'Working' and d.minimumDuration == 0 and d.maximum == 20)\n"
               "assert(d.max == 20 and d.modal and d.windowTitle == 'T' and not d.autoClose)\n"
               "assert(d{ autoReset = false } == d and not d.autoReset and not d.wasCanceled)\n"
               "local ok, err = pcall(function() d.wasCanceled = true end)\n"
               "assert(not ok and tostring(err):find('read only'), tostring(err))";
        // The four-argument form leaves the dialog without a parent and a fifth argument supplies
        // one. A number is not taken as the label text, so the call with 5 must match no
        // constructor.
        QTest::newRow("progress dialog constructors")
            << "local d = ProgressDialog('Copying', 'Stop', 0, 100); assert(d.labelText == 'Copying')\n"
               "assert(d.minimum == 0 and d.maximum == 100 and d.parent == nil)\n"
               "assert(ProgressDialog('a', 'b', 1, 2, Widget()).parent ~= nil)\n"
               "local ok, err = pcall(function() return ProgressDialog(5, 'x', 0, 1) end)\n"
               "assert(not ok and tostring(err):find('No matching overload'), tostring(err))";
    }
    void constructorKeysAndMembers()
    {
        QFETCH(QString, code);
        auto state = freshState();
        QCOMPARE(runSnippet(*state, code), QString());
    }

    // Keys go in the fixed priority whatever order the table walks them in
    // (each state has its own hash seed): a range before the value, a
    // wizard's start page kept until its page exists, and a text edit's
    // title after the HTML that would replace it.
    void keyPriorityHoldsInEveryRun()
    {
        // One state could walk its table in the right order by luck. Sixty states make it very
        // unlikely that a missing priority passes unnoticed.
        for (int i = 0; i < 60; ++i) {
            auto state = freshState();
            // With Qt's default range of 0 to 100, a value of 150 set first would be ignored, so
            // min and max have to come before it. Start id 2 names a page that does not exist, yet
            // it must read back as 2.
            QCOMPARE(runSnippet(*state, QStringLiteral(
                                     "local b = ProgressBar{ value = 150, min = 100, max = 200, format = '%v' }\n"
                                     "assert(b.value == 150, b.value)\n"
                                     "local w = Wizard{ startId = 2, windowTitle = 'w', modal = true }\n"
                                     "assert(w.startId == 2)\n"
                                     "local e = TextEdit{ documentTitle = 'd', html = '<p>x</p>' }\n"
                                     "assert(e.documentTitle == 'd' and e.text == 'x')")),
                     QString());
        }
    }

    // A zoom without a range is a zoom by one point.
    void zoomWithoutRangeIsOnePoint()
    {
        auto state = freshState();
        QCOMPARE(runSnippet(*state, QStringLiteral("e = TextEdit('z'); e:setCurrentFont(Font('Sans', 10))")),
                 QString());
        // The edit was stored in a Lua global, not a local, so it can be found from C++ and is not
        // collected while this pointer is in use.
        auto *edit = qobject_cast<QTextEdit *>(luaGlobalObject(*state, "e"));
        QVERIFY(edit);
        // What is measured is the widget's own font, which zooming changes, not the character
        // format that setCurrentFont sets.
        const qreal before = edit->font().pointSizeF();
        QCOMPARE(runSnippet(*state, QStringLiteral("e:zoomIn()")), QString());
        QCOMPARE(edit->font().pointSizeF(), before + 1);
        // The steps cancel out: 3 up, 1 down for the call without a range and 2 down make 0, so
        // the size stays one point above where it began.
        QCOMPARE(runSnippet(*state, QStringLiteral("e:zoomIn(3); e:zoomOut(); e:zoomOut(2)")), QString());
        QCOMPARE(edit->font().pointSizeF(), before + 1);
    }

    // The wizard walks its pages from the start page, wherever that was
    // named: after the pages (Qt 6's way), before them (Qt 4 scripts do, in
    // the wizard's table) or for a page set under its own id later.
    void wizardPageOrder_data()
    {
        // A row must leave three globals for the shared walk: the wizard w, the id start and the
        // id last. It has to arrange exactly one page after the start page, because the walk
        // expects a single step forward to reach last.
        QTest::addColumn<QString>("code");
        QTest::newRow("start named after the pages")
            << "w = Wizard(); ids = { w:addPage(WizardPage{ title = 'one' }), w:addPage(WizardPage{ title = 'two' }),\n"
               "  w:addPage(WizardPage{ title = 'three' }) }\n"
               "w.startId = ids[2]; start = ids[2]; last = ids[3]";
        // addPage numbers pages from 0, so the three pages get ids 0, 1 and 2. Start id 1 becomes
        // valid only with the second call, and the page after it is 2.
        QTest::newRow("start named before the pages")
            << "w = Wizard{ startId = 1 }; assert(w.startId == 1)\n"
               "ids = { w:addPage(WizardPage()), w:addPage(WizardPage()), w:addPage(WizardPage()) }\n"
               "assert(w.startId == 1); start = 1; last = 2";
        // addPage takes id 0 here, which must not displace the waiting 7. Pages 7 and 9 follow,
        // and since a wizard goes on to the next higher id, the walk is 7 and then 9.
        QTest::newRow("start set under its own id later")
            << "w = Wizard(); w.startId = 7; w:addPage(WizardPage()); assert(w.startId == 7)\n"
               "w:setPage(7, WizardPage()); w:setPage(9, WizardPage()); assert(w.startId == 7)\n"
               "start = 7; last = 9";
        // Page 5 arrives while 6 is the wanted start, so it must not take over. The ids end up as
        // 5, 6 and 8, and the walk runs from 6 to 8.
        QTest::newRow("a start id given again replaces the waiting one")
            << "w = Wizard(); w.startId = 5; w.startId = 6; w:setPage(5, WizardPage())\n"
               "assert(w.startId == 6); w:setPage(6, WizardPage()); w:setPage(8, WizardPage())\n"
               "start = 6; last = 8";
    }
    void wizardPageOrder()
    {
        QFETCH(QString, code);
        auto state = freshState();
        QCOMPARE(runSnippet(*state, code), QString());
        // Steps past either end must change nothing, so seen holds start, last, start: entering,
        // going on and going back. Going back also takes the last page out of the visited ones, as
        // QWizard forgets a page once it is left that way. The handler is set before restart so
        // that the first page is recorded too.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "local seen = {}; w.currentIdChanged = function(id) seen[#seen + 1] = id end\n"
                                 "w:restart(); assert(w.currentId == start, w.currentId)\n"
                                 "w:back(); assert(w.currentId == start, 'no page before the start')\n"
                                 "w:next(); assert(w.currentId == last and w.currentPage == w:page(last))\n"
                                 "w:next(); assert(w.currentId == last, 'no page after the last')\n"
                                 "local v = w:visitedPages(); assert(#v == 2 and v[1] == start and v[2] == last)\n"
                                 "w:back(); assert(w.currentId == start and not w:hasVisitedPage(last))\n"
                                 "assert(seen[1] == start and seen[2] == last and seen[3] == start, #seen)")),
                 QString());
    }

    // A wizard runs modally; the script's timer walks it and finishes it.
    void wizardRunsModally()
    {
        auto state = freshState();
        // The zero timer is set before exec but can fire only once exec runs its event loop. It
        // finds the second page, b, goes on to c and accepts, which ends the loop with result 1.
        // If the start id were ignored, walked would be a.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "local w = Wizard{ windowTitle = 'Steps' }\n"
                                 "local a = w:addPage(WizardPage{ title = 'a' })\n"
                                 "local b = w:addPage(WizardPage{ title = 'b' })\n"
                                 "local c = w:addPage(WizardPage{ title = 'c' })\n"
                                 "w.startId = b\n"
                                 "local walked, after\n"
                                 "Timer.singleShot(0, function() walked = w.currentId; w:next(); after = w.currentId\n"
                                 "  w:accept() end)\n"
                                 "assert(w:exec() == 1 and walked == b and after == c, tostring(walked))")),
                 QString());
    }

    // The script moves the dialog while it works and reads wasCanceled; the
    // cancel button is pressed while setValue runs the dialog's events.
    void progressDialogCancelledWhileWorking()
    {
        // The script holds this thread until it ends, so the press has to come from an event. A
        // timer with interval 0 fires each time events are processed, which a modal
        // QProgressDialog does inside setValue.
        QTimer presser;
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, &presser, [&presser]() {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(widget);
                // Waiting for a visible dialog with a value of at least 10 makes sure the script
                // is in the middle of its loop when the button is pressed.
                if (!dialog || !dialog->isVisible() || dialog->value() < 10)
                    continue;
                if (auto *cancel = dialog->findChild<QPushButton *>()) {
                    // The timer stops before the click so that the button is pressed once; the
                    // script asserts that canceled ran exactly once.
                    presser.stop();
                    cancel->click();
                }
            }
        });
        presser.start();
        auto state = freshState();
        // modal = true matters beyond looks: without it setValue would not process events and the
        // cancel could not arrive during the loop. stoppedAt and result are globals on purpose,
        // the second being read from C++ afterwards.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "local calls, inHandler = 0, nil\n"
                                 "local d = ProgressDialog{ labelText = 'Counting', minDuration = 0, max = 1000,\n"
                                 "  modal = true, autoClose = false }\n"
                                 "d.canceled = function() calls = calls + 1; inHandler = d.wasCanceled end\n"
                                 "d.value = 0\n"
                                 "for i = 1, 1000 do\n"
                                 "  d.value = i\n"
                                 "  if d.wasCanceled then stoppedAt = i; break end\n"
                                 "end\n"
                                 "assert(calls == 1 and inHandler, 'canceled ran once')\n"
                                 "result = tostring(stoppedAt)")),
                     QString());
        // If the loop was never stopped, result is 'nil', which converts to 0 and fails the lower
        // bound. That bound is 10 because the press waits for that value; the upper one shows that
        // the cancel came before the work was done.
        const int stoppedAt = globalString(*state, "result").toInt();
        QVERIFY2(stoppedAt >= 10 && stoppedAt < 1000, qPrintable(globalString(*state, "result")));
    }

    // The runs of one colour, in order; the editor's selection untouched;
    // and every walk ends, multi-paragraph documents included.
    void lookColorRuns_data()
    {
        // The expected text has one [text|colour] group per call of the script's function. Text
        // without a colour of its own is reported as #000000, and an empty document still gives
        // one call with empty text. Equal colours that are not neighbours stay separate, as in
        // red, black, red.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("runs");
        QTest::newRow("empty document") << QString() << "[|#000000]";
        QTest::newRow("one colour") << "plain words" << "[plain words|#000000]";
        QTest::newRow("red, black, red")
            << "<span style='color:#ff0000'>ab</span>cd<span style='color:#ff0000'>ef</span>"
            << "[ab|#ff0000][cd|#000000][ef|#ff0000]";
        QTest::newRow("single characters")
            << "<span style='color:#0000ff'>a</span>b<span style='color:#00ff00'>c</span>"
            << "[a|#0000ff][b|#000000][c|#00ff00]";
        // The paragraph break is reported as U+2029, the character Qt uses for it in selected
        // text, and it belongs to the run that follows: red ends before the break and black starts
        // with it.
        QTest::newRow("colour changing at a paragraph")
            << "<p><span style='color:#ff0000'>red</span></p><p>black</p>"
               "<p><span style='color:#ff0000'>again</span></p>"
            << QString::fromUtf8("[red|#ff0000][\u2029black|#000000][\u2029again|#ff0000]");
    }
    void lookColorRuns()
    {
        QFETCH(QString, html);
        QFETCH(QString, runs);
        auto state = freshState();
        lua_State *L = state->state();
        // The HTML travels through a Lua global because it contains quotes, which would otherwise
        // need escaping inside the snippet. lua_pushstring makes its own copy, so the temporary
        // byte array may go.
        lua_pushstring(L, html.toUtf8().constData());
        lua_setglobal(L, "source");
        QCOMPARE(runSnippet(*state, QStringLiteral("e = TextEdit{ html = source }")), QString());
        auto *edit = qobject_cast<QTextEdit *>(luaGlobalObject(*state, "e"));
        QVERIFY(edit);
        // Builds a selection from position 1 to the end, so neither a cursor reset to the start
        // nor a cleared selection could pass for the original. For "plain words" the anchor is 1
        // and the position 11; in the empty document qMin keeps both at 0.
        QTextCursor selection(edit->document());
        selection.movePosition(QTextCursor::End);
        selection.setPosition(qMin(1, selection.position()));
        selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        edit->setTextCursor(selection);
        const QTextCursor before = edit->textCursor();
        {
            // The inner block limits the deadline to the walk: its destructor ends the watch
            // before the comparisons below.
            Deadline deadline(20, "lookColor");
            QCOMPARE(runSnippet(*state, QStringLiteral(
                                     "local parts = {}\n"
                                     "e:lookColor(function(edit, text, colour)\n"
                                     "  assert(edit == e)\n"
                                     "  parts[#parts + 1] = '[' .. text .. '|' .. colour.name .. ']' end)\n"
                                     "runs = table.concat(parts)")),
                     QString());
        }
        QCOMPARE(globalString(*state, "runs"), runs);
        QCOMPARE(edit->textCursor().anchor(), before.anchor());
        QCOMPARE(edit->textCursor().position(), before.position());
    }

    // An error in the function ends the walk at that run and reaches the
    // script; so does a value that cannot be called.
    void lookColorErrors()
    {
        auto state = freshState();
        Deadline deadline(20, "lookColor");
        // The text has three runs: a, b and c. The error on the second leaves only a and b in
        // seen, which shows that the walk stopped there. The last call replaces the text from
        // inside the function, and the walk must still end, without an error and with the new text
        // in place.
        QCOMPARE(runSnippet(*state, QStringLiteral(
                                 "local e = TextEdit{ html = \"a<span style='color:#ff0000'>b</span>c\" }\n"
                                 "local seen = {}\n"
                                 "local ok, err = pcall(function() e:lookColor(function(edit, text)\n"
                                 "  seen[#seen + 1] = text; if #seen == 2 then error('enough') end end) end)\n"
                                 "assert(not ok and tostring(err):find('enough'), tostring(err))\n"
                                 "assert(#seen == 2 and seen[1] == 'a' and seen[2] == 'b')\n"
                                 "ok, err = pcall(function() e:lookColor(5) end); assert(not ok)\n"
                                 "ok = pcall(function() e:lookColor(function() e.text = 'changed under the walk' end) end)\n"
                                 "assert(ok and e.text == 'changed under the walk')")),
                 QString());
    }
};

QTEST_MAIN(TestScriptDialogs)
#include "tst_scriptdialogs.moc"
