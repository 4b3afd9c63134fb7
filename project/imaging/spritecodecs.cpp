#include "imaging/spritecodecs.h"

#include "core/fileutils.h"
#include "core/qsavedfile.h"
#include "imaging/pngencoder.h"
#include "imaging/spritecodecs_p.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cstring>

using namespace SpriteCodecs;

namespace {

// No sprite needs more; it is also the toolkit's own default limit for reading
// images.
constexpr qint64 kMaxImageBytes = qint64(256) << 20;
// Truncated files still decode to a partial image; below this size an image is
// made even when the data could not fill it.
constexpr qint64 kTruncationMargin = qint64(4) << 20;

// Reads past the end of the data yield 0, which can still add a packet.
constexpr qint64 kExpansionSlack = 1024;

// The row stride of a decoder's output, or -1 when the size cannot be right:
// `payload` is the number of bytes the data has to produce, `producible` the
// most that data of its length can produce. Sizes the data cannot fill are
// allowed only up to a margin, so that a few bytes never claim gigabytes.
qint64 outputStride(int width, int height, QImage::Format format, qint64 payload, qint64 producible)
{
    if (width <= 0 || height <= 0)
        return -1;
    int depth = 0;
    switch (format) {
    case QImage::Format_Indexed8:
        depth = 8;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        depth = 32;
        break;
    default:
        return -1;
    }
    const qint64 stride = (qint64(width) * depth + 31) / 32 * 4;
    const qint64 bytes = stride * height;
    if (bytes > kMaxImageBytes)
        return -1;
    if (payload > producible && std::max(payload, bytes) > kTruncationMargin)
        return -1;
    return stride;
}

} // namespace

void SpriteCodecs::setFlag(bool *flag, bool value)
{
    if (flag)
        *flag = value;
}

Canvas SpriteCodecs::canvasOf(QImage &image)
{
    Canvas canvas;
    if (image.isNull())
        return canvas;
    canvas.bits = image.bits();
    canvas.stride = image.bytesPerLine();
    canvas.width = image.width();
    canvas.height = image.height();
    canvas.format = image.format();
    return canvas;
}

QImage SpriteCodecs::newImage(int width, int height, QImage::Format format, qint64 payload, qint64 producible)
{
    if (outputStride(width, height, format, payload, producible) < 0)
        return QImage();
    QImage image(width, height, format);
    if (!image.isNull() && format == QImage::Format_RGB32)
        image.fill(0xFF000000u);
    return image;
}

QByteArray SpriteCodecs::newRows(int width, int height, QImage::Format format, qint64 payload,
                                 qint64 producible, Canvas &canvas)
{
    const qint64 stride = outputStride(width, height, format, payload, producible);
    if (stride < 0)
        return QByteArray();
    QByteArray rows(qsizetype(stride * height), Qt::Uninitialized);
    if (format == QImage::Format_RGB32) {
        quint32 *pixels = reinterpret_cast<quint32 *>(rows.data());
        std::fill(pixels, pixels + rows.size() / 4, 0xFF000000u);
    }
    canvas.bits = reinterpret_cast<uchar *>(rows.data());
    canvas.stride = qsizetype(stride);
    canvas.width = width;
    canvas.height = height;
    canvas.format = format;
    return rows;
}

qint64 SpriteCodecs::producibleFrom(qint64 dataSize, qint64 expansion)
{
    return dataSize * expansion + kExpansionSlack;
}

QImage SpriteCodecs::decodeToImage(CanvasDecoder decode, int width, int height, QImage::Format format,
                                   qint64 payload, qint64 expansion, const QByteArray &data, bool *complete)
{
    setFlag(complete, false);
    QImage image = newImage(width, height, format, payload, producibleFrom(data.size(), expansion));
    if (!image.isNull())
        setFlag(complete, decode(canvasOf(image), data));
    return image;
}

