// Image operations of the sprite model: setting an image under the share and
// palette modes, cropping, splitting, pasting and the checks before a save.
#include "qmodelstartup.h"
#include "imaging/spritecodecs.h"
#include "imaging/qrgbpalette.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"
#include "scriptedprompt.h"

#include <memory>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <cstring>

namespace {

// The data rows below name these 1.01, 2.00 and 2.01. They go to setVersion() and canSave() as
// they are.
constexpr uint V101 = 0x01000100;
constexpr uint V200 = 0x02000000;
constexpr uint V201 = 0x02000100;

// Green equals the entry number, so the 256 colours all differ and a colour points back to exactly
// one index. The shift moves red alone: table(40).at(7) is (47, 7, 248), while table(0).at(7) is
// (7, 7, 248). Tests use different shifts to get palettes that can't be taken for one another.
QVector<QRgb> table(int shift)
{
    QVector<QRgb> t;
    for (int i = 0; i < 256; ++i)
        t.append(qRgb((i + shift) & 0xFF, i, 255 - i));
    return t;
}

// Pixel (x, y) is seed + x + y * width.
QImage indexed(int width, int height, int seed, int shift = 0)
{
    // This constructor leaves the pixel memory unset, and the loops write just the visible pixels.
    // A width that isn't a multiple of 4 therefore leaves arbitrary fill bytes at the end of a
    // line, so compare through rows() and not through raw bits. Values wrap at 256 by the cast;
    // indexed(3, 3, 1) holds 1 to 9.
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(table(shift));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(seed + x + y * width);
    return image;
}

// Gives the expected side of a comparison with storedRows(). Neither the colour table nor the size
// shows in the result: paste() compares images of different shifts, and an 8 x 1 image gives the
// same bytes as a 4 x 2 one. Tests where these matter have to check them separately.
QByteArray rows(const QImage &image)
{
    return imagePixelRows(image);
}

// A sprite without a record gives an empty array, so a comparison with real pixels fails instead
// of reading through a null pointer.
QByteArray storedRows(const QSprite *sprite)
{
    return sprite->imageRecord() ? sprite->imageRecord()->bytes(false) : QByteArray();
}

// An image of size w x h whose content is a block of index 5 at (x, y) of size bw x bh.
QImage block(int w, int h, int x, int y, int bw, int bh)
{
    // Nothing clips the block: x + bw and y + bh must stay within w and h. A block of size 0 is
    // allowed and leaves the whole image at index 0.
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable(table(0));
    // Needed because a new QImage holds arbitrary bytes; without it the area around the block
    // would not be a uniform index 0 and the crop results would vary.
    image.fill(0);
    for (int r = y; r < y + bh; ++r)
        for (int c = x; c < x + bw; ++c)
            image.scanLine(r)[c] = 5;
    return image;
}

// Sprites made without undo steps: a clean history for each test.
QSprite *addSprite(QSprites &sprites, uint group, uint index, const QImage &image, QSpritePalette *palette = nullptr,
                   QPoint axis = QPoint())
{
    // Recording is off until this object goes out of scope at the end of the function, so it also
    // covers setInfoDirect() and setImage().
    QSprites::SuspendUndo suspend(&sprites);
    QSprite *sprite = sprites.add();
    sprite->setInfoDirect({palette, group, index, axis.x(), axis.y(), 0});
    // NoShare gives the sprite a record of its own even if another sprite holds equal pixels.
    // Tests that need a shared record call setImage() again with Share. Ignore leaves the palette
    // set in the line above.
    sprite->setImage(image, NoShare, false, Ignore, QSubItem());
    return sprite;
}

QSpritePalette *addPalette(QSprites &sprites, uint group, uint index, int shift)
{
    // As in addSprite(), the palette leaves no undo step, so the step counts in the tests cover
    // just the operation under test. The returned pointer is compared later to tell a reused
    // palette from a new one.
    QSprites::SuspendUndo suspend(&sprites);
    QRGBPal colours;
    QRGBPalette::fromColorTable(table(shift), colours);
    return sprites.addPalette(colours, NewPalette, group, int(index));
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot ending in _data
// before the test of the same name, to fill its rows. Each test builds its own QSprites, so no
// archive is carried from one test to the next; the clipboard is the state that outlives a test.
class TestSpriteImage : public QObject
{
    Q_OBJECT
    std::unique_ptr<QModelStartup> m_model;

private slots:
    // Runs once before the first test, and cleanupTestCase() once after the last, so the startup
    // object exists for as long as any test's QSprites does.
    void initTestCase() { m_model = std::make_unique<QModelStartup>(QString()); }
    void cleanupTestCase() { m_model.reset(); }
    void notIndexedWarning_data();
    void notIndexedWarning();
    void ownPaletteReused();
    void adaptAndSwapPalette();
    void equalPixelsShareOneRecord();
    void sameBytesOtherShapeNotShared();
    void sharedRecordReplaced_data();
    void sharedRecordReplaced();
    void nullImageEmptiesSprite();
    void reversedImage();
    void cropMovesEveryHolder();
    void cropWithoutEffect();
    void cropAllOncePerImage();
    void cropAllCancelled();
    void splitRGB();
    void paste();
    void pastesIntoEmptyArchiveKeepTheirOrder();
    void canSave_data();
    void canSave();
    void saveCheckConvertsInPlace();
    void saveCheckRefusesEmptyPalette();
};

void TestSpriteImage::notIndexedWarning_data()
{
    // Column names and types must match the QFETCH lines of the test. The mode travels as int and
    // is cast back to QSpritePaletteMode there.
    QTest::addColumn<uint>("version");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("warnings");
    QTest::newRow("2.00 ignore") << V200 << int(Ignore) << 1;
    QTest::newRow("1.01 own palette") << V101 << int(OwnPalette) << 1;
    // The test asks for palette 9, 9, which it never adds. So this row covers AdaptImage with no
    // target: no warning, yet the image stays RGB32 like in the other rows.
    QTest::newRow("2.00 adapt, palette missing") << V200 << int(AdaptImage) << 0;
    QTest::newRow("2.01 ignore") << V201 << int(Ignore) << 0;
}

void TestSpriteImage::notIndexedWarning()
{
    QFETCH(uint, version);
    QFETCH(int, mode);
    QFETCH(int, warnings);
    // Records the messages shown during the test. It is declared before the archive, so it is
    // destroyed after it.
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    sprites.setVersion(version);
    // This sprite takes position 0 so that the one under test stands at position 1. The message
    // counts from one and must say #2.
    addSprite(sprites, 0, 0, indexed(2, 2, 1));
    QSprite *sprite = addSprite(sprites, 4, 5, indexed(2, 2, 2));
    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(qRgb(1, 2, 3));
    // The sprite's own number is 4, 5 and the palette asked for is 9, 9; the message has to name
    // the first of the two.
    sprite->setImage(rgb, Share, false, QSpritePaletteMode(mode), QSubItem(9, 9));
    QCOMPARE(prompt.count(QStringLiteral("warning")), warnings);
    if (warnings) {
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("Warning!"));
        QCOMPARE(prompt.shown.at(0).text,
                 QStringLiteral("The image to be set to the sprite 4, 5 (#2) isn't color indexed.\nFor the current SFF "
                                "version, the image will be converted to indexed with an optimized palette when you "
                                "save the file."));
    }
    // The image is kept as it came; the save converts it.
    QCOMPARE(sprite->imageProperties().format, quint32(QImage::Format_RGB32));
    QVERIFY(storedRows(sprite) == rows(rgb));
}

// An indexed image with OwnPalette brings a palette built from its colour
// table, colour 0 transparent; the same image again reuses it.
void TestSpriteImage::ownPaletteReused()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    QSpritePalette *old = addPalette(sprites, 3, 0, 90);
    QSprite *first = addSprite(sprites, 0, 0, indexed(2, 2, 7), old);
    QSprite *second = addSprite(sprites, 0, 1, indexed(2, 2, 9), old);
    // Shift 40 matches no palette in the archive, whose one palette has shift 90, so OwnPalette
    // has to add one.
    const QImage image = indexed(3, 3, 1, 40);

