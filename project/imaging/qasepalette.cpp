#include "imaging/qasepalette.h"

#include "imaging/qrgba.h"

#include <QColor>
#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace {

// Readers of big-endian values; past the end of the data a value reads as 0.
quint16 readU16(QIODevice *device)
{
    const QByteArray b = device->read(2);
    return b.size() < 2 ? 0 : qFromBigEndian<quint16>(b.constData());
}

qint32 readI32(QIODevice *device)
{
    const QByteArray b = device->read(4);
    return b.size() < 4 ? 0 : qFromBigEndian<qint32>(b.constData());
}

float readFloat(QIODevice *device)
{
    const QByteArray b = device->read(4);
    if (b.size() < 4)
        return 0.0f;
    const quint32 bits = qFromBigEndian<quint32>(b.constData());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void skip(QIODevice *device, qint64 count)
{
    if (count <= 0)
        return;
    const qint64 left = device->size() - device->pos();
    device->seek(device->pos() + qMin(count, qMax<qint64>(left, 0)));
}

} // namespace

bool QASEPalette::read(QIODevice *device, QRGBPal *colours)
{
    skip(device, 4); // "ASEF"
    if (readU16(device) != 1 || readU16(device) != 0)
        return false;
    const qint32 blocks = readI32(device);
    int filled = 0;
    // A count larger than the blocks present, or negative, ends at the end of the data.
    for (qint32 block = 0; (blocks < 0 || block < blocks) && filled < 256 && !device->atEnd(); ++block) {
        const quint16 type = readU16(device);
        const qint32 length = readI32(device);
        switch (type) {
        case 0x0001: {
            skip(device, 2 * qint64(readU16(device))); // UTF-16 name
            const QByteArray model = device->read(4);
            auto component = [device]() { return roundToByte(double(readFloat(device) * 255.0f)); };
            if (model == "RGB ") {
                const int r = component();
                const int g = component();
                const int b = component();
                setEntry(colours, filled++, r, g, b);
            } else if (model == "CMYK") {
                const int c = component();
                const int m = component();
                const int y = component();
                const int k = component();
                const QColor rgb = QColor::fromCmyk(c, m, y, k);
                setEntry(colours, filled++, rgb.red(), rgb.green(), rgb.blue());
            } else if (model == "Gray") {
                const int grey = component();
                setEntry(colours, filled++, grey, grey, grey);
            } else {
                skip(device, 12); // LAB: three values
            }
            skip(device, 2); // colour type: global, spot or normal
            break;
        }
        case 0xC001: // group start and end carry a name, not a length to trust
        case 0xC002:
            skip(device, 2 * qint64(readU16(device)));
            break;
        default:
            skip(device, length);
            break;
        }
    }
    return true;
}
