/*
 * Tests of the editable sound list QSounds, driven through its public calls with no window. Most
 * tests build a small list, usually with fill(), then run an edit and compare numbers, sample
 * bytes, check messages, undo steps and signal counts with fixed values. describe() and
 * messageTexts() turn that state into text, so undo and redo can be checked by plain comparison.
 * Files go to one temporary folder shared by the tests. The undo store is shared by QSounds
 * objects too, so its entries are counted relative to a starting value.
 */
#include "qproject.h"
#include "quietproject.h"
#include "sounds/qsounds.h"
#include "scriptedprompt.h"
#include "wavbuilder.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Edit = std::function<void(QSounds &, const QString &folder)>;

// The three WAV builders differ in length, fill byte and format, so a sample that ends up at the
// wrong sound shows in the bytes as well as in soundInfo(). This one leaves the format at the
// defaults of WavShape.
QByteArray wavA()
{
    WavShape shape;
    shape.data = QByteArray(100, '\x10');
    return makeWav(shape);
}

// 16-bit stereo takes 4 bytes per frame, so the 400 bytes make 100 whole frames, about 4.5 ms at
// 22050 Hz.
QByteArray wavB()
{
    WavShape shape;
    shape.channels = 2;
    shape.sampleRate = 22050;
    shape.bitsPerSample = 16;
    shape.data = QByteArray(400, '\x20');
    return makeWav(shape);
}

QByteArray wavC()
{
    WavShape shape;
    shape.sampleRate = 8000;
    shape.data = QByteArray(16, '\x30');
    return makeWav(shape);
}

// Everything a sound holds, one line per sound, so that two states compare
// with a readable difference.
QString describe(QSounds &sounds)
{
    // hasSample() is printed apart from the bytes, because a sound without sample and one with a
    // sample of zero bytes both give an empty hex string. The casts to qint32 print group and
    // index as signed values, so quint32(-1) reads as -1.
    QStringList lines;
    for (int i = 0; i < sounds.count(); ++i) {
        const QSubItem number = sounds.soundNumber(uint(i));
        const QSoundInfo info = sounds.soundInfo(uint(i));
        lines << QStringLiteral("%1,%2 %3 %4 [%5 %6 %7 %8]")
                     .arg(qint32(number.group))
                     .arg(qint32(number.index))
                     .arg(sounds.hasSample(uint(i)) ? QStringLiteral("sample") : QStringLiteral("none"))
                     .arg(QString::fromLatin1(sounds.sample(uint(i)).toHex()))
                     .arg(info.channels)
                     .arg(info.sampleRate)
                     .arg(info.bitsPerSample)
                     .arg(double(info.duration));
    }
    return lines.join(QLatin1Char('\n'));
}

// (1, 0) with a WAV, (1, 1) without sample, (2, 0) with a WAV, (1, 2) with
// bytes that are not a WAV; no undo history, not modified.
void fill(QSounds &sounds)
{
    // Group 1 sits at rows 0, 1 and 3 with group 2 between. Removing or sorting groups therefore
    // has to touch rows that are not next to each other, and undo has to put them back in separate
    // places.
    const QList<QSubItem> numbers = {{1, 0}, {1, 1}, {2, 0}, {1, 2}};
    for (const QSubItem &number : numbers) {
        sounds.append();
        sounds.setSoundNumber(uint(sounds.count() - 1), number);
    }
    sounds.setSample(0, wavA());
    sounds.setSample(2, wavB());
    sounds.setSample(3, QByteArray("xyz"));
    // Dropping the setup steps lets tests expect an undo count of exactly 1 after a single edit.
    sounds.undoStack()->clear();
}

QList<QSubItem> numbersOf(const QSounds &sounds)
{
    QList<QSubItem> numbers;
    for (int i = 0; i < sounds.count(); ++i)
        numbers << sounds.soundNumber(uint(i));
    return numbers;
}