    first->setImage(image, Share, false, OwnPalette, QSubItem());
    // The image and the palette it brought are one undo step.
    QCOMPARE(sprites.undoStack()->count(), 1);
    QSpritePalette *own = first->palette();
    QVERIFY(own != old);
    QCOMPARE(sprites.paletteCount(), 2u);
    // The new palette carries group 0, the same as the sprite that brought it.
    QCOMPARE(own->itemGroup(), 0u);
    QCOMPARE(int((*own->colorData())[0].alpha), 0);
    QCOMPARE((*own->colorData())[7].toQRgb(), table(40).at(7));

    // The image's colour table has an opaque colour 0 while the stored palette has a transparent
    // one. Reuse must work despite that difference, or the palette count would rise to 3.
    second->setImage(image, Share, false, OwnPalette, QSubItem());
    QCOMPARE(second->palette(), own);
    QCOMPARE(sprites.paletteCount(), 2u);
    QCOMPARE(second->imageRecord(), first->imageRecord());

    // One undo step each brings back the old image and palette.
    QCOMPARE(sprites.undoStack()->count(), 2);
    sprites.undo();
    QCOMPARE(second->palette(), old);
    QVERIFY(storedRows(second) == rows(indexed(2, 2, 9)));
    // Undoing the first step must also take away the palette it added, which is why the count
    // falls back to 1.
    sprites.undo();
    QCOMPARE(first->palette(), old);
    QCOMPARE(sprites.paletteCount(), 1u);
    QVERIFY(storedRows(first) == rows(indexed(2, 2, 7)));
}

