// What no script may do to the program: take memory past its state's budget
// outside Lua (images, table cells, items, texts, objects), make an image
// past the pixel limit through any member, spend minutes in one C++ call,
// or reach the toolkit's int arithmetic with extreme numbers. Each snippet must end in a Lua error or run through, the
// program living on (under the sanitizers, no report either).

#include "core/qmessages.h"
#include "engine/qluaboundcallobserver.h"
#include "engine/qscriptstate.h"
#include "qtobjects/qluaobjects.h"
#include "reference/qscriptreflection.h"
#include "luasnippet.h"
#include "scriptedprompt.h"
#include "watchdoginterval.h"
#include "values/qluadocumentcost.h"
#include "values/qluaheldvalues.h"
#include "values/qluamemory.h"
#include "values/qluastatetoken.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <lua.hpp>

#ifdef __SANITIZE_ADDRESS__
// The address sanitizer's own count (its allocator replaces malloc's).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// The bytes the process's heap holds now.
qint64 heapBytes()
{
#ifdef __SANITIZE_ADDRESS__
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// The bound functions called since the set was last cleared, as the one
// entry of the binding's calls sees them (noteBoundCall watches it).
QSet<const void *> &boundCalls()
{
    static QSet<const void *> calls;
    return calls;
}
void noteBoundCall(lua_State *, const void *function)
{
    boundCalls().insert(function);
}

// A small budget keeps the memory cases fast and lean.
constexpr qint64 testBudget = qint64(64) << 20;

// Hides every window after 20 s, so that a case whose window a fault left
// waiting still ends; isActive() is false once it has.
class WindowCloser
{
public:
    WindowCloser()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                widget->hide();
        });
        m_timer.start(20000);
    }
    bool isActive() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// The numbers every coordinate member meets: Lua numbers are doubles.
const char extremeValues[] = R"(
local values = {-2147483648, 2147483647, 2^31, -2^31, 2^53, -2^53, 1e300, -1e300, 0/0, math.huge, -math.huge}
)";

// Through a volatile pointer: the compiler may not drop a block it sees
// unused.
void *(*volatile allocateBlock)(size_t) = std::malloc;

// Blocks a script took with grab(bytes): heap no charge knows of.
std::vector<void *> &grabbed()
{
    static std::vector<void *> blocks;
    return blocks;
}
int grab(lua_State *L)
{
    const size_t size = size_t(luaL_checknumber(L, 1));
    char *block = static_cast<char *>(allocateBlock(size));
    if (block) {
        std::memset(block, 1, size);
        grabbed().push_back(block);
    }
    return 0;
}
int release(lua_State *)
{
    for (void *block : grabbed())
        std::free(block);
    grabbed().clear();
    return 0;
}
// As a message handler of xpcall: lets the blocks go where the error is
// raised, before any instruction of the script could meet the full heap
// again, and keeps the message.
int releaseKeepingMessage(lua_State *L)
{
    lua_settop(L, 1);
    release(L);
    return 1;
}

// Whether the Lua of state is inside a bound call now (a C function at the
// top of its stack), not at one of the script's own instructions.
bool insideABoundCall(QScriptState &state)
{
    lua_Debug frame;
    return lua_getstack(state.state(), 0, &frame) && lua_getinfo(state.state(), "S", &frame)
           && std::strcmp(frame.what, "C") == 0;
}

// Answers the watchdog's questions about state's run: stop when asked inside
// a bound call, go on when asked at one of the script's own instructions (a
// busy machine may hold a script back that long before its call starts).
// count is read at the stop into *countWhenStopped.
void stopInsideTheCall(ScriptedPrompt &prompt, QScriptState &state, std::function<int()> count, int *countWhenStopped)
{
    prompt.answers.clear();
    prompt.onQuestion = [&prompt, &state, count, countWhenStopped](const ScriptedPrompt::Shown &) {
        const bool inside = insideABoundCall(state);
        prompt.answers = {inside ? QUserPrompt::Yes : QUserPrompt::No};
        if (inside)
            *countWhenStopped = count();
    };
}

// Sets the global t of state to a list of 400000 entries, made through the C
// API outside any run of the state: no work of the script's clock, so that
// the first question of a short interval comes inside the call that reads
// it. named: keys "name1" ... with numbers as values; else the texts 'x'.
void setLongList(QScriptState &state, bool named)
{
    lua_State *L = state.state();
    constexpr int entries = 400000;
    lua_createtable(L, named ? 0 : entries, named ? entries : 0);
    for (int i = 1; i <= entries; ++i) {
        if (named) {
            lua_pushstring(L, ("name" + QByteArray::number(i)).constData());
            lua_pushinteger(L, i);
            lua_rawset(L, -3);
        } else {
            lua_pushliteral(L, "x");
            lua_rawseti(L, -2, i);
        }
    }
    lua_setglobal(L, "t");
}

} // namespace

class TestScriptLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QScriptState::setMemoryBudget(testBudget); }
    void cleanupTestCase() { QScriptState::setMemoryBudget(0); }

    // Memory held outside Lua counts against the budget: past it the call
    // raises "not enough memory" and the state goes on; what was let go is
    // given back.
    void memory_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");

        QTest::newRow("images kept") << QStringLiteral(
            "local t = {} for i = 1, 40 do t[i] = Image(2048, 2048, 5) end") << QStringLiteral("not enough memory");
        QTest::newRow("images let go") << QStringLiteral(
            "for i = 1, 12 do local im = Image(2048, 2048, 5) end") << QString();
        QTest::newRow("one image past the budget") << QStringLiteral(R"(
local ok, e = pcall(Image, 8000, 8000, 5)
assert(not ok and e:find("not enough memory"), e)
assert(Image(64, 64, 5).width == 64)
)") << QString();
        QTest::newRow("copies count") << QStringLiteral(
            "local a = Image(2048, 2048, 5) local t = {} for i = 1, 10 do t[i] = Image(a) end")
                                      << QStringLiteral("not enough memory");
        QTest::newRow("results count") << QStringLiteral(
            "local a = Image(2048, 2048, 5) local t = {} for i = 1, 10 do t[i] = a:mirrored() end")
                                       << QStringLiteral("not enough memory");
        QTest::newRow("converted results count") << QStringLiteral(
            "local a = Image(4096, 2048, 3) local t = {} for i = 1, 10 do t[i] = a:convertToFormat(5) end")
                                                 << QStringLiteral("not enough memory");
        QTest::newRow("painting an indexed image") << QStringLiteral(R"(
local a = Image(8192, 4096, 3)
a.colorTable = {0xff000000, 0xffffffff}
local p = Painter(a)
)") << QStringLiteral("not enough memory");
        QTest::newRow("table rows") << QStringLiteral("local t = TableWidget() t.rowCount = 1e7 t.columnCount = 1e4")
                                    << QStringLiteral("not enough memory");
        QTest::newRow("table columns after rows") << QStringLiteral(
            "local t = TableWidget() t.rowCount = 1e5 t.columnCount = 1e4") << QStringLiteral("not enough memory");
        QTest::newRow("table cells past int") << QStringLiteral("local t = TableWidget(100000, 100000)")
                                              << QStringLiteral("more than 2147483647 cells");
        QTest::newRow("table constructor keys") << QStringLiteral("local t = TableWidget{rowCount = 1e6, columnCount = 1e3}")
                                                << QStringLiteral("not enough memory");
        QTest::newRow("table shrunk gives back") << QStringLiteral(R"(
local t = TableWidget()
for i = 1, 3 do t.rowCount = 300000 t.rowCount = 0 end
local u = TableWidget(300000, 1)
assert(u.rowCount == 300000)
)") << QString();
        QTest::newRow("tables let go") << QStringLiteral(
            "for i = 1, 4 do local t = TableWidget() t.rowCount = 300000 end") << QString();
        QTest::newRow("inserted rows") << QStringLiteral(
            "local t = TableWidget(1, 400000) for i = 1, 100 do t:insertRow(0) end")
                                       << QStringLiteral("not enough memory");
        QTest::newRow("tree columns") << QStringLiteral("local t = TreeWidget() t.columnCount = 1e7")
                                      << QStringLiteral("not enough memory");
        QTest::newRow("list items") << QStringLiteral(
            "local l = ListWidget() local s = {} for i = 1, 300000 do s[i] = 'x' end l:addItems(s)")
                                    << QStringLiteral("not enough memory");

        // What Qt holds for a script's calls beyond pixels and cells, each
        // kept until its holder goes: texts are held as UTF-16, twice the
        // bytes of the Lua string that gave them.
        const QString big = QStringLiteral("local s = string.rep('x', 1000000) ");
        // Interface texts are at most 100000 characters: many of them.
        const QString bounded = QStringLiteral("local s = string.rep('x', 99990) ");
        QTest::newRow("item texts") << bounded + QStringLiteral(
            "local t = {} for i = 1, 600 do local it = ListWidgetItem() it.text = s .. i t[i] = it end")
                                    << QStringLiteral("not enough memory");
        QTest::newRow("item tool tips in a view") << bounded + QStringLiteral(
            "local l = TableWidget(1, 600) for i = 0, 599 do local it = TableWidgetItem() it.toolTip = s .. i l:setItem(0, i, it) end")
                                                  << QStringLiteral("not enough memory");
        QTest::newRow("item texts made with the item") << bounded + QStringLiteral(
            "local t = {} for i = 1, 600 do local l = ListWidget() l:addItem(s .. i) t[i] = l end")
                                                       << QStringLiteral("not enough memory");
        // The style paints a widget into an image of its whole size.
        QTest::newRow("render of a huge widget") << QStringLiteral(
            "local b = PushButton('x') b:setGeometry(-1, 5, 2^63, 2^53) b:render(Image(8, 8, 5))")
                                                 << QStringLiteral("not enough memory");
        QTest::newRow("tree item columns") << QStringLiteral("local it = TreeWidgetItem() it:setText(10000000, 'x')")
                                           << QStringLiteral("not enough memory");
        // Every display member of a tree item names a column; each is judged
        // before Qt grows the item to hold it (the item keeps its columns):
        // one and a half billion columns asked 64 GB of Qt at once.
        for (const char *call : {"setTextAlignment(1.5e9, 4)", "setCheckState(1.5e9, 2)",
                                 "setFont(1.5e9, Font())", "setTextColor(1.5e9, Color(1, 2, 3))",
                                 "setBackgroundColor(1.5e9, Color(1, 2, 3))"}) {
            QTest::addRow("tree item column through %s", call)
                << QStringLiteral("local it = TreeWidgetItem() local ok, err = pcall(function() it:%1 end)\n"
                                  "assert(it:columnCount() <= 1, it:columnCount()) error(err, 0)")
                       .arg(QLatin1String(call))
                << QStringLiteral("not enough memory");
        }
        QTest::newRow("item texts replaced give back") << bounded + QStringLiteral(
            "local it = ListWidgetItem() for i = 1, 400 do it.text = s .. i end") << QString();
        QTest::newRow("widget tool tips") << bounded + QStringLiteral(
            "local t = {} for i = 1, 600 do local w = Widget() w.toolTip = s .. i t[i] = w end")
                                          << QStringLiteral("not enough memory");
        QTest::newRow("button texts") << bounded + QStringLiteral(
            "local t = {} for i = 1, 600 do t[i] = PushButton() t[i].text = s .. i end")
                                      << QStringLiteral("not enough memory");
        QTest::newRow("text edit documents") << QStringLiteral(
            "local s = string.rep('xxxxxxxxxxxxxxx\\n', 10000) local t = {} for i = 1, 600 do local e = TextEdit() e:append(s .. i) t[i] = e end")
                                             << QStringLiteral("not enough memory");
        QTest::newRow("form row labels") << bounded + QStringLiteral(
            "local f = FormLayout() for i = 1, 600 do f:addRow(s .. i, Widget()) end")
                                         << QStringLiteral("not enough memory");
        QTest::newRow("widget texts replaced give back") << bounded + QStringLiteral(
            "local w = Widget() local e = TextEdit() local lines = string.rep('xxxxxxxxx\\n', 9999) "
            "for i = 1, 400 do w.windowTitle = s .. i e:setPlainText(lines .. i) end")
                                                         << QString();
        QTest::newRow("widgets let go give back") << bounded + QStringLiteral(
            "for i = 1, 400 do local w = Widget() w.toolTip = s .. i end") << QString();
        QTest::newRow("combo box entries") << bounded + QStringLiteral(
            "local t = {} for i = 1, 600 do local c = ComboBox() c:addItem(s .. i) t[i] = c end") << QStringLiteral("not enough memory");
        QTest::newRow("combo box entry lists") << bounded + QStringLiteral(
            "local t = {} for i = 1, 600 do local c = ComboBox() c:addItems({s .. i}) t[i] = c end") << QStringLiteral("not enough memory");
        QTest::newRow("combo box cleared gives back") << bounded + QStringLiteral(
            "local c = ComboBox() for i = 1, 400 do c:addItem(s .. i) c:clear() end") << QString();
        QTest::newRow("texture brushes") << QStringLiteral(
            "local t = {} for i = 1, 40 do t[i] = Brush(Image(1024, 1024, 5)) collectgarbage() end")
                                         << QStringLiteral("not enough memory");
        QTest::newRow("texture brushes in items") << QStringLiteral(
            "local t = {} for i = 1, 40 do local it = ListWidgetItem() it.background = Brush(Image(1024, 1024, 5)) t[i] = it collectgarbage() end")
                                                  << QStringLiteral("not enough memory");
        QTest::newRow("tiny images") << QStringLiteral(
            "local t = {} for i = 1, 300000 do t[i] = Image(1, 1, 5) end") << QStringLiteral("not enough memory");
        QTest::newRow("objects") << QStringLiteral("local t = {} for i = 1, 120000 do t[i] = Object() end")
                                 << QStringLiteral("not enough memory");
        QTest::newRow("widgets") << QStringLiteral("local t = {} for i = 1, 20000 do t[i] = Widget() end")
                                 << QStringLiteral("not enough memory");
        QTest::newRow("dynamic properties") << big + QStringLiteral(
            "local o = Object() for i = 1, 60 do o:setProperty('p' .. i, s .. i) end")
                                            << QStringLiteral("not enough memory");
        QTest::newRow("grid rows and columns") << QStringLiteral(
            "local t = {} for i = 1, 100 do local g = GridLayout() g:setRowStretch(9999, 1) g:setColumnStretch(9999, 1) t[i] = g end")
                                               << QStringLiteral("not enough memory");
    }
    void memory()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QScriptState state;
        verifySnippetResult(runSnippet(state, code), error);
        // The state lives on, and what the snippet let go is given back.
        const QString after = runSnippet(state, QStringLiteral(R"(
local t = nil
collectgarbage()
local im = Image(2048, 2048, 5)
assert(im.width == 2048)
)"));
        QVERIFY2(after.isEmpty(), qPrintable(after));
    }

    // The heap measure sees what the process takes, in the sanitized build
    // as in a plain one.
    void heapMeasureSeesAllocations()
    {
        const qint64 before = luaHeapBytes();
        const size_t size = size_t(100) << 20;
        char *block = static_cast<char *>(allocateBlock(size));
        QVERIFY(block);
        std::memset(block, 1, size);
        const qint64 grown = luaHeapBytes() - before;
        std::free(block);
        QVERIFY2(grown >= qint64(size) && grown < qint64(size) + (qint64(16) << 20), qPrintable(QString::number(grown)));
        QVERIFY(luaHeapBytes() - before < (qint64(16) << 20));
    }

    // Heap growth no charge knew of: the run's looks at the clock find it
    // past the budget and raise "not enough memory", which pcall catches;
    // once the heap shrinks the run goes on. What the run may still take
    // counts it.
    void heapGrowthOutsideCharges()
    {
        QScriptState state;
        lua_State *L = state.state();
        lua_register(L, "grab", &grab);
        lua_register(L, "releasing", &releaseKeepingMessage);
        const QString grown = runSnippet(state, QStringLiteral("grab(40 * 2^20)"));
        QVERIFY2(grown.isEmpty(), qPrintable(grown));
        const qint64 left = luaMemoryLeft(L);
        QVERIFY2(left >= 0 && left <= testBudget - (qint64(40) << 20), qPrintable(QString::number(left)));
        const QString result = runSnippet(state, QStringLiteral(R"(
local function count(n) local s = 0 for i = 1, n do s = s + i end return s end
assert(pcall(count, 1e6))
local ok, e = xpcall(function() grab(32 * 2^20) count(1e9) end, releasing)
assert(not ok and e:find("^script:%d+: not enough memory"), e)
assert(pcall(count, 1e6))
)"));
        release(L);
        QVERIFY2(result.isEmpty(), qPrintable(result));
    }

    // A collection with the run at its budget: each collected value still
    // frees what it holds. A finaliser allocates (its call, luabind's look-up
    // of __finalize); that failed, the finaliser stopped there, and the dialog
    // lived on with nothing left to free it.
    void collectedAtTheBudget()
    {
        QScriptState state;
        lua_State *L = state.state();
        QCOMPARE(runSnippet(state, QStringLiteral("d = Dialog{ windowTitle = 'kept' } t = { Image(4, 4, 5) }\n"
                                                  "local ok, e = pcall(collectgarbage, 'bogus')\n"
                                                  "assert(not ok and e:find(\"to 'collectgarbage'\", 1, true), e)")),
                 QString());
        const QPointer<QObject> dialog = luaGlobalObject(state, "d");
        QVERIFY(dialog);
        QCOMPARE(runSnippet(state, QStringLiteral("d = nil t = nil")), QString());
        const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
        QVERIFY(account);
        // Every allocation of Lua's fails from here on.
        const qint64 full = account->budget();
        account->force(full);
        lua_pushcfunction(L, [](lua_State *S) {
            lua_gc(S, LUA_GCCOLLECT, 0);
            return 0;
        });
        const int status = lua_pcall(L, 0, 0, 0);
        const QString error = status == LUA_OK ? QString() : QString::fromUtf8(lua_tostring(L, -1));
        lua_settop(L, 0);
        account->give(full);
        QVERIFY2(status == LUA_OK, qPrintable(error));
        // Handed over by its finaliser, it goes where the script runs on.
        QCOMPARE(runSnippet(state, QStringLiteral("collectgarbage('count')")), QString());
        QVERIFY(!dialog);
    }

    // With the C stack at Lua's limit (200 nested C calls) the collector
    // cannot start a finaliser, and Lua frees the value without it. A dialog
    // the script made and let go that way outlived the script, charged to its
    // run for good; now the state's end deletes it.
    void finalisedPastTheCStackLimit()
    {
        auto lostDialogs = [] {
            int count = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                count += widget->windowTitle() == QLatin1String("lost");
            return count;
        };
        std::shared_ptr<QLuaMemoryAccount> account;
        {
            QScriptState state;
            account = luaMemoryAccount(state.state());
            QVERIFY(account);
            QCOMPARE(runSnippet(state, QStringLiteral(R"(
for depth = 150, 230 do
  Dialog{ windowTitle = 'lost' }
  local function deep(n) if n == 0 then return collectgarbage() end return pcall(deep, n - 1) end
  pcall(deep, depth)
end
collectgarbage() collectgarbage()
)")),
                     QString());
            // Some went: the case is reached.
            QVERIFY(lostDialogs() > 0);
        }
        QCOMPARE(lostDialogs(), 0);
        QCOMPARE(account->outside(), 0);
    }

    // Lua runs finalisers with its hooks off, where the watchdog can never
    // ask. A parentless object collected by Lua was deleted inside its value's
    // finaliser, and Qt called the script from there: the destroyed signal
    // (of the object, of a child of a collected dialog, through a handler
    // table), the filters of the windows a collected modal dialog unblocks;
    // also when the collector stepped by itself while the script allocated.
    // Now no handler runs inside a finaliser: the object goes once the
    // script runs on (each case ends with a bound call).
    void noScriptInsideFinalisers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("destroyed") << QStringLiteral(R"(
local o = Object()
connect(o, 'destroyed()', function() note() end)
o = nil
collectgarbage()
)");
        QTest::newRow("handler table") << QStringLiteral(R"(
local o, h = Object(), Object()
connect(o, 'destroyed()', {h, function(self) note() end})
o = nil
collectgarbage()
)");
        QTest::newRow("child of a dialog") << QStringLiteral(R"(
local d = Dialog()
local c = Object(d)
connect(c, 'destroyed()', function() note() end)
c, d = nil, nil
collectgarbage()
)");
        QTest::newRow("collector steps") << QStringLiteral(R"(
local o = Object()
connect(o, 'destroyed()', function() note() end)
o = nil
for i = 1, 300000 do local t = {i} end
)");
        QTest::newRow("modal dialog unblocks") << QStringLiteral(R"(
w = Widget()
w:show()
w.eventFilter = function(o, e) if e.type == 104 then note() end return false end
local d = Dialog()
d.modal = true
d:show()
d = nil
collectgarbage()
)");
    }
    void noScriptInsideFinalisers()
    {
        QFETCH(QString, code);
        static int calls = 0;
        static int insideFinalisers = 0;
        calls = 0;
        insideFinalisers = 0;
        {
            QScriptState state;
            lua_register(state.state(), "note", [](lua_State *L) {
                ++calls;
                // Lua stops its collector while a finaliser runs.
                insideFinalisers += lua_gc(L, LUA_GCISRUNNING, 0) == 0;
                return 0;
            });
            const QString result = runSnippet(state, code + QStringLiteral("\nObject()\n"));
            QVERIFY2(result.isEmpty(), qPrintable(result));
            // A window's unblocking reaches its filter from the event loop.
            QCoreApplication::processEvents();
            QCOMPARE(insideFinalisers, 0);
            QVERIFY(calls > 0);
        }
        QCOMPARE(insideFinalisers, 0);
    }

    // A destroyed handler that never ends ran inside the finaliser, where no
    // question could come; then inside the deletion, where the question's
    // loop delivered Qt's posted events to the half-deleted objects. Now it
    // runs after the finaliser and is never asked about inside the deletion:
    // it is ended with an error saying why, and the question comes once the
    // script runs on.
    void finalisedObjectsHandlerEndedNotAsked()
    {
        bool askedInHandler = false;
        int asked = 0;
        ScriptedPrompt prompt;
        prompt.onQuestion = [&prompt, &askedInHandler, &asked](const ScriptedPrompt::Shown &) {
            // The handler runs inside the deletion, where no loop may run.
            askedInHandler = askedInHandler || QLuaNoLoop::reason();
            ++asked;
            prompt.answers = {QUserPrompt::Yes};
        };
        scriptMessages().clear();
        WatchdogInterval interval(100);
        QScriptState state;
        // Bounded only so that a tree that asks inside the handler ends.
        const QString result = runSnippet(state, QStringLiteral(R"(
local o = Object()
connect(o, 'destroyed()', function() local n = 0 for i = 1, 4e8 do n = n + i end end)
o = nil
collectgarbage()
for i = 1, 1e9 do end
)"));
        QVERIFY(!askedInHandler);
        QCOMPARE(asked, 1);
        QVERIFY2(result.contains(QLatin1String(luaStoppedMessage)), qPrintable(result));
        QString messages;
        for (int row = 0; row < scriptMessages().rowCount(); ++row)
            messages += scriptMessages().at(row).text + QLatin1Char('\n');
        QVERIFY2(messages.contains(QLatin1String("while Qt deletes an object it cannot be asked whether to stop")),
                 qPrintable(messages));
        scriptMessages().clear();
    }

    // Freeing what a collection handed over asks, for each object, whether a
    // running call uses it: deep inside nested calls that took one walk over
    // Lua's stack a call an object, and a pass over many ran long past the
    // watchdog's interval with no question. One walk serves a pass now.
    void finalisedObjectsFreedInOneWalk()
    {
        QScriptState state;
        const quint64 before = QLuaBoundCall::stackWalks();
        const QString result = runSnippet(state, QStringLiteral(R"(
local w = Widget()
local depth, freed = 0, 0
connect(w, 'windowTitleChanged(QString)', function(title)
  depth = depth + 1
  if depth < 25 then w.windowTitle = title .. 'x' return end
  for i = 1, 400 do connect(Dialog(), 'destroyed()', function() freed = freed + 1 end) end
  collectgarbage()
  collectgarbage()
end)
w.windowTitle = 'x'
assert(depth == 25, depth)
collectgarbage()
assert(freed == 400, freed)
)"));
        QVERIFY2(result.isEmpty(), qPrintable(result));
        const quint64 walks = QLuaBoundCall::stackWalks() - before;
        QVERIFY2(walks < 50, qPrintable(QString::number(walks)));
    }

    // What a collection hands over waits for the script to run on: a run
    // ending first still deletes it, with its charge.
    void finalisedObjectsGoWithTheState()
    {
        QPointer<QObject> object;
        std::shared_ptr<QLuaMemoryAccount> account;
        {
            QScriptState state;
            account = luaMemoryAccount(state.state());
            QCOMPARE(runSnippet(state, QStringLiteral("o = Dialog()")), QString());
            object = luaGlobalObject(state, "o");
            QVERIFY(object);
            QCOMPARE(runSnippet(state, QStringLiteral("o = nil for i = 1, 300000 do local t = {i} end")), QString());
        }
        QVERIFY(!object);
        QCOMPARE(account->outside(), 0);
    }

    // Values a collection at the C stack's limit let go without their
    // finaliser (images, fonts, brushes, points: every value class) were
    // never destroyed: each run in one program kept its images and their
    // charges. Now the state's end destroys them, run after run.
    void valuesLostAtTheCStackLimitGoWithTheRun()
    {
        for (int run = 0; run < 4; ++run) {
            std::shared_ptr<QLuaMemoryAccount> account;
            std::shared_ptr<QLuaHeldValues> held;
            {
                QScriptState state;
                account = luaMemoryAccount(state.state());
                QVERIFY(account);
                held = luaStateToken(state.state())->values;
                QVERIFY(held);
                QCOMPARE(runSnippet(state, QStringLiteral(R"(
local makers = {
  function() return Image(256, 256, 5) end, function() return Font('Sans', 12) end,
  function() return Brush(3) end, function() return Point(1, 2) end, function() return Rect(0, 0, 3, 4) end
}
local function deep(n) if n == 0 then return collectgarbage() end return pcall(deep, n - 1) end
for depth = 150, 230 do
  for _, make in ipairs(makers) do
    local value = make()
    value = nil
    pcall(deep, depth)
  end
end
collectgarbage() collectgarbage()
)")),
                         QString());
                // Some went without their finaliser: the case is reached.
                QVERIFY(account->outside() > 0);
                QVERIFY(held->size() > 0);
            }
            // Nothing the run made is alive.
            QCOMPARE(held->size(), size_t(0));
            QCOMPARE(account->outside(), 0);
            // No charge of the run's is alive.
            QCOMPARE(account.use_count(), 1L);
        }
    }

    // A bound call that needs room collects Lua's garbage first, and in a
    // collection a finaliser may fail: with the C stack at Lua's limit Lua
    // cannot start it. The failure jumped out of the C++ frames of the call
    // as a Lua error, leaving the dialog being made with no owner. Now the
    // collection fails quietly and the call goes on to its own answer: the
    // dialog is made, or refused as not fitting.
    void finaliserErrorsStayInsideCalls()
    {
        auto dialogs = [] {
            int count = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                count += qobject_cast<QDialog *>(widget) != nullptr;
            return count;
        };
        const int before = dialogs();
        std::shared_ptr<QLuaMemoryAccount> account;
        {
            QScriptState state;
            account = luaMemoryAccount(state.state());
            QVERIFY(account);
            QCOMPARE(runSnippet(state, QStringLiteral("keep = {} for i = 1, 80 do keep[i] = Dialog() end")),
                     QString());
            // After fill() a dialog's charge does not fit, which has the call
            // collect; the snippet's own values still do.
            static qint64 full = 0;
            full = 0;
            lua_register(state.state(), "fill", [](lua_State *L) {
                const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
                account->give(full);
                full = qMax<qint64>(0, account->budget() - account->used() - 24 * 1024);
                account->force(full);
                return 0;
            });
            // Only the calls collect: the collector's own steps may fail the
            // same way, as Lua's. A first pass grows the stack.
            const QString result = runSnippet(state, QStringLiteral(R"(
collectgarbage('stop')
local answers = {}
local function deep(n)
  if n == 0 then
    if not FILLED then return 'warm' end
    fill()
    local ok, e = pcall(Dialog)
    return ok and 'made' or tostring(e)
  end
  local ok, e = pcall(deep, n - 1)
  return tostring(e)
end
for depth = 170, 230 do answers[depth - 169] = deep(depth) end
FILLED = true
for depth = 170, 230 do
  keep[depth - 169] = nil
  answers[depth - 169] = deep(depth)
end
collectgarbage('restart')
for _, a in ipairs(answers) do
  assert(a == 'made' or a:find('not enough memory', 1, true) or a == 'C stack overflow', a)
end
)"));
            account->give(full);
            QCOMPARE(result, QString());
        }
        QCOMPARE(dialogs(), before);
        QCOMPARE(account.use_count(), 1L);
    }

    // A Lua virtual Qt calls with the run at its budget: setting up the call
    // allocates (the event's value). Outside protection that failure jumped
    // over Qt's painting to the script's pcall, and over the bound call's
    // end, which then counted as running for good. Now the handler's call
    // fails inside, as a handler's error does: Qt paints its own way, and
    // the bound call that led there raises the error when Qt is done.
    void virtualAtTheBudget()
    {
        QScriptState state;
        lua_State *L = state.state();
        QCOMPARE(runSnippet(state, QStringLiteral(R"(
class 'Painted' (AbstractButton)
function Painted:__init() AbstractButton.__init(self) end
function Painted:paintEvent(e) painted = true end
b = Painted() b:resize(20, 20) b:show()
-- Until its window is up, Qt paints nothing.
local d = Dialog() Timer.singleShot(50, function() d:close() end) d:exec()
b:repaint()
assert(painted)
)")),
                 QString());
        // Full from just before Qt calls the virtual on.
        struct FillOnPaint : QObject {
            lua_State *L = nullptr;
            bool filled = false;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && !filled) {
                    const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
                    account->force(account->budget());
                    filled = true;
                }
                return false;
            }
        } filler;
        filler.L = L;
        QObject *button = luaGlobalObject(state, "b");
        QVERIFY(button);
        button->installEventFilter(&filler);
        const QString result = runSnippet(state, QStringLiteral("painted = false\nb:repaint()"));
        button->removeEventFilter(&filler);
        QVERIFY(filler.filled);
        const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
        account->give(account->budget());
        QVERIFY2(result.isEmpty() || result.endsWith(QLatin1String("not enough memory")), qPrintable(result));
        QVERIFY(!QLuaBoundCall::running());
        QVERIFY(!QLuaQtCall::running());
        QCOMPARE(runSnippet(state, QStringLiteral("assert(not painted) b:repaint() assert(painted)")), QString());
    }

    // Each member that let memory grow unseen (a value stored past the
    // charging path, a text no charge counts, a list built whole before it
    // was checked, a pending single shot's real size, a separator repeated
    // by the million) ends in "not enough memory" under the budget, and the
    // heap stays near it.
    void measuredMemory_data()
    {
        QTest::addColumn<QString>("code");
        const QString big = QStringLiteral("local s = string.rep('x', 4e6) ");
        QTest::newRow("list item values") << big + QStringLiteral(
            "local it = ListWidgetItem() for i = 1, 40 do it:setData(256 + i, s .. i) end");
        QTest::newRow("table item values") << big + QStringLiteral(
            "local it = TableWidgetItem() for i = 1, 40 do it:setData(256 + i, s .. i) end");
        QTest::newRow("tree item values") << big + QStringLiteral(
            "local it = TreeWidgetItem() for i = 1, 40 do it:setData(i % 3, 256 + i, s .. i) end");
        QTest::newRow("items in a view") << big + QStringLiteral(
            "local l = ListWidget() l:addItem('a') local it = l:item(0) for i = 1, 40 do it:setData(256 + i, s .. i) end");
        QTest::newRow("image texts") << big + QStringLiteral(
            "local im = Image(1, 1, 5) for i = 1, 40 do im:setText('k' .. i, s) end");
        // Texts below any bound a member sets on them, by the thousand.
        const QString many = QStringLiteral("local s = string.rep('x', 50000) local t = {} ");
        QTest::newRow("push buttons") << many + QStringLiteral("for i = 1, 4000 do t[i] = PushButton(s .. i) end");
        QTest::newRow("check boxes") << many + QStringLiteral("for i = 1, 4000 do t[i] = CheckBox(s .. i) end");
        const QString list = QStringLiteral("local s = string.rep('x', 100) local t = {} for i = 1, 300000 do t[i] = s end ");
        QTest::newRow("list items at once") << list + QStringLiteral("ListWidget():addItems(t)");
        QTest::newRow("list items inserted") << list + QStringLiteral("ListWidget():insertItems(0, t)");
        QTest::newRow("list made with items") << list + QStringLiteral("ListWidget{t}");
        QTest::newRow("combo entries at once") << list + QStringLiteral("ComboBox():addItems(t)");
        QTest::newRow("combo keyed entries") << QStringLiteral(
            "local t = {} for i = 1, 200000 do t[string.rep('k', 100) .. i] = i end ComboBox():addItems(t)");
        QTest::newRow("pending single shots") << QStringLiteral(
            "local f = function() end for i = 1, 1e6 do Timer.singleShot(1e9, f) end");
        QTest::newRow("bytes separator") << QStringLiteral(
            "local b = {} for i = 1, 1000 do b[i] = 120 end Util.showBytes(b, 16, 32, string.rep(',', 100000))");
        QTest::newRow("bytes line break") << QStringLiteral(
            "local b = {} for i = 1, 100000 do b[i] = 120 end Util.showBytes(b, 16, 1, ' ', string.rep('-', 10000))");
    }
    void measuredMemory()
    {
        QFETCH(QString, code);
        const qint64 before = heapBytes();
        QScriptState state;
        const QString result = runSnippet(state, code);
        const qint64 grown = heapBytes() - before;
        verifySnippetResult(result, QStringLiteral("not enough memory"));
        QVERIFY2(grown < testBudget + (qint64(32) << 20), qPrintable(QString::number(grown)));
    }

    // Below the budget the long lists go in whole and in order, through
    // their parts; the dump of bytes is what it always was.
    void longListsInParts()
    {
        const QString result = runSnippet(QStringLiteral(R"(
local t = {}
for i = 1, 5000 do t[i] = tostring(i) end
local l = ListWidget()
l:addItems(t)
l:insertItems(1, {"a", "b"})
assert(l.count == 5002, l.count)
assert(l:item(0).text == "1" and l:item(1).text == "a" and l:item(3).text == "2" and l:item(5001).text == "5000")
local c = ComboBox()
c:addItems(t)
assert(c.count == 5000 and c:itemText(1024) == "1025" and c:itemText(4999) == "5000")
local k = ComboBox()
k:addItems({b = 2, a = 1})
assert(k.count == 2 and k:itemText(0) == "a" and k:itemData(1) == 2)
assert(Util.showBytes({1, 255}, 2, 1, ":", "|") == "01:|11111111:|")
assert(Util.showBytes({10, 11}) == "0a 0b ")
local im = Image(1, 1, 5)
im:setText("k", "v")
assert(im:text("k") == "v")
local it = TreeWidgetItem()
it:setData(2, 256, "x")
assert(it:data(2, 256) == "x")
)"));
        QVERIFY2(result.isEmpty(), qPrintable(result));
    }

    // A shown window's backing store, which Qt makes in the event loop after
    // the call that showed or sized the window, is charged first: every way
    // a window comes to be shown or to grow past the budget ends in "not
    // enough memory" at the script's line, the window hidden once events run
    // and never painted at that size (the heap stays near the budget), the
    // exec of a dialog so sized returning. 5000 pixels square (100 MB) is
    // past the budget.
    void windowStoresCharged_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("exec") << QStringLiteral("local d = Dialog() d:resize(5000, 5000) d:exec()");
        QTest::newRow("show") << QStringLiteral("local w = Widget() w:resize(5000, 5000) w:show()");
        QTest::newRow("visible") << QStringLiteral("local w = Widget() w:resize(5000, 5000) w.visible = true");
        QTest::newRow("visible by name") << QStringLiteral(
            "local w = Widget() w:resize(5000, 5000) w:setProperty('visible', true)");
        QTest::newRow("table") << QStringLiteral("Widget(){w = 5000, h = 5000, visible = true}");
        QTest::newRow("maximized then sized") << QStringLiteral(
            "local w = Widget() w:showMaximized() w:showNormal() w:resize(5000, 5000)");
        QTest::newRow("resize shown") << QStringLiteral("local w = Widget() w:show() w:resize(5000, 5000)");
        QTest::newRow("geometry shown") << QStringLiteral("local w = Widget() w:show() w:setGeometry(0, 0, 5000, 5000)");
        QTest::newRow("minimum size shown") << QStringLiteral(
            "local w = Widget() w:show() w.minimumWidth = 5000 w.minimumHeight = 5000");
        QTest::newRow("layout grows a shown dialog") << QStringLiteral(
            "local d = Dialog() local l = VBoxLayout(d) local c = Widget() l:addWidget(c) d:show() "
            "c.minimumWidth = 5000 c.minimumHeight = 5000 d:exec()");
        QTest::newRow("adjustSize") << QStringLiteral(
            "local d = Dialog() local l = VBoxLayout(d) local c = Widget() c.minimumWidth = 5000 "
            "c.minimumHeight = 5000 l:addWidget(c) d:show() d:adjustSize()");
        QTest::newRow("child made a window") << QStringLiteral(
            "local p = Widget() local c = Widget(p) c:resize(5000, 5000) c.windowFlags = 1 c:show()");
        QTest::newRow("script's filter swallows the events") << QStringLiteral(
            "local w = Widget() w.eventFilter = function() return true end w:resize(5000, 5000) w:show()");
        QTest::newRow("three windows") << QStringLiteral(
            "local a, b, c = Widget(), Widget(), Widget() a:resize(2500, 2500) b:resize(2500, 2500) "
            "c:resize(2500, 2500) a:show() b:show() c:show()");
        // Its size was refused, and a handler of its hide showed it again.
        QTest::newRow("shown again from its own hide") << QStringLiteral(
            "local w = Widget() w.eventFilter = function(o, e) if e.type == 18 and not AGAIN then AGAIN = true "
            "pcall(function() o:show() end) end return false end w:resize(5000, 5000) w:show()");
        // The style paints a spin box into an image of its whole size first.
        QTest::newRow("wide child of a small window") << QStringLiteral(
            "local b = PushButton{} local f = FloatEdit(b) f.width = 4294967295 b:show()");
    }
    void windowStoresCharged()
    {
        QFETCH(QString, code);
        // A dialog the charge missed would wait for the user: closed after a
        // while, the case then fails on its result.
        const WindowCloser closer;
        const qint64 before = heapBytes();
        {
            QScriptState state;
            const QString result = runSnippet(state, code);
            // Whatever Qt would paint, it paints now.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            // Raised in a handler, the error comes back through the call
            // that led to it, which names its own line too.
            QVERIFY2(result.contains(QRegularExpression(QStringLiteral("^(script:\\d+: )+not enough memory"))),
                     qPrintable(result));
            for (QWidget *widget : QApplication::topLevelWidgets())
                QVERIFY2(!widget->isVisible() || widget->width() * qint64(widget->height()) < 4000 * 4000,
                         qPrintable(QStringLiteral("%1 x %2").arg(widget->width()).arg(widget->height())));
            const qint64 grown = heapBytes() - before;
            QVERIFY2(grown < testBudget + (qint64(32) << 20), qPrintable(QString::number(grown)));
        }
        QVERIFY(closer.isActive());
    }

    // Real windows show at their size; a refused size leaves the run going
    // under pcall with the window hidden; a window that goes gives its store
    // back (six of 25 MB in turn fit a 64 MB budget).
    void windowsWithinTheBudget()
    {
        const WindowCloser closer;
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(R"(
local d = Dialog()
d:resize(800, 600)
local shown
Timer.singleShot(0, function() shown = {d.visible, d.w, d.h} d:accept() end)
local r = d:exec()
assert(r == 1 and shown[1] and shown[2] == 800 and shown[3] == 600, string.format("%s %s %s %s", r, tostring(shown[1]), tostring(shown[2]), tostring(shown[3])))
d:resize(5000, 5000)
local ok, e = pcall(function() d:exec() end)
assert(not ok and e:find("^script:%d+: not enough memory"), e)
assert(not d.visible)
d:resize(1920, 1080)
Timer.singleShot(0, function() d:accept() end)
assert(d:exec() == 1)
for i = 1, 6 do
  local w = Widget()
  w:resize(2500, 2500)
  w:show()
  assert(w.visible)
  w = nil
  collectgarbage()
end
local w = Widget()
w:show()
w:resize(1000, 700)
assert(w.visible and w.width == 1000)
)"));
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QVERIFY(closer.isActive());
    }

    // A size whose store fits the memory but whose one paint would hold the
    // program for seconds is refused at the line that showed or sized it,
    // naming the size; the widget stays hidden and the run goes on under
    // pcall. A plain window may take a 4K screen's area, a control the
    // style paints whole a megapixel.
    void windowsTooLargeToPaint_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("tall combo box as a window")
            << QStringLiteral("local c = ComboBox() c:resize(100, 100001) c.windowFlags = 1 c:show()")
            << QStringLiteral("too large to show: 100 x 100001 pixels (at most 1048576 pixels for this widget)");
        QTest::newRow("wide button in a small window")
            << QStringLiteral("local w = Widget() w:resize(300, 200) local b = PushButton('ok', w) "
                              "b:resize(40000, 30) w:show()")
            << QStringLiteral("too large to show: 40000 x 30 pixels (at most 1048576 pixels for this widget)");
        QTest::newRow("control grown while shown")
            << QStringLiteral("local s = IntEdit() s:show() s:resize(1025, 1024)")
            << QStringLiteral("too large to show: 1025 x 1024 pixels (at most 1048576 pixels for this widget)");
        QTest::newRow("dialog past a 4K screen")
            << QStringLiteral("local d = Dialog() d:resize(4097, 2048) d:exec()")
            << QStringLiteral("too large to show: 4097 x 2048 pixels (at most 8388608 pixels for this widget)");
    }
    void windowsTooLargeToPaint()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        const WindowCloser closer;
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(R"(
local ok, e = pcall(function() %1 end)
local m = [[%2]]
assert(not ok and e:find("^script:%d+: ") and e:sub(-#m) == m, tostring(e))
)").arg(code, message));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY2(result.isEmpty(), qPrintable(result));
        // Only the small window holding the refused button still shows.
        for (QWidget *widget : QApplication::allWidgets())
            QVERIFY2(!widget->isVisible() || widget->width() * qint64(widget->height()) <= 300 * 200,
                     qPrintable(QStringLiteral("%1 x %2").arg(widget->width()).arg(widget->height())));
        QVERIFY(closer.isActive());
    }

    // The largest sizes allowed show and paint: a 4K dialog, a megapixel
    // combo box, a child larger than both inside a small window.
    void windowsAtTheirBounds()
    {
        const WindowCloser closer;
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(R"(
-- A child is painted clipped to its window, however large it is (past the
-- area a window may take).
local w = Widget()
w:resize(300, 200)
local f = Frame(w)
f:resize(4200, 2100)
w:show()
assert(w.visible and f.visible and f.width == 4200)
w:hide()
w, f = nil, nil
collectgarbage()
local d = Dialog()
d:resize(3840, 2160)
local shown
Timer.singleShot(0, function() shown = d.visible d:accept() end)
assert(d:exec() == 1 and shown)
local c = ComboBox()
c:resize(1024, 1024)
c:show()
assert(c.visible and c.width == 1024)
c:hide()
)"));
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QVERIFY(closer.isActive());
    }

    // A growth that no call causes (a layout Qt posted grows a shown window
    // after the setter that changed a font, a padding or a minimum size has
    // returned) is refused all the same, the widget hidden, and said in the
    // run's messages: the single shot that runs next, which had no part in
    // it, does its own work (closing the dialog the script waits in).
    void growthsAfterShowLandWhereCaused_data()
    {
        QTest::addColumn<QString>("grow");
        QTest::newRow("label by a style sheet's font")
            << QStringLiteral("local o = Label('a label of words') lay:addWidget(o) d:show() o.styleSheet = 'QLabel { font-size: 3000px; }'");
        QTest::newRow("combo box by its font")
            << QStringLiteral("local o = ComboBox() o:addItem('item') lay:addWidget(o) d:show() "
                              "o.styleSheet = 'QComboBox { font-size: 3000px; }'");
        QTest::newRow("spin box by a padding")
            << QStringLiteral("local o = IntEdit() lay:addWidget(o) d:show() o.styleSheet = 'QSpinBox { padding: 2000px; }'");
        QTest::newRow("window by a minimum size")
            << QStringLiteral("local o = Frame() lay:addWidget(o) d:show() o.minimumWidth = 5000 o.minimumHeight = 3000");
    }
    void growthsAfterShowLandWhereCaused()
    {
        QFETCH(QString, grow);
        const WindowCloser closer;
        scriptMessages().clear();
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(R"(
local d = Dialog()
local lay = VBoxLayout(d)
%1
local waiting = Dialog()
local done
Timer.singleShot(200, function() waiting:accept() done = true end)
local r = waiting:exec()
assert(done and r == 1, tostring(r))
assert(not d.visible or d.w * d.h <= 8388608, d.w .. ' x ' .. d.h)
)").arg(grow));
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QString messages;
        for (int row = 0; row < scriptMessages().rowCount(); ++row)
            messages += scriptMessages().at(row).text + QLatin1Char('\n');
        // Past the bound of its pixels, or of this test's small memory budget.
        QVERIFY2(messages.contains(QLatin1String(" hidden: too large to show: "))
                     || messages.contains(QLatin1String(" hidden: not enough memory to show it at ")),
                 qPrintable(messages));
        scriptMessages().clear();
        QVERIFY(closer.isActive());
    }

    // A widget drawn whole by render is bounded as a window is, shown or
    // not: a spin box that a layout's margin of 2^53 made Qt's largest size
    // is refused at once (it took one call of seconds and gigabytes), and
    // so is a window holding a control past its own bound.
    void renderBoundedAsShow_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Its memory is judged first, as a show's.
        QTest::newRow("spin box of a huge layout margin")
            << QStringLiteral("local s = IntEdit() local l = VBoxLayout(s) l:setContentsMargins(0, 0, 0, 2^53) "
                              "s:adjustSize() s:render(Painter(Image(8, 8, 5)))")
            << QStringLiteral("not enough memory");
        QTest::newRow("a widget past a 4K screen, not shown")
            << QStringLiteral("local f = Frame() f:resize(9000, 1000) f:render(Widget())")
            << QStringLiteral("render: too large to show: 9000 x 1000 pixels (at most 8388608 pixels for this widget)");
        QTest::newRow("a control past its bound inside a small window")
            << QStringLiteral("local w = Widget() w:resize(100, 100) local c = ComboBox(w) c:resize(2000, 2000) "
                              "w:render(Image(8, 8, 5))")
            << QStringLiteral("render: too large to show: 2000 x 2000 pixels (at most 1048576 pixels for this widget)");
        // Qt lays it out, past the bound, only once the render has begun.
        QTest::newRow("a button of a dialog never shown, grown by its style sheet")
            << QStringLiteral("local w = Dialog() local lay = VBoxLayout(w) local o = PushButton() lay:addWidget(o) "
                              "o.styleSheet = '* { font-size: 30000px; }' o:render(Image(16, 16, 5))")
            << QStringLiteral("pixels (at most 1048576 pixels for this widget)");
    }
    void renderBoundedAsShow()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(R"(
local ok, e = pcall(function() %1 end)
local m = [[%2]]
assert(not ok and e:find("^script:%d+: ") and e:sub(-#m) == m, tostring(e))
local small = IntEdit() small:resize(100, 30)
local im = Image(100, 30, 5)
small:render(im)
)").arg(code, message));
        QVERIFY2(result.isEmpty(), qPrintable(result));
    }

    // The getters that write a whole document out (HTML, Markdown, plain
    // text, the selection) are weighed before Qt writes it: a TextEdit of
    // many short paragraphs, whose HTML would take more than the budget, is
    // refused at the getter's line; what fits still comes.
    void documentOutputWeighed()
    {
        const qint64 before = heapBytes();
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(R"(
local te = TextEdit()
-- 80000 short paragraphs, in calls within the bound of lines a call.
for i = 1, 4 do te:append(string.rep("x\n", 19999) .. "x") end
local reads = {
  function() return te.html end,
  function() return te:property("html") end,
  function() return te:property("markdown") end,
}
for _, read in ipairs(reads) do
  local ok, e = pcall(read)
  assert(not ok and e:find("^script:%d+: not enough memory"), e)
end
assert(#te.plainText >= 159999 and #te:property("plainText") == #te.plainText, #te.plainText)
te:selectAll()
assert(#te.selectedText >= 159999, #te.selectedText)
local pe = PlainTextEdit()
pe:setPlainText(string.rep("y\n", 1000))
assert(#pe.plainText == 2000 and #pe:property("plainText") == 2000, #pe.plainText)
local small = TextEdit()
small:setPlainText("a & b")
assert(small.html:find("a &amp; b", 1, true) and small:property("html"):find("a &amp; b", 1, true))
local im = Image(2000, 1000, 5)
local ok, e = pcall(function() return im.bits end)
assert(not ok and e:find("not enough memory"), e)
assert(#Image(16, 16, 5).bits == 1024)
)"));
        QVERIFY2(result.isEmpty(), qPrintable(result));
        const qint64 grown = heapBytes() - before;
        QVERIFY2(grown < testBudget, qPrintable(QString::number(grown)));
    }

    // The weight of a document's output is an upper bound of what Qt writes,
    // for every kind of content that writes long: short paragraphs, runs
    // each of a format of its own, escaped characters, long link targets,
    // nested lists (Markdown repeats their prefix on each wrapped line),
    // tables.
    void documentOutputBounds_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("short paragraphs") << QString(QStringLiteral("<p>x</p>")).repeated(2000);
        QTest::newRow("formatted runs") << QString(QStringLiteral(
            "<span style='font-family:Serif; font-size:13pt; font-weight:700; font-style:italic; "
            "text-decoration:underline; color:#123456; background-color:#654321'>ab</span>"
            "<span style='font-size:9pt; color:#abcdef'>c</span>")).repeated(2000);
        QTest::newRow("escaped characters") << QStringLiteral("<p>") + QString(QStringLiteral("&quot;&amp;&lt;&gt;")).repeated(4000)
                                                + QStringLiteral("</p>");
        QTest::newRow("long links") << QString(QStringLiteral("<a href='%1'>x</a> ").arg(QString(5000, QLatin1Char('h'))))
                                           .repeated(50);
        QString nested;
        for (int i = 0; i < 30; ++i)
            nested += QStringLiteral("<ul><li>") + QString(QStringLiteral("word ")).repeated(200);
        for (int i = 0; i < 30; ++i)
            nested += QStringLiteral("</li></ul>");
        QTest::newRow("nested lists") << nested;
        QTest::newRow("quotes") << QString(QStringLiteral("<blockquote>")).repeated(20) + QString(QStringLiteral("a ")).repeated(3000)
                                       + QString(QStringLiteral("</blockquote>")).repeated(20);
        QTest::newRow("table") << QStringLiteral("<table border=1>")
                                      + QString(QStringLiteral("<tr><td>a</td><td>b</td><td>c</td></tr>")).repeated(500)
                                      + QStringLiteral("</table>");
    }
    void documentOutputBounds()
    {
        QFETCH(QString, html);
        QTextDocument document;
        document.setHtml(html);
        const struct
        {
            QLuaDocumentOutput form;
            QString written;
        } outputs[] = {{QLuaDocumentOutput::Html, document.toHtml()},
                       {QLuaDocumentOutput::Markdown, document.toMarkdown()},
                       {QLuaDocumentOutput::PlainText, document.toPlainText()}};
        for (const auto &output : outputs) {
            const qint64 weighed = luaDocumentOutputBytes(document, output.form);
            const qint64 bound = luaTextOutputBytes(output.written.size());
            QVERIFY2(weighed >= bound, qPrintable(QStringLiteral("form %1: %2 < %3")
                                                      .arg(int(output.form)).arg(weighed).arg(bound)));
        }
    }

    // A long list asks the question inside the call, and stops there when
    // the user says so, keeping what it added.
    void longListStops()
    {
        QScriptState::setMemoryBudget(qint64(512) << 20);
        // The interval holds from the state's start: a state's first
        // question comes after the interval in force when it was made.
        const WatchdogInterval interval(300);
        ScriptedPrompt prompt;
        QScriptState state;
        setLongList(state, false);
        QCOMPARE(runSnippet(state, QStringLiteral("list = ListWidget()")), QString());
        auto *list = qobject_cast<QListWidget *>(luaGlobalObject(state, "list"));
        QVERIFY(list);
        int countWhenStopped = -1;
        stopInsideTheCall(prompt, state, [list] { return list->count(); }, &countWhenStopped);
        const QString result = runSnippet(state, QStringLiteral("list:addItems(t)"));
        QScriptState::setMemoryBudget(testBudget);
        QVERIFY2(result.contains(QLatin1String(luaStoppedMessage)), qPrintable(result));
        // The question may come while the list is read (nothing added yet)
        // or while it goes in: either way the rest is never added.
        QVERIFY2(countWhenStopped >= 0 && countWhenStopped < 400000, qPrintable(QString::number(countWhenStopped)));
        QVERIFY2(list->count() < 400000, qPrintable(QString::number(list->count())));
    }

    // A long list is read (and for a combo box put in order) in parts as
    // well as added in parts: the question comes inside the call, and a stop
    // there adds no more.
    void longListAskedWhileRead_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("add");
        QTest::newRow("combo box, named entries")
            << true << QStringLiteral("view = ComboBox()") << QStringLiteral("view:addItems(t)");
        QTest::newRow("combo box, inserted")
            << false << QStringLiteral("view = ComboBox()") << QStringLiteral("view:insertItems(0, t)");
        QTest::newRow("list") << false << QStringLiteral("view = ListWidget()") << QStringLiteral("view:addItems(t)");
    }
    void longListAskedWhileRead()
    {
        QFETCH(bool, named);
        QFETCH(QString, make);
        QFETCH(QString, add);
        QScriptState::setMemoryBudget(qint64(512) << 20);
        const WatchdogInterval interval(50);
        // Until the call, a question (a busy machine) is answered "go on".
        ScriptedPrompt prompt;
        QScriptState state;
        setLongList(state, named);
        QCOMPARE(runSnippet(state, make), QString());
        QObject *view = luaGlobalObject(state, "view");
        QVERIFY(view);
        const auto count = [view] {
            if (auto *combo = qobject_cast<QComboBox *>(view))
                return combo->count();
            return qobject_cast<QListWidget *>(view)->count();
        };
        int countWhenStopped = -1;
        stopInsideTheCall(prompt, state, count, &countWhenStopped);
        const QString result = runSnippet(state, add);
        QScriptState::setMemoryBudget(testBudget);
        QVERIFY2(result.contains(QLatin1String(luaStoppedMessage)), qPrintable(result));
        // Stopped inside the call, before it was done; the rest never goes
        // in. (Whether the question lands while the list is read or while it
        // goes in depends on the machine's speed.)
        QVERIFY2(countWhenStopped >= 0 && countWhenStopped < 400000, qPrintable(QString::number(countWhenStopped)));
        QVERIFY2(count() < 400000, qPrintable(QString::number(count())));
    }

    // Lua's own library calls that stay in C for long look at the run's
    // clock: parsing a long source, sorting a long table without a
    // comparator (no Lua runs between comparisons). The question comes
    // inside the call, and a stop ends it there.
    void libraryCallsAsked_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("load") << QStringLiteral("f = load(src)");
        QTest::newRow("loadstring") << QStringLiteral("f = loadstring(src)");
        QTest::newRow("load from a reader giving it whole") << QStringLiteral(
            "local given f = load(function() if given then return nil end given = true return src end)");
        QTest::newRow("sort") << QStringLiteral("table.sort(numbers)");
        QTest::newRow("sort of strings") << QStringLiteral("table.sort(texts)");
    }
    void libraryCallsAsked()
    {
        QFETCH(QString, call);
        QScriptState::setMemoryBudget(qint64(512) << 20);
        const WatchdogInterval interval(50);
        QScriptState state;
        QScriptState::setMemoryBudget(testBudget);
        // The data is made outside the run's time, so that the first
        // question comes inside the call.
        lua_State *L = state.state();
        const QByteArray source = QByteArray("x = 1 ").repeated(3000000);
        lua_pushlstring(L, source.constData(), size_t(source.size()));
        lua_setglobal(L, "src");
        lua_createtable(L, 1500000, 0);
        for (int i = 1; i <= 1500000; ++i) {
            lua_pushinteger(L, (qint64(i) * 7919) % 1000003);
            lua_rawseti(L, -2, i);
        }
        lua_setglobal(L, "numbers");
        lua_createtable(L, 600000, 0);
        for (int i = 1; i <= 600000; ++i) {
            lua_pushstring(L, QByteArray::number((qint64(i) * 7919) % 1000003).constData());
            lua_rawseti(L, -2, i);
        }
        lua_setglobal(L, "texts");
        ScriptedPrompt prompt;
        int stopped = -1;
        stopInsideTheCall(
            prompt, state, [] { return 1; }, &stopped);
        const QString result = runSnippet(state, call);
        QVERIFY2(result.contains(QLatin1String(luaStoppedMessage)), qPrintable(result));
        QCOMPARE(stopped, 1);
    }

    // What Lua's own functions give stays as Lua 5.2 gives it; string.rep
    // of an empty text is empty at once whatever the count (Lua's loop ran
    // 2^31 times for it, seconds in one call: the question came).
    void libraryCallsKeepTheirResults()
    {
        ScriptedPrompt prompt;
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(R"(
assert(string.rep("", -2^31 - 1) == "" and string.rep("", 2^31 - 1) == "" and ("").rep("", 1e9, "") == "")
assert(string.rep("ab", 3, ",") == "ab,ab,ab" and string.rep("ab", 3) == "ababab" and string.rep("x", 0) == "")
assert(string.rep("x", -1, ",") == "" and string.rep("", 3, "-") == "--" and #string.rep("abc", 100000) == 300000)
assert(string.rep("ab", 1, ",") == "ab" and ("z"):rep(2) == "zz")
local ok, e = pcall(string.rep)
assert(not ok and e:find("bad argument #1 to"), e)
local t = {5, 3, 9, 1, 7, 2}
table.sort(t) assert(table.concat(t, " ") == "1 2 3 5 7 9")
table.sort(t, function(a, b) return a > b end) assert(table.concat(t, " ") == "9 7 5 3 2 1")
local words = {"pear", "apple", "fig"} table.sort(words) assert(table.concat(words, " ") == "apple fig pear")
ok, e = pcall(table.sort, {1, "x", 2})
assert(not ok and e:find("attempt to compare"), e)
ok, e = pcall(table.sort, {3, 2, 1, 5, 4, 7, 6, 9, 8}, function() return true end)
assert(not ok and e:find("invalid order function for sorting"), e)
ok, e = pcall(table.sort, 5)
assert(not ok and e:find("bad argument #1 to"), e)
local f = assert(load("return 1 + ...")) assert(f(2) == 3)
local parts = {"return ", "4", "2"} local i = 0
assert(load(function() i = i + 1 return parts[i] end)() == 42)
local g, err = load("return +")
assert(g == nil and err:find("unexpected symbol"), err)
)"));
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QVERIFY2(prompt.shown.isEmpty(), "asked about a run of a few calls");
    }

    // A listing is charged while Qt gathers it: with the run at its budget
    // but for a megabyte, listing two thousand files of long names (a few
    // megabytes in C++) is refused inside the call; once memory is let go
    // it lists them.
    void listingsChargedAsTheyGrow()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString stem = QString(120, QLatin1Char('n'));
        for (int i = 0; i < 2000; ++i) {
            QFile file(dir.filePath(stem + QString::number(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(R"(
local d = Directory("%1")
local junk, size = {}, 0
local function add() junk[#junk + 1] = string.rep("x", size) .. #junk end
-- Lua collects in full before it refuses: what stays is all held.
for _, s in ipairs{1048576, 65536, 4096, 256, 16} do
  size = s
  while pcall(add) do end
end
junk[1] = nil
collectgarbage()
for _, list in ipairs{d.entryInfoList, d.entryList} do
  local ok, e = pcall(list, d, 4096 + 7, 16 + 64)
  assert(not ok and tostring(e):find("not enough memory"), tostring(e))
end
junk = nil
collectgarbage()
assert(#d:entryInfoList(4096 + 7, 16 + 64) == 2000 and #d:entryList(4096 + 7) == 2000)
)")
                                                     .arg(dir.path()));
        QVERIFY2(result.isEmpty(), qPrintable(result));
    }

    // Tool tips and "what's this" texts are shown in windows Qt makes as
    // large as their layout asks, outside any call: a rich text in a huge
    // font asks for a window of gigabytes. The area is weighed where the
    // script gives the text; an ordinary tip still goes in.
    void tipWindowsWeighed_data()
    {
        QTest::addColumn<QString>("give");
        QTest::addColumn<QString>("read");
        QTest::newRow("widget") << QStringLiteral("local w = Widget() w.toolTip = %1")
                                << QStringLiteral("local w = Widget() w.toolTip = %1 assert(w.toolTip == %1)");
        QTest::newRow("label table") << QStringLiteral("local l = Label{toolTip = %1}")
                                     << QStringLiteral("assert(Label{toolTip = %1}.toolTip == %1)");
        QTest::newRow("widget property")
            << QStringLiteral("Widget():setProperty('toolTip', %1)")
            << QStringLiteral("local w = Widget() w:setProperty('toolTip', %1) assert(w.toolTip == %1)");
        QTest::newRow("widget what's this")
            << QStringLiteral("Widget():setProperty('whatsThis', %1)")
            << QStringLiteral(
                   "local w = Widget() w:setProperty('whatsThis', %1) assert(w:property('whatsThis') == %1)");
        QTest::newRow("list item") << QStringLiteral("local it = ListWidgetItem('x') it.toolTip = %1")
                                   << QStringLiteral(
                                          "local it = ListWidgetItem('x') it.toolTip = %1 assert(it.toolTip == %1)");
        QTest::newRow("table item role")
            << QStringLiteral("local it = TableWidgetItem('x') it:setData(3, %1)")
            << QStringLiteral("local it = TableWidgetItem('x') it:setData(3, %1) assert(it.toolTip == %1)");
        QTest::newRow("tree item what's this")
            << QStringLiteral("local it = TreeWidgetItem({'x'}) it:setData(0, 5, %1)")
            << QStringLiteral("local it = TreeWidgetItem({'x'}) it:setData(0, 5, %1) assert(it:data(0, 5) == %1)");
        QTest::newRow("combo box entry")
            << QStringLiteral("local c = ComboBox() c:addItem('x') c:setItemData(0, %1, 3)")
            << QStringLiteral(
                   "local c = ComboBox() c:addItem('x') c:setItemData(0, %1, 3) assert(c:itemData(0, 3) == %1)");
    }
    void tipWindowsWeighed()
    {
        QFETCH(QString, give);
        QFETCH(QString, read);
        const QString huge = QStringLiteral("\"<span style='font-size:60000px'>MWMWMWMWMW<br>MW<br>MW</span>\"");
        const QString ordinary = QStringLiteral("\"<b>Saves</b> the sprite\"");
        QScriptState state;
        const QString refused = runSnippet(state, give.arg(huge));
        QVERIFY2(refused.contains(QRegularExpression(QStringLiteral("^script:\\d+: not enough memory"))),
                 qPrintable(refused));
        QCOMPARE(runSnippet(state, read.arg(ordinary)), QString());
    }

    // A tip given while there was room is weighed again when Qt would show
    // it: with the run's memory at its budget the tip's window is not made,
    // once memory is let go it shows.
    void tipWindowsWeighedWhenShown()
    {
        QScriptState state;
        QCOMPARE(runSnippet(
                     state,
                     QStringLiteral("w = Widget() w.toolTip = \"<span style='font-size:600px'>MWMWMW<br>MW</span>\"")),
                 QString());
        auto *widget = qobject_cast<QWidget *>(luaGlobalObject(state, "w"));
        QVERIFY(widget);
        const auto askForTip = [widget] {
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(widget, &help);
            const bool shown = QToolTip::isVisible();
            QToolTip::hideText();
            return shown;
        };
        QCOMPARE(runSnippet(state, QStringLiteral(R"(
junk, size = {}, 0
local function add() junk[#junk + 1] = string.rep("x", size) .. #junk end
for _, s in ipairs{1048576, 65536, 4096, 256, 16} do
  size = s
  while pcall(add) do end
end
)")),
                 QString());
        QVERIFY(!askForTip());
        QCOMPARE(runSnippet(state, QStringLiteral("junk = nil collectgarbage() collectgarbage()")), QString());
        QVERIFY(askForTip());
    }

    // A charge that does not fit collects in full inside the call: a parent
    // only Lua held is collected there, and its Qt children with it, the
    // call's own object among them. The object lives until the call returns,
    // then goes with its parent.
    void collectionInsideACall_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("use");
        QTest::newRow("list item") << QStringLiteral("ListWidget(p)") << QStringLiteral("o:addItem('x')");
        QTest::newRow("list items") << QStringLiteral("ListWidget(p)") << QStringLiteral("o:addItems({'x', 'y'})");
        QTest::newRow("table rows") << QStringLiteral("TableWidget(p)") << QStringLiteral("o.rowCount = 1000");
        QTest::newRow("table columns") << QStringLiteral("TableWidget(p)") << QStringLiteral("o:insertColumn(0)");
        QTest::newRow("table table") << QStringLiteral("TableWidget(p)") << QStringLiteral("o{rowCount = 1000}");
        QTest::newRow("tree columns") << QStringLiteral("TreeWidget(p)") << QStringLiteral("o.columnCount = 1000");
    }
    void collectionInsideACall()
    {
        QFETCH(QString, make);
        QFETCH(QString, use);
        QScriptState state;
        const QString result = runSnippet(state, QStringLiteral(R"(
local p = Widget()
local o = %1
p = nil
-- Made before the memory is full: nothing may be left to make them after.
local size, junk = 0, {}
local function add() junk[#junk + 1] = string.rep("x", size) .. #junk end
local function use() %2 end
collectgarbage("stop")
-- Lua's memory up to the budget, held: nothing is collected meanwhile.
for _, s in ipairs{1048576, 65536, 4096, 256, 16} do
  size = s
  while pcall(add) do end
end
local ok, e = pcall(use)
assert(ok or e:find("not enough memory"), e)
junk = nil
collectgarbage("restart")
collectgarbage()
local gone, e2 = pcall(function() return o.objectName end)
assert(not gone and e2:find("object no longer exists"), e2)
)").arg(make, use));
        QVERIFY2(result.isEmpty(), qPrintable(result));
    }

    // A handler failing with distinct huge messages (distinct where they are
    // shown: a message is cut before it is converted): what the run keeps of
    // them to say each once stays small, on the state's account.
    void handlerErrorsKeptSmall()
    {
        scriptMessages().clear();
        QScriptState state;
        const qint64 before = heapBytes();
        const QString result = runSnippet(state, QStringLiteral(R"(
local o = Object()
connect(o, 'objectNameChanged(QString)', function(n) error(n .. string.rep('e', 1000000)) end)
for i = 1, 40 do o.objectName = tostring(i) collectgarbage() end
o = nil
collectgarbage()
)"));
        QVERIFY2(result.isEmpty(), qPrintable(result));
        // 40 messages of 2 MB as UTF-16 would be 80 MB.
        const qint64 grown = heapBytes() - before;
        QVERIFY2(grown < (qint64(32) << 20), qPrintable(QString::number(grown)));
        QVERIFY(scriptMessages().rowCount() >= 40);
        QVERIFY(luaMemoryAccount(state.state())->outside() < (qint64(1) << 20));
        scriptMessages().clear();
    }

    // Calls whose single C++ step would grow with an input are bounded by
    // it, or work in parts that look at the run's clock; below the bounds
    // they do what they always did.
    void longCalls_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        const QString points = QStringLiteral(
            "local img = Image(2048, 2048, 5) local p = Painter(img) local pts = {} "
            "for i = 1, %1 do pts[i] = Point(i % 2 * 2047, i % 2048) end ");
        QTest::newRow("polygon points") << points.arg(200000) + QStringLiteral("p:drawPolygon(pts)")
                                        << QStringLiteral("more than 10000 points in one polygon");
        QTest::newRow("convex polygon points") << points.arg(10001) + QStringLiteral("p:drawConvexPolygon(pts)")
                                               << QStringLiteral("more than 10000 points in one polygon");
        QTest::newRow("polygon at the bound") << points.arg(10000) + QStringLiteral(
            "p.pen = Pen(0) p:drawPolygon(pts) p:drawPolygon(pts, 1) p:done()") << QString();
        // Long outlines and lists of shapes go in parts: every part drawn.
        QTest::newRow("shapes in parts") << QStringLiteral(R"(
local img = Image(400, 400, 5)
local p = Painter(img)
local pts = {}
for i = 0, 299 do pts[#pts + 1] = Point(0, i) pts[#pts + 1] = Point(99, i) end
pts[#pts + 1] = Point(5, 5)
p:drawLines(pts)
local rects = {}
for i = 0, 299 do rects[#rects + 1] = Rect(100, i, 1, 1) end
p:drawRects(rects)
local down = {}
for i = 0, 299 do down[#down + 1] = Point(115, i) end
p:drawPolyline(down)
local ring = {}
for i = 0, 299 do ring[#ring + 1] = Point(200 + i % 2, i) end
for i = 299, 0, -1 do ring[#ring + 1] = Point(390 - i % 2, i) end
p:drawPolygon(ring)
p:done()
for y = 0, 299 do
  assert(img:pixel(50, y) ~= 0, "line " .. y)
  assert(img:pixel(100, y) ~= 0, "rect " .. y)
  assert(img:pixel(115, y) ~= 0, "polyline " .. y)
  assert(img:pixel(200 + y % 2, y) ~= 0 and img:pixel(390 - y % 2, y) ~= 0, "outline " .. y)
end
assert(img:pixel(300, 0) ~= 0 and img:pixel(300, 150) == 0)
local filled = Image(400, 400, 5)
p = Painter(filled)
p.brush = Brush(Color(0, 255, 0), 1)
p:drawPolygon(ring)
p:done()
assert(filled:pixel(300, 150) ~= 0)
)") << QString();
        QTest::newRow("word-wrapped label") << QStringLiteral(
            "local l = Label() l.wordWrap = true l:setText(string.rep('word ', 3400000))")
                                            << QStringLiteral("Label: text longer than 100000 characters");
        QTest::newRow("label property") << QStringLiteral("local l = Label{wordWrap = true, text = string.rep('x', 100001)}")
                                        << QStringLiteral("Label: text longer than 100000 characters");
        QTest::newRow("label made with its text") << QStringLiteral("Label(string.rep('x', 100001))")
                                                  << QStringLiteral("Label: text longer than 100000 characters");
        QTest::newRow("label at the bound") << QStringLiteral(
            "local l = Label(string.rep('x', 100000)) l.wordWrap = true assert(#l.text == 100000)") << QString();
        const QString gridError = QStringLiteral("GridLayout: rows and columns go from 0 to 9999");
        QTest::newRow("grid row stretch far") << QStringLiteral("GridLayout():setRowStretch(2^26, 1)") << gridError;
        QTest::newRow("grid column far") << QStringLiteral("GridLayout():setColumnMinimumWidth(10000, 1)") << gridError;
        QTest::newRow("grid negative row") << QStringLiteral("GridLayout():setRowStretch(-1, 1)") << gridError;
        QTest::newRow("grid widget far") << QStringLiteral("GridLayout():addWidget(Widget(), 0, 2^30)") << gridError;
        QTest::newRow("grid span far") << QStringLiteral("GridLayout():addWidget(Widget(), 0, 0, 20000, 1)") << gridError;
        QTest::newRow("grid layout far") << QStringLiteral("GridLayout():addLayout(VBoxLayout(), 10000, 0)") << gridError;
        QTest::newRow("grid table far") << QStringLiteral(
            "local row = {} for i = 1, 10001 do row[i] = 5 end GridLayout{row}") << gridError;
        QTest::newRow("form item far") << QStringLiteral("FormLayout():setItem(1.5e9, 0, Widget())")
                                       << QStringLiteral("FormLayout: setItem takes rows from 0 to 4999");
        QTest::newRow("form item at the last row") << QStringLiteral(
            "local f = FormLayout() f:setItem(4999, 1, Widget()) assert(f.rowCount == 5000, f.rowCount)") << QString();
        // A column change moves a table's cells once for each row: past the
        // bound (rows x cells) it is refused, the table left as it was.
        const QString bigTable = QStringLiteral("local t = TableWidget(24000, 13) ");
        const QString columnsError = QStringLiteral(
            ": the table is too big to change its columns (rows 24000, columns 13)");
        QTest::newRow("table column removed") << bigTable + QStringLiteral("t:removeColumn(2)")
                                              << QStringLiteral("TableWidget.removeColumn") + columnsError;
        QTest::newRow("table column inserted") << bigTable + QStringLiteral("t:insertColumn(13)")
                                               << QStringLiteral("TableWidget.insertColumn") + columnsError;
        QTest::newRow("table columns grown") << bigTable + QStringLiteral("t.columnCount = 14")
                                             << QStringLiteral("TableWidget.columnCount") + columnsError;
        QTest::newRow("table columns shrunk") << bigTable + QStringLiteral("t{columnCount = 1}")
                                              << QStringLiteral("TableWidget.columnCount") + columnsError;
        // Every route to the member keeps its bound: setProperty (with a
        // number or a text Qt would convert), a table (above), a style sheet
        // (which may set no property).
        QTest::newRow("table columns by setProperty") << bigTable + QStringLiteral("t:setProperty('columnCount', 14)")
                                                      << QStringLiteral("TableWidget.columnCount") + columnsError;
        QTest::newRow("table columns by setProperty, a text")
            << bigTable + QStringLiteral("t:setProperty('columnCount', '14')")
            << QStringLiteral("TableWidget.columnCount") + columnsError;
        QTest::newRow("a member only read, by name") << QStringLiteral(
            "local l = LineEdit('abc') local a = pcall(function() l.selectedText = 'x' end) "
            "local b = pcall(function() l:setProperty('selectedText', 'x') end) assert(not a and not b)") << QString();
        QTest::newRow("table columns by a style sheet")
            << bigTable + QStringLiteral("t.styleSheet = 'QTableWidget { qproperty-columnCount: 3000 }'")
            << QStringLiteral("styleSheet sets \"qproperty-columnCount\"");
        QTest::newRow("table column refused, table kept") << bigTable + QStringLiteral(R"(
t:setItem(23999, 12, TableWidgetItem('kept'))
t:setHorizontalHeaderItem(2, TableWidgetItem('head'))
t:setCurrentCell(23999, 12)
for _, change in ipairs{function() t:removeColumn(2) end, function() t:insertColumn(0) end,
                        function() t.columnCount = 3 end} do
  local ok, e = pcall(change)
  assert(not ok and e:find('too big to change its columns', 1, true), e)
end
assert(t.columnCount == 13 and t:item(23999, 12).text == 'kept' and t:horizontalHeaderItem(2).text == 'head')
assert(t.currentRow == 23999 and t.currentColumn == 12)
t:removeColumn(13) t:insertColumn(15) t:removeColumn(-1) t.columnCount = 13
t.rowCount = 1 t:removeColumn(5) t:insertColumn(0)
assert(t.columnCount == 13 and t:horizontalHeaderItem(3).text == 'head')
)") << QString();
        QTest::newRow("table columns at the bound") << QStringLiteral(R"(
local t = TableWidget(10000, 1)
t:removeColumn(0) t.columnCount = 1
assert(t.columnCount == 1)
local u = TableWidget() u.columnCount = 13 u.rowCount = 24000
assert(u.rowCount == 24000 and u.columnCount == 13)
TableWidget(10001, 1):removeColumn(0)
)") << QStringLiteral("TableWidget.removeColumn: the table is too big to change its columns (rows 10001, columns 1)");
        QTest::newRow("grid within bounds") << QStringLiteral(R"(
local g = GridLayout()
assert(g:rowStretch(-1) == 0 and g:columnStretch(5000) == 0 and g:rowMinimumHeight(7) == 0)
g:setRowStretch(9999, 2)
g:addWidget(Widget(), 0, 0, -1, -1)
assert(g:rowStretch(9999) == 2 and g.rowCount == 10000, g.rowCount)
)") << QString();
    }
    void longCalls()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        verifySnippetResult(runSnippet(code), error);
    }

    // setProperty(name, value) of every property a class binds goes through
    // the property's member, whether Qt declares a property of that name or
    // not: the setter an assignment of the same value runs, runs for it too,
    // and where the assignment is refused, so is setProperty.
    void setPropertyTakesTheMember()
    {
        QScriptState state;
        const QScriptReflection reflection = reflectScriptState(state.state());
        setLuaBoundCallObserver(&noteBoundCall);
        const auto restore = qScopeGuard([] { setLuaBoundCallObserver(nullptr); });
        int checked = 0;
        int declaredByQt = 0;
        for (const QScriptClassInfo &cls : reflection.classes) {
            if (!runSnippet(state, QStringLiteral("O = %1()").arg(cls.name)).isEmpty())
                continue;
            QObject *object = luaGlobalObject(state, "O");
            if (!object)
                continue;
            QStringList names;
            QStringList ancestry{cls.name};
            while (!ancestry.isEmpty()) {
                const QScriptClassInfo info = reflection.classes.value(ancestry.takeFirst());
                ancestry << info.bases;
                for (const QScriptMemberInfo &member : info.members)
                    if (member.kind == QScriptMemberInfo::Property && member.writable && !names.contains(member.name))
                        names << member.name;
            }
            for (const QString &name : std::as_const(names)) {
                // Showing and modality are no bound's business here.
                if (name == QLatin1String("visible") || name == QLatin1String("modal"))
                    continue;
                if (!runSnippet(state, QStringLiteral("V = O.%1").arg(name)).isEmpty())
                    continue;
                boundCalls().clear();
                const QString assigned = runSnippet(state, QStringLiteral("O.%1 = V").arg(name));
                const QSet<const void *> setter = boundCalls();
                boundCalls().clear();
                const QString byName = runSnippet(state, QStringLiteral("O:setProperty('%1', V)").arg(name));
                const QString what = cls.name + QLatin1Char('.') + name;
                if (assigned.isEmpty()) {
                    QVERIFY2(byName.isEmpty(), qPrintable(what + QStringLiteral(": ") + byName));
                    QVERIFY2(!setter.isEmpty() && boundCalls().contains(setter), qPrintable(what));
                } else {
                    QVERIFY2(!byName.isEmpty(), qPrintable(what + QStringLiteral(" refused only when assigned: ") + assigned));
                }
                object = luaGlobalObject(state, "O");
                if (object && object->metaObject()->indexOfProperty(name.toUtf8().constData()) >= 0)
                    ++declaredByQt;
                ++checked;
            }
            runSnippet(state, QStringLiteral("O = nil V = nil collectgarbage()"));
        }
        QVERIFY2(checked > 200 && declaredByQt > 100, qPrintable(QStringLiteral("%1 %2").arg(checked).arg(declaredByQt)));
    }

    // A drawing longer than the watchdog's wait is asked about, and stops
    // when the user says so.
    void longDrawingsStop()
    {
        // From the state's start; until the call, a question is answered
        // "go on".
        const WatchdogInterval interval(300);
        ScriptedPrompt prompt;
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral(R"(
img = Image(2048, 2048, 5)
p = Painter(img)
pts = {}
for i = 1, 200000 do pts[i] = Point(i % 2 * 2047, i % 2048) end
)")),
                 QString());
        int stoppedInside = 0;
        stopInsideTheCall(prompt, state, [] { return 1; }, &stoppedInside);
        const QString result = runSnippet(state, QStringLiteral("p:drawPolyline(pts)"));
        QVERIFY2(result.contains(QLatin1String(luaStoppedMessage)), qPrintable(result));
        QCOMPARE(stoppedInside, 1);
    }

    // Every member that makes an image checks the size of its result
    // against the pixel limit before anything is allocated.
    void imageCaps_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("new") << QStringLiteral("Image(1e9, 1e9, 5)");
        QTest::newRow("new from size") << QStringLiteral("Image(Size(100000, 100000), 5)");
        QTest::newRow("bytes") << QStringLiteral("Image({1, 2, 3}, 100000, 100000, 5)");
        QTest::newRow("rows") << QStringLiteral("Image({1, 2, 3}, 100000, 100000, 4, 5)");
        QTest::newRow("scaledToWidth") << QStringLiteral("Image(1, 8192, 1):scaledToWidth(8192)");
        QTest::newRow("scaledToHeight") << QStringLiteral("Image(8192, 1, 1):scaledToHeight(8192)");
        QTest::newRow("copy") << QStringLiteral("Image(2, 2, 5):copy(0, 0, 100000, 100000)");
        QTest::newRow("copy rect") << QStringLiteral("Image(2, 2, 5):copy(Rect(-50000, -50000, 100000, 100000))");
        QTest::newRow("scaled") << QStringLiteral("Image(2, 2, 5):scaled(100000, 100000)");
        QTest::newRow("scaled size") << QStringLiteral("Image(2, 2, 5):scaled(Size(1e10, 1e10))");
        QTest::newRow("scaled expanding") << QStringLiteral("Image(1, 8192, 1):scaled(8192, 8192, 2)");
        QTest::newRow("scaled expanding size") << QStringLiteral("Image(8192, 1, 1):scaled(Size(8192, 8192), 2, 1)");
    }
    void imageCaps()
    {
        QFETCH(QString, code);
        verifySnippetResult(runSnippet(code), QStringLiteral("larger than 8192 x 8192 pixels"));
    }

    // The members still make what they always made below the limits.
    void imagesBelowLimits()
    {
        const QString result = runSnippet(QStringLiteral(R"(
local a = Image(40, 20, 5)
assert(a:scaled(80, 80, 1).width == 80 and a:scaled(80, 80, 1).height == 40)
assert(a:scaled(80, 80, 2).width == 160 and a:scaled(Size(80, 80), 2).height == 80)
assert(a:scaledToWidth(20).height == 10 and a:scaledToHeight(10).width == 20)
local c = a:copy(30, 10, 20, 20); assert(c.width == 20 and c.height == 20)
assert(a:copy().width == 40 and Image(a).height == 20)
assert(a:mirrored().width == 40 and a:convertToFormat(4).format == 4)
local b = Image({1, 2, 3, 4}, 1, 1, 5); assert(b:pixel(0, 0) ~= 0)
)"));
        QVERIFY2(result.isEmpty(), qPrintable(result));
    }

    // Extreme numbers through every member taking coordinates or sizes: each
    // call either works (clamped) or raises a size error, never reaches
    // signed overflow.
    void extremeCoordinates_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("Point") << QStringLiteral("local p = Point(v, v) p.x = v p{y = v}");
        QTest::newRow("Size") << QStringLiteral("local s = Size(v, v) s.width = v s{h = v}");
        QTest::newRow("Margins") << QStringLiteral("local m = Margins(v, v, v, v) m.left = v");
        QTest::newRow("Line") << QStringLiteral(R"(
local l = Line(v, v, -v, -v) local d = l.dx + l.dy
l = Line(Point(v, v), Point(-v, -v)) d = l.dx + l.dy
l = Line(0, 0, 1, 1):translated(v, v):translated(v, v) d = l.dx + l.dy
l:translate(Point(v, v)) l:translate(v, v) d = l.dx
l:setLine(v, -v, -v, v) d = l.dy
l:setPoints(Point(v, v), Point(-v, -v)) l.p1 = Point(v, -v) d = l.dx + l.dy
)");
        QTest::newRow("Rect") << QStringLiteral(R"(
local r = Rect(v, v, v, v) local n = r.width + r.height
r = Rect(Point(v, v), Size(v, v)) n = r.width
r = Rect(Point(v, v), Point(-v, -v)) n = r.height
r.width = v r.x = v r.right = v r.size = Size(v, v) r.topLeft = Point(v, v)
r:contains(v, v) r:intersected(Rect(-v, -v, v, v)) local c = r.center
r{x = v, w = v}
)");
        QTest::newRow("Widget") << QStringLiteral(R"(
local parent = Widget()
local w = Widget(parent)
w:setGeometry(v, v, v, v) w:move(v, v) w:resize(v, v) w:move(Point(v, v)) w:resize(Size(v, v))
w:update(v, v, v, v) w:update(Rect(v, v, v, v)) w:repaint(v, v, v, v) w:repaint(Rect(v, v, v, v))
w:scroll(v, v) w:scroll(v, v, Rect(v, v, v, v))
w.x = v w.y = v w.width = v w.h = v w.pos = Point(v, v) w.geometry = Rect(v, v, v, v)
w.minimumWidth = v w.maximumHeight = v w.minW = v w.maxW = v
w:setBaseSize(v, v) w:setSizeIncrement(v, v) w.baseSize = Size(v, v)
w{x = v, y = v, w = v, h = v}
local p = w:mapToGlobal(Point(v, v)) p = w:mapFromGlobal(p) p = w:mapTo(parent, p) p = w:mapFrom(parent, p)
p = w:mapToParent(Point(v, v)) p = w:mapFromParent(p)
local l = Line(p, w:mapToGlobal(Point(-v, -v))) local d = l.dx + l.dy
w:childAt(v, v) w:childAt(Point(v, v))
w:render(Image(4, 4, 5), Point(v, v))
)");
        // A window's frame puts it further than a script can: the edges kept
        // by a setter are Qt's own.
        QTest::newRow("window") << QStringLiteral(R"(
local w = Widget()
w:move(v, v) w:show() w:showFullScreen() w:showNormal()
w.width = v w.height = v w.x = v w.y = v w.width = -v w.height = -v
w:close()
)");
        QTest::newRow("Painter") << QStringLiteral(R"(
local img = Image(16, 16, 5)
local p = Painter(img)
p:drawRect(v, v, v, v) p:drawRect(Rect(v, v, v, v)) p:drawRects({Rect(v, v, v, v)})
p:fillRect(v, v, v, v, Color(1, 2, 3)) p:fillRect(Rect(v, v, v, v), 7) p:fillRect(v, v, v, v, Brush(Color(1, 2, 3)))
p:eraseRect(v, v, v, v) p:eraseRect(Rect(v, v, v, v))
p:drawEllipse(v, v, v, v) p:drawEllipse(Point(v, v), v, v) p:drawEllipse(Rect(v, v, v, v))
p:drawLine(v, v, -v, -v) p:drawLine(Point(v, v), Point(-v, v)) p:drawLine(Line(v, v, -v, -v))
p:drawLines({Line(v, v, -v, -v)}) p:drawLines({Point(v, v), Point(-v, -v)})
p:drawPoint(v, v) p:drawPoint(Point(v, v)) p:drawPoints({Point(v, v)})
p:drawPolygon({Point(v, v), Point(-v, v), Point(0, -v)}) p:drawPolyline({Point(v, v), Point(-v, -v)})
p:drawConvexPolygon({Point(v, v), Point(-v, v), Point(0, -v)})
p:drawArc(v, v, v, v, v, v) p:drawPie(v, v, v, v, v, v) p:drawChord(v, v, v, v, v, v)
p:drawArc(Rect(v, v, v, v), 0, 360)
p:drawRoundedRect(v, v, v, v, 5, 5) p:drawRoundedRect(Rect(v, v, v, v), 5, 5)
p:drawText(v, v, "x") p:drawText(Point(v, v), "x") p:drawText(v, v, v, v, 0, "x") p:drawText(Rect(v, v, v, v), 0, "x")
p:boundingRect(v, v, v, v, 0, "x") p:boundingRect(Rect(v, v, v, v), 0, "x")
local small = Image(4, 4, 5)
p:drawImage(v, v, small, v, v, v, v) p:drawImage(Rect(v, v, v, v), small) p:drawImage(Point(v, v), small)
p:drawImage(Rect(v, v, v, v), small, Rect(v, v, v, v))
p:setBrushOrigin(v, v) p:setBrushOrigin(Point(v, v))
p:done()
)");
        QTest::newRow("Image") << QStringLiteral(R"(
local img = Image(16, 16, 5)
img:pixel(v, v) img:setPixel(v, v, 0) img:valid(v, v) img:pixelIndex(v, v)
img:pixel(Point(v, v)) img:setPixel(Point(v, v), 0) img:valid(Point(v, v))
img.offset = Point(v, v)
local ok = pcall(function() return img:copy(v, v, v, v) end)
ok = pcall(function() return img:copy(Rect(v, v, v, v)) end)
ok = pcall(function() return img:scaled(v, v) end)
ok = pcall(function() return img:scaledToWidth(v) end)
ok = pcall(function() return img:scaledToHeight(v) end)
ok = pcall(function() return Image(v, v, 5) end)
)");
        QTest::newRow("item views") << QStringLiteral(R"(
local t = TableWidget()
pcall(function() t.rowCount = v end)
pcall(function() t.columnCount = v end)
pcall(function() return TableWidget(v, v) end)
local tree = TreeWidget()
pcall(function() tree.columnCount = v end)
)");
        QTest::newRow("layouts") << QStringLiteral(R"(
local w = Widget()
local box = VBoxLayout()
w.layout = box
box.spacing = v box:setContentsMargins(v, v, v, v) box:addSpacing(v)
local spacer = SpacerItem(v, v) spacer:changeSize(v, v)
local grid = GridLayout()
grid.spacing = v grid:setColumnMinimumWidth(0, v) grid:setRowMinimumHeight(0, v)
w:adjustSize()
)");
        QTest::newRow("number fields") << QStringLiteral(R"(
local e = IntEdit{minimum = v, maximum = v, value = v}
e:setRange(v, -v)
local s = Slider() s:setRange(v, -v) s:setMinimum(v) s:setMaximum(v)
local b = ProgressBar() b:setRange(v, -v) b:setMinimum(v) b:setMaximum(v)
)");
    }
    void extremeCoordinates()
    {
        QFETCH(QString, call);
        // A size error is an answer; any other error (a missing overload
        // among them) is not.
        const QString code = QLatin1String(extremeValues) + QStringLiteral(R"(
for _, v in ipairs(values) do
  local ok, e = pcall(function()
%1
  end)
  if not ok and not (tostring(e):find("8192") or tostring(e):find("not enough memory")
                     or tostring(e):find("cells") or tostring(e):find("too large to show")) then
    error(tostring(v) .. ": " .. tostring(e), 0)
  end
end
)").arg(call);
        const QString result = runSnippet(code);
        QVERIFY2(result.isEmpty(), qPrintable(result));
    }
};

QTEST_MAIN(TestScriptLimits)
#include "tst_scriptlimits.moc"