// Gives each message as "kind position text". The kind is 0 for an empty sound and 1 for a
// repeated number. Position is the row counted from 0, while the text counts sounds from 1: "1 1
// ... sound #1!" belongs to row 1 and names row 0.
QStringList messageTexts(const QSounds &sounds)
{
    QStringList texts;
    for (int i = 0; i < sounds.messages.rowCount(); ++i) {
        const QMessage m = sounds.messages.at(i);
        texts << QStringLiteral("%1 %2 %3").arg(int(m.kind)).arg(m.position).arg(m.text);
    }
    return texts;
}

} // namespace

// QtTest keeps table columns as meta types, so addColumn<Edit>() and QFETCH need this declaration.
// It has to stand outside the unnamed namespace, at global scope.
Q_DECLARE_METATYPE(Edit)

class TestSounds : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the tests through these private slots and runs initTestCase() before the
    // others. A slot ending in _data supplies the table for the slot with the same name without
    // that ending, so the two have to be renamed together.
    void initTestCase();

    void startsEmpty();
    void displayText();
    void insertGivesEmptySound();
    void undoThenRedoRestores_data();
    void undoThenRedoRestores();
    void undoRedoMarkModifiedAndNotifyOnce();
    void macroIsOneStepAndOneNotification();
    void checkReportsEmptyAndRepeatedNumbers();
    void checkNamesOnlyNearestHolders();
    void duplicateCopiesNumbersAndSample();
    void duplicateOfEmptySoundIsNotEmpty();
    void groupNavigation_data();
    void groupNavigation();
    void findFromStart();
    void autoOrganizeSortsInOneStep();
    void removeGroupWithoutMatchStillModifies();
    void badPositionsDoNothing();
    void clearAnnouncesRemoval();
    void saveCheckAndDiscardQuestion();
    void sampleFiles();
    void messagesJoinProjectList();
    void undoEntriesAreReleased();

private:
    // Shared by all tests and deleted with its content when the test object goes. Tests use
    // different file names in it, so that one can't find the leftovers of another.
    QTemporaryDir m_dir;
};

void TestSounds::initTestCase()
{
    // A failure here stops the run before the other tests, which build their paths from this
    // folder.
    QVERIFY(m_dir.isValid());
}

void TestSounds::startsEmpty()
{
    QSounds sounds(nullptr, 0, false);
    QCOMPARE(sounds.rowCount(), 0);
    QVERIFY(sounds.isEmpty());
    QVERIFY(!sounds.isModified());
    QVERIFY(sounds.fileName().isEmpty());
    QCOMPARE(sounds.messages.rowCount(), 0);
    QCOMPARE(sounds.fileType(), FileSND);
    QCOMPARE(sounds.current, 0u);
}

void TestSounds::displayText()
{
    QSounds sounds(nullptr, 0, false);
    // The tester listens to the model's signals and turns any breach of the item model rules, such
    // as a row count that doesn't fit the announced insertion, into a failure of the running test.
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sounds.append();
    // The group is stored unsigned, so -5 becomes 4294967291. The display text and find() have to
    // treat it as -5 again, while soundNumber() hands back the stored value.
    sounds.setSoundNumber(0, QSubItem(quint32(-5), 12));
    QCOMPARE(sounds.data(sounds.index(0), Qt::DisplayRole).toString(), QStringLiteral("-5, 12"));
    QVERIFY(!sounds.data(sounds.index(0), Qt::DecorationRole).isValid());
    // With one sound, row 1 is just past the end and has to give an invalid value rather than
    // text.
    QVERIFY(!sounds.data(sounds.index(1), Qt::DisplayRole).isValid());
    QCOMPARE(sounds.soundNumber(0), QSubItem(quint32(-5), 12));
    QCOMPARE(sounds.find(0, -5, 12), 0);
}

