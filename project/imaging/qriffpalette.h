#ifndef QRIFFPALETTE_H
#define QRIFFPALETTE_H

#include "imaging/qabstractpalette.h"

// RIFF palette: a "PAL " form whose "data" chunk lists red, green, blue and
// flags per entry, in the engine's order (the first being entry 255).
class QRIFFPalette : public QAbstractPalette
{
public:
    bool read(QIODevice *device, QRGBPal *colours) override;
};

#endif // QRIFFPALETTE_H
