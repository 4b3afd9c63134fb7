/*
 * Reads one line of a section whose parameter names are a closed set, token by token, marking good
 * parts with a format and reporting the first thing that does not fit. The state is the current
 * token and the line's diagnostics; next() and expect() drive the reading. Most readers run in the
 * same order: the name and its equals sign, a check for a blank value, then the value in the form
 * that name calls for. Animation lines have no such name and are told apart by their first token
 * instead.
 */
#include "syntax/qmugensyntaxprocessor.h"

#include "syntax/qmugenblockstate.h"
#include "syntax/qmugensyntaxprocessor_p.h"
#include "syntax/qmugensyntaxproperties.h"
#include "text/qsyntaxformats.h"

using namespace QMugenBlockState;
using QMugenSyntaxText::inList;
using QMugenSyntaxText::matches;

// Sections with a fixed vocabulary -------------------------------------------------

bool QMugenSyntaxProcessor::readNamedLine(const char *const *names, const QString &error)
{
    // One mistake, one message: what follows a wrong name is not read.
    if (m_token.type != TokIdentifier) {
        expect(TokIdentifier);
        skipLine();
        return false;
    }
    if (!inList(tokenText(), names)) {
        QTextCharFormat format;
        addErrorAtToken(format, error);
        mark(m_token.start, m_token.length, format);
        skipLine();
        return false;
    }
    expect(TokIdentifier, QSyntaxFormats::Keyword);
    return expect(TokEqual);
}

// Tells whether the line ends where its value should start. Call it after the equals sign has been
// read, which is why callers put it second in an || after the name check. With no value token to
// point at, the error covers the line from its start up to the end token.
bool QMugenSyntaxProcessor::valueMissing()
{
    if (m_token.type != TokEnd)
        return false;
    QTextCharFormat error;
    addError(error, tr("Missing value"), m_lineStart, m_token.start - m_lineStart);
    mark(m_lineStart, m_token.start - m_lineStart, error);
    return true;
}

void QMugenSyntaxProcessor::readRemap()
{
    static const char *const names[] = {"x", "y", "z", "a", "b", "c", "s", nullptr};
    // A blank value switches the button off.
    if (!readNamedLine(names, tr("Unknown 'Remap' parameter")) || m_token.type == TokEnd)
        return;
    // A token that is no identifier at all also goes to expect(), which handles the wrong type;
    // the branch below is left with identifiers missing from the list. Targets are the same names
    // as the buttons on the left side.
    if (m_token.type != TokIdentifier || inList(tokenText(), names)) {
        expect(TokIdentifier, QSyntaxFormats::Value);
    } else {
        QTextCharFormat format;
        addErrorAtToken(format, tr("Unknown 'Remap' value"));
        mark(m_token.start, m_token.length, format);
    }
}

void QMugenSyntaxProcessor::readDefaults()
{
    static const char *const names[] = {"command.time", "command.buffer.time", nullptr};
    if (!readNamedLine(names, tr("Unknown 'Defaults' parameter")) || valueMissing())
        return;
    expect(TokInteger, QSyntaxFormats::Number);
}

void QMugenSyntaxProcessor::readCommand()
{
    static const char *const names[] = {"name", "command", "time", "buffer.time", nullptr};
    // Taken before readNamedLine(), which moves past the name token.
    const QString name = tokenText().toLower();
    if (!readNamedLine(names, tr("Unknown 'Command' parameter")) || valueMissing())
        return;
    // Each entry of names needs a branch here: a name added to the table alone would be accepted
    // and its value left unread.
    if (name == QLatin1String("name")) {
        expect(TokString, QSyntaxFormats::String);
    } else if (name == QLatin1String("command")) {
        checkCommandKeys(QSyntaxFormats::Value);
        // Each element is checked by itself. A bad one is consumed up to its comma, so the
        // elements after it still get their own check and marks.
        while (m_token.type == TokComma) {
            next();
            checkCommandKeys(QSyntaxFormats::Value);
        }
    } else if (name == QLatin1String("time") || name == QLatin1String("buffer.time")) {
        expect(TokInteger, QSyntaxFormats::Number);
    }
}

