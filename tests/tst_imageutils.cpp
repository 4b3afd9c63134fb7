/*
 * Checks a set of free image functions: measuring the drawn part of an image, cropping to it,
 * converting to 8-bit with a given palette, finding the separate figures on a sheet, and rounding
 * a double to an int. Small indexed images are mostly drawn as text, so a case's input and
 * expected result can be compared by eye. Qt Test calls a slot ending in _data first, then runs
 * the slot of the same name once for each row it added. QFETCH finds a column by its name and
 * type, so both slots must agree on them. The tests share no state.
 */
#include "imaging/qimageutils.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <climits>
#include <limits>

namespace {

// Maps each index to the opaque grey of the same value. All 256 entries exist, so no 8-bit index
// falls outside the table, and none of them counts as transparent.
QVector<QRgb> greyTable()
{
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    return table;
}

// An 8-bit image drawn in text: '.' is index 0, a digit or letter the index it
// names in base 36.
QImage indexedImage(const QStringList &rows)
{
    // The first row fixes the width. A longer row is cut to it, but a shorter one would be read
    // past its end, so rows must be of equal length.
    const int w = rows.isEmpty() ? 0 : int(rows.first().size());
    QImage image(w, int(rows.size()), QImage::Format_Indexed8);
    // The table has to come before the pixels: setPixel on an indexed image rejects an index that
    // has no entry in the table.
    image.setColorTable(greyTable());
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < w; ++x) {
            const QChar c = rows.at(y).at(x);
            // On an indexed image setPixel takes an index and not a colour. In base 36 '7' gives 7
            // and 'a' gives 10, so one character reaches index 35 at most.
            image.setPixel(x, y, c == QLatin1Char('.') ? 0 : QString(c).toUInt(nullptr, 36));
        }
    }
    return image;
}

QImage blankIndexed(int w, int h)
{
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable(greyTable());
    // A new QImage has undefined pixels, so the background must be written before a test draws on
    // it.
    image.fill(0);
    return image;
}

} // namespace

class TestImageUtils : public QObject
{
    Q_OBJECT

private slots:
    void contentRect_data();
    void contentRect();
    void crop_data();
    void crop();
    void cropThirtyTwoBit();

    void convertOpacity_data();
    void convertOpacity();
    void convertPicksNearest();
    void convertMatchesToolkit();

    void sheetRegions_data();
    void sheetRegions();
    void sheetRegionsLeaveTheCallersImage();
    void sheetRegionsOfLargeFigure();

    void roundNearest_data();
    void roundNearest();
};

void TestImageUtils::contentRect_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("expected");

    // An image with no content gives this inverted rectangle, its left and top far beyond its
    // right and bottom. It is a different answer from the plain QRect() expected for images that
    // cannot be measured.
    const QRect none(QPoint(100000, 100000), QPoint(0, 0));

    // A default QRect has left and top 0 but right and bottom -1, so the edge comparison tells it
    // from both the inverted rectangle and a single pixel at the origin.
    QTest::newRow("null") << QImage() << QRect();
    QImage rgb888(4, 4, QImage::Format_RGB888);
    rgb888.fill(Qt::red);
    QTest::newRow("unsupported format") << rgb888 << QRect();

    QImage single = blankIndexed(10, 10);
    single.setPixel(5, 7, 3);
    QTest::newRow("one pixel") << single << QRect(QPoint(5, 7), QPoint(5, 7));
    QTest::newRow("indexed, empty") << blankIndexed(6, 3) << none;
    QTest::newRow("indexed 1x1 empty") << blankIndexed(1, 1) << none;
    // The only pixel is also the top-left one and still counts as content: an indexed image is
    // measured against index 0, not against its own corner.
    QTest::newRow("indexed 1x1 full") << indexedImage({"1"}) << QRect(0, 0, 1, 1);
    QTest::newRow("indexed shape") << indexedImage({"......",
                                                    "..1...",
                                                    "....2.",
                                                    ".3....",
                                                    "......"})
                                   << QRect(QPoint(1, 1), QPoint(4, 3));

    // A 32-bit image measures against its top-left pixel, which here belongs
    // to the figure: the result is everything of another colour.
    QImage rgb(8, 6, QImage::Format_RGB32);
    rgb.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            rgb.setPixel(x, y, qRgb(255, 0, 0));
    // Red at the corner makes black the content. Black reaches column 0 in rows 3 to 5 and row 0
    // in columns 3 to 7, so its bounds are the whole 8 by 6 image.
    QTest::newRow("32-bit, top-left in figure") << rgb << QRect(QPoint(0, 0), QPoint(7, 5));
    QImage plain(5, 5, QImage::Format_ARGB32);
    plain.fill(qRgba(1, 2, 3, 4));
    QTest::newRow("32-bit, one colour") << plain << none;
    QImage alphaOnly = plain;
    // Only the alpha changes, from 4 to 5, and the pixel must still count as content: the
    // comparison takes in all four channels.
    alphaOnly.setPixel(2, 3, qRgba(1, 2, 3, 5));
    QTest::newRow("32-bit, alpha differs") << alphaOnly << QRect(QPoint(2, 3), QPoint(2, 3));
    QImage premultiplied(5, 5, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(0);
    premultiplied.setPixel(4, 1, qRgba(9, 9, 9, 255));
    QTest::newRow("32-bit premultiplied") << premultiplied << QRect(QPoint(4, 1), QPoint(4, 1));
}

