/*
 * Tests loading and saving of 256-colour palettes through QRGBPalette, with fixtures built byte by
 * byte so that the expected colours follow from the input. The helpers at the top assemble file
 * content and palettes as bytes; the test class writes the content into a temporary folder, loads
 * it by path and compares the raw 1024 palette bytes. Before most loads the palette holds a
 * recognisable pattern, which shows whether a rejected file left it alone and which entries an
 * image with a short colour table did not touch. Signals and error texts are checked beside the
 * colours.
 */
#include "testpaths.h"

#include "imaging/qrgbpalette.h"
#include "imaging/spritecodecs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <limits>

namespace {

// Copies the palette out as raw bytes, four per entry in the order red, green, blue, alpha. This
// relies on QRGBPal being one plain block of at least 1024 bytes. The result is a deep copy, so it
// does not follow later changes to the palette.
QByteArray palBytes(const QRGBPal &pal)
{
    return QByteArray(reinterpret_cast<const char *>(&pal), 1024);
}

// A palette no reader produces, to see what a load left unchanged.
QRGBPal patternPal()
{
    QRGBPal pal;
    uchar *b = reinterpret_cast<uchar *>(&pal);
    // The values wrap modulo 256: byte 0 is 3, byte 36 is 255 and byte 37 is 6. Entry 0 gets alpha
    // 24, so a test notices when a reader does not make it transparent.
    for (int i = 0; i < 1024; ++i)
        b[i] = uchar(i * 7 + 3);
    return pal;
}

// The conversion to char keeps the low eight bits, so callers pass 0 to 255 or wrap the value
// themselves. Alpha defaults to opaque; for entry 0 the expected palettes have to clear it, by
// passing 0 or by setting byte 3 afterwards.
void setEntry(QByteArray &pal, int index, int r, int g, int b, int a = 255)
{
    pal[4 * index] = char(r);
    pal[4 * index + 1] = char(g);
    pal[4 * index + 2] = char(b);
    pal[4 * index + 3] = char(a);
}

// What a file reader leaves: zero bytes everywhere it did not write, entry 0 transparent.
QByteArray zeroPal()
{
    return QByteArray(1024, '\0');
}

// Takes an int so that constants such as 0xFFFF and 0xC001 can be passed as written; the cast
// keeps the low 16 bits. 0xC001 becomes the bytes C0 01 on every host.
QByteArray be16(int v)
{
    QByteArray b(2, '\0');
    qToBigEndian<quint16>(quint16(v), b.data());
    return b;
}

// Signed, so that a block count of -1 can be written; it becomes FF FF FF FF.
QByteArray be32(qint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian<qint32>(v, b.data());
    return b;
}

// Copies the bit pattern into an integer first, because the byte order has to change on the bits
// and not on the numeric value. 0.5 has the bits 3F000000 and is written as 3F 00 00 00. NaN goes
// through the same way.
QByteArray beFloat(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(bits, b.data());
    return b;
}

// RIFF sizes have the low byte first: 1028 is written as 04 04 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// Builds 256 RGB triplets, 768 bytes, with a different colour in each. The one-byte QByteArrays
// keep + a concatenation; plain chars would be added as integers.
QByteArray actFile()
{
    QByteArray act;
    for (int k = 0; k < 256; ++k)
        act += char(k) + QByteArray(1, char(255 - k)) + QByteArray(1, char(k / 2));
    return act;
}

// ACT content goes in back to front: triplet k belongs to entry 255 - k. Triplet 0 (0, 255, 0)
// ends up in entry 255 and triplet 255 (255, 0, 127) in entry 0, whose alpha is then cleared.
QByteArray actExpected()
{
    QByteArray pal = zeroPal();
    for (int k = 0; k < 256; ++k)
        setEntry(pal, 255 - k, k, 255 - k, k / 2);
    pal[3] = 0;
    return pal;
}

// The chunk size is an argument of its own so that a test can make it disagree with the data. The
// matching value is 4 + 4 * entries, for the version and count fields plus four bytes per colour:
// 68 for 16 entries.
QByteArray riffFile(int entries, quint32 chunkSize)
{
    QByteArray riff = "RIFF" + le32(4 + 4 * entries + 16) + "PAL data" + le32(chunkSize);
    // The explicit length is needed because the first byte is zero and would end a C string. The
    // count follows low byte first, so 256 is written as 00 01.
    riff += QByteArray("\x00\x03", 2) + QByteArray(1, char(entries & 0xFF)) + char(entries >> 8);
    // Blue runs down from 200 and wraps below zero: colour 201 has blue 255. An expected palette
    // for more than 201 colours has to wrap in the same way.
    for (int i = 0; i < entries; ++i)
        riff += char(i) + QByteArray(1, char(100)) + char(200 - i) + char(0x55); // flags are dropped
    return riff;
}

// Builds one colour block: type 1, body length, then a name of two UTF-16 units (a letter and its
// terminator), the four-character model, the values and a closing 16-bit field. The length counts
// the body only, for RGB 2 + 4 + 4 + 12 + 2 = 24 bytes. Shorter model names are padded by the
// caller, as in "RGB ".
QByteArray aseColour(const QByteArray &model, const QList<float> &values)
{
    QByteArray body = be16(2) + QByteArray("\0a\0\0", 4) + model;
    for (float v : values)
        body += beFloat(v);
    body += be16(2);
    return be16(1) + be32(int(body.size())) + body;
}

// The block count is not derived from the blocks, so tests can announce too many, none or a
// negative number over the same data.
QByteArray aseFile(int blockCount, const QByteArray &blocks)
{
    return "ASEF" + be16(1) + be16(0) + be32(blockCount) + blocks;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot it is named after, which then runs once per row. The functions outside
// that section are plain helpers.
class TestPaletteFiles : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of this object and deleted with it. Rows reuse names such as a.act, so a
    // fixture lasts only until the next write to that name. No test may create nothing.act,
    // because two of them need it to be missing.
    QTemporaryDir m_dir;

    // Creates or overwrites a fixture and returns its full path. The file is closed when the
    // function ends, so the content is written out before the caller loads it. A failure ends the
    // run through qFatal, since QVERIFY contains a plain return and does not compile in a function
    // that returns a value.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write a fixture");
        return path;
    }

