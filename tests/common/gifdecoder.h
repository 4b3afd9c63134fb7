/*
 * Walks a GIF89a byte string once from front to back and returns a GifFile holding what it found.
 * The loop in run() reads one block at a time; extension blocks fill a pending GifImage, and the
 * next image descriptor takes that over, adds its own place and table, and has lzw() unpack its
 * pixels. The readers share the position m_pos and return false on failure, so each caller stops
 * at once. The first failure's text stays in the result's error, next to whatever was read before
 * it.
 */
#ifndef GIFDECODER_H
#define GIFDECODER_H

// A small GIF reader written apart from the program's writer, so that the
// tests check the files against the format rather than against the writer's
// own idea of it. It records what the tests look at: blocks in file order,
// every image's place, delay, tables and pixels, and the width of every clear
// code the LZW data carried.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>

struct GifImage
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int delay = -1;           // from the graphic control block before it; -1 without one
    int disposal = -1;
    int transparent = -1;     // -1 when the block marks no transparent index
    bool loopBefore = false;  // a NETSCAPE looping block came right before it
    int loopCount = -1;
    QVector<QRgb> localTable; // empty without a local table
    QByteArray pixels;        // width * height indexes, row by row
    QList<int> clearWidths;   // code width at which each clear code was read
    // Widest code read, clear and end codes included; the decoder never goes above 12.
    int maxCodeWidth = 0;
};

struct GifFile
{
    QString error; // empty when the file was read to its trailer
    int width = 0;
    int height = 0;
    // The screen descriptor's flag byte as read: bit 7 announces a global table, the low three
    // bits give its size.
    int packed = 0;
    QVector<QRgb> globalTable;
    QList<GifImage> images;
    bool trailer = false;
};

class GifDecoder
{
public:
    // Returns a result even for a broken file, so check error first. An image that fails part way
    // is not in images, while those before it are.
    static GifFile decode(const QByteArray &data)
    {
        GifDecoder d(data);
        d.run();
        return d.m_file;
    }

private:
    explicit GifDecoder(const QByteArray &data) : m_data(data) {}

    bool fail(const QString &why)
    {
        // Keeps the first message, so a caller may add a broader one after a reader has failed
        // without hiding the cause. The offset is the read position; for LZW errors that is
        // already past the image's data, since lzw() collects all sub-blocks before decoding.
        if (m_file.error.isEmpty())
            m_file.error = why + QStringLiteral(" at offset %1").arg(m_pos);
        return false;
    }
    bool byte(int &out)
    {
        if (m_pos >= m_data.size())
            return fail(QStringLiteral("unexpected end"));
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        out = uchar(m_data[m_pos++]);
        return true;
    }
    bool word(int &out)
    {
        int lo, hi;
        if (!byte(lo) || !byte(hi))
            return false;
        // Low byte first: 0x2C 0x01 gives 300.
        out = lo | (hi << 8);
        return true;
    }
    bool table(int entries, QVector<QRgb> &out)
    {
        for (int i = 0; i < entries; ++i) {
            int r, g, b;
            if (!byte(r) || !byte(g) || !byte(b))
                return false;
            out.append(qRgb(r, g, b));
        }
        return true;
    }
    // Data sub-blocks up to the terminator; every count must be 1 to 255.
    bool subBlocks(QByteArray &out)
    {
        for (;;) {
            int n;
            if (!byte(n))
                return false;
            if (n == 0)
                return true;
            // Checked before mid(), which would quietly return fewer bytes than the count
            // promises.
            if (m_pos + n > m_data.size())
                return fail(QStringLiteral("sub-block past the end"));
            out.append(m_data.mid(m_pos, n));
            m_pos += n;
        }
    }

