/*
 * Exercises the 256-entry palette: the colour value types, the plain helper functions on arrays
 * and the QRGBPalette object that edits an array through a pointer. The usual test builds a
 * QRGBPal with known contents, hands its address to a QRGBPalette, runs one operation and then
 * compares the array itself, including entries that had to stay as they were. Cases that differ
 * only in numbers come from the _data functions as rows of a table. The mask and ramp helpers at
 * the top feed most of the editing tests, and the signal log checks that an edit is announced
 * before it happens.
 */
#include "imaging/qrgba.h"
#include "imaging/qrgbpalette.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using PaletteOp = std::function<void(QRGBPalette &)>;
// Test table columns are stored as QVariant, which needs these types declared as metatypes before
// the first addColumn or QFETCH uses them. QList<QRGB> works as a column once QRGB itself is
// declared.
Q_DECLARE_METATYPE(QRGBA)
Q_DECLARE_METATYPE(QRGB)
Q_DECLARE_METATYPE(QRGBPal)
Q_DECLARE_METATYPE(PaletteOp)

char *toString(const QRGBA &c)
{
    // QTest releases the returned text with delete[], so it must be a qstrdup copy. The Latin-1
    // array is a temporary that dies at the end of this statement.
    return qstrdup(QStringLiteral("QRGBA(%1, %2, %3, %4)")
                       .arg(c.red).arg(c.green).arg(c.blue).arg(c.alpha).toLatin1().constData());
}

char *toString(const QRGB &c)
{
    return qstrdup(QStringLiteral("QRGB(%1, %2, %3)").arg(c.red).arg(c.green).arg(c.blue).toLatin1().constData());
}

namespace {

// A palette whose entry i is (i, 255 - i, i / 2), opaque.
QRGBPal rampPalette()
{
    // Red equals the index, so no two entries are alike and a misplaced entry can be told by its
    // colour. Entry 10, for example, is (10, 245, 5) and entry 255 is (255, 0, 127).
    QRGBPal pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i), uchar(255 - i), uchar(i / 2), 255);
    return pal;
}

// Builds a selection with one byte per palette entry, 1 for chosen and 0 for the rest. The indexes
// must lie in 0..255; nothing here checks them.
QByteArray maskOf(std::initializer_list<int> entries)
{
    QByteArray mask(256, 0);
    for (int i : entries)
        mask[i] = 1;
    return mask;
}

// Keeps two cases apart: a null array becomes nullptr, which the palette takes as the whole
// palette, while 256 zero bytes give a valid pointer that selects nothing. The pointer refers to
// the array's own storage, so the array must outlive the call that uses it.
const uchar *bytes(const QByteArray &mask)
{
    return mask.isNull() ? nullptr : reinterpret_cast<const uchar *>(mask.constData());
}

// Records the signals in order, and what entry 0 held when changing() came.
struct SignalLog
{
    QStringList events;
    // Stays opaque black until changing() arrives, so a test should give entry 0 another colour to
    // see that the value was really recorded.
    QRGBA entry0AtChanging;

    // The slots hold this log's address and have no context object, so the connections last as
    // long as the palette. The log must stay where it is, and the palette must not emit once the
    // log is gone.
    explicit SignalLog(QRGBPalette &palette)
    {
        QObject::connect(&palette, &QRGBPalette::changing, [this, &palette] {
            events << QStringLiteral("changing");
            // Runs directly inside the emit, so it reads the array as it is at that moment. If an
            // operation wrote first and announced later, the new colour would be recorded here.
            entry0AtChanging = palette.rgba(0);
        });
        QObject::connect(&palette, &QRGBPalette::changed, [this] { events << QStringLiteral("changed"); });
    }
};

} // namespace

// QTest runs a slot once for each row that the slot of the same name with _data provides, and once
// if there is none. Each run builds its own palettes, so the order of the tests does not matter.
class TestColours : public QObject
{
    Q_OBJECT

private slots:
    void valueTypes();
    void lightenDarken_data();
    void lightenDarken();
    void clampByteLimits();
    void reversePalette();
    void lastDistinct_data();
    void lastDistinct();

    void notifications_data();
    void notifications();
    void readersEmitNothing();
    void editFollowsHistoryStep();

    void transform_data();
    void transform();
    void transformMask();

    void nearest_data();
    void nearest();

    void gradient_data();
    void gradient();
    void gradientFullRangeOfBlack();
    void gradientSelection_data();
    void gradientSelection();

    void replaceDuplicates();
    void appendMissing();
    void reverse_data();
    void reverse();
    void reverseKeepsEndAlphas();
    void sortBySimilarity();

    void adjustHsl_data();
    void adjustHsl();
    void adjustRgb_data();
    void adjustRgb();

    void colorTables();
};