    // No format is passed, so QImage picks it from the suffix of the name.
    QString writeImage(const QString &name, const QImage &image)
    {
        const QString path = m_dir.filePath(name);
        if (!image.save(path))
            qFatal("cannot write an image fixture");
        return path;
    }

private slots:
    // Saves a palette, checks the raw file and loads it into a second palette. The file has no
    // room for alpha, so the colours must survive while the alpha values of the pattern are lost:
    // they come back as 0 for entry 0 and 255 elsewhere.
    void actRoundTrip()
    {
        QRGBPal pal = patternPal();
        uchar *b = reinterpret_cast<uchar *>(&pal);
        b[0] = 255, b[1] = 0, b[2] = 0; // entry 0 red
        QRGBPalette palette(&pal);
        const QString path = m_dir.filePath("round.act");
        QVERIFY(palette.saveAct(path));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray act = file.readAll();
        QCOMPARE(act.size(), 768);
        QCOMPARE(act.left(3), palBytes(pal).mid(4 * 255, 3)); // the file begins with entry 255
        QCOMPARE(act.right(3), QByteArray("\xff\0\0", 3));

        QRGBPal back;
        QRGBPalette loaded(&back);
        QVERIFY(loaded.load(path));
        for (int i = 0; i < 256; ++i) {
            QCOMPARE(palBytes(back).mid(4 * i, 3), palBytes(pal).mid(4 * i, 3));
            QCOMPARE(uchar(palBytes(back).at(4 * i + 3)), i == 0 ? uchar(0) : uchar(255));
        }
    }

    // The folder does not exist, and saving has to report that by its return value.
    void saveFailsForMissingFolder()
    {
        QRGBPal pal;
        QRGBPalette palette(&pal);
        QVERIFY(!palette.saveAct(m_dir.filePath("missing-folder/x.act")));
    }

