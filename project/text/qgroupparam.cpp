/*
 * Recognises 'name = value' lines and writes them back. A ParamRegBase is matched against a line
 * one token at a time: stage 0 wants the name, stage 1 the equals sign, and the later stages
 * whatever its value kind allows. sameKind tells whether an existing element can still stand for
 * such a line. setValueText goes the other way and builds the line from the stored name and a new
 * value, keeping the comment at its end.
 */
#include "text/qgroupparam.h"

#include "text/qparamgroup.h"
#include "text/qtokenizer.h"

QTextElementType QGroupParam::type() const
{
    return Parameter;
}

QTextElementSubType QGroupParam::subType() const
{
    return valueKind;
}

// The comment that ends a line (from its ';' outside double quotes, with the
// blanks before it), so that rewriting a value does not delete the author's note.
static QString trailingComment(const QString &line)
{
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(';') && !quoted) {
            int start = i;
            while (start > 0 && (line.at(start - 1) == QLatin1Char(' ') || line.at(start - 1) == QLatin1Char('\t')))
                --start;
            return line.mid(start);
        }
    }
    return QString();
}

void QGroupParam::setValueText(const QString &text)
{
    QString comment;
    if (firstBlock.isValid()) {
        comment = trailingComment(firstBlock.text());
        // A comment written directly against the value gets a blank in front: "x = 1;note" set to
        // 2 becomes "x = 2 ;note". One that brings its own blanks keeps them unchanged.
        if (!comment.isEmpty() && !comment.at(0).isSpace())
            comment.prepend(QLatin1Char(' '));
    }
    setLineText(m_name + QStringLiteral(" = ") + text + comment, false);
}

void QGroupParam::resetParam()
{
    // Leave the group's list before the pointer is dropped. A released element goes back to a pool
    // and may be reused, so an entry left behind would show up as a parameter of the wrong group.
    if (group)
        group->params.removeAll(this);
    group = nullptr;
}

ParamRegBase::ParamRegBase(const QString &paramName, QGroupParamID paramId,
                           QTextElementSubType kind)
    : name(paramName.toLower())
    , id(paramId)
    , valueKind(kind)
{
    if (!name.isEmpty()) {
        const QChar first = name.at(0).toUpper();
        if (first >= QLatin1Char('0') && first <= QLatin1Char('9')) {
            descriptor = 2;
        } else {
            // The upper-case first character goes above the low byte, which is 6: "sprite" gives
            // 'S' = 83, so 83 * 256 + 6 = 21254. A character beyond 255 leaves 0 in its place.
            const uint c = first.unicode() < 256 ? first.unicode() : 0;
            descriptor = (c << 8) | 6;
        }
    }
}

QTextElementType ParamRegBase::type() const
{
    return Parameter;
}

QTextElementSubType ParamRegBase::subType() const
{
    return valueKind;
}

bool ParamRegBase::sameKind(const QTextElement *element) const
{
    if (!QTextElementReg::sameKind(element))
        return false;
    auto *param = qobject_cast<const QGroupParam *>(element);
    // Both names are in lower case already, so a plain comparison is enough.
    return param && param->id == id && param->name() == name;
}

quint32 ParamRegBase::firstCharTest() const
{
    return descriptor;
}

namespace {

// The comment and end tokens of a line carry the code of a line end.
constexpr int CodeEnd = QTokenizer::LineEnd;
constexpr int CodeIdentifier = QTokenizer::Identifier;
constexpr int CodeInteger = QTokenizer::Integer;
constexpr int CodeReal = QTokenizer::Real;
constexpr int CodeString = QTokenizer::String;
constexpr int CodeEquals = QTokenizer::Equal;
constexpr int CodeComma = QTokenizer::Comma;

bool isNumber(int code)
{
    return code == CodeInteger || code == CodeReal;
}

// Integers or numbers separated by commas; the end token may follow any
// element, also a trailing comma.
bool matchList(int stage, int code, bool firstIntegerOnly)
{
    // Stages 0 and 1 were the name and "=", so values fall on even stages and commas on odd ones:
    // "p = 1, 2.5" passes as integer, comma, real, end. Stage 2 is tested before the end token is
    // allowed, so a list without a first value does not match. firstIntegerOnly restricts this
    // stage alone.
    if (stage == 2)
        return firstIntegerOnly ? code == CodeInteger : isNumber(code);
    if (code == CodeEnd)
        return true;
    if (stage % 2 == 1)
        return code == CodeComma;
    return isNumber(code);
}

} // namespace

bool ParamRegBase::match(int stage, const QElementToken &token)
{
    if (stage == 0)
        return token.code == CodeIdentifier
            && token.text.compare(name, Qt::CaseInsensitive) == 0;
    if (stage == 1)
        return token.code == CodeEquals;
    const int code = token.code;
    // The single-value kinds take one token at stage 2 and then nothing but the end, so "a = 1 2"
    // is no ValueInteger line, while "a = 1 ; note" is, because a comment token carries the end
    // code.
    switch (valueKind) {
    case QTextElementSubType::ValueString:
        return stage == 2 ? code == CodeString : code == CodeEnd;
    case QTextElementSubType::ValueIdentifier:
        return stage == 2 ? code == CodeIdentifier : code == CodeEnd;
    case QTextElementSubType::ValueInteger:
        return stage == 2 ? code == CodeInteger : code == CodeEnd;
    case QTextElementSubType::ValueIntegerList:
        return matchList(stage, code, true);
    case QTextElementSubType::ValueNumber:
        return stage == 2 ? isNumber(code) : code == CodeEnd;
    case QTextElementSubType::ValueNumberList:
        return matchList(stage, code, false);
    default:
        // Files, versions and commands take whatever follows "=", even nothing.
        return true;
    }
}
