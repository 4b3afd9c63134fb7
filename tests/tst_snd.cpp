/*
 * Checks how QSounds reads and writes sound archives and how it parses WAV headers. Archives are
 * assembled byte by byte with header() and appendSound(), put into a temporary folder shared by
 * the whole run and read with fromFile(); soundsOf() then flattens the model into a list that is
 * compared with the expected one. The write direction goes through toFile() and looks at the bytes
 * or reads them back. Around this the tests pin the model's state: modified flag, file name, undo
 * stack, progress reports and change signals, also after a refused, cancelled or failed operation.
 * Functions ending in _data supply the rows for the test of the same name.
 */
#include "sounds/qsounds.h"
#include "testpaths.h"
#include "wavbuilder.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// One sound as the tests compare it: numbers and sample, "none" standing for
// a sound without sample.
struct Sound
{
    qint32 group = 0;
    qint32 number = 0;
    QByteArray sample;
    // Kept apart from the sample because an empty QByteArray alone would not tell whether the
    // model reports a sound as having a sample.
    bool present = true;

    // Needed by QCOMPARE on whole Sounds lists; the cheap numbers are compared before the sample
    // bytes.
    friend bool operator==(const Sound &a, const Sound &b)
    {
        return a.group == b.group && a.number == b.number && a.present == b.present && a.sample == b.sample;
    }
};

using Sounds = QList<Sound>;

Sound withSample(qint32 group, qint32 number, const QByteArray &sample)
{
    return Sound{group, number, sample, true};
}

Sound without(qint32 group, qint32 number)
{
    return Sound{group, number, QByteArray(), false};
}

// Goes through the model's public accessors, so a comparison also covers sample() and hasSample()
// for each row, whatever cache the model was created with.
Sounds soundsOf(QSounds &model)
{
    Sounds out;
    for (int i = 0; i < model.count(); ++i) {
        const QSubItem n = model.soundNumber(uint(i));
        out << Sound{qint32(n.group), qint32(n.index), model.sample(uint(i)), model.hasSample(uint(i))};
    }
    return out;
}

// Fixes the byte order to little-endian on every host, as u32At() does in the other direction.
void appendU32(QByteArray &out, quint32 value)
{
    char b[4];
    qToLittleEndian<quint32>(value, b);
    out.append(b, 4);
}

quint32 u32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Yields 512 bytes by default: 12 of signature, 4 of version, 4 of count, 4 of first offset and
// 488 zeros. The signature has 11 letters, so length 12 takes in the literal's terminating zero.
// The version needs its explicit length because it contains zero bytes.
QByteArray header(quint32 count, const QByteArray &version = QByteArray("\x01\x00\x01\x00", 4),
                  quint32 firstOffset = 512)
{
    QByteArray h("ElecbyteSnd", 12);
    h.append(version);
    appendU32(h, count);
    appendU32(h, firstOffset);
    h.append(QByteArray(488, '\0'));
    return h;
}

// Appends a sub-header and its bytes; next 0xFFFFFFFF stands for the offset a
// faithful writer puts there.
void appendSound(QByteArray &file, quint32 next, quint32 length, qint32 group, qint32 number,
                 const QByteArray &bytes)
{
    // With the file at 512 bytes and a sample of 10, the next offset becomes 512 + 16 + 10 = 538,
    // where the following sub-header starts. Since 0xFFFFFFFF is taken for this, a case that wants
    // an offset past the end has to pass another large value.
    if (next == 0xFFFFFFFFu)
        next = quint32(file.size() + 16 + bytes.size());
    appendU32(file, next);
    // Written as given and not derived from bytes, so that a row can let the stated length and the
    // stored bytes disagree.
    appendU32(file, length);
    appendU32(file, quint32(group));
    appendU32(file, quint32(number));
    file.append(bytes);
}

// Neighbouring bytes differ by one, so a sample read from a shifted position or with a wrong
// length does not compare equal.
QByteArray bytesOf(int size, char seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i);
    return b;
}

} // namespace

