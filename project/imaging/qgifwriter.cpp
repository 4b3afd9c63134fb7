#include "imaging/qgifwriter.h"

#include <QDataStream>

namespace {

QVector<QRgb> toColorTable(const QVector<QRGB> &table)
{
    QVector<QRgb> out;
    out.reserve(table.size());
    for (const QRGB &c : table)
        out.append(qRgb(c.red, c.green, c.blue));
    return out;
}

} // namespace

QGifWriter::QGifWriter(quint16 width, quint16 height) : m_width(width), m_height(height)
{
}

QGifWriter::~QGifWriter()
{
    qDeleteAll(frames);
}

void QGifWriter::setPalette(QVector<QRGB> &table, const QRGBPal &colours)
{
    table.reserve(table.size() + QRGBPal::Size);
    for (const QRGBA &c : colours)
        table.append(c.toRGB());
}

bool QGifWriter::write(QDataStream &stream)
{
    m_stream = &stream;
    stream.setByteOrder(QDataStream::LittleEndian);

    stream.writeRawData("GIF89a", 6);
    stream << m_width << m_height;
    // Global table flag, 8 bits of colour resolution, a table of 256 entries;
    // without the flag the size bits are ignored.
    stream << quint8(globalColorTable.isEmpty() ? 0x77 : 0xF7) << quint8(0) << quint8(0);
    if (!globalColorTable.isEmpty())
        writeColorTable(globalColorTable);

    for (const QGifFrame *frame : std::as_const(frames)) {
        if (frame->loop) {
            stream << quint8(0x21) << quint8(0xFF) << quint8(11);
            stream.writeRawData("NETSCAPE2.0", 11);
            // Sub-block: id 1, loop count 0 (endless).
            stream << quint8(3) << quint8(1) << quint16(0) << quint8(0);
        }
        // Graphic control: dispose to background, index 0 transparent.
        stream << quint8(0x21) << quint8(0xF9) << quint8(4) << quint8(0x09) << frame->delay << quint8(0)
               << quint8(0);

        const QVector<QRGB> &table = frame->colorTable.isEmpty() ? globalColorTable : frame->colorTable;
        QImage image = frame->image;
        if (image.format() != QImage::Format_Indexed8 && !image.isNull()) {
            image = table.isEmpty() ? image.convertToFormat(QImage::Format_Indexed8)
                                    : image.convertToFormat(QImage::Format_Indexed8, toColorTable(table));
        }
        // A GIF image cannot be larger than 65535 pixels either way; the
        // part that fits is written.
        const quint16 w = quint16(qMin(image.width(), 0xFFFF));
        const quint16 h = quint16(qMin(image.height(), 0xFFFF));
        stream << quint8(0x2C) << frame->left << frame->top << w << h
               << quint8(frame->colorTable.isEmpty() ? 0 : 0x87);
        if (!frame->colorTable.isEmpty())
            writeColorTable(frame->colorTable);
        writeImageData(image.copy(0, 0, w, h));
    }
    stream << quint8(0x3B);
    m_stream = nullptr;
    return stream.status() == QDataStream::Ok;
}

void QGifWriter::writeColorTable(const QVector<QRGB> &table)
{
    // Always 256 entries: tables shorter than that are padded with black and
    // longer ones cut.
    uchar bytes[768] = {};
    const int n = qMin<int>(int(table.size()), 256);
    for (int i = 0; i < n; ++i) {
        bytes[3 * i] = table[i].red;
        bytes[3 * i + 1] = table[i].green;
        bytes[3 * i + 2] = table[i].blue;
    }
    m_stream->writeRawData(reinterpret_cast<const char *>(bytes), sizeof(bytes));
}

void QGifWriter::writeImageData(const QImage &image)
{
    *m_stream << quint8(8);
    m_codeBits = InitialBits;
    m_maxCode = (1 << InitialBits) - 1;
    m_nextCode = EndCode + 1;
    m_blockCount = 0;
    m_accumulator = 0;
    m_accumulatedBits = 0;
    m_noPixel = true;
    m_prefix = 0;
    m_codes.fill(0);
    output(ClearCode);

    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < w; ++x)
            compress(row[x]);
    }
    flush();
}

void QGifWriter::compress(uchar pixel)
{
    if (m_noPixel) {
        m_prefix = pixel;
        m_noPixel = false;
        return;
    }
    int i = (int(pixel) << 4) + m_prefix;
    if (i >= HashSize)
        i -= HashSize;
    const quint32 key = (quint32(m_prefix) << 8) + pixel;
    if (m_codes[i] != 0) {
        if (m_keys[i] == key) {
            m_prefix = m_codes[i];
            return;
        }
        // Secondary probe: step back by a distance that depends on the slot.
        const int step = i == 0 ? 1 : HashSize - i;
        for (;;) {
            i -= step;
            if (i < 0)
                i += HashSize;
            if (m_codes[i] == 0)
                break;
            if (m_keys[i] == key) {
                m_prefix = m_codes[i];
                return;
            }
        }
    }
    output(m_prefix);
    if (m_nextCode < MaxCodes) {
        m_codes[i] = m_nextCode++;
        m_keys[i] = key;
    } else {
        clearBlock();
    }
    m_prefix = pixel;
}

void QGifWriter::output(quint16 code)
{
    m_accumulator |= quint32(code) << m_accumulatedBits;
    m_accumulatedBits += m_codeBits;
    while (m_accumulatedBits >= 8) {
        m_block[1 + m_blockCount++] = uchar(m_accumulator & 0xFF);
        m_accumulator >>= 8;
        m_accumulatedBits -= 8;
        if (m_blockCount == 255)
            writeBlock();
    }
    // The decoder widens its codes once the table passes the largest code of
    // the current width; 12 bits is the most GIF allows, and at 4096 codes the
    // table is cleared before a wider code could be needed.
    if (m_nextCode > m_maxCode) {
        ++m_codeBits;
        m_maxCode = m_codeBits == 12 ? MaxCodes : (1 << m_codeBits) - 1;
    }
}

void QGifWriter::clearBlock()
{
    m_codes.fill(0);
    m_nextCode = EndCode + 1;
    output(ClearCode);
    m_codeBits = InitialBits;
    m_maxCode = (1 << InitialBits) - 1;
}

void QGifWriter::flush()
{
    if (!m_noPixel)
        output(m_prefix);
    output(EndCode);
    if (m_accumulatedBits > 0) {
        m_block[1 + m_blockCount++] = uchar(m_accumulator & 0xFF);
        m_accumulator = 0;
        m_accumulatedBits = 0;
        if (m_blockCount == 255)
            writeBlock();
    }
    if (m_blockCount > 0)
        writeBlock();
    *m_stream << quint8(0);
}

void QGifWriter::writeBlock()
{
    m_block[0] = uchar(m_blockCount);
    m_stream->writeRawData(reinterpret_cast<const char *>(m_block), m_blockCount + 1);
    m_blockCount = 0;
}
