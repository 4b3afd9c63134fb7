/*
 * Tests the export of sprites and palettes to text lists with image and palette files beside them,
 * and the import of such lists into an archive. Most tests build a small QSprites in memory,
 * export it into a temporary folder and compare the list byte for byte, or write a list by hand,
 * import it and look at the sprites, palettes and undo stack that result. A list name ending in
 * "def" gives the engine's format, other names the program's own, and the import tests read the
 * own format. ScriptedPrompt stands in for the message boxes: it supplies the answers and records
 * what was shown, so it has to exist before the call that may ask or warn.
 */
#include "testpaths.h"
#include "corpuscopy.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "quietproject.h"
#include "imaging/qrgbpalette.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprites.h"
#include "scriptedprompt.h"
#include "imaging/spritecodecs.h"
#include "spritetestutils.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Entries 32 to 255 repeat one colour: a 32-colour palette.
QRGBPal smallColours()
{
    // The repeated tail does not count as colours in use. Entries 0 to 31 keep the ramp, so
    // colorCount() is expected to give 32, which the engine list turns into "0,31" for the palette
    // and "32,255" for the colours to remove.
    QRGBPal pal = rampColours(0);
    for (int i = 32; i < 256; ++i)
        pal[i] = QRGBA(9, 9, 9, 255);
    return pal;
}

// Appends one sprite to the archive and returns it; the archive keeps ownership. A null palette is
// allowed and gives a sprite without one.
QSprite *addSprite(QSprites &s, uint group, uint index, const QImage &image, QPoint axis,
                   QSpritePalette *palette, ushort flags = 0)
{
    QSprite *sprite = s.add();
    // The palette comes first so that an indexed image brings none of its own.
    sprite->setInfo(QSubItem(group, index), axis, palette, flags);
    sprite->setImage(image, Share, false, Ignore, QSubItem());
    // Set once more after the image, so that the argument decides in the end. With a null palette
    // the sprite is left with none, whatever setImage() did with the colours of an indexed image.
    sprite->setPalette(palette);
    return sprite;
}

// Sprites (5, 0) and (5, 1) sharing one image with palette (1, 1), and a
// sprite of another group.
struct GroupFive
{
    // The order of creation matters to the tests: 4,0 lies at position 0, 5,0 at 1 and 5,1 at 2,
    // and palette 1,1 comes before 2,0. The two images of group 5 are built separately but have
    // equal pixels, so adding them with Share leaves one image record, and an export writes one
    // file, 5-0.png, for both.
    QSprites sprites{nullptr, 0, false};
    QSpritePalette *palette = nullptr;

    GroupFive()
    {
        palette = sprites.addPalette(rampColours(0), NewPalette, 1, 1);
        QSpritePalette *other = sprites.addPalette(rampColours(7), NewPalette, 2, 0);
        addSprite(sprites, 4, 0, indexedImage(2, 2, 60), QPoint(0, 0), other);
        addSprite(sprites, 5, 0, indexedImage(3, 2, 1), QPoint(10, 20), palette);
        addSprite(sprites, 5, 1, indexedImage(3, 2, 1), QPoint(-3, 4), palette);
    }
};

// Head of an engine list, with CR LF line ends. The file name in it comes from the name of the
// list, so this text matches an export to kfm.def and no other base name.
const char kEngineHead[] = "[Output]\r\n"
                           ";filename = kfm.sff\r\n"
                           "\r\n"
                           "[Option]\r\n"
                           "sprite.compress.5 = lz5\r\n"
                           "sprite.compress.8 = png8\r\n"
                           "sprite.compress.24 = png24\r\n"
                           "sprite.compress.32 = png32\r\n"
                           "sprite.decompressonload = 0\r\n"
                           "pal.reversepng = 0\r\n"
                           "\r\n";

// Head of the program's own list, with plain LF line ends. It holds nothing taken from the list's
// name, so it fits an export under any name, and it also serves as the start of a list written for
// import.
const char kOwnHead[] = ";0 always import the palette, 1 import only if all colors doesn't match to any existing "
                        "palette\n"
                        "noDuplicatePal = 0\n";

QStringList filesIn(const QTemporaryDir &dir)
{
    // QDir::Files leaves out folders, which the test with a folder in the place of an image relies
    // on. The sort is by character code, so "3-0.PNG" comes before "3-0_2.png", because a dot
    // sorts before an underscore; expected lists have to follow that order.
    QStringList names = QDir(dir.path()).entryList(QDir::Files);
    names.sort();
    return names;
}

// The reports of progress(), as (step, total) pairs.
struct ProgressLog
{
    explicit ProgressLog(QSprites &sprites)
    {
        // The lambda holds a pointer to this log while the connection lasts as long as the
        // archive, so the log has to stay in place and in scope while the archive can still
        // report. The third argument, which could cancel the export, is left alone.
        QObject::connect(&sprites, &QSprites::progress, &sprites,
                         [this](uint step, uint total, bool &) { reports << QPair<uint, uint>(step, total); });
    }
    QList<QPair<uint, uint>> reports;
};

