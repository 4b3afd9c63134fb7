#include "values/qluadocumentcost.h"

#include "values/qluamemory.h"

#include <QHash>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFormat>
#include <QTextList>

#include <cstring>

namespace {

// The string grows by doubling (2 bytes a character, up to twice over),
// its conversion for Lua takes up to 3 bytes a character, and Lua's own
// copy as many again.
constexpr qint64 bytesPerCharacter = 4 + 3 + 3;

// Measured on Qt 6's writer: a paragraph's <p style="..."> with its margins
// and indent is about 125 characters, a list item's markup and a table
// cell's some more; a span naming a font, size, weight, style, decoration
// and colours about 250. The weights are well above those.
constexpr qint64 htmlHead = 1024;
constexpr qint64 htmlBlock = 512;
constexpr qint64 htmlSpan = 512;
// "&quot;" for a quote is the longest a character is written as.
constexpr qint64 htmlCharacter = 6;
constexpr qint64 markdownBlock = 256;
constexpr qint64 markdownSpan = 16;
// Escapes and the prefix of each wrapped line, which a nested list or quote
// repeats: a line holds at least one word.
constexpr qint64 markdownCharacter = 3;
constexpr qint64 markdownPrefixPerLevel = 8;

// The characters a format's texts add where they are written (a link's
// target, an image's name, a font's families, a tool tip): each format is
// weighed once.
qint64 formatTexts(const QTextFormat &format)
{
    qint64 characters = 0;
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QVariant &value = it.value();
        if (value.typeId() == QMetaType::QString)
            characters += value.toString().size();
        else if (value.typeId() == QMetaType::QStringList)
            for (const QString &text : value.toStringList())
                characters += text.size() + 4;
    }
    return characters;
}

class FormatWeights
{
public:
    explicit FormatWeights(const QTextDocument &document)
        : m_formats(document.allFormats())
    {
    }
    qint64 of(int index)
    {
        const auto known = m_weights.constFind(index);
        if (known != m_weights.constEnd())
            return *known;
        const qint64 weight = index >= 0 && index < m_formats.size() ? formatTexts(m_formats.at(index)) : 0;
        m_weights.insert(index, weight);
        return weight;
    }

private:
    const QList<QTextFormat> m_formats;
    QHash<int, qint64> m_weights;
};

// How deep a block stands in lists, indents and quotes.
qint64 blockDepth(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    qint64 depth = format.indent() + format.intProperty(QTextFormat::BlockQuoteLevel);
    if (const QTextList *list = block.textList())
        depth += list->format().indent();
    return qMax<qint64>(0, depth);
}

qint64 writtenCharacters(const QTextDocument &document, QLuaDocumentOutput form, qint64 limit)
{
    if (form == QLuaDocumentOutput::PlainText)
        return document.characterCount();
    const bool html = form == QLuaDocumentOutput::Html;
    FormatWeights formats(document);
    qint64 characters = html ? htmlHead + formats.of(document.rootFrame()->formatIndex()) : 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const qint64 length = block.length();
        if (html) {
            characters += htmlBlock + formats.of(block.blockFormatIndex()) + htmlCharacter * length;
        } else {
            characters += markdownBlock + formats.of(block.blockFormatIndex())
                          + (markdownCharacter + markdownPrefixPerLevel * blockDepth(block)) * length;
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            characters += (html ? htmlSpan : markdownSpan) + formats.of(it.fragment().charFormatIndex());
        if (limit >= 0 && characters > limit / bytesPerCharacter)
            break;
    }
    return characters;
}

} // namespace

qint64 luaTextOutputBytes(qint64 characters)
{
    return qMax<qint64>(0, characters) * bytesPerCharacter;
}

qint64 luaDocumentOutputBytes(const QTextDocument &document, QLuaDocumentOutput form, qint64 limit)
{
    return luaTextOutputBytes(writtenCharacters(document, form, limit));
}

void luaRequireDocumentOutput(lua_State *L, const QTextDocument &document, QLuaDocumentOutput form)
{
    const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
    if (!account)
        return;
    // Past the whole budget the weighing stops: no answer could fit.
    luaRequireMemory(L, luaDocumentOutputBytes(document, form, account->budget()));
}

void luaRequirePropertyOutput(lua_State *L, const QObject &object, const char *name)
{
    const QTextDocument *document = nullptr;
    if (const auto *edit = qobject_cast<const QTextEdit *>(&object))
        document = edit->document();
    else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(&object))
        document = plain->document();
    if (!document || !name)
        return;
    if (std::strcmp(name, "html") == 0)
        luaRequireDocumentOutput(L, *document, QLuaDocumentOutput::Html);
    else if (std::strcmp(name, "markdown") == 0)
        luaRequireDocumentOutput(L, *document, QLuaDocumentOutput::Markdown);
    else if (std::strcmp(name, "plainText") == 0)
        luaRequireDocumentOutput(L, *document, QLuaDocumentOutput::PlainText);
}
