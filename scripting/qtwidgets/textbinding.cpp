#include "qtwidgets/qtwidgetbinding.h"

#include "qtvalues/paintvalues.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluadocumentcost.h"
#include "values/qluaenums.h"
#include "values/qluatextargs.h"
#include "values/qluatextresources.h"
#include "values/qluatexts.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/detail/inheritance.hpp>
#include <luabind/luabind.hpp>

#include <lua.hpp>

#include <QClipboard>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QTextOption>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

namespace {

const char textChangedSignature[] = "textChanged()";
const char copyAvailableSignature[] = "copyAvailable(bool)";
const char cursorPositionChangedSignature[] = "cursorPositionChanged()";
const char redoAvailableSignature[] = "redoAvailable(bool)";
const char undoAvailableSignature[] = "undoAvailable(bool)";
const char selectionChangedSignature[] = "selectionChanged()";
const char blockCountChangedSignature[] = "blockCountChanged(int)";

// The members that take a text, as the bound's errors name them.
const char appendMember[] = "append";
const char appendHtmlMember[] = "appendHtml";
const char appendPlainTextMember[] = "appendPlainText";
const char insertHtmlMember[] = "insertHtml";
const char insertPlainTextMember[] = "insertPlainText";
const char setHtmlMember[] = "setHtml";
const char setPlainTextMember[] = "setPlainText";
const char setTextMember[] = "setText";

// How a member reads its text: as plain text, as HTML, as HTML when
// Qt::mightBeRichText says it looks like it, or as Markdown.
enum class TextForm { Plain, Html, Guessed, Markdown };
// Where the text goes: in place of the whole text, as a paragraph of its own
// after it, or into the paragraph at the cursor.
enum class TextPlace { Replaces, Appends, Inserts };

template <class Edit>
const char *editClassName()
{
    return std::is_same_v<Edit, QTextEdit> ? "TextEdit" : "PlainTextEdit";
}

// The tables around a cursor: HTML inserted there nests inside them.
int tablesAround(const QTextCursor &cursor)
{
    int tables = 0;
    for (QTextFrame *frame = cursor.currentFrame(); frame; frame = frame->parentFrame()) {
        if (qobject_cast<QTextTable *>(frame))
            ++tables;
    }
    return tables;
}

// An editor lays a paragraph out whole, in time growing faster than its
// length where it has no place to break: a text is held to the editor's
// bounds (luaTextError), HTML inserted into a cell with the tables around it,
// and a text inserted into a paragraph to the paragraph it makes with what
// the paragraph holds. The document it makes with what the editor holds is
// held to the bounds of a whole document, which Qt lays out again at each
// show and resize. Empty when the text fits.
template <class Edit>
QString editTextError(const Edit &e, const char *member, const QString &text, TextForm form, TextPlace place)
{
    const bool rich = form == TextForm::Html || form == TextForm::Markdown
                      || (form == TextForm::Guessed && Qt::mightBeRichText(text));
    const QLuaTextKind kind = form == TextForm::Markdown ? QLuaTextKind::EditorMarkdown
                              : rich                     ? QLuaTextKind::EditorRich
                                                         : QLuaTextKind::Editor;
    QString error = luaTextError(editClassName<Edit>(), member, text, kind,
                                 rich && place == TextPlace::Inserts ? tablesAround(e.textCursor()) : 0);
    if (!error.isEmpty())
        return error;
    const QTextDocument *document = e.document();
    const bool replaces = place == TextPlace::Replaces;
    error = luaEditorDocumentError(editClassName<Edit>(), member, text, rich,
                                   replaces ? 0 : qMax(0, document->characterCount() - 1),
                                   replaces ? 0 : document->blockCount());
    if (!error.isEmpty() || place != TextPlace::Inserts)
        return error;
    // What stays of the paragraphs at the cursor: a selection is replaced.
    const QTextCursor cursor = e.textCursor();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    const qsizetype held = qMax(0, cursor.selectionStart() - first.position())
                           + qMax(0, last.position() + last.length() - 1 - cursor.selectionEnd());
    const qsizetype added = kind == QLuaTextKind::EditorRich ? luaLongestParagraph(text) : luaLongestLine(text);
    if (held + added > luaEditorLineLimit)
        return QStringLiteral("%1: %2 makes a line longer than %3 characters")
            .arg(QLatin1String(editClassName<Edit>()), QLatin1String(member), QString::number(luaEditorLineLimit));
    return QString();
}

template <class Edit>
void checkEditText(lua_State *L, const Edit &e, const char *member, const QString &text, TextForm form,
                   TextPlace place)
{
    const QString error = editTextError(e, member, text, form, place);
    if (!error.isEmpty())
        luaRaiseError(L, error.toUtf8().constData());
}

// What an editor inserts from mime data (a paste, a drop), chosen as Qt's
// text control chooses: Markdown when it is the first format, Qt's own rich
// text or HTML where the editor takes rich text, else the plain text.
struct MimeInsert
{
    QString text;
    TextForm form = TextForm::Plain;
};

template <class Edit>
MimeInsert mimeInsertOf(const Edit &e, const QMimeData &source)
{
    static const QString markdown = QStringLiteral("text/markdown");
    static const QString qtRichText = QStringLiteral("application/x-qrichtext");
    bool acceptsRich = false;
    if constexpr (std::is_same_v<Edit, QTextEdit>)
        acceptsRich = e.acceptRichText();
    const QStringList formats = source.formats();
    if (!formats.isEmpty() && formats.first() == markdown)
        return {QString::fromUtf8(source.data(markdown)), TextForm::Markdown};
    if (acceptsRich && source.hasFormat(qtRichText))
        return {QString::fromUtf8(source.data(qtRichText)), TextForm::Html};
    if (acceptsRich && source.hasHtml())
        return {source.html(), TextForm::Html};
    return {source.text(), TextForm::Plain};
}

// One reading of what source offers an editor's insertion, the formats in
// source's order: data another program owns (its clipboard, its drag) may
// come differently at each request, and what is weighed must be what goes
// in, so the editor weighs and inserts this copy, never source itself.
std::unique_ptr<QMimeData> mimeCopyOf(const QMimeData &source)
{
    static const QString markdown = QStringLiteral("text/markdown");
    static const QString qtRichText = QStringLiteral("application/x-qrichtext");
    static const QString html = QStringLiteral("text/html");
    static const QString plain = QStringLiteral("text/plain");
    auto copy = std::make_unique<QMimeData>();
    bool hasText = false;
    for (const QString &format : source.formats()) {
        if (format == markdown || format == qtRichText) {
            if (!copy->hasFormat(format))
                copy->setData(format, source.data(format));
        } else if (format == html) {
            if (!copy->hasHtml())
                copy->setHtml(source.html());
        } else if (!hasText && (format == plain || format.startsWith(plain + QLatin1Char(';')))) {
            hasText = true;
            copy->setText(source.text());
        }
    }
    return copy;
}

// The error of inserting source at the editor's cursor as a script's insert
// would meet it; empty when it fits or nothing would go in.
template <class Edit>
QString mimeInsertError(const Edit &e, const QMimeData *source, const char *member)
{
    if (!source || e.isReadOnly())
        return QString();
    const MimeInsert insert = mimeInsertOf(e, *source);
    return editTextError(e, member, insert.text, insert.form, TextPlace::Inserts);
}

// The editors a script makes weigh what a paste or a drop brings before Qt
// inserts it: the user's paste key and a drop reach Qt's insertion with no
// script call around them to refuse it, so what is past an editor's bounds is
// neither offered as insertable nor inserted.
template <class Edit>
class JudgedEdit : public Edit
{
public:
    explicit JudgedEdit(QWidget *parent = nullptr) : Edit(parent) {}
    // The text goes in once the editor answers its document's resources:
    // Qt's constructor would read it while the editor is only Qt's.
    explicit JudgedEdit(const QString &text, QWidget *parent = nullptr) : Edit(parent)
    {
        if constexpr (std::is_same_v<Edit, QTextEdit>)
            this->setHtml(text);
        else
            this->setPlainText(text);
    }

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override
    {
        return Edit::canInsertFromMimeData(source) && mimeInsertError<Edit>(*this, source, "paste").isEmpty();
    }
    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source)
            return;
        const std::unique_ptr<QMimeData> copy = mimeCopyOf(*source);
        if (mimeInsertError<Edit>(*this, copy.get(), "paste").isEmpty())
            Edit::insertFromMimeData(copy.get());
    }
    // Every resource the editor's document asks for (a picture, a style
    // sheet named by a text, a paste or a drop) is answered by the program,
    // never read by Qt from a file; the document keeps the answer.
    QVariant loadResource(int type, const QUrl &name) override
    {
        const QVariant answer = luaInlineResource(type, name);
        if (QTextDocument *document = this->document())
            document->addResource(type, name, answer);
        return answer;
    }
};

