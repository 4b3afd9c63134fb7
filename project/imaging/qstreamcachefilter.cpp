/*
 * Adapts the sprite codecs to the data store: each decode turns an entry's stored bytes into
 * padded pixel rows, and an empty array means failure. PCX and PNG data carry their own size,
 * while the RLE and LZ5 filters take it from the record behind param.
 */
#include "imaging/qstreamcachefilter.h"

#include "imaging/pngdecoder.h"
#include "imaging/spritecodecs.h"
#include "imaging/qspriteimagerecord.h"

QStreamCacheFilter::~QStreamCacheFilter() = default;

const QImageInfo *QStreamCacheFilter::imageInfo(quintptr param)
{
    if (!param)
        return nullptr;
    // Points into the record itself, so the record must still exist when its entry is decoded.
    return &reinterpret_cast<const QSpriteImageRecord *>(param)->info;
}

QByteArray QStreamCacheFilter::pixelRows(const QImage &image)
{
    return imagePixelRows(image);
}

QByteArray QPCXCacheFilter::decode(const QByteArray &stored, quintptr)
{
    return decodePcxRows(stored);
}

QByteArray QRLE8CacheFilter::decode(const QByteArray &stored, quintptr param)
{
    const QImageInfo *info = imageInfo(param);
    // The format is checked before it is cast to the enum.
    if (!info || !QSpriteImageRecord::isValidFormat(info->format))
        return QByteArray();
    return decodeRle8Rows(info->width, info->height, QImage::Format(info->format), stored);
}

QByteArray QRLE5CacheFilter::decode(const QByteArray &stored, quintptr param)
{
    const QImageInfo *info = imageInfo(param);
    // RLE5 always decodes to 8-bit indexed pixels, so the record's format is not consulted.
    if (!info)
        return QByteArray();
    return decodeRle5Rows(info->width, info->height, stored);
}

QByteArray QLZ5CacheFilter::decode(const QByteArray &stored, quintptr param)
{
    const QImageInfo *info = imageInfo(param);
    if (!info)
        return QByteArray();
    // A width of 5 gives rows of 8 bytes, the last 3 zero.
    return decodeLz5Rows(info->width, info->height, stored);
}

QByteArray QPNGCacheFilter::decode(const QByteArray &stored, quintptr)
{
    return decodePngRows(stored);
}
