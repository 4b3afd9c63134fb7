/*
 * Tests the sprite archive QSprites: the messages it reports about missing, faulty or doubly
 * numbered entries, and the group operations that remove, rename, measure, count and sort sprites.
 * Tests build a small archive with addSprite, then compare it as plain strings, through numbers
 * for the order of the sprites and report for the messages, so the order of entries is part of
 * what is checked. An archive made without a project reports as a character does, so such tests
 * either expect the required sprites as missing, fill them in with addRequired, or look only at
 * other results.
 */
#include "qproject.h"
#include "quietproject.h"
#include "sprites/qsprites.h"
#include "spritetestutils.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Appends one sprite and hands it back, still owned by the archive. A null image skips setImage,
// which leaves the sprite empty.
QSprite *addSprite(QSprites &s, uint group, uint index, const QImage &image = indexedImage(2, 2, 0),
                   QSpritePalette *palette = nullptr)
{
    QSprite *sprite = s.add();
    sprite->setSubItem(QSubItem(group, index));
    if (!image.isNull()) {
        // Without the palette that setting an image gives a sprite without one.
        QSprites::SuspendUndo suspend(&s);
        sprite->setImage(image, Share, false, Ignore, QSubItem());
    }
    // Must stay after setImage, which may have given the sprite a palette of its own. Set last, a
    // nullptr here really leaves the sprite without one, which the "without palette" cases depend
    // on.
    sprite->setPalette(palette);
    return sprite;
}

// Lists the sprites in archive order as "group,index", so one comparison covers content and order
// alike.
QStringList numbers(const QSprites &s)
{
    QStringList out;
    for (uint i = 0; i < s.count(); ++i)
        out << QStringLiteral("%1,%2").arg(s.at(i)->itemGroup()).arg(s.at(i)->itemIndex());
    return out;
}

// The messages of the archive as "kind position line: text".
QStringList report(const QSprites &s)
{
    // Position is the zero-based entry, or -1 for a message about the archive as a whole. Line is
    // 0 for sprites and 1 for palettes, and kind 0 is an error. So "1 2 1: ..." is a message of
    // kind 1 about the third palette.
    QStringList out;
    for (int i = 0; i < s.messages.rowCount(); ++i) {
        const QMessage m = s.messages.at(i);
        out << QStringLiteral("%1 %2 %3: %4").arg(int(m.kind)).arg(m.position).arg(m.line).arg(m.text);
    }
    return out;
}

// Every required sprite of a character, so that a check reports only the rest.
void addRequired(QSprites &s, QSpritePalette *palette)
{
    // Each pair is a group and its number of sprites, with indices in steps of 10: {5061, 2}
    // stands for 5061,0 and 5061,10. The counts add up to the 63 sprites the tests expect.
    const QList<QPair<uint, int>> groups = {{5000, 3}, {5001, 3}, {5002, 3}, {5010, 3}, {5011, 3}, {5012, 3},
                                            {5020, 3}, {5030, 6}, {5031, 6}, {5032, 6}, {5040, 3}, {5041, 3},
                                            {5042, 3}, {5060, 2}, {5061, 2}, {5062, 2}, {5070, 3}, {5071, 3},
                                            {5072, 3}};
    for (const auto &g : groups)
        for (int k = 0; k < g.second; ++k)
            addSprite(s, g.first, uint(k * 10), indexedImage(1, 1, 0), palette);
}

} // namespace

// QtTest runs the private slots as tests in the order declared here. A slot ending in _data is not
// a test but supplies the rows for the slot of the same name.
class TestSpriteGroups : public QObject
{
    Q_OBJECT

private slots:
    void requiredSpritesOfACharacter();
    void noRequiredSpritesOutsideACharacter();
    void spriteProblems_data();
    void spriteProblems();
    void characterPaletteOrderIn101();
    void paletteProblems();
    void checkRefreshesProjectListOnce();
    void removeGroup();
    void renameGroup();
    void emptyRangeStillNotifies();
    void groupBounds();
    void groupCount();
    void autoOrganizeByNumber();
    void autoOrganizeByPaletteIn101();
};

