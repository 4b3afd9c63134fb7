// The sprites editor's exchange with the world outside the archive: images
// saved plain or aligned, sprite lists out and in, sprites from another open
// project and from a sprite sheet, and the alignment tool.
#include "canvas/qsprrender.h"
#include "filesizelimit.h"
#include "items/saveitem.h"
#include "organizer/qorganizereditor.h"
#include "testeditors.h"
#include "qproject.h"
#include "shell/mainwindow.h"
#include "shellenvironment.h"
#include "spritesheet/qsprsheetrender.h"
#include "spritesheet/sprsheetdlg.h"
#include "spriteseditorfixture.h"
#include "spritetestutils.h"
#include "sprites/qspriteseditor.h"
#include "sprites/qsprites.h"
#include "sprites/savespr.h"
#include "sprites/spralign.h"
#include "sprites/sprimport.h"
#include "actions/qtranslationunit.h"
#include "testpaths.h"
#include "workspace/qanimspriteworkspace.h"

#include <QBuffer>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Makes the type known to QVariant, which the data tables need: addColumn and QFETCH in rangeSave
// carry a QItemRange by value. It has to stand at global scope, before the first use of the type
// as a column.
Q_DECLARE_METATYPE(QItemRange)

namespace {

// Only the mode is required, because the other fields count for some modes only. With AllItems the
// group and the interval are ignored, which the PCX row of rangeSave_data relies on; with
// GroupItems and no interval the whole group is meant.
QItemRange itemRange(quint8 mode, int group = 0, bool interval = false, int start = 0, int end = 0)
{
    QItemRange r;
    r.mode = mode;
    r.group = group;
    r.interval = interval;
    r.start = start;
    r.end = end;
    return r;
}

// Folders are listed along with files, so a stray directory fails a comparison just as a stray
// file does. The list is sorted by name, and expected lists have to be written in that order.
QStringList files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The pixels as stored: indexes of an indexed image, colours of another.
QByteArray pixels(const QImage &image)
{
    // An indexed image is left alone so that its palette indexes are compared; anything else goes
    // to one common format, so two images with the same colours match even when they are stored
    // differently.
    const QImage plain = image.format() == QImage::Format_Indexed8 ? image
                                                                    : image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    // Rows are copied one at a time because QImage pads each scan line to a multiple of four
    // bytes. A 9x3 indexed image takes 12 bytes a row, of which the first 9 are kept; the padding
    // may differ between equal images.
    for (int y = 0; y < plain.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(plain.constScanLine(y)), plain.width() * plain.depth() / 8);
    return bytes;
}

// Gives "group,index" for each sprite in archive order, so a single list comparison checks both
// the numbering and the place where sprites were inserted.
QStringList labels(const QSprites *sprites)
{
    QStringList out;
    for (const QSprite *s : sprites->sprites())
        out << QStringLiteral("%1,%2").arg(s->itemGroup()).arg(s->itemIndex());
    return out;
}

// An indexed sheet on background 0 holding figures of colour 1..: a 10x20
// block, a 6x6 block, an L of 8x8 and a stray pixel.
QImage indexedSheet()
{
    // The fill puts index 0 everywhere and leaves the colour table of the helper's image in place;
    // without it the helper's own pixels would be the background the figures stand on.
    QImage sheet = indexedImage(64, 48, 0);
    sheet.fill(0);
    // On an indexed image setPixel takes a palette index, not a colour, so the last argument is
    // the table entry to use.
    const auto block = [&](int x, int y, int w, int h, uint colour) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                sheet.setPixel(i, j, colour);
    };
    block(2, 2, 10, 20, 1);
    block(20, 4, 6, 6, 2);
    // The two blocks of the L overlap at its foot: columns 40..41 over rows 30..37, and columns
    // 40..47 over rows 36..37. Their common bounding box is 40,30 with size 8x8, the region that
    // sheetDetectionAndHandDrawnRegions expects.
    block(40, 30, 2, 8, 3);
    block(40, 36, 8, 2, 3);
    // Detection is expected to pass over this pixel: the sheet holds four separate figures, yet
    // the tests count on three regions.
    sheet.setPixel(60, 2, 4);
    return sheet;
}

// Has to be called before the command that opens the dialog, since that command does not return
// until the dialog closes. The zero timer then fires inside the dialog's own event loop. What fill
// captures by reference must still be alive at that moment, and fill is responsible for closing
// the dialog.
template<typename D, typename F>
void answerDialog(F fill)
{
    // The cast makes this do nothing when no dialog is active or the active one is of another
    // type. The timer fires once either way, so an answer that found no dialog is used up and not
    // kept for a later one.
    QTimer::singleShot(0, [fill]() {
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget()))
            fill(dialog);
    });
}

} // namespace

// The fixture's window, editor and scripted prompt are shared by the tests. m_sprites is a plain
// pointer to the archive a test is working on: after m_c->newProject() the editor shows another
// archive, and the test has to assign m_sprites again before it calls addSprite or axisOf.
class TestSpritesExchange : public QObject, private SpritesEditorFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function and around each row of a data-driven
    // one, so no row sees the sprites or prompts of the row before.
    void init();
    void cleanup();
    void commandsAreInTheMenu();
    void rangeSave_data();
    void rangeSave();
    void alignedSaveWritesTheAxisFile();
    void failedWritesAreReportedAndStopTheBatch_data();
    void failedWritesAreReportedAndStopTheBatch();
    void rangeNamesStayInTheFolder_data();
    void rangeNamesStayInTheFolder();
    void listExportAndImportGiveTheSameSprites();
    void projectImport_data();
    void projectImport();
    void projectImportAsksAboutTakenNumbers();
    void projectImportLeavesOutGroupsPast65535();
    void importDialogOrdersItsRanges();
    void alignmentToolMovesTheSelectedSprites();
    void sheetZoomLimits();
    void sheetDetectionAndHandDrawnRegions();
    void sheetRegionsBecomeSprites();
    void sheetsWithoutColours_data();
    void sheetsWithoutColours();
    void sheetOfKfmSprites();

private:
    QSprite *addSprite(uint group, uint index, QPoint axis, int w = 6, int h = 4);
    QPoint axisOf(int position) const { return m_sprites->at(uint(position))->offset(); }

    // Lives as long as the test object, so unlike the window it is not renewed between tests.
    // Files written here stay until the end, and a test that reuses a name such as sheet.pcx
    // overwrites the earlier file.
    QTemporaryDir m_dir;
};

void TestSpritesExchange::init()
{
    openSpritesWindow();
}

void TestSpritesExchange::cleanup()
{
    closeSpritesWindow();
}

// Adds to whichever archive m_sprites points at. The picture is generated from group plus index,
// so neighbouring indexes get different input, while 5,3 and 6,2 both pass 8. Tests that must tell
// such sprites apart also vary the size.
QSprite *TestSpritesExchange::addSprite(uint group, uint index, QPoint axis, int w, int h)
{
    QSprite *s = m_sprites->add();
    // The image goes in before setInfo, because setInfo is handed the palette the sprite has at
    // that point; in the other order it would be the palette from before the image.
    s->setImage(indexedImage(w, h, int(group + index)), Share, false, OwnPalette, QSubItem(1, 1));
    s->setInfo(QSubItem(group, index), axis, s->palette(), 0);
    return s;
}