// Qt's insertion of mime data into an editor (a judged one weighs it again).
template <class Edit>
struct MimeInsertion : Edit
{
    static void insert(Edit &e, const QMimeData *source) { (e.*(&MimeInsertion::insertFromMimeData))(source); }
};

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

QTextDocument::FindFlags findFlags(double flags)
{
    return luaFlags<QTextDocument::FindFlags>(flags, QLuaFlagBits::findFlags, "find flags");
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
QString selectedTextOf(const Edit &e, lua_State *L)
{
    const QTextCursor cursor = e.textCursor();
    luaRequireMemory(L, luaTextOutputBytes(qAbs(qint64(cursor.position()) - cursor.anchor())));
    return cursor.selectedText();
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

// The members TextEdit and PlainTextEdit share. Map names the class's own
// property map, applied after the widget's.
template <class Edit, QLuaPropertyMap &(*Map)()>
void applyEditMaps(Edit *edit, const luabind::object &table)
{
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(edit)}, {&Map(), edit}}, table);
}
// Luabind knows an object by its run-time type: a judged editor is known in
// L as the editor class it stands for, so that every member and every later
// push of one sees a TextEdit or PlainTextEdit.
template <class Edit>
Edit *newJudgedEdit(lua_State *L, JudgedEdit<Edit> *edit)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luabind::detail::classid_map_tag);
    auto *ids = static_cast<luabind::detail::class_id_map *>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (ids)
        ids->put(luabind::detail::registered_class<Edit>::id, typeid(JudgedEdit<Edit>));
    return edit;
}

