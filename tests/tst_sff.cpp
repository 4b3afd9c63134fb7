// Reading and writing SFF archives: corpus round trips, hand-made files for
// the format rules, malformed files, cancelled progress and the version choice.
#include "qmodelstartup.h"
#include "sprites/qsffformat.h"
#include "sprites/qsffreader.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"
#include "portraitcharacter.h"
#include "scriptedprompt.h"
#include "imaging/spritecodecs.h"
#include "testpaths.h"

#include <memory>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// ---- building files by hand -------------------------------------------------

QByteArray u16(quint16 v)
{
    // The file stores numbers as little-endian bytes through the Sff helpers, so the builders
    // below append these small arrays instead of copying structs, which would bring in padding.
    QByteArray b(2, '\0');
    Sff::writeU16(b.data(), v);
    return b;
}

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    Sff::writeU32(b.data(), v);
    return b;
}

// Makes a zeroed header that has just the signature and, at offset 12, the version. The 1.01 and
// 2.x builders fill in their own fields afterwards, and a test that wants a bare or truncated
// header uses the result as it is.
QByteArray header(quint32 version)
{
    QByteArray h(Sff::HeaderSize, '\0');
    std::memcpy(h.data(), Sff::Signature, Sff::SignatureSize);
    Sff::writeU32(h.data() + 12, version);
    return h;
}

// One palette entry of a 2.x file, in the field order that buildSff2 writes. On disk it takes 16
// bytes: four 16-bit numbers, then the offset at 8 and the length at 12. The tests that look into
// a written file step through the table by that size.
struct PaletteNode
{
    quint16 group = 1;
    quint16 number = 1;
    quint16 count = 256;
    quint16 link = 0;
    QByteArray colours;       // empty: a linked palette (length 0)
    qint64 length = -1;       // overrides the length written
};

// One sprite entry of a 2.x file. The tests fill it by position, as in {group, number, width,
// height, x, y, link, format, depth, data, palette, flags}, so a field added or moved here
// silently shifts their values. The trailing length is usually left at -1, which means the true
// length.
struct SpriteNode
{
    quint16 group = 0;
    quint16 number = 0;
    quint16 width = 0;
    quint16 height = 0;
    qint16 x = 0;
    qint16 y = 0;
    quint16 link = 0;
    quint8 format = Sff::FormatNone;
    quint8 depth = 8;
    QByteArray data;          // null: no data (length 0)
    quint16 palette = 0;
    quint16 flags = 0;
    qint64 length = -1;       // overrides the length written
};

// Lays out header, palette nodes, sprite nodes, ldata and tdata one after the other. The blocks
// are collected first because the header and the nodes need their sizes. Palette colours go to
// ldata before any sprite data. A count override of 0 means the real count, so a false count of 0
// can't be made this way.
QByteArray buildSff2(quint32 version, const QList<PaletteNode> &palettes, const QList<SpriteNode> &sprites,
                     quint32 spriteCountOverride = 0, quint32 paletteCountOverride = 0)
{
    QByteArray ldata, tdata, pnodes, snodes;
    for (const PaletteNode &p : palettes) {
        const quint32 offset = quint32(ldata.size());
        // An override changes what the node claims, not the bytes appended. A linked palette has
        // no colours, so it gets length 0 and the offset where the next data will begin.
        const quint32 length = p.length >= 0 ? quint32(p.length) : quint32(p.colours.size());
        ldata += p.colours;
        pnodes += u16(p.group) + u16(p.number) + u16(p.count) + u16(p.link) + u32(offset) + u32(length);
    }
    for (const SpriteNode &s : sprites) {
        // Bit 0 of the flags selects the block, and the offset is counted from the start of that
        // block, not from the start of the file. A sprite with flags 1 that is the first in tdata
        // therefore has offset 0, whatever ldata holds.
        QByteArray &block = (s.flags & 1) ? tdata : ldata;
        const quint32 offset = quint32(block.size());
        quint32 length = 0;
        // The test is for null, not for empty: an empty but non-null array would still get its
        // four-byte raw size and a length of 4.
        if (!s.data.isNull()) {
            // The cast makes the product unsigned. A 60000 by 60000 sprite, which one test uses,
            // gives 3,600,000,000: that fits 32 bits unsigned but would overflow a signed int.
            // Bytes per pixel are not counted here, so for true-colour sprites this is smaller
            // than what the writer puts in its own files.
            block += u32(quint32(s.width) * s.height) + s.data;
            length = quint32(s.data.size() + 4);
        }
        // Applied after the data is appended, so a test can claim a wrong length while the real
        // bytes are still in the file.
        if (s.length >= 0)
            length = quint32(s.length);
        // The order of these terms is the 28-byte node layout: link at 12, format at 14, depth at
        // 15, data offset at 16, length at 20, palette index at 24, flags at 26. spriteNodesOf
        // reads the same offsets back, so the two have to change together.
        snodes += u16(s.group) + u16(s.number) + u16(s.width) + u16(s.height) + u16(quint16(s.x))
                  + u16(quint16(s.y)) + u16(s.link) + char(s.format) + char(s.depth) + u32(offset) + u32(length)
                  + u16(s.palette) + u16(s.flags);
    }
    QByteArray h = header(version);
    // With one palette and one sprite, the sprite nodes start at 512 + 16 = 528 and ldata at 528 +
    // 28 = 556. The tdata block follows ldata directly.
    const quint32 spriteOffset = Sff::HeaderSize + quint32(pnodes.size());
    const quint32 ldataOffset = spriteOffset + quint32(snodes.size());
    Sff::writeU32(h.data() + 24, version);
    Sff::writeU32(h.data() + 36, spriteOffset);
    Sff::writeU32(h.data() + 40, spriteCountOverride ? spriteCountOverride : quint32(sprites.size()));
    Sff::writeU32(h.data() + 44, Sff::HeaderSize);
    Sff::writeU32(h.data() + 48, paletteCountOverride ? paletteCountOverride : quint32(palettes.size()));
    Sff::writeU32(h.data() + 52, ldataOffset);
    Sff::writeU32(h.data() + 56, quint32(ldata.size()));
    Sff::writeU32(h.data() + 60, ldataOffset + quint32(ldata.size()));
    Sff::writeU32(h.data() + 64, quint32(tdata.size()));
    return h + pnodes + snodes + ldata + tdata;
}

// One sprite of a 1.01 file, again filled by position in the tests. The palette travels inside the
// PCX data, so samePalette, the byte at offset 18, tells a reader to keep the palette of the
// sprite before.
struct Subheader
{
    quint16 group = 0;
    quint16 number = 0;
    qint16 x = 0;
    qint16 y = 0;
    quint16 link = 0;
    bool samePalette = false;
    QByteArray pcx;             // empty: linked sprite
    qint64 next = -1;           // overrides the next-subheader offset
    qint64 length = -1;         // overrides the data length
};

// Writes the subheaders as a chain in which each is followed by its own PCX data and points to the
// next one. The first begins right after the header. Without an override the last one points to
// the end of the file.
QByteArray buildSff1(const QList<Subheader> &subs, quint32 countOverride = 0)
{
    QByteArray out = header(Sff::Version101);
    Sff::writeU32(out.data() + 20, countOverride ? countOverride : quint32(subs.size()));
    for (const Subheader &s : subs) {
        const qint64 pos = out.size();
        // The 32 is the subheader's size: 4 + 4 bytes for the offsets, five 16-bit numbers, the
        // palette byte and 13 zero bytes. A first sprite with 100 bytes of PCX therefore points to
        // 512 + 32 + 100 = 644.
        const quint32 next = s.next >= 0 ? quint32(s.next) : quint32(pos + 32 + s.pcx.size());
        const quint32 length = s.length >= 0 ? quint32(s.length) : quint32(s.pcx.size());
        out += u32(next) + u32(length) + u16(quint16(s.x)) + u16(quint16(s.y)) + u16(s.group) + u16(s.number)
               + u16(s.link) + char(s.samePalette ? 1 : 0) + QByteArray(13, '\0') + s.pcx;
    }
    return out;
}

// The shift changes red alone; green is the index and blue is 255 minus the index. Tables with
// different shifts thus differ in every entry, and a colour tells which table it came from: shift
// 3, index 4 gives (7, 4, 251).
QVector<QRgb> testTable(int shift)
{
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb((i + shift) & 0xFF, i, 255 - i));
    return table;
}

// Pixel (x, y) is seed + x + y * width, kept below limit.
QImage indexedImage(int width, int height, int seed, int limit = 256, int shift = 0)
{
    // As an example, width 5 and seed 2 give pixel (3, 1) the index 2 + 3 + 5 = 10. A limit of 32
    // keeps the indexes inside a 32-colour palette, and shift goes on to testTable, so it alters
    // the colours but not the indexes.
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(testTable(shift));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar((seed + x + y * width) % limit);
    return image;
}

// Encodes with the same function the project uses for PCX, so tests can compare a file's data with
// this result byte for byte, or by size.
QByteArray pcxOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    encodePcx(image, &buffer);
    return bytes;
}

QByteArray rowsOf(const QImage &image)
{
    return imagePixelRows(image);
}

QByteArray pngOf(const QImage &image)
{
    return encodePng(image);
}

// Builds the 1024 bytes of a version 2 palette, four for each colour in the order red, green,
// blue, alpha. The colours match testTable with the same shift, so a hand-made palette can be
// checked against an image's own table.
QByteArray coloursBytes(int shift, uchar alpha)
{
    QByteArray bytes;
    // Wrapping the values in QByteArray makes each plus sign a concatenation. Two plain chars
    // would be added as numbers and give a single wrong value instead of two bytes.
    for (int i = 0; i < 256; ++i)
        bytes += char((i + shift) & 0xFF) + QByteArray(1, char(i)) + QByteArray(1, char(255 - i)) + char(alpha);
    return bytes;
}

