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

// Text escaped for an XML attribute value (with quotes) or element content.
QString xmlEscaped(const QString &text, bool attribute);

#endif // QSNIPFIELD_H