    // Each row holds a file name, its content and the 1024 bytes expected after loading. The name
    // is part of the case: ACT content is accepted under another suffix too, and a suffix in
    // capitals has to work like one in small letters.
    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("act") << "a.act" << actFile() << actExpected();
        // The four extra bytes make 772 in total; they are accepted and must not change any entry.
        QTest::newRow("act with Adobe's colour count") << "a.act" << actFile() + QByteArray("\x01\x00\xff\xff", 4)
                                                   << actExpected();
        QTest::newRow("act whatever the suffix") << "notes.txt" << actFile() << actExpected();

        {
            QByteArray pal = zeroPal();
            // RIFF colours are also placed from the end: colour 0 goes to entry 255, and colour
            // 255, with blue wrapped to 201, to entry 0.
            for (int i = 0; i < 256; ++i)
                setEntry(pal, 255 - i, i, 100, uchar(200 - i));
            pal[3] = 0;
            QTest::newRow("riff 256 entries") << "r.pal" << riffFile(256, 1028) << pal;
        }
        {
            // Only entries 240 to 255 come from the file: colour 0 goes to 255 and colour 15 to
            // 240. The others must turn black, opaque except for entry 0, and not keep the
            // pattern.
            QByteArray pal = zeroPal();
            for (int i = 0; i < 240; ++i)
                pal[4 * i + 3] = char(255);
            for (int i = 0; i < 16; ++i)
                setEntry(pal, 255 - i, i, 100, 200 - i);
            pal[3] = 0;
            QTest::newRow("riff 16 entries") << "r.pal" << riffFile(16, 4 + 64) << pal;
        }

        {
            // The header announces version 1 and six colours, each a 16-bit colour space with four
            // 16-bit values. The unknown space takes no entry, so cyan lands in entry 2 and not in
            // 3. CMYK values are inverted, 0 meaning full ink, and gray runs from 0 for white to
            // 10000 for black. The last record has 4 of its 10 bytes and still counts.
            QByteArray aco = be16(1) + be16(6);
            aco += be16(0) + be16(0xFFFF) + be16(0x8080) + be16(0) + be16(0);       // RGB
            aco += be16(1) + be16(0) + be16(0xFFFF) + be16(0xFFFF) + be16(0);       // HSB: red
            aco += be16(7) + be16(1) + be16(2) + be16(3) + be16(4);                 // unknown: no entry
            aco += be16(2) + be16(0) + be16(0xFFFF) + be16(0xFFFF) + be16(0xFFFF);  // CMYK: cyan
            aco += be16(8) + be16(10000) + be16(0) + be16(0) + be16(0);             // grayscale: black
            aco += be16(8) + be16(0);                                               // cut short: white
            QByteArray pal = zeroPal();
            setEntry(pal, 0, 255, 128, 0, 0);
            setEntry(pal, 1, 255, 0, 0);
            setEntry(pal, 2, 0, 255, 255);
            setEntry(pal, 3, 0, 0, 0);
            setEntry(pal, 4, 255, 255, 255);
            QTest::newRow("aco") << "s.aco" << aco << pal;
            QTest::newRow("aco in capitals") << "S.ACO" << aco << pal;
        }