void TestSpriteImage::adaptAndSwapPalette()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    sprites.setVersion(V200);
    QSpritePalette *target = addPalette(sprites, 2, 4, 0);
    QSprite *sprite = addSprite(sprites, 0, 0, indexed(2, 2, 1));

    QImage rgb(2, 1, QImage::Format_RGB32);
    // The colours are taken from the target palette at 17 and 200, that is (17, 17, 238) and (200,
    // 200, 55). Since no two entries are equal, an exact match can give no other indexes.
    rgb.setPixel(0, 0, table(0).at(17));
    rgb.setPixel(1, 0, table(0).at(200));
    // The version is 2.00, where an image that isn't indexed would bring a warning under Ignore.
    // Here it becomes indexed on the way in, so the prompt must stay empty.
    sprite->setImage(rgb, Share, false, AdaptImage, QSubItem(2, 4));
    QCOMPARE(sprite->palette(), target);
    QCOMPARE(sprite->imageProperties().format, quint32(QImage::Format_Indexed8));
    QCOMPARE(int(sprite->image(0).constScanLine(0)[0]), 17);
    QCOMPARE(int(sprite->image(0).constScanLine(0)[1]), 200);
    QCOMPARE(prompt.shown.size(), 0);

    QSprite *other = addSprite(sprites, 0, 1, indexed(2, 2, 3));
    // SwapPalette gives the sprite palette 2, 4 and leaves the pixel indexes 4 to 7 as they came,
    // whereas AdaptImage works out new indexes from the colours.
    other->setImage(indexed(2, 2, 4), Share, false, SwapPalette, QSubItem(2, 4));
    QCOMPARE(other->palette(), target);
    QVERIFY(storedRows(other) == rows(indexed(2, 2, 4)));
}

// Share takes over the record of equal pixels; NoShare later leaves the other alone.
void TestSpriteImage::equalPixelsShareOneRecord()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    QSprite *a = addSprite(sprites, 0, 0, indexed(4, 3, 1));
    QSprite *b = addSprite(sprites, 0, 1, indexed(4, 3, 2));
    b->setImage(indexed(4, 3, 1), Share, false, Ignore, QSubItem());
    QCOMPARE(b->imageRecord(), a->imageRecord());
    QCOMPARE(a->imageRecord()->refCount, 2);
    // The record b held before has lost its last holder and must have left the store, so one entry
    // remains for two sprites.
    QCOMPARE(sprites.store()->entries().size(), 1);

    // b now shares its record with a, so writing the new pixels into that record would change a as
    // well. NoShare has to give b another one.
    b->setImage(indexed(4, 3, 3), NoShare, false, Ignore, QSubItem());
    QVERIFY(b->imageRecord() != a->imageRecord());
    QVERIFY(storedRows(a) == rows(indexed(4, 3, 1)));
    QVERIFY(storedRows(b) == rows(indexed(4, 3, 3)));

    // Rows of 5 pixels end in 3 fill bytes, which are not pixels: an equal
    // image built apart, with other bytes there, is shared all the same.
    QImage first = indexed(5, 3, 7);
    QImage second = indexed(5, 3, 7);
    for (int y = 0; y < 3; ++y) {
        // QImage pads lines to 4 bytes, so 5 pixels take 8 bytes and the fill begins at offset 5
        // of each line. For y = 1 that is bytes 13 to 15.
        std::memset(first.bits() + y * first.bytesPerLine() + 5, 0x21, 3);
        std::memset(second.bits() + y * second.bytesPerLine() + 5, 0xD4, 3);
    }
    QSprite *c = addSprite(sprites, 0, 2, first);
    b->setImage(second, Share, false, Ignore, QSubItem());
    QCOMPARE(b->imageRecord(), c->imageRecord());
    QCOMPARE(c->imageRecord()->refCount, 2);
}

// The same bytes read as another size or format are another image.
void TestSpriteImage::sameBytesOtherShapeNotShared()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    QSprite *wide = addSprite(sprites, 0, 0, indexed(8, 1, 1));
    QImage tall(4, 2, QImage::Format_Indexed8);
    // Widths 8 and 4 are multiples of 4, so neither image has fill bytes and both are 8 bytes in
    // one run. The temporary from image(0) lives until the end of this statement, which keeps the
    // source pointer valid for the copy.
    std::memcpy(tall.bits(), wide->image(0).constBits(), 8);
    QVERIFY(rows(tall) == storedRows(wide));
    // Starts with pixels 50 to 57, so the sprite shares nothing before the image under test is
    // set.
    QSprite *other = addSprite(sprites, 0, 1, indexed(4, 2, 50));
    other->setImage(tall, Share, false, Ignore, QSubItem());
    QVERIFY(other->imageRecord() != wide->imageRecord());
    QCOMPARE(other->imageProperties().width, quint16(4));
    QCOMPARE(other->imageProperties().height, quint16(2));
    QCOMPARE(wide->imageProperties().width, quint16(8));
}

