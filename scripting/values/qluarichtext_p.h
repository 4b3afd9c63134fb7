#ifndef QLUARICHTEXT_P_H
#define QLUARICHTEXT_P_H

// What the text checks of qluatexts.cpp take from the weighing of rich text
// and Markdown (qluarichtext.cpp); the rest of it is declared in qluatexts.h.

#include <QtGlobal>

class QString;

// Whether the HTML element tag (its lower-case name) ends a paragraph where
// Qt lays the text out.
bool luaTagBreaksParagraph(const QString &tag);

// The longest paragraph of the Markdown text, in characters: Markdown joins
// a paragraph's lines into one until a blank line or a line that starts a
// block of its own.
qsizetype luaLongestMarkdownParagraph(const QString &text);

// Whether Qt can lay out the Markdown text within the bounds of rich text:
// false, with the reason in why when given, for elements nested too deep and
// tables too large or too heavy.
bool luaMarkdownFits(const QString &text, QString *why);

#endif // QLUARICHTEXT_P_H
