#include "filters/epx.h"
#include "filters/imagealloc.h"
#include "filters/rotateimage.h"
#include "filters/scalehq.h"
#include "filters/scaling.h"
#include "imaging/qrgba.h"

#include <QTest>

#include <climits>
#include <cmath>

namespace {

// An Indexed8 image drawn in text, each character an index in base 36; no
// colour table. rowsOf() writes index 255 as '.'.
QImage indexed(const QStringList &rows)
{
    const int w = int(rows.first().size());
    QImage image(w, int(rows.size()), QImage::Format_Indexed8);
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar(QString(rows.at(y).at(x)).toUInt(nullptr, 36));
    }
    return image;
}

QStringList rowsOf(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const uchar index = image.constScanLine(y)[x];
            row += index == 255 ? QStringLiteral(".") : QString::number(index, 36);
        }
        rows << row;
    }
    return rows;
}

QImage argbImage(int w, int h, const QVector<QRgb> &pixels)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int i = 0; i < pixels.size(); ++i)
        image.setPixel(i % w, i / w, pixels[i]);
    return image;
}

QImage uniform(QImage::Format format, QSize size, uint value)
{
    QImage image(size, format);
    if (format == QImage::Format_Indexed8)
        image.fill(0), std::memset(image.bits(), int(value), size_t(image.sizeInBytes()));
    else
        image.fill(value);
    return image;
}

// Palette: 0 black, 1 white, 2 red, 3 blue, 4 grey 127, the rest opaque black.
QRGBPal testPalette()
{
    QRGBPal pal;
    pal[1] = QRGBA(255, 255, 255);
    pal[2] = QRGBA(255, 0, 0);
    pal[3] = QRGBA(0, 0, 255);
    pal[4] = QRGBA(127, 127, 127);
    return pal;
}

bool allPixels(const QImage &image, uint value)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const uint v = image.format() == QImage::Format_Indexed8
                               ? image.constScanLine(y)[x]
                               : reinterpret_cast<const quint32 *>(image.constScanLine(y))[x];
            if (v != value)
                return false;
        }
    }
    return true;
}

} // namespace

class TestImageFilters : public QObject
{
    Q_OBJECT

private slots:
    void unknownFilters();
    void badSizes();
    void nearestIdentity();
    void nearestBlocksAndSkips();
    void nearestStrongEnlargementStaysInside();
    void nearestPastSixteenBits();
    void bilinearRamp();
    void bilinearAlpha();
    void bilinearIndexed();
    void everyFilterKeepsFormat_data();
    void everyFilterKeepsFormat();
    void uniformStaysUniform_data();
    void uniformStaysUniform();
    void scale2x();
    void scale3xBorder();
    void epxDrivers();
    void epxAlphaCounts();
    void hqIndexedUsesPalette();
    void seeThroughAndOpaqueKeepTheirSide_data();
    void seeThroughAndOpaqueKeepTheirSide();
    void tooLargeFails();
    void rotateZero();
    void rotateQuarterTurns_data();
    void rotateQuarterTurns();
    void rotateOtherAngles();
    void hostileInputs();
};

void TestImageFilters::unknownFilters()
{
    const QImage source = indexed({"01", "10"});
    const QRGBPal pal = testPalette();
    QVERIFY(scaleImage(source, QSize(4, 4), &pal, 6).isNull());
    QVERIFY(scaleImage(source, QSize(4, 4), &pal, -1).isNull());
}

void TestImageFilters::badSizes()
{
    // Zero sides and null sources give null images instead of dividing by zero.
    const QImage source = indexed({"01", "10"});
    const QRGBPal pal = testPalette();
    for (int filter = 0; filter < 6; ++filter) {
        QVERIFY(scaleImage(source, QSize(0, 4), &pal, filter).isNull());
        QVERIFY(scaleImage(source, QSize(4, 0), &pal, filter).isNull());
        QVERIFY(scaleImage(QImage(), QSize(4, 4), &pal, filter).isNull());
    }
    QVERIFY(rotateImage(QImage(), 1.0f, 0).isNull());
}

void TestImageFilters::nearestIdentity()
{
    const QImage source = indexed({"0123", "4567", "89ab"});
    QCOMPARE(rowsOf(scaleNearest(source, source.size())), rowsOf(source));
    const QImage rgba = argbImage(2, 2, {0xff102030, 0x80405060, 0x00000000, 0xffffffff});
    QCOMPARE(scaleNearest(rgba, rgba.size()), rgba);
}

