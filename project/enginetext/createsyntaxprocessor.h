#ifndef CREATESYNTAXPROCESSOR_H
#define CREATESYNTAXPROCESSOR_H

class QSyntaxProcessor;
class QTextDocument;

// The one place where the syntax processors of the languages are made, on
// `document` with the program's language tables: 1 the engine language (with
// checking), 2 Lua, any other number plain text. The caller owns the result.
QSyntaxProcessor *createSyntaxProcessor(int language, QTextDocument *document);

// Makes the Lua processor of a document; the caller owns it.
using QLuaSyntaxProcessorMaker = QSyntaxProcessor *(*)(QTextDocument *document);
// The code editor installs its Lua highlighter here at start-up; null
// restores the model's plain Lua processor.
void setLuaSyntaxProcessorMaker(QLuaSyntaxProcessorMaker maker);

#endif // CREATESYNTAXPROCESSOR_H
