#ifndef QPARENTHESESMATCHER_H
#define QPARENTHESESMATCHER_H

#include <QChar>
#include <QString>

class QTextCursor;
class QTextEditorBlockData;

// Bracket matching and diagnostic look-up over the block data the syntax
// processors fill. Brackets pair by kind only (opening or closing), across
// blocks; a block without data or brackets is passed over.
class QParenthesesMatcher
{
public:
    enum Result { NoMatch = 0, Match = 1 };

    // An opening bracket just at the cursor: on a match the cursor selects
    // from it to just after its partner.
    static int matchCursorForward(QTextCursor *cursor);
    // A closing bracket just before the cursor: on a match the cursor selects
    // from just after it back onto its partner.
    static int matchCursorBackward(QTextCursor *cursor);
    // The walks behind the two matches, from the bracket at the cursor's column.
    static int checkOpenParenthesis(QTextCursor *cursor, QChar character);
    static int checkClosedParenthesis(QTextCursor *cursor, QChar character);

    // The message of the block's first diagnostic whose range holds column
    // (start <= column <= end); empty when none does or data is null.
    static QString messageAt(const QTextEditorBlockData *data, int column);
};

#endif // QPARENTHESESMATCHER_H
