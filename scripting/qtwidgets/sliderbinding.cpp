/*
 * Exposes Qt's slider widgets to Lua as "AbstractSlider", "Slider" and "ScrollBar", each made
 * empty, with a parent or from a table of properties. Tables pass through applySliderMaps, which
 * joins the Widget map, the AbstractSlider map and the class's own map in a single run. The bind
 * functions fill these maps and register the classes, so they have to run before a script's table
 * can find its keys. The small free functions adapt Qt's members to plain ints, bools and doubles,
 * and enum values coming from Lua pass through luaEnum with the lowest and highest value allowed.
 */
#include "qtwidgets/inputbinding.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QAbstractSlider>
#include <QScrollBar>
#include <QSlider>

namespace {

// Named arrays, because luaSignalProperty takes the signature as a template argument and a string
// literal cannot be one. The text names the parameter types only, as Qt's signal lookup expects.
const char actionTriggeredSignature[] = "actionTriggered(int)";
const char rangeChangedSignature[] = "rangeChanged(int,int)";
const char sliderMovedSignature[] = "sliderMoved(int)";
const char sliderPressedSignature[] = "sliderPressed()";
const char sliderReleasedSignature[] = "sliderReleased()";
const char valueChangedSignature[] = "valueChanged(int)";

// Filled by bindAbstractSlider and read for all three classes. As a function-local static it is
// built on first use, so it does not depend on the order in which other files initialise their
// globals.
QLuaPropertyMap &abstractSliderMap()
{
    static QLuaPropertyMap map;
    return map;
}
// Holds the tick keys only; the rest of a Slider's keys are found in the two maps applied with it.
QLuaPropertyMap &sliderMap()
{
    static QLuaPropertyMap map;
    return map;
}
// ScrollBar has no keys of its own: its tables are served by the Widget and
// AbstractSlider maps.
QLuaPropertyMap &scrollBarMap()
{
    static QLuaPropertyMap map;
    return map;
}

// One priority across the maps: the range is in place before the value.
void applySliderMaps(QAbstractSlider *slider, const luabind::object &table)
{
    // A target stores its object untyped, so each pointer is first converted to the class its map
    // was filled for. The setters in the Widget map expect a QWidget, not whatever the caller had.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(slider)}, {&abstractSliderMap(), slider}},
                      table);
}
void applySliderMaps(QSlider *slider, const luabind::object &table)
{
    // With { value = 300, maximum = 500 } the maximum goes in first and 300 is kept. The other way
    // round, a new slider with Qt's default maximum of 99 would cut the value to 99.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(slider)},
                       {&abstractSliderMap(), static_cast<QAbstractSlider *>(slider)},
                       {&sliderMap(), slider}},
                      table);
}
void applySliderMaps(QScrollBar *bar, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(bar)},
                       {&abstractSliderMap(), static_cast<QAbstractSlider *>(bar)},
                       {&scrollBarMap(), bar}},
                      table);
}

// T may be QAbstractSlider itself, which Qt lets be instantiated despite its name.
template <class T>
void initSlider(const luabind::argument &self)
{
    adoptQObject(self, new T);
}
template <class T>
void initSliderWithParent(const luabind::argument &self, QWidget *parent)
{
    // Kept in a named local so that it spans both the construction and the adoption; an unnamed
    // temporary would be gone before the child is made.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new T(parent));
}
template <class T>
void initSliderOriented(const luabind::argument &self, double orientation)
{
    // Lua passes a number; the accepted ends are Qt::Horizontal (1) and Qt::Vertical (2). The
    // conversion is done before T's constructor runs.
    adoptQObject(self, new T(luaEnum(orientation, Qt::Horizontal, Qt::Vertical, "orientation")));
}
template <class T>
void initSliderOrientedWithParent(const luabind::argument &self, double orientation, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new T(luaEnum(orientation, Qt::Horizontal, Qt::Vertical, "orientation"), parent));
}
template <class T>
void initSliderTable(const luabind::argument &self, const luabind::object &table)
{
    // The slider is adopted before the table is applied: if one of the setters throws on a bad
    // value, the object already belongs to the Lua value and is not leaked.
    auto *slider = new T;
    adoptQObject(self, slider);
    applySliderMaps(slider, table);
}
// Applies a table to an existing slider. The overload of applySliderMaps is picked at compile time
// from T, so a QSlider also gets its tick keys. The result is the value it was called on, which
// lets a script use the call as an expression.
template <class T>
luabind::object callSlider(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *slider = luabind::object_cast<T *>(value))
        applySliderMaps(slider, table);
    return value;
}

