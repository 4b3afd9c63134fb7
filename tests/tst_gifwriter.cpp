/*
 * Checks GIF output at two levels: frames handed straight to QGifWriter, and whole animations
 * exported by saveAnimationGif from a sprite archive and an AIR text. The helpers at the top build
 * indexed images, palettes with predictable colours and frames. GifProject gathers what an export
 * needs, and its exportGif returns the file as decoded by GifDecoder. Tests then compare the
 * decoded fields with numbers worked out by hand. Two tests compare raw bytes and one reads the
 * result with Qt's own GIF reader, so the checks do not rest on GifDecoder alone.
 */
#include "testpaths.h"
#include "animationfixture.h"
#include "gifdecoder.h"
#include "imaging/qgifwriter.h"
#include "sprites/qsprites.h"
#include "saveanimationgif.h"
#include "scriptedprompt.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the writer into memory. A failed write gives an empty array, which then fails the caller's
// byte comparison or leaves the decoder with no data.
QByteArray writeGif(QGifWriter &writer)
{
    // The buffer works on this array through a pointer, so the array is declared first and
    // outlives both the buffer and the stream.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    if (!writer.write(stream))
        return QByteArray();
    return bytes;
}

// Builds an 8-bit image whose pixel values come from a function of x and y. The function is called
// row by row, left to right, and callers that draw random numbers in it rely on that order.
// Results outside 0 to 255 would wrap in the cast to uchar.
QImage indexed(int width, int height, const std::function<int(int, int)> &pixel)
{
    QImage image(width, height, QImage::Format_Indexed8);
    // The image carries a grey table, but the expected colours come from ramp() or a table set in
    // the test, so a match shows that the writer used the palette it was given and not the image's
    // own table.
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, i, i));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(pixel(x, y));
    }
    return image;
}

// Flattens an 8-bit image to width times height bytes. QImage pads each scan line to a multiple of
// four bytes, so a row 13 pixels wide occupies 16; only the first 13 may be compared with decoded
// pixels.
QByteArray pixelsOf(const QImage &image)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width());
    return out;
}

// Makes a palette in which an entry's colour can be worked out from its index: red is i + seed,
// green 255 - i, blue 3i + seed, each modulo 256. With seed 1, entry 7 is (8, 248, 22). Different
// seeds give different palettes, and entry 0 is the transparent one.
QRGBPal ramp(int seed)
{
    QRGBPal pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i + seed), uchar(255 - i), uchar(i * 3 + seed), uchar(i == 0 ? 0 : 255));
    return pal;
}

// Allocates a frame that the tests append to writer.frames and do not delete themselves. Position
// and delay are cut to 16 bits, so callers must stay within 0 to 65535; the delay is in hundredths
// of a second. A frame's own colour table stays unset unless the caller fills it.
QGifFrame *frame(const QImage &image, int left, int top, int delay, bool loop = false)
{
    auto *f = new QGifFrame;
    f->image = image;
    f->left = quint16(left);
    f->top = quint16(top);
    f->delay = quint16(delay);
    f->loop = loop;
    return f;
}

// A sprite archive and an AIR text over it, exported through a temporary folder.
struct GifProject
{
    AirDocument air;
    QSprites sprites{nullptr, 0, false};
    QTemporaryDir dir;

    // Adds a sprite that an AIR line names by group and index. A null palette is passed for
    // true-colour images, which have no palette in the archive.
    QSprite *addSprite(uint group, uint index, const QImage &image, QPoint axis, QSpritePalette *palette)
    {
        QSprite *s = sprites.add();
        s->setInfo(QSubItem(group, index), axis, palette, 0);
        s->setImage(image, Share, false, Ignore, QSubItem());
        s->setPalette(palette);
        return s;
    }
    // The shift becomes the seed of ramp(), so two palettes added with different shifts hold
    // different colours and cannot pass for one shared palette.
    QSpritePalette *addPalette(int shift, uint index)
    {
        return sprites.addPalette(ramp(shift), NewPalette, 1, int(index));
    }
    // Exports the animation at a position in the list, not the one with that action number:
    // "[Begin Action 5]" as the only action is still position 0. Callers that need to know whether
    // the export itself succeeded pass ok.
    GifFile exportGif(int animation = 0, bool *ok = nullptr)
    {
        const QString path = dir.filePath(QStringLiteral("anim.gif"));
        // Without this, an export that wrote nothing would leave the previous call's file to be
        // decoded as if it were the new result.
        QFile::remove(path);
        const bool written = saveAnimationGif(path, &air.animations, &sprites, animation);
        if (ok)
            *ok = written;
        return GifDecoder::decode(readAll(path));
    }
};

} // namespace

