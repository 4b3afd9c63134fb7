#ifndef SHELLDIALOGSINSTALL_H
#define SHELLDIALOGSINSTALL_H

class QInterface;

// Gives the controller its own windows: the "Issues" window, which Check
// errors and the error indicator show, follows the current project and
// sends a double-clicked message's place to the controller; the calculator,
// shown by its View action and kept with the window settings among the
// floating dialogs; and the about box of the Help menu. A tool of the editor
// factories, so the calculator's place and visibility come back at start-up.
void installShellDialogs(QInterface *controller);

#endif // SHELLDIALOGSINSTALL_H
