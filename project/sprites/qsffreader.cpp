/*
 * Loads a sprite archive from a device into a QSprites in two passes. The scan pass reads the
 * headers and nodes into plain lists and builds an image record for each usable image, while the
 * sprites and palettes of the archive stay as they are. Equal images are then merged, and the
 * commit pass clears the archive and creates its sprites and palettes from the lists in file
 * order. Links are positions in those lists, so every node read is appended, even an empty or
 * wrongly linked one. A refused or cancelled scan ends before the archive is cleared.
 */
#include "sprites/qsffreader.h"

#include "core/crc64.h"
#include "core/qprojecttypes.h"
#include "imaging/qrgbpalette.h"
#include "sprites/qsffformat.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"
#include "imaging/qstreamcachefilter.h"
#include "core/quserprompt.h"
#include "imaging/spritecodecs.h"
#include "core/fileutils.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>

#include <cstring>

namespace {

// At most n bytes from pos, never past the end of the device.
QByteArray readAt(QIODevice *device, qint64 size, qint64 pos, qint64 n)
{
    if (pos < 0 || pos >= size || n <= 0)
        return QByteArray();
    // Written as size - pos, which cannot overflow because pos is already known to lie inside the
    // device.
    n = qMin(n, size - pos);
    if (!device->seek(pos))
        return QByteArray();
    return device->read(n);
}

// Reads pieces of a device through a window of the file, so that the many
// small reads of an archive's headers and sprites cost a system call per
// window rather than a seek and a read each. Pieces larger than half a window
// are read directly.
class WindowReader
{
public:
    WindowReader(QIODevice *device, qint64 size) : m_device(device), m_size(size) {}

    // At most n bytes from pos, never past the end of the device.
    QByteArray read(qint64 pos, qint64 n)
    {
        if (pos < 0 || pos >= m_size || n <= 0)
            return QByteArray();
        n = qMin(n, m_size - pos);
        // Only a piece that lies wholly inside the window is served from it. The first call misses
        // because the window is still empty and n is at least 1.
        if (pos >= m_start && pos + n <= m_start + m_window.size())
            return m_window.mid(qsizetype(pos - m_start), qsizetype(n));
        // With a window of 1048576 bytes, a piece above 524288 bytes goes straight to the device
        // and leaves the window as it was, so the small reads around it can still use it.
        if (n > WindowSize / 2)
            return readAt(m_device, m_size, pos, n);
        // The new window starts at the piece itself, not at an aligned position, which suits reads
        // that move forward through the file.
        m_window = readAt(m_device, m_size, pos, WindowSize);
        m_start = pos;
        return m_window.left(qsizetype(n));
    }

private:
    static constexpr qint64 WindowSize = qint64(1) << 20;

