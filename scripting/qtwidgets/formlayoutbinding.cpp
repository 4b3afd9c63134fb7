/*
 * Lets Lua scripts build and change a QFormLayout, either from one table that lists the rows or
 * through addRow, insertRow and setItem calls. A script's widgets and layouts pass through
 * intoLayout before Qt receives them, and widgets are handed over to the form once they are in it.
 * A label given as text follows a fixed order: requireRowLabel checks the text and its memory, the
 * label is made, then chargeRowLabel books it. The property map is filled when the class is bound
 * and read when a table is applied.
 */
#include "qtwidgets/layoutbindingparts.h"
#include "qtobjects/qluaobjecttree.h"
#include "values/qluamemory.h"
#include "values/qluatexts.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluacoordinate.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QFormLayout>
#include <QLabel>

#include <stdexcept>

namespace {

// A label the form makes from a text is charged as a widget a script makes,
// with its text.
constexpr qint64 rowLabelBytes = 4096;
// Asks whether the label may be made; the charge itself is left to chargeRowLabel. It runs before
// the row is added, so a refused text or size leaves the form without that row.
void requireRowLabel(lua_State *L, const QFormLayout &form, const QString &text)
{
    // The form makes the label: it is weighed as a new child of the form's
    // widget before it is made.
    const QLuaChildInTheMaking making = luaAdmitNewChild(form.parentWidget(), true);
    luaCheckText(L, "FormLayout", "label", text, QLuaTextKind::Interface);
    // The sum mirrors the two charges chargeRowLabel makes later, one for the widget and one for
    // its text. If luaTextBytes gives 40, the request is for 4136 bytes.
    luaRequireMemory(L, rowLabelBytes + luaTextBytes(text));
}
void chargeRowLabel(lua_State *L, QWidget *label, const QString &text)
{
    // Qt makes no label for an empty text, so labelForField returns null and there is nothing to
    // charge.
    if (!label)
        return;
    luaChargeObject(L, label, "object", rowLabelBytes);
    luaChargeText(L, label, "setText", text);
}

// One map shared by all forms, made on first use. bindFormLayout puts the properties in and
// fillForm looks them up, so the class must be bound before a table can set any.
QLuaPropertyMap &formMap()
{
    static QLuaPropertyMap map;
    return map;
}

// Appends the rows a table describes and keeps the rows already there. {{"Name", edit}, "Note",
// button} gives a labelled row, a row holding a text, and a row with the button alone.
void fillForm(QFormLayout *form, const luabind::object &table)
{
    // A luabind::object parameter accepts any Lua value, so the type is tested here: a number
    // given to the constructor makes a form with no rows, not an error.
    if (luabind::type(table) != LUA_TTABLE)
        return;
    applyPropertyMaps({{&formMap(), form}}, table);
    lua_State *L = table.interpreter();
    layoutbinding::Guarded guard(L);
    // A return inside this lambda skips the current item only. Nothing is rolled back: if a later
    // item raises an error, the rows added before it stay in the form.
    layoutbinding::forEachItem(table, [&](int, const luabind::object &value) {
        if (luabind::type(value) == LUA_TTABLE) {
            // The first value that is not false labels the row; the last value
            // after it is the field.
            luabind::object label;
            // A default-constructed luabind::object is not valid, which is how the test below
            // knows that no field was given.
            luabind::object field;
            layoutbinding::forEachItem(value, [&](int, const luabind::object &part) {
                // The test is on the boolean type, so true is passed over like false. {false,
                // "Name", edit} stores false as the label, replaces it with "Name", then takes
                // edit as the field.
                if (!label.is_valid() || luabind::type(label) == LUA_TBOOLEAN)
                    label = part;
                else
                    field = part;
            });
            // {"Name"} has no field, and {"Name", edit, false} ends with false as its field
            // because the last value wins; neither adds a row.
            if (!label.is_valid() || !field.is_valid() || luabind::type(label) == LUA_TBOOLEAN
                || luabind::type(field) == LUA_TBOOLEAN)
                return;
            QLayout *fieldLayout = layoutbinding::asLayout(field);
            // Past the next check exactly one of fieldLayout and fieldWidget is set, and the
            // branches below rely on that to choose the addRow overload.
            QWidget *fieldWidget = fieldLayout ? nullptr : layoutbinding::asWidget(field);
            if (!fieldLayout && !fieldWidget)
                return;
            if (luabind::type(label) == LUA_TSTRING) {
                const QString text = luabind::object_cast<QString>(label);
                requireRowLabel(L, *form, text);
                if (fieldLayout)
                    form->addRow(text, layoutbinding::intoLayout(*form, fieldLayout));
                else
                    form->addRow(text, layoutbinding::intoLayout(*form, fieldWidget));
                // addRow returns nothing, so the label Qt made is found again through its field.
                // That works only once the row is in the form.
                QWidget *made = fieldLayout ? form->labelForField(fieldLayout) : form->labelForField(fieldWidget);
                chargeRowLabel(L, made, text);
                handOverWidget(form, made, L);
            } else if (QWidget *labelWidget = layoutbinding::asWidget(label)) {
                if (fieldLayout)
                    form->addRow(layoutbinding::intoLayout(*form, labelWidget), layoutbinding::intoLayout(*form, fieldLayout));
                else
                    form->addRow(layoutbinding::intoLayout(*form, labelWidget), layoutbinding::intoLayout(*form, fieldWidget));
                // Only the label is handed over here; a widget field follows after the branches,
                // for text and widget labels alike. The return below skips that step because no
                // row took the field.
                handOverToLayout(form, label);
            } else {
                return;
            }
            if (fieldWidget)
                handOverToLayout(form, field);
        } else if (QLayout *layout = layoutbinding::asLayout(value)) {
            form->addRow(layoutbinding::intoLayout(*form, layout));
        } else if (luabind::type(value) == LUA_TSTRING) {
            const QString text = luabind::object_cast<QString>(value);
            requireRowLabel(L, *form, text);
            // QFormLayout has no addRow for a text alone, so the label is made here and takes a
            // row across both columns.
            auto *label = new QLabel(text);
            chargeRowLabel(L, label, text);
            form->addRow(label);
            handOverWidget(form, label, L);
        } else if (QWidget *widget = layoutbinding::asWidget(value)) {
            form->addRow(layoutbinding::intoLayout(*form, widget));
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
    // Held until the constructor has attached the form to its parent, so the admission covers the
    // moment the child appears.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QFormLayout(parent));
}
void initFormTable(const luabind::argument &self, const luabind::object &table)
{
    auto *form = new QFormLayout;
    // Adoption comes before the table is read, so an error raised by fillForm finds the form
    // already bound to self.
    adoptQObject(self, form);
    fillForm(form, table);
}
// Returns the form itself, so a script can go on using the result of form{...}. If self does not
// hold a form, the table is ignored.
luabind::object applyFormTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *form = luabind::object_cast<QFormLayout *>(value))
        fillForm(form, table);
    return value;
}
// luabind supplies L, so a script passes just the label and the field. With either one null the
// call adds nothing and raises no error.
void formAddRowWidgets(QFormLayout &f, QWidget *label, QWidget *field, lua_State *L)
{
    if (!label || !field)
        return;
    layoutbinding::Guarded guard(L);
    f.addRow(layoutbinding::intoLayout(f, label), layoutbinding::intoLayout(f, field));
    handOverWidget(&f, label, L);
    handOverWidget(&f, field, L);
}
void formAddRowWidgetLayout(QFormLayout &f, QWidget *label, QLayout *field, lua_State *L)
{
    if (!label || !field)
        return;
    layoutbinding::Guarded guard(L);
    f.addRow(layoutbinding::intoLayout(f, label), layoutbinding::intoLayout(f, field));
    // Only the label is handed over; the field is a layout, and that step is for widgets.
    handOverWidget(&f, label, L);
}
void formAddRowTextWidget(QFormLayout &f, const QString &label, QWidget *field, lua_State *L)
{
    if (!field)
        return;
    // Comes before the row is added: after addRow, a refusal would leave the label already in the
    // form.
    requireRowLabel(L, f, label);
    layoutbinding::Guarded guard(L);
    f.addRow(label, layoutbinding::intoLayout(f, field));
    chargeRowLabel(L, f.labelForField(field), label);
    handOverWidget(&f, field, L);
    handOverWidget(&f, f.labelForField(field), L);
}
void formAddRowTextLayout(QFormLayout &f, const QString &label, QLayout *field, lua_State *L)
{
    if (!field)
        return;
    requireRowLabel(L, f, label);
    layoutbinding::Guarded guard(L);
    f.addRow(label, layoutbinding::intoLayout(f, field));
    chargeRowLabel(L, f.labelForField(field), label);
    handOverWidget(&f, f.labelForField(field), L);
}
void formAddRowWidget(QFormLayout &f, QWidget *w, lua_State *L)
{
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    f.addRow(layoutbinding::intoLayout(f, w));
    handOverWidget(&f, w, L);
}
void formAddRowLayout(QFormLayout &f, QLayout *l)
{
    if (l)
        f.addRow(layoutbinding::intoLayout(f, l));
}
// Rows inserted at row; Qt appends for a row outside the form.
void formInsertRowWidgets(QFormLayout &f, int row, QWidget *label, QWidget *field, lua_State *L)
{
    if (!label || !field)
        return;
    layoutbinding::Guarded guard(L);
    f.insertRow(row, layoutbinding::intoLayout(f, label), layoutbinding::intoLayout(f, field));
    handOverWidget(&f, label, L);
    handOverWidget(&f, field, L);
}
void formInsertRowWidgetLayout(QFormLayout &f, int row, QWidget *label, QLayout *field, lua_State *L)
{
    if (!label || !field)
        return;
    layoutbinding::Guarded guard(L);
    f.insertRow(row, layoutbinding::intoLayout(f, label), layoutbinding::intoLayout(f, field));
    handOverWidget(&f, label, L);
}
void formInsertRowTextWidget(QFormLayout &f, int row, const QString &label, QWidget *field, lua_State *L)
{
    if (!field)
        return;
    requireRowLabel(L, f, label);
    layoutbinding::Guarded guard(L);
    f.insertRow(row, label, layoutbinding::intoLayout(f, field));
    // The label is found by its field and not by row, so this also holds when Qt appended the row
    // instead of using the number given.
    chargeRowLabel(L, f.labelForField(field), label);
    handOverWidget(&f, field, L);
    handOverWidget(&f, f.labelForField(field), L);
}
void formInsertRowTextLayout(QFormLayout &f, int row, const QString &label, QLayout *field, lua_State *L)
{
    if (!field)
        return;
    requireRowLabel(L, f, label);
    layoutbinding::Guarded guard(L);
    f.insertRow(row, label, layoutbinding::intoLayout(f, field));
    chargeRowLabel(L, f.labelForField(field), label);
    handOverWidget(&f, f.labelForField(field), L);
}
void formInsertRowWidget(QFormLayout &f, int row, QWidget *w, lua_State *L)
{
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    f.insertRow(row, layoutbinding::intoLayout(f, w));
    handOverWidget(&f, w, L);
}
void formInsertRowLayout(QFormLayout &f, int row, QLayout *l)
{
    if (l)
        f.insertRow(row, layoutbinding::intoLayout(f, l));
}
// Qt grows the form to a row past its end, one entry a row: no further than
// a widget's children may reach.
void formSetItem(QFormLayout &f, int row, double role, QWidget *w, lua_State *L)
{
    // Tested before the null check, so a row that is too large raises an error even without a
    // widget. Within the limit the form still grows: row 50 in a form of 3 rows makes it 51 rows
    // long.
    if (row >= luaMostChildren)
        throw std::runtime_error(QStringLiteral("FormLayout: setItem takes rows from 0 to %1")
                                     .arg(luaMostChildren - 1)
                                     .toStdString());
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    // The role arrives as a Lua number: 0 is the label column, 1 the field column and 2 both.
    f.setWidget(row, luaEnum(role, QFormLayout::LabelRole, QFormLayout::SpanningRole, "item role"), layoutbinding::intoLayout(f, w));
    handOverWidget(&f, w, L);
}
// Gives null when the widget is not a field of this form or its row has no label.
QWidget *formLabelForWidget(const QFormLayout &f, QWidget *w) { return f.labelForField(w); }
QWidget *formLabelForLayout(const QFormLayout &f, QLayout *l) { return f.labelForField(l); }
int formRowCount(const QFormLayout &f) { return f.rowCount(); }
int formWrap(const QFormLayout &f) { return int(f.rowWrapPolicy()); }
void setFormWrap(QFormLayout &f, double v) { f.setRowWrapPolicy(luaEnum(v, QFormLayout::DontWrapRows, QFormLayout::WrapAllRows, "row wrap policy")); }
int formLabelAlignment(const QFormLayout &f) { return int(f.labelAlignment()); }
void setFormLabelAlignment(QFormLayout &f, double v)
{
    f.setLabelAlignment(luaFlags<Qt::Alignment>(v, QLuaFlagBits::alignment, "label alignment"));
}
// Qt answers -1 when the horizontal and vertical spacing differ: after spacing = 6 and
// verticalSpacing = 10, spacing reads -1.
int formSpacing(const QFormLayout &f) { return f.spacing(); }
void setFormSpacing(QFormLayout &f, QLuaCoordinate v) { f.setSpacing(v); }
int formVSpacing(const QFormLayout &f) { return f.verticalSpacing(); }
void setFormVSpacing(QFormLayout &f, QLuaCoordinate v) { f.setVerticalSpacing(v); }

} // namespace

luabind::scope layoutbinding::bindFormLayout()
{
    using luabind::class_;

    class_<QFormLayout, QLayout> form("FormLayout");
    // Functions bound under one name are told apart by their argument types: addRow with a text
    // and a widget reaches formAddRowTextWidget.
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
    // These properties go into formMap as well as the class, so form.spacing = 6 and form{spacing
    // = 6} both work. rowCount is read-only and stays out of the map.
    luaTableProperty(form, formMap(), "rowWrapPolicy", &formWrap, &setFormWrap);
    luaTableProperty(form, formMap(), "labelAlignment", &formLabelAlignment, &setFormLabelAlignment);
    luaTableProperty(form, formMap(), "spacing", &formSpacing, &setFormSpacing);
    luaTableProperty(form, formMap(), "verticalSpacing", &formVSpacing, &setFormVSpacing);
    return form;
}
