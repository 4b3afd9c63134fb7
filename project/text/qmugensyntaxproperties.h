#ifndef QMUGENSYNTAXPROPERTIES_H
#define QMUGENSYNTAXPROPERTIES_H

#include "text/qsyntaxproperties.h"

// Least engine-language table (reads its file, keeps nothing); the full language support replaces it.
class QMugenSyntaxProperties : public QSyntaxProperties
{
public:
    QMugenSyntaxProperties();
    // A missing file leaves the table empty (false); a malformed one shows the XML error.
    bool load(const QString &path) override;
};

#endif // QMUGENSYNTAXPROPERTIES_H
