#ifndef QFILEPARAM_H
#define QFILEPARAM_H

#include "text/qstringparam.h"

// 'name = file name': the value is the raw text of the line from the first
// token after "=" to the end of the last one, so blanks and slashes inside
// the name belong to it. The name is read with text().
class QFileParam : public QStringParam
{
    Q_OBJECT
public:
    QFileParam();

    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    static ObjectPool<QFileParam> &pool();
};

#endif // QFILEPARAM_H
