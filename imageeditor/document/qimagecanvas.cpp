/*
 * Edits the document as a whole. Resizing, turning, flipping and converting first compute the new
 * image of every layer, and only when all succeed open an undo macro and commit the images.
 * Results are matched to layers by row, so the list must not change between the two passes.
 * Flattening reads the same list, where row 0 is the top: RGBA layers are painted from the bottom
 * up, indexed ones are resolved per pixel from the top down.
 */
#include "document/qimagecanvas.h"

#include "document/imagecanvasformat.h"
#include "document/imagecanvassize.h"
#include "document/qimagelayer.h"
#include "document/qrasterlayer.h"
#include "document/rasterlayeredit.h"
#include "filters/imagealloc.h"
#include "painting/qimagepalette.h"
#include "painting/qindexpainter.h"
#include "painting/qrgbapainter.h"

#include <QHash>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// An x offset below -65535 asks setSize to centre the old picture.
const QPoint centred(-65536, 0);

} // namespace

QImageCanvas::QImageCanvas(QImagePalette *palette, QObject *parent)
    : QObject(parent), m_palette(palette), m_layers(this)
{
}

QImageCanvas::~QImageCanvas()
{
    // The painter was given a pointer to the selection and may still be bound to a layer's image,
    // so it goes before either is freed.
    m_painter.reset();
    // The commands release their layers before the list releases its own.
    m_undoStack.clear();
}

std::unique_ptr<QImagePainter> QImageCanvas::createPainter(QImageCanvas *canvas, int format, QImagePalette *palette)
{
    QImageSelection *selection = canvas ? canvas->selection() : nullptr;
    if (format == 1)
        return std::make_unique<QRGBAPainter>(palette, selection);
    return std::make_unique<QIndexPainter>(palette, selection);
}

uint QImageCanvas::fillValue() const
{
    if (!m_palette)
        return 0;
    const uchar background = m_palette->background();
    return m_format == 1 ? uint(m_palette->rgb(background)) : uint(background);
}

QVector<QRgb> QImageCanvas::paletteColorTable() const
{
    // All 256 entries exist even without a palette, so any byte pixel can index the table; the
    // entries are then transparent.
    QVector<QRgb> table(256, 0);
    if (m_palette) {
        for (int i = 0; i < 256; ++i)
            table[i] = m_palette->rgb(uchar(i));
    }
    return table;
}

bool QImageCanvas::setFormat(int format, bool record)
{
    format = format == 1 ? 1 : 0;
    std::vector<QImage> converted;
    if (record) {
        for (QImageLayer *layer : m_layers.list()) {
            converted.push_back(layer->converted(format, m_palette));
            if (converted.back().isNull() && !layer->image().isNull())
                return false;
        }
        m_undoStack.beginMacro(QStringLiteral("setFormat"));
        m_undoStack.push(new ImageCanvasFormat(this));
    }
    // m_format starts as 1, so a missing painter must be tested too, or a first setFormat(1) would
    // create none.
    if (format != m_format || !m_painter)
        m_painter = createPainter(this, format, m_palette);
    m_format = format;
    if (record) {
        for (int i = 0; i < m_layers.count(); ++i)
            m_layers.layer(i)->commit(converted[size_t(i)]);
        m_undoStack.endMacro();
    }
    emit formatChanged();
    return true;
}

bool QImageCanvas::setSize(QSize size, QPoint offset, bool record)
{
    std::vector<QImage> sized;
    // An unrecorded call, as made by the undo commands, changes only the canvas size and the
    // selection; the layer images come back through their own edit commands in the same macro.
    if (record) {
        const uint fill = fillValue();
        for (QImageLayer *layer : m_layers.list()) {
            sized.push_back(layer->sized(size, offset, fill));
            if (sized.back().isNull())
                return false;
        }
        m_undoStack.beginMacro(QStringLiteral("setSize"));
        m_undoStack.push(new ImageCanvasSize(this));
    }
    m_size = size;
    m_selection.reset(size);
    if (record) {
        for (int i = 0; i < m_layers.count(); ++i)
            m_layers.layer(i)->commit(sized[size_t(i)]);
        m_undoStack.endMacro();
    }
    emit sizeChanged();
    return true;
}

