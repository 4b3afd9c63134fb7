#ifndef HQTABLE_H
#define HQTABLE_H

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

// The case tables of the hqNx enlargers, generated from rules for the top-left
// part of the output block and turned to the other three quarters, and the
// walk over the source that all three enlargers share.
//
// Neighbours are numbered 1 2 3 / 4 5 6 / 7 8 9, 5 the pixel itself; a
// pattern has bit 0 for neighbour 1, bit 1 for 2, bit 2 for 3, bit 3 for 4,
// bit 4 for 6, bit 5 for 7, bit 6 for 8 and bit 7 for 9, set when that
// neighbour differs visibly from the pixel.
namespace hqx {

// One weighted mean of one output pixel; the neighbours are listed in the
// order of the weights (Mix31 of 2, 5 is (3*c2 + c5) / 4).
enum Mix : quint8 {
    Copy,    // 1
    Mix31,   // 3, 1 over 4
    Mix211,  // 2, 1, 1 over 4
    Mix11,   // 1, 1 over 2
    Mix71,   // 7, 1 over 8
    Mix53,   // 5, 3 over 8
    Mix521,  // 5, 2, 1 over 8
    Mix611,  // 6, 1, 1 over 8
    Mix233,  // 2, 3, 3 over 8
    Mix1411, // 14, 1, 1 over 16
    Mix277   // 2, 7, 7 over 16
};

struct Rule
{
    quint8 mix = Copy;
    std::array<quint8, 3> n{{5, 5, 5}};

    friend bool operator==(const Rule &a, const Rule &b) { return a.mix == b.mix && a.n == b.n; }
};

// The colour test of a corner: the two edge neighbours that meet there,
// compared reduced. TL compares 4 with 2, TR 2 with 6, BR 6 with 8, BL 8 with 4.
enum Test : quint8 { NoTest, TestTL, TestTR, TestBR, TestBL };

// One output pixel of one pattern: the rule when the test finds the pair
// different, and the one when it finds it alike (the same without a test).
struct Entry
{
    quint8 test = NoTest;
    Rule differ;
    Rule alike;

    friend bool operator==(const Entry &a, const Entry &b)
    {
        return a.test == b.test && a.differ == b.differ && (a.test == NoTest || a.alike == b.alike);
    }
};

Rule rule(Mix mix, int n1, int n2 = 5, int n3 = 5);
Entry plain(const Rule &r);
Entry choice(Test test, const Rule &differ, const Rule &alike);

// Whether neighbour k (1..9, not 5) differs in the pattern.
inline bool differs(int pattern, int k)
{
    static const int bit[10] = {0, 0, 1, 2, 3, 0, 4, 5, 6, 7};
    return (pattern >> bit[k]) & 1;
}

// Whether the pattern is one of those listed (the case tables name their
// exceptions by lists of patterns).
inline bool among(int pattern, std::initializer_list<int> patterns)
{
    return std::find(patterns.begin(), patterns.end(), pattern) != patterns.end();
}

// Fills the entries of the top-left part of the block for a pattern, one per
// position the table was given, in the same order.
using TopLeftRules = void (*)(int pattern, Entry *entries);

class Table
{
public:
    // positions: the (row, column) pairs of the block's top-left part whose
    // quarter turns cover the block; fixed: positions that always copy the
    // pixel (the centre of an odd block).
    Table(int factor, const std::vector<std::array<int, 2>> &positions, TopLeftRules rules);

    int factor() const { return m_factor; }
    // The factor x factor entries of a pattern, row by row.
    const Entry *block(int pattern) const { return &m_entries[size_t(pattern) * m_factor * m_factor]; }
    // Bit (1 << test) for every test the pattern's block uses.
    quint8 tests(int pattern) const { return m_tests[size_t(pattern)]; }

    // Enlarges width x height ARGB words (rows without gaps) into factor x
    // factor blocks; the block of (x, y) starts at byte factor * y *
    // outputBytesPerLine + 4 * factor * x. Nothing is written when either side is 0.
    void enlarge(const quint32 *input, quint32 *output, int width, int height, int outputBytesPerLine) const;

private:
    int m_factor;
    std::vector<Entry> m_entries;
    std::array<quint8, 256> m_tests{};
};

} // namespace hqx

#endif // HQTABLE_H
