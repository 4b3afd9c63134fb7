/*
 * Draws the margin beside the text, with its line numbers, fold boxes and the guide line of the
 * highlighted range, and handles the mouse there. Hovering stores a block number and starts a
 * timer. The range in m_highlightBlocksInfo is then read by the painting, by foldBox() and by
 * clicks, so all three agree on which lines it covers. A press on the numbers sets a selection
 * anchor that later moves extend until the drag ends. Folding flips block visibility, after which
 * the layout, the text view and the margin must all be refreshed and the cursor brought out of
 * hidden text.
 */
#include "editor/qtexteditor.h"

#include "editor/qeditorextraarea.h"
#include "editor/qtextdoclayout.h"
#include "text/qtexteditorblockdata.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>

// Margin ---------------------------------------------------------------------

int QTextEditor::foldBoxWidth(const QFontMetrics &metrics)
{
    const int spacing = metrics.lineSpacing();
    return spacing + spacing % 2 + 1;
}

int QTextEditor::extraAreaWidth(int *markWidth) const
{
    const QFontMetrics metrics(m_extraArea ? m_extraArea->font() : font());
    int width = 0;
    if (lineNumbersVisible) {
        // Two digits are the least, so the margin keeps its width up to 99 lines. The loop adds
        // one for each further power of ten: 1234 goes to 123, then 12, and ends at 4 digits.
        int digits = 2;
        int value = qMax(1, blockCount());
        while (value >= 100) {
            value /= 10;
            ++digits;
        }
        width += metrics.horizontalAdvance(QLatin1Char('9')) * digits;
    }
    // Padding around the numbers: the painting leaves 4 pixels to their right, which leaves 2 to
    // the left of the widest one.
    width += 2 + 4;
    if (codeFoldingVisible)
        width += foldBoxWidth(metrics);
    // No width is set aside for marks, but a caller that passes a pointer still gets a defined
    // value.
    if (markWidth)
        *markWidth = 0;
    return width;
}

void QTextEditor::drawFoldingMarker(QPainter *painter, const QRect &rect, bool expanded) const
{
    // A square with a minus for an open range, a plus for a folded one.
    const int side = qMax(rect.width(), 9);
    QRect box(rect.topLeft(), QSize(side, side));
    const QString style = QString::fromLatin1(QApplication::style()->metaObject()->className());
    if (style == QLatin1String("QGtkStyle"))
        box.translate(-2, 0);
    else if (style == QLatin1String("QMacStyle"))
        box.translate(-1, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette().color(QPalette::Dark));
    painter->setBrush(palette().brush(QPalette::Base));
    // An outline drawn with a one pixel pen covers one pixel more than the rectangle's size, so
    // the rectangle is shrunk to keep the frame inside the box.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(palette().color(QPalette::Text));
    const int mid = box.top() + box.height() / 2;
    const int centre = box.left() + box.width() / 2;
    painter->drawLine(box.left() + 2, mid, box.right() - 2, mid);
    if (!expanded)
        painter->drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
    painter->restore();
}

// Returns the pixel width of a line number, measured once and then kept. The key is the number
// alone, so the label must be that number's text and the metrics must belong to the margin's
// current font.
int QTextEditor::lineNumberAdvance(const QFontMetrics &metrics, int number, const QString &label)
{
    const QFont &font = m_extraArea->font();
    // Widths measured in another font are useless, so a font change empties the whole store before
    // the lookup.
    if (font != m_numberWidthsFont) {
        m_numberWidths.clear();
        m_numberWidthsFont = font;
    }
    const auto known = m_numberWidths.constFind(number);
    if (known != m_numberWidths.constEnd())
        return known.value();
    // Bounded: a scroll through a large text would keep one for each line.
    if (m_numberWidths.size() >= 4096)
        m_numberWidths.clear();
    const int width = metrics.horizontalAdvance(label);
    m_numberWidths.insert(number, width);
    return width;
}

