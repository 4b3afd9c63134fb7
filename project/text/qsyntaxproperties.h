#ifndef QSYNTAXPROPERTIES_H
#define QSYNTAXPROPERTIES_H

#include <QString>

// The base of the language tables the syntax processors read.
class QSyntaxProperties
{
public:
    virtual ~QSyntaxProperties();
    // Fills the table from its file; false when the file could not be read.
    virtual bool load(const QString &path) = 0;
};

#endif // QSYNTAXPROPERTIES_H
