/*
 * Checks the hq2x, hq3x and hq4x enlargers at three levels: the colour test and the weighted
 * blends by themselves, the 256-pattern rule tables, and small pictures sent through the filters.
 * Picture tests mostly go through enlarge, which sizes the output and picks the filter from the
 * factor, and then look at words by indexes worked out from the enlarged width. Expected colours
 * come from stored word lists, literal values or meanOf, which computes the mean without calling
 * the blends. The two tests that need the reference folder skip when the input list cannot be
 * read.
 */
#include "filters/hqblend.h"
#include "filters/hqtable.h"
#include "filters/hqx.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <functional>
#include <vector>

namespace {

using Enlarger = std::function<void(const quint32 *, quint32 *, int, int, int)>;

// A picture as 0xAARRGGBB words, row after row without padding, so pixel (x, y) is data[y * width
// + x]. The default value, 0 x 0 without data, is also what an unreadable file gives.
struct Words
{
    int width = 0;
    int height = 0;
    std::vector<quint32> data;
};

// The reference folder's word lists: '#' lines are comments, each other line
// one row of hexadecimal 0xAARRGGBB words.
Words readWords(const QString &path)
{
    Words words;
    QFile file(path);
    // A missing file is not an error here; the tests look at data.empty() and skip.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return words;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified() folds runs of blanks into one space, so columns lined up by hand do not
        // yield empty items that would count towards the width.
        const QList<QByteArray> items = line.simplified().split(' ');
        // The width is set anew for each row and the last one stays, so the rows of a file must be
        // equally long for width * height to match data.size().
        words.width = int(items.size());
        ++words.height;
        for (const QByteArray &item : items)
            words.data.push_back(item.toUInt(nullptr, 16));
    }
    return words;
}

// ZANDREL_REFERENCE_DIR is fixed when the test is compiled; name is a plain file name such as
// diag8.input.txt.
QString referencePath(const QString &name)
{
    return QDir(QStringLiteral(ZANDREL_REFERENCE_DIR)).filePath(QStringLiteral("hq4x/") + name);
}

// Returns n * n words for each input word; an n other than 2 or 3 selects hq4x. The filters take
// the output row length in bytes, not words: 3 pixels wide at factor 2 makes 2 * 3 * 4 = 24.
std::vector<quint32> enlarge(int n, const std::vector<quint32> &input, int width, int height)
{
    // The filling value makes a word the filter did not write stand out in a comparison, where
    // zero could pass for transparent black.
    std::vector<quint32> output(size_t(n * n * width * height), 0xdeadbeefu);
    if (n == 2)
        hq2x(input.data(), output.data(), width, height, 2 * width * 4);
    else if (n == 3)
        hq3x(input.data(), output.data(), width, height, 3 * width * 4);
    else
        hq4x(input.data(), output.data(), width, height, 4 * width * 4);
    return output;
}

// Turns a width x height word picture a quarter clockwise.
std::vector<quint32> turned(const std::vector<quint32> &in, int width, int height)
{
    std::vector<quint32> out(in.size());
    // Pixel (x, y) lands in row x, column height - 1 - y, and the new rows are height words long.
    // In a 3 x 2 picture the top left word goes to index 0 * 2 + 1 = 1, the new top right corner.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out[size_t(x * height + (height - 1 - y))] = in[size_t(y * width + x)];
    }
    return out;
}

// Swaps left and right and keeps the size: in a row of 3, column 0 goes to column 2 and column 1
// stays.
std::vector<quint32> mirrored(const std::vector<quint32> &in, int width, int height)
{
    std::vector<quint32> out(in.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out[size_t(y * width + (width - 1 - x))] = in[size_t(y * width + x)];
    }
    return out;
}

const hqx::Table &table(int n)
{
    return n == 2 ? hqx::hq2xTable() : (n == 3 ? hqx::hq3xTable() : hqx::hq4xTable());
}

