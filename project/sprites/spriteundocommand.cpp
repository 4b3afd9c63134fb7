/*
 * Holds what undo steps share: pixels kept in a store of their own, sprite info with its palette
 * noted by position, adapters that let record sets treat sprite images and palette colours alike,
 * and the rebuilding of removed sprites and palettes. Steps name sprites and palettes by position,
 * not by pointer, because a rebuilt one is a new object. The positions fit only when the list is
 * as it was at recording, so steps must run in stack order. Rebuilding inserts the item, restores
 * its info, then joins another holder's record or makes a new one.
 */
#include "sprites/spriteundocommand.h"

#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"

#include <cstring>

// ---- kept pixels ----------------------------------------------------------

SpriteUndoImage::SpriteUndoImage(const QImage &image, bool keepNull)
{
    // Without keepNull a null image leaves m_entry null; with it, replace() adds an entry with no
    // bytes. image() returns a null image for both.
    if (image.isNull() && !keepNull)
        return;
    replace(image);
}

SpriteUndoImage::SpriteUndoImage(QSpriteImageRecord *record)
{
    QStreamCache *source = record ? record->store : nullptr;
    // -1 stands for a missing record or store. It has to take the branch below, because the code
    // after that uses source unchecked.
    const int filter = source ? source->filterId(record->entry) : -1;
    if (filter <= QStreamCache::NoFilter) {
        replace(record ? record->toImage() : QImage());
        return;
    }
    // Filtered data is kept in its encoded form, together with the size, format, filter and crc
    // that makeRecord() needs to put it back without encoding it again.
    const QByteArray stored = source->storedData(record->entry);
    if (stored.isEmpty()) {
        replace(QImage());
        return;
    }
    m_width = record->info.width;
    m_height = record->info.height;
    m_format = record->info.format;
    m_filter = filter;
    m_crc = record->entry->crc;
    // Kept as plain bytes: the undo store never decodes them.
    m_entry = QStreamCache::spriteUndoStore()->add(stored, QStreamCache::NoFilter, 0);
}

SpriteUndoImage::~SpriteUndoImage()
{
    if (m_entry)
        QStreamCache::spriteUndoStore()->release(m_entry);
}

void SpriteUndoImage::replace(const QImage &image)
{
    QStreamCache *store = QStreamCache::spriteUndoStore();
    QByteArray rows;
    // The casts below cut the size to 16 bits, so a width of 65536 would turn into 0. Such an
    // image is kept as no image at all.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF) {
        m_width = m_height = 0;
        m_format = 0;
    } else {
        // Whole scan lines are kept, padding included: an 8-bit image 5 pixels wide and 3 high,
        // with lines aligned to 4 bytes, gives 8 * 3 = 24 bytes. The colour table of an indexed
        // image is not kept.
        rows = QByteArray(reinterpret_cast<const char *>(image.constBits()),
                          qsizetype(image.bytesPerLine()) * image.height());
        m_width = quint16(image.width());
        m_height = quint16(image.height());
        m_format = quint32(image.format());
    }
    if (m_entry)
        store->set(m_entry, rows, QStreamCache::NoFilter, 0);
    else
        m_entry = store->add(rows, QStreamCache::NoFilter, 0);
}

// Returns a new record that the caller must hand on, or null when there are no pixels to restore.
// Unfiltered rows go through setImage(), while encoded bytes enter the given store as they are.
QSpriteImageRecord *SpriteUndoImage::makeRecord(QStreamCache *store) const
{
    if (!store || !m_entry || m_width == 0 || m_height == 0)
        return nullptr;
    auto *record = new QSpriteImageRecord(store);
    if (m_filter == QStreamCache::NoFilter) {
        if (!record->setImage(image())) {
            delete record;
            return nullptr;
        }
        return record;
    }
    // The decoders read the size and format from the record.
    record->info.width = m_width;
    record->info.height = m_height;
    record->info.format = m_format;
    record->entry = store->add(QStreamCache::spriteUndoStore()->entryData(m_entry), m_filter, record->param(), m_crc);
    return record;
}

