#include "editor/qtexteditor.h"

#include "appearance/qcolorsetmanager.h"
#include "core/qxmlparser.h"
#include "editor/qeditorextraarea.h"
#include "editor/qparenthesesmatcher.h"
#include "editor/qtextdoclayout.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "text/qsyntaxformats.h"
#include "text/qtexteditorblockdata.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QtMath>

#include <climits>
#include <cmath>


namespace {

// Re-entry guard of slotUpdateBlockNotify, shared by every editor.
bool blockNotifyRunning = false;

// Characters after which the completion popup closes: they end a word.
const QString completionSeparators = QStringLiteral("~!@#$%^&*)_+{}|:\"<>?,./;'[]\\-=");

// Letters, digits and '.' continue a word for the completion keys.
bool isKeyWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.');
}

// Whether the character before the cursor was painted as a comment by the
// document's highlighter.
bool afterComment(const QTextCursor &cursor)
{
    const int column = cursor.positionInBlock() - 1;
    if (column < 0 || !cursor.block().isValid())
        return false;
    const QList<QTextLayout::FormatRange> ranges = QMugenSyntaxProcessor::lineFormats(cursor.block());
    for (const QTextLayout::FormatRange &range : ranges) {
        if (column >= range.start && column < range.start + range.length
            && range.format.hasProperty(QSyntaxFormats::PositionProperty))
            return range.format.intProperty(QSyntaxFormats::PositionProperty) == QSyntaxFormats::Comment;
    }
    return false;
}

// Where the word that ends the context starts: the context's length when it
// ends with no word.
qsizetype trailingWordStart(const QString &context)
{
    qsizetype end = context.size();
    while (end > 0 && (isKeyWordChar(context.at(end - 1)) || context.at(end - 1) == QLatin1Char('_')))
        --end;
    return end;
}

// The characters of a line from column `from` up to column `to`, read
// without copying the whole line.
QString lineTextPart(const QTextBlock &block, int from, int to)
{
    const QTextDocument *document = block.document();
    const int start = block.position();
    QString text;
    text.reserve(qMax(0, to - from));
    for (int i = from; i < to; ++i)
        text.append(document->characterAt(start + i));
    return text;
}

// Whether some word of the list starts with prefix, ignoring case.
bool anyStartsWith(const QAbstractItemModel *model, const QString &prefix)
{
    if (!model)
        return false;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (model->index(row, 0).data().toString().startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QTextEdit::ExtraSelection selectionOf(const QTextCursor &cursor, int from, int to, const QTextCharFormat &format)
{
    QTextEdit::ExtraSelection selection;
    selection.cursor = cursor;
    selection.cursor.setPosition(from);
    selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
    selection.format = format;
    return selection;
}

} // namespace

QTextEditor::QTextEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    currentLineColor = QColor(Qt::yellow).lighter(160);
    blockRangeColor = palette().color(QPalette::Base);
    matchFormat.setForeground(QColor(Qt::red));
    rangeFormat.setBackground(QColor(Qt::magenta).lighter(190));
    mismatchFormat.setBackground(QColor(Qt::magenta));

    m_completer = new QCompleter(this);
    m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setWrapAround(false);
    m_completer->setWidget(this);
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &QTextEditor::insertCompletion);

    m_extraArea = new QEditorExtraArea(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);

    connect(this, &QPlainTextEdit::blockCountChanged, this, &QTextEditor::slotUpdateExtraAreaWidth);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QTextEditor::slotCursorPositionChanged);
    connect(this, &QPlainTextEdit::updateRequest, this, &QTextEditor::slotUpdateRequest);
    connect(this, &QPlainTextEdit::selectionChanged, this, &QTextEditor::slotSelectionChanged);

    m_parenthesesTimer = new QTimer(this);
    m_parenthesesTimer->setSingleShot(true);
    connect(m_parenthesesTimer, &QTimer::timeout, this, &QTextEditor::parenthesesMatchingTimeOut);
    m_blockHighlightTimer = new QTimer(this);
    m_blockHighlightTimer->setSingleShot(true);
    connect(m_blockHighlightTimer, &QTimer::timeout, this, &QTextEditor::blockHighlightTimeOut);

    setViewportMargins(extraAreaWidth(), 0, 0, 0);
    updateHighlights();
    setFrameStyle(0);
}

