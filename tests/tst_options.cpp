// The Options dialog: every key it shows survives load and Apply, the
// iconset, stylesheet and colour set follow the preset while they are empty,
// role clicks leave the colour-set choice alone, a failed import changes
// nothing; the window settings round trip and the Tools menu's scripts.

#include "actions/qactionmanager.h"
#include "appearance/qcolorsetmanager.h"
#include "appearance/qiconsetmanager.h"
#include "appearance/qlanguagemanager.h"
#include "appearance/qstylesheetmanager.h"
#include "core/qmugenmodel.h"
#include "core/qtextcodeclist.h"
#include "find/findinstall.h"
#include "find/qquickfind.h"
#include "layout/qpresetmanager.h"
#include "options/options.h"
#include "testeditors.h"
#include "scriptedprompt.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "shellenvironment.h"
#include "testpaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A program folder of its own: two presets, iconsets, styles, colour sets
// and languages, with the managers over it.
struct Fixture
{
    // The files are written before the managers are made over them. The dialog is left to the
    // tests, which change settings first and then load them with prepare.
    Fixture()
    {
        const QString root = dir.path();
        writeAll(root + "/presets/Classic.xml", "<preset/>");
        // Night names its own iconset, stylesheet and colour set, whereas Classic names none;
        // emptyMeansThePresets relies on the difference.
        writeAll(root + "/presets/Night.xml", "<preset iconset=\"Breeze\" stylesheet=\"Dark\" colorset=\"Dark\"/>");
        // Must not turn up among the presets: the list is expected to hold two.
        writeAll(root + "/presets/readme.txt", "not a preset");
        for (const char *d : {"/iconsets/Classic", "/iconsets/Breeze", "/styles/Classic", "/styles/Dark"})
            QDir().mkpath(root + QLatin1String(d));
        // Real colour sets are copied from the program's data, because the role tests compare the
        // colours and flags of Dark.
        for (const char *set : {"Classic", "Dark"})
            writeAll(root + "/colorsets/" + set + ".xml",
                     readAll(QStringLiteral(ZANDREL_DATA_DIR "/colorsets/") + set + ".xml"));
        // The folder name is the stored key and the name element the displayed text: "pt-br" is
        // shown as "Portugues".
        writeAll(root + "/languages/en-us/info.xml",
                 "<language><name value=\"English\"/><author value=\"Team\"/><contact value=\"t@x\"/></language>");
        writeAll(root + "/languages/pt-br/info.xml",
                 "<language><name value=\"Portugues\"/><author value=\"Ana\"/><contact value=\"a@x\"/></language>");
        QTextCodecList::init();
        presets = std::make_unique<QPresetManager>(root);
        icons = std::make_unique<QIconsetManager>(root + "/iconsets");
        styles = std::make_unique<QStylesheetManager>(root + "/styles");
        languages = std::make_unique<QLanguageManager>(root + "/languages");
        colors = std::make_unique<QColorsetManager>(root + "/colorsets");
        settings = std::make_unique<QMugenModel>();
        settings->loadDefaults();
    }

    // Members are destroyed in reverse order, so the folder outlasts the prompt, the managers and
    // the settings.
    QTemporaryDir dir;
    // Answers the dialogs that the code under test opens: a test queues paths in fileNames and
    // reads what was said from shown.
    ScriptedPrompt prompt;
    std::unique_ptr<QPresetManager> presets;
    std::unique_ptr<QIconsetManager> icons;
    std::unique_ptr<QStylesheetManager> styles;
    std::unique_ptr<QLanguageManager> languages;
    std::unique_ptr<QColorsetManager> colors;
    std::unique_ptr<QMugenModel> settings;
};

// Finds a control by its object name. A name that matches nothing aborts the run and is printed,
// so callers use the result without a null check.
template<typename T>
T *child(const Options &dialog, const char *name)
{
    T *w = dialog.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

void click(const Options &dialog, const char *name)
{
    child<QPushButton>(dialog, name)->click();
}

} // namespace

// Takes what the program hands the desktop to open, instead of the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name through QDesktopServices::setUrlHandler, hence a slot taking a QUrl.
    void open(const QUrl &url) { urls << url; }
};

