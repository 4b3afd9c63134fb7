#ifndef QIMAGEPALETTE_H
#define QIMAGEPALETTE_H

#include <QColor>
#include <QObject>
#include <QRgb>

struct QRGBA;

// The one colour source of the image editor: which indices are the foreground
// and background colours, which colour an index stands for and which index a
// colour has. The canvas, its painters and the tools hold a plain pointer to
// it; whoever made the source deletes it.
class QImagePalette : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual uchar background() const = 0;
    virtual uchar foreground() const = 0;
    virtual QRgb rgb(uchar index) const = 0;
    virtual uchar indexOf(const QColor &colour) const = 0;
    virtual void setForeground(uchar index) = 0;
    virtual void setBackground(uchar index) = 0;
    // The 256 colours, or null when the source has no palette of its own.
    virtual const QRGBA *colors() const = 0;
    // Copies the 256 colours into `out`; leaves it alone without a palette.
    virtual void copyColors(QRGBA out[256]) const = 0;
};

#endif // QIMAGEPALETTE_H
