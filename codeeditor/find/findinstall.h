#ifndef FINDINSTALL_H
#define FINDINSTALL_H

class QInterface;

// Gives the controller its quick find bar (hidden, below the workspaces) and
// its multi-line find dialog, whose requests reach the current editor through
// the controller, and lets the Edit menu's two find actions show them. The
// controller keeps both with the window settings and deletes them; given
// before its start-up (a tool of the editor factories), the bar and the dialog
// come back as they were left.
void installFind(QInterface *controller);

#endif // FINDINSTALL_H
