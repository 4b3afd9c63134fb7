#include "values/qvariantwrapper.h"

#include <luabind/class.hpp>

luabind::scope bindVariantWrapper()
{
    return luabind::class_<QVariant_wrapper>("Variant_wrapper").def(luabind::constructor<>());
}
