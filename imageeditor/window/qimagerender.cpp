/*
 * Shows a layered canvas in a plain part, a zoomed part or both side by side, and passes mouse and
 * key input to the tools. Layer changes are not drawn at once: layerChanged and toolChangedLayer
 * add to m_stale, and compose later renews the stale pixels of m_composed as paintPart needs them.
 * The rectangles kept by updateRects place the canvas in the view, and painting and mapToCanvas
 * both rely on them, so they must be renewed whenever position, size or zoom changes. createTools
 * has to run before setTool can select anything.
 */
#include "window/qimagerender.h"

#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "document/qimagelayers.h"
#include "imaging/qrgba.h"
#include "painting/qimagepalette.h"
#include "tools/qcanvasmovetool.h"
#include "tools/qerasertool.h"
#include "tools/qfloodfilltool.h"
#include "tools/qimagetool.h"
#include "tools/qpenseltool.h"
#include "tools/qpentool.h"
#include "tools/qpickertool.h"
#include "tools/qrectseltool.h"
#include "tools/qreplacetool.h"
#include "tools/qselmovetool.h"

#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTransform>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Whether any pixel of the mask within the area is unselected; the darkening
// pass is skipped when none is, which is the common case while painting.
bool maskHasUnselected(const QImage &mask, const QRect &area)
{
    // The mask is read as one byte per pixel, 0 meaning unselected. Clipping to the mask first
    // keeps the search inside each scan line; a null mask or an area outside it counts as having
    // nothing unselected.
    const QRect r = area.intersected(mask.rect());
    if (mask.isNull() || r.isEmpty())
        return false;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        if (std::memchr(mask.constScanLine(y) + r.left(), 0, size_t(r.width())))
            return true;
    }
    return false;
}

// Rounds towards minus infinity: -0.25 gives -1, where a plain cast to int would give 0 and make a
// point just left of the canvas look like column 0.
int floorDiv(double value)
{
    return int(std::floor(value));
}

} // namespace

QImageRender::QImageRender(QImagePalette *palette)
    : m_backgroundTop(Qt::lightGray)
    , m_backgroundBottom(Qt::gray)
    , m_palette(palette)
    , m_canvas(palette)
    , m_optionPages(new QStackedLayout)
{
    // Position and zoom changes only move the rectangles in the view; size, layer and format
    // changes also make the composed pixels stale.
    connect(&m_canvas, &QImageCanvas::positionChanged, this, &QImageRender::canvasPosChanged);
    connect(&m_canvas, &QImageCanvas::sizeChanged, this, &QImageRender::canvasSizeChanged);
    connect(&m_canvas, &QImageCanvas::zoomChanged, this, &QImageRender::canvasZoomChanged);
    connect(&m_canvas, &QImageCanvas::layerChanged, this, &QImageRender::layerChanged);
    connect(&m_canvas, &QImageCanvas::formatChanged, this, &QImageRender::layerChanged);
    connect(m_canvas.layers(), &QImageLayers::changed, this, &QImageRender::layerChanged);
}

QImageRender::~QImageRender()
{
    // Cleared before the tools are deleted, so that a signal raised by the calls below finds no
    // current tool instead of a deleted one.
    m_currentTool = nullptr;
    qDeleteAll(m_tools);
    m_tools.clear();
    if (!m_optionPages->parent())
        delete m_optionPages;
    // The canvas lets go of its current layer before the reference held here is released and the
    // list is emptied, so it is not left pointing at a layer that may be gone.
    m_canvas.setCurrentLayer(nullptr);
    holdLayer(nullptr);
    m_canvas.layers()->clear();
}

void QImageRender::createTools()
{
    // A second call would add the tools and their option pages again, and page numbers would no
    // longer match tool ids.
    if (!m_tools.isEmpty())
        return;
    // The position in this list is the tool's id and also the index of its page in m_optionPages.
    // Index 0 has to stay the canvas move tool, because a drag with Ctrl fetches it as tool(0).
    m_tools = {new QCanvasMoveTool(&m_canvas), new QSelMoveTool(&m_canvas), new QRectSelTool(&m_canvas),
               new QPenSelTool(&m_canvas),     new QPickerTool(&m_canvas),  new QPenTool(&m_canvas),
               new QEraserTool(&m_canvas),     new QReplaceTool(&m_canvas), new QFloodFillTool(&m_canvas)};
    for (QImageTool *tool : qAsConst(m_tools)) {
        m_optionPages->addWidget(tool->options());
        connect(tool, &QImageTool::layerChanged, this, [this, tool] { toolChangedLayer(tool); });
    }
}

