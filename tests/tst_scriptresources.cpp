// What Qt would read for a script's text: the files, devices and pictures a
// rich text, a Markdown text or a style sheet names. A text naming a file is
// refused before Qt sees it (Qt reads such names itself, a device until
// memory runs out, a pipe for ever); pictures given as data: URLs show; the
// program's own boxes show a script's message as plain text.

#include "engine/qscriptrunner.h"
#include "fifoopens.h"
#include "engine/qscriptstate.h"
#include "luasnippet.h"
#include "shell/qdialogprompt.h"
#include "values/qluadocumentguard.h"
#include "values/qluamemory.h"
#include "values/qluapictures.h"
#include "values/qluatextresources.h"
#include "values/qluawindowcost.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWhatsThis>
#include <QWizard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A PNG of width by height pixels as a data: URL.
QString pngDataUrl(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QByteArray pngBytes(int width, int height, QColor colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An ICO whose directory says each of its pictures is 16 x 16, holding PNG
// pictures of width by height (the size a reader announces is the
// directory's).
QByteArray lyingIco(int width, int height, QColor colour = Qt::blue)
{
    const QByteArray png = pngBytes(width, height, colour, QImage::Format_Grayscale8);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(1);
    out << quint8(16) << quint8(16) << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(png.size())
        << quint32(22);
    bytes.append(png);
    return bytes;
}

QString dataUrl(const char *mime, const QByteArray &bytes)
{
    return QStringLiteral("data:%1;base64,%2").arg(QLatin1String(mime), QString::fromLatin1(bytes.toBase64()));
}


} // namespace

class TestScriptResources : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_picture; // a PNG on disk, in a folder a script may read
    QString m_sparse; // a large sparse file beside it

private slots:
    void initTestCase()
    {
        QScriptState::setMemoryBudget(qint64(256) << 20);
        QVERIFY(m_folder.isValid());
        m_picture = m_folder.filePath(QStringLiteral("picture.png"));
        QImage picture(300, 200, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_picture, "PNG"));
        m_sparse = m_folder.filePath(QStringLiteral("sparse.png"));
        QFile sparse(m_sparse);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(qint64(256) << 20));
    }
    void cleanupTestCase() { QScriptState::setMemoryBudget(0); }

    // Every way a script's text reaches Qt's readers, naming a device, a file
    // a script may read, a huge file, or spelling the name so that only Qt's
    // own reading finds it: each is refused at the call, naming what it
    // names, and nothing is read. %1 stands for the picture on disk, %2 for
    // the sparse file.
    void fileNamesRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        const QString file = QStringLiteral("which Qt would read from a file");
        QTest::newRow("label's image, a device")
            << "Label('<img src=\"/dev/zero\">'):show()" << "Label: text names \"/dev/zero\", " + file;
        QTest::newRow("label's text property")
            << "local l = Label(); l.text = '<img src=\"/dev/zero\">'; l:show()" << file;
        QTest::newRow("a picture a script may read") << "Label('<p>x<img src=\"%1\"></p>')" << file;
        QTest::newRow("a huge sparse file") << "Label('<img src=\"%2\">')" << file;
        QTest::newRow("a file URL") << "Label('<img src=\"file://%1\">')" << file;
        QTest::newRow("a relative name") << "Label('<img src=\"picture.png\">')" << file;
        QTest::newRow("spelled with entities") << "Label('<img src=\"&#47;dev&#47;zero\">')" << file;
        QTest::newRow("unquoted, upper case") << "Label('<IMG SRC=/dev/zero>')" << file;
        QTest::newRow("edit's html") << "TextEdit().html = '<img src=\"/dev/zero\">'" << file;
        QTest::newRow("edit's setHtml") << "TextEdit():setHtml('<b><img src=\"/dev/zero\"></b>')" << file;
        QTest::newRow("edit's insertHtml") << "TextEdit():insertHtml('<img src=\"/dev/zero\">')" << file;
        QTest::newRow("edit's append") << "TextEdit():append('<p><img src=\"/dev/zero\"></p>')" << file;
        QTest::newRow("style sheet link")
            << "Label('<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\"></head>"
               "<body>x</body></html>')"
            << file;
        QTest::newRow("style import") << "Label('<style>@import \"/dev/zero\";</style><p>x</p>')" << file;
        QTest::newRow("style attribute background")
            << "Label('<p style=\"background-image: url(/dev/zero)\">x</p>')" << file;
        QTest::newRow("table background")
            << "Label('<table background=\"/dev/zero\"><tr><td>x</td></tr></table>')" << file;
        QTest::newRow("tool tip") << "local w = Widget(); w.toolTip = '<img src=\"/dev/zero\">'" << file;
        QTest::newRow("what's this") << "local w = Widget(); w:setProperty('whatsThis', '<img src=\"/dev/zero\">')" << file;
        QTest::newRow("tool tip through setProperty")
            << "local w = Widget(); w:setProperty('toolTip', '<img src=\"/dev/zero\">')" << file;
        QTest::newRow("dialog's tool tip")
            << "local d = Dialog(); d.toolTip = '<img src=\"/dev/zero\">'" << file;
        QTest::newRow("item tool tip")
            << "local l = ListWidget(); local i = ListWidgetItem('a'); l:addItem(i); "
               "i.toolTip = '<img src=\"/dev/zero\">'"
            << file;
        QTest::newRow("item tool tip role")
            << "local l = ListWidget(); local i = ListWidgetItem('a'); l:addItem(i); "
               "i:setData(3, '<img src=\"/dev/zero\">')"
            << file;
        QTest::newRow("Markdown image")
            << "local l = Label(); l.textFormat = 3; l.text = '![x](/dev/zero)'; l:show()" << file;
        QTest::newRow("text made Markdown later")
            << "local l = Label('![x](/dev/zero)'); l.textFormat = 3" << file;
        QTest::newRow("style sheet url")
            << "Widget().styleSheet = 'QWidget { background-image: url(/dev/zero) }'"
            << "styleSheet names \"/dev/zero\", which Qt would read from a file; a style sheet may name only";
        QTest::newRow("style sheet url quoted, spaced")
            << "Widget().styleSheet = 'QLabel { image: URL ( \"%1\" ) }'" << file;
        QTest::newRow("style sheet escape") << "Widget().styleSheet = 'QWidget { image: u\\\\72l(/dev/zero) }'"
                                            << "styleSheet names \"/dev/zero\", " + file;
        QTest::newRow("style sheet escaped parenthesis")
            << "Widget().styleSheet = 'QWidget { image: url\\\\28 /dev/zero) }'" << "names \"/dev/zero\", " + file;
        QTest::newRow("style sheet's own picture behind an escaped backslash")
            << "Widget().styleSheet = 'QWidget { image: url(\\\\\\\\:/nothing.png) }'" << file;
        QTest::newRow("style sheet url in a comment's place")
            << "Widget().styleSheet = 'QWidget { image: url(/*x*/:/nothing.png) }'" << file;
        QTest::newRow("data URL that is no picture")
            << "Label('<img src=\"data:x/y\">')" << file;
        QTest::newRow("data URL of bytes no picture has")
            << "Label('<img src=\"data:image/png;base64,AAAA\">')" << "names a picture that cannot be read";
    }

    void fileNamesRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        const QString script = code.arg(m_picture, m_sparse);
        verifySnippetResult(runSnippet(script), error);
    }

    // A Qt slot a script connects runs the bound member: a text handed on
    // from Qt to Qt is refused there as well, and the label keeps its text.
    void handedOnFromQtToQtRefused()
    {
        QScriptState state;
        verifySnippetResult(runSnippet(state, QStringLiteral("e = LineEdit(); l = Label('kept'); "
                                                             "connect(e, 'textChanged(QString)', l, 'setText(QString)'); "
                                                             "pcall(function() e.text = '<img src=\"/dev/zero\">' end); "
                                                             "assert(l.text == 'kept'); e.text = 'fine'")),
                            QString());
        auto *label = qobject_cast<QLabel *>(luaGlobalObject(state, "l"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("fine"));
    }

    // What a script may name: pictures as data: URLs show at their size in a
    // label and a tool tip; a style sheet names the program's own pictures.
    void inlineResourcesShow()
    {
        QScriptState state;
        const QString picture = pngDataUrl(40, 30);
        verifySnippetResult(runSnippet(state, QStringLiteral("l = Label('<img src=\"%1\">'); l.toolTip = l.text; "
                                                             "w = Widget(); w.styleSheet = 'QWidget { "
                                                             "background-image: url(:/nothing.png) }'")
                                                  .arg(picture)),
                            QString());
        auto *label = qobject_cast<QLabel *>(luaGlobalObject(state, "l"));
        QVERIFY(label);
        QVERIFY2(label->sizeHint().width() >= 40 && label->sizeHint().height() >= 30,
                 qPrintable(QStringLiteral("%1x%2").arg(label->sizeHint().width()).arg(label->sizeHint().height())));
        QVERIFY(luaTipWindowBytes(label->text(), QLuaTipWindow::ToolTip) >= 40 * 30 * 4);
        QString why;
        qint64 bytes = 0;
        QVERIFY2(luaTextResourcesSafe(label->text(), QLuaTextSyntax::Html, &why, &bytes), qPrintable(why));
        QCOMPARE(bytes, qint64(40 * 30 * 4));
        // Links are followed by nobody here: an anchor may name anything.
        QVERIFY(luaTextResourcesSafe(QStringLiteral("<a href=\"/dev/zero\">x</a>"), QLuaTextSyntax::Html));
    }

    // Pictures past the bound Qt would hold for one text are refused.
    void picturesBounded()
    {
        const QString big = pngDataUrl(4200, 4100);
        QString why;
        QVERIFY(!luaTextResourcesSafe(QStringLiteral("<img src=\"%1\">").arg(big), QLuaTextSyntax::Html, &why));
        QVERIFY2(why.contains(QLatin1String("pictures of more than")), qPrintable(why));
    }

    // A tip's measure reads no file: a picture named by a file takes the
    // place of Qt's placeholder, never the file's size.
    void tipMeasureReadsNoFile()
    {
        const QString tip = QStringLiteral("<img src=\"%1\">").arg(m_picture);
        QVERIFY(luaTipWindowBytes(tip, QLuaTipWindow::ToolTip) < qint64(300) * 200 * 4);
        QVERIFY(luaTipWindowBytes(tip, QLuaTipWindow::WhatsThis) < qint64(300) * 200 * 4);
    }

    // A name nested where only Qt's own reading of the text finds it: a
    // style sheet given as a data: URL (in every spelling, inside another,
    // in a style element or a link) that imports or names the FIFO, through
    // every member that takes a rich text. Each is refused at the call,
    // naming what it names, and the FIFO is never opened, also when the
    // script goes on to show what it made. %1 stands for a data: style sheet
    // importing the FIFO, %2 for one importing that one, %3 for the FIFO's
    // name.
    void nestedStyleSheetsRefused_data()
    {
        QTest::addColumn<QString>("code");
        const QString label = QStringLiteral("l = Label() l.text = '%1' l:show() l:adjustSize()");
        QTest::newRow("label text, style import") << label.arg(QStringLiteral("<style>@import url(\"%1\");</style><p>x</p>"));
        QTest::newRow("label text, import of an import")
            << label.arg(QStringLiteral("<style>@import url(\"%2\");</style><p>x</p>"));
        QTest::newRow("label text, link")
            << label.arg(QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%2\"><p>x</p>"));
        QTest::newRow("import as a string") << label.arg(QStringLiteral("<style>@import \"%1\";</style>x"));
        QTest::newRow("constructor") << QStringLiteral("Label('<style>@import url(\"%1\");</style><p>x</p>'):show()");
        QTest::newRow("constructor table") << QStringLiteral("Label{text = '<style>@import url(\"%2\");</style>x'}:show()");
        QTest::newRow("setProperty") << QStringLiteral("l = Label() l:setProperty('text', '<style>@import url(%1);</style>x') l:show()");
        QTest::newRow("edit html") << QStringLiteral("TextEdit().html = '<style>@import url(\"%1\");</style>x'");
        QTest::newRow("edit insertHtml") << QStringLiteral("TextEdit():insertHtml('<style>@import url(\"%2\");</style>x')");
        QTest::newRow("edit append") << QStringLiteral("TextEdit():append('<style>@import url(\"%1\");</style>x')");
        QTest::newRow("tool tip") << QStringLiteral("w = Widget() w.toolTip = '<style>@import url(\"%1\");</style>x'");
        QTest::newRow("item tip")
            << QStringLiteral("v = ListWidget() i = ListWidgetItem('a') v:addItem(i) "
                              "i.toolTip = '<style>@import url(\"%2\");</style>x'");
        QTest::newRow("wizard page title")
            << QStringLiteral("p = WizardPage() p.title = '<style>@import url(\"%1\");</style>x'");
        QTest::newRow("progress label")
            << QStringLiteral("p = ProgressDialog() p.labelText = '<style>@import url(\"%1\");</style>x'");
        QTest::newRow("Markdown with HTML")
            << QStringLiteral("l = Label() l.textFormat = 3 l.text = 'x\\n\\n<style>@import url(\"%2\");</style>' l:show()");
    }

    void nestedStyleSheetsRefused()
    {
        QFETCH(QString, code);
        OutsideFifo fifo;
        QVERIFY(fifo.isValid());
        const QString sheet = QStringLiteral("@import url(%1);").arg(fifo.path());
        const QString importing = dataUrl("text/css", sheet.toUtf8());
        // Spelled otherwise: percent-encoded, upper case, Base64 of Base64.
        const QString twice = QStringLiteral("DATA:text/css,") + QString::fromLatin1(QUrl::toPercentEncoding(
                                  QStringLiteral("@import \"%1\";").arg(importing)));
        const QString background =
            dataUrl("text/css", QStringLiteral("p { background-image: url(%1) }").arg(fifo.path()).toUtf8());
        const QString script = code.arg(importing, twice, fifo.path(), background);
        verifySnippetResult(runSnippet(script), QStringLiteral("which Qt would read from a file"));
        QCoreApplication::processEvents();
        QCOMPARE(fifo.opens(), 0);
    }

    // A background a nested style sheet names is taken from the program
    // too: the text is refused, or shown with nothing read.
    void nestedBackgroundReadsNothing()
    {
        OutsideFifo fifo;
        QVERIFY(fifo.isValid());
        const QString sheet = dataUrl("text/css", QStringLiteral("p, body, table { background-image: url(%1) }")
                                                      .arg(fifo.path())
                                                      .toUtf8());
        const QString result = runSnippet(
            QStringLiteral("l = Label('<link rel=stylesheet href=\"%1\"><table><tr><td><p>x</p></td></tr></table>') "
                           "l:show() l:adjustSize() l:repaint() local t = TextEdit() t.html = l.text t:show()")
                .arg(sheet));
        QVERIFY2(result.isEmpty() || result.contains(QLatin1String("which Qt would read from a file")), qPrintable(result));
        QCoreApplication::processEvents();
        QCOMPARE(fifo.opens(), 0);
    }

    // A data: style sheet that names nothing outside memory still styles
    // the text, nested or not.
    void inlineStyleSheetsApply()
    {
        const QString inner = dataUrl("text/css", QByteArrayLiteral("p { color: #00ff00 }"));
        const QString outer = dataUrl("text/css", QStringLiteral("@import url(\"%1\");").arg(inner).toUtf8());
        QString why;
        QVERIFY2(luaTextResourcesSafe(QStringLiteral("<style>@import url(\"%1\");</style><p>x</p>").arg(outer),
                                      QLuaTextSyntax::Html, &why),
                 qPrintable(why));
    }

    // SVG pictures are not read: Qt's SVG reader reads the files an SVG
    // names (an image's xlink:href, an xml-stylesheet instruction), so a
    // picture a script may not read would come back as pixels. Every Image
    // loader gives the null image, a text naming one is refused, and the
    // FIFO is never opened.
    void svgPicturesRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("fromData") << "local im = Image.fromData(fromString(S)) assert(im.null)" << QString();
        QTest::newRow("fromData naming svg") << "assert(Image.fromData(fromString(S), 'svg').null)" << QString();
        QTest::newRow("loadFromData")
            << "local im = Image(4, 4, 5) assert(not im:loadFromData(fromString(S)) and im.width == 4)" << QString();
        QTest::newRow("loadFromData naming SVG")
            << "local im = Image(4, 4, 5) assert(not im:loadFromData(fromString(S), 'SVG'))" << QString();
        QTest::newRow("a file the rule allows naming one it refuses")
            << "local f = File(DIR .. '/named.svg') assert(f:open(2)) f:write(fromString(S)) f:close() "
               "assert(Image(DIR .. '/named.svg').null) local im = Image() assert(not im:load(DIR .. '/named.svg'))"
            << QString();
        QTest::newRow("label's data: picture")
            << "Label('<img src=\"data:image/svg+xml;base64,' .. B64 .. '\">'):show()" << "an SVG picture";
        QTest::newRow("picture in a nested style sheet")
            << "Label('<style>@import url(\"' .. SHEET .. '\");</style><p>x</p>'):show()" << "an SVG picture";
    }

    void svgPicturesRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        OutsideFifo fifo;
        QVERIFY(fifo.isValid());
        // A one-colour picture the file rule refuses to scripts.
        const QString refused = QStringLiteral("/dev/shm/zandrel-svg-%1.png").arg(QCoreApplication::applicationPid());
        QVERIFY(QImage::fromData(pngBytes(4, 4, Qt::red)).save(refused, "PNG"));
        const QString svg =
            QStringLiteral("<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/css\" href=\"%1\"?>"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"4\" height=\"4\"><image width=\"4\" height=\"4\" xlink:href=\"%2\"/>"
                           "<image width=\"4\" height=\"4\" xlink:href=\"%1\"/></svg>")
                .arg(fifo.path(), refused);
        const QString b64 = QString::fromLatin1(svg.toUtf8().toBase64());
        const QString sheet = dataUrl("text/css", QStringLiteral("p { background-image: url(data:image/svg+xml;base64,%1) }")
                                                      .arg(b64)
                                                      .toUtf8());
        const QString script = QStringLiteral("S = [==[%1]==] B64 = '%2' SHEET = '%3' DIR = '%4' "
                                              "assert(Image('%5').null)\n")
                                   .arg(svg, b64, sheet, m_folder.path(), refused)
                               + code;
        verifySnippetResult(runSnippet(script), error);
        QFile::remove(refused);
        QCOMPARE(fifo.opens(), 0);
    }

    // The pixel cap counts the decoded pictures, not the sizes their readers
    // announce: six ICOs whose directories say 16 x 16 hold 2500 x 2500
    // pictures each, 37,500,000 pixels in all.
    void pixelCapCountsDecodedPictures()
    {
        const QByteArray ico = lyingIco(2500, 2500);
        {
            QBuffer buffer;
            buffer.setData(ico);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "ico");
            QCOMPARE(reader.size(), QSize(16, 16));
        }
        QImage decoded;
        QVERIFY(luaDecodePictureData(ico, QByteArray(), 0, &decoded));
        QCOMPARE(decoded.size(), QSize(2500, 2500));
        QString text;
        // Six different pictures (Qt decodes one name once).
        for (int i = 0; i < 6; ++i)
            text += QStringLiteral("<img src=\"%1\">").arg(dataUrl("image/x-icon", lyingIco(2500, 2500, QColor(40 * i, 40 * i, 40 * i))));
        QString why;
        QVERIFY(!luaTextResourcesSafe(text, QLuaTextSyntax::Html, &why));
        QVERIFY2(why.contains(QLatin1String("pictures of more than 16777216 pixels")), qPrintable(why));
        // One picture past the cap on its own, announced small.
        QVERIFY(!luaDecodePictureData(lyingIco(5000, 5000), QByteArray(), luaTextPicturePixelLimit, &decoded, &why));
        QVERIFY2(why.contains(QLatin1String("5000 x 5000")), qPrintable(why));
        verifySnippetResult(runSnippet(QStringLiteral("Label('%1')").arg(text)), QStringLiteral("pictures of more than"));
        // Formats outside the list, named or found by the content.
        QVERIFY(!luaDecodePictureData(QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), QByteArray(), 0,
                                      &decoded, &why));
        QVERIFY2(why.contains(QLatin1String("SVG")), qPrintable(why));
        QVERIFY(!luaDecodePictureData(pngBytes(2, 2, Qt::red), "svg", 0, &decoded, &why));
        QVERIFY(!luaDecodePictureData(pngBytes(2, 2, Qt::red), "tiff", 0, &decoded, &why));
        QVERIFY(luaDecodePictureData(pngBytes(2, 2, Qt::red), "PNG", 0, &decoded, &why));
    }

    // What a shown text decodes is charged to the run while the widget
    // keeps it: labels with large pictures in one window are refused once
    // the budget would pass, and what a deleted label held is given back.
    void shownPicturesCharged()
    {
        const QString url = dataUrl("image/png", pngBytes(2048, 2048, Qt::darkCyan));
        QScriptState state;
        verifySnippetResult(
            runSnippet(state, QStringLiteral(
                                  "local url = '%1'\n"
                                  "d = Dialog() d:show() local made, refused = 0, nil\n"
                                  "for i = 1, 40 do\n"
                                  "  local ok, e = pcall(function() Label('<img src=\"' .. url .. '\">', d):move(i, i) end)\n"
                                  "  if ok then made = made + 1 else refused = e break end\n"
                                  "end\n"
                                  "assert(refused and refused:find('not enough memory'), tostring(refused))\n"
                                  "assert(made >= 4 and made < 16, made)\n")
                                  .arg(url)),
            QString());
        auto *dialog = qobject_cast<QWidget *>(luaGlobalObject(state, "d"));
        QVERIFY(dialog);
        // Each label holds its picture, decoded (16 MB) and charged.
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        QVERIFY(!labels.isEmpty());
        QVERIFY(luaObjectCharge(labels.first(), "setText") >= qint64(2048) * 2048 * 4);
        // Gone, the labels give it back.
        verifySnippetResult(runSnippet(state, QStringLiteral("d = nil collectgarbage() collectgarbage()")), QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        verifySnippetResult(runSnippet(state, QStringLiteral("Label('<img src=\"%1\">')").arg(url)), QString());
    }

    // A text edit's document asks the editor for every resource, and the
    // editor answers from the program alone: a data: picture decoded, a
    // data: style sheet its text, anything else an empty answer; a name
    // never reaches a file. A paste of another program's rich text naming a
    // file inside a data: style sheet is refused as the script's text is.
    void editorAnswersResources()
    {
        OutsideFifo fifo;
        QVERIFY(fifo.isValid());
        QScriptState state;
        verifySnippetResult(runSnippet(state, QStringLiteral("e = TextEdit()")), QString());
        auto *edit = qobject_cast<QTextEdit *>(luaGlobalObject(state, "e"));
        QVERIFY(edit);
        QTextDocument *document = edit->document();
        const QVariant sheet = document->resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(fifo.path()));
        QVERIFY(sheet.isValid());
        QVERIFY(sheet.toString().trimmed().isEmpty());
        const QVariant picture = document->resource(QTextDocument::ImageResource, QUrl(fifo.path()));
        QCOMPARE(picture.value<QImage>().size(), QSize(16, 16));
        const QUrl png(dataUrl("image/png", pngBytes(5, 3, Qt::red)));
        QCOMPARE(document->resource(QTextDocument::ImageResource, png).value<QImage>().size(), QSize(5, 3));
        const QUrl svg(dataUrl("image/svg+xml",
                               QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                              "width=\"4\" height=\"4\"><image width=\"4\" height=\"4\" "
                                              "xlink:href=\"%1\"/></svg>")
                                   .arg(fifo.path())
                                   .toUtf8()));
        QCOMPARE(document->resource(QTextDocument::ImageResource, svg).value<QImage>().size(), QSize(16, 16));
        const QUrl css(dataUrl("text/css", QByteArrayLiteral("p { color: red }")));
        QCOMPARE(document->resource(QTextDocument::StyleSheetResource, css).toString(), QStringLiteral("p { color: red }"));
        // Another program's clipboard.
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<style>@import url(\"%1\");</style><p>pasted</p>")
                          .arg(dataUrl("text/css", QStringLiteral("@import url(%1);").arg(fifo.path()).toUtf8())));
        QGuiApplication::clipboard()->setMimeData(mime);
        verifySnippetResult(runSnippet(state, QStringLiteral("e:paste()")), QStringLiteral("which Qt would read from a file"));
        QVERIFY(!edit->toPlainText().contains(QLatin1String("pasted")));
        QGuiApplication::clipboard()->clear();
        QCOMPARE(fifo.opens(), 0);
    }

    // A style sheet sets no property (qproperty-...): Qt would set it at
    // polish, past every check of the member (a text naming files, a style
    // sheet no check saw, an import of a device). Each is refused where the
    // sheet enters, whichever way it comes and however its escapes spell the
    // name, and nothing opens the FIFO the sheets name (%1), even once the
    // widgets are shown and polished.
    void styleSheetPropertiesRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        const QString sets = QStringLiteral("a script's style sheet may not set properties");
        QTest::newRow("label's text") << "local l = Label('x') l.styleSheet = \"QLabel { qproperty-text: \\\"<img src='%1'>\\\"; }\" l:show()"
                                      << "styleSheet sets \"qproperty-text\"; " + sets;
        QTest::newRow("tool tip")
            << "local w = PushButton('b') w.styleSheet = \"* { qproperty-toolTip: \\\"<img src='%1'>\\\" }\" w:show()"
            << "sets \"qproperty-toolTip\"";
        QTest::newRow("edit's html")
            << "local e = TextEdit() e.styleSheet = \"QTextEdit { qproperty-html: \\\"<img src='%1'>\\\" }\" e:show()"
            << "sets \"qproperty-html\"";
        QTest::newRow("a style sheet hiding url( behind an escape")
            << "local b = PushButton('b') b.styleSheet = 'QPushButton { qproperty-styleSheet: \"QPushButton { background-image: url\\\\(%1); }\"; }' b:show()"
            << "sets \"qproperty-styleSheet\"";
        QTest::newRow("an import of a device")
            << "local l = Label('x') l.styleSheet = [[QLabel { qproperty-text: \"<style>@import '/dev/zero';</style>x\"; }]] l:show()"
            << "sets \"qproperty-text\"";
        QTest::newRow("a picture read back")
            << "local l = Label('x') l.styleSheet = [[QLabel { qproperty-pixmap: url(%1) }]] l:show() l:render(Image(8, 8, 5))"
            << "sets \"qproperty-pixmap\"";
        QTest::newRow("a column count") << "local t = TableWidget(10, 1) t.styleSheet = 'QTableWidget { qproperty-columnCount: 4001 }'"
                                        << "sets \"qproperty-columnCount\"";
        QTest::newRow("upper case") << "Label().styleSheet = 'QLabel { QPROPERTY-TEXT: \"x\" }'" << "sets \"QPROPERTY-TEXT\"";
        QTest::newRow("a hex escape")
            << "Label().styleSheet = [[QLabel { q\\70roperty-text: \"<img src='%1'>\" }]]" << "sets \"qproperty-text\"";
        QTest::newRow("a six-digit hex escape")
            << "Label().styleSheet = [[QLabel { \\000071property-text: \"x\" }]]" << "sets \"qproperty-text\"";
        QTest::newRow("a character escape")
            << "Label().styleSheet = [[QLabel { qpr\\operty\\-text: \"x\" }]]" << "sets \"qproperty-text\"";
        QTest::newRow("after a comment")
            << "Label().styleSheet = [[/* } */ QLabel { /* x */ qproperty-text: \"x\" }]]" << "sets \"qproperty-text\"";
        // Every way a style sheet reaches a widget.
        QTest::newRow("a parent's sheet")
            << "local d = Dialog() local l = Label('x', d) d.styleSheet = \"QLabel { qproperty-text: \\\"<img src='%1'>\\\" }\" d:show()"
            << "sets \"qproperty-text\"";
        QTest::newRow("a constructor table")
            << "local l = Label{text = 'x', styleSheet = \"QLabel { qproperty-text: \\\"<img src='%1'>\\\" }\"} l:show()"
            << "sets \"qproperty-text\"";
        QTest::newRow("a table applied later")
            << "local l = Label('x') l{styleSheet = \"QLabel { qproperty-text: \\\"<img src='%1'>\\\" }\"} l:show()"
            << "sets \"qproperty-text\"";
        QTest::newRow("setProperty")
            << "local l = Label('x') l:setProperty('styleSheet', \"QLabel { qproperty-text: \\\"<img src='%1'>\\\" }\") l:show()"
            << "sets \"qproperty-text\"";
        QTest::newRow("a Qt slot") << "\n"
