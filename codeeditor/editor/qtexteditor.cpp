#include "editor/qtexteditor.h"

#include "appearance/qcolorsetmanager.h"
#include "editor/qeditorextraarea.h"
#include "editor/qparenthesesmatcher.h"
#include "editor/qtextdoclayout.h"
#include "text/qjointundo.h"
#include "text/qtexteditorblockdata.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

// Set-up, positions, highlights, events and slots; painting, the margin
// with folding, and completion are in qtexteditor_paint.cpp,
// qtexteditor_margin.cpp and qtexteditor_completion.cpp.

namespace {

// Re-entry guard of slotUpdateBlockNotify, shared by every editor.
bool blockNotifyRunning = false;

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
    // A list opened for the text that goes would offer its words to the next.
    m_completer->popup()->hide();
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
    if (kind == CurrentLineSelection) {
        showCurrentLine(selections);
        return;
    }
    m_extraSelections[kind] = selections;
    applyExtraSelections();
}

void QTextEditor::applyExtraSelections()
{
    QList<QTextEdit::ExtraSelection> all;
    for (int kind = 0; kind < KindCount; ++kind) {
        if (kind != CurrentLineSelection || m_toolkitPaintsLine)
            all += m_extraSelections[kind];
    }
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

namespace {

// The number of the line of its block that cursor's position lies on.
int lineInBlock(const QTextCursor &cursor)
{
    const QTextLayout *layout = cursor.block().layout();
    if (!layout || layout->lineCount() <= 1)
        return 0;
    return layout->lineForTextPosition(cursor.positionInBlock()).lineNumber();
}

// Whether two cursors (either null) lie on the same line of a document.
bool sameLine(const QTextCursor &a, const QTextCursor &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.document() == b.document() && a.block() == b.block() && lineInBlock(a) == lineInBlock(b);
}

} // namespace

void QTextEditor::showCurrentLine(const QList<QTextEdit::ExtraSelection> &line)
{
    // The toolkit paints a full-width highlight by cutting it out of clip
    // paths and drawing the line's text three times, and repaints its row on
    // every key: the view fills the row under the text instead, and repaints
    // it only when the highlighted row or its colour changes.
    const QTextEdit::ExtraSelection *own = line.size() == 1 ? &line.first() : nullptr;
    if (own
        && (!own->format.boolProperty(QTextFormat::FullWidthSelection) || own->cursor.hasSelection()
            || own->format.background().style() != Qt::SolidPattern
            || own->cursor.block().textDirection() == Qt::RightToLeft))
        own = nullptr;
    const bool toolkitPainted = m_toolkitPaintsLine;
    m_extraSelections[CurrentLineSelection] = line;
    m_toolkitPaintsLine = !line.isEmpty() && !own;
    if (m_toolkitPaintsLine || toolkitPainted)
        applyExtraSelections();

    const QTextCursor painted = own ? own->cursor : QTextCursor();
    const QColor color = own ? own->format.background().color() : QColor();
    // A line that an edit moved or laid out anew is repainted with it.
    if (!sameLine(painted, m_paintedLine) || color != m_paintedLineColor) {
        // As the toolkit repaints a full-width highlight that moved: both
        // rows, whole, with the margin beside them.
        for (const QRectF &row : {currentLineRow(m_paintedLine), currentLineRow(painted)}) {
            if (row.isNull())
                continue;
            const QRect r = QRectF(0, row.top() - 1, viewport()->width(), row.height() + 2).toAlignedRect();
            viewport()->update(r);
            m_extraArea->update(0, r.top(), m_extraArea->width(), r.height());
        }
    }
    m_paintedLine = painted;
    m_paintedLineColor = color;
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
    showCurrentLine(line);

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

void QTextEditor::setSharedStepKeys(std::function<void(bool redo)> handler)
{
    m_sharedStepKeys = std::move(handler);
}

int QTextEditor::undoKey(const QKeyEvent *event)
{
    if (!event)
        return 0;
    if (event->matches(QKeySequence::Undo))
        return 1;
    if (event->matches(QKeySequence::Redo))
        return 2;
    // The keys the Edit menu shows, whatever the platform's bindings say.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Z && modifiers == Qt::ControlModifier)
        return 1;
    if ((event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
        (event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        return 2;
    return 0;
}

int QTextEditor::sharedStepKey(const QKeyEvent *event) const
{
    if (!m_sharedStepKeys || isReadOnly())
        return 0;
    const int kind = undoKey(event);
    return kind && QJointUndo::pending(document(), kind == 2) ? kind : 0;
}

bool QTextEditor::event(QEvent *event)
{
    // The toolkit claims only the platform's Undo and Redo keys for the
    // text; a shared step claims every key that routes it, which then comes
    // to keyPressEvent rather than to a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && sharedStepKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void QTextEditor::keyPressEvent(QKeyEvent *event)
{
    // A step shared with other documents goes back, or comes again, in all
    // of them: the document's own undo would take back only its part.
    if (const int kind = sharedStepKey(event)) {
        event->accept();
        m_sharedStepKeys(kind == 2);
        return;
    }
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        QPlainTextEdit::keyPressEvent(event);
        viewport()->update();
        return;
    }
    // Setting the pointer asks the window system each time: once is enough
    // while typing.
    if (!viewport()->testAttribute(Qt::WA_SetCursor) || viewport()->cursor().shape() != Qt::BlankCursor)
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

void QTextEditor::hideEvent(QHideEvent *event)
{
    if (m_completer)
        m_completer->popup()->hide();
    QPlainTextEdit::hideEvent(event);
}

void QTextEditor::resizeEvent(QResizeEvent *event)
{
    // A view resized while hidden gets one resize when it shows, without the
    // size it had: the toolkit then lays the whole text out again, as for a
    // new width, even when only the height changed (a text of thousands of
    // lines shown beside the state files' tabs). Told the size it had, it
    // does that only when the width did change, as for a visible view.
    if (!event->oldSize().isValid() && m_handledSize.isValid()) {
        QResizeEvent known(event->size(), m_handledSize);
        m_handledSize = event->size();
        QPlainTextEdit::resizeEvent(&known);
    } else {
        m_handledSize = event->size();
        QPlainTextEdit::resizeEvent(event);
    }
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
    // The shown document takes the new font; the margin, whose numbers keep
    // a font of their own, sets its width again all the same.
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

QString QTextEditor::lineTextPart(const QTextBlock &block, int from, int to)
{
    const QTextDocument *document = block.document();
    const int start = block.position();
    QString text;
    text.reserve(qMax(0, to - from));
    for (int i = from; i < to; ++i)
        text.append(document->characterAt(start + i));
    return text;
}
