#ifndef QJASCPALETTE_H
#define QJASCPALETTE_H

#include "imaging/qabstractpalette.h"

// JASC-PAL text palette with CR LF line ends.
class QJascPalette : public QAbstractPalette
{
public:
    bool read(QIODevice *device, QRGBPal *colours) override;
};

#endif // QJASCPALETTE_H
