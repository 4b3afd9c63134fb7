/*
 * Checks that the undo history of a QSprites archive takes edits back and replays them exactly.
 * Most tests build the same small fixture, take a text snapshot with archiveState, run an edit,
 * and compare new snapshots after undo and redo with the earlier ones. The edits of the
 * table-driven tests travel as Edit functions through QtTest data rows, so one test body serves
 * many operations. Further tests cover the modified mark, suspended recording, the release of undo
 * data, sprites read from real files and a long random sequence. Each test owns its archive, but
 * the store behind QStreamCache::spriteUndoStore() outlives them and is measured relative to its
 * starting size.
 */
#include "imaging/qrgbpalette.h"
#include "imaging/qspriteimagerecord.h"
#include "imaging/qstreamcache.h"
#include "qmodelstartup.h"
#include "sprites/qsprites.h"
#include "scriptedprompt.h"
#include "spritetestutils.h"
#include "testpaths.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Palettes: 0 = 1,1; 1 = 0,0; 2 = 0,3; 3 = 5,0 with the colours of palette 1
// (so the two share one colour record).
// Sprites: 0 = 0,0 on palette 0; 1 = 5,10 on palette 1; 2 = 5,20 on palette 2
// with the pixels of sprite 0 (one shared image record); 3 = 2,0 true colour
// without palette; 4 = 5,21 on palette 3 without image.
void buildFixture(QSprites &s)
{
    // The colours of palettes 1 and 3 come from the same ramp, and they end up on one colour
    // record although both are added with NewPalette.
    s.addPalette(rampColours(0), NewPalette, 1, 1);
    s.addPalette(rampColours(10), NewPalette, 0, 0);
    s.addPalette(rampColours(20), NewPalette, 0, 3);
    s.addPalette(rampColours(10), NewPalette, 5, 0);
    // Images come without the palette that setting an image gives a sprite without one.
    QSprites::SuspendUndo suspend(&s);

    QSprite *a = s.add();
    a->setImage(indexedImage(4, 3, 0), Share, false, Ignore, QSubItem());
    a->setInfo(QSubItem(0, 0), QPoint(10, 20), s.paletteAt(0), 0);
    QSprite *b = s.add();
    b->setImage(indexedImage(4, 3, 50), Share, false, Ignore, QSubItem());
    b->setInfo(QSubItem(5, 10), QPoint(1, 2), s.paletteAt(1), 0);
    QSprite *c = s.add();
    // Built with the same arguments as the image of sprite 0, so sharing puts both sprites on one
    // image record. The rows about shared images depend on this pair.
    c->setImage(indexedImage(4, 3, 0), Share, false, Ignore, QSubItem());
    c->setInfo(QSubItem(5, 20), QPoint(-3, 4), s.paletteAt(2), DecompressOnLoad);
    QSprite *d = s.add();
    d->setImage(trueColourImage(2, 2, qRgba(1, 2, 3, 255)), Share, false, Ignore, QSubItem());
    d->setSubItem(QSubItem(2, 0));
    QSprite *e = s.add();
    e->setInfo(QSubItem(5, 21), QPoint(0, 0), s.paletteAt(3), 0);
    // The palettes were added before recording was suspended and left steps on the stack. Clearing
    // them lets the tests count steps from zero; the archive still counts as modified afterwards.
    s.undoStack()->clear();
}

using Edit = std::function<void(QSprites &)>;

} // namespace

// QtTest carries column values in QVariant, which needs the type registered. The macro has to
// stand at global scope, so it cannot move into the namespace above.
Q_DECLARE_METATYPE(Edit)

