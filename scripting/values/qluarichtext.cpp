// Weighs rich text and Markdown before Qt lays them out: how deep its
// elements nest, and how much work its tables take (a table nested in
// others is laid out again at each width its outer ones try).

#include "values/qluarichtext_p.h"
#include "values/qluatexts.h"
#include "values/qluatextresources.h"

#include <QString>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>


namespace {

// The work of a rich text's tables, in units of one empty table laid out
// once: a table n deep is laid out about 2^(n-1) times (each level measures
// its cells' widths before it places them), and the text inside it as often,
// about 32 characters costing as much as one empty table (a cell's text is
// laid out again at each width tried). Ten empty tables nested in one
// another take about 2^10 units, which Qt lays out in a few tenths of a
// second; eleven take twice as long, twenty took 43 s. A thousand tables side
// by side take a thousand; a wrapped label of 20,000 characters in three
// nested tables, about 2500, took two seconds.
constexpr double maxTableWork = 1536;
constexpr double charactersPerTable = 32;
// A table's grid is as wide as its widest row counts with its column spans
// and as tall as its rows and row spans reach; Qt makes and lays out every
// place of that grid, spanned or not (two hundred rows with one cell
// spanning 20,000 columns took 38 s). About sixteen empty places cost as
// much as one empty table.
constexpr double placesPerTable = 16;

// How often a table n deep, and what it holds, is laid out.
double layoutsAtDepth(int tables)
{
    return tables > 0 ? std::ldexp(1.0, qMin(tables - 1, 60)) : 0;
}

// How Qt's HTML reader sees an element: its display (a paragraph climbs out
// of inline elements to the nearest block), which parents it accepts, and
// whether it holds children at all.
enum class ElementKind : quint8 {
    Other,
    Table,
    Row,
    Cell,
    Section, // thead, tbody, tfoot
    Caption,
    Paragraph,
    ListItem,
    DefinitionList, // dl
    Term, // dt
    Description, // dd
    Body,
    Head,
    Pre,
    Void // br, img, hr, meta: never a parent
};
enum class Display : quint8 { Inline, Block, Table, None };

struct ElementInfo
{
    ElementKind kind = ElementKind::Other;
    Display display = Display::Inline;
    bool countsAsBlock = false; // opens a block for the nesting bound when seen where Qt may skip it
};

ElementInfo elementInfo(const QString &name)
{
    struct Entry
    {
        const char *name;
        ElementKind kind;
        Display display;
    };
    static const Entry entries[] = {
        {"blockquote", ElementKind::Other, Display::Block}, {"body", ElementKind::Body, Display::Block},
        {"br", ElementKind::Void, Display::Inline},         {"caption", ElementKind::Caption, Display::Block},
        {"center", ElementKind::Other, Display::Block},     {"dd", ElementKind::Description, Display::Block},
        {"div", ElementKind::Other, Display::Block},        {"dl", ElementKind::DefinitionList, Display::Block},
        {"dt", ElementKind::Term, Display::Block},          {"h1", ElementKind::Other, Display::Block},
        {"h2", ElementKind::Other, Display::Block},         {"h3", ElementKind::Other, Display::Block},
        {"h4", ElementKind::Other, Display::Block},         {"h5", ElementKind::Other, Display::Block},
        {"h6", ElementKind::Other, Display::Block},         {"head", ElementKind::Head, Display::None},
        {"hr", ElementKind::Void, Display::Block},          {"img", ElementKind::Void, Display::Inline},
        {"li", ElementKind::ListItem, Display::Block},      {"link", ElementKind::Other, Display::None},
        {"meta", ElementKind::Void, Display::None},         {"ol", ElementKind::Other, Display::Block},
        {"p", ElementKind::Paragraph, Display::Block},      {"pre", ElementKind::Pre, Display::Block},
        {"qt", ElementKind::Body, Display::Block},          {"script", ElementKind::Other, Display::None},
        {"style", ElementKind::Other, Display::None},       {"table", ElementKind::Table, Display::Table},
        {"tbody", ElementKind::Section, Display::Table},    {"td", ElementKind::Cell, Display::Block},
        {"tfoot", ElementKind::Section, Display::Table},    {"th", ElementKind::Cell, Display::Block},
        {"thead", ElementKind::Section, Display::Table},    {"title", ElementKind::Other, Display::None},
        {"tr", ElementKind::Row, Display::Table},           {"ul", ElementKind::Other, Display::Block},
    };
    ElementInfo info;
    for (const Entry &entry : entries) {
        if (name == QLatin1String(entry.name)) {
            info.kind = entry.kind;
            info.display = entry.display;
            break;
        }
    }
    info.countsAsBlock = info.kind != ElementKind::Void && info.display != Display::Inline
                         && info.display != Display::None;
    return info;
}

bool breaksParagraph(const QString &tag)
{
    static const char *const breaks[] = {"p", "br", "div", "li", "tr", "td", "th", "table", "pre", "hr", "ul",
                                         "ol", "dl", "dt", "dd", "blockquote", "h1", "h2", "h3", "h4", "h5", "h6",
                                         "center", "body", "html", "caption"};
    for (const char *b : breaks) {
        if (tag == QLatin1String(b))
            return true;
    }
    return false;
}

// One reading of a text as HTML: how its tables and elements nest and how
// long its paragraphs run.
struct RichTextShape
{
    double tableWork = 0;
    int deepestTable = 0;
    int deepestNesting = 0;
    qsizetype longestParagraph = 0;
    // Without trusted closes: the places of one grid holding every row and
    // cell read, as wide as the widest row.
    double looseGridPlaces = 0;
    // The part of tableWork the tables' grids make, and the most places
    // one grid has.
    double gridWork = 0;
    double largestGridPlaces = 0;
};

// Whether an element of kind may stand directly in one of parent's kind;
// Qt climbs to the nearest ancestor that takes it.
bool allowedIn(ElementKind kind, ElementKind parent)
{
    switch (kind) {
    case ElementKind::Description:
        return parent == ElementKind::Term || parent == ElementKind::DefinitionList;
    case ElementKind::Term:
        return parent == ElementKind::DefinitionList;
    case ElementKind::Row:
        return parent == ElementKind::Table || parent == ElementKind::Section;
    case ElementKind::Cell:
        return parent == ElementKind::Row;
    case ElementKind::Section:
    case ElementKind::Caption:
        return parent == ElementKind::Table;
    case ElementKind::Body:
        return parent != ElementKind::Head;
    default:
        return true;
    }
}

// The grid a table makes, as far as its rows and cells were read.
struct TableGrid
{
    double rows = 0;
    double columns = 0; // of the row being read, with its spans
    double spanned = 0; // columns that cells spanning rows take from later rows
    double widest = 0;
    double tallest = 0;
};

// One open element of the reading.
struct OpenElement
{
    QString name; // empty when no closing tag is trusted to find it
    ElementKind kind;
    Display display;
    TableGrid grid; // a table's
};

// What a rich text makes, read the way Qt's HTML reader reads it (the same
// rules for tags, quoted words, entities, comments, declarations, where an
// attribute ends and which ancestor a tag closes, the tables and rows it
// makes for a cell or row standing alone), with two changes that only make
// the reading larger: a name of a table or block Qt skips (in a comment, a
// declaration, an attribute, the rest of a tag) counts as opened there and
// never closed, and with trustCloses false no tag or rule closes anything.
class RichTextReading
{
public:
    RichTextReading(const QString &text, bool trustCloses, int tablesAround)
        : m_text(text)
        , m_len(text.size())
        , m_trustCloses(trustCloses)
        , m_phantomTables(qMax(0, tablesAround))
    {
    }