    QIODevice *m_device;
    qint64 m_size;
    QByteArray m_window;
    qint64 m_start = 0;
};

qint16 readS16(const char *p)
{
    // The cast keeps the 16 bits and reads them as signed: FF FF in the file becomes -1, so sprite
    // offsets can be negative.
    return qint16(Sff::readU16(p));
}

// Uncompressed sprite data of a version 2 archive: rows of width times
// depth / 8 bytes without padding, pixels in blue, green, red (alpha) order.
// Given back as the image's own rows; empty when the data is short.
QByteArray rawPixelRows(const QByteArray &data, quint16 width, quint16 height, QImage::Format format)
{
    const int bytesPerPixel = format == QImage::Format_Indexed8 ? 1 : format == QImage::Format_RGB32 ? 3 : 4;
    // 64-bit arithmetic, so that line * height cannot overflow. A 24-bit image of 10 by 4 pixels
    // has 30 bytes per line and needs 120 bytes; more data than that is ignored.
    const qint64 line = qint64(width) * bytesPerPixel;
    if (width == 0 || height == 0 || line * height > data.size())
        return QByteArray();
    QImage image(width, height, format);
    if (image.isNull())
        return QByteArray();
    const uchar *src = reinterpret_cast<const uchar *>(data.constData());
    // Copied row by row because QImage pads its rows to 4 bytes and the file does not: an 8-bit
    // row of 10 pixels is 10 bytes here and 12 in the image.
    for (int y = 0; y < height; ++y, src += line) {
        uchar *dst = image.scanLine(y);
        if (bytesPerPixel == 1) {
            std::memcpy(dst, src, size_t(line));
            continue;
        }
        QRgb *pixels = reinterpret_cast<QRgb *>(dst);
        for (int x = 0; x < width; ++x) {
            const uchar *p = src + x * bytesPerPixel;
            const int alpha = bytesPerPixel == 4 ? p[3] : 255;
            pixels[x] = qRgba(p[2], p[1], p[0], alpha);
        }
    }
    return imagePixelRows(image);
}

// The highest pixel value of 8-bit pixel rows; the fill bytes at the row ends
// are 0 and change nothing.
int highestIndex(const QByteArray &rows)
{
    const uchar *p = reinterpret_cast<const uchar *>(rows.constData());
    const uchar *const end = p + rows.size();
    uchar highest = 0;
    // In blocks, which the compiler can do many bytes at a time.
    while (end - p >= 64) {
        uchar block = 0;
        for (int k = 0; k < 64; ++k)
            block = std::max(block, p[k]);
        highest = std::max(highest, block);
        // No byte can be higher than 255, so the rest need not be looked at.
        if (highest == 255)
            return 255;
        p += 64;
    }
    for (; p < end; ++p)
        highest = std::max(highest, *p);
    return highest;
}

// 256 colours from a PCX colour table; entries the table lacks are opaque
// black, and colour 0 is the transparent one.
QRGBPal paletteFromTable(const QVector<QRgb> &table)
{
    QRGBPal colours;
    QRGBPalette::fromColorTable(table, colours);
    colours[0].alpha = 0;
    return colours;
}

// Groups images that may be equal. Size and format belong to the key because the same bytes can be
// different pictures: a single-colour image of 10 by 20 pixels has as many pixels as one of 20 by
// 10.
struct ImageKey
{
    quint64 crc;
    quint16 width;
    quint16 height;
    quint32 format;
    friend bool operator==(const ImageKey &a, const ImageKey &b)
    {
        return a.crc == b.crc && a.width == b.width && a.height == b.height && a.format == b.format;
    }
};

// Must use the same fields as operator==, or equal keys could land in different places of the
// hash.
size_t qHash(const ImageKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.crc, key.width, key.height, key.format);
}

} // namespace

QSffReader::QSffReader(QSprites *sprites, uint projectKind)
    : m_sprites(sprites), m_projectKind(projectKind)
{
}

// Releases the records of images that no sprite has taken over.
QSffReader::~QSffReader()
{
    discardImages();
}

void QSffReader::discardImages()
{
    // Each record starts with one reference held by the reader. Once attached, that reference
    // belongs to a sprite and must not be released here. The records of merged duplicates are
    // never attached, so this is where they go.
    for (Image &image : m_images) {
        if (image.record && !image.attached)
            image.record->release();
        image.record = nullptr;
    }
    m_images.clear();
    m_spriteNodes.clear();
    m_paletteNodes.clear();
}

void QSffReader::loadingError(const QString &text)
{
    QUserPrompt::instance()->critical(tr("Sprite loading error"), text);
}

// The item is the position of the palette or sprite node being read, or 0 for the header and the
// tables. Returns false so that a scan can end with it directly.
bool QSffReader::refuse(uint item)
{
    m_error = tr("%1(%2): The file is damaged or is not a valid SFF file.").arg(m_name).arg(item);
    loadingError(m_error);
    return false;
}

bool QSffReader::progress(uint step, uint total)
{
    // Stays true when nothing answers the signal. A receiver that clears it cancels the load: the
    // scan returns false, and m_error stays empty because no error is reported.
    bool goOn = true;
    emit m_sprites->progress(step, total, goOn);
    return goOn;
}