// Checks one element of a command, up to the next comma or the end of the line, and marks it as a
// whole: in the given format or as one error. Accepted are the prefixes / > ~ $ in any order, each
// at most once, then keys joined by plus signs. The tokens ~ 30 $ D pass with one key, a + b with
// two; a + fails because a key is still owed, and ~ ~ D because the prefix repeats.
bool QMugenSyntaxProcessor::checkCommandKeys(int format)
{
    static const char *const directions[] = {"U", "D", "B", "F", "UB", "UF", "DB", "DF"};
    const int start = m_token.start;
    int lastEnd = start;
    bool slash = false, greater = false, tilde = false, dollar = false;
    int keys = 0;
    bool plusPending = false;
    bool bad = false;
    // Keeps the end of the last token taken, so that an error mark stops there and leaves out
    // blanks before the comma.
    const auto consume = [this, &lastEnd]() {
        lastEnd = m_token.end();
        next();
    };
    for (;;) {
        const QMugenTokenType t = m_token.type;
        // Prefixes count only before the first key; after a plus sign an identifier must follow.
        if (keys == 0 && !plusPending) {
            bool *seen = t == TokSlash ? &slash : t == TokGreater ? &greater : t == TokTilde ? &tilde
                                                                  : t == TokDollar ? &dollar : nullptr;
            if (seen) {
                if (*seen)
                    break;
                *seen = true;
                consume();
                // A number may follow the tilde directly and belongs to it.
                if (t == TokTilde && m_token.type == TokInteger)
                    consume();
                continue;
            }
        }
        if (t != TokIdentifier || (keys > 0 && !plusPending))
            break;
        // The dollar prefix holds for every key of the element, so $ D + a is rejected at a. The
        // comparison is case-sensitive: d is not a direction.
        if (dollar) {
            bool known = false;
            for (const char *direction : directions)
                known = known || tokenText() == QLatin1String(direction);
            if (!known) {
                bad = true;
                break;
            }
        }
        ++keys;
        plusPending = false;
        consume();
        if (m_token.type == TokPlus) {
            consume();
            plusPending = true;
        }
    }
    if (keys > 0 && !plusPending && !bad && (m_token.type == TokComma || m_token.type == TokEnd)) {
        mark(start, m_token.start - start, baseFormat(format));
        return true;
    }
    // Stops in front of the comma, which the loop in readCommand() needs to go on. An empty
    // element consumes nothing and gives an error of length zero.
    while (m_token.type != TokComma && m_token.type != TokEnd)
        consume();
    QTextCharFormat error;
    addError(error, tr("Unknown command key"), start, lastEnd - start);
    mark(start, lastEnd - start, error);
    return false;
}

// Accepts a single letter out of letters, in either case: with "scalu", S passes and st does not.
// The letters must be given in lower case, as the word is lowered before the lookup. The %1 in
// error is filled in here with the word as typed.
void QMugenSyntaxProcessor::readStateDefWord(const char *letters, const QString &error)
{
    const QString word = tokenText();
    const bool known = word.size() == 1 && QLatin1String(letters).contains(word.at(0).toLower());
    if (m_token.type != TokIdentifier || known) {
        expect(TokIdentifier, QSyntaxFormats::Value);
        return;
    }
    QTextCharFormat format;
    addErrorAtToken(format, error.arg(word));
    mark(m_token.start, m_token.length, format);
    next();
}