QFont QTextEditor::layoutFont(QFont font)
{
    // Engine texts are Latin script: their glyphs are the characters' own,
    // and the font's substitution rules (ligatures) would only slow down the
    // layout of every line (by half on a long one). Scripts that need
    // shaping are shaped all the same.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

QTextEditor::~QTextEditor()
{
    m_autoScrollTimer.stop();
    m_foldedBlockTimer.stop();
    delete m_completer;
    m_completer = nullptr;
    // The word lists go with the last editor holding them.
}

QWidget *QTextEditor::extraArea() const
{
    return m_extraArea;
}

void QTextEditor::setDocument(QTextDocument *document)
{
    disconnect(this, &QPlainTextEdit::cursorPositionChanged, this, &QTextEditor::slotCursorPositionChanged);
    m_parenthesesTimer->stop();
    setExtraSelections(ParenthesesMatchingSelection, {});
    // A document made without the code editor's layout gets it now: the plain
    // text edit shows nothing else, and only that layout gives the lines
    // their highlighter's colours as they are shown.
    if (document && !qobject_cast<QTextDocLayout *>(document->documentLayout()))
        document->setDocumentLayout(new QTextDocLayout(document));
    QPlainTextEdit::setDocument(document);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QTextEditor::slotCursorPositionChanged);
    setViewportMargins(extraAreaWidth(), 0, 0, 0);
    m_cursorBlockNumber = -1;
    m_visibleFoldedBlockNumber = -1;
    m_suggestedVisibleFoldedBlockNumber = -1;
    updateHighlights();
}

// Positions ------------------------------------------------------------------

int QTextEditor::visibleLineCount() const
{
    const int height = QFontMetrics(font()).height();
    return height > 0 ? viewport()->height() / height : 0;
}

void QTextEditor::ensureBlockUnfolded(const QTextBlock &target)
{
    if (!target.isValid() || target.isVisible())
        return;
    auto *layout = qobject_cast<QTextDocLayout *>(document()->documentLayout());
    // Each round opens the outermost folded range still hiding the target;
    // ranges folded inside it stay folded until a later round reaches them.
    for (int round = 0; round < 1000 && !target.isVisible(); ++round) {
        QTextBlock start = target.previous();
        while (start.isValid() && !start.isVisible())
            start = start.previous();
        if (!start.isValid())
            break;
        if (layout)
            QTextDocLayout::doFoldOrUnfold(start, true);
        if (!start.next().isVisible()) {
            // Hidden lines no range accounts for (the text changed under the
            // fold): show them rather than leave the target unreachable.
            for (QTextBlock b = start.next(); b.isValid() && !b.isVisible(); b = b.next()) {
                b.setVisible(true);
                b.setLineCount(qMax(1, b.layout()->lineCount()));
            }
            if (auto *data = static_cast<QTextEditorBlockData *>(start.userData()))
                data->folded = false;
        }
    }
    foldingChanged();
}

void QTextEditor::showLine(int line, int placement)
{
    const int count = blockCount();
    line = qBound(0, line, qMax(0, count - 1));
    const QTextBlock target = document()->findBlockByNumber(line);
    ensureBlockUnfolded(target);
    const int n = visibleLineCount();
    QTextCursor cursor(target);
    if (line >= n) {
        int k = placement == 0 ? 0 : placement == 1 ? n : n / 2;
        if (line + k >= count)
            k = count - line - 1;
        QTextCursor far(document()->findBlockByNumber(line + k));
        setTextCursor(far);
        cursor = far;
        cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::MoveAnchor, k);
    }
    setTextCursor(cursor);
    m_parenthesesTimer->start(50);
}

void QTextEditor::setViewPosition(const ViewPosition &position)
{
    const QTextBlock block = document()->findBlockByNumber(qBound(0, position.block, qMax(0, blockCount() - 1)));
    ensureBlockUnfolded(block);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + qBound(0, position.column, qMax(0, block.length() - 1)));
    setTextCursor(cursor);
    verticalScrollBar()->setValue(position.scroll);
    m_parenthesesTimer->start(50);
    emit cursorChanged(QPoint(cursor.blockNumber(), cursor.positionInBlock()));
}

QTextEditor::ViewPosition QTextEditor::viewPosition() const
{
    const QTextCursor cursor = textCursor();
    return ViewPosition{cursor.blockNumber(), cursor.positionInBlock(), verticalScrollBar()->value()};
}

// Highlights -----------------------------------------------------------------