// The first group of tests drives QGifWriter directly; those declared after initTestCase mostly go
// through GifProject and the animation export.
class TestGifWriter : public QObject
{
    Q_OBJECT

private slots:
    void emptyFileIsHeaderScreenAndTrailer();
    void onePixelFrameByteForByte();
    void longDataForcesClearsAtTwelveBits_data();
    void longDataForcesClearsAtTwelveBits();
    void framesKeepSizePositionDelayAndTables();
    void toolkitReaderAgrees();
    void colourTablesArePaddedToFullSize();

    // Qt Test calls this once before the first test, wherever it is declared, so the vocabulary is
    // registered before any test sets an AIR text.
    void initTestCase() { registerAnimationVocabulary(); }
    void cleanupTestCase() { unregisterAnimationVocabulary(); }
    void animationWithOnePaletteHasGlobalTable();
    void delaysCarryTheRounding_data();
    void delaysCarryTheRounding();
    void animationWithTwoPalettesHasLocalTables();
    void loopStartMarksItsFrames();
    void horizontalFlipKeepsTheAxisPoint();
    void missingSpritesAreLeftOut();
    void trueColourSpritesGetTablesOfTheirOwn();
    void refusedExports();
};

// With no frames and no colour table the file is 14 bytes: a 6-byte signature, a 7-byte screen
// descriptor and the trailer. In 0x77 the top bit is clear, which means no global table follows.
void TestGifWriter::emptyFileIsHeaderScreenAndTrailer()
{
    QGifWriter writer(0, 0);
    const QByteArray bytes = writeGif(writer);
    // The explicit length is needed because the literal contains zero bytes, at which a plain
    // string would end.
    QCOMPARE(bytes, QByteArray("GIF89a\0\0\0\0\x77\0\0\x3B", 14));
}

// Spells out a complete one-frame file. The three 9-bit codes of the pixel data take 27 bits and
// so four bytes: the low eight bits of 256 give 0x00, its top bit joined with 5 shifted left by
// one gives 1 + 10 = 0x0B, and 257 starting at bit 18 sets bit 2 in each of the last two bytes,
// 0x04 and 0x04.
void TestGifWriter::onePixelFrameByteForByte()
{
    QGifWriter writer(1, 1);
    QGifWriter::setPalette(writer.globalColorTable, ramp(0));
    QCOMPARE(writer.globalColorTable.size(), 256);
    writer.frames.append(frame(indexed(1, 1, [](int, int) { return 5; }), 0, 0, 7, true));
    const QByteArray bytes = writeGif(writer);

    // 0xF7 is 0x77 with the top bit set: a global table of 256 entries follows, 768 bytes in all.
    QByteArray expected("GIF89a\x01\x00\x01\x00\xF7\x00\x00", 13);
    for (int i = 0; i < 256; ++i)
        expected.append(char(i)).append(char(255 - i)).append(char(i * 3));
    // The looping block stands before the frame whose loop flag is set. Its count of 0 means
    // repeat without end.
    expected.append("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01\x00\x00\x00", 19);
    // The flags byte 0x09 combines disposal 2 (restore to background) in bits 2 to 4 with the
    // transparency bit. The delay 7 follows, low byte first, then the transparent index 0.
    expected.append("\x21\xF9\x04\x09\x07\x00\x00\x00", 8);
    expected.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    // Clear (256), pixel 5 and end (257) at 9 bits each, low bits first.
    expected.append("\x08\x04\x00\x0B\x04\x04\x00", 7);
    expected.append('\x3B');
    QCOMPARE(bytes, expected);
}

