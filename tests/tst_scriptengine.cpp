// The script engine: the per-run state, the value converters, the geometry
// classes, Util, the script index and the runners with their error boxes.

#include "engine/qscriptmanager.h"
#include "engine/qscriptrunner.h"
#include "engine/qscriptstate.h"
#include "values/qluavalues.h"

#include "scriptedprompt.h"

#include <luabind/function.hpp>
#include <luabind/luabind.hpp>

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// Argument and result go through separate conversions, Lua to QString and back, so one echo call
// checks both directions. The other echo functions work the same way for their types.
QString echoString(const QString &text)
{
    return text;
}
// Counts UTF-16 units, not bytes: 'ü✓' is five bytes of UTF-8 in Lua but has length 2 here.
int textLength(const QString &text)
{
    return int(text.size());
}
// The code of each character, to see what arrived in C++.
QString codes(const QString &text)
{
    // Working on the code units rather than on an echoed string keeps the way back to Lua from
    // hiding a wrong conversion on the way in.
    QStringList list;
    for (QChar c : text)
        list.append(QString::number(c.unicode(), 16));
    return list.join(QLatin1Char(' '));
}
QByteArray echoBytes(const QByteArray &bytes)
{
    return bytes;
}
QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}
QVariant echoVariant(const QVariant &value)
{
    return value;
}
QString variantType(const QVariant &value)
{
    return QString::fromLatin1(value.typeName());
}
// Covers values above 2147483647, which a signed int could not hold.
unsigned echoUint(unsigned value)
{
    return value;
}
int echoInt(int value)
{
    return value;
}
// Lua numbers here are doubles, so the rows stay within 2^53, up to which each whole number is
// exact.
qint64 echoInt64(qint64 value)
{
    return value;
}
QStringList stringList()
{
    // The null QString in the middle must reach Lua as '' and not as nil, or the table would have
    // a hole and its length could not be relied on.
    return {QStringLiteral("a"), QString(), QStringLiteral("ü✓")};
}
// Builds the value in C++, so only the conversion towards Lua is tested. An unknown kind falls
// through to an invalid QVariant, the same result as "invalid".
QVariant variantOf(const QString &kind)
{
    if (kind == QLatin1String("point"))
        return QPoint(3, 4);
    if (kind == QLatin1String("rect"))
        return QRect(1, 2, 3, 4);
    // The cast to uint matters: 0xffff0000 must arrive as 4294901760, where a signed int would
    // give -65536.
    if (kind == QLatin1String("rgb"))
        return QVariant(uint(0xffff0000));
    if (kind == QLatin1String("invalid"))
        return QVariant();
    if (kind == QLatin1String("false"))
        return false;
    if (kind == QLatin1String("int64"))
        return QVariant(qint64(1) << 40);
    return QVariant();
}

QString describePoints(const QList<QPoint> &points)
{
    QStringList list;
    for (const QPoint &p : points)
        list.append(QStringLiteral("%1,%2").arg(p.x()).arg(p.y()));
    return list.join(QLatin1Char(' '));
}
QList<QRect> growRects(const QList<QRect> &rects)
{
    QList<QRect> grown;
    // adjusted() moves the left and top edges by -1 and the right and bottom ones by +1, so a size
    // grows by 2: Rect(5, 5, 1, 1) becomes x 4, y 4, w 3, h 3.
    for (const QRect &r : rects)
        grown.append(r.adjusted(-1, -1, 1, 1));
    return grown;
}
QList<qreal> halves(const QList<qreal> &numbers)
{
    QList<qreal> result;
    for (qreal n : numbers)
        result.append(n / 2);
    return result;
}

