/*
 * Splits the current layer into a background with the selection cleared and the floating selected
 * pixels, then rebuilds the layer from both at every step. Key presses and drags first check that
 * these cached images still match the layer and mask, then push an undo step, and only then place
 * pixels. m_offset holds the finished moves; a drag in progress is added on top and committed on
 * release. After each placement the tool records its own result as the state last seen, so
 * consecutive moves go on from the same split.
 */
#include "tools/qselmovetool.h"

#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "painting/qimagepalette.h"

#include <QCursor>
#include <QHash>
#include <QPainter>

QSelMoveTool::QSelMoveTool(QImageCanvas *canvas, QObject *parent) : QImageTool(canvas, parent) {}

void QSelMoveTool::activate()
{
    takeLayer();
}

void QSelMoveTool::setLayer(QImageLayer *)
{
    takeLayer();
}

void QSelMoveTool::refresh()
{
    takeLayer();
}

void QSelMoveTool::takeLayer()
{
    const QImageLayer *layer = currentLayer();
    const QImage image = layer ? layer->image() : QImage();
    const QImageSelection *selection = m_canvas->selection();
    const uint fill = m_canvas->fillValue();
    // The two calls are complementary: this one clears the selected pixels, while the one with
    // true keeps them and clears the rest.
    m_hole = selection->cleared(image, false, fill);
    m_offset = QPoint(0, 0);
    // Indexed floating pixels are surrounded by the fill index, which could also be a genuine
    // selected colour, so placeAt() needs the mask to tell them apart.
    m_mask = selection->mask();
    if (image.format() == QImage::Format_Indexed8) {
        m_floating = selection->cleared(image, true, fill);
    } else {
        // Left transparent, not filled: only the selected pixels travel, so an
        // opaque background colour cannot cover the rest of the layer.
        m_floating = selection->cleared(image, true, 0);
    }
    remember();
}

void QSelMoveTool::remember()
{
    const QImageLayer *layer = currentLayer();
    // Kept for comparison only; the layer may be gone by the next event.
    m_seenLayer = layer;
    m_seenImage = layer ? layer->image().cacheKey() : 0;
    m_seenMask = m_canvas->selection()->maskRef().cacheKey();
}

void QSelMoveTool::takeLayerIfStale()
{
    const QImageLayer *layer = currentLayer();
    // A QImage's cache key changes when its pixels are modified, so comparing keys detects edits
    // without comparing pixels.
    if (layer != m_seenLayer || (layer && layer->image().cacheKey() != m_seenImage) ||
        m_canvas->selection()->maskRef().cacheKey() != m_seenMask)
        takeLayer();
}

bool QSelMoveTool::movable(const QImageLayer *layer) const
{
    // Without a mask of the layer's size there is no telling which pixels
    // are selected.
    return layer && !m_hole.isNull() && m_mask.size() == m_hole.size() && layer->image().size() == m_hole.size();
}

QPoint QSelMoveTool::dragDelta(const QImageToolEvent &event) const
{
    double zoom = m_canvas->zoom();
    // Written as a negation so that NaN also falls back to 1.
    if (!(zoom > 0.0))
        zoom = 1.0;
    // Measured from the press rather than the last move, so rounding does not add up. At zoom 4, a
    // drag of 9 widget pixels is 2.25, hence 2 canvas pixels.
    const QPoint d = event.pos - m_pressPos;
    return QPoint(qRound(d.x() / zoom), qRound(d.y() / zoom));
}

bool QSelMoveTool::keyPress(int, int key)
{
    QPoint step;
    switch (key) {
    case Qt::Key_Left:
        step = QPoint(-1, 0);
        break;
    case Qt::Key_Up:
        step = QPoint(0, -1);
        break;
    case Qt::Key_Right:
        step = QPoint(1, 0);
        break;
    case Qt::Key_Down:
        step = QPoint(0, 1);
        break;
    default:
        return false;
    }
    QImageLayer *layer = visibleLayer();
    if (!layer)
        return false;
    // Comes before m_offset is used, since taking the layer anew resets it to zero.
    takeLayerIfStale();
    if (!movable(layer))
        return false;
    m_offset += step;
    // Pushed before placeAt() replaces the image, so that the step is made from the old pixels.
    m_canvas->pushLayerEdit(layer);
    placeAt(layer, m_offset);
    return true;
}

