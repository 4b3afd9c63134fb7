#include "imaging/qacopalette.h"

#include "imaging/qrgba.h"

#include <QColor>
#include <QIODevice>

namespace {

// Past the end of the file a value reads as 0.
quint16 readValue(QIODevice *device)
{
    const QByteArray two = device->read(2);
    if (two.size() < 2)
        return 0;
    return quint16((uchar(two[0]) << 8) | uchar(two[1]));
}

// The format's scale factors are single-precision constants; the rounding
// (halves away from zero) is done in double precision.
int roundDown(float x)
{
    return int(double(x) + 0.5);
}

} // namespace

bool QACOPalette::read(QIODevice *device, QRGBPal *colours)
{
    if (readValue(device) != 1)
        return false;
    const int count = readValue(device);
    int filled = 0;
    for (int record = 0; record < count && filled < 256; ++record) {
        const quint16 space = readValue(device);
        const quint16 w = readValue(device);
        const quint16 x = readValue(device);
        const quint16 y = readValue(device);
        const quint16 z = readValue(device);
        switch (space) {
        case 0: // RGB, 16 bits per channel
            setEntry(colours, filled++, w / 257, x / 257, y / 257);
            break;
        case 1: { // HSB; hue in hundredths of a degree scaled to 16 bits
            const QColor c = QColor::fromHsv(roundDown(float(w) / 182.5487f), x / 257, y / 257, 255);
            setEntry(colours, filled++, c.red(), c.green(), c.blue());
            break;
        }
        case 2: { // CMYK, stored inverted (0 is full ink)
            const QColor c = QColor::fromCmyk(255 - w / 257, 255 - x / 257, 255 - y / 257, 255 - z / 257);
            setEntry(colours, filled++, c.red(), c.green(), c.blue());
            break;
        }
        case 8: { // grayscale, 0 to 10000
            const uchar grey = uchar(255 - roundDown(float(w) / 39.2157f));
            setEntry(colours, filled++, grey, grey, grey);
            break;
        }
        default:
            break;
        }
    }
    return true;
}
