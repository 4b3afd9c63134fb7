/*
 * Does the work of a pixel layer: flipping, turning, resizing, cropping and changing format, over
 * a picture of palette indices or of 32-bit colours. Each change has a const method that computes
 * a new image and an editing method that hands this result to apply, which commits it unless it is
 * null. A failed allocation therefore leaves the layer as it was, and the editing method returns
 * false. Only adaptToPalette writes the layer's pixels in place. Colours for resampling are read
 * from the canvas's palette at the time of the call.
 */
#include "document/qrasterlayer.h"

#include "document/qimagecanvas.h"
#include "filters/imagealloc.h"
#include "filters/rotateimage.h"
#include "filters/scaling.h"
#include "imaging/qimageutils.h"
#include "imaging/qrgbpalette.h"
#include "painting/qimagepalette.h"

#include <QHash>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

// The entry of `pal` nearest to `c` among those that are transparent (alpha 0)
// exactly when `c` is, so that a remap never makes a transparent pixel show
// nor a visible one vanish; real palettes keep a colour in their transparent
// entry, which the nearest colour alone would match to a visible entry. When
// the palette has no entry of that kind, the nearest of all.
uchar nearestOfKind(const QRGBPal &pal, const QRGBA &c)
{
    const bool transparent = c.alpha == 0;
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < 256; ++i) {
        if ((pal[i].alpha == 0) != transparent)
            continue;
        const int dr = int(pal[i].red) - int(c.red);
        const int dg = int(pal[i].green) - int(c.green);
        const int db = int(pal[i].blue) - int(c.blue);
        const int distance = dr * dr + dg * dg + db * db;
        // Colour first, then the closer alpha, then the lower index.
        if (best < 0 || distance < bestDistance
            || (distance == bestDistance
                && std::abs(int(pal[i].alpha) - int(c.alpha)) < std::abs(int(pal[best].alpha) - int(c.alpha)))) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best >= 0)
        return uchar(best);
    // The fallback lookup gets a copy, so the caller's const palette cannot be changed by it.
    QRGBPal copy = pal;
    return QRGBPalette(&copy).nearest(c);
}

QImage::Format layerFormat(int format)
{
    return format == 1 ? QImage::Format_ARGB32 : QImage::Format_Indexed8;
}

void fillImage(QImage &image, uint fill)
{
    // Only the low byte of the fill counts in an indexed image, so 0x105 writes index 5; an ARGB32
    // image takes the whole word.
    if (image.format() == QImage::Format_Indexed8) {
        std::memset(image.bits(), int(fill & 0xff), size_t(image.sizeInBytes()));
        return;
    }
    for (int y = 0; y < image.height(); ++y) {
        quint32 *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        std::fill(line, line + image.width(), quint32(fill));
    }
}

QRGBPal paletteColours(const QImageCanvas *canvas)
{
    QRGBPal colours;
    if (canvas->palette())
        canvas->palette()->copyColors(colours.entries);
    return colours;
}

} // namespace

QRasterLayer::QRasterLayer(QImageCanvas *canvas, QSize size, int format) : QImageLayer(canvas)
{
    QImage image = allocateImage(size, layerFormat(format));
    if (!image.isNull())
        std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    setImage(image);
}

QRasterLayer::QRasterLayer(QImageCanvas *canvas, const QImage &image) : QImageLayer(canvas)
{
    if (image.isNull() || image.format() == QImage::Format_Indexed8)
        setImage(image);
    else
        setImage(image.convertToFormat(QImage::Format_ARGB32));
}

QImageLayer *QRasterLayer::clone() const
{
    // The copy has pixels of its own, so a null result from a picture that is not null means the
    // allocation failed; callers must expect nullptr then.
    const QImage image = m_image.copy();
    if (image.isNull() && !m_image.isNull())
        return nullptr;
    QRasterLayer *copy = new QRasterLayer(canvas(), image);
    copy->setBlend(blend(), false);
    copy->setName(name(), false);
    copy->setOpacity(opacity(), false);
    copy->setVisible(isVisible());
    return copy;
}

void QRasterLayer::draw(QPainter *painter) const
{
    QImageLayer::draw(painter);
    painter->drawImage(0, 0, m_image);
}

void QRasterLayer::adaptToPalette(const QRGBA oldColors[256], QRGBPal *newPalette)
{
    if (canvas()->format() != 0 || !newPalette || m_image.format() != QImage::Format_Indexed8)
        return;
    // Translating all 256 indices first keeps the palette search out of the pixel loop. If index 5
    // was an opaque red and the first equal red of the new palette is entry 9, each pixel of 5
    // becomes 9.
    uchar map[256];
    for (int i = 0; i < 256; ++i)
        map[i] = nearestOfKind(*newPalette, oldColors[i]);
    for (int y = 0; y < m_image.height(); ++y) {
        uchar *line = m_image.scanLine(y);
        for (int x = 0; x < m_image.width(); ++x)
            line[x] = map[line[x]];
    }
}

bool QRasterLayer::apply(const QImage &image)
{
    // Null stands for a failed computation or a layer without a picture; neither may reach commit.
    if (image.isNull())
        return false;
    commit(image);
    return true;
}

bool QRasterLayer::flip(bool horizontal, bool vertical)
{
    return apply(flipped(horizontal, vertical));
}

bool QRasterLayer::rotate(float angle, uint fill, int filter)
{
    return apply(rotated(angle, fill, filter));
}

bool QRasterLayer::resize(QSize size, int filter)
{
    return apply(resized(size, filter));
}

bool QRasterLayer::setSize(QSize size, QPoint offset, uint fill)
{
    return apply(sized(size, offset, fill));
}

