/*
 * Tests the palette list of QSprites: adding, inserting, sharing, removing, clearing and sorting
 * palettes, and what this does to the sprites using them and to the undo history. Each test builds
 * its own small QSprites and compares compact lists, one with the numbers of the palettes in order
 * and one with the palette position of each sprite. Building a fixture records undo steps of its
 * own, so tests that expect a total of one step clear the stack first. Several tests then undo the
 * operation and compare with the state before it.
 */
#include "imaging/qrgbpalette.h"
#include "sprites/qsprites.h"
#include "spritetestutils.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives group and index of each palette in list order, such as "0,9", so one comparison covers
// both numbering and position.
QStringList paletteNumbers(const QSprites &s)
{
    QStringList out;
    for (uint i = 0; i < s.paletteCount(); ++i)
        out << QStringLiteral("%1,%2").arg(s.paletteAt(i)->itemGroup()).arg(s.paletteAt(i)->itemIndex());
    return out;
}

// The palette position each sprite uses (-1 none).
QList<int> spritePalettes(const QSprites &s)
{
    QList<int> out;
    for (uint i = 0; i < s.count(); ++i)
        out << s.paletteIndexOf(s.at(i)->palette());
    return out;
}

// Passing nullptr makes a sprite without a palette, which spritePalettes reports as -1.
QSprite *addSprite(QSprites &s, QSpritePalette *palette)
{
    QSprite *sprite = s.add();
    sprite->setPalette(palette);
    return sprite;
}

// Entries from 32 on repeat entry 255 unless tail says otherwise.
QRGBPal shortPalette(bool tail)
{
    QRGBPal pal;
    for (int i = 0; i < 32; ++i)
        pal[i] = QRGBA(uchar(i), 1, 2);
    // One differing entry in the repeated part is enough to make the palette count as 256 colours
    // instead of 32.
    if (tail)
        pal[32] = QRGBA(9, 9, 9);
    return pal;
}

} // namespace

// The slots share no data, so each can run alone or in another order.
class TestPaletteOps : public QObject
{
    Q_OBJECT

private slots:
    void nextFreeIndex_data();
    void nextFreeIndex();
    void reuseOfEqualPalettes();
    void colourCountFromColours();
    void insertPositions();
    void colourTableOverloads();
    void removeRepointsSprites();
    void removeOnlyPalette();
    void removeDuplicates();
    void removeDuplicatesOfCharacterPalettes();
    void nothingToRemoveRecordsNothing();
    void removeUnused();
    void clearPalettes();
    void paletteOrderIsUndoable();
};

// The next index is the highest one used plus one, so gaps are not filled: 0, 3 and 7 give 8 in
// whatever order they were added. 65535 is -1 in 16 bits and does not count, so 2 and 65535 give
// 3.
void TestPaletteOps::nextFreeIndex_data()
{
    QTest::addColumn<QList<uint>>("existing"); // indexes in group 3
    QTest::addColumn<uint>("expected");
    QTest::newRow("empty group") << QList<uint>{} << 0u;
    QTest::newRow("gaps") << QList<uint>{0, 3, 7} << 8u;
    QTest::newRow("unordered") << QList<uint>{7, 0, 3} << 8u;
    QTest::newRow("16-bit negative ignored") << QList<uint>{2, 65535} << 3u;
}

void TestPaletteOps::nextFreeIndex()
{
    QFETCH(QList<uint>, existing);
    QFETCH(uint, expected);
    QSprites s(nullptr, 0, false);
    s.addPalette(rampColours(100), NewPalette, 4, 50); // another group does not count
    int shift = 0;
    for (uint index : existing)
        s.addPalette(rampColours(shift++), NewPalette, 3, int(index));
    // An index of -1 asks for the next free one. If groups were mixed up, index 50 of group 4
    // would lead to 51.
    QSpritePalette *added = s.addPalette(rampColours(99), NewPalette, 3, -1);
    QCOMPARE(added->itemGroup(), 3u);
    QCOMPARE(added->itemIndex(), expected);
}

