/*
 * Tests how an archive of numbered sounds is exported to and imported from text lists with WAV
 * files beside them, how its playback announces an end, and how WAV bytes are decoded. The list
 * tests fill an archive through the helpers below, run one export or import in a temporary folder,
 * then compare files, numbers, undo steps and message boxes. A scripted prompt stands in for the
 * user: it holds the answers a test queues and records each box shown, so it has to exist before
 * the operation that may ask. The playback tests wait in real time for a signal, or for its
 * absence.
 */
#include "sounds/qsoundplayer.h"
#include "sounds/qsounds.h"
#include "scriptedprompt.h"
#include "testpaths.h"
#include "wavbuilder.h"

#include <QAudioFormat>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Sets just the rate and the data; the remaining fields keep the defaults of WavShape.
QByteArray wavOf(quint32 sampleRate, int bytes, char fill)
{
    WavShape shape;
    shape.sampleRate = sampleRate;
    shape.data = QByteArray(bytes, fill);
    return makeWav(shape);
}

// 8-bit mono at 8000 Hz: one byte is 1/8000 s.
QByteArray wavLasting(int ms)
{
    // 100 ms become 800 bytes. The fill 0x80 is the midpoint of unsigned 8-bit samples, which is
    // silence.
    return wavOf(8000, 8 * ms, '\x80');
}

// The three differ in rate, length and fill byte, so a comparison fails if an export or import
// mixes up two sounds.
const QByteArray WavA = wavOf(11025, 100, '\x10');
const QByteArray WavB = wavOf(22050, 40, '\x20');
const QByteArray WavC = wavOf(8000, 16, '\x30');

// Appends a row and then numbers it, so the new sound is the last one and rows follow the order of
// the calls. With a null pointer no sample is set; a test can do so later or leave the sound
// without one.
void addSound(QSounds &sounds, int group, int number, const QByteArray *bytes)
{
    sounds.append();
    const uint row = uint(sounds.count() - 1);
    sounds.setSoundNumber(row, QSubItem(quint32(group), quint32(number)));
    // A pointer rather than a reference, so that "no sample" differs from an empty one.
    if (bytes)
        sounds.setSample(row, *bytes);
}

// Gives the numbers in row order as "group,index" pairs split by blanks, so one comparison checks
// count, order and numbers.
QString numbersText(const QSounds &sounds)
{
    QStringList out;
    for (int i = 0; i < sounds.count(); ++i) {
        // The numbers are kept unsigned; the cast back to qint32 makes a stored 4294967295 print
        // as -1.
        const QSubItem n = sounds.soundNumber(uint(i));
        out << QStringLiteral("%1,%2").arg(qint32(n.group)).arg(qint32(n.index));
    }
    return out.join(QLatin1Char(' '));
}

// The lines of the one warning box an operation showed, after its intro.
QStringList shownProblems(const ScriptedPrompt &prompt)
{
    // Empty when no box was shown. Only the last box is read, and a text without a blank line
    // comes back whole as a single entry.
    if (prompt.shown.isEmpty())
        return {};
    const QString text = prompt.shown.last().text;
    const int at = text.indexOf(QStringLiteral("\n\n"));
    return at < 0 ? QStringList{text} : text.mid(at + 2).split(QLatin1Char('\n'));
}

using Action = std::function<void(QSounds &)>;

} // namespace

// Lets an Action be a column type of a Qt Test data table. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class TestSoundLists : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in this order and takes the rows for a test from the slot of the same
    // name ending in _data.
    void exportWritesListAndFiles_data();
    void exportWritesListAndFiles();
    void sameNumbersGetTheirOwnFiles();
    void roundTripAtIndexIsOneUndoStep();
    void engineArchiveRoundTrip();
    void exportFailuresAreReported();
    void exportStopsWhenCancelled();
    void importReadsHostileLists_data();
    void importReadsHostileLists();
    void importWithoutListChangesNothing();
    void takenNumbersAreAsked_data();
    void takenNumbersAreAsked();
    void everySoundLeftOutChangesNothing();

    void singlePlayEndsAfterDurationAndASecond();
    void playingAgainCancelsPendingEnd();
    void noEndIsAnnounced_data();
    void noEndIsAnnounced();
    void decodeWav_data();
    void decodeWav();
};

