// The PalFX editor: the preview's colour maths, the controller text, the
// template files (reading, the user's own saved ones, broken files) and the
// dialog around them.

#include "image/qimagewidget.h"
#include "palfx/palfxdlg.h"
#include "palfx/palfxparams.h"
#include "palfx/qpalfxmodel.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "sprites/qsprites.h"
#include "testpaths.h"

#include <QCheckBox>
#include <QListView>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Checks palette effects from the bare calculation up to the dialog. Parameter records are applied
// to small palettes at chosen ticks, written out as controller text and filled from XML snippets
// in temporary folders. The dialog tests then drive the same records through spin boxes, list
// signals and hand-made timer steps, so their results don't depend on real time. The tests share
// one vocabulary object, made before the first and released after the last; folders, dialogs and
// prompts belong to the test that makes them.
Q_DECLARE_METATYPE(PalFXParams)

namespace {

// A base palette with varied entries, alpha 0 at entry 0 as in sprites.
QRGBPal basePalette()
{
    QRGBPal p;
    // Red and blue always add up to 255 while green jumps about, so swapped or mixed channels
    // show. Entry 40 is (40, 24, 215), because 280 % 256 is 24.
    for (int i = 0; i < QRGBPal::Size; ++i)
        p[i] = QRGBA(uchar(i), uchar((i * 7) % 256), uchar(255 - i), i == 0 ? 0 : 255);
    return p;
}

// Starts from the default record, so a test names just the fields it cares about. A setter may
// also assign a whole other record first, as the template rows do with their start values.
PalFXParams with(const std::function<void(PalFXParams &)> &set)
{
    PalFXParams p;
    set(p);
    return p;
}

} // namespace

class TestPalFX : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_vocabulary = std::make_unique<ProjectVocabulary>(); }
    void cleanupTestCase() { m_vocabulary.reset(); }
    void previewMaths();
    void sineOverTime();
    void controllerText();
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
    // each row.
    void readingTemplates_data();
    void readingTemplates();
    void templateList();
    void dialogAppliesAndSavesTemplates();
    void brokenTemplateKeepsTheValues();
    void zoomAndDefaults();
    void previewOnKfm();

private:
    std::unique_ptr<ProjectVocabulary> m_vocabulary;
};

void TestPalFX::previewMaths()
{
    const QRGBPal base = basePalette();
    // The default record must leave colours alone at a later tick as well as at tick 0, hence the
    // second check with 17.
    QCOMPARE(PalFXParams().apply(base, 0), base);
    QCOMPARE(PalFXParams().apply(base, 17), base);

    const QRGBPal grey = with([](PalFXParams &p) { p.color = 0; }).apply(base, 0);
    const QRGBPal inverted = with([](PalFXParams &p) { p.invert = true; }).apply(base, 0);
    // Factors are in 256ths: 256 keeps a channel and 512 doubles it, so 100 becomes 200 and 200 is
    // held at 255.
    const QRGBPal doubled = with([](PalFXParams &p) { p.mulRed = p.mulGreen = p.mulBlue = 512; }).apply(base, 0);
    // A negative factor must end at 0 and not wrap round to a bright byte. The other channels keep
    // their default factor, which the red check below confirms.
    const QRGBPal negative = with([](PalFXParams &p) { p.mulGreen = -256; }).apply(base, 0);
    // Adding 256 lifts even a channel at 0 beyond the top, so every entry must come out at exactly
    // 255.
    const QRGBPal added = with([](PalFXParams &p) { p.addBlue = 256; }).apply(base, 0);
    for (int i = 0; i < QRGBPal::Size; ++i) {
        const QRGBA &c = base[i];
        // Full grey is the plain mean with the remainder dropped, not a weighted brightness. Entry
        // 40 gives (40 + 24 + 215) / 3 = 93. Alpha is compared too, so entry 0 has to stay
        // transparent.
        const int m = (c.red + c.green + c.blue) / 3;
        QCOMPARE(grey[i], QRGBA(uchar(m), uchar(m), uchar(m), c.alpha));
        QCOMPARE(inverted[i], QRGBA(uchar(255 - c.red), uchar(255 - c.green), uchar(255 - c.blue), c.alpha));
        QCOMPARE(doubled[i], QRGBA(clampByte(c.red * 2), clampByte(c.green * 2), clampByte(c.blue * 2), c.alpha));
        QCOMPARE(negative[i].green, uchar(0));
        QCOMPARE(negative[i].red, c.red);
        QCOMPARE(added[i].blue, uchar(255));
        QCOMPARE(added[i].red, c.red);
    }
}