void TestImageFilters::nearestBlocksAndSkips()
{
    QCOMPARE(rowsOf(scaleNearest(indexed({"12", "34"}), QSize(4, 4))), QStringList({"1122", "1122", "3344", "3344"}));
    QCOMPARE(rowsOf(scaleNearest(indexed({"1234", "5678", "9abc", "defg"}), QSize(2, 2))),
             QStringList({"13", "9b"}));
}

void TestImageFilters::nearestStrongEnlargementStaysInside()
{
    // 3 -> 1000: the rounded-up step carries the last columns to column 3,
    // one past the source; they are held at its last column.
    const QImage result = scaleNearest(indexed({"123"}), QSize(1000, 1));
    QCOMPARE(result.constScanLine(0)[0], uchar(1));
    QCOMPARE(result.constScanLine(0)[999], uchar(3));
    QCOMPARE(result.constScanLine(0)[998], uchar(3));
}

void TestImageFilters::nearestPastSixteenBits()
{
    // A 40000-pixel row: S << 16 no longer fits 32 bits.
    QImage source(40000, 1, QImage::Format_Indexed8);
    for (int x = 0; x < 40000; ++x)
        source.scanLine(0)[x] = uchar(x % 251);
    const QImage result = scaleNearest(source, QSize(20000, 1));
    const qint64 step = (qint64(40000) << 16) / 20000 + 1;
    for (int x : {0, 1, 12345, 19999})
        QCOMPARE(result.constScanLine(0)[x], uchar(((qint64(x) * step) >> 16) % 251));
    QCOMPARE(rowsOf(scaleNearest(source, source.size())), rowsOf(source));
}

void TestImageFilters::bilinearRamp()
{
    const QImage source = argbImage(2, 1, {0xff000000, 0xffffffff});
    const QImage result = scaleBilinear(source, QSize(4, 1), nullptr);
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    const int expected[4] = {0, 127, 255, 255};
    for (int x = 0; x < 4; ++x)
        QCOMPARE(result.pixel(x, 0), qRgba(expected[x], expected[x], expected[x], 255));
}

void TestImageFilters::bilinearAlpha()
{
    const QImage source = argbImage(2, 1, {0x00000000, 0xff000000});
    QCOMPARE(qAlpha(scaleBilinear(source, QSize(4, 1), nullptr).pixel(1, 0)), 127);
}

void TestImageFilters::bilinearIndexed()
{
    // White to black halfway gives grey 127, entry 4 of the palette.
    const QRGBPal pal = testPalette();
    const QImage result = scaleBilinear(indexed({"10"}), QSize(4, 1), &pal);
    QCOMPARE(result.format(), QImage::Format_Indexed8);
    QCOMPARE(result.colorCount(), 0);
    QCOMPARE(rowsOf(result), QStringList({"1400"}));
}

void TestImageFilters::everyFilterKeepsFormat_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("size");
    for (int filter = 0; filter < 6; ++filter) {
        QTest::addRow("filter %d up", filter) << filter << QSize(13, 9);
        QTest::addRow("filter %d down", filter) << filter << QSize(3, 2);
    }
}

void TestImageFilters::everyFilterKeepsFormat()
{
    QFETCH(int, filter);
    QFETCH(QSize, size);
    const QRGBPal pal = testPalette();
    const QImage source = indexed({"01230", "12301", "23012", "30123"});
    const QImage fromIndexed = scaleImage(source, size, &pal, filter);
    QCOMPARE(fromIndexed.size(), size);
    QCOMPARE(fromIndexed.format(), QImage::Format_Indexed8);
    QCOMPARE(fromIndexed.colorCount(), 0);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            QVERIFY(fromIndexed.constScanLine(y)[x] <= 4);
    }
    QImage rgbaSource = source;
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << pal[i].toQRgb();
    rgbaSource.setColorTable(table);
    rgbaSource = rgbaSource.convertToFormat(QImage::Format_ARGB32);
    const QImage fromRgba = scaleImage(rgbaSource, size, &pal, filter);
    QCOMPARE(fromRgba.size(), size);
    QCOMPARE(fromRgba.format(), QImage::Format_ARGB32);
}

void TestImageFilters::uniformStaysUniform_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("size");
    for (int filter = 0; filter < 6; ++filter) {
        for (QSize size : {QSize(10, 7), QSize(15, 10), QSize(25, 19), QSize(2, 2)})
            QTest::addRow("filter %d to %dx%d", filter, size.width(), size.height()) << filter << size;
    }
}

