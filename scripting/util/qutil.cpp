#include "util/qutil.h"

#include "values/qluavalues.h"

#include <luabind/class.hpp>

luabind::scope bindUtil()
{
    return luabind::class_<QUtil>("Util");
}
