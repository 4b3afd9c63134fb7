/*
 * Pairs a pooled element that consumes no tokens with the type that matches and creates it.
 */
#include "qunknowngroup.h"

QTextElementType QUnknownGroup::type() const
{
    return UnknownGroup;
}

void QUnknownGroup::release()
{
    // Must precede the release: afterwards the object belongs to the pool that create() draws
    // from.
    resetHeader();
    pool().release(this);
}

void QUnknownGroup::readTokens(QList<QElementToken> &)
{
}

ObjectPool<QUnknownGroup> &QUnknownGroup::pool()
{
    static ObjectPool<QUnknownGroup> p;
    return p;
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
    // Only stage 0 checks the code; other stages accept any token.
    return stage != 0 || token.code == 31;
}

QTextElement *UnknownGrpReg::create()
{
    return QUnknownGroup::pool().acquire();
}
