#include "sprites/qsffwriter.h"

#include "core/fileutils.h"
#include "core/qsavedfile.h"
#include "core/qprojecttypes.h"
#include "sprites/qsffformat.h"
#include "sprites/qsff101layout.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"
#include "core/quserprompt.h"
#include "imaging/spritecodecs.h"
#include "imaging/pngencoder.h"

#include <QBuffer>
#include <QHash>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>

#include <cstring>

namespace {

QByteArray newHeader(quint32 version, int creditOffset)
{
    QByteArray header(Sff::HeaderSize, '\0');
    std::memcpy(header.data(), Sff::Signature, Sff::SignatureSize);
    Sff::writeU32(header.data() + Sff::SignatureSize, version);
    std::memcpy(header.data() + creditOffset, Sff::Credit, sizeof(Sff::Credit));
    return header;
}

QString versionText(quint32 version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((version >> 24) & 0xFF)
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}

// Bytes per pixel of a format in the archive's sizes: an RGB32 pixel counts 3.
int archiveBytesPerPixel(quint32 format)
{
    return imageFormatToDepth(QImage::Format(format)) / 8;
}

// How a version 2 archive stores an image of this kind: true-colour images
// as PNG, 32-colour ones as LZ5, others as RLE8 in version 2.00 and PNG in 2.01.
quint8 spriteFormat(quint32 version, const QImageInfo &info, const QSpritePalette *palette)
{
    if (info.format == quint32(QImage::Format_ARGB32))
        return Sff::FormatPng32;
    if (info.format == quint32(QImage::Format_RGB32))
        return Sff::FormatPng24;
    if (palette && palette->colorCount() == 32)
        return Sff::FormatLz5;
    return version == Sff::Version200 ? Sff::FormatRle8 : Sff::FormatPng8;
}

// Pixels of the sprites packed as PNG in one batch, between two progress
// reports (a chance to cancel); the batch's stored bytes are held at once.
constexpr qint64 PngBatchBytes = qint64(64) << 20;

// The archive's 32-bit offsets cannot reach past 4 GiB.
constexpr quint64 MaxFileSize = 0xFFFFFFFFull;

} // namespace

QSffWriter::QSffWriter(QSprites *sprites) : m_sprites(sprites), m_pngLevel(PngEncoder::DefaultLevel) {}

bool QSffWriter::savingError(const QString &text)
{
    m_error = text;
    QUserPrompt::instance()->critical(tr("Sprite saving error"), text);
    return false;
}

bool QSffWriter::progress(uint step)
{
    bool goOn = true;
    emit m_sprites->progress(step, 0, goOn);
    return goOn;
}

bool QSffWriter::write(QIODevice *device, bool asCopy)
{
    m_error.clear();
    const quint32 version = m_sprites->version();
    if (!Sff::isKnownVersion(version))
        return savingError(tr("SFF version '%1' can't be written.").arg(versionText(version)));
    if (!QStreamCache::filter(QStreamCache::PcxFilter))
        QStreamCache::registerFilters();

    bool goOn = true;
    emit m_sprites->progress(0, m_sprites->count() + m_sprites->paletteCount(), goOn);
    if (!goOn)
        return false;
    return version == Sff::Version101 ? write101(device) : write2(device, asCopy);
}

// The stored PCX file of an image, when it can go into a 1.01 archive as it
// is: an 8-bit file whose colour table, which the archive keeps for the
// sprite, holds the sprite's palette (not needed when the sprite takes the
// previous sprite's palette). Empty when the image must be encoded; with the
// file, dataEnd receives where its image data ends.
QByteArray QSffWriter::storedPcx(const QSpriteImageRecord *record, const QSpritePalette *palette,
                                 bool samePalette, qint64 *dataEnd) const
{
    QStreamCache *store = m_sprites->store();
    if (!record->entry || store->filterId(record->entry) != QStreamCache::PcxFilter
        || record->info.format != quint32(QImage::Format_Indexed8))
        return QByteArray();
    const QByteArray pcx = store->storedData(record->entry);
    int bits = 0;
    const qint64 end = pcxImageDataEnd(pcx, &bits);
    if (end < 0 || bits != 8)
        return QByteArray();
    if (samePalette) {
        *dataEnd = end;
        return pcx;
    }
    if (end + Sff::PcxPaletteBytes > pcx.size())
        return QByteArray();
    const uchar *table = reinterpret_cast<const uchar *>(pcx.constData()) + pcx.size() - Sff::PcxPaletteBytes;
    const QRGBPal *colours = palette ? palette->colorData() : nullptr;
    for (int c = 0; c < 256; ++c) {
        const uchar *rgb = table + 3 * c;
        const bool equal = colours ? rgb[0] == (*colours)[c].red && rgb[1] == (*colours)[c].green
                                         && rgb[2] == (*colours)[c].blue
                                   : rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
        if (!equal)
            return QByteArray();
    }
    *dataEnd = end;
    return pcx;
}

