#ifndef QPAINTERPALETTE_H
#define QPAINTERPALETTE_H

#include "imaging/qabstractpalette.h"

// Painter swatch text: lines of "R: r, G: g, B: b" with an optional "A: a".
class QPainterPalette : public QAbstractPalette
{
public:
    bool read(QIODevice *device, QRGBPal *colours) override;
};

#endif // QPAINTERPALETTE_H
