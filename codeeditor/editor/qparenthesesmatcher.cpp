/*
 * Finds the partner of the bracket beside a text cursor and selects from one to the other, and
 * looks up the diagnostic message at a column. The entry methods clear the selection and check for
 * a bracket touching the cursor; the scans then walk the bracket lists in the blocks' user data,
 * crossing into neighbouring blocks. They rely on each list being in column order, and the cursor
 * itself carries the result.
 */
#include "editor/qparenthesesmatcher.h"

#include "text/qtexteditorblockdata.h"

#include <QTextBlock>
#include <QTextCursor>

namespace {

// Null stands for an invalid block, missing user data and an empty list alike, so a non-null
// result has at least one bracket to index.
const QTextEditorBlockData *bracketData(const QTextBlock &block)
{
    const auto *data = block.isValid() ? static_cast<const QTextEditorBlockData *>(block.userData()) : nullptr;
    return data && !data->parentheses().isEmpty() ? data : nullptr;
}

qsizetype bracketIndexAt(const QTextEditorBlockData *data, int column, int type)
{
    for (qsizetype i = 0; i < data->parentheses().size(); ++i) {
        const Parenthesis &p = data->parentheses().at(i);
        if (p.position == column && p.type == type)
            return i;
    }
    return -1;
}

} // namespace

int QParenthesesMatcher::matchCursorForward(QTextCursor *cursor)
{
    // Moves the anchor to the cursor, so that KeepAnchor in the scan selects from this bracket;
    // without a match the selection stays cleared.
    cursor->clearSelection();
    const QTextEditorBlockData *data = bracketData(cursor->block());
    if (!data)
        return NoMatch;
    const qsizetype at = bracketIndexAt(data, cursor->positionInBlock(), Parenthesis::Opened);
    if (at < 0)
        return NoMatch;
    return checkOpenParenthesis(cursor, data->parentheses().at(at).character);
}

int QParenthesesMatcher::matchCursorBackward(QTextCursor *cursor)
{
    cursor->clearSelection();
    const QTextEditorBlockData *data = bracketData(cursor->block());
    if (!data)
        return NoMatch;
    const qsizetype at = bracketIndexAt(data, cursor->positionInBlock() - 1, Parenthesis::Closed);
    if (at < 0)
        return NoMatch;
    return checkClosedParenthesis(cursor, data->parentheses().at(at).character);
}

int QParenthesesMatcher::checkOpenParenthesis(QTextCursor *cursor, QChar)
{
    QTextBlock block = cursor->block();
    const QTextEditorBlockData *data = bracketData(block);
    if (!data)
        return NoMatch;
    qsizetype i = bracketIndexAt(data, cursor->positionInBlock(), Parenthesis::Opened);
    if (i < 0)
        return NoMatch;
    // In "(a(b)c)" from column 0, the bracket at 2 raises depth to 1, the one at 4 lowers it to 0
    // and the one at 6 matches, selecting 0 to 7.
    int depth = 0;
    ++i;
    for (;;) {
        for (; i < data->parentheses().size(); ++i) {
            const Parenthesis &p = data->parentheses().at(i);
            if (p.type == Parenthesis::Opened) {
                ++depth;
            } else if (depth > 0) {
                --depth;
            } else {
                cursor->setPosition(block.position() + p.position + 1, QTextCursor::KeepAnchor);
                return Match;
            }
        }
        // Skips blocks without brackets; when the loop ends on a valid block, data is non-null.
        do {
            block = block.next();
            data = block.isValid() ? bracketData(block) : nullptr;
        } while (block.isValid() && !data);
        if (!block.isValid())
            return NoMatch;
        i = 0;
    }
}

int QParenthesesMatcher::checkClosedParenthesis(QTextCursor *cursor, QChar)
{
    QTextBlock block = cursor->block();
    const QTextEditorBlockData *data = bracketData(block);
    if (!data)
        return NoMatch;
    qsizetype i = bracketIndexAt(data, cursor->positionInBlock() - 1, Parenthesis::Closed);
    if (i < 0)
        return NoMatch;
    int depth = 0;
    --i;
    for (;;) {
        for (; i >= 0; --i) {
            const Parenthesis &p = data->parentheses().at(i);
            if (p.type == Parenthesis::Closed) {
                ++depth;
            } else if (depth > 0) {
                --depth;
            } else {
                // No + 1 here: the cursor lands before the opening bracket, so the selection takes
                // in both.
                cursor->setPosition(block.position() + p.position, QTextCursor::KeepAnchor);
                return Match;
            }
        }
        do {
            block = block.previous();
            data = block.isValid() ? bracketData(block) : nullptr;
        } while (block.isValid() && !data);
        if (!block.isValid())
            return NoMatch;
        i = data->parentheses().size() - 1;
    }
}

QString QParenthesesMatcher::messageAt(const QTextEditorBlockData *data, int column)
{
    if (!data)
        return QString();
    for (const QSyntaxDiagnostic &diagnostic : data->diagnostics()) {
        // Both ends count: a diagnostic from 3 to 5 answers for columns 3, 4 and 5. Where several
        // overlap, the first in the list wins.
        if (diagnostic.start <= column && column <= diagnostic.end)
            return diagnostic.message;
    }
    return QString();
}