        {
            QByteArray blocks;
            // The group start claims 999999 bytes but has a body of four. The colours behind it
            // are still expected, so a reader must not skip a group by that length.
            blocks += be16(0xC001) + be32(999999) + be16(1) + QByteArray("\0g", 2);
            blocks += aseColour("RGB ", {1.0f, 0.5f, 0.0f});
            blocks += aseColour("LAB ", {0.1f, 0.2f, 0.3f});
            blocks += aseColour("Gray", {0.5f});
            blocks += aseColour("CMYK", {1.0f, 0.0f, 0.0f, 0.0f});
            // An unknown block, in contrast, has a correct length of 3 and must be passed over
            // exactly, or the next colour is not found.
            blocks += be16(0x7777) + be32(3) + "xyz";
            // Values outside 0 to 1 are clamped: -3 gives 0 and 1e30 gives 255. NaN has to give 0.
            blocks += aseColour("RGB ", {-3.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()});
            blocks += be16(0xC002) + be32(0) + be16(0);
            QByteArray pal = zeroPal();
            // The LAB block leaves no gap, so gray follows in entry 1. 0.5 * 255 is 127.5 and is
            // rounded up to 128.
            setEntry(pal, 0, 255, 128, 0, 0);
            setEntry(pal, 1, 128, 128, 128);
            setEntry(pal, 2, 0, 255, 255);
            setEntry(pal, 3, 0, 255, 0);
            QTest::newRow("ase") << "x.ase" << aseFile(8, blocks) << pal;
            // The count is an upper limit: 1000 stops at the end of the data with the same result
            // as the exact 8. A negative count gives that result too, whereas 0 loads successfully
            // and yields zero bytes only.
            QTest::newRow("ase count beyond the data") << "x.ase" << aseFile(1000, blocks) << pal;
            QTest::newRow("ase negative count") << "x.ase" << aseFile(-1, blocks) << pal;
            QTest::newRow("ase no blocks") << "x.ase" << aseFile(0, blocks) << zeroPal();
        }

        {
            // Each line after the header uses up an entry, even if it cannot be read: the line of
            // five numbers and the blank one stand for entries 4 and 5, so the last line lands in
            // entry 6. A fourth number is alpha, 999 is clamped to 255, a tab separates like a
            // space, and the last line needs no line end.
            const QByteArray jasc = "JASC-PAL\r\n0100\r\n256\r\n"
                                    "1 2 3\r\n"
                                    "12 34 56 200\r\n"
                                    "7  8 9\r\n"   // two spaces: the entry stays
                                    "999 255 0\r\n"
                                    "4 5 6 7 8\r\n"
                                    "\r\n"
                                    "10\t20 30";
            QByteArray pal = zeroPal();
            setEntry(pal, 0, 1, 2, 3, 0);
            setEntry(pal, 1, 12, 34, 56, 200);
            setEntry(pal, 3, 255, 255, 0);
            setEntry(pal, 6, 10, 20, 30);
            QTest::newRow("jasc") << "j.pal" << jasc << pal;
            QByteArray unixJasc = jasc;
            unixJasc.replace("\r\n", "\n");
            QTest::newRow("jasc with line feeds only") << "j.pal" << unixJasc << pal;
        }