bool QSffWriter::write101(QIODevice *device)
{
    const QList<QSprite *> &sprites = m_sprites->sprites();
    QByteArray header = newHeader(Sff::Version101, Sff::CreditOffset101);
    char *h = header.data();
    Sff::writeU32(h + 16, m_sprites->groupCount());
    Sff::writeU32(h + 20, quint32(sprites.size()));
    Sff::writeU32(h + 24, Sff::HeaderSize);
    Sff::writeU32(h + 28, Sff::SubheaderSize);
    if (!writeWhole(*device, header))
        return savingError(tr("Can't write the file:\n%1").arg(device->errorString()));

    quint64 position = Sff::HeaderSize;
    uint counter = m_sprites->paletteCount();
    // Which colours each sprite carries, and which it takes from the sprite
    // before it, so that the file reads back with the palettes it keeps.
    const QSff101Layout layout(m_sprites, true);
    for (int i = 0; i < sprites.size(); ++i) {
        const QSprite *sprite = sprites.at(i);
        const QSpriteImageRecord *record = sprite->imageRecord();
        const QSpritePalette *palette = layout.writtenPalette(i);
        const int link = layout.link(i);
        const bool samePalette = layout.samePalette(i);

        QByteArray pcx;
        qint64 length = 0;
        if (link < 0 && record) {
            // Where the image data ends, so where the colours a sprite on
            // the previous sprite's palette leaves out begin.
            qint64 dataEnd = -1;
            pcx = storedPcx(record, palette, samePalette, &dataEnd);
            QImage image = pcx.isEmpty() ? sprite->image(Default) : QImage();
            if (!image.isNull() && palette && palette != sprite->palette())
                image.setColorTable(palette->colors());
            if (!image.isNull()) {
                QBuffer buffer(&pcx);
                if (!buffer.open(QIODevice::WriteOnly)) {
                    return savingError(tr("An error occurred when saving the sprite %1.\nCan't create a buffer for "
                                          "the image data.")
                                           .arg(i));
                }
                if (!encodePcx(image, &buffer))
                    return savingError(
                        tr("An error occurred when saving the sprite %1.\nCan't create the PCX file.").arg(i));
                // An 8-bit file ends in the 0x0C byte and the colours.
                dataEnd = image.format() == QImage::Format_Indexed8 ? pcx.size() - Sff::PcxPaletteBytes - 1
                                                                     : pcx.size();
            }
            // With the previous sprite's palette the colours are left out;
            // the 0x0C byte before them stays. (A stored file may come
            // without them already.)
            if (samePalette && dataEnd >= 0 && dataEnd + Sff::PcxPaletteBytes <= pcx.size())
                length = pcx.size() - Sff::PcxPaletteBytes;
            else
                length = pcx.size();
        }

        const quint64 next = position + Sff::SubheaderSize + quint64(length);
        if (next > MaxFileSize)
            return savingError(tr("An error occurred when saving the sprite %1.\nThe file would be too large.").arg(i));
        QByteArray sub(Sff::SubheaderSize, '\0');
        char *p = sub.data();
        Sff::writeU32(p, quint32(next));
        Sff::writeU32(p + 4, quint32(length));
        Sff::writeU16(p + 8, quint16(qint16(sprite->offsetX())));
        Sff::writeU16(p + 10, quint16(qint16(sprite->offsetY())));
        Sff::writeU16(p + 12, quint16(sprite->itemGroup()));
        Sff::writeU16(p + 14, quint16(sprite->itemIndex()));
        Sff::writeU16(p + 16, quint16(link < 0 ? 0 : link));
        p[18] = samePalette ? 1 : 0;
        if (!writeWhole(*device, sub) || !writeWhole(*device, pcx.constData(), length))
            return savingError(tr("Can't write the file:\n%1").arg(device->errorString()));
        position = next;

        if (!progress(++counter))
            return false;
    }
    return true;
}