void TestSpriteImage::sharedRecordReplaced_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("receiver"); // -1 none, else how many positions it keeps
    QTest::addColumn<QList<bool>>("changed"); // sprites 1 and 2 show the new image
    QTest::newRow("share: every holder") << int(Share) << -1 << QList<bool>{true, true};
    QTest::newRow("no share: only this one") << int(NoShare) << -1 << QList<bool>{false, false};
    // With receiver -1 the test connects nothing to dataSharing, so the list of positions comes
    // back unchanged and both other holders take the new image.
    QTest::newRow("ask, nobody answers: list as sent") << int(AskToShare) << -1 << QList<bool>{true, true};
    QTest::newRow("ask, list emptied") << int(AskToShare) << 0 << QList<bool>{false, false};
    // mid(0, 1) cuts the positions {1, 2} down to {1}: sprite 1 follows the change and sprite 2
    // keeps the old record.
    QTest::newRow("ask, first kept") << int(AskToShare) << 1 << QList<bool>{true, false};
}

void TestSpriteImage::sharedRecordReplaced()
{
    QFETCH(int, mode);
    QFETCH(int, receiver);
    QFETCH(QList<bool>, changed);
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    QSprite *first = addSprite(sprites, 0, 0, indexed(3, 3, 1), addPalette(sprites, 1, 1, 0));
    {
        // The duplicates land at positions 1 and 2 and hold the same record as the first sprite.
        // They are made without undo steps, so the single step counted at the end is the
        // setImage() call.
        QSprites::SuspendUndo suspend(&sprites);
        first->duplicate();
        first->duplicate();
    }
    QList<QList<uint>> asked;
    if (receiver >= 0) {
        // The list comes by reference, and the sender goes by what the slot leaves in it. This
        // relies on a direct connection, which Qt uses here as both objects live in the same
        // thread.
        connect(&sprites, &QSprites::dataSharing, this, [&](QList<uint> &positions) {
            asked << positions;
            positions = positions.mid(0, receiver);
        });
    }
    const QImage fresh = indexed(3, 3, 100);
    first->setImage(fresh, QSpriteShareMode(mode), false, Ignore, QSubItem());
    if (receiver >= 0)
        QCOMPARE(asked, QList<QList<uint>>({{1u, 2u}}));
    QVERIFY(storedRows(first) == rows(fresh));
    for (int i = 1; i < 3; ++i) {
        // The changed list starts with sprite 1, hence i - 1.
        const QByteArray expected = changed.at(i - 1) ? rows(fresh) : rows(indexed(3, 3, 1));
        QVERIFY2(storedRows(sprites.at(uint(i))) == expected, qPrintable(QString::number(i)));
        // A sprite that follows the change must hold the very record of the first sprite, not an
        // equal copy. One that doesn't must be on a different record.
        QCOMPARE(sprites.at(uint(i))->imageRecord() == first->imageRecord(), changed.at(i - 1));
    }
    // The records are counted right.
    QCOMPARE(first->imageRecord()->refCount, 1 + int(changed.at(0)) + int(changed.at(1)));
    // However many holders change, the user undoes them together in one step.
    QCOMPARE(sprites.undoStack()->count(), 1);
    sprites.undo();
    QVERIFY(storedRows(first) == rows(indexed(3, 3, 1)));
}

void TestSpriteImage::nullImageEmptiesSprite()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    addPalette(sprites, 1, 1, 0);
    // Both sprites have equal pixels but separate records, as addSprite() uses NoShare. Emptying
    // one must therefore drop its record from the store and leave one entry, that of this sprite.
    QSprite *kept = addSprite(sprites, 0, 0, indexed(2, 2, 1));
    QSprite *sprite = addSprite(sprites, 0, 1, indexed(2, 2, 1));
    sprite->setImage(QImage(), Share, false, Ignore, QSubItem());
    QVERIFY(!sprite->imageRecord());
    QVERIFY(kept->imageRecord());
    QCOMPARE(sprites.store()->entries().size(), 1);
    QCOMPARE(prompt.shown.size(), 0);
    // Without image already: stays so.
    sprite->setImage(QImage(), Share, false, Ignore, QSubItem());
    QVERIFY(!sprite->imageRecord());

    QVERIFY(!sprites.saveCheck(true));
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("critical"));
    QCOMPARE(prompt.shown.last().title, QStringLiteral("Empty sprite!"));
    // The text counts from one: the empty sprite stands at position 1 and is reported as index 2.
    QCOMPARE(prompt.shown.last().text,
             QStringLiteral("The sprite at index 2 is empty. You can't save a SFF file with an empty sprite."));
    // One undo for each of the two calls that set a null image; after both, the first image is
    // back.
    sprites.undo();
    sprites.undo();
    QVERIFY(sprite->imageRecord());
}