template <class Edit>
void initEdit(const luabind::argument &self)
{
    adoptQObject(self, newJudgedEdit<Edit>(self.interpreter(), new JudgedEdit<Edit>));
}
// What a text edit's document holds is charged to the script's state: the
// text it was given and its blocks. A call that replaces the text is charged
// what the document holds afterwards; one that adds to it keeps what was
// charged, as the undo steps keep the text the additions replaced.
constexpr qint64 documentBlockBytes = 256;
qint64 addedTextBytes(const QString &text)
{
    return luaTextBytes(text) + (text.count(QLatin1Char('\n')) + 1) * documentBlockBytes;
}
template <class Edit>
void chargeDocumentBefore(lua_State *L, Edit &e, const QString &text, bool replaces)
{
    luaChargeObject(L, &e, "document", (replaces ? 0 : luaObjectCharge(&e, "document")) + addedTextBytes(text));
}
template <class Edit>
void chargeDocumentAfter(lua_State *L, Edit &e, bool replaces)
{
    if (!replaces)
        return;
    const QTextDocument *document = e.document();
    luaChargeObject(L, &e, "document",
                    2 * qint64(document->characterCount()) + document->blockCount() * documentBlockBytes);
}

// QTextEdit reads the text it is made with as HTML.
template <class Edit>
constexpr TextForm madeForm()
{
    return std::is_same_v<Edit, QTextEdit> ? TextForm::Html : TextForm::Plain;
}