QImageTool *QImageRender::tool(int id) const
{
    return id >= 0 && id < m_tools.size() ? m_tools.at(id) : nullptr;
}

int QImageRender::currentToolId() const
{
    return m_tools.indexOf(m_currentTool);
}

void QImageRender::setTool(int id)
{
    QImageTool *next = tool(id);
    // An unknown id, or any id before createTools has run, leaves the current tool active.
    if (!next)
        return;
    if (m_currentTool)
        m_currentTool->deactivate();
    m_currentTool = next;
    m_currentTool->activate();
    m_optionPages->setCurrentIndex(id);
    if (QWidget *w = widget())
        w->setFocus();
}

void QImageRender::holdLayer(QImageLayer *layer)
{
    if (layer == m_heldLayer)
        return;
    // The new layer is retained before the old one is released, and m_heldLayer is already
    // replaced by then, so whatever the release sets off sees the new layer rather than one that
    // may be gone.
    if (layer)
        layer->retain();
    QImageLayer *old = m_heldLayer;
    m_heldLayer = layer;
    if (old)
        old->release();
}

void QImageRender::setLayer(QImageLayer *layer)
{
    // A layer from another canvas, or one no longer in the list, never becomes
    // current: the tools would record edits of a picture nobody shows.
    if (layer && (layer->canvas() != &m_canvas || m_canvas.layers()->rowOf(layer) < 0))
        layer = nullptr;
    holdLayer(layer);
    m_canvas.setCurrentLayer(layer);
    if (m_currentTool)
        m_currentTool->setLayer(layer);
}

void QImageRender::refreshTool()
{
    if (m_currentTool)
        m_currentTool->refresh();
}

void QImageRender::adaptToPalette(const QRGBA oldColors[256], const QRGBA newColors[256])
{
    // The new colours are copied into a palette of their own because the layers take a QRGBPal
    // rather than a bare array. The loop below runs over a copy of the list, so a change to the
    // canvas's list meanwhile does not disturb it.
    QRGBPal target;
    std::memcpy(target.entries, newColors, sizeof(target.entries));
    const QList<QImageLayer *> layers = m_canvas.layers()->list();
    for (QImageLayer *layer : layers)
        layer->adaptToPalette(oldColors, &target);
}

void QImageRender::setSplitView(bool on, bool editView)
{
    m_splitView = on;
    m_editView = editView;
    m_splitActive = on && editView;
    // m_viewWidth is the width of one part, not of the widget: in split view a widget 800 wide has
    // the plain part at 0 to 399 and the zoomed part at 400 to 799.
    m_viewWidth = m_splitView ? width() / 2 : width();
    updateRects(false);
    requestRepaint();
}

void QImageRender::centerCanvas()
{
    m_canvas.setPosition(QPoint(qRound(m_viewWidth / 2.0), qRound(height() / 2.0)));
    requestRepaint();
}

void QImageRender::suspendCompose()
{
    // A counter rather than a flag, so that suspensions nest: after two suspends the first resume
    // still leaves the picture out, and only the second marks it stale and lets it be composed
    // again.
    ++m_suspended;
}

void QImageRender::resumeCompose()
{
    if (m_suspended > 0)
        --m_suspended;
    layerChanged();
}

bool QImageRender::inZoomedPart(QPoint viewPos) const
{
    return m_editView && (!m_splitView || viewPos.x() >= m_viewWidth);
}

QPoint QImageRender::mapToCanvas(QPoint viewPos, bool inZoomed) const
{
    // The plain part always shows the canvas at scale 1, so its mapping is a mere shift.
    if (!inZoomed)
        return viewPos - m_plainRect.topLeft();
    // m_zoomedRect is kept relative to the zoomed part, so in split view the part's own offset
    // comes off first. With m_viewWidth 400, a rectangle left of 20 and zoom 4, view x 430 gives
    // (30 - 20) / 4 = 2.5, which is canvas column 2.
    const int x = m_splitView ? viewPos.x() - m_viewWidth : viewPos.x();
    double zoom = m_canvas.zoom();
    if (!(zoom > 0.0))
        zoom = 1.0;
    return QPoint(floorDiv((x - m_zoomedRect.left()) / zoom), floorDiv((viewPos.y() - m_zoomedRect.top()) / zoom));
}