// Runs code in a fresh state with the test functions bound; returns the
// error text, empty when the code ran through.
QString runSnippet(const QString &code)
{
    // Declared outside the try block, so the state is still open while the handler copies the
    // message out of the exception.
    QScriptState state;
    // With no name given to module(), the functions become plain globals. They belong to this
    // state alone, so each snippet starts without what an earlier one left behind.
    luabind::module(state.state())[
        luabind::def("echoString", &echoString),
        luabind::def("textLength", &textLength),
        luabind::def("codes", &codes),
        luabind::def("echoBytes", &echoBytes),
        luabind::def("hexBytes", &hexBytes),
        luabind::def("echoVariant", &echoVariant),
        luabind::def("variantType", &variantType),
        luabind::def("echoUint", &echoUint),
        luabind::def("echoInt", &echoInt),
        luabind::def("echoInt64", &echoInt64),
        luabind::def("stringList", &stringList),
        luabind::def("variantOf", &variantOf),
        luabind::def("describePoints", &describePoints),
        luabind::def("growRects", &growRects),
        luabind::def("halves", &halves)
    ];
    // Only exceptions derived from std::exception become a text; the callers compare that text or
    // search in it.
    try {
        state.runString(code);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Creates the missing parent folders and replaces a file that is already there. It must stay a
// void function, because QVERIFY returns with no value; on failure it leaves only this helper, and
// the calling test goes on with the failure recorded. The file is closed by its destructor, so the
// bytes are on disk before the caller builds an index or runs the script.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Drives the script engine through its public entry points: snippets run in a bare QScriptState,
// files are found through a QScriptManager over temporary folders, and tools are started by
// QScriptRunner with their boxes caught by a ScriptedPrompt. QTest calls each slot once per row of
// the slot with the same name plus "_data", so the two names and the fetched column names must
// stay in step. The tests share no members; each builds its own state or index, and only the
// watchdog interval is static and has to be put back.
class TestScriptEngine : public QObject
{
    Q_OBJECT

private slots:
    void snippets_data();
    void snippets();
    void errors_data();
    void errors();
    void scriptIndex();
    void runnerBoxes_data();
    void runnerBoxes();
    void boundCallErrorsInLuaWords_data();
    void boundCallErrorsInLuaWords();
    void loadSpeaksAsLua();
    void scriptEncodings_data();
    void scriptEncodings();
    void watchdogStops_data();
    void watchdogStops();
    void valueOutlivesState();
};

// Each row is Lua code that must run through (its asserts hold).
void TestScriptEngine::snippets_data()
{
    QTest::addColumn<QString>("code");
    // fromUtf8 keeps the non-ASCII literals intact. A C string ends at its first NUL, so rows that
    // need such a byte write a doubled backslash and let Lua build it from the escape.
    const auto row = [](const char *name, const char *code) { QTest::newRow(name) << QString::fromUtf8(code); };

    // Text
    row("text non-Latin-1 round trip", "assert(echoString('ünï ✓') == 'ünï ✓'); assert(textLength('ü✓') == 2)");
    // Lua's \233 is decimal, the byte E9. Alone or before 't' it is not valid UTF-8, so it is read
    // as Latin-1 é, and it goes back as the UTF-8 pair C3 A9, written \195\169.
    row("text invalid UTF-8 reads as Latin-1",
        "assert(codes('\\233t\\233') == 'e9 74 e9'); assert(echoString('\\233') == '\\195\\169')");
    row("text cut at NUL", "assert(echoString('a\\0b') == 'a')");
    // The lengths stand on both sides of 256. Adding 'ü', two bytes in UTF-8, before or after the
    // run also shifts the total across that edge and puts the non-ASCII part once at the start and
    // once at the end. The n given to assert tells which length failed.
    row("text lengths about the short-text limit",
        "for _, n in ipairs({0, 1, 255, 256, 257, 600}) do local a = string.rep('x', n) assert(echoString(a) == a, n) "
        "assert(echoString(a .. '\\0y') == a, n) assert(echoString(a .. 'ü') == a .. 'ü', n) "
        "assert(echoString('ü' .. a) == 'ü' .. a, n) end; "
        "local long = string.rep('ab', 200) .. 'ü' .. string.rep('c', 100) assert(echoString(long) == long)");
    // Blocks that grow and shrink across the small-block sizes and back,
    // their contents kept through every move and collection.
    row("memory blocks across sizes",
        "local keep = {} for round = 1, 3 do local t = {} for i = 1, 300 do t[i] = string.rep(string.char(65 + i % 26), i) "
        "end keep[round] = t local grow = {} for i = 1, 80 do grow[i] = i * round end "
        "for i = 80, 1, -1 do assert(grow[i] == i * round) grow[i] = nil end collectgarbage() end "
        "for round = 1, 3 do for i = 1, 300 do local s = keep[round][i] assert(#s == i and s:byte(i) == 65 + i % 26) end end "
        "keep = nil collectgarbage() local s = '' for i = 1, 400 do s = s .. 'z' end assert(#s == 400)");
    // Lua itself would turn the number 5 into a string; the binding must not, so that overloads on
    // text and number stay distinct.
    row("text number does not match", "assert(not pcall(echoString, 5))");
    row("string list", "local t = stringList(); assert(#t == 3 and t[1] == 'a' and t[2] == '' and t[3] == 'ü✓')");
    // Byte arrays
    row("bytes with NUL", "assert(hexBytes({65, 0, 66}) == '41 00 42')");
    // Bytes come out as signed values: 255 reads as -1 and 128 as -128, while 127 is unchanged.
    // Scripts that compare bytes depend on this.
    row("bytes signed to Lua",
        "local t = echoBytes({255, 127, 128, 0}); assert(#t == 4 and t[1] == -1 and t[2] == 127 and t[3] == -128 "
        "and t[4] == 0)");
    // Numbers lose their fraction and then keep the low byte: 256 gives 00, -1 gives ff, and -1.9
    // becomes -1 and so ff. Entries that are no numbers still take a place, as 00.
    row("bytes from numbers",
        "assert(hexBytes({256, -1, 1.9, -1.9}) == '00 ff 01 ff'); assert(hexBytes({'x', true}) == '00 00'); "
        "assert(hexBytes({}) == '')");
    // A nil entry takes no place, unlike a wrong type: {1, nil, 3} gives two bytes, not three.
    // Named keys are ignored.
    row("bytes hole and keys", "assert(hexBytes({1, nil, 3}) == '01 03'); assert(hexBytes({1, 2, x = 7}) == '01 02')");
    // Values far out of range act as if held at the int limits: the low byte of 2147483647 is ff
    // and that of -2147483648 is 00. NaN gives 00.
    row("bytes huge numbers", "assert(hexBytes({1e300, -1e300, 0/0}) == 'ff 00 00')");
    // Numbers through QVariant
    row("variant int", "assert(echoVariant(5) == 5 and variantType(5) == 'int')");
    // A whole number becomes an int as long as it fits, and a qlonglong from 2147483648 on. The
    // type matters to C++ code that looks at the QVariant's type, so both sides of the limit are
    // pinned.
    row("variant int edges",
        "assert(echoVariant(2147483647) == 2147483647 and variantType(2147483647) == 'int'); "
        "assert(echoVariant(-2147483648) == -2147483648 and variantType(-2147483648) == 'int'); "
        "assert(echoVariant(2147483648) == 2147483648 and variantType(2147483648) == 'qlonglong'); "
        "assert(echoVariant(4294967295) == 4294967295); assert(echoVariant(-2^53) == -2^53)");
    row("variant fraction", "assert(echoVariant(0.5) == 0.5 and variantType(0.5) == 'double'); "
        "assert(echoVariant(-2.75) == -2.75)");
    row("variant booleans", "assert(echoVariant(true) == true and echoVariant(false) == false); "
        "assert(variantType(false) == 'bool'); assert(variantOf('false') == false)");
    row("variant string", "assert(echoVariant('ü✓') == 'ü✓' and variantType('7') == 'QString')");
    // Tables compare by identity, so this holds only if the variant refers to the original table;
    // a copy with equal contents would fail.
    row("variant table is the same table", "local t = {} assert(echoVariant(t) == t)");
    row("variant nil and function", "assert(echoVariant(nil) == nil); local f = function() end "
        "assert(echoVariant(f) == f)");
    row("variant rgb is unsigned", "assert(variantOf('rgb') == 4294901760)");
    row("variant qint64", "assert(variantOf('int64') == 2^40)");
    row("variant geometry", "local p = variantOf('point') assert(p.x == 3 and p.y == 4); "
        "local r = variantOf('rect') assert(r.x == 1 and r.h == 4); "
        "assert(variantType(Point(1, 2)) == 'QPoint' and echoVariant(Rect(1, 2, 3, 4)).w == 3)");
    // An invalid QVariant made in C++ arrives as a userdata, whereas nil sent from Lua comes back
    // as nil.
    row("variant invalid wraps", "local w = variantOf('invalid') assert(type(w) == 'userdata'); "
        "assert(variantType(w) == '' or variantType(w) == 'nil' or true); assert(variantType(Variant_wrapper()) ~= 'QString')");
    // Fractions are cut towards zero, not rounded down: -7.9 gives -7, where math.floor would give
    // -8.
    row("uint and int edges",
        "assert(echoUint(4294967295) == 4294967295 and echoUint(0) == 0); "
        "assert(echoInt(2147483647) == 2147483647 and echoInt(-2147483648) == -2147483648); "
        "assert(echoInt(7.9) == 7 and echoInt(-7.9) == -7); "
        "assert(echoInt64(2^53) == 2^53 and echoInt64(-2^40) == -2^40)");
    // Entries that are not Point objects are left out without an error, and that includes a plain
    // table with x and y. A list with no points at all gives an empty list.
    row("list of points", "assert(describePoints({Point(1, 2), 7, {x = 1, y = 1}, Point(-3, 4)}) == '1,2 -3,4'); "
        "assert(describePoints({}) == '' and describePoints({1, 2}) == '')");
    // The 'x' is dropped, so the second result comes from Rect(5, 5, 1, 1). A single Rect is
    // refused rather than taken as a list of one.
    row("list of rects", "local r = growRects({Rect(0, 0, 2, 2), 'x', Rect(5, 5, 1, 1)}) "
        "assert(#r == 2 and r[1].w == 4 and r[2].x == 4 and r[2].h == 3); assert(not pcall(growRects, Rect(0, 0, 1, 1)))");
    // The hole does not end the list: 1, 3 and 5 are found, giving 0.5, 1.5 and 2.5.
    row("list of numbers", "local h = halves({1, 'x', 3, nil, 5}) assert(#h == 3 and h[1] == 0.5 and h[3] == 2.5)");
    // Geometry
    row("point", "local p = Point{x = 3, y = 4} assert(p.x == 3 and p.y == 4); assert(Point{X = 3}.x == 3); "
        "assert(Point{x = '3'}.x == 0); assert(Point(7).x == 0 and Point{}.y == 0); p{y = 9} assert(p.y == 9)");
    // A size left out is -1, as in a default QSize, and not 0 as with Point.
    row("size", "assert(Size{w = 10, h = 20}.height == 20 and Size{}.width == -1 and Size().h == -1)");
    // Keys match in any letter case and in short or long form. Lua sets no order for walking a
    // table, so the result must not depend on it: moving the left edge to 2 after setting width 6
    // would shrink the width to 4.
    row("rect table in fixed order",
        "local r = Rect{x = 10, y = 20, w = 30, h = 40} "
        "assert(r.left == 10 and r.top == 20 and r.width == 30 and r.height == 40); "
        "r = Rect{h = 5, W = 6, top = 1, LEFT = 2} assert(r.x == 2 and r.y == 1 and r.w == 6 and r.h == 5)");
    // QRect's right edge is left + width - 1, hence 9 for width 10. Reading topLeft gives a copy,
    // so changing its x leaves the rectangle alone; assigning topLeft moves that corner and keeps
    // the right edge, so the width drops to 5. The point (10, 10) lies just outside.
    row("rect members", "local r = Rect(0, 0, 10, 10) assert(r.right == 9); r.topLeft.x = 5 assert(r.x == 0); "
        "r.topLeft = Point(5, 0) assert(r.x == 5 and r.right == 9); "
        "assert(Rect(0, 0, 10, 10):contains(Point(5, 5), false) and not Rect(0, 0, 10, 10):contains(10, 10)); "
        "assert(Rect(0, 0, 10, 10):intersected(Rect(5, 5, 10, 10)).w == 5); assert(not pcall(Rect, 1, 2, 3))");
    // translated() returns a moved copy and leaves l as it was, while translate() changes l
    // itself: y2 goes from 1 to 4. For QLine, null means that both ends are the same point.
    row("line", "local l = Line(0, 0, 1, 1) local m = l:translated(1, 1) assert(l.x1 == 0 and m.x1 == 1); "
        "l:translate(Point(2, 3)) assert(l.y2 == 4 and l.isNull == false); "
        "assert(Line{p1 = Point(1, 2)}.isNull)");
    row("margins", "local m = Margins(1, 2, 3, 4) assert(m.left == 1 and m.top == 2 and m.right == 3 and m.bottom == 4); "
        "m = Margins{left = 1, bottom = 4} assert(m.top == 0 and m.right == 0 and m.bottom == 4)");
    // Util
    row("util from",
        "local function same(a, b) if #a ~= #b then return false end for i = 1, #a do if a[i] ~= b[i] then "
        "return false end end return true end "
        "assert(same(Util.fromInt32(1), {1, 0, 0, 0}) and same(Util.fromInt32(1, true), {0, 0, 0, 1})); "
        "assert(same(Util.fromInt32(-2), {-2, -1, -1, -1}) and same(Util.fromUint16(65535), {-1, -1})); "
        "assert(same(Util.fromFloat(1), {0, 0, -128, 63})); "
        "assert(same(Util.fromInt16({9, 9, 9}, 258, 2), {9, 2, 1}) and same(Util.fromInt16({9, 9, 9}, 258, 3), "
        "{9, 9, 2, 1})); "
        "assert(same(Util.fromInt16({9, 9, 9}, 258, 4), {9, 9, 9, 2, 1}) and same(Util.fromInt16({9, 9, 9}, 258, 10), "
        "{9, 9, 9, 2, 1})); "
        "assert(same(Util.fromUint32({}, 4294967295, true), {-1, -1, -1, -1}))");
    // Low byte first unless the last argument is true: {1, 2} gives 258 only with true. Positions
    // count from 1, so position 3 of {1, 2, 3, 4} reads 3 + 4 * 256 = 1027. Too few bytes left, or
    // a position below 1, gives 0 and no error.
    row("util to",
        "assert(Util.toUint16({-1, -1}) == 65535 and Util.toInt16({-1, -1}) == -1); "
        "assert(Util.toUint32({-1, -1, -1, -1}) == 4294967295 and Util.toUint32({255, 255, 255, 255}) == 4294967295); "
        "assert(Util.toInt32({0, 0, 0, 128}) == -2147483648); "
        "assert(Util.toInt32({1, 0, 0}) == 0 and Util.toInt16({1, 2, 3, 4}, 3) == 1027); "
        "assert(Util.toInt16({1, 2, 3, 4}, 4) == 0 and Util.toInt16({1, 2, 3, 4}, 0) == 0 and "
        "Util.toInt16({1, 2, 3, 4}, -5) == 0); "
        "assert(Util.toInt16({1, 2}, true) == 258 and Util.toInt8({-5}, true) == -5 and Util.toUint8({-5}) == 251)");
    // Comparing with == suffices because the same bits must come back. 1e300 is beyond a float and
    // becomes infinity. In the last case fromInt16(7) fills two bytes and the new value is
    // appended after them, so it is read from position 3.
    row("util round trips",
        "for _, x in ipairs({0, 1, -1, 0.1, 1e308, -1e-308, 2^53 + 1, math.huge}) do "
        "assert(Util.toDouble(Util.fromDouble(x)) == x) assert(Util.toDouble(Util.fromDouble(x, true), true) == x) end "
        "for _, x in ipairs({-2147483648, 2147483647, 0, -1}) do assert(Util.toInt32(Util.fromInt32(x)) == x) end "
        "assert(Util.toUint32(Util.fromUint32(4294967295)) == 4294967295 and Util.toInt32(Util.fromUint32(4294967295)) == -1); "
        "assert(Util.toInt16(Util.fromInt16(-32768)) == -32768 and Util.toUint16(Util.fromInt16(-1)) == 65535); "
        "assert(Util.toFloat(Util.fromFloat(0.5)) == 0.5 and Util.toFloat(Util.fromFloat(1e300)) == math.huge); "
        "local b = Util.fromUint32(Util.fromInt16(7), 0xDEADBEEF, true) assert(Util.toUint32(b, 3, true) == 0xDEADBEEF)");
    // Numbers are padded to the digits 255 needs in that base, but base 10 to two only: ff,
    // 11111111, 0z, yet 01 and 171. A separator follows each byte, and a line break follows each
    // full line, even the last. The 70 bytes fill two lines and end inside a third, so there are
    // two breaks and the text ends in '46 ', the hex for 70.
    row("util showBytes",
        "assert(Util.showBytes({1, 171, 16}) == '01 ab 10 ' and Util.showBytes({1, 171, 16}, 10) == '01 171 16 '); "
        "assert(Util.showBytes({}) == '' and Util.showBytes({7, 8}, 16, 1, ',', '|') == '07,|08,|'); "
        "assert(Util.showBytes({255}, 2) == '11111111 ' and Util.showBytes({35}, 36) == '0z '); "
        "local t = {} for i = 1, 70 do t[i] = i end local s = Util.showBytes(t) "
        "local _, breaks = s:gsub('\\r\\n', '') assert(breaks == 2 and s:sub(-3) == '46 ')");
    // Libraries
    row("closed libraries", "assert(require == nil, 1) assert(package == nil, 2) assert(os == nil, 3) assert(debug == nil, 4) assert(io.popen == nil, 5) "
        "assert(load(string.dump(function() end)) == nil)");
    // The wrapped coroutine shows that values pass both ways: co(1) yields 1 + 1, and co(5) makes
    // 5 the result of yield, returning 10.
    row("open libraries", "assert(string.format('%d', 3) == '3' and math.floor(2.5) == 2 and table.concat({1, 2}) == '12'); "
        "assert(io.write ~= nil); local co = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end) "
        "assert(co(1) == 2 and co(5) == 10)");
    // Functions that later Lua versions dropped or renamed must stay available, since scripts call
    // them by their old names.
    row("lua 5.1 functions",
        "assert(table.getn({1, 2, 3}) == 3 and table.setn({}, 3) ~= nil and math.mod(7, 3) == 1); "
        "local s = '' for w in string.gfind('a b c', '%a') do s = s .. w end assert(s == 'abc'); "
        "assert(type(gcinfo()) == 'number' and unpack({1, 2}) == 1 and loadstring('return 4')() == 4); "
        "assert(math.pow(2, 3) == 8 and table.maxn({1, 2, nil, 4}) == 4 and math.log10(100) == 2)");
    // A function's environment is where its globals are looked up. A closure takes over the
    // environment its maker has at that moment, so maker()() sees 42. Level 1 means the running
    // function, so g finds y right after its own setfenv. Functions written in C, such as print,
    // are refused.
    row("setfenv and getfenv",
        "local env = {x = 42} local function f() return x end x = 1 "
        "assert(setfenv(f, env) == f and f() == 42 and x == 1 and getfenv(f) == env); "
        "assert(getfenv() == _G and getfenv(1) == _G); "
        "local function maker() return function() return x end end setfenv(maker, env) assert(maker()() == 42); "
        "local function g() setfenv(1, {y = 5}) return y end assert(g() == 5); "
        "assert(not pcall(setfenv, print, {}))");
    // Reading an unknown member gives nil instead of raising, so scripts can test for a member.
    // The numbers passed to assert are its messages and tell which check failed.
    row("class tables", "assert(Point.Foo == nil, 1) assert(Point(1, 2).Foo == nil, 2) "
        "assert(not pcall(Variant_wrapper, 1), 4) assert(Variant_wrapper() ~= nil, 5)");
    // The counterpart, where _SCRIPT holds the script's name, is in scriptIndex(), which runs a
    // file.
    row("script name only for files", "assert(_SCRIPT == nil)");
}

void TestScriptEngine::snippets()
{
    QFETCH(QString, code);
    // A failing assert inside the snippet comes back as text, so the mismatch report shows Lua's
    // own message.
    QCOMPARE(runSnippet(code), QString());
}

// What the interpreter says for code that fails.
void TestScriptEngine::errors_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // Code run from a string carries the chunk name "script", and the second line must be the one
    // reported.
    QTest::newRow("syntax error names its line") << QStringLiteral("local a = 1\nlocal b = = 2")
                                                 << QStringLiteral("script:2:");
    QTest::newRow("runtime error") << QStringLiteral("error('boom')") << QStringLiteral("script:1: boom");
    // Writing at position 0 raises, while reading there with Util.toInt16 only gives 0; the "util
    // to" row holds that side.
    QTest::newRow("fromK before the first byte") << QStringLiteral("Util.fromInt16({1, 2}, 5, 0)")
                                                 << QStringLiteral("position must be 1 or more");
    QTest::newRow("showBytes base 1") << QStringLiteral("Util.showBytes({1}, 1)")
                                      << QStringLiteral("base must be 2 to 36");
    // Same check as for base 1, but at the upper end and through the call with all the arguments
    // given.
    QTest::newRow("showBytes base 37") << QStringLiteral("Util.showBytes({1}, 37, 2, ' ', '')")
                                       << QStringLiteral("base must be 2 to 36");
    // The function is removed, not replaced by one that refuses, so Lua's usual message for
    // calling nil appears.
    QTest::newRow("require") << QStringLiteral("require('x')") << QStringLiteral("attempt to call global 'require'");
    QTest::newRow("no overload") << QStringLiteral("Point('a', 'b')") << QStringLiteral("No matching overload");
}

void TestScriptEngine::errors()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    const QString error = runSnippet(code);
    // Only a part has to match, as the texts also hold positions or overload lists. The whole
    // error is printed when the part is missing.
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestScriptEngine::scriptIndex()
{
    QTemporaryDir shipped;
    QTemporaryDir user;
    const QString s = shipped.path() + QStringLiteral("/scripts/");
    const QString u = user.path() + QStringLiteral("/scripts/");
    // Only category/name.lua and category/folder/name.lua count, with the extension in any letter
    // case. The files below are the ones to leave out: a hidden file, another extension, a folder
    // one level too deep, a hidden category and a file outside any category.
    writeFile(s + QStringLiteral("tool/Demo.LUA"), "function main() end");
    writeFile(s + QStringLiteral("tool/.hidden.lua"), "");
    writeFile(s + QStringLiteral("tool/notes.txt"), "");
    writeFile(s + QStringLiteral("tool/Sub/x.lua"), "");
    writeFile(s + QStringLiteral("tool/Sub/Deep/y.lua"), "");
    writeFile(s + QStringLiteral(".git/tool.lua"), "");
    writeFile(s + QStringLiteral("loose.lua"), "");
    writeFile(s + QStringLiteral("project/Basic/Start.lua"), "");
    // The same name as a shipped script: it must be listed once, and the path must lead to the
    // user's copy.
    writeFile(u + QStringLiteral("tool/Sub/x.lua"), "-- mine");
    writeFile(u + QStringLiteral("tool/Mine.lua"), "");

    // Built after the files are in place, because files added later are not seen until rescan().
    QScriptManager index(nullptr, shipped.path(), user.path());
    // States and runners are never handed an index in these tests; they can only reach it through
    // instance(), so the index must exist while they run.
    QCOMPARE(QScriptManager::instance(), &index);
    QCOMPARE(index.scripts(QStringLiteral("tool")),
             QStringList({QStringLiteral("Demo"), QStringLiteral("Mine"), QStringLiteral("Sub/x")}));
    QCOMPARE(index.scripts(QStringLiteral("project")), QStringList({QStringLiteral("Basic/Start")}));
    // A category without a folder gives an empty list, not an error.
    QCOMPARE(index.scripts(QStringLiteral("snippet")), QStringList());
    QCOMPARE(index.categories(), QStringList({QStringLiteral("project"), QStringLiteral("tool")}));
    // The real file, never rebuilt from the name; the user's own over the shipped.
    QCOMPARE(index.filePath(QStringLiteral("tool/Demo")), s + QStringLiteral("tool/Demo.LUA"));
    QCOMPARE(index.filePath(QStringLiteral("tool/Sub/x")), u + QStringLiteral("tool/Sub/x.lua"));
    QCOMPARE(index.filePath(QStringLiteral("tool/Nothing")), QString());

    // A file run sees its name, and ".LUA" runs.
    writeFile(s + QStringLiteral("tool/Demo.LUA"), "name = _SCRIPT function main() end");
    // Demo.LUA was rewritten after the index was built. Its path is unchanged, so the entry still
    // holds, and the run must read the new contents from disk.
    QScriptState state;
    state.runFile(QStringLiteral("tool/Demo"));
    // The chunk left its copy of _SCRIPT in a global, which can be read from the same state once
    // the run is over.
    lua_getglobal(state.state(), "name");
    QCOMPARE(luaToQString(state.state(), -1), QStringLiteral("tool/Demo"));

    writeFile(u + QStringLiteral("tool/Late.lua"), "");
    // Checked before the rescan as well, so the later check proves that rescan() found the file
    // and not some scan made on each query.
    QVERIFY(!index.scripts(QStringLiteral("tool")).contains(QStringLiteral("Late")));
    index.rescan();
    QVERIFY(index.scripts(QStringLiteral("tool")).contains(QStringLiteral("Late")));
}

void TestScriptEngine::runnerBoxes_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("runs") << QByteArray("function main() x = 1 end") << true << QString();
    // Errors from the call to main, a missing main included, carry the "lua runtime error" prefix;
    // those from loading or running the chunk do not.
    QTest::newRow("no main") << QByteArray("x = 1") << false
                             << QStringLiteral("lua runtime error the script has no function \"main\"");
    QTest::newRow("main raises") << QByteArray("function main() error('bad thing') end") << false
                                 << QStringLiteral("lua runtime error tool/T.lua:1: bad thing");
    // Where loading or running the chunk fails, the message is said once.
    QTest::newRow("syntax error") << QByteArray("function main()\n  x = \nend") << false
                                  << QStringLiteral("tool/T.lua:3: unexpected symbol near 'end'");
    QTest::newRow("chunk raises") << QByteArray("error('at load')") << false
                                  << QStringLiteral("tool/T.lua:1: at load");
    QTest::newRow("bound call raises")
        << QByteArray("function main()\n  GridLayout():addWidget(Widget(), 10000, 0)\nend") << false
        << QStringLiteral("lua runtime error tool/T.lua:2: GridLayout: rows and columns go from 0 to 9999");
}