    RichTextShape read()
    {
        m_shape.deepestTable = m_phantomTables;
        while (m_pos < m_len && !m_tooDeep) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('<')) {
                const qsizetype tagStart = m_pos;
                parseTag();
                countSkipped(tagStart, qMin(m_pos, m_len));
                continue;
            }
            if (m_pre > 0 && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
                endRun();
            else
                ++m_run;
            m_shape.tableWork += layoutsAtDepth(tables()) / charactersPerTable;
        }
        endRun();
        popTo(0);
        return m_shape;
    }

private:
    static bool isHtmlSpace(QChar c) { return c.isSpace() && c != QChar::ParagraphSeparator; }

    bool hasPrefix(QChar c, qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_len && m_text.at(m_pos + ahead) == c;
    }

    void eatSpace()
    {
        while (m_pos < m_len && isHtmlSpace(m_text.at(m_pos)))
            ++m_pos;
    }

    int tables() const { return m_tablesOpen + m_phantomTables; }

    void endRun()
    {
        m_shape.longestParagraph = qMax(m_shape.longestParagraph, m_run);
        m_run = 0;
    }

    // An entity after '&', read as far as Qt reads it. A number gives its
    // character; a name stands for a character no tag name holds (Qt knows
    // only names of letters and digits, so any other one is read as text,
    // as Qt reads it). Either marks the word (m_wordHasEntity).
    QString parseEntity()
    {
        const qsizetype recover = m_pos;
        qsizetype length = 0;
        bool ended = false;
        while (m_pos < m_len) {
            const QChar c = m_text.at(m_pos++);
            if (c.isSpace() || m_pos - recover > 9)
                break;
            if (c == QLatin1Char(';')) {
                ended = true;
                break;
            }
            ++length;
        }
        if (ended && length > 0) {
            const QStringView entity = QStringView(m_text).mid(recover, length);
            if (entity.size() > 1 && entity.at(0) == QLatin1Char('#')) {
                QStringView digits = entity.mid(1);
                int base = 10;
                if (digits.at(0).toLower() == QLatin1Char('x')) {
                    digits = digits.mid(1);
                    base = 16;
                }
                bool ok = false;
                const uint code = digits.toUInt(&ok, base);
                if (ok) {
                    m_wordHasEntity = true;
                    return code < 0x80 ? QString(QChar(char16_t(code))) : QString(QChar(0xfffd));
                }
            } else if (std::all_of(entity.begin(), entity.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
                m_wordHasEntity = true;
                return QStringLiteral("&");
            }
        }
        m_pos = recover;
        return QStringLiteral("&");
    }

    // One word, quoted or not, as Qt reads tag names and attributes.
    QString parseWord()
    {
        m_wordHasEntity = false;
        QString word;
        if (hasPrefix(QLatin1Char('"'))) {
            ++m_pos;
            while (m_pos < m_len) {
                const QChar c = m_text.at(m_pos++);
                if (c == QLatin1Char('"'))
                    break;
                if (c == QLatin1Char('&'))
                    word += parseEntity();
                else
                    word += c;
            }
        } else if (hasPrefix(QLatin1Char('\''))) {
            ++m_pos;
            while (m_pos < m_len) {
                const QChar c = m_text.at(m_pos++);
                // A quote after a backslash does not end the word.
                if (c == QLatin1Char('\'') && m_text.at(m_pos - 2) != QLatin1Char('\\'))
                    break;
                word += c;
            }
        } else {
            while (m_pos < m_len) {
                const QChar c = m_text.at(m_pos++);
                if (c == QLatin1Char('>') || (c == QLatin1Char('/') && hasPrefix(QLatin1Char('>')))
                    || c == QLatin1Char('<') || c == QLatin1Char('=') || c.isSpace()) {
                    --m_pos;
                    break;
                }
                if (c == QLatin1Char('&'))
                    word += parseEntity();
                else
                    word += c;
            }
        }
        return word;
    }

    void parseAttributes()
    {
        while (m_pos < m_len) {
            eatSpace();
            if (hasPrefix(QLatin1Char('>')) || hasPrefix(QLatin1Char('/')))
                break;
            const QString key = parseWord().toLower();
            if (key.isEmpty())
                break;
            eatSpace();
            if (hasPrefix(QLatin1Char('='))) {
                ++m_pos;
                eatSpace();
                const QString value = parseWord();
                if (key == QLatin1String("colspan"))
                    m_colSpan = spanOf(value);
                else if (key == QLatin1String("rowspan"))
                    m_rowSpan = spanOf(value);
            }
        }
    }

    // After '<'.
    void parseTag()
    {
        eatSpace();
        if (hasPrefix(QLatin1Char('!'))) {
            ++m_pos;
            if (hasPrefix(QLatin1Char('-')) && hasPrefix(QLatin1Char('-'), 1)) {
                m_pos += 2;
                const qsizetype end = m_text.indexOf(QLatin1String("-->"), m_pos);
                m_pos = end >= 0 ? end + 3 : m_len;
            } else {
                while (m_pos < m_len && m_text.at(m_pos++) != QLatin1Char('>')) {
                }
            }
            return;
        }
        if (hasPrefix(QLatin1Char('/'))) {
            ++m_pos;
            const QString name = parseWord().toLower().trimmed();
            const bool spelledPlainly = !m_wordHasEntity;
            while (m_pos < m_len && m_text.at(m_pos++) != QLatin1Char('>')) {
            }
            if (spelledPlainly)
                close(name);
            return;
        }
        const QString name = parseWord().toLower();
        const bool spelledPlainly = !m_wordHasEntity;
        m_colSpan = 1;
        m_rowSpan = 1;
        if (m_pos < m_len && m_text.at(m_pos).isSpace())
            parseAttributes();
        bool selfClosed = false;
        while (m_pos < m_len && m_text.at(m_pos) != QLatin1Char('>')) {
            if (m_text.at(m_pos) == QLatin1Char('/'))
                selfClosed = true;
            ++m_pos;
        }
        ++m_pos;
        open(name, spelledPlainly, selfClosed);
    }

    // A span as Qt reads it: a whole number, at least 1.
    static double spanOf(const QString &value)
    {
        bool ok = false;
        const qlonglong span = value.trimmed().toLongLong(&ok);
        return ok && span > 1 ? double(span) : 1;
    }

    // A row or cell adds to the grid of the table it stands in.
    void growGrid(ElementKind kind)
    {
        const qsizetype at = nearest(ElementKind::Table, m_open.size() - 1);
        if (at < 0 && m_trustCloses)
            return;
        TableGrid &grid = m_trustCloses ? m_open[at].grid : m_looseGrid;
        if (kind == ElementKind::Row) {
            grid.rows += 1;
            grid.columns = 0;
        } else {
            grid.rows = qMax(grid.rows, 1.0);
            grid.columns += m_colSpan;
            if (m_rowSpan > 1)
                grid.spanned += m_colSpan;
            grid.tallest = qMax(grid.tallest, grid.rows - 1 + m_rowSpan);
        }
        grid.tallest = qMax(grid.tallest, grid.rows);
        grid.widest = qMax(grid.widest, grid.columns + grid.spanned);
        if (!m_trustCloses)
            m_shape.looseGridPlaces = grid.tallest * grid.widest;
    }

    void push(const QString &name, ElementKind kind, Display display)
    {
        if (!m_open.isEmpty() && m_open.constLast().display == Display::None)
            display = Display::None;
        if (kind == ElementKind::Row || kind == ElementKind::Cell)
            growGrid(kind);
        m_open.append({name, kind, display, TableGrid()});
        if (kind == ElementKind::Table) {
            ++m_tablesOpen;
            m_shape.deepestTable = qMax(m_shape.deepestTable, tables());
            m_shape.tableWork += layoutsAtDepth(tables());
        } else if (kind == ElementKind::Pre) {
            ++m_pre;
        }
        noteNesting();
    }

    void popTo(qsizetype size)
    {
        while (m_open.size() > size) {
            const ElementKind kind = m_open.constLast().kind;
            if (kind == ElementKind::Table) {
                const TableGrid &grid = m_open.constLast().grid;
                const double places = grid.tallest * grid.widest;
                m_shape.gridWork += places * layoutsAtDepth(tables()) / placesPerTable;
                m_shape.tableWork += places * layoutsAtDepth(tables()) / placesPerTable;
                m_shape.largestGridPlaces = qMax(m_shape.largestGridPlaces, places);
                --m_tablesOpen;
            }
            else if (kind == ElementKind::Pre)
                --m_pre;
            m_open.removeLast();
        }
    }

    void noteNesting()
    {
        const qsizetype nesting = m_open.size() + m_phantomNesting;
        m_shape.deepestNesting =
            qMax(m_shape.deepestNesting, int(qMin<qsizetype>(nesting, std::numeric_limits<int>::max())));
        if (nesting > luaRichTextNestingLimit)
            m_tooDeep = true;
    }

    qsizetype nearest(ElementKind kind, qsizetype from) const
    {
        for (qsizetype i = from; i >= 0; --i) {
            if (m_open.at(i).kind == kind)
                return i;
        }
        return -1;
    }

    // closable false: no closing tag is trusted to find the element.
    void open(const QString &name, bool closable, bool selfClosed)
    {
        if (name.isEmpty())
            return;
        if (breaksParagraph(name))
            endRun();
        const ElementInfo info = elementInfo(name);
        if (!m_trustCloses) {
            // Every element stays open where it stands.
            if (info.kind == ElementKind::Cell || info.kind == ElementKind::Row)
                push(QStringLiteral("table"), ElementKind::Table, Display::Inline);
            if (info.kind != ElementKind::Void && !selfClosed)
                push(name, info.kind, info.display);
            else if (info.kind == ElementKind::Table)
                push(name, info.kind, info.display);
            return;
        }
        qsizetype p = m_open.size() - 1;
        if (info.kind == ElementKind::Cell && nearest(ElementKind::Row, p) < 0) {
            popTo(p + 1);
            push(QStringLiteral("table"), ElementKind::Table, Display::Inline);
            push(QStringLiteral("tr"), ElementKind::Row, Display::Inline);
            p = m_open.size() - 1;
        } else if (info.kind == ElementKind::Row && nearest(ElementKind::Table, p) < 0) {
            push(QStringLiteral("table"), ElementKind::Table, Display::Inline);
            p = m_open.size() - 1;
        }
        if (info.kind == ElementKind::Paragraph) {
            // A paragraph closes the inline elements of a paragraph it stands in.
            qsizetype block = p;
            while (block >= 0 && m_open.at(block).display != Display::Block)
                --block;
            if (block >= 0 && m_open.at(block).kind == ElementKind::Paragraph)
                p = block;
        }
        if (p >= 0 && m_open.at(p).kind == info.kind
            && (info.kind == ElementKind::Paragraph || info.kind == ElementKind::ListItem))
            --p;
        while (p >= 0 && !allowedIn(info.kind, m_open.at(p).kind))
            --p;
        popTo(p + 1);
        push(closable ? name : QString(), info.kind, info.display);
        if (info.kind == ElementKind::Void || selfClosed)
            popTo(m_open.size() - 1);
    }

    void close(const QString &name)
    {
        if (name.isEmpty())
            return;
        if (breaksParagraph(name))
            endRun();
        if (!m_trustCloses)
            return;
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            if (m_open.at(i).name == name) { // an unclosable element's name is empty
                popTo(i);
                return;
            }
        }
    }

