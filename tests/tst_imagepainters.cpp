/*
 * Tests for the index and ARGB32 painters, the two-colour palette and the selection mask, run on
 * small images whose expected pixels are written out as text or computed independently. A fixture
 * joins palette, selection, image and painter, so a test sets the pen, colour or remap, paints,
 * and then reads the fixture's image directly. The painters work through pointers to the fixture's
 * members, so changes a test makes to the selection take effect in the next call. For the larger
 * fills, a breadth-first search supplies the expected region, and the painters' results are
 * compared with it pixel by pixel.
 */
#include "painting/qbasicimagepalette.h"
#include "painting/qimageselection.h"
#include "painting/qindexpainter.h"
#include "painting/qmonopalette.h"
#include "painting/qrgbapainter.h"

#include <QTest>

#include <cstring>
#include <vector>

namespace {

// 0 black, 1 white, 2 red, 3 blue, 4..9 greys, the rest opaque black.
QRGBPal painterColours()
{
    QRGBPal pal;
    pal[1] = QRGBA(255, 255, 255);
    pal[2] = QRGBA(255, 0, 0);
    pal[3] = QRGBA(0, 0, 255);
    // The greys run from 80 at entry 4 to 180 at entry 9, so entries 0 to 9 are ten distinct
    // colours and a colour can be traced back to one index. The factor 20 fits a uchar up to entry
    // 12; entry 13 would give 260 and wrap.
    for (int i = 4; i < 10; ++i)
        pal[i] = QRGBA(uchar(i * 20), uchar(i * 20), uchar(i * 20));
    return pal;
}

// Draws an Indexed8 image from text, one decimal digit per pixel. The width comes from the first
// row, so the list must not be empty and no later row may be shorter. A character that is not a
// digit has digitValue() -1 and is stored as 255.
QImage indexed(const QStringList &rows)
{
    const int w = int(rows.first().size());
    QImage image(w, int(rows.size()), QImage::Format_Indexed8);
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar(rows.at(y).at(x).digitValue());
    }
    return image;
}

// The inverse of indexed(), reading one byte per pixel. It is unambiguous only for values 0 to 9,
// because 10 or more would add several characters for one pixel. It reads selection masks as well
// as pictures.
QStringList rowsOf(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += QString::number(image.constScanLine(y)[x]);
        rows << row;
    }
    return rows;
}

// A painter of either kind on an image with an all-selected mask of its size.
template <typename Painter>
struct Fixture
{
    // The palette and selection are declared before the painter because members are built in that
    // order and the painter is given their addresses.
    QBasicImagePalette palette{painterColours()};
    QImageSelection selection;
    QImage image;
    Painter painter{&palette, &selection};

    explicit Fixture(const QImage &start) : image(start)
    {
        // The mask has to match the picture's size, since its rectangle limits painting. The
        // painter is bound to the member image, not to start, so results are read from f.image. A
        // copied fixture would still have its painter pointing into the old one.
        selection.reset(image.size());
        painter.setImage(&image);
    }
};
using IndexFixture = Fixture<QIndexPainter>;

// An ARGB32 row of the given pixels under an RGBA painter.
struct RgbaFixture : Fixture<QRGBAPainter>
{
    // The base constructor binds the painter to an image whose pixels are not yet set; they are
    // written afterwards into that same QImage object, so the painter sees them.
    explicit RgbaFixture(const QVector<QRgb> &pixels) : Fixture(QImage(int(pixels.size()), 1, QImage::Format_ARGB32))
    {
        for (int x = 0; x < pixels.size(); ++x)
            image.setPixel(x, 0, pixels[x]);
    }
};


