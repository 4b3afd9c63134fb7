// The code editor widget: margin, folding, bracket matching, block ranges,
// tool tips, completion lists and painting, offscreen.

#include "foldingtestprocessor.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include "appearance/qcolorsetmanager.h"
#include "editor/codeeditorinstall.h"
#include "editor/qparenthesesmatcher.h"
#include "editor/qtextdoclayout.h"
#include "editor/qtexteditor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qmodelstartup.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"
#include "text/qsyntaxformats.h"
#include "text/qtexteditorblockdata.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

#include <memory>

namespace {

// The last literal has no line break, so setPlainText() makes exactly eight blocks, numbered as in
// the comments on the right. Block 7 is therefore both the end of controller b and the end of the
// document, which several expected lists depend on. Adding or removing a line here shifts the
// block numbers used in the tests built on this text.
const char *const statesText =
    "[Statedef 100]\n"           // 0
    "type = S\n"                 // 1
    "[State 100, a]\n"           // 2
    "type = Null\n"              // 3
    "trigger1 = 1\n"             // 4
    "[State 100, b]\n"           // 5
    "type = Null\n"              // 6
    "trigger1 = (1 + (2))";      // 7

// A document as the model makes it, with the code editor's layout and the
// stand-in processor.
struct Fixture
{
    // Builds the parts in dependency order and shows the editor at a known size, so that a test
    // can ask for rectangles, folds and painting straight after construction.
    explicit Fixture(const QString &text)
    {
        // The layout must be in place before setDocument() below: QPlainTextEdit refuses a
        // document whose layout is not a plain text layout. The document takes ownership of the
        // new layout, so nothing deletes it here.
        document.setDocumentLayout(new QTextDocLayout(&document));
        document.setPlainText(text);
        // Made after the text is in place, so the processor starts on a filled document. The tests
        // read folds and block data right after the constructor, without running events in
        // between.
        processor = std::make_unique<FoldingTestProcessor>(&document);
        editor.resize(640, 400);
        editor.setDocument(&document);
        editor.show();
    }

    // Looks the block up anew on each call, so the number refers to the document as it stands
    // after earlier edits. A number out of range gives an invalid block.
    QTextBlock block(int n) const { return document.findBlockByNumber(n); }
    // Numbers of the hidden blocks, found by walking the document from its start. The result is in
    // ascending order and can be compared directly with a literal list; an empty list means that
    // nothing is folded away.
    QList<int> hidden() const
    {
        QList<int> numbers;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            if (!b.isVisible())
                numbers.append(b.blockNumber());
        }
        return numbers;
    }

    // The order of these three fields matters. Members are destroyed in reverse, so the editor
    // goes first, then the processor, and the document they both point to goes last.
    QTextDocument document;
    std::unique_ptr<FoldingTestProcessor> processor;
    QTextEditor editor;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() before the
// rest and cleanupTestCase() after them; a slot ending in _data supplies the rows for the slot it
// is named after. Most tests build their own document and editor, so an edit or fold in one does
// not reach the next. Shared between them are the model, the prompt, the temporary folder and the
// global colours in QSyntaxFormats, which some tests replace. The timer handlers are often called
// directly, so that a test need not wait.
class TestCodeEditor : public QObject
{
    Q_OBJECT
private:
    // Lives from initTestCase() to cleanupTestCase(), so the tests run with one started model
    // between them.
    std::unique_ptr<QModelStartup> m_model;
    // Takes the place of the user prompt and records what would have been shown. Tests read its
    // list of messages; one that counts them must clear the list first, as completionFile() does.
    ScriptedPrompt m_prompt;
    // Holds the XML files that completionFile() writes. The folder and its contents are removed
    // when the test object is destroyed.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase() stops Qt Test from running the test functions, so a
        // missing temporary folder is reported once here and not as a string of file errors later.
        QVERIFY(m_dir.isValid());
        // Installed before the model is constructed, so it is already the prompt in use while the
        // model starts up.
        QUserPrompt::setInstance(&m_prompt);
        m_model = std::make_unique<QModelStartup>(QStringLiteral(ZANDREL_DATA_DIR));
        installCodeEditor();
    }

    void cleanupTestCase()
    {
        // Undone in the reverse order of the setup: the model goes while the prompt is still
        // installed, and then the global pointer is cleared before m_prompt, a member of this
        // object, is destroyed.
        m_model.reset();
        QUserPrompt::setInstance(nullptr);
    }

    // Starts at 99 lines, the largest count with two digits, and adds one line to reach 100. The
    // margin must then grow by exactly the width of one digit.
    void marginWidthFollowsTheDigits()
    {
        QStringList lines;
        for (int i = 0; i < 99; ++i)
            lines.append(QStringLiteral("x"));
        Fixture f(lines.join(QLatin1Char('\n')));
        const QFontMetrics metrics(f.editor.extraArea()->font());
        const int nine = metrics.horizontalAdvance(QLatin1Char('9'));
        const int fold = QTextEditor::foldBoxWidth(metrics);
        // The width is the number of digits times the width of a 9, plus a fixed 6 pixels, plus
        // the fold box. The check on the viewport then shows that the text area starts exactly
        // where the margin ends.
        QCOMPARE(f.editor.extraAreaWidth(), 2 * nine + 6 + fold);
        QCOMPARE(f.editor.viewport()->x(), f.editor.extraAreaWidth());

        // The edit goes through a cursor on the document and not through the editor, and no events
        // are run before the checks. So the editor has to follow changes of the document itself
        // and move its viewport at once.
        QTextCursor end(&f.document);
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("\ny"));
        QCOMPARE(f.document.blockCount(), 100);
        QCOMPARE(f.editor.extraAreaWidth(), 3 * nine + 6 + fold);
        QCOMPARE(f.editor.viewport()->x(), f.editor.extraAreaWidth());