void QTextEditor::extraAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(m_extraArea);
    const QPalette pal = palette();
    const QFontMetrics metrics(m_extraArea->font());
    const int foldWidth = codeFoldingVisible ? foldBoxWidth(metrics) : 0;
    const int numberWidth = m_extraArea->width() - foldWidth;
    const QRect exposed = event->rect();
    painter.fillRect(exposed, pal.color(QPalette::Active, QPalette::Base));
    painter.fillRect(exposed.intersected(QRect(0, 0, numberWidth, m_extraArea->height())),
                     pal.color(QPalette::Active, QPalette::Base).darker(115));

    int rangeStart = -1;
    int rangeEnd = -1;
    bool endVisible = false;
    if (!m_highlightBlocksInfo.isEmpty()) {
        // The last opening and the first closing line are taken as one range, the same pair
        // foldBox() uses, so the guide line matches the clickable area. With no range, -1 stays
        // and the guide line is skipped.
        rangeStart = m_highlightBlocksInfo.open.last();
        rangeEnd = m_highlightBlocksInfo.close.first();
        endVisible = document()->findBlockByNumber(rangeEnd).isVisible();
    }

    const QTextCursor cursor = textCursor();
    const int selectionStart = cursor.selectionStart();
    const int selectionEnd = cursor.selectionEnd();
    const QPointF offset = contentOffset();
    const int half = foldWidth / 2;
    QTextBlock block = firstVisibleBlock();
    qreal blockTop = blockBoundingGeometry(block).translated(offset).top();
    for (; block.isValid(); block = nextVisibleBlock(block)) {
        // This call also moves blockTop down by the block's height, so it has to run for each
        // block visited, even one skipped just below as lying above the exposed area. Otherwise
        // the later lines would be drawn too high.
        const QRectF r = shownBlockGeometry(block, offset.x(), &blockTop);
        if (r.top() > exposed.bottom())
            break;
        if (r.bottom() < exposed.top())
            continue;
        const int number = block.blockNumber();
        const int top = qRound(r.top());
        const int bottom = qRound(r.bottom());
        if (codeFoldingVisible) {
            const bool active = number == rangeStart;
            // When the closing line is hidden by a fold, it is not visited by this loop, so the
            // opening line carries the end hook itself.
            const bool showsEnd = number == rangeEnd || (active && !endVisible);
            if (rangeStart >= 0 && number >= rangeStart && number <= rangeEnd) {
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(QColor(Qt::gray));
                const int x = numberWidth + half - 1;
                const int y1 = top + (active ? half : 0);
                const int y2 = bottom - (showsEnd ? half : 0);
                painter.drawLine(x, y1, x, y2);
                if (showsEnd)
                    painter.drawLine(x, y2, x + half / 2, y2);
            }
            const QTextBlock next = block.next();
            // A line can be folded when the next one has a deeper folding indent. The next line's
            // visibility tells open from folded; no separate state is kept. The marker is drawn
            // after the guide line so that its filled box covers it.
            if (next.isValid() && next.userData()
                && QTextDocLayout::foldingIndent(next) > QTextDocLayout::foldingIndent(block)) {
                // A quarter of the column on either side centres the box: a width of 17 gives a
                // size of 4 and a box of 9, and 4 + 9 + 4 fills the column.
                const int size = foldWidth / 4;
                drawFoldingMarker(&painter, QRect(numberWidth + size, top + size, 2 * size + 1, 2 * size + 1),
                                  next.isVisible());
            }
        }
        if (lineNumbersVisible) {
            // A selection that ends exactly at a line's start does not count that line. This
            // matters for selectMarginLines(), whose selections usually end at the start of the
            // line after the last one chosen.
            const bool selected = cursor.hasSelection()
                ? selectionStart < block.position() + block.length() && selectionEnd > block.position()
                : cursor.position() == block.position();
            // The margin stands on the editor's own ground: its numbers take
            // the text colour, not the window's, which a dark set leaves dark.
            QColor color = pal.color(QPalette::Text);
            if (!selected)
                color.setAlpha(140); // dimmed, still readable on the margin
            painter.setPen(color);
            // Placed by hand, right-aligned on the line's top: the aligned
            // form lays each number out as a paragraph of its own, which was
            // most of the margin's paint.
            const QString label = QString::number(number + 1);
            const int advance = lineNumberAdvance(metrics, number + 1, label);
            // Drawing at a point places the text's baseline there, hence the ascent added to the
            // line's top.
            painter.drawText(QPointF(numberWidth - 4 - advance, top + metrics.ascent()), label);
        }
    }
}

// Going to the start of the block makes every row of a wrapped line give the same position, that
// of the whole line.
QTextCursor QTextEditor::marginLineCursor(int y) const
{
    QTextCursor cursor = cursorForPosition(QPoint(0, y));
    cursor.movePosition(QTextCursor::StartOfBlock);
    return cursor;
}

