#include "window/qimagerender.h"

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

namespace {

// Whether any pixel of the mask is unselected; the darkening pass is skipped
// when none is, which is the common case while painting.
bool maskHasUnselected(const QImage &mask)
{
    if (mask.isNull())
        return false;
    const int w = mask.width();
    for (int y = 0; y < mask.height(); ++y) {
        if (std::memchr(mask.constScanLine(y), 0, size_t(w)))
            return true;
    }
    return false;
}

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
    connect(&m_canvas, &QImageCanvas::positionChanged, this, &QImageRender::canvasPosChanged);
    connect(&m_canvas, &QImageCanvas::sizeChanged, this, &QImageRender::canvasSizeChanged);
    connect(&m_canvas, &QImageCanvas::zoomChanged, this, &QImageRender::canvasZoomChanged);
    connect(&m_canvas, &QImageCanvas::layerChanged, this, &QImageRender::layerChanged);
    connect(&m_canvas, &QImageCanvas::formatChanged, this, &QImageRender::layerChanged);
    connect(m_canvas.layers(), &QImageLayers::changed, this, &QImageRender::layerChanged);
}

QImageRender::~QImageRender()
{
    m_currentTool = nullptr;
    qDeleteAll(m_tools);
    m_tools.clear();
    if (!m_optionPages->parent())
        delete m_optionPages;
    m_canvas.setCurrentLayer(nullptr);
    holdLayer(nullptr);
    m_canvas.layers()->clear();
}

void QImageRender::createTools()
{
    if (!m_tools.isEmpty())
        return;
    m_tools = {new QCanvasMoveTool(&m_canvas), new QSelMoveTool(&m_canvas), new QRectSelTool(&m_canvas),
               new QPenSelTool(&m_canvas),     new QPickerTool(&m_canvas),  new QPenTool(&m_canvas),
               new QEraserTool(&m_canvas),     new QReplaceTool(&m_canvas), new QFloodFillTool(&m_canvas)};
    for (QImageTool *tool : qAsConst(m_tools)) {
        m_optionPages->addWidget(tool->options());
        connect(tool, &QImageTool::layerChanged, this, &QImageRender::layerChanged);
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
    if (layer)
        layer->ref();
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
    if (!inZoomed)
        return viewPos - m_plainRect.topLeft();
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
    if (!zoomOnly)
        m_plainRect = QRect(position - m_origin, size);
    const double z = m_canvas.zoom();
    QTransform t;
    t.translate(position.x(), position.y());
    t.scale(z, z);
    t.translate(-m_origin.x(), -m_origin.y());
    m_zoomedRect = t.mapRect(QRect(QPoint(0, 0), size));
}

void QImageRender::layerChanged()
{
    if (m_suspended > 0) {
        requestRepaint();
        return;
    }
    if (m_composed.size() != m_canvas.size() || m_checkerboard.size() != m_canvas.size())
        canvasSizeChanged();
    if (!m_composed.isNull()) {
        std::memcpy(m_composed.bits(), m_checkerboard.constBits(), size_t(m_checkerboard.sizeInBytes()));
        QPainter painter(&m_composed);
        painter.setPen(Qt::NoPen);
        const QList<QImageLayer *> &layers = m_canvas.layers()->list();
        if (m_canvas.format() == 1) {
            for (int row = layers.size() - 1; row >= 0; --row) {
                QImageLayer *layer = layers.at(row);
                if (layer->isVisible()) {
                    painter.save();
                    layer->draw(&painter);
                    painter.restore();
                }
            }
        } else if (!layers.isEmpty()) {
            painter.drawImage(0, 0, m_canvas.compose());
        }
        if (maskHasUnselected(m_canvas.selection()->maskRef()))
            m_canvas.selection()->draw(&painter);
    }
    requestRepaint();
}

void QImageRender::canvasPosChanged()
{
    updateRects(false);
    requestUpdate();
}

void QImageRender::canvasSizeChanged()
{
    const QSize size = m_canvas.size();
    m_origin = QPoint(size.width() / 2, size.height() / 2);
    updateRects(false);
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
                for (int r = 0; r <= size.height() / 8; ++r)
                    for (int c = 0; c <= size.width() / 8; ++c)
                        if ((c + r) % 2 == 0)
                            painter.fillRect(8 * c, 8 * r, 8, 8, grey);
                painter.end();
                m_composed = QImage(size, QImage::Format_RGB32);
                if (!m_composed.isNull())
                    m_checkerboard = board;
            }
        }
    }
    if (!m_composed.isNull())
        layerChanged();
    else
        requestUpdate();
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
        painter.save();
        painter.setClipRect(target, Qt::IntersectClip);
        // Only the source pixels under the exposed part are scaled, so a
        // repaint at a high zoom costs the size of the view, not of the picture.
        const QRect visible = target.intersected(part).intersected(painter.clipBoundingRect().toAlignedRect());
        if (!visible.isEmpty()) {
            const int x0 = qMax(0, floorDiv((visible.left() - target.left()) / scale));
            const int y0 = qMax(0, floorDiv((visible.top() - target.top()) / scale));
            const int x1 = qMin(m_composed.width() - 1, floorDiv((visible.right() - target.left()) / scale));
            const int y1 = qMin(m_composed.height() - 1, floorDiv((visible.bottom() - target.top()) / scale));
            if (x1 >= x0 && y1 >= y0) {
                const QRectF source(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
                const QRectF dest(target.left() + x0 * scale, target.top() + y0 * scale, source.width() * scale,
                                  source.height() * scale);
                painter.drawImage(dest, m_composed, source);
            }
        }
        painter.restore();
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target.adjusted(-1, -1, 0, 0));
    if (m_currentTool)
        m_currentTool->paint(&painter, toolAt, scale);
    painter.restore();
}

