#include "qtwidgets/qtwidgetbinding.h"

#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaobjecttree.h"
#include "qtwidgets/layoutbindingparts.h"
#include "qtwidgets/qluavirtual.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluacoordinate.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QWidget>

QLayout *layoutbinding::intoLayout(const QLayout &into, QLayout *added)
{
    // Qt's stacked layout deletes any item that is no widget as it takes it,
    // a layout in the middle of its own construction too.
    if (added && qobject_cast<const QStackedLayout *>(&into))
        throw QLuaArgumentError(QCoreApplication::translate("QLuaLayout", "a stacked layout holds widgets only"));
    for (const QObject *o = &into; added && o; o = o->parent()) {
        if (o == added)
            throw QLuaArgumentError(QCoreApplication::translate("QLuaLayout", "a layout cannot hold itself"));
    }
    luaAdmitChild(&into, added);
    return added;
}

namespace {

// Takes every item holding the widget being destroyed. Qt's removeWidget takes
// them first to last, and a stacked layout makes the next item current as it
// takes the current one: a widget held twice was raised and shown from its
// own destructor, which moved it in the children list its parent was deleting.
// The current item goes last, once no other item holds the widget.
void takeDestroyedWidget(QLayout *layout, const QWidget *widget)
{
    const QPointer<QLayout> alive(layout);
    auto *stacked = qobject_cast<QStackedLayout *>(layout);
    // A script's layout may take nothing: one round for each item at most.
    for (int rounds = layout->count(); alive && rounds > 0; --rounds) {
        const int current = stacked ? stacked->currentIndex() : -1;
        int at = -1;
        for (int i = layout->count() - 1; i >= 0; --i) {
            QLayoutItem *item = layout->itemAt(i);
            if (!item || item->widget() != widget)
                continue;
            at = i;
            if (i != current)
                break;
        }
        if (at < 0)
            return;
        // Taking runs the layout's signals, the script's handlers among them.
        delete layout->takeAt(at);
        if (alive)
            layout->invalidate();
    }
}

} // namespace

QWidget *layoutbinding::intoLayout(const QLayout &into, QWidget *added)
{
    luaAdmitChild(into.parentWidget(), added);
    // A layout that lays out no widget yet leaves the widget where it is,
    // and Qt tells such a layout nothing when the widget goes: its item
    // would keep the freed widget. It goes with the widget.
    if (added && !into.parentWidget()) {
        auto *layout = const_cast<QLayout *>(&into);
        QObject::connect(added, &QObject::destroyed, layout, [layout, added] { takeDestroyedWidget(layout, added); });
    }
    return added;
}

QLayout *layoutbinding::asLayout(const luabind::object &value)
{
    if (luabind::type(value) != LUA_TUSERDATA)
        return nullptr;
    try {
        return luabind::object_cast_nothrow<QLayout *>(value).get_value_or(nullptr);
    } catch (const std::exception &) {
        return nullptr;
    }
}

QWidget *layoutbinding::asWidget(const luabind::object &value)
{
    if (luabind::type(value) != LUA_TUSERDATA)
        return nullptr;
    try {
        return luabind::object_cast_nothrow<QWidget *>(value).get_value_or(nullptr);
    } catch (const std::exception &) {
        return nullptr;
    }
}

void layoutbinding::addWidgetTo(QLayout &layout, QWidget *widget, lua_State *L)
{
    if (!widget)
        return;
    layoutbinding::Guarded guard(L);
    layout.addWidget(layoutbinding::intoLayout(layout, widget));
    handOverWidget(&layout, widget, L);
}

int layoutbinding::layoutCount(const QLayout &l)
{
    return l.count();
}

