#ifndef EDITORMENU_H
#define EDITORMENU_H

class QMenu;

// A graphic editor's own menu, placed in the main window's menu bar before
// the last two entries (Tools and Help) and owned by the bar. Null when no
// controller or window exists (an editor made alone, in tests); the editor
// then makes no menu.
QMenu *insertEditorMenu();

#endif // EDITORMENU_H
