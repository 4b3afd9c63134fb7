#ifndef QLUADOCUMENTGUARD_H
#define QLUADOCUMENTGUARD_H

// Qt lays a rich text out in documents of its own that the program never
// makes: a label's (and so a tool tip's, a message box's, a wizard's title,
// a progress dialog's text), and the "what's this" window's. Such a document
// reads whatever its text names from a file itself (QFile::readAll, then
// QImage::load of a picture's name), whatever a check of the text missed.
//
// Once the guard is installed, the document of every label is handed, as Qt
// makes it and before it reads a text, to a document of the program's own:
// every resource it asks for is answered by luaInlineResource (a data:
// picture decoded by the program's readers, a data: style sheet's text, the
// program's own ":/" pictures, and an empty answer for anything else), so no
// name it holds reaches a file. A "what's this" text that might be rich is
// shown as the text it reads as: Qt's window for it has a document nothing
// can reach, so it is given the text with every tag spelled out.

class QString;

// Installs the guard on the application (once; later calls do nothing).
// Nothing happens without a QApplication (a program without widgets).
void luaGuardTextDocuments();

// The "what's this" text Qt is given for text: a text that might be rich is
// read by a document answering as above and given back as its plain text,
// escaped and broken into paragraphs (Qt::convertFromPlainText); any other
// text as it is.
QString luaShownWhatsThis(const QString &text);

#endif // QLUADOCUMENTGUARD_H
