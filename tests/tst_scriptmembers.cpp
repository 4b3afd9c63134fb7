// Members scripts reach for as they write dialogs and tools: constructor
// forms, layout rows, shortcuts and groups of buttons, values that cross
// through QVariant, images from bytes; where a binding's error says it
// happened; and the runners that hand scripts a project.

#include "engine/qscriptmanager.h"
#include "engine/qscriptstate.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "luasnippet.h"
#include "values/qluavalues.h"
#include "qproject.h"
#include "scripteditor/scripted.h"
#include "shellenvironment.h"
#include "toolscriptfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Missing parent directories are made first, so a path into a fresh temporary directory works.
// Opening with WriteOnly truncates, so writing the same path again replaces the file; the reload
// test counts on that to change a state file on disk. Without the Text flag the \r\n in the DEF
// texts goes out unchanged on every platform.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed open short-circuits the write, and a failed or short write gives a count other than
    // bytes.size(), so both return false. The file is closed as it goes out of scope, before the
    // caller reads it back.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// QtTest runs each private slot as a test, after the slot of the same name ending in _data has
// filled its table. The table tests hand Lua source to runSnippet and read the string it returns
// as the script's error, so an empty string means every assert in the snippet held. Tests that
// need the state after a failure own a QScriptState instead, and the last two work on a real
// project and the script editor.
class TestScriptMembers : public QObject
{
    Q_OBJECT

private slots:
    // Each snippet asserts what the members it calls gave.
    void members_data()
    {
        // One column is enough here: each row must finish without an error, so the snippet's own
        // asserts are the expected result.
        QTest::addColumn<QString>("code");

        QTest::newRow("box layouts without an argument")
            << "local v, h = VBoxLayout(), HBoxLayout(); assert(v.count == 0 and h.count == 0)\n"
               "v:addWidget(Label('a')); v:addLayout(h); assert(v.count == 2)";
        // One addRow and six insertRow calls make 7 rows. Inserting at 0 pushes earlier rows down,
        // so the order ends as e3, the grid, M, Box, L, Name, last. labelForField then finds each
        // label by its field, whether the label was given as text or as a Label.
        QTest::newRow("form rows inserted in all six forms")
            << "local f = FormLayout(); f:addRow(Label('last'))\n"
               "local e1, e2, e3 = LineEdit(), LineEdit(), LineEdit()\n"
               "f:insertRow(0, 'Name', e1); f:insertRow(0, Label('L'), e2)\n"
               "f:insertRow(0, 'Box', HBoxLayout()); f:insertRow(0, Label('M'), VBoxLayout())\n"
               "f:insertRow(0, e3); f:insertRow(1, GridLayout())\n"
               "assert(f.rowCount == 7, f.rowCount)\n"
               "assert(f:labelForField(e1).text == 'Name' and f:labelForField(e2).text == 'L')";
        // The type of the value decides, not its key: a KeySequence under a position, under
        // shortcut or under an unknown key becomes the shortcut, while the text 'Ctrl+S' under
        // shortcut leaves it empty. Calling an existing button with a table applies the table and
        // returns that same button.
        QTest::newRow("a key sequence anywhere in a button table is its shortcut")
            << "local k = KeySequence('Ctrl+S')\n"
               "for i, b in ipairs{ PushButton{ k }, PushButton{ shortcut = k }, PushButton{ anything = k },\n"
               "                    CheckBox{ text = 'c', k }, RadioButton{ k } } do\n"
               "  assert(b.shortcut:toString() == 'Ctrl+S', i .. ': ' .. b.shortcut:toString())\n"
               "end\n"
               "assert(PushButton{ shortcut = 'Ctrl+S' }.shortcut:isEmpty(), 'a text is no shortcut')\n"
               "local b = PushButton('x'); assert(b{ KeySequence('Ctrl+Q') } == b and b.shortcut:toString() == 'Ctrl+Q')";
        // Entries that are not buttons (a point, a text, a plain widget) are skipped without an
        // error, so that group stays at 0. buttonAt gives nil for -1 and for an index equal to the
        // count. Calling the group with another table appends to it: b3 lands at index 2 behind
        // the first two.
        QTest::newRow("button group table adds its buttons in order")
            << "local b1, b2, b3 = RadioButton('a'), RadioButton('b'), CheckBox('c')\n"
               "local g = ButtonGroup{ b1, b2, exclusive = false }\n"
               "assert(not g.exclusive and g:buttonCount() == 2, g:buttonCount())\n"
               "assert(g:buttonAt(0).text == 'a' and g:buttonAt(1).text == 'b')\n"
               "assert(g:buttonAt(2) == nil and g:buttonAt(-1) == nil)\n"
               "assert(g{ b3 } == g and g:buttonCount() == 3 and g:buttonAt(2).text == 'c')\n"
               "assert(ButtonGroup{ Point(1, 2), 'x', Widget() }:buttonCount() == 0)";
        // With nothing checked the id is -1 and the button nil. The ids 4 and 7 differ from the
        // buttons' positions, so the 7 read back has to be the id given to addButton.
        QTest::newRow("checked button and id are member functions")
            << "local b1, b2 = RadioButton('a'), RadioButton('b')\n"
               "local g = ButtonGroup(); g:addButton(b1, 4); g:addButton(b2, 7)\n"
               "assert(g:checkedButton() == nil and g:checkedId() == -1)\n"
               "b2.checked = true; assert(g:checkedId() == 7 and g:checkedButton().text == 'b')";
        // at counts from zero, so at(2) is the third key, 67. The codes 65 to 68 are the letters A
        // to D, which toString joins with a comma and a space.
        QTest::newRow("key sequences of three and four keys")
            << "local k3 = KeySequence(65, 66, 67); assert(k3:count() == 3 and k3:at(2) == 67)\n"
               "local k4 = KeySequence(65, 66, 67, 68); assert(k4:toString() == 'A, B, C, D', k4:toString())";
        // Assigning nil is allowed even when no menu is set. A widget that is no menu must raise
        // an error, caught here by pcall so that its text can be checked.
        QTest::newRow("push button without a menu")
            << "local b = PushButton('x'); assert(b.menu == nil); b.menu = nil; assert(b.menu == nil)\n"
               "local ok, e = pcall(function() b.menu = Widget() end); assert(not ok and e:find('no menu'), e)";
        QTest::newRow("font through a property and back")
            << "local l = Label('x'); assert(l:setProperty('font', Font('Serif', 21)))\n"
               "assert(l.font.pointSize == 21, l.font.pointSize)\n"
               "local f = l:property('font'); assert(f.pointSize == 21 and f.family == 'Serif', tostring(f))";
        // The script changes red and blue after storing them. Reading 255 afterwards shows that
        // the property holds its own copy and that no later change to the script's value reaches
        // it.
        QTest::newRow("colour and brush through dynamic properties")
            << "local o, red, blue = Object(), Color(255, 0, 0), Brush(Color(0, 0, 255))\n"
               "o:setProperty('c', red); o:setProperty('b', blue); red.red = 0; blue.color = Color(0, 0, 0)\n"
               "local c = o:property('c'); assert(type(c) == 'userdata' and c.red == 255, 'a copy: ' .. tostring(c))\n"
               "assert(o:property('b').color.blue == 255, 'a copy of the brush')";
        // The colour has to arrive as one Qt recognises, not as an opaque Lua value: what is
        // stored under 9 is read back as textColor, and what is stored under 8 as backgroundColor.
        QTest::newRow("item data of a colour colours the item")
            << "local it = ListWidgetItem('x'); it:setData(9, Color(0, 128, 0))\n"
               "assert(it:data(9).green == 128 and it.textColor.green == 128)\n"
               "it:setData(8, Color(0, 0, 255)); assert(it.backgroundColor.blue == 255)";
        // A font is taken in three ways: in a table given to an existing widget, by plain
        // assignment, and in a constructor's table. Each uses a different size, so a value left
        // from the step before cannot pass.
        QTest::newRow("widget font, key and property")
            << "local w = Widget(); assert(w{ font = Font('Serif', 17) } == w and w.font.pointSize == 17)\n"
               "w.font = Font('Serif', 9); assert(w.font.pointSize == 9)\n"
               "local l = Label{ font = Font('Serif', 13) }; assert(l.font.pointSize == 13)";
        // Children join the focus chain in the order they are created, so b follows a. The window
        // is shown before nativeParentWidget is read because Qt skips parents that have no native
        // window yet.
        QTest::newRow("focus chain and native parent")
            << "local w = Widget(); local a, b = LineEdit(w), LineEdit(w)\n"
               "assert(a.nextInFocusChain == b and b.previousInFocusChain == a)\n"
               "w:show(); assert(a.nativeParentWidget == w)";
        // The handler must receive the new text as its argument, not merely be called. A number in
        // the constructor is not turned into text, so LineEdit(5) starts empty.
        QTest::newRow("line edit with a text")
            << "assert(LineEdit('abc').text == 'abc')\n"
               "local w = Widget(); local e = LineEdit('x', w); assert(e.text == 'x' and e.parentWidget == w)\n"
               "local seen; e.textChanged = function(t) seen = t end\n"
               "e:setText('y'); assert(e.text == 'y' and seen == 'y')\n"
               "assert(LineEdit(5).text == '')";
        // The 'x' is dropped, which leaves 4, 2, 1. Qt needs dashes and gaps in pairs, so a 1 is
        // appended and four entries are read back. Setting a pattern also moves the pen's style to
        // 6.
        QTest::newRow("dash pattern of odd length padded")
            << "local p = Pen(); p.dashPattern = {4, 2, 'x', 1}; local d = p.dashPattern\n"
               "assert(#d == 4 and d[1] == 4 and d[2] == 2 and d[3] == 1 and d[4] == 1, #d)\n"
               "assert(p.style == 6, p.style)";
        QTest::newRow("image from bytes without rows or columns is null")
            << "assert(Image({1, 2, 3}, 0, 2, 5):isNull() and Image({1, 2, 3}, 2, -1, 5).null)\n"
               "assert(Image({1, 2, 3}, 0, 0, 8, 5):isNull() and Image({1, 2, 3}, 3, 0, 12, 13).null)";
        // Two pixels of four bytes make a row of 8, so 12 bytes fill row 0 and the first pixel of
        // row 1; pixel (1, 1) stays 0. In the last case rows of 9 bytes differ from QImage's own
        // rows, which are padded to a multiple of four, here 12. The 8 bytes left for row 1 are
        // then not copied and it stays black.
        QTest::newRow("image rows in the image's own stride copy a partial row")
            << "local t = {}; for i = 1, 12 do t[i] = i end\n"
               "local a, b = Image(t, 2, 2, 5), Image(t, 2, 2, 8, 5)\n"
               "assert(b:pixel(0, 1) ~= 0 and a:pixel(0, 1) == b:pixel(0, 1) and b:pixel(1, 1) == 0)\n"
               "local t17 = {}; for i = 1, 17 do t17[i] = 1 end\n"
               "assert(Image(t17, 3, 2, 9, 13):pixel(0, 1) == rgb(0, 0, 0), 'another stride leaves it')";
        // Lua readily turns numbers into strings, so a number in the format's place must be
        // refused by its type. All five calls have to raise an error that mentions the format
        // name, while nil still counts as no format given.
        QTest::newRow("a number is no format name")
            << "local img = Image(2, 2, 5)\n"
               "for _, f in ipairs{ function() return Image('x.png', 5) end, function() return img:save('x.png', 5) end,\n"
               "                    function() return img:load('x.png', 1) end,\n"
               "                    function() return img:loadFromData({1}, 2) end,\n"
               "                    function() return Image.fromData({1}, 3) end } do\n"
               "  local ok, e = pcall(f); assert(not ok and e:find('format name'), tostring(e))\n"
               "end\n"
               "assert(Image('/no/such.png', nil):isNull())";
        // For a direct format an empty colour table is ignored and the pixels keep their colour.
        // For the indexed format the table is the palette: the fill colour is its first entry, so
        // the pixel's index is 0, and without entries the result is a null image.
        QTest::newRow("conversion with a colour table to a direct format")
            << "local i = Image(2, 2, 5); i:fill(rgb(10, 20, 30))\n"
               "local c = i:convertToFormat(4, {}); assert(not c:isNull() and c.format == 4)\n"
               "assert(c:pixel(1, 1) == rgb(10, 20, 30))\n"
               "local x = i:convertToFormat(3, {rgb(10, 20, 30), rgb(0, 0, 0)})\n"
               "assert(x.format == 3 and x:pixelIndex(0, 0) == 0)\n"
               "assert(i:convertToFormat(3, {}):isNull(), 'an indexed image needs colours')";
    }
    void members()
    {
        QFETCH(QString, code);
        const QString result = runSnippet(code);
        QVERIFY2(result.isEmpty(), qPrintable(result));
    }

