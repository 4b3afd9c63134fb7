#include "imaging/spritecodecs.h"

#include "core/fileutils.h"
#include "imaging/pngencoder.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <climits>
#include <memory>
#include <cstring>
#include <vector>

namespace {

// No sprite needs more; it is also the toolkit's own default limit for reading
// images.
constexpr qint64 kMaxImageBytes = qint64(256) << 20;
// Truncated files still decode to a partial image; below this size an image is
// made even when the data could not fill it.
constexpr qint64 kTruncationMargin = qint64(4) << 20;

// Most pixel bytes one input byte can produce: an RLE8 or PCX run of 63 takes
// two bytes; an RLE5 run of 256 takes two; an LZ5 run of 263 takes two.
constexpr qint64 kRle8Expansion = 32;
constexpr qint64 kPcxExpansion = 32;
constexpr qint64 kRle5Expansion = 128;
constexpr qint64 kLz5Expansion = 132;
// Reads past the end of the data yield 0, which can still add a packet.
constexpr qint64 kExpansionSlack = 1024;

void setFlag(bool *flag, bool value)
{
    if (flag)
        *flag = value;
}

// Reads bytes from untrusted data; a read past the end yields 0 and is noted.
class ByteReader
{
public:
    ByteReader(const uchar *begin, const uchar *end)
        : m_pos(begin), m_end(end)
    {
    }
    explicit ByteReader(const QByteArray &data)
        : ByteReader(reinterpret_cast<const uchar *>(data.constData()),
                     reinterpret_cast<const uchar *>(data.constData()) + data.size())
    {
    }

    bool atEnd() const { return m_pos >= m_end; }
    bool overran() const { return m_overran; }

    uchar next()
    {
        if (m_pos < m_end)
            return *m_pos++;
        m_overran = true;
        return 0;
    }

private:
    const uchar *m_pos;
    const uchar *m_end;
    bool m_overran = false;
};

// Where a decoder writes: rows of `stride` bytes, either an image's own or the
// pixel rows the data store keeps. Only an RGB32 canvas comes cleared (to
// opaque black: the toolkit expects the unused byte to be 0xFF); the decoders
// write every other byte themselves, and clear what their data does not reach
// and the fill bytes at the end of each row, so that equal pixels always give
// equal rows.
struct Canvas
{
    uchar *bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    QImage::Format format = QImage::Format_Invalid;

    bool isNull() const { return !bits; }
    uchar *line(int y) const { return bits + stride * y; }
    bool prefilled() const { return format == QImage::Format_RGB32; }
    // Clears the bytes of row y from `from` on.
    void clearFrom(int y, qsizetype from) const
    {
        if (!prefilled() && from < stride)
            std::memset(line(y) + from, 0, size_t(stride - from));
    }
    void clearRowsFrom(int y) const
    {
        for (; y < height; ++y)
            clearFrom(y, 0);
    }
};

Canvas canvasOf(QImage &image)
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

// Writes a continuous byte stream into a canvas's rows: rowLength bytes per row
// (at most the row stride), clearing the fill bytes at the end of each row.
// Whatever goes past the last row is dropped; finish() clears what the stream
// did not reach.
class RowWriter
{
public:
    RowWriter(const Canvas &canvas, int rowLength)
        : m_canvas(canvas),
          m_line(canvas.bits),
          m_rowLength(rowLength),
          m_rowsLeft(canvas.height)
    {
    }

    bool full() const { return m_rowsLeft == 0; }

    void put(uchar value)
    {
        if (m_rowsLeft == 0)
            return;
        m_line[m_column++] = value;
        if (m_column == m_rowLength)
            nextRow();
    }

    void fill(uchar value, int count)
    {
        while (count > 0 && m_rowsLeft > 0) {
            const int n = std::min(count, m_rowLength - m_column);
            std::memset(m_line + m_column, value, size_t(n));
            m_column += n;
            count -= n;
            if (m_column == m_rowLength)
                nextRow();
        }
    }

    void finish()
    {
        if (m_rowsLeft == 0)
            return;
        const int row = m_canvas.height - m_rowsLeft;
        m_canvas.clearFrom(row, m_column);
        m_canvas.clearRowsFrom(row + 1);
    }

private:
    void nextRow()
    {
        m_canvas.clearFrom(m_canvas.height - m_rowsLeft, m_rowLength);
        m_column = 0;
        --m_rowsLeft;
        if (m_rowsLeft > 0)
            m_line += m_canvas.stride;
    }

