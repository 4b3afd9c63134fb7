#ifndef QCOMMAND_H
#define QCOMMAND_H

#include "core/objectpool.h"
#include "text/qparamgroup.h"
#include "text/qtextelementreg.h"

class QCommandParam;

// One [Command] group of a command file, with its "name" and "command"
// parameters.
class QCommand : public QParamGroup
{
    Q_OBJECT
public:
    QTextElementType type() const override;
    QTextElementSubType subType() const override;
    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    // The text of the "name" parameter; with fromComment, the name of the
    // naming comment when the group has one.
    Q_INVOKABLE QString name(bool fromComment) const;
    // Rewrites the naming comment (toComment) or the "name" parameter; a
    // command without "name" line is left alone in the second case.
    Q_INVOKABLE void setName(const QString &name, bool toComment);
    // The notation of the "command" parameter; empty without one.
    Q_INVOKABLE QString command() const;
    // The weighted length of the "command" parameter; 0 without one.
    Q_INVOKABLE int length() const;

    QCommandParam *commandParam() const;

    static ObjectPool<QCommand> &pool();
};

// Recognises '[Command]' in any case, with anything after the "]".
class CmdReg : public QTextElementReg
{
public:
    QTextElementType type() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    QTextElement *create() override;
};

#endif // QCOMMAND_H
