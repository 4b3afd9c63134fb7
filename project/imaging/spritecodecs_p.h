#ifndef SPRITECODECS_P_H
#define SPRITECODECS_P_H

// What the source files of the sprite codecs share: reading untrusted bytes,
// writing decoded rows, and sizing a decoder's output.

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace SpriteCodecs {

// Most pixel bytes one input byte can produce: an RLE8 or PCX run of 63 takes
// two bytes; an RLE5 run of 256 takes two; an LZ5 run of 263 takes two.
constexpr qint64 kRle8Expansion = 32;
constexpr qint64 kPcxExpansion = 32;
constexpr qint64 kRle5Expansion = 128;
constexpr qint64 kLz5Expansion = 132;

// Sets *flag to value unless flag is null.
void setFlag(bool *flag, bool value);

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

Canvas canvasOf(QImage &image);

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

// The most pixel bytes data of dataSize bytes can produce, expansion being
// the most one input byte can produce.
qint64 producibleFrom(qint64 dataSize, qint64 expansion);

// An image for a decoder (see Canvas for what it holds), or a null image when
// the size cannot be right: payload is the number of bytes the data has to
// produce, producible the most that data of its length can produce. Sizes the
// data cannot fill are allowed only up to a margin, so that a few bytes never
// claim gigabytes.
QImage newImage(int width, int height, QImage::Format format, qint64 payload, qint64 producible);

// Pixel rows for a decoder, laid out as the image of that size and format
// would lay them out, and the canvas over them; empty when newImage would
// refuse the size.
QByteArray newRows(int width, int height, QImage::Format format, qint64 payload, qint64 producible,
                   Canvas &canvas);

// A decoder that writes into a canvas, giving whether its data reached every pixel.
using CanvasDecoder = bool (*)(const Canvas &canvas, const QByteArray &data);

// The decoder's image, sized as newImage allows (expansion: the most pixel
// bytes one input byte can produce); complete, when not null, says whether the
// data reached every pixel.
QImage decodeToImage(CanvasDecoder decode, int width, int height, QImage::Format format, qint64 payload,
                     qint64 expansion, const QByteArray &data, bool *complete);

// The same as pixel rows.
QByteArray decodeToRows(CanvasDecoder decode, int width, int height, QImage::Format format, qint64 payload,
                        qint64 expansion, const QByteArray &data);

// The pixel rows of an image as one stream of rowLength bytes per row; rows are
// copied only when the image pads them (into storage).
const uchar *contiguousRows(const QImage &image, qint64 rowLength, QByteArray &storage);

} // namespace SpriteCodecs

#endif // SPRITECODECS_P_H