void QTextEditor::refreshHighlights()
{
    if (highlightBlocks) {
        updateHighlights();
    } else {
        m_highlightBlocksInfo.clear();
    }
    updateCurrentLineHighlight();
    viewport()->update();
    m_extraArea->update();
}

void QTextEditor::applyColors(const QMap<QString, QColorsetEntry> &colors)
{
    const QColorsetEntry line = colors.value(QStringLiteral("line"));
    const QColorsetEntry range = colors.value(QStringLiteral("block_range"));
    const QColorsetEntry paren = colors.value(QStringLiteral("paren"));
    const QColorsetEntry parenRange = colors.value(QStringLiteral("paren_range"));
    currentLineColor = line.color;
    blockRangeColor = range.color;
    matchFormat = QTextCharFormat();
    matchFormat.setForeground(paren.color);
    matchFormat.setFontWeight(paren.bold ? QFont::Bold : QFont::Normal);
    matchFormat.setFontItalic(paren.italic);
    rangeFormat = QTextCharFormat();
    rangeFormat.setBackground(parenRange.color);
    // A dark set brings the editor's own background and text colour along;
    // a set without them gives the editor the window's colours back.
    QPalette pal;
    if (colors.contains(QStringLiteral("editor_base")))
        pal.setColor(QPalette::Base, colors.value(QStringLiteral("editor_base")).color);
    if (colors.contains(QStringLiteral("editor_text")))
        pal.setColor(QPalette::Text, colors.value(QStringLiteral("editor_text")).color);
    setPalette(pal);
    // A style sheet fixes each widget's palette as it stands when applied,
    // so the inner view would keep its old ground: it is told as well.
    viewport()->setPalette(pal);
    refreshHighlights();
}

QColor QTextEditor::effectiveLineColor() const
{
    const QColor text = palette().color(QPalette::Text);
    const QColor base = palette().color(QPalette::Base);
    QColor color = currentLineColor.isValid() ? currentLineColor : base;
    color.setAlpha(255);
    // Text must stay readable on the line: move the fill toward the base
    // colour, and past it toward the opposite of the text, until it does.
    const QColor away = contrastRatio(text, QColor(Qt::black)) > contrastRatio(text, QColor(Qt::white))
        ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 10 && contrastRatio(color, text) < 4.5; ++step) {
        const QColor towardBase = mix(currentLineColor, base, step / 10.0);
        color = contrastRatio(towardBase, text) >= 4.5 || contrastRatio(base, text) >= 4.5
            ? towardBase : mix(currentLineColor, away, step / 10.0);
    }
    return color;
}

void QTextEditor::setExtraSelections(ExtraSelectionKind kind, const QList<QTextEdit::ExtraSelection> &selections)
{
    if (selections.isEmpty() && m_extraSelections[kind].isEmpty())
        return;
    m_extraSelections[kind] = selections;
    QList<QTextEdit::ExtraSelection> all;
    for (const auto &list : m_extraSelections)
        all += list;
    QPlainTextEdit::setExtraSelections(all);
}

QList<QTextEdit::ExtraSelection> QTextEditor::extraSelections(ExtraSelectionKind kind) const
{
    return m_extraSelections[kind];
}

void QTextEditor::updateHighlights()
{
    updateCurrentLineHighlight();
    if (parenthesesMatchingEnabled && hasFocus())
        m_parenthesesTimer->start(m_extraSelections[ParenthesesMatchingSelection].isEmpty() ? 50 : 0);
    if (highlightBlocks) {
        m_highlightBlockNumber = textCursor().blockNumber();
        m_blockHighlightTimer->start(100);
    }
}

void QTextEditor::updateCurrentLineHighlight()
{
    QList<QTextEdit::ExtraSelection> line;
    if (highlightCurrentLine) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(effectiveLineColor());
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = textCursor();
        selection.cursor.clearSelection();
        line.append(selection);
    }
    setExtraSelections(CurrentLineSelection, line);

    const int number = textCursor().blockNumber();
    if (number != m_cursorBlockNumber) {
        const QPointF offset = contentOffset();
        const QTextBlock previous = document()->findBlockByNumber(m_cursorBlockNumber);
        if (previous.isValid()) {
            const QRect r = blockBoundingGeometry(previous).translated(offset).toAlignedRect();
            m_extraArea->update(0, r.top(), m_extraArea->width(), r.height());
        }
        const QTextBlock current = textCursor().block();
        if (current.isValid() && current.isVisible()) {
            const QRect r = blockBoundingGeometry(current).translated(offset).toAlignedRect();
            m_extraArea->update(0, r.top(), m_extraArea->width(), r.height());
        }
        m_cursorBlockNumber = number;
        emit currentLineChanged(number);
    }
}

