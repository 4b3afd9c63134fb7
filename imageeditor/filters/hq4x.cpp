/*
 * Builds the 4 x 4 case table from ready-made shapes and hands the enlarging to it. A shape holds
 * the rules for all four pixels of the top-left quarter, so a pattern picks either one shape or
 * two shapes and a test between them. topLeft makes that choice, fill copies it into entries, and
 * the shared table code turns the quarter round to the other three.
 */
#include "filters/hqx.h"

#include "filters/hqtable.h"

namespace {

using namespace hqx;

// The shapes of the top-left quarter: the outer corner, the pixel right of it,
// the pixel below it and the inner pixel.
struct Shape
{
    Rule corner, top, left, inner;
};

const Shape plainShape = {rule(Mix211, 5, 2, 4), rule(Mix521, 5, 2, 4), rule(Mix521, 5, 4, 2), rule(Mix611, 5, 2, 4)};
const Shape diagShape = {rule(Mix53, 5, 1), rule(Mix31, 5, 1), rule(Mix31, 5, 1), rule(Mix71, 5, 1)};
// leftShape and upShape are mirror images across the diagonal: swapping 2 with 4 and top with left
// turns one into the other. The vert and horz pairs, and shallow with steep, mirror in the same
// way, so a change to one side needs its twin changed too.
const Shape leftShape = {rule(Mix53, 5, 1), rule(Mix521, 5, 2, 1), rule(Mix31, 5, 1), rule(Mix71, 5, 1)};
const Shape upShape = {rule(Mix53, 5, 1), rule(Mix31, 5, 1), rule(Mix521, 5, 4, 1), rule(Mix71, 5, 1)};
const Shape vertShape = {rule(Mix53, 5, 2), rule(Mix53, 5, 2), rule(Mix71, 5, 2), rule(Mix71, 5, 2)};
const Shape vertBendShape = {rule(Mix31, 5, 4), rule(Mix53, 5, 2), rule(Mix31, 4, 5), rule(Mix71, 5, 2)};
const Shape horzShape = {rule(Mix53, 5, 4), rule(Mix71, 5, 4), rule(Mix53, 5, 4), rule(Mix71, 5, 4)};
const Shape horzBendShape = {rule(Mix31, 5, 2), rule(Mix31, 2, 5), rule(Mix53, 5, 4), rule(Mix71, 5, 4)};
const Shape copyShape = {rule(Copy, 5), rule(Copy, 5), rule(Copy, 5), rule(Copy, 5)};
// The outer pixel is half 2 and half 4 with nothing of the pixel, so this shape stands only on the
// alike side of TestTL.
const Shape cut45Shape = {rule(Mix11, 2, 4), rule(Mix11, 2, 5), rule(Mix11, 4, 5), rule(Copy, 5)};
const Shape shallowShape = {rule(Mix11, 2, 4), rule(Mix53, 2, 4), rule(Mix211, 4, 5, 2), rule(Mix611, 5, 2, 4)};
const Shape steepShape = {rule(Mix11, 2, 4), rule(Mix211, 2, 5, 4), rule(Mix53, 4, 2), rule(Mix611, 5, 2, 4)};
const Shape roundShape = {rule(Mix211, 5, 2, 4), rule(Mix31, 5, 2), rule(Mix31, 5, 4), rule(Copy, 5)};
const Shape tipShape = {rule(Mix211, 5, 2, 4), rule(Copy, 5), rule(Copy, 5), rule(Copy, 5)};

void fill(Entry *entries, const Shape &shape)
{
    entries[0] = plain(shape.corner);
    entries[1] = plain(shape.top);
    entries[2] = plain(shape.left);
    entries[3] = plain(shape.inner);
}

// All four pixels share one test, so the quarter switches as a whole and never mixes rules from
// two shapes.
void fill(Entry *entries, Test test, const Shape &differ, const Shape &alike)
{
    entries[0] = choice(test, differ.corner, alike.corner);
    entries[1] = choice(test, differ.top, alike.top);
    entries[2] = choice(test, differ.left, alike.left);
    entries[3] = choice(test, differ.inner, alike.inner);
}

// Entries in the order of the positions (0, 0), (0, 1), (1, 0), (1, 1).
void topLeft(int p, Entry *entries)
{
    const bool d1 = differs(p, 1), d2 = differs(p, 2), d4 = differs(p, 4);
    if (!d2 && !d4)
        fill(entries, plainShape);
    else if (!d2 && !d1)
        fill(entries, leftShape);
    else if (!d4 && !d1)
        fill(entries, upShape);
    else if (!d2) {
        // Neighbours 1, 4 and 8 differ and 2 does not. vertBendShape brings in 4 although it
        // differs, which is why it depends on 8 and 4 being alike.
        if (among(p, {73, 77, 105, 109, 125}))
            fill(entries, TestBL, vertShape, vertBendShape);
        else
            fill(entries, vertShape);
    } else if (!d4) {
        if (among(p, {19, 23, 51, 55, 119}))
            fill(entries, TestTR, horzShape, horzBendShape);
        else
            fill(entries, horzShape);
    } else if (!d1) {
        // These need no test although 2 and 4 both differ: 30 is 2 + 4 + 8 + 16, neighbours 2, 3,
        // 4 and 6, and takes diagShape whatever the colours of 2 and 4.
        if (among(p, {30, 62, 106, 110, 126, 190, 222, 238, 250, 254}))
            fill(entries, diagShape);
        else if (among(p, {10, 138}))
            fill(entries, TestTL, diagShape, cut45Shape);
        else if (among(p, {14, 142}))
            fill(entries, TestTL, diagShape, shallowShape);
        else if (among(p, {42, 170}))
            fill(entries, TestTL, diagShape, steepShape);
        else if (among(p, {26, 74}))
            fill(entries, TestTL, copyShape, cut45Shape);
        else
            fill(entries, TestTL, diagShape, roundShape);
    } else {
        if (among(p, {47, 63, 111, 127, 175, 191, 239, 255}))
            fill(entries, TestTL, copyShape, tipShape);
        else if (among(p, {15, 143, 207}))
            fill(entries, TestTL, copyShape, shallowShape);
        else if (among(p, {43, 171, 187}))
            fill(entries, TestTL, copyShape, steepShape);
        else
            fill(entries, TestTL, copyShape, cut45Shape);
    }
}

} // namespace

// The positions must stay in the order in which fill writes the entries. The quarter's four turns
// cover all 16 pixels, so none keeps the table's default. The shapes are set by calls to rule at
// program start, so the first use has to come after that.
const hqx::Table &hqx::hq4xTable()
{
    static const Table table(4, {{{0, 0}}, {{0, 1}}, {{1, 0}}, {{1, 1}}}, topLeft);
    return table;
}

void hq4x(const quint32 *input, quint32 *output, int width, int height, int outputBytesPerLine)
{
    hqx::hq4xTable().enlarge(input, output, width, height, outputBytesPerLine);
}