void TestImageFilters::uniformStaysUniform()
{
    QFETCH(int, filter);
    QFETCH(QSize, size);
    const QRGBPal pal = testPalette();
    QVERIFY(allPixels(scaleImage(uniform(QImage::Format_Indexed8, QSize(5, 4), 2), size, &pal, filter), 2));
    // The HQ filters reduce colours to 5-6-5 precision: white becomes 248, 252, 248.
    const uint white = filter >= ScaleHqNearest ? 0xfff8fcf8u : 0xffffffffu;
    QVERIFY(allPixels(scaleImage(uniform(QImage::Format_ARGB32, QSize(5, 4), 0xffffffffu), size, &pal, filter), white));
    for (auto kernel : {epx2xIndexed, epx3xIndexed})
        QVERIFY(allPixels(kernel(uniform(QImage::Format_Indexed8, QSize(3, 2), 7)), 7));
    for (auto kernel : {epx2xRgba, epx3xRgba})
        QVERIFY(allPixels(kernel(uniform(QImage::Format_ARGB32, QSize(3, 2), 0x80112233u)), 0x80112233u));
}

void TestImageFilters::scale2x()
{
    const QImage result = epx2xIndexed(indexed({"01", "10"}));
    QCOMPARE(result.colorCount(), 0);
    QCOMPARE(rowsOf(result), QStringList({"0011", "0101", "1010", "1100"}));
}

void TestImageFilters::scale3xBorder()
{
    // Outside the image a neighbour is the pixel itself, corners included.
    const QImage result = epx3xIndexed(indexed({"10", "11"}));
    QCOMPARE(rowsOf(result.copy(3, 0, 3, 3)), QStringList({"000", "000", "100"}));
    const QImage rgba = epx3xRgba(argbImage(2, 2, {0xff000001, 0xff000000, 0xff000001, 0xff000001}));
    QCOMPARE(rgba.pixel(3, 2), 0xff000001u);
    QCOMPARE(rgba.pixel(4, 1), 0xff000000u);
}

void TestImageFilters::epxDrivers()
{
    const QRGBPal pal = testPalette();
    const QImage one = indexed({"2"});
    QCOMPARE(rowsOf(scaleEpx(one, QSize(2, 2), &pal, 0)), QStringList({"22", "22"}));
    QCOMPARE(rowsOf(scaleEpx(one, QSize(4, 4), &pal, 0)), QStringList({"2222", "2222", "2222", "2222"}));
    const QImage ten = uniform(QImage::Format_Indexed8, QSize(10, 10), 1);
    // Factor exactly 3 triples (to 30 x 30) and the final filter reduces the height.
    QCOMPARE(scaleEpx(ten, QSize(30, 10), &pal, 0).size(), QSize(30, 10));
    QCOMPARE(scaleHq(ten, QSize(30, 10), &pal, 1).size(), QSize(30, 10));
    // A reduction doubles first, then reduces.
    QCOMPARE(scaleEpx(ten, QSize(5, 5), &pal, 1).size(), QSize(5, 5));
    QCOMPARE(pixelArtScaleFactor(QSize(10, 10), QSize(30, 10)), 3.0f);
    QCOMPARE(pixelArtScaleFactor(QSize(10, 10), QSize(5, 5)), 0.5f);
}

void TestImageFilters::epxAlphaCounts()
{
    // Above and left of the pixel differ from it only in alpha but equal each
    // other: the corner takes them.
    const QImage source = argbImage(2, 2, {0xff000000, 0x80ffffff, 0x80ffffff, 0xffffffff});
    const QImage result = epx2xRgba(source);
    QCOMPARE(result.pixel(2, 2), 0x80ffffffu);
    QCOMPARE(result.pixel(3, 3), 0xffffffffu);
}

void TestImageFilters::hqIndexedUsesPalette()
{
    // Entry 5 is red with alpha 0: alpha of the palette takes part, and the
    // blends between red and white land on the nearest entries.
    const QRGBPal plain = testPalette();
    const QImage source = indexed({"111", "121", "111"});
    const QImage result = scaleHq(source, QSize(6, 6), &plain, 0);
    QCOMPARE(result.format(), QImage::Format_Indexed8);
    QCOMPARE(result.colorCount(), 0);
    QCOMPARE(result.constScanLine(0)[0], uchar(1));
    QCOMPARE(result.constScanLine(2)[2], uchar(2));
    QRGBPal pal = plain;
    pal[5] = QRGBA(255, 0, 0, 0);
    const QImage ghost = scaleHq(indexed({"5"}), QSize(2, 2), &pal, 0);
    QCOMPARE(rowsOf(ghost), QStringList({"55", "55"}));
}

