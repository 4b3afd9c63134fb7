#ifndef PLACEHOLDERFACTORIES_H
#define PLACEHOLDERFACTORIES_H

#include "shell/qeditorfactories.h"

// Every workspace, editor and side editor as a placeholder, in registration
// order; the composition root swaps in the real ones as their libraries come.
QEditorFactories placeholderFactories();

#endif // PLACEHOLDERFACTORIES_H