class TestSpriteUndo : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots in the order they are declared, so a broken fixture shows up
    // here before the tests that build on it. A slot ending in _data supplies the rows for the
    // slot of the same name and is not run as a test itself.
    void fixtureIsAsDescribed();
    void undoRedoRestoresExactly_data();
    void undoRedoRestoresExactly();
    void removedSpriteAndPaletteComeBackLinked();
    void unrecordedPaletteOrderWouldMislead_data();
    void unrecordedPaletteOrderWouldMislead();
    void colourChangeOfSharedPaletteUndoesAsAnswered_data();
    void colourChangeOfSharedPaletteUndoesAsAnswered();
    void undoingDuplicateUnsharesTheImage();
    void clearEmptiesTheHistory();
    void removedSpritesComeBackAsStored_data();
    void removedSpritesComeBackAsStored();
    void undoingToTheSavedStateClearsTheMark();
    void suspendedEditsRecordNothing();
    void commandsReleaseTheirUndoData();
    void randomEditsUndoAndRedoExactly();
};

// Pins the properties of the fixture that other tests take for granted: which records are shared,
// which sprite has no image, and an empty history. Records are compared by pointer, since equal
// content in two separate records would not be sharing.
void TestSpriteUndo::fixtureIsAsDescribed()
{
    QSprites s(nullptr, 0, false);
    buildFixture(s);
    QCOMPARE(s.count(), 5u);
    QCOMPARE(s.paletteCount(), 4u);
    QCOMPARE(s.at(2)->imageRecord(), s.at(0)->imageRecord());
    QCOMPARE(s.paletteAt(3)->colorRecord(), s.paletteAt(1)->colorRecord());
    QCOMPARE(s.at(4)->imageRecord(), nullptr);
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(s.isModified());
}

