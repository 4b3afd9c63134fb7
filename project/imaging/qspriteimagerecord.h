#ifndef QSPRITEIMAGERECORD_H
#define QSPRITEIMAGERECORD_H

#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <optional>

class QStreamCache;
struct QStreamCacheEntry;

// Size and pixel format of a sprite image. format is a QImage::Format value:
// 3 (Format_Indexed8), 4 (Format_RGB32) or 5 (Format_ARGB32) for sprites.
struct QImageInfo
{
    quint16 width = 0;
    quint16 height = 0;
    quint32 format = 0;
};

// One sprite image, shared by every sprite that shows the same pixels and kept
// by reference count. Its bytes live in a data store; the store's decoders
// read the size and format from it through the entry's parameter.
class QSpriteImageRecord
{
public:
    // A new record: reference count 1, the given store, no entry.
    explicit QSpriteImageRecord(QStreamCache *store);
    ~QSpriteImageRecord();

    QSpriteImageRecord(const QSpriteImageRecord &) = delete;
    QSpriteImageRecord &operator=(const QSpriteImageRecord &) = delete;

    // The image rebuilt from the raw bytes; null without entry or raw bytes.
    // An indexed image comes without colour table.
    QImage toImage() const;
    // The image of that size and format holding the raw bytes (what toImage
    // builds); null for an invalid format or empty bytes. Touches no store,
    // so any thread may call it.
    static QImage imageFromRows(const QImageInfo &info, const QByteArray &raw);
    // Stores the image's pixel rows as raw data (filter 0). Refuses (false) an
    // image wider or taller than 65535 pixels, which no sprite can hold.
    bool setImage(const QImage &image);
    // The stored bytes (stored true) or the raw bytes of the entry.
    QByteArray bytes(bool stored) const;

    void addRef() { ++refCount; }
    // Lets go of one reference; the last one releases the entry in its store
    // and deletes the record.
    void release();

    // The value to hand to QStreamCache::add and set for this record.
    quintptr param() const { return reinterpret_cast<quintptr>(this); }

    void clearCache();

    static bool isValidFormat(quint32 format);

    QImageInfo info;
    int refCount = 1;
    // Pixmaps built for display, dropped whenever the image changes; held
    // optionally so that a record can be made without a GUI application.
    std::optional<QPixmap> cache[2];
    QStreamCache *store = nullptr;
    QStreamCacheEntry *entry = nullptr;
};

#endif // QSPRITEIMAGERECORD_H
