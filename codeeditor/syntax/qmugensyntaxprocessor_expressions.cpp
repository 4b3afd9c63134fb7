/*
 * Reads the expressions of engine-language lines by recursive descent, colouring operands and
 * recording errors as it goes, without computing a value or building a tree. Control runs from
 * readLogical() down through one method per operator level, loosest first, to readPrimary(), which
 * reads an operand and goes back up to readLogical() for nested text. Names go to readTrigger(),
 * which looks them up and lets the entry's type decide what must follow. The methods share m_token
 * as one token of lookahead: each starts on the first token it should read and leaves the first
 * one it does not take. m_depth, m_tooDeep and m_redirected carry the state that crosses levels.
 */
#include "syntax/qmugensyntaxprocessor.h"

#include "syntax/qmugenblockstate.h"
#include "syntax/qmugensyntaxprocessor_p.h"
#include "syntax/qmugensyntaxproperties.h"
#include "text/qsyntaxformats.h"

using namespace QMugenBlockState;
using QMugenSyntaxText::matches;

// Expressions ------------------------------------------------------------------

void QMugenSyntaxProcessor::readExpression()
{
    // Restores the flag it found: an index expression inside a trigger name
    // must not turn the rest of the outer expression back to signed numbers.
    const bool outer = m_tok.minusIsOperator;
    m_tok.minusIsOperator = true;
    readLogical();
    m_tok.minusIsOperator = outer;
}

// Each true result must be paired with one --m_depth by the caller; on false the count is already
// restored. Both readLogical() and readPrimary() enter, so from depth zero a plain number reaches
// 2 and each pair of parentheses adds 2: 127 pairs reach 256 and pass, a 128th is reported.
bool QMugenSyntaxProcessor::enterNesting()
{
    // Once set, the flag makes the callers still unwinding give up silently, so one nesting error
    // is recorded rather than one per level.
    if (m_tooDeep)
        return false;
    if (++m_depth <= MaxExpressionDepth)
        return true;
    --m_depth;
    QTextCharFormat error;
    addErrorAtToken(error, tr("Expression nested too deeply"));
    mark(m_token.start, m_token.length, error);
    m_tooDeep = true;
    skipLine();
    return false;
}

// The three operators share one level and are taken in a flat loop, since only the form is checked
// and precedence between them would change nothing in the result.
void QMugenSyntaxProcessor::readLogical()
{
    if (!enterNesting())
        return;
    readBitwise();
    while (m_token.type == TokPipePipe || m_token.type == TokAmpAmp || m_token.type == TokCaretCaret) {
        next();
        readBitwise();
    }
    --m_depth;
}

void QMugenSyntaxProcessor::readBitwise()
{
    // No operator level takes a colon, so in "var(0) := 5" readEquality() stops there and the
    // assignment is picked up here. The loop also takes chains such as "var(0) := var(1) := 2",
    // and running it after every operand covers an assignment to the right of "|", "&" or "^".
    const auto assignments = [this]() {
        while (m_token.type == TokColon) {
            next();
            expect(TokEqual);
            readEquality();
        }
    };
    readEquality();
    assignments();
    while (m_token.type == TokPipe || m_token.type == TokAmp || m_token.type == TokCaret) {
        next();
        readEquality();
        assignments();
    }
}

// Called with m_token on the opening "[", which has a meaning only right after "=" or "!=". An
// interval opening with "(" arrives through readPrimary() instead, because it looks like a
// grouping until its comma.
void QMugenSyntaxProcessor::readInterval()
{
    next();
    readRelational();
    expect(TokComma);
    readRelational();
    // Either bracket may close, whichever opened, as an end of the range can be exclusive: "[1,5)"
    // is as valid as "[1,5]".
    if (m_token.type == TokRightBracket || m_token.type == TokRightParen)
        next();
    else
        expect(TokRightBracket);
}

void QMugenSyntaxProcessor::readEquality()
{
    readRelational();
    while (m_token.type == TokEqual || m_token.type == TokBangEqual) {
        next();
        if (m_token.type == TokLeftBracket)
            readInterval();
        else
            readRelational();
    }
}

void QMugenSyntaxProcessor::readRelational()
{
    readAdditive();
    while (m_token.type == TokLess || m_token.type == TokLessEqual || m_token.type == TokGreater
           || m_token.type == TokGreaterEqual) {
        next();
        readAdditive();
    }
}

void QMugenSyntaxProcessor::readAdditive()
{
    readMultiplicative();
    while (m_token.type == TokPlus || m_token.type == TokMinus) {
        next();
        readMultiplicative();
    }
}

void QMugenSyntaxProcessor::readMultiplicative()
{
    readPower();
    while (m_token.type == TokStar || m_token.type == TokSlash || m_token.type == TokPercent) {
        next();
        readPower();
    }
}

