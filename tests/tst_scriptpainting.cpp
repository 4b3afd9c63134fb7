// Colours, brushes, pens, fonts, images and painters as scripts use them, each
// snippet in a fresh state.

#include "engine/qscriptstate.h"
#include "luasnippet.h"

#include <QImage>
#include <QtTest>

#include <stdexcept>

// Drives the script bindings through Lua text rather than C++ calls, so each check covers argument
// conversion and overload choice as well as the Qt object behind them. The data function fills a
// table of code and expected error, and QtTest then calls the test slot once per row with those
// two values. A failed Lua assert surfaces as an error text, so a row with an empty error passes
// only if its whole snippet holds. Rows share nothing, and can be added, moved or run singly by
// name.
class TestScriptPainting : public QObject
{
    Q_OBJECT

private slots:
    // Each snippet asserts what it must see; error names the failure a snippet
    // must end in instead (empty: it runs through).
    void snippets_data()
    {
        // The column names and types must match the QFETCH calls in snippets(), and the values
        // streamed into each row follow this order.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");

        // A number picks a colour by index: 7 gives red, while 1000, outside the range, falls back
        // to black instead of failing. Calling an existing colour with a table sets the named
        // fields on it, and the short names g and b reach the same values as green and blue.
        QTest::newRow("colour forms agree") << QStringLiteral(R"(
local a, b, c = Color(255, 0, 0), Color("#ff0000"), Color{red = 255}
assert(tostring(a) == "#ff0000" and tostring(b) == "#ff0000" and tostring(c) == "#ff0000")
assert(Color{name = "blue"}.name == "#0000ff")
assert(Color(7).name == "#ff0000", Color(7).name)
assert(Color(1000).name == "#000000")
local d = Color(1, 2, 3); d.g = 20; assert(d.green == 20)
local e = Color(); e{b = 9}; assert(e.blue == 9)
)") << QString();
        // A color key in the table constructor is ignored, so that brush stays black; the colour
        // has to come as an argument or through setColor.
        QTest::newRow("brush") << QStringLiteral(R"(
local b = Brush(Color(255, 0, 0)); assert(b.style == 1 and tostring(b.color) == "#ff0000")
assert(Brush{style = 1}.style == 1)
assert(tostring(Brush{color = Color(255, 0, 0)}.color) == "#000000")
assert(Brush(2).style == 2 and Brush(7, 1).style == 1 and tostring(Brush(7, 1).color) == "#ff0000")
assert(Brush(Image(2, 2, 5)).style == 24)
-- a colour read from a brush is a copy: changing it leaves the brush alone
local c = b.color; c.red = 0; assert(b.color.red == 255)
b:setColor(8); assert(tostring(b.color) == "#00ff00")
)") << QString();
        // The "x" is skipped rather than read as zero, leaving 4, 2, 1, 3. The count that remains
        // is even on purpose: Qt pads an odd dash pattern with an extra entry, which would break
        // the check on #t.
        QTest::newRow("pen") << QStringLiteral(R"(
local p = Pen(); assert(p.width == 1 and p.isSolid)
p.dashPattern = {4, 2, "x", 1, 3}
local t = p.dashPattern; assert(#t == 4 and t[1] == 4 and t[2] == 2 and t[3] == 1 and t[4] == 3)
local q = Pen(Brush(Color(0, 0, 255)), 3, 2); assert(q.style == 2 and q.width == 3 and q.color.blue == 255)
local c = q.color; c.blue = 0; assert(q.color.blue == 255)
)") << QString();
        QTest::newRow("pen has no table constructor") << QStringLiteral("local p = Pen{width = 3}")
                                                      << QStringLiteral("No matching overload found");
        // A value of the wrong type is dropped without an error: bold = 1 is a number, not a
        // boolean, so the font stays regular.
        QTest::newRow("font") << QStringLiteral(R"(
local f = Font{family = "Sans", pointSize = 12, bold = true}
assert(f.family == "Sans" and f.pointSize == 12 and f.bold)
assert(not Font{bold = 1}.bold)
assert(Font{wordSpacing = 2.5}.wordSpacing == 2.5)
local g = Font("Sans", 12); assert(g.pointSize == 12 and g.weight == 50)
local h = Font("Sans", 12, 75, true); assert(h.bold and h.italic and h.weight == 75)
)") << QString();
        // Two pixels of four bytes make 8 bytes. 0xffff0000 lies in memory as 0, 0, 255, 255 on a
        // little-endian machine, and getBits returns signed bytes, so 255 reads as -1. Tables may
        // give either spelling, which i2 and i3 compare.
        QTest::newRow("image bytes") << QStringLiteral(R"(
local img = Image(2, 1, 5)
assert(img.byteCount == 8 and img.bytesPerLine == 8)
img:setPixel(0, 0, 0xffff0000)
local b = img:getBits(); assert(b[1] == 0 and b[2] == 0 and b[3] == -1 and b[4] == -1)
local i2 = Image({0, 0, 255, 255, 0, 255, 0, 255}, 2, 1, 5)
assert(i2:pixel(0, 0) == 0xffff0000 and i2:pixel(1, 0) == 0xff00ff00)
local i3 = Image({0, 0, -1, -1, 0, -1, 0, -1}, 2, 1, 5)
assert(i3:pixel(0, 0) == i2:pixel(0, 0) and i3:pixel(1, 0) == i2:pixel(1, 0))
-- a short table leaves the rest zero, never what the memory held
local i4 = Image({1}, 4, 4, 5); local bits = i4.bits
assert(#bits == 64 and bits[1] == 1); for k = 2, 64 do assert(bits[k] == 0) end
)") << QString();
        // The stride of 9 describes the table, not the image: Qt pads its own rows to a multiple
        // of four bytes, hence 12. Row 1 therefore starts at table entry 10, and its tenth byte is
        // padding. With entry 18 gone, the second row is incomplete and is left out whole, so even
        // its first byte is zero.
        QTest::newRow("image rows with a stride") << QStringLiteral(R"(
local t = {}; for k = 1, 18 do t[k] = k end
local a = Image(t, 3, 2, 9, 13); assert(a.bytesPerLine == 12)
assert(a:scanLine(1)[1] == 10 and a:scanLine(1)[9] == 18 and a:scanLine(1)[10] == 0)
t[18] = nil
local b = Image(t, 3, 2, 9, 13); assert(b:scanLine(0)[9] == 9 and b:scanLine(1)[1] == 0)
)") << QString();
        // A zero height is an empty image and no error, unlike the negative stride below.
        QTest::newRow("image bytes: zero height") << QStringLiteral("assert(Image({1, 2}, 2, 0, 4, 5).null)")
                                                  << QString();
        QTest::newRow("image bytes: negative stride") << QStringLiteral("Image({1, 2}, 2, 2, -4, 5)")
                                                      << QStringLiteral("bytes per line must be above 0");
        QTest::newRow("image bytes: bad format") << QStringLiteral("Image({1, 2}, 2, 2, 99)")
                                                 << QStringLiteral("bad argument: image format 99 out of range");
        // Both sides still fit a 32-bit int, but their product with four bytes per pixel exceeds a
        // signed 64-bit integer, so the size has to be judged by the sides and not by a computed
        // byte count.
        QTest::newRow("image bytes: too large") << QStringLiteral("Image({1, 2}, 2000000000, 2000000000, 5)")
                                                << QStringLiteral("larger than 8192 x 8192 pixels");
        // A row here is 4 pixels of 4 bytes, so 40 entries are cut to 16. Rows outside the image
        // read as empty tables and writes to them do nothing. Scaling with mode 1 keeps the
        // proportions: 4 x 2 fitted into 10 x 10 gives 10 x 5. Index 7 lies beyond the two-entry
        // colour table, so that setPixel leaves the pixel at 0.
        QTest::newRow("image rows and members") << QStringLiteral(R"(
local img = Image(4, 2, 5)
local long = {}; for k = 1, 40 do long[k] = 7 end
img:setScanLine(0, long); local r = img:scanLine(0); assert(#r == 16 and r[16] == 7)
img:setScanLine(1, {1, 2}); assert(img:scanLine(1)[3] == 0)
assert(#img:scanLine(2) == 0 and #img:scanLine(-1) == 0)
img:setScanLine(5, long)
assert(#Image().bits == 0 and Image().null and Image():isNull())
assert(img:scaled(Size(10, 10)).width == 10 and img:scaled(10, 10).height == 10)
assert(img:scaled(10, 10, 1).height == 5)
assert(img:copy().width == 4 and img:mirrored(true).height == 2)
local ix = Image(2, 2, 3); ix.colorTable = {0xff000000, 0xffffffff}
assert(#ix.colorTable == 2 and ix:color(1) == 0xffffffff and ix:color(5) == 0)
assert(ix:pixel(99, 99) == 0)
ix:setPixel(0, 0, 7); assert(ix:pixelIndex(0, 0) == 0)
ix:setPixel(0, 0, 1); assert(ix:pixelIndex(0, 0) == 1)
assert(Image.fromData({1, 2, 3}).null and not img:load("/nonexistent/x.png"))
)") << QString();
        QTest::newRow("image bytes are a table, not a string")
            << QStringLiteral("Image.fromData('abc')") << QStringLiteral("No matching overload found");
        // Pixels are read only after done(), which is true once and false when no painting is
        // active. The 5 among the points is skipped, leaving a line from (0, 9) to (9, 9).
        // Assigning renderHints adds to the hints already set, so 1 and then 2 gives 3; only
        // setRenderHint with false clears one.
        QTest::newRow("painter") << QStringLiteral(R"(
local img = Image(10, 10, 5); img:fill(0xff000000)
local p = Painter(img); p:setPen(Color(255, 255, 255))
p:drawLine(0, 0, 9, 9)
assert(p:done()); assert(not p:done())
for k = 0, 9 do assert(img:pixel(k, k) == 0xffffffff) end
assert(img:pixel(9, 0) == 0xff000000)
local q = Painter(img)
q:fillRect(Rect(0, 0, 10, 10), Color(255, 0, 0)); q:fillRect(0, 0, 2, 2, Brush(Color(0, 255, 0)))
q:setPen(Color(0, 0, 0)); q:drawPolyline({Point(0, 9), 5, Point(9, 9)})
q:done()
assert(img:pixel(5, 5) == 0xffff0000 and img:pixel(1, 1) == 0xff00ff00 and img:pixel(5, 9) == 0xff000000)
q:begin(img)
q.opacity = 0.5; assert(q.opacity == 0.5)
q:setRenderHint(1); q.renderHints = 2; assert(q.renderHints == 3)
q:setRenderHint(1, false); assert(q.renderHints == 2)
q.brushOrigin = Point(3, 4); assert(q.brushOrigin.x == 3)
local pen = q.pen; pen.width = 7; assert(q.pen.width == 1)
local r = q:drawText(Rect(0, 0, 100, 20), 0, "x"); assert(r.width > 0)
q:drawLines({Point(0, 0), Point(1, 1)}); q:drawLines({Line(0, 0, 1, 1)}); q:drawRects({Rect(0, 0, 2, 2)})
assert(q:done())
)") << QString();
        // An indexed image is painted through a copy: each pixel takes the
        // nearest colour of its table when the painting ends.
        QTest::newRow("painter on an indexed image") << QStringLiteral(R"(
local img = Image(32, 32, 3); img.colorTable = {0xff000000, 0xffff0000}; img:fill(0)
local p = Painter(img); p:setPen(Color(250, 0, 0)); p:drawLine(0, 0, 31, 31); assert(p:done())
assert(img.format == 3 and img:pixelIndex(5, 5) == 1 and img:pixelIndex(5, 6) == 0)
assert(not Painter():begin(Image(4, 4, 3)))
)") << QString();
        // The image goes first: the painter must end with it, not draw into
        // freed pixels.
        QTest::newRow("painter outlives its image") << QStringLiteral(R"(
local img = Image(64, 64, 5); local p = Painter(img)
img = nil; collectgarbage(); collectgarbage()
p:drawLine(0, 0, 63, 63); assert(not p:done())
local a = Image(8, 8, 5); local q = Painter(a)
a:load("/nonexistent.png"); a = Image(4, 4, 5); collectgarbage()
q:drawRect(0, 0, 7, 7); q:done()
)") << QString();
    }

    void snippets()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        verifySnippetResult(runSnippet(code), error);
    }
};

// Fonts and text drawing need a GUI application object, which this macro creates before the tests
// run; a main without one would not do for the painter and font rows.
QTEST_MAIN(TestScriptPainting)
#include "tst_scriptpainting.moc"
