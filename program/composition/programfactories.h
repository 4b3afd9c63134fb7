#ifndef PROGRAMFACTORIES_H
#define PROGRAMFACTORIES_H

#include "shell/qeditorfactories.h"

// The editors, side panels, workspaces and tools of the program in their
// registration order, with the dialogs the libraries below the editors ask
// through (go to line, code page, state-controller templates, sprite file
// version) handed to them. The program and the tests that check the window
// as users get it compose it from here.
QEditorFactories programFactories();

#endif // PROGRAMFACTORIES_H
