#include "editor/qtexteditor.h"

#include "editor/qtextdoclayout.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "text/qtexteditorblockdata.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextLayout>

#include <climits>
#include <cmath>

// Painting -------------------------------------------------------------------

QTextBlock QTextEditor::nextVisibleBlock(const QTextBlock &block) const
{
    QTextBlock next = block.next();
    if (next.isValid() && !next.isVisible()) {
        // Hidden blocks have no lines: the next line belongs to the next shown block.
        next = document()->findBlockByLineNumber(block.firstLineNumber() + block.lineCount());
        if (next.isValid() && next.blockNumber() <= block.blockNumber())
            next = QTextBlock();
    }
    return next;
}

QRectF QTextEditor::shownBlockGeometry(const QTextBlock &block, qreal left, qreal *top) const
{
    const QRectF r = blockBoundingRect(block);
    const QRectF geometry(r.left() + left, *top, r.width(), r.height());
    *top += r.height();
    return geometry;
}

void QTextEditor::paintBlockRanges(QPainter &painter, const QRect &exposed)
{
    if (m_highlightBlocksInfo.isEmpty())
        return;
    const int count = int(m_highlightBlocksInfo.open.size());
    const QPointF offset = contentOffset();
    const int width = viewport()->width();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(offset).top();
    for (; block.isValid(); block = nextVisibleBlock(block)) {
        const QRectF r = shownBlockGeometry(block, offset.x(), &top);
        if (r.top() > viewport()->height() + 5)
            break;
        if (r.bottom() < exposed.top())
            continue;
        const int number = block.blockNumber();
        int depth = 0;
        for (const int open : m_highlightBlocksInfo.open)
            depth += open <= number ? 1 : 0;
        for (const int close : m_highlightBlocksInfo.close)
            depth -= close < number ? 1 : 0;
        for (int level = 0; level <= depth && level <= count; ++level) {
            const int indent = level == 0 ? 0 : m_highlightBlocksInfo.visualIndent.at(level - 1);
            QRectF fill(r.left() + indent, r.top(), width - 8 * level - indent, r.height());
            painter.fillRect(fill, calcBlendColor(blockRangeColor, level, count));
        }
    }
}

QRectF QTextEditor::foldedMarkerRect(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return QRectF();
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
    const QRectF text = line.naturalTextRect().translated(geometry.topLeft());
    const qreal right = text.x() + text.width() - 1;
    const QFontMetricsF metrics(font());
    return QRectF(right + 12, text.top(), metrics.horizontalAdvance(QStringLiteral(" ... ")), line.height() - 1);
}

void QTextEditor::paintFoldedMarkers(QPainter &painter, const QRect &exposed)
{
    const QTextCursor cursor = textCursor();
    QTextBlock popupBlock;
    QPointF popupOffset;
    const QPointF offset = contentOffset();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(offset).top();
    for (; block.isValid(); block = nextVisibleBlock(block)) {
        const QRectF geometry = shownBlockGeometry(block, offset.x(), &top);
        if (geometry.top() > exposed.bottom())
            break;
        const QTextBlock next = block.next();
        if (!next.isValid() || next.isVisible() || geometry.bottom() < exposed.top())
            continue;
        const QRectF box = foldedMarkerRect(block);
        if (box.isNull())
            continue;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(0.5, 0.5);
        const bool selected = cursor.hasSelection() && cursor.selectionStart() <= next.position()
            && next.position() < cursor.selectionEnd();
        QPainterPath path;
        path.addRoundedRect(box.adjusted(0, 0, 0, -1), 2, 2);
        if (selected)
            painter.fillPath(path, palette().brush(QPalette::Highlight));
        painter.setPen(QColor(Qt::gray));
        painter.drawPath(path);
        painter.setPen(selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("..."));
        painter.restore();
        if (next.blockNumber() == m_visibleFoldedBlockNumber) {
            popupBlock = next;
            popupOffset = QPointF(contentOffset().x(), geometry.bottom() + 1);
        }
    }
    if (popupBlock.isValid())
        drawCollapsedBlockPopup(painter, popupBlock, popupOffset, exposed);
}

