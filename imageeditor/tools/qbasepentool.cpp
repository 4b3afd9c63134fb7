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
    paintAt(p, painter);
    m_lastPos = p;
    emit layerChanged();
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

void QBasePenTool::paint(QPainter *painter, QPoint at, double zoom)
{
    // One pixel around the pen's footprint.
    const int side = qRound(m_slider->value() * zoom + 2.0);
    painter->save();
    beginOverlay(painter);
    paintOutline(painter, QRect(at - QPoint(1, 1), QSize(side, side)));
    painter->restore();
}
