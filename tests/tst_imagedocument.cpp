/*
 * Tests a layered image document: its two pixel modes, size changes, rotation, layer list,
 * painting, flattening and undo. A Document sets up a palette, a canvas on it and one blank layer
 * with an empty undo stack, so a test can count the commands its own edits push. Results are read
 * back from the layers' images, the undo stack and signal spies. A Snapshot keeps the state of one
 * moment, to be compared after undo, redo or a refused call. Mode 0 stores one palette index per
 * byte, mode 1 stores ARGB words, and row 0 is the top layer.
 */
#include "document/imagelayerblend.h"
#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "document/qrasterlayer.h"
#include "painting/qbasicimagepalette.h"
#include "painting/qimagepainter.h"
#include "painting/qindexpainter.h"
#include "painting/qrgbapainter.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// 0 transparent black, 1 white, 2 red, 3 blue, 4 translucent red (alpha 128;
// not quite the red of 2, which the nearest-colour search would prefer),
// 5 white again, 6 the half-and-half mixture of 4 over 3, the rest opaque black.
QRGBPal documentColours()
{
    QRGBPal pal;
    pal[0] = QRGBA(0, 0, 0, 0);
    pal[1] = QRGBA(255, 255, 255);
    pal[2] = QRGBA(255, 0, 0);
    pal[3] = QRGBA(0, 0, 255);
    pal[4] = QRGBA(254, 0, 0, 128);
    pal[5] = QRGBA(255, 255, 255);
    // Halfway from blue to entry 4 by an arithmetic shift, which rounds down: blue is 255 + (-255
    // >> 1) = 255 - 128 = 127, and alpha is 255 + (-127 >> 1) = 255 - 64 = 191.
    pal[6] = QRGBA(127, 0, 127, 191);
    return pal;
}

QImage indexedImage(QSize size, uchar value)
{
    QImage image(size, QImage::Format_Indexed8);
    // Fills the row padding too, since sizeInBytes() counts whole rows. No colour table is set, so
    // the indices need a palette to be read as colours.
    std::memset(image.bits(), value, size_t(image.sizeInBytes()));
    return image;
}

// Same size, format and pixel bytes. (QImage's own comparison reads the
// colour table, which layer images do not have.)
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    // Rows are padded to four bytes and the padding may differ, so just the pixel bytes are
    // compared: 5 of the 8 in a row of an indexed image 5 pixels wide.
    const int rowBytes = a.width() * (a.format() == QImage::Format_Indexed8 ? 1 : 4);
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(rowBytes)) != 0)
            return false;
    }
    return true;
}

// The palette is declared before the canvas because members are built in order and destroyed in
// reverse: the canvas gets the palette's address and is gone before the palette is.
struct Document
{
    QBasicImagePalette palette{documentColours()};
    QImageCanvas canvas{&palette};

    // A canvas of the mode and size with one layer, the history empty.
    Document(int format, QSize size)
    {
        // Mode and size are set before the layer is added so that its image is made to match.
        // clear() then drops the command addLayer() pushed, so a test starts at count 0 and cannot
        // undo the first layer away.
        canvas.setFormat(format, false);
        canvas.setSize(size, QPoint(), false);
        canvas.setCurrentLayer(canvas.addLayer());
        canvas.undoStack()->clear();
    }

    QImageLayer *layer(int row) { return canvas.layers()->layer(row); }
};

// Everything a user sees of a document: size, mode, the layers' images and
// properties, top first.
struct Snapshot
{
    QSize size;
    int format;
    QList<QImage> images;
    QStringList names;
    QList<int> blends;

    // Copying a QImage shares its pixels, and a later write through scanLine() or bits() detaches,
    // so the list keeps the pixels of this moment without a deep copy.
    explicit Snapshot(QImageCanvas &canvas) : size(canvas.size()), format(canvas.format())
    {
        for (QImageLayer *layer : canvas.layers()->list()) {
            images << layer->image();
            names << layer->name();
            blends << layer->blend();
        }
    }
    bool operator==(const Snapshot &o) const
    {
        if (images.size() != o.images.size())
            return false;
        for (int i = 0; i < images.size(); ++i) {
            if (!samePixels(images[i], o.images[i]))
                return false;
        }
        return size == o.size && format == o.format && names == o.names && blends == o.blends;
    }
};

} // namespace

class TestImageDocument : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void formatAndUndo();
    void sizeCentres_data();
    void sizeCentres();
    void sameSizeLeavesLayers();
    void rotateHalfTurnKeepsSize();
    void rotateQuarterTurnsCanvas();
    void resizeAndUndo();
    void crop();
    void cropWithoutContent();
    void flipOnce();
    void composeIndexed();
    void composeRgba();
    void composeName();
    void zoom_data();
    void zoom();
    void zoomOnEmptyCanvas();
    void layerModel();
    void clearEmpty();
    void deletedLayerComesBackAtItsRow();
    void pasteGrowsEachSideAlone();
    void pasteConverts();
    void blendUndoSignals();
    void tooLargeChangesNothing();
    void everyChangeUndoesExactly();
    void painterFollowsCurrentLayer();
    void layerOutlivesListThroughCommands();
    void quarterTurnKeepsEveryPixel();
    void hostileNumbers();
    void foreignFormats();
};

