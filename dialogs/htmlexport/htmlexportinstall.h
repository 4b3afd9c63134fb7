#ifndef HTMLEXPORTINSTALL_H
#define HTMLEXPORTINSTALL_H

class QInterface;

// Gives the controller's "Export to HTML" command its dialog, run on the
// current project; a tool of the editor factories.
void installHtmlExport(QInterface *controller);

#endif // HTMLEXPORTINSTALL_H
