/*
 * Turns raw bytes into text and back through a numbered list of text codecs, and orders file names
 * with a rule for trailing numbers. Number 0 is the System entry, which stands for the locale
 * codec, and is also the answer for names the list lacks. Decoding takes a requested number and
 * reports the one used, and that reported number must go to encoding if the same bytes are to come
 * back. The list is shared static state, so it is filled before any data row looks up a number.
 * Some rows depend on the locale and are added or checked only where it is UTF-8.
 */
#include "core/qtextcodeclist.h"
#include "testpaths.h"

#include <QFile>
#include <QTextCodec>
#include <QtTest>

namespace {

// Numbers depend on the codecs the Qt build offers, so rows look them up by name. A result of 0
// means either System or a name that was not found.
int cp(const char *name)
{
    return QTextCodecList::indexOf(name);
}

// 106 is the registered MIB number of UTF-8, so the test does not depend on how the locale codec
// spells its name.
bool localeIsUtf8()
{
    return QTextCodec::codecForLocale()->mibEnum() == 106;
}

// Enough accented words for the detector to be certain of UTF-8.
const char certainUtf8[] = "; caf\xc3\xa9 na\xc3\xafve r\xc3\xa9sum\xc3\xa9 \xc3\xa0 la cr\xc3\xa8me\n";

} // namespace