void TestSpritesExchange::commandsAreInTheMenu()
{
    // Separators are dropped and mnemonics stripped, so the checks below are about the order and
    // wording of commands and do not depend on how the menu is divided or which letters are
    // underlined.
    QStringList texts;
    for (QAction *a : m_editor->menu()->actions())
        if (!a->isSeparator())
            texts << QTranslationUnit::withoutMnemonic(a->text());
    const QStringList expected{"Change image...", "Save image...", "Save image (aligned)...", "Crop image"};
    QCOMPARE(texts.mid(texts.indexOf("Change image..."), 4), expected);
    // The two commands have to be neighbours. If both were missing, indexOf would give -1 on each
    // side and the comparison would be -1 against -2, which still fails.
    QVERIFY(texts.indexOf("Alignment Tool") == texts.indexOf("Image editor") - 1);
    QCOMPARE(texts.mid(texts.indexOf("Export..."), 4),
             (QStringList{"Export...", "Import...", "Import from another project...", "Import from a sprite sheet..."}));
}

void TestSpritesExchange::rangeSave_data()
{
    QTest::addColumn<QItemRange>("range");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QSize>("firstSize"); // of the first file's image
    QTest::newRow("current") << itemRange(CurrentItem) << "pose.png" << QStringList{"pose.png"} << QSize(7, 5);
    // A group save puts "_group-index" before the suffix, whereas the current sprite alone keeps
    // the chosen name unchanged, as the row above shows.
    QTest::newRow("group 5, 2..3") << itemRange(GroupItems, 5, true, 2, 3) << "pose.png"
                                   << QStringList{"pose_5-2.png", "pose_5-3.png"} << QSize(7, 5);
    // The bounds of an interval are not swapped: 3..2 is an empty range, so no file appears, the
    // count is 0 and no error is shown. The size column is not read for this row.
    QTest::newRow("group 5, 3..2 matches none") << itemRange(GroupItems, 5, true, 3, 2) << "pose.png" << QStringList{}
                                                << QSize();
    // Group 9 and the interval 7..7 match no sprite at all; the four expected files show that
    // AllItems looks at neither.
    QTest::newRow("all, as PCX") << itemRange(AllItems, 9, true, 7, 7) << "pose.pcx"
                                 << QStringList{"pose_5-1.pcx", "pose_5-2.pcx", "pose_5-3.pcx", "pose_6-2.pcx"}
                                 << QSize(6, 4);
    QTest::newRow("BMP") << itemRange(GroupItems, 6) << "pose.bmp" << QStringList{"pose_6-2.bmp"} << QSize(6, 4);
    QTest::newRow("no suffix writes PNG") << itemRange(GroupItems, 6) << "pose" << QStringList{"pose_6-2.png"}
                                          << QSize(6, 4);
}

void TestSpritesExchange::rangeSave()
{
    QFETCH(QItemRange, range);
    QFETCH(QString, chosen);
    QFETCH(QStringList, expected);
    QFETCH(QSize, firstSize);
    addSprite(5, 1, QPoint());
    // The only sprite of 7x5. It sits at position 1, which definePos(1) makes the shown one, so
    // the "current" row and the "2..3" row can both recognise it by size.
    addSprite(5, 2, QPoint(), 7, 5);
    addSprite(5, 3, QPoint());
    addSprite(6, 2, QPoint());
    m_editor->definePos(1);
    QTemporaryDir out;
    const int written = m_editor->saveImages(out.filePath(chosen), range, false);
    QCOMPARE(files(out.path()), expected);
    // The return value is the number of files written, so it has to agree with what the folder
    // holds, including 0 for the empty range.
    QCOMPARE(written, int(expected.size()));
    QCOMPARE(m_env->prompt->count(QStringLiteral("critical")), 0);
    // Each file reads back in its own format, as its sprite's image.
    if (!expected.isEmpty()) {
        const QImage back = loadImageFile(out.filePath(expected.first()));
        QCOMPARE(back.size(), firstSize);
        // Turns the file name back into a label: "pose_5-2.png" becomes "5-2.png", then "5-2",
        // then "5,2", which is looked up in the archive. The current sprite's "pose.png" has no
        // numbers in it, hence the fixed position 1 for that mode.
        QString label = expected.first().section(QLatin1Char('_'), 1).section(QLatin1Char('.'), 0, 0);
        const int at = range.mode == CurrentItem ? 1 : labels(m_sprites).indexOf(label.replace('-', ','));
        QCOMPARE(back.pixel(1, 1), m_sprites->at(uint(at))->image(Remapped).pixel(1, 1));
    }
}

// Traces the common canvas. The axes 10,20 and 30,5 give a common axis of 30,20. To its right the
// sprites need 12-10=2 and 40-30=10 pixels, below it 25-20=5 and 10-5=5, so the canvas is 30+10 by
// 20+5, or 40x25.
void TestSpritesExchange::alignedSaveWritesTheAxisFile()
{
    addSprite(3, 0, QPoint(10, 20), 12, 25);
    addSprite(3, 1, QPoint(30, 5), 40, 10);
    addSprite(4, 0, QPoint(99, 99), 2, 2); // another group: not on the canvas
    m_editor->definePos(0);
    ScriptedPrompt &prompt = *m_env->prompt;
    // The answer has to be queued before the save, because the question is asked from within
    // saveImages.
    prompt.answers << QUserPrompt::Yes;
    QTemporaryDir out;
    QCOMPARE(m_editor->saveImages(out.filePath("a.png"), itemRange(GroupItems, 3), true), 2);
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("question"));
    QCOMPARE(prompt.shown.last().title, QStringLiteral("Perfect axis"));
    QCOMPARE(prompt.shown.last().text,
             QStringLiteral("The axis is X: 30, Y: 20. Do you want to save this information to a file?"));
    QFile axis(out.filePath("axis.txt"));
    QVERIFY(axis.open(QIODevice::ReadOnly));
    // Compared byte for byte: the lines are separated by CR LF and there is no line end after the
    // last one.
    QCOMPARE(axis.readAll(), QByteArray("X axis: 30\r\nY axis: 20"));
    QCOMPARE(files(out.path()), (QStringList{"a_3-0.png", "a_3-1.png", "axis.txt"}));

    // Both images share one canvas (the largest axis plus the largest extent
    // beyond it), each with its axis at the common axis.
    const QImage first = loadImageFile(out.filePath("a_3-0.png"));
    const QImage second = loadImageFile(out.filePath("a_3-1.png"));
    QCOMPARE(first.size(), QSize(40, 25));
    QCOMPARE(second.size(), QSize(40, 25));
    const QImage source = m_sprites->at(0)->image(Remapped);
    // The first sprite's own axis is 10,20, so its left edge moves to column 30-10=20 and its top
    // stays at row 0. Its corners 0,0 and 11,24 therefore land at 20,0 and 31,24.
    QCOMPARE(first.pixel(30 - 10, 20 - 20), source.pixel(0, 0));
    QCOMPARE(first.pixel(30 - 10 + 11, 20 - 20 + 24), source.pixel(11, 24));

    // No keeps the images and writes no axis file.
    QTemporaryDir again;
    prompt.answers << QUserPrompt::No;
    // In aligned mode too, a single sprite keeps the chosen name without numbers, and the axis
    // question is asked even though there is only one image to align.
    QCOMPARE(m_editor->saveImages(again.filePath("b.png"), itemRange(CurrentItem, 3), true), 1);
    QCOMPARE(files(again.path()), QStringList{"b.png"});
}

