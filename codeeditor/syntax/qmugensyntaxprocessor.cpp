#include "syntax/qmugensyntaxprocessor.h"

#include "syntax/qmugenblockstate.h"
#include "syntax/qmugensyntaxproperties.h"
#include "outline/qmugensyntaxhierarchy.h"
#include "core/qprojecttypes.h"
#include "text/qsyntaxformats.h"

#include <QColor>
#include <QHash>
#include <QTextLayout>

#include <algorithm>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

// A run of empty, blank and comment lines and what ends it: the block number
// of its last line and whether a header follows it. Within one revision of
// the document the lines of a run share one scan, so that a long run costs
// one pass, not one pass per line.
struct QMugenRunScan
{
    int revision = -1;
    int size = -1;
    int first = -1;
    int last = -1;
    bool header = false;
    bool state = false;
    // The run reaches the end of the document.
    bool end = false;
};

// The document's text read in one piece (lines end in U+2029) and where it
// starts, when the caller has it: lines it covers are read from it instead
// of being looked up one by one.
struct QMugenSpanText
{
    const QString *text = nullptr;
    int start = 0;
};

namespace {

using namespace QMugenBlockState;

// The text of block, which starts at position, from span when span covers
// it (no copy: valid while span's text is), else the block's own text.
QString spanLine(const QMugenSpanText &span, const QTextBlock &block, int position)
{
    const int length = block.length() - 1;
    const int offset = position - span.start;
    if (span.text && position >= 0 && offset >= 0 && offset + length <= span.text->size())
        return QString::fromRawData(span.text->constData() + offset, length);
    return block.text();
}

// A table pattern compiled for whole-text matches, and the letters and
// digits every text it matches starts with (ignoring case), which rule out
// most names without running the expression.
struct WholeMatch
{
    QRegularExpression expression;
    bool valid = false;
    QString prefix;
};

// The literal ASCII letters and digits a pattern starts with, without the
// last one when a quantifier follows it; empty when the pattern has a
// top-level alternative, which may start otherwise.
QString literalPrefix(const QString &pattern)
{
    // Any '|' outside a character class counts as top-level: too careful
    // at worst, which only leaves the prefix out.
    bool inClass = false;
    bool escaped = false;
    for (const QChar c : pattern) {
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == QLatin1Char('\\'))
            escaped = true;
        else if (c == QLatin1Char('['))
            inClass = true;
        else if (c == QLatin1Char(']'))
            inClass = false;
        else if (c == QLatin1Char('|') && !inClass)
            return QString();
    }
    int n = 0;
    while (n < pattern.size()) {
        const char16_t u = pattern.at(n).unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!plain)
            break;
        ++n;
    }
    if (n < pattern.size()) {
        const QChar after = pattern.at(n);
        if ((after == QLatin1Char('*') || after == QLatin1Char('?') || after == QLatin1Char('{')) && n > 0)
            --n;
    }
    return pattern.left(n);
}

