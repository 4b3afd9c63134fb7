#include "imaging/qactpalette.h"

#include "imaging/qrgba.h"

#include <QIODevice>

bool QACTPalette::read(QIODevice *device, QRGBPal *colours)
{
    // Longer files (some tools append a colour count) are read by their first 768 bytes.
    const QByteArray data = device->read(768);
    if (data.size() < 768)
        return false;
    const uchar *triple = reinterpret_cast<const uchar *>(data.constData());
    for (int k = 0; k < 256; ++k, triple += 3)
        setEntry(colours, k, triple[0], triple[1], triple[2]);
    reversePal(*colours);
    return true;
}