void TestImageDocument::construction()
{
    QBasicImagePalette palette;
    QImageCanvas canvas(&palette);
    QCOMPARE(canvas.format(), 1);
    QCOMPARE(canvas.size(), QSize(0, 0));
    QCOMPARE(canvas.zoom(), 1.0);
    QVERIFY(!canvas.painter());
    QVERIFY(!canvas.currentLayer());
    QCOMPARE(canvas.layers()->count(), 0);
    // Without layers a rotation only emits layerChanged().
    QSignalSpy changed(&canvas, &QImageCanvas::layerChanged);
    QVERIFY(canvas.rotate(1.0f, 0));
    QCOMPARE(changed.count(), 1);
}

void TestImageDocument::formatAndUndo()
{
    Document doc(0, QSize(4, 3));
    std::memset(doc.layer(0)->imagePointer()->bits(), 2, size_t(doc.layer(0)->image().sizeInBytes()));
    QVERIFY(dynamic_cast<QIndexPainter *>(doc.canvas.painter()));
    const QImage indexed = doc.layer(0)->image();
    QSignalSpy formatChanged(&doc.canvas, &QImageCanvas::formatChanged);

    QVERIFY(doc.canvas.setFormat(1, true));
    QCOMPARE(doc.canvas.format(), 1);
    QCOMPARE(doc.layer(0)->image().format(), QImage::Format_ARGB32);
    QCOMPARE(doc.layer(0)->image().pixel(1, 1), qRgb(255, 0, 0));
    QVERIFY(dynamic_cast<QRGBAPainter *>(doc.canvas.painter()));
    const QImage rgba = doc.layer(0)->image();

    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.canvas.format(), 0);
    QVERIFY(samePixels(doc.layer(0)->image(), indexed));
    QVERIFY(dynamic_cast<QIndexPainter *>(doc.canvas.painter()));
    doc.canvas.undoStack()->redo();
    QCOMPARE(doc.canvas.format(), 1);
    // Redo swaps the converted image back in rather than converting again.
    QCOMPARE(doc.layer(0)->image().cacheKey(), rgba.cacheKey());
    QCOMPARE(formatChanged.count(), 3);
    // Any mode other than 1 is indexed, stored as 0.
    doc.canvas.setFormat(7, true);
    QCOMPARE(doc.canvas.format(), 0);
    QCOMPARE(doc.layer(0)->image().format(), QImage::Format_Indexed8);
    QCOMPARE(doc.layer(0)->image().colorCount(), 0);
    // The red pixel found its way back to index 2 by its colour; entry 4, a red of 254 with alpha
    // 128, was not taken.
    QCOMPARE(doc.layer(0)->image().constScanLine(2)[3], uchar(2));
}

void TestImageDocument::sizeCentres_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("column");
    // The picture moves by half the difference, rounded down: (15 - 10) / 2 gives 2, and (10 - 15)
    // / 2 gives -3, where C++ integer division would stop at -2.
    QTest::newRow("grow 10 to 15") << 10 << 15 << 2;
    QTest::newRow("shrink 15 to 10") << 15 << 10 << -3;
}

void TestImageDocument::sizeCentres()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, column);
    Document doc(0, QSize(from, 1));
    QImage *image = doc.layer(0)->imagePointer();
    for (int x = 0; x < from; ++x)
        image->scanLine(0)[x] = uchar(10 + x);
    doc.palette.setBackground(9);
    // An x of -65536 asks for centring rather than a shift by that distance.
    QVERIFY(doc.canvas.setSize(QSize(to, 1), QPoint(-65536, 0), true));
    const QImage &sized = doc.layer(0)->image();
    QCOMPARE(sized.width(), to);
    for (int x = 0; x < to; ++x) {
        // Maps a new column back to the old one. Growing, x = 0 and 1 give -2 and -1, which lie
        // outside and hold the background 9, and x = 2 holds 10. Shrinking, x = 0 to 9 show old
        // columns 3 to 12, so three are lost on the left and two on the right.
        const int source = x - column;
        QCOMPARE(sized.constScanLine(0)[x], uchar(source >= 0 && source < from ? 10 + source : 9));
    }
    QCOMPARE(doc.canvas.selection()->mask().size(), QSize(to, 1));
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.canvas.size(), QSize(from, 1));
    QCOMPARE(doc.layer(0)->image().width(), from);
    QCOMPARE(doc.canvas.selection()->mask().size(), QSize(from, 1));
}

void TestImageDocument::sameSizeLeavesLayers()
{
    Document doc(1, QSize(5, 5));
    // The cache key changes when an image is replaced or written to, so an equal key proves that
    // the layer was left alone, even with an offset of (2, 2) passed in.
    const qint64 key = doc.layer(0)->image().cacheKey();
    QVERIFY(doc.canvas.setSize(QSize(5, 5), QPoint(2, 2), true));
    QCOMPARE(doc.layer(0)->image().cacheKey(), key);
    QCOMPARE(doc.canvas.undoStack()->count(), 1);
    QCOMPARE(doc.canvas.undoStack()->command(0)->childCount(), 1);
}