void QSelMoveTool::mousePress(const QImageToolEvent &event, QCursor &cursor)
{
    QImageTool::mousePress(event, cursor);
    m_dragging = false;
    QImageLayer *layer = visibleLayer();
    if (!layer)
        return;
    takeLayerIfStale();
    if (!movable(layer))
        return;
    // One step serves the whole drag; the moves that follow push none.
    m_canvas->pushLayerEdit(layer);
    m_dragging = true;
}

void QSelMoveTool::mouseMove(const QImageToolEvent &event, QCursor &cursor)
{
    cursor = QCursor(Qt::SizeAllCursor);
    if (!m_pressed || !m_dragging)
        return;
    QImageLayer *layer = visibleLayer();
    // Also rejects a null layer, for example one hidden during the drag.
    if (!movable(layer))
        return;
    // m_offset itself stays unchanged until release, because dragDelta() already covers the whole
    // drag.
    placeAt(layer, m_offset + dragDelta(event));
}

void QSelMoveTool::mouseRelease(const QImageToolEvent &event, QCursor &cursor)
{
    QImageTool::mouseRelease(event, cursor);
    if (!m_dragging)
        return;
    m_dragging = false;
    if (movable(visibleLayer()))
        m_offset += dragDelta(event);
}

void QSelMoveTool::placeAt(QImageLayer *layer, QPoint at)
{
    // Works on a copy, so the hole stays intact and pixels moved over earlier reappear. Floating
    // pixels pushed past the edge are likewise kept and return when moved back.
    QImage result = m_hole.copy();
    if (result.isNull())
        return;
    if (result.format() != QImage::Format_Indexed8) {
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(at, m_floating);
    } else {
        // For a 10 by 10 layer at (3, -2) this is x 3 to 9 and y 0 to 7, read from source columns
        // 0 to 6 and rows 2 to 9. Without overlap the rectangle is empty and the loops do not run.
        const QRect overlap = result.rect().intersected(m_floating.rect().translated(at));
        QImagePalette *palette = m_canvas->palette();
        QRgb colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = palette ? palette->rgb(uchar(i)) : qRgb(0, 0, 0);
        // Translucent indices are mixed half and half with what lies beneath
        // (taken as opaque) and mapped back through the palette.
        QHash<quint32, uchar> mixed;
        // Halfway from d to c, rounded down: 100 and 201 give 150.
        auto half = [](int d, int c) { return d + ((c - d) >> 1); };
        for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
            const uchar *from = m_floating.constScanLine(y - at.y());
            const uchar *selected = m_mask.constScanLine(y - at.y());
            uchar *to = result.scanLine(y);
            for (int x = overlap.left(); x <= overlap.right(); ++x) {
                const int sx = x - at.x();
                if (!selected[sx])
                    continue;
                const uchar s = from[sx];
                const QRgb c = colours[s];
                const int alpha = qAlpha(c);
                if (alpha == 0)
                    continue;
                if (alpha == 255) {
                    to[x] = s;
                    continue;
                }
                const uchar d = to[x];
                // Each pair of indices is looked up in the palette once and reused; d = 2 over s =
                // 5 makes the key 517.
                const quint32 key = quint32(d) << 8 | s;
                auto it = mixed.constFind(key);
                if (it == mixed.constEnd()) {
                    const QRgb b = colours[d];
                    const QColor mix(half(qRed(b), qRed(c)), half(qGreen(b), qGreen(c)), half(qBlue(b), qBlue(c)),
                                     half(255, alpha));
                    it = mixed.insert(key, palette ? palette->indexOf(mix) : uchar(0));
                }
                to[x] = *it;
            }
        }
    }
    layer->setImage(result);
    // Has to follow setImage(), or the next event would take the tool's own result for a foreign
    // change and split the layer again.
    remember();
    emit layerChanged();
}