"local e = LineEdit() local l = Label('kept')\n"
"connect(e, 'textChanged(QString)', l, 'setStyleSheet(QString)')\n"
"l:show()\n"
"e.text = \"QLabel { qproperty-text: \\\"%1\\\" }\"\n"
"assert(l.text == 'kept' and l.styleSheet == '')\n"
"error('the slot set nothing')\n"
"" << "the slot set nothing";
    }

    void styleSheetPropertiesRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        FifoOpenCounter fifo(m_folder.filePath(QStringLiteral("sheet-fifo")));
        QVERIFY(fifo.isValid());
        {
            QScriptState state;
            verifySnippetResult(runSnippet(state, code.contains(QLatin1String("%1")) ? code.arg(fifo.path()) : code),
                                error);
            // Shown, polished and painted: what Qt would read, it would
            // read by now.
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible())
                    widget->grab();
            QCoreApplication::processEvents();
        }
        QCOMPARE(fifo.opens(), 0);
    }

    // What a style sheet may do: colour and size, name the program's own
    // pictures (also through escapes that spell them), and mention
    // properties nowhere.
    void styleSheetsThatColourAndSizePass()
    {
        QScriptState state;
        verifySnippetResult(runSnippet(state, QStringLiteral("\n"
"l = Label('text')\n"
"l.styleSheet = [[QLabel { color: red; font-size: 14px; padding: 2px; background-image: url(:/nothing.png) }\n"
"  QLabel:hover { color: \\62lue } /* a comment */ QPushButton { image: url( \"\\3a/nothing.png\" ) }]]\n"
"l:show()\n"
"assert(l.text == 'text')\n"
"")),
                            QString());
        auto *label = qobject_cast<QLabel *>(luaGlobalObject(state, "l"));
        QVERIFY(label);
        QVERIFY(!label->grab().isNull());
        QCOMPARE(label->text(), QStringLiteral("text"));
    }


    // Once a script has run, Qt's own documents for a label's text (a
    // label's, a tool tip's, a message box's, a progress dialog's, a
    // wizard's title, Markdown) ask the program for every resource: texts
    // no check saw, naming the FIFO every way Qt reads a name, open
    // nothing when laid out and painted; a data: picture and the program's
    // own still show. A rich "what's this" is shown as the text it reads.
    void qtDocumentsAskTheProgram()
    {
        OutsideFifo fifo;
        QVERIFY(fifo.isValid());
        QScriptState state;
        verifySnippetResult(runSnippet(state, QStringLiteral("l = Label('x')")), QString());
        const QString pipe = fifo.path();
        const QString sheet = dataUrl("text/css", QStringLiteral("@import url(%1);").arg(pipe).toUtf8());
        const QStringList texts = {
            QStringLiteral("<img src=\"%1\">").arg(pipe),
            QStringLiteral("<b>x</b><img src=\"file://%1\" width=4 height=4>").arg(pipe),
            QStringLiteral("<style>@import url(\"%1\");</style><p>x</p>").arg(sheet),
            QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><p>x</p>").arg(pipe),
            QStringLiteral("<p style=\"background-image: url(%1)\">x</p>").arg(pipe),
            QStringLiteral("<table background=\"%1\"><tr><td>x</td></tr></table>").arg(pipe),
        };
        for (const QString &text : texts) {
            QLabel label(text);
            label.show();
            label.grab();
            QLabel later(QStringLiteral("plain"));
            later.setText(text);
            later.setTextFormat(Qt::RichText);
            QVERIFY(later.sizeHint().isValid());
            QToolTip::showText(QPoint(20, 20), text);
            QToolTip::hideText();
            QMessageBox box;
            box.setText(text);
            box.setInformativeText(text);
            box.show();
            box.grab();
            QProgressDialog progress;
            progress.setLabelText(text);
            progress.show();
            progress.grab();
            QWizard wizard;
            auto *page = new QWizardPage;
            page->setTitle(text);
            page->setSubTitle(text);
            wizard.addPage(page);
            wizard.show();
            wizard.grab();
        }
        QLabel markdown;
        markdown.setTextFormat(Qt::MarkdownText);
        markdown.setText(QStringLiteral("![p](%1)\n\n<img src=\"%1\">\n").arg(pipe));
        markdown.grab();
        QCOMPARE(fifo.opens(), 0);

        QLabel inlinePicture(QStringLiteral("<img src=\"%1\">").arg(pngDataUrl(70, 50)));
        QVERIFY(inlinePicture.sizeHint().width() >= 70);
        const QSize own = QImage(QStringLiteral(":/imgs/Imgs/ok.png")).size();
        QVERIFY(!own.isEmpty());
        for (const char *name : {":/imgs/Imgs/ok.png", "qrc:/imgs/Imgs/ok.png"})
            QCOMPARE(luaInlineResource(QTextDocument::ImageResource, QUrl(QLatin1String(name))).value<QImage>().size(),
                     own);

        // "What's this", asked of a widget, of an item and by Shift+F1.
        const QString rich = QStringLiteral("<img src=\"%1\"><b>bold &lt;x&gt;</b>").arg(pipe);
        const QString shown = luaShownWhatsThis(rich);
        QVERIFY2(shown.contains(QLatin1String("bold &lt;x&gt;")) && !shown.contains(QLatin1String("img")),
                 qPrintable(shown));
        QCOMPARE(luaShownWhatsThis(QStringLiteral("plain")), QStringLiteral("plain"));
        QListWidget list;
        list.setWhatsThis(rich);
        auto *item = new QListWidgetItem(QStringLiteral("item"), &list);
        item->setData(Qt::WhatsThisRole, rich);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QPoint itemAt = list.visualItemRect(item).center();
        QHelpEvent onItem(QEvent::WhatsThis, itemAt, list.viewport()->mapToGlobal(itemAt));
        QApplication::sendEvent(list.viewport(), &onItem);
        QWhatsThis::hideText();
        QHelpEvent onWidget(QEvent::WhatsThis, QPoint(1, 1), list.mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(&list, &onWidget);
        QWhatsThis::hideText();
        QTest::keyClick(&list, Qt::Key_F1, Qt::ShiftModifier);
        QWhatsThis::hideText();
        QCOMPARE(fifo.opens(), 0);
    }

    // The tool script error box shows the script's message as it is, as
    // plain text: laid out as rich text, Qt would read what it names.
    void errorBoxShowsPlainText()
    {
        QDialogPrompt prompt;
        QString shownText;
        int shownFormat = -1;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible()) {
                    shownText = box->text();
                    shownFormat = int(box->textFormat());
                    box->accept();
                }
            }
        });
        closer.start();
        QString message;
        const bool ran = QScriptRunner::run(
            QStringLiteral("Tool script error"),
            [](QScriptState &state) { state.runString(QStringLiteral("error('<img src=\"/dev/zero\">')")); }, &message);
        closer.stop();
        QVERIFY(!ran);
        QCOMPARE(shownFormat, int(Qt::PlainText));
        QVERIFY2(shownText.contains(QLatin1String("<img src=\"/dev/zero\">")), qPrintable(shownText));
    }
};

QTEST_MAIN(TestScriptResources)
#include "tst_scriptresources.moc"
