/*
 * Doubles a picture with a table of blending rules, chosen by which neighbours differ from the
 * centre pixel. topLeft writes the entry of one output pixel for a pattern p: neighbours 1, 2 and
 * 4 pick the branch, and lists of particular patterns pick the exceptions. The table is built from
 * it and then does the enlarging.
 */
#include "filters/hqx.h"

#include "filters/hqtable.h"

namespace {

using namespace hqx;

// The rules at the top-left pixel, named by the numbers of the published algorithm.
Rule r0() { return rule(Copy, 5); }
Rule r10() { return rule(Mix31, 5, 1); }
Rule r11() { return rule(Mix31, 5, 4); }
Rule r12() { return rule(Mix31, 5, 2); }
Rule r20() { return rule(Mix211, 5, 4, 2); }
Rule r21() { return rule(Mix211, 5, 1, 2); }
Rule r22() { return rule(Mix211, 5, 1, 4); }
// The order of the pixels matters: r60 and r61 blend the same three with the last two swapped.
Rule r60() { return rule(Mix521, 5, 2, 4); }
Rule r61() { return rule(Mix521, 5, 4, 2); }
Rule r70() { return rule(Mix611, 5, 4, 2); }
Rule r90() { return rule(Mix233, 5, 4, 2); }
Rule r100() { return rule(Mix1411, 5, 4, 2); }

void topLeft(int p, Entry *entries)
{
    const bool d1 = differs(p, 1), d2 = differs(p, 2), d4 = differs(p, 4);
    Entry &e = entries[0];
    if (!d2 && !d4) {
        e = plain(r20());
    } else if (!d2) {
        if (!d1)
            e = plain(r21());
        else if (among(p, {73, 77, 105, 109, 125}))
            e = choice(TestBL, r12(), r61());
        else
            e = plain(r12());
    } else if (!d4) {
        // Mirrors the branch above with neighbours 2 and 4 exchanged: r11 stands for r12, r22 for
        // r21, r60 for r61, and TestTR for TestBL. A change to one branch needs its counterpart
        // here.
        if (!d1)
            e = plain(r22());
        else if (among(p, {19, 23, 51, 55, 119}))
            e = choice(TestTR, r11(), r60());
        else
            e = plain(r11());
    } else if (!d1) {
        if (among(p, {30, 62, 106, 110, 126, 190, 222, 238, 250, 254}))
            e = plain(r10());
        else if (among(p, {10, 138}))
            e = choice(TestTL, r10(), r20());
        else if (among(p, {14, 42, 142, 170}))
            e = choice(TestTL, r10(), r90());
        else if (among(p, {26, 74}))
            e = choice(TestTL, r0(), r20());
        else
            e = choice(TestTL, r10(), r70());
    } else {
        // With all three neighbours different, the first rule is the plain centre pixel in each
        // case; the pattern decides only the second.
        if (among(p, {15, 43, 143, 171, 187, 207}))
            e = choice(TestTL, r0(), r90());
        else if (among(p, {47, 63, 111, 127, 175, 191, 239, 255}))
            e = choice(TestTL, r0(), r100());
        else
            e = choice(TestTL, r0(), r20());
    }
}

} // namespace

const hqx::Table &hqx::hq2xTable()
{
    // Built on the first call and shared by the later ones.
    static const Table table(2, {{{0, 0}}}, topLeft);
    return table;
}

void hq2x(const quint32 *input, quint32 *output, int width, int height, int outputBytesPerLine)
{
    hqx::hq2xTable().enlarge(input, output, width, height, outputBytesPerLine);
}