    // The names Qt may read as a table or a block in what it skipped.
    void countSkipped(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; ++i) {
            if (m_text.at(i) != QLatin1Char('<'))
                continue;
            qsizetype j = i + 1;
            while (j < m_len && isHtmlSpace(m_text.at(j)))
                ++j;
            const QString name = skippedName(j);
            if (name.isEmpty())
                continue;
            const ElementInfo info = elementInfo(name);
            if (info.kind == ElementKind::Table) {
                ++m_phantomTables;
                m_shape.deepestTable = qMax(m_shape.deepestTable, tables());
                m_shape.tableWork += layoutsAtDepth(tables());
            }
            if (info.countsAsBlock) {
                ++m_phantomNesting;
                noteNesting();
            }
            i = qMax(i, j - 1);
        }
    }

    // The tag name Qt would read at position at, lower case; names longer
    // than any known one are not read to their end.
    QString skippedName(qsizetype at) const
    {
        if (at >= m_len || m_text.at(at) == QLatin1Char('/') || m_text.at(at) == QLatin1Char('!'))
            return QString();
        const QString window = m_text.mid(at, 64);
        RichTextReading probe(window, true, 0);
        return probe.parseWord().toLower();
    }

    const QString &m_text;
    const qsizetype m_len;
    const bool m_trustCloses;
    qsizetype m_pos = 0;
    QList<OpenElement> m_open;
    int m_tablesOpen = 0;
    int m_phantomTables = 0;
    qsizetype m_phantomNesting = 0;
    int m_pre = 0;
    qsizetype m_run = 0;
    bool m_tooDeep = false;
    bool m_wordHasEntity = false;
    // The spans of the tag being read.
    double m_colSpan = 1;
    double m_rowSpan = 1;
    TableGrid m_looseGrid;
    RichTextShape m_shape;
};

