#include "qtwidgets/qtwidgetbinding.h"

#include "qtvalues/paintvalues.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <lua.hpp>

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

const char textChangedSignature[] = "textChanged()";
const char copyAvailableSignature[] = "copyAvailable(bool)";
const char cursorPositionChangedSignature[] = "cursorPositionChanged()";
const char redoAvailableSignature[] = "redoAvailable(bool)";
const char undoAvailableSignature[] = "undoAvailable(bool)";
const char selectionChangedSignature[] = "selectionChanged()";
const char blockCountChangedSignature[] = "blockCountChanged(int)";

QLuaPropertyMap &textEditMap()
{
    static QLuaPropertyMap map;
    return map;
}

QLuaPropertyMap &plainTextEditMap()
{
    static QLuaPropertyMap map;
    return map;
}

// Edits send textChanged and friends, which may reach the script's handlers
// and, through layouts and filters, Lua virtuals.
template <class Edit, void (*Call)(Edit &)>
void guardedEdit(Edit &edit, lua_State *L)
{
    QLuaCallGuard guard(L);
    Call(edit);
    guard.finish();
}

QTextDocument::FindFlags findFlags(int flags)
{
    return QTextDocument::FindFlags(QFlag(flags));
}

// Qt 6 measures tab stops as a distance in pixels (a real number); scripts
// keep the integral tabStopWidth of Qt 4.
template <class Edit>
int tabStopWidthOf(const Edit &e)
{
    return int(std::lround(e.tabStopDistance()));
}
template <class Edit>
void setTabStopWidthOf(Edit &e, int v)
{
    e.setTabStopDistance(qreal(v));
}

template <class Edit>
QString selectedTextOf(const Edit &e)
{
    return e.textCursor().selectedText();
}

// The colour a cursor standing at its position would write with.
QColor colourAt(const QTextCursor &cursor)
{
    return cursor.charFormat().foreground().color();
}

// Calls f(edit, text, colour); a Lua error ends lookColor with it.
void reportRun(lua_State *L, const luabind::object &f, QTextEdit *edit, const QString &text, const QColor &colour)
{
    const int top = lua_gettop(L);
    f.push(L);
    pushQObject(L, edit);
    pushQString(L, text);
    luabind::object(L, colour).push(L);
    if (lua_pcall(L, 3, 0, 0) != LUA_OK) {
        const QString message = popLuaError(L);
        lua_settop(L, top);
        throw std::runtime_error(message.toStdString());
    }
    lua_settop(L, top);
}

// Splits the document into runs of one text colour and hands each to f, in
// document order. Each step places a cursor of its own at explicit positions
// (the run's start as anchor, just past the character taken in as position):
// stepping one character back and forth, as Qt 4 allowed, leaves Qt 6's
// cursor where it was at a run's edge, and the walk never ends. The editor's
// own cursor and selection are never touched.
void lookColor(QTextEdit &edit, const luabind::object &f, lua_State *L)
{
    const QPointer<QTextEdit> guard(&edit);
    QTextDocument *document = edit.document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    const int end = cursor.position();

    cursor.setPosition(0);
    QColor current = colourAt(cursor);
    int runStart = 0;
    for (int position = 1; position <= end; ++position) {
        cursor.setPosition(runStart);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        const QColor colour = colourAt(cursor);
        if (colour == current)
            continue;
        cursor.setPosition(runStart);
        cursor.setPosition(position - 1, QTextCursor::KeepAnchor);
        reportRun(L, f, &edit, cursor.selectedText(), current);
        // f may have closed the editor or rewritten its text: the walk
        // ends with the document it walked.
        if (!guard || guard->document() != document || document->characterCount() - 1 != end)
            return;
        current = colour;
        runStart = position - 1;
    }
    cursor.setPosition(runStart);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    reportRun(L, f, &edit, cursor.selectedText(), current);
}

// TextEdit
void applyTextEditMaps(QTextEdit *edit, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(edit)}, {&textEditMap(), edit}}, table);
}
void initTextEdit(const luabind::argument &self)
{
    adoptQObject(self, new QTextEdit);
}
void initTextEditText(const luabind::argument &self, const QString &text)
{
    adoptQObject(self, new QTextEdit(text));
}
void initTextEditTextParent(const luabind::argument &self, const QString &text, QWidget *parent)
{
    adoptQObject(self, new QTextEdit(text, parent));
}
void initTextEditTable(const luabind::argument &self, const luabind::object &table)
{
    auto *edit = new QTextEdit;
    adoptQObject(self, edit);
    applyTextEditMaps(edit, table);
}
luabind::object applyTextEditTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *edit = luabind::object_cast<QTextEdit *>(value))
        applyTextEditMaps(edit, table);
    return value;
}

