#ifndef QTEXTEDITOR_H
#define QTEXTEDITOR_H

#include "text/qcolorsetentry.h"

#include <QBasicTimer>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QCompleter;
class QEditorExtraArea;
class QTextLayout;
class QTimer;

// The code editor of the program: a plain-text edit that shows one document at
// a time, with a margin of line numbers and fold markers, folding of the
// ranges the syntax processor marks, current-line, bracket and block-range
// highlights, a block cursor in overwrite mode, the diagnostics of a line as
// tool tips, and a completion popup fed from word lists. It knows no
// language: colours, brackets, fold depth and diagnostics come from the
// document's highlighter and its block data.
class QTextEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum ExtraSelectionKind { CurrentLineSelection = 0, ParenthesesMatchingSelection = 1, KindCount = 2 };

    // The nested ranges around a line, outermost first in open and
    // visualIndent, innermost first in close. Empty when any list is.
    struct HighlightBlocks
    {
        QList<int> open;
        QList<int> close;
        QList<int> visualIndent;

        bool isEmpty() const { return open.isEmpty() || close.isEmpty() || visualIndent.isEmpty(); }
        void clear()
        {
            open.clear();
            close.clear();
            visualIndent.clear();
        }
        bool operator==(const HighlightBlocks &o) const
        {
            return open == o.open && close == o.close && visualIndent == o.visualIndent;
        }
        bool operator!=(const HighlightBlocks &o) const { return !(*this == o); }
    };

    // Where a text was left: the cursor's block and column, and the vertical
    // scroll bar's value.
    struct ViewPosition
    {
        int block = 0;
        int column = 0;
        int scroll = 0;
    };

    explicit QTextEditor(QWidget *parent = nullptr);
    ~QTextEditor() override;

    // Shows another document. Folded ranges stay as the document keeps them.
    void setDocument(QTextDocument *document);

    // Puts the cursor at the start of a 0-based line and scrolls it to the
    // bottom (placement 0), top (1) or middle (2) of the view. A line outside
    // the document is clamped to it; a line inside a folded range unfolds it.
    void showLine(int line, int placement = 2);
    // Restores a stored position, clamped to the document.
    void setViewPosition(const ViewPosition &position);
    ViewPosition viewPosition() const;
    // Whole lines of the editor's font that fit in the view.
    int visibleLineCount() const;
    // Unfolds every folded range that hides block.
    void ensureBlockUnfolded(const QTextBlock &block);

    // The font with the strategy that lays text out without shaping where
    // its script does not need it: the font of every code text.
    static QFont layoutFont(QFont font);

    // Where the Undo and Redo keys (Ctrl+Z; Ctrl+Y, Ctrl+Shift+Z and the
    // platform's own) go when the shown document's next step is one it shares
    // with other documents (QJointUndo: a script run's): to handler, true for
    // Redo, which should take that step back or do it again in all of them
    // (the window's Undo and Redo). Null (the default), and for every other
    // step, the keys are the view's own undo and redo.
    void setSharedStepKeys(std::function<void(bool redo)> handler);
    // 1 for an Undo key, 2 for a Redo key (the ones above), 0 for any other.
    static int undoKey(const QKeyEvent *event);

    // Reads completion lists from a completion file; false when it is missing,
    // unreadable or not a completion file (nothing read).
    bool loadCompleter(const QString &path);
    QCompleter *completer() const { return m_completer; }
    // The word lists by the context text that selects them.
    const QMap<QString, QAbstractItemModel *> &completionModels() const { return m_completionModels; }
    // The key of the list the text before the cursor calls for; null when
    // none does (the empty key is the list of line starts).
    QString completionKey(const QTextCursor &cursor) const;
    // Completes from the word lists of source, which both keep alive: views
    // of many documents need one copy of them. Loading lists into either
    // afterwards gives that one lists of its own.
    void shareCompletion(const QTextEditor &source);

    // Applies the five display flags and four colours written below.
    void refreshHighlights();
    // Takes the editor colours of a colour set ("line", "block_range",
    // "paren", "paren_range", and the background and text colours of sets
    // that bring them: "editor_base", "editor_text"), then refreshes.
    void applyColors(const QMap<QString, QColorsetEntry> &colors);

    // The highlights of a kind. The current line's (CurrentLineSelection,
    // empty when it is not highlighted) is painted by the view itself, under
    // the text, in the colour and shape the toolkit would give it.
    void setExtraSelections(ExtraSelectionKind kind, const QList<QTextEdit::ExtraSelection> &selections);
    QList<QTextEdit::ExtraSelection> extraSelections(ExtraSelectionKind kind) const;

    // Display flags and colours; the host sets them, then calls refreshHighlights().
    bool lineNumbersVisible = true;
    bool codeFoldingVisible = true;
    bool highlightCurrentLine = true;
    bool highlightBlocks = false;
    bool parenthesesMatchingEnabled = true;
    QColor currentLineColor;
    QColor blockRangeColor;
    QTextCharFormat matchFormat;
    QTextCharFormat rangeFormat;
    QTextCharFormat mismatchFormat;

    // The current-line fill actually painted: currentLineColor, moved toward
    // the base colour when it would not let the text be read.
    QColor effectiveLineColor() const;

    // Block-range state, for tests and the margin.
    int highlightBlockNumber() const { return m_highlightBlockNumber; }
    const HighlightBlocks &highlightBlocksInfo() const { return m_highlightBlocksInfo; }
    // The shade of level for count nested ranges on base.
    static QColor calcBlendColor(const QColor &base, int level, int count);

    // Margin and folding.
    virtual int extraAreaWidth(int *markWidth = nullptr) const;
    virtual void extraAreaPaintEvent(QPaintEvent *event);
    virtual void extraAreaLeaveEvent(QEvent *event);
    virtual void extraAreaMouseEvent(QMouseEvent *event);
    QWidget *extraArea() const;
    static int foldBoxWidth(const QFontMetrics &metrics);
    void toggleBlockVisible(const QTextBlock &block);
    // Moves a cursor hidden by a fold up to the nearest visible line.
    void moveCursorVisible(bool ensureVisible = true);
    QRect foldBox() const;
    QTextBlock foldedBlockAt(const QPoint &point, QRect *box = nullptr) const;
    void clearVisibleFoldedBlock();
    int visibleFoldedBlockNumber() const { return m_visibleFoldedBlockNumber; }