// Sounds (1, 0), (1, 1) and (-1, -5), the last one without sample.
void TestSoundLists::exportWritesListAndFiles_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<bool>("wholeArchive");
    // Only read when wholeArchive is false; the rows for the whole archive put 0 here.
    QTest::addColumn<int>("group");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("files");

    // The engine's format has the list's base name on the first line, then file name, group and
    // number on a line each. File names join the two numbers with a hyphen, so -1 and -5 give
    // "-1--5.wav".
    QTest::newRow("engine list") << "kfm.def" << true << 0
                                 << QByteArray("kfm\n1-0.wav\n1\n0\n1-1.wav\n1\n1\n-1--5.wav\n-1\n-5\n")
                                 << QStringList{"1-0.wav", "1-1.wav", "-1--5.wav"};
    // In the own format each sound is a section with a blank line before it, the first one
    // included.
    QTest::newRow("own list") << "kfm.zde" << true << 0
                              << QByteArray("\n[SoundDef]\ngroup = 1\nsample = 0\nfile = 1-0.wav\n"
                                            "\n[SoundDef]\ngroup = 1\nsample = 1\nfile = 1-1.wav\n"
                                            "\n[SoundDef]\ngroup = -1\nsample = -5\nfile = -1--5.wav\n")
                              << QStringList{"1-0.wav", "1-1.wav", "-1--5.wav"};
    // The suffix picks the format with regard to case: only ".def" in lower case gives the
    // engine's list.
    QTest::newRow("upper-case DEF is the own list") << "kfm.DEF" << false << -1
                                                    << QByteArray("\n[SoundDef]\ngroup = -1\nsample = -5\nfile = -1--5.wav\n")
                                                    << QStringList{"-1--5.wav"};
    // A group with no sounds is no failure: the list is written with its first line alone.
    QTest::newRow("group without sounds") << "kfm.def" << false << 7 << QByteArray("kfm\n") << QStringList();
    // The name goes in as UTF-8 (c3 a4) and is expected in the list as the single Latin-1 byte e4.
    // Only the last suffix is cut off, so ".v2" stays in the base name.
    QTest::newRow("engine list base name in Latin-1")
        << QString::fromUtf8("k\xc3\xa4mpfer.v2.def") << false << 1
        << QByteArray("k\xe4mpfer.v2\n1-0.wav\n1\n0\n1-1.wav\n1\n1\n") << QStringList{"1-0.wav", "1-1.wav"};
    // The own format does not hold the list's name, so the umlaut appears only in the path of the
    // file.
    QTest::newRow("own list in UTF-8") << QString::fromUtf8("k\xc3\xa4mpfer.zde") << false << 1
                                       << QByteArray("\n[SoundDef]\ngroup = 1\nsample = 0\nfile = 1-0.wav\n"
                                                     "\n[SoundDef]\ngroup = 1\nsample = 1\nfile = 1-1.wav\n")
                                       << QStringList{"1-0.wav", "1-1.wav"};
}

void TestSoundLists::exportWritesListAndFiles()
{
    QFETCH(QString, listName);
    QFETCH(bool, wholeArchive);
    QFETCH(int, group);
    QFETCH(QByteArray, list);
    QFETCH(QStringList, files);

    ScriptedPrompt prompt;
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, &WavA);
    addSound(sounds, 1, 1, &WavB);
    addSound(sounds, -1, -5, nullptr);
    // Empties the stack after the set-up, so that a count of 0 at the end speaks for the export
    // alone.
    sounds.undoStack()->clear();
    const bool modified = sounds.isModified();

    QTemporaryDir dir;
    const QString path = dir.filePath(listName);
    QVERIFY(wholeArchive ? sounds.exportAll(path) : sounds.exportGroup(group, path));
    QCOMPARE(prompt.shown.size(), 0);
    QCOMPARE(readAll(path), list);

    // The whole folder is compared, not just the expected names, so a stray or temporary file left
    // behind fails the test too.
    QStringList expectedEntries = files;
    expectedEntries << listName;
    expectedEntries.sort();
    QStringList entries = QDir(dir.path()).entryList(QDir::Files);
    entries.sort();
    QCOMPARE(entries, expectedEntries);
    // A sound without sample is exported as an empty file. That the file exists is shown by the
    // folder comparison above, not by its bytes.
    const QHash<QString, QByteArray> bytes{{"1-0.wav", WavA}, {"1-1.wav", WavB}, {"-1--5.wav", QByteArray()}};
    for (const QString &name : files)
        QCOMPARE(readAll(dir.filePath(name)), bytes.value(name));
    // An export changes nothing in the archive.
    QCOMPARE(sounds.undoStack()->count(), 0);
    QCOMPARE(sounds.isModified(), modified);
}

