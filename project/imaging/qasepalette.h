#ifndef QASEPALETTE_H
#define QASEPALETTE_H

#include "imaging/qabstractpalette.h"

// Swatch exchange (ASE): big-endian blocks of colours, groups and others.
class QASEPalette : public QAbstractPalette
{
public:
    bool read(QIODevice *device, QRGBPal *colours) override;
};

#endif // QASEPALETTE_H
