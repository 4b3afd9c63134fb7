#include "qtwidgets/qtwidgetbinding.h"

#include "qtobjects/qluaobjects.h"
#include "qtwidgets/qluavirtual.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluacoordinate.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QWidget>

namespace {

const char currentChangedSignature[] = "currentChanged(int)";
const char widgetRemovedSignature[] = "widgetRemoved(int)";

QLuaPropertyMap &layoutMap()
{
    static QLuaPropertyMap map;
    return map;
}
QLuaPropertyMap &gridMap()
{
    static QLuaPropertyMap map;
    return map;
}
QLuaPropertyMap &formMap()
{
    static QLuaPropertyMap map;
    return map;
}
QLuaPropertyMap &stackedMap()
{
    static QLuaPropertyMap map;
    return map;
}

QLayout *asLayout(const luabind::object &value)
{
    if (luabind::type(value) != LUA_TUSERDATA)
        return nullptr;
    try {
        return luabind::object_cast_nothrow<QLayout *>(value).get_value_or(nullptr);
    } catch (const std::exception &) {
        return nullptr;
    }
}

QWidget *asWidget(const luabind::object &value)
{
    if (luabind::type(value) != LUA_TUSERDATA)
        return nullptr;
    try {
        return luabind::object_cast_nothrow<QWidget *>(value).get_value_or(nullptr);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// The items of a table are its array entries, 1 to its length, so that a
// table lays out alike in every run; named entries are keys, never items.
template <class Visit>
void forEachItem(const luabind::object &table, Visit visit)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    lua_State *L = table.interpreter();
    table.push(L);
    const int length = int(lua_rawlen(L, -1));
    lua_pop(L, 1);
    for (int i = 1; i <= length; ++i)
        visit(i, luabind::object(table[i]));
}

// Adding runs Qt's layout code, which may reach Lua layouts and filters.
struct Guarded
{
    explicit Guarded(lua_State *L)
        : guard(L)
    {
    }
    ~Guarded() noexcept(false)
    {
        if (std::uncaught_exceptions() == 0)
            guard.finish();
    }
    QLuaCallGuard guard;
};

void addWidgetTo(QLayout &layout, QWidget *widget, lua_State *L)
{
    if (!widget)
        return;
    Guarded guard(L);
    layout.addWidget(widget);
    handOverWidget(&layout, widget, L);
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

class QLuaLayoutItemHolder : public luabind::detail::instance_holder
{
public:
    QLuaLayoutItemHolder(QLayoutItem *item, quint64 serial, luabind::detail::class_id dynamicId, void *dynamicPtr)
        : instance_holder(false)
        , m_item(item)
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
    void *storage = instance->allocate(sizeof(QLuaLayoutItemHolder));
    instance->set_instance(new (storage) QLuaLayoutItemHolder(item, serial, dynamic.first, dynamic.second));
}

// A layout a Lua class implements (Layout's bound members are functions,
// never properties, so that looking a method up never calls back here): Qt's questions go to its Lua methods.
// addItem, itemAt, takeAt, count and sizeHint are required (a missing one is
// the error "Attempt to call nonexistent function"); the others fall back on
// QLayout's answer when the class leaves them out. A failing method answers
// as QLayout would and its error is raised by the bound call that led there.
class QLuaLayout : public QLayout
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
    QLayoutItem *itemAt(int index) const override
    {
        QLayoutItem *item = itemFrom("itemAt", index);
        // Qt takes an item below count() for granted and uses it unchecked:
        // where the Lua answer was none or refused, an empty item stands in.
        if (!item && index >= 0 && index < m_lastCount)
            return &m_standIn;
        return item;
    }
    QLayoutItem *takeAt(int index) override
    {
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
    int count() const override
    {
        int result = 0;
        call("count", nullptr, 0, 1, [&](lua_State *L) { result = luaInt(L); });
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
    Guarded guard(L);
    l.setGeometry(r);
}
int layoutCount(const QLayout &l) { return l.count(); }

// BoxLayout
void initBox(const luabind::argument &self)
{
    adoptQObject(self, new QBoxLayout(QBoxLayout::LeftToRight));
}
void initBoxDirection(const luabind::argument &self, int direction)
{
    adoptQObject(self, new QBoxLayout(QBoxLayout::Direction(direction)));
}
void initBoxDirectionParent(const luabind::argument &self, int direction, QWidget *parent)
{
    adoptQObject(self, new QBoxLayout(QBoxLayout::Direction(direction), parent));
}
void boxAddWidget(QBoxLayout &b, QWidget *w, lua_State *L)
{
    addWidgetTo(b, w, L);
}
void boxAddWidgetStretch(QBoxLayout &b, QWidget *w, int stretch, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    b.addWidget(w, stretch);
    handOverWidget(&b, w, L);
}
void boxAddWidgetStretchAlign(QBoxLayout &b, QWidget *w, int stretch, int alignment, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    b.addWidget(w, stretch, Qt::Alignment(alignment));
    handOverWidget(&b, w, L);
}
void boxAddLayout(QBoxLayout &b, QLayout *l) { if (l) b.addLayout(l); }
void boxAddLayoutStretch(QBoxLayout &b, QLayout *l, int stretch) { if (l) b.addLayout(l, stretch); }
void boxAddSpacing(QBoxLayout &b, QLuaCoordinate size) { b.addSpacing(size); }
void boxAddStretch(QBoxLayout &b) { b.addStretch(); }
void boxAddStretchOf(QBoxLayout &b, int stretch) { b.addStretch(stretch); }
void boxAddStrut(QBoxLayout &b, int size) { b.addStrut(size); }
int boxDirection(const QBoxLayout &b) { return int(b.direction()); }
void setBoxDirection(QBoxLayout &b, int v) { b.setDirection(QBoxLayout::Direction(v)); }
int boxStretch(const QBoxLayout &b, int index) { return b.stretch(index); }
void setBoxStretch(QBoxLayout &b, int index, int stretch) { b.setStretch(index, stretch); }

// "1,2," gives the first items stretch 1 and 2; a part that is no number
// takes no item.
void setLayoutStretchText(QBoxLayout &box, const QString &text)
{
    int index = 0;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok)
            continue;
        if (index < box.count())
            box.setStretch(index, value);
        ++index;
    }
}
QString layoutStretchText(const QBoxLayout &box)
{
    QString text;
    for (int i = 0; i < box.count(); ++i)
        text += QStringLiteral("%1,").arg(box.stretch(i));
    return text;
}

void fillBox(QBoxLayout *box, const luabind::object &table)
{
    lua_State *L = table.interpreter();
    Guarded guard(L);
    forEachItem(table, [&](int, const luabind::object &value) {
        if (QLayout *layout = asLayout(value)) {
            box->addLayout(layout, 0);
        } else if (luabind::type(value) == LUA_TSTRING) {
            setLayoutStretchText(*box, luabind::object_cast<QString>(value));
        } else if (QWidget *widget = asWidget(value)) {
            box->addWidget(widget, 0, Qt::Alignment());
            handOverToLayout(box, value);
        }
    });
}

template <class T>
void initBoxEmpty(const luabind::argument &self)
{
    adoptQObject(self, new T);
}
template <class T>
void initBoxTable(const luabind::argument &self, const luabind::object &table)
{
    auto *box = new T;
    adoptQObject(self, box);
    fillBox(box, table);
}
template <class T>
void initBoxParent(const luabind::argument &self, QWidget *parent)
{
    adoptQObject(self, new T(parent));
}
template <class T>
luabind::object applyBoxTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *box = luabind::object_cast<T *>(value))
        fillBox(box, table);
    return value;
}