namespace {

QLuaPropertyMap &layoutMap()
{
    static QLuaPropertyMap map;
    return map;
}

// Layout items that are no layouts (a widget's item, a spacer) are not
// QObjects: nothing tells a Lua value that Qt deleted one. Each item a Lua
// layout holds is recorded here with a serial number while it holds it; a Lua
// value of an item checks its serial on every use, so an item deleted, taken
// back by Qt or left behind by a gone layout raises "object no longer exists"
// (also when a new item was made at the same address since).
QHash<const QLayoutItem *, quint64> &liveLayoutItems()
{
    static QHash<const QLayoutItem *, quint64> items;
    return items;
}

quint64 markLayoutItemLive(const QLayoutItem *item)
{
    static quint64 lastSerial = 0;
    auto it = liveLayoutItems().find(item);
    if (it != liveLayoutItems().end())
        return it.value();
    return liveLayoutItems().insert(item, ++lastSerial).value();
}

void markLayoutItemGone(const QLayoutItem *item)
{
    liveLayoutItems().remove(item);
}

class QLuaLayoutItemHolder : public QLuaTrackedHolder
{
public:
    QLuaLayoutItemHolder(QLayoutItem *item, quint64 serial, luabind::detail::class_id dynamicId, void *dynamicPtr)
        : m_item(item)
        , m_serial(serial)
        , m_dynamic(dynamicId)
        , m_dynamicPtr(dynamicPtr)
    {
    }
    std::pair<void *, int> get(luabind::detail::cast_graph const &casts,
                               luabind::detail::class_id target) const override
    {
        if (liveLayoutItems().value(m_item) != m_serial)
            throw std::runtime_error("object no longer exists");
        return casts.cast(m_item, luabind::detail::registered_class<QLayoutItem>::id, target, m_dynamic,
                          m_dynamicPtr);
    }
    void release() override {}

private:
    QLayoutItem *m_item;
    quint64 m_serial;
    luabind::detail::class_id m_dynamic;
    void *m_dynamicPtr;
};

// Pushes an item a Lua layout holds: a layout as its guarded object, any
// other item as a value checked against its record.
void pushLayoutItem(lua_State *L, QLayoutItem *item)
{
    using namespace luabind::detail;
    if (!item) {
        lua_pushnil(L);
        return;
    }
    if (QLayout *layout = item->layout()) {
        pushQObject(L, layout);
        return;
    }
    const quint64 serial = markLayoutItemLive(item);
    const std::pair<class_id, void *> dynamic = get_dynamic_class(L, item);
    class_rep *cls = qluaobjects_detail::classFor(L, dynamic.first, registered_class<QLayoutItem>::id);
    object_rep *instance = push_new_instance(L, cls);
    luaPlaceHolder<QLuaLayoutItemHolder>(L, instance, item, serial, dynamic.first, dynamic.second);
}

// A layout a Lua class implements (Layout's bound members are functions,
// never properties, so that looking a method up never calls back here): Qt's questions go to its Lua methods.
// addItem, itemAt, takeAt, count and sizeHint are required (a missing one is
// the error "Attempt to call nonexistent function"); the others fall back on
// QLayout's answer when the class leaves them out. A failing method answers
// as QLayout would and its error is raised by the bound call that led there.
class QLuaLayout : public QLayout, public QLuaHeldLayoutItems
{
public:
    QLuaLayout(std::shared_ptr<QLuaStateToken> token, QWidget *parent)
        : QLayout(parent)
        , m_token(std::move(token))
    {
    }
    ~QLuaLayout() override
    {
        // Items Qt handed over and Lua never gave back are the layout's.
        for (QLayoutItem *item : std::as_const(m_items)) {
            markLayoutItemGone(item);
            delete item;
        }
    }

    void addItem(QLayoutItem *item) override
    {
        if (!item)
            return;
        m_items.append(item);
        markLayoutItemLive(item);
        call("addItem", [item](lua_State *L) { pushLayoutItem(L, item); }, 1, 0, nullptr);
    }
    QList<QLayoutItem *> heldItems() const override { return m_items; }
    // Qt walks the items by asking for the next until the answer is empty:
    // past the most a layout holds, it is empty without asking Lua.
    QLayoutItem *itemAt(int index) const override
    {
        if (index < 0 || index >= luaMostLayoutItems)
            return nullptr;
        QLayoutItem *item = itemFrom("itemAt", index);
        // Qt takes an item below count() for granted and uses it unchecked:
        // where the Lua answer was none or refused, an empty item stands in.
        if (!item && index >= 0 && index < m_lastCount)
            return &m_standIn;
        return item;
    }
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= luaMostLayoutItems)
            return nullptr;
        QLayoutItem *item = itemFrom("takeAt", index);
        if (item) {
            // Qt's from now on, and Qt may delete it at once.
            m_items.removeAll(item);
            markLayoutItemGone(item);
        }
        return item;
    }
    int indexOf(const QWidget *widget) const override
    {
        int result = -1;
        if (!call(
                "indexOf", [widget](lua_State *L) { pushQObject(L, const_cast<QWidget *>(widget)); }, 1, 1,
                [&](lua_State *L) { result = luaInt(L); }, true))
            return QLayout::indexOf(widget);
        return result;
    }
    // Qt walks as many items as count() says, one call into Lua each.
    int count() const override
    {
        int result = 0;
        call("count", nullptr, 0, 1, [&](lua_State *L) {
            if (lua_type(L, -1) != LUA_TNUMBER)
                throw std::runtime_error("a number was expected");
            const qint64 answer = luaNumberToInt64(lua_tonumber(L, -1));
            if (answer > luaMostLayoutItems)
                throw std::runtime_error(QStringLiteral("count() answered %1: a layout holds at most %2 items")
                                             .arg(answer)
                                             .arg(luaMostLayoutItems)
                                             .toStdString());
            result = int(qMax<qint64>(answer, 0));
        });
        m_lastCount = result;
        return result;
    }
    QSize sizeHint() const override
    {
        QSize result;
        call("sizeHint", nullptr, 0, 1, [&](lua_State *L) { result = luaSize(L); });
        return result;
    }
    QSize minimumSize() const override
    {
        QSize result;
        if (!call("minimumSize", nullptr, 0, 1, [&](lua_State *L) { result = luaSize(L); }, true))
            return QLayout::minimumSize();
        return result;
    }
    QSize maximumSize() const override
    {
        QSize result;
        if (!call("maximumSize", nullptr, 0, 1, [&](lua_State *L) { result = luaSize(L); }, true))
            return QLayout::maximumSize();
        return result;
    }
    Qt::Orientations expandingDirections() const override
    {
        int result = 0;
        if (!call("expandingDirections", nullptr, 0, 1, [&](lua_State *L) { result = luaInt(L); }, true))
            return QLayout::expandingDirections();
        return Qt::Orientations(result);
    }
    bool hasHeightForWidth() const override
    {
        bool result = false;
        call("hasHeightForWidth", nullptr, 0, 1, [&](lua_State *L) { result = luaBool(L); }, true);
        return result;
    }
    int heightForWidth(int width) const override
    {
        int result = -1;
        call("heightForWidth", [width](lua_State *L) { lua_pushinteger(L, width); }, 1, 1,
             [&](lua_State *L) { result = luaInt(L); }, true);
        return result;
    }
    void invalidate() override
    {
        QLayout::invalidate();
        call("invalidate", nullptr, 0, 0, nullptr, true);
    }
    // QLayout records the rectangle; a Lua class that wants to place its
    // items defines setGeometry(rect) too.
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        call("setGeometry", [rect](lua_State *L) { luabind::object(L, rect).push(L); }, 1, 0, nullptr, true);
    }