void TestSpritesExchange::failedWritesAreReportedAndStopTheBatch_data()
{
    QTest::addColumn<int>("limit"); // 0: no limit
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("aligned");
    QTest::newRow("missing folder") << 0 << "gone/pose.png" << false;
    // The limit is in bytes. The large image has 120x90=10800 random pixels of one byte each,
    // which PNG compression cannot bring anywhere near 4000, while a 2x2 image fits easily.
    QTest::newRow("file size limit") << 4000 << "pose.png" << false;
    // All axes are 0,0 here, so the common canvas is the size of the largest sprite and even a 2x2
    // sprite becomes a BMP of more than 10800 bytes. The first write already fails.
    QTest::newRow("file size limit, aligned") << 4000 << "pose.bmp" << true;
}

void TestSpritesExchange::failedWritesAreReportedAndStopTheBatch()
{
    QFETCH(int, limit);
    QFETCH(QString, chosen);
    QFETCH(bool, aligned);
    // A small first sprite fits under the limit; the large second does not.
    addSprite(1, 0, QPoint(), 2, 2);
    QSprite *large = addSprite(1, 1, QPoint(), 120, 90);
    // Noise, because a regular picture could compress to less than the limit and the write would
    // then succeed. The fixed seed makes each run produce the same file size.
    QImage noise = indexedImage(120, 90, 0);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.scanLine(y)[x] = uchar(random.bounded(256));
    large->setImage(noise, Share, false, OwnPalette, QSubItem(1, 1));
    // Many more small sprites behind it: more than the saving has under way.
    for (uint i = 2; i < 300; ++i)
        addSprite(1, i, QPoint(), 2, 2);
    m_editor->definePos(0);
    QTemporaryDir out;
    ScriptedPrompt &prompt = *m_env->prompt;
    // Declared outside the block so that it outlives the size limit. The limit object goes away
    // when the block ends, before the axis file check further down writes its own image.
    int written;
    {
        std::unique_ptr<FileSizeLimit> cap;
        if (limit > 0)
            cap = std::make_unique<FileSizeLimit>(rlim_t(limit));
        written = m_editor->saveImages(out.filePath(chosen), itemRange(AllItems), aligned);
    }
    // One message for the whole batch, however many writes were under way when the first one
    // failed.
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(prompt.count(QStringLiteral("question")), 0); // no axis question after a failure
    const QString text = prompt.shown.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("Could not write the image ")), qPrintable(text));
    const QStringList left = files(out.path());
    // Equality also shows that a failed write leaves nothing behind: a truncated file would be
    // listed in the folder without being counted.
    QCOMPARE(written, int(left.size()));
    if (limit == 0) {
        QCOMPARE(written, 0);
        QVERIFY(text.contains(QDir::toNativeSeparators(out.filePath("gone/pose_1-0.png"))));
    } else if (!aligned) {
        // The large image failed and is named; the batch stopped soon after,
        // long before the end of the range.
        QVERIFY(text.contains(QStringLiteral("pose_1-1.png")));
        QVERIFY(left.contains(QStringLiteral("pose_1-0.png")));
        QVERIFY(!left.contains(QStringLiteral("pose_1-1.png")));
        // An upper bound, not an exact number: writes already started when the failure shows up
        // may still finish, so the count can vary. Of 300 sprites, fewer than 200 written is
        // enough to show that the batch did not run to its end.
        QVERIFY2(written < 200, qPrintable(QString::number(written)));
    } else {
        // On the common canvas every image is large: nothing is written.
        QCOMPARE(written, 0);
        QVERIFY(text.contains(QStringLiteral("pose_1-0.bmp")));
    }
    QVERIFY(text.contains(QStringLiteral("%1 image(s) were written; the saving stopped there.").arg(written)));

    // An axis file that cannot be written is reported by name too.
    QTemporaryDir axisOut;
    // A directory of that name makes opening the axis file for writing fail, while the image
    // beside it can still be written. That is why the save below returns 1 and yet ends in an
    // error message.
    QVERIFY(QDir(axisOut.path()).mkdir(QStringLiteral("axis.txt")));
    prompt.answers << QUserPrompt::Yes;
    QCOMPARE(m_editor->saveImages(axisOut.filePath("c.png"), itemRange(CurrentItem, 1), true), 1);
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("critical"));
    QVERIFY(prompt.shown.last().text.contains(QDir::toNativeSeparators(axisOut.filePath("axis.txt"))));
}

void TestSpritesExchange::rangeNamesStayInTheFolder_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("index");
    QTest::addColumn<QString>("expected"); // the name in the chosen file's folder
    QTest::newRow("plain") << "out/pose.png" << 5u << 2u << "pose_5-2.png";
    // The numbers are written as signed 32-bit values: 0xFFFFFFFF comes out as -1 and 0x80000000
    // as -2147483648. The two dashes in a row are the separator followed by the minus sign.
    QTest::newRow("largest numbers") << "out/pose.png" << 0xFFFFFFFFu << 0x80000000u << "pose_-1--2147483648.png";
    // The name ".." splits at its last dot into the base "." and an empty suffix. The numbers go
    // between them, which gives "._1-2.", an ordinary file name that no longer means the parent
    // folder.
    QTest::newRow("dots for a name") << "out/.." << 1u << 2u << "._1-2.";
    QTest::newRow("dotted base") << "out/..png" << 1u << 2u << "._1-2.png";
    QTest::newRow("parent in the middle") << "out/../x/pose.bmp" << 0u << 0u << "pose_0-0.bmp";
}

void TestSpritesExchange::rangeNamesStayInTheFolder()
{
    QFETCH(QString, chosen);
    QFETCH(uint, group);
    QFETCH(uint, index);
    QFETCH(QString, expected);
    const QString path = m_dir.path() + QLatin1Char('/') + chosen;
    // Only the name is worked out and nothing is written, so the folders in the table need not
    // exist.
    const QString name = QSpritesEditor::rangeFileName(path, group, index);
    const QString folder = QFileInfo(path).absolutePath();
    QCOMPARE(name, folder + QLatin1Char('/') + expected);
    // The result is parsed again because comparing text is not enough: a file part of ".." or one
    // with a slash in it would make the path lead to another folder.
    QCOMPARE(QFileInfo(name).absolutePath(), folder);
}