void teClear(QTextEdit &e) { e.clear(); }
void teCopy(QTextEdit &e) { e.copy(); }
void teCut(QTextEdit &e) { e.cut(); }
void tePaste(QTextEdit &e) { e.paste(); }
void teRedo(QTextEdit &e) { e.redo(); }
void teUndo(QTextEdit &e) { e.undo(); }
void teSelectAll(QTextEdit &e) { e.selectAll(); }
void teEnsureCursorVisible(QTextEdit &e) { e.ensureCursorVisible(); }
void teAppend(QTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.append(t);
    guard.finish();
}
void teInsertHtml(QTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.insertHtml(t);
    guard.finish();
}
void teInsertPlainText(QTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.insertPlainText(t);
    guard.finish();
}
void teSetHtmlCall(QTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.setHtml(t);
    guard.finish();
}
void teSetPlainTextCall(QTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.setPlainText(t);
    guard.finish();
}
void teSetTextCall(QTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.setText(t);
    guard.finish();
}
bool teFind(QTextEdit &e, const QString &t, int flags) { return e.find(t, findFlags(flags)); }
bool teFindForward(QTextEdit &e, const QString &t) { return e.find(t); }
void teScrollToAnchor(QTextEdit &e, const QString &name) { e.scrollToAnchor(name); }
void teSetAlignment(QTextEdit &e, int a) { e.setAlignment(Qt::Alignment(QFlag(a))); }
void teSetCurrentFont(QTextEdit &e, const QFont &f) { e.setCurrentFont(f); }
void teSetFontFamily(QTextEdit &e, const QString &f) { e.setFontFamily(f); }
void teSetFontItalic(QTextEdit &e, bool v) { e.setFontItalic(v); }
void teSetFontPointSize(QTextEdit &e, double v) { e.setFontPointSize(v); }
void teSetFontUnderline(QTextEdit &e, bool v) { e.setFontUnderline(v); }
// Weights come on the scale fonts give scripts (75 is bold).
void teSetFontWeight(QTextEdit &e, int v) { e.setFontWeight(fontWeightFromScript(v)); }
void teSetTextBackgroundColor(QTextEdit &e, const QColor &c) { e.setTextBackgroundColor(c); }
void teSetTextColor(QTextEdit &e, const QColor &c) { e.setTextColor(c); }
void teZoomIn(QTextEdit &e, int range) { e.zoomIn(range); }
void teZoomOut(QTextEdit &e, int range) { e.zoomOut(range); }
void teZoomInOne(QTextEdit &e) { e.zoomIn(1); }
void teZoomOutOne(QTextEdit &e) { e.zoomOut(1); }

QString teText(const QTextEdit &e) { return e.toPlainText(); }
void teSetText(QTextEdit &e, const QString &v) { e.setPlainText(v); }
QString teHtml(const QTextEdit &e) { return e.toHtml(); }
void teSetHtml(QTextEdit &e, const QString &v) { e.setHtml(v); }
bool teReadOnly(const QTextEdit &e) { return e.isReadOnly(); }
void teSetReadOnly(QTextEdit &e, bool v) { e.setReadOnly(v); }
bool teUndoRedo(const QTextEdit &e) { return e.isUndoRedoEnabled(); }
void teSetUndoRedo(QTextEdit &e, bool v) { e.setUndoRedoEnabled(v); }
int teLineWrapMode(const QTextEdit &e) { return int(e.lineWrapMode()); }
void teSetLineWrapMode(QTextEdit &e, int v) { e.setLineWrapMode(QTextEdit::LineWrapMode(v)); }
QString teDocumentTitle(const QTextEdit &e) { return e.documentTitle(); }
void teSetDocumentTitle(QTextEdit &e, const QString &v) { e.setDocumentTitle(v); }
bool teOverwrite(const QTextEdit &e) { return e.overwriteMode(); }
void teSetOverwrite(QTextEdit &e, bool v) { e.setOverwriteMode(v); }
int teCursorWidth(const QTextEdit &e) { return e.cursorWidth(); }
void teSetCursorWidth(QTextEdit &e, int v) { e.setCursorWidth(v); }
bool teTabChangesFocus(const QTextEdit &e) { return e.tabChangesFocus(); }
void teSetTabChangesFocus(QTextEdit &e, bool v) { e.setTabChangesFocus(v); }
int teWordWrapMode(const QTextEdit &e) { return int(e.wordWrapMode()); }
void teSetWordWrapMode(QTextEdit &e, int v) { e.setWordWrapMode(QTextOption::WrapMode(v)); }