void TestPalFX::sineOverTime()
{
    QRGBPal base;
    // With 120 as the middle, a swing of 100 stays between 20 and 220. Clamping therefore can't
    // hide a wrong amplitude.
    base[1] = QRGBA(120, 10, 10);
    const PalFXParams p = with([](PalFXParams &v) {
        v.sinRed = 100;
        v.period = 60;
    });
    QCOMPARE(p.apply(base, 0)[1].red, uchar(120));
    QCOMPARE(p.apply(base, 15)[1].red, uchar(220));   // highest
    QCOMPARE(p.apply(base, 30)[1].red, uchar(120));   // back
    QCOMPARE(p.apply(base, 45)[1].red, uchar(20));    // lowest
    QCOMPARE(p.apply(base, 75)[1].red, uchar(220));   // the wave repeats every 60 ticks
    // Tick 7 is 42 degrees into the wave, about 187. The check asks just for a value strictly
    // between middle and peak, so the rounding stays free.
    QVERIFY(p.apply(base, 7)[1].red > 120 && p.apply(base, 7)[1].red < 220);
    QCOMPARE(p.apply(base, 15)[1].green, uchar(10));
}

void TestPalFX::controllerText()
{
    PalFXParams p;
    p.addRed = 10;
    p.addGreen = 20;
    p.addBlue = 30;
    p.period = 60;
    // The trigger and time lines are left blank, each with a space after the equals sign, and the
    // comparison includes those spaces. The period has no line of its own: it is the fourth number
    // of sinadd.
    QCOMPARE(p.controllerText(), QStringLiteral("[State 0, PalFXWiz]\ntype = PalFX\ntrigger1 = \ntime = \n"
                                                "add = 10,20,30\nmul = 256,256,256\nsinadd = 0,0,0,60\n"
                                                "invertall = 0\ncolor = 256\n"));
    p.invert = true;
    p.sinBlue = -5;
    p.color = 0;
    // Comparing the end alone covers the three lines that these changes touch: a negative
    // amplitude keeps its sign and the flag is written as 1, not as a word.
    QVERIFY(p.controllerText().endsWith(QStringLiteral("sinadd = 0,0,-5,60\ninvertall = 1\ncolor = 0\n")));
}

void TestPalFX::readingTemplates_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("result");
    // A column of this type needs the metatype declaration at the top. The result travels as an
    // int, so the enum needs none.
    QTest::addColumn<PalFXParams>("expected");
    // Every case starts from these values, so that what a file leaves
    // alone shows.
    PalFXParams start;
    // Must stay equal to the values set in readingTemplates(), which fills its record by hand. If
    // one side changes alone, rows that expect untouched fields fail.
    start.addRed = 5;
    start.mulGreen = 100;
    start.sinBlue = 7;
    start.period = 30;
    start.color = 128;

    QTest::newRow("only invert") << QByteArray("<palfx><invert/></palfx>") << int(QPalFXModel::Read)
                                 << with([&](PalFXParams &p) { p = start; p.invert = true; });
    // An earlier element says true, yet inversion is expected off. The capital form thus counts as
    // a value meaning off and isn't merely skipped.
    QTest::newRow("upper-case TRUE is off") << QByteArray("<palfx><invert value=\"true\"/><invert value=\"TRUE\"/></palfx>")
                                            << int(QPalFXModel::Read) << start;
    // An element that is present sets all its channels: 600 is held to 512, the unreadable x
    // becomes 0, and the absent blue takes the neutral 256. The starting green of 100 doesn't
    // survive.
    QTest::newRow("mul held to its range")
        << QByteArray("<palfx><mul red=\"600\" green=\"x\"/></palfx>") << int(QPalFXModel::Read)
        << with([&](PalFXParams &p) { p = start; p.mulRed = 512; p.mulGreen = 0; p.mulBlue = 256; });
    // The later element replaces the earlier one whole. Red and blue, which it omits, become 0
    // instead of keeping 1 and 3 from the first or 5 from the start.
    QTest::newRow("the second add wins")
        << QByteArray("<palfx><add red=\"1\" green=\"2\" blue=\"3\"/><add green=\"9\"/></palfx>") << int(QPalFXModel::Read)
        << with([&](PalFXParams &p) { p = start; p.addRed = 0; p.addGreen = 9; p.addBlue = 0; });
    // Elements are found below other elements too. The red of -300 is held to -256, and the absent
    // period becomes 1 instead of staying at 30.
    QTest::newRow("sin without period")
        << QByteArray("<palfx><x><sin red=\"-300\"/></x></palfx>") << int(QPalFXModel::Read)
        << with([&](PalFXParams &p) { p = start; p.sinRed = -256; p.sinBlue = 0; p.period = 1; });
    QTest::newRow("colour") << QByteArray("<palfx><color/><color value=\"300\"/></palfx>") << int(QPalFXModel::Read)
                            << with([&](PalFXParams &p) { p = start; p.color = 256; });
    QTest::newRow("another root") << QByteArray("<other><add red=\"9\"/></other>") << int(QPalFXModel::NotTemplate)
                                  << start;
    QTest::newRow("empty") << QByteArray() << int(QPalFXModel::NotTemplate) << start;
    // The add element is complete before the mismatched end tag turns up, yet red stays 5. Values
    // must reach the caller's record only once the whole file has been read.
    QTest::newRow("broken after a value")
        << QByteArray("<palfx><add red=\"9\"/><mul red=\"1\"></palfx>") << int(QPalFXModel::Malformed) << start;
}

