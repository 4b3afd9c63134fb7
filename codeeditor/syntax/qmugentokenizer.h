#ifndef QMUGENTOKENIZER_H
#define QMUGENTOKENIZER_H

#include "syntax/qmugentoken.h"
#include "text/qtexteditorblockdata.h"

#include <QChar>
#include <QList>
#include <QString>

// The lexer of one line of engine-language text, pulled one token at a time by
// the processor's checks. The token's text lives in a fixed buffer (at most
// MaxText characters are kept; the token's range still covers all of it), so
// producing a token allocates nothing; only brackets are recorded in a list.
class QMugenTokenizer
{
public:
    enum { MaxText = 512 };

    QMugenTokenizer();

    // Starts on a line. The text must outlive the tokenizer's use of it. The
    // brackets and the last comment of the previous line are forgotten.
    void reset(const QString &line);

    // Reads the next token; at the end of the line every further call gives
    // an End token of length 0 at the end column.
    QMugenToken next();

    // Reads past every token left before the line's end, recording their
    // brackets, and stops where next() would give the End token (a comment,
    // an unclosed string, a line feed or the line's end, each read by that
    // call). Gives the column after the last token passed, or -1 when there
    // was none. The same as calling next() until the End, in one sweep.
    int skipTokens();

    // The text of the token read last: a string without its quotes and with
    // its escapes resolved; a number starting with '.' gets a leading '0'.
    QString text() const { return QString(m_text, m_textLength); }
    const QChar *textData() const { return m_text; }
    int textLength() const { return m_textLength; }
    // Whether the token read last is exactly `word` ignoring case.
    bool textIs(const char *word) const;

    // When set, '-' is always the Minus token; when clear, '-' before a digit
    // or '.' begins a negative number.
    bool minusIsOperator = false;
    // When clear, a digit ends an identifier. Set again after every token.
    bool digitsInIdentifiers = true;

    // True when only spaces and tabs remain after the cursor.
    bool restIsBlank() const;
    // The identifier that starts after the blanks at the cursor, or empty.
    QString peekIdentifier() const;

    // The column of the next character.
    int position() const { return m_position; }

    // The brackets of the line so far, in position order.
    const QList<Parenthesis> &parentheses() const { return m_parentheses; }
    QList<Parenthesis> takeParentheses();

    // The range of the last comment met (length 0 when none); a comment
    // always ends the line.
    int commentStart() const { return m_commentStart; }
    int commentLength() const { return m_commentLength; }

private:
    QChar read();
    void unread();
    void store(QChar c);
    QMugenToken finish(QMugenTokenType type, int start);

    const QChar *m_line = nullptr;
    int m_lineLength = 0;
    int m_position = 0;
    bool m_atEnd = false;
    QChar m_text[MaxText + 1];
    int m_textLength = 0;
    QList<Parenthesis> m_parentheses;
    int m_commentStart = 0;
    int m_commentLength = 0;
};

#endif // QMUGENTOKENIZER_H