QList<int> paletteIndexes(const QSprites &s)
{
    // Gives the position of each sprite's palette in the archive, in sprite order. Comparing
    // positions tells apart two palettes that carry the same numbers.
    QList<int> out;
    for (uint i = 0; i < s.count(); ++i)
        out << s.paletteIndexOf(s.at(i)->palette());
    return out;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name without the ending, which then runs once per row. Tests build their own
// archive and folder, so none depends on the result of an earlier one.
class TestSpriteLists : public QObject
{
    Q_OBJECT

private slots:
    void exportGroupToEngineList();
    void exportGroupToOwnList();
    void engineListSpriteOptions();
    void exportAllPutsSpritesAfterPalettes();
    void emptyGroupWritesTheHeadOnly();
    void sameNumbersGetFilesOfTheirOwn();
    void cancelKeepsWhatWasWritten();
    void writeFailuresAreReported();

    void importRoundTripIsOneUndoStep();
    void importAtPositionZero();
    void reusedPalettesWithNoDuplicatePal();
    void keysAndSections();
    void paletteIndexesAndFiles();
    void imageFilesAreLoadedOnce();
    void hostileListsAreReported_data();
    void hostileListsAreReported();
    void unreadableListsChangeNothing();
    void listsWithoutSectionsSayWhy_data();
    void listsWithoutSectionsSayWhy();
    void importIsOneChange();
    void takenNumbersAreAsked_data();
    void takenNumbersAreAsked();
    void everySpriteLeftOutChangesNothing();
};

void TestSpriteLists::exportGroupToEngineList()
{
    ScriptedPrompt prompt;
    GroupFive a;
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("kfm.def"));
    ProgressLog progress(a.sprites);
    QVERIFY(a.sprites.exportGroup(5, list));

    // Palette 2,0 is not in the list, since no sprite of group 5 uses it. The range 0,255 says
    // that the whole palette is in use, and both sprites name 5-0.png because they share one image
    // record.
    const QByteArray expected = QByteArray(kEngineHead) + "[Pal]\r\n"
                                                          "1,1, 1-1.act, 0,255\r\n"
                                                          "\r\n"
                                                          "[Sprite]\r\n"
                                                          "5,0, 5-0.png, 10,20 ? usepal = 1,1\r\n"
                                                          "5,1, 5-0.png, -3,4 ? usepal = 1,1\r\n";
    QCOMPARE(readAll(list), expected);
    QCOMPARE(filesIn(dir), QStringList({"1-1.act", "5-0.png", "kfm.def"}));

    // The palette file is the ACT of the palette, the image carries its colours.
    QRGBPal back;
    QVERIFY(QRGBPalette(&back).load(dir.filePath(QStringLiteral("1-1.act"))));
    QCOMPARE(back, rampColours(0));
    const QImage png = loadImageFile(dir.filePath(QStringLiteral("5-0.png")));
    QCOMPARE(png.format(), QImage::Format_Indexed8);
    QCOMPARE(pixelBytes(png.copy()), pixelBytes(indexedImage(3, 2, 1)));
    QCOMPARE(png.color(2), rampColours(0)[2].toQRgb());

    // One report with the total, then one per palette and sprite with 0.
    using Report = QPair<uint, uint>;
    // The total of 3 is one palette plus two sprites. The later reports count upwards and pass 0
    // as the total, so a listener has to keep the total from the first report.
    QCOMPARE(progress.reports, QList<Report>({Report(0, 3), Report(1, 0), Report(2, 0), Report(3, 0)}));
    QCOMPARE(prompt.shown.size(), 0);
}

void TestSpriteLists::exportGroupToOwnList()
{
    GroupFive a;
    QTemporaryDir dir;
    // Undo count and archive state are taken before the export and compared after it: writing a
    // list must neither change the archive nor leave a step to undo.
    const int steps = a.sprites.undoStack()->count();
    const QStringList state = archiveState(a.sprites);
    const QString list = dir.filePath(QStringLiteral("kfm.zde"));
    QVERIFY(a.sprites.exportGroup(5, list));
    QCOMPARE(archiveState(a.sprites), state);
    // Here the palette is named by its numbers in every sprite section, and the axis is split into
    // two keys. Sections are set apart by an empty line in front of them, which is why the text
    // after the head starts with a line feed.
    const QByteArray expected = QByteArray(kOwnHead)
                                + "\n[PaletteDef]\ngroup = 1\nnumber = 1\nfile = 1-1.act\n"
                                  "\n[SpriteDef]\ngroup = 5\nimage = 0\nxaxis = 10\nyaxis = 20\nflags = 0\n"
                                  "palette = 1,1\nfile = 5-0.png\n"
                                  "\n[SpriteDef]\ngroup = 5\nimage = 1\nxaxis = -3\nyaxis = 4\nflags = 0\n"
                                  "palette = 1,1\nfile = 5-0.png\n";
    QCOMPARE(readAll(list), expected);
    QCOMPARE(a.sprites.undoStack()->count(), steps);

    // Only "def" in lower case names the engine's list; the own list is UTF-8
    // and the engine's list ISO 8859-1.
    QVERIFY(a.sprites.exportGroup(5, dir.filePath(QStringLiteral("upper.DEF"))));
    QVERIFY(readAll(dir.filePath(QStringLiteral("upper.DEF"))).startsWith(kOwnHead));
    // The name is given as the two UTF-8 bytes C3 A4, and the list must hold the single byte E4,
    // the same letter in ISO 8859-1. A hex escape in C++ runs on for as long as hex digits follow;
    // here the letter m ends it, which matters if the name is changed.
    QVERIFY(a.sprites.exportGroup(5, dir.filePath(QString::fromUtf8("k\xC3\xA4mpfer.def"))));
    QVERIFY(readAll(dir.filePath(QString::fromUtf8("k\xC3\xA4mpfer.def")))
                .contains(";filename = k\xE4mpfer.sff\r\n"));
}

void TestSpriteLists::engineListSpriteOptions()
{
    // Three sprites that differ in what they need: 0,0 has a flag and a palette with 32 colours,
    // 0,1 is true colour with a palette set, and 0,2 has a flag but no palette.
    QSprites s(nullptr, 0, false);
    QSpritePalette *small = s.addPalette(smallColours(), NewPalette, 1, 1);
    QCOMPARE(small->colorCount(), ushort(32));
    addSprite(s, 0, 0, indexedImage(2, 2, 1), QPoint(1, 2), small, DecompressOnLoad);
    addSprite(s, 0, 1, trueColourImage(2, 1, qRgb(1, 2, 3)), QPoint(0, 0), small);
    addSprite(s, 0, 2, indexedImage(1, 1, 9), QPoint(0, 0), nullptr, DecompressOnLoad);
    QTemporaryDir dir;

    QVERIFY(s.exportGroup(0, dir.filePath(QStringLiteral("kfm.def"))));
    // A sprite that needs options gets an [Option] block directly in front of it, followed by a
    // new [Sprite] header. So 0,0 gets a block with both settings and 0,2 one with the flag alone,
    // while 0,1 follows without any. The first [Sprite] header stays empty because the first
    // sprite already needs a block.
    QCOMPARE(readAll(dir.filePath(QStringLiteral("kfm.def"))),
             QByteArray(kEngineHead) + "[Pal]\r\n"
                                       "1,1, 1-1.act, 0,31\r\n"
                                       "\r\n"
                                       "[Sprite]\r\n"
                                       "\r\n"
                                       "[Option]\r\n"
                                       "sprite.decompressonload = 1\r\n"
                                       "sprite.removecolors = 32,255\r\n"
                                       "\r\n"
                                       "[Sprite]\r\n"
                                       "0,0, 0-0.png, 1,2 ? usepal = 1,1\r\n"
                                       "0,1, 0-1.png, 0,0\r\n"
                                       "\r\n"
                                       "[Option]\r\n"
                                       "sprite.decompressonload = 1\r\n"
                                       "\r\n"
                                       "[Sprite]\r\n"
                                       "0,2, 0-2.png, 0,0\r\n");

    QVERIFY(s.exportGroup(0, dir.filePath(QStringLiteral("kfm.zde"))));
    const QByteArray own = readAll(dir.filePath(QStringLiteral("kfm.zde")));
    // In the own list the same flag is a number in the sprite's section: DecompressOnLoad is
    // written as 1.
    QVERIFY(own.contains("\n[SpriteDef]\ngroup = 0\nimage = 0\nxaxis = 1\nyaxis = 2\nflags = 1\npalette = 1,1\n"
                         "file = 0-0.png\n"));
    // A true-colour image takes no colours from a palette, so the palette line is left out
    // although the sprite has palette 1,1 set.
    QVERIFY(own.contains("\n[SpriteDef]\ngroup = 0\nimage = 1\nxaxis = 0\nyaxis = 0\nflags = 0\nfile = 0-1.png\n"));
}

