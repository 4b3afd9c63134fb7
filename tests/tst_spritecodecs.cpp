#include "imaging/pngdecoder.h"
#include "imaging/pngencoder.h"
#include "imaging/spritecodecs.h"
#include "testpaths.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <functional>

#include <zlib.h>

namespace {

using PixelFn = std::function<uint(int x, int y)>;

QImage makeImage(int width, int height, QImage::Format format, const PixelFn &pixel)
{
    QImage image(width, height, format);
    // Fill bytes at the row ends hold garbage the codecs must not look at.
    image.fill(format == QImage::Format_Indexed8 ? 0xA5u : 0xA5A5A5A5u);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (format == QImage::Format_Indexed8)
                row[x] = uchar(pixel(x, y));
            else
                reinterpret_cast<QRgb *>(row)[x] = pixel(x, y);
        }
    }
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i)
            colours << qRgb(i, 255 - i, (i * 7) & 0xFF);
        image.setColorTable(colours);
    }
    return image;
}

// The first rowLength bytes of every row, one after the other.
QByteArray rowBytes(const QImage &image, int rowLength)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowLength);
    return out;
}

// Pixels as the engine's 32-bit images mean them (RGB32 ignores the top byte).
QList<QRgb> pixels32(const QImage &image)
{
    QList<QRgb> out;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out << (image.format() == QImage::Format_RGB32 ? (row[x] | 0xFF000000u) : row[x]);
    }
    return out;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Packs 5-bit pixels as RLE5: each packet a run (1..256) and up to 127 packed
// short runs (1..8), with or without a colour byte. The program writes no RLE5,
// so the tests make their own.
QByteArray packRle5(const QByteArray &pixels)
{
    QByteArray out;
    const int n = int(pixels.size());
    auto runAt = [&](int i, int limit) {
        int r = 1;
        while (r < limit && i + r < n && pixels[i + r] == pixels[i])
            ++r;
        return r;
    };
    for (int i = 0; i < n;) {
        const uchar colour = uchar(pixels[i]);
        const int run = runAt(i, 256);
        i += run;
        QByteArray packed;
        while (i < n && packed.size() < 127) {
            const int r = runAt(i, 8);
            if (r == 8 && runAt(i, 9) > 8)
                break; // a long run starts the next packet
            packed.append(char(((r - 1) << 5) | uchar(pixels[i])));
            i += r;
        }
        out.append(char(run - 1));
        if (colour != 0) {
            out.append(char(0x80 | packed.size()));
            out.append(char(colour));
        } else {
            out.append(char(packed.size()));
        }
        out.append(packed);
    }
    return out;
}

// Just enough of a version 2 sprite archive to reach its sprite data. Header:
// 36 offset of the first sprite node (u32), 40 sprite count (u32), 52 ldata
// offset (u32), 60 tdata offset (u32). Sprite node, 28 bytes: 4 width (u16),
// 6 height (u16), 14 format (u8: 2 RLE8, 3 RLE5, 4 LZ5), 15 colour depth (u8),
// 16 data offset (u32), 20 data length (u32, 0 linked), 26 flags (u16, bit 0:
// data in tdata). The data starts with its decoded length (u32).
struct SffSprite
{
    int width;
    int height;
    int format;
    int depth;
    quint32 decodedLength;
    QByteArray data;
};

QList<SffSprite> readSff2Sprites(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    const uchar *d = reinterpret_cast<const uchar *>(all.constData());
    auto u16 = [&](qint64 at) { return at + 2 <= all.size() ? qFromLittleEndian<quint16>(d + at) : 0; };
    auto u32 = [&](qint64 at) { return at + 4 <= all.size() ? qFromLittleEndian<quint32>(d + at) : 0u; };
    QList<SffSprite> sprites;
    const quint32 nodes = u32(36), count = u32(40), ldata = u32(52), tdata = u32(60);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 node = qint64(nodes) + 28 * qint64(i);
        const quint32 length = u32(node + 20);
        if (length < 4)
            continue;
        const qint64 at = qint64((u16(node + 26) & 1) ? tdata : ldata) + u32(node + 16);
        if (at + length > all.size())
            continue;
        sprites.append({u16(node + 4), u16(node + 6), d[node + 14], d[node + 15], u32(at),
                        all.mid(at + 4, length - 4)});
    }
    return sprites;
}

// The PCX files of a version 1 sprite archive. Header: 24 offset of the first
// subfile (u32). Subfile: 0 offset of the next (u32), 4 data length (u32), then
// the PCX file at 32.
QList<QByteArray> readSff1Pcx(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    const uchar *d = reinterpret_cast<const uchar *>(all.constData());
    QList<QByteArray> out;
    qint64 at = qFromLittleEndian<quint32>(d + 24);
    for (int guard = 0; at > 0 && at + 32 <= all.size() && guard < 10000; ++guard) {
        const quint32 next = qFromLittleEndian<quint32>(d + at);
        const quint32 length = qFromLittleEndian<quint32>(d + at + 4);
        if (length > 0 && at + 32 + length <= all.size())
            out.append(all.mid(at + 32, length));
        if (next <= at)
            break;
        at = next;
    }
    return out;
}

QByteArray pcxOf(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!encodePcx(image, &buffer))
        return QByteArray();
    return out;
}

QByteArray pcxHeaderBytes(int manufacturer, int version, int bits, int planes, int width, int height,
                          int bytesPerLine)
{
    PcxHeader header;
    header.manufacturer = quint8(manufacturer);
    header.version = quint8(version);
    header.bitsPerPixel = quint8(bits);
    header.planes = quint8(planes);
    header.xMax = quint16(width - 1);
    header.yMax = quint16(height - 1);
    header.bytesPerLine = quint16(bytesPerLine);
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    pcxWriteHeader(stream, header);
    return out;
}

} // namespace

class TestSpriteCodecs : public QObject
{
    Q_OBJECT

private slots:
    void depthAndFormat_data();
    void depthAndFormat();

    void rle8ExactBytes_data();
    void rle8ExactBytes();
    void rle8RoundTrip_data();
    void rle8RoundTrip();
    void rle8DecodeEdges();

    void rle5Packets();
    void rle5RoundTrip_data();
    void rle5RoundTrip();

    void lz5DecodesEveryPacketKind();
    void lz5EncodesShortRunThenCopy();
    void lz5MatchRules();
    void lz5FinderMatchesReference();
    void lz5RoundTrip_data();
    void lz5RoundTrip();
    void lz5HostileData();

    void pcxHeaderAndBody();
    void pcxPlanes();
    void pcxRoundTrip_data();
    void pcxRoundTrip();
    void pcxPalette();
    void pcxRefusedHeaders_data();
    void pcxRefusedHeaders();
    void pcxTruncated();

    void pngRoundTrip();
    void pngEncoder_data();
    void pngEncoder();
    void pngRowsAsToolkit_data();
    void pngRowsAsToolkit();
    void imageFiles();

    void declaredSizesAreChecked();

    void corpusSff2();
    void corpusPcx();
};