// A sprite node as read back from a written file. The fields are grouped by type, not in file
// order: link comes before x and y here, but after them on disk.
struct SpriteNodeView
{
    quint16 group, number, width, height, link;
    qint16 x, y;
    quint8 format, depth;
    quint32 offset, length;
    quint16 palette, flags;
};

// Reads the sprite table straight from the bytes, without the project's reader, so that a mistake
// made alike in reader and writer still shows. It checks no bounds: the file must hold as many
// nodes as its header says, which is why it is used on files the test has just saved successfully.
QList<SpriteNodeView> spriteNodesOf(const QByteArray &file)
{
    QList<SpriteNodeView> nodes;
    const quint32 offset = Sff::readU32(file.constData() + 36);
    const quint32 count = Sff::readU32(file.constData() + 40);
    for (quint32 i = 0; i < count; ++i) {
        const char *p = file.constData() + offset + i * 28;
        // Aggregate initialization follows the order of the view's fields, so the link at offset
        // 12 is passed before x at 8 and y at 10.
        nodes.append({Sff::readU16(p), Sff::readU16(p + 2), Sff::readU16(p + 4), Sff::readU16(p + 6),
                      Sff::readU16(p + 12), qint16(Sff::readU16(p + 8)), qint16(Sff::readU16(p + 10)),
                      quint8(p[14]), quint8(p[15]), Sff::readU32(p + 16), Sff::readU32(p + 20),
                      Sff::readU16(p + 24), Sff::readU16(p + 26)});
    }
    return nodes;
}

// The bytes of a version 2 sprite's data after the raw size.
QByteArray spriteDataOf(const QByteArray &file, const SpriteNodeView &node)
{
    // The header keeps the start of tdata at 60 and of ldata at 52. The node must have data: for a
    // link, with length 0, there is no raw size to step over and the size passed on would be
    // negative.
    const quint32 base = Sff::readU32(file.constData() + ((node.flags & 1) ? 60 : 52));
    return file.mid(qsizetype(base) + node.offset + 4, qsizetype(node.length) - 4);
}

// What a person sees of a sprite: numbers, axis and its pixels through its colours.
QString describe(const QSprite *s)
{
    // Just the numbers and the axis go into the text; compareSprites compares the pixels on its
    // own.
    return QStringLiteral("%1,%2 at %3,%4").arg(s->itemGroup()).arg(s->itemIndex()).arg(s->offsetX()).arg(s->offsetY());
}

// Compares two archives sprite by sprite in order. A failed check returns from this helper and
// marks the test as failed, but the calling test runs on, so code after a call must not count on
// the two being equal.
void compareSprites(QSprites &a, QSprites &b)
{
    QCOMPARE(b.count(), a.count());
    for (uint i = 0; i < a.count(); ++i) {
        const QSprite *sa = a.at(i);
        const QSprite *sb = b.at(i);
        QCOMPARE(describe(sb), describe(sa));
        // Converting to ARGB32 puts the colours in place of the indexes, so an indexed sprite can
        // equal a true-colour one and a reordered palette does no harm. Alpha is compared as well,
        // even where a pixel is fully transparent.
        const QImage ia = sa->image(Default).convertToFormat(QImage::Format_ARGB32);
        const QImage ib = sb->image(Default).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(ia == ib, qPrintable(QStringLiteral("sprite %1 (%2) shows other pixels").arg(i).arg(describe(sa))));
    }
}

// Gives the model one palette, 3,3, and one 3 by 3 sprite, 7,7. Undo is suspended meanwhile, so
// the model starts with content but with an empty undo history, and a test can add a known number
// of steps.
void fillModel(QSprites &sprites)
{
    QSprites::SuspendUndo suspend(&sprites);
    QRGBPal colours;
    QSpritePalette *palette = sprites.addPalette(colours, NewPalette, 3, 3);
    QSprite *sprite = sprites.add();
    sprite->setInfoDirect({palette, 7, 7, 1, 2, 0});
    sprite->setImage(indexedImage(3, 3, 1), NoShare, false, Ignore, QSubItem());
}

// Sums the model up in one string that tests compare before and after an operation that must
// change nothing. It covers the version, file name, counts, undo steps and each sprite's numbers,
// axis and image width. Pixels, colours and the modified flag are not part of it.
QString modelState(QSprites &sprites)
{
    QStringList parts;
    parts << QString::number(sprites.version(), 16) << sprites.fileName() << QString::number(sprites.count())
          << QString::number(sprites.paletteCount()) << QString::number(sprites.undoStack()->count());
    // A sprite without an image record is written as -1, because there are no image properties to
    // ask for.
    for (const QSprite *s : sprites.sprites())
        parts << describe(s) << QString::number(s->imageRecord() ? int(s->imageProperties().width) : -1);
    return parts.join(QLatin1Char('|'));
}

} // namespace

// Qt Test calls the private slots in the order declared and runs each function ending in _data
// before its test, to fill the rows. The tests share the folder m_dir but otherwise build their
// own models; file names such as bad.sff are used again and overwritten for each row.
class TestSff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void corpusRoundTrip_data();
    void corpusRoundTrip();
    void corpusAsPng_data();
    void corpusAsPng();
    void png201CopiedUnchanged();
    void malformedFilesLeaveModel_data();
    void malformedFilesLeaveModel();
    void softErrorsKeepReading();
    void versionChoice();
    void copyKeepsArchive();
    void unknownVersionNotWritten();
    void reencodedBytesKeptUnlessCopy();
    void alphaRuleOf200();
    void convertedSaveIsStable();
    void equalPalettesKeptApart();
    void links101_data();
    void links101();
    void previousPaletteLeftOut();
    void equalPcxShareOneRecord();
    void storedPcxCopiedIn101();
    void lastSubheaderWithoutNext();
    void characterPaletteReused();
    void foldsIndexesAtColourCount();
    void cancelledRead();
    void cancelledOrFailedWriteKeepsFile();
    void keepFileName();
    void reorderNoticeOnly101();
    void saved101KeepsColours_data();
    void saved101KeepsColours();

private:
    QTemporaryDir m_dir;
    QString m_portraits; // a 2.01 character whose portraits have palettes of their own
    std::unique_ptr<QModelStartup> m_model;
};

// Runs before the other slots; if a check fails here, Qt Test runs none of them. It also writes
// the portrait archive, whose path saved101KeepsColours_data later uses as its first row, so the
// file has to exist by then.
void TestSff::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_model = std::make_unique<QModelStartup>(QString());
    // Takes the place of the user for as long as it lives: it records the messages shown and gives
    // prepared answers. Tests that expect an undisturbed run check that it counted no critical
    // message.
    ScriptedPrompt prompt;
    QSprites portraits(nullptr, 0, false);
    buildPortraitCharacter(portraits);
    m_portraits = m_dir.filePath(QStringLiteral("portraits.sff"));
    QVERIFY(portraits.toFile(m_portraits, Sff::Version201, false));
}

void TestSff::corpusRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<uint>("version");
    QTest::newRow("kfm 2.01") << "kfm/kfm.sff" << uint(Sff::Version201);
    QTest::newRow("catwalk 1.01") << "catwalk/Sprite.sff" << uint(Sff::Version101);
    QTest::newRow("stage0 2.00") << "stage0/stage0.sff" << uint(Sff::Version200);
    QTest::newRow("fight 1.01") << "fight/fight.sff" << uint(Sff::Version101);
    QTest::newRow("intro 1.01") << "storyboard/intro.sff" << uint(Sff::Version101);
}

// Saved in its own version and read again, every sprite shows the same; a
// second save, of the same model or of the one read back, gives the same bytes.
void TestSff::corpusRoundTrip()
{
    REQUIRE_CORPUS();
    QFETCH(QString, file);
    QFETCH(uint, version);
    ScriptedPrompt prompt;

    // The second argument chooses the store: 0 keeps the sprite data in memory, 1 in a temporary
    // file. The original uses the first and the copy read back the second, so both kinds have to
    // yield the same bytes.
    QSprites original(nullptr, 0, false);
    QVERIFY(original.fromFile(corpusPath(file), false));
    QCOMPARE(original.version(), version);
    QVERIFY(original.count() > 0);
    QCOMPARE(original.fileName(), corpusPath(file));
    QVERIFY(!original.isModified());

    const QString first = m_dir.filePath(QFileInfo(file).baseName() + QStringLiteral("-1.sff"));
    const QString second = m_dir.filePath(QFileInfo(file).baseName() + QStringLiteral("-2.sff"));
    const QString third = m_dir.filePath(QFileInfo(file).baseName() + QStringLiteral("-3.sff"));
    // Version 0 means the archive's own version, and true writes a copy, which leaves the
    // archive's name and modified flag alone. The third file is written from the same model later,
    // so it would differ if this first save had changed the sprites.
    QVERIFY(original.toFile(first, 0, true));
    QCOMPARE(original.version(), version);

    QSprites reread(nullptr, 1, true);
    QVERIFY(reread.fromFile(first, false));
    QCOMPARE(reread.version(), version);
    compareSprites(original, reread);

    QVERIFY(reread.toFile(second, 0, false));
    QVERIFY(original.toFile(third, 0, false));
    const QByteArray bytes = readAll(first);
    // The sizes are compared first because QCOMPARE prints both numbers when they differ; the
    // plain comparison of the bytes after it says just that they are unequal.
    QCOMPARE(readAll(second).size(), bytes.size());
    QVERIFY(readAll(second) == bytes);
    QVERIFY(readAll(third) == bytes);
    QCOMPARE(prompt.count(QStringLiteral("critical")), 0);
}

// PNG sprites of a 2.01 archive are written back byte for byte.
void TestSff::corpusAsPng_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<uint>("store");
    QTest::newRow("catwalk, memory") << "catwalk/Sprite.sff" << 0u;
    QTest::newRow("catwalk, temporary file") << "catwalk/Sprite.sff" << 1u;
    QTest::newRow("stage0, temporary file") << "stage0/stage0.sff" << 1u;
}

