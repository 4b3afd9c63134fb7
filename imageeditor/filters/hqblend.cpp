/*
 * Judges whether two colours look different and mixes two or three colours by fixed weights. The
 * test turns each colour into a packed brightness and colour key and compares the parts against
 * limits. The blends multiply green, red with blue, and alpha as three separate sums, which
 * packMix cuts back to bytes and joins into one word. Nothing is kept between calls.
 */
#include "filters/hqblend.h"

namespace {

// Arithmetic shift right that rounds down for negative values on every compiler.
inline int shiftDown(int value, int bits)
{
    // The complement makes a negative value non-negative before the shift: -5 by 2 bits goes to 4,
    // then 1, then -2, the floor of -1.25.
    return value >= 0 ? value >> bits : ~(~value >> bits);
}

// Red and blue travel together under one mask and green alone, so a weighted
// sum needs two multiplications per term; the sums are masked to drop the
// fractions and shifted back. Exact per channel because no channel's sum can
// reach the next channel at totals 8 and 16.
template <int Shift>
inline quint32 packMix(quint32 green, quint32 redBlue, quint32 alpha)
{
    static_assert(Shift == 3 || Shift == 4, "totals of 8 and 16 only");
    constexpr quint32 greenMask = Shift == 3 ? 0x0007f800u : 0x000ff000u;
    constexpr quint32 redBlueMask = Shift == 3 ? 0x07f807f8u : 0x0ff00ff0u;
    // Without the masks, red's fraction bits would shift down into green and green's into blue.
    // With weights 7 and 1, blue 255 and 0 sum to 1785, masked to 1784, giving 223. Alpha has no
    // channel below it, so the shift alone drops its fraction.
    return (((green & greenMask) + (redBlue & redBlueMask)) >> Shift) | ((alpha >> Shift) << 24);
}

} // namespace

// Y stays within 0..191 and U and V within 64..191, so each fits its byte and the fields cannot
// overlap. Pure red gives Y 63, U 191 and V 96.
quint32 hqKey(quint32 colour)
{
    const int r = int((colour >> 16) & 0xff);
    const int g = int((colour >> 8) & 0xff);
    const int b = int(colour & 0xff);
    const int y = (r + g + b) >> 2;
    const int u = 128 + shiftDown(r - b, 2);
    const int v = 128 + shiftDown(2 * g - r - b, 3);
    return quint32(y) << 16 | quint32(u) << 8 | quint32(v);
}

// The limits themselves still count as alike: against black, grey 65 has Y 48 and passes as the
// same, while grey 66 has Y 49 and differs.
bool hqDiff(quint32 first, quint32 second)
{
    const quint32 k1 = hqKey(first);
    const quint32 k2 = hqKey(second);
    const int dy = int(k1 >> 16) - int(k2 >> 16);
    const int du = int((k1 >> 8) & 0xff) - int((k2 >> 8) & 0xff);
    const int dv = int(k1 & 0xff) - int(k2 & 0xff);
    return qAbs(dy) > 48 || qAbs(du) > 7 || qAbs(dv) > 6;
}

void hqBlend71(quint32 *target, quint32 colour1, quint32 colour2, quint32 alpha1, quint32 alpha2)
{
    *target = packMix<3>((colour1 & 0xff00) * 7 + (colour2 & 0xff00),
                         (colour1 & 0xff00ff) * 7 + (colour2 & 0xff00ff), alpha1 * 7 + alpha2);
}

void hqBlend53(quint32 *target, quint32 colour1, quint32 colour2, quint32 alpha1, quint32 alpha2)
{
    *target = packMix<3>((colour1 & 0xff00) * 5 + (colour2 & 0xff00) * 3,
                         (colour1 & 0xff00ff) * 5 + (colour2 & 0xff00ff) * 3, alpha1 * 5 + alpha2 * 3);
}

namespace {

template <int Shift, quint32 W1, quint32 W2, quint32 W3>
inline quint32 mix3(quint32 c1, quint32 c2, quint32 c3, quint32 a1, quint32 a2, quint32 a3)
{
    // With a larger total, a channel could outgrow its mask; with a smaller one, every mix would
    // come out too dark. At 8, a full channel sums to 255 * 8 = 0x7f8, exactly the width of the
    // mask.
    static_assert(W1 + W2 + W3 == (1u << Shift), "weights must add up to the total");
    return packMix<Shift>((c1 & 0xff00) * W1 + (c2 & 0xff00) * W2 + (c3 & 0xff00) * W3,
                          (c1 & 0xff00ff) * W1 + (c2 & 0xff00ff) * W2 + (c3 & 0xff00ff) * W3,
                          a1 * W1 + a2 * W2 + a3 * W3);
}

} // namespace

void hqBlend521(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                quint32 alpha2, quint32 alpha3)
{
    *target = mix3<3, 5, 2, 1>(colour1, colour2, colour3, alpha1, alpha2, alpha3);
}

void hqBlend611(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                quint32 alpha2, quint32 alpha3)
{
    *target = mix3<3, 6, 1, 1>(colour1, colour2, colour3, alpha1, alpha2, alpha3);
}

void hqBlend233(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                quint32 alpha2, quint32 alpha3)
{
    *target = mix3<3, 2, 3, 3>(colour1, colour2, colour3, alpha1, alpha2, alpha3);
}

void hqBlend1411(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                 quint32 alpha2, quint32 alpha3)
{
    *target = mix3<4, 14, 1, 1>(colour1, colour2, colour3, alpha1, alpha2, alpha3);
}

// The first colour has the smallest weight here, so argument order matters: colour1 gives an
// eighth and the other two 7/16 each.
void hqBlend277(quint32 *target, quint32 colour1, quint32 colour2, quint32 colour3, quint32 alpha1,
                quint32 alpha2, quint32 alpha3)
{
    *target = mix3<4, 2, 7, 7>(colour1, colour2, colour3, alpha1, alpha2, alpha3);
}
