/*
 * Gives Lua scripts AbstractSpinBox, IntEdit and FloatEdit over QAbstractSpinBox, QSpinBox and
 * QDoubleSpinBox. The three share templates for construction and for the call with a table, and
 * these pass the table to the applySpinMaps overload of the class. Each class keeps a map of its
 * own properties alone; the overload joins it with the maps of the base classes. The bind
 * functions fill the maps, so they must have run before a table is applied. Limits and rounding of
 * numbers are left to Qt, while texts pass luaEnterText before they are set.
 */
#include "qtwidgets/inputbinding.h"
#include "values/qluamemory.h"
#include "values/qluatexts.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace {

// Named arrays, because luaSignalProperty takes them as template arguments. The argument type is
// part of a signature, so the int and the double form of valueChanged need one each.
const char editingFinishedSignature[] = "editingFinished()";
const char intValueChangedSignature[] = "valueChanged(int)";
const char doubleValueChangedSignature[] = "valueChanged(double)";

// Holds what all spin boxes share. IntEdit and FloatEdit do not repeat these entries; their
// applySpinMaps overloads add this map.
QLuaPropertyMap &abstractSpinBoxMap()
{
    static QLuaPropertyMap map;
    return map;
}
QLuaPropertyMap &intEditMap()
{
    static QLuaPropertyMap map;
    return map;
}
QLuaPropertyMap &floatEditMap()
{
    static QLuaPropertyMap map;
    return map;
}

// All maps of a class go through one priority, so a range or the decimals
// are in place before the value whatever the order the table walks in.
void applySpinMaps(QAbstractSpinBox *box, const luabind::object &table)
{
    // Each map is paired with the box as a pointer to the class whose properties it holds, hence
    // the casts.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(box)}, {&abstractSpinBoxMap(), box}}, table);
}
// With Qt's default range of 0 to 99, IntEdit{value = 150, maximum = 200} would end at 99 if the
// value went first; with the maximum in place it is 150.
void applySpinMaps(QSpinBox *box, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(box)},
                       {&abstractSpinBoxMap(), static_cast<QAbstractSpinBox *>(box)},
                       {&intEditMap(), box}},
                      table);
}
// Here the decimals count as well: Qt starts with 2, so value = 1.234 beside decimals = 3 would be
// cut to 1.23 if the value went first.
void applySpinMaps(QDoubleSpinBox *box, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(box)},
                       {&abstractSpinBoxMap(), static_cast<QAbstractSpinBox *>(box)},
                       {&floatEditMap(), box}},
                      table);
}

// These templates need a T that can be made with no argument and with a parent widget.
template <class T>
void initSpin(const luabind::argument &self)
{
    adoptQObject(self, new T);
}
template <class T>
void initSpinWithParent(const luabind::argument &self, QWidget *parent)
{
    // Asked before the box is made, so an error leaves nothing to delete; making lasts until self
    // has adopted the box.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new T(parent));
}
template <class T>
void initSpinTable(const luabind::argument &self, const luabind::object &table)
{
    auto *box = new T;
    // Adopted before the table is applied, so that the box already has its owner if a setter
    // raises an error.
    adoptQObject(self, box);
    // The overload follows from T. A new spin box class without its own overload would still
    // compile, through the one for QAbstractSpinBox, but its own properties would be left out of
    // the table.
    applySpinMaps(box, table);
}
// Serves box{...} on a box that exists: only the properties named in the table change, and the
// same object comes back so that the call can stand in an expression.
template <class T>
luabind::object callSpin(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *box = luabind::object_cast<T *>(value))
        applySpinMaps(box, table);
    return value;
}

