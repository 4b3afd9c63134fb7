/*
 * Checks how QMugenModel holds the program's settings and its list of engines, and how both go to
 * and come from an XML file. One table of defaults drives the expectations: it is parsed into
 * records for the type checks, and into a sorted map that is rendered as the exact bytes a save
 * should produce. Tests change a few entries of that map and compare whole files. Engines live in
 * two forms, as list rows in memory and as numbered keys in the file, so loading and saving
 * convert between them. Loading resets the settings first but appends to the engine list, so the
 * order of calls on one model matters.
 */
#include "testpaths.h"
#include "core/qmugenmodel.h"
#include "scriptedprompt.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The built-in defaults as "<type> <key>=<value>" (s text, i integer, b boolean).
const char defaultsTable[] =
        "s language=en-us\n"
        "s preset=Classic\n"
        "s iconset=\n"
        "s stylesheet=\n"
        "s colorset=\n"
        "b use_opengl=false\n"
        "i zoom_level=2\n"
        "i main_axis_x=150\n"
        "i main_axis_y=250\n"
        "i zoom_mode=1\n"
        "i save_only_modified=1\n"
        "i cache_type=0\n"
        "b cache_compression=true\n"
        "i undo_limit=64\n"
        "i max_history=30\n"
        "i onion_effect=1\n"
        "i onion_opacity=100\n"
        "i thumb_size=64\n"
        "b switch_to_imgpal=true\n"
        "b confirm_delete=true\n"
        "b confirm_close=true\n"
        "b confirm_editimg=true\n"
        "b show_addsprite_dialog=true\n"
        "b show_addsound_dialog=true\n"
        "b show_addpalette_dialog=true\n"
        "b backup_onload=false\n"
        "b ask_save_palettes=true\n"
        "b show_trans_color=false\n"
        "b sort_file_names=true\n"
        "b enable_file_watcher=false\n"
        "b show_spr_cross=true\n"
        "b show_anim_cross=true\n"
        "b show_left_panel=true\n"
        "b show_right_panel=true\n"
        "b show_sctrl_list=true\n"
        "b show_rulers=true\n"
        "b show_clsn1=true\n"
        "b show_clsn2=true\n"
        "b show_clsn_def1=true\n"
        "b show_clsn_def2=true\n"
        "i background_type=1\n"
        "i background_x=-213\n"
        "i background_y=-208\n"
        "s background_file=\n"
        "i crosshair_type=0\n"
        "s crosshair_sprite=\n"
        "s crosshair_animation=\n"
        "s crosshair_extra=\n"
        "i default_codepage=0\n"
        "s font_name=Courier\n"
        "i font_size=10\n"
        "b code_line_numbers=true\n"
        "b code_highlight_line=true\n"
        "b code_highlight_blocks=false\n"
        "b code_folding_markers=true\n"
        "b code_paren_matching=true\n"
        "b auto_expand_tree=false\n"
        "i window_left=0\n"
        "i window_top=0\n"
        "i window_width=580\n"
        "i window_height=750\n"
        "i window_state=0\n"
        "i clsn_opacity=100\n"
    ;

// One parsed row of defaultsTable. Key and value stay text whatever the type, so they can be
// compared with the model's values through toString() and with the file's text directly.
struct SettingDefault
{
    // The letter 's', 'i' or 'b' from the table. builtInDefaults() takes anything other than 's'
    // and 'i' as a boolean.
    char type;
    QString key;
    QString value;
};

// Splits each table line by position: the letter at 0, the key from 2 up to the equals sign, the
// value after it. For "i background_x=-213" the sign is at 14, so the key is the 12 characters
// from 2 and the value is "-213". A line like "s iconset=" gives an empty value.
QList<SettingDefault> defaults()
{
    QList<SettingDefault> list;
    const QStringList lines = QString::fromLatin1(defaultsTable).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // The first equals sign ends the key, so a default value could itself hold one, but a key
        // could not.
        const int eq = line.indexOf('=');
        list.append({line.at(0).toLatin1(), line.mid(2, eq - 2), line.mid(eq + 1)});
    }
    return list;
}

