/*
 * Mirrors a palette in place and finds the last entry before its repeated tail colour.
 */
#include "imaging/qrgba.h"

#include <utility>

void reversePal(QRGBPal &colours)
{
    // Going past the middle would swap the pairs back.
    for (int i = 0; i < 128; ++i)
        std::swap(colours[i], colours[255 - i]);
}

ushort lastDistinctIndex(const QRGBPal &colours)
{
    for (int i = 254; i >= 1; --i) {
        if (colours[i] != colours[255])
            return ushort(i);
    }
    return 0;
}