namespace QTest {
// QCOMPARE calls this for the differing element and releases the text with delete[], hence
// qstrdup. Samples are shown in hex because they are binary.
template <>
char *toString(const Sound &s)
{
    return qstrdup(QStringLiteral("(%1, %2, %3)")
                       .arg(s.group)
                       .arg(s.number)
                       .arg(s.present ? QString::fromLatin1(s.sample.toHex()) : QStringLiteral("none"))
                       .toLatin1()
                       .constData());
}
} // namespace QTest

// Qt Test runs the private slots in the order of declaration, initTestCase() first, and runs a
// test once per row of its _data slot.
class TestSnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void corpusRoundTrip_data();
    void corpusRoundTrip();
    void writtenLayout();
    void readerEdgeCases_data();
    void readerEdgeCases();
    void notAnArchiveChangesNothing_data();
    void notAnArchiveChangesNothing();
    void cancelledReadEmpties_data();
    void cancelledReadEmpties();
    void progressReports();
    void failedWriteKeepsTarget();
    void fileNames();
    void waveInfo_data();
    void waveInfo();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // One folder for all tests, removed with the test object. Files of one test remain for the
    // later ones, so a new test should pick its own file name or write the file first.
    QTemporaryDir m_dir;
};

void TestSnd::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The four rows cover each pairing of the two cache types, 0 for memory and 1 for file, with
// compression off and on.
void TestSnd::corpusRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("cacheType");
    QTest::addColumn<bool>("compression");
    QTest::newRow("kfm, memory") << QStringLiteral("kfm/kfm.snd") << 12 << 0u << false;
    QTest::newRow("kfm, packed file") << QStringLiteral("kfm/kfm.snd") << 12 << 1u << true;
    QTest::newRow("fight, memory packed") << QStringLiteral("fight/fight.snd") << 8 << 0u << true;
    QTest::newRow("fight, file") << QStringLiteral("fight/fight.snd") << 8 << 1u << false;
}

void TestSnd::corpusRoundTrip()
{
    REQUIRE_CORPUS();
    QFETCH(QString, file);
    QFETCH(int, count);
    QFETCH(uint, cacheType);
    QFETCH(bool, compression);
    const QString source = corpusPath(file);

    // The sounds as the file holds them, walked independently of the reader.
    const QByteArray original = readAll(source);
    // The count stands at offset 16. Checking it first keeps the walk below within the sounds the
    // file really has.
    QCOMPARE(int(u32At(original, 16)), count);
    Sounds expected;
    // The walk starts right behind the 512-byte header and then follows the next offsets. A
    // sub-header is 16 bytes: next offset at 0, length at 4, group at 8, number at 12, and the
    // sample from 16.
    int at = 512;
    for (int i = 0; i < count; ++i) {
        const int length = int(u32At(original, at + 4));
        expected << withSample(qint32(u32At(original, at + 8)), qint32(u32At(original, at + 12)),
                               original.mid(at + 16, length));
        at = int(u32At(original, at));
    }

    QSounds sounds(nullptr, cacheType, compression);
    // Watches the model's signals during the read and fails the test when rows are announced
    // inconsistently.
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sounds.append(); // something to replace, with undo history
    QVERIFY(sounds.fromFile(source));
    QCOMPARE(soundsOf(sounds), expected);
    QVERIFY(!sounds.isModified());
    QCOMPARE(sounds.fileName(), source);
    // The append() before the read had left an undo step. A successful read drops it, since
    // undoing it against the new content would make no sense.
    QCOMPARE(sounds.undoStack()->count(), 0);

    const QString first = path(QStringLiteral("first.snd"));
    QVERIFY(sounds.toFile(first));
    QSounds again(nullptr, cacheType, compression);
    QVERIFY(again.fromFile(first));
    QCOMPARE(soundsOf(again), expected);
    const QString second = path(QStringLiteral("second.snd"));
    QVERIFY(again.toFile(second));
    // Writing what was read from an own file must give the same bytes again, so repeated saving
    // does not alter an archive.
    QCOMPARE(readAll(second), readAll(first));
    // Only the header differs from the engine's file: the samples lie where they did.
    QCOMPARE(readAll(first).mid(512), original.mid(512));

    // Edits and undo after a read work as usual.
    sounds.remove(0);
    sounds.undo();
    QCOMPARE(soundsOf(sounds), expected);
}