void TestSpriteImage::reversedImage()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    QSprite *sprite = addSprite(sprites, 0, 0, indexed(2, 1, 9));
    QImage image = indexed(2, 1, 0);
    image.setColorTable(table(0).mid(0, 16)); // a short table: black past its end
    sprite->setImage(image, Share, false, OwnPalette, QSubItem());
    // The third argument reverses the indexes: i becomes 255 - i, so pixels 0 and 1 turn into 255
    // and 254. The palette is reversed with them, and each pixel keeps its colour.
    sprite->setImage(image, NoShare, true, OwnPalette, QSubItem());
    QCOMPARE(int(sprite->image(0).constScanLine(0)[0]), 255);
    QCOMPARE(int(sprite->image(0).constScanLine(0)[1]), 254);
    const QRGBPal &colours = *sprite->palette()->colorData();
    QCOMPARE(colours[255].toQRgb(), table(0).at(0));
    QCOMPARE(colours[254].toQRgb(), table(0).at(1));
    // Entry 0 now comes from entry 255 of the source, far past the 16 colours given, so it is
    // black, and it is transparent as colour 0. The source's own first colour has moved to 255 and
    // is opaque there.
    QCOMPARE(colours[0].toQRgb(), qRgba(0, 0, 0, 0));
}

// Cropping a shared image moves the axis of every holder, in one undo step.
void TestSpriteImage::cropMovesEveryHolder()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    // The block covers columns 3 to 6 and rows 2 to 6, so the crop leaves 4 x 5 pixels and takes
    // (3, 2) off the axis: (5, 6) becomes (2, 4) and (-1, 20) becomes (-4, 18).
    const QImage image = block(10, 8, 3, 2, 4, 5);
    QSprite *a = addSprite(sprites, 0, 0, image, nullptr, QPoint(5, 6));
    // An unrelated sprite stands between the two holders, so the crop has to find them by their
    // record and not by neighbouring positions.
    addSprite(sprites, 1, 0, indexed(2, 2, 1));
    QSprite *c = addSprite(sprites, 0, 2, image, nullptr, QPoint(-1, 20));
    {
        QSprites::SuspendUndo suspend(&sprites);
        c->setImage(image, Share, false, Ignore, QSubItem());
    }
    QCOMPARE(c->imageRecord(), a->imageRecord());
    const int steps = sprites.undoStack()->count();

    a->crop();
    QCOMPARE(sprites.undoStack()->count(), steps + 1);
    QCOMPARE(a->imageProperties().width, quint16(4));
    QCOMPARE(a->imageProperties().height, quint16(5));
    QCOMPARE(c->imageRecord(), a->imageRecord());
    QCOMPARE(a->offset(), QPoint(2, 4));
    QCOMPARE(c->offset(), QPoint(-4, 18));
    QVERIFY(sprites.isModified());

    sprites.undo();
    QCOMPARE(a->offset(), QPoint(5, 6));
    QCOMPARE(c->offset(), QPoint(-1, 20));
    QVERIFY(storedRows(a) == rows(image));
    QVERIFY(storedRows(c) == rows(image));
    sprites.redo();
    QCOMPARE(c->offset(), QPoint(-4, 18));
    QCOMPARE(c->imageProperties().width, quint16(4));
}

void TestSpriteImage::cropWithoutEffect()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    // Three cases with nothing to cut: an image of index 0 throughout, one whose content reaches
    // all four edges, and a sprite without an image.
    QSprite *empty = addSprite(sprites, 0, 0, block(4, 4, 0, 0, 0, 0));
    QSprite *full = addSprite(sprites, 0, 1, block(4, 4, 0, 0, 4, 4));
    QSprite *none = addSprite(sprites, 0, 2, QImage());
    // Clears whatever the setup did to the modified flag, so that the check at the end speaks for
    // the three crops alone.
    sprites.setModified(false);
    empty->crop();
    full->crop();
    none->crop();
    QCOMPARE(sprites.undoStack()->count(), 0);
    QVERIFY(!sprites.isModified());
}