// GridLayout
void fillGrid(QGridLayout *grid, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    applyPropertyMaps({{&gridMap(), grid}}, table);
    lua_State *L = table.interpreter();
    Guarded guard(L);
    forEachItem(table, [&](int rowKey, const luabind::object &row) {
        const int r = rowKey - 1;
        if (luabind::type(row) == LUA_TTABLE) {
            forEachItem(row, [&](int columnKey, const luabind::object &cell) {
                const int c = columnKey - 1;
                if (luabind::type(cell) == LUA_TNUMBER) {
                    grid->setColumnMinimumWidth(c, int(luabind::object_cast<double>(cell)));
                } else if (QLayout *layout = asLayout(cell)) {
                    grid->addLayout(layout, r, c, Qt::Alignment());
                } else if (QWidget *widget = asWidget(cell)) {
                    grid->addWidget(widget, r, c, Qt::Alignment());
                    handOverToLayout(grid, cell);
                }
            });
        } else if (luabind::type(row) == LUA_TNUMBER) {
            grid->setRowMinimumHeight(r, int(luabind::object_cast<double>(row)));
        }
    });
}
void initGrid(const luabind::argument &self)
{
    adoptQObject(self, new QGridLayout);
}
void initGridParent(const luabind::argument &self, QWidget *parent)
{
    adoptQObject(self, new QGridLayout(parent));
}
void initGridTable(const luabind::argument &self, const luabind::object &table)
{
    auto *grid = new QGridLayout;
    adoptQObject(self, grid);
    fillGrid(grid, table);
}
luabind::object applyGridTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *grid = luabind::object_cast<QGridLayout *>(value))
        fillGrid(grid, table);
    return value;
}
void gridAddWidget3(QGridLayout &g, QWidget *w, int r, int c, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    g.addWidget(w, r, c);
    handOverWidget(&g, w, L);
}
void gridAddWidget4(QGridLayout &g, QWidget *w, int r, int c, int a, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    g.addWidget(w, r, c, Qt::Alignment(a));
    handOverWidget(&g, w, L);
}
void gridAddWidget5(QGridLayout &g, QWidget *w, int r, int c, int rs, int cs, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    g.addWidget(w, r, c, rs, cs);
    handOverWidget(&g, w, L);
}
void gridAddWidget6(QGridLayout &g, QWidget *w, int r, int c, int rs, int cs, int a, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    g.addWidget(w, r, c, rs, cs, Qt::Alignment(a));
    handOverWidget(&g, w, L);
}
void gridAddLayout3(QGridLayout &g, QLayout *l, int r, int c) { if (l) g.addLayout(l, r, c); }
void gridAddLayout4(QGridLayout &g, QLayout *l, int r, int c, int a) { if (l) g.addLayout(l, r, c, Qt::Alignment(a)); }
void gridAddLayout5(QGridLayout &g, QLayout *l, int r, int c, int rs, int cs) { if (l) g.addLayout(l, r, c, rs, cs); }
void gridAddLayout6(QGridLayout &g, QLayout *l, int r, int c, int rs, int cs, int a)
{
    if (l)
        g.addLayout(l, r, c, rs, cs, Qt::Alignment(a));
}
QRect gridCellRect(const QGridLayout &g, int r, int c) { return g.cellRect(r, c); }
int gridColumnMinimumWidth(const QGridLayout &g, int c) { return g.columnMinimumWidth(c); }
void gridSetColumnMinimumWidth(QGridLayout &g, int c, QLuaCoordinate v) { g.setColumnMinimumWidth(c, v); }
int gridRowMinimumHeight(const QGridLayout &g, int r) { return g.rowMinimumHeight(r); }
void gridSetRowMinimumHeight(QGridLayout &g, int r, QLuaCoordinate v) { g.setRowMinimumHeight(r, v); }
int gridColumnStretch(const QGridLayout &g, int c) { return g.columnStretch(c); }
void gridSetColumnStretch(QGridLayout &g, int c, int v) { g.setColumnStretch(c, v); }
int gridRowStretch(const QGridLayout &g, int r) { return g.rowStretch(r); }
void gridSetRowStretch(QGridLayout &g, int r, int v) { g.setRowStretch(r, v); }
int gridColumnCount(const QGridLayout &g) { return g.columnCount(); }
int gridRowCount(const QGridLayout &g) { return g.rowCount(); }
int gridSpacing(const QGridLayout &g) { return g.spacing(); }
void setGridSpacing(QGridLayout &g, QLuaCoordinate v) { g.setSpacing(v); }
int gridHSpacing(const QGridLayout &g) { return g.horizontalSpacing(); }
void setGridHSpacing(QGridLayout &g, QLuaCoordinate v) { g.setHorizontalSpacing(v); }
int gridVSpacing(const QGridLayout &g) { return g.verticalSpacing(); }
void setGridVSpacing(QGridLayout &g, QLuaCoordinate v) { g.setVerticalSpacing(v); }

