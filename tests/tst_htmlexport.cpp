// The character's web page: the export dialog's command list, the layouts it
// offers, and the page, its pictures and what goes wrong on the way.
#include "core/qmugenmodel.h"
#include "enginetext/qcommands.h"
#include "htmlexport/commandglyphs.h"
#include "htmlexport/exphtmldlg.h"
#include "htmlexport/qcommandslist.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "sprites/qremapmodel.h"
#include "sprites/qsprites.h"
#include "testpaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

// Every token a layout may hold, each once.
const char *const everyToken[] = {
    "<title>", "!zd displayname!", "!zd titlename!", "!zd titledate!", "!zd titleversion!",
    "!zd titleauthor!", "!zd charname!", "!zd chardate!", "!zd mugenversion!", "!zd author!",
    "!zd titleanim!", "!zd titleemail!", "!zd titlehomepage!", "!zd email!", "!zd homepage!",
    "!zd titletext!", "!zd text!", "!zd bigportrait!", "!zd smallportrait!", "!zd anim1!", "!zd anim2!",
    "!zd anim3!", "!zd anim4!", "!zd anim5!", "!zd anim6!", "!zd anim7!", "!zd anim8!", "!zd anim9!",
    "!zd anim10!", "!zd anim11!", "!zd anim12!", "!zd titlecomm!", "!zd commands!"};

// ZANDREL_DATA_DIR is fixed when the test is compiled, so kfmPage reads the layout in the data
// folder itself and not a copy.
QString shippedLayout()
{
    return QStringLiteral(ZANDREL_DATA_DIR "/layouts/Default.html");
}

// A small character of our own: a DEF whose values carry markup, commands
// with markup in a name, no sprites.
void writeMarkupCharacter(const QString &folder)
{
    // commandsList, markupIsEscaped, typedTextIsEscaped and problemsAreReported load this
    // character. Its display name, date and author hold <, > and &, which must reach a page as
    // entities.
    writeAll(folder + QStringLiteral("/m.def"),
             "[Info]\r\nname = \"M\"\r\ndisplayname = \"<b>Bad</b> & Co\"\r\nversiondate = 1<2\r\n"
             "mugenversion = 1.0\r\nauthor = \"<script>x()</script>\"\r\n[Files]\r\ncmd = m.cmd\r\n");
    // The order matters, since commandsList works on row 1, the command named hold. Together the
    // two commands use six glyphs, d, df, f, x, b2 and a; the other signs stay text.
    writeAll(folder + QStringLiteral("/m.cmd"),
             "[Command]\r\nname = \"<i>fireball</i>\"\r\ncommand = ~D, DF, F, x\r\ntime = 15\r\n\r\n"
             "[Command]\r\nname = \"hold\"\r\ncommand = /$B, >a\r\ntime = 1\r\n");
}

} // namespace

// The tests go from small to large: the notation and its glyphs, the command list model, the list
// of layouts, then whole pages compared as text. Those that write pages export into a temporary
// folder of their own. problemsAreReported mostly presses the dialog's OK button, where the others
// call exportPage directly.
class TestHtmlExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void notation_data();
    void notation();
    void glyphsAreDrawn();
    void commandsList();
    void layoutsListed();
    void kfmPage();
    void markupIsEscaped();
    void typedTextIsEscaped();
    void problemsAreReported();

private:
    // No test uses these two by name; they exist so that the projects and dialogs are created and
    // destroyed within their lifetime.
    std::unique_ptr<QMugenModel> m_settings;
    std::unique_ptr<ProjectVocabulary> m_vocabulary;
};

void TestHtmlExport::initTestCase()
{
    m_settings = std::make_unique<QMugenModel>();
    m_settings->loadDefaults();
    m_vocabulary = std::make_unique<ProjectVocabulary>();
}

void TestHtmlExport::cleanupTestCase()
{
    // Released in the reverse order of creation, so the settings outlive the vocabulary.
    m_vocabulary.reset();
    m_settings.reset();
}

