/*
 * Paints selection strokes with a two-colour painter into a private mask, then hands the whole
 * mask to the canvas after each stroke point. The cache key of the canvas's mask tells a press
 * whether the private copy is still current.
 */
#include "tools/qpenseltool.h"

#include "document/qimagecanvas.h"
#include "painting/qimagepainter.h"
#include "painting/qmonopalette.h"

#include <QSlider>

QPenSelTool::QPenSelTool(QImageCanvas *canvas, QObject *parent)
    : QBasePenTool(canvas, false, parent), m_monoPalette(std::make_unique<QMonoPalette>())
{
    m_maskPainter = QImageCanvas::createPainter(canvas, 0, m_monoPalette.get());
    // The painter is bound to the member itself, so takeMask() can assign a new mask to it without
    // binding again.
    m_maskPainter->setImage(&m_ownMask);
}

QPenSelTool::~QPenSelTool() = default;

void QPenSelTool::takeMask()
{
    m_ownMask = m_canvas->selection()->mask();
    m_seenMask = m_canvas->selection()->maskRef().cacheKey();
}

void QPenSelTool::activate()
{
    takeMask();
}

void QPenSelTool::refresh()
{
    takeMask();
}

void QPenSelTool::deactivate()
{
    m_canvas->selection()->setActive(true);
}

void QPenSelTool::mousePress(const QImageToolEvent &event, QCursor &cursor)
{
    // A selection command, an undone resize or another tool may have set a
    // new mask since this tool last set it.
    if (m_canvas->selection()->maskRef().cacheKey() != m_seenMask)
        takeMask();
    const bool right = event.button == Qt::RightButton;
    m_canvas->selection()->setActive(right);
    m_maskPainter->setColor(right ? m_monoPalette->background() : m_monoPalette->foreground());
    QBasePenTool::mousePress(event, cursor);
}

void QPenSelTool::stroke(QPoint p)
{
    m_maskPainter->setPenSize(m_slider->value());
    paintAt(p, m_maskPainter.get());
    // Moved on only after painting, so paintAt() still finds the previous point in m_lastPos.
    m_lastPos = p;
    m_canvas->selection()->setMask(m_ownMask);
    // Read back after setMask(), so that the next press does not mistake this tool's own mask for
    // a foreign one.
    m_seenMask = m_canvas->selection()->maskRef().cacheKey();
    emit layerChanged();
}

void QPenSelTool::paintAt(QPoint p, QImagePainter *painter)
{
    pointOrLine(p, painter);
}