void TestSounds::insertGivesEmptySound()
{
    QSounds sounds(nullptr, 0, false);
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(sounds);
    // Both spies are made after fill(), so they count the signals of insert() alone.
    QSignalSpy changed(&sounds, &QSounds::changed);
    QSignalSpy inserted(&sounds, &QAbstractItemModel::rowsInserted);
    sounds.insert(2);
    QCOMPARE(sounds.count(), 5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last, so this is the first new row.
    QCOMPARE(inserted.first().at(1).toInt(), 2);
    QVERIFY(sounds.isModified());
    QCOMPARE(sounds.soundNumber(2), QSubItem(0, 0));
    QVERIFY(!sounds.hasSample(2));
    QCOMPARE(sounds.soundInfo(2), QSoundInfo());
    QVERIFY(messageTexts(sounds).contains(QStringLiteral("0 2 Empty sound!")));
    // Undo and redo bring back the same sound, still without sample.
    sounds.undo();
    sounds.redo();
    QVERIFY(!sounds.hasSample(2));
    QVERIFY(messageTexts(sounds).contains(QStringLiteral("0 2 Empty sound!")));
}

// Each row holds one edit to run on the list from fill(). To fit the test, an edit must change
// what describe() prints and leave exactly one undo step; several calls need a macro around them.
// The second argument is a folder for edits that read a file.
void TestSounds::undoThenRedoRestores_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("insert") << Edit([](QSounds &s, const QString &) { s.insert(1); });
    // A position past the end is accepted by insert(), unlike in move(), remove() and duplicate(),
    // which ignore one.
    QTest::newRow("insert past the end") << Edit([](QSounds &s, const QString &) { s.insert(99); });
    QTest::newRow("append") << Edit([](QSounds &s, const QString &) { s.append(); });
    QTest::newRow("duplicate with sample") << Edit([](QSounds &s, const QString &) { s.duplicate(0); });
    QTest::newRow("duplicate without sample") << Edit([](QSounds &s, const QString &) { s.duplicate(1); });
    QTest::newRow("remove with sample") << Edit([](QSounds &s, const QString &) { s.remove(2); });
    QTest::newRow("remove without sample") << Edit([](QSounds &s, const QString &) { s.remove(1); });
    QTest::newRow("remove last") << Edit([](QSounds &s, const QString &) { s.remove(3); });
    QTest::newRow("move forward") << Edit([](QSounds &s, const QString &) { s.move(0, 3); });
    QTest::newRow("move backward") << Edit([](QSounds &s, const QString &) { s.move(3, 1); });
    QTest::newRow("numbers") << Edit([](QSounds &s, const QString &) { s.setSoundNumber(2, QSubItem(7, 9)); });
    QTest::newRow("sample") << Edit([](QSounds &s, const QString &) { s.setSample(0, wavC()); });
    // Undo has to return to "none" here, not to a sample of zero bytes; describe() tells the two
    // apart.
    QTest::newRow("sample of a sound without") << Edit([](QSounds &s, const QString &) { s.setSample(1, wavC()); });
    // The sound keeps a sample, now with no bytes, so it counts as different from both the old
    // sample and no sample.
    QTest::newRow("empty sample") << Edit([](QSounds &s, const QString &) { s.setSample(2, QByteArray()); });
    // QVERIFY returns from the lambda only, not from the test that calls it; the failure is still
    // recorded for the row.
    QTest::newRow("sample from a file") << Edit([](QSounds &s, const QString &folder) {
        const QString path = folder + QStringLiteral("/c.wav");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(wavC());
        file.close();
        QVERIFY(s.setSampleFromFile(3, path));
    });
    QTest::newRow("remove group range") << Edit([](QSounds &s, const QString &) { s.removeGroup(1, false, 1, 2); });
    // Takes out rows 0, 1 and 3 and leaves (2, 0), so a single undo has to bring back three sounds
    // around the one that stayed.
    QTest::newRow("remove whole group") << Edit([](QSounds &s, const QString &) { s.removeGroup(1, true, 0, 0); });
    QTest::newRow("rename group") << Edit([](QSounds &s, const QString &) { s.renameGroup(1, 5, false, 0, 1); });
    // Sorting moves (1, 2) from row 3 in front of (2, 0), so the state does change.
    QTest::newRow("auto organize") << Edit([](QSounds &s, const QString &) { s.autoOrganize(); });
    // The steps build on each other: after them the list is (3, 3), (1, 1), (2, 0), (2, 0), (1,
    // 2). Undoing them in any order but the reverse would miss the old positions.
    QTest::newRow("macro") << Edit([](QSounds &s, const QString &) {
        s.beginMacro();
        s.remove(0);
        s.insert(0);
        s.setSoundNumber(0, QSubItem(3, 3));
        s.duplicate(2);
        s.endMacro();
    });
}