void QMugenSyntaxProcessor::readPower()
{
    readPrimary();
    while (m_token.type == TokStarStar) {
        next();
        readPrimary();
    }
}

void QMugenSyntaxProcessor::readPrimary()
{
    if (!enterNesting())
        return;
    // Only a trigger right after a redirection's comma is redirected.
    if (m_token.type != TokIdentifier)
        m_redirected = false;
    switch (m_token.type) {
    case TokInteger:
    case TokFloat:
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        next();
        break;
    case TokString:
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::String));
        next();
        break;
    case TokMinus:
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
        next();
        // A second minus is left for readAdditive(), which takes it as a subtraction, so a run of
        // signs is read in a loop and does not deepen the nesting.
        if (m_token.type != TokMinus)
            readPrimary();
        break;
    case TokBang:
        next();
        // Takes the whole rest of the logical chain: in "!a && b" the "&&" is consumed here, not
        // by the caller's loop.
        readLogical();
        break;
    case TokLeftParen:
        next();
        readLogical();
        // The comma tells an interval from a grouping: "(1 + 2)" ends at its parenthesis, while
        // "(1,5]" goes on to a second bound and accepts either closing bracket.
        if (m_token.type == TokComma) {
            next();
            readLogical();
            if (m_token.type == TokRightBracket || m_token.type == TokRightParen)
                next();
            else
                expect(TokRightBracket);
        } else {
            expect(TokRightParen);
        }
        break;
    default: {
        // Copied before next() moves the tokenizer on, as the messages below still need the word.
        const QString word = tokenText();
        const QString lower = word.toLower();
        // Negative means the word is no redirection, 0 that it takes no argument, 1 that an
        // argument in parentheses may follow, and above 1 that it must.
        const int argument = m_properties && m_token.type == TokIdentifier ? m_properties->redirection(lower) : -1;
        if (argument < 0) {
            readTrigger(word, lower);
            break;
        }
        mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Trigger));
        next();
        if (argument > 0 && m_token.type == TokLeftParen) {
            next();
            readLogical();
            expect(TokRightParen);
        } else if (argument > 1) {
            QTextCharFormat error;
            addErrorAtToken(error, tr("'%1' needs the player's ID in parentheses").arg(word));
        }
        expect(TokComma);
        m_redirected = true;
        readLogical();
        // Reading a name or any other operand clears the flag already, but a nesting error can
        // return before that, and the flag must not reach a later trigger.
        m_redirected = false;
        break;
    }
    }
    --m_depth;
}

void QMugenSyntaxProcessor::readTrigger(const QString &word, const QString &lowerWord)
{
    // Taken and cleared at once, so that triggers inside this one's index or arguments do not
    // count as redirected.
    const bool redirected = m_redirected;
    m_redirected = false;
    const int start = m_token.start;
    int end = m_token.end();
    // An operand that is not there, or no name, has been reported as such.
    if (!expect(TokIdentifier))
        return;
    static const QMap<QString, QMugenTypeInfo> none;
    // May move end past the name when an index belongs to it, so the marks and messages below
    // cover the index too.
    const QMugenTypeInfo *entry =
        findEntry(m_properties ? m_properties->triggers() : none, word, lowerWord, &end, nullptr);
    if (!entry) {
        QTextCharFormat error;
        addError(error, tr("Unknown trigger '%1'").arg(word), start, end - start);
        mark(start, end - start, error);
        return;
    }
    QTextCharFormat format;
    // Both version limits are inclusive: with minVersion 2 and deprecatedVersion 4, version 1 gets
    // the error, 2 and 3 the plain colour, and 4 onwards the deprecation. The order matters as
    // well, since a trigger the version lacks is not also reported for its redirection.
    if (version() < entry->minVersion) {
        addError(format, tr("Trigger invalid for the M.U.G.E.N. version of the current project"), start, end - start);
    } else if (redirected && !entry->redirectable) {
        addError(format, tr("'%1' belongs to no player and cannot be redirected").arg(word), start, end - start);
    } else {
        format = baseFormat(QSyntaxFormats::Trigger);
        if (!entry->deprecated.isEmpty() && entry->deprecatedVersion <= version())
            addDeprecation(format, tr("Trigger deprecated in the M.U.G.E.N %1").arg(entry->deprecated), start,
                           end - start);
    }
    mark(start, end - start, format);
    // Runs even after a version or redirection error, so that the arguments are consumed and not
    // mistaken for stray text by the caller.
    checkTriggerArguments(*entry, lowerWord);
}

void QMugenSyntaxProcessor::readOperator()
{
    // No comparison is there at this point, so expecting "<" cannot succeed and serves to report
    // the missing operator.
    if (!skipComparison())
        expect(TokLess);
}

