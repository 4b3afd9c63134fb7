/*
 * Answers colour and index queries from a palette held as a member.
 */
#include "painting/qbasicimagepalette.h"

#include "imaging/qrgbpalette.h"

#include <algorithm>

QBasicImagePalette::QBasicImagePalette(const QRGBPal &colours, QObject *parent)
    : QImagePalette(parent), m_colours(colours)
{
}

uchar QBasicImagePalette::indexOf(const QColor &colour) const
{
    // This method is const, so the QRGBPalette wrapper gets the address of a local copy instead of
    // the member's.
    QRGBPal copy = m_colours;
    return QRGBPalette(&copy).nearest(QRGBA(colour));
}

void QBasicImagePalette::copyColors(QRGBA out[256]) const
{
    std::copy(m_colours.begin(), m_colours.end(), out);
}
