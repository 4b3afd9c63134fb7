/*
 * Exposes QAbstractScrollArea, QLabel and QLineEdit to Lua as luabind classes, through small free
 * functions that stand between Lua values and Qt's members. A constructor creates the widget and
 * hands it to its Lua object with adoptQObject; the table forms then pass the table to the
 * property maps. The bind functions fill one map for labels and one for line edits while they
 * register the classes, so a property and the table entry of the same name reach the same setter.
 * Checks on enums, text and widget ownership come before the Qt call they protect, and this order
 * must be kept.
 */
#include "qtwidgets/qtwidgetbinding.h"
#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaobjecttree.h"
#include "values/qluamemory.h"
#include "values/qluatextargs.h"
#include "values/qluatexts.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The signatures are named arrays because luaSignalProperty takes them as template arguments,
// which a string literal cannot be. They are written in Qt's normalized form: no spaces, and
// QString where the signal is declared with const QString &.
const char linkActivatedSignature[] = "linkActivated(QString)";
const char linkHoveredSignature[] = "linkHovered(QString)";
const char textChangedSignature[] = "textChanged(QString)";
const char textEditedSignature[] = "textEdited(QString)";
const char cursorPositionChangedSignature[] = "cursorPositionChanged(int,int)";
const char editingFinishedSignature[] = "editingFinished()";
const char returnPressedSignature[] = "returnPressed()";
const char selectionChangedSignature[] = "selectionChanged()";

// One map for the whole process, made on first use: bindLabel fills it and applyLabelMaps reads
// it, so labels made before bindLabel has run would find no entries of their own.
QLuaPropertyMap &labelMap()
{
    static QLuaPropertyMap map;
    return map;
}

// The line edit's counterpart of labelMap, filled by bindLineEdit and read by applyLineEditMaps.
QLuaPropertyMap &lineEditMap()
{
    static QLuaPropertyMap map;
    return map;
}