    // Enumerations and flag sets set by name take only their declared
    // values, by number or by name; read by name they give the number Qt
    // holds, as the members do. A name Qt declares no property for goes to
    // the class's member of that name.
    void enumerationsByName_data()
    {
        QTest::addColumn<QString>("code");
        // A part of the expected error text. Empty marks the row that must run without an error.
        QTest::addColumn<QString>("error");
        // The values are Lua source pasted into the call, so Lua computes 2^31, one past the
        // largest 32-bit int, and 0/0, which is not a number. For the latter only the end of the
        // message is expected, as its printed form differs between platforms.
        const struct
        {
            const char *value;
            const char *error;
        } wrapModes[] = {{"99", "wrap mode 99 out of range"},     {"-1", "wrap mode -1 out of range"},
                         {"2^31", "wrap mode 2147483648 out of range"}, {"0.5", "wrap mode 0.5 is not an integer"},
                         {"0/0", "out of range"},                   {"'Bogus'", "No matching overload"}};
        for (const auto &mode : wrapModes) {
            QTest::newRow(qPrintable(QStringLiteral("wordWrapMode %1").arg(QLatin1String(mode.value))))
                << QStringLiteral("TextEdit():setProperty('wordWrapMode', %1)").arg(QLatin1String(mode.value))
                << QString::fromLatin1(mode.error);
        }
        // The wrap modes run from 0 to 4, so 5 is the first number that must be refused.
        QTest::newRow("wordWrapMode of a plain text editor") << "PlainTextEdit():setProperty('wordWrapMode', 5)"
                                                             << "wrap mode 5 out of range";
        // Names joined with a bar are for flag sets. Orientation is a plain enumeration, so the
        // pair is refused, as is its numeric equal in a row below: 1 and 2 joined make 3, which is
        // no declared value.
        QTest::newRow("orientation of two names") << "Slider():setProperty('orientation', 'Horizontal|Vertical')"
                                                  << "orientation \"Horizontal|Vertical\" names none of its values";
        QTest::newRow("orientation of an unknown name") << "Slider():setProperty('orientation', 'Diagonal')"
                                                        << "names none of its values";
        QTest::newRow("orientation's number past its values") << "Slider():setProperty('orientation', 3)"
                                                              << "orientation 3 out of range";
        // One known name does not save the set: a single unknown part refuses the whole text.
        QTest::newRow("a flag name the set has not") << "Label():setProperty('alignment', 'AlignLeft|Bogus')"
                                                     << "names none of its values";
        // Qt would take a boolean as 0 or 1, neither checked: a frame shadow
        // of 1 leaves a frame shape Qt does not declare.
        QTest::newRow("frame shadow of a boolean") << "Frame():setProperty('frameShadow', true)"
                                                   << "frameShadow takes a number or the name of one of its values, "
                                                      "not a boolean";
        QTest::newRow("orientation of a boolean") << "Slider():setProperty('orientation', false)"
                                                  << "orientation takes a number or the name of one of its values";
        QTest::newRow("flags of a boolean") << "Label():setProperty('alignment', true)"
                                            << "alignment takes a number or the name of one of its values";
        // The closing error('read') is deliberate. It can only be reached when the asserts before
        // it held, so seeing it as the result proves them. The call that sets dyn is not asserted
        // because Qt returns false when it creates a dynamic property.
        QTest::newRow("no such property reads nil")
            << "local o = Label() assert(o:property('noSuchName') == nil and Object():property('') == nil) "
               "o:setProperty('dyn', 5) assert(o:property('dyn') == 5) error('read')"
            << "read";
        QTest::newRow("property of a nil name") << "Label():property(nil)" << "property: the property's name is nil";
        QTest::newRow("setProperty of a nil name") << "Label():setProperty(nil, 5)"
                                                   << "setProperty: the property's name is nil";
        // Values are read back as numbers even when set by name: AlignRight is 2 and AlignBottom
        // 0x40, giving 0x42. On a plain Object wordWrapMode is neither a property nor a member, so
        // 99 meets no range check, becomes a dynamic property and the call returns false.
        QTest::newRow("values set and read by name") << QStringLiteral(R"(
local l = Label()
assert(l:setProperty('alignment', 0x84))
assert(l:property('alignment') == 132, tostring(l:property('alignment')))
for _, v in ipairs{0, 1, 2, 3, 4, 5, 8, 12, 13, 15} do
  assert(l:setProperty('textInteractionFlags', v))
  assert(l:property('textInteractionFlags') == v, v .. ': ' .. tostring(l:property('textInteractionFlags')))
end
assert(l:setProperty('alignment', 'AlignRight|AlignBottom'))
assert(l:property('alignment') == 0x42)
local s = Slider()
assert(s:setProperty('orientation', 'Vertical'))
assert(s:property('orientation') == 2 and s.orientation == 2)
assert(s:setProperty('orientation', 1) and s.orientation == 1)
local w = Widget()
assert(w:setProperty('windowModality', 'ApplicationModal') and w:property('windowModality') == 2)
local e = TextEdit()
assert(e:setProperty('wordWrapMode', 0))
assert(e.wordWrapMode == 0 and e:property('wordWrapMode') == 0)
assert(e:property('lineWrapMode') == 1)
assert(not Object():setProperty('wordWrapMode', 99))
)") << QString();
    }
    void enumerationsByName()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        const QString result = runSnippet(code);
        verifySnippetResult(result, error);
        if (!error.isEmpty())
            QVERIFY2(result.startsWith(QLatin1String("script:1: ")), qPrintable(result));
    }

    // A script's error of any size is cut before it is converted: the
    // message kept is a few thousand characters and says how many were left
    // out, and so is what the state's last error reads.
    void hugeErrorsAreCutFirst_data()
    {
        QTest::addColumn<QString>("code");
        // The length of the whole message less the 4096 characters kept. The second row's message
        // begins with "script:1: ", 10 characters more, so 30000010 - 4096 = 29995914 are left
        // out.
        QTest::addColumn<qint64>("leftOut");
        QTest::newRow("error") << "error(string.rep('M', 3e7), 0)" << qint64(30000000 - 4096);
        QTest::newRow("error with a position") << "error(string.rep('M', 3e7))"
                                               << qint64(30000000 + 10 - 4096);
    }
    void hugeErrorsAreCutFirst()
    {
        QFETCH(QString, code);
        QFETCH(qint64, leftOut);
        QScriptState state;
        try {
            state.runString(code);
            // Reached only when runString returned without throwing.
            QFAIL("the script ran");
        } catch (const std::exception &e) {
            const QString thrown = QString::fromUtf8(e.what());
            // The bound leaves about a hundred characters beyond the 4096 kept, for the note on
            // what was cut and any text around it.
            QVERIFY2(thrown.size() < 4200, qPrintable(QString::number(thrown.size())));
            QVERIFY2(thrown.contains(QLatin1String("MMMM")), qPrintable(thrown.left(100)));
        }
        const QString last = state.lastError();
        QVERIFY2(last.size() < 4200, qPrintable(QString::number(last.size())));
        QVERIFY2(last.endsWith(QStringLiteral("[%1 more characters left out]").arg(leftOut)), qPrintable(last.right(80)));
        // The stored error is already in the form shown to users, so passing it through
        // shownScriptText again must change nothing, in particular not cut it a second time.
        QCOMPARE(shownScriptText(last), last);
    }

    // A filter's huge error steps the collector while Qt's call is still
    // open: the event's Lua value may go before the call cuts it off.
    void hugeErrorInAFilter()
    {
        QScriptState state;
        try {
            // someName is not a declared property, so Qt sends the widget a change event during
            // the setProperty call and the filter runs inside it. The filter's error then has to
            // get out through Qt's call and still reach runString as an exception, cut like any
            // other.
            state.runString("local w = Widget()\n"
                            "w.eventFilter = function(o, e) error(string.rep('M', 3e7), 0) end\n"
                            "w:setProperty('someName', 1)");
            QFAIL("the script ran");
        } catch (const std::exception &e) {
            const QString thrown = QString::fromUtf8(e.what());
            QVERIFY2(thrown.size() < 4200, qPrintable(QString::number(thrown.size())));
            QVERIFY2(thrown.contains(QLatin1String("MMMM")), qPrintable(thrown.left(100)));
        }
    }

    // An error raised by a bound function says where the script called it;
    // Lua's own errors and error(message, 0) keep the message they had.
    void errorPositions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("part");

        QTest::newRow("no overload") << "local w = Widget()\nw:resize('a', 'b')" << "script:2: "
                                     << "No matching overload";
        QTest::newRow("read only") << "local w = Widget()\nw.focus = true" << "script:2: " << "read only";
        QTest::newRow("nil method") << "local w = Widget()\n\nw:noSuchMember()" << "script:3: " << "noSuchMember";
        QTest::newRow("constructor") << "\nlocal p = Point('a', {})" << "script:2: " << "No matching overload";
        QTest::newRow("inside a function") << "local function f()\n  return Widget():move('x')\nend\nf()"
                                           << "script:2: " << "No matching overload";
        QTest::newRow("Lua's own error keeps its one position") << "\nerror('mine')" << "script:2: mine"
                                                                << "script:2: mine";
        QTest::newRow("level 0 keeps no position") << "error('bare', 0)" << "bare" << "bare";
    }
    void errorPositions()
    {
        QFETCH(QString, code);
        QFETCH(QString, start);
        QFETCH(QString, part);
        const QString result = runSnippet(code);
        QVERIFY2(result.startsWith(start), qPrintable(result));
        QVERIFY2(result.contains(part), qPrintable(result));
        // The first and last places of "script:" must agree, so a position is never added twice. A
        // message without one gives -1 for both and passes too, which the level 0 row needs.
        QVERIFY2(result.indexOf(QLatin1String("script:")) == result.lastIndexOf(QLatin1String("script:")),
                 qPrintable(result));
    }

    // A call no form takes is told in the script's terms: the member, the
    // forms it takes in Lua types, and what the call gave; never C++.
    void argumentErrorsNameTheLuaForms_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("global") << "print(42)"
                                << QStringList{"script:1: No matching overload found, candidates:\n  print(string)\n"
                                               "but the call was print(number)"};
        // The parts are separate because the order of the candidates is not fixed. Line breaks
        // around a form make it match a whole line, so "Rect()" cannot be found inside a longer
        // form.
        QTest::newRow("constructor")
            << "local r = Rect(1, 2, 3)"
            << QStringList{"script:1: No matching overload found, candidates:\n", "\n  Rect()\n",
                           "\n  Rect(number, number, number, number)\n", "\n  Rect(Point, Point)\n",
                           "\nbut the call was Rect(number, number, number)"};
        QTest::newRow("method") << "local w = Widget()\nw:resize('a', Point(1, 2))"
                                << QStringList{"script:2: No matching overload found, candidates:\n",
                                               "\n  Widget:resize(number, number)\n",
                                               "\nbut the call was Widget:resize(string, Point)"};
        // Every reader gets the same text, made where the error is raised:
        // the script's own pcall and xpcall, a coroutine, the error box.
        const QString print42 = QStringLiteral("No matching overload found, candidates:\n  print(string)\n"
                                               "but the call was print(number)");
        // pcall calls print itself, so the function directly above the failing call is not Lua
        // code, yet the error must still name the script's line. error(e, 0) passes the caught
        // text on without adding a position of its own.
        QTest::newRow("pcall") << "local ok, e = pcall(print, 42)\nerror(e, 0)"
                               << QStringList{QStringLiteral("script:1: ") + print42};
        QTest::newRow("xpcall") << "local e\nxpcall(function() print(42) end, function(m) e = m end)\nerror(e, 0)"
                                << QStringList{QStringLiteral("script:2: ") + print42};
        QTest::newRow("coroutine") << "local co = coroutine.create(function()\n  print(42)\nend)\n"
                                      "local ok, e = coroutine.resume(co)\nerror(e, 0)"
                                   << QStringList{QStringLiteral("script:2: ") + print42};
        QTest::newRow("pcall of a constructor")
            << "local ok, e = pcall(Rect, 1, 2, 3)\nerror(e, 0)"
            << QStringList{"script:1: No matching overload found, candidates:\n", "\n  Rect()\n",
                           "\n  Rect(number, number, number, number)\n",
                           "\nbut the call was Rect(number, number, number)"};
        QTest::newRow("pcall of a method")
            << "local w = Widget()\nlocal ok, e = pcall(function() w:resize('a', Point(1, 2)) end)\nerror(e, 0)"
            << QStringList{"script:2: No matching overload found, candidates:\n", "\n  Widget:resize(number, number)\n",
                           "\nbut the call was Widget:resize(string, Point)"};
        // A refused assignment is told as an assignment, with the type the property takes on one
        // line and the type given on the next.
        QTest::newRow("property")
            << "local l = Label()\nl.pixmap = Image(2, 2, 5)"
            << QStringList{"script:2: No matching overload found, candidates:\n  Label.pixmap = picture\n"
                           "but the call was Label.pixmap = Image"};
        QTest::newRow("pcall of a property")
            << "local l = Label()\nlocal ok, e = pcall(function() l.pixmap = Image(2, 2, 5) end)\nerror(e, 0)"
            << QStringList{"script:2: No matching overload found, candidates:\n  Label.pixmap = picture\n"
                           "but the call was Label.pixmap = Image"};
    }
    void argumentErrorsNameTheLuaForms()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, parts);
        // Each form on a line of its own, in any order.
        const QString result = runSnippet(code) + QLatin1Char('\n');
        // The line break added to the result lets a form on the very last line match a part that
        // ends in one.
        for (const QString &part : parts)
            QVERIFY2(result.contains(part), qPrintable(result));
        // Fragments of the binding library's own wording and of C++ types. None may be left in a
        // text meant for script writers.
        for (const char *cpp : {"luabind", "QString", "__init", "const&", "custom ["})
            QVERIFY2(!result.contains(QLatin1String(cpp)), qPrintable(result));
    }

    // callEntry throws the same short text whatever went wrong; the detail is in lastError. This
    // covers both ways to fail: no function of that name, and a function that raises, whose error
    // keeps its line.
    void entryMissingSaysSo()
    {
        QScriptState state;
        state.runString(QStringLiteral("x = 1"));
        try {
            state.callEntry("main");
            QFAIL("ran without main");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("lua runtime error"));
        }
        QCOMPARE(state.lastError(), QStringLiteral("the script has no function \"main\""));

        // A fresh state, so the error left by the first one cannot be mistaken for this one's.
        QScriptState raising;
        raising.runString(QStringLiteral("function main()\n  Widget():resize({})\nend"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, raising.callEntry("main"));
        QVERIFY2(raising.lastError().startsWith(QLatin1String("script:2: No matching overload")),
                 qPrintable(raising.lastError()));
    }

    // A script reloading the open project reads its state files into the
    // ones it has: as many as the DEF names, never twice as many.
    void projectReloadedKeepsOneStateFilePerFile()
    {
        ProjectVocabulary vocabulary;
        QTemporaryDir dir;
        // st and st1 name one file each, which is where the count of 2 comes from.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("t.def")),
                          "[Info]\r\nname = \"T\"\r\n[Files]\r\nst = a.cns\r\nst1 = b.cns\r\n"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a.cns")), "; a\r\n"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("b.cns")), "; b\r\n"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("t.def")), 0, false, false));
        QCOMPARE(project.stateCount(), 2);
        CurrentScriptProject current;
        current.current = &project;
        setScriptProjects(&current);
        // Only b.cns changes between the two loads, so its new text shows that the reload read the
        // disk again, while a.cns must come back as it was.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("b.cns")), "; b again\r\n"));
        // The script takes first before reloading. Reading from it afterwards has to raise a Lua
        // error instead of touching the old text, and asking for states(0) again gives a usable
        // one.
        const QString result = runSnippet(QStringLiteral(
            "local p = project(); local first = p:states(0)\n"
            "assert(p:fromFile('%1', 0, false, true))\n"
            "assert(p.statesCount == 2, p.statesCount)\n"
            "assert(not pcall(function() return first.lineNumber end), 'a text held across the reload is gone')\n"
            "assert(p:states(0).lineNumber == 0)")
                                              .arg(dir.filePath(QStringLiteral("t.def"))));
        // Taken back before the result is checked: current is a local, and a failing QVERIFY2
        // leaves the slot at once with the pointer still registered.
        setScriptProjects(nullptr);
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QCOMPARE(project.stateCount(), 2);
        QCOMPARE(project.state(0)->text().trimmed(), QStringLiteral("; a"));
        QCOMPARE(project.state(1)->text().trimmed(), QStringLiteral("; b again"));

        // A DEF naming fewer files leaves fewer.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("t.def")), "[Info]\r\nname = \"T\"\r\n[Files]\r\nst = b.cns\r\n"));
        // The same project object is loaded again, now from C++. Its second state must go, and the
        // one left must hold b.cns, the file st now names.
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("t.def")), 0, false, false));
        QCOMPARE(project.stateCount(), 1);
        QCOMPARE(project.state(0)->text().trimmed(), QStringLiteral("; b again"));
    }

    // The script editor's Project category hands template a Project.
    void scriptEditorRunsTemplateWithProject()
    {
        ShellEnvironment env;
        QTemporaryDir base;
        QTemporaryDir user;
        // Both script directories are empty temporary ones, which keeps scripts installed on the
        // machine out of the test.
        QScriptManager index(nullptr, base.path(), user.path());
        ScriptEd editor;
        editor.categoryBox()->setCurrentIndex(1);
        editor.scriptDocument()->setPlainText(
            QStringLiteral("function template(p)\n"
                           "  debugOutput(type(p.definitions) .. ' ' .. p.statesCount)\n"
                           "  return true\n"
                           "end\n"));
        editor.sRun();
        QCOMPARE(env.prompt->count(QStringLiteral("critical")), 0);
        // The whole debug text is compared, so nothing else may be printed. The project given to
        // template has its definitions as an object and no state files yet, hence 0.
        QCOMPARE(ScriptEd::debugDocument()->toPlainText(), QStringLiteral("userdata 0"));

        editor.scriptDocument()->setPlainText(QStringLiteral("x = 1"));
        editor.sRun();
        // The count runs over both runs: it was 0 after the first, so this 1 belongs to the script
        // without template. The message joins the exception's text and the state's last error with
        // a space.
        QCOMPARE(env.prompt->count(QStringLiteral("critical")), 1);
        QCOMPARE(env.prompt->shown.constLast().text,
                 QStringLiteral("lua runtime error the script has no function \"template\""));
    }
};

// Widgets need a QApplication, which this macro creates before it runs the slots. The moc output
// is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestScriptMembers)
#include "tst_scriptmembers.moc"
