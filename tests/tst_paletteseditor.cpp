// The palettes side panel: showing, adding, deleting, saving, changing and
// applying the archive's palettes, writing grid edits back, and the panel in
// the main window with kfm.
#include "core/qmugenmodel.h"
#include "imaging/qrgbpalette.h"
#include "palette/qpalettewidget.h"
#include "paleditor/paleditor.h"
#include "palettes/addpal.h"
#include "palettes/paldlg.h"
#include "palettes/qpaletteseditor.h"
#include "palettes/remapdlg.h"
#include "items/saveitem.h"
#include "canvas/qsprrender.h"
#include "testeditors.h"
#include "qproject.h"
#include "shell/mainwindow.h"
#include "sprites/qsprites.h"
#include "workspace/qanimspriteworkspace.h"

#include "mouseevents.h"
#include "portraitcharacter.h"
#include "scriptedprompt.h"
#include "shellenvironment.h"
#include "testpaths.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the panel's dialogs from queues; an empty queue answers Cancel.
class ScriptedPalettesEditor : public QPalettesEditor
{
public:
    // No host is passed, so the panel runs on its own; the overrides below answer where it would
    // open a dialog.
    ScriptedPalettesEditor() : QPalettesEditor(nullptr) {}
    // One list is taken per askOpenFiles call, so a test queues a list for each time it adds from
    // files.
    QList<QStringList> fileLists;
    // Shared by askOpenFile and askSaveFile: names are taken in the order the panel asks,
    // whichever of the two does the asking.
    QStringList files;
    // With nothing queued askColor returns a default QColor, which is invalid, just as
    // QColorDialog reports a cancelled dialog.
    QList<QColor> colours;
    QList<QAddPaletteOptions> addOptions;
    QList<QItemRange> ranges;
    QList<QList<int>> groups;
    QList<QPaletteChoice> choices;
    // Counted by runAdvanced instead of opening anything, so advanced() can be tested without a
    // second window.
    int advancedRuns = 0;

protected:
    QStringList askOpenFiles(const QString &, const QString &, const QString &) override
    {
        return fileLists.isEmpty() ? QStringList() : fileLists.takeFirst();
    }
    QString askOpenFile(const QString &, const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString askSaveFile(const QString &, const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QColor askColor(const QColor &) override { return colours.isEmpty() ? QColor() : colours.takeFirst(); }
    // False leaves the caller's options untouched; a queued answer replaces them as a whole. The
    // two flags are ignored, so the queue decides alone.
    bool askAddOptions(bool, bool, QAddPaletteOptions &options) override
    {
        if (addOptions.isEmpty())
            return false;
        options = addOptions.takeFirst();
        return true;
    }
    bool askRange(int, QItemRange &range) override
    {
        if (ranges.isEmpty())
            return false;
        range = ranges.takeFirst();
        return true;
    }
    bool askGroups(QList<int> &out) override
    {
        if (groups.isEmpty())
            return false;
        out = groups.takeFirst();
        return true;
    }
    bool askPaletteChoice(const QSubItem &, QPaletteChoice &choice) override
    {
        if (choices.isEmpty())
            return false;
        choice = choices.takeFirst();
        return true;
    }
    void runAdvanced(PalEditor &) override { ++advancedRuns; }
};

// 256 colours, entry i (i + shift, i, 255 - i), entry 0 transparent.
QRGBPal shifted(int shift)
{
    QRGBPal pal;
    // Red wraps at 256: with a shift of 30, entry 250 gets 280 - 256 = 24. Different shifts give
    // different reds at the same entry, which is how the tests tell palettes apart.
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i + shift), uchar(i), uchar(255 - i), i == 0 ? 0 : 255);
    return pal;
}

// Lists "group,index" in archive order, so one comparison checks the numbers and the places of the
// palettes together.
QStringList numbers(const QSprites &s)
{
    QStringList out;
    for (uint i = 0; i < s.paletteCount(); ++i)
        out << QStringLiteral("%1,%2").arg(s.paletteAt(i)->itemGroup()).arg(s.paletteAt(i)->itemIndex());
    return out;
}

// The cast is unchecked: "pal_sel_lb" must name a QLabel. The text reads "position / count", the
// position counted from 1.
QString labelText(QPalettesEditor &editor)
{
    return static_cast<QLabel *>(editor.controlWidget("pal_sel_lb"))->text();
}

// Returns the path so that a call can stand directly in a file list, or an empty string when the
// write fails. The alpha of entry 0 is not in the file; readers have to set it.
QString writeAct(const QString &path, int shift)
{
    QRGBPal pal = shifted(shift);
    QRGBPalette writer(&pal);
    return writer.saveAct(path) ? path : QString();
}

