/*
 * Shared helpers with which palette readers fill the caller's 256 four-byte entries. A reader with
 * fractional components rounds them to bytes first, then stores them by entry number; nothing is
 * kept between calls.
 */
#include "imaging/qabstractpalette.h"

#include "imaging/qrgba.h"

#include <QIODevice>

// The 4 * index offset in setEntry() counts on this size.
static_assert(sizeof(QRGBPal) == 1024, "a palette is 256 entries of red, green, blue and alpha");

namespace {
// 256 colour lines of a text palette take a few kilobytes; whatever lies
// beyond this is not read.
const qint64 maxTextSize = 1 << 20;
}

QAbstractPalette::~QAbstractPalette() = default;

QString QAbstractPalette::openFilter(const QString &caption)
{
    return caption
        + QLatin1String(" (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;"
                        "Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;"
                        "Portable Network Graphic (*.png);;Bitmap (*.bmp);;RIFF / Jasc Palette (*.pal);;"
                        "Adobe Color Swatch (*.aco);;Adobe Swatch Exchange (*.ase);;"
                        "Corel Painter Swatches (*.txt)");
}

QString QAbstractPalette::saveFilter()
{
    return QStringLiteral("Adobe Color Table (*.act)");
}

uchar *QAbstractPalette::bytes(QRGBPal *colours)
{
    return reinterpret_cast<uchar *>(colours);
}

void QAbstractPalette::setEntry(QRGBPal *colours, int index, int red, int green, int blue, int alpha)
{
    if (index < 0 || index > 255)
        return;
    // Index 255 starts at byte 1020, the last entry. The casts keep only the low 8 bits, so a
    // component of 256 would be stored as 0: callers limit values first.
    uchar *entry = bytes(colours) + 4 * index;
    entry[0] = uchar(red);
    entry[1] = uchar(green);
    entry[2] = uchar(blue);
    entry[3] = uchar(alpha);
}

int QAbstractPalette::roundToByte(double x)
{
    // Negated because every comparison with NaN is false: NaN returns 0 here and never reaches the
    // int conversion, which is undefined for it.
    if (!(x > -0.5))
        return 0;
    if (x >= 254.5)
        return 255;
    return int(x + 0.5);
}

QByteArray QAbstractPalette::readText(QIODevice *device)
{
    // Empty at the end of the data and also on a read error.
    return device->read(maxTextSize);
}
