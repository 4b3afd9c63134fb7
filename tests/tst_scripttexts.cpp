// Texts a script hands to Qt are held where they enter it: past a member's
// bound the call raises an error naming the member and the bound, at once;
// within it the text goes in as before, and Qt lays it out. A
// property set by name meets the bound of the member that sets it.

#include "engine/qscriptstate.h"
#include "luasnippet.h"
#include "scriptedprompt.h"
#include "watchdoginterval.h"
#include "values/qluatexts.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

#include <functional>

namespace {

// Data another program owns (its clipboard, its drag), answering each
// request anew: the first `firstAnswers` requests get `first`, every later
// one `later`.
class ChangingMimeData : public QMimeData
{
public:
    // The format is the one type this data offers. The two byte arrays are copies, so a caller's
    // arrays need not outlive the object, and a count of 0 would make the first request get the
    // later bytes.
    ChangingMimeData(const QString &format, const QByteArray &first, const QByteArray &later, int firstAnswers)
        : m_format(format)
        , m_first(first)
        , m_later(later)
        , m_firstAnswers(firstAnswers)
    {
    }
    // The three overrides agree on a single format. A reader that picks by format finds only
    // m_format, so none of the requests is spent on probing another type.
    QStringList formats() const override { return {m_format}; }
    bool hasFormat(const QString &format) const override { return format == m_format; }
    // Makes the next request count as the first again. The drop test calls it between the drag
    // events and the drop, because what Qt asks while the drag moves would otherwise use up the
    // first answers.
    void restart() { m_asked = 0; }

protected:
    // QMimeData's readers, such as text() and data(), end up here, so each reading counts as one
    // request. The type asked for is ignored: the bytes come back as they are, and Qt converts
    // them.
    QVariant retrieveData(const QString &format, QMetaType) const override
    {
        // A request for another format returns before the counter moves, so it does not bring the
        // switch to the later bytes nearer.
        if (format != m_format)
            return QVariant();
        // The counter is compared first and raised afterwards. With firstAnswers = 2 the requests
        // see 0, 1 and 2: the first two get m_first, the third and those after it m_later.
        return m_asked++ < m_firstAnswers ? m_first : m_later;
    }

private:
    QString m_format;
    QByteArray m_first;
    QByteArray m_later;
    int m_firstAnswers;
    // Mutable because retrieveData() is const in QMimeData, while the count of requests has to
    // change in it.
    mutable int m_asked = 0;
};

// The script's widget named name, shown, laid out and painted as the event
// loop would; false when there is no such widget or it did not show.
bool showAndLayOut(QScriptState &state, const char *name)
{
    // The cast yields null for a global that is missing or is no widget, and the null check below
    // turns both into false. A snippet that forgets to set the global therefore fails its row
    // rather than crashing the test.
    QWidget *widget = qobject_cast<QWidget *>(luaGlobalObject(state, name));
    if (!widget)
        return false;
    // A fixed size gives wrapped text a known width, so the layout work does not depend on the
    // platform's default window size.
    widget->resize(400, 300);
    widget->show();
    // The result is dropped on purpose: the call is made for the work it causes, since a widget
    // measures its content to answer it.
    widget->sizeHint();
    // Only labels are asked this: heightForWidth() makes a word-wrapped label lay its text out for
    // a width of its own, apart from the 400 pixels it is shown at.
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->heightForWidth(300);
    // Delivers the pending show, resize and layout events first. The repaint() after it paints at
    // once, so it then paints a widget that is already laid out.
    QApplication::processEvents();
    widget->repaint();
    // Read before hide(), after which it would be false for every widget.
    const bool shown = widget->isVisible();
    widget->hide();
    return shown;
}

} // namespace

// Most slots come in pairs: a _data slot fills a table and the slot of the same name runs once per
// row, fetching columns by name. A column renamed in one must be renamed in the other. Lua code in
// the rows is run by runSnippet(), whose result is empty on success and the error's text
// otherwise. Rows run in one process and share the static memory budget and the clipboard, so a
// slot that changes the budget has to put it back.
class TestScriptTexts : public QObject
{
    Q_OBJECT

private slots:
    // 256 << 20 is 268,435,456 bytes. The budget is static, so it holds for every state the slots
    // make. Slots that lower it restore this same figure by hand, so changing it here means
    // changing it there too.
    void initTestCase() { QScriptState::setMemoryBudget(qint64(256) << 20); }
    void cleanupTestCase() { QScriptState::setMemoryBudget(0); }

