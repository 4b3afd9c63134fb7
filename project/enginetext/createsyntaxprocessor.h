#ifndef CREATESYNTAXPROCESSOR_H
#define CREATESYNTAXPROCESSOR_H

class QSyntaxProcessor;
class QTextDocument;

// The one place where the syntax processors of the languages are made, on
// `document` with the program's language tables: 1 the engine language (with
// checking), 2 Lua, any other number plain text. The caller owns the result.
QSyntaxProcessor *createSyntaxProcessor(int language, QTextDocument *document);

#endif // CREATESYNTAXPROCESSOR_H
