/*
 * Gives Lua scripts the ProgressBar and ProgressDialog classes on top of Qt's widgets. Each class
 * has a static property map that its bind function fills with setters under the names scripts use.
 * A constructor creates the Qt object and hands it to adoptQObject; a table passed to the
 * constructor or to an existing object is then applied through the maps, base class first. Single
 * property writes and method calls go through the small accessor functions, which check texts,
 * flags and enum values before Qt sees them. The bind functions have to run before a table can set
 * the members declared here, because until then the two maps are empty.
 */
#include "qtwidgets/qtwidgetbinding.h"
#include "values/qluamemory.h"
#include "values/qluatexts.h"

#include "qtobjects/qluanoloop.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QProgressBar>
#include <QProgressDialog>

namespace {

// Named arrays, because the signatures are passed to luaSignalProperty as template arguments and a
// string literal can't be one.
const char valueChangedSignature[] = "valueChanged(int)";
const char canceledSignature[] = "canceled()";

// The map is built on the first call and returned by reference, so the setters that
// bindProgressBar adds are the ones applyProgressBarMaps later finds.
QLuaPropertyMap &progressBarMap()
{
    static QLuaPropertyMap map;
    return map;
}

QLuaPropertyMap &progressDialogMap()
{
    static QLuaPropertyMap map;
    return map;
}

// ProgressBar
void applyProgressBarMaps(QProgressBar *bar, const luabind::object &table)
{
    // Each map is paired with the bar seen as the class its setters take, hence the cast to
    // QWidget for the shared widget members.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(bar)}, {&progressBarMap(), bar}}, table);
}
void initProgressBar(const luabind::argument &self)
{
    adoptQObject(self, new QProgressBar);
}
void initProgressBarWithParent(const luabind::argument &self, QWidget *parent)
{
    // Asked before the bar is created, and kept in a named local so that it lives until
    // adoptQObject has returned; a temporary would end on this line.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QProgressBar(parent));
}
void initProgressBarTable(const luabind::argument &self, const luabind::object &table)
{
    auto *bar = new QProgressBar;
    // Adopted before the table is applied, so that the bar is already tied to self if a setter
    // raises an error over a bad value.
    adoptQObject(self, bar);
    applyProgressBarMaps(bar, table);
}
luabind::object applyProgressBarTable(const luabind::argument &self, const luabind::object &table)
{
    // The same Lua value is returned, so a call with a table can be used inside a larger
    // expression. If the cast gives null, the table is ignored and the value still comes back.
    luabind::object value = selfObject(self);
    if (auto *bar = luabind::object_cast<QProgressBar *>(value))
        applyProgressBarMaps(bar, table);
    return value;
}
// A new value reaches the script's valueChanged.
void barReset(QProgressBar &b, lua_State *L)
{
    // Spans the Qt call, which repaints at once; finish() comes last so that an error from script
    // code run meanwhile ends this call too.
    QLuaCallGuard guard(L);
    b.reset();
    guard.finish();
}
// Qt raises a maximum below the minimum to the minimum: (10, 5) gives 10 to 10. A value left
// outside the new range is reset: at 80, a change from 0..100 to 0..50 makes the value -1, one
// below the minimum.
void barSetRange(QProgressBar &b, int minimum, int maximum, lua_State *L)
{
    QLuaCallGuard guard(L);
    b.setRange(minimum, maximum);
    guard.finish();
}
int barAlignment(const QProgressBar &b) { return int(b.alignment()); }
// The number stays a double up to luaFlags, so it is checked before any narrowing to an int could
// change it.
void setBarAlignment(QProgressBar &b, double v) { b.setAlignment(luaFlags<Qt::Alignment>(v, QLuaFlagBits::alignment, "alignment")); }
QString barFormat(const QProgressBar &b) { return b.format(); }
void setBarFormat(QProgressBar &b, const QString &v, lua_State *L)
{
    luaEnterText(L, &b, "setFormat", "ProgressBar", "format", v);
    b.setFormat(v);
}
bool barInverted(const QProgressBar &b) { return b.invertedAppearance(); }
void setBarInverted(QProgressBar &b, bool v) { b.setInvertedAppearance(v); }
int barMaximum(const QProgressBar &b) { return b.maximum(); }
// A maximum below the current minimum pulls the minimum down with it: with 0 to 100, setting -5
// gives -5 to -5. setBarMinimum moves the maximum up in the same way.
void setBarMaximum(QProgressBar &b, int v) { b.setMaximum(v); }
int barMinimum(const QProgressBar &b) { return b.minimum(); }
void setBarMinimum(QProgressBar &b, int v) { b.setMinimum(v); }
int barOrientation(const QProgressBar &b) { return int(b.orientation()); }
// The two enumerators are the lowest and highest values accepted, so they must stay in ascending
// order.
void setBarOrientation(QProgressBar &b, double v) { b.setOrientation(luaEnum(v, Qt::Horizontal, Qt::Vertical, "orientation")); }
// The format with its placeholders filled in: "%v/%m" at value 30 of 0 to 100 reads "30/100".
// Empty after a reset, when the value lies below the minimum.
QString barText(const QProgressBar &b) { return b.text(); }
int barTextDirection(const QProgressBar &b) { return int(b.textDirection()); }
void setBarTextDirection(QProgressBar &b, double v) { b.setTextDirection(luaEnum(v, QProgressBar::TopToBottom, QProgressBar::BottomToTop, "text direction")); }
bool barTextVisible(const QProgressBar &b) { return b.isTextVisible(); }
void setBarTextVisible(QProgressBar &b, bool v) { b.setTextVisible(v); }
int barValue(const QProgressBar &b) { return b.value(); }
// Qt ignores a value outside the range, unless minimum and maximum are both 0: with 0 to 100,
// writing 150 changes nothing, so the maximum has to be raised first.
void setBarValue(QProgressBar &b, int v) { b.setValue(v); }

// ProgressDialog
void applyProgressDialogMaps(QProgressDialog *dialog, const luabind::object &table)
{
    // One dialog seen as three classes, from the most general to its own, so a single table can
    // mix widget, dialog and progress members.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(dialog)},
                       {&dialogPropertyMap(), static_cast<QDialog *>(dialog)},
                       {&progressDialogMap(), dialog}},
                      table);
}
void initProgressDialog(const luabind::argument &self)
{
    adoptQObject(self, new QProgressDialog);
}
void initProgressDialogWithParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QProgressDialog(parent));
}
void initProgressDialogFull(const luabind::argument &self, const QString &label, const QString &cancel, int minimum,
                            int maximum, QWidget *parent)
{
    // Both texts are checked before the parent is asked and the dialog is created, so a refused
    // text leaves no half-made dialog behind.
    luaCheckText(self.interpreter(), "ProgressDialog", "labelText", label, QLuaTextKind::Interface);
    luaCheckText(self.interpreter(), "ProgressDialog", "cancelButtonText", cancel, QLuaTextKind::Interface);
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QProgressDialog(label, cancel, minimum, maximum, parent));
}
// A separate overload because luabind doesn't see C++ default arguments. With no parent there is
// no child to admit.
void initProgressDialogRange(const luabind::argument &self, const QString &label, const QString &cancel, int minimum,
                             int maximum)
{
    luaCheckText(self.interpreter(), "ProgressDialog", "labelText", label, QLuaTextKind::Interface);
    luaCheckText(self.interpreter(), "ProgressDialog", "cancelButtonText", cancel, QLuaTextKind::Interface);
    adoptQObject(self, new QProgressDialog(label, cancel, minimum, maximum));
}
void initProgressDialogTable(const luabind::argument &self, const luabind::object &table)
{
    auto *dialog = new QProgressDialog;
    adoptQObject(self, dialog);
    applyProgressDialogMaps(dialog, table);
}
luabind::object applyProgressDialogTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *dialog = luabind::object_cast<QProgressDialog *>(value))
        applyProgressDialogMaps(dialog, table);
    return value;
}
bool dialogAutoClose(const QProgressDialog &d) { return d.autoClose(); }
void setDialogAutoClose(QProgressDialog &d, bool v) { d.setAutoClose(v); }
bool dialogAutoReset(const QProgressDialog &d) { return d.autoReset(); }
// With auto reset on, reaching the maximum resets the dialog, and auto close then hides it as part
// of that reset. With both on and a range of 0 to 100, writing 100 hides the dialog and leaves the
// value at -1.
void setDialogAutoReset(QProgressDialog &d, bool v) { d.setAutoReset(v); }
QString dialogLabelText(const QProgressDialog &d) { return d.labelText(); }
void setDialogLabelText(QProgressDialog &d, const QString &v, lua_State *L)
{
    luaEnterText(L, &d, "setLabelText", "ProgressDialog", "labelText", v);
    d.setLabelText(v);
}
int dialogMaximum(const QProgressDialog &d) { return d.maximum(); }
void setDialogMaximum(QProgressDialog &d, int v) { d.setMaximum(v); }
int dialogMinimum(const QProgressDialog &d) { return d.minimum(); }
void setDialogMinimum(QProgressDialog &d, int v) { d.setMinimum(v); }
int dialogMinimumDuration(const QProgressDialog &d) { return d.minimumDuration(); }
// In milliseconds: Qt holds the dialog back unless the work is expected to last longer than this.
void setDialogMinimumDuration(QProgressDialog &d, int v) { d.setMinimumDuration(v); }
int dialogValue(const QProgressDialog &d) { return d.value(); }
void setDialogValue(QProgressDialog &d, int v) { d.setValue(v); }
// A modal progress dialog runs Qt's events inside setValue: the script's
// handlers and filters run there, and an error of a filter ends this write.
// Where no event loop may run (QLuaNoLoop) the write is refused.
void setDialogValueGuarded(QProgressDialog &d, int v, lua_State *L)
{
    // Tested before the write, so a refused one leaves the value as it was. A modeless dialog
    // passes, since Qt processes no events in setValue for it.
    if (d.isModal())
        QLuaNoLoop::refuse("ProgressDialog.value");
    QLuaCallGuard guard(L);
    d.setValue(v);
    guard.finish();
}
bool dialogWasCanceled(const QProgressDialog &d) { return d.wasCanceled(); }

} // namespace