    // Each of these kept the program busy for tens of seconds in one call,
    // or a member's own check was skipped: each now ends in an error naming
    // the member and its bound, before the watchdog could ask.
    void pastTheBound_data()
    {
        // Each row is a Lua snippet and the exact error it must end in. An empty error means the
        // snippet has to run through, as the unscaled low zigzag at the end does.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        const QString label = QStringLiteral("Label: text longer than 100000 characters");
        QTest::newRow("label text by name") << "Label():setProperty('text', string.rep('x', 16e6))" << label;
        // 100001 is the first length past the bound, where the row before it is far past. Together
        // they catch both a missing check and a comparison that is off by one; the accepted side,
        // exactly 100000, is tried in withinTheBound_data().
        QTest::newRow("label text by name, just past") << "Label():setProperty('text', string.rep('x', 100001))"
                                                       << label;
        // A title reaches a group box by its constructor, by assignment and by setProperty(). The
        // three rows expect one and the same message, so the ways in cannot drift apart.
        QTest::newRow("group box made with its title")
            << "GroupBox(string.rep('x', 16e6))" << "GroupBox: title longer than 100000 characters";
        QTest::newRow("group box title") << "GroupBox().title = string.rep('x', 100001)"
                                         << "GroupBox: title longer than 100000 characters";
        QTest::newRow("group box title by name") << "GroupBox():setProperty('title', string.rep('x', 100001))"
                                                 << "GroupBox: title longer than 100000 characters";
        QTest::newRow("progress dialog label") << "ProgressDialog().labelText = string.rep('x', 16e6)"
                                               << "ProgressDialog: labelText longer than 100000 characters";
        QTest::newRow("progress dialog made with its label")
            << "ProgressDialog(string.rep('x', 100001), 'Cancel', 0, 10)"
            << "ProgressDialog: labelText longer than 100000 characters";
        // The script makes a PushButton, yet the message names AbstractButton: errors carry the
        // class that has the member, not the class of the object at hand. The style sheet rows
        // expect the same, with Widget named for a Label.
        QTest::newRow("button text") << "PushButton(string.rep('x', 100001))"
                                     << "AbstractButton: text longer than 100000 characters";
        QTest::newRow("tool tip") << "Widget().toolTip = string.rep('x', 100001)"
                                  << "Widget: toolTip longer than 100000 characters";
        QTest::newRow("window title by name") << "Widget():setProperty('windowTitle', string.rep('x', 100001))"
                                              << "Widget: windowTitle longer than 100000 characters";
        QTest::newRow("item text") << "ListWidgetItem().text = string.rep('x', 100001)"
                                   << "ListWidgetItem: text longer than 100000 characters";
        // Twelve times the 15 characters of the opening tags is only 180 characters, so the length
        // bound cannot be what refuses this text. It has to be the nesting.
        QTest::newRow("tree item tool tip") << "TreeWidgetItem():setToolTip(0, string.rep('<table><tr><td>', 12))"
                                            << "TreeWidgetItem: toolTip has HTML tables nested too deep";
        // A cell spanning columns makes them all: 200 rows of a cell
        // spanning 20,000 took 38 s in one call.
        const QString spans = QStringLiteral("'<table>' .. string.rep('<tr><td colspan=20000>x</td></tr>', 200) .. '</table>'");
        // The HTML is about 6,600 characters, yet 200 rows of 20,000 columns are a grid of
        // 4,000,000 cells. The row fails unless the check works out the grid rather than the
        // length.
        QTest::newRow("spanned cells, editor") << "TextEdit():setHtml(" + spans + ")"
                                               << "TextEdit: setHtml has HTML tables too large";
        QTest::newRow("spanned cells, label") << "Label().text = " + spans << "Label: text has HTML tables too large";
        // Fewer rows: Markdown counts every tag as opening one, and 200 rows
        // would be refused for their nesting first.
        QTest::newRow("spanned cells, Markdown label")
            << "Label{textFormat = 3}.text = '<table>' .. string.rep('<tr><td colspan=20000>x</td></tr>', 20) .. '</table>'"
            << "Label: text has HTML tables too large";
        // No cell spans columns here. Each cell covers its column for the following rows, so the
        // next row's cell is pushed one column right: the 400th row starts at column 400, and the
        // grid comes to about 400 × 400 = 160,000 cells.
        QTest::newRow("spanned rows push cells right")
            << "TextEdit():setHtml('<table>' .. string.rep('<tr><td rowspan=\"400\">x</td></tr>', 400) .. '</table>')"
            << "TextEdit: setHtml has HTML tables too large";
        // Every way a text reaches an item, an entry or a header.
        const QString longText = QStringLiteral("string.rep('x', 100001)");
        // A compact table for rows that differ only in the way the text gets in. The loop below
        // puts the long text in place of %1 and adds the common end of the message, so the last
        // field holds only the class and the member.
        const struct
        {
            const char *name;
            // Lua code in which %1 marks the place of the overlong text. QString::arg() fills it
            // in, so any other percent sign followed by a digit in this code would be replaced as
            // well.
            const char *code;
            // The start of the expected message. It follows the role the text is stored under:
            // roles 0 and 2 (display and edit) are expected as the item's text, role 3 as its tool
            // tip.
            const char *error;
        } itemTexts[] = {
            {"list item made with its text", "ListWidgetItem(%1)", "ListWidgetItem: text"},
            {"list item made in its list", "ListWidgetItem(%1, ListWidget(), 1000)", "ListWidgetItem: text"},
            {"table item made with its text", "TableWidgetItem(%1, 1000)", "TableWidgetItem: text"},
            {"tree item columns in a tree", "TreeWidgetItem(TreeWidget(), {'a', %1})", "TreeWidgetItem: text"},
            {"tree item columns with a type", "TreeWidgetItem({'a', %1}, 1000)", "TreeWidgetItem: text"},
            {"tree item table", "TreeWidgetItem{'a', %1}", "TreeWidgetItem: text"},
            {"child in a tree table", "TreeWidget{ {'a', {'b', {%1}}} }", "TreeWidgetItem: text"},
            {"item data as text", "ListWidgetItem():setData(0, %1)", "ListWidgetItem: text"},
            {"item data as edit text", "TableWidgetItem():setData(2, %1)", "TableWidgetItem: text"},
            {"tree item data as tool tip", "TreeWidgetItem():setData(1, 3, %1)", "TreeWidgetItem: toolTip"},
            {"list entry added", "ListWidget():addItem(%1)", "ListWidget: item text"},
            {"list entry inserted", "ListWidget():insertItem(0, %1)", "ListWidget: item text"},
            {"combo entry added", "ComboBox():addItem(%1)", "ComboBox: item text"},
            {"combo entry with data", "ComboBox():addItem(%1, 7)", "ComboBox: item text"},
            {"combo entry inserted", "ComboBox():insertItem(0, %1, 7)", "ComboBox: item text"},
            {"combo entry text as data", "local c = ComboBox() c:addItem('a') c:setItemData(0, %1, 0)",
             "ComboBox: item text"},
            {"tree header label", "TreeWidget():setHeaderLabel(%1)", "TreeWidget: header label"},
            {"tree header labels", "TreeWidget():setHeaderLabels({'a', %1})", "TreeWidget: header label"},
            {"tree header property", "TreeWidget().header = {%1}", "TreeWidget: header label"},
            {"tree header in its table", "TreeWidget{header = {'a', %1}}", "TreeWidget: header label"},
            {"table header labels", "TableWidget(2, 2):setHorizontalHeaderLabels({'a', %1})",
             "TableWidget: header label"},
            {"table header past its columns", "TableWidget(1, 1):setVerticalHeaderLabels({'a', %1})",
             "TableWidget: header label"},
            {"table header property", "TableWidget(2, 2).hHeader = {%1}", "TableWidget: header label"},
            {"table header in its table", "TableWidget{rowCount = 2, vHeader = {%1}}", "TableWidget: header label"},
            {"line edit made with its text", "LineEdit(string.rep('x', 16e6))", "LineEdit: text"},
            {"text edit font family", "TextEdit():setFontFamily(%1)", "TextEdit: setFontFamily"},
        };
        // One data row per entry. A new way for a text to reach an item, entry or header needs
        // only a line in the array, as long as its bound is 100000 characters, because the loop
        // appends that wording.
        for (const auto &row : itemTexts) {
            QTest::newRow(row.name) << QString::fromLatin1(row.code).arg(longText)
                                    << QString::fromLatin1(row.error) + " longer than 100000 characters";
        }
        // A rule is 25 characters with its line break, so 700,000 of them are 17,500,000
        // characters against a bound of 20,000. The doubled backslash leaves \n for Lua to turn
        // into the break.
        const QString rules = QStringLiteral("string.rep('QLabel#n { color: red; }\\n', 700000)");
        QTest::newRow("style sheet of 700000 rules") << "Widget().styleSheet = " + rules
                                                     << "Widget: styleSheet longer than 20000 characters";
        // By name through the member: the member's error.
        QTest::newRow("style sheet by name") << "Label():setProperty('styleSheet', " + rules + ")"
                                             << "Widget: styleSheet longer than 20000 characters";
        // Here %1 is the depth, not a text: tables.arg(11) gives Lua code that opens eleven tables
        // and puts an x in the innermost cell. Nothing is closed, which HTML allows.
        const QString tables = QStringLiteral("string.rep('<table><tr><td>', %1) .. 'x'");
        QTest::newRow("tables 20 deep in a text edit") << "TextEdit():setHtml(" + tables.arg(20) + ")"
                                                       << "TextEdit: setHtml has HTML tables nested too deep";
        // Eleven is the first depth refused; "tables 10 deep" in withinTheBound_data() shows that
        // ten is accepted.
        QTest::newRow("tables 11 deep in a label") << "Label(" + tables.arg(11) + ")"
                                                   << "Label: text has HTML tables nested too deep";
        QTest::newRow("tables in a tool tip") << "Widget().toolTip = " + tables.arg(24)
                                              << "Widget: toolTip has HTML tables nested too deep";
        QTest::newRow("tables by name") << "TextEdit():setProperty('html', " + tables.arg(20) + ")"
                                        << "TextEdit: html has HTML tables nested too deep";
        // Three levels alone are well within the bound of ten, and 20,000 characters are within
        // the label's 100,000. Only the two together are refused: text weighs more the more tables
        // it lies in. In one table, 45,000 characters pass in richTextShapes_data().
        QTest::newRow("text inside nested tables")
            << "Label(string.rep('<table><tr><td>', 3) .. string.rep('word ', 4000))"
            << "Label: text has HTML tables nested too deep";
        QTest::newRow("lists nested 201 deep") << "Label(string.rep('<ul><li>', 201))"
                                               << "Label: text has HTML elements nested more than 200 deep";
        // The bound on nesting is not for block elements only. Inline tags count as well, so 201
        // open <b> are refused just as 201 open lists are.
        QTest::newRow("inline elements nested 201 deep") << "Label(string.rep('<b>', 201) .. 'x')"
                                                         << "Label: text has HTML elements nested more than 200 deep";
        // Nesting that hides from a reading of tags alone: a closing tag
        // inside a comment or a quoted attribute closes nothing, Markdown
        // passes its HTML on, and every member that reaches Qt's reader of
        // rich text holds the same bound.
        const QString inComments = QStringLiteral("string.rep('<table><tr><td><!--</table>-->', 21) .. 'x'");
        // The > inside the quoted title does not end the tag, so the </table> after it is still
        // part of the value and closes nothing. A walk that stopped at the first > would see 18
        // tables opened and closed side by side. The Lua string is in double quotes because the
        // HTML needs the single ones.
        const QString inAttributes = QStringLiteral("string.rep(\"<table><tr><td title='x>y</table>'>\", 18) .. 'x'");
        QTest::newRow("closing tags in comments")
            << "local d = Dialog() local te = TextEdit(d) d:show() te:setHtml(" + inComments + ")"
            << "TextEdit: setHtml has HTML tables nested too deep";
        // A wizard page's title is rich text as well. The page is added before its title is set,
        // and the error has to come from the assignment, before w:show() could lay anything out.
        QTest::newRow("closing tags in comments, a wizard page's title")
            << "local w = Wizard() local p = WizardPage() w:addPage(p) p.title = " + inComments + " w:show()"
            << "WizardPage: title has HTML tables nested too deep";
        QTest::newRow("closing tags in attributes")
            << "local l = Label() l.wordWrap = true l.text = " + inAttributes + " l:adjustSize()"
            << "Label: text has HTML tables nested too deep";
        QTest::newRow("closing tags in attributes, a tool tip") << "Widget().toolTip = " + inAttributes
                                                                << "Widget: toolTip has HTML tables nested too deep";
        QTest::newRow("closing tags in comments, an item's tool tip")
            << "ListWidgetItem().toolTip = " + inComments << "ListWidgetItem: toolTip has HTML tables nested too deep";
        // Role 3 is Qt::ToolTipRole. Setting it through setData() must meet the same check as the
        // toolTip property, and the message names toolTip so the script's author can tell which
        // text was meant.
        QTest::newRow("an item's tool tip by role") << "TableWidgetItem():setData(3, " + inAttributes + ")"
                                                    << "TableWidgetItem: toolTip has HTML tables nested too deep";
        QTest::newRow("a status tip by name") << "Widget():setProperty('statusTip', " + inComments + ")"
                                              << "Widget: statusTip has HTML tables nested too deep";
        QTest::newRow("a progress label") << "ProgressDialog().labelText = " + inAttributes
                                          << "ProgressDialog: labelText has HTML tables nested too deep";
        // All 21 tables are properly closed here. It is not the unclosed tags that matter but how
        // deep they go before they close, and Markdown hands these tags on to the HTML reader.
        QTest::newRow("HTML in Markdown")
            << "local te = TextEdit() te:setProperty('markdown', string.rep('<table><tr><td>', 21) .. 'x' .. "
               "string.rep('</td></tr></table>', 21))"
            << "TextEdit: markdown has HTML tables nested too deep";
        // Markdown's code spans hide closing tags from its HTML: read as
        // HTML the text is shallow, read as Markdown 12 tables deep.
        const QString codeSpans = QStringLiteral(
            "'x <b>' .. string.rep('<table><tr><td>`</table>`', 12) .. string.rep('</td></tr></table>', 12) .. '</b>'");
        // The text was accepted when the label was made, since read as HTML it is shallow.
        // Changing the format changes how it is read, so the text already there must be judged
        // again: the assignment is to textFormat, but the message names text.
        QTest::newRow("a label made Markdown")
            << "local l = Label(" + codeSpans + ") l.textFormat = 3" << "Label: text has HTML tables nested too deep";
        // The opposite order: the format is set first, so the text has to be judged as Markdown as
        // soon as it arrives.
        QTest::newRow("a Markdown label's text")
            << "local l = Label() l:setProperty('textFormat', 3) l.text = " + codeSpans
            << "Label: text has HTML tables nested too deep";
        QTest::newRow("a label made Markdown by name")
            << "local l = Label(" + codeSpans + ") l:setProperty('textFormat', 3)"
            << "Label: text has HTML tables nested too deep";
        // Single line breaks do not end a Markdown paragraph. The 3,000 lines of nine characters
        // are joined into one paragraph of about 30,000, past the bound of 20,000, although no
        // line of the source is long.
        QTest::newRow("a Markdown paragraph of many lines")
            << "TextEdit():setProperty('markdown', string.rep('word word\\n', 3000))"
            << "TextEdit: markdown has a paragraph longer than 20000 characters";
        // Each text is six tables deep and would pass alone. find() puts the cursor in the
        // innermost cell, so the inserted tables land inside the six already there and make
        // twelve. The check must therefore start from the depth at the cursor, not from zero.
        QTest::newRow("HTML inserted into a deep cell")
            << "local te = TextEdit() te:setHtml(string.rep('<table><tr><td>', 6) .. 'here') te:find('here') "
               "te:insertHtml(string.rep('<table><tr><td>', 6) .. 'x')"
            << "TextEdit: insertHtml has HTML tables nested too deep";
        QTest::newRow("plain text of 5e7 characters") << "PlainTextEdit():setPlainText(string.rep('x', 5e7))"
                                                      << "PlainTextEdit: setPlainText longer than 1000000 characters";
        // 80 characters times 12,501 is 1,000,080, just past the total, while the line bound of
        // 20,000 and the length of each line are kept. Only the total can refuse it.
        QTest::newRow("many short lines past the total")
            << "TextEdit():append(string.rep(string.rep('x', 79) .. '\\n', 12501))"
            << "TextEdit: append longer than 1000000 characters";
        // The document as a whole: each call within the bounds, the calls
        // together past them.
        QTest::newRow("a document grown by appends")
            << "local e = TextEdit() local s = string.rep(string.rep('word ', 3747) .. '\\n', 29) .. string.rep('word ', 3747) "
               "for i = 1, 25 do e:append(s) end"
            << "TextEdit: append makes the document longer than 1000000 characters";
        // One call inserts 30 lines of 15,001 characters, 450,030 in all, which every bound on a
        // single call allows. Two calls make 900,060 and the third would pass a million, so the
        // loop ends there and not after 25 rounds.
        QTest::newRow("a document grown by inserts")
            << "local e = PlainTextEdit() for i = 1, 25 do e:insertPlainText(string.rep(string.rep('word ', 3000) .. '\\n', 30)) end"
            << "PlainTextEdit: insertPlainText makes the document longer than 1000000 characters";
        // Each call appends 10,000 lines in 19,999 characters. Ten calls reach exactly 100,000
        // lines and the eleventh is refused, at a point where the characters are still far below
        // their own total.
        QTest::newRow("lines grown by appends")
            << "local e = PlainTextEdit() for i = 1, 200 do e:appendPlainText(string.rep('a\\n', 9999) .. 'a') end"
            << "PlainTextEdit: appendPlainText makes the document hold more than 100000 lines";
        // 800,000 characters are within the total for one call, so it is the 400,001 lines that
        // are refused. Lines have a bound of their own because each costs work however short it
        // is.
        QTest::newRow("one-character lines in one call")
            << "PlainTextEdit():setPlainText(string.rep('a\\n', 400000))"
            << "PlainTextEdit: setPlainText has more than 20000 lines";
        // A lone carriage return counts as a line break too. Counting only \n would let this text
        // through as a single line.
        QTest::newRow("empty lines appended") << "TextEdit():append(string.rep('\\r', 20001))"
                                              << "TextEdit: append has more than 20000 lines";
        // Breaks separate lines, so 20,000 of them make 20,001 lines. That is the first count past
        // the bound; the accepted 19,999 breaks appear in withinTheBound_data().
        QTest::newRow("empty lines made with") << "PlainTextEdit(string.rep('\\n', 20000))"
                                               << "PlainTextEdit: text has more than 20000 lines";
        // 10,001 paragraphs are refused by a bound of 20,000, so in HTML a paragraph weighs more
        // than one line. Reckon with that before raising the number of paragraphs in a row that
        // should pass.
        QTest::newRow("paragraphs of HTML") << "TextEdit():setHtml(string.rep('<p>a</p>', 10001))"
                                            << "TextEdit: setHtml has more than 20000 lines";
        QTest::newRow("Markdown lines by name")
            << "TextEdit():setProperty('markdown', string.rep('a\\n\\n', 10001))"
            << "TextEdit: markdown has more than 20000 lines";
        QTest::newRow("plain text by name, lines") << "PlainTextEdit():setProperty('plainText', string.rep('\\n', 20000))"
                                                   << "PlainTextEdit: plainText has more than 20000 lines";
        // Item views: the texts of one view's items together.
        const QString total = QStringLiteral(" makes the item texts longer than 1000000 characters in all");
        // The text is exactly at the bound for a single item, so none of these rows can fail for
        // one item's length. Ten such items fill the view's million and the eleventh goes past it.
        const QString big = QStringLiteral("local s = string.rep('x', 100000) ");
        QTest::newRow("list of 3000 long items")
            << big + "local l = ListWidget() l:show() for i = 1, 3000 do l:addItem(s) end" << "ListWidget: addItem" + total;
        QTest::newRow("list items inserted")
            << big + "local l = ListWidget() for i = 1, 30 do l:insertItem(0, s) end" << "ListWidget: insertItem" + total;
        QTest::newRow("list items made in the list")
            << big + "local l = ListWidget() for i = 1, 30 do ListWidgetItem(s, l) end" << "ListWidgetItem: text" + total;
        QTest::newRow("list items added")
            << big + "local l = ListWidget() for i = 1, 30 do l:addItem(ListWidgetItem(s)) end" << "ListWidget: addItem" + total;
        // The items are already in the list when their texts grow. Replacing 'a' by the long text
        // ten times would make 1,000,000 plus the 20 short items left, so the tenth assignment is
        // refused. An item must therefore know its view's total, and the message names the item
        // rather than the list.
        QTest::newRow("list item texts grown")
            << big + "local l = ListWidget() for i = 1, 30 do l:addItem('a') end for i = 0, 29 do l:item(i).text = s end"
            << "ListWidgetItem: text" + total;
        QTest::newRow("list item data grown")
            << big + "local l = ListWidget() for i = 1, 30 do l:addItem('a') end for i = 0, 29 do l:item(i):setData(0, s) end"
            << "ListWidgetItem: text" + total;
        QTest::newRow("list items in parts")
            << big + "local l, t = ListWidget(), {} for i = 1, 30 do t[i] = s end l:addItems(t)" << "ListWidget: addItems" + total;
        // Eight items of 100,000 pass once, making 800,000. The second call brings as many again,
        // 1,600,000 together: a list of texts is added up with what the view holds, not judged
        // alone.
        QTest::newRow("list items in parts, called again")
            << big + "local l, t = ListWidget(), {} for i = 1, 8 do t[i] = s end l:addItems(t) l:insertItems(0, t)"
            << "ListWidget: insertItems" + total;
        QTest::newRow("table cells")
            << big + "local t = TableWidget(30, 1) for i = 0, 29 do t:setItem(i, 0, TableWidgetItem(s)) end"
            << "TableWidget: setItem" + total;
        // Header labels draw on the same million as the cells. Fifteen labels of 100,000 are
        // 1,500,000, so the first header call is already past it.
        QTest::newRow("table cells and headers")
            << big + "local t, h = TableWidget(15, 15), {} for i = 1, 15 do h[i] = s end "
                     "t:setHorizontalHeaderLabels(h) t:setVerticalHeaderLabels(h)"
            << "TableWidget: header label" + total;
        QTest::newRow("tree items")
            << big + "local t = TreeWidget() for i = 1, 30 do TreeWidgetItem(t, {s}) end" << "TreeWidgetItem: text" + total;
        // The long text is in the second column and the first holds one letter. All columns of an
        // item count: ten items make 10 × 100,001 = 1,000,010, so the tenth is refused.
        QTest::newRow("tree columns")
            << big + "local t = TreeWidget() t.columnCount = 2 for i = 1, 30 do TreeWidgetItem(t, {'a', s}) end"
            << "TreeWidgetItem: text" + total;
        QTest::newRow("tree children")
            << big + "local t = TreeWidget() local top = TreeWidgetItem(t, {'top'}) "
                     "for i = 1, 30 do top:addChild(TreeWidgetItem({s})) end"
            << "TreeWidgetItem: addChild" + total;
        // The children are gathered under an item that belongs to no tree yet, so there is no view
        // to count them against. Their 3,000,000 characters meet the bound only when the whole
        // branch is added, which means the check has to walk the branch. The message names
        // insertTopLevelItem although the script calls addTopLevelItem.
        QTest::newRow("tree of items added whole")
            << big + "local t = TreeWidget() local top = TreeWidgetItem({'top'}) "
                     "for i = 1, 30 do TreeWidgetItem(top, {s}) end t:addTopLevelItem(top)"
            << "TreeWidget: insertTopLevelItem" + total;
        QTest::newRow("tree in its table")
            << big + "local t = {} for i = 1, 30 do t[i] = {s} end TreeWidget{ {'top', t} }" << "TreeWidget: item text" + total;
        QTest::newRow("combo entries")
            << big + "local c = ComboBox() for i = 1, 30 do c:addItem(s) end" << "ComboBox: item text" + total;
        QTest::newRow("combo entries in parts")
            << big + "local c, t = ComboBox(), {} for i = 1, 30 do t[i] = s end c:addItems(t)" << "ComboBox: addItems" + total;
        QTest::newRow("combo entries inserted as a list")
            << big + "local c, t = ComboBox(), {} for i = 1, 30 do t[i] = s end c:insertItems(0, t)"
            << "ComboBox: insertItems" + total;
        QTest::newRow("a long line") << "PlainTextEdit(string.rep('x', 20001))"
                                     << "PlainTextEdit: text has a line longer than 20000 characters";
        QTest::newRow("a long line set by name") << "PlainTextEdit():setProperty('plainText', 'a\\n' .. string.rep('x', 20001))"
                                                 << "PlainTextEdit: plainText has a line longer than 20000 characters";
        QTest::newRow("a long line appended") << "local e = TextEdit() e:append(string.rep('x', 20001))"
                                              << "TextEdit: append has a line longer than 20000 characters";
        // 15,000 and 6,000 characters are each within the line bound, but the insert lands in the
        // existing line and would make it 21,000 long. The check has to include the part of the
        // line already around the cursor.
        QTest::newRow("a line grown by inserts")
            << "local e = PlainTextEdit() e:setPlainText(string.rep('x', 15000)) e:insertPlainText(string.rep('y', 6000))"
            << "PlainTextEdit: insertPlainText makes a line longer than 20000 characters";
        QTest::newRow("a long HTML paragraph") << "TextEdit():setHtml('<p>' .. string.rep('x', 20001) .. '</p>')"
                                               << "TextEdit: setHtml has a paragraph longer than 20000 characters";
        // 0x1000 is Qt::TextWordWrap, which makes Qt look for break points through the whole text.
        // The text is 25,000,000 characters; the bound for painter text is the same whether it is
        // wrapped or not.
        QTest::newRow("word-wrapped painter text of 25 MB")
            << "local p = Painter(Image(800, 600, 5)) p:drawText(Rect(0, 0, 800, 600), 0x1000, string.rep('word ', 5e6))"
            << "Painter: drawText longer than 100000 characters";
        QTest::newRow("painter text at a point") << "Painter(Image(8, 8, 5)):drawText(0, 0, string.rep('x', 100001))"
                                                 << "Painter: drawText longer than 100000 characters";
        QTest::newRow("painter text measured")
            << "Painter(Image(8, 8, 5)):boundingRect(Rect(0, 0, 8192, 2048), 0x1000, string.rep('word ', 5120000))"
            << "Painter: boundingRect longer than 100000 characters";
        // boundingRect() can be called with a rectangle or with four numbers. Both forms must hold
        // the bound, so each has a row.
        QTest::newRow("painter text measured in numbers")
            << "Painter(Image(8, 8, 5)):boundingRect(0, 0, 8192, 2048, 0x1000, string.rep('x', 100001))"
            << "Painter: boundingRect longer than 100000 characters";
        // %1 takes painter calls to make beforehand, %2 the number of points. The points jump
        // between the left and right edge while their height leaps by 997 or 1,051 rows, so each
        // edge crosses many rows of the image. Keep the space in "i % 2": written without it,
        // QString::arg() would take it for the marker %2.
        const QString zigzag = QStringLiteral(
            "local img = Image(2048, 2048, 5) local p = Painter(img) %1 local pts = {} "
            "for i = 1, %2 do pts[i] = Point(i % 2 * 2047, (i * 997) % 2048) end ");
        const QString polygonError = QStringLiteral("Painter: polygon too large to fill");
        QTest::newRow("zigzag polygon at the point cap") << zigzag.arg(QString()).arg(10000) + "p:drawPolygon(pts)"
                                                         << polygonError;
        // The 1 is Qt::WindingFill. 1,000 edges of about 1,000 rows each come to about a million
        // row crossings, so a polygon with a tenth of the points above is refused as well: what
        // counts is the work of filling, not the number of points.
        QTest::newRow("zigzag polygon, winding") << zigzag.arg(QString()).arg(1000) + "p:drawPolygon(pts, 1)"
                                                 << polygonError;
        // Render hint 1 is antialiasing. The number of points is down to 200, about 200,000
        // crossings, and the polygon must still be refused with antialiasing on.
        QTest::newRow("antialiased zigzag")
            << zigzag.arg(QStringLiteral("p:setRenderHint(1, true)")).arg(200) + "p:drawPolygon(pts)" << polygonError;
        // These points are nowhere near convex, but the script is free to hand them to
        // drawConvexPolygon(). The call must judge the points it gets, not trust its name.
        QTest::newRow("convex polygon") << zigzag.arg(QString()).arg(1000) + "p:drawConvexPolygon(pts)"
                                        << polygonError;
        // The rows count on the image: 85,000 crossings unscaled, eight
        // times as many drawn eight times as tall.
        const QString low = QStringLiteral("for i = 1, 1000 do pts[i] = Point(i % 2 * 2047, (i * 97) % 256) end ");
        // With 0 for the number of points the loop in zigzag makes none, and the code in low fills
        // the list instead. This is the row that must succeed: it shows that a lively polygon
        // passes when it is low enough.
        QTest::newRow("low zigzag") << zigzag.arg(QString()).arg(0) + low + "p:drawPolygon(pts) p:done()"
                                    << QString();
        // The same points as above. Under the scale their 256 rows become 2,048 on the image, so
        // the check has to apply the painter's transformation before it counts.
        QTest::newRow("low zigzag scaled up") << zigzag.arg(QStringLiteral("p:scale(1, 8)")).arg(0) + low
                                                     + "p:drawPolygon(pts)"
                                              << polygonError;
    }
    // Runs each snippet in a fresh state and asks two things: that the error is exactly the
    // expected one, and that the user was never asked whether to stop the script. The second is
    // what shows that the refusal came early.
    void pastTheBound()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        // Refused before any work of the text's size: the script never ran
        // long enough to be asked about, even on a machine that holds it
        // back ten times longer than the usual interval.
        WatchdogInterval interval(10 * QScriptState::watchdogInterval());
        // In place before the snippet runs, so that a question the watchdog raises is counted here
        // and not shown to anyone.
        ScriptedPrompt prompt;
        verifySnippetResult(runSnippet(code), error);
        QCOMPARE(prompt.count(QStringLiteral("question")), 0);
    }

    // A text is judged by its length before it is converted: 40 MB given
    // whole to a member without a bound is more than the budget has left
    // (which says so before converting), while a member with a bound
    // refuses it for its length, converting no more than shows it.
    void lengthJudgedBeforeConversion_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        // 40,000,000 characters take as many bytes in Lua and twice that as UTF-16. Of the 96 MiB
        // budget, 100,663,296 bytes, about 60 million are left beside the Lua string, too few for
        // the 80 million of a full conversion. A member that converted first would end in a memory
        // error instead of its own.
        const QString huge = QStringLiteral("local s = string.rep('x', 4e7) ");
        const QString label = QStringLiteral("Label: text longer than 100000 characters");
        const QString lineEdit = QStringLiteral("LineEdit: text longer than 100000 characters");
        QTest::newRow("label text") << huge + "Label().text = s" << label;
        QTest::newRow("label made with it") << huge + "Label(s)" << label;
        QTest::newRow("label table") << huge + "Label{text = s}" << label;
        QTest::newRow("line edit text") << huge + "LineEdit().text = s" << lineEdit;
        QTest::newRow("line edit table") << huge + "LineEdit{text = s}" << lineEdit;
        QTest::newRow("editor text") << huge + "PlainTextEdit():setPlainText(s)"
                                     << "PlainTextEdit: setPlainText longer than 1000000 characters";
        QTest::newRow("painter text") << huge + "Painter(Image(8, 8, 5)):drawText(0, 0, s)"
                                      << "Painter: drawText longer than 100000 characters";
        // The three escapes are the UTF-8 bytes of the euro sign, so the text is 300,003 bytes but
        // 100,001 characters. Judging the length before conversion must still count characters: a
        // text one character shorter is far over the bound in bytes and yet within it.
        QTest::newRow("UTF-8 text just past") << "Label().text = string.rep('\\226\\130\\172', 100001)" << label;
        // The control for the rows above. indexIn() has no bound on its text, so the conversion is
        // tried and the budget refuses it. If this row ran through, the budget would be too large
        // for the others to prove anything.
        QTest::newRow("a member without a bound") << huge + "RegExp('y'):indexIn(s)"
                                                  << QStringLiteral("not enough memory");
    }
    void lengthJudgedBeforeConversion()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        // Lowered only for the snippet. It must leave room for the Lua string of 40 million bytes
        // but not for its conversion, so it has to be changed together with the length used in the
        // rows.
        QScriptState::setMemoryBudget(qint64(96) << 20);
        const QString result = runSnippet(code);
        // Put back before the result is checked, so that a failing check cannot leave the small
        // budget to the slots after it.
        QScriptState::setMemoryBudget(qint64(256) << 20);
        verifySnippetResult(result, error);
    }

    // Within their bounds texts go in as they always did, and Qt shows and
    // lays them out (how fast is the benchmarks' business).
    void withinTheBound_data()
    {
        // Each snippet checks itself with assert() and leaves a widget in the global w, which the
        // test slot then shows. Rows about the painter make an empty label for that purpose alone,
        // so w must not be made local.
        QTest::addColumn<QString>("code");
        QTest::newRow("label at the bound, by name") << QStringLiteral(
            "w = Label() w.wordWrap = true w:setProperty('text', string.rep('x', 100000)) assert(#w.text == 100000)");
        // 'word ' times 20,000 is exactly 100,000 characters. Text with spaces gives word wrap a
        // break to weigh after every word, where the row above has none at all.
        QTest::newRow("label of words at the bound") << QStringLiteral(
            "w = Label{wordWrap = true, text = string.rep('word ', 20000)} assert(#w.text == 100000)");
        QTest::newRow("tables 10 deep") << QStringLiteral(
            "w = Label(string.rep('<table border=1><tr><td>', 10) .. 'x') assert(w.text:find('table'))");
        // Three hundred tables inside one, but side by side: the depth never passes two. A check
        // that counted tables instead of their nesting would refuse this report.
        QTest::newRow("a table report") << QStringLiteral(R"(
local rows = {}
for i = 1, 300 do rows[i] = '<tr><td>' .. i .. '</td><td><table><tr><td>inner ' .. i .. '</td></tr></table></td></tr>' end
w = TextEdit() w:setHtml('<h1>Report</h1><table>' .. table.concat(rows) .. '</table>')
assert(w.plainText:find('inner 300'))
)");
        // Holds much of what the refused rows use, in ordinary amounts: a > inside an attribute,
        // comments, a table in a cell, and paragraphs and list items that are never closed. It
        // guards against a check grown too strict.
        QTest::newRow("ordinary rich text: tables, comments, attributes with '>'") << QStringLiteral(
            "local row = \"<tr><td title='a > b'><!-- a note --><b>x</b> &amp; y</td>\" .."
            "  \"<td><table><tr><td>in</td></tr></table></td></tr>\"\n"
            "local html = '<h1>Title</h1><p>Some <i>text</i><p>more<table border=1>' .. string.rep(row, 200) .."
            "  '</table>' .. string.rep('<ul><li>one<li>two</ul>', 100) .. string.rep('<p>paragraph', 300)\n"
            "w = TextEdit() w:setHtml(html) assert(w.plainText:find('in'))\n"
            "local l = Label(html) l.toolTip = row .. row\n"
            "local it = ListWidgetItem('x') it.toolTip = row\n");
        // The code span holds a </table> that must stay plain text, and a real HTML table follows
        // further down. Finding 'html' in the plain text shows that the table was read and its
        // content kept.
        QTest::newRow("ordinary Markdown") << QStringLiteral(
            "local md = '# Title\\n\\nSome *text* with `code </table>` and a [link](http://x).\\n\\n' .."
            "  '| a | b |\\n|---|---|\\n| 1 | <b>2</b> |\\n\\n' .."
            "  '- one\\n- two\\n  - three\\n\\n> quoted\\n\\n<table><tr><td>html</td></tr></table>\\n\\n' .."
            "  string.rep('A paragraph line.\\nAnother line.\\n\\n', 300)\n"
            "w = TextEdit() w:setProperty('markdown', md) assert(w.plainText:find('html'))\n"
            "local l = Label() l.textFormat = 3 l.text = md:sub(1, 5000)\n");
        QTest::newRow("group box title at the bound") << QStringLiteral(
            "w = GroupBox(string.rep('x', 100000)) w:setProperty('title', 'Options') assert(w.title == 'Options')");
        // A line of the style sheet is 53 characters, so 350 lines are 18,550 and stay below the
        // 20,000. The sheet set by name afterwards must replace it whole, which the last assert
        // checks.
        QTest::newRow("style sheet") << QStringLiteral(R"(
w = Widget() w.layout = VBoxLayout{ Label('a'), PushButton('b') }
w.styleSheet = string.rep('QLabel { color: red; } QPushButton { padding: 2px; }\n', 350)
w:setProperty('styleSheet', 'QLabel { color: blue; }')
assert(w.styleSheet == 'QLabel { color: blue; }')
)");
        // The insert goes to the start, where setPlainText() leaves the cursor. Its 'a' becomes a
        // line of its own and its 'b' joins the 19,999 x to make a line of exactly 20,000. With
        // the appended line that is three blocks, none past the bound.
        QTest::newRow("line at the bound") << QStringLiteral(
            "w = PlainTextEdit() w:setPlainText(string.rep('x', 19999)) w:appendPlainText(string.rep('y', 20000)) "
            "w:insertPlainText('a\\nb') assert(w.blockCount == 3, w.blockCount)");
        // 80 characters times 12,000 are 960,000, near the total for a document but within it. The
        // short text set by name then has to replace them all.
        QTest::newRow("long text of short lines") << QStringLiteral(
            "w = PlainTextEdit() w:setPlainText(string.rep(string.rep('x', 79) .. '\\n', 12000)) "
            "w:setProperty('plainText', 'short') assert(w.plainText == 'short')");
        // 19,999 breaks make 20,000 lines, the most one call may bring. The calls after it show
        // that an editor in that state still takes ordinary appends and inserts, and that a single
        // paragraph of 20,000 characters passes.
        QTest::newRow("text edit's long text") << QStringLiteral(
            "w = TextEdit() w:setPlainText(string.rep('word word word\\n', 19999)) w:append('<b>bold</b>') "
            "w:insertHtml('<i>x</i>') w.html = '<p>' .. string.rep('x', 20000) .. '</p>'");
        // A document grows to its bounds over many calls; a text that
        // replaces it starts again from nothing.
        QTest::newRow("document at its bounds") << QStringLiteral(
            "w = PlainTextEdit() for i = 1, 5 do w:appendPlainText(string.rep('a\\n', 19999) .. 'a') end "
            "assert(w.blockCount == 100000, w.blockCount) w:setPlainText(string.rep('b\\n', 19999)) "
            "for i = 1, 4 do w:appendPlainText(string.rep('c', 20000)) end "
            "assert(w.blockCount == 20004, w.blockCount)");
        // The total must fall as well as rise. Ten texts fill the million, clear() frees it for
        // ten more, and takeItem() makes room for one. Shortening item 0 to five characters leaves
        // 900,005, and s:sub(6) has 99,995: exactly 1,000,000 with eleven items. A share not given
        // back would make one of these calls fail.
        QTest::newRow("list at its bound") << QStringLiteral(
            "local s = string.rep('x', 100000) w = ListWidget() for i = 1, 10 do w:addItem(s) end "
            "w:clear() for i = 1, 10 do w:addItem(s) end w:takeItem(0) w:addItem(s) "
            "w:item(0).text = 'short' w:addItem(s:sub(6)) assert(w.count == 11)");
        QTest::newRow("painter text measured at the bound") << QStringLiteral(
            "w = Label() local img = Image(80, 60, 5) local p = Painter(img) "
            "local r = p:boundingRect(Rect(0, 0, 800, 600), 0x1000, string.rep('word ', 20000)) p:done() "
            "assert(r.height > 0)");
        // Item texts are shown as they are: what looks like HTML is no
        // layout work. Header labels past a table's columns are dropped, as
        // Qt drops them.
        const QString items = QStringLiteral("local s, tables = string.rep('x', 100000), string.rep('<table><tr><td>', 30) ");
        // The row of tables is 30 × 15 = 450 characters and 30 levels deep, three times what rich
        // text may have, yet item text takes it. The insert at 0 moves the first long item to 1,
        // which is why the last one is looked up at 2.
        QTest::newRow("list items at the bound") << items + QStringLiteral(
            "w = ListWidget() w:addItem(s) w:insertItem(0, tables) w:addItem(ListWidgetItem(s)) "
            "assert(#w:item(0).text == 30 * 15 and #w:item(2).text == 100000)");
        // setHeaderLabel() replaces the label of the first column only. The 'b' set before must
        // still be there, and the long label it replaced must be gone.
        QTest::newRow("tree header and items at the bound") << items + QStringLiteral(
            "w = TreeWidget() w:setHeaderLabels({s, 'b'}) TreeWidgetItem(w, {tables, s}) w:setHeaderLabel('a') "
            "assert(w.headerItem:text(0) == 'a' and w.headerItem:text(1) == 'b' and #w:topLevelItem(0):text(1) == 100000)");
        // The table has two columns, so the third label finds no place and #h is 2. It is dropped
        // without an error, unlike a label past the length bound, which is refused even beyond the
        // last column.
        QTest::newRow("table header and items at the bound") << items + QStringLiteral(
            "w = TableWidget(1, 2) w:setHorizontalHeaderLabels({s, tables, 'past'}) w:setItem(0, 0, TableWidgetItem(s)) "
            "w:item(0, 0):setData(3, 'tip') local h = w.horizontalHeader "
            "assert(#h == 2 and #h[1] == 100000 and h[2] == tables)");
        // The insert at 0 pushes the first entry to 1, so setItemData() with role 0 rewrites that
        // entry's shown text with a text of the same length. Replacing must not count it twice.
        QTest::newRow("combo entries at the bound") << items + QStringLiteral(
            "w = ComboBox() w:addItem(s) w:insertItem(0, tables, 1) w:setItemData(1, s, 0) "
            "assert(#w:itemText(1) == 100000 and w:itemText(0) == tables)");
        QTest::newRow("painter text at the bound") << QStringLiteral(
            "w = Label() local img = Image(800, 600, 5) local p = Painter(img) "
            "local r = p:drawText(Rect(0, 0, 800, 600), 0x1000, string.rep('x', 100000)) p:done() assert(r.height > 0)");
        // The circle has 10,000 points like the refused zigzag, but its edges are short: a row is
        // crossed only about twice. The last polygon starts at row 3,000 of an image 2,048 high,
        // so no row of it needs filling. The pixel in the middle shows that the accepted polygons
        // were really painted.
        QTest::newRow("ordinary polygons") << QStringLiteral(R"(
w = Label()
local img = Image(2048, 2048, 5)
local p = Painter(img)
p:setRenderHint(1, true)
p.brush = Brush(Color(0, 255, 0), 1)
local star, circle = {}, {}
for i = 0, 19 do
  local r = i % 2 == 0 and 1000 or 400
  star[#star + 1] = Point(1024 + r * math.cos(i * math.pi / 10), 1024 + r * math.sin(i * math.pi / 10))
end
for i = 0, 9999 do
  circle[#circle + 1] = Point(1024 + 1023 * math.cos(i * math.pi / 5000), 1024 + 1023 * math.sin(i * math.pi / 5000))
end
p:drawPolygon(star)
p:drawPolygon(circle, 1)
p:drawConvexPolygon({Point(0, 0), Point(2047, 0), Point(2047, 2047), Point(0, 2047)})
-- A tall zigzag far off the image costs nothing.
local off = {}
for i = 1, 10000 do off[i] = Point(i % 2 * 2047, 3000 + i % 2000) end
p:drawPolygon(off)
p:done()
assert(img:pixel(1024, 1024) ~= 0)
)");
    }
    // The state is made here and not inside runSnippet(), because the widget has to outlive the
    // snippet: showAndLayOut() reads w from the same state afterwards.
    void withinTheBound()
    {
        QFETCH(QString, code);
        ScriptedPrompt prompt;
        QScriptState state;
        QCOMPARE(runSnippet(state, code), QString());
        // A text can be accepted and still fail later, when Qt lays it out. Showing and painting
        // the widget takes the text through that part as well.
        QVERIFY(showAndLayOut(state, "w"));
    }

    // Header labels are held by Qt's own header items, outside Lua: what
    // they take counts against the budget while they are read and while a
    // header keeps them, and labels replaced give their share back.
    void headerLabelsCharged_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        // %1 is the number of labels. All entries share one Lua string, so Lua itself holds the
        // 99,990 characters only once; whatever goes past the budget comes from the copies made
        // for Qt.
        const QString labels =
            QStringLiteral("local s = string.rep('x', 99990) local l = {} for i = 1, %1 do l[i] = s end ");
        // 200 labels are 19,998,000 characters, about 40 MB as UTF-16 against a budget of
        // 33,554,432 bytes. The expected error is the budget's and not the view's million, so the
        // labels must be charged while the list is still being read.
        QTest::newRow("a list past the budget") << labels.arg(200) + "TreeWidget():setHeaderLabels(l)"
                                                << "not enough memory";
        // A view holds at most a million characters of texts: many views
        // past the budget together.
        QTest::newRow("headers kept") << labels.arg(9)
                                             + "local t = {} for k = 1, 20 do t[k] = TableWidget(1, 9) "
                                               "t[k].hHeader = l t[k]:setVerticalHeaderLabels({s}) end"
                                      << "not enough memory";
        // Nine labels are 899,910 characters, within one view's million, and take about 1.8 MB.
        // Twenty trees kept in t need about 36 MB, past the 33.5 MB allowed. The trees must stay
        // in t: if they could be collected, their share might come back.
        QTest::newRow("columns kept") << labels.arg(9)
                                             + "local t = {} for k = 1, 20 do t[k] = TreeWidget{header = l} end"
                                      << "not enough memory";
        // Ten rounds with two headers of 1.8 MB would add up to about 36 MB if nothing were given
        // back, so running through proves the return. At the end only the tree's first label is
        // replaced by 'a', and the ninth still has its full length.
        QTest::newRow("labels replaced") << labels.arg(9)
                                                + "local t, g = TreeWidget(), TableWidget(1, 9) for k = 1, 10 do "
                                                  "t:setHeaderLabels(l) t:setHeaderLabel('a') g.hHeader = l end "
                                                  "assert(t.headerItem:text(0) == 'a' and #t.headerItem:text(8) == 99990)"
                                         << QString();
    }
    void headerLabelsCharged()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        // Small enough that twenty sets of nine labels go past it and large enough for the two
        // sets alive at a time in the last row. The numbers in the rows are reckoned against this
        // figure.
        QScriptState::setMemoryBudget(qint64(32) << 20);
        const QString result = runSnippet(code);
        QScriptState::setMemoryBudget(qint64(256) << 20);
        verifySnippetResult(result, error);
    }

    // A script calling members with texts at their bounds, over and over,
    // is asked about on time: no call keeps the question waiting long.
    void questionComesBetweenCallsAtTheBound_data()
    {
        // Every snippet here is an endless loop, so the one way out is the question and its
        // answer.
        QTest::addColumn<QString>("code");
        // The letter alternates so that each call sets a text unlike the last one; setting an
        // equal text could be skipped. Reading sizeHint then makes the label lay the new text out
        // within the loop.
        QTest::newRow("label by name") << QStringLiteral(
            "local l = Label{wordWrap = true} l:show() local i = 0 "
            "while true do i = i + 1 l:setProperty('text', string.rep(i % 2 == 0 and 'x' or 'y', 100000)) "
            "local h = l.sizeHint end");
        QTest::newRow("nested tables") << QStringLiteral(
            "local e = TextEdit() e:show() "
            "while true do e:setHtml(string.rep('<table border=1><tr><td>', 10) .. 'x') local h = e.sizeHint end");
        // The polygon is refused every time, and pcall() keeps that error from ending the loop.
        // What is timed is the refusal itself, which has to look at 10,000 points, together with a
        // wrapped text at its bound.
        QTest::newRow("painter") << QStringLiteral(
            "local img = Image(2048, 2048, 5) local p = Painter(img) local pts = {} "
            "for i = 1, 10000 do pts[i] = Point(i % 2 * 2047, (i * 997) % 2048) end "
            "while true do pcall(p.drawPolygon, p, pts) "
            "p:drawText(Rect(0, 0, 2048, 2048), 0x1000, string.rep('word ', 20000)) end");
    }
    void questionComesBetweenCallsAtTheBound()
    {
        QFETCH(QString, code);
        // A short interval makes the watchdog want to ask soon. How long it then has to wait for
        // the running call to end is the delay this slot measures.
        WatchdogInterval interval(200);
        ScriptedPrompt prompt;
        // One answer is all that is prepared: Yes, which stops the script. The count below checks
        // that no second question came.
        prompt.answers = {QUserPrompt::Yes};
        QElapsedTimer clock;
        clock.start();
        const QString result = runSnippet(code);
        // The result is printed on failure, since any other error means the loop ended by itself
        // and the time measured says nothing.
        QVERIFY2(result.contains(QLatin1String("stopped by the user")), qPrintable(result));
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        // The clock covers the whole run, with the making of the widgets and texts, so the bound
        // is met only if no single call holds the question back for long.
        QVERIFY2(clock.elapsed() < questionBoundMilliseconds, qPrintable(QString::number(clock.elapsed())));
    }

    // The walk that judges HTML: tables count by their depth and what they
    // hold, blocks by how deep they nest, paragraphs by the text between
    // breaks; text that is no HTML is never refused.
    void richTextShapes_data()
    {
        // fits is what luaRichTextFits() must answer, and longestParagraph what
        // luaLongestParagraph() must find in the same text. The two are separate: a text may fit
        // and still hold a paragraph that a member refuses for its length.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("longestParagraph");
        const auto nest = [](const char *open, int depth) { return QString::fromLatin1(open).repeated(depth); };
        // 200,000 characters without a tag fit, though members would refuse them. The walk judges
        // shape only, and lengths are left to the caller.
        QTest::newRow("plain") << QString(200000, QLatin1Char('x')) << true << 200000;
        QTest::newRow("closed tables side by side") << QStringLiteral("<table><tr><td>a</td></tr></table>").repeated(1000)
                                                   << true << 1;
        // Written in capitals, and the row after it in small letters, so tag names must be
        // compared without regard to case. The two rows also pin the bound between ten and eleven.
        QTest::newRow("ten deep") << nest("<TABLE><tr><td>", 10) + "x" << true << 1;
        QTest::newRow("eleven deep") << nest("<table><tr><td>", 11) + "x" << false << 1;
        QTest::newRow("text in a table") << "<table><tr><td>" + QStringLiteral("word ").repeated(9000) << true << 45000;
        QTest::newRow("text in three tables") << nest("<table><tr><td>", 3) + QStringLiteral("word ").repeated(4000)
                                              << false << 20000;
        // Sixteen tables are opened in all, but never more than eight at once. The depth has to
        // fall again when a table closes.
        QTest::newRow("closed and opened again")
            << (nest("<table><tr><td>", 8) + nest("</table>", 8)).repeated(2) << true << 0;
        QTest::newRow("200 blocks deep") << nest("<div>", 200) << true << 0;
        QTest::newRow("201 blocks deep") << nest("<blockquote>", 201) << false << 0;
        // <br> ends a paragraph for this count, so the answer is the longer part, 40, and not the
        // 70 characters of the whole element.
        QTest::newRow("paragraphs") << "<p>" + QString(30, 'x') + "<br>" + QString(40, 'y') + "</p>" << true << 40;
        // Inside <pre> a line break in the source is a real one, so the parts of 30 and 20 are
        // counted apart.
        QTest::newRow("preformatted lines") << "<pre>" + QString(30, 'x') + "\n" + QString(20, 'y') + "</pre>"
                                            << true << 30;
        // Inline tags neither break the text nor add to it: ab and cd make one run of four.
        QTest::newRow("tags not counted") << QStringLiteral("<b>ab</b><i>cd</i>") << true << 4;
        // Everything from the first < on is taken as a tag that never ends. Only the a and the
        // space before it are left as text, which makes two.
        QTest::newRow("a lone <, read as Qt reads it: a tag") << QStringLiteral("a < b and <<") << true << 2;
        QTest::newRow("closing tags in comments") << nest("<table><tr><td><!--</table>-->", 11) + "x" << false << 1;
        QTest::newRow("closing tags in attributes")
            << nest("<table><tr><td title='x>y</table>'>", 11) + "x" << false << 1;
        QTest::newRow("closing tags in double-quoted attributes")
            << nest("<table><tr><td title=\"</table>\">", 11) + "x" << false << 1;
        // A declaration ends at its first >, which is the one of </table>, so the table is not
        // closed and the second > is left over as text. In the innermost cell it stands before the
        // x, which is why the longest paragraph is 2.
        QTest::newRow("closing tags in declarations") << nest("<table><tr><td><!x</table>>", 11) + "x" << false << 2;
        // &#97; stands for the letter a. In a closing tag this spelling must not count as closing,
        // so eleven tables stay open.
        QTest::newRow("closing tags spelled with entities")
            << nest("<table><tr><td>x</t&#97;ble>", 11) << false << 1;
        // Names of tables count even inside a comment, so this text is refused although it has no
        // text at all. The check would rather find too many tables than too few;
        // readingFindsQtsTables() relies on that direction.
        QTest::newRow("tables named in a comment") << "<!--" + nest("<table>", 11) + "-->" << false << 0;
        QTest::newRow("tables named in an attribute") << "<p title='" + nest("<TABLE>", 11) + "'>x" << false << 1;
        // Three odd spellings, four, four and three times, are eleven tables together. Each of
        // them has to count as one, or the sum stays within ten and the text would fit.
        QTest::newRow("tables spelled with entities, quotes, spaces")
            << nest("<t&#97;ble><tr><td>", 4) + nest("<\"table\"><tr><td>", 4) + nest("< table><tr><td>", 3) + "x"
            << false << 1;
        // The cells have no row around them. Each round does close its table, and yet eleven
        // rounds are refused, so a lone cell must count as opening a table of its own.
        QTest::newRow("lone cells make tables") << nest("<table><td>x</table>", 11) << false << 1;
        QTest::newRow("closed tables with comments and attributes side by side")
            << nest("<table title='a>b'><tr><td><!-- c --><p>x</p></td></tr></table>", 1000) << true << 1;
        // Five hundred rounds of items and paragraphs without closing tags still fit: the next
        // <li> or <p> ends the one before, so they must not add up to nesting.
        QTest::newRow("unclosed paragraphs and items") << nest("<ul><li>a<li>b</ul><p>c<p>d", 500) << true << 1;
        QTest::newRow("a table of ordinary spans")
            << "<table><tr><th colspan=3>head</th></tr>" + QStringLiteral("<tr><td>a</td><td rowspan=2>b</td><td>c</td></tr>").repeated(100)
                   + "</table>"
            << true << 4;
        // 100 rows of 100 cells are a grid of 10,000, which fits at the outermost level. Compare
        // the last row, where a grid of the same size lies three tables deep.
        QTest::newRow("a wide grid") << "<table>" + ("<tr>" + QStringLiteral("<td></td>").repeated(100) + "</tr>").repeated(100)
                                     << true << 0;
        // One row decides the width of all: 200 rows of 20,000 columns are 4,000,000 cells,
        // although 199 rows have a single cell. Adding up the spans row by row would find only
        // about 20,000.
        QTest::newRow("one wide row among many")
            << "<table>" + QStringLiteral("<tr><td>x</td></tr>").repeated(199) + "<tr><td colspan=20000>x</td></tr></table>"
            << false << 1;
        // &#48; is the digit 0, so the span reads 20000 once the entity is resolved. Read only up
        // to the ampersand it would be 2, and the table would look harmless.
        QTest::newRow("a span spelled with an entity and quotes")
            << "<table>" + QStringLiteral("<tr><td colspan=\"2&#48;000\">x</td></tr>").repeated(10) + "</table>" << false << 1;
        // There is no <table> at all here. Spans of cells outside any table have to be weighed
        // too, as lone cells make tables.
        QTest::newRow("a lone cell's span") << QStringLiteral("<td colspan=3000>x</td><tr><td colspan=3000>y").repeated(10)
                                            << false << 1;
        // Ten rows of 1,000 columns are 10,000 cells, no more than the wide grid that fits. Lying
        // in the third table makes them weigh more, and the text is refused.
        QTest::newRow("spans in nested tables weigh by depth")
            << "<table><tr><td><table><tr><td><table>" + QStringLiteral("<tr><td colspan=1000>x</td></tr>").repeated(10)
                   + "</table></td></tr></table></td></tr></table>"
            << false << 1;
    }
    void richTextShapes()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QFETCH(int, longestParagraph);
        QString why;
        QCOMPARE(luaRichTextFits(text, &why), fits);
        // A reason is given exactly when the text is refused. Members build their messages from
        // it, so an empty one would leave the script's author with half a sentence.
        QCOMPARE(why.isEmpty(), fits);
        // The cast gives both sides the same type, which QCOMPARE needs to compare them.
        QCOMPARE(luaLongestParagraph(text), qsizetype(longestParagraph));
    }

    // A tool tip the item's own class answers is held to the bound too: Qt
    // asks for it outside any call of the script, so past the bound the
    // item's own value answers instead, as for any error in data.
    void answeredToolTipFallsBack()
    {
        // Stands by so that an error or question raised while Qt asks for the tool tip would not
        // open a window and hold the test up.
        ScriptedPrompt prompt;
        QScriptState state;
        // Tipped overrides data() and answers role 3 with 21 nested tables, while 'stored' is what
        // was set by the property. The assert at the end already checks the fallback from within
        // the script, and the C++ lines below check it from Qt's side.
        QCOMPARE(runSnippet(state, QStringLiteral(
                                "class 'Tipped' (ListWidgetItem)\n"
                                "function Tipped:__init(t) ListWidgetItem.__init(self, t) end\n"
                                "function Tipped:data(role) if role == 3 then\n"
                                "  return string.rep('<table><tr><td><!--</table>-->', 21) .. 'x' end\n"
                                "  return ListWidgetItem.data(self, role) end\n"
                                "list = ListWidget() local it = Tipped('x') it.toolTip = 'stored' list:addItem(it)\n"
                                "assert(list:item(0).toolTip == 'stored')")),
                 QString());
        auto *list = qobject_cast<QListWidget *>(luaGlobalObject(state, "list"));
        QVERIFY(list);
        // toolTip() goes through the virtual data(), so this is the path Qt itself takes, with no
        // script call running that could receive an error.
        QCOMPARE(list->item(0)->toolTip(), QStringLiteral("stored"));
    }

    // What the clipboard brings is weighed as an insert: the table check
    // with the tables around the cursor, the lines of one call, the
    // document's totals. Each of these kept the program in one call for
    // tens of seconds or never returned.
    void pastesAreWeighed_data()
    {
        // Rows with an empty clipboardFormat fill the clipboard themselves by e:copy(); the others
        // have the slot put the given bytes there first, as another program would. An empty error
        // means the snippet has to run through.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("clipboardFormat");
        QTest::addColumn<QByteArray>("clipboardData");
        QTest::addColumn<QString>("error");
        // The copied text is six tables deep, and find() puts the cursor in the sixth table of a
        // document just like it. Six around the cursor and six pasted make twelve, past the bound
        // of ten.
        QTest::newRow("nested tables into their own innermost cell")
            << "e = TextEdit() e:setHtml(string.rep('<table><tr><td>', 6) .. 'x') "
               "e:selectAll() e:copy() e:setHtml(string.rep('<table><tr><td>', 6) .. 'x') assert(e:find('x')) e:paste() e:paste()"
            << QString() << QByteArray() << "TextEdit: paste has HTML tables nested too deep";
        // The document starts at 20,000 lines. In the first round one paste replaces the selection
        // and the second adds as many again, 39,999 lines, which are then copied. The next paste
        // brings more lines than one call may add and is refused.
        QTest::newRow("empty lines doubled") << "e = PlainTextEdit() e:setPlainText(string.rep('\\n', 19999)) "
                                                "for i = 1, 3 do e:selectAll() e:copy() e:paste() e:paste() end"
                                             << QString() << QByteArray()
                                             << "PlainTextEdit: paste has more than 20000 lines";
        // The copy is 200,000 characters in short lines. Five pastes reach the million and the
        // sixth goes past it, while no single paste comes near a bound of its own.
        QTest::newRow("pastes past the characters")
            << "e = PlainTextEdit() e:setPlainText(string.rep(string.rep('x', 99) .. '\\n', 2000)) "
               "e:selectAll() e:copy() e:setPlainText('') for i = 1, 30 do e:paste() end"
            << QString() << QByteArray() << "PlainTextEdit: paste makes the document longer than 1000000 characters";
        // Each paste adds 19,999 breaks, within the bound of one call. Five make 99,996 lines, and
        // the sixth would pass 100,000.
        QTest::newRow("pastes past the lines")
            << "e = PlainTextEdit() e:setPlainText(string.rep('\\n', 19999)) "
               "e:selectAll() e:copy() e:setPlainText('') for i = 1, 30 do e:paste() end"
            << QString() << QByteArray() << "PlainTextEdit: paste makes the document hold more than 100000 lines";
        QTest::newRow("spanned cells from elsewhere")
            << "TextEdit():paste()" << "text/html"
            << "<table>" + QByteArray("<tr><td colspan=20000>x</td></tr>").repeated(200) + "</table>"
            << "TextEdit: paste has HTML tables too large";
        // Qt's editors read Markdown first when it is the first format, even
        // a plain text editor.
        QTest::newRow("Markdown's joined paragraph")
            << "PlainTextEdit():paste()" << "text/markdown" << QByteArray("word word\n").repeated(3000)
            << "PlainTextEdit: paste has a paragraph longer than 20000 characters";
        // The first paste replaces the selected line by itself, so nothing changes. The second
        // lands at its end and would make one line of 30,000.
        QTest::newRow("a long line into a line") << "e = PlainTextEdit() e:setPlainText(string.rep('y', 15000)) "
                                                    "e:selectAll() e:copy() e:paste() e:paste()"
                                                 << QString() << QByteArray()
                                                 << "PlainTextEdit: paste makes a line longer than 20000 characters";
        // select(2, ...) takes the second result of gsub(), the number of matches, so the asserts
        // count how often 'bold' occurs. The first paste replaces the selection and the second
        // adds a copy, which makes two; undo takes one away and redo brings it back, so a weighed
        // paste is still a single step of the history.
        QTest::newRow("ordinary pastes")
            << "e = PlainTextEdit() e:setPlainText('abc') e:selectAll() e:copy() e:paste() e:paste() "
               "assert(e.plainText == 'abcabc', e.plainText) "
               "t = TextEdit() t:setHtml('<b>bold</b><table><tr><td>c</td></tr></table>') t:selectAll() t:copy() "
               "t:paste() t:paste() assert(select(2, t.plainText:gsub('bold', '')) == 2, t.plainText) "
               "t:undo() assert(select(2, t.plainText:gsub('bold', '')) == 1) t:redo() "
               "assert(select(2, t.plainText:gsub('bold', '')) == 2)"
            << QString() << QByteArray() << QString();
        // The 30,000 lines are past the bound, but a read-only editor inserts nothing, so there is
        // nothing to refuse and no error may come.
        QTest::newRow("read-only editors take nothing") << "e = TextEdit() e.readOnly = true e:paste()"
                                                        << "text/plain" << QByteArray("\n").repeated(30000)
                                                        << QString();
    }
    void pastesAreWeighed()
    {
        QFETCH(QString, code);
        QFETCH(QString, clipboardFormat);
        QFETCH(QByteArray, clipboardData);
        QFETCH(QString, error);
        if (!clipboardFormat.isEmpty()) {
            // Made with new and without a parent because the clipboard takes ownership in
            // setMimeData(). It must not be deleted here.
            auto *data = new QMimeData;
            data->setData(clipboardFormat, clipboardData);
            // The other formats come with a short plain text that would be within every bound. The
            // expected error can then only arise if the paste weighs the format Qt will really
            // insert.
            if (clipboardFormat != QLatin1String("text/plain"))
                data->setText(QStringLiteral("short"));
            QGuiApplication::clipboard()->setMimeData(data);
        }
        ScriptedPrompt prompt;
        verifySnippetResult(runSnippet(code), error);
    }

    // The user's paste key and a drop reach Qt's insertion with no script
    // call around them: an editor a script made inserts nothing past its
    // bounds, and says it cannot paste it.
    void usersPastesAndDropsAreWeighed()
    {
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral("e = PlainTextEdit() e:setPlainText('keep')")), QString());
        auto *edit = qobject_cast<QPlainTextEdit *>(luaGlobalObject(state, "e"));
        QVERIFY(edit);
        // Set outright, so that the drops below do not depend on what the editor was made with.
        edit->setAcceptDrops(true);
        // 30,000 breaks are more lines than one call may add, while the characters are few. It
        // serves for the paste key and the drop alike.
        const QString tooMany = QStringLiteral("\n").repeated(30000);
        QGuiApplication::clipboard()->setText(tooMany);
        QCOMPARE(runSnippet(state, QStringLiteral("assert(not e.canPaste)")), QString());
        // The key goes straight to the editor, so the paste runs in Qt's own key handling with no
        // Lua call to raise an error in. Leaving the text as it was is the only sign of the
        // refusal.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), QStringLiteral("keep"));

        // Plays a whole drag, enter, move and drop, in the order Qt delivers it. The events go to
        // the viewport, the part of a scroll area that receives them. sendEvent() returns only
        // after the event is handled, so the data may live on the stack.
        const auto drop = [edit](const QString &text) {
            QMimeData data;
            data.setText(text);
            QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit->viewport(), &enter);
            QDragMoveEvent move(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit->viewport(), &move);
            QDropEvent event(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // Asks for a copy outright, whatever action the platform would choose by default.
            event.setDropAction(Qt::CopyAction);
            QCoreApplication::sendEvent(edit->viewport(), &event);
        };
        drop(tooMany);
        QCOMPARE(edit->toPlainText(), QStringLiteral("keep"));

        QGuiApplication::clipboard()->setText(QStringLiteral("more"));
        // canPaste has to follow the clipboard: it was false for the long text and must be true
        // again for this one.
        QCOMPARE(runSnippet(state, QStringLiteral("assert(e.canPaste)")), QString());
        // setPlainText() left the cursor at the start. Without this move the result would be
        // "morekeep".
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), QStringLiteral("keepmore"));
        drop(QStringLiteral("!"));
        // Where the drop lands depends on the font and on which letter lies under the point (2,
        // 2), so only the presence of the mark is checked and not its place.
        QVERIFY2(edit->toPlainText().contains(QLatin1Char('!')), qPrintable(edit->toPlainText()));
    }

    // What the clipboard or a drop offers is read once; that reading is
    // weighed and inserted. Data another program owns may answer each
    // request differently: a paste weighed the first answer and inserted a
    // later one, past every bound.
    void insertedIsWhatWasWeighed_data()
    {
        // how is paste for a script's e:paste(), key for Ctrl+V, or drop. firstAnswers is the
        // number of requests that get the small text before the data turns into the long one; it
        // is varied so that a second reading is caught at whichever request it comes.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<int>("firstAnswers");
        QTest::addColumn<QString>("expected");
        const QByteArray small("abc");
        QTest::newRow("script's paste, third answer long") << "PlainTextEdit"
                                                           << "paste"
                                                           << "text/plain" << small << 2 << "abc";
        QTest::newRow("script's paste, second answer long") << "PlainTextEdit"
                                                            << "paste"
                                                            << "text/plain" << small << 1 << "abc";
        // The tags are gone in the expected value, since it is compared with the editor's plain
        // text.
        QTest::newRow("script's paste of HTML") << "TextEdit"
                                                << "paste"
                                                << "text/html" << QByteArray("<b>abc</b>") << 2 << "abc";
        QTest::newRow("user's paste key") << "PlainTextEdit"
                                          << "key"
                                          << "text/plain" << small << 1 << "abc";
        QTest::newRow("user's paste key, HTML") << "TextEdit"
                                                << "key"
                                                << "text/html" << QByteArray("<b>abc</b>") << 1 << "abc";
        // Qt asks twice whether it can insert the drop before it inserts
        // it.
        QTest::newRow("drop") << "PlainTextEdit"
                              << "drop"
                              << "text/plain" << small << 3 << "abc";
    }
    void insertedIsWhatWasWeighed()
    {
        QFETCH(QString, editor);
        QFETCH(QString, how);
        QFETCH(QString, format);
        QFETCH(QByteArray, first);
        QFETCH(int, firstAnswers);
        QFETCH(QString, expected);
        // Later answers: more lines than one call may add.
        const QByteArray later = format == QLatin1String("text/html") ? QByteArray("<p>x</p>").repeated(30000)
                                                                      : QByteArray("\n").repeated(30000);
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral("e = %1()").arg(editor)), QString());
        // QAbstractScrollArea is the base both editors share, and it has the viewport() that the
        // drag events are sent to.
        auto *edit = qobject_cast<QAbstractScrollArea *>(luaGlobalObject(state, "e"));
        QVERIFY(edit);
        // toPlainText() is not part of that shared base, so the editor's real class is looked up
        // here. The last cast needs no check, as the rows name only these two editors.
        const auto text = [edit] {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
                return plain->toPlainText();
            return qobject_cast<QTextEdit *>(edit)->toPlainText();
        };
        // Who deletes this depends on the branch: the clipboard owns it once it is set there,
        // while the drop leaves it to this slot.
        auto *data = new ChangingMimeData(format, first, later, firstAnswers);
        if (how == QLatin1String("drop")) {
            edit->setAcceptDrops(true);
            QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit->viewport(), &enter);
            QDragMoveEvent move(QPoint(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit->viewport(), &move);
            // The enter and move events may have asked for the data already. Starting the count
            // anew gives the drop itself the number of small answers the row states.
            data->restart();
            QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            drop.setDropAction(Qt::CopyAction);
            QCoreApplication::sendEvent(edit->viewport(), &drop);
            // sendEvent() has returned, so neither the drop event nor the editor still reads the
            // data.
            delete data;
        } else {
            QGuiApplication::clipboard()->setMimeData(data);
            if (how == QLatin1String("key"))
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            else
                QCOMPARE(runSnippet(state, QStringLiteral("e:paste()")), QString());
            // The clipboard deletes the data here, so the next row cannot paste what this one left
            // behind.
            QGuiApplication::clipboard()->clear();
        }
        QCOMPARE(text(), expected);
    }

    // An undo step can bring back what the user typed past the bounds: it
    // is taken back, and the document stays as it was.
    void historyStepsPastTheBoundsAreTakenBack()
    {
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral("e = TextEdit()")), QString());
        auto *edit = qobject_cast<QTextEdit *>(luaGlobalObject(state, "e"));
        QVERIFY(edit);
        QTextCursor cursor(edit->document());
        // A line is 99 letters and its break, 100 characters, so each insert is 600,000 and the
        // two together are 1,200,000. Both are well below the bound on lines, so only the
        // characters can be the reason for the refusal.
        cursor.insertText(QStringLiteral("%1\n").arg(QString(99, QLatin1Char('x'))).repeated(6000));
        cursor.insertText(QStringLiteral("%1\n").arg(QString(99, QLatin1Char('y'))).repeated(6000));
        cursor.select(QTextCursor::Document);
        // Removing everything is the step that undo would reverse. The document is empty and
        // within its bounds now, but its history holds the 1,200,000 characters.
        cursor.removeSelectedText();
        QVERIFY(edit->document()->isEmpty());
        verifySnippetResult(runSnippet(state, QStringLiteral("e:undo()")),
                            QStringLiteral("TextEdit: undo would make the document longer than 1000000 characters"));
        // The step cannot be judged before it is made, so it must have been reversed again. A
        // document left full here would have passed its bound in spite of the error.
        QVERIFY(edit->document()->isEmpty());
        // The history must still work after a refusal: a new insert can be undone, and undoing it
        // takes away that insert and nothing more.
        QCOMPARE(runSnippet(state, QStringLiteral("e:insertPlainText('z') e:undo() assert(e.plainText == '')")),
                 QString());
    }

    // Qt's reader never builds a table deeper than the check's reading of
    // the same text finds, however comments, quotes, entities, lone cells
    // and closing tags mix: random texts of such pieces, each also read by
    // Qt.
    void readingFindsQtsTables()
    {
        // Pieces and not whole elements, so that quotes, comments and tags are left open or cut
        // each other short in ways nobody would write by hand. New odd spellings of a table belong
        // here.
        static const char *const pieces[] = {
            "<table>", "<tr>", "<td>", "<th>", "</table>", "</td>", "</tr>", "<!--", "-->", "<!", "'", "\"",
            ">", "/", " ", "x", "<td title='", "<td title=\"", "<t&#97;ble>", "</t&#97;ble>", "<p>", "</p>",
            "<caption>", "<tbody>", "</tbody>", "<thead>", "<b>", "</b>", "\\", "<", "=", "<td/>", "<table/>",
            "<li>", "<ul>", "</ul>", "<dl>", "<dt>", "<dd>", "< table>", "</ table>", "<\"table\">", "&", ";",
            "<div>", "</div>", "<style>", "</style>", "<table x>", "<br>", "</br>", "<tr/>", "<pre>", "\n"};
        constexpr int pieceCount = int(sizeof(pieces) / sizeof(*pieces));
        // Counts the tables on the deepest path down from a frame. It is a std::function because a
        // lambda cannot name itself otherwise, and it is captured by reference since it calls
        // itself.
        const std::function<int(QTextFrame *)> depthOf = [&depthOf](QTextFrame *frame) {
            int deepest = 0;
            for (QTextFrame *child : frame->childFrames())
                deepest = qMax(deepest, depthOf(child));
            // Only frames that are tables add a level. The document's root frame and other frames
            // pass on what they contain.
            return deepest + (qobject_cast<QTextTable *>(frame) ? 1 : 0);
        };
        // The seed is fixed, so each run tries the same 500 texts and a failure can be repeated.
        // Changing the pieces or their order changes all the texts.
        QRandomGenerator random(75);
        int deepestSeen = 0;
        for (int round = 0; round < 500; ++round) {
            QString text;
            // bounded(45) gives 0 to 44, so a text has 5 to 49 pieces.
            const int length = 5 + int(random.bounded(45));
            for (int i = 0; i < length; ++i)
                text += QLatin1String(pieces[random.bounded(pieceCount)]);
            QTextDocument document;
            document.setHtml(text);
            const int built = depthOf(document.rootFrame());
            deepestSeen = qMax(deepestSeen, built);
            // The comparison goes one way on purpose. Finding more tables than Qt builds only
            // refuses a little early, but finding fewer would let through a text deeper than the
            // bound. The failing text is printed, so it can be made a row of
            // richTextShapes_data().
            QVERIFY2(luaRichTextTableDepth(text) >= built, qPrintable(QString::number(built) + ": " + text));
        }
        // The pieces do build nested tables.
        QVERIFY(deepestSeen >= 3);
    }
};

// Supplies main() with a QApplication, which the widgets, the clipboard and the painting need. The
// moc output is included below it because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_MAIN(TestScriptTexts)
#include "tst_scripttexts.moc"