void TestImageUtils::contentRect()
{
    QFETCH(QImage, image);
    QFETCH(QRect, expected);
    const QRect r = imageContentRect(image);
    // Edges are compared one at a time, so a failure names the one that is wrong.
    QCOMPARE(r.left(), expected.left());
    QCOMPARE(r.top(), expected.top());
    QCOMPARE(r.right(), expected.right());
    QCOMPARE(r.bottom(), expected.bottom());
}

void TestImageUtils::crop_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QImage>("expected");

    QImage single = blankIndexed(10, 10);
    single.setPixel(5, 7, 3);
    QTest::newRow("one pixel") << single << true << QPoint(5, 7) << indexedImage({"3"});
    // From here to the row touching all edges nothing is cut. An image without content keeps its
    // size and does not shrink to nothing.
    QTest::newRow("null") << QImage() << false << QPoint() << QImage();
    QTest::newRow("empty") << blankIndexed(4, 4) << false << QPoint() << blankIndexed(4, 4);
    QTest::newRow("1x1 empty") << blankIndexed(1, 1) << false << QPoint() << blankIndexed(1, 1);
    QTest::newRow("1x1 full") << indexedImage({"7"}) << false << QPoint() << indexedImage({"7"});
    const QImage allEdges = indexedImage({"..1.",
                                          "2...",
                                          "...3",
                                          ".4.."});
    QTest::newRow("touches all edges") << allEdges << false << QPoint() << allEdges;
    // Content at the left and top leaves only the right and bottom to trim, so a cut can be
    // reported with the point at (0, 0). The return value, not the point, tells whether anything
    // changed.
    QTest::newRow("touches left and top") << indexedImage({"1.2..",
                                                           "3....",
                                                           "....."})
                                          << true << QPoint(0, 0) << indexedImage({"1.2", "3.."});
    QTest::newRow("inner block") << indexedImage({".....",
                                                  ".12..",
                                                  ".3...",
                                                  "....."})
                                 << true << QPoint(1, 1) << indexedImage({"12", "3."});
}

void TestImageUtils::crop()
{
    QFETCH(QImage, image);
    QFETCH(bool, cut);
    QFETCH(QPoint, topLeft);
    QFETCH(QImage, expected);
    // A point that no crop here returns, so the check below shows that an image left uncut leaves
    // the caller's point alone.
    QPoint point(-5, -5);
    QCOMPARE(cropImage(image, &point), cut);
    QCOMPARE(point, cut ? topLeft : QPoint(-5, -5));
    QCOMPARE(image.size(), expected.size());
    // Format and pixels are checked only where a result exists; the null row ends with the size
    // comparison.
    if (!expected.isNull()) {
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                QCOMPARE(image.pixelIndex(x, y), expected.pixelIndex(x, y));
    }
    // The point is optional.
    QImage again = image;
    // The image is tight by now, or has nothing to cut, so a second crop must report false. This
    // holds for every row, cut or not.
    QCOMPARE(cropImage(again, nullptr), false);
}