void TestSpriteGroups::requiredSpritesOfACharacter()
{
    QSprites s(nullptr, 0, false);
    const QStringList messages = report(s);
    // No check is called first: the messages are already there after construction.
    QCOMPARE(messages.size(), 63);
    QCOMPARE(messages.first(), QStringLiteral("0 -1 0: Required sprite 5000, 0 is missing!"));
    // Groups 5000 to 5020 are seven groups of three sprites, so 21 messages (0 to 20) come before
    // the first one of 5030.
    QCOMPARE(messages.at(21), QStringLiteral("0 -1 0: Required sprite 5030, 0 is missing!"));
    QCOMPARE(messages.last(), QStringLiteral("0 -1 0: Required sprite 5072, 20 is missing!"));
    QCOMPARE(s.messages.count(QMessage::Error), 63u);

    addRequired(s, s.addPalette(rampColours(0), NewPalette, 1, 1));
    QCOMPARE(report(s), QStringList());
    // Removing a single required sprite must bring back its message, and only that one, without an
    // explicit check.
    s.remove(s.find(0, 5061, 10));
    QCOMPARE(report(s), QStringList({"0 -1 0: Required sprite 5061, 10 is missing!"}));
}

void TestSpriteGroups::noRequiredSpritesOutsideACharacter()
{
    QProject project;
    // Keeps the project's own messages out of its list, so that the zero below speaks for the
    // sprites alone.
    silenceOwnParts(project, Stage);
    QSprites s(&project, 0, false);
    QCOMPARE(report(s), QStringList());
    QCOMPARE(project.messages.rowCount(), 0);
}

void TestSpriteGroups::spriteProblems_data()
{
    QTest::addColumn<uint>("version");
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("withPalette");
    QTest::addColumn<QStringList>("expected");

    const QImage indexed = indexedImage(2, 2, 1);
    const QImage trueColour = trueColourImage(2, 2, qRgb(1, 1, 1));
    const QString format = QStringLiteral(
        "0 0 0: Image format not supported for the current version (automatic conversion to 8bit will be "
        "made on save)!");
    // Values must have exactly the type of their column, hence the u suffix: QtTest rejects an int
    // in a uint column.
    QTest::newRow("indexed with palette") << 0x02000100u << indexed << true << QStringList();
    QTest::newRow("indexed without palette")
        << 0x02000100u << indexed << false << QStringList({"0 0 0: Indexed sprite without palette!"});
    QTest::newRow("true colour in 2.01") << 0x02000100u << trueColour << false << QStringList();
    QTest::newRow("true colour in 2.00") << 0x02000000u << trueColour << false << QStringList({format});
    // The sprite has a palette here, so the format message is shown not to depend on a missing
    // one.
    QTest::newRow("true colour in 1.01") << 0x01000100u << trueColour << true << QStringList({format});
    QTest::newRow("empty") << 0x02000000u << QImage() << false << QStringList({"0 0 0: Empty sprite!"});
}

void TestSpriteGroups::spriteProblems()
{
    QFETCH(uint, version);
    QFETCH(QImage, image);
    QFETCH(bool, withPalette);
    QFETCH(QStringList, expected);
    QProject project;
    silenceOwnParts(project, Stage);
    QSprites s(&project, 0, false);
    s.setVersion(version);
    // Added even for rows that don't use it, since an unused palette must not cause a message
    // either.
    QSpritePalette *palette = s.addPalette(rampColours(0), NewPalette, 0, 0);
    addSprite(s, 3, 3, image, withPalette ? palette : nullptr);
    QCOMPARE(report(s), expected);
}

