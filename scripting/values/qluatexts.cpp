#include "values/qluatexts.h"

#include "values/qluamemory.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstring>

namespace {

// The work of a rich text's tables, in units of one empty table laid out
// once: a table n deep is laid out about 2^(n-1) times (each level measures
// its cells' widths before it places them), and the text inside it as often,
// about 32 characters costing as much as one empty table (a cell's text is
// laid out again at each width tried). Ten empty tables nested in one
// another take about 2^10 units, which Qt lays out in a few tenths of a
// second; eleven take twice as long, twenty took 43 s. A thousand tables side
// by side take a thousand; a wrapped label of 20,000 characters in three
// nested tables, about 2500, took two seconds.
constexpr double maxTableWork = 1536;
constexpr double charactersPerTable = 32;

// How often a table n deep, and what it holds, is laid out.
double layoutsAtDepth(int tables)
{
    return tables > 0 ? std::ldexp(1.0, qMin(tables - 1, 60)) : 0;
}

QString tagNameAt(const QString &text, qsizetype from, bool *closing)
{
    qsizetype i = from + 1;
    *closing = i < text.size() && text.at(i) == QLatin1Char('/');
    if (*closing)
        ++i;
    const qsizetype start = i;
    while (i < text.size() && i - start < 16 && text.at(i).isLetterOrNumber())
        ++i;
    return text.mid(start, i - start).toLower();
}

bool isNestingBlock(const QString &tag)
{
    static const char *const blocks[] = {"table", "ul", "ol", "dl", "div", "blockquote", "center"};
    for (const char *block : blocks) {
        if (tag == QLatin1String(block))
            return true;
    }
    return false;
}

bool breaksParagraph(const QString &tag)
{
    static const char *const breaks[] = {"p", "br", "div", "li", "tr", "td", "th", "table", "pre", "hr", "ul",
                                         "ol", "dl", "dt", "dd", "blockquote", "h1", "h2", "h3", "h4", "h5", "h6",
                                         "center", "body", "html"};
    for (const char *b : breaks) {
        if (tag == QLatin1String(b))
            return true;
    }
    return false;
}

// One walk over a text read as HTML: how its tables and blocks nest and how
// long its paragraphs run.
struct RichTextShape
{
    double tableWork = 0;
    int deepestTable = 0;
    int deepestNesting = 0;
    qsizetype longestParagraph = 0;
};

RichTextShape richTextShape(const QString &text)
{
    RichTextShape shape;
    int tables = 0;
    int nesting = 0;
    int pre = 0;
    qsizetype run = 0;
    const auto endRun = [&] {
        shape.longestParagraph = qMax(shape.longestParagraph, run);
        run = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            bool closing = false;
            const QString tag = tagNameAt(text, i, &closing);
            const qsizetype end = text.indexOf(QLatin1Char('>'), i);
            if (tag.isEmpty() || end < 0) {
                ++run;
                continue;
            }
            if (breaksParagraph(tag))
                endRun();
            if (tag == QLatin1String("pre"))
                pre = closing ? qMax(0, pre - 1) : pre + 1;
            if (isNestingBlock(tag)) {
                nesting = closing ? qMax(0, nesting - 1) : nesting + 1;
                shape.deepestNesting = qMax(shape.deepestNesting, nesting);
            }
            if (tag == QLatin1String("table")) {
                if (closing) {
                    tables = qMax(0, tables - 1);
                } else {
                    ++tables;
                    shape.deepestTable = qMax(shape.deepestTable, tables);
                    shape.tableWork += layoutsAtDepth(tables);
                }
            }
            i = end;
            continue;
        }
        if (pre > 0 && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            endRun();
        else
            ++run;
        shape.tableWork += layoutsAtDepth(tables) / charactersPerTable;
    }
    endRun();
    return shape;
}

[[noreturn]] void raiseTooLong(lua_State *L, const char *className, const char *member, const char *what,
                               qsizetype limit)
{
    const QByteArray message =
        QStringLiteral("%1: %2 %3 %4 characters").arg(QLatin1String(className), QLatin1String(member),
                                                      QLatin1String(what), QString::number(limit)).toUtf8();
    luaRaiseError(L, message.constData());
}

qsizetype lengthLimit(QLuaTextKind kind)
{
    switch (kind) {
    case QLuaTextKind::StyleSheet:
        return luaStyleSheetLimit;
    case QLuaTextKind::Editor:
    case QLuaTextKind::EditorRich:
        return luaEditorTextLimit;
    case QLuaTextKind::Interface:
    case QLuaTextKind::Plain:
        break;
    }
    return luaInterfaceTextLimit;
}

} // namespace

qsizetype luaLongestLine(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) {
            longest = qMax(longest, run);
            run = 0;
        } else {
            ++run;
        }
    }
    return qMax(longest, run);
}

qsizetype luaLongestParagraph(const QString &text)
{
    return richTextShape(text).longestParagraph;
}

