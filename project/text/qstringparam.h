#ifndef QSTRINGPARAM_H
#define QSTRINGPARAM_H

#include "text/qgroupparam.h"

// 'name = "text"': a quoted string.
class QStringParam : public QGroupParam
{
    Q_OBJECT
public:
    QStringParam();

    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;
    QVariant value() const override;

    QString text() const { return m_text; }
    // Stores s and writes the line as name = "s".
    void setText(const QString &s);

    static ObjectPool<QStringParam> &pool();

protected:
    // Clears the text and the group; subclasses call it from release().
    void resetString();

    QString m_text;
};

#endif // QSTRINGPARAM_H
