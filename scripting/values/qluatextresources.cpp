#include "values/qluatextresources.h"

#include "values/qluapictures.h"

#include <QBuffer>
#include <QIODevice>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QThread>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// A document that records what Qt asks of it while reading a text and
// answers as Qt's own reading of the text would, from memory alone: a style
// sheet given as a data: URL with its text, so that what that one names in
// turn is asked for and recorded too, however deep the nesting; anything else
// with nothing (pictures are judged from the formats once the text is read).
class RecordingDocument : public QTextDocument
{
public:
    std::vector<std::pair<int, QUrl>> asked;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        asked.emplace_back(type, name);
        // Qt's own answer for a data: URL decodes it in memory and reads no
        // file (a data: URL has no local file); a picture's would go
        // through every image reader, so only a style sheet's is taken.
        if (type == QTextDocument::StyleSheetResource
            && name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            return QTextDocument::loadResource(type, name);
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

// What decoding a picture of a text gave: its pixels and the bytes Qt holds
// to show it, or why it is refused.
struct Decoded
{
    qint64 pixels = 0;
    qint64 bytes = 0;
    QString refused;
};

Decoded decodedPicture(const QByteArray &payload)
{
    // The last pictures judged, by their bytes.
    static QHash<QByteArray, Decoded> judged;
    const QByteArray key = QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
    const auto it = judged.constFind(key);
    if (it != judged.constEnd())
        return *it;
    Decoded result;
    QImage image;
    if (luaDecodePictureData(payload, QByteArray(), luaTextPicturePixelLimit, &image, &result.refused)) {
        result.pixels = qint64(image.width()) * image.height();
        // Qt shows it from a pixmap of four bytes a pixel, whatever it read.
        result.bytes = qMax(image.sizeInBytes(), result.pixels * 4);
    } else if (result.refused.contains(QLatin1String("more than"))) {
        // Past the bound alone: counted as past it.
        result.refused.clear();
        result.pixels = luaTextPicturePixelLimit + 1;
    }
    if (judged.size() >= 32)
        judged.clear();
    judged.insert(key, result);
    return result;
}

// A picture named in a rich text: a data: URL Qt can read, within what the
// text's pictures may hold together.
bool pictureSafe(const QString &name, qint64 *pixels, qint64 *bytes, QString *why)
{
    QByteArray payload;
    if (!decodeDataUrl(pictureUrl(name), &payload))
        return refuse(why, namesFile(name, richTextMayName));
    // Decoded by the one decoder of a script's pictures, in the format Qt's
    // own reader takes the bytes for when it shows them, and counted as
    // decoded: a reader's announced size may lie. The same picture given
    // again (many labels showing one) is judged from the last judgements.
    const Decoded judged = decodedPicture(payload);
    if (!judged.refused.isEmpty())
        return refuse(why, QStringLiteral("names a picture that cannot be read (\"%1\": it %2); %3")
                               .arg(shown(name), judged.refused, QLatin1String(richTextMayName)));
    *pixels += judged.pixels;
    if (*pixels > luaTextPicturePixelLimit)
        return refuse(why, QStringLiteral("names pictures of more than %1 pixels").arg(luaTextPicturePixelLimit));
    *bytes += judged.bytes;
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

// The sheet as Qt's CSS reader takes it before it reads any token: each
// hex escape ("\\" and one to six hex digits, of at most seven counted)
// naming a 16-bit code is replaced by that character, wherever it stands
// (in strings and comments too), and the reading goes on after it, so that
// a character made this way is never read as an escape again here
// (QCss::Scanner::preprocess). Escapes of any other character stay.
QString cssPreprocessed(const QString &text)
{
    const auto isHex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    QString output = text;
    qsizetype i = 0;
    while (i < output.size()) {
        if (output.at(i) != QLatin1Char('\\')) {
            ++i;
            continue;
        }
        ++i;
        const qsizetype hexStart = i;
        qsizetype hexCount = 0;
        while (i < output.size() && isHex(output.at(i)) && hexCount < 7) {
            ++hexCount;
            ++i;
        }
        if (hexCount == 0)
            continue;
        hexCount = qMin<qsizetype>(hexCount, 6);
        bool ok = false;
        const ushort code = QStringView(output).mid(hexStart, hexCount).toUShort(&ok, 16);
        if (ok)
            output.replace(hexStart - 1, hexCount + 1, QChar(code));
        i = hexStart;
    }
    return output;
}

// A preprocessed sheet with every remaining escape read as Qt reads one in
// a name, a string or a url() (the backslash dropped, the character after
// it kept as it is). Qt's tokens start where this reading pairs backslashes
// too, so each name and url() Qt reads stands in it as Qt reads it; what
// Qt reads as a comment or no token at all is judged as well.
QString cssUnescaped(const QString &preprocessed)
{
    QString output;
    output.reserve(preprocessed.size());
    for (qsizetype i = 0; i < preprocessed.size(); ++i) {
        if (preprocessed.at(i) == QLatin1Char('\\')) {
            if (++i >= preprocessed.size())
                break;
        }
        output += preprocessed.at(i);
    }
    return output;
}

bool isCssSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
        || c == QLatin1Char('\f');
}

// Skips spaces (any kind) and comments from i on: wider than what Qt lets
// stand between "url" and "(" (nothing), so that no form of it is missed.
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

const char styleSheetSetsNothing[] =
    "a script's style sheet may not set properties: set them through their members, which keep their rules";

// A style sheet read as Qt's CSS reader reads it (its escapes, strings and
// comments): every url() must name the program's own pictures, and no
// declaration may set a property (qproperty-...), which Qt would set at
// polish past every member's rules (a text naming files, a style sheet no
// check saw, a size past its bound). Judged more widely than Qt reads: a
// url() or "qproperty-" inside a comment or a string counts too.
bool styleSheetSafe(const QString &text, QString *why)
{
    const QString preprocessed = cssPreprocessed(text);
    const QString read = cssUnescaped(preprocessed);
    // The same sheet with every backslash left out: a name Qt reads from
    // escapes of any pairing stands whole in it.
    const QString bare = QString(preprocessed).remove(QLatin1Char('\\'));
    for (const QString *form : {&read, &bare}) {
        const qsizetype at = form->indexOf(QLatin1String("qproperty-"), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            qsizetype end = at + 10;
            while (end < form->size() && end - at < 60 && isNameCharacter(form->at(end)))
                ++end;
            return refuse(why, QStringLiteral("sets \"%1\"; %2")
                                   .arg(form->mid(at, end - at), QLatin1String(styleSheetSetsNothing)));
        }
    }
    for (const QString *form : {&read, &bare}) {
        for (qsizetype at = form->indexOf(QLatin1String("url"), 0, Qt::CaseInsensitive); at >= 0;
             at = form->indexOf(QLatin1String("url"), at + 3, Qt::CaseInsensitive)) {
            qsizetype i = skipBlank(*form, at + 3);
            if (i >= form->size() || form->at(i) != QLatin1Char('('))
                continue;
            // What Qt lets stand around the name: CSS spaces and its quotes.
            ++i;
            while (i < form->size() && isCssSpace(form->at(i)))
                ++i;
            if (i < form->size() && (form->at(i) == QLatin1Char('"') || form->at(i) == QLatin1Char('\'')))
                ++i;
            // Both readings must find the program's own pictures: only the
            // first keeps an escaped backslash (Qt reads the CSS "\\:/" as
            // "\:/", a file's name to it), only the second finds "url("
            // spelt with a backslash between its letters in any pairing.
            if (form->mid(i, 2) == QLatin1String(":/"))
                continue;
            qsizetype end = i;
            while (end < form->size() && form->at(end) != QLatin1Char(')') && form->at(end) != QLatin1Char('"')
                   && form->at(end) != QLatin1Char('\''))
                ++end;
            return refuse(why, namesFile(form->mid(i, end - i).trimmed(), styleSheetMayName));
        }
    }
    return true;
}

} // namespace

namespace {

// The last rich text judged and the bytes of its pictures: a setter judges a
// text, then charges what showing it holds.
struct Judged
{
    QString text;
    qint64 pictureBytes = 0;
};

Judged &lastJudged()
{
    static Judged judged;
    return judged;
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
    qint64 bytes = 0;
    const bool safe = documentSafe(text, syntax, why, &bytes);
    if (pictureBytes)
        *pictureBytes = bytes;
    if (text.contains(QLatin1String("data:"), Qt::CaseInsensitive)) {
        lastJudged().text = text;
        lastJudged().pictureBytes = safe ? bytes : 0;
    }
    return safe;
}

qint64 luaTextPictureBytes(const QString &text, QLuaTextSyntax syntax)
{
    if (syntax == QLuaTextSyntax::StyleSheet || !text.contains(QLatin1String("data:"), Qt::CaseInsensitive))
        return 0;
    if (lastJudged().text == text)
        return lastJudged().pictureBytes;
    qint64 bytes = 0;
    return luaTextResourcesSafe(text, syntax, nullptr, &bytes) ? bytes : 0;
}

namespace {

// A picture answered to a document, as Qt keeps one it decodes itself: a
// pixmap on the thread that paints (a document that kept an image would
// convert it again at each layout and paint), an image elsewhere.
QVariant documentPicture(QImage image)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (qobject_cast<const QGuiApplication *>(application) && QThread::currentThread() == application->thread())
        return QPixmap::fromImage(std::move(image));
    return image;
}

} // namespace

QVariant luaInlineResource(int type, const QUrl &name)
{
    QByteArray payload;
    const bool inline_ = decodeDataUrl(name, &payload);
    if (type == QTextDocument::ImageResource) {
        QImage image;
        if (inline_ && luaDecodePictureData(payload, QByteArray(), luaTextPicturePixelLimit, &image))
            return documentPicture(std::move(image));
        // The program's own pictures, compiled into it.
        const QString own = name.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + name.path()
                            : name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")) ? name.path()
                                                                                                    : QString();
        QFile file(own);
        if (!own.isEmpty() && file.open(QIODevice::ReadOnly)
            && luaDecodePictureData(file.read(qint64(16) << 20), QByteArray(), luaTextPicturePixelLimit, &image))
            return documentPicture(std::move(image));
        QImage placeholder(16, 16, QImage::Format_ARGB32_Premultiplied);
        placeholder.fill(Qt::transparent);
        return documentPicture(std::move(placeholder));
    }
    // A style sheet given as a data: URL is its text (what it names comes
    // back here); anything else an empty text, never a null answer.
    if (type == QTextDocument::StyleSheetResource && inline_)
        return QString::fromUtf8(payload);
    return QStringLiteral(" ");
}

// The one decoder of a script's pictures (qluapictures.h), beside the
// judgement of the texts that name them.

namespace {

// The readers that read the bytes they are given and nothing else, by the
// names Qt gives their formats.
const char *const allowedFormats[] = {"bmp", "cur", "gif", "ico", "jpeg", "jpg", "pbm",
                                      "pgm", "png", "ppm", "xbm", "xpm"};

bool refusePicture(QString *why, const QString &what)
{
    if (why)
        *why = what;
    return false;
}

// The most a reader may allocate for a picture of pixelLimit pixels, in Qt's
// megabytes: eight bytes a pixel, the widest format a reader decodes into.
int allocationLimit(qint64 pixelLimit)
{
    constexpr qint64 megabyte = qint64(1) << 20;
    const qint64 bytes = pixelLimit * 8;
    return int(qBound(qint64(1), (bytes + megabyte - 1) / megabyte, qint64(1) << 20));
}

} // namespace

bool luaPictureFormatAllowed(const QByteArray &format)
{
    return std::find_if(std::begin(allowedFormats), std::end(allowedFormats),
                        [&format](const char *name) { return format == name; })
           != std::end(allowedFormats);
}

QByteArray luaPictureFormatOf(QIODevice *device)
{
    if (!device)
        return QByteArray();
    const qint64 at = device->isSequential() ? 0 : device->pos();
    const QByteArray format = QImageReader::imageFormat(device).toLower();
    if (!device->isSequential())
        device->seek(at);
    return format;
}

bool luaDecodePicture(QIODevice *device, const QByteArray &format, qint64 pixelLimit, QImage *image, QString *why)
{
    if (!device || !image)
        return refusePicture(why, QStringLiteral("no picture to read"));
    const QByteArray name = format.isEmpty() ? luaPictureFormatOf(device) : format.toLower();
    if (name.isEmpty())
        return refusePicture(why, QStringLiteral("holds no picture in a format that can be read"));
    if (name.startsWith("svg"))
        return refusePicture(why, QStringLiteral("is an SVG picture, which is not read: an SVG picture may name files "
                                          "that Qt's reader would read itself; give the picture as PNG"));
    if (!luaPictureFormatAllowed(name))
        return refusePicture(why, QStringLiteral("is a picture in the format \"%1\", which is not read; pictures may be "
                                          "PNG, BMP, GIF, JPEG, ICO, CUR, PBM, PGM, PPM, XBM or XPM")
                               .arg(QString::fromLatin1(name)));
    QImageReader reader(device, name);
    // The named format's reader alone: never another one Qt would pick by
    // the content or a name.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (pixelLimit > 0)
        reader.setAllocationLimit(allocationLimit(pixelLimit));
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return refusePicture(why, QStringLiteral("holds a %1 picture that cannot be read").arg(QString::fromLatin1(name)));
    const qint64 pixels = qint64(decoded.width()) * decoded.height();
    if (pixelLimit > 0 && pixels > pixelLimit)
        return refusePicture(why, QStringLiteral("holds a picture of %1 x %2 pixels, more than %3 pixels")
                               .arg(decoded.width())
                               .arg(decoded.height())
                               .arg(pixelLimit));
    *image = std::move(decoded);
    return true;
}

bool luaDecodePictureData(const QByteArray &bytes, const QByteArray &format, qint64 pixelLimit, QImage *image,
                          QString *why)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return refusePicture(why, QStringLiteral("no picture to read"));
    return luaDecodePicture(&buffer, format, pixelLimit, image, why);
}