bool QImageCanvas::rotate(float angle, int filter)
{
    if (!std::isfinite(angle))
        return false;
    const uint fill = fillValue();
    std::vector<QImage> rotated;
    // The canvas takes the largest width and height among the turned layers; without layers both
    // stay -1 and the size is left alone.
    int width = -1;
    int height = -1;
    for (QImageLayer *layer : m_layers.list()) {
        rotated.push_back(layer->rotated(angle, fill, filter));
        if (rotated.back().isNull())
            return false;
        width = qMax(width, rotated.back().width());
        height = qMax(height, rotated.back().height());
    }
    m_undoStack.beginMacro(QStringLiteral("rotate"));
    for (int i = 0; i < m_layers.count(); ++i)
        m_layers.layer(i)->commit(rotated[size_t(i)]);
    bool grown = true;
    if (width >= 1 && height >= 1 && QSize(width, height) != m_size) {
        // setSize() nests its macro in this one, so a single undo reverts both the turn and the
        // new size.
        grown = setSize(QSize(width, height), centred, true);
    } else {
        emit layerChanged();
    }
    // The macro must be closed before the undo below, because QUndoStack refuses to undo while one
    // is open.
    m_undoStack.endMacro();
    if (!grown) {
        // The canvas could not take the new size: take the turned layers back.
        m_undoStack.undo();
        return false;
    }
    return true;
}

bool QImageCanvas::resize(QSize size, int filter)
{
    std::vector<QImage> resized;
    for (QImageLayer *layer : m_layers.list()) {
        resized.push_back(layer->resized(size, filter));
        if (resized.back().isNull())
            return false;
    }
    // Catches an empty size even when there are no layers to refuse it, before anything is
    // recorded.
    if (size.width() < 1 || size.height() < 1)
        return false;
    m_undoStack.beginMacro(QStringLiteral("resize"));
    m_undoStack.push(new ImageCanvasSize(this));
    m_size = size;
    m_selection.reset(size);
    for (int i = 0; i < m_layers.count(); ++i)
        m_layers.layer(i)->commit(resized[size_t(i)]);
    m_undoStack.endMacro();
    emit sizeChanged();
    return true;
}

QPoint QImageCanvas::crop()
{
    const int w = m_size.width();
    const int h = m_size.height();
    // Each margin shrinks to the smallest found in any layer. On a 100 x 80 canvas, content at x
    // 10 to 59 and y 20 to 69 gives left 10, top 20, right 100 - 60 = 40 and bottom 80 - 70 = 10,
    // so the size is 50 x 50 and the shift (-10, -20).
    int left = 999999, top = 999999, right = 999999, bottom = 999999;
    for (const QImageLayer *layer : m_layers.list()) {
        const QRect r = layer->contentRect();
        left = qMin(left, r.left());
        top = qMin(top, r.top());
        right = qMin(right, w - (r.right() + 1));
        bottom = qMin(bottom, h - (r.bottom() + 1));
    }
    // Without layers the margins stay 999999 and the size is negative; content past the right or
    // bottom edge makes that margin negative.
    const QSize size(w - (right + left), h - (bottom + top));
    // Without content (or layers) there is nothing to keep.
    if (m_layers.count() == 0 || size.width() < 1 || size.height() < 1 || size.width() > w || size.height() > h)
        return QPoint(0, 0);
    m_undoStack.beginMacro(QStringLiteral("crop"));
    const bool done = setSize(size, QPoint(-left, -top), true);
    m_undoStack.endMacro();
    if (!done) {
        m_undoStack.undo();
        return QPoint(0, 0);
    }
    return QPoint(-left, -top);
}

bool QImageCanvas::flip(bool horizontal, bool vertical)
{
    std::vector<QImage> flipped;
    for (QImageLayer *layer : m_layers.list()) {
        flipped.push_back(layer->flipped(horizontal, vertical));
        if (flipped.back().isNull() && !layer->image().isNull())
            return false;
    }
    m_undoStack.beginMacro(QStringLiteral("flip"));
    for (int i = 0; i < m_layers.count(); ++i)
        m_layers.layer(i)->commit(flipped[size_t(i)]);
    emit layerChanged();
    m_undoStack.endMacro();
    return true;
}