// The 4-connected region of start's value inside the selection, found by a
// plain breadth-first walk: what any correct fill must paint.
std::vector<bool> regionOf(const QImage &image, const QImageSelection &selection, QPoint start)
{
    const int w = image.width(), h = image.height();
    std::vector<bool> in(size_t(w) * size_t(h), false);
    // Depth 8 is read as one byte per pixel and anything else as a 32-bit word, so alpha counts in
    // the comparison. Other depths would be misread.
    auto value = [&](int x, int y) {
        return image.depth() == 8 ? uint(image.constScanLine(y)[x])
                                  : reinterpret_cast<const quint32 *>(image.constScanLine(y))[x];
    };
    // This comes before value() so that a start outside the mask gives an empty region instead of
    // a read outside the image.
    if (!selection.allows(start.x(), start.y()))
        return in;
    const uint target = value(start.x(), start.y());
    std::vector<QPoint> queue{start};
    in[size_t(start.y()) * size_t(w) + size_t(start.x())] = true;
    // The loop goes by index and copies the point, because push_back() may move the vector's
    // storage. Pixels are marked when queued, not when visited, so none enters twice and the walk
    // ends.
    for (size_t i = 0; i < queue.size(); ++i) {
        const QPoint p = queue[i];
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + d;
            if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h)
                continue;
            const size_t k = size_t(q.y()) * size_t(w) + size_t(q.x());
            if (!in[k] && value(q.x(), q.y()) == target && selection.allows(q.x(), q.y())) {
                in[k] = true;
                queue.push_back(q);
            }
        }
    }
    return in;
}

// Index images of 48 x 40 drawn by a rule of the pixel's place, each with
// walls that make a fill turn back on itself in rows and in columns.
QImage shapeImage(const QString &shape)
{
    // The result holds 0 for open ground and 1 for wall. A fill may start on either, as the region
    // takes the value found at its start.
    const int w = 48, h = 40;
    QImage image(w, h, QImage::Format_Indexed8);
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            bool wall = false;
            if (shape == QLatin1String("blank")) {
                wall = false;
            } else if (shape == QLatin1String("columns comb")) {
                // Walls stand at x = 2, 6, 10 and so on. Those at x = 2, 10, ... leave rows 38 and
                // 39 open, and those at x = 6, 14, ... leave rows 0 and 1 open, so a fill has to
                // snake down one corridor and up the next.
                wall = x % 4 == 2 && (x % 8 == 2 ? y < h - 2 : y > 1);
            } else if (shape == QLatin1String("rows comb")) {
                wall = y % 4 == 2 && (y % 8 == 2 ? x < w - 2 : x > 1);
            } else if (shape == QLatin1String("spiral")) {
                // Square rings two pixels apart, each opened on alternate sides.
                const int ring = qMin(qMin(x, y), qMin(w - 1 - x, h - 1 - y));
                // The ring number is the distance to the nearest edge, and odd rings are wall.
                // Ring 1 opens at (2, 38), low on the left, and ring 3 at (43, 3), high on the
                // right, so the way inwards leads around between the openings.
                wall = ring % 2 == 1 && !(ring % 4 == 1 ? x == ring + 1 && y > h / 2 : x == w - 2 - ring && y < h / 2);
            } else if (shape == QLatin1String("checkerboard")) {
                // Each pixel's four direct neighbours have the other value, so a region here is
                // the start pixel alone.
                wall = (x + y) % 2 == 1;
            } else if (shape == QLatin1String("rings")) {
                // Squared distances avoid a root. The walls lie at radii of roughly 8 to 10 and 16
                // to 18 around (24, 20), thick enough that no single step crosses one.
                const int dx = x - w / 2, dy = y - h / 2;
                const int d = dx * dx + dy * dy;
                wall = (d > 60 && d < 100) || (d > 250 && d < 320);
            } else if (shape == QLatin1String("noise")) {
                // Unsigned arithmetic wraps by definition, so the same picture comes out on every
                // run. The seed carries over from pixel to pixel, which makes the picture depend
                // on the order of the loops.
                seed = seed * 1103515245u + 12345u;
                wall = (seed >> 16) % 100 < 42;
            }
            row[x] = wall ? 1 : 0;
        }
    }
    return image;
}

} // namespace