// AbstractSpinBox
void setSpecialValueTextOf(QAbstractSpinBox &b, const QString &text, lua_State *L)
{
    // The text is checked before Qt gets it, so an error leaves the old one in place. Qt shows
    // this text instead of the number while the value is at its minimum.
    luaEnterText(L, &b, "setSpecialValueText", "AbstractSpinBox", "specialValueText", text);
    b.setSpecialValueText(text);
}
void clearSpin(QAbstractSpinBox &b) { b.clear(); }
void selectAllOf(QAbstractSpinBox &b) { b.selectAll(); }
void stepUpOf(QAbstractSpinBox &b) { b.stepUp(); }
void stepDownOf(QAbstractSpinBox &b) { b.stepDown(); }
// The virtual stepBy of the real class runs, so this serves IntEdit and FloatEdit too: 3 steps of
// 5 take 10 to 25, and a negative count goes down. Qt stops at the range, or goes round when
// wrapping is on.
void stepByOf(QAbstractSpinBox &b, int steps) { b.stepBy(steps); }
// Enums and flags go to Lua as plain numbers, and what is read here can be assigned again.
int alignmentOf(const QAbstractSpinBox &b) { return int(b.alignment()); }
// Takes a double, as Lua numbers come; luaFlags turns it into flags by the bits given, under the
// name "alignment".
void setAlignmentOf(QAbstractSpinBox &b, double v) { b.setAlignment(luaFlags<Qt::Alignment>(v, QLuaFlagBits::alignment, "alignment")); }
int buttonSymbolsOf(const QAbstractSpinBox &b) { return int(b.buttonSymbols()); }
// The two enumerators are the first and last value luaEnum is given as bounds; correctionMode
// below works in the same way.
void setButtonSymbolsOf(QAbstractSpinBox &b, double v) { b.setButtonSymbols(luaEnum(v, QAbstractSpinBox::UpDownArrows, QAbstractSpinBox::NoButtons, "button symbols")); }
int correctionModeOf(const QAbstractSpinBox &b) { return int(b.correctionMode()); }
void setCorrectionModeOf(QAbstractSpinBox &b, double v) { b.setCorrectionMode(luaEnum(v, QAbstractSpinBox::CorrectToPreviousValue, QAbstractSpinBox::CorrectToNearestValue, "correction mode")); }
bool frameOf(const QAbstractSpinBox &b) { return b.hasFrame(); }
void setFrameOf(QAbstractSpinBox &b, bool v) { b.setFrame(v); }
bool readOnlyOf(const QAbstractSpinBox &b) { return b.isReadOnly(); }
void setReadOnlyOf(QAbstractSpinBox &b, bool v) { b.setReadOnly(v); }
bool acceleratedOf(const QAbstractSpinBox &b) { return b.isAccelerated(); }
void setAcceleratedOf(QAbstractSpinBox &b, bool v) { b.setAccelerated(v); }
bool keyboardTrackingOf(const QAbstractSpinBox &b) { return b.keyboardTracking(); }
// When off, Qt holds valueChanged back while the user types, until Enter or the loss of focus.
void setKeyboardTrackingOf(QAbstractSpinBox &b, bool v) { b.setKeyboardTracking(v); }
bool wrappingOf(const QAbstractSpinBox &b) { return b.wrapping(); }
// When on, a step up from the maximum goes to the minimum: from 99 to 0 in the default range of an
// IntEdit.
void setWrappingOf(QAbstractSpinBox &b, bool v) { b.setWrapping(v); }
QString textOf(const QAbstractSpinBox &b) { return b.text(); }

// IntEdit
void setIntRange(QSpinBox &b, int minimum, int maximum) { b.setRange(minimum, maximum); }
// Qt brings a value outside the range to the nearer end, without an error.
void setIntValue(QSpinBox &b, int v) { b.setValue(v); }
// The number without prefix and suffix: for 5 with the suffix " km", text gives "5 km" and this
// gives "5".
QString intCleanText(const QSpinBox &b) { return b.cleanText(); }
int intMaximum(const QSpinBox &b) { return b.maximum(); }
// Qt keeps the range valid by moving the other end: a maximum of -5 over a minimum of 0 makes both
// -5. The value is brought into the new range too.
void setIntMaximum(QSpinBox &b, int v) { b.setMaximum(v); }
int intMinimum(const QSpinBox &b) { return b.minimum(); }
void setIntMinimum(QSpinBox &b, int v) { b.setMinimum(v); }
QString intPrefix(const QSpinBox &b) { return b.prefix(); }
// Method and property name go along with the text, and the setter runs only if the check lets it
// through. The suffix is handled alike.
void setIntPrefix(QSpinBox &b, const QString &v, lua_State *L)
{
    luaEnterText(L, &b, "setPrefix", "IntEdit", "prefix", v);
    b.setPrefix(v);
}
int intSingleStep(const QSpinBox &b) { return b.singleStep(); }
// Qt ignores a negative step.
void setIntSingleStep(QSpinBox &b, int v) { b.setSingleStep(v); }
QString intSuffix(const QSpinBox &b) { return b.suffix(); }
void setIntSuffix(QSpinBox &b, const QString &v, lua_State *L)
{
    luaEnterText(L, &b, "setSuffix", "IntEdit", "suffix", v);
    b.setSuffix(v);
}
int intValue(const QSpinBox &b) { return b.value(); }