// AbstractScrollArea
int verticalPolicy(const QAbstractScrollArea &a) { return int(a.verticalScrollBarPolicy()); }
// The policy arrives as a Lua number; the two enumerators are the ends of the accepted range, so 0
// is as needed, 1 always off and 2 always on.
void setVerticalPolicy(QAbstractScrollArea &a, double v) { a.setVerticalScrollBarPolicy(luaEnum(v, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn, "scroll bar policy")); }
int horizontalPolicy(const QAbstractScrollArea &a) { return int(a.horizontalScrollBarPolicy()); }
void setHorizontalPolicy(QAbstractScrollArea &a, double v) { a.setHorizontalScrollBarPolicy(luaEnum(v, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn, "scroll bar policy")); }
QWidget *cornerWidget(const QAbstractScrollArea &a) { return a.cornerWidget(); }
// The scroll area keeps its own pointer to its corner widget and viewport.
void setCornerWidget(QAbstractScrollArea &a, QWidget *w)
{
    // Qt hides the corner widget it had but does not delete it, so only the hand-over of the new
    // one is admitted here, with no luaAdmitQtDeletion as for the viewport and the scroll bars.
    luaAdmitHandOver(&a, w);
    a.setCornerWidget(w);
}
QWidget *viewportOf(const QAbstractScrollArea &a) { return a.viewport(); }
// A text edit lays its document out on its viewport, and Qt leaves the layout
// measuring on the viewport it deletes: the next layout of the document (new
// text, a resize, showing the window) read the freed widget. Null when the
// area lays out no document.
QAbstractTextDocumentLayout *layoutOnViewport(QAbstractScrollArea &a)
{
    // QTextEdit and QPlainTextEdit are separate subclasses of QAbstractScrollArea, so at most one
    // cast succeeds; for other areas the document stays null and so does the answer.
    QTextDocument *document = nullptr;
    if (auto *edit = qobject_cast<QTextEdit *>(&a))
        document = edit->document();
    else if (auto *edit = qobject_cast<QPlainTextEdit *>(&a))
        document = edit->document();
    QAbstractTextDocumentLayout *layout = document ? document->documentLayout() : nullptr;
    // A layout measuring on some other device does not depend on this viewport and must not be
    // redirected, so it is answered as null too.
    return layout && layout->paintDevice() == a.viewport() ? layout : nullptr;
}
// Qt deletes the viewport it had at once (for null, it makes a plain one); a
// text edit's document moves to the new one (to the screen's metrics while
// Qt swaps them, when the new one is not made yet).
void setViewportOf(QAbstractScrollArea &a, QWidget *w)
{
    // Qt keeps a viewport that is set again, so nothing is deleted and nothing needs admitting.
    // Null goes on, since it asks Qt for a fresh plain viewport.
    if (w && w == a.viewport())
        return;
    // Both the deletion of the old viewport and the hand-over of the new one are admitted before
    // anything changes, so an error from either leaves the area as it was.
    luaAdmitQtDeletion("AbstractScrollArea.viewport", &a, a.viewport(), QLuaQtDeletes::AtOnce);
    luaAdmitHandOver(&a, w);
    // Lives to the end of the function and so covers setViewport, in which Qt deletes the old
    // viewport.
    const QLuaNoLoop deleting(luaNoLoopDeleting);
    // Held through a QPointer because the layout is used again after the swap: should it be
    // destroyed meanwhile, the second test sees null instead of a dangling pointer.
    const QPointer<QAbstractTextDocumentLayout> layout = layoutOnViewport(a);
    if (layout)
        layout->setPaintDevice(w);
    a.setViewport(w);
    // The viewport is read back from the area instead of using w: for a null w, the layout had no
    // device during the swap and now gets the plain widget Qt made.
    if (layout)
        layout->setPaintDevice(a.viewport());
}
QSize maximumViewportSize(const QAbstractScrollArea &a) { return a.maximumViewportSize(); }
void initScrollArea(const luabind::argument &self)
{
    adoptQObject(self, new QAbstractScrollArea);
}
void initScrollAreaWithParent(const luabind::argument &self, QWidget *parent)
{
    // The parent is admitted before the widget exists, so a refusal leaves nothing to free. The
    // returned object stays alive until adoptQObject is done; creating it as an unnamed temporary
    // would end it too early.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QAbstractScrollArea(parent));
}
void addScrollBarWidgetOf(QAbstractScrollArea &a, QWidget *w, double alignment)
{
    // The alignment is checked before the null test, so a bad value is reported even when there is
    // no widget to add.
    const Qt::Alignment checked = luaFlags<Qt::Alignment>(alignment, QLuaFlagBits::alignment, "alignment");
    if (!w)
        return;
    // Qt lays it out in a container of its own beside the scroll bar.
    luaAdmitHandOver(&a, w, 2);
    a.addScrollBarWidget(w, checked);
}
// The scroll area takes a new scroll bar as its child and deletes the one it
// had at once (the same one too); Qt refuses a null one.
QScrollBar *verticalBar(const QAbstractScrollArea &a) { return a.verticalScrollBar(); }
void setVerticalBar(QAbstractScrollArea &a, QScrollBar *b)
{
    if (!b || b == a.verticalScrollBar())
        return;
    // The bar in use is named as the one Qt deletes and the new bar as the one it takes. Both
    // admissions precede the swap, so an error from either leaves the old bar in place.
    luaAdmitQtDeletion("AbstractScrollArea.verticalScrollBar", &a, a.verticalScrollBar(), QLuaQtDeletes::AtOnce);
    luaAdmitHandOver(&a, b, 2);
    const QLuaNoLoop deleting(luaNoLoopDeleting);
    a.setVerticalScrollBar(b);
}
QScrollBar *horizontalBar(const QAbstractScrollArea &a) { return a.horizontalScrollBar(); }
// Follows the steps of setVerticalBar in the same order for the other bar; a change to one belongs
// in both.
void setHorizontalBar(QAbstractScrollArea &a, QScrollBar *b)
{
    if (!b || b == a.horizontalScrollBar())
        return;
    luaAdmitQtDeletion("AbstractScrollArea.horizontalScrollBar", &a, a.horizontalScrollBar(), QLuaQtDeletes::AtOnce);
    luaAdmitHandOver(&a, b, 2);
    const QLuaNoLoop deleting(luaNoLoopDeleting);
    a.setHorizontalScrollBar(b);
}