void TestImageUtils::cropThirtyTwoBit()
{
    QImage image(6, 5, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    image.setPixel(2, 1, qRgba(255, 0, 0, 255));
    // The two drawn pixels span columns 2 to 4 and rows 1 to 3, which gives the 3 by 3 result.
    // This one moves from (4, 3) to (2, 2) and must keep its alpha of 128.
    image.setPixel(4, 3, qRgba(0, 255, 0, 128));
    QPoint point;
    QVERIFY(cropImage(image, &point));
    QCOMPARE(point, QPoint(2, 1));
    QCOMPARE(image.size(), QSize(3, 3));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.pixel(0, 0), qRgba(255, 0, 0, 255));
    QCOMPARE(image.pixel(2, 2), qRgba(0, 255, 0, 128));
}

void TestImageUtils::convertOpacity_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("opaque");

    QImage indexed = indexedImage({"012", "345"});
    QTest::newRow("indexed, opaque table") << indexed << true;
    QImage translucent = indexed;
    QVector<QRgb> table = greyTable();
    // No pixel uses entry 200, as the image holds only indexes 0 to 5. One entry with alpha 254 is
    // enough to make the image count as possibly transparent.
    table[200] = qRgba(1, 1, 1, 254);
    translucent.setColorTable(table);
    QTest::newRow("indexed, a translucent entry") << translucent << false;
    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 20, 30));
    QTest::newRow("RGB32") << rgb << true;
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 255));
    // Every pixel here has alpha 255 and the row still expects false: for ARGB32 the format
    // decides, not the pixels.
    QTest::newRow("ARGB32") << argb << false;
    QTest::newRow("ARGB32 premultiplied") << argb.convertToFormat(QImage::Format_ARGB32_Premultiplied) << true;
}

// The result's table is the given colours, opaque unless the image itself may
// be transparent.
void TestImageUtils::convertOpacity()
{
    QFETCH(QImage, image);
    QFETCH(bool, opaque);
    QRGBPal colours;
    for (int i = 0; i < 256; ++i)
        colours[i] = QRGBA(uchar(i), uchar(i), uchar(i), uchar(i % 7 == 0 ? 0 : 100));
    const QImage result = convertToIndexed(image, colours);
    QCOMPARE(result.format(), QImage::Format_Indexed8);
    QCOMPARE(result.size(), image.size());
    const QVector<QRgb> table = result.colorTable();
    QCOMPARE(table.size(), 256);
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(qRed(table.at(i)), i);
        QCOMPARE(qAlpha(table.at(i)), opaque ? 255 : colours[i].alpha);
    }
}

