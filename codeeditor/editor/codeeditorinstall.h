#ifndef CODEEDITORINSTALL_H
#define CODEEDITORINSTALL_H

// Puts the code editor's parts into the model's seams, once at start-up
// before any text document is made: the folding layout of text documents,
// the Lua highlighter, and the engine language's tables, processor and outline.
void installCodeEditor();

#endif // CODEEDITORINSTALL_H