// Label
void applyLabelMaps(QLabel *label, const luabind::object &table)
{
    // Each map is paired with the label as the type its setters work on: the properties common to
    // widgets get a QWidget, the label's own get a QLabel.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(label)}, {&labelMap(), label}}, table);
}
void initLabel(const luabind::argument &self)
{
    adoptQObject(self, new QLabel);
}
void initLabelWithParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QLabel(parent));
}
// A label lays its whole text out again at every size question (a wrapped
// one line by line, for each width tried) in one C++ call: its text is
// bounded instead, far above what a label shows, read as the label's format
// reads it (label null: a new label, whose format guesses HTML).
void checkLabelText(lua_State *L, const QString &text, const QLabel *label = nullptr)
{
    luaCheckText(L, "Label", "text", text, luaLabelTextKind(label));
}

void initLabelText(const luabind::argument &self, const QLuaInterfaceText &text)
{
    lua_State *L = self.interpreter();
    // The check runs before the label is created, while an error still has nothing to clean up.
    // The charge needs the label and so comes last, when the label already belongs to its Lua
    // object; it uses the same "setText" name as the setters.
    checkLabelText(L, text);
    auto *label = new QLabel(text);
    adoptQObject(self, label);
    luaChargeText(L, label, "setText", text);
}
void initLabelTextParent(const luabind::argument &self, const QLuaInterfaceText &text, QWidget *parent)
{
    lua_State *L = self.interpreter();
    checkLabelText(L, text);
    // The text is checked first and the parent admitted next, so the label is made only once both
    // have passed.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    auto *label = new QLabel(text, parent);
    adoptQObject(self, label);
    luaChargeText(L, label, "setText", text);
}
void initLabelTable(const luabind::argument &self, const luabind::object &table)
{
    auto *label = new QLabel;
    // Adopted before the table is applied: a setter may raise an error halfway through the
    // entries, and the label then already has its Lua owner.
    adoptQObject(self, label);
    applyLabelMaps(label, table);
}
luabind::object applyLabelTable(const luabind::argument &self, const luabind::object &table)
{
    // Returns the object it was called on, so label{text = "a"} can itself stand as a value in a
    // larger expression. If the cast yields no label, the table is left unread.
    luabind::object value = selfObject(self);
    if (auto *label = luabind::object_cast<QLabel *>(value))
        applyLabelMaps(label, table);
    return value;
}
// Serves the setText method, while setLabelText serves the text property with the same steps; keep
// the two alike.
void setLabelTextCall(QLabel &l, const QLuaInterfaceText &v, lua_State *L)
{
    // The label is passed along because its present format decides how the text is read. Check and
    // charge both precede setText, so an error from either leaves the old text showing.
    checkLabelText(L, v, &l);
    luaChargeText(L, &l, "setText", v);
    l.setText(v);
}
// Qt formats the number with six significant digits: 0.5 shows as "0.5", 1234567 as "1.23457e+06".
// The result is always short, so it needs no text check.
void setLabelNumber(QLabel &l, double v) { l.setNum(v); }
void clearLabel(QLabel &l) { l.clear(); }
QString labelText(const QLabel &l) { return l.text(); }
void setLabelText(QLabel &l, const QLuaInterfaceText &v, lua_State *L)
{
    checkLabelText(L, v, &l);
    luaChargeText(L, &l, "setText", v);
    l.setText(v);
}
int labelIndent(const QLabel &l) { return l.indent(); }
void setLabelIndent(QLabel &l, int v) { l.setIndent(v); }
int labelMargin(const QLabel &l) { return l.margin(); }
void setLabelMargin(QLabel &l, int v) { l.setMargin(v); }
int labelTextFormat(const QLabel &l) { return int(l.textFormat()); }
// Made Markdown, the label reads the text it holds again as Markdown.
void setLabelTextFormat(QLabel &l, double v, lua_State *L)
{
    // Accepts 0 (plain), 1 (rich), 2 (automatic) and 3 (Markdown).
    const Qt::TextFormat format = luaEnum(v, Qt::PlainText, Qt::MarkdownText, "text format");
    // The kind is given outright because the label still has its old format here, and asking
    // luaLabelTextKind would answer for that one. Checking before setTextFormat keeps the old
    // format when the text is refused.
    if (format == Qt::MarkdownText)
        luaCheckText(L, "Label", "text", l.text(), QLuaTextKind::Markdown);
    l.setTextFormat(format);
}
bool labelScaled(const QLabel &l) { return l.hasScaledContents(); }
void setLabelScaled(QLabel &l, bool v) { l.setScaledContents(v); }
bool labelWordWrap(const QLabel &l) { return l.wordWrap(); }
void setLabelWordWrap(QLabel &l, bool v) { l.setWordWrap(v); }
bool labelOpenLinks(const QLabel &l) { return l.openExternalLinks(); }
void setLabelOpenLinks(QLabel &l, bool v) { l.setOpenExternalLinks(v); }
// No Lua class stands for a pixmap: setPixmap matches no Lua value, and a
// label showing one raises the binding's error for an unregistered class.
void setLabelPixmap(QLabel &l, const QPixmap &p) { l.setPixmap(p); }
luabind::object labelPixmap(const QLabel &l, lua_State *L)
{
    const QPixmap pixmap = l.pixmap();
    // A label without a pixmap answers nil. The luabind object keeps its own reference to the
    // value, so the stack slot is popped at once and the Lua stack ends as it began.
    if (pixmap.isNull()) {
        lua_pushnil(L);
        luabind::object nil(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        return nil;
    }
    return luabind::object(L, pixmap);
}
QWidget *labelBuddy(const QLabel &l) { return l.buddy(); }
// A label only refers to its buddy and never becomes its parent, so there is no hand-over to
// admit; null removes the buddy.
void setLabelBuddy(QLabel &l, QWidget *w) { l.setBuddy(w); }

// LineEdit
void applyLineEditMaps(QLineEdit *edit, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(edit)}, {&lineEditMap(), edit}}, table);
}
void initLineEdit(const luabind::argument &self)
{
    adoptQObject(self, new QLineEdit);
}
void initLineEditWithParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QLineEdit(parent));
}
void initLineEditText(const luabind::argument &self, const QLuaInterfaceText &text)
{
    // Checked before Qt lays the text out in the constructor.
    luaCheckText(self.interpreter(), "LineEdit", "text", text, QLuaTextKind::Interface);
    auto *edit = new QLineEdit(text);
    adoptQObject(self, edit);
    luaChargeText(self.interpreter(), edit, "setText", text);
}
void initLineEditTextParent(const luabind::argument &self, const QLuaInterfaceText &text, QWidget *parent)
{
    // Checked before Qt lays the text out in the constructor.
    luaCheckText(self.interpreter(), "LineEdit", "text", text, QLuaTextKind::Interface);
    // Admitted after the text check and before the edit is made, and kept alive past adoptQObject,
    // as in the label's constructor.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    auto *edit = new QLineEdit(text, parent);
    adoptQObject(self, edit);
    luaChargeText(self.interpreter(), edit, "setText", text);
}
void initLineEditTable(const luabind::argument &self, const luabind::object &table)
{
    auto *edit = new QLineEdit;
    // As for labels, adoption comes first so that an error in a table entry finds the edit already
    // owned.
    adoptQObject(self, edit);
    applyLineEditMaps(edit, table);
}
luabind::object applyLineEditTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *edit = luabind::object_cast<QLineEdit *>(value))
        applyLineEditMaps(edit, table);
    return value;
}
// Edits send textChanged, which may reach the script's handlers.
template <void (*Call)(QLineEdit &)>
void guardedEdit(QLineEdit &edit, lua_State *L)
{
    // The guard is open before the edit starts, so handlers called by Qt's signals run inside it;
    // finish() comes only after Qt has returned, never in the middle of its work.
    QLuaCallGuard guard(L);
    Call(edit);
    guard.finish();
}
// These wrappers exist because guardedEdit takes a plain void (*)(QLineEdit &) as its template
// argument, which a pointer to a QLineEdit member is not.
void doClear(QLineEdit &e) { e.clear(); }
void doSelectAll(QLineEdit &e) { e.selectAll(); }
void doUndo(QLineEdit &e) { e.undo(); }
void doRedo(QLineEdit &e) { e.redo(); }
void doCut(QLineEdit &e) { e.cut(); }
void doCopy(QLineEdit &e) { e.copy(); }
void doPaste(QLineEdit &e) { e.paste(); }
void doDeselect(QLineEdit &e) { e.deselect(); }
// Answers the real text in every echo mode, also where the edit shows dots or nothing.
QString lineEditText(const QLineEdit &e) { return e.text(); }
// Serves the text property and the table entry; the setText method goes through
// setLineEditTextGuarded.
void setLineEditText(QLineEdit &e, const QLuaInterfaceText &v, lua_State *L)
{
    luaEnterText(L, &e, "setText", "LineEdit", "text", v);
    e.setText(v);
}
// Setting the text sends textChanged, which may reach the script's handlers.
void setLineEditTextGuarded(QLineEdit &e, const QLuaInterfaceText &v, lua_State *L)
{
    // The text is dealt with before the guard is opened, so the guard spans only the Qt call that
    // can reach handlers.
    luaEnterText(L, &e, "setText", "LineEdit", "text", v);
    QLuaCallGuard guard(L);
    e.setText(v);
    guard.finish();
}
QString editInputMask(const QLineEdit &e) { return e.inputMask(); }
void setEditInputMask(QLineEdit &e, const QString &v, lua_State *L)
{
    luaEnterText(L, &e, "setInputMask", "LineEdit", "inputMask", v);
    e.setInputMask(v);
}
bool editHasSelected(const QLineEdit &e) { return e.hasSelectedText(); }
QString editSelected(const QLineEdit &e) { return e.selectedText(); }
bool editModified(const QLineEdit &e) { return e.isModified(); }
// Qt clears this flag on each setText, so a script that wants it true must set it after the text.
void setEditModified(QLineEdit &e, bool v) { e.setModified(v); }
bool editReadOnly(const QLineEdit &e) { return e.isReadOnly(); }
void setEditReadOnly(QLineEdit &e, bool v) { e.setReadOnly(v); }
int editEchoMode(const QLineEdit &e) { return int(e.echoMode()); }
// Accepts 0 (normal), 1 (no echo), 2 (password) and 3 (password, echoed while editing).
void setEditEchoMode(QLineEdit &e, double v) { e.setEchoMode(luaEnum(v, QLineEdit::Normal, QLineEdit::PasswordEchoOnEdit, "echo mode")); }
QString editPlaceholder(const QLineEdit &e) { return e.placeholderText(); }
void setEditPlaceholder(QLineEdit &e, const QString &v, lua_State *L)
{
    luaEnterText(L, &e, "setPlaceholderText", "LineEdit", "placeholderText", v);
    e.setPlaceholderText(v);
}

} // namespace

