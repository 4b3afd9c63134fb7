#include "filters/imagealloc.h"

bool imageSizeAllowed(const QSize &size, QImage::Format format)
{
    if (size.width() < 1 || size.height() < 1)
        return false;
    const qint64 pixelBytes = format == QImage::Format_Indexed8 ? 1 : 4;
    // Rows are padded to 4 bytes.
    const qint64 bytesPerLine = (qint64(size.width()) * pixelBytes + 3) & ~qint64(3);
    // Divided, not multiplied: two sides near INT_MAX overflow the product.
    return bytesPerLine <= maxImageBytes && qint64(size.height()) <= maxImageBytes / bytesPerLine;
}

QImage editableImage(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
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