bool QMugenSyntaxProcessor::skipComparison()
{
    switch (m_token.type) {
    case TokEqual:
    case TokBangEqual:
    case TokLess:
    case TokLessEqual:
    case TokGreater:
    case TokGreaterEqual:
        next();
        return true;
    default:
        return false;
    }
}

// Starts on the token after the name and its index. Comparisons that belong to a trigger are read
// here rather than by readEquality() or readRelational(), because forms such as "= 3, -1" continue
// past a comma those levels would leave behind. Types not listed take nothing.
void QMugenSyntaxProcessor::checkTriggerArguments(const QMugenTypeInfo &entry, const QString &lowerName)
{
    switch (entry.type) {
    case TypeExp:
    case TypeExp2:
    case TypeExp3: {
        const int n = entry.type == TypeExp ? 1 : entry.type == TypeExp2 ? 2 : 3;
        expect(TokLeftParen);
        readLogical();
        for (int i = 1; i < n; ++i) {
            expect(TokComma);
            readLogical();
        }
        expect(TokRightParen);
        break;
    }
    case TypeNilExp:
    case TypeExpOpt:
        if (m_token.type == TokLeftParen) {
            next();
            readLogical();
            expect(TokRightParen);
        }
        break;
    case TypeOpInt:
        expect(TokEqual);
        expectNumber(TokInteger);
        // The engine takes "=" when the second operator is left out
        // (AnimElem = 3, -1), as it does for the projectile triggers.
        if (m_token.type == TokComma) {
            next();
            skipComparison();
            expectNumber(TokInteger);
        }
        break;
    case TypeOpInt2:
        readOperator();
        expectNumber(TokInteger);
        // Unlike the neighbouring types, the second number is required here and may have no
        // operator of its own.
        expect(TokComma);
        expectNumber(TokInteger);
        break;
    case TypeOp2Int2:
        readOperator();
        expectNumber(TokInteger);
        if (m_token.type == TokComma) {
            next();
            skipComparison();
            expectNumber(TokInteger);
        }
        break;
    case TypeOpStr:
        if (m_token.type == TokEqual || m_token.type == TokBangEqual)
            next();
        else
            expect(TokLess);
        expect(TokString, QSyntaxFormats::String);
        break;
    case TypeValueEq:
        if (m_token.type == TokEqual || m_token.type == TokBangEqual)
            next();
        else
            expect(TokEqual);
        readTriggerValue(entry);
        break;
    case TypeValue:
        readTriggerValue(entry);
        break;
    case TypeConst:
        readConstant(lowerName);
        break;
    default:
        break;
    }
}

void QMugenSyntaxProcessor::readTriggerValue(const QMugenTypeInfo &entry)
{
    if (m_token.type != TokIdentifier) {
        QTextCharFormat error;
        addErrorAtToken(error, tr("Unknown value"));
        mark(m_token.start, m_token.length, error);
        return;
    }
    QString value = tokenText();
    const int start = m_token.start;
    int end = m_token.end();
    next();
    // Only patterns that contain a comma may take a list; for other values the comma belongs to
    // the surrounding text, such as the next argument of a function.
    if (entry.pattern.contains(QLatin1Char(',')) && m_properties) {
        while (m_token.type == TokComma) {
            // Looks past the comma without consuming it: when a trigger name or no word follows,
            // the comma must stay for the caller.
            const QString word = m_tok.peekIdentifier();
            if (word.isEmpty() || m_properties->triggers().contains(word))
                break;
            // Joined without spaces whatever the line has: "S, NA" starting at column 10 gives
            // "S,NA", while end becomes 15 so that the mark covers all five characters.
            value += QLatin1Char(',') + word;
            next();
            end = m_token.end();
            next();
        }
    }
    QTextCharFormat format;
    if (matches(entry.pattern, value.toLower()))
        format = baseFormat(QSyntaxFormats::Value);
    else
        addError(format, tr("Unknown value"), start, end - start);
    mark(start, end - start, format);
}

void QMugenSyntaxProcessor::readConstant(const QString &lowerName)
{
    if (!m_properties)
        return;
    const auto group = m_properties->consts().constFind(lowerName);
    // A trigger without a group of constants leaves its parentheses unread.
    if (group == m_properties->consts().constEnd())
        return;
    expect(TokLeftParen);
    if (m_token.type != TokIdentifier) {
        expect(TokIdentifier);
        expect(TokRightParen);
        return;
    }
    QTextCharFormat format;
    // The group is searched in lower case, so its keys must be lower case for a name to be found.
    if (group->contains(tokenText().toLower()))
        format = baseFormat(QSyntaxFormats::Const);
    else
        addErrorAtToken(format, tr("Unknown constant '%1'").arg(tokenText()));
    mark(m_token.start, m_token.length, format);
    next();
    expect(TokRightParen);
}
