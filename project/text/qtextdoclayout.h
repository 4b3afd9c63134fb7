#ifndef QTEXTDOCLAYOUT_H
#define QTEXTDOCLAYOUT_H

class QAbstractTextDocumentLayout;
class QTextDocument;

// Every project text document gets the plain-text layout of the code editor,
// which lives with the widgets. The model knows it only through this factory:
// the code editor installs its maker at start-up; without one, a document gets
// a layout that lays out nothing, so that an edit costs the lines it touches
// and not a relayout of the whole text.
using QTextDocLayoutFactory = QAbstractTextDocumentLayout *(*)(QTextDocument *document);

void setTextDocLayoutFactory(QTextDocLayoutFactory factory);

// Gives the document its layout: the installed one, or the default. Call it
// once on every new text document so highlighters hear of its edits.
void installTextDocLayout(QTextDocument *document);

#endif // QTEXTDOCLAYOUT_H