void QTextEditor::drawCollapsedBlockPopup(QPainter &painter, const QTextBlock &firstHidden, QPointF offset,
                                          const QRect &clip)
{
    // The hidden lines are laid out for the popup only: each is shown, measured
    // or drawn, and hidden again with no lines.
    const int depth = QTextDocLayout::foldingIndent(firstHidden.previous());
    QList<QTextBlock> blocks;
    for (QTextBlock b = firstHidden; b.isValid() && !b.isVisible() && QTextDocLayout::foldingIndent(b) > depth;
         b = b.next())
        blocks.append(b);
    if (blocks.isEmpty())
        return;
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
    qreal width = 0;
    qreal height = 0;
    for (QTextBlock b : std::as_const(blocks)) {
        b.setVisible(true);
        const QRectF r = layout ? layout->blockBoundingRect(b) : QRectF();
        for (int i = 0; i < b.layout()->lineCount(); ++i)
            width = qMax(width, b.layout()->lineAt(i).naturalTextWidth());
        height += r.height() > 0 ? r.height() : QFontMetricsF(font()).lineSpacing();
        b.setVisible(false);
        b.setLineCount(0);
    }
    width += 2 * document()->documentMargin();
    const QRectF box(offset, QSizeF(width, height));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(0.5, 0.5);
    QPainterPath path;
    path.addRoundedRect(box, 2, 2);
    painter.setPen(QColor(Qt::gray));
    painter.fillPath(path, palette().brush(QPalette::Base));
    painter.drawPath(path);
    painter.restore();
    painter.save();
    painter.setClipRect(clip);
    painter.setPen(palette().color(QPalette::Text));
    QPointF top = offset;
    for (QTextBlock b : std::as_const(blocks)) {
        b.setVisible(true);
        const QRectF r = layout ? layout->blockBoundingRect(b) : QRectF();
        b.layout()->draw(&painter, top);
        top.ry() += r.height() > 0 ? r.height() : QFontMetricsF(font()).lineSpacing();
        b.setVisible(false);
        b.setLineCount(0);
    }
    painter.restore();
}

void QTextEditor::paintOverwriteCursorAtLineEnd(QPainter &painter)
{
    // The base class draws the block cursor over a character; at a line's end
    // it would fall back to a thin bar, so the block is drawn a space wide here.
    if (!overwriteMode() || !hasFocus())
        return;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || !cursor.atBlockEnd() || !cursor.block().isVisible())
        return;
    const QRect r = cursorRect(cursor);
    const int width = QFontMetrics(font()).horizontalAdvance(QLatin1Char(' '));
    painter.fillRect(QRect(r.left(), r.top(), width, r.height()), palette().color(QPalette::Text));
}

QTextBlock QTextEditor::longLineAt(const QTextBlock &block) const
{
    if (lineWrapMode() != QPlainTextEdit::NoWrap || !block.isValid() || !block.isVisible()
        || block.length() <= QTextDocLayout::LongBlockLength)
        return QTextBlock();
    const QTextLayout *layout = block.layout();
    // Text being composed by an input method stands in the layout, not in
    // the block: such a line is drawn whole.
    if (!layout || layout->lineCount() != 1 || !layout->preeditAreaText().isEmpty()
        || layout->textOption().textDirection() == Qt::RightToLeft)
        return QTextBlock();
    return block;
}

void QTextEditor::paintText(QPaintEvent *event)
{
    // The toolkit draws every glyph of a line, seen or not, and reads its
    // text once more for each highlight on it: on a line of a megabyte that
    // is most of a frame's time. Unwrapped long lines are drawn here, as far
    // as the view shows them, and hidden from the toolkit's painting, which
    // draws the rest of the view around them.
    auto *docLayout = qobject_cast<QTextDocLayout *>(document()->documentLayout());
    const QRect exposed = event->rect();
    struct Part
    {
        QTextBlock block;
        QPointF position;
        int from = 0;
        int to = 0;
        std::unique_ptr<QTextLayout> layout;
    };
    std::vector<Part> parts;
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); docLayout && block.isValid()
         && lineWrapMode() == QPlainTextEdit::NoWrap; block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF r = blockBoundingRect(block).translated(offset);
        if (r.top() > exposed.bottom())
            break;
        offset.ry() += r.height();
        if (r.bottom() < exposed.top() || !longLineAt(block).isValid())
            continue;
        Part part;
        part.block = block;
        part.position = r.topLeft();
        part.layout = layOutLongLinePart(block, r.topLeft(), exposed, &part.from, &part.to);
        if (part.layout)
            parts.push_back(std::move(part));
    }
    if (parts.empty()) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    QList<QTextBlock> hidden;
    for (Part &part : parts) {
        part.block.setVisible(false);
        hidden.append(part.block);
    }
    docLayout->setSelfDrawnBlocks(hidden);
    QPlainTextEdit::paintEvent(event);
    docLayout->setSelfDrawnBlocks({});
    for (Part &part : parts)
        part.block.setVisible(true);
    for (const Part &part : parts)
        paintLongLinePart(*part.layout, part.block, part.position, part.from, part.to, exposed);
}

