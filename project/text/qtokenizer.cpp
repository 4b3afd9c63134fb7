#include "text/qtokenizer.h"

namespace {

// A comment line with a run this long of one character (six equal characters
// in a row) is a separator, never a lead comment.
constexpr int SeparatorRepeats = 5;

inline bool isDigit(char16_t c)
{
    return QChar::isDigit(c);
}

inline bool isLetter(char16_t c)
{
    return QChar::isLetter(c);
}

} // namespace

QTokenizer::QTokenizer(const QString &text)
    : m_source(text)
    , m_cursor(reinterpret_cast<const char16_t *>(m_source.constData()))
    , m_end(m_cursor + m_source.size())
{
}

QTokenizer::~QTokenizer() = default;

// The end of the text reads as 0 for ever after; it is not counted as a
// character and cannot be put back.
inline char16_t QTokenizer::read()
{
    if (m_atEnd)
        return 0;
    if (m_cursor == m_end || *m_cursor == 0) {
        m_atEnd = true;
        return 0;
    }
    ++m_position;
    return *m_cursor++;
}

inline void QTokenizer::putBack()
{
    if (!m_atEnd) {
        --m_cursor;
        --m_position;
    }
}

inline void QTokenizer::store(char16_t c)
{
    if (m_textLength < MaxTextLength)
        m_text[m_textLength++] = c;
}

inline void QTokenizer::storeComment(char16_t c)
{
    if (m_commentLength < MaxTextLength)
        m_comment[m_commentLength++] = c;
    m_hasComment = true;
}

int QTokenizer::next()
{
    m_commentLength = 0;
    m_hasComment = false;
    m_textLength = 0;

    for (;;) {
        const char16_t c = read();
        switch (c) {
        case 0:
            return End;
        case u' ':
        case u'\t':
        case u'\r':
            continue;
        case u'\n':
            ++m_line;
            m_textLength = 0;
            return lineStart();
        case u';':
            // A comment after tokens (or on the first line) replaces the lead comment.
            m_leadComment.clear();
            if (!readComment())
                return End;
            return lineStart();
        case u'"':
            for (;;) {
                const char16_t s = read();
                if (s == 0)
                    return End; // unterminated: the text read so far stays
                if (s == u'"')
                    return String;
                // A line feed inside a string does not count as a new line.
                store(s);
            }
        case u'.': {
            const char16_t d = read();
            if (isDigit(d)) {
                store(u'0');
                store(u'.');
                store(d);
                return readFraction();
            }
            store(u'.');
            putBack();
            return Other;
        }
        case u'-': {
            store(c);
            const char16_t d = read();
            if (d == u'.') {
                store(u'0');
                store(u'.');
                return readFraction();
            }
            if (isDigit(d)) {
                store(d);
                return readInteger();
            }
            putBack();
            return Minus;
        }
        case u'<':
        case u'>':
        case u'!': {
            store(c);
            const int code = c == u'<' ? Less : c == u'>' ? Greater : Not;
            if (read() == u'=') {
                store(u'=');
                return code + 1;
            }
            putBack();
            return code;
        }
        case u'|':
        case u'&':
        case u'^':
        case u'*': {
            store(c);
            const int code = c == u'|' ? Bar : c == u'&' ? Ampersand : c == u'^' ? Caret : Star;
            if (read() == c) {
                store(c);
                return code + 1;
            }
            putBack();
            return code;
        }
        case u'$': store(c); return Dollar;
        case u'%': store(c); return Percent;
        case u'(': store(c); return LeftParen;
        case u')': store(c); return RightParen;
        case u'+': store(c); return Plus;
        case u',': store(c); return Comma;
        case u'/': store(c); return Slash;
        case u':': store(c); return Colon;
        case u'=': store(c); return Equal;
        case u'[': store(c); return LeftBracket;
        case u']': store(c); return RightBracket;
        case u'{': store(c); return LeftBrace;
        case u'}': store(c); return RightBrace;
        case u'~': store(c); return Tilde;
        default:
            store(c);
            if (isDigit(c))
                return readInteger();
            if (isLetter(c)) {
                for (;;) {
                    const char16_t d = read();
                    if (isLetter(d) || isDigit(d) || d == u'.' || d == u'_') {
                        store(d);
                    } else {
                        putBack();
                        return Identifier;
                    }
                }
            }
            return Other;
        }
    }
}

int QTokenizer::readInteger()
{
    for (;;) {
        const char16_t c = read();
        if (isDigit(c)) {
            store(c);
        } else if (c == u'.') {
            store(c);
            return readFraction();
        } else {
            putBack();
            return Integer;
        }
    }
}

int QTokenizer::readFraction()
{
    for (;;) {
        const char16_t c = read();
        if (isDigit(c)) {
            store(c);
        } else {
            putBack();
            return Real;
        }
    }
}

// Reads a comment from after its ';' through its line feed. Returns false when
// the text ends inside the comment.
bool QTokenizer::readComment()
{
    m_commentLength = 0;
    m_previousCommentChar = 0;
    m_run = 0;
    m_longestRun = 0;
    for (;;) {
        const char16_t c = read();
        if (c == 0)
            return false;
        storeComment(c);
        if (c == m_previousCommentChar) {
            ++m_run;
        } else {
            if (m_run > m_longestRun)
                m_longestRun = m_run;
            m_run = 0;
        }
        m_previousCommentChar = c;
        if (c == u'\n') {
            ++m_line;
            m_textLength = 0;
            if (m_leadComment.isEmpty() && m_longestRun < SeparatorRepeats)
                m_leadComment = QString::fromUtf16(m_comment, m_commentLength);
            m_previousCommentChar = 0;
            m_run = 0;
            m_longestRun = 0;
            return true;
        }
    }
}

// After a line feed: skips blanks, empty lines and comment lines, and reports
// the line end once the next line's first real character (or the end) is met.
int QTokenizer::lineStart()
{
    for (;;) {
        const char16_t c = read();
        switch (c) {
        case u'\n':
            // An empty line separates a comment from the token after it.
            ++m_line;
            m_leadComment.clear();
            break;
        case u';':
            if (!readComment())
                return End;
            break;
        case u' ':
        case u'\t':
        case u'\r':
            break;
        default:
            putBack();
            m_textLength = 0;
            return LineEnd;
        }
    }
}

int QTokenizer::toInt() const
{
    bool ok = false;
    const int value = textView().toInt(&ok, 10);
    return ok ? value : 0;
}

bool QTokenizer::skipLine()
{
    m_leadComment.clear();
    for (;;) {
        const char16_t c = read();
        if (c == 0 || c == u'\n')
            break;
    }
    ++m_line;
    m_position = 0;
    return true;
}

int QTokenizer::readUntil(QString &out, QChar stop)
{
    const char16_t stopChar = stop.unicode();
    m_leadComment.clear();
    out.clear();
    out.reserve(1024);

    char16_t c;
    for (;;) {
        c = read();
        if (c == 0 || c == stopChar || c == u';')
            break;
        out.append(QChar(c));
        if (c == u'\n') {
            ++m_line;
            m_position = 0;
        }
    }
    out.squeeze();
    putBack();

    if (c == u';' && stopChar != u';') {
        // The comment is dropped up to the stop character, which the token scan then meets.
        m_leadComment.clear();
        read();
        for (;;) {
            c = read();
            if (c == 0 || c == stopChar)
                break;
            if (c == u'\n') {
                ++m_line;
                m_position = 0;
            }
        }
        putBack();
    }
    return next();
}