// FloatEdit
void setFloatRange(QDoubleSpinBox &b, double minimum, double maximum) { b.setRange(minimum, maximum); }
// Rounded by Qt to the decimals in force: with 2 of them, 2.718 is stored as 2.72.
void setFloatValue(QDoubleSpinBox &b, double v) { b.setValue(v); }
QString floatCleanText(const QDoubleSpinBox &b) { return b.cleanText(); }
int floatDecimals(const QDoubleSpinBox &b) { return b.decimals(); }
void setFloatDecimals(QDoubleSpinBox &b, int v) { b.setDecimals(v); }
double floatMaximum(const QDoubleSpinBox &b) { return b.maximum(); }
// The ends of the range are rounded as well: with 2 decimals a maximum of 9.999 becomes 10.
void setFloatMaximum(QDoubleSpinBox &b, double v) { b.setMaximum(v); }
double floatMinimum(const QDoubleSpinBox &b) { return b.minimum(); }
void setFloatMinimum(QDoubleSpinBox &b, double v) { b.setMinimum(v); }
QString floatPrefix(const QDoubleSpinBox &b) { return b.prefix(); }
void setFloatPrefix(QDoubleSpinBox &b, const QString &v, lua_State *L)
{
    luaEnterText(L, &b, "setPrefix", "FloatEdit", "prefix", v);
    b.setPrefix(v);
}
double floatSingleStep(const QDoubleSpinBox &b) { return b.singleStep(); }
void setFloatSingleStep(QDoubleSpinBox &b, double v) { b.setSingleStep(v); }
QString floatSuffix(const QDoubleSpinBox &b) { return b.suffix(); }
void setFloatSuffix(QDoubleSpinBox &b, const QString &v, lua_State *L)
{
    luaEnterText(L, &b, "setSuffix", "FloatEdit", "suffix", v);
    b.setSuffix(v);
}
double floatValue(const QDoubleSpinBox &b) { return b.value(); }

} // namespace

luabind::scope bindAbstractSpinBox()
{
    using luabind::class_;
    QLuaPropertyMap &map = abstractSpinBoxMap();
    class_<QAbstractSpinBox, QWidget> cls("AbstractSpinBox");
    // setSpecialValueText is a method alone: it has no property, so a table cannot set it.
    cls.def("__init", &initSpin<QAbstractSpinBox>)
        .def("__init", &initSpinWithParent<QAbstractSpinBox>)
        .def("__init", &initSpinTable<QAbstractSpinBox>)
        .def("__call", &callSpin<QAbstractSpinBox>)
        .def("setSpecialValueText", &setSpecialValueTextOf)
        .def("clear", &clearSpin)
        .def("selectAll", &selectAllOf)
        .def("stepUp", &stepUpOf)
        .def("stepDown", &stepDownOf)
        .def("stepBy", &stepByOf);
    luaTableProperty(cls, map, "alignment", &alignmentOf, &setAlignmentOf);
    luaTableProperty(cls, map, "buttonSymbols", &buttonSymbolsOf, &setButtonSymbolsOf);
    luaTableProperty(cls, map, "correctionMode", &correctionModeOf, &setCorrectionModeOf);
    luaTableProperty(cls, map, "frame", &frameOf, &setFrameOf);
    luaTableProperty(cls, map, "readOnly", &readOnlyOf, &setReadOnlyOf);
    luaTableProperty(cls, map, "accelerated", &acceleratedOf, &setAcceleratedOf);
    luaTableProperty(cls, map, "keyboardTracking", &keyboardTrackingOf, &setKeyboardTrackingOf);
    luaTableProperty(cls, map, "wrapping", &wrappingOf, &setWrappingOf);
    // Read only, since the text follows from the value; it is therefore not in the map.
    cls.property("text", &textOf);
    // In the shared map, so the tables of IntEdit and FloatEdit can carry this handler too.
    luaSignalProperty<QAbstractSpinBox, editingFinishedSignature>(cls, &map, "editingFinished");
    return cls;
}