// Patterns of the tables are compiled once and kept for the program's life;
// the tables are fixed after their load, so the cache stays small.
const WholeMatch &wholeMatch(const QString &pattern, bool ignoreCase)
{
    static QHash<QString, WholeMatch> sensitive;
    static QHash<QString, WholeMatch> insensitive;
    QHash<QString, WholeMatch> &cache = ignoreCase ? insensitive : sensitive;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (ignoreCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        WholeMatch entry;
        entry.expression = QRegularExpression(QRegularExpression::anchoredPattern(pattern), options);
        entry.valid = entry.expression.isValid();
        entry.prefix = literalPrefix(pattern);
        it = cache.insert(pattern, entry);
    }
    return it.value();
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool matches(const QString &pattern, const QString &text, bool ignoreCase = false)
{
    const WholeMatch &entry = wholeMatch(pattern, ignoreCase);
    if (!entry.valid)
        return false;
    // Beyond ASCII, case-insensitive matching may pair other characters with
    // the prefix's letters: the expression decides.
    if (!entry.prefix.isEmpty() && isAscii(text)
        && !text.startsWith(entry.prefix, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return false;
    return entry.expression.match(text).hasMatch();
}

bool inList(const QString &word, const char *const *list)
{
    for (; *list; ++list) {
        if (word.compare(QLatin1String(*list), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The sections of DEF-family files whose parameters come from a table.
struct TableSection
{
    int kind;
    QMugenSyntaxProperties::Section table;
    const char *displayName;
};

const TableSection tableSections[] = {
    {Data, QMugenSyntaxProperties::Data, "Data"},
    {Size, QMugenSyntaxProperties::Size, "Size"},
    {Velocity, QMugenSyntaxProperties::Velocity, "Velocity"},
    {Movement, QMugenSyntaxProperties::Movement, "Movement"},
    {Files, QMugenSyntaxProperties::Files, "Files"},
    {Arcade, QMugenSyntaxProperties::Arcade, "Arcade"},
    {Camera, QMugenSyntaxProperties::Camera, "Camera"},
    {PlayerInfo, QMugenSyntaxProperties::PlayerInfo, "PlayerInfo"},
    {Bound, QMugenSyntaxProperties::Bound, "Bound"},
    {Scaling, QMugenSyntaxProperties::Scaling, "Scaling"},
    {StageInfo, QMugenSyntaxProperties::StageInfo, "StageInfo"},
    {Shadow, QMugenSyntaxProperties::Shadow, "Shadow"},
    {Reflection, QMugenSyntaxProperties::Reflection, "Reflection"},
    {Music, QMugenSyntaxProperties::Music, "Music"},
    {BgDef, QMugenSyntaxProperties::BgDef, "BGDef"},
    {BgCtrlDef, QMugenSyntaxProperties::BgControlDef, "BGCtrlDef"},
    {FntV2, QMugenSyntaxProperties::Fnt, "FNT v2"},
    {SceneDef, QMugenSyntaxProperties::SceneDef, "SceneDef"},
    {Scene, QMugenSyntaxProperties::Scene, "Scene"},
};

struct HeaderWord
{
    const char *word;
    int kind;
};

// Header words that may carry a two-letter language prefix ("en.Quotes").
const HeaderWord prefixedWords[] = {
    {"quotes", Quotes}, {"info", Info}, {"files", Files}, {"arcade", Arcade},
    {"remap", Remap}, {"defaults", Defaults}, {"stageinfo", StageInfo}, {"music", Music},
    {"bgdef", BgDef}, {"scenedef", SceneDef}, {"def", FontDef},
};

// First words of the sections of system screens, fight screens and the
// character select list; their keys are many and free, so only the shape
// "key = value" of their lines is checked.
const char *const screenWords[] = {
    "lifebar", "simul", "turns", "powerbar", "face", "name", "time", "combo", "round",
    "winicon", "fightfx", "title", "select", "vs", "versus", "demo", "continue", "game",
    "victory", "win", "default", "end", "survival", "option", "options", "tag", "hiscore", nullptr};

// "trigger" and a number, in any case: read on every controller line, so not
// with a pattern.
bool isNumberedTrigger(const QString &word)
{
    constexpr int prefix = 7;
    if (word.size() <= prefix || !word.startsWith(QLatin1String("trigger"), Qt::CaseInsensitive))
        return false;
    for (int i = prefix; i < word.size(); ++i) {
        if (word.at(i) < QLatin1Char('0') || word.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isBackgroundKind(int kind)
{
    return kind == BgDef || kind == Bg || kind == BgElement || kind == BgCtrlDef || kind == BgCtrl
        || kind == BgControl;
}

bool isStateKind(int state)
{
    const int k = kind(state);
    return k == State || k == StateController;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// What a line is to the folding of the lines above it: 0 content, 1 empty,
// blank or comment, 2 a header; for a header, whether its word is "state".
int leadClass(QStringView text, bool *isState)
{
    int i = 0;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    if (i >= text.size() || text.at(i) == QLatin1Char(';'))
        return 1;
    if (text.at(i) != QLatin1Char('['))
        return 0;
    int j = i + 1;
    while (j < text.size() && text.at(j).isLetter())
        ++j;
    *isState = text.mid(i + 1, j - i - 1).compare(QLatin1String("state"), Qt::CaseInsensitive) == 0;
    return 2;
}

// The folding data of a line, from its own text, its section and the texts
// below it.
struct Fold
{
    bool header = false;
    bool sectionEnd = false;
    int indent = 0;
};

// Scans the run of empty, blank and comment lines that starts at block (a
// line of that kind), unless the last scan of this revision covers it.
// number: the block's number when the caller knows it, or -1; position: the
// block's position when span is given, or -1.
void scanRun(const QTextBlock &block, QMugenRunScan &scan, int number = -1,
             const QMugenSpanText &span = QMugenSpanText(),
             int position = -1)
{
    if (number < 0)
        number = block.blockNumber();
    // The revision alone does not move when a text is replaced with the undo
    // stack off: its size is part of the key, and every edit drops the scan.
    const int revision = block.document()->revision();
    const int size = block.document()->characterCount();
    if (scan.revision == revision && scan.size == size && number >= scan.first && number <= scan.last)
        return;
    scan.revision = revision;
    scan.size = size;
    scan.first = number;
    scan.last = number;
    scan.header = false;
    scan.state = false;
    scan.end = true;
    int at = number;
    int from = position >= 0 ? position + block.length() : -1;
    for (QTextBlock b = block.next(); b.isValid(); b = b.next()) {
        ++at;
        const QString line = spanLine(span, b, from);
        if (from >= 0)
            from += b.length();
        const int c = leadClass(line, &scan.state);
        if (c == 1) {
            scan.last = at;
            continue;
        }
        scan.header = c == 2;
        scan.end = false;
        break;
    }
}

// Whether no line with content comes between block and the next header or
// the end of the document.
// nextText: the text of the block below when the caller has it.
// number: the block's number when the caller knows it, or -1; position:
// the block's position when span is given, or -1.
bool lastOfSection(const QTextBlock &block, QMugenRunScan &scan, const QString *nextText = nullptr, int number = -1,
                   const QMugenSpanText &span = QMugenSpanText(), int position = -1)
{
    const QTextBlock next = block.next();
    if (!next.isValid())
        return true;
    bool isState = false;
    const int c = leadClass(nextText ? *nextText : next.text(), &isState);
    if (c != 1)
        return c == 2;
    scanRun(next, scan, number < 0 ? -1 : number + 1, span, position < 0 ? -1 : position + block.length());
    return scan.header || scan.end;
}

// The depth of the lines inside a section: a state definition's parameters
// one level in, the lines of its [State] sections two; nothing before the
// first header.
int contentIndent(int state)
{
    const int k = kind(state);
    if (k < 0)
        return 0;
    if (inStateDef(state) && (k == State || k == StateController || k == InvalidController))
        return 2;
    return 1;
}

// The depth of a header: a [State] header of a state definition sits one
// level in, under its [Statedef]; every other header at the outermost level.
int headerIndent(bool isState, int state)
{
    return isState && inStateDef(state) ? 1 : 0;
}

// The depth follows from the line's own section and text alone, never from
// the depth of the line above: a layout without blank lines cannot make the
// levels drift, and an edit changes the depth of no line outside the lines
// it re-checks (and the blank lines right above it).
// number: the block's number when the caller knows it, or -1; position:
// the block's position when span is given, or -1.
Fold computeFold(const QTextBlock &block, const QString &text, bool header, int state, QMugenRunScan &scan,
                 int number = -1, const QMugenSpanText &span = QMugenSpanText(), int position = -1)
{
    Fold fold;
    fold.header = header;
    bool isState = false;
    const int own = leadClass(text, &isState);
    if (own == 2) {
        fold.sectionEnd = true;
        fold.indent = headerIndent(isState, state);
    } else if (own == 1) {
        // Blank and comment lines between sections go with the header below
        // them, those inside a section with the section.
        scanRun(block, scan, number, span, position);
        fold.sectionEnd = scan.header;
        fold.indent = scan.header ? headerIndent(scan.state, state) : contentIndent(state);
    } else {
        fold.indent = contentIndent(state);
    }
    return fold;
}

// Puts the line's kept colours into its layout (as much of them as the
// layout takes, see layoutColours), beside the formats an input method shows
// inside its preedit text, which stay; false when the layout had them
// already. A line with preedit text is drawn by the toolkit: it takes all.
// text, when given, is the line's text.
bool applyColours(const QTextBlock &block, QTextEditorBlockData *data, const QString *text = nullptr)
{
    data->coloursInLayout = true;
    QTextLayout *layout = block.layout();
    const QList<QTextLayout::FormatRange> current = layout->formats();
    const int preeditStart = layout->preeditAreaPosition();
    const int preeditLength = int(layout->preeditAreaText().size());
    if (preeditLength == 0) {
        const QList<QTextLayout::FormatRange> wanted = layoutColours(block, data->colourRanges(), text);
        if (current == wanted)
            return false;
        layout->setFormats(wanted);
        return true;
    }
    QList<QTextLayout::FormatRange> ranges;
    for (const QTextLayout::FormatRange &range : current) {
        if (range.start >= preeditStart && range.start + range.length <= preeditStart + preeditLength)
            ranges.append(range);
    }
    const QList<QTextLayout::FormatRange> colours = data->colourRanges();
    for (QTextLayout::FormatRange range : colours) {
        if (range.start >= preeditStart)
            range.start += preeditLength;
        else if (range.start + range.length >= preeditStart)
            range.length += preeditLength;
        ranges.append(range);
    }
    if (current == ranges)
        return false;
    layout->setFormats(ranges);
    return true;
}

} // namespace

QMugenSyntaxProcessor::QMugenSyntaxProcessor(QTextDocument *document, QMugenSyntaxProperties *tables,
                                             bool check)
    : QSyntaxProcessor(document, EngineLanguage, tables)
    , m_properties(tables)
    , m_check(check)
    , m_scan(std::make_unique<QMugenRunScan>())
{
    m_hierarchy = std::make_unique<QMugenSyntaxHierarchy>();
    // Heard before the highlighter's own handler: the lines above a change
    // are brought up to date from the new text before the changed lines are
    // highlighted, and never from inside the highlighter's pass.
    if (document) {
        QSyntaxHighlighter::setDocument(nullptr);
        m_contentsConnection =
            connect(document, &QTextDocument::contentsChange, this, &QMugenSyntaxProcessor::contentsChanged);
        QSyntaxHighlighter::setDocument(document);
        // Edits reach the base's handler through contentsChanged(), which
        // reads the lines of a text edit itself. Should the base's handler
        // not be found, it stays connected and reads every edit as before.
        m_ownPass = disconnect(document, SIGNAL(contentsChange(int,int,int)), this,
                               SLOT(_q_reformatBlocks(int,int,int)));
    }
}

QMugenSyntaxProcessor::~QMugenSyntaxProcessor()
{
    // The base takes its formats off the document when it goes, which the
    // document reports as a change: this object is no longer there to hear it.
    disconnect(m_contentsConnection);
    // The base takes its colours off the layouts too: the lines keep none.
    // They leave this processor's index here, all at once, rather than one
    // by one when their blocks go: a closed text drops every block next.
    const std::shared_ptr<QDiagnosticIndex> &index = diagnosticIndex();
    if (QTextDocument *doc = document()) {
        for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
            if (auto *data = dynamic_cast<QTextEditorBlockData *>(block.userData())) {
                data->colours.clear();
                data->ownColours = false;
                data->coloursInLayout = false;
                if (data->index == index) {
                    data->index.reset();
                    data->countedErrors = 0;
                }
            }
        }
    }
    // Emptied, not left to the lines: a line that still points here leaves
    // empty sets when its block goes, and none is counted after this.
    index->clear();
}

QSyntaxHierarchy *QMugenSyntaxProcessor::hierarchy()
{
    return m_hierarchy.get();
}

void QMugenSyntaxProcessor::refresh()
{
    m_scan->revision = -1;
    QTextDocument *doc = document();
    if (!m_ownPass || !doc) {
        rehighlight();
        return;
    }
    int dirtyStart = -1;
    int dirtyEnd = -1;
    m_spanText = doc->toRawText();
    m_spanStart = 0;
    int at = 0;
    m_passPreviousState = -1;
    m_passNumber = 0;
    diagnosticIndex()->touched.reserve(doc->blockCount());
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        m_passPreviousKnown = true;
        m_passPreviousData = formatBlock(block, at, &dirtyStart, &dirtyEnd);
        ++m_passNumber;
        m_passPreviousState = block.userState();
        at += block.length();
    }
    m_passPreviousKnown = false;
    m_passPreviousData = nullptr;
    m_passNumber = -1;
    m_nextBlock = QTextBlock();
    m_nextText.clear();
    m_spanText.clear();
    // One notice for the whole text: views lay out again what they show.
    if (dirtyStart >= 0)
        doc->markContentsDirty(dirtyStart, dirtyEnd - dirtyStart);
}

QTextBlock QMugenSyntaxProcessor::lineBlock() const
{
    return m_passData ? m_passBlock : currentBlock();
}

int QMugenSyntaxProcessor::lineState() const
{
    return m_passData ? m_passBlock.userState() : currentBlockState();
}

int QMugenSyntaxProcessor::previousLineState() const
{
    if (!m_passData)
        return previousBlockState();
    if (m_passPreviousKnown)
        return m_passPreviousState;
    const QTextBlock previous = m_passBlock.previous();
    return previous.isValid() ? previous.userState() : -1;
}

void QMugenSyntaxProcessor::setLineState(int state)
{
    if (m_passData)
        m_passBlock.setUserState(state);
    else
        setCurrentBlockState(state);
}

QTextEditorBlockData *QMugenSyntaxProcessor::lineData() const
{
    return m_passData ? m_passData : currentBlockData();
}

void QMugenSyntaxProcessor::setLineFormat(int start, int length, const QTextCharFormat &format)
{
    if (!m_passData) {
        setFormat(start, length, format);
        return;
    }
    // Later formats cover earlier ones, as in the base highlighter.
    if (start < 0 || start >= m_passLength || length <= 0)
        return;
    const int end = qMin(m_passLength, start + length);
    const int id = m_passFormatCount++;
    if (id < int(m_passFormats.size()))
        m_passFormats[size_t(id)] = format;
    else
        m_passFormats.push_back(format);
    m_passSpans.push_back({start, end, id});
    if (m_passSpanEnd >= 0)
        m_passSpanEnd = start >= m_passSpanEnd ? end : -1;
}

void QMugenSyntaxProcessor::formatBlocks(int position, int removed, int added)
{
    QTextDocument *doc = document();
    QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return;
    // The lines the edit touched, then those whose section changes with it.
    const QTextBlock lastBlock = doc->findBlock(position + added + (removed > 0 ? 1 : 0));
    const QTextBlock endBlock = lastBlock.isValid() ? lastBlock : doc->lastBlock();
    const int endPosition = endBlock.position() + endBlock.length();
    int at = block.position();
    int dirtyStart = -1;
    int dirtyEnd = -1;
    // A line's text read from its block looks its place up in the document
    // each time; a new text is read in one piece instead.
    if (endPosition - at > doc->characterCount() / 2) {
        m_spanText = doc->toRawText();
        m_spanStart = 0;
        const std::shared_ptr<QDiagnosticIndex> &index = diagnosticIndex();
        index->touched.reserve(index->touched.size() + doc->blockCount());
    }
    bool force = false;
    m_passNumber = block.blockNumber();
    while (block.isValid() && (at < endPosition || force)) {
        const int before = block.userState();
        const QTextEditorBlockData *data = formatBlock(block, at, &dirtyStart, &dirtyEnd);
        ++m_passNumber;
        force = block.userState() != before;
        // The state the next line starts from, without looking its line up.
        m_passPreviousState = block.userState();
        m_passPreviousData = data;
        m_passPreviousKnown = true;
        at += block.length();
        block = block.next();
    }
    m_passPreviousKnown = false;
    m_passPreviousData = nullptr;
    m_passNumber = -1;
    m_nextBlock = QTextBlock();
    m_nextText.clear();
    m_spanText.clear();
    if (dirtyStart >= 0)
        doc->markContentsDirty(dirtyStart, dirtyEnd - dirtyStart);
}

QString QMugenSyntaxProcessor::passText(const QTextBlock &block, int position) const
{
    if (!block.isValid())
        return QString();
    // No copy: the line's text is read within the pass, which keeps the span.
    return spanLine(passSpan(), block, position);
}

QMugenSpanText QMugenSyntaxProcessor::passSpan() const
{
    QMugenSpanText span;
    if (!m_spanText.isEmpty()) {
        span.text = &m_spanText;
        span.start = m_spanStart;
    }
    return span;
}

QTextEditorBlockData *QMugenSyntaxProcessor::formatBlock(const QTextBlock &block, int position, int *dirtyStart,
                                                         int *dirtyEnd)
{
    // The line's data, as the base gives it to every line it highlights.
    auto *data = dynamic_cast<QTextEditorBlockData *>(block.userData());
    if (!data) {
        data = new QTextEditorBlockData;
        QTextBlock(block).setUserData(data);
    }
    data->highlightingFor(diagnosticIndex());
    data->block = block;

    const QString text = m_nextBlock.isValid() && block == m_nextBlock ? m_nextText : passText(block, position);
    m_nextBlock = QTextBlock();
    m_nextText.clear();
    m_passFormatCount = 0;
    m_passSpans.clear();
    m_passSpanEnd = 0;
    m_passLength = int(text.size());
    m_passBlock = block;
    m_passData = data;
    m_passPosition = position;
    readLine(text);
    m_passBlock = QTextBlock();
    m_passData = nullptr;

    // The line's colours as a few ranges; a later format covers an earlier
    // one, as in the base highlighter.
    std::vector<QLineColour> &ranges = m_passColours;
    ranges.clear();
    if (m_passSpanEnd < 0) {
        // Spans went back over others: the last one given to a column wins,
        // and the line is read column by column.
        m_passFormatOf.assign(size_t(m_passLength), -1);
        for (const PassSpan &span : m_passSpans)
            std::fill(m_passFormatOf.begin() + span.start, m_passFormatOf.begin() + span.end, span.format);
        m_passSpans.clear();
        for (int i = 0; i < m_passLength;) {
            const int id = m_passFormatOf[size_t(i)];
            int end = i + 1;
            while (end < m_passLength && m_passFormatOf[size_t(end)] == id)
                ++end;
            if (id >= 0)
                m_passSpans.push_back({i, end, id});
            i = end;
        }
    }
    // The line's formats by their numbers in the index, each looked up once.
    QDiagnosticIndex &index = *diagnosticIndex();
    m_passFormatNumbers.assign(size_t(m_passFormatCount), -1);
    for (const PassSpan &span : m_passSpans) {
        if (span.end <= span.start)
            continue;
        int &number = m_passFormatNumbers[size_t(span.format)];
        if (number == -1) {
            const QTextCharFormat &format = m_passFormats[size_t(span.format)];
            number = format.isEmpty() ? -2 : index.formatNumber(format);
        }
        if (number < 0)
            continue;
        if (!ranges.empty() && ranges.back().start + ranges.back().length == span.start
            && ranges.back().format == number) {
            ranges.back().length = span.end - ranges.back().start;
            continue;
        }
        ranges.push_back({span.start, span.end - span.start, number});
    }
    // A line's few ranges take the room they need, not a list's growth.
    data->colours = QList<QLineColour>(ranges.begin(), ranges.end());
    data->ownColours = true;
    // Only a line a view has laid out holds colours in its layout: giving
    // every line of a long text its colours there costs more than reading it.
    if (!data->coloursInLayout || !applyColours(block, data, &text))
        return data;
    const int start = block.position();
    const int end = start + block.length();
    *dirtyStart = *dirtyStart < 0 ? start : qMin(*dirtyStart, start);
    *dirtyEnd = qMax(*dirtyEnd, end);
    return data;
}

QList<QTextLayout::FormatRange> QMugenSyntaxProcessor::lineFormats(const QTextBlock &block)
{
    if (!block.isValid())
        return {};
    const auto *data = dynamic_cast<const QTextEditorBlockData *>(block.userData());
    if (data && data->ownColours)
        return data->colourRanges();
    return block.layout()->formats();
}

bool QMugenSyntaxProcessor::showColours(const QTextBlock &block)
{
    auto *data = block.isValid() ? dynamic_cast<QTextEditorBlockData *>(block.userData()) : nullptr;
    if (!data || !data->ownColours || data->coloursInLayout)
        return false;
    return applyColours(block, data);
}

// Tokens ---------------------------------------------------------------------

void QMugenSyntaxProcessor::next()
{
    const int comment = m_tok.commentLength();
    m_token = m_tok.next();
    if (m_token.type == TokEnd && m_tok.commentLength() != comment && m_tok.commentLength() > 0)
        setLineFormat(m_tok.commentStart(), m_tok.commentLength(), baseFormat(QSyntaxFormats::Comment));
}

bool QMugenSyntaxProcessor::isIdentifier(const char *word) const
{
    return m_token.type == TokIdentifier && m_tok.textIs(word);
}

// Primitives -----------------------------------------------------------------

const QTextCharFormat &QMugenSyntaxProcessor::baseFormat(int format) const
{
    static const QTextCharFormat none;
    if (format < 0 || format >= QSyntaxFormats::FormatCount)
        return none;
    return (*QSyntaxFormats::instance())[QSyntaxFormats::Format(format)];
}

void QMugenSyntaxProcessor::mark(int start, int length, const QTextCharFormat &format)
{
    if (length > 0)
        setLineFormat(start, length, format);
}

void QMugenSyntaxProcessor::addErrorAtToken(QTextCharFormat &format, const QString &message)
{
    addError(format, message, m_token.start, m_token.length);
}

void QMugenSyntaxProcessor::addError(QTextCharFormat &format, const QString &message, int start, int length)
{
    // Past the nesting limit the reader unwinds without reading; the limit's
    // own error says all there is to say about the line.
    if (!m_check || m_tooDeep)
        return;
    record(QSyntaxDiagnostic::Error, QColor(Qt::red), format, message, start, length);
}

void QMugenSyntaxProcessor::addDeprecation(QTextCharFormat &format, const QString &message, int start, int length)
{
    record(QSyntaxDiagnostic::Deprecated, QColor(255, 127, 0), format, message, start, length);
}

void QMugenSyntaxProcessor::addWarning(QTextCharFormat &format, const QString &message, int start, int length)
{
    record(QSyntaxDiagnostic::Warning, QColor(255, 255, 0), format, message, start, length);
}

void QMugenSyntaxProcessor::record(int kind, const QColor &underline, QTextCharFormat &format, const QString &message,
                                   int start, int length)
{
    format.setUnderlineColor(underline);
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    QSyntaxDiagnostic diagnostic;
    diagnostic.kind = kind;
    diagnostic.start = start;
    diagnostic.end = start + length;
    diagnostic.message = message;
    m_lineDiagnostics.append(diagnostic);
}

bool QMugenSyntaxProcessor::expect(QMugenTokenType type, int format)
{
    if (m_token.type == type) {
        if (format >= 0)
            mark(m_token.start, m_token.length, baseFormat(format));
        next();
        return true;
    }
    QTextCharFormat error;
    // A line cut short after a reported mistake is that mistake.
    if (m_token.type != TokEnd || !lineHasError())
        addErrorAtToken(error, tr("Unexpected token '%1'").arg(tokenText()));
    if (m_token.type != TokEnd) {
        mark(m_token.start, m_token.length, error);
        next();
    }
    return false;
}

bool QMugenSyntaxProcessor::expectNumber(QMugenTokenType type)
{
    if (m_token.type == TokMinus) {
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        next();
    }
    return expect(type, QSyntaxFormats::Number);
}

void QMugenSyntaxProcessor::requireValues(int n)
{
    while (m_lineDiagnostics.size() > m_valueDiagnostics)
        m_lineDiagnostics.removeLast();
    const int end = m_token.type == TokEnd ? m_token.start : m_token.end();
    QTextCharFormat warning;
    addWarning(warning, tr("This parameter requires %n value(s)", nullptr, n), m_valueStart,
               end - m_valueStart);
    mark(m_valueStart, end - m_valueStart, warning);
    skipLine();
}

void QMugenSyntaxProcessor::skipLine()
{
    while (m_token.type != TokEnd)
        next();
}

// Lines ------------------------------------------------------------------------

void QMugenSyntaxProcessor::highlightBlock(const QString &text)
{
    QSyntaxProcessor::highlightBlock(text);
    // The base highlighter puts this line's colours straight into its layout.
    if (QTextEditorBlockData *data = currentBlockData()) {
        data->colours.clear();
        data->ownColours = false;
        data->coloursInLayout = true;
    }
    readLine(text);
}

void QMugenSyntaxProcessor::readLine(const QString &text)
{
    const int previousState = section(previousLineState());
    m_state = 0;
    m_matchedKey.clear();
    m_sawTrigger1 = false;
    m_redirected = false;
    m_lineDiagnostics.clear();
    m_depth = 0;
    m_tooDeep = false;
    m_tok.minusIsOperator = false;
    m_tok.digitsInIdentifiers = true;
    m_tok.reset(text);
    m_token = QMugenToken();
    bool header = false;
    if (!text.isEmpty()) {
        next();
        m_lineStart = m_token.start;
        if (m_token.type == TokLeftBracket) {
            header = true;
            readHeader(kind(previousState));
        } else if (m_token.type == TokIdentifier && m_tok.textIs("type") && kind(previousState) != StateDef
                   && kind(previousState) != Screen && kind(previousState) != UnknownGroup) {
            readTypeLine(previousState);
        } else if (m_token.type != TokEnd) {
            readBody(previousState);
        }
        trailingCheck();
    }
    finishLine(text, header);
}

void QMugenSyntaxProcessor::trailingCheck()
{
    if (m_token.type == TokEnd)
        return;
    const int start = m_token.start;
    int end = m_token.end();
    // The rest is read in one sweep: on a long line it is most of the line.
    const int rest = m_tok.skipTokens();
    if (rest >= 0)
        end = rest;
    // The End (which marks a comment that ends the line).
    next();
    // What is left after a reported mistake is its consequence.
    if (lineHasError())
        return;
    QTextCharFormat error;
    addError(error, tr("Syntax error - code ends before line"), start, end - start);
    mark(start, end - start, error);
}

bool QMugenSyntaxProcessor::lineHasError() const
{
    for (const QSyntaxDiagnostic &diagnostic : m_lineDiagnostics) {
        if (diagnostic.kind == QSyntaxDiagnostic::Error)
            return true;
    }
    return false;
}

void QMugenSyntaxProcessor::finishLine(const QString &text, bool header)
{
    QTextEditorBlockData *data = lineData();
    const int oldState = lineState();
    const int previousState = previousLineState();
    const bool setState = m_state != 0;
    if (!setState)
        m_state = previousState < 0 ? -1 : section(previousState);
    if (m_state >= 0) {
        // A [Statedef] opens a state definition, which its [State] sections
        // and the lines of both continue; any other section ends it.
        bool inside = inStateDef(previousState);
        if (header && setState) {
            const int k = kind(m_state);
            inside = k == StateDef || (k == State && inside);
        }
        m_state = inside ? (m_state | InStateDefBit) : (m_state & ~InStateDefBit);
    }
    const QTextBlock block = lineBlock();
    const QTextEditorBlockData *previousData = nullptr;
    if (m_passData && m_passPreviousKnown) {
        previousData = m_passPreviousData;
    } else {
        const QTextBlock previous = block.previous();
        previousData =
            previous.isValid() ? dynamic_cast<const QTextEditorBlockData *>(previous.userData()) : nullptr;
    }
    const QMugenSpanText span = m_passData ? passSpan() : QMugenSpanText();
    const int number = m_passData ? m_passNumber : -1;
    const int position = m_passData ? m_passPosition : -1;
    const Fold fold = computeFold(block, text, header, m_state, *m_scan, number, span, position);
    quint32 seen = 0;
    bool last = false;
    checkRequired(text, header, previousData, &seen, &last, span);
    bool changed = true;
    if (data) {
        data->parentheses = m_tok.takeParentheses();
        data->diagnostics.swap(m_lineDiagnostics);
        changed = data->sectionSeen != seen;
        data->sectionHeader = fold.header;
        data->sectionEnd = fold.sectionEnd;
        data->foldingIndent = fold.indent;
        data->sectionSeen = seen;
        data->sectionLast = last;
    }
    m_lineDiagnostics.clear();
    // The line below carries on what this line's section has met: a change
    // of it must reach that line even when the section stays the same.
    if (m_state < 0) {
        // Before the first header the state is -1 or -2, the change parity.
        int state = oldState == -2 ? -2 : -1;
        if (changed)
            state = state == -1 ? -2 : -1;
        setLineState(state);
    } else {
        int parity = oldState < 0 ? 0 : (oldState & FoldBit);
        if (changed)
            parity ^= FoldBit;
        setLineState(m_state | parity);
    }
}

void QMugenSyntaxProcessor::checkRequired(const QString &text, bool header, const QTextEditorBlockData *previous,
                                          quint32 *seen, bool *last, const QMugenSpanText &span)
{
    const int k = kind(m_state);
    if (k != State && k != StateController)
        return;
    const int previousKind = kind(section(previousLineState()));
    if (!header && previous && (previousKind == State || previousKind == StateController))
        *seen = previous->sectionSeen;
    constexpr quint32 trigger1 = 1u << 31;
    if (m_sawTrigger1)
        *seen |= trigger1;
    const QMugenController *controller = k == StateController && m_properties
        ? m_properties->controller(QMugenSyntaxProperties::StateControllers, index(m_state))
        : nullptr;
    if (controller && !m_matchedKey.isEmpty()) {
        for (int i = 0; i < controller->required.size(); ++i) {
            if (controller->required.at(i).contains(m_matchedKey))
                *seen |= 1u << i;
        }
    }
    bool isState = false;
    if (leadClass(text, &isState) == 1)
        return;
    if (m_passData) {
        // The own pass reads the line below next: it reads it once.
        m_nextBlock = m_passBlock.next();
        m_nextText = passText(m_nextBlock, m_passPosition + m_passBlock.length());
        *last = lastOfSection(m_passBlock, *m_scan, &m_nextText, m_passNumber, span, m_passPosition);
    } else {
        *last = lastOfSection(lineBlock(), *m_scan);
    }
    if (!*last || !m_check)
        return;
    // The section ends here: name what it lacks on its last line.
    QStringList missing;
    QString name = QStringLiteral("State");
    if (k == State) {
        missing.append(QStringLiteral("type"));
    } else if (controller) {
        name = controller->name;
        for (int i = 0; i < controller->required.size(); ++i) {
            const int when = controller->requiredWhen.value(i, QMugenController::Always);
            if (*seen & (1u << i) || when == QMugenController::Never)
                continue;
            if (when >= 0 && !(*seen & (1u << when)))
                continue;
            missing.append(controller->required.at(i).join(QLatin1String("' or '")));
        }
    }
    if (!(*seen & trigger1))
        missing.append(QStringLiteral("trigger1"));
    for (const QString &parameter : std::as_const(missing)) {
        QSyntaxDiagnostic diagnostic;
        diagnostic.kind = QSyntaxDiagnostic::Error;
        diagnostic.start = 0;
        diagnostic.end = int(text.size());
        diagnostic.message = tr("Missing required parameter '%1' for the '%2' controller").arg(parameter, name);
        m_lineDiagnostics.append(diagnostic);
    }
}

void QMugenSyntaxProcessor::contentsChanged(int position, int removed, int added)
{
    QTextDocument *doc = document();
    if (m_fixingFolds || !doc)
        return;
    // The formats the highlighter applies are reported as a change of a
    // whole block with as many characters removed as added; the text itself
    // is unchanged then. (The revision is no guide: edits made with the undo
    // stack off do not move it.)
    const QTextBlock changed = doc->findBlock(position);
    if (!(removed == added && changed.isValid() && position == changed.position() && removed == changed.length()))
        fixFoldsAbove(changed);
    if (!m_ownPass)
        return;
    // A change that keeps the length may be the formats of a pass of the
    // base highlighter, which its handler knows to pass over; any other
    // edit is read here.
    if (removed == added)
        QMetaObject::invokeMethod(this, "_q_reformatBlocks", Qt::DirectConnection, Q_ARG(int, position),
                                  Q_ARG(int, removed), Q_ARG(int, added));
    else
        formatBlocks(position, removed, added);
}

void QMugenSyntaxProcessor::fixFoldsAbove(const QTextBlock &changed)
{
    // Scans of earlier texts no longer hold.
    m_scan->revision = -1;
    // The blank and comment lines above a changed line take their folding
    // from the first line with content below them, and the line with content
    // above them learns from it whether it ends its section: bring them up
    // to date, top first, so that each reads the line above as it is now.
    const QTextBlock first = changed.previous();
    QTextBlock top = first;
    for (QTextBlock b = first; b.isValid(); b = b.previous()) {
        bool isState = false;
        top = b;
        if (leadClass(b.text(), &isState) != 1)
            break;
    }
    if (!top.isValid())
        return;
    m_fixingFolds = true;
    for (QTextBlock b = top; b.isValid() && b.blockNumber() <= first.blockNumber(); b = b.next()) {
        const auto *data = dynamic_cast<const QTextEditorBlockData *>(b.userData());
        bool isState = false;
        const bool content = leadClass(b.text(), &isState) != 1;
        bool stale = !data;
        if (!stale && content) {
            const int k = kind(section(b.userState()));
            stale = (k == State || k == StateController) && data->sectionLast != lastOfSection(b, *m_scan);
        } else if (!stale) {
            const Fold fold = computeFold(b, b.text(), false, section(b.userState()), *m_scan);
            stale = data->sectionEnd != fold.sectionEnd || data->foldingIndent != fold.indent;
        }
        if (stale)
            rehighlightBlock(b);
    }
    m_fixingFolds = false;
}

// Headers ----------------------------------------------------------------------

void QMugenSyntaxProcessor::readHeader(int previousKind)
{
    const int headerStart = m_token.start;
    QTextCharFormat format = baseFormat(QSyntaxFormats::Block);
    next();
    int state = 0;
    const auto readToClose = [this]() {
        while (m_token.type != TokRightBracket && m_token.type != TokEnd)
            next();
    };
    // Headers that are one word and nothing more to read.
    static const HeaderWord plainHeaders[] = {
        {"command", Command},   {"data", Data},         {"size", Size},       {"velocity", Velocity},
        {"movement", Movement}, {"bg", Bg},             {"bgctrl", BgCtrl},   {"bgctrldef", BgCtrlDef},
        {"camera", Camera},     {"playerinfo", PlayerInfo}, {"bound", Bound}, {"scaling", Scaling},
        {"shadow", Shadow},     {"reflection", Reflection}};
    const auto plainHeader = [this]() -> const HeaderWord * {
        for (const HeaderWord &header : plainHeaders) {
            if (m_tok.textIs(header.word))
                return &header;
        }
        return nullptr;
    };
    if (m_token.type == TokIdentifier) {
        const QString word = tokenText();
        if (m_tok.textIs("begin")) {
            next();
            if (isIdentifier("action")) {
                next();
                if (m_token.type == TokInteger)
                    state = make(Action);
            }
        } else if (m_tok.textIs("state")) {
            state = make(State);
            const int wordEnd = m_token.end();
            const QString line = lineBlock().text();
            const bool spaced = wordEnd < line.size() && line.at(wordEnd) == QLatin1Char(' ');
            next();
            readToClose();
            if (m_token.type == TokRightBracket && !spaced) {
                addError(format, tr("Space required after State"), 0, m_token.length);
            } else if (m_token.type == TokEnd) {
                addError(format, tr("Wrong State"), 0, m_token.length);
            }
        } else if (m_tok.textIs("statedef")) {
            next();
            if (m_token.type == TokInteger) {
                state = make(StateDef);
                next();
                if (m_token.type != TokComma && m_token.type != TokRightBracket)
                    addErrorAtToken(format, tr("Wrong StateDef"));
                readToClose();
            }
        } else if (const HeaderWord *plain = plainHeader()) {
            state = make(Kind(plain->kind));
            // Background headers carry a name of their own up to the bracket.
            if (plain->kind == Bg || plain->kind == BgCtrl || plain->kind == BgCtrlDef)
                readToClose();
        } else if (m_tok.textIs("palette")) {
            next();
            if (isIdentifier("keymap"))
                state = make(PaletteKeymap);
        } else if (m_tok.textIs("scene")) {
            next();
            if (m_token.type != TokRightBracket)
                next();
            state = make(Scene);
        } else {
            static const QRegularExpression prefixed(
                QRegularExpression::anchoredPattern(QStringLiteral("(?:[a-z]{2,2}\\.)?([^.]+)")),
                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch match = prefixed.match(word);
            const QString name = match.hasMatch() ? match.captured(1) : QString();
            for (const HeaderWord &known : prefixedWords) {
                if (name.compare(QLatin1String(known.word), Qt::CaseInsensitive) == 0)
                    state = make(Kind(known.kind));
            }
            if (!state && name.compare(QLatin1String("fnt"), Qt::CaseInsensitive) == 0) {
                next();
                if (isIdentifier("v2")) {
                    next();
                    state = make(FntV2);
                }
            }
            // A system screen has music of its own, not a stage's.
            if (kind(state) == Music && (contentKind() == SystemScreen || contentKind() == FightFX))
                state = make(Screen);
            if (!state && !name.isEmpty()) {
                // Screens, storyboards and fight screens name their own
                // sections: "<name>CtrlDef" and "<name>Ctrl" groups control a
                // background by their own name, "<name>Def" groups hold
                // background definitions, a group that follows a background
                // is one more element of it, the select lists hold entries
                // and the screen groups hold free keys.
                const auto ends = [&name](const char *suffix) {
                    const QLatin1String tail(suffix);
                    return name.size() > tail.size() && name.endsWith(tail, Qt::CaseInsensitive);
                };
                if (ends("ctrldef")) {
                    state = make(BgCtrlDef);
                    readToClose();
                } else if (ends("ctrl") && isBackgroundKind(previousKind)) {
                    state = make(BgCtrl);
                    readToClose();
                } else if (name.compare(QLatin1String("characters"), Qt::CaseInsensitive) == 0
                           || name.compare(QLatin1String("extrastages"), Qt::CaseInsensitive) == 0) {
                    state = make(SelectList);
                } else if (ends("def")) {
                    state = make(BgDef);
                } else if (inList(name, screenWords)) {
                    state = make(Screen);
                    readToClose();
                } else if (isBackgroundKind(previousKind)) {
                    state = make(Bg);
                    readToClose();
                }
            }
        }
    }
    if (m_token.type != TokRightBracket && m_token.type != TokEnd)
        next();
    if (m_token.type != TokRightBracket || !state) {
        addErrorAtToken(format, tr("Invalid group"));
        // The header's error stands for its group: its lines are not read
        // as lines of some other section.
        state = make(UnknownGroup);
    }
    m_state = state;
    const int end = m_token.end();
    mark(headerStart, end - headerStart, format);
    next();
}

void QMugenSyntaxProcessor::readTypeLine(int previousState)
{
    expect(TokIdentifier, QSyntaxFormats::Keyword);
    expect(TokEqual);
    const QString name = tokenText();
    const int k = kind(previousState);
    using P = QMugenSyntaxProperties;
    if (m_properties && k == State) {
        const int i = m_properties->findController(P::StateControllers, name);
        if (i >= 0) {
            const QMugenController *controller = m_properties->controller(P::StateControllers, i);
            if (version() < controller->minVersion) {
                QTextCharFormat error;
                addErrorAtToken(error, tr("Controller invalid for the M.U.G.E.N. version of the current project"));
                mark(m_token.start, m_token.length, error);
                m_state = make(InvalidController);
                return;
            }
            QTextCharFormat format = baseFormat(QSyntaxFormats::Controller);
            if (!controller->deprecated.isEmpty() && controller->deprecatedVersion <= version())
                addDeprecation(format, tr("State controller deprecated in the M.U.G.E.N %1").arg(controller->deprecated),
                               m_token.start, m_token.length);
            mark(m_token.start, m_token.length, format);
            expect(TokIdentifier);
            m_state = make(StateController, i);
            return;
        }
    } else if (m_properties && (k == BgCtrl || k == Bg || k == FontDef)) {
        const P::ControllerKind list = k == BgCtrl ? P::BgControls : k == Bg ? P::BgControllers : P::FntDefs;
        const int i = m_properties->findController(list, name);
        if (i >= 0) {
            expect(TokIdentifier, QSyntaxFormats::Controller);
            m_state = make(k == BgCtrl ? BgControl : k == Bg ? BgElement : FontDefinition, i);
            return;
        }
    }
    QString message;
    switch (k) {
    case FontDef: message = tr("Unknown 'Def' type"); break;
    case Bg: message = tr("Unknown 'BG' type"); break;
    case BgCtrl: message = tr("Unknown 'BG Ctrl' type"); break;
    default: message = tr("Unknown 'State' type"); break;
    }
    QTextCharFormat error;
    addErrorAtToken(error, message);
    mark(m_token.start, m_token.length, error);
    m_state = make(InvalidController);
}

void QMugenSyntaxProcessor::readBody(int previousState)
{
    const int k = kind(previousState);
    switch (k) {
    case None:
    case UnknownGroup:
        skipLine();
        return;
    case Remap: readRemap(); return;
    case Defaults: readDefaults(); return;
    case Command: readCommand(); return;
    case StateDef: readStateDef(); return;
    case Quotes: readQuotes(); return;
    case Action: readAction(); return;
    case Info: readInfo(); return;
    case PaletteKeymap: readPaletteKeymap(); return;
    case Screen: readScreenLine(); return;
    case SelectList: readSelectLine(); return;
    default: break;
    }
    for (const TableSection &entry : tableSections) {
        if (entry.kind == k) {
            static const QMap<QString, QMugenTypeInfo> empty;
            checkParameter(m_properties ? m_properties->section(entry.table) : empty,
                           QLatin1String(entry.displayName));
            return;
        }
    }
    readControllerLine(previousState);
}

void QMugenSyntaxProcessor::readControllerLine(int previousState)
{
    using P = QMugenSyntaxProperties;
    const int k = kind(previousState);
    const int i = index(previousState);
    if (k == StateController && (m_tok.textIs("ignorehitpause") || m_tok.textIs("persistent"))
        && m_token.type == TokIdentifier) {
        expect(TokIdentifier, QSyntaxFormats::Keyword);
        expect(TokEqual);
        readExpression();
        return;
    }
    // Before its "type" line a background control may already be timed.
    if (((k == BgControl && i > 0) || k == BgCtrl) && m_token.type == TokIdentifier) {
        const bool time = m_tok.textIs("time");
        if (time || m_tok.textIs("ctrlid")) {
            expect(TokIdentifier, QSyntaxFormats::Keyword);
            expect(TokEqual);
            expect(TokInteger, QSyntaxFormats::Number);
            for (int n = 1; m_token.type == TokComma && n < (time ? 3 : 11); ++n) {
                next();
                expect(TokInteger, QSyntaxFormats::Number);
            }
            return;
        }
    }
    if (m_token.type != TokIdentifier || !m_properties)
        return;
    // A controller whose type line is wrong has said so there; its
    // parameters cannot be checked and are not reported one by one.
    if (k == InvalidController && !tokenText().startsWith(QLatin1String("trigger"), Qt::CaseInsensitive)) {
        skipLine();
        return;
    }
    const QMugenController *controller = nullptr;
    if (k == FontDefinition)
        controller = m_properties->controller(P::FntDefs, i);
    else if (k == BgControl)
        controller = m_properties->controller(P::BgControls, i);
    else if (k == BgElement)
        controller = m_properties->controller(P::BgControllers, i);
    if (controller) {
        checkParameter(controller->params, controller->name);
        return;
    }
    if (k == BgControl || k == BgElement || k == FontDefinition)
        return;
    // The engine reads the keys of a background element, a background
    // control or a font definition in any order: a key before the "type"
    // line is one that some type of the section has.
    if (k == Bg || k == BgCtrl || k == FontDef) {
        const P::ControllerKind list = k == BgCtrl ? P::BgControls : k == Bg ? P::BgControllers : P::FntDefs;
        const auto &all = m_properties->controllers(list);
        if (all.empty())
            return;
        const QString name = tokenText();
        const QMugenController *owner = all.front().get();
        for (const auto &candidate : all) {
            if (hasEntry(candidate->params, name)) {
                owner = candidate.get();
                break;
            }
        }
        checkParameter(owner->params, QLatin1String(k == BgCtrl ? "BGCtrl" : k == Bg ? "BG" : "Def"));
        return;
    }
    if (m_tok.textIs("triggerall") || isNumberedTrigger(tokenText())) {
        m_sawTrigger1 = m_tok.textIs("trigger1");
        expect(TokIdentifier, QSyntaxFormats::Keyword);
        expect(TokEqual);
        readExpression();
        return;
    }
    if (k != StateController)
        return;
    controller = m_properties->controller(P::StateControllers, i);
    if (!controller)
        return;
    if (controller->name == QLatin1String("null")) {
        skipLine();
        return;
    }
    checkParameter(controller->params, controller->name);
}

void QMugenSyntaxProcessor::readScreenLine()
{
    if (m_token.type != TokIdentifier)
        return;
    expect(TokIdentifier, QSyntaxFormats::Keyword);
    expect(TokEqual);
    // The values of screen keys are numbers, strings and names in forms the
    // tables do not describe: they are coloured, not checked.
    while (m_token.type != TokEnd) {
        if (m_token.type == TokInteger || m_token.type == TokFloat)
            mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        else if (m_token.type == TokString)
            mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::String));
        next();
    }
}

void QMugenSyntaxProcessor::readSelectLine()
{
    // A character or stage, then its options: a name or file, "key = value",
    // or a word such as randomselect, one field between two commas. The
    // fields are coloured, not checked.
    while (m_token.type != TokEnd) {
        if (m_token.type == TokIdentifier) {
            const QMugenToken word = m_token;
            next();
            if (m_token.type == TokEqual) {
                mark(word.start, word.length, baseFormat(QSyntaxFormats::Keyword));
                next();
            }
            continue;
        }
        if (m_token.type == TokInteger || m_token.type == TokFloat)
            mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        else if (m_token.type == TokString)
            mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::String));
        next();
    }
}

// Parameters and values ----------------------------------------------------------

const QMugenTypeInfo *QMugenSyntaxProcessor::findEntry(const QMap<QString, QMugenTypeInfo> &table,
                                                     const QString &name, const QString &lowerName, int *end,
                                                     QString *key)
{
    const auto match = [&](QMap<QString, QMugenTypeInfo>::const_iterator it) {
        return matchEntry(name, it.key(), it.value(), end);
    };
    QMap<QString, QMugenTypeInfo>::const_iterator found = table.constEnd();
    if (m_properties) {
        found = m_properties->find(table, lowerName, match);
    } else {
        for (auto it = table.constBegin(); it != table.constEnd() && found == table.constEnd(); ++it) {
            if (match(it))
                found = it;
        }
    }
    if (found == table.constEnd())
        return nullptr;
    if (key)
        *key = found.key();
    return &found.value();
}

void QMugenSyntaxProcessor::checkParameter(const QMap<QString, QMugenTypeInfo> &table, const QString &displayName)
{
    const int start = m_token.start;
    int end = m_token.end();
    const QString name = tokenText();
    expect(TokIdentifier);
    QString key;
    const QMugenTypeInfo *entry = findEntry(table, name, name.toLower(), &end, &key);
    m_matchedKey = entry ? key.toLower() : QString();
    if (!entry || !m_lineDiagnostics.isEmpty()) {
        m_matchedKey.clear();
        QTextCharFormat error;
        addError(error, tr("Unknown parameter '%1' for the '%2' controller").arg(name, displayName), start, end - start);
        mark(start, end - start, error);
        skipLine();
        return;
    }
    if (version() < entry->minVersion) {
        QTextCharFormat error;
        addError(error, tr("Parameter invalid for the M.U.G.E.N. version of the current project"), start, end - start);
        mark(start, end - start, error);
        return;
    }
    QTextCharFormat format = baseFormat(QSyntaxFormats::Keyword);
    if (!entry->deprecated.isEmpty() && entry->deprecatedVersion <= version())
        addDeprecation(format, tr("Parameter deprecated in the M.U.G.E.N %1").arg(entry->deprecated), start, end - start);
    mark(start, end - start, format);
    checkValue(*entry);
}

bool QMugenSyntaxProcessor::hasEntry(const QMap<QString, QMugenTypeInfo> &table, const QString &name) const
{
    const auto match = [&name](QMap<QString, QMugenTypeInfo>::const_iterator it) {
        if (it.value().format == FormatRegExp)
            return matches(it.value().pattern, name, true);
        return name.compare(it.key(), Qt::CaseInsensitive) == 0;
    };
    if (m_properties)
        return m_properties->find(table, name.toLower(), match) != table.constEnd();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (match(it))
            return true;
    }
    return false;
}

bool QMugenSyntaxProcessor::matchEntry(const QString &name, const QString &key, const QMugenTypeInfo &info, int *end)
{
    switch (info.format) {
    case FormatNone:
        return name.compare(key, Qt::CaseInsensitive) == 0;
    case FormatIdExp:
        if (m_token.type != TokLeftParen || name.compare(key, Qt::CaseInsensitive) != 0)
            return false;
        next();
        readExpression();
        *end = m_token.end();
        expect(TokRightParen);
        return true;
    case FormatRegExp:
        return matches(info.pattern, name, true);
    }
    return false;
}

void QMugenSyntaxProcessor::readInt()
{
    expect(TokInteger, QSyntaxFormats::Number);
}

void QMugenSyntaxProcessor::readNum()
{
    expect(m_token.type == TokFloat ? TokFloat : TokInteger, QSyntaxFormats::Number);
}

bool QMugenSyntaxProcessor::separator(int n)
{
    if (m_token.type != TokComma) {
        requireValues(n);
        return false;
    }
    next();
    if (m_token.type == TokEnd) {
        requireValues(n);
        return false;
    }
    return true;
}

bool QMugenSyntaxProcessor::readNil()
{
    if (m_token.type == TokInteger && tokenText().toInt() == -1 && m_tok.restIsBlank()) {
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        next();
        return true;
    }
    return false;
}

void QMugenSyntaxProcessor::readWord(const QString &pattern)
{
    if (valueMissing())
        return;
    const QString word = tokenText().toLower();
    if (m_token.type == TokIdentifier && matches(pattern, word)) {
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Value));
        next();
        return;
    }
    QTextCharFormat error;
    addErrorAtToken(error, tr("Unknown parameter value '%1'").arg(word));
    if (m_token.type == TokIdentifier) {
        mark(m_token.start, m_token.length, error);
        next();
    } else {
        expect(TokIdentifier);
    }
}

void QMugenSyntaxProcessor::readOptWord(const QString &pattern)
{
    if (m_token.type == TokIdentifier && matches(pattern, tokenText().toLower())) {
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Value));
        next();
    }
}