// FormLayout
void fillForm(QFormLayout *form, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    applyPropertyMaps({{&formMap(), form}}, table);
    lua_State *L = table.interpreter();
    Guarded guard(L);
    forEachItem(table, [&](int, const luabind::object &value) {
        if (luabind::type(value) == LUA_TTABLE) {
            // The first value that is not false labels the row; the last value
            // after it is the field.
            luabind::object label;
            luabind::object field;
            forEachItem(value, [&](int, const luabind::object &part) {
                if (!label.is_valid() || luabind::type(label) == LUA_TBOOLEAN)
                    label = part;
                else
                    field = part;
            });
            if (!label.is_valid() || !field.is_valid() || luabind::type(label) == LUA_TBOOLEAN
                || luabind::type(field) == LUA_TBOOLEAN)
                return;
            QLayout *fieldLayout = asLayout(field);
            QWidget *fieldWidget = fieldLayout ? nullptr : asWidget(field);
            if (!fieldLayout && !fieldWidget)
                return;
            if (luabind::type(label) == LUA_TSTRING) {
                const QString text = luabind::object_cast<QString>(label);
                if (fieldLayout)
                    form->addRow(text, fieldLayout);
                else
                    form->addRow(text, fieldWidget);
                QWidget *made = fieldLayout ? form->labelForField(fieldLayout) : form->labelForField(fieldWidget);
                handOverWidget(form, made, L);
            } else if (QWidget *labelWidget = asWidget(label)) {
                if (fieldLayout)
                    form->addRow(labelWidget, fieldLayout);
                else
                    form->addRow(labelWidget, fieldWidget);
                handOverToLayout(form, label);
            } else {
                return;
            }
            if (fieldWidget)
                handOverToLayout(form, field);
        } else if (QLayout *layout = asLayout(value)) {
            form->addRow(layout);
        } else if (luabind::type(value) == LUA_TSTRING) {
            auto *label = new QLabel(luabind::object_cast<QString>(value));
            form->addRow(label);
            handOverWidget(form, label, L);
        } else if (QWidget *widget = asWidget(value)) {
            form->addRow(widget);
            handOverToLayout(form, value);
        }
    });
}
void initForm(const luabind::argument &self)
{
    adoptQObject(self, new QFormLayout);
}
void initFormParent(const luabind::argument &self, QWidget *parent)
{
    adoptQObject(self, new QFormLayout(parent));
}
void initFormTable(const luabind::argument &self, const luabind::object &table)
{
    auto *form = new QFormLayout;
    adoptQObject(self, form);
    fillForm(form, table);
}
luabind::object applyFormTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *form = luabind::object_cast<QFormLayout *>(value))
        fillForm(form, table);
    return value;
}
void formAddRowWidgets(QFormLayout &f, QWidget *label, QWidget *field, lua_State *L)
{
    if (!label || !field)
        return;
    Guarded guard(L);
    f.addRow(label, field);
    handOverWidget(&f, label, L);
    handOverWidget(&f, field, L);
}
void formAddRowWidgetLayout(QFormLayout &f, QWidget *label, QLayout *field, lua_State *L)
{
    if (!label || !field)
        return;
    Guarded guard(L);
    f.addRow(label, field);
    handOverWidget(&f, label, L);
}
void formAddRowTextWidget(QFormLayout &f, const QString &label, QWidget *field, lua_State *L)
{
    if (!field)
        return;
    Guarded guard(L);
    f.addRow(label, field);
    handOverWidget(&f, field, L);
    handOverWidget(&f, f.labelForField(field), L);
}
void formAddRowTextLayout(QFormLayout &f, const QString &label, QLayout *field, lua_State *L)
{
    if (!field)
        return;
    Guarded guard(L);
    f.addRow(label, field);
    handOverWidget(&f, f.labelForField(field), L);
}
void formAddRowWidget(QFormLayout &f, QWidget *w, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    f.addRow(w);
    handOverWidget(&f, w, L);
}
void formAddRowLayout(QFormLayout &f, QLayout *l) { if (l) f.addRow(l); }
// Rows inserted at row; Qt appends for a row outside the form.
void formInsertRowWidgets(QFormLayout &f, int row, QWidget *label, QWidget *field, lua_State *L)
{
    if (!label || !field)
        return;
    Guarded guard(L);
    f.insertRow(row, label, field);
    handOverWidget(&f, label, L);
    handOverWidget(&f, field, L);
}
void formInsertRowWidgetLayout(QFormLayout &f, int row, QWidget *label, QLayout *field, lua_State *L)
{
    if (!label || !field)
        return;
    Guarded guard(L);
    f.insertRow(row, label, field);
    handOverWidget(&f, label, L);
}
void formInsertRowTextWidget(QFormLayout &f, int row, const QString &label, QWidget *field, lua_State *L)
{
    if (!field)
        return;
    Guarded guard(L);
    f.insertRow(row, label, field);
    handOverWidget(&f, field, L);
    handOverWidget(&f, f.labelForField(field), L);
}
void formInsertRowTextLayout(QFormLayout &f, int row, const QString &label, QLayout *field, lua_State *L)
{
    if (!field)
        return;
    Guarded guard(L);
    f.insertRow(row, label, field);
    handOverWidget(&f, f.labelForField(field), L);
}
void formInsertRowWidget(QFormLayout &f, int row, QWidget *w, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    f.insertRow(row, w);
    handOverWidget(&f, w, L);
}
void formInsertRowLayout(QFormLayout &f, int row, QLayout *l) { if (l) f.insertRow(row, l); }
void formSetItem(QFormLayout &f, int row, int role, QWidget *w, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    f.setWidget(row, QFormLayout::ItemRole(role), w);
    handOverWidget(&f, w, L);
}
QWidget *formLabelForWidget(const QFormLayout &f, QWidget *w) { return f.labelForField(w); }
QWidget *formLabelForLayout(const QFormLayout &f, QLayout *l) { return f.labelForField(l); }
int formRowCount(const QFormLayout &f) { return f.rowCount(); }
int formWrap(const QFormLayout &f) { return int(f.rowWrapPolicy()); }
void setFormWrap(QFormLayout &f, int v) { f.setRowWrapPolicy(QFormLayout::RowWrapPolicy(v)); }
int formLabelAlignment(const QFormLayout &f) { return int(f.labelAlignment()); }
void setFormLabelAlignment(QFormLayout &f, int v) { f.setLabelAlignment(Qt::Alignment(v)); }
int formSpacing(const QFormLayout &f) { return f.spacing(); }
void setFormSpacing(QFormLayout &f, QLuaCoordinate v) { f.setSpacing(v); }
int formVSpacing(const QFormLayout &f) { return f.verticalSpacing(); }
void setFormVSpacing(QFormLayout &f, QLuaCoordinate v) { f.setVerticalSpacing(v); }

