// Pointer and keys of the sprite canvas: the hit test, cursors, drags of the
// view, the sprite, the crosses, the guide lines and the boxes, colour
// picking, the wheel.

#include "canvas/qsprrender.h"

#include "canvas/canvasmath.h"
#include "enginetext/qanimationframe.h"
#include "sprites/qsprites.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Offsets from HitHandle of the handles in the middle of a box side. The other four, 0, 2, 5 and
// 7, are the corners. A drag freezes x for 1 and 6, and y for 3 and 4.
enum { TopCentre = 1, RightCentre = 3, LeftCentre = 4, BottomCentre = 6 };

} // namespace

// The first test that matches wins, so the order of the tests has to follow the drawing order in
// paint(): what is drawn on top is asked first. HitCanvas serves both for an empty spot and for
// places where a drag should pan.
int QSprRender::hitTest(QPoint p)
{
    if (m_locked)
        return HitCanvas;
    const int w = width(), h = height();
    // The ruler strips, 30 pixels along the left and top edges, count as canvas whether or not the
    // rulers are shown.
    if ((p.x() >= 0 && p.x() <= 29 && p.y() >= 0 && p.y() <= h - 1)
        || (p.y() >= 0 && p.y() <= 29 && p.x() >= 0 && p.x() <= w - 1))
        return HitCanvas;
    const float f = factor();
    const int k = integerZoom(f);
    const int gx = roundHalfUp(double(float(guidePoint.x()) * f));
    const int gy = roundHalfUp(double(float(guidePoint.y()) * f));
    // The band reaches one pixel beyond the k pixels of the line on both sides, so that a thin
    // line can be grabbed. With the line at 140 and k = 4, x from 139 to 144 hits.
    const bool inVertical = axis.x() + gx - 1 <= p.x() && p.x() < axis.x() + gx + k + 1;
    const bool inHorizontal = axis.y() + gy - 1 <= p.y() && p.y() < axis.y() + gy + k + 1;
    // Guides drawn last lie over everything but the rulers and are asked first; otherwise they
    // come after the sprite. Where the two lines cross, the vertical one wins.
    if (!m_spriteOverGuides && m_showGuideLines) {
        if (inVertical)
            return HitVerticalGuide;
        if (inHorizontal)
            return HitHorizontalGuide;
    }
    // While boxes are being added, nothing below may catch the pointer, which keeps the cross
    // cursor over existing boxes and the sprite.
    if (m_mode == 1 && m_addMode)
        return HitCanvas;
    const bool boxes = m_mode == 1 && !m_boxes.empty();
    if (m_clsnOverAxis && boxes) {
        const int hit = hitTestClsn(p);
        if (hit >= 0)
            return hit;
    }
    if (m_showExtraCross && m_extraCrossRect.contains(p))
        return HitExtraCross;
    if (m_showAnimCross && m_mode == 1 && m_animCrossRect.contains(p))
        return HitAnimCross;
    // The sprite cross shields the sprite: a drag there pans.
    if (m_showSpriteCross && m_spriteCrossRect.contains(p))
        return HitCanvas;
    if (!m_clsnOverAxis && boxes) {
        const int hit = hitTestClsn(p);
        if (hit >= 0)
            return hit;
    }
    // The whole rectangle counts, transparent pixels included.
    if (m_spriteRect.contains(p))
        return HitSprite;
    if (m_spriteOverGuides && m_showGuideLines) {
        if (inVertical)
            return HitVerticalGuide;
        if (inHorizontal)
            return HitHorizontalGuide;
    }
    return HitCanvas;
}