// Dialog tests use Fixture, where the Options dialog works on its own. Those that need a
// MainWindow use ShellEnvironment; where they check stored settings, they do so after the window
// is destroyed, since that is when it writes them.
class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void roundTripEveryKey();
    void engineDialogRefusesAnEmptyEntry();
    void helpWithoutABrowserSaysWhereThePagesAre();
    void emptyMeansThePresets();
    void outOfRangeValuesAreClamped();
    void roleClicksKeepTheColourSet();
    void failedImportChangesNothing();
    void engineList();
    void screenshots();
    void windowSettingsRoundTrip();
    void findBarAndFloatingDialogs();
    void toolScripts();
};

// The settings go into the controls by prepare and come back by the Apply button, so a key lost or
// altered on either way differs from the snapshot.
void TestOptions::roundTripEveryKey()
{
    Fixture f;
    QMugenModel &s = *f.settings;
    // Every key away from its default, and within its control's range.
    const QVariantMap values = {
        {"confirm_close", false}, {"confirm_delete", false}, {"cache_type", 1}, {"cache_compression", true},
        {"backup_onload", true}, {"ask_save_palettes", false}, {"enable_file_watcher", false},
        {"sort_file_names", false}, {"save_only_modified", true}, {"language", "pt-br"}, {"preset", "Night"},
        {"iconset", "Classic"}, {"stylesheet", "Classic"}, {"colorset", "Classic"}, {"use_opengl", true},
        {"onion_effect", 3}, {"onion_opacity", 42}, {"crosshair_type", 2}, {"crosshair_sprite", "/a/s.png"},
        {"crosshair_animation", "/a/a.png"}, {"crosshair_extra", "/a/e.png"}, {"clsn_opacity", 17},
        {"background_type", 3}, {"background_x", 10}, {"background_y", 20}, {"background_file", "/b.png"},
        {"clsn_over_axis", true}, {"sprite_over_guides", true}, {"zoom_mode", 0}, {"zoom_center", 1},
        {"reverse_spr_axis", true}, {"default_codepage", QTextCodecList::count() > 2 ? 2 : 0},
        {"font_size", 14}, {"code_line_numbers", false}, {"code_highlight_line", false},
        {"code_highlight_blocks", false}, {"code_folding_markers", false}, {"code_paren_matching", false},
        {"auto_expand_tree", true}};
    // Names such as Night, Classic and pt-br are files or folders the fixture made; a name no box
    // offers could not come back.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        s[it.key()] = it.value();
    Options dialog(f.dir.path());
    // Taken from the box itself, because the installed fonts differ from machine to machine. It
    // has to be set before prepare, which fills the controls from the settings.
    s["font_name"] = child<QFontComboBox>(dialog, "fontName")->itemText(0);
    dialog.prepare();
    QCOMPARE(child<QComboBox>(dialog, "langName")->currentText(), QStringLiteral("Portugues"));
    QCOMPARE(child<QLabel>(dialog, "langAuthor")->text(), QStringLiteral("Author: Ana"));
    // 720p checked, and the stored position, not the 720p one.
    QCOMPARE(child<QSpinBox>(dialog, "bkX")->value(), 10);
    const QMap<QString, QVariant> before = s.settings();
    QSignalSpy applied(&dialog, &Options::applied);
    // pushButton_2 applies the dialog: the controls are written to the settings and applied is
    // emitted.
    click(dialog, "pushButton_2");
    QCOMPARE(applied.count(), 1);
    // Compared as text, so a value that comes back as another type, such as 14 as "14", still
    // counts as the same.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(s.settings().value(it.key()).toString() == it.value().toString(), qPrintable(it.key()));
    QVERIFY(f.prompt.shown.isEmpty());
}