void QImageRender::updateRects(bool zoomOnly)
{
    const QPoint position = m_canvas.position();
    const QSize size = m_canvas.size();
    // The canvas position is where the canvas's middle, m_origin, lies in the view. The plain
    // rectangle does not depend on the zoom and is left alone when only that changed.
    if (!zoomOnly)
        m_plainRect = QRect(position - m_origin, size);
    const double z = m_canvas.zoom();
    QTransform t;
    // Together these send a canvas point p to position + (p - origin) * zoom, so zooming keeps the
    // middle in place. For a 100 x 60 canvas at position (200, 150) and zoom 2, the top left
    // corner lands at (100, 90) and the size becomes 200 x 120.
    t.translate(position.x(), position.y());
    t.scale(z, z);
    t.translate(-m_origin.x(), -m_origin.y());
    m_zoomedRect = t.mapRect(QRect(QPoint(0, 0), size));
}

void QImageRender::layerChanged()
{
    // Nothing is marked stale while suspended; resumeCompose comes back here and marks the whole
    // picture.
    if (m_suspended > 0) {
        requestRepaint();
        return;
    }
    if (m_composed.size() != m_canvas.size() || m_checkerboard.size() != m_canvas.size()) {
        canvasSizeChanged();
        return;
    }
    m_stale = QRegion(QRect(QPoint(0, 0), m_canvas.size()));
    requestRepaint();
}

void QImageRender::toolChangedLayer(const QImageTool *tool)
{
    const QRect area = tool->changedArea().intersected(QRect(QPoint(0, 0), m_canvas.size()));
    // A null changed area gives nothing to narrow the work to, so the whole picture becomes stale.
    // The same path serves when the images do not have the canvas's size, since layerChanged then
    // rebuilds them. An area that is set but lies off the canvas needs no work at all.
    if (tool->changedArea().isNull() || m_suspended > 0 || m_composed.size() != m_canvas.size()
        || m_checkerboard.size() != m_canvas.size()) {
        layerChanged();
        return;
    }
    if (area.isEmpty())
        return;
    m_stale += area;
    // Edits out of view pile up until they are seen: kept as one rectangle
    // past a few, so that the region stays cheap to cut.
    if (m_stale.rectCount() > 32)
        m_stale = m_stale.boundingRect();
    requestUpdate(viewRegionOf(area));
}

QRegion QImageRender::viewRegionOf(const QRect &area) const
{
    QRegion region;
    if (m_splitView)
        region += area.translated(m_plainRect.topLeft()).intersected(QRect(0, 0, m_viewWidth, height()));
    if (m_editView) {
        const int k = m_splitView ? m_viewWidth : 0;
        const double z = m_canvas.zoom() > 0.0 ? m_canvas.zoom() : 1.0;
        // A pixel past each side covers the rounding of scaled edges.
        const QRectF scaled(m_zoomedRect.left() + k + area.left() * z, m_zoomedRect.top() + area.top() * z,
                            area.width() * z, area.height() * z);
        region += scaled.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(QRect(k, 0, m_viewWidth, height()));
    }
    return region;
}

bool QImageRender::overlayRegion(QRegion &region) const
{
    if (!m_currentTool)
        return true;
    if (m_splitView) {
        // A null rectangle from the tool means its overlay has no known bounds; false then tells
        // the caller to repaint everything. Having no tool counts as bounded, with nothing to add.
        const QRect r = m_currentTool->overlayRect(m_plainRect.topLeft() + m_cursorPos, 1.0);
        if (r.isNull())
            return false;
        region += r;
    }
    if (m_editView) {
        const int k = m_splitView ? m_viewWidth : 0;
        const double z = m_canvas.zoom();
        // Has to agree with the point that paint() hands to the tool, or the area asked for would
        // miss the overlay. The cursor is a whole canvas pixel, so the point is that pixel's
        // corner: at zoom 8, column 5 lies 40 pixels from the picture's left edge.
        const QPoint at = m_zoomedRect.topLeft() + QPoint(k, 0)
            + QPoint(qRound(m_cursorPos.x() * z), qRound(m_cursorPos.y() * z));
        const QRect r = m_currentTool->overlayRect(at, z);
        if (r.isNull())
            return false;
        region += r;
    }
    return true;
}