// Checks a round trip through sprite lists with two indexed sprites and one true-colour sprite,
// first as a whole archive and then as one group.
void TestSpritesExchange::listExportAndImportGiveTheSameSprites()
{
    addSprite(2, 0, QPoint(3, 4));
    addSprite(2, 1, QPoint(-5, 7), 9, 3);
    QSprite *truecolour = m_sprites->add();
    truecolour->setImage(trueColourImage(5, 5, qRgba(10, 20, 30, 255)), Share, false, OwnPalette, QSubItem(1, 1));
    // A true-colour sprite has no palette, so null is passed. The comparison loop below tests for
    // this before it looks at a colour table entry.
    truecolour->setInfo(QSubItem(8, 1), QPoint(1, 2), nullptr, 0);
    m_editor->definePos(0);
    QTemporaryDir out;
    const QString list = out.filePath("kit.zde");
    const QString group = out.filePath("group.zde");
    // The flag selects the whole archive and the group number is then unused; with false, as in
    // the next call, only the sprites of the given group go into the list.
    QVERIFY(m_editor->exportTo(list, true, 0));
    QVERIFY(m_editor->exportTo(group, false, 2));
    QCOMPARE(m_env->prompt->count(QStringLiteral("critical")), 0);
    // A list that cannot be written is reported, never taken for done.
    QVERIFY(!m_editor->exportTo(out.filePath("gone/kit.zde"), true, 0));
    QCOMPARE(m_env->prompt->count(QStringLiteral("critical")), 1);
    QVERIFY(m_env->prompt->shown.last().text.contains(QStringLiteral("kit.zde")));

    // The first project stays open behind the new one, so this pointer remains valid and its
    // sprites can serve as the reference for the imported copies.
    const QSprites *source = m_sprites;
    m_c->newProject();
    QSprites *target = m_editor->sprites();
    QVERIFY(target && target != source);
    m_sprites = target;
    addSprite(0, 0, QPoint());
    addSprite(0, 1, QPoint());
    m_editor->definePos(0);
    QVERIFY(m_editor->importList(list));
    // Inserted after the sprite shown, the first imported one selected.
    QCOMPARE(labels(target), (QStringList{"0,0", "2,0", "2,1", "8,1", "0,1"}));
    QCOMPARE(target->currentIndex(), 1u);
    // Source position i corresponds to target position i + 1, since the target's own 0,0 stays in
    // front of the imported sprites.
    for (uint i = 0; i < 3; ++i) {
        const QSprite *a = source->at(i);
        const QSprite *b = target->at(i + 1);
        QCOMPARE(b->offset(), a->offset());
        QCOMPARE(b->image(Default).format(), a->image(Default).format());
        QCOMPARE(pixels(b->image(Default)), pixels(a->image(Default)));
        // The mask drops the top byte, so only red, green and blue are compared and a different
        // alpha value in the table does not matter.
        if (a->palette())
            QCOMPARE(b->image(Default).color(5) & 0xffffff, a->image(Default).color(5) & 0xffffff);
    }
    // One undo step takes the whole import back.
    m_editor->undo();
    QCOMPARE(labels(target), (QStringList{"0,0", "0,1"}));

    // Only one group, into an empty archive: the first sprite is selected.
    m_c->newProject();
    m_sprites = m_editor->sprites();
    QVERIFY(m_sprites->count() == 0);
    QVERIFY(m_editor->importList(group));
    QCOMPARE(labels(m_sprites), (QStringList{"2,0", "2,1"}));
    QCOMPARE(m_sprites->currentIndex(), 0u);
}

void TestSpritesExchange::projectImport_data()
{
    QTest::addColumn<bool>("renumber");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QStringList>("expected");
    // "Add" is ticked in this row although the numbering is kept: it must have no effect, and the
    // group stays 2.
    QTest::newRow("keep numbering") << false << true << QStringList{"0,0", "2,1", "2,4", "0,1"};
    // Without "Add" the value replaces the group, giving 100; in the next row it is added to it,
    // giving 100+2=102. The indexes 1 and 4 are kept in both.
    QTest::newRow("renumber") << true << false << QStringList{"0,0", "100,1", "100,4", "0,1"};
    QTest::newRow("renumber and add") << true << true << QStringList{"0,0", "102,1", "102,4", "0,1"};
}

void TestSpritesExchange::projectImport()
{
    QFETCH(bool, renumber);
    QFETCH(bool, add);
    QFETCH(QStringList, expected);
    ScriptedPrompt &prompt = *m_env->prompt;
    QCOMPARE(m_c->projectCount(), 1);
    // With one project open there is nothing to import from: no dialog opens.
    bool dialogOpened = false;
    answerDialog<sprimport>([&](sprimport *d) { dialogOpened = true; d->reject(); });
    m_editor->projImport();
    // No dialog took the queued answer, so it is still waiting. Running the event loop once uses
    // it up here; left pending, it would fire later and could reject the dialog the test really
    // wants to fill in.
    QTest::qWait(0);
    QVERIFY(!dialogOpened);
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("warning"));
    QCOMPARE(prompt.shown.last().text, QStringLiteral("You can't import from the destination project!"));

    QSprites *source = m_editor->sprites();
    m_sprites = source;
    addSprite(1, 0, QPoint(4, 5));
    addSprite(2, 1, QPoint(6, 7), 8, 8);
    addSprite(2, 4, QPoint(1, 1));
    addSprite(3, 1, QPoint());
    // Set on the sprite that will be imported first, so that the check after the import can tell
    // whether flags travel along with the pixels and the axis.
    source->at(1)->setFlag(DecompressOnLoad, true);
    m_c->newProject();
    m_sprites = m_editor->sprites();
    QVERIFY(m_sprites != source);
    addSprite(0, 0, QPoint());
    addSprite(0, 1, QPoint());
    m_editor->definePos(0);
    const int steps = m_sprites->undoStack()->count();

    answerDialog<sprimport>([&](sprimport *d) {
        // Two projects are open and one is listed: the destination is not offered as a source.
        QCOMPARE(d->projectList()->count(), 1);
        d->groupFrom()->setValue(2);
        d->groupTo()->setValue(2);
        d->addValue()->setValue(100);
        // Has to follow the line that sets the value, because changing the value ticks "Add" by
        // itself, as importDialogOrdersItsRanges shows. In the other order the row without "Add"
        // would run with it on.
        d->addCheck()->setChecked(add);
        d->renumberChoice()->setChecked(renumber);
        d->accept();
    });
    m_editor->projImport();
    QCOMPARE(labels(m_sprites), expected);
    QCOMPARE(m_sprites->currentIndex(), 1u);
    QCOMPARE(m_sprites->at(1)->offset(), QPoint(6, 7));
    QVERIFY(m_sprites->at(1)->flag(DecompressOnLoad));
    QCOMPARE(pixels(m_sprites->at(1)->image(Default)), pixels(source->at(1)->image(Default)));
    QCOMPARE(prompt.shown.last().text, QStringLiteral("2 sprite(s) were imported!"));
    // Both sprites went in as a single step, so the one undo below has to remove the two of them.
    QCOMPARE(m_sprites->undoStack()->count(), steps + 1);
    m_editor->undo();
    QCOMPARE(labels(m_sprites), (QStringList{"0,0", "0,1"}));

    // Ranges that select nothing import nothing and say so.
    answerDialog<sprimport>([](sprimport *d) {
        // The source has groups 1 to 3 only, so a range starting at 50 finds no sprite whatever
        // its upper end is.
        d->groupFrom()->setValue(50);
        d->accept();
    });
    m_editor->projImport();
    QCOMPARE(labels(m_sprites), (QStringList{"0,0", "0,1"}));
    QCOMPARE(prompt.shown.last().text, QStringLiteral("No sprite imported!"));
}