// Codes have at most 12 bits, so the table is full at 4096 entries and must be cleared. Each code
// adds at most one entry: 40x40 is 1600 pixels, which from 258 cannot pass 1858, so no second
// clear is due. The other rows are long enough to fill the table, and the two 5000-pixel shapes
// also cover a single row and a single column.
void TestGifWriter::longDataForcesClearsAtTwelveBits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("expectClearAt12");

    QTest::newRow("noise 300x300 of 256 colours") << 300 << 300 << 256 << true;
    QTest::newRow("noise 300x200 of 2 colours") << 300 << 200 << 2 << true;
    QTest::newRow("small 40x40 noise stays below the table's end") << 40 << 40 << 256 << false;
    QTest::newRow("one row 5000 wide") << 5000 << 1 << 256 << true;
    QTest::newRow("one column 5000 high") << 1 << 5000 << 256 << true;
}

void TestGifWriter::longDataForcesClearsAtTwelveBits()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, colours);
    QFETCH(bool, expectClearAt12);

    // A seed taken from the size gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(width * 31 + height);
    const QImage image = indexed(width, height, [&](int, int) { return int(random.bounded(colours)); });

    QGifWriter writer{quint16(width), quint16(height)};
    auto *f = frame(image, 0, 0, 1);
    QGifWriter::setPalette(f->colorTable, ramp(3));
    writer.frames.append(f);
    const GifFile gif = GifDecoder::decode(writeGif(writer));

    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.images.size(), 1);
    const GifImage &decoded = gif.images[0];
    QCOMPARE(decoded.pixels, pixelsOf(image));
    QVERIFY(!decoded.clearWidths.isEmpty());
    // The opening clear is at 9 bits; every later one marks a full table.
    QCOMPARE(decoded.clearWidths.first(), 9);
    for (int i = 1; i < decoded.clearWidths.size(); ++i)
        QCOMPARE(decoded.clearWidths[i], 12);
    // Checks both directions: noise that fills the table must bring a further clear, and the small
    // image must not.
    QCOMPARE(decoded.clearWidths.size() > 1, expectClearAt12);
    if (expectClearAt12)
        QCOMPARE(decoded.maxCodeWidth, 12);
}

// Mixes frames with and without a table of their own, the delay limits 0 and 65535, and a pixel in
// the canvas's last corner. The 13-pixel row also shows that scan line padding does not reach the
// file.
void TestGifWriter::framesKeepSizePositionDelayAndTables()
{
    QGifWriter writer(40, 30);
    const QImage big = indexed(40, 30, [](int x, int y) { return (x * y) % 7; });
    const QImage tiny = indexed(1, 1, [](int, int) { return 200; });
    const QImage wide = indexed(13, 2, [](int x, int y) { return x + y * 13; });

    writer.frames.append(frame(big, 0, 0, 11, true));
    auto *second = frame(tiny, 39, 29, 0);
    QGifWriter::setPalette(second->colorTable, ramp(40));
    writer.frames.append(second);
    // The loop flag belongs to a frame, not to the file: it is set on the first and third frames
    // here, and the block must appear before exactly those two.
    writer.frames.append(frame(wide, 5, 17, 65535, true));
    QGifWriter::setPalette(writer.globalColorTable, ramp(1));

    const GifFile gif = GifDecoder::decode(writeGif(writer));
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QVERIFY(gif.trailer);
    QCOMPARE(gif.width, 40);
    QCOMPARE(gif.height, 30);
    QCOMPARE(gif.packed, 0xF7);
    QCOMPARE(gif.globalTable.size(), 256);
    QCOMPARE(gif.globalTable[7], qRgb(8, 248, 22));
    QCOMPARE(gif.images.size(), 3);

    const QList<QImage> sources = {big, tiny, wide};
    const QList<QPoint> places = {QPoint(0, 0), QPoint(39, 29), QPoint(5, 17)};
    const QList<int> delays = {11, 0, 65535};
    const QList<bool> loops = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        const GifImage &img = gif.images[i];
        QCOMPARE(QPoint(img.left, img.top), places[i]);
        QCOMPARE(QSize(img.width, img.height), sources[i].size());
        QCOMPARE(img.delay, delays[i]);
        QCOMPARE(img.disposal, 2);
        QCOMPARE(img.transparent, 0);
        QCOMPARE(img.loopBefore, loops[i]);
        if (img.loopBefore)
            QCOMPARE(img.loopCount, 0);
        QCOMPARE(img.pixels, pixelsOf(sources[i]));
        // Only the second frame was given a table, so the other two must rely on the global one.
        QCOMPARE(img.localTable.isEmpty(), i != 1);
    }
    QCOMPARE(gif.images[1].localTable[1], qRgb(41, 254, 43));
}