// A shared image is cut once; progress comes for every sprite of the list.
void TestSpriteImage::cropAllOncePerImage()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    const QImage image = block(6, 6, 1, 1, 2, 2);
    QSprite *a = addSprite(sprites, 5, 0, image, nullptr, QPoint(3, 3));
    QSprite *b = addSprite(sprites, 5, 1, image, nullptr, QPoint(3, 3));
    {
        QSprites::SuspendUndo suspend(&sprites);
        b->setImage(image, Share, false, Ignore, QSubItem());
    }
    // Equal pixels but a record of its own, so cropping the shared record must not reach this
    // sprite.
    QSprite *other = addSprite(sprites, 6, 0, image, nullptr, QPoint(3, 3));
    QSprite *outside = addSprite(sprites, 5, 9, block(6, 6, 2, 2, 1, 1), nullptr, QPoint(3, 3));
    QList<QPair<uint, uint>> reports;
    connect(&sprites, &QSprites::progress, this,
            [&](uint step, uint total, bool &) { reports << qMakePair(step, total); });

    // Selects group 5, numbers 0 to 5. That takes in a and b; other is left out by its group 6 and
    // outside by its number 9.
    sprites.cropAll(false, 5, false, 0, 5);
    // The total is the whole list of four sprites, not the two selected. A report at 0 comes
    // first, then one per sprite, which makes five.
    QCOMPARE(reports, (QList<QPair<uint, uint>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    QCOMPARE(a->offset(), QPoint(2, 2));
    // The shared image is cut once, and so each axis moves once by (1, 1). A second move for the
    // second holder would give (1, 1) here.
    QCOMPARE(b->offset(), QPoint(2, 2));
    QCOMPARE(a->imageProperties().width, quint16(2));
    QCOMPARE(other->offset(), QPoint(3, 3));
    QCOMPARE(other->imageProperties().width, quint16(6));
    QCOMPARE(outside->imageProperties().width, quint16(6));
    QCOMPARE(sprites.undoStack()->count(), 1);
    QCOMPARE(sprites.undoStack()->text(0), QStringLiteral("cropAll"));

    sprites.undo();
    QCOMPARE(a->offset(), QPoint(3, 3));
    QCOMPARE(b->offset(), QPoint(3, 3));
    QVERIFY(storedRows(b) == rows(image));

    // With the first argument true, the group and the number range no longer limit the selection:
    // other has group 6 and outside number 9, and both are cropped although the range is 0 to 0.
    sprites.cropAll(true, 0, false, 0, 0);
    QCOMPARE(other->offset(), QPoint(2, 2));
    QCOMPARE(outside->offset(), QPoint(1, 1));
    QCOMPARE(a->offset(), QPoint(2, 2));
}

void TestSpriteImage::cropAllCancelled()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    for (uint i = 0; i < 4; ++i)
        addSprite(sprites, 0, i, block(6, 6, 1, 1, 2, int(i) + 1), nullptr, QPoint(3, 3));
    int reports = 0;
    // The third report, step 2, answers false. By then two sprites are done, so sprites 0 and 1
    // stay cropped and sprites 2 and 3 keep their size and axis.
    connect(&sprites, &QSprites::progress, this, [&](uint, uint, bool &goOn) { goOn = ++reports < 3; });
    sprites.cropAll(true, 0, true, 0, 0);
    QCOMPARE(reports, 3);
    QCOMPARE(sprites.at(0)->offset(), QPoint(2, 2));
    QCOMPARE(sprites.at(1)->offset(), QPoint(2, 2));
    QCOMPARE(sprites.at(2)->offset(), QPoint(3, 3));
    QCOMPARE(sprites.at(3)->imageProperties().width, quint16(6));
}

void TestSpriteImage::splitRGB()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    addSprite(sprites, 1, 0, indexed(2, 2, 1));
    QImage rgb(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            rgb.setPixel(x, y, qRgb(x * 10, y * 20 + 1, x + y * 3 + 100));
    QSpritePalette *before = addPalette(sprites, 7, 0, 3);
    QSprite *source = addSprite(sprites, 4, 10, rgb, before, QPoint(7, -3));
    addSprite(sprites, 9, 0, indexed(2, 2, 2));
    const uint palettes = sprites.paletteCount();

    source->splitRGB();
    // The source gives way to three sprites, one per channel: 3 - 1 + 3 = 5. They stand at
    // positions 1 to 3, between the two neighbours.
    QCOMPARE(sprites.count(), 5u);
    for (int c = 0; c < 3; ++c) {
        const QSprite *s = sprites.at(uint(1 + c));
        QCOMPARE(s->subItem(), QSubItem(4, uint(10 + c)));
        QCOMPARE(s->offset(), QPoint(7, -3));
        QCOMPARE(s->imageProperties().format, quint32(QImage::Format_Indexed8));
        const QImage channel = s->image(0);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const QRgb p = rgb.pixel(x, y);
                // A pixel's index is the channel value itself, with no colour search. Pixel (2, 1)
                // is (20, 21, 105) and gives index 20, 21 and 105 in the three sprites.
                const int expected = c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
                QCOMPARE(int(channel.constScanLine(y)[x]), expected);
            }
        }
        const QRGBPal &ramp = *s->palette()->colorData();
        // The palettes are ramps of one channel, so index 200 shows as (200, 0, 0) in the red
        // sprite. Together with the raw channel values this shows each sprite in its own colour.
        QCOMPARE(ramp[200], QRGBA(c == 0 ? 200 : 0, c == 1 ? 200 : 0, c == 2 ? 200 : 0, 255));
        QCOMPARE(s->palette()->itemGroup(), 4u);
    }
    QCOMPARE(sprites.paletteCount(), palettes + 3);
    QCOMPARE(sprites.undoStack()->count(), 1);

    sprites.undo();
    QCOMPARE(sprites.count(), 3u);
    QCOMPARE(sprites.paletteCount(), palettes);
    QCOMPARE(sprites.at(1)->palette(), before);
    QCOMPARE(sprites.at(1)->offset(), QPoint(7, -3));
    QCOMPARE(sprites.at(1)->imageProperties().format, quint32(QImage::Format_RGB32));
    QVERIFY(storedRows(sprites.at(1)) == rows(rgb));

    // A second split of the group reuses the three ramps.
    sprites.redo();
    QCOMPARE(sprites.count(), 5u);
    sprites.at(0)->setImage(rgb, Share, false, Ignore, QSubItem());
    // The ramps of the first split lie in group 4, so the sprite moves there before it is split.
    sprites.at(0)->setItemGroup(4);
    sprites.at(0)->splitRGB();
    QCOMPARE(sprites.paletteCount(), palettes + 3);
}