void TestSpriteGroups::characterPaletteOrderIn101()
{
    QSprites s(nullptr, 0, false);
    s.setVersion(QSprites::Version101);
    QSpritePalette *character = s.addPalette(rampColours(0), NewPalette, 1, 1);
    QSpritePalette *own = s.addPalette(rampColours(1), NewPalette, 0, 0);
    addRequired(s, character);
    // The required sprites fill positions 0 to 62, so base is 63 and the sprites below are counted
    // from there.
    const uint base = s.count();
    addSprite(s, 1, 0, indexedImage(1, 1, 0), character); // first after required ones: fine
    addSprite(s, 2, 0, indexedImage(1, 1, 0), own);
    addSprite(s, 2, 1, indexedImage(1, 1, 0), character); // after an own palette: warned
    addSprite(s, 9000, 0, indexedImage(1, 1, 0), own);
    addSprite(s, 2, 2, indexedImage(1, 1, 0), character); // after 9000,0: fine
    addSprite(s, 2, 3, indexedImage(1, 1, 0), nullptr);
    addSprite(s, 0, 0, indexedImage(1, 1, 0), character); // itself 0,0: fine
    addSprite(s, 2, 4, indexedImage(1, 1, 0), nullptr);
    addSprite(s, 2, 5, indexedImage(1, 1, 0), character); // after a sprite without palette: warned
    QStringList expected;
    for (uint i : {base + 2, base + 8})
        expected << QStringLiteral("1 %1 0: Sprite can't receive the group 1 (character) palette at his position!")
                        .arg(i);
    // Messages come in order of position, so the two errors go between the warnings: 65, 68, 70,
    // 71 with base 63. Both inserts rely on this order, as the second index counts the first
    // insertion.
    expected.insert(1, QStringLiteral("0 %1 0: Indexed sprite without palette!").arg(base + 5));
    expected.insert(2, QStringLiteral("0 %1 0: Indexed sprite without palette!").arg(base + 7));
    QCOMPARE(report(s), expected);

    // The first sprite never needs a predecessor.
    QSprites first(nullptr, 0, false);
    first.setVersion(QSprites::Version101);
    addSprite(first, 3, 3, indexedImage(1, 1, 0), first.addPalette(rampColours(0), NewPalette, 1, 1));
    // This archive lacks the required sprites, so its report isn't empty; the filter picks out
    // just the palette warning.
    QCOMPARE(report(first).filter(QStringLiteral("character")).size(), 0);
}

void TestSpriteGroups::paletteProblems()
{
    QProject project;
    silenceOwnParts(project, Stage);
    QSprites s(&project, 0, false);
    addSprite(s, 0, 0, indexedImage(1, 1, 0), s.addPalette(rampColours(0), NewPalette, 0, 0));
    addSprite(s, 0, 0, indexedImage(1, 1, 0), s.paletteAt(0));
    addSprite(s, 0, 0, indexedImage(1, 1, 0), s.paletteAt(0));
    s.addPalette(rampColours(1), NewPalette, 0, 0);
    s.addPalette(rampColours(2), NewPalette, 0, 0);
    // Palette 2 keeps its number when its colours are gone, so it is reported twice: as empty, and
    // as a duplicate of palette #2.
    s.paletteAt(2)->releaseColors();
    s.check();
    // One message per repeated number, naming the holder just before it: a
    // number shared by n items gives n - 1 messages, not one per pair.
    QCOMPARE(report(s), QStringList({
                            "1 1 0: The group 0, index 0 is already in use by sprite #1!",
                            "1 2 0: The group 0, index 0 is already in use by sprite #2!",
                            "1 1 1: The group 0, index 0 is already in use by palette #1!",
                            "0 2 1: Empty palette!",
                            "1 2 1: The group 0, index 0 is already in use by palette #2!",
                        }));
    QCOMPARE(project.messages.rowCount(), 5);
    // Row 3 follows the two sprite messages and the first palette message. The project's text
    // counts from 1, so position 2 reads as palette 3.
    QCOMPARE(project.messages.data(project.messages.index(3), Qt::DisplayRole).toString(),
             QStringLiteral("SFF(palette 3): Empty palette!"));
}

