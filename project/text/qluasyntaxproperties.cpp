#include "text/qluasyntaxproperties.h"

QLuaSyntaxProperties::QLuaSyntaxProperties() = default;