void TestSpriteCodecs::depthAndFormat_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("depthBack");
    QTest::newRow("5") << 5 << int(QImage::Format_Indexed8) << 8;
    QTest::newRow("8") << 8 << int(QImage::Format_Indexed8) << 8;
    QTest::newRow("24") << 24 << int(QImage::Format_RGB32) << 24;
    QTest::newRow("32") << 32 << int(QImage::Format_ARGB32) << 32;
    QTest::newRow("16") << 16 << int(QImage::Format_Invalid) << 0;
    QTest::newRow("0") << 0 << int(QImage::Format_Invalid) << 0;
}

void TestSpriteCodecs::depthAndFormat()
{
    QFETCH(int, depth);
    QFETCH(int, format);
    QFETCH(int, depthBack);
    QCOMPARE(int(depthToImageFormat(depth)), format);
    QCOMPARE(imageFormatToDepth(QImage::Format(format)), depthBack);
    QCOMPARE(imageFormatToDepth(QImage::Format_ARGB32_Premultiplied), 0);
    QCOMPARE(imageFormatToDepth(QImage::Format_Grayscale8), 0);
}

void TestSpriteCodecs::rle8ExactBytes_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("lone 0x55 needs a header")
        << makeImage(1, 1, QImage::Format_Indexed8, [](int, int) { return 0x55u; }) << bytes({0x41, 0x55});
    QTest::newRow("lone values outside 0x40..0x7F are literal")
        << makeImage(3, 1, QImage::Format_Indexed8, [](int x, int) { return x == 0 ? 0x20u : x == 1 ? 0x80u : 0xFFu; })
        << bytes({0x20, 0x80, 0xFF});
    QTest::newRow("run of 70 splits at 63")
        << makeImage(70, 1, QImage::Format_Indexed8, [](int, int) { return 9u; }) << bytes({0x7F, 9, 0x47, 9});
    QTest::newRow("runs go on across rows")
        << makeImage(3, 2, QImage::Format_Indexed8, [](int, int) { return 0u; }) << bytes({0x46, 0});
    QTest::newRow("RGB32 counts 3 bytes per pixel")
        << makeImage(2, 1, QImage::Format_RGB32, [](int, int) { return 0xFF010101u; }) << bytes({0x46, 1});
}

void TestSpriteCodecs::rle8ExactBytes()
{
    QFETCH(QImage, image);
    QFETCH(QByteArray, expected);
    QCOMPARE(encodeRle8(image), expected);
}

void TestSpriteCodecs::rle8RoundTrip_data()
{
    QTest::addColumn<QImage>("image");
    auto noise = [](quint32 seed, uint mask) {
        return [seed, mask](int x, int y) {
            return uint(QRandomGenerator(seed + quint32(y) * 7919u + quint32(x)).generate()) & mask;
        };
    };
    QTest::newRow("1x1") << makeImage(1, 1, QImage::Format_Indexed8, [](int, int) { return 0x7Fu; });
    QTest::newRow("odd width noise") << makeImage(7, 5, QImage::Format_Indexed8, noise(1, 0xFF));
    QTest::newRow("tall 1 wide") << makeImage(1, 9, QImage::Format_Indexed8, noise(2, 0x41));
    QTest::newRow("run of 63") << makeImage(63, 1, QImage::Format_Indexed8, [](int, int) { return 0x40u; });
    QTest::newRow("run of 64") << makeImage(64, 1, QImage::Format_Indexed8, [](int, int) { return 0x40u; });
    QTest::newRow("runs of 63 and 64 across rows")
        << makeImage(31, 9, QImage::Format_Indexed8, [](int x, int y) { return (y * 31 + x) < 63 ? 1u : 2u; });
    QTest::newRow("every value") << makeImage(256, 2, QImage::Format_Indexed8, [](int x, int) { return uint(x); });
    QTest::newRow("RGB32 odd width") << makeImage(5, 3, QImage::Format_RGB32, noise(3, 0xFFFFFFFF));
    QTest::newRow("RGB32 flat") << makeImage(33, 2, QImage::Format_RGB32, [](int, int) { return 0xFF404040u; });
    QTest::newRow("ARGB32") << makeImage(3, 3, QImage::Format_ARGB32, noise(4, 0xC0C0C0C0));
}

void TestSpriteCodecs::rle8RoundTrip()
{
    QFETCH(QImage, image);
    const QByteArray data = encodeRle8(image);
    bool complete = false;
    const QImage back = decodeRle8(quint16(image.width()), quint16(image.height()), image.format(), data, &complete);
    QVERIFY(complete);
    QCOMPARE(back.size(), image.size());
    QCOMPARE(back.format(), image.format());
    if (image.format() == QImage::Format_Indexed8)
        QCOMPARE(rowBytes(back, image.width()), rowBytes(image, image.width()));
    else
        QCOMPARE(pixels32(back), pixels32(image));
}

void TestSpriteCodecs::rle8DecodeEdges()
{
    bool complete = true;
    // 0x40 is a run of nothing, whatever its value byte.
    QImage image = decodeRle8(2, 1, QImage::Format_Indexed8, bytes({0x40, 0x33, 0x05, 0x40, 0x99, 0x06}), &complete);
    QVERIFY(complete);
    QCOMPARE(rowBytes(image, 2), bytes({5, 6}));

    // More pixels than the image holds: the excess is dropped.
    image = decodeRle8(2, 2, QImage::Format_Indexed8, bytes({0x7F, 3, 0x7F, 4}), &complete);
    QVERIFY(complete);
    QCOMPARE(rowBytes(image, 2), bytes({3, 3, 3, 3}));

    // Truncated: a partial image, reported as such.
    image = decodeRle8(4, 2, QImage::Format_Indexed8, bytes({0x43, 7}), &complete);
    QVERIFY(!complete);
    QCOMPARE(image.size(), QSize(4, 2));
    QCOMPARE(rowBytes(image, 4), bytes({7, 7, 7, 0, 0, 0, 0, 0}));
    image = decodeRle8(4, 1, QImage::Format_Indexed8, bytes({0x44}), &complete);
    QVERIFY(!complete);

    // RGB32 data holds blue, green, red per pixel.
    image = decodeRle8(2, 1, QImage::Format_RGB32, bytes({0x10, 0x20, 0x30, 0x43, 0x05}), &complete);
    QVERIFY(complete);
    QCOMPARE(image.pixel(0, 0), qRgb(0x30, 0x20, 0x10));
    QCOMPARE(image.pixel(1, 0), qRgb(5, 5, 5));

    QVERIFY(decodeRle8(0, 5, QImage::Format_Indexed8, bytes({1}), &complete).isNull());
    QVERIFY(decodeRle8(5, 5, QImage::Format_Grayscale8, bytes({1}), &complete).isNull());
    QVERIFY(!complete);
}

