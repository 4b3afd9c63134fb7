#ifndef PALFXPARAMS_H
#define PALFXPARAMS_H

#include "imaging/qrgba.h"

#include <QString>

// The parameters of the engine's PalFX state controller, as the PalFX editor
// composes them: per channel an addition, a multiplication (256 is 1.0) and
// a sine amplitude, the sine's period in ticks, the saturation (256 keeps
// the colours, 0 makes them grey) and the inversion.
struct PalFXParams
{
    int addRed = 0;
    int addGreen = 0;
    int addBlue = 0;
    int mulRed = 256;
    int mulGreen = 256;
    int mulBlue = 256;
    int sinRed = 0;
    int sinGreen = 0;
    int sinBlue = 0;
    int period = 1;
    int color = 256;
    bool invert = false;

    // The ranges the editor's fields hold.
    static constexpr int AddMin = -256, AddMax = 256;
    static constexpr int MulMin = -512, MulMax = 512;
    static constexpr int SinMin = -256, SinMax = 256;
    static constexpr int PeriodMin = 1, PeriodMax = 65535;
    static constexpr int ColorMin = 0, ColorMax = 256;

    // Every value held into its range.
    PalFXParams clamped() const;

    // The palette as the engine shows it t ticks into the effect: the
    // saturation, the inversion, then the sine, the addition and the
    // multiplication, each channel held to 0..255. Alpha is kept.
    QRGBPal apply(const QRGBPal &base, int t) const;

    // The state controller in the engine's language, trigger and time left
    // empty for the user.
    QString controllerText() const;

    friend bool operator==(const PalFXParams &a, const PalFXParams &b);
    friend bool operator!=(const PalFXParams &a, const PalFXParams &b) { return !(a == b); }
};

#endif // PALFXPARAMS_H
