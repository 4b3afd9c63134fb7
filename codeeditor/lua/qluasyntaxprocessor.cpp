#include "lua/qluasyntaxprocessor.h"

#include "enginetext/createsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "text/qluasyntaxproperties.h"
#include "text/qsyntaxformats.h"

namespace {

// Lua 5.1's words and goto, which the 5.2 interpreter scripts run on reserves.
const char *const reservedWords[] = {
    "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if", "in",
    "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The level of a long bracket opening at text[i] ("[", "=" signs, "["), or -1.
int longOpenLevel(const QString &text, qsizetype i)
{
    if (i >= text.size() || text.at(i) != QLatin1Char('['))
        return -1;
    qsizetype j = i + 1;
    while (j < text.size() && text.at(j) == QLatin1Char('='))
        ++j;
    if (j < text.size() && text.at(j) == QLatin1Char('['))
        return int(j - i - 1);
    return -1;
}

// Where the long bracket of that level closes at or after from: the index
// just past its closing "]", or -1 when it stays open past the line.
qsizetype longCloseEnd(const QString &text, qsizetype from, int level)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char(']'))
            continue;
        qsizetype j = i + 1;
        int equals = 0;
        while (j < text.size() && text.at(j) == QLatin1Char('=')) {
            ++equals;
            ++j;
        }
        if (equals == level && j < text.size() && text.at(j) == QLatin1Char(']'))
            return j + 1;
    }
    return -1;
}

QSyntaxProcessor *makeLuaProcessor(QTextDocument *document)
{
    return new QLuaSyntaxProcessor(document, luaSyntaxProperties());
}

} // namespace

void installLuaSyntaxProcessor()
{
    setSyntaxProcessorFactory(2, &makeLuaProcessor);
}

QLuaSyntaxProcessor::QLuaSyntaxProcessor(QTextDocument *document, QLuaSyntaxProperties *properties)
    : QSyntaxProcessor(document, Lua, properties)
{
}

QLuaSyntaxProcessor::~QLuaSyntaxProcessor() = default;

QSyntaxHierarchy *QLuaSyntaxProcessor::hierarchy()
{
    return &m_hierarchy;
}

void QLuaSyntaxProcessor::refresh()
{
}

bool QLuaSyntaxProcessor::isReserved(QStringView word)
{
    for (const char *reserved : reservedWords) {
        if (word == QLatin1String(reserved))
            return true;
    }
    return false;
}

void QLuaSyntaxProcessor::highlightBlock(const QString &text)
{
    QSyntaxProcessor::highlightBlock(text);
    m_parentheses.clear();
    const QSyntaxFormats &formats = *QSyntaxFormats::instance();
    const QLuaSyntaxProperties *names = static_cast<const QLuaSyntaxProperties *>(properties());
    const qsizetype size = text.size();
    qsizetype i = 0;
    int endState = 0;

    // A long string or comment left open by the line before goes on here.
    const int carried = previousBlockState();
    if (carried > 0) {
        const int kind = carried >> 16;
        const int level = carried & 0xFFFF;
        const qsizetype end = longCloseEnd(text, 0, level);
        const QTextCharFormat &format = kind == LongComment ? formats[QSyntaxFormats::Comment]
                                                            : formats[QSyntaxFormats::String];
        if (end < 0) {
            setFormat(0, int(size), format);
            i = size;
            endState = carried;
        } else {
            setFormat(0, int(end), format);
            i = end;
        }
    }

    while (i < size) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c.isDigit()) {
            if (c == QLatin1Char('0') && i + 1 < size
                && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
                i += 2;
                while (i < size && (text.at(i).isDigit()
                                    || QStringLiteral("abcdefABCDEF").contains(text.at(i))))
                    ++i;
            } else {
                while (i < size && text.at(i).isDigit())
                    ++i;
                if (i + 1 < size && text.at(i) == QLatin1Char('.') && text.at(i + 1).isDigit()) {
                    ++i;
                    while (i < size && text.at(i).isDigit())
                        ++i;
                }
                if (i + 1 < size && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
                    qsizetype j = i + 1;
                    if (j < size && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
                        ++j;
                    if (j < size && text.at(j).isDigit()) {
                        i = j;
                        while (i < size && text.at(i).isDigit())
                            ++i;
                    }
                }
            }
            setFormat(int(start), int(i - start), formats[QSyntaxFormats::Number]);
            continue;
        }
        if (isNameStart(c)) {
            while (i < size && isNameChar(text.at(i)))
                ++i;
            const QStringView word = QStringView(text).mid(start, i - start);
            if (isReserved(word)) {
                setFormat(int(start), int(i - start), formats[QSyntaxFormats::Keyword]);
            } else if (names) {
                const QString name = word.toString();
                if (names->functions.contains(name))
                    setFormat(int(start), int(i - start), formats[QSyntaxFormats::Trigger]);
                else if (names->classes.contains(name))
                    setFormat(int(start), int(i - start), formats[QSyntaxFormats::Controller]);
            }
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < size) {
                const QChar s = text.at(i++);
                if (s == QLatin1Char('\\')) {
                    ++i;
                } else if (s == c) {
                    closed = true;
                    break;
                }
            }
            // A quote still open at the line's end is no string.
            if (closed)
                setFormat(int(start), int(i - start), formats[QSyntaxFormats::String]);
            i = qMin(i, size);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < size && text.at(i + 1) == QLatin1Char('-')) {
            const int level = longOpenLevel(text, i + 2);
            if (level >= 0) {
                const qsizetype end = longCloseEnd(text, i + 2 + level + 2, level);
                if (end < 0) {
                    setFormat(int(start), int(size - start), formats[QSyntaxFormats::Comment]);
                    endState = openLongState(LongComment, level);
                    i = size;
                } else {
                    setFormat(int(start), int(end - start), formats[QSyntaxFormats::Comment]);
                    i = end;
                }
                continue;
            }
            setFormat(int(start), int(size - start), formats[QSyntaxFormats::Comment]);
            break;
        }
        if (c == QLatin1Char('[')) {
            const int level = longOpenLevel(text, i);
            if (level >= 0) {
                const qsizetype end = longCloseEnd(text, i + level + 2, level);
                if (end < 0) {
                    setFormat(int(start), int(size - start), formats[QSyntaxFormats::String]);
                    endState = openLongState(LongString, level);
                    i = size;
                } else {
                    setFormat(int(start), int(end - start), formats[QSyntaxFormats::String]);
                    i = end;
                }
                continue;
            }
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            Parenthesis bracket;
            bracket.type = Parenthesis::Opened;
            bracket.character = c;
            bracket.position = int(i);
            m_parentheses.append(bracket);
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            Parenthesis bracket;
            bracket.type = Parenthesis::Closed;
            bracket.character = c;
            bracket.position = int(i);
            m_parentheses.append(bracket);
        }
        ++i;
    }

    if (QTextEditorBlockData *data = currentBlockData()) {
        data->setParentheses(m_parentheses);
        data->setDiagnostics({});
    }
    setCurrentBlockState(endState);
}
