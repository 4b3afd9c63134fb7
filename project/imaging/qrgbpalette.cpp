/*
 * Edits a palette of 256 colours that is held by pointer, and converts palettes to and from colour
 * tables. Each colour-changing method packs its work into a function and passes it to one common
 * routine, which signals before and after and applies the function in between. Arguments that
 * might refer into the palette are copied before the first signal. Many edits take a mask with one
 * byte per entry, and the lookups read the array directly without signalling.
 */
#include "imaging/qrgbpalette.h"

#include <utility>

namespace {

// A null mask selects every entry; otherwise the mask must hold 256 bytes.
inline bool selected(const uchar *mask, int i)
{
    return !mask || mask[i] != 0;
}

// Squared distance over the three colours. Alpha is left out, so callers that care about it must
// compare it themselves.
inline int distance2(const QRGBA &a, const QRGBA &b)
{
    const int dr = int(a.red) - int(b.red);
    const int dg = int(a.green) - int(b.green);
    const int db = int(a.blue) - int(b.blue);
    return dr * dr + dg * dg + db * db;
}

// Step k of a gradient from c1 to c2; the quotient drops its fraction towards 0.
inline QRGBA gradientStep(const QRGB &c1, const QRGB &c2, int k, int div)
{
    // div must not be 0. From red 100 to 0 with div 3, step 1 gives 100 - 33 = 67 and step 2 gives
    // 34.
    return QRGBA(uchar(c1.red + (k * (int(c2.red) - int(c1.red))) / div),
                 uchar(c1.green + (k * (int(c2.green) - int(c1.green))) / div),
                 uchar(c1.blue + (k * (int(c2.blue) - int(c1.blue))) / div), 255);
}

inline uchar avgOf(const QRGBA &c)
{
    return uchar((c.red + c.green + c.blue) / 3);
}

void transformEntry(int op, QRGBA &c)
{
    // Taken before the switch because the cases overwrite the channels it is computed from.
    const int avg = avgOf(c);
    switch (op) {
    // A swap is its own inverse, so both directions of a pair share one case.
    case QRGBPalette::BlueToRed:
    case QRGBPalette::RedToBlue:
        std::swap(c.red, c.blue);
        break;
    case QRGBPalette::BlueToGreen:
    case QRGBPalette::GreenToBlue:
        std::swap(c.green, c.blue);
        break;
    case QRGBPalette::GreenToRed:
    case QRGBPalette::RedToGreen:
        std::swap(c.red, c.green);
        break;
    case QRGBPalette::Lighter:
        c.lighten(32);
        break;
    case QRGBPalette::Darker:
        c.darken(32);
        break;
    case QRGBPalette::Monochrome:
        c.red = c.green = c.blue = uchar(avg);
        break;
    case QRGBPalette::Fire:
        // An average of 200 gives red 255 after clamping and green 100.
        c.red = clampByte(avg + 100);
        c.green = uchar(avg / 2);
        c.blue = 0;
        break;
    case QRGBPalette::Sapphire:
        c.red = clampByte(avg / 4 + 60);
        c.green = 0;
        c.blue = clampByte(avg / 2 + 60);
        break;
    case QRGBPalette::Stone:
        // No clamp is needed: averages up to 127 rise to at most 177, and those from 128 fall to
        // no less than 78.
        c.red = c.green = c.blue = uchar(avg <= 127 ? avg + 50 : avg - 50);
        break;
    case QRGBPalette::MuchLighter:
        c.lighten(128);
        break;
    case QRGBPalette::MuchDarker:
        c.darken(128);
        break;
    default:
        break;
    }
}

} // namespace

QRGBPalette::QRGBPalette(QRGBPal *colours)
    : QObject(nullptr), m_colors(colours)
{
}

// Switches the array without emitting either signal.
void QRGBPalette::setData(QRGBPal *colours)
{
    m_colors = colours;
}

// Every edit goes through here. A receiver of changing() may record a history
// step and move this object to another copy of the colours, so the array is
// looked up only after the signal.
template <typename Edit>
void QRGBPalette::edit(Edit apply)
{
    // Without an array nothing is signalled and the edit is dropped.
    if (!m_colors)
        return;
    emit changing();
    if (m_colors)
        apply(*m_colors);
    // Sent even when the edit altered nothing, for example after a transform with an unknown
    // operation.
    emit changed();
}

