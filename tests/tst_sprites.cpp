/*
 * Checks the sprite archive on its own, without a window: its sprites, palettes, shared images and
 * colours, undo stack, list models and remap table. Tests build small archives with addSprite()
 * and addPalette(), change them, and compare rows, records, signals and undo steps. Since that
 * building is itself recorded, tests that count steps clear the undo stack and attach their signal
 * spies afterwards. Questions to the user are answered by a ScriptedPrompt, which has to exist
 * before the call that asks. Table-driven tests take their rows from the function of the same name
 * ending in _data.
 */
#include "imaging/qrgbpalette.h"
#include "sprites/qsprites.h"
#include "scriptedprompt.h"
#include "spritetestutils.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives the sprites in row order as "group,index" strings, so one comparison covers both the count
// and the order.
QStringList numbers(const QSprites &s)
{
    QStringList out;
    for (uint i = 0; i < s.count(); ++i)
        out << QStringLiteral("%1,%2").arg(s.at(i)->itemGroup()).arg(s.at(i)->itemIndex());
    return out;
}

// The add and the numbering are recorded as undo steps, while the image is set with recording
// suspended. A null image leaves the sprite without one. The returned pointer belongs to the
// archive.
QSprite *addSprite(QSprites &s, uint group, uint index, const QImage &image = QImage())
{
    QSprite *sprite = s.add();
    sprite->setSubItem(QSubItem(group, index));
    if (!image.isNull()) {
        // Without the palette that setting an image gives a sprite without one.
        QSprites::SuspendUndo suspend(&s);
        // Share lets a sprite with equal pixels join an existing image record. Recording resumes
        // when the suspend object goes out of scope at the end of this block.
        sprite->setImage(image, Share, false, Ignore, QSubItem());
    }
    return sprite;
}

} // namespace

class TestSprites : public QObject
{
    Q_OBJECT

private slots:
    void newArchive();
    void addAndUndo();
    void insertPositions();
    void moveReordersAndRecords();
    void duplicateSharesTheImage();
    void outOfRangePositionsDoNothing();
    void settersNotifyAndRefreshRows();
    void macroDefersNotification();
    void listModelsStayConsistent();
    void imagesShareEqualPixels();
    void askToShareOffersTheOtherHolders_data();
    void askToShareOffersTheOtherHolders();
    void reversedImage();
    void imageColourTables();
    void remappedImage();
    void paletteColourSharing();
    void paletteColourCountLimit();
    void paletteFiles();
    void foldPixelIndexes_data();
    void foldPixelIndexes();
    void groupJumps_data();
    void groupJumps();
    void saveImageLinesUpGroup();
    void copyToClipboard();
    void clearKeepsPalettes();
    void confirmDiscard();
    void remapTable();
};

void TestSprites::newArchive()
{
    QSprites s(nullptr, 0, false);
    QCOMPARE(s.version(), 0x02000100u);
    QVERIFY(!s.isModified());
    QCOMPARE(s.count(), 0u);
    QCOMPARE(s.paletteCount(), 0u);
    QVERIFY(s.isEmpty());
    // The current index is 0 even with no sprites, so it is no proof that a sprite exists there.
    QCOMPARE(s.currentIndex(), 0u);
    // Once 64 steps are held, QUndoStack drops the oldest for each new one.
    QCOMPARE(s.undoStack()->undoLimit(), 64);
    QVERIFY(!s.hasIndexedSprite());
    QCOMPARE(s.fileType(), FileSFF);
}

void TestSprites::addAndUndo()
{
    QSprites s(nullptr, 0, false);
    QSignalSpy changed(&s, &QSprites::changed);
    s.add();
    s.add();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(s.undoStack()->count(), 2);
    s.undo();
    QCOMPARE(s.count(), 1u);
    // One of the two adds is still in place, so the archive still counts as modified.
    QVERIFY(s.isModified());
    QVERIFY(!s.isEmpty());
    s.redo();
    QCOMPARE(s.count(), 2u);
}

void TestSprites::insertPositions()
{
    QSprites s(nullptr, 0, false);
    addSprite(s, 1, 0);
    addSprite(s, 2, 0);
    QSignalSpy inserted(&s, &QAbstractItemModel::rowsInserted);
    QSprite *middle = s.insert(1);
    QCOMPARE(s.at(1), middle);
    // Argument 1 of rowsInserted is the first new row.
    QCOMPARE(inserted.last().at(1).toInt(), 1);
    QSprite *last = s.insert(3); // the count: appends
    QCOMPARE(s.at(3), last);
    // A position past the end is brought back to the end and not refused, unlike in remove() and
    // move().
    QSprite *far = s.insert(1000);
    QCOMPARE(s.at(4), far);
    // Inserted sprites start with the numbers 0,0: one went between the two named sprites and two
    // came after them.
    QCOMPARE(numbers(s), QStringList({"1,0", "0,0", "2,0", "0,0", "0,0"}));
}

