/*
 * Matches a bracketed header of one or two words, token by token, and supplies pooled groups for
 * it. match() checks the token of each stage, acceptsRestFrom() tells when the remaining tokens no
 * longer matter, and create() takes a group from the pool to which release() returns it.
 */
#include "text/qsingletonparamgroup.h"

#include "text/qtokenizer.h"

QTextElementType QSingletonParamGroup::type() const
{
    return SingletonGroup;
}

QTextElementSubType QSingletonParamGroup::subType() const
{
    return groupKind;
}

void QSingletonParamGroup::release()
{
    // The pool may hand this object out again, so its group state is cleared first; create()
    // overwrites groupKind.
    resetParamGroup();
    pool().release(this);
}

void QSingletonParamGroup::readTokens(QList<QElementToken> &)
{
}

ObjectPool<QSingletonParamGroup> &QSingletonParamGroup::pool()
{
    return ObjectPool<QSingletonParamGroup>::instance();
}

SingletonGroupReg::SingletonGroupReg(const char *groupName, const char *second,
                                     QTextElementSubType kind)
    : name(groupName)
    , secondName(second ? QByteArray(second) : QByteArray())
    , groupKind(kind)
{
}

QTextElementType SingletonGroupReg::type() const
{
    return SingletonGroup;
}

QTextElementSubType SingletonGroupReg::subType() const
{
    return groupKind;
}

quint32 SingletonGroupReg::firstCharTest() const
{
    return 0x5B03;
}

namespace {

bool sameWord(const QElementToken &token, const QByteArray &word)
{
    return token.code == QTokenizer::Identifier
        && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

bool SingletonGroupReg::match(int stage, const QElementToken &token)
{
    switch (stage) {
    case 0:
        return token.code == QTokenizer::LeftBracket;
    case 1:
        return sameWord(token, name);
    case 2:
        // For '[Info]' this stage must be the closing bracket; a two-word name has its second word
        // here and the bracket at stage 3.
        return secondName.isNull() ? token.code == QTokenizer::RightBracket : sameWord(token, secondName);
    case 3:
        return secondName.isNull() || token.code == QTokenizer::RightBracket;
    default:
        return true;
    }
}

bool SingletonGroupReg::acceptsRestFrom(int stage) const
{
    // A one-word header is complete after stages 0 to 2, a two-word one after stage 3.
    return stage > 3 || (stage == 3 && secondName.isNull());
}

QTextElement *SingletonGroupReg::create()
{
    QSingletonParamGroup *group = QSingletonParamGroup::pool().acquire();
    group->groupKind = groupKind;
    return group;
}
