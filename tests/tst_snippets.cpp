// Code snippets: expansion with the field dialog filled by the test, whole
// placeholders, unnamed and broken fields, columns; the snippet file the
// editor writes, byte for byte, and reading it back; the translation source
// of a snippet's texts and the catalogue the release tool builds from it;
// the shipped snippets.

#include "releasetool.h"
#include "scriptedprompt.h"
#include "testpaths.h"
#include "appearance/qcolorsetmanager.h"
#include "core/qmugenmodel.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qmodelstartup.h"
#include "syntax/installmugensyntax.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"
#include "text/qsyntaxformats.h"
#include "snippets/qsnippetmanager.h"
#include "snippets/snipdlg.h"
#include "snippets/snipfielddlg.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTranslator>

namespace {

// Fills every input of a field dialog from a table by object name.
QSnippetManager::DialogRunner filler(const QMap<QString, QVariant> &values, int *shown = nullptr)
{
    // The table is captured by value and may be a temporary, but the counter is a pointer and has
    // to outlive the runner.
    return [values, shown](QDialog &dialog) {
        if (shown)
            ++*shown;
        for (auto it = values.begin(); it != values.end(); ++it) {
            // A name the dialog does not have gives null, all casts below fail and the entry is
            // skipped. Tests can therefore share one table among snippets with different fields.
            QWidget *w = dialog.findChild<QWidget *>(it.key());
            // The input's class decides how the value is set. A combo box is set by the item's
            // data, the value that goes into the code, and not by the title it displays.
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setText(it.value().toString());
            else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
                d->setValue(it.value().toDouble());
            else if (auto *s = qobject_cast<QSpinBox *>(w))
                s->setValue(it.value().toInt());
            else if (auto *c = qobject_cast<QComboBox *>(w))
                c->setCurrentIndex(c->findData(it.value()));
        }
        return int(QDialog::Accepted);
    };
}

// Both parts go in as raw XML, so special characters must already be escaped. They are replaced in
// a single arg() call, which keeps a "%2" inside the fields from being taken for the code's place.
QString snippetXml(const QString &fields, const QString &code)
{
    return QStringLiteral("<?xml version=\"1.0\"?><snippet>%1<code>%2</code></snippet>").arg(fields, code);
}

} // namespace

// Drives the snippet manager and its two dialogs without a user: field dialogs are answered by a
// runner set on QSnippetManager, file and message boxes by a ScriptedPrompt. Most tests work on
// XML given as text or on files in a temporary folder of their own; shippedSnippets() reads the
// installed ones.
class TestSnippets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this after each test function and each data row, also after a failed one.
    void cleanup();
    void expansion();
    void typedValuesStayAsTyped();
    void placeholders_data();
    void placeholders();
    void cancelAndNoFields();
    void columnsAreClamped();
    void writerLayout();
    void readBack();
    void newSnippetIsCode();
    void foreignFileIsNotOverwrittenSilently();
    void brokenSnippetFile();
    void translationSource();
    void translationSourceOfOddSnippets();
    void saveForTranslation();
    void shippedSnippets();
    void fieldDialog();
    void codeIsHighlightedUnchecked();
    void userSnippetsOverShipped();

private:
    // Created before the first test and kept until the test object goes, so the default settings
    // stay loaded for the whole run.
    std::unique_ptr<QMugenModel> m_settings;
};

void TestSnippets::initTestCase()
{
    m_settings = std::make_unique<QMugenModel>();
    m_settings->loadDefaults();
}

void TestSnippets::cleanup()
{
    // The runner is static and thus shared by all managers. Several tests install lambdas that
    // refer to their local variables, so one left in place would be called with dangling
    // references in the next test.
    QSnippetManager::setDialogRunner(nullptr);
}