// PlainTextEdit
void applyPlainTextEditMaps(QPlainTextEdit *edit, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(edit)}, {&plainTextEditMap(), edit}}, table);
}
void initPlainTextEdit(const luabind::argument &self)
{
    adoptQObject(self, new QPlainTextEdit);
}
void initPlainTextEditText(const luabind::argument &self, const QString &text)
{
    adoptQObject(self, new QPlainTextEdit(text));
}
void initPlainTextEditTextParent(const luabind::argument &self, const QString &text, QWidget *parent)
{
    adoptQObject(self, new QPlainTextEdit(text, parent));
}
void initPlainTextEditTable(const luabind::argument &self, const luabind::object &table)
{
    auto *edit = new QPlainTextEdit;
    adoptQObject(self, edit);
    applyPlainTextEditMaps(edit, table);
}
luabind::object applyPlainTextEditTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *edit = luabind::object_cast<QPlainTextEdit *>(value))
        applyPlainTextEditMaps(edit, table);
    return value;
}

// No Lua class stands for QMenu: handing the menu to Lua raises the binding's
// "Trying to use unregistered class", and the menu goes with the call.
luabind::object createContextMenu(QPlainTextEdit &e, lua_State *L)
{
    const std::unique_ptr<QMenu> menu(e.createStandardContextMenu());
    pushQObject(L, menu.get());
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}
void peClear(QPlainTextEdit &e) { e.clear(); }
void peCopy(QPlainTextEdit &e) { e.copy(); }
void peCut(QPlainTextEdit &e) { e.cut(); }
void pePaste(QPlainTextEdit &e) { e.paste(); }
void peRedo(QPlainTextEdit &e) { e.redo(); }
void peUndo(QPlainTextEdit &e) { e.undo(); }
void peSelectAll(QPlainTextEdit &e) { e.selectAll(); }
void peEnsureCursorVisible(QPlainTextEdit &e) { e.ensureCursorVisible(); }
void peCenterCursor(QPlainTextEdit &e) { e.centerCursor(); }
void peAppendHtml(QPlainTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.appendHtml(t);
    guard.finish();
}
void peAppendPlainText(QPlainTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.appendPlainText(t);
    guard.finish();
}
void peInsertPlainText(QPlainTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.insertPlainText(t);
    guard.finish();
}
void peSetPlainTextCall(QPlainTextEdit &e, const QString &t, lua_State *L)
{
    QLuaCallGuard guard(L);
    e.setPlainText(t);
    guard.finish();
}
bool peFind(QPlainTextEdit &e, const QString &t, int flags) { return e.find(t, findFlags(flags)); }
bool peFindForward(QPlainTextEdit &e, const QString &t) { return e.find(t); }

bool peBackgroundVisible(const QPlainTextEdit &e) { return e.backgroundVisible(); }
void peSetBackgroundVisible(QPlainTextEdit &e, bool v) { e.setBackgroundVisible(v); }
int peBlockCount(const QPlainTextEdit &e) { return e.blockCount(); }
bool peCanPaste(const QPlainTextEdit &e) { return e.canPaste(); }
bool peCenterOnScroll(const QPlainTextEdit &e) { return e.centerOnScroll(); }
void peSetCenterOnScroll(QPlainTextEdit &e, bool v) { e.setCenterOnScroll(v); }
QString peDocumentTitle(const QPlainTextEdit &e) { return e.documentTitle(); }
void peSetDocumentTitle(QPlainTextEdit &e, const QString &v) { e.setDocumentTitle(v); }
bool peReadOnly(const QPlainTextEdit &e) { return e.isReadOnly(); }
void peSetReadOnly(QPlainTextEdit &e, bool v) { e.setReadOnly(v); }
bool peUndoRedo(const QPlainTextEdit &e) { return e.isUndoRedoEnabled(); }
void peSetUndoRedo(QPlainTextEdit &e, bool v) { e.setUndoRedoEnabled(v); }
int peLineWrapMode(const QPlainTextEdit &e) { return int(e.lineWrapMode()); }
void peSetLineWrapMode(QPlainTextEdit &e, int v) { e.setLineWrapMode(QPlainTextEdit::LineWrapMode(v)); }
int peMaximumBlockCount(const QPlainTextEdit &e) { return e.maximumBlockCount(); }
void peSetMaximumBlockCount(QPlainTextEdit &e, int v) { e.setMaximumBlockCount(v); }
bool peOverwrite(const QPlainTextEdit &e) { return e.overwriteMode(); }
void peSetOverwrite(QPlainTextEdit &e, bool v) { e.setOverwriteMode(v); }
int peCursorWidth(const QPlainTextEdit &e) { return e.cursorWidth(); }
void peSetCursorWidth(QPlainTextEdit &e, int v) { e.setCursorWidth(v); }
bool peTabChangesFocus(const QPlainTextEdit &e) { return e.tabChangesFocus(); }
void peSetTabChangesFocus(QPlainTextEdit &e, bool v) { e.setTabChangesFocus(v); }
int peWordWrapMode(const QPlainTextEdit &e) { return int(e.wordWrapMode()); }
void peSetWordWrapMode(QPlainTextEdit &e, int v) { e.setWordWrapMode(QTextOption::WrapMode(v)); }
QString pePlainText(const QPlainTextEdit &e) { return e.toPlainText(); }
void peSetPlainText(QPlainTextEdit &e, const QString &v) { e.setPlainText(v); }