void TestImageDocument::rotateHalfTurnKeepsSize()
{
    Document doc(0, QSize(6, 4));
    QSignalSpy changed(&doc.canvas, &QImageCanvas::layerChanged);
    QSignalSpy sized(&doc.canvas, &QImageCanvas::sizeChanged);
    // 180 degrees in radians as a float is a little off pi, so its sine is about -0.00000009 and
    // not 0. Rounding the turned extent straight up would give 7 x 5 for this 6 x 4 canvas; the
    // test holds it at 6 x 4.
    QVERIFY(doc.canvas.rotate(float(180 * 0.017453292519943295), 0));
    QCOMPARE(doc.canvas.size(), QSize(6, 4));
    QCOMPARE(sized.count(), 0);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(doc.canvas.undoStack()->command(0)->text(), QStringLiteral("rotate"));
}

void TestImageDocument::quarterTurnKeepsEveryPixel()
{
    // A 6 x 4 sprite of 24 distinct indices turned a quarter keeps all 24 in
    // place, whatever smoothing filter is asked for.
    for (int filter : {0, 1, 4}) {
        Document doc(0, QSize(6, 4));
        QImage *image = doc.layer(0)->imagePointer();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                image->scanLine(y)[x] = uchar(10 + y * 6 + x);
        QVERIFY(doc.canvas.rotate(float(90 * M_PI / 180.0), filter));
        QCOMPARE(doc.canvas.size(), QSize(4, 6));
        const QImage turned = doc.layer(0)->image();
        // A clockwise turn: the pixel at (x, y) goes to column 3 - y and row x. The corner (0, 0),
        // index 10, lands at column 3, row 0, and (5, 3), index 33, at column 0, row 5.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                QCOMPARE(turned.constScanLine(x)[3 - y], uchar(10 + y * 6 + x));
        // A full turn more is the same turn; a whole turn changes nothing.
        const QImage before = doc.layer(0)->image();
        QVERIFY(doc.canvas.rotate(float(360 * M_PI / 180.0), filter));
        QVERIFY(samePixels(doc.layer(0)->image(), before));
    }
}

void TestImageDocument::hostileNumbers()
{
    Document doc(1, QSize(20, 10));
    const Snapshot before(doc.canvas);
    // NaN and the infinities give no sine or cosine to turn by; rotate() returns false without
    // touching a layer or pushing a command.
    for (float angle : {std::nanf(""), INFINITY, -INFINITY})
        QVERIFY(!doc.canvas.rotate(angle, 0));
    QCOMPARE(doc.canvas.undoStack()->count(), 0);
    QVERIFY(Snapshot(doc.canvas) == before);

    // NaN compares false with any bound and could slip through a plain clamp, so it has to leave
    // the zoom at 6. The infinities do clamp, to 10 and to 2.5, where the 20 columns take up 50 on
    // screen.
    doc.canvas.setZoom(6.0);
    doc.canvas.setZoom(std::nan(""));
    QCOMPARE(doc.canvas.zoom(), 6.0);
    doc.canvas.setZoom(INFINITY);
    QCOMPARE(doc.canvas.zoom(), 10.0);
    doc.canvas.setZoom(-INFINITY);
    QCOMPARE(doc.canvas.zoom(), 2.5);

    // A pen near the integer limit paints what fits and stops at the canvas.
    QImagePainter *painter = doc.canvas.painter();
    QVERIFY(painter);
    painter->setColor(2);
    painter->setPenSize(INT_MAX);
    QCOMPARE(painter->penSize(), int(QImagePainter::MaxPenSize));
    const QImage &image = doc.layer(0)->image();
    // Adding half a pen to a point this close to INT_MAX would overflow an int, and the result
    // could wrap onto the canvas. The far corner has to stay 0.
    painter->drawPoint(QPoint(INT_MAX - 1, INT_MAX - 1));
    painter->drawPoint(QPoint(INT_MIN, INT_MIN));
    QCOMPARE(image.pixel(19, 9), 0u);
    painter->drawPoint(QPoint(-100, -100));
    QCOMPARE(image.pixel(0, 0), 0xffff0000u);
    QCOMPARE(image.pixel(19, 9), 0xffff0000u);
    painter->setPenSize(0);
    QCOMPARE(painter->penSize(), 1);
    // Lines far beyond the canvas: the part across it is drawn, at once.
    painter->setColor(3);
    painter->drawLine(QPoint(-1000000, 2), QPoint(1000000, 2));
    for (int x = 0; x < 20; ++x)
        QCOMPARE(image.pixel(x, 2), 0xff0000ffu);
    QCOMPARE(image.pixel(0, 3), 0xffff0000u);
    painter->drawLine(QPoint(0, 0), QPoint(INT_MAX, INT_MIN));
    // Ends that span the whole int range are a different case from the million above: their
    // distance does not fit in an int, and the pixel checked in row 5 keeps its red.
    painter->drawLine(QPoint(INT_MIN, 5), QPoint(INT_MAX, 5));
    QCOMPARE(image.pixel(0, 5), 0xffff0000u);

    // Blend modes the painter has no table for, and opacities that are not
    // numbers, fall back to the plain ones.
    doc.layer(0)->setBlend(999, false);
    QCOMPARE(doc.layer(0)->blend(), 0);
    doc.layer(0)->setBlend(-3, false);
    QCOMPARE(doc.layer(0)->blend(), 0);
    doc.layer(0)->setOpacity(std::nan(""), false);
    QCOMPARE(doc.layer(0)->opacity(), 1.0);
    doc.layer(0)->setOpacity(7.0, false);
    QCOMPARE(doc.layer(0)->opacity(), 1.0);
    QVERIFY(!doc.canvas.compose().isNull());
}

