/*
 * Holds one sprite's numbers, axis, flags and palette, and a reference to an image record that
 * several sprites can share. The setters follow one order: record the old values for undo, change
 * the fields, then notify the owner, which also holds the sprite list, palettes, undo stack and
 * data store. New pixels come in through storeImage, which may reuse an equal record, replace a
 * shared one or split from it. On the way out, image decodes the record and gives indexed pixels
 * their colours, and alignedImage places the result on a canvas common to several sprites.
 */
#include "sprites/qsprite.h"

#include "core/groupindex.h"
#include "imaging/qspriteimagerecord.h"
#include "core/crc64.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"
#include "sprites/spritechangeimage.h"
#include "sprites/spritechangeinfo.h"
#include "sprites/spriteinsert.h"
#include "imaging/spritecodecs.h"

#include <cstring>

QSprite::QSprite(QSprites *owner) : m_owner(owner) {}

QSprite::~QSprite()
{
    releaseImage();
}

// Asked of the owner on each call, so it stays right when sprites are inserted or removed; -1
// without an owner.
int QSprite::index() const
{
    return m_owner ? m_owner->indexOf(this) : -1;
}

QSpriteInfo QSprite::info() const
{
    QSpriteInfo i;
    i.palette = m_palette;
    i.group = m_group;
    i.index = m_index;
    i.x = m_x;
    i.y = m_y;
    i.flags = m_flags;
    return i;
}

// Must run before a field changes, because info() takes the values the undo step will bring back.
// The step finds its sprite by position, so one that is not in the owner's list records nothing.
void QSprite::recordInfo()
{
    if (m_owner->undoSuspend > 0)
        return;
    const int position = index();
    if (position >= 0)
        m_owner->undoStack()->push(new SpriteChangeInfo(m_owner, uint(position), info(), m_owner->joinKey));
}

void QSprite::setItemGroup(uint group)
{
    recordInfo();
    // Changes of group or index are also reported through spriteChanged; changes of axis, flags or
    // palette alone only notify.
    m_group = group;
    m_owner->notify();
    m_owner->spriteChanged(this);
}

void QSprite::setItemIndex(uint index)
{
    recordInfo();
    m_index = index;
    m_owner->notify();
    m_owner->spriteChanged(this);
}

void QSprite::setSubItem(QSubItem groupIndex)
{
    recordInfo();
    m_group = groupIndex.group;
    m_index = groupIndex.index;
    m_owner->notify();
    m_owner->spriteChanged(this);
}

void QSprite::setOffsetX(int x)
{
    recordInfo();
    m_x = x;
    m_owner->notify();
}

void QSprite::setOffsetY(int y)
{
    recordInfo();
    m_y = y;
    m_owner->notify();
}

void QSprite::setOffset(QPoint axis)
{
    recordInfo();
    m_x = axis.x();
    m_y = axis.y();
    m_owner->notify();
}

void QSprite::setPalette(QSpritePalette *palette)
{
    // A palette of another archive (or a deleted one) would be left dangling
    // when its own archive removes it.
    if (palette && m_owner->paletteIndexOf(palette) < 0)
        return;
    // Recorded only after the palette is accepted, so a refused one leaves no undo step.
    recordInfo();
    m_palette = palette;
    m_owner->notify();
}

void QSprite::setFlag(ushort flag, bool on)
{
    recordInfo();
    // Clearing first makes both cases one path: with flags 5 and flag 4, off gives 1 and on gives
    // 5 again.
    m_flags = quint16(m_flags & ~flag);
    if (on)
        m_flags = quint16(m_flags | flag);
    m_owner->notify();
}

// Sets all the values under a single undo step, where separate setters would record one each.
void QSprite::setInfo(QSubItem groupIndex, QPoint axis, QSpritePalette *palette, ushort flags)
{
    if (palette && m_owner->paletteIndexOf(palette) < 0)
        return;
    recordInfo();
    m_group = groupIndex.group;
    m_index = groupIndex.index;
    m_x = axis.x();
    m_y = axis.y();
    m_palette = palette;
    m_flags = flags;
    m_owner->notify();
    m_owner->spriteChanged(this);
}