luabind::scope bindProgressBar()
{
    using luabind::class_;
    QLuaPropertyMap &map = progressBarMap();
    class_<QProgressBar, QWidget> cls("ProgressBar");
    // The "__init" entries are overloads that luabind tells apart by their arguments: none, a
    // parent widget or a table.
    cls.def("__init", &initProgressBar)
        .def("__init", &initProgressBarWithParent)
        .def("__call", &applyProgressBarTable)
        .def("__init", &initProgressBarTable)
        .def("reset", &barReset)
        .def("setMaximum", &setBarMaximum)
        .def("setMax", &setBarMaximum)
        .def("setMinimum", &setBarMinimum)
        .def("setMin", &setBarMinimum)
        .def("setOrientation", &setBarOrientation)
        .def("setRange", &barSetRange)
        .def("setValue", &setBarValue);
    // Enters the setter in the Lua class and in the map, so a property write and a table key run
    // the same checks.
    luaTableProperty(cls, map, "alignment", &barAlignment, &setBarAlignment);
    luaTableProperty(cls, map, "format", &barFormat, &setBarFormat);
    luaTableProperty(cls, map, "invertedAppearance", &barInverted, &setBarInverted);
    // "maximum" and "max" share one getter and setter, as do the other short names; a change to
    // one name must be made to its twin.
    luaTableProperty(cls, map, "maximum", &barMaximum, &setBarMaximum);
    luaTableProperty(cls, map, "max", &barMaximum, &setBarMaximum);
    luaTableProperty(cls, map, "minimum", &barMinimum, &setBarMinimum);
    luaTableProperty(cls, map, "min", &barMinimum, &setBarMinimum);
    luaTableProperty(cls, map, "orientation", &barOrientation, &setBarOrientation);
    // Has no setter and is left out of the map, as the text follows from format, value and range.
    cls.property("text", &barText);
    luaTableProperty(cls, map, "textDirection", &barTextDirection, &setBarTextDirection);
    luaTableProperty(cls, map, "textVisible", &barTextVisible, &setBarTextVisible);
    luaTableProperty(cls, map, "value", &barValue, &setBarValue);
    luaSignalProperty<QProgressBar, valueChangedSignature>(cls, &map, "valueChanged");
    // The class reaches Lua once the caller registers the returned scope in a module, while the
    // map is filled as soon as this function has run.
    return cls;
}