RichTextShape richTextShape(const QString &text, bool trustCloses = true, int tablesAround = 0)
{
    return RichTextReading(text, trustCloses, tablesAround).read();
}


} // namespace

qsizetype luaLongestLine(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) {
            longest = qMax(longest, run);
            run = 0;
        } else {
            ++run;
        }
    }
    return qMax(longest, run);
}

qsizetype luaLongestParagraph(const QString &text)
{
    return richTextShape(text).longestParagraph;
}

int luaRichTextTableDepth(const QString &text)
{
    return richTextShape(text).deepestTable;
}

namespace {

QString tablesTooDeep(int deepest)
{
    return QStringLiteral("has HTML tables nested too deep to lay out (%1 deep; ten empty tables are the most, "
                          "fewer with more text inside)")
        .arg(deepest);
}

QString tableTooLarge(double places)
{
    return QStringLiteral("has HTML tables too large to lay out (%1 places of their grids with their column and row "
                          "spans; some 24,000 are the most, fewer nested or with text inside)")
        .arg(QString::number(places, 'g', 12));
}

// Names what makes most of the work: the grids or the nesting.
QString tablesTooHeavy(const RichTextShape &shape)
{
    return shape.gridWork * 2 > shape.tableWork ? tableTooLarge(shape.largestGridPlaces)
                                                : tablesTooDeep(shape.deepestTable);
}

QString elementsTooDeep()
{
    return QStringLiteral("has HTML elements nested more than %1 deep (every tag Qt may read as opening one counts)")
        .arg(luaRichTextNestingLimit);
}

// Whether a Markdown line starts a block of its own, so that the paragraph
// before it ends: a heading, a quote, a fence, or a list item that may break
// into a paragraph.
bool startsMarkdownBlock(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && i < 4 && line.at(i) == QLatin1Char(' '))
        ++i;
    if (i >= 4 || i >= line.size())
        return false;
    const QStringView rest = line.mid(i);
    const QChar c = rest.at(0);
    const auto followedBySpace = [&rest](qsizetype at) {
        return at < rest.size() && (rest.at(at) == QLatin1Char(' ') || rest.at(at) == QLatin1Char('\t'))
               && !rest.mid(at).trimmed().isEmpty();
    };
    if (c == QLatin1Char('>') || c == QLatin1Char('#'))
        return true;
    if (rest.startsWith(QLatin1String("```")) || rest.startsWith(QLatin1String("~~~")))
        return true;
    if (c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('+'))
        return followedBySpace(1);
    if (rest.startsWith(QLatin1String("1.")) || rest.startsWith(QLatin1String("1)")))
        return followedBySpace(2);
    return false;
}

