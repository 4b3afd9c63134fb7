#ifndef QMUGENSYNTAXPROPERTIES_H
#define QMUGENSYNTAXPROPERTIES_H

#include "text/qsyntaxproperties.h"

// Least engine-language table (reads its file, keeps nothing); the full language support replaces it.
class QMugenSyntaxProperties : public QSyntaxProperties
{
public:
    QMugenSyntaxProperties();
};

#endif // QMUGENSYNTAXPROPERTIES_H