// QFrame is named as the base and must be registered before this class. There is no property map
// here, so the class takes no constructor table; maximumViewportSize has no setter and is
// read-only.
luabind::scope bindAbstractScrollArea()
{
    using luabind::class_;
    return class_<QAbstractScrollArea, QFrame>("AbstractScrollArea")
        .def("__init", &initScrollArea)
        .def("__init", &initScrollAreaWithParent)
        .def("addScrollBarWidget", &addScrollBarWidgetOf)
        .property("verticalScrollBar", &verticalBar, &setVerticalBar)
        .property("verticalScrollBarPolicy", &verticalPolicy, &setVerticalPolicy)
        .property("horizontalScrollBar", &horizontalBar, &setHorizontalBar)
        .property("horizontalScrollBarPolicy", &horizontalPolicy, &setHorizontalPolicy)
        .property("cornerWidget", &cornerWidget, &setCornerWidget)
        .property("viewport", &viewportOf, &setViewportOf)
        .property("maximumViewportSize", &maximumViewportSize);
}

luabind::scope bindLabel()
{
    using luabind::class_;
    // The same map applyLabelMaps reads; the calls below add to it as they register the class.
    QLuaPropertyMap &map = labelMap();
    class_<QLabel, QFrame> cls("Label");
    cls.def("__init", &initLabel)
        .def("__init", &initLabelWithParent)
        .def("__init", &initLabelText)
        .def("__init", &initLabelTextParent)
        .def("__init", &initLabelTable)
        .def("__call", &applyLabelTable)
        .def("setText", &setLabelTextCall)
        .def("setPixmap", &setLabelPixmap)
        .def("setNum", &setLabelNumber)
        .def("clear", &clearLabel);
    // Given both the class and the map, luaTableProperty makes one getter and setter pair serve
    // both ways in: label.text = "a" and Label{text = "a"} end in setLabelText alike.
    luaTableProperty(cls, map, "text", &labelText, &setLabelText);
    luaTableProperty(cls, map, "indent", &labelIndent, &setLabelIndent);
    luaTableProperty(cls, map, "margin", &labelMargin, &setLabelMargin);
    luaTableProperty(cls, map, "textFormat", &labelTextFormat, &setLabelTextFormat);
    luaTableProperty(cls, map, "scaledContents", &labelScaled, &setLabelScaled);
    luaTableProperty(cls, map, "wordWrap", &labelWordWrap, &setLabelWordWrap);
    luaTableProperty(cls, map, "openExternalLinks", &labelOpenLinks, &setLabelOpenLinks);
    // Registered on the class alone, so buddy and pixmap get no entry in labelMap and are set by
    // assignment, not from a table.
    cls.property("buddy", &labelBuddy, &setLabelBuddy);
    cls.property("pixmap", &labelPixmap, &setLabelPixmap);
    // The map is passed here too, so a signal's name can stand in a table beside the properties.
    luaSignalProperty<QLabel, linkActivatedSignature>(cls, &map, "linkActivated");
    luaSignalProperty<QLabel, linkHoveredSignature>(cls, &map, "linkHovered");
    return cls;
}

