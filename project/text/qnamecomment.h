#ifndef QNAMECOMMENT_H
#define QNAMECOMMENT_H

#include "core/objectpool.h"
#include "text/qtextelement.h"
#include "text/qtextelementreg.h"

class QGroupHeader;

// A comment line (';...') directly above a group header, whose text names
// the group.
class QNameComment : public QTextElement
{
    Q_OBJECT
public:
    QTextElementType type() const override;
    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    QString name() const { return m_name; }
    // Sets the name the element holds; the text of the line is not touched.
    void setName(const QString &name) { m_name = name; }

    static ObjectPool<QNameComment> &pool();

    // The group this comment names; kept by the structural pass.
    QGroupHeader *group = nullptr;

private:
    QString m_name;
};

// Recognises a line that holds nothing but a comment and stands above a
// group header.
class NameCmmReg : public QTextElementReg
{
public:
    QTextElementType type() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    QTextElement *create() override;
};

#endif // QNAMECOMMENT_H