void QMugenSyntaxProcessor::checkValue(const QMugenTypeInfo &info)
{
    const QMugenValueType type = info.type;
    const bool split = type == TypeStrExp || type == TypeStrExp2 || type == TypeStrExp2Nil;
    if (m_token.type == TokEqual) {
        // The first token of the value is read by the expect below.
        m_tok.digitsInIdentifiers = !split;
    }
    if (!expect(TokEqual))
        return;
    m_valueDiagnostics = m_lineDiagnostics.size();
    m_valueStart = m_token.start;
    // An empty value is reported once, as such; a value pattern may allow it.
    if (m_token.type == TokEnd && (type < TypeValue || (type == TypeValue && !matches(info.pattern, QString())))) {
        valueMissing();
        return;
    }
    readValueType(info);
}

void QMugenSyntaxProcessor::readValueType(const QMugenTypeInfo &info)
{
    const auto exp = [this]() { readExpression(); };
    const auto optional = [this](auto read) {
        if (m_token.type != TokComma)
            return false;
        next();
        read();
        return true;
    };
    // count values, each after the first behind a comma; a missing comma
    // ends the list (separator reports it).
    const auto series = [this](auto read, int count) {
        read();
        for (int i = 1; i < count && separator(count); ++i)
            read();
    };
    switch (info.type) {
    case TypeInt:
        readInt();
        break;
    case TypeInt2:
    case TypeInt3:
        series([this]() { readInt(); }, info.type == TypeInt2 ? 2 : 3);
        break;
    case TypeIntN: {
        readInt();
        const int most = info.pattern.toInt();
        for (int n = 0; m_token.type == TokComma && n < most; ++n) {
            next();
            readInt();
        }
        break;
    }
    case TypeIntFloat3:
        readInt();
        for (int n = 0; n < 3; ++n) {
            if (!separator(4))
                break;
            readNum();
        }
        break;
    case TypeIntFloat3Opt:
        readInt();
        for (int n = 0; n < 3; ++n) {
            if (!optional([this]() { readNum(); }))
                break;
        }
        break;
    case TypeFloat:
        readNum();
        break;
    case TypeFloat2:
    case TypeFloat3:
        series([this]() { readNum(); }, info.type == TypeFloat2 ? 2 : 3);
        break;
    case TypeFloat2Opt:
        readNum();
        optional([this]() { readNum(); });
        break;
    case TypeExp:
        exp();
        break;
    case TypeExp2:
    case TypeExp3:
    case TypeExp4:
        series(exp, info.type == TypeExp2 ? 2 : info.type == TypeExp3 ? 3 : 4);
        break;
    case TypeExp2Value:
        exp();
        if (separator(3)) {
            exp();
            if (separator(3))
                readWord(info.pattern);
        }
        break;
    case TypeExpN:
        exp();
        while (m_token.type == TokComma) {
            next();
            exp();
        }
        break;
    case TypeExp2Opt:
        exp();
        optional(exp);
        break;
    case TypeExp3Nil: {
        if (readNil())
            break;
        const bool minusOne = m_token.type == TokInteger && tokenText().toInt() == -1;
        exp();
        if (minusOne)
            break;
        if (separator(3)) {
            exp();
            if (separator(3))
                exp();
        }
        break;
    }
    case TypeString:
        expect(TokString, QSyntaxFormats::String);
        break;
    case TypeStrExp:
        readOptWord(info.pattern);
        exp();
        break;
    case TypeStrExp2:
        readOptWord(info.pattern);
        exp();
        if (separator(2))
            exp();
        break;
    case TypeStrExp2Nil: {
        if (readNil())
            break;
        const bool minusOne = m_token.type == TokInteger && tokenText().toInt() == -1;
        readOptWord(info.pattern);
        exp();
        if (minusOne)
            break;
        if (separator(2))
            exp();
        break;
    }
    case TypeExpStr:
        exp();
        optional([this, &info]() { readWord(info.pattern); });
        break;
    case TypeExpStrExp2:
        // Two expressions and an optional word, as in a bind position with
        // its body part.
        exp();
        if (separator(2)) {
            exp();
            optional([this, &info]() { readWord(info.pattern); });
        }
        break;
    case TypeValue: {
        const int start = m_token.start;
        int end = start;
        QString joined;
        while (m_token.type != TokEnd) {
            joined += m_token.type == TokComma ? QStringLiteral(",") : tokenText().toLower();
            end = m_token.end();
            next();
        }
        if (matches(info.pattern, joined)) {
            mark(start, end - start, baseFormat(QSyntaxFormats::Value));
        } else {
            QTextCharFormat error;
            addError(error, tr("Unknown parameter value '%1'").arg(joined), start, end - start);
            mark(start, end - start, error);
        }
        break;
    }
    case TypeNone:
        skipLine();
        break;
    default:
        break;
    }
}

