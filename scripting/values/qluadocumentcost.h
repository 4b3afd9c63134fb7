#ifndef QLUADOCUMENTCOST_H
#define QLUADOCUMENTCOST_H

// What the getters that write a whole document out build: Qt writes a
// document into one string as it walks it (HTML with a paragraph's markup
// for each block and a span's for each formatted run, Markdown, plain text),
// the string growing as it goes, and the binding converts the result for
// Lua. A TextEdit holding millions of short paragraphs has Qt build
// gigabytes inside one getter, before any look at the run's memory. The
// output is weighed from the document before the getter runs, an upper
// bound of what writing it takes, and refused with "not enough memory" when
// it does not fit what the run has left.

#include <QtGlobal>

struct lua_State;
class QObject;
class QTextDocument;

enum class QLuaDocumentOutput { PlainText, Html, Markdown };

// The bytes writing document out in form takes at most, with the string's
// growth and the conversion for Lua: the output's characters times
// luaOutputBytesPerCharacter. Stops weighing once past limit (a negative
// limit: never), answering more than limit.
qint64 luaDocumentOutputBytes(const QTextDocument &document, QLuaDocumentOutput form, qint64 limit = -1);
// The bytes a getter building a text of characters takes at most.
qint64 luaTextOutputBytes(qint64 characters);
// Raises "not enough memory" unless writing document out in form fits L's
// budget now.
void luaRequireDocumentOutput(lua_State *L, const QTextDocument &document, QLuaDocumentOutput form);
// The same for a property read by name: the editors' html, markdown and
// plainText write their documents out; nothing for any other property or
// object.
void luaRequirePropertyOutput(lua_State *L, const QObject &object, const char *name);

#endif // QLUADOCUMENTCOST_H