void TestColours::valueTypes()
{
    QCOMPARE(QRGB(), QRGB(0, 0, 0));
    const QRGBA def;
    QCOMPARE(def, QRGBA(0, 0, 0, 255));

    // The word is laid out as 0xAARRGGBB: 0x80112233 splits into alpha 0x80, red 0x11, green 0x22
    // and blue 0x33.
    const QRGBA fromWord(0x80112233u);
    QCOMPARE(fromWord, QRGBA(0x11, 0x22, 0x33, 0x80));
    QCOMPARE(fromWord.toQRgb(), QRgb(0x80112233u));
    QVERIFY(!(fromWord != QRgb(0x80112233u)));
    QVERIFY(fromWord != QRgb(0xFF112233u)); // alpha alone differs
    QVERIFY(fromWord != QRgb(0x80112234u));

    // A colour without alpha becomes opaque, while a QColor brings its own alpha along. The other
    // way, QRGB drops alpha, even an alpha of 0.
    QRGBA fromRgb = QRGB(1, 2, 3);
    QCOMPARE(fromRgb, QRGBA(1, 2, 3, 255));
    fromRgb = QColor(10, 20, 30, 40);
    QCOMPARE(fromRgb, QRGBA(10, 20, 30, 40));
    QCOMPARE(fromRgb.toQColor(), QColor(10, 20, 30, 40));
    QCOMPARE(fromRgb.toRGB(), QRGB(10, 20, 30));
    QCOMPARE(QRGB(QColor(7, 8, 9, 0)), QRGB(7, 8, 9));

    const QRGBPal pal;
    for (const QRGBA &c : pal)
        QCOMPARE(c, QRGBA(0, 0, 0, 255));
    QRGBPal other = pal;
    QVERIFY(other == pal);
    other[200].alpha = 254;
    QVERIFY(other != pal);
    // Pins the memory layout: four bytes per entry with alpha last, so the alpha of entry 200 is
    // byte 803. Code that reads the array as raw bytes depends on this.
    QCOMPARE(reinterpret_cast<const uchar *>(other.data())[200 * 4 + 3], uchar(254));
}

void TestColours::lightenDarken_data()
{
    QTest::addColumn<QRGBA>("colour");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QRGBA>("lighter");
    QTest::addColumn<QRGBA>("darker");
    QTest::newRow("middle") << QRGBA(100, 150, 200, 7) << 32 << QRGBA(132, 182, 232, 7) << QRGBA(68, 118, 168, 7);
    // The sum and the difference stop at the byte limits instead of wrapping: 240 + 32 = 272 gives
    // 255, and 0 - 32 gives 0. Alpha is not part of the step and stays 0.
    QTest::newRow("at the ends") << QRGBA(0, 255, 240, 0) << 32 << QRGBA(32, 255, 255, 0) << QRGBA(0, 223, 208, 0);
    QTest::newRow("full step") << QRGBA(1, 128, 254, 255) << 255 << QRGBA(255, 255, 255, 255) << QRGBA(0, 0, 0, 255);
}

void TestColours::lightenDarken()
{
    QFETCH(QRGBA, colour);
    QFETCH(int, delta);
    QFETCH(QRGBA, lighter);
    QFETCH(QRGBA, darker);
    QRGBA a = colour;
    QCOMPARE(a.lighten(uchar(delta)), lighter);
    // A second copy, so that darken() starts from the original colour whatever lighten() did to
    // its own object.
    QRGBA b = colour;
    QCOMPARE(b.darken(uchar(delta)), darker);
}

void TestColours::clampByteLimits()
{
    QCOMPARE(clampByte(-100000), uchar(0));
    QCOMPARE(clampByte(-1), uchar(0));
    QCOMPARE(clampByte(0), uchar(0));
    QCOMPARE(clampByte(128), uchar(128));
    QCOMPARE(clampByte(255), uchar(255));
    QCOMPARE(clampByte(256), uchar(255));
    QCOMPARE(clampByte(100000), uchar(255));
}

void TestColours::reversePalette()
{
    const QRGBPal ramp = rampPalette();
    QRGBPal pal = ramp;
    // Marks entry 0 so that its alpha can be followed. The loop below starts at 1 because this
    // entry no longer equals the ramp's.
    pal[0].alpha = 0;
    reversePal(pal);
    for (int i = 1; i < 256; ++i)
        QCOMPARE(pal[255 - i], ramp[i]);
    QCOMPARE(pal[255], QRGBA(0, 255, 0, 0)); // alpha travels with its colour
    reversePal(pal);
    QCOMPARE(pal[0].alpha, uchar(0));
    // The second reversal brought the mark back to entry 0. With it removed, the whole array must
    // equal the ramp again.
    pal[0].alpha = 255;
    QVERIFY(pal == ramp);
}

void TestColours::lastDistinct_data()
{
    // Entries from this index to 255 get one and the same colour. The expected result is the last
    // index whose entry differs from that tail: a tail from 32 gives 31.
    QTest::addColumn<int>("firstOfTail");
    QTest::addColumn<int>("expected");
    QTest::newRow("32 colours") << 32 << 31;
    QTest::newRow("full palette") << 255 << 254;
    QTest::newRow("all equal from 1") << 1 << 0;
    // With no differing entry at all the answer is also 0, the same as when only entry 0 differs.
    QTest::newRow("all equal") << 0 << 0;
}

void TestColours::lastDistinct()
{
    QFETCH(int, firstOfTail);
    QFETCH(int, expected);
    QRGBPal pal = rampPalette();
    for (int i = firstOfTail; i < 256; ++i)
        pal[i] = QRGBA(9, 9, 9, 255);
    QCOMPARE(int(lastDistinctIndex(pal)), expected);

    // Alpha alone makes an entry distinct.
    pal[255].alpha = 0;
    QCOMPARE(int(lastDistinctIndex(pal)), 254);
}