// Expressions ------------------------------------------------------------------

void QMugenSyntaxProcessor::readExpression()
{
    // Restores the flag it found: an index expression inside a trigger name
    // must not turn the rest of the outer expression back to signed numbers.
    const bool outer = m_tok.minusIsOperator;
    m_tok.minusIsOperator = true;
    readLogical();
    m_tok.minusIsOperator = outer;
}

bool QMugenSyntaxProcessor::enterNesting()
{
    if (m_tooDeep)
        return false;
    if (++m_depth <= MaxExpressionDepth)
        return true;
    --m_depth;
    QTextCharFormat error;
    addErrorAtToken(error, tr("Expression nested too deeply"));
    mark(m_token.start, m_token.length, error);
    m_tooDeep = true;
    skipLine();
    return false;
}

void QMugenSyntaxProcessor::readLogical()
{
    if (!enterNesting())
        return;
    readBitwise();
    while (m_token.type == TokPipePipe || m_token.type == TokAmpAmp || m_token.type == TokCaretCaret) {
        next();
        readBitwise();
    }
    --m_depth;
}

void QMugenSyntaxProcessor::readBitwise()
{
    const auto assignments = [this]() {
        while (m_token.type == TokColon) {
            next();
            expect(TokEqual);
            readEquality();
        }
    };
    readEquality();
    assignments();
    while (m_token.type == TokPipe || m_token.type == TokAmp || m_token.type == TokCaret) {
        next();
        readEquality();
        assignments();
    }
}