// Each row is one edit that must change the archive and leave exactly one undo step. Edits are
// chosen against the fixture's values, because an edit that sets what is already there would fail
// the check for a change.
void TestSpriteUndo::undoRedoRestoresExactly_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Edit>("prepare");

    // Values are streamed in the order of the columns, edit first. A row without preparation
    // passes an empty function, which the test recognises by its false boolean value.
    auto row = [](const char *name, Edit edit, Edit prepare = Edit()) { QTest::newRow(name) << edit << prepare; };

    // Sprites.
    row("add", [](QSprites &s) { s.add(); });
    row("insert", [](QSprites &s) { s.insert(1); });
    // With five sprites, position 99 lies far beyond the end; the call must still add something
    // and record it as a single step.
    row("insert past end", [](QSprites &s) { s.insert(99); });
    row("duplicate", [](QSprites &s) { s.at(1)->duplicate(); });
    row("duplicate shared", [](QSprites &s) { s.at(2)->duplicate(); });
    row("remove", [](QSprites &s) { s.remove(1); });
    row("remove shared", [](QSprites &s) { s.remove(0); });
    row("remove empty", [](QSprites &s) { s.remove(4); });
    row("move down", [](QSprites &s) { s.move(0, 3); });
    row("move up", [](QSprites &s) { s.move(4, 1); });
    row("setItemGroup", [](QSprites &s) { s.at(1)->setItemGroup(77); });
    row("setItemIndex", [](QSprites &s) { s.at(1)->setItemIndex(77); });
    row("setSubItem", [](QSprites &s) { s.at(1)->setSubItem(QSubItem(8, 9)); });
    row("setOffsetX", [](QSprites &s) { s.at(1)->setOffsetX(-40); });
    row("setOffsetY", [](QSprites &s) { s.at(1)->setOffsetY(40); });
    row("setOffset", [](QSprites &s) { s.at(1)->setOffset(QPoint(7, -7)); });
    row("setPalette", [](QSprites &s) { s.at(1)->setPalette(s.paletteAt(2)); });
    row("setPalette none", [](QSprites &s) { s.at(0)->setPalette(nullptr); });
    // Sprite 1 starts with no flags and sprite 2 with DecompressOnLoad, so setting it on the first
    // and clearing it on the second are both real changes.
    row("setFlag", [](QSprites &s) { s.at(1)->setFlag(DecompressOnLoad, true); });
    row("clear flag", [](QSprites &s) { s.at(2)->setFlag(DecompressOnLoad, false); });
    row("setInfo", [](QSprites &s) { s.at(3)->setInfo(QSubItem(3, 3), QPoint(5, 6), s.paletteAt(3), 1); });
    row("setImage new pixels", [](QSprites &s) {
        s.at(1)->setImage(indexedImage(5, 2, 9), Share, false, Ignore, QSubItem());
    });
    row("setImage equal to another", [](QSprites &s) {
        s.at(1)->setImage(indexedImage(4, 3, 0), Share, false, Ignore, QSubItem());
    });
    row("setImage shared in place", [](QSprites &s) {
        s.at(0)->setImage(indexedImage(3, 3, 7), Share, false, Ignore, QSubItem());
    });
    row("setImage shared NoShare", [](QSprites &s) {
        s.at(0)->setImage(indexedImage(3, 3, 7), NoShare, false, Ignore, QSubItem());
    });
    row("setImage shared ask, nobody follows", [](QSprites &s) {
        // The slot receives the list by reference and runs directly inside the emitting call, so
        // emptying it takes effect before setImage goes on. The next row connects nothing and
        // thereby leaves the list as it was sent.
        QObject::connect(&s, &QSprites::dataSharing, &s, [](QList<uint> &positions) { positions.clear(); });
        s.at(2)->setImage(indexedImage(3, 3, 7), AskToShare, false, Ignore, QSubItem());
    });
    row("setImage shared ask, all follow", [](QSprites &s) {
        s.at(2)->setImage(indexedImage(3, 3, 7), AskToShare, false, Ignore, QSubItem());
    });
    row("setImage replace shared", [](QSprites &s) {
        s.at(2)->setImage(indexedImage(6, 1, 7), ReplaceShared, false, Ignore, QSubItem());
    });
    row("setImage on empty sprite", [](QSprites &s) {
        s.at(4)->setImage(trueColourImage(3, 1, qRgb(9, 9, 9)), Share, false, Ignore, QSubItem());
    });
    row("setImage null", [](QSprites &s) { s.at(1)->setImage(QImage(), Share, false, Ignore, QSubItem()); });
    row("setImage null on shared", [](QSprites &s) {
        s.at(0)->setImage(QImage(), Share, false, Ignore, QSubItem());
    });
    row("setImage reversed", [](QSprites &s) {
        s.at(3)->setImage(indexedImage(2, 2, 1), Share, true, Ignore, QSubItem());
    });

    // Palettes.
    row("addPalette", [](QSprites &s) { s.addPalette(rampColours(99), NewPalette, 0, -1); });
    row("addPalette sharing a record", [](QSprites &s) {
        s.addPalette(rampColours(0), ShareEqualExceptGroup1, 0, -1);
    });
    row("insertPalette", [](QSprites &s) { s.insertPalette(1, rampColours(99), NewPalette, 4, 4); });
    row("removePalette used", [](QSprites &s) { s.removePalette(1); });
    row("removePalette first", [](QSprites &s) { s.removePalette(0); });
    row("removePalette unused", [](QSprites &s) { s.removePalette(3); });
    row("removeDuplicatePalettes", [](QSprites &s) { s.removeDuplicatePalettes(); });
    // In the fixture each palette has a sprite: 0, 1 and 2 belong to the sprites of the same
    // number and 3 to sprite 4. The preparation moves sprite 4 to palette 1, which frees palette
    // 3; without it there would be nothing to remove and the row would fail.
    row("removeUnusedPalettes", [](QSprites &s) { s.removeUnusedPalettes(); },
        [](QSprites &s) { s.at(4)->setPalette(s.paletteAt(1)); });
    row("clearPalettes", [](QSprites &s) { s.clearPalettes(); });
    row("palette setItemGroup", [](QSprites &s) { s.paletteAt(2)->setItemGroup(9); });
    row("palette setItemIndex", [](QSprites &s) { s.paletteAt(2)->setItemIndex(9); });
    row("palette setSubItem", [](QSprites &s) { s.paletteAt(2)->setSubItem(QSubItem(9, 9)); });
    row("palette setColorCount", [](QSprites &s) { s.paletteAt(2)->setColorCount(32); });
    row("palette setColors", [](QSprites &s) { s.paletteAt(2)->setColors(rampColours(77), Share); });
    row("palette setColors table", [](QSprites &s) {
        s.paletteAt(2)->setColors(QVector<QRgb>{qRgb(1, 2, 3)}, NoShare);
    });
    row("palette setColors shared in place", [](QSprites &s) {
        s.paletteAt(1)->setColors(rampColours(77), Share);
    });
    row("palette setColors joins equal", [](QSprites &s) {
        s.paletteAt(2)->setColors(rampColours(0), Share);
    });
    row("palette fromFile", [](QSprites &s) {
        // The colour file is written by a second archive and vanishes with the directory when the
        // edit returns. A redo therefore has to work from recorded colours and cannot read the
        // file again. A failing QVERIFY in here leaves just the lambda, though it still marks the
        // test as failed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pal.act"));
        QSprites other(nullptr, 0, false);
        QVERIFY(other.addPalette(rampColours(66), NewPalette, 0, 0)->toFile(path));
        QVERIFY(s.paletteAt(0)->fromFile(path));
        QCOMPARE(*s.paletteAt(0)->colorData(), rampColours(66));
    });
    row("palette move", [](QSprites &s) { s.paletteModel()->move(0, 2); });
    row("palette autoOrganize", [](QSprites &s) { s.paletteModel()->autoOrganize(); });

    // Groups and compound edits.
    row("removeGroup range", [](QSprites &s) { s.removeGroup(5, false, 10, 20); });
    row("removeGroup whole", [](QSprites &s) { s.removeGroup(5, true, 0, 0); });
    row("renameGroup", [](QSprites &s) { s.renameGroup(5, 6, true, 0, 0); });
    row("autoOrganize", [](QSprites &s) { s.autoOrganize(); });
    row("autoOrganize 1.01", [](QSprites &s) {
        // The version is set inside the edit, so both calls together may leave no more than the
        // one step the test expects.
        s.setVersion(QSprites::Version101);
        s.autoOrganize();
    });
    row("organizer macro", [](QSprites &s) {
        // Five recorded calls on sprites and palettes must fold into a single step. Positions
        // shift along the way: once sprite 1 is removed, the added sprite becomes the last of five
        // again.
        s.beginMacro();
        s.at(0)->setItemGroup(40);
        s.remove(1);
        s.add()->setImage(indexedImage(1, 1, 3), Share, false, Ignore, QSubItem());
        s.paletteModel()->move(3, 0);
        s.endMacro();
    });
}