QByteArray SpriteCodecs::decodeToRows(CanvasDecoder decode, int width, int height, QImage::Format format,
                                      qint64 payload, qint64 expansion, const QByteArray &data)
{
    Canvas canvas;
    QByteArray rows = newRows(width, height, format, payload, producibleFrom(data.size(), expansion), canvas);
    if (!canvas.isNull())
        decode(canvas, data);
    return rows;
}

const uchar *SpriteCodecs::contiguousRows(const QImage &image, qint64 rowLength, QByteArray &storage)
{
    if (image.bytesPerLine() == rowLength)
        return image.constBits();
    storage.resize(qsizetype(rowLength * image.height()));
    uchar *out = reinterpret_cast<uchar *>(storage.data());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out + rowLength * y, image.constScanLine(y), size_t(rowLength));
    return out;
}

QImage::Format depthToImageFormat(int depth)
{
    switch (depth) {
    case 5:
    case 8:
        return QImage::Format_Indexed8;
    case 24:
        return QImage::Format_RGB32;
    case 32:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

int imageFormatToDepth(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Indexed8:
        return 8;
    case QImage::Format_RGB32:
        return 24;
    case QImage::Format_ARGB32:
        return 32;
    default:
        return 0;
    }
}

void clearRowFill(QImage &image)
{
    if (image.isNull())
        return;
    const qsizetype used = (qsizetype(image.width()) * image.depth() + 7) / 8;
    const qsizetype stride = image.bytesPerLine();
    if (used >= stride)
        return;
    uchar *bits = image.bits();
    for (int y = 0; y < image.height(); ++y)
        std::memset(bits + stride * y + used, 0, size_t(stride - used));
}

QByteArray imagePixelRows(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    QByteArray rows(reinterpret_cast<const char *>(image.constBits()), qsizetype(image.sizeInBytes()));
    const qsizetype used = (qsizetype(image.width()) * image.depth() + 7) / 8;
    const qsizetype stride = image.bytesPerLine();
    if (used < stride) {
        uchar *bits = reinterpret_cast<uchar *>(rows.data());
        for (int y = 0; y < image.height(); ++y)
            std::memset(bits + stride * y + used, 0, size_t(stride - used));
    }
    return rows;
}

// ---------------------------------------------------------------------------
// PNG and image files

QImage decodePng(const QByteArray &data)
{
    if (data.isEmpty())
        return QImage();
    QImage image = QImage::fromData(data, "PNG");
    clearRowFill(image);
    return image;
}

QByteArray encodePng(const QImage &image)
{
    PngEncoder encoder;
    return encoder.encode(image);
}

QImage loadImageFile(const QString &path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return QImage();
    // Suffixes compare without case: content made on Windows often names its
    // files KFM.PCX, and Linux keeps the case.
    if (QFileInfo(path).suffix().compare(QLatin1String("pcx"), Qt::CaseInsensitive) == 0)
        return decodePcx(file.readAll());
    // The reader gets the opened file, which it cannot name: the content
    // says the format, else the suffix (as Qt's reader of a name does).
    QByteArray format = QImageReader::imageFormat(&file);
    if (format.isEmpty())
        format = QFileInfo(path).suffix().toLower().toLatin1();
    file.seek(0);
    QImageReader reader(&file, format);
    return reader.read();
}

bool saveImageFile(const QString &path, const QImage &image)
{
    if (image.isNull())
        return false;
    const QString suffix = QFileInfo(path).suffix();
    QSavedFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written;
    if (suffix.compare(QLatin1String("pcx"), Qt::CaseInsensitive) == 0) {
        written = encodePcx(image, file.device());
    } else {
        // Encoded in memory first: the image writers take a failed write on
        // the disk badly (the PNG one leaks as it bails out), and the file
        // then gets one write whose outcome is checked whole.
        const QByteArray format = suffix.toLower().toLatin1();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        written = !format.isEmpty() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, format.constData())
            && writeWhole(file, bytes);
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}
