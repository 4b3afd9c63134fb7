#ifndef PNGDECODER_H
#define PNGDECODER_H

#include <QByteArray>

// The pixel rows of a PNG file, byte for byte as imagePixelRows() gives them
// for the toolkit's decoding of it (see imaging/spritecodecs.h): what the
// sprite store keeps its checksums of and builds images from. The files
// sprites are usually kept in (8 bits per sample, not interlaced, indexed,
// RGB or RGBA) are unpacked here with libdeflate, several times faster than
// the toolkit's reader; any other file, and any file with a fault, goes
// through the toolkit, so that both agree on what a file holds. Empty when
// the toolkit cannot read the file.
QByteArray decodePngRows(const QByteArray &file);

#endif // PNGDECODER_H