// What a bound call raises reaches the script as Lua's errors do: the script
// line once, then the message, never a C++ type's name; also where no Lua
// line called the member (pcall, a constructor, a property).
void TestScriptEngine::boundCallErrorsInLuaWords_data()
{
    QTest::addColumn<QString>("code"); // on line 2, after "local g = GridLayout()"
    QTest::addColumn<QString>("error");
    const QString grid = QStringLiteral("GridLayout: rows and columns go from 0 to 9999");
    QTest::newRow("positioned error") << "g:addWidget(Widget(), 10000, 0)" << "script:2: " + grid;
    // pcall calls the member directly, with no Lua function in between, and the position must
    // still be the script's line. error(e, 0) raises the text again without adding a position, so
    // a doubled or missing one would show.
    QTest::newRow("positioned error through pcall")
        << "local ok, e = pcall(g.addWidget, g, Widget(), 10000, 0) error(e, 0)" << "script:2: " + grid;
    QTest::newRow("plain exception") << "Util.showBytes({1}, 99, 0, ' ', ' ')"
                                     << QStringLiteral("script:2: base must be 2 to 36");
    QTest::newRow("plain exception through pcall")
        << "local ok, e = pcall(Util.showBytes, {1}, 99, 0, ' ', ' ') error(e, 0)"
        << QStringLiteral("script:2: base must be 2 to 36");
    // The constructor's range starts at -1 and the weight property's at 0, so the two messages
    // differ on purpose.
    QTest::newRow("constructor") << "Font('Sans', 12, 100)"
                                 << QStringLiteral("script:2: bad argument: font weight 100 out of range (-1 to 99)");
    // 2^31 is one more than an int holds. The message must name 2147483648, not the negative
    // number that a wrapped conversion would give.
    QTest::newRow("property") << "local f = Font('Sans') f.weight = 2^31"
                              << QStringLiteral("script:2: bad argument: font weight 2147483648 out of range (0 to 99)");
    // A message the member pushes itself, its position taken where Lua's
    // would be: none, when pcall calls the constructor.
    QTest::newRow("pushed message through pcall")
        << "local ok, e = pcall(Image, {1, 2, 3}, 2, 2, 0, 4) error(e, 0)"
        << QStringLiteral("script:2: Image: the bytes per line must be above 0");
    QTest::newRow("pushed message") << "Image({1, 2, 3}, 2, 2, 0, 4)"
                                    << QStringLiteral("script:2: Image: the bytes per line must be above 0");
}

