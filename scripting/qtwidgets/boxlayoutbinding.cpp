/*
 * Exposes Qt's box layouts to Lua as BoxLayout, VBoxLayout and HBoxLayout, through free functions
 * that a luabind scope registers under script names. Constructors give the new layout to the Lua
 * object with adoptQObject. Widgets and layouts pass through layoutbinding::intoLayout on their
 * way into a box, and widgets are handed over to the box afterwards. The vertical and horizontal
 * classes also take a table, at construction or by calling the object, and both routes end in
 * fillBox.
 */
#include "qtwidgets/layoutbindingparts.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluacoordinate.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QBoxLayout>

namespace {

void initBox(const luabind::argument &self)
{
    adoptQObject(self, new QBoxLayout(QBoxLayout::LeftToRight));
}
void initBoxDirection(const luabind::argument &self, double direction)
{
    adoptQObject(self, new QBoxLayout(luaEnum(direction, QBoxLayout::LeftToRight, QBoxLayout::BottomToTop, "direction")));
}
void initBoxDirectionParent(const luabind::argument &self, double direction, QWidget *parent)
{
    // Must come before the constructor that receives the parent, and as a named local it lasts
    // until the layout has been adopted.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QBoxLayout(luaEnum(direction, QBoxLayout::LeftToRight, QBoxLayout::BottomToTop, "direction"), parent));
}
void boxAddWidget(QBoxLayout &b, QWidget *w, lua_State *L)
{
    layoutbinding::addWidgetTo(b, w, L);
}
void boxAddWidgetStretch(QBoxLayout &b, QWidget *w, int stretch, lua_State *L)
{
    // A null widget makes the call do nothing, before the guard is set up.
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    b.addWidget(layoutbinding::intoLayout(b, w), stretch);
    handOverWidget(&b, w, L);
}
void boxAddWidgetStretchAlign(QBoxLayout &b, QWidget *w, int stretch, double alignment, lua_State *L)
{
    // Converted ahead of the null test, so the alignment argument is examined even when there is
    // no widget to add.
    const Qt::Alignment checked = luaFlags<Qt::Alignment>(alignment, QLuaFlagBits::alignment, "alignment");
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    b.addWidget(layoutbinding::intoLayout(b, w), stretch, checked);
    handOverWidget(&b, w, L);
}
void boxAddLayout(QBoxLayout &b, QLayout *l) { if (l) b.addLayout(layoutbinding::intoLayout(b, l)); }
void boxAddLayoutStretch(QBoxLayout &b, QLayout *l, int stretch)
{
    if (l)
        b.addLayout(layoutbinding::intoLayout(b, l), stretch);
}
void boxAddSpacing(QBoxLayout &b, QLuaCoordinate size) { b.addSpacing(size); }
void boxAddStretch(QBoxLayout &b) { b.addStretch(); }
void boxAddStretchOf(QBoxLayout &b, int stretch) { b.addStretch(stretch); }
void boxAddStrut(QBoxLayout &b, int size) { b.addStrut(size); }
int boxDirection(const QBoxLayout &b) { return int(b.direction()); }
void setBoxDirection(QBoxLayout &b, double v) { b.setDirection(luaEnum(v, QBoxLayout::LeftToRight, QBoxLayout::BottomToTop, "direction")); }
// The index goes to Qt unchanged, so items count from 0 here, unlike the entries of a Lua table.
int boxStretch(const QBoxLayout &b, int index) { return b.stretch(index); }
void setBoxStretch(QBoxLayout &b, int index, int stretch) { b.setStretch(index, stretch); }

// "1,2," gives the first items stretch 1 and 2; a part that is no number
// takes no item.
void setLayoutStretchText(QBoxLayout &box, const QString &text)
{
    // Counts the numbers accepted so far, not the parts: "1,x,2" gives item 0 stretch 1 and item 1
    // stretch 2.
    int index = 0;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok)
            continue;
        // Numbers beyond the last item are dropped, and items beyond the last number keep their
        // stretch.
        if (index < box.count())
            box.setStretch(index, value);
        ++index;
    }
}
// Writes a comma after every item, so stretches 0 and 2 read as "0,2," and an empty box as an
// empty text. The setter skips the empty part after the last comma, so the text can be assigned
// back.
QString layoutStretchText(const QBoxLayout &box)
{
    QString text;
    for (int i = 0; i < box.count(); ++i)
        text += QStringLiteral("%1,").arg(box.stretch(i));
    return text;
}

// Appends to whatever the box already holds. Entries that are neither layout, string nor widget
// are passed over silently.
void fillBox(QBoxLayout *box, const luabind::object &table)
{
    lua_State *L = table.interpreter();
    layoutbinding::Guarded guard(L);
    layoutbinding::forEachItem(table, [&](int, const luabind::object &value) {
        if (QLayout *layout = layoutbinding::asLayout(value)) {
            box->addLayout(layoutbinding::intoLayout(*box, layout), 0);
        } else if (luabind::type(value) == LUA_TSTRING) {
            // Acts on the items present at this moment, counted from the start of the box. A
            // string reached before its widgets finds no items to set, and on a box that was
            // filled earlier the first number goes to the oldest item, not to the first one of
            // this table.
            setLayoutStretchText(*box, luabind::object_cast<QString>(value));
        } else if (QWidget *widget = layoutbinding::asWidget(value)) {
            box->addWidget(layoutbinding::intoLayout(*box, widget), 0, Qt::Alignment());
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
    // Adoption comes before filling, so the box already belongs to self if an entry raises an
    // error.
    adoptQObject(self, box);
    fillBox(box, table);
}
template <class T>
void initBoxParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new T(parent));
}
// Returns the object it was called on, so a script can go on using the result of the call. If the
// cast yields no T, the table is ignored and the object is still returned.
template <class T>
luabind::object applyBoxTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *box = luabind::object_cast<T *>(value))
        fillBox(box, table);
    return value;
}

} // namespace

luabind::scope layoutbinding::bindBoxLayouts()
{
    using luabind::class_;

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
        .property("count", &layoutbinding::layoutCount)
        .property("direction", &boxDirection, &setBoxDirection)
        .property("layoutStrech", &layoutStretchText, &setLayoutStretchText);

    // Adding, spacing and stretch methods come from the BoxLayout base. Only construction and the
    // table call are bound per class, since they need the concrete type.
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

    luabind::scope all(box);
    // The comma is luabind's overloaded operator, which appends to the scope, so this statement
    // does real work. The base class stands first because luabind needs it registered before the
    // classes derived from it.
    all, vbox, hbox;
    return all;
}