void TestSnippets::expansion()
{
    // An empty folder name is enough here, as expand() works on the XML it is handed and needs no
    // snippet file.
    QSnippetManager manager(nullptr, QString());
    int shown = 0;
    QSnippetManager::setDialogRunner(filler({{"no", 200}, {"vel", -2.5}, {"kind", "A"}, {"label", "Jab"}}, &shown));
    // One field of each type. The code starts with a line break and has lines indented by spaces
    // and by a tab, and trailing blanks after @label; none of these may show up in the result.
    const QString xml = snippetXml(
        QStringLiteral("<field name=\"no\" title=\"Number\" type=\"int\"/>"
                       "<field name=\"vel\" title=\"Speed\" type=\"float\"/>"
                       "<field name=\"kind\" title=\"Kind\" type=\"items\" value=\"S,A\" value_title=\"Stand,Air\"/>"
                       "<field name=\"label\" title=\"Label\"/>"),
        QStringLiteral("\n  [Statedef @no] ; @label  \n\ttype = @kind\n  velset = @vel, 0\n"));
    // "  [Statedef @no] ; @label  " becomes "[Statedef 200] ; Jab". The combo box contributes its
    // value A and not the title Air, and the last line keeps one line break.
    QCOMPARE(manager.expand(xml, QStringLiteral("Test")),
             QStringLiteral("[Statedef 200] ; Jab\ntype = A\nvelset = -2.5, 0\n"));
    // Four fields are asked for in a single dialog.
    QCOMPARE(shown, 1);
}

// What the user types into a field goes in as typed, even text that looks
// like the placeholder of a later field.
void TestSnippets::typedValuesStayAsTyped()
{
    QSnippetManager manager(nullptr, QString());
    // The label is declared before the number. Replacing field by field would first insert "hit
    // @no twice" and then turn its @no into 200, which is why inserted text must not be searched
    // again.
    QSnippetManager::setDialogRunner(filler({{"label", "hit @no twice"}, {"no", 200}}));
    const QString xml = snippetXml(QStringLiteral("<field name=\"label\" title=\"Label\"/>"
                                                  "<field name=\"no\" title=\"Number\" type=\"int\"/>"),
                                   QStringLiteral("[State @no, @label]"));
    // The code has no line break at its end, but the expansion adds one.
    QCOMPARE(manager.expand(xml, QStringLiteral("Test")), QStringLiteral("[State 200, hit @no twice]\n"));
}

// In these rows v is filled with 1 and v2 with 2 by placeholders(); a placeholder whose field
// gives no input must come through unchanged.
void TestSnippets::placeholders_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    // The name v is the beginning of v2. Replacing @v wherever it occurs would make "12" out of
    // @v2, so both orders of declaration are tried and must give the same result.
    const QString shortFirst = QStringLiteral("<field name=\"v\" type=\"int\"/><field name=\"v2\" type=\"int\"/>");
    const QString longFirst = QStringLiteral("<field name=\"v2\" type=\"int\"/><field name=\"v\" type=\"int\"/>");
    QTest::newRow("shorter name declared first") << shortFirst << "@v @v2" << "1 2\n";
    QTest::newRow("longer name declared first") << longFirst << "@v @v2" << "1 2\n";
    // With an empty name the placeholder would be a bare @ and match every one in the code.
    QTest::newRow("unnamed field leaves every @") << QStringLiteral("<field type=\"int\"/>") << "a @ b @v" << "a @ b @v\n";
    QTest::newRow("unknown type stays") << QStringLiteral("<field name=\"v\" type=\"colour\"/>") << "x = @v" << "x = @v\n";
    // Two values against three titles cannot be paired, so the field is dropped and its
    // placeholder stays.
    QTest::newRow("items of differing lengths stay")
        << QStringLiteral("<field name=\"v\" type=\"items\" value=\"a,b\" value_title=\"A,B,C\"/>") << "@v" << "@v\n";
    QTest::newRow("placeholder next to punctuation") << shortFirst << "(@v,@v2)" << "(1,2)\n";
}

void TestSnippets::placeholders()
{
    QFETCH(QString, fields);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QSnippetManager manager(nullptr, QString());
    // Offers values for both names in every row; filler() passes over the ones a row's dialog
    // lacks.
    QSnippetManager::setDialogRunner(filler({{"v", 1}, {"v2", 2}}));
    QCOMPARE(manager.expand(snippetXml(fields, code), QStringLiteral("T")), expected);
}

// An empty result stands for both a rejected dialog and XML with another root element, so a caller
// has nothing to insert in either case.
void TestSnippets::cancelAndNoFields()
{
    QSnippetManager manager(nullptr, QString());
    int shown = 0;
    QSnippetManager::setDialogRunner([&shown](QDialog &) {
        ++shown;
        return int(QDialog::Rejected);
    });
    QCOMPARE(manager.expand(snippetXml(QStringLiteral("<field name=\"a\"/>"), QStringLiteral("@a")), "T"), QString());
    // Without fields there is nothing to ask. The runner would reject, yet the code comes back,
    // and the count of 1 below confirms that it was not called again.
    QCOMPARE(manager.expand(snippetXml(QString(), QStringLiteral("ctrl = 1")), "T"), QStringLiteral("ctrl = 1\n"));
    QCOMPARE(shown, 1);
    QCOMPARE(manager.expand(QStringLiteral("<other><code>x</code></other>"), "T"), QString());
}

