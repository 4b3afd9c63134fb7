#ifndef QLUATEXTS_H
#define QLUATEXTS_H

// Where a script's text enters a Qt member. Qt lays a text out in one call
// that no look at the run's clock can break, and its time grows faster than
// the text: a line without a place to break is wrapped in quadratic time, a
// table inside a table is laid out again for each level, a style sheet is
// matched rule by rule against every widget it reaches. Each kind of text is
// therefore held to what Qt lays out in well under a second, and a text past
// its bound is refused with an error naming the member and the bound. The
// text is charged to the run's memory account as luaChargeText does.

#include <QtGlobal>

struct lua_State;
class QObject;
class QString;
class QVariant;

enum class QLuaTextKind {
    // Labels, buttons, titles, tool tips, prefixes, window texts, item and
    // painter texts: luaInterfaceTextLimit characters, rich text's layout
    // bounded (luaRichTextFits).
    Interface,
    // A label's text read as Markdown: luaInterfaceTextLimit characters, the
    // HTML inside it bounded as Markdown passes it on (no closing tag
    // trusted for the nesting; the tables weighed as Qt builds them).
    Markdown,
    // Texts Qt shows as they are, never as HTML (item texts, header labels,
    // combo box entries): luaInterfaceTextLimit characters.
    Plain,
    // A style sheet: luaStyleSheetLimit characters.
    StyleSheet,
    // An editor's plain text given in one call: luaEditorTextLimit
    // characters, no line longer than luaEditorLineLimit.
    Editor,
    // An editor's HTML given in one call: luaEditorTextLimit characters, no
    // paragraph or cell longer than luaEditorLineLimit characters of text,
    // its layout bounded (luaRichTextFits).
    EditorRich,
    // An editor's Markdown given in one call: luaEditorTextLimit characters,
    // no paragraph (lines Markdown joins) longer than luaEditorLineLimit, the
    // HTML inside bounded as for Markdown.
    EditorMarkdown
};

constexpr qsizetype luaInterfaceTextLimit = 100000;
constexpr qsizetype luaStyleSheetLimit = 20000;
// An editor's document as a whole is held to luaEditorTextLimit characters
// and luaEditorBlockLimit blocks (paragraphs, lines), however many calls
// grew it: Qt lays the whole document out again when the editor is shown or
// resized. One call adds at most luaEditorCallLineLimit lines, which Qt
// lays out one by one inside the call.
constexpr qsizetype luaEditorTextLimit = 1000000;
constexpr qsizetype luaEditorLineLimit = 20000;
constexpr qsizetype luaEditorBlockLimit = 100000;
constexpr qsizetype luaEditorCallLineLimit = 20000;
// The most HTML elements open inside one another in a rich text (Qt reads
// each tag in time growing with how many are open around it).
constexpr int luaRichTextNestingLimit = 200;

// The error for text past kind's bound: "<className>: <member> longer than N
// characters", "<className>: <member> has HTML tables nested too deep ..."
// when its rich text would take too long to lay out, and the like; empty
// when it fits. className and member are the names scripts use ("Label",
// "text"). tablesAround: the tables the text goes into (an insertion into a
// cell), counted in its depth.
QString luaTextError(const char *className, const char *member, const QString &text, QLuaTextKind kind,
                     int tablesAround = 0);
// Raises luaTextError's error, if any.
void luaCheckText(lua_State *L, const char *className, const char *member, const QString &text, QLuaTextKind kind,
                  int tablesAround = 0);
// The error for a text an item holds in one of the roles Qt shows: the text
// (display and edit roles) as an item text, the tool tip, status tip and
// "what's this" as interface texts (rich text's layout bounded too); empty
// for other roles and values that are no text.
QString luaItemRoleTextError(const char *className, int role, const QVariant &value);
// The kind a label's text is read as: Markdown when its format says so,
// else Interface (also for an object that is no label).
QLuaTextKind luaLabelTextKind(const QObject *label);
// luaCheckText, then the text charged as part of object in place of what the
// part held (luaChargeText); part names a static text.
void luaEnterText(lua_State *L, QObject *object, const char *part, const char *className, const char *member,
                  const QString &text, QLuaTextKind kind = QLuaTextKind::Interface);

// The longest line of text, in characters (lines end at '\n', '\r' or a
// paragraph separator); 0 for an empty text.
qsizetype luaLongestLine(const QString &text);
// The deepest table luaRichTextFits's reading of text finds (the tables Qt
// makes around a lone cell or row, and table names where Qt skips text,
// included); 0 for none.
int luaRichTextTableDepth(const QString &text);
// The longest run of text between two block breaks of text read as HTML
// (paragraphs, line breaks, list items, cells; lines inside <pre>), tags
// not counted.
qsizetype luaLongestParagraph(const QString &text);
// Whether text, read as HTML, lays out quickly: its tables, weighted by how
// deep each stands (a table n deep is laid out about 2^n times), the places
// of their grids (the widest row's columns with their column spans, by the
// rows and row spans: Qt makes every place, spanned or not) and the
// characters inside them stay within a fixed amount of work, and no more
// than luaRichTextNestingLimit elements are open at once. The reading is
// Qt's (comments, quoted attributes, entities, the tables Qt makes for a
// lone cell or row), except that it only ever reads more: a table or block
// name anywhere Qt skips text (a comment, an attribute, the rest of a tag)
// counts as opened there and never closed, and a closing tag spelled with an
// entity closes nothing. tablesAround tables stand around the text. True
// for a text without '<'. An error naming what is too deep goes to why when
// false.
bool luaRichTextFits(const QString &text, QString *why = nullptr, int tablesAround = 0);

// The lines an editor's text makes, at most: plain text's line ends
// ('\n', '\r', paragraph separators) and one; with rich, every tag that may
// start a block (paragraphs, items, cells, ...) and every line end counted
// too, whatever reads the text (HTML, Markdown).
qsizetype luaEditorLines(const QString &text, bool rich);
// "<className>: <member> has more than N lines" when text makes more
// lines than one call may add (luaEditorCallLineLimit), and "<className>:
// <member> makes the document longer than N characters" or "... hold more
// than N lines" when the document, holding heldCharacters characters (its
// text's, without the last paragraph's end) and heldBlocks blocks (0 and 0
// for a call that replaces it all), would pass luaEditorTextLimit
// or luaEditorBlockLimit with what text adds. rich: the text is read as
// HTML or Markdown. Empty when it fits.
QString luaEditorDocumentError(const char *className, const char *member, const QString &text, bool rich,
                               qsizetype heldCharacters, qsizetype heldBlocks);
// Raises luaEditorDocumentError's error, if any.
void luaCheckEditorDocument(lua_State *L, const char *className, const char *member, const QString &text, bool rich,
                            qsizetype heldCharacters, qsizetype heldBlocks);

// A property set by name (Object.setProperty) passes the checks of the
// member that sets it: a text for a declared text property of object (its
// style sheet, an editor's text, HTML or Markdown, a label's text as its
// format reads it, any other interface text) is held to the same bound, and
// a label's "textFormat" made Markdown holds the label's text to Markdown's.
// Dynamic properties and other values that are no text are left alone.
void luaCheckPropertyText(lua_State *L, const QObject *object, const char *name, const QVariant &value);

#endif // QLUATEXTS_H