void QTextEditor::parenthesesMatchingTimeOut()
{
    if (isReadOnly())
        return;
    QTextCursor backward = textCursor();
    QTextCursor forward = textCursor();
    const int back = QParenthesesMatcher::matchCursorBackward(&backward);
    const int ahead = QParenthesesMatcher::matchCursorForward(&forward);
    if (back == QParenthesesMatcher::NoMatch && ahead == QParenthesesMatcher::NoMatch) {
        setExtraSelections(ParenthesesMatchingSelection, {});
        return;
    }
    QList<QTextEdit::ExtraSelection> selections;
    for (const QTextCursor &span : {backward, forward}) {
        if (!span.hasSelection())
            continue;
        const int from = span.selectionStart();
        const int to = span.selectionEnd();
        selections.append(selectionOf(span, from, to, rangeFormat));
        selections.append(selectionOf(span, from, from + 1, matchFormat));
        selections.append(selectionOf(span, to - 1, to, matchFormat));
    }
    setExtraSelections(ParenthesesMatchingSelection, selections);
}

int QTextEditor::visualIndent(const QTextBlock &block) const
{
    const QString text = block.text();
    for (int i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSpace()) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + i);
            return cursorRect(cursor).x();
        }
    }
    return 0;
}

void QTextEditor::blockHighlightTimeOut()
{
    HighlightBlocks info;
    if (m_highlightBlockNumber >= 0) {
        QTextBlock block = document()->findBlockByNumber(m_highlightBlockNumber);
        if (block.isValid() && block.next().isValid()
            && QTextDocLayout::foldingIndent(block.next()) > QTextDocLayout::foldingIndent(block))
            block = block.next();
        QTextBlock closing = block;
        while (block.isValid()) {
            const int depth = QTextDocLayout::foldingIndent(block);
            while (block.previous().isValid() && QTextDocLayout::foldingIndent(block) >= depth)
                block = block.previous();
            if (QTextDocLayout::foldingIndent(block) == depth)
                break;
            info.open.prepend(block.blockNumber());
            while (closing.next().isValid() && QTextDocLayout::foldingIndent(closing.next()) >= depth)
                closing = closing.next();
            info.close.append(closing.blockNumber());
            info.visualIndent.prepend(qMin(visualIndent(block), visualIndent(closing)));
        }
    }
    if (info != m_highlightBlocksInfo) {
        m_highlightBlocksInfo = info;
        viewport()->update();
        m_extraArea->update();
    }
}

QColor QTextEditor::calcBlendColor(const QColor &base, int level, int count)
{
    QColor first;
    QColor second;
    if (base.value() <= 128) {
        first = QColor(qMin(base.red() + 40, 255), qMin(base.green() + 40, 255), qMin(base.blue() + 40, 255));
        second = QColor(qMin(base.red() + 20, 255), qMin(base.green() + 20, 255), qMin(base.blue() + 20, 255));
    } else {
        first = QColor(qMax(base.red() - 30, 0), qMax(base.green() - 30, 0), qMax(base.blue() - 30, 0));
        second = QColor(qMax(base.red() - 15, 0), qMax(base.green() - 15, 0), qMax(base.blue() - 15, 0));
    }
    if (level == count)
        return base;
    if (level == 0)
        return first;
    if (level == count - 1)
        return second;
    if (count <= 2)
        return base;
    const int t = level * (256 / (count - 2));
    return QColor((second.red() * t + first.red() * (256 - t)) / 256,
                  (second.green() * t + first.green() * (256 - t)) / 256,
                  (second.blue() * t + first.blue() * (256 - t)) / 256);
}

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