// Positions are taken from the grid while the dialog exists, inside the runner, and checked after
// expand() has returned.
void TestSnippets::columnsAreClamped()
{
    QSnippetManager manager(nullptr, QString());
    QPoint far, near;
    QSnippetManager::setDialogRunner([&](QDialog &dialog) {
        auto *grid = dialog.findChild<QGridLayout *>();
        int row, column, rs, cs;
        grid->getItemPosition(grid->indexOf(dialog.findChild<QWidget *>("far")), &row, &column, &rs, &cs);
        // The point holds the column as x and the row as y.
        far = QPoint(column, row);
        grid->getItemPosition(grid->indexOf(dialog.findChild<QWidget *>("neg")), &row, &column, &rs, &cs);
        near = QPoint(column, row);
        return int(QDialog::Accepted);
    });
    manager.expand(snippetXml(QStringLiteral("<field name=\"far\" column=\"99\"/><field name=\"neg\" column=\"-3\"/>"),
                              QStringLiteral("@far @neg")),
                   "T");
    // Column 99 is brought down to 9 and -3 up to 0; both inputs stay in grid row 1.
    QCOMPARE(far, QPoint(9, 1));
    QCOMPARE(near, QPoint(0, 1));
}

// Fixes the written file byte for byte, including its mixed line ends: a plain \n after the XML
// declaration, \r\n around the elements and a bare \r between the lines of code.
void TestSnippets::writerLayout()
{
    std::vector<std::unique_ptr<QSnipField>> fields;
    auto regular = std::make_unique<QRegularSnipField>(QStringLiteral("int"));
    regular->name = QStringLiteral("no");
    // The quotes must come out as &quot; because the title is written into an attribute that is
    // itself quoted.
    regular->title = QStringLiteral("State \"number\"");
    // The list takes ownership, so the field has to be filled in before it is moved.
    fields.push_back(std::move(regular));
    auto combo = std::make_unique<QComboSnipField>(QStringLiteral("S,A"), QStringLiteral("Stand,Air"));
    combo->name = QStringLiteral("kind");
    combo->title = QStringLiteral("Kind");
    fields.push_back(std::move(combo));
    const QString xml = SnipDlg::toXml(fields, QStringLiteral("[Statedef @no]\n  type = @kind\n\ntrigger1 = a<b&c\n"));
    // Each code line gets two tabs in front and keeps its own indentation, hence "\t\t  type". The
    // empty line becomes two tabs alone, and < and & are escaped.
    QCOMPARE(xml,
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<snippet>\r\n\r\n"
                            "\t<field name=\"no\" title=\"State &quot;number&quot;\" type=\"int\" />\r\n"
                            "\t<field name=\"kind\" title=\"Kind\" type=\"items\" value=\"S,A\" value_title=\"Stand,Air\"/>\r\n"
                            "\r\n\t<code>\r\n"
                            "\t\t[Statedef @no]\r\t\t  type = @kind\r\t\t\r\t\ttrigger1 = a&lt;b&amp;c\r"
                            "\t</code>\r\n\r\n</snippet>"));
}

void TestSnippets::readBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Jump.xml"));
    {
        // The third argument is the code of a new snippet, the fourth the path of an existing one.
        // Here the path is empty, so save() has to ask for a file.
        SnipDlg dialog(nullptr, nullptr, QStringLiteral("a = @x\n\n  b = 1\n"), QString());
        auto field = std::make_unique<QRegularSnipField>(QStringLiteral("float"));
        field->name = QStringLiteral("x");
        field->title = QStringLiteral("X");
        dialog.addField(std::move(field));
        // Must be alive when save() is called, as it answers the file question with the path set
        // below.
        ScriptedPrompt prompt;
        prompt.fileNames = {path};
        QVERIFY(dialog.save());
    }
    SnipDlg again(nullptr, nullptr, QString(), path);
    QVERIFY(again.loadedSnippet());
    QCOMPARE(again.fieldCount(), 1);
    // Indentation is not kept; the empty line is.
    QCOMPARE(again.codeEdit()->toPlainText(), QStringLiteral("a = @x\n\nb = 1\n"));
    QSnippetManager manager(nullptr, dir.path());
    // The folder now holds the one file that the dialog has written, and the manager lists it.
    QCOMPARE(manager.rowCount(), 1);
    QSnippetManager::setDialogRunner(filler({{"x", 0.5}}));
    QCOMPARE(manager.snippet(0), QStringLiteral("a = 0.5\n\nb = 1\n"));
    // A row past the end gives an empty string.
    QCOMPARE(manager.snippet(1), QString());
}

