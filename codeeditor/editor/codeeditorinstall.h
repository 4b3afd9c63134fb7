#ifndef CODEEDITORINSTALL_H
#define CODEEDITORINSTALL_H

// Puts the code editor's parts into the model's seams, once at start-up
// before any text document is made: the folding layout of text documents,
// the Lua highlighter, the engine language's tables, processor and outline,
// and the layout strategy of the code font.
void installCodeEditor();

#endif // CODEEDITORINSTALL_H
