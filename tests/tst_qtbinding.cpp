// The QObject side of the Lua binding: signals reaching Lua, Lua signals,
// timers, event filters, and what stays of a script on Qt's side once its
// state has closed.

#include "core/qmessages.h"
#include "engine/qscriptstate.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaobjecttree.h"
#include "qtobjects/qluapropertymap.h"

#include <luabind/luabind.hpp>

#include <lua.hpp>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// What scripts report through note(...) and print(...).
QStringList notes;

// Joins its arguments with single spaces into one entry, so note('onClick', 3) adds "onClick 3"
// and note(nil, false) adds "nil false". A call without arguments still adds one entry, an empty
// string, which keeps every call countable.
int note(lua_State *L)
{
    QStringList parts;
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        // luaL_tolstring pushes the text it makes, honouring __tostring, and the pointer holds
        // only while that string is on the stack. QString::fromUtf8 copies it first; the pop then
        // keeps the stack from growing with each argument.
        parts << QString::fromUtf8(luaL_tolstring(L, i, nullptr));
        lua_pop(L, 1);
    }
    notes << parts.join(QLatin1Char(' '));
    return 0;
}

// Each test takes a state of its own, so no globals or handlers pass from one test to the next.
// note and print share one function, so whatever a script prints lands in notes too. The caller
// decides when the state closes, by scope or by reset(), and several tests depend on that moment.
std::unique_ptr<QScriptState> freshState()
{
    auto state = std::make_unique<QScriptState>();
    lua_State *L = state->state();
    lua_pushcfunction(L, &note);
    lua_setglobal(L, "note");
    lua_pushcfunction(L, &note);
    lua_setglobal(L, "print");
    return state;
}

// The callers keep the object in a local variable or a unique_ptr, and the C++ side goes on
// deleting it. The script only gets a global that refers to it.
void setGlobal(QScriptState &state, const char *name, QObject *object)
{
    pushQObject(state.state(), object);
    lua_setglobal(state.state(), name);
}

// Runs code; the error message, empty when it ran.
QString run(QScriptState &state, const char *code)
{
    try {
        state.runString(QString::fromUtf8(code));
    } catch (const std::exception &) {
        // The text comes from the state, not from the exception. A failure without text still
        // returns "error", because the callers take an empty result to mean that the code ran.
        const QString error = state.lastError();
        lua_settop(state.state(), 0);
        return error.isEmpty() ? QStringLiteral("error") : error;
    }
    // Drops whatever the chunk returned, so that code such as "return held.objectName" leaves
    // nothing on the stack for the next call.
    lua_settop(state.state(), 0);
    return QString();
}

// Reads a global as text whatever its type: 3 gives "3", true gives "true", and an unset global
// gives "nil". Tests that wait for a global to appear compare with "nil" for that reason.
QString globalString(QScriptState &state, const char *name)
{
    lua_State *L = state.state();
    lua_getglobal(L, name);
    const QString text = QString::fromUtf8(luaL_tolstring(L, -1, nullptr));
    lua_settop(L, 0);
    return text;
}

// Runs the event loop for at least the given time. The body comes before the check, so settle()
// with 0 still makes one pass over the events that are due.
void settle(int milliseconds = 0)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() leaves out deferred deletes posted while no event loop was running, so
        // deleteLater() calls made from a test would stay pending without this line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (clock.elapsed() < milliseconds);
}

// A class with a property of each kind a table can set, and a value bounded
// by a range, as spin boxes have.
class Probe : public QObject
{
public:
    // The setters write these fields and the test reads them directly in C++. The range starts at
    // 0 to 99, so a value of 200 survives only if maximum was raised before value was set.
    int minimum = 0;
    int maximum = 99;
    int value = 0;
    int x = -1;
    QString title;
    bool enabled = true;
    double opacity = 1;
    // The Lua type name of each value the handler setter received, such as "number" for 7.
    QStringList handlerTypes;
    // The names of the range, value and visible setters in the order they ran, which is how the
    // test sees the order in which a table was applied.
    QStringList order;

    static void setMinimum(Probe &p, int v) { p.minimum = v; p.value = std::max(p.value, v); p.order << "minimum"; }
    static void setMaximum(Probe &p, int v) { p.maximum = v; p.value = std::min(p.value, v); p.order << "maximum"; }
    // Clamps to the range as it stands at the time of the call. With maximum still 99, setting 200
    // stores 99, and raising maximum to 255 afterwards does not bring 200 back.
    static void setValue(Probe &p, int v) { p.value = std::clamp(v, p.minimum, p.maximum); p.order << "value"; }
    static void setX(Probe &p, int v) { p.x = v; }
    static void setTitle(Probe &p, const QString &t) { p.title = t; }
    static void setEnabled(Probe &p, bool e) { p.enabled = e; }
    static void setOpacity(Probe &p, double o) { p.opacity = o; }
    static void setVisible(Probe &p, bool) { p.order << "visible"; }
    // Takes the raw Lua value and records only its type, so it accepts a function, a table or a
    // number alike.
    static void setHandler(Probe &p, const luabind::object &h)
    {
        p.handlerTypes << QString::fromLatin1(lua_typename(h.interpreter(), luabind::type(h)));
    }
    static void setOrigin(Probe &, const QPoint &) {}
    static int getInt(const Probe &) { return 0; }
};

// One map for the whole program, while bindProbe() runs once for each state and adds the same
// names again. The test expects each setter to run once per table even so. It is a function
// because bindProbe() passes it as a template argument.
QLuaPropertyMap &probeMap()
{
    static QLuaPropertyMap map;
    return map;
}