void TestColours::notifications_data()
{
    using Op = PaletteOp;
    QTest::addColumn<Op>("op");
    const QRGBPal ramp = rampPalette();
    // Static because the operations run after this function has returned, and a lambda can use a
    // static without capturing it. The ramp is captured by value for the same reason.
    static const QByteArray none(256, 0);
    QTest::newRow("setColors") << Op([ramp](QRGBPalette &p) { p.setColors(ramp); });
    QTest::newRow("setColor") << Op([](QRGBPalette &p) { p.setColor(0, QRGBA(1, 2, 3, 4)); });
    QTest::newRow("fill") << Op([](QRGBPalette &p) { p.fill(nullptr, QRGBA()); });
    QTest::newRow("fill with empty mask") << Op([](QRGBPalette &p) { p.fill(bytes(none), QRGBA()); });
    QTest::newRow("gradient") << Op([](QRGBPalette &p) { p.gradient(0, QRGB(), 255, QRGB(255, 0, 0)); });
    // Start and end are equal, so no entry is written, yet both signals are still expected. The
    // empty mask and the unknown transform 15 check the same rule.
    QTest::newRow("empty gradient") << Op([](QRGBPalette &p) { p.gradient(9, QRGB(), 9, QRGB(255, 0, 0)); });
    QTest::newRow("gradientSelection") << Op([](QRGBPalette &p) { p.gradientSelection(bytes(none), QRGB(), QRGB()); });
    QTest::newRow("replaceDuplicates") << Op([](QRGBPalette &p) { p.replaceDuplicates(QRGB()); });
    QTest::newRow("appendMissing") << Op([ramp](QRGBPalette &p) { p.appendMissing(ramp); });
    QTest::newRow("transform") << Op([](QRGBPalette &p) { p.transform(QRGBPalette::Fire, nullptr); });
    QTest::newRow("unknown transform") << Op([](QRGBPalette &p) { p.transform(15, nullptr); });
    QTest::newRow("reverse") << Op([](QRGBPalette &p) { p.reverse(nullptr, true); });
    QTest::newRow("sortBySimilarity") << Op([](QRGBPalette &p) { p.sortBySimilarity(); });
    QTest::newRow("adjustHsl") << Op([](QRGBPalette &p) { p.adjustHsl(nullptr, 0, 0); });
    QTest::newRow("adjustRgb") << Op([](QRGBPalette &p) { p.adjustRgb(nullptr, 1, 1, 1); });
}

// Every editing operation announces itself before touching the array and
// reports afterwards, also when it ends up changing nothing.
void TestColours::notifications()
{
    QFETCH(PaletteOp, op);
    QRGBPal pal;
    // Must differ from the opaque black that the log starts with. It also differs from what
    // setColor writes to entry 0, (1, 2, 3, 4), so an announcement that comes too late shows up as
    // that colour.
    pal[0] = QRGBA(200, 100, 50, 255);
    const QRGBA before = pal[0];
    QRGBPalette palette(&pal);
    SignalLog log(palette);
    op(palette);
    // Comparing the whole list checks the order and the count together: one announcement, then one
    // report, with no further signals from nested operations.
    QCOMPARE(log.events, QStringList({QStringLiteral("changing"), QStringLiteral("changed")}));
    QCOMPARE(log.entry0AtChanging, before);
}

void TestColours::readersEmitNothing()
{
    QRGBPal pal = rampPalette();
    QRGBPalette palette(&pal);
    QSignalSpy changing(&palette, &QRGBPalette::changing);
    QSignalSpy changed(&palette, &QRGBPalette::changed);
    QRGBPal out;
    palette.colors(out);
    QVERIFY(out == pal);
    QCOMPARE(palette.color(10), QColor(10, 245, 5, 255));
    QCOMPARE(palette.rgba(10), QRGBA(10, 245, 5, 255));
    QCOMPARE(int(palette.nearest(QRGBA(10, 245, 5, 255))), 10);
    QRGBPal other;
    // Pointing the object at another array is not an edit and emits nothing. The object hands back
    // the very address it was given, so the array has to live as long as it is in use.
    palette.setData(&other);
    QCOMPARE(palette.data(), &other);
    QVector<QRgb> table;
    QRGBPalette::toColorTable(&pal, table);
    QCOMPARE(changing.count(), 0);
    QCOMPARE(changed.count(), 0);
}

// The palette widget records a history step on changing() by moving the
// object to a fresh copy; the edit must land in that copy.
void TestColours::editFollowsHistoryStep()
{
    QRGBPal first;
    QRGBPal second;
    QRGBPalette palette(&first);
    // The slot swaps the array in the middle of the edit. An operation must therefore look up its
    // array after emitting changing(); a pointer taken earlier would write into first and spoil
    // the history step.
    QObject::connect(&palette, &QRGBPalette::changing, [&] {
        second = *palette.data();
        palette.setData(&second);
    });
    palette.setColor(3, QRGBA(1, 2, 3, 4));
    QCOMPARE(first[3], QRGBA());
    QCOMPARE(second[3], QRGBA(1, 2, 3, 4));

    // Setting a palette's own colours through a history step keeps them.
    QRGBPal ramp = rampPalette();
    // The slot above is still connected. setColors() gets the array the palette holds at that
    // moment, and the slot moves the palette on to second before the colours are written.
    palette.setData(&ramp);
    palette.setColors(ramp);
    QVERIFY(second == rampPalette());
}