void TestImageDocument::foreignFormats()
{
    // Every layer has the canvas's pixel width, whatever it was made from,
    // so painting and composing never read past a row (the sanitizer
    // would see it).
    QImage rgb(6, 4, QImage::Format_RGB888);
    rgb.fill(QColor(0, 0, 255));
    QImage mono(6, 4, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    QImage withTable(6, 4, QImage::Format_Indexed8);
    withTable.setColorTable({qRgb(0, 0, 255)});
    withTable.fill(0);
    QImage bare(6, 4, QImage::Format_Indexed8);
    bare.fill(2);
    // The expected values follow from the source colours: blue is 0xff0000ff and sits at 3 in the
    // palette, red is 0xffff0000 and sits at 2. In the third row index 0 is blue by the picture's
    // own table, not transparent as in the palette.
    const struct
    {
        const char *name;
        QImage image;
        QRgb rgbaColour; // in an RGBA canvas
        uchar index;     // in an indexed one
    } cases[] = {
        {"RGB888", rgb, 0xff0000ffu, 3},
        {"mono", mono, 0xffff0000u, 2},
        {"indexed with colours", withTable, 0xff0000ffu, 0},
        {"indexed without colours", bare, 0xffff0000u, 2},
    };
    for (const auto &c : cases) {
        for (int format : {1, 0}) {
            Document doc(format, QSize(6, 4));
            QImageLayer *layer = doc.canvas.addLayer(&c.image);
            QVERIFY2(layer, c.name);
            const QImage::Format wanted = format == 1 ? QImage::Format_ARGB32 : QImage::Format_Indexed8;
            QCOMPARE(layer->image().format(), wanted);
            if (format == 1)
                QCOMPARE(layer->image().pixel(5, 3), c.rgbaColour);
            else if (c.image.format() != QImage::Format_Indexed8)
                QCOMPARE(layer->image().constScanLine(3)[5], c.index);
            doc.canvas.setCurrentLayer(layer);
            // The painter writes at the canvas's pixel width. A 6 pixel RGB888 row is 18 bytes
            // padded to 20 where ARGB takes 24, and a mono row has 4 bytes where indices take 6,
            // so an unconverted image would be overrun.
            QImagePainter *painter = doc.canvas.painter();
            painter->setColor(1);
            painter->setPenSize(2);
            painter->drawLine(QPoint(0, 0), QPoint(5, 3));
            painter->floodFill(QPoint(5, 0));
            QVERIFY(!doc.canvas.compose().isNull());
        }
    }
    // A picture set straight into a layer, and the selection's copies.
    Document doc(1, QSize(6, 4));
    doc.layer(0)->setImage(rgb);
    QCOMPARE(doc.layer(0)->image().format(), QImage::Format_ARGB32);
    const QImage cleared = doc.canvas.selection()->cleared(rgb, true, 0x11223344u);
    QCOMPARE(cleared.format(), QImage::Format_ARGB32);
    QCOMPARE(cleared.pixel(5, 3), qRgb(0, 0, 255));
}

void TestImageDocument::rotateQuarterTurnsCanvas()
{
    for (int filter : {0, 1, 2, 4}) {
        Document doc(0, QSize(8, 4));
        QVERIFY(doc.canvas.rotate(float(90 * 0.017453292519943295), filter));
        QCOMPARE(doc.canvas.size(), QSize(4, 8));
        QCOMPARE(doc.layer(0)->image().size(), QSize(4, 8));
        doc.canvas.undoStack()->undo();
        QCOMPARE(doc.canvas.size(), QSize(8, 4));
        QCOMPARE(doc.layer(0)->image().size(), QSize(8, 4));
    }
}

void TestImageDocument::resizeAndUndo()
{
    Document doc(0, QSize(2, 2));
    QImage *image = doc.layer(0)->imagePointer();
    image->scanLine(0)[0] = 1;
    image->scanLine(0)[1] = 2;
    image->scanLine(1)[0] = 3;
    image->scanLine(1)[1] = 1;
    const QImage before = doc.layer(0)->image().copy();
    // Doubling with filter 0 repeats each pixel as a 2 x 2 block, so row 3, column 1 shows the old
    // row 1, column 0, which holds 3.
    QVERIFY(doc.canvas.resize(QSize(4, 4), 0));
    QCOMPARE(doc.canvas.size(), QSize(4, 4));
    QCOMPARE(doc.layer(0)->image().constScanLine(3)[1], uchar(3));
    QCOMPARE(doc.canvas.undoStack()->command(0)->text(), QStringLiteral("resize"));
    doc.canvas.undoStack()->undo();
    QVERIFY(samePixels(doc.layer(0)->image(), before));
    QCOMPARE(doc.canvas.size(), QSize(2, 2));
    QVERIFY(!doc.canvas.resize(QSize(0, 4), 0));
    QCOMPARE(doc.canvas.size(), QSize(2, 2));
}

void TestImageDocument::crop()
{
    Document doc(0, QSize(20, 20));
    QImage *image = doc.layer(0)->imagePointer();
    image->scanLine(4)[3] = 2;
    image->scanLine(12)[10] = 3;
    // The marked pixels span columns 3 to 10 and rows 4 to 12, giving 8 x 9. The returned point is
    // the shift of the picture, (-3, -4), so the blue pixel at (10, 12) ends at (7, 8).
    QCOMPARE(doc.canvas.crop(), QPoint(-3, -4));
    QCOMPARE(doc.canvas.size(), QSize(8, 9));
    QCOMPARE(doc.layer(0)->image().constScanLine(0)[0], uchar(2));
    QCOMPARE(doc.layer(0)->image().constScanLine(8)[7], uchar(3));
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.canvas.size(), QSize(20, 20));
    QCOMPARE(doc.layer(0)->image().constScanLine(12)[10], uchar(3));
}