// The accepted actions run from SliderNoAction (0) to SliderMove (7).
void triggerActionOf(QAbstractSlider &s, double action) { s.triggerAction(luaEnum(action, QAbstractSlider::SliderNoAction, QAbstractSlider::SliderMove, "slider action")); }
// Serves both the method and the "value" property. Qt clamps to the range: with 0 to 99, a value
// of 150 becomes 99.
void setValueOf(QAbstractSlider &s, int v) { s.setValue(v); }
void setOrientationOf(QAbstractSlider &s, double v) { s.setOrientation(luaEnum(v, Qt::Horizontal, Qt::Vertical, "orientation")); }
// Qt keeps the range valid by moving the other end: with 10 to 50, a maximum of 5 gives 5 to 5.
// setMinimum does the same upwards.
void setMaximumOf(QAbstractSlider &s, int v) { s.setMaximum(v); }
void setMinimumOf(QAbstractSlider &s, int v) { s.setMinimum(v); }
// A maximum below the minimum is raised to it: (10, 3) gives 10 to 10.
void setRangeOf(QAbstractSlider &s, int minimum, int maximum) { s.setRange(minimum, maximum); }

bool invertedAppearanceOf(const QAbstractSlider &s) { return s.invertedAppearance(); }
void setInvertedAppearanceOf(QAbstractSlider &s, bool v) { s.setInvertedAppearance(v); }
bool invertedControlsOf(const QAbstractSlider &s) { return s.invertedControls(); }
void setInvertedControlsOf(QAbstractSlider &s, bool v) { s.setInvertedControls(v); }
int maximumOf(const QAbstractSlider &s) { return s.maximum(); }
int minimumOf(const QAbstractSlider &s) { return s.minimum(); }
// Returned as a plain int, the same 1 or 2 the setter accepts, so a value read from one slider can
// be given to another.
int orientationOf(const QAbstractSlider &s) { return int(s.orientation()); }
int pageStepOf(const QAbstractSlider &s) { return s.pageStep(); }
void setPageStepOf(QAbstractSlider &s, int v) { s.setPageStep(v); }
int singleStepOf(const QAbstractSlider &s) { return s.singleStep(); }
void setSingleStepOf(QAbstractSlider &s, int v) { s.setSingleStep(v); }
int sliderPositionOf(const QAbstractSlider &s) { return s.sliderPosition(); }
// While tracking is off the position can differ from the value; with tracking on, the value
// follows at once.
void setSliderPositionOf(QAbstractSlider &s, int v) { s.setSliderPosition(v); }
bool sliderDownOf(const QAbstractSlider &s) { return s.isSliderDown(); }
// Ending the press makes Qt take over a position that has not reached the value yet.
void setSliderDownOf(QAbstractSlider &s, bool v) { s.setSliderDown(v); }
bool trackingOf(const QAbstractSlider &s) { return s.hasTracking(); }
void setTrackingOf(QAbstractSlider &s, bool v) { s.setTracking(v); }
int valueOf(const QAbstractSlider &s) { return s.value(); }

int tickIntervalOf(const QSlider &s) { return s.tickInterval(); }
void setTickIntervalOf(QSlider &s, int v) { s.setTickInterval(v); }
int tickPositionOf(const QSlider &s) { return int(s.tickPosition()); }
// Accepts NoTicks (0) to TicksBothSides (3).
void setTickPositionOf(QSlider &s, double v) { s.setTickPosition(luaEnum(v, QSlider::NoTicks, QSlider::TicksBothSides, "tick position")); }

} // namespace