bool QRasterLayer::setFormat(int format, QImagePalette *palette)
{
    return apply(converted(format, palette));
}

QRect QRasterLayer::contentRect() const
{
    return imageContentRect(m_image);
}

QImage QRasterLayer::flipped(bool horizontal, bool vertical) const
{
    if (m_image.isNull() || (!horizontal && !vertical))
        return m_image;
    QImage result = m_image.mirrored(horizontal, vertical);
    // A flip can carry a colour table over from its source; it is dropped because the layer's
    // indices take their colours from the canvas's palette.
    if (!result.isNull() && result.colorCount() > 0)
        result.setColorCount(0);
    return result;
}

QImage QRasterLayer::rotated(float angle, uint fill, int filter) const
{
    if (m_image.isNull())
        return m_image;
    // NaN or infinity gives a null image, so rotate returns false and the layer stays unchanged.
    if (!std::isfinite(angle))
        return QImage();
    QImage image = m_image;
    QRGBPal colours;
    // Quarter turns move pixels without resampling; smoothing could only blur them.
    if (isQuarterTurn(angle))
        filter = 0;
    // Smoothing works by turning an enlarged picture: a 40 by 30 one is scaled to 80 by 60 with
    // the filter, turned, then halved. The palette colours are fetched only here, since the
    // unfiltered path never scales.
    if (filter != 0) {
        colours = paletteColours(canvas());
        const QSize doubled(roundNearest(image.width() * 2.0), roundNearest(image.height() * 2.0));
        image = scaleImage(image, doubled, &colours, filter);
        if (image.isNull())
            return QImage();
    }
    image = rotateImage(image, angle, fill);
    if (image.isNull())
        return QImage();
    if (filter != 0) {
        // Each side is kept at 1 or more, so a very thin picture cannot be halved away to nothing.
        // Halving picks the nearest pixels and blends no further.
        const QSize halved(qMax(1, roundNearest(image.width() / 2.0)), qMax(1, roundNearest(image.height() / 2.0)));
        image = scaleImage(image, halved, &colours, ScaleNearest);
    }
    return image;
}

QImage QRasterLayer::resized(QSize size, int filter) const
{
    if (m_image.size() == size)
        return m_image;
    const QRGBPal colours = paletteColours(canvas());
    return scaleImage(m_image, size, &colours, filter);
}

QImage QRasterLayer::sized(QSize size, QPoint offset, uint fill) const
{
    if (m_image.size() == size)
        return m_image;
    const QImage::Format format =
        m_image.format() == QImage::Format_ARGB32 ? QImage::Format_ARGB32 : QImage::Format_Indexed8;
    QImage result = allocateImage(size, format);
    if (result.isNull())
        return QImage();
    // An x offset below -65535 asks for centring; y is then ignored. A picture 100 wide in a
    // result 60 wide gets (60 - 100) >> 1 = -20, which cuts 20 columns from each side. The shift
    // rounds down, so a difference of -3 gives -2.
    if (offset.x() < -65535) {
        offset = QPoint((size.width() - m_image.width()) >> 1, (size.height() - m_image.height()) >> 1);
    }
    // The fill goes down first, so whatever the old picture does not cover keeps it; when nothing
    // overlaps, this is the whole result.
    fillImage(result, fill);
    const QRect overlap = QRect(offset, m_image.size()).intersected(result.rect());
    if (overlap.isEmpty() || m_image.isNull())
        return result;
    const int pixelSize = format == QImage::Format_Indexed8 ? 1 : 4;
    // The overlap is in the result's coordinates, and subtracting the offset gives the source's.
    // At offset -20 in the case above it starts at column 0 and copies source columns 20 to 79.
    // Clipping beforehand keeps both pointers inside their rows.
    for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
        const uchar *from = m_image.constScanLine(y - offset.y()) + (overlap.left() - offset.x()) * pixelSize;
        std::memcpy(result.scanLine(y) + overlap.left() * pixelSize, from, size_t(overlap.width() * pixelSize));
    }
    return result;
}

QImage QRasterLayer::converted(int format, QImagePalette *palette) const
{
    const QImage::Format target = layerFormat(format);
    if (m_image.isNull() || m_image.format() == target)
        return m_image;
    QImage result = allocateImage(m_image.size(), target);
    // The palette is needed only from here on: a picture already in the target format was returned
    // without one.
    if (result.isNull() || !palette)
        return QImage();
    if (target == QImage::Format_ARGB32) {
        QRgb table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = palette->rgb(uchar(i));
        for (int y = 0; y < m_image.height(); ++y) {
            const uchar *from = m_image.constScanLine(y);
            quint32 *to = reinterpret_cast<quint32 *>(result.scanLine(y));
            for (int x = 0; x < m_image.width(); ++x)
                to[x] = table[from[x]];
        }
        return result;
    }
    // Pictures repeat few colours; each is looked up once.
    QHash<quint32, uchar> found;
    for (int y = 0; y < m_image.height(); ++y) {
        const quint32 *from = reinterpret_cast<const quint32 *>(m_image.constScanLine(y));
        uchar *to = result.scanLine(y);
        for (int x = 0; x < m_image.width(); ++x) {
            // The key is the whole word, so two pixels of one colour but different alpha are
            // looked up separately.
            auto it = found.constFind(from[x]);
            if (it == found.constEnd()) {
                const QRgb c = from[x];
                it = found.insert(from[x], palette->indexOf(QColor(qRed(c), qGreen(c), qBlue(c), qAlpha(c))));
            }
            to[x] = *it;
        }
    }
    return result;
}