luabind::scope bindIntEdit()
{
    using luabind::class_;
    QLuaPropertyMap &map = intEditMap();
    class_<QSpinBox, QAbstractSpinBox> cls("IntEdit");
    // IntEdit registers its own "__call": the one of AbstractSpinBox would apply the shared maps
    // alone and pass over value, range, prefix and suffix.
    cls.def("__init", &initSpin<QSpinBox>)
        .def("__init", &initSpinWithParent<QSpinBox>)
        .def("__init", &initSpinTable<QSpinBox>)
        .def("__call", &callSpin<QSpinBox>)
        .def("setRange", &setIntRange)
        .def("setValue", &setIntValue);
    cls.property("cleanText", &intCleanText);
    luaTableProperty(cls, map, "maximum", &intMaximum, &setIntMaximum);
    luaTableProperty(cls, map, "minimum", &intMinimum, &setIntMinimum);
    // max and min are second names for the same getters and setters, and entries of their own in
    // the map, so either spelling works in a table.
    luaTableProperty(cls, map, "max", &intMaximum, &setIntMaximum);
    luaTableProperty(cls, map, "min", &intMinimum, &setIntMinimum);
    luaTableProperty(cls, map, "prefix", &intPrefix, &setIntPrefix);
    luaTableProperty(cls, map, "singleStep", &intSingleStep, &setIntSingleStep);
    luaTableProperty(cls, map, "suffix", &intSuffix, &setIntSuffix);
    // The property and the method setValue share one setter, so both are limited to the range
    // alike.
    luaTableProperty(cls, map, "value", &intValue, &setIntValue);
    luaSignalProperty<QSpinBox, intValueChangedSignature>(cls, &map, "valueChanged");
    return cls;
}

luabind::scope bindFloatEdit()
{
    using luabind::class_;
    QLuaPropertyMap &map = floatEditMap();
    class_<QDoubleSpinBox, QAbstractSpinBox> cls("FloatEdit");
    // The same set as IntEdit with double in place of int; the templates pick floatEditMap through
    // the type of the box.
    cls.def("__init", &initSpin<QDoubleSpinBox>)
        .def("__init", &initSpinWithParent<QDoubleSpinBox>)
        .def("__init", &initSpinTable<QDoubleSpinBox>)
        .def("__call", &callSpin<QDoubleSpinBox>)
        .def("setRange", &setFloatRange)
        .def("setValue", &setFloatValue);
    cls.property("cleanText", &floatCleanText);
    // The one property IntEdit lacks. It has to be in the map with the range and the value, so
    // that one call can put them in order.
    luaTableProperty(cls, map, "decimals", &floatDecimals, &setFloatDecimals);
    luaTableProperty(cls, map, "maximum", &floatMaximum, &setFloatMaximum);
    luaTableProperty(cls, map, "minimum", &floatMinimum, &setFloatMinimum);
    luaTableProperty(cls, map, "max", &floatMaximum, &setFloatMaximum);
    luaTableProperty(cls, map, "min", &floatMinimum, &setFloatMinimum);
    luaTableProperty(cls, map, "prefix", &floatPrefix, &setFloatPrefix);
    luaTableProperty(cls, map, "singleStep", &floatSingleStep, &setFloatSingleStep);
    luaTableProperty(cls, map, "suffix", &floatSuffix, &setFloatSuffix);
    luaTableProperty(cls, map, "value", &floatValue, &setFloatValue);
    luaSignalProperty<QDoubleSpinBox, doubleValueChangedSignature>(cls, &map, "valueChanged");
    return cls;
}
