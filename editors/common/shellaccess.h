#ifndef SHELLACCESS_H
#define SHELLACCESS_H

#include <QtGlobal>

class QMainWindow;
class QString;

// What the editors ask of the running shell, answered also when there is none
// (an editor made alone, in tests).

// The shell's main window, the parent of an editor's dialogs; null with no shell.
QMainWindow *shellWindow();

// The shell's text of action id (empty when the shell has none); fallback,
// taken as Latin-1, when there is no shell.
QString actionCaption(uint id, const char *fallback);

#endif // SHELLACCESS_H