void TestSoundLists::sameNumbersGetTheirOwnFiles()
{
    ScriptedPrompt prompt;
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, &WavA);
    addSound(sounds, 1, 0, &WavB);
    addSound(sounds, 1, 0, &WavA); // the same bytes as the first: the same file
    addSound(sounds, 1, 1, &WavC);
    // These bytes are already in 1-1.wav, yet a new file 1-0_3.wav is expected: a file is shared
    // only between sounds of the same number.
    addSound(sounds, 1, 0, &WavC);

    QTemporaryDir dir;
    // A file left by an earlier export is replaced, not avoided.
    QVERIFY(writeAll(dir.filePath("1-0_2.wav"), "stale"));
    const QString engine = dir.filePath("kfm.def");
    QVERIFY(sounds.exportAll(engine));
    // Row by row: 1,0 takes 1-0.wav, the second 1,0 has other bytes and takes _2, the third shares
    // the first file, 1,1 has its own name, and the last 1,0 takes _3.
    QCOMPARE(readAll(engine), QByteArray("kfm\n1-0.wav\n1\n0\n1-0_2.wav\n1\n0\n1-0.wav\n1\n0\n1-1.wav\n1\n1\n"
                                         "1-0_3.wav\n1\n0\n"));
    QCOMPARE(readAll(dir.filePath("1-0.wav")), WavA);
    QCOMPARE(readAll(dir.filePath("1-0_2.wav")), WavB);
    QCOMPARE(readAll(dir.filePath("1-0_3.wav")), WavC);
    QCOMPARE(readAll(dir.filePath("1-1.wav")), WavC);

    // The own list names the same files, and reads back to the same sounds
    // when the numbers it repeats are taken as they are.
    const QString own = dir.filePath("kfm.zde");
    QVERIFY(sounds.exportAll(own));
    QSounds back(nullptr, 0, false);
    // The second, third and fifth sound repeat 1,0. The first of these conflicts is asked about
    // and NoToAll settles the other two, hence one question in all.
    prompt.answers = {QUserPrompt::NoToAll};
    QVERIFY(back.importFromDef(own));
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(numbersText(back), numbersText(sounds));
    for (int i = 0; i < sounds.count(); ++i)
        QCOMPARE(back.sample(uint(i)), sounds.sample(uint(i)));
}

void TestSoundLists::roundTripAtIndexIsOneUndoStep()
{
    ScriptedPrompt prompt;
    QSounds source(nullptr, 0, false);
    addSound(source, 5, 2, &WavB);
    addSound(source, -3, 7, &WavA);
    QTemporaryDir dir;
    const QString list = dir.filePath("sub/lists/x.zde");
    // The list sits two folders down, so the import must look for the WAV files beside the list
    // and not in the working directory.
    QVERIFY(QDir().mkpath(dir.filePath("sub/lists")));
    QVERIFY(source.exportAll(list));

    QSounds target(nullptr, 0, false);
    addSound(target, 1, 0, &WavC);
    addSound(target, 1, 1, &WavC);
    addSound(target, 1, 2, &WavC);
    // From here the stack holds nothing but the import, which lets the test count its steps and
    // read the text of step 0.
    target.undoStack()->clear();
    QSignalSpy changed(&target, &QSounds::changed);
    QSignalSpy inserted(&target, &QAbstractItemModel::rowsInserted);

    // Index 0 puts the sounds before the existing rows while keeping the order of the list: 5,2
    // then -3,7. None of the numbers is taken, so nothing is asked.
    QVERIFY(target.importFromDef(list, 0));
    QCOMPARE(prompt.shown.size(), 0);
    QCOMPARE(numbersText(target), QStringLiteral("5,2 -3,7 1,0 1,1 1,2"));
    QCOMPARE(target.sample(0), WavB);
    QCOMPARE(target.sample(1), WavA);
    QCOMPARE(target.soundInfo(0), QSounds::readWaveInfo(WavB));
    // The views hear of each inserted row, two here, but the import as a whole reports a change
    // just once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(inserted.count(), 2);
    QVERIFY(target.isModified());
    QCOMPARE(target.undoStack()->count(), 1);
    QCOMPARE(target.undoStack()->text(0), QStringLiteral("import"));

    // A single undo must remove both sounds, and a single redo must bring back their samples as
    // well as their numbers.
    target.undo();
    QCOMPARE(numbersText(target), QStringLiteral("1,0 1,1 1,2"));
    target.redo();
    QCOMPARE(numbersText(target), QStringLiteral("5,2 -3,7 1,0 1,1 1,2"));
    QCOMPARE(target.sample(1), WavA);

    // An index beyond the end appends, and undo still finds the sounds. The
    // numbers the archive has now are asked about; Yes takes the next free.
    prompt.answers = {QUserPrompt::Yes, QUserPrompt::Yes};
    QVERIFY(target.importFromDef(list, 99));
    QCOMPARE(prompt.count(QStringLiteral("question")), 2);
    // 5,2 and -3,7 are still there from the first import, so the two new sounds move up to 5,3 and
    // -3,8 and land behind the five existing rows.
    QCOMPARE(numbersText(target), QStringLiteral("5,2 -3,7 1,0 1,1 1,2 5,3 -3,8"));
    target.undo();
    QCOMPARE(numbersText(target), QStringLiteral("5,2 -3,7 1,0 1,1 1,2"));
}

void TestSoundLists::engineArchiveRoundTrip()
{
    REQUIRE_CORPUS();
    ScriptedPrompt prompt;
    QSounds kfm(nullptr, 0, false);
    QVERIFY(kfm.fromFile(corpusPath("kfm/kfm.snd")));
    QVERIFY(kfm.count() > 0);
    QTemporaryDir dir;
    const QString list = dir.filePath("kfm.zde");
    QVERIFY(kfm.exportAll(list));
    QVERIFY(kfm.exportAll(dir.filePath("kfm.def")));

    QSounds back(nullptr, 0, false);
    QVERIFY(back.importFromDef(list));
    // No box at all also means that no number occurs twice in this archive, since a repeated one
    // would have been asked about.
    QCOMPARE(prompt.shown.size(), 0);
    QCOMPARE(numbersText(back), numbersText(kfm));
    for (int i = 0; i < kfm.count(); ++i) {
        QCOMPARE(back.sample(uint(i)), kfm.sample(uint(i)));
        QCOMPARE(back.soundInfo(uint(i)), kfm.soundInfo(uint(i)));
    }
    // The engine's list names the same files, three lines a sound.
    QCOMPARE(readAll(dir.filePath("kfm.def")).count('\n'), 1 + 3 * kfm.count());
}

