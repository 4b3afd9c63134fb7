#ifndef IMAGEALLOC_H
#define IMAGEALLOC_H

#include <QImage>
#include <QSize>

// The largest picture the image editor makes, in bytes of pixel data. Canvas
// sides go up to 65535 and the enlargers multiply by up to 4, which can ask for
// tens of gigabytes; past this bound an operation fails instead of asking.
constexpr qint64 maxImageBytes = qint64(1) << 30;

// A new image of the size and format (Indexed8 or ARGB32), or a null image when
// a side is below 1, the pixel data would pass maxImageBytes or the memory is
// not there. The pixels are not initialised.
QImage allocateImage(const QSize &size, QImage::Format format);

// Whether an image of the size and format stays within maxImageBytes.
bool imageSizeAllowed(const QSize &size, QImage::Format format);

// The image in one of the two formats the editor's pixel loops read: Indexed8
// stays as it is, any other format (RGB888, mono, premultiplied ...) becomes
// ARGB32. Null when the image is null or the conversion fails.
QImage editableImage(const QImage &image);

#endif // IMAGEALLOC_H