// Guards the difference between the dialog's code and path arguments: text that happens to be a
// valid path must not be opened, and above all not be written to.
void TestSnippets::newSnippetIsCode()
{
    // A selection that names an existing file is still only code.
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    SnipDlg dialog(nullptr, nullptr, existing, QString());
    QCOMPARE(dialog.codeEdit()->toPlainText(), existing);
    // With no path taken from the selection, save() asks for a file, and without an answer it
    // returns false.
    QVERIFY(dialog.path().isEmpty());
    ScriptedPrompt prompt;   // no file chosen: nothing written
    QVERIFY(!dialog.save());
    QFile check(existing);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("keep me"));
}

// The file is valid XML but its root is not a snippet, so saving over it would destroy somebody's
// other data. The dialog must ask first.
void TestSnippets::foreignFileIsNotOverwrittenSilently()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<config><a/></config>");
    file.close();
    SnipDlg dialog(nullptr, nullptr, QString(), path);
    // Records that the file did not hold a snippet, which is what makes the save below ask.
    QVERIFY(!dialog.loadedSnippet());
    ScriptedPrompt prompt;
    QVERIFY(!dialog.save());   // the default answer keeps the file
    // Exactly one question was put, and since no answer was scripted the default applied.
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<config><a/></config>"));
    file.close();
    // With a Yes the same dialog may replace the file.
    prompt.answers = {QUserPrompt::Yes};
    QVERIFY(dialog.save());
}

void TestSnippets::brokenSnippetFile()
{
    // The shared error box once, naming the file; what was read before the
    // error is inserted and loaded.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Broken.xml"));
    // The code element is complete before the unfinished field tag, so the reader has already
    // collected "a = 1" when the parser reports the error.
    QVERIFY(writeAll(path, "<snippet><code>a = 1</code><field name=\"x\" type=\"int\"</snippet>"));
    ScriptedPrompt prompt;
    QSnippetManager manager(nullptr, dir.path());
    QCOMPARE(manager.snippet(0), QStringLiteral("a = 1\n"));
    // Counted over the prompt's lifetime: one box from the manager here, and a second one below
    // when the dialog loads the same file.
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(prompt.shown.last().title, QStringLiteral("XML Error"));
    QVERIFY(prompt.shown.last().text.contains(path));
    SnipDlg dialog(nullptr, &manager, QString(), path);
    QCOMPARE(dialog.codeEdit()->toPlainText(), QStringLiteral("a = 1\n"));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 2);
}

namespace {

// A snippet with a field of each type and texts that XML must escape.
const char *const translatedFields =
    "<field name=\"s\" title=\"Say &quot;hi&quot; &amp; go\" type=\"string\"/>"
    "<field name=\"n\" title=\"a&lt;b\" type=\"int\"/>"
    "<field name=\"f\" title=\"Speed\" type=\"float\"/>"
    "<field name=\"k\" title=\"Kind\" type=\"items\" value=\"S,A,,X\" value_title=\"Stand,&gt;Air,,x\"/>";

} // namespace