std::unique_ptr<QTextLayout> QTextEditor::layOutLongLinePart(const QTextBlock &block, QPointF position,
                                                             const QRect &exposed, int *from, int *to) const
{
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineAt(0);
    const int length = block.length() - 1;
    QTextOption option = layout->textOption();
    if (!option.tabs().isEmpty())
        return nullptr;
    // The characters in sight, and a few more on either side so that a
    // glyph reaching over the edge is whole.
    const int margin = 8;
    const qreal left = exposed.left() - position.x();
    const qreal right = exposed.right() + 1 - position.x();
    int start = qMax(0, line.xToCursor(left, QTextLine::CursorBetweenCharacters) - margin);
    // Never split a surrogate pair or a character from its marks.
    if (!layout->isValidCursorPosition(start))
        start = layout->previousCursorPosition(start);
    const qreal startX = line.cursorToX(start);

    // The part is laid out where it stands in the whole line, in the font
    // the line is laid out in, with the line's tab stops moved to the part
    // as far as the view reaches (and a stop on, for a tab that starts in
    // sight): what lies further is out of sight.
    const qreal distance = option.tabStopDistance() > 0 ? option.tabStopDistance() : 80;
    const qreal offset = startX - line.x();
    QList<QTextOption::Tab> tabs;
    for (qreal stop = (std::floor(offset / distance) + 1) * distance; stop <= offset + right - startX + 2 * distance;
         stop += distance)
        tabs.append(QTextOption::Tab(stop - offset, QTextOption::LeftTab));
    option.setTabs(tabs);
    option.setWrapMode(QTextOption::NoWrap);
    const QFont font = document()->defaultFont();
    // The line's own colours: its layout may not have been handed them yet.
    const QList<QTextLayout::FormatRange> all = QMugenSyntaxProcessor::lineFormats(block);

    // Where the part ends is found in the part itself, not by measuring the
    // whole line again: it is laid out as long as the view's width in
    // average characters, and longer until it reaches past the right edge.
    int count = int((right - startX) / qMax(qreal(1), QFontMetricsF(font).averageCharWidth())) + 2 * margin;
    for (;;) {
        int end = qMin(length, start + count);
        if (end < length && !layout->isValidCursorPosition(end))
            end = layout->nextCursorPosition(end);
        const QString text = lineTextPart(block, start, end);
        // Right-to-left runs are ordered over the whole line: such a line is drawn whole.
        if (hasRightToLeft(text))
            return nullptr;
        auto part = std::make_unique<QTextLayout>(text, font);
        part->setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        for (const QTextLayout::FormatRange &range : all) {
            const int first = qMax(range.start, start);
            const int last = qMin(range.start + range.length, end);
            if (last > first)
                formats.append({first - start, last - first, range.format});
        }
        part->setFormats(formats);
        part->beginLayout();
        QTextLine partLine = part->createLine();
        if (partLine.isValid()) {
            partLine.setLeadingIncluded(true);
            partLine.setLineWidth(qreal(INT_MAX / 256));
            partLine.setPosition(QPointF(startX, line.y()));
        }
        part->endLayout();
        if (part->lineCount() != 1)
            return nullptr;
        if (end >= length || partLine.xToCursor(right, QTextLine::CursorBetweenCharacters) + margin <= end - start) {
            *from = start;
            *to = end;
            return part;
        }
        count *= 2;
    }
}

