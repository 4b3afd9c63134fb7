/*
 * Converts between PCX files and Qt images or raw pixel rows. Both decoders take the same path:
 * the header is checked and turned into a layout, the layout sizes the output, the run-length
 * packets are unpacked into it line by line, and the colour table is looked for last, because its
 * presence depends on whether bytes remain after the pixels. The encoder goes the other way,
 * writing header, packets and, for indexed images, a colour table into a device. Another function
 * walks the packets without storing anything, to find where the image data stops, and has to count
 * them exactly as the decoder does.
 */
#include "imaging/spritecodecs.h"

#include "imaging/spritecodecs_p.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cstring>

using namespace SpriteCodecs;

namespace {

// Writes the low byte first whatever byte order the stream is set to, since raw bytes bypass that
// setting: 0x0140 goes out as 0x40, 0x01.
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

// Takes the header as one 128-byte block and picks the fields out by offset. Nothing is validated
// here; pcxLayout does that separately on the decoding path.
QDataStream &pcxReadHeader(QDataStream &stream, PcxHeader &header)
{
    // Zeroed first, so that fields a short read does not reach come out as 0 rather than as stray
    // memory.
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

// The fields must go out in the order of the offsets that pcxReadHeader uses, as nothing but their
// sequence places them.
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
    // Computed from the header's corners, so width and height can be zero or negative until
    // newImage or newRows has judged them.
    int width = 0;
    int height = 0;
    int planes = 0;
    // Length of one plane's line in the file; it may be longer or shorter than width.
    int bytesPerLine = 0;
    bool eightBit = false; // exactly 8 bits per pixel: the only kind with a colour table
    qint64 payload = 0;    // bytes the image data has to produce
    qint64 producible = 0; // the most the data can produce
};

// Fills layout from the first 128 bytes and gives false for a header the decoders cannot handle.
// On false the layout may be partly filled and must not be used.
bool pcxLayout(const QByteArray &data, PcxLayout &layout)
{
    uchar raw[128] = {};
    // Data shorter than a header is padded with zeros, which spares every later offset a bounds
    // check. If the plane count or line length is cut off it reads as 0 and the header is refused.
    std::memcpy(raw, data.constData(), size_t(std::min<qsizetype>(data.size(), 128)));
    if (raw[0] != 10 || raw[1] != 5)
        return false;
    const int bitsPerPlane = raw[3];
    const int planes = raw[65];
    // The planes must agree with the image they make: one plane of 5 or 8 bits,
    // or three or four planes of 8 bits (red, green, blue, alpha).
    const int bits = bitsPerPlane * planes;
    // The product alone is not enough: eight planes of 1 bit also make 8, but are refused here
    // because planes must be 1.
    if ((bits == 5 || bits == 8) && planes == 1)
        layout.format = QImage::Format_Indexed8;
    else if (bits == 24 && bitsPerPlane == 8)
        layout.format = QImage::Format_RGB32;
    else if (bits == 32 && bitsPerPlane == 8)
        layout.format = QImage::Format_ARGB32;
    else
        return false;
    layout.eightBit = bits == 8;
    // The corners are inclusive, hence the 1: xMin 0 and xMax 319 give 320. They are widened to
    // int first, so reversed corners give a value below 1 instead of wrapping.
    layout.width = int(takeLittleEndian16(raw + 8)) - int(takeLittleEndian16(raw + 4)) + 1;
    layout.height = int(takeLittleEndian16(raw + 10)) - int(takeLittleEndian16(raw + 6)) + 1;
    layout.planes = planes;
    layout.bytesPerLine = takeLittleEndian16(raw + 66);
    if (layout.bytesPerLine == 0)
        return false;
    // Counts the bytes as stored, padding included: 322 bytes per line, 3 planes and 200 rows make
    // 193200. A negative height counts as none.
    layout.payload = qint64(layout.bytesPerLine) * planes * std::max(layout.height, 0);
    // Everything after the header is counted, a colour table included, so this is an upper bound.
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
    // With fewer than 128 bytes bodySize is 0 and the reader starts at its end, so no header byte
    // is taken for a packet.
    ByteReader in(begin + (data.size() - bodySize), begin + data.size());
    // Holds one line of all planes, one plane after another; the pixels can only be put together
    // once the last plane is in.
    std::vector<uchar> line(static_cast<size_t>(lineBytes));
    // Padding beyond the width is decoded but not copied; when the file's lines are shorter than
    // the width, the columns to the right get no data.
    const int columns = std::min(width, bytesPerLine);
    const qsizetype written = qsizetype(columns) * (planes == 1 ? 1 : 4);
    // The run lives outside the row loop because it may cross plane and line ends. With lineBytes
    // 4, a run of 6 gives four bytes to one line and two to the next.
    int runLeft = 0;
    uchar runValue = 0;
    for (int y = 0; y < height; ++y) {
        qint64 filled = 0;
        while (filled < lineBytes) {
            if (runLeft == 0) {
                if (in.atEnd()) {
                    // Missing bytes read as 0 up to the end of the image.
                    in.next();
                    // Long enough that the reader is rarely asked again; should it run out, this
                    // branch is simply taken once more. The next() call above matters only for
                    // marking the overrun, which makes the result false.
                    runLeft = INT_MAX;
                    runValue = 0;
                } else {
                    const uchar c = in.next();
                    if (c >= 0xC0) {
                        // The low six bits are the count: 0xC5 0x20 stands for five bytes of 0x20.
                        // A count of 0 is possible with 0xC0; its value byte is still consumed,
                        // and the loop goes on to the next packet.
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
        // Clears the columns without data and the row's fill bytes; for RGB32 this does nothing
        // and they stay opaque black.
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
    // Without trailing bytes the last 768 would be pixel packets, not colours.
    if (!layout.eightBit || !trailing || data.size() < 768)
        return QList<QRgb>();
    const uchar *palette = reinterpret_cast<const uchar *>(data.constData()) + data.size() - 768;
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = qRgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    return colours;
}

} // namespace

// Gives the offset just past the last byte the image data uses, or -1 for a refused header, in
// which case *bitsPerPixel is left untouched.
qint64 pcxImageDataEnd(const QByteArray &data, int *bitsPerPixel)
{
    PcxLayout layout;
    if (!pcxLayout(data, layout))
        return -1;
    // data.at(3) is in range: an accepted header has a nonzero plane count at offset 65, so the
    // data is longer than that.
    if (bitsPerPixel)
        *bitsPerPixel = quint8(data.at(3)) * layout.planes;
    // The decoder's walk through the packets, without writing: it stops as
    // soon as the image is complete, even inside a run.
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    const qint64 size = data.size();
    qint64 pos = 128;
    qint64 left = layout.payload;
    // With a payload of 5, the bytes 0xC3 0x07 0x01 0x02 bring left from 5 to 2, 1 and 0, and pos
    // ends at 132.
    while (left > 0 && pos < size) {
        const uchar c = p[pos++];
        if (c >= 0xC0) {
            ++pos; // the run's value
            left -= c & 0x3F;
        } else {
            --left;
        }
    }
    // pos can lie past the end when the header is cut short or a final run lacks its value.
    return std::min(pos, size);
}

QImage decodePcx(const QByteArray &data, bool *complete)
{
    // Set first, so that each early return reports an incomplete image.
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

// Unlike decodePcx, this does not report whether the data was cut short; missing bytes are simply
// decoded as 0. info keeps its default values unless rows were produced.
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
    // The width itself is stored as the line length and must fit 16 bits, while of the height only
    // height - 1 is stored, so 0x10000 rows still fit.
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
                // A run is limited by the six count bits, 63, and by what is left of the line.
                const int most = std::min(63, width - x);
                int count = 1;
                while (count < most && samples[x + count] == value)
                    ++count;
                // A lone value from 0xC0 up would read as a run header, so it is written as a run
                // of one: 0xF0 becomes 0xC1 0xF0, while 0x07 stays one byte.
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
        // Always writes 256 entries, filling a short table with black, because pcxColorTable finds
        // the table by counting 768 bytes back from the end.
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
