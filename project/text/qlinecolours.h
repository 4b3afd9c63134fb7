#ifndef QLINECOLOURS_H
#define QLINECOLOURS_H

#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// A colour range of a line, its format a number in the formats of the
// line's index: a format is shared by many lines, and kept once.
struct QLineColour
{
    int start = 0;
    int length = 0;
    int format = 0;

    bool operator==(const QLineColour &other) const
    {
        return start == other.start && length == other.length && format == other.format;
    }
    bool operator!=(const QLineColour &other) const { return !(*this == other); }
};

// The colour ranges of one line. A long text keeps these for every line, and
// nearly every line has a handful of short ranges, a few columns apart, in
// one of a few formats: each such range takes three bytes (the columns since
// the previous range's end, its length, its format number), and a line with
// one or two of them keeps them in place of the pointer, with no memory of
// its own. Other lines take one exactly sized piece of memory: three 16-bit
// numbers a range when every column, length and format number fits in them,
// full numbers otherwise. Ranges are read in order, whole.
class QLineColours
{
public:
    QLineColours() = default;
    QLineColours(const QLineColours &other) { copy(other); }
    QLineColours(QLineColours &&other) noexcept
        : m_data(std::exchange(other.m_data, 0))
    {
    }
    ~QLineColours() { clear(); }

    QLineColours &operator=(const QLineColours &other)
    {
        if (this != &other) {
            clear();
            copy(other);
        }
        return *this;
    }
    QLineColours &operator=(QLineColours &&other) noexcept
    {
        if (this != &other) {
            clear();
            m_data = std::exchange(other.m_data, 0);
        }
        return *this;
    }

    // Replaces the ranges with those of [first, last).
    void assign(const QLineColour *first, const QLineColour *last)
    {
        const size_t count = size_t(last - first);
        Q_ASSERT(count <= CountMask);
        clear();
        if (count == 0)
            return;
        const Form form = formOf(first, last);
        if (form == Bytes && count <= InlineMax && sizeof(quintptr) >= 8) {
            quint64 word = InlineTag | (quint64(count) << 1);
            int end = 0;
            for (size_t i = 0; i < count; ++i) {
                const QLineColour &c = first[i];
                const quint64 packed =
                    quint64(c.start - end) | (quint64(c.length) << 8) | (quint64(c.format) << 16);
                word |= packed << (8 + 24 * i);
                end = c.start + c.length;
            }
            m_data = quintptr(word);
            return;
        }
        const size_t bytes = HeaderSize + count * itemSize(form);
        auto *block = static_cast<unsigned char *>(std::malloc(bytes));
        Q_CHECK_PTR(block);
        const quint32 header = quint32(count) | (quint32(form) << FormShift);
        std::memcpy(block, &header, HeaderSize);
        unsigned char *at = block + HeaderSize;
        int end = 0;
        for (const QLineColour *c = first; c != last; ++c) {
            switch (form) {
            case Bytes:
                at[0] = uchar(c->start - end);
                at[1] = uchar(c->length);
                at[2] = uchar(c->format);
                end = c->start + c->length;
                break;
            case Shorts: {
                const quint16 values[3] = {quint16(c->start), quint16(c->length), quint16(c->format)};
                std::memcpy(at, values, sizeof values);
                break;
            }
            case Ints: {
                const qint32 values[3] = {c->start, c->length, c->format};
                std::memcpy(at, values, sizeof values);
                break;
            }
            }
            at += itemSize(form);
        }
        m_data = quintptr(block);
    }
    void assign(const std::vector<QLineColour> &ranges) { assign(ranges.data(), ranges.data() + ranges.size()); }

    void clear()
    {
        if (m_data && !(m_data & InlineTag))
            std::free(block());
        m_data = 0;
    }

    bool isEmpty() const { return m_data == 0; }
    qsizetype size() const
    {
        if (!m_data)
            return 0;
        if (m_data & InlineTag)
            return qsizetype((m_data >> 1) & 0x3);
        return qsizetype(header() & CountMask);
    }
    // Whether the ranges take memory of their own (see the class).
    bool isInline() const { return m_data & InlineTag; }

