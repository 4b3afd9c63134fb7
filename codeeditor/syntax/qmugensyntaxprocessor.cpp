#include "syntax/qmugensyntaxprocessor.h"

#include "syntax/qmugenblockstate.h"
#include "syntax/qmugensyntaxprocessor_p.h"
#include "syntax/qmugensyntaxproperties.h"
#include "outline/qmugensyntaxhierarchy.h"
#include "core/qprojecttypes.h"
#include "text/qsyntaxformats.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

using namespace QMugenBlockState;
using QMugenSyntaxText::spanLine;

// The text of block, which starts at position, from span when span covers
// it (no copy: valid while span's text is), else the block's own text.
QString QMugenSyntaxText::spanLine(const QMugenSpanText &span, const QTextBlock &block, int position)
{
    const int length = block.length() - 1;
    const int offset = position - span.start;
    if (span.text && position >= 0 && offset >= 0 && offset + length <= span.text->size())
        return QString::fromRawData(span.text->constData() + offset, length);
    return block.text();
}

namespace {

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
    const QExplicitlySharedDataPointer<QDiagnosticIndex> &index = diagnosticIndex();
    if (QTextDocument *doc = document()) {
        for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
            if (auto *data = dynamic_cast<QTextEditorBlockData *>(block.userData())) {
                data->colours.clear();
                data->ownColours = false;
                data->coloursInLayout = false;
                if (data->index() == index)
                    data->setIndex(nullptr);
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
    diagnosticIndex()->touchAll();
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
        diagnosticIndex()->touchAll();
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
    data->highlightingFor(diagnosticIndex(), block);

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
    data->colours.assign(ranges);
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