// Fixes the whole TS text. The snippet's name comes first, then the titles of the fields in order;
// for an items field its item titles precede its own title, so Stand, >Air, an empty text and x
// come before Kind.
void TestSnippets::translationSource()
{
    const QString xml = snippetXml(QString::fromLatin1(translatedFields), QStringLiteral("@s @n @f @k"));
    // The snippet's name is repeated as the comment of every message, which lets equal texts in
    // different snippets be translated differently. In element text & and the angle brackets are
    // escaped, while the quotes around hi are not.
    QCOMPARE(QSnippetManager::translationSource(xml, QStringLiteral("Hit & <run>")),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<!DOCTYPE TS>\n"
                            "<TS version=\"2.0\">\n"
                            "<context>\n"
                            "\t<name>QSnippetManager</name>\n"
                            "\t<message>\n"
                            "\t\t<source>Hit &amp; &lt;run&gt;</source>\n"
                            "\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                            "\t\t<translation type=\"unfinished\"></translation>\n"
                            "\t</message>\n"
                            "\t<message>\n"
                            "\t\t<source>Say \"hi\" &amp; go</source>\n"
                            "\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                            "\t\t<translation type=\"unfinished\"></translation>\n"
                            "\t</message>\n"
                            "\t<message>\n"
                            "\t\t<source>a&lt;b</source>\n"
                            "\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                            "\t\t<translation type=\"unfinished\"></translation>\n"
                            "\t</message>\n"
                            "\t<message>\n"
                            "\t\t<source>Speed</source>\n"
                            "\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                            "\t\t<translation type=\"unfinished\"></translation>\n"
                            "\t</message>\n"
                            "\t<message>\n"
                            "\t\t<source>Stand</source>\n"
                            "\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                            "\t\t<translation type=\"unfinished\"></translation>\n"
                            "\t</message>\n"
                            "\t<message>\n"
                            "\t\t<source>&gt;Air</source>\n"
                            "\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                            "\t\t<translation type=\"unfinished\"></translation>\n"
                            "\t</message>\n"
                            "\t<message>\n"
                            "\t\t<source></source>\n"
                            "\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                            "\t\t<translation type=\"unfinished\"></translation>\n"
                            "\t</message>\n"
                            "\t<message>\n"
                            "\t\t<source>x</source>\n"
                            "\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                            "\t\t<translation type=\"unfinished\"></translation>\n"
                            "\t</message>\n"
                            "\t<message>\n"
                            "\t\t<source>Kind</source>\n"
                            "\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                            "\t\t<translation type=\"unfinished\"></translation>\n"
                            "\t</message>\n"
                            "</context>\n"
                            "</TS>"));
}

// Whatever the input, the result must be a complete TS document with at least the name's message.
void TestSnippets::translationSourceOfOddSnippets()
{
    // Ends before the closing tags, so that it can serve as the whole document once they are added
    // and as the beginning of one with more messages.
    const QString nameOnly = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                            "<TS version=\"2.0\">\n<context>\n\t<name>QSnippetManager</name>\n"
                                            "\t<message>\n\t\t<source>T</source>\n\t\t<comment>T</comment>\n"
                                            "\t\t<translation type=\"unfinished\"></translation>\n\t</message>\n");
    ScriptedPrompt prompt;
    // Another root: the name alone, without a message.
    QCOMPARE(QSnippetManager::translationSource(QStringLiteral("<other><field title=\"A\"/></other>"), "T"),
             nameOnly + QStringLiteral("</context>\n</TS>"));
    // Another root element is no XML error and brings up no box.
    QCOMPARE(prompt.shown.size(), 0);
    // Broken XML: what was read before the error, and the error box once.
    const QString broken = QSnippetManager::translationSource(
        QStringLiteral("<snippet><field title=\"A\"/><field title=\"B\"</snippet>"), "T");
    QVERIFY(broken.startsWith(nameOnly + QStringLiteral("\t<message>\n\t\t<source>A</source>")));
    // The parser fails inside the tag of the second field, so its title must not appear.
    QVERIFY(!broken.contains(QLatin1String("<source>B</source>")));
    // Even after the error the open elements are closed, and the file remains well-formed.
    QVERIFY(broken.endsWith(QLatin1String("\t</message>\n</context>\n</TS>")));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(prompt.shown.first().title, QStringLiteral("XML Error"));
}