// During a drag the caller passes the kind found at the press, so the cursor stays the same when
// the pointer leaves its target.
void QSprRender::updateCursor(int kind)
{
    QWidget *w = widget();
    if (!w)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (kind) {
    case HitCanvas:
        shape = (m_mode == 1 && m_addMode) ? Qt::CrossCursor
                                            : (m_mouseDown ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        break;
    case HitSprite:
        shape = m_pickColor ? Qt::CrossCursor : Qt::SizeAllCursor;
        break;
    case HitAnimCross:
    case HitExtraCross:
    case HitBox:
        shape = Qt::SizeAllCursor;
        break;
    case HitHorizontalGuide:
    case HitHandle + TopCentre:
    case HitHandle + BottomCentre:
        shape = Qt::SizeVerCursor;
        break;
    case HitVerticalGuide:
    case HitHandle + RightCentre:
    case HitHandle + LeftCentre:
        shape = Qt::SizeHorCursor;
        break;
    case HitHandle + 0:
    case HitHandle + 7:
        shape = Qt::SizeFDiagCursor;
        break;
    case HitHandle + 2:
    case HitHandle + 5:
        shape = Qt::SizeBDiagCursor;
        break;
    default:
        break;
    }
    w->setCursor(shape);
}

void QSprRender::pickColorAt(QPoint p)
{
    if (m_spriteImage.format() != QImage::Format_Indexed8)
        return;
    // The sprite pixel holding the point: an enlarged pixel maps to itself
    // over its whole extent.
    const double f = factor();
    // Floor instead of a plain cast: at f = 4 a point 2 pixels left of the sprite gives -0.5,
    // which floor turns into -1 and the range check rejects. A cast would give column 0.
    const QPoint q(int(std::floor((p.x() - m_spriteRect.left()) / f)),
                   int(std::floor((p.y() - m_spriteRect.top()) / f)));
    if (q.x() >= 0 && q.y() >= 0 && q.x() < m_spriteImage.width() && q.y() < m_spriteImage.height())
        emit colorCaptured(m_spriteImage.pixelIndex(q));
}

// Decides what the coming drag acts on and keeps it in m_pressKind, which mouseMove and
// mouseRelease read instead of testing again.
void QSprRender::mousePress(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        // Another button pressed during a left drag must not change what is being dragged.
        if (!m_mouseDown)
            m_pressKind = hitTest(p);
        return;
    }
    if (QWidget *w = widget())
        w->setFocus(Qt::OtherFocusReason);
    m_mouseDown = true;
    m_moved = false;
    m_lastPos = p;
    m_boxShift = QPoint();

    if (m_mode == 1 && m_addMode) {
        for (ClsnEntry &e : m_boxes)
            e.selected = false;
        const int s = integerZoom(factor());
        // Snaps down to a multiple of s: with s = 4, x = 103 becomes 100. s must not be zero here.
        const QPoint snapped(p.x() - p.x() % s, p.y() - p.y() % s);
        m_dragBounds = QRect(snapped, snapped + QPoint(1, 1));
        ClsnEntry e;
        e.rect = e.startRect = QRect(snapped, QSize(1, 1));
        e.selected = true;
        m_boxes.push_back(e);
        m_currentBox = int(m_boxes.size()) - 1;
        m_hasSelection = true;
        // The new box is dragged by its bottom right corner like a resize. Its entry has no box
        // object yet, which is how mouseRelease recognises it.
        m_pressKind = HitHandle + 7;
        return;
    }

    // Ctrl turns a press on anything into a pan.
    m_pressKind = (event->modifiers() & Qt::ControlModifier) ? int(HitCanvas) : hitTest(p);
    // Boxes and handles return before deselectAllClsn(), so the selection survives a press on
    // them; a press elsewhere clears it.
    if (m_pressKind == HitBox) {
        selectClsn(m_currentBox, event->modifiers() & Qt::ShiftModifier);
        return;
    }
    if (m_pressKind >= HitHandle) {
        startHandleDrag();
        return;
    }
    deselectAllClsn();
    if (m_pressKind == HitSprite && m_pickColor)
        pickColorAt(p);
    // The drag adds up in m_dragValue from the stored offset. The frame or sprite itself is
    // written only on release.
    if (m_pressKind == HitSprite)
        m_dragValue = m_frame ? m_frame->offset() : (m_sprite ? m_sprite->offset() : QPoint());
    else if (m_pressKind == HitAnimCross && m_frame)
        m_dragValue = m_frame->offset();
}