// With ShareEqual, an existing palette with the same colours is returned whatever its group, and
// the requested group 5 is ignored. Nothing is added, so no undo step may appear.
// ShareEqualExceptGroup1 passes over group 1 when it looks for a match.
void TestPaletteOps::reuseOfEqualPalettes()
{
    QSprites s(nullptr, 0, false);
    QSpritePalette *character = s.addPalette(rampColours(0), NewPalette, 1, 1);
    QSpritePalette *other = s.addPalette(rampColours(1), NewPalette, 0, 0);
    const int steps = s.undoStack()->count();

    QCOMPARE(s.addPalette(rampColours(1), ShareEqual, 5, -1), other);
    QCOMPARE(s.addPalette(rampColours(0), ShareEqual, 5, -1), character);
    QCOMPARE(s.addPalette(rampColours(1), ShareEqualExceptGroup1, 5, -1), other);
    QCOMPARE(s.undoStack()->count(), steps);
    QCOMPARE(s.paletteCount(), 2u);

    // Only the palette in group 1 has these colours, so a new one is added. It is a separate
    // palette but refers to the same colour record; NewPalette below shares the record in the same
    // way.
    QSpritePalette *fresh = s.addPalette(rampColours(0), ShareEqualExceptGroup1, 5, -1);
    QVERIFY(fresh != character);
    QCOMPARE(fresh->colorRecord(), character->colorRecord());
    QCOMPARE(s.undoStack()->count(), steps + 1);

    QSpritePalette *copy = s.addPalette(rampColours(1), NewPalette, 5, -1);
    QVERIFY(copy != other);
    QCOMPARE(copy->colorRecord(), other->colorRecord());
    // Index 0 of group 5 already belongs to the palette added just before.
    QCOMPARE(copy->itemIndex(), 1u);

    // Alpha counts for equality.
    QRGBPal almost = rampColours(1);
    // Only this one byte differs. The check relies on rampColours giving entry 0 another alpha
    // than 255.
    almost[0].alpha = 255;
    QVERIFY(s.addPalette(almost, ShareEqual, 5, -1) != other);
}

// The count is derived from the colours: equal entries from 32 to the end give 32, anything else
// here gives 256.
void TestPaletteOps::colourCountFromColours()
{
    QSprites s(nullptr, 0, false);
    QSpritePalette *short32 = s.addPalette(shortPalette(false), NewPalette, 0, -1);
    QSpritePalette *full = s.addPalette(shortPalette(true), NewPalette, 0, -1);
    QCOMPARE(short32->colorCount(), ushort(32));
    QCOMPARE(full->colorCount(), ushort(256));
    short32->setColors(shortPalette(true), Share);
    QCOMPARE(short32->colorCount(), ushort(32)); // set when added only
}

// Starts with 0,0 and 0,1. Position 1 puts 0,9 between them, position 3 is the end of the list,
// and 100 lies beyond it and appends as well. The index -1 in the last insert becomes 11, one more
// than the 10 already in the group.
void TestPaletteOps::insertPositions()
{
    QSprites s(nullptr, 0, false);
    s.addPalette(rampColours(0), NewPalette, 0, 0);
    s.addPalette(rampColours(1), NewPalette, 0, 1);
    QSignalSpy inserted(s.paletteModel(), &QAbstractItemModel::rowsInserted);
    s.insertPalette(1, rampColours(2), NewPalette, 0, 9);
    // Argument 1 of rowsInserted is the first new row.
    QCOMPARE(inserted.last().at(1).toInt(), 1);
    s.insertPalette(3, rampColours(3), NewPalette, 0, 10);
    s.insertPalette(100, rampColours(4), NewPalette, 0, -1);
    QCOMPARE(paletteNumbers(s), QStringList({"0,0", "0,9", "0,1", "0,10", "0,11"}));
    // The match at position 4 is returned and stays there; the requested position 0 has no effect.
    QCOMPARE(s.insertPalette(0, rampColours(4), ShareEqual, 0, -1), s.paletteAt(4));
}

// A table may have fewer than 256 colours: the entries after it become opaque black, so two
// colours give a count of 32. Alpha is taken from the table, where qRgb sets 255.
void TestPaletteOps::colourTableOverloads()
{
    QSprites s(nullptr, 0, false);
    QSpritePalette *p = s.addPalette(QVector<QRgb>{qRgba(1, 2, 3, 0), qRgb(4, 5, 6)}, NewPalette, 2, -1);
    QCOMPARE((*p->colorData())[0], QRGBA(1, 2, 3, 0));
    QCOMPARE((*p->colorData())[1], QRGBA(4, 5, 6, 255));
    QCOMPARE((*p->colorData())[2], QRGBA(0, 0, 0, 255));
    QCOMPARE(p->colorCount(), ushort(32));
    QSpritePalette *q = s.insertPalette(0, QVector<QRgb>{qRgb(7, 7, 7)}, NewPalette, 2, -1);
    QCOMPARE(s.paletteAt(0), q);
    // Position and index are independent: the palette goes to the front of the list but gets index
    // 1, because index 0 of group 2 is taken.
    QCOMPARE(q->itemIndex(), 1u);
}