// Reads the writer's output with Qt's GIF plugin as an independent check, and skips where that
// plugin is not available.
void TestGifWriter::toolkitReaderAgrees()
{
    if (!QImageReader::supportedImageFormats().contains("gif"))
        QSKIP("the toolkit has no GIF reader here");

    QGifWriter writer(64, 48);
    QRandomGenerator random(7);
    // Enough noise for several clears, then frames placed around the canvas.
    writer.frames.append(frame(indexed(64, 48, [&](int, int) { return 1 + int(random.bounded(255)); }), 0, 0,
                               10, true));
    writer.frames.append(frame(indexed(8, 8, [](int x, int) { return x + 1; }), 56, 40, 25));
    writer.frames.append(frame(indexed(1, 1, [](int, int) { return 9; }), 3, 4, 7));
    QGifWriter::setPalette(writer.globalColorTable, ramp(0));

    QByteArray bytes = writeGif(writer);
    // The buffer is left unopened because QImageReader opens its device for reading itself.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "gif");
    QVERIFY(reader.supportsAnimation());
    QCOMPARE(reader.size(), QSize(64, 48));
    QList<int> delays;
    QImage first;
    for (;;) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        // Asked after read(), this is the time the image just read stays up. Qt reports
        // milliseconds, so the delays 10, 25 and 7 come back as 100, 250 and 70.
        const int delay = reader.nextImageDelay();
        if (first.isNull())
            first = image.convertToFormat(QImage::Format_ARGB32);
        delays << delay;
    }
    QCOMPARE(delays, QList<int>({100, 250, 70}));
    QCOMPARE(reader.loopCount(), -1); // endless
    // The toolkit's first frame shows the noise through the global table.
    QRandomGenerator again(7);
    // The same seed and the same row-by-row order as in indexed() repeat the noise; swapping the
    // loops would compare unrelated pixels. The values start at 1 because index 0 is transparent.
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int v = 1 + int(again.bounded(255));
            QCOMPARE(first.pixel(x, y), ramp(0)[v].toQRgb());
        }
    }
}

// A table of two colours is written as 256 entries with the rest black. With only a frame table
// present, the screen descriptor keeps 0x77.
void TestGifWriter::colourTablesArePaddedToFullSize()
{
    QGifWriter writer(2, 1);
    auto *f = frame(indexed(2, 1, [](int x, int) { return x; }), 0, 0, 0);
    f->colorTable = {QRGB(1, 2, 3), QRGB(4, 5, 6)};
    writer.frames.append(f);
    const GifFile gif = GifDecoder::decode(writeGif(writer));
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.packed, 0x77);
    QCOMPARE(gif.images[0].localTable.size(), 256);
    QCOMPARE(gif.images[0].localTable[1], qRgb(4, 5, 6));
    QCOMPARE(gif.images[0].localTable[2], qRgb(0, 0, 0));
}