// Saved as 2.01, the sprites are decoded and packed as PNG on several
// threads, from a store in memory or in its temporary file; read back, every
// sprite shows the same, and the result saves again unchanged.
void TestSff::corpusAsPng()
{
    REQUIRE_CORPUS();
    QFETCH(QString, file);
    QFETCH(uint, store);
    ScriptedPrompt prompt;

    QSprites original(nullptr, store, true);
    QVERIFY(original.fromFile(corpusPath(file), false));
    const QString first = m_dir.filePath(QStringLiteral("png-1.sff"));
    // The sources are 1.01 and 2.00 files, so nothing in them is PNG yet and each image has to be
    // re-encoded. As a copy, this leaves the original as it was for the comparison below.
    QVERIFY(original.toFile(first, Sff::Version201, true));
    const QByteArray bytes = readAll(first);
    for (const SpriteNodeView &node : spriteNodesOf(bytes)) {
        // Nodes of length 0 are links to an earlier sprite. They carry no data and their format is
        // not a PNG one, so they are left out of the check.
        if (node.length != 0)
            QCOMPARE(node.format, quint8(Sff::FormatPng8));
    }

    QSprites reread(nullptr, store, true);
    QVERIFY(reread.fromFile(first, false));
    compareSprites(original, reread);
    const QString second = m_dir.filePath(QStringLiteral("png-2.sff"));
    // The model read back is a 2.01 archive, so version 0 now saves in that version. The data is
    // PNG already, and the file must come out identical to the first.
    QVERIFY(reread.toFile(second, 0, true));
    QVERIFY(readAll(second) == bytes);
    QCOMPARE(prompt.count(QStringLiteral("critical")), 0);
}

void TestSff::png201CopiedUnchanged()
{
    ScriptedPrompt prompt;
    // Three PNG kinds are needed: 8-bit indexed, 32-bit with real alpha values, and 24-bit without
    // alpha. The images have different sizes, so that a mix-up between them would show.
    const QByteArray png8 = pngOf(indexedImage(5, 3, 2));
    QImage argb(4, 4, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 128));
    argb.setPixel(1, 2, qRgba(200, 100, 50, 255));
    const QByteArray png32 = pngOf(argb);
    QImage rgb(2, 3, QImage::Format_RGB32);
    rgb.fill(qRgb(1, 2, 3));
    const QByteArray png24 = pngOf(rgb);

    PaletteNode palette;
    palette.colours = coloursBytes(0, 255);
    SpriteNode a{0, 0, 5, 3, 1, 2, 0, Sff::FormatPng8, 8, png8, 0, 0};
    SpriteNode b{0, 1, 4, 4, 0, 0, 0, Sff::FormatPng32, 32, png32, 0, 0};
    // The last value, flags 1, places this sprite in tdata. The writer has to keep the flag,
    // because spriteDataOf looks in one block or the other according to it.
    SpriteNode c{0, 2, 2, 3, 0, 0, 0, Sff::FormatPng24, 24, png24, 0, 1};
    const QString path = m_dir.filePath(QStringLiteral("png.sff"));
    QVERIFY(writeAll(path, buildSff2(Sff::Version201, {palette}, {a, b, c})));

    QSprites sprites(nullptr, 0, false);
    QVERIFY(sprites.fromFile(path, false));
    QCOMPARE(sprites.count(), 3u);
    QCOMPARE(sprites.at(1)->image(0), argb);
    const QString out = m_dir.filePath(QStringLiteral("png-out.sff"));
    QVERIFY(sprites.toFile(out, Sff::Version201, false));
    const QByteArray written = readAll(out);
    const QList<SpriteNodeView> nodes = spriteNodesOf(written);
    QCOMPARE(nodes.size(), 3);
    QCOMPARE(nodes.at(0).format, quint8(Sff::FormatPng8));
    QCOMPARE(nodes.at(1).format, quint8(Sff::FormatPng32));
    QCOMPARE(nodes.at(2).format, quint8(Sff::FormatPng24));
    QCOMPARE(nodes.at(2).flags, quint16(1));
    QVERIFY(spriteDataOf(written, nodes.at(0)) == png8);
    QVERIFY(spriteDataOf(written, nodes.at(1)) == png32);
    QVERIFY(spriteDataOf(written, nodes.at(2)) == png24);
    // The raw size counts 1, 4 and 3 bytes per pixel.
    const quint32 ldata = Sff::readU32(written.constData() + 52);
    // The offsets are relative to two blocks, hence the two bases. The expected sizes are 5 * 3 *
    // 1 = 15, 4 * 4 * 4 = 64 and 2 * 3 * 3 = 18. The hand-made source says 16 and 6 for the last
    // two, so the writer must have worked them out itself.
    const quint32 tdata = Sff::readU32(written.constData() + 60);
    QCOMPARE(Sff::readU32(written.constData() + ldata + nodes.at(0).offset), 15u);
    QCOMPARE(Sff::readU32(written.constData() + ldata + nodes.at(1).offset), 64u);
    QCOMPARE(Sff::readU32(written.constData() + tdata + nodes.at(2).offset), 18u);
}

void TestSff::malformedFilesLeaveModel_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray pcx = pcxOf(indexedImage(4, 4, 1));
    PaletteNode palette;
    palette.colours = coloursBytes(0, 255);
    const SpriteNode sprite{0, 0, 2, 2, 0, 0, 0, Sff::FormatRle8, 8, encodeRle8(indexedImage(2, 2, 1)), 0, 0};
    const QString damaged = QStringLiteral("damaged");

    QTest::newRow("empty file") << QByteArray() << "not a SFF file";
    // Eleven letters and a zero make the 12 bytes of a signature, and a valid version follows at
    // offset 12. The signature is thus the one thing the reader can object to.
    QTest::newRow("wrong signature") << QByteArray("ElecbyteSpx").append('\0').append(u32(Sff::Version101))
                                     << "not a SFF file";
    // The version in the message is read from the highest byte down: 0x03000100 becomes 3.0.1.0.
    QByteArray v3 = header(0x03000100);
    QTest::newRow("unknown version") << v3 << "SFF version '3.0.1.0' not supported yet";
    // The signature and version are whole, but the file ends at byte 100, before the header does.
    QTest::newRow("header cut short") << header(Sff::Version201).left(100) << damaged;

    QTest::newRow("1.01 count beyond the file") << buildSff1({{0, 0, 0, 0, 0, false, pcx}}, 5) << damaged;
    Subheader far{0, 0, 0, 0, 0, false, pcx};
    // Points 1 MiB ahead, far beyond the end of a file of a few kilobytes at most.
    far.next = 1 << 20;
    QTest::newRow("1.01 next offset beyond the file") << buildSff1({far}) << damaged;
    Subheader back{0, 0, 0, 0, 0, false, pcx};
    // Offset 100 lies inside the header, before the subheader that names it. Following such an
    // offset could send a reader round in circles. A second sprite comes after it, so this is not
    // the allowed case of a last subheader without a next offset.
    back.next = 100;
    QTest::newRow("1.01 next offset backwards") << buildSff1({back, {0, 1, 0, 0, 0, false, pcx}}) << damaged;

    // At 28 bytes a node, 0x10000000 sprites need 7,516,192,768 bytes. That doesn't fit 32 bits,
    // so the size check must be done in a wider type; cut to 32 bits, the product would be
    // 0xC0000000. The palette row below does the same with 16-byte nodes.
    QTest::newRow("2.x sprite count beyond the file")
        << buildSff2(Sff::Version201, {palette}, {sprite}, 0x10000000u) << damaged;
    QTest::newRow("2.x palette count beyond the file")
        << buildSff2(Sff::Version201, {palette}, {sprite}, 0, 0xFFFFFFFFu) << damaged;
    PaletteNode big = palette;
    // This makes 1028 bytes, four more than 256 colours can take.
    big.colours = coloursBytes(0, 255) + QByteArray(4, '\0');
    QTest::newRow("2.x palette above 1024 bytes") << buildSff2(Sff::Version200, {big}, {sprite}) << damaged;
    SpriteNode shortData = sprite;
    // The data begins with a four-byte raw size, so a length from 1 to 3 can't be right. Length 0
    // is different: it marks a link.
    shortData.length = 3;
    QTest::newRow("2.x data length below 4") << buildSff2(Sff::Version201, {palette}, {shortData}) << damaged;
    QByteArray wrapped = buildSff2(Sff::Version201, {palette}, {sprite});
    // A 16-byte node there would end at 0x100000008. In 32-bit arithmetic that is 8, which would
    // look like a place inside the file.
    Sff::writeU32(wrapped.data() + 44, 0xFFFFFFF8u); // palette nodes at the top of the 32-bit range
    QTest::newRow("2.x node offset wrapping") << wrapped << damaged;
}

// A file that is not a valid SFF changes nothing in the model: not its
// sprites, palettes, version, file name or undo history.
void TestSff::malformedFilesLeaveModel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    ScriptedPrompt prompt;

    QSprites sprites(nullptr, 0, false);
    fillModel(sprites);
    // Done after fillModel has let go of the undo suspension, so this change is recorded. The
    // history then holds one step, and a failed read that cleared it would be noticed.
    sprites.at(0)->setOffsetX(9); // one undo step
    sprites.setVersion(Sff::Version200);
    sprites.setFileName(QStringLiteral("kept.sff"));
    // Taken after the version and the file name are set to values that no row's file would leave
    // behind, so that each part of the state has something to lose.
    const QString before = modelState(sprites);

    const QString path = m_dir.filePath(QStringLiteral("bad.sff"));
    QVERIFY(writeAll(path, bytes));
    QVERIFY(!sprites.fromFile(path, false));
    QCOMPARE(modelState(sprites), before);
    QVERIFY(sprites.undoStack()->canUndo());
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(prompt.shown.at(0).title, QStringLiteral("Sprite loading error"));
    QVERIFY2(prompt.shown.at(0).text.contains(message), qPrintable(prompt.shown.at(0).text));
    // The message names the file without its folder, followed by an opening bracket; the number
    // inside is not checked, as it depends on the kind of damage.
    QVERIFY(prompt.shown.at(0).text.startsWith(QStringLiteral("bad.sff(")));

    // A missing file says nothing and changes nothing either.
    QVERIFY(!sprites.fromFile(m_dir.filePath(QStringLiteral("missing.sff")), false));
    QCOMPARE(modelState(sprites), before);
}