    Canvas m_canvas;
    uchar *m_line;
    int m_rowLength;
    int m_column = 0;
    int m_rowsLeft;
};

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

// An image for a decoder (see Canvas for what it holds), or a null image when
// outputStride refuses the size.
QImage newImage(int width, int height, QImage::Format format, qint64 payload, qint64 producible)
{
    if (outputStride(width, height, format, payload, producible) < 0)
        return QImage();
    QImage image(width, height, format);
    if (!image.isNull() && format == QImage::Format_RGB32)
        image.fill(0xFF000000u);
    return image;
}

// Pixel rows for a decoder, laid out as the image of that size and format
// would lay them out; empty when outputStride refuses the size.
QByteArray newRows(int width, int height, QImage::Format format, qint64 payload, qint64 producible,
                   Canvas &canvas)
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

qint64 producibleFrom(qint64 dataSize, qint64 expansion)
{
    return dataSize * expansion + kExpansionSlack;
}

// A decoder that writes into a canvas, giving whether its data reached every pixel.
using CanvasDecoder = bool (*)(const Canvas &canvas, const QByteArray &data);

// The decoder's image, sized as outputStride allows (expansion: the most pixel
// bytes one input byte can produce).
QImage decodeToImage(CanvasDecoder decode, int width, int height, QImage::Format format, qint64 payload,
                     qint64 expansion, const QByteArray &data, bool *complete)
{
    setFlag(complete, false);
    QImage image = newImage(width, height, format, payload, producibleFrom(data.size(), expansion));
    if (!image.isNull())
        setFlag(complete, decode(canvasOf(image), data));
    return image;
}

// The same as pixel rows.
QByteArray decodeToRows(CanvasDecoder decode, int width, int height, QImage::Format format, qint64 payload,
                        qint64 expansion, const QByteArray &data)
{
    Canvas canvas;
    QByteArray rows = newRows(width, height, format, payload, producibleFrom(data.size(), expansion), canvas);
    if (!canvas.isNull())
        decode(canvas, data);
    return rows;
}

// The pixel rows of an image as one stream of rowLength bytes per row; rows are
// copied only when the image pads them.
const uchar *contiguousRows(const QImage &image, qint64 rowLength, QByteArray &storage)
{
    if (image.bytesPerLine() == rowLength)
        return image.constBits();
    storage.resize(qsizetype(rowLength * image.height()));
    uchar *out = reinterpret_cast<uchar *>(storage.data());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out + rowLength * y, image.constScanLine(y), size_t(rowLength));
    return out;
}

void putLittleEndian16(QDataStream &stream, quint16 value)
{
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    stream.writeRawData(bytes, 2);
}

quint16 takeLittleEndian16(const uchar *bytes)
{
    return quint16(bytes[0] | (bytes[1] << 8));
}

} // namespace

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
// PCX

QDataStream &pcxReadHeader(QDataStream &stream, PcxHeader &header)
{
    uchar raw[128] = {};
    stream.readRawData(reinterpret_cast<char *>(raw), int(sizeof raw));
    header.manufacturer = raw[0];
    header.version = raw[1];
    header.encoding = raw[2];
    header.bitsPerPixel = raw[3];
    header.xMin = takeLittleEndian16(raw + 4);
    header.yMin = takeLittleEndian16(raw + 6);
    header.xMax = takeLittleEndian16(raw + 8);
    header.yMax = takeLittleEndian16(raw + 10);
    header.horizontalResolution = takeLittleEndian16(raw + 12);
    header.verticalResolution = takeLittleEndian16(raw + 14);
    std::memcpy(header.egaPalette, raw + 16, sizeof header.egaPalette);
    header.reserved = raw[64];
    header.planes = raw[65];
    header.bytesPerLine = takeLittleEndian16(raw + 66);
    header.paletteInfo = takeLittleEndian16(raw + 68);
    std::memcpy(header.filler, raw + 70, sizeof header.filler);
    return stream;
}

QDataStream &pcxWriteHeader(QDataStream &stream, const PcxHeader &header)
{
    stream << header.manufacturer << header.version << header.encoding << header.bitsPerPixel;
    putLittleEndian16(stream, header.xMin);
    putLittleEndian16(stream, header.yMin);
    putLittleEndian16(stream, header.xMax);
    putLittleEndian16(stream, header.yMax);
    putLittleEndian16(stream, header.horizontalResolution);
    putLittleEndian16(stream, header.verticalResolution);
    stream.writeRawData(reinterpret_cast<const char *>(header.egaPalette), int(sizeof header.egaPalette));
    stream << header.reserved << header.planes;
    putLittleEndian16(stream, header.bytesPerLine);
    putLittleEndian16(stream, header.paletteInfo);
    stream.writeRawData(reinterpret_cast<const char *>(header.filler), int(sizeof header.filler));
    return stream;
}