// Parts must lie in 0 to 255, since nothing is masked and a larger one would spill into the
// channel above. The cast comes before the shift because 255 << 24 does not fit in an int.
quint32 argb(int a, int r, int g, int b)
{
    return quint32(a) << 24 | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// The floored weighted mean of each channel, the definition the blends follow.
quint32 meanOf(std::initializer_list<std::pair<int, quint32>> terms, const std::vector<quint32> &alphas)
{
    // Alphas are matched to the terms by position, so both lists need the same order and length;
    // the top byte of a colour word is ignored. The sums are not negative, so integer division
    // floors: 7 parts of 248 and 1 part of 0 give 1736 / 8 = 217.
    int total = 0;
    int sums[4] = {0, 0, 0, 0};
    size_t i = 0;
    for (const auto &term : terms) {
        total += term.first;
        sums[0] += term.first * int(alphas[i++]);
        sums[1] += term.first * qRed(term.second);
        sums[2] += term.first * qGreen(term.second);
        sums[3] += term.first * qBlue(term.second);
    }
    return argb(sums[0] / total, sums[1] / total, sums[2] / total, sums[3] / total);
}

} // namespace

// Qt Test runs the private slots in the order declared here, and runs a slot once for each row
// that its _data partner adds.
class TestHqx : public QObject
{
    Q_OBJECT

private slots:
    void hq4xReference_data();
    void hq4xReference();
    void testsPerCase_data();
    void testsPerCase();
    void colourTest_data();
    void colourTest();
    void blendsAreFlooredMeans();
    void sampleRows();
    void singlePixel_data();
    void singlePixel();
    void emptySides();
    void uniformWhiteIsReduced();
    void lonePixelOnBackground();
    void transparentNeighbours();
    void pattern10Choices();
    void turningTurnsTheOutput_data();
    void turningTurnsTheOutput();
};

