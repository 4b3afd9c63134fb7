#ifndef QSNIPFIELD_H
#define QSNIPFIELD_H

#include <QString>

// One input field of a code snippet: its placeholder name (after "@"), its
// label, and how it is written as a "field" element.
class QSnipField
{
public:
    virtual ~QSnipField() = default;
    // The "type" attribute.
    virtual QString type() const = 0;
    // Further attributes, written after the type; empty for none.
    virtual QString attributes() const = 0;

    QString name;
    QString title;
};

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

// Text escaped for an XML attribute value (with quotes) or element content.
QString xmlEscaped(const QString &text, bool attribute);

#endif // QSNIPFIELD_H
