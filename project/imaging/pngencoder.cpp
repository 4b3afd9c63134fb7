#include "imaging/pngencoder.h"

#include <QSemaphore>
#include <QtAlgorithms>
#include <QtEndian>
#include <QThreadPool>

#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <zlib.h>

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
    const uLong crc = crc32(crc32(0, Z_NULL, 0), at + 4, uInt(length + 4));
    putU32(at + 8 + length, quint32(crc));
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

// ---- deflate ---------------------------------------------------------------
//
// The packing of the rows: zlib's fastest useful scheme for sprites, repeats of
// the previous pixel (runs) coded with Huffman codes made for each image, done
// here without zlib's set-up for every image (clearing its 64 KB match tables,
// its block machinery), which cost more than the packing of a small sprite.

constexpr int LiteralCodes = 286; // literals, end of block, lengths
constexpr int FixedLiteralCodes = 288; // the fixed code counts two unused ones
constexpr int DistanceCodes = 30;
constexpr int LengthCodes = 19; // the code of the code lengths
constexpr int EndOfBlock = 256;
constexpr int MaxCodeBits = 15;
constexpr int MaxLengthCodeBits = 7;
constexpr int MinMatch = 3;
constexpr int MaxMatch = 258;
// Tokens of one block; a large image is written in several blocks.
constexpr size_t BlockTokens = size_t(1) << 17;