void TestSpriteLists::exportAllPutsSpritesAfterPalettes()
{
    GroupFive a;
    QTemporaryDir dir;
    ProgressLog progress(a.sprites);
    QVERIFY(a.sprites.exportAll(dir.filePath(QStringLiteral("kfm.def"))));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("kfm.def"))),
             QByteArray(kEngineHead) + "[Pal]\r\n"
                                       "1,1, 1-1.act, 0,255\r\n"
                                       "2,0, 2-0.act, 0,255\r\n"
                                       "\r\n"
                                       "[Sprite]\r\n"
                                       "4,0, 4-0.png, 0,0 ? usepal = 2,0\r\n"
                                       "5,0, 5-0.png, 10,20 ? usepal = 1,1\r\n"
                                       "5,1, 5-0.png, -3,4 ? usepal = 1,1\r\n");
    QCOMPARE(filesIn(dir), QStringList({"1-1.act", "2-0.act", "4-0.png", "5-0.png", "kfm.def"}));
    // Six reports for five items: the first carries the total, 2 palettes plus 3 sprites, and one
    // follows for each item written.
    QCOMPARE(progress.reports.size(), 6);
    QCOMPARE(progress.reports.first(), (QPair<uint, uint>(0, 5)));

    // Palettes sharing one colour record are written once.
    QSprites s(nullptr, 0, false);
    // Two palettes with equal colours and different numbers. Both stay palettes of their own but
    // hold the same colour record, and the export goes by the record: one file 1-1.act, named by
    // both sections, the second with number 2.
    s.addPalette(rampColours(0), NewPalette, 1, 1);
    s.addPalette(rampColours(0), NewPalette, 1, 2);
    QCOMPARE(s.paletteAt(0)->colorRecord(), s.paletteAt(1)->colorRecord());
    QTemporaryDir other;
    QVERIFY(s.exportAll(other.filePath(QStringLiteral("p.zde"))));
    QCOMPARE(filesIn(other), QStringList({"1-1.act", "p.zde"}));
    QVERIFY(readAll(other.filePath(QStringLiteral("p.zde"))).endsWith("group = 1\nnumber = 2\nfile = 1-1.act\n"));
}

void TestSpriteLists::emptyGroupWritesTheHeadOnly()
{
    GroupFive a;
    QTemporaryDir dir;
    // A group without sprites is no failure: the export returns true, writes the head, and adds
    // neither section headers nor palettes.
    QVERIFY(a.sprites.exportGroup(77, dir.filePath(QStringLiteral("kfm.def"))));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("kfm.def"))), QByteArray(kEngineHead));
    QVERIFY(a.sprites.exportGroup(77, dir.filePath(QStringLiteral("kfm.zde"))));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("kfm.zde"))), QByteArray(kOwnHead));
    QCOMPARE(filesIn(dir), QStringList({"kfm.def", "kfm.zde"}));
}

void TestSpriteLists::sameNumbersGetFilesOfTheirOwn()
{
    // Two sprites 3,0 with different pixels and two palettes 1,1 with
    // different colours: each file keeps its own data and the list names it.
    QSprites s(nullptr, 0, false);
    // File names are built from group and index, so equal numbers would collide. The third sprite
    // has the pixels of the first and shares its record, so three sprites need two image files,
    // and 3-0.png is named twice in the list.
    QSpritePalette *p1 = s.addPalette(rampColours(0), NewPalette, 1, 1);
    QSpritePalette *p2 = s.addPalette(rampColours(50), NewPalette, 1, 1);
    addSprite(s, 3, 0, indexedImage(2, 2, 1), QPoint(0, 0), p1);
    addSprite(s, 3, 0, indexedImage(2, 2, 100), QPoint(0, 0), p2);
    addSprite(s, 3, 0, indexedImage(2, 2, 1), QPoint(5, 5), p1);
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("x.zde"));
    QVERIFY(s.exportAll(list));
    // The first record takes the plain name and the next one with the same numbers gets the ending
    // _2. The ending depends on the order in the archive, so the data of the second palette, the
    // ramp from 50, is looked for in 1-1_2.act.
    QCOMPARE(filesIn(dir), QStringList({"1-1.act", "1-1_2.act", "3-0.png", "3-0_2.png", "x.zde"}));
    const QByteArray text = readAll(list);
    QCOMPARE(text.count("file = 3-0.png\n"), 2);
    QCOMPARE(text.count("file = 3-0_2.png\n"), 1);
    QCOMPARE(pixelBytes(loadImageFile(dir.filePath(QStringLiteral("3-0_2.png"))).copy()),
             pixelBytes(indexedImage(2, 2, 100)));
    QRGBPal back;
    QVERIFY(QRGBPalette(&back).load(dir.filePath(QStringLiteral("1-1_2.act"))));
    QCOMPARE(back, rampColours(50));

    // Importing the list brings back both images and both palettes.
    QSprites t(nullptr, 0, false);
    QVERIFY(t.importDef(list, -1));
    QCOMPARE(t.count(), 3u);
    QCOMPARE(pixelBytes(t.at(1)->image(0)), pixelBytes(indexedImage(2, 2, 100)));
    // Sprites 0 and 2 named the same file, so sharing survives the trip through the list.
    QCOMPARE(t.at(0)->imageRecord(), t.at(2)->imageRecord());
    // Both palettes are 1,1; a sprite names the first of them.
    QCOMPARE(t.paletteCount(), 2u);
    QCOMPARE(*t.paletteAt(1)->colorData(), rampColours(50));
    QCOMPARE(paletteIndexes(t), QList<int>({0, 0, 0}));

    // A list named like one of its files keeps its name; the file moves aside.
    QTemporaryDir other;
    // The list's name counts as taken before any image is named, and the comparison ignores case,
    // as 3-0.PNG and 3-0.png would be one file on some file systems. Both images therefore move
    // on, to 3-0_2.png and 3-0_3.png. The ending PNG is not "def", so the text is in the own
    // format.
    QVERIFY(s.exportAll(other.filePath(QStringLiteral("3-0.PNG"))));
    QCOMPARE(filesIn(other), QStringList({"1-1.act", "1-1_2.act", "3-0.PNG", "3-0_2.png", "3-0_3.png"}));
    QVERIFY(readAll(other.filePath(QStringLiteral("3-0.PNG"))).startsWith(kOwnHead));
}