void QRGBPalette::setColors(const QRGBPal &colours)
{
    // The source may be the edited array itself or a copy that changing()
    // replaces, so take it first.
    const QRGBPal source = colours;
    edit([&](QRGBPal &pal) { pal = source; });
}

void QRGBPalette::colors(QRGBPal &out) const
{
    if (m_colors)
        out = *m_colors;
}

void QRGBPalette::setColor(uchar index, const QRGBA &c)
{
    const QRGBA colour = c;
    edit([&](QRGBPal &pal) { pal[index] = colour; });
}

QColor QRGBPalette::color(uchar index) const
{
    return rgba(index).toQColor();
}

QRGBA QRGBPalette::rgba(uchar index) const
{
    return m_colors ? (*m_colors)[index] : QRGBA();
}

uchar QRGBPalette::nearest(const QRGBA &c) const
{
    if (!m_colors)
        return 0;
    const QRGBPal &pal = *m_colors;
    int best = 0x7FFFFFFF;
    // The kept alpha difference is the signed difference cut to a byte, and a
    // later entry at the same distance wins when its signed difference is below
    // that byte: an entry whose alpha matches c beats an earlier, more
    // transparent one (opaque black over the transparent entry 0).
    uchar keptAlpha = 255;
    int result = 0;
    for (int i = 0; i < 256; ++i) {
        const int d = distance2(pal[i], c);
        const int a = int(pal[i].alpha) - int(c.alpha);
        // Looking for opaque black with transparent black at entry 0: its difference -255 is kept
        // as byte 1. An opaque black entry 5 has the same distance and difference 0, which is
        // below 1, so it wins. A further opaque black doesn't, as 0 is not below 0.
        if (d < best || (d == best && a < int(keptAlpha))) {
            best = d;
            keptAlpha = uchar(a);
            result = i;
        }
    }
    return uchar(result);
}

void QRGBPalette::fill(const uchar *mask, const QRGBA &c)
{
    const QRGBA colour = c;
    edit([&](QRGBPal &pal) {
        for (int i = 0; i < 256; ++i) {
            if (selected(mask, i))
                pal[i] = colour;
        }
    });
}

void QRGBPalette::gradient(uchar from, const QRGB &c1, uchar to, const QRGB &c2)
{
    const QRGB a = c1;
    const QRGB b = c2;
    edit([&](QRGBPal &pal) {
        if (from < to) {
            // From 10 to 14 with red going from 0 to 90, entries 10 to 13 get 0, 30, 60 and 90.
            // Step 0 divides by n because n - 1 would be 0 for a range of one.
            const int n = to - from;
            // Entry from is c1 exactly and entry to - 1 is c2 exactly; entry to
            // is not written.
            for (int k = 0; k < n; ++k)
                pal[from + k] = gradientStep(a, b, k, k == 0 ? n : n - 1);
        }
    });
}

void QRGBPalette::gradientSelection(const uchar *mask, const QRGB &c1, const QRGB &c2)
{
    const QRGB a = c1;
    const QRGB b = c2;
    int count = 0;
    for (int i = 0; i < 256; ++i)
        count += selected(mask, i);
    edit([&](QRGBPal &pal) {
        int k = 0;
        for (int i = 0; i < 256; ++i) {
            if (!selected(mask, i))
                continue;
            // The last selected entry gets c2 exactly. With a single one selected, the divisor is
            // 1 instead of 0 and the entry gets c1.
            pal[i] = gradientStep(a, b, k, k == 0 ? count : count - 1);
            ++k;
        }
    });
}

void QRGBPalette::replaceDuplicates(const QRGB &c)
{
    const QRGBA replacement(c.red, c.green, c.blue, 255);
    edit([&](QRGBPal &pal) {
        // The last copy of a colour survives. If entries 3, 5 and 9 are equal, i = 5 replaces
        // entry 3 and i = 9 replaces entry 5. Entry 0 is neither compared nor replaced.
        for (int i = 2; i < 256; ++i) {
            for (int j = i - 1; j >= 1; --j) {
                if (pal[j] == pal[i]) {
                    pal[j] = replacement;
                    break;
                }
            }
        }
    });
}

void QRGBPalette::appendMissing(const QRGBPal &other)
{
    const QRGBPal source = other;
    edit([&](QRGBPal &pal) {
        // Missing colours overwrite the palette from its end downwards, the first one landing in
        // entry 255 and the next in 254.
        int write = 255;
        for (int k = 0; k < 256 && write >= 0; ++k) {
            bool found = false;
            // The search runs over the palette as changed so far, so a colour that the source
            // holds twice in a row is written once. Alpha counts in the comparison.
            for (int i = 0; i < 256 && !found; ++i)
                found = pal[i] == source[k];
            if (!found)
                pal[write--] = source[k];
        }
    });
}