void TestHtmlExport::notation_data()
{
    QTest::addColumn<QString>("notation");
    QTest::addColumn<QString>("files");   // the pictures in order, text between as escaped
    // Upper-case letters become direction pictures and lower-case ones button pictures; the tilde,
    // commas and blanks pass through as text.
    QTest::newRow("motion") << "~D, DF, F, x" << "~[d], [df], [f], [x]";
    // Two letters are tried before one, so UB is the single picture ub and not u followed by b2.
    QTest::newRow("two letters first") << "UB" << "[ub]";
    // Only the case tells the direction B from the button b. File names are lower case, so the
    // direction is called b2 and leaves b to the button.
    QTest::newRow("back and b") << "B+b" << "[b2]+[b]";
    // There is a picture for U but none for a lower-case u, which therefore stays a letter.
    QTest::newRow("lower u stays") << "u" << "u";
    QTest::newRow("all buttons") << "abcxyzs" << "[a][b][c][x][y][z][s]";
    // Pairs are taken from the left: UF, then DB, and the last U is alone.
    QTest::newRow("directions") << "UFDBU" << "[uf][db][u]";
    // The text between pictures is escaped piece by piece; escaping the finished string would
    // spoil the picture links as well.
    QTest::newRow("markup escaped") << "/$B, >a<&" << "/$[b2], &gt;[a]&lt;&amp;";
}

void TestHtmlExport::notation()
{
    QFETCH(QString, notation);
    QFETCH(QString, files);
    QString html = CommandGlyphs::toHtml(notation, QStringLiteral("images/"));
    // Each picture link names the lower-case folder the export writes.
    static const QRegularExpression img(QStringLiteral("<img src=\"images/([a-z0-9]+)\\.png\" alt=\"[^\"]*\"/>"));
    // Each link shrinks to its name in brackets, which keeps the rows short and leaves the alt
    // text out of the comparison; markupIsEscaped covers that. A link of any other form, such as
    // one with an upper-case file name, does not match, stays in the string and fails the test.
    html.replace(img, QStringLiteral("[\\1]"));
    QCOMPARE(html, files);
}