void TestImageUtils::convertPicksNearest()
{
    QRGBPal colours; // opaque black
    colours[1] = QRGBA(255, 0, 0);
    colours[2] = QRGBA(0, 255, 0);
    colours[3] = QRGBA(0, 0, 255);
    colours[4] = QRGBA(255, 255, 255);

    QImage rgb(5, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(250, 10, 0));
    rgb.setPixel(1, 0, qRgb(0, 200, 30));
    rgb.setPixel(2, 0, qRgb(5, 5, 240));
    rgb.setPixel(3, 0, qRgb(230, 240, 250));
    rgb.setPixel(4, 0, qRgb(3, 3, 3));
    QImage result = convertToIndexed(rgb, colours);
    // Entry 0 and entries 5 to 255 are all black, so the last pixel, (3, 3, 3), is equally near to
    // 252 entries. The lowest index has to win, which gives 0.
    const int expected[5] = {1, 2, 3, 4, 0};
    for (int x = 0; x < 5; ++x)
        QCOMPARE(result.pixelIndex(x, 0), expected[x]);

    // An indexed image is remapped too, not handed back with its own table.
    QImage indexed(2, 1, QImage::Format_Indexed8);
    // Indexes 0 and 1 stand for near-blue and near-white here, whose nearest palette entries are 3
    // and 4. Copying the indexes unchanged would give 0 and 1 and fail.
    indexed.setColorTable({qRgb(0, 0, 250), qRgb(255, 255, 250)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    result = convertToIndexed(indexed, colours);
    QCOMPARE(result.pixelIndex(0, 0), 3);
    QCOMPARE(result.pixelIndex(1, 0), 4);
    QCOMPARE(result.colorTable().at(1), qRgb(255, 0, 0));

    QVERIFY(convertToIndexed(QImage(), colours).isNull());
}

// The conversion picks what the toolkit's own conversion to a colour table
// picks, alpha, ties and all.
void TestImageUtils::convertMatchesToolkit()
{
    // The fixed seed gives the same palette and pixels on each run, so a failure can be repeated.
    QRandomGenerator random(3);
    QRGBPal colours;
    for (int i = 0; i < 256; ++i)
        colours[i] = QRGBA(QRgb(random.generate()));
    colours[77] = colours[12]; // a tie
    // At 97 pixels an indexed line is padded to 100 bytes, since QImage aligns lines to 32 bits.
    // Code that took the rows as packed would drift by three bytes a line.
    QImage image(97, 61, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y) % 5 == 0 ? colours[12].toQRgb() : random.generate());
    // A fully transparent black pixel, which the random values would hardly ever produce.
    image.setPixel(0, 0, 0);

    // The same pixels are tried with their alpha and without it. The RGB32 pass expects the
    // palette made opaque, so alpha cannot influence the match there.
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32}) {
        const QImage source = image.convertToFormat(format);
        const QImage ours = convertToIndexed(source, colours);
        QVector<QRgb> table;
        for (const QRGBA &c : colours)
            table << qRgba(c.red, c.green, c.blue, format == QImage::Format_ARGB32 ? c.alpha : 255);
        const QImage theirs =
            source.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Indexed8, table);
        QCOMPARE(ours.colorTable(), theirs.colorTable());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(ours.pixelIndex(x, y), theirs.pixelIndex(x, y));
    }
}

void TestImageUtils::sheetRegions_data()
{
    QTest::addColumn<QImage>("sheet");
    QTest::addColumn<QList<QRect>>("expected");

    auto rect = [](int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); };

    QTest::newRow("empty") << blankIndexed(5, 5) << QList<QRect>();
    // The two blocks meet only at the corner between (2, 2) and (3, 3) and hold different indexes.
    // They count as one figure, so neighbours include diagonals and any index other than the
    // background belongs.
    QTest::newRow("corner touch is one figure") << indexedImage({"......",
                                                                 ".11...",
                                                                 ".11...",
                                                                 "...22.",
                                                                 "...22.",
                                                                 "......"})
                                                << QList<QRect>{rect(1, 1, 4, 4)};
    // A figure of a single pixel is left out of the result, while the thin figures below, three
    // pixels long, are kept.
    QTest::newRow("lone pixel is dropped") << indexedImage({"....",
                                                            "....",
                                                            "..5.",
                                                            "...."})
                                           << QList<QRect>();
    QTest::newRow("lone pixels on the edges are dropped") << indexedImage({"...1",
                                                                           "....",
                                                                           "1...",
                                                                           "...."})
                                                          << QList<QRect>();
    // One pixel wide in column 0: the rectangle is that column, no wider.
    QTest::newRow("thin figure in column 0") << indexedImage({"....",
                                                              "1...",
                                                              "1...",
                                                              "1..."})
                                             << QList<QRect>{rect(0, 1, 0, 3)};
    QTest::newRow("thin figure in row 0") << indexedImage({".111",
                                                           "....",
                                                           "...."})
                                          << QList<QRect>{rect(1, 0, 3, 0)};
    // Ordered by the first pixel the row scan meets.
    QTest::newRow("order of figures") << indexedImage({"..........",
                                                       "......22..",
                                                       ".11...22..",
                                                       ".11.......",
                                                       "........3.",
                                                       ".......33."})
                                      << QList<QRect>{rect(6, 1, 7, 2), rect(1, 2, 2, 3), rect(7, 4, 8, 5)};
    // Shapes that the column walks reach only by going up and around.
    QTest::newRow("U and spiral") << indexedImage({"..............",
                                                   ".1...1..777777",
                                                   ".1...1..7....7",
                                                   ".1...1..7.77.7",
                                                   ".11111..7..7.7",
                                                   "........7777.7",
                                                   ".............7"})
                                  << QList<QRect>{rect(1, 1, 5, 4), rect(8, 1, 13, 6)};
    // The background is whatever index the top-left pixel has.
    QTest::newRow("background not 0") << indexedImage({"999",
                                                       "9..",
                                                       "9.."})
                                      << QList<QRect>{rect(1, 1, 2, 2)};
    // The two white pixels touch at a corner and would make a figure on an indexed sheet. In RGB32
    // the result is an empty list.
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(Qt::black);
    rgb.setPixel(1, 1, qRgb(255, 255, 255));
    rgb.setPixel(2, 2, qRgb(255, 255, 255));
    QTest::newRow("not indexed") << rgb << QList<QRect>();
    QTest::newRow("null") << QImage() << QList<QRect>();
}