QImage SpriteUndoImage::image() const
{
    if (!m_entry || m_width == 0 || m_height == 0)
        return QImage();
    if (m_filter != QStreamCache::NoFilter) {
        // Encoded bytes: decoded the way the archive's store decodes them.
        QImageInfo info;
        info.width = m_width;
        info.height = m_height;
        info.format = m_format;
        // This record has no store and holds no pixels; it only works out the decoding parameter
        // from the size and format.
        QSpriteImageRecord probe(nullptr);
        probe.info = info;
        QStreamCache::StoredBytes stored;
        stored.bytes = QStreamCache::spriteUndoStore()->entryData(m_entry);
        stored.filter = m_filter;
        stored.param = probe.param();
        return QSpriteImageRecord::imageFromRows(info, QStreamCache::decodeStored(stored));
    }
    const QByteArray rows = QStreamCache::spriteUndoStore()->entryData(m_entry);
    QImage image(m_width, m_height, QImage::Format(m_format));
    if (image.isNull())
        return QImage();
    // A short read leaves the rest black rather than reading past the data.
    image.fill(0);
    // The smaller size limits the copy: if an image needs 32 bytes and 20 arrive, 20 are copied
    // and the last 12 stay zero.
    memcpy(image.bits(), rows.constData(), size_t(qMin<qsizetype>(rows.size(), image.sizeInBytes())));
    return image;
}

// ---- kept info ------------------------------------------------------------

SpriteUndoInfo::SpriteUndoInfo(QSprites *owner, const QSpriteInfo &info)
    : info(info), palettePosition(owner->paletteIndexOf(info.palette))
{
}

void SpriteUndoInfo::restoreInto(QSprites *owner, QSprite *sprite) const
{
    QSpriteInfo restored = info;
    // The pointer in the kept info may belong to a palette that has since been removed and
    // rebuilt, so the palette now at the kept position replaces it. A negative position means no
    // palette.
    restored.palette = palettePosition >= 0 ? owner->paletteAt(uint(palettePosition)) : nullptr;
    // Compared before setInfoDirect(), which overwrites the old numbers. A sprite going from 0,1
    // to 0,2 is reported through spriteChanged(); a change of axis alone is not.
    const bool numbersChanged = sprite->itemGroup() != restored.group || sprite->itemIndex() != restored.index;
    sprite->setInfoDirect(restored);
    owner->notify();
    if (numbersChanged)
        owner->spriteChanged(sprite);
}

// ---- record sets ----------------------------------------------------------

uint SpriteImageTraits::count(QSprites *owner)
{
    return owner->count();
}

QSpriteImageRecord *SpriteImageTraits::record(QSprites *owner, uint position)
{
    const QSprite *sprite = owner->at(position);
    return sprite ? sprite->imageRecord() : nullptr;
}

SpriteImageTraits::Data SpriteImageTraits::data(QSprites *owner, uint position)
{
    const QSprite *sprite = owner->at(position);
    if (!sprite || !sprite->imageRecord())
        return nullptr;
    return std::make_shared<SpriteUndoImage>(sprite->image(0), false);
}

void SpriteImageTraits::makeOwn(QSprites *owner, uint position, const Data &data)
{
    QSprite *sprite = owner->at(position);
    if (!sprite)
        return;
    const QImage image = data ? data->image() : QImage();
    // Missing data and a null image both mean that the sprite had no image, so it ends up without
    // a record.
    if (image.isNull()) {
        sprite->releaseImage();
        return;
    }
    QSpriteImageRecord *record = new QSpriteImageRecord(owner->store());
    record->setImage(image);
    sprite->adoptImageRecord(record);
}

void SpriteImageTraits::share(QSprites *owner, uint position, QSpriteImageRecord *record)
{
    if (QSprite *sprite = owner->at(position)) {
        if (record)
            sprite->shareImageRecord(record);
        else
            sprite->releaseImage();
    }
}

uint PaletteColorTraits::count(QSprites *owner)
{
    return owner->paletteCount();
}

QSpritePaletteColors *PaletteColorTraits::record(QSprites *owner, uint position)
{
    const QSpritePalette *palette = owner->paletteAt(position);
    return palette ? palette->colorRecord() : nullptr;
}

PaletteColorTraits::Data PaletteColorTraits::data(QSprites *owner, uint position)
{
    const QSpritePalette *palette = owner->paletteAt(position);
    if (!palette || !palette->colorData())
        return std::nullopt;
    return *palette->colorData();
}

void PaletteColorTraits::makeOwn(QSprites *owner, uint position, const Data &data)
{
    QSpritePalette *palette = owner->paletteAt(position);
    if (!palette)
        return;
    // Lets go of the current record first, so that the colours are not written into one other
    // palettes use. NoShare then keeps the palette from joining a record with equal colours.
    // Without data it stays without colours.
    palette->releaseColors();
    if (data)
        palette->assignColors(*data, NoShare);
}