// Resampled colours seldom equal an entry (HQ reduces them to 5-6-5), and an
// entry of nearly the colour but the other alpha must not win: a see-through
// white background beside opaque near-whites stays see-through, an opaque
// near-black beside a see-through black entry 0 stays opaque.
void TestImageFilters::seeThroughAndOpaqueKeepTheirSide_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("seeThrough");
    for (int filter = 0; filter < 6; ++filter) {
        for (QSize size : {QSize(10, 8), QSize(20, 16), QSize(7, 6)}) {
            QTest::addRow("filter %d to %dx%d, white background", filter, size.width(), size.height())
                << filter << size << true;
            QTest::addRow("filter %d to %dx%d, near-black figure", filter, size.width(), size.height())
                << filter << size << false;
        }
    }
}

void TestImageFilters::seeThroughAndOpaqueKeepTheirSide()
{
    QFETCH(int, filter);
    QFETCH(QSize, size);
    QFETCH(bool, seeThrough);
    QRGBPal pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i), uchar(i), uchar(i));
    if (seeThrough) {
        pal[0] = QRGBA(255, 255, 255, 0);
        pal[1] = QRGBA(250, 252, 250);
    } else {
        pal[0] = QRGBA(0, 0, 0, 0);
        pal[1] = QRGBA(6, 3, 6);
    }
    const QImage source = uniform(QImage::Format_Indexed8, QSize(5, 4), seeThrough ? 0 : 1);
    const QImage result = scaleImage(source, size, &pal, filter);
    QCOMPARE(result.size(), size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const uchar index = result.constScanLine(y)[x];
            QVERIFY2((pal[index].alpha == 0) == seeThrough,
                     qPrintable(QStringLiteral("%1,%2 took entry %3").arg(x).arg(y).arg(index)));
        }
    }
}

void TestImageFilters::tooLargeFails()
{
    // Sides reach 65535 and the enlargers multiply by 4: past the allocation
    // bound every filter fails with a null image instead of writing nowhere.
    const QRGBPal pal = testPalette();
    const QImage source = uniform(QImage::Format_ARGB32, QSize(4, 4), 0xff000000u);
    for (int filter = 0; filter < 6; ++filter)
        QVERIFY(scaleImage(source, QSize(65535, 65535), &pal, filter).isNull());
    QVERIFY(!imageSizeAllowed(QSize(65535, 65535), QImage::Format_Indexed8));
    QVERIFY(imageSizeAllowed(QSize(4096, 4096), QImage::Format_ARGB32));
    QVERIFY(allocateImage(QSize(100000, 100000), QImage::Format_ARGB32).isNull());
}

void TestImageFilters::rotateZero()
{
    const QImage source = indexed({"012", "345"});
    const QImage result = rotateImage(source, 0.0f, 9);
    QCOMPARE(rowsOf(result), rowsOf(source));
    const QImage rgba = argbImage(2, 1, {0xff010203, 0x80040506});
    QCOMPARE(rotateImage(rgba, 0.0f, 0), rgba);
}

void TestImageFilters::rotateQuarterTurns_data()
{
    // A 6 x 4 picture of 24 distinct pixels; turning reads every source row
    // and column 0 .. W-1, so nothing is lost and nothing shifts.
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QStringList>("rows");
    const QStringList clockwise = {"ic60", "jd71", "ke82", "lf93", "mga4", "nhb5"};
    const QStringList anticlockwise = {"5bhn", "4agm", "39fl", "28ek", "17dj", "06ci"};
    QTest::newRow("90") << 90.0 << clockwise;
    QTest::newRow("180") << 180.0 << QStringList({"nmlkji", "hgfedc", "ba9876", "543210"});
    QTest::newRow("270") << 270.0 << anticlockwise;
    QTest::newRow("360") << 360.0 << QStringList({"012345", "6789ab", "cdefgh", "ijklmn"});
    QTest::newRow("-90") << -90.0 << anticlockwise;
    QTest::newRow("450") << 450.0 << clockwise;
    QTest::newRow("-720") << -720.0 << QStringList({"012345", "6789ab", "cdefgh", "ijklmn"});
}