// Broken links and palette indexes, and data past the end of the file, are
// reported per sprite while the rest of the file is read.
void TestSff::softErrorsKeepReading()
{
    ScriptedPrompt prompt;
    PaletteNode palette;
    palette.colours = coloursBytes(0, 255);
    PaletteNode badPaletteLink;
    badPaletteLink.number = 2;
    badPaletteLink.count = 32;
    // The file has two palettes, so link 5 leads nowhere. The palette must still be created, with
    // its 32 colours as count but no colour data, so that the palette indexes of the sprites stay
    // right.
    badPaletteLink.link = 5;
    const QImage image = indexedImage(3, 2, 4);
    SpriteNode good{0, 0, 3, 2, 0, 0, 0, Sff::FormatRle8, 8, encodeRle8(image), 0, 0};
    // There are four sprites, 0 to 3, so link 4 is the first index out of range. The next one has
    // length 0 and link 0, which makes it a valid link to the first sprite; just its palette index
    // 9 is wrong.
    SpriteNode badLink{0, 1, 0, 0, 0, 0, 4, Sff::FormatNone, 8, QByteArray(), 0, 0};
    SpriteNode badPalette{0, 2, 0, 0, 0, 0, 0, Sff::FormatNone, 8, QByteArray(), 9, 0};
    SpriteNode pastEnd{0, 3, 3, 2, 0, 0, 0, Sff::FormatRle8, 8, encodeRle8(image), 0, 0};
    QByteArray file = buildSff2(Sff::Version201, {palette, badPaletteLink}, {good, badLink, badPalette, pastEnd});
    // The last sprite's data claims far more than the file holds.
    const qsizetype node = Sff::readU32(file.constData() + 36) + 3 * 28;
    // Offset and length add up to 0xFFFFFFEF, which still fits 32 bits. With the start of ldata,
    // 512 + 2 * 16 + 4 * 28 = 656, the sum passes that range and would wrap to 0x27F, inside the
    // file, if the reader did not use a wider type.
    Sff::writeU32(file.data() + node + 20, 0x7FFFFFFF);
    Sff::writeU32(file.data() + node + 16, 0x7FFFFFF0);
    const QString path = m_dir.filePath(QStringLiteral("soft.sff"));
    QVERIFY(writeAll(path, file));

    QSprites sprites(nullptr, 0, false);
    QVERIFY(sprites.fromFile(path, false));
    QCOMPARE(sprites.count(), 4u);
    QCOMPARE(sprites.paletteCount(), 2u);
    QVERIFY(!sprites.paletteAt(1)->hasColors());
    QCOMPARE(sprites.paletteAt(1)->colorCount(), ushort(32));
    // The expected index is 4 + 2 + 1 * 3 = 9. It shows that the sprite before the broken ones was
    // read properly.
    QCOMPARE(sprites.at(0)->image(0).constScanLine(1)[2], image.constScanLine(1)[2]);
    QVERIFY(!sprites.at(1)->imageRecord());
    QVERIFY(!sprites.at(2)->palette());
    // Data past the end: an image without bytes.
    QVERIFY(sprites.store()->storedData(sprites.at(3)->imageRecord()->entry).isEmpty());

    QStringList texts;
    for (const ScriptedPrompt::Shown &s : prompt.shown)
        texts << s.title + QLatin1Char(':') + s.text;
    // The full list is compared, so it also fixes what is not reported: neither the palette with
    // the broken link nor the sprite whose data lies past the end gives a message. The number in
    // brackets is the sprite's position.
    QCOMPARE(texts, QStringList({QStringLiteral("Sprite loading error:soft.sff(1): Sprite incorrectly linked to the index 4"),
                                 QStringLiteral("Sprite loading error:soft.sff(2): Sprite incorrectly linked to the palette index 9")}));
}

// The format of each sprite follows its image, its palette and the version.
void TestSff::versionChoice()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    // Colour 0 is transparent, as in every palette the engine reads.
    QRGBPal full;
    for (int i = 0; i < 256; ++i)
        full[i] = QRGBA(uchar(i), uchar(255 - i), 7, i == 0 ? 0 : 255);
    QRGBPal small; // 32 colours: the tail repeats the last one
    for (int i = 0; i < 32; ++i)
        small[i] = QRGBA(uchar(i * 8), 1, 2, i == 0 ? 0 : 255);
    // More than 32 colours each, so that their optimized palettes are full ones.
    QImage rgb(8, 5, QImage::Format_RGB32);
    QImage argb(8, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The 40 pixels have 40 different colours, as x changes one channel and y another. The
            // second image does the same with a uniform alpha of 100, which calls for a format
            // that can store alpha.
            rgb.setPixel(x, y, qRgb(x * 30, y * 40, 5));
            argb.setPixel(x, y, qRgba(x * 30, 7, y * 40, 100));
        }
    }
    {
        QSprites::SuspendUndo suspend(&sprites);
        QSpritePalette *p256 = sprites.addPalette(full, NewPalette, 1, 1);
        QSpritePalette *p32 = sprites.addPalette(small, NewPalette, 1, 2);
        p256->setInfoDirect(QSubItem(1, 1), 256);
        p32->setInfoDirect(QSubItem(1, 2), 32);
        // Together these give one case for each format choice: 256 colours, 32 colours, true
        // colour without alpha, and true colour with alpha. The second image uses indexes 5 to 16,
        // which stay within its 32-colour palette.
        const QImage images[] = {indexedImage(4, 3, 0), indexedImage(4, 3, 5, 32), rgb, argb};
        QSpritePalette *pals[] = {p256, p32, p32, nullptr};
        for (int i = 0; i < 4; ++i) {
            QSprite *s = sprites.add();
            s->setInfoDirect({pals[i], 0, uint(i), 0, 0, 0});
            s->setImage(images[i], NoShare, false, Ignore, QSubItem());
        }
        // The copy goes in right behind sprite 0 and shares its image, so it becomes sprite 1 and
        // the others move up. This is why the expected lists have FormatNone in second place and
        // why node 1 links to 0.
        sprites.at(0)->duplicate();
    }
    QCOMPARE(sprites.count(), 5u);

    struct Expect { quint32 version; QList<int> formats; QList<int> depths; };
    // The order matters: 2.01 has to come first, because the 2.00 save converts the true-colour
    // sprites of the model for good. The other way round, the 2.01 file would get no 24-bit or
    // 32-bit PNG. The depth 5 belongs to the 32-colour sprite, since 2^5 = 32.
    const Expect cases[] = {
        {Sff::Version201, {Sff::FormatPng8, Sff::FormatNone, Sff::FormatLz5, Sff::FormatPng24, Sff::FormatPng32},
         {8, 8, 5, 24, 32}},
        {Sff::Version200, {Sff::FormatRle8, Sff::FormatNone, Sff::FormatLz5, Sff::FormatRle8, Sff::FormatRle8},
         {8, 8, 5, 8, 8}},
    };
    for (const Expect &e : cases) {
        const QString path = m_dir.filePath(QStringLiteral("choice-%1.sff").arg(e.version, 0, 16));
        // A save, not a copy: the version becomes the archive's.
        QVERIFY(sprites.toFile(path, e.version, false));
        QCOMPARE(sprites.version(), e.version);
        const QList<SpriteNodeView> nodes = spriteNodesOf(readAll(path));
        QList<int> formats, depths;
        for (const SpriteNodeView &n : nodes) {
            formats << n.format;
            depths << n.depth;
        }
        QCOMPARE(formats, e.formats);
        QCOMPARE(depths, e.depths);
        QCOMPARE(nodes.at(1).link, quint16(0));
        QCOMPARE(nodes.at(1).length, 0u);

        QSprites back(nullptr, 0, false);
        QVERIFY(back.fromFile(path, false));
        // The file is compared with the model as it is after the save. For 2.00 this means the
        // converted sprites, not the true-colour images put in at the start.
        compareSprites(sprites, back);
    }
    // The 2.00 save turned the true-colour sprites into 8-bit ones in place.
    QCOMPARE(sprites.at(3)->imageProperties().format, quint32(QImage::Format_Indexed8));
    QCOMPARE(sprites.at(4)->imageProperties().format, quint32(QImage::Format_Indexed8));

    // Version 1.01 reads back the same pixels and colours; as a copy, the
    // archive keeps its own version.
    const QString path101 = m_dir.filePath(QStringLiteral("choice-101.sff"));
    // By now the five sprites are indexed, two of them through the 2.00 save above, so the copy
    // needs no conversion.
    QVERIFY(sprites.toFile(path101, Sff::Version101, true));
    QCOMPARE(sprites.version(), uint(Sff::Version200));
    QSprites back(nullptr, 0, false);
    QVERIFY(back.fromFile(path101, false));
    QCOMPARE(back.version(), uint(Sff::Version101));
    compareSprites(sprites, back);
}