void TestSpriteGroups::checkRefreshesProjectListOnce()
{
    QProject project;
    silenceOwnParts(project);
    QSprites s(&project, 0, false);
    // The spy is created after the archive, so only the refresh by check is counted: one signal
    // for all 63 messages, not one for each.
    QSignalSpy updated(&project.messages, &QMessageList::updated);
    s.check();
    QCOMPARE(updated.count(), 1);
    QCOMPARE(project.messages.rowCount(), 63);
}

void TestSpriteGroups::removeGroup()
{
    QSprites s(nullptr, 0, false);
    for (uint index : {5u, 10u, 20u, 21u})
        addSprite(s, 5, index);
    addSprite(s, 6, 10);
    // Drops the steps left by the setup, so the count below covers only the call under test.
    s.undoStack()->clear();
    QSignalSpy changed(&s, &QSprites::changed);

    // Both ends of the range belong to it: 10 and 20 go, 5 and 21 stay, and 6,10 is spared because
    // its group differs.
    s.removeGroup(5, false, 10, 20);
    QCOMPARE(numbers(s), QStringList({"5,5", "5,21", "6,10"}));
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("removeGroup"));
    QCOMPARE(changed.count(), 3); // each removal, then the end
    s.undo();
    QCOMPARE(numbers(s), QStringList({"5,5", "5,10", "5,20", "5,21", "6,10"}));

    // With true the whole group goes and the range is ignored; 0 to 0 would otherwise match
    // nothing here.
    s.removeGroup(5, true, 0, 0);
    QCOMPARE(numbers(s), QStringList({"6,10"}));
}

void TestSpriteGroups::renameGroup()
{
    QSprites s(nullptr, 0, false);
    for (uint index : {1u, 2u, 3u})
        addSprite(s, 5, index);
    addSprite(s, 7, 1);
    s.undoStack()->clear();
    QSignalSpy rows(&s, &QAbstractItemModel::dataChanged);

    s.renameGroup(5, 6, true, 0, 0);
    QCOMPARE(numbers(s), QStringList({"6,1", "6,2", "6,3", "7,1"}));
    // One signal for each renamed sprite; 7,1 gives none.
    QCOMPARE(rows.count(), 3);
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("renameGroup"));
    s.undo();
    QCOMPARE(numbers(s), QStringList({"5,1", "5,2", "5,3", "7,1"}));

    s.renameGroup(5, 7, false, 2, 3);
    // Renamed sprites keep their places. They are not sorted into the group they join, so 7,2 and
    // 7,3 stay ahead of 7,1.
    QCOMPARE(numbers(s), QStringList({"5,1", "7,2", "7,3", "7,1"}));
}

void TestSpriteGroups::emptyRangeStillNotifies()
{
    QSprites s(nullptr, 0, false);
    addSprite(s, 5, 1);
    s.undoStack()->clear();
    s.setModified(false);
    QSignalSpy changed(&s, &QSprites::changed);
    // From 3 to 1 no index can match, yet each call still emits changed once and marks the archive
    // as modified.
    s.removeGroup(5, false, 3, 1);
    s.renameGroup(5, 6, false, 3, 1);
    QCOMPARE(numbers(s), QStringList({"5,1"}));
    QCOMPARE(changed.count(), 2);
    QVERIFY(s.isModified());
}

