/*
 * Judges a script's text before Qt gets it. The length is compared first, then the layout shape,
 * then the pictures and style sheets the text names, so the costlier readings meet only text that
 * passed the cheaper ones. Functions ending in Error hand back a message, empty when the text
 * fits, and their luaCheck counterparts raise it in the Lua state. luaEnterText adds the memory
 * charge after the check, and luaCheckPropertyText picks a kind for a property set by name and
 * sends it down the same path. Editors have a further bound, on the lines and characters of the
 * whole document.
 */
#include "values/qluatexts.h"

#include "values/qluarichtext_p.h"

#include "values/qluatextresources.h"
#include "values/qluavalues.h"

#include "values/qluamemory.h"
#include "values/qluawindowcost.h"

#include <QLabel>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>


namespace {

// There is no default label, so a compiler that warns of unhandled enumerators points here when a
// kind is added. Until it gets a case, a new kind takes the interface limit.
qsizetype lengthLimit(QLuaTextKind kind)
{
    switch (kind) {
    case QLuaTextKind::StyleSheet:
        return luaStyleSheetLimit;
    case QLuaTextKind::Editor:
    case QLuaTextKind::EditorRich:
    case QLuaTextKind::EditorMarkdown:
        return luaEditorTextLimit;
    case QLuaTextKind::Interface:
    case QLuaTextKind::Plain:
    case QLuaTextKind::Markdown:
        break;
    }
    return luaInterfaceTextLimit;
}


} // namespace

namespace {

// Plain and Editor would also come out as Html, but both callers set those kinds aside before
// asking. A new kind that is not HTML needs its own case here.
QLuaTextSyntax syntaxOf(QLuaTextKind kind)
{
    switch (kind) {
    case QLuaTextKind::StyleSheet:
        return QLuaTextSyntax::StyleSheet;
    case QLuaTextKind::Markdown:
    case QLuaTextKind::EditorMarkdown:
        return QLuaTextSyntax::Markdown;
    default:
        return QLuaTextSyntax::Html;
    }
}

// luaTextError's judgement of the text's size and shape.
QString textShapeError(const char *className, const char *member, const QString &text, QLuaTextKind kind,
                       int tablesAround)
{
    const auto named = [className, member](const QString &what) {
        return QStringLiteral("%1: %2 %3").arg(QLatin1String(className), QLatin1String(member), what);
    };
    // Gives, for a label's text one character too long, "Label: text longer than 100000
    // characters". It holds named by reference, so it must not outlive this call.
    const auto tooLong = [&named](const char *what, qsizetype limit) {
        return named(QStringLiteral("%1 %2 characters").arg(QLatin1String(what), QString::number(limit)));
    };
    // A text of exactly the limit passes. Refusing longer ones here bounds what the paragraph and
    // tag readers below have to walk.
    const qsizetype limit = lengthLimit(kind);
    if (text.size() > limit)
        return tooLong("longer than", limit);
    // Plain text and style sheets are done once their length is known. A style sheet's url() names
    // are judged later, by luaTextError.
    switch (kind) {
    case QLuaTextKind::StyleSheet:
    case QLuaTextKind::Plain:
        return QString();
    case QLuaTextKind::Editor:
        if (luaLongestLine(text) > luaEditorLineLimit)
            return tooLong("has a line longer than", luaEditorLineLimit);
        return QString();
    // An editor's Markdown meets two bounds: its joined paragraphs here, then the HTML inside it
    // in the case below, which it shares with a label's Markdown.
    case QLuaTextKind::EditorMarkdown:
        if (luaLongestMarkdownParagraph(text) > luaEditorLineLimit)
            return tooLong("has a paragraph longer than", luaEditorLineLimit);
        Q_FALLTHROUGH();
    case QLuaTextKind::Markdown: {
        QString why;
        return luaMarkdownFits(text, &why) ? QString() : named(why);
    }
    case QLuaTextKind::EditorRich:
        if (luaLongestParagraph(text) > luaEditorLineLimit)
            return tooLong("has a paragraph longer than", luaEditorLineLimit);
        break;
    case QLuaTextKind::Interface:
        break;
    }
    // Interface and EditorRich texts meet here. With tablesAround at 2, a single table in the text
    // stands three deep and weighs about 8 layouts instead of 2.
    QString why;
    return luaRichTextFits(text, &why, tablesAround) ? QString() : named(why);
}

} // namespace