void TestSpriteLists::cancelKeepsWhatWasWritten()
{
    GroupFive a;
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("kfm.zde"));
    int reports = 0;
    connect(&a.sprites, &QSprites::progress, this, [&reports](uint, uint, bool &goOn) {
        // The first report gives the total and the second comes once the palette is written.
        // Refusing to go on at the second therefore stops the export before the first sprite.
        if (++reports == 2)
            goOn = false;
    });
    QVERIFY(!a.sprites.exportGroup(5, list));
    QCOMPARE(reports, 2);
    // A cancelled export returns false but leaves a list in place, which ends after the last whole
    // section and names a file that exists. This differs from a failed write, after which the old
    // list stays.
    QCOMPARE(readAll(list), QByteArray(kOwnHead) + "\n[PaletteDef]\ngroup = 1\nnumber = 1\nfile = 1-1.act\n");
    QCOMPARE(filesIn(dir), QStringList({"1-1.act", "kfm.zde"}));
}

void TestSpriteLists::writeFailuresAreReported()
{
    ScriptedPrompt prompt;
    GroupFive a;
    QTemporaryDir dir;
    // The folder of the list does not exist. The failure has to show before any palette or image
    // is written, so nothing is left behind in the folder above, and one message covers it.
    QVERIFY(!a.sprites.exportGroup(5, dir.filePath(QStringLiteral("missing/kfm.def"))));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(prompt.shown[0].title, QStringLiteral("Sprite saving error"));
    QVERIFY(filesIn(dir).isEmpty());

    // A folder in the way of one image: the failure is reported, and the
    // list that would name the missing image does not replace the old one.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("5-0.png")));
    for (const QString name : {QStringLiteral("kfm.def"), QStringLiteral("kfm.zde")}) {
        const QString list = dir.filePath(name);
        // The old content is a marker: finding it again after the failed export proves that the
        // list was not replaced. Both formats are tried, since the promise has to hold for each.
        QVERIFY(writeAll(list, "the list of the last good export"));
        const int before = prompt.count(QStringLiteral("critical"));
        QVERIFY(!a.sprites.exportGroup(5, list));
        QCOMPARE(prompt.count(QStringLiteral("critical")), before + 1);
        QVERIFY(prompt.shown.last().text.contains(QStringLiteral("5-0.png")));
        QVERIFY(prompt.shown.last().text.contains(name));
        QCOMPARE(readAll(list), QByteArray("the list of the last good export"));
    }
    // Files written before the failure stay. The palette comes before the images, so its file
    // exists although the export as a whole failed.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("1-1.act"))));
    // Once the images can be written, so is the list.
    QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("5-0.png")));
    QVERIFY(a.sprites.exportGroup(5, dir.filePath(QStringLiteral("kfm.def"))));
    QVERIFY(readAll(dir.filePath(QStringLiteral("kfm.def"))).contains("5,1, 5-0.png, -3,4"));
}

void TestSpriteLists::importRoundTripIsOneUndoStep()
{
    ScriptedPrompt prompt;
    GroupFive a;
    // Position 1 is sprite 5,0. Its flag has to come back from the list, while 5,1 without the
    // flag has to come back with 0.
    a.sprites.at(1)->setFlag(DecompressOnLoad, true);
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("kfm.zde"));
    QVERIFY(a.sprites.exportGroup(5, list));

    QSprites b(nullptr, 0, false);
    // The receiving archive already has a palette 1,1 with the same colours, so the test shows
    // both that the import adds another one and which of the two the sprites then get.
    QSpritePalette *own = b.addPalette(rampColours(0), NewPalette, 1, 1);
    addSprite(b, 0, 0, indexedImage(4, 4, 3), QPoint(0, 0), own);
    const QStringList before = archiveState(b);
    const int steps = b.undoStack()->count();
    QSignalSpy changed(&b, &QSprites::changed);

    QVERIFY(b.importDef(list, -1));
    QCOMPARE(prompt.shown.size(), 0);
    QCOMPARE(b.undoStack()->count(), steps + 1);
    // The commands on the undo stack count from zero, so with "steps" of them before the import,
    // the new one has the position "steps".
    QCOMPARE(b.undoStack()->text(steps), QStringLiteral("import"));
    QVERIFY(changed.size() > 0);
    QVERIFY(b.isModified());
    // The palette comes again as a new palette; the sprites name it.
    QCOMPARE(b.paletteCount(), 2u);
    QCOMPARE(b.paletteAt(1)->subItem(), QSubItem(1, 1));
    QCOMPARE(b.count(), 3u);
    const QSprite *s0 = b.at(1);
    const QSprite *s1 = b.at(2);
    QCOMPARE(s0->subItem(), QSubItem(5, 0));
    QCOMPARE(s0->offset(), QPoint(10, 20));
    QCOMPARE(s0->flags(), ushort(DecompressOnLoad));
    QCOMPARE(s1->subItem(), QSubItem(5, 1));
    QCOMPARE(s1->offset(), QPoint(-3, 4));
    QCOMPARE(s1->flags(), ushort(0));
    // The first palette 1,1 in the list is the archive's own one.
    QCOMPARE(s0->palette(), own);
    // Both sections name 5-0.png, and the two new sprites must share one record again.
    QCOMPARE(s0->imageRecord(), s1->imageRecord());
    QCOMPARE(pixelBytes(s0->image(0)), pixelBytes(indexedImage(3, 2, 1)));
    QCOMPARE(b.data(b.index(1), Qt::DisplayRole).toString(), QStringLiteral("5, 0"));

    const QStringList after = archiveState(b);
    b.undo();
    // The undo comparison leaves out the first entry of the state on both sides; the redo
    // comparison below takes the state in full.
    QCOMPARE(archiveState(b).mid(1), before.mid(1));
    b.redo();
    QCOMPARE(archiveState(b), after);
}