// Sprites of a removed palette go to the first palette that remains, and the others keep theirs at
// its new position. Removing position 0 turns 0, 1, 0, 2 into 0, 0, 0, 1. Removal and repointing
// have to form one undo step, or undo would bring the palette back without its sprites.
void TestPaletteOps::removeRepointsSprites()
{
    QSprites s(nullptr, 0, false);
    s.addPalette(rampColours(0), NewPalette, 1, 1);
    s.addPalette(rampColours(1), NewPalette, 1, 2);
    s.addPalette(rampColours(2), NewPalette, 1, 3);
    for (int p : {0, 1, 0, 2})
        addSprite(s, s.paletteAt(uint(p)));
    s.undoStack()->clear();

    s.removePalette(0);
    QCOMPARE(paletteNumbers(s), QStringList({"1,2", "1,3"}));
    QCOMPARE(spritePalettes(s), QList<int>({0, 0, 0, 1}));
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("removePalette"));
    s.undo();
    QCOMPARE(paletteNumbers(s), QStringList({"1,1", "1,2", "1,3"}));
    QCOMPARE(spritePalettes(s), QList<int>({0, 1, 0, 2}));

    s.paletteModel()->remove(2); // the organizer's removal is the same operation
    // The sprite of the last palette also goes to position 0, not to the neighbour at 1.
    QCOMPARE(spritePalettes(s), QList<int>({0, 1, 0, 0}));
}

// No palette is left to take over, so the sprite ends up with a null pointer. Undo has to restore
// both the palette and the sprite's link to it.
void TestPaletteOps::removeOnlyPalette()
{
    QSprites s(nullptr, 0, false);
    addSprite(s, s.addPalette(rampColours(0), NewPalette, 1, 1));
    s.removePalette(0);
    QCOMPARE(s.paletteCount(), 0u);
    QCOMPARE(s.at(0)->palette(), nullptr);
    s.undo();
    QCOMPARE(s.at(0)->palette(), s.paletteAt(0));
}

// Positions 1, 4 and 6 hold equal colours. The first is kept and sprites of the other two are
// moved to it. The palette numbered 0,5 slides from position 5 to 4, so the last sprite's position
// changes although its palette does not. The remaining palettes keep their numbers, which leaves
// gaps.
void TestPaletteOps::removeDuplicates()
{
    QSprites s(nullptr, 0, false);
    const int colours[] = {1, 0, 2, 3, 0, 4, 0};
    for (int i = 0; i < 7; ++i)
        s.addPalette(rampColours(colours[i]), NewPalette, 0, i);
    // Position 4 holds the same colours in a record of its own.
    s.paletteAt(4)->setColors(rampColours(9), NoShare);
    s.paletteAt(4)->setColors(rampColours(0), NoShare);
    // Makes sure that duplicates must be found by their colours: comparing record pointers alone
    // would miss position 4.
    QVERIFY(s.paletteAt(4)->colorRecord() != s.paletteAt(1)->colorRecord());
    for (int p : {1, 4, 6, 5})
        addSprite(s, s.paletteAt(uint(p)));
    s.undoStack()->clear();
    const QStringList before = archiveState(s);

    s.removeDuplicatePalettes();
    QCOMPARE(paletteNumbers(s), QStringList({"0,0", "0,1", "0,2", "0,3", "0,5"}));
    QCOMPARE(spritePalettes(s), QList<int>({1, 1, 1, 4}));
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("removeDuplicatePalettes"));
    s.undo();
    QCOMPARE(archiveState(s), before);
}

// Group 1 gets no exception here, unlike in removeUnused. The second of two equal palettes goes
// although a sprite uses it, and the sprite moves to the first.
void TestPaletteOps::removeDuplicatesOfCharacterPalettes()
{
    QSprites s(nullptr, 0, false);
    s.addPalette(rampColours(0), NewPalette, 1, 1);
    s.addPalette(rampColours(0), NewPalette, 1, 2);
    addSprite(s, s.paletteAt(1));
    s.removeDuplicatePalettes();
    QCOMPARE(paletteNumbers(s), QStringList({"1,1"}));
    QCOMPARE(spritePalettes(s), QList<int>({0}));
}