void QMugenSyntaxProcessor::readStateDef()
{
    static const char *const expressions[] = {"anim", "ctrl", "poweradd", "juggle", "facep2", "hitdefpersist",
                                              "movehitpersist", "hitcountpersist", "sprpriority", nullptr};
    // The name check is written out here instead of using readNamedLine(), since the message
    // quotes the unknown name.
    if (m_token.type != TokIdentifier) {
        expect(TokIdentifier);
        skipLine();
        return;
    }
    const QString name = tokenText().toLower();
    // The four names spelled out have value forms of their own below; those in expressions share
    // the final branch, which reads one expression.
    const bool known = name == QLatin1String("type") || name == QLatin1String("movetype")
        || name == QLatin1String("physics") || name == QLatin1String("velset") || inList(name, expressions);
    if (!known) {
        QTextCharFormat format;
        addErrorAtToken(format, tr("Unknown 'StateDef' parameter '%1'").arg(tokenText()));
        mark(m_token.start, m_token.length, format);
        skipLine();
        return;
    }
    expect(TokIdentifier, QSyntaxFormats::Keyword);
    if (!expect(TokEqual) || valueMissing())
        return;
    if (name == QLatin1String("type")) {
        readStateDefWord("scalu", tr("Unknown 'StateDef type' value '%1'"));
    } else if (name == QLatin1String("movetype")) {
        readStateDefWord("aihu", tr("Unknown 'StateDef movetype' value '%1'"));
    } else if (name == QLatin1String("physics")) {
        readStateDefWord("scanu", tr("Unknown 'StateDef physics' value '%1'"));
    } else if (name == QLatin1String("velset")) {
        readExpression();
        expect(TokComma);
        readExpression();
    } else {
        readExpression();
    }
}

void QMugenSyntaxProcessor::readQuotes()
{
    QTextCharFormat format;
    // The pattern must match the whole word: victory7 and victory10 pass, victory100 does not.
    if (m_token.type == TokIdentifier && matches(QStringLiteral("victory\\d{1,2}"), tokenText(), true))
        format = baseFormat(QSyntaxFormats::Keyword);
    else
        addErrorAtToken(format, tr("Unknown 'Quotes' parameter"));
    // An unknown name is recognised by the diagnostic just added, so the list has to be empty when
    // the line starts; finishLine() clears it after each line.
    if (m_token.type != TokIdentifier || !m_lineDiagnostics.isEmpty()) {
        mark(m_token.start, m_token.length, format);
        skipLine();
        return;
    }
    mark(m_token.start, m_token.length, format);
    next();
    if (!expect(TokEqual) || valueMissing())
        return;
    expect(TokString, QSyntaxFormats::String);
}

void QMugenSyntaxProcessor::readInfo()
{
    static const char *const names[] = {"name", "displayname", "author", "localcoord", "versiondate",
                                        "pal.defaults", "mugenversion", nullptr};
    const QString name = tokenText().toLower();
    if (!readNamedLine(names, tr("Unknown 'Info' parameter")) || valueMissing())
        return;
    const auto number = [this]() { expect(TokInteger, QSyntaxFormats::Number); };
    if (name == QLatin1String("name") || name == QLatin1String("displayname") || name == QLatin1String("author")) {
        expect(TokString, QSyntaxFormats::String);
    } else if (name == QLatin1String("localcoord")) {
        number();
        expect(TokComma);
        number();
    } else if (name == QLatin1String("versiondate") && m_token.type == TokFloat) {
        // A version number in place of a date.
        expect(TokFloat, QSyntaxFormats::Number);
    } else if (name == QLatin1String("versiondate")) {
        number();
        // Two more numbers, each after a comma or a slash: 4,14,2001 and 4/14/2001 both pass. For
        // any other token expect() is asked for the slash.
        for (int i = 0; i < 2; ++i) {
            if (m_token.type == TokComma)
                next();
            else
                expect(TokSlash);
            number();
        }
    } else if (name == QLatin1String("pal.defaults")) {
        number();
        while (m_token.type == TokComma) {
            next();
            number();
        }
    } else if (m_token.type == TokFloat) {
        expect(TokFloat, QSyntaxFormats::Number);
    } else {
        number();
        expect(TokComma);
        number();
        expect(TokComma);
        number();
    }
}