// A copy in another version leaves the archive as it was: its version, its
// sprites (no true-colour one is converted for a copy: the copy is refused),
// its name and its modified state.
void TestSff::copyKeepsArchive()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    fillModel(sprites);
    sprites.setVersion(Sff::Version201);
    // Set by hand, because fillModel works with undo suspended and the test needs a flag that is
    // known to be on. A copy must not clear it as a save would.
    sprites.setModified(true);
    const QString copy = m_dir.filePath(QStringLiteral("copy-101.sff"));
    QVERIFY(sprites.toFile(copy, Sff::Version101, true));
    QCOMPARE(sprites.version(), uint(Sff::Version201));
    QVERIFY(sprites.isModified());
    QVERIFY(sprites.fileName().isEmpty());
    QSprites back(nullptr, 0, false);
    QVERIFY(back.fromFile(copy, false));
    QCOMPARE(back.version(), uint(Sff::Version101));

    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 200, 30));
    {
        QSprites::SuspendUndo suspend(&sprites);
        // A true-colour sprite can't go into a 2.00 file unconverted, and a conversion would alter
        // the model. The copy below is therefore expected to fail with one message and to leave no
        // file.
        sprites.add()->setImage(rgb, NoShare, false, Ignore, QSubItem());
    }
    const QString refused = m_dir.filePath(QStringLiteral("copy-200.sff"));
    QVERIFY(!sprites.toFile(refused, Sff::Version200, true));
    QVERIFY(!QFile::exists(refused));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(sprites.version(), uint(Sff::Version201));
    QVERIFY(sprites.at(sprites.count() - 1)->imageProperties().format != quint32(QImage::Format_Indexed8));
}

void TestSff::unknownVersionNotWritten()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    fillModel(sprites);
    sprites.setVersion(Sff::Version200);
    const QString path = m_dir.filePath(QStringLiteral("unknown.sff"));
    // The unknown version is passed for this save, and the archive must keep its own. Further down
    // the archive itself holds an unknown version and 0 is passed, so the check has to look at the
    // version really used, not just at the argument.
    QVERIFY(!sprites.toFile(path, 0x03000000, false));
    QCOMPARE(sprites.version(), uint(Sff::Version200));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(prompt.shown.at(0).title, QStringLiteral("Sprite saving error"));

    sprites.setVersion(0x02000101);
    QVERIFY(!sprites.toFile(path, 0, false));
    QVERIFY(!QFile::exists(path));
}

// A save in another format keeps the re-encoded bytes in the store, unless it
// writes a copy.
void TestSff::reencodedBytesKeptUnlessCopy()
{
    ScriptedPrompt prompt;
    PaletteNode palette;
    palette.colours = coloursBytes(3, 255);
    const QByteArray png = pngOf(indexedImage(6, 5, 3));
    const QString path = m_dir.filePath(QStringLiteral("store.sff"));
    QVERIFY(writeAll(path, buildSff2(Sff::Version201, {palette},
                                     {{0, 0, 6, 5, 0, 0, 0, Sff::FormatPng8, 8, png, 0, 0}})));
    QSprites sprites(nullptr, 0, false);
    QVERIFY(sprites.fromFile(path, false));
    QStreamCache *store = sprites.store();
    // The pointer is fetched once and used after both saves, so the test relies on the store
    // changing the bytes of an existing entry instead of making a new one. An image record that
    // was replaced would have to be looked up again.
    QStreamCacheEntry *entry = sprites.at(0)->imageRecord()->entry;
    QCOMPARE(store->filterId(entry), int(QStreamCache::PngFilter));

    // As a copy, the PNG data is converted to RLE8 for the file alone. The normal save after it
    // also puts the RLE8 bytes into the store, which the changed filter id shows.
    QVERIFY(sprites.toFile(m_dir.filePath(QStringLiteral("store-copy.sff")), Sff::Version200, true));
    QCOMPARE(store->filterId(entry), int(QStreamCache::PngFilter));
    QVERIFY(sprites.toFile(m_dir.filePath(QStringLiteral("store-200.sff")), Sff::Version200, false));
    QCOMPARE(store->filterId(entry), int(QStreamCache::Rle8Filter));
    QCOMPARE(sprites.fileName(), m_dir.filePath(QStringLiteral("store-200.sff")));
    // The pixels decoded from the new bytes must still be those of the original image, or the
    // re-encoding would have damaged the archive in memory.
    QVERIFY(sprites.at(0)->imageRecord()->bytes(false) == rowsOf(indexedImage(6, 5, 3)));
    const QList<SpriteNodeView> nodes = spriteNodesOf(readAll(m_dir.filePath(QStringLiteral("store-200.sff"))));
    QVERIFY(spriteDataOf(readAll(m_dir.filePath(QStringLiteral("store-200.sff"))), nodes.at(0))
            == encodeRle8(indexedImage(6, 5, 3)));
}

// 2.00 files do not keep alpha: colour 0 is transparent, all others opaque.
void TestSff::alphaRuleOf200()
{
    ScriptedPrompt prompt;
    PaletteNode palette;
    // An alpha of 77 is neither 0 nor 255, so it shows whether the reader kept the stored value,
    // as for 2.01, or put its own in place, as for 2.00. In a 2.01 file even colour 0 keeps its
    // 77.
    palette.colours = coloursBytes(0, 77);
    const SpriteNode sprite{0, 0, 2, 2, 0, 0, 0, Sff::FormatRle8, 8, encodeRle8(indexedImage(2, 2, 0)), 0, 0};
    for (quint32 version : {quint32(Sff::Version200), quint32(Sff::Version201)}) {
        const QString path = m_dir.filePath(QStringLiteral("alpha.sff"));
        QVERIFY(writeAll(path, buildSff2(version, {palette}, {sprite})));
        QSprites sprites(nullptr, 0, false);
        QVERIFY(sprites.fromFile(path, false));
        const QRGBPal *colours = sprites.paletteAt(0)->colorData();
        QVERIFY(colours);
        if (version == Sff::Version200) {
            QCOMPARE(int((*colours)[0].alpha), 0);
            QCOMPARE(int((*colours)[1].alpha), 255);
            QCOMPARE(int((*colours)[255].alpha), 255);
        } else {
            QCOMPARE(int((*colours)[0].alpha), 77);
            QCOMPARE(int((*colours)[200].alpha), 77);
        }
        QCOMPARE(int((*colours)[5].red), 5);
    }
}

// A 2.00 archive of true-colour PNG sprites, as another engine writes them,
// is converted to indexed sprites when saved in its own version; reading that
// save and saving it again gives the same bytes, and the same pixels.
void TestSff::convertedSaveIsStable()
{
    ScriptedPrompt prompt;
    // Few colours, so that the conversion keeps every one and leaves most
    // palette entries unused.
    QImage argb(6, 5, QImage::Format_ARGB32);
    argb.fill(qRgba(0, 0, 0, 0));
    // Four opaque pixels with green 40, 80, 120 and 160 on a transparent ground make five colours;
    // the second image has two.
    for (int x = 1; x < 5; ++x)
        argb.setPixel(x, 2, qRgba(200, 40 * x, 10, 255));
    QImage rgb(3, 4, QImage::Format_RGB32);
    rgb.fill(qRgb(30, 60, 90));
    rgb.setPixel(2, 3, qRgb(250, 250, 0));
    const SpriteNode a{0, 0, 6, 5, 1, 2, 0, Sff::FormatPng32, 32, pngOf(argb), 0, 0};
    const SpriteNode b{0, 1, 3, 4, 0, 0, 0, Sff::FormatPng24, 24, pngOf(rgb), 0, 0};
    // The same image again: converted once, written as a link.
    const SpriteNode c{5, 0, 6, 5, 0, 0, 0, Sff::FormatPng32, 32, pngOf(argb), 0, 0};
    const QString source = m_dir.filePath(QStringLiteral("truecolour200.sff"));
    QVERIFY(writeAll(source, buildSff2(Sff::Version200, {}, {a, b, c})));

    QSprites original(nullptr, 0, false);
    QVERIFY(original.fromFile(source, false));
    QCOMPARE(original.at(0)->imageProperties().format, quint32(QImage::Format_ARGB32));
    const QString first = m_dir.filePath(QStringLiteral("converted-1.sff"));
    // Here the copy is in the archive's own version, and it is expected to succeed although the
    // sprites are true-colour. In copyKeepsArchive, a copy in another version is refused for the
    // same kind of sprite.
    QVERIFY(original.toFile(first, 0, true));
    QSprites converted(nullptr, 0, false);
    QVERIFY(converted.fromFile(first, false));
    QCOMPARE(converted.at(0)->imageProperties().format, quint32(QImage::Format_Indexed8));
    compareSprites(original, converted);
    const QString second = m_dir.filePath(QStringLiteral("converted-2.sff"));
    QVERIFY(converted.toFile(second, 0, true));
    // Reading the first save gives indexed sprites, so the second has nothing left to convert.
    // Equal bytes mean that palettes, order and links survive the trip unchanged.
    QCOMPARE(readAll(second), readAll(first));
    QCOMPARE(spriteNodesOf(readAll(first)).at(2).length, 0u);
}