// Kept numbers the archive has already are asked about as added images are;
// the answers decide, and the stage's own sprites stay the ones shown.
void TestSpritesExchange::projectImportAsksAboutTakenNumbers()
{
    ScriptedPrompt &prompt = *m_env->prompt;
    QSprites *source = m_editor->sprites();
    m_sprites = source;
    // The source sprites are 2, 3, 4 and 5 pixels wide and the target's are 6, so the width tells
    // which sprite stands behind a number after the import.
    for (uint i = 0; i < 4; ++i)
        addSprite(0, i, QPoint(), 2 + int(i), 2);
    m_c->newProject();
    m_sprites = m_editor->sprites();
    addSprite(0, 0, QPoint());
    addSprite(0, 1, QPoint());
    m_editor->definePos(0);
    const int shownBefore = prompt.shown.size();

    answerDialog<sprimport>([&](sprimport *d) { d->accept(); });
    // Two answers are enough: 0,0 and 0,1 are taken in the target, while 0,2 and 0,3 are free and
    // are imported without a question.
    prompt.answers = {QUserPrompt::Discard, QUserPrompt::Discard};
    m_editor->projImport();
    const QList<ScriptedPrompt::Shown> shown = prompt.shown.mid(shownBefore);
    // Two questions and the closing report.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].kind, QStringLiteral("question"));
    QCOMPARE(shown[0].title, QStringLiteral("Confict"));
    QVERIFY(shown[0].text.startsWith(QStringLiteral("The index 0 of the group 0 is already in use.")));
    QVERIFY(shown[1].text.startsWith(QStringLiteral("The index 1 of the group 0 is already in use.")));
    QCOMPARE(shown[2].text, QStringLiteral("2 sprite(s) were imported!"));
    QCOMPARE(labels(m_sprites), (QStringList{"0,0", "0,2", "0,3", "0,1"}));
    // Still 6 wide, so the target's own 0,0 and 0,1 were kept and not replaced by the source's
    // sprites of the same numbers.
    QCOMPARE(int(m_sprites->at(0)->imageProperties().width), 6);
    QCOMPARE(int(m_sprites->at(3)->imageProperties().width), 6);
    // Takes back the first import and shows 0,0 again, so that the second import starts from the
    // same two sprites and inserts at the same place.
    m_editor->undo();
    m_editor->definePos(0);

    // Yes to all: each copy takes the next index no sprite has.
    answerDialog<sprimport>([&](sprimport *d) { d->accept(); });
    prompt.answers = {QUserPrompt::YesToAll};
    m_editor->projImport();
    // The count runs over the whole test: two questions from the first import and a single one
    // from this import, because "Yes to all" also settles the conflicts that follow.
    QCOMPARE(prompt.count(QStringLiteral("question")), 3);
    QCOMPARE(labels(m_sprites), (QStringList{"0,0", "0,2", "0,3", "0,4", "0,5", "0,1"}));
    // The sprite now numbered 0,2 is 2 pixels wide, so it is the source's 0,0. The source's own
    // 0,2 therefore had to take another number, and the four copies together fill the indexes 2 to
    // 5.
    QCOMPARE(int(m_sprites->at(1)->imageProperties().width), 2);
}

// An archive stores 16-bit numbers: a group added past 65535 would be saved
// as a lower one, over the sprites that group has.
void TestSpritesExchange::projectImportLeavesOutGroupsPast65535()
{
    ScriptedPrompt &prompt = *m_env->prompt;
    // The three groups probe the limit with 1000 added: 65000 gives 66000 and is left out, 2 gives
    // 1002, and 64535 gives exactly 65535, the largest number that is still accepted.
    m_sprites = m_editor->sprites();
    addSprite(65000, 0, QPoint());
    addSprite(2, 3, QPoint());
    addSprite(64535, 7, QPoint());
    m_c->newProject();
    m_sprites = m_editor->sprites();
    addSprite(0, 0, QPoint());
    m_editor->definePos(0);
    const int steps = m_sprites->undoStack()->count();
    const int shownBefore = prompt.shown.size();

    answerDialog<sprimport>([](sprimport *d) {
        d->renumberChoice()->setChecked(true);
        d->addCheck()->setChecked(true);
        d->addValue()->setValue(1000);
        d->accept();
    });
    m_editor->projImport();
    QCOMPARE(labels(m_sprites), (QStringList{"0,0", "1002,3", "65535,7"}));
    const QList<ScriptedPrompt::Shown> shown = prompt.shown.mid(shownBefore);
    // The warning about what was left out comes first and the report second; the report counts
    // only the sprites that did go in.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].kind, QStringLiteral("warning"));
    QCOMPARE(shown[0].text,
             QStringLiteral("These sprites were not imported:\n65000,0: its group would be 66000, past 65535"));
    QCOMPARE(shown[1].text, QStringLiteral("2 sprite(s) were imported!"));
    QCOMPARE(m_sprites->undoStack()->count(), steps + 1);

    // Every sprite left out: no step to undo.
    m_editor->undo();
    const int stepsAfter = m_sprites->undoStack()->count();
    answerDialog<sprimport>([](sprimport *d) {
        d->groupFrom()->setValue(65000);
        d->groupTo()->setValue(65000);
        d->renumberChoice()->setChecked(true);
        d->addCheck()->setChecked(true);
        // 65000+536=65536, one past the limit, and the range holds only that one sprite.
        d->addValue()->setValue(536);
        d->accept();
    });
    m_editor->projImport();
    QCOMPARE(labels(m_sprites), (QStringList{"0,0"}));
    QCOMPARE(prompt.shown.last().text, QStringLiteral("No sprite imported!"));
    // The count alone could not show this. The undone import is still on the stack, and a new step
    // would take its place and leave the count the same. The index would then be one higher than
    // steps, which is why it is checked as well.
    QCOMPARE(m_sprites->undoStack()->count(), stepsAfter);
    QCOMPARE(m_sprites->undoStack()->index(), steps);
}