// Each block has its own prompt, so the counts of boxes start again from zero.
void TestSoundLists::exportFailuresAreReported()
{
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, &WavA);
    addSound(sounds, 1, 1, &WavB);
    QTemporaryDir dir;

    {
        ScriptedPrompt prompt;
        QVERIFY(!sounds.exportAll(dir.filePath("missing/kfm.def")));
        QCOMPARE(prompt.count("warning"), 1);
        QVERIFY(prompt.shown.first().text.contains(QLatin1String("kfm.def")));
        // The export reports the missing folder and does not create it.
        QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    }
    {
        // A folder where a WAV file should go: the file fails, the others
        // are written, and the list names only what was written.
        ScriptedPrompt prompt;
        QVERIFY(QDir().mkpath(dir.filePath("1-0.wav")));
        const QString list = dir.filePath("kfm.def");
        // False although one sound was written: the result tells whether everything went well, not
        // whether anything was exported.
        QVERIFY(!sounds.exportAll(list));
        QCOMPARE(prompt.count("warning"), 1);
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Export sounds"));
        const QStringList problems = shownProblems(prompt);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().contains(QLatin1String("1-0.wav")));
        QCOMPARE(readAll(list), QByteArray("kfm\n1-1.wav\n1\n1\n"));
        QCOMPARE(readAll(dir.filePath("1-1.wav")), WavB);
    }
}

void TestSoundLists::exportStopsWhenCancelled()
{
    ScriptedPrompt prompt;
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, &WavA);
    addSound(sounds, 2, 0, &WavB);
    addSound(sounds, 1, 1, &WavC);
    QList<QPair<uint, uint>> reports;
    // The slot answers through the goOn reference, which works because the signal is delivered
    // directly within the same thread. The report comes before the sound is written: at done = 0
    // it agrees to go on and 1,0 is written, at done = 1 it declines and 1,1 is not.
    connect(&sounds, &QSounds::progress, this, [&reports](uint done, uint total, bool &goOn) {
        QVERIFY(goOn);
        reports.append({done, total});
        goOn = done < 1;
    });
    QTemporaryDir dir;
    const QString list = dir.filePath("kfm.zde");
    // A cancel is no failure: the list holds what was written.
    QVERIFY(sounds.exportGroup(1, list));
    // The total counts the sounds of group 1 only, so 2,0 is not in it. It comes with the first
    // report; the second passes 0 in its place.
    QCOMPARE(reports, (QList<QPair<uint, uint>>{{0, 2}, {1, 0}}));
    QCOMPARE(readAll(list), QByteArray("\n[SoundDef]\ngroup = 1\nsample = 0\nfile = 1-0.wav\n"));
    QVERIFY(!QFileInfo::exists(dir.filePath("1-1.wav")));
}