namespace {

// What a PCX header says about the image, once it is accepted.
struct PcxLayout
{
    QImage::Format format = QImage::Format_Invalid;
    int width = 0;
    int height = 0;
    int planes = 0;
    int bytesPerLine = 0;
    bool eightBit = false; // exactly 8 bits per pixel: the only kind with a colour table
    qint64 payload = 0;    // bytes the image data has to produce
    qint64 producible = 0; // the most the data can produce
};

bool pcxLayout(const QByteArray &data, PcxLayout &layout)
{
    uchar raw[128] = {};
    std::memcpy(raw, data.constData(), size_t(std::min<qsizetype>(data.size(), 128)));
    if (raw[0] != 10 || raw[1] != 5)
        return false;
    const int bitsPerPlane = raw[3];
    const int planes = raw[65];
    // The planes must agree with the image they make: one plane of 5 or 8 bits,
    // or three or four planes of 8 bits (red, green, blue, alpha).
    const int bits = bitsPerPlane * planes;
    if ((bits == 5 || bits == 8) && planes == 1)
        layout.format = QImage::Format_Indexed8;
    else if (bits == 24 && bitsPerPlane == 8)
        layout.format = QImage::Format_RGB32;
    else if (bits == 32 && bitsPerPlane == 8)
        layout.format = QImage::Format_ARGB32;
    else
        return false;
    layout.eightBit = bits == 8;
    layout.width = int(takeLittleEndian16(raw + 8)) - int(takeLittleEndian16(raw + 4)) + 1;
    layout.height = int(takeLittleEndian16(raw + 10)) - int(takeLittleEndian16(raw + 6)) + 1;
    layout.planes = planes;
    layout.bytesPerLine = takeLittleEndian16(raw + 66);
    if (layout.bytesPerLine == 0)
        return false;
    layout.payload = qint64(layout.bytesPerLine) * planes * std::max(layout.height, 0);
    layout.producible = producibleFrom(std::max<qint64>(0, data.size() - 128), kPcxExpansion);
    return true;
}

// Decodes the image data into the canvas. Gives whether the data lasted to
// the end of the image and sets `trailing` to whether bytes follow it.
bool pcxDecodeInto(const Canvas &canvas, const PcxLayout &layout, const QByteArray &data, bool *trailing)
{
    const qint64 headerSize = 128;
    const qint64 bodySize = std::max<qint64>(0, data.size() - headerSize);
    const int width = layout.width;
    const int height = layout.height;
    const int planes = layout.planes;
    const int bytesPerLine = layout.bytesPerLine;
    const qint64 lineBytes = qint64(bytesPerLine) * planes;

    const uchar *begin = reinterpret_cast<const uchar *>(data.constData());
    ByteReader in(begin + (data.size() - bodySize), begin + data.size());
    std::vector<uchar> line(static_cast<size_t>(lineBytes));
    const int columns = std::min(width, bytesPerLine);
    const qsizetype written = qsizetype(columns) * (planes == 1 ? 1 : 4);
    int runLeft = 0;
    uchar runValue = 0;
    for (int y = 0; y < height; ++y) {
        qint64 filled = 0;
        while (filled < lineBytes) {
            if (runLeft == 0) {
                if (in.atEnd()) {
                    // Missing bytes read as 0 up to the end of the image.
                    in.next();
                    runLeft = INT_MAX;
                    runValue = 0;
                } else {
                    const uchar c = in.next();
                    if (c >= 0xC0) {
                        runLeft = c & 0x3F;
                        runValue = in.next();
                        continue;
                    }
                    runLeft = 1;
                    runValue = c;
                }
            }
            const int n = int(std::min<qint64>(runLeft, lineBytes - filled));
            uchar *to = line.data() + filled;
            // Most packets are single bytes or short runs: a call is dearer.
            if (n <= 8) {
                for (int k = 0; k < n; ++k)
                    to[k] = runValue;
            } else {
                std::memset(to, runValue, size_t(n));
            }
            filled += n;
            runLeft -= n;
        }

        uchar *row = canvas.line(y);
        if (planes == 1) {
            std::memcpy(row, line.data(), size_t(columns));
        } else {
            QRgb *pixels = reinterpret_cast<QRgb *>(row);
            const uchar *red = line.data();
            const uchar *green = red + bytesPerLine;
            const uchar *blue = green + bytesPerLine;
            if (planes == 3) {
                for (int x = 0; x < columns; ++x)
                    pixels[x] = qRgb(red[x], green[x], blue[x]);
            } else {
                const uchar *alpha = blue + bytesPerLine;
                for (int x = 0; x < columns; ++x)
                    pixels[x] = qRgba(red[x], green[x], blue[x], alpha[x]);
            }
        }
        canvas.clearFrom(y, written);
    }
    *trailing = !in.atEnd();
    return !in.overran();
}

// The colour table of an 8-bit file is its last 768 bytes, whatever stands
// before them; there is none when the image data ends the file, nor in a file
// of any other bit count (a 5-bit file shows its pixels through the archive's
// palette).
QList<QRgb> pcxColorTable(const QByteArray &data, const PcxLayout &layout, bool trailing)
{
    if (!layout.eightBit || !trailing || data.size() < 768)
        return QList<QRgb>();
    const uchar *palette = reinterpret_cast<const uchar *>(data.constData()) + data.size() - 768;
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = qRgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    return colours;
}

} // namespace