void QTextEditor::paintBlockRanges(QPainter &painter, const QRect &exposed)
{
    if (m_highlightBlocksInfo.isEmpty())
        return;
    const int count = int(m_highlightBlocksInfo.open.size());
    const QPointF offset = contentOffset();
    const int width = viewport()->width();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = nextVisibleBlock(block)) {
        const QRectF r = blockBoundingGeometry(block).translated(offset);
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
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = nextVisibleBlock(block)) {
        const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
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

void QTextEditor::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        paintBlockRanges(painter, event->rect());
    }
    paintText(event);
    QPainter painter(viewport());
    paintOverwriteCursorAtLineEnd(painter);
    paintFoldedMarkers(painter, event->rect());
}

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
        int digits = 2;
        int value = qMax(1, blockCount());
        while (value >= 100) {
            value /= 10;
            ++digits;
        }
        width += metrics.horizontalAdvance(QLatin1Char('9')) * digits;
    }
    width += 2 + 4;
    if (codeFoldingVisible)
        width += foldBoxWidth(metrics);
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
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(palette().color(QPalette::Text));
    const int mid = box.top() + box.height() / 2;
    const int centre = box.left() + box.width() / 2;
    painter->drawLine(box.left() + 2, mid, box.right() - 2, mid);
    if (!expanded)
        painter->drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
    painter->restore();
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
        rangeStart = m_highlightBlocksInfo.open.last();
        rangeEnd = m_highlightBlocksInfo.close.first();
        endVisible = document()->findBlockByNumber(rangeEnd).isVisible();
    }

    const QTextCursor cursor = textCursor();
    const int selectionStart = cursor.selectionStart();
    const int selectionEnd = cursor.selectionEnd();
    const QPointF offset = contentOffset();
    const int half = foldWidth / 2;
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = nextVisibleBlock(block)) {
        const QRectF r = blockBoundingGeometry(block).translated(offset);
        if (r.top() > exposed.bottom())
            break;
        if (r.bottom() < exposed.top())
            continue;
        const int number = block.blockNumber();
        const int top = qRound(r.top());
        const int bottom = qRound(r.bottom());
        if (codeFoldingVisible) {
            const bool active = number == rangeStart;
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
            if (next.isValid() && next.userData()
                && QTextDocLayout::foldingIndent(next) > QTextDocLayout::foldingIndent(block)) {
                const int size = foldWidth / 4;
                drawFoldingMarker(&painter, QRect(numberWidth + size, top + size, 2 * size + 1, 2 * size + 1),
                                  next.isVisible());
            }
        }
        if (lineNumbersVisible) {
            const bool selected = cursor.hasSelection()
                ? selectionStart < block.position() + block.length() && selectionEnd > block.position()
                : cursor.position() == block.position();
            // The margin stands on the editor's own ground: its numbers take
            // the text colour, not the window's, which a dark set leaves dark.
            QColor color = pal.color(QPalette::Text);
            if (!selected)
                color.setAlpha(140); // dimmed, still readable on the margin
            painter.setPen(color);
            painter.drawText(QRect(0, top, numberWidth - 4, bottom - top), Qt::AlignRight | Qt::AlignTop,
                             QString::number(number + 1));
        }
    }
}

QTextCursor QTextEditor::marginLineCursor(int y) const
{
    QTextCursor cursor = cursorForPosition(QPoint(0, y));
    cursor.movePosition(QTextCursor::StartOfBlock);
    return cursor;
}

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
        cursor.setPosition(after.isValid() ? after.position() : target.position() + target.length() - 1,
                           QTextCursor::KeepAnchor);
    } else {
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
            m_blockHighlightTimer->start(m_highlightBlocksInfo.isEmpty() ? 120 : 0);
        }
        return;
    }

    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && event->button() == Qt::LeftButton) {
        if (inFoldColumn) {
            const QTextBlock block = line.block();
            const QTextBlock next = block.next();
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

    if (m_extraAreaSelectionAnchorBlockNumber < 0)
        return;
    if (event->type() == QEvent::MouseMove) {
        selectMarginLines(line.blockNumber());
        if (pos.y() < 0 || pos.y() > m_extraArea->height()) {
            if (!m_autoScrollTimer.isActive())
                m_autoScrollTimer.start(100, this);
        } else {
            m_autoScrollTimer.stop();
        }
        return;
    }
    m_autoScrollTimer.stop();
    m_extraAreaSelectionAnchorBlockNumber = -1;
}

void QTextEditor::extraAreaLeaveEvent(QEvent *)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(-1, -1), QPointF(-1, -1), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    extraAreaMouseEvent(&move);
}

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
    QTextDocLayout::doFoldOrUnfold(block, next.isValid() && !next.isVisible());
    foldingChanged();
}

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