// Records no undo step, notifies nobody and does not check the palette; the caller has to see to
// these, as duplicate does.
void QSprite::setInfoDirect(const QSpriteInfo &info)
{
    m_palette = info.palette;
    m_group = info.group;
    m_index = info.index;
    m_x = info.x;
    m_y = info.y;
    m_flags = info.flags;
}

void QSprite::releaseImage()
{
    if (m_image) {
        QSpriteImageRecord *record = m_image;
        m_image = nullptr;
        record->release();
    }
}

// Takes over the reference the caller holds, so the count is not raised; shareImageRecord instead
// adds one and leaves the caller's alone.
void QSprite::adoptImageRecord(QSpriteImageRecord *record)
{
    if (record == m_image) {
        // The caller's reference is one too many.
        if (record)
            record->release();
        return;
    }
    releaseImage();
    m_image = record;
}

void QSprite::shareImageRecord(QSpriteImageRecord *record)
{
    if (record == m_image)
        return;
    if (record)
        record->addRef();
    releaseImage();
    m_image = record;
}


void QSprite::storeImage(const QImage &image, QSpriteShareMode share)
{
    QStreamCache *store = m_owner->store();

    // Writes into the record itself, so every sprite that shares it shows the new image.
    if (share == ReplaceShared && m_image) {
        m_image->setImage(image);
        return;
    }

    const QByteArray rows = imagePixelRows(image);
    if (share != NoShare) {
        // Equal rows alone are not equal images: blank sprites of 8x2 and
        // 4x4 pixels have the same 16 bytes of rows.
        const quint64 crc = crc64(rows);
        for (QSprite *other : m_owner->sprites()) {
            QSpriteImageRecord *record = other->m_image;
            if (other == this || !record || record == m_image || !record->entry
                || record->info.width != image.width() || record->info.height != image.height()
                || record->info.format != quint32(image.format()))
                continue;
            QStreamCacheEntry *entry = record->entry;
            // A checksum of 0 stands for one not computed yet; it is filled in here and kept for
            // later searches.
            if (entry->crc == 0)
                entry->crc = crc64(store->entryData(entry));
            // Different rows can have the same checksum, so the bytes decide.
            if (entry->crc == crc && store->entryData(entry) == rows) {
                shareImageRecord(record);
                return;
            }
        }
    }

    QList<uint> takers;
    // Other sprites use this record too, so it is let go and a new one made below; otherwise they
    // would change along with this one.
    if (m_image && m_image->refCount > 1 && (share == NoShare || share == AskToShare)) {
        if (share == AskToShare) {
            const QList<QSprite *> &sprites = m_owner->sprites();
            for (int i = 0; i < sprites.size(); ++i) {
                if (sprites.at(i) != this && sprites.at(i)->m_image == m_image)
                    takers.append(uint(i));
            }
            emit m_owner->dataSharing(takers);
        }
        releaseImage();
    }
    if (!m_image)
        m_image = new QSpriteImageRecord(store);
    m_image->setImage(image);
    // The positions left in the list after the signal get the new record; other former sharers
    // keep the old image.
    for (uint position : std::as_const(takers)) {
        QSprite *other = m_owner->at(position);
        if (other && other != this)
            other->shareImageRecord(m_image);
    }
}