// StackedLayout
void fillStacked(QStackedLayout *stack, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    applyPropertyMaps({{&stackedMap(), stack}}, table);
    lua_State *L = table.interpreter();
    Guarded guard(L);
    forEachItem(table, [&](int, const luabind::object &value) {
        if (QWidget *widget = asWidget(value)) {
            stack->addWidget(widget);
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
    adoptQObject(self, new QStackedLayout(parent));
}
void initStackedInLayout(const luabind::argument &self, QLayout *parent)
{
    adoptQObject(self, new QStackedLayout(parent));
}
void initStackedTable(const luabind::argument &self, const luabind::object &table)
{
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
int stackAddWidget(QStackedLayout &s, QWidget *w, lua_State *L)
{
    if (!w)
        return -1;
    Guarded guard(L);
    const int index = s.addWidget(w);
    handOverWidget(&s, w, L);
    return index;
}
int stackInsertWidget(QStackedLayout &s, int index, QWidget *w, lua_State *L)
{
    if (!w)
        return -1;
    Guarded guard(L);
    const int at = s.insertWidget(index, w);
    handOverWidget(&s, w, L);
    return at;
}
void stackSetCurrentIndex(QStackedLayout &s, int i, lua_State *L)
{
    Guarded guard(L);
    s.setCurrentIndex(i);
}
void stackSetCurrentWidget(QStackedLayout &s, QWidget *w, lua_State *L)
{
    if (!w)
        return;
    Guarded guard(L);
    s.setCurrentWidget(w);
}
QWidget *stackWidget(const QStackedLayout &s, int i) { return s.widget(i); }
int stackCurrentIndex(const QStackedLayout &s) { return s.currentIndex(); }
void setStackCurrentIndex(QStackedLayout &s, int i) { s.setCurrentIndex(i); }
int stackMode(const QStackedLayout &s) { return int(s.stackingMode()); }
void setStackMode(QStackedLayout &s, int v) { s.setStackingMode(QStackedLayout::StackingMode(v)); }
QWidget *stackCurrentWidget(const QStackedLayout &s) { return s.currentWidget(); }

// SpacerItem
void spacerChange2(QSpacerItem &s, QLuaCoordinate w, QLuaCoordinate h) { s.changeSize(w, h, QSizePolicy::Minimum, QSizePolicy::Minimum); }
void spacerChange3(QSpacerItem &s, QLuaCoordinate w, QLuaCoordinate h, int hp)
{
    s.changeSize(w, h, QSizePolicy::Policy(hp), QSizePolicy::Minimum);
}
void spacerChange4(QSpacerItem &s, QLuaCoordinate w, QLuaCoordinate h, int hp, int vp)
{
    s.changeSize(w, h, QSizePolicy::Policy(hp), QSizePolicy::Policy(vp));
}

} // namespace

luabind::scope bindLayouts()
{
    using luabind::class_;
    using luabind::constructor;

    class_<QBoxLayout, QLayout> box("BoxLayout");
    box.def("__init", &initBox)
        .def("__init", &initBoxDirection)
        .def("__init", &initBoxDirectionParent)
        .def("addWidget", &boxAddWidget)
        .def("addWidget", &boxAddWidgetStretch)
        .def("addWidget", &boxAddWidgetStretchAlign)
        .def("addLayout", &boxAddLayout)
        .def("addLayout", &boxAddLayoutStretch)
        .def("addSpacing", &boxAddSpacing)
        .def("addStretch", &boxAddStretch)
        .def("addStretch", &boxAddStretchOf)
        .def("addStrut", &boxAddStrut)
        .def("stretch", &boxStretch)
        .def("setStretch", &setBoxStretch)
        .property("count", &layoutCount)
        .property("direction", &boxDirection, &setBoxDirection)
        .property("layoutStrech", &layoutStretchText, &setLayoutStretchText);

    class_<QVBoxLayout, QBoxLayout> vbox("VBoxLayout");
    vbox.def("__init", &initBoxEmpty<QVBoxLayout>)
        .def("__init", &initBoxTable<QVBoxLayout>)
        .def("__init", &initBoxParent<QVBoxLayout>)
        .def("__call", &applyBoxTable<QVBoxLayout>);
    class_<QHBoxLayout, QBoxLayout> hbox("HBoxLayout");
    hbox.def("__init", &initBoxEmpty<QHBoxLayout>)
        .def("__init", &initBoxTable<QHBoxLayout>)
        .def("__init", &initBoxParent<QHBoxLayout>)
        .def("__call", &applyBoxTable<QHBoxLayout>);

    class_<QGridLayout, QLayout> grid("GridLayout");
    grid.def("__init", &initGrid)
        .def("__init", &initGridParent)
        .def("__init", &initGridTable)
        .def("__call", &applyGridTable)
        .def("addWidget", &gridAddWidget3)
        .def("addWidget", &gridAddWidget4)
        .def("addWidget", &gridAddWidget5)
        .def("addWidget", &gridAddWidget6)
        .def("addLayout", &gridAddLayout3)
        .def("addLayout", &gridAddLayout4)
        .def("addLayout", &gridAddLayout5)
        .def("addLayout", &gridAddLayout6)
        .def("cellRect", &gridCellRect)
        .def("columnMinimumWidth", &gridColumnMinimumWidth)
        .def("setColumnMinimumWidth", &gridSetColumnMinimumWidth)
        .def("rowMinimumHeight", &gridRowMinimumHeight)
        .def("setRowMinimumHeight", &gridSetRowMinimumHeight)
        .def("columnStretch", &gridColumnStretch)
        .def("setColumnStretch", &gridSetColumnStretch)
        .def("rowStretch", &gridRowStretch)
        .def("setRowStretch", &gridSetRowStretch)
        .property("count", &layoutCount)
        .property("columnCount", &gridColumnCount)
        .property("rowCount", &gridRowCount);
    luaTableProperty(grid, gridMap(), "spacing", &gridSpacing, &setGridSpacing);
    luaTableProperty(grid, gridMap(), "horizontalSpacing", &gridHSpacing, &setGridHSpacing);
    luaTableProperty(grid, gridMap(), "verticalSpacing", &gridVSpacing, &setGridVSpacing);
    luaTableProperty(grid, gridMap(), "hSpacing", &gridHSpacing, &setGridHSpacing);
    luaTableProperty(grid, gridMap(), "vSpacing", &gridVSpacing, &setGridVSpacing);

    class_<QFormLayout, QLayout> form("FormLayout");
    form.def("__init", &initForm)
        .def("__init", &initFormParent)
        .def("__init", &initFormTable)
        .def("__call", &applyFormTable)
        .def("addRow", &formAddRowWidgets)
        .def("addRow", &formAddRowWidgetLayout)
        .def("addRow", &formAddRowTextWidget)
        .def("addRow", &formAddRowTextLayout)
        .def("addRow", &formAddRowWidget)
        .def("addRow", &formAddRowLayout)
        .def("insertRow", &formInsertRowWidgets)
        .def("insertRow", &formInsertRowWidgetLayout)
        .def("insertRow", &formInsertRowTextWidget)
        .def("insertRow", &formInsertRowTextLayout)
        .def("insertRow", &formInsertRowWidget)
        .def("insertRow", &formInsertRowLayout)
        .def("setItem", &formSetItem)
        .def("labelForField", &formLabelForWidget)
        .def("labelForField", &formLabelForLayout)
        .property("rowCount", &formRowCount);
    luaTableProperty(form, formMap(), "rowWrapPolicy", &formWrap, &setFormWrap);
    luaTableProperty(form, formMap(), "labelAlignment", &formLabelAlignment, &setFormLabelAlignment);
    luaTableProperty(form, formMap(), "spacing", &formSpacing, &setFormSpacing);
    luaTableProperty(form, formMap(), "verticalSpacing", &formVSpacing, &setFormVSpacing);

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
        .property("count", &layoutCount)
        .property("currentWidget", &stackCurrentWidget, &stackSetCurrentWidget);
    luaTableProperty(stacked, stackedMap(), "currentIndex", &stackCurrentIndex, &setStackCurrentIndex);
    luaTableProperty(stacked, stackedMap(), "stackingMode", &stackMode, &setStackMode);
    luaSignalProperty<QStackedLayout, currentChangedSignature>(stacked, &stackedMap(), "currentChanged");
    luaSignalProperty<QStackedLayout, widgetRemovedSignature>(stacked, &stackedMap(), "widgetRemoved");

    class_<QSpacerItem, QLayoutItem> spacer("SpacerItem");
    spacer.def(constructor<QLuaCoordinate, QLuaCoordinate>())
        .def(constructor<QLuaCoordinate, QLuaCoordinate, QSizePolicy::Policy>())
        .def(constructor<QLuaCoordinate, QLuaCoordinate, QSizePolicy::Policy, QSizePolicy::Policy>())
        .def("changeSize", &spacerChange2)
        .def("changeSize", &spacerChange3)
        .def("changeSize", &spacerChange4);

    luabind::scope all(box);
    all, vbox, hbox, grid, form, stacked, spacer;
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
        .def("addWidget", &addWidgetTo);
    cls.property("contentsMargins", &marginsOf, &setMarginsOf);
    layoutMap().add("contentsMargins", &setMarginsFromTable);
    luaTableProperty(cls, layoutMap(), "spacing", &spacingOf, &setSpacingOf);
    cls.property("geometry", &layoutGeometry, &setLayoutGeometry);
    luabind::scope all(item);
    all, cls;
    return all;
}