void TestSpriteUndo::undoRedoRestoresExactly()
{
    QFETCH(Edit, edit);
    QFETCH(Edit, prepare);
    QSprites s(nullptr, 0, false);
    buildFixture(s);
    // The preparation may record steps of its own. Dropping them ensures that the count of one
    // below belongs to the edit alone, and that the first undo cannot reach past it.
    if (prepare) {
        prepare(s);
        s.undoStack()->clear();
    }
    const QStringList before = archiveState(s);

    edit(s);
    const QStringList after = archiveState(s);
    // Without this check a row whose edit does nothing would pass, since the snapshots before and
    // after would be equal anyway.
    QVERIFY2(after != before, "the edit changed nothing");
    QCOMPARE(s.undoStack()->count(), 1);

    // The second round catches a step that uses up or alters its stored data the first time it is
    // undone or redone.
    for (int round = 0; round < 2; ++round) {
        s.undo();
        QCOMPARE(archiveState(s), before);
        s.redo();
        QCOMPARE(archiveState(s), after);
    }
}

// Sprite 2 uses palette 2, and both are removed in that order. Undo runs backwards: the palette
// returns first, then the sprite, which must find the palette at its old position and link to it
// again.
void TestSpriteUndo::removedSpriteAndPaletteComeBackLinked()
{
    QSprites s(nullptr, 0, false);
    buildFixture(s);
    const QStringList before = archiveState(s);
    QSpritePalette *old = s.paletteAt(2);

    s.remove(2);
    s.removePalette(2);
    QCOMPARE(s.paletteCount(), 3u);
    s.undo();
    s.undo();
    QCOMPARE(archiveState(s), before);
    QVERIFY(s.paletteAt(2) != nullptr);
    QCOMPARE(s.at(2)->palette(), s.paletteAt(2));
    Q_UNUSED(old)
}