// The palettes all differ, and the two without sprites are in group 1, which removeUnusedPalettes
// keeps. Neither call finds work, so the undo stack, the modified flag and the signal count must
// stay as they are.
void TestPaletteOps::nothingToRemoveRecordsNothing()
{
    QSprites s(nullptr, 0, false);
    addSprite(s, s.addPalette(rampColours(0), NewPalette, 0, 0));
    s.addPalette(rampColours(1), NewPalette, 1, 1);
    s.addPalette(rampColours(2), NewPalette, 1, 2);
    s.undoStack()->clear();
    s.setModified(false);
    // Created after the setup, so that it counts signals of the two calls only.
    QSignalSpy changed(&s, &QSprites::changed);
    s.removeDuplicatePalettes();
    s.removeUnusedPalettes();
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());
    QCOMPARE(changed.count(), 0);
}

void TestPaletteOps::removeUnused()
{
    QSprites s(nullptr, 0, false);
    s.addPalette(rampColours(0), NewPalette, 1, 1); // character, unused: stays
    s.addPalette(rampColours(1), NewPalette, 0, 0); // unused
    s.addPalette(rampColours(2), NewPalette, 0, 1); // used
    s.addPalette(rampColours(3), NewPalette, 2, 0); // unused
    addSprite(s, s.paletteAt(2));
    addSprite(s, nullptr);
    s.undoStack()->clear();
    const QStringList before = archiveState(s);

    s.removeUnusedPalettes();
    QCOMPARE(paletteNumbers(s), QStringList({"1,1", "0,1"}));
    // The used palette moves up from position 2 to 1, and its sprite still refers to it. The
    // sprite without a palette stays without one.
    QCOMPARE(spritePalettes(s), QList<int>({1, -1}));
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("removeUnusedPalettes"));
    s.undo();
    QCOMPARE(archiveState(s), before);
}

// Clearing sends one rowsRemoved per palette but records a single undo step. That step also has to
// restore which palette each sprite used.
void TestPaletteOps::clearPalettes()
{
    QSprites s(nullptr, 0, false);
    s.addPalette(rampColours(0), NewPalette, 1, 1);
    s.addPalette(rampColours(1), NewPalette, 0, 0);
    addSprite(s, s.paletteAt(1));
    addSprite(s, s.paletteAt(0));
    s.undoStack()->clear();
    const QStringList before = archiveState(s);
    QSignalSpy removed(s.paletteModel(), &QAbstractItemModel::rowsRemoved);

    s.clearPalettes();
    QCOMPARE(s.paletteCount(), 0u);
    QCOMPARE(spritePalettes(s), QList<int>({-1, -1}));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(s.undoStack()->count(), 1);
    s.undo();
    QCOMPARE(archiveState(s), before);

    // Readers clear with recording suspended, after emptying the history.
    {
        // The inner block limits the lifetime of this object to the clear; the checks run after it
        // is gone.
        QSprites::SuspendUndo suspend(&s);
        s.clearPalettes();
    }
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.paletteCount(), 0u);
}

// Sorting goes by group first and by index within the group. It is one undo step, however many
// rows have to move.
void TestPaletteOps::paletteOrderIsUndoable()
{
    QSprites s(nullptr, 0, false);
    s.addPalette(rampColours(0), NewPalette, 3, 0);
    s.addPalette(rampColours(1), NewPalette, 1, 2);
    s.addPalette(rampColours(2), NewPalette, 1, 1);
    s.addPalette(rampColours(3), NewPalette, 0, 9);
    s.undoStack()->clear();
    QSignalSpy moved(s.paletteModel(), &QAbstractItemModel::rowsMoved);

    s.paletteModel()->autoOrganize();
    QCOMPARE(paletteNumbers(s), QStringList({"0,9", "1,1", "1,2", "3,0"}));
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("autoOrganize"));
    s.undo();
    QCOMPARE(paletteNumbers(s), QStringList({"3,0", "1,2", "1,1", "0,9"}));

    // Sorting and its undo may have sent several signals, so only the difference from here on is
    // checked.
    const int moves = moved.count();
    // The second argument is the position the row has afterwards: 3,0 moves from 0 to 3 and the
    // rows between shift up by one.
    s.paletteModel()->move(0, 3);
    QCOMPARE(moved.count(), moves + 1);
    QCOMPARE(paletteNumbers(s), QStringList({"1,2", "1,1", "0,9", "3,0"}));
    s.undo();
    QCOMPARE(paletteNumbers(s), QStringList({"3,0", "1,2", "1,1", "0,9"}));

    // A sorted list records no step.
    s.paletteModel()->autoOrganize();
    const int steps = s.undoStack()->count();
    s.paletteModel()->autoOrganize();
    QCOMPARE(s.undoStack()->count(), steps);
}

// Starts a plain QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestPaletteOps)
#include "tst_paletteops.moc"