void TestColours::transform_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QRGBA>("colour");
    QTest::addColumn<QRGBA>("expected");
    // The three channels add up to 230, and a third of that is cut to 76. Alpha is 77 so that it
    // cannot be mistaken for the average, and it must come through each operation unchanged.
    const QRGBA c(10, 20, 200, 77); // avg 76
    QTest::newRow("1 blue to red") << 1 << c << QRGBA(200, 20, 10, 77);
    QTest::newRow("2 blue to green") << 2 << c << QRGBA(10, 200, 20, 77);
    QTest::newRow("3 green to red") << 3 << c << QRGBA(20, 10, 200, 77);
    QTest::newRow("4 = 2") << 4 << c << QRGBA(10, 200, 20, 77);
    QTest::newRow("5 = 3") << 5 << c << QRGBA(20, 10, 200, 77);
    QTest::newRow("6 = 1") << 6 << c << QRGBA(200, 20, 10, 77);
    QTest::newRow("7 lighter") << 7 << c << QRGBA(42, 52, 232, 77);
    QTest::newRow("7 lighter clamps") << 7 << QRGBA(224, 230, 255, 1) << QRGBA(255, 255, 255, 1);
    QTest::newRow("8 darker") << 8 << c << QRGBA(0, 0, 168, 77);
    QTest::newRow("8 darker at 32") << 8 << QRGBA(32, 33, 31, 0) << QRGBA(0, 1, 0, 0);
    QTest::newRow("9 monochrome") << 9 << c << QRGBA(76, 76, 76, 77);
    QTest::newRow("9 monochrome truncates") << 9 << QRGBA(1, 1, 0, 255) << QRGBA(0, 0, 0, 255);
    // Both fire rows fit red as the average plus 100, green as half the average and blue 0: 76
    // gives (176, 38, 0). For white, red would be 355 and is held at 255.
    QTest::newRow("10 fire") << 10 << c << QRGBA(176, 38, 0, 77);
    QTest::newRow("10 fire clamps") << 10 << QRGBA(255, 255, 255, 255) << QRGBA(255, 127, 0, 255);
    // Both sapphire rows fit red as a quarter of the average plus 60 and blue as half of it plus
    // 60. For 76 that is 19 + 60 = 79 and 38 + 60 = 98.
    QTest::newRow("11 sapphire") << 11 << c << QRGBA(79, 0, 98, 77);
    QTest::newRow("11 sapphire white") << 11 << QRGBA(255, 255, 255, 255) << QRGBA(123, 0, 187, 255);
    // The switch lies between 127 and 128: the darker half gains 50 and the lighter half loses 50,
    // so 127 becomes 177 but 128 becomes 78.
    QTest::newRow("12 stone 127") << 12 << QRGBA(127, 127, 127, 255) << QRGBA(177, 177, 177, 255);
    QTest::newRow("12 stone 128") << 12 << QRGBA(128, 128, 128, 255) << QRGBA(78, 78, 78, 255);
    QTest::newRow("12 stone black") << 12 << QRGBA(0, 0, 0, 0) << QRGBA(50, 50, 50, 0);
    QTest::newRow("13 + 128") << 13 << QRGBA(0, 127, 128, 9) << QRGBA(128, 255, 255, 9);
    QTest::newRow("14 - 128") << 14 << QRGBA(0, 127, 200, 9) << QRGBA(0, 0, 72, 9);
    // Numbers outside 1..14 leave the colours as they are, including 0 and negative ones.
    QTest::newRow("0 unknown") << 0 << c << c;
    QTest::newRow("15 unknown") << 15 << c << c;
    QTest::newRow("-1 unknown") << -1 << c << c;
}

void TestColours::transform()
{
    QFETCH(int, op);
    QFETCH(QRGBA, colour);
    QFETCH(QRGBA, expected);
    QRGBPal pal;
    // The first and last entries are both filled, so a loop that starts late or stops early is
    // noticed. The null mask below selects every entry.
    pal.entries[0] = colour;
    pal.entries[255] = colour;
    QRGBPalette palette(&pal);
    palette.transform(op, nullptr);
    QCOMPARE(pal[0], expected);
    QCOMPARE(pal[255], expected);
}

void TestColours::transformMask()
{
    const QRGBPal ramp = rampPalette();
    QRGBPal pal = ramp;
    QRGBPalette palette(&pal);
    const QByteArray mask = maskOf({0, 7, 255});
    palette.transform(QRGBPalette::BlueToRed, bytes(mask));
    for (int i = 0; i < 256; ++i) {
        const bool chosen = i == 0 || i == 7 || i == 255;
        const QRGBA expected = chosen ? QRGBA(ramp[i].blue, ramp[i].green, ramp[i].red, 255) : ramp[i];
        QCOMPARE(pal[i], expected);
    }
}

