#ifndef QRGBA_H
#define QRGBA_H

#include <QColor>
#include <QRgb>
#include <QtGlobal>

#include <cstring>

// A colour of three bytes, red, green and blue, with nothing between them.
struct QRGB
{
    uchar red = 0;
    uchar green = 0;
    uchar blue = 0;

    QRGB() = default;
    QRGB(uchar r, uchar g, uchar b) : red(r), green(g), blue(b) {}
    QRGB(const QColor &c) : red(uchar(c.red())), green(uchar(c.green())), blue(uchar(c.blue())) {}

    friend bool operator==(const QRGB &a, const QRGB &b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
    friend bool operator!=(const QRGB &a, const QRGB &b) { return !(a == b); }
};

// A colour of four bytes in palette order: red, green, blue, alpha. The
// default is opaque black; alpha 0 is fully transparent.
struct QRGBA
{
    uchar red = 0;
    uchar green = 0;
    uchar blue = 0;
    uchar alpha = 255;

    QRGBA() = default;
    QRGBA(uchar r, uchar g, uchar b, uchar a = 255) : red(r), green(g), blue(b), alpha(a) {}
    explicit QRGBA(QRgb v)
        : red(uchar(qRed(v))), green(uchar(qGreen(v))), blue(uchar(qBlue(v))), alpha(uchar(qAlpha(v)))
    {
    }
    QRGBA(const QRGB &c) : red(c.red), green(c.green), blue(c.blue), alpha(255) {}
    QRGBA(const QColor &c)
        : red(uchar(c.red())), green(uchar(c.green())), blue(uchar(c.blue())), alpha(uchar(c.alpha()))
    {
    }

    QRGB toRGB() const { return QRGB(red, green, blue); }
    QRgb toQRgb() const
    {
        return (QRgb(alpha) << 24) | (QRgb(red) << 16) | (QRgb(green) << 8) | QRgb(blue);
    }
    QColor toQColor() const
    {
        QColor c;
        c.setRgb(red, green, blue, alpha);
        return c;
    }

    // Raise or lower the three colour channels, stopping at the ends; alpha stays.
    QRGBA &lighten(uchar d)
    {
        red = uchar(qMin(255, red + d));
        green = uchar(qMin(255, green + d));
        blue = uchar(qMin(255, blue + d));
        return *this;
    }
    QRGBA &darken(uchar d)
    {
        red = uchar(qMax(0, red - d));
        green = uchar(qMax(0, green - d));
        blue = uchar(qMax(0, blue - d));
        return *this;
    }

    bool operator!=(QRgb v) const { return toQRgb() != v; }

    friend bool operator==(const QRGBA &a, const QRGBA &b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
    }
    friend bool operator!=(const QRGBA &a, const QRGBA &b) { return !(a == b); }
};

static_assert(sizeof(QRGB) == 3, "QRGB must be three packed bytes");
static_assert(sizeof(QRGBA) == 4, "QRGBA must be four packed bytes");

// One palette: 256 colours, entry 0 first, 1024 bytes with no header. Entry 0
// is the transparent colour of an indexed sprite. A new palette is opaque black.
struct QRGBPal
{
    QRGBA entries[256];

    enum { Size = 256 };

    QRGBA &operator[](int i) { return entries[i]; }
    const QRGBA &operator[](int i) const { return entries[i]; }

    QRGBA *data() { return entries; }
    const QRGBA *data() const { return entries; }
    QRGBA *begin() { return entries; }
    QRGBA *end() { return entries + Size; }
    const QRGBA *begin() const { return entries; }
    const QRGBA *end() const { return entries + Size; }

    // Palettes are equal when all 1024 bytes are, alpha included.
    friend bool operator==(const QRGBPal &a, const QRGBPal &b)
    {
        return std::memcmp(a.entries, b.entries, sizeof(a.entries)) == 0;
    }
    friend bool operator!=(const QRGBPal &a, const QRGBPal &b) { return !(a == b); }
};

static_assert(sizeof(QRGBPal) == 1024, "QRGBPal must be 256 packed colours");

// v limited to 0..255.
inline uchar clampByte(int v)
{
    return uchar(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The engine's ACT and RIFF palettes list entry 255 first; memory keeps entry 0
// first, so every such palette is reversed on its way in and out.
void reversePal(QRGBPal &colours);

// The highest index from 254 down to 1 whose colour differs from entry 255, or
// 0 when entries 1 to 254 all equal it; tells a 32-colour palette, whose tail
// repeats one colour, from a full one.
ushort lastDistinctIndex(const QRGBPal &colours);

#endif // QRGBA_H
