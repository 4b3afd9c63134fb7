// The watchdog of a script run: whatever a script does to keep the program
// busy (Lua in an event loop it waits in, a message handler, C calls, a
// coroutine), it is asked about within a short while and stops when the user
// says so; and what a run shows of its messages stays small.

#include "luasnippet.h"
#include "core/qmessages.h"
#include "engine/qscriptrunner.h"
#include "engine/qscriptstate.h"
#include "qtobjects/qluanoloop.h"
#include "scriptedprompt.h"
#include "watchdoginterval.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <lua.hpp>

#include <exception>
#include <functional>

namespace {

// The lines printed into the Issues window, where a tool script's print goes.
QStringList printedLines()
{
    QStringList lines;
    QMessages &messages = scriptMessages();
    for (int row = 0; row < messages.rowCount(); ++row)
        lines << messages.index(row, 0).data().toString();
    return lines;
}

const char stopped[] = "stopped by the user";

} // namespace

class TestScriptWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void init() { scriptMessages().clear(); }

    // Lua runs wherever Qt calls into the state: a runaway handler inside
    // the script's own dialog is asked about and stopped, and the stop closes
    // the dialog the script waits in, so the run ends without the user.
    void runawaysInsideTheScriptsLoop_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("clickButton");
        QTest::newRow("a single shot") << "Timer.singleShot(0, function() while true do end end)\n"
                                          "Dialog{}:exec()"
                                       << false;
        QTest::newRow("a button's handler") << "local b = PushButton{ text = 'Go' }\n"
                                               "local d = Dialog{}; d.layout = VBoxLayout{ b }\n"
                                               "b.clicked = function() while true do end end\n"
                                               "d:exec()"
                                            << true;
        QTest::newRow("a C call in a single shot")
            << "local image = Image(1024, 1024, 5)\n"
               "Timer.singleShot(0, function() while true do image:invertPixels() end end)\n"
               "Dialog{}:exec()"
            << false;
    }
    void runawaysInsideTheScriptsLoop()
    {
        QFETCH(QString, code);
        QFETCH(bool, clickButton);
        WatchdogInterval interval(200);
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::Yes};
        QTimer clicker;
        if (clickButton) {
            clicker.setInterval(20);
            connect(&clicker, &QTimer::timeout, &clicker, [&clicker] {
                QWidget *dialog = QApplication::activeModalWidget();
                auto *button = dialog ? dialog->findChild<QAbstractButton *>() : nullptr;
                if (!button)
                    return;
                clicker.stop();
                button->click();
            });
            clicker.start();
        }
        QElapsedTimer clock;
        clock.start();
        scriptMessages().clear();
        QScriptState state;
        const QString result = runSnippet(state, code);
        QVERIFY2(result.contains(QLatin1String(stopped)), qPrintable(result));
        QVERIFY(state.wasStopped());
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        QVERIFY2(clock.elapsed() < questionBoundMilliseconds, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!QApplication::activeModalWidget());
        // The handler ended through the stop: that is no error of the script's.
        for (int row = 0; row < scriptMessages().rowCount(); ++row)
            QVERIFY2(scriptMessages().at(row).kind != QMessage::Error, qPrintable(scriptMessages().at(row).text));
        scriptMessages().clear();
    }

    // A dialog's wait is the user's only when the user answered it: dialogs
    // that close on their own, one after another, are the script's time. A
    // filter opening a dialog at each event Qt sends: each dialog makes the
    // window under the pointer leave and enter again, which opens the next,
    // nested or one after another as Qt's events fall. It ends by itself, at
    // the nesting's bound, or with the question and the stop, and no dialog
    // is left waiting: a dialog closed while it was being shown is not waited
    // in, and a dialog waits in one loop at a time.
    void dialogsNobodyAnswers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<int>("closeEvery");
        QTest::addColumn<int>("watchdog");
        QTest::addColumn<bool>("asked");
        // A filter that opens the next dialog from the events of the one
        // before may end at one of the run's bounds before the question:
        // the nesting of Lua's calls, or its memory (each dialog shown keeps
        // its backing store charged until Lua collects it), which is an end
        // too.
        QTest::addColumn<bool>("mayEndItself");
        const QString four = QStringLiteral("for i = 1, 4 do Dialog():exec() end");
        QTest::newRow("the user answers each with Escape") << four << true << 1000 << 2000 << false << false;
        QTest::newRow("each is closed for the script") << four << false << 1000 << 2000 << true << false;
        QTest::newRow("a filter opening one at every event")
            << "local box = GroupBox(); box:show()\n"
               "box.eventFilter = function()\n"
               "  local d = Dialog(); Timer.singleShot(0, function() d:close() end); d:exec()\n"
               "  return true\n"
               "end\n"
               "Dialog():exec()"
            << false << 50 << 2000 << true << true;
        // Its own show and its own close would each open a loop inside the
        // one they belong to, and no close would ever end the outer one.
        QTest::newRow("a dialog's filter opening it again at each of its events")
            << "local d = Dialog(); local refused = 0\n"
               "d.eventFilter = function()\n"
               "  local ok, err = pcall(function() d:exec() end)\n"
               "  if not ok and tostring(err):find('exec: the dialog is already waiting', 1, true) then refused = refused + 1 end\n"
               "  return true\n"
               "end\n"
               "d:exec(); d.eventFilter = nil\n"
               "assert(refused > 0)"
            << false << 50 << 5000 << false << false;
        // Moved under another dialog from its own handler, a wizard became a
        // widget inside it: nothing closed its loop any more.
        QTest::newRow("a dialog's handler moving it while it waits")
            << "local w = Wizard(); local refused = {}\n"
               "w.currentIdChanged = function()\n"
               "  for i, move in ipairs({ function() w:setParent(Dialog()) end, function() w.windowFlags = 0 end }) do\n"
               "    local ok, err = pcall(move)\n"
               "    if not ok and tostring(err):find('while it waits in exec', 1, true) then refused[i] = true end\n"
               "  end\n"
               "end\n"
               "w:exec()\n"
               "assert(refused[1] and refused[2] and w.isWindow and not w.parent)"
            << false << 50 << 5000 << false << false;
    }
    void dialogsNobodyAnswers()
    {
        QFETCH(QString, code);
        QFETCH(bool, byKey);
        QFETCH(int, closeEvery);
        QFETCH(int, watchdog);
        QFETCH(bool, asked);
        QFETCH(bool, mayEndItself);
        WatchdogInterval interval(watchdog);
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::Yes};
        // A person closes the dialog on top each time, also while the close
        // before is still being handled: Qt fires no timer inside its own
        // handler, so each close sets up the next first.
        QObject closer;
        std::function<void()> close = [&] {
            QTimer::singleShot(closeEvery, &closer, close);
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (byKey)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->reject();
        };
        QTimer::singleShot(closeEvery, &closer, close);
        QScriptState state;
        const QString result = runSnippet(state, code);
        if (mayEndItself) {
            // However it ended, it ended: by itself, at a bound, at the
            // first paint event (where no dialog may wait), or stopped after
            // the question.
            QVERIFY2(result.isEmpty() || result.endsWith(QLatin1String("not enough memory"))
                         || result.endsWith(QLatin1String("C stack overflow"))
                         || result.endsWith(QLatin1String("no event loop runs while Qt paints a window"))
                         || (state.wasStopped() && result.contains(QLatin1String(stopped))),
                     qPrintable(result.right(300)));
            QVERIFY(prompt.count(QStringLiteral("question")) <= 1);
        } else {
            QCOMPARE(prompt.count(QStringLiteral("question")), asked ? 1 : 0);
            QCOMPARE(state.wasStopped(), asked);
            if (asked)
                QVERIFY2(result.contains(QLatin1String(stopped)), qPrintable(result));
            else
                QCOMPARE(result, QString());
        }
        // Which dialog is left, if one is.
        const QWidget *left = QApplication::activeModalWidget();
        QVERIFY2(!left, left ? left->metaObject()->className() : "");
        scriptMessages().clear();
    }

    // While the question is up nothing of the state runs: a second runaway
    // due meanwhile would leave the question unanswerable. A single shot
    // waits for the answer and runs after it; after a stop, it never runs.
    void nothingRunsWhileTheQuestionIsUp_data()
    {
        QTest::addColumn<QList<QUserPrompt::Button>>("answers");
        QTest::addColumn<QString>("error");
        QTest::newRow("go on: the waiting single shot runs later")
            << QList<QUserPrompt::Button>{QUserPrompt::No} << QString();
        QTest::newRow("stop: it never runs") << QList<QUserPrompt::Button>{QUserPrompt::Yes} << QString::fromLatin1(stopped);
    }
    void nothingRunsWhileTheQuestionIsUp()
    {
        QFETCH(QList<QUserPrompt::Button>, answers);
        QFETCH(QString, error);
        WatchdogInterval interval(200);
        ScriptedPrompt prompt;
        prompt.answers = answers;
        bool secondRanDuringQuestion = false;
        prompt.onQuestion = [&secondRanDuringQuestion](const ScriptedPrompt::Shown &) {
            // The box's own event loop, long enough for the single shot to come due.
            QTest::qWait(300);
            secondRanDuringQuestion = printedLines().contains(QStringLiteral("second"));
        };
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(
                                                     "local d = Dialog()\n"
                                                     "Timer.singleShot(0, function()\n"
                                                     "  Timer.singleShot(0, function() print('second'); d:accept() end)\n"
                                                     "  local watch = Time(); watch:start()\n"
                                                     "  while watch.elapsed < 700 do end\n"
                                                     "end)\n"
                                                     "d:exec()"));
        QVERIFY(!secondRanDuringQuestion);
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        if (error.isEmpty()) {
            QCOMPARE(result, QString());
            QVERIFY(printedLines().contains(QStringLiteral("second")));
        } else {
            QVERIFY2(result.contains(error), qPrintable(result));
            QVERIFY(!printedLines().contains(QStringLiteral("second")));
        }
    }

    // A stopped run raises its error from the hook, where the debug hooks
    // are off: a message handler that never ends must not run there.
    void messageHandlersEndWithTheRun_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("handler looping after an error")
            << "while true do xpcall(function() error('x') end, function(m) while true do end end) end";
        QTest::newRow("handler looping after the stop")
            << "xpcall(function() while true do end end, function(m) while true do end end)";
        QTest::newRow("handler looping, in a coroutine")
            << "coroutine.wrap(function()\n"
               "  xpcall(function() while true do end end, function(m) while true do end end)\n"
               "end)()";
        QTest::newRow("pcall around the loop") << "while true do pcall(function() while true do end end) end";
    }
    void messageHandlersEndWithTheRun()
    {
        QFETCH(QString, code);
        WatchdogInterval interval(200);
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::Yes};
        QElapsedTimer clock;
        clock.start();
        QScriptState state;
        const QString result = runSnippet(state, code);
        QVERIFY2(result.contains(QLatin1String(stopped)), qPrintable(result));
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        QVERIFY2(clock.elapsed() < questionBoundMilliseconds, qPrintable(QString::number(clock.elapsed())));
    }

    // The clock decides, not the instruction count: long C calls between
    // few instructions are asked about too, in a coroutine as well.
    void longCallsAreAskedAbout_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("main") << "while true do image:invertPixels() end";
        QTest::newRow("coroutine.wrap") << "coroutine.wrap(function() while true do image:invertPixels() end end)()";
        QTest::newRow("coroutine.resume")
            << "local co = coroutine.create(function() while true do image:invertPixels() end end)\n"
               "local ok, message = coroutine.resume(co)\n"
               "error(message, 0)";
        // Qt walks a Lua layout's items one call at a time, up to the most
        // a layout holds; a stop ends the walk's remaining calls at once.
        QTest::newRow("a Lua layout's items walked by Qt")
            << "class 'Slow' (Layout)\n"
               "function Slow:__init() Layout.__init(self) end\n"
               "function Slow:addItem(item) end\n"
               "function Slow:count() return 5000 end\n"
               "function Slow:itemAt(i) for n = 1, 20 do image:invertPixels() end return nil end\n"
               "function Slow:takeAt(i) return nil end\n"
               "function Slow:sizeHint() return Size(10, 10) end\n"
               "local w = Widget() w.layout = Slow() w:show() w:adjustSize()";
        QTest::newRow("nested coroutines")
            << "local inner = coroutine.wrap(function() coroutine.yield(1); while true do image:invertPixels() end end)\n"
               "local outer = coroutine.wrap(function() inner(); coroutine.yield(2); inner() end)\n"
               "outer(); outer()";
        // Each click calls both connections of the button's own click: a
        // chain within the bound of its depth, which never ends by itself.
        QTest::newRow("slots fanning out")
            << "local b = PushButton('x')\n"
               "connect(b, 'clicked()', b, 'click()'); connect(b, 'clicked()', b, 'click()')\n"
               "b:click()";
    }
    void longCallsAreAskedAbout()
    {
        QFETCH(QString, code);
        WatchdogInterval interval(200);
        // Making the image may take long enough on a busy machine to be
        // asked about: the answer then is to go on.
        ScriptedPrompt prompt;
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral("image = Image(1024, 1024, 5)")), QString());
        const int asked = prompt.count(QStringLiteral("question"));
        prompt.answers = {QUserPrompt::Yes};
        QElapsedTimer clock;
        clock.start();
        const QString result = runSnippet(state, code);
        QVERIFY2(result.contains(QLatin1String(stopped)), qPrintable(result));
        QCOMPARE(prompt.count(QStringLiteral("question")), asked + 1);
        QVERIFY2(clock.elapsed() < questionBoundMilliseconds, qPrintable(QString::number(clock.elapsed())));
    }

    // Lua that Qt runs from the middle of its own work (deleting an object,
    // painting a window) could not be asked about: the question's loop
    // delivered a posted event to a widget Qt was halfway through deleting.
    // Running past the interval there, it is ended with an error saying why;
    // the question comes at the script's next step, and the run goes on.
    void noQuestionWhereNoLoopRuns_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("why");
        const QString deleting = QStringLiteral("deletes an object");
        // The window paints inside the dialog's loop; the paint's error ends
        // the exec, and goes to the Issues window.
        const QString waitAWhile = QStringLiteral(
            "local d = Dialog(); Timer.singleShot(50, function() d:close() end)\n"
            "print(tostring(select(2, pcall(function() win:show(); d:exec() end))))\n");
        QTest::newRow("destroyed handler of a dialog's button")
            << "local d = Dialog(); local b = PushButton('b', d)\n"
               "connect(b, 'destroyed()', function() while true do end end)\n"
               "b = nil; d = nil; collectgarbage(); collectgarbage()\n"
            << deleting;
        QTest::newRow("destroyed handler looping around its own pcall")
            << "local o = Object()\n"
               "connect(o, 'destroyed()', function() while true do pcall(function() while true do end end) end end)\n"
               "o = nil; collectgarbage()\n"
            << deleting;
        // Qt deletes the line edit it replaces itself, inside the setter.
        QTest::newRow("destroyed handler of a line edit Qt replaces")
            << "local c = ComboBox(); c.editable = true\n"
               "connect(c.lineEdit, 'destroyed()', function() while true do end end)\n"
               "c.lineEdit = LineEdit()\n"
            << deleting;
        // Qt goes on with the window's backing store when the paint returns.
        QTest::newRow("a Lua paintEvent")
            << "class 'Endless' (AbstractButton)\n"
               "function Endless:__init() AbstractButton.__init(self) end\n"
               "function Endless:paintEvent() while true do end end\n"
               "win = Endless(); win:resize(40, 40)\n"
                   + waitAWhile
            << QStringLiteral("paints a window");
        QTest::newRow("a filter given a paint event")
            << "win = Widget(); win:resize(40, 40)\n"
               "win.eventFilter = function(o, e) if e.type == 12 then while true do end end return false end\n"
                   + waitAWhile
            << QStringLiteral("paints a window");
        // The end raises its error from the hook, where a message handler
        // runs with the hooks off: one that loops would never be ended.
        const QString loopingHandler =
            QStringLiteral("xpcall(function() while true do end end, function(m) while true do end end)");
        QTest::newRow("a paintEvent's xpcall whose message handler loops")
            << "class 'P' (AbstractButton)\n"
               "function P:__init(p) AbstractButton.__init(self, p) end\n"
               "function P:paintEvent(e)\n"
               "  if DONE then return end\n"
               "  DONE = true\n"
               "  "
                   + loopingHandler
                   + "\n  painted = true\n"
                     "end\n"
                     "local d = Dialog(); d:setGeometry(100, 100, 300, 200)\n"
                     "local p = P(d); p:setGeometry(0, 0, 300, 200)\n"
                     "Timer.singleShot(50, function() d:accept() end)\n"
                     "print(tostring(select(2, pcall(function() d:exec() end))))\n"
                     "assert(DONE and not painted)\n"
            << QStringLiteral("paints a window");
        QTest::newRow("a destroyed handler's xpcall whose message handler loops")
            << "local o = Object()\n"
               "connect(o, 'destroyed()', function() entered = true; "
                   + loopingHandler
                   + "; finished = true end)\n"
                     "o = nil; collectgarbage()\n"
                     "assert(entered and not finished)\n"
            << deleting;
        QTest::newRow("a sort's compare whose xpcall's message handler loops")
            << "class 'Looping' (ListWidgetItem)\n"
               "function Looping:__init(t) ListWidgetItem.__init(self, t) end\n"
               "function Looping:__lt(o)\n"
               "  if not DONE then DONE = true; "
                   + loopingHandler
                   + " end\n"
                     "  return self.text < o.text\n"
                     "end\n"
                     "local l = ListWidget(); for _, s in ipairs({'b', 'a', 'c'}) do l:addItem(Looping(s)) end\n"
                     "print(tostring(select(2, pcall(function() l:sortItems() end))))\n"
                     "assert(DONE and l.count == 3)\n"
            << QStringLiteral("sorts items");
    }
    void noQuestionWhereNoLoopRuns()
    {
        QFETCH(QString, code);
        QFETCH(QString, why);
        WatchdogInterval interval(200);
        ScriptedPrompt prompt;
        bool askedWhereNoLoopRuns = false;
        prompt.onQuestion = [&askedWhereNoLoopRuns](const ScriptedPrompt::Shown &) {
            askedWhereNoLoopRuns = askedWhereNoLoopRuns || QLuaNoLoop::reason();
        };
        scriptMessages().clear();
        QScriptState state;
        // The script's next step after the handler: the question comes there.
        const QString result = runSnippet(state, code + QStringLiteral("for i = 1, 3e8 do end\n"));
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QVERIFY(!askedWhereNoLoopRuns);
        QVERIFY(prompt.count(QStringLiteral("question")) >= 1);
        const QString lines = printedLines().join(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("while Qt %1 it cannot be asked whether to stop").arg(why)),
                 qPrintable(lines));
        scriptMessages().clear();
    }

    // No event loop runs there either: a dialog's exec and a modal progress
    // dialog's value fail with an error the handler can catch, and the
    // deletion or paint completes.
    void noLoopWhereQtCannotWait_data()
    {
        QTest::addColumn<QString>("code");
        const QString check = QStringLiteral(
            "assert(err and tostring(err):find('no event loop runs while Qt %1', 1, true), tostring(err))\n");
        QTest::newRow("exec in the destroyed handler of a dialog's button")
            << "local d = Dialog(); local b = PushButton('b', d)\n"
               "connect(b, 'destroyed()', function() err = select(2, pcall(function() Dialog():exec() end)) end)\n"
               "b = nil; d = nil; collectgarbage(); collectgarbage()\n"
                   + check.arg(QStringLiteral("deletes an object"));
        QTest::newRow("exec in the destroyed handler of a line edit Qt replaces")
            << "local c = ComboBox(); c.editable = true\n"
               "connect(c.lineEdit, 'destroyed()', function() err = select(2, pcall(function() Dialog():exec() end)) end)\n"
               "c.lineEdit = LineEdit()\n"
                   + check.arg(QStringLiteral("deletes an object"));
        QTest::newRow("a modal progress dialog's value in a destroyed handler")
            << "local p = ProgressDialog('working', 'stop', 0, 10); p.modal = true; p:show()\n"
               "local o = Object()\n"
               "connect(o, 'destroyed()', function() err = select(2, pcall(function() p.value = 5 end)) end)\n"
               "o = nil; collectgarbage()\n"
                   + check.arg(QStringLiteral("deletes an object"));
        QTest::newRow("exec in a Lua paintEvent")
            << "class 'Waiting' (AbstractButton)\n"
               "function Waiting:__init() AbstractButton.__init(self) end\n"
               "function Waiting:paintEvent() err = err or select(2, pcall(function() Dialog():exec() end)) end\n"
               "local b = Waiting(); b:resize(40, 40)\n"
               "local d = Dialog(); Timer.singleShot(50, function() d:close() end); b:show(); d:exec()\n"
                   + check.arg(QStringLiteral("paints a window"));
        QTest::newRow("exec in a sort's compare")
            << "class 'Asking' (ListWidgetItem)\n"
               "function Asking:__init(t) ListWidgetItem.__init(self, t) end\n"
               "function Asking:__lt(o) err = err or select(2, pcall(function() Dialog():exec() end))\n"
               "  return self.text < o.text end\n"
               "local l = ListWidget(); for _, s in ipairs({'b', 'a', 'c'}) do l:addItem(Asking(s)) end\n"
               "l:sortItems()\n"
               "assert(l:item(0).text == 'a')\n"
                   + check.arg(QStringLiteral("sorts items"));
    }
    void noLoopWhereQtCannotWait()
    {
        QFETCH(QString, code);
        scriptMessages().clear();
        {
            QScriptState state;
            const QString result = runSnippet(state, code);
            QVERIFY2(result.isEmpty(), qPrintable(result));
        }
        // No dialog of the run is left waiting.
        QVERIFY(!QApplication::activeModalWidget());
        scriptMessages().clear();
    }

    // Coroutines behave as before behind the watchdog's guards.
    void coroutinesStillWork()
    {
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral(
                                       "local co = coroutine.create(function(a) local b = coroutine.yield(a + 1); return b * 2 end)\n"
                                       "local ok, v = coroutine.resume(co, 1); assert(ok and v == 2)\n"
                                       "ok, v = coroutine.resume(co, 5); assert(ok and v == 10)\n"
                                       "assert(coroutine.status(co) == 'dead')\n"
                                       "ok, v = coroutine.resume(co); assert(not ok and v:find('dead'))\n"
                                       "assert(not pcall(coroutine.resume, 5))\n"
                                       "local gen = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)\n"
                                       "assert(gen() == 1 and gen() == 2 and gen() == 3)\n"
                                       "local bad = coroutine.wrap(function() error('inside') end)\n"
                                       "local ok2, m = pcall(bad); assert(not ok2 and m:find('inside'), m)\n"
                                       "assert(not pcall(coroutine.wrap, 5))\n"
                                       "assert(select('#', xpcall(function() return 1, 2 end, print)) == 3)\n"
                                       "local ok3, m3 = xpcall(function() error('y') end, function(m) return 'handled ' .. m end)\n"
                                       "assert(not ok3 and m3:find('handled'), m3)\n"
                                       "assert(not xpcall(function() error('z') end, nil))\n")),
                 QString());
    }

    // Every guard written in Lua takes what it calls from locals it captured
    // before any script ran: replacing a global does not reach into it.
    void guardsIgnoreReplacedGlobals()
    {
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral(
                                       "local got, realPcall = nil, pcall\n"
                                       "pcall = function(f, ...) got = f; return true end\n"
                                       "setmetatable({}, { __gc = function() print('finalised') while true do end end })\n"
                                       "assert(got == nil, 'the setmetatable guard called the global pcall')\n"
                                       "loadfile = function() return function() return 'replaced' end end\n"
                                       "local ok, message = realPcall(dofile, '/nonexistent/file.lua')\n"
                                       "assert(not ok and got == nil, 'dofile ran the global loadfile')\n"
                                       "xpcall = nil; error = nil; type = nil; rawget = nil; rawset = nil; select = nil\n"
                                       "setmetatable({}, { __gc = function() print('finalised') while true do end end })\n"
                                       "collectgarbage(); collectgarbage()\n")),
                 QString());
        QCOMPARE(printedLines(), QStringList());
    }

    // A long job is asked about with its real running time, less often after
    // each answer to go on; once stopped, its output says so.
    void questionsSayTheTimeAndComeLessOften()
    {
        WatchdogInterval interval(700);
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::No, QUserPrompt::Yes};
        QString message;
        QElapsedTimer clock;
        clock.start();
        const bool ran = QScriptRunner::run(QStringLiteral("Tool script error"), [](QScriptState &state) {
            state.runString(QStringLiteral("local p = ProgressDialog{ labelText = 'Working', minDuration = 0, max = 100 }\n"
                                           "local i = 0\n"
                                           "while true do p.value = i % 100; i = i + 1 end"));
        }, &message);
        QVERIFY(!ran);
        QVERIFY2(message.contains(QLatin1String(stopped)), qPrintable(message));
        QCOMPARE(prompt.count(QStringLiteral("question")), 2);
        QCOMPARE(prompt.count(QStringLiteral("critical")), 0);
        // Asked after 0.7 s of work, then after 1.4 s more; a busy machine
        // may ask later, never sooner, and within ten times those figures.
        const auto seconds = [](const QString &text, const char *before) {
            const QRegularExpressionMatch m =
                QRegularExpression(QLatin1String(before) + QStringLiteral(" (\\d+) seconds")).match(text);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        const int first = seconds(prompt.shown.at(0).text, "running for");
        const int second = seconds(prompt.shown.at(1).text, "running for");
        QVERIFY2(first >= 0 && first < 7, qPrintable(prompt.shown.at(0).text));
        QVERIFY2(second >= 2 && second > first && second < 21, qPrintable(prompt.shown.at(1).text));
        QVERIFY(clock.elapsed() >= 2000);
        const QStringList lines = printedLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(seconds(lines.first(), "stopped by the user after"), second);
    }

    // Work that comes as many short calls inside the script's dialog keeps
    // the rhythm of the questions: what the program does in that loop
    // between the calls (here the test's own work at each turn of the loop,
    // more at each turn, as Qt's deletions of what the calls let go pile up)
    // is the run's time too. Counted in thousands of steps of that work:
    // each question comes after about twice the work of the one before. A
    // run the watchdog is slow to ask about is ended by the dialog's
    // rejection after a great many, before its third question.
    void questionsKeepTheirRhythmOverShortCalls()
    {
        WatchdogInterval interval(200);
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::No, QUserPrompt::No, QUserPrompt::Yes};
        qint64 turns = 0;
        qint64 work = 0;
        QList<qint64> askedAt;
        prompt.onQuestion = [&work, &askedAt](const ScriptedPrompt::Shown &) { askedAt << work; };
        QTimer turn;
        turn.setInterval(0);
        volatile quint64 sink = 0;
        connect(&turn, &QTimer::timeout, &turn, [&turns, &work, &sink] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (work > 20000000) {
                dialog->reject();
                return;
            }
            const qint64 steps = 2000 + 20 * ++turns;
            for (qint64 i = 0; i < steps; ++i)
                sink = sink * 31 + quint64(i);
            work += steps / 1000;
        });
        turn.start();
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral("local d = Dialog(); local t = Timer(d); t.interval = 1\n"
                                                                 "t.timeout = function() calls = (calls or 0) + 1 end\n"
                                                                 "t:start(); d:exec()"));
        turn.stop();
        QVERIFY2(result.contains(QLatin1String(stopped)), qPrintable(result));
        QCOMPARE(prompt.count(QStringLiteral("question")), 3);
        const qint64 first = askedAt.at(0);
        const qint64 second = askedAt.at(1) - askedAt.at(0);
        const qint64 third = askedAt.at(2) - askedAt.at(1);
        // About twice, with room for a loaded machine, whose other work
        // shares the caches and so the time a step takes (eight sanitized
        // tests at once on eight cores made one gap 4.9 times the one before).
        QVERIFY2(first > 0 && second <= 8 * first && third <= 8 * second,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(first).arg(second).arg(third)));
    }

    // A huge message is shown cut to a few thousand characters, with what
    // was left out said: in the error box and in the printed output.
    void hugeMessagesAreCut()
    {
        ScriptedPrompt prompt;
        QScriptRunner::run(QStringLiteral("Tool script error"), [](QScriptState &state) {
            state.runString(QStringLiteral("print(string.rep('y', 2^24))\nerror(string.rep('x', 2^24))"));
        });
        QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
        const QString box = prompt.shown.last().text;
        QVERIFY2(box.size() < 10000, qPrintable(QString::number(box.size())));
        QVERIFY(box.contains(QLatin1String("xxxx")));
        // "script:2: " and the rest of the x after the first 4096 characters.
        QVERIFY2(box.endsWith(QStringLiteral("[%1 more characters left out]").arg((1 << 24) + 10 - 4096)),
                 qPrintable(box.right(200)));
        const QStringList lines = printedLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().size() < 5000);
        QVERIFY(lines.first().startsWith(QLatin1String("yyyy")));
        QVERIFY2(lines.first().endsWith(QStringLiteral("[%1 more characters left out]").arg((1 << 24) - 4096)),
                 qPrintable(lines.first().right(100)));
    }

    // A message of bytes that are not UTF-8 is cut as any other, also when
    // it is raised outside main, while the chunk runs.
    void messagesOfAnyBytesAreCut_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not UTF-8") << QStringLiteral("error(string.rep('\\128', 20000), 0)") << QStringLiteral("\u0080");
        QTest::newRow("UTF-8") << QStringLiteral("error(string.rep('\\195\\169', 20000), 0)") << QStringLiteral("\u00e9");
    }
    void messagesOfAnyBytesAreCut()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        ScriptedPrompt prompt;
        QScriptRunner::run(QStringLiteral("Tool script error"), [&code](QScriptState &state) { state.runString(code); });
        QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
        const QString box = prompt.shown.last().text;
        QVERIFY2(box.size() < 10000, qPrintable(QString::number(box.size())));
        QVERIFY(box.startsWith(shown.repeated(4096) + QLatin1Char('\n')));
        QVERIFY2(box.endsWith(QStringLiteral("[%1 more characters left out]").arg(20000 - 4096)), qPrintable(box.right(100)));
    }

    // A script's keyboard and mouse grabs and its popups would take the keys
    // and clicks meant for the question: they are gone before it shows.
    void questionGetsTheKeysAndClicks()
    {
        WatchdogInterval interval(200);
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::Yes};
        QList<const void *> seen;
        prompt.onQuestion = [&seen](const ScriptedPrompt::Shown &) {
            seen = {QWidget::keyboardGrabber(), QWidget::mouseGrabber(), QApplication::activePopupWidget()};
        };
        QScriptRunner::run(QStringLiteral("Tool script error"), [](QScriptState &state) {
            state.runString(QStringLiteral("w = Widget() w:show() w:grabKeyboard() w:grabMouse()\n"
                                           "p = Widget() p.windowFlags = 9 p:show()\n" // Qt::Popup
                                           "while true do end"));
        });
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        QCOMPARE(seen, (QList<const void *>{nullptr, nullptr, nullptr}));
    }
};

QTEST_MAIN(TestScriptWatchdog)
#include "tst_scriptwatchdog.moc"