void TestColours::nearest_data()
{
    QTest::addColumn<QRGBPal>("pal");
    QTest::addColumn<QRGBA>("colour");
    QTest::addColumn<int>("expected");

    QRGBPal blacks;
    for (int i = 0; i < 256; ++i)
        blacks[i] = QRGBA(200, 200, 200, 255);
    // Entries 0 and 5 are both at distance 0 from black, so alpha has to decide between them. The
    // light grey filler is too far away to interfere.
    blacks[0] = QRGBA(0, 0, 0, 0);
    blacks[5] = QRGBA(0, 0, 0, 255);
    QTest::newRow("opaque black skips transparent entry 0") << blacks << QRGBA(0, 0, 0, 255) << 5;
    QTest::newRow("transparent black keeps entry 0") << blacks << QRGBA(0, 0, 0, 0) << 0;

    QTest::newRow("exact colour") << rampPalette() << QRGBA(100, 155, 50, 255) << 100;
    // Squared distances decide: entry 103 is (103, 152, 51), which gives 4 + 4 + 1 = 9, against 11
    // for entry 102 and 10 for entry 104. Adding plain differences would pick 104 instead.
    QTest::newRow("closest by distance") << rampPalette() << QRGBA(101, 150, 52, 255) << 103;

    // Equal distance, equal alpha: the first wins.
    QRGBPal twins;
    for (int i = 0; i < 256; ++i)
        twins[i] = QRGBA(255, 255, 255, 255);
    // Each row stores its own copy of the palette, so the changes made to twins further down do
    // not reach the rows already added.
    twins[3] = QRGBA(10, 10, 10, 128);
    twins[9] = QRGBA(10, 10, 10, 128);
    QTest::newRow("first of equals") << twins << QRGBA(10, 10, 10, 128) << 3;
    // A more opaque twin than the colour does not replace an exact alpha.
    twins[9].alpha = 200;
    QTest::newRow("more opaque later twin loses") << twins << QRGBA(10, 10, 10, 128) << 3;
    // After a twin more transparent than the colour (signed difference -28,
    // kept as 228), a later, even more transparent twin (-128) still wins.
    twins[3].alpha = 100;
    twins[9].alpha = 0;
    QTest::newRow("kept difference is a cut byte") << twins << QRGBA(10, 10, 10, 128) << 9;

    QRGBPal greys;
    for (int i = 0; i < 256; ++i)
        greys[i] = QRGBA(uchar(i), uchar(i), uchar(i), 255);
    // The colour's alpha of 0 matches no entry, yet white is still found: distance in colour comes
    // before alpha.
    QTest::newRow("white") << greys << QRGBA(255, 255, 255, 0) << 255;
    QTest::newRow("nearest grey") << greys << QRGBA(10, 11, 10, 255) << 10;
}

void TestColours::nearest()
{
    QFETCH(QRGBPal, pal);
    QFETCH(QRGBA, colour);
    QFETCH(int, expected);
    QRGBPalette palette(&pal);
    QCOMPARE(int(palette.nearest(colour)), expected);
}

void TestColours::gradient_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QRGB>("c1");
    QTest::addColumn<QRGB>("c2");
    QTest::addColumn<QList<QRGB>>("expected"); // entries from .. to - 1

    // The end index is exclusive, so 10 to 15 covers five entries in four steps and the second
    // colour lands on entry 14. Red at the first step is 250 * 1 / 4 = 62.5, cut to 62.
    QTest::newRow("rising") << 10 << 15 << QRGB(0, 0, 0) << QRGB(250, 4, 100)
                            << QList<QRGB>{{0, 0, 0}, {62, 1, 25}, {125, 2, 50}, {187, 3, 75}, {250, 4, 100}};
    // The quotient drops its fraction towards 0, also when falling.
    QTest::newRow("falling") << 0 << 4 << QRGB(10, 200, 0) << QRGB(0, 0, 0)
                             << QList<QRGB>{{10, 200, 0}, {7, 134, 0}, {4, 67, 0}, {0, 0, 0}};
    // A single entry leaves no steps to divide by; it takes the first colour and the second one is
    // not used.
    QTest::newRow("one entry") << 254 << 255 << QRGB(1, 2, 3) << QRGB(9, 9, 9) << QList<QRGB>{{1, 2, 3}};
    QTest::newRow("two entries") << 0 << 2 << QRGB(1, 2, 3) << QRGB(9, 9, 9)
                                 << QList<QRGB>{{1, 2, 3}, {9, 9, 9}};
    QTest::newRow("start equals end") << 9 << 9 << QRGB(1, 2, 3) << QRGB(9, 9, 9) << QList<QRGB>();
    QTest::newRow("start above end") << 20 << 9 << QRGB(1, 2, 3) << QRGB(9, 9, 9) << QList<QRGB>();
}

void TestColours::gradient()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QRGB, c1);
    QFETCH(QRGB, c2);
    QFETCH(QList<QRGB>, expected);
    QRGBPal pal = rampPalette();
    // An alpha of 9 tells the entries apart afterwards: those the gradient wrote are opaque, and
    // the others must still have 9.
    for (QRGBA &c : pal)
        c.alpha = 9;
    const QRGBPal before = pal;
    QRGBPalette palette(&pal);
    palette.gradient(uchar(from), c1, uchar(to), c2);
    for (int i = 0; i < 256; ++i) {
        const int k = i - from;
        if (k >= 0 && k < expected.size())
            QCOMPARE(pal[i], QRGBA(expected.at(k)));
        else
            QCOMPARE(pal[i], before[i]);
    }
}

void TestColours::gradientFullRangeOfBlack()
{
    QRGBPal pal = rampPalette();
    QRGBPalette palette(&pal);
    palette.gradient(0, QRGB(), 255, QRGB());
    for (int i = 0; i < 255; ++i)
        QCOMPARE(pal[i], QRGBA(0, 0, 0, 255));
    // The end index is a byte and exclusive, so gradient() cannot reach entry 255 even at its
    // widest range.
    QCOMPARE(pal[255], rampPalette()[255]);
}

