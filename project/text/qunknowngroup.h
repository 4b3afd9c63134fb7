#ifndef QUNKNOWNGROUP_H
#define QUNKNOWNGROUP_H

#include "core/objectpool.h"
#include "text/qgroupheader.h"
#include "text/qtextelementreg.h"

// A "[...]" line that no other recogniser claims.
class QUnknownGroup : public QGroupHeader
{
    Q_OBJECT
public:
    QTextElementType type() const override;
    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    static ObjectPool<QUnknownGroup> &pool();
};

class UnknownGrpReg : public QTextElementReg
{
public:
    QTextElementType type() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    bool acceptsRestFrom(int stage) const override;
    QTextElement *create() override;
};

#endif // QUNKNOWNGROUP_H
