#ifndef SCRIPTEDITORINSTALL_H
#define SCRIPTEDITORINSTALL_H

class QInterface;

// Tools > Script editor opens the script editor modally; a script saved under
// a new name is listed in the Tools menu at once, and closing the editor
// builds the menu again and hands the current project to the editors anew
// (a run may have changed it).
void installScriptEditor(QInterface *controller);

#endif // SCRIPTEDITORINSTALL_H