bool QSffWriter::packAsPng(const QList<int> &positions, uint step,
                           QHash<const QSpriteImageRecord *, QByteArray> &pngs)
{
    const QList<QSprite *> &sprites = m_sprites->sprites();
    QStreamCache *store = m_sprites->store();
    pngs.reserve(positions.size());
    for (qsizetype from = 0; from < positions.size();) {
        // The store is read from this thread only; decoding and packing are
        // shared out.
        QList<QStreamCache::StoredBytes> stored;
        QList<QImageInfo> infos;
        qint64 batchBytes = 0;
        qsizetype to = from;
        for (; to < positions.size() && (to == from || batchBytes < PngBatchBytes); ++to) {
            const QSpriteImageRecord *record = sprites.at(positions.at(to))->imageRecord();
            stored.append(store->storedForDecoding(record->entry));
            infos.append(record->info);
            batchBytes += qint64(record->info.width) * record->info.height
                          * (record->info.format == quint32(QImage::Format_Indexed8) ? 1 : 4);
        }
        const QList<QByteArray> packed =
            encodePngImages(to - from, batchBytes, [&stored, &infos](qsizetype i) {
                return QSpriteImageRecord::imageFromRows(infos.at(i), QStreamCache::decodeStored(stored.at(i)));
            }, m_pngLevel);
        for (qsizetype k = from; k < to; ++k)
            pngs.insert(sprites.at(positions.at(k))->imageRecord(), packed.at(k - from));
        from = to;
        if (from < positions.size() && !progress(step))
            return false;
    }
    return true;
}