void TestImageDocument::cropWithoutContent()
{
    Document doc(0, QSize(20, 20));
    // With no pixel other than index 0 there is no box to cut to; the canvas keeps its size and
    // nothing is pushed, instead of shrinking to an empty image.
    QCOMPARE(doc.canvas.crop(), QPoint(0, 0));
    QCOMPARE(doc.canvas.size(), QSize(20, 20));
    QCOMPARE(doc.canvas.undoStack()->count(), 0);
}

void TestImageDocument::flipOnce()
{
    Document doc(0, QSize(3, 1));
    doc.layer(0)->imagePointer()->scanLine(0)[0] = 7;
    // QUndoStack::push() calls redo() at once. Flipping twice gives the picture back, so a flip
    // made both before the push and in redo() would show no change; index 7 at the far end proves
    // it ran once.
    QVERIFY(doc.canvas.flip(true, false));
    QCOMPARE(doc.layer(0)->image().constScanLine(0)[2], uchar(7));
    QCOMPARE(doc.layer(0)->image().constScanLine(0)[0], uchar(0));
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.layer(0)->image().constScanLine(0)[0], uchar(7));
    doc.canvas.undoStack()->redo();
    QCOMPARE(doc.layer(0)->image().constScanLine(0)[2], uchar(7));
    QCOMPARE(doc.layer(0)->image().constScanLine(0)[0], uchar(0));
}

void TestImageDocument::composeIndexed()
{
    Document doc(0, QSize(3, 1));
    // Bottom: blue everywhere. Top: white entry 5 (a twin of 1), translucent
    // red, transparent.
    std::memset(doc.layer(0)->imagePointer()->bits(), 3, 3);
    QImageLayer *top = doc.canvas.addLayer();
    top->imagePointer()->scanLine(0)[0] = 5;
    top->imagePointer()->scanLine(0)[1] = 4;
    top->imagePointer()->scanLine(0)[2] = 0;
    // Blend modes and opacity play no part in indexed mode.
    top->setBlend(13, false);
    top->setOpacity(0.1, false);
    const QImage flat = doc.canvas.compose();
    QCOMPARE(flat.format(), QImage::Format_Indexed8);
    QCOMPARE(flat.colorCount(), 256);
    // An opaque pixel is copied as its index. A search by colour could answer 1 here, since
    // entries 1 and 5 are both white.
    QCOMPARE(flat.constScanLine(0)[0], uchar(5));
    // (0, 0, 255, 255) + ((254, 0, 0, 128) - it) >> 1 = (127, 0, 127, 191).
    QCOMPARE(flat.constScanLine(0)[1], uchar(6));
    QCOMPARE(flat.constScanLine(0)[2], uchar(3));
    top->setVisible(false);
    QCOMPARE(doc.canvas.compose().constScanLine(0)[0], uchar(3));
}

void TestImageDocument::composeRgba()
{
    Document doc(1, QSize(2, 1));
    doc.layer(0)->imagePointer()->fill(qRgb(200, 100, 50));
    QImageLayer *middle = doc.canvas.addLayer();
    // Multiplied channel by channel with the layer below: 200 * 128 / 255 is about 100, 100 * 255
    // / 255 is 100 and 50 * 0 is 0. The checks allow 1 for rounding in red and green.
    middle->imagePointer()->fill(qRgb(128, 255, 0));
    middle->setBlend(13, false); // Multiply
    QImageLayer *hidden = doc.canvas.addLayer();
    hidden->imagePointer()->fill(qRgb(0, 0, 255));
    hidden->setVisible(false);
    const QImage flat = doc.canvas.compose();
    QCOMPARE(flat.format(), QImage::Format_ARGB32);
    const QRgb p = flat.pixel(0, 0);
    QVERIFY(qAbs(qRed(p) - 100) <= 1);
    QVERIFY(qAbs(qGreen(p) - 100) <= 1);
    QCOMPARE(qBlue(p), 0);
    QCOMPARE(qAlpha(p), 255);
}

