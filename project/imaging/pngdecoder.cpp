/*
 * Turns the bytes of a PNG file into its padded pixel rows, one byte per pixel for indexed images
 * and a 32-bit QRgb otherwise. decodePngRows tries fastRows first, which walks the chunks,
 * inflates the image data in one call and undoes the row filters. A null array from it is no
 * verdict on the file: the same bytes then go through decodePng. The only state kept between calls
 * is one decompressor per thread.
 */
#include "imaging/pngdecoder.h"

#include "imaging/spritecodecs.h"

#include <QImageReader>
#include <QRgb>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <libdeflate.h>

namespace {

constexpr uchar Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Greyscale types (0 and 4) are not listed, so the header check leaves them to the toolkit.
enum ColourType : uchar { TrueColour = 2, Palette = 3, TrueColourAlpha = 6 };

struct FreeDecompressor
{
    void operator()(libdeflate_decompressor *decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One per thread: the store decodes on helper threads too, and a
// decompressor is cheap to keep but not to make for every sprite.
libdeflate_decompressor *threadDecompressor()
{
    // Made on the thread's first call and freed when the thread ends. If the allocation fails, the
    // null stays, and that thread's files all take the toolkit's way.
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

bool isCritical(const uchar *type)
{
    // Bit 0x20 is the lower-case bit of a letter: IDAT ('I', 0x49) is critical, tRNS ('t', 0x74)
    // is not.
    return (type[0] & 0x20) == 0;
}

bool typeIs(const uchar *type, const char *name)
{
    return std::memcmp(type, name, 4) == 0;
}

uchar paeth(int left, int up, int upLeft)
{
    // The prediction is left + up - upLeft, so its distance to left shortens to |up - upLeft|.
    // With left 10, up 20, upLeft 12 the distances are 8, 2 and 6, and up wins. Ties must go to
    // left, then up, or the row decodes wrongly.
    const int toLeft = std::abs(up - upLeft);
    const int toUp = std::abs(left - upLeft);
    const int toUpLeft = std::abs(left + up - 2 * upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return uchar(left);
    return toUp <= toUpLeft ? uchar(up) : uchar(upLeft);
}

// Undoes the row's filter in place; previous is the row above, unfiltered
// (zeros for the first). False for an unknown filter.
bool unfilter(uchar filter, uchar *row, const uchar *previous, size_t length, size_t bpp)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        // The first pixel has no left neighbour and stays as it is. The loop must run upwards,
        // since it adds bytes already restored.
        for (size_t i = bpp; i < length; ++i)
            row[i] = uchar(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (size_t i = 0; i < length; ++i)
            row[i] = uchar(row[i] + previous[i]);
        return true;
    case 3:
        for (size_t i = 0; i < bpp && i < length; ++i)
            row[i] = uchar(row[i] + previous[i] / 2);
        // The sum is taken as int, so 200 and 100 average to 150 instead of wrapping at 256 first.
        for (size_t i = bpp; i < length; ++i)
            row[i] = uchar(row[i] + (row[i - bpp] + previous[i]) / 2);
        return true;
    case 4:
        // With left and upLeft both zero the Paeth choice is always the byte above, so no call is
        // needed.
        for (size_t i = 0; i < bpp && i < length; ++i)
            row[i] = uchar(row[i] + previous[i]);
        for (size_t i = bpp; i < length; ++i)
            row[i] = uchar(row[i] + paeth(row[i - bpp], previous[i], previous[i - bpp]));
        return true;
    default:
        return false;
    }
}

// The rows through our own reading, or a null array when the file is not
// one it reads (the toolkit decides then).
QByteArray fastRows(const QByteArray &file)
{
    const auto *data = reinterpret_cast<const uchar *>(file.constData());
    const size_t size = size_t(file.size());
    if (size < sizeof(Signature) || std::memcmp(data, Signature, sizeof(Signature)) != 0)
        return QByteArray();

    quint32 width = 0;
    quint32 height = 0;
    uchar colourType = 0;
    int paletteEntries = 0;
    bool header = false;
    bool ended = false;
    // The packed image: one IDAT chunk is read in place, several are joined.
    const uchar *packed = nullptr;
    size_t packedSize = 0;
    QByteArray joined;
    bool idatRunOver = false;

    size_t at = sizeof(Signature);
    while (!ended) {
        // A chunk has 12 bytes besides its body: length, type and checksum. at never passes size,
        // so the subtraction cannot wrap.
        if (size - at < 12)
            return QByteArray();
        const quint32 length = qFromBigEndian<quint32>(data + at);
        if (length > 0x7FFFFFFFu || size - at - 12 < length)
            return QByteArray();
        const uchar *type = data + at + 4;
        const uchar *body = data + at + 8;
        // The checksum covers the type and the body, hence length + 4. Other chunks go unchecked,
        // as nothing is read from their bodies.
        if (isCritical(type)
            && libdeflate_crc32(0, type, size_t(length) + 4) != qFromBigEndian<quint32>(body + length))
            return QByteArray();
        const bool idat = typeIs(type, "IDAT");
        // The header must come first; a second one ends in the unknown critical chunk branch below
        // and is refused.
        if (!header) {
            if (!typeIs(type, "IHDR") || length != 13)
                return QByteArray();
            width = qFromBigEndian<quint32>(body);
            height = qFromBigEndian<quint32>(body + 4);
            colourType = body[9];
            // Larger than any sprite: the toolkit's reader has limits of
            // its own there.
            if (width == 0 || height == 0 || width > 0xFFFFu || height > 0xFFFFu || body[8] != 8
                || (colourType != TrueColour && colourType != Palette && colourType != TrueColourAlpha)
                || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return QByteArray();
            header = true;
        } else if (idat) {
            if (idatRunOver || (colourType == Palette && paletteEntries == 0))
                return QByteArray();
            // The first chunk is only pointed at, inside file; the copy into joined starts with
            // the second.
            if (!packed && joined.isNull()) {
                packed = body;
                packedSize = length;
            } else {
                if (joined.isNull())
                    joined = QByteArray(reinterpret_cast<const char *>(packed), qsizetype(packedSize));
                joined.append(reinterpret_cast<const char *>(body), qsizetype(length));
            }
        } else if (typeIs(type, "PLTE")) {
            // A palette must come once, before the image data, in whole triples: 48 bytes make 16
            // entries. A true-colour file may carry one too; it is then ignored.
            if (paletteEntries != 0 || packed || length == 0 || length % 3 != 0 || length > 3 * 256)
                return QByteArray();
            paletteEntries = int(length / 3);
        } else if (typeIs(type, "tRNS")) {
            // Only an indexed image keeps its format with transparency,
            // which then changes its colours, not its pixels.
            if (colourType != Palette || paletteEntries == 0 || packed)
                return QByteArray();
        } else if (typeIs(type, "IEND")) {
            ended = true;
        } else if (isCritical(type)) {
            return QByteArray();
        }
        if (!idat && (packed || !joined.isNull()))
            idatRunOver = true;
        at += size_t(length) + 12;
    }
    if (!packed)
        return QByteArray();
    if (!joined.isNull()) {
        packed = reinterpret_cast<const uchar *>(joined.constData());
        packedSize = size_t(joined.size());
    }

    // At eight bits a sample this is also the distance in bytes to the left neighbour that
    // unfilter needs.
    const size_t channels = colourType == Palette ? 1 : colourType == TrueColour ? 3 : 4;
    const size_t rowLength = size_t(width) * channels;
    // The toolkit's image: one byte per pixel for indexed, four otherwise,
    // rows padded to four bytes.
    const size_t outBytes = colourType == Palette ? 1 : 4;
    // An indexed row 5 pixels wide takes 8 bytes, 3 of them padding; four-byte pixels never need
    // any.
    const quint64 stride = (quint64(width) * outBytes + 3) / 4 * 4;
    // The limit is in megabytes. At 0, every image exceeds it and goes to the toolkit.
    const quint64 total = stride * height;
    // Larger images are the toolkit's to refuse or read.
    const quint64 limit = quint64(qMax(0, QImageReader::allocationLimit())) << 20;
    if (total > limit || total > quint64(0x7FFFFFFF) || (quint64(rowLength) + 1) * height > quint64(0x7FFFFFFF))
        return QByteArray();
    libdeflate_decompressor *decompressor = threadDecompressor();
    if (!decompressor)
        return QByteArray();

    // Each row has its filter byte in front.
    const size_t rawSize = (rowLength + 1) * height;
    // Deflate packs at most 1032 to 1: a file that claims more is damaged,
    // and the toolkit says how.
    if (rawSize / 1032 > packedSize + 16)
        return QByteArray();
    std::unique_ptr<uchar[]> raw(new uchar[rawSize]);
    // With no place given for the actual size, libdeflate succeeds only when the output fills
    // rawSize exactly, so no uninitialised byte of raw is read below.
    if (libdeflate_zlib_decompress(decompressor, packed, packedSize, raw.get(), rawSize, nullptr)
        != LIBDEFLATE_SUCCESS)
        return QByteArray();

    QByteArray rows(qsizetype(total), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(rows.data());
    std::unique_ptr<uchar[]> zeros(new uchar[rowLength]());
    const uchar *previous = zeros.get();
    for (quint32 y = 0; y < height; ++y) {
        uchar *row = raw.get() + size_t(y) * (rowLength + 1);
        if (!unfilter(row[0], row + 1, previous, rowLength, channels))
            return QByteArray();
        const uchar *samples = row + 1;
        uchar *line = out + size_t(y) * stride;
        if (colourType == Palette) {
            // With 256 entries every byte is a valid index and the scan is skipped; with 16, a
            // sample of 16 refuses the file.
            for (size_t x = 0; paletteEntries < 256 && x < rowLength; ++x) {
                if (samples[x] >= paletteEntries)
                    return QByteArray();
            }
            std::memcpy(line, samples, rowLength);
        } else if (colourType == TrueColour) {
            for (quint32 x = 0; x < width; ++x, samples += 3, line += 4) {
                const QRgb pixel = qRgb(samples[0], samples[1], samples[2]);
                std::memcpy(line, &pixel, 4);
            }
        } else {
            for (quint32 x = 0; x < width; ++x, samples += 4, line += 4) {
                const QRgb pixel = qRgba(samples[0], samples[1], samples[2], samples[3]);
                std::memcpy(line, &pixel, 4);
            }
        }
        // The next row's filter refers to the unfiltered samples in raw, not to the converted
        // pixels in rows.
        previous = row + 1;
        const size_t used = size_t(width) * outBytes;
        // rows starts uninitialised, so the padding is cleared here. It is located from out again
        // because the colour loops have moved line.
        if (used < stride)
            std::memset(out + size_t(y) * stride + used, 0, size_t(stride - used));
    }
    return rows;
}

} // namespace

QByteArray decodePngRows(const QByteArray &file)
{
    const QByteArray rows = fastRows(file);
    if (!rows.isNull())
        return rows;
    // Callers are not told which way was taken, so the layout fastRows builds has to match the
    // toolkit image's rows.
    return imagePixelRows(decodePng(file));
}