void TestSprites::moveReordersAndRecords()
{
    QSprites s(nullptr, 0, false);
    addSprite(s, 1, 0);
    addSprite(s, 2, 0);
    addSprite(s, 3, 0);
    // With the stack empty, the undo below can only take back the move.
    s.undoStack()->clear();
    QSignalSpy moved(&s, &QAbstractItemModel::rowsMoved);
    // The second argument is the row the sprite ends up at: moving 0 to 2 turns 1, 2, 3 into 2, 3,
    // 1.
    s.move(0, 2);
    QCOMPARE(numbers(s), QStringList({"2,0", "3,0", "1,0"}));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.last().at(4).toInt(), 3); // announced before row to + 1
    s.undo();
    QCOMPARE(numbers(s), QStringList({"1,0", "2,0", "3,0"}));
    s.move(2, 0);
    QCOMPARE(numbers(s), QStringList({"3,0", "1,0", "2,0"}));
    // Moving up needs no such shift, so the announced row is the target itself.
    QCOMPARE(moved.last().at(4).toInt(), 0);
}

void TestSprites::duplicateSharesTheImage()
{
    QSprites s(nullptr, 0, false);
    // Start values ten apart keep the five images different, so none is shared before the
    // duplicate.
    for (int i = 0; i < 5; ++i)
        addSprite(s, uint(i), 0, indexedImage(2, 2, i * 10));
    QSpritePalette *pal = s.addPalette(rampColours(0), NewPalette, 0, 0);
    s.at(3)->setInfo(QSubItem(7, 8), QPoint(3, 4), pal, DecompressOnLoad);
    s.undoStack()->clear();

    // The copy goes in directly behind its original, at 4, and pushes the old sprite 4 to 5.
    s.at(3)->duplicate();
    QCOMPARE(s.count(), 6u);
    QSprite *copy = s.at(4);
    QVERIFY(copy->imageIsShared());
    QVERIFY(s.at(3)->imageIsShared());
    // Both sprites point at one record; the pixels are not copied.
    QCOMPARE(copy->imageRecord(), s.at(3)->imageRecord());
    QCOMPARE(copy->subItem(), QSubItem(7, 8));
    QCOMPARE(copy->offset(), QPoint(3, 4));
    QCOMPARE(copy->palette(), pal);
    QCOMPARE(copy->flags(), ushort(DecompressOnLoad));
    // Inserting the copy and filling in its fields make a single undo step.
    QCOMPARE(s.undoStack()->count(), 1);
}

// Positions outside the archive must leave no trace: no undo step, no modified mark and no crash.
// Lookups answer with null or -1.
void TestSprites::outOfRangePositionsDoNothing()
{
    QSprites s(nullptr, 0, false);
    addSprite(s, 1, 1);
    addSprite(s, 1, 2);
    s.addPalette(rampColours(0), NewPalette, 1, 1);
    s.undoStack()->clear();
    s.setModified(false);

    QCOMPARE(s.at(2), nullptr);
    QCOMPARE(s.paletteAt(1), nullptr);
    s.remove(2);
    // With two sprites the last valid position is 1, so both a target of 2 and a source of 5 are
    // refused. Moving a row onto itself counts as nothing to do.
    s.move(0, 2);
    s.move(5, 0);
    s.move(1, 1);
    s.removePalette(1);
    s.paletteModel()->move(0, 3);
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());

    // The first argument is where the search starts. A start below 0 or past the end finds
    // nothing, even though the sprite exists at position 1.
    QCOMPARE(s.find(-1, 1, 2), -1);
    QCOMPARE(s.find(5, 1, 2), -1);
    QCOMPARE(s.find(0, 1, 2), 1);
    QCOMPARE(s.find(2, 1, 2), -1);
    QCOMPARE(s.findPalette(-3, 1, 1), -1);
    QCOMPARE(s.findPalette(0, 1, 1), 0);
    // The second argument is a position to leave out. 99 leaves out none, so the palette is found;
    // 0 leaves out the only match.
    QCOMPARE(s.findPaletteByColors(rampColours(0), 99), s.paletteAt(0));
    QCOMPARE(s.findPaletteByColors(rampColours(0), 0), nullptr);

    s.setCurrentIndex(1);
    QCOMPARE(s.currentIndex(), 1u);
    // An invalid position keeps the earlier one and does not fall back to 0.
    s.setCurrentIndex(2);
    QCOMPARE(s.currentIndex(), 1u);

    // A palette of another archive would dangle once that archive removes it.
    QSprites other(nullptr, 0, false);
    QSpritePalette *foreign = other.addPalette(rampColours(1), NewPalette, 0, 0);
    // The refusal is silent: the sprite keeps no palette and no step is recorded.
    s.at(0)->setPalette(foreign);
    QCOMPARE(s.at(0)->palette(), nullptr);
    QCOMPARE(s.undoStack()->count(), 0);
}

