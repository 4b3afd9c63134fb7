#include "qtvalues/qtbinding.h"

#include "qtvalues/geometry.h"
#include "qtvalues/image.h"
#include "qtvalues/paintvalues.h"
#include "qtvalues/painter.h"
#include "util/qutil.h"
#include "values/qvariantwrapper.h"

#include <luabind/class_info.hpp>
#include <luabind/luabind.hpp>

void openQtBinding(lua_State *L)
{
    luabind::bind_class_info(L);
    luabind::module(L)[
        bindPoint(),
        bindLine(),
        bindRect(),
        bindSize(),
        bindMargins(),
        bindColor(),
        bindBrush(),
        bindPen(),
        bindFont(),
        bindImage(),
        bindPainter(),
        bindUtil(),
        bindVariantWrapper()
    ];
}