void QTextEditor::paintLongLinePart(QTextLayout &part, const QTextBlock &block, QPointF position, int from, int to,
                                    const QRect &exposed)
{
    // The highlights of the line as the toolkit makes them, cut to the part.
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    const int blockStart = block.position();
    const int length = block.length() - 1;
    QList<QTextLayout::FormatRange> selections;
    auto addSelection = [&](int start, int end, const QTextCharFormat &format) {
        // A range that runs on past the part keeps running past it, so that
        // a full-width highlight still reaches the edge of the view.
        const int partEnd = end > to ? to - from + 1 : end - from;
        const int partStart = qMax(start, from) - from;
        if (partEnd > partStart)
            selections.append({partStart, partEnd - partStart, format});
    };
    for (const QAbstractTextDocumentLayout::Selection &range : context.selections) {
        const int start = range.cursor.selectionStart() - blockStart;
        const int end = range.cursor.selectionEnd() - blockStart;
        if (start < block.length() && end > 0 && end > start)
            addSelection(start, end, range.format);
        else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection)
                 && block.contains(range.cursor.position()))
            addSelection(0, block.length(), range.format);
    }
    const bool editable = !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
    const int cursor = context.cursorPosition - blockStart;
    const bool drawCursor = editable && cursor >= 0 && cursor < block.length();
    const bool drawCursorAsBlock = drawCursor && overwriteMode() && cursor < length;
    if (drawCursorAsBlock) {
        QTextCharFormat format;
        format.setForeground(palette().base());
        format.setBackground(palette().text());
        addSelection(cursor, cursor + 1, format);
    }

    QPainter painter(viewport());
    const qreal widest = document()->documentLayout()->documentSize().width();
    QRect clip = exposed;
    // The right margin stays clear of full-width highlights, as elsewhere.
    clip.setRight(qMin(clip.right(), int(contentOffset().x() + qMax(qreal(viewport()->width()), widest)
                                         - document()->documentMargin() + cursorWidth())));
    painter.setClipRect(clip);
    painter.setBrushOrigin(contentOffset());
    painter.setPen(context.palette.text().color());
    const QBrush background = block.blockFormat().background();
    if (background != Qt::NoBrush) {
        const QTextLine line = block.layout()->lineAt(0);
        painter.fillRect(QRectF(position, QSizeF(qMax(line.width(), widest), line.height())), background);
    }
    part.draw(&painter, position, selections, QRectF(clip));
    if (drawCursor && !drawCursorAsBlock && cursor >= from && cursor <= to)
        part.drawCursor(&painter, position, cursor - from, cursorWidth());
}

QRectF QTextEditor::currentLineRow(const QTextCursor &cursor) const
{
    if (cursor.isNull() || cursor.document() != document())
        return QRectF();
    const QTextBlock current = cursor.block();
    if (!current.isValid() || !current.isVisible())
        return QRectF();
    // Blocks are placed down from the first in sight as the toolkit places
    // them when it paints: a line below or above the view is not shown.
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid() || current.blockNumber() < block.blockNumber())
        return QRectF();
    QPointF offset = contentOffset();
    const int height = viewport()->height();
    for (; block.isValid(); block = block.next()) {
        const QRectF r = blockBoundingRect(block);
        if (block == current) {
            const QTextLayout *layout = block.layout();
            const QTextLine line =
                layout ? layout->lineForTextPosition(cursor.position() - block.position()) : QTextLine();
            if (!line.isValid())
                return QRectF();
            const qreal top = offset.y() + line.y();
            return QRectF(offset.x() + line.x(), top, 1, std::ceil(top + line.height()) - top);
        }
        offset.ry() += r.height();
        if (offset.y() > height)
            break;
    }
    return QRectF();
}

void QTextEditor::paintCurrentLine(QPainter &painter, const QRect &exposed)
{
    const QRectF row = currentLineRow(m_paintedLine);
    if (row.isNull() || row.bottom() < exposed.top() || row.top() > exposed.bottom() + 1)
        return;
    const qreal widest = document()->documentLayout()->documentSize().width();
    const int right = qMin(exposed.right(), int(contentOffset().x() + qMax(qreal(viewport()->width()), widest)
                                                 - document()->documentMargin() + cursorWidth()));
    QRectF fill = row;
    fill.setRight(right + 1);
    painter.save();
    painter.setClipRect(exposed);
    painter.fillRect(fill, m_paintedLineColor);
    painter.restore();
}

void QTextEditor::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        paintBlockRanges(painter, event->rect());
        paintCurrentLine(painter, event->rect());
    }
    paintText(event);
    QPainter painter(viewport());
    paintOverwriteCursorAtLineEnd(painter);
    paintFoldedMarkers(painter, event->rect());
}
