/*
 * Holds the destructor's one definition, defaulted outside the class body.
 */
#include "qsyntaxproperties.h"

QSyntaxProperties::~QSyntaxProperties() = default;