const QImage &QImageRender::composed()
{
    // The result includes the checkerboard and the darkening of unselected pixels, not just the
    // layers. The reference is to the member, so later calls of compose change what it shows.
    compose(QRect(QPoint(0, 0), m_canvas.size()));
    return m_composed;
}

void QImageRender::compose(const QRect &area)
{
    if (m_composed.isNull() || m_stale.isEmpty())
        return;
    // Only the part asked for is renewed; the rest of m_stale waits until it comes into view or
    // composed() is called.
    const QRegion todo = m_stale.intersected(area);
    if (todo.isEmpty())
        return;
    m_stale -= todo;
    for (const QRect &r : todo) {
        if (m_canvas.format() == 1) {
            copyBoard(r);
            QPainter painter(&m_composed);
            painter.setClipRect(r);
            painter.setPen(Qt::NoPen);
            const QList<QImageLayer *> &layers = m_canvas.layers()->list();
            // Row 0 is the topmost layer, so painting goes from the last row up. Each layer draws
            // between save and restore, so its painter settings and clip do not reach the next
            // one.
            for (int row = layers.size() - 1; row >= 0; --row) {
                QImageLayer *layer = layers.at(row);
                if (layer->isVisible()) {
                    painter.save();
                    layer->draw(&painter);
                    painter.restore();
                }
            }
        } else {
            composeIndexed(r);
        }
        // Drawn after either way of composing, and over freshly written pixels only: a second pass
        // over pixels that were not rebuilt would darken them twice. The layers' painter is closed
        // by now, as an image takes one painter at a time.
        const QImage &mask = m_canvas.selection()->maskRef();
        if (mask.size() == m_canvas.size() && maskHasUnselected(mask, r)) {
            QPainter painter(&m_composed);
            painter.drawImage(r.topLeft(), mask, r);
        }
    }
}

