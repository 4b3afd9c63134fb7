/*
 * Reads a single-file engine font and turns it into a definition text and a set of sprites.
 * loadEngineFont drives it: read checks the header, cuts out the two parts, has readDescription
 * fill the values and map, and decodes the image. Then definitionText writes the new DEF text, and
 * fillSprites adds one palette per colour bank and one sprite per mapped character. The order of
 * map matters throughout, since a fixed font finds a glyph by its rank there and not by its code.
 */
#include "enginefont.h"

#include "enginetext/qdefinitions.h"
#include "sprites/qsprites.h"
#include "text/qtokenizer.h"
#include "core/quserprompt.h"
#include "imaging/spritecodecs.h"
#include "core/fileutils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

namespace {

const char fontSignature[12] = {'E', 'l', 'e', 'c', 'b', 'y', 't', 'e', 'F', 'n', 't', '\0'};
constexpr int fontHeaderSize = 64;

// Each byte passes through uchar because a signed char of 0x80 or more would spread its sign over
// the higher bytes. 2C 01 00 00 gives 300, and FF FF FF FF gives -1, which readPart refuses.
qint32 readLe32(const char *p)
{
    const quint32 v = quint32(uchar(p[0])) | (quint32(uchar(p[1])) << 8) | (quint32(uchar(p[2])) << 16)
        | (quint32(uchar(p[3])) << 24);
    return qint32(v);
}

bool isBlank(QChar c)
{
    // Lines are split at the line feed alone, so a carriage return is left at their end and has to
    // count as blank.
    return c == u' ' || c == u'\t' || c == u'\r';
}

QStringView skipBlanks(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return line.mid(i);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool endsToken(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return true;
    const QChar c = text[at];
    return !(c.isLetterOrNumber() || c == u'.' || c == u'_');
}

// A map line may name its character by code, "0x" and hexadecimal digits:
// the only way to write the characters that open a section or a comment.
// Gives the length of that key, 0 when the line does not start with one.
qsizetype hexKeyLength(QStringView line)
{
    if (line.size() < 3 || line[0] != u'0' || (line[1] != u'x' && line[1] != u'X'))
        return 0;
    qsizetype i = 2;
    while (i < line.size() && isHexDigit(line[i]))
        ++i;
    // "0x41 10" gives 4, while "0x" without digits and "0x41g" give 0 and are read as ordinary
    // keys.
    return i > 2 && endsToken(line, i) ? i : 0;
}

// Codes of 256 and up become 0, which keeps the keys of map within 0 to 255.
int characterCode(char32_t code)
{
    return code < 256 ? int(code) : 0;
}

} // namespace

EngineFont::Result EngineFont::read(const QByteArray &file, QString *reason)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer, reason);
}

EngineFont::Result EngineFont::read(QIODevice *device, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return Malformed;
    };

    if (!device->seek(0))
        return NotAFont;
    const QByteArray header = device->read(fontHeaderSize);
    // The size is tested first so that memcmp stays inside the bytes read. A short file without
    // the signature is NotAFont; one with it but under 64 bytes is Malformed.
    if (header.size() < int(sizeof(fontSignature))
        || std::memcmp(header.constData(), fontSignature, sizeof(fontSignature)) != 0)
        return NotAFont;
    if (header.size() < fontHeaderSize)
        return fail(tr("The file ends inside its header."));

    const qint64 fileSize = device->size();
    // Offsets and sizes are claims of the header: a part that starts outside
    // the file is refused, one that runs past its end is cut at the end.
    auto readPart = [&](qint32 offset, qint32 size, const QString &what, QByteArray &out) -> bool {
        if (offset < 0 || size < 0) {
            fail(tr("The header gives the %1 a negative position or size.").arg(what));
            return false;
        }
        if (offset > fileSize) {
            fail(tr("The %1 starts beyond the end of the file.").arg(what));
            return false;
        }
        // In a file of 1000 bytes, a part at 900 with size 200 gives 100 bytes; one that starts
        // exactly at the end gives none. The subtraction can't go negative after the test above.
        const qint64 length = std::min<qint64>(size, fileSize - offset);
        if (!device->seek(offset)) {
            fail(tr("The file can't be read."));
            return false;
        }
        out = device->read(length);
        if (out.size() != length) {
            fail(tr("The file can't be read."));
            return false;
        }
        return true;
    };

    const char *h = header.constData();
    QByteArray imageData;
    QByteArray textData;
    if (!readPart(readLe32(h + 24), readLe32(h + 28), tr("description text"), textData)
        || !readPart(readLe32(h + 16), readLe32(h + 20), tr("font image"), imageData))
        return Malformed;

    // Everything is read into a local font and assigned at the end, so a failure on the way leaves
    // this object as it was.
    EngineFont font;
    font.readDescription(QString::fromLatin1(textData));

    font.image = decodePcx(imageData);
    if (font.image.isNull())
        return fail(tr("The font image is not a PCX image that can be read."));
    if (font.image.format() != QImage::Format_Indexed8)
        return fail(tr("The font image is not an 8-bit image."));
    // An image without its palette still gives every colour index a colour.
    QVector<QRgb> table = font.image.colorTable();
    if (table.size() < 256) {
        table.resize(256, qRgb(0, 0, 0));
        font.image.setColorTable(table);
    }

    *this = font;
    return Ok;
}