// Sprites that share one palette need a single global table. The canvas is sized around a common
// axis: the largest left, 2, plus the largest extent to its right, 6 + 1 = 7, makes it 9 wide.
// Each frame is placed at the largest left minus its own, so the second lands at 2 - (-1) = 3.
void TestGifWriter::animationWithOnePaletteHasGlobalTable()
{
    GifProject p;
    QSpritePalette *pal = p.addPalette(0, 1);
    p.addSprite(0, 0, indexed(4, 3, [](int x, int y) { return x + 4 * y; }), QPoint(2, 3), pal);
    p.addSprite(0, 1, indexed(6, 2, [](int x, int) { return 20 + x; }), QPoint(0, 2), pal);
    p.air.setText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 7\n0,1, 1,0, 0\n0,0, 0,0, -1\n"));

    bool ok = false;
    const GifFile gif = p.exportGif(0, &ok);
    QVERIFY(ok);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.packed, 0xF7);
    QCOMPARE(gif.globalTable[5], qRgb(5, 250, 15));
    QCOMPARE(gif.images.size(), 3);
    // Lefts 2, -1 (axis 0 - offset 1), 2; tops 3, 2, 3.
    QCOMPARE(QSize(gif.width, gif.height), QSize(2 + 7, 3 + 0));
    QCOMPARE(QPoint(gif.images[0].left, gif.images[0].top), QPoint(0, 0));
    QCOMPARE(QPoint(gif.images[1].left, gif.images[1].top), QPoint(3, 1));
    QCOMPARE(gif.images[1].width, 6);
    // 7 ticks are 11.67 hundredths, cut to 11. A time of 0 stays 0, and the endless -1 becomes the
    // largest delay a GIF can hold.
    QCOMPARE(gif.images[0].delay, 11);
    QCOMPARE(gif.images[1].delay, 0);
    QCOMPARE(gif.images[2].delay, 65535);
    QList<bool> loops;
    for (const GifImage &img : gif.images) {
        QVERIFY(img.localTable.isEmpty());
        loops << img.loopBefore;
    }
    // With no LoopStart in the action, the whole animation repeats, so the block stands before the
    // first frame.
    QCOMPARE(loops, QList<bool>({true, false, false}));
    QCOMPARE(gif.images[0].pixels, QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B", 12));
}

void TestGifWriter::delaysCarryTheRounding_data()
{
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<QList<int>>("delays");
    // Each frame ends at the hundredth its end in ticks falls in.
    QTest::newRow("151 ticks") << QList<int>{4, 4, 4, 4, 7, 128} << QList<int>{6, 7, 7, 6, 12, 213};
    // The ends fall at 1.67, 3.33, 5, 6.67, 8.33 and 10 hundredths, cut to 1, 3, 5, 6, 8 and 10;
    // the delays are the differences between them.
    QTest::newRow("one tick each") << QList<int>{1, 1, 1, 1, 1, 1} << QList<int>{1, 2, 2, 1, 2, 2};
    QTest::newRow("whole hundredths stay") << QList<int>{3, 6, 60} << QList<int>{5, 10, 100};
    // An endless frame moves the clock no further.
    QTest::newRow("endless in between") << QList<int>{1, -1, 1, 1} << QList<int>{1, 65535, 2, 2};
    // 40000 ticks end at 66666 hundredths, more than 16 bits hold, so the delay is capped. The
    // next frame still counts from 66666 to 66668 and gets 2; the part cut off is not passed on to
    // it.
    QTest::newRow("longer than a delay holds") << QList<int>{40000, 1} << QList<int>{65535, 2};
}

// A GIF delay is in hundredths, a tick a sixtieth of a second: the part of a
// hundredth each frame leaves over goes to the next, so the whole plays in
// its time to within a hundredth.
void TestGifWriter::delaysCarryTheRounding()
{
    QFETCH(QList<int>, ticks);
    QFETCH(QList<int>, delays);
    GifProject p;
    QSpritePalette *pal = p.addPalette(0, 1);
    p.addSprite(0, 0, indexed(2, 2, [](int x, int) { return x + 1; }), QPoint(), pal);
    QString air = QStringLiteral("[Begin Action 0]\n");
    for (int t : ticks)
        air += QStringLiteral("0,0, 0,0, %1\n").arg(t);
    p.air.setText(air);
    bool ok = false;
    const GifFile gif = p.exportGif(0, &ok);
    QVERIFY(ok);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QList<int> written;
    for (const GifImage &image : gif.images)
        written << image.delay;
    QCOMPARE(written, delays);
}