// The list lies in <dir>/lists/ beside b.wav and sub/c.wav; a.wav lies in <dir>.
void TestSoundLists::importReadsHostileLists_data()
{
    QTest::addColumn<QByteArray>("list");
    // The numbers expected behind the 8,8 that the archive holds already, in the form numbersText
    // gives.
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QStringList>("files");
    // How many lines the warning box must list; 0 means no box and a successful import.
    QTest::addColumn<int>("problems");

    QTest::newRow("plain") << QByteArray("[SoundDef]\ngroup = 1\nsample = 2\nfile = b.wav\n") << "1,2"
                           << QStringList{"b.wav"} << 0;
    // "number" is another name for "sample", and a key that is absent counts as 0: the second
    // section has no group and gives 0,4.
    QTest::newRow("keys in any case, number for sample")
        << QByteArray("[SoundDef]\nGROUP = 3\nSample = 5\nFile = b.wav\n[SoundDef]\nnumber = 4\nfile = b.wav\n")
        << "3,5 0,4" << QStringList{"b.wav", "b.wav"} << 0;
    // The last line has no line end and must be read all the same.
    QTest::newRow("negative numbers, no blanks") << QByteArray("[SoundDef]\ngroup=-3\nsample=-1\nfile=b.wav") << "-3,-1"
                                                 << QStringList{"b.wav"} << 0;
    QTest::newRow("Windows line ends and a BOM")
        << QByteArray("\xef\xbb\xbf[SoundDef]\r\ngroup = 1\r\nfile = sub/c.wav\r\n") << "1,0" << QStringList{"sub/c.wav"} << 0;
    // A semicolon starts a comment, also behind a value. Neither a blank line nor the file key
    // closes a section, so the group that follows still applies.
    QTest::newRow("comment after the file, keys in any order")
        << QByteArray("[SoundDef] ; first\n; a note\nfile =  sub/c.wav  ; the punch\n\ngroup = 2\n") << "2,0"
        << QStringList{"sub/c.wav"} << 0;
    // The group ahead of any section and the file in [Other] have no effect, and the unknown key
    // volume is passed over without a problem.
    QTest::newRow("text before the first section, other sections and keys")
        << QByteArray("made by hand\ngroup = 9\n[Other]\nfile = b.wav\n[SoundDef]\nvolume = 3\nfile = b.wav\n")
        << "0,0" << QStringList{"b.wav"} << 0;
    // Names are resolved from the folder of the list, here lists/, so "../a.wav" is the file one
    // level up.
    QTest::newRow("the parent folder, named by the list") << QByteArray("[SoundDef]\nfile = ../a.wav\n") << "0,0"
                                                          << QStringList{"a.wav"} << 0;
    // Section names do depend on case, unlike keys. A list without a single sound section counts
    // as one problem.
    QTest::newRow("lower-case section name") << QByteArray("[sounddef]\ngroup = 1\nfile = b.wav\n") << "" << QStringList() << 1;
    // The first section is dropped with a problem. Its 1 and 2 must not carry over: the next sound
    // starts again at 0,0.
    QTest::newRow("no file key") << QByteArray("[SoundDef]\ngroup = 1\nsample = 2\n[SoundDef]\nfile = b.wav\n") << "0,0"
                                 << QStringList{"b.wav"} << 1;
    QTest::newRow("missing file") << QByteArray("[SoundDef]\ngroup = 1\nfile = nothere.wav\n") << "" << QStringList() << 1;
    QTest::newRow("folder as file") << QByteArray("[SoundDef]\nfile = sub\n") << "" << QStringList() << 1;
    // The second value is nothing but a comment, which leaves an empty name as well; each section
    // counts as a problem of its own.
    QTest::newRow("empty file name") << QByteArray("[SoundDef]\nfile =\n[SoundDef]\nfile = ;\n") << "" << QStringList() << 2;
    // The second file key fails, so the sample read for the first one stays, but the failure is
    // still listed.
    QTest::newRow("a failed file keeps the loaded one")
        << QByteArray("[SoundDef]\nfile = b.wav\nfile = gone.wav\n") << "0,0" << QStringList{"b.wav"} << 1;
    // Each of the six lines after the file is one problem: a letter, a value too large for 32
    // bits, a missing equals sign, a fraction, an empty value and an open quote. The number stays
    // 0,0 and the section goes on.
    QTest::newRow("bad numbers are skipped")
        << QByteArray("[SoundDef]\nfile = b.wav\ngroup = x\nsample = 99999999999\ngroup 5\ngroup = 1.5\nsample =\n"
                      "group = \"7\n")
        << "0,0" << QStringList{"b.wav"} << 6;
    // The text spells -5. Cut off before its last digit it would read as 0, the same as the
    // default, so it is the listed problem that shows the value was refused.
    QTest::newRow("a number cut short by its length")
        << QByteArray("[SoundDef]\nfile = b.wav\ngroup = -" + QByteArray(600, '0') + "5\n") << "0,0"
        << QStringList{"b.wav"} << 1;
    // After "= 4" the rest of the section is ignored, so group = 9 has no effect. The sound read
    // so far is kept as 0,0, and the next header starts afresh.
    QTest::newRow("unreadable line ends the section")
        << QByteArray("[SoundDef]\nfile = b.wav\n= 4\ngroup = 9\n[SoundDef]\ngroup = 2\nfile = b.wav\n") << "0,0 2,0"
        << QStringList{"b.wav", "b.wav"} << 1;
    QTest::newRow("empty list") << QByteArray() << "" << QStringList() << 1;
    // The length is given because of the zero byte, at which a plain C string would end.
    QTest::newRow("binary junk") << QByteArray("\xff\xfe[\x00SoundDef]\nfile = b.wav\n", 26) << "" << QStringList() << 1;
    QTest::newRow("header at the very end") << QByteArray("[SoundDef") << "" << QStringList() << 1;
}