// An empty iconset, stylesheet or colorset means that the preset decides. The boxes show the name
// that results, and Apply has to turn it back into an empty setting when it is the preset's own.
void TestOptions::emptyMeansThePresets()
{
    Fixture f;
    QMugenModel &s = *f.settings;
    s["preset"] = QStringLiteral("Night");
    Options dialog(f.dir.path());
    dialog.prepare();
    auto *iconset = child<QComboBox>(dialog, "iconset");
    auto *stylesheet = child<QComboBox>(dialog, "stylesheet");
    auto *colorset = child<QComboBox>(dialog, "colorset");
    QCOMPARE(iconset->currentText(), QStringLiteral("Breeze"));
    QCOMPARE(stylesheet->currentText(), QStringLiteral("Dark"));
    QCOMPARE(colorset->currentText(), QStringLiteral("Dark"));
    QCOMPARE(f.colors->current(), QStringLiteral("Dark"));
    QCOMPARE(child<QComboBox>(dialog, "preset")->count(), 2); // readme.txt is no preset
    // Nothing was chosen by hand, so the three stay empty. Storing Breeze or Dark here would tie
    // them down, and a later change of preset could not bring its own.
    click(dialog, "pushButton_2");
    QCOMPARE(s["iconset"].toString(), QString());
    QCOMPARE(s["stylesheet"].toString(), QString());
    QCOMPARE(s["colorset"].toString(), QString());
    // Another choice is stored by name; the preset's own again is empty.
    iconset->setCurrentText(QStringLiteral("Classic"));
    colorset->setCurrentText(QStringLiteral("Classic"));
    click(dialog, "pushButton_2");
    QCOMPARE(s["iconset"].toString(), QStringLiteral("Classic"));
    QCOMPARE(s["colorset"].toString(), QStringLiteral("Classic"));
    QCOMPARE(f.colors->current(), QStringLiteral("Classic"));
    // Breeze is what Night names, so choosing it by hand is the same as following the preset, and
    // Classic gives way to an empty setting.
    iconset->setCurrentText(QStringLiteral("Breeze"));
    click(dialog, "pushButton_2");
    QCOMPARE(s["iconset"].toString(), QString());
    // Switching the preset takes its three choices along.
    child<QComboBox>(dialog, "preset")->setCurrentText(QStringLiteral("Classic"));
    // Classic.xml names no iconset or stylesheet; the Classic shown here is what a preset without
    // these attributes stands for.
    QCOMPARE(iconset->currentText(), QStringLiteral("Classic"));
    QCOMPARE(stylesheet->currentText(), QStringLiteral("Classic"));
    click(dialog, "pushButton_2");
    QCOMPARE(s["preset"].toString(), QStringLiteral("Classic"));
    QCOMPARE(s["stylesheet"].toString(), QString());
}

// Numbers outside a control's range come back from Apply as the nearest one it can show:
// cache_type 7 as 1, zoom_center -3 as 0 and font_size 120 as 99.
void TestOptions::outOfRangeValuesAreClamped()
{
    Fixture f;
    QMugenModel &s = *f.settings;
    s["cache_type"] = 7;
    s["zoom_center"] = -3;
    s["font_size"] = 120;
    s["language"] = QStringLiteral("xx");
    Options dialog(f.dir.path());
    dialog.prepare();
    // An unknown language selects no entry, and Apply then stores it as empty.
    QCOMPARE(child<QComboBox>(dialog, "langName")->currentIndex(), -1);
    QCOMPARE(child<QLabel>(dialog, "langAuthor")->text(), QStringLiteral("Author:"));
    click(dialog, "pushButton_2");
    QCOMPARE(s["cache_type"].toInt(), 1);
    QCOMPARE(s["zoom_center"].toInt(), 0);
    QCOMPARE(s["font_size"].toInt(), 99);
    QCOMPARE(s["language"].toString(), QString());
}

// Clicking a role loads its flags into the boxes by code. If that counted as an edit, the dialog
// would switch to the user's own set, so the clicks must change neither the choice nor the colours
// nor the files.
void TestOptions::roleClicksKeepTheColourSet()
{
    Fixture f;
    QMugenModel &s = *f.settings;
    s["colorset"] = QStringLiteral("Dark");
    Options dialog(f.dir.path());
    dialog.prepare();
    auto *colorset = child<QComboBox>(dialog, "colorset");
    auto *list = child<QListView>(dialog, "colors");
    auto *bold = child<QCheckBox>(dialog, "bold");
    QCOMPARE(colorset->currentText(), QStringLiteral("Dark"));
    const QMap<QString, QColorsetEntry> dark = f.colors->colors();
    // Rows whose flags differ from what the boxes showed before.
    for (int row = 0; row < QColorsetManager::RoleCount; ++row) {
        const QModelIndex index = f.colors->index(row);
        list->setCurrentIndex(index);
        // Setting the current index does not emit clicked, so the signal a mouse would cause is
        // sent by hand.
        emit list->clicked(index);
        // Rows from 10 on take no bold, so their box is disabled, yet it still shows the role's
        // flag.
        QCOMPARE(bold->isEnabled(), row < 10);
        QCOMPARE(bold->isChecked(), dark.value(QColorsetManager::colorKey(row)).bold);
    }
    QCOMPARE(colorset->currentText(), QStringLiteral("Dark"));
    click(dialog, "pushButton_2");
    QCOMPARE(s["colorset"].toString(), QStringLiteral("Dark"));
    QVERIFY(!QFile::exists(f.dir.path() + "/colorsets/Custom.xml"));
    for (auto it = dark.cbegin(); it != dark.cend(); ++it) {
        const QColorsetEntry now = f.colors->colors().value(it.key());
        QVERIFY(now.color == it->color && now.bold == it->bold && now.italic == it->italic);
    }
    // A real edit switches to the user's own set, which Apply saves.
    const QModelIndex comment = f.colors->index(0);
    list->setCurrentIndex(comment);
    emit list->clicked(comment);
    // Row 0 is below 10, so the box is enabled and the click counts as the user's.
    bold->click();
    // Index 0 of the box is the user's own set, stored under the name Custom.
    QCOMPARE(colorset->currentIndex(), 0);
    click(dialog, "pushButton_2");
    QCOMPARE(s["colorset"].toString(), QStringLiteral("Custom"));
    QVERIFY(QFile::exists(f.dir.path() + "/colorsets/Custom.xml"));
}

