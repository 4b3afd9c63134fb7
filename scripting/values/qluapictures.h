#ifndef QLUAPICTURES_H
#define QLUAPICTURES_H

// The one decoder of a script's pictures: the bytes of a file, of a data:
// URL in a text, of Image.fromData and loadFromData. Only formats whose
// readers read nothing but the bytes they are given are read (PNG, BMP, GIF,
// JPEG, ICO and CUR, the PBM, PGM and PPM family, XBM and XPM). SVG is
// refused: Qt's SVG reader reads the files a picture names itself (an
// image's xlink:href through QImage, an xml-stylesheet instruction through
// QFile), outside every rule. The pixels counted are the decoded picture's,
// never the size its reader announces (an ICO's directory may say 16 x 16
// and hold 5000 x 5000).

#include <QByteArray>
#include <QtGlobal>

class QImage;
class QIODevice;
class QString;

// Whether a script's picture may be in the (lower-case) format: one of the
// readers above.
bool luaPictureFormatAllowed(const QByteArray &format);

// The format Qt's own reader takes device's bytes for when no format is
// named (the plugins' and the built-in readers' look at the content, in
// Qt's order), read without decoding and without moving device; empty when
// no reader knows them.
QByteArray luaPictureFormatOf(QIODevice *device);

// Decodes the picture device holds, in format (lower case; empty: the
// format Qt's reader takes the bytes for) with that format's reader alone.
// pixelLimit bounds the decoded picture's pixels (below 1: no bound of its
// own; the reader's allocation is bounded by it too). False, image untouched
// and, in why when given, the reason: a format outside the list (SVG named as
// such), bytes that do not read, a picture past pixelLimit.
bool luaDecodePicture(QIODevice *device, const QByteArray &format, qint64 pixelLimit, QImage *image,
                      QString *why = nullptr);
// The same for bytes held in memory.
bool luaDecodePictureData(const QByteArray &bytes, const QByteArray &format, qint64 pixelLimit, QImage *image,
                          QString *why = nullptr);

#endif // QLUAPICTURES_H
