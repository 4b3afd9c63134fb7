#include "imaging/pngencoder.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <libdeflate.h>

namespace {

constexpr uchar Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int ChunkOverhead = 12; // length, type, CRC
constexpr int HeaderBytes = 13;
constexpr int PaletteEntries = 256;

enum ColourType : uchar { TrueColour = 2, Palette = 3, TrueColourAlpha = 6 };
enum Filter : uchar { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

void putU32(uchar *at, quint32 value)
{
    at[0] = uchar(value >> 24);
    at[1] = uchar(value >> 16);
    at[2] = uchar(value >> 8);
    at[3] = uchar(value);
}

// Writes one chunk whose data is already in place after its length and type
// fields at `at`; returns the position after it.
uchar *finishChunk(uchar *at, const char *type, quint32 length)
{
    putU32(at, length);
    std::memcpy(at + 4, type, 4);
    putU32(at + 8 + length, libdeflate_crc32(0, at + 4, size_t(length) + 4));
    return at + ChunkOverhead + length;
}

uchar paethPredictor(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return uchar(left);
    return toUp <= toUpLeft ? uchar(up) : uchar(upLeft);
}

// Filters one row of `length` bytes with `bpp` bytes per pixel into `out`
// (without the filter byte); `previous` is the row above (zeros for the first).
void filterRow(Filter filter, const uchar *row, const uchar *previous, int length, int bpp, uchar *out)
{
    switch (filter) {
    case None:
        std::memcpy(out, row, size_t(length));
        break;
    case Sub:
        for (int i = 0; i < length; ++i)
            out[i] = uchar(row[i] - (i >= bpp ? row[i - bpp] : 0));
        break;
    case Up:
        for (int i = 0; i < length; ++i)
            out[i] = uchar(row[i] - previous[i]);
        break;
    case Average:
        for (int i = 0; i < length; ++i)
            out[i] = uchar(row[i] - ((i >= bpp ? row[i - bpp] : 0) + previous[i]) / 2);
        break;
    case Paeth:
        for (int i = 0; i < length; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int upLeft = i >= bpp ? previous[i - bpp] : 0;
            out[i] = uchar(row[i] - paethPredictor(left, previous[i], upLeft));
        }
        break;
    }
}

// The usual measure of how well a filtered row will pack: the sum of its
// bytes taken as signed differences.
quint64 filteredCost(const uchar *bytes, int length)
{
    quint64 sum = 0;
    for (int i = 0; i < length; ++i)
        sum += uint(std::abs(int(qint8(bytes[i]))));
    return sum;
}

struct FreeCompressor
{
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};

} // namespace

// The compressor of this thread at a level, kept for the thread's next
// encoders: making one costs more than packing a small sprite (more than
// half a megabyte of match tables to allocate and map). Null when the
// library cannot make one.
libdeflate_compressor *threadCompressor(int level)
{
    thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> compressors[PngEncoder::MaxLevel + 1];
    std::unique_ptr<libdeflate_compressor, FreeCompressor> &compressor = compressors[level];
    if (!compressor)
        compressor.reset(libdeflate_alloc_compressor(level));
    return compressor.get();
}

struct PngEncoder::State
{
    int level = PngEncoder::DefaultLevel;
    std::vector<uchar> raw;    // filter bytes and rows, what is packed
    std::vector<uchar> packed; // the zlib stream
    // Rows of a true-colour image as PNG samples, and the filter candidates.
    std::vector<uchar> row, previous, candidate, best;
};

PngEncoder::PngEncoder(int level) : m_state(std::make_unique<State>())
{
    m_state->level = std::clamp(level, 1, MaxLevel);
}

int PngEncoder::level() const
{
    return m_state->level;
}

PngEncoder::~PngEncoder() = default;

QByteArray PngEncoder::encode(const QImage &input)
{
    State &s = *m_state;
    if (input.isNull())
        return QByteArray();
    QImage image = input;
    if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            return QByteArray();
    }
    const int width = image.width();
    const int height = image.height();
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const bool alpha = image.format() == QImage::Format_ARGB32;
    const int bpp = indexed ? 1 : alpha ? 4 : 3;
    const qint64 rowBytes = qint64(width) * bpp;
    const qint64 rawBytes = (rowBytes + 1) * height;
    // One IDAT chunk holds at most 2^31 - 1 bytes, and what deflate packs
    // can come out slightly larger than it went in.
    if (rawBytes > std::numeric_limits<int>::max() / 2)
        return QByteArray();