luabind::scope bindAbstractSlider()
{
    using luabind::class_;
    QLuaPropertyMap &map = abstractSliderMap();
    class_<QAbstractSlider, QWidget> cls("AbstractSlider");
    cls.def("__init", &initSlider<QAbstractSlider>)
        .def("__init", &initSliderWithParent<QAbstractSlider>)
        .def("__call", &callSlider<QAbstractSlider>)
        .def("__init", &initSliderTable<QAbstractSlider>)
        .def("triggerAction", &triggerActionOf)
        .def("setValue", &setValueOf)
        .def("setOrientation", &setOrientationOf)
        .def("setMaximum", &setMaximumOf)
        .def("setMax", &setMaximumOf)
        .def("setMinimum", &setMinimumOf)
        .def("setMin", &setMinimumOf)
        .def("setRange", &setRangeOf);
    luaTableProperty(cls, map, "invertedAppearance", &invertedAppearanceOf, &setInvertedAppearanceOf);
    luaTableProperty(cls, map, "invertedControls", &invertedControlsOf, &setInvertedControlsOf);
    luaTableProperty(cls, map, "maximum", &maximumOf, &setMaximumOf);
    luaTableProperty(cls, map, "minimum", &minimumOf, &setMinimumOf);
    // "max" and "min" are second names for the same getters and setters, so there is no separate
    // state to keep in step.
    luaTableProperty(cls, map, "max", &maximumOf, &setMaximumOf);
    luaTableProperty(cls, map, "min", &minimumOf, &setMinimumOf);
    luaTableProperty(cls, map, "orientation", &orientationOf, &setOrientationOf);
    luaTableProperty(cls, map, "pageStep", &pageStepOf, &setPageStepOf);
    luaTableProperty(cls, map, "singleStep", &singleStepOf, &setSingleStepOf);
    luaTableProperty(cls, map, "sliderPosition", &sliderPositionOf, &setSliderPositionOf);
    luaTableProperty(cls, map, "sliderDown", &sliderDownOf, &setSliderDownOf);
    luaTableProperty(cls, map, "tracking", &trackingOf, &setTrackingOf);
    luaTableProperty(cls, map, "value", &valueOf, &setValueOf);
    // The signals go into the shared map too, so tables for Slider and ScrollBar can name them,
    // not just those for AbstractSlider.
    luaSignalProperty<QAbstractSlider, actionTriggeredSignature>(cls, &map, "actionTriggered");
    luaSignalProperty<QAbstractSlider, rangeChangedSignature>(cls, &map, "rangeChanged");
    luaSignalProperty<QAbstractSlider, sliderMovedSignature>(cls, &map, "sliderMoved");
    luaSignalProperty<QAbstractSlider, sliderPressedSignature>(cls, &map, "sliderPressed");
    luaSignalProperty<QAbstractSlider, sliderReleasedSignature>(cls, &map, "sliderReleased");
    luaSignalProperty<QAbstractSlider, valueChangedSignature>(cls, &map, "valueChanged");
    return cls;
}

luabind::scope bindSlider()
{
    using luabind::class_;
    QLuaPropertyMap &map = sliderMap();
    // The base has to be registered earlier, since Slider inherits its members and signals from
    // "AbstractSlider".
    class_<QSlider, QAbstractSlider> cls("Slider");
    cls.def("__init", &initSlider<QSlider>)
        .def("__init", &initSliderWithParent<QSlider>)
        .def("__init", &initSliderOrientedWithParent<QSlider>)
        .def("__init", &initSliderOriented<QSlider>)
        .def("__call", &callSlider<QSlider>)
        .def("__init", &initSliderTable<QSlider>);
    // Entered in sliderMap rather than the shared map, so a ScrollBar's table has no tick keys.
    luaTableProperty(cls, map, "tickInterval", &tickIntervalOf, &setTickIntervalOf);
    luaTableProperty(cls, map, "tickPosition", &tickPositionOf, &setTickPositionOf);
    return cls;
}

luabind::scope bindScrollBar()
{
    using luabind::class_;
    class_<QScrollBar, QAbstractSlider> cls("ScrollBar");
    cls.def("__init", &initSlider<QScrollBar>)
        .def("__init", &initSliderWithParent<QScrollBar>)
        .def("__init", &initSliderOrientedWithParent<QScrollBar>)
        .def("__init", &initSliderOriented<QScrollBar>)
        .def("__call", &callSlider<QScrollBar>)
        .def("__init", &initSliderTable<QScrollBar>);
    return cls;
}
