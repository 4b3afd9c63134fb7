#include "imaging/qstreamcachefilter.h"

#include "imaging/spritecodecs.h"
#include "imaging/qspriteimagerecord.h"

QStreamCacheFilter::~QStreamCacheFilter() = default;

const QImageInfo *QStreamCacheFilter::imageInfo(quintptr param)
{
    if (!param)
        return nullptr;
    return &reinterpret_cast<const QSpriteImageRecord *>(param)->info;
}

QByteArray QStreamCacheFilter::pixelRows(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(image.constBits()), qsizetype(image.sizeInBytes()));
}

QByteArray QPCXCacheFilter::decode(const QByteArray &stored, quintptr)
{
    return pixelRows(decodePcx(stored));
}

QByteArray QRLE8CacheFilter::decode(const QByteArray &stored, quintptr param)
{
    const QImageInfo *info = imageInfo(param);
    if (!info || !QSpriteImageRecord::isValidFormat(info->format))
        return QByteArray();
    return pixelRows(decodeRle8(info->width, info->height, QImage::Format(info->format), stored));
}

QByteArray QRLE5CacheFilter::decode(const QByteArray &stored, quintptr param)
{
    const QImageInfo *info = imageInfo(param);
    if (!info)
        return QByteArray();
    return pixelRows(decodeRle5(info->width, info->height, stored));
}

QByteArray QLZ5CacheFilter::decode(const QByteArray &stored, quintptr param)
{
    const QImageInfo *info = imageInfo(param);
    if (!info)
        return QByteArray();
    return pixelRows(decodeLz5(info->width, info->height, stored));
}

QByteArray QPNGCacheFilter::decode(const QByteArray &stored, quintptr)
{
    return pixelRows(decodePng(stored));
}
