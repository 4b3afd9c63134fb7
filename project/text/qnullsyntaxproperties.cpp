/*
 * Defines just the defaulted constructor; all behaviour comes from the base class.
 */
#include "text/qnullsyntaxproperties.h"

QNullSyntaxProperties::QNullSyntaxProperties() = default;