qint64 pcxImageDataEnd(const QByteArray &data, int *bitsPerPixel)
{
    PcxLayout layout;
    if (!pcxLayout(data, layout))
        return -1;
    if (bitsPerPixel)
        *bitsPerPixel = quint8(data.at(3)) * layout.planes;
    // The decoder's walk through the packets, without writing: it stops as
    // soon as the image is complete, even inside a run.
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    const qint64 size = data.size();
    qint64 pos = 128;
    qint64 left = layout.payload;
    while (left > 0 && pos < size) {
        const uchar c = p[pos++];
        if (c >= 0xC0) {
            ++pos; // the run's value
            left -= c & 0x3F;
        } else {
            --left;
        }
    }
    return std::min(pos, size);
}

QImage decodePcx(const QByteArray &data, bool *complete)
{
    setFlag(complete, false);
    PcxLayout layout;
    if (!pcxLayout(data, layout))
        return QImage();
    QImage image = newImage(layout.width, layout.height, layout.format, layout.payload, layout.producible);
    if (image.isNull())
        return image;
    bool trailing = false;
    const bool whole = pcxDecodeInto(canvasOf(image), layout, data, &trailing);
    const QList<QRgb> colours = pcxColorTable(data, layout, trailing);
    if (!colours.isEmpty())
        image.setColorTable(colours);
    setFlag(complete, whole);
    return image;
}

QByteArray decodePcxRows(const QByteArray &data, PcxImageInfo *info)
{
    if (info)
        *info = PcxImageInfo();
    PcxLayout layout;
    if (!pcxLayout(data, layout))
        return QByteArray();
    Canvas canvas;
    QByteArray rows = newRows(layout.width, layout.height, layout.format, layout.payload, layout.producible, canvas);
    if (canvas.isNull())
        return rows;
    bool trailing = false;
    pcxDecodeInto(canvas, layout, data, &trailing);
    if (info) {
        info->width = layout.width;
        info->height = layout.height;
        info->format = layout.format;
        info->colorTable = pcxColorTable(data, layout, trailing);
    }
    return rows;
}

bool encodePcx(QImage image, QIODevice *device)
{
    if (!device || image.isNull() || image.width() > 0xFFFF || image.height() > 0x10000)
        return false;
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        image = image.convertToFormat(QImage::Format_Indexed8);
        break;
    default:
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
        break;
    }
    if (image.isNull())
        return false;

    const int width = image.width();
    const int height = image.height();
    const int planes = image.format() == QImage::Format_Indexed8 ? 1
                       : image.format() == QImage::Format_RGB32  ? 3
                                                                  : 4;
    PcxHeader header;
    header.xMax = quint16(width - 1);
    header.yMax = quint16(height - 1);
    header.planes = quint8(planes);
    header.bytesPerLine = quint16(width);

    // At most two bytes for each sample, plus the colour table.
    QByteArray body(qsizetype(qint64(width) * height * planes * 2 + 769), Qt::Uninitialized);
    uchar *o = reinterpret_cast<uchar *>(body.data());
    std::vector<uchar> plane(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        const uchar *row = image.constScanLine(y);
        for (int p = 0; p < planes; ++p) {
            const uchar *samples = row;
            if (planes > 1) {
                const QRgb *pixels = reinterpret_cast<const QRgb *>(row);
                for (int x = 0; x < width; ++x) {
                    const QRgb px = pixels[x];
                    plane[x] = uchar(p == 0 ? qRed(px) : p == 1 ? qGreen(px) : p == 2 ? qBlue(px) : qAlpha(px));
                }
                samples = plane.data();
            }
            // Runs stop at the end of each plane's line.
            for (int x = 0; x < width;) {
                const uchar value = samples[x];
                const int most = std::min(63, width - x);
                int count = 1;
                while (count < most && samples[x + count] == value)
                    ++count;
                if (count > 1 || value >= 0xC0)
                    *o++ = uchar(0xC0 + count);
                *o++ = value;
                x += count;
            }
        }
    }
    if (planes == 1) {
        *o++ = 0x0C;
        const QList<QRgb> colours = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb colour = i < colours.size() ? colours.at(i) : qRgb(0, 0, 0);
            *o++ = uchar(qRed(colour));
            *o++ = uchar(qGreen(colour));
            *o++ = uchar(qBlue(colour));
        }
    }
    body.truncate(o - reinterpret_cast<uchar *>(body.data()));

    QDataStream stream(device);
    pcxWriteHeader(stream, header);
    stream.writeRawData(body.constData(), int(body.size()));
    return stream.status() == QDataStream::Ok;
}

// ---------------------------------------------------------------------------
// RLE8 and RLE5