// Two palettes of a version 2 file with equal colours but no link between them
// stay two: each is written back with its colours, and editing one leaves the
// other alone. Only a link of the file shares colours.
void TestSff::equalPalettesKeptApart()
{
    ScriptedPrompt prompt;
    PaletteNode first;
    first.colours = coloursBytes(3, 255);
    PaletteNode second = first;
    second.number = 2;
    // It has no colours, so it is written with length 0, and link 1 points to the second palette.
    // Any change to the second must therefore show in this one, and not in the first.
    PaletteNode linked;
    linked.number = 3;
    linked.link = 1;
    const SpriteNode sprite{0, 0, 2, 2, 0, 0, 0, Sff::FormatRle8, 8, encodeRle8(indexedImage(2, 2, 0)), 1, 0};
    const QString path = m_dir.filePath(QStringLiteral("equalpalettes.sff"));
    QVERIFY(writeAll(path, buildSff2(Sff::Version201, {first, second, linked}, {sprite})));

    QSprites sprites(nullptr, 0, false);
    QVERIFY(sprites.fromFile(path, false));
    QCOMPARE(sprites.paletteCount(), 3u);
    QSpritePalette *p0 = sprites.paletteAt(0);
    QSpritePalette *p1 = sprites.paletteAt(1);
    QSpritePalette *p2 = sprites.paletteAt(2);
    // The colour records are compared as pointers, because equal colours alone would not tell a
    // shared record from two separate ones.
    QVERIFY(p0->colorRecord() != p1->colorRecord());
    QCOMPARE(p2->colorRecord(), p1->colorRecord());
    QVERIFY(!p0->colorsAreShared());

    const QString out = m_dir.filePath(QStringLiteral("equalpalettes2.sff"));
    QVERIFY(sprites.toFile(out, 0, true));
    const QByteArray file = readAll(out);
    // The header keeps the start of the palette nodes at 44, and each takes 16 bytes. Thus 16 + 12
    // is the length of the second palette, 32 + 12 that of the third, and 32 + 6 the third one's
    // link.
    const char *nodes = file.constData() + Sff::readU32(file.constData() + 44);
    QCOMPARE(Sff::readU32(nodes + 16 + 12), quint32(Sff::PaletteBytes)); // the second keeps its colours
    QCOMPARE(Sff::readU32(nodes + 32 + 12), 0u);                         // the third stays a link
    QCOMPARE(Sff::readU16(nodes + 32 + 6), quint16(1));

    QVector<QRgb> edited = p1->colors();
    edited[4] = qRgb(1, 2, 3);
    p1->setColors(edited, Share);
    // The untouched palette still has the colour of shift 3 at index 4: red 4 + 3 = 7, green 4,
    // blue 255 - 4 = 251.
    QCOMPARE(p0->colors().at(4), qRgb(7, 4, 251));
    QCOMPARE(p2->colors().at(4), qRgb(1, 2, 3));
}

void TestSff::links101_data()
{
    QTest::addColumn<bool>("samePalette");
    QTest::newRow("same palette: link") << true;
    QTest::newRow("other palette: data") << false;
}

// A 1.01 link keeps the palette too: sprites sharing an image but not a
// palette are both written with data.
void TestSff::links101()
{
    QFETCH(bool, samePalette);
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    {
        QSprites::SuspendUndo suspend(&sprites);
        QRGBPal a, b;
        a[0].alpha = 0;
        b[0].alpha = 0;
        // One changed colour is enough to make the palettes differ, and with them the PCX files,
        // which end in their colours.
        b[3] = QRGBA(1, 2, 3);
        QSpritePalette *pa = sprites.addPalette(a, NewPalette, 0, 0);
        QSpritePalette *pb = sprites.addPalette(b, NewPalette, 0, 1);
        QSprite *first = sprites.add();
        first->setInfoDirect({pa, 5, 0, 0, 0, 0});
        first->setImage(indexedImage(4, 4, 0), NoShare, false, Ignore, QSubItem());
        first->duplicate();
        // The copy shares the image and has the same numbers as the first sprite. It is given
        // index 1, and in one of the two rows also the other palette; the image itself stays
        // shared in both.
        QSpriteInfo info = sprites.at(1)->info();
        info.index = 1;
        info.palette = samePalette ? pa : pb;
        sprites.at(1)->setInfoDirect(info);
    }
    const QString path = m_dir.filePath(QStringLiteral("links.sff"));
    QVERIFY(sprites.toFile(path, Sff::Version101, true));
    const QByteArray file = readAll(path);
    // The first subheader starts at 512, and its first four bytes give the position of the second.
    // From either start, the data length is at 4 and the same-palette byte at 18.
    const qsizetype second = Sff::readU32(file.constData() + 512);
    QCOMPARE(Sff::readU32(file.constData() + 512 + 4) > 0, true);
    // Length 0 means a link. It is expected exactly when the palettes agree, since a 1.01 link
    // can't name a palette of its own.
    QCOMPARE(Sff::readU32(file.constData() + second + 4) == 0, samePalette);
    QCOMPARE(int(file.at(second + 18)), samePalette ? 1 : 0);
    // The last subheader points at the end of the file.
    QCOMPARE(qsizetype(Sff::readU32(file.constData() + second)), file.size());

    QSprites back(nullptr, 0, false);
    QVERIFY(back.fromFile(path, false));
    compareSprites(sprites, back);
    // Only a link brings the image back shared: the PCX files differ in their palettes.
    QCOMPARE(back.at(1)->imageRecord() == back.at(0)->imageRecord(), samePalette);
}

// A sprite encoded for a 1.01 file on the previous sprite's palette leaves the
// colours out and keeps the 0x0C byte before them; the first keeps its colours.
void TestSff::previousPaletteLeftOut()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    // The two images differ in size and pixels, so neither can be written as a link to the other.
    // The second has to be encoded, which is where the colours can be left out.
    const QImage images[2] = {indexedImage(7, 3, 1), indexedImage(5, 6, 40)};
    {
        QSprites::SuspendUndo suspend(&sprites);
        QRGBPal colours;
        colours[2] = QRGBA(9, 8, 7);
        QSpritePalette *palette = sprites.addPalette(colours, NewPalette, 0, 0);
        for (int i = 0; i < 2; ++i) {
            QSprite *sprite = sprites.add();
            sprite->setInfoDirect({palette, 5, quint16(i), 0, 0, 0});
            sprite->setImage(images[i], NoShare, false, Ignore, QSubItem());
        }
    }
    const QString path = m_dir.filePath(QStringLiteral("previous.sff"));
    QVERIFY(sprites.toFile(path, Sff::Version101, true));
    const QByteArray file = readAll(path);
    const qsizetype second = Sff::readU32(file.constData() + 512);
    const qsizetype firstLength = Sff::readU32(file.constData() + 512 + 4);
    const qsizetype secondLength = Sff::readU32(file.constData() + second + 4);
    QCOMPARE(int(file.at(second + 18)), 1);
    QCOMPARE(firstLength, pcxOf(sprites.at(0)->image(Default)).size());
    // The full PCX ends with the 0x0C byte and three bytes for each of 256 colours. Just the
    // colours are dropped, so the data is shorter by exactly that amount, and the check below
    // finds 0x0C as its last byte.
    QCOMPARE(secondLength, pcxOf(sprites.at(1)->image(Default)).size() - Sff::PcxPaletteBytes);
    QCOMPARE(int(file.at(second + 32 + secondLength - 1)), 0x0C);

    QSprites back(nullptr, 0, false);
    QVERIFY(back.fromFile(path, false));
    compareSprites(sprites, back);
}

// Saved in 1.01 again, the PCX files read stay as they were, byte for byte,
// as long as they carry the sprite's palette; a sprite whose palette changed
// is encoded anew.
void TestSff::storedPcxCopiedIn101()
{
    ScriptedPrompt prompt;
    // The first two have the same colours, the third has its red shifted by 40. The second then
    // loses its colours and is marked as using the palette before, so reading gives three sprites
    // and two palettes.
    QByteArray pcx[3] = {pcxOf(indexedImage(5, 4, 2)), pcxOf(indexedImage(6, 3, 9)),
                         pcxOf(indexedImage(3, 3, 1, 256, 40))};
    for (QByteArray &file : pcx)
        file[12] = 72; // a resolution the encoder does not write
    pcx[1].chop(Sff::PcxPaletteBytes);
    const QString path = m_dir.filePath(QStringLiteral("copy101.sff"));
    QVERIFY(writeAll(path, buildSff1({{5, 0, 0, 0, 0, false, pcx[0]}, {5, 1, 0, 0, 0, true, pcx[1]},
                                      {5, 2, 0, 0, 0, false, pcx[2]}})));
    QSprites sprites(nullptr, 0, false);
    QVERIFY(sprites.fromFile(path, false));
    QCOMPARE(sprites.paletteCount(), 2u);

    // Follows the chain of subheaders and collects the data of each. The last one points to the
    // end of the file, where no further subheader fits, so the loop ends. An offset that does not
    // move forward ends it too, or it would run for ever.
    auto dataOf = [](const QByteArray &file) {
        QList<QByteArray> data;
        for (qsizetype pos = Sff::HeaderSize; pos + Sff::SubheaderSize <= file.size();) {
            const qsizetype next = Sff::readU32(file.constData() + pos);
            data.append(file.mid(pos + Sff::SubheaderSize, Sff::readU32(file.constData() + pos + 4)));
            if (next <= pos)
                break;
            pos = next;
        }
        return data;
    };
    const QString out = m_dir.filePath(QStringLiteral("copy101-2.sff"));
    QVERIFY(sprites.toFile(out, 0, true));
    QList<QByteArray> data = dataOf(readAll(out));
    QCOMPARE(data.size(), 3);
    QCOMPARE(data.at(0), pcx[0]);
    QCOMPARE(data.at(1), pcx[1]);
    QCOMPARE(data.at(2), pcx[2]);

    QVector<QRgb> colours = sprites.paletteAt(1)->colors();
    // The stored PCX of the third sprite now carries outdated colours, so copying it would bring
    // back the old ones. The first sprite uses the other palette and must still be copied
    // unchanged.
    colours[9] = qRgb(9, 9, 9);
    sprites.paletteAt(1)->setColors(colours, NoShare);
    QVERIFY(sprites.toFile(out, 0, true));
    data = dataOf(readAll(out));
    QCOMPARE(data.at(0), pcx[0]);
    QCOMPARE(int(data.at(2).at(12)), 0);
    QSprites back(nullptr, 0, false);
    QVERIFY(back.fromFile(out, false));
    compareSprites(sprites, back);
}

