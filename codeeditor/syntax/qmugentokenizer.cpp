/*
 * Cuts one line into tokens on demand, keeping the text of the latest token in a fixed buffer and
 * collecting brackets and the comment range on the way. reset() has to come first, since it hands
 * over the line. next() then runs a small state machine over read(), store() and unread() and
 * leaves through finish(), which closes the text and measures the range. skipTokens() covers the
 * same ground without producing tokens, so its rules for strings, stops and brackets must change
 * together with those of next(). restIsBlank() and peekIdentifier() look ahead without moving the
 * cursor.
 */
#include "syntax/qmugentokenizer.h"

#include <array>

QMugenTokenizer::QMugenTokenizer()
{
    m_text[0] = QChar();
}

// Keeps a bare pointer to the characters, not a copy. minusIsOperator and digitsInIdentifiers
// aren't touched, so a minusIsOperator set on one line still holds on the next.
void QMugenTokenizer::reset(const QString &line)
{
    m_line = line.constData();
    m_lineLength = int(line.size());
    m_position = 0;
    m_atEnd = false;
    m_textLength = 0;
    m_text[0] = QChar();
    m_parentheses.clear();
    m_commentStart = 0;
    m_commentLength = 0;
}

QList<Parenthesis> QMugenTokenizer::takeParentheses()
{
    // A copy of the exact size: the line keeps no spare room, and the list
    // here keeps its room for the next line.
    QList<Parenthesis> list;
    if (!m_parentheses.isEmpty()) {
        list.reserve(m_parentheses.size());
        list.append(m_parentheses.constBegin(), m_parentheses.constEnd());
        m_parentheses.clear();
    }
    return list;
}

// Only the token is lowered, so word has to be given in lower case: the token "Time" matches
// "time", but no token matches "Time".
bool QMugenTokenizer::textIs(const char *word) const
{
    int i = 0;
    for (; word[i]; ++i) {
        if (i >= m_textLength)
            return false;
        // Most words are ASCII: lower them without the Unicode tables, which
        // still decide for any other character (some lower to ASCII).
        const char16_t u = m_text[i].unicode();
        const char16_t lower = u < 0x80 ? char16_t(u >= 'A' && u <= 'Z' ? u + 32 : u) : m_text[i].toLower().unicode();
        if (lower != char16_t(uchar(word[i])))
            return false;
    }
    // Both must end together: for the token "times" and the word "time" the loop stops at 4 while
    // the length is 5.
    return i == m_textLength;
}

// The line also ends at its first NUL character, as a C string would. The
// helpers of next() are inline: they run once per character.
inline QChar QMugenTokenizer::read()
{
    if (m_position >= m_lineLength || m_line[m_position].isNull()) {
        m_atEnd = true;
        return QChar();
    }
    return m_line[m_position++];
}

inline void QMugenTokenizer::unread()
{
    // At the end read() didn't advance, so there is nothing to take back. For the line "12" the
    // third read leaves the cursor at 2; stepping back would give the number a length of 1.
    if (!m_atEnd)
        --m_position;
}

inline void QMugenTokenizer::store(QChar c)
{
    // Stops at MaxText, one short of the array's size, so that finish() still has room for the
    // closing NUL.
    if (m_textLength < MaxText)
        m_text[m_textLength++] = c;
}

// Measures up to the cursor, so a character read too far must be given back with unread() first.
// It also sets digitsInIdentifiers again, which is why clearing that switch affects one token
// only.
inline QMugenToken QMugenTokenizer::finish(QMugenTokenType type, int start)
{
    digitsInIdentifiers = true;
    m_text[m_textLength] = QChar();
    QMugenToken token;
    token.type = type;
    token.start = start;
    token.length = m_position - start;
    return token;
}