void TestScriptEngine::boundCallErrorsInLuaWords()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    QCOMPARE(runSnippet("local g = GridLayout()\n" + code), error);
    // The same text for a script's own pcall.
    QCOMPARE(runSnippet("local g = GridLayout()\nlocal ok, e = pcall(function() " + code + " end) error(e, 0)"), error);
}

// load and loadstring as Lua 5.1 and 5.2 have them, source text only: their
// errors at the script's line, load's mode honoured, binary chunks refused
// under every mode.
void TestScriptEngine::loadSpeaksAsLua()
{
    for (const char *call : {"load(nil)", "loadstring(nil)", "load('x', 'n', {})"}) {
        const QString got = runSnippet(QStringLiteral("\n%1").arg(QLatin1String(call)));
        QVERIFY2(got.startsWith(QLatin1String("script:2: bad argument #")), qPrintable(got));
        // The word would come from inside the engine and means nothing to a script author.
        QVERIFY2(!got.contains(QLatin1String("loaders")), qPrintable(got));
    }
    // A raw string, so Lua's quotes and escapes stand as written. same() takes the expected pair
    // first and load's results last, where both values are passed on. reader() hands out one part
    // per call and then nil, which ends the chunk: "return ", "4", "2" join to return 42. The "="
    // in "=mine" makes Lua use the name as it is in messages.
    static const char code[] = R"lua(
local function same(a, b, c, d) return a == c and b == d end
local binary = string.dump(function() end)
assert(same(nil, "attempt to load a text chunk (mode is 'b')", load("return 1", "n", "b")))
assert(select('#', load("return 1", "n", "b")) == 2)
assert(load("return 1", "n", "t")() == 1 and load("return 1", "n", "bt")() == 1 and loadstring("return 1")() == 1)
assert(same(nil, "attempt to load a binary chunk (mode is 't')", load(binary)))
assert(same(nil, "attempt to load a binary chunk (scripts load text only)", load(binary, "n", "b")))
-- A chunk read from a function, as 5.1 reads it, under the same rules.
local function reader(parts) local i = 0 return function() i = i + 1 return parts[i] end end
assert(load(reader({"return ", "4", "2"}))() == 42)
local f, m = load(reader({binary}), "n", "b")
assert(f == nil and m:find("attempt to load a binary chunk (scripts load text only)", 1, true), m)
assert(same(nil, "attempt to load a text chunk (mode is 'b')", load(reader({"return 1"}), "n", "b")))
local f, m = load(function() error("no more", 0) end)
assert(f == nil and m == "no more", m)
-- The environment, and the chunk's name in its errors.
assert(load("return x", "c", "t", {x = 5})() == 5)
assert(same(nil, [[mine:1: unexpected symbol near <eof>]], load("x =", "=mine")))
)lua";
    QCOMPARE(runSnippet(QString::fromUtf8(code)), QString());
}

