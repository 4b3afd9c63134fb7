#ifndef QREGULARSNIPFIELD_H
#define QREGULARSNIPFIELD_H

#include "snippets/qsnipfield.h"

// A text, integer or decimal field (or whatever type a loaded file named).
class QRegularSnipField : public QSnipField
{
public:
    explicit QRegularSnipField(const QString &type) : m_type(type) {}
    QString type() const override { return m_type; }
    QString attributes() const override { return QString(); }

private:
    QString m_type;
};

#endif // QREGULARSNIPFIELD_H
