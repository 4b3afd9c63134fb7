#include "engine/qtbinding.h"

#include "qtobjects/qluaconnect.h"
#include "qtobjects/qluanoloop.h"
#include "qtfiles/qtfilebinding.h"
#include "qtobjects/qtobjectbinding.h"
#include "qtwidgets/inputbinding.h"
#include "qtwidgets/qtwidgetbinding.h"
#include "qtvalues/datetime.h"
#include "qtvalues/geometry.h"
#include "qtvalues/image.h"
#include "qtvalues/paintvalues.h"
#include "qtvalues/painter.h"
#include "qtvalues/regexp.h"
#include "util/qutil.h"
#include "values/qvariantwrapper.h"

#include "core/quserprompt.h"

#include <luabind/class_info.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/luabind.hpp>
#include <lua.hpp>

namespace {

// luabind raises for a name a class table lacks; scripts test for constants
// that a class may not have (`if Project.LoopStart then`), as they can on
// instances: a missing name reads as nil.
int lenientClassIndex(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    if (lua_pcall(L, lua_gettop(L) - 1, 1, 0) != LUA_OK) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

// All classes share one metatable: wrapping it once serves every class
// registered into the state, before or after.
void makeClassTablesLenient(lua_State *L, const char *anyClass)
{
    lua_getglobal(L, anyClass);
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__index");
        if (lua_isfunction(L, -1)) {
            lua_pushcclosure(L, &lenientClassIndex, 1);
            lua_setfield(L, -2, "__index");
        } else {
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// luabind finds Base.__init (a Lua class's call of its bound base's
// constructor) in the class's default table, where only constructors it
// made itself go: the hand-written ones are copied there.
void exposeConstructor(lua_State *L, const char *className)
{
    lua_getglobal(L, className);
    auto *crep = static_cast<luabind::detail::class_rep *>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!crep)
        return;
    crep->get_table(L);
    lua_getfield(L, -1, "__init");
    crep->get_default_table(L);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__init");
    lua_pop(L, 3);
}

} // namespace

void openQtBinding(lua_State *L)
{
    // A script's operation asks nothing where Qt runs its handler inside a
    // deletion or a paint: no box may run its event loop there.
    QUserPrompt::setLoopGate(&QLuaNoLoop::reason);
    luabind::bind_class_info(L);
    openQtObjects(L);
    // Each class after its base; the widget classes join between the events
    // and the values.
    luabind::module(L)[
        bindObject(),
        bindEvents(),
        bindWidget(),
        bindFrame(),
        bindDialog(),
        bindGroupBox(),
        bindAbstractScrollArea(),
        bindLabel(),
        bindLineEdit(),
        bindTextEdit(),
        bindPlainTextEdit(),
        bindWizardPage(),
        bindWizard(),
        bindProgressBar(),
        bindProgressDialog(),
        bindLayout(),
        bindLayouts(),
        bindButtons(),
        bindComboBox(),
        bindAbstractSpinBox(),
        bindIntEdit(),
        bindFloatEdit(),
        bindAbstractSlider(),
        bindSlider(),
        bindScrollBar(),
        bindListWidgetItem(),
        bindListWidget(),
        bindTreeWidgetItem(),
        bindTreeWidget(),
        bindTableWidgetItem(),
        bindTableWidget(),
        bindTableWidgetSelectionRange(),
        bindPoint(),
        bindLine(),
        bindRect(),
        bindSize(),
        bindMargins(),
        bindColor(),
        bindBrush(),
        bindPen(),
        bindFont(),
        bindTimer(),
        bindPainter(),
        bindImage(),
        bindDate(),
        bindTime(),
        bindDateTime(),
        bindRegExp(),
        bindDirectory(),
        bindFileInfo(),
        bindFile(),
        bindTemporaryFile(),
        bindUtil(),
        bindVariantWrapper(),
        bindGlobals()
    ];
    for (const char *name : {"Object", "Event", "Timer", "Widget", "AbstractButton", "Layout", "ListWidgetItem",
                             "TreeWidgetItem", "TableWidgetItem"})
        exposeConstructor(L, name);
    for (const char *name : {"ComboBox", "IntEdit", "FloatEdit", "Slider"})
        exposeConstructor(L, name);
    makeClassTablesLenient(L, "Point");
}