void TestImageDocument::composeName()
{
    Document doc(1, QSize(2, 2));
    doc.layer(0)->setName(QStringLiteral("bottom"), false);
    doc.canvas.addLayer()->setName(QStringLiteral("top"), false);
    QString name = QStringLiteral("unchanged");
    doc.canvas.compose(&name);
    QCOMPARE(name, QStringLiteral("bottom"));
    // With nothing visible the string is left as the caller had it, so a default set beforehand
    // survives.
    doc.layer(1)->setVisible(false);
    doc.layer(0)->setVisible(false);
    name = QStringLiteral("unchanged");
    doc.canvas.compose(&name);
    QCOMPARE(name, QStringLiteral("unchanged"));
}

void TestImageDocument::zoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("zoom");
    // The minimum wins over the cap of 10: at 25 the 2 pixels take up 50 on screen. The flat
    // canvas is raised for its height, 100 * 0.5 = 50, though its width would still take up 100 at
    // 0.1.
    QTest::newRow("tiny canvas") << QSize(2, 2) << 10.0 << 25.0;
    QTest::newRow("capped at 10") << QSize(1000, 1000) << 16.0 << 10.0;
    QTest::newRow("flat canvas") << QSize(1000, 100) << 0.1 << 0.5;
    QTest::newRow("plain") << QSize(100, 100) << 2.0 << 2.0;
}

void TestImageDocument::zoom()
{
    QFETCH(QSize, size);
    QFETCH(double, asked);
    QFETCH(double, zoom);
    QBasicImagePalette palette;
    QImageCanvas canvas(&palette);
    canvas.setSize(size, QPoint(), false);
    QSignalSpy spy(&canvas, &QImageCanvas::zoomChanged);
    canvas.setZoom(asked);
    QCOMPARE(canvas.zoom(), zoom);
    QCOMPARE(spy.count(), 1);
}

void TestImageDocument::zoomOnEmptyCanvas()
{
    QBasicImagePalette palette;
    QImageCanvas canvas(&palette);
    // A canvas of 0 x 0 has no side to work a minimum from, so 4 is kept, while the cap of 10
    // still holds. Asking for 0 must not end in 0 or in a division by an empty side.
    canvas.setZoom(4.0);
    QCOMPARE(canvas.zoom(), 4.0);
    canvas.setZoom(40.0);
    QCOMPARE(canvas.zoom(), 10.0);
    canvas.setZoom(0.0);
    QVERIFY(std::isfinite(canvas.zoom()) && canvas.zoom() > 0.0);
}

