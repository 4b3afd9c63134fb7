#ifndef TEXTEDITORFACTORIES_H
#define TEXTEDITORFACTORIES_H

#include "shell/qeditorfactories.h"

// Puts the text workspace and the text editors of the definitions, commands
// and state files in place of whatever the factories held for them (the
// tests' doubles).
void addTextEditors(QEditorFactories &factories);

#endif // TEXTEDITORFACTORIES_H
