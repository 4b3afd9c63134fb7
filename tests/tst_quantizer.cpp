/*
 * Checks how QOctreeQuantizer reduces the pixels of one or more images to a palette, using small
 * hand-made pictures whose results can be worked out on paper and larger random ones with an error
 * bound. Each test builds its own quantizers, feeds them through addImage and reads the outcome
 * from leafCount and palette, so no state passes between tests. Helpers build one-row images, copy
 * the palette into a list, count the entries in use and measure the distance from pixels to
 * palette. Pixel order is part of the input, since the newest branch is the one folded when the
 * colours outgrow their limit.
 */
#include "imaging/qimageutils.h"
#include "imaging/qoctreequantizer.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {

// One row of pixels, each colour repeated as often as asked.
QImage rowImage(const QList<QRgb> &colours, int repeat = 1)
{
    // RGB32 has no alpha of its own, so these pixels read back as opaque. Three colours with a
    // repeat of 2 give a 6 by 1 image, colour 1 filling columns 2 and 3.
    QImage image(int(colours.size()) * repeat, 1, QImage::Format_RGB32);
    for (int i = 0; i < colours.size(); ++i)
        for (int k = 0; k < repeat; ++k)
            image.setPixel(i * repeat + k, 0, colours.at(i));
    return image;
}

QList<QRGBA> paletteOf(const QOctreeQuantizer &quantizer)
{
    QRGBPal pal;
    quantizer.palette(pal);
    return QList<QRGBA>(pal.begin(), pal.end());
}

// Counts up to the first transparent black entry, which marks the end of the colours. Opaque black
// has alpha 255 and so still counts as a colour.
int usedEntries(const QList<QRGBA> &pal)
{
    int n = 0;
    while (n < pal.size() && pal.at(n) != QRGBA(0, 0, 0, 0))
        ++n;
    return n;
}

// The largest channel error of any pixel against its nearest palette colour.
int worstError(const QImage &image, const QList<QRGBA> &pal, int used)
{
    // Stays 0 when there are no entries to compare with, so callers check the number of used
    // entries as well.
    int worst = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            int best = INT_MAX;
            int bestChannel = 0;
            for (int i = 0; i < used; ++i) {
                const int dr = qAbs(qRed(p) - pal.at(i).red);
                const int dg = qAbs(qGreen(p) - pal.at(i).green);
                const int db = qAbs(qBlue(p) - pal.at(i).blue);
                const int d = dr * dr + dg * dg + db * db;
                // Nearest goes by squared distance, not by largest channel: differences of (3, 0,
                // 0) give 9 and beat (2, 2, 2) with 12, so 3 is the error recorded. On a tie the
                // earlier entry stays.
                if (d < best) {
                    best = d;
                    bestChannel = qMax(dr, qMax(dg, db));
                }
            }
            worst = qMax(worst, bestChannel);
        }
    }
    return worst;
}

// A set leaves out the palette order, for tests that only care which colours survive. Duplicate
// entries would collapse into one.
QSet<QRgb> coloursOf(const QList<QRGBA> &pal, int used)
{
    QSet<QRgb> set;
    for (int i = 0; i < used; ++i)
        set.insert(pal.at(i).toQRgb());
    return set;
}

} // namespace

class TestQuantizer : public QObject
{
    Q_OBJECT

private slots:
    void fewColoursInTreeOrder();
    void tenColoursThenTransparentBlack();
    void exactly256Colours();
    void colour257FoldsNewestBranch();
    void newestBranchFoldsFirst();
    void pairsFoldIntoNeighbours();
    void manyColours();
    void sameInputSamePalette();
    void severalImages();
    void shallowTree();
    void noPixels();
    void alphaIsIgnored();
};