QTextBlock QTextEditor::foldedBlockAt(const QPoint &point, QRect *box) const
{
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = nextVisibleBlock(block)) {
        const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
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
    m_suggestedVisibleFoldedBlockNumber = -1;
    m_foldedBlockTimer.stop();
    if (m_visibleFoldedBlockNumber >= 0) {
        m_visibleFoldedBlockNumber = -1;
        viewport()->update();
    }
}

// Events ---------------------------------------------------------------------

void QTextEditor::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_foldedBlockTimer.timerId()) {
        m_visibleFoldedBlockNumber = m_suggestedVisibleFoldedBlockNumber;
        m_suggestedVisibleFoldedBlockNumber = -1;
        m_foldedBlockTimer.stop();
        viewport()->update();
        return;
    }
    if (event->timerId() == m_autoScrollTimer.timerId()) {
        const QPoint global = QCursor::pos();
        const QPoint pos = m_extraArea->mapFromGlobal(global);
        const QRect area = m_extraArea->rect();
        QScrollBar *bar = verticalScrollBar();
        bar->triggerAction(pos.y() < area.center().y() ? QAbstractSlider::SliderSingleStepSub
                                                        : QAbstractSlider::SliderSingleStepAdd);
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(global), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        extraAreaMouseEvent(&move);
        int delta = qMax(pos.y() - area.top(), area.bottom() - pos.y()) - area.height();
        delta = qMax(delta, 7);
        m_autoScrollTimer.start(4900 / (delta * delta), this);
        return;
    }
    QPlainTextEdit::timerEvent(event);
}

void QTextEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QTextBlock block = foldedBlockAt(event->position().toPoint());
        if (block.isValid()) {
            toggleBlockVisible(block);
            viewport()->setCursor(Qt::IBeamCursor);
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

void QTextEditor::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
}

void QTextEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton) {
        const QTextBlock block = foldedBlockAt(event->position().toPoint());
        const int number = block.isValid() ? block.next().blockNumber() : -1;
        if (number < 0) {
            clearVisibleFoldedBlock();
        } else if (number != m_visibleFoldedBlockNumber) {
            m_suggestedVisibleFoldedBlockNumber = number;
            m_foldedBlockTimer.start(40, this);
        }
        if (block.isValid() && !m_mouseOnFoldedMarker) {
            m_mouseOnFoldedMarker = true;
            viewport()->setCursor(Qt::PointingHandCursor);
        } else if (!block.isValid() && m_mouseOnFoldedMarker) {
            m_mouseOnFoldedMarker = false;
            viewport()->setCursor(Qt::IBeamCursor);
        }
    } else {
        QPlainTextEdit::mouseMoveEvent(event);
    }
    if (viewport()->cursor().shape() == Qt::BlankCursor)
        viewport()->setCursor(Qt::IBeamCursor);
}

void QTextEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        QPlainTextEdit::keyPressEvent(event);
        viewport()->update();
        return;
    }
    viewport()->setCursor(Qt::BlankCursor);
    clearVisibleFoldedBlock();
    if (m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->ignore();
            return;
        default:
            break;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
    completeAfterKey(event);
}

void QTextEditor::keyReleaseEvent(QKeyEvent *event)
{
    QPlainTextEdit::keyReleaseEvent(event);
}

void QTextEditor::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
}

void QTextEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    const int width = extraAreaWidth();
    if (layoutDirection() == Qt::RightToLeft)
        m_extraArea->setGeometry(QStyle::visualRect(layoutDirection(), r, QRect(r.left(), r.top(), width, r.height())));
    else
        m_extraArea->setGeometry(QRect(r.left(), r.top(), width, r.height()));
}

namespace {

// Qt 6.4's text control reads the first format of what it is given without
// looking whether there is one: an owner-less clipboard under X11 offers
// data with no formats at all.
bool holdsData(const QMimeData *source)
{
    return source && !source->formats().isEmpty();
}

} // namespace

bool QTextEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return holdsData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void QTextEditor::insertFromMimeData(const QMimeData *source)
{
    if (holdsData(source))
        QPlainTextEdit::insertFromMimeData(source);
}

