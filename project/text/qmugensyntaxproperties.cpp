/*
 * Defines just the defaulted constructor; loading is left to QSyntaxProperties.
 */
#include "text/qmugensyntaxproperties.h"

QMugenSyntaxProperties::QMugenSyntaxProperties() = default;