void TestSpriteCodecs::rle5Packets()
{
    bool complete = false;
    // A colour byte's low five bits are the colour: 0x25 is colour 5.
    QImage image = decodeRle5(3, 1, bytes({2, 0x80, 0x25}), &complete);
    QVERIFY(complete);
    QCOMPARE(rowBytes(image, 3), bytes({5, 5, 5}));

    // Without bit 7 the run is colour 0; packed bytes are (count - 1) << 5 | colour.
    image = decodeRle5(7, 1, bytes({1, 0x02, (2 << 5) | 3, (1 << 5) | 31}), &complete);
    QVERIFY(complete);
    QCOMPARE(rowBytes(image, 7), bytes({0, 0, 3, 3, 3, 31, 31}));

    // The packed-byte count is the low seven bits of the second byte: 33 here.
    QByteArray data = bytes({0, 0x80 | 33, 1});
    for (int i = 0; i < 33; ++i)
        data.append(char(2));
    data.append(bytes({0, 0x80, 4}));
    image = decodeRle5(35, 1, data, &complete);
    QVERIFY(complete);
    QCOMPARE(rowBytes(image, 35), bytes({1}) + QByteArray(33, 2) + bytes({4}));

    // A run of 256 crosses rows.
    image = decodeRle5(100, 3, bytes({255, 0x80, 9, 43, 0x80, 8}), &complete);
    QVERIFY(complete);
    QCOMPARE(rowBytes(image, 100), QByteArray(256, 9) + QByteArray(44, 8));

    image = decodeRle5(4, 4, bytes({3, 0x85, 1}), &complete);
    QVERIFY(!complete);
    QCOMPARE(image.size(), QSize(4, 4));
}

void TestSpriteCodecs::rle5RoundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("1x1") << makeImage(1, 1, QImage::Format_Indexed8, [](int, int) { return 17u; });
    QTest::newRow("odd width noise") << makeImage(13, 7, QImage::Format_Indexed8, [](int x, int y) {
        return uint(QRandomGenerator(quint32(x * 31 + y)).bounded(32));
    });
    QTest::newRow("runs of 8 and 9") << makeImage(17, 3, QImage::Format_Indexed8, [](int x, int) {
        return x < 8 ? 3u : 4u;
    });
    QTest::newRow("run of 300") << makeImage(150, 2, QImage::Format_Indexed8, [](int, int) { return 0u; });
}

void TestSpriteCodecs::rle5RoundTrip()
{
    QFETCH(QImage, image);
    const QByteArray pixels = rowBytes(image, image.width());
    bool complete = false;
    const QImage back = decodeRle5(quint16(image.width()), quint16(image.height()), packRle5(pixels), &complete);
    QVERIFY(complete);
    QCOMPARE(back.format(), QImage::Format_Indexed8);
    QCOMPARE(rowBytes(back, image.width()), pixels);
}

void TestSpriteCodecs::lz5DecodesEveryPacketKind()
{
    // Packets 0-7: short run, long run, four short copies (the fourth one's
    // distance 20 - 1 = 0b00010011 rides in the top bits of the four length
    // bytes), a long copy and an overlapping long copy; then a second group.
    const QByteArray data = bytes({
        0xFC,
        (3 << 5) | 1,             // 1 x3
        0x02, 10 - 8,             // 2 x10
        0x02, 13 - 1,             // copy 3 from 13 back, top bits 00
        0x41, 5 - 1,              // copy 2 from 5 back, top bits 01
        0x03, 18 - 1,             // copy 4 from 18 back, top bits 00
        0xC1,                     // copy 2, top bits 11, distance from the bits
        0x00, 24 - 1, 5 - 3,      // long copy 5 from 24 back
        0x00, 3 - 1, 6 - 3,       // long copy 6 from 3 back, overlapping
        0x00,
        (7 << 5) | 31,            // 31 x7
    });
    const QByteArray expected = bytes({1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 2, 2, 1, 1, 1,
                                       2, 1, 2, 1, 1, 1, 2, 2, 1, 2, 2, 1, 2, 2})
                                + QByteArray(7, 31);
    bool complete = false;
    const QImage image = decodeLz5(6, 7, data, &complete);
    QVERIFY(complete);
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(rowBytes(image, 6), expected);
}

void TestSpriteCodecs::lz5EncodesShortRunThenCopy()
{
    // 1 2 3 4, seven 5s, then 1 2 3 4 again: single runs, the short run of 7,
    // and a short copy of 4 from 11 back (one short copy: its own distance byte).
    const QImage image = makeImage(15, 1, QImage::Format_Indexed8, [](int x, int) {
        return x < 4 ? uint(x + 1) : x < 11 ? 5u : uint(x - 10);
    });
    const QByteArray expected = bytes({0x20, 0x21, 0x22, 0x23, 0x24, (7 << 5) | 5, 4 - 1, 11 - 1});
    QCOMPARE(encodeLz5(image, true), expected);
    // Four short copies of "1 2" from 3 back make a group: distance - 1 = 2
    // rides in the top bits of the four length bytes (00 00 00 10) and the
    // fourth copy writes no distance byte.
    const QByteArray grouped = bytes({1, 2, 9, 1, 2, 8, 1, 2, 7, 1, 2, 6, 1, 2, 5});
    const QImage groupImage = makeImage(int(grouped.size()), 1, QImage::Format_Indexed8,
                                        [&](int x, int) { return uint(uchar(grouped[x])); });
    QCOMPARE(encodeLz5(groupImage, true),
             bytes({0xA8, 0x21, 0x22, 0x29, 0x01, 0x02, 0x28, 0x01, 0x02, 0x27, 0x01, 0x02,
                    0x02, 0x26, 0x81, 0x25}));
    // Without copies: runs only, long ones in two bytes.
    const QImage flat = makeImage(10, 1, QImage::Format_Indexed8, [](int x, int) { return x < 9 ? 6u : 7u; });
    QCOMPARE(encodeLz5(flat, false), bytes({0x00, 6, 9 - 8, (1 << 5) | 7}));
    // Colours are kept modulo 32.
    const QImage high = makeImage(1, 1, QImage::Format_Indexed8, [](int, int) { return 0x25u; });
    QCOMPARE(encodeLz5(high, true), bytes({0x00, (1 << 5) | 5}));
    QVERIFY(encodeLz5(makeImage(2, 2, QImage::Format_RGB32, [](int, int) { return 0u; }), true).isEmpty());
}