private:
    bool call(const char *name, const std::function<void(lua_State *)> &pushArgs, int nargs, int nresults,
              const std::function<void(lua_State *)> &read, bool optional = false) const
    {
        return callLuaVirtual(m_token, const_cast<QLuaLayout *>(this), name, pushArgs, nargs, nresults, read,
                              optional);
    }
    QLayoutItem *itemFrom(const char *name, int index) const
    {
        QLayoutItem *result = nullptr;
        call(name, [index](lua_State *L) { lua_pushinteger(L, index); }, 1, 1, [&](lua_State *L) {
            if (lua_isnil(L, -1))
                return;
            result = luabind::object_cast<QLayoutItem *>(luabind::object(luabind::from_stack(L, -1)));
            // Qt walks the items of a layout's items down to the bottom: the
            // layout itself, or one holding it, would be walked for ever.
            if (result == static_cast<const QLayoutItem *>(this) || holdsThis(result)) {
                result = nullptr;
                throw std::runtime_error("a layout cannot hold itself");
            }
            // Only an item Qt handed to this layout may come back.
            if (!m_items.contains(result)) {
                result = nullptr;
                throw std::runtime_error("the layout item does not belong to this layout");
            }
        });
        return result;
    }
    // Whether item is a layout this one lies in.
    bool holdsThis(const QLayoutItem *item) const
    {
        const QLayout *layout = item ? const_cast<QLayoutItem *>(item)->layout() : nullptr;
        if (!layout)
            return false;
        for (const QObject *o = parent(); o; o = o->parent()) {
            if (o == layout)
                return true;
        }
        return false;
    }
    static int luaInt(lua_State *L)
    {
        if (lua_type(L, -1) != LUA_TNUMBER)
            throw std::runtime_error("a number was expected");
        return int(luaNumberToInt64(lua_tonumber(L, -1)));
    }
    static bool luaBool(lua_State *L)
    {
        if (lua_type(L, -1) != LUA_TBOOLEAN)
            throw std::runtime_error("a boolean was expected");
        return lua_toboolean(L, -1) != 0;
    }
    static QSize luaSize(lua_State *L)
    {
        return luabind::object_cast<QSize>(luabind::object(luabind::from_stack(L, -1)));
    }

    std::shared_ptr<QLuaStateToken> m_token;
    mutable QList<QLayoutItem *> m_items;
    mutable int m_lastCount = 0;
    mutable QSpacerItem m_standIn{0, 0};
};

void initLayout(const luabind::argument &self)
{
    adoptQObject<QLayout>(self, new QLuaLayout(luaVirtualToken(self.interpreter()), nullptr));
}
void initLayoutParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject<QLayout>(self, new QLuaLayout(luaVirtualToken(self.interpreter()), parent));
}