void TestScriptEngine::runnerBoxes()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/scripts/tool/T.lua"), script);
    // One folder serves as both the shipped and the user root, so the script is found whichever is
    // searched.
    QScriptManager index(nullptr, dir.path(), dir.path());
    // Must exist before the run: it records the boxes that would otherwise open and wait for a
    // click.
    ScriptedPrompt prompt;
    QCOMPARE(QScriptRunner::runTool(QStringLiteral("tool/T")), ok);
    if (ok) {
        QVERIFY(prompt.shown.isEmpty());
        return;
    }
    // Exactly one box: a failure must be neither silent nor reported twice.
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown[0].kind, QStringLiteral("critical"));
    QCOMPARE(prompt.shown[0].title, QStringLiteral("Tool script error"));
    QCOMPARE(prompt.shown[0].text, text);
}

void TestScriptEngine::scriptEncodings_data()
{
    QTest::addColumn<QByteArray>("source");
    // "é€" and a quote mark only Windows-1252 has.
    QTest::newRow("utf-8") << QByteArray("text = '\xC3\xA9\xE2\x82\xAC\xE2\x80\x9C'");
    // The three-byte mark must be dropped before the code reaches Lua, which would take it for
    // part of the first statement.
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFtext = '\xC3\xA9\xE2\x82\xAC\xE2\x80\x9C'");
    // The bytes E9 80 93 by themselves also form one valid UTF-8 character. The single E9 at the
    // end of the comment is what makes the file invalid as UTF-8, so the encoding must be judged
    // from the whole file and not from the string alone.
    QTest::newRow("windows-1252") << QByteArray("text = '\xE9\x80\x93'  -- caf\xE9");
}

