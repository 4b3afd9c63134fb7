#ifndef SPRITECODECS_H
#define SPRITECODECS_H

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <vector>

class QDataStream;
class QIODevice;
class QString;

// Encoders and decoders of sprite pixel data: PCX files, the three compressions
// of version 2 sprite archives (RLE8, RLE5, LZ5) and PNG, plus loading and
// saving image files by suffix.
//
// Images are 8-bit indexed, RGB32 or ARGB32. Every decoder takes its input as
// untrusted: sizes are checked against what the data can produce, nothing is
// read or written outside the buffers, and the optional `complete` flag tells
// whether the data reached every pixel without running out or referring to
// pixels before the first one (a partial image is still returned then).

// Colour depth of a sprite archive <-> image format. Depth 5 marks the
// 32-colour sprites, which are 8-bit indexed in memory.
QImage::Format depthToImageFormat(int depth);
int imageFormatToDepth(QImage::Format format);

// The 128-byte PCX header; multi-byte fields are little-endian in the file.
struct PcxHeader
{
    quint8 manufacturer = 10;
    quint8 version = 5;
    quint8 encoding = 1;
    quint8 bitsPerPixel = 8; // per colour plane
    quint16 xMin = 0;
    quint16 yMin = 0;
    quint16 xMax = 0;
    quint16 yMax = 0;
    quint16 horizontalResolution = 0;
    quint16 verticalResolution = 0;
    quint8 egaPalette[48] = {}; // 16 times red, green, blue
    quint8 reserved = 0;
    quint8 planes = 1;
    quint16 bytesPerLine = 0; // of one plane
    quint16 paletteInfo = 1;
    quint8 filler[58] = {};
};

// The pixel rows of an image as the data store keeps a sprite image: bytes per
// line times height, top row first, with every byte past a row's pixels 0, so
// that equal pixels always give equal rows. Empty for a null image.
QByteArray imagePixelRows(const QImage &image);
// Sets every byte past a row's pixels to 0 (an image made by the toolkit
// leaves them as the memory was).
void clearRowFill(QImage &image);

// Read or write the header at the stream's position, little-endian whatever the
// stream's byte order; a short read leaves the missing fields 0.
QDataStream &pcxReadHeader(QDataStream &stream, PcxHeader &header);
QDataStream &pcxWriteHeader(QDataStream &stream, const PcxHeader &header);

// A whole PCX file: 8-bit with a 256-colour palette (5 bits per pixel read as
// 8, without colour table), 24-bit (RGB32) or 32-bit (ARGB32) in colour
// planes. A refused header gives a null image; truncated image data is decoded
// to the end of the image with 0 for the missing bytes.
QImage decodePcx(const QByteArray &data, bool *complete = nullptr);
// Where the image data of a PCX file ends (what follows, such as a colour
// table, starts there), or -1 for a refused header; bitsPerPixel, when given,
// receives the bits per pixel of all planes together.
qint64 pcxImageDataEnd(const QByteArray &data, int *bitsPerPixel = nullptr);
// What decodePcxRows tells of the image besides its rows.
struct PcxImageInfo
{
    int width = 0;
    int height = 0;
    QImage::Format format = QImage::Format_Invalid;
    QList<QRgb> colorTable; // empty when the file has none
};
// The image decodePcx would give, as its pixel rows (see imagePixelRows),
// decoded straight into them; empty for a refused header.
QByteArray decodePcxRows(const QByteArray &data, PcxImageInfo *info = nullptr);
// Writes the image as PCX: 8-bit images with their colour table (256 entries,
// missing ones black), RGB32 in 3 planes, ARGB32 in 4. Other formats are
// written as RGB32, or ARGB32 when they have alpha. True when the stream
// reports no error.
bool encodePcx(QImage image, QIODevice *device);

// RLE8 of a version 2 sprite archive. Bytes per pixel are depth / 8: an RGB32
// image counts 3 bytes per pixel in the data (blue, green, red) although it
// holds 4 in memory.
QImage decodeRle8(quint16 width, quint16 height, QImage::Format format, const QByteArray &data,
                  bool *complete = nullptr);
QByteArray encodeRle8(const QImage &image);
// Pixel rows (see imagePixelRows) of what the decoders give, decoded straight
// into them; empty when the decoder would give a null image.
QByteArray decodeRle8Rows(quint16 width, quint16 height, QImage::Format format, const QByteArray &data);
QByteArray decodeRle5Rows(quint16 width, quint16 height, const QByteArray &data);
QByteArray decodeLz5Rows(quint16 width, quint16 height, const QByteArray &data);

// RLE5 of a version 2 sprite archive; always an 8-bit indexed image.
QImage decodeRle5(quint16 width, quint16 height, const QByteArray &data, bool *complete = nullptr);

// LZ5 of a version 2 sprite archive; always an 8-bit indexed image of at most
// 32 colours (the encoder keeps the low 5 bits of each pixel).
QImage decodeLz5(quint16 width, quint16 height, const QByteArray &data, bool *complete = nullptr);
// Encodes an 8-bit indexed image; any other format gives an empty array.
QByteArray encodeLz5(const QImage &image, bool useCopies = true);

// One packet of the LZ5 encoder before it is written.
struct Lz5Token
{
    enum Kind : quint8 { Run = 0, Copy = 1 };
    quint8 kind = Run;
    quint8 shortForm = 0; // copy: 1 short, 0 long; run: 1 when the count is at most 7
    quint16 value = 0;    // copy: distance back; run: colour in the low byte
    quint16 length = 0;   // copy length or run count
};

// The copy the LZ5 encoder takes at stream position `index` (`position` points
// at that byte, `total` is the length of the whole stream): the longest copy
// worth its bytes, the nearest among equally long ones; kind Run when there is
// none. Distance 1 is never offered (runs cover it).
Lz5Token findLz5Match(const uchar *position, int index, int total);

// The search of findLz5Match over one whole stream, with the same answers: it
// indexes the stream once so that it only visits distances whose first two
// bytes match (inside runs, one per earlier run) and steps over runs while
// extending a match. The encoder's searcher; the stream must outlive it.
class Lz5MatchFinder
{
public:
    Lz5MatchFinder(const uchar *stream, int total);
    Lz5MatchFinder(const Lz5MatchFinder &) = delete;
    Lz5MatchFinder &operator=(const Lz5MatchFinder &) = delete;

    Lz5Token find(int index) const;

private:
    int matchLength(int from, int index, int maxLength) const;
    int changes(int index, int length) const;
    bool hasLongStretch(int index, int length) const;

    const uchar *m_stream;
    int m_total;
    // One block for the tables below, plus room for building them: separate
    // large blocks cost the system far more to hand out and take back.
    std::vector<int> m_tables;
    const int *m_run = nullptr;      // equal bytes from each position on
    const int *m_back = nullptr;     // equal bytes before each position
    const int *m_previous = nullptr; // previous position with the same two bytes, or -1
};

// A whole PNG file through the toolkit.
QImage decodePng(const QByteArray &data);
// PNG file bytes through a PngEncoder of its own (see imaging/pngencoder.h;
// writers of many images keep one encoder instead). An 8-bit indexed image is
// written with 256 opaque black colours: the archive keeps the real colours in
// its own palettes. Empty when the image cannot be written.
QByteArray encodePng(const QImage &image);

// Suffix "pcx" (in any letter case) goes through the PCX codec, any other
// through the toolkit (which reads the format from the content and writes the
// one the suffix names). Null image / false on failure.
QImage loadImageFile(const QString &path);
bool saveImageFile(const QString &path, const QImage &image);

#endif // SPRITECODECS_H