void TestOptions::failedImportChangesNothing()
{
    Fixture f;
    QMugenModel &s = *f.settings;
    s.add("Engine", "/e/mugen.exe", "%0 %0", QString());
    s["font_size"] = 33;
    // This file exists but holds no settings, while the second path names no file. Both ways of
    // failing must leave the engines and the font size alone and bring up a warning.
    writeAll(f.dir.path() + "/bad.zdc3", "<settings/>");
    Options dialog(f.dir.path());
    dialog.prepare();
    for (const QString &path : {f.dir.path() + "/bad.zdc3", f.dir.path() + "/missing.zdc3"}) {
        f.prompt.fileNames = QStringList{path};
        // pushButton_4 imports and pushButton_3 exports; both ask the prompt for a path, so it is
        // queued first.
        click(dialog, "pushButton_4");
        QCOMPARE(s.engines().size(), 1);
        QCOMPARE(s["font_size"].toInt(), 33);
        QCOMPARE(f.prompt.shown.constLast().kind, QStringLiteral("warning"));
    }
    // Export, change, import: the exported state comes back. The name typed
    // without its extension gets it, so that the Open dialog shows the file.
    const QString good = f.dir.path() + "/good.zdc3";
    f.prompt.fileNames = QStringList{f.dir.path() + "/good"};
    click(dialog, "pushButton_3");
    QVERIFY(QFile::exists(good));
    QVERIFY(!QFile::exists(f.dir.path() + "/good"));
    // Moves the settings away from the exported state, without which an import that did nothing
    // would pass too.
    s.clearEngines();
    s["font_size"] = 12;
    f.prompt.fileNames = QStringList{good};
    click(dialog, "pushButton_4");
    QCOMPARE(s.engines().size(), 1);
    QCOMPARE(s.engines().first().name, QStringLiteral("Engine"));
    QCOMPARE(s["font_size"].toInt(), 33);
    // The control has to follow as well, or the next Apply would write its old number over the
    // imported one.
    QCOMPARE(child<QSpinBox>(dialog, "fontSize")->value(), 33);
}

