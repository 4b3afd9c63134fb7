#ifndef PNGENCODER_H
#define PNGENCODER_H

#include <QByteArray>
#include <QImage>
#include <QList>

#include <memory>

// Writes sprite images as PNG files. The toolkit's PNG writer sets up its
// state for every image and packs with zlib's slowest level, which made saving
// a version 2.01 archive many times slower than reading it. This encoder packs
// as zlib does with its run-length strategy (repeats of the previous pixel,
// Huffman codes made for each image, or the fixed ones when shorter), in one
// pass and without zlib's per-image set-up, and keeps its buffers for a run of
// images. The files are about a sixth larger than at zlib's strongest level.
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
    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder &) = delete;
    PngEncoder &operator=(const PngEncoder &) = delete;

    // The PNG file bytes of the image; empty for a null image or one too
    // large for a single IDAT chunk.
    QByteArray encode(const QImage &image);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The PNG file bytes of each image (as PngEncoder::encode, empty where that
// is), packed several at a time: the calling thread and those of the global
// thread pool that are free at the call each take the next image until none
// is left, each with an encoder of its own. Returns when all are done.
QList<QByteArray> encodePngImages(const QList<QImage> &images);

#endif // PNGENCODER_H
