// The Lua highlighter: its lexer's formats, brackets and long brackets, and
// the name table of "syntax_lua.xml".

#include "scriptedprompt.h"
#include "testpaths.h"

#include "editor/codeeditorinstall.h"
#include "enginetext/createsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "lua/qluasyntaxprocessor.h"
#include "qmodelstartup.h"
#include "text/qluasyntaxproperties.h"
#include "text/qsyntaxformats.h"
#include "text/qtexteditorblockdata.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

namespace {

// One letter per character: the format a character was given.
//   k keyword, n number, s string, c comment, t trigger (function),
//   o controller (class), . none.
QString formatMap(const QTextBlock &block)
{
    const QSyntaxFormats &formats = *QSyntaxFormats::instance();
    QString map(block.length() - 1, QLatin1Char('.'));
    const struct { QSyntaxFormats::Format format; char letter; } known[] = {
        {QSyntaxFormats::Keyword, 'k'}, {QSyntaxFormats::Number, 'n'}, {QSyntaxFormats::String, 's'},
        {QSyntaxFormats::Comment, 'c'}, {QSyntaxFormats::Trigger, 't'}, {QSyntaxFormats::Controller, 'o'}};
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        char letter = '?';
        for (const auto &k : known) {
            if (range.format == formats[k.format])
                letter = k.letter;
        }
        for (int i = range.start; i < range.start + range.length && i < map.size(); ++i)
            map[i] = QLatin1Char(letter);
    }
    return map;
}

} // namespace

class TestLuaSyntax : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QModelStartup> m_model;
    ScriptedPrompt m_prompt;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QUserPrompt::setInstance(&m_prompt);
        m_model = std::make_unique<QModelStartup>(QStringLiteral(ZANDREL_DATA_DIR));
        installCodeEditor();
        // Distinct colours, so that the formats can be told apart.
        QMap<QString, QColorsetEntry> colors;
        const char *names[] = {"comment", "number", "string", "keyword", "block",
                               "controller", "trigger", "const", "value"};
        int shade = 20;
        for (const char *name : names) {
            colors.insert(QLatin1String(name), QColorsetEntry{QColor(shade, 0, 0), false, false});
            shade += 20;
        }
        QSyntaxFormats::instance()->setColors(colors);
    }

    void cleanupTestCase()
    {
        m_model.reset();
        QUserPrompt::setInstance(nullptr);
    }

    void shippedNames()
    {
        QLuaSyntaxProperties *names = luaSyntaxProperties();
        QVERIFY(names);
        QVERIFY(names->functions.contains(QStringLiteral("print")));
        QVERIFY(names->functions.contains(QStringLiteral("gsub")));
        QVERIFY(names->classes.contains(QStringLiteral("string")));
        QVERIFY(names->classes.contains(QStringLiteral("coroutine")));
        // Reserved words are the lexer's own, not names to colour.
        QVERIFY(!names->functions.contains(QStringLiteral("local")));
    }

    void tableFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("lua.xml"));
        QVERIFY(writeAll(path, "<syntax><a><function name=\"f\"/><class name=\"C\"/></a>"
                               "<function name=\"f\"/><other name=\"x\"/></syntax>"));
        QLuaSyntaxProperties table;
        QVERIFY(table.load(path));
        QCOMPARE(table.functions, (QStringList{"f", "f"}));
        QCOMPARE(table.classes, QStringList{"C"});
        QLuaSyntaxProperties none;
        QVERIFY(!none.load(m_dir.filePath(QStringLiteral("missing.xml"))));
        QVERIFY(writeAll(path, "<names><function name=\"f\"/></names>"));
        QVERIFY(!none.load(path));
        QVERIFY(none.functions.isEmpty());
    }

    void highlighting_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("formats");
        QTest::newRow("keywords, number, comment")
            << "local x = 10 -- note" << "kkkkk.....nn.ccccccc";
        QTest::newRow("leveled long string")
            << "s = [==[a]]b]==] .. t" << "....ssssssssssss.....";
        QTest::newRow("plain long string") << "x = [[text]]" << "....ssssssss";
        QTest::newRow("long comment ends at ]]") << "--[[ a ]] y = 1" << "ccccccccc.....n";
        QTest::newRow("escaped quote") << "a = \"x\\\"y\" b" << "....ssssss..";
        QTest::newRow("open quote stays plain") << "a = 'abc" << "........";
        QTest::newRow("case matters") << "And END end" << "........kkk";
        QTest::newRow("goto is reserved") << "goto done" << "kkkk.....";
        QTest::newRow("function and class names") << "print(string.len(s))" << "ttttt.oooooo.ttt....";
        QTest::newRow("numbers") << "y = 3.25 + 0x1F + 1e3" << "....nnnn...nnnn...nnn";
    }

    void highlighting()
    {
        QFETCH(QString, line);
        QFETCH(QString, formats);
        QTextDocument document;
        document.setPlainText(line);
        std::unique_ptr<QSyntaxProcessor> processor(createSyntaxProcessor(2, &document));
        QVERIFY(dynamic_cast<QLuaSyntaxProcessor *>(processor.get()));
        processor->rehighlight();
        QCOMPARE(formatMap(document.firstBlock()), formats);
        const auto *data = static_cast<const QTextEditorBlockData *>(document.firstBlock().userData());
        QVERIFY(data);
        QVERIFY(data->diagnostics().isEmpty());
        QCOMPARE(data->foldingIndent, 0);
    }

    void longBracketsSpanLines()
    {
        QTextDocument document;
        // Edits reach highlighters only through a document's layout.
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(QStringLiteral("--[[ first\nsecond ( line\nend ]] x = 1\ns = [==[\n]]\n]==] y\nz"));
        QLuaSyntaxProcessor processor(&document, luaSyntaxProperties());
        processor.rehighlight();
        const QStringList expected = {"cccccccccc", "ccccccccccccc", "cccccc.....n", "....ssss", "ss",
                                      "ssss..", "."};
        int i = 0;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next(), ++i)
            QCOMPARE(formatMap(b), expected.at(i));
        // Brackets inside a comment are not brackets.
        const auto *second = static_cast<const QTextEditorBlockData *>(document.findBlockByNumber(1).userData());
        QVERIFY(second->parentheses().isEmpty());

        // Closing the comment on the first line ends it there.
        QTextCursor cursor(document.firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral(" ]]"));
        QCOMPARE(formatMap(document.findBlockByNumber(1)), QStringLiteral("............."));
    }

    void brackets()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("t = { f(a[1]) } -- (x)"));
        QLuaSyntaxProcessor processor(&document, luaSyntaxProperties());
        processor.rehighlight();
        const auto *data = static_cast<const QTextEditorBlockData *>(document.firstBlock().userData());
        QStringList seen;
        for (const Parenthesis &p : data->parentheses())
            seen.append(QStringLiteral("%1%2@%3").arg(p.type).arg(p.character).arg(p.position));
        QCOMPARE(seen, (QStringList{"0{@4", "0(@7", "0[@9", "1]@11", "1)@12", "1}@14"}));
    }
};

QTEST_MAIN(TestLuaSyntax)
#include "tst_luasyntax.moc"