// Selects whole lines from the anchor line to toBlock, both included, in either direction. The
// moving end stays on the side of toBlock, so a drag can cross the anchor and turn back.
void QTextEditor::selectMarginLines(int toBlock)
{
    const QTextBlock anchor = document()->findBlockByNumber(m_extraAreaSelectionAnchorBlockNumber);
    const QTextBlock target = document()->findBlockByNumber(toBlock);
    if (!anchor.isValid() || !target.isValid())
        return;
    QTextCursor cursor(document());
    if (toBlock >= m_extraAreaSelectionAnchorBlockNumber) {
        cursor.setPosition(anchor.position());
        const QTextBlock after = target.next();
        // The last block has no following block to end at, so the selection stops at the end of
        // its text; length() also counts the block separator, hence the minus one.
        cursor.setPosition(after.isValid() ? after.position() : target.position() + target.length() - 1,
                           QTextCursor::KeepAnchor);
    } else {
        // Going upwards, the fixed end moves below the anchor line to keep that line selected.
        // With the anchor at block 5 and toBlock 3, the selection runs from the start of block 6
        // back to the start of block 3.
        const QTextBlock after = anchor.next();
        cursor.setPosition(after.isValid() ? after.position() : anchor.position() + anchor.length() - 1);
        cursor.setPosition(target.position(), QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
}

void QTextEditor::extraAreaMouseEvent(QMouseEvent *event)
{
    const QFontMetrics metrics(m_extraArea->font());
    const int foldWidth = codeFoldingVisible ? foldBoxWidth(metrics) : 0;
    const QPoint pos = event->position().toPoint();
    const QTextCursor line = marginLineCursor(pos.y());
    const bool inFoldColumn = codeFoldingVisible && pos.x() > m_extraArea->width() - foldWidth;

    // A move with no button held is hovering and never extends a selection. It only picks the
    // block whose range is to be highlighted: the one under the mouse in the fold column, else the
    // cursor's if highlightBlocks is set, else -1 for none.
    if (event->type() == QEvent::MouseMove && event->buttons() == Qt::NoButton) {
        if (!codeFoldingVisible)
            return;
        int number = -1;
        if (inFoldColumn)
            number = line.blockNumber();
        else if (highlightBlocks)
            number = textCursor().blockNumber();
        if (number != m_highlightBlockNumber) {
            m_highlightBlockNumber = number;
            // The first highlight waits 120 ms, so merely crossing the margin does not flash one;
            // once a range is shown, changes follow at once.
            m_blockHighlightTimer->start(m_highlightBlocksInfo.isEmpty() ? 120 : 0);
        }
        return;
    }

    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && event->button() == Qt::LeftButton) {
        if (inFoldColumn) {
            const QTextBlock block = line.block();
            const QTextBlock next = block.next();
            // A folded line is opened by a click anywhere in its row of the column. Otherwise a
            // click along the highlighted range folds that range at its opening line, even when
            // the click is far below it.
            if (next.isValid() && !next.isVisible()) {
                toggleBlockVisible(block);
                moveCursorVisible(false);
            } else if (foldBox().contains(pos) && !m_highlightBlocksInfo.isEmpty()) {
                toggleBlockVisible(document()->findBlockByNumber(m_highlightBlocksInfo.open.last()));
                moveCursorVisible(false);
            }
        } else if (lineNumbersVisible && pos.x() > 0) {
            m_extraAreaSelectionAnchorBlockNumber = line.blockNumber();
            selectMarginLines(line.blockNumber());
        }
        return;
    }

    // From here on events matter only during a drag begun on the numbers; a negative anchor means
    // there is none.
    if (m_extraAreaSelectionAnchorBlockNumber < 0)
        return;
    if (event->type() == QEvent::MouseMove) {
        selectMarginLines(line.blockNumber());
        if (pos.y() < 0 || pos.y() > m_extraArea->height()) {
            // Further moves outside the margin must not restart a running timer, or steady mouse
            // movement would keep putting off its next tick.
            if (!m_autoScrollTimer.isActive())
                m_autoScrollTimer.start(100, this);
        } else {
            m_autoScrollTimer.stop();
        }
        return;
    }
    // Any other event that gets this far, such as the button's release, ends the drag.
    m_autoScrollTimer.stop();
    m_extraAreaSelectionAnchorBlockNumber = -1;
}

void QTextEditor::extraAreaLeaveEvent(QEvent *)
{
    // Leaving is replayed as a hover at (-1, -1), which lies outside the fold column, so the
    // highlight falls back to the cursor's block or to none. As no button is reported, a drag's
    // anchor is left alone.
    QMouseEvent move(QEvent::MouseMove, QPointF(-1, -1), QPointF(-1, -1), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    extraAreaMouseEvent(&move);
}

// The clickable strip of the highlighted range, in margin coordinates: the full fold column from
// the top of the opening line to the bottom of the closing one. The empty rectangle returned
// otherwise contains no point, so callers can test it directly.
QRect QTextEditor::foldBox() const
{
    if (m_highlightBlocksInfo.isEmpty() || m_highlightBlockNumber < 0)
        return QRect();
    const QTextBlock begin = document()->findBlockByNumber(m_highlightBlocksInfo.open.last());
    const QTextBlock end = document()->findBlockByNumber(m_highlightBlocksInfo.close.first());
    if (!begin.isValid() || !end.isValid())
        return QRect();
    const QRectF b = blockBoundingGeometry(begin).translated(contentOffset());
    const QRectF e = blockBoundingGeometry(end).translated(contentOffset());
    const int width = foldBoxWidth(QFontMetrics(m_extraArea->font()));
    return QRect(m_extraArea->width() - width, int(b.top()), width, int(e.bottom() - int(b.top())));
}

// To be called after block visibility has changed. The margin is a widget of its own and needs its
// own update, since its numbers and markers shift along with the lines.
void QTextEditor::foldingChanged()
{
    if (auto *layout = qobject_cast<QTextDocLayout *>(document()->documentLayout())) {
        layout->requestUpdate();
        layout->emitDocumentSizeChanged();
    }
    viewport()->update();
    m_extraArea->update();
}

void QTextEditor::toggleBlockVisible(const QTextBlock &block)
{
    if (!qobject_cast<QTextDocLayout *>(document()->documentLayout()))
        return;
    const QTextBlock next = block.next();
    // The second argument asks for unfolding, and is true exactly when the following line is
    // hidden now.
    QTextDocLayout::doFoldOrUnfold(block, next.isValid() && !next.isVisible());
    foldingChanged();
}

// Does nothing while the cursor's line is shown, even if ensureVisible is set. Otherwise the
// cursor goes to the end of the nearest shown line above, and any selection is dropped because the
// anchor moves too.
void QTextEditor::moveCursorVisible(bool ensureVisible)
{
    QTextCursor cursor = textCursor();
    if (!cursor.block().isVisible()) {
        // Up to the line that stands for the folded range.
        QTextBlock block = cursor.block();
        while (block.isValid() && !block.isVisible())
            block = block.previous();
        if (block.isValid())
            cursor.setPosition(block.position() + block.length() - 1);
        setTextCursor(cursor);
        if (ensureVisible)
            ensureCursorVisible();
    }
}

// Returns the shown line that carries the "..." marker under the point, not the first hidden line,
// or an invalid block if there is none. The box is written only on a hit.
QTextBlock QTextEditor::foldedBlockAt(const QPoint &point, QRect *box) const
{
    const QPointF offset = contentOffset();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(offset).top();
    for (; block.isValid(); block = nextVisibleBlock(block)) {
        // Called before the tests below for the same reason as in painting: it advances top for
        // the next block.
        const QRectF geometry = shownBlockGeometry(block, offset.x(), &top);
        if (geometry.top() > viewport()->height())
            break;
        const QTextBlock next = block.next();
        if (!next.isValid() || next.isVisible())
            continue;
        const QRectF marker = foldedMarkerRect(block);
        if (marker.contains(point)) {
            if (box)
                *box = marker.toAlignedRect();
            return block;
        }
    }
    return QTextBlock();
}

void QTextEditor::clearVisibleFoldedBlock()
{
    // A popup still waiting on the timer is dropped as well, so it cannot appear after this call.
    // Only one already shown needs a repaint.
    m_suggestedVisibleFoldedBlockNumber = -1;
    m_foldedBlockTimer.stop();
    if (m_visibleFoldedBlockNumber >= 0) {
        m_visibleFoldedBlockNumber = -1;
        viewport()->update();
    }
}
