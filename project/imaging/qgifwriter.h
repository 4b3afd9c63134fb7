#ifndef QGIFWRITER_H
#define QGIFWRITER_H

#include "imaging/qrgba.h"

#include <QImage>
#include <QList>
#include <QVector>

#include <array>

class QDataStream;

// One image of an animated GIF: an 8-bit indexed image placed on the canvas,
// shown for its delay. Index 0 is the transparent colour, as in the engine's
// sprites.
struct QGifFrame
{
    // Colours of a local table; empty when the writer's global table serves.
    QVector<QRGB> colorTable;
    QImage image;
    quint16 left = 0;
    quint16 top = 0;
    // Hundredths of a second.
    quint16 delay = 0;
    // Writes the endless-looping block before this image.
    bool loop = false;
};

// A GIF89a writer with its own LZW compressor. Fill the frames (the writer
// owns them) and the global table, then write().
class QGifWriter
{
public:
    QGifWriter(quint16 width, quint16 height);
    ~QGifWriter();

    QGifWriter(const QGifWriter &) = delete;
    QGifWriter &operator=(const QGifWriter &) = delete;

    // Owned; deleted with the writer.
    QList<QGifFrame *> frames;
    // Empty when every frame carries its own table.
    QVector<QRGB> globalColorTable;

    quint16 width() const { return m_width; }
    quint16 height() const { return m_height; }

    // Appends the 256 colours (alpha dropped) to a frame's or the global table.
    static void setPalette(QVector<QRGB> &table, const QRGBPal &colours);

    // Writes the whole file (little-endian, whatever the stream's byte order
    // was). A frame whose image is not 8-bit indexed is mapped onto its table
    // first. False when the stream reports an error.
    bool write(QDataStream &stream);

private:
    void writeColorTable(const QVector<QRGB> &table);
    void writeImageData(const QImage &image);
    void compress(uchar pixel);
    void output(quint16 code);
    void clearBlock();
    void flush();
    void writeBlock();

    enum : int {
        HashSize = 5003,
        InitialBits = 9,
        MaxCodes = 4096,
        ClearCode = 256,
        EndCode = 257
    };

    quint16 m_width;
    quint16 m_height;
    QDataStream *m_stream = nullptr;

    int m_codeBits = InitialBits;
    int m_maxCode = (1 << InitialBits) - 1;
    quint32 m_accumulator = 0;
    int m_accumulatedBits = 0;
    quint16 m_prefix = 0;
    bool m_noPixel = true;
    quint16 m_nextCode = EndCode + 1;
    // Code assigned to each hashed (prefix, pixel) pair; 0 marks a free slot
    // (assigned codes start at 258).
    std::array<quint16, HashSize> m_codes{};
    std::array<quint32, HashSize> m_keys{};
    int m_blockCount = 0;
    // Count byte, then up to 255 data bytes.
    uchar m_block[256] = {};
};

#endif // QGIFWRITER_H