void TestOptions::engineList()
{
    Fixture f;
    QMugenModel &s = *f.settings;
    for (const char *name : {"a", "b", "c"})
        s.add(QLatin1String(name), "/x", "%0 %0", QString());
    Options dialog(f.dir.path());
    dialog.prepare();
    auto *list = child<QListView>(dialog, "mugenList");
    // Add and Edit go through the engine dialog; its values land in the list.
    const auto answer = [](const QString &name) {
        // Queued before the click: the engine dialog is modal, so the click does not return until
        // it closes, and the timer fires in the dialog's own event loop. That is why answer is
        // called ahead of the button that opens the dialog.
        QTimer::singleShot(0, [name] {
            auto *engine = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(engine);
            engine->findChild<QLineEdit *>(QStringLiteral("mugenName"))->setText(name);
            auto *executable = engine->findChild<QLineEdit *>(QStringLiteral("mugenExe"));
            // Add starts with no executable and the dialog refuses that, so one is filled in; Edit
            // keeps the one it has.
            if (executable->text().isEmpty())
                executable->setText(QStringLiteral("/x"));
            engine->accept();
        });
    };
    answer(QStringLiteral("d"));
    click(dialog, "mugenAdd");
    QCOMPARE(s.engines().size(), 4);
    QCOMPARE(s.engines().at(3).name, QStringLiteral("d"));
    list->setCurrentIndex(s.index(3));
    answer(QStringLiteral("c2"));
    click(dialog, "mugenEdit");
    QCOMPARE(s.engines().at(3).name, QStringLiteral("c2"));
    QCOMPARE(s.engines().at(3).parameters, QStringLiteral("%0 %0"));
    list->setCurrentIndex(s.index(3));
    click(dialog, "mugenDel");
    // Joins the names into one word, so that order and contents are compared at once: a, b, c
    // gives "abc".
    const auto names = [&s] {
        QStringList n;
        for (const MugenEntry &e : s.engines())
            n.append(e.name);
        return n.join(QString());
    };
    list->setCurrentIndex(s.index(0));
    click(dialog, "mugenUp"); // first row: nothing
    QCOMPARE(names(), QStringLiteral("abc"));
    // The entry a moves from row 0 to row 1, giving "bac", and the selection goes with it, so that
    // a second press would move the same entry on.
    click(dialog, "mugenDown");
    QCOMPARE(names(), QStringLiteral("bac"));
    QCOMPARE(list->currentIndex().row(), 1);
    list->setCurrentIndex(s.index(2));
    click(dialog, "mugenDown"); // last row: nothing
    QCOMPARE(names(), QStringLiteral("bac"));
    click(dialog, "mugenDel");
    QCOMPARE(names(), QStringLiteral("ba"));
    click(dialog, "mugenClear");
    QCOMPARE(names(), QString());
    // Nothing to edit, remove or clear: the buttons say so.
    for (const char *name : {"mugenEdit", "mugenDel", "mugenClear", "mugenUp", "mugenDown"})
        QVERIFY2(!child<QPushButton>(dialog, name)->isEnabled(), name);
    QVERIFY(child<QPushButton>(dialog, "mugenAdd")->isEnabled());

    // Remove right after Edit takes the engine just edited.
    for (const char *name : {"a", "b", "c"})
        s.add(QLatin1String(name), "/x", "%0 %0", QString());
    // Clear needs a filled list, Remove a selected row; adding entries to the settings selects
    // none.
    QVERIFY(child<QPushButton>(dialog, "mugenClear")->isEnabled());
    QVERIFY(!child<QPushButton>(dialog, "mugenDel")->isEnabled());
    list->setCurrentIndex(s.index(1));
    QVERIFY(child<QPushButton>(dialog, "mugenDel")->isEnabled());
    answer(QStringLiteral("b2"));
    click(dialog, "mugenEdit");
    QCOMPARE(names(), QStringLiteral("ab2c"));
    // The row is not selected again after Edit, so the selection has to survive the edit: "ab2c"
    // loses b2 and not a neighbour.
    click(dialog, "mugenDel");
    QCOMPARE(names(), QStringLiteral("ac"));
}

// OK in the engine dialog with no name or no executable would add an entry
// nobody can tell apart or start: it is refused with the reason, the dialog
// stays open with what was typed, and nothing reaches the list.
void TestOptions::engineDialogRefusesAnEmptyEntry()
{
    Fixture f;
    QMugenModel &s = *f.settings;
    Options dialog(f.dir.path());
    dialog.prepare();
    // Filled while the modal dialog is open and compared after it has closed; the queued block
    // runs inside the click on mugenAdd further down.
    QStringList steps;
    QTimer::singleShot(0, [&] {
        auto *engine = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(engine);
        auto *name = engine->findChild<QLineEdit *>(QStringLiteral("mugenName"));
        auto *executable = engine->findChild<QLineEdit *>(QStringLiteral("mugenExe"));
        QPushButton *ok = engine->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                              ->button(QDialogButtonBox::Ok);
        const auto press = [&](const QString &typedName, const QString &typedExecutable) {
            name->setText(typedName);
            executable->setText(typedExecutable);
            ok->click();
            const QString said = f.prompt.shown.isEmpty() ? QString() : f.prompt.shown.last().text;
            // A step reads visible|message, the message cut at its first colon: "1|Give the
            // M.U.G.E.N. a name" is a refusal with the dialog still open, "0|" an accepted entry
            // with nothing said.
            steps << QStringLiteral("%1|%2").arg(engine->isVisible()).arg(said.section(QLatin1Char(':'), 0, 0));
            f.prompt.shown.clear();
        };
        press(QString(), QString());
        // Blanks count as empty, for the name here and for the executable in the next press.
        press(QStringLiteral("   "), QStringLiteral("/games/mugen"));
        press(QStringLiteral("Mine"), QStringLiteral(" "));
        QCOMPARE(name->text(), QStringLiteral("Mine"));
        press(QStringLiteral("Mine"), QStringLiteral("/games/mugen"));
    });
    click(dialog, "mugenAdd");
    // The name is checked before the executable: with both empty, the first press asks for the
    // name.
    QCOMPARE(steps, QStringList({QStringLiteral("1|Give the M.U.G.E.N. a name"),
                                 QStringLiteral("1|Give the M.U.G.E.N. a name"),
                                 QStringLiteral("1|Choose the M.U.G.E.N. executable"), QStringLiteral("0|")}));
    QCOMPARE(s.engines().size(), 1);
    QCOMPARE(s.engines().first().name, QStringLiteral("Mine"));
    QCOMPARE(s.engines().first().executable, QStringLiteral("/games/mugen"));
}

