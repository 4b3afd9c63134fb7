// The caption table, the action manager (scopes, keys, conflicts, the
// shortcut file, the shortcut table) and the action list.

#include "actions/qactionlist.h"
#include "actions/qactionmanager.h"
#include "actions/qtranslationunit.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

class TestActions : public QObject
{
    Q_OBJECT

private slots:
    void captionTable_data();
    void captionTable();
    void translateMenu();
    void everyRowHasTexts();

    void createAndFind();
    void conflicts_data();
    void conflicts();
    void sameKeysAgainChangesNothing();
    void releasingLastUserDeletesSequence();
    void menuTextShowsKeys();
    void mnemonicOnlyInMenus_data();
    void mnemonicOnlyInMenus();
    void shortcutFileRoundTrip();
    void shortcutFileOddities();
    void shippedKeyMapHasNoConflicts();
    void userKeysOverTheShippedMap();
    void tableModel();
    void actionList();
};

void TestActions::captionTable_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("outside") << 413u << QString() << QString();
    QTest::newRow("no caption marker") << 414u << QString() << QString();
    QTest::newRow("new") << 0u << "New" << "Create a new project";
    QTest::newRow("editor new aliases New") << 49u << "New" << "New file (current editor)";
    QTest::newRow("caption as tooltip") << 24u << "Clipboard container" << "Clipboard container";
    QTest::newRow("palette next group") << 137u << "Next group" << "Next group of palettes from the current";
    QTest::newRow("palette previous group") << 136u << "Previous group"
                                            << "Previous group of palettes from the current";
    QTest::newRow("recent") << 42u << "Open recent" << "Open a recent project";
    QTest::newRow("odd spelling kept") << 58u << "Go to line..." << "Go to the specifed line";
    QTest::newRow("tooltip of another row") << 373u << "Undo" << "Undo the last change";
    QTest::newRow("script save shows caption") << 410u << "Save" << "Save";
    QTest::newRow("run") << 412u << "Run" << "Run";
    QTest::newRow("image editor palette open") << 399u << "Open"
                                               << "Define new colors to the palette from a file...";
    QTest::newRow("own row with shared text") << 123u << "Save as..." << "Save the palette as a file...";
    QTest::newRow("editor caption") << 221u << "Sounds" << "Sounds";
}

void TestActions::captionTable()
{
    QFETCH(uint, id);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    QTranslationUnit unit;
    QCOMPARE(unit.actionText(id), caption);
    QCOMPARE(unit.actionToolTip(id), tooltip);
    QVERIFY(unit.actionWhatsThis(id).isEmpty());
}

void TestActions::translateMenu()
{
    QTranslationUnit unit;
    QMenu menu;
    unit.translateMenu(&menu, 57);
    QCOMPARE(menu.title(), QStringLiteral("C&ode"));
    QCOMPARE(menu.toolTip(), QStringLiteral("Code"));
    QCOMPARE(menu.statusTip(), QStringLiteral("Code"));
    unit.translateMenu(nullptr, 57); // no menu: nothing happens
}

void TestActions::mnemonicOnlyInMenus_data()
{
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("plain");
    QTest::newRow("first letter") << "&New" << "New";
    QTest::newRow("inside") << "Sa&ve as..." << "Save as...";
    QTest::newRow("a plain ampersand") << "Tom && Jerry" << "Tom & Jerry";
    QTest::newRow("both") << "&Tom && Jerry" << "Tom & Jerry";
    QTest::newRow("in parentheses at the end") << "\u6587\u4ef6(&F)" << "\u6587\u4ef6";
    QTest::newRow("in parentheses before dots") << "\u4fdd\u5b58 (&S)..." << "\u4fdd\u5b58...";
    QTest::newRow("none") << "Clipboard container" << "Clipboard container";
}

// Menus show the caption with its mnemonic; titles, labels, filters and
// tooltips show it without.
void TestActions::mnemonicOnlyInMenus()
{
    QFETCH(QString, marked);
    QFETCH(QString, plain);
    QCOMPARE(QTranslationUnit::withoutMnemonic(marked), plain);

    QTranslationUnit unit;
    QCOMPARE(unit.actionMenuText(6), QStringLiteral("Sa&ve as..."));
    QCOMPARE(unit.actionText(6), QStringLiteral("Save as..."));
    QCOMPARE(unit.actionMenuText(52), unit.actionMenuText(6)); // an alias row
    QCOMPARE(unit.actionToolTip(38), QStringLiteral("Export to HTML")); // the caption as tooltip
    for (uint id = 0; id < QTranslationUnit::Count; ++id) {
        QVERIFY2(!unit.actionText(id).contains(QLatin1Char('&')), qPrintable(unit.actionText(id)));
        QVERIFY2(!unit.actionToolTip(id).contains(QLatin1Char('&')), qPrintable(unit.actionToolTip(id)));
    }
}