namespace {

bool rle8Into(const Canvas &canvas, const QByteArray &data)
{
    const int width = canvas.width;
    const int rowLength = width * (imageFormatToDepth(canvas.format) / 8);
    ByteReader in(data);
    RowWriter out(canvas, rowLength);
    while (!in.atEnd() && !out.full()) {
        const uchar c = in.next();
        if ((c & 0xC0) == 0x40) {
            const int count = c & 0x3F;
            out.fill(in.next(), count);
        } else {
            out.put(c);
        }
    }
    const bool whole = out.full() && !in.overran();
    out.finish();
    if (canvas.format == QImage::Format_RGB32) {
        // Spread the blue, green, red triples over whole pixels, from the end
        // of each row so that no triple is overwritten before it is read.
        for (int y = 0; y < canvas.height; ++y) {
            uchar *row = canvas.line(y);
            QRgb *pixels = reinterpret_cast<QRgb *>(row);
            for (int x = width - 1; x >= 0; --x) {
                const uchar *triple = row + 3 * x;
                pixels[x] = qRgb(triple[2], triple[1], triple[0]);
            }
        }
    }
    return whole;
}

qint64 rle8Payload(quint16 width, quint16 height, QImage::Format format)
{
    return qint64(width) * (imageFormatToDepth(format) / 8) * height;
}

} // namespace

QImage decodeRle8(quint16 width, quint16 height, QImage::Format format, const QByteArray &data,
                  bool *complete)
{
    if (imageFormatToDepth(format) == 0) {
        setFlag(complete, false);
        return QImage();
    }
    return decodeToImage(rle8Into, width, height, format, rle8Payload(width, height, format), kRle8Expansion,
                         data, complete);
}

QByteArray decodeRle8Rows(quint16 width, quint16 height, QImage::Format format, const QByteArray &data)
{
    if (imageFormatToDepth(format) == 0)
        return QByteArray();
    return decodeToRows(rle8Into, width, height, format, rle8Payload(width, height, format), kRle8Expansion,
                        data);
}

QByteArray encodeRle8(const QImage &image)
{
    const int depth = imageFormatToDepth(image.format());
    if (image.isNull() || depth == 0)
        return QByteArray();
    const qint64 rowLength = qint64(image.width()) * (depth / 8);
    const qint64 total = rowLength * image.height();
    QByteArray storage;
    const uchar *pixels;
    if (image.format() == QImage::Format_RGB32) {
        // Three bytes per pixel: blue, green, red, as the format lays them out
        // in memory before its unused byte.
        storage.resize(qsizetype(total));
        uchar *out = reinterpret_cast<uchar *>(storage.data());
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                *out++ = uchar(qBlue(row[x]));
                *out++ = uchar(qGreen(row[x]));
                *out++ = uchar(qRed(row[x]));
            }
        }
        pixels = reinterpret_cast<const uchar *>(storage.constData());
    } else {
        pixels = contiguousRows(image, rowLength, storage);
    }

    // Worst case: every byte a literal that needs a header.
    QByteArray out(qsizetype(total * 2), Qt::Uninitialized);
    uchar *o = reinterpret_cast<uchar *>(out.data());
    // Runs go on across row ends: the rows are one pixel stream.
    for (qint64 i = 0; i < total;) {
        const uchar value = pixels[i];
        int count = 1;
        while (count < 63 && i + count < total && pixels[i + count] == value)
            ++count;
        // A lone value of 0x40..0x7F would read as a run header.
        if (count > 1 || (value & 0xC0) == 0x40)
            *o++ = uchar(0x40 + count);
        *o++ = value;
        i += count;
    }
    out.truncate(o - reinterpret_cast<uchar *>(out.data()));
    return out;
}

namespace {

bool rle5Into(const Canvas &canvas, const QByteArray &data)
{
    ByteReader in(data);
    RowWriter out(canvas, canvas.width);
    while (!in.atEnd() && !out.full()) {
        const int run = in.next();
        const uchar lead = in.next();
        // Bit 7 says a colour byte follows; the low seven bits count the packed
        // bytes after it.
        const uchar colour = (lead & 0x80) ? uchar(in.next() & 0x1F) : uchar(0);
        out.fill(colour, run + 1);
        const int packed = lead & 0x7F;
        for (int k = 0; k < packed && !out.full(); ++k) {
            const uchar b = in.next();
            out.fill(b & 0x1F, (b >> 5) + 1);
        }
    }
    const bool whole = out.full() && !in.overran();
    out.finish();
    return whole;
}

} // namespace

QImage decodeRle5(quint16 width, quint16 height, const QByteArray &data, bool *complete)
{
    return decodeToImage(rle5Into, width, height, QImage::Format_Indexed8, qint64(width) * height,
                         kRle5Expansion, data, complete);
}

QByteArray decodeRle5Rows(quint16 width, quint16 height, const QByteArray &data)
{
    return decodeToRows(rle5Into, width, height, QImage::Format_Indexed8, qint64(width) * height, kRle5Expansion,
                        data);
}