void QMugenSyntaxProcessor::readInterval()
{
    next();
    readRelational();
    expect(TokComma);
    readRelational();
    if (m_token.type == TokRightBracket || m_token.type == TokRightParen)
        next();
    else
        expect(TokRightBracket);
}

void QMugenSyntaxProcessor::readEquality()
{
    readRelational();
    while (m_token.type == TokEqual || m_token.type == TokBangEqual) {
        next();
        if (m_token.type == TokLeftBracket)
            readInterval();
        else
            readRelational();
    }
}

void QMugenSyntaxProcessor::readRelational()
{
    readAdditive();
    while (m_token.type == TokLess || m_token.type == TokLessEqual || m_token.type == TokGreater
           || m_token.type == TokGreaterEqual) {
        next();
        readAdditive();
    }
}

void QMugenSyntaxProcessor::readAdditive()
{
    readMultiplicative();
    while (m_token.type == TokPlus || m_token.type == TokMinus) {
        next();
        readMultiplicative();
    }
}

void QMugenSyntaxProcessor::readMultiplicative()
{
    readPower();
    while (m_token.type == TokStar || m_token.type == TokSlash || m_token.type == TokPercent) {
        next();
        readPower();
    }
}

void QMugenSyntaxProcessor::readPower()
{
    readPrimary();
    while (m_token.type == TokStarStar) {
        next();
        readPrimary();
    }
}