bool QMugenTokenizer::restIsBlank() const
{
    for (int i = m_position; i < m_lineLength; ++i) {
        const QChar c = m_line[i];
        if (c.isNull())
            return true;
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

// Works on a local index. It accepts digits whatever digitsInIdentifiers says, so it can give a
// longer word than the following next() would.
QString QMugenTokenizer::peekIdentifier() const
{
    int i = m_position;
    while (i < m_lineLength && (m_line[i] == QLatin1Char(' ') || m_line[i] == QLatin1Char('\t')))
        ++i;
    if (i >= m_lineLength || !m_line[i].isLetter())
        return QString();
    const int first = i;
    while (i < m_lineLength) {
        const QChar c = m_line[i];
        if (!c.isLetter() && !c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('_'))
            break;
        ++i;
    }
    return QString(m_line + first, i - first);
}

// Integer, Fraction and MinusSign hand back the first character that doesn't belong to them, so
// that it begins the next token.
QMugenToken QMugenTokenizer::next()
{
    enum State { Start, Integer, Fraction, MinusSign, String };
    int start = m_position;
    m_textLength = 0;
    State state = Start;
    for (;;) {
        const QChar c = read();
        const ushort u = c.unicode();
        switch (state) {
        case Start:
            if (u == 0 || u == 10 || u == 13)
                return finish(TokEnd, start);
            if (c.isDigit()) {
                store(c);
                state = Integer;
            } else if (c.isLetter()) {
                // The rest of the word in one sweep; it ends where the
                // character-by-character reading would (a NUL or the line's
                // end among them), which the next token then meets.
                store(c);
                int i = m_position;
                // With digitsInIdentifiers cleared, "var12" is read as the identifier "var" and
                // then the integer 12; otherwise it is one word.
                while (i < m_lineLength) {
                    const QChar d = m_line[i];
                    const char16_t w = d.unicode();
                    if (!(d.isLetter() || w == '.' || w == '_' || (digitsInIdentifiers && d.isDigit())))
                        break;
                    store(d);
                    ++i;
                }
                m_position = i;
                return finish(TokIdentifier, start);
            } else if (u == ' ' || u == '\t') {
                ++start;
            } else if (u == ';') {
                // The comment is the rest of the line, read in one sweep: up
                // to the end, a NUL or a line feed (which it takes in).
                bool lineFeed = false;
                while (m_position < m_lineLength && !m_line[m_position].isNull()) {
                    lineFeed = m_line[m_position++].unicode() == 10;
                    if (lineFeed)
                        break;
                }
                if (!lineFeed)
                    m_atEnd = true;
                // For "x ; hi" the comment starts at 2 with length 4, and the End token returned
                // has the same range.
                m_commentStart = start;
                m_commentLength = m_position - start;
                return finish(TokEnd, start);
            } else if (u == '-' && !minusIsOperator) {
                // What follows decides whether this is a sign. "5-3" gives 5 and -3 here, but 5,
                // Minus and 3 when minusIsOperator is set.
                store(c);
                state = MinusSign;
            } else if (u == '"') {
                state = String;
            } else if (u == '.') {
                // The text ".5" is kept as "0.5": three characters of text for a range of two
                // columns.
                store(QLatin1Char('0'));
                store(c);
                state = Fraction;
            } else if (u == '<' || u == '>' || u == '!') {
                store(c);
                const QChar n = read();
                if (n == QLatin1Char('=')) {
                    store(n);
                    return finish(u == '<' ? TokLessEqual : u == '>' ? TokGreaterEqual : TokBangEqual, start);
                }
                unread();
                return finish(u == '<' ? TokLess : u == '>' ? TokGreater : TokBang, start);
            } else if (u == '*' || u == '&' || u == '|' || u == '^') {
                store(c);
                const QChar n = read();
                const bool twice = n == c;
                if (twice)
                    store(n);
                else
                    unread();
                switch (u) {
                case '*': return finish(twice ? TokStarStar : TokStar, start);
                case '&': return finish(twice ? TokAmpAmp : TokAmp, start);
                case '|': return finish(twice ? TokPipePipe : TokPipe, start);
                default: return finish(twice ? TokCaretCaret : TokCaret, start);
                }
            } else {
                QMugenTokenType type = TokOther;
                switch (u) {
                case '$': type = TokDollar; break;
                case '%': type = TokPercent; break;
                case '(': type = TokLeftParen; break;
                case ')': type = TokRightParen; break;
                case '+': type = TokPlus; break;
                case ',': type = TokComma; break;
                case '-': type = TokMinus; break;
                case '/': type = TokSlash; break;
                case ':': type = TokColon; break;
                case '=': type = TokEqual; break;
                case '[': type = TokLeftBracket; break;
                case ']': type = TokRightBracket; break;
                case '{': type = TokLeftBrace; break;
                case '}': type = TokRightBrace; break;
                case '~': type = TokTilde; break;
                default: break;
                }
                store(c);
                if (type == TokLeftParen || type == TokLeftBracket || type == TokRightParen
                    || type == TokRightBracket) {
                    Parenthesis p;
                    p.type = (type == TokLeftParen || type == TokLeftBracket) ? Parenthesis::Opened
                                                                             : Parenthesis::Closed;
                    p.character = c;
                    p.position = m_position - 1;
                    m_parentheses.append(p);
                }
                return finish(type, start);
            }
            break;
        case Integer:
            if (c.isDigit()) {
                store(c);
            } else if (u == '.') {
                store(c);
                state = Fraction;
            } else {
                unread();
                return finish(TokInteger, start);
            }
            break;
        case Fraction:
            if (c.isDigit()) {
                store(c);
            } else {
                // A second point ends the number: "1.2.3" gives 1.2 and then .3, stored as "0.3".
                unread();
                return finish(TokFloat, start);
            }
            break;
        case MinusSign:
            if (c.isDigit()) {
                store(c);
                state = Integer;
            } else if (u == '.') {
                store(QLatin1Char('0'));
                store(c);
                state = Fraction;
            } else {
                unread();
                return finish(TokMinus, start);
            }
            break;
        case String:
            if (u == 0 || u == 10 || u == 13) {
                // An unclosed string is reported as End, with a range that starts at the quote.
                return finish(TokEnd, start);
            } else if (u == '\\') {
                // The backslash is dropped and the next character kept, so an escaped quote
                // doesn't close the string. After a backslash at the line's end nothing is stored,
                // and the next read meets the end.
                const QChar n = read();
                if (!n.isNull())
                    store(n);
            } else if (u == '"') {
                return finish(TokString, start);
            } else {
                store(c);
            }
            break;
        }
    }
}

int QMugenTokenizer::skipTokens()
{
    // Every character other than a blank belongs to a token, and a token
    // takes no blank: the last token ends after the last such character. A
    // closed string is one token, whatever it holds.
    enum Kind : unsigned char { Token, Blank, Stop, Quote, Bracket };
    // Built once. Every entry not set below is zero, which is Token, so Token has to stay the
    // first enumerator.
    static const auto kinds = [] {
        std::array<unsigned char, 128> k{};
        k[' '] = k['\t'] = Blank;
        k[0] = k[10] = k[13] = k[';'] = Stop;
        k['"'] = Quote;
        k['('] = k[')'] = k['['] = k[']'] = Bracket;
        return k;
    }();
    const QChar *line = m_line;
    const int length = m_lineLength;
    int end = -1;
    int i = m_position;
    while (i < length) {
        const char16_t u = line[i].unicode();
        const unsigned char kind = u < 128 ? kinds[u] : Token;
        if (kind == Token) {
            // A run of token characters, the usual case, in a tight loop.
            do {
                ++i;
            } while (i < length && (line[i].unicode() >= 128 || kinds[line[i].unicode()] == Token));
            // How next() would split this run depends on its two switches, but the run ends at the
            // same column either way.
            end = i;
        } else if (kind == Blank) {
            ++i;
        } else if (kind == Bracket) {
            Parenthesis p;
            p.type = (u == '(' || u == '[') ? Parenthesis::Opened : Parenthesis::Closed;
            p.character = QChar(u);
            p.position = i;
            m_parentheses.append(p);
            end = ++i;
        } else if (kind == Quote) {
            int j = i + 1;
            bool closed = false;
            while (j < length) {
                const char16_t w = line[j].unicode();
                if (w == '"') {
                    closed = true;
                    ++j;
                    break;
                }
                if (w == 0 || w == 10 || w == 13)
                    break;
                if (w == '\\') {
                    // The escaped character is taken whatever it is; a NUL
                    // or the line's end leaves the string open.
                    if (j + 1 >= length || line[j + 1].isNull())
                        break;
                    ++j;
                }
                ++j;
            }
            // Leaves i on the opening quote, so that next() reads the unclosed string again and
            // gives the End token for it.
            if (!closed)
                break;
            end = i = j;
        } else {
            break;
        }
    }
    // For the line ab "c d" ; z the sweep returns 8, the column after the closing quote, while the
    // cursor stops at the ';' in column 9.
    m_position = i;
    // Leaves the text empty, so that textIs() can't match a word against a token from before the
    // sweep.
    m_textLength = 0;
    m_text[0] = QChar();
    digitsInIdentifiers = true;
    return end;
}