void TestSpriteImage::paste()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    addSprite(sprites, 0, 0, indexed(2, 2, 1));
    addSprite(sprites, 0, 1, indexed(2, 2, 2));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard belongs to the whole application and may hold something from before. Without
    // an image in it, paste() must fail and leave no undo step.
    clipboard->clear();
    QVERIFY(!sprites.paste());
    QCOMPARE(sprites.undoStack()->count(), 0);

    // A paste goes in at the current position and moves it one on: the new sprite lands at 1 and
    // the current index becomes 2, where the next paste goes.
    sprites.setCurrentIndex(1);
    clipboard->setImage(indexed(3, 3, 7, 20));
    QVERIFY(sprites.paste());
    QCOMPARE(sprites.count(), 3u);
    const QSprite *pasted = sprites.at(1);
    // The image carries no text keys, so numbers, axis and flags are 0. That 0, 0 is already in
    // use in this archive doesn't prevent it.
    QCOMPARE(pasted->subItem(), QSubItem(0, 0));
    QCOMPARE(pasted->offset(), QPoint(0, 0));
    QCOMPARE(pasted->flags(), ushort(0));
    QVERIFY(storedRows(pasted) == rows(indexed(3, 3, 7)));
    QVERIFY(pasted->palette());
    QCOMPARE(sprites.currentIndex(), 2u);
    QCOMPARE(sprites.undoStack()->count(), 1);
    QCOMPARE(sprites.undoStack()->text(0), QStringLiteral("paste"));

    // What copy puts there comes back with its numbers; the next paste goes one further.
    QImage keyed = indexed(2, 3, 40);
    keyed.setText(QStringLiteral("group"), QStringLiteral("12"));
    keyed.setText(QStringLiteral("index"), QStringLiteral("3"));
    keyed.setText(QStringLiteral("xaxis"), QStringLiteral("-4"));
    // Not a number, so the y axis must fall back to 0 while the other keys still apply.
    keyed.setText(QStringLiteral("yaxis"), QStringLiteral("x9"));
    // One more than 65536: the flags hold 16 bits, and 65537 is cut down to 1.
    keyed.setText(QStringLiteral("flags"), QStringLiteral("65537"));
    clipboard->setImage(keyed);
    QVERIFY(sprites.paste());
    QCOMPARE(sprites.at(2)->subItem(), QSubItem(12, 3));
    QCOMPARE(sprites.at(2)->offset(), QPoint(-4, 0));
    QCOMPARE(sprites.at(2)->flags(), ushort(1));
    QCOMPARE(sprites.currentIndex(), 3u);

    sprites.undo();
    sprites.undo();
    QCOMPARE(sprites.count(), 2u);
}

void TestSpriteImage::pastesIntoEmptyArchiveKeepTheirOrder()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    QClipboard *clipboard = QGuiApplication::clipboard();
    for (int seed : {10, 20, 30}) {
        clipboard->setImage(indexed(2, 2, seed));
        QVERIFY(sprites.paste());
    }
    QCOMPARE(sprites.count(), 3u);
    QVERIFY(storedRows(sprites.at(0)) == rows(indexed(2, 2, 10)));
    QVERIFY(storedRows(sprites.at(1)) == rows(indexed(2, 2, 20)));
    QVERIFY(storedRows(sprites.at(2)) == rows(indexed(2, 2, 30)));
    // Each paste moved the current index on by one, from 0 to 3. It now stands one past the last
    // sprite, which is what makes the next paste an append.
    QCOMPARE(sprites.currentIndex(), 3u);
}

void TestSpriteImage::canSave_data()
{
    QTest::addColumn<uint>("version");
    QTest::addColumn<bool>("trueColourOnly");
    QTest::addColumn<bool>("withPalette");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    const QString noPalettes = QStringLiteral("You can't save this SFF without palettes.");
    QTest::newRow("2.01 true colour, no palettes") << V201 << true << false << true << QString();
    QTest::newRow("2.00 true colour, no palettes") << V200 << true << false << false << noPalettes;
    QTest::newRow("2.01 indexed, no palettes") << V201 << false << false << false << noPalettes;
    // canSave() never calls setVersion(), so this row also depends on a new archive starting at
    // 2.01.
    QTest::newRow("0 keeps the archive's 2.01") << 0u << true << false << true << QString();
    QTest::newRow("1.01 with a palette") << V101 << false << true << true << QString();
}