void TestHtmlExport::glyphsAreDrawn()
{
    const QStringList names = CommandGlyphs::names();
    // Eight directions and seven buttons.
    QCOMPARE(names.size(), 15);
    QSet<QByteArray> pictures;
    for (const QString &name : names) {
        const QImage image = CommandGlyphs::image(name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        // The set holds the raw pixel bytes, so two glyphs that look the same would fall together
        // and leave fewer than 15 entries.
        pictures.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    QCOMPARE(pictures.size(), 15);   // no two alike
    // An unknown name gives a null image, not some default picture.
    QVERIFY(CommandGlyphs::image(QStringLiteral("q")).isNull());
}

void TestHtmlExport::commandsList()
{
    QTemporaryDir dir;
    writeMarkupCharacter(dir.path());
    QProject project;
    QVERIFY(project.fromFile(dir.filePath(QStringLiteral("m.def")), 0, false, false));
    // The model has one row for each command, with the name and tick box in column 0 and the
    // notation in column 1.
    QCommandsList list(nullptr, project.commands);
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.columnCount(), 2);
    QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Command"));
    const QModelIndex name = list.index(1, 0);
    const QModelIndex notation = list.index(1, 1);
    QCOMPARE(name.data().toString(), QStringLiteral("hold"));
    QCOMPARE(notation.data().toString(), QStringLiteral("/$B, >a"));
    QCOMPARE(name.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!notation.data(Qt::CheckStateRole).isValid());   // one tick box a row

    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    // Four edits follow. A name may be changed, and the tick may be set through either column
    // because it belongs to the row; the notation's text and other roles are refused. A refused
    // edit must return false and emit nothing, so the spy counts two signals.
    QVERIFY(list.setData(name, QStringLiteral("Hold on")));
    QVERIFY(!list.setData(notation, QStringLiteral("x")));
    QVERIFY(list.setData(notation, int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(!list.setData(name, 1, Qt::ToolTipRole));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(list.rows().at(1).name, QStringLiteral("Hold on"));
    QCOMPARE(list.rows().at(1).command, QStringLiteral("/$B, >a"));
    QVERIFY(!list.rows().at(1).include);
    // The command file is not touched.
    QCOMPARE(project.commands->at(1)->name(false), QStringLiteral("hold"));
    // A null command list is allowed and gives an empty model.
    QCOMPARE(QCommandsList(nullptr, nullptr).rowCount(), 0);
}

void TestHtmlExport::layoutsListed()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/layouts/");
    // Of the entries made here only b.html and X.HTML are to be listed.
    writeAll(folder + QStringLiteral("b.html"), "<p>b</p>");
    writeAll(folder + QStringLiteral("X.HTML"), "<p>!zd displayname!</p>");
    // A second dot in the name keeps a file out, although its suffix is html.
    writeAll(folder + QStringLiteral("a.b.html"), "x");
    writeAll(folder + QStringLiteral("notes.txt"), "x");
    writeAll(folder + QStringLiteral(".hidden.html"), "x");
    // Subfolders are not searched.
    writeAll(folder + QStringLiteral("sub/inner.html"), "x");
    // A folder with a layout's name must not be taken for a layout.
    QDir(folder).mkpath(QStringLiteral("y.html"));
    // Links are left out too, even when they point to a layout that is listed.
    QFile::link(folder + QStringLiteral("b.html"), folder + QStringLiteral("link.html"));
    // The dialog can be built without a project and still fills its list of layouts.
    ExpHtmlDlg dialog(nullptr, nullptr, folder);
    auto *list = dialog.findChild<QComboBox *>(QStringLiteral("lay"));
    QVERIFY(list);
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    // The list shows names without their suffix, and X sorts before b because upper-case letters
    // have the lower character codes.
    QCOMPARE(names, QStringList({QStringLiteral("X"), QStringLiteral("b")}));   // case-sensitive order
    QCOMPARE(list->currentIndex(), 0);
    // The real file, whatever the case of its suffix.
    QCOMPARE(dialog.layoutPath(), QFileInfo(folder + QStringLiteral("X.HTML")).absoluteFilePath());
}

void TestHtmlExport::kfmPage()
{
    REQUIRE_CORPUS();
    // The shipped layout holds every token.
    const QString layout = QString::fromUtf8(readAll(shippedLayout()));
    // Checking the layout first makes sure that the stored page compared below covers each token;
    // one dropped from the layout is named in the failure.
    for (const char *token : everyToken)
        QVERIFY2(layout.contains(QLatin1String(token)), token);

    QProject project;
    QVERIFY(project.fromFile(corpusPath(QStringLiteral("kfm/kfm.def")), 0, false, false));
    // Counted again after the export: drawing previews in several palettes must leave the
    // project's remap model with as many rows as it had.
    const int remapRows = project.sprites->remapModel()->rowCount();
    QTemporaryDir dir;
    ExpHtmlDlg dialog(nullptr, &project, QFileInfo(shippedLayout()).absolutePath());
    QCOMPARE(dialog.commandsModel()->rowCount(), int(project.commands->count()));
    // The widgets are found by object name, so these names have to stay in step with the dialog;
    // findChild returns null for one it does not know.
    dialog.findChild<QLineEdit *>(QStringLiteral("mail"))->setText(QStringLiteral("kfm@example.org"));
    dialog.findChild<QLineEdit *>(QStringLiteral("site"))->setText(QStringLiteral("https://example.org/kfm"));
    dialog.findChild<QLineEdit *>(QStringLiteral("title"))->setText(QStringLiteral("Thanks"));
    dialog.findChild<QPlainTextEdit *>(QStringLiteral("text"))->setPlainText(QStringLiteral("Line one\nLine two"));
    dialog.findChild<QCheckBox *>(QStringLiteral("bold"))->setChecked(true);
    dialog.findChild<QCheckBox *>(QStringLiteral("hline"))->setChecked(true);
    // Left out, and renamed for the page.
    dialog.commandsModel()->setData(dialog.commandsModel()->index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole);
    // Row 0 was unticked above, so this row is the first command the page should show, under its
    // new name.
    dialog.commandsModel()->setData(dialog.commandsModel()->index(1, 0), QStringLiteral("Renamed"));

    const QString page = dir.filePath(QStringLiteral("kfm.html"));
    QString error;
    QStringList failed;
    QVERIFY2(dialog.exportPage(page, &error, &failed), qPrintable(error));
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char(' '))));
    QCOMPARE(project.sprites->remapModel()->rowCount(), remapRows);

    const QByteArray written = readAll(page);
    const QString stored = testDataPath(QStringLiteral("htmlexport/kfm.html"));
    // With ZANDREL_STORE_PAGES set, the stored page is replaced by the one just written, and the
    // comparison below then holds by itself. Set it only after an intended change to the page,
    // look through the new file, and run again without it.
    if (qEnvironmentVariableIsSet("ZANDREL_STORE_PAGES"))
        writeAll(stored, written);
    QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(readAll(stored)));

    // The images folder: the glyphs, the big portrait at its size, a preview
    // for each palette 1,N there is, and nothing else.
    QDir images(dir.filePath(QStringLiteral("images")));
    // The expected folder holds 23 files: 15 glyphs, two portraits and six previews. Comparing
    // complete lists also catches a file too many.
    QStringList expected;
    for (const QString &g : CommandGlyphs::names())
        expected << g + QStringLiteral(".png");
    expected << QStringLiteral("big.png") << QStringLiteral("small.png");
    int palettes = 0;
    // The bound of 12 matches the tokens anim1 to anim12; a palette the character lacks must leave
    // no preview file.
    for (int n = 1; n <= 12; ++n) {
        if (project.sprites->findPalette(0, 1, uint(n)) >= 0) {
            expected << QStringLiteral("anim_%1.gif").arg(n);
            ++palettes;
        }
    }
    // The fixed number guards the loop itself. If findPalette found nothing, the expected list
    // would shrink together with the export, and the comparison alone could still pass.
    QCOMPARE(palettes, 6);
    // The folder is read in name order, so this list needs the same order before the two are
    // compared.
    expected.sort();
    QCOMPARE(images.entryList(QDir::Files, QDir::Name), expected);
    const QImage big(images.filePath(QStringLiteral("big.png")));
    // Sprite 9000, 1 is the big portrait. The file must have the size of its remapped picture, and
    // the page must state that size in the link.
    const QSprite *portrait = project.sprites->at(uint(project.sprites->find(0, 9000, 1)));
    QCOMPARE(big.size(), portrait->image(Remapped).size());
    QVERIFY(written.contains(QStringLiteral("<img src=\"images/big.png\" width=\"%1\" height=\"%2\">")
                                 .arg(big.width()).arg(big.height()).toUtf8()));
    // More than one frame shows that the preview is animated and not a still picture.
    QCOMPARE(QImageReader(images.filePath(QStringLiteral("anim_6.gif"))).imageCount() > 1, true);

    // Seen as a reader would see it.
    QTextBrowser browser;
    // The search path lets the browser find the images folder beside the page. Nothing is compared
    // from here on: the short waits let the windows paint, and the two screenshots are for people
    // to look at.
    browser.setSearchPaths({dir.path()});
    browser.setSource(QUrl::fromLocalFile(page));
    browser.resize(900, 1100);
    browser.show();
    QTest::qWait(30);
    browser.grab().save(screenshotFolder() + QStringLiteral("/htmlexport_kfm.png"));
    dialog.resize(700, 500);
    dialog.show();
    QTest::qWait(30);
    dialog.grab().save(screenshotFolder() + QStringLiteral("/htmlexport_dialog.png"));
}