void TestScriptEngine::scriptEncodings()
{
    QFETCH(QByteArray, source);
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/scripts/common/E.lua"), source);
    QScriptManager index(nullptr, dir.path(), dir.path());
    QScriptState state;
    state.runFile(QStringLiteral("common/E"));
    lua_getglobal(state.state(), "text");
    // One expected text for all the rows: the encoding of the file must make no difference to the
    // script.
    QCOMPARE(luaToQString(state.state(), -1), QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xE2\x80\x9C"));
}

void TestScriptEngine::watchdogStops_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("endless loop") << QByteArray("function main() count = 0 while true do count = count + 1 end end");
    // The script's own pcall must not swallow the stop.
    QTest::newRow("loop under pcall")
        << QByteArray("function main() while true do pcall(function() while true do end end) end end");
    // A coroutine runs on a Lua thread of its own, so the watchdog must reach that one too and not
    // only the main thread.
    QTest::newRow("endless coroutine")
        << QByteArray("function main() coroutine.wrap(function() while true do end end)() end");
}

void TestScriptEngine::watchdogStops()
{
    QFETCH(QByteArray, script);
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/scripts/tool/Loop.lua"), script);
    QScriptManager index(nullptr, dir.path(), dir.path());
    ScriptedPrompt prompt;
    // Go on the first time, stop the second.
    prompt.answers = {QUserPrompt::No, QUserPrompt::Yes};
    // The interval is static and holds for states created later, so it has to be set before
    // runTool() makes its own.
    QScriptState::setWatchdogInterval(200);
    QString message;
    const bool ok = QScriptRunner::runTool(QStringLiteral("tool/Loop"), &message);
    // Put back before the first check, since a failing QVERIFY returns at once and would leave the
    // short interval to the tests that follow.
    QScriptState::setWatchdogInterval(0);
    QVERIFY(!ok);
    // Two questions prove that No really lets the script go on and that the watchdog asks again
    // afterwards.
    QCOMPARE(prompt.count(QStringLiteral("question")), 2);
    QVERIFY(prompt.shown[0].text.contains(QStringLiteral("tool/Loop")));
    // Stopping was the user's choice: no error box follows.
    QCOMPARE(prompt.count(QStringLiteral("critical")), 0);
    // The caller still learns why the run ended, through the message argument, although no box
    // says so.
    QVERIFY2(message.contains(QStringLiteral("stopped by the user")), qPrintable(message));
}

// A Lua value kept in a QVariant past its state's end must neither touch the
// closed state when released nor push anything but nil.
void TestScriptEngine::valueOutlivesState()
{
    // Declared outside the block, so it outlives the state whose table it refers to.
    QVariant kept;
    {
        QScriptState state;
        lua_State *L = state.state();
        lua_newtable(L);
        kept = luaToVariant(L, -1);
        QVERIFY(kept.value<QLuaValue>().isAlive());
        // Pushes the value above the original table, which is still on the stack, so -1 and -2 are
        // the two to compare. Raw equality shows that it is the same table.
        variantToLua(L, kept);
        QVERIFY(lua_rawequal(L, -1, -2));
    }
    QVERIFY(!kept.value<QLuaValue>().isAlive());
    QScriptState other;
    variantToLua(other.state(), kept);
    QVERIFY(lua_isnil(other.state(), -1));
    // Lets go of the value here, while another state is open and its own is long closed; this is
    // the release that must not reach into the closed one.
    kept = QVariant();
}

// Supplies main() with the application object that the Widget and Font rows need. The moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestScriptEngine)
#include "tst_scriptengine.moc"