// Follows a text all the way: from the snippet file to the saved TS file, through the release tool
// into a catalogue, and back into the field dialog as a translated item.
void TestSnippets::saveForTranslation()
{
    QTemporaryDir dir;
    // The name contains characters special to XML on purpose, because it is taken from the file
    // name and written into every message.
    const QString snippetPath = dir.filePath(QStringLiteral("Hit & <run>.xml"));
    QVERIFY(writeAll(snippetPath, snippetXml(QString::fromLatin1(translatedFields), QStringLiteral("@k")).toUtf8()));
    SnipDlg dialog(nullptr, nullptr, QString(), snippetPath);
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("saveTSBut"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Save for translation"));

    // Cancelled: nothing is written.
    ScriptedPrompt prompt;
    button->click();
    // The prompt has no file name to give, which acts as a cancelled file dialog.
    QCOMPARE(prompt.count(QStringLiteral("save")), 1);
    QCOMPARE(prompt.shown.last().title, QStringLiteral("Save for translation"));
    QCOMPARE(prompt.shown.last().text, QStringLiteral("Qt translation sources (*.ts)"));
    // The one file is the snippet itself.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // Chosen: the source of the dialog's snippet, in UTF-8.
    const QString ts = dir.filePath(QStringLiteral("snippet_de.ts"));
    prompt.fileNames = {ts};
    button->click();
    const QByteArray bytes = readAll(ts);
    // The button must produce the same text as translationSource() for the dialog's XML under the
    // file's base name.
    QCOMPARE(bytes, QSnippetManager::translationSource(dialog.toXml(), QStringLiteral("Hit & <run>")).toUtf8());

    // A file that cannot be written is reported, not taken for saved.
    prompt.fileNames = {dir.filePath(QStringLiteral("missing/folder/x.ts"))};
    // Called directly and not through the button in order to see the return value.
    QVERIFY(!dialog.saveTranslation());
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);

    // The release tool reads it; a translation then reaches the field dialog.
    if (lreleasePath().isEmpty())
        QSKIP("lrelease is not installed (scripts/setup.sh installs qt6-l10n-tools)");
    // Holds the source, the comment and the empty translation of one item title, so that the
    // replacement hits this message and no other.
    const QString untranslated = QStringLiteral("<source>&gt;Air</source>\n\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                                                "\t\t<translation type=\"unfinished\"></translation>");
    QString text = QString::fromUtf8(bytes);
    // Without this check a changed layout would leave the text as it was, and the mistake would
    // show up much later as a missing translation.
    QVERIFY(text.contains(untranslated));
    // Dropping type="unfinished" marks the message as done. The ampersand and the accented letters
    // check escaping and UTF-8 along the whole path.
    text.replace(untranslated, QStringLiteral("<source>&gt;Air</source>\n\t\t<comment>Hit &amp; &lt;run&gt;</comment>\n"
                                              "\t\t<translation>Luft &amp; \u00e9t\u00e9</translation>"));
    QVERIFY(writeAll(ts, text.toUtf8()));
    const QString qm = dir.filePath(QStringLiteral("snippet_de.qm"));
    QVERIFY(releaseCatalogue(ts, qm));
    QTranslator translator;
    QVERIFY(translator.load(qm));
    QCoreApplication::installTranslator(&translator);
    QStringList shown;
    // Collects the item titles as displayed and then rejects, since only the texts matter and not
    // the expansion.
    QSnippetManager::setDialogRunner([&shown](QDialog &d) {
        auto *combo = d.findChild<QComboBox *>(QStringLiteral("k"));
        for (int i = 0; combo && i < combo->count(); ++i)
            shown << combo->itemText(i);
        return int(QDialog::Rejected);
    });
    QSnippetManager manager(nullptr, dir.path());
    // Must be given the same name as before: it is the comment of the messages, and a lookup under
    // another name would not find the translation.
    manager.expand(dialog.toXml(), QStringLiteral("Hit & <run>"));
    // Removed before the comparison, so that a failure there does not carry the translation into
    // later tests.
    QCoreApplication::removeTranslator(&translator);
    // The translated title appears unescaped, and the untranslated and empty ones show their
    // source text.
    QCOMPARE(shown, QStringList({QStringLiteral("Stand"), QStringLiteral("Luft & \u00e9t\u00e9"), QString(),
                                 QStringLiteral("x")}));
}

void TestSnippets::shippedSnippets()
{
    // The snippets are looked for beside the test program, so they have to be there before this
    // runs.
    QSnippetManager manager(nullptr, QCoreApplication::applicationDirPath() + QStringLiteral("/snippets"));
    QVERIFY(manager.rowCount() >= 5);
    int row = -1;
    // The row is searched by its displayed name, as it shifts when snippets are added.
    for (int i = 0; i < manager.rowCount(); ++i)
        if (manager.index(i).data().toString() == QLatin1String("Statedef"))
            row = i;
    QVERIFY(row >= 0);
    QImage shot;
    QSnippetManager::setDialogRunner([&shot](QDialog &dialog) {
        // Creates a runner and calls it at once on the same dialog. Its result is ignored, because
        // this lambda returns its own after the picture is taken.
        filler({{"no", 210}, {"anim", 210}, {"type", "C"}, {"movetype", "A"}, {"physics", "C"}})(dialog);
        dialog.show();
        shot = dialog.grab().toImage();
        return int(QDialog::Accepted);
    });
    const QString text = manager.snippet(row);
    QVERIFY(text.startsWith(QLatin1String("[Statedef 210]\ntype = C\nmovetype = A\nphysics = C\nanim = 210\n")));
    QVERIFY(text.contains(QLatin1String("CURSOR")));
    // Any @ left over would belong to a placeholder without a usable field; inputs missing from
    // the table above go in with the value they started with.
    QVERIFY(!text.contains(QLatin1Char('@')));
    shot.save(screenshotFolder() + QStringLiteral("/snippet_dialog.png"));
    // Every shipped snippet reads back through the editor and writes the same bytes.
    for (int i = 0; i < manager.rowCount(); ++i) {
        QFile file(manager.filePath(i));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        SnipDlg dialog(nullptr, nullptr, QString(), manager.filePath(i));
        QVERIFY2(dialog.loadedSnippet(), qPrintable(manager.filePath(i)));
        // Holds the shipped files to exactly the layout that writerLayout() describes, bare \r
        // included. A file edited by hand in a way that changes line ends or spacing fails here.
        QCOMPARE(dialog.toXml().toUtf8(), bytes);
    }
}

