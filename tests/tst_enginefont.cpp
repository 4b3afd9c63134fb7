/*
 * Checks the conversion of a version 1 engine font into a definitions text and a version 2 sprite
 * archive. Small fonts are built in memory, or real ones are taken from the corpus, and go through
 * EngineFont for the parsing rules or through loadEngineFont for the whole way into QDefinitions
 * and QSprites. For the saved archive the expected result is worked out separately: engineBanks
 * makes the colours from the original table, readSavedFont takes the written file apart, and the
 * two are compared pixel by pixel in each bank. Font files are written under the fixture's folder,
 * so the model is started before the first test and stopped after the last.
 */
#include "modelfolderfixture.h"
#include "qmodelstartup.h"
#include "enginefont.h"

#include "enginetext/qdefinitions.h"
#include "qproject.h"
#include "sprites/qsprites.h"
#include "text/qsyntaxformats.h"
#include "core/qtextcodeclist.h"
#include "text/qtextelementreg.h"
#include "scriptedprompt.h"
#include "imaging/spritecodecs.h"
#include "testpaths.h"

#include <memory>
#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// Reads four bytes, lowest first, by starting at the highest: 40 00 00 00 gives 64. All four must
// lie inside the array. The value is built unsigned and turned signed at the end, so FF FF FF FF
// gives -1.
qint32 peek32(const QByteArray &file, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(file.at(at + i));
    return qint32(v);
}

// The reverse of peek32, used to build headers and to spoil single fields of them. The array must
// already reach four bytes past the position. Shifting the unsigned value keeps negative numbers
// well defined: -1 is written as four FF bytes.
void poke32(QByteArray &file, int at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = char((quint32(value) >> (8 * i)) & 0xFF);
}

// The image as the program's own PCX encoder writes it, to be placed in a font file. The buffer
// writes straight into the returned array.
QByteArray pcxBytes(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    encodePcx(image, &buffer);
    return out;
}

// 12 x 3 pixels, value 240 + column, so that a 16-colour font maps each
// pixel to its column; colour i of the table is (i, 255 - i, i / 2).
QImage fontImage()
{
    // Twelve columns give the values 240 to 251, all among the last 16 entries, the part of the
    // table that changes from bank to bank with 16 colours. A pixel's value thus also tells which
    // column it came from.
    QImage image(12, 3, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, i / 2));
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = uchar(240 + x);
    }
    return image;
}

// Header, then the image, then the text, as the engine's tools write them.
QByteArray makeFont(const QByteArray &text, const QByteArray &image)
{
    // Eleven letters and the literal's closing 0 make the 12 bytes of the signature;
    // malformedHeaders_data spoils that last byte on purpose.
    QByteArray file("ElecbyteFnt", 12);
    file.resize(64, '\0');
    poke32(file, 12, 0x00010000);
    // The image starts right behind the 64 byte header and the text right behind the image. Fields
    // 16 and 20 are the image's offset and size, 24 and 28 those of the text; the tests of bad
    // headers overwrite these same positions.
    poke32(file, 16, 64);
    poke32(file, 20, qint32(image.size()));
    poke32(file, 24, qint32(64 + image.size()));
    poke32(file, 28, qint32(text.size()));
    return file + image + text;
}

// Size gives two rows although the image has three, and the map lists b before a, so tests can see
// both the row limit and the sorting by code. The byte E9 is the character 233 in Latin-1.
const QByteArray sampleText = "; sample\r\n[Def]\r\nSize = 3,2\r\nSpacing = 1,0\r\nColors = 16\r\n"
                              "Offset = 0,-1\r\nType = Variable\r\n[Map]\r\nb 4 3\r\na 0 3\r\n\xE9 8 4\r\n";

// "code:start+width" for each entry in map order.
QString mapText(const QMap<int, EngineFontCell> &map)
{
    // QMap runs through its keys in ascending order, so the order of the lines in the font is
    // lost: sampleText gives "97:0+3 98:4+3 233:8+4".
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << QStringLiteral("%1:%2+%3").arg(it.key()).arg(it.value().start).arg(it.value().width);
    return parts.join(u' ');
}

// The font image of a font file, decoded straight from the header's numbers.
QImage imageOf(const QByteArray &file)
{
    // For well-formed files: the offset and size are used as they stand. It passes by EngineFont,
    // so a test can take its expected pixels from here.
    return decodePcx(file.mid(peek32(file, 16), peek32(file, 20)));
}


// ---- the engine's rules, written apart from the converter and the archive ----

// The colour banks the engine makes of a version 1 font's colour table: each
// is the table with its last c entries (c: the colour count rounded up to a
// multiple of 16, at most 255) replaced by the c entries that end c * j
// entries before the table's end; 255 / c banks.
QList<QVector<QRgb>> engineBanks(const QVector<QRgb> &table, int colours)
{
    // With 16 colours c is 16 and there are 15 banks; bank 1 is entries 0 to 239 followed by 224
    // to 239. With 100, c is 112, and bank 1 takes entries 32 to 143 for its tail. With 256, the
    // limit of 255 keeps entry 0 out of the replaced part and leaves one bank.
    const int c = std::min(255, (colours + 15) / 16 * 16);
    QList<QVector<QRgb>> banks;
    for (int j = 0; j < 255 / c; ++j) {
        QVector<QRgb> bank = table.mid(0, 256 - c);
        bank += table.mid(256 - c * (j + 1), c);
        banks.append(bank);
    }
    return banks;
}

// What the engine shows for a pixel value: nothing for 0, else the colour.
QRgb shownColour(const QVector<QRgb> &palette, int value)
{
    // Alpha is set to full here because the tables compared come from different sources and need
    // not agree in it. A value past the end of the palette gives opaque black, while 0 gives
    // nothing whatever entry 0 holds.
    return value == 0 ? 0u : (palette.value(value) | 0xFF000000u);
}

quint16 u16At(const QByteArray &b, qint64 at)
{
    // Lowest byte first. A position past the end of the file reads as 0 instead of failing, so a
    // file cut short shows up as wrong counts or sizes.
    return at + 2 <= b.size() ? quint16(uchar(b.at(at)) | (uchar(b.at(at + 1)) << 8)) : 0;
}

quint32 u32At(const QByteArray &b, qint64 at)
{
    // Put together from two 16-bit reads, the low half first; 0 when fewer than four bytes are
    // left.
    return at + 4 <= b.size() ? quint32(u16At(b, at)) | (quint32(u16At(b, at + 2)) << 16) : 0;
}