void TestSpriteCodecs::lz5MatchRules()
{
    auto match = [](const QByteArray &stream, int index) {
        return findLz5Match(reinterpret_cast<const uchar *>(stream.constData()) + index, index, int(stream.size()));
    };
    // A plain run is never a copy, and distance 1 is never offered.
    QCOMPARE(int(match(QByteArray(40, 3), 20).kind), int(Lz5Token::Run));
    const QByteArray alternating = QByteArray("\1\2").repeated(40);
    Lz5Token token = match(alternating, 10);
    QCOMPARE(int(token.kind), int(Lz5Token::Copy));
    QCOMPARE(int(token.value), 2);
    QCOMPARE(int(token.length), 70);
    QCOMPARE(int(token.shortForm), 0); // longer than 64

    // Longest wins; among equal lengths the nearest.
    const QByteArray stream = bytes({1, 2, 3, 9, 1, 2, 3, 4, 8, 1, 2, 3, 4, 7});
    token = match(stream, 9);
    QCOMPARE(int(token.value), 5);
    QCOMPARE(int(token.length), 4);
    QCOMPARE(int(token.shortForm), 1);

    // A short copy with one change must end where the data changes.
    QCOMPARE(int(match(bytes({1, 2, 9, 1, 2, 2}), 3).kind), int(Lz5Token::Run));
    QCOMPARE(int(match(bytes({1, 2, 9, 1, 2, 7}), 3).kind), int(Lz5Token::Copy));
    QCOMPARE(int(match(bytes({1, 2, 9, 1, 2}), 3).kind), int(Lz5Token::Copy)); // ends the stream

    // Farther than 256: long form only with two changes and a stretch of 8 or
    // more, or more than three bytes and three changes.
    auto far = [](const QByteArray &pattern) {
        QByteArray s = pattern + QByteArray(300, char(20)) + pattern;
        for (int i = 0; i < 300; ++i)
            s[pattern.size() + i] = char(10 + i % 7);
        return s;
    };
    QByteArray s = far(bytes({1, 1, 1, 1, 1, 1, 1, 1, 2, 3}));
    token = match(s, int(s.size()) - 10);
    QCOMPARE(int(token.kind), int(Lz5Token::Copy));
    QCOMPARE(int(token.shortForm), 0);
    QCOMPARE(int(token.value), 310);
    s = far(bytes({1, 1, 1, 1, 1, 1, 1, 2, 3}));
    QCOMPARE(int(match(s, int(s.size()) - 9).kind), int(Lz5Token::Run));
    s = far(bytes({1, 2, 3, 4}));
    QCOMPARE(int(match(s, int(s.size()) - 4).kind), int(Lz5Token::Copy));
    s = far(bytes({1, 2, 3}));
    QCOMPARE(int(match(s, int(s.size()) - 3).kind), int(Lz5Token::Run));
    // Nothing beyond 1024 back.
    s = bytes({1, 2, 3, 4}) + QByteArray(1100, char(20)) + bytes({1, 2, 3, 4});
    QCOMPARE(int(match(s, int(s.size()) - 4).kind), int(Lz5Token::Run));
}

void TestSpriteCodecs::lz5FinderMatchesReference()
{
    // Streams of runs and repeats at every kind of distance; the encoder's
    // indexed search must give the plain search's answer at every position.
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QRandomGenerator random(seed);
        QByteArray s;
        const int colours = seed % 2 ? 3 : 32;
        while (s.size() < 2500) {
            const int kind = random.bounded(4);
            if (kind == 0 || s.size() < 4) {
                s.append(QByteArray(random.bounded(1, 20), char(random.bounded(colours))));
            } else if (kind == 1) {
                s.append(char(random.bounded(colours)));
            } else {
                const int distance = random.bounded(2, std::min<int>(int(s.size()), 1100) + 1);
                const int length = random.bounded(2, 300);
                for (int i = 0; i < length; ++i)
                    s.append(s.at(s.size() - distance));
            }
        }
        const uchar *p = reinterpret_cast<const uchar *>(s.constData());
        const int n = int(s.size());
        const Lz5MatchFinder finder(p, n);
        for (int i = 0; i < n; ++i) {
            const Lz5Token want = findLz5Match(p + i, i, n);
            const Lz5Token got = finder.find(i);
            if (got.kind != want.kind || got.value != want.value || got.length != want.length
                || got.shortForm != want.shortForm)
                QFAIL(qPrintable(QString("seed %1 index %2: %3/%4/%5 instead of %6/%7/%8")
                                     .arg(seed).arg(i).arg(got.kind).arg(got.value).arg(got.length)
                                     .arg(want.kind).arg(want.value).arg(want.length)));
        }
    }
}

void TestSpriteCodecs::lz5RoundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("useCopies");
    const auto noise = [](quint32 seed, int colours) {
        return [seed, colours](int x, int y) {
            return uint(QRandomGenerator(seed * 1000003u + quint32(y) * 7919u + quint32(x)).bounded(colours));
        };
    };
    QTest::newRow("1x1") << makeImage(1, 1, QImage::Format_Indexed8, [](int, int) { return 31u; }) << true;
    QTest::newRow("odd width") << makeImage(7, 3, QImage::Format_Indexed8, noise(1, 4)) << true;
    for (int run : {7, 8, 9, 263, 264, 600}) {
        QTest::addRow("run of %d", run)
            << makeImage(run + 3, 1, QImage::Format_Indexed8, [run](int x, int) { return x < run ? 2u : uint(x % 29) + 3; })
            << true;
    }
    // Short copies (near, up to 64 long) and long ones (far or longer than 64).
    QTest::newRow("short copies") << makeImage(40, 20, QImage::Format_Indexed8, [](int x, int y) {
        return uint((x % 5) * 3 + (y % 3)) & 31;
    }) << true;
    QTest::newRow("long copies") << makeImage(300, 4, QImage::Format_Indexed8, [](int x, int y) {
        return uint(QRandomGenerator(quint32(x) + (y % 2) * 1000u).bounded(32));
    }) << true;
    QTest::newRow("long copy of 258") << makeImage(1000, 1, QImage::Format_Indexed8, [](int x, int) {
        return uint((x % 300) * 7 % 31);
    }) << true;
    QTest::newRow("sparse noise") << makeImage(61, 37, QImage::Format_Indexed8, noise(2, 2)) << true;
    QTest::newRow("full noise") << makeImage(64, 64, QImage::Format_Indexed8, noise(3, 32)) << true;
    QTest::newRow("no copies") << makeImage(29, 11, QImage::Format_Indexed8, noise(4, 3)) << false;
}

void TestSpriteCodecs::lz5RoundTrip()
{
    QFETCH(QImage, image);
    QFETCH(bool, useCopies);
    const QByteArray data = encodeLz5(image, useCopies);
    bool complete = false;
    const QImage back = decodeLz5(quint16(image.width()), quint16(image.height()), data, &complete);
    QVERIFY(complete);
    QCOMPARE(rowBytes(back, image.width()), rowBytes(image, image.width()));
}

void TestSpriteCodecs::lz5HostileData()
{
    bool complete = true;
    // A copy reaching before the first pixel reads nothing outside the image.
    QImage image = decodeLz5(4, 1, bytes({0x01, 0x00, 0xFF, 0xFF}), &complete);
    QVERIFY(!complete);
    QCOMPARE(rowBytes(image, 4), QByteArray(4, 0));
    // A run past the last pixel stops there.
    image = decodeLz5(3, 1, bytes({0x00, 0x02, 0xFF}), &complete);
    QVERIFY(complete);
    QCOMPARE(rowBytes(image, 3), QByteArray(3, 2));
    // Truncated inside a long copy.
    image = decodeLz5(3, 3, bytes({0x00, (2 << 5) | 1, 0x02}), &complete);
    QVERIFY(!complete);
    QCOMPARE(image.size(), QSize(3, 3));
}