void EngineFont::readDescription(const QString &source)
{
    fixed = false;
    colors = 256;
    size = QPoint(-1, -1);
    spacing = QPoint();
    offset = QPoint();
    map.clear();

    QStringView text(source);
    // The engine's text ends at its first 0 byte.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);

    bool inSection = false;
    bool inMap = false;
    for (QStringView rawLine : text.tokenize(u'\n')) {
        const QStringView line = skipBlanks(rawLine);
        if (line.isEmpty() || line[0] == u';')
            continue;
        if (line[0] == u'[') {
            // A header without a name keeps the sort of the section before.
            inSection = true;
            const QString header = line.toString();
            QTokenizer tok(header);
            tok.next();
            if (tok.next() == QTokenizer::Identifier)
                inMap = tok.textView().compare(u"map", Qt::CaseInsensitive) == 0;
            continue;
        }
        // Whatever stands before the first section describes nothing.
        if (!inSection)
            continue;
        if (inMap) {
            readMapLine(line);
            continue;
        }

        const QString content = line.toString();
        QTokenizer tok(content);
        tok.next();
        const QString key = tok.text();
        int t = tok.next();
        // The equals sign may be missing, as may the comma between a pair's numbers below. With
        // "size = 8" only x is set and y keeps its default.
        if (t == QTokenizer::Equal)
            t = tok.next();
        if (key.compare(u"type", Qt::CaseInsensitive) == 0) {
            fixed = tok.textView().compare(u"fixed", Qt::CaseInsensitive) == 0;
        } else if (key.compare(u"colors", Qt::CaseInsensitive) == 0) {
            if (t == QTokenizer::Integer) {
                const int count = tok.toInt();
                // No colours at all would leave nothing to split the table into.
                colors = count <= 0 || count > 256 ? 256 : count;
            }
        } else {
            QPoint *pair = nullptr;
            if (key.compare(u"size", Qt::CaseInsensitive) == 0)
                pair = &size;
            else if (key.compare(u"spacing", Qt::CaseInsensitive) == 0)
                pair = &spacing;
            else if (key.compare(u"offset", Qt::CaseInsensitive) == 0)
                pair = &offset;
            if (pair && t == QTokenizer::Integer) {
                pair->setX(tok.toInt());
                t = tok.next();
                if (t == QTokenizer::Comma)
                    t = tok.next();
                if (t == QTokenizer::Integer)
                    pair->setY(tok.toInt());
            }
        }
    }
}

// The line must be non-empty with its leading blanks skipped, since its first character is read at
// once. For a variable-width font, "A 10 8" maps code 65 to a cell at column 10, 8 wide, and "0x3B
// 10 8" does the same for the semicolon, which would otherwise start a comment.
void EngineFont::readMapLine(QStringView line)
{
    // The character is written as itself, so a quote stands for the quote
    // and does not open a string.
    int code = 0;
    QString rest;
    bool keyRead = false;
    if (line[0] == u'"') {
        code = '"';
        rest = line.mid(1).toString();
        keyRead = true;
    } else if (const qsizetype length = hexKeyLength(line)) {
        bool ok = false;
        const uint value = line.mid(2, length - 2).toUInt(&ok, 16);
        // toUInt fails when the digits exceed 32 bits, and the code is then 0.
        code = ok ? characterCode(value) : 0;
        rest = line.mid(length).toString();
        keyRead = true;
    } else {
        rest = line.toString();
    }

    QTokenizer tok(rest);
    if (!keyRead) {
        tok.next();
        const QStringView key = tok.textView();
        // Only the first character of the key token counts.
        code = key.isEmpty() ? 0 : characterCode(key[0].unicode());
    }
    const int t = tok.next();
    EngineFontCell cell;
    // Under a fixed type the numbers are left unread and the cell stays 0,0; glyph then places the
    // character by its rank.
    if (!fixed && t == QTokenizer::Integer) {
        cell.start = tok.toInt();
        if (tok.next() == QTokenizer::Integer)
            cell.width = tok.toInt();
    }
    // A later line for the same code replaces the earlier cell.
    map.insert(code, cell);
}

// colors is a public member and can be set without readDescription, so its range is enforced again
// here; this also keeps the divisor in paletteCount above zero.
static int usableColorCount(int colors)
{
    return colors <= 0 || colors > 256 ? 256 : colors;
}

int EngineFont::bankColorCount() const
{
    // 16 stays 16, 17 becomes 32, and 256 is cut to 255.
    return std::min((usableColorCount(colors) + 15) / 16 * 16, 255);
}

int EngineFont::paletteCount() const
{
    // Banks of 16 colours give 15, banks of 32 give 7, and 255 gives 1.
    return 255 / bankColorCount();
}