signals:
    void requestBlockUpdate(const QTextBlock &block);
    // x: the cursor's block number, y: its column.
    void cursorChanged(QPoint position);
    void currentLineChanged(int block);

public slots:
    void slotUpdateExtraAreaWidth();
    void slotUpdateRequest(const QRect &rect, int dy);
    void slotCursorPositionChanged();
    void slotUpdateBlockNotify(const QTextBlock &block);
    void slotSelectionChanged();
    void insertCompletion(const QString &word);
    void parenthesesMatchingTimeOut();
    void blockHighlightTimeOut();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The completion popup belongs to the text shown: it closes when the
    // editor goes out of sight.
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    // What a paste or a drop brings: nothing when it holds no data at all
    // (the clipboard with no owner), which the toolkit's own insertion cannot
    // take; otherwise the toolkit's.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

    void drawFoldingMarker(QPainter *painter, const QRect &rect, bool expanded) const;
    void drawCollapsedBlockPopup(QPainter &painter, const QTextBlock &firstHidden, QPointF offset,
                                 const QRect &clip);

private:
    void updateHighlights();
    void updateCurrentLineHighlight();
    // Shows line as the current line's highlight: a full-width highlight of
    // one left-to-right line in a plain colour is painted by the view,
    // anything else by the toolkit.
    void showCurrentLine(const QList<QTextEdit::ExtraSelection> &line);
    // Hands the toolkit the highlights it paints.
    void applyExtraSelections();
    // The row of the view that the line of cursor's position fills: its
    // top and height, and the line's left edge (the view's horizontal
    // offset and the document's margin); null when the line is not shown.
    QRectF currentLineRow(const QTextCursor &cursor) const;
    // Fills the current line's row under the text, to the right margin the
    // toolkit keeps clear of full-width highlights.
    void paintCurrentLine(QPainter &painter, const QRect &exposed);
    void completeAfterKey(QKeyEvent *event);
    QString matchCompletionKey(const QString &context) const;
    // The cursor's line up to the cursor without its spaces, or as much of
    // its end as decides which key it matches.
    QString completionContext(const QTextCursor &cursor) const;
    // The advance of a line number's label in the margin's metrics.
    int lineNumberAdvance(const QFontMetrics &metrics, int number, const QString &label);
    void paintBlockRanges(QPainter &painter, const QRect &exposed);
    void paintFoldedMarkers(QPainter &painter, const QRect &exposed);
    void paintOverwriteCursorAtLineEnd(QPainter &painter);
    // The block when it is a line of more than QTextDocLayout::LongBlockLength
    // characters that this view draws itself (unwrapped, laid out as one
    // line, no text being composed in it, left to right); invalid otherwise.
    QTextBlock longLineAt(const QTextBlock &block) const;
    // Draws the text, the highlights and the cursor of the exposed rows.
    void paintText(QPaintEvent *event);
    // The part of a long line that exposed shows, laid out where it stands
    // in the line (position: the line's top left in the view), and its
    // first and last character; null when the part cannot be drawn on its
    // own (it holds right-to-left text, or the line has tab stops of its own).
    std::unique_ptr<QTextLayout> layOutLongLinePart(const QTextBlock &block, QPointF position, const QRect &exposed,
                                                    int *from, int *to) const;
    // Draws such a part with the line's highlights and the cursor.
    void paintLongLinePart(QTextLayout &part, const QTextBlock &block, QPointF position, int from, int to,
                           const QRect &exposed);
    // The characters of a line from column `from` up to column `to`, read
    // without copying the whole line.
    static QString lineTextPart(const QTextBlock &block, int from, int to);
    QRectF foldedMarkerRect(const QTextBlock &block) const;
    QTextBlock nextVisibleBlock(const QTextBlock &block) const;
    // The place in the view of a shown block whose top is *top, which then
    // moves to the top of the next shown block (hidden blocks take no room);
    // left is the view's horizontal offset. A walk down the view places each
    // block from the one above it: the toolkit's block geometry adds up every
    // block above it in the view, which in such a walk costs the square of
    // the lines shown.
    QRectF shownBlockGeometry(const QTextBlock &block, qreal left, qreal *top) const;
    int visualIndent(const QTextBlock &block) const;
    void foldingChanged();
    QTextCursor marginLineCursor(int y) const;
    void selectMarginLines(int toBlock);

    // Whether the key is one setSharedStepKeys routes now (its kind, 0: not).
    int sharedStepKey(const QKeyEvent *event) const;

    std::function<void(bool redo)> m_sharedStepKeys;
    QCompleter *m_completer = nullptr;
    QMap<QString, QAbstractItemModel *> m_completionModels;
    // Parent of the word lists, shared by the editors completing from them.
    std::shared_ptr<QObject> m_completionOwner;
    int m_cursorBlockNumber = -1;
    QList<QTextEdit::ExtraSelection> m_extraSelections[KindCount];
    // Where the current line was last highlighted by this view (it follows
    // edits, as the toolkit's highlight would); null when it was not.
    QTextCursor m_paintedLine;
    QColor m_paintedLineColor;
    // Whether the current line's highlight is the toolkit's: on a
    // right-to-left line its shape follows the text.
    bool m_toolkitPaintsLine = false;
    QTimer *m_parenthesesTimer = nullptr;
    QTimer *m_blockHighlightTimer = nullptr;
    int m_highlightBlockNumber = -1;
    HighlightBlocks m_highlightBlocksInfo;
    QEditorExtraArea *m_extraArea = nullptr;
    // The size of the last resize handled (invalid before the first): what a
    // resize held back while the view was hidden is compared with.
    QSize m_handledSize;
    // Widths of the line numbers drawn in the margin, in the margin's font
    // of m_numberWidthsFont: a key repaints the same number again.
    QHash<int, int> m_numberWidths;
    QFont m_numberWidthsFont;

    int m_visibleFoldedBlockNumber = -1;
    int m_suggestedVisibleFoldedBlockNumber = -1;
    QBasicTimer m_foldedBlockTimer;
    bool m_mouseOnFoldedMarker = false;
    int m_extraAreaSelectionAnchorBlockNumber = -1;
    QBasicTimer m_autoScrollTimer;
};

#endif // QTEXTEDITOR_H