void TestHtmlExport::markupIsEscaped()
{
    QTemporaryDir dir;
    writeMarkupCharacter(dir.path());
    QProject project;
    QVERIFY(project.fromFile(dir.filePath(QStringLiteral("m.def")), 0, false, false));
    const QString layouts = dir.filePath(QStringLiteral("layouts"));
    // A value that holds a token stays as written; the suffix is upper case.
    writeAll(layouts + QStringLiteral("/X.HTML"),
             "<title></title>|!zd charname!|!zd chardate!|!zd author!|!zd email!|!zd commands!|"
             "!zd bigportrait!|!zd anim1!|!zd unknown!");
    ExpHtmlDlg dialog(nullptr, &project, layouts);
    // The address typed here is itself a token. If the exporter replaced tokens again in text it
    // had already inserted, this would turn into the display name; the expected page has it as
    // typed.
    dialog.findChild<QLineEdit *>(QStringLiteral("mail"))->setText(QStringLiteral("!zd charname!"));
    // The folder out does not exist yet, so the export has to create it along with the images
    // folder inside.
    const QString page = dir.filePath(QStringLiteral("out/m.html"));
    QString error;
    QVERIFY2(dialog.exportPage(page, &error, nullptr), qPrintable(error));
    const QString html = QString::fromUtf8(readAll(page));
    // The bars separate the parts: title, name, date, author, address and commands, then two empty
    // places for the portrait and the preview. The last token is one the exporter does not know,
    // and it stays in the page unchanged.
    QCOMPARE(html,
             QStringLiteral("<title>&lt;b&gt;Bad&lt;/b&gt; &amp; Co</title>|&lt;b&gt;Bad&lt;/b&gt; &amp; Co|1&lt;2|"
                            "&lt;script&gt;x()&lt;/script&gt;|!zd charname!|"
                            "&lt;i&gt;fireball&lt;/i&gt;<br/>~<img src=\"images/d.png\" alt=\"D\"/>, "
                            "<img src=\"images/df.png\" alt=\"DF\"/>, <img src=\"images/f.png\" alt=\"F\"/>, "
                            "<img src=\"images/x.png\" alt=\"x\"/><br/>"
                            "hold<br/>/$<img src=\"images/b2.png\" alt=\"B\"/>, &gt;<img src=\"images/a.png\" "
                            "alt=\"a\"/><br/>|||!zd unknown!"));
    // Without sprites: no portrait and no preview, the glyphs all the same.
    QDir images(dir.filePath(QStringLiteral("out/images")));
    // All fifteen glyphs are written, although this page links only six of them.
    QCOMPARE(images.entryList(QDir::Files).size(), 15);
    // Exported again: a picture spoilt in between is written anew.
    const QString glyph = images.filePath(QStringLiteral("df.png"));
    // The bytes of the first export are kept for comparison, since an export that skipped files
    // already present would leave the spoilt one in place.
    const QByteArray drawn = readAll(glyph);
    QVERIFY(writeAll(glyph, "spoilt"));
    QVERIFY(dialog.exportPage(page, &error, nullptr));
    QCOMPARE(readAll(glyph), drawn);
    QCOMPARE(QImage(glyph).size(), CommandGlyphs::image(QStringLiteral("df")).size());
}