constexpr quint8 LengthOrder[LengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr quint16 LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr quint8 LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The length code (0 to 28, literal code minus 257) of each match length.
struct LengthTable
{
    quint8 code[MaxMatch + 1] = {};
    LengthTable()
    {
        for (int c = 0; c < 29; ++c) {
            const int last = c == 28 ? MaxMatch : LengthBase[c] + (1 << LengthExtra[c]) - 1;
            for (int length = LengthBase[c]; length <= last && length <= MaxMatch; ++length)
                code[length] = quint8(c);
        }
        code[MaxMatch] = 28; // 258 has a code of its own
    }
};
const LengthTable Lengths;

int distanceCode(int distance)
{
    const int x = distance - 1;
    if (x < 4)
        return x;
    int bits = 31;
    while (!(x >> bits))
        --bits;
    return 2 * bits + ((x >> (bits - 1)) & 1);
}

int distanceExtra(int code)
{
    return code < 4 ? 0 : code / 2 - 1;
}

int distanceBase(int code)
{
    return code < 4 ? code + 1 : ((2 | (code & 1)) << (code / 2 - 1)) + 1;
}

// Code lengths of a Huffman code for the counts, none above limit; symbols
// with count 0 get length 0. At least two symbols get a code, as decoders
// expect of a complete code.
void huffmanLengths(const quint32 *counts, int symbols, int limit, quint8 *lengths)
{
    constexpr int MostSymbols = 288;
    quint32 weights[MostSymbols];
    std::copy(counts, counts + symbols, weights);
    int used = 0;
    for (int i = 0; i < symbols; ++i)
        used += weights[i] != 0;
    for (int i = 0; used < 2 && i < symbols; ++i) {
        if (weights[i] == 0) {
            weights[i] = 1;
            ++used;
        }
    }
    int leaves[MostSymbols];
    quint64 weight[2 * MostSymbols];
    int parent[2 * MostSymbols];
    int depth[2 * MostSymbols];
    for (;;) {
        // Sorted by weight, then symbol, in one key each.
        quint64 keys[MostSymbols];
        int count = 0;
        for (int i = 0; i < symbols; ++i) {
            if (weights[i])
                keys[count++] = quint64(weights[i]) << 16 | quint64(i);
        }
        std::sort(keys, keys + count);
        // Leaves 0 .. used-1 in rising weight, then the inner nodes in the
        // order they are made (their weights rise too): two queues.
        for (int k = 0; k < used; ++k) {
            leaves[k] = int(keys[k] & 0xFFFF);
            weight[k] = keys[k] >> 16;
        }
        int leaf = 0;
        int inner = used;
        int next = used;
        const auto take = [&]() {
            if (leaf < used && (inner >= next || weight[leaf] <= weight[inner]))
                return leaf++;
            return inner++;
        };
        while (next < 2 * used - 1) {
            const int a = take();
            const int b = take();
            weight[next] = weight[a] + weight[b];
            parent[a] = parent[b] = next;
            ++next;
        }
        depth[next - 1] = 0;
        int deepest = 0;
        for (int k = next - 2; k >= 0; --k) {
            depth[k] = depth[parent[k]] + 1;
            deepest = std::max(deepest, depth[k]);
        }
        if (deepest <= limit) {
            std::memset(lengths, 0, size_t(symbols));
            for (int k = 0; k < used; ++k)
                lengths[leaves[k]] = quint8(depth[k]);
            return;
        }
        // Too deep: flatten the counts and build again.
        for (int i = 0; i < symbols; ++i)
            weights[i] = (weights[i] + 1) / 2;
    }
}

// Each byte with its bits in reverse order.
struct ReversedBytes
{
    quint8 bits[256] = {};
    ReversedBytes()
    {
        for (int v = 0; v < 256; ++v) {
            for (int b = 0; b < 8; ++b)
                bits[v] |= quint8(((v >> b) & 1) << (7 - b));
        }
    }
};
const ReversedBytes Reversed;

// Canonical codes of the lengths, bit-reversed as deflate sends them.
void huffmanCodes(const quint8 *lengths, int symbols, quint16 *codes)
{
    int count[MaxCodeBits + 1] = {};
    for (int i = 0; i < symbols; ++i)
        ++count[lengths[i]];
    count[0] = 0;
    int next[MaxCodeBits + 2] = {};
    int code = 0;
    for (int bits = 1; bits <= MaxCodeBits; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int i = 0; i < symbols; ++i) {
        const int length = lengths[i];
        if (!length)
            continue;
        const int value = next[length]++;
        const int reversed = (Reversed.bits[value & 0xFF] << 8 | Reversed.bits[value >> 8]) >> (16 - length);
        codes[i] = quint16(reversed);
    }
}

// The fixed codes of deflate, made once.
struct FixedCodes
{
    quint8 literalLengths[FixedLiteralCodes];
    quint16 literalCodes[FixedLiteralCodes];
    quint8 distanceLengths[DistanceCodes];
    quint16 distanceCodes[DistanceCodes];
    FixedCodes()
    {
        for (int c = 0; c < FixedLiteralCodes; ++c)
            literalLengths[c] = quint8(c < 144 ? 8 : c < 256 ? 9 : c < 280 ? 7 : 8);
        std::memset(distanceLengths, 5, sizeof(distanceLengths));
        huffmanCodes(literalLengths, FixedLiteralCodes, literalCodes);
        huffmanCodes(distanceLengths, DistanceCodes, distanceCodes);
    }
};
const FixedCodes Fixed;

// Writes bits from the lowest up into a buffer sized beforehand for them.
class BitWriter
{
public:
    explicit BitWriter(uchar *out) : m_out(out) {}
    void put(quint32 value, int bits)
    {
        m_buffer |= quint64(value) << m_bits;
        m_bits += bits;
        if (m_bits >= 32) {
            const quint32 low = qToLittleEndian(quint32(m_buffer));
            std::memcpy(m_out, &low, 4);
            m_out += 4;
            m_buffer >>= 32;
            m_bits -= 32;
        }
    }
    // Bytes written since start, and a new place for the next ones (when the
    // buffer moved).
    ptrdiff_t position(const uchar *start) const { return m_out - start; }
    void moveTo(uchar *at) { m_out = at; }
    // Writes out the bits still held, the last byte filled with zeros.
    uchar *flush()
    {
        while (m_bits > 0) {
            *m_out++ = uchar(m_buffer);
            m_buffer >>= 8;
            m_bits -= 8;
        }
        m_bits = 0;
        m_buffer = 0;
        return m_out;
    }

private:
    uchar *m_out;
    quint64 m_buffer = 0;
    int m_bits = 0;
};

// A token: a literal byte (below 256) or a match, length << 16 | distance.
using Token = quint32;

struct Deflater
{
    // Room for the tokens of the largest block so far (not cleared: written
    // before read).
    std::unique_ptr<Token[]> tokens;
    size_t capacity = 0;
    size_t tokenCount = 0;
    quint32 literalCounts[LiteralCodes] = {};
    quint32 distanceCounts[DistanceCodes] = {};

    // Splits data[from, to) into tokens, matching the previous byte and,
    // for pixels of several bytes, the previous pixel.
    size_t tokenize(const uchar *data, size_t from, size_t to, int pixelBytes)
    {
        const size_t most = std::min(to - from, BlockTokens);
        if (capacity < most) {
            tokens.reset(new Token[most]);
            capacity = most;
        }
        tokenCount = 0;
        std::memset(literalCounts, 0, sizeof(literalCounts));
        std::memset(distanceCounts, 0, sizeof(distanceCounts));
        size_t i = from;
        while (i < to && tokenCount < BlockTokens) {
            const size_t longest = std::min(to - i, size_t(MaxMatch));
            int best = 0;
            int bestDistance = 0;
            const int candidates[2] = {1, pixelBytes};
            for (int c = 0; c < (pixelBytes > 1 ? 2 : 1); ++c) {
                const int distance = candidates[c];
                const uchar *a = data + i;
                const uchar *b = a - distance;
                if (size_t(distance) > i || longest < size_t(MinMatch) || a[0] != b[0] || a[1] != b[1] ||
                    a[2] != b[2])
                    continue;
                // Eight bytes at a time: the first differing byte ends the match.
                size_t length = MinMatch;
                while (length + 8 <= longest) {
                    const quint64 x = qFromLittleEndian<quint64>(a + length);
                    const quint64 y = qFromLittleEndian<quint64>(b + length);
                    if (x != y) {
                        length += qCountTrailingZeroBits(x ^ y) / 8;
                        break;
                    }
                    length += 8;
                }
                if (length + 8 > longest) {
                    while (length < longest && a[length] == b[length])
                        ++length;
                }
                if (int(length) > best) {
                    best = int(length);
                    bestDistance = distance;
                }
            }
            if (best >= MinMatch) {
                tokens[tokenCount++] = Token(best) << 16 | Token(bestDistance);
                ++literalCounts[257 + Lengths.code[best]];
                ++distanceCounts[distanceCode(bestDistance)];
                i += size_t(best);
            } else {
                tokens[tokenCount++] = data[i];
                ++literalCounts[data[i]];
                ++i;
            }
        }
        ++literalCounts[EndOfBlock];
        return i;
    }

    // Writes the tokens as one block, with codes of their own or the fixed
    // ones, whichever is shorter.
    // The block's bits follow those already in bits; out is the buffer bits
    // writes into, grown here to hold the block.
    void writeBlock(BitWriter &writer, std::vector<uchar> &out, bool last)
    {
        // A copy the compiler can keep in registers.
        BitWriter bits = writer;
        quint8 literalLengths[FixedLiteralCodes] = {};
        quint8 distanceLengths[DistanceCodes] = {};
        huffmanLengths(literalCounts, LiteralCodes, MaxCodeBits, literalLengths);
        huffmanLengths(distanceCounts, DistanceCodes, MaxCodeBits, distanceLengths);

        int literals = LiteralCodes;
        while (literals > 257 && literalLengths[literals - 1] == 0)
            --literals;
        int distances = DistanceCodes;
        while (distances > 1 && distanceLengths[distances - 1] == 0)
            --distances;

        // The code lengths of both codes in a row, with runs packed.
        quint8 all[LiteralCodes + DistanceCodes];
        std::memcpy(all, literalLengths, size_t(literals));
        std::memcpy(all + literals, distanceLengths, size_t(distances));
        const int total = literals + distances;
        quint16 runs[LiteralCodes + DistanceCodes]; // symbol | extra value << 8
        int runCount = 0;
        quint32 lengthCounts[LengthCodes] = {};
        for (int i = 0; i < total;) {
            const quint8 value = all[i];
            int run = 1;
            while (i + run < total && all[i + run] == value)
                ++run;
            if (value == 0 && run >= 3) {
                const int n = std::min(run, 138);
                runs[runCount++] = n <= 10 ? quint16(17 | (n - 3) << 8) : quint16(18 | (n - 11) << 8);
                ++lengthCounts[n <= 10 ? 17 : 18];
                i += n;
            } else if (value != 0 && run >= 4) {
                runs[runCount++] = value;
                ++lengthCounts[value];
                const int n = std::min(run - 1, 6);
                runs[runCount++] = quint16(16 | (n - 3) << 8);
                ++lengthCounts[16];
                i += 1 + n;
            } else {
                runs[runCount++] = value;
                ++lengthCounts[value];
                ++i;
            }
        }
        quint8 lengthLengths[LengthCodes] = {};
        huffmanLengths(lengthCounts, LengthCodes, MaxLengthCodeBits, lengthLengths);
        int lengthSymbols = LengthCodes;
        while (lengthSymbols > 4 && lengthLengths[LengthOrder[lengthSymbols - 1]] == 0)
            --lengthSymbols;

        // Sizes in bits of the two ways.
        quint64 dynamicBits = 5 + 5 + 4 + 3 * quint64(lengthSymbols);
        for (int k = 0; k < runCount; ++k) {
            const int symbol = runs[k] & 0xFF;
            dynamicBits += lengthLengths[symbol] + (symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0);
        }
        quint64 fixedBits = 0;
        for (int c = 0; c < LiteralCodes; ++c) {
            const int extra = c > 256 ? LengthExtra[c - 257] : 0;
            const int fixedLength = c < 144 ? 8 : c < 256 ? 9 : c < 280 ? 7 : 8;
            dynamicBits += quint64(literalCounts[c]) * (literalLengths[c] + extra);
            fixedBits += quint64(literalCounts[c]) * quint64(fixedLength + extra);
        }
        for (int c = 0; c < DistanceCodes; ++c) {
            dynamicBits += quint64(distanceCounts[c]) * quint64(distanceLengths[c] + distanceExtra(c));
            fixedBits += quint64(distanceCounts[c]) * quint64(5 + distanceExtra(c));
        }

        const size_t written = size_t(bits.position(out.data()));
        out.resize(written + size_t(std::min(fixedBits, dynamicBits) / 8) + 16);
        bits.moveTo(out.data() + written);
        const quint8 *literalBits = Fixed.literalLengths;
        const quint16 *literalCodes = Fixed.literalCodes;
        const quint8 *distanceBits = Fixed.distanceLengths;
        const quint16 *distanceCodes = Fixed.distanceCodes;
        quint16 ownLiteralCodes[FixedLiteralCodes] = {};
        quint16 ownDistanceCodes[DistanceCodes] = {};
        if (fixedBits <= dynamicBits) {
            bits.put(last ? 1 : 0, 1);
            bits.put(1, 2);
        } else {
            bits.put(last ? 1 : 0, 1);
            bits.put(2, 2);
            bits.put(quint32(literals - 257), 5);
            bits.put(quint32(distances - 1), 5);
            bits.put(quint32(lengthSymbols - 4), 4);
            for (int k = 0; k < lengthSymbols; ++k)
                bits.put(lengthLengths[LengthOrder[k]], 3);
            quint16 lengthCodes[LengthCodes] = {};
            huffmanCodes(lengthLengths, LengthCodes, lengthCodes);
            for (int k = 0; k < runCount; ++k) {
                const int symbol = runs[k] & 0xFF;
                bits.put(lengthCodes[symbol], lengthLengths[symbol]);
                if (symbol >= 16)
                    bits.put(runs[k] >> 8, symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
            }
            huffmanCodes(literalLengths, LiteralCodes, ownLiteralCodes);
            huffmanCodes(distanceLengths, DistanceCodes, ownDistanceCodes);
            literalBits = literalLengths;
            literalCodes = ownLiteralCodes;
            distanceBits = distanceLengths;
            distanceCodes = ownDistanceCodes;
        }
        for (size_t t = 0; t < tokenCount; ++t) {
            const Token token = tokens[t];
            if (token < 256) {
                bits.put(literalCodes[token], literalBits[token]);
                continue;
            }
            const int length = int(token >> 16);
            const int code = Lengths.code[length];
            bits.put(literalCodes[257 + code], literalBits[257 + code]);
            if (LengthExtra[code])
                bits.put(quint32(length - LengthBase[code]), LengthExtra[code]);
            const int distance = int(token & 0xFFFF);
            const int dcode = distanceCode(distance);
            bits.put(distanceCodes[dcode], distanceBits[dcode]);
            if (distanceExtra(dcode))
                bits.put(quint32(distance - distanceBase(dcode)), distanceExtra(dcode));
        }
        bits.put(literalCodes[EndOfBlock], literalBits[EndOfBlock]);
        writer = bits;
    }
};

// A zlib stream of the data: header, deflate blocks, Adler-32.
void zlibPack(const uchar *data, size_t size, int pixelBytes, Deflater &deflater, std::vector<uchar> &out)
{
    out.resize(2);
    out[0] = 0x78; // deflate, 32 KB window
    out[1] = 0x01; // fastest packing; header check
    BitWriter bits(out.data() + 2);
    size_t at = 0;
    do {
        at = deflater.tokenize(data, at, size, pixelBytes);
        deflater.writeBlock(bits, out, at >= size);
    } while (at < size);
    const size_t end = size_t(bits.flush() - out.data());
    out.resize(end + 4);
    const uLong check = adler32(adler32(0, Z_NULL, 0), data, uInt(size));
    for (int k = 0; k < 4; ++k)
        out[end + size_t(k)] = uchar(check >> (24 - 8 * k));
}

} // namespace

struct PngEncoder::State
{
    Deflater deflater;
    std::vector<uchar> raw;    // filter bytes and rows, what is packed
    std::vector<uchar> packed; // the zlib stream
    // Rows of a true-colour image as PNG samples, and the filter candidates.
    std::vector<uchar> row, previous, candidate, best;
};

PngEncoder::PngEncoder() : m_state(std::make_unique<State>()) {}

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
    // One IDAT chunk holds at most 2^31 - 1 bytes; deflate's input size is an
    // unsigned int.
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

    zlibPack(s.raw.data(), s.raw.size(), bpp, s.deflater, s.packed);
    const quint32 idat = quint32(s.packed.size());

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

QList<QByteArray> encodePngImages(const QList<QImage> &images)
{
    QList<QByteArray> results(images.size());
    // Each worker writes only the results of the images it took.
    QByteArray *out = results.data();
    std::atomic<qsizetype> next{0};
    const auto work = [&images, out, &next] {
        PngEncoder encoder;
        for (qsizetype i = next++; i < images.size(); i = next++)
            out[i] = encoder.encode(images.at(i));
    };
    // Waking another thread costs about as much as packing this many bytes.
    constexpr qint64 BytesPerHelper = qint64(32) << 10;
    qint64 bytes = 0;
    for (const QImage &image : images)
        bytes += image.sizeInBytes();
    QThreadPool *pool = QThreadPool::globalInstance();
    const qint64 wanted = qMin(qMin(bytes / BytesPerHelper, qint64(images.size()) - 1), qint64(pool->maxThreadCount()));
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