// Pins the written bytes with two sounds, one with a sample of 100 bytes and one without. Offsets
// below follow from 512 + 16 + 100 = 628 for the second sub-header and 628 + 16 = 644 for the end.
void TestSnd::writtenLayout()
{
    QSounds sounds(nullptr, 0, false);
    const QByteArray sample = bytesOf(100, 'a');
    sounds.append();
    sounds.setSoundNumber(0, QSubItem(1, 0));
    sounds.setSample(0, sample);
    sounds.append();
    sounds.setSoundNumber(1, QSubItem(1, 1));

    const QString out = path(QStringLiteral("layout.snd"));
    QVERIFY(sounds.toFile(out));
    QVERIFY(!sounds.isModified());
    const QByteArray file = readAll(out);
    QCOMPARE(file.size(), 512 + 16 + 100 + 16);
    QCOMPARE(file.left(12), QByteArray("ElecbyteSnd", 12));
    QCOMPARE(file.mid(12, 4), QByteArray("\x01\x00\x01\x00", 4));
    QCOMPARE(u32At(file, 16), 2u);
    QCOMPARE(u32At(file, 20), 512u);
    QVERIFY(file.at(24) != '\0'); // a credit in the comment area, padded with zeros
    QCOMPARE(file.mid(480, 32), QByteArray(32, '\0'));
    // The next offset of the first sound, pointing at the second sub-header.
    QCOMPARE(u32At(file, 512), 628u);
    QCOMPARE(u32At(file, 516), 100u);
    QCOMPARE(file.mid(528, 100), sample);
    // The last sound gets a next offset too, equal to the file size 644 and not 0.
    QCOMPARE(u32At(file, 628), 644u);
    QCOMPARE(u32At(file, 632), 0u);
    QCOMPARE(u32At(file, 636), 1u);
    QCOMPARE(u32At(file, 640), 1u);

    QSounds back(nullptr, 0, false);
    QVERIFY(back.fromFile(out));
    QCOMPARE(soundsOf(back), Sounds({withSample(1, 0, sample), without(1, 1)}));
    // The sound without sample is read as a row of its own and leaves one message, whose position
    // is the zero-based row.
    QCOMPARE(back.messages.rowCount(), 1);
    QCOMPARE(back.messages.at(0).text, QStringLiteral("Empty sound!"));
    QCOMPARE(back.messages.at(0).position, 1);
}

