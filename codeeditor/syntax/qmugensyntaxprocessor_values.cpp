/*
 * Checks the part of a line that follows a known section: the parameter's name against a table,
 * then its value against the type the table gives. checkParameter finds the entry through
 * findEntry and matchEntry, tests its version and passes it to checkValue, which reads the equals
 * sign and leaves the value to readValueType. The small readers each take one piece of a value
 * from the shared token stream and report what does not fit. Table patterns go through matches,
 * which keeps compiled expressions and rejects many texts by their first letters.
 */
#include "syntax/qmugensyntaxprocessor.h"

#include "syntax/qmugenblockstate.h"
#include "syntax/qmugensyntaxprocessor_p.h"
#include "syntax/qmugensyntaxproperties.h"
#include "text/qsyntaxformats.h"

#include <QHash>
#include <QRegularExpression>

using namespace QMugenBlockState;

namespace {

// A table pattern compiled for whole-text matches, and the letters and
// digits every text it matches starts with (ignoring case), which rule out
// most names without running the expression.
struct WholeMatch
{
    QRegularExpression expression;
    // False when the pattern does not compile. Such an entry stays in the cache, so the failed
    // compilation is not repeated, and it matches no text.
    bool valid = false;
    QString prefix;
};

// The literal ASCII letters and digits a pattern starts with, without the
// last one when a quantifier follows it; empty when the pattern has a
// top-level alternative, which may start otherwise.
QString literalPrefix(const QString &pattern)
{
    // Any '|' outside a character class counts as top-level: too careful
    // at worst, which only leaves the prefix out.
    bool inClass = false;
    // A backslash hides the next character from this scan, so "a\|b" has no alternative while
    // "a|b" has one and yields an empty prefix.
    bool escaped = false;
    for (const QChar c : pattern) {
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == QLatin1Char('\\'))
            escaped = true;
        else if (c == QLatin1Char('['))
            inClass = true;
        else if (c == QLatin1Char(']'))
            inClass = false;
        else if (c == QLatin1Char('|') && !inClass)
            return QString();
    }
    int n = 0;
    while (n < pattern.size()) {
        const char16_t u = pattern.at(n).unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!plain)
            break;
        ++n;
    }
    // A quantifier that allows zero repeats makes the last character optional: "ab*c" stops at n =
    // 2 and drops to "a". A plus sign needs at least one, so "ab+c" keeps "ab".
    if (n < pattern.size()) {
        const QChar after = pattern.at(n);
        if ((after == QLatin1Char('*') || after == QLatin1Char('?') || after == QLatin1Char('{')) && n > 0)
            --n;
    }
    return pattern.left(n);
}