// LayoutItem
QWidget *itemWidget(QLayoutItem &i) { return i.widget(); }
QLayout *itemLayout(QLayoutItem &i) { return i.layout(); }
QSize itemSizeHint(const QLayoutItem &i) { return i.sizeHint(); }
QSize itemMinimumSize(const QLayoutItem &i) { return i.minimumSize(); }
QSize itemMaximumSize(const QLayoutItem &i) { return i.maximumSize(); }
bool itemIsEmpty(const QLayoutItem &i) { return i.isEmpty(); }
QRect itemGeometry(const QLayoutItem &i) { return i.geometry(); }
void setItemGeometry(QLayoutItem &i, const QRect &r) { i.setGeometry(r); }

// Layout
luabind::object applyLayoutTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *layout = luabind::object_cast<QLayout *>(value))
        applyPropertyMaps({{&layoutMap(), layout}}, table);
    return value;
}
void setMargins4(QLayout &l, QLuaCoordinate left, QLuaCoordinate top, QLuaCoordinate right,
                 QLuaCoordinate bottom)
{
    l.setContentsMargins(left, top, right, bottom);
}
QMargins marginsOf(const QLayout &l) { return l.contentsMargins(); }
void setMarginsOf(QLayout &l, const QMargins &m) { l.setContentsMargins(m); }
void setMarginsFromTable(QLayout &l, const luabind::object &v)
{
    if (auto margins = luabind::object_cast_nothrow<QMargins>(v))
        l.setContentsMargins(*margins);
}
int spacingOf(const QLayout &l) { return l.spacing(); }
void setSpacingOf(QLayout &l, QLuaCoordinate v) { l.setSpacing(v); }
QRect layoutGeometry(const QLayout &l) { return l.geometry(); }
void setLayoutGeometry(QLayout &l, const QRect &r, lua_State *L)
{
    layoutbinding::Guarded guard(L);
    l.setGeometry(r);
}

// SpacerItem
void spacerChange2(QSpacerItem &s, QLuaCoordinate w, QLuaCoordinate h) { s.changeSize(w, h, QSizePolicy::Minimum, QSizePolicy::Minimum); }
void spacerChange3(QSpacerItem &s, QLuaCoordinate w, QLuaCoordinate h, double hp)
{
    s.changeSize(w, h, luaEnum(hp, QSizePolicy::Fixed, QSizePolicy::Ignored, "size policy"), QSizePolicy::Minimum);
}
void spacerChange4(QSpacerItem &s, QLuaCoordinate w, QLuaCoordinate h, double hp, double vp)
{
    s.changeSize(w, h, luaEnum(hp, QSizePolicy::Fixed, QSizePolicy::Ignored, "size policy"), luaEnum(vp, QSizePolicy::Fixed, QSizePolicy::Ignored, "size policy"));
}

} // namespace

luabind::scope bindLayouts()
{
    using luabind::class_;
    using luabind::constructor;

    class_<QSpacerItem, QLayoutItem> spacer("SpacerItem");
    spacer.def(constructor<QLuaCoordinate, QLuaCoordinate>())
        .def(constructor<QLuaCoordinate, QLuaCoordinate, QSizePolicy::Policy>())
        .def(constructor<QLuaCoordinate, QLuaCoordinate, QSizePolicy::Policy, QSizePolicy::Policy>())
        .def("changeSize", &spacerChange2)
        .def("changeSize", &spacerChange3)
        .def("changeSize", &spacerChange4);

    // In the order scripts have always found them: the families, then the spacer.
    luabind::scope all(layoutbinding::bindBoxLayouts());
    all, layoutbinding::bindGridLayout(), layoutbinding::bindFormLayout(), layoutbinding::bindStackedLayout();
    all, spacer;
    return all;
}

luabind::scope bindLayout()
{
    using luabind::class_;
    class_<QLayoutItem> item("LayoutItem");
    item.def("widget", &itemWidget)
        .def("layout", &itemLayout)
        .def("setGeometry", &setItemGeometry)
        .def("sizeHint", &itemSizeHint)
        .def("minimumSize", &itemMinimumSize)
        .def("maximumSize", &itemMaximumSize)
        .def("isEmpty", &itemIsEmpty)
        .def("geometry", &itemGeometry);

    class_<QLayout, luabind::bases<QObject, QLayoutItem>> cls("Layout");
    cls.def("__init", &initLayout)
        .def("__init", &initLayoutParent)
        .def("__call", &applyLayoutTable)
        .def("setContentsMargins", &setMargins4)
        .def("addWidget", &layoutbinding::addWidgetTo);
    cls.property("contentsMargins", &marginsOf, &setMarginsOf);
    layoutMap().add("contentsMargins", &setMarginsFromTable);
    luaTableProperty(cls, layoutMap(), "spacing", &spacingOf, &setSpacingOf);
    cls.property("geometry", &layoutGeometry, &setLayoutGeometry);
    luabind::scope all(item);
    all, cls;
    return all;
}
