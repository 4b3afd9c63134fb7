#ifndef QLUASYNTAXPROPERTIES_H
#define QLUASYNTAXPROPERTIES_H

#include "text/qsyntaxproperties.h"

#include <QStringList>

// The names the Lua highlighter colours beyond the reserved words, read from
// "syntax_lua.xml": every "function" and every "class" element's "name", at
// any depth, in file order, duplicates kept.
class QLuaSyntaxProperties : public QSyntaxProperties
{
public:
    QLuaSyntaxProperties();
    // False when the file is missing, unreadable or its first element is not
    // "syntax" (nothing read). Otherwise true, also after an XML error, which
    // is shown; the names read before the error stay. The lists are not
    // emptied first.
    bool load(const QString &path) override;

    QStringList functions;
    QStringList classes;
};

#endif // QLUASYNTAXPROPERTIES_H