void TestSpriteCodecs::pcxHeaderAndBody()
{
    QImage image = makeImage(3, 2, QImage::Format_Indexed8, [](int x, int y) {
        return y == 0 ? (x == 0 ? 0xC5u : 7u) : uint(x + 1);
    });
    image.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    const QByteArray file = pcxOf(image);
    QCOMPARE(file.size(), 128 + 4 + 3 + 1 + 768);
    QByteArray header(128, 0);
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    header[8] = 2; // x max, low byte
    header[10] = 1; // y max
    header[65] = 1; // planes
    header[66] = 3; // bytes per line: the odd width itself
    header[68] = 1; // palette information
    QCOMPARE(file.left(128), header);
    QCOMPARE(file.mid(128, 8), bytes({0xC1, 0xC5, 0xC2, 7, 1, 2, 3, 0x0C}));
    QCOMPARE(file.mid(136, 6), bytes({1, 2, 3, 4, 5, 6}));
    QCOMPARE(file.mid(142), QByteArray(254 * 3, 0)); // missing colours are black

    PcxHeader read;
    QDataStream stream(file);
    pcxReadHeader(stream, read);
    QCOMPARE(int(read.xMax), 2);
    QCOMPARE(int(read.bytesPerLine), 3);
    QCOMPARE(int(read.paletteInfo), 1);

    // Runs stop at 63 and at the end of the line.
    const QImage wide = makeImage(64, 2, QImage::Format_Indexed8, [](int, int) { return 4u; });
    QCOMPARE(pcxOf(wide).mid(128, 7), bytes({0xFF, 4, 4, 0xFF, 4, 4, 0x0C}));
}

void TestSpriteCodecs::pcxPlanes()
{
    // Colour planes are red, green, blue (and alpha), one line each per row.
    const QImage rgb = makeImage(2, 1, QImage::Format_RGB32, [](int x, int) { return qRgb(0x10 + x, 0x20, 0x30); });
    QByteArray file = pcxOf(rgb);
    QCOMPARE(int(uchar(file[65])), 3);
    QCOMPARE(file.mid(128), bytes({0x10, 0x11, 0xC2, 0x20, 0xC2, 0x30}));
    const QImage argb = makeImage(1, 1, QImage::Format_ARGB32, [](int, int) { return qRgba(1, 2, 3, 0xC8); });
    file = pcxOf(argb);
    QCOMPARE(int(uchar(file[65])), 4);
    QCOMPARE(file.mid(128), bytes({1, 2, 3, 0xC1, 0xC8}));
}

void TestSpriteCodecs::pcxRoundTrip_data()
{
    QTest::addColumn<QImage>("image");
    const auto noise = [](quint32 seed) {
        return [seed](int x, int y) { return uint(QRandomGenerator(seed + quint32(y) * 7919u + quint32(x)).generate()); };
    };
    QTest::newRow("1x1") << makeImage(1, 1, QImage::Format_Indexed8, [](int, int) { return 0xC0u; });
    QTest::newRow("odd width") << makeImage(5, 3, QImage::Format_Indexed8, [](int x, int y) { return uint(x * 50 + y); });
    QTest::newRow("runs of 63 and 64") << makeImage(127, 2, QImage::Format_Indexed8, [](int x, int) {
        return x < 63 ? 0xFFu : 0x01u;
    });
    QTest::newRow("8-bit noise") << makeImage(33, 17, QImage::Format_Indexed8, [](int x, int y) {
        return uint(QRandomGenerator(quint32(x * 131 + y)).generate()) & 0xFF;
    });
    QTest::newRow("RGB32 odd width") << makeImage(7, 4, QImage::Format_RGB32, noise(5));
    QTest::newRow("RGB32 1x1") << makeImage(1, 1, QImage::Format_RGB32, [](int, int) { return 0xFFC0C1C2u; });
    QTest::newRow("ARGB32") << makeImage(9, 2, QImage::Format_ARGB32, noise(6));
}

void TestSpriteCodecs::pcxRoundTrip()
{
    QFETCH(QImage, image);
    bool complete = false;
    const QImage back = decodePcx(pcxOf(image), &complete);
    QVERIFY(complete);
    QCOMPARE(back.format(), image.format());
    QCOMPARE(back.size(), image.size());
    if (image.format() == QImage::Format_Indexed8) {
        QCOMPARE(rowBytes(back, image.width()), rowBytes(image, image.width()));
        QCOMPARE(back.colorTable(), image.colorTable());
    } else {
        QCOMPARE(pixels32(back), pixels32(image));
    }
}

void TestSpriteCodecs::pcxPalette()
{
    const QImage image = makeImage(2, 2, QImage::Format_Indexed8, [](int x, int y) { return uint(x + y); });
    QByteArray file = pcxOf(image);
    // The palette is the last 768 bytes, with or without the marker.
    file[file.size() - 769] = 0x33;
    QImage back = decodePcx(file);
    QCOMPARE(back.colorCount(), 256);
    QCOMPARE(back.color(1), image.color(1) | 0xFF000000u);
    // Bytes between the image data and the palette are skipped.
    file.insert(file.size() - 768, QByteArray(10, 0x77));
    QCOMPARE(decodePcx(file).colorTable(), image.colorTable());
    // Nothing after the image data: no colour table.
    back = decodePcx(file.left(file.size() - 769 - 10));
    QVERIFY(!back.isNull());
    QCOMPARE(back.colorCount(), 0);
    QCOMPARE(rowBytes(back, 2), bytes({0, 1, 1, 2}));

    // A 5-bit file has no colour table, whatever follows its image data: its
    // pixels take the archive's palette.
    QByteArray fiveBit = pcxOf(image);
    fiveBit[3] = 5;
    back = decodePcx(fiveBit);
    QCOMPARE(back.format(), QImage::Format_Indexed8);
    QCOMPARE(back.colorCount(), 0);
    QCOMPARE(rowBytes(back, 2), bytes({0, 1, 1, 2}));
    PcxImageInfo info;
    QCOMPARE(decodePcxRows(fiveBit, &info).size(), 8);
    QVERIFY(info.colorTable.isEmpty());
    QCOMPARE(decodePcxRows(pcxOf(image), &info).size(), 8);
    QCOMPARE(info.colorTable, image.colorTable());
}

void TestSpriteCodecs::pcxRefusedHeaders_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray body(64, 0);
    QTest::newRow("manufacturer") << pcxHeaderBytes(11, 5, 8, 1, 4, 4, 4) + body;
    QTest::newRow("version") << pcxHeaderBytes(10, 3, 8, 1, 4, 4, 4) + body;
    QTest::newRow("16 bits") << pcxHeaderBytes(10, 5, 8, 2, 4, 4, 4) + body;
    QTest::newRow("1 bit in 8 planes") << pcxHeaderBytes(10, 5, 1, 8, 4, 4, 4) + body;
    QTest::newRow("24 bits in one plane") << pcxHeaderBytes(10, 5, 24, 1, 4, 4, 4) + body;
    QTest::newRow("no bytes per line") << pcxHeaderBytes(10, 5, 8, 1, 4, 4, 0) + body;
    QByteArray noWidth = pcxHeaderBytes(10, 5, 8, 1, 4, 4, 4);
    noWidth[4] = 4; // x min one past x max
    QTest::newRow("x max before x min") << noWidth + body;
    QTest::newRow("shorter than a header") << QByteArray("\x0a\x05\x01\x08", 4);
    QTest::newRow("empty") << QByteArray();
}