template <class Edit>
void initEditText(const luabind::argument &self, const QLuaEditorText &text)
{
    luaCheckText(self.interpreter(), editClassName<Edit>(), "text", text,
                 madeForm<Edit>() == TextForm::Html ? QLuaTextKind::EditorRich : QLuaTextKind::Editor);
    luaCheckEditorDocument(self.interpreter(), editClassName<Edit>(), "text", text, madeForm<Edit>() == TextForm::Html,
                           0, 0);
    luaRequireMemory(self.interpreter(), addedTextBytes(text));
    Edit *edit = newJudgedEdit<Edit>(self.interpreter(), new JudgedEdit<Edit>(text));
    adoptQObject(self, edit);
    chargeDocumentAfter(self.interpreter(), *edit, true);
}
template <class Edit>
void initEditTextParent(const luabind::argument &self, const QLuaEditorText &text, QWidget *parent)
{
    luaCheckText(self.interpreter(), editClassName<Edit>(), "text", text,
                 madeForm<Edit>() == TextForm::Html ? QLuaTextKind::EditorRich : QLuaTextKind::Editor);
    luaCheckEditorDocument(self.interpreter(), editClassName<Edit>(), "text", text, madeForm<Edit>() == TextForm::Html,
                           0, 0);
    luaRequireMemory(self.interpreter(), addedTextBytes(text));
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    Edit *edit = newJudgedEdit<Edit>(self.interpreter(), new JudgedEdit<Edit>(text, parent));
    adoptQObject(self, edit);
    chargeDocumentAfter(self.interpreter(), *edit, true);
}
template <class Edit, QLuaPropertyMap &(*Map)()>
void initEditTable(const luabind::argument &self, const luabind::object &table)
{
    Edit *edit = newJudgedEdit<Edit>(self.interpreter(), new JudgedEdit<Edit>);
    adoptQObject(self, edit);
    applyEditMaps<Edit, Map>(edit, table);
}
template <class Edit, QLuaPropertyMap &(*Map)()>
luabind::object applyEditTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *edit = luabind::object_cast<Edit *>(value))
        applyEditMaps<Edit, Map>(edit, table);
    return value;
}

template <class Edit> void editClear(Edit &e) { e.clear(); }
template <class Edit> void editCopy(Edit &e) { e.copy(); }
template <class Edit> void editCut(Edit &e) { e.cut(); }

// What the clipboard brings is read once and weighed as an insert of its
// text, whichever editor the script pastes into; that reading is what goes
// in (Qt's paste would ask the clipboard again).
template <class Edit>
void editPaste(Edit &e, lua_State *L)
{
    const QMimeData *source = QGuiApplication::clipboard()->mimeData();
    if (!source || e.isReadOnly())
        return;
    const std::unique_ptr<QMimeData> copy = mimeCopyOf(*source);
    const MimeInsert insert = mimeInsertOf(e, *copy);
    checkEditText(L, e, "paste", insert.text, insert.form, TextPlace::Inserts);
    chargeDocumentBefore(L, e, insert.text, false);
    QLuaCallGuard guard(L);
    MimeInsertion<Edit>::insert(e, copy.get());
    guard.finish();
}

