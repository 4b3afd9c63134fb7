/*
 * Reads a RIFF palette at fixed offsets: it checks the form and chunk names at byte 8, copies the
 * entry block from byte 24 over the colour array and turns the order round.
 */
#include "imaging/qriffpalette.h"

#include "imaging/qrgba.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

bool QRIFFPalette::read(QIODevice *device, QRGBPal *colours)
{
    if (!device->seek(8) || device->read(8) != QByteArrayLiteral("PAL data"))
        return false;
    const QByteArray sizeBytes = device->read(4);
    if (sizeBytes.size() < 4)
        return false;
    // The chunk size counts the version and entry count words before the entries.
    const quint32 length = qFromLittleEndian<quint32>(sizeBytes.constData()) - 4u;
    // A size field below 4 has wrapped round to a huge number and fails here too; 1028 gives 1024,
    // 256 entries of 4 bytes.
    if (length > 1024)
        return false;
    if (!device->seek(24))
        return false;
    const QByteArray entries = device->read(length);
    if (entries.size() < qsizetype(length))
        return false;
    uchar *out = bytes(colours);
    std::memcpy(out, entries.constData(), length);
    for (int i = 0; i < 256; ++i)
        out[4 * i + 3] = 255;
    reversePal(*colours);
    return true;
}