void TestSoundLists::importReadsHostileLists()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, numbers);
    QFETCH(QStringList, files);
    QFETCH(int, problems);

    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath("a.wav"), WavA));
    QVERIFY(writeAll(dir.filePath("lists/b.wav"), WavB));
    QVERIFY(writeAll(dir.filePath("lists/sub/c.wav"), WavC));
    const QString path = dir.filePath("lists/list.zde");
    QVERIFY(writeAll(path, list));
    const QHash<QString, QByteArray> bytes{{"a.wav", WavA}, {"b.wav", WavB}, {"sub/c.wav", WavC}};

    ScriptedPrompt prompt;
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 8, 8, &WavC);
    // With an empty stack the undo at the end can take back only what the import did, never the
    // 8,8 set up here.
    sounds.undoStack()->clear();
    // One problem is enough for false, yet the sounds that could be read go in all the same, as
    // the next checks show.
    QCOMPARE(sounds.importFromDef(path), problems == 0);

    QCOMPARE(numbersText(sounds), numbers.isEmpty() ? QStringLiteral("8,8") : QStringLiteral("8,8 ") + numbers);
    // Row 0 is the archive's own sound, so the files of the list start at row 1.
    QCOMPARE(sounds.count(), 1 + files.size());
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(sounds.sample(uint(i + 1)), bytes.value(files.at(i)));
    QCOMPARE(prompt.count("warning"), problems ? 1 : 0);
    if (problems) {
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Import sounds"));
        QCOMPARE(shownProblems(prompt).size(), problems);
    }
    // Whatever was read, one undo step takes it back.
    sounds.undo();
    QCOMPARE(numbersText(sounds), QStringLiteral("8,8"));
}

void TestSoundLists::importWithoutListChangesNothing()
{
    QTemporaryDir dir;
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, &WavA);
    // The steps of the set-up are left on the stack; the count must merely be the same afterwards.
    const int steps = sounds.undoStack()->count();
    QSignalSpy changed(&sounds, &QSounds::changed);
    // A path that does not exist and a path that is a folder: both fail to open as a list and give
    // one warning each.
    for (const QString &path : {dir.filePath("none.zde"), dir.path()}) {
        ScriptedPrompt prompt;
        QVERIFY(!sounds.importFromDef(path));
        QCOMPARE(prompt.count("warning"), 1);
    }
    QCOMPARE(sounds.count(), 1);
    QCOMPARE(sounds.undoStack()->count(), steps);
    QCOMPARE(changed.count(), 0);
}

// Playback is timed by the archive whether or not the machine can play: the
// test machine has no audio output.
void TestSoundLists::takenNumbersAreAsked_data()
{
    using B = QUserPrompt::Button;
    QTest::addColumn<QList<B>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("expected");
    // The archive's 1,0 and 1,1, then the list's 1,0, 1,0 and 2,0.
    QTest::newRow("next free number to all") << QList<B>{QUserPrompt::YesToAll} << 1 << "1,0 1,1 1,2 1,3 2,0";
    QTest::newRow("as it is, one by one") << QList<B>{QUserPrompt::No, QUserPrompt::No} << 2 << "1,0 1,1 1,0 1,0 2,0";
    QTest::newRow("skip") << QList<B>{QUserPrompt::Discard, QUserPrompt::Discard} << 2 << "1,0 1,1 2,0";
    // The skipped sound uses up no number, so the second one gets 1,2.
    QTest::newRow("skip, then next free") << QList<B>{QUserPrompt::Discard, QUserPrompt::Yes} << 2 << "1,0 1,1 1,2 2,0";
}

// A list whose numbers the archive has (or an earlier sound of the list
// takes) asks about each such sound before it goes in: the engine plays only
// the first sound of a number.
void TestSoundLists::takenNumbersAreAsked()
{
    QFETCH(QList<QUserPrompt::Button>, answers);
    QFETCH(int, questions);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath("a.wav"), WavA));
    QVERIFY(writeAll(dir.filePath("b.wav"), WavB));
    QVERIFY(writeAll(dir.filePath("c.wav"), WavC));
    const QString path = dir.filePath("l.zde");
    QVERIFY(writeAll(path, "[SoundDef]\ngroup = 1\nsample = 0\nfile = a.wav\n"
                           "[SoundDef]\ngroup = 1\nsample = 0\nfile = b.wav\n"
                           "[SoundDef]\ngroup = 2\nsample = 0\nfile = c.wav\n"));
    ScriptedPrompt prompt;
    prompt.answers = answers;
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, &WavC);
    addSound(sounds, 1, 1, &WavC);
    sounds.undoStack()->clear();

    // True in every row: a sound skipped at the user's wish is no problem, and the box count below
    // shows that no warning follows.
    QVERIFY(sounds.importFromDef(path));
    QCOMPARE(prompt.count(QStringLiteral("question")), questions);
    QCOMPARE(prompt.shown.size(), questions);
    QCOMPARE(prompt.shown.first().title, QStringLiteral("Conflict"));
    QCOMPARE(prompt.shown.first().text,
             QStringLiteral("The index 0 of the group 1 is already in use. Do you want to use the next available "
                            "index?\nOtherwise, choose Discard to skip this sound or No to insert as is."));
    QCOMPARE(numbersText(sounds), expected);
    // The last row is the list's 2,0 whatever was answered, with the bytes of c.wav.
    QCOMPARE(sounds.sample(uint(sounds.count() - 1)), WavC);
    QCOMPARE(sounds.undoStack()->count(), 1);
    sounds.undo();
    QCOMPARE(numbersText(sounds), QStringLiteral("1,0 1,1"));
}

