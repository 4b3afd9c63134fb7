#ifndef HQBLEND_H
#define HQBLEND_H

#include <QtGlobal>

// The colour test and the weighted means shared by the hq2x, hq3x and hq4x
// enlargers. Colours are 0x00RRGGBB words (the enlargers pass them reduced to
// 5-6-5 precision), alphas plain numbers 0..255; every blend writes one
// 0xAARRGGBB word whose four channels are each the floored weighted mean.

// The key of a colour: Y = (r+g+b)>>2, U = 128+((r-b)>>2), V = 128+((2g-r-b)>>3),
// packed Y << 16 | U << 8 | V. Alpha plays no part.
quint32 hqKey(quint32 colour);

// True when the two colours count as visibly different: their keys differ by
// more than 48 in Y, 7 in U or 6 in V. Symmetric; alpha is ignored.
bool hqDiff(quint32 first, quint32 second);

void hqBlend71(quint32 *target, quint32 colour1, quint32 colour2, quint32 alpha1, quint32 alpha2);
void hqBlend53(quint32 *target, quint32 colour1, quint32 colour2, quint32 alpha1, quint32 alpha2);
void hqBlend521(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                quint32 alpha2, quint32 alpha3);
void hqBlend611(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                quint32 alpha2, quint32 alpha3);
void hqBlend233(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                quint32 alpha2, quint32 alpha3);
void hqBlend1411(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                 quint32 alpha2, quint32 alpha3);
void hqBlend277(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                quint32 alpha2, quint32 alpha3);

#endif // HQBLEND_H
