#include "spritesheet/qsprsheetrender.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

const float zoomTable[10] = {0.25f, 0.5f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f};

// Halves away from zero, as the outlines and the hit test agree on.
int roundAway(double v)
{
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

} // namespace

QSprSheetRender::~QSprSheetRender() = default;

double QSprSheetRender::zoom() const
{
    return zoomTable[m_zoomStep];
}

void QSprSheetRender::setImage(const QImage &image)
{
    m_image = image;
    // The painter reads an indexed picture's colours by index without a
    // bound: a picture with fewer than 256 (a PCX cut before its palette has
    // none) is given the rest, grey levels when it has none at all.
    if (m_image.format() == QImage::Format_Indexed8 && m_image.colorCount() < 256) {
        QVector<QRgb> table = m_image.colorTable();
        const bool none = table.isEmpty();
        for (int i = int(table.size()); i < 256; ++i)
            table.append(none ? qRgb(i, i, i) : qRgb(0, 0, 0));
        m_image.setColorTable(table);
    }
    requestUpdate();
}

void QSprSheetRender::setRegions(const QList<QRect> &regions)
{
    m_regions = regions;
    m_selected = -1;
    m_hovered = -1;
    updateHandles();
    emit regionsChanged();
    requestUpdate();
}

void QSprSheetRender::zoomIn()
{
    if (m_zoomStep < 9)
        ++m_zoomStep;
    requestUpdate();
}

void QSprSheetRender::zoomOut()
{
    const int w = m_image.width();
    const int h = m_image.height();
    if (m_zoomStep == 1 && (w < 4 || h < 4))
        return;
    if (m_zoomStep == 2 && (w < 2 || h < 2))
        return;
    if (m_zoomStep > 0)
        --m_zoomStep;
    requestUpdate();
}

void QSprSheetRender::setSelected(int region)
{
    m_selected = region >= 0 && region < m_regions.size() ? region : -1;
    updateHandles();
    emit regionsChanged();
    requestUpdate();
}

void QSprSheetRender::removeSelected()
{
    if (m_selected < 0)
        return;
    m_regions.removeAt(m_selected);
    m_selected = -1;
    m_hovered = -1;
    updateHandles();
    emit regionsChanged();
    requestUpdate();
}

void QSprSheetRender::setCreationMode(bool on)
{
    m_creationMode = on;
    if (on)
        setSelected(-1);
    setCursorFor(0);
}

void QSprSheetRender::updateHandles()
{
    if (m_selected < 0) {
        for (QPoint &h : m_handles)
            h = QPoint();
        return;
    }
    const QRect r = m_regions.at(m_selected);
    // The handles sit on the outline's outer edge: one past the last pixel.
    const int left = r.left();
    const int top = r.top();
    const int right = r.right() + 1;
    const int bottom = r.bottom() + 1;
    const int cx = (left + right) / 2;
    const int cy = (top + bottom) / 2;
    m_handles[0] = QPoint(left, top);
    m_handles[1] = QPoint(cx, top);
    m_handles[2] = QPoint(right, top);
    m_handles[3] = QPoint(left, cy);
    m_handles[4] = QPoint(right, cy);
    m_handles[5] = QPoint(left, bottom);
    m_handles[6] = QPoint(cx, bottom);
    m_handles[7] = QPoint(right, bottom);
}

QRect QSprSheetRender::screenRect(const QRect &r) const
{
    const double z = zoom();
    return QRect(roundAway(r.left() * z) + m_offset.x(), roundAway(r.top() * z) + m_offset.y(),
                 roundAway((r.right() - r.left() + 1) * z), roundAway((r.bottom() - r.top() + 1) * z));
}

QPoint QSprSheetRender::imagePoint(QPoint position) const
{
    const double z = zoom();
    return QPoint(int(std::floor((position.x() - m_offset.x()) / z)),
                  int(std::floor((position.y() - m_offset.y()) / z)));
}

int QSprSheetRender::hitTest(QPoint position)
{
    if (m_creationMode)
        return 0;
    const double z = zoom();
    if (m_selected >= 0) {
        for (int i = 0; i < 8; ++i) {
            const QRect square(int(m_handles[i].x() * z + m_offset.x() - 4),
                               int(m_handles[i].y() * z + m_offset.y() - 4), 8, 8);
            if (square.contains(position))
                return i + 2;
        }
    }
    for (int i = 0; i < m_regions.size(); ++i) {
        if (screenRect(m_regions.at(i)).contains(position)) {
            m_hovered = i;
            return 1;
        }
    }
    return 0;
}

void QSprSheetRender::setCursorFor(int code)
{
    QWidget *w = widget();
    if (!w)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (code) {
    case 0:
        shape = m_creationMode ? Qt::CrossCursor : (m_pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        break;
    case 1: shape = Qt::SizeAllCursor; break;
    case 2:
    case 9: shape = Qt::SizeFDiagCursor; break;
    case 3:
    case 8: shape = Qt::SizeVerCursor; break;
    case 4:
    case 7: shape = Qt::SizeBDiagCursor; break;
    case 5:
    case 6: shape = Qt::SizeHorCursor; break;
    default: break;
    }
    w->setCursor(shape);
}

void QSprSheetRender::keyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        removeSelected();
}

