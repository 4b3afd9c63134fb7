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
#include "values/qluatextresources.h"
#include "values/qluawindowcost.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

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