// Each reorder changes which palette a position names. After the insertion in front, for example,
// the palette that was at 1 is at 2.
void TestSpriteUndo::unrecordedPaletteOrderWouldMislead_data()
{
    QTest::addColumn<Edit>("reorder");
    QTest::newRow("move") << Edit([](QSprites &s) { s.paletteModel()->move(1, 3); });
    QTest::newRow("autoOrganize") << Edit([](QSprites &s) { s.paletteModel()->autoOrganize(); });
    QTest::newRow("clearPalettes") << Edit([](QSprites &s) { s.clearPalettes(); });
    QTest::newRow("insert in front") << Edit([](QSprites &s) {
        s.insertPalette(0, rampColours(55), NewPalette, 0, -1);
    });
}

// A step recorded before the palette list changed names palettes by position;
// undoing it after the change must still give the sprite its old palette.
void TestSpriteUndo::unrecordedPaletteOrderWouldMislead()
{
    QFETCH(Edit, reorder);
    QSprites s(nullptr, 0, false);
    buildFixture(s);
    const QStringList before = archiveState(s);
    // The palette is remembered by its numbers, here 0,0, and not by pointer, because a palette
    // that is removed and restored need not be the same object.
    const QSubItem originalPalette = s.at(1)->palette()->subItem();

    s.at(1)->setPalette(s.paletteAt(2));
    reorder(s);
    // The first undo takes back the reorder, so positions mean again what they meant when the
    // setPalette step was recorded; the second then returns sprite 1 to its palette. If the
    // reorder were not recorded, the first undo would already apply the older step to the changed
    // list.
    s.undo();
    s.undo();
    QCOMPARE(s.at(1)->palette()->subItem(), originalPalette);
    QCOMPARE(archiveState(s), before);
}

void TestSpriteUndo::colourChangeOfSharedPaletteUndoesAsAnswered_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("othersChange");
    QTest::newRow("yes") << int(QUserPrompt::Yes) << true;
    QTest::newRow("no") << int(QUserPrompt::No) << false;
}

// Palettes 1, 2 and 3 share one colour record when palette 3 gets new colours with AskToShare. The
// answer decides whether the other two follow, and in either case a single undo must restore the
// earlier state.
void TestSpriteUndo::colourChangeOfSharedPaletteUndoesAsAnswered()
{
    QFETCH(int, answer);
    QFETCH(bool, othersChange);
    ScriptedPrompt prompt;
    // The answer is queued before the edit, because the question is raised and answered within
    // setColors. It travels as int in the data table and is cast back here.
    prompt.answers << QUserPrompt::Button(answer);

    QSprites s(nullptr, 0, false);
    buildFixture(s);
    s.paletteAt(2)->setColors(rampColours(10), Share); // three palettes share now
    s.undoStack()->clear();
    const QStringList before = archiveState(s);

    s.paletteAt(3)->setColors(rampColours(44), AskToShare);
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(prompt.shown.first().title, QStringLiteral("Palette changes"));
    QCOMPARE(*s.paletteAt(1)->colorData() == rampColours(44), othersChange);
    QCOMPARE(*s.paletteAt(2)->colorData() == rampColours(44), othersChange);

    s.undo();
    QCOMPARE(archiveState(s), before);
}

// The image of sprite 1 has one user in the fixture, and the duplicate lands right behind it as a
// second. After the undo the sprite must be the sole user again, so the undone copy may not go on
// counting as a sharer.
void TestSpriteUndo::undoingDuplicateUnsharesTheImage()
{
    QSprites s(nullptr, 0, false);
    buildFixture(s);
    s.at(1)->duplicate();
    QVERIFY(s.at(1)->imageIsShared());
    QVERIFY(s.at(2)->imageIsShared());
    s.undo();
    QCOMPARE(s.count(), 5u);
    QVERIFY(!s.at(1)->imageIsShared());
}

