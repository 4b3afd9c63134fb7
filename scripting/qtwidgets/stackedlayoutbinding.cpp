/*
 * Exposes QStackedLayout to Lua as "StackedLayout". Pages come in as items of a table or through
 * addWidget and insertWidget; on each path the widget passes through intoLayout, joins the stack,
 * and is then handed over so that its Lua value stops owning it. Named keys of a table are applied
 * through stackedMap, which bindStackedLayout fills.
 */
#include "qtwidgets/layoutbindingparts.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QCoreApplication>
#include <QStackedLayout>

namespace {

const char currentChangedSignature[] = "currentChanged(int)";
const char widgetRemovedSignature[] = "widgetRemoved(int)";

QLuaPropertyMap &stackedMap()
{
    static QLuaPropertyMap map;
    return map;
}

void fillStacked(QStackedLayout *stack, const luabind::object &table)
{
    // applyPropertyMaps ignores a value that is not a table, but the walk over the items below
    // needs a real one.
    if (luabind::type(table) != LUA_TTABLE)
        return;
    applyPropertyMaps({{&stackedMap(), stack}}, table);
    lua_State *L = table.interpreter();
    layoutbinding::Guarded guard(L);
    layoutbinding::forEachItem(table, [&](int, const luabind::object &value) {
        // Items that are not widgets are passed over. The hand-over comes after addWidget, so if
        // adding throws, the Lua value still owns the widget.
        if (QWidget *widget = layoutbinding::asWidget(value)) {
            stack->addWidget(layoutbinding::intoLayout(*stack, widget));
            handOverToLayout(stack, value);
        }
    });
}
void initStacked(const luabind::argument &self)
{
    adoptQObject(self, new QStackedLayout);
}
void initStackedParent(const luabind::argument &self, QWidget *parent)
{
    // Has to outlive the construction and the adoption, hence the named local.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QStackedLayout(parent));
}
void initStackedInLayout(const luabind::argument &self, QLayout *parent)
{
    // Tested before anything is made. A null parent gives a null cast and so passes this test.
    if (qobject_cast<QStackedLayout *>(parent))
        throw QLuaArgumentError(QCoreApplication::translate("QLuaLayout", "a stacked layout holds widgets only"));
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QStackedLayout(parent));
}
void initStackedTable(const luabind::argument &self, const luabind::object &table)
{
    // Adopted before it is filled, so an error from a key or an item does not leak the layout.
    auto *stack = new QStackedLayout;
    adoptQObject(self, stack);
    fillStacked(stack, table);
}
luabind::object applyStackedTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *stack = luabind::object_cast<QStackedLayout *>(value))
        fillStacked(stack, table);
    return value;
}
// Returns the page's index, or -1 without touching the stack when there is no widget.
int stackAddWidget(QStackedLayout &s, QWidget *w, lua_State *L)
{
    if (!w)
        return -1;
    layoutbinding::Guarded guard(L);
    const int index = s.addWidget(layoutbinding::intoLayout(s, w));
    handOverWidget(&s, w, L);
    return index;
}
// The result can differ from the index asked for: Qt appends when the index is negative or past
// the end, so inserting at 9 into a stack of two pages returns 2.
int stackInsertWidget(QStackedLayout &s, int index, QWidget *w, lua_State *L)
{
    if (!w)
        return -1;
    layoutbinding::Guarded guard(L);
    const int at = s.insertWidget(index, layoutbinding::intoLayout(s, w));
    handOverWidget(&s, w, L);
    return at;
}
void stackSetCurrentIndex(QStackedLayout &s, int i, lua_State *L)
{
    layoutbinding::Guarded guard(L);
    s.setCurrentIndex(i);
}
// Also the setter of the "currentWidget" property, where assigning null leaves the current page as
// it is.
void stackSetCurrentWidget(QStackedLayout &s, QWidget *w, lua_State *L)
{
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    s.setCurrentWidget(w);
}
QWidget *stackWidget(const QStackedLayout &s, int i) { return s.widget(i); }
int stackCurrentIndex(const QStackedLayout &s) { return s.currentIndex(); }
void setStackCurrentIndex(QStackedLayout &s, int i) { s.setCurrentIndex(i); }
int stackMode(const QStackedLayout &s) { return int(s.stackingMode()); }
// Accepts StackOne (0) or StackAll (1).
void setStackMode(QStackedLayout &s, double v) { s.setStackingMode(luaEnum(v, QStackedLayout::StackOne, QStackedLayout::StackAll, "stacking mode")); }
QWidget *stackCurrentWidget(const QStackedLayout &s) { return s.currentWidget(); }

} // namespace

luabind::scope layoutbinding::bindStackedLayout()
{
    using luabind::class_;

    // "count" and "currentWidget" are properties of the class only and not in stackedMap, so a
    // table cannot set them; the keys a table can use are the four registered below.
    class_<QStackedLayout, QLayout> stacked("StackedLayout");
    stacked.def("__init", &initStacked)
        .def("__init", &initStackedParent)
        .def("__init", &initStackedInLayout)
        .def("__init", &initStackedTable)
        .def("__call", &applyStackedTable)
        .def("addWidget", &stackAddWidget)
        .def("insertWidget", &stackInsertWidget)
        .def("setCurrentIndex", &stackSetCurrentIndex)
        .def("setCurrentWidget", &stackSetCurrentWidget)
        .def("widget", &stackWidget)
        .property("count", &layoutbinding::layoutCount)
        .property("currentWidget", &stackCurrentWidget, &stackSetCurrentWidget);
    luaTableProperty(stacked, stackedMap(), "currentIndex", &stackCurrentIndex, &setStackCurrentIndex);
    luaTableProperty(stacked, stackedMap(), "stackingMode", &stackMode, &setStackMode);
    luaSignalProperty<QStackedLayout, currentChangedSignature>(stacked, &stackedMap(), "currentChanged");
    luaSignalProperty<QStackedLayout, widgetRemovedSignature>(stacked, &stackedMap(), "widgetRemoved");
    return stacked;
}