// Two palettes cannot share one global table, so the file has none and each frame brings its own.
// The shift of 9 makes entry 4 of the second (13, 251, 21).
void TestGifWriter::animationWithTwoPalettesHasLocalTables()
{
    GifProject p;
    QSpritePalette *a = p.addPalette(0, 1);
    QSpritePalette *b = p.addPalette(9, 2);
    p.addSprite(0, 0, indexed(2, 2, [](int, int) { return 3; }), QPoint(0, 0), a);
    p.addSprite(0, 1, indexed(2, 2, [](int, int) { return 4; }), QPoint(0, 0), b);
    p.air.setText(QStringLiteral("[Begin Action 5]\n0,0, 0,0, 1\n0,1, 0,0, 1\n"));

    const GifFile gif = p.exportGif();
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.packed, 0x77);
    QCOMPARE(gif.images.size(), 2);
    QCOMPARE(gif.images[0].localTable.value(3), qRgb(3, 252, 9));
    QCOMPARE(gif.images[1].localTable.value(4), qRgb(13, 251, 21));
}

// LoopStart before the second frame moves the looping block there, so a player repeats from that
// frame and not from the start.
void TestGifWriter::loopStartMarksItsFrames()
{
    GifProject p;
    QSpritePalette *pal = p.addPalette(0, 1);
    p.addSprite(0, 0, indexed(1, 1, [](int, int) { return 1; }), QPoint(0, 0), pal);
    p.air.setText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 1\nLoopStart\n0,0, 0,0, 2\n0,0, 0,0, 3\n"
                                 "[Begin Action 1]\n9,9, 0,0, 1\n0,0, 0,0, 2\n0,0, 0,0, 3\n"));

    GifFile gif = p.exportGif(0);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QList<bool> loops;
    for (const GifImage &img : gif.images)
        loops << img.loopBefore;
    QCOMPARE(loops, QList<bool>({false, true, false}));

    // A first frame without sprite leaves the looping block and the global
    // table to the first image that is written.
    gif = p.exportGif(1);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.images.size(), 2);
    QVERIFY(gif.images[0].loopBefore);
    QVERIFY(!gif.images[1].loopBefore);
    QVERIFY(!gif.globalTable.isEmpty() || !gif.images[0].localTable.isEmpty());
}

// A flip must mirror the sprite about its axis, so the distance to the axis changes from left to
// width - 1 - left. The axis stays at canvas column 2 throughout: 1 + 1 for the plain frame, 0 + 2
// for the flipped one.
void TestGifWriter::horizontalFlipKeepsTheAxisPoint()
{
    GifProject p;
    QSpritePalette *pal = p.addPalette(0, 1);
    p.addSprite(0, 0, indexed(4, 2, [](int x, int y) { return 1 + x + 4 * y; }), QPoint(1, 0), pal);
    p.air.setText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 1\n0,0, 0,0, 1, H\n0,0, 0,0, 1, V\n"));

    const GifFile gif = p.exportGif();
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.images.size(), 3);
    // Lefts 1 and 4 - 1 - 1 = 2; tops 0 and 2 - 0 - 1 = 1.
    QCOMPARE(QSize(gif.width, gif.height), QSize(2 + 3, 1 + 2));
    QCOMPARE(QPoint(gif.images[0].left, gif.images[0].top), QPoint(1, 1));
    QCOMPARE(QPoint(gif.images[1].left, gif.images[1].top), QPoint(0, 1));
    QCOMPARE(QPoint(gif.images[2].left, gif.images[2].top), QPoint(1, 0));
    QCOMPARE(gif.images[0].pixels, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    QCOMPARE(gif.images[1].pixels, QByteArray("\x04\x03\x02\x01\x08\x07\x06\x05", 8));
    QCOMPARE(gif.images[2].pixels, QByteArray("\x05\x06\x07\x08\x01\x02\x03\x04", 8));
}