// Every setter notifies and records a step, but a row is refreshed only when the numbers it
// displays change.
void TestSprites::settersNotifyAndRefreshRows()
{
    QSprites s(nullptr, 0, false);
    QSprite *sprite = addSprite(s, 1, 1);
    QSpritePalette *pal = s.addPalette(rampColours(0), NewPalette, 0, 0);
    s.undoStack()->clear();
    QSignalSpy changed(&s, &QSprites::changed);
    QSignalSpy rows(&s, &QAbstractItemModel::dataChanged);
    QSignalSpy paletteRows(s.paletteModel(), &QAbstractItemModel::dataChanged);

    sprite->setItemGroup(5);
    sprite->setItemIndex(6);
    sprite->setSubItem(QSubItem(7, 8));
    QCOMPARE(rows.count(), 3);
    QCOMPARE(rows.last().at(0).value<QModelIndex>().row(), 0);
    sprite->setOffsetX(-2);
    sprite->setOffsetY(9);
    sprite->setOffset(QPoint(1, 2));
    sprite->setPalette(pal);
    sprite->setFlag(DecompressOnLoad, true);
    // Still three: offsets, palette and flags do not appear in the row text.
    QCOMPARE(rows.count(), 3);
    // Three number setters, three offset setters, the palette and the flag make eight changes and
    // eight steps.
    QCOMPARE(changed.count(), 8);
    QCOMPARE(s.undoStack()->count(), 8);
    QCOMPARE(sprite->offset(), QPoint(1, 2));
    QVERIFY(sprite->flag(DecompressOnLoad));
    sprite->setFlag(DecompressOnLoad, false);
    QCOMPARE(sprite->flags(), ushort(0));
    // Sets four fields in one step and refreshes the row once, since the numbers are among them.
    sprite->setInfo(QSubItem(9, 9), QPoint(3, 3), nullptr, 1);
    QCOMPARE(rows.count(), 4);
    QCOMPARE(s.data(s.index(0), Qt::DisplayRole).toString(), QStringLiteral("9, 9"));
    QVERIFY(!s.data(s.index(0), Qt::EditRole).isValid());
    // There is only one row, so this index is invalid and yields no data.
    QVERIFY(!s.data(s.index(3), Qt::DisplayRole).isValid());

    pal->setItemGroup(1);
    pal->setItemIndex(2);
    pal->setSubItem(QSubItem(3, 4));
    pal->setColorCount(32);
    // The colour count is not part of the row text, so only the three number setters refresh the
    // row.
    QCOMPARE(paletteRows.count(), 3);
    QCOMPARE(s.paletteModel()->data(s.paletteModel()->index(0), Qt::DisplayRole).toString(),
             QStringLiteral("3, 4"));
    // Eight steps from above, then the flag cleared, setInfo() and four palette setters: 8 + 1 + 1
    // + 4 = 14.
    QCOMPARE(s.undoStack()->count(), 14);
}

// Inside a macro the changed signal is held back and the steps are gathered, so a larger operation
// is announced and undone as one.
void TestSprites::macroDefersNotification()
{
    QSprites s(nullptr, 0, false);
    QSprite *sprite = addSprite(s, 1, 1);
    s.undoStack()->clear();
    QSignalSpy changed(&s, &QSprites::changed);
    QSignalSpy rows(&s, &QAbstractItemModel::dataChanged);

    s.beginMacro();
    QVERIFY(s.isMacroOpen());
    sprite->setItemGroup(5);
    s.add();
    QCOMPARE(changed.count(), 0);
    // Row updates are not held back, because attached views must match the data at any moment.
    QCOMPARE(rows.count(), 1);
    s.endMacro();
    // Two changes, one signal, sent when the macro closes.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!s.isMacroOpen());
    QCOMPARE(s.undoStack()->count(), 1);
    // Takes back both the new number and the added sprite.
    s.undo();
    QCOMPARE(numbers(s), QStringList({"1,1"}));
}