luabind::scope bindLineEdit()
{
    using luabind::class_;
    QLuaPropertyMap &map = lineEditMap();
    class_<QLineEdit, QWidget> cls("LineEdit");
    cls.def("__init", &initLineEdit)
        .def("__init", &initLineEditWithParent)
        .def("__init", &initLineEditText)
        .def("__init", &initLineEditTextParent)
        .def("__init", &initLineEditTable)
        .def("__call", &applyLineEditTable)
        .def("clear", &guardedEdit<doClear>)
        .def("copy", &guardedEdit<doCopy>)
        .def("cut", &guardedEdit<doCut>)
        .def("deselect", &guardedEdit<doDeselect>)
        .def("paste", &guardedEdit<doPaste>)
        .def("redo", &guardedEdit<doRedo>)
        .def("selectAll", &guardedEdit<doSelectAll>)
        .def("setText", &setLineEditTextGuarded)
        .def("undo", &guardedEdit<doUndo>);
    luaTableProperty(cls, map, "text", &lineEditText, &setLineEditText);
    luaTableProperty(cls, map, "inputMask", &editInputMask, &setEditInputMask);
    // No setters are given: both follow from the selection, which scripts change through selectAll
    // and deselect.
    cls.property("hasSelectedText", &editHasSelected).property("selectedText", &editSelected);
    luaTableProperty(cls, map, "modified", &editModified, &setEditModified);
    luaTableProperty(cls, map, "readOnly", &editReadOnly, &setEditReadOnly);
    luaTableProperty(cls, map, "echoMode", &editEchoMode, &setEditEchoMode);
    luaTableProperty(cls, map, "placeholderText", &editPlaceholder, &setEditPlaceholder);
    luaSignalProperty<QLineEdit, textChangedSignature>(cls, &map, "textChanged");
    luaSignalProperty<QLineEdit, textEditedSignature>(cls, &map, "textEdited");
    luaSignalProperty<QLineEdit, cursorPositionChangedSignature>(cls, &map, "cursorPositionChanged");
    luaSignalProperty<QLineEdit, editingFinishedSignature>(cls, &map, "editingFinished");
    luaSignalProperty<QLineEdit, returnPressedSignature>(cls, &map, "returnPressed");
    luaSignalProperty<QLineEdit, selectionChangedSignature>(cls, &map, "selectionChanged");
    return cls;
}
