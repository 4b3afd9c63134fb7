#ifndef QINTNPARAM_H
#define QINTNPARAM_H

#include "text/qgroupparam.h"

// 'name = n1, n2, ...': up to ten integers.
class QIntNParam : public QGroupParam
{
    Q_OBJECT
public:
    static constexpr int MaxValues = 10;

    QIntNParam();

    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;
    // One number: an int; two: a QPoint; otherwise a list of count ints.
    QVariant value() const override;

    static ObjectPool<QIntNParam> &pool();

    int count = 0;
    int values[MaxValues] = {};
};

#endif // QINTNPARAM_H
