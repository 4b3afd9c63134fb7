#include "qtvalues/qtbinding.h"

#include "qtobjects/qluaconnect.h"
#include "qtobjects/qtobjectbinding.h"
#include "qtvalues/geometry.h"
#include "util/qutil.h"
#include "values/qvariantwrapper.h"

#include <luabind/class_info.hpp>
#include <luabind/luabind.hpp>

void openQtBinding(lua_State *L)
{
    luabind::bind_class_info(L);
    openQtObjects(L);
    // Each class after its base; the widget classes join between the events
    // and the values.
    luabind::module(L)[
        bindObject(),
        bindEvents(),
        bindPoint(),
        bindLine(),
        bindRect(),
        bindSize(),
        bindMargins(),
        bindTimer(),
        bindUtil(),
        bindVariantWrapper(),
        bindGlobals()
    ];
}
