#ifndef QMUGENTOKEN_H
#define QMUGENTOKEN_H

// The kinds of token of the engine language.
enum QMugenTokenType : int {
    TokEnd = 0, // end of the line, a comment, or an unterminated string
    TokOther,   // one character that starts no other token
    TokIdentifier,
    TokInteger,
    TokFloat,
    TokString,
    TokPlus,
    TokMinus,
    TokSlash,
    TokPercent,
    TokStar,
    TokStarStar,
    TokAmp,
    TokAmpAmp,
    TokPipe,
    TokPipePipe,
    TokCaret,
    TokCaretCaret,
    TokEqual,
    TokLess,
    TokLessEqual,
    TokGreater,
    TokGreaterEqual,
    TokBang,
    TokBangEqual,
    TokComma,
    TokLeftParen,
    TokRightParen,
    TokLeftBrace,
    TokRightBrace,
    TokLeftBracket,
    TokRightBracket,
    TokColon,
    TokTilde,
    TokDollar
};

// One token of a line: its kind, its first column and the number of columns
// it spans (quotes and comment text included). Plain fields, so that any
// column and any length of a line is represented exactly.
struct QMugenToken
{
    QMugenTokenType type = TokEnd;
    int start = 0;
    int length = 0;

    int end() const { return start + length; }
};

#endif // QMUGENTOKEN_H