void TestQuantizer::fewColoursInTreeOrder()
{
    // Given in an order unlike the tree's: red, white, blue, half red, black, green.
    const QImage image = rowImage({qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 255),
                                   qRgb(128, 0, 0), qRgb(0, 0, 0), qRgb(0, 255, 0)},
                                  3);
    QOctreeQuantizer quantizer(256, 8);
    QVERIFY(quantizer.addImage(image));
    QCOMPARE(quantizer.leafCount(), 6u);
    const QList<QRGBA> pal = paletteOf(quantizer);
    // Tree order looks at the top bit of each channel first, red before green before blue. Half
    // red and red both have only the red bit set there, and the next bit of red parts them: 0 in
    // 128, 1 in 255.
    const QList<QRGBA> expected{QRGBA(0, 0, 0), QRGBA(0, 0, 255), QRGBA(0, 255, 0),
                                QRGBA(128, 0, 0), QRGBA(255, 0, 0), QRGBA(255, 255, 255)};
    QCOMPARE(pal.mid(0, 6), expected);
}

void TestQuantizer::tenColoursThenTransparentBlack()
{
    QList<QRgb> colours;
    for (int i = 0; i < 10; ++i)
        colours << qRgb(i * 20, 255 - i * 20, 7);
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(rowImage(colours));
    const QList<QRGBA> pal = paletteOf(quantizer);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(pal.at(i).alpha, uchar(255));
    for (int i = 10; i < 256; ++i)
        QCOMPARE(pal.at(i), QRGBA(0, 0, 0, 0));
    QCOMPARE(coloursOf(pal, 10), QSet<QRgb>(colours.begin(), colours.end()));
}

void TestQuantizer::exactly256Colours()
{
    QImage image(16, 16, QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Red and green alone identify x and y, so all 256 colours differ whatever blue is.
            // That fills the limit without passing it, and no colour may be averaged.
            const QRgb c = qRgb(x * 17, y * 17, (x * y) % 256);
            image.setPixel(x, y, c);
            colours.insert(c);
        }
    }
    QCOMPARE(colours.size(), 256);
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(image);
    const QList<QRGBA> pal = paletteOf(quantizer);
    QCOMPARE(coloursOf(pal, 256), colours);
}

// 256 colours that each own a level-7 branch, then one that joins the newest
// branch: that branch is folded and its two colours become their average.
void TestQuantizer::colour257FoldsNewestBranch()
{
    QList<QRgb> colours;
    // Steps of 2 leave the lowest bit of every channel clear, so no two of these colours agree in
    // their upper seven bits and share a level-7 branch.
    for (int i = 0; i < 256; ++i)
        colours << qRgb(2 * (i % 128), 2 * (i / 128), 0);
    // Taken before the extra colour is added, because the fold must give back exactly these 256.
    const QSet<QRgb> evens(colours.begin(), colours.end());
    colours << qRgb(255, 3, 1); // joins (254, 2, 0), the last one added
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(rowImage(colours));
    QCOMPARE(quantizer.leafCount(), 256u);
    const QList<QRGBA> pal = paletteOf(quantizer);
    QCOMPARE(usedEntries(pal), 256);
    QCOMPARE(coloursOf(pal, 256), evens); // (254+255)/2, (2+3)/2, (0+1)/2
}

void TestQuantizer::newestBranchFoldsFirst()
{
    QOctreeQuantizer quantizer(3, 8);
    // 0 and 1 differ only in the lowest bit, as do 100 and 101, so each pair shares a level-7
    // branch. The fourth colour exceeds the limit of 3, and the newer pair becomes (100 + 101) / 2
    // = 100 in whole numbers.
    quantizer.addImage(rowImage({qRgb(0, 0, 0), qRgb(1, 1, 1), qRgb(100, 100, 100), qRgb(101, 101, 101)}));
    const QList<QRGBA> pal = paletteOf(quantizer);
    QCOMPARE(pal.mid(0, 4), (QList<QRGBA>{QRGBA(0, 0, 0), QRGBA(1, 1, 1), QRGBA(100, 100, 100), QRGBA(0, 0, 0, 0)}));

    // Fed in another order, the other pair is the newest and folds instead.
    QOctreeQuantizer reordered(3, 8);
    reordered.addImage(rowImage({qRgb(100, 100, 100), qRgb(101, 101, 101), qRgb(0, 0, 0), qRgb(1, 1, 1)}));
    QCOMPARE(paletteOf(reordered).mid(0, 3), (QList<QRGBA>{QRGBA(0, 0, 0), QRGBA(100, 100, 100), QRGBA(101, 101, 101)}));
}