void TestImageDocument::layerModel()
{
    Document doc(1, QSize(2, 2));
    QImageLayers *model = doc.canvas.layers();
    const QModelIndex row0 = model->index(0);
    doc.layer(0)->setName(QStringLiteral("Layer 0"), false);
    QCOMPARE(model->data(row0, Qt::DisplayRole).toString(), QStringLiteral("Layer 0"));
    QCOMPARE(model->data(row0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!model->data(model->index(5), Qt::DisplayRole).isValid());
    QVERIFY(model->flags(row0) & Qt::ItemIsEditable);
    QVERIFY(model->flags(row0) & Qt::ItemIsUserCheckable);
    // Dragged rows land between rows, never onto a layer.
    QCOMPARE(model->flags(QModelIndex()), Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    QVERIFY(!(model->flags(row0) & Qt::ItemIsDropEnabled));

    QSignalSpy changed(model, &QImageLayers::changed);
    QVERIFY(model->setData(row0, int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(changed.count(), 1);
    // Setting the state it already has succeeds but emits nothing, so the count stays at 1.
    QVERIFY(model->setData(row0, int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!doc.layer(0)->isVisible());
    // Hiding a layer is not undoable, while renaming it through the same model is.
    QCOMPARE(doc.canvas.undoStack()->count(), 0);

    QVERIFY(model->setData(row0, QStringLiteral("renamed"), Qt::EditRole));
    QCOMPARE(doc.layer(0)->name(), QStringLiteral("renamed"));
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.layer(0)->name(), QStringLiteral("Layer 0"));
    QVERIFY(!model->setData(row0, 1, Qt::ToolTipRole));
}

void TestImageDocument::clearEmpty()
{
    QBasicImagePalette palette;
    QImageCanvas canvas(&palette);
    QSignalSpy changed(canvas.layers(), &QImageLayers::changed);
    canvas.layers()->clear();
    QCOMPARE(changed.count(), 0);
    canvas.addLayer();
    canvas.layers()->clear();
    QCOMPARE(canvas.layers()->count(), 0);
    // clear() also drops the command that addLayer() pushed, so undo cannot bring the removed
    // layer back.
    QCOMPARE(canvas.undoStack()->count(), 0);
}

void TestImageDocument::deletedLayerComesBackAtItsRow()
{
    Document doc(1, QSize(2, 2));
    doc.layer(0)->setName(QStringLiteral("C"), false);
    doc.canvas.addLayer()->setName(QStringLiteral("B"), false);
    doc.canvas.addLayer()->setName(QStringLiteral("A"), false);
    QImageLayer *middle = doc.layer(1);
    doc.canvas.layers()->remove(1, true);
    QCOMPARE(doc.canvas.layers()->count(), 2);
    // Held by the commands that added and deleted it.
    QCOMPARE(middle->refCount(), 2);
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.layer(1), middle);
    QCOMPARE(doc.layer(0)->name(), QStringLiteral("A"));
    QCOMPARE(doc.layer(2)->name(), QStringLiteral("C"));
    doc.canvas.undoStack()->redo();
    QCOMPARE(doc.canvas.layers()->rowOf(middle), -1);
    QCOMPARE(doc.layer(1)->name(), QStringLiteral("C"));
}

void TestImageDocument::pasteGrowsEachSideAlone()
{
    Document doc(0, QSize(80, 80));
    std::memset(doc.layer(0)->imagePointer()->bits(), 2, size_t(doc.layer(0)->image().sizeInBytes()));
    // Each side takes the larger of canvas and picture: 80 x 80 and 100 x 50 give 100 x 80.
    QImageLayer *pasted = doc.canvas.paste(indexedImage(QSize(100, 50), 3), QStringLiteral("Layer 1"));
    QVERIFY(pasted);
    QCOMPARE(doc.canvas.size(), QSize(100, 80));
    QCOMPARE(pasted->name(), QStringLiteral("Layer 1"));
    QCOMPARE(doc.layer(0), pasted);
    QCOMPARE(pasted->image().size(), QSize(100, 80));
    QCOMPARE(pasted->image().constScanLine(49)[99], uchar(3));
    QCOMPARE(pasted->image().constScanLine(50)[0], uchar(0));
    // The old layer kept all its 80 rows, centred in the wider canvas.
    const QImage &old = doc.layer(1)->image();
    // Centring moves the old layer by (100 - 80) / 2 = 10 columns, so column 9 is empty and column
    // 10 is its first.
    QCOMPARE(old.size(), QSize(100, 80));
    QCOMPARE(old.constScanLine(79)[10], uchar(2));
    QCOMPARE(old.constScanLine(0)[9], uchar(0));
    QCOMPARE(doc.canvas.undoStack()->command(0)->text(), QStringLiteral("paste"));
    // One undo takes back the growth and the new layer together, as paste() puts them in one
    // command.
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.canvas.size(), QSize(80, 80));
    QCOMPARE(doc.canvas.layers()->count(), 1);
    QCOMPARE(doc.layer(0)->image().size(), QSize(80, 80));
    QVERIFY(!doc.canvas.paste(QImage(), QString()));
}

void TestImageDocument::pasteConverts()
{
    Document doc(0, QSize(4, 4));
    QImage clip(2, 2, QImage::Format_ARGB32);
    clip.fill(qRgb(0, 0, 255));
    QImageLayer *layer = doc.canvas.paste(clip, QStringLiteral("clip"));
    QVERIFY(layer);
    QCOMPARE(layer->image().format(), QImage::Format_Indexed8);
    QCOMPARE(layer->image().constScanLine(1)[1], uchar(3));
    QCOMPARE(layer->image().constScanLine(3)[3], uchar(0));
    Document rgba(1, QSize(4, 4));
    QImageLayer *converted = rgba.canvas.paste(indexedImage(QSize(2, 2), 0).convertToFormat(QImage::Format_RGB32),
                                               QStringLiteral("clip"));
    QCOMPARE(converted->image().format(), QImage::Format_ARGB32);
}

void TestImageDocument::blendUndoSignals()
{
    Document doc(1, QSize(2, 2));
    QSignalSpy changed(&doc.canvas, &QImageCanvas::layerChanged);
    doc.layer(0)->setBlend(14, true);
    QCOMPARE(changed.count(), 1);
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.layer(0)->blend(), 0);
    doc.canvas.undoStack()->redo();
    QCOMPARE(doc.layer(0)->blend(), 14);
    QCOMPARE(changed.count(), 3);
    doc.layer(0)->setOpacity(0.25, true);
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.layer(0)->opacity(), 1.0);
}

void TestImageDocument::tooLargeChangesNothing()
{
    // 65535 x 65535 ARGB words are 17 GB: the canvas refuses instead of
    // writing into images the toolkit could not make.
    Document doc(1, QSize(4, 4));
    const Snapshot before(doc.canvas);
    QVERIFY(!doc.canvas.resize(QSize(65535, 65535), 0));
    QVERIFY(!doc.canvas.setSize(QSize(65535, 65535), QPoint(), true));
    QVERIFY(!doc.canvas.resize(QSize(40000, 40000), 4));
    QVERIFY(Snapshot(doc.canvas) == before);
    QCOMPARE(doc.canvas.undoStack()->count(), 0);
    // Either picture takes just 160,000 bytes, but pasting one into the other needs 40000 x 40000.
    // The refusal must leave neither an added layer nor a grown canvas, or half a paste would
    // remain.
    Document wide(1, QSize(40000, 1));
    QImage tall(1, 40000, QImage::Format_ARGB32);
    tall.fill(0xff000000u);
    QVERIFY(!wide.canvas.paste(tall, QString()));
    QCOMPARE(wide.canvas.size(), QSize(40000, 1));
    QCOMPARE(wide.canvas.undoStack()->count(), 0);
}