void TestPalFX::readingTemplates()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, result);
    QFETCH(PalFXParams, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    QVERIFY(writeAll(path, xml));
    PalFXParams p;
    p.addRed = 5;
    p.mulGreen = 100;
    p.sinBlue = 7;
    p.period = 30;
    p.color = 128;
    QString error;
    QCOMPARE(int(QPalFXModel::readTemplate(path, p, &error)), result);
    QVERIFY(p == expected);
    // Whatever is not read says why.
    QCOMPARE(error.isEmpty(), result == QPalFXModel::Read);
}

void TestPalFX::templateList()
{
    QTemporaryDir shipped;
    QTemporaryDir user;
    // The upper-case ending must be listed too, and path() has to return the name as it is on
    // disk.
    QVERIFY(writeAll(shipped.filePath(QStringLiteral("Fire.XML")), "<palfx><add red=\"1\"/></palfx>"));
    QVERIFY(writeAll(shipped.filePath(QStringLiteral("Ice.xml")), "<palfx><add red=\"2\"/></palfx>"));
    // Only the last ending is cut off, so the entry is called a.b. It also pins the order:
    // capitals come before small letters, where a sort ignoring case would put it first.
    QVERIFY(writeAll(shipped.filePath(QStringLiteral("a.b.xml")), "<palfx/>"));
    QVERIFY(writeAll(user.filePath(QStringLiteral("Ice.xml")), "<palfx><add red=\"3\"/></palfx>"));
    QVERIFY(QDir(shipped.path()).mkdir(QStringLiteral("folder.xml")));
    QPalFXModel model(nullptr, shipped.path(), user.path());
    // Four files and a folder give three rows: both Ice files share one, and the folder is left
    // out in spite of its name.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("Fire"));
    QCOMPARE(model.index(1).data().toString(), QStringLiteral("Ice"));
    QCOMPARE(model.index(2).data().toString(), QStringLiteral("a.b"));
    QVERIFY(!model.index(0).data(Qt::EditRole).isValid());
    QVERIFY(!model.index(5).data().isValid());
    // The user's own file stands for the shipped one of its name.
    QCOMPARE(model.path(1), user.filePath(QStringLiteral("Ice.xml")));
    QCOMPARE(model.path(0), shipped.filePath(QStringLiteral("Fire.XML")));

    // Covers an empty name, a leading space, both kinds of slash and a leading dot, since a name
    // becomes a file name in the user's folder.
    for (const char *bad : {"", " x", "a/b", "..\\up", ".hidden"})
        QVERIFY2(!QPalFXModel::isValidName(QString::fromLatin1(bad)), bad);
    QVERIFY(QPalFXModel::isValidName(QStringLiteral("Shock (Black & White)")));
}