// Works on a dialog that is never executed: its fields are set directly and values() is read back.
void TestSpritesExchange::importDialogOrdersItsRanges()
{
    sprimport d(m_window.get(), m_window->controller());
    // Raising the lower bound to 40 pulls the upper one up from 10 to 40 and ticks the group
    // choice. Lowering the upper bound afterwards is left as typed, and values() puts the ends in
    // order: 40 and 5 become 5..40, and 9 and 2 become 2..9.
    d.groupTo()->setValue(10);
    d.groupFrom()->setValue(40);
    QVERIFY(d.groupChoice()->isChecked());
    QCOMPARE(d.groupTo()->value(), 40);
    d.groupTo()->setValue(5);
    d.indexFrom()->setValue(9);
    d.indexTo()->setValue(2);
    d.addValue()->setValue(3);
    d.paletteChoice()->setCurrentIndex(2);
    // A copy of the settings at this moment. The renumbering switched on further down does not
    // change it, so the checks on it at the end still describe the state before.
    const QSpriteImportSelection s = d.values();
    QCOMPARE(s.groupFrom, 5);
    QCOMPARE(s.groupTo, 40);
    QCOMPARE(s.indexFrom, 2);
    QCOMPARE(s.indexTo, 9);
    QVERIFY(s.add);
    QVERIFY(!s.renumber); // the value ticks "Add" but does not renumber
    // "Add" and its value count only when renumbering: greyed until then.
    QVERIFY(!d.addCheck()->isEnabled());
    QVERIFY(!d.addValue()->isEnabled());
    d.renumberChoice()->setChecked(true);
    QVERIFY(d.addCheck()->isEnabled());
    QVERIFY(d.addValue()->isEnabled());
    d.findChild<QRadioButton *>(QStringLiteral("keepNum"))->setChecked(true);
    QVERIFY(!d.addCheck()->isEnabled());
    QVERIFY(!d.addValue()->isEnabled());
    QVERIFY(!s.onlyIndexes);
    // Entry 2 of the palette list was chosen and comes out as mode 3: modes are numbered one
    // higher than positions in the list.
    QCOMPARE(s.paletteMode, 3u);
    d.grab().save(screenshotFolder() + QStringLiteral("/spriteimport.png"));
}

void TestSpritesExchange::alignmentToolMovesTheSelectedSprites()
{
    addSprite(1, 0, QPoint(0, 0));
    addSprite(1, 1, QPoint(10, 10));
    addSprite(1, 2, QPoint(-3, 4));
    addSprite(1, 3, QPoint(7, 7));
    // Empties the stack so that the counts below are those of the alignment alone, without steps
    // that came from setting up the sprites.
    m_sprites->undoStack()->clear();
    m_editor->definePos(1);
    // Created before the dialog opens, because the editor announces the new axis while the tool is
    // still running.
    QSignalSpy shown(m_editor, &QSpritesEditor::setX);
    answerDialog<SprAlign>([this](SprAlign *d) {
        QItemSelectionModel *sel = d->list()->selectionModel();
        QAbstractItemModel *model = d->list()->model();
        QCOMPARE(model->rowCount(), 4);
        d->findChild<QPushButton *>("pushButton_5")->click(); // select all
        d->findChild<QPushButton *>("pushButton_3")->click(); // inverse: none
        QCOMPARE(sel->selectedRows().size(), 0);
        d->findChild<QPushButton *>("pushButton_3")->click(); // inverse: all
        QCOMPARE(sel->selectedRows().size(), 4);
        // The last row is taken out of the selection, so sprite 1,3 has to keep its axis of 7,7
        // while the others move.
        sel->select(model->index(3, 0), QItemSelectionModel::Deselect);
        d->xBox()->setValue(5);
        d->yBox()->setValue(-2);
        QSignalSpy update(d, &SprAlign::update);
        // Applied twice, and each time the offset is added to the axis as it is then. 5,-2 twice
        // makes 10,-4, which takes 10,10 to 20,6 and -3,4 to 7,0.
        d->findChild<QPushButton *>("pushButton")->click();
        d->findChild<QPushButton *>("pushButton")->click();
        QCOMPARE(update.size(), 2);
        d->findChild<QPushButton *>("pushButton_4")->click(); // clear: Apply does nothing
        d->findChild<QPushButton *>("pushButton")->click();
        QCOMPARE(update.size(), 2);
        d->findChild<QPushButton *>("pushButton_2")->click(); // close
    });
    m_editor->alignTools();
    QCOMPARE(axisOf(0), QPoint(10, -4));
    QCOMPARE(axisOf(1), QPoint(20, 6));
    QCOMPARE(axisOf(2), QPoint(7, 0));
    QCOMPARE(axisOf(3), QPoint(7, 7));
    // Three selected sprites in two applications: each sprite moved is a step of its own, so six
    // undos are needed to get back to the start.
    QCOMPARE(m_sprites->undoStack()->count(), 6);
    // The editor showed the shown sprite's new axis.
    QVERIFY(!shown.isEmpty());
    // Sprite 1 is the shown one, and its X went from 10 to 20.
    QCOMPARE(shown.last().at(0).toInt(), 20);
    for (int i = 0; i < 6; ++i)
        m_editor->undo();
    QCOMPARE(axisOf(0), QPoint(0, 0));
    QCOMPARE(axisOf(1), QPoint(10, 10));

    // An offset of nothing still records one step per selected sprite.
    m_sprites->undoStack()->clear();
    SprAlign d(m_window.get(), m_sprites);
    d.findChild<QPushButton *>("pushButton_5")->click();
    d.findChild<QPushButton *>("pushButton")->click();
    QCOMPARE(m_sprites->undoStack()->count(), 4);

    // An empty list: nothing to select.
    QSprites empty(nullptr, 0, false);
    // An archive with no sprites, so that selecting all rows and inverting the selection both run
    // on an empty list.
    SprAlign none(m_window.get(), &empty);
    none.findChild<QPushButton *>("pushButton_5")->click();
    none.findChild<QPushButton *>("pushButton_3")->click();
    QCOMPARE(none.list()->selectionModel()->selectedRows().size(), 0);
}

// The zoom is a step number from 0 to 9: 2 is 1:1, where the view starts, 3 is 2:1 and 1 is 1:2.
// The buttons and the wheel both stop at the ends of that range, but only zoomOut also considers
// the size of the image.
void TestSpritesExchange::sheetZoomLimits()
{
    SprSheetDlg d(m_window.get(), m_window->controller());
    QSprSheetRender *r = d.renderer();
    QCOMPARE(r->zoomStep(), 2);
    QCOMPARE(r->offset(), QPoint());
    // No image: refused at 1:1.
    r->zoomOut();
    QCOMPARE(r->zoomStep(), 2);
    // Nine steps up from 2 would reach 11; the view stops at 9.
    for (int i = 0; i < 9; ++i)
        r->zoomIn();
    QCOMPARE(r->zoomStep(), 9);

    // The wheel looks at no image size; one notch a step, a smaller delta none.
    const auto wheel = [&](int delta) {
        // The event is built by hand and given straight to the renderer. Only the vertical angle
        // matters: Qt reports 120 for one notch of an ordinary wheel.
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        r->wheel(&e);
    };
    wheel(-120);
    QCOMPARE(r->zoomStep(), 8);
    // Three notches from 8 would be 11, so this stops at 9. In the same way the twenty notches
    // down below end at 0, and two notches up from there lead back to 1:1.
    wheel(360);
    QCOMPARE(r->zoomStep(), 9);
    wheel(-100);
    QCOMPARE(r->zoomStep(), 9);
    wheel(-120 * 20);
    QCOMPARE(r->zoomStep(), 0);
    wheel(240);
    QCOMPARE(r->zoomStep(), 2);

    // A 3x3 sheet: 1:1 may go to 1:2, 1:2 may not go further.
    r->setImage(indexedImage(3, 3, 0));
    r->zoomOut();
    QCOMPARE(r->zoomStep(), 1);
    r->zoomOut();
    QCOMPARE(r->zoomStep(), 1);
    // An 8x8 image is large enough to go below 1:2, so two steps out reach 0, where the 3x3 image
    // was held at 1.
    r->setImage(indexedImage(8, 8, 0));
    r->zoomOut();
    r->zoomOut();
    QCOMPARE(r->zoomStep(), 0);
}