void PaletteColorTraits::share(QSprites *owner, uint position, QSpritePaletteColors *record)
{
    if (QSpritePalette *palette = owner->paletteAt(position))
        palette->shareColorRecord(record);
}

// ---- commands -------------------------------------------------------------

SpriteUndoCommand::SpriteUndoCommand(QSprites *owner) : owner(owner) {}

void SpriteUndoCommand::redo()
{
    // QUndoStack::push() calls redo() at once. While m_skip is set, that one call does nothing,
    // and later calls reach apply().
    if (m_skip) {
        m_skip = false;
        return;
    }
    apply();
}

SpriteUndoAnchor SpriteUndoCommand::spriteAnchor(QSprites *owner, uint position)
{
    SpriteUndoAnchor anchor;
    const QSpriteImageRecord *record = SpriteImageTraits::record(owner, position);
    // Records are compared by address, so equal pixels in separate records do not count as shared.
    // A sprite without a record gets no anchor, or it would match any other sprite without one.
    for (uint i = 0; record && i < owner->count(); ++i) {
        if (i != position && owner->at(i)->imageRecord() == record) {
            // The index counts the sprite itself. With the sprite at 2 and a holder at 5, removal
            // shifts the holder to 4, and inserting at 2 again brings it back to 5.
            anchor.position = int(i);
            break;
        }
    }
    return anchor;
}

SpriteUndoAnchor SpriteUndoCommand::paletteAnchor(QSprites *owner, uint position)
{
    SpriteUndoAnchor anchor;
    const QSpritePaletteColors *record = PaletteColorTraits::record(owner, position);
    for (uint i = 0; record && i < owner->paletteCount(); ++i) {
        if (i != position && owner->paletteAt(i)->colorRecord() == record) {
            anchor.position = int(i);
            break;
        }
    }
    return anchor;
}

void SpriteUndoCommand::recreateSprite(uint position, const SpriteUndoInfo &info, const SpriteUndoImage &image,
                                       SpriteUndoAnchor anchor)
{
    // A position equal to the count is allowed and appends: with 5 sprites, 5 is accepted and 6 is
    // not.
    if (position > owner->count())
        return;
    QSprites::SuspendUndo suspend(owner);
    // Must come before the anchor is looked up, since the anchor's index holds only with this
    // sprite back in the list.
    QSprite *sprite = owner->insert(position);
    info.restoreInto(owner, sprite);
    const QSprite *holder = anchor.position >= 0 ? owner->at(uint(anchor.position)) : nullptr;
    // Joining the holder's record restores the sharing itself, which a copy of the pixels would
    // not. With neither a holder nor kept pixels, the sprite stays without an image.
    if (holder && holder != sprite && holder->imageRecord()) {
        sprite->shareImageRecord(holder->imageRecord());
    } else if (QSpriteImageRecord *record = image.makeRecord(owner->store())) {
        sprite->adoptImageRecord(record);
    }
    owner->notify();
}

void SpriteUndoCommand::recreatePalette(uint position, QSubItem groupIndex, ushort colorCount,
                                        const QRGBPal &colours, SpriteUndoAnchor anchor)
{
    if (position > owner->paletteCount())
        return;
    QSprites::SuspendUndo suspend(owner);
    // NewPalette rules out getting back an existing palette with equal colours, whose numbers the
    // next line would then overwrite.
    QSpritePalette *palette = owner->insertPalette(position, colours, NewPalette, groupIndex.group, 0);
    palette->setInfoDirect(groupIndex, colorCount);
    const QSpritePalette *holder = anchor.position >= 0 ? owner->paletteAt(uint(anchor.position)) : nullptr;
    if (holder && holder != palette && holder->colorRecord()) {
        palette->shareColorRecord(holder->colorRecord());
    } else {
        // Colours were already passed to insertPalette(); assigning them again with NoShare makes
        // sure they sit in a record that belongs to this palette alone.
        palette->releaseColors();
        palette->assignColors(colours, NoShare);
    }
    // Reported last, when numbers, colour count and colours are all in place.
    owner->paletteModel()->paletteChanged(palette);
    owner->notify();
}

void SpriteUndoCommand::removePaletteAt(uint position)
{
    QSprites::SuspendUndo suspend(owner);
    owner->removePalette(position);
}
