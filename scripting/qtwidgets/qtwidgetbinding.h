#ifndef QTWIDGETBINDING_H
#define QTWIDGETBINDING_H

#include <luabind/scope.hpp>

// The registrations of the widget side of the Qt binding, each returning the
// class (or classes) for openQtBinding to join after Object, base classes
// first.

// "Widget": QWidget, its members and the common Widget map.
luabind::scope bindWidget();
// "Frame", "Dialog", "GroupBox".
luabind::scope bindFrame();
luabind::scope bindDialog();
luabind::scope bindGroupBox();
// "Layout", then "BoxLayout", "VBoxLayout", "HBoxLayout", "GridLayout",
// "FormLayout", "StackedLayout" and "SpacerItem".
luabind::scope bindLayout();
luabind::scope bindLayouts();
// "AbstractButton", "PushButton", "CheckBox", "RadioButton", "ButtonGroup"
// and "KeySequence".
luabind::scope bindButtons();
// "AbstractScrollArea", "Label", "LineEdit".
luabind::scope bindAbstractScrollArea();
luabind::scope bindLabel();
luabind::scope bindLineEdit();
// "ListWidgetItem", "ListWidget"; "TreeWidgetItem", "TreeWidget";
// "TableWidgetItem", "TableWidget", "TableWidgetSelectionRange". Each item
// class before its view.
luabind::scope bindListWidgetItem();
luabind::scope bindListWidget();
luabind::scope bindTreeWidgetItem();
luabind::scope bindTreeWidget();
luabind::scope bindTableWidgetItem();
luabind::scope bindTableWidget();
luabind::scope bindTableWidgetSelectionRange();
// "TextEdit", "PlainTextEdit" (after AbstractScrollArea).
luabind::scope bindTextEdit();
luabind::scope bindPlainTextEdit();
// "WizardPage", "Wizard" (after Dialog).
luabind::scope bindWizardPage();
luabind::scope bindWizard();
// "ProgressBar", "ProgressDialog" (after Dialog).
luabind::scope bindProgressBar();
luabind::scope bindProgressDialog();

// Releases the keyboard and mouse grabs and closes the popups a script left
// open, which would otherwise take every key and click meant for a question
// the program asks while the script runs.
void releaseScriptGrabs();

#endif // QTWIDGETBINDING_H