// A version 2 sprite file as the engine reads a font from it: the glyph of a
// character is the sprite of group 0 whose number is its code, bank j draws
// with palette 0,j. A palette's colours count, and a sprite's depth, tell
// whether the engine takes a bank's palette for it at all.
struct SavedFont
{
    // One sprite as its node describes it. The size always comes from the sprite's own node, even
    // where the pixels are shared with another sprite.
    struct Glyph
    {
        QSize size;
        QPoint axis;
        int depth = 0;
        QByteArray pixels; // one byte a pixel, rows from the top
    };
    QMap<int, Glyph> glyphs;
    QMap<int, QVector<QRgb>> palettes;
    // Kept apart from the table: a linked palette has the colours of another one but a count in
    // its own node, and that count is what the tests compare with 256.
    QMap<int, int> paletteColours;
    QString error; // empty when the whole file was read
};

// The run-length packing of 8-bit sprites: 01nnnnnn v is n pixels of v, any
// other byte one pixel of its value.
QByteArray unpackRle8(const QByteArray &packed, int size)
{
    // For example 43 05 09 gives 5 5 5 9: 43 is a run of three. Pixel values from 40 to 7F can't
    // stand alone, as they would read as runs. A run missing its value gives zeros, and the last
    // run isn't cut at the wanted size, so a wrong length is left for the caller to see.
    QByteArray out;
    for (qsizetype i = 0; i < packed.size() && out.size() < size;) {
        const uchar b = uchar(packed.at(i++));
        if ((b & 0xC0) == 0x40) {
            const char value = i < packed.size() ? packed.at(i++) : '\0';
            out.append(qsizetype(b & 0x3F), value);
        } else {
            out.append(char(b));
        }
    }
    return out;
}

// Reads the palettes, then the sprites. Links name a position in the file, so both lists are kept
// in full while reading, although just group 0 ends up in the result. On a failure the error is
// set and what was read so far is returned, so callers check the error first.
SavedFont readSavedFont(const QByteArray &file)
{
    SavedFont font;
    // The signature is 12 bytes long with its closing 0, and the version follows at 12. The length
    // is passed because a plain C string would end before that 0.
    if (!file.startsWith(QByteArray("ElecbyteSpr\0", 12)) || u32At(file, 12) != 0x02000000u) {
        font.error = QStringLiteral("not a version 2.00 sprite file");
        return font;
    }
    const quint32 spriteNodes = u32At(file, 36);
    const quint32 spriteCount = u32At(file, 40);
    const quint32 paletteNodes = u32At(file, 44);
    const quint32 paletteCount = u32At(file, 48);
    // There are two data blocks. Palettes are taken from the first; bit 0 of a sprite's flags
    // decides which of the two its offset counts from.
    const quint32 ldata = u32At(file, 52);
    const quint32 tdata = u32At(file, 60);

    // Every palette in file order, whatever its group, so that a link's number finds the right
    // one.
    QList<QVector<QRgb>> colours;
    for (quint32 i = 0; i < paletteCount; ++i) {
        const qint64 node = paletteNodes + 16 * qint64(i);
        const int group = u16At(file, node);
        const int number = u16At(file, node + 2);
        const int count = u16At(file, node + 4);
        const int link = u16At(file, node + 6);
        const quint32 offset = u32At(file, node + 8);
        const quint32 length = u32At(file, node + 12);
        QVector<QRgb> table;
        // No data of its own means the palette shares the table of the one it links to. A link to
        // a palette not yet read gives an empty table.
        if (length == 0) {
            table = colours.value(link);
        } else {
            // Each colour takes four bytes, of which the first three are red, green and blue. The
            // fourth is left out; shownColour sets the alpha itself.
            for (int c = 0; c < count; ++c) {
                const qint64 at = qint64(ldata) + offset + 4 * c;
                table.append(qRgb(uchar(file.at(at)), uchar(file.at(at + 1)), uchar(file.at(at + 2))));
            }
        }
        colours.append(table);
        if (group == 0) {
            font.palettes.insert(number, table);
            font.paletteColours.insert(number, count);
        }
    }

    // The pixels of each sprite read so far, indexed by its position in the file, for the links
    // below.
    QList<QByteArray> pixels;
    for (quint32 i = 0; i < spriteCount; ++i) {
        const qint64 node = spriteNodes + 28 * qint64(i);
        SavedFont::Glyph glyph;
        const int group = u16At(file, node);
        const int number = u16At(file, node + 2);
        glyph.size = QSize(u16At(file, node + 4), u16At(file, node + 6));
        // The axis is signed, unlike the size: FFFF stands for -1, not 65535.
        glyph.axis = QPoint(qint16(u16At(file, node + 8)), qint16(u16At(file, node + 10)));
        const int link = u16At(file, node + 12);
        const int format = uchar(file.at(node + 14));
        glyph.depth = uchar(file.at(node + 15));
        const quint32 offset = u32At(file, node + 16);
        const quint32 length = u32At(file, node + 20);
        const quint16 flags = u16At(file, node + 26);
        // Format 1 is a link: the sprite has no pixels of its own and takes those of the sprite at
        // that position.
        if (format == 1) {
            glyph.pixels = pixels.value(link);
        } else if (format == 2) {
            // The four bytes ahead of the packed pixels are skipped; the wanted size is worked out
            // from the node's width and height instead.
            const QByteArray data = file.mid(qint64((flags & 1) ? tdata : ldata) + offset, length);
            glyph.pixels = unpackRle8(data.mid(4), glyph.size.width() * glyph.size.height());
        } else {
            // Formats other than a link and the run-length one end the reading, so a sprite saved
            // in another packing fails the test with its number and format.
            font.error = QStringLiteral("sprite %1 has format %2").arg(i).arg(format);
            return font;
        }
        // Done for sprites outside group 0 too: leaving one out would shift the later positions
        // and make links point to the wrong pixels.
        pixels.append(glyph.pixels);
        if (group == 0)
            font.glyphs.insert(number, glyph);
    }
    return font;
}

// The map of a variable-width font's text, for texts of one section per
// line: "code:start+width" in the order of the lines.
QStringList variableCells(const QByteArray &text)
{
    // Reads a map separately from EngineFont, so a fault in one isn't repeated in the other. "0x5B
    // 8 2" becomes "91:8+2". Unlike mapText it keeps the order of the lines.
    QStringList cells;
    bool inMap = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        // A line that starts with a bracket is always a header here, so a font has to write the
        // character '[' as 0x5B.
        if (line.startsWith('[')) {
            inMap = line.toLower() == "[map]";
            continue;
        }
        if (!inMap || line.isEmpty() || line.startsWith(';'))
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        // The length check keeps a plain "0x" from being read as a number without digits. The cast
        // to uchar makes the byte E9 give 233 rather than a negative code.
        const int code = parts.at(0).size() > 2 && parts.at(0).toLower().startsWith("0x")
            ? parts.at(0).mid(2).toInt(nullptr, 16)
            : uchar(parts.at(0).at(0));
        cells << QStringLiteral("%1:%2+%3").arg(code).arg(parts.value(1).toInt()).arg(parts.value(2).toInt());
    }
    return cells;
}