QString luaTextError(const char *className, const char *member, const QString &text, QLuaTextKind kind,
                     int tablesAround)
{
    QString error = textShapeError(className, member, text, kind, tablesAround);
    // Plain and Editor texts are shown as they are, so an "<img>" in one is just characters and
    // names nothing for Qt to read.
    if (!error.isEmpty() || kind == QLuaTextKind::Plain || kind == QLuaTextKind::Editor)
        return error;
    // What the text names Qt would read itself, outside every rule; judged
    // by reading the text as Qt does, so only once its shape is known to be
    // quick to read.
    QString why;
    if (!luaTextResourcesSafe(text, syntaxOf(kind), &why))
        return QStringLiteral("%1: %2 %3").arg(QLatin1String(className), QLatin1String(member), why);
    return QString();
}

void luaCheckText(lua_State *L, const char *className, const char *member, const QString &text, QLuaTextKind kind,
                  int tablesAround)
{
    const QString error = luaTextError(className, member, text, kind, tablesAround);
    if (!error.isEmpty())
        luaRaiseError(L, error.toUtf8().constData());
    // Qt decodes the pictures a rich text holds as it lays the text out.
    if (kind != QLuaTextKind::Plain && kind != QLuaTextKind::Editor && kind != QLuaTextKind::StyleSheet
        && text.contains(QLatin1String("data:"), Qt::CaseInsensitive)) {
        // Must follow luaTextError and use the same syntax: the sum is then answered from the
        // judgement just made, without decoding the pictures twice. A picture of 1000 by 1000
        // pixels asks for 4,000,000 bytes.
        luaRequireMemory(L, luaTextPictureBytes(text, syntaxOf(kind)));
    }
}

void luaEnterText(lua_State *L, QObject *object, const char *part, const char *className, const char *member,
                  const QString &text, QLuaTextKind kind)
{
    // Checked before charged, so a text that is refused does not replace what the part held in the
    // account.
    luaCheckText(L, className, member, text, kind);
    luaChargeText(L, object, part, text);
}

QString luaItemRoleTextError(const char *className, int role, const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return QString();
    // Display and edit texts are held to their length alone. The three tip roles may be read as
    // rich text, so their tables and named resources are judged too.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return luaTextError(className, "text", value.toString(), QLuaTextKind::Plain);
    case Qt::ToolTipRole:
        return luaTextError(className, "toolTip", value.toString(), QLuaTextKind::Interface);
    case Qt::StatusTipRole:
        return luaTextError(className, "statusTip", value.toString(), QLuaTextKind::Interface);
    case Qt::WhatsThisRole:
        return luaTextError(className, "whatsThis", value.toString(), QLuaTextKind::Interface);
    default:
        return QString();
    }
}

QLuaTextKind luaLabelTextKind(const QObject *label)
{
    // A null label or another kind of object makes the cast null and gives Interface.
    const auto *l = qobject_cast<const QLabel *>(label);
    return l && l->textFormat() == Qt::MarkdownText ? QLuaTextKind::Markdown : QLuaTextKind::Interface;
}

namespace {

// The lower-case name of the tag opening at text[from] ('<'), at most 16
// letters or digits; closing tells a closing tag. Qt reads a tag's name past
// spaces after '<' and '/', so this does too.
QString tagNameAt(const QString &text, qsizetype from, bool *closing)
{
    // For "< / TD>" this gives "td" with closing set. A '<' that ends the text gives an empty
    // name, and a longer name is cut to its first 16 characters.
    qsizetype i = from + 1;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    *closing = i < text.size() && text.at(i) == QLatin1Char('/');
    if (*closing)
        ++i;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    while (i < text.size() && i - start < 16 && text.at(i).isLetterOrNumber())
        ++i;
    return text.mid(start, i - start).toLower();
}

} // namespace

// Errs towards too many. "a\r\nb" counts 3, as '\r' and '\n' each add one, and with rich
// "<p>a</p>" also counts 3, since closing tags count like opening ones. An empty text is 1 line.
qsizetype luaEditorLines(const QString &text, bool rich)
{
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) {
            ++lines;
        } else if (rich && c == QLatin1Char('<')) {
            bool closing = false;
            if (luaTagBreaksParagraph(tagNameAt(text, i, &closing)))
                ++lines;
        }
    }
    return lines;
}