// The longest paragraph of a Markdown text: Markdown joins the lines of a
// paragraph into one, so a run of lines counts whole until a blank line or
// a line that starts a block of its own.
qsizetype longestMarkdownParagraph(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (line.trimmed().isEmpty() || startsMarkdownBlock(line)) {
            longest = qMax(longest, run);
            run = 0;
        }
        run += line.size() + 1;
        start = end + 1;
    }
    return qMax(longest, run);
}

// The tables of a document as Qt made them: each weighted by its depth, and
// the text inside them, as a lexical reading weighs them.
void weighFrame(QTextFrame *frame, int depth, RichTextShape &shape)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            const int childDepth = depth + (qobject_cast<QTextTable *>(child) ? 1 : 0);
            if (auto *table = qobject_cast<QTextTable *>(child)) {
                const double places = double(table->rows()) * table->columns();
                shape.deepestTable = qMax(shape.deepestTable, childDepth);
                shape.gridWork += places * layoutsAtDepth(childDepth) / placesPerTable;
                shape.tableWork += layoutsAtDepth(childDepth) + places * layoutsAtDepth(childDepth) / placesPerTable;
                shape.largestGridPlaces = qMax(shape.largestGridPlaces, places);
            }
            weighFrame(child, childDepth, shape);
        } else {
            shape.tableWork += it.currentBlock().length() * layoutsAtDepth(depth) / charactersPerTable;
        }
    }
}