void TestHqx::hq4xReference_data()
{
    QTest::addColumn<QString>("name");
    // Each name stands for two files, name.input.txt and name.output.txt.
    for (const char *name : {"diag8", "checker8", "gradient8", "sprite6x5"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestHqx::hq4xReference()
{
    QFETCH(QString, name);
    const Words input = readWords(referencePath(name + QStringLiteral(".input.txt")));
    const Words expected = readWords(referencePath(name + QStringLiteral(".output.txt")));
    // Only the input decides about skipping; if the output list alone is missing, its width of 0
    // fails the next comparison.
    if (input.data.empty())
        QSKIP("the shared reference data is not beside this checkout");
    // A failed QCOMPARE leaves the function, so the loop below is not reached with sizes that
    // disagree.
    QCOMPARE(expected.width, 4 * input.width);
    QCOMPARE(expected.height, 4 * input.height);
    const std::vector<quint32> output = enlarge(4, input.data, input.width, input.height);
    for (size_t i = 0; i < output.size(); ++i) {
        // The first wrong word ends the test and is reported by position: in rows of 24 words, i =
        // 50 is pixel (2, 2).
        if (output[i] != expected.data[i]) {
            QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3, expected %4")
                                 .arg(int(i) % expected.width)
                                 .arg(int(i) / expected.width)
                                 .arg(output[i], 8, 16, QLatin1Char('0'))
                                 .arg(expected.data[i], 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestHqx::testsPerCase_data()
{
    // singlePixel and turningTurnsTheOutput use these rows too, so a change to the column or the
    // factors reaches three tests.
    QTest::addColumn<int>("factor");
    QTest::newRow("hq2x") << 2;
    QTest::newRow("hq3x") << 3;
    QTest::newRow("hq4x") << 4;
}

void TestHqx::testsPerCase()
{
    // The published tables: 112 patterns use no test, 88 one, 46 two, 4 three
    // and 6 four, in 157 distinct blocks.
    QFETCH(int, factor);
    const hqx::Table &t = table(factor);
    // counts[k] is the number of patterns with k bits set in their test mask. The five expected
    // numbers add up to 256, so no pattern is left over.
    int counts[5] = {0, 0, 0, 0, 0};
    for (int p = 0; p < 256; ++p)
        ++counts[qPopulationCount(quint32(t.tests(p)))];
    QCOMPARE(counts[0], 112);
    QCOMPARE(counts[1], 88);
    QCOMPARE(counts[2], 46);
    QCOMPARE(counts[3], 4);
    QCOMPARE(counts[4], 6);
    // Holds the first pattern of each new block. Later patterns are compared with these alone,
    // over factor * factor entries, so the final size is the number of different blocks.
    std::vector<int> distinct;
    const int cells = factor * factor;
    for (int p = 0; p < 256; ++p) {
        bool seen = false;
        for (int q : distinct) {
            seen = std::equal(t.block(p), t.block(p) + cells, t.block(q));
            if (seen)
                break;
        }
        if (!seen)
            distinct.push_back(p);
    }
    QCOMPARE(int(distinct.size()), 157);
    // Pattern 0 and the fifteen others without a differing edge neighbour share one block.
    for (int p : {1, 4, 5, 32, 33, 36, 37, 128, 129, 132, 133, 160, 161, 164, 165})
        QVERIFY(std::equal(t.block(p), t.block(p) + cells, t.block(0)));
}

void TestHqx::colourTest_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("second");
    QTest::addColumn<bool>("differ");
    QTest::newRow("black, blue") << argb(255, 0, 0, 0) << argb(255, 0, 0, 255) << true;
    // This row and the next close in on the brightness limit: grey 64 still counts as black's
    // equal, grey 68 does not.
    QTest::newRow("black, grey 64") << argb(255, 0, 0, 0) << argb(255, 64, 64, 64) << false;
    QTest::newRow("black, grey 68") << argb(255, 0, 0, 0) << argb(255, 68, 68, 68) << true;
    // Red minus blue is 28 here and 32 in the next row. A quarter of that added to 128 gives the
    // 135 and 136 in the names, and the limit lies between them.
    QTest::newRow("grey 128, U 135") << argb(255, 128, 128, 128) << argb(255, 156, 128, 128) << false;
    QTest::newRow("grey 128, U 136") << argb(255, 128, 128, 128) << argb(255, 160, 128, 128) << true;
    // Alpha must not take part in the test; transparentNeighbours depends on this.
    QTest::newRow("alpha only") << argb(255, 10, 20, 30) << argb(0, 10, 20, 30) << false;
    QTest::newRow("negative shifts round down") << argb(255, 0, 0, 3) << argb(255, 0, 0, 0) << false;
}

void TestHqx::colourTest()
{
    QFETCH(quint32, first);
    QFETCH(quint32, second);
    QFETCH(bool, differ);
    // Both orders are tried, because the answer must not depend on which of the two pixels is the
    // centre.
    QCOMPARE(hqDiff(first, second), differ);
    QCOMPARE(hqDiff(second, first), differ);
    QVERIFY(!hqDiff(first, first));
}

void TestHqx::blendsAreFlooredMeans()
{
    // The fixed seed gives the same 2000 rounds on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round) {
        // The mask clears the top byte, because the blends take alpha as separate arguments.
        const quint32 c1 = random.generate() & 0xffffff, c2 = random.generate() & 0xffffff,
                      c3 = random.generate() & 0xffffff;
        const quint32 a1 = random.bounded(256), a2 = random.bounded(256), a3 = random.bounded(256);
        quint32 out = 0;
        // The digits in a blend's name are the weights of c1, c2 and c3 in that order, with 1411
        // read as 14, 1, 1. They add up to 8 or 16.
        hqBlend71(&out, c1, c2, a1, a2);
        QCOMPARE(out, meanOf({{7, c1}, {1, c2}}, {a1, a2}));
        hqBlend53(&out, c1, c2, a1, a2);
        QCOMPARE(out, meanOf({{5, c1}, {3, c2}}, {a1, a2}));
        hqBlend521(&out, c1, c2, c3, a1, a2, a3);
        QCOMPARE(out, meanOf({{5, c1}, {2, c2}, {1, c3}}, {a1, a2, a3}));
        hqBlend611(&out, c1, c2, c3, a1, a2, a3);
        QCOMPARE(out, meanOf({{6, c1}, {1, c2}, {1, c3}}, {a1, a2, a3}));
        hqBlend233(&out, c1, c2, c3, a1, a2, a3);
        QCOMPARE(out, meanOf({{2, c1}, {3, c2}, {3, c3}}, {a1, a2, a3}));
        hqBlend1411(&out, c1, c2, c3, a1, a2, a3);
        QCOMPARE(out, meanOf({{14, c1}, {1, c2}, {1, c3}}, {a1, a2, a3}));
        hqBlend277(&out, c1, c2, c3, a1, a2, a3);
        QCOMPARE(out, meanOf({{2, c1}, {7, c2}, {7, c3}}, {a1, a2, a3}));
    }
}

void TestHqx::sampleRows()
{
    using namespace hqx;
    // hq2x, pattern 14: top left 10/90 on the top-left test, top right the
    // turned 12/61 on the same test.
    const Entry *b14 = hq2xTable().block(14);
    // choice takes the rule for a true test first and the one for a false test second. The numbers
    // after the rule's name are cells of the 3 x 3 neighbourhood counted row by row, with 5 as the
    // centre.
    QVERIFY(b14[0] == choice(TestTL, rule(Mix31, 5, 1), rule(Mix233, 5, 4, 2)));
    QVERIFY(b14[1] == choice(TestTL, rule(Mix31, 5, 6), rule(Mix521, 5, 2, 6)));
    QVERIFY(b14[2] == plain(rule(Mix211, 5, 7, 8)));
    QVERIFY(b14[3] == plain(rule(Mix211, 5, 6, 8)));
    // hq2x, pattern 255: 0/100 at every corner on the corner's own test.
    const Entry *b255 = hq2xTable().block(255);
    // lonePixelOnBackground reaches the second rule here through real pixels.
    QVERIFY(b255[0] == choice(TestTL, rule(Copy, 5), rule(Mix1411, 5, 4, 2)));
    QVERIFY(b255[3] == choice(TestBR, rule(Copy, 5), rule(Mix1411, 5, 6, 8)));
    // hq3x, pattern 26: corners C/4 and the side edges C/3 on their corners' tests.
    const Entry *t26 = hq3xTable().block(26);
    QVERIFY(t26[0] == choice(TestTL, rule(Copy, 5), rule(Mix277, 5, 4, 2)));
    QVERIFY(t26[1] == plain(rule(Copy, 5)));
    QVERIFY(t26[2] == choice(TestTR, rule(Copy, 5), rule(Mix277, 5, 2, 6)));
    QVERIFY(t26[3] == choice(TestTL, rule(Copy, 5), rule(Mix71, 5, 4)));
    QVERIFY(t26[5] == choice(TestTR, rule(Copy, 5), rule(Mix71, 5, 6)));
    QVERIFY(t26[6] == plain(rule(Mix31, 5, 7)));
    QVERIFY(t26[7] == plain(rule(Mix31, 5, 8)));
    // hq3x, pattern 14: rule 5 gives the corner no share of the centre.
    QVERIFY(hq3xTable().block(14)[0] == choice(TestTL, rule(Mix31, 5, 1), rule(Mix11, 4, 2)));
    // The order of the cells matters: 2 comes before 5, so the neighbour above gets three parts
    // and the centre one.
    QVERIFY(hq3xTable().block(14)[1] == choice(TestTL, rule(Copy, 5), rule(Mix31, 2, 5)));
}

void TestHqx::singlePixel_data()
{
    testsPerCase_data();
}

void TestHqx::singlePixel()
{
    QFETCH(int, factor);
    // Each output word must be the pixel itself, with red and blue cut to five bits and green to
    // six: 18 & 0xf8 = 16, 52 & 0xfc = 52, 86 & 0xf8 = 80. Alpha 128 is not cut.
    const std::vector<quint32> output = enlarge(factor, {argb(128, 18, 52, 86)}, 1, 1);
    for (quint32 word : output)
        QCOMPARE(word, argb(128, 16, 52, 80));
}

void TestHqx::emptySides()
{
    const std::vector<quint32> input(4, 0xff123456u);
    for (int n : {2, 3, 4}) {
        std::vector<quint32> output = enlarge(n, input, 0, 4);
        QVERIFY(std::all_of(output.begin(), output.end(), [](quint32 w) { return w == 0xdeadbeefu; }));
        // With height 0 enlarge would make an output without words, so the filters are called
        // directly on a filled buffer. Its 64 words are what hq4x would write for one row of four
        // pixels, 16 x 4.
        output.assign(64, 0xdeadbeefu);
        if (n == 2)
            hq2x(input.data(), output.data(), 4, 0, 32);
        else if (n == 3)
            hq3x(input.data(), output.data(), 4, 0, 48);
        else
            hq4x(input.data(), output.data(), 4, 0, 64);
        QVERIFY(std::all_of(output.begin(), output.end(), [](quint32 w) { return w == 0xdeadbeefu; }));
    }
}

// A flat picture shows the colour reduction alone, 255 & 0xf8 = 248 and 255 & 0xfc = 252, since
// mixing equal colours changes nothing.
void TestHqx::uniformWhiteIsReduced()
{
    const std::vector<quint32> input(12, 0xffffffffu);
    for (int n : {2, 3, 4}) {
        for (quint32 word : enlarge(n, input, 4, 3))
            QCOMPARE(word, argb(255, 248, 252, 248));
    }
}

void TestHqx::lonePixelOnBackground()
{
    // Red in the middle of blue: pattern 255 with every test false.
    std::vector<quint32> input(9, argb(255, 0, 0, 255));
    input[4] = argb(255, 255, 0, 0);
    const std::vector<quint32> two = enlarge(2, input, 3, 3);
    // The centre's block starts at (2, 2) in rows of 6 words. Fourteen of 16 parts are red and two
    // are blue: 14 * 248 / 16 = 217 and 2 * 248 / 16 = 31.
    for (int y = 2; y < 4; ++y) {
        for (int x = 2; x < 4; ++x)
            QCOMPARE(two[size_t(y * 6 + x)], argb(255, 217, 0, 31));
    }
    QCOMPARE(two[0], argb(255, 0, 0, 248));
    const std::vector<quint32> three = enlarge(3, input, 3, 3);
    for (int r = 0; r < 3; ++r) {
        for (int s = 0; s < 3; ++s) {
            // The corner cells are half red and half blue, 248 / 2 = 124; the edge and middle
            // cells keep the centre's colour.
            const bool corner = r != 1 && s != 1;
            QCOMPARE(three[size_t((3 + r) * 9 + 3 + s)], corner ? argb(255, 124, 0, 124) : argb(255, 248, 0, 0));
        }
    }
}

void TestHqx::transparentNeighbours()
{
    // An opaque pixel among neighbours of its colour at alpha 0: no neighbour
    // differs (alpha is not compared), but alpha is mixed like a colour.
    std::vector<quint32> input(9, argb(0, 200, 100, 40));
    input[4] = argb(255, 200, 100, 40);
    const std::vector<quint32> output = enlarge(4, input, 3, 3);
    // Output rows have 12 words and the centre's block starts at (4, 4). The block's corner holds
    // half of the centre, 255 / 2 = 127 floored, and the pixel diagonally inside it three
    // quarters, 765 / 4 = 191.
    QCOMPARE(qAlpha(output[size_t(4 * 12 + 4)]), 127);
    QCOMPARE(qAlpha(output[size_t(5 * 12 + 5)]), 191);
    // These values have zeros in the bits the reduction cuts, so they must come out exactly.
    QCOMPARE(qRgb(qRed(output[4 * 12 + 4]), qGreen(output[4 * 12 + 4]), qBlue(output[4 * 12 + 4])),
             qRgb(200, 100, 40));
}

void TestHqx::pattern10Choices()
{
    // Only the neighbours above and to the left differ from the white centre;
    // the top-left test compares them with each other.
    const quint32 white = argb(255, 255, 255, 255);
    const quint32 black = argb(255, 0, 0, 0);
    const quint32 blue = argb(255, 0, 0, 255);
    for (bool testDiffers : {true, false}) {
        // Indexes 1 and 3 are the neighbours above and to the left, with pattern bits 2 and 8,
        // which makes pattern 10.
        std::vector<quint32> input(9, white);
        input[1] = black;                         // w2
        input[3] = testDiffers ? blue : black;    // w4
        // The expected means start from reduced colours, white as f8fcf8, because the filters mix
        // after the reduction.
        const quint32 c5 = 0x00f8fcf8, c1 = c5, c2 = 0, c4 = testDiffers ? 0xf8 : 0;
        const std::vector<quint32> two = enlarge(2, input, 3, 3);
        const quint32 tl2 = two[size_t(2 * 6 + 2)];
        // The first mean gives white back, as c1 equals c5. The second halves it: 2 * 248 / 4 =
        // 124 for red and 2 * 252 / 4 = 126 for green.
        QCOMPARE(tl2, testDiffers ? meanOf({{3, c5}, {1, c1}}, {255, 255})
                                  : meanOf({{2, c5}, {1, c4}, {1, c2}}, {255, 255, 255}));
        const std::vector<quint32> three = enlarge(3, input, 3, 3);
        const quint32 corner = three[size_t(3 * 9 + 3)];
        const quint32 top = three[size_t(3 * 9 + 4)];
        const quint32 left = three[size_t(4 * 9 + 3)];
        if (testDiffers) {
            QCOMPARE(corner, meanOf({{3, c5}, {1, c1}}, {255, 255}));
            QCOMPARE(top, c5 | 0xff000000u);
            QCOMPARE(left, c5 | 0xff000000u);
        } else {
            // The corner keeps 2 of 16 parts of the centre, 2 * 248 / 16 = 31 for red, and the
            // edge cells 7 of 8, 7 * 248 / 8 = 217.
            QCOMPARE(corner, meanOf({{2, c5}, {7, c4}, {7, c2}}, {255, 255, 255}));
            QCOMPARE(top, meanOf({{7, c5}, {1, c2}}, {255, 255}));
            QCOMPARE(left, meanOf({{7, c5}, {1, c4}}, {255, 255}));
        }
    }
}

void TestHqx::turningTurnsTheOutput_data()
{
    testsPerCase_data();
}

void TestHqx::turningTurnsTheOutput()
{
    QFETCH(int, factor);
    const Words input = readWords(referencePath(QStringLiteral("sprite6x5.input.txt")));
    if (input.data.empty())
        QSKIP("the shared reference data is not beside this checkout");
    const int w = input.width, h = input.height, n = factor;
    const std::vector<quint32> plain = enlarge(n, input.data, w, h);
    // The turned input is h wide and w high, so the sizes swap in the call, while the finished
    // output is turned with its own size, n * w by n * h. A rule that names a wrong neighbour for
    // one side only would break the equality.
    QCOMPARE(enlarge(n, turned(input.data, w, h), h, w), turned(plain, n * w, n * h));
    QCOMPARE(enlarge(n, mirrored(input.data, w, h), w, h), mirrored(plain, n * w, n * h));
}

// No application object is made, as the tests only compute on words and read text files. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestHqx)
#include "tst_hqx.moc"