// The fixture: a project whose archive holds three palettes 1,1 1,2 and 1,3
// and an editor that shows it, active.
struct Fixture
{
    // The palettes go in before the editor sees the project, and the undo stack is cleared after
    // them. Tests can therefore count undo steps from 0 and begin with the first palette, 1,1,
    // shown.
    Fixture()
    {
        for (int k = 1; k <= 3; ++k)
            project.sprites->addPalette(shifted(10 * k), NewPalette, 1, k);
        project.sprites->undoStack()->clear();
        editor.setProject(&project);
        editor.activate(true);
    }
    // Members are built in this order and destroyed in reverse, so the editor goes before the
    // project it points to, and the prompt is there during the whole life of the panel.
    ScriptedPrompt prompt;
    QMugenModel settings;
    QProject project;
    ScriptedPalettesEditor editor;
};

} // namespace

// The tests share no project or editor; each builds its own. Values written through setting() are
// put in place by the tests that need them.
class TestPalettesEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyArchive();
    void showsAndWalksPalettes();
    void addWithoutFiles();
    void addFromFiles_data();
    void addFromFiles();
    void addSkipsUnreadableFiles();
    void deleteAsks();
    void saveByGroupRange();
    void saveSingleReportsFailure();
    void changeFromFile();
    void switchCount();
    void gridEditsWriteBack();
    void applyToSpritesAndGroups();
    void remapTable();
    void fromTheAdvancedEditor();
    void imageFromTheAdvancedEditor();
    void captureAndPick();
    void panelInTheProgram();
    void panelAfterA101Save();
};

// Runs once before the other slots. deleteAsks depends on the confirmation being on, since it
// answers No and expects the palette to stay.
void TestPalettesEditor::initTestCase()
{
    // The defaults that matter here, whatever the machine's configuration.
    setting(QStringLiteral("confirm_delete")) = true;
}

// With no palette the panel shows zeros and disables what needs a current palette; only adding
// stays possible. The first palette added must switch the controls on again without a new
// setProject or activate.
void TestPalettesEditor::emptyArchive()
{
    ScriptedPrompt prompt;
    QMugenModel settings;
    QProject project;
    ScriptedPalettesEditor editor;
    editor.setProject(&project);
    editor.activate(true);
    QCOMPARE(labelText(editor), QStringLiteral("0 / 0"));
    QCOMPARE(static_cast<QSpinBox *>(editor.controlWidget("pal_grp"))->value(), 0);
    QVERIFY(!editor.controlWidget("pal_grp")->isEnabled());
    QVERIFY(!editor.controlWidget("pal_num")->isEnabled());
    QVERIFY(!editor.action("pal_delete")->isEnabled());
    QVERIFY(!editor.action("pal_save")->isEnabled());
    QVERIFY(editor.action("pal_add")->isEnabled());
    QCOMPARE(editor.currentPalette(), nullptr);
    // No declines loading from files, so the panel adds one blank palette instead.
    prompt.answers << QUserPrompt::No;
    editor.action("pal_add")->trigger();
    QCOMPARE(project.sprites->paletteCount(), 1u);
    QCOMPARE(labelText(editor), QStringLiteral("1 / 1"));
    QVERIFY(editor.action("pal_delete")->isEnabled());
}

void TestPalettesEditor::showsAndWalksPalettes()
{
    Fixture f;
    QCOMPARE(labelText(f.editor), QStringLiteral("1 / 3"));
    QCOMPARE(f.editor.currentPalette(), f.project.sprites->paletteAt(0));
    // Entry 5 of the first palette is (15, 5, 250): the grid holds the colours of the palette
    // shown.
    QCOMPARE(f.editor.paletteView()->palette()->rgba(5), shifted(10)[5]);
    // Filling the grid with a palette is not an edit, so its history must start empty.
    QVERIFY(!f.editor.paletteView()->canUndo());
    QSignalSpy shown(&f.editor, &QPalettesEditor::showPalette);
    f.editor.prevPal(); // at the first: nothing
    QCOMPARE(f.editor.position(), 0);
    // The action and the method take the same path: one step each, from position 0 to 2.
    f.editor.action("pal_next")->trigger();
    f.editor.nextPal();
    QCOMPARE(f.editor.position(), 2);
    QCOMPARE(labelText(f.editor), QStringLiteral("3 / 3"));
    QCOMPARE(static_cast<QSpinBox *>(f.editor.controlWidget("pal_num"))->value(), 3);
    f.editor.nextPal(); // at the last: nothing
    QCOMPARE(f.editor.position(), 2);
    // The signal carries the position counted from 0, while the label beside it counts from 1.
    QCOMPARE(shown.last().at(0).toInt(), 2);
    // The number boxes rename the palette as an undo step of the archive.
    static_cast<QSpinBox *>(f.editor.controlWidget("pal_grp"))->setValue(5);
    QCOMPARE(f.project.sprites->paletteAt(2)->itemGroup(), 5u);
    QCOMPARE(f.project.sprites->undoStack()->count(), 1);
    // What is typed into one of them is one step, whatever its length.
    auto *number = static_cast<QSpinBox *>(f.editor.controlWidget("pal_num"));
    // Selecting all makes the first key replace the old 3. The text then passes through 1, 12 and
    // 123 before 1234, and these must merge into one undo step.
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("1234"));
    QCOMPARE(f.project.sprites->paletteAt(2)->itemIndex(), 1234u);
    QCOMPARE(f.project.sprites->undoStack()->count(), 2);
    // One undo goes back to 3, not to 123, and leaves the group at 5 because that rename was a
    // step of its own.
    f.project.sprites->undoStack()->undo();
    QCOMPARE(f.project.sprites->paletteAt(2)->itemIndex(), 3u);
    QCOMPARE(f.project.sprites->paletteAt(2)->itemGroup(), 5u);
}