void QMugenSyntaxProcessor::readPrimary()
{
    if (!enterNesting())
        return;
    // Only a trigger right after a redirection's comma is redirected.
    if (m_token.type != TokIdentifier)
        m_redirected = false;
    switch (m_token.type) {
    case TokInteger:
    case TokFloat:
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        next();
        break;
    case TokString:
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::String));
        next();
        break;
    case TokMinus:
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        next();
        if (m_token.type != TokMinus)
            readPrimary();
        break;
    case TokBang:
        next();
        readLogical();
        break;
    case TokLeftParen:
        next();
        readLogical();
        if (m_token.type == TokComma) {
            next();
            readLogical();
            if (m_token.type == TokRightBracket || m_token.type == TokRightParen)
                next();
            else
                expect(TokRightBracket);
        } else {
            expect(TokRightParen);
        }
        break;
    default: {
        const QString word = tokenText();
        const QString lower = word.toLower();
        const int argument = m_properties && m_token.type == TokIdentifier ? m_properties->redirection(lower) : -1;
        if (argument < 0) {
            readTrigger(word, lower);
            break;
        }
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Trigger));
        next();
        if (argument > 0 && m_token.type == TokLeftParen) {
            next();
            readLogical();
            expect(TokRightParen);
        } else if (argument > 1) {
            QTextCharFormat error;
            addErrorAtToken(error, tr("'%1' needs the player's ID in parentheses").arg(word));
        }
        expect(TokComma);
        m_redirected = true;
        readLogical();
        m_redirected = false;
        break;
    }
    }
    --m_depth;
}