void TestColours::gradientSelection_data()
{
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<QList<QRGB>>("expected");

    QTest::newRow("nothing selected") << QByteArray(256, 0) << QList<int>() << QList<QRGB>();
    // Steps are counted over the selected entries, not over their indexes. The four scattered ones
    // make three steps, so red runs 0, 33, 66, 100 although the indexes lie far apart.
    QTest::newRow("one entry") << maskOf({40}) << QList<int>{40} << QList<QRGB>{{0, 100, 200}};
    QTest::newRow("scattered") << maskOf({3, 50, 51, 255}) << QList<int>{3, 50, 51, 255}
                               << QList<QRGB>{{0, 100, 200}, {33, 100, 134}, {66, 100, 67}, {100, 100, 0}};
}

void TestColours::gradientSelection()
{
    QFETCH(QByteArray, mask);
    QFETCH(QList<int>, entries);
    QFETCH(QList<QRGB>, expected);
    const QRGBPal before = rampPalette();
    QRGBPal pal = before;
    QRGBPalette palette(&pal);
    palette.gradientSelection(bytes(mask), QRGB(0, 100, 200), QRGB(100, 100, 0));
    for (int i = 0; i < 256; ++i) {
        const int k = entries.indexOf(i);
        QCOMPARE(pal[i], k >= 0 ? QRGBA(expected.at(k)) : before[i]);
    }

    // Without a mask the whole palette runs from the first colour to the last.
    palette.gradientSelection(nullptr, QRGB(0, 0, 0), QRGB(255, 255, 255));
    // With 256 entries there are 255 steps, so entry i becomes grey i. Unlike gradient(), this
    // also writes entry 255.
    for (int i = 0; i < 256; ++i)
        QCOMPARE(pal[i], QRGBA(uchar(i), uchar(i), uchar(i), 255));
}

void TestColours::replaceDuplicates()
{
    QRGBPal pal = rampPalette();
    const QRGBA red(255, 0, 0, 255);
    pal[0] = red;
    pal[1] = red;
    pal[2] = red;
    pal[3] = red;
    pal[10] = QRGBA(5, 5, 5, 0);
    pal[20] = QRGBA(5, 5, 5, 1); // differs in alpha only: not a duplicate
    pal[30] = QRGBA(5, 5, 5, 0);
    QRGBPalette palette(&pal);
    // Of several equal entries the last one stays and the earlier ones are replaced: 1 and 2 give
    // way to 3, and 10 gives way to 30. Alpha counts in the comparison, and the replacement is
    // opaque.
    palette.replaceDuplicates(QRGB(0, 255, 0));
    QCOMPARE(pal[0], red); // entry 0 is never compared
    QCOMPARE(pal[1], QRGBA(0, 255, 0, 255));
    QCOMPARE(pal[2], QRGBA(0, 255, 0, 255));
    QCOMPARE(pal[3], red);
    QCOMPARE(pal[10], QRGBA(0, 255, 0, 255));
    QCOMPARE(pal[20], QRGBA(5, 5, 5, 1));
    QCOMPARE(pal[30], QRGBA(5, 5, 5, 0));
    QCOMPARE(pal[4], rampPalette()[4]);
}

void TestColours::appendMissing()
{
    QRGBPal pal; // opaque black
    pal[0] = QRGBA(1, 1, 1, 255);
    QRGBPal other;
    other[0] = QRGBA(1, 1, 1, 255);   // present
    other[1] = QRGBA(7, 7, 7, 255);   // missing: goes to 255
    other[2] = QRGBA(7, 7, 7, 255);   // now present
    other[3] = QRGBA(1, 1, 1, 0);     // alpha differs: missing, goes to 254
    other[4] = QRGBA(8, 8, 8, 255);   // goes to 253
    QRGBPalette palette(&pal);
    // Each colour is looked up in the palette as filled so far, which is why the second 7, 7, 7 is
    // not added again. New entries go in from 255 downwards over whatever was there.
    palette.appendMissing(other);
    QCOMPARE(pal[255], QRGBA(7, 7, 7, 255));
    QCOMPARE(pal[254], QRGBA(1, 1, 1, 0));
    QCOMPARE(pal[253], QRGBA(8, 8, 8, 255));
    QCOMPARE(pal[252], QRGBA()); // the other's blacks were present
    QCOMPARE(pal[0], QRGBA(1, 1, 1, 255));

    // A palette that shares nothing is copied in reversed, all 256 entries.
    QRGBPal white;
    for (QRGBA &c : white)
        c = QRGBA(255, 255, 255, 255);
    QRGBPalette whitePalette(&white);
    const QRGBPal ramp = rampPalette();
    // No ramp entry is white and no two are alike, so each one counts as missing. Entry i lands at
    // 255 - i, and the last one overwrites entry 0.
    whitePalette.appendMissing(ramp);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(white[255 - i], ramp[i]);
}

void TestColours::reverse_data()
{
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<bool>("keepEndAlphas");
    QTest::addColumn<QList<int>>("sources"); // sources[i]: ramp entry now at i, for i < 256
    QList<int> full;
    for (int i = 0; i < 256; ++i)
        full << 255 - i;
    QList<int> identity;
    for (int i = 0; i < 256; ++i)
        identity << i;
    QList<int> picked = identity;
    // The chosen entries 2, 9, 50, 100 and 200 trade places from the outside in: 2 with 200 and 9
    // with 100. Entry 50 is the middle one and stays.
    picked[2] = 200;
    picked[200] = 2;
    picked[9] = 100;
    picked[100] = 9;
    QList<int> ends = identity;
    ends[0] = 255;
    ends[255] = 0;
    // The null array stands for no mask and reverses everything, in contrast to the row with 256
    // zero bytes, which must change nothing.
    QTest::newRow("whole") << QByteArray() << false << full;
    QTest::newRow("masked") << maskOf({2, 9, 50, 100, 200}) << false << picked;
    QTest::newRow("single entry") << maskOf({77}) << false << identity;
    QTest::newRow("nothing") << QByteArray(256, 0) << false << identity;
    QTest::newRow("the two ends") << maskOf({0, 255}) << false << ends;
}