// A document of the program's own that builds a script's Markdown to weigh
// it: every resource the text names (a style sheet its HTML imports, however
// nested) is answered by the program, never read by Qt from a file.
class MeasuringDocument : public QTextDocument
{
protected:
    QVariant loadResource(int type, const QUrl &name) override { return luaInlineResource(type, name); }
};

// Markdown passes the HTML in it to Qt's HTML reader, in pieces cut where
// Markdown's own syntax (code, links, images) may hide a closing tag: its
// elements are counted as never closed, and where it holds HTML, the tables
// are weighed as Qt builds them from the Markdown (the build itself is quick
// once the nesting is bounded; laying out is what takes long).
bool markdownFits(const QString &text, QString *why)
{
    if (!text.contains(QLatin1Char('<')))
        return true;
    const RichTextShape lexical = richTextShape(text, false);
    if (lexical.deepestNesting > luaRichTextNestingLimit) {
        if (why)
            *why = elementsTooDeep();
        return false;
    }
    // Qt makes a table's whole grid while it builds the document: spans
    // are weighed before it.
    if (lexical.looseGridPlaces / placesPerTable > maxTableWork) {
        if (why)
            *why = tableTooLarge(lexical.looseGridPlaces);
        return false;
    }
    MeasuringDocument document;
    document.setMarkdown(text);
    RichTextShape built;
    weighFrame(document.rootFrame(), 0, built);
    if (built.tableWork > maxTableWork) {
        if (why)
            *why = tablesTooHeavy(built);
        return false;
    }
    return true;
}

} // namespace

bool luaRichTextFits(const QString &text, QString *why, int tablesAround)
{
    if (!text.contains(QLatin1Char('<')))
        return true;
    const RichTextShape shape = richTextShape(text, true, tablesAround);
    if (shape.deepestNesting > luaRichTextNestingLimit) {
        if (why)
            *why = elementsTooDeep();
        return false;
    }
    if (shape.tableWork > maxTableWork) {
        if (why)
            *why = tablesTooHeavy(shape);
        return false;
    }
    return true;
}


bool luaTagBreaksParagraph(const QString &tag)
{
    return breaksParagraph(tag);
}

qsizetype luaLongestMarkdownParagraph(const QString &text)
{
    return longestMarkdownParagraph(text);
}

bool luaMarkdownFits(const QString &text, QString *why)
{
    return markdownFits(text, why);
}