void TestSounds::undoThenRedoRestores()
{
    QFETCH(Edit, edit);
    QSounds sounds(nullptr, 1, true);
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(sounds);
    const QString before = describe(sounds);
    // Messages are compared as well as sounds, since undo and redo have to renew the check results
    // along with the data.
    const QStringList messagesBefore = messageTexts(sounds);

    edit(sounds, m_dir.path());
    const QString after = describe(sounds);
    const QStringList messagesAfter = messageTexts(sounds);
    // Without this, an edit that does nothing would pass the comparisons below.
    QVERIFY(after != before);
    QCOMPARE(sounds.undoStack()->count(), 1);

    // The second round shows that a step still has its data after being undone and redone once,
    // for instance sample bytes handed back and forth between the list and the step.
    for (int round = 0; round < 2; ++round) {
        sounds.undo();
        QCOMPARE(describe(sounds), before);
        QCOMPARE(messageTexts(sounds), messagesBefore);
        sounds.redo();
        QCOMPARE(describe(sounds), after);
        QCOMPARE(messageTexts(sounds), messagesAfter);
    }
}

void TestSounds::undoRedoMarkModifiedAndNotifyOnce()
{
    QSounds sounds(nullptr, 0, false);
    fill(sounds);
    // Removes three of the four sounds in one step, which is why the counts below switch between 4
    // and 1 with one notification each time.
    sounds.removeGroup(1, true, 0, 0);
    // As if just saved: undo still marks the archive modified.
    QVERIFY(sounds.toFile(m_dir.filePath(QStringLiteral("saved.snd"))));
    QVERIFY(!sounds.isModified());
    QSignalSpy changed(&sounds, &QSounds::changed);
    sounds.undo();
    QVERIFY(sounds.isModified());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sounds.count(), 4);
    sounds.redo();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(sounds.count(), 1);
    // Nothing left to redo: nothing happens.
    sounds.redo();
    QCOMPARE(changed.count(), 2);
}

void TestSounds::macroIsOneStepAndOneNotification()
{
    QSounds sounds(nullptr, 0, false);
    fill(sounds);
    QSignalSpy changed(&sounds, &QSounds::changed);
    sounds.beginMacro();
    sounds.setSoundNumber(0, QSubItem(9, 9));
    sounds.append();
    // Row 4 exists only since the append() above, so the move is valid only if earlier steps of
    // the macro have already taken effect. Just the notification waits for endMacro().
    sounds.move(0, 4);
    QCOMPARE(changed.count(), 0);
    sounds.endMacro();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sounds.undoStack()->count(), 1);
    // A stray close changes nothing.
    sounds.endMacro();
    QCOMPARE(changed.count(), 1);
}

void TestSounds::checkReportsEmptyAndRepeatedNumbers()
{
    QSounds sounds(nullptr, 0, false);
    for (int i = 0; i < 3; ++i) {
        sounds.append();
        sounds.setSoundNumber(uint(i), QSubItem(1, 0));
        sounds.setSample(uint(i), wavA());
    }
    sounds.append();
    // An empty sample is a sample.
    sounds.setSample(3, QByteArray());
    sounds.append();
    // Each sound is compared with those before it, nearest first, so row 2 names #2 and then #1.
    // Row 3 has an empty sample and the unused number (0, 0), so nothing is reported for it. Row 4
    // has no sample and repeats that number, which gives the error first and then the warning.
    QCOMPARE(messageTexts(sounds),
             QStringList({QStringLiteral("1 1 The group 1, index 0 is already in use by sound #1!"),
                          QStringLiteral("1 2 The group 1, index 0 is already in use by sound #2!"),
                          QStringLiteral("1 2 The group 1, index 0 is already in use by sound #1!"),
                          QStringLiteral("0 4 Empty sound!"),
                          QStringLiteral("1 4 The group 0, index 0 is already in use by sound #4!")}));
}