void TestPalFX::dialogAppliesAndSavesTemplates()
{
    ScriptedPrompt prompt;
    QTemporaryDir shipped;
    QTemporaryDir user;
    QVERIFY(writeAll(shipped.filePath(QStringLiteral("Fire.XML")),
                     "<palfx><add red=\"128\" green=\"32\"/><sin red=\"64\" period=\"12\"/></palfx>"));
    // The user's folder doesn't exist at this point, so the later save also shows that a missing
    // one is no obstacle.
    PalFXDlg dialog(nullptr, nullptr, shipped.path(), user.filePath(QStringLiteral("palFX")));
    QListView *list = dialog.findChild<QListView *>(QStringLiteral("templates"));
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("Fire"));
    // Called directly, without an event loop running in between, so the real timer can't add ticks
    // of its own and the count is exact.
    dialog.timerOut();
    dialog.timerOut();
    QCOMPARE(dialog.tick(), 2);
    // Emitting the view's signal stands in for a real double click. The values are checked right
    // after it, so the template must be applied before the emit returns.
    emit list->doubleClicked(list->model()->index(0, 0));
    PalFXParams v = dialog.values();
    QCOMPARE(v.addRed, 128);
    QCOMPARE(v.addGreen, 32);
    QCOMPARE(v.sinRed, 64);
    QCOMPARE(v.period, 12);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("period"))->value(), 12);
    // The sine starts again with the template.
    QCOMPARE(dialog.tick(), 0);
    QVERIFY(dialog.timer()->isActive());

    // Saved among the user's own, then read back as it was.
    dialog.findChild<QSpinBox *>(QStringLiteral("mulB"))->setValue(-40);
    dialog.findChild<QCheckBox *>(QStringLiteral("invert"))->setChecked(true);
    const PalFXParams saved = dialog.values();
    QVERIFY(dialog.saveTemplate(QStringLiteral("Mine")));
    QCOMPARE(list->model()->rowCount(), 2);
    // Going back to the defaults first makes the next comparison mean something: the saved values
    // can then come only from the file.
    dialog.defClicked();
    QVERIFY(dialog.values() == PalFXParams());
    emit list->doubleClicked(list->model()->index(1, 0));
    QVERIFY(dialog.values() == saved);

    // Replacing asks; a bad name says why and writes nothing.
    prompt.answers = {QUserPrompt::No};
    QVERIFY(!dialog.saveTemplate(QStringLiteral("Mine")));
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QVERIFY(!dialog.saveTemplate(QStringLiteral("../x")));
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(list->model()->rowCount(), 2);
}

void TestPalFX::brokenTemplateKeepsTheValues()
{
    ScriptedPrompt prompt;
    QTemporaryDir shipped;
    QVERIFY(writeAll(shipped.filePath(QStringLiteral("Broken.xml")),
                     "<palfx><add red=\"99\"/><mul red=\"1\"><color value=\"3\"/></palfx>"));
    // A file with another ending is listed as well, under its name without the ending. It takes
    // row 1, after Broken.
    QVERIFY(writeAll(shipped.filePath(QStringLiteral("notes.txt")), "just notes"));
    PalFXDlg dialog(nullptr, nullptr, shipped.path());
    QListView *list = dialog.findChild<QListView *>(QStringLiteral("templates"));
    // Neither the default 0 nor the file's 99, so both a reset and a half-applied template would
    // show.
    dialog.findChild<QSpinBox *>(QStringLiteral("addR"))->setValue(7);
    const PalFXParams before = dialog.values();
    emit list->doubleClicked(list->model()->index(0, 0));
    QVERIFY(dialog.values() == before);
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.at(0).title, QStringLiteral("XML Error"));
    QVERIFY(prompt.shown.at(0).text.contains(QStringLiteral("Broken")));
    // Plain notes are no template: nothing changes, and the box says why.
    emit list->doubleClicked(list->model()->index(1, 0));
    QVERIFY(dialog.values() == before);
    QCOMPARE(prompt.shown.size(), 2);
    // Text that isn't XML at all gets the "not a template" message, unlike the damaged palfx file
    // above, which is reported as an XML error.
    QCOMPARE(prompt.shown.at(1).title, QStringLiteral("PalFX template"));
    QVERIFY(prompt.shown.at(1).text.contains(QStringLiteral("notes")));
    QVERIFY2(prompt.shown.at(1).text.contains(QStringLiteral("not a PalFX template")),
             qPrintable(prompt.shown.at(1).text));
    QVERIFY(dialog.timer()->isActive());
}