void TestSpriteLists::importAtPositionZero()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath(QStringLiteral("a.png")), encodePng(indexedImage(2, 2, 1))));
    // The palette section has no file, and neither has the second sprite. Both are still created:
    // the palette with default colours, the sprite without an image record.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("l.zde")),
                      "[PaletteDef]\ngroup = 3\nnumber = 0\n"
                      "[SpriteDef]\ngroup = 9\nimage = 1\npalette = 3,0\nfile = a.png\n"
                      "[SpriteDef]\ngroup = 9\nimage = 2\n"));
    QSprites s(nullptr, 0, false);
    for (uint i = 0; i < 3; ++i)
        addSprite(s, 1, i, indexedImage(1, 1, int(i)), QPoint(0, 0), nullptr);
    const QStringList before = archiveState(s);
    // Counted after the sprites are in, so the checks below hold whether or not adding them
    // brought palettes along. The imported palette is expected directly behind those already
    // there.
    const uint palettes = s.paletteCount();

    // Position 0 puts the new sprites in front, in the order of the list: 9,1 and 9,2 take
    // positions 0 and 1, and the old first sprite 1,0 moves to 2. The other imports pass -1 to
    // append.
    QVERIFY(s.importDef(dir.filePath(QStringLiteral("l.zde")), 0));
    QCOMPARE(s.count(), 5u);
    QCOMPARE(s.at(0)->subItem(), QSubItem(9, 1));
    QCOMPARE(s.at(1)->subItem(), QSubItem(9, 2));
    QCOMPARE(s.at(2)->subItem(), QSubItem(1, 0));
    QVERIFY(!s.at(1)->imageRecord());
    QCOMPARE(s.paletteCount(), palettes + 1);
    QCOMPARE(s.at(0)->palette(), s.paletteAt(palettes));
    // A section without file gives an all-black palette.
    QCOMPARE(*s.paletteAt(palettes)->colorData(), QRGBPal());

    s.undo();
    QCOMPARE(archiveState(s).mid(1), before.mid(1));
}

void TestSpriteLists::reusedPalettesWithNoDuplicatePal()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QRGBPal colours = rampColours(4);
    QVERIFY(QRGBPalette(&colours).saveAct(dir.filePath(QStringLiteral("p.act"))));
    QRGBPal loaded;
    // The existing palette is built from the colours as the loader returns them, so that the match
    // with the imported file does not hinge on anything that saving and loading may alter.
    QRGBPalette(&loaded).load(dir.filePath(QStringLiteral("p.act")));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("l.zde")),
                      "noDuplicatePal = 1\n"
                      "[PaletteDef]\ngroup = 1\nnumber = 5\nfile = p.act\n"
                      "[SpriteDef]\ngroup = 0\nimage = 0\npalette = 1,5\n"
                      "[SpriteDef]\ngroup = 0\nimage = 1\npalette = 2,7\n"));
    QSprites s(nullptr, 0, false);
    QSpritePalette *existing = s.addPalette(loaded, NewPalette, 2, 7);
    const int steps = s.undoStack()->count();

    QVERIFY(s.importDef(dir.filePath(QStringLiteral("l.zde")), -1));
    // With the switch on, the colours of 1,5 are found in the existing palette 2,7 and no palette
    // is added. A sprite's palette is looked up by number, so the sprite naming 1,5 finds nothing
    // and gets none, while the one naming 2,7 gets the existing palette.
    QCOMPARE(s.paletteCount(), 1u);
    QCOMPARE(s.at(0)->palette(), nullptr);
    QCOMPARE(s.at(1)->palette(), existing);
    s.undo();
    QCOMPARE(s.undoStack()->index(), steps);
    QCOMPARE(s.count(), 0u);
    QCOMPARE(s.paletteCount(), 1u);
}

void TestSpriteLists::keysAndSections()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath(QStringLiteral("l.zde")),
                      "; a comment line\n"
                      "[SpriteDef] ; trailing words are ignored\n"
                      "GROUP = 4\n"
                      "\n"
                      "  Image = 7\n"
                      "XAxis = -12 ; comment\n"
                      "yaxis=33\n"
                      "Flags = 65537\n"
                      "[spritedef]\n"
                      "group = 8\n"
                      "[SpriteDef]\n"
                      "number = 2\n"));
    QSprites s(nullptr, 0, false);
    QVERIFY(s.importDef(dir.filePath(QStringLiteral("l.zde")), -1));
    QCOMPARE(s.count(), 2u);
    QCOMPARE(s.at(0)->subItem(), QSubItem(4, 7));
    QCOMPARE(s.at(0)->offset(), QPoint(-12, 33));
    // Flags are kept in 16 bits: 65537 is 65536 + 1, so 1 remains.
    QCOMPARE(s.at(0)->flags(), ushort(1));
    // The last section sets "number", which is taken like "image", and no group. It gets group 0:
    // neither the 4 of the sprite before nor the 8 below the unknown header carries over.
    QCOMPARE(s.at(1)->subItem(), QSubItem(0, 2));
    // The lower-case section header started nothing, and the box says so.
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
    QVERIFY(prompt.shown[0].text.contains(QStringLiteral("Line 9")));
    QVERIFY(prompt.shown[0].text.contains(QStringLiteral("spritedef")));
}