void TestColours::reverse()
{
    QFETCH(QByteArray, mask);
    QFETCH(bool, keepEndAlphas);
    QFETCH(QList<int>, sources);
    const QRGBPal ramp = rampPalette();
    QRGBPal pal = ramp;
    QRGBPalette palette(&pal);
    palette.reverse(bytes(mask), keepEndAlphas);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(pal[i], ramp[sources.at(i)]);
}

void TestColours::reverseKeepsEndAlphas()
{
    QRGBPal pal = rampPalette();
    pal[0].alpha = 0;
    QRGBPalette palette(&pal);
    palette.reverse(nullptr, true);
    // The colour comes from entry 255, but the alpha of 0 stays at index 0. Entry 255 likewise
    // takes the old first colour and remains opaque.
    QCOMPARE(pal[0], QRGBA(255, 0, 127, 0));
    QCOMPARE(pal[255], QRGBA(0, 255, 0, 255));
    QCOMPARE(pal[1], rampPalette()[254]);

    // The same as reversing a copy, swapping the end alphas and setting it.
    QRGBPal copy = rampPalette();
    copy[0].alpha = 0;
    reversePal(copy);
    std::swap(copy[0].alpha, copy[255].alpha);
    QVERIFY(copy == pal);
}

void TestColours::sortBySimilarity()
{
    QRGBPal pal;
    pal[0] = QRGBA(0, 0, 0, 0);
    // Entries 1..255 hold the greys 255 down to 1 with scrambled alphas.
    for (int i = 1; i < 256; ++i)
        pal[i] = QRGBA(uchar(256 - i), uchar(256 - i), uchar(256 - i), uchar(i));
    // Takes the place of grey 156, so grey 3 now occurs twice, here and in entry 253. Their
    // alphas, 1 and 253, show which of the two was taken first.
    pal[100] = QRGBA(3, 3, 3, 1); // an extra near-black
    QRGBPalette palette(&pal);
    palette.sortBySimilarity();
    QCOMPARE(pal[0], QRGBA(0, 0, 0, 0));
    QCOMPARE(pal[1], QRGBA(1, 1, 1, 255));
    QCOMPARE(pal[2], QRGBA(2, 2, 2, 254));
    // Two entries of grey 3: the first of equal distances (entry 100 sits
    // before entry 253) comes first.
    QCOMPARE(pal[3], QRGBA(3, 3, 3, 1));
    QCOMPARE(pal[4], QRGBA(3, 3, 3, 253));
    for (int i = 5; i < 256; ++i)
        QVERIFY(pal[i].red >= pal[i - 1].red);
}

void TestColours::adjustHsl_data()
{
    QTest::addColumn<QRGBA>("colour");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<QRGBA>("expected");

    QTest::newRow("grey stays grey") << QRGBA(100, 100, 100, 40) << 0 << 0 << QRGBA(100, 100, 100, 40);
    QTest::newRow("colour unchanged") << QRGBA(255, 0, 0, 0) << 0 << 0 << QRGBA(255, 0, 0, 0);
    QTest::newRow("red to green") << QRGBA(255, 0, 0, 255) << 120 << 0 << QRGBA(0, 255, 0, 255);
    QTest::newRow("red to blue") << QRGBA(255, 0, 0, 128) << 240 << 0 << QRGBA(0, 0, 255, 128);
    // Hue stops at 359 (a hair short of red) and at 0.
    QTest::newRow("hue clamps high") << QRGBA(0, 0, 255, 255) << 1000 << 0 << QRGBA(QColor::fromHsl(359, 255, 128).toRgb());
    QTest::newRow("hue clamps low") << QRGBA(0, 255, 0, 255) << -1000 << 0 << QRGBA(255, 0, 0, 255);
    // Saturation stops at 0 and lightness is kept, so pure red turns into the middle grey 128.
    QTest::newRow("desaturate") << QRGBA(255, 0, 0, 9) << 0 << -300 << QRGBA(128, 128, 128, 9);
    // A grey has hue -1: a delta of 1 makes it red's hue 0, then saturation.
    QTest::newRow("colour a grey") << QRGBA(128, 128, 128, 255) << 1 << 300 << QRGBA(QColor::fromHsl(0, 255, 128).toRgb());
    // The grey's hue of -1 plus 121 gives 120, which is green.
    QTest::newRow("colour a grey, hue 120") << QRGBA(128, 128, 128, 255) << 121 << 255
                                            << QRGBA(QColor::fromHsl(120, 255, 128).toRgb());
}