// Clearing the archive drops its sprites and its history but keeps the four palettes. The undo
// that follows finds an empty stack and must bring nothing back.
void TestSpriteUndo::clearEmptiesTheHistory()
{
    QSprites s(nullptr, 0, false);
    buildFixture(s);
    s.at(0)->setItemGroup(3);
    s.remove(1);
    s.clear();
    QCOMPARE(s.undoStack()->count(), 0);
    s.undo();
    QCOMPARE(s.count(), 0u);
    QCOMPARE(s.paletteCount(), 4u);
}

void TestSpriteUndo::removedSpritesComeBackAsStored_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("wholeGroup");
    QTest::newRow("kfm, delete") << QStringLiteral("kfm/kfm.sff") << false;
    QTest::newRow("kfm, delete group") << QStringLiteral("kfm/kfm.sff") << true;
    QTest::newRow("catwalk, delete") << QStringLiteral("catwalk/Sprite.sff") << false;
}

// A sprite deleted and brought back holds the bytes it was read with, in
// their own encoding: a save writes it as it was, and the archive read from a
// file is unmodified again.
void TestSpriteUndo::removedSpritesComeBackAsStored()
{
    REQUIRE_CORPUS();
    QFETCH(QString, file);
    QFETCH(bool, wholeGroup);
    QModelStartup startup{QString()};
    QSprites s(nullptr, 0, false);
    QVERIFY(s.fromFile(corpusPath(file), false));
    QVERIFY(!s.isModified());
    // The sprites of one group, each with its bytes and encoding.
    int first = -1;
    for (uint i = 0; i < s.count() && first < 0; ++i) {
        const QSpriteImageRecord *r = s.at(i)->imageRecord();
        // Looks for an image with a single user that is stored in an encoded form. With an
        // unencoded image the later comparison could not tell whether its encoding survived, and a
        // shared one would stay in use by another sprite after the removal.
        if (r && r->refCount == 1 && s.store()->filterId(r->entry) > QStreamCache::NoFilter)
            first = int(i);
    }
    QVERIFY(first >= 0);
    const uint group = s.at(uint(first))->itemGroup();
    struct Kept
    {
        QSubItem item;
        QByteArray bytes;
        int filter;
    };
    QList<Kept> kept;
    // The bytes and the encoding are copied before the removal, since the sprite and its record
    // may be gone afterwards. For a whole group this takes each sprite with that group number,
    // otherwise just the one found above.
    for (const QSprite *sprite : s.sprites()) {
        if (sprite->itemGroup() == group && (wholeGroup || sprite == s.at(uint(first))))
            kept.append({sprite->subItem(), sprite->imageRecord()->bytes(true),
                          s.store()->filterId(sprite->imageRecord()->entry)});
    }
    QVERIFY(!kept.isEmpty());
    const uint count = s.count();
    if (wholeGroup)
        s.removeGroup(group, true, 0, 0);
    else
        s.remove(uint(first));
    QCOMPARE(s.count(), count - uint(kept.size()));
    QVERIFY(s.isModified());
    s.undo();
    QCOMPARE(s.count(), count);
    // The file was loaded unmodified and the removal is a single step, so undoing it returns to
    // the state on disk and the mark has to go.
    QVERIFY(!s.isModified());
    for (const Kept &k : kept) {
        const int at = s.find(0, k.item.group, k.item.index);
        QVERIFY(at >= 0);
        const QSpriteImageRecord *r = s.at(uint(at))->imageRecord();
        QVERIFY(r);
        // Encoding and bytes are compared separately: an image decoded and packed again could show
        // the same pixels and still differ in either.
        QCOMPARE(s.store()->filterId(r->entry), k.filter);
        QCOMPARE(r->bytes(true), k.bytes);
    }
    s.redo();
    QVERIFY(s.isModified());
    s.undo();
    QVERIFY(!s.isModified());
}