// The device must already be open for reading. The result is false for a foreign, unsupported or
// damaged file and for a cancelled load; the path gives the name used in messages and, unless
// keepFileName is set, the archive's new file name.
bool QSffReader::read(QIODevice *device, const QString &path, bool keepFileName)
{
    discardImages();
    m_error.clear();
    m_name = QFileInfo(path).fileName();

    // Sequential devices are read whole: the reader jumps around the file.
    QBuffer whole;
    if (device->isSequential()) {
        whole.setData(device->readAll());
        whole.open(QIODevice::ReadOnly);
        device = &whole;
    }
    m_size = device->size();

    // The first check asks only for the 16 bytes of signature and version, so a short file of an
    // unknown version is still reported by its version. The full 512 bytes are required after
    // that, because the scans read header fields without checking the size again.
    const QByteArray header = readAt(device, m_size, 0, Sff::HeaderSize);
    if (header.size() < Sff::SignatureSize + 4
        || std::memcmp(header.constData(), Sff::Signature, Sff::SignatureSize) != 0) {
        m_error = tr("%1(0): The file is not a SFF file.").arg(m_name);
        loadingError(m_error);
        return false;
    }
    m_version = Sff::readU32(header.constData() + Sff::SignatureSize);
    if (!Sff::isKnownVersion(m_version)) {
        // The highest byte comes first: 0x02010000 is shown as 2.1.0.0.
        m_error = tr("%1(0): SFF version '%2.%3.%4.%5' not supported yet")
                      .arg(m_name)
                      .arg((m_version >> 24) & 0xFF)
                      .arg((m_version >> 16) & 0xFF)
                      .arg((m_version >> 8) & 0xFF)
                      .arg(m_version & 0xFF);
        loadingError(m_error);
        return false;
    }
    if (header.size() < Sff::HeaderSize)
        return refuse(0);

    if (!QStreamCache::filter(QStreamCache::PcxFilter))
        QStreamCache::registerFilters();

    // Needs the filters registered above, since a version 2 scan decodes images through them to
    // get their checksums.
    const bool scanned = m_version == Sff::Version101 ? scan101(device) : scan2(device);
    if (!scanned) {
        discardImages();
        return false;
    }
    mergeEqualImages();

    // Taken before clear(), so that keepFileName gives back the old name whatever clear() does to
    // it.
    const QString oldName = m_sprites->fileName();
    // From here to setMacroOpen(false) there must be no early return: the open macro, the raised
    // undoSuspend count and the store's batch each have to be closed again.
    m_sprites->setMacroOpen(true);
    ++m_sprites->undoSuspend;
    m_sprites->clear();
    m_sprites->setVersion(m_version);
    // A file-backed store takes the sprites' bytes in a few large writes.
    m_sprites->store()->beginBatch();
    if (m_version == Sff::Version101)
        commit101();
    else
        commit2();
    m_sprites->store()->endBatch();
    // The sprites hold their records by now; this lets go of the merged duplicates and the node
    // lists.
    discardImages();
    --m_sprites->undoSuspend;
    m_sprites->setMacroOpen(false);

    m_sprites->setFileName(keepFileName ? oldName : path);
    // Comes after the commit and the file name, so that loading itself does not leave the archive
    // marked as modified.
    m_sprites->setModified(false);
    emit m_sprites->changed();
    m_sprites->check();
    return true;
}