// A made font image of 24 x 4 pixels: colour e of the table is
// (e, 255 - e, 7e mod 256), all different, or with plainTail, the same from
// entry 32 on; the pixels repeat background (0), values among the last 16
// entries and values below them.
QImage madeFontImage(bool plainTail)
{
    // Includes both sides of the line between fixed and changing entries: 239 and 240 for 16
    // colours, as well as 0, which must stay transparent, and 1 and 255, the ends of the replaced
    // part for 256 colours.
    static const uchar values[] = {0, 255, 0, 254, 7, 241, 0, 128, 240, 1, 239, 0, 16, 200, 250, 0, 248};
    QImage image(24, 4, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int e = 0; e < 256; ++e)
        table.append(plainTail && e >= 32 ? qRgb(9, 9, 9) : qRgb(e, 255 - e, (7 * e) % 256));
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        // There are 17 values and each row starts five further on, so neighbouring rows and glyphs
        // differ: row 0 starts with 0 and row 1 with 241. A glyph cut from the wrong place is then
        // noticed.
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = values[(x + 5 * y) % sizeof(values)];
    }
    return image;
}

} // namespace

class TestEngineFont : public QObject, private ModelFolderFixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Makes the pointer type known to the meta-type system, which a queued signal or a
        // QSignalSpy needs to carry it as an argument.
        qRegisterMetaType<QProject *>();
        startModel();
    }

    void cleanupTestCase()
    {
        stopModel();
    }

    // Each row pairs the characters with the cells by position, so both lists must have the same
    // length; corpusFonts checks that before it uses them.
    void corpusFonts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<int>("glyphs");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<QString>("cells"); // "start+width" of each of the characters
        QTest::addColumn<int>("rows");

        // M is 5 pixels wide although the size says 3: in a variable font the width comes from the
        // map, and the size written to the definition is just the font's own value.
        QTest::newRow("f-4x6") << "fonts/f-4x6.fnt"
                               << "[FNT v2]\nfntversion = 2,00\nname = \"f-4x6\"\n\n[Def]\ntype = Bitmap\n"
                                  "size = 3,6\nspacing = 1,0\noffset = 0,-1\nfile = f-4x6.sff\n"
                               << 94 << "0AM[;\"?" << "108+3 0+3 48+5 216+3 244+3 248+3 276+3" << 6;
        QTest::newRow("num1") << "fonts/num1.fnt"
                              << "[FNT v2]\nfntversion = 2,00\nname = \"num1\"\n\n[Def]\ntype = Bitmap\n"
                                 "size = 9,13\nspacing = 1,1\noffset = 0,0\nfile = num1.sff\n"
                              << 11 << "09o" << "0+9 90+9 100+14" << 13;
    }

    void corpusFonts()
    {
        REQUIRE_CORPUS();
        QFETCH(QString, file);
        QFETCH(QString, definition);
        QFETCH(int, glyphs);
        QFETCH(QString, characters);
        QFETCH(QString, cells);
        QFETCH(int, rows);

        const QString fontPath = corpusPath(file);
        const QByteArray bytes = readAll(fontPath);
        QVERIFY(!bytes.isEmpty());
        // The expected pixels and colours come from the file itself, not from the converter under
        // test.
        const QImage source = imageOf(bytes);
        QCOMPARE(source.format(), QImage::Format_Indexed8);
        QCOMPARE(source.colorCount(), 256);

        // Made before the load, so that a message box would be recorded here; the load is expected
        // to show none.
        ScriptedPrompt prompt;
        QProject project;
        QDefinitions def(&project);
        QSprites sprites(&project, 0, false);
        QSignalSpy typed(&def, &QDefinitions::typeChanged);
        QVERIFY(loadEngineFont(fontPath, &def, &sprites));
        QVERIFY(prompt.shown.isEmpty());

        QCOMPARE(def.text(), definition);
        QCOMPARE(def.kind(), Font);
        QCOMPARE(typed.count(), 1);
        // The text was made by the conversion, so it counts as changed; the same holds for the
        // sprites below.
        QVERIFY(def.isModified());
        DefFileNames names;
        def.getFiles(names);
        QCOMPARE(names.spriteFile, QFileInfo(fontPath).completeBaseName() + QStringLiteral(".sff"));

        // A sprite model that was never loaded has version 0x02000100, as failuresChangeNothing
        // checks, so this value shows that the load set it.
        QCOMPARE(sprites.version(), 0x02000000u);
        // The conversion leaves no step to undo, and the suspend counter is back at 0, as it must
        // be for later edits to be recorded.
        QCOMPARE(sprites.undoStack()->count(), 0);
        QCOMPARE(sprites.undoSuspend, 0u);
        QVERIFY(sprites.isModified());

        // Both fonts use 16 colours: 15 banks, the table with its last 16
        // entries taken from further down for each bank after the first.
        QCOMPARE(sprites.paletteCount(), 15u);
        for (uint j = 0; j < sprites.paletteCount(); ++j) {
            const QSpritePalette *palette = sprites.paletteAt(j);
            QCOMPARE(palette->itemGroup(), 0u);
            QCOMPARE(palette->itemIndex(), j);
            QCOMPARE(int(palette->colorCount()), 256);
            const QVector<QRgb> colours = palette->colors();
            for (int i = 0; i < 256; ++i) {
                // The first 240 entries are the same in all banks. For the rest bank j looks 16 *
                // j lower: entry 250 of bank 1 is entry 234 of the source, and entry 240 of bank
                // 14 is entry 16. Entry 0 alone is transparent.
                const QRgb c = source.color(i < 240 ? i : i - int(16 * j));
                QCOMPARE(colours.at(i), qRgba(qRed(c), qGreen(c), qBlue(c), i == 0 ? 0 : 255));
            }
        }

        QCOMPARE(int(sprites.count()), glyphs);
        // Strictly ascending, so the sprites are sorted by character code and no code comes twice.
        for (uint p = 1; p < sprites.count(); ++p)
            QVERIFY(sprites.at(p - 1)->itemIndex() < sprites.at(p)->itemIndex());
        const QStringList cellList = cells.split(u' ');
        QCOMPARE(cellList.size(), characters.size());
        for (int c = 0; c < characters.size(); ++c) {
            const int position = sprites.find(0, 0, characters.at(c).unicode());
            QVERIFY2(position >= 0, qPrintable(characters.mid(c, 1)));
            const QSprite *sprite = sprites.at(uint(position));
            QCOMPARE(sprite->palette(), sprites.paletteAt(0));
            QCOMPARE(sprite->offset(), QPoint(0, 0));
            const int start = cellList.at(c).section(u'+', 0, 0).toInt();
            const int width = cellList.at(c).section(u'+', 1, 1).toInt();
            const QImage image = sprite->image(0);
            QCOMPARE(image.format(), QImage::Format_Indexed8);
            QCOMPARE(image.size(), QSize(width, rows));
            for (int y = 0; y < rows; ++y) {
                // The pixel values are compared as they are: the conversion must not renumber
                // them, since the banks replace colours at fixed positions in the table.
                for (int x = 0; x < width; ++x)
                    QCOMPARE(image.pixelIndex(x, y), source.pixelIndex(start + x, y));
            }
        }
    }

    void savedFontsDrawAsTheEngineDrawsTheOriginal_data()
    {
        QTest::addColumn<QString>("corpusFile"); // empty for a made font
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("colours");
        QTest::addColumn<QString>("cells"); // "code:start+width", empty to read the font's map
        QTest::addColumn<bool>("plainTail");

        QTest::newRow("corpus num1") << "fonts/num1.fnt" << QByteArray() << 16 << QString() << false;
        QTest::newRow("corpus f-4x6") << "fonts/f-4x6.fnt" << QByteArray() << 16 << QString() << false;

        // Six letters of width 4 fill the 24 columns exactly. A fixed font has no cells in its
        // map, so the starts expected are the letter's position times 4.
        const QByteArray fixedMap = "[Map]\nA\nB\nC\nD\nE\nF\n";
        const QString fixedCells = QStringLiteral("65:0+4 66:4+4 67:8+4 68:12+4 69:16+4 70:20+4");
        // The cells lie side by side and cover columns 0 to 23 once each, the last one ending at
        // the right edge. '[' is written as 0x5B because a bare bracket would begin a header.
        const QByteArray variableMap = "[Map]\nA 0 3\nB 3 5\n0x5B 8 2\nz 10 7\n\xE9 17 7\n";
        const QString variableCells = QStringLiteral("65:0+3 66:3+5 91:8+2 122:10+7 233:17+7");
        // One count for each case of the rounding: 1 becomes 16 and gives 15 banks, 16 stays, 100
        // becomes 112 with two banks, and 256 is limited to 255 with one.
        for (int colours : {1, 16, 100, 256}) {
            const QByteArray def = "; made\n[Def]\nSize = 4,4\nSpacing = 1,1\nColors = " + QByteArray::number(colours)
                + "\nOffset = 0,0\n";
            QTest::addRow("%d colours, fixed", colours)
                << QString() << def + "Type = Fixed\n" + fixedMap << colours << fixedCells << false;
            QTest::addRow("%d colours, variable", colours)
                << QString() << def + "Type = Variable\n" + variableMap << colours << variableCells << false;
        }
        // Palettes whose colours repeat from entry 32 on still colour every
        // pixel value, 255 among them.
        QTest::newRow("16 colours, one colour from entry 32")
            << QString() << "[Def]\nSize = 4,4\nColors = 16\nType = Variable\n" + variableMap << 16 << variableCells
            << true;
    }

    void savedFontsDrawAsTheEngineDrawsTheOriginal()
    {
        QFETCH(QString, corpusFile);
        QFETCH(QByteArray, text);
        QFETCH(int, colours);
        QFETCH(QString, cells);
        QFETCH(bool, plainTail);

        QString fontPath;
        QByteArray bytes;
        if (corpusFile.isEmpty()) {
            fontPath = path(QStringLiteral("made.fnt"));
            bytes = makeFont(text, pcxBytes(madeFontImage(plainTail)));
            QVERIFY(writeAll(fontPath, bytes));
        } else {
            REQUIRE_CORPUS();
            fontPath = corpusPath(corpusFile);
            bytes = readAll(fontPath);
            // For corpus fonts the text is cut out by the header's numbers, so that the map can be
            // read from it below.
            text = bytes.mid(peek32(bytes, 24), peek32(bytes, 28));
        }
        const QStringList cellList =
            cells.isEmpty() ? variableCells(text) : cells.split(u' ', Qt::SkipEmptyParts);
        QVERIFY(!cellList.isEmpty());
        const QImage source = imageOf(bytes);
        QCOMPARE(source.format(), QImage::Format_Indexed8);
        // The expected colours, from the source table and the count of the test row. Nothing in
        // them depends on the converter.
        const QList<QVector<QRgb>> banks = engineBanks(source.colorTable(), colours);

        ScriptedPrompt prompt;
        QProject project;
        QDefinitions def(&project);
        QSprites sprites(&project, 0, false);
        // From here the font goes the whole way: converted into the models, written as an archive,
        // then taken apart by readSavedFont, which shares no code with the archive's own reader.
        QVERIFY(loadEngineFont(fontPath, &def, &sprites));
        const QString sffPath = path(QStringLiteral("saved.sff"));
        QVERIFY(sprites.toFile(sffPath, 0, false));
        QVERIFY(prompt.shown.isEmpty());

        const SavedFont saved = readSavedFont(readAll(sffPath));
        QVERIFY2(saved.error.isEmpty(), qPrintable(saved.error));
        // The same banks, each a palette the engine takes for 8-bit glyphs.
        QCOMPARE(saved.palettes.size(), banks.size());
        for (int j = 0; j < banks.size(); ++j) {
            QVERIFY(saved.palettes.contains(j));
            // All 256 colours must be counted, not just the 16 of a bank: the glyphs are 8 bits
            // deep and use values up to 255.
            QCOMPARE(saved.paletteColours.value(j), 256);
        }
        QCOMPARE(saved.glyphs.size(), cellList.size());
        for (const QString &cell : cellList) {
            const int code = cell.section(u':', 0, 0).toInt();
            const int start = cell.section(u':', 1).section(u'+', 0, 0).toInt();
            const int width = cell.section(u'+', 1).toInt();
            QVERIFY2(saved.glyphs.contains(code), qPrintable(cell));
            const SavedFont::Glyph &glyph = saved.glyphs[code];
            QCOMPARE(glyph.size, QSize(width, source.height()));
            QCOMPARE(glyph.axis, QPoint(0, 0));
            QCOMPARE(glyph.depth, 8);
            QCOMPARE(glyph.pixels.size(), width * source.height());
            // Each bank is tried on each glyph. A glyph that is right in bank 0 can still be wrong
            // in another, when the tail of that palette was shifted by the wrong amount.
            for (int j = 0; j < banks.size(); ++j) {
                const QVector<QRgb> &palette = saved.palettes[j];
                for (int y = 0; y < source.height(); ++y) {
                    for (int x = 0; x < width; ++x) {
                        // With 16 colours, a pixel of 250 in bank 1 is shown in the colour of
                        // source entry 234. Colours are compared here, not values, because they
                        // are what ends up on the screen.
                        const QRgb engine = shownColour(banks.at(j), source.pixelIndex(start + x, y));
                        const QRgb shown = shownColour(palette, uchar(glyph.pixels.at(y * width + x)));
                        // Compared by hand rather than with QCOMPARE so that the message can name
                        // the character, bank and pixel; QFAIL then leaves the test.
                        if (shown != engine) {
                            QFAIL(qPrintable(QStringLiteral("character %1, bank %2, pixel %3,%4: %5 in place of %6")
                                                 .arg(code).arg(j).arg(x).arg(y)
                                                 .arg(shown, 8, 16, QLatin1Char('0'))
                                                 .arg(engine, 8, 16, QLatin1Char('0'))));
                        }
                    }
                }
            }
        }

        // The archive reads back with the same glyphs, and the sprites the
        // editor shows colour them as the engine does.
        QProject other;
        // A second project and model, so nothing of the first conversion can stand in for what the
        // file lacks.
        QSprites reread(&other, 0, false);
        QVERIFY(reread.fromFile(sffPath, false));
        QCOMPARE(reread.paletteCount(), uint(banks.size()));
        for (uint p = 0; p < reread.count(); ++p) {
            const QImage shownImage = reread.at(p)->image(Remapped);
            const QImage converted = sprites.at(p)->image(Remapped);
            QCOMPARE(shownImage.size(), converted.size());
            for (int y = 0; y < converted.height(); ++y) {
                for (int x = 0; x < converted.width(); ++x) {
                    const int value = converted.pixelIndex(x, y);
                    QCOMPARE(shownImage.pixelIndex(x, y), value);
                    const QRgb expected = shownColour(banks.at(0), value);
                    // Value 0 is left out of the colour comparison because its entry keeps a
                    // colour of its own that is never seen; the next line checks that its alpha is
                    // 0.
                    QCOMPARE(value == 0 ? 0u : converted.color(value), expected);
                    QCOMPARE(qAlpha(converted.color(value)), value == 0 ? 0 : 255);
                }
            }
        }
    }

    void description_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("colors");
        QTest::addColumn<QPoint>("size");
        QTest::addColumn<QPoint>("spacing");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QString>("map");

        // What an unset size reads as. Spacing and offset start at 0,0 instead, so a font without
        // a size can be told from one that gives zeros.
        const QPoint none(-1, -1);
        QTest::newRow("empty") << "" << false << 256 << none << QPoint() << QPoint() << "";
        // Lines ahead of the first header belong to no section and are ignored, even when they
        // look like settings.
        QTest::newRow("no section") << "Size = 4,5\nColors = 16\n" << false << 256 << none << QPoint() << QPoint()
                                    << "";
        QTest::newRow("header on the first line")
            << "[Def]\nSize = 4,5\nSpacing = 1,2\nOffset = -3,0\nColors = 32\n" << false << 32 << QPoint(4, 5)
            << QPoint(1, 2) << QPoint(-3, 0) << "";
        QTest::newRow("lines before the first section")
            << "My font\nSize = 9,9\n\n; note\n[Def]\nSize = 4,5\n" << false << 256 << QPoint(4, 5) << QPoint()
            << QPoint() << "";
        // The "=" may be left out, and a single number fills x alone: spacing=2 gives 2,0, as y
        // keeps its starting value.
        QTest::newRow("without '=', any case, spaces") << "[DEF]\n  SIZE 4 , 5\n\tspacing=2\n"
                                                       << false << 256 << QPoint(4, 5) << QPoint(2, 0) << QPoint()
                                                       << "";
        QTest::newRow("single size number") << "[Def]\nSize = 7\n" << false << 256 << QPoint(7, -1) << QPoint()
                                            << QPoint() << "";
        // When the first number can't be read the second isn't used either, so the size stays
        // unset instead of becoming -1,5.
        QTest::newRow("size not a number") << "[Def]\nSize = big, 5\n" << false << 256 << none << QPoint()
                                           << QPoint() << "";
        // A colour count out of range, whether 300, -4 or 0, is taken as 256; 1 is the smallest
        // that is kept.
        QTest::newRow("colors 300") << "[Def]\nColors = 300\n" << false << 256 << none << QPoint() << QPoint()
                                    << "";
        QTest::newRow("colors -4") << "[Def]\nColors = -4\n" << false << 256 << none << QPoint() << QPoint()
                                   << "";
        QTest::newRow("colors 0") << "[Def]\nColors = 0\n" << false << 256 << none << QPoint() << QPoint() << "";
        QTest::newRow("colors 1") << "[Def]\nColors = 1\n" << false << 1 << none << QPoint() << QPoint() << "";
        QTest::newRow("variable map") << "[Def]\nType = Variable\n[Map]\nA 0 3\nB 4\nC\n"
                                      << false << 256 << none << QPoint() << QPoint() << "65:0+3 66:4+0 67:0+0";
        QTest::newRow("no type is variable") << "[Def]\n[map]\nA 0 3\n" << false << 256 << none << QPoint()
                                             << QPoint() << "65:0+3";
        // In a fixed font the map lists just the characters; numbers behind them are dropped, so A
        // gives 0+0 and not 0+3.
        QTest::newRow("fixed map ignores cells") << "[Def]\ntype = FIXED\n[Map]\nA 0 3\nB\n"
                                                 << true << 256 << none << QPoint() << QPoint() << "65:0+0 66:0+0";
        QTest::newRow("later line wins") << "[Def]\n[Map]\nA 0 3\nA 8 2\n" << false << 256 << none << QPoint()
                                         << QPoint() << "65:8+2";
        QTest::newRow("codes in ascending order") << QString::fromLatin1("[Def]\n[Map]\n\xE9 9 1\nz 1 1\n! 2 1\n")
                                                  << false << 256 << none << QPoint() << QPoint()
                                                  << "33:2+1 122:1+1 233:9+1";
        // "0 1 2" first sets character 48 to 1+2. "0xZ" has no hexadecimal digit, so it is read as
        // the character 0 again, and as the later line it replaces that cell with 0+0. 0x100
        // doesn't fit one byte and ends up under code 0.
        QTest::newRow("hexadecimal codes") << "[Def]\n[Map]\n0 1 2\n0x5B 3 4\n0X3b 5 6\n0x100 7 8\n0xZ 9 1\n"
                                           << false << 256 << none << QPoint() << QPoint()
                                           << "0:7+8 48:0+0 59:5+6 91:3+4";
        QTest::newRow("quote is a character") << "[Def]\n[Map]\n\" 248 3\n' 252 3\n< 256 3\n"
                                              << false << 256 << none << QPoint() << QPoint()
                                              << "34:248+3 39:252+3 60:256+3";
        QTest::newRow("comments and symbols") << "[Def]\n[Map]\n; A 1 1\n- 1 2 ; minus\n. 3 4\n\\ 5 6\n"
                                              << false << 256 << none << QPoint() << QPoint()
                                              << "45:1+2 46:3+4 92:5+6";
        // A character outside Latin-1 has no code of one byte and is filed under 0, like 0x100
        // above.
        QTest::newRow("code above 255") << QStringLiteral("[Def]\n[Map]\n\u0100 4 2\n") << false << 256 << none
                                        << QPoint() << QPoint() << "0:4+2";
        // "[]" names no section, so the map goes on and B is still read; "[Other]" does end it,
        // and C is ignored.
        QTest::newRow("nameless header keeps the sort") << "[Map]\nA 1 2\n[]\nB 3 4\n[Other]\nC 5 6\n"
                                                        << false << 256 << none << QPoint() << QPoint()
                                                        << "65:1+2 66:3+4";
        QTest::newRow("values after the map") << "[Map]\nA 1 2\n[Def]\nsize = 3,3\n" << false << 256
                                              << QPoint(3, 3) << QPoint() << QPoint() << "65:1+2";
        // The description ends at the first 0 character: the spacing behind it isn't read and
        // stays 0,0.
        QTest::newRow("text ends at a 0") << QStringLiteral("[Def]\nsize = 3,3\n") + QChar(0)
                + QStringLiteral("spacing = 4,4\n")
                                          << false << 256 << QPoint(3, 3) << QPoint() << QPoint() << "";
        QTest::newRow("ends inside a line") << "[Def]\nsize = 3," << false << 256 << QPoint(3, -1) << QPoint()
                                            << QPoint() << "";
        // A quote without its partner closes at the end of the line, so the type is still Fixed
        // and the [Map] header is still seen. A string running on would swallow both.
        QTest::newRow("unterminated string stays in its line") << "[Def]\ntype = \"Fixed\n[Map]\nA 0 1\n"
                                                               << true << 256 << none << QPoint() << QPoint()
                                                               << "65:0+0";
    }

    void description()
    {
        QFETCH(QString, text);
        EngineFont font;
        font.readDescription(text);
        QTEST(font.fixed, "fixed");
        QTEST(font.colors, "colors");
        QTEST(font.size, "size");
        QTEST(font.spacing, "spacing");
        QTEST(font.offset, "offset");
        QTEST(mapText(font.map), "map");
    }

    // An expected QSize() stands for a null image, and the first pixel is then not looked at.
    // Elsewhere the first pixel is 240 plus the column the cut starts at: start 4 gives 244.
    void glyphs_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("colors");
        QTest::addColumn<QPoint>("size");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<int>("firstPixel");

        // Pixel values are 240 + column, kept whatever the colour count.
        QTest::newRow("variable, 16 colours") << false << 16 << QPoint(3, 3) << 0 << 4 << 3 << QSize(3, 3) << 244;
        QTest::newRow("256 colours") << false << 256 << QPoint(3, 3) << 0 << 4 << 3 << QSize(3, 3) << 244;
        QTest::newRow("1 colour") << false << 1 << QPoint(3, 3) << 0 << 0 << 1 << QSize(1, 3) << 240;
        QTest::newRow("rows limited to the image") << false << 16 << QPoint(3, 50) << 0 << 0 << 2 << QSize(2, 3)
                                                   << 240;
        QTest::newRow("fewer rows than the image") << false << 16 << QPoint(3, 2) << 0 << 0 << 2 << QSize(2, 2)
                                                   << 240;
        // An unset y of -1 means no rows, not all rows of the image.
        QTest::newRow("no size y, no rows") << false << 16 << QPoint(3, -1) << 0 << 0 << 2 << QSize() << -1;
        // Fixed fonts cut by position: k 2 times size x 4 starts at column 8, so the first value
        // is 248. The start and width of the cell are ignored.
        QTest::newRow("fixed cuts by size x") << true << 16 << QPoint(4, 3) << 2 << 0 << 0 << QSize(4, 3) << 248;
        QTest::newRow("fixed past the image") << true << 16 << QPoint(4, 3) << 3 << 0 << 0 << QSize() << -1;
        // Starts at 2 * 5 = 10, where the 12 columns leave 2 of the 5 asked for. The row before
        // this one starts at 12, just past the image, and gives none.
        QTest::newRow("fixed partly past the image") << true << 16 << QPoint(5, 3) << 2 << 0 << 0 << QSize(2, 3)
                                                     << 250;
        // 255 times INT_MAX doesn't fit an int, so the start must not be worked out in 32 bits,
        // where it could wrap round to a column inside the image.
        QTest::newRow("fixed, huge size x") << true << 16 << QPoint(INT_MAX, 3) << 255 << 0 << 0 << QSize()
                                            << -1;
        QTest::newRow("width 0") << false << 16 << QPoint(3, 3) << 0 << 4 << 0 << QSize() << -1;
        QTest::newRow("negative width") << false << 16 << QPoint(3, 3) << 0 << 4 << -5 << QSize() << -1;
        QTest::newRow("past the right edge") << false << 16 << QPoint(3, 3) << 0 << 10 << 5 << QSize(2, 3) << 250;
        QTest::newRow("starts past the image") << false << 16 << QPoint(3, 3) << 0 << 12 << 3 << QSize() << -1;
        // Columns -2 and -1 are cut off the left, which leaves columns 0 to 2 of a cell of width
        // 5: three columns, the first with value 240.
        QTest::newRow("negative start") << false << 16 << QPoint(3, 3) << 0 << -2 << 5 << QSize(3, 3) << 240;
        // Start plus width is past the range of an int here; the cell is still expected to count
        // as outside the image.
        QTest::newRow("extreme cell") << false << 16 << QPoint(3, 3) << 0 << INT_MAX << INT_MAX << QSize() << -1;
        QTest::newRow("extreme negative cell") << false << 16 << QPoint(3, 3) << 0 << INT_MIN << INT_MAX
                                               << QSize() << -1;
    }

    void glyphs()
    {
        QFETCH(bool, fixed);
        QFETCH(int, colors);
        QFETCH(QPoint, size);
        QFETCH(int, k);
        QFETCH(int, start);
        QFETCH(int, width);
        QFETCH(QSize, expected);
        QFETCH(int, firstPixel);

        // The fields are set by hand, without a file, so a failure here concerns the cutting alone
        // and not the reading.
        EngineFont font;
        font.image = fontImage();
        font.fixed = fixed;
        font.colors = colors;
        font.size = size;
        const QImage glyph = font.glyph(k, EngineFontCell{start, width});
        if (!expected.isValid()) {
            QVERIFY(glyph.isNull());
            return;
        }
        QCOMPARE(glyph.format(), QImage::Format_Indexed8);
        QCOMPARE(glyph.size(), expected);
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x)
                QCOMPARE(glyph.pixelIndex(x, y), firstPixel + x);
        }
    }

    void palettes_data()
    {
        QTest::addColumn<int>("colors");
        QTest::addColumn<int>("bankColors"); // the colour count rounded up to a multiple of 16, at most 255
        QTest::addColumn<int>("count");

        QTest::newRow("256") << 256 << 255 << 1;
        QTest::newRow("255") << 255 << 255 << 1;
        QTest::newRow("241") << 241 << 255 << 1;
        // 255 / 128 is 1: the count of banks is worked out from 255, not 256, so 128 colours don't
        // give a second one.
        QTest::newRow("128") << 128 << 128 << 1;
        QTest::newRow("100") << 100 << 112 << 2;
        QTest::newRow("32") << 32 << 32 << 7;
        QTest::newRow("17") << 17 << 32 << 7;
        QTest::newRow("16") << 16 << 16 << 15;
        QTest::newRow("1") << 1 << 16 << 15;
        QTest::newRow("0 taken as 256") << 0 << 255 << 1;
    }

    void palettes()
    {
        QFETCH(int, colors);
        QFETCH(int, bankColors);
        QFETCH(int, count);

        EngineFont font;
        font.image = fontImage();
        font.colors = colors;
        QCOMPARE(font.bankColorCount(), bankColors);
        QCOMPARE(font.paletteCount(), count);
        // Colour e of the table is (e, 255 - e, e / 2).
        auto colour = [](int e, int alpha) { return QRGBA(uchar(e), uchar(255 - e), uchar(e / 2), uchar(alpha)); };
        for (int j = 0; j < count; ++j) {
            const QRGBPal pal = font.palette(j);
            QCOMPARE(pal[0], colour(0, 0));
            for (int i = 1; i < 256 - bankColors; ++i)
                QCOMPARE(pal[i], colour(i, 255));
            // With 100 colours bankColors is 112, so bank 1 puts entries 32 to 143 at positions
            // 144 to 255. Bank 0 leaves the table unchanged, apart from the alpha of entry 0.
            for (int i = 256 - bankColors; i < 256; ++i)
                QCOMPARE(pal[i], colour(i - bankColors * j, 255));
        }
        // Outside the banks: all transparent black, no table read.
        QCOMPARE(font.palette(count), font.palette(-1));
        for (const QRGBA &c : font.palette(count))
            QCOMPARE(c, QRGBA(0, 0, 0, 0));
    }

    void malformedHeaders_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("reason"); // a word of the reason given

        // One well-formed file is the base; the lambda changes a single header field in a copy, so
        // each row fails for exactly one reason.
        const QByteArray good = makeFont(sampleText, pcxBytes(fontImage()));
        auto with = [&good](int at, qint32 value) {
            QByteArray f = good;
            poke32(f, at, value);
            return f;
        };
        QTest::newRow("well formed") << good << int(EngineFont::Ok) << QString();
        QTest::newRow("empty") << QByteArray() << int(EngineFont::NotAFont) << QString();
        QTest::newRow("short signature") << QByteArray("Elecbyte") << int(EngineFont::NotAFont) << QString();
        // Byte 11 is the closing 0 of the signature, which is part of it: a space there makes it
        // another file.
        QByteArray wrong = good;
        wrong[11] = ' ';
        QTest::newRow("signature without its 0") << wrong << int(EngineFont::NotAFont) << QString();
        QByteArray lower = good;
        lower[0] = 'e';
        QTest::newRow("signature in another case") << lower << int(EngineFont::NotAFont) << QString();
        QTest::newRow("header cut") << good.left(40) << int(EngineFont::Malformed) << "header";
        QTest::newRow("negative image offset") << with(16, -64) << int(EngineFont::Malformed) << "negative";
        QTest::newRow("negative image size") << with(20, -1) << int(EngineFont::Malformed) << "negative";
        QTest::newRow("negative text offset") << with(24, INT_MIN) << int(EngineFont::Malformed) << "negative";
        QTest::newRow("negative text size") << with(28, -5) << int(EngineFont::Malformed) << "negative";
        // One byte past the end is an error of the offset. An offset equal to the file's size,
        // further down, passes that check and fails as a PCX without bytes.
        QTest::newRow("image beyond the file") << with(16, good.size() + 1) << int(EngineFont::Malformed)
                                               << "beyond";
        QTest::newRow("text beyond the file") << with(24, INT_MAX) << int(EngineFont::Malformed) << "beyond";
        // Sizes that run past the end are shortened to what the file holds, so these fonts still
        // load. Offset plus size would overflow an int here.
        QTest::newRow("text size past the end is cut") << with(28, INT_MAX) << int(EngineFont::Ok) << QString();
        QTest::newRow("image size past the end is cut") << with(20, INT_MAX) << int(EngineFont::Ok) << QString();
        QTest::newRow("no image bytes") << with(20, 0) << int(EngineFont::Malformed) << "PCX";
        QTest::newRow("image at the very end") << with(16, good.size()) << int(EngineFont::Malformed) << "PCX";
        QTest::newRow("image is the text") << with(16, peek32(good, 24)) << int(EngineFont::Malformed) << "PCX";
        QTest::newRow("empty text") << with(28, 0) << int(EngineFont::Ok) << QString();
        // A proper PCX, but with colours in place of palette indexes. It is refused because the
        // banks need an index for each pixel.
        QImage rgb(4, 2, QImage::Format_RGB32);
        rgb.fill(Qt::red);
        QTest::newRow("true-colour image") << makeFont(sampleText, pcxBytes(rgb)) << int(EngineFont::Malformed)
                                           << "8-bit";
    }

    void malformedHeaders()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, result);
        QFETCH(QString, reason);

        EngineFont font;
        QString why;
        QCOMPARE(int(font.read(file, &why)), result);
        if (result == EngineFont::Malformed)
            QVERIFY2(why.contains(reason), qPrintable(why));
        if (result == EngineFont::Ok) {
            QCOMPARE(font.image.format(), QImage::Format_Indexed8);
            QCOMPARE(font.image.colorCount(), 256);
        } else {
            // A failed read leaves the values as they were.
            QVERIFY(font.image.isNull());
            QVERIFY(font.map.isEmpty());
            QCOMPARE(font.size, QPoint(-1, -1));
        }
    }

    void imageWithoutPalette()
    {
        // The image data ends where the text begins, so no palette follows it:
        // every index still has a colour, opaque black.
        const QByteArray pcx = pcxBytes(fontImage());
        // A PCX palette is 769 bytes at the end of the file: one marker byte and 256 colours of
        // three bytes. With the text right behind the image, its bytes must not be taken for that
        // palette.
        const QByteArray file = makeFont(sampleText, pcx.left(pcx.size() - 769));
        EngineFont font;
        QCOMPARE(font.read(file), EngineFont::Ok);
        QCOMPARE(font.image.colorCount(), 256);
        QCOMPARE(font.palette(0)[5], QRGBA(0, 0, 0, 255));
        QCOMPARE(font.size, QPoint(3, 2));
    }

    void convertsIntoModels()
    {
        const QString fontPath = path(QStringLiteral("sample.font.fnt"));
        QVERIFY(writeAll(fontPath, makeFont(sampleText, pcxBytes(fontImage()))));

        ScriptedPrompt prompt;
        QProject project;
        QDefinitions def(&project);
        QSprites sprites(&project, 0, false);
        // The load tells about its 15 palettes and 3 sprites in one signal, not one for each.
        QSignalSpy changed(&sprites, &QSprites::changed);
        QVERIFY(loadEngineFont(fontPath, &def, &sprites));
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(changed.count(), 1);

        // Only the last extension goes.
        QCOMPARE(def.text(), QStringLiteral("[FNT v2]\nfntversion = 2,00\nname = \"sample.font\"\n\n[Def]\n"
                                            "type = Bitmap\nsize = 3,2\nspacing = 1,0\noffset = 0,-1\n"
                                            "file = sample.font.sff\n"));
        QCOMPARE(def.kind(), Font);

        QCOMPARE(sprites.paletteCount(), 15u);
        QCOMPARE(sprites.count(), 3u);
        // a, b, then the Latin-1 character 233 after the lower codes.
        const uint indexes[] = {97, 98, 233};
        const QSize sizes[] = {QSize(3, 2), QSize(3, 2), QSize(4, 2)};
        const int firsts[] = {0, 4, 8};
        for (uint p = 0; p < 3; ++p) {
            const QSprite *sprite = sprites.at(p);
            QCOMPARE(sprite->itemGroup(), 0u);
            QCOMPARE(sprite->itemIndex(), indexes[p]);
            QCOMPARE(sprite->palette(), sprites.paletteAt(0));
            const QImage image = sprite->image(Default);
            QCOMPARE(image.size(), sizes[p]);
            // Read in the second row, which the size of 3,2 still includes. The starts 0, 4 and 8
            // from the map give the values 240, 244 and 248.
            QCOMPARE(image.pixelIndex(0, 1), 240 + firsts[p]);
            // Bank 0 is the table as it is.
            QCOMPARE(image.color(image.pixelIndex(1, 0)), qRgb(241 + firsts[p], 14 - firsts[p], (241 + firsts[p]) / 2));
        }
        QCOMPARE(sprites.undoStack()->count(), 0);
    }

    void noSectionGivesPalettesOnly()
    {
        const QString fontPath = path(QStringLiteral("plain.fnt"));
        // The size line stands before any header and is ignored, so the size stays -1,-1 and the
        // colours stay 256, which makes one bank. The empty map gives no sprites.
        QVERIFY(writeAll(fontPath, makeFont("Size = 3,2\r\n[Map]\r\n", pcxBytes(fontImage()))));
        QProject project;
        QDefinitions def(&project);
        QSprites sprites(&project, 0, false);
        QVERIFY(loadEngineFont(fontPath, &def, &sprites));
        QVERIFY(def.text().contains(QStringLiteral("size = -1,-1\n")));
        QCOMPARE(sprites.paletteCount(), 1u);
        QCOMPARE(sprites.count(), 0u);
    }

    void emptyCellsGiveEmptySprites()
    {
        // No rows (size y missing) and a cell outside the image: the sprites
        // exist, without image.
        const QString fontPath = path(QStringLiteral("empty.fnt"));
        // "size = 3" sets x alone and leaves y at -1, so neither character has rows; B also starts
        // at column 50 of a 12 pixel wide image. Both keep their sprite, so the archive still
        // lists the character.
        QVERIFY(writeAll(fontPath, makeFont("[Def]\nsize = 3\n[Map]\nA 0 3\nB 50 3\n", pcxBytes(fontImage()))));
        QProject project;
        QDefinitions def(&project);
        QSprites sprites(&project, 0, false);
        QVERIFY(loadEngineFont(fontPath, &def, &sprites));
        QCOMPARE(sprites.count(), 2u);
        QVERIFY(sprites.at(0)->image(0).isNull());
        QVERIFY(sprites.at(1)->image(0).isNull());
    }

    // A file that is missing or isn't a font at all is refused without a message, while a font
    // with bad contents gives one critical box. In each case the models must stay as they were
    // made.
    void failuresChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("criticals");

        QByteArray negative = makeFont(sampleText, pcxBytes(fontImage()));
        poke32(negative, 16, -1);
        QTest::newRow("missing file") << QByteArray() << false << 0;
        QTest::newRow("not a font") << QByteArray("[Def]\nsize = 3,3\n") << true << 0;
        QTest::newRow("malformed header") << negative << true << 1;
        QTest::newRow("image not PCX") << makeFont(sampleText, QByteArray(300, 'x')) << true << 1;
    }

    void failuresChangeNothing()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, exists);
        QFETCH(int, criticals);

        const QString fontPath = path(QStringLiteral("bad.fnt"));
        // The rows share one file name, so a file left by an earlier run of this test would spoil
        // the row that needs it missing.
        QFile::remove(fontPath);
        if (exists)
            QVERIFY(writeAll(fontPath, file));

        ScriptedPrompt prompt;
        QProject project;
        QDefinitions def(&project);
        QSprites sprites(&project, 0, false);
        QVERIFY(!loadEngineFont(fontPath, &def, &sprites));
        // Counted twice: the number of critical boxes, then the number of boxes of any kind, so no
        // other message can slip in.
        QCOMPARE(prompt.count(QStringLiteral("critical")), criticals);
        QCOMPARE(prompt.shown.size(), criticals);
        if (criticals) {
            QCOMPARE(prompt.shown.first().title, QStringLiteral("Font loading error"));
            QVERIFY(prompt.shown.first().text.contains(QStringLiteral("bad.fnt")));
        }
        QVERIFY(def.text().isEmpty());
        // Character and version 0x02000100 are what new models start with. A load that set the
        // kind or version before it had read the font would show here.
        QCOMPARE(def.kind(), Character);
        QVERIFY(!def.isModified());
        QCOMPARE(sprites.paletteCount(), 0u);
        QCOMPARE(sprites.count(), 0u);
        QCOMPARE(sprites.version(), 0x02000100u);
        QVERIFY(!sprites.isModified());
    }
};

QTEST_MAIN(TestEngineFont)
#include "tst_enginefont.moc"