void TestSounds::checkNamesOnlyNearestHolders()
{
    QSounds sounds(nullptr, 0, false);
    sounds.beginMacro();
    // All 30 sounds keep the number (0, 0). They get a sample so that no "Empty sound!" message
    // mixes with the ones counted below.
    for (int i = 0; i < 30; ++i) {
        sounds.append();
        sounds.setSample(uint(i), QByteArray("x"));
    }
    sounds.endMacro();
    // Counts the messages of the last sound, row 29. It has 29 earlier holders of its number, but
    // only the ten nearest are named, #29 down to #20, so the last message in the list names #20.
    int lastSound = 0;
    for (int i = 0; i < sounds.messages.rowCount(); ++i)
        lastSound += sounds.messages.at(i).position == 29;
    QCOMPARE(lastSound, 10);
    QCOMPARE(sounds.messages.at(sounds.messages.rowCount() - 1).text,
             QStringLiteral("The group 0, index 0 is already in use by sound #20!"));
}

void TestSounds::duplicateCopiesNumbersAndSample()
{
    QSounds sounds(nullptr, 0, true);
    fill(sounds);
    sounds.duplicate(0);
    QCOMPARE(sounds.count(), 5);
    // Row 1 held (1, 1) before, so finding (1, 0) here shows that the copy goes directly behind
    // its source.
    QCOMPARE(sounds.soundNumber(1), QSubItem(1, 0));
    QCOMPARE(sounds.sample(1), wavA());
    QCOMPARE(sounds.soundInfo(1), sounds.soundInfo(0));
    QVERIFY(messageTexts(sounds).contains(QStringLiteral("1 1 The group 1, index 0 is already in use by sound #1!")));
    // The copy has a sample of its own.
    sounds.setSample(1, wavC());
    QCOMPARE(sounds.sample(0), wavA());
}

void TestSounds::duplicateOfEmptySoundIsNotEmpty()
{
    QSounds sounds(nullptr, 0, false);
    sounds.append();
    sounds.duplicate(0);
    // The copy has a sample of its own that holds no bytes: the empty sound
    // is reported once, the copy only for its numbers.
    QVERIFY(!sounds.hasSample(0));
    QVERIFY(sounds.hasSample(1));
    QVERIFY(sounds.sample(1).isEmpty());
    QCOMPARE(messageTexts(sounds), QStringList({"0 0 Empty sound!",
                                                "1 1 The group 0, index 0 is already in use by sound #1!"}));
    // Redo has to make the copy with its sample of zero bytes again. If it came back without
    // sample, a second "Empty sound!" would appear.
    sounds.undo();
    QCOMPARE(sounds.count(), 1);
    sounds.redo();
    QVERIFY(sounds.hasSample(1));
    QCOMPARE(messageTexts(sounds).count(QStringLiteral("0 0 Empty sound!")), 1);
    QCOMPARE(messageTexts(sounds).size(), 2);
}

// Both calls give the first row of the neighbouring group: from row 4 the previous one is 2, not
// 3. A result of 0 also stands for "no such group", as for next from the last group or for a row
// outside the list.
void TestSounds::groupNavigation_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("next");
    // Groups 1, 1, 2, 2, 3.
    QTest::newRow("first") << 0u << 0 << 2;
    QTest::newRow("second of the first group") << 1u << 0 << 2;
    QTest::newRow("start of group 2") << 2u << 0 << 4;
    QTest::newRow("end of group 2") << 3u << 0 << 4;
    QTest::newRow("last") << 4u << 2 << 0;
    QTest::newRow("outside") << 5u << 0 << 0;
    // This value turns into -1 when converted to int, so a range check made only against the upper
    // end in signed numbers would let it through.
    QTest::newRow("far outside") << 0xFFFFFFFFu << 0 << 0;
}