void TestSpriteCodecs::pcxRefusedHeaders()
{
    QFETCH(QByteArray, file);
    bool complete = true;
    QVERIFY(decodePcx(file, &complete).isNull());
    QVERIFY(!complete);
}

void TestSpriteCodecs::pcxTruncated()
{
    const QImage image = makeImage(6, 5, QImage::Format_Indexed8, [](int x, int y) { return uint(1 + x + y * 6); });
    const QByteArray file = pcxOf(image);
    bool complete = true;
    // Missing bytes read as 0 up to the end of the image.
    const QImage back = decodePcx(file.left(128 + 10), &complete);
    QVERIFY(!complete);
    QCOMPARE(back.size(), QSize(6, 5));
    QCOMPARE(rowBytes(back, 6), rowBytes(image, 6).left(10) + QByteArray(20, 0));
    // Lines wider than the image: the extra bytes are dropped.
    QByteArray wide = pcxHeaderBytes(10, 5, 8, 1, 2, 2, 3) + bytes({1, 2, 9, 3, 4, 9});
    QCOMPARE(rowBytes(decodePcx(wide, &complete), 2), bytes({1, 2, 3, 4}));
    QVERIFY(complete);
    // A run that goes past the last row ends with it.
    wide = pcxHeaderBytes(10, 5, 8, 1, 2, 2, 2) + bytes({0xFF, 6});
    QCOMPARE(rowBytes(decodePcx(wide, &complete), 2), bytes({6, 6, 6, 6}));
    QVERIFY(complete);
}

void TestSpriteCodecs::pngRoundTrip()
{
    const QImage indexed = makeImage(5, 3, QImage::Format_Indexed8, [](int x, int y) { return uint(x * 40 + y); });
    const QByteArray png = encodePng(indexed);
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage back = decodePng(png);
    QCOMPARE(back.format(), QImage::Format_Indexed8);
    QCOMPARE(rowBytes(back, 5), rowBytes(indexed, 5));
    // Only the archive's palettes carry colours.
    QCOMPARE(back.colorTable(), QList<QRgb>(256, qRgba(0, 0, 0, 255)));
    QCOMPARE(indexed.color(1), qRgb(1, 254, 7)); // the caller's image is left alone

    const QImage argb = makeImage(4, 4, QImage::Format_ARGB32, [](int x, int y) { return qRgba(x * 60, y, 7, x * y * 16); });
    QCOMPARE(pixels32(decodePng(encodePng(argb)).convertToFormat(QImage::Format_ARGB32)), pixels32(argb));

    QVERIFY(decodePng(QByteArray("\x89PNG garbage")).isNull());
    QVERIFY(decodePng(QByteArray()).isNull());
    QVERIFY(encodePng(QImage()).isEmpty());
}

// The chunks of a PNG file by type, after checking the signature, every
// length and every CRC; empty when any of them is wrong.
static QMap<QByteArray, QByteArray> pngChunks(const QByteArray &file)
{
    QMap<QByteArray, QByteArray> chunks;
    if (!file.startsWith("\x89PNG\r\n\x1A\n"))
        return {};
    qsizetype at = 8;
    while (at + 12 <= file.size()) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        if (at + 12 + qsizetype(length) > file.size())
            return {};
        const QByteArray typeAndData = file.mid(at + 4, 4 + qsizetype(length));
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(typeAndData.constData()), uInt(typeAndData.size()));
        if (quint32(crc) != qFromBigEndian<quint32>(file.constData() + at + 8 + length))
            return {};
        chunks[typeAndData.left(4)] += typeAndData.mid(4);
        at += 12 + qsizetype(length);
    }
    return at == file.size() ? chunks : QMap<QByteArray, QByteArray>();
}

void TestSpriteCodecs::pngEncoder_data()
{
    QTest::addColumn<QImage>("image");
    QRandomGenerator random(11);
    const auto noise = [&random](int, int) { return random.generate(); };
    const auto sprite = [](int x, int y) { return x > 3 && x < 20 ? uint((x / 3 + y) % 7 + 1) : 0u; };
    QTest::newRow("indexed 1x1") << makeImage(1, 1, QImage::Format_Indexed8, [](int, int) { return 200u; });
    QTest::newRow("indexed odd width") << makeImage(23, 9, QImage::Format_Indexed8, sprite);
    QTest::newRow("indexed transparent only") << makeImage(17, 11, QImage::Format_Indexed8, [](int, int) { return 0u; });
    QTest::newRow("indexed one long run") << makeImage(1001, 3, QImage::Format_Indexed8, [](int, int) { return 7u; });
    // More than the packer puts in one deflate block.
    QTest::newRow("indexed noise, several blocks")
        << makeImage(401, 397, QImage::Format_Indexed8, [&random](int, int) { return random.bounded(256u); });
    QTest::newRow("rgb32") << makeImage(13, 7, QImage::Format_RGB32, [](int x, int y) {
        return qRgb(x * 19, y * 30, x < 6 ? 0 : 200);
    });
    QTest::newRow("rgb32 noise") << makeImage(31, 17, QImage::Format_RGB32, noise);
    QTest::newRow("argb32 1x1") << makeImage(1, 1, QImage::Format_ARGB32, [](int, int) { return qRgba(1, 2, 3, 4); });
    QTest::newRow("argb32") << makeImage(9, 12, QImage::Format_ARGB32, [](int x, int y) {
        return x < 4 ? qRgba(0, 0, 0, 0) : qRgba(x * 25, 250 - y * 20, 77, 100 + y * 10);
    });
    QTest::newRow("argb32 noise") << makeImage(29, 21, QImage::Format_ARGB32, noise);
}