void TestSpriteLists::paletteIndexesAndFiles()
{
    QTemporaryDir dir;
    QRGBPal colours = rampColours(8);
    QVERIFY(QRGBPalette(&colours).saveAct(dir.filePath(QStringLiteral("my pal.act"))));
    // The file name contains a space, has an extra one in front and a comment behind. The name in
    // the middle has to survive while the spaces around it and the comment go.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("l.zde")),
                      "[PaletteDef]\ngroup = 6\nnumber = 3\nfile =  my pal.act ; with a comment\n"
                      "[PaletteDef]\nnumber = 65535\n"
                      "[PaletteDef]\ngroup = -1\nnumber = 65536\n"));
    QSprites s(nullptr, 0, false);
    QVERIFY(s.importDef(dir.filePath(QStringLiteral("l.zde")), -1));
    QCOMPARE(s.paletteCount(), 3u);
    QCOMPARE(s.paletteAt(0)->subItem(), QSubItem(6, 3));
    QRGBPal expected = colours;
    // The import makes colour 0 transparent, so the expected colours differ from the saved ones in
    // the alpha of entry 0.
    expected[0].alpha = 0;
    QCOMPARE(*s.paletteAt(0)->colorData(), expected);
    // The group carries over; 65535 is -1 in 16 bits: the next free index.
    QCOMPARE(s.paletteAt(1)->subItem(), QSubItem(6, 4));
    // The index 65536 does not fit in 16 bits and becomes 0, unlike 65535, which asks for a free
    // index.
    QCOMPARE(s.paletteAt(2)->subItem(), QSubItem(uint(-1), 0));
}

void TestSpriteLists::imageFilesAreLoadedOnce()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath(QStringLiteral("a.png")), encodePng(indexedImage(3, 3, 1))));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("b.pcx")), QByteArray()));
    QImage b = indexedImage(2, 5, 7);
    // Writes the real picture over the empty file made above; the pixels compared at the end come
    // from this call.
    QVERIFY(saveImageFile(dir.filePath(QStringLiteral("b.pcx")), b));
    // Six sprites and two files. "pcxfile" works like "file", and the fifth sprite names a.png
    // first and b.pcx after it, so b.pcx is the image it keeps. The sixth shows that a.png is
    // still known after that.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("l.zde")),
                      "[SpriteDef]\nfile = a.png\n"
                      "[SpriteDef]\nfile = a.png\n"
                      "[SpriteDef]\npcxfile = b.pcx\n"
                      "[SpriteDef]\nfile = b.pcx\n"
                      // A second file line replaces the image of its own sprite only.
                      "[SpriteDef]\nfile = a.png\nfile = b.pcx\n"
                      "[SpriteDef]\nfile = a.png\n"));
    QSprites s(nullptr, 0, false);
    QVERIFY(s.importDef(dir.filePath(QStringLiteral("l.zde")), -1));
    QCOMPARE(s.count(), 6u);
    QCOMPARE(s.at(0)->imageRecord(), s.at(1)->imageRecord());
    QCOMPARE(s.at(2)->imageRecord(), s.at(3)->imageRecord());
    QVERIFY(s.at(0)->imageRecord() != s.at(2)->imageRecord());
    QCOMPARE(s.at(4)->imageRecord(), s.at(2)->imageRecord());
    QCOMPARE(s.at(5)->imageRecord(), s.at(0)->imageRecord());
    QCOMPARE(pixelBytes(s.at(5)->image(0)), pixelBytes(indexedImage(3, 3, 1)));
    QCOMPARE(pixelBytes(s.at(3)->image(0)), pixelBytes(b));
    // Only the sprites hold the records once the import is over.
    QCOMPARE(s.at(0)->imageRecord()->refCount, 3);
    QCOMPARE(s.at(2)->imageRecord()->refCount, 3);

    const QStringList after = archiveState(s);
    s.undo();
    QCOMPARE(s.count(), 0u);
    s.redo();
    QCOMPARE(archiveState(s), after);
}

void TestSpriteLists::hostileListsAreReported_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("sprites");
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("bad numbers") << QByteArray("[SpriteDef]\nxaxis = abc\nyaxis = 99999999999\ngroup = 1.5\n"
                                               "flags\nimage = -\n")
                                 << 1
                                 << QStringList({"Line 2", "Line 3", "Line 4", "Line 5", "Line 6"});
    QTest::newRow("missing files") << QByteArray("[PaletteDef]\nfile = none.act\n[SpriteDef]\nfile = none.png\n"
                                                 "file =\n")
                                   << 1 << QStringList({"none.act", "none.png", "Line 5"});
    // The first two palette lines lack the index and are reported by line. The third is well
    // formed but names a palette that does not exist, so it is reported by its numbers.
    QTest::newRow("palette without index") << QByteArray("[SpriteDef]\npalette = 1\npalette = 1,\n"
                                                         "palette = 40,40\n")
                                           << 1 << QStringList({"Line 2", "Line 3", "40,40"});
    // A section header needs no closing bracket; a quote that is never
    // closed runs to the end of the text.
    QTest::newRow("unknown keys and junk") << QByteArray("[SpriteDef]\nsize = 4\n[\n]]]\n[SpriteDef\n"
                                                         "\"unterminated\n[SpriteDef]\n")
                                           << 2 << QStringList({"size"});
    // The list names itself as the image, which gives a file that exists but cannot be read as a
    // picture.
    QTest::newRow("not a picture") << QByteArray("[SpriteDef]\nfile = l.zde\n") << 1
                                   << QStringList({"l.zde"});
}

void TestSpriteLists::hostileListsAreReported()
{
    QFETCH(QByteArray, list);
    QFETCH(int, sprites);
    QFETCH(QStringList, reported);
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.zde"));
    QVERIFY(writeAll(path, list));
    QSprites s(nullptr, 0, false);
    // Position 5 lies behind the end of the empty archive, and the sprites must go in all the
    // same. Faulty lines do not make the import fail: it returns true and gathers the complaints
    // in one box.
    QVERIFY(s.importDef(path, 5));
    QCOMPARE(int(s.count()), sprites);
    QCOMPARE(prompt.count(QStringLiteral("warning")), reported.isEmpty() ? 0 : 1);
    for (const QString &part : reported)
        QVERIFY2(prompt.shown.last().text.contains(part), qPrintable(prompt.shown.last().text));
    if (sprites > 0) {
        s.undo();
        QCOMPARE(s.count(), 0u);
    }
}

void TestSpriteLists::unreadableListsChangeNothing()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QSprites s(nullptr, 0, false);
    QVERIFY(!s.importDef(dir.filePath(QStringLiteral("none.zde")), -1));
    // A folder passed as the list has to fail like a file that does not exist.
    QVERIFY(!s.importDef(dir.path(), -1));
    // A list larger than any sprite list is refused before it is read.
    const QString huge = dir.filePath(QStringLiteral("huge.zde"));
    QFile file(huge);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Setting the length is enough, no content is written. At 65 MiB the file lies above the
    // accepted size, so a higher limit in the import needs a larger file here.
    QVERIFY(file.resize(65 * 1024 * 1024));
    file.close();
    QVERIFY(!s.importDef(huge, -1));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 3);
    QCOMPARE(prompt.shown[0].title, QStringLiteral("Sprite loading error"));
    // None of the three attempts may leave a step to undo or mark the archive as modified. Each is
    // reported as an error, where a readable list without sections gets a warning.
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());

}