// Byte-equal PCX data comes back as one image record; version 2 then writes a link.
void TestSff::equalPcxShareOneRecord()
{
    ScriptedPrompt prompt;
    const QByteArray pcx = pcxOf(indexedImage(5, 4, 2));
    const QString path = m_dir.filePath(QStringLiteral("equal.sff"));
    // The first two sprites have the same PCX bytes but different numbers and axis. The third has
    // the same size and colours but other pixels, so it must get a record of its own.
    QVERIFY(writeAll(path, buildSff1({{1, 0, 0, 0, 0, false, pcx}, {1, 1, 3, 4, 0, false, pcx},
                                      {1, 2, 0, 0, 0, false, pcxOf(indexedImage(5, 4, 3))}})));
    QSprites sprites(nullptr, 0, false);
    QVERIFY(sprites.fromFile(path, false));
    QCOMPARE(sprites.count(), 3u);
    QVERIFY(sprites.at(0)->imageRecord() == sprites.at(1)->imageRecord());
    // Three sprites thus need two store entries, one of them used twice.
    QCOMPARE(sprites.at(0)->imageRecord()->refCount, 2);
    QVERIFY(sprites.at(2)->imageRecord() != sprites.at(0)->imageRecord());
    QCOMPARE(sprites.store()->entries().size(), 2);

    const QString out = m_dir.filePath(QStringLiteral("equal2.sff"));
    QVERIFY(sprites.toFile(out, Sff::Version201, false));
    const QList<SpriteNodeView> nodes = spriteNodesOf(readAll(out));
    QCOMPARE(nodes.at(1).format, quint8(Sff::FormatNone));
    QCOMPARE(nodes.at(1).length, 0u);
    QCOMPARE(nodes.at(1).link, quint16(0));
    // A link takes over the image, while the axis remains the sprite's own.
    QCOMPARE(nodes.at(1).x, qint16(3));
}

// The last subheader may give 0 as next offset: its declared length counts.
void TestSff::lastSubheaderWithoutNext()
{
    ScriptedPrompt prompt;
    const QImage image = indexedImage(6, 2, 9);
    Subheader last{2, 0, 0, 0, 0, false, pcxOf(image)};
    last.next = 0;
    const QString path = m_dir.filePath(QStringLiteral("last.sff"));
    // The 40 bytes after the last sprite belong to nothing. If the reader took the data up to the
    // end of the file, the stored PCX would be longer than the original and the comparison below
    // would fail.
    QVERIFY(writeAll(path, buildSff1({{1, 0, 0, 0, 0, false, pcxOf(indexedImage(3, 3, 1))}, last})
                               + QByteArray(40, '\x55')));
    QSprites sprites(nullptr, 0, false);
    QVERIFY(sprites.fromFile(path, false));
    QCOMPARE(sprites.count(), 2u);
    QVERIFY(sprites.store()->storedData(sprites.at(1)->imageRecord()->entry) == pcxOf(image));
    QImage expected = image;
    // The pixel has index 9 + 3 + 6 = 18, so its colour is (18, 18, 237).
    QCOMPARE(sprites.at(1)->image(Default).convertToFormat(QImage::Format_RGB32).pixel(3, 1),
             expected.convertToFormat(QImage::Format_RGB32).pixel(3, 1));
}

// In a character archive, sprites 0,0 and 9000,0 use palette 1,1 when it is
// already there; others bring their own.
void TestSff::characterPaletteReused()
{
    ScriptedPrompt prompt;
    const QString path = m_dir.filePath(QStringLiteral("char.sff"));
    // The PCX files have different shifts, so a colour shows which of them a palette came from.
    // The last one is marked as using the previous palette, and its own shift 80 must therefore
    // turn up nowhere.
    QVERIFY(writeAll(path, buildSff1({{9000, 0, 0, 0, 0, false, pcxOf(indexedImage(3, 3, 1, 256, 50))},
                                      {0, 0, 0, 0, 0, false, pcxOf(indexedImage(3, 3, 2, 256, 60))},
                                      {5, 0, 0, 0, 0, false, pcxOf(indexedImage(3, 3, 2, 256, 70))},
                                      {5, 1, 0, 0, 0, true, pcxOf(indexedImage(3, 3, 3, 256, 80))}})));
    QSprites sprites(nullptr, 0, false);
    QRGBPal act;
    act[1] = QRGBA(1, 1, 1);
    QSpritePalette *loaded = sprites.addPalette(act, NewPalette, 1, 1);
    // Reading adds to a palette that is already loaded instead of clearing it first; the count of
    // 2 below is this palette and the one of sprite 5,0.
    QVERIFY(sprites.fromFile(path, false));
    QCOMPARE(sprites.at(0)->palette(), loaded);
    QCOMPARE(sprites.at(1)->palette(), loaded);
    QVERIFY(sprites.at(2)->palette() != loaded);
    QCOMPARE(sprites.at(3)->palette(), sprites.at(2)->palette());
    QCOMPARE(sprites.paletteCount(), 2u);
    const QSpritePalette *own = sprites.at(2)->palette();
    QCOMPARE(own->itemGroup(), 5u);
    QCOMPARE(int((*own->colorData())[0].alpha), 0);
    // Entry 9 with shift 70 is (79, 9, 246), the colour in the PCX of sprite 5,0.
    QCOMPARE(QRgb((*own->colorData())[9].toQRgb()), QRgb(testTable(70).at(9)));

    // Without palette 1,1 the first such sprite makes it from its PCX.
    QSprites fresh(nullptr, 0, false);
    QVERIFY(fresh.fromFile(path, false));
    QCOMPARE(fresh.at(0)->palette()->subItem(), QSubItem(1, 1));
    QCOMPARE(fresh.at(1)->palette(), fresh.at(0)->palette());
    // The first sprite in the file, 9000,0, supplies the colours, with shift 50. Sprite 0,0 comes
    // later with shift 60, and its colours are not used.
    QCOMPARE(QRgb((*fresh.at(0)->palette()->colorData())[9].toQRgb()), QRgb(testTable(50).at(9)));
}

// Pixel values at or above a small palette's colour count take the first
// index of the same colour; the colour count itself is one of them.
void TestSff::foldsIndexesAtColourCount()
{
    ScriptedPrompt prompt;
    // The three pixels lie just below the colour count of 32, exactly on it and above it. The
    // middle one would be missed by a comparison that tests for greater instead of greater or
    // equal.
    QImage image(3, 1, QImage::Format_Indexed8);
    image.setColorTable(testTable(0));
    image.scanLine(0)[0] = 31;
    image.scanLine(0)[1] = 32;
    image.scanLine(0)[2] = 40;
    const QString path = m_dir.filePath(QStringLiteral("fold.sff"));
    QVERIFY(writeAll(path, buildSff1({{0, 0, 0, 0, 0, false, pcxOf(image)}})));

    QSprites sprites(nullptr, 0, false);
    QRGBPal colours;
    // From entry 32 on, the colour is (7, 0, 0), the same as entry 7. Indexes 32 and 40 must
    // therefore become 7, while 31 is in range and stays.
    for (int i = 0; i < 256; ++i)
        colours[i] = QRGBA(uchar(i < 32 ? i : 7), 0, 0);
    QSpritePalette *palette = sprites.addPalette(colours, NewPalette, 1, 1);
    palette->setInfoDirect(QSubItem(1, 1), 32);
    QVERIFY(sprites.fromFile(path, false));
    const QImage stored = sprites.at(0)->image(0);
    QCOMPARE(int(stored.constScanLine(0)[0]), 31);
    QCOMPARE(int(stored.constScanLine(0)[1]), 7);
    QCOMPARE(int(stored.constScanLine(0)[2]), 7);
    // The changed pixels no longer match the PCX data of the file, so they are kept as plain rows
    // without a filter.
    QCOMPARE(sprites.store()->filterId(sprites.at(0)->imageRecord()->entry), int(QStreamCache::NoFilter));
}

void TestSff::cancelledRead()
{
    REQUIRE_CORPUS();
    ScriptedPrompt prompt;
    for (const QString file : {QStringLiteral("kfm/kfm.sff"), QStringLiteral("catwalk/Sprite.sff")}) {
        QSprites sprites(nullptr, 0, false);
        fillModel(sprites);
        const QString before = modelState(sprites);
        uint reports = 0;
        uint total = 0;
        // The slot answers through the reference goOn, so it has to run directly inside the signal
        // call, as it does within one thread. The fifth report asks to stop, and the later check
        // for exactly 5 shows that no further report came.
        connect(&sprites, &QSprites::progress, this, [&](uint step, uint all, bool &goOn) {
            if (step == 0)
                total = all;
            if (++reports == 5)
                goOn = false;
        });
        QVERIFY(!sprites.fromFile(corpusPath(file), false));
        QCOMPARE(reports, 5u);
        // Proves that the read was stopped half-way: with five steps or fewer it could have been
        // finished by then. Both archive kinds are tried because 1.01 and 2.x files are laid out
        // differently.
        QVERIFY(total > 5);
        QCOMPARE(modelState(sprites), before);
    }
    QCOMPARE(prompt.shown.size(), 0);
}