void QSprSheetRender::mousePress(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        if (!m_pressed)
            m_mode = hitTest(pos);
        return;
    }
    if (QWidget *w = widget())
        w->setFocus();
    m_pressed = true;
    m_moved = false;
    m_lastPos = pos;
    m_mode = (event->modifiers() & Qt::ControlModifier) ? 0 : hitTest(pos);
    m_dragStart = imagePoint(pos);
    if (m_creationMode && !(event->modifiers() & Qt::ControlModifier)) {
        // A new region grows from the pressed pixel; code 9 drags its
        // bottom-right corner.
        const QRect bounds = m_image.rect();
        const QPoint p(qBound(0, m_dragStart.x(), qMax(0, bounds.width() - 1)),
                       qBound(0, m_dragStart.y(), qMax(0, bounds.height() - 1)));
        if (m_image.isNull())
            return;
        m_regions.append(QRect(p, p));
        m_selected = int(m_regions.size() - 1);
        m_dragRect = m_regions.last();
        m_mode = 9;
        updateHandles();
        requestUpdate();
        return;
    }
    if (m_mode == 1 && !(event->modifiers() & Qt::ControlModifier)) {
        m_selected = m_hovered;
        updateHandles();
        emit regionsChanged();
        requestUpdate();
    } else if (m_mode == 0 && !(event->modifiers() & Qt::ControlModifier) && m_selected >= 0) {
        m_selected = -1;
        updateHandles();
        emit regionsChanged();
        requestUpdate();
    }
    if (m_selected >= 0)
        m_dragRect = m_regions.at(m_selected);
}

void QSprSheetRender::mouseRelease(QMouseEvent *)
{
    if (m_pressed && m_creationMode && m_mode == 9 && m_selected >= 0) {
        // A click without a drag draws nothing worth keeping: one pixel.
        if (m_regions.at(m_selected).width() < 2 && m_regions.at(m_selected).height() < 2) {
            m_regions.removeAt(m_selected);
            m_selected = -1;
            updateHandles();
        }
        m_creationMode = false;
        m_pressed = false;
        m_moved = false;
        emit regionsChanged();
        emit creationModeExit();
        setCursorFor(0);
        requestUpdate();
        return;
    }
    if (m_mode == 0)
        setCursorFor(0);
    m_pressed = false;
    m_moved = false;
}

void QSprSheetRender::mouseMove(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int code = m_pressed ? m_mode : hitTest(pos);
    setCursorFor(code);
    if (!m_pressed)
        return;
    if (code == 0) {
        const QPoint delta = pos - m_lastPos;
        if (delta.isNull())
            return;
        m_lastPos = pos;
        m_moved = true;
        m_offset += delta;
        requestRepaint();
        return;
    }
    if (m_selected < 0)
        return;
    // Regions follow the pointer in whole image pixels from where the drag
    // began, so no rounding piles up over a long drag.
    const QPoint d = imagePoint(pos) - m_dragStart;
    QRect r = m_dragRect;
    const int handle = code - 2;
    if (code == 1) {
        r.translate(d);
        const QRect bounds = m_image.rect();
        r.moveLeft(qBound(0, r.left(), qMax(0, bounds.width() - r.width())));
        r.moveTop(qBound(0, r.top(), qMax(0, bounds.height() - r.height())));
    } else {
        int left = r.left();
        int top = r.top();
        int right = r.right();
        int bottom = r.bottom();
        if (handle == 0 || handle == 3 || handle == 5)
            left += d.x();
        if (handle == 2 || handle == 4 || handle == 7)
            right += d.x();
        if (handle <= 2)
            top += d.y();
        if (handle >= 5)
            bottom += d.y();
        r = QRect(QPoint(qMin(left, right), qMin(top, bottom)), QPoint(qMax(left, right), qMax(top, bottom)));
        r &= m_image.rect();
        if (r.isEmpty())
            return;
    }
    if (r == m_regions.at(m_selected))
        return;
    m_moved = true;
    m_regions[m_selected] = r;
    updateHandles();
    requestRepaint();
}

void QSprSheetRender::wheel(QWheelEvent *event)
{
    m_zoomStep = qBound(0, m_zoomStep + event->angleDelta().y() / 120, 9);
    requestUpdate();
}

void QSprSheetRender::paint(QPainter &painter, QPaintEvent *)
{
    painter.fillRect(QRect(0, 0, width(), height()), QColor(0xa0, 0xa0, 0xa4));
    const double z = zoom();
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(m_offset, QSize(roundAway(m_image.width() * z), roundAway(m_image.height() * z))),
                          m_image);
    }
    painter.setPen(Qt::NoPen);
    if (m_selected >= 0) {
        painter.setBrush(QBrush(QColor(0, 0, 255), Qt::FDiagPattern));
        painter.drawRect(screenRect(m_regions.at(m_selected)));
    }
    painter.setBrush(QColor(0, 0, 255));
    const int t = qMax(1, int(z));
    for (const QRect &region : std::as_const(m_regions)) {
        const QRect s = screenRect(region);
        const int left = s.left();
        const int top = s.top();
        const int right = left + s.width() - 1;
        const int bottom = top + s.height() - 1;
        painter.drawRect(QRect(QPoint(left, top), QPoint(left + t - 1, bottom)));
        painter.drawRect(QRect(QPoint(left, top), QPoint(right, top + t - 1)));
        painter.drawRect(QRect(QPoint(right - t + 1, top), QPoint(right, bottom)));
        painter.drawRect(QRect(QPoint(left, bottom - t + 1), QPoint(right, bottom)));
    }
    if (m_selected >= 0) {
        QPen pen(Qt::gray, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::white);
        for (const QPoint &h : m_handles) {
            const QPoint c(int(h.x() * z) + m_offset.x(), int(h.y() * z) + m_offset.y());
            painter.drawRect(QRect(c.x() - 4, c.y() - 4, 7, 7));
        }
    }
}
