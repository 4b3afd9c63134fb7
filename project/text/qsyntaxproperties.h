#ifndef QSYNTAXPROPERTIES_H
#define QSYNTAXPROPERTIES_H

#include <QString>

class QXmlParser;

// The base of the language tables the syntax processors read, each from one
// XML file.
class QSyntaxProperties
{
public:
    virtual ~QSyntaxProperties();
    // Fills the table from its file. False when the file could not be opened
    // (the table stays empty) or is malformed (the XML error is shown).
    virtual bool load(const QString &path);

protected:
    // Reads the document from its start; the default reads past everything.
    // A table overrides it to keep what it needs.
    virtual void read(QXmlParser &parser);
};

#endif // QSYNTAXPROPERTIES_H
