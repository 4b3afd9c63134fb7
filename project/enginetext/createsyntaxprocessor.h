#ifndef CREATESYNTAXPROCESSOR_H
#define CREATESYNTAXPROCESSOR_H

class QSyntaxProcessor;
class QTextDocument;

// The one place where the syntax processors of the languages are made, on
// `document` with the program's language tables: 1 the engine language (with
// checking), 2 Lua, any other number plain text. The caller owns the result.
// A language whose processor a higher library installed gets that one; the
// others get the model's own (outline only for the engine language).
QSyntaxProcessor *createSyntaxProcessor(int language, QTextDocument *document);

// Makes the processor of one language; null leaves it to the model.
using SyntaxProcessorFactory = QSyntaxProcessor *(*)(QTextDocument *document);

// Installs the factory of a language (1 or 2; others are ignored); null gives
// the language back to the model. Texts made afterwards use it; processors
// that exist already stay as they are.
void setSyntaxProcessorFactory(int language, SyntaxProcessorFactory factory);

#endif // CREATESYNTAXPROCESSOR_H