        {
            // Unlike in the JASC case, lines that do not match use up no entry: the header and the
            // line starting with a name are passed over, so the line with 300 lands in entry 2,
            // clamped to 255. Spaces after colons and commas are optional, A sets alpha, and the
            // values after B are ignored.
            const QByteArray text = "ROWS 2\nCOLS 2\nWIDTH 16\n"
                                    "R: 10, G: 20, B: 30\n"
                                    "R:1,G:2,B:3 A:4\r\n"
                                    "name R: 5, G: 5, B: 5\n"
                                    "R: 300, G:0, B:0 HV: 0.00 SV: 0.00 VV: 1.00\n";
            QByteArray pal = zeroPal();
            setEntry(pal, 0, 10, 20, 30, 0);
            setEntry(pal, 1, 1, 2, 3, 4);
            setEntry(pal, 2, 255, 0, 0);
            QTest::newRow("painter text") << "p.txt" << text << pal;
        }
    }

    void formats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expected);
        const QString path = write(name, content);
        // Starting from the pattern makes bytes that a reader forgets to reset show up as
        // differences.
        QRGBPal pal = patternPal();
        QRGBPalette palette(&pal);
        QSignalSpy changing(&palette, &QRGBPalette::changing);
        QSignalSpy changed(&palette, &QRGBPalette::changed);
        QVERIFY(palette.load(path));
        QCOMPARE(palBytes(pal).toHex(), expected.toHex());
        QCOMPARE(changing.count(), 1);
        QCOMPARE(changed.count(), 1);
    }

    // A file that its reader rejects leaves the palette as it was and says so.
    void rejects_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("act of 767 bytes") << "a.act" << actFile().left(767);
        // Whatever is no other palette is read as ACT, so its size is checked.
        QTest::newRow("act of 769 bytes") << "a.act" << actFile() + '\0';
        QTest::newRow("act of twice the size") << "a.act" << actFile() + actFile();
        // These two hold 800 and 900 bytes, so neither has the size of an ACT file.
        QTest::newRow("a picture named act") << "p.act" << QByteArray("\x89PNG\r\n\x1a\n", 8).repeated(100);
        QTest::newRow("plain text") << "notes.txt" << QByteArray("red green blue\n").repeated(60);
        QTest::newRow("empty") << "e.act" << QByteArray();
        QTest::newRow("riff without PAL data") << "r.pal" << QByteArray("RIFF\0\0\0\0PAL list", 16) + le32(8);
        // 1029 is one more than version, count and 256 colours take. In the next row, 2 is too
        // small even for version and count.
        QTest::newRow("riff chunk too large") << "r.pal" << riffFile(256, 1029);
        QTest::newRow("riff chunk size below 4") << "r.pal" << riffFile(0, 2);
        // What remains is the 24-byte header and 9 of the 16 announced colours.
        QTest::newRow("riff truncated") << "r.pal" << riffFile(16, 4 + 64).left(60);
        QTest::newRow("riff header only") << "r.pal" << QByteArray("RIFF");
        QTest::newRow("jasc other version") << "j.pal" << QByteArray("JASC-PAL\r\n0101\r\n1\r\n1 2 3\r\n");
        QTest::newRow("jasc one line") << "j.pal" << QByteArray("JASC-PAL");
        QTest::newRow("aco version 2") << "s.aco" << be16(2) + be16(0);
        QTest::newRow("aco empty") << "s.aco" << QByteArray();
        // The suffix decides: a RIFF palette named .aco goes to the swatch reader.
        QTest::newRow("aco with riff bytes") << "s.aco" << riffFile(16, 68);
        QTest::newRow("ase version 2") << "x.ase" << QByteArray("ASEF") + be16(2) + be16(0) + be32(0);
        QTest::newRow("ase minor 1") << "x.ase" << QByteArray("ASEF") + be16(1) + be16(1) + be32(0);
        QTest::newRow("ase signature only") << "x.ase" << QByteArray("ASEF");
        QTest::newRow("garbage pcx") << "g.pcx" << QByteArray("\x0a\x05\x01\x08garbage", 11);
        QTest::newRow("garbage png") << "g.png" << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }

    // A reader must not store colours before it knows that the file is good, since the palette has
    // to equal the pattern after a failure. Only changed is counted here; changing may already
    // have been sent, as trueColourImageFails shows.
    void rejects()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = write(name, content);
        QRGBPal pal = patternPal();
        QRGBPalette palette(&pal);
        QSignalSpy changed(&palette, &QRGBPalette::changed);
        QVERIFY(!palette.load(path));
        QCOMPARE(palBytes(pal), palBytes(patternPal()));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!palette.errorString().isEmpty());
    }

    // The reason names what is wrong, for the box the user sees.
    void reasons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("act size") << "a.act" << actFile().left(700) << "holds 700";
        QTest::newRow("riff") << "r.pal" << QByteArray("RIFF") << "not a valid RIFF palette";
        QTest::newRow("true-colour picture") << "t.png" << QByteArray() << "holds no palette";
        QTest::newRow("missing") << "" << QByteArray() << "does not exist";
    }

    void reasons()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // An empty name keeps this path, which leads to no file. For t.png a 32-bit picture is
        // made and the content column is ignored; other names get their content as given.
        QString path = m_dir.filePath(QStringLiteral("nothing.act"));
        if (name == QLatin1String("t.png")) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            path = writeImage(name, image);
        } else if (!name.isEmpty()) {
            path = write(name, content);
        }
        QRGBPal pal = patternPal();
        QRGBPalette palette(&pal);
        QVERIFY(!palette.load(path));
        QVERIFY2(palette.errorString().contains(reason), qPrintable(palette.errorString()));
        // A load that works clears it.
        QVERIFY(palette.load(write(QStringLiteral("good.act"), actFile())));
        QVERIFY(palette.errorString().isEmpty());
    }

    // Tries one palette name and one picture name; neither failure may touch the colours.
    void missingFile()
    {
        QRGBPal pal = patternPal();
        QRGBPalette palette(&pal);
        QVERIFY(!palette.load(m_dir.filePath("nothing.act")));
        QVERIFY(!palette.load(m_dir.filePath("nothing.png")));
        QCOMPARE(palBytes(pal), palBytes(patternPal()));
    }

    // The table size is the number of entries that loading overwrites. For PNG and BMP it equals
    // the 16 colours of the image.
    void indexedImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tableSize");
        QTest::newRow("png") << "i.png" << 16;
        QTest::newRow("bmp") << "i.bmp" << 16;
        QTest::newRow("png in capitals") << "i.PNG" << 16;
        // A PCX file always carries 256 colours; the missing ones are written black.
        QTest::newRow("pcx") << "i.pcx" << 256;
        QTest::newRow("pcx in capitals") << "I.PCX" << 256;
    }

    // An image's colour table fills the entries it has; the others keep their colours.
    void indexedImages()
    {
        QFETCH(QString, name);
        QFETCH(int, tableSize);
        QImage image(4, 4, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 16; ++i)
            table << qRgb(i * 16, 255 - i, 7);
        image.setColorTable(table);
        image.fill(3);
        const QString path = m_dir.filePath(name);
        QVERIFY(saveImageFile(path, image));

        QRGBPal pal = patternPal();
        QRGBPalette palette(&pal);
        QVERIFY(palette.load(path));
        // Starts from the pattern and not from zero bytes, because an image replaces only part of
        // the palette. Entry 0 becomes transparent although the image stores it as opaque.
        QByteArray expected = palBytes(patternPal());
        for (int i = 0; i < 16; ++i)
            setEntry(expected, i, i * 16, 255 - i, 7, i == 0 ? 0 : 255);
        for (int i = 16; i < tableSize; ++i)
            setEntry(expected, i, 0, 0, 0);
        QCOMPARE(palBytes(pal).toHex(), expected.toHex());
    }

    // A listener can see changing without a changed after it: the first is sent even though the
    // picture turns out to have no colour table.
    void trueColourImageFails()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = writeImage("t.png", image);
        QRGBPal pal = patternPal();
        QRGBPalette palette(&pal);
        QSignalSpy changing(&palette, &QRGBPalette::changing);
        QSignalSpy changed(&palette, &QRGBPalette::changed);
        QVERIFY(!palette.load(path));
        QCOMPARE(palBytes(pal), palBytes(patternPal()));
        QCOMPARE(changing.count(), 1);
        QCOMPARE(changed.count(), 0);
    }

    // Checks ACT files from the corpus against their own bytes. A file may carry more than the 768
    // colour bytes, so the loop stops at byte 767 and the saved copy is compared with the first
    // 768 only. Alpha is left out, as the file has none.
    void corpusPalettes()
    {
        REQUIRE_CORPUS();
        const QDir dir(corpusPath("catwalk/Palettes"));
        const QStringList files = dir.entryList({"*.act"}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray act = file.readAll();
            QRGBPal pal = patternPal();
            QRGBPalette palette(&pal);
            QVERIFY2(palette.load(dir.filePath(name)), qPrintable(name));
            for (int k = 0; k < 256; ++k)
                QCOMPARE(palBytes(pal).mid(4 * (255 - k), 3), act.mid(3 * k, 3));

            // Saving gives the same file back.
            const QString copy = m_dir.filePath(name);
            QVERIFY(palette.saveAct(copy));
            QFile saved(copy);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), act.left(768));
        }
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestPaletteFiles)
#include "tst_palettefiles.moc"