    void run()
    {
        if (!m_data.startsWith("GIF89a")) {
            fail(QStringLiteral("no GIF89a signature"));
            return;
        }
        m_pos = 6;
        int aspect, background;
        if (!word(m_file.width) || !word(m_file.height) || !byte(m_file.packed) || !byte(background)
            || !byte(aspect))
            return;
        if (m_file.packed & 0x80) {
            // The size field is an exponent: 0 gives 2 entries, 7 gives 256.
            if (!table(2 << (m_file.packed & 7), m_file.globalTable))
                return;
        }
        GifImage pending;
        for (;;) {
            int kind;
            if (!byte(kind))
                return;
            if (kind == 0x3B) {
                // Set before the check for leftover bytes, so trailer can be true while error is
                // not empty.
                m_file.trailer = true;
                if (m_pos != m_data.size())
                    fail(QStringLiteral("bytes after the trailer"));
                return;
            }
            if (kind == 0x21) {
                int label;
                if (!byte(label))
                    return;
                QByteArray body;
                if (label == 0xF9) {
                    int size, packed, delay, transparent;
                    if (!byte(size) || size != 4 || !byte(packed) || !word(delay) || !byte(transparent))
                        return (void)fail(QStringLiteral("bad graphic control block"));
                    // The four bytes were read by hand, so the terminator must come next; a body
                    // with anything in it means extra data.
                    if (!subBlocks(body) || !body.isEmpty())
                        return (void)fail(QStringLiteral("graphic control block not closed"));
                    pending.delay = delay;
                    // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: packed 0x09
                    // gives disposal 2 and a transparent index.
                    pending.disposal = (packed >> 2) & 7;
                    pending.transparent = (packed & 1) ? transparent : -1;
                } else if (label == 0xFF) {
                    if (!subBlocks(body))
                        return;
                    // subBlocks() has joined the 11-byte identifier and the 3-byte block after it,
                    // so body[11] is the sub-block's id and the loop count follows, low byte
                    // first.
                    if (body.size() == 11 + 3 && body.startsWith("NETSCAPE2.0") && body[11] == 1) {
                        pending.loopBefore = true;
                        pending.loopCount = uchar(body[12]) | (uchar(body[13]) << 8);
                    }
                } else if (!subBlocks(body)) {
                    return;
                }
                continue;
            }
            if (kind != 0x2C) {
                fail(QStringLiteral("unknown block 0x%1").arg(kind, 2, 16, QLatin1Char('0')));
                return;
            }
            GifImage image = pending;
            // Reset so that delay, transparency and loop marks apply to one image and do not leak
            // into the next.
            pending = GifImage();
            int packed;
            if (!word(image.left) || !word(image.top) || !word(image.width) || !word(image.height)
                || !byte(packed))
                return;
            if (packed & 0x40)
                return (void)fail(QStringLiteral("interlaced image"));
            if ((packed & 0x80) && !table(2 << (packed & 7), image.localTable))
                return;
            if (!lzw(image))
                return;
            m_file.images.append(image);
        }
    }

    bool lzw(GifImage &image)
    {
        int minSize;
        if (!byte(minSize))
            return false;
        if (minSize < 2 || minSize > 8)
            return fail(QStringLiteral("bad minimum code size"));
        QByteArray data;
        if (!subBlocks(data))
            return false;
        const int clear = 1 << minSize;
        const int end = clear + 1;
        int width = minSize + 1;
        int next = end + 1;
        int previous = -1;
        QVector<int> prefix(4096, -1);
        QVector<uchar> suffix(4096, 0);
        for (int i = 0; i < clear; ++i)
            suffix[i] = uchar(i);
        // Follows prefix links back to a root, whose prefix is -1, and prepends because the chain
        // runs from last pixel to first.
        auto expand = [&](int code) {
            QByteArray s;
            while (code >= 0) {
                s.prepend(char(suffix[code]));
                code = prefix[code];
            }
            return s;
        };
        qint64 bitPos = 0;
        const qint64 bits = qint64(data.size()) * 8;
        const qint64 wanted = qint64(image.width) * image.height;
        bool ended = false;
        while (!ended) {
            if (bitPos + width > bits)
                return fail(QStringLiteral("LZW data ran out before the end code"));
            int code = 0;
            for (int b = 0; b < width; ++b, ++bitPos) {
                // Codes are packed from the lowest bit up and may straddle bytes.
                if (uchar(data[int(bitPos >> 3)]) & (1 << (bitPos & 7)))
                    code |= 1 << b;
            }
            image.maxCodeWidth = qMax(image.maxCodeWidth, width);
            if (code == clear) {
                // Recorded before the width is reset, so it is the width the clear code itself was
                // read at.
                image.clearWidths.append(width);
                width = minSize + 1;
                next = end + 1;
                previous = -1;
                continue;
            }
            if (code == end) {
                ended = true;
                continue;
            }
            QByteArray entry;
            // The first code has no predecessor, so it must be a plain pixel and adds no table
            // entry.
            if (previous < 0) {
                if (code >= clear)
                    return fail(QStringLiteral("first code after a clear is not a pixel"));
                entry = expand(code);
            } else {
                // A code equal to next names the entry about to be made: the previous string plus
                // its own first pixel. With minimum size 2, codes 1, 6 give pixel 1, then 1 1.
                if (code < next && code != clear && code != end)
                    entry = expand(code);
                else if (code == next)
                    entry = expand(previous) + expand(previous).left(1);
                else
                    return fail(QStringLiteral("code %1 beyond the table (%2)").arg(code).arg(next));
                // At 4096 entries the table freezes until a clear code. The width grows once next
                // no longer fits: from 3 bits to 4 when next reaches 8.
                if (next < 4096) {
                    prefix[next] = previous;
                    suffix[next] = uchar(entry[0]);
                    ++next;
                    if (next == (1 << width) && width < 12)
                        ++width;
                }
            }
            image.pixels.append(entry);
            if (image.pixels.size() > wanted)
                return fail(QStringLiteral("more pixels than the image holds"));
            previous = code;
        }
        if (image.pixels.size() != wanted)
            return fail(QStringLiteral("%1 pixels for an image of %2").arg(image.pixels.size()).arg(wanted));
        return true;
    }

    QByteArray m_data;
    int m_pos = 0;
    GifFile m_file;
};

#endif // GIFDECODER_H