void TestSounds::groupNavigation()
{
    QFETCH(uint, index);
    QFETCH(int, previous);
    QFETCH(int, next);
    QSounds sounds(nullptr, 0, false);
    const int groups[] = {1, 1, 2, 2, 3};
    for (int i = 0; i < 5; ++i) {
        sounds.append();
        sounds.setSoundNumber(uint(i), QSubItem(quint32(groups[i]), quint32(i)));
    }
    QCOMPARE(sounds.previousGroupIndex(index), previous);
    QCOMPARE(sounds.nextGroupIndex(index), next);
}

// The list is (1, 0), (1, 1), (2, 0), (2, 0), (1, 2) after the duplicate. The search includes its
// start row and doesn't wrap round: from 3 it finds row 3, from 4 nothing. A start outside the
// list gives -1 even if a match exists, as for -1 with (1, 0) at row 0.
void TestSounds::findFromStart()
{
    QSounds sounds(nullptr, 0, false);
    fill(sounds);
    sounds.duplicate(2);
    QCOMPARE(sounds.find(0, 2, 0), 2);
    QCOMPARE(sounds.find(3, 2, 0), 3);
    QCOMPARE(sounds.find(4, 2, 0), -1);
    QCOMPARE(sounds.find(5, 1, 2), -1);
    QCOMPARE(sounds.find(99, 1, 2), -1);
    QCOMPARE(sounds.find(-1, 1, 0), -1);
    QCOMPARE(sounds.find(0, 3, 3), -1);
}

void TestSounds::autoOrganizeSortsInOneStep()
{
    QSounds sounds(nullptr, 0, false);
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The order is by group, then index, both starting from unsorted input. Group quint32(-1) has
    // to come first as -1; compared unsigned it would come last.
    const QList<QSubItem> start = {{2, 1}, {1, 5}, {1, 2}, {quint32(-1), 7}, {1, 5}};
    for (const QSubItem &number : start) {
        sounds.append();
        sounds.setSoundNumber(uint(sounds.count() - 1), number);
    }
    sounds.setSample(1, wavA()); // tells the two (1, 5) apart
    sounds.undoStack()->clear();

    sounds.autoOrganize();
    QCOMPARE(numbersOf(sounds),
             QList<QSubItem>({{quint32(-1), 7}, {1, 2}, {1, 5}, {1, 5}, {2, 1}}));
    // The sample was put on the earlier (1, 5), at row 1. It has to arrive at row 2, ahead of the
    // one that started at row 4.
    QVERIFY(sounds.hasSample(2)); // equal numbers keep their order
    QVERIFY(!sounds.hasSample(3));
    QCOMPARE(sounds.undoStack()->count(), 1);
    sounds.undo();
    QCOMPARE(numbersOf(sounds), start);
    QVERIFY(sounds.hasSample(1));
}

void TestSounds::removeGroupWithoutMatchStillModifies()
{
    QSounds sounds(nullptr, 0, false);
    fill(sounds);
    // Saving resets the modified flag, so the flag checked below can only come from removeGroup().
    QVERIFY(sounds.toFile(m_dir.filePath(QStringLiteral("nomatch.snd"))));
    QSignalSpy changed(&sounds, &QSounds::changed);
    sounds.removeGroup(42, true, 0, 0);
    QCOMPARE(sounds.count(), 4);
    QVERIFY(sounds.isModified());
    QCOMPARE(changed.count(), 1);
}