luabind::scope bindProbe()
{
    luabind::class_<Probe, QObject> cls("Probe");
    // A call on the class builds an object from a table, and a call on an object applies a table
    // to it. Both look the keys up in the same map.
    cls.def("__init", &luaConstructFromPropertyTable<Probe, &probeMap>)
        .def("__call", &luaApplyPropertyTable<Probe, &probeMap>);
    // These four hand the class and the map over together. The names added below go into the map
    // alone, so a table can set them although no property is declared for them on the class.
    luaTableProperty(cls, probeMap(), "value", &Probe::getInt, &Probe::setValue);
    luaTableProperty(cls, probeMap(), "minimum", &Probe::getInt, &Probe::setMinimum);
    luaTableProperty(cls, probeMap(), "maximum", &Probe::getInt, &Probe::setMaximum);
    luaTableProperty(cls, probeMap(), "visible", &Probe::getInt, &Probe::setVisible);
    probeMap().add("x", &Probe::setX).add("title", &Probe::setTitle).add("enabled", &Probe::setEnabled);
    probeMap().add("windowOpacity", &Probe::setOpacity).add("handler", &Probe::setHandler);
    probeMap().add("origin", &Probe::setOrigin);
    return std::move(cls);
}

// Finds the C++ object behind a global. Lua owns it, so the pointer is good only while the script
// still refers to the object and the state is open.
Probe *probeNamed(QScriptState &state, const char *name)
{
    lua_getglobal(state.state(), name);
    luabind::object value(luabind::from_stack(state.state(), -1));
    // The stack can be cleared before the cast because the luabind object holds a reference of its
    // own to the value.
    lua_settop(state.state(), 0);
    return luabind::object_cast<Probe *>(value);
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// _data. Rows must not depend on one another: each builds its own state, while notes and
// scriptMessages() are shared by the whole program and have to be emptied between them.
class TestQtBinding : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and every data row, so notes holds only what
    // the current row reported.
    void init() { notes.clear(); }

    // Two connections feed one log: Qt's own signal delivers "héllo", and the Lua signal delivers
    // 5, since 5.7 is cut to fit int and the spaces in 'ping( int )' do not matter. The inner
    // block closes the state while the 50 ms single shot is still pending.
    void snippetOfTheScriptEditor()
    {
        {
            auto state = freshState();
            QCOMPARE(run(*state, R"(
class 'Emitter' (Object)
function Emitter:__init() Object.__init(self) end
function Emitter:ping(v) end
function codeSnippet()
  local o, log = Emitter(), {}
  connect(o, 'objectNameChanged(QString)', function(n) log[#log + 1] = n end)
  o.objectName = "héllo"
  connect(o, 'ping(int)', function(v) log[#log + 1] = tostring(v) end); emit_signal(o, 'ping( int )', 5.7)
  Timer.singleShot(50, function() print("too late") end)
  return "; " .. table.concat(log, ",") .. "\n"
end
result = codeSnippet()
)"),
                     QString());
            QCOMPARE(globalString(*state, "result"), QStringLiteral("; héllo,5\n"));
        }
        // Waits well past the 50 ms of the single shot. Had it outlived its state, "too late"
        // would now be in notes.
        settle(120);
        QCOMPARE(notes, QStringList());
    }

    // Everything a run leaves on objects that outlive it (1,000 connections,
    // 1,000 filters, 900 single shots) goes quiet when its state closes: no
    // call, no reference released in the closed state.
    void closedStateIsNeverCalled()
    {
        // Declared outside the block so that the objects and timers live on after the state inside
        // it has closed.
        std::vector<std::unique_ptr<QObject>> survivors;
        std::vector<std::unique_ptr<QTimer>> timers;
        {
            auto state = freshState();
            for (int i = 0; i < 100; ++i) {
                survivors.push_back(std::make_unique<QObject>());
                setGlobal(*state, "o", survivors.back().get());
                timers.push_back(std::make_unique<QTimer>());
                setGlobal(*state, "t", timers.back().get());
                // Each of the 100 rounds makes 3 connections in each of 3 passes plus t.timeout,
                // which is 10; 3 filters in each pass plus the Event filter, also 10; and 3 single
                // shots in each pass, which is 9. That gives the 1,000, 1,000 and 900 named above.
                // The test processes no events while the state is open, so the timers and single
                // shots are still pending when it closes.
                QCOMPARE(run(*state, R"(
for k = 1, 3 do
  connect(o, 'objectNameChanged(QString)', function() note('name') end)
  connect(o, 'destroyed()', function() note('destroyed') end)
  connect(t, 'timeout()', { t, function() note('tick') end })
  o.eventFilter = function() note('filter') return false end
  o.eventFilter = { o, function() note('table filter') return false end }
  o:installEventFilter(KeyEvent.filter(function() note('key') return true end))
  Timer.singleShot(5, function() note('single') end)
  Timer.singleShot(0, { o, 'missing' })
  Timer.singleShot(1, function() error('never') end)
end
o:installEventFilter(Event.filter(function() note('event') return false end))
t.timeout = function() note('tick') end
t:start(1)
)"),
                         QString());
            }
        }
        // Provokes every kind of handler left on the objects: the name change for the signal, the
        // key press for the KeyEvent filters, and a user event for the filters that take any
        // event.
        for (auto &object : survivors) {
            object->setObjectName(QStringLiteral("after"));
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(object.get(), &key);
            QEvent user(QEvent::User);
            QCoreApplication::sendEvent(object.get(), &user);
        }
        // Gives the 1 ms timers and the single shots time to come due in vain. Only then are the
        // objects destroyed, which emits destroyed() and so tries the last kind of connection.
        settle(60);
        survivors.clear();
        timers.clear();
        settle();
        QCOMPARE(notes, QStringList());
    }

    // The handler and the chunk share the local p, so setting it to nil in the handler drops the
    // last reference to the parent. Collecting it deletes the parent and with it o, the object
    // whose signal is being delivered. The handler must still reach its last line, and later use
    // of o must raise an error instead of touching freed memory.
    void handlerDeletingItsSenderRunsToItsEnd()
    {
        auto state = freshState();
        QCOMPARE(run(*state, R"(
local p = Object()
local o = Object(p)
connect(o, 'objectNameChanged(QString)', function(n)
  p = nil
  collectgarbage() collectgarbage()
  ended = 'end of ' .. n
end)
o.objectName = 'x'
ok, err = pcall(function() return o.objectName end)
)"),
                 QString());
        QCOMPARE(globalString(*state, "ended"), QStringLiteral("end of x"));
        QCOMPARE(globalString(*state, "ok"), QStringLiteral("false"));
        QVERIFY(globalString(*state, "err").contains(QLatin1String("object no longer exists")));
        settle();
    }

    // One owner: the Qt parent, once there is one.
    void objectWithQtParentIsDeletedOnce()
    {
        // The parent belongs to C++, the children are made by the script. Collecting the Lua side
        // of a child must not delete it once it has a Qt parent, whether that parent came with the
        // constructor (kid) or was set later (kept).
        auto parent = std::make_unique<QObject>();
        auto state = freshState();
        setGlobal(*state, "P", parent.get());
        QCOMPARE(run(*state, R"(
do local c = Object(P); c.objectName = 'kid' end
collectgarbage() collectgarbage()
kept = Object()
kept.parent = P
kept.objectName = 'kept'
mine = Object(); child = Object(mine); child.parent = nil; child.parent = mine
)"),
                 QString());
        // The Lua variable c is gone and collected by now, so finding the object shows that the
        // parent kept it alive.
        QVERIFY(parent->findChild<QObject *>(QStringLiteral("kid")));
        QCOMPARE(run(*state, "kept = nil collectgarbage() collectgarbage()"), QString());
        QVERIFY(parent->findChild<QObject *>(QStringLiteral("kept")));
        QCOMPARE(run(*state, "held = Object(P)"), QString());
        // The opposite order: Qt deletes the child while Lua still holds it. Access must then
        // raise an error, and collecting the leftover reference must not delete the object a
        // second time.
        parent.reset();
        QVERIFY(run(*state, "return held.objectName").contains(QLatin1String("object no longer exists")));
        QCOMPARE(run(*state, "held = nil collectgarbage()"), QString());
        // The state closes with a parent and its child both owned by Lua.
    }

    void connectAndEmitSignal_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected");
        const char *setup = "class 'Sender' (Object)\n"
                            "function Sender:__init() Object.__init(self) end\n"
                            "function Sender:mySignal() end\n"
                            "function Sender:onClick(...) note('onClick', ...) end\n"
                            "s = Sender()\n";
        // Puts the Sender class and the global s in front of each row's code. The expected list is
        // compared with the whole of notes, so an extra call fails a row just as a missing one
        // does.
        auto row = [&](const char *name, const char *code, QStringList expected) {
            QTest::newRow(name) << QString::fromUtf8(setup) + QString::fromUtf8(code) << expected;
        };
        row("int", "connect(s, 'mySignal(int)', note) emit_signal(s, 'mySignal(int)', 5)", {"5"});
        row("fraction and spaces", "connect(s, 'mySignal(int)', note) emit_signal(s, 'mySignal( int )', 5.7)", {"5"});
        // A string is not turned into an int, although Lua's own arithmetic would do so. As with
        // too many values below, the handler is not called and the script gets no error, so the
        // expected list is empty.
        row("string to int", "connect(s, 'mySignal(int)', note) emit_signal(s, 'mySignal(int)', '5')", {});
        row("too many values", "connect(s, 'mySignal(int)', note) emit_signal(s, 'mySignal(int)', 5, 6)", {});
        row("string", "connect(s, 'mySignal(QString)', note) emit_signal(s, 'mySignal(QString)', 'héllo')", {"héllo"});
        row("no value", "connect(s, 'mySignal()', function() note('none') end) emit_signal(s, 'mySignal()')", {"none"});
        // Emitting a signal nobody connected, or passing nil for the signal, does nothing; the
        // final note shows that the script went on.
        row("never connected", "emit_signal(s, 'other()') emit_signal(s, nil) note('quiet')", {"quiet"});
        // The second connect for the same signature replaces the function but still adds a
        // connection. One emission therefore makes two calls, both to the later function: g and g,
        // not f and g.
        row("callback replaced", "connect(s, 'mySignal()', function() note('f') end)"
                                 "connect(s, 'mySignal()', function() note('g') end) emit_signal(s, 'mySignal()')",
            {"g", "g"});
        row("table with object and method", "connect(s, 'mySignal(int)', { s, 'onClick' }) emit_signal(s, 'mySignal(int)', 3)",
            {"onClick 3"});
        // The object and the function may stand in the table in either order. The function gets
        // the object first and the signal's value after it.
        row("table with object and function",
            "connect(s, 'mySignal(int)', { function(o, v) note(o == s, v) end, s }) emit_signal(s, 'mySignal(int)', 4)",
            {"true 4"});
        // A table without an object is passed over without an error; only the note that follows
        // the emission is reported.
        row("table without object", "connect(s, 'mySignal(int)', { note }) emit_signal(s, 'mySignal(int)', 4) note('x')",
            {"x"});
        row("Lua signal to Lua method", "r = Sender() connect(s, 'mySignal(int)', r, 'onClick(int)')"
                                        "emit_signal(s, 'mySignal(int)', 7)",
            {"onClick 7"});
        row("Qt signal to Lua method", "connect(s, 'objectNameChanged(QString)', s, 'onClick(QString)') s.objectName = 'n'",
            {"onClick n"});
        row("Qt signal to Qt slot", "t = Timer() connect(s, 'destroyed()', t, 'stop()') note(t.isActive)", {"false"});
        row("Qt signal to Qt slot with a value",
            "a = Slider() b = Slider() connect(a, 'valueChanged(int)', b, 'setValue(int)') a.value = 7 note(b.value)",
            {"7"});
        // The box starts unchecked and toggled is emitted only on a change, so it has to be
        // checked first for the second assignment to send false. The widget starts enabled, so
        // "false" at the end can only come from the slot.
        row("Qt slot setting a property",
            "c = CheckBox() w = Widget() connect(c, 'toggled(bool)', w, 'setEnabled(bool)') c.checked = true "
            "c.checked = false note(w.enabled)",
            {"false"});
        row("Lua signal to Qt slot",
            "l = Label() connect(s, 'mySignal(QString)', l, 'setText(QString)') emit_signal(s, 'mySignal(QString)', 'hi')"
            "note(l.text)",
            {"hi"});
        // An error in a callback neither reaches emit_signal nor breaks the connection: the second
        // emission runs the callback again, hence two notes.
        row("callback error", "connect(s, 'mySignal()', function() note('before') error('boom') end)"
                              "emit_signal(s, 'mySignal()') emit_signal(s, 'mySignal()')",
            {"before", "before"});
        // A callback that is neither a function nor a table makes connect return false instead of
        // raising an error.
        row("number callback", "note(connect(s, 'mySignal()', 42))", {"false"});
    }

    void connectAndEmitSignal()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        auto state = freshState();
        // The run must come back without an error in every row, including those where a value is
        // refused or a callback fails.
        QCOMPARE(run(*state, code.toUtf8().constData()), QString());
        QCOMPARE(notes, expected);
    }

    // The cases where connect or emit_signal must raise an error. Only a part of each message is
    // compared, so text around that part, such as the position in the script, is free to change.
    void connectErrorsNameTheirCause_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("nil sender") << "connect(nil, 'objectNameChanged(QString)', print)" << "the sender is nil";
        QTest::newRow("unknown signal") << "connect(Object(), 'nosuch(int)', print)" << "member: nosuch not defined";
        QTest::newRow("member not function")
            << "class 'N' (Object) function N:__init() Object.__init(self) end N.sig = 1 connect(N(), 'sig()', print)"
            << "member: sig is not function";
        QTest::newRow("plain table receiver") << "connect(Object(), 'destroyed()', {}, 'x()')" << "No matching overload";
        QTest::newRow("nil object to emit") << "emit_signal(nil, 'x()')" << "the object is nil";
        // Qt itself knows deleteLater() as a slot of every QObject. connect must still refuse it,
        // because it looks for a member of that name that scripts can call.
        QTest::newRow("Qt slot no script may call")
            << "connect(Object(), 'destroyed()', Object(), 'deleteLater()')"
            << "script:1: connect: the slot deleteLater() has no member of its name that scripts may call";
        // One connection more than the limit: the first 100 are accepted and the 101st raises the
        // error.
        QTest::newRow("one signal to one handler too often")
            << "local o = Object() for i = 1, 101 do connect(o, 'objectNameChanged(QString)', print) end"
            << "connect: objectNameChanged(QString) is connected to its handler 100 times already";
    }

    void connectErrorsNameTheirCause()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        auto state = freshState();
        const QString message = run(*state, code.toUtf8().constData());
        QVERIFY2(message.contains(error), qPrintable(message));
    }

    // A Qt slot reached through connect runs the bound member of its name as
    // the script's own call would, with its checks and bounds; chains of
    // slots and repeated connections are bounded; what Qt or the program
    // made for itself stays out of reach. reported: the start of the error
    // a handler's call reports, empty when none.
    void connectedQtSlotsKeepTheirMembersRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reported");
        // The event loop runs a while, deferred deletes included.
        const QString wait = QStringLiteral(
            "local function wait() local d = Dialog(); Timer.singleShot(30, function() d:close() end); d:exec() end\n");
        // Each click emits clicked, which clicks again, so the chain would never end by itself. It
        // stops at 32 nested calls, and the error is reported as a message while the script itself
        // runs to its end.
        QTest::newRow("a slot clicking its own button")
            << QStringLiteral("local b = PushButton('x')\nconnect(b, 'clicked()', b, 'click()')\nb:click()\n")
            << QStringLiteral("script:2: signals and the slots they call nest at most 32 deep: click was not called");
        QTest::newRow("a handler clicking its own button")
            << QStringLiteral("local b = PushButton('x')\nconnect(b, 'clicked()', function() b:click() end)\nb:click()\n")
            << QStringLiteral("script:2: signals and the slots they call nest at most 32 deep: the handler of clicked was not");
        // The connect has to be refused. The click and the first wait give a deferred delete the
        // time to happen if it was not, and the 100 lines in a small window then make the edit use
        // its scroll bar.
        QTest::newRow("a text edit's scroll bar freed")
            << wait
                   + "local te = TextEdit(); te:show(); local b = PushButton('x')\n"
                     "local ok, err = pcall(connect, b, 'clicked()', te.verticalScrollBar, 'deleteLater()')\n"
                     "b:click(); wait(); te.plainText = string.rep('line\\n', 100); te:resize(200, 100); wait()\n"
                     "assert(not ok and err:find('the slot deleteLater() has no member', 1, true), tostring(err))\n"
            << QString();
        QTest::newRow("a combo box's line edit freed")
            << wait
                   + "local c = ComboBox(); c.editable = true; c:show(); local b = PushButton('x')\n"
                     "local ok, err = pcall(connect, b, 'clicked()', c.lineEdit, 'deleteLater()')\n"
                     "b:click(); wait(); c:setFocus(); c.editText = 'x'; wait()\n"
                     "assert(not ok and err:find('the slot deleteLater() has no member', 1, true), tostring(err))\n"
            << QString();
        // The parent of an event filter belongs to the program, so the script must read it as nil.
        // The connect then fails for want of a receiver.
        QTest::newRow("the state's own scope")
            << wait
                   + "local scope = Event.filter(function() return false end).parent\n"
                     "local b = PushButton('x')\n"
                     "local ok, err = pcall(connect, b, 'clicked()', scope, 'deleteLater()')\n"
                     "b:click(); wait()\n"
                     "assert(scope == nil and err:find('the receiver is nil', 1, true), tostring(err))\n"
            << QString();
        // The loop stops at its 101st connect, which leaves 100 connections. Setting the text
        // calls appendPlainText through them with a line of 32767 characters, over the limit of
        // 20000, so every call is refused and the editor stays empty.
        QTest::newRow("one text asked of an editor 20000 times")
            << QStringLiteral(
                   "local le = LineEdit(); local te = PlainTextEdit()\n"
                   "local ok, err = pcall(function()\n"
                   "  for i = 1, 20000 do connect(le, 'textChanged(QString)', te, 'appendPlainText(QString)') end\n"
                   "end)\n"
                   "le.text = string.rep('x', 32767)\n"
                   "assert(not ok and err:find('textChanged(QString) is connected to appendPlainText(QString) 100 times', 1, true),"
                   " tostring(err))\n"
                   "assert(te.plainText == '', #te.plainText)\n")
            << QStringLiteral("script:3: PlainTextEdit: appendPlainText has a line longer than 20000 characters");
        // Each piece the line edit takes is judged; the whole it makes of
        // them is the label's to judge.
        QTest::newRow("a label's text a line edit assembled")
            << QStringLiteral(
                   "local le = LineEdit(); local l = Label()\n"
                   "connect(le, 'textChanged(QString)', l, 'setText(QString)')\n"
                   "local open = '<table><tr><td>'\n"
                   "le.text = string.rep(open, 10); le:selectAll(); le:copy(); le:deselect(); le:paste(); le:paste()\n"
                   "assert(le.text == string.rep(open, 30), le.text)\n"
                   "l:adjustSize()\n"
                   "assert(l.text == string.rep(open, 10), l.text)\n"
                   "assert(not pcall(function() l.text = le.text end))\n")
            << QStringLiteral("script:2: Label: text has HTML tables nested too deep to lay out (20 deep");
    }

    void connectedQtSlotsKeepTheirMembersRules()
    {
        QFETCH(QString, code);
        QFETCH(QString, reported);
        // The messages are kept for the whole program, so what an earlier test left there would be
        // counted as an error of this row.
        scriptMessages().clear();
        auto state = freshState();
        const QString result = run(*state, code.toUtf8().constData());
        settle(30);
        QStringList errors;
        for (int row = 0; row < scriptMessages().rowCount(); ++row)
            if (scriptMessages().at(row).kind == QMessage::Error)
                errors << scriptMessages().at(row).text;
        // Checked first because the rows put their own assertions in the script; a failed one
        // arrives here as the result, with the reported errors added to explain it.
        QVERIFY2(result.isEmpty(), qPrintable(result + QLatin1Char('\n') + errors.join(QLatin1Char('\n'))));
        // Without an expected text there may be no error at all. Otherwise only the first one is
        // compared. In the label row, for instance, the first paste makes 10 nested tables into 20
        // and reports "20 deep", and the second paste makes them 30.
        if (reported.isEmpty())
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        else
            QVERIFY2(!errors.isEmpty() && errors.first().startsWith(QStringLiteral("Error in a handler: ") + reported),
                     qPrintable(errors.join(QLatin1Char('\n'))));
        // Closed before the messages are cleared, so that nothing reported during the closing
        // stays behind for the next test.
        state.reset();
        scriptMessages().clear();
    }

    // The bound on a chain's depth is the chain's: a dialog a handler runs
    // at the chain's last allowed level begins a count of its own, so its
    // single shot and its button's handler run inside it. The person's act
    // comes in ticks of the test's own timer; a dialog nobody answered is
    // rejected after many of them, and the script then fails.
    void chainsCountAgainInsideTheirDialogs_data()
    {
        // The first column is the Lua line that closes the dialog, put in place of %1 in the
        // script; the second tells whether the timer also clicks the button.
        QTest::addColumn<QString>("closing");
        QTest::addColumn<bool>("click");
        QTest::newRow("its own single shot accepts it")
            << "Timer.singleShot(5, function() note('shot'); d:accept() end)" << false;
        QTest::newRow("its button's handler accepts it, on the user's click")
            << "b.clicked = function() note('clicked'); d:accept() end" << true;
    }
    void chainsCountAgainInsideTheirDialogs()
    {
        QFETCH(QString, closing);
        QFETCH(bool, click);
        scriptMessages().clear();
        notes.clear();
        // Counts only the timeouts at which a modal dialog is open, so the count starts with the
        // dialog and not with the script.
        int ticks = 0;
        QTimer person;
        person.setInterval(20);
        connect(&person, &QTimer::timeout, &person, [&ticks, click] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The way out of a dialog that nothing closed: after 200 ticks of 20 ms, about four
            // seconds, it is rejected. The script then notes "result 0", and the comparison with
            // "result 1" fails instead of the test hanging.
            if (++ticks > 200) {
                dialog->reject();
                return;
            }
            auto *button = dialog->findChild<QPushButton *>();
            // Clicks exactly once, at the second tick, when the dialog's own event loop is already
            // running.
            if (click && button && ticks == 2)
                QTest::mouseClick(button, Qt::LeftButton);
        });
        person.start();
        auto state = freshState();
        // Setting the first slider passes the value along 31 connections, and the handler of the
        // 32nd slider is call number 32, the deepest one allowed. If the dialog's handlers went on
        // with that count, the next call would be refused and the dialog would stay open.
        const QString code = QStringLiteral(
                                 "local sliders = {}\n"
                                 "for i = 1, 32 do sliders[i] = Slider() end\n"
                                 "for i = 1, 31 do connect(sliders[i], 'valueChanged(int)', sliders[i + 1], 'setValue(int)') end\n"
                                 "sliders[32].valueChanged = function(v)\n"
                                 "  local d = Dialog(); local b = PushButton('b', d)\n"
                                 "  %1\n"
                                 "  note('result ' .. d:exec())\n"
                                 "end\n"
                                 "sliders[1].value = 5\n")
                                 .arg(closing);
        const QString result = run(*state, code.toUtf8().constData());
        person.stop();
        QCOMPARE(result, QString());
        // The handler's note comes before the result, since exec() returns only after accept().
        // The 1 is QDialog::Accepted, which rules out the rejection by the timer.
        QCOMPARE(notes, (QStringList{click ? QStringLiteral("clicked") : QStringLiteral("shot"), QStringLiteral("result 1")}));
        QStringList errors;
        for (int row = 0; row < scriptMessages().rowCount(); ++row)
            errors << scriptMessages().at(row).text;
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        state.reset();
        scriptMessages().clear();
    }

    // Chains nested in one another through a dialog and its single shot
    // share the bound of the program's stack (Lua's count of nested calls):
    // a second 31-deep chain begun inside a 31-deep one ends, or stops at
    // that bound with "C stack overflow", reported as a handler's error; the
    // single shot that began it does its own work (closing the dialog).
    void chainsOfTheirOwnShareTheStacksBound()
    {
        scriptMessages().clear();
        notes.clear();
        auto state = freshState();
        // chain(31) makes 30 connections and one final handler, so each chain by itself stays
        // below the limit of 32. The second one starts from the single shot, inside the dialog of
        // the first, and both are then on the program's stack at once.
        const QString result = run(*state,
                                   "local function chain(length, last)\n"
                                   "  local sliders = {}\n"
                                   "  for i = 1, length do sliders[i] = Slider() end\n"
                                   "  for i = 1, length - 1 do\n"
                                   "    connect(sliders[i], 'valueChanged(int)', sliders[i + 1], 'setValue(int)')\n"
                                   "  end\n"
                                   "  sliders[length].valueChanged = last\n"
                                   "  sliders[1].value = 5\n"
                                   "end\n"
                                   "chain(31, function()\n"
                                   "  local d = Dialog()\n"
                                   "  Timer.singleShot(0, function()\n"
                                   "    chain(31, function(v) note('second chain ends at ' .. v) end)\n"
                                   "    note('shot done'); d:accept()\n"
                                   "  end)\n"
                                   "  note('result ' .. d:exec())\n"
                                   "end)\n");
        QCOMPARE(result, QString());
        // The second chain ends, or meets the bound where the stack the
        // run started with (the program's frames under it) leaves it.
        QStringList errors;
        for (int row = 0; row < scriptMessages().rowCount(); ++row)
            errors << scriptMessages().at(row).text;
        // The 5 is the value set on the first slider, passed along unchanged to the last.
        const bool ended = notes.contains(QStringLiteral("second chain ends at 5"));
        // The != between the two conditions demands exactly one of them: the chain reached its
        // end, or the overflow was reported. Both together, or neither, fail the test.
        QVERIFY2(ended != errors.join(QLatin1Char('\n')).contains(QLatin1String("C stack overflow")),
                 qPrintable(errors.join(QLatin1Char('\n')).left(2000)));
        // Removes the one note that may or may not be there, so that a single comparison covers
        // both outcomes. "shot done" must follow in either case, because the overflow is reported
        // by a handler and not raised through chain().
        notes.removeAll(QStringLiteral("second chain ends at 5"));
        QCOMPARE(notes, (QStringList{QStringLiteral("shot done"), QStringLiteral("result 1")}));
        state.reset();
        scriptMessages().clear();
    }

    // Chains nested in dialogs nested in chains, without end (a single shot
    // is the first call of its chain): Lua's bound on nested calls ends
    // them with an error, reported as a handler's, and every dialog closes.
    void chainsNestedInDialogsEndInAnError()
    {
        scriptMessages().clear();
        QTimer person;
        // Every half second this rejects whatever dialog is open, so that one whose single shot
        // failed before it could call accept() does not hold up the test for good.
        person.setInterval(500);
        connect(&person, &QTimer::timeout, &person, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        person.start();
        auto state = freshState();
        // Each level's last handler opens a dialog, and that dialog's single shot starts the next
        // chain, without a stopping condition in the script. The inner chains have 31 sliders
        // because the single shot counts as the first call: 1 + 30 slots + 1 handler is 32.
        const QString result = run(*state,
                                   "levels = 0\n"
                                   "local function chain(length)\n"
                                   "  local sliders = {}\n"
                                   "  for i = 1, length do sliders[i] = Slider() end\n"
                                   "  for i = 1, length - 1 do connect(sliders[i], 'valueChanged(int)', sliders[i + 1], 'setValue(int)') end\n"
                                   "  sliders[length].valueChanged = function()\n"
                                   "    levels = levels + 1\n"
                                   "    local d = Dialog()\n"
                                   "    Timer.singleShot(0, function() d:accept(); chain(31) end)\n"
                                   "    d:exec()\n"
                                   "  end\n"
                                   "  sliders[1].value = 5\n"
                                   "end\n"
                                   "chain(32)\n");
        person.stop();
        QCOMPARE(result, QString());
        QVERIFY(!QApplication::activeModalWidget());
        // More than one level shows that the chains did nest through a dialog, and that the error
        // was not met in the first chain already.
        QVERIFY(globalString(*state, "levels").toInt() > 1);
        QStringList errors;
        for (int row = 0; row < scriptMessages().rowCount(); ++row)
            errors << scriptMessages().at(row).text;
        QVERIFY2(errors.join(QLatin1Char('\n')).contains(QLatin1String("stack overflow")),
                 qPrintable(errors.join(QLatin1Char('\n')).left(2000)));
        state.reset();
        scriptMessages().clear();
    }

    // The target is a plain QObject declared before the state, so it outlives the filters on it.
    // Both filters sit on the same object, and each must see only events of its own class: the key
    // press adds no mouse note and the mouse press no key note.
    void eventFiltersAndEventFields()
    {
        QObject target;
        auto state = freshState();
        setGlobal(*state, "w", &target);
        QCOMPARE(run(*state, R"(
w:installEventFilter(KeyEvent.filter(function(watched, e)
  note(watched == w, e.type, e.key, e.text, e.count, e.autoRepeat, e.modifiers)
  kept = e
  return e.key == 65
end))
w:installEventFilter(MouseEvent.filter({ w, function(o, watched, e) note('mouse', e.type, e.x, e.y, e.pos.x, e.button) end }))
)"),
                 QString());
        QKeyEvent keyA(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
        // sendEvent() returns true because the filter does: e.key is 65, the value of Qt::Key_A.
        QVERIFY(QCoreApplication::sendEvent(&target, &keyA));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), QPointF(13, 14), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &press);
        // 6 and 2 are the types of a key press and a mouse press, and 33554432 is
        // Qt::ShiftModifier. The mouse position is the local one, 3 and 4, not the global 13 and
        // 14.
        QCOMPARE(notes, (QStringList{QStringLiteral("true 6 65 A 1 false 33554432"), QStringLiteral("mouse 2 3 4 3 1")}));
        // An event lives for its delivery only.
        QVERIFY(run(*state, "return kept.key").contains(QLatin1String("object no longer exists")));

        QCOMPARE(run(*state, R"(
e = Event() f = Event(12)
note(e.type, f.type, e.accepted) e:ignore() note(e.accepted)
ticks = 0
id = w:startTimer(1)
w.eventFilter = TimerEvent.filter(function(o, e) if e.timerId == id then ticks = ticks + 1 end return true end)
)"),
                 QString());
        // The first two notes belong to the key and mouse events above. A new event starts out
        // accepted, and ignore() clears that.
        QCOMPARE(notes.mid(2), (QStringList{QStringLiteral("0 12 true"), QStringLiteral("false")}));
        QTRY_VERIFY(globalString(*state, "ticks").toInt() > 0);
    }

    // A Lua error inside a filter lets the event pass and is raised by the
    // bound call that led to the event.
    void filterErrorIsRaisedByTheBoundCall()
    {
        auto state = freshState();
        // Type 170 is QEvent::DynamicPropertyChange, which setProperty sends once it has stored a
        // dynamic property. The error thus comes up inside a call the script made, and that call
        // raises it. The filter on q returns a number instead of a boolean, which must not raise
        // an error.
        QCOMPARE(run(*state, R"(
o = Object()
o.eventFilter = function(w, e) if e.type == 170 then error('filter failed') end return false end
ok, err = pcall(function() o:setProperty('dynamic', 1) end)
after = o:property('dynamic')
q = Object()
q.eventFilter = function() return 5 end
q:setProperty('dynamic', 2)
)"),
                 QString());
        QCOMPARE(globalString(*state, "ok"), QStringLiteral("false"));
        QVERIFY(globalString(*state, "err").contains(QLatin1String("filter failed")));
        // The property holds its new value although the call raised an error.
        QCOMPARE(globalString(*state, "after"), QStringLiteral("1"));
    }

    // An error no call raises again (a signal's handler, a single shot, a
    // filter the event loop ran) leaves the code that led there alone and is
    // added to the script messages with its line, once per distinct message.
    void lostHandlerErrorsAreReported_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reported");
        // Two assignments give two different texts, "slot x" and "slot y", which count as distinct
        // messages. Only the first is compared.
        QTest::newRow("slot") << QStringLiteral("o = Object()\n"
                                                "connect(o, 'objectNameChanged(QString)', function(n) error('slot ' .. n) end)\n"
                                                "o.objectName = 'x'\no.objectName = 'y'\nafter = o.objectName")
                              << QStringLiteral("script:2: slot x");
        QTest::newRow("bound call in a slot") << QStringLiteral("o = Object()\n"
                                                                "connect(o, 'objectNameChanged(QString)', function()\n"
                                                                "  local r = Rect(1, 2, 3)\nend)\n"
                                                                "o.objectName = 'x'\nafter = 'y'")
                                              << QStringLiteral("script:3: No matching overload found, candidates:\n  Rect(");
        QTest::newRow("single shot") << QStringLiteral("Timer.singleShot(0, function() error('shot failed') end)\n"
                                                       "after = 'y'")
                                     << QStringLiteral("script:1: shot failed");
        QTest::newRow("filter run by the event loop")
            << QStringLiteral("t = Timer()\nt.interval = 1\n"
                              "t.eventFilter = function(w, e) error('filter failed') end\nt:start()\nafter = 'y'")
            << QStringLiteral("script:3: filter failed");
    }

    void lostHandlerErrorsAreReported()
    {
        QFETCH(QString, code);
        QFETCH(QString, reported);
        scriptMessages().clear();
        auto state = freshState();
        QCOMPARE(run(*state, code.toUtf8().constData()), QString());
        // The last line of each script sets or reads this value, so "y" shows that the handler's
        // error did not cut the script short.
        QCOMPARE(globalString(*state, "after"), QStringLiteral("y"));
        QTRY_VERIFY(scriptMessages().rowCount() > 0);
        // Lets the 1 ms timer of the filter row fail many more times before the messages are
        // searched for repeats.
        settle(30);
        const QMessage first = scriptMessages().at(0);
        QCOMPARE(first.kind, QMessage::Error);
        QVERIFY2(first.text.startsWith(QStringLiteral("Error in a handler: ") + reported), qPrintable(first.text));
        // A filter on a running timer fails at every tick: said once.
        for (int row = 1; row < scriptMessages().rowCount(); ++row)
            QVERIFY(scriptMessages().at(row).text != first.text);
        state.reset();
        scriptMessages().clear();
    }

    // The single shots are due at once but wait for the event loop, so "once" comes after
    // everything the script notes itself. The repeating timer stops itself from within its own
    // handler at the third tick.
    void timers()
    {
        auto state = freshState();
        QCOMPARE(run(*state, R"(
Timer.singleShot(0, function() note('once') end)
Timer.singleShot(0, function() error('ignored') end)
t = Timer()
note(t.timeout, t.isActive)
count = 0
t.timeout = function() count = count + 1 if count == 3 then t:stop() end end
t.interval = 1
t:start()
note(type(t.timeout), t.isActive)
c = Timer(t) note(c.parent == t) d = Timer(nil) note(d.parent)
)"),
                 QString());
        QTRY_COMPARE(globalString(*state, "count"), QStringLiteral("3"));
        settle(10);
        QCOMPARE(notes, (QStringList{"nil false", "function true", "true", "nil", "once"}));
        // isActive only reports the timer's state; a script that assigns to it gets an error, and
        // start and stop remain the way to change it.
        QVERIFY(run(*state, "t.isActive = true").contains(QLatin1String("read only")));
    }

    // A filter starting a timer at each timer event doubled the timers until
    // Qt took minutes to walk its lists of them: a state runs a bounded number
    // at once, a stopped or deleted one frees its place, and those still
    // running stop when the state closes, on objects outliving it too.
    void objectTimersAreBounded()
    {
        QObject survivor;
        auto state = freshState();
        setGlobal(*state, "s", &survivor);
        // Type 1 is QEvent::Timer. Every tick starts one more timer, so their number keeps growing
        // until startTimer refuses. The pcall keeps the refusal out of the filter's own result,
        // and the first error text is kept in refused.
        QCOMPARE(run(*state, R"(
o = Object()
started = 1
o.eventFilter = function(w, e)
  if e.type == 1 then
    local ok, err = pcall(function() return o:startTimer(1) end)
    if ok then started = started + 1 elseif not refused then refused = err end
  end
  return false
end
o:startTimer(1)
)"),
                 QString());
        QTRY_VERIFY(globalString(*state, "refused") != QLatin1String("nil"));
        QVERIFY2(globalString(*state, "refused").contains(QStringLiteral("startTimer: at most %1 timers run at once").arg(luaMostTimers)),
                 qPrintable(globalString(*state, "refused")));
        // The count starts at 1 for the timer started outside the filter, so it must equal the
        // limit exactly.
        QCOMPARE(globalString(*state, "started"), QString::number(luaMostTimers));

        // Collecting o deletes it and must free all its places, or the 1,000 new timers would not
        // fit. The loop fills the limit exactly and the next call must fail, so the literal 1000
        // has to follow luaMostTimers if that changes. The long interval keeps these timers from
        // firing during the test.
        QCOMPARE(run(*state, R"(
o = nil collectgarbage() collectgarbage()
ids = {}
for i = 1, 1000 do ids[i] = s:startTimer(60000) end
local ok, err = pcall(s.startTimer, s, 60000)
assert(not ok and err:find('at most'), err)
s:killTimer(ids[1])
assert(s:startTimer(60000) > 0)
)"),
                 QString());
        // One timer was stopped and one started since the limit was reached, so Qt must again have
        // exactly the full number registered on the object.
        QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&survivor).size(), luaMostTimers);
        state.reset();
        // The object is still alive here, so its timers are gone because the state stopped them
        // and not because the object was deleted.
        QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(&survivor).isEmpty());
    }

    // Keys of every kind, matched ignoring case, in the same order in every
    // state whatever the table's traversal.
    void propertyTables()
    {
        // Lua may traverse the same table in a different order in another state, so a single run
        // could pass by luck. Twenty fresh states make a dependence on that order show up.
        for (int run = 0; run < 20; ++run) {
            auto state = freshState();
            luabind::module(state->state())[bindProbe()];
            // The loop variable run hides the helper of that name, hence the leading colons. The
            // tables mix good entries with ones that must be passed over without an error: an
            // array entry, an unknown key, and a number given for a point.
            QCOMPARE(::run(*state, R"(
p = Probe{ visible = true, value = 200, maximum = 255, minimum = 0, TITLE = 'caption', 'array entry',
           enabled = 1, x = 10.9, windowOpacity = 0.5, handler = 7, origin = 3, unknown = 'x' }
same = p{ x = -2.5, enabled = false, title = 5 } == p
q = Probe{} r = Probe(nil)
)"),
                     QString());
            Probe *p = probeNamed(*state, "p");
            QVERIFY(p);
            // 200 is above the starting maximum of 99, so it is kept only if maximum = 255 was
            // applied before value.
            QCOMPARE(p->value, 200);
            QCOMPARE(p->order, (QStringList{"minimum", "maximum", "value", "visible"}));
            // TITLE found the title property despite its case, and the later title = 5 was passed
            // over because a number is not taken for a string.
            QCOMPARE(p->title, QStringLiteral("caption"));
            // -2.5 is cut towards zero; rounding down would give -3.
            QCOMPARE(p->x, -2);
            QCOMPARE(p->enabled, false);
            QCOMPARE(p->opacity, 0.5);
            QCOMPARE(p->handlerTypes, QStringList{"number"});
            QCOMPARE(globalString(*state, "same"), QStringLiteral("true"));
            QVERIFY(probeNamed(*state, "q"));
        }
    }

    void globals_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("value");
        // The colour is one unsigned number with alpha in the top byte: 255 * 16777216 + 1 * 65536
        // + 2 * 256 + 3 = 4278256131. In the next row 256 keeps only its low byte, 0, which leaves
        // plain opaque black.
        QTest::newRow("rgb") << "rgb(1, 2, 3)" << "4278256131";
        QTest::newRow("rgb wraps") << "rgb(256, 0, 0)" << "4278190080";
        QTest::newRow("rgba") << "rgba(1, 2, 3, 4)" << "67174915";
        QTest::newRow("channels") << "red(rgb(1, 2, 3)) .. green(rgb(1, 2, 3)) .. blue(rgb(1, 2, 3)) .. alpha(rgb(1, 2, 3))"
                                  << "123255";
        QTest::newRow("bit_and") << "bit_and(4294967295, 255)" << "255";
        // The bit functions return a signed 32-bit result, so 2147483648, which has only the top
        // bit set, comes back negative.
        QTest::newRow("bit_or") << "bit_or(2147483648, 0)" << "-2147483648";
        QTest::newRow("bit_xor") << "bit_xor(5, 3)" << "6";
        QTest::newRow("bit_and fraction") << "bit_and(7.9, 3)" << "3";
        // toString ends at the first 0 byte, so {72, 0, 105} gives "H" alone.
        QTest::newRow("bytes") << "table.concat(fromString('Hi'), ',') .. toString({72, 0, 105})" << "72,105H";
        QTest::newRow("base64") << "toString(fromBase64(toBase64(fromString('Zandrel'))))" << "Zandrel";
        // Bytes come out signed: 195 becomes 195 - 256 = -61, and 169 becomes -87.
        QTest::newRow("utf8 bytes") << "table.concat(fromString('\\195\\169'), ',')" << "-61,-87";
    }

    void globals()
    {
        QFETCH(QString, expression);
        QFETCH(QString, value);
        auto state = freshState();
        QCOMPARE(run(*state, ("result = " + expression.toUtf8()).constData()), QString());
        QCOMPARE(globalString(*state, "result"), value);
        // Numbers written as strings are refused here too, and the error is the one for a call
        // that fits no overload.
        QVERIFY(run(*state, "bit_and('1', 1)").contains(QLatin1String("No matching overload")));
    }
};

// The tests open dialogs and create sliders and buttons, so they need the QApplication this macro
// sets up in a build with Qt Widgets.
QTEST_MAIN(TestQtBinding)
#include "tst_qtbinding.moc"