// Only indexed images get a colour table; others are returned as decoded. A mode other than
// Default and Remapped keeps the table the record gives.
QImage QSprite::image(int mode) const
{
    if (!m_image)
        return QImage();
    QImage result = m_image->toImage();
    if (result.isNull() || result.format() != QImage::Format_Indexed8)
        return result;

    QVector<QRgb> table;
    if (mode == Default) {
        if (m_palette)
            table = m_palette->colors();
    } else if (mode == Remapped) {
        if (m_palette) {
            const QSpritePalette *used = m_palette;
            QSubItem destination;
            // Without a mapping, or when its target palette is not found, the sprite's own palette
            // stays in use.
            if (m_owner->remapModel()->remap(m_palette->subItem(), destination)) {
                const int found = m_owner->findPalette(0, destination.group, destination.index);
                if (found >= 0)
                    used = m_owner->paletteAt(uint(found));
            }
            table = used->colors();
        }
    } else {
        return result;
    }
    // With no colours to use, 256 fully transparent entries still give each 8-bit pixel value a
    // valid table entry.
    if (table.isEmpty())
        table.fill(0, 256);
    result.setColorTable(table);
    return result;
}

QImageInfo QSprite::imageProperties() const
{
    return m_image ? m_image->info : QImageInfo();
}

bool QSprite::imageIsShared() const
{
    return m_image && m_image->refCount > 1;
}

bool QSprite::saveImage(const QString &path, QPoint maxAxis, QPoint maxExtent) const
{
    const QImage canvas = alignedImage(maxAxis, maxExtent);
    return !canvas.isNull() && saveImageFile(path, canvas);
}

// The axis lands on the same canvas point for each sprite drawn with the same bounds. With maxAxis
// 10,20 and maxExtent 30,5 the canvas is 40x25, and a sprite with offset 4,8 starts at 6,12.
QImage QSprite::alignedImage(QPoint maxAxis, QPoint maxExtent) const
{
    const QImage img = image(Remapped);
    if (img.isNull())
        return QImage();
    const int width = maxAxis.x() + maxExtent.x();
    const int height = maxAxis.y() + maxExtent.y();
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return QImage();
    QImage canvas(width, height, img.format());
    if (canvas.isNull())
        return QImage();
    canvas.setColorTable(img.colorTable());
    canvas.fill(0);

    // Bounds from groupBounds always hold the image; others are clipped
    // rather than written past the canvas.
    const int left = maxAxis.x() - m_x;
    const int top = maxAxis.y() - m_y;
    const int bytesPerPixel = img.depth() / 8;
    // With left -3, an image 10 wide and a canvas 5 wide, x0 is 0 and x1 is 5: five pixels are
    // copied, from image column 3 on.
    const int x0 = qMax(0, left);
    const int x1 = qMin(width, left + img.width());
    if (x1 > x0) {
        for (int row = 0; row < img.height(); ++row) {
            const int y = top + row;
            if (y < 0 || y >= height)
                continue;
            memcpy(canvas.scanLine(y) + x0 * bytesPerPixel, img.constScanLine(row) + (x0 - left) * bytesPerPixel,
                   size_t(x1 - x0) * bytesPerPixel);
        }
    }
    return canvas;
}

void QSprite::duplicate()
{
    const int position = index();
    if (position < 0)
        return;
    const uint pos = uint(position) + 1;
    QSprite *copy;
    {
        // The insertion records nothing itself; the suspension ends with this block, so the later
        // test sees only one set by a caller.
        QSprites::SuspendUndo suspend(m_owner);
        copy = m_owner->insert(pos);
    }
    copy->setInfoDirect(info());
    copy->shareImageRecord(m_image);
    m_owner->spriteChanged(copy);
    // Pushed once the copy has its values and image, so a single step holds the complete sprite.
    if (m_owner->undoSuspend == 0)
        m_owner->undoStack()->push(new SpriteInsert(m_owner, pos, copy->info(), image(0)));
    m_owner->notify();
}

uint QSprite::previousGroupIndex() const
{
    return uint(previousGroupStart(m_owner->sprites(), index(), [](const QSprite *item) { return item->m_group; }));
}

uint QSprite::nextGroupIndex() const
{
    return uint(nextGroupStart(m_owner->sprites(), index(), [](const QSprite *item) { return item->m_group; }));
}