// 300 colours in 150 pairs a step apart: every pixel stays within one step.
void TestQuantizer::pairsFoldIntoNeighbours()
{
    QImage image(30, 10, QImage::Format_RGB32);
    for (int i = 0; i < 150; ++i) {
        // All three channels are even, so adding 1 below changes only the lowest bit and keeps
        // both colours of a pair in one level-7 branch.
        const int r = (i * 37) % 128 * 2;
        const int g = (i * 11) % 64 * 4;
        const int b = (i % 5) * 50;
        // The two colours of a pair sit one above the other: pair 31 takes column 1, rows 2 and 3.
        image.setPixel(i % 30, (i / 30) * 2, qRgb(r, g, b));
        image.setPixel(i % 30, (i / 30) * 2 + 1, qRgb(r + 1, g + 1, b + 1));
    }
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(image);
    const QList<QRGBA> pal = paletteOf(quantizer);
    const int used = usedEntries(pal);
    // 44 of the 300 colours have to merge away. A folded pair averages down to its lower colour,
    // as in (2 + 3) / 2 = 2, which leaves the other one step off.
    QCOMPARE(used, 256);
    QVERIFY(worstError(image, pal, used) <= 1);
}

void TestQuantizer::manyColours()
{
    // A smooth picture of some 40000 colours with a little noise.
    QImage image(200, 200, QImage::Format_RGB32);
    // The fixed seed gives the same noise on each run, so the bounds below are tested against one
    // known picture.
    QRandomGenerator random(42);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const int n = int(random.bounded(8));
            image.setPixel(x, y, qRgb(qMin(255, x + n), qMin(255, y + n), qMin(255, (x + y) / 2 + n)));
        }
    }
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(image);
    QVERIFY(quantizer.leafCount() <= 256);
    const QList<QRGBA> pal = paletteOf(quantizer);
    const int used = usedEntries(pal);
    // One fold can join up to eight leaves, so the count may drop below the limit; this guards
    // against folding far more than needed.
    QVERIFY(used > 128);
    QVERIFY(used <= 256);
    const int worst = worstError(image, pal, used);
    QVERIFY2(worst <= 16, qPrintable(QStringLiteral("worst channel error %1").arg(worst)));

    // Converted to those colours (the unused entries are black), every pixel
    // lands as near.
    QRGBPal colours;
    quantizer.palette(colours);
    const QImage indexed = convertToIndexed(image, colours);
    QCOMPARE(indexed.format(), QImage::Format_Indexed8);
    int mappedWorst = 0;
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const QRgb q = indexed.pixel(x, y);
            mappedWorst = qMax(mappedWorst, qMax(qAbs(qRed(p) - qRed(q)),
                                                 qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    }
    QVERIFY2(mappedWorst <= 16, qPrintable(QStringLiteral("worst mapped error %1 (nearest %2)").arg(mappedWorst).arg(worst)));
}

void TestQuantizer::sameInputSamePalette()
{
    QImage a(64, 64, QImage::Format_RGB32);
    QImage b(64, 64, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Setting the top byte keeps the random pixels opaque. Both images draw in turn from
            // one generator, so their contents differ.
            a.setPixel(x, y, 0xFF000000u | random.generate());
            b.setPixel(x, y, 0xFF000000u | random.generate());
        }
    }
    QOctreeQuantizer first(256, 8);
    QOctreeQuantizer second(256, 8);
    first.addImage(a);
    first.addImage(b);
    // The images go in in the same order as for the first quantizer, since order decides which
    // branches fold.
    second.addImage(a);
    second.addImage(b);
    QCOMPARE(paletteOf(first), paletteOf(second));
    QCOMPARE(usedEntries(paletteOf(first)), int(first.leafCount()));
}