// Every sound of the list left out: the archive is as it was, with no step
// to undo; a sound left out for want of a free number is named.
void TestSoundLists::everySoundLeftOutChangesNothing()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath("a.wav"), WavA));
    const QString path = dir.filePath("l.zde");
    QVERIFY(writeAll(path, "[SoundDef]\ngroup = 1\nsample = 0\nfile = a.wav\n"
                           "[SoundDef]\ngroup = 5\nsample = 65535\nfile = a.wav\n"));
    ScriptedPrompt prompt;
    // Discard drops 1,0. Yes asks for the number after 65535, which is past the limit, so that
    // sound is left out as well. Lower numbers of group 5 are free but not taken: the search only
    // goes upwards.
    prompt.answers = {QUserPrompt::Discard, QUserPrompt::Yes};
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, &WavC);
    addSound(sounds, 5, 65535, &WavC);
    sounds.undoStack()->clear();
    // Sets a known state, so that the flag checked at the end can only come from the import.
    sounds.setModified(false);
    QSignalSpy changed(&sounds, &QSounds::changed);

    QVERIFY(!sounds.importFromDef(path));
    QCOMPARE(prompt.count(QStringLiteral("question")), 2);
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(shownProblems(prompt),
             QStringList{"The sound 5,65535 was left out: no free number below 65536 is left in group 5"});
    QCOMPARE(numbersText(sounds), QStringLiteral("1,0 5,65535"));
    QCOMPARE(sounds.undoStack()->count(), 0);
    QVERIFY(!sounds.isModified());
    QCOMPARE(changed.count(), 0);
}

void TestSoundLists::singlePlayEndsAfterDurationAndASecond()
{
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, nullptr);
    sounds.setSample(0, wavLasting(100));
    QSignalSpy stopped(&sounds, &QSounds::stopped);
    QElapsedTimer clock;
    // Started before the play, so the time measured cannot come out shorter than the timer's own.
    clock.start();
    sounds.play(0, false);
    // The minute is only an upper limit for a slow machine; the wait returns as soon as the signal
    // arrives, due after 100 ms of sound and 1000 ms more.
    QVERIFY(stopped.wait(60000));
    // Qt keeps a precise timer to the millisecond, no closer.
    QVERIFY2(clock.elapsed() >= 1100 - 1, qPrintable(QString::number(clock.elapsed())));
    // Keeps the event loop running a little longer, so that a second signal would be seen.
    QVERIFY(!stopped.wait(200));
    QCOMPARE(stopped.count(), 1);
}

void TestSoundLists::playingAgainCancelsPendingEnd()
{
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, nullptr);
    addSound(sounds, 1, 1, nullptr);
    sounds.setSample(0, wavLasting(1000));
    sounds.setSample(1, wavLasting(250));
    QSignalSpy stopped(&sounds, &QSounds::stopped);
    sounds.play(0, false);
    QTest::qWait(300);
    QElapsedTimer clock;
    // The clock starts with the second play, whose end is due after its own 250 ms plus a second,
    // 1250 ms, whatever the first sound had left.
    clock.start();
    sounds.play(1, false);
    QVERIFY(stopped.wait(60000));
    QVERIFY2(clock.elapsed() >= 1250 - 1, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!stopped.wait(300));
    QCOMPARE(stopped.count(), 1);
}

void TestSoundLists::noEndIsAnnounced_data()
{
    QTest::addColumn<Action>("action");
    // The second argument of play asks for a loop, which has no end to announce.
    QTest::newRow("looped") << Action([](QSounds &s) { s.play(0, true); });
    QTest::newRow("stopped before the end") << Action([](QSounds &s) {
        s.play(0, false);
        QTest::qWait(100);
        s.stop();
    });
    QTest::newRow("looped after a single play") << Action([](QSounds &s) {
        s.play(0, false);
        s.play(0, true);
    });
    // The archive has one sound, so row 1 does not exist. The call plays nothing but still has to
    // drop the end pending for row 0.
    QTest::newRow("index outside the list") << Action([](QSounds &s) {
        s.play(0, false);
        s.play(1, false);
    });
    // Reading an archive drops the pending end even when the file cannot be opened.
    QTest::newRow("archive read") << Action([](QSounds &s) {
        s.play(0, false);
        s.fromFile(QStringLiteral("/nonexistent/x.snd"));
    });
}

void TestSoundLists::noEndIsAnnounced()
{
    QFETCH(Action, action);
    QSounds sounds(nullptr, 0, false);
    addSound(sounds, 1, 0, nullptr);
    sounds.setSample(0, wavLasting(300));
    QSignalSpy stopped(&sounds, &QSounds::stopped);
    action(sounds);
    // A single play of 300 ms would announce its end after 1300 ms, so 1600 ms leave time for a
    // late timer.
    QVERIFY(!stopped.wait(1600));
}