void TestActions::everyRowHasTexts()
{
    QTranslationUnit unit;
    for (uint id = 0; id < QTranslationUnit::Count; ++id) {
        QVERIFY2(!unit.actionText(id).isEmpty(), qPrintable(QString::number(id)));
        QVERIFY2(!unit.actionToolTip(id).isEmpty(), qPrintable(QString::number(id)));
    }
}

void TestActions::createAndFind()
{
    QWidget window;
    QActionManager manager(&window);
    int hits = 0;
    QAction *a = manager.createAction({8}, QStringLiteral("file_save"), 5, false);
    QAction *b = manager.createAction({1, 2}, QStringLiteral("spr_add"), 74, true);
    connect(a, &QAction::triggered, this, [&hits]() { ++hits; });
    QCOMPARE(a->parent(), &window);
    QVERIFY(a->objectName().isEmpty()); // the name is the manager's, not the object's
    QCOMPARE(manager.action(QStringLiteral("file_save")), a);
    QCOMPARE(manager.action(QStringLiteral("File_save")), nullptr);
    QCOMPARE(manager.actionName(b), QStringLiteral("spr_add"));
    QVERIFY(b->isCheckable());
    QVERIFY(manager.info(b)->inScope(1) && manager.info(b)->inScope(2) && !manager.info(b)->inScope(8));
    // Captions come with the action: an editor made after the language was
    // applied must not show blank menu entries.
    QCOMPARE(a->text(), QStringLiteral("&Save"));
    manager.retranslate();
    QCOMPARE(a->text(), QStringLiteral("&Save"));
    QCOMPARE(a->statusTip(), QStringLiteral("Save all files of the current project"));
    // A deleted action leaves the manager.
    delete b;
    QCOMPARE(manager.actions().size(), 1);
    QCOMPARE(manager.action(QStringLiteral("spr_add")), nullptr);
}

void TestActions::conflicts_data()
{
    QTest::addColumn<QList<int>>("holder");
    QTest::addColumn<QList<int>>("taker");
    QTest::addColumn<bool>("refused");
    QTest::newRow("sprites and sounds share keys") << QList<int>{1} << QList<int>{5} << false;
    QTest::newRow("same editor scope") << QList<int>{0} << QList<int>{0} << true;
    QTest::newRow("editor takes global keys") << QList<int>{8} << QList<int>{1} << true;
    QTest::newRow("global takes editor keys") << QList<int>{1} << QList<int>{8} << false;
    QTest::newRow("two globals") << QList<int>{8} << QList<int>{8} << true;
    QTest::newRow("overlapping scopes") << QList<int>{0, 3, 4} << QList<int>{4} << true;
}

void TestActions::conflicts()
{
    QFETCH(QList<int>, holder);
    QFETCH(QList<int>, taker);
    QFETCH(bool, refused);
    ScriptedPrompt prompt;
    QWidget window;
    QActionManager manager(&window);
    QAction *first = manager.createAction(holder, QStringLiteral("a"), 0, false);
    QAction *second = manager.createAction(taker, QStringLiteral("b"), 1, false);
    QVERIFY(manager.setShortcut(first, QKeySequence(QStringLiteral("Ctrl+K"))));
    QVERIFY(manager.setShortcut(second, QKeySequence(QStringLiteral("Ctrl+J"))));
    QCOMPARE(manager.setShortcut(second, QKeySequence(QStringLiteral("Ctrl+K"))), !refused);
    QCOMPARE(prompt.count(QStringLiteral("warning")), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Conflict!"));
        QCOMPARE(prompt.shown.first().text,
                 QStringLiteral("This shortcut conflict with another that resides in the same scope."));
        // The refused action keeps its previous keys.
        QCOMPARE(manager.shortcut(second), QKeySequence(QStringLiteral("Ctrl+J")));
    } else {
        QCOMPARE(manager.shortcut(second), QKeySequence(QStringLiteral("Ctrl+K")));
        // One hidden action per sequence: Ctrl+J went with its last user.
        int hidden = 0;
        for (QAction *act : window.actions())
            hidden += act->shortcut().isEmpty() ? 0 : 1;
        QCOMPARE(hidden, 1);
    }
}

