#ifndef QVERSIONPARAM_H
#define QVERSIONPARAM_H

#include "text/qgroupparam.h"

// 'name = major.minor': the engine version value, major in bits 24 to 31 and
// minor in bits 16 to 23 (1.0 = 0x01000000, 1.1 = 0x01010000); 0 when the
// value is no such version.
class QVersionParam : public QGroupParam
{
    Q_OBJECT
public:
    QVersionParam();

    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;
    QVariant value() const override;

    static ObjectPool<QVersionParam> &pool();

    quint32 version = 0;
};

#endif // QVERSIONPARAM_H