void TestSpriteGroups::groupBounds()
{
    QSprites s(nullptr, 0, false);
    addSprite(s, 4, 0, trueColourImage(40, 60, 0))->setOffset(QPoint(10, 50));
    addSprite(s, 4, 1, trueColourImage(35, 25, 0))->setOffset(QPoint(30, 20));
    addSprite(s, 4, 2, QImage())->setOffset(QPoint(1, 70));
    addSprite(s, 9, 0, trueColourImage(500, 500, 0));
    QPoint maxAxis(-1, -1), maxExtent(-1, -1);
    s.groupBounds(false, 4, 0, 1, maxAxis, maxExtent);
    QCOMPARE(maxAxis, QPoint(30, 50));
    // The axis is the largest offset per coordinate, the extent the largest size minus offset. The
    // first sprite reaches 40 - 10 = 30 and 60 - 50 = 10, the second only 35 - 30 = 5 and 25 - 20
    // = 5. So x and y of a result may come from different sprites.
    QCOMPARE(maxExtent, QPoint(30, 10));
    s.groupBounds(false, 4, 0, 2, maxAxis, maxExtent);
    // The empty sprite counts with its offset, raising y to 70, but has no size to add to the
    // extent.
    QCOMPARE(maxAxis, QPoint(30, 70));
    QCOMPARE(maxExtent, QPoint(30, 10));
    s.groupBounds(true, 0, 0, 0, maxAxis, maxExtent);
    QCOMPARE(maxExtent, QPoint(500, 500));
    s.groupBounds(false, 8, 0, 100, maxAxis, maxExtent);
    // Without a match both results are set to zero, so nothing of the 500 from the call before is
    // left.
    QCOMPARE(maxAxis, QPoint(0, 0));
    QCOMPARE(maxExtent, QPoint(0, 0));
}

void TestSpriteGroups::groupCount()
{
    QSprites s(nullptr, 0, false);
    QCOMPARE(s.groupCount(), 0u);
    for (uint group : {0u, 0u, 7u, 65536u, 65543u})
        addSprite(s, group, 0);
    QCOMPARE(s.groupCount(), 2u); // 65536 and 65543 are 0 and 7 in 16 bits
}

void TestSpriteGroups::autoOrganizeByNumber()
{
    QSprites s(nullptr, 0, false);
    addSprite(s, 2, 0);
    addSprite(s, 1, 5);
    addSprite(s, 1, 0);
    s.undoStack()->clear();
    QSignalSpy moved(&s, &QAbstractItemModel::rowsMoved);
    s.autoOrganize();
    QCOMPARE(numbers(s), QStringList({"1,0", "1,5", "2,0"}));
    // 1,0 moves to the front, then 1,5 moves ahead of 2,0, which is then in place already. Two
    // moves, yet a single undo step.
    QCOMPARE(moved.count(), 2);
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("autoOrganize"));
    s.undo();
    QCOMPARE(numbers(s), QStringList({"2,0", "1,5", "1,0"}));

    // Equal numbers keep their order.
    QSprites t(nullptr, 0, false);
    QSprite *first = addSprite(t, 3, 3);
    QSprite *second = addSprite(t, 3, 3);
    addSprite(t, 1, 1);
    t.autoOrganize();
    QCOMPARE(t.at(1), first);
    QCOMPARE(t.at(2), second);
}

void TestSpriteGroups::autoOrganizeByPaletteIn101()
{
    QSprites s(nullptr, 0, false);
    s.setVersion(QSprites::Version101);
    QSpritePalette *character = s.addPalette(rampColours(0), NewPalette, 1, 1);
    QSpritePalette *b = s.addPalette(rampColours(1), NewPalette, 0, 0);
    // Added last, so its sprites come after those of b, although 0,0 and 0,1 are the lowest
    // numbers in the archive.
    QSpritePalette *a = s.addPalette(rampColours(2), NewPalette, 0, 1);
    addSprite(s, 7, 0, QImage(), nullptr);
    addSprite(s, 0, 0, QImage(), a);
    addSprite(s, 6, 1, QImage(), b);
    addSprite(s, 9000, 1, QImage(), a);
    addSprite(s, 3, 0, QImage(), character);
    addSprite(s, 0, 1, QImage(), a);
    addSprite(s, 2, 0, QImage(), character);
    addSprite(s, 9000, 0, QImage(), nullptr);
    addSprite(s, 5, 0, QImage(), b);
    s.autoOrganize();
    // Portraits, then the character palette by number, then palette by
    // palette (in list order), then the sprites without palette.
    QCOMPARE(numbers(s), QStringList({"9000,0", "9000,1", "2,0", "3,0", "5,0", "6,1", "0,0", "0,1", "7,0"}));
}

// Runs the tests without a GUI application, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSpriteGroups)
#include "tst_spritegroups.moc"