void TestOptions::screenshots()
{
    Fixture f;
    f.settings->add("MUGEN 1.1", "/games/mugen/mugen.exe", "%0 %0", QString());
    QWidget owner;
    QActionManager actions(&owner);
    actions.createAction({8}, QStringLiteral("file_new"), 0, false);
    actions.createAction({8}, QStringLiteral("file_open"), 1, false);
    actions.retranslate();
    Options dialog(f.dir.path());
    dialog.setShortcutModel(&actions);
    dialog.prepare();
    dialog.show();
    // The Colors page shows a dark set on its own ground, with its editor
    // background and text among the roles.
    QVERIFY(f.colors->load(QStringLiteral("Dark"), true));
    auto *list = child<QListView>(dialog, "colors");
    // The set was loaded through the manager and not through the dialog's box; the list still has
    // to take the set's editor background as its own base colour.
    QCOMPARE(list->palette().color(QPalette::Base), f.colors->colors().value("editor_base").color);
    QCOMPARE(list->model()->index(19, 0).data().toString(), QStringLiteral("Editor background"));
    QCOMPARE(list->model()->index(20, 0).data().toString(), QStringLiteral("Editor text"));
    auto *pages = dialog.pages();
    QCOMPARE(pages->count(), 5);
    // One name per page, in page order; the count check above keeps the loop inside this array.
    const char *const names[5] = {"general", "interface", "colors", "image", "text"};
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QVERIFY(dialog.grab().save(screenshotFolder() + "/options_" + names[i] + ".png"));
    }
}

void TestOptions::windowSettingsRoundTrip()
{
    ShellEnvironment env;
    QMugenModel &s = *env.settings;
    s["window_left"] = 30;
    s["window_top"] = 40;
    s["window_width"] = 700;
    s["window_height"] = 500;
    s["show_left_panel"] = false;
    s["show_right_panel"] = true;
    {
        MainWindow window(testEditorFactories(), false);
        QCOMPARE(window.geometry(), QRect(30, 40, 700, 500));
        // The Tools menu keeps its own three entries; the shipped example
        // script follows after a separator.
        auto *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
        QVERIFY(tools);
        QCOMPARE(tools->actions().size(), 5);
        QVERIFY(tools->actions().at(3)->isSeparator());
        QCOMPARE(tools->actions().at(4)->data().toString(), QStringLiteral("tool/Summary"));
        // Help opens the pages the build lays beside the program, in the
        // language's folder; a language without pages says so.
        UrlCatcher desktop;
        // Catches openUrl for file addresses, which would otherwise start a browser or viewer on
        // the machine running the test.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
        const int before = env.prompt->count(QStringLiteral("information"));
        window.controller()->helpRefDocs();
        QCOMPARE(desktop.urls.size(), 1);
        const QString page = QMugenModel::programFolder() + QStringLiteral("/docs/en-us/index.html");
        QCOMPARE(desktop.urls.first(), QUrl::fromLocalFile(page));
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
        QVERIFY(QFileInfo::exists(QMugenModel::programFolder() + QStringLiteral("/docs/en-us/reference/index.html")));
        QCOMPARE(env.prompt->count(QStringLiteral("information")), before);
        s["language"] = QStringLiteral("xx-none");
        window.controller()->helpRefDocs();
        // No second URL: for a language without pages the request ends in a message.
        QCOMPARE(desktop.urls.size(), 1);
        QCOMPARE(env.prompt->count(QStringLiteral("information")), before + 1);
        // The handler points at desktop, which ends with this block, so it is unset before that.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        s["language"] = QStringLiteral("en-us");
        // A wrong value on purpose: 700 can come back below only if the window writes its real
        // width when it is destroyed.
        s["window_width"] = 1;
    }
    QCOMPARE(s["window_left"].toInt(), 30);
    QCOMPARE(s["window_top"].toInt(), 40);
    QCOMPARE(s["window_width"].toInt(), 700);
    QCOMPARE(s["window_height"].toInt(), 500);
    QCOMPARE(s["show_left_panel"].toBool(), false);
    QCOMPARE(s["show_right_panel"].toBool(), true);
}

