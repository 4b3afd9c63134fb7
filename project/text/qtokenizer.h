#ifndef QTOKENIZER_H
#define QTOKENIZER_H

#include <QChar>
#include <QString>
#include <QStringView>

// The lexer of the engine's text formats (DEF, AIR, CMD, CNS, ST and the list
// files). It walks a text once, from its first character to its end, handing
// out one token per call of next(). It never fails: every character lands in a
// token, is skipped as blank, or belongs to a ';' comment.
//
// The text ends at the end of the string or at its first U+0000, whichever
// comes first. The tokenizer shares the caller's string (no deep copy), so it
// may be built over a temporary such as QTextBlock::text().
//
// Token and comment texts live in fixed buffers: nothing is allocated per
// token; a QString is made only when text(), comment() or leadComment() is
// asked for, or when a comment becomes the lead comment.
class QTokenizer
{
public:
    // Codes returned by next().
    enum Token {
        End = 0,          // end of the text
        LineEnd = 1,      // given when the next line's first real character is met
        Other = 2,        // any other single character, or a '.' not before a digit
        Identifier = 3,   // letter, then letters, digits, '.' and '_'
        Integer = 4,      // digits, or '-' directly followed by digits
        Real = 5,         // integer '.' digits, or [-].digits (text gets a 0 before the '.')
        String = 6,       // text between two '"', quotes dropped, no escapes
        Plus = 7,
        Minus = 8,        // a '-' not followed by a digit or '.'
        Slash = 9,
        Percent = 10,
        Star = 11,
        Power = 12,       // "**"
        Ampersand = 13,
        LogicalAnd = 14,  // "&&"
        Bar = 15,
        LogicalOr = 16,   // "||"
        Caret = 17,
        LogicalXor = 18,  // "^^"
        Equal = 19,
        Less = 20,
        LessEqual = 21,
        Greater = 22,
        GreaterEqual = 23,
        Not = 24,
        NotEqual = 25,
        Comma = 26,
        LeftParen = 27,
        RightParen = 28,
        LeftBrace = 29,
        RightBrace = 30,
        LeftBracket = 31,
        RightBracket = 32,
        Colon = 33,
        Tilde = 34,
        Dollar = 35
    };

    // Longest token or comment text kept; the rest of a longer one is read and dropped.
    static constexpr int MaxTextLength = 512;

    explicit QTokenizer(const QString &text);
    ~QTokenizer();

    QTokenizer(const QTokenizer &) = delete;
    QTokenizer &operator=(const QTokenizer &) = delete;

    // Reads the next token and returns its code (Token). Once End has been
    // returned every further call returns End.
    int next();

    // Text of the last token.
    QString text() const { return QString::fromUtf16(m_text, m_textLength); }
    // The same without allocating; valid until the next call that reads.
    QStringView textView() const { return QStringView(m_text, m_textLength); }
    // The token text as a base-10 integer; 0 when it is not one (reals, out of range).
    int toInt() const;

    // True when the last next() stored at least one comment character, that is
    // when it passed a ';' followed by a character or a line end.
    bool hasComment() const { return m_hasComment; }
    // Characters after the ';' of the last comment the last next() read,
    // with the line feed (and a carriage return before it) that ended it.
    QString comment() const { return QString::fromUtf16(m_comment, m_commentLength); }
    // The comment that stands before the next token, trimmed: the trailing
    // comment of the line before it, or else the first comment line after
    // that; an empty line, skipLine() and readUntil() clear it. Comment lines
    // holding six or more equal characters in a row (separators) never become it.
    QString leadComment() const { return m_leadComment.trimmed(); }
    // The name the engine-language outline uses for leadComment().
    QString readTextTrimmed() const { return leadComment(); }

    // Skips the rest of the current line, its line feed included, and starts
    // the next line (line + 1, position 0), also at the end of the text.
    // Clears the lead comment; leaves token and comment texts alone. Always true.
    bool skipLine();

    // Copies raw text into out up to the stop character, a ';' or the end of
    // the text. A ';' comment (when ';' is not itself the stop) is skipped up to
    // the next stop character. Then reads and returns the next token, which
    // starts at the stop character (with '\n' as stop, usually LineEnd).
    int readUntil(QString &out, QChar stop);

    // Current line, from 1.
    int line() const { return m_line; }
    // Characters read so far; next() never resets it, skipLine() and
    // readUntil() set it to 0 after each line feed they pass.
    int position() const { return m_position; }

private:
    char16_t read();
    void putBack();
    void store(char16_t c);
    void storeComment(char16_t c);
    bool readComment();
    int lineStart();
    int readInteger();
    int readFraction();

    QString m_source;            // shares the caller's text, keeps it alive
    const char16_t *m_cursor;
    const char16_t *m_end;
    int m_position = 0;
    int m_line = 1;
    bool m_atEnd = false;
    bool m_hasComment = false;
    int m_textLength = 0;
    int m_commentLength = 0;
    // Repeat tracking of the comment being read, to recognise separator lines.
    char16_t m_previousCommentChar = 0;
    int m_run = 0;
    int m_longestRun = 0;
    QString m_leadComment;
    char16_t m_text[MaxTextLength];
    char16_t m_comment[MaxTextLength];
};

#endif // QTOKENIZER_H
