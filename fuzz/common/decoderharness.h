#ifndef DECODERHARNESS_H
#define DECODERHARNESS_H

// What the decoder fuzz targets share: the input layout of the raw sprite
// codecs and the checks every decoded image must pass. A failed check aborts,
// which the fuzzer reports as a crash.

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Input of a raw codec: width (u16), height (u16), `extra` bytes of the
// target's own, then the data. False when the input is too short.
struct SizedInput
{
    quint16 width = 0;
    quint16 height = 0;
    const uint8_t *extra = nullptr;
    QByteArray payload;

    bool read(const uint8_t *data, size_t size, size_t extraBytes = 0)
    {
        if (size < 4 + extraBytes)
            return false;
        width = quint16(data[0] | data[1] << 8);
        height = quint16(data[2] | data[3] << 8);
        extra = data + 4;
        payload = QByteArray(reinterpret_cast<const char *>(data + 4 + extraBytes), qsizetype(size - 4 - extraBytes));
        return true;
    }
};

// Large images are decoded but not re-encoded: the round trip would only
// slow the fuzzer down.
inline bool smallEnough(const QImage &image, qint64 pixels = 65536)
{
    return qint64(image.width()) * image.height() <= pixels;
}

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The decoder kept the size and format it was asked for.
inline void requireShape(const QImage &image, int width, int height, QImage::Format format)
{
    require(image.width() == width && image.height() == height && image.format() == format);
}

// Equal pixels row by row (the padding at the end of each row is not looked at).
inline void requireSamePixels(const QImage &image, const QImage &again)
{
    require(again.size() == image.size());
    const size_t rowLength = size_t(image.width()) * (image.format() == QImage::Format_Indexed8 ? 1 : 4);
    for (int y = 0; y < image.height(); ++y)
        require(std::memcmp(image.constScanLine(y), again.constScanLine(y), rowLength) == 0);
}

#endif // DECODERHARNESS_H