// Tells apart a sprite that exists without an image, which keeps its place and time, and a sprite
// the archive lacks, whose frame is dropped.
void TestGifWriter::missingSpritesAreLeftOut()
{
    {
        // A sprite without image keeps its frame as one transparent pixel.
        GifProject p;
        QSpritePalette *pal = p.addPalette(0, 1);
        p.addSprite(0, 0, indexed(2, 2, [](int, int) { return 1; }), QPoint(0, 0), pal);
        QSprite *empty = p.sprites.add();
        empty->setInfo(QSubItem(0, 1), QPoint(0, 0), pal, 0);
        p.air.setText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 1\n0,1, 0,0, 2\n9,9, 0,0, 3\n"));
        const GifFile gif = p.exportGif();
        QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
        QCOMPARE(gif.images.size(), 2);
        QCOMPARE(QSize(gif.images[1].width, gif.images[1].height), QSize(1, 1));
        QCOMPARE(gif.images[1].pixels, QByteArray(1, '\0'));
        // 2 ticks after 1: it ends at 3 ticks, 5 hundredths.
        QCOMPARE(gif.images[1].delay, 4);
        QCOMPARE(gif.packed, 0xF7);
    }
    GifProject p;
    p.air.setText(QStringLiteral("[Begin Action 0]\n3,3, 0,0, 1\n4,4, 0,0, 1\n"));
    bool ok = false;
    p.exportGif(0, &ok);
    // An animation with no sprite to show still counts as a successful export and gives the same
    // 14 bytes as a writer without frames.
    QVERIFY(ok);
    QCOMPARE(readAll(p.dir.filePath(QStringLiteral("anim.gif"))),
             QByteArray("GIF89a\0\0\0\0\x77\0\0\x3B", 14));
}

// Images without a palette get a table built for each frame. Index 0 is kept for transparent
// pixels, so opaque black must receive another index or it would vanish.
void TestGifWriter::trueColourSpritesGetTablesOfTheirOwn()
{
    GifProject p;
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgb(200, 10, 20));
    image.setPixel(2, 0, qRgb(0, 0, 0));
    p.addSprite(0, 0, image, QPoint(0, 0), nullptr);
    p.addSprite(0, 1, image, QPoint(0, 0), nullptr);
    p.air.setText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 1\n0,1, 0,0, 1\n"));

    const GifFile gif = p.exportGif();
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.packed, 0x77);
    for (const GifImage &img : gif.images) {
        QCOMPARE(img.localTable.size(), 256);
        QCOMPARE(img.pixels[0], '\0');
        // The cast matters because char may be signed: an index above 127 would turn negative.
        QCOMPARE(img.localTable[uchar(img.pixels[1])], qRgb(200, 10, 20));
        QVERIFY(img.pixels[2] != '\0');
        QCOMPARE(img.localTable[uchar(img.pixels[2])], qRgb(0, 0, 0));
    }
}

// An export must report failure for an animation that is not in the list, a canvas too large for
// the format and a folder that does not exist, and must leave no file behind when refused.
void TestGifWriter::refusedExports()
{
    GifProject p;
    QSpritePalette *pal = p.addPalette(0, 1);
    p.addSprite(0, 0, indexed(1, 1, [](int, int) { return 1; }), QPoint(0, 0), pal);
    p.air.setText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 1\n0,0, 70000,0, 1\n"));
    const QString path = p.dir.filePath(QStringLiteral("anim.gif"));

    QVERIFY(!saveAnimationGif(path, &p.air.animations, &p.sprites, 1));
    QVERIFY(!saveAnimationGif(path, &p.air.animations, &p.sprites, -1));
    // Wider than a GIF screen can be.
    QVERIFY(!saveAnimationGif(path, &p.air.animations, &p.sprites, 0));
    QVERIFY(!QFile::exists(path));
    p.air.setText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 1\n"));
    QVERIFY(!saveAnimationGif(p.dir.filePath(QStringLiteral("missing/anim.gif")), &p.air.animations, &p.sprites,
                              0));
    // A failed write leaves an earlier file whole.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Without write permission on the folder no new file can be created in it, which forces the
    // export to fail while an earlier file is present.
    QVERIFY(QFile::setPermissions(p.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool written = saveAnimationGif(path, &p.air.animations, &p.sprites, 0);
    // The permissions are restored before any check that could leave the function, so the
    // temporary folder can be removed afterwards.
    QFile::setPermissions(p.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A user such as root is not bound by folder permissions; the write then succeeds and there is
    // no failure to examine.
    if (written)
        QSKIP("this user can write into a read-only folder");
    QCOMPARE(readAll(path), QByteArray("old"));
}

QTEST_MAIN(TestGifWriter)
#include "tst_gifwriter.moc"