    // Calls f with every range, in order.
    template <typename F>
    void forEach(F f) const
    {
        if (!m_data)
            return;
        if (m_data & InlineTag) {
            const quint64 word = quint64(m_data);
            const int count = int((word >> 1) & 0x3);
            int end = 0;
            for (int i = 0; i < count; ++i) {
                const quint64 packed = word >> (8 + 24 * i);
                const int start = end + int(packed & 0xff);
                const int length = int((packed >> 8) & 0xff);
                f(QLineColour{start, length, int((packed >> 16) & 0xff)});
                end = start + length;
            }
            return;
        }
        const quint32 head = header();
        const size_t count = head & CountMask;
        const Form form = Form(head >> FormShift);
        const unsigned char *at = block() + HeaderSize;
        int end = 0;
        for (size_t i = 0; i < count; ++i, at += itemSize(form)) {
            if (form == Bytes) {
                const int start = end + at[0];
                f(QLineColour{start, at[1], at[2]});
                end = start + at[1];
            } else if (form == Shorts) {
                quint16 values[3];
                std::memcpy(values, at, sizeof values);
                f(QLineColour{values[0], values[1], values[2]});
            } else {
                qint32 values[3];
                std::memcpy(values, at, sizeof values);
                f(QLineColour{values[0], values[1], values[2]});
            }
        }
    }

    std::vector<QLineColour> toVector() const
    {
        std::vector<QLineColour> ranges;
        ranges.reserve(size_t(size()));
        forEach([&ranges](const QLineColour &c) { ranges.push_back(c); });
        return ranges;
    }

private:
    // How a piece of memory keeps each range.
    enum Form : quint32 { Bytes = 0, Shorts = 1, Ints = 2 };

    static constexpr size_t HeaderSize = sizeof(quint32);
    static constexpr int FormShift = 30;
    static constexpr quint32 CountMask = (1u << FormShift) - 1;
    static constexpr quintptr InlineTag = 1;
    // Two ranges of three bytes, beside the tag and count, fill eight bytes.
    static constexpr size_t InlineMax = 2;

    static constexpr size_t itemSize(Form form) { return form == Bytes ? 3 : form == Shorts ? 6 : 12; }

    static Form formOf(const QLineColour *first, const QLineColour *last)
    {
        bool bytes = true;
        bool shorts = true;
        qint64 end = 0;
        for (const QLineColour *c = first; c != last; ++c) {
            const auto within = [](int value, int most) { return value >= 0 && value <= most; };
            // 64-bit: a column far before the last end must not wrap.
            const qint64 gap = c->start - end;
            bytes = bytes && gap >= 0 && gap <= 0xff && within(c->length, 0xff) && within(c->format, 0xff);
            shorts = shorts && within(c->start, 0xffff) && within(c->length, 0xffff) && within(c->format, 0xffff);
            end = qint64(c->start) + c->length;
        }
        return bytes ? Bytes : shorts ? Shorts : Ints;
    }

    unsigned char *block() const { return reinterpret_cast<unsigned char *>(m_data); }
    quint32 header() const
    {
        quint32 value;
        std::memcpy(&value, block(), HeaderSize);
        return value;
    }
    void copy(const QLineColours &other)
    {
        if (!other.m_data || (other.m_data & InlineTag)) {
            m_data = other.m_data;
            return;
        }
        const quint32 head = other.header();
        const size_t bytes = HeaderSize + (head & CountMask) * itemSize(Form(head >> FormShift));
        auto *block = static_cast<unsigned char *>(std::malloc(bytes));
        Q_CHECK_PTR(block);
        std::memcpy(block, other.block(), bytes);
        m_data = quintptr(block);
    }

    // Null, a piece of memory, or (InlineTag set) the ranges themselves.
    quintptr m_data = 0;
};

#endif // QLINECOLOURS_H