// The signal properties both editors share, in their order.
template <class Edit, class Class>
void textSignalProperties(Class &cls, QLuaPropertyMap &map)
{
    luaSignalProperty<Edit, textChangedSignature>(cls, &map, "textChanged");
    luaSignalProperty<Edit, copyAvailableSignature>(cls, &map, "copyAvailable");
    luaSignalProperty<Edit, cursorPositionChangedSignature>(cls, &map, "cursorPositionChanged");
    luaSignalProperty<Edit, redoAvailableSignature>(cls, &map, "redoAvailable");
    luaSignalProperty<Edit, undoAvailableSignature>(cls, &map, "undoAvailable");
    luaSignalProperty<Edit, selectionChangedSignature>(cls, &map, "selectionChanged");
}

} // namespace

luabind::scope bindTextEdit()
{
    using luabind::class_;
    QLuaPropertyMap &map = textEditMap();
    class_<QTextEdit, QAbstractScrollArea> cls("TextEdit");
    cls.def("__init", &initTextEdit)
        .def("__init", &initTextEditText)
        .def("__init", &initTextEditTextParent)
        .def("__init", &initTextEditTable)
        .def("__call", &applyTextEditTable)
        .def("clear", &guardedEdit<QTextEdit, teClear>)
        .def("append", &teAppend)
        .def("copy", &guardedEdit<QTextEdit, teCopy>)
        .def("cut", &guardedEdit<QTextEdit, teCut>)
        .def("find", &teFind)
        .def("find", &teFindForward)
        .def("insertHtml", &teInsertHtml)
        .def("insertPlainText", &teInsertPlainText)
        .def("paste", &guardedEdit<QTextEdit, tePaste>)
        .def("redo", &guardedEdit<QTextEdit, teRedo>)
        .def("scrollToAnchor", &teScrollToAnchor)
        .def("selectAll", &guardedEdit<QTextEdit, teSelectAll>)
        .def("setAlignment", &teSetAlignment)
        .def("setCurrentFont", &teSetCurrentFont)
        .def("setFontFamily", &teSetFontFamily)
        .def("setFontItalic", &teSetFontItalic)
        .def("setFontPointSize", &teSetFontPointSize)
        .def("setFontUnderline", &teSetFontUnderline)
        .def("setFontWeight", &teSetFontWeight)
        .def("setHtml", &teSetHtmlCall)
        .def("setPlainText", &teSetPlainTextCall)
        .def("setText", &teSetTextCall)
        .def("setTextBackgroundColor", &teSetTextBackgroundColor)
        .def("setTextColor", &teSetTextColor)
        .def("undo", &guardedEdit<QTextEdit, teUndo>)
        .def("zoomIn", &teZoomIn)
        .def("zoomOut", &teZoomOut)
        .def("zoomIn", &teZoomInOne)
        .def("zoomOut", &teZoomOutOne)
        .def("lookColor", &lookColor)
        .def("ensureCursorVisible", &teEnsureCursorVisible);
    cls.property("selectedText", &selectedTextOf<QTextEdit>);
    luaTableProperty(cls, map, "text", &teText, &teSetText);
    luaTableProperty(cls, map, "plainText", &teText, &teSetText);
    luaTableProperty(cls, map, "html", &teHtml, &teSetHtml);
    luaTableProperty(cls, map, "readOnly", &teReadOnly, &teSetReadOnly);
    luaTableProperty(cls, map, "undoRedoEnabled", &teUndoRedo, &teSetUndoRedo);
    luaTableProperty(cls, map, "lineWrapMode", &teLineWrapMode, &teSetLineWrapMode);
    luaTableProperty(cls, map, "documentTitle", &teDocumentTitle, &teSetDocumentTitle);
    luaTableProperty(cls, map, "overwriteMode", &teOverwrite, &teSetOverwrite);
    luaTableProperty(cls, map, "cursorWidth", &teCursorWidth, &teSetCursorWidth);
    luaTableProperty(cls, map, "tabChangesFocus", &teTabChangesFocus, &teSetTabChangesFocus);
    luaTableProperty(cls, map, "tabStopWidth", &tabStopWidthOf<QTextEdit>, &setTabStopWidthOf<QTextEdit>);
    luaTableProperty(cls, map, "wordWrapMode", &teWordWrapMode, &teSetWordWrapMode);
    textSignalProperties<QTextEdit>(cls, map);
    return cls;
}

