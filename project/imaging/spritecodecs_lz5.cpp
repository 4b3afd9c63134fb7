#include "imaging/spritecodecs.h"

#include "imaging/spritecodecs_p.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using namespace SpriteCodecs;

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