void TestSoundLists::decodeWav_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<bool>("ok");
    // This column and those after it are compared only in rows that decode; the others fill them
    // with zeros.
    QTest::addColumn<int>("sampleFormat");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QByteArray>("frames");

    // Format tag 1 is plain PCM, 2 is ADPCM and 3 is floating point. The rate is the same in all
    // rows.
    auto shape = [](quint16 tag, quint16 channels, quint16 bits, const QByteArray &data) {
        WavShape s;
        s.formatTag = tag;
        s.channels = channels;
        s.bitsPerSample = bits;
        s.sampleRate = 22050;
        s.data = data;
        return makeWav(s);
    };
    const QByteArray data8("\x01\x02\x03\x04\x05", 5);
    QTest::newRow("8-bit mono") << shape(1, 1, 8, data8) << true << int(QAudioFormat::UInt8) << 1 << 22050 << data8;
    // A frame is 2 channels of 2 bytes. Nine bytes hold two frames, so the ninth, "i", is dropped.
    QTest::newRow("16-bit stereo keeps whole frames")
        << shape(1, 2, 16, QByteArray("abcdefghi")) << true << int(QAudioFormat::Int16) << 2 << 22050
        << QByteArray("abcdefgh");
    // Each sample gets a zero byte in front, which is the lowest in little-endian order: 01 02 03
    // becomes 00 01 02 03. The value is thereby scaled to the full 32-bit range.
    QTest::newRow("24-bit widened") << shape(1, 1, 24, QByteArray("\x01\x02\x03\x04\x05\x06", 6)) << true
                                    << int(QAudioFormat::Int32) << 1 << 22050
                                    << QByteArray("\x00\x01\x02\x03\x00\x04\x05\x06", 8);
    QTest::newRow("float") << shape(3, 1, 32, QByteArray("abcd")) << true << int(QAudioFormat::Float) << 1 << 22050
                           << QByteArray("abcd");
    QTest::newRow("ADPCM") << shape(2, 1, 4, QByteArray("abcd")) << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("no channels") << shape(1, 0, 8, data8) << false << 0 << 0 << 0 << QByteArray();
    // The explicit length keeps the zero bytes of the size field in the array.
    QTest::newRow("not RIFF") << QByteArray("RIFX\0\0\0\0WAVEfmt ", 16) << false << 0 << 0 << 0 << QByteArray();

    // A data chunk that claims more than there is plays what there is.
    QByteArray cut = shape(1, 1, 8, QByteArray("abc"));
    // Bytes 40 to 43 hold the size of the data chunk, lowest byte first. The two set here turn 3
    // into 65535.
    cut[40] = '\xff';
    cut[41] = '\xff';
    QTest::newRow("data cut short") << cut << true << int(QAudioFormat::UInt8) << 1 << 22050 << QByteArray("abc");

    // Other chunks before the format, of odd length and padded.
    QByteArray padded = shape(1, 1, 8, QByteArray("xy"));
    // Offset 12 is right behind "WAVE". The chunk states 3 bytes but takes 4 with its padding,
    // which a reader must skip to find the format. The literal is split because "abc" would
    // otherwise be read as more hex digits of the escape before it.
    padded.insert(12, QByteArray("LIST\x03\x00\x00\x00" "abc\x00", 12));
    QTest::newRow("odd chunk before the format") << padded << true << int(QAudioFormat::UInt8) << 1 << 22050
                                                 << QByteArray("xy");
    QByteArray noData = shape(1, 1, 8, QByteArray());
    // With no data the last chunk is only its name and size, 8 bytes, so the file now ends after
    // the format.
    noData.chop(8);
    QTest::newRow("no data chunk") << noData << false << 0 << 0 << 0 << QByteArray();
    QByteArray huge = shape(1, 1, 8, QByteArray("xy"));
    // Bytes 16 to 19 are the size of the format chunk, now far beyond the end of the file. Unlike
    // an overlong data chunk, this is refused and not cut to fit.
    huge[16] = '\xff';
    huge[17] = '\xff';
    huge[18] = '\xff';
    huge[19] = '\xff';
    QTest::newRow("format chunk claiming everything") << huge << false << 0 << 0 << 0 << QByteArray();
}

void TestSoundLists::decodeWav()
{
    QFETCH(QByteArray, wav);
    QFETCH(bool, ok);
    QAudioFormat format;
    QByteArray decoded;
    QCOMPARE(QSoundPlayer::decodeWav(wav, format, decoded), ok);
    // For refused bytes the test makes no claim about what is left in format and decoded.
    if (ok) {
        QFETCH(int, sampleFormat);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(QByteArray, frames);
        QCOMPARE(int(format.sampleFormat()), sampleFormat);
        QCOMPARE(format.channelCount(), channels);
        QCOMPARE(format.sampleRate(), rate);
        QCOMPARE(decoded, frames);
    }
    // Whatever the bytes, a play returns without waiting or crashing.
    QSoundPlayer player;
    // Runs for the refused rows too, so the player meets bytes that it cannot decode.
    player.play(wav, false);
    player.stop();
    QVERIFY(!player.isPlaying());
}

// Runs the tests under a QCoreApplication: the timers get their event loop, and no display is
// needed.
QTEST_GUILESS_MAIN(TestSoundLists)
#include "tst_soundlists.moc"
