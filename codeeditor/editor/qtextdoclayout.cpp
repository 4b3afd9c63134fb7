#include "editor/qtextdoclayout.h"

#include "text/qtextdoclayout.h"

#include <QTextDocument>
#include <QTextLayout>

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
    return data ? data->parentheses : QList<Parenthesis>();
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
    if (block.isValid() && block.layout()->lineCount() == 0)
        keepShapedText(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void QTextDocLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // An edit inside one laid-out line lays it out again at once.
    if (QTextDocument *doc = document(); doc && charsAdded + charsRemoved < LongBlockLength)
        keepShapedText(doc->findBlock(from));
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}
