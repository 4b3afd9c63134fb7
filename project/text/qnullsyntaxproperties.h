#ifndef QNULLSYNTAXPROPERTIES_H
#define QNULLSYNTAXPROPERTIES_H

#include "text/qsyntaxproperties.h"

// The model's stand-in for a language table that no library has installed:
// it reads its file only to report a broken one, and keeps nothing.
class QNullSyntaxProperties : public QSyntaxProperties
{
public:
    QNullSyntaxProperties();
};

#endif // QNULLSYNTAXPROPERTIES_H