void TestSnippets::fieldDialog()
{
    SnipFieldDlg dialog;
    // Asks isHidden() and not isVisible(), since the dialog itself is never shown and isVisible()
    // would be false for every input.
    QVERIFY(dialog.valuesEdit()->isHidden());
    // Index 3 is the items type, the one that needs lists of values and titles.
    dialog.typeBox()->setCurrentIndex(3);
    QVERIFY(!dialog.valuesEdit()->isHidden());
    dialog.nameEdit()->setText(QStringLiteral("kind"));
    dialog.titleEdit()->setText(QStringLiteral("Kind"));
    // One entry per line in the editor; the field joins them with commas, so S and A become "S,A".
    dialog.valuesEdit()->setPlainText(QStringLiteral("S\nA"));
    dialog.titlesEdit()->setPlainText(QStringLiteral("Stand\nAir"));
    std::vector<std::unique_ptr<QSnipField>> fields;
    fields.push_back(dialog.field());
    QVERIFY(SnipDlg::toXml(fields, QString())
                .contains(QLatin1String("<field name=\"kind\" title=\"Kind\" type=\"items\" value=\"S,A\" "
                                        "value_title=\"Stand,Air\"/>")));
    // Index 2 is float. The lists typed before do not stop the dialog from making a field of the
    // newly chosen type.
    dialog.typeBox()->setCurrentIndex(2);
    QCOMPARE(dialog.field()->type(), QStringLiteral("float"));
}

void TestSnippets::userSnippetsOverShipped()
{
    // The user's snippets replace shipped ones of the same name; a shipped
    // snippet edited is saved as the user's own, the shipped file untouched.
    QTemporaryDir shipped;
    // A second folder stands for the user's own, so that writing to the shipped one would be
    // noticed.
    QTemporaryDir home;
    const QByteArray jump("<snippet><code>shipped = 1</code></snippet>");
    QVERIFY(writeAll(shipped.filePath(QStringLiteral("Jump.xml")), jump));
    QVERIFY(writeAll(shipped.filePath(QStringLiteral("Land.xml")), "<snippet><code>land = 1</code></snippet>"));
    const QString user = home.filePath(QStringLiteral("snippets"));
    QVERIFY(writeAll(user + QStringLiteral("/Land.xml"), "<snippet><code>mine = 1</code></snippet>"));
    QVERIFY(writeAll(user + QStringLiteral("/Walk.xml"), "<snippet><code>walk = 1</code></snippet>"));
    QSnippetManager manager(nullptr, shipped.path(), user);
    // Two shipped and two user files with Land in both give 2 + 2 - 1 = 3 rows, in the order Jump,
    // Land, Walk.
    QCOMPARE(manager.rowCount(), 3);
    QCOMPARE(manager.filePath(0), shipped.filePath(QStringLiteral("Jump.xml")));
    QCOMPARE(manager.filePath(1), user + QStringLiteral("/Land.xml"));
    // The row of the shared name returns the user's code.
    QCOMPARE(manager.snippet(1), QStringLiteral("mine = 1\n"));
    QCOMPARE(manager.writableFolder(), user);

    ScriptedPrompt prompt;
    {
        // Opens the shipped file with the manager passed along, from which the dialog can learn
        // the folder it may write to.
        SnipDlg dialog(nullptr, &manager, QString(), manager.filePath(0));
        dialog.codeEdit()->setPlainText(QStringLiteral("edited = 1\n"));
        QVERIFY(dialog.save());
        // The dialog has moved on to the user's copy, so saving again goes there as well.
        QCOMPARE(dialog.path(), user + QStringLiteral("/Jump.xml"));
    }
    QCOMPARE(readAll(shipped.filePath(QStringLiteral("Jump.xml"))), jump);
    // Reads the folders anew; afterwards row 0 points at the user's Jump and no longer at the
    // shipped one.
    manager.rescan();
    QCOMPARE(manager.filePath(0), user + QStringLiteral("/Jump.xml"));
    QCOMPARE(manager.snippet(0), QStringLiteral("edited = 1\n"));
    // A new snippet is offered the user's folder; a write that fails says so.
    QVERIFY(QDir().mkpath(user + QStringLiteral("/Taken.xml")));
    // Has neither a path nor a shipped original, so the save below must ask where to go.
    SnipDlg fresh(nullptr, &manager, QStringLiteral("x = 1\n"), QString());
    prompt.fileNames = {user + QStringLiteral("/Taken.xml")};
    QVERIFY(!fresh.save());
    // The only warning so far: the successful save further up gave none. A folder occupies the
    // chosen name, so the file cannot be opened for writing.
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
    QVERIFY(prompt.shown.last().text.contains(QStringLiteral("Taken.xml")));
}