// Qt Test calls the private slots as tests. A slot named with _data fills a table first, and the
// slot it belongs to then runs once for each row of it.
class TestImagePainters : public QObject
{
    Q_OBJECT

private slots:
    void penSquareIsNotCentred();
    void lines_data();
    void lines();
    void penStaysInside();
    void fillSameColourChangesNothing();
    void fillDoesNotLeakDiagonally();
    void fillRgbaComparesAlpha();
    void fillStopsAtSelection();
    void fillOutsideDoesNothing();
    void fillPaintsTheRegion_data();
    void fillPaintsTheRegion();
    void remapPen();
    void remapFillEnds();
    void rgbaIndexIgnoresAlpha();
    void monoPalette();
    void selection();
};

// The given point is the pen square's top left pixel: size 3 at (10, 10) covers 10 to 12 on both
// axes. The image is cleared first because QImage leaves new pixels uninitialised.
void TestImagePainters::penSquareIsNotCentred()
{
    IndexFixture f(QImage(QSize(20, 20), QImage::Format_Indexed8));
    std::memset(f.image.bits(), 0, size_t(f.image.sizeInBytes()));
    f.painter.setPenSize(3);
    f.painter.setColor(5);
    f.painter.drawPoint(QPoint(10, 10));
    int painted = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inSquare = x >= 10 && x <= 12 && y >= 10 && y <= 12;
            QCOMPARE(f.image.constScanLine(y)[x], uchar(inSquare ? 5 : 0));
            painted += inSquare;
        }
    }
    QCOMPARE(painted, 9);
}

// The rows give both the expected pixels and the canvas size, with the end point in the last
// corner. For (5, 2) the height at x is 2x/5 rounded: 0, 0.4, 0.8, 1.2, 1.6, 2 become rows 0, 0,
// 1, 1, 2, 2.
void TestImagePainters::lines_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("shallow") << QPoint(5, 2) << QStringList({"110000", "001100", "000011"});
    QTest::newRow("steep") << QPoint(2, 5) << QStringList({"100", "100", "010", "010", "001", "001"});
    QTest::newRow("point") << QPoint(0, 0) << QStringList({"1"});
}

void TestImagePainters::lines()
{
    QFETCH(QPoint, to);
    QFETCH(QStringList, rows);
    QImage start(rows.first().size(), rows.size(), QImage::Format_Indexed8);
    std::memset(start.bits(), 0, size_t(start.sizeInBytes()));
    IndexFixture f(start);
    f.painter.setColor(1);
    f.painter.drawLine(QPoint(0, 0), to);
    QCOMPARE(rowsOf(f.image), rows);
    // Drawn backwards both ends are in as well.
    std::memset(f.image.bits(), 0, size_t(f.image.sizeInBytes()));
    // Only the two ends are checked in this direction, so the pixels between them may differ from
    // the forward line.
    f.painter.drawLine(to, QPoint(0, 0));
    QCOMPARE(f.image.constScanLine(0)[0], uchar(1));
    QCOMPARE(f.image.constScanLine(to.y())[to.x()], uchar(1));
}

// Size 4 at (1, 0) would reach x = 4 and y = 3 and is cut to the 3 x 2 canvas. The line's pen
// extends at most to x = -5 + 3 = -2, so column 0 must keep its zeros.
void TestImagePainters::penStaysInside()
{
    IndexFixture f(indexed({"000", "000"}));
    f.painter.setPenSize(4);
    f.painter.setColor(7);
    f.painter.drawPoint(QPoint(1, 0));
    f.painter.drawLine(QPoint(-10, -10), QPoint(-5, 20));
    QCOMPARE(rowsOf(f.image), QStringList({"077", "077"}));
}

// The new colour equals the old one, so painted pixels still match what the fill looks for. It
// must end all the same.
void TestImagePainters::fillSameColourChangesNothing()
{
    IndexFixture f(indexed({"112", "122"}));
    f.painter.setColor(1);
    f.painter.floodFill(QPoint(0, 0));
    QCOMPARE(rowsOf(f.image), QStringList({"112", "122"}));
}