void TestSounds::badPositionsDoNothing()
{
    QSounds sounds(nullptr, 0, false);
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(sounds);
    QVERIFY(sounds.toFile(m_dir.filePath(QStringLiteral("bad.snd"))));
    const QString before = describe(sounds);
    QSignalSpy changed(&sounds, &QSounds::changed);

    // With four sounds, 4 is the first position outside the list. A move has to check source and
    // target, and a move onto the same row counts as no edit: it leaves no undo step and sends no
    // signal.
    sounds.move(0, 4);
    sounds.move(4, 0);
    sounds.move(0xFFFFFFFFu, 1);
    sounds.move(2, 2);
    sounds.remove(4);
    sounds.duplicate(4);
    sounds.setSoundNumber(4, QSubItem(1, 1));
    sounds.setSample(4, wavA());
    // The file exists, having just been saved, so the refusal is due to the position and not to a
    // failed read.
    QVERIFY(!sounds.setSampleFromFile(4, m_dir.filePath(QStringLiteral("bad.snd"))));
    QVERIFY(!sounds.saveSample(4, m_dir.filePath(QStringLiteral("out.wav"))));
    // The position has to be checked before the target is opened, or an empty file would be left
    // behind.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("out.wav"))));

    QCOMPARE(describe(sounds), before);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!sounds.isModified());
    QCOMPARE(sounds.undoStack()->count(), 0);
    // Reading outside the list gives default values, so callers can't tell such a position from a
    // new sound by its number alone.
    QCOMPARE(sounds.soundNumber(4), QSubItem(0, 0));
    QCOMPARE(sounds.soundInfo(4), QSoundInfo());
    QVERIFY(sounds.sample(4).isEmpty());
}

void TestSounds::clearAnnouncesRemoval()
{
    QSounds sounds(nullptr, 0, false);
    QAbstractItemModelTester tester(&sounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(sounds);
    QVERIFY(sounds.toFile(m_dir.filePath(QStringLiteral("clear.snd"))));
    // Leaves three sounds, an unsaved change and an undo step, so that clear() has something to
    // reset in each of the checks below.
    sounds.remove(0);
    QSignalSpy removed(&sounds, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&sounds, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&sounds, &QSounds::changed);
    sounds.clear();
    QCOMPARE(removed.count(), 1);
    // Arguments 1 and 2 of rowsRemoved are the first and last row: the three sounds go as one
    // range, 0 to 2.
    QCOMPARE(removed.first().at(1).toInt(), 0);
    QCOMPARE(removed.first().at(2).toInt(), 2);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sounds.count(), 0);
    QVERIFY(sounds.fileName().isEmpty());
    QVERIFY(!sounds.isModified());
    QCOMPARE(sounds.undoStack()->count(), 0);
    // clear() is no undoable edit. It drops the history, so undo can't bring the sounds back.
    sounds.undo();
    QCOMPARE(sounds.count(), 0);
}

void TestSounds::saveCheckAndDiscardQuestion()
{
    ScriptedPrompt prompt;
    QSounds sounds(nullptr, 0, false);
    QVERIFY(!sounds.canSave(0));
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.first().kind, QStringLiteral("warning"));
    QCOMPARE(prompt.shown.first().title, QStringLiteral("Save SND"));
    QCOMPARE(prompt.shown.first().text,
             QStringLiteral("You can't save an empty SND because M.U.G.E.N. will not open it."));

    QVERIFY(sounds.confirmDiscard()); // nothing to lose: no question
    QCOMPARE(prompt.shown.size(), 1);
    // Makes the list both non-empty, which canSave() asks for, and modified, which makes
    // confirmDiscard() ask its question.
    sounds.append();
    QVERIFY(sounds.canSave(0x01000100));
    // The answers are used in order: No makes the first confirmDiscard() return false, Yes makes
    // the second return true.
    prompt.answers = {QUserPrompt::No, QUserPrompt::Yes};
    QVERIFY(!sounds.confirmDiscard());
    QVERIFY(sounds.confirmDiscard());
    QCOMPARE(prompt.count(QStringLiteral("question")), 2);
    QCOMPARE(prompt.shown.last().title, QStringLiteral("Discard changes"));
    QCOMPARE(prompt.shown.last().text, QStringLiteral("Do you really want to discard the changes made in the sounds?"));
}