// A new palette goes in directly after the one shown and becomes current: from position 1 it lands
// at 2, and the former third palette moves to 3.
void TestPalettesEditor::addWithoutFiles()
{
    Fixture f;
    f.editor.selectPalette(1);
    f.prompt.answers << QUserPrompt::No;
    f.editor.add();
    QCOMPARE(f.prompt.shown.last().text, QStringLiteral("Do you want to load the palettes from files?"));
    QCOMPARE(f.project.sprites->paletteCount(), 4u);
    QCOMPARE(f.editor.position(), 2);
    const QSpritePalette *added = f.project.sprites->paletteAt(2);
    QCOMPARE(f.editor.currentPalette(), added);
    QCOMPARE(added->itemGroup(), 0u);
    // The blank palette is zero throughout, alpha included, so not only entry 0 is transparent.
    // The probes take both ends, the second entry and the middle.
    for (int i : {0, 1, 128, 255})
        QCOMPARE((*added->colorData())[i], QRGBA(0, 0, 0, 0));
}

void TestPalettesEditor::addFromFiles_data()
{
    QTest::addColumn<bool>("oneIncrement");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QStringList>("added");
    // Without oneIncrement the index grows by ten per file: 1, 11, 21. With it the files get 1, 2,
    // 3.
    QTest::newRow("steps of ten") << false << false << QStringList{"4,1", "4,11", "4,21"};
    QTest::newRow("steps of one, reversed") << true << true << QStringList{"4,1", "4,2", "4,3"};
}

void TestPalettesEditor::addFromFiles()
{
    QFETCH(bool, oneIncrement);
    QFETCH(bool, reversed);
    QFETCH(QStringList, added);
    QTemporaryDir dir;
    Fixture f;
    setting(QStringLiteral("show_addpalette_dialog")) = true;
    setting(QStringLiteral("sort_file_names")) = true;
    // The files are handed over as c, a, b with shifts 3, 1, 2, so a panel that kept the given
    // order would fail the checks on first and third below.
    const QStringList files = {writeAct(dir.filePath("c.act"), 3), writeAct(dir.filePath("a.act"), 1),
                               writeAct(dir.filePath("b.act"), 2)};
    f.prompt.answers << QUserPrompt::Yes;
    f.editor.fileLists << files;
    QAddPaletteOptions options;
    options.group = 4;
    options.index = 1;
    options.oneIncrement = oneIncrement;
    options.reversed = reversed;
    f.editor.addOptions << options;
    f.editor.add();
    // The three palettes follow 1,1, the one shown when add() ran, and the last of them is shown
    // afterwards, at position 3.
    QCOMPARE(numbers(*f.project.sprites), (QStringList{"1,1"} + added + QStringList{"1,2", "1,3"}));
    QCOMPARE(f.editor.position(), 3);
    // Sorted by name: a, b, c.
    const QRGBPal first = *f.project.sprites->paletteAt(1)->colorData();
    const QRGBPal third = *f.project.sprites->paletteAt(3)->colorData();
    // Reversing sends entry i to 255 - i, so the colour written at 7 is looked for at 248. Its red
    // is 7 plus the shift of its file in either row.
    const int probe = reversed ? 255 - 7 : 7;
    QCOMPARE(int(first[probe].red), 7 + 1);
    QCOMPARE(int(third[probe].red), 7 + 3);
    // Holds in the reversed row too: transparency belongs to entry 0, not to the colour that was
    // there before the reversal.
    QCOMPARE(int(first[0].alpha), 0);
    setting(QStringLiteral("show_addpalette_dialog")) = false;

    // Without the dialog: group 0, the next free index, an equal palette reused.
    f.prompt.answers << QUserPrompt::Yes;
    f.editor.fileLists << QStringList{writeAct(dir.filePath("d.act"), 9)};
    f.editor.add();
    // Added after position 3, so it stands at 4. The total is the three of the fixture, the three
    // from the dialog and this one.
    QCOMPARE(f.project.sprites->paletteAt(4)->itemGroup(), 0u);
    QCOMPARE(f.project.sprites->paletteCount(), 7u);

    // A cancelled dialog adds nothing and keeps the shown palette.
    setting(QStringLiteral("show_addpalette_dialog")) = true;
    // Nothing is left in addOptions, so the dialog that now opens is answered with Cancel.
    f.prompt.answers << QUserPrompt::Yes;
    f.editor.fileLists << QStringList{files.first()};
    f.editor.add();
    QCOMPARE(f.project.sprites->paletteCount(), 7u);
    QCOMPARE(f.editor.position(), 4);
    // Off again, because addSkipsUnreadableFiles queues no options and would add nothing if the
    // dialog appeared.
    setting(QStringLiteral("show_addpalette_dialog")) = false;
}