// What the user types into the dialog is text too: it shows as typed and
// leaves the page well formed; only the text's line ends become breaks.
void TestHtmlExport::typedTextIsEscaped()
{
    QTemporaryDir dir;
    writeMarkupCharacter(dir.path());
    QProject project;
    QVERIFY(project.fromFile(dir.filePath(QStringLiteral("m.def")), 0, false, false));
    const QString layouts = dir.filePath(QStringLiteral("layouts"));
    // The address appears once inside an attribute and once as text, so its escaping has to suit
    // both.
    writeAll(layouts + QStringLiteral("/T.html"),
             "<a href=\"mailto:!zd email!\">!zd email!</a>|<a href=\"!zd homepage!\">x</a>|<h2>!zd title!</h2>|"
             "<p>!zd text!</p>");
    ExpHtmlDlg dialog(nullptr, &project, layouts);
    dialog.findChild<QLineEdit *>(QStringLiteral("mail"))->setText(QStringLiteral("a<b & c>d"));
    // A bare quote would end the href early, so the page must carry &quot; for it and &amp; for
    // the ampersand.
    dialog.findChild<QLineEdit *>(QStringLiteral("site"))->setText(QStringLiteral("https://x.org/?a=1&b=\"2\""));
    dialog.findChild<QLineEdit *>(QStringLiteral("title"))->setText(QStringLiteral("<b>Thanks"));
    // The line end has to become a break after the escaping, or the brackets of <br/> would be
    // escaped too. The script element must come out as visible text.
    dialog.findChild<QPlainTextEdit *>(QStringLiteral("text"))
        ->setPlainText(QStringLiteral("a<b & c>d\n<script>x()</script>"));
    const QString page = dir.filePath(QStringLiteral("t.html"));
    QString error;
    QVERIFY2(dialog.exportPage(page, &error, nullptr), qPrintable(error));
    QCOMPARE(QString::fromUtf8(readAll(page)),
             QStringLiteral("<a href=\"mailto:a&lt;b &amp; c&gt;d\">a&lt;b &amp; c&gt;d</a>|"
                            "<a href=\"https://x.org/?a=1&amp;b=&quot;2&quot;\">x</a>|<h2>&lt;b&gt;Thanks</h2>|"
                            "<p>a&lt;b &amp; c&gt;d<br/>&lt;script&gt;x()&lt;/script&gt;</p>"));
}