class TestCodePages : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before the data functions. Without it their cp() calls would search a list
    // that is not yet filled.
    void initTestCase()
    {
        QTextCodecList::init();
    }

    void numbering()
    {
        const QList<QByteArray> available = QTextCodec::availableCodecs();
        // A "System" entry among Qt's names is left out and one is put at position 0. Three names
        // with one "System" among them give 3 - 1 + 1 = 3.
        QCOMPARE(QTextCodecList::count(), int(available.size() - available.count("System")) + 1);
        QCOMPARE(QTextCodecList::name(0), QStringLiteral("System"));
        QCOMPARE(QTextCodecList::indexOf("System"), 0);
        QCOMPARE(QTextCodecList::indexOf("no-such-codec"), 0);
        QCOMPARE(QTextCodecList::indexOf("utf-8"), 0); // names are compared exactly
        const int utf8 = cp("UTF-8");
        QVERIFY(utf8 > 0);
        QCOMPARE(QTextCodecList::name(utf8), QStringLiteral("UTF-8"));
        QVERIFY(cp("windows-1252") > 0);
        QVERIFY(cp("windows-1251") > 0);
        // If Qt names "System" last, that entry has been moved to the front, so the list ends with
        // the name before it.
        QCOMPARE(QTextCodecList::name(QTextCodecList::count() - 1), QString::fromLatin1(
            available.last() == "System" ? available.at(available.size() - 2) : available.last()));
    }

    // The column requested is the number handed in and used is the one decode must report. They
    // differ where the bytes overrule the request or the requested page cannot hold them.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("used");

        const QString cafe = QStringLiteral("caf\u00e9");
        QTest::newRow("UTF-8 mark, System requested")
            << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9") << 0 << cafe << cp("UTF-8");
        QTest::newRow("UTF-8 mark beats the requested page")
            << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9") << cp("windows-1251") << cafe << cp("UTF-8");
        // The length is given because the literal holds zero bytes, at which QByteArray would
        // otherwise stop: 2 for the mark and 4 characters of 2 bytes make 10.
        QTest::newRow("UTF-16LE mark")
            << QByteArray("\xff\xfe" "c\0a\0f\0\xe9\0", 10) << 0 << cafe << cp("UTF-16LE");
        QTest::newRow("UTF-16BE mark")
            << QByteArray("\xfe\xff" "\0c\0a\0f\0\xe9", 10) << 0 << cafe << cp("UTF-16BE");
        // This mark begins with ff fe, which is also the whole UTF-16LE mark, so the longer one
        // has to win. Read as UTF-16LE, the text would start with a null character.
        QTest::newRow("UTF-32LE mark")
            << QByteArray("\xff\xfe\0\0" "c\0\0\0\xe9\0\0\0", 12) << 0 << QStringLiteral("c\u00e9") << cp("UTF-32LE");
        QTest::newRow("certain UTF-8 beats the requested page")
            << QByteArray(certainUtf8) << cp("windows-1251")
            << QString::fromUtf8(certainUtf8) << cp("UTF-8");
        QTest::newRow("ASCII keeps the requested page")
            << QByteArray("[Data]\nlife = 1000\n") << cp("windows-1251")
            << QStringLiteral("[Data]\nlife = 1000\n") << cp("windows-1251");
        QTest::newRow("ASCII with System stays System")
            << QByteArray("[Data]\n") << 0 << QStringLiteral("[Data]\n") << 0;
        QTest::newRow("empty with a page") << QByteArray() << cp("windows-1251") << QString() << cp("windows-1251");
        QTest::newRow("empty with System") << QByteArray() << 0 << QString() << 0;
        // Valid numbers end at count() - 1, so count() is the first one out of range. It is
        // treated as System and reported as 0.
        QTest::newRow("number beyond the list")
            << QByteArray("abc") << QTextCodecList::count() << QStringLiteral("abc") << 0;
        QTest::newRow("alias reported under the codec's own name")
            << QByteArray("abc") << cp("cp1251") << QStringLiteral("abc") << cp("windows-1251");
        QTest::newRow("legacy 8-bit in the requested page")
            << QByteArray("; \xcf\xf0\xe8\xe2\xe5\xf2\n") << cp("windows-1251")
            << QStringLiteral("; \u041f\u0440\u0438\u0432\u0435\u0442\n") << cp("windows-1251");
        // One accented letter is too little evidence, so c3 a9 is read as two Windows-1251
        // characters. The six accented letters in certainUtf8 do overrule the same request.
        QTest::newRow("uncertain UTF-8 guess keeps the requested page")
            << QByteArray("caf\xc3\xa9") << cp("windows-1251")
            << QStringLiteral("caf\u0413\u00a9") << cp("windows-1251");
        // US-ASCII has no character for e9, so saving in it could not give that byte back.
        QTest::newRow("page that would lose bytes falls back to Windows-1252")
            << QByteArray("a\xe9z") << cp("US-ASCII") << QStringLiteral("a\u00e9z") << cp("windows-1252");
        // In Shift_JIS 81 opens a two-byte character, and here the second byte is absent.
        // Windows-1252 keeps it as U+0081, which can be saved again.
        QTest::newRow("truncated double-byte character falls back")
            << QByteArray("abc\x81") << cp("Shift_JIS") << QStringLiteral("abc\u0081") << cp("windows-1252");
        // With another locale codec, System might itself accept these bytes and the expected
        // numbers would not hold.
        if (localeIsUtf8()) {
            QTest::newRow("legacy 8-bit with a UTF-8 System falls back to Windows-1252")
                << QByteArray("; \xaf\xaf\xaf caf\xe9\n") << 0
                << QStringLiteral("; \u00af\u00af\u00af caf\u00e9\n") << cp("windows-1252");
            // The text is the same under System and UTF-8, so the reported number is what matters:
            // a request that fits is kept as 0.
            QTest::newRow("short valid UTF-8 with a UTF-8 System stays System")
                << QByteArray("caf\xc3\xa9") << 0 << cafe << 0;
            // ";基本データ" and a line of kana: too short for the detector to be
            // certain, but no 8-bit page may take them where a double-byte one fits.
            const QString japanese = QStringLiteral("; \u57fa\u672c\u30c7\u30fc\u30bf\n; \u30b9\u30c6\u30fc\u30c8\n");
            QTest::newRow("Shift-JIS with a UTF-8 System")
                << QTextCodec::codecForName("Shift_JIS")->fromUnicode(japanese) << 0 << japanese << cp("Shift_JIS");
            QTest::newRow("EUC-JP with a UTF-8 System")
                << QTextCodec::codecForName("EUC-JP")->fromUnicode(japanese) << 0 << japanese << cp("EUC-JP");
        }
    }

    void decode()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, requested);
        QFETCH(QString, text);
        QFETCH(int, used);

        // List numbers start at 0, so -1 cannot pass for a reported page if decode leaves the
        // variable alone.
        int reported = -1;
        QCOMPARE(QTextCodecList::decode(data, uint(requested), &reported), text);
        // Names are compared before numbers so that a failure shows which codec was chosen.
        QCOMPARE(QTextCodecList::name(reported), QTextCodecList::name(used));
        QCOMPARE(reported, used);
        QCOMPARE(QTextCodecList::decode(data, uint(requested)), text);

        // detect must come to the same choice as decode. For 0 the codec itself is compared, since
        // its name may have a number of its own, such as that of UTF-8 in a UTF-8 locale.
        QTextCodec *codec = QTextCodecList::detect(data, uint(requested));
        QVERIFY(codec);
        if (used == 0)
            QCOMPARE(codec, QTextCodec::codecForLocale());
        else
            QCOMPARE(QTextCodecList::indexOf(codec->name().constData()), used);
    }

    // Whatever a file holds, saving it in the reported page gives its bytes back.
    void decodedTextSavesToTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("requested");
        // All 256 values in ascending order, zero included. The bytes from 80 up are not valid
        // UTF-8 in this order, so a request for UTF-8 cannot simply be granted.
        QByteArray everyByte;
        for (int i = 0; i < 256; ++i)
            everyByte.append(char(i));
        QTest::newRow("every byte, System") << everyByte << 0;
        QTest::newRow("every byte, Windows-1253") << everyByte << cp("windows-1253");
        QTest::newRow("every byte, Shift_JIS") << everyByte << cp("Shift_JIS");
        QTest::newRow("every byte, UTF-8") << everyByte << cp("UTF-8");
        // No text encodes to the byte ff in UTF-8, so this row passes only if decode reports
        // another page in spite of the mark.
        QTest::newRow("broken UTF-8 after a mark") << QByteArray("\xef\xbb\xbf" "a\xff") << 0;
        // Three bytes follow the mark, one UTF-16 unit and half of another. The odd last byte must
        // survive too.
        QTest::newRow("odd UTF-16 after a mark") << QByteArray("\xfe\xff\0a\0", 5) << 0;
    }

    void decodedTextSavesToTheSameBytes()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, requested);
        int used = -1;
        const QString text = QTextCodecList::decode(data, uint(requested), &used);
        QCOMPARE(QTextCodecList::encode(text, used), data);
    }

    void legacyCorpusFiles_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *name : {"catwalk/Catwalk.def", "catwalk/Anim.air", "catwalk/Command.cmd",
                                 "catwalk/Constants.cns", "catwalk/States.st"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The Catwalk files carry rows of macrons (0xAF) in a Windows code page;
    // the detector's end-of-data guess for them is wrong and must not be used.
    void legacyCorpusFiles()
    {
        REQUIRE_CORPUS();
        QFETCH(QString, file);
        const QByteArray data = readAll(corpusPath(file));
        QVERIFY(!data.isEmpty());

        int used = -1;
        QString text = QTextCodecList::decode(data, 0, &used);
        // The page is checked only where System is UTF-8, which cannot take these bytes. The
        // checks after this block hold for any locale.
        if (localeIsUtf8()) {
            QCOMPARE(used, cp("windows-1252"));
            QVERIFY(text.contains(QStringLiteral("\u00af\u00af\u00af\u00af")));
        }
        // A replacement character would mean that a byte found no character and its value was
        // lost.
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        QCOMPARE(QTextCodecList::encode(text, used), data);

        // Asking for the page outright must give the same round trip, whatever the locale.
        text = QTextCodecList::decode(data, uint(cp("windows-1252")), &used);
        QCOMPARE(used, cp("windows-1252"));
        QCOMPARE(QTextCodecList::encode(text, used), data);
    }

    void utf8CorpusFileWithMark()
    {
        REQUIRE_CORPUS();
        const QByteArray data = readAll(corpusPath(QStringLiteral("kfm/kfm.air")));
        QVERIFY(data.startsWith("\xef\xbb\xbf"));
        int used = -1;
        // A different page is requested on purpose, so that UTF-8 in used shows the mark decided.
        const QString text = QTextCodecList::decode(data, uint(cp("windows-1251")), &used);
        QCOMPARE(used, cp("UTF-8"));
        QVERIFY(!text.startsWith(QChar(0xfeff)));
        QCOMPARE(text, QString::fromUtf8(data.mid(3)));
        // Saved without the mark.
        QCOMPARE(QTextCodecList::encode(text, used), data.mid(3));
    }

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("bytes");
        // The euro sign is 80 in Windows-1252 and absent from Latin-1, so this row tells the two
        // apart.
        QTest::newRow("Windows-1252") << QStringLiteral("caf\u00e9 \u20ac") << cp("windows-1252") << QByteArray("caf\xe9 \x80");
        QTest::newRow("Windows-1251") << QStringLiteral("\u041f") << cp("windows-1251") << QByteArray("\xcf");
        QTest::newRow("UTF-8 has no mark") << QStringLiteral("\u00e9") << cp("UTF-8") << QByteArray("\xc3\xa9");
        // The expected bytes are computed at run time because they vary with the locale.
        QTest::newRow("System is the locale codec") << QStringLiteral("caf\u00e9") << 0
                                                    << QTextCodec::codecForLocale()->fromUnicode(QStringLiteral("caf\u00e9"));
        QTest::newRow("alias") << QStringLiteral("\u00e9") << cp("cp1252") << QByteArray("\xe9");
    }

    void encode()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QTextCodecList::encode(text, number), bytes);
    }

    // The rows fix the rule: drop the last extension, compare the stems without their trailing
    // number as text, then compare that number by value. False in both columns means the names
    // rank equal.
    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<bool>("bFirst");
        QTest::newRow("numbers by value") << "sprite9.pcx" << "sprite10.pcx" << true << false;
        QTest::newRow("extension takes no part") << "a1.pcx" << "a1.png" << false << false;
        // A stem with a number goes before the same stem without one, the reverse of plain text
        // order.
        QTest::newRow("stem without number") << "img1.png" << "img.png" << true << false;
        QTest::newRow("upper case first") << "Zed2.pcx" << "abc1.pcx" << true << false;
        QTest::newRow("no extension") << "frame2" << "frame10" << true << false;
        QTest::newRow("leading zeros") << "s007.pcx" << "s7.pcx" << false << false;
        // Only a number at the end of the stem counts by value. Here "a10b" and "a2b" are compared
        // as text, and "1" comes before "2".
        QTest::newRow("digits inside the stem") << "a2b1.pcx" << "a10b1.pcx" << false << true;
        // The number exceeds 2147483647, the largest int, and is expected before 1, so it is not
        // ranked by its value.
        QTest::newRow("number too large for an int") << "x99999999999.pcx" << "x1.pcx" << true << false;
        // Only ".gz" is dropped. The stem "a2.tar" then ends in a letter, so its digits are
        // compared as text and a10 goes first.
        QTest::newRow("two-part extension") << "a2.tar.gz" << "a10.tar.gz" << false << true;
        QTest::newRow("equal") << "same" << "same" << false << false;
    }

    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, aFirst);
        QFETCH(bool, bFirst);
        // Both directions are checked because a sort needs a strict order: two names may both be
        // false, but never both true.
        QCOMPARE(naturalFileNameLess(a, b), aFirst);
        QCOMPARE(naturalFileNameLess(b, a), bFirst);
    }

    void sortsFileNames()
    {
        // No two of these names rank equal, so the result does not depend on the input order.
        // "s0100" counts as 100 and follows 20, and "s" without a number closes its group.
        QStringList names = {"s10.pcx", "s2.png", "S3.pcx", "s1.pcx", "t.pcx", "s.pcx", "s0100.pcx", "s20.pcx"};
        sortFileNames(names);
        QCOMPARE(names, QStringList({"S3.pcx", "s1.pcx", "s2.png", "s10.pcx", "s20.pcx", "s0100.pcx",
                                     "s.pcx", "t.pcx"}));
        QStringList empty;
        sortFileNames(empty);
        QVERIFY(empty.isEmpty());
    }
};

// This main creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCodePages)
#include "tst_codepages.moc"
