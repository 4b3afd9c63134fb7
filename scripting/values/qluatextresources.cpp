#include "values/qluatextresources.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QVariant>

#include <utility>
#include <vector>

namespace {

// A document that records what Qt asks of it while reading a text and reads
// nothing: no file, no data either.
class RecordingDocument : public QTextDocument
{
public:
    std::vector<std::pair<int, QUrl>> asked;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        asked.emplace_back(type, name);
        return QVariant();
    }
};

// The payload of a data: URL decoded as Qt decodes it for a document
// (percent-encoding, then Base64 when the head ends in ";base64"). False for
// a name that is no data: URL.
bool decodeDataUrl(const QUrl &url, QByteArray *payload)
{
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0 || !url.host().isEmpty())
        return false;
    QByteArray data = QByteArray::fromPercentEncoding(url.url(QUrl::FullyEncoded | QUrl::RemoveScheme).toLatin1());
    const qsizetype comma = data.indexOf(',');
    if (comma < 0)
        return false;
    QByteArray body = data.mid(comma + 1);
    const QByteArray head = data.left(comma).trimmed();
    if (head.toLower().endsWith(";base64"))
        body = QByteArray::fromBase64(body);
    *payload = body;
    return true;
}

// The URL Qt makes of a picture's name (a resource path gets its scheme).
QUrl pictureUrl(const QString &name)
{
    return name.startsWith(QLatin1String(":/")) ? QUrl(QLatin1String("qrc") + name) : QUrl(name);
}

QString shown(const QString &name)
{
    constexpr qsizetype most = 60;
    return name.size() > most ? name.left(most) + QStringLiteral("...") : name;
}

QString namesFile(const QString &name, const char *what)
{
    return QStringLiteral("names \"%1\", which Qt would read from a file; %2")
        .arg(shown(name), QLatin1String(what));
}

const char richTextMayName[] = "a rich text may name pictures and style sheets only as data: URLs";
const char styleSheetMayName[] = "a style sheet may name only the program's own pictures (\":/...\")";

// Whether the text may lead Qt's HTML or Markdown reader to a resource at
// all: only a tag's attribute (src, href, background), a style's url() or
// @import, or a Markdown image does; entities and escapes may spell those.
bool mayNameResources(const QString &text, QLuaTextSyntax syntax)
{
    if (syntax == QLuaTextSyntax::Markdown) {
        if (text.contains(QLatin1Char('!')))
            return true;
    }
    if (!text.contains(QLatin1Char('<')))
        return false;
    static const char *const words[] = {"src", "href", "background", "url", "import", "image", "&", "\\"};
    for (const char *word : words) {
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool refuse(QString *why, const QString &what)
{
    if (why)
        *why = what;
    return false;
}

// A picture named in a rich text: a data: URL Qt can read, within what the
// text's pictures may hold together.
bool pictureSafe(const QString &name, qint64 *pixels, qint64 *bytes, QString *why)
{
    QByteArray payload;
    if (!decodeDataUrl(pictureUrl(name), &payload))
        return refuse(why, namesFile(name, richTextMayName));
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid())
        *pixels += qint64(size.width()) * size.height();
    if (*pixels > luaTextPicturePixelLimit)
        return refuse(why, QStringLiteral("names pictures of more than %1 pixels").arg(luaTextPicturePixelLimit));
    const QImage image = reader.read();
    // Qt reads the name of a picture it cannot read as a file's.
    if (image.isNull())
        return refuse(why, QStringLiteral("names a picture that cannot be read (\"%1\"); %2")
                               .arg(shown(name), QLatin1String(richTextMayName)));
    if (!size.isValid()) {
        *pixels += qint64(image.width()) * image.height();
        if (*pixels > luaTextPicturePixelLimit)
            return refuse(why,
                          QStringLiteral("names pictures of more than %1 pixels").arg(luaTextPicturePixelLimit));
    }
    *bytes += image.sizeInBytes();
    return true;
}

bool documentSafe(const QString &text, QLuaTextSyntax syntax, QString *why, qint64 *pictureBytes)
{
    RecordingDocument document;
    document.setUndoRedoEnabled(false);
    if (syntax == QLuaTextSyntax::Markdown)
        document.setMarkdown(text);
    else
        document.setHtml(text);
    for (const auto &[type, url] : document.asked) {
        QByteArray payload;
        if (!url.isEmpty() && !decodeDataUrl(url, &payload))
            return refuse(why, namesFile(url.toString(), richTextMayName));
    }
    QSet<QString> pictures;
    const QList<QTextFormat> formats = document.allFormats();
    for (const QTextFormat &format : formats) {
        if (format.isImageFormat())
            pictures.insert(format.toImageFormat().name());
        if (format.hasProperty(QTextFormat::BackgroundImageUrl))
            pictures.insert(format.stringProperty(QTextFormat::BackgroundImageUrl));
    }
    // Qt shows its placeholder for a picture without a name, reading nothing.
    pictures.remove(QString());
    qint64 pixels = 0;
    qint64 bytes = 0;
    for (const QString &name : std::as_const(pictures)) {
        if (!pictureSafe(name, &pixels, &bytes, why))
            return false;
    }
    if (pictureBytes)
        *pictureBytes = bytes;
    return true;
}

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// Skips spaces and comments from i on.
qsizetype skipBlank(const QString &text, qsizetype i)
{
    for (;;) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        if (text.mid(i, 2) != QLatin1String("/*"))
            return i;
        const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
        if (end < 0)
            return text.size();
        i = end + 2;
    }
}

bool styleSheetSafe(const QString &text, QString *why)
{
    // An escape may spell "url" or a name in pieces the search below does
    // not see.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && isNameCharacter(text.at(i + 1)))
            return refuse(why, QStringLiteral("spells a name with an escape (\"%1\"), which a style sheet may not")
                                   .arg(text.mid(i, 4)));
    }
    for (qsizetype at = text.indexOf(QLatin1String("url"), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("url"), at + 3, Qt::CaseInsensitive)) {
        qsizetype i = skipBlank(text, at + 3);
        if (i >= text.size() || text.at(i) != QLatin1Char('('))
            continue;
        i = skipBlank(text, i + 1);
        if (i < text.size() && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\'')))
            ++i;
        if (text.mid(i, 2) == QLatin1String(":/"))
            continue;
        qsizetype end = i;
        while (end < text.size() && text.at(end) != QLatin1Char(')') && text.at(end) != QLatin1Char('"')
               && text.at(end) != QLatin1Char('\''))
            ++end;
        return refuse(why, namesFile(text.mid(i, end - i).trimmed(), styleSheetMayName));
    }
    return true;
}

} // namespace

bool luaTextResourcesSafe(const QString &text, QLuaTextSyntax syntax, QString *why, qint64 *pictureBytes)
{
    if (pictureBytes)
        *pictureBytes = 0;
    if (syntax == QLuaTextSyntax::StyleSheet)
        return styleSheetSafe(text, why);
    if (!mayNameResources(text, syntax))
        return true;
    return documentSafe(text, syntax, why, pictureBytes);
}

QVariant luaInlineResource(int type, const QUrl &name)
{
    QByteArray payload;
    const bool inline_ = decodeDataUrl(name, &payload);
    if (type == QTextDocument::ImageResource) {
        QImage image;
        if (inline_ && image.loadFromData(payload))
            return image;
        QImage placeholder(16, 16, QImage::Format_ARGB32_Premultiplied);
        placeholder.fill(Qt::transparent);
        return placeholder;
    }
    return QString::fromUtf8(inline_ ? payload : QByteArray(""));
}