void TestImageUtils::sheetRegions()
{
    QFETCH(QImage, sheet);
    QFETCH(QList<QRect>, expected);
    // Comparing lists checks the order as well as the rectangles.
    QCOMPARE(findSheetRegions(sheet), expected);
}

void TestImageUtils::sheetRegionsLeaveTheCallersImage()
{
    const QImage sheet = indexedImage({"....", ".11.", ".11.", "...."});
    // The copy has pixels of its own, while the next line shares them with the sheet. A search
    // that marked visited pixels in the shared data would make both comparisons below fail.
    const QImage copy = sheet.copy();
    QImage shared = sheet;
    QCOMPARE(findSheetRegions(shared).size(), 1);
    QCOMPARE(shared, copy);
    QCOMPARE(sheet, copy);
}

// A figure far larger than the reserved fill stack, with many runs.
void TestImageUtils::sheetRegionsOfLargeFigure()
{
    // The pattern leaves out pixels whose x + y divides by 3, except in every seventh column. Rows
    // break into short runs, yet pixels with sums 2 and 4 touch by a corner, so everything stays
    // one figure.
    QImage sheet = blankIndexed(400, 300);
    for (int y = 1; y < 299; ++y)
        for (int x = 1; x < 399; ++x)
            if ((x + y) % 3 != 0 || x % 7 == 0)
                sheet.setPixel(x, y, 1);
    // The pattern skips this corner, as 398 + 298 = 696 divides by 3 and 398 does not divide by 7.
    // Once drawn it joins the figure through (397, 298).
    sheet.setPixel(398, 298, 1);
    const QList<QRect> regions = findSheetRegions(sheet);
    QCOMPARE(regions, QList<QRect>{QRect(QPoint(1, 1), QPoint(398, 298))});
}

void TestImageUtils::roundNearest_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("2.4") << 2.4 << 2;
    // Halves go up, towards positive infinity: 2.5 gives 3, while -2.5 gives -2 and -0.5 gives 0.
    // Rounding halves away from zero would fail the negative rows.
    QTest::newRow("2.5") << 2.5 << 3;
    QTest::newRow("-0.4") << -0.4 << 0;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("-0.6") << -0.6 << -1;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("-2.6") << -2.6 << -3;
    QTest::newRow("-3") << -3.0 << -3;
    // Converting a double outside the range of int is undefined in C++, so the function has to
    // clamp to the limits, and turn NaN into 0, before it converts.
    QTest::newRow("huge") << 1e20 << INT_MAX;
    QTest::newRow("-huge") << -1e20 << INT_MIN;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestImageUtils::roundNearest()
{
    QFETCH(double, x);
    QFETCH(int, expected);
    // The leading :: is needed because the slot of the same name hides the free function inside
    // this class.
    QCOMPARE(::roundNearest(x), expected);
}

QTEST_MAIN(TestImageUtils)
#include "tst_imageutils.moc"