// Together with the four-space indent in configLine() these fix the file's layout byte for byte. A
// change to what save() writes around the entries has to be made here too.
const char header[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n";
const char footer[] = "</configuration>\n";

// Nothing is escaped here, so callers pass the value as it stands in the file, for example "&amp;"
// for an ampersand. Both texts go into one arg() call, so a "%1" or "%2" inside the key is not
// replaced by the value.
QString configLine(const QString &key, const QString &value)
{
    return QStringLiteral("    <config name=\"%1\" value=\"%2\"/>\n").arg(key, value);
}

// The file a save writes for these settings: one line per key in key order.
QByteArray configText(const QMap<QString, QString> &settings)
{
    QString text = QString::fromLatin1(header);
    // QMap iterates in ascending key order, whatever order the entries were inserted in. This
    // makes the expected text independent of the order of the table.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        text += configLine(it.key(), it.value());
    text += QString::fromLatin1(footer);
    return text.toUtf8();
}

// The type letter is dropped, since the file holds text only. Tests take this map as a base and
// overwrite or add the entries they expect to differ, so an unexpected extra or lost key shows up
// in the full comparison.
QMap<QString, QString> defaultTexts()
{
    QMap<QString, QString> map;
    for (const SettingDefault &d : defaults())
        map.insert(d.key, d.value);
    return map;
}

// Goes through data() with the display role and not through engines(), so comparing the result
// also covers what a view would show, in row order.
QStringList engineNames(const QMugenModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row), Qt::DisplayRole).toString();
    return names;
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds a slot from the one of the same
// name ending in _data, once per row.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void builtInDefaults()
    {
        QMugenModel model;
        const QList<SettingDefault> table = defaults();
        // The table and the model have the same count, and the loop below finds each table key in
        // the model. Together this rules out a default that the table lacks. A new setting needs a
        // table line and a new number here and in the other tests that count settings.
        QCOMPARE(table.size(), 63);
        QCOMPARE(model.settings().size(), 63);
        QCOMPARE(model.rowCount(), 0);
        for (const SettingDefault &d : table) {
            QVERIFY2(model.settings().contains(d.key), qPrintable(d.key));
            const QVariant value = model.settings().value(d.key);
            // The stored type is checked apart from the text, because "2" as a string and 2 as an
            // integer would both pass the toString() comparison.
            const QMetaType::Type expected = d.type == 's' ? QMetaType::QString
                : d.type == 'i' ? QMetaType::Int : QMetaType::Bool;
            QCOMPARE(value.typeId(), int(expected));
            QCOMPARE(value.toString(), d.value);
        }
    }

    // A model that was never loaded or changed still writes a complete file with every default in
    // it.
    void freshSaveWritesTheDefaults()
    {
        QTemporaryDir dir;
        QMugenModel model;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        QVERIFY(model.save(path));
        const QByteArray text = readAll(path);
        QCOMPARE(text, configText(defaultTexts()));
        // These literals do not pass through configLine(), so they pin the written form even if
        // the helper and the model were changed in the same way. They cover a negative number, a
        // boolean and an empty string.
        QVERIFY(text.contains("    <config name=\"background_x\" value=\"-213\"/>\n"));
        QVERIFY(text.contains("    <config name=\"use_opengl\" value=\"false\"/>\n"));
        QVERIFY(text.contains("    <config name=\"iconset\" value=\"\"/>\n"));
    }

    // Saves a changed model, loads it into a second one and saves again. The two files must match
    // byte for byte, which fails if a value is escaped twice, loses characters or moves to another
    // key on the way.
    void roundTripKeepsTheExactText()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("config.xml"));
        const QString second = dir.filePath(QStringLiteral("export.zdc3"));
        {
            // The block ends the first model's life before the second is created, so what the
            // second one knows can only come from the file.
            QMugenModel model;
            model["font_size"] = 12;
            model["use_opengl"] = true;
            model["proj_path"] = QStringLiteral("C:/Games/MUGEN/chars/Kung Fu Man");
            // Holds the characters XML treats specially, both kinds of quotes and letters outside
            // ASCII, so escaping and the UTF-8 encoding are both exercised.
            model["odd_value"] = QStringLiteral("a & b < c > \"d\" 'e' \u00e9\u4e2d");
            model.add(QStringLiteral("M.U.G.E.N. 1.1"), QStringLiteral("/opt/mugen/mugen.exe"),
                      QStringLiteral("-r \"x y\""), QStringLiteral("/opt/mugen/mugen.png"));
            model.add(QStringLiteral("WinMUGEN"), QStringLiteral("/opt/win/winmugen.exe"), QString(), QString());
            QVERIFY(model.save(first));
        }
        QMugenModel model;
        QVERIFY(model.load(first));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model["odd_value"].toString(), QStringLiteral("a & b < c > \"d\" 'e' \u00e9\u4e2d"));
        QCOMPARE(model["font_size"].toInt(), 12);
        QVERIFY(model.save(second));
        // By now the first value has been text since loading, where the first model held the
        // integer 12 and the boolean true. Equal files show that both forms are written alike.
        QCOMPARE(readAll(second), readAll(first));

        QMap<QString, QString> expected = defaultTexts();
        expected["font_size"] = "12";
        expected["use_opengl"] = "true";
        expected["proj_path"] = "C:/Games/MUGEN/chars/Kung Fu Man";
        // Quotes become &quot; because the value stands between double quotes; the apostrophe
        // needs no escape there and stays as it is.
        expected["odd_value"] = "a &amp; b &lt; c &gt; &quot;d&quot; 'e' \u00e9\u4e2d";
        // Each engine takes four keys numbered by its row. Fields left empty are still written, as
        // the second engine shows.
        expected["mugen_0_name"] = "M.U.G.E.N. 1.1";
        expected["mugen_0_exe"] = "/opt/mugen/mugen.exe";
        expected["mugen_0_params"] = "-r &quot;x y&quot;";
        expected["mugen_0_icon"] = "/opt/mugen/mugen.png";
        expected["mugen_1_name"] = "WinMUGEN";
        expected["mugen_1_exe"] = "/opt/win/winmugen.exe";
        expected["mugen_1_params"] = "";
        expected["mugen_1_icon"] = "";
        QCOMPARE(readAll(first), configText(expected));
    }

    // Engine numbers in a file may have holes, but list rows may not. Numbers 0, 1 and 5 load as
    // rows 0, 1 and 2, and the next save writes them under 0, 1 and 2.
    void enginesWithGapsAreWrittenPacked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        QVERIFY(writeAll(path,
            "<?xml version=\"1.0\"?>\n<configuration>\n"
            "<config name=\"mugen_0_name\" value=\"zero\"/>\n"
            "<config name=\"mugen_0_exe\" value=\"/e0\"/>\n"
            "<config name=\"mugen_0_params\" value=\"-p0\"/>\n"
            "<config name=\"mugen_0_icon\" value=\"/icons/zero.png\"/>\n"
            "<config name=\"mugen_1_name\" value=\"one\"/>\n"
            "<config name=\"mugen_5_name\" value=\"five\"/>\n"
            "<config name=\"mugen_5_exe\" value=\"/e5\"/>\n"
            "<config name=\"mugen_50_name\" value=\"fifty\"/>\n"
            "<config name=\"mugen_50_exe\" value=\"/e50\"/>\n"
            "</configuration>\n"));

        QMugenModel model;
        QVERIFY(model.load(path));
        QCOMPARE(engineNames(model), QStringList({"zero", "one", "five"}));
        const QList<MugenEntry> &engines = model.engines();
        QCOMPARE(engines[0].executable, QStringLiteral("/e0"));
        QCOMPARE(engines[0].parameters, QStringLiteral("-p0"));
        QCOMPARE(engines[0].icon, QStringLiteral("/icons/zero.png"));
        // Number 1 has only a name in the file. It is still listed, and its absent fields come out
        // as empty strings.
        QCOMPARE(engines[1].icon, QString());
        QCOMPARE(engines[1].executable, QString());
        QCOMPARE(engines[2].executable, QStringLiteral("/e5"));
        // Index 50 is beyond what is read; its keys wait for the next save.
        QCOMPARE(model.settings().value("mugen_50_name").toString(), QStringLiteral("fifty"));

        QVERIFY(model.save(path));
        const QByteArray text = readAll(path);
        // The expected map holds the defaults and three packed engines, nothing else. So the save
        // must drop the old keys for 5 and 50 instead of leaving them beside the new ones, and an
        // engine numbered 50 is gone afterwards.
        QMap<QString, QString> expected = defaultTexts();
        const QStringList names = {"zero", "one", "five"};
        const QStringList exes = {"/e0", "", "/e5"};
        const QStringList params = {"-p0", "", ""};
        const QStringList icons = {"/icons/zero.png", "", ""};
        for (int i = 0; i < 3; ++i) {
            expected[QStringLiteral("mugen_%1_name").arg(i)] = names[i];
            expected[QStringLiteral("mugen_%1_exe").arg(i)] = exes[i];
            expected[QStringLiteral("mugen_%1_params").arg(i)] = params[i];
            expected[QStringLiteral("mugen_%1_icon").arg(i)] = icons[i];
        }
        QCOMPARE(text, configText(expected));

        // Loading again without emptying the list lists every engine twice.
        QVERIFY(model.load(path));
        QCOMPARE(engineNames(model), QStringList({"zero", "one", "five", "zero", "one", "five"}));
    }

    // The rows follow QVariant's conversions from text: an empty string, "0" and "false" are false
    // and any other text here is true, while text that is not a number gives 0. That is why "abc"
    // is true as a boolean but 0 as an integer.
    void valuesReadFromAFileAreText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<int>("asInt");
        QTest::newRow("true") << "true" << true << 0;
        QTest::newRow("false") << "false" << false << 0;
        QTest::newRow("number") << "2" << true << 2;
        QTest::newRow("negative") << "-213" << true << -213;
        QTest::newRow("zero") << "0" << false << 0;
        QTest::newRow("not a number") << "abc" << true << 0;
        QTest::newRow("empty") << "" << false << 0;
    }

    void valuesReadFromAFileAreText()
    {
        QFETCH(QString, value);
        QFETCH(bool, asBool);
        QFETCH(int, asInt);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        // The value goes into the XML unescaped, so a new data row must not contain quotes,
        // ampersands or angle brackets.
        QString xml = QStringLiteral("<configuration><config name=\"zoom_level\" value=\"%1\"/></configuration>").arg(value);
        QVERIFY(writeAll(path, xml.toUtf8()));
        QMugenModel model;
        QVERIFY(model.load(path));
        // The default for this key is an integer, but a loaded value replaces it as a string. Code
        // that reads settings therefore has to convert with toInt() or toBool() and cannot rely on
        // the stored type.
        QCOMPARE(model["zoom_level"].typeId(), int(QMetaType::QString));
        QCOMPARE(model["zoom_level"].toBool(), asBool);
        QCOMPARE(model["zoom_level"].toInt(), asInt);
    }

    // Loading is lenient about structure: a config element counts even inside another element, a
    // missing name is stored under the empty key and a missing value as empty text. Elements with
    // other names and loose text are passed over without failing the load.
    void oddElementsAndAttributes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        QVERIFY(writeAll(path,
            "<configuration><group><config name=\"nested\" value=\"deep\"/></group>"
            "<config value=\"nameless\"/><config name=\"valueless\"/>"
            "<other name=\"ignored\" value=\"x\"/>text</configuration>"));
        QMugenModel model;
        QVERIFY(model.load(path));
        QCOMPARE(model.settings().value("nested").toString(), QStringLiteral("deep"));
        QCOMPARE(model.settings().value("").toString(), QStringLiteral("nameless"));
        QVERIFY(model.settings().contains("valueless"));
        // contains() above is needed as well, because it tells a key stored with empty text from a
        // key that is not there.
        QCOMPARE(model.settings().value("valueless"), QVariant(QString()));
        QVERIFY(!model.settings().contains("ignored"));
    }

    // Even a load that fails because the file is missing first discards the changes made in
    // memory: 30 goes back to 10 and proj_path, which has no default, disappears. A caller that
    // wants to keep its settings must not try a load just to see whether a file exists.
    void loadResetsToTheDefaultsFirst()
    {
        QTemporaryDir dir;
        QMugenModel model;
        model["font_size"] = 30;
        model["proj_path"] = QStringLiteral("/somewhere");
        QVERIFY(!model.load(dir.filePath(QStringLiteral("missing.xml"))));
        QCOMPARE(model.settings().size(), 63);
        QCOMPARE(model["font_size"].toInt(), 10);
    }

    // Resetting replaces the settings map as a whole but leaves the engine rows alone;
    // clearEngines() is the call that empties those.
    void loadDefaultsKeepsEnginesAndDropsRunTimeKeys()
    {
        QMugenModel model;
        model.add("a", "/a", "", "");
        model["proj_path"] = QStringLiteral("/x");
        model["undo_limit"] = 3;
        model.loadDefaults();
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!model.settings().contains("proj_path"));
        QCOMPARE(model["undo_limit"].toInt(), 64);
    }

    // The index operator inserts an invalid value for an unknown key, as QMap's does. Three reads
    // of the same key add one entry, 63 + 1 = 64, and the next save writes it with an empty value.
    // Reading through settings().value() avoids this.
    void readingAMissingKeyAddsIt()
    {
        QTemporaryDir dir;
        QMugenModel model;
        QVERIFY(!model["proj_path"].isValid());
        QCOMPARE(model["proj_path"].toString(), QString());
        QCOMPARE(model["proj_path"].toBool(), false);
        QCOMPARE(model.settings().size(), 64);
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        QVERIFY(model.save(path));
        QVERIFY(readAll(path).contains("    <config name=\"proj_path\" value=\"\"/>\n"));
    }

    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The text must match exactly, including the position, so these rows also depend on the
        // wording of Qt's XML parser.
        QTest::addColumn<QString>("damage"); // why the file could not be read
        QTest::addColumn<QString>("kept");   // value of font_size afterwards

        // A file that cannot be read whole is never taken for a good one (it
        // would be written over at exit); what came before a break is kept.
        QTest::newRow("other root") << QByteArray("<settings><config name=\"font_size\" value=\"20\"/></settings>")
                                    << QStringLiteral("It is not a configuration file.") << "10";
        QTest::newRow("broken after the root")
            << QByteArray("<configuration>\n<config name=\"font_size\" value=\"20\"/>\n<config name=\"x\" value=\"1\">\n")
            << QStringLiteral("Premature end of document. at line, 4, column 0") << "20";
        QTest::newRow("mismatched tags")
            << QByteArray("<configuration><config name=\"font_size\" value=\"20\"/><a></b></configuration>")
            << QStringLiteral("Opening and ending tag mismatch. at line, 1, column 59") << "20";
        QTest::newRow("empty file") << QByteArray()
                                    << QStringLiteral("Premature end of document. at line, 1, column 0") << "10";
        QTest::newRow("not XML") << QByteArray("font_size=20")
                                 << QStringLiteral("Start tag expected. at line, 1, column 1") << "10";
        // The length is passed because the content holds zero bytes; without it the array would
        // end at the first one.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                << QStringLiteral("Encountered incorrectly encoded content. at line, 1, column 1") << "10";
    }

    void loadFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, damage);
        QFETCH(QString, kept);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        QVERIFY(writeAll(path, content));
        ScriptedPrompt prompt;
        QMugenModel model;
        // Starts non-empty so that the comparison below proves load() replaced the text rather
        // than adding to it or leaving it alone.
        QString why = QStringLiteral("stale");
        QVERIFY(!model.load(path, &why));
        // Compared as text because the value may be the integer default 10 or the string "20" read
        // from the file.
        QCOMPARE(model["font_size"].toString(), kept);
        QCOMPARE(why, damage);
        // The caller decides what the user sees.
        QVERIFY(prompt.shown.isEmpty());
    }

    // A caller tells the two failures apart by the reason: load() returns false in both cases, but
    // an empty reason means there was no file, as on a first start, and a filled one means
    // something is there that could not be read.
    void missingFileIsSilent()
    {
        QTemporaryDir dir;
        ScriptedPrompt prompt;
        QMugenModel model;
        QString why = QStringLiteral("stale");
        QVERIFY(!model.load(dir.filePath(QStringLiteral("none.xml")), &why));
        QCOMPARE(why, QString()); // missing is no damage
        QVERIFY(!model.load(dir.path(), &why)); // a folder cannot be read as a file
        QVERIFY(!why.isEmpty());
        QVERIFY(prompt.shown.isEmpty());
        // Both failed loads leave exactly the defaults, with no key added along the way.
        QCOMPARE(model.settings().size(), 63);
    }

    // Saving does not create missing parent folders, and it neither removes nor replaces a folder
    // that has the target's name.
    void failedSaveIsReportedAndKeepsTheTarget()
    {
        QTemporaryDir dir;
        QMugenModel model;
        model.add("a", "/a", "", "");
        QVERIFY(!model.save(dir.filePath(QStringLiteral("no/such/folder/config.xml"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
        // The engines are put back into the map even when the file fails.
        QCOMPARE(model.settings().value("mugen_0_exe").toString(), QStringLiteral("/a"));

        const QString folder = dir.filePath(QStringLiteral("taken"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!model.save(folder));
        QVERIFY(QFileInfo(folder).isDir());
    }

    // The old content is far longer than the new, so a write that did not cut the file would leave
    // a tail of it behind.
    void saveReplacesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        QVERIFY(writeAll(path, QByteArray(100000, 'x')));
        QMugenModel model;
        QVERIFY(model.save(path));
        QCOMPARE(readAll(path), configText(defaultTexts()));
        // Hidden files are listed too, so a temporary file left over from the save would be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"config.xml"}));
    }

    void engineListModel()
    {
        QMugenModel model;
        // Stays attached for the rest of the test and fails it if a change to the rows breaks the
        // rules of Qt's item models, for example a row count that does not fit the signals sent.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

        QVERIFY(model.add("a", "/a", "-a", "/icons/a.png"));
        QVERIFY(model.add("b", "/b", "", ""));
        QVERIFY(model.add("c", "/c", "", ""));
        QCOMPARE(inserted.size(), 3);
        // Argument 0 of rowsInserted is the parent and 1 the first new row, so the third engine
        // was appended as row 2.
        QCOMPARE(inserted.last().at(1).toInt(), 2);
        QCOMPARE(model.engines().at(0).icon, QStringLiteral("/icons/a.png"));

        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("a"));
        QCOMPARE(model.data(model.index(0), Qt::DecorationRole).typeId(), int(QMetaType::QIcon));
        // An engine without its own icon shows the program's engine image.
        QVERIFY(!QImage(QStringLiteral(":/imgs/Imgs/mugen.png")).isNull());
        // An engine's own icon is shown; one whose file went away falls back
        // to the engine image.
        {
            // Has to outlive the icon checks below, since the picture file goes away with the
            // folder.
            QTemporaryDir dir;
            const QString iconPath = dir.filePath(QStringLiteral("red.png"));
            QImage red(16, 16, QImage::Format_ARGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(iconPath));
            QMugenModel icons;
            icons.add("own", "/own", "", iconPath);
            icons.add("gone", "/gone", "", dir.filePath(QStringLiteral("gone.png")));
            const QImage own = icons.data(icons.index(0), Qt::DecorationRole).value<QIcon>()
                                   .pixmap(16, 16).toImage();
            // The middle pixel is enough to know the engine's own picture from the fallback.
            QCOMPARE(own.pixelColor(8, 8), QColor(Qt::red));
            QVERIFY(!icons.data(icons.index(1), Qt::DecorationRole).value<QIcon>().isNull());
            // QIcon has no comparison of its own, so both icons are rendered at the same size and
            // compared as images.
            QCOMPARE(icons.data(icons.index(1), Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage(),
                     QIcon(QStringLiteral(":/imgs/Imgs/mugen.png")).pixmap(16, 16).toImage());
        }
        QVERIFY(!model.data(model.index(0), Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());

        inserted.clear();
        // A change in place, so that a view keeps its selection on the row.
        const qsizetype removedBefore = removed.size();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.replace(1, "B", "/B", "-B", "/icons/B.png");
        QCOMPARE(removed.size(), removedBefore);
        QCOMPARE(inserted.size(), 0);
        // One dataChanged for row 1, with no insert or remove, is what tells a view to repaint the
        // row and keep its state.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
        QCOMPARE(engineNames(model), QStringList({"a", "B", "c"}));
        QCOMPARE(model.engines().at(1).executable, QStringLiteral("/B"));
        QCOMPARE(model.engines().at(1).parameters, QStringLiteral("-B"));
        QCOMPARE(model.engines().at(1).icon, QStringLiteral("/icons/B.png"));

        // The second argument is the row the engine has afterwards. Moving 0 to 2 turns a, B, c
        // into B, c, a.
        model.moveEngine(0, 2);
        QCOMPARE(engineNames(model), QStringList({"B", "c", "a"}));
        model.moveEngine(2, 0);
        QCOMPARE(engineNames(model), QStringList({"a", "B", "c"}));
        // A move down by one is the edge case: the target is given as 2 here, while Qt's
        // beginMoveRows() would count it as 3, before the row is taken out.
        model.moveEngine(1, 2);
        QCOMPARE(engineNames(model), QStringList({"a", "c", "B"}));
        QCOMPARE(moved.size(), 3);

        // Rows out of range change nothing.
        removed.clear();
        // With three engines the last valid row is 2, so 3 is the first one past the end. The
        // calls below try a bad target and a negative source.
        model.replace(3, "x", "", "", "");
        model.moveEngine(0, 3);
        model.moveEngine(-1, 0);
        QCOMPARE(engineNames(model), QStringList({"a", "c", "B"}));
        QCOMPARE(removed.size(), 0);

        model.clearEngines();
        QCOMPARE(model.rowCount(), 0);
        // The whole list goes in a single removal of rows 0 to 2, not in one signal per engine.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.last().at(1).toInt(), 0);
        QCOMPARE(removed.last().at(2).toInt(), 2);
        // Clearing an empty list must stay silent, because there is no valid row range to
        // announce.
        model.clearEngines();
        QCOMPARE(removed.size(), 1);
    }

    void programWideSettingsAndLastPath()
    {
        QMugenModel model;
        // The model created here is the one the free functions setting() and setLastPath() work
        // on, so it has to exist before they are called.
        QCOMPARE(QMugenModel::instance(), &model);
        QMap<QString, QString> paths;
        // Stores the path twice, in the caller's map and in the program-wide settings under the
        // same key.
        setLastPath(paths, QStringLiteral("spr_path"), QStringLiteral("/chars/kfm"));
        QCOMPARE(paths.value("spr_path"), QStringLiteral("/chars/kfm"));
        QCOMPARE(model["spr_path"].toString(), QStringLiteral("/chars/kfm"));
        QCOMPARE(setting(QStringLiteral("undo_limit")).toInt(), 64);
    }

    void folders()
    {
        QCOMPARE(QMugenModel::programFolder(), QCoreApplication::applicationDirPath());
        // The user's files go to the user's configuration folder, even though
        // the program folder (the build's) is writable.
        QTemporaryDir home;
        // Kept so that the variable can be put back at the end; the environment belongs to the
        // whole process.
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        const QString expected = home.filePath(QCoreApplication::applicationName());
        QCOMPARE(QMugenModel::writableFolder(), expected);
        // The temporary folder started out empty, so asking for the writable folder also created
        // it.
        QVERIFY(QFileInfo(expected).isDir());
        QVERIFY(QFileInfo(QMugenModel::programFolder()).isWritable());
        QMugenModel::setWritableFolder(home.filePath(QStringLiteral("elsewhere")));
        QCOMPARE(QMugenModel::writableFolder(), home.filePath(QStringLiteral("elsewhere")));
        // The folder set above is static state that outlives any model. An empty string lifts it,
        // and the folder from the configuration path applies again.
        QMugenModel::setWritableFolder(QString());
        QCOMPARE(QMugenModel::writableFolder(), expected);
        qputenv("XDG_CONFIG_HOME", old);
    }
};

// Creates the application object before the tests run, which the icon and pixmap checks and
// applicationDirPath() depend on.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