// F1 on a desktop without a web browser: the user is told, with the folder
// of the pages and the page to open, instead of nothing happening.
void TestOptions::helpWithoutABrowserSaysWhereThePagesAre()
{
    ShellEnvironment env;
    // An empty folder as PATH leaves no browser command to be found. BROWSER could name one
    // directly, so it is removed too.
    QTemporaryDir noPrograms;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    qputenv("PATH", QFile::encodeName(noPrograms.path()));
    qunsetenv("BROWSER");
    // Restores the environment even when a failed check returns early; otherwise the following
    // tests would run with the empty folder as PATH. BROWSER is set again only if it had a value.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        if (!browser.isEmpty())
            qputenv("BROWSER", browser);
    });
    MainWindow window(testEditorFactories(), false);
    window.show();
    // The shortcut reaches its action only while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAction *help = window.controller()->actions()->action(QStringLiteral("ref_docs"));
    QCOMPARE(window.controller()->actions()->shortcut(help), QKeySequence(Qt::Key_F1));
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(env.prompt->count(QStringLiteral("warning")), 1);
    const ScriptedPrompt::Shown said = env.prompt->shown.last();
    QCOMPARE(said.title, QStringLiteral("Help"));
    const QString page = QMugenModel::programFolder() + QStringLiteral("/docs/en-us/index.html");
    // The page's own path already contains the folder, so the folder is looked for with the
    // semicolon after it, which shows that it is named separately.
    QVERIFY2(said.text.contains(QStringLiteral("no web browser")) && said.text.contains(page)
                 && said.text.contains(QFileInfo(page).absolutePath() + QStringLiteral(";")),
             qPrintable(said.text));
    // The menu entry says the same.
    help->trigger();
    QCOMPARE(env.prompt->count(QStringLiteral("warning")), 2);
}

