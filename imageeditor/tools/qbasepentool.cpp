/*
 * Turns mouse input into square-pen strokes on the visible layer. A press prepares the stroke and
 * paints its first point, and each move while pressed paints on from there. stroke() hands the
 * painting to the subclass through paintAt, which can use the point and line helpers here, and
 * then announces the changed area. The last point and the picture taken at the press carry the
 * state from one step to the next.
 */
#include "tools/qbasepentool.h"

#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "painting/qimagepainter.h"

#include <QCursor>
#include <QPainter>
#include <QSlider>

QBasePenTool::QBasePenTool(QImageCanvas *canvas, bool recordOnPress, QObject *parent)
    : QImageTool(canvas, parent), m_slider(new QSlider(Qt::Vertical)), m_recordOnPress(recordOnPress)
{
    m_slider->setRange(MinPenSize, MaxPenSize);
    m_slider->setValue(MinPenSize);
    m_slider->setFixedHeight(120);
    setOptions(m_slider);
}

int QBasePenTool::penSize() const
{
    return m_slider->value();
}

// At either limit the key is reported as not handled, as with "+" at 24.
bool QBasePenTool::keyPress(int, int key)
{
    if (key == Qt::Key_Plus) {
        if (m_slider->value() >= MaxPenSize)
            return false;
        m_slider->setValue(m_slider->value() + 1);
        return true;
    }
    if (key == Qt::Key_Minus) {
        if (m_slider->value() <= MinPenSize)
            return false;
        m_slider->setValue(m_slider->value() - 1);
        return true;
    }
    return false;
}

void QBasePenTool::mousePress(const QImageToolEvent &event, QCursor &cursor)
{
    QImageTool::mousePress(event, cursor);
    QImageLayer *layer = visibleLayer();
    // The undo step and the starting picture must both be taken before the first stroke alters the
    // layer.
    if (m_recordOnPress && layer)
        m_canvas->pushLayerEdit(layer);
    m_strokeStart = layer ? layer->image() : QImage();
    m_leftButton = event.button == Qt::LeftButton;
    m_shiftHeld = (event.modifiers & Qt::ShiftModifier) != 0;
    if (layer)
        stroke(event.imagePos);
}

void QBasePenTool::mouseMove(const QImageToolEvent &event, QCursor &cursor)
{
    if (m_pressed && visibleLayer())
        stroke(event.imagePos);
    cursor = QCursor(Qt::BlankCursor);
}

void QBasePenTool::mouseRelease(const QImageToolEvent &event, QCursor &cursor)
{
    QImageTool::mouseRelease(event, cursor);
    m_strokeStart = QImage();
}

void QBasePenTool::stroke(QPoint p)
{
    QImagePainter *painter = m_canvas->painter();
    if (!painter)
        return;
    painter->setPenSize(m_slider->value());
    // A stamp's square has its top-left corner at the point. A Shift-press
    // draws from where the last stroke ended, which this tool does not keep.
    const QPoint from = m_lastPos;
    const bool known = !(m_shiftHeld && p == from);
    paintAt(p, painter);
    // Moved on only after paintAt, which needs the old point to draw its line.
    m_lastPos = p;
    if (known) {
        // For size 3 from (10, 10) to (14, 8) the area runs from (10, 8) to (16, 12), both corners
        // included.
        const int reach = penSize() - 1;
        m_changedArea = QRect(QPoint(qMin(from.x(), p.x()), qMin(from.y(), p.y())),
                              QPoint(qMax(from.x(), p.x()) + reach, qMax(from.y(), p.y()) + reach));
    }
    emit layerChanged();
    // The area holds only during the emit; an empty one means the extent is not known.
    m_changedArea = QRect();
}

void QBasePenTool::pointOrLine(QPoint p, QImagePainter *painter) const
{
    if (p == m_lastPos)
        painter->drawPoint(p);
    else
        painter->drawLine(m_lastPos, p);
}

void QBasePenTool::remapPointOrLine(QPoint p, QImagePainter *painter) const
{
    painter->setRemapSource(&m_strokeStart);
    pointOrLine(p, painter);
    painter->setRemapSource(nullptr);
}

QRect QBasePenTool::overlayRect(QPoint at, double zoom) const
{
    // Size 4 at zoom 2 gives 10: 8 for the pen and 1 on each side.
    const int side = qRound(m_slider->value() * zoom + 2.0);
    return QRect(at - QPoint(1, 1), QSize(side, side));
}

void QBasePenTool::paint(QPainter *painter, QPoint at, double zoom)
{
    // One pixel around the pen's footprint.
    const int side = qRound(m_slider->value() * zoom + 2.0);
    painter->save();
    beginOverlay(painter);
    paintOutline(painter, QRect(at - QPoint(1, 1), QSize(side, side)));
    painter->restore();
}