void QImageRender::paint(QPainter &painter, QPaintEvent *event)
{
    painter.fillRect(event->rect(), m_background);
    if (m_canvas.layers()->count() == 0)
        return;
    painter.setClipRect(event->rect());
    const int h = height();
    if (m_splitView) {
        const QRect part(0, 0, m_viewWidth, h);
        paintPart(painter, part, m_plainRect, 1.0, m_plainRect.topLeft() + m_cursorPos);
    }
    if (m_editView) {
        const int k = m_splitView ? m_viewWidth : 0;
        const QRect part(k, 0, m_viewWidth, h);
        const QRect target = m_zoomedRect.translated(k, 0);
        const double z = m_canvas.zoom();
        const QPoint at = target.topLeft() + QPoint(qRound(m_cursorPos.x() * z), qRound(m_cursorPos.y() * z));
        paintPart(painter, part, target, z, at);
    }
}

void QImageRender::resize()
{
    QLinearGradient gradient(0, 0, 0, qMax(1, height()));
    gradient.setColorAt(0.0, m_backgroundTop);
    gradient.setColorAt(1.0, m_backgroundBottom);
    m_background = QBrush(gradient);
    m_viewWidth = m_splitView ? width() / 2 : width();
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
    m_cursorPos = mapToCanvas(pos, inZoomedPart(pos));
    if (!m_currentTool)
        return;
    QWidget *w = widget();
    QCursor cursor = w ? w->cursor() : QCursor();
    QImageToolEvent record;
    record.modifiers = int(event->modifiers());
    record.button = int(event->button());
    record.pos = pos;
    record.imagePos = mapToCanvas(pos, m_pressInEditView);
    QImageTool *target = m_ctrlMove && tool(0) ? tool(0) : m_currentTool;
    target->mouseMove(record, cursor);
    if (w)
        w->setCursor(cursor);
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
    const double steps = event->angleDelta().y() / 120.0;
    const double zoom = m_canvas.zoom();
    const double requested = steps >= 0.0 ? zoom * (steps + 1.0) : zoom / (1.0 - steps);
    if (std::isfinite(requested) && requested > 0.0)
        m_canvas.setZoom(requested);
    requestRepaint();
}