void TestHtmlExport::problemsAreReported()
{
    QTemporaryDir dir;
    writeMarkupCharacter(dir.path());
    QProject project;
    QVERIFY(project.fromFile(dir.filePath(QStringLiteral("m.def")), 0, false, false));
    const QString layouts = dir.filePath(QStringLiteral("layouts"));
    const QString layoutFile = layouts + QStringLiteral("/Plain.html");
    writeAll(layoutFile, "<p>!zd charname!</p>");
    // Answers the dialog's questions: fileNames holds the file names to give, and shown records
    // what the user would have seen, with the save question among it.
    ScriptedPrompt prompt;
    ExpHtmlDlg dialog(nullptr, &project, layouts);
    // The count stays 0 as long as the dialog is open; only the successful export near the end may
    // raise it.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QPushButton *ok = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);

    // The page's place is a folder: said, the dialog stays.
    const QString folderPage = dir.filePath(QStringLiteral("site/page.html"));
    // mkpath makes page.html itself a folder, so no file of that name can be opened for writing.
    QVERIFY(QDir().mkpath(folderPage));
    prompt.fileNames << folderPage;
    ok->click();
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("critical"));
    QVERIFY(prompt.shown.last().text.contains(QStringLiteral("page.html")));
    QCOMPARE(accepted.count(), 0);

    // No images folder can be made under a file.
    writeAll(dir.filePath(QStringLiteral("plainfile")), "x");
    prompt.fileNames << dir.filePath(QStringLiteral("plainfile/page.html"));
    ok->click();
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("critical"));
    QCOMPARE(accepted.count(), 0);

    // A cancelled file name keeps the dialog open and writes nothing.
    const int shown = int(prompt.shown.size());
    ok->click();
    QCOMPARE(prompt.shown.size(), shown + 1);
    QCOMPARE(accepted.count(), 0);

    // The layout went away after it was listed: said before any name is asked.
    QFile::remove(layoutFile);
    prompt.fileNames << dir.filePath(QStringLiteral("never.html"));
    ok->click();
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("warning"));
    // The three questions came from the three clicks before this one. The fourth click stopped at
    // the missing layout, so never.html is still waiting in fileNames.
    QCOMPARE(prompt.count(QStringLiteral("save")), 3);
    QCOMPARE(accepted.count(), 0);
    QString error;
    // Called directly, exportPage finds the same problem and names the layout. It must read the
    // layout before it writes, so neither the page nor an images folder may exist afterwards.
    QVERIFY(!dialog.exportPage(dir.filePath(QStringLiteral("never.html")), &error, nullptr));
    QVERIFY(error.contains(QStringLiteral("Plain.html")));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("never.html"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("images"))));

    // Written: the dialog closes.
    writeAll(layoutFile, "<p>!zd charname!</p>");
    // Drops never.html, which the last click did not use and which would otherwise be the next
    // answer.
    prompt.fileNames.clear();
    prompt.fileNames << dir.filePath(QStringLiteral("done.html"));
    // The same dialog succeeds once the file is back, so the layout's text is read at export time
    // and not kept from when the list was filled.
    ok->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("done.html"))).isFile());

    // An empty layouts folder lists nothing, and OK says so.
    ExpHtmlDlg empty(nullptr, &project, dir.filePath(QStringLiteral("none")));
    empty.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(prompt.shown.last().kind, QStringLiteral("warning"));
}

// The dialogs, the text browser and the screenshots need a full application object, which
// QTEST_MAIN creates.
QTEST_MAIN(TestHtmlExport)
#include "tst_htmlexport.moc"