void TestSprites::listModelsStayConsistent()
{
    QSprites s(nullptr, 0, false);
    // The testers listen to the models' signals and check the model contract at each, so most of
    // this test needs no checks of its own.
    QAbstractItemModelTester spriteTester(&s, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester paletteTester(s.paletteModel(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Groups are added in falling order, 3 down to 0, so that both autoOrganize() calls have rows
    // to move.
    for (int i = 0; i < 4; ++i) {
        addSprite(s, uint(3 - i), 0, indexedImage(1, 1, i));
        s.addPalette(rampColours(i), NewPalette, uint(3 - i), 0);
    }
    s.insert(2);
    s.move(0, 3);
    s.move(3, 1);
    s.remove(1);
    s.autoOrganize();
    s.paletteModel()->autoOrganize();
    s.paletteModel()->remove(0);
    s.insertPalette(1, rampColours(9), NewPalette, 0, -1);
    s.removeDuplicatePalettes();
    s.removeUnusedPalettes();
    // Undoing it all runs every operation backwards, so the reverse row signals are checked as
    // well.
    while (s.undoStack()->canUndo())
        s.undo();
    // Palettes are cleared separately because clear() leaves them in place.
    s.clearPalettes();
    s.clear();
    QCOMPARE(s.rowCount(), 0);
    QCOMPARE(s.paletteModel()->rowCount(), 0);
}

void TestSprites::imagesShareEqualPixels()
{
    QSprites s(nullptr, 0, false);
    QSprite *a = addSprite(s, 0, 0, indexedImage(3, 2, 0));
    QSprite *b = addSprite(s, 0, 1, indexedImage(3, 2, 0));
    // Equal pixels lead to one record, and the store holds a single entry for both sprites.
    QCOMPARE(a->imageRecord(), b->imageRecord());
    QCOMPARE(s.store()->entries().size(), 1);
    QCOMPARE(a->imageProperties().width, quint16(3));
    QCOMPARE(a->imageProperties().format, quint32(QImage::Format_Indexed8));

    // NoShare moves only b to a new record; a keeps its pixels and is then the sole holder of the
    // old one.
    b->setImage(indexedImage(3, 2, 5), NoShare, false, Ignore, QSubItem());
    QVERIFY(a->imageRecord() != b->imageRecord());
    QCOMPARE(pixelBytes(a->image(0)), pixelBytes(indexedImage(3, 2, 0)));
    QVERIFY(!a->imageIsShared());

    // Formats other than the three sprite formats arrive as RGB32.
    QImage rgb888(2, 2, QImage::Format_RGB888);
    rgb888.fill(Qt::red);
    b->setImage(rgb888, Share, false, Ignore, QSubItem());
    QCOMPARE(b->imageProperties().format, quint32(QImage::Format_RGB32));
    QCOMPARE(b->image(Default).pixel(1, 1), qRgb(255, 0, 0));
    // Sprite a is still indexed although b no longer is: one such sprite is enough.
    QVERIFY(s.hasIndexedSprite());

    // Blank images of other sizes or formats have the same rows but are not
    // the same image.
    QImage wide(8, 2, QImage::Format_Indexed8);
    wide.fill(0);
    QImage square(4, 4, QImage::Format_Indexed8);
    square.fill(0);
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(0);
    // All three blanks hold 16 zero bytes: 8 x 2, 4 x 4, and 2 x 2 at four bytes a pixel. Size and
    // format therefore have to take part in the comparison.
    QSprite *c = addSprite(s, 0, 2, wide);
    QSprite *d = addSprite(s, 0, 3, square);
    QSprite *e = addSprite(s, 0, 4, rgb);
    QVERIFY(c->imageRecord() != d->imageRecord());
    QVERIFY(d->imageRecord() != e->imageRecord());
    QCOMPARE(d->image(0).size(), QSize(4, 4));
    QCOMPARE(e->image(0).format(), QImage::Format_RGB32);
    addSprite(s, 0, 5, square);
    QCOMPARE(s.at(5)->imageRecord(), d->imageRecord());

    // A null image detaches the sprite from its record; the properties then read as zero and no
    // image comes back.
    b->setImage(QImage(), Share, false, Ignore, QSubItem());
    QCOMPARE(b->imageRecord(), nullptr);
    QCOMPARE(b->imageProperties().width, quint16(0));
    QVERIFY(b->image(Default).isNull());
}

// kept is what the receiver leaves in the offered list. Sprite 1 is the one being set, so it ends
// with the new image in every row.
void TestSprites::askToShareOffersTheOtherHolders_data()
{
    QTest::addColumn<QList<uint>>("kept");
    QTest::addColumn<QStringList>("images"); // which of the two images each sprite ends with
    QTest::newRow("all follow") << QList<uint>{0, 2} << QStringList({"new", "new", "new"});
    QTest::newRow("none follow") << QList<uint>{} << QStringList({"old", "new", "old"});
    QTest::newRow("one follows") << QList<uint>{2} << QStringList({"old", "new", "new"});
}

void TestSprites::askToShareOffersTheOtherHolders()
{
    QFETCH(QList<uint>, kept);
    QFETCH(QStringList, images);
    QSprites s(nullptr, 0, false);
    const QImage oldImage = indexedImage(2, 2, 1);
    const QImage newImage = indexedImage(2, 2, 9);
    for (int i = 0; i < 3; ++i)
        addSprite(s, 0, uint(i), oldImage);
    QList<uint> offered;
    // The receiver answers by changing the list in place, which works because the slot runs
    // directly within the emitting call.
    connect(&s, &QSprites::dataSharing, this, [&](QList<uint> &positions) {
        offered = positions;
        positions = kept;
    });
    s.at(1)->setImage(newImage, AskToShare, false, Ignore, QSubItem());
    // Only the other holders are offered, not the sprite being set.
    QCOMPARE(offered, QList<uint>({0, 2}));
    for (int i = 0; i < 3; ++i) {
        const QImage expected = images.at(i) == QLatin1String("new") ? newImage : oldImage;
        // The first pixel is enough to tell the images apart, as they were made from the start
        // values 1 and 9.
        QCOMPARE(s.at(uint(i))->image(0).constScanLine(0)[0], expected.constScanLine(0)[0]);
    }

    // Without a receiver the list stays as sent: every holder takes the image.
    QSprites t(nullptr, 0, false);
    for (int i = 0; i < 2; ++i)
        addSprite(t, 0, uint(i), oldImage);
    t.at(0)->setImage(newImage, AskToShare, false, Ignore, QSubItem());
    QCOMPARE(t.at(1)->imageRecord(), t.at(0)->imageRecord());
    QCOMPARE(t.at(1)->image(0).constScanLine(0)[0], newImage.constScanLine(0)[0]);
}

void TestSprites::reversedImage()
{
    QSprites s(nullptr, 0, false);
    QImage image = indexedImage(2, 1, 0); // pixels 0 and 1
    QSprite *sprite = addSprite(s, 0, 0);
    // The true asks for reversed indexes: i is stored as 255 - i, so 0 and 1 become 255 and 254.
    sprite->setImage(image, Share, true, Ignore, QSubItem());
    const QImage stored = sprite->image(0);
    QCOMPARE(int(stored.constScanLine(0)[0]), 255);
    QCOMPARE(int(stored.constScanLine(0)[1]), 254);
}

void TestSprites::imageColourTables()
{
    QSprites s(nullptr, 0, false);
    QSprite *indexed = addSprite(s, 0, 0, indexedImage(2, 2, 0));
    QSprite *trueColour = addSprite(s, 0, 1, trueColourImage(2, 2, qRgba(1, 2, 3, 4)));
    // Without a palette, Default still supplies a full table of 256 zero entries, whereas mode 0
    // returns the image with no table.
    QCOMPARE(indexed->image(Default).colorTable(), QVector<QRgb>(256, 0));
    QVERIFY(indexed->image(0).colorTable().isEmpty());
    QSpritePalette *pal = s.addPalette(rampColours(3), NewPalette, 1, 1);
    indexed->setPalette(pal);
    QCOMPARE(indexed->image(Default).colorTable(), pal->colors());
    QCOMPARE(indexed->image(Default).colorTable().size(), 256);
    trueColour->setPalette(pal);
    // Colour tables belong to indexed images, so a palette on a true colour sprite changes none of
    // the three modes.
    for (int mode : {0, int(Default), int(Remapped)})
        QVERIFY(trueColour->image(mode).colorTable().isEmpty());
}

void TestSprites::remappedImage()
{
    QSprites s(nullptr, 0, false);
    QSprite *sprite = addSprite(s, 0, 0, indexedImage(2, 2, 0));
    QSpritePalette *own = s.addPalette(rampColours(1), NewPalette, 1, 1);
    sprite->setPalette(own);
    s.remapModel()->addRemap();
    // Sends palette 1,1 to 1,2. The rule may be set before the target exists.
    s.remapModel()->setRemap(0, QSubItem(1, 1), QSubItem(1, 2));
    // As long as the target is missing, the sprite's own palette is used.
    QCOMPARE(sprite->image(Remapped).colorTable(), own->colors()); // no palette 1,2 yet
    QSpritePalette *target = s.addPalette(rampColours(2), NewPalette, 1, 2);
    QCOMPARE(sprite->image(Remapped).colorTable(), target->colors());
    // The remap affects the Remapped mode alone.
    QCOMPARE(sprite->image(Default).colorTable(), own->colors());
}

void TestSprites::paletteColourSharing()
{
    // Queued answers are handed out to questions and each question is kept in shown, so the test
    // can also prove that none was asked.
    ScriptedPrompt prompt;
    QSprites s(nullptr, 0, false);
    QSpritePalette *a = s.addPalette(rampColours(1), NewPalette, 0, 0);
    QSpritePalette *b = s.addPalette(rampColours(2), NewPalette, 0, 1);
    QSpritePalette *c = s.addPalette(rampColours(3), NewPalette, 0, 2);
    QVERIFY(!b->colorsAreShared());

    // Equal colours join one record whatever the mode but NoShare.
    b->setColors(rampColours(1), AskToShare);
    QCOMPARE(b->colorRecord(), a->colorRecord());
    c->setColors(rampColours(1), NoShare);
    QVERIFY(c->colorRecord() != a->colorRecord());
    c->setColors(rampColours(1), Share);
    QCOMPARE(c->colorRecord(), a->colorRecord());
    // All three palettes now hold the one record, and no question was needed because no other
    // palette's colours changed.
    QCOMPARE(a->colorRecord()->refCount, 3);
    QCOMPARE(prompt.shown.size(), 0);

    // New colours on a shared record: Share writes through, No leaves.
    prompt.answers << QUserPrompt::No;
    c->setColors(rampColours(7), AskToShare);
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.first().text,
             QStringLiteral("Do you want to use this colors in all other instances of this palette?"));
    QCOMPARE(*c->colorData(), rampColours(7));
    QCOMPARE(*a->colorData(), rampColours(1));
    QCOMPARE(a->colorRecord()->refCount, 2);
    // Share writes into the record a and b hold together, so b changes along with a.
    a->setColors(rampColours(8), Share);
    QCOMPARE(*b->colorData(), rampColours(8));

    QVector<QRgb> table{qRgba(1, 2, 3, 4)};
    // A table shorter than 256 is filled up with opaque black; the one given entry keeps its alpha
    // of 4.
    c->setColors(table, NoShare);
    QCOMPARE(c->colors().size(), 256);
    QCOMPARE(c->colors().at(0), qRgba(1, 2, 3, 4));
    QCOMPARE(c->colors().at(1), qRgba(0, 0, 0, 255));
}

void TestSprites::paletteColourCountLimit()
{
    QSprites s(nullptr, 0, false);
    QSpritePalette *p = s.addPalette(rampColours(0), NewPalette, 0, 0);
    // A palette has 256 entries, so a larger count is cut to that.
    p->setColorCount(300);
    QCOMPARE(p->colorCount(), ushort(256));
    p->setColorCount(32);
    QCOMPARE(p->colorCount(), ushort(32));
}

void TestSprites::paletteFiles()
{
    QTemporaryDir dir;
    QSprites s(nullptr, 0, false);
    QSpritePalette *source = s.addPalette(rampColours(5), NewPalette, 0, 0);
    QSpritePalette *target = s.addPalette(rampColours(6), NewPalette, 0, 1);
    const QString path = dir.filePath(QStringLiteral("a.act"));
    QVERIFY(source->toFile(path));
    // 256 colours at three bytes each make 768 bytes; alpha is not stored.
    QCOMPARE(QFileInfo(path).size(), 768);
    QVERIFY(target->fromFile(path));
    QCOMPARE(*target->colorData(), rampColours(5));

    s.undoStack()->clear();
    s.setModified(false);
    // A failed read returns false and leaves the colours alone, yet it does add one undo step and
    // mark the archive modified.
    QVERIFY(!target->fromFile(dir.filePath(QStringLiteral("missing.act"))));
    QCOMPARE(s.undoStack()->count(), 1);
    QVERIFY(s.isModified());
    QCOMPARE(*target->colorData(), rampColours(5));
}

void TestSprites::foldPixelIndexes_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("folded");

    // Colours 0..31 distinct; 32 repeats colour 0 (the transparent one), 33
    // repeats colour 5, 34 has a colour of its own; the table holds 40 colours.
    QTest::newRow("below count") << 31 << 31;
    QTest::newRow("at count") << 32 << 0;
    QTest::newRow("repeated colour") << 33 << 5;
    QTest::newRow("own colour") << 34 << 34;
    QTest::newRow("outside the colours") << 200 << 0;
}

void TestSprites::foldPixelIndexes()
{
    QFETCH(int, value);
    QFETCH(int, folded);
    QVector<QRgb> colours;
    for (int i = 0; i < 32; ++i)
        colours << qRgb(i, i, i);
    // Entries 32 to 34 are the three cases of the data rows: a repeat of colour 0, a repeat of
    // colour 5, and a red found nowhere else.
    colours << colours.at(0) << colours.at(5) << qRgb(200, 0, 0);
    // Blues from 235 to 239 fill entries 35 to 39 without repeating any earlier colour.
    while (colours.size() < 40)
        colours << qRgb(0, 0, 200 + colours.size());

    QImage image(3, 1, QImage::Format_Indexed8);
    image.scanLine(0)[0] = 1;
    image.scanLine(0)[1] = uchar(value);
    image.scanLine(0)[2] = 1;
    // The result tells that a pixel at or above the count was met, not that one was altered: 34
    // returns true although it stays 34.
    QCOMPARE(QSprites::foldPixelIndexes(image, 32, colours), value >= 32);
    QCOMPARE(int(image.constScanLine(0)[1]), folded);
    // Pixels below the count are left alone.
    QCOMPARE(int(image.constScanLine(0)[0]), 1);

    QImage full = image;
    // With a count of 256 no 8 bit index can lie outside, so there is nothing to fold; an image
    // that is not indexed is refused likewise.
    QVERIFY(!QSprites::foldPixelIndexes(full, 256, colours));
    QImage rgb(1, 1, QImage::Format_RGB32);
    QVERIFY(!QSprites::foldPixelIndexes(rgb, 32, colours));
}

// A jump lands on the first row of the neighbouring group. Backwards it stops at 0, while forwards
// from the last group it wraps to 0. From row 3 of 1, 1, 2, 2, 2, 3 the jumps lead to 0 and 5.
void TestSprites::groupJumps_data()
{
    QTest::addColumn<QList<uint>>("groups");
    QTest::addColumn<int>("position");
    QTest::addColumn<uint>("previous");
    QTest::addColumn<uint>("next");
    const QList<uint> groups{1, 1, 2, 2, 2, 3};
    QTest::newRow("first") << groups << 0 << 0u << 2u;
    QTest::newRow("second") << groups << 1 << 0u << 2u;
    QTest::newRow("middle of a group") << groups << 3 << 0u << 5u;
    QTest::newRow("last") << groups << 5 << 2u << 0u;
    QTest::newRow("one group") << QList<uint>{4, 4, 4} << 2 << 0u << 0u;
    QTest::newRow("run back to the start") << QList<uint>{7, 7, 8, 9} << 3 << 2u << 0u;
}

void TestSprites::groupJumps()
{
    QFETCH(QList<uint>, groups);
    QFETCH(int, position);
    QFETCH(uint, previous);
    QFETCH(uint, next);
    QSprites s(nullptr, 0, false);
    // Palettes receive the same groups as the sprites, so each data row checks both kinds of item.
    for (uint g : groups) {
        addSprite(s, g, 0);
        s.addPalette(rampColours(int(g)), NewPalette, g, 0);
    }
    QCOMPARE(s.at(uint(position))->previousGroupIndex(), previous);
    QCOMPARE(s.at(uint(position))->nextGroupIndex(), next);
    QCOMPARE(s.paletteAt(uint(position))->previousGroupIndex(), previous);
    QCOMPARE(s.paletteAt(uint(position))->nextGroupIndex(), next);
}

void TestSprites::saveImageLinesUpGroup()
{
    QTemporaryDir dir;
    QSprites s(nullptr, 0, false);
    QSprite *a = addSprite(s, 3, 0, trueColourImage(4, 6, qRgb(255, 0, 0)));
    a->setOffset(QPoint(1, 5));
    QSprite *b = addSprite(s, 3, 1, trueColourImage(2, 2, qRgb(0, 255, 0)));
    b->setOffset(QPoint(2, 1));
    QPoint maxAxis, maxExtent;
    // Takes the largest axis and the largest distance from axis to far edge. The 4 x 6 image with
    // axis 1,5 reaches 3,1 and the 2 x 2 one with axis 2,1 reaches 0,1, giving an axis of 2,5 and
    // an extent of 3,1.
    s.groupBounds(false, 3, 0, 1, maxAxis, maxExtent);
    QCOMPARE(maxAxis, QPoint(2, 5));
    QCOMPARE(maxExtent, QPoint(3, 1));

    const QString path = dir.filePath(QStringLiteral("b.png"));
    QVERIFY(b->saveImage(path, maxAxis, maxExtent));
    const QImage saved(path);
    // The canvas is axis plus extent, 2 + 3 by 5 + 1, so images of a group saved with the same
    // bounds line up.
    QCOMPARE(saved.size(), QSize(5, 6));
    QCOMPARE(saved.pixel(0, 4), qRgb(0, 255, 0)); // axis at 2,5: image at column 0, row 4
    // Canvas outside the image stays transparent.
    QCOMPARE(qAlpha(saved.pixel(4, 0)), 0);

    // Bounds that do not hold the image are clipped, not overrun.
    QVERIFY(a->saveImage(dir.filePath(QStringLiteral("a.png")), QPoint(0, 0), QPoint(1, 1)));
    // A sprite without an image has nothing to save and returns false.
    QVERIFY(!addSprite(s, 3, 2)->saveImage(dir.filePath(QStringLiteral("c.png")), maxAxis, maxExtent));
}

void TestSprites::copyToClipboard()
{
    QSprites s(nullptr, 0, false);
    QSprite *sprite = addSprite(s, 12, 34, indexedImage(2, 2, 1));
    sprite->setInfo(QSubItem(12, 34), QPoint(-5, 6), nullptr, 1);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Emptied first, so that an image left from earlier cannot pass for the copy.
    clipboard->clear();

    s.setCurrentIndex(0);
    s.copy();
    const QImage copied = clipboard->image();
    QVERIFY(!copied.isNull());
    QCOMPARE(copied.size(), QSize(2, 2));
    // Numbers, axis and flags travel as text entries of the image, with the sign of a negative
    // axis kept.
    QCOMPARE(copied.text(QStringLiteral("group")), QStringLiteral("12"));
    QCOMPARE(copied.text(QStringLiteral("index")), QStringLiteral("34"));
    QCOMPARE(copied.text(QStringLiteral("xaxis")), QStringLiteral("-5"));
    QCOMPARE(copied.text(QStringLiteral("yaxis")), QStringLiteral("6"));
    QCOMPARE(copied.text(QStringLiteral("flags")), QStringLiteral("1"));

    clipboard->clear();
    s.remove(0);
    s.copy(); // the current position is past the end now
    // Copying without a sprite at the current position leaves the clipboard as it was.
    QVERIFY(clipboard->image().isNull());
}

void TestSprites::clearKeepsPalettes()
{
    QSprites s(nullptr, 0, false);
    addSprite(s, 1, 1, indexedImage(2, 2, 1));
    s.addPalette(rampColours(0), NewPalette, 1, 1);
    s.setFileName(QStringLiteral("/tmp/x.sff"));
    s.setVersion(QSprites::Version101);
    QSignalSpy changed(&s, &QSprites::changed);
    // Drops the sprites with their images, the undo history, the file name and the modified mark.
    // Palettes and version remain, and the whole is announced by a single signal.
    s.clear();
    QCOMPARE(s.count(), 0u);
    QCOMPARE(s.paletteCount(), 1u);
    QVERIFY(s.store()->entries().isEmpty());
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());
    QVERIFY(s.fileName().isEmpty());
    QCOMPARE(s.version(), uint(QSprites::Version101));
    QCOMPARE(changed.count(), 1);
}