// Each row is a complete file with the list the reader must make of it. The rule behind most rows:
// a next offset that lies behind the sample's start and within the file decides where the sample
// ends, otherwise the length does; in both cases reading stops at the end of the file.
void TestSnd::readerEdgeCases_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Sounds>("expected");

    const QByteArray b50 = bytesOf(50, 'a');
    const QByteArray b60 = bytesOf(60, 'A');
    const QByteArray b10 = bytesOf(10, '0');
    QByteArray f;

    f = header(2);
    appendSound(f, 0xFFFFFFFFu, 10, 1, 0, b10);
    appendSound(f, 0, 50, 2, 0, b50);
    QTest::newRow("last next offset 0 reads the length") << f << Sounds({withSample(1, 0, b10), withSample(2, 0, b50)});

    f = header(2);
    // Length says 50 but 60 bytes are stored. The next offset is 512 + 16 + 60 = 588 and the
    // sample starts at 528, so 588 - 528 = 60 bytes are expected.
    appendSound(f, 0xFFFFFFFFu, 50, 1, 0, b60);
    appendSound(f, 0xFFFFFFFFu, 10, 1, 1, b10);
    QTest::newRow("next offset beyond the length reads up to it")
        << f << Sounds({withSample(1, 0, b60), withSample(1, 1, b10)});

    // A first offset of 9999 lies far outside the file, yet the sound at 512 must be found. The
    // negative numbers check that the unsigned fields are turned back into signed ones.
    f = header(1, QByteArray("\x04\x00\x00\x00", 4), 9999);
    appendSound(f, 0xFFFFFFFFu, 10, -3, -4, b10);
    QTest::newRow("other version, first offset ignored") << f << Sounds({withSample(-3, -4, b10)});

    f = header(3);
    appendSound(f, 0xFFFFFFFFu, 0, 7, 7, QByteArray());
    appendSound(f, 0xFFFFFFFFu, 10, 8, 8, b10);
    appendSound(f, 0, 0, 9, 9, QByteArray());
    QTest::newRow("length 0 is no sample") << f << Sounds({without(7, 7), withSample(8, 8, b10), without(9, 9)});

    f = header(5);
    appendSound(f, 0xFFFFFFFFu, 10, 1, 0, b10);
    QTest::newRow("count larger than the file") << f << Sounds({withSample(1, 0, b10)});

    // A count that no file could satisfy: the reader has to stop at the end of the data and must
    // not rely on the count for the number of rows.
    f = header(0xFFFFFFFFu);
    QTest::newRow("huge count, no sounds") << f << Sounds();

    f = header(0xFFFFFFFFu);
    // 40 zero bytes hold two whole sub-headers of 16, each with length 0, and 8 bytes left over
    // that are too few for a third.
    f.append(QByteArray(40, '\0'));
    QTest::newRow("huge count, zero bytes") << f << Sounds({without(0, 0), without(0, 0)});

    f = header(1);
    appendSound(f, 0, 1000, 1, 0, b10);
    QTest::newRow("length beyond the file reads what exists") << f << Sounds({withSample(1, 0, b10)});

    f = header(2);
    // 0xFFFFFF00 and not 0xFFFFFFFF, which appendSound() would replace by the proper offset. The
    // second sound is then found through the length, at 528 + 10 = 538.
    appendSound(f, 0xFFFFFF00u, 10, 1, 0, b10);
    appendSound(f, 0, 10, 1, 1, b10);
    QTest::newRow("next offset beyond the file: the length counts")
        << f << Sounds({withSample(1, 0, b10), withSample(1, 1, b10)});

    f = header(2);
    // Offset 100 points into the header, and 520 lies before the second sample, which starts at
    // 554. Following either would lead back over data already read.
    appendSound(f, 100, 10, 1, 0, b10);
    appendSound(f, 520, 10, 1, 1, b10);
    QTest::newRow("next offset before the sample: the length counts")
        << f << Sounds({withSample(1, 0, b10), withSample(1, 1, b10)});

    f = header(2);
    appendSound(f, 0xFFFFFFFFu, 10, 1, 0, b10);
    f.append(QByteArray(8, '\x01'));
    QTest::newRow("truncated sub-header") << f << Sounds({withSample(1, 0, b10)});

    // Cut right behind the first offset: the count says 3, but there is no sound data, and this is
    // still a successful read of an empty archive.
    f = header(3).left(24);
    QTest::newRow("short header") << f << Sounds();

    f = QByteArray("ElecbyteSnd", 12);
    QTest::newRow("signature only") << f << Sounds();
}

void TestSnd::readerEdgeCases()
{
    QFETCH(QByteArray, file);
    QFETCH(Sounds, expected);
    const QString in = path(QStringLiteral("edge.snd"));
    QVERIFY(writeAll(in, file));
    QSounds sounds(nullptr, 0, false);
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The read succeeds for every row, even the damaged ones. Only a missing signature is refused,
    // which notAnArchiveChangesNothing() covers.
    QVERIFY(sounds.fromFile(in));
    QCOMPARE(soundsOf(sounds), expected);
}

void TestSnd::notAnArchiveChangesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    // The 12 signature bytes decide: one row changes a letter, the next the closing zero, and
    // others are shorter than 12 bytes or of another format.
    QByteArray other = header(1);
    other[3] = 'E';
    QTest::newRow("other signature") << other;
    QByteArray noZero = header(1);
    noZero[11] = 'x';
    QTest::newRow("signature without its zero byte") << noZero;
    QTest::newRow("short file") << QByteArray("Elecbyte");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("a WAV") << makeWav();
}

