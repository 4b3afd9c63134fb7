#include "syntax/qmugensyntaxprocessor.h"

#include "syntax/qmugenblockstate.h"
#include "syntax/qmugensyntaxprocessor_p.h"
#include "syntax/qmugensyntaxproperties.h"

#include <QTextBlock>
#include <QTextDocument>

using namespace QMugenBlockState;
using QMugenSyntaxText::spanLine;

// Folding ----------------------------------------------------------------------

namespace {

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

} // namespace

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
        data->setParentheses(m_tok.takeParentheses());
        data->setDiagnostics(m_lineDiagnostics);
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