void QSprRender::mouseMove(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    const int kind = m_mouseDown ? m_pressKind : hitTest(p);
    // Ctrl must be the only modifier here, while the press accepts it together with others.
    if (event->modifiers() == Qt::ControlModifier) {
        if (QWidget *w = widget())
            w->setCursor(Qt::OpenHandCursor);
    } else {
        updateCursor(kind);
    }
    // The position is relative to the axis in widget pixels, not divided by the zoom, and is sent
    // without a button held too.
    emit cursorChanged(p - axis);
    if (!m_mouseDown)
        return;
    // Returns before m_moved is set, so picking colours along a drag never changes the offset on
    // release.
    if (m_pickColor && m_pressKind != HitCanvas) {
        pickColorAt(p);
        return;
    }

    const float f = factor();
    int dx, dy;
    if (f > 1 && m_pressKind != HitCanvas) {
        const bool noX = m_pressKind == HitHorizontalGuide || m_pressKind == HitHandle + TopCentre
                         || m_pressKind == HitHandle + BottomCentre;
        const bool noY = m_pressKind == HitVerticalGuide || m_pressKind == HitHandle + RightCentre
                         || m_pressKind == HitHandle + LeftCentre;
        // The cast cuts toward zero. At f = 4 a move of 7 pixels gives dx = 1 and m_lastPos
        // advances by 4; the other 3 count in the next move.
        dx = noX ? 0 : int(float(p.x() - m_lastPos.x()) / f);
        dy = noY ? 0 : int(float(p.y() - m_lastPos.y()) / f);
        // Whole sprite pixels: the remainder waits for the next move. The
        // handles keep measuring from the press.
        if (m_pressKind >= HitSprite && m_pressKind <= HitBox) {
            m_lastPos.setX(int(float(dx) * f + float(m_lastPos.x())));
            m_lastPos.setY(int(float(dy) * f + float(m_lastPos.y())));
        }
    } else {
        // Panning works in widget pixels at any zoom, since the axis is kept in them. Below a zoom
        // of 1 other drags are converted: at f = 0.5, 3 pixels become 6 sprite pixels.
        dx = p.x() - m_lastPos.x();
        dy = p.y() - m_lastPos.y();
        if (m_pressKind <= HitBox)
            m_lastPos = p;
        if (f < 1 && m_pressKind != HitCanvas) {
            dx = roundHalfUp(dx / double(f));
            dy = roundHalfUp(dy / double(f));
        }
    }
    const QPoint delta(dx, dy);
    // A movement too small for one whole step leaves m_moved false, so the release stores nothing.
    if (delta.isNull())
        return;
    m_moved = true;
    // The whole step back in widget pixels, for the rectangles on screen: dx = 1 at f = 4 moves
    // them by 4.
    const QPoint scaled(roundHalfUp(dx * double(f)), roundHalfUp(dy * double(f)));
    switch (m_pressKind) {
    case HitCanvas:
        axis += delta;
        layout();
        requestRepaint();
        break;
    case HitSprite:
    case HitAnimCross:
        if (m_pressKind == HitSprite && m_mode == 0)
            m_dragValue = clampedSum(m_dragValue, -delta);
        else
            m_dragValue = clampedSum(m_dragValue, delta);
        // paintSprite() draws a frame from -m_drawAxis and a plain sprite into m_spriteRect, so
        // both have to follow the drag. m_drawAxis takes the opposite sign because it is
        // subtracted there.
        m_drawAxis = clampedSum(m_drawAxis, -delta);
        m_spriteRect.translate(scaled);
        m_animCrossRect.translate(scaled);
        emit axisChanged(m_dragValue);
        requestRepaint();
        break;
    case HitExtraCross:
        extraAxis += delta;
        m_extraCrossRect.translate(scaled);
        emit extraAxisChanged();
        requestRepaint();
        break;
    case HitHorizontalGuide:
        // Stored in unscaled units; paintGuides() multiplies by the zoom.
        guidePoint.ry() += dy;
        requestRepaint();
        break;
    case HitVerticalGuide:
        guidePoint.rx() += dx;
        requestRepaint();
        break;
    default:
        // Boxes move by the delta from the last step, handles resize by the
        // delta from the press.
        if (m_pressKind == HitBox)
            m_boxShift += delta;
        // m_boxShift sums unscaled steps since the press, which set it to zero, while the entries
        // on screen are changed in widget pixels.
        transformSelectedClsn(m_pressKind, scaled);
        requestRepaint();
        break;
    }
}

void QSprRender::mouseRelease(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Ends add mode; a left drag in progress goes on.
        m_addMode = false;
        // Sent on every right release, also when add mode was not on.
        emit clsnModeExit();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_pressKind == HitCanvas)
        if (QWidget *w = widget())
            w->setCursor(Qt::OpenHandCursor);
    m_mouseDown = false;
    // Tested before m_moved, so a click without a drag also finishes the new box.
    if (m_boxes.size() && !m_boxes.back().box && m_pressKind == HitHandle + 7) {
        finishNewClsn();
    } else if ((m_pressKind == HitSprite || m_pressKind == HitAnimCross) && m_moved) {
        if (m_frame)
            m_frame->setOffset(m_dragValue);
        else if (m_mode == 0 && m_sprite && m_sprite->offset() != m_dragValue)
            m_sprite->setOffset(m_dragValue);
        layout();
        requestUpdate();
    } else if (m_pressKind >= HitBox && m_moved) {
        commitClsnDrag();
        requestUpdate();
    }
    m_moved = false;
}

void QSprRender::keyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control) {
        if (QWidget *w = widget())
            w->setCursor(Qt::OpenHandCursor);
        return;
    }
    // Arrow keys on the keypad, and on macOS all arrow keys, carry KeypadModifier, so it must be
    // let through.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return;
    switch (event->key()) {
    case Qt::Key_Delete:
        deleteSelectedClsn();
        break;
    case Qt::Key_Left:
        moveSelectedClsn(QPoint(-1, 0));
        break;
    case Qt::Key_Up:
        moveSelectedClsn(QPoint(0, -1));
        break;
    case Qt::Key_Right:
        moveSelectedClsn(QPoint(1, 0));
        break;
    case Qt::Key_Down:
        moveSelectedClsn(QPoint(0, 1));
        break;
    default:
        break;
    }
}

void QSprRender::keyRelease(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Control)
        return;
    // A key event has no pointer position, so it is taken from the global cursor.
    if (QWidget *w = widget())
        updateCursor(hitTest(w->mapFromGlobal(QCursor::pos())));
}

void QSprRender::wheel(QWheelEvent *event)
{
    // One notch of a usual wheel is 120. The division drops the rest: 240 gives 2 steps, 100 gives
    // none.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    // Signed, so that going below zero can be caught: step 1 with -3 gives -2, then 0. Upward,
    // step 8 with +2 stops at 9, and step 12 with +1 stays at 12.
    int next = int(m_zoomStep) + steps;
    // The wheel stops at step 9; steps above it, reached with the zoom
    // actions, are kept rather than jumped back from.
    if (steps > 0)
        next = qMin(next, qMax(int(m_zoomStep), 9));
    next = qMax(next, 0);
    setZoomStep(uint(next));
    layout();
    requestUpdate();
}

void QSprRender::resize()
{
    rebuildGradient();
    layout();
}