void QRGBPalette::transform(int op, const uchar *mask)
{
    edit([&](QRGBPal &pal) {
        if (op >= BlueToRed && op <= MuchDarker) {
            for (int i = 0; i < 256; ++i) {
                if (selected(mask, i))
                    transformEntry(op, pal[i]);
            }
        }
    });
}

void QRGBPalette::reverse(const uchar *mask, bool keepEndAlphas)
{
    edit([&](QRGBPal &pal) {
        int i = 0;
        int j = 255;
        for (;;) {
            // Selected entries are paired from the outside in. With 2, 5 and 9 selected, 2 and 9
            // trade places and 5 stays.
            if (mask) {
                while (i < 255 && !mask[i])
                    ++i;
                while (j > 0 && !mask[j])
                    --j;
            }
            if (i >= 255 || j <= 0 || i >= j)
                break;
            std::swap(pal[i], pal[j]);
            ++i;
            --j;
        }
        // After a full reversal this puts the alphas of both ends back at their old indices, while
        // the colours stay swapped.
        if (keepEndAlphas)
            std::swap(pal[0].alpha, pal[255].alpha);
    });
}

void QRGBPalette::sortBySimilarity()
{
    edit([&](QRGBPal &pal) {
        // Greedy chain: entry 0 stays, and each position takes the remaining colour closest to the
        // one before it. Reds 0, 200, 10, 90 become 0, 10, 90, 200. On a tie the lowest index
        // wins.
        for (int i = 1; i < 255; ++i) {
            int best = i;
            int bestDistance = distance2(pal[i], pal[i - 1]);
            for (int j = i + 1; j < 256; ++j) {
                const int d = distance2(pal[j], pal[i - 1]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = j;
                }
            }
            std::swap(pal[i], pal[best]);
        }
    });
}

void QRGBPalette::adjustHsl(const uchar *mask, short hueDelta, short saturationDelta)
{
    edit([&](QRGBPal &pal) {
        for (int i = 0; i < 256; ++i) {
            if (!selected(mask, i))
                continue;
            QRGBA &entry = pal[i];
            int h = 0;
            int s = 0;
            int l = 0;
            entry.toQColor().getHsl(&h, &s, &l);
            // An achromatic colour has hue -1, which counts as it is.
            h = qBound(0, h + hueDelta, 359);
            // Hue and saturation stop at their limits and don't wrap: hue 350 plus 20 gives 359.
            // Greys have saturation 0, so a positive change tints them.
            s = qBound(0, s + saturationDelta, 255);
            const QColor rgb = QColor::fromHsl(h, s, l).toRgb();
            entry.red = uchar(rgb.red());
            entry.green = uchar(rgb.green());
            entry.blue = uchar(rgb.blue());
        }
    });
}

void QRGBPalette::adjustRgb(const uchar *mask, short redDelta, short greenDelta, short blueDelta)
{
    edit([&](QRGBPal &pal) {
        for (int i = 0; i < 256; ++i) {
            if (!selected(mask, i))
                continue;
            QRGBA &entry = pal[i];
            // The sum is an int, so 250 + 20 reaches the clamp as 270 and becomes 255 instead of
            // wrapping to 14.
            entry.red = clampByte(entry.red + redDelta);
            entry.green = clampByte(entry.green + greenDelta);
            entry.blue = clampByte(entry.blue + blueDelta);
        }
    });
}

void QRGBPalette::toColorTable(const QRGBPal *colours, QVector<QRgb> &table)
{
    // A null palette brings the table to exactly 256 entries, keeping those it has, while a real
    // one is appended. A table of 16 entries thus ends with 256 or 272.
    if (!colours) {
        if (table.size() < 256)
            table.resize(256, 0);
        else
            table.resize(256);
        return;
    }
    table.reserve(table.size() + 256);
    for (const QRGBA &c : *colours)
        table.append(c.toQRgb());
}

void QRGBPalette::fromColorTable(const QVector<QRgb> &table, QRGBPal &out)
{
    // Entries past 256 are ignored, and a shorter table leaves the rest of the palette as it was.
    const int n = int(qMin<qsizetype>(table.size(), 256));
    for (int k = 0; k < n; ++k)
        out[k] = QRGBA(table.at(k));
}