void TestSpriteLists::listsWithoutSectionsSayWhy_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("is empty");
    // Spaces, tabs and line ends alone count as empty, just like a file of zero bytes.
    QTest::newRow("blank lines") << QByteArray("\n \r\n\t\n") << QStringLiteral("is empty");
    QTest::newRow("switch only") << QByteArray("noDuplicatePal = 1\n") << QStringLiteral("is not a sprite list");
    // The length is passed because the text begins with a zero byte; without it the constructor
    // would stop there and the row would test an empty list instead. The escapes count as one byte
    // each, which gives 10.
    QTest::newRow("binary") << QByteArray("\0\xFF\xFE[\x01=\n\n\n;", 10) << QStringLiteral("is not a sprite list");
    // This is the section name of the engine's list. The import knows the sections of the own
    // format, so such a list is turned down by the name of its section.
    QTest::newRow("unknown section") << QByteArray("[Sprite]\n5,0, a.png, 0,0\n")
                                     << QStringLiteral("Unknown section");
}

// A list that names nothing changes nothing and says why, instead of
// returning as if it had been imported.
void TestSpriteLists::listsWithoutSectionsSayWhy()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, reason);
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.zde"));
    QVERIFY(writeAll(path, list));
    QSprites s(nullptr, 0, false);
    QSignalSpy changed(&s, &QSprites::changed);
    // The import returns false with one warning that gives the reason and the name of the list,
    // and the archive sends no change signal.
    QVERIFY(!s.importDef(path, -1));
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
    QVERIFY2(prompt.shown.last().text.contains(reason), qPrintable(prompt.shown.last().text));
    QVERIFY(prompt.shown.last().text.contains(QStringLiteral("l.zde")));
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());
    QCOMPARE(changed.count(), 0);
}

// Sprites that all share one number: the import is one change, checked once
// at its end, and the check names each repeat once (not every pair).
void TestSpriteLists::importIsOneChange()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath(QStringLiteral("a.png")), encodePng(indexedImage(2, 2, 1))));
    QByteArray text = "[PaletteDef]\ngroup = 1\nnumber = 1\n";
    // Forty sprites numbered 7,0. The first finds the number free and the other 39 repeat it.
    const int n = 40;
    for (int i = 0; i < n; ++i)
        text += "[SpriteDef]\ngroup = 7\nimage = 0\npalette = 1,1\nfile = a.png\n";
    QVERIFY(writeAll(dir.filePath(QStringLiteral("same.zde")), text));
    QProject project;
    silenceOwnParts(project, Stage);
    QSprites s(&project, 0, false);
    QSignalSpy changed(&s, &QSprites::changed);
    // Asked once about the repeated number: every repeat goes in as it is.
    ScriptedPrompt prompt;
    // One NoToAll answers for the remaining repeats as well, so a single question is expected for
    // 39 of them.
    prompt.answers = {QUserPrompt::NoToAll};
    QVERIFY(s.importDef(dir.filePath(QStringLiteral("same.zde")), -1));
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(int(s.count()), n);
    QCOMPARE(changed.count(), 1);
    // One message for each repeat gives 39, where naming every pair would give 40 * 39 / 2 = 780.
    // The last message is in row 38 and names sprite #39.
    QCOMPARE(s.messages.rowCount(), n - 1);
    QCOMPARE(s.messages.at(n - 2).text,
             QStringLiteral("The group 7, index 0 is already in use by sprite #%1!").arg(n - 1));
    // The import groups its work into one undo step, which has to be closed when it returns, or
    // the undo below could not take back the whole import.
    QVERIFY(!s.isMacroOpen());
    s.undo();
    QCOMPARE(s.count(), 0u);
}

namespace {

QStringList labels(const QSprites &s)
{
    // Gives "group,index" for each sprite in archive order, so comparing the result checks the
    // positions along with the numbers.
    QStringList out;
    for (const QSprite *sprite : s.sprites())
        out << QStringLiteral("%1,%2").arg(sprite->itemGroup()).arg(sprite->itemIndex());
    return out;
}

// A list of the sprites 0,0 to 0,5 beside the images it names, each image
// 2 pixels high and as wide as its index plus 1.
QString writeSixSprites(const QTemporaryDir &dir)
{
    QByteArray text = kOwnHead;
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "i" + QByteArray::number(i) + ".png";
        // The sizes run from 1 x 2 to 6 x 2, so a picture can be traced to its sprite by size
        // alone: 2 x 2 is the list's 0,1. None of them equals a size of the stage's own sprites.
        writeAll(dir.filePath(QString::fromLatin1(name)), encodePng(indexedImage(i + 1, 2, i + 1)));
        text += "[SpriteDef]\ngroup = 0\nimage = " + QByteArray::number(i) + "\nfile = " + name + "\n";
    }
    const QString list = dir.filePath(QStringLiteral("six.zde"));
    writeAll(list, text);
    return list;
}

} // namespace

void TestSpriteLists::takenNumbersAreAsked_data()
{
    using B = QUserPrompt::Button;
    QTest::addColumn<QList<B>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("expected");
    // The stage's 0,0 (50 x 240) and 0,1 (35 x 57) first and last; the
    // list goes in behind the 0,0, where the editor puts it.
    QTest::newRow("next free index to all")
        << QList<B>{QUserPrompt::YesToAll} << 1 << QStringList{"0,0", "0,2", "0,3", "0,4", "0,5", "0,6", "0,7", "0,1"};
    QTest::newRow("next free index, one by one")
        << QList<B>{QUserPrompt::Yes, QUserPrompt::Yes, QUserPrompt::Yes,
                    QUserPrompt::Yes, QUserPrompt::Yes, QUserPrompt::Yes}
        << 6 << QStringList{"0,0", "0,2", "0,3", "0,4", "0,5", "0,6", "0,7", "0,1"};
    // Only the list's 0,0 and 0,1 meet numbers in use. With both left out, 2 to 5 stay free for
    // the rest and nothing more is asked.
    QTest::newRow("skip") << QList<B>{QUserPrompt::Discard, QUserPrompt::Discard} << 2
                          << QStringList{"0,0", "0,2", "0,3", "0,4", "0,5", "0,1"};
    // Numbers are kept as they are, so 0,0 and 0,1 are in the archive twice. Which of the two
    // comes first decides what a search by number finds.
    QTest::newRow("as it is to all") << QList<B>{QUserPrompt::NoToAll} << 1
                                     << QStringList{"0,0", "0,0", "0,1", "0,2", "0,3", "0,4", "0,5", "0,1"};
    // The index the first Yes gives is the next sprite's: asked again.
    QTest::newRow("skip, then next free") << QList<B>{QUserPrompt::Discard, QUserPrompt::Yes} << 6
                                          << QStringList{"0,0", "0,2", "0,3", "0,4", "0,5", "0,6", "0,1"};
}