        // The box is always odd: 15 for a spacing of 14, 17 for 15.
        QCOMPARE(fold % 2, 1);
        // The two switches are plain fields read when the width is asked for, so no refresh is
        // needed. With both columns gone, the fixed 6 pixels are what remains of the sum.
        f.editor.lineNumbersVisible = false;
        f.editor.codeFoldingVisible = false;
        QCOMPARE(f.editor.extraAreaWidth(), 6);
    }

    void marginNumbersKeepTheApplicationFont()
    {
        Fixture f(QStringLiteral("a\nb\nc"));
        QFont big(QStringLiteral("Courier"), 20);
        big.setFixedPitch(true);
        // Qt hands a widget's font down to child widgets that have not set their own. A 20 point
        // font makes it plain if the margin picks up the editor's font after all.
        f.editor.setFont(big);
        // The text takes the editor's font; the margin's numbers do not,
        // and its width is measured in the font they are drawn in.
        const QFont margin = f.editor.extraArea()->font();
        QCOMPARE(margin.pointSize(), QApplication::font().pointSize());
        QCOMPARE(margin.family(), QApplication::font().family());
        const QFontMetrics metrics(QApplication::font());
        // The text has three lines, yet room for two digits is expected: two is the least the
        // margin keeps, so its width stays the same from 1 to 99 lines.
        QCOMPARE(f.editor.extraAreaWidth(),
                 2 * metrics.horizontalAdvance(QLatin1Char('9')) + 6 + QTextEditor::foldBoxWidth(metrics));
    }

    void foldingHidesTheRangeAndKeepsInnerFolds()
    {
        Fixture f(QString::fromLatin1(statesText));
        QVERIFY(QTextDocLayout::canFold(f.block(0)));
        QVERIFY(QTextDocLayout::canFold(f.block(2)));
        QVERIFY(!QTextDocLayout::canFold(f.block(3)));

        // The cursor inside a range folded from the margin moves up to its header.
        f.editor.setTextCursor(QTextCursor(f.block(4)));
        f.editor.toggleBlockVisible(f.block(2));
        f.editor.moveCursorVisible(false);
        QCOMPARE(f.hidden(), (QList<int>{3, 4}));
        QVERIFY(QTextDocLayout::isFolded(f.block(2)));
        QCOMPARE(f.editor.textCursor().blockNumber(), 2);
        // Hiding a block is not enough: its line count must drop to 0 as well, because the layout
        // adds up line counts to get the document's height and the scroll range.
        QCOMPARE(f.block(3).lineCount(), 0);

        // The outer range runs to the end of the text: its last line stays.
        f.editor.toggleBlockVisible(f.block(0));
        QCOMPARE(f.hidden(), (QList<int>{1, 2, 3, 4, 5, 6}));
        QVERIFY(f.block(7).isVisible());

        // Opening the outer range leaves the inner one folded.
        f.editor.toggleBlockVisible(f.block(0));
        QCOMPARE(f.hidden(), (QList<int>{3, 4}));
        QVERIFY(QTextDocLayout::isFolded(f.block(2)));
        QVERIFY(!QTextDocLayout::isFolded(f.block(0)));

        // A line that cannot fold, and the last line, change nothing.
        f.editor.toggleBlockVisible(f.block(7));
        f.editor.toggleBlockVisible(f.block(3));
        QCOMPARE(f.hidden(), (QList<int>{3, 4}));
    }

    // With the program's own processor, a state definition written without
    // blank lines folds over all of its controllers, and each controller
    // over its own lines.
    void statedefFoldsOverItsControllers()
    {
        QColorsetManager sets(QStringLiteral(ZANDREL_DATA_DIR "/colorsets"));
        // The set is loaded for the screenshots; the fold checks do not use the colours. A missing
        // colour file stops the test here, before any picture is made with wrong colours.
        QVERIFY(sets.load(QStringLiteral("Classic")));
        QTextDocument document;
        document.setDocumentLayout(new QTextDocLayout(&document));
        document.setPlainText(QString::fromLatin1(statesText) + QStringLiteral("\n[Statedef 101]\ntype = S"));
        // The cast goes from the general properties pointer to the type this processor takes. The
        // processor is declared after the document, so it is destroyed first.
        QMugenSyntaxProcessor processor(&document, dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()),
                                        true);
        // The processor was attached after the text was set, so work it has posted for later is
        // run here, before the folds are read.
        QCoreApplication::processEvents();
        QTextEditor editor;
        editor.resize(640, 300);
        editor.setDocument(&document);
        editor.setFont(QSyntaxFormats::instance()->font());
        editor.applyColors(sets.colors());
        editor.show();
        // The same walk as Fixture::hidden(), needed again because this test uses the real
        // processor in place of the fixture's one.
        const auto hidden = [&document]() {
            QList<int> numbers;
            for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
                if (!b.isVisible())
                    numbers.append(b.blockNumber());
            }
            return numbers;
        };
        editor.toggleBlockVisible(document.findBlockByNumber(2));
        QCOMPARE(hidden(), QList<int>({3, 4}));
        QVERIFY(editor.grab().toImage().save(screenshotFolder() + QStringLiteral("/codeeditor_glued_states.png")));
        // Opens the controller again before the outer fold, so the second part starts from a fully
        // open text and its list comes from the state definition's fold alone.
        editor.toggleBlockVisible(document.findBlockByNumber(2));
        editor.toggleBlockVisible(document.findBlockByNumber(0));
        QCOMPARE(hidden(), QList<int>({1, 2, 3, 4, 5, 6, 7}));
        QVERIFY(editor.grab().toImage().save(screenshotFolder() + QStringLiteral("/codeeditor_glued_statedef.png")));
    }

    void navigationUnfoldsAndClamps()
    {
        Fixture f(QString::fromLatin1(statesText));
        f.editor.toggleBlockVisible(f.block(2));
        f.editor.toggleBlockVisible(f.block(0));
        QCOMPARE(f.hidden(), (QList<int>{1, 2, 3, 4, 5, 6}));

        // Landing inside nested folds opens every range around the line.
        f.editor.showLine(4);
        QCOMPARE(f.editor.textCursor().blockNumber(), 4);
        QVERIFY(f.block(4).isVisible());
        QVERIFY(f.hidden().isEmpty());

        f.editor.showLine(1000);
        QCOMPARE(f.editor.textCursor().blockNumber(), 7);
        f.editor.showLine(-3);
        QCOMPARE(f.editor.textCursor().blockNumber(), 0);

        // A cursor put into a folded range by a search or an undo opens it too.
        f.editor.toggleBlockVisible(f.block(5));
        QCOMPARE(f.hidden(), (QList<int>{6}));
        QTextCursor found(f.block(6));
        found.movePosition(QTextCursor::EndOfBlock);
        // Setting the cursor is enough to open the range. This differs from the earlier test,
        // where the cursor was already inside the range when it was folded.
        f.editor.setTextCursor(found);
        QVERIFY(f.hidden().isEmpty());

        // A position can be older than the text it is applied to. Block and column are limited
        // separately: 99 becomes the last block, 7, and column 500 becomes the end of that block
        // and does not run past it.
        QTextEditor::ViewPosition position;
        position.block = 99;
        position.column = 500;
        f.editor.setViewPosition(position);
        QCOMPARE(f.editor.textCursor().blockNumber(), 7);
        QVERIFY(f.editor.textCursor().atBlockEnd());
    }

    void lastLineNeverStaysHidden()
    {
        Fixture f(QString::fromLatin1(statesText));
        f.editor.toggleBlockVisible(f.block(2));
        QCOMPARE(f.hidden(), (QList<int>{3, 4}));
        // Removing the lines after the fold makes a hidden line the last one.
        QTextCursor cut(f.block(5));
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        cut.deletePreviousChar();
        QCOMPARE(f.document.blockCount(), 5);
        QVERIFY(f.document.lastBlock().isVisible());
        // The line must also have its rows back. A block marked visible with a line count of 0
        // would still take up no space in the layout.
        QVERIFY(f.document.lastBlock().lineCount() > 0);
    }

    void bracketMatching()
    {
        Fixture f(QStringLiteral("[Statedef 1]\nx = (1)(2)\ny = (\n1\n)"));
        QTextCursor between(f.block(1));
        // In "x = (1)(2)" the brackets stand at columns 4, 6, 7 and 9. Column 7 has a closing
        // bracket before it and an opening one after it, so both directions find a match from the
        // same position.
        between.setPosition(f.block(1).position() + 7); // between ")(" 
        f.editor.setTextCursor(between);
        // Called directly in place of waiting for the timer, so the selections can be read on the
        // next line.
        f.editor.parenthesesMatchingTimeOut();
        const QList<QTextEdit::ExtraSelection> both =
            f.editor.extraSelections(QTextEditor::ParenthesesMatchingSelection);
        // A matched pair gives three selections: the whole span, the opening bracket and the
        // closing one. Two pairs make six, and the second pair starts at index 3.
        QCOMPARE(both.size(), 6);
        // Backward span "(1)", then forward span "(2)".
        QCOMPARE(both.at(0).cursor.selectedText(), QStringLiteral("(1)"));
        QCOMPARE(both.at(1).cursor.selectedText(), QStringLiteral("("));
        QCOMPARE(both.at(2).cursor.selectedText(), QStringLiteral(")"));
        QCOMPARE(both.at(3).cursor.selectedText(), QStringLiteral("(2)"));

        // Across lines, forward and backward.
        QTextCursor open(f.block(2));
        // Column 4 of "y = (" is just before the bracket, where the forward search expects to
        // stand. The result 1 means a match was found, and the cursor then selects from the
        // bracket through its partner, two lines further down.
        open.setPosition(f.block(2).position() + 4);
        QCOMPARE(QParenthesesMatcher::matchCursorForward(&open), 1);
        QCOMPARE(open.selectionEnd(), f.block(4).position() + 1);
        QTextCursor close(f.block(4));
        close.setPosition(f.block(4).position() + 1);
        QCOMPARE(QParenthesesMatcher::matchCursorBackward(&close), 1);
        QCOMPARE(close.selectionStart(), f.block(2).position() + 4);

        // No bracket at the cursor, an unmatched one, or a read-only editor: nothing.
        QTextCursor plain(f.block(1));
        QCOMPARE(QParenthesesMatcher::matchCursorForward(&plain), 0);
        f.editor.setTextCursor(plain);
        f.editor.parenthesesMatchingTimeOut();
        QVERIFY(f.editor.extraSelections(QTextEditor::ParenthesesMatchingSelection).isEmpty());
        // Back to the position that gave six selections above. With the cursor there, read-only
        // mode is the one difference, so an empty result can be put down to it.
        f.editor.setTextCursor(between);
        f.editor.setReadOnly(true);
        f.editor.parenthesesMatchingTimeOut();
        QVERIFY(f.editor.extraSelections(QTextEditor::ParenthesesMatchingSelection).isEmpty());
        Fixture lone(QStringLiteral("x = (1"));
        QTextCursor start(lone.block(0));
        // In "x = (1" the bracket is at column 4 and nothing closes it before the end of the
        // document. The search must end there and return 0.
        start.setPosition(4);
        QCOMPARE(QParenthesesMatcher::matchCursorForward(&start), 0);
    }

    void blockRanges()
    {
        Fixture f(QString::fromLatin1(statesText));
        f.editor.highlightBlocks = true;
        f.editor.setTextCursor(QTextCursor(f.block(4)));
        // The handler is called directly, as the timer would, so the ranges for the new cursor
        // position are ready for the checks.
        f.editor.blockHighlightTimeOut();
        QCOMPARE(f.editor.highlightBlocksInfo().open, (QList<int>{0, 2}));
        // The two lists run in opposite directions: the open lines from the outermost range
        // inwards, the close lines from the innermost outwards. Here 0 belongs with 7 and 2 with
        // 4, so the first open line pairs with the last close line.
        QCOMPARE(f.editor.highlightBlocksInfo().close, (QList<int>{4, 7}));
        QCOMPARE(f.editor.highlightBlocksInfo().visualIndent.size(), 2);

        // A header counts as inside the range it opens.
        f.editor.setTextCursor(QTextCursor(f.block(5)));
        f.editor.blockHighlightTimeOut();
        QCOMPARE(f.editor.highlightBlocksInfo().open, (QList<int>{0, 5}));
        QCOMPARE(f.editor.highlightBlocksInfo().close, (QList<int>{7, 7}));

        f.editor.highlightBlocks = false;
        // Changing the field alone does not clear the stored ranges. The refresh reads the switch
        // and drops them.
        f.editor.refreshHighlights();
        QVERIFY(f.editor.highlightBlocksInfo().isEmpty());
    }

    // The rows pin down the shading of nested ranges. At level 0 a base of value 128 gains 40 per
    // channel, while one of value 129 loses 30, stopping at 0. A level equal to the count returns
    // the base itself, and for a light base the level before it is 15 darker. The value of a
    // colour is its largest channel, hence the 128 and 129 in red alone.
    void blendColors_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("count");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("value 128 lightens") << QColor(128, 0, 0) << 0 << 3 << QColor(168, 40, 40);
        QTest::newRow("value 129 darkens") << QColor(129, 0, 0) << 0 << 3 << QColor(99, 0, 0);
        QTest::newRow("innermost keeps base") << QColor(200, 200, 200) << 3 << 3 << QColor(200, 200, 200);
        QTest::newRow("second shade") << QColor(200, 200, 200) << 2 << 3 << QColor(185, 185, 185);
        QTest::newRow("count 2, level 1") << QColor(200, 200, 200) << 1 << 2 << QColor(185, 185, 185);
        // Level 0 of this base is 200 - 30 = 170 and level 3, one below the count, is 200 - 15 =
        // 185. Level 1 falls between the two, and 177 is their middle with the half dropped.
        QTest::newRow("between") << QColor(200, 200, 200) << 1 << 4 << QColor(177, 177, 177);
    }

    void blendColors()
    {
        QFETCH(QColor, base);
        QFETCH(int, level);
        QFETCH(int, count);
        QFETCH(QColor, expected);
        QCOMPARE(QTextEditor::calcBlendColor(base, level, count), expected);
    }

    void currentLineNeverHidesText()
    {
        Fixture f(QStringLiteral("text"));
        const QColor text = f.editor.palette().color(QPalette::Text);
        f.editor.currentLineColor = text; // a set that paints the line in the text's colour
        f.editor.refreshHighlights();
        const QColor line = f.editor.effectiveLineColor();
        // Lightness runs from 0 to 255. Asking for a difference of more than 100 leaves the exact
        // replacement colour open but makes sure that the text can be told from its line.
        QVERIFY2(qAbs(line.lightness() - text.lightness()) > 100, qPrintable(line.name()));
        const QList<QTextEdit::ExtraSelection> current =
            f.editor.extraSelections(QTextEditor::CurrentLineSelection);
        QCOMPARE(current.size(), 1);
        // The selection has to carry the adjusted colour, not the one in currentLineColor;
        // otherwise the correction would exist in the getter and not on the screen.
        QCOMPARE(current.first().format.background().color(), line);

        // A readable colour is kept as it is.
        f.editor.currentLineColor = QColor(255, 255, 204);
        // No refresh comes before this check: effectiveLineColor() works from the field as it is
        // now. The extra selections, in contrast, are rebuilt by refreshHighlights(), as the lines
        // below need it.
        QCOMPARE(f.editor.effectiveLineColor(), QColor(255, 255, 204));
        f.editor.highlightCurrentLine = false;
        f.editor.refreshHighlights();
        QVERIFY(f.editor.extraSelections(QTextEditor::CurrentLineSelection).isEmpty());
    }

    void diagnosticToolTip()
    {
        Fixture f(QStringLiteral("[State 1]\nvalue = oops"));
        // The cast relies on the processor having attached this type of data to the line. The
        // check for null also covers a processor that attached nothing.
        const auto *data = static_cast<const QTextEditorBlockData *>(f.block(1).userData());
        QVERIFY(data);
        // In "value = oops" the word takes up columns 8 to 11, so 9 lies inside it and 2 lies
        // inside "value", which has no message. A line without data must give an empty text and
        // not a crash.
        QCOMPARE(QParenthesesMatcher::messageAt(data, 9), QStringLiteral("Unknown word \"oops\""));
        QVERIFY(QParenthesesMatcher::messageAt(data, 2).isEmpty());
        QVERIFY(QParenthesesMatcher::messageAt(nullptr, 0).isEmpty());

        QTextCursor at(f.block(1));
        at.setPosition(f.block(1).position() + 9);
        const QPoint pos = f.editor.cursorRect(at).center();
        // A help event carries the position twice: in the coordinates of the widget that receives
        // it, here the viewport, and in those of the screen, where the tip is placed. cursorRect()
        // already answers in viewport coordinates.
        QHelpEvent help(QEvent::ToolTip, pos, f.editor.viewport()->mapToGlobal(pos));
        // sendEvent() delivers the event before it returns, so the tip's text can be read at once.
        QApplication::sendEvent(f.editor.viewport(), &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("Unknown word \"oops\""));
        // The state file test at the end expects a tip with the very same text, so this one is not
        // left standing.
        QToolTip::hideText();
    }

    void completionFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("completer.xml"));
        // The word "before" comes ahead of the first list, and "lost" follows a list that has
        // already been closed. The last model has no prefix, so its words are filed under the
        // empty key.
        QVERIFY(writeAll(path, "<completion><word value=\"before\"/><model prefix=\"type=\"><word value=\"ChangeState\"/></model>"
                               "<group><model prefix=\"=\"><word value=\"Abs\"/><word value=\"Time\"/></model></group>"
                               "<word value=\"lost\"/><model><word value=\"x\"/></model></completion>"));
        QTextEditor editor;
        QVERIFY(editor.loadCompleter(path));
        // The three lists are those for "type=", "=" and the empty key. The group element adds
        // none of its own.
        QCOMPARE(editor.completionModels().size(), 3);
        // Gives an empty list when the key is missing or the model is of another type, so a wrong
        // key shows up as a failed comparison and not as a null pointer.
        auto words = [&](const QString &key) {
            auto *model = qobject_cast<QStringListModel *>(editor.completionModels().value(key));
            return model ? model->stringList() : QStringList();
        };
        // A word belongs to the latest list begun before it, wherever it stands.
        QCOMPARE(words(QStringLiteral("=")), (QStringList{"Abs", "Time", "lost"}));
        QCOMPARE(words(QString()), QStringList{"x"});

        QTextEditor none;
        // A file that cannot be opened and a file with another root element are both refused with
        // false, and the check after them shows that neither leaves a list behind.
        QVERIFY(!none.loadCompleter(m_dir.filePath(QStringLiteral("missing.xml"))));
        const QString other = m_dir.filePath(QStringLiteral("other.xml"));
        QVERIFY(writeAll(other, "<words><model prefix=\"a\"/></words>"));
        QVERIFY(!none.loadCompleter(other));
        QVERIFY(none.completionModels().isEmpty());

        // Broken after the root: what was read stays, and the error is shown.
        m_prompt.shown.clear();
        const QString broken = m_dir.filePath(QStringLiteral("broken.xml"));
        // The file breaks off inside the tag of the second word. By then the root and the first
        // list have been read, so loadCompleter() still returns true and keeps what it has.
        QVERIFY(writeAll(broken, "<completion><model prefix=\"a\"><word value=\"one\"/><word value=\"two\"/ <"));
        QVERIFY(none.loadCompleter(broken));
        QCOMPARE(none.completionModels().size(), 1);
        // Exactly one message is expected, which is why the record was cleared before this load.
        QCOMPARE(m_prompt.shown.size(), 1);
        QCOMPARE(m_prompt.shown.first().title, QStringLiteral("XML Error"));
    }

    void shippedCompletionFile()
    {
        QTextEditor editor;
        QVERIFY(editor.loadCompleter(QStringLiteral(ZANDREL_DATA_DIR "/completer.xml")));
        const auto &models = editor.completionModels();
        QVERIFY(models.contains(QStringLiteral("type=")));
        QVERIFY(models.contains(QStringLiteral("=")));
        // A null string and an empty one are equal as keys, so this finds the list written without
        // a prefix.
        QVERIFY(models.contains(QString()));
        // Each list is in the case-insensitive order the completer searches by.
        for (auto it = models.cbegin(); it != models.cend(); ++it) {
            const QStringList words = qobject_cast<QStringListModel *>(it.value())->stringList();
            QVERIFY(!words.isEmpty());
            // The comparison is strict. Besides a wrong order it also fails on two equal words and
            // on words that differ in case alone.
            for (int i = 1; i < words.size(); ++i)
                QVERIFY2(words.at(i - 1).compare(words.at(i), Qt::CaseInsensitive) < 0,
                         qPrintable(it.key() + QLatin1String(": ") + words.at(i)));
        }
        const QStringList controllers = qobject_cast<QStringListModel *>(models.value("type="))->stringList();
        // A few known words stand for the contents of the shipped lists; the full lists are not
        // repeated here, so words can be added to the file without changing the test.
        QVERIFY(controllers.contains(QStringLiteral("ChangeState")));
        QVERIFY(controllers.contains(QStringLiteral("Zoom")));
        const QStringList triggers = qobject_cast<QStringListModel *>(models.value("="))->stringList();
        QVERIFY(triggers.contains(QStringLiteral("AnimElemTime")));
        // Words of other engines stay out.
        QVERIFY(!triggers.contains(QStringLiteral("explodvar"), Qt::CaseInsensitive));
    }

    void completionKeyOfLongLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        // Long enough to put the start of the line, or the character that decides the key, far
        // from the cursor. A reader that stops after some fixed distance has to prove that it did
        // not stop too early.
        const QString far(3000, QLatin1Char(' '));
        // Null and empty are different answers. Empty is the key of the list offered for the first
        // word of a line, while null means that there is no key at this place.
        const QString null;
        QTest::newRow("key after words") << QString(QStringLiteral("x ").repeated(1500) + "trigger1 =") << "=";
        QTest::newRow("key after blanks") << QString(far + "type =") << "type=";
        QTest::newRow("first word after tabs") << QString(QString(3000, QLatin1Char('\t')) + "Sta") << "";
        QTest::newRow("first word, long") << QString(3000, QLatin1Char('a')) << "";
        // Blanks are dropped when the key is formed, so "abc" and "def" count as one word that
        // starts the line, and the key is empty. In the next row "x=1" stands before them, the
        // joined word is no longer first, and the answer is null.
        QTest::newRow("word joined across blanks") << QString("abc" + far + "def") << "";
        QTest::newRow("word joined across blanks after a key") << QString("x=1 abc" + far + "def") << null;
        // The name is 3000 blanks away from the equals sign and still belongs to the key: "type="
        // and not just "=".
        QTest::newRow("key joined to a word across blanks") << QString("type" + far + "=") << "type=";
        QTest::newRow("long word after a key") << QString("x=1 " + QString(3000, QLatin1Char('b'))) << null;
        QTest::newRow("short line") << QStringLiteral("trigger1 = 1 +") << "+";
    }

    void completionKeyOfLongLines()
    {
        // A long line is read near the cursor, with the answer of reading it all.
        QFETCH(QString, line);
        QFETCH(QString, key);
        QTextEditor editor;
        // The real lists are loaded before the key is asked for, so the answers are those a user
        // gets with the shipped file.
        QVERIFY(editor.loadCompleter(QStringLiteral(ZANDREL_DATA_DIR "/completer.xml")));
        QTextDocument document;
        // The tested line lies between two others, so a reader that goes back past the start of
        // the line would run into "[State 0]". The document is not set in the editor;
        // completionKey() works from the cursor it is given.
        document.setPlainText(QStringLiteral("[State 0]\n") + line + QStringLiteral("\nnext"));
        QTextCursor cursor(document.findBlockByNumber(1));
        cursor.movePosition(QTextCursor::EndOfBlock);
        const QString found = editor.completionKey(cursor);
        QCOMPARE(found, key);
        // QCOMPARE treats a null string and an empty one as equal, so the comparison above cannot
        // tell "no key" from "first word". This line checks the difference.
        QCOMPARE(found.isNull(), key.isNull());
    }

    void insertingACompletion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        // The accepted word starts with the typed "ani", whatever the case, so those three letters
        // stay and only "mElem" is added: "animElem". In the next row "Anim" is shorter than the
        // typed "animel", so nothing can be appended and the word is replaced as a whole.
        QTest::newRow("keeps typed case") << "trigger1 = ani" << "AnimElem" << "trigger1 = animElem";
        QTest::newRow("shorter word replaces") << "trigger1 = animel" << "Anim" << "trigger1 = Anim";
        // "ChangeState" does not begin with "hit", so the typed letters are replaced and do not
        // stay in front of the word.
        QTest::newRow("other word replaces") << "type = hit" << "ChangeState" << "type = ChangeState";
        QTest::newRow("nothing typed") << "type = " << "Null" << "type = Null";
    }

    void insertingACompletion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        Fixture f(typed);
        QTextCursor end(&f.document);
        end.movePosition(QTextCursor::End);
        f.editor.setTextCursor(end);
        QTextCursor under = end;
        under.select(QTextCursor::WordUnderCursor);
        // Sets the prefix from the word at the cursor, since the test goes past the popup and its
        // key handling. Trimming matters for "type = ", where what is selected at the end of the
        // line may be blanks and not a word.
        f.editor.completer()->setCompletionPrefix(under.selectedText().trimmed());
        f.editor.insertCompletion(word);
        QCOMPARE(f.document.toPlainText(), expected);
    }

    void paintingFoldsAndPopups()
    {
        Fixture f(QString::fromLatin1(statesText) + QStringLiteral("\n[Statedef 200]\ntype = S\nx = oops"));
        f.editor.highlightBlocks = true;
        f.editor.setOverwriteMode(true);
        f.editor.toggleBlockVisible(f.block(2));
        f.editor.setTextCursor(QTextCursor(f.block(6)));
        f.editor.blockHighlightTimeOut();
        // One grab paints block shading, the overwrite cursor, a folded marker and a diagnostic
        // together. The check asks no more than that painting completes; the looks are compared in
        // other tests.
        QVERIFY(!f.editor.grab().isNull());

        // Hovering the folded marker shows the hidden lines after 40 ms.
        QRect box;
        QTextBlock folded;
        const QRectF marker = [&] {
            for (int y = 0; y < f.editor.viewport()->height(); y += 2) {
                for (int x = 0; x < f.editor.viewport()->width(); x += 4) {
                    folded = f.editor.foldedBlockAt(QPoint(x, y), &box);
                    if (folded.isValid())
                        return QRectF(box);
                }
            }
            return QRectF();
        }();
        QVERIFY(!marker.isNull());
        QCOMPARE(folded.blockNumber(), 2);
        QTest::mouseMove(f.editor.viewport(), marker.center().toPoint());
        // The popup opens on a timer, so this waits for it. The number is 3, the first hidden
        // line, and not 2, the header on which the marker is drawn.
        QTRY_COMPARE(f.editor.visibleFoldedBlockNumber(), 3);
        const QImage withPopup = f.editor.grab().toImage();
        QVERIFY(withPopup.save(screenshotFolder() + QStringLiteral("/codeeditor_foldpopup.png")));

        // A click on the marker unfolds the range.
        QTest::mouseClick(f.editor.viewport(), Qt::LeftButton, Qt::NoModifier, marker.center().toPoint());
        QVERIFY(f.hidden().isEmpty());
        // Unfolding by a click and closing the popup are separate steps here. After the explicit
        // clear, -1 stands for no popup.
        f.editor.clearVisibleFoldedBlock();
        QCOMPARE(f.editor.visibleFoldedBlockNumber(), -1);
    }

    void foldedMarkersOnTheirRowsWhenScrolled()
    {
        // Folded ranges above and within the view, scrolled down: each
        // marker lies on the row its line is drawn on, and no other row has
        // one (the rows under a fold move up by the hidden lines).
        QString text;
        // Each pass adds eight lines: the state definition at 8n, its first controller at 8n + 2
        // and the second at 8n + 5. The %1 occurs three times in the pattern, and arg() fills in
        // all three.
        for (int n = 0; n < 30; ++n)
            text += QStringLiteral("[Statedef %1]\ntype = S\n[State %1, a]\ntype = Null\ntrigger1 = 1\n"
                                   "[State %1, b]\ntype = Null\ntrigger1 = 1\n").arg(n);
        text += QStringLiteral("; end");
        Fixture f(text);
        // Folds the first state of every statedef, and the second of every
        // third, from the top down.
        for (int n = 0; n < 30; ++n) {
            f.editor.toggleBlockVisible(f.block(8 * n + 2));
            if (n % 3 == 0)
                f.editor.toggleBlockVisible(f.block(8 * n + 5));
        }
        f.editor.verticalScrollBar()->setValue(f.editor.verticalScrollBar()->maximum() / 2);
        // Makes sure that the view really is scrolled past several folds. At the top no hidden
        // lines lie above the view, and a mistake in counting them would go unseen.
        QVERIFY(f.editor.verticalScrollBar()->value() > 20);
        QVERIFY(!f.editor.grab().isNull());

        int checked = 0;
        const int width = f.editor.viewport()->width();
        for (QTextBlock b = f.editor.cursorForPosition(QPoint(0, 0)).block(); b.isValid(); b = b.next()) {
            if (!b.isVisible())
                continue;
            QTextCursor end(b);
            end.movePosition(QTextCursor::EndOfBlock);
            // The rectangle at the end of the line gives the row on which the line is drawn,
            // measured in the viewport, so it can be compared with the place of the marker.
            const QRect row = f.editor.cursorRect(end);
            if (row.top() > f.editor.viewport()->height())
                break;
            QTextBlock found;
            // Searches the whole row at its middle height, as the marker's column depends on the
            // length of the line. The loop ends at the first hit.
            for (int x = 0; x < width && !found.isValid(); x += 2)
                found = f.editor.foldedBlockAt(QPoint(x, row.center().y()));
            // A line counts as folded here when the line after it is hidden, worked out from the
            // document alone and not from the code that places the markers. With -1 for no marker,
            // the comparison catches both a missing marker and one on the wrong row.
            const bool folded = b.next().isValid() && !b.next().isVisible();
            QCOMPARE(found.isValid() ? found.blockNumber() : -1, folded ? b.blockNumber() : -1);
            checked += folded ? 1 : 0;
        }
        // Without this the loop could pass by meeting no folded line in the view.
        QVERIFY(checked >= 3);
    }

    void marginClicksFoldAndSelect()
    {
        Fixture f(QString::fromLatin1(statesText));
        QWidget *margin = f.editor.extraArea();
        const QRect line0 = f.editor.cursorRect(QTextCursor(f.block(0)));
        // The fold boxes are at the right edge of the margin, so 3 pixels in from it is within
        // their column. The height comes from the viewport, as the margin's rows line up with
        // those of the text.
        const QPoint foldPoint(margin->width() - 3, line0.center().y());
        // Hover the fold column, then click the highlighted range's box.
        QTest::mouseMove(margin, foldPoint);
        // The hover shading arrives with a delay, so the test waits for it. The click then falls
        // on a range that is already highlighted, as it would for a user.
        QTRY_VERIFY(!f.editor.highlightBlocksInfo().isEmpty());
        QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, foldPoint);
        QCOMPARE(f.hidden(), (QList<int>{1, 2, 3, 4, 5, 6}));
        // The mouse has not moved between the clicks, so the same box must also open the range it
        // has just closed.
        QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, foldPoint);
        QVERIFY(f.hidden().isEmpty());
        // Leaving the margin returns the shading to the cursor's line, or to
        // none while block ranges are off.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(margin, &leave);
        QTRY_VERIFY(f.editor.highlightBlocksInfo().isEmpty());

        // A press in the number column selects the whole line.
        const QRect line2 = f.editor.cursorRect(QTextCursor(f.block(2)));
        QTest::mousePress(margin, Qt::LeftButton, Qt::NoModifier, QPoint(4, line2.center().y()));
        // The selection includes the line's break, which selectedText() gives as the paragraph
        // separator U+2029 and not as a newline.
        QCOMPARE(f.editor.textCursor().selectedText(), QStringLiteral("[State 100, a]") + QChar(0x2029));
        // Ends the press, so that the margin does not take later mouse movement for a drag.
        QTest::mouseRelease(margin, Qt::LeftButton, Qt::NoModifier, QPoint(4, line2.center().y()));
    }

    // A key inside a wrapped line lays that line out at once, as a fresh
    // layout of its text would be, and the document's height follows when
    // the line wraps once more.
    void editsInsideAWrappedLine()
    {
        Fixture f(QString::fromLatin1(statesText));
        // Painted first, so that the lines in view are laid out and the line count taken below is
        // a settled one.
        f.editor.viewport()->repaint();
        QTextCursor cursor(f.block(4));
        cursor.movePosition(QTextCursor::EndOfBlock);
        f.editor.setTextCursor(cursor);
        QTextDocument &document = f.document;
        const int linesBefore = document.lineCount();
        for (int key = 0; key < 400 && f.block(4).lineCount() < 3; ++key) {
            QTest::keyClick(&f.editor, key % 5 == 4 ? ' ' : 'a');
            const QTextBlock block = f.block(4);
            QTextLayout *layout = block.layout();
            // Nothing has been painted since the key, so the line must have been laid out as part
            // of the edit itself. The next check compares the row count kept by the block with
            // that of its layout.
            QVERIFY(layout->lineCount() > 0);
            QCOMPARE(block.lineCount(), layout->lineCount());
            QList<int> starts;
            for (int i = 0; i < layout->lineCount(); ++i)
                starts.append(layout->lineAt(i).textStart());
            // This layout measures the document's height in lines and not in pixels, so it must
            // equal the line count after each key, also after the one that starts a new row.
            QCOMPARE(document.documentLayout()->documentSize().height(), qreal(document.lineCount()));
            // The same text laid out afresh to the width of the view.
            QTextLayout fresh(block.text(), document.defaultFont());
            // The reference layout needs the same font, text option and width as the editor's. The
            // width is that of the viewport less the document margin on both sides; with another
            // width the rows would break at other places.
            fresh.setTextOption(document.defaultTextOption());
            fresh.beginLayout();
            QList<int> freshStarts;
            for (QTextLine line = fresh.createLine(); line.isValid(); line = fresh.createLine()) {
                line.setLineWidth(f.editor.viewport()->width() - 2 * document.documentMargin());
                freshStarts.append(line.textStart());
            }
            fresh.endLayout();
            // Comparing where each row starts finds a row kept from before the edit, which a
            // comparison of the row count would miss.
            QCOMPARE(starts, freshStarts);
            // And the same when the editor lays it out again from nothing.
            block.layout()->clearLayout();
            // Asking for the bounding rectangle makes the layout build the line again after it was
            // cleared. The layout pointer stays the same through this, so the row count can be
            // read from it.
            document.documentLayout()->blockBoundingRect(block);
            QCOMPARE(layout->lineCount(), int(starts.size()));
        }
        QCOMPARE(f.block(4).lineCount(), 3);
        QCOMPARE(document.lineCount(), linesBefore + 2);
        // Wrapped text never scrolls sideways.
        QCOMPARE(f.editor.horizontalScrollBar()->maximum(), 0);
    }

    // Long lines stay cheap: the code font lays text out without shaping,
    // and a line of many thousand characters keeps its shaped text between
    // layouts, where a short one does not.
    void longLinesStayCheap()
    {
        QVERIFY(QSyntaxFormats::instance()->font().styleStrategy() & QFont::PreferNoShaping);
        // The returned font keeps its family and size, and the style strategy gains the flag
        // against shaping. A font without fixed pitch settings is passed in, so the flag has to
        // come from layoutFont().
        const QFont font = QTextEditor::layoutFont(QFont(QStringLiteral("Monospace"), 13));
        QCOMPARE(font.family(), QStringLiteral("Monospace"));
        QCOMPARE(font.pointSize(), 13);
        QVERIFY(font.styleStrategy() & QFont::PreferNoShaping);

        QString longLine;
        while (longLine.size() <= QTextDocLayout::LongBlockLength)
            longLine += QStringLiteral("name = \"x\" ");
        Fixture f(QStringLiteral("[Info]\n") + longLine + QStringLiteral("\nshort = 1"));
        f.editor.viewport()->repaint();
        QVERIFY(f.block(1).layout()->cacheEnabled());
        QVERIFY(!f.block(2).layout()->cacheEnabled());
        QTextCursor cursor(f.block(1));
        cursor.movePosition(QTextCursor::EndOfBlock);
        f.editor.setTextCursor(cursor);
        QTest::keyClick(&f.editor, 'a');
        // The key lays the line out again, and keeping the shaped text must survive that. The row
        // count after it shows that the line is really laid out, over more than one row.
        QVERIFY(f.block(1).layout()->cacheEnabled());
        QVERIFY(f.block(1).layout()->lineCount() > 1);
    }

    // A view resized while hidden (another editor's page shown over it)
    // gets its resize when it shows again: the text stays laid out when only
    // the height changed, and is laid out again for a new width.
    void aViewShownAgainKeepsItsLayoutUnlessTheWidthChanged()
    {
        QString text;
        for (int i = 0; i < 500; ++i)
            text += QStringLiteral("value%1 = %1\n").arg(i);
        QTextDocument document;
        document.setDocumentLayout(new QTextDocLayout(&document));
        document.setPlainText(text);
        // The editor is a child of a window that stays open, so it can be hidden and shown on its
        // own, as a page in the program is.
        QWidget window;
        window.resize(700, 500);
        QTextEditor editor(&window);
        editor.setGeometry(0, 0, 640, 400);
        editor.setDocument(&document);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A line far from the shown ones and from the end, which a resize
        // itself never lays out.
        const QTextBlock far = document.findBlockByNumber(200);
        document.documentLayout()->blockBoundingRect(far);
        QVERIFY(far.layout()->lineCount() > 0);

        editor.hide();
        // Qt holds back the resize event of a hidden widget and delivers it when the widget is
        // shown. With the width still at 640 the rows cannot break differently, so the layout must
        // survive.
        editor.resize(640, 360);
        editor.show();
        QCOMPARE(editor.height(), 360);
        QVERIFY(far.layout()->lineCount() > 0);

        editor.hide();
        editor.resize(540, 360);
        editor.show();
        QCOMPARE(far.layout()->lineCount(), 0);
    }

    // The engine-language processor gives a line's layout its colours only
    // when a view lays the line out: every shown line shows the colours the
    // processor read, through edits that change them and after scrolling,
    // while a line no view reached keeps them in its data alone.
    void shownLinesCarryTheirColours()
    {
        // Each format gets its own colour, so that two lists of ranges differ as soon as one word
        // is read differently.
        QMap<QString, QColorsetEntry> colors;
        for (int i = 0; i < QSyntaxFormats::FormatCount; ++i)
            colors[QSyntaxFormats::formatName(i)].color = QColor(i * 20, 0, 100);
        QSyntaxFormats::instance()->setColors(colors);
        QString text = QStringLiteral("[Statedef 100]\ntype = S\n");
        for (int i = 0; i < 150; ++i)
            text += QStringLiteral("[State 100, %1]\ntype = ChangeState\ntrigger1 = Time = 0 ; x\nvalue = 1\n").arg(i);
        QTextDocument document;
        document.setDocumentLayout(new QTextDocLayout(&document));
        auto processor = std::make_unique<QMugenSyntaxProcessor>(
            &document, dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()), true);
        document.setPlainText(text);
        QTextEditor editor;
        editor.resize(640, 400);
        editor.setDocument(&document);
        editor.show();
        // Painting is what lays out the lines in view, and with that gives them their colours. The
        // checks below would be too early without it.
        editor.grab();

        // Compares the colours in each line's layout with those the processor keeps for the line,
        // and returns the first line that differs, or -1 if none does. On failure the number shows
        // where to look.
        const auto shownAsRead = [&](int first, int last) {
            for (int n = first; n <= last; ++n) {
                const QTextBlock b = document.findBlockByNumber(n);
                if (b.layout()->formats() != QMugenSyntaxProcessor::lineFormats(b))
                    return n;
            }
            return -1;
        };
        // (The view lays out the last page too, to size its scroll bar.)
        const int middle = document.blockCount() / 2;
        const QTextBlock unseen = document.findBlockByNumber(middle);
        // Rules out a hollow success: if the processor had read no colours, both lists would be
        // empty and the comparison after it would pass.
        QVERIFY(!QMugenSyntaxProcessor::lineFormats(document.firstBlock()).isEmpty());
        QCOMPARE(shownAsRead(0, 10), -1);
        QVERIFY(!QMugenSyntaxProcessor::lineFormats(unseen).isEmpty());
        QVERIFY(unseen.layout()->formats().isEmpty());

        // A key that makes a shown keyword unknown, then a header that moves
        // the shown lines below it into another section.
        const QList<QTextLayout::FormatRange> before = document.findBlockByNumber(3).layout()->formats();
        QTextCursor cursor(document.findBlockByNumber(3));
        // The cursor goes from the start of the line to the end of "type", so the inserted letter
        // makes it "typex".
        cursor.movePosition(QTextCursor::EndOfWord);
        cursor.insertText(QStringLiteral("x"));
        editor.grab();
        QVERIFY(document.findBlockByNumber(3).layout()->formats() != before);
        QCOMPARE(shownAsRead(0, 10), -1);
        cursor.setPosition(document.findBlockByNumber(4).position());
        cursor.insertText(QStringLiteral("[Remap]\n"));
        editor.grab();
        QCOMPARE(shownAsRead(0, 10), -1);
        // After the insertion the cursor stands at the start of the line below the new header.
        // Going back one block with the anchor kept selects the header and its break, so the
        // removal restores the earlier line numbers.
        cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        editor.grab();
        QCOMPARE(shownAsRead(0, 10), -1);

        // The scroll bar counts lines, so this puts the unseen middle line two rows below the top
        // of the view.
        editor.verticalScrollBar()->setValue(middle - 2);
        QVERIFY(editor.grab().toImage().save(screenshotFolder() + QStringLiteral("/codeeditor_coloured_middle.png")));
        QCOMPARE(shownAsRead(middle - 2, middle + 10), -1);
        QVERIFY(!unseen.layout()->formats().isEmpty());

        // A line asked for inside an edit block (its colours go to its layout
        // then) does not keep the edit from the highlighter.
        const QTextBlock edited = document.findBlockByNumber(403);
        // Guards the line number 403 after the edits above. If they had left a line too many or
        // too few, the test would go on with the wrong line.
        QCOMPARE(edited.text(), QStringLiteral("type = ChangeState"));
        const auto errorsOf = [](const QTextBlock &b) {
            return static_cast<const QTextEditorBlockData *>(b.userData())->diagnostics().size();
        };
        QCOMPARE(errorsOf(edited), 0);
        QTextCursor inBlock(edited);
        // Within an edit block the document holds back its report of the change until the end. The
        // highlighter therefore has not seen the inserted letter when another line is laid out
        // below.
        inBlock.beginEditBlock();
        inBlock.movePosition(QTextCursor::EndOfWord);
        inBlock.insertText(QStringLiteral("x"));
        QVERIFY(document.findBlockByNumber(451).layout()->formats().isEmpty());
        document.documentLayout()->blockBoundingRect(document.findBlockByNumber(451));
        QVERIFY(!document.findBlockByNumber(451).layout()->formats().isEmpty());
        inBlock.endEditBlock();
        QVERIFY(errorsOf(edited) > 0);

        // Without its processor a line has no colours, kept or laid out.
        processor.reset();
        // The middle line was laid out with colours earlier on, so both places had something to
        // lose when the processor went. The document stays in use without it.
        QVERIFY(QMugenSyntaxProcessor::lineFormats(unseen).isEmpty());
        QVERIFY(unseen.layout()->formats().isEmpty());
    }

    // A long line of a text shown unwrapped keeps its colours out of its
    // layout, where every range would cost the line's layout a run of its
    // own: in a font of fixed pitch only one range of each face goes there,
    // yet the line looks as the toolkit draws a shorter line with the same
    // start, colours and the height of its bold and italic faces included.
    void rightToLeftTextAnywhereInALine_data()
    {
        // The position is -1 for rows with no special character. Such a row checks that plain
        // text, or an empty text, gives no false alarm.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("character");
        QTest::addColumn<bool>("found");
        QTest::newRow("latin only") << 100 << -1 << 0 << false;
        QTest::newRow("empty") << 0 << -1 << 0 << false;
        QTest::newRow("hebrew first") << 100 << 0 << 0x05d0 << true;
        // Columns 31 and 32 are on either side of a multiple of 32, and 98 is among the last four
        // characters of a text of 100, after 96. An error at the edge of a group or in the
        // remainder would show in one of these rows.
        QTest::newRow("arabic ending a run") << 100 << 31 << 0x0627 << true;
        QTest::newRow("arabic starting a run") << 100 << 32 << 0x0627 << true;
        QTest::newRow("in the short tail") << 100 << 98 << 0x05d0 << true;
        QTest::newRow("short line") << 5 << 4 << 0x05d0 << true;
        // The character here is a direction mark and not a letter; it still changes the order of
        // the text, so it has to be found. The two rows after it bound the range from both sides:
        // U+0915 lies above the Hebrew and Arabic blocks, U+058F directly below the Hebrew one.
        QTest::newRow("isolate mark") << 100 << 40 << 0x2067 << true;
        QTest::newRow("devanagari is left to right") << 100 << 40 << 0x0915 << false;
        QTest::newRow("armenian sign just below") << 100 << 70 << 0x058f << false;
    }

    void rightToLeftTextAnywhereInALine()
    {
        QFETCH(int, size);
        QFETCH(int, at);
        QFETCH(int, character);
        QFETCH(bool, found);
        QString text(size, QLatin1Char('x'));
        // The position must lie inside the text, which holds for the rows above. The rest of the
        // text is plain Latin, so the answer depends on this one character.
        if (at >= 0)
            text[at] = QChar(character);
        QCOMPARE(hasRightToLeft(text), found);
    }

    void longLinesAreDrawnWithTheirColoursKeptApart()
    {
        QMap<QString, QColorsetEntry> colors;
        // By the remainder of i / 3 a format is bold, italic or plain, so the line mixes three
        // faces. That matters because the height of a row depends on the faces in it, not just on
        // the colours.
        for (int i = 0; i < QSyntaxFormats::FormatCount; ++i) {
            QColorsetEntry &entry = colors[QSyntaxFormats::formatName(i)];
            entry.color = QColor(40 + i * 25, 150 - i * 10, i % 2 ? 200 : 0);
            entry.bold = i % 3 == 0;
            entry.italic = i % 3 == 1;
        }
        QSyntaxFormats::instance()->setColors(colors);
        const QString unit = QStringLiteral("var(1) = 1 && time > 2 && command = \"x\" && ");
        // Fills a document and an editor supplied by the caller, as Qt objects cannot be copied or
        // returned. The processor is returned and must be kept: when it is destroyed, the colours
        // go with it.
        const auto view = [&](QTextDocument &document, QTextEditor &editor, int length) {
            QString line = QStringLiteral("trigger1 = ");
            // Adds whole units while the line stays below the wanted length. The long and the
            // short line thus begin with the same text, and the part in view can be compared pixel
            // by pixel.
            while (line.size() + unit.size() < length)
                line += unit;
            // As the model makes a text's document.
            document.setDocumentLayout(new QTextDocLayout(&document));
            document.setDefaultFont(QSyntaxFormats::instance()->font());
            auto processor = std::make_unique<QMugenSyntaxProcessor>(
                &document, dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()), true);
            document.setPlainText(QStringLiteral("[Statedef 200]\n\n[State 200, 1]\ntype = Null\n") + line
                                  + QStringLiteral("1 ; done\nignorehitpause = 1\n"));
            // As the program shows every text.
            editor.setLineWrapMode(QPlainTextEdit::NoWrap);
            editor.setFont(QSyntaxFormats::instance()->font());
            editor.resize(640, 200);
            editor.setDocument(&document);
            editor.show();
            return processor;
        };
        QTextDocument longDocument;
        QTextEditor longEditor;
        // The long line has about three times the limit, the short one stays below it. The two
        // views are otherwise built alike, so a difference in the pictures comes from how the long
        // line is drawn.
        const auto longProcessor = view(longDocument, longEditor, 3 * LongLineLength);
        QTextDocument shortDocument;
        QTextEditor shortEditor;
        const auto shortProcessor = view(shortDocument, shortEditor, LongLineLength - 200);
        const QImage shown = longEditor.viewport()->grab().toImage();
        const QImage expected = shortEditor.viewport()->grab().toImage();

        const QTextBlock longLine = longDocument.findBlockByNumber(4);
        const QTextBlock shortLine = shortDocument.findBlockByNumber(4);
        // Confirms that the line is over the limit and has plenty of ranges. Without both the
        // comparison would not reach the special way of drawing.
        QVERIFY(longLine.length() > LongLineLength);
        QVERIFY(QMugenSyntaxProcessor::lineFormats(longLine).size() > 500);
        QVERIFY(!longLine.layout()->formats().isEmpty());
        // At most one bold and one italic range go into the layout, enough to give the row its
        // height. The short line below has its full set of ranges there instead.
        QVERIFY(longLine.layout()->formats().size() <= 2);
        QVERIFY(!shortLine.layout()->formats().isEmpty());
        QCOMPARE(shortLine.layout()->formats(), QMugenSyntaxProcessor::lineFormats(shortLine));
        // The pictures are written before the check that ends the test, so a failure leaves both
        // to look at.
        if (shown != expected) {
            shown.save(screenshotFolder() + QStringLiteral("/codeeditor_colouredlongline_shown.png"));
            expected.save(screenshotFolder() + QStringLiteral("/codeeditor_colouredlongline_expected.png"));
        }
        QVERIFY(shown == expected);

        // A font whose bold face is wider: the ranges that change the font
        // stay in the layout, with nothing but their font, merged where
        // they touch.
        QTextDocument proportional;
        proportional.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        QTextOption unwrapped;
        unwrapped.setWrapMode(QTextOption::NoWrap);
        proportional.setDefaultTextOption(unwrapped);
        // One line of twice the limit, so it counts as long. It has no processor; the ranges are
        // handed to layoutColours() directly.
        proportional.setPlainText(QString(2 * LongLineLength, QLatin1Char('x')));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(Qt::red);
        QTextCharFormat boldBlue = bold;
        boldBlue.setForeground(Qt::blue);
        QTextCharFormat red;
        red.setForeground(Qt::red);
        const QList<QTextLayout::FormatRange> laid
            = layoutColours(proportional.firstBlock(), {{0, 5, red}, {5, 3, bold}, {8, 2, boldBlue}, {20, 4, bold}});
        // The red range from 0 to 5 changes no font and is left out. The bold ones at 5 to 8 and 8
        // to 10 touch and differ in colour alone, so they become one range of length 5; the one at
        // 20 stays separate.
        QCOMPARE(laid.size(), 2);
        QCOMPARE(laid.at(0).start, 5);
        QCOMPARE(laid.at(0).length, 5);
        QCOMPARE(laid.at(1).start, 20);
        QCOMPARE(laid.at(0).format.fontWeight(), int(QFont::Bold));
        QVERIFY(!laid.at(0).format.hasProperty(QTextFormat::ForegroundBrush));
        // Right-to-left text, which the toolkit draws, or wrapped text takes
        // every range.
        QTextCursor(&proportional).insertText(QStringLiteral("\u05d0"));
        // A new cursor on a document stands at position 0, so the Hebrew letter becomes the first
        // character of the line. Now even a range that is colour alone has to go into the layout.
        QCOMPARE(layoutColours(proportional.firstBlock(), {{0, 5, red}}).size(), 1);
        QTextCursor(&proportional).deleteChar();
        // With the letter deleted the line is long, unwrapped and left to right again, and the red
        // range is dropped once more. So the result follows the text as it is now and not what it
        // held before.
        QCOMPARE(layoutColours(proportional.firstBlock(), {{0, 5, red}}).size(), 0);
        unwrapped.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        proportional.setDefaultTextOption(unwrapped);
        QCOMPARE(layoutColours(proportional.firstBlock(), {{0, 5, red}}).size(), 1);
    }

    // An edit inside one line lays out and repaints that line alone, as a
    // bare text edit does, though the highlighter re-colours the line with
    // it: not the whole view, not the margin or the scroll bars. Edits that
    // make or join lines still leave every line laid out in its place.
    void anEditInsideALineRepaintsThatLine_data()
    {
        // The number picks a case of the switch in the test. Where insideLine is false the
        // repainted area is not limited, and the row is checked for its final layout only.
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("insideLine");
        QTest::newRow("letter") << 0 << true;
        QTest::newRow("backspace") << 1 << true;
        QTest::newRow("word replaced") << 2 << true;
        QTest::newRow("line end replaced by a line end") << 3 << false;
        QTest::newRow("new line") << 4 << false;
        QTest::newRow("lines joined") << 5 << false;
    }

    void anEditInsideALineRepaintsThatLine()
    {
        QFETCH(int, edit);
        QFETCH(bool, insideLine);
        QString text = QStringLiteral("[Statedef 100]\ntype = S\n");
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("[State 100, %1]\ntype = ChangeState\ntrigger1 = Time = 0 ; x\nvalue = 1\n").arg(i);
        QTextDocument document;
        document.setDocumentLayout(new QTextDocLayout(&document));
        auto processor = std::make_unique<QMugenSyntaxProcessor>(
            &document, dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()), true);
        document.setPlainText(text);
        QTextEditor editor;
        editor.setLineWrapMode(QPlainTextEdit::NoWrap);
        editor.resize(640, 400);
        editor.setDocument(&document);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const int line = 9;
        QTextCursor cursor(document.findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor.setTextCursor(cursor);
        // The first key goes in before the filter is installed, and its events are run, so that
        // its painting is not counted. It also leaves a letter at the end of the line for the
        // backspace row to remove.
        QTest::keyClick(&editor, 'a');
        QCoreApplication::processEvents();

        // Collects the painted region of each widget. Installed on the application, it sees the
        // events of every object, and it returns false so that they are still handled as usual.
        struct Paints : QObject
        {
            QMap<QObject *, QRegion> regions;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    regions[watched] += static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        } paints;
        qApp->installEventFilter(&paints);
        switch (edit) {
        case 0:
            QTest::keyClick(&editor, 'b');
            break;
        case 1:
            QTest::keyClick(&editor, Qt::Key_Backspace);
            break;
        case 2:
            // Selects the first word of the line, "value", and replaces it in a single edit, so
            // removal and insertion arrive as one change.
            cursor = editor.textCursor();
            cursor.movePosition(QTextCursor::StartOfBlock);
            cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("trigger2"));
            break;
        case 3: {
            // The cursor is after the typed letter at the end of the line. From one before to one
            // after it the selection holds that letter and the line break, and "z" with a new
            // break takes their place: the number of lines stays the same although the edit
            // crosses a line end.
            const int end = editor.textCursor().position();
            cursor = QTextCursor(&document);
            cursor.setPosition(end - 1);
            cursor.setPosition(end + 1, QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("z\n"));
            break;
        }
        case 4:
            QTest::keyClick(&editor, Qt::Key_Return);
            break;
        case 5:
            QTest::keyClick(&editor, Qt::Key_Delete);
            break;
        }
        // Update requests are posted events. They must be delivered while the filter is still
        // installed, or the regions would be empty.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Removed before the grab below, which paints the whole view and would be counted too. The
        // filter is also a local object and must not stay installed once the function ends.
        qApp->removeEventFilter(&paints);

        if (insideLine) {
            const int lineHeight = QFontMetrics(editor.font()).height();
            const QRect viewport = paints.regions.value(editor.viewport()).boundingRect();
            QVERIFY(!viewport.isEmpty());
            // Allows up to three rows, so that the edges of the neighbouring lines may be touched,
            // while a repaint of the whole view, 400 pixels high, still fails. The viewport must
            // also have been painted at all, which the check before it covers.
            QVERIFY2(viewport.height() <= 3 * lineHeight, qPrintable(QString::number(viewport.height())));
            QVERIFY(paints.regions.value(editor.extraArea()).boundingRect().height() <= 3 * lineHeight);
            // Here not even a small region is allowed: the scroll bars, and the editor's own area
            // around them, must not have received a paint event.
            QVERIFY(!paints.regions.contains(editor.verticalScrollBar()));
            QVERIFY(!paints.regions.contains(editor.horizontalScrollBar()));
            QVERIFY(!paints.regions.contains(&editor));
        }
        // Every line in sight is laid out as it would be from nothing, one
        // line each, the document as high as its lines.
        editor.grab();
        // Lines are not wrapped, so there is one row per block. After joined or added lines a
        // leftover or missing row would break this equation.
        QCOMPARE(document.lineCount(), document.blockCount());
        QCOMPARE(document.documentLayout()->documentSize().height(), qreal(document.lineCount()));
        for (QTextBlock b = editor.cursorForPosition(QPoint(0, 0)).block(); b.isValid() && b.blockNumber() < line + 10; b = b.next()) {
            QTextLayout *layout = b.layout();
            QCOMPARE(b.lineCount(), 1);
            QCOMPARE(layout->lineCount(), 1);
            // Notes the length and width of the row as the edit left it, then clears the layout,
            // builds it again and compares. A row that still belonged to the text before the edit
            // would give other numbers.
            const int length = layout->lineAt(0).textLength();
            const qreal width = layout->lineAt(0).naturalTextWidth();
            layout->clearLayout();
            document.documentLayout()->blockBoundingRect(b);
            QCOMPARE(layout->lineAt(0).textLength(), length);
            QCOMPARE(layout->lineAt(0).naturalTextWidth(), width);
        }
    }

    // The current line's fill, which the view paints under the text, looks
    // exactly as the toolkit's full-width highlight of the line looked: on
    // or under whatever else a line shows, and after the cursor moves, the
    // colour changes or the highlight is switched off, with no row of the
    // view left as it was.
    void currentLineLooksAsTheToolkitPaintedIt_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column"); // -1: the line's end
        QTest::addColumn<int>("select"); // characters from the cursor, negative back
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("focus"); // focused, in overwrite mode
        QTest::addColumn<QString>("change"); // after the first paint
        // Lines: 0 "[Statedef 200]", 1 "type = S", 2 empty, 3 "[State 200, 1]",
        // 4 "type = Null", 5 brackets, 6 a line of some views, 7 a long line,
        // 8 the last.
        QTest::newRow("plain") << 1 << 3 << 0 << true << false << QString();
        QTest::newRow("selection on the line") << 1 << 0 << 4 << true << false << QString();
        QTest::newRow("selection across lines") << 4 << 2 << -30 << true << false << QString();
        QTest::newRow("empty line") << 2 << 0 << 0 << true << false << QString();
        QTest::newRow("last line") << 8 << -1 << 0 << true << false << QString();
        // In "trigger1 = (1 + (2)) && time > 2" column 11 is just before the outer opening
        // bracket.
        QTest::newRow("brackets matched") << 5 << 11 << 0 << true << false << QStringLiteral("brackets");
        QTest::newRow("block ranges under it") << 4 << 1 << 0 << true << false << QStringLiteral("blocks");
        QTest::newRow("second row of a wrapped line") << 6 << 100 << 0 << true << false << QString();
        QTest::newRow("wrapped line, selection over rows") << 6 << 20 << 100 << true << false << QString();
        QTest::newRow("unwrapped, scrolled sideways") << 6 << -1 << 0 << false << false << QString();
        QTest::newRow("long line drawn in part") << 7 << 3000 << 0 << false << false << QString();
        QTest::newRow("long line, selection") << 7 << 3000 << -12 << false << false << QString();
        // The long line is "trigger2 =" followed by a unit of 16 characters, so column 2999 is
        // just after the closing bracket of a "(2)". One column further, as in the rows above,
        // there would be no bracket to match.
        QTest::newRow("long line, brackets") << 7 << 2999 << 0 << false << false << QStringLiteral("brackets");
        QTest::newRow("focused, overwrite cursor") << 1 << 2 << 0 << true << true << QString();
        QTest::newRow("focused, overwrite at line end") << 4 << -1 << 0 << true << true << QString();
        QTest::newRow("focused, long line") << 7 << 3000 << 0 << false << true << QString();
        QTest::newRow("moved to another line") << 1 << 3 << 0 << true << false << QStringLiteral("move");
        QTest::newRow("moved down a wrapped line") << 6 << 10 << 0 << true << false << QStringLiteral("down");
        QTest::newRow("key typed") << 5 << -1 << 0 << true << false << QStringLiteral("key");
        QTest::newRow("line ended by a key") << 4 << -1 << 0 << true << false << QStringLiteral("return");
        QTest::newRow("another colour") << 1 << 3 << 0 << true << false << QStringLiteral("colour");
        QTest::newRow("switched off") << 1 << 3 << 0 << true << false << QStringLiteral("off");
        QTest::newRow("unfocused") << 1 << 3 << 0 << true << true << QStringLiteral("blur");
    }

    void currentLineLooksAsTheToolkitPaintedIt()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, select);
        QFETCH(bool, wrap);
        QFETCH(bool, focus);
        QFETCH(QString, change);
        QStyleHints *hints = QGuiApplication::styleHints();
        const int flashTime = hints->cursorFlashTime();
        // A blinking cursor could be drawn in one picture and not in another. The setting belongs
        // to the whole application, so the scope guard puts the old value back, also when a failed
        // check leaves the function early.
        hints->setCursorFlashTime(0); // the cursor stays drawn while focused
        const auto restoreFlash = qScopeGuard([&] { hints->setCursorFlashTime(flashTime); });

        QString wrapped = QStringLiteral("trigger1 =");
        while (wrapped.size() < 300)
            wrapped += QStringLiteral(" time > 2 &&");
        QString longLine = QStringLiteral("trigger2 =");
        // Goes past the length from which the layout treats a line as long, so the rows named
        // "long line" use that path.
        while (longLine.size() <= QTextDocLayout::LongBlockLength)
            longLine += QStringLiteral(" var(1) = (2) &&");
        QTextDocument document;
        document.setDocumentLayout(new QTextDocLayout(&document));
        document.setDefaultFont(QSyntaxFormats::instance()->font());
        auto processor = std::make_unique<QMugenSyntaxProcessor>(
            &document, dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()), true);
        document.setPlainText(QStringLiteral("[Statedef 200]\ntype = S\n\n[State 200, 1]\ntype = Null\n"
                                             "trigger1 = (1 + (2)) && time > 2\n")
                              + wrapped + QLatin1Char('\n') + longLine + QStringLiteral("\nlast = 1"));
        QTextEditor editor;
        editor.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        editor.setFont(QSyntaxFormats::instance()->font());
        editor.resize(640, 300);
        editor.setDocument(&document);
        editor.highlightCurrentLine = true;
        // Block ranges are switched on for their own row alone, as their shading would otherwise
        // lie under the current line in the other pictures.
        editor.highlightBlocks = change == QLatin1String("blocks");
        editor.currentLineColor = QColor(255, 240, 170);
        editor.refreshHighlights();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        if (focus) {
            editor.activateWindow();
            // A widget shows focus only in an active window, so the test waits for the window
            // before it sets the focus and the overwrite mode.
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            editor.setFocus();
            editor.setOverwriteMode(true);
        }
        const QTextBlock block = document.findBlockByNumber(line);
        QTextCursor cursor(block);
        // The length of a block includes its line break, so one less is the position at the end of
        // the text.
        cursor.setPosition(block.position() + (column < 0 ? block.length() - 1 : column));
        if (select != 0)
            cursor.setPosition(cursor.position() + select, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        // Paints the starting state before the change. The rows that move the cursor or switch
        // colours then show whether the old rows were repainted.
        QCoreApplication::processEvents();

        if (change == QLatin1String("brackets")) {
            editor.parenthesesMatchingTimeOut();
            QVERIFY(!editor.extraSelections(QTextEditor::ParenthesesMatchingSelection).isEmpty());
        } else if (change == QLatin1String("blocks")) {
            editor.blockHighlightTimeOut();
            QVERIFY(!editor.highlightBlocksInfo().isEmpty());
        } else if (change == QLatin1String("move")) {
            editor.setTextCursor(QTextCursor(document.findBlockByNumber(4)));
        } else if (change == QLatin1String("down")) {
            editor.moveCursor(QTextCursor::Down);
            // The cursor must still be in the same block. This proves that it moved to another row
            // of the wrapped line, the case this row is about.
            QCOMPARE(editor.textCursor().block(), block);
        } else if (change == QLatin1String("key")) {
            QTest::keyClick(&editor, '0');
        } else if (change == QLatin1String("return")) {
            QTest::keyClick(&editor, Qt::Key_Return);
        } else if (change == QLatin1String("colour")) {
            editor.currentLineColor = QColor(40, 60, 120);
            editor.refreshHighlights();
        } else if (change == QLatin1String("off")) {
            editor.highlightCurrentLine = false;
            editor.refreshHighlights();
        } else if (change == QLatin1String("blur")) {
            editor.clearFocus();
        }
        QCoreApplication::processEvents();

        // What the window shows after the repaints the change asked for, and
        // the view painted afresh.
        QWidget *view = editor.viewport();
        const QPoint origin = view->mapTo(&editor, QPoint(0, 0));
        // Reads the pixels the window has now, without painting. A row that the change should have
        // repainted and did not is still visible in this picture, but not in one painted afresh.
        const QImage shown = editor.screen()
                                 ->grabWindow(editor.winId(), origin.x(), origin.y(), view->width(), view->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        // Both pictures are converted to one format, so that the comparison is about colours and
        // not about how they are stored.
        const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The toolkit painting the same highlight as a full-width selection.
        QList<QTextEdit::ExtraSelection> selections = editor.extraSelections(QTextEditor::CurrentLineSelection);
        // Checks the list before it is used as the reference. If it were empty where a highlight
        // is on, the toolkit would paint no highlight to compare with.
        QCOMPARE(selections.size(), change == QLatin1String("off") ? 0 : 1);
        // Appended after the current line, so the toolkit draws the brackets over the line's
        // colour.
        selections += editor.extraSelections(QTextEditor::ParenthesesMatchingSelection);
        // Turns off the editor's own painting of the line and the brackets. The list is then
        // passed to the base class directly, so that the toolkit alone paints it and the highlight
        // is not drawn twice.
        editor.highlightCurrentLine = false;
        editor.parenthesesMatchingEnabled = false;
        editor.refreshHighlights();
        editor.QPlainTextEdit::setExtraSelections(selections);
        const QImage expected = view->grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Makes a file name from the row's name: runs of other characters become one underscore,
        // so "focused, long line" gives "focused_long_line".
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
        painted.save(screenshotFolder() + QStringLiteral("/codeeditor_currentline_") + name + QStringLiteral(".png"));
        // The reference and the window picture are kept only when they differ. Both are written
        // before the checks, because the first failed check ends the function.
        if (painted != expected)
            expected.save(screenshotFolder() + QStringLiteral("/codeeditor_currentline_") + name + QStringLiteral("_expected.png"));
        if (shown != painted)
            shown.save(screenshotFolder() + QStringLiteral("/codeeditor_currentline_") + name + QStringLiteral("_shown.png"));
        QVERIFY(painted == expected);
        QVERIFY(shown == painted);
    }

    void screenshotsOfAStateFile()
    {
        // The state file comes from a separate collection that need not be present. Without it the
        // test is reported as skipped and not as failed.
        if (!corpusAvailable())
            QSKIP("no corpus");
        // The classic colours, as the text workspace applies them.
        QColorsetManager sets(QStringLiteral(ZANDREL_DATA_DIR "/colorsets"));
        QVERIFY(sets.load(QStringLiteral("Classic")));
        QSyntaxFormats::instance()->setColors(sets.colors());
        // Carriage returns are removed, so that the lines end in plain newlines whatever the file
        // uses.
        Fixture f(QString::fromUtf8(readAll(corpusPath(QStringLiteral("kfm/kfm.cns")))).remove(QLatin1Char('\r')));
        f.editor.resize(900, 640);
        f.editor.setFont(QSyntaxFormats::instance()->font());
        f.editor.applyColors(sets.colors());
        f.editor.highlightBlocks = true;
        // Fold every second state definition, and the second controller of the others.
        int statedefs = 0;
        QTextBlock firstStatedef;
        for (QTextBlock b = f.document.begin(); b.isValid(); b = b.next()) {
            if (!b.text().startsWith(QLatin1String("[Statedef"), Qt::CaseInsensitive))
                continue;
            if (!firstStatedef.isValid())
                firstStatedef = b;
            // The counter rises after the comparison, so the first, third and following odd ones
            // stay open and the second, fourth and so on are folded. The first one stays open for
            // the diagnostic and the pictures below.
            if (statedefs++ % 2 == 1) {
                f.editor.toggleBlockVisible(b);
            } else {
                int states = 0;
                // Walks the lines that belong to the state definition; a folding indent of 0 marks
                // the next line outside it. The second test runs only for controller headers, so
                // the counter counts controllers and picks the second.
                for (QTextBlock s = b.next(); s.isValid() && QTextDocLayout::foldingIndent(s) > 0; s = s.next()) {
                    if (s.text().startsWith(QLatin1String("[State "), Qt::CaseInsensitive) && states++ == 1)
                        f.editor.toggleBlockVisible(s);
                }
            }
        }
        // Shows that the file had enough definitions and that the folds took effect, so the
        // picture really has something to show.
        QVERIFY(statedefs > 10);
        QVERIFY(f.hidden().size() > 100);
        // A diagnostic in the first state definition.
        QTextBlock code = firstStatedef.next();
        // Looks for a line with an assignment and no semicolon. In a line with a comment the added
        // word would land in the comment and not be reported.
        while (code.isValid() && (!code.text().contains(QLatin1Char('=')) || code.text().contains(QLatin1Char(';'))))
            code = code.next();
        QVERIFY(code.isValid());
        QTextCursor typo(code);
        typo.movePosition(QTextCursor::EndOfBlock);
        typo.insertText(QStringLiteral(" oops"));
        f.editor.showLine(firstStatedef.blockNumber(), 1);
        // The scroll bar counts rows, and the block's first line number is such a row, so two rows
        // stay visible above the state definition.
        f.editor.verticalScrollBar()->setValue(firstStatedef.firstLineNumber() - 2);
        // The cursor goes to the line after the typo, so the current line's colour does not cover
        // the diagnostic in the picture.
        f.editor.setTextCursor(QTextCursor(code.next()));
        f.editor.blockHighlightTimeOut();
        const QString folder = screenshotFolder();
        QImage image = f.editor.grab().toImage();
        QVERIFY(image.save(folder + QStringLiteral("/codeeditor_folds.png")));

        // The diagnostic's tool tip, drawn into the picture where it shows.
        typo.movePosition(QTextCursor::Left);
        const QPoint at = f.editor.cursorRect(typo).center();
        QHelpEvent help(QEvent::ToolTip, at, f.editor.viewport()->mapToGlobal(at));
        QApplication::sendEvent(f.editor.viewport(), &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("Unknown word \"oops\""));
        QWidget *tip = nullptr;
        // QToolTip gives no access to its widget, so the label is looked for among the top level
        // windows by the name of its Qt class.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        }
        QVERIFY(tip);
        {
            QImage withTip = image;
            QPainter painter(&withTip);
            // The tip is a window of its own and is not part of the editor's grab. It is therefore
            // painted into a copy of the picture, a little below and to the right of the mouse
            // position.
            painter.drawPixmap(f.editor.viewport()->mapTo(&f.editor, at) + QPoint(8, 16), tip->grab());
            // The painter must be finished before the image is saved, as an image should not be
            // read while it is being painted on.
            painter.end();
            QVERIFY(withTip.save(folder + QStringLiteral("/codeeditor_tooltip.png")));
        }
        QToolTip::hideText();

        // The completion list, shown as the editor shows it.
        QVERIFY(f.editor.loadCompleter(QStringLiteral(ZANDREL_DATA_DIR "/completer.xml")));
        QCompleter *completer = f.editor.completer();
        // The list is chosen by hand here, in place of typing and letting the editor look up the
        // key. The prefix is set after it, since it filters the words of the model in use.
        completer->setModel(f.editor.completionModels().value(QStringLiteral("type=")));
        QTextCursor line(firstStatedef.next());
        line.movePosition(QTextCursor::EndOfBlock);
        f.editor.setTextCursor(line);
        completer->setCompletionPrefix(QStringLiteral("Chan"));
        QRect rect = f.editor.cursorRect();
        // The popup takes its width from the rectangle, and that of the cursor is far too narrow
        // for a word, so the width comes from the widest entry with some room added.
        rect.setWidth(completer->popup()->sizeHintForColumn(0) + 20);
        completer->complete(rect);
        QVERIFY(completer->popup()->isVisible());
        // "ChangeAnim" sorts before "ChangeState", so it is the first word that starts with "Chan"
        // and is expected to be the one selected.
        QCOMPARE(completer->popup()->currentIndex().data().toString(), QStringLiteral("ChangeAnim"));
        {
            QImage withList = f.editor.grab().toImage();
            QPainter painter(&withList);
            // Like the tool tip, the list is a window of its own. It is drawn at the lower left
            // corner of the cursor's rectangle, converted from the viewport to the editor, since
            // the grab includes the margin.
            const QPoint where = f.editor.viewport()->mapTo(&f.editor, rect.bottomLeft());
            painter.drawPixmap(where, completer->popup()->grab());
            painter.end();
            QVERIFY(withList.save(folder + QStringLiteral("/codeeditor_completion.png")));
        }
        completer->popup()->hide();
    }
};

// Provides main() with a QApplication, which widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCodeEditor)
#include "tst_codeeditor.moc"