void TestPalettesEditor::addSkipsUnreadableFiles()
{
    QTemporaryDir dir;
    Fixture f;
    const QString bad = dir.filePath(QStringLiteral("bad.pal"));
    // Four bytes hold the signature alone, with no palette behind it, so the loader has to refuse
    // the file.
    QVERIFY(writeAll(bad, QByteArray("RIFF")));
    f.prompt.answers << QUserPrompt::Yes;
    // The bad file comes first, so the good one is added only if the loop goes on after a failure.
    // One warning, naming the bad file, is expected, and the count grows from 3 to 4.
    f.editor.fileLists << QStringList{bad, writeAct(dir.filePath("good.act"), 5)};
    f.editor.add();
    QCOMPARE(f.project.sprites->paletteCount(), 4u);
    QCOMPARE(f.prompt.count(QStringLiteral("warning")), 1);
    QVERIFY(f.prompt.shown.last().text.contains(QStringLiteral("bad.pal")));
}

void TestPalettesEditor::deleteAsks()
{
    Fixture f;
    // The last palette is chosen so that deleting it leaves no palette at position 2; the panel
    // must step back to 1.
    f.editor.selectPalette(2);
    f.prompt.answers << QUserPrompt::No;
    f.editor.del();
    QCOMPARE(f.project.sprites->paletteCount(), 3u);
    QCOMPARE(f.prompt.shown.last().title, QStringLiteral("Delete palette"));
    f.editor.del(); // the default answer is Yes
    QCOMPARE(numbers(*f.project.sprites), (QStringList{"1,1", "1,2"}));
    QCOMPARE(f.editor.position(), 1);
    QCOMPARE(labelText(f.editor), QStringLiteral("2 / 2"));
}

void TestPalettesEditor::saveByGroupRange()
{
    QTemporaryDir dir;
    Fixture f;
    // Index 2 lies inside the interval below but group 2 does not match, so this palette shows
    // that the group is checked as well as the index.
    f.project.sprites->addPalette(shifted(50), NewPalette, 2, 2);
    QItemRange range;
    range.mode = GroupItems;
    range.group = 1;
    range.interval = true;
    range.start = 2;
    range.end = 3;
    f.editor.ranges << range;
    f.editor.files << dir.filePath(QStringLiteral("x.act"));
    f.editor.save();
    // entryList sorts by name by default, so the order of the expected list is fixed. Each name is
    // the chosen one with "_group-index" put before the suffix.
    QStringList written = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(written, (QStringList{"x_1-2.act", "x_1-3.act"}));
    // 256 colours of three bytes each; an ACT file of this size stores no alpha.
    QCOMPARE(QFileInfo(dir.filePath("x_1-2.act")).size(), 768);
    QRGBPal back;
    QRGBPalette reader(&back);
    QVERIFY(reader.load(dir.filePath("x_1-3.act")));
    // Compared without alpha, which the file cannot carry. Palette 1,3 was made with shift 30, so
    // entry 9 is (39, 9, 246).
    QCOMPARE(back[9].toRGB(), shifted(30)[9].toRGB());

    // Start above end matches nothing; "all" writes every palette.
    range.start = 3;
    // The interval is now empty, and the folder keeps the two files of the first save.
    range.end = 2;
    f.editor.ranges << range;
    f.editor.files << dir.filePath(QStringLiteral("y.act"));
    f.editor.save();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    range.mode = AllItems;
    f.editor.ranges << range;
    f.editor.files << dir.filePath(QStringLiteral("z.act"));
    f.editor.save();
    // Four names starting with z also prove that y.act was taken from the queue by the save
    // before; otherwise this save would have used it.
    QCOMPARE(QDir(dir.path()).entryList({"z_*"}, QDir::Files).size(), 4);
}

