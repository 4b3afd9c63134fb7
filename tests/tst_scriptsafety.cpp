// Hostile scripts: what a script does to take the program down, hang it or
// leave half its edits behind, and what it gets instead (a Lua error, a
// question, one undo step).

#include "luasnippet.h"
#include "core/qmessages.h"
#include "engine/qscriptstate.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "kfmscriptfixture.h"
#include "qtobjects/qluanoloop.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <lua.hpp>

#include <exception>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// A Lua layout keeping every item Qt hands it in self.items (and the last
// one in the global kept).
const char keepingLayout[] = R"(
class 'Keep' (Layout)
function Keep:__init() Layout.__init(self); self.items = {} end
function Keep:addItem(i) table.insert(self.items, i); kept = i end
function Keep:count() return #self.items end
function Keep:itemAt(i) return self.items[i + 1] end
function Keep:takeAt(i) return table.remove(self.items, i + 1) end
function Keep:sizeHint() return Size(10, 10 * #self.items) end
)";

// The watchdog's interval and the memory budget, restored however a test ends.
struct EngineLimits
{
    ~EngineLimits()
    {
        QScriptState::setWatchdogInterval(0);
        QScriptState::setMemoryBudget(0);
    }
};

// Runs code in a state of its own, closed afterwards, answering the
// watchdog's questions: go on until the script has set the global looping
// (a busy machine may ask before the edits ahead of its loop are done), then
// stop. The error message, empty when it ran.
QString runUntilStoppedInLoop(ScriptedPrompt &prompt, const QString &code)
{
    QScriptState state;
    prompt.onQuestion = [&prompt, &state](const ScriptedPrompt::Shown &) {
        lua_getglobal(state.state(), "looping");
        const bool looping = lua_toboolean(state.state(), -1);
        lua_pop(state.state(), 1);
        prompt.answers = {looping ? QUserPrompt::Yes : QUserPrompt::No};
    };
    const QString result = runSnippet(state, code);
    prompt.onQuestion = nullptr;
    return result;
}

} // namespace

class TestScriptSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_kfm.start(); }
    void cleanupTestCase() { m_kfm.stop(); }
    void cleanup() { m_kfm.close(); }

    // Each of these took the program down (use after free, unbounded
    // recursion, overflow); each ends in a Lua error or harmlessly now.
    void crashesEndInErrors_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("layout whose itemAt gives itself")
            << QString::fromLatin1(keepingLayout)
                   + "class 'Selfish' (Keep)\n"
                     "function Selfish:__init() Keep.__init(self) end\n"
                     "function Selfish:itemAt(i) if i == 0 then return self end end\n"
                     "function Selfish:takeAt(i) return nil end\n"
                     "local w = Widget(); local l = Selfish(); l:addWidget(Label{ text = 'x' })\n"
                     "local ok, err = pcall(function() w.layout = l; w:show(); w:adjustSize() end)\n"
                     "assert(ok or tostring(err):find('cannot hold itself'), tostring(err))\n";
        QTest::newRow("layout item used after its layout went")
            << QString::fromLatin1(keepingLayout)
                   + "local k = Keep(); k:addWidget(Label{ text = 'x' }); assert(kept)\n"
                     "k = nil; collectgarbage(); collectgarbage()\n"
                     "local ok, err = pcall(function() return kept:sizeHint() end)\n"
                     "assert(not ok and tostring(err):find('no longer exists'), tostring(err))\n";
        QTest::newRow("layout item used after its widget went")
            << QString::fromLatin1(keepingLayout)
                   + "local w = Widget(); local k = Keep(); w.layout = k\n"
                     "local inner = Widget(w); k:addWidget(inner); local item = kept\n"
                     "assert(item:widget() ~= nil)\n"
                     "w = nil; k = nil; collectgarbage(); collectgarbage()\n"
                     "local ok, err = pcall(function() return item:geometry() end)\n"
                     "assert(not ok and tostring(err):find('no longer exists'), tostring(err))\n";
        QTest::newRow("layout on no widget, its widget freed with the widget's parent")
            << QStringLiteral("local b = RadioButton('x', Widget(nil)); local label = Label(b)\n"
                              "local g = GridLayout(); g:addWidget(label, 3, 10, 0, 0, 0)\n"
                              "b = nil; label = nil; collectgarbage(); collectgarbage()\n"
                              "assert(g.count == 0, g.count); g:sizeHint()\n");
        // luabind released what it made for a coroutine in the coroutine's
        // thread, freed by then: with the coroutine in the same collection,
        // or at the state's close.
        QTest::newRow("luabind's globals in a coroutine collected before what they made")
            << QStringLiteral("local co = coroutine.wrap(function()\n"
                              "  kept = class_info(Widget()); local lost = class_info(Date()); local names = class_names()\n"
                              "  class 'MadeInside' (Date)\n"
                              "  function MadeInside:__init(...) Date.__init(self, ...) end\n"
                              "  MadeInside.extra = property(function() return 1 end, function(self, v) end)\n"
                              "  coroutine.yield(1)\n"
                              "  local again = class_info(Label())\n"
                              "end)\n"
                              "co(); co = nil; collectgarbage(); collectgarbage()\n"
                              "local made = MadeInside(); made.extra = 2\n"
                              "assert(kept.name == 'Widget' and made.extra == 1, kept.name)\n"
                              "local ok, err = pcall(coroutine.wrap(function() class(5) end))\n"
                              "assert(not ok and tostring(err):find('expected class name', 1, true), tostring(err))\n");
        QTest::newRow("a filter waiting in a dialog while its widget is destroyed")
            << QStringLiteral("local c = Widget(); local w = Widget(c)\n"
                              "w.eventFilter = function()\n"
                              "  local d = Dialog(); Timer.singleShot(1, function() d:close() end); d:exec()\n"
                              "  return false\n"
                              "end\n"
                              "c = nil; collectgarbage(); collectgarbage()\n");
        QTest::newRow("a filter reaching its dialog while Qt destroys it")
            << QStringLiteral("local d = Dialog(Widget(nil))\n"
                              "d.eventFilter = function() pcall(function() d.modal = true end) return false end\n"
                              "d:show()\n"
                              "Timer.singleShot(5, function() collectgarbage(); collectgarbage() end)\n"
                              "local x = Dialog(); Timer.singleShot(100, function() x:close() end); x:exec()\n");
        QTest::newRow("a stacked layout made inside a stacked layout")
            << QStringLiteral("local a = StackedLayout()\n"
                              "local ok, err = pcall(function() return StackedLayout(a) end)\n"
                              "assert(not ok and tostring(err):find('widgets only'), tostring(err))\n");
        QTest::newRow("a handler collecting the window whose focus change sent its signal")
            << QStringLiteral("local s = AbstractSpinBox(nil); s.editingFinished = function() collectgarbage() end\n"
                              "s:show(); s = nil\n"
                              "local d = Dialog(); Timer.singleShot(20, function() d:close() end); d:exec()\n");
        const QString list = QStringLiteral(
            "class 'Mean' (ListWidgetItem)\n"
            "function Mean:__init(t) ListWidgetItem.__init(self, t) end\n"
            "function Mean:__lt(o) %1; return self.text < o.text end\n"
            "view = ListWidget()\n"
            "for i = 1, 24 do view:addItem(Mean('x' .. (i * 7) % 24)) end\n"
            "collectgarbage()\n"
            "pcall(function() view:sortItems() end)\n");
        QTest::newRow("list __lt clears the list") << list.arg(QStringLiteral("view:clear()"));
        QTest::newRow("list __lt takes items") << list.arg(QStringLiteral("if view.count > 0 then view:takeItem(0) end"));
        QTest::newRow("list __lt collects the list")
            << QStringLiteral("local owner = Widget()\n")
                   + list.arg(QStringLiteral("view = nil; owner = nil; collectgarbage(); collectgarbage()"))
                         .replace(QStringLiteral("view = ListWidget()"), QStringLiteral("view = ListWidget(owner)"));
        QTest::newRow("tree __lt clears the tree")
            << "class 'MeanT' (TreeWidgetItem)\n"
               "function MeanT:__init(t) TreeWidgetItem.__init(self, t) end\n"
               "function MeanT:__lt(o) tree:clear(); return self:text(0) < o:text(0) end\n"
               "tree = TreeWidget()\n"
               "for i = 1, 12 do local p = MeanT({'p' .. (i * 5) % 12}); tree:addTopLevelItem(p)\n"
               "  for j = 1, 6 do p:addChild(MeanT({'c' .. (j * 5) % 6})) end end\n"
               "collectgarbage()\n"
               "pcall(function() tree:sortItems(0, 0) end)\n";
        QTest::newRow("tree __lt takes the children of its parent")
            << "class 'MeanC' (TreeWidgetItem)\n"
               "function MeanC:__init(t) TreeWidgetItem.__init(self, t) end\n"
               "function MeanC:__lt(o) taken = root:takeChildren(); taken = nil; collectgarbage()\n"
               "  return self:text(0) < o:text(0) end\n"
               "tree = TreeWidget(); root = TreeWidgetItem({'root'}); tree:addTopLevelItem(root)\n"
               "for j = 1, 10 do local c = MeanC({'c' .. (j * 3) % 10}); root:addChild(c)\n"
               "  c:addChild(MeanC({'g2'})); c:addChild(MeanC({'g1'})) end\n"
               "collectgarbage()\n"
               "pcall(function() tree:sortItems(0, 0) end)\n";
        QTest::newRow("table __lt clears the table")
            << "class 'MeanG' (TableWidgetItem)\n"
               "function MeanG:__init(t) TableWidgetItem.__init(self, t) end\n"
               "function MeanG:__lt(o) grid:clearContents(); return self.text < o.text end\n"
               "grid = TableWidget(16, 2)\n"
               "for i = 0, 15 do grid:setItem(i, 0, MeanG('r' .. (i * 7) % 16)) end\n"
               "collectgarbage()\n"
               "pcall(function() grid:sortItems(0) end)\n";
        // The three views share one sort: each may lose its owner, and with
        // it the view, halfway through.
        QTest::newRow("tree __lt collects the tree")
            << "local owner = Widget()\n"
               "class 'MeanO' (TreeWidgetItem)\n"
               "function MeanO:__init(t) TreeWidgetItem.__init(self, t) end\n"
               "function MeanO:__lt(o) tree = nil; owner = nil; collectgarbage(); collectgarbage()\n"
               "  return self:text(0) < o:text(0) end\n"
               "tree = TreeWidget(owner)\n"
               "for i = 1, 12 do local p = MeanO({'p' .. (i * 5) % 12}); tree:addTopLevelItem(p)\n"
               "  for j = 1, 6 do p:addChild(MeanO({'c' .. (j * 5) % 6})) end end\n"
               "collectgarbage()\n"
               "pcall(function() tree:sortItems(0, 0) end)\n";
        QTest::newRow("table __lt collects the table")
            << "local owner = Widget()\n"
               "class 'MeanP' (TableWidgetItem)\n"
               "function MeanP:__init(t) TableWidgetItem.__init(self, t) end\n"
               "function MeanP:__lt(o) grid = nil; owner = nil; collectgarbage(); collectgarbage()\n"
               "  return self.text < o.text end\n"
               "grid = TableWidget(16, 2, owner)\n"
               "for i = 0, 15 do grid:setItem(i, 0, MeanP('r' .. (i * 7) % 16)) end\n"
               "collectgarbage()\n"
               "pcall(function() grid:sortItems(0) end)\n";
        QTest::newRow("event filter collects the watched object's parent")
            << "local parent = Widget(); local child = PushButton(parent)\n"
               "child.eventFilter = function(o, e)\n"
               "  parent = nil; collectgarbage(); collectgarbage(); return false end\n"
               "child.enabled = false\n"
               // The parent went when the call returned, its child with it.
               "assert(not pcall(function() return child.enabled end))\n";
        // Qt goes on with the sender once the handler returns.
        QTest::newRow("signal handler collects its sender's owner")
            << "local owner = Widget(); local b = PushButton('x', owner)\n"
               "b.clicked = function() owner = nil; b = nil; collectgarbage(); collectgarbage() end\n"
               "b:click(); collectgarbage()\n";
        QTest::newRow("text handler collects its line edit")
            << "local owner = Dialog(); local e = LineEdit(owner); owner:show()\n"
               "e.textChanged = function() owner = nil; e = nil; collectgarbage(); collectgarbage() end\n"
               "e.text = 'x'; collectgarbage()\n";
        QTest::newRow("rectangles at the ends of int")
            << "local r = Rect(2147483647, 2147483647, 2147483647, 2147483647)\n"
               "local w, h, c = r.width, r.height, r.center\n"
               "r.x = -2147483647; r.width = 2147483647; r.height = -2147483647\n"
               "local s = r.size; local u = r:intersected(Rect(-2147483647, -2147483647, 2147483647, 10))\n"
               "r.size = Size(2147483647, 2147483647); r.topLeft = Point(-2147483647, 2147483647)\n"
               "local t = Rect{ x = 2147483647, width = 2147483647, y = -2147483647, height = -2147483647 }\n"
               "w = t.width + t.height + r.width + r.height\n"
               "local q = Rect(Point(-2147483647, -2147483647), Size(2147483647, 2147483647))\n"
               "assert(q.width > 0 and q.right > q.left)\n";
        // Found by the binding fuzzer.
        QTest::newRow("selection range at the ends of int")
            << "local r = TableWidgetSelectionRange(0, 2^31, 3, 65536)\n"
               "assert(r:rowCount() == 4 and r:columnCount() == 65536 - (2^30 - 1) + 1)\n"
               "r = TableWidgetSelectionRange(-2^31, -2^31, 2^31, 2^31)\n"
               "assert(r.row > 0 and r.column > 0)\n";
        QTest::newRow("mapping to a widget that is not a parent")
            << "local s, a = IntEdit(), AbstractScrollArea()\n"
               "local ok, err = pcall(function() return s:mapTo(a, Point(1, 2)) end)\n"
               "assert(not ok and tostring(err):find('not this widget or one of its parents'), tostring(err))\n"
               "ok, err = pcall(function() return s:mapFrom(Widget(), Point(1, 2)) end)\n"
               "assert(not ok and tostring(err):find('not this widget or one of its parents'), tostring(err))\n"
               "local d = Dialog(); local l = Label('x', d); l:move(5, 7)\n"
               "local p = l:mapTo(d, Point(1, 1)); assert(p.x == 6 and p.y == 8)\n"
               "assert(l:mapFrom(l, Point(3, 4)).x == 3)\n";
        QTest::newRow("objects made their own parents")
            << "local g = ButtonGroup{}\n"
               "assert(not pcall(function() g:setParent(g) end))\n"
               "local r = RadioButton('x')\n"
               "assert(not pcall(function() r:setParent(r) end)); r:grabMouse(); r:releaseMouse()\n"
               "local t = TextEdit()\n"
               "assert(not pcall(function() t.parent = t end))\n"
               "assert(not pcall(function() t:setParent(Object()) end))\n"
               "local f = FloatEdit(nil)\n"
               "assert(not pcall(function() f:setParent(Object()) end)); f:show(); f:hide()\n";
        // Qt tells a parent of its new child from inside the child's
        // constructor: a layout installed then broke the parent's list of
        // children, which crashed when the parent went.
        QTest::newRow("filter installs a layout while a child is made")
            << "local grid = GridLayout(); local w = Widget(); local target = w\n"
               "w.eventFilter = function() pcall(function() target.layout = grid end) return false end\n"
               "target = Dialog(w)\n";
        // The list went with a deferred delete that the first event loop
        // ran, a dialog's exec in a filter of the move below, under the move.
        QTest::newRow("dialog in a filter runs the delete of what a move holds")
            << "local list = ListWidget(); local w = Widget(list)\n"
               "w.eventFilter = function()\n"
               "  pcall(function() local d = Dialog(); Timer.singleShot(0, function() d:close() end); d:exec() end)\n"
               "  return false end\n"
               "w.eventFilter = function() collectgarbage(); return false end\n"
               "list = nil\n"
               "w:showFullScreen()\n"
               "pcall(function() Widget():setParent(w) end)\n";
        // A window hides from inside its destructor: the filter saw the hide
        // of a half-deleted dialog and waited in a loop that delivered what
        // Qt had posted to it.
        QTest::newRow("filter of a window being deleted opens a dialog")
            << "local bar = ProgressBar(); local dialog = ProgressDialog('label', 'cancel', 0, 10, bar)\n"
               "dialog.eventFilter = function()\n"
               "  pcall(function() local d = Dialog(); Timer.singleShot(0, function() d:close() end); d:exec() end)\n"
               "  return true end\n"
               "dialog = nil; bar = nil; collectgarbage()\n";
        // The page went with a deferred delete that a dialog's loop ran
        // inside the paint of the page's slider.
        QTest::newRow("dialog in a filter runs the delete of the watched object's parent")
            << "local page = WizardPage(); local slider = AbstractSlider(page); page:showMinimized(); local n = 0\n"
               "slider.eventFilter = function()\n"
               "  n = n + 1\n"
               "  if n <= 20 then\n"
               "    pcall(function() local d = Dialog(); Timer.singleShot(0, function() d:close() end); d:exec() end)\n"
               "  end\n"
               "  collectgarbage(); return false end\n"
               "page = nil\n"
               "local d = Dialog(); Timer.singleShot(20, function() d:close() end); d:exec()\n";
        // A widget moved out of its window, or into it, from inside the
        // window's paint: Qt went on drawing into the backing store the move
        // had destroyed.
        QTest::newRow("widgets moved while their window paints")
            << "class 'Painted' (AbstractButton)\n"
               "function Painted:__init() AbstractButton.__init(self) end\n"
               "local refused = {}; local other = Widget(); local inner\n"
               "function Painted:paintEvent()\n"
               "  inner = inner or Widget(Widget())\n"
               "  for i, move in ipairs({ function() self:setParent(Dialog()) end, function() other:setParent(self) end,\n"
               "                          function() Label(self) end, function() inner:setParent(self) end }) do\n"
               "    local ok, err = pcall(move)\n"
               "    if not ok and tostring(err):find('while Qt paints it', 1, true) then refused[i] = true end\n"
               "  end\n"
               "end\n"
               "local b = Painted(); b:showNormal()\n"
               "local box = GroupBox(); local child = Widget(box); box:show()\n"
               "box.eventFilter = function(o, e)\n"
               "  if e.type == 12 then\n"
               "    for i, move in ipairs({ function() child:setParent(nil) end, function() child.windowFlags = 1; child:show() end }) do\n"
               "      local ok, err = pcall(move)\n"
               "      if not ok and tostring(err):find('while Qt paints it', 1, true) then refused[4 + i] = true end\n"
               "    end\n"
               "  end\n"
               "  return false end\n"
               "local d = Dialog(); Timer.singleShot(50, function() d:close() end); d:exec()\n"
               "for i = 1, 6 do assert(refused[i], i) end\n"
               "assert(child.parent == box and not child.isWindow)\n";
        // A child painted at once, or rendered, from inside its window's
        // paint: Qt's painter of the window lost its device under it.
        QTest::newRow("window painted again inside its paint")
            << "local box = GroupBox(); local list = ListWidget(box); box:showNormal()\n"
               "local image = Image(50, 50, 5); local refused = 0\n"
               "box.eventFilter = function(o, e)\n"
               "  if e.type == 12 then\n"
               "    for _, paint in ipairs({ function() list:repaint() end, function() box:repaint(0, 0, 5, 5) end,\n"
               "                             function() list:render(image) end, function() box:render(image, Point(1, 1)) end }) do\n"
               "      local ok, err = pcall(paint)\n"
               "      if not ok and tostring(err):find('being painted', 1, true) then refused = refused + 1 end\n"
               "    end\n"
               "  end\n"
               "  return false end\n"
               "local d = Dialog(); Timer.singleShot(50, function() d:close() end); d:exec()\n"
               "assert(refused >= 4, refused)\n"
               "box.eventFilter = nil; list:repaint(); list:render(image)\n";
        // A widget held twice by a stacked layout that lays out no widget
        // became current again while it was being destroyed, as the first of
        // its items went: Qt raised it in the children list its scroll area
        // was deleting.
        QTest::newRow("widget held twice by a stacked layout goes with its scroll area")
            << "local w = ComboBox(); local s = StackedLayout(); s:addWidget(w); s:insertWidget(10, w)\n"
               "local removed = 0; s.widgetRemoved = function() removed = removed + 1 end\n"
               "local a = AbstractScrollArea(); a.verticalScrollBarPolicy = 2; a.viewport = w\n"
               "w = nil; a = nil; collectgarbage(); collectgarbage()\n"
               "assert(s.count == 0 and s.currentIndex == -1 and removed == 2, s.count)\n"
               "local v, x = Widget(), Widget(); local t = StackedLayout()\n"
               "t:addWidget(v); t:addWidget(v); t:addWidget(v); t:addWidget(x); t.currentIndex = 1\n"
               "local b = AbstractScrollArea(); b.viewport = v\n"
               "v = nil; b = nil; collectgarbage(); collectgarbage()\n"
               "assert(t.count == 1 and t.currentWidget == x, t.count)\n";
        // The filter moved the watched widget under a new dialog that the
        // collector freed; with no call of the script's around, the dialog
        // went before Qt delivered the event to the widget.
        QTest::newRow("filter frees the new parent of the watched widget")
            << "class 'Moved' (Widget)\n"
               "function Moved:__init() Widget.__init(self) end\n"
               "local w = Moved(); w:showNormal(); local n = 0\n"
               "w.eventFilter = function()\n"
               "  n = n + 1\n"
               "  if n <= 10 then\n"
               "    pcall(function() local p = Dialog(); w:setParent(p); p:show(); p = nil; collectgarbage() end)\n"
               "  end\n"
               "  return false end\n";
    }
    void crashesEndInErrors()
    {
        QFETCH(QString, code);
        {
            QScriptState state;
            verifySnippetResult(runSnippet(state, code), QString());
            // What the script left up gets its events with no call of the
            // script's around, as the program's windows do.
            QTest::qWait(50);
        }
        // What Lua let go inside Qt's calls is deleted now, from the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lua 5.1 finalises userdata only: no table's __gc, no Lua class's
    // __finalize runs (they would run with the debug hooks off, where no
    // watchdog can stop a finaliser that never ends), and the file handles'
    // finaliser cannot be replaced.
    void onlyTheBindingFinalises()
    {
        scriptMessages().clear();
        {
            QScriptState state;
            verifySnippetResult(runSnippet(state, QStringLiteral(
                                    "setmetatable({}, { __gc = function() print('table') while true do end end })\n"
                                    "local mt = { __gc = function() print('shared') end }\n"
                                    "local kept = setmetatable({}, mt); assert(getmetatable(kept) == mt and mt.__gc)\n"
                                    "class 'Final'\n"
                                    "function Final:__init() end\n"
                                    "function Final:__finalize() print('class') while true do end end\n"
                                    "local f = Final(); f = nil\n"
                                    "collectgarbage(); collectgarbage()\n"
                                    "assert(getmetatable(io.stdout) == false)\n"
                                    "local handles = io.stdout.__index\n"
                                    "if type(handles) == 'table' then rawset(handles, '__gc', function() print('handle') end) end\n"
                                    "io.tmpfile(); collectgarbage(); collectgarbage()\n"
                                    "assert(not pcall(setmetatable, setmetatable({}, { __metatable = 1 }), {}))\n")),
                                QString());
        }
        QCOMPARE(scriptMessages().rowCount(), 0);
    }

    // A script that builds values without end meets its budget: Lua's clean
    // "not enough memory", and the state still closes.
    void memoryBudget()
    {
        EngineLimits limits;
        QScriptState::setMemoryBudget(qint64(64) << 20);
        QScriptState state;
        verifySnippetResult(runSnippet(state, QStringLiteral("local t = {}\n"
                                                             "for i = 1, 100000 do t[i] = string.rep('x', 1048576) .. i end")),
                            QStringLiteral("not enough memory"));
        // The state goes on working within its budget.
        verifySnippetResult(runSnippet(state, QStringLiteral("collectgarbage(); local s = string.rep('y', 1000)")),
                            QString());
        QCOMPARE(QScriptState::memoryBudget(), qint64(64) << 20);
    }

    // Directory.cleanPath asks for the memory Qt's copies of the path take
    // before making them, and takes paths of at most 16 MB.
    void cleanPathBounded()
    {
        EngineLimits limits;
        QScriptState::setMemoryBudget(qint64(64) << 20);
        {
            QScriptState state;
            verifySnippetResult(runSnippet(state, QStringLiteral(R"(
local ok, e = pcall(Directory.cleanPath, string.rep('a/', 5e6))
assert(not ok and tostring(e):find('not enough memory'), tostring(e))
collectgarbage()
assert(#Directory.cleanPath(string.rep('a//', 1e5)) == 2e5 - 1)
)")),
                                QString());
        }
        QScriptState::setMemoryBudget(0);
        QScriptState state;
        verifySnippetResult(runSnippet(state, QStringLiteral(R"(
local ok, e = pcall(Directory.cleanPath, string.rep('/a/b', 4.5e6))
assert(not ok and tostring(e):find('longer than 16 MB'), tostring(e))
assert(not pcall(Directory.cleanPath, 12))
)")),
                            QString());
    }

    // A listing sorted by time or size over a few thousand files asks the
    // watchdog's question during the call itself; Yes ends the run.
    void sortedListingAsks()
    {
        EngineLimits limits;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (int i = 0; i < 4000; ++i) {
            QFile file(dir.filePath(QStringLiteral("file%1").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        for (const char *sort : {"1", "2 + 8"}) {
            ScriptedPrompt prompt;
            QScriptState::setWatchdogInterval(1);
            QScriptState state;
            // Questions before the call go on; the first one inside it stops.
            bool inCall = false;
            prompt.onQuestion = [&](const ScriptedPrompt::Shown &) {
                lua_getglobal(state.state(), "inCall");
                inCall = lua_toboolean(state.state(), -1);
                lua_pop(state.state(), 1);
                prompt.answers = {inCall ? QUserPrompt::Yes : QUserPrompt::No};
            };
            const QString result = runSnippet(state, QStringLiteral("local d = Directory('%1')\n"
                                                                    "inCall = true\n"
                                                                    "local names = d:entryList(2, %2)\n"
                                                                    "inCall = false\n")
                                                         .arg(dir.path(), QLatin1String(sort)));
            QVERIFY(inCall);
            QVERIFY2(result.contains(QStringLiteral("stopped by the user")), qPrintable(result));
        }
    }

    // Few instructions that allocate a lot still reach the watchdog: the
    // allocator looks at the clock, not only the instruction count.
    void watchdogSeesAllocations()
    {
        EngineLimits limits;
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::Yes};
        QScriptState::setWatchdogInterval(100);
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral("for i = 1, 400 do local s = string.rep('x', 8000000) .. i end"));
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        QVERIFY2(result.contains(QStringLiteral("stopped by the user")), qPrintable(result));
    }

    // The watchdog counts the time Lua works, not the time the script's own
    // dialog waits for the user, who answers it with Escape.
    void watchdogIgnoresDialogWaits()
    {
        EngineLimits limits;
        ScriptedPrompt prompt;
        QScriptState::setWatchdogInterval(1000);
        QTimer::singleShot(2500, qApp, [] {
            if (QWidget *dialog = QApplication::activeModalWidget())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QScriptState state;
        verifySnippetResult(runSnippet(state, QStringLiteral("local d = Dialog(); d:exec()\n"
                                                             "local n = 0; for i = 1, 400000 do n = n + i end")),
                            QString());
        QCOMPARE(prompt.count(QStringLiteral("question")), 0);
    }

    // Images beyond the documented size are refused at once.
    void largeImagesRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("60000 x 60000") << "Image(60000, 60000, 5)" << "larger than";
        QTest::newRow("a long strip") << "Image(70000, 1000, 5)" << "larger than";
        QTest::newRow("too many pixels") << "Image(Size(10000, 10000), 5)" << "larger than";
        QTest::newRow("scaled too far") << "Image(4, 4, 5):scaled(50000, 50000)" << "larger than";
        QTest::newRow("within the limits") << "assert(Image(70000, 2, 5).width == 70000)" << "";
    }
    void largeImagesRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        verifySnippetResult(runSnippet(code), error);
    }

    // FIFOs and devices never open for a script, and standard input reads
    // as empty: nothing blocks and nothing reads without end.
    void onlyRegularFiles()
    {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const QString regular = dir.filePath(QStringLiteral("plain.txt"));
        // A read of the FIFO would wait for ever, one of /dev/zero never end.
        verifySnippetResult(
            runSnippet(QStringLiteral(
                           "local fifo, plain = '%1', '%2'\n"
                           "for _, name in ipairs({fifo, '/dev/zero'}) do\n"
                           "  local f, err = io.open(name); assert(f == nil and err:find('not a regular file'), err)\n"
                           "  assert(not pcall(io.lines, name)); assert(not pcall(io.input, name))\n"
                           "  assert(not pcall(io.output, name))\n"
                           "  assert(not File(name):open(1) and not File.copy(name, plain .. '.copy'))\n"
                           "end\n"
                           "assert(io.read('*l') == nil and io.stdin:read('*a') == '' and io.read() == nil)\n"
                           "for _ in io.lines() do error('standard input is empty') end\n"
                           "local f = assert(io.open(plain, 'w')); f:write('a\\nb\\n'); f:close()\n"
                           "local n = 0; for line in io.lines(plain) do n = n + 1 end; assert(n == 2)\n"
                           "local g = File(plain); assert(g:open(1)); assert(g:readLine()[1] == 97)\n")
                           .arg(QString::fromLocal8Bit(fifo), regular)),
            QString());
    }

    // The archive reader would take in /dev/zero whole before looking at it.
    void projectFilesFromDevices()
    {
        REQUIRE_CORPUS();
        QVERIFY(m_kfm.open());
        verifySnippetResult(runSnippet(QStringLiteral(
                                "local p = project()\n"
                                "assert(p.sprites:fromFile('/dev/zero', false) == false)\n"
                                "assert(p.animations:fromFile('/dev/zero', 0, false) == false)\n"
                                "assert(p:states(0):fromFile('/dev/zero', 0, false) == false)\n"
                                "assert(p.sprites.count > 0)")),
                            QString());
        m_kfm.close();
    }

    // Asking whether to share changed colours or a replaced image opens a box
    // or a dialog, whose event loop may not run while Qt deletes an object:
    // refused there as exec is, and asked as before elsewhere.
    void noSharingQuestionWhereNoLoopRuns()
    {
        REQUIRE_CORPUS();
        QVERIFY(m_kfm.open());
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::No};
        bool askedWhereNoLoopRuns = false;
        prompt.onQuestion = [&askedWhereNoLoopRuns](const ScriptedPrompt::Shown &) {
            askedWhereNoLoopRuns = askedWhereNoLoopRuns || QLuaNoLoop::reason();
        };
        verifySnippetResult(
            runSnippet(QStringLiteral(
                "local s = project().sprites\n"
                "assert(s.paletteCount >= 2)\n"
                "local a, b = s:paletteAt(0), s:paletteAt(1)\n"
                "b:setColors(a.colors, SpritePalette.Share)\n"
                "local other = a.colors; other[1] = other[1] == 0 and 1 or 0\n"
                "local o = Object()\n"
                "connect(o, 'destroyed()', function()\n"
                "  colorsErr = select(2, pcall(function() b:setColors(other, SpritePalette.AskToShare) end))\n"
                "  imageErr = select(2, pcall(function() s:at(0):setImage(s:at(1):image(0), Sprite.AskToShare,\n"
                "    false, 0, 0, 0) end))\n"
                "end)\n"
                "o = nil; collectgarbage(); collectgarbage()\n"
                "assert(colorsErr and tostring(colorsErr):find('SpritePalette.setColors: no event loop runs while Qt "
                "deletes an object', 1, true), tostring(colorsErr))\n"
                "assert(imageErr and tostring(imageErr):find('Sprite.setImage: no event loop runs while Qt deletes "
                "an object', 1, true), tostring(imageErr))\n"
                "b:setColors(other, SpritePalette.AskToShare)\n")),
            QString());
        QVERIFY(!askedWhereNoLoopRuns);
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        m_kfm.close();
    }

    // Where no event loop may run, a script's operation is asked nothing:
    // each question takes its default and each file dialog no name, and the
    // operation's notice says what was not asked. Elsewhere it asks.
    void noQuestionOfAnOperationWhereNoLoopRuns()
    {
        QScriptState state; // installs the gate
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::Yes, QUserPrompt::Yes};
        prompt.fileNames = {QStringLiteral("/chosen.act")};
        QStringList heard;
        {
            QQuietPrompt quiet([&heard](const QString &title, const QString &) { heard << title; });
            {
                const QLuaNoLoop deleting(luaNoLoopDeleting);
                QCOMPARE(QUserPrompt::instance()->question(QStringLiteral("Keep?"), QString(),
                                                           QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No),
                         QUserPrompt::No);
                QCOMPARE(QUserPrompt::instance()->openFileName(QStringLiteral("Palette"), QString(), QString()),
                         QString());
            }
            QCOMPARE(prompt.shown.size(), 0);
            QCOMPARE(heard, QStringList({"Keep?", "Palette"}));
            QCOMPARE(QUserPrompt::instance()->question(QStringLiteral("Keep?"), QString(),
                                                       QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No),
                     QUserPrompt::Yes);
            QCOMPARE(QUserPrompt::instance()->openFileName(QStringLiteral("Palette"), QString(), QString()),
                     QStringLiteral("/chosen.act"));
        }
        QCOMPARE(prompt.shown.size(), 2);
    }

    // A run's edits of the commands are one undo step, whether the run ends
    // well, fails or is stopped: one Undo gives the text back exactly.
    void commandEditsAreOneStep_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("error");
        const QString edits = QStringLiteral(
            "local cmds = project().commands\n"
            "cmds:at(0).name = 'first renamed'; cmds:at(1).name = 'second renamed'\n"
            "local c = cmds:add(); c.name = 'added'\n"
            "cmds:duplicate(2); cmds:move(0, 3); cmds:remove(1); cmds:insert(1)\n");
        QTest::newRow("a run that ends well") << edits << false << QString();
        QTest::newRow("a failed run") << edits + QStringLiteral("error('broke off')") << false
                                      << QStringLiteral("broke off");
        QTest::newRow("a run the watchdog stopped")
            << edits + QStringLiteral("looping = true\nlocal i = 0\nwhile true do i = i + 1; cmds:at(i % 4).name = 'loop ' .. i end")
            << true << QStringLiteral("stopped by the user");
    }
    void commandEditsAreOneStep()
    {
        QFETCH(QString, code);
        QFETCH(bool, stop);
        QFETCH(QString, error);
        REQUIRE_CORPUS();
        QVERIFY(m_kfm.open());
        EngineLimits limits;
        ScriptedPrompt prompt;
        if (stop)
            QScriptState::setWatchdogInterval(300);
        QCommands *cmds = m_kfm.project->commands;
        const QString before = cmds->text();
        verifySnippetResult(runUntilStoppedInLoop(prompt, code), error);
        QVERIFY(cmds->text() != before);
        QVERIFY(cmds->document->isUndoAvailable());
        cmds->document->undo();
        QCOMPARE(cmds->text(), before);
        QVERIFY(!cmds->isModified());
        m_kfm.close();
    }

    // A run's edits of every text it touched, through the text's cursor, the
    // commands or the animations in any mix, are one undo step of each text,
    // whether the run ends well, fails or is stopped: one Undo gives each text
    // back exactly and unmodified, one Redo gives the run's text again.
    void textEditsAreOneStep_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("loop");
        const QString kfm = QStringLiteral("kfm");
        const QString stage = QStringLiteral("stage0");
        const struct
        {
            const char *name;
            QString project;
            const char *code;
            // An edit a run that goes on until it is stopped repeats (now and
            // then: the watchdog looks at the clock every so many instructions).
            const char *loop;
        } runs[] = {
            {"state file replaced", kfm,
             "local s = project():states(0)\n"
             "s:select(TextDocument.Document); s:removeSelectedText(); s:insertText('[Statedef 0]\\n')\n",
             "s:insertText('; more\\n')"},
            {"two inserts in the DEF", kfm,
             "local s = project().definitions\n"
             "s:insertText('; one\\n'); s.position = 40; s:insertText('; two\\n')\n",
             "s:insertText('x')"},
            {"every text of the project", kfm,
             "local p = project()\n"
             "for i = 0, p.statesCount - 1 do p:states(i):insertText('; a\\n') end\n"
             "p.definitions:insertText('; d\\n'); p.commands:insertText('; c\\n')\n"
             "local s = p:states(0)\n",
             "s:insertText('y')"},
            {"CMD through cursor and commands", kfm,
             "local s = project().commands\n"
             "s:insertText('; a\\n'); s:at(0).name = 'renamed'; s:insertText('; b\\n')\n"
             "s:add().name = 'added'; s.position = 0; s:select(TextDocument.LineUnderCursor); s:removeSelectedText()\n"
             "s:remove(1)\n",
             "s:at(0).name = 'loop'; s:insertText('z')"},
            {"AIR text of a stage", stage,
             "local p = project(); local s = p.definitions\n"
             "local a = p.animations:add(0); s:insertText('; above\\n')\n"
             "local f = a:frameAdd(); f.time = 5; s.position = 0; s:insertText('; top\\n')\n",
             "f.time = f.time + 1; s:insertText('w')"},
        };
        for (const auto &run : runs) {
            const QString code = QString::fromUtf8(run.code);
            QTest::addRow("%s, ends well", run.name) << run.project << code << QString();
            QTest::addRow("%s, fails", run.name) << run.project << code + QStringLiteral("error('broke off')")
                                                 << QString();
            QTest::addRow("%s, stopped", run.name)
                << run.project << code
                << QStringLiteral("looping = true\nlocal i = 0\nwhile true do i = i + 1; if i % 2000 == 0 then %1 end end")
                       .arg(QString::fromUtf8(run.loop));
        }
    }
    void textEditsAreOneStep()
    {
        QFETCH(QString, project);
        QFETCH(QString, code);
        QFETCH(QString, loop);
        REQUIRE_CORPUS();
        std::unique_ptr<CorpusCopy> copy;
        std::unique_ptr<QProject> opened;
        if (project == QStringLiteral("kfm")) {
            QVERIFY(m_kfm.open());
        } else {
            copy = std::make_unique<CorpusCopy>(project);
            opened = std::make_unique<QProject>();
            QVERIFY(opened->fromFile(copy->filePath(project + QStringLiteral(".def")), 0, false, false));
            m_kfm.projects.list = {opened.get()};
            m_kfm.projects.current = opened.get();
        }
        QProject *p = m_kfm.projects.current;
        QList<QSyntaxTextEditor *> texts = {p->definitions, p->commands};
        for (int i = 0; i < p->stateCount(); ++i)
            texts << p->state(i);
        if (p->animations->source() && !texts.contains(p->animations->source()))
            texts << p->animations->source();
        QStringList before;
        for (QSyntaxTextEditor *text : texts) {
            QVERIFY(!text->isModified());
            before << text->text();
        }

        EngineLimits limits;
        ScriptedPrompt prompt;
        if (!loop.isEmpty())
            QScriptState::setWatchdogInterval(300);
        const QString error = runUntilStoppedInLoop(prompt, code + loop);
        if (!loop.isEmpty())
            QVERIFY2(error.contains(QStringLiteral("stopped by the user")), qPrintable(error));
        else if (code.contains(QStringLiteral("error(")))
            QVERIFY2(error.contains(QStringLiteral("broke off")), qPrintable(error));
        else
            QVERIFY2(error.isEmpty(), qPrintable(error));

        QStringList after;
        int changed = 0;
        for (int i = 0; i < texts.size(); ++i) {
            after << texts.at(i)->text();
            if (after.at(i) != before.at(i)) {
                ++changed;
                QVERIFY(texts.at(i)->isModified());
            }
        }
        QVERIFY(changed > 0);
        for (int i = 0; i < texts.size(); ++i) {
            QTextDocument *doc = texts.at(i)->document;
            if (after.at(i) == before.at(i))
                continue;
            doc->undo();
            QCOMPARE(texts.at(i)->text(), before.at(i));
            QVERIFY(!texts.at(i)->isModified());
            QVERIFY(!doc->isUndoAvailable());
            doc->redo();
            QCOMPARE(texts.at(i)->text(), after.at(i));
            QVERIFY(texts.at(i)->isModified());
        }
        m_kfm.close();
    }

private:
    KfmScriptFixture m_kfm;
};

QTEST_MAIN(TestScriptSafety)
#include "tst_scriptsafety.moc"