// An undo or redo step brings back a text the editor held before, at most as
// large as the bounds let it grow then; the text the user typed meanwhile is
// not bounded, so a step whose document is past the bounds is taken back.
// What the document holds afterwards stays charged.
template <class Edit, bool Undo>
void editHistoryStep(Edit &e, lua_State *L)
{
    const char *member = Undo ? "undo" : "redo";
    QLuaCallGuard guard(L);
    Undo ? e.undo() : e.redo();
    const QTextDocument *document = e.document();
    const bool tooLong = document->characterCount() - 1 > luaEditorTextLimit;
    const bool tooMany = document->blockCount() > luaEditorBlockLimit;
    if (tooLong || tooMany)
        Undo ? e.redo() : e.undo();
    guard.finish();
    if (tooLong || tooMany) {
        const QString what = tooLong ? QStringLiteral("longer than %1 characters").arg(luaEditorTextLimit)
                                     : QStringLiteral("hold more than %1 lines").arg(luaEditorBlockLimit);
        const QByteArray message = QStringLiteral("%1: %2 would make the document %3")
                                       .arg(QLatin1String(editClassName<Edit>()), QLatin1String(member), what)
                                       .toUtf8();
        luaRaiseError(L, message.constData());
    }
    luaChargeObject(L, &e, "document",
                    qMax(luaObjectCharge(&e, "document"),
                         2 * qint64(document->characterCount()) + document->blockCount() * documentBlockBytes));
}
template <class Edit> void editSelectAll(Edit &e) { e.selectAll(); }
template <class Edit> void editEnsureCursorVisible(Edit &e) { e.ensureCursorVisible(); }

// A text call that sends textChanged, guarded as guardedEdit is, its text
// held to the editor's bounds. Member names the call, Form how it reads its
// text, Place where the text goes.
template <class Edit, void (Edit::*Call)(const QString &), const char *Member, TextForm Form, TextPlace Place>
void guardedTextCall(Edit &e, const QLuaEditorText &t, lua_State *L)
{
    constexpr bool Replaces = Place == TextPlace::Replaces;
    checkEditText(L, e, Member, t, Form, Place);
    chargeDocumentBefore(L, e, t, Replaces);
    QLuaCallGuard guard(L);
    (e.*Call)(t);
    guard.finish();
    chargeDocumentAfter(L, e, Replaces);
}

template <class Edit> bool editFind(Edit &e, const QString &t, double flags) { return e.find(t, findFlags(flags)); }
template <class Edit> bool editFindForward(Edit &e, const QString &t) { return e.find(t); }

// The whole document written out, weighed first.
template <class Edit> QString editPlainText(const Edit &e, lua_State *L)
{
    luaRequireDocumentOutput(L, *e.document(), QLuaDocumentOutput::PlainText);
    return e.toPlainText();
}
template <class Edit> void setEditPlainText(Edit &e, const QLuaEditorText &v, lua_State *L)
{
    checkEditText(L, e, "plainText", v, TextForm::Plain, TextPlace::Replaces);
    chargeDocumentBefore(L, e, v, true);
    e.setPlainText(v);
    chargeDocumentAfter(L, e, true);
}
template <class Edit> bool editReadOnly(const Edit &e) { return e.isReadOnly(); }
template <class Edit> void setEditReadOnly(Edit &e, bool v) { e.setReadOnly(v); }
template <class Edit> bool editUndoRedo(const Edit &e) { return e.isUndoRedoEnabled(); }
template <class Edit> void setEditUndoRedo(Edit &e, bool v) { e.setUndoRedoEnabled(v); }
template <class Edit> int editLineWrapMode(const Edit &e) { return int(e.lineWrapMode()); }
// A PlainTextEdit wraps at its width or not at all; a TextEdit also at a
// fixed width or column.
template <class Edit>
void setEditLineWrapMode(Edit &e, double v)
{
    using Mode = typename Edit::LineWrapMode;
    Mode last = Mode::WidgetWidth;
    if constexpr (std::is_same_v<Edit, QTextEdit>)
        last = QTextEdit::FixedColumnWidth;
    e.setLineWrapMode(luaEnum(v, Mode::NoWrap, last, "line wrap mode"));
}
template <class Edit> QString editDocumentTitle(const Edit &e) { return e.documentTitle(); }
template <class Edit> void setEditDocumentTitle(Edit &e, const QString &v, lua_State *L)
{
    luaEnterText(L, &e, "setDocumentTitle", editClassName<Edit>(), "documentTitle", v);
    e.setDocumentTitle(v);
}
template <class Edit> bool editOverwrite(const Edit &e) { return e.overwriteMode(); }
template <class Edit> void setEditOverwrite(Edit &e, bool v) { e.setOverwriteMode(v); }
template <class Edit> int editCursorWidth(const Edit &e) { return e.cursorWidth(); }
template <class Edit> void setEditCursorWidth(Edit &e, int v) { e.setCursorWidth(v); }
template <class Edit> bool editTabChangesFocus(const Edit &e) { return e.tabChangesFocus(); }
template <class Edit> void setEditTabChangesFocus(Edit &e, bool v) { e.setTabChangesFocus(v); }
template <class Edit> int editWordWrapMode(const Edit &e) { return int(e.wordWrapMode()); }
template <class Edit> void setEditWordWrapMode(Edit &e, double v) { e.setWordWrapMode(luaEnum(v, QTextOption::NoWrap, QTextOption::WrapAtWordBoundaryOrAnywhere, "wrap mode")); }

