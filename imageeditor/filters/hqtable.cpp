/*
 * Generates the case table of an enlarger and walks the source with it. The constructor asks the
 * rules for the top-left part of each pattern in four orientations, then turns positions, tests
 * and neighbours back to where they belong. enlarge then works pixel by pixel: it finds the
 * pattern, runs the corner tests that pattern uses, and lets mix produce each output pixel from
 * the chosen rule. It reads a finished table without changing it.
 */
#include "filters/hqtable.h"

#include "filters/hqblend.h"

namespace hqx {

namespace {

// The quarter turn clockwise of the neighbourhood: 1->3, 2->6, 3->9, 6->8,
// 9->7, 8->4, 7->1, 4->2; 5 stays.
const int turnMap[10] = {0, 3, 6, 9, 2, 5, 8, 1, 4, 7};

int turn(int k, int times)
{
    while (times-- > 0)
        k = turnMap[k];
    return k;
}

// The pattern whose neighbour k carries the bit that the turned neighbour
// carries in the given one.
int turnPattern(int pattern, int times)
{
    static const int order[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    int result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (differs(pattern, turn(order[bit], times)))
            result |= 1 << bit;
    }
    return result;
}

// The four tests are the corners in clockwise order, so a turn moves a test one corner on.
quint8 turnTest(quint8 test, int times)
{
    // TestBL is 4, so one turn gives (4 - 1 + 1) % 4 + 1 = 1, TestTL. This relies on the order of
    // the enum.
    return test == NoTest ? NoTest : quint8((test - 1 + times) % 4 + 1);
}

Rule turnRule(Rule r, int times)
{
    // Unused slots hold 5, which the map leaves in place, so turning all three is harmless.
    for (quint8 &k : r.n)
        k = quint8(turn(k, times));
    return r;
}

inline quint32 reduce(quint32 word)
{
    // Drops alpha and leaves two clear low bits in green and three in red and blue. That is just
    // enough for a shift by 2; eighths and sixteenths would spill into the next channel, so they
    // go through the hqBlend functions.
    return word & 0x00f8fcf8u;
}

// Uses the limits of hqDiff but takes finished keys, so the centre's key is worked out once for
// all eight neighbours.
inline bool keysDiffer(quint32 k1, quint32 k2)
{
    const int dy = int(k1 >> 16) - int(k2 >> 16);
    const int du = int((k1 >> 8) & 0xff) - int((k2 >> 8) & 0xff);
    const int dv = int(k1 & 0xff) - int(k2 & 0xff);
    return dy > 48 || dy < -48 || du > 7 || du < -7 || dv > 6 || dv < -6;
}

// The weighted means of totals 2 and 4 work on whole words: exact per channel
// because every channel of a reduced colour has its low bits clear.
inline quint32 mix(const Rule &r, const quint32 *c, const quint32 *a)
{
    // All three slots are read whatever the mix, so even unused ones must name a neighbour from 1
    // to 9.
    const quint32 c1 = c[r.n[0]], c2 = c[r.n[1]], c3 = c[r.n[2]];
    const quint32 a1 = a[r.n[0]], a2 = a[r.n[1]], a3 = a[r.n[2]];
    quint32 out = 0;
    switch (r.mix) {
    case Copy:
        return c1 | (a1 << 24);
    case Mix31:
        return ((3 * c1 + c2) >> 2) | (((3 * a1 + a2) >> 2) << 24);
    case Mix211:
        return ((2 * c1 + c2 + c3) >> 2) | (((2 * a1 + a2 + a3) >> 2) << 24);
    case Mix11:
        return ((c1 + c2) >> 1) | (((a1 + a2) >> 1) << 24);
    case Mix71:
        hqBlend71(&out, c1, c2, a1, a2);
        break;
    case Mix53:
        hqBlend53(&out, c1, c2, a1, a2);
        break;
    case Mix521:
        hqBlend521(&out, c1, c2, c3, a1, a2, a3);
        break;
    case Mix611:
        hqBlend611(&out, c1, c2, c3, a1, a2, a3);
        break;
    case Mix233:
        hqBlend233(&out, c1, c2, c3, a1, a2, a3);
        break;
    case Mix1411:
        hqBlend1411(&out, c1, c2, c3, a1, a2, a3);
        break;
    case Mix277:
        hqBlend277(&out, c1, c2, c3, a1, a2, a3);
        break;
    }
    return out;
}

} // namespace

Rule rule(Mix mix, int n1, int n2, int n3)
{
    Rule r;
    r.mix = mix;
    r.n = {{quint8(n1), quint8(n2), quint8(n3)}};
    return r;
}

// The test stays NoTest; both sides get the rule so that an entry reads the same whichever is
// looked at.
Entry plain(const Rule &r)
{
    Entry e;
    e.differ = r;
    e.alike = r;
    return e;
}

Entry choice(Test test, const Rule &differ, const Rule &alike)
{
    Entry e;
    e.test = test;
    e.differ = differ;
    e.alike = alike;
    return e;
}

Table::Table(int factor, const std::vector<std::array<int, 2>> &positions, TopLeftRules rules)
    : m_factor(factor), m_entries(size_t(256) * factor * factor, plain(rule(Copy, 5)))
{
    std::vector<Entry> topLeft(positions.size());
    for (int pattern = 0; pattern < 256; ++pattern) {
        Entry *block = &m_entries[size_t(pattern) * factor * factor];
        for (int times = 0; times < 4; ++times) {
            // The buffer is reused for each turn, so the rules must write every position on each
            // call; one left out would keep the entry of the previous call.
            rules(turnPattern(pattern, times), topLeft.data());
            for (size_t i = 0; i < positions.size(); ++i) {
                int row = positions[i][0];
                int column = positions[i][1];
                // With factor 3, (0, 1) goes to (1, 2), (2, 1) and (1, 0) over the three turns.
                for (int t = 0; t < times; ++t) {
                    const int turnedRow = column;
                    column = factor - 1 - row;
                    row = turnedRow;
                }
                Entry e = topLeft[i];
                e.test = turnTest(e.test, times);
                e.differ = turnRule(e.differ, times);
                e.alike = turnRule(e.alike, times);
                block[row * factor + column] = e;
                // Recorded after the turn, so the bit names the actual corner of the block that
                // enlarge has to test.
                if (e.test != NoTest)
                    m_tests[size_t(pattern)] |= quint8(1 << e.test);
            }
        }
    }
}

// Neighbours in the rows above and below are read after earlier blocks are written, so input and
// output must not overlap.
void Table::enlarge(const quint32 *input, quint32 *output, int width, int height, int outputBytesPerLine) const
{
    if (width <= 0 || height <= 0)
        return;
    static const int order[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    const int n = m_factor;
    for (int y = 0; y < height; ++y) {
        // Beyond the border the nearest row or column is repeated, so a pixel on the top row sees
        // itself as neighbour 2, which never differs.
        const quint32 *above = input + size_t(y > 0 ? y - 1 : y) * size_t(width);
        const quint32 *row = input + size_t(y) * size_t(width);
        const quint32 *below = input + size_t(y < height - 1 ? y + 1 : y) * size_t(width);
        uchar *blockRow = reinterpret_cast<uchar *>(output) + size_t(n) * size_t(y) * size_t(outputBytesPerLine);
        for (int x = 0; x < width; ++x) {
            const int left = x > 0 ? x - 1 : x;
            const int right = x < width - 1 ? x + 1 : x;
            const quint32 w[10] = {0,           above[left], above[x], above[right], row[left],
                                   row[x],      row[right],  below[left], below[x], below[right]};
            int pattern = 0;
            quint32 centreKey = 0;
            bool keyed = false;
            for (int bit = 0; bit < 8; ++bit) {
                const quint32 word = w[order[bit]];
                // Equal words have equal keys, so flat areas skip the key arithmetic, and the
                // centre's key is made only when a neighbour first needs it.
                if (word == w[5])
                    continue;
                if (!keyed) {
                    centreKey = hqKey(w[5]);
                    keyed = true;
                }
                if (keysDiffer(centreKey, hqKey(word)))
                    pattern |= 1 << bit;
            }
            quint32 c[10], a[10];
            for (int k = 1; k < 10; ++k) {
                c[k] = reduce(w[k]);
                a[k] = w[k] >> 24;
            }
            bool result[5] = {false, false, false, false, false};
            const quint8 tests = m_tests[size_t(pattern)];
            // The corner tests compare reduced colours, whereas the pattern above was found from
            // the full ones.
            if (tests & (1 << TestTL))
                result[TestTL] = hqDiff(c[4], c[2]);
            if (tests & (1 << TestTR))
                result[TestTR] = hqDiff(c[2], c[6]);
            if (tests & (1 << TestBL))
                result[TestBL] = hqDiff(c[8], c[4]);
            if (tests & (1 << TestBR))
                result[TestBR] = hqDiff(c[6], c[8]);
            const Entry *block = this->block(pattern);
            uchar *blockStart = blockRow + size_t(4) * size_t(n) * size_t(x);
            for (int r = 0; r < n; ++r) {
                quint32 *out = reinterpret_cast<quint32 *>(blockStart + size_t(r) * size_t(outputBytesPerLine));
                for (int s = 0; s < n; ++s) {
                    const Entry &e = block[r * n + s];
                    // The condition groups as (no test or pair different), so an entry without a
                    // test never looks at result[0].
                    out[s] = mix(e.test == NoTest || result[e.test] ? e.differ : e.alike, c, a);
                }
            }
        }
    }
}

} // namespace hqx
