#ifndef CODEEDITOR_QTEXTDOCLAYOUT_H
#define CODEEDITOR_QTEXTDOCLAYOUT_H

#include "text/qtexteditorblockdata.h"

#include <QList>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>

// The layout of every text document the code editor may fold: a plain-text
// layout whose presence says that folding is allowed, and the home of the
// folding helpers. A folded range's blocks are hidden with a line count of 0,
// so the layout gives them no height; the range's first block carries the
// `folded` flag. The folded state lives in the document and survives showing
// another document in the editor.
class QTextDocLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    explicit QTextDocLayout(QTextDocument *document);

    // The block's folding depth; 0 without block data.
    static int foldingIndent(const QTextBlock &block);
    // Whether a range starts at block: the next block is deeper.
    static bool canFold(const QTextBlock &block);
    // The block's data, made and attached when missing; null for an invalid block.
    static QTextEditorBlockData *userData(const QTextBlock &block);
    // Folds (unfold false) or unfolds the range that starts at start. The
    // document's last block is never hidden; ranges folded inside the range
    // stay folded when it is unfolded. Nothing for a block that starts no range.
    static void doFoldOrUnfold(const QTextBlock &start, bool unfold);
    // A copy of the block's brackets; empty without block data.
    static QList<Parenthesis> parentheses(const QTextBlock &block);
    // Whether the range starting at start is folded.
    static bool isFolded(const QTextBlock &start);

    // Tells views that blocks were hidden or shown.
    void emitDocumentSizeChanged();

    // Lines longer than this keep their shaped text between layouts.
    enum { LongBlockLength = LongLineLength };

    // Blocks a view draws itself and hides from the toolkit's painting
    // while it paints: they keep the place they have when shown. Empty to end.
    void setSelfDrawnBlocks(const QList<QTextBlock> &blocks) { m_selfDrawn = blocks; }

    QRectF blockBoundingRect(const QTextBlock &block) const override;
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // The base lays a line out and then, whenever the widest line of the
    // document narrows (as a line does when typing makes it wrap, or when a
    // key edits the widest line of a text no view shows), reads every line
    // of the document for the new widest one. Only unwrapped text in a view
    // has use for that width: elsewhere lines are laid out here, as the base
    // does, without it.
    bool ownsLineLayout(const QTextBlock &block) const;
    void layOutLine(const QTextBlock &block) const;
    // Gives a line its highlighter's colours before a view lays it out.
    void showColours(const QTextBlock &block) const;
    // Lays out again the one line an edit changed and tells the views; false
    // when the edit is not of that kind.
    bool relayoutEditedLine(int from, int charsRemoved, int charsAdded);
    // The base reads the removed and added counts as one range: a key the
    // highlighter re-coloured its line for is reported as the whole line
    // removed and added, which seems to reach the next line, and the base
    // then lays out both and repaints every view whole. This lays out again
    // the one line such an edit changed and tells the views; false when the
    // edit is not of that kind or changed the line's height.
    bool relayoutKeyedLine(int from, int charsRemoved, int charsAdded);

    QList<QTextBlock> m_selfDrawn;
    // The block count when the base last saw the document; -1 before.
    int m_blockCount = -1;
    // The width lines are laid out to, read from the last line laid out;
    // 0 when not known.
    mutable qreal m_lineWidth = 0;
    // Set while a line takes its colours (the line's range, and whether it
    // was laid out then); the change the document reported with them when
    // that was more than the line (from is -1 when not).
    struct ChangeReport
    {
        int from = -1;
        int removed = 0;
        int added = 0;
    };
    mutable bool m_colouring = false;
    mutable int m_colouredFrom = 0;
    mutable int m_colouredLength = 0;
    mutable bool m_colouredLaidOut = false;
    mutable ChangeReport m_carriedEdit;
};

// Makes QTextDocLayout the layout the model gives its text documents.
void installCodeEditorLayout();

#endif // CODEEDITOR_QTEXTDOCLAYOUT_H