void TestColours::adjustHsl()
{
    QFETCH(QRGBA, colour);
    QFETCH(int, hue);
    QFETCH(int, saturation);
    QFETCH(QRGBA, expected);
    QRGBPal pal = rampPalette();
    pal[0] = colour;
    // The same colour also sits in an entry outside the mask. It must stay as it is, which the
    // comparison of the whole palette at the end confirms.
    pal[9] = colour;
    const QRGBPal before = pal;
    QRGBPalette palette(&pal);
    const QByteArray mask = maskOf({0});
    palette.adjustHsl(bytes(mask), short(hue), short(saturation));
    // The toolkit's HSL round trip may move a channel by one step.
    QVERIFY2(qAbs(pal[0].red - expected.red) <= 1 && qAbs(pal[0].green - expected.green) <= 1
                 && qAbs(pal[0].blue - expected.blue) <= 1,
             qPrintable(QStringLiteral("got %1, %2, %3").arg(pal[0].red).arg(pal[0].green).arg(pal[0].blue)));
    // The tolerance of one step per channel would let a slight tint pass as grey, so for grey
    // results the three channels must match exactly.
    if (expected.red == expected.green && expected.green == expected.blue) {
        QCOMPARE(pal[0].green, pal[0].red);
        QCOMPARE(pal[0].blue, pal[0].red);
    }
    QCOMPARE(pal[0].alpha, colour.alpha); // alpha stays
    pal[0] = before[0];
    QVERIFY(pal == before); // only the masked entry moved
}

void TestColours::adjustRgb_data()
{
    QTest::addColumn<QRGBA>("colour");
    QTest::addColumn<int>("dr");
    QTest::addColumn<int>("dg");
    QTest::addColumn<int>("db");
    QTest::addColumn<QRGBA>("expected");
    QTest::newRow("zero") << QRGBA(1, 2, 3, 4) << 0 << 0 << 0 << QRGBA(1, 2, 3, 4);
    QTest::newRow("mixed") << QRGBA(100, 100, 100, 0) << 10 << -10 << 155 << QRGBA(110, 90, 255, 0);
    // The largest short on top of 255 gives 33022, which fits neither a byte nor a short, so the
    // sum has to be formed in a wider type before it is clamped.
    QTest::newRow("clamp high") << QRGBA(250, 0, 255, 1) << 6 << 300 << 32767 << QRGBA(255, 255, 255, 1);
    QTest::newRow("clamp low") << QRGBA(5, 255, 0, 1) << -6 << -300 << -32768 << QRGBA(0, 0, 0, 1);
}

void TestColours::adjustRgb()
{
    QFETCH(QRGBA, colour);
    QFETCH(int, dr);
    QFETCH(int, dg);
    QFETCH(int, db);
    QFETCH(QRGBA, expected);
    QRGBPal pal;
    pal[0] = colour;
    pal[255] = colour;
    QRGBPalette palette(&pal);
    // The temporary mask lives until the end of this statement, long enough for the call.
    palette.adjustRgb(bytes(maskOf({255})), short(dr), short(dg), short(db));
    QCOMPARE(pal[255], expected);
    QCOMPARE(pal[0], colour);
    // Entry 255 has now been adjusted twice, so only entry 0 can be compared with the expected
    // colour.
    palette.adjustRgb(nullptr, short(dr), short(dg), short(db));
    QCOMPARE(pal[0], expected);
}

void TestColours::colorTables()
{
    const QRGBPal ramp = rampPalette();
    QVector<QRgb> table{0x12345678u};
    QRGBPalette::toColorTable(&ramp, table);
    QCOMPARE(table.size(), 257); // appended after what was there
    QCOMPARE(table.at(0), QRgb(0x12345678u));
    // The table already held one value, so palette entry 10 is found at index 11. Its colour (10,
    // 245, 5, 255) reads 0xFF0AF505 as a word.
    QCOMPARE(table.at(1 + 10), QRgb(0xFF0AF505u));

    QVector<QRgb> empty;
    // Without a palette the table is brought to 256 values rather than extended by 256. Values
    // already there stay, and the new ones are 0.
    QRGBPalette::toColorTable(nullptr, empty);
    QCOMPARE(empty, QVector<QRgb>(256, 0));
    QVector<QRgb> some{1u, 2u};
    QRGBPalette::toColorTable(nullptr, some);
    QCOMPARE(some.size(), 256);
    QCOMPARE(some.at(1), QRgb(2u));
    QCOMPARE(some.at(2), QRgb(0u));

    QRGBPal out;
    QVector<QRgb> sixteen;
    // Each channel grows at its own rate, so swapped channels would show. The 16 values fill only
    // the start of the palette, and the entries after them are opaque black.
    for (int i = 0; i < 16; ++i)
        sixteen << qRgba(i, 2 * i, 3 * i, 4 * i);
    QRGBPalette::fromColorTable(sixteen, out);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(out[i], QRGBA(uchar(i), uchar(2 * i), uchar(3 * i), uchar(4 * i)));
    for (int i = 16; i < 256; ++i)
        QCOMPARE(out[i], QRGBA());

    // Longer than a palette: the first 256 values are taken, and the other 44 have no entry to go
    // to.
    QVector<QRgb> long300(300, 0xFFFFFFFFu);
    QRGBPalette::fromColorTable(long300, out);
    for (const QRGBA &c : out)
        QCOMPARE(c, QRGBA(255, 255, 255, 255));

    // Round trip.
    QVector<QRgb> back;
    // The table must start empty here. Since toColorTable() appends, any earlier value would shift
    // the colours when they are read back from index 0.
    QRGBPalette::toColorTable(&ramp, back);
    QRGBPal again;
    QRGBPalette::fromColorTable(back, again);
    QVERIFY(again == ramp);
}

// Runs with a QCoreApplication, which is enough for colours, arrays and signals. A test that
// creates a widget or a pixmap would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TestColours)
#include "tst_colours.moc"