// TextEdit
void teScrollToAnchor(QTextEdit &e, const QString &name) { e.scrollToAnchor(name); }
void teSetAlignment(QTextEdit &e, double a) { e.setAlignment(luaFlags<Qt::Alignment>(a, QLuaFlagBits::alignment, "alignment")); }
void teSetCurrentFont(QTextEdit &e, const QFont &f) { e.setCurrentFont(f); }
void teSetFontFamily(QTextEdit &e, const QString &f, lua_State *L)
{
    luaCheckText(L, "TextEdit", "setFontFamily", f, QLuaTextKind::Plain);
    e.setFontFamily(f);
}
void teSetFontItalic(QTextEdit &e, bool v) { e.setFontItalic(v); }
void teSetFontPointSize(QTextEdit &e, double v) { e.setFontPointSize(v); }
void teSetFontUnderline(QTextEdit &e, bool v) { e.setFontUnderline(v); }
// Weights come on the scale fonts give scripts (75 is bold).
void teSetFontWeight(QTextEdit &e, double v) { e.setFontWeight(fontWeightFromScript(luaInteger(v, 0, 99, "font weight"))); }
void teSetTextBackgroundColor(QTextEdit &e, const QColor &c) { e.setTextBackgroundColor(c); }
void teSetTextColor(QTextEdit &e, const QColor &c) { e.setTextColor(c); }
void teZoomIn(QTextEdit &e, int range) { e.zoomIn(range); }
void teZoomOut(QTextEdit &e, int range) { e.zoomOut(range); }
void teZoomInOne(QTextEdit &e) { e.zoomIn(1); }
void teZoomOutOne(QTextEdit &e) { e.zoomOut(1); }
QString teHtml(const QTextEdit &e, lua_State *L)
{
    luaRequireDocumentOutput(L, *e.document(), QLuaDocumentOutput::Html);
    return e.toHtml();
}
void teSetHtml(QTextEdit &e, const QLuaEditorText &v, lua_State *L)
{
    checkEditText(L, e, "html", v, TextForm::Html, TextPlace::Replaces);
    chargeDocumentBefore(L, e, v, true);
    e.setHtml(v);
    chargeDocumentAfter(L, e, true);
}