void TestImageFilters::rotateQuarterTurns()
{
    QFETCH(double, degrees);
    QFETCH(QStringList, rows);
    // The rotate dialog's conversion: degrees times pi / 180 as a float.
    const float angle = float(degrees * M_PI / 180.0);
    const QImage source = indexed({"012345", "6789ab", "cdefgh", "ijklmn"});
    const QImage turned = rotateImage(source, angle, 0xff);
    QCOMPARE(turned.colorCount(), 0);
    QCOMPARE(rowsOf(turned), rows);
    // The same permutation of ARGB words, whatever the fill.
    QImage rgba(source.size(), QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            rgba.setPixel(x, y, 0xff000000u | source.constScanLine(y)[x]);
    const QImage turnedRgba = rotateImage(rgba, angle, 0x12345678u);
    QCOMPARE(turnedRgba.format(), QImage::Format_ARGB32);
    QCOMPARE(turnedRgba.size(), turned.size());
    for (int y = 0; y < turned.height(); ++y)
        for (int x = 0; x < turned.width(); ++x)
            QCOMPARE(turnedRgba.pixel(x, y), 0xff000000u | turned.constScanLine(y)[x]);
    int turns = -1;
    QVERIFY(isQuarterTurn(angle, &turns));
    QCOMPARE(turns, (int(degrees) / 90 % 4 + 4) % 4);
}

void TestImageFilters::rotateOtherAngles()
{
    // An eighth of a turn of a 4 x 4 square: a diamond as wide as the
    // square's diagonal, sampled at pixel centres, so it sits in the middle
    // of the 6 x 6 result with the corners left to the fill.
    QImage square(4, 4, QImage::Format_Indexed8);
    square.fill(1);
    const QImage diamond = rotateImage(square, float(M_PI / 4), 9);
    QCOMPARE(diamond.size(), QSize(6, 6));
    QVERIFY(!isQuarterTurn(float(M_PI / 4)));
    int inside = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            inside += diamond.constScanLine(y)[x] == 1 ? 1 : 0;
    // The pixel centres (x, y) from the middle with |x| + |y| below 2 sqrt 2:
    // the four around the middle and two beyond each of their outer sides.
    QCOMPARE(inside, 12);
    for (QPoint corner : {QPoint(0, 0), QPoint(5, 0), QPoint(0, 5), QPoint(5, 5)})
        QCOMPARE(diamond.constScanLine(corner.y())[corner.x()], uchar(9));
    for (QPoint middle : {QPoint(2, 2), QPoint(3, 2), QPoint(2, 3), QPoint(3, 3)})
        QCOMPARE(diamond.constScanLine(middle.y())[middle.x()], uchar(1));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(diamond.constScanLine(y)[x], diamond.constScanLine(5 - y)[5 - x]);
}

void TestImageFilters::hostileInputs()
{
    const QImage source = indexed({"01", "23"});
    const QRGBPal pal = testPalette();
    // Angles that are not numbers give no picture instead of a huge one.
    for (float angle : {std::nanf(""), INFINITY, -INFINITY}) {
        QVERIFY(rotateImage(source, angle, 0).isNull());
        QVERIFY(!isQuarterTurn(angle));
    }
    // Sides near the integer limit are refused without overflowing the check.
    for (QSize size : {QSize(INT_MAX, INT_MAX), QSize(INT_MAX, 1), QSize(1, INT_MAX), QSize(65536, 65536),
                       QSize(INT_MAX / 2, 3)}) {
        QVERIFY(!imageSizeAllowed(size, QImage::Format_Indexed8));
        QVERIFY(!imageSizeAllowed(size, QImage::Format_ARGB32));
        QVERIFY(allocateImage(size, QImage::Format_ARGB32).isNull());
    }
    QVERIFY(imageSizeAllowed(QSize(16384, 16384), QImage::Format_ARGB32));
    // Pictures of other formats are read as ARGB32, never by the width of
    // another format's pixels (the sanitizer sees a read past a row).
    QImage rgb(5, 3, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    QImage mono(9, 3, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    QImage premultiplied(5, 3, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(QColor(10, 20, 30, 255));
    for (const QImage &foreign : {rgb, mono, premultiplied}) {
        const QImage turned = rotateImage(foreign, float(M_PI / 2), 0);
        QCOMPARE(turned.format(), QImage::Format_ARGB32);
        QCOMPARE(turned.size(), foreign.size().transposed());
        QCOMPARE(turned.pixel(0, 0), foreign.pixel(0, foreign.height() - 1) | 0xff000000u);
        QVERIFY(!rotateImage(foreign, 0.3f, 0).isNull());
        for (int filter = 0; filter < 6; ++filter) {
            const QImage scaled = scaleImage(foreign, QSize(7, 4), &pal, filter);
            QCOMPARE(scaled.format(), QImage::Format_ARGB32);
            QCOMPARE(scaled.size(), QSize(7, 4));
        }
        QVERIFY(!epx2xRgba(foreign).isNull());
        QVERIFY(epx2xIndexed(foreign).isNull());
    }
    QCOMPARE(scaleNearest(rgb, QSize(5, 3)).pixel(4, 2), qRgb(10, 20, 30));
    // Indices without their colours cannot go through the colour enlargers.
    QVERIFY(epx3xRgba(source).isNull());
}

QTEST_APPLESS_MAIN(TestImageFilters)
#include "tst_imagefilters.moc"
