#ifndef QCOMBOSNIPFIELD_H
#define QCOMBOSNIPFIELD_H

#include "snippets/qsnipfield.h"

// A choice among values, each shown by its title; both comma-separated.
class QComboSnipField : public QSnipField
{
public:
    QComboSnipField(const QString &values, const QString &titles) : m_values(values), m_titles(titles) {}
    QString type() const override { return QStringLiteral("items"); }
    QString attributes() const override;

private:
    QString m_values;
    QString m_titles;
};

#endif // QCOMBOSNIPFIELD_H
