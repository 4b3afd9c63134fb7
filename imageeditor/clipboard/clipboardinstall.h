#ifndef CLIPBOARDINSTALL_H
#define CLIPBOARDINSTALL_H

class QInterface;

// Gives the controller its clipboard container: one dialog over the main
// window, shown by View > Clipboard container, kept among the floating
// dialogs ("clipboard") and re-translated with the program; its requests run
// the current editor's cut, copy and paste. A tool of the editor factories.
void installClipboardDialog(QInterface *controller);

#endif // CLIPBOARDINSTALL_H