void QMugenSyntaxProcessor::readTrigger(const QString &word, const QString &lowerWord)
{
    const bool redirected = m_redirected;
    m_redirected = false;
    const int start = m_token.start;
    int end = m_token.end();
    // An operand that is not there, or no name, has been reported as such.
    if (!expect(TokIdentifier))
        return;
    static const QMap<QString, QMugenTypeInfo> none;
    const QMugenTypeInfo *entry =
        findEntry(m_properties ? m_properties->triggers() : none, word, lowerWord, &end, nullptr);
    if (!entry) {
        QTextCharFormat error;
        addError(error, tr("Unknown trigger '%1'").arg(word), start, end - start);
        mark(start, end - start, error);
        return;
    }
    QTextCharFormat format;
    if (version() < entry->minVersion) {
        addError(format, tr("Trigger invalid for the M.U.G.E.N. version of the current project"), start, end - start);
    } else if (redirected && !entry->redirectable) {
        addError(format, tr("'%1' belongs to no player and cannot be redirected").arg(word), start, end - start);
    } else {
        format = baseFormat(QSyntaxFormats::Trigger);
        if (!entry->deprecated.isEmpty() && entry->deprecatedVersion <= version())
            addDeprecation(format, tr("Trigger deprecated in the M.U.G.E.N %1").arg(entry->deprecated), start,
                           end - start);
    }
    mark(start, end - start, format);
    checkTriggerArguments(*entry, lowerWord);
}

void QMugenSyntaxProcessor::readOperator()
{
    if (!skipComparison())
        expect(TokLess);
}

bool QMugenSyntaxProcessor::skipComparison()
{
    switch (m_token.type) {
    case TokEqual:
    case TokBangEqual:
    case TokLess:
    case TokLessEqual:
    case TokGreater:
    case TokGreaterEqual:
        next();
        return true;
    default:
        return false;
    }
}

void QMugenSyntaxProcessor::checkTriggerArguments(const QMugenTypeInfo &entry, const QString &lowerName)
{
    switch (entry.type) {
    case TypeExp:
    case TypeExp2:
    case TypeExp3: {
        const int n = entry.type == TypeExp ? 1 : entry.type == TypeExp2 ? 2 : 3;
        expect(TokLeftParen);
        readLogical();
        for (int i = 1; i < n; ++i) {
            expect(TokComma);
            readLogical();
        }
        expect(TokRightParen);
        break;
    }
    case TypeNilExp:
    case TypeExpOpt:
        if (m_token.type == TokLeftParen) {
            next();
            readLogical();
            expect(TokRightParen);
        }
        break;
    case TypeOpInt:
        expect(TokEqual);
        expectNumber(TokInteger);
        // The engine takes "=" when the second operator is left out
        // (AnimElem = 3, -1), as it does for the projectile triggers.
        if (m_token.type == TokComma) {
            next();
            skipComparison();
            expectNumber(TokInteger);
        }
        break;
    case TypeOpInt2:
        readOperator();
        expectNumber(TokInteger);
        expect(TokComma);
        expectNumber(TokInteger);
        break;
    case TypeOp2Int2:
        readOperator();
        expectNumber(TokInteger);
        if (m_token.type == TokComma) {
            next();
            skipComparison();
            expectNumber(TokInteger);
        }
        break;
    case TypeOpStr:
        if (m_token.type == TokEqual || m_token.type == TokBangEqual)
            next();
        else
            expect(TokLess);
        expect(TokString, QSyntaxFormats::String);
        break;
    case TypeValueEq:
        if (m_token.type == TokEqual || m_token.type == TokBangEqual)
            next();
        else
            expect(TokEqual);
        readTriggerValue(entry);
        break;
    case TypeValue:
        readTriggerValue(entry);
        break;
    case TypeConst:
        readConstant(lowerName);
        break;
    default:
        break;
    }
}

void QMugenSyntaxProcessor::readTriggerValue(const QMugenTypeInfo &entry)
{
    if (m_token.type != TokIdentifier) {
        QTextCharFormat error;
        addErrorAtToken(error, tr("Unknown value"));
        mark(m_token.start, m_token.length, error);
        return;
    }
    QString value = tokenText();
    const int start = m_token.start;
    int end = m_token.end();
    next();
    if (entry.pattern.contains(QLatin1Char(',')) && m_properties) {
        while (m_token.type == TokComma) {
            const QString word = m_tok.peekIdentifier();
            if (word.isEmpty() || m_properties->triggers().contains(word))
                break;
            value += QLatin1Char(',') + word;
            next();
            end = m_token.end();
            next();
        }
    }
    QTextCharFormat format;
    if (matches(entry.pattern, value.toLower()))
        format = baseFormat(QSyntaxFormats::Value);
    else
        addError(format, tr("Unknown value"), start, end - start);
    mark(start, end - start, format);
}

void QMugenSyntaxProcessor::readConstant(const QString &lowerName)
{
    if (!m_properties)
        return;
    const auto group = m_properties->consts().constFind(lowerName);
    if (group == m_properties->consts().constEnd())
        return;
    expect(TokLeftParen);
    if (m_token.type != TokIdentifier) {
        expect(TokIdentifier);
        expect(TokRightParen);
        return;
    }
    QTextCharFormat format;
    if (group->contains(tokenText().toLower()))
        format = baseFormat(QSyntaxFormats::Const);
    else
        addErrorAtToken(format, tr("Unknown constant '%1'").arg(tokenText()));
    mark(m_token.start, m_token.length, format);
    next();
    expect(TokRightParen);
}

// Sections with a fixed vocabulary -------------------------------------------------

bool QMugenSyntaxProcessor::readNamedLine(const char *const *names, const QString &error)
{
    // One mistake, one message: what follows a wrong name is not read.
    if (m_token.type != TokIdentifier) {
        expect(TokIdentifier);
        skipLine();
        return false;
    }
    if (!inList(tokenText(), names)) {
        QTextCharFormat format;
        addErrorAtToken(format, error);
        mark(m_token.start, m_token.length, format);
        skipLine();
        return false;
    }
    expect(TokIdentifier, QSyntaxFormats::Keyword);
    return expect(TokEqual);
}

bool QMugenSyntaxProcessor::valueMissing()
{
    if (m_token.type != TokEnd)
        return false;
    QTextCharFormat error;
    addError(error, tr("Missing value"), m_lineStart, m_token.start - m_lineStart);
    mark(m_lineStart, m_token.start - m_lineStart, error);
    return true;
}

void QMugenSyntaxProcessor::readRemap()
{
    static const char *const names[] = {"x", "y", "z", "a", "b", "c", "s", nullptr};
    // A blank value switches the button off.
    if (!readNamedLine(names, tr("Unknown 'Remap' parameter")) || m_token.type == TokEnd)
        return;
    if (m_token.type != TokIdentifier || inList(tokenText(), names)) {
        expect(TokIdentifier, QSyntaxFormats::Value);
    } else {
        QTextCharFormat format;
        addErrorAtToken(format, tr("Unknown 'Remap' value"));
        mark(m_token.start, m_token.length, format);
    }
}