void TestSpritesExchange::sheetDetectionAndHandDrawnRegions()
{
    SprSheetDlg d(m_window.get(), m_window->controller());
    d.resize(549, 371);
    QSprSheetRender *r = d.renderer();
    // Detection without a sheet does nothing.
    d.findChild<QPushButton *>("autoDet")->click();
    QVERIFY(r->regions().isEmpty());

    const QString path = m_dir.filePath("sheet.pcx");
    QVERIFY(saveImageFile(path, indexedSheet()));
    // The "open" button asks for a file name, and the scripted prompt answers with this one.
    m_env->prompt->fileNames << path;
    d.findChild<QPushButton *>("open")->click();
    QCOMPARE(r->image().format(), QImage::Format_Indexed8);
    d.findChild<QPushButton *>("autoDet")->click();
    const QList<QRect> found{QRect(2, 2, 10, 20), QRect(20, 4, 6, 6), QRect(40, 30, 8, 8)};
    QCOMPARE(r->regions(), found);
    QVERIFY(d.addButton()->isEnabled());

    // The zoomed view outlines each region in its screen rectangle, and the
    // hit test finds it there.
    r->zoomIn(); // 2:1
    // At 2:1 with no offset, position and size double: 20,4 with size 6x6 becomes 40,8 with size
    // 12x12.
    QCOMPARE(r->screenRect(found.at(1)), QRect(40, 8, 12, 12));
    // The result tells which part was hit, not which region: 0 is a miss, 1 the inside of a
    // region, 2 the top-left handle and 9 the bottom-right one.
    QCOMPARE(r->hitTest(QPoint(45, 12)), 1);
    QCOMPARE(r->hitTest(QPoint(100, 100)), 0);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.grab().save(screenshotFolder() + QStringLiteral("/spritesheet_detected.png"));

    // A click selects; a drag inside moves by whole image pixels; a handle
    // drag resizes; Delete removes.
    QWidget *view = d.view();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(45, 12));
    QCOMPARE(r->selected(), 1);
    QCOMPARE(r->hitTest(QPoint(40, 8)), 2); // top-left handle
    // The mouse travels 6,4 on the screen, which at 2:1 is 3,2 in the image. The region goes from
    // 20,4 to 23,6 and keeps its size.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(45, 12));
    QTest::mouseMove(view, QPoint(51, 16));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(51, 16));
    QCOMPARE(r->regions().at(1), QRect(23, 6, 6, 6));
    const QRect moved = r->screenRect(r->regions().at(1));
    // The handle sits one pixel beyond the rectangle. QRect::right() and bottom() give the last
    // pixel inside it, so the corner is computed from position plus size: 46+12 and 12+12, or
    // 58,24.
    const QPoint corner(moved.left() + moved.width(), moved.top() + moved.height());
    QCOMPARE(r->hitTest(corner), 9);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, corner);
    // 8,4 on the screen is 4,2 in the image, so the region grows from 6x6 to 10x8 while its
    // top-left corner stays where it is.
    QTest::mouseMove(view, corner + QPoint(8, 4));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, corner + QPoint(8, 4));
    QCOMPARE(r->regions().at(1), QRect(23, 6, 10, 8));
    // A Ctrl-drag that starts inside a region moves the view only.
    QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    QTest::mouseMove(view, QPoint(20, 15));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 15));
    QCOMPARE(r->offset(), QPoint(10, 5));
    QCOMPARE(r->regions().at(0), found.at(0));
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(r->regions().size(), 2);
    QCOMPARE(r->selected(), -1);

    // The selection tool draws one new region and then switches itself off.
    d.selectionTool()->click();
    QVERIFY(r->creationMode());
    // Screen position of image pixel 50,2: the offset of 10,5 left by the Ctrl-drag plus twice the
    // image coordinates. The drag then covers 10 by 12 image pixels.
    const QPoint from = QPoint(10, 5) + QPoint(2 * 50, 2 * 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, from + QPoint(2 * 10, 2 * 12));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(2 * 10, 2 * 12));
    QVERIFY(!r->creationMode());
    QVERIFY(!d.selectionTool()->isChecked());
    QCOMPARE(r->regions().size(), 3);
    // Built from two corner points, and a QRect made that way includes both, so the region from
    // 50,2 to 60,14 measures 11x13.
    QCOMPARE(r->regions().last(), QRect(QPoint(50, 2), QPoint(60, 14)));
    d.grab().save(screenshotFolder() + QStringLiteral("/spritesheet_drawn.png"));

    // A second sheet keeps the outlines until the next detection; on a
    // true-colour sheet the detection clears them.
    const QString rgb = m_dir.filePath("sheet.png");
    QVERIFY(indexedSheet().convertToFormat(QImage::Format_RGB32).save(rgb));
    // Opens the file directly, without the file prompt, so no name has to be queued.
    QVERIFY(d.openFile(rgb));
    QCOMPARE(r->regions().size(), 3);
    d.findChild<QPushButton *>("autoDet")->click();
    QVERIFY(r->regions().isEmpty());
    QVERIFY(!d.addButton()->isEnabled());
}

void TestSpritesExchange::sheetsWithoutColours_data()
{
    // Bytes of the PCX file kept: 0 all, below 0 all but that many at the end.
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::newRow("whole, upper-case suffix") << 0 << QStringLiteral("SHEET.PCX") << true;
    // The colours at the end of a 256-colour PCX are one marker byte followed by 256 entries of 3
    // bytes, 1+768=769 in all. Cutting exactly these leaves the pixels complete.
    QTest::newRow("no colour trailer") << -769 << QStringLiteral("sheet.pcx") << false;
    // The header and the first rows' runs.
    QTest::newRow("cut in its body") << 128 + 40 << QStringLiteral("sheet.pcx") << false;
}

