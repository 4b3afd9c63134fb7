#ifndef QBASICIMAGEPALETTE_H
#define QBASICIMAGEPALETTE_H

#include "imaging/qrgba.h"
#include "painting/qimagepalette.h"

// A colour source over 256 colours of its own, with foreground and background
// indices; a colour's index is the nearest entry (QRGBPalette::nearest). Used
// where the image document runs without the editor's palette panel.
class QBasicImagePalette : public QImagePalette
{
    Q_OBJECT

public:
    explicit QBasicImagePalette(const QRGBPal &colours = QRGBPal(), QObject *parent = nullptr);

    uchar background() const override { return m_background; }
    uchar foreground() const override { return m_foreground; }
    QRgb rgb(uchar index) const override { return m_colours[index].toQRgb(); }
    uchar indexOf(const QColor &colour) const override;
    void setForeground(uchar index) override { m_foreground = index; }
    void setBackground(uchar index) override { m_background = index; }
    const QRGBA *colors() const override { return m_colours.entries; }
    void copyColors(QRGBA out[256]) const override;

    void setColors(const QRGBPal &colours) { m_colours = colours; }

private:
    QRGBPal m_colours;
    uchar m_foreground = 1;
    uchar m_background = 0;
};

#endif // QBASICIMAGEPALETTE_H