// Walks the chain of subheaders, each followed by its sprite's data. Images are decoded here for
// their size, colours and checksum, but the PCX bytes are what is kept for the store.
bool QSffReader::scan101(QIODevice *device)
{
    WindowReader file(device, m_size);
    const QByteArray header = file.read(0, Sff::HeaderSize);
    const quint32 count = Sff::readU32(header.constData() + 20);
    // Every sprite needs at least its subheader after the header.
    if (count > quint64(m_size - Sff::HeaderSize) / Sff::SubheaderSize)
        return refuse(0);
    // The count is bounded by the file size at this point: a file of 1512 bytes has 1000 after the
    // header and can hold at most 31 subheaders of 32 bytes.
    m_spriteNodes.reserve(int(count));

    if (!progress(0, count))
        return false;
    qint64 pos = Sff::HeaderSize;
    for (quint32 i = 0; i < count; ++i) {
        const QByteArray sub = file.read(pos, Sff::SubheaderSize);
        if (sub.size() < Sff::SubheaderSize)
            return refuse(i);
        const char *p = sub.constData();
        const quint32 next = Sff::readU32(p);
        const quint32 length = Sff::readU32(p + 4);
        Sprite sprite;
        sprite.x = readS16(p + 8);
        sprite.y = readS16(p + 10);
        sprite.group = Sff::readU16(p + 12);
        sprite.number = Sff::readU16(p + 14);
        const quint16 link = Sff::readU16(p + 16);
        sprite.samePalette = quint8(p[18]) == 1;
        // From here pos is the start of the sprite's data.
        pos += Sff::SubheaderSize;

        if (length != 0) {
            // The data runs up to the next subheader; the last one may say 0
            // and rely on the declared length.
            qint64 bytes;
            if (next > 0) {
                // A next subheader before the data would make the walk go backwards. With data at
                // 544 and next at 1344 the sprite has 800 bytes, whatever its declared length
                // says.
                if (next > m_size || next < pos)
                    return refuse(i);
                bytes = next - pos;
            } else {
                bytes = qMin<qint64>(length, m_size - pos);
            }
            Image image;
            image.bytes = file.read(pos, bytes);
            pos += bytes;
            image.filter = QStreamCache::PcxFilter;
            PcxImageInfo decoded;
            const QByteArray rows = decodePcxRows(image.bytes, &decoded);
            // Data that cannot be decoded does not stop the load: the node is still appended, with
            // neither image nor link, and becomes a sprite without picture or palette.
            if (!rows.isEmpty()) {
                image.record = new QSpriteImageRecord(m_sprites->store());
                image.record->info.width = quint16(decoded.width);
                image.record->info.height = quint16(decoded.height);
                image.record->info.format = quint32(decoded.format);
                // Taken from the decoded pixels, not from the PCX bytes, so that it can be
                // compared across encodings.
                image.crc = crc64(rows);
                if (decoded.format == QImage::Format_Indexed8) {
                    image.colorTable = decoded.colorTable;
                    // Kept for commit101(), which needs to know whether a smaller palette can show
                    // all the pixels.
                    image.maxIndex = highestIndex(rows);
                }
                sprite.image = addImage(image);
            }
        } else if (link < i) {
            // Only earlier sprites are accepted, so the commit finds the target already created.
            // Sprite 5 may link to 4, but a link to 5 or 7 is recorded as bad and reported during
            // the commit.
            sprite.link = link;
        } else {
            sprite.badLink = true;
            sprite.linkIndex = link;
        }
        m_spriteNodes.append(sprite);
        if (!progress(i + 1, count))
            return false;
    }
    return true;
}