// The flattening of the document's own compose, limited to a rectangle and
// written as colours: the topmost opaque index wins; translucent ones above it
// mix half and half from the bottom up, and the mixture shows as the palette
// entry nearest to it.
void QImageRender::copyBoard(const QRect &area)
{
    // Both images are Format_RGB32, 4 bytes a pixel, and of the canvas's size, so the same offset
    // fits both. The area must lie within the canvas; compose ensures it, since m_stale is never
    // marked beyond it.
    const size_t rowBytes = size_t(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(m_composed.scanLine(y) + area.left() * 4, m_checkerboard.constScanLine(y) + area.left() * 4,
                    rowBytes);
}

void QImageRender::composeIndexed(const QRect &area)
{
    const QVector<QRgb> table = m_canvas.paletteColorTable();
    // Pixels index the table without a check and can be any value up to 255, so a shorter table
    // cannot be used and the checkerboard is shown alone.
    if (table.size() < 256) {
        copyBoard(area);
        return;
    }
    const QRgb *colours = table.constData();
    std::vector<const uchar *> rows;
    std::vector<const QImageLayer *> visible;
    const QSize size = m_canvas.size();
    for (const QImageLayer *layer : m_canvas.layers()->list()) {
        const QImage &image = layer->image();
        // The loops below read each layer's bytes at canvas coordinates, so a layer in another
        // format or smaller than the canvas is left out. The list order is kept, which makes
        // visible[0] the topmost.
        if (layer->isVisible() && image.format() == QImage::Format_Indexed8 && image.width() >= size.width()
            && image.height() >= size.height())
            visible.push_back(layer);
    }
    if (visible.empty()) {
        copyBoard(area);
        return;
    }
    // Remembers the palette entry found for each mixture, sparing a nearest-colour search per
    // pixel. It lives for this call only, so a palette change cannot leave old answers in it.
    QHash<QRgb, QRgb> mixes;
    std::vector<QRgb> collected;
    collected.reserve(visible.size());
    rows.resize(visible.size());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (size_t i = 0; i < visible.size(); ++i)
            rows[i] = visible[i]->image().constScanLine(y);
        QRgb *out = reinterpret_cast<QRgb *>(m_composed.scanLine(y));
        const QRgb *board = reinterpret_cast<const QRgb *>(m_checkerboard.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // The common case, an opaque index on the topmost layer, needs
            // no look at the layers below nor at the checkerboard.
            const QRgb top = colours[rows[0][x]];
            if (qAlpha(top) == 255) {
                out[x] = top;
                continue;
            }
            out[x] = board[x];
            collected.clear();
            QRgb shown = 0;
            bool opaque = false;
            for (size_t i = 0; i < visible.size(); ++i) {
                const QRgb c = colours[rows[i][x]];
                const int alpha = qAlpha(c);
                if (alpha == 0)
                    continue;
                // An opaque index with nothing translucent above it is shown as it is. Below a
                // translucent one it is collected as the base of the mixture instead, and the
                // search ends there because nothing further down can show through.
                if (collected.empty() && alpha == 255) {
                    shown = c;
                    opaque = true;
                    break;
                }
                collected.push_back(c);
                if (alpha == 255)
                    break;
            }
            if (!opaque) {
                // Every visible layer is fully transparent here, so the checkerboard pixel already
                // written stays.
                if (collected.empty())
                    continue;
                const QRgb mixed = mixLayerStack(collected);
                auto it = mixes.constFind(mixed);
                if (it == mixes.constEnd())
                    it = mixes.insert(mixed, table[m_palette->indexOf(QColor::fromRgba(mixed))]);
                shown = *it;
            }
            const int alpha = qAlpha(shown);
            if (alpha == 255) {
                out[x] = shown | 0xFF000000u;
            } else if (alpha > 0) {
                const QRgb under = out[x];
                // Adding 127 rounds the division to the nearest value: with alpha 128, 200 over
                // 100 gives (25600 + 12700 + 127) / 255 = 150.
                auto mix = [alpha](int top, int bottom) { return (top * alpha + bottom * (255 - alpha) + 127) / 255; };
                out[x] = qRgb(mix(qRed(shown), qRed(under)), mix(qGreen(shown), qGreen(under)),
                              mix(qBlue(shown), qBlue(under)));
            }
        }
    }
}

QRect QImageRender::visibleSource(const QRect &part, const QRect &target, double scale) const
{
    const QRect visible = target.intersected(part);
    if (visible.isEmpty() || !(scale > 0.0))
        return QRect();
    // Finds the canvas pixels touched by the visible part, partly covered ones included. With the
    // target's left at -100, scale 8 and a part from 0 to 799, the columns run from floor(100 / 8)
    // = 12 to floor(899 / 8) = 112, as far as the canvas reaches. QRect's right and bottom are
    // inclusive, so no 1 is subtracted.
    const int x0 = qMax(0, floorDiv((visible.left() - target.left()) / scale));
    const int y0 = qMax(0, floorDiv((visible.top() - target.top()) / scale));
    const int x1 = qMin(m_canvas.size().width() - 1, floorDiv((visible.right() - target.left()) / scale));
    const int y1 = qMin(m_canvas.size().height() - 1, floorDiv((visible.bottom() - target.top()) / scale));
    return x1 >= x0 && y1 >= y0 ? QRect(QPoint(x0, y0), QPoint(x1, y1)) : QRect();
}

void QImageRender::canvasPosChanged()
{
    // The composed picture is in canvas coordinates, so moving it makes no pixel stale; zooming
    // does not either.
    updateRects(false);
    requestUpdate();
}

