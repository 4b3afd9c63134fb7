#ifndef QACTPALETTE_H
#define QACTPALETTE_H

#include "imaging/qabstractpalette.h"

// ACT palette of the engine: 768 bytes of red, green, blue, entry 255 first.
class QACTPalette : public QAbstractPalette
{
public:
    bool read(QIODevice *device, QRGBPal *colours) override;
};

#endif // QACTPALETTE_H
