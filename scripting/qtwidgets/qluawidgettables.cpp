#include "qtwidgets/qluawidgettables.h"

#include <luabind/detail/object_rep.hpp>

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Deletes, with the layout it belongs to, the widgets handed to that layout
// that no widget took as children by then.
class QLuaLayoutKeeper : public QObject
{
public:
    explicit QLuaLayoutKeeper(QLayout *layout)
        : QObject(layout)
    {
    }
    ~QLuaLayoutKeeper() override
    {
        for (const QPointer<QWidget> &widget : std::as_const(m_widgets))
            if (widget && !widget->parent())
                luaDeleteObject(widget.data());
    }
    void keep(QWidget *widget)
    {
        if (!m_widgets.contains(widget))
            m_widgets.append(widget);
    }

private:
    QList<QPointer<QWidget>> m_widgets;
};

QLuaLayoutKeeper *keeperOf(QLayout *layout)
{
    for (QObject *child : layout->children())
        if (auto *keeper = dynamic_cast<QLuaLayoutKeeper *>(child))
            return keeper;
    return new QLuaLayoutKeeper(layout);
}

// Stops the Lua value at index owning its object.
void releaseLuaValue(lua_State *L, int index)
{
    if (luabind::detail::object_rep *rep = luabind::detail::get_instance(L, index))
        rep->release();
}

// Setting a line edit's text clears its modified flag, and a text edit's
// HTML replaces its document title: these go after the other keys
// (visibility and modality still last).
int keyPriority(const QString &lower)
{
    if (lower == QLatin1String("modified") || lower == QLatin1String("documenttitle"))
        return 900;
    return QLuaPropertyMap::priority(lower);
}

} // namespace

void applyPropertyMaps(std::initializer_list<QLuaMapTarget> targets, const luabind::object &table)
{
    QLuaPropertyMap::applyAll(targets, table, &keyPriority);
}

QLuaPropertyMap &widgetPropertyMap()
{
    static QLuaPropertyMap map;
    return map;
}

luabind::object selfObject(const luabind::argument &self)
{
    lua_State *L = self.interpreter();
    self.push(L);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

bool handOverToLayout(QLayout *layout, const luabind::object &value)
{
    if (!layout || luabind::type(value) != LUA_TUSERDATA)
        return false;
    lua_State *L = value.interpreter();
    value.push(L);
    QWidget *widget = nullptr;
    try {
        widget = luabind::object_cast_nothrow<QWidget *>(value).get_value_or(nullptr);
    } catch (const std::exception &) {
        widget = nullptr;
    }
    if (widget) {
        releaseLuaValue(L, -1);
        keeperOf(layout)->keep(widget);
    }
    lua_pop(L, 1);
    return widget != nullptr;
}

void handOverWidget(QLayout *layout, QWidget *widget, lua_State *L)
{
    if (!layout || !widget)
        return;
    if (qluaobjects_detail::pushKnown(L, widget)) {
        releaseLuaValue(L, -1);
        lua_pop(L, 1);
    }
    keeperOf(layout)->keep(widget);
}