bool QTextEditor::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        if (menu->reason() == QContextMenuEvent::Mouse && !textCursor().hasSelection())
            setTextCursor(cursorForPosition(menu->pos()));
    } else if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (QApplication::keyboardModifiers() & Qt::ControlModifier)
            return true;
        const QTextCursor cursor = cursorForPosition(help->pos());
        const auto *data = static_cast<const QTextEditorBlockData *>(cursor.block().userData());
        const QString message = QParenthesesMatcher::messageAt(data, cursor.positionInBlock());
        if (!message.isEmpty())
            QToolTip::showText(help->globalPos(), message, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

// Slots ----------------------------------------------------------------------

void QTextEditor::changeEvent(QEvent *event)
{
    // The shown document takes the new font; the margin's numbers and fold
    // boxes, measured in it, need their width again.
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        slotUpdateExtraAreaWidth();
}

void QTextEditor::slotUpdateExtraAreaWidth()
{
    // The last line never stays hidden: lines removed after a fold would
    // otherwise leave the end of the text folded away.
    QTextBlock last = document()->lastBlock();
    if (last.isValid() && !last.isVisible()) {
        last.setVisible(true);
        last.setLineCount(qMax(1, last.layout()->lineCount()));
        foldingChanged();
    }
    // Setting the margins lays out the viewport and both scroll bars again,
    // which repaints them all: only a new width is set.
    const int width = extraAreaWidth();
    const QMargins margins = layoutDirection() == Qt::RightToLeft ? QMargins(0, 0, width, 0)
                                                                  : QMargins(width, 0, 0, 0);
    if (margins != viewportMargins())
        setViewportMargins(margins);
}

void QTextEditor::slotUpdateRequest(const QRect &rect, int dy)
{
    if (dy != 0)
        m_extraArea->scroll(0, dy);
    else if (rect.width() > 4)
        m_extraArea->update(0, rect.y(), m_extraArea->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        slotUpdateExtraAreaWidth();
}

void QTextEditor::slotCursorPositionChanged()
{
    // Whatever put the cursor into a folded range (a search, an undo, a jump
    // from a list), the range opens so that the cursor is seen.
    const QTextBlock block = textCursor().block();
    if (!block.isVisible())
        ensureBlockUnfolded(block);
    updateHighlights();
    const QTextCursor cursor = textCursor();
    emit cursorChanged(QPoint(cursor.blockNumber(), cursor.positionInBlock()));
}

void QTextEditor::slotUpdateBlockNotify(const QTextBlock &block)
{
    if (blockNotifyRunning)
        return;
    blockNotifyRunning = true;
    const QTextBlock previous = block.previous();
    if (previous.isValid() && previous.userState() != block.userState())
        emit requestBlockUpdate(previous);
    blockNotifyRunning = false;
}

void QTextEditor::slotSelectionChanged()
{
}

// Completion -----------------------------------------------------------------

bool QTextEditor::loadCompleter(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser parser(&file);
    if (!parser.readNextElement("completion"))
        return false;
    if (!m_completionOwner || m_completionOwner.use_count() > 1) {
        // Lists shared with other editors stay theirs.
        m_completer->setModel(nullptr);
        m_completionModels.clear();
        m_completionOwner = std::make_shared<QObject>();
    }
    bool open = false;
    QString prefix;
    QStringList words;
    auto store = [&]() {
        if (!open)
            return;
        auto *model = new QStringListModel(words, m_completionOwner.get());
        if (QAbstractItemModel *old = m_completionModels.value(prefix)) {
            if (m_completer->model() == old)
                m_completer->setModel(nullptr);
            delete old;
        }
        m_completionModels.insert(prefix, model);
        words.clear();
    };
    while (!parser.reader.atEnd() && !parser.reader.hasError()) {
        parser.readNext();
        if (parser.token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = parser.reader.name();
        if (name == QLatin1String("model")) {
            store();
            open = true;
            prefix = parser.reader.attributes().value(QLatin1String("prefix")).toString();
        } else if (name == QLatin1String("word") && open) {
            words.append(parser.reader.attributes().value(QLatin1String("value")).toString());
        }
    }
    store();
    parser.showError();
    return true;
}

void QTextEditor::shareCompletion(const QTextEditor &source)
{
    if (&source == this)
        return;
    m_completer->setModel(nullptr);
    m_completionOwner = source.m_completionOwner;
    m_completionModels = source.m_completionModels;
}

QString QTextEditor::matchCompletionKey(const QString &context) const
{
    // The longest key that ends the context wins, so that a specific key
    // ("type=") is not hidden by a shorter, more general one ("=", "").
    QString best;
    bool found = false;
    for (auto it = m_completionModels.cbegin(); it != m_completionModels.cend(); ++it) {
        const QString &key = it.key();
        if (!context.endsWith(key, Qt::CaseInsensitive))
            continue;
        // A key that starts like a word must not be the tail of a longer word;
        // a key that starts with an operator stands on its own.
        if (key.isEmpty() || isKeyWordChar(key.at(0))) {
            const qsizetype before = context.size() - key.size();
            if (before > 0 && isKeyWordChar(context.at(before - 1)))
                continue;
        }
        if (!found || key.size() > best.size()) {
            best = key;
            found = true;
        }
    }
    if (!found && m_completionModels.contains(QString())) {
        // The first word of a line: the list of line starts.
        const qsizetype end = trailingWordStart(context);
        if (end < context.size() && context.left(end).trimmed().isEmpty()) {
            best = QString();
            found = true;
        }
    }
    return found ? (best.isNull() ? QString(QLatin1String("")) : best) : QString();
}

QString QTextEditor::completionContext(const QTextCursor &cursor) const
{
    const int column = cursor.positionInBlock();
    qsizetype longestKey = 0;
    for (auto it = m_completionModels.cbegin(); it != m_completionModels.cend(); ++it)
        longestKey = qMax(longestKey, it.key().size());
    // Keys are matched at the context's end, so a long line is read from
    // near the cursor: enough for the longest key and the character before
    // it. Whether the word there is the first of the line may need the rest.
    const int near = int(longestKey) + 256;
    if (column > 2 * near) {
        QString context = lineTextPart(cursor.block(), column - near, column);
        context.remove(QLatin1Char(' '));
        if (context.size() > longestKey && !context.left(trailingWordStart(context)).trimmed().isEmpty())
            return context;
    }
    QString context = cursor.block().text().left(column);
    context.remove(QLatin1Char(' '));
    return context;
}

QString QTextEditor::completionKey(const QTextCursor &cursor) const
{
    return matchCompletionKey(completionContext(cursor));
}

void QTextEditor::completeAfterKey(QKeyEvent *event)
{
    if (m_completionModels.isEmpty())
        return;
    const QString text = event->text();
    // Pressing Control or Shift itself counts as holding it.
    const bool controlOrShift = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        || event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control;
    if (controlOrShift && text.isEmpty())
        return;
    const QTextCursor cursor = textCursor();
    QAbstractItemView *popup = m_completer->popup();
    // A comment is the author's prose: no word list belongs there.
    if (afterComment(cursor)) {
        popup->hide();
        return;
    }
    const QString key = completionKey(cursor);
    const bool matched = !key.isNull();
    if (!matched && !popup->isVisible())
        return;

    QTextCursor word = cursor;
    word.select(QTextCursor::WordUnderCursor);
    const QString prefix = word.selectedText();
    const Qt::KeyboardModifiers others =
        event->modifiers() & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    // Only printable text opens or keeps the popup: Return, Tab or Backspace
    // do not, so that a new line never starts with a popup taking the next key.
    const bool show = others == Qt::NoModifier && !text.isEmpty() && text.back().isPrint()
        && !completionSeparators.contains(text.back());
    if (!show) {
        popup->hide();
        return;
    }
    if (matched) {
        QAbstractItemModel *model = m_completionModels.value(key);
        if (m_completer->model() != model)
            m_completer->setModel(model);
    }
    // A popup with nothing to offer would only take the next Return: once
    // the typed word starts no word of the list, it closes.
    if (!prefix.isEmpty() && !anyStartsWith(m_completer->model(), prefix)) {
        popup->hide();
        return;
    }
    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    QRect rect = cursorRect();
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

void QTextEditor::insertCompletion(const QString &word)
{
    if (m_completer->widget() != this)
        return;
    const QString prefix = m_completer->completionPrefix();
    QTextCursor cursor = textCursor();
    if (prefix.isEmpty()) {
        cursor.insertText(word);
    } else {
        cursor.movePosition(QTextCursor::Left);
        cursor.movePosition(QTextCursor::EndOfWord);
        if (word.startsWith(prefix, Qt::CaseInsensitive)) {
            // The typed part keeps the case it was typed in.
            cursor.insertText(word.right(word.size() - prefix.size()));
        } else {
            // A word that does not continue what was typed replaces it.
            cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(prefix.size()));
            cursor.insertText(word);
        }
    }
    setTextCursor(cursor);
}