// Files valid to the last CRC whose pixels the toolkit reads back unchanged.
// One encoder packs every image of the table after a first other image, so
// that what it keeps between images is exercised too.
void TestSpriteCodecs::pngEncoder()
{
    QFETCH(QImage, image);
    PngEncoder encoder;
    QVERIFY(!encoder.encode(makeImage(300, 2, QImage::Format_Indexed8, [](int x, int) { return uint(x); })).isEmpty());
    const QByteArray file = encoder.encode(image);

    const QMap<QByteArray, QByteArray> chunks = pngChunks(file);
    QCOMPARE(chunks.keys(), (QList<QByteArray>{"IDAT", "IEND", "IHDR", "PLTE"}).mid(
                                0, image.format() == QImage::Format_Indexed8 ? 4 : 3));
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const int bpp = indexed ? 1 : image.format() == QImage::Format_ARGB32 ? 4 : 3;
    const int width = image.width();
    QCOMPARE(chunks["IHDR"].at(9), char(indexed ? 3 : bpp == 4 ? 6 : 2));
    uLongf rawSize = uLongf(image.height()) * uLongf(1 + width * bpp);
    QByteArray raw(qsizetype(rawSize) + 1, '\0');
    const QByteArray idat = chunks["IDAT"];
    QCOMPARE(uncompress(reinterpret_cast<Bytef *>(raw.data()), &rawSize,
                        reinterpret_cast<const Bytef *>(idat.constData()), uLong(idat.size())),
             Z_OK);
    QCOMPARE(qsizetype(rawSize), qsizetype(image.height()) * (1 + width * bpp));
    if (indexed) {
        QCOMPARE(chunks["PLTE"], QByteArray(768, '\0'));
        for (int y = 0; y < image.height(); ++y)
            QCOMPARE(int(raw.at(qsizetype(y) * (1 + width))), 0); // rows unfiltered
    }

    const QImage back = decodePng(file);
    QCOMPARE(back.format(), image.format());
    QCOMPARE(back.size(), image.size());
    if (indexed) {
        QCOMPARE(rowBytes(back, width), rowBytes(image, width));
        QCOMPARE(back.colorTable(), QList<QRgb>(256, qRgba(0, 0, 0, 255)));
    } else {
        QCOMPARE(pixels32(back), pixels32(image));
    }
    // Packed together (on several threads when there is enough to pack), each
    // image gives the same file.
    const QList<QByteArray> together = encodePngImages({image, image, image, image});
    QCOMPARE(together, QList<QByteArray>(4, file));

    // Every level, and levels out of range taken to the nearest, packs
    // pixels that come back the same.
    for (int level : {-3, 1, PngEncoder::MaxLevel, PngEncoder::MaxLevel + 5}) {
        PngEncoder other(level);
        QCOMPARE(other.level(), std::clamp(level, 1, int(PngEncoder::MaxLevel)));
        const QImage again = decodePng(other.encode(image));
        QCOMPARE(again.format(), image.format());
        if (indexed)
            QCOMPARE(rowBytes(again, width), rowBytes(image, width));
        else
            QCOMPARE(pixels32(again), pixels32(image));
    }
}

// One PNG chunk: length, type, data and its CRC.
static QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    const QByteArray typeAndData = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(typeAndData.constData()), uInt(typeAndData.size()))),
        crc.data());
    return length + typeAndData + crc;
}

// The file with a chunk added before its image data, where any chunk may go.
static QByteArray withChunk(const QByteArray &file, const QByteArray &type, const QByteArray &data)
{
    const qsizetype at = file.indexOf("IDAT") - 4;
    return file.left(at) + pngChunk(type, data) + file.mid(at);
}

// The file with its image data in two IDAT chunks.
static QByteArray splitIdat(const QByteArray &file)
{
    const qsizetype at = file.indexOf("IDAT") - 4;
    const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
    const QByteArray data = file.mid(at + 8, length);
    return file.left(at) + pngChunk("IDAT", data.left(data.size() / 2)) + pngChunk("IDAT", data.mid(data.size() / 2))
           + file.mid(at + 12 + length);
}

static QByteArray toolkitPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "PNG").write(image);
    return bytes;
}

void TestSpriteCodecs::pngRowsAsToolkit_data()
{
    QTest::addColumn<QByteArray>("file");
    QRandomGenerator random(5);
    const QImage indexed = makeImage(23, 9, QImage::Format_Indexed8, [&random](int, int) { return random.bounded(256u); });
    const QImage rgb = makeImage(13, 7, QImage::Format_RGB32, [&random](int, int) { return random.generate(); });
    const QImage argb = makeImage(9, 11, QImage::Format_ARGB32, [](int x, int y) { return qRgba(x * 25, y * 20, 77, x * y); });
    QTest::newRow("ours indexed") << encodePng(indexed);
    QTest::newRow("ours rgb") << encodePng(rgb);
    QTest::newRow("ours argb") << encodePng(argb);
    QTest::newRow("two IDAT chunks") << splitIdat(encodePng(argb));
    QTest::newRow("toolkit rgb") << toolkitPng(rgb);
    QTest::newRow("gamma and colour space") << withChunk(withChunk(encodePng(argb), "gAMA", QByteArray("\0\0\xB1\x8F", 4)),
                                                         "sRGB", QByteArray(1, '\0'));
    QTest::newRow("toolkit argb") << toolkitPng(argb);
    QImage small = makeImage(7, 5, QImage::Format_Indexed8, [](int x, int y) { return uint(x + y) % 40; });
    small.setColorCount(40);
    small.setColor(3, qRgba(1, 2, 3, 100));
    QTest::newRow("toolkit 40 colours with alpha") << toolkitPng(small);
    QImage sixteen = small;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            sixteen.setPixel(x, y, uint(x) % 16);
    sixteen.setColorCount(16);
    QTest::newRow("toolkit 16 colours") << toolkitPng(sixteen);
    QTest::newRow("rgb with a transparent colour") << withChunk(encodePng(rgb), "tRNS", QByteArray(6, '\0'));
    QTest::newRow("indexed with transparency") << withChunk(encodePng(indexed), "tRNS", QByteArray(5, '\x80'));
    QTest::newRow("unknown ancillary chunk") << withChunk(encodePng(rgb), "zaNd", "anything");
    QTest::newRow("unknown critical chunk") << withChunk(encodePng(rgb), "ZAND", "anything");
    // A palette of 40 colours, and pixels past it.
    QByteArray shortPalette = encodePng(indexed);
    const qsizetype plte = shortPalette.indexOf("PLTE") - 4;
    shortPalette = shortPalette.left(plte) + shortPalette.mid(plte + 12 + 768);
    QTest::newRow("pixels past the palette") << withChunk(shortPalette, "PLTE", QByteArray(120, '\1'));
    QByteArray badCrc = encodePng(argb);
    badCrc[badCrc.indexOf("IDAT") + 6] = char(badCrc.at(badCrc.indexOf("IDAT") + 6) ^ 1);
    QTest::newRow("IDAT damaged") << badCrc;
    QTest::newRow("cut short") << encodePng(rgb).left(60);
    QTest::newRow("not a PNG") << QByteArray("GIF89a");
}

// Our reading of the usual files and the toolkit's of every file give the
// same rows, which the store's checksums and images are made of.
void TestSpriteCodecs::pngRowsAsToolkit()
{
    QFETCH(QByteArray, file);
    QCOMPARE(decodePngRows(file), imagePixelRows(decodePng(file)));
}