void TestImageDocument::everyChangeUndoesExactly()
{
    Document doc(0, QSize(6, 5));
    QImage *image = doc.layer(0)->imagePointer();
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x)
            image->scanLine(y)[x] = uchar((x * 3 + y) % 4);
    }
    QList<Snapshot> states{Snapshot(doc.canvas)};
    // Runs one edit and records the state after it. An edit must push exactly one command, because
    // the loops below pair state i with the stack after i commands.
    auto step = [&](const std::function<void()> &edit) {
        edit();
        states << Snapshot(doc.canvas);
    };
    // The pixel is written after the command was pushed and has none of its own. Undo takes out
    // the layer with its pixel, and redo puts the same object back, so the pixel returns with it.
    step([&] { doc.canvas.addLayer()->imagePointer()->scanLine(1)[1] = 2; });
    step([&] { doc.layer(0)->setName(QStringLiteral("top"), true); });
    step([&] { doc.layer(1)->setBlend(16, true); });
    step([&] { doc.canvas.flip(true, true); });
    step([&] { doc.canvas.rotate(float(90 * 0.017453292519943295), 2); });
    step([&] { doc.canvas.resize(QSize(9, 7), 5); });
    step([&] { doc.canvas.setFormat(1, true); });
    step([&] { doc.canvas.setSize(QSize(12, 3), QPoint(-65536, 0), true); });
    step([&] {
        doc.canvas.setCurrentLayer(doc.layer(1));
        // Drawing changes the layer's image in place, so pushLayerEdit() comes first, while the
        // unpainted pixels are still there to be kept for undo.
        doc.canvas.pushLayerEdit(doc.layer(1));
        QImagePainter *painter = doc.canvas.painter();
        painter->setColor(3);
        painter->drawLine(QPoint(0, 0), QPoint(11, 2));
    });
    // The line ran from corner to corner of the 12 x 3 canvas, so the crop keeps the full size;
    // the count check below still expects a command for it.
    step([&] { doc.canvas.crop(); });
    step([&] { doc.canvas.paste(indexedImage(QSize(14, 2), 1), QStringLiteral("pasted")); });
    step([&] {
        // The clone starts with a reference that belongs to the caller. The list and the command
        // take their own in insert(), so release() gives the caller's back without ending the
        // layer.
        QImageLayer *copy = doc.layer(0)->clone();
        doc.canvas.layers()->insert(copy, 2, true);
        copy->release();
    });
    step([&] { doc.canvas.layers()->remove(1, true); });
    QUndoStack *stack = doc.canvas.undoStack();
    QCOMPARE(stack->count(), states.size() - 1);
    // 13 edits gave 14 states. After the first undo the document must match states[12], and after
    // the thirteenth states[0].
    for (int i = states.size() - 2; i >= 0; --i) {
        stack->undo();
        QVERIFY2(Snapshot(doc.canvas) == states[i], qPrintable(QStringLiteral("undo to state %1").arg(i)));
    }
    for (int i = 1; i < states.size(); ++i) {
        stack->redo();
        QVERIFY2(Snapshot(doc.canvas) == states[i], qPrintable(QStringLiteral("redo to state %1").arg(i)));
    }
}

void TestImageDocument::painterFollowsCurrentLayer()
{
    Document doc(0, QSize(4, 4));
    QImagePainter *painter = doc.canvas.painter();
    QVERIFY(painter);
    QCOMPARE(painter->image(), doc.layer(0)->imagePointer());
    QImageLayer *removed = doc.layer(0);
    doc.canvas.addLayer();
    // addLayer() leaves the old layer current, so removing it puts the current layer outside the
    // list. The undo command still holds it, and a painter would draw into a picture that is not
    // shown.
    doc.canvas.layers()->remove(removed, true);
    // A current layer that left the list gets no painter.
    QVERIFY(!doc.canvas.painter());
}

void TestImageDocument::layerOutlivesListThroughCommands()
{
    Document doc(1, QSize(2, 2));
    QImageLayer *layer = doc.canvas.addLayer();
    doc.canvas.layers()->remove(layer, true);
    QCOMPARE(layer->refCount(), 2);
    doc.canvas.undoStack()->undo();
    QCOMPARE(layer->refCount(), 3);
    doc.canvas.undoStack()->undo();
    QCOMPARE(doc.canvas.layers()->rowOf(layer), -1);
    // Undoing the addition takes the list's reference away; both commands stay on the stack for
    // redo and keep the layer alive.
    QCOMPARE(layer->refCount(), 2);
    // Pushing a new edit drops both commands, and with them the layer (the
    // leak checker sees to the rest).
    doc.canvas.layers()->layer(0)->setName(QStringLiteral("x"), true);
    QCOMPARE(doc.canvas.layers()->count(), 1);
}

QTEST_MAIN(TestImageDocument)
#include "tst_imagedocument.moc"
