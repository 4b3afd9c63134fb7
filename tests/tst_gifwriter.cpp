#include "gifdecoder.h"
#include "qgifwriter.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray writeGif(QGifWriter &writer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    if (!writer.write(stream))
        return QByteArray();
    return bytes;
}

QImage indexed(int width, int height, const std::function<int(int, int)> &pixel)
{
    QImage image(width, height, QImage::Format_Indexed8);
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

QByteArray pixelsOf(const QImage &image)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width());
    return out;
}

QRGBPal ramp(int seed)
{
    QRGBPal pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i + seed), uchar(255 - i), uchar(i * 3 + seed), uchar(i == 0 ? 0 : 255));
    return pal;
}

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

} // namespace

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
};

void TestGifWriter::emptyFileIsHeaderScreenAndTrailer()
{
    QGifWriter writer(0, 0);
    const QByteArray bytes = writeGif(writer);
    QCOMPARE(bytes, QByteArray("GIF89a\0\0\0\0\x77\0\0\x3B", 14));
}

void TestGifWriter::onePixelFrameByteForByte()
{
    QGifWriter writer(1, 1);
    QGifWriter::setPalette(writer.globalColorTable, ramp(0));
    QCOMPARE(writer.globalColorTable.size(), 256);
    writer.frames.append(frame(indexed(1, 1, [](int, int) { return 5; }), 0, 0, 7, true));
    const QByteArray bytes = writeGif(writer);

    QByteArray expected("GIF89a\x01\x00\x01\x00\xF7\x00\x00", 13);
    for (int i = 0; i < 256; ++i)
        expected.append(char(i)).append(char(255 - i)).append(char(i * 3));
    expected.append("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01\x00\x00\x00", 19);
    expected.append("\x21\xF9\x04\x09\x07\x00\x00\x00", 8);
    expected.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    // Clear (256), pixel 5 and end (257) at 9 bits each, low bits first.
    expected.append("\x08\x04\x00\x0B\x04\x04\x00", 7);
    expected.append('\x3B');
    QCOMPARE(bytes, expected);
}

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
    QCOMPARE(decoded.clearWidths.size() > 1, expectClearAt12);
    if (expectClearAt12)
        QCOMPARE(decoded.maxCodeWidth, 12);
}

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
        QCOMPARE(img.localTable.isEmpty(), i != 1);
    }
    QCOMPARE(gif.images[1].localTable[1], qRgb(41, 254, 43));
}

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
        const int delay = reader.nextImageDelay();
        if (first.isNull())
            first = image.convertToFormat(QImage::Format_ARGB32);
        delays << delay;
    }
    QCOMPARE(delays, QList<int>({100, 250, 70}));
    QCOMPARE(reader.loopCount(), -1); // endless
    // The toolkit's first frame shows the noise through the global table.
    QRandomGenerator again(7);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int v = 1 + int(again.bounded(255));
            QCOMPARE(first.pixel(x, y), ramp(0)[v].toQRgb());
        }
    }
}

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

QTEST_MAIN(TestGifWriter)
#include "tst_gifwriter.moc"