// The file on disk stays as it was when a save is cancelled or fails.
void TestSff::cancelledOrFailedWriteKeepsFile()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    fillModel(sprites);
    // With five sprites a save has enough steps to be stopped at the third report.
    for (int i = 0; i < 4; ++i)
        sprites.at(0)->duplicate();
    const QString path = m_dir.filePath(QStringLiteral("keep.sff"));
    const QByteArray old("the old file");

    for (quint32 version : {quint32(Sff::Version101), quint32(Sff::Version200), quint32(Sff::Version201)}) {
        QVERIFY(writeAll(path, old));
        uint reports = 0;
        QMetaObject::Connection c = connect(&sprites, &QSprites::progress, this,
                                            [&](uint, uint, bool &goOn) { goOn = ++reports < 3; });
        QVERIFY(!sprites.toFile(path, version, false));
        // The slot refers to the counter of this pass, so it must be gone before the next one
        // starts. A connection left in place would also interfere with the later saves of the same
        // model.
        disconnect(c);
        QCOMPARE(reports, 3u);
        QVERIFY(readAll(path) == old);
    }
    // The pattern also matches longer names that begin with keep.sff, so a temporary file left
    // next to the target by a cancelled save would be counted.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("keep.sff*")}, QDir::Files).size(), 1);

    // A sprite that cannot be encoded: 2.00 data the decoder refuses, saved as 2.01.
    PaletteNode palette;
    palette.colours = coloursBytes(0, 255);
    const QString broken = m_dir.filePath(QStringLiteral("broken.sff"));
    // Two bytes of data stand for 3,600,000,000 pixels. Reading the file succeeds because it
    // doesn't decode the image; only the conversion to PNG has to, and there it fails.
    QVERIFY(writeAll(broken, buildSff2(Sff::Version200, {palette},
                                       {{0, 0, 60000, 60000, 0, 0, 0, Sff::FormatRle8, 8, QByteArray("\x41\x01"), 0, 0}})));
    QSprites unreadable(nullptr, 0, false);
    QVERIFY(unreadable.fromFile(broken, false));
    QVERIFY(writeAll(path, old));
    QVERIFY(!unreadable.toFile(path, Sff::Version201, false));
    QVERIFY(readAll(path) == old);
    QCOMPARE(prompt.shown.last().title, QStringLiteral("Sprite saving error"));
    QCOMPARE(prompt.shown.last().text,
             QStringLiteral("An error occurred when saving the sprite 0.\nCan't compress the image."));

    // A folder that cannot be written to.
    const QString nowhere = m_dir.filePath(QStringLiteral("no/such/folder/x.sff"));
    QVERIFY(!sprites.toFile(nowhere, Sff::Version201, false));
    QCOMPARE(prompt.shown.last().title, QStringLiteral("Sprite saving error"));
    QVERIFY(!QFile::exists(nowhere));
}

void TestSff::keepFileName()
{
    ScriptedPrompt prompt;
    const QString path = m_dir.filePath(QStringLiteral("named.sff"));
    QVERIFY(writeAll(path, buildSff1({{0, 0, 0, 0, 0, false, pcxOf(indexedImage(2, 2, 1))}})));
    QSprites sprites(nullptr, 0, false);
    sprites.setFileName(QStringLiteral("own.sff"));
    // With true the model keeps its name while it takes in the file; with false it takes the
    // file's path.
    QVERIFY(sprites.fromFile(path, true));
    QCOMPARE(sprites.fileName(), QStringLiteral("own.sff"));
    QVERIFY(sprites.fromFile(path, false));
    QCOMPARE(sprites.fileName(), path);

    // A copy keeps the name and the modified flag.
    sprites.at(0)->setOffsetX(4);
    QVERIFY(sprites.isModified());
    QVERIFY(sprites.toFile(m_dir.filePath(QStringLiteral("copy.sff")), 0, true));
    QCOMPARE(sprites.fileName(), path);
    QVERIFY(sprites.isModified());
    QVERIFY(sprites.toFile(m_dir.filePath(QStringLiteral("saved.sff")), 0, false));
    QCOMPARE(sprites.fileName(), m_dir.filePath(QStringLiteral("saved.sff")));
    QVERIFY(!sprites.isModified());
}

// Only a 1.01 file ties sprites to the previous palette, so only its save
// points out sprites that cannot get the character palette.
void TestSff::reorderNoticeOnly101()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    {
        QSprites::SuspendUndo suspend(&sprites);
        QRGBPal a, b;
        b[1] = QRGBA(9, 9, 9);
        QSpritePalette *own = sprites.addPalette(a, NewPalette, 2, 0);
        QSpritePalette *character = sprites.addPalette(b, NewPalette, 1, 1);
        // Sprites 1 and 3 use palette 1,1, but each follows a sprite on palette 2,0. Neither can
        // take its palette from the one before, and so both positions are expected in a single
        // notice.
        const QSubItem items[] = {{10, 0}, {10, 1}, {0, 0}, {11, 0}};
        QSpritePalette *pals[] = {own, character, own, character};
        for (int i = 0; i < 4; ++i) {
            QSprite *s = sprites.add();
            s->setInfoDirect({pals[i], items[i].group, items[i].index, 0, 0, 0});
            s->setImage(indexedImage(2, 2, i), NoShare, false, Ignore, QSubItem());
        }
    }
    QList<QList<uint>> notices;
    connect(&sprites, &QSprites::orderMustBeChanged, this, [&](QList<uint> positions) { notices << positions; });
    // These are copies, so the model is the same when the 1.01 save comes, and the notice can be
    // put down to the version alone.
    for (quint32 version : {quint32(Sff::Version201), quint32(Sff::Version200)})
        QVERIFY(sprites.toFile(m_dir.filePath(QStringLiteral("order.sff")), version, true));
    QVERIFY(notices.isEmpty());
    QVERIFY(sprites.toFile(m_dir.filePath(QStringLiteral("order.sff")), Sff::Version101, true));
    QCOMPARE(notices, QList<QList<uint>>({{1u, 3u}}));
}

// The test functions defined below are already declared in the class, so it makes no difference
// that the generated main function comes before them.
QTEST_MAIN(TestSff)
#include "tst_sff.moc"

void TestSff::saved101KeepsColours_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("character with portraits") << m_portraits;
    // Without the corpus, the row for the portrait archive remains, so the test still has
    // something to run on.
    if (!corpusAvailable())
        return;
    QDirIterator files(corpusPath(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Ignoring case also finds files that end in .SFF.
        if (QFileInfo(path).suffix().compare(QLatin1String("sff"), Qt::CaseInsensitive) != 0)
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Reads just the signature and the version after it. A file too short for both is left
        // out, and so is one that is 1.01 already, since saving it would convert nothing. The
        // signature itself is not compared.
        const QByteArray head = file.read(Sff::SignatureSize + 4);
        if (head.size() == Sff::SignatureSize + 4 && Sff::readU32(head.constData() + Sff::SignatureSize) != Sff::Version101)
            QTest::newRow(qPrintable(QDir(corpusPath()).relativeFilePath(path))) << path;
    }
}

namespace {

// Clears the alpha byte so that palettes are compared by their colours alone; a PCX palette has no
// alpha. The table is passed by value, so the caller's stays as it is.
QVector<QRgb> rgbOnly(QVector<QRgb> table)
{
    for (QRgb &colour : table)
        colour &= 0xFFFFFFu;
    return table;
}

} // namespace

// Saved as SFF 1.01 and read back, every indexed sprite shows the colours it
// had. The exception is a character's sprite 0,0 or 9000,0 whose own colours
// differ from the character palette: the question before the save names it,
// and it comes back with the body's colours. After the save, the archive
// shows what the file gives back.
void TestSff::saved101KeepsColours()
{
    QFETCH(QString, path);
    ScriptedPrompt prompt;
    // The answer has to be ready before canSave, which may ask whether to go on although some
    // sprites will lose their colours.
    prompt.answers << QUserPrompt::Yes;
    // The same file is read twice because the save changes the model it is called on. This one
    // stays as the record of how the sprites looked before.
    QSprites original(nullptr, 0, false);
    QVERIFY(original.fromFile(path, false));
    QSprites saved(nullptr, 0, false);
    QVERIFY(saved.fromFile(path, false));
    // Must come before toFile: this is the call that asks the question. Its text is taken from the
    // last message shown, or left empty if nothing was asked, in which case a sprite that loses
    // its colours fails the check below.
    QVERIFY(saved.canSave(Sff::Version101));
    const QString question = prompt.count(QStringLiteral("question")) > 0 ? prompt.shown.last().text : QString();
    const QString out = m_dir.filePath(QStringLiteral("as101-%1.sff").arg(QFileInfo(path).completeBaseName()));
    QVERIFY(saved.toFile(out, Sff::Version101, false));
    QSprites back(nullptr, 0, false);
    QVERIFY(back.fromFile(out, false));
    QCOMPARE(back.count(), original.count());

    const int zero = original.find(0, 0, 0);
    // The palette of sprite 0,0 serves as the character palette. An archive without that sprite
    // has no body palette, and then no sprite is expected to lose its colours.
    const QSpritePalette *body = zero >= 0 ? original.at(uint(zero))->palette() : nullptr;
    QStringList losing;
    for (uint i = 0; i < original.count(); ++i) {
        const QSprite *before = original.at(i);
        const QVector<QRgb> colours = shownRgb(before);
        // Sprites without such colours are not part of the comparison.
        if (colours.isEmpty())
            continue;
        const QString name = QStringLiteral("%1,%2").arg(before->itemGroup()).arg(before->itemIndex());
        QVector<QRgb> expected = colours;
        // For a sprite that shows the character palette, a difference in colour decides, not a
        // different palette object: a palette of its own with equal colours loses nothing and must
        // not be counted.
        if (QSprites::showsCharacterPalette(before) && body && before->palette()
            && rgbOnly(before->palette()->colors()) != rgbOnly(body->colors())) {
            losing << name;
            QVERIFY2(question.contains(QStringLiteral("%1 (palette %2,%3)")
                                           .arg(name)
                                           .arg(before->palette()->itemGroup())
                                           .arg(before->palette()->itemIndex())),
                     qPrintable(question));
            // The same pixels looked up in the body's colours, which is how the sprite must look
            // when read back.
            expected = shownRgb(before, body->colors());
        }
        QVERIFY2(shownRgb(back.at(i)) == expected, qPrintable(QStringLiteral("sprite %1 (%2)").arg(i).arg(name)));
        // The archive after the save shows each sprite as the file does.
        QVERIFY2(shownRgb(saved.at(i)) == shownRgb(back.at(i)), qPrintable(QStringLiteral("saved sprite %1").arg(i)));
    }
    if (path == m_portraits) {
        // The other portrait in this archive keeps its palette, so exactly one name may be listed.
        QCOMPARE(losing, QStringList({"9000,0"}));
        // The file holds the body's palette and the large portrait's.
        QCOMPARE(back.paletteCount(), 2u);
    }
    QCOMPARE(prompt.count(QStringLiteral("critical")), 0);
}