bool luaRichTextFits(const QString &text, QString *why)
{
    if (!text.contains(QLatin1Char('<')))
        return true;
    const RichTextShape shape = richTextShape(text);
    if (shape.tableWork > maxTableWork) {
        if (why) {
            *why = QStringLiteral("has HTML tables nested too deep to lay out (%1 deep; ten empty tables are the most, "
                                  "fewer with more text inside)")
                       .arg(shape.deepestTable);
        }
        return false;
    }
    if (shape.deepestNesting > luaRichTextNestingLimit) {
        if (why) {
            *why = QStringLiteral("has HTML blocks nested more than %1 deep (lists, quotes, divisions, tables)")
                       .arg(luaRichTextNestingLimit);
        }
        return false;
    }
    return true;
}

void luaCheckText(lua_State *L, const char *className, const char *member, const QString &text, QLuaTextKind kind)
{
    const qsizetype limit = lengthLimit(kind);
    if (text.size() > limit)
        raiseTooLong(L, className, member, "longer than", limit);
    if (kind == QLuaTextKind::Editor) {
        if (luaLongestLine(text) > luaEditorLineLimit)
            raiseTooLong(L, className, member, "has a line longer than", luaEditorLineLimit);
        return;
    }
    if (kind == QLuaTextKind::StyleSheet || kind == QLuaTextKind::Plain)
        return;
    if (kind == QLuaTextKind::EditorRich && luaLongestParagraph(text) > luaEditorLineLimit)
        raiseTooLong(L, className, member, "has a paragraph longer than", luaEditorLineLimit);
    QString why;
    if (!luaRichTextFits(text, &why)) {
        const QByteArray message =
            QStringLiteral("%1: %2 %3").arg(QLatin1String(className), QLatin1String(member), why).toUtf8();
        luaRaiseError(L, message.constData());
    }
}

void luaEnterText(lua_State *L, QObject *object, const char *part, const char *className, const char *member,
                  const QString &text, QLuaTextKind kind)
{
    luaCheckText(L, className, member, text, kind);
    luaChargeText(L, object, part, text);
}

qsizetype luaEditorLines(const QString &text, bool rich)
{
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) {
            ++lines;
        } else if (rich && c == QLatin1Char('<')) {
            bool closing = false;
            if (breaksParagraph(tagNameAt(text, i, &closing)))
                ++lines;
        }
    }
    return lines;
}

void luaCheckEditorDocument(lua_State *L, const char *className, const char *member, const QString &text, bool rich,
                            qsizetype heldCharacters, qsizetype heldBlocks)
{
    const qsizetype lines = luaEditorLines(text, rich);
    if (lines > luaEditorCallLineLimit) {
        const QByteArray message = QStringLiteral("%1: %2 has more than %3 lines")
                                       .arg(QLatin1String(className), QLatin1String(member),
                                            QString::number(luaEditorCallLineLimit))
                                       .toUtf8();
        luaRaiseError(L, message.constData());
    }
    // A rich text makes no more characters than it is long: every block it
    // makes is given by a tag or a line end at least as long.
    if (heldCharacters + text.size() > luaEditorTextLimit)
        raiseTooLong(L, className, member, "makes the document longer than", luaEditorTextLimit);
    if (heldBlocks + lines > luaEditorBlockLimit) {
        const QByteArray message = QStringLiteral("%1: %2 makes the document hold more than %3 lines")
                                       .arg(QLatin1String(className), QLatin1String(member),
                                            QString::number(luaEditorBlockLimit))
                                       .toUtf8();
        luaRaiseError(L, message.constData());
    }
}

void luaCheckPropertyText(lua_State *L, const QObject *object, const char *name, const QVariant &value)
{
    if (!object || value.typeId() != QMetaType::QString)
        return;
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0 || meta->property(index).typeId() != QMetaType::QString)
        return;
    // The class as scripts name it: Qt's without its leading Q.
    QByteArray className = meta->className();
    if (className.startsWith('Q'))
        className.remove(0, 1);
    const bool editor = object->inherits("QTextEdit") || object->inherits("QPlainTextEdit");
    QLuaTextKind kind = QLuaTextKind::Interface;
    if (std::strcmp(name, "styleSheet") == 0)
        kind = QLuaTextKind::StyleSheet;
    else if (editor && std::strcmp(name, "html") == 0)
        kind = QLuaTextKind::EditorRich;
    else if (editor && (std::strcmp(name, "plainText") == 0 || std::strcmp(name, "markdown") == 0))
        kind = QLuaTextKind::Editor;
    luaCheckText(L, className.constData(), name, value.toString(), kind);
    // Each of an editor's text properties replaces its whole document.
    if (kind == QLuaTextKind::Editor || kind == QLuaTextKind::EditorRich)
        luaCheckEditorDocument(L, className.constData(), name, value.toString(),
                               kind == QLuaTextKind::EditorRich || std::strcmp(name, "markdown") == 0, 0, 0);
}