bool QSffWriter::write2(QIODevice *device, bool asCopy)
{
    const quint32 version = m_sprites->version();
    const QList<QSpritePalette *> &palettes = m_sprites->palettes();
    const QList<QSprite *> &sprites = m_sprites->sprites();
    QStreamCache *store = m_sprites->store();
    uint step = 0;

    QByteArray ldata;
    QByteArray tdata;
    QByteArray paletteNodes(qsizetype(palettes.size()) * Sff::PaletteNodeSize, '\0');
    for (int i = 0; i < palettes.size(); ++i) {
        const QSpritePalette *palette = palettes.at(i);
        int link = -1;
        if (palette->colorRecord()) {
            for (int j = 0; j < i; ++j) {
                if (palettes.at(j)->colorRecord() == palette->colorRecord()) {
                    link = j;
                    break;
                }
            }
        }
        const int count = palette->colorCount();
        char *p = paletteNodes.data() + qsizetype(i) * Sff::PaletteNodeSize;
        Sff::writeU16(p, quint16(palette->itemGroup()));
        Sff::writeU16(p + 2, quint16(palette->itemIndex()));
        Sff::writeU16(p + 4, quint16(count));
        Sff::writeU16(p + 6, quint16(link < 0 ? 0 : link));
        Sff::writeU32(p + 8, quint32(ldata.size()));
        Sff::writeU32(p + 12, link < 0 ? quint32(count * 4) : 0);
        if (link < 0) {
            QByteArray colours(qsizetype(count) * 4, '\0');
            if (const QRGBPal *data = palette->colorData())
                std::memcpy(colours.data(), data->data(), size_t(colours.size()));
            // A 2.00 archive keeps no alphas: reading one makes colour 0
            // transparent and the others opaque. Writing them so keeps a
            // save of a save byte for byte the same, whatever alphas a
            // palette made here (a conversion's, an import's) carried.
            if (version == Sff::Version200) {
                for (int c = 0; c < count; ++c)
                    colours[qsizetype(c) * 4 + 3] = char(c == 0 ? 0 : 255);
            }
            ldata.append(colours);
        }
        if (!progress(++step))
            return false;
    }

    QByteArray spriteNodes(qsizetype(sprites.size()) * Sff::SpriteNodeSize, '\0');
    // The first sprite that shows each image holds its data; later ones link
    // to it.
    QHash<const QSpriteImageRecord *, int> firstHolder;
    firstHolder.reserve(sprites.size());
    // Images the archive writes as PNG but the store holds otherwise.
    QList<int> toPng;
    for (int j = 0; j < sprites.size(); ++j) {
        const QSprite *sprite = sprites.at(j);
        const QSpriteImageRecord *record = sprite->imageRecord();
        if (!record || firstHolder.contains(record))
            continue;
        firstHolder.insert(record, j);
        const quint8 format = spriteFormat(version, record->info, sprite->palette());
        if (Sff::filterForFormat(format) == QStreamCache::PngFilter && record->entry &&
            store->filterId(record->entry) != QStreamCache::PngFilter)
            toPng.append(j);
    }
    QHash<const QSpriteImageRecord *, QByteArray> pngs;
    if (!packAsPng(toPng, step, pngs))
        return false;

    for (int j = 0; j < sprites.size(); ++j) {
        const QSprite *sprite = sprites.at(j);
        QSpriteImageRecord *record = sprite->imageRecord();
        const QSpritePalette *palette = sprite->palette();
        const QImageInfo info = record ? record->info : QImageInfo();
        const bool indexed = info.format == quint32(QImage::Format_Indexed8);
        const bool colours32 = palette && palette->colorCount() == 32;

        const int holder = record ? firstHolder.value(record, j) : j;
        const int link = holder < j ? holder : -1;
        quint8 format = link >= 0 || !record ? quint8(Sff::FormatNone) : spriteFormat(version, info, palette);
        // Depth 5 marks an indexed sprite of 32 colours; a true-colour
        // sprite keeps its own depth whatever its palette.
        const quint8 depth = indexed && colours32 ? 5 : quint8(imageFormatToDepth(QImage::Format(info.format)));

        const bool toTdata = sprite->flags() & Sff::DecompressOnLoad;
        QByteArray &block = toTdata ? tdata : ldata;
        const quint32 offset = quint32(block.size());
        quint32 length = 0;

        if (format != Sff::FormatNone) {
            const int filter = Sff::filterForFormat(format);
            QByteArray bytes = store->storedData(record->entry);
            if (bytes.isEmpty()) {
                format = Sff::FormatNone;
            } else if (store->filterId(record->entry) != filter) {
                bytes.clear();
                if (filter == QStreamCache::PngFilter) {
                    bytes = pngs.take(record);
                } else {
                    const QImage image = record->toImage();
                    if (!image.isNull())
                        bytes = format == Sff::FormatRle8 ? encodeRle8(image) : encodeLz5(image, true);
                }
                if (bytes.isEmpty())
                    return savingError(
                        tr("An error occurred when saving the sprite %1.\nCan't compress the image.").arg(j));
                // The pixels stay the same, so does their checksum.
                if (!asCopy)
                    store->set(record->entry, bytes, filter, record->param(), record->entry->crc);
            }
            if (format != Sff::FormatNone) {
                const quint64 rawSize =
                    quint64(info.width) * info.height * quint64(archiveBytesPerPixel(info.format));
                QByteArray size(4, '\0');
                Sff::writeU32(size.data(), quint32(qMin<quint64>(rawSize, MaxFileSize)));
                block.append(size);
                block.append(bytes);
                length = quint32(bytes.size() + 4);
                if (quint64(ldata.size()) + quint64(tdata.size()) > MaxFileSize)
                    return savingError(
                        tr("An error occurred when saving the sprite %1.\nThe file would be too large.").arg(j));
            }
        }

        char *p = spriteNodes.data() + qsizetype(j) * Sff::SpriteNodeSize;
        Sff::writeU16(p, quint16(sprite->itemGroup()));
        Sff::writeU16(p + 2, quint16(sprite->itemIndex()));
        Sff::writeU16(p + 4, info.width);
        Sff::writeU16(p + 6, info.height);
        Sff::writeU16(p + 8, quint16(qint16(sprite->offsetX())));
        Sff::writeU16(p + 10, quint16(qint16(sprite->offsetY())));
        Sff::writeU16(p + 12, quint16(link < 0 ? 0 : link));
        p[14] = char(format);
        p[15] = char(depth);
        Sff::writeU32(p + 16, offset);
        Sff::writeU32(p + 20, length);
        const int paletteIndex = m_sprites->paletteIndexOf(palette);
        Sff::writeU16(p + 24, quint16(paletteIndex < 0 ? 0 : paletteIndex));
        Sff::writeU16(p + 26, sprite->flags());

        if (!progress(++step))
            return false;
    }

    const quint64 spriteNodeOffset = Sff::HeaderSize + quint64(paletteNodes.size());
    const quint64 ldataOffset = spriteNodeOffset + quint64(spriteNodes.size());
    const quint64 tdataOffset = ldataOffset + quint64(ldata.size());
    if (tdataOffset + quint64(tdata.size()) > MaxFileSize)
        return savingError(tr("The file would be too large."));

    QByteArray header = newHeader(version, Sff::CreditOffset2);
    char *h = header.data();
    Sff::writeU32(h + 24, version);
    Sff::writeU32(h + 36, quint32(spriteNodeOffset));
    Sff::writeU32(h + 40, quint32(sprites.size()));
    Sff::writeU32(h + 44, Sff::HeaderSize);
    Sff::writeU32(h + 48, quint32(palettes.size()));
    Sff::writeU32(h + 52, quint32(ldataOffset));
    Sff::writeU32(h + 56, quint32(ldata.size()));
    Sff::writeU32(h + 60, quint32(tdataOffset));
    Sff::writeU32(h + 64, quint32(tdata.size()));

    for (const QByteArray *part : {&header, &paletteNodes, &spriteNodes, &ldata, &tdata}) {
        if (!writeWhole(*device, *part))
            return savingError(tr("Can't write the file:\n%1").arg(device->errorString()));
    }
    return true;
}