// Reads both node tables whole, then resolves the palettes before the sprites. Data offsets in the
// nodes are relative to the ldata or tdata block of the header.
bool QSffReader::scan2(QIODevice *device)
{
    WindowReader file(device, m_size);
    const QByteArray header = file.read(0, Sff::HeaderSize);
    const char *h = header.constData();
    const quint32 spriteOffset = Sff::readU32(h + 36);
    const quint32 spriteCount = Sff::readU32(h + 40);
    const quint32 paletteOffset = Sff::readU32(h + 44);
    const quint32 paletteCount = Sff::readU32(h + 48);
    const quint32 ldataOffset = Sff::readU32(h + 52);
    const quint32 tdataOffset = Sff::readU32(h + 60);

    // The table ends are worked out in 64 bits: 0x10000000 palette nodes of 16 bytes would come to
    // 0 in 32 bits and pass the test.
    const quint64 size = quint64(m_size);
    if (quint64(paletteOffset) + quint64(paletteCount) * Sff::PaletteNodeSize > size
        || quint64(spriteOffset) + quint64(spriteCount) * Sff::SpriteNodeSize > size)
        return refuse(0);

    const QByteArray paletteNodes =
        file.read(paletteOffset, qint64(paletteCount) * Sff::PaletteNodeSize);
    const QByteArray spriteNodes = file.read(spriteOffset, qint64(spriteCount) * Sff::SpriteNodeSize);
    if (paletteNodes.size() != qint64(paletteCount) * Sff::PaletteNodeSize
        || spriteNodes.size() != qint64(spriteCount) * Sff::SpriteNodeSize)
        return refuse(0);

    const uint total = paletteCount + spriteCount;
    uint step = 0;
    if (!progress(0, total))
        return false;

    m_paletteNodes.reserve(int(paletteCount));
    for (quint32 i = 0; i < paletteCount; ++i) {
        const char *p = paletteNodes.constData() + qsizetype(i) * Sff::PaletteNodeSize;
        Palette palette;
        palette.group = Sff::readU16(p);
        palette.number = Sff::readU16(p + 2);
        palette.colorCount = Sff::readU16(p + 4);
        const quint16 link = Sff::readU16(p + 6);
        const quint32 offset = Sff::readU32(p + 8);
        const quint32 length = Sff::readU32(p + 12);
        if (length > quint32(Sff::PaletteBytes))
            return refuse(i);
        if (length != 0) {
            const QByteArray bytes = file.read(qint64(ldataOffset) + offset, length);
            // The length is at most 1024 here, which is the room the colours have. Data cut off by
            // the end of the file fills only the first entries.
            std::memcpy(palette.colors.data(), bytes.constData(), size_t(bytes.size()));
            if (m_version == Sff::Version200) {
                // Version 2.00 files do not keep alpha: colour 0 is the
                // transparent one, every other colour is opaque.
                for (int c = 0; c < QRGBPal::Size; ++c)
                    palette.colors[c].alpha = c == 0 ? 0 : 255;
            }
            palette.hasColors = true;
        } else if (link < i) {
            // The target has a lower index and is already resolved, so copying from it also
            // settles chains of links in one pass. A node without data whose link is not an
            // earlier palette stays without colours.
            palette.link = link;
            palette.hasColors = m_paletteNodes.at(link).hasColors;
            palette.colors = m_paletteNodes.at(link).colors;
        }
        m_paletteNodes.append(palette);
        if (!progress(++step, total))
            return false;
    }

    m_spriteNodes.reserve(int(spriteCount));
    for (quint32 j = 0; j < spriteCount; ++j) {
        const char *p = spriteNodes.constData() + qsizetype(j) * Sff::SpriteNodeSize;
        Sprite sprite;
        sprite.group = Sff::readU16(p);
        sprite.number = Sff::readU16(p + 2);
        const quint16 width = Sff::readU16(p + 4);
        const quint16 height = Sff::readU16(p + 6);
        sprite.x = readS16(p + 8);
        sprite.y = readS16(p + 10);
        const quint16 link = Sff::readU16(p + 12);
        const quint8 format = quint8(p[14]);
        const quint8 depth = quint8(p[15]);
        const quint32 offset = Sff::readU32(p + 16);
        const quint32 length = Sff::readU32(p + 20);
        const quint16 paletteIndex = Sff::readU16(p + 24);
        sprite.flags = Sff::readU16(p + 26);

        // Sprites of more than 8 bits have no palette, and their palette index is not looked at.
        if (depth <= 8) {
            if (paletteIndex < paletteCount) {
                sprite.palette = paletteIndex;
            } else {
                sprite.badPalette = true;
                sprite.paletteIndex = paletteIndex;
            }
        }

        if (length != 0) {
            // Every data block starts with the size of the unpacked pixels.
            if (length < 4)
                return refuse(j);
            const quint32 base = (sprite.flags & Sff::DecompressOnLoad) ? tdataOffset : ldataOffset;
            // The sum is made in 64 bits so that it cannot wrap, and the 4 bytes skipped are the
            // size of the unpacked pixels.
            const qint64 start = qint64(base) + offset + 4;
            const QImage::Format imageFormat = depthToImageFormat(depth);
            Image image;
            image.bytes = file.read(start, qint64(length) - 4);
            image.filter = Sff::filterForFormat(format);
            // A depth without an image format leaves the sprite empty, but its node still keeps
            // its place.
            if (imageFormat != QImage::Format_Invalid) {
                image.record = new QSpriteImageRecord(m_sprites->store());
                image.record->info.width = width;
                image.record->info.height = height;
                image.record->info.format = quint32(imageFormat);
                // The store keeps unfiltered data as image rows, so file rows are converted before
                // the checksum is taken. This also covers format numbers that filterForFormat()
                // does not list.
                if (image.filter == QStreamCache::NoFilter)
                    image.bytes = rawPixelRows(image.bytes, width, height, imageFormat);
                image.crc = crc64(rawBytes(image));
                sprite.image = addImage(image);
            }
        } else if (link < j) {
            sprite.link = link;
        } else {
            sprite.badLink = true;
            sprite.linkIndex = link;
        }
        m_spriteNodes.append(sprite);
        if (!progress(++step, total))
            return false;
    }
    return true;
}

int QSffReader::addImage(Image &image)
{
    // An image stands for itself until mergeEqualImages() finds an earlier equal one.
    image.shared = int(m_images.size());
    m_images.append(image);
    return image.shared;
}

// Gives the pixel rows of an image: the bytes themselves when they are unfiltered, else the
// decoded data. Empty when there is no filter or record to decode with.
QByteArray QSffReader::rawBytes(const Image &image) const
{
    if (image.filter == QStreamCache::NoFilter)
        return image.bytes;
    QStreamCacheFilter *filter = QStreamCache::filter(image.filter);
    if (!filter || !image.record)
        return QByteArray();
    return filter->decode(image.bytes, image.record->param());
}