// Follows the saved position on the undo stack. The removal and group 40 are steps one and two, so
// the save marks position two. Group 41 moves to three and undo returns to two, which is
// unmodified; another undo gives one, which is modified, and redo reaches two again.
void TestSpriteUndo::undoingToTheSavedStateClearsTheMark()
{
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    QSprites s(nullptr, 0, false);
    buildFixture(s);
    s.remove(4); // no image: no file takes it
    s.at(1)->setItemGroup(40);
    QVERIFY(s.toFile(dir.filePath(QStringLiteral("a.sff")), QSprites::Version201, false));
    QVERIFY(!s.isModified());
    s.at(1)->setItemGroup(41);
    s.undo();
    QVERIFY(!s.isModified());
    // Past the saved state the file no longer matches.
    s.undo();
    QVERIFY(s.isModified());
    s.redo();
    QVERIFY(!s.isModified());
    // A change the stack does not hold leaves no way back to the file.
    s.setModified(true);
    s.undo();
    s.redo();
    QVERIFY(s.isModified());
}

void TestSpriteUndo::suspendedEditsRecordNothing()
{
    QSprites s(nullptr, 0, false);
    buildFixture(s);
    {
        // Recording stays off while this object lives, so the inner block sets the span. The count
        // is taken after the block to show that nothing is added late, when recording resumes.
        QSprites::SuspendUndo suspend(&s);
        s.add()->setItemGroup(4);
        s.at(0)->setImage(indexedImage(2, 2, 2), Share, false, Ignore, QSubItem());
        s.remove(1);
        s.addPalette(rampColours(3), NewPalette, 0, -1)->setColors(rampColours(4), Share);
        s.removePalette(0);
        s.paletteModel()->move(0, 1);
        s.clearPalettes();
    }
    QCOMPARE(s.undoStack()->count(), 0);
}

void TestSpriteUndo::commandsReleaseTheirUndoData()
{
    QStreamCache *undoStore = QStreamCache::spriteUndoStore();
    // The undo store is shared between archives, so its size is taken as a baseline instead of
    // expecting it to be empty.
    const qsizetype held = undoStore->entries().size();
    {
        QSprites s(nullptr, 0, false);
        buildFixture(s);
        s.remove(0);
        s.at(0)->setImage(indexedImage(8, 8, 1), Share, false, Ignore, QSubItem());
        QVERIFY(undoStore->entries().size() > held);
        s.undoStack()->clear();
        QCOMPARE(undoStore->entries().size(), held);
        // Leaves a step on the stack when the archive goes out of scope. The first check covers
        // release by clearing the history, the one after the block release by destroying the
        // archive.
        s.remove(0);
    }
    QCOMPARE(undoStore->entries().size(), held);
}