void TestPalettesEditor::saveSingleReportsFailure()
{
    QTemporaryDir dir;
    Fixture f;
    // A default range means the current palette alone. It is written under the name given, with no
    // numbers added.
    QItemRange current;
    f.editor.ranges << current << current;
    // The second folder does not exist, so that write fails. Two saves and one warning show that
    // success is silent and failure is reported.
    f.editor.files << dir.filePath(QStringLiteral("one.act")) << dir.filePath(QStringLiteral("no/such/two.act"));
    f.editor.save();
    f.editor.save();
    QCOMPARE(QFileInfo(dir.filePath("one.act")).size(), 768);
    QCOMPARE(f.prompt.count(QStringLiteral("warning")), 1);
}

void TestPalettesEditor::changeFromFile()
{
    QTemporaryDir dir;
    Fixture f;
    f.editor.selectPalette(1);
    // A count other than 256 makes visible that loading a file sets it to 256 and that undo
    // restores it. The stack is cleared next so that only the load is counted.
    f.project.sprites->paletteAt(1)->setColorCount(32);
    f.project.sprites->undoStack()->clear();
    // An unreadable file leaves the palette as it was and says so.
    const QString bad = dir.filePath(QStringLiteral("bad.act"));
    // Ten bytes are far too few for a colour table. No undo step may appear either, since nothing
    // changed.
    QVERIFY(writeAll(bad, QByteArray(10, 'x')));
    f.editor.files << bad;
    f.editor.open();
    QCOMPARE(*f.project.sprites->paletteAt(1)->colorData(), shifted(20));
    QCOMPARE(f.prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(f.project.sprites->undoStack()->count(), 0);

    f.editor.files << writeAct(dir.filePath("good.act"), 77);
    f.editor.open();
    QCOMPARE((*f.project.sprites->paletteAt(1)->colorData())[4].toRGB(), shifted(77)[4].toRGB());
    QCOMPARE(f.project.sprites->paletteAt(1)->colorCount(), ushort(256));
    QCOMPARE(f.editor.paletteView()->palette()->rgba(4).toRGB(), shifted(77)[4].toRGB());
    QCOMPARE(f.project.sprites->undoStack()->count(), 1);
    // Colours and count come back together: the load is one step, so one undo returns shift 20 and
    // 32 colours.
    f.project.sprites->undoStack()->undo();
    QCOMPARE(*f.project.sprites->paletteAt(1)->colorData(), shifted(20));
    QCOMPARE(f.project.sprites->paletteAt(1)->colorCount(), ushort(32));
}

// Each call toggles between 256 and 32. The palette in the archive, the grid and the signal must
// agree, as others follow the signal.
void TestPalettesEditor::switchCount()
{
    Fixture f;
    QSignalSpy counts(&f.editor, &QPalettesEditor::setColorCount);
    f.editor.switchCount();
    QCOMPARE(f.editor.currentPalette()->colorCount(), ushort(32));
    QCOMPARE(f.editor.paletteView()->colorCount(), ushort(32));
    f.editor.switchCount();
    QCOMPARE(f.editor.currentPalette()->colorCount(), ushort(256));
    QCOMPARE(counts.last().at(0).value<ushort>(), ushort(256));
}

void TestPalettesEditor::gridEditsWriteBack()
{
    Fixture f;
    QPaletteWidget *grid = f.editor.paletteView();
    // 192 pixels give 16 columns of 12 pixels, the cell size that centre below reckons with.
    grid->resize(192, 192);
    QUndoStack *undo = f.project.sprites->undoStack();
    // The edit is made on the grid's own palette; the panel has to copy it to the archive as one
    // undo step.
    grid->palette()->setColor(5, QRGBA(1, 2, 3));
    QCOMPARE((*f.project.sprites->paletteAt(0)->colorData())[5], QRGBA(1, 2, 3));
    QCOMPARE(undo->count(), 1);

    // A drag move is one undo step of the archive too.
    auto centre = [grid](int i) { return QPoint((i % grid->columns()) * 12 + 6, (i / grid->columns()) * 12 + 6); };
    // Dragging 3 to 7 shifts the entries between by one place, so entry 7 of the archive ends with
    // the colour that was at 3.
    sendMouse(grid, QEvent::MouseButtonPress, centre(3), Qt::LeftButton, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseMove, centre(7), Qt::NoButton, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseButtonRelease, centre(7), Qt::LeftButton);
    QCOMPARE((*f.project.sprites->paletteAt(0)->colorData())[7], shifted(10)[3]);
    QCOMPARE(undo->count(), 2);

    // The panel's undo is the grid's: it writes the earlier colours back.
    f.editor.undo();
    QCOMPARE((*f.project.sprites->paletteAt(0)->colorData())[7], shifted(10)[7]);

    // Set colour fills the selection and writes once.
    clickAt(grid, centre(10));
    clickAt(grid, centre(12), Qt::LeftButton, Qt::ControlModifier);
    // Read here rather than assumed, because the undo above also wrote to the archive. Two filled
    // cells may then add just one step.
    const int before = undo->count();
    f.editor.colours << QColor(9, 9, 9);
    f.editor.setColor();
    QCOMPARE((*f.project.sprites->paletteAt(0)->colorData())[12], QRGBA(9, 9, 9));
    QCOMPARE((*f.project.sprites->paletteAt(0)->colorData())[11], shifted(10)[11]);
    QCOMPARE(undo->count(), before + 1);

    // Exchange reverses the selected entries among themselves.
    f.editor.switchColor();
    QCOMPARE((*f.project.sprites->paletteAt(0)->colorData())[10], QRGBA(9, 9, 9));
}

void TestPalettesEditor::applyToSpritesAndGroups()
{
    Fixture f;
    QSprites *s = f.project.sprites;
    // Groups 5, 0, 5, 9, 0 at positions 0 to 4, all starting on palette 0. The repeated groups
    // show that a group's sprites are found wherever they stand.
    for (uint group : {5u, 0u, 5u, 9u, 0u}) {
        QSprite *sprite = s->add();
        sprite->setItemGroup(group);
        sprite->setPalette(s->paletteAt(0));
    }
    f.editor.selectPalette(2);
    // Groups 0 and 9 are at positions 1, 3 and 4, so those three get palette 2 and the two sprites
    // of group 5 keep 0.
    f.editor.groups << QList<int>{0, 9};
    f.editor.setGrpPal();
    QList<int> palettes;
    for (const QSprite *sprite : s->sprites())
        palettes << s->paletteIndexOf(sprite->palette());
    QCOMPARE(palettes, (QList<int>{0, 2, 0, 2, 2}));

    f.editor.selectPalette(1);
    QItemRange range;
    range.mode = GroupItems;
    // With no interval the whole group is meant: positions 0 and 2 change to palette 1, the rest
    // stay.
    range.group = 5;
    f.editor.ranges << range;
    f.editor.setSprPal();
    palettes.clear();
    for (const QSprite *sprite : s->sprites())
        palettes << s->paletteIndexOf(sprite->palette());
    QCOMPARE(palettes, (QList<int>{1, 2, 1, 2, 2}));
    // The default range means the current sprite. Sprite 3 still had palette 2 from the group
    // step, so the 1 below can only come from this call.
    s->setCurrentIndex(3);
    f.editor.ranges << QItemRange();
    f.editor.setSprPal();
    QCOMPARE(s->paletteIndexOf(s->at(3)->palette()), 1);
}

void TestPalettesEditor::remapTable()
{
    Fixture f;
    // The dialog edits the archive's own table, not a copy, so changes reach the panel through the
    // model.
    QCOMPARE(f.editor.remapDialog()->model(), f.project.sprites->remapModel());
    f.editor.action("pal_remap")->trigger();
    QVERIFY(f.editor.remapDialog()->isVisible());
    f.editor.remapDialog()->hide();
    f.project.sprites->remapModel()->addRemap();
    // The spy starts after the row is added, so it counts just the change of the cell, which has
    // to make the views show the palette again.
    QSignalSpy shown(&f.editor, &QPalettesEditor::showPalette);
    f.project.sprites->remapModel()->setData(f.project.sprites->remapModel()->index(0, 2), 3);
    QCOMPARE(shown.size(), 1);
    // Another project's table replaces it.
    QProject other;
    f.editor.setProject(&other);
    QCOMPARE(f.editor.remapDialog()->model(), other.sprites->remapModel());
    // The first project's table is changed once more. The count stays at 1 only if the panel let
    // go of the old model when it took the new one.
    f.project.sprites->remapModel()->setData(f.project.sprites->remapModel()->index(0, 2), 4);
    QCOMPARE(shown.size(), 1);
}

void TestPalettesEditor::fromTheAdvancedEditor()
{
    Fixture f;
    QRGBPal colours = shifted(90);
    QAddPaletteOptions existing;
    existing.group = 1;
    existing.index = 2;
    f.editor.addOptions << existing;
    // Number 1,2 exists already, so its colours are replaced in place and the count stays at 3.
    f.editor.setPalette(&colours);
    QCOMPARE(*f.project.sprites->paletteAt(1)->colorData(), colours);
    QCOMPARE(f.project.sprites->paletteCount(), 3u);
    QAddPaletteOptions fresh;
    fresh.group = 6;
    fresh.index = 6;
    f.editor.addOptions << fresh;
    // Number 6,6 is free, so a palette is appended at the end and the count becomes 4.
    f.editor.setPalette(&colours);
    QCOMPARE(numbers(*f.project.sprites).last(), QStringLiteral("6,6"));
    f.editor.setPalette(&colours); // cancelled
    QCOMPARE(f.project.sprites->paletteCount(), 4u);
    f.editor.advanced();
    QCOMPARE(f.editor.advancedRuns, 1);
}

void TestPalettesEditor::imageFromTheAdvancedEditor()
{
    Fixture f;
    QSprites *s = f.project.sprites;
    QSprite *sprite = s->add();
    sprite->setPalette(s->paletteAt(0));
    QImage image(2, 2, QImage::Format_Indexed8);
    QVector<QRgb> table;
    QRGBPal same = *s->paletteAt(0)->colorData();
    // The table is built from the sprite's own palette, so the image matches it exactly and no
    // question is needed. The choices queue is empty, so a question here would be answered Cancel.
    QRGBPalette::toColorTable(&same, table);
    image.setColorTable(table);
    image.fill(4);
    // Colours equal to the sprite's palette: set at once, palette kept.
    f.editor.setSprite(image);
    QCOMPARE(sprite->image(Default).size(), QSize(2, 2));
    QCOMPARE(sprite->palette(), s->paletteAt(0));
    QCOMPARE(s->paletteCount(), 3u);
    // Other colours ask; the choice "adapt to palette 1,2" is followed.
    table[4] = qRgb(1, 1, 1);
    image.setColorTable(table);
    QPaletteChoice choice;
    choice.group = 1;
    choice.index = 2;
    choice.paletteMode = AdaptImage;
    f.editor.choices << choice;
    f.editor.setSprite(image);
    QCOMPARE(sprite->palette(), s->paletteAt(1));
    // The editor that shows these sprites takes the picture; one showing
    // others declines and the panel sets it itself.
    QList<QSprites *> offered;
    // Captured by reference: flipping it later changes what the same taker answers.
    bool take = true;
    f.editor.setImageTaker([&](QSprites *sprites, QImage &) {
        offered << sprites;
        return take;
    });
    QImage other(3, 3, QImage::Format_Indexed8);
    other.setColorTable(table);
    other.fill(4);
    // No choice is queued here. The taker accepts, so the panel must neither ask nor touch the
    // sprite, which stays 2 by 2.
    f.editor.setSprite(other);
    QCOMPARE(offered, QList<QSprites *>{s});
    QCOMPARE(sprite->image(Default).size(), QSize(2, 2));
    take = false;
    // Once the taker declines, the panel asks after all, because the table still has the changed
    // entry 4.
    f.editor.choices << choice;
    f.editor.setSprite(other);
    QCOMPARE(offered.size(), 2);
    QCOMPARE(sprite->image(Default).size(), QSize(3, 3));
}

void TestPalettesEditor::captureAndPick()
{
    Fixture f;
    QSignalSpy pick(&f.editor, &QPalettesEditor::pickModeChanged);
    f.editor.action("pal_pick_color")->setChecked(true);
    QCOMPARE(pick.size(), 1);
    QCOMPARE(pick.last().at(0).toBool(), true);
    // A second captured colour joins the first instead of replacing it.
    f.editor.colorCaptured(40);
    f.editor.colorCaptured(41);
    QVERIFY(f.editor.paletteView()->isSelected(40) && f.editor.paletteView()->isSelected(41));
    // Leaving the panel must end pick mode and announce it, or a canvas would go on picking for a
    // hidden grid.
    f.editor.deactivate();
    QVERIFY(!f.editor.action("pal_pick_color")->isChecked());
    QCOMPARE(pick.last().at(0).toBool(), false);
}

void TestPalettesEditor::panelInTheProgram()
{
    if (!corpusAvailable())
        QSKIP("the shared corpus is not here");
    ShellEnvironment env;
    QEditorFactories factories = testEditorFactories();
    // Slot 1 gets the real panel and the real sprite workspace; the other slots keep the test
    // editors, which are enough to switch to.
    factories.extraEditors[1] = [](QEditorHost *host) { return new QPalettesEditor(host); };
    factories.workspaces[1] = [](QEditorHost *host) { return new QAnimSpriteWorkspace(host); };
    MainWindow window(factories, false);
    QInterface *c = window.controller();
    QVERIFY(c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    c->setCurrentEditor(1);
    auto *panel = qobject_cast<QPalettesEditor *>(c->extraEditor(1));
    QVERIFY(panel);
    QCOMPARE(c->currentExtraEditorIndex(), 1);
    const uint count = c->project()->sprites->paletteCount();
    QVERIFY(count >= 1);
    QCOMPARE(labelText(*panel), QStringLiteral("1 / %1").arg(count));
    QCOMPARE(panel->paletteView()->palette()->rgba(7),
             (*c->project()->sprites->paletteAt(0)->colorData())[7]);
    // Asked of the controller, not the panel: the main window must find the panel's controls by
    // name.
    QVERIFY(c->controlWidget(QStringLiteral("pal_view")));
    // The menu stands before the sixth entry of the bar while the panel shows.
    QVERIFY(panel->menu()->menuAction()->isVisible());
    QCOMPARE(panel->menu()->title(), QStringLiteral("Pa&lettes"));
    // Handing the project over again (as after a tool script) must not bring
    // the menu back while another editor hides the panel.
    c->setCurrentEditor(2);
    QCOMPARE(c->currentExtraEditorIndex(), 2);
    QVERIFY(!panel->menu()->menuAction()->isVisible());
    // Done once with the panel hidden and once with it shown; the menu has to keep its state in
    // both cases.
    c->rebindProject();
    QVERIFY(!panel->menu()->menuAction()->isVisible());
    c->setCurrentEditor(1);
    QVERIFY(panel->menu()->menuAction()->isVisible());
    c->rebindProject();
    QVERIFY(panel->menu()->menuAction()->isVisible());
    // An editor without a right panel (definitions, states) leaves no side
    // editor current: the menu goes and the bar reads as before the sprites.
    const auto shownMenus = [&window]() {
        QStringList titles;
        for (QAction *entry : window.menuBar()->actions())
            if (entry->isVisible())
                titles << entry->text();
        return titles;
    };
    // Taken while the panel shows, then stripped of its menu, this is what the bar must read
    // elsewhere. Removing exactly one entry proves that the menu was there once.
    QStringList withoutPalettes = shownMenus();
    QVERIFY(withoutPalettes.removeAll(QStringLiteral("Pa&lettes")) == 1);
    for (int editor : {0, 4}) {
        c->setCurrentEditor(editor);
        QCOMPARE(c->currentExtraEditorIndex(), 4);
        QVERIFY2(!panel->menu()->menuAction()->isVisible(), qPrintable(QString::number(editor)));
        QCOMPARE(shownMenus(), withoutPalettes);
        // Going back to the sprites each time makes both editors start from a visible menu, and
        // checks that the menu returns.
        c->setCurrentEditor(1);
        QVERIFY(panel->menu()->menuAction()->isVisible());
        QCOMPARE(c->currentExtraEditorIndex(), 1);
    }
    // A colour picked on the workspace's canvas joins the grid's selection.
    auto *workspace = qobject_cast<QAnimSpriteWorkspace *>(c->workspace(1));
    QVERIFY(workspace && workspace->renderer());
    // Emitted straight from the renderer, so the test covers the connection from canvas to panel
    // without needing a mouse position on a sprite.
    emit workspace->renderer()->colorCaptured(55);
    QVERIFY(panel->paletteView()->isSelected(55));
    // Marks a second cell directly, for the screenshot below.
    panel->paletteView()->selection()[3] = 1;
    window.resize(1100, 700);
    window.show();
    // Lets the event loop lay out and paint the window before it is grabbed.
    QTest::qWait(50);
    QVERIFY(window.grab().save(screenshotFolder() + QStringLiteral("/palettes_panel_kfm.png")));
    window.hide();
}

QTEST_MAIN(TestPalettesEditor)
#include "tst_paletteseditor.moc"

// After a save as SFF 1.01 the panel lists the palettes the file holds, not
// those the save dropped; Undo brings them back.
void TestPalettesEditor::panelAfterA101Save()
{
    ScriptedPrompt prompt;
    QMugenModel settings;
    QProject project;
    // Builds an archive with five palettes, of which two remain after the save below.
    buildPortraitCharacter(*project.sprites);
    ScriptedPalettesEditor editor;
    editor.setProject(&project);
    editor.activate(true);
    QCOMPARE(labelText(editor), QStringLiteral("1 / 5"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("portraits.sff"));
    QVERIFY(project.sprites->toFile(path, QSprites::Version101, false));
    // Only the total is checked, as the save may also move the position. The label has to follow
    // the open archive by itself; the test does not set the project again.
    QVERIFY2(labelText(editor).endsWith(QLatin1String(" / 2")), qPrintable(labelText(editor)));
    QSprites back(nullptr, 0, false);
    // The file is read into a separate archive to show that the two palettes listed are what was
    // written.
    QVERIFY(back.fromFile(path, false));
    QCOMPARE(back.paletteCount(), 2u);
    project.sprites->undo();
    QVERIFY2(labelText(editor).endsWith(QLatin1String(" / 5")), qPrintable(labelText(editor)));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 0);
}