// ---------------------------------------------------------------------------
// LZ5

namespace {

bool lz5Into(const Canvas &canvas, const QByteArray &data)
{
    const int width = canvas.width;
    const int height = canvas.height;
    const qint64 total = qint64(width) * height;
    // Copies refer back through the pixel stream without the row fill bytes.
    std::unique_ptr<uchar[]> storage;
    uchar *pixels;
    if (canvas.stride == width) {
        pixels = canvas.bits;
    } else {
        storage.reset(new uchar[size_t(total)]);
        pixels = storage.get();
    }

    ByteReader in(data);
    qint64 pos = 0;
    bool reachedBefore = false;
    uchar recycled = 0;
    int recycledCount = 0;
    while (!in.atEnd() && pos < total) {
        const uchar control = in.next();
        for (int packet = 0; packet < 8 && !in.atEnd() && pos < total; ++packet) {
            const uchar b = in.next();
            if (control & (1 << packet)) {
                const int top = b >> 6;
                const int low = b & 0x3F;
                int distance;
                int length;
                if (low == 0) {
                    distance = ((top << 8) | in.next()) + 1;
                    length = in.next() + 3;
                } else {
                    length = low + 1;
                    // Three short copies give two bits each of the fourth one's
                    // distance, which then has no distance byte of its own.
                    if (recycledCount < 3) {
                        recycled |= uchar(top << ((3 - recycledCount) * 2));
                        ++recycledCount;
                        distance = in.next() + 1;
                    } else {
                        distance = (recycled | top) + 1;
                        recycled = 0;
                        recycledCount = 0;
                    }
                }
                const qint64 n = std::min<qint64>(length, total - pos);
                if (distance > pos) {
                    // Nothing lies before the first pixel: read it as 0.
                    reachedBefore = true;
                    for (qint64 k = 0; k < n; ++k) {
                        const qint64 from = pos + k - distance;
                        pixels[pos + k] = from >= 0 ? pixels[from] : 0;
                    }
                } else if (distance >= n) {
                    std::memcpy(pixels + pos, pixels + pos - distance, size_t(n));
                } else {
                    // Overlapping copy: repeats the last `distance` pixels.
                    for (qint64 k = 0; k < n; ++k)
                        pixels[pos + k] = pixels[pos + k - distance];
                }
                pos += n;
            } else {
                const uchar colour = b & 0x1F;
                int count = b >> 5;
                if (count == 0)
                    count = in.next() + 8;
                const qint64 n = std::min<qint64>(count, total - pos);
                std::memset(pixels + pos, colour, size_t(n));
                pos += n;
            }
        }
    }
    // What the data did not reach is 0.
    std::memset(pixels + pos, 0, size_t(total - pos));
    if (pixels != canvas.bits) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(canvas.line(y), pixels + qint64(y) * width, size_t(width));
            canvas.clearFrom(y, width);
        }
    }
    return pos == total && !in.overran() && !reachedBefore;
}

} // namespace

QImage decodeLz5(quint16 width, quint16 height, const QByteArray &data, bool *complete)
{
    return decodeToImage(lz5Into, width, height, QImage::Format_Indexed8, qint64(width) * height, kLz5Expansion,
                         data, complete);
}

QByteArray decodeLz5Rows(quint16 width, quint16 height, const QByteArray &data)
{
    return decodeToRows(lz5Into, width, height, QImage::Format_Indexed8, qint64(width) * height, kLz5Expansion,
                        data);
}

namespace {

constexpr int kLz5MaxDistance = 1024;
constexpr int kLz5MaxCopy = 258;
constexpr int kLz5MaxShortCopy = 64;
constexpr int kLz5MaxShortDistance = 256;
constexpr int kLz5MaxRun = 263;
constexpr int kLz5MaxShortRun = 7;

// Whether a copy of `length` bytes at distance `distance` is worth taking, given
// the matched bytes' count of value changes, whether they hold a stretch of 8
// or more equal bytes, and whether the byte after them differs from the last
// one (a copy that ends where a run would go on anyway).
bool lz5CopyWorthIt(int length, int distance, int changes, bool longStretch, bool nextDiffers)
{
    if (changes == 0)
        return false; // a plain run
    if (length <= kLz5MaxShortCopy && distance <= kLz5MaxShortDistance)
        return changes > 1 || nextDiffers;
    return (changes == 2 && longStretch) || (length > 3 && changes > 2);
}

} // namespace