void QMugenSyntaxProcessor::readPaletteKeymap()
{
    static const char *const names[] = {"x", "y", "z", "a", "b", "c", "x2", "y2", "z2", "a2", "b2", "c2", nullptr};
    if (!readNamedLine(names, tr("Unknown 'Palette Keymap' parameter")) || valueMissing())
        return;
    expect(TokInteger, QSyntaxFormats::Number);
}

// Reads an animation line. One that starts with an integer is a frame: five integers, then up to
// five optional fields. Otherwise the first word decides what follows.
void QMugenSyntaxProcessor::readAction()
{
    const auto number = [this]() { return expect(TokInteger, QSyntaxFormats::Number); };
    if (m_token.type == TokInteger) {
        number();
        for (int i = 0; i < 4; ++i) {
            expect(TokComma);
            number();
        }
        // Field 0 is the flip, field 1 the transparency, fields 2 to 4 are numbers. A field may be
        // left empty: in "0,0,0,0,5,,A" the second comma of the pair is not consumed by field 0,
        // so field 1 starts with it and reads A. An unknown word is marked and passed over, so
        // later fields are still read; a token of the wrong type ends the loop.
        for (int field = 0; field < 5; ++field) {
            if (m_token.type != TokComma)
                break;
            next();
            if (field < 2 && m_token.type == TokIdentifier) {
                QTextCharFormat format;
                const QString word = tokenText().toLower();
                const bool known = field == 0
                    ? (word == QLatin1String("h") || word == QLatin1String("v") || word == QLatin1String("hv")
                       || word == QLatin1String("vh"))
                    : (word == QLatin1String("a") || word == QLatin1String("a1") || word == QLatin1String("s")
                       || matches(QStringLiteral("as\\d{1,3}d\\d{1,3}"), word, true));
                if (known)
                    format = baseFormat(QSyntaxFormats::Value);
                else
                    addErrorAtToken(format, field == 0 ? tr("Unknown flip type") : tr("Unknown transparency"));
                mark(m_token.start, m_token.length, format);
                next();
            } else if (field >= 2 && (m_token.type == TokInteger || m_token.type == TokFloat)) {
                mark(m_token.start, m_token.length, baseFormat(QSyntaxFormats::Number));
                next();
            } else if (m_token.type != TokComma) {
                break;
            }
        }
        return;
    }
    if (m_token.type != TokIdentifier)
        return;
    const QTextCharFormat keyword = baseFormat(QSyntaxFormats::Keyword);
    if (m_tok.textIs("clsn2default") || m_tok.textIs("clsn1default")) {
        mark(m_token.start, m_token.length, keyword);
        next();
        expect(TokColon);
        number();
    } else if (m_tok.textIs("clsn2") || m_tok.textIs("clsn1")) {
        mark(m_token.start, m_token.length, keyword);
        next();
        // Without a bracket this is the count form, such as "Clsn2: 2"; with one it is a single
        // box, such as "Clsn2[0] = 1, 2, 3, 4", whose first number is read before the loop and the
        // other three inside it.
        if (m_token.type != TokLeftBracket) {
            expect(TokColon);
            number();
            return;
        }
        next();
        number();
        expect(TokRightBracket);
        expect(TokEqual);
        number();
        for (int i = 0; i < 3; ++i) {
            expect(TokComma);
            number();
        }
    } else if (m_tok.textIs("loopstart")) {
        mark(m_token.start, m_token.length, keyword);
        next();
    } else if (m_tok.textIs("interpolate")) {
        mark(m_token.start, m_token.length, keyword);
        next();
        QTextCharFormat format;
        if (m_tok.textIs("offset") || m_tok.textIs("blend") || m_tok.textIs("scale") || m_tok.textIs("angle"))
            format = keyword;
        else
            addErrorAtToken(format, tr("Unknown interpolation"));
        mark(m_token.start, m_token.length, format);
        next();
    }
}