QString luaEditorDocumentError(const char *className, const char *member, const QString &text, bool rich,
                               qsizetype heldCharacters, qsizetype heldBlocks)
{
    const auto named = [className, member](const QString &what) {
        return QStringLiteral("%1: %2 %3").arg(QLatin1String(className), QLatin1String(member), what);
    };
    const qsizetype lines = luaEditorLines(text, rich);
    if (lines > luaEditorCallLineLimit)
        return named(QStringLiteral("has more than %1 lines").arg(luaEditorCallLineLimit));
    // A rich text makes no more characters than it is long: every block it
    // makes is given by a tag or a line end at least as long.
    if (heldCharacters + text.size() > luaEditorTextLimit)
        return named(QStringLiteral("makes the document longer than %1 characters").arg(luaEditorTextLimit));
    // The text's first line counts as a new block even where it would continue the last one. With
    // 99,990 blocks held, a text with ten line ends makes 11 lines, reaches 100,001 and is
    // refused.
    if (heldBlocks + lines > luaEditorBlockLimit)
        return named(QStringLiteral("makes the document hold more than %1 lines").arg(luaEditorBlockLimit));
    return QString();
}

void luaCheckEditorDocument(lua_State *L, const char *className, const char *member, const QString &text, bool rich,
                            qsizetype heldCharacters, qsizetype heldBlocks)
{
    const QString error = luaEditorDocumentError(className, member, text, rich, heldCharacters, heldBlocks);
    if (!error.isEmpty())
        luaRaiseError(L, error.toUtf8().constData());
}

void luaCheckPropertyText(lua_State *L, const QObject *object, const char *name, const QVariant &value)
{
    if (!object)
        return;
    const QMetaObject *meta = object->metaObject();
    const QByteArray className = luaScriptClassName(object).toLatin1();
    // A label made to read its text as Markdown reads the text it holds so.
    if (const auto *label = qobject_cast<const QLabel *>(object); label && std::strcmp(name, "textFormat") == 0) {
        // The conversion runs before number is read, as && evaluates its left side first. The
        // label's present text is judged before the format changes, because it was let in under
        // the kind of its former format.
        bool number = false;
        if (value.toInt(&number) == int(Qt::MarkdownText) && number)
            luaCheckText(L, className.constData(), "text", label->text(), QLuaTextKind::Markdown);
        return;
    }
    if (value.typeId() != QMetaType::QString)
        return;
    // A dynamic property has no index in the meta-object, and one declared with another type is no
    // text property. Both leave here unchecked.
    const int index = meta->indexOfProperty(name);
    if (index < 0 || meta->property(index).typeId() != QMetaType::QString)
        return;
    // inherits also matches subclasses, so a QTextBrowser counts as an editor. Names not matched
    // below, such as a window title, stay Interface.
    const bool editor = object->inherits("QTextEdit") || object->inherits("QPlainTextEdit");
    QLuaTextKind kind = QLuaTextKind::Interface;
    if (std::strcmp(name, "styleSheet") == 0)
        kind = QLuaTextKind::StyleSheet;
    else if (editor && std::strcmp(name, "html") == 0)
        kind = QLuaTextKind::EditorRich;
    else if (editor && std::strcmp(name, "markdown") == 0)
        kind = QLuaTextKind::EditorMarkdown;
    else if (editor && std::strcmp(name, "plainText") == 0)
        kind = QLuaTextKind::Editor;
    else if (std::strcmp(name, "text") == 0)
        kind = luaLabelTextKind(object);
    // Settles length, shape and resources. An editor's line count is separate: 30,000 lines of one
    // letter are 60,000 characters and pass here, but fail luaCheckEditorDocument's 20,000 lines
    // for one call.
    luaCheckText(L, className.constData(), name, value.toString(), kind);
    if (object->isWidgetType() && std::strcmp(name, "toolTip") == 0)
        luaRequireTipWindow(L, value.toString(), QLuaTipWindow::ToolTip);
    else if (object->isWidgetType() && std::strcmp(name, "whatsThis") == 0)
        luaRequireTipWindow(L, value.toString(), QLuaTipWindow::WhatsThis);
    // Each of an editor's text properties replaces its whole document.
    if (kind == QLuaTextKind::Editor || kind == QLuaTextKind::EditorRich || kind == QLuaTextKind::EditorMarkdown)
        luaCheckEditorDocument(L, className.constData(), name, value.toString(), kind != QLuaTextKind::Editor, 0, 0);
}
