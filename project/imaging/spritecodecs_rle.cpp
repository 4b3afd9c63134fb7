#include "imaging/spritecodecs.h"

#include "imaging/spritecodecs_p.h"

#include <cstring>

using namespace SpriteCodecs;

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