void TestSprites::confirmDiscard()
{
    ScriptedPrompt prompt;
    QSprites s(nullptr, 0, false);
    // An unmodified archive may be discarded without a question.
    QVERIFY(s.confirmDiscard());
    QCOMPARE(prompt.shown.size(), 0);
    s.add();
    // No answer was queued, so the prompt falls back to the default, which keeps the changes.
    QVERIFY(!s.confirmDiscard()); // the default answer is No
    QCOMPARE(prompt.shown.last().title, QStringLiteral("Discard changes"));
    QCOMPARE(prompt.shown.last().text,
             QStringLiteral("Do you really want to discard the changes made in the sprites and/or palettes?"));
    prompt.answers << QUserPrompt::Yes;
    QVERIFY(s.confirmDiscard());
}

void TestSprites::remapTable()
{
    // No model tester here: the table answers the root's flags with
    // "enabled" and announces removals with invalid indexes, as its views expect.
    QRemapModel remap;
    remap.addRemap();
    remap.setRemap(0, QSubItem(2, 0), QSubItem(3, 0));
    // The new row takes position 0 and pushes the filled one to 1, where its destination group 3
    // is read below.
    remap.insertRemap(0);
    QCOMPARE(remap.rowCount(), 2);
    QCOMPARE(remap.columnCount(), 4);
    // A new row starts with source group 1 and not 0.
    QCOMPARE(remap.data(remap.index(0, 0)).toUInt(), 1u);
    QCOMPARE(remap.data(remap.index(1, 2), Qt::EditRole).toUInt(), 3u);
    remap.insertRemap(5); // past the end: refused
    QCOMPARE(remap.rowCount(), 2);
    // A row that does not exist is ignored.
    remap.setRemap(9, QSubItem(), QSubItem());

    QSubItem destination;
    // The return value says whether a row matched; the destination comes back through the second
    // argument and counts only when it is true.
    QVERIFY(remap.remap(QSubItem(2, 0), destination));
    QCOMPARE(destination, QSubItem(3, 0));
    remap.addRemap();
    remap.setRemap(2, QSubItem(2, 0), QSubItem(4, 0));
    QVERIFY(remap.remap(QSubItem(2, 0), destination));
    QCOMPARE(destination, QSubItem(3, 0)); // the first row wins
    QVERIFY(!remap.remap(QSubItem(8, 8), destination));

    QSignalSpy changed(&remap, &QAbstractItemModel::dataChanged);
    QVERIFY(remap.setData(remap.index(0, 3), 7, Qt::EditRole));
    QCOMPARE(remap.data(remap.index(0, 3)).toUInt(), 7u);
    // Only the edit role is accepted, so this call changes nothing and sends no signal: the count
    // below stays at 1.
    QVERIFY(!remap.setData(remap.index(0, 3), 8, Qt::DisplayRole));
    QCOMPARE(changed.count(), 1);

    QCOMPARE(remap.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Src Grp"));
    // The titles are the same for either orientation, and a column past the four has none.
    QCOMPARE(remap.headerData(3, Qt::Vertical).toString(), QStringLiteral("Dst Num"));
    QVERIFY(!remap.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(remap.flags(remap.index(0, 0)) & Qt::ItemIsEditable);
    QCOMPARE(remap.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsEnabled));

    // There is no row 7, so of the three rows only the second call takes one away.
    remap.removeRemap(7);
    remap.removeRemap(0);
    QCOMPARE(remap.rowCount(), 2);
    remap.clear();
    QCOMPARE(remap.rowCount(), 0);
    // Clearing a table that is already empty must work as well.
    remap.clear();
}

QTEST_MAIN(TestSprites)
#include "tst_sprites.moc"