// Patterns of the tables are compiled once and kept for the program's life;
// the tables are fixed after their load, so the cache stays small.
const WholeMatch &wholeMatch(const QString &pattern, bool ignoreCase)
{
    // Two caches, because the same pattern text compiles to different expressions with and without
    // regard to case.
    static QHash<QString, WholeMatch> sensitive;
    static QHash<QString, WholeMatch> insensitive;
    QHash<QString, WholeMatch> &cache = ignoreCase ? insensitive : sensitive;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (ignoreCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        WholeMatch entry;
        // The anchored form makes the expression cover the whole text. The prefix is taken from
        // the plain pattern instead, as the anchored one starts with a group and not with its
        // letters.
        entry.expression = QRegularExpression(QRegularExpression::anchoredPattern(pattern), options);
        entry.valid = entry.expression.isValid();
        entry.prefix = literalPrefix(pattern);
        it = cache.insert(pattern, entry);
    }
    // The reference points into the cache, where a later insert may move entries, so it should be
    // used before wholeMatch is called again.
    return it.value();
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

bool QMugenSyntaxText::matches(const QString &pattern, const QString &text, bool ignoreCase)
{
    const WholeMatch &entry = wholeMatch(pattern, ignoreCase);
    if (!entry.valid)
        return false;
    // Beyond ASCII, case-insensitive matching may pair other characters with
    // the prefix's letters: the expression decides.
    if (!entry.prefix.isEmpty() && isAscii(text)
        && !text.startsWith(entry.prefix, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return false;
    return entry.expression.match(text).hasMatch();
}

bool QMugenSyntaxText::inList(const QString &word, const char *const *list)
{
    // The list must end with a null pointer, which is what stops the loop. Whole words are
    // compared, so "titles" is not found by "title".
    for (; *list; ++list) {
        if (word.compare(QLatin1String(*list), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

using QMugenSyntaxText::matches;

// Parameters and values ----------------------------------------------------------

const QMugenTypeInfo *QMugenSyntaxProcessor::findEntry(const QMap<QString, QMugenTypeInfo> &table,
                                                     const QString &name, const QString &lowerName, int *end,
                                                     QString *key)
{
    // Trying an entry may read tokens: matchEntry consumes the parentheses of an indexed name. The
    // search therefore has to stop at the first match, as the fallback loop does through its test
    // on found.
    const auto match = [&](QMap<QString, QMugenTypeInfo>::const_iterator it) {
        return matchEntry(name, it.key(), it.value(), end);
    };
    QMap<QString, QMugenTypeInfo>::const_iterator found = table.constEnd();
    if (m_properties) {
        found = m_properties->find(table, lowerName, match);
    } else {
        for (auto it = table.constBegin(); it != table.constEnd() && found == table.constEnd(); ++it) {
            if (match(it))
                found = it;
        }
    }
    if (found == table.constEnd())
        return nullptr;
    // The table's key can differ from the name typed, for instance when a pattern matched, so it
    // is handed back to callers that ask for it. The returned pointer refers into the table and is
    // good as long as the table is unchanged.
    if (key)
        *key = found.key();
    return &found.value();
}

void QMugenSyntaxProcessor::checkParameter(const QMap<QString, QMugenTypeInfo> &table, const QString &displayName)
{
    // The name and its span are saved before expect moves on to the token that matchEntry
    // inspects. For an indexed key written "var(5)" at the start of a line, start is 0 and end
    // grows from 3 to 6, so the colour covers the parentheses too.
    const int start = m_token.start;
    int end = m_token.end();
    const QString name = tokenText();
    expect(TokIdentifier);
    QString key;
    const QMugenTypeInfo *entry = findEntry(table, name, name.toLower(), &end, &key);
    m_matchedKey = entry ? key.toLower() : QString();
    // Errors already noted on this line, such as a bad expression inside the parentheses of the
    // name, also make the parameter count as unknown; the whole name is marked and the value is
    // not read.
    if (!entry || !m_lineDiagnostics.isEmpty()) {
        m_matchedKey.clear();
        QTextCharFormat error;
        addError(error, tr("Unknown parameter '%1' for the '%2' controller").arg(name, displayName), start, end - start);
        mark(start, end - start, error);
        skipLine();
        return;
    }
    // A parameter newer than the project's version is an error and its value is not checked; a
    // deprecated one only gets a notice and goes on to checkValue.
    if (version() < entry->minVersion) {
        QTextCharFormat error;
        addError(error, tr("Parameter invalid for the M.U.G.E.N. version of the current project"), start, end - start);
        mark(start, end - start, error);
        return;
    }
    QTextCharFormat format = baseFormat(QSyntaxFormats::Keyword);
    if (!entry->deprecated.isEmpty() && entry->deprecatedVersion <= version())
        addDeprecation(format, tr("Parameter deprecated in the M.U.G.E.N %1").arg(entry->deprecated), start, end - start);
    mark(start, end - start, format);
    checkValue(*entry);
}

bool QMugenSyntaxProcessor::hasEntry(const QMap<QString, QMugenTypeInfo> &table, const QString &name) const
{
    // Unlike matchEntry this reads no tokens, so an indexed key is compared by name alone and its
    // parentheses are left for checkParameter to verify.
    const auto match = [&name](QMap<QString, QMugenTypeInfo>::const_iterator it) {
        if (it.value().format == FormatRegExp)
            return matches(it.value().pattern, name, true);
        return name.compare(it.key(), Qt::CaseInsensitive) == 0;
    };
    if (m_properties)
        return m_properties->find(table, name.toLower(), match) != table.constEnd();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (match(it))
            return true;
    }
    return false;
}

bool QMugenSyntaxProcessor::matchEntry(const QString &name, const QString &key, const QMugenTypeInfo &info, int *end)
{
    switch (info.format) {
    case FormatNone:
        return name.compare(key, Qt::CaseInsensitive) == 0;
    case FormatIdExp:
        // Both conditions are tested before anything is read, so a failed try leaves the tokens
        // untouched for the next entry.
        if (m_token.type != TokLeftParen || name.compare(key, Qt::CaseInsensitive) != 0)
            return false;
        next();
        readExpression();
        *end = m_token.end();
        expect(TokRightParen);
        return true;
    case FormatRegExp:
        return matches(info.pattern, name, true);
    }
    return false;
}

void QMugenSyntaxProcessor::readInt()
{
    expect(TokInteger, QSyntaxFormats::Number);
}

void QMugenSyntaxProcessor::readNum()
{
    // A number may be written either way. A token that is neither is checked as an integer and
    // fails there.
    expect(m_token.type == TokFloat ? TokFloat : TokInteger, QSyntaxFormats::Number);
}

bool QMugenSyntaxProcessor::separator(int n)
{
    // Moves past the comma between two values of a fixed list. The argument n is the full number
    // of values, used for the report. Both a missing comma and a comma with nothing after it
    // return false, which tells the caller to end its list.
    if (m_token.type != TokComma) {
        requireValues(n);
        return false;
    }
    next();
    if (m_token.type == TokEnd) {
        requireValues(n);
        return false;
    }
    return true;
}

bool QMugenSyntaxProcessor::readNil()
{
    // Accepts -1 standing alone. For "-1, 5" it returns false and reads nothing, so the caller can
    // still take the -1 as an expression.
    if (m_token.type == TokInteger && tokenText().toInt() == -1 && m_tok.restIsBlank()) {
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        next();
        return true;
    }
    return false;
}

void QMugenSyntaxProcessor::readWord(const QString &pattern)
{
    if (valueMissing())
        return;
    const QString word = tokenText().toLower();
    if (m_token.type == TokIdentifier && matches(pattern, word)) {
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Value));
        next();
        return;
    }
    QTextCharFormat error;
    addErrorAtToken(error, tr("Unknown parameter value '%1'").arg(word));
    if (m_token.type == TokIdentifier) {
        mark(m_token.start, m_token.length, error);
        next();
    } else {
        expect(TokIdentifier);
    }
}

void QMugenSyntaxProcessor::readOptWord(const QString &pattern)
{
    // A word that does not match is no error: it stays in place and is read as the start of the
    // expression that follows.
    if (m_token.type == TokIdentifier && matches(pattern, tokenText().toLower())) {
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Value));
        next();
    }
}

void QMugenSyntaxProcessor::checkValue(const QMugenTypeInfo &info)
{
    const QMugenValueType type = info.type;
    // For these types a letter may stand directly before a number. With digits kept out of
    // identifiers "s5" is read as the word "s" and the number 5, which suits readOptWord followed
    // by an expression.
    const bool split = type == TypeStrExp || type == TypeStrExp2 || type == TypeStrExp2Nil;
    if (m_token.type == TokEqual) {
        // The first token of the value is read by the expect below.
        m_tok.digitsInIdentifiers = !split;
    }
    if (!expect(TokEqual))
        return;
    // Noted after the equals sign, so that the start is the value's first token and diagnostics
    // added earlier are not counted with those of the value.
    m_valueDiagnostics = m_lineDiagnostics.size();
    m_valueStart = m_token.start;
    // An empty value is reported once, as such; a value pattern may allow it.
    if (m_token.type == TokEnd && (type < TypeValue || (type == TypeValue && !matches(info.pattern, QString())))) {
        valueMissing();
        return;
    }
    readValueType(info);
}

void QMugenSyntaxProcessor::readValueType(const QMugenTypeInfo &info)
{
    const auto exp = [this]() { readExpression(); };
    // Unlike separator, this accepts a missing comma in silence; once a comma is there, the value
    // after it is read and checked.
    const auto optional = [this](auto read) {
        if (m_token.type != TokComma)
            return false;
        next();
        read();
        return true;
    };
    // count values, each after the first behind a comma; a missing comma
    // ends the list (separator reports it).
    const auto series = [this](auto read, int count) {
        // With a count of 3 and the text "1, 2", two values are read; the second call of separator
        // then finds no comma, reports against 3 and ends the loop.
        read();
        for (int i = 1; i < count && separator(count); ++i)
            read();
    };
    switch (info.type) {
    case TypeInt:
        readInt();
        break;
    case TypeInt2:
    case TypeInt3:
        series([this]() { readInt(); }, info.type == TypeInt2 ? 2 : 3);
        break;
    case TypeIntN: {
        readInt();
        // Here the pattern holds a number, namely how many more integers may follow the first.
        // Text that is no number converts to 0, so just the first is read.
        const int most = info.pattern.toInt();
        for (int n = 0; m_token.type == TokComma && n < most; ++n) {
            next();
            readInt();
        }
        break;
    }
    case TypeIntFloat3:
        readInt();
        for (int n = 0; n < 3; ++n) {
            // The 4 is the whole list, one integer and three numbers, not the count still to come.
            if (!separator(4))
                break;
            readNum();
        }
        break;
    case TypeIntFloat3Opt:
        readInt();
        for (int n = 0; n < 3; ++n) {
            if (!optional([this]() { readNum(); }))
                break;
        }
        break;
    case TypeFloat:
        readNum();
        break;
    case TypeFloat2:
    case TypeFloat3:
        series([this]() { readNum(); }, info.type == TypeFloat2 ? 2 : 3);
        break;
    case TypeFloat2Opt:
        readNum();
        optional([this]() { readNum(); });
        break;
    case TypeExp:
        exp();
        break;
    case TypeExp2:
    case TypeExp3:
    case TypeExp4:
        series(exp, info.type == TypeExp2 ? 2 : info.type == TypeExp3 ? 3 : 4);
        break;
    case TypeExp2Value:
        exp();
        if (separator(3)) {
            exp();
            if (separator(3))
                readWord(info.pattern);
        }
        break;
    case TypeExpN:
        exp();
        while (m_token.type == TokComma) {
            next();
            exp();
        }
        break;
    case TypeExp2Opt:
        exp();
        optional(exp);
        break;
    case TypeExp3Nil: {
        if (readNil())
            break;
        // Noted before the expression is read, since that moves the token on. A value that begins
        // with -1 does not need the second and third expressions, so no missing values are
        // reported for it.
        const bool minusOne = m_token.type == TokInteger && tokenText().toInt() == -1;
        exp();
        if (minusOne)
            break;
        if (separator(3)) {
            exp();
            if (separator(3))
                exp();
        }
        break;
    }
    case TypeString:
        expect(TokString, QSyntaxFormats::String);
        break;
    case TypeStrExp:
        readOptWord(info.pattern);
        exp();
        break;
    case TypeStrExp2:
        readOptWord(info.pattern);
        exp();
        if (separator(2))
            exp();
        break;
    case TypeStrExp2Nil: {
        if (readNil())
            break;
        // This has to look at the token before the optional word and the expression are read; a
        // value starting with -1 then needs no second expression.
        const bool minusOne = m_token.type == TokInteger && tokenText().toInt() == -1;
        readOptWord(info.pattern);
        exp();
        if (minusOne)
            break;
        if (separator(2))
            exp();
        break;
    }
    case TypeExpStr:
        exp();
        optional([this, &info]() { readWord(info.pattern); });
        break;
    case TypeExpStrExp2:
        // Two expressions and an optional word, as in a bind position with
        // its body part.
        exp();
        if (separator(2)) {
            exp();
            optional([this, &info]() { readWord(info.pattern); });
        }
        break;
    case TypeValue: {
        const int start = m_token.start;
        int end = start;
        QString joined;
        while (m_token.type != TokEnd) {
            // The tokens are joined in lower case without the blanks between them, so "S , NA"
            // becomes "s,na" and the pattern need not allow for spacing. The mark still covers the
            // text as typed, from the first token to the last.
            joined += m_token.type == TokComma ? QStringLiteral(",") : tokenText().toLower();
            end = m_token.end();
            next();
        }
        if (matches(info.pattern, joined)) {
            mark(start, end - start, baseFormat(QSyntaxFormats::Value));
        } else {
            QTextCharFormat error;
            addError(error, tr("Unknown parameter value '%1'").arg(joined), start, end - start);
            mark(start, end - start, error);
        }
        break;
    }
    case TypeNone:
        skipLine();
        break;
    default:
        break;
    }
}