void QImageRender::canvasSizeChanged()
{
    const QSize size = m_canvas.size();
    m_origin = QPoint(size.width() / 2, size.height() / 2);
    updateRects(false);
    // layerChanged also comes here when the images do not match the canvas; when the board already
    // fits, both are kept and merely marked stale below.
    if (m_checkerboard.size() != size) {
        m_checkerboard = QImage();
        m_composed = QImage();
        if (!size.isEmpty()) {
            QImage board(size, QImage::Format_RGB32);
            if (!board.isNull()) {
                board.fill(Qt::white);
                QPainter painter(&board);
                painter.setPen(Qt::NoPen);
                const QColor grey(Qt::lightGray);
                // The loops run one cell past the whole ones to fill a cut-off edge: a width of 20
                // needs columns 0 to 2, and the painter clips the excess.
                for (int r = 0; r <= size.height() / 8; ++r)
                    for (int c = 0; c <= size.width() / 8; ++c)
                        if ((c + r) % 2 == 0)
                            painter.fillRect(8 * c, 8 * r, 8, 8, grey);
                painter.end();
                m_composed = QImage(size, QImage::Format_RGB32);
                // The board is kept only when both images could be allocated. Otherwise both stay
                // null, painting leaves the picture out, and the next layerChanged tries again
                // because the sizes still differ.
                if (!m_composed.isNull())
                    m_checkerboard = board;
            }
        }
    }
    m_stale = m_composed.isNull() ? QRegion() : QRegion(QRect(QPoint(0, 0), size));
    requestRepaint();
    if (m_currentTool)
        m_currentTool->setLayer(m_canvas.currentLayer());
}

void QImageRender::canvasZoomChanged()
{
    updateRects(true);
    requestRepaint();
}

