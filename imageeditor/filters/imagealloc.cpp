#include "filters/imagealloc.h"

bool imageSizeAllowed(const QSize &size, QImage::Format format)
{
    if (size.width() < 1 || size.height() < 1)
        return false;
    const qint64 pixelBytes = format == QImage::Format_Indexed8 ? 1 : 4;
    // Rows are padded to 4 bytes.
    const qint64 bytesPerLine = (qint64(size.width()) * pixelBytes + 3) & ~qint64(3);
    return bytesPerLine * qint64(size.height()) <= maxImageBytes;
}

QImage allocateImage(const QSize &size, QImage::Format format)
{
    if (!imageSizeAllowed(size, format))
        return QImage();
    QImage image(size, format);
    // The toolkit gives a null image when it cannot get the memory.
    if (image.isNull() || !image.bits())
        return QImage();
    return image;
}