void TestImagePainters::fillDoesNotLeakDiagonally()
{
    IndexFixture f(indexed({"00100", "00100", "11011", "00100", "00100"}));
    f.painter.setColor(3);
    f.painter.floodFill(QPoint(0, 0));
    // The centre pixel is also 0 but touches the filled block only at a corner, from (1, 1) to (2,
    // 2), so it stays.
    QCOMPARE(rowsOf(f.image), QStringList({"33100", "33100", "11011", "00100", "00100"}));
    // A ring of diagonal steps still closes a region.
    IndexFixture ring(indexed({"00100", "01010", "10001", "01010", "00100"}));
    ring.painter.setColor(4);
    ring.painter.floodFill(QPoint(2, 2));
    QCOMPARE(rowsOf(ring.image), QStringList({"00100", "01410", "14441", "01410", "00100"}));
}

// The middle pixel differs in alpha alone, yet it stops the fill. The last pixel equals the first
// but is cut off behind it and keeps its value.
void TestImagePainters::fillRgbaComparesAlpha()
{
    RgbaFixture f({qRgba(10, 20, 30, 255), qRgba(10, 20, 30, 128), qRgba(10, 20, 30, 255)});
    QRGBAPainter &painter = f.painter;
    const QImage &image = f.image;
    painter.setColor(2);
    painter.floodFill(QPoint(0, 0));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(1, 0), qRgba(10, 20, 30, 128));
    QCOMPARE(image.pixel(2, 0), qRgba(10, 20, 30, 255));
}

void TestImagePainters::fillStopsAtSelection()
{
    IndexFixture f(indexed({"0000", "0000", "0000"}));
    f.selection.selectRect(QRect(QPoint(1, 0), QPoint(2, 1)));
    f.painter.setColor(5);
    f.painter.floodFill(QPoint(1, 1));
    QCOMPARE(rowsOf(f.image), QStringList({"0550", "0550", "0000"}));
    // Inactive, the selection's values are ignored; the canvas border still holds.
    f.selection.setActive(false);
    f.painter.setColor(6);
    f.painter.floodFill(QPoint(0, 2));
    QCOMPARE(rowsOf(f.image), QStringList({"6556", "6556", "6666"}));
    // The mask's rectangle bounds painting whatever `active` says.
    f.selection.reset(QSize(2, 2));
    f.painter.setColor(7);
    f.painter.floodFill(QPoint(0, 0));
    // Column 0 continues as 6 into row 2, but that row lies past the 2 x 2 mask, so the fill stops
    // at row 1.
    QCOMPARE(rowsOf(f.image), QStringList({"7556", "7556", "6666"}));
}

void TestImagePainters::fillOutsideDoesNothing()
{
    IndexFixture f(indexed({"00", "00"}));
    f.painter.setColor(1);
    f.painter.floodFill(QPoint(-1, 0));
    f.painter.floodFill(QPoint(2, 1));
    QCOMPARE(rowsOf(f.image), QStringList({"00", "00"}));
    // A painter with no image set must ignore drawing calls and report index 0.
    QIndexPainter unbound(&f.palette, &f.selection);
    unbound.floodFill(QPoint(0, 0));
    unbound.drawLine(QPoint(0, 0), QPoint(1, 1));
    QCOMPARE(unbound.colorAt(QPoint(0, 0)), uchar(0));
}

void TestImagePainters::fillPaintsTheRegion_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QRect>("selected");
    // A default QRect is not valid, which the test reads as "leave the mask fully selected".
    const QRect all;
    for (const char *shape : {"blank", "columns comb", "rows comb", "spiral", "checkerboard", "rings", "noise"}) {
        QTest::newRow(shape) << QString::fromLatin1(shape) << QPoint(0, 0) << all;
        QTest::newRow(QByteArray(shape) + " from the middle") << QString::fromLatin1(shape) << QPoint(24, 20) << all;
        QTest::newRow(QByteArray(shape) + " in a selection")
            << QString::fromLatin1(shape) << QPoint(20, 12) << QRect(QPoint(5, 3), QPoint(40, 30));
    }
    // Row 2 of this comb is a wall from x = 0 to 45, so the region is those 46 wall pixels and not
    // the open ground.
    QTest::newRow("on a wall") << QStringLiteral("rows comb") << QPoint(10, 2) << all;
    QTest::newRow("last pixel") << QStringLiteral("noise") << QPoint(47, 39) << all;
}