void QMugenSyntaxProcessor::readDefaults()
{
    static const char *const names[] = {"command.time", "command.buffer.time", nullptr};
    if (!readNamedLine(names, tr("Unknown 'Defaults' parameter")) || valueMissing())
        return;
    expect(TokInteger, QSyntaxFormats::Number);
}

void QMugenSyntaxProcessor::readCommand()
{
    static const char *const names[] = {"name", "command", "time", "buffer.time", nullptr};
    const QString name = tokenText().toLower();
    if (!readNamedLine(names, tr("Unknown 'Command' parameter")) || valueMissing())
        return;
    if (name == QLatin1String("name")) {
        expect(TokString, QSyntaxFormats::String);
    } else if (name == QLatin1String("command")) {
        checkCommandKeys(QSyntaxFormats::Value);
        while (m_token.type == TokComma) {
            next();
            checkCommandKeys(QSyntaxFormats::Value);
        }
    } else if (name == QLatin1String("time") || name == QLatin1String("buffer.time")) {
        expect(TokInteger, QSyntaxFormats::Number);
    }
}

bool QMugenSyntaxProcessor::checkCommandKeys(int format)
{
    static const char *const directions[] = {"U", "D", "B", "F", "UB", "UF", "DB", "DF"};
    const int start = m_token.start;
    int lastEnd = start;
    bool slash = false, greater = false, tilde = false, dollar = false;
    int keys = 0;
    bool plusPending = false;
    bool bad = false;
    const auto consume = [this, &lastEnd]() {
        lastEnd = m_token.end();
        next();
    };
    for (;;) {
        const QMugenTokenType t = m_token.type;
        if (keys == 0 && !plusPending) {
            bool *seen = t == TokSlash ? &slash : t == TokGreater ? &greater : t == TokTilde ? &tilde
                                                                  : t == TokDollar ? &dollar : nullptr;
            if (seen) {
                if (*seen)
                    break;
                *seen = true;
                consume();
                if (t == TokTilde && m_token.type == TokInteger)
                    consume();
                continue;
            }
        }
        if (t != TokIdentifier || (keys > 0 && !plusPending))
            break;
        if (dollar) {
            bool known = false;
            for (const char *direction : directions)
                known = known || tokenText() == QLatin1String(direction);
            if (!known) {
                bad = true;
                break;
            }
        }
        ++keys;
        plusPending = false;
        consume();
        if (m_token.type == TokPlus) {
            consume();
            plusPending = true;
        }
    }
    if (keys > 0 && !plusPending && !bad && (m_token.type == TokComma || m_token.type == TokEnd)) {
        mark(start, m_token.start - start, baseFormat(format));
        return true;
    }
    while (m_token.type != TokComma && m_token.type != TokEnd)
        consume();
    QTextCharFormat error;
    addError(error, tr("Unknown command key"), start, lastEnd - start);
    mark(start, lastEnd - start, error);
    return false;
}

void QMugenSyntaxProcessor::readStateDefWord(const char *letters, const QString &error)
{
    const QString word = tokenText();
    const bool known = word.size() == 1 && QLatin1String(letters).contains(word.at(0).toLower());
    if (m_token.type != TokIdentifier || known) {
        expect(TokIdentifier, QSyntaxFormats::Value);
        return;
    }
    QTextCharFormat format;
    addErrorAtToken(format, error.arg(word));
    mark(m_token.start, m_token.length, format);
    next();
}

void QMugenSyntaxProcessor::readStateDef()
{
    static const char *const expressions[] = {"anim", "ctrl", "poweradd", "juggle", "facep2", "hitdefpersist",
                                              "movehitpersist", "hitcountpersist", "sprpriority", nullptr};
    if (m_token.type != TokIdentifier) {
        expect(TokIdentifier);
        skipLine();
        return;
    }
    const QString name = tokenText().toLower();
    const bool known = name == QLatin1String("type") || name == QLatin1String("movetype")
        || name == QLatin1String("physics") || name == QLatin1String("velset") || inList(name, expressions);
    if (!known) {
        QTextCharFormat format;
        addErrorAtToken(format, tr("Unknown 'StateDef' parameter '%1'").arg(tokenText()));
        mark(m_token.start, m_token.length, format);
        skipLine();
        return;
    }
    expect(TokIdentifier, QSyntaxFormats::Keyword);
    if (!expect(TokEqual) || valueMissing())
        return;
    if (name == QLatin1String("type")) {
        readStateDefWord("scalu", tr("Unknown 'StateDef type' value '%1'"));
    } else if (name == QLatin1String("movetype")) {
        readStateDefWord("aihu", tr("Unknown 'StateDef movetype' value '%1'"));
    } else if (name == QLatin1String("physics")) {
        readStateDefWord("scanu", tr("Unknown 'StateDef physics' value '%1'"));
    } else if (name == QLatin1String("velset")) {
        readExpression();
        expect(TokComma);
        readExpression();
    } else {
        readExpression();
    }
}

void QMugenSyntaxProcessor::readQuotes()
{
    QTextCharFormat format;
    if (m_token.type == TokIdentifier && matches(QStringLiteral("victory\\d{1,2}"), tokenText(), true))
        format = baseFormat(QSyntaxFormats::Keyword);
    else
        addErrorAtToken(format, tr("Unknown 'Quotes' parameter"));
    if (m_token.type != TokIdentifier || !m_lineDiagnostics.isEmpty()) {
        mark(m_token.start, m_token.length, format);
        skipLine();
        return;
    }
    mark(m_token.start, m_token.length, format);
    next();
    if (!expect(TokEqual) || valueMissing())
        return;
    expect(TokString, QSyntaxFormats::String);
}

void QMugenSyntaxProcessor::readInfo()
{
    static const char *const names[] = {"name", "displayname", "author", "localcoord", "versiondate",
                                        "pal.defaults", "mugenversion", nullptr};
    const QString name = tokenText().toLower();
    if (!readNamedLine(names, tr("Unknown 'Info' parameter")) || valueMissing())
        return;
    const auto number = [this]() { expect(TokInteger, QSyntaxFormats::Number); };
    if (name == QLatin1String("name") || name == QLatin1String("displayname") || name == QLatin1String("author")) {
        expect(TokString, QSyntaxFormats::String);
    } else if (name == QLatin1String("localcoord")) {
        number();
        expect(TokComma);
        number();
    } else if (name == QLatin1String("versiondate") && m_token.type == TokFloat) {
        // A version number in place of a date.
        expect(TokFloat, QSyntaxFormats::Number);
    } else if (name == QLatin1String("versiondate")) {
        number();
        for (int i = 0; i < 2; ++i) {
            if (m_token.type == TokComma)
                next();
            else
                expect(TokSlash);
            number();
        }
    } else if (name == QLatin1String("pal.defaults")) {
        number();
        while (m_token.type == TokComma) {
            next();
            number();
        }
    } else if (m_token.type == TokFloat) {
        expect(TokFloat, QSyntaxFormats::Number);
    } else {
        number();
        expect(TokComma);
        number();
        expect(TokComma);
        number();
    }
}

void QMugenSyntaxProcessor::readPaletteKeymap()
{
    static const char *const names[] = {"x", "y", "z", "a", "b", "c", "x2", "y2", "z2", "a2", "b2", "c2", nullptr};
    if (!readNamedLine(names, tr("Unknown 'Palette Keymap' parameter")) || valueMissing())
        return;
    expect(TokInteger, QSyntaxFormats::Number);
}

void QMugenSyntaxProcessor::readAction()
{
    const auto number = [this]() { return expect(TokInteger, QSyntaxFormats::Number); };
    if (m_token.type == TokInteger) {
        number();
        for (int i = 0; i < 4; ++i) {
            expect(TokComma);
            number();
        }
        for (int field = 0; field < 5; ++field) {
            if (m_token.type != TokComma)
                break;
            next();
            if (field < 2 && m_token.type == TokIdentifier) {
                QTextCharFormat format;
                const QString word = tokenText().toLower();
                const bool known = field == 0
                    ? (word == QLatin1String("h") || word == QLatin1String("v") || word == QLatin1String("hv")
                       || word == QLatin1String("vh"))
                    : (word == QLatin1String("a") || word == QLatin1String("a1") || word == QLatin1String("s")
                       || matches(QStringLiteral("as\\d{1,3}d\\d{1,3}"), word, true));
                if (known)
                    format = baseFormat(QSyntaxFormats::Value);
                else
                    addErrorAtToken(format, field == 0 ? tr("Unknown flip type") : tr("Unknown transparency"));
                mark(m_token.start, m_token.length, format);
                next();
            } else if (field >= 2 && (m_token.type == TokInteger || m_token.type == TokFloat)) {
                mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
                next();
            } else if (m_token.type != TokComma) {
                break;
            }
        }
        return;
    }
    if (m_token.type != TokIdentifier)
        return;
    const QTextCharFormat keyword = baseFormat(QSyntaxFormats::Keyword);
    if (m_tok.textIs("clsn2default") || m_tok.textIs("clsn1default")) {
        mark(m_token.start, m_token.length, keyword);
        next();
        expect(TokColon);
        number();
    } else if (m_tok.textIs("clsn2") || m_tok.textIs("clsn1")) {
        mark(m_token.start, m_token.length, keyword);
        next();
        if (m_token.type != TokLeftBracket) {
            expect(TokColon);
            number();
            return;
        }
        next();
        number();
        expect(TokRightBracket);
        expect(TokEqual);
        number();
        for (int i = 0; i < 3; ++i) {
            expect(TokComma);
            number();
        }
    } else if (m_tok.textIs("loopstart")) {
        mark(m_token.start, m_token.length, keyword);
        next();
    } else if (m_tok.textIs("interpolate")) {
        mark(m_token.start, m_token.length, keyword);
        next();
        QTextCharFormat format;
        if (m_tok.textIs("offset") || m_tok.textIs("blend") || m_tok.textIs("scale") || m_tok.textIs("angle"))
            format = keyword;
        else
            addErrorAtToken(format, tr("Unknown interpolation"));
        mark(m_token.start, m_token.length, format);
        next();
    }
}
