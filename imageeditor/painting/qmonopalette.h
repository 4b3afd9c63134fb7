#ifndef QMONOPALETTE_H
#define QMONOPALETTE_H

#include "painting/qimagepalette.h"

// The two-colour source of the selection mask, whose pixels are 0 (not
// selected, opaque black) and 1 (selected, opaque white). It has no palette of
// its own and ignores changes of its colours.
class QMonoPalette : public QImagePalette
{
    Q_OBJECT

public:
    using QImagePalette::QImagePalette;

    uchar background() const override { return 0; }
    uchar foreground() const override { return 1; }
    QRgb rgb(uchar index) const override { return index == 0 ? 0xff000000u : 0xffffffffu; }
    // 0 for opaque black only; every other colour, transparent black included, is 1.
    uchar indexOf(const QColor &colour) const override { return colour == QColor(Qt::black) ? 0 : 1; }
    void setForeground(uchar) override {}
    void setBackground(uchar) override {}
    const QRGBA *colors() const override { return nullptr; }
    void copyColors(QRGBA *) const override {}
};

#endif // QMONOPALETTE_H
