#ifndef QABSTRACTPALETTE_H
#define QABSTRACTPALETTE_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;
struct QRGBPal;

// A reader of one palette file format. The device is open for reading and
// positioned at its start; the reader writes into colours and reports whether
// the file was of its kind. The palette arrives zeroed, and entries a file
// does not reach keep those zero bytes.
class QAbstractPalette
{
public:
    virtual ~QAbstractPalette();
    virtual bool read(QIODevice *device, QRGBPal *colours) = 0;

    // File-dialog filters of palettes. Opening offers every readable type
    // after the caller's (translated) caption; saving writes ACT only.
    static QString openFilter(const QString &caption);
    static QString saveFilter();

protected:
    // The palette's 1024 bytes: red, green, blue, alpha of entry 0 first.
    static uchar *bytes(QRGBPal *colours);
    static void setEntry(QRGBPal *colours, int index, int red, int green, int blue, int alpha = 255);
    // x rounded to the nearest integer, halves away from 0, limited to 0..255
    // (NaN and infinities included).
    static int roundToByte(double x);
    // The text of a text palette, cut to a size no real palette reaches.
    static QByteArray readText(QIODevice *device);
};

#endif // QABSTRACTPALETTE_H
