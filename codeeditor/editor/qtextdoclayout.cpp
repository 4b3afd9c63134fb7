#include "editor/qtextdoclayout.h"

#include "syntax/qmugensyntaxprocessor.h"
#include "text/qtextdoclayout.h"

#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <climits>

namespace {

QAbstractTextDocumentLayout *makeLayout(QTextDocument *document)
{
    return new QTextDocLayout(document);
}

// A laid-out line drops its shaped text by default and shapes it again for
// every cursor move and paint: cheap for a short line, but on a line of a
// megabyte each of those reads the whole line again. Long lines keep it (a
// few tens of bytes per character).
void keepShapedText(const QTextBlock &block)
{
    if (block.isValid() && block.length() > QTextDocLayout::LongBlockLength)
        block.layout()->setCacheEnabled(true);
}

} // namespace

void installCodeEditorLayout()
{
    setTextDocLayoutFactory(&makeLayout);
}

QTextDocLayout::QTextDocLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
    // A new width of the view lays every line out again, and says so with an
    // update of the whole document: the width read from a line is then
    // no longer the one lines get.
    connect(this, &QAbstractTextDocumentLayout::update, this, [this](const QRectF &rect) {
        if (rect.height() >= 1e8)
            m_lineWidth = 0;
    });
}

int QTextDocLayout::foldingIndent(const QTextBlock &block)
{
    const auto *data = block.isValid() ? static_cast<const QTextEditorBlockData *>(block.userData()) : nullptr;
    return data ? data->foldingIndent : 0;
}

bool QTextDocLayout::canFold(const QTextBlock &block)
{
    const QTextBlock next = block.next();
    return block.isValid() && next.isValid() && foldingIndent(next) > foldingIndent(block);
}

QTextEditorBlockData *QTextDocLayout::userData(const QTextBlock &block)
{
    if (!block.isValid())
        return nullptr;
    auto *data = static_cast<QTextEditorBlockData *>(block.userData());
    if (!data) {
        data = new QTextEditorBlockData;
        QTextBlock(block).setUserData(data);
    }
    return data;
}

bool QTextDocLayout::isFolded(const QTextBlock &start)
{
    const auto *data = start.isValid() ? static_cast<const QTextEditorBlockData *>(start.userData()) : nullptr;
    return data && data->folded;
}

QList<Parenthesis> QTextDocLayout::parentheses(const QTextBlock &block)
{
    const auto *data = block.isValid() ? static_cast<const QTextEditorBlockData *>(block.userData()) : nullptr;
    return data ? data->parentheses().toList() : QList<Parenthesis>();
}

void QTextDocLayout::doFoldOrUnfold(const QTextBlock &start, bool unfold)
{
    if (!canFold(start))
        return;
    const int depth = foldingIndent(start);
    QTextBlock block = start.next();
    // The last block always stays: a fold never swallows the end of the text.
    while (block.isValid() && foldingIndent(block) > depth && (unfold || block.next().isValid())) {
        block.setVisible(unfold);
        block.setLineCount(unfold ? qMax(1, block.layout()->lineCount()) : 0);
        if (unfold && isFolded(block) && block.next().isValid()) {
            // A range folded inside this one stays folded.
            const int inner = foldingIndent(block);
            QTextBlock skipped = block.next();
            while (skipped.isValid() && foldingIndent(skipped) > inner)
                skipped = skipped.next();
            block = skipped;
            continue;
        }
        block = block.next();
    }
    if (!unfold) {
        userData(start)->folded = true;
    } else if (auto *data = static_cast<QTextEditorBlockData *>(start.userData())) {
        data->folded = false;
    }
}

void QTextDocLayout::emitDocumentSizeChanged()
{
    emit documentSizeChanged(documentSize());
}

QRectF QTextDocLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid())
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isVisible() && m_selfDrawn.contains(block)) {
        QTextBlock shown(block);
        shown.setVisible(true);
        const QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(shown);
        shown.setVisible(false);
        return rect;
    }
    showColours(block);
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0) {
        keepShapedText(block);
        if (ownsLineLayout(block)) {
            const int lines = document()->lineCount();
            layOutLine(block);
            if (document()->lineCount() != lines)
                emit const_cast<QTextDocLayout *>(this)->documentSizeChanged(documentSize());
        }
    }
    const QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (layout->lineCount() > 0)
        m_lineWidth = layout->lineAt(0).width();
    return rect;
}

void QTextDocLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (m_colouring) {
        // A line about to be laid out got its colours: it is laid out next
        // anyway. A report that reaches past them carries an edit still in
        // progress, which is handled as any edit.
        if (from == m_colouredFrom && charsRemoved == m_colouredLength && charsAdded == m_colouredLength) {
            if (!m_colouredLaidOut)
                return;
        } else {
            m_carriedEdit = {from, charsRemoved, charsAdded};
        }
    }
    QTextDocument *doc = document();
    // An edit inside one laid-out line lays it out again at once.
    if (doc && charsAdded + charsRemoved < LongBlockLength)
        keepShapedText(doc->findBlock(from));
    if (doc && relayoutEditedLine(from, charsRemoved, charsAdded))
        return;
    if (doc && relayoutKeyedLine(from, charsRemoved, charsAdded))
        return;
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    m_blockCount = doc ? doc->blockCount() : -1;
}

bool QTextDocLayout::ownsLineLayout(const QTextBlock &block) const
{
    if (!block.isValid() || !block.isVisible() || m_lineWidth <= 0)
        return false;
    // Without a view the base lays lines out to an endless width.
    const bool unmeasured = m_lineWidth >= qreal(INT_MAX) / 2;
    return unmeasured || document()->defaultTextOption().wrapMode() != QTextOption::NoWrap;
}

void QTextDocLayout::showColours(const QTextBlock &block) const
{
    // A highlighter gives only the lines a view lays out their colours; the
    // layout hears of them as a change of the line, as of any highlighting.
    if (!QMugenSyntaxProcessor::showColours(block))
        return;
    m_colouring = true;
    m_colouredFrom = block.position();
    m_colouredLength = block.length();
    m_colouredLaidOut = block.layout()->lineCount() > 0;
    m_carriedEdit = {-1, 0, 0};
    // The notice goes out now, or it would join the next edit's.
    document()->markContentsDirty(m_colouredFrom, m_colouredLength);
    m_colouring = false;
    // The document reports an edit to its listeners (the highlighter among
    // them) only at the end of its edit block; the notice above took that
    // report with it when a view asked for the line inside the block.
    const ChangeReport carried = m_carriedEdit;
    if (carried.from >= 0)
        emit document()->contentsChange(carried.from, carried.removed, carried.added);
}

void QTextDocLayout::layOutLine(const QTextBlock &block) const
{
    showColours(block);
    QTextDocument *doc = document();
    QTextLayout *layout = block.layout();
    const qreal margin = doc->documentMargin();
    layout->setTextOption(doc->defaultTextOption());
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(m_lineWidth);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout->endLayout();
    QTextBlock(block).setLineCount(layout->lineCount());
}

bool QTextDocLayout::relayoutKeyedLine(int from, int charsRemoved, int charsAdded)
{
    // When no line came or went and the new text ends with one line (its
    // line end at most), the edit stayed inside that line. The line after
    // it keeps its place: had the edit made it anew, it would have no lines.
    QTextDocument *doc = document();
    if (doc->blockCount() != m_blockCount || charsRemoved <= 0 || charsAdded <= 0)
        return false;
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid() || !block.isVisible() || from + charsAdded > block.position() + block.length())
        return false;
    const QTextBlock next = block.next();
    if (next.isValid() && next.isVisible() && next.lineCount() == 0)
        return false;
    const int before = block.lineCount();
    block.layout()->clearLayout();
    // Lays the line out again, as the base does with the line it lays out.
    blockBoundingRect(block);
    if (block.lineCount() != before)
        return false;
    emit updateBlock(block);
    return true;
}

bool QTextDocLayout::relayoutEditedLine(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    if (doc->blockCount() != m_blockCount)
        return false;
    // The new text lies inside one line and no line came or went. (The base
    // reads the removed and added counts as one range, so that an edit the
    // highlighter re-coloured always seems to reach the next line.)
    Q_UNUSED(charsRemoved);
    const QTextBlock block = doc->findBlock(from);
    if (!block.isValid() || block != doc->findBlock(qMax(from, from + charsAdded - 1)) || !ownsLineLayout(block))
        return false;
    const int before = block.lineCount();
    layOutLine(block);
    if (block.lineCount() == before) {
        emit updateBlock(block);
        return true;
    }
    emit documentSizeChanged(documentSize());
    emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
    return true;
}