bool QSprites::toFile(const QString &path, uint version, bool asCopy)
{
    const quint32 target = version != 0 ? version : m_version;
    if (!Sff::isKnownVersion(target)) {
        QUserPrompt::instance()->critical(tr("Sprite saving error"),
                                          tr("SFF version '%1' can't be written.").arg(versionText(target)));
        return false;
    }
    // A copy leaves the archive as it was, its version included: the
    // version is the archive's only while the copy is written, and sprites
    // are never converted for a copy in another version.
    const quint32 own = m_version;
    if (asCopy && target != own && target != Sff::Version201) {
        for (const QSprite *sprite : std::as_const(m_sprites)) {
            if (sprite->imageRecord() && sprite->imageProperties().format != quint32(QImage::Format_Indexed8)) {
                QUserPrompt::instance()->critical(
                    tr("Sprite saving error"),
                    tr("SFF version '%1' holds indexed sprites only: the copy was not written, as it would "
                       "convert the true-colour sprites of the project.")
                        .arg(versionText(target)));
                return false;
            }
        }
    }
    setVersion(target);
    // A save that does not go through leaves the archive's version as it was too.
    bool written = false;
    const auto restoreVersion = qScopeGuard([this, own, asCopy, &written]() {
        if (asCopy || !written)
            setVersion(own);
    });
    if (!saveCheck(projectKind() == Character))
        return false;

    // The file on disk is replaced only once the new one is complete.
    QSavedFile file(path);
    // Unbuffered: a buffered write that stops short when the buffer is handed
    // on loses the system's reason, which a direct write keeps.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        QUserPrompt::instance()->critical(
            tr("Sprite saving error"),
            tr("Can't open the file %1 for writing:\n%2").arg(QFileInfo(path).fileName(), file.errorString()));
        return false;
    }
    QSffWriter writer(this);
    if (!writer.write(file.device(), asCopy)) {
        file.cancelWriting();
        return false;
    }
    if (QString reason; !commitSaveFile(file, &reason)) {
        QUserPrompt::instance()->critical(
            tr("Sprite saving error"),
            tr("Can't write the file %1:\n%2").arg(QFileInfo(path).fileName(), reason));
        return false;
    }

    written = true;
    const QString previousName = m_fileName;
    if (!asCopy) {
        takeSavedFile(path, own, true);
        setModified(false);
    }
    if (!isMacroOpen()) {
        emit changed();
        check();
    }
    if (!asCopy)
        tookFile(previousName, path);
    return true;
}
