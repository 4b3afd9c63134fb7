#include "text/qunknowngroup.h"

#include "text/qtokenizer.h"

QTextElementType QUnknownGroup::type() const
{
    return UnknownGroup;
}

void QUnknownGroup::release()
{
    resetHeader();
    pool().release(this);
}

void QUnknownGroup::readTokens(QList<QElementToken> &)
{
}

ObjectPool<QUnknownGroup> &QUnknownGroup::pool()
{
    return ObjectPool<QUnknownGroup>::instance();
}

QTextElementType UnknownGrpReg::type() const
{
    return UnknownGroup;
}

quint32 UnknownGrpReg::firstCharTest() const
{
    return 0x5B03;
}

bool UnknownGrpReg::match(int stage, const QElementToken &token)
{
    return stage != 0 || token.code == QTokenizer::LeftBracket;
}

bool UnknownGrpReg::acceptsRestFrom(int stage) const
{
    return stage > 0;
}

QTextElement *UnknownGrpReg::create()
{
    return QUnknownGroup::pool().acquire();
}