void TestPalFX::zoomAndDefaults()
{
    PalFXDlg dialog(nullptr, nullptr, QString());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("PalFX editor"));
    QVERIFY(dialog.values() == PalFXParams());
    // Without sprites the dialog still has to open and run its timer, with both numbers of the
    // counter at 0.
    QCOMPARE(dialog.counterText(), QStringLiteral("0 / 0"));
    QVERIFY(dialog.timer()->isActive());
    QCOMPARE(dialog.timer()->interval(), 16);
    auto *slider = dialog.findChild<QSlider *>(QStringLiteral("horizontalSlider"));
    QCOMPARE(slider->value(), 2);
    // Pairs of slider position and zoom factor: the positions below 2 shrink by halves, 2 is
    // actual size, and 9 enlarges eight times.
    const std::pair<int, float> zooms[] = {{0, 0.25f}, {1, 0.5f}, {2, 1.0f}, {9, 8.0f}};
    for (const auto &z : zooms) {
        slider->setValue(z.first);
        QCOMPARE(dialog.preview()->zoom(), z.second);
    }
    // The fields hold their ranges, and the record follows them.
    auto *mul = dialog.findChild<QSpinBox *>(QStringLiteral("mulG"));
    // The spin box cuts 9000 down to 512 itself, and the record must hold the cut value, not the
    // one asked for. The period below is raised from 0 to 1 in the same way.
    mul->setValue(9000);
    QCOMPARE(dialog.values().mulGreen, 512);
    auto *period = dialog.findChild<QSpinBox *>(QStringLiteral("period"));
    period->setValue(0);
    QCOMPARE(dialog.values().period, 1);
    dialog.defClicked();
    QVERIFY(dialog.values() == PalFXParams());
}

void TestPalFX::previewOnKfm()
{
    REQUIRE_CORPUS();
    QProject kfm;
    QVERIFY(kfm.fromFile(corpusPath(QStringLiteral("kfm/kfm.def")), 0, false, false));
    QVERIFY(kfm.sprites->count() > 12);
    kfm.sprites->setCurrentIndex(0);
    PalFXDlg dialog(nullptr, kfm.sprites, QStringLiteral(ZANDREL_DATA_DIR "/palFX"));
    // The counter shows the position counted from 1, so index 0 reads as 1.
    QCOMPARE(dialog.counterText(), QStringLiteral("1 / %1").arg(kfm.sprites->count()));
    QVERIFY(!dialog.preview()->image().isNull());
    // Tied to the number of templates in the data folder; adding or removing one there means
    // changing this number.
    QCOMPARE(dialog.templates()->rowCount(), 12);
    const QRGBPal base = dialog.basePalette();
    // Shipped templates all read, and Fire changes the preview's colours.
    for (int row = 0; row < dialog.templates()->rowCount(); ++row) {
        PalFXParams p;
        QCOMPARE(QPalFXModel::readTemplate(dialog.templates()->path(row), p), QPalFXModel::Read);
    }
    auto *list = dialog.findChild<QListView *>(QStringLiteral("templates"));
    emit list->doubleClicked(dialog.templates()->index(dialog.templates()->row(QStringLiteral("Fire"))));
    // Steps away from the start of the wave by hand, before the dialog is shown and the event loop
    // can move the tick.
    for (int i = 0; i < 5; ++i)
        dialog.timerOut();
    QVERIFY(dialog.previewColours() != base);
    dialog.timerOut();
    // A timer step paints with the current tick and then advances it. After six steps from 0 the
    // tick is 6 while the picture shows the colours of tick 5, hence the minus one.
    QCOMPARE(dialog.preview()->shownImage().colorTable().value(1),
             dialog.values().apply(base, dialog.tick() - 1)[1].toQRgb());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Lets the running 16 ms timer take a few steps before the picture is saved. The picture is
    // for looking at and isn't compared with anything.
    QTest::qWait(60);
    dialog.grab().save(screenshotFolder() + QStringLiteral("/palfx_kfm.png"));
}

// Supplies a main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestPalFX)
#include "tst_palfx.moc"