// Widgets need a full QApplication. The macro defines just main(), so a further test function may
// follow it; the moc output has to stay at the end of the file because the class is declared in
// this file.
QTEST_MAIN(TestSnippets)
void TestSnippets::codeIsHighlightedUnchecked()
{
    // The code is coloured as the engine's language, but a snippet is a
    // fragment: an unknown controller is no error there.
    installMugenSyntax();
    {
        // The inner block makes the dialog, the checker and this object go out of scope before
        // uninstallMugenSyntax() takes the syntax away that they use.
        QModelStartup model{QStringLiteral(ZANDREL_DATA_DIR)};
        QMap<QString, QColorsetEntry> colours = QColorsetManager::builtinColors();
        // The formats are one shared instance, and they need colours before any line can be
        // highlighted.
        QSyntaxFormats::instance()->setColors(colours);
        SnipDlg dialog(nullptr, nullptr,
                       QStringLiteral("[State 200, Hit]\ntype = NoSuchController\ntrigger1 = AnimTime = 0 ; done\n"),
                       QString());
        QTextDocument *document = dialog.codeEdit()->document();
        auto *highlighter = document->findChild<QMugenSyntaxProcessor *>();
        QVERIFY(!highlighter);   // owned by the dialog, not parented to the code
        // The editor must use the font of the shared formats, not the widget's default.
        QCOMPARE(document->defaultFont(), QSyntaxFormats::instance()->font());
        bool coloured = false;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Looks at the formats the processor put on each line; an underline is how it marks an
            // error.
            for (const QTextLayout::FormatRange &range : QMugenSyntaxProcessor::lineFormats(block)) {
                coloured = true;
                QCOMPARE(range.format.underlineStyle(), QTextCharFormat::NoUnderline);
            }
        }
        // Without any coloured range the loop above would pass with nothing checked.
        QVERIFY(coloured);
        // The same text under a checking processor is underlined: the checks
        // are off in the dialog, not missing.
        QTextDocument checked(dialog.codeEdit()->toPlainText());
        // Same text and same language, but with the last argument true, which turns the checks on.
        QMugenSyntaxProcessor checker(
            &checked, dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()), true);
        checker.refresh();
        // One underlined range anywhere is enough, as only the unknown controller has to be
        // noticed.
        bool underlined = false;
        for (QTextBlock block = checked.begin(); block.isValid(); block = block.next()) {
            for (const QTextLayout::FormatRange &range : QMugenSyntaxProcessor::lineFormats(block))
                underlined = underlined || range.format.underlineStyle() != QTextCharFormat::NoUnderline;
        }
        QVERIFY(underlined);
        QVERIFY(dialog.grab().save(screenshotFolder() + QStringLiteral("/snippet_editor.png")));
        // Editing goes on in the dialog's own document until it closes.
        dialog.codeEdit()->appendPlainText(QStringLiteral("value = 1"));
        // The pointer was fetched before the highlighting was inspected, so this also shows that
        // the editor still works on the same document.
        QVERIFY(document->toPlainText().endsWith(QLatin1String("value = 1")));
    }
    uninstallMugenSyntax();
}

#include "tst_snippets.moc"