// A list whose numbers the stage has already: each such sprite is asked
// about before anything is written, and what the answers chose is what the
// saved archive holds, the stage's own pictures first where they were kept.
void TestSpriteLists::takenNumbersAreAsked()
{
    REQUIRE_CORPUS();
    QFETCH(QList<QUserPrompt::Button>, answers);
    QFETCH(int, questions);
    QFETCH(QStringList, expected);
    ScriptedPrompt prompt;
    prompt.answers = answers;
    ProjectVocabulary vocabulary;
    // Works on a copy, since the test saves the project further down.
    CorpusCopy stage(QStringLiteral("stage0"));
    QProject project;
    QVERIFY(project.fromFile(stage.filePath(QStringLiteral("stage0.def")), 0, false, false));
    QSprites &s = *project.sprites;
    QCOMPARE(labels(s), (QStringList{"0,0", "0,1"}));
    QCOMPARE(s.at(1)->image(0).size(), QSize(35, 57));
    // Sizes of the stage's own two pictures, taken before the import to recognise them again in
    // the saved file.
    const QSize first = s.at(0)->image(0).size();
    const QSize second = s.at(1)->image(0).size();
    const int steps = s.undoStack()->count();
    QTemporaryDir dir;
    // Position 1 lies between the stage's two sprites, so its 0,0 stays in front of the imported
    // sprites and its 0,1 ends up behind them.
    QVERIFY(s.importDef(writeSixSprites(dir), 1));

    QCOMPARE(prompt.count(QStringLiteral("question")), questions);
    // Title and text are compared letter for letter, so a change to the wording of the question
    // has to be made here as well.
    QCOMPARE(prompt.shown.first().title, QStringLiteral("Confict"));
    QCOMPARE(prompt.shown.first().text,
             QStringLiteral("The index 0 of the group 0 is already in use. Do you want to use the next available "
                            "index?\nOtherwise, choose Discard to skip this sprite or No to insert as is."));
    QCOMPARE(labels(s), expected);
    QCOMPARE(prompt.count(QStringLiteral("warning")), 0);

    // Saved and read back: the engine takes the first sprite of a number.
    QVERIFY(project.save());
    QSprites back(nullptr, 0, false);
    QVERIFY(back.fromFile(stage.filePath(QStringLiteral("stage0.sff")), false));
    QCOMPARE(labels(back), expected);
    // True for the row that keeps numbers as they are. There the imported 0,1, 2 x 2 pixels, lies
    // in front of the stage's own and is found first, while 0,0 still gives the stage's picture
    // because the list went in behind it. In the other rows 0,1 is found once, with the stage's
    // size.
    const bool shadowed = expected.count(QStringLiteral("0,0")) > 1;
    QCOMPARE(back.at(uint(back.find(0, 0, 0)))->image(0).size(), first);
    QCOMPARE(back.at(uint(back.find(0, 0, 1)))->image(0).size(), shadowed ? QSize(2, 2) : second);

    // One undo step takes the import back.
    QCOMPARE(s.undoStack()->count(), steps + 1);
    s.undo();
    QCOMPARE(labels(s), (QStringList{"0,0", "0,1"}));
}

// Every sprite of the list skipped: the archive is as it was, with no step
// to undo, and no warning that the list named nothing.
void TestSpriteLists::everySpriteLeftOutChangesNothing()
{
    ScriptedPrompt prompt;
    prompt.answers = {QUserPrompt::Discard, QUserPrompt::Discard};
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath(QStringLiteral("a.png")), encodePng(indexedImage(2, 2, 1))));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("l.zde")), "[SpriteDef]\ngroup = 3\nimage = 1\nfile = a.png\n"
                                                            "[SpriteDef]\ngroup = 3\nimage = 1\nfile = a.png\n"));
    QSprites s(nullptr, 0, false);
    addSprite(s, 3, 1, indexedImage(4, 4, 2), QPoint(), nullptr);
    // Adding the sprite left undo steps and the modified mark. Both are reset, so that anything
    // found after the import comes from the import.
    s.undoStack()->clear();
    s.setModified(false);
    QSignalSpy changed(&s, &QSprites::changed);
    // Returns true although nothing went in: leaving sprites out was the user's choice. A list
    // without sections returns false instead.
    QVERIFY(s.importDef(dir.filePath(QStringLiteral("l.zde")), -1));
    QCOMPARE(prompt.count(QStringLiteral("question")), 2);
    // Two boxes in all, and both are the questions, so no warning was shown.
    QCOMPARE(prompt.shown.size(), 2);
    QCOMPARE(labels(s), QStringList{"3,1"});
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());
    QCOMPARE(changed.count(), 0);

    // With no index left in the group, the next free index leaves the
    // sprite out too, and says why.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("top.zde")), "[SpriteDef]\ngroup = 3\nimage = 65535\nfile = a.png\n"
                                                              "[SpriteDef]\ngroup = 3\nimage = 65535\nfile = a.png\n"));
    // The first 3,65535 is free and goes in without a question. The second is asked about and told
    // to take the next index, but 65535 is the highest and the search does not go back to lower
    // ones such as 2, so the sprite is left out with a warning.
    prompt.answers = {QUserPrompt::Yes};
    QVERIFY(s.importDef(dir.filePath(QStringLiteral("top.zde")), -1));
    QCOMPARE(labels(s), (QStringList{"3,1", "3,65535"}));
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("warning"));
    QVERIFY2(prompt.shown.last().text.contains(QStringLiteral("no free index is left in group 3")),
             qPrintable(prompt.shown.last().text));
}

// Supplies main() and runs the slots. The class is declared in this source file, so the output of
// moc has to be included after it for its meta-object to be compiled.
QTEST_MAIN(TestSpriteLists)
#include "tst_spritelists.moc"
