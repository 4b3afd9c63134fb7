#ifndef QLUASYNTAXPROPERTIES_H
#define QLUASYNTAXPROPERTIES_H

#include "text/qsyntaxproperties.h"

// Least Lua table (reads its file, keeps nothing); the full language support replaces it.
class QLuaSyntaxProperties : public QSyntaxProperties
{
public:
    QLuaSyntaxProperties();
};

#endif // QLUASYNTAXPROPERTIES_H