// Many edits of every kind in a row: undoing them one by one passes back
// through every earlier state, and redoing them all reaches the last again.
void TestSpriteUndo::randomEditsUndoAndRedoExactly()
{
    ScriptedPrompt prompt;
    QSprites s(nullptr, 0, false);
    // Zero lifts the limit on the number of steps. QUndoStack accepts a limit only while empty, so
    // this must come before the fixture, which pushes steps. With a limit, old steps would fall
    // off and the snapshots would no longer match the stack.
    s.undoStack()->setUndoLimit(0);
    buildFixture(s);
    // A fixed seed repeats the same numbers on each run, so a failing step can be reproduced. Some
    // calls draw twice in one argument list, whose order C++ leaves open, so another compiler may
    // play different edits.
    QRandomGenerator random(20240611);
    // The entry at index n is the archive after n recorded steps; index 0 is the fixture.
    QList<QStringList> states{archiveState(s)};

    auto anySprite = [&]() { return s.count() ? s.at(random.bounded(s.count())) : nullptr; };
    auto anyPalette = [&]() {
        return s.paletteCount() ? s.paletteAt(random.bounded(s.paletteCount())) : nullptr;
    };
    // Returns 0 for an empty list, so removals and moves are also tried where there is nothing to
    // act on. Insertions pass the count plus one, which allows the position just past the end.
    auto anyPosition = [&](uint n) { return n ? uint(random.bounded(n)) : 0u; };

    for (int step = 0; step < 300; ++step) {
        const int before = s.undoStack()->count();
        QSprite *sprite = anySprite();
        QSpritePalette *palette = anyPalette();
        // Yields 0 to 21, matching the cases below; a new case needs a higher bound or it is never
        // drawn.
        switch (random.bounded(22)) {
        case 0: s.add(); break;
        case 1: s.insert(anyPosition(s.count() + 1)); break;
        case 2: if (sprite) sprite->duplicate(); break;
        case 3: s.remove(anyPosition(s.count())); break;
        case 4: s.move(anyPosition(s.count()), anyPosition(s.count())); break;
        case 5: if (sprite) sprite->setSubItem(QSubItem(random.bounded(4), random.bounded(3))); break;
        case 6: if (sprite) sprite->setOffset(QPoint(random.bounded(9), random.bounded(9))); break;
        case 7: if (sprite) sprite->setPalette(palette); break;
        case 8: if (sprite) sprite->setFlag(DecompressOnLoad, random.bounded(2)); break;
        case 9:
            // One draw in five passes a null image. The others come from 3 widths and 4 pixel
            // variants, just 12 images, so equal images meet often and sharing gets exercised.
            if (sprite)
                sprite->setImage(random.bounded(5) ? indexedImage(1 + random.bounded(3), 2, random.bounded(4))
                                                   : QImage(),
                                 QSpriteShareMode(random.bounded(4)), false, Ignore, QSubItem());
            break;
        case 10: s.addPalette(rampColours(random.bounded(4)), QSpritePaletteShareMode(random.bounded(3)),
                              random.bounded(3), -1); break;
        case 11: s.insertPalette(anyPosition(s.paletteCount() + 1), rampColours(random.bounded(4)),
                                 NewPalette, 1, -1); break;
        case 12: s.removePalette(anyPosition(s.paletteCount())); break;
        case 13: if (palette) palette->setSubItem(QSubItem(random.bounded(3), random.bounded(3))); break;
        case 14: if (palette) palette->setColors(rampColours(random.bounded(4)),
                                                 QSpriteShareMode(random.bounded(3))); break;
        case 15: s.paletteModel()->move(anyPosition(s.paletteCount()), anyPosition(s.paletteCount())); break;
        case 16: s.paletteModel()->autoOrganize(); break;
        case 17: s.removeDuplicatePalettes(); break;
        case 18: s.removeUnusedPalettes(); break;
        case 19: s.renameGroup(random.bounded(4), random.bounded(4), random.bounded(2), 0, 1); break;
        case 20: s.removeGroup(random.bounded(4), random.bounded(2), 0, 1); break;
        case 21:
            // Clearing happens in one of eight draws of this case, about once in 176 steps,
            // because it leaves the palette edits with an empty list.
            if (random.bounded(8) == 0)
                s.clearPalettes();
            else
                s.autoOrganize();
            break;
        }
        if (s.undoStack()->count() != before)
            states << archiveState(s);
        else
            QCOMPARE(archiveState(s), states.last()); // nothing recorded, so nothing changed
        // The stack must stay one shorter than the list of snapshots. An edit that pushes two
        // steps at once fails here, at the step that caused it.
        QCOMPARE(s.undoStack()->count(), states.size() - 1);
    }

    // The last snapshot is the current state, so the walk back starts one before it: with four
    // snapshots, the undos are compared with 2, 1 and 0.
    for (int i = states.size() - 2; i >= 0; --i) {
        s.undo();
        QCOMPARE(archiveState(s), states.at(i));
    }
    for (int i = 1; i < states.size(); ++i) {
        s.redo();
        QCOMPARE(archiveState(s), states.at(i));
    }
}

// Runs the tests under a QCoreApplication, so they need no display; code tested here must not
// create widgets. The include below is required because a class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestSpriteUndo)
#include "tst_spriteundo.moc"