void TestOptions::findBarAndFloatingDialogs()
{
    ShellEnvironment env;
    QMugenModel &s = *env.settings;
    QEditorFactories factories = testEditorFactories();
    // Adds the find tools to the window; the bar and the find_multi dialog below come with it.
    factories.tools.append(installFind);
    // A first start: the bar and the dialog stay closed.
    {
        MainWindow window(factories, false);
        QInterface *c = window.controller();
        // The window is not shown in this block, so isVisible would be false whatever the setting;
        // isVisibleTo tells whether the bar would appear with the window.
        QVERIFY(c->quickFind() && !c->quickFind()->isVisibleTo(&window));
        QVERIFY(c->floatingPanel(QStringLiteral("find_multi")) && !c->floatingPanel(QStringLiteral("find_multi"))->isVisible());
    }
    // Read after the block, because the window stores these keys as it is destroyed.
    QCOMPARE(s["show_quicksearch"].toBool(), false);
    QCOMPARE(s["show_find_multi"].toBool(), false);

    s["show_quicksearch"] = true;
    s["show_find_multi"] = true;
    s["find_multi_x"] = 120;
    s["find_multi_y"] = 80;
    // The clipboard container and the calculator come with later libraries:
    // their keys pass through untouched.
    s["show_calculator"] = true;
    s["calculator_x"] = 5;
    s["calculator_y"] = 6;
    s["show_clipboard"] = false;
    s["clipboard_x"] = 7;
    {
        MainWindow window(factories, false);
        QInterface *c = window.controller();
        auto *bar = qobject_cast<QQuickFind *>(c->quickFind());
        QVERIFY(bar && bar->isVisibleTo(&window));
        QWidget *dialog = c->floatingPanel(QStringLiteral("find_multi"));
        QVERIFY(dialog && dialog->isVisible());
        // The settings give the place; the size is the dialog's own, its hint widened to at least
        // the minimum.
        QCOMPARE(dialog->geometry(), QRect(QPoint(120, 80), dialog->sizeHint().expandedTo(dialog->minimumSize())));
        QVERIFY(!c->floatingPanel(QStringLiteral("calculator")));
        c->setFloatingPanel(QStringLiteral("no_such_dialog"), dialog);
        QVERIFY(!c->floatingPanel(QStringLiteral("no_such_dialog")));
        // The user closes the bar with its own button, moves the dialog and
        // turns two find options on.
        bar->optionButton(FindBackward)->setChecked(true);
        bar->optionButton(FindCircular)->setChecked(true);
        // The find options are checkable buttons; the one that is not checkable closes the bar.
        for (QToolButton *b : bar->findChildren<QToolButton *>())
            if (!b->isCheckable())
                b->click();
        QVERIFY(!bar->isVisibleTo(&window));
        // What is stored is where the dialog stands at the end, 150 and 90, and no longer the 120
        // and 80 it was opened at.
        dialog->setGeometry(QRect(QPoint(150, 90), dialog->size()));
    }
    QCOMPARE(s["show_quicksearch"].toBool(), false);
    QCOMPARE(s["show_find_multi"].toBool(), true);
    QCOMPARE(s["find_multi_x"].toInt(), 150);
    QCOMPARE(s["find_multi_y"].toInt(), 90);
    QCOMPARE(s["show_calculator"].toBool(), true);
    QCOMPARE(s["calculator_x"].toInt(), 5);
    QCOMPARE(s["calculator_y"].toInt(), 6);
    QCOMPARE(s["show_clipboard"].toBool(), false);
    QCOMPARE(s["clipboard_x"].toInt(), 7);
    QCOMPARE(s["quicksearch_back"].toBool(), true);
    QCOMPARE(s["quicksearch_circular"].toBool(), true);
    QCOMPARE(s["quicksearch_regexp"].toBool(), false);
    {
        MainWindow window(factories, false);
        QInterface *c = window.controller();
        auto *bar = qobject_cast<QQuickFind *>(c->quickFind());
        QVERIFY(!bar->isVisibleTo(&window));
        // The options are kept apart from the bar's visibility: it stays closed, yet both buttons
        // come back on.
        QVERIFY(bar->optionButton(FindBackward)->isChecked() && bar->optionButton(FindCircular)->isChecked());
        QWidget *dialog = c->floatingPanel(QStringLiteral("find_multi"));
        QCOMPARE(dialog->geometry().topLeft(), QPoint(150, 90));
        // Closed at exit, it stays closed; its last place is kept. The bar
        // opened from the Edit menu counts as open though the window is
        // already hidden when the settings are saved.
        dialog->hide();
        window.show();
        c->actions()->action(QStringLiteral("edit_find_replace"))->trigger();
        window.hide();
    }
    QCOMPARE(s["show_quicksearch"].toBool(), true);
    QCOMPARE(s["show_find_multi"].toBool(), false);
    QCOMPARE(s["find_multi_x"].toInt(), 150);
    // Open when the user closes the window, it opens again on the next start,
    // though closing the window hides it before the settings are saved.
    s["confirm_close"] = false;
    QPoint at;
    {
        MainWindow window(factories, false);
        QWidget *dialog = window.controller()->floatingPanel(QStringLiteral("find_multi"));
        window.show();
        dialog->show();
        dialog->move(140, 70);
        // Read back rather than assumed to be 140 and 70, as the window system may place the
        // dialog elsewhere.
        at = dialog->geometry().topLeft();
        QVERIFY(window.close());
        // Ending the program closes every window left, the dialog among them.
        QApplication::closeAllWindows();
        QVERIFY(!dialog->isVisible());
    }
    // The dialog is already hidden when the window is destroyed, so a plain look at its visibility
    // at that point would store false.
    QCOMPARE(s["show_find_multi"].toBool(), true);
    QCOMPARE(s["find_multi_x"].toInt(), at.x());
    QCOMPARE(s["find_multi_y"].toInt(), at.y());
    // A place on no screen (a monitor since removed) stays within reach.
    s["show_find_multi"] = true;
    s["find_multi_x"] = -5000;
    s["find_multi_y"] = -5000;
    {
        MainWindow window(factories, false);
        QWidget *dialog = window.controller()->floatingPanel(QStringLiteral("find_multi"));
        QVERIFY(dialog->isVisible());
        // screenAt returns null for a point on no screen, as the stored -5000, -5000 would be.
        QVERIFY(QGuiApplication::screenAt(dialog->pos()));
    }
}

void TestOptions::toolScripts()
{
    QTemporaryDir dir;
    for (const char *file : {"a.lua", "b/x.lua", "b/y.lua", "notes.txt"})
        writeAll(dir.filePath(QLatin1String(file)), "function main() end");
    // Names are relative to the folder, without .lua, and sorted; notes.txt is passed over.
    QCOMPARE(QInterface::toolScripts(dir.path()), (QStringList{"a", "b/x", "b/y"}));
    QVERIFY(QInterface::toolScripts(dir.filePath("none")).isEmpty());
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