void TestSounds::sampleFiles()
{
    QSounds sounds(nullptr, 1, true);
    fill(sounds);
    const QString out = m_dir.filePath(QStringLiteral("a.wav"));
    QVERIFY(sounds.saveSample(0, out));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The sample is written byte for byte, with nothing added or rebuilt.
    QCOMPARE(file.readAll(), wavA());
    file.close();

    // A sound without sample gives an empty file.
    const QString empty = m_dir.filePath(QStringLiteral("none.wav"));
    QVERIFY(sounds.saveSample(1, empty));
    QCOMPARE(QFileInfo(empty).size(), 0);

    // A target that cannot be written is reported.
    QVERIFY(!sounds.saveSample(0, m_dir.filePath(QStringLiteral("missing/a.wav"))));
    QVERIFY(!sounds.saveSample(0, m_dir.path()));

    // Reading back: any content is taken; a missing file changes nothing.
    QVERIFY(sounds.setSampleFromFile(1, out));
    QCOMPARE(sounds.sample(1), wavA());
    // The sound information has to follow the new bytes: row 1 had no sample before, and 11025 is
    // the rate of wavA().
    QCOMPARE(sounds.soundInfo(1).sampleRate, 11025u);
    // Failed reads below must leave neither an undo step nor a changed sample, so the count is
    // kept for comparison.
    const int steps = sounds.undoStack()->count();
    QVERIFY(!sounds.setSampleFromFile(2, m_dir.filePath(QStringLiteral("nothing.wav"))));
    QVERIFY(!sounds.setSampleFromFile(2, m_dir.path()));
    // On systems that have it, this device delivers bytes without end, so reading it until the end
    // would never finish. It has to be refused.
    if (QFileInfo::exists(QStringLiteral("/dev/zero")))
        QVERIFY(!sounds.setSampleFromFile(2, QStringLiteral("/dev/zero")));
    QCOMPARE(sounds.undoStack()->count(), steps);
    QCOMPARE(sounds.sample(2), wavB());
}

void TestSounds::messagesJoinProjectList()
{
    QProject project;
    // The counts below are exact, so the project's own parts must not add messages to the list.
    silenceOwnParts(project);
    {
        // Declared in an inner block so that the sounds are destroyed before the project they
        // point to.
        QSounds sounds(&project, 0, false);
        QSignalSpy updated(&project.messages, &QMessageList::updated);
        sounds.append();
        sounds.append();
        // One refresh of the project's list per check, not one per message.
        QCOMPARE(updated.count(), 2);
        // The second check finds two sounds without sample and one repeated (0, 0): two errors and
        // one warning.
        QCOMPARE(project.messages.rowCount(), 3);
        QCOMPARE(project.messages.data(project.messages.index(0), Qt::DisplayRole).toString(),
                 QStringLiteral("SND(1): Empty sound!"));
        QCOMPARE(project.messages.errorCount(), 2u);
        QCOMPARE(project.messages.warningCount(), 1u);
    }
}

void TestSounds::undoEntriesAreReleased()
{
    QStreamCache *undoStore = QStreamCache::soundUndoStore();
    // The store is shared and may already hold entries, so the checks below compare with this
    // count instead of zero.
    const int kept = int(undoStore->entries().size());
    {
        QSounds sounds(nullptr, 0, false);
        fill(sounds);
        sounds.remove(0);
        sounds.setSample(0, wavC());
        sounds.duplicate(1);
        QVERIFY(undoStore->entries().size() > kept);
        // Undone steps are dropped by the next edit and give their bytes back.
        sounds.undo();
        sounds.undo();
        sounds.append();
        // The two undos take back duplicate() and setSample(), and append() then discards both for
        // good. What stays is the sample kept by remove(0), which makes the one extra entry;
        // append() itself needs none.
        QCOMPARE(int(undoStore->entries().size()), kept + 1);
    }
    // Destroying the sounds has to release the entries of steps still in the history, since the
    // store lives on.
    QCOMPARE(int(undoStore->entries().size()), kept);
    QCOMPARE(QStreamCache::releasedEntryCount(), 0);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in a source file instead of a header.
QTEST_GUILESS_MAIN(TestSounds)
#include "tst_sounds.moc"
