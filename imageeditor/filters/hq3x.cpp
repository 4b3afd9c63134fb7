/*
 * Builds the 3 x 3 case table and hands the enlarging to it. corner and edge each turn a neighbour
 * pattern into one entry, and topLeft pairs the two up. The shared table code calls topLeft for
 * every pattern in four orientations, which covers the ring around the centre. The table is built
 * once, on first use, and is only read afterwards.
 */
#include "filters/hqx.h"

#include "filters/hqtable.h"

namespace {

using namespace hqx;

// Corner rules at the top-left corner, named as in the published algorithm.
Rule cornerC() { return rule(Copy, 5); }
Rule corner1M() { return rule(Mix31, 5, 1); }
Rule corner1U() { return rule(Mix31, 5, 2); }
Rule corner1L() { return rule(Mix31, 5, 4); }
Rule corner2() { return rule(Mix211, 5, 4, 2); }
Rule corner4() { return rule(Mix277, 5, 4, 2); }
// Leaves the pixel itself out, so it is used only where the test has found 4 and 2 alike.
Rule corner5() { return rule(Mix11, 4, 2); }

// Edge rules at the top edge.
Rule edgeC() { return rule(Copy, 5); }
Rule edge1() { return rule(Mix31, 5, 2); }
Rule edge3() { return rule(Mix71, 5, 2); }
Rule edge6() { return rule(Mix31, 2, 5); }

// A neighbour that differs from the pixel is mixed in only on the alike side of a test. Pattern 10
// has 2 and 4 differing but not 1: it gives corner1M when 4 and 2 differ from each other, and
// corner4 when they are alike.
Entry corner(int p)
{
    const bool d1 = differs(p, 1), d2 = differs(p, 2), d4 = differs(p, 4);
    if (!d2 && !d4)
        return plain(corner2());
    if (!d2) {
        if (!d1)
            return plain(corner1M());
        // Here 1, 4 and 8 differ from the pixel and 2 does not (73 is 1 + 8 + 64), so the test at
        // the bottom left asks whether 8 and 4 belong together.
        if (among(p, {73, 77, 105, 109, 125}))
            return choice(TestBL, corner1U(), corner2());
        return plain(corner1U());
    }
    if (!d4) {
        if (!d1)
            return plain(corner1M());
        if (among(p, {19, 23, 51, 55, 119}))
            return choice(TestTR, corner1L(), corner2());
        return plain(corner1L());
    }
    if (!d1) {
        if (among(p, {30, 62, 106, 110, 126, 190, 222, 238, 250, 254}))
            return plain(corner1M());
        if (among(p, {10, 138}))
            return choice(TestTL, corner1M(), corner4());
        if (among(p, {14, 42, 142, 170}))
            return choice(TestTL, corner1M(), corner5());
        if (among(p, {26, 74}))
            return choice(TestTL, cornerC(), corner4());
        return choice(TestTL, corner1M(), corner2());
    }
    if (among(p, {15, 43, 143, 171, 187, 207}))
        return choice(TestTL, cornerC(), corner5());
    if (among(p, {47, 63, 111, 127, 175, 191, 239, 255}))
        return choice(TestTL, cornerC(), corner2());
    return choice(TestTL, cornerC(), corner4());
}

// Reached with 2 differing, the lists pair it with 4 for TestTL or with 6 for TestTR; 18, for
// example, is 2 + 16, neighbours 2 and 6. Patterns in no list keep the pixel.
Entry edge(int p)
{
    if (!differs(p, 2))
        return plain(edge1());
    if (among(p, {10, 11, 27, 59, 74, 75, 79, 91, 107, 123, 127, 138, 139, 155, 203, 219, 235, 251}))
        return choice(TestTL, edgeC(), edge3());
    if (among(p, {18, 22, 30, 50, 54, 62, 82, 86, 87, 94, 118, 126, 158, 214, 222, 223, 246, 254}))
        return choice(TestTR, edgeC(), edge3());
    if (among(p, {14, 15, 142, 143, 207}))
        return choice(TestTL, edgeC(), edge6());
    if (among(p, {19, 23, 51, 55, 119}))
        return choice(TestTR, edgeC(), edge6());
    if (among(p, {42, 43, 170, 171, 187}))
        return choice(TestTL, edgeC(), edge1());
    if (among(p, {146, 150, 178, 182, 190}))
        return choice(TestTR, edgeC(), edge1());
    return plain(edgeC());
}

void topLeft(int p, Entry *entries)
{
    entries[0] = corner(p);
    entries[1] = edge(p);
}

} // namespace

const hqx::Table &hqx::hq3xTable()
{
    // The centre of the block is not reached by turning either position and
    // keeps the table's default, a copy of the pixel.
    static const Table table(3, {{{0, 0}}, {{0, 1}}}, topLeft);
    return table;
}

void hq3x(const quint32 *input, quint32 *output, int width, int height, int outputBytesPerLine)
{
    hqx::hq3xTable().enlarge(input, output, width, height, outputBytesPerLine);
}
