#ifndef PNGENCODER_H
#define PNGENCODER_H

#include <QByteArray>
#include <QImage>
#include <QList>

#include <functional>
#include <memory>

// Writes sprite images as PNG files. The toolkit's PNG writer sets up its
// state for every image and packs with zlib's slowest level, which made saving
// a version 2.01 archive many times slower than reading it. This encoder
// writes the few chunks a sprite needs itself and packs the rows with
// libdeflate, whose middle levels come within a few percent of zlib's
// strongest at a small part of its time; it keeps its buffers and the
// library's state for a run of images.
//
// What it writes, all 8 bits per sample, not interlaced:
// - an 8-bit indexed image as colour type 3 with a palette of 256 opaque black
//   colours (the archive keeps the real colours in its own palettes), every row
//   unfiltered (indexes are not magnitudes, so differences pack worse);
// - RGB32 as colour type 2 (red, green, blue) and ARGB32 as colour type 6
//   (with straight alpha), each row with the filter that gives the smallest sum
//   of absolute differences, as PNG writers usually choose;
// - any other format as RGB32, or ARGB32 when it has an alpha channel.
//
// One encoder must not be used by two threads at once; encoders are
// independent of each other.
class PngEncoder
{
public:
    // The level archives are saved with: the smallest files that keep saving
    // a large archive as 2.01 within three times the time of reading it on
    // two processors as on eight (bench/bench_sff.cpp, savePngLevel: level 5
    // packs catwalk's sprites 3 % smaller but takes 3.1 times on two).
    static constexpr int DefaultLevel = 4;
    // Levels run from 1 (fastest) to MaxLevel (smallest files).
    static constexpr int MaxLevel = 12;

    // An encoder packing at the level, taken into 1 to MaxLevel.
    explicit PngEncoder(int level = DefaultLevel);
    ~PngEncoder();
    PngEncoder(const PngEncoder &) = delete;
    PngEncoder &operator=(const PngEncoder &) = delete;

    int level() const;

    // The PNG file bytes of the image; empty for a null image, one too large
    // for a single IDAT chunk, or when the packing library cannot set up.
    QByteArray encode(const QImage &image);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The PNG file bytes of each image (as PngEncoder::encode at the level, empty
// where that is), packed several at a time: the calling thread and those of
// the global thread pool that are free at the call each take the next image
// until none is left, each with an encoder of its own. Returns when all are
// done.
QList<QByteArray> encodePngImages(const QList<QImage> &images, int level = PngEncoder::DefaultLevel);

// The same for count images that imageAt makes, on the packing threads: so
// decoding them is shared out too. imageAt must be safe to call from several
// threads at once; bytes is about what the images hold together, which sets
// how many threads are worth waking.
QList<QByteArray> encodePngImages(qsizetype count, qint64 bytes, const std::function<QImage(qsizetype)> &imageAt,
                                  int level = PngEncoder::DefaultLevel);

#endif // PNGENCODER_H
