#include "text/qsyntaxproperties.h"

QSyntaxProperties::~QSyntaxProperties() = default;