void TestActions::sameKeysAgainChangesNothing()
{
    QWidget window;
    QActionManager manager(&window);
    QAction *a = manager.createAction({0}, QStringLiteral("a"), 0, false);
    QVERIFY(manager.setShortcut(a, QKeySequence(QStringLiteral("F2"))));
    QAction *hidden = manager.info(a)->shortcutAction;
    QVERIFY(manager.setShortcut(a, QKeySequence(QStringLiteral("F2"))));
    QCOMPARE(manager.info(a)->shortcutAction, hidden);
    QCOMPARE(hidden->data().toInt(), 1);
}

void TestActions::releasingLastUserDeletesSequence()
{
    QWidget window;
    QActionManager manager(&window);
    QAction *a = manager.createAction({1}, QStringLiteral("a"), 0, false);
    QAction *b = manager.createAction({5}, QStringLiteral("b"), 1, false);
    manager.setShortcut(a, QKeySequence(QStringLiteral("F3")));
    manager.setShortcut(b, QKeySequence(QStringLiteral("F3")));
    QPointer<QAction> hidden = manager.info(a)->shortcutAction;
    QCOMPARE(hidden->data().toInt(), 2);
    QVERIFY(window.actions().contains(hidden.data()));
    manager.setShortcut(a, QKeySequence());
    QVERIFY(hidden);
    QCOMPARE(hidden->data().toInt(), 1);
    manager.setShortcut(b, QKeySequence());
    QVERIFY(!hidden);
    QVERIFY(window.actions().isEmpty());
}

void TestActions::menuTextShowsKeys()
{
    QWidget window;
    QActionManager manager(&window);
    QAction *a = manager.createAction({8}, QStringLiteral("file_saveas"), 6, false);
    manager.setShortcut(a, QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QCOMPARE(a->text(), QStringLiteral("Sa&ve as...\t (Ctrl+Shift+S)"));
    QVERIFY(a->shortcut().isEmpty()); // the keys live on the shared hidden action
    manager.setShortcut(a, QKeySequence());
    QCOMPARE(a->text(), QStringLiteral("Sa&ve as..."));
}

void TestActions::shortcutFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shortcuts.xml"));
    {
        QWidget window;
        QActionManager manager(&window);
        QAction *a = manager.createAction({8}, QStringLiteral("file_new"), 0, false);
        manager.createAction({8}, QStringLiteral("file_open"), 1, false);
        QAction *c = manager.createAction({2}, QStringLiteral("air_play"), 151, false);
        manager.setShortcut(c, QKeySequence(QStringLiteral("Space")));
        manager.setShortcut(a, QKeySequence(QStringLiteral("Ctrl+N")));
        QVERIFY(manager.saveShortcuts(path));
    }
    const QByteArray xml = readAll(path);
    // Only actions with keys, in creation order, attributes action then keys.
    QVERIFY(xml.contains("<shortcut action=\"file_new\" keys=\"Ctrl+N\"/>"));
    QVERIFY(!xml.contains("file_open"));
    QVERIFY(xml.indexOf("file_new") < xml.indexOf("air_play"));
    QWidget window;
    QActionManager manager(&window);
    manager.createAction({8}, QStringLiteral("file_new"), 0, false);
    QAction *c = manager.createAction({2}, QStringLiteral("air_play"), 151, false);
    QVERIFY(manager.loadShortcuts(path));
    QCOMPARE(manager.shortcut(manager.action(QStringLiteral("file_new"))), QKeySequence(QStringLiteral("Ctrl+N")));
    QCOMPARE(manager.shortcut(c), QKeySequence(QStringLiteral("Space")));
    QVERIFY(!manager.saveShortcuts(dir.filePath(QStringLiteral("missing/folder/x.xml"))));
}