// PlainTextEdit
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
void peCenterCursor(QPlainTextEdit &e) { e.centerCursor(); }
bool peBackgroundVisible(const QPlainTextEdit &e) { return e.backgroundVisible(); }
void peSetBackgroundVisible(QPlainTextEdit &e, bool v) { e.setBackgroundVisible(v); }
int peBlockCount(const QPlainTextEdit &e) { return e.blockCount(); }
bool peCanPaste(const QPlainTextEdit &e) { return e.canPaste(); }
bool peCenterOnScroll(const QPlainTextEdit &e) { return e.centerOnScroll(); }
void peSetCenterOnScroll(QPlainTextEdit &e, bool v) { e.setCenterOnScroll(v); }
int peMaximumBlockCount(const QPlainTextEdit &e) { return e.maximumBlockCount(); }
void peSetMaximumBlockCount(QPlainTextEdit &e, int v) { e.setMaximumBlockCount(v); }

// The properties both editors share.
template <class Edit, class Class>
void textProperties(Class &cls, QLuaPropertyMap &map)
{
    cls.property("selectedText", &selectedTextOf<Edit>);
    luaTableProperty(cls, map, "plainText", &editPlainText<Edit>, &setEditPlainText<Edit>);
    luaTableProperty(cls, map, "documentTitle", &editDocumentTitle<Edit>, &setEditDocumentTitle<Edit>);
    luaTableProperty(cls, map, "readOnly", &editReadOnly<Edit>, &setEditReadOnly<Edit>);
    luaTableProperty(cls, map, "undoRedoEnabled", &editUndoRedo<Edit>, &setEditUndoRedo<Edit>);
    luaTableProperty(cls, map, "lineWrapMode", &editLineWrapMode<Edit>, &setEditLineWrapMode<Edit>);
    luaTableProperty(cls, map, "overwriteMode", &editOverwrite<Edit>, &setEditOverwrite<Edit>);
    luaTableProperty(cls, map, "cursorWidth", &editCursorWidth<Edit>, &setEditCursorWidth<Edit>);
    luaTableProperty(cls, map, "tabChangesFocus", &editTabChangesFocus<Edit>, &setEditTabChangesFocus<Edit>);
    luaTableProperty(cls, map, "tabStopWidth", &tabStopWidthOf<Edit>, &setTabStopWidthOf<Edit>);
    luaTableProperty(cls, map, "wordWrapMode", &editWordWrapMode<Edit>, &setEditWordWrapMode<Edit>);
}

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
    using E = QTextEdit;
    QLuaPropertyMap &map = textEditMap();
    class_<QTextEdit, QAbstractScrollArea> cls("TextEdit");
    cls.def("__init", &initEdit<E>)
        .def("__init", &initEditText<E>)
        .def("__init", &initEditTextParent<E>)
        .def("__init", &initEditTable<E, textEditMap>)
        .def("__call", &applyEditTable<E, textEditMap>)
        .def("clear", &guardedEdit<E, editClear<E>>)
        .def("append", &guardedTextCall<E, &E::append, appendMember, TextForm::Guessed, TextPlace::Appends>)
        .def("copy", &guardedEdit<E, editCopy<E>>)
        .def("cut", &guardedEdit<E, editCut<E>>)
        .def("find", &editFind<E>)
        .def("find", &editFindForward<E>)
        .def("insertHtml", &guardedTextCall<E, &E::insertHtml, insertHtmlMember, TextForm::Html, TextPlace::Inserts>)
        .def("insertPlainText", &guardedTextCall<E, &E::insertPlainText, insertPlainTextMember, TextForm::Plain, TextPlace::Inserts>)
        .def("paste", &editPaste<E>)
        .def("redo", &editHistoryStep<E, false>)
        .def("scrollToAnchor", &teScrollToAnchor)
        .def("selectAll", &guardedEdit<E, editSelectAll<E>>)
        .def("setAlignment", &teSetAlignment)
        .def("setCurrentFont", &teSetCurrentFont)
        .def("setFontFamily", &teSetFontFamily)
        .def("setFontItalic", &teSetFontItalic)
        .def("setFontPointSize", &teSetFontPointSize)
        .def("setFontUnderline", &teSetFontUnderline)
        .def("setFontWeight", &teSetFontWeight)
        .def("setHtml", &guardedTextCall<E, &E::setHtml, setHtmlMember, TextForm::Html, TextPlace::Replaces>)
        .def("setPlainText", &guardedTextCall<E, &E::setPlainText, setPlainTextMember, TextForm::Plain, TextPlace::Replaces>)
        .def("setText", &guardedTextCall<E, &E::setText, setTextMember, TextForm::Guessed, TextPlace::Replaces>)
        .def("setTextBackgroundColor", &teSetTextBackgroundColor)
        .def("setTextColor", &teSetTextColor)
        .def("undo", &editHistoryStep<E, true>)
        .def("zoomIn", &teZoomIn)
        .def("zoomOut", &teZoomOut)
        .def("zoomIn", &teZoomInOne)
        .def("zoomOut", &teZoomOutOne)
        .def("lookColor", &lookColor)
        .def("ensureCursorVisible", &editEnsureCursorVisible<E>);
    textProperties<E>(cls, map);
    luaTableProperty(cls, map, "text", &editPlainText<E>, &setEditPlainText<E>);
    luaTableProperty(cls, map, "html", &teHtml, &teSetHtml);
    textSignalProperties<E>(cls, map);
    return cls;
}

