#ifndef INPUTBINDING_H
#define INPUTBINDING_H

#include <luabind/scope.hpp>

// The input widgets of the Qt binding, each returning its class for
// openQtBinding to join after Widget, base classes first.

// "ComboBox": QComboBox, with entry lists in its constructor table.
luabind::scope bindComboBox();
// "AbstractSpinBox", "IntEdit" (QSpinBox), "FloatEdit" (QDoubleSpinBox).
luabind::scope bindAbstractSpinBox();
luabind::scope bindIntEdit();
luabind::scope bindFloatEdit();
// "AbstractSlider", "Slider", "ScrollBar".
luabind::scope bindAbstractSlider();
luabind::scope bindSlider();
luabind::scope bindScrollBar();

#endif // INPUTBINDING_H