// The model is saved as mine.snd and then edited further, so that it has a file name, unsaved
// changes and undo steps, all of which a refused read must leave alone.
void TestSnd::notAnArchiveChangesNothing()
{
    QFETCH(QByteArray, file);
    const QString in = path(QStringLiteral("other.bin"));
    QVERIFY(writeAll(in, file));

    QSounds sounds(nullptr, 0, false);
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sounds.append();
    sounds.setSample(0, makeWav());
    QVERIFY(sounds.toFile(path(QStringLiteral("mine.snd"))));
    sounds.append();
    sounds.setSoundNumber(1, QSubItem(4, 4));
    const Sounds before = soundsOf(sounds);
    const int steps = sounds.undoStack()->count();

    QSignalSpy changed(&sounds, &QSounds::changed);
    // Despite its name this spy counts removed rows, the sign that the model would have been
    // emptied before the file was checked.
    QSignalSpy reset(&sounds, &QAbstractItemModel::rowsRemoved);
    QVERIFY(!sounds.fromFile(in));
    QVERIFY(!sounds.fromFile(path(QStringLiteral("missing.snd"))));
    QVERIFY(!sounds.fromFile(m_dir.path()));
    QCOMPARE(soundsOf(sounds), before);
    QCOMPARE(sounds.undoStack()->count(), steps);
    QVERIFY(sounds.isModified());
    QCOMPARE(sounds.fileName(), path(QStringLiteral("mine.snd")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);
    // The last undo step must still be the change to (4, 4), so taking it back returns the second
    // sound to (0, 0).
    sounds.undo();
    QCOMPARE(sounds.soundNumber(1), QSubItem(0, 0));
}

void TestSnd::cancelledReadEmpties_data()
{
    QTest::addColumn<uint>("cancelAt");
    QTest::newRow("before the first sound") << 0u;
    QTest::newRow("after the first sound") << 1u;
    // With three sounds the reports run from 0 to 3. Stopping at 3 counts as cancelled too,
    // although everything has been read by then.
    QTest::newRow("after the last sound") << 3u;
}

void TestSnd::cancelledReadEmpties()
{
    QFETCH(uint, cancelAt);
    QByteArray f = header(3);
    for (int i = 0; i < 3; ++i)
        appendSound(f, 0xFFFFFFFFu, 10, 1, i, bytesOf(10, char('a' + i)));
    const QString in = path(QStringLiteral("cancel.snd"));
    QVERIFY(writeAll(in, f));

    QSounds sounds(nullptr, 0, false);
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sounds.append();
    // The receiver answers through the bool reference; setting it to false stops the reader.
    connect(&sounds, &QSounds::progress, this, [cancelAt](uint done, uint, bool &goOn) {
        if (done == cancelAt)
            goOn = false;
    });
    // Created after the append() above, so it counts just the signals of the read itself.
    QSignalSpy changed(&sounds, &QSounds::changed);
    QVERIFY(!sounds.fromFile(in));
    QCOMPARE(sounds.count(), 0);
    QVERIFY(sounds.fileName().isEmpty());
    QVERIFY(!sounds.isModified());
    QCOMPARE(sounds.undoStack()->count(), 0);
    QCOMPARE(changed.count(), 1); // the emptying before the read
    // Recording and notification are back on.
    sounds.append();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(sounds.undoStack()->count(), 1);
}

void TestSnd::progressReports()
{
    QSounds sounds(nullptr, 0, false);
    for (int i = 0; i < 3; ++i) {
        sounds.append();
        sounds.setSample(uint(i), makeWav());
    }
    QList<QPair<uint, uint>> reports;
    connect(&sounds, &QSounds::progress, this, [&reports](uint done, uint total, bool &goOn) {
        // The flag arrives as true in each report even though the receiver cleared it in the one
        // before. A failure here returns from the lambda alone, and the missing entry then fails
        // the comparison below.
        QVERIFY(goOn);
        reports << qMakePair(done, total);
        goOn = false; // the writer does not stop
    });
    const QString out = path(QStringLiteral("progress.snd"));
    QVERIFY(sounds.toFile(out));
    // Three sounds give four reports, one before the first sound and one after each.
    const QList<QPair<uint, uint>> expected = {{0, 3}, {1, 3}, {2, 3}, {3, 3}};
    QCOMPARE(reports, expected);
    QCOMPARE(readAll(out).size(), 512 + 3 * (16 + makeWav().size()));

    QSounds reader(nullptr, 0, false);
    QList<QPair<uint, uint>> readReports;
    connect(&reader, &QSounds::progress, this,
            [&readReports](uint done, uint total, bool &) { readReports << qMakePair(done, total); });
    QVERIFY(reader.fromFile(out));
    QCOMPARE(readReports, expected);
}

void TestSnd::failedWriteKeepsTarget()
{
    QSounds sounds(nullptr, 0, false);
    for (int i = 0; i < 3; ++i) {
        sounds.append();
        sounds.setSample(uint(i), makeWav());
    }
    // Neither a path in a folder that does not exist nor a folder itself can be written. The model
    // must stay modified and without a file name.
    QVERIFY(!sounds.toFile(path(QStringLiteral("missing/out.snd"))));
    QVERIFY(!sounds.toFile(m_dir.path()));
    QVERIFY(sounds.isModified());
    QVERIFY(sounds.fileName().isEmpty());

    const QString target = path(QStringLiteral("target.snd"));
    const QByteArray previous("previous content");
    QVERIFY(writeAll(target, previous));
    // A receiver that edits the archive in the middle of the write (a
    // progress dialog lets events through) makes the write fail.
    connect(&sounds, &QSounds::progress, this, [&sounds](uint done, uint, bool &) {
        // Removes the third sound after the first is written, so the row count no longer fits the
        // header. The old target must survive whole.
        if (done == 1)
            sounds.remove(2);
    });
    QVERIFY(!sounds.toFile(target));
    QCOMPARE(readAll(target), previous);
    QVERIFY(sounds.isModified());
    QVERIFY(sounds.fileName().isEmpty());
}

// Covers which calls change the remembered file name: toFile() and fromFile() set it, unless their
// second argument is true, and save() writes to it.
void TestSnd::fileNames()
{
    QSounds sounds(nullptr, 0, false);
    QVERIFY(!sounds.save()); // no file yet
    sounds.append();
    sounds.setSample(0, makeWav());
    const QString own = path(QStringLiteral("own.snd"));
    const QString copy = path(QStringLiteral("copy.snd"));
    QVERIFY(!sounds.save());
    QVERIFY(sounds.toFile(own));
    QCOMPARE(sounds.fileName(), own);
    QVERIFY(sounds.toFile(copy, true));
    QCOMPARE(sounds.fileName(), own);

    sounds.setSoundNumber(0, QSubItem(3, 1));
    // Reading own.snd back and finding (3, 1) shows that save() went to the remembered file and
    // not to the copy written last.
    QVERIFY(sounds.save());
    QVERIFY(!sounds.isModified());
    QSounds back(nullptr, 0, false);
    QVERIFY(back.fromFile(own, true));
    QCOMPARE(back.soundNumber(0), QSubItem(3, 1));
    QVERIFY(back.fileName().isEmpty());
    QVERIFY(back.fromFile(copy));
    QCOMPARE(back.fileName(), copy);
    QVERIFY(back.fromFile(own, true));
    QCOMPARE(back.fileName(), copy);

    QVERIFY(QFile::remove(own));
    QVERIFY(!sounds.save());
}

// Expected duration is the data size divided by the byte rate: 11025 / 11025 = 1 second in the
// first row, and 22050 / (22050 * 2 channels * 2 bytes) = 0.25 in the second.
void TestSnd::waveInfo_data()
{
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<int>("channels");
    QTest::addColumn<uint>("sampleRate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<float>("duration");

    WavShape shape;
    shape.data = QByteArray(11025, '\0');
    QTest::newRow("mono 8-bit, one second") << makeWav(shape) << 1 << 11025u << 8 << 1.0f;

    shape = WavShape();
    shape.channels = 2;
    shape.sampleRate = 22050;
    shape.bitsPerSample = 16;
    shape.data = QByteArray(22050, '\0');
    QTest::newRow("stereo 16-bit, quarter second") << makeWav(shape) << 2 << 22050u << 16 << 0.25f;

    shape = WavShape();
    shape.byteRate = 128;
    QTest::newRow("byte rate twice the data") << makeWav(shape) << 1 << 11025u << 8 << 0.5f;

    shape = WavShape();
    // Format tag 3 is IEEE floating point. Anything but PCM is expected to give an info with all
    // fields zero.
    shape.formatTag = 3;
    shape.bitsPerSample = 32;
    QTest::newRow("floating point") << makeWav(shape) << 0 << 0u << 0 << 0.0f;

    shape = WavShape();
    // 0x0102 becomes 2 channels and 0x0110 becomes 16 bits. The byte rate is set to 64, the size
    // of the default data, to get exactly one second.
    shape.channels = 0x0102;
    shape.bitsPerSample = 0x0110;
    shape.byteRate = 64;
    QTest::newRow("low 8 bits taken") << makeWav(shape) << 2 << 11025u << 16 << 1.0f;

    QByteArray noData = makeWav();
    // Offset 36 is where the data chunk's id stands behind a 16-byte format chunk. With the id
    // unknown, the size that follows it is still used.
    noData.replace(36, 4, "dat_");
    QTest::newRow("no data chunk: size after the format") << noData << 1 << 11025u << 8 << float(64.0 / 11025.0);

    QByteArray listChunk = makeWav();
    // Inserts a 12-byte chunk before the data chunk. The literal is split before "abcd" because
    // those letters are hex digits and would otherwise be read as part of the \x00 escape.
    listChunk.insert(36, QByteArray("LIST\x04\x00\x00\x00" "abcd", 12));
    QTest::newRow("data chunk found after another chunk")
        << listChunk << 1 << 11025u << 8 << float(64.0 / 11025.0);

    shape = WavShape();
    // A byte rate of 0 must give duration 0 and not a division by zero.
    shape.byteRate = 0;
    shape.bitsPerSample = 0; // block align and byte rate both 0
    QTest::newRow("byte rate 0") << makeWav(shape) << 1 << 11025u << 0 << 0.0f;

    // Byte 30 is in the middle of the byte rate. Channels and sample rate lie before the cut and
    // are reported, while bits and duration stay 0.
    QTest::newRow("cut inside the format") << makeWav().left(30) << 1 << 11025u << 0 << 0.0f;
    QTest::newRow("too short") << makeWav().left(21) << 0 << 0u << 0 << 0.0f;
    QTest::newRow("empty") << QByteArray() << 0 << 0u << 0 << 0.0f;
    QTest::newRow("not a WAV") << QByteArray(100, 'x') << 0 << 0u << 0 << 0.0f;
}

void TestSnd::waveInfo()
{
    QFETCH(QByteArray, sample);
    QFETCH(int, channels);
    QFETCH(uint, sampleRate);
    QFETCH(int, bits);
    QFETCH(float, duration);
    const QSoundInfo info = QSounds::readWaveInfo(sample);
    // The small fields are converted to int so that they match the column's type and print as
    // numbers.
    QCOMPARE(int(info.channels), channels);
    QCOMPARE(info.sampleRate, sampleRate);
    QCOMPARE(int(info.bitsPerSample), bits);
    QCOMPARE(info.duration, duration);

    // The model keeps what it read for every sound.
    QSounds sounds(nullptr, 0, false);
    sounds.append();
    sounds.setSample(0, sample);
    QCOMPARE(sounds.soundInfo(0), info);
}

// No QGuiApplication is created, so these tests run without a display.
QTEST_GUILESS_MAIN(TestSnd)
#include "tst_snd.moc"