luabind::scope bindPlainTextEdit()
{
    using luabind::class_;
    using E = QPlainTextEdit;
    QLuaPropertyMap &map = plainTextEditMap();
    class_<QPlainTextEdit, QAbstractScrollArea> cls("PlainTextEdit");
    cls.def("__init", &initEdit<E>)
        .def("__init", &initEditText<E>)
        .def("__init", &initEditTextParent<E>)
        .def("__init", &initEditTable<E, plainTextEditMap>)
        .def("__call", &applyEditTable<E, plainTextEditMap>)
        .def("createStandardContextMenu", &createContextMenu)
        .def("ensureCursorVisible", &editEnsureCursorVisible<E>)
        .def("appendHtml", &guardedTextCall<E, &E::appendHtml, appendHtmlMember, TextForm::Html, TextPlace::Appends>)
        .def("appendPlainText", &guardedTextCall<E, &E::appendPlainText, appendPlainTextMember, TextForm::Plain, TextPlace::Appends>)
        .def("append", &guardedTextCall<E, &E::appendPlainText, appendMember, TextForm::Plain, TextPlace::Appends>)
        .def("centerCursor", &peCenterCursor)
        .def("clear", &guardedEdit<E, editClear<E>>)
        .def("copy", &guardedEdit<E, editCopy<E>>)
        .def("cut", &guardedEdit<E, editCut<E>>)
        .def("insertPlainText", &guardedTextCall<E, &E::insertPlainText, insertPlainTextMember, TextForm::Plain, TextPlace::Inserts>)
        .def("paste", &editPaste<E>)
        .def("redo", &editHistoryStep<E, false>)
        .def("selectAll", &guardedEdit<E, editSelectAll<E>>)
        .def("setPlainText", &guardedTextCall<E, &E::setPlainText, setPlainTextMember, TextForm::Plain, TextPlace::Replaces>)
        .def("undo", &editHistoryStep<E, true>)
        .def("find", &editFind<E>)
        .def("find", &editFindForward<E>);
    textProperties<E>(cls, map);
    luaTableProperty(cls, map, "backgroundVisible", &peBackgroundVisible, &peSetBackgroundVisible);
    cls.property("blockCount", &peBlockCount).property("canPaste", &peCanPaste);
    luaTableProperty(cls, map, "centerOnScroll", &peCenterOnScroll, &peSetCenterOnScroll);
    luaTableProperty(cls, map, "maximumBlockCount", &peMaximumBlockCount, &peSetMaximumBlockCount);
    textSignalProperties<E>(cls, map);
    luaSignalProperty<E, blockCountChangedSignature>(cls, &map, "blockCountChanged");
    return cls;
}