// The data store's rule for equal data: equal checksums, then equal stored
// bytes when both use the same encoding, else equal decoded bytes.
bool QSffReader::sameContent(const Image &a, const Image &b) const
{
    if (a.crc != b.crc)
        return false;
    // Within one encoding, different bytes count as different images even if they would decode to
    // the same pixels; this spares decoding both.
    if (a.filter == b.filter)
        return a.bytes == b.bytes;
    const QByteArray rawA = rawBytes(a);
    // An empty result means that decoding failed, and two failures must not pass for equal images.
    return !rawA.isEmpty() && rawA == rawBytes(b);
}

// Every set of equal images ends up using the record of its first member, so
// that the writer stores the others as links.
void QSffReader::mergeEqualImages()
{
    // The lists hold only the first member of each set, so shared always leads to the final image
    // in one step. If images 0, 3 and 5 are equal, all three have shared 0 and only 0 is listed.
    QHash<ImageKey, QList<int>> distinct;
    for (int k = 0; k < m_images.size(); ++k) {
        Image &image = m_images[k];
        const QImageInfo &info = image.record->info;
        QList<int> &candidates = distinct[ImageKey{image.crc, info.width, info.height, info.format}];
        image.shared = k;
        for (int c : std::as_const(candidates)) {
            if (sameContent(m_images.at(c), image)) {
                image.shared = c;
                break;
            }
        }
        if (image.shared == k)
            candidates.append(k);
    }
}

// Gives the sprite the record of the image (after merging); the first holder
// takes the record's own reference, the others add one.
void QSffReader::attachImage(int index, QSprite *sprite)
{
    Image &image = m_images[m_images.at(index).shared];
    if (!image.attached) {
        // Only now do the bytes go into the store, once for each set of equal images.
        QStreamCacheEntry *entry = m_sprites->store()->add(image.bytes, image.filter, image.record->param(), image.crc);
        image.record->entry = entry;
        image.attached = true;
        sprite->adoptImageRecord(image.record);
    } else {
        sprite->shareImageRecord(image.record);
    }
    // The store has the data from here on. Code that still needs these bytes must run before the
    // first attach, as the folding in commit101() does.
    image.bytes.clear();
}

// Creates the sprites in file order, since the palette of one can depend on the sprite before it
// or on its link target.
void QSffReader::commit101()
{
    // A palette 1,1 that is still there after clear() is used for the character sprites. Otherwise
    // the first of those sprites creates it, and the later ones take the same palette.
    const int found = m_sprites->findPalette(0, 1, 1);
    QSpritePalette *charPalette = found >= 0 ? m_sprites->paletteAt(uint(found)) : nullptr;
    QSpritePalette *previous = nullptr;
    QList<QSprite *> created;
    created.reserve(m_spriteNodes.size());

    for (int i = 0; i < m_spriteNodes.size(); ++i) {
        const Sprite &node = m_spriteNodes.at(i);
        QSprite *sprite = m_sprites->add();
        QSpritePalette *palette = nullptr;

        if (node.image >= 0) {
            const Image &image = m_images.at(node.image);
            if (image.record->info.format == quint32(QImage::Format_Indexed8)) {
                // In a character, sprites 0,0 and 9000,0 use the character palette, and this goes
                // before the samePalette mark and their own colours.
                const bool characterSprite = m_projectKind == Character && node.number == 0
                                             && (node.group == 9000 || node.group == 0);
                if (characterSprite) {
                    if (!charPalette) {
                        QRGBPal colours;
                        if (!image.colorTable.isEmpty())
                            colours = paletteFromTable(image.colorTable);
                        else
                            emit m_sprites->charPalette(&colours);
                        charPalette = m_sprites->addPalette(colours, NewPalette, 1, 1);
                    }
                    palette = charPalette;
                } else if (i > 0 && node.samePalette) {
                    // This is the palette the sprite just before ended up with, so it is null if
                    // that one was true-colour or empty.
                    palette = previous;
                } else {
                    palette = m_sprites->addPalette(paletteFromTable(image.colorTable), ShareEqualExceptGroup1,
                                                    node.group, -1);
                }
            }

            // Folding changes the stored pixels, so it is possible only until the image is
            // attached. With a palette of 16 colours, an image whose highest index is 15 is left
            // alone and one that reaches 20 is folded.
            Image &shared = m_images[image.shared];
            if (!shared.attached && palette && palette->colorCount() < 256 && shared.maxIndex >= 0
                && shared.maxIndex >= palette->colorCount()) {
                // A palette of fewer colours cannot show the higher pixel
                // values: they take the first index of the same colour.
                QImage decoded = decodePcx(shared.bytes);
                if (QSprites::foldPixelIndexes(decoded, palette->colorCount(), palette->colors())) {
                    // The folded pixels are plain rows, no longer PCX, and the checksum of the old
                    // pixels does not apply to them.
                    shared.bytes = imagePixelRows(decoded);
                    shared.filter = QStreamCache::NoFilter;
                    shared.crc = 0;
                }
            }
            attachImage(node.image, sprite);
        } else if (node.link >= 0) {
            QSprite *target = created.at(node.link);
            sprite->shareImageRecord(target->imageRecord());
            // A linked sprite shares the picture of its target but not always the palette: sprite
            // 7 linked to 2 takes the palette of sprite 6 when marked samePalette, else that of
            // sprite 2.
            palette = node.samePalette ? previous : target->palette();
        } else if (node.badLink) {
            loadingError(tr("%1(%2): Sprite incorrectly linked to the index %3").arg(m_name).arg(i).arg(node.linkIndex));
        }

        QSpriteInfo info;
        info.palette = palette;
        info.group = node.group;
        info.index = node.number;
        info.x = node.x;
        info.y = node.y;
        sprite->setInfoDirect(info);
        // Set for every sprite, even to null, because samePalette refers to the sprite directly
        // before and not to the last one that had a palette.
        previous = palette;
        created.append(sprite);
    }
}