// Every fill path (indices straight, indices through a remap, RGBA words)
// paints exactly the region, the selection's part of it, and nothing more.
void TestImagePainters::fillPaintsTheRegion()
{
    QFETCH(QString, shape);
    QFETCH(QPoint, start);
    QFETCH(QRect, selected);
    const QImage before = shapeImage(shape);
    auto select = [&](QImageSelection &selection) {
        if (selected.isValid()) {
            selection.selectRect(selected);
            selection.setActive(true);
        }
    };
    const uchar target = before.constScanLine(start.y())[start.x()];
    {
        IndexFixture f(before);
        select(f.selection);
        const std::vector<bool> region = regionOf(before, f.selection, start);
        f.painter.setColor(7);
        f.painter.floodFill(start);
        IndexFixture remapped(before);
        select(remapped.selection);
        // The pen colour stays 7 while the remap sends the region's index to 9, so a 7 in the
        // result would show that the remap was bypassed. The shapes hold only 0 and 1, which keeps
        // both values recognisable.
        remapped.painter.setRemap(target, 9);
        remapped.painter.setColor(7);
        remapped.painter.floodFill(start);
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const bool in = region[size_t(y) * size_t(before.width()) + size_t(x)];
                const uchar was = before.constScanLine(y)[x];
                QCOMPARE(f.image.constScanLine(y)[x], in ? uchar(7) : was);
                QCOMPARE(remapped.image.constScanLine(y)[x], in ? uchar(9) : was);
            }
        }
    }
    // The two indices become two different words, so the regions keep their shape. Red, entry 2,
    // occurs nowhere in the picture and marks what was painted.
    QImage words(before.size(), QImage::Format_ARGB32);
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            words.setPixel(x, y, before.constScanLine(y)[x] ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    Fixture<QRGBAPainter> f(words);
    select(f.selection);
    const std::vector<bool> region = regionOf(words, f.selection, start);
    f.painter.setColor(2);
    f.painter.floodFill(start);
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            QCOMPARE(f.image.pixel(x, y),
                     region[size_t(y) * size_t(before.width()) + size_t(x)] ? qRgb(255, 0, 0) : words.pixel(x, y));
}

// Under a remap the pen acts as a filter: pixels of index 4 become 9, the others stay, and pen
// colour 1 is not used. After clearRemap() the pen paints its own colour again.
void TestImagePainters::remapPen()
{
    IndexFixture f(indexed({"345345"}));
    f.painter.setRemap(4, 9);
    f.painter.setColor(1);
    f.painter.drawLine(QPoint(0, 0), QPoint(5, 0));
    QCOMPARE(rowsOf(f.image), QStringList({"395395"}));
    f.painter.clearRemap();
    f.painter.drawPoint(QPoint(0, 0));
    QCOMPARE(rowsOf(f.image), QStringList({"195395"}));
}

void TestImagePainters::remapFillEnds()
{
    // With a remap that leaves the region's index as it is, the painted pixels
    // keep the value the fill looks for; the fill still ends.
    IndexFixture f(indexed({"44", "44"}));
    f.painter.setRemap(4, 4);
    f.painter.setColor(1);
    f.painter.floodFill(QPoint(0, 0));
    QCOMPARE(rowsOf(f.image), QStringList({"44", "44"}));
    f.painter.setRemap(4, 8);
    f.painter.floodFill(QPoint(1, 1));
    QCOMPARE(rowsOf(f.image), QStringList({"88", "88"}));
}

// Blue with alpha 60 still counts as entry 3, and a point off the image reads as 0. The remap then
// writes entry 1 as an opaque pixel, while red, entry 2, is left alone.
void TestImagePainters::rgbaIndexIgnoresAlpha()
{
    RgbaFixture f({qRgba(0, 0, 255, 60), qRgba(255, 0, 0, 255)});
    QRGBAPainter &painter = f.painter;
    const QImage &image = f.image;
    QCOMPARE(painter.colorAt(QPoint(0, 0)), uchar(3));
    QCOMPARE(painter.colorAt(QPoint(5, 0)), uchar(0));
    painter.setRemap(3, 1);
    painter.drawLine(QPoint(0, 0), QPoint(1, 0));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(1, 0), qRgb(255, 0, 0));
}