void TestSpriteImage::canSave()
{
    QFETCH(uint, version);
    QFETCH(bool, trueColourOnly);
    QFETCH(bool, withPalette);
    QFETCH(bool, result);
    QFETCH(QString, message);
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    // Asked before any sprite is added, to see the refusal for an empty archive. The message is
    // then cleared so it can't be counted with those of the row.
    QVERIFY(!sprites.canSave(V201));
    QCOMPARE(prompt.shown.last().text, QStringLiteral("You can't save an empty SFF because M.U.G.E.N. will not open it."));
    prompt.shown.clear();

    QImage rgb(2, 2, QImage::Format_ARGB32);
    rgb.fill(qRgba(1, 2, 3, 4));
    addSprite(sprites, 0, 0, trueColourOnly ? rgb : indexed(2, 2, 1));
    if (withPalette)
        addPalette(sprites, 1, 1, 0);
    // Adding the sprite and the palette may have shown messages of their own; only those of
    // canSave() are to be counted.
    prompt.shown.clear();
    QCOMPARE(sprites.canSave(version), result);
    if (message.isEmpty()) {
        QCOMPARE(prompt.shown.size(), 0);
    } else {
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).kind, QStringLiteral("warning"));
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("Save SFF"));
        QCOMPARE(prompt.shown.at(0).text, message);
    }
}

// Versions 1.01 and 2.00 hold 8-bit sprites only: the check converts the
// others in place, so every holder of a shared image changes together.
void TestSpriteImage::saveCheckConvertsInPlace()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    QImage rgb(4, 4, QImage::Format_RGB32);
    // The 16 pixels have 16 different colours, from (0, 255, 0) to (240, 15, 15). They fit in one
    // palette, so the conversion can be exact and the picture is compared pixel by pixel below.
    for (int i = 0; i < 16; ++i)
        rgb.setPixel(i % 4, i / 4, qRgb(i * 16, 255 - i * 16, i));
    // The sprite has this palette before the conversion, but its colours have nothing to do with
    // the picture. The converted sprite must get another one, or it would show wrong colours.
    QSpritePalette *unrelated = addPalette(sprites, 5, 5, 30);
    QSprite *a = addSprite(sprites, 0, 0, rgb, unrelated);
    QSprite *b = addSprite(sprites, 0, 1, rgb);
    {
        QSprites::SuspendUndo suspend(&sprites);
        b->setImage(rgb, Share, false, Ignore, QSubItem());
    }
    QCOMPARE(b->imageRecord(), a->imageRecord());
    QList<QList<uint>> notices;
    connect(&sprites, &QSprites::orderMustBeChanged, this, [&](QList<uint> p) { notices << p; });

    sprites.setVersion(V201);
    // Version 2.01 takes true colour, so the same check passes here without touching the image.
    QVERIFY(sprites.saveCheck(true));
    QCOMPARE(a->imageProperties().format, quint32(QImage::Format_RGB32));

    sprites.setVersion(V200);
    QVERIFY(sprites.saveCheck(true));
    QCOMPARE(a->imageProperties().format, quint32(QImage::Format_Indexed8));
    QCOMPARE(b->imageRecord(), a->imageRecord());
    // Both show the picture as it was, through the optimized colours.
    QVERIFY(a->palette() && a->palette() != unrelated);
    QCOMPARE(b->palette(), a->palette());
    QCOMPARE(a->image(Default).convertToFormat(QImage::Format_RGB32), rgb);
    QVERIFY(notices.isEmpty());
    QCOMPARE(prompt.shown.size(), 0);

    // The test doesn't fix how many steps the check records. It just requires that undoing all of
    // them restores the format, the pixels and the old palette.
    while (sprites.undoStack()->canUndo())
        sprites.undo();
    QCOMPARE(a->imageProperties().format, quint32(QImage::Format_RGB32));
    QVERIFY(storedRows(b) == rows(rgb));
    QCOMPARE(a->palette(), unrelated);
}

void TestSpriteImage::saveCheckRefusesEmptyPalette()
{
    ScriptedPrompt prompt;
    QSprites sprites(nullptr, 0, false);
    addSprite(sprites, 0, 0, indexed(2, 2, 1));
    addPalette(sprites, 1, 1, 0);
    // A palette stays in the list after its colours are released. It stands at position 1 and is
    // reported as index 2; the full palette before it must not stop the check from getting there.
    addPalette(sprites, 1, 2, 5)->releaseColors();
    QVERIFY(!sprites.saveCheck(false));
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.at(0).kind, QStringLiteral("critical"));
    QCOMPARE(prompt.shown.at(0).title, QStringLiteral("Empty palette!"));
    QCOMPARE(prompt.shown.at(0).text,
             QStringLiteral("The palette at index 2 is empty. You can't save a SFF file with an empty palette."));
}

// QTEST_MAIN writes main() with the application object that the clipboard needs. The .moc include
// below it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSpriteImage)
#include "tst_spriteimage.moc"