Lz5Token findLz5Match(const uchar *position, int index, int total)
{
    Lz5Token best;
    if (!position || index < 0 || index >= total)
        return best;
    int bestLength = 1;
    const int maxDistance = std::min(index, kLz5MaxDistance);
    const int maxLength = std::min(kLz5MaxCopy, total - index);
    // Distance 1 is a run; a farther distance can at best tie a copy of the
    // longest possible length.
    for (int distance = 2; distance <= maxDistance && bestLength < maxLength; ++distance) {
        const uchar *source = position - distance;
        if (source[bestLength] != position[bestLength])
            continue;
        int length = 0;
        int changes = 0;
        int same = 0;
        bool longStretch = false;
        while (length < maxLength && position[length] == source[length]) {
            if (length > 0 && position[length] != position[length - 1]) {
                ++changes;
                same = 1;
            } else if (++same > 7) {
                longStretch = true;
            }
            ++length;
        }
        if (length <= bestLength)
            continue;
        const bool nextDiffers = index + length >= total || position[length] != position[length - 1];
        if (!lz5CopyWorthIt(length, distance, changes, longStretch, nextDiffers))
            continue;
        best.kind = Lz5Token::Copy;
        best.shortForm = length <= kLz5MaxShortCopy && distance <= kLz5MaxShortDistance ? 1 : 0;
        best.value = quint16(distance);
        best.length = quint16(length);
        bestLength = length;
    }
    return best;
}

Lz5MatchFinder::Lz5MatchFinder(const uchar *stream, int total)
    : m_stream(stream),
      m_total(std::max(total, 0))
{
    const size_t n = size_t(m_total);
    constexpr size_t kPairs = 65536;
    m_tables.resize(3 * n + kPairs);
    int *run = m_tables.data();
    int *back = run + n;
    int *previous = back + n;
    int *last = previous + n; // latest position of each byte pair while building
    for (int k = m_total - 1; k >= 0; --k)
        run[k] = k + 1 < m_total && stream[k + 1] == stream[k] ? run[k + 1] + 1 : 1;
    for (int k = 0; k < m_total; ++k)
        back[k] = k > 0 && stream[k] == stream[k - 1] ? back[k - 1] + 1 : 0;
    std::fill(last, last + kPairs, -1);
    for (int k = 0; k < m_total; ++k) {
        if (k + 1 < m_total) {
            const int key = (stream[k] << 8) | stream[k + 1];
            previous[k] = last[key];
            last[key] = k;
        } else {
            previous[k] = -1;
        }
    }
    m_run = run;
    m_back = back;
    m_previous = previous;
}

Lz5Token Lz5MatchFinder::find(int index) const
{
    Lz5Token best;
    if (index < 0 || index >= m_total)
        return best;
    const int maxLength = std::min(kLz5MaxCopy, m_total - index);
    const int run = m_run[index];
    // Inside a run that reaches the longest copy every match is a plain run.
    if (maxLength <= 1 || run >= maxLength)
        return best;
    int bestLength = 1;
    const int maxDistance = std::min(index, kLz5MaxDistance);

    auto consider = [&](int from) {
        const int distance = index - from;
        if (distance < 2 || m_stream[from + bestLength] != m_stream[index + bestLength])
            return;
        const int length = matchLength(from, index, maxLength);
        if (length <= bestLength)
            return;
        const int changeCount = changes(index, length);
        const bool nextDiffers = index + length >= m_total
                                 || m_stream[index + length] != m_stream[index + length - 1];
        if (!lz5CopyWorthIt(length, distance, changeCount,
                            changeCount == 2 && hasLongStretch(index, length), nextDiffers))
            return;
        best.kind = Lz5Token::Copy;
        best.shortForm = length <= kLz5MaxShortCopy && distance <= kLz5MaxShortDistance ? 1 : 0;
        best.value = quint16(distance);
        best.length = quint16(length);
        bestLength = length;
    };

    // Candidates come nearest first; a farther one can at best tie the longest
    // possible copy, and ties keep the nearest.
    if (run == 1) {
        for (int from = m_previous[index]; from >= 0 && index - from <= maxDistance && bestLength < maxLength;
             from = m_previous[from])
            consider(from);
        return best;
    }
    // The position starts a run of `run` equal bytes that ends before the
    // longest copy: a match that is not a plain run must start where an equal
    // run has exactly that many bytes left, so each earlier run of this colour
    // offers one position. The chain of this byte pair meets each such run at
    // its last pair, from which its start and that position follow.
    for (int from = m_previous[index]; from >= 0 && bestLength < maxLength;) {
        const int start = from - m_back[from];
        const int candidate = from + m_run[from] - run;
        if (candidate >= start) {
            if (index - candidate > maxDistance)
                break;
            consider(candidate);
        } else if (index - from > maxDistance) {
            break;
        }
        from = m_previous[start];
    }
    return best;
}

int Lz5MatchFinder::matchLength(int from, int index, int maxLength) const
{
    int length = 0;
    while (length < maxLength && m_stream[index + length] == m_stream[from + length])
        length += std::min(m_run[index + length], m_run[from + length]);
    return std::min(length, maxLength);
}

// Bytes among the `length` from `index` on that differ from the byte before.
int Lz5MatchFinder::changes(int index, int length) const
{
    int count = 0;
    for (int k = m_run[index]; k < length; k += m_run[index + k])
        ++count;
    return count;
}

