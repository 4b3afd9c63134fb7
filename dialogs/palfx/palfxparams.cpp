/*
 * Turns one set of palette effect parameters into recoloured palettes and into controller text.
 * apply() sends each colour through a fixed chain for one tick t and carries nothing over to the
 * next tick. controllerText() writes the fields as they stand, without clamping them.
 */
#include "palfx/palfxparams.h"

#include <QtGlobal>

#include <cmath>

PalFXParams PalFXParams::clamped() const
{
    PalFXParams p = *this;
    for (int *v : {&p.addRed, &p.addGreen, &p.addBlue})
        *v = qBound(AddMin, *v, AddMax);
    for (int *v : {&p.mulRed, &p.mulGreen, &p.mulBlue})
        *v = qBound(MulMin, *v, MulMax);
    for (int *v : {&p.sinRed, &p.sinGreen, &p.sinBlue})
        *v = qBound(SinMin, *v, SinMax);
    p.period = qBound(PeriodMin, p.period, PeriodMax);
    p.color = qBound(ColorMin, p.color, ColorMax);
    return p;
}

QRGBPal PalFXParams::apply(const QRGBPal &base, int t) const
{
    // A period below 1 would divide by zero; the fields never hold one.
    const double s = std::sin(t * 6.283185307179586 / double(qMax(1, period)));
    const auto channel = [s](int c1, int sine, int add, int mul) {
        // The factor is 1/256, so mul 256 keeps the value. With c1 100, add 56, mul 512 and no
        // sine, v is 156 * 512 / 256 = 312, which is held to 256 and then to 255.
        const double v = (s * sine + double(c1 + add)) * mul * 0.00390625;
        // Held first, so that the conversion to int stays defined.
        return int(clampByte(int(qBound(-1.0, v, 256.0))));
    };
    QRGBPal out;
    for (int i = 0; i < QRGBPal::Size; ++i) {
        const QRGBA &c = base[i];
        // color blends between the mean and the channel: red 200 with mean 100 and color 128 gives
        // 100 + 100 * 128 / 256 = 150.
        const int m = (c.red + c.green + c.blue) / 3;
        int r1 = clampByte(m + ((c.red - m) * color) / 256);
        int g1 = clampByte(m + ((c.green - m) * color) / 256);
        int b1 = clampByte(m + ((c.blue - m) * color) / 256);
        if (invert) {
            r1 = 255 - r1;
            g1 = 255 - g1;
            b1 = 255 - b1;
        }
        out[i] = QRGBA(uchar(channel(r1, sinRed, addRed, mulRed)), uchar(channel(g1, sinGreen, addGreen, mulGreen)),
                       uchar(channel(b1, sinBlue, addBlue, mulBlue)), c.alpha);
    }
    return out;
}

QString PalFXParams::controllerText() const
{
    // arg() fills the lowest marker left, so the calls must follow the order %1 to %12.
    return QStringLiteral("[State 0, PalFXWiz]\ntype = PalFX\ntrigger1 = \ntime = \nadd = %1,%2,%3\nmul = %4,%5,%6\n"
                          "sinadd = %7,%8,%9,%10\ninvertall = %11\ncolor = %12\n")
        .arg(addRed)
        .arg(addGreen)
        .arg(addBlue)
        .arg(mulRed)
        .arg(mulGreen)
        .arg(mulBlue)
        .arg(sinRed)
        .arg(sinGreen)
        .arg(sinBlue)
        .arg(period)
        .arg(invert ? 1 : 0)
        .arg(color);
}

// A new field must be added here too, or sets differing only in it compare equal.
bool operator==(const PalFXParams &a, const PalFXParams &b)
{
    return a.addRed == b.addRed && a.addGreen == b.addGreen && a.addBlue == b.addBlue && a.mulRed == b.mulRed
        && a.mulGreen == b.mulGreen && a.mulBlue == b.mulBlue && a.sinRed == b.sinRed && a.sinGreen == b.sinGreen
        && a.sinBlue == b.sinBlue && a.period == b.period && a.color == b.color && a.invert == b.invert;
}