QRGBPal EngineFont::palette(int j) const
{
    QRGBPal result;
    for (QRGBA &c : result)
        c = QRGBA(0, 0, 0, 0);
    if (j < 0 || j >= paletteCount())
        return result;
    const int c = bankColorCount();
    const QVector<QRgb> table = image.colorTable();
    for (int i = 0; i < 256; ++i) {
        // The bank's colours take the last c places; 255 / c banks never
        // reach below entry 1.
        const int entry = i < 256 - c ? i : i - c * j;
        const QRgb rgb = entry < table.size() ? table[entry] : qRgb(0, 0, 0);
        result[i] = QRGBA(uchar(qRed(rgb)), uchar(qGreen(rgb)), uchar(qBlue(rgb)), i == 0 ? 0 : 255);
    }
    return result;
}

QImage EngineFont::glyph(int k, const EngineFontCell &cell) const
{
    if (image.isNull() || image.format() != QImage::Format_Indexed8)
        return QImage();
    // Computed in 64 bits, since size and cell numbers come from the file and their product or sum
    // may not fit an int.
    const qint64 width = fixed ? size.x() : cell.width;
    const qint64 start = fixed ? qint64(size.x()) * k : cell.start;
    const int height = std::clamp(size.y(), 0, image.height());
    // In an image 100 wide, a cell at 96 of width 8 keeps columns 96 to 99, and one at -2 keeps
    // columns 0 to 5.
    const qint64 left = std::max<qint64>(start, 0);
    const qint64 right = std::min<qint64>(start + std::max<qint64>(width, 0), image.width());
    if (right <= left || height == 0)
        return QImage();

    QImage out(int(right - left), height, QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    // Copied row by row because scan lines are padded to 4 bytes, so the two images differ in row
    // length. Only the indices are copied; out gets no colour table of its own.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.scanLine(y), image.constScanLine(y) + left, size_t(out.width()));
    return out;
}

QString EngineFont::definitionText(const QString &name) const
{
    // The strings go in through one arg call, which replaces all places in a single pass; with
    // chained calls, a font name holding "%2" would itself be filled in.
    return QStringLiteral("[FNT v2]\nfntversion = 2,00\nname = \"%1\"\n\n[Def]\ntype = Bitmap\nsize = %2,%3\n"
                          "spacing = %4,%5\noffset = %6,%7\nfile = %1.sff\n")
        .arg(name, QString::number(size.x()), QString::number(size.y()), QString::number(spacing.x()),
             QString::number(spacing.y()), QString::number(offset.x()), QString::number(offset.y()));
}

bool loadEngineFont(const QString &path, QDefinitions *definitions, QSprites *sprites)
{
    if (!definitions || !sprites)
        return false;
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    EngineFont font;
    QString reason;
    const EngineFont::Result result = font.read(&file, &reason);
    file.close();
    if (result == EngineFont::NotAFont)
        return false;
    if (result == EngineFont::Malformed) {
        QUserPrompt::instance()->critical(
            EngineFont::tr("Font loading error"),
            EngineFont::tr("The font %1 can't be opened.\n%2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }

    // The project is first changed here, after every check that can refuse the file.
    QTextDocument *document = definitions->document;
    document->setPlainText(font.definitionText(QFileInfo(path).completeBaseName()));
    // The text exists nowhere on disk yet.
    document->setModified(true);
    // Finds the project kind (a font) now rather than after the outline's delay.
    definitions->updateHierarchy();

    font.fillSprites(sprites);
    return true;
}

void EngineFont::fillSprites(QSprites *sprites) const
{
    QSprites::SuspendUndo suspend(sprites);
    // One notification at the end instead of one per palette and sprite.
    const bool macroWasOpen = sprites->isMacroOpen();
    sprites->setMacroOpen(true);
    sprites->setVersion(QSprites::Version200);

    QSpritePalette *first = nullptr;
    // There is at least one bank, so first is set before the sprites below use it.
    for (int j = 0; j < paletteCount(); ++j) {
        QSpritePalette *palette = sprites->addPalette(this->palette(j), NewPalette, 0, j);
        // Every glyph pixel value keeps its colour, whatever colours the
        // table repeats: a palette the archive took for 32 colours would
        // store the glyphs in 5 bits.
        palette->setInfoDirect(palette->subItem(), 256);
        if (!first)
            first = palette;
    }

    int k = 0;
    // k has to advance with the iterator: in a fixed font of width 8 that maps only A and C, C has
    // rank 1 and starts at column 8. A character whose cell lies outside the image still gets its
    // sprite.
    for (auto it = map.cbegin(); it != map.cend(); ++it, ++k) {
        QSprite *sprite = sprites->add();
        sprite->setItemIndex(uint(it.key()));
        sprite->setPalette(first);
        sprite->setImage(glyph(k, it.value()), Share, false, Ignore, QSubItem(0, 0));
    }

    // Puts back the state found on entry, and notifies only when no macro was already open.
    sprites->setMacroOpen(macroWasOpen);
    if (!macroWasOpen)
        sprites->notify();
}