// Only asked for matches with exactly two value changes, that is three
// stretches of equal bytes.
bool Lz5MatchFinder::hasLongStretch(int index, int length) const
{
    const int first = std::min<int>(m_run[index], length);
    const int second = std::min<int>(m_run[index + first], length - first);
    const int third = length - first - second;
    return std::max({first, second, third}) >= 8;
}

QByteArray encodeLz5(const QImage &image, bool useCopies)
{
    if (image.isNull() || image.format() != QImage::Format_Indexed8)
        return QByteArray();
    const qint64 total64 = qint64(image.width()) * image.height();
    if (total64 > INT_MAX / 2)
        return QByteArray();
    const int total = int(total64);
    QByteArray storage;
    const uchar *s = contiguousRows(image, image.width(), storage);

    std::vector<Lz5Token> tokens;
    tokens.reserve(size_t(total / 8 + 16));
    const Lz5MatchFinder finder(useCopies ? s : nullptr, useCopies ? total : 0);
    auto run = [](uchar colour, int count) {
        Lz5Token token;
        token.kind = Lz5Token::Run;
        token.shortForm = count <= kLz5MaxShortRun ? 1 : 0;
        token.value = colour;
        token.length = quint16(count);
        return token;
    };
    for (int i = 0; i < total;) {
        if (useCopies && i > 0) {
            const Lz5Token copy = finder.find(i);
            if (copy.kind == Lz5Token::Copy) {
                tokens.push_back(copy);
                i += copy.length;
                continue;
            }
        }
        const uchar colour = s[i];
        int count = 1;
        while (count < kLz5MaxShortRun && i + count < total && s[i + count] == colour)
            ++count;
        if (useCopies && count == kLz5MaxShortRun && i + count < total) {
            const Lz5Token copy = finder.find(i + count);
            if (copy.kind == Lz5Token::Copy) {
                tokens.push_back(run(colour, count));
                tokens.push_back(copy);
                i += count + copy.length;
                continue;
            }
        }
        while (count < kLz5MaxRun && i + count < total && s[i + count] == colour)
            ++count;
        tokens.push_back(run(colour, count));
        i += count;
    }

    // Short copies go in groups of four through the token list: the low byte of
    // the fourth one's distance is spread two bits at a time over the top bits
    // of the four length bytes, and the fourth writes no distance byte.
    const size_t count = tokens.size();
    std::vector<uchar> topBits(count, 0);
    std::vector<bool> carried(count, false);
    {
        std::vector<size_t> group;
        for (size_t k = 0; k < count; ++k) {
            if (tokens[k].kind != Lz5Token::Copy || !tokens[k].shortForm)
                continue;
            group.push_back(k);
            if (group.size() == 4) {
                const int bits = (tokens[group[3]].value - 1) & 0xFF;
                for (int m = 0; m < 4; ++m)
                    topBits[group[m]] = uchar((bits >> (6 - 2 * m)) & 3);
                carried[group[3]] = true;
                group.clear();
            }
        }
    }

    QByteArray out;
    out.reserve(qsizetype(count * 2 + count / 8 + 16));
    for (size_t k = 0; k < count; ++k) {
        if (k % 8 == 0) {
            uchar control = 0;
            for (size_t m = 0; m < 8 && k + m < count; ++m) {
                if (tokens[k + m].kind == Lz5Token::Copy)
                    control |= uchar(1 << m);
            }
            out.append(char(control));
        }
        const Lz5Token &token = tokens[k];
        if (token.kind == Lz5Token::Run) {
            const uchar colour = uchar(token.value & 0x1F);
            if (token.shortForm) {
                out.append(char((token.length << 5) | colour));
            } else {
                out.append(char(colour));
                out.append(char(token.length - 8));
            }
        } else if (token.shortForm) {
            out.append(char((topBits[k] << 6) | (token.length - 1)));
            if (!carried[k])
                out.append(char((token.value - 1) & 0xFF));
        } else {
            const int distance = token.value - 1;
            out.append(char((distance >> 2) & 0xC0));
            out.append(char(distance & 0xFF));
            out.append(char(token.length - 3));
        }
    }
    return out;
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
    // Suffixes compare without case: content made on Windows often names its
    // files KFM.PCX, and Linux keeps the case.
    if (QFileInfo(path).suffix().compare(QLatin1String("pcx"), Qt::CaseInsensitive) == 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QImage();
        return decodePcx(file.readAll());
    }
    QImageReader reader(path);
    return reader.read();
}

bool saveImageFile(const QString &path, const QImage &image)
{
    if (image.isNull())
        return false;
    const QString suffix = QFileInfo(path).suffix();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written;
    if (suffix.compare(QLatin1String("pcx"), Qt::CaseInsensitive) == 0) {
        written = encodePcx(image, &file);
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