void TestActions::shortcutFileOddities()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QWidget window;
    QActionManager manager(&window);
    QAction *a = manager.createAction({0}, QStringLiteral("a"), 0, false);
    QAction *b = manager.createAction({0}, QStringLiteral("b"), 1, false);
    QVERIFY(!manager.loadShortcuts(dir.filePath(QStringLiteral("none.xml"))));

    const QString wrongRoot = dir.filePath(QStringLiteral("root.xml"));
    writeAll(wrongRoot, "<keys><shortcut action=\"a\" keys=\"F1\"/></keys>");
    QVERIFY(!manager.loadShortcuts(wrongRoot));
    QVERIFY(prompt.shown.isEmpty());

    // Unknown names are skipped, empty keys leave no keys, a second action
    // of the same scope with the same keys is refused with the box.
    const QString mixed = dir.filePath(QStringLiteral("mixed.xml"));
    writeAll(mixed, "<shortcuts><shortcut action=\"nobody\" keys=\"F4\"/>"
                    "<shortcut action=\"a\" keys=\"F5\"/><shortcut action=\"b\" keys=\"F5\"/>"
                    "<shortcut action=\"b\" keys=\"\"/></shortcuts>");
    QVERIFY(manager.loadShortcuts(mixed));
    QCOMPARE(manager.shortcut(a), QKeySequence(QStringLiteral("F5")));
    QVERIFY(manager.shortcut(b).isEmpty());
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);

    // A broken file keeps what came before the fault and says so.
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    writeAll(broken, "<shortcuts><shortcut action=\"b\" keys=\"F6\"/><shortcut action=");
    QVERIFY(manager.loadShortcuts(broken));
    QCOMPARE(manager.shortcut(b), QKeySequence(QStringLiteral("F6")));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(prompt.shown.last().title, QStringLiteral("XML Error"));
}

void TestActions::userKeysOverTheShippedMap()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QWidget window;
    QActionManager manager(&window);
    QAction *a = manager.createAction({0}, QStringLiteral("a"), 0, false);
    QAction *b = manager.createAction({0}, QStringLiteral("b"), 1, false);
    QAction *c = manager.createAction({0}, QStringLiteral("c"), 2, false);
    const QString shipped = dir.filePath(QStringLiteral("shipped.xml"));
    writeAll(shipped, "<shortcuts><shortcut action=\"a\" keys=\"F1\"/><shortcut action=\"b\" keys=\"F2\"/>"
                      "<shortcut action=\"c\" keys=\"F3\"/></shortcuts>");
    QVERIFY(manager.loadShortcuts(shipped));

    // The user swapped two keys and has never seen c (newer than the file):
    // no conflict with the keys being replaced, and c keeps its shipped key.
    const QString user = dir.filePath(QStringLiteral("shortcuts.xml"));
    writeAll(user, "<shortcuts><shortcut action=\"a\" keys=\"F2\"/><shortcut action=\"b\" keys=\"F1\"/></shortcuts>");
    QString damage = QStringLiteral("stale");
    QVERIFY(manager.loadShortcuts(user, &damage));
    QCOMPARE(damage, QString());
    QCOMPARE(manager.shortcut(a), QKeySequence(QStringLiteral("F2")));
    QCOMPARE(manager.shortcut(b), QKeySequence(QStringLiteral("F1")));
    QCOMPARE(manager.shortcut(c), QKeySequence(QStringLiteral("F3")));
    QVERIFY(prompt.shown.isEmpty());

    // A cut file is damage, said by the caller: what it gave before the cut
    // counts, the rest stays as it was.
    writeAll(user, "<shortcuts><shortcut action=\"a\" keys=\"F9\"/><shortcut action=\"b\" ke");
    QVERIFY(!manager.loadShortcuts(user, &damage));
    QVERIFY(damage.startsWith(QStringLiteral("Premature end of document")));
    QCOMPARE(manager.shortcut(a), QKeySequence(QStringLiteral("F9")));
    QCOMPARE(manager.shortcut(b), QKeySequence(QStringLiteral("F1")));
    writeAll(user, "<keys/>");
    QVERIFY(!manager.loadShortcuts(user, &damage));
    QCOMPARE(damage, QStringLiteral("It is not a shortcuts file."));
    QVERIFY(!manager.loadShortcuts(dir.filePath(QStringLiteral("none.xml")), &damage));
    QCOMPARE(damage, QString());
    QVERIFY(prompt.shown.isEmpty());
}

