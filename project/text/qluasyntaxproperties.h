#ifndef QLUASYNTAXPROPERTIES_H
#define QLUASYNTAXPROPERTIES_H

#include "text/qsyntaxproperties.h"

// Least Lua table (reads its file, keeps nothing); the full language support replaces it.
class QLuaSyntaxProperties : public QSyntaxProperties
{
public:
    QLuaSyntaxProperties();
    // A missing file leaves the table empty (false); a malformed one shows the XML error.
    bool load(const QString &path) override;
};

#endif // QLUASYNTAXPROPERTIES_H