// Only opaque black maps to index 0; see-through black and the near-black (1, 0, 0) both give 1.
// In the other direction, the nonzero indices tried all read as white. Foreground and background
// are fixed, so setting 7 has no effect.
void TestImagePainters::monoPalette()
{
    QMonoPalette mono;
    QCOMPARE(mono.indexOf(QColor(Qt::black)), uchar(0));
    QCOMPARE(mono.indexOf(QColor(0, 0, 0, 0)), uchar(1));
    QCOMPARE(mono.indexOf(QColor(Qt::white)), uchar(1));
    QCOMPARE(mono.indexOf(QColor(1, 0, 0)), uchar(1));
    QCOMPARE(mono.rgb(0), 0xff000000u);
    for (uchar i : {1, 2, 255})
        QCOMPARE(mono.rgb(i), 0xffffffffu);
    QCOMPARE(mono.background(), uchar(0));
    QCOMPARE(mono.foreground(), uchar(1));
    mono.setForeground(7);
    QCOMPARE(mono.foreground(), uchar(1));
    QVERIFY(!mono.colors());
    QRGBA colours[256];
    // A marker value: copyColors() has to leave the caller's array as it was, matching colors()
    // returning null.
    colours[9] = QRGBA(1, 2, 3, 4);
    mono.copyColors(colours);
    QCOMPARE(colours[9], QRGBA(1, 2, 3, 4));
}

void TestImagePainters::selection()
{
    QImageSelection s;
    s.reset(QSize(5, 3));
    QCOMPARE(s.mask().colorCount(), 2);
    QCOMPARE(s.mask().color(0), qRgba(0, 0, 0, 100));
    QCOMPARE(s.mask().color(1), qRgba(255, 255, 255, 0));
    // Edges read per axis, both inclusive; reversed edges swap.
    s.selectRect(QRect(QPoint(3, 2), QPoint(1, 0)));
    // The columns run from 3 back to 1 and are swapped to 1 to 3. The empty case below differs by
    // one: there the right edge is exactly left - 1.
    QCOMPARE(rowsOf(s.mask()), QStringList({"01110", "01110", "01110"}));
    // right = left - 1 is an empty span.
    s.selectRect(QRect(QPoint(2, 0), QPoint(1, 2)));
    QCOMPARE(rowsOf(s.mask()), QStringList({"00000", "00000", "00000"}));
    s.selectRect(QRect(QPoint(4, 0), QPoint(9, 0)));
    // Columns 4 to 9 are clipped to column 4, the last one. Each selectRect() replaces the earlier
    // selection instead of adding to it.
    QCOMPARE(rowsOf(s.mask()), QStringList({"00001", "00000", "00000"}));
    const QImage picture = indexed({"12345", "12345", "12345"});
    // With true the selected pixels are kept and the rest take the fill value; with false the
    // selected ones are filled. A picture of another size than the mask comes back unchanged.
    QCOMPARE(rowsOf(s.cleared(picture, true, 0)), QStringList({"00005", "00000", "00000"}));
    QCOMPARE(rowsOf(s.cleared(picture, false, 9)), QStringList({"12349", "12345", "12345"}));
    QCOMPARE(rowsOf(s.cleared(indexed({"12"}), true, 0)), QStringList({"12"}));
    QImage rgba(5, 3, QImage::Format_ARGB32);
    // For ARGB32 the fill value is a whole pixel word, alpha included, and not a palette index.
    rgba.fill(0xff00ff00u);
    QCOMPARE(s.cleared(rgba, true, 0x11223344u).pixel(0, 0), 0x11223344u);
    QCOMPARE(s.cleared(rgba, true, 0x11223344u).pixel(4, 0), 0xff00ff00u);
}

// The class with Q_OBJECT is defined in a .cpp, so moc's output for it has to be included here,
// after the class.
QTEST_MAIN(TestImagePainters)
#include "tst_imagepainters.moc"
