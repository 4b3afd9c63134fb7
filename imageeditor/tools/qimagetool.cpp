/*
 * Supplies the behaviour the tools share: neutral defaults for the event hooks, press bookkeeping,
 * the lookup of the layer an event may work on, and the strips overlays are built from. A press
 * stores the widget position and the canvas pixel; a release clears only the pressed flag, so both
 * stay readable afterwards. Overlay drawing relies on beginOverlay() having set the painter up
 * first.
 */
#include "tools/qimagetool.h"

#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"

#include <QCursor>
#include <QPainter>
#include <QWidget>

QImageTool::QImageTool(QImageCanvas *canvas, QObject *parent)
    : QObject(parent), m_canvas(canvas), m_options(new QWidget)
{
}

QImageTool::~QImageTool()
{
    // The page may sit in the view's stack of pages, which deletes it when it
    // goes first; the guard then holds null.
    delete m_options.data();
}

QWidget *QImageTool::options() const
{
    return m_options.data();
}

void QImageTool::activate() {}

void QImageTool::deactivate() {}

void QImageTool::setLayer(QImageLayer *) {}

bool QImageTool::keyPress(int, int)
{
    return false;
}

void QImageTool::mousePress(const QImageToolEvent &event, QCursor &)
{
    m_pressed = true;
    m_pressPos = event.pos;
    m_lastPos = event.imagePos;
}

void QImageTool::mouseRelease(const QImageToolEvent &, QCursor &)
{
    m_pressed = false;
}

void QImageTool::mouseMove(const QImageToolEvent &, QCursor &) {}

void QImageTool::paint(QPainter *, QPoint, double) {}

QRect QImageTool::overlayRect(QPoint, double) const
{
    return QRect();
}

bool QImageTool::colorClicked(bool, uchar)
{
    return false;
}

void QImageTool::refresh() {}

QImageLayer *QImageTool::currentLayer() const
{
    if (!m_canvas)
        return nullptr;
    QImageLayer *layer = m_canvas->currentLayer();
    // The pointer is only compared until the list vouches for it.
    if (!layer || m_canvas->layers()->rowOf(layer) < 0)
        return nullptr;
    return layer;
}

QImageLayer *QImageTool::visibleLayer() const
{
    QImageLayer *layer = currentLayer();
    return layer && layer->isVisible() ? layer : nullptr;
}

void QImageTool::setOptions(QWidget *page)
{
    QWidget *old = m_options.data();
    // The new page is stored before the old one goes. An old page that now sits inside the new one
    // is kept as part of it.
    m_options = page;
    if (old && old != page && !page->isAncestorOf(old))
        delete old;
}

void QImageTool::beginOverlay(QPainter *painter)
{
    // Difference with white gives 255 minus each channel: 200 becomes 55, and a second pass would
    // bring back 200.
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
}

void QImageTool::paintCrosshair(QPainter *painter, QPoint centre)
{
    const int cx = centre.x();
    const int cy = centre.y();
    // The arms cover cx - 5 to cx - 1 and cx + 1 to cx + 5, leaving the centre pixel uninverted.
    painter->drawRect(cx - 5, cy, 5, 1);
    painter->drawRect(cx + 1, cy, 5, 1);
    painter->drawRect(cx, cy - 5, 1, 5);
    painter->drawRect(cx, cy + 1, 1, 5);
}

void QImageTool::paintOutline(QPainter *painter, const QRect &rect)
{
    const int w = rect.width();
    const int h = rect.height();
    if (w < 1 || h < 1)
        return;
    const int x = rect.x();
    const int y = rect.y();
    // The columns own the corners, so the rows start at x + 1 and are w - 2 wide. A 4 by 3 outline
    // is 3 + 3 + 2 + 2 = 10 pixels, each drawn once.
    painter->drawRect(x, y, 1, h);
    if (w > 1)
        painter->drawRect(x + w - 1, y, 1, h);
    if (w > 2) {
        painter->drawRect(x + 1, y, w - 2, 1);
        if (h > 1)
            painter->drawRect(x + 1, y + h - 1, w - 2, 1);
    }
}
