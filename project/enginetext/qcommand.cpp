/*
 * Gives a [Command] group access to its name and its key notation, neither of which this class
 * stores itself. The getters look up the parameter by its id at the time of the call, and setName
 * passes a cleaned name on to the naming comment or to the parameter. CmdReg recognises the header
 * line and draws the object from the same pool that release returns it to.
 */
#include "enginetext/qcommand.h"

#include "enginetext/qcommandparam.h"
#include "text/qstringparam.h"
#include "text/qtokenizer.h"

namespace {

// A name is written on one line, and the "name" value between double quotes:
// line breaks would add lines behind the analysis' back and a quote would end
// the string early, so neither may reach the text.
QString oneLine(const QString &name, bool dropQuotes)
{
    QString line;
    line.reserve(name.size());
    for (const QChar ch : name) {
        switch (ch.unicode()) {
        // Each break character becomes one space, so a carriage return followed by a line feed
        // leaves two. A dropped quote leaves nothing behind: a"b becomes ab.
        case u'\n':
        case u'\r':
        case 0x2028:
        case 0x2029:
            line += QLatin1Char(' ');
            break;
        case u'"':
            if (!dropQuotes)
                line += ch;
            break;
        default:
            line += ch;
        }
    }
    return line;
}

} // namespace

QTextElementType QCommand::type() const
{
    return Command;
}

QTextElementSubType QCommand::subType() const
{
    return QTextElementSubType::None;
}

void QCommand::release()
{
    // The reset comes first because the pool may hand the object out again once it has been
    // released.
    resetParamGroup();
    pool().release(this);
}

void QCommand::readTokens(QList<QElementToken> &)
{
}

QString QCommand::name(bool fromComment) const
{
    if (fromComment && nameComment)
        return QGroupHeader::name();
    return valueText(ParamName, QString());
}

void QCommand::setName(const QString &name, bool toComment)
{
    if (toComment) {
        QGroupHeader::setName(oneLine(name, false));
        return;
    }
    // The cast yields null both for a missing parameter and for one of another class, so a "name"
    // whose value is not a string is left as it is.
    auto *param = qobject_cast<QStringParam *>(findById(ParamName));
    if (param && param->valueKind == QTextElementSubType::ValueString)
        param->setText(oneLine(name, true));
}

QCommandParam *QCommand::commandParam() const
{
    return qobject_cast<QCommandParam *>(findById(ParamCommand));
}

QString QCommand::command() const
{
    const QCommandParam *param = commandParam();
    return param ? param->toString() : QString();
}

int QCommand::length() const
{
    const QCommandParam *param = commandParam();
    return param ? param->length() : 0;
}

ObjectPool<QCommand> &QCommand::pool()
{
    static ObjectPool<QCommand> p;
    return p;
}

QTextElementType CmdReg::type() const
{
    return Command;
}

quint32 CmdReg::firstCharTest() const
{
    return 0x5B03;
}

bool CmdReg::match(int stage, const QElementToken &token)
{
    switch (stage) {
    case 0:
        return token.code == QTokenizer::LeftBracket;
    case 1:
        return token.code == QTokenizer::Identifier
            && token.text.compare(QLatin1String("command"), Qt::CaseInsensitive) == 0;
    case 2:
        return token.code == QTokenizer::RightBracket;
    default:
        return true;
    }
}

QTextElement *CmdReg::create()
{
    return QCommand::pool().acquire();
}
