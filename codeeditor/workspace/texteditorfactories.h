#ifndef TEXTEDITORFACTORIES_H
#define TEXTEDITORFACTORIES_H

#include "shell/qeditorfactories.h"

// Puts the text workspace and the editors of the definitions, commands and
// state files in place of their stand-ins.
void addTextEditors(QEditorFactories &factories);

#endif // TEXTEDITORFACTORIES_H