void TestSpriteCodecs::imageFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QImage image = makeImage(3, 3, QImage::Format_Indexed8, [](int x, int y) { return uint(x + 3 * y); });

    const QString pcx = dir.filePath("sprite.pcx");
    QVERIFY(saveImageFile(pcx, image));
    QFile file(pcx);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pcxOf(image));
    file.close();
    QImage back = loadImageFile(pcx);
    QCOMPARE(rowBytes(back, 3), rowBytes(image, 3));
    QCOMPARE(back.colorTable(), image.colorTable());

    const QString png = dir.filePath("sprite.png");
    QVERIFY(saveImageFile(png, image));
    back = loadImageFile(png);
    QCOMPARE(back.format(), QImage::Format_Indexed8);
    QCOMPARE(back.colorTable(), image.colorTable());

    // The suffix picks the PCX codec in any letter case (files made on
    // Windows often carry "UPPER.PCX"); PNG bytes under it are no PCX.
    for (const char *name : {"UPPER.PCX", "Mixed.Pcx"}) {
        const QString path = dir.filePath(name);
        QVERIFY2(saveImageFile(path, image), name);
        QCOMPARE(readAll(path), pcxOf(image));
        back = loadImageFile(path);
        QCOMPARE(rowBytes(back, 3), rowBytes(image, 3));
        QCOMPARE(back.colorTable(), image.colorTable());
    }
    QVERIFY(QFile::copy(png, dir.filePath("png.PCX")));
    QVERIFY(loadImageFile(dir.filePath("png.PCX")).isNull());
    QVERIFY(saveImageFile(dir.filePath("upper.PNG"), image));
    QCOMPARE(loadImageFile(dir.filePath("upper.PNG")).colorTable(), image.colorTable());

    QVERIFY(loadImageFile(dir.filePath("missing.pcx")).isNull());
    QVERIFY(loadImageFile(dir.filePath("missing.png")).isNull());
    QVERIFY(!saveImageFile(dir.filePath("null.pcx"), QImage()));
    QVERIFY(!saveImageFile(dir.filePath("no/such/folder/x.pcx"), image));
    QVERIFY(!saveImageFile(dir.filePath("unknown.nosuchformat"), image));
    QVERIFY(!QFile::exists(dir.filePath("unknown.nosuchformat")));

    // A failed save leaves the file that was there.
    QVERIFY(!saveImageFile(pcx, QImage()));
    QCOMPARE(rowBytes(loadImageFile(pcx), 3), rowBytes(image, 3));
}

void TestSpriteCodecs::declaredSizesAreChecked()
{
    bool complete = true;
    // A few bytes cannot fill gigabytes: refused before anything is made.
    QVERIFY(decodeRle8(65535, 65535, QImage::Format_ARGB32, bytes({0x7F, 1}), &complete).isNull());
    QVERIFY(!complete);
    QVERIFY(decodeRle5(65535, 65535, bytes({255, 0x80, 1}), &complete).isNull());
    QVERIFY(decodeLz5(65535, 65535, bytes({0, 0, 255}), &complete).isNull());
    QVERIFY(decodePcx(pcxHeaderBytes(10, 5, 8, 4, 65535, 65535, 65535) + bytes({1}), &complete).isNull());
    // So can lines far wider than the image.
    QVERIFY(decodePcx(pcxHeaderBytes(10, 5, 8, 1, 1, 60000, 65535) + bytes({1}), &complete).isNull());
    // A small image that the data does not fill still decodes, partially.
    QCOMPARE(decodeLz5(300, 200, bytes({0, 0, 255}), &complete).size(), QSize(300, 200));
    QVERIFY(!complete);
    // A large image that the data can fill is fine.
    QByteArray flat;
    for (int i = 0; i < 3000 * 3000 / 63 + 1; ++i)
        flat.append(bytes({0x7F, 2}));
    const QImage big = decodeRle8(3000, 3000, QImage::Format_Indexed8, flat, &complete);
    QVERIFY(complete);
    QCOMPARE(big.size(), QSize(3000, 3000));
}

void TestSpriteCodecs::corpusSff2()
{
    REQUIRE_CORPUS();
    int rle8 = 0;
    int lz5 = 0;
    for (const QString &name : {QStringLiteral("kfm/kfm.sff"), QStringLiteral("stage0/stage0.sff")}) {
        const QList<SffSprite> sprites = readSff2Sprites(corpusPath(name));
        QVERIFY2(!sprites.isEmpty(), qPrintable(name));
        for (const SffSprite &sprite : sprites) {
            const QString where = QString("%1 %2x%3 format %4").arg(name).arg(sprite.width).arg(sprite.height).arg(sprite.format);
            const QImage::Format format = depthToImageFormat(sprite.depth);
            QVERIFY2(format == QImage::Format_Indexed8, qPrintable(where));
            bool complete = false;
            QImage image;
            if (sprite.format == 2) {
                image = decodeRle8(quint16(sprite.width), quint16(sprite.height), format, sprite.data, &complete);
                ++rle8;
            } else if (sprite.format == 4) {
                image = decodeLz5(quint16(sprite.width), quint16(sprite.height), sprite.data, &complete);
                ++lz5;
            } else {
                continue;
            }
            QVERIFY2(complete, qPrintable(where));
            QCOMPARE(quint32(sprite.width * sprite.height), sprite.decodedLength);
            const QByteArray pixels = rowBytes(image, sprite.width);
            QImage again;
            if (sprite.format == 2) {
                // The engine's own RLE8 comes out byte for byte.
                QVERIFY2(encodeRle8(image) == sprite.data, qPrintable(where));
                again = decodeRle8(quint16(sprite.width), quint16(sprite.height), format, encodeRle8(image), &complete);
            } else {
                again = decodeLz5(quint16(sprite.width), quint16(sprite.height), encodeLz5(image, true), &complete);
            }
            QVERIFY2(complete, qPrintable(where));
            QVERIFY2(rowBytes(again, sprite.width) == pixels, qPrintable(where));
        }
    }
    QVERIFY(rle8 >= 3);
    QVERIFY(lz5 >= 100);
}

void TestSpriteCodecs::corpusPcx()
{
    REQUIRE_CORPUS();
    QList<QByteArray> files = readSff1Pcx(corpusPath("catwalk/Sprite.sff"));
    QVERIFY(files.size() > 50);
    for (const QString &font : {QStringLiteral("fonts/f-4x6.fnt"), QStringLiteral("fonts/num1.fnt")}) {
        // Font file: 16 image offset (u32), 20 image size (u32).
        QFile file(corpusPath(font));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        const quint32 offset = qFromLittleEndian<quint32>(all.constData() + 16);
        const quint32 size = qFromLittleEndian<quint32>(all.constData() + 20);
        QVERIFY(offset + size <= quint32(all.size()));
        files.append(all.mid(offset, size));
    }
    for (const QByteArray &pcx : std::as_const(files)) {
        bool complete = false;
        const QImage image = decodePcx(pcx, &complete);
        QVERIFY(complete);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.colorCount(), 256);
        const QImage again = decodePcx(pcxOf(image), &complete);
        QVERIFY(complete);
        QCOMPARE(rowBytes(again, image.width()), rowBytes(image, image.width()));
        QCOMPARE(again.colorTable(), image.colorTable());
    }
}

QTEST_MAIN(TestSpriteCodecs)
#include "tst_spritecodecs.moc"