// Palettes come first, since the sprites refer to them by their position in the file.
void QSffReader::commit2()
{
    m_sprites->clearPalettes();
    QList<QSpritePalette *> palettes;
    palettes.reserve(m_paletteNodes.size());
    for (const Palette &node : std::as_const(m_paletteNodes)) {
        // One palette is made for each node, even one without colours, so that positions in this
        // list match the indexes in the sprite nodes.
        QSpritePalette *palette = m_sprites->addPalette(node.colors, NewPalette, node.group, node.number);
        // A palette with colours of its own keeps them apart even when another
        // one holds the same: only a link of the file shares them.
        if (!node.hasColors)
            palette->releaseColors();
        else if (node.link >= 0)
            palette->shareColorRecord(palettes.at(node.link)->colorRecord());
        else
            palette->assignColors(node.colors, NoShare);
        // The colour count comes from the node and is set after the colours are in place.
        palette->setInfoDirect(QSubItem(node.group, node.number), node.colorCount);
        palettes.append(palette);
    }

    QList<QSprite *> created;
    created.reserve(m_spriteNodes.size());
    for (int j = 0; j < m_spriteNodes.size(); ++j) {
        const Sprite &node = m_spriteNodes.at(j);
        QSprite *sprite = m_sprites->add();
        if (node.badPalette) {
            loadingError(tr("%1(%2): Sprite incorrectly linked to the palette index %3")
                             .arg(m_name)
                             .arg(j)
                             .arg(node.paletteIndex));
        }
        if (node.image >= 0) {
            attachImage(node.image, sprite);
        } else if (node.link >= 0) {
            sprite->shareImageRecord(created.at(node.link)->imageRecord());
        } else if (node.badLink) {
            loadingError(tr("%1(%2): Sprite incorrectly linked to the index %3").arg(m_name).arg(j).arg(node.linkIndex));
        }

        QSpriteInfo info;
        // Null for true-colour sprites and for those whose palette index lies past the table; the
        // latter were reported above.
        info.palette = node.palette >= 0 ? palettes.at(node.palette) : nullptr;
        info.group = node.group;
        info.index = node.number;
        info.x = node.x;
        info.y = node.y;
        info.flags = node.flags;
        sprite->setInfoDirect(info);
        created.append(sprite);
    }
}

bool QSprites::fromFile(const QString &path, bool keepFileName)
{
    // Declared before the reader, so the file outlives it. A path that does not open as a regular
    // file gives false and leaves the archive untouched.
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    QSffReader reader(this, projectKind());
    return reader.read(&file, path, keepFileName);
}