void QImageRender::paintPart(QPainter &painter, const QRect &part, const QRect &target, double scale, QPoint toolAt)
{
    painter.save();
    painter.setClipRect(part);
    if (m_suspended == 0 && !m_composed.isNull()) {
        const QRect exposed = part.intersected(painter.clipBoundingRect().toAlignedRect());
        const QRect source = visibleSource(exposed, target, scale);
        if (!source.isEmpty()) {
            compose(source);
            painter.save();
            painter.setClipRect(target, Qt::IntersectClip);
            // Only the source pixels under the exposed part are scaled, so a
            // repaint at a high zoom costs the size of the view, not of the picture.
            const QRectF dest(target.left() + source.left() * scale, target.top() + source.top() * scale,
                              source.width() * scale, source.height() * scale);
            painter.drawImage(dest, m_composed, QRectF(source));
            painter.restore();
        }
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // Puts the frame just outside the picture: for a target covering columns 10 to 109, the lines
    // fall on columns 9 and 110.
    painter.drawRect(target.adjusted(-1, -1, 0, 0));
    if (m_currentTool)
        m_currentTool->paint(&painter, toolAt, scale);
    painter.restore();
}

void QImageRender::paint(QPainter &painter, QPaintEvent *event)
{
    const bool drawn = m_canvas.layers()->count() > 0;
    const int h = height();
    const QRect plainPart(0, 0, m_viewWidth, h);
    const int k = m_splitView ? m_viewWidth : 0;
    const QRect zoomedPart(k, 0, m_viewWidth, h);
    const QRect zoomedTarget = m_zoomedRect.translated(k, 0);
    const double z = m_canvas.zoom();
    // The picture is opaque and, at a whole zoom, covers its rectangle to the
    // pixel: the background goes only round it.
    QRegion background(event->rect());
    // Only what paintPart is going to cover may be cut out. While composing is suspended, or
    // without a composed picture, it draws no pixels there, so the background has to fill the
    // whole area.
    if (drawn && m_suspended == 0 && !m_composed.isNull()) {
        if (m_splitView)
            background -= m_plainRect.intersected(plainPart);
        if (m_editView && z >= 1.0 && z == std::floor(z) && z <= 1e6)
            background -= zoomedTarget.intersected(zoomedPart);
    }
    for (const QRect &r : background)
        fillBackground(painter, r, m_background);
    if (!drawn)
        return;
    painter.setClipRect(event->rect());
    if (m_splitView)
        paintPart(painter, plainPart, m_plainRect, 1.0, m_plainRect.topLeft() + m_cursorPos);
    if (m_editView) {
        const QPoint at = zoomedTarget.topLeft() + QPoint(qRound(m_cursorPos.x() * z), qRound(m_cursorPos.y() * z));
        paintPart(painter, zoomedPart, zoomedTarget, z, at);
    }
}

void QImageRender::resize()
{
    // The gradient spans the full height and is rebuilt with it; qMax keeps its two ends apart at
    // height 0.
    QLinearGradient gradient(0, 0, 0, qMax(1, height()));
    gradient.setColorAt(0.0, m_backgroundTop);
    gradient.setColorAt(1.0, m_backgroundBottom);
    m_background = QBrush(gradient);
    m_viewWidth = m_splitView ? width() / 2 : width();
    // Every resize puts the canvas back in the middle of a part, dropping any position it was
    // moved to.
    centerCanvas();
}

void QImageRender::keyPress(QKeyEvent *event)
{
    if (m_currentTool && m_currentTool->keyPress(int(event->modifiers()), event->key()))
        requestRepaint();
}

void QImageRender::mousePress(QMouseEvent *event)
{
    QWidget *w = widget();
    if (w)
        w->setFocus();
    const QPoint pos = event->position().toPoint();
    // Remembered for the whole drag: later moves and the release are mapped through the part where
    // the button went down, even when the pointer crosses into the other one.
    m_pressInEditView = inZoomedPart(pos);
    if (!m_currentTool)
        return;
    QCursor cursor = w ? w->cursor() : QCursor();
    QImageToolEvent record;
    record.modifiers = int(event->modifiers());
    record.button = int(event->button());
    record.pos = pos;
    record.imagePos = mapToCanvas(pos, m_pressInEditView);
    QImageTool *target = m_currentTool;
    if (event->modifiers() & Qt::ControlModifier) {
        // Stays set until the release, so letting go of Ctrl in mid-drag does not hand the drag to
        // another tool.
        m_ctrlMove = true;
        if (QImageTool *move = tool(0))
            target = move;
    }
    target->mousePress(record, cursor);
    if (w)
        w->setCursor(cursor);
    requestRepaint();
}

void QImageRender::mouseMove(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The overlay is repainted where it was and where it goes; what the tool
    // painted asks for its own repaint.
    QRegion overlay;
    // Has to run before m_cursorPos changes, because the overlay's old place is worked out from
    // that field; the second call below adds the new place.
    bool bounded = overlayRegion(overlay);
    m_cursorPos = mapToCanvas(pos, inZoomedPart(pos));
    if (!m_currentTool)
        return;
    QWidget *w = widget();
    QCursor cursor = w ? w->cursor() : QCursor();
    QImageToolEvent record;
    record.modifiers = int(event->modifiers());
    record.button = int(event->button());
    record.pos = pos;
    // Unlike m_cursorPos, which follows the part under the pointer, the position given to the tool
    // keeps to the part of the press.
    record.imagePos = mapToCanvas(pos, m_pressInEditView);
    QImageTool *target = m_ctrlMove && tool(0) ? tool(0) : m_currentTool;
    target->mouseMove(record, cursor);
    if (w)
        w->setCursor(cursor);
    bounded = bounded && overlayRegion(overlay);
    if (bounded)
        requestUpdate(overlay);
    else
        requestRepaint();
}

void QImageRender::mouseRelease(QMouseEvent *event)
{
    if (!m_currentTool)
        return;
    QWidget *w = widget();
    const QPoint pos = event->position().toPoint();
    QCursor cursor = w ? w->cursor() : QCursor();
    QImageToolEvent record;
    record.modifiers = int(event->modifiers());
    record.button = int(event->button());
    record.pos = pos;
    record.imagePos = mapToCanvas(pos, m_pressInEditView);
    QImageTool *target = m_currentTool;
    if (m_ctrlMove) {
        // Cleared before the tool is called, so the next drag starts with the current tool again;
        // this release still goes to the move tool that got the press.
        m_ctrlMove = false;
        if (tool(0))
            target = tool(0);
    }
    target->mouseRelease(record, cursor);
    if (w)
        w->setCursor(cursor);
    requestRepaint();
}

void QImageRender::wheel(QWheelEvent *event)
{
    // A usual wheel notch is 120 units. One notch up doubles the zoom and one down halves it,
    // while half a notch up gives 1.5 times; dividing by 1 - steps on the way down undoes an equal
    // turn up and keeps the result above zero.
    const double steps = event->angleDelta().y() / 120.0;
    const double zoom = m_canvas.zoom();
    const double requested = steps >= 0.0 ? zoom * (steps + 1.0) : zoom / (1.0 - steps);
    if (std::isfinite(requested) && requested > 0.0)
        m_canvas.setZoom(requested);
    requestRepaint();
}