void TestQuantizer::severalImages()
{
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(rowImage({qRgb(10, 20, 30)}));
    quantizer.addImage(rowImage({qRgb(200, 100, 0), qRgb(10, 20, 30)}));
    QImage indexed(2, 2, QImage::Format_Indexed8);
    // Only index 1 is painted. Black at index 0 must not reach the palette, which shows that
    // pixels are counted rather than colour table entries.
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(5, 5, 5)});
    indexed.fill(1);
    quantizer.addImage(indexed);
    const QList<QRGBA> pal = paletteOf(quantizer);
    // Three and not four: (10, 20, 30) comes in both row images and shares one leaf.
    QCOMPARE(usedEntries(pal), 3);
    QCOMPARE(coloursOf(pal, 3), (QSet<QRgb>{qRgb(10, 20, 30), qRgb(200, 100, 0), qRgb(5, 5, 5)}));
}

// With three bits the tree stops at level 3: colours in one 32-step cube share
// a leaf and are averaged.
void TestQuantizer::shallowTree()
{
    QOctreeQuantizer quantizer(256, 3);
    quantizer.addImage(rowImage({qRgb(0, 0, 0), qRgb(31, 31, 31), qRgb(32, 0, 0), qRgb(10, 0, 0)}));
    QCOMPARE(quantizer.leafCount(), 2u);
    const QList<QRGBA> pal = paletteOf(quantizer);
    // The first, second and fourth colours lie in the cube from 0 to 31. Their red is (0 + 31 +
    // 10) / 3 = 13, green and blue are 31 / 3 = 10. Red 32 starts the next cube.
    QCOMPARE(pal.mid(0, 3), (QList<QRGBA>{QRGBA(13, 10, 10), QRGBA(32, 0, 0), QRGBA(0, 0, 0, 0)}));

    // Repeated pixels weigh in with their number.
    QOctreeQuantizer weighted(256, 3);
    weighted.addImage(rowImage({qRgb(0, 0, 0)}));
    weighted.addImage(rowImage({qRgb(30, 30, 15)}, 2));
    // Sums carry over from one image to the next: red is (0 + 30 + 30) / 3 = 20 and blue (0 + 15 +
    // 15) / 3 = 10.
    QCOMPARE(paletteOf(weighted).at(0), QRGBA(20, 20, 10));
}

void TestQuantizer::noPixels()
{
    QOctreeQuantizer quantizer(256, 8);
    // A null image counts as success and adds no leaf, so all 256 entries stay transparent black.
    QVERIFY(quantizer.addImage(QImage()));
    const QList<QRGBA> pal = paletteOf(quantizer);
    QCOMPARE(pal, QList<QRGBA>(256, QRGBA(0, 0, 0, 0)));

    // A single colour with room for one: the root can hold everything.
    QOctreeQuantizer one(1, 8);
    one.addImage(rowImage({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    QCOMPARE(one.leafCount(), 1u);
    // Both colours come twice, giving 510 / 4 = 127 with the fraction dropped.
    QCOMPARE(paletteOf(one).mid(0, 2), (QList<QRGBA>{QRGBA(127, 127, 127), QRGBA(0, 0, 0, 0)}));

    // Zero colours is taken as one rather than folding for ever.
    QOctreeQuantizer none(0, 8);
    none.addImage(rowImage({qRgb(9, 9, 9), qRgb(11, 11, 11)}));
    QCOMPARE(none.leafCount(), 1u);
}

// The palette is opaque whatever the images' alpha; entries past the colours
// stay transparent black.
void TestQuantizer::alphaIsIgnored()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    // Fully transparent black equals the marker for an unused entry. It must come out with alpha
    // 255, or usedEntries would stop at 0.
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(200, 40, 60, 255));
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(image);
    const QList<QRGBA> pal = paletteOf(quantizer);
    QCOMPARE(usedEntries(pal), 2);
    QCOMPARE(pal.at(0), QRGBA(0, 0, 0, 255));
    QCOMPARE(pal.at(1), QRGBA(200, 40, 60, 255));
    QCOMPARE(pal.at(2), QRGBA(0, 0, 0, 0));
}

// Supplies the main function that runs the private slots. The moc output is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestQuantizer)
#include "tst_quantizer.moc"