    s.raw.resize(size_t(rawBytes));
    uchar *out = s.raw.data();
    if (indexed) {
        for (int y = 0; y < height; ++y) {
            *out++ = None;
            std::memcpy(out, image.constScanLine(y), size_t(width));
            out += width;
        }
    } else {
        const size_t length = size_t(rowBytes);
        s.row.resize(length);
        s.previous.assign(length, 0);
        s.candidate.resize(length);
        s.best.resize(length);
        for (int y = 0; y < height; ++y) {
            const QRgb *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            uchar *sample = s.row.data();
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = pixels[x];
                *sample++ = uchar(qRed(pixel));
                *sample++ = uchar(qGreen(pixel));
                *sample++ = uchar(qBlue(pixel));
                if (alpha)
                    *sample++ = uchar(qAlpha(pixel));
            }
            Filter chosen = None;
            std::memcpy(s.best.data(), s.row.data(), length);
            quint64 lowest = filteredCost(s.best.data(), width * bpp);
            for (Filter filter : {Sub, Up, Average, Paeth}) {
                filterRow(filter, s.row.data(), s.previous.data(), width * bpp, bpp, s.candidate.data());
                const quint64 cost = filteredCost(s.candidate.data(), width * bpp);
                if (cost < lowest) {
                    lowest = cost;
                    chosen = filter;
                    s.best.swap(s.candidate);
                }
            }
            *out++ = chosen;
            std::memcpy(out, s.best.data(), length);
            out += length;
            s.row.swap(s.previous);
        }
    }

    // The thread's own, whichever thread this encoder runs on.
    libdeflate_compressor *compressor = threadCompressor(s.level);
    if (!compressor)
        return QByteArray();
    s.packed.resize(libdeflate_zlib_compress_bound(compressor, s.raw.size()));
    const size_t packedBytes =
        libdeflate_zlib_compress(compressor, s.raw.data(), s.raw.size(), s.packed.data(), s.packed.size());
    // The bound is never too small, so no bytes means the library failed.
    if (packedBytes == 0)
        return QByteArray();
    const quint32 idat = quint32(packedBytes);

    const qint64 total = qint64(sizeof(Signature)) + ChunkOverhead + HeaderBytes +
                         (indexed ? ChunkOverhead + 3 * PaletteEntries : 0) + ChunkOverhead + idat + ChunkOverhead;
    QByteArray file(total, Qt::Uninitialized);
    uchar *at = reinterpret_cast<uchar *>(file.data());
    std::memcpy(at, Signature, sizeof(Signature));
    at += sizeof(Signature);

    uchar *data = at + 8;
    putU32(data, quint32(width));
    putU32(data + 4, quint32(height));
    data[8] = 8; // bits per sample
    data[9] = indexed ? Palette : alpha ? TrueColourAlpha : TrueColour;
    data[10] = 0; // deflate
    data[11] = 0; // adaptive filtering
    data[12] = 0; // not interlaced
    at = finishChunk(at, "IHDR", HeaderBytes);

    if (indexed) {
        // Opaque black throughout: the archive's palettes hold the colours.
        std::memset(at + 8, 0, 3 * PaletteEntries);
        at = finishChunk(at, "PLTE", 3 * PaletteEntries);
    }

    std::memcpy(at + 8, s.packed.data(), idat);
    at = finishChunk(at, "IDAT", idat);
    finishChunk(at, "IEND", 0);
    return file;
}

QList<QByteArray> encodePngImages(const QList<QImage> &images, int level)
{
    qint64 bytes = 0;
    for (const QImage &image : images)
        bytes += image.sizeInBytes();
    return encodePngImages(images.size(), bytes, [&images](qsizetype i) { return images.at(i); }, level);
}

QList<QByteArray> encodePngImages(qsizetype count, qint64 bytes, const std::function<QImage(qsizetype)> &imageAt,
                                  int level)
{
    QList<QByteArray> results(count);
    // Each worker writes only the results of the images it took.
    QByteArray *out = results.data();
    std::atomic<qsizetype> next{0};
    const auto work = [count, &imageAt, out, &next, level] {
        PngEncoder encoder(level);
        for (qsizetype i = next++; i < count; i = next++)
            out[i] = encoder.encode(imageAt(i));
    };
    // Waking another thread costs about as much as packing this many bytes.
    constexpr qint64 BytesPerHelper = qint64(32) << 10;
    QThreadPool *pool = QThreadPool::globalInstance();
    const qint64 wanted = qMin(qMin(bytes / BytesPerHelper, qint64(count) - 1), qint64(pool->maxThreadCount()));
    QSemaphore finished;
    int helpers = 0;
    while (helpers < wanted && pool->tryStart([&work, &finished] {
        work();
        finished.release();
    }))
        ++helpers;
    work();
    finished.acquire(helpers);
    return results;
}