QImage QImageCanvas::compose(QString *name) const
{
    if (name) {
        // Row 0 is the top and each match overwrites the last, which leaves the lowest visible
        // layer's name.
        for (const QImageLayer *layer : m_layers.list()) {
            if (layer->isVisible())
                *name = layer->name();
        }
    }
    if (m_format != 1)
        return composeIndexed();
    QImage image = allocateImage(m_size, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(0);
    QPainter painter(&image);
    for (int row = m_layers.count() - 1; row >= 0; --row) {
        const QImageLayer *layer = m_layers.layer(row);
        if (layer->isVisible())
            layer->draw(&painter);
    }
    return image;
}

QImage QImageCanvas::composeIndexed() const
{
    QImage image = allocateImage(m_size, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    // Pixels where no layer shows anything keep index 0.
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    const QVector<QRgb> table = paletteColorTable();
    image.setColorTable(table);
    std::vector<const QImageLayer *> visible;
    for (const QImageLayer *layer : m_layers.list()) {
        // Only indexed layers that cover the canvas take part.
        if (layer->isVisible() && layer->image().format() == QImage::Format_Indexed8 &&
            layer->image().width() >= m_size.width() && layer->image().height() >= m_size.height())
            visible.push_back(layer);
    }
    // Remembers the palette search by mixed colour, so each distinct mixture is looked up once.
    QHash<QRgb, uchar> found;
    std::vector<QRgb> collected;
    collected.reserve(visible.size());
    for (int y = 0; y < m_size.height(); ++y) {
        uchar *out = image.scanLine(y);
        for (int x = 0; x < m_size.width(); ++x) {
            collected.clear();
            // Goes from the top layer down. An opaque colour met first gives its index directly,
            // with no mixing. Otherwise translucent colours are gathered until an opaque one
            // closes the stack: alpha 128 over alpha 255 collects two colours and never looks at a
            // third layer.
            for (const QImageLayer *layer : visible) {
                const uchar index = layer->image().constScanLine(y)[x];
                const QRgb c = table[index];
                const int alpha = qAlpha(c);
                if (alpha == 0)
                    continue;
                if (collected.empty() && alpha == 255) {
                    out[x] = index;
                    break;
                }
                collected.push_back(c);
                if (alpha == 255)
                    break;
            }
            if (collected.empty())
                continue;
            const QRgb mixed = mixLayerStack(collected);
            auto it = found.constFind(mixed);
            if (it == found.constEnd())
                it = found.insert(mixed, m_palette ? m_palette->indexOf(QColor::fromRgba(mixed)) : uchar(0));
            out[x] = *it;
        }
    }
    return image;
}

QImageLayer *QImageCanvas::addLayer(const QImage *image)
{
    QRasterLayer *layer = nullptr;
    if (image) {
        // Every layer has the canvas's mode: the painters and the composition
        // read its pixels by that mode's width. Indices that bring their own
        // colours keep them in an RGBA canvas.
        QImage source = *image;
        // Must happen while the source still has its colour table: layer images keep none, and the
        // indices would then be read through the canvas's palette.
        if (m_format == 1 && source.format() == QImage::Format_Indexed8 && source.colorCount() > 0)
            source = source.convertToFormat(QImage::Format_ARGB32);
        layer = new QRasterLayer(this, source);
        if (!layer->image().isNull()) {
            const QImage converted = layer->converted(m_format, m_palette);
            layer->setImage(converted);
        }
    } else {
        layer = new QRasterLayer(this, m_size, m_format);
    }
    if (layer->image().isNull()) {
        layer->release();
        return nullptr;
    }
    // The reference count goes from 1 for the creator to 2 with the list and 3 with the command,
    // then back to 2 after the release below.
    m_layers.add(layer, true);
    // The list and the command hold the layer now.
    layer->release();
    return layer;
}

QImageLayer *QImageCanvas::paste(QImage image, const QString &name)
{
    if (image.isNull())
        return nullptr;
    // Each side grows only as far as the image needs: a wide, flat image on a
    // tall canvas keeps the canvas's height.
    const QSize size = m_size.expandedTo(image.size());
    if (m_format == 1) {
        if (image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
    } else if (image.format() != QImage::Format_Indexed8) {
        image = image.convertToFormat(QImage::Format_Indexed8, paletteColorTable());
    }
    if (image.isNull())
        return nullptr;
    if (image.size() != size) {
        // A 300 x 50 image on a 100 x 200 canvas is copied into a zeroed 300 x 200 one, because
        // indexed flattening skips layers smaller than the canvas.
        QImage placed = allocateImage(size, image.format());
        if (placed.isNull())
            return nullptr;
        std::memset(placed.bits(), 0, size_t(placed.sizeInBytes()));
        // Counts pixel bytes only, as scan lines are padded to four bytes: five indexed pixels
        // copy 5 bytes of an 8-byte line.
        const size_t rowBytes = size_t(image.width()) * (image.format() == QImage::Format_Indexed8 ? 1 : 4);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(placed.scanLine(y), image.constScanLine(y), rowBytes);
        image = placed;
    }
    m_undoStack.beginMacro(QStringLiteral("paste"));
    // The canvas grows before the new layer is added, so only the older layers are centred.
    const bool ok = size == m_size || setSize(size, centred, true);
    QImageLayer *layer = ok ? addLayer(&image) : nullptr;
    if (layer)
        layer->setName(name, false);
    m_undoStack.endMacro();
    if (!layer) {
        m_undoStack.undo();
        return nullptr;
    }
    return layer;
}

void QImageCanvas::pushLayerEdit(QImageLayer *layer)
{
    if (layer)
        m_undoStack.push(new RasterLayerEdit(layer));
}

QImagePainter *QImageCanvas::painter()
{
    // rowOf() only compares pointers, so a current layer that was removed and perhaps deleted is
    // not dereferenced.
    if (!m_currentLayer || !m_painter || m_layers.rowOf(m_currentLayer) < 0)
        return nullptr;
    m_painter->setImage(m_currentLayer->imagePointer());
    return m_painter.get();
}

void QImageCanvas::setPosition(QPoint position)
{
    m_position = position;
    emit positionChanged();
}

void QImageCanvas::setZoom(double zoom)
{
    // No size can be worked out from a zoom that is not a number.
    if (std::isnan(zoom))
        return;
    const int w = m_size.width();
    const int h = m_size.height();
    if (w <= 0 || h <= 0) {
        // No picture to measure the zoom by.
        m_zoom = zoom > 0.0 ? qMin(zoom, 10.0) : 1.0;
        emit zoomChanged();
        return;
    }
    const double sw = w * zoom;
    const double sh = h * zoom;
    const double m = sw < sh ? sw : sh;
    // On a 200 x 100 picture, zoom 0.1 makes the smaller side 10 pixels and is raised to 50 / 100
    // = 0.5. This test comes before the cap, so a side of 4 pixels gets 12.5 at zoom 10.
    if (m < 50.0)
        zoom = double(50.0f / float(sw == m ? w : h));
    else if (zoom > 10.0)
        zoom = 10.0;
    m_zoom = zoom;
    emit zoomChanged();
}

// The bottom colour starts the mix and each colour above it takes half: reds 200, 100 and 0 from
// the top give 0, then 50, then 125. A single colour is returned unchanged.
QRgb mixLayerStack(const std::vector<QRgb> &collected)
{
    // Rounds the halved difference down for both signs without shifting a negative number: from 10
    // to 5, d is -5, the step -3 and the result 7.
    const auto half = [](int acc, int c) {
        const int d = c - acc;
        return acc + (d >= 0 ? d >> 1 : ~(~d >> 1));
    };
    int r = qRed(collected.back()), g = qGreen(collected.back()), b = qBlue(collected.back()),
        a = qAlpha(collected.back());
    for (int i = int(collected.size()) - 2; i >= 0; --i) {
        const QRgb c = collected[size_t(i)];
        r = half(r, qRed(c));
        g = half(g, qGreen(c));
        b = half(b, qBlue(c));
        a = half(a, qAlpha(c));
    }
    return qRgba(r, g, b, a);
}
