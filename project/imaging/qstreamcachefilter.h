#ifndef QSTREAMCACHEFILTER_H
#define QSTREAMCACHEFILTER_H

#include <QByteArray>
#include <QImage>

struct QImageInfo;

// A decoder of the data store: turns stored bytes into raw bytes, which for a
// sprite image are its pixel rows exactly as QImage lays them out (bytes per
// line times height, rows padded to 4 bytes, top row first). So two sprites
// with the same pixels have the same raw bytes whatever their encoding.
class QStreamCacheFilter
{
public:
    virtual ~QStreamCacheFilter();
    // param is the entry's parameter: a QSpriteImageRecord* for sprite images.
    virtual QByteArray decode(const QByteArray &stored, quintptr param) = 0;

protected:
    // The size and format of the sprite image behind param; null when param is 0.
    static const QImageInfo *imageInfo(quintptr param);
    static QByteArray pixelRows(const QImage &image);
};

// A whole PCX file.
class QPCXCacheFilter : public QStreamCacheFilter
{
public:
    QByteArray decode(const QByteArray &stored, quintptr param) override;
};

// SFF version 2 RLE8 data; needs the record's width, height and image format.
class QRLE8CacheFilter : public QStreamCacheFilter
{
public:
    QByteArray decode(const QByteArray &stored, quintptr param) override;
};

// SFF version 2 RLE5 data; needs the record's width and height.
class QRLE5CacheFilter : public QStreamCacheFilter
{
public:
    QByteArray decode(const QByteArray &stored, quintptr param) override;
};

// SFF version 2 LZ5 data; needs the record's width and height.
class QLZ5CacheFilter : public QStreamCacheFilter
{
public:
    QByteArray decode(const QByteArray &stored, quintptr param) override;
};

// A whole PNG file.
class QPNGCacheFilter : public QStreamCacheFilter
{
public:
    QByteArray decode(const QByteArray &stored, quintptr param) override;
};

#endif // QSTREAMCACHEFILTER_H
