#ifndef QACOPALETTE_H
#define QACOPALETTE_H

#include "imaging/qabstractpalette.h"

// Colour swatches (ACO), version 1 section: big-endian records of colour space and four values.
class QACOPalette : public QAbstractPalette
{
public:
    bool read(QIODevice *device, QRGBPal *colours) override;
};

#endif // QACOPALETTE_H
