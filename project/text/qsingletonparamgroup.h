#ifndef QSINGLETONPARAMGROUP_H
#define QSINGLETONPARAMGROUP_H

#include "core/objectpool.h"
#include "text/qparamgroup.h"
#include "text/qtextelementreg.h"

#include <QByteArray>

// A group of a fixed kind ([Info], [Files], [BGDef] ...), of which a
// document is expected to hold one.
class QSingletonParamGroup : public QParamGroup
{
    Q_OBJECT
public:
    QTextElementType type() const override;
    QTextElementSubType subType() const override;
    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    static ObjectPool<QSingletonParamGroup> &pool();

    QTextElementSubType groupKind = QTextElementSubType::None;
};

// Recognises '[name]' or '[name secondName]', ignoring case.
class SingletonGroupReg : public QTextElementReg
{
public:
    SingletonGroupReg(const char *name, const char *secondName, QTextElementSubType groupKind);

    QTextElementType type() const override;
    QTextElementSubType subType() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    bool acceptsRestFrom(int stage) const override;
    QTextElement *create() override;

    QByteArray name;
    QByteArray secondName; // null when the group has a one-word name
    QTextElementSubType groupKind;
};

#endif // QSINGLETONPARAMGROUP_H
