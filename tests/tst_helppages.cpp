// The help pages as the build lays them out: every link of the user's guide and
// the script reference arrives, and every example of the reference runs as it
// stands, each in a fresh script state, with a new character (made by the
// shipped template) as the open project.

#include "core/qmessages.h"
#include "dialogs/scriptprojecttemplates.h"
#include "engine/qscriptmanager.h"
#include "kfmscriptfixture.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "engine/qscriptstate.h"
#include "reference/qscriptreference.h"
#include "reference/qscriptreflection.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

// ZANDREL_DATA_DIR is a string literal which the compiler joins with the rest, so the path is
// fixed when the test is built.
QString helpFolder()
{
    return QStringLiteral(ZANDREL_DATA_DIR "/../docs/help");
}

// Copies every file below one folder to the same relative place below the other and stops at the
// first failure, leaving what was copied so far. QFile::copy does not overwrite, so the target
// must not hold these files yet. A source folder that does not exist yields no files and therefore
// true.
bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

// The reference is loaded once for all tests. A script finds its project through m_projects, which
// a test fills just before it runs a snippet and empties right after.
class TestHelpPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_vocabulary = std::make_unique<ProjectVocabulary>();
        // Hands out the address of a member, so it must be taken back before this object goes;
        // cleanupTestCase does that.
        setScriptProjects(&m_projects);
        QString error;
        QVERIFY2(m_reference.load(QStringLiteral(ZANDREL_DATA_DIR "/../scripting/reference"), &error),
                 qPrintable(error));
        // This state serves only to be read. It ends with the function, while m_registered is used
        // by later tests and so has to stand without it.
        QScriptState state;
        m_registered = reflectScriptState(state.state());
    }
    void cleanupTestCase() { setScriptProjects(nullptr); }

    // Every link of the help pages and the reference arrives at a file and,
    // with a fragment, at an element of that id.
    void linksArrive()
    {
        // The hand-written pages and the generated reference are put together in one temporary
        // folder, with the reference under en-us, so that relative links between the two can be
        // followed.
        QTemporaryDir out;
        QVERIFY(copyFolder(helpFolder(), out.path()));
        QString error;
        QVERIFY2(m_reference.writePages(m_registered, out.path() + QStringLiteral("/en-us/reference"), &error),
                 qPrintable(error));
        // copyFolder also gives true when it found nothing to copy, so the start page is checked
        // by itself.
        QVERIFY(QFileInfo::exists(out.path() + QStringLiteral("/en-us/index.html")));
        // Both patterns take the text up to the next double quote. An attribute in single quotes
        // is not seen.
        static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
        static const QRegularExpression ids(QStringLiteral("id=\"([^\"]*)\""));
        QMap<QString, QSet<QString>> idsOf;
        QStringList broken;
        int links = 0;
        QDirIterator it(out.path(), {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        QMap<QString, QString> pages;
        while (it.hasNext()) {
            // Canonical paths serve as keys because link targets are made canonical below too.
            // With a temporary folder behind a symbolic link, plain paths would not match them.
            const QString file = QFileInfo(it.next()).canonicalFilePath();
            pages.insert(file, QString::fromUtf8(readAll(file)));
        }
        // The ids of all pages are gathered before the first link is followed, since a page may
        // point to one that comes later in the map.
        for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
            QSet<QString> found;
            QRegularExpressionMatchIterator m = ids.globalMatch(page.value());
            while (m.hasNext())
                found.insert(m.next().captured(1));
            idsOf.insert(page.key(), found);
        }
        for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
            QRegularExpressionMatchIterator m = link.globalMatch(page.value());
            while (m.hasNext()) {
                const QString target = m.next().captured(1);
                // Only web addresses are passed over. Every other target is taken as a path
                // relative to its page.
                if (target.startsWith(QLatin1String("http:")) || target.startsWith(QLatin1String("https:")))
                    continue;
                ++links;
                // For "Sprite.html#itemGroup" the hash is at 11: the first 11 characters are the
                // file, and what follows position 11 is the id. Without a hash the whole target is
                // the file.
                const int hash = target.indexOf(QLatin1Char('#'));
                const QString file = hash < 0 ? target : target.left(hash);
                // A target such as "#top" has no file part and means the page it stands on.
                // canonicalFilePath gives an empty string for a file that does not exist, which
                // counts as broken below.
                const QString path = file.isEmpty()
                                         ? page.key()
                                         : QFileInfo(QFileInfo(page.key()).dir(), file).canonicalFilePath();
                // An id is looked for only in HTML pages; for other files it is enough that they
                // exist. A page that was not collected has an empty set of ids, so a fragment into
                // it fails.
                const bool arrives = !path.isEmpty() && QFileInfo::exists(path)
                                     && (hash < 0 || !path.endsWith(QLatin1String(".html"))
                                         || idsOf.value(path).contains(target.mid(hash + 1)));
                if (!arrives)
                    broken << QDir(out.path()).relativeFilePath(page.key()) + QStringLiteral(": ") + target;
            }
        }
        // With a pattern that matched nothing, the list of broken links would be empty too. The
        // lower bound keeps that from passing.
        QVERIFY(links > 1000);
        // At most the first 40 broken links go into the message.
        QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 40).join(QLatin1Char('\n'))));
        // Every member on the index of members is one click from its page.
        const QString members = pages.value(QFileInfo(out.path() + QStringLiteral("/en-us/reference/members.html"))
                                                .canonicalFilePath());
        QVERIFY(members.contains(QStringLiteral("href=\"Sprite.html#itemGroup\"")));

        // A page as a plain HTML reader shows it, for a person to look at.
        QTextBrowser browser;
        browser.resize(900, 1000);
        browser.setSource(QUrl::fromLocalFile(out.path() + QStringLiteral("/en-us/reference/Sprite.html")));
        // The plain text has no markup in it, so a hit means that the name is among what a reader
        // sees and not just in a link or an id.
        QVERIFY(browser.toPlainText().contains(QStringLiteral("itemGroup")));
        QVERIFY(browser.documentTitle().startsWith(QStringLiteral("Sprite")));
        browser.grab().save(screenshotFolder() + QStringLiteral("/reference_sprite.png"));
        // The types the binding cannot tell, as the tables declare them, and
        // the way a label shows a picture.
        const QString reference = out.path() + QStringLiteral("/en-us/reference/");
        browser.setSource(QUrl::fromLocalFile(reference + QStringLiteral("Commands.html")));
        QVERIFY(browser.toPlainText().contains(QStringLiteral(":at(number) -> Command or nil")));
        browser.setSource(QUrl::fromLocalFile(reference + QStringLiteral("Sprites.html")));
        QVERIFY(browser.toPlainText().contains(
            QStringLiteral(":addPalette(table, number, number, number) -> SpritePalette")));
        browser.setSource(QUrl::fromLocalFile(reference + QStringLiteral("Label.html")));
        QVERIFY(browser.toPlainText().contains(QStringLiteral("To show an Image, paint it")));
        browser.grab().save(screenshotFolder() + QStringLiteral("/reference_label.png"));
        browser.setSource(QUrl::fromLocalFile(out.path() + QStringLiteral("/en-us/index.html")));
        browser.grab().save(screenshotFolder() + QStringLiteral("/help_index.png"));
    }


    // Each example that reads the project runs twice: on a new character
    // of the shipped template, and on an empty project (no sprites, boxes,
    // pictures or commands), which a reader's project may well be.
    void examplesRun_data()
    {
        // A row carries only the name of the table; examplesRun looks the table up again. Classes
        // without an example get no row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("empty");
        for (const QScriptReferenceTable &table : m_reference.classes()) {
            if (table.example.isEmpty())
                continue;
            QTest::newRow(qPrintable(table.name)) << table.name << false;
            if (readsProject(table))
                QTest::newRow(qPrintable(table.name + QStringLiteral(" (empty project)"))) << table.name << true;
        }
        // The globals are a table of their own outside the classes, so the loop above does not
        // reach them.
        QTest::newRow("globals") << QStringLiteral("globals") << false;
        QTest::newRow("globals (empty project)") << QStringLiteral("globals") << true;
    }
    void examplesRun()
    {
        QFETCH(QString, name);
        QFETCH(bool, empty);
        // A name that is not among the classes gives an empty table, which the next check catches.
        const QScriptReferenceTable table =
            name == QLatin1String("globals") ? m_reference.globals() : m_reference.classes().value(name);
        QVERIFY(!table.example.isEmpty());
        // The manager gets a new, empty user folder. It is declared after the folder and so is
        // destroyed before the folder is removed.
        QTemporaryDir user;
        QScriptManager index(nullptr, QStringLiteral(ZANDREL_DATA_DIR), user.path());
        ScriptedPrompt prompt;
        std::unique_ptr<QProject> project;
        // An example that does not read the project runs with none open. For the empty rows the
        // project stays as its constructor leaves it.
        if (readsProject(table)) {
            project = std::make_unique<QProject>();
            ScriptProjectTemplates templates;
            if (!empty)
                QVERIFY(templates.fill(nullptr, QStringLiteral("Basic/Character"), project.get()));
            m_projects.list = {project.get()};
            m_projects.current = project.get();
        }
        // Messages from building the manager and filling the project must not be counted as output
        // of the example.
        scriptMessages().clear();
        const QString error = runSnippet(table.example);
        // Events that the example left in the queue are handled now, while its project is still
        // registered and before the messages are looked at.
        QCoreApplication::processEvents();
        // These are plain pointers to a project that ends with this function. They are cleared
        // before the check below, because a failed check returns at once and would leave them
        // dangling for the next row.
        m_projects.list.clear();
        m_projects.current = nullptr;
        QVERIFY2(error.isEmpty(), qPrintable(name + QStringLiteral(": ") + error));
        // What an example prints is a value a reader can use: never a member
        // printed instead of called ("function: 0x..."), nor an object or
        // a table printed whole ("Variant_wrapper object: 0x..."), and no
        // handler of the example failed.
        static const QRegularExpression address(
            QStringLiteral("\\b(function|table|userdata|thread|object): (0x)?[0-9a-f]{6,}"));
        // Every message is looked at: an error fails the example even if runSnippet reported none,
        // which is how a failed handler shows.
        for (int row = 0; row < scriptMessages().rowCount(); ++row) {
            const QMessage message = scriptMessages().at(row);
            QVERIFY2(message.kind != QMessage::Error && !address.match(message.text).hasMatch(),
                     qPrintable(name + QStringLiteral(" printed: ") + message.text));
        }
        scriptMessages().clear();
    }

    // A type a table declares where the binding says "any" (".at ->
    // Sprite:") is the type the member gives: each is checked on a value made
    // here, and a declaration without a case here fails, so none can drift.
    void declaredTypesHold()
    {
        // Each declared member, as a Lua expression reading it.
        static const QMap<QString, QString> reads = {
            {"AnimationFrame.parent", "project().animations:at(0):frameAt(0).parent"},
            {"HitBox.parent", "project().animations:at(0):frameAt(0):insertBox(HitBoxes.Attack, Rect(0, 0, 4, 4)).parent"},
            {"HitBoxes.parent",
             "project().animations:at(0):frameAt(0):insertBox(HitBoxes.Attack, Rect(0, 0, 4, 4)).parent.parent"},
            {"Image.colorTable", "Image(2, 2, 3).colorTable"},
            {"Label.pixmap", "Label('x').pixmap"},
            {"Parameter.value", "project().definitions:singletonGroup(TextDocument.Info):findByName('localcoord').value"},
            {"Pen.dashPattern", "Pen(Color(1, 2, 3)).dashPattern"},
            {"Project.animations", "project().animations"},
            {"Project.commands", "project().commands"},
            {"Project.definitions", "project().definitions"},
            {"Project.sprites", "project().sprites"},
            {"PushButton.menu", "PushButton('x').menu"},
            {"Sprite.imageProperties", "project().sprites:at(0).imageProperties"},
            {"Sprite.palette", "project().sprites:at(0).palette"},
            {"SpritePalette.colors", "project().sprites:paletteAt(0).colors"},
            {"TableWidget.hHeader", "TableWidget(1, 1).hHeader"},
            {"TableWidget.horizontalHeader", "TableWidget(1, 1).horizontalHeader"},
            {"TableWidget.vHeader", "TableWidget(1, 1).vHeader"},
            {"TableWidget.verticalHeader", "TableWidget(1, 1).verticalHeader"},
            {"TableWidget.itemPrototype", "TableWidget(1, 1).itemPrototype"},
            {"TreeWidget.currentItem", "TreeWidget().currentItem"},
            {"TreeWidget.header", "TreeWidget().header"},
            {"TreeWidget.headerItem", "TreeWidget().headerItem"},
            {"TreeWidget.invisibleRootItem", "TreeWidget().invisibleRootItem"},
            {"class_info_data.attributes", "class_info(Point()).attributes"},
            {"class_info_data.methods", "class_info(Point()).methods"},
            {"Sprites.at", "project().sprites:at(0)"},
            {"Sprites.add", "project().sprites:add()"},
            {"Sprites.insert", "project().sprites:insert(0)"},
            {"Sprites.paletteAt", "project().sprites:paletteAt(0)"},
            {"Animations.at", "project().animations:at(0)"},
            {"Animations.add", "project().animations:add(7001)"},
            {"Animations.insert", "project().animations:insert(0, 7002)"},
            {"Animation.frameAt", "project().animations:at(0):frameAt(0)"},
            {"Animation.frameAdd", "project().animations:at(0):frameAdd()"},
            {"Animation.frameInsert", "project().animations:at(0):frameInsert(0)"},
            {"AnimationFrame.hitBoxes", "project().animations:at(0):frameAt(0):hitBoxes(HitBoxes.Attack)"},
            {"AnimationFrame.insertBox", "project().animations:at(0):frameAt(0):insertBox(HitBoxes.Attack, Rect(0, 0, 4, 4))"},
            {"HitBoxes.at", "(function() local f = project().animations:at(0):frameAt(0) "
                            "f:insertBox(HitBoxes.Attack, Rect(0, 0, 4, 4)) return f:hitBoxes(HitBoxes.Attack):at(0) end)()"},
            {"HitBoxes.insert", "(function() local f = project().animations:at(0):frameAt(0) "
                                "f:insertBox(HitBoxes.Attack, Rect(0, 0, 4, 4)) "
                                "return f:hitBoxes(HitBoxes.Attack):insert(Rect(1, 1, 2, 2)) end)()"},
            {"Commands.add", "project().commands:add()"},
            {"Commands.insert", "project().commands:insert(0)"},
            {"ParameterGroup.at", "project().definitions:singletonGroup(TextDocument.Info):at(0)"},
            {"ParameterGroup.findByName", "project().definitions:singletonGroup(TextDocument.Info):findByName('name')"},
            {"TextDocument.singletonGroup", "project().definitions:singletonGroup(TextDocument.Info)"},
            {"Commands.at", "project().commands:at(0)"},
            {"Sprites.addPalette", "project().sprites:addPalette({rgb(1, 2, 3)}, SpritePalette.NoShare, 0, -1)"},
            {"Sprites.insertPalette", "project().sprites:insertPalette(0, {rgb(1, 2, 3)}, SpritePalette.NoShare, 0, -1)"},
            {"Project.addState", "project():addState('extra')"},
            {"Project.states", "(function() local p = project() p:addState('extra') return p:states(p.statesCount - 1) end)()"},
            {"TableWidget.item", "(function() local t = TableWidget(1, 1) t:setItem(0, 0, TableWidgetItem('a')) "
                                 "return t:item(0, 0) end)()"},
            {"TreeWidget.topLevelItem", "(function() local t = TreeWidget() t:addTopLevelItem(TreeWidgetItem()) "
                                        "return t:topLevelItem(0) end)()"},
            {"ListWidget.item", "(function() local l = ListWidget() l:addItem('a') return l:item(0) end)()"},
            {"TreeWidgetItem.child", "(function() local i = TreeWidgetItem() i:addChild(TreeWidgetItem()) "
                                     "return i:child(0) end)()"},
        };
        // For userdata the class name replaces the Lua type, unless class_info fails or gives no
        // name. The declaration gets a closing " or " so that the pattern also finds its last
        // part: "Command or nil" is tried as "Command" and then as "nil". Any declaration that
        // begins with "table" accepts a table. Level 0 keeps the script position out of the error
        // text.
        static const QString check = QStringLiteral(
            "local v, declared, name = (%1), %2, %3\n"
            "local t = type(v)\n"
            "if t == 'userdata' then local ok, info = pcall(class_info, v) if ok and info.name ~= '' then t = info.name end end\n"
            "for want in (declared .. ' or '):gmatch('(.-) or ') do\n"
            "  if want == t or (t == 'table' and want:find('^table')) then return end\n"
            "end\n"
            "error(name .. ' gives ' .. t .. ', declared ' .. declared, 0)\n");
        QTemporaryDir user;
        QScriptManager index(nullptr, QStringLiteral(ZANDREL_DATA_DIR), user.path());
        ScriptedPrompt prompt;
        int checked = 0;
        QStringList wrong;
        // The loop goes through the declarations and not through the map above, so a declaration
        // without an entry is found, while an entry without a declaration is simply not used.
        for (const QScriptReferenceTable &table : m_reference.classes()) {
            for (auto it = table.types.cbegin(); it != table.types.cend(); ++it) {
                const QString member = table.name + QLatin1Char('.') + it.key();
                // A missing case ends the test at once. Wrong types are collected instead and
                // reported together at the end.
                QVERIFY2(reads.contains(member), qPrintable(member + QStringLiteral(": declared -> ") + it.value()
                                                            + QStringLiteral(", but no case here checks it")));
                // Each member gets a new character, since many of the expressions add or insert
                // something and would change what at(0) means for the next one.
                auto project = std::make_unique<QProject>();
                ScriptProjectTemplates templates;
                QVERIFY(templates.fill(nullptr, QStringLiteral("Basic/Character"), project.get()));
                m_projects.list = {project.get()};
                m_projects.current = project.get();
                // Puts the text between quotes without escaping anything, so a declared type or
                // member name must not contain a double quote or a backslash.
                const auto quoted = [](const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
                // All three texts are filled in by one call to arg, so a percent sign in one of
                // them is not taken for a place to fill.
                const QString error = runSnippet(check.arg(reads.value(member), quoted(it.value()), quoted(member)));
                // The project is destroyed at the end of this round, so no pointer to it may stay
                // behind.
                m_projects.list.clear();
                m_projects.current = nullptr;
                if (!error.isEmpty())
                    wrong << member + QStringLiteral(": ") + error;
                ++checked;
            }
        }
        // If the tables declared no types at all, the loop would find nothing wrong. This makes
        // that case fail.
        QVERIFY(checked > 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

private:
    // Decides whether an example gets a project and a second row for the empty one. The group
    // alone is enough, even if the text of the example never calls project().
    static bool readsProject(const QScriptReferenceTable &table)
    {
        return table.group == QLatin1String("Project model") || table.example.contains(QLatin1String("project()"));
    }

    // Declared first and so destroyed last, after the reference and the reflection.
    std::unique_ptr<ProjectVocabulary> m_vocabulary;
    // Holds the projects that scripts can see, but does not own them: each test keeps its project
    // in a unique_ptr and has to clear this before that ends.
    ScriptTestProjects m_projects;
    QScriptReference m_reference;
    QScriptReflection m_registered;
};

// The text browser is a widget, so the tests need the application object that this macro creates.
QTEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