// A PCX without its 256 colours (cut before them, or in its pixels) is an
// indexed picture with no colours: the importer refuses it with the reason,
// and its view never paints an indexed picture without colours.
void TestSpritesExchange::sheetsWithoutColours()
{
    QFETCH(int, keep);
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // Encoded into memory first, so that the bytes can be cut before anything reaches the disk.
    QVERIFY(encodePcx(indexedSheet(), &buffer));
    QByteArray file = buffer.data();
    if (keep < 0)
        file.chop(-keep);
    else if (keep > 0)
        file.truncate(keep);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeAll(path, file));

    SprSheetDlg d(m_window.get(), m_window->controller());
    d.resize(549, 371);
    QSprSheetRender *r = d.renderer();
    m_env->prompt->fileNames << path;
    const int warnings = m_env->prompt->count(QStringLiteral("warning"));
    d.findChild<QPushButton *>("open")->click();
    // Shown and painted before the outcome is examined, so the view has to cope both with a sheet
    // and with having none after a refusal.
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(!d.grab().isNull());
    if (opens) {
        QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), warnings);
        QCOMPARE(r->image().size(), QSize(64, 48));
        // The colour table has to survive the PCX file unchanged, not only the size.
        QCOMPARE(r->image().colorTable(), indexedSheet().colorTable());
        return;
    }
    QCOMPARE(m_env->prompt->count(QStringLiteral("warning")), warnings + 1);
    QVERIFY2(m_env->prompt->shown.last().text.contains(QStringLiteral("no palette")),
             qPrintable(m_env->prompt->shown.last().text));
    QVERIFY(r->image().isNull());

    // Handed one anyway, the view gives it grey levels to paint with.
    QImage bare(8, 8, QImage::Format_Indexed8);
    // On an indexed image fill takes an index, so each pixel is entry 200 of a table that does not
    // exist yet. With the grey levels supplied by the view, entry 200 is the grey 200,200,200.
    bare.fill(200);
    QVERIFY(bare.colorTable().isEmpty());
    r->setImage(bare);
    QCOMPARE(r->image().colorCount(), 256);
    QCOMPARE(r->image().pixel(0, 0), qRgb(200, 200, 200));
    QVERIFY(!d.grab().isNull());
}

void TestSpritesExchange::sheetRegionsBecomeSprites()
{
    addSprite(7, 0, QPoint());
    addSprite(7, 1, QPoint());
    addSprite(9, 0, QPoint());
    // Shows 7,1, the middle sprite. From it the dialog takes its group, and behind it the new
    // sprites go, ahead of 9,0.
    m_editor->definePos(1);
    const QString path = m_dir.filePath("sheet2.pcx");
    QVERIFY(saveImageFile(path, indexedSheet()));
    answerDialog<SprSheetDlg>([path](SprSheetDlg *d) {
        QCOMPARE(d->group(), 7); // the shown sprite's group
        QVERIFY(d->openFile(path));
        d->findChild<QPushButton *>("autoDet")->click();
        d->addButton()->click();
    });
    m_editor->sheetImport();
    // After the sprite shown, numbered past the taken indexes.
    QCOMPARE(labels(m_sprites), (QStringList{"7,0", "7,1", "7,2", "7,3", "7,4", "9,0"}));
    QCOMPARE(m_sprites->currentIndex(), 2u);
    const QSprite *first = m_sprites->at(2);
    QCOMPARE(pixels(first->image(Default)), pixels(indexedSheet().copy(2, 2, 10, 20)));
    // The axis is put at the middle of the bottom edge: a region of 10x20 gets 10/2=5 and 20.
    QCOMPARE(first->offset(), QPoint(5, 20));
    m_editor->undo();
    QCOMPARE(m_sprites->count(), 3u);
}

// Rebuilds a sprite sheet from sprites of a real character and imports it again. The exact
// outlines are not known beforehand, so regions are checked against the boxes the poses were
// copied to.
void TestSpritesExchange::sheetOfKfmSprites()
{
    REQUIRE_CORPUS();
    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    m_c->setCurrentEditor(1);
    QSprites *kfm = m_editor->sprites();
    QVERIFY(kfm && kfm->count() > 100);
    // The standing poses side by side on one indexed sheet, 12 pixels apart.
    QList<QImage> poses;
    for (uint i = 0; i < 8; ++i) {
        // A missing index gives a negative result and is passed over, so gaps in the numbering do
        // no harm as long as at least four poses are left.
        const int at = kfm->find(0, 0, i);
        if (at >= 0)
            poses << kfm->at(uint(at))->image(Remapped);
    }
    QVERIFY(poses.size() >= 4);
    // Starts with the left margin, and each pose adds its width and the gap after it. Poses 40 and
    // 50 wide would make 12+52+62=126 and begin at columns 12 and 64.
    int width = 12;
    int height = 0;
    for (const QImage &p : std::as_const(poses)) {
        // The rows are copied below as one byte per pixel, so a pose in any other format would be
        // read wrongly.
        QCOMPARE(p.format(), QImage::Format_Indexed8);
        width += p.width() + 12;
        height = qMax(height, p.height());
    }
    QImage sheet(width, height + 24, QImage::Format_Indexed8);
    sheet.setColorTable(poses.first().colorTable());
    sheet.fill(0);
    QList<QRect> poseBoxes;
    int x = 12;
    for (const QImage &p : std::as_const(poses)) {
        // Each row is copied for itself, because the sheet and the pose have scan lines of
        // different lengths. Row y of the pose goes to row 12+y, below the top margin.
        for (int y = 0; y < p.height(); ++y)
            memcpy(sheet.scanLine(12 + y) + x, p.constScanLine(y), size_t(p.width()));
        poseBoxes << QRect(x, 12, p.width(), p.height());
        x += p.width() + 12;
    }
    const QString path = m_dir.filePath("kfm-stand.pcx");
    QVERIFY(saveImageFile(path, sheet));

    m_editor->definePos(0);
    const uint before = kfm->count();
    int found = 0;
    answerDialog<SprSheetDlg>([&](SprSheetDlg *d) {
        d->resize(900, 420);
        QVERIFY(d->openFile(path));
        d->findChild<QPushButton *>("autoDet")->click();
        const QList<QRect> regions = d->regions();
        found = int(regions.size());
        // Every pose is found, and every region lies within one pose.
        for (const QRect &slot : std::as_const(poseBoxes)) {
            bool hit = false;
            for (const QRect &r : regions) {
                QVERIFY2(std::any_of(poseBoxes.cbegin(), poseBoxes.cend(), [&](const QRect &s) { return s.contains(r); }),
                         "a region outside every pose");
                hit = hit || slot.contains(r);
            }
            QVERIFY(hit);
        }
        // Puts the new sprites in group 9100, so that the check at the end can recognise them by
        // their group.
        d->groupBox()->setValue(9100);
        QTest::qWait(20);
        d->grab().save(screenshotFolder() + QStringLiteral("/spritesheet_kfm.png"));
        d->addButton()->click();
    });
    m_editor->sheetImport();
    // The number of regions was noted inside the dialog and can exceed the number of poses, so the
    // growth of the archive is measured against the regions.
    QVERIFY(found >= poses.size());
    QCOMPARE(kfm->count(), before + uint(found));
    // Sprite 0 was the shown one, so position 1 holds the first imported sprite.
    QCOMPARE(kfm->at(1)->itemGroup(), 9100u);
}

QTEST_MAIN(TestSpritesExchange)
#include "tst_spritesexchange.moc"