void TestActions::shippedKeyMapHasNoConflicts()
{
    // Every global command the shell makes, plus the text commands of the
    // code editors' scopes, as they will exist in the program.
    ScriptedPrompt prompt;
    QWidget window;
    QActionManager manager(&window);
    const QStringList globals = {
        "file_new", "file_open", "file_close", "file_close_all", "file_close_others", "file_save",
        "file_saveas", "file_backup", "file_load_backup", "file_check_errors", "file_run_mugen",
        "file_exit", "edit_undo", "edit_redo", "edit_cut", "edit_copy", "edit_paste",
        "edit_find_replace", "edit_find_replace_multi", "view_left_panel", "view_right_panel",
        "view_organizer", "view_actions", "view_calculator", "view_clipboard", "view_zoomreset",
        "view_zoomout", "view_zoomin", "tools_options", "tools_export_html", "tools_script_editor",
        "ref_docs", "help_about", "editor_new", "editor_open", "editor_save", "editor_saveas",
        "editor_def", "editor_sff", "editor_air", "editor_cmd", "editor_st", "editor_snd"};
    for (const QString &name : globals)
        manager.createAction({8}, name, 0, false);
    for (const char *name : {"txt_goto", "txt_prev_error", "txt_next_error", "txt_prev_deprecation",
                             "txt_next_deprecation", "txt_comment"})
        manager.createAction({0, 3, 4}, QString::fromLatin1(name), 0, false);
    QVERIFY(manager.loadShortcuts(QStringLiteral(ZANDREL_DATA_DIR "/shortcuts_default.xml")));
    QCOMPARE(prompt.shown.size(), 0);
    for (const char *name : {"file_new", "file_open", "file_save", "file_saveas", "file_close",
                             "edit_undo", "edit_redo", "edit_cut", "edit_copy", "edit_paste",
                             "edit_find_replace", "edit_find_replace_multi", "txt_goto", "editor_def",
                             "editor_snd"})
        QVERIFY2(!manager.shortcut(manager.action(QString::fromLatin1(name))).isEmpty(), name);
}

void TestActions::tableModel()
{
    ScriptedPrompt prompt;
    QWidget window;
    QActionManager manager(&window);
    QAction *a = manager.createAction({8}, QStringLiteral("file_save"), 5, false);
    manager.createAction({8}, QStringLiteral("file_new"), 0, false);
    manager.retranslate();
    QCOMPARE(manager.rowCount(), 2);
    QCOMPARE(manager.columnCount(), 2);
    QCOMPARE(manager.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Function"));
    QCOMPARE(manager.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("Keys"));
    QVERIFY(!manager.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    const QModelIndex name = manager.index(0, 0), keys = manager.index(0, 1);
    QCOMPARE(manager.data(name, Qt::DisplayRole).toString(), QStringLiteral("Save all files of the current project"));
    QVERIFY(!manager.data(keys, Qt::DisplayRole).isValid());
    QCOMPARE(manager.flags(name), Qt::ItemIsEnabled);
    QVERIFY(manager.flags(keys) & Qt::ItemIsEditable);
    QCOMPARE(manager.flags(QModelIndex()), Qt::ItemIsEnabled);
    QVERIFY(manager.setData(keys, QStringLiteral("Ctrl+S"), Qt::EditRole));
    QCOMPARE(manager.data(keys, Qt::EditRole).toString(), QStringLiteral("Ctrl+S"));
    QCOMPARE(manager.shortcut(a), QKeySequence(QStringLiteral("Ctrl+S")));
    // Refused keys still answer true; the action keeps none.
    QVERIFY(manager.setData(manager.index(1, 1), QStringLiteral("Ctrl+S"), Qt::EditRole));
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
    QVERIFY(manager.setData(keys, QString(), Qt::EditRole));
    QVERIFY(manager.shortcut(a).isEmpty());
}

void TestActions::actionList()
{
    QWidget window;
    QActionManager manager(&window);
    manager.createAction({8}, QStringLiteral("file_new"), 0, false);
    QAction *spr = manager.createAction({1}, QStringLiteral("spr_add"), 74, false);
    manager.createAction({1, 8}, QStringLiteral("org_up"), 297, false);
    manager.retranslate();
    QActionList *list = manager.actionList();
    list->setScope(1);
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->action(0), spr);
    QCOMPARE(list->data(list->index(0), Qt::DisplayRole).toString(), QStringLiteral("Add one or more sprites"));
    QCOMPARE(list->action(5), nullptr);
    list->setScope(8);
    QCOMPARE(list->rowCount(), 2);
    list->setScope(9);
    QCOMPARE(list->rowCount(), 0);
}

QTEST_MAIN(TestActions)
#include "tst_actions.moc"
