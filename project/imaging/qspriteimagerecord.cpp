/*
 * Turns sprite images into plain pixel rows in a data store and back. setImage() puts size and
 * format into info and the rows into the store; toImage() needs both to rebuild the picture, so
 * they must change together. The record owns its entry: the last release() hands it back to the
 * store and then deletes the record, which must therefore come from new.
 */
#include "imaging/qspriteimagerecord.h"

#include "imaging/qstreamcache.h"
#include "imaging/spritecodecs.h"

#include <cstring>

QSpriteImageRecord::QSpriteImageRecord(QStreamCache *store)
    : store(store)
{
}

QSpriteImageRecord::~QSpriteImageRecord() = default;

bool QSpriteImageRecord::isValidFormat(quint32 format)
{
    return format > quint32(QImage::Format_Invalid) && format < quint32(QImage::NImageFormats);
}

QImage QSpriteImageRecord::toImage() const
{
    if (!entry || !store || !isValidFormat(info.format))
        return QImage();
    return imageFromRows(info, store->entryData(entry));
}

QImage QSpriteImageRecord::imageFromRows(const QImageInfo &info, const QByteArray &raw)
{
    if (raw.isEmpty() || !isValidFormat(info.format))
        return QImage();
    QImage image(info.width, info.height, QImage::Format(info.format));
    if (image.isNull())
        return QImage();
    const qsizetype length = qMin<qsizetype>(raw.size(), image.sizeInBytes());
    // Short data leaves the missing bytes 0; surplus bytes are ignored.
    if (length < image.sizeInBytes())
        image.fill(0);
    std::memcpy(image.bits(), raw.constData(), size_t(length));
    return image;
}

bool QSpriteImageRecord::setImage(const QImage &image)
{
    if (image.width() > 0xFFFF || image.height() > 0xFFFF || !store)
        return false;
    info.width = quint16(image.width());
    info.height = quint16(image.height());
    // A null image gets format 0, which isValidFormat() refuses, so toImage() gives a null image
    // as well.
    info.format = image.isNull() ? 0 : quint32(image.format());
    // Rows padded with whatever the image held would make equal pixels differ.
    const QByteArray raw = imagePixelRows(image);
    // Later images rewrite the same entry, so its pointer stays valid.
    if (!entry)
        entry = store->add(raw, QStreamCache::NoFilter, 0);
    else
        store->set(entry, raw, QStreamCache::NoFilter, 0);
    clearCache();
    return true;
}

QByteArray QSpriteImageRecord::bytes(bool stored) const
{
    if (!entry || !store)
        return QByteArray();
    return stored ? store->storedData(entry) : store->entryData(entry);
}

void QSpriteImageRecord::release()
{
    if (--refCount > 0)
        return;
    if (entry && store)
        store->release(entry);
    delete this;
}

void QSpriteImageRecord::clearCache()
{
    cache[0].reset();
    cache[1].reset();
}