luabind::scope bindPlainTextEdit()
{
    using luabind::class_;
    QLuaPropertyMap &map = plainTextEditMap();
    class_<QPlainTextEdit, QAbstractScrollArea> cls("PlainTextEdit");
    cls.def("__init", &initPlainTextEdit)
        .def("__init", &initPlainTextEditText)
        .def("__init", &initPlainTextEditTextParent)
        .def("__init", &initPlainTextEditTable)
        .def("__call", &applyPlainTextEditTable)
        .def("createStandardContextMenu", &createContextMenu)
        .def("ensureCursorVisible", &peEnsureCursorVisible)
        .def("appendHtml", &peAppendHtml)
        .def("appendPlainText", &peAppendPlainText)
        .def("append", &peAppendPlainText)
        .def("centerCursor", &peCenterCursor)
        .def("clear", &guardedEdit<QPlainTextEdit, peClear>)
        .def("copy", &guardedEdit<QPlainTextEdit, peCopy>)
        .def("cut", &guardedEdit<QPlainTextEdit, peCut>)
        .def("insertPlainText", &peInsertPlainText)
        .def("paste", &guardedEdit<QPlainTextEdit, pePaste>)
        .def("redo", &guardedEdit<QPlainTextEdit, peRedo>)
        .def("selectAll", &guardedEdit<QPlainTextEdit, peSelectAll>)
        .def("setPlainText", &peSetPlainTextCall)
        .def("undo", &guardedEdit<QPlainTextEdit, peUndo>)
        .def("find", &peFind)
        .def("find", &peFindForward);
    cls.property("selectedText", &selectedTextOf<QPlainTextEdit>);
    luaTableProperty(cls, map, "backgroundVisible", &peBackgroundVisible, &peSetBackgroundVisible);
    cls.property("blockCount", &peBlockCount).property("canPaste", &peCanPaste);
    luaTableProperty(cls, map, "centerOnScroll", &peCenterOnScroll, &peSetCenterOnScroll);
    luaTableProperty(cls, map, "documentTitle", &peDocumentTitle, &peSetDocumentTitle);
    luaTableProperty(cls, map, "readOnly", &peReadOnly, &peSetReadOnly);
    luaTableProperty(cls, map, "undoRedoEnabled", &peUndoRedo, &peSetUndoRedo);
    luaTableProperty(cls, map, "lineWrapMode", &peLineWrapMode, &peSetLineWrapMode);
    luaTableProperty(cls, map, "maximumBlockCount", &peMaximumBlockCount, &peSetMaximumBlockCount);
    luaTableProperty(cls, map, "overwriteMode", &peOverwrite, &peSetOverwrite);
    luaTableProperty(cls, map, "cursorWidth", &peCursorWidth, &peSetCursorWidth);
    luaTableProperty(cls, map, "tabChangesFocus", &peTabChangesFocus, &peSetTabChangesFocus);
    luaTableProperty(cls, map, "tabStopWidth", &tabStopWidthOf<QPlainTextEdit>,
                     &setTabStopWidthOf<QPlainTextEdit>);
    luaTableProperty(cls, map, "wordWrapMode", &peWordWrapMode, &peSetWordWrapMode);
    luaTableProperty(cls, map, "plainText", &pePlainText, &peSetPlainText);
    textSignalProperties<QPlainTextEdit>(cls, map);
    luaSignalProperty<QPlainTextEdit, blockCountChangedSignature>(cls, &map, "blockCountChanged");
    return cls;
}