luabind::scope bindProgressDialog()
{
    using luabind::class_;
    QLuaPropertyMap &map = progressDialogMap();
    class_<QProgressDialog, QDialog> cls("ProgressDialog");
    cls.def("__init", &initProgressDialog)
        .def("__init", &initProgressDialogWithParent)
        .def("__init", &initProgressDialogFull)
        .def("__init", &initProgressDialogRange)
        .def("__call", &applyProgressDialogTable)
        .def("__init", &initProgressDialogTable);
    luaTableProperty(cls, map, "autoClose", &dialogAutoClose, &setDialogAutoClose);
    luaTableProperty(cls, map, "autoReset", &dialogAutoReset, &setDialogAutoReset);
    luaTableProperty(cls, map, "labelText", &dialogLabelText, &setDialogLabelText);
    luaTableProperty(cls, map, "maximum", &dialogMaximum, &setDialogMaximum);
    luaTableProperty(cls, map, "max", &dialogMaximum, &setDialogMaximum);
    luaTableProperty(cls, map, "minimum", &dialogMinimum, &setDialogMinimum);
    luaTableProperty(cls, map, "min", &dialogMinimum, &setDialogMinimum);
    luaTableProperty(cls, map, "minimumDuration", &dialogMinimumDuration, &setDialogMinimumDuration);
    luaTableProperty(cls, map, "minDuration", &dialogMinimumDuration, &setDialogMinimumDuration);
    map.add("value", &setDialogValue);
    cls.property("value", &dialogValue, &setDialogValueGuarded);
    // Read-only for scripts and absent from the map: the state comes from the dialog being
    // canceled.
    cls.property("wasCanceled", &dialogWasCanceled);
    luaSignalProperty<QProgressDialog, canceledSignature>(cls, &map, "canceled");
    return cls;
}
