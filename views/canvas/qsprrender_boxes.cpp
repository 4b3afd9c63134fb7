// The collision boxes of the current frame: the table, its layout, the
// selection and handles, and every edit written back through the AIR text.

#include "canvas/qsprrender.h"

#include "canvas/canvasmath.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

namespace {

// Turns the collision boxes of a frame into widget rectangles, and changes to those rectangles
// back into edits of the animation. loadClsn fills m_boxes with pointers to the parsed boxes,
// layoutClsn derives each rectangle from axis and zoom, and selecting or dragging then works on
// rectangles and handles alone. The edits of selected boxes share one order: gather what is needed
// from m_boxes, apply it in one macro with m_ownEdit set, then reload and lay out again. Box
// pointers are not kept across that reload, so a selection survives it as pairs of kind and index.
enum Handle { TopLeft, TopCentre, TopRight, RightCentre, LeftCentre, BottomLeft, BottomCentre, BottomRight };

// Dragging one of these handles moves the left edge, so the transform has to shift the rectangle
// as well as scale it.
bool leftSide(int h) { return h == TopLeft || h == LeftCentre || h == BottomLeft; }
bool topSide(int h) { return h == TopLeft || h == TopCentre || h == TopRight; }

} // namespace

// Kinds 0 and 1 are Clsn1 and Clsn2, 2 and 3 their defaults. The box being drawn has no
// declaration yet and takes the add mode's kind. A result of -1 must be ruled out before it is
// used as an array index.
int QSprRender::entryKind(const ClsnEntry &e) const
{
    if (!e.box)
        return m_addKind;
    return e.box->declaration ? int(e.box->declaration->kind()) : -1;
}

void QSprRender::setClsnAddMode(bool on, int kind)
{
    m_addMode = on;
    // Bounded because the kind later serves as an index into arrays of four.
    m_addKind = qBound(0, kind, 3);
    deselectAllClsn();
}

void QSprRender::deselectAllClsn()
{
    if (!m_hasSelection)
        return;
    for (ClsnEntry &e : m_boxes)
        e.selected = false;
    m_currentBox = -1;
    m_hasSelection = false;
    requestUpdate();
}

// Rebuilds the table from the current frame, dropping the selection and every old box pointer. The
// new entries have empty rectangles until layoutClsn runs.
void QSprRender::loadClsn()
{
    m_hasSelection = false;
    m_currentBox = -1;
    m_boxes.clear();
    if (!m_frame)
        return;
    // Only the two plain kinds are looped over; kind + 2 is the matching default, used when the
    // frame has no boxes of that kind.
    for (int kind = 0; kind < 2; ++kind) {
        const QCollisionBoxes *declaration = m_frame->declarations[kind];
        if (!declaration || declaration->count() == 0) {
            declaration = nullptr;
            // A default declaration holds for the frames after it that
            // declare no boxes of their own.
            if (m_animation) {
                // Starts at the frame itself, since its own default counts too, and the nearest
                // non-empty default going backwards wins. With defaults at frames 0 and 3, frame 5
                // shows those of frame 3.
                for (int i = m_frame->index(); i >= 0 && !declaration; --i) {
                    const QAnimationFrame *before = m_animation->frameAt(uint(i));
                    const QCollisionBoxes *d = before ? before->declarations[kind + 2] : nullptr;
                    if (d && d->count() > 0)
                        declaration = d;
                }
            }
        }
        if (!declaration)
            continue;
        for (int i = 0; i < declaration->count(); ++i) {
            ClsnEntry e;
            e.box = declaration->at(uint(i));
            if (e.box)
                m_boxes.push_back(e);
        }
    }
}

// Scales a box by the zoom and moves it by the axis: at factor 2 and axis x 250, a box from -10 to
// 9 starts at 230 and is 40 pixels wide.
void QSprRender::layoutClsn()
{
    const float f = factor();
    for (ClsnEntry &e : m_boxes) {
        // The box being drawn exists only as a widget rectangle, so there is nothing to compute it
        // from.
        if (!e.box)
            continue;
        const QRect b = e.box->rect();
        // Corners from a file may span all of int: the size is taken wide.
        const double width = double(qint64(b.right()) - b.left() + 1);
        const double height = double(qint64(b.bottom()) - b.top() + 1);
        e.rect = QRect(truncProduct(float(b.left()) * f + float(axis.x())), truncProduct(float(b.top()) * f + float(axis.y())),
                       truncProduct(float(width * double(f))), truncProduct(float(height * double(f))));
    }
    if (m_hasSelection)
        updateHandles();
}

// Puts the eight handles on the corners and edge centres of the rectangle around the whole
// selection. With nothing selected they would all land on 0, 0, so callers check m_hasSelection
// first.
void QSprRender::updateHandles()
{
    // The bounds start from the first selected rectangle: fixed start values
    // would clip selections far out at high zoom.
    bool first = true;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const ClsnEntry &e : m_boxes) {
        if (!e.selected)
            continue;
        const QRect r = e.rect;
        if (first) {
            minX = r.left();
            minY = r.top();
            maxX = r.right();
            maxY = r.bottom();
            first = false;
            continue;
        }
        minX = qMin(minX, r.left());
        minY = qMin(minY, r.top());
        maxX = qMax(maxX, r.right());
        maxY = qMax(maxY, r.bottom());
    }
    const int midX = minX + (maxX - minX) / 2;
    const int midY = minY + (maxY - minY) / 2;
    m_handles[TopLeft] = QPoint(minX, minY);
    m_handles[TopCentre] = QPoint(midX, minY);
    m_handles[TopRight] = QPoint(maxX, minY);
    m_handles[RightCentre] = QPoint(maxX, midY);
    m_handles[LeftCentre] = QPoint(minX, midY);
    m_handles[BottomLeft] = QPoint(minX, maxY);
    m_handles[BottomCentre] = QPoint(midX, maxY);
    m_handles[BottomRight] = QPoint(maxX, maxY);
}

// Answers HitHandle + i, HitBox or -1. A box hit also stores the box in m_currentBox, so asking
// twice at one point can change the state.
int QSprRender::hitTestClsn(QPoint p)
{
    // Handles come before boxes because they lie on the edges of the selection, where a box would
    // otherwise take the press.
    if (m_hasSelection) {
        for (int i = 0; i < 8; ++i) {
            const QPoint h = m_handles[i];
            // An area of 8 by 8 pixels, from 4 before the handle to 3 after it.
            if (QRect(QPoint(h.x() - 4, h.y() - 4), QPoint(h.x() + 3, h.y() + 3)).contains(p))
                return HitHandle + i;
        }
    }
    int only = -1;
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        const ClsnEntry &e = m_boxes[size_t(i)];
        if (!e.box)
            continue;
        const int kind = entryKind(e);
        if (kind < 0 || !m_showKind[kind] || !e.rect.contains(p))
            continue;
        // Alternates between overlapping boxes on successive hits.
        if (i != m_currentBox) {
            m_currentBox = i;
            return HitBox;
        }
        // The current box is only remembered, so that another one under the point gets its turn.
        // With boxes 0 and 1 overlapping and 0 current, the hit goes to 1, and the next one back
        // to 0.
        only = i;
    }
    return only >= 0 ? int(HitBox) : -1;
}

void QSprRender::selectClsn(int i, bool extend)
{
    if (i < 0 || i >= int(m_boxes.size()))
        return;
    m_currentBox = i;
    // Pressing a box that is already selected keeps the others selected, so a group can be dragged
    // by one of its members.
    if (m_hasSelection && !extend && !m_boxes[size_t(i)].selected) {
        for (ClsnEntry &e : m_boxes)
            e.selected = false;
    }
    m_boxes[size_t(i)].selected = true;
    m_hasSelection = true;
    updateHandles();
    requestUpdate();
}

// Records the rectangles and bounds a handle drag scales from. It must run before
// transformSelectedClsn is given a handle, as that computes from these values and not from the
// current rectangles.
void QSprRender::startHandleDrag()
{
    for (ClsnEntry &e : m_boxes) {
        if (e.selected)
            e.startRect = e.rect;
    }
    m_dragBounds = QRect(m_handles[TopLeft], m_handles[BottomRight]);
}

// For HitBox the delta is added to the current rectangles, so it is the step since the last call.
// For a handle it is applied to the start rectangles, so it is the whole distance since the drag
// began, and rounding does not add up.
void QSprRender::transformSelectedClsn(int kind, QPoint delta)
{
    if (kind == HitBox) {
        for (ClsnEntry &e : m_boxes) {
            if (e.selected)
                e.rect.translate(delta);
        }
        for (QPoint &h : m_handles)
            h += delta;
        return;
    }
    const int handle = kind - HitHandle;
    int dx = delta.x();
    int dy = delta.y();
    if (handle == TopCentre || handle == BottomCentre)
        dx = 0;
    // Flipped so that a positive value means growing on every side: pulling a left handle 50
    // pixels to the left gives dx = 50.
    if (leftSide(handle))
        dx = -dx;
    if (handle == RightCentre || handle == LeftCentre)
        dy = 0;
    if (topSide(handle))
        dy = -dy;
    // A selection as thin as a pixel (or thinner at small zooms) would divide
    // by zero: it scales as if it were one pixel wide or high.
    int W = m_dragBounds.right() - m_dragBounds.left();
    int H = m_dragBounds.bottom() - m_dragBounds.top();
    if (W <= 0)
        W = 1;
    if (H <= 0)
        H = 1;
    // With bounds from 100 to 200, pulling the right handle by 50 gives 1.5: a box at 140, 21
    // wide, moves to 160 and becomes 31 wide. Dragging past the opposite edge makes the scale
    // negative, and screenToBox later normalizes the rectangle.
    const double sx = double(dx + W) / W;
    const double sy = double(dy + H) / H;
    for (ClsnEntry &e : m_boxes) {
        if (!e.selected)
            continue;
        const QRect R = e.startRect;
        // Kept on the canvas's range: a drag far past a thin selection
        // scales by a large factor.
        const auto onCanvas = [](double v) { return qBound(-canvasLimit, truncToInt(v), canvasLimit); };
        int left = onCanvas((R.left() - m_dragBounds.left()) * sx + m_dragBounds.left());
        int top = onCanvas((R.top() - m_dragBounds.top()) * sy + m_dragBounds.top());
        // Scaling is done from the left edge; shifting back by the growth holds the right edge in
        // place instead. In the example above a left handle gives 160 - 50 = 110.
        if (leftSide(handle))
            left = onCanvas(double(left) - dx);
        if (topSide(handle))
            top = onCanvas(double(top) - dy);
        const int w = onCanvas((R.right() - R.left() + 1) * sx);
        const int h = onCanvas((R.bottom() - R.top() + 1) * sy);
        e.rect = QRect(left, top, w, h);
    }
    if (!m_addMode)
        updateHandles();
}

// The inverse of layoutClsn: at factor 2 and axis x 250, a rectangle from 230 to 269 gives x = -20
// / 2 = -10, width 40 / 2 = 20 and so a right edge of 9.
QRect QSprRender::screenToBox(QRect r) const
{
    r = r.normalized();
    const double f = factor();
    // A box is at least one sprite pixel: at small zooms a thin box is drawn
    // zero widget pixels wide, and writing that back would turn it inside out.
    const int w = qMax(1, roundHalfUp((r.right() - r.left() + 1) / f));
    const int h = qMax(1, roundHalfUp((r.bottom() - r.top() + 1) / f));
    const int x = roundHalfUp((double(r.left()) - axis.x()) / f);
    const int y = roundHalfUp((double(r.top()) - axis.y()) / f);
    // The far corner is added up in 64 bits and then clamped, since x + w could overflow an int.
    return QRect(QPoint(x, y), QPoint(clampToInt(qint64(x) + w - 1), clampToInt(qint64(y) + h - 1)));
}

QList<QPair<int, int>> QSprRender::selectedKeys() const
{
    QList<QPair<int, int>> keys;
    for (const ClsnEntry &e : m_boxes) {
        if (e.selected && e.box && e.box->declaration)
            keys.append(qMakePair(int(e.box->declaration->kind()), e.box->index()));
    }
    return keys;
}

// Only adds to the selection, so it relies on loadClsn having cleared it. A key with no matching
// box is ignored.
void QSprRender::reselect(const QList<QPair<int, int>> &keys)
{
    for (ClsnEntry &e : m_boxes) {
        if (e.box && e.box->declaration
            && keys.contains(qMakePair(int(e.box->declaration->kind()), e.box->index()))) {
            e.selected = true;
            m_hasSelection = true;
        }
    }
    if (m_hasSelection)
        updateHandles();
}

// Writes the result of a finished drag as one edit. m_pressKind decides the source: a moved box
// takes its old rectangle plus m_boxShift, a resized one is read back from the widget.
void QSprRender::commitClsnDrag()
{
    if (!m_animations)
        return;
    const QList<QPair<int, int>> keys = selectedKeys();
    QList<QPair<QCollisionBox *, QRect>> edits;
    // A moved box keeps its size: read back from the widget, a box drawn at
    // a zoom below 1 would come back with a truncated size.
    for (const ClsnEntry &e : m_boxes) {
        if (!e.selected || !e.box)
            continue;
        edits.append(qMakePair(e.box, m_pressKind == HitBox ? clampedTranslated(e.box->rect(), m_boxShift)
                                                            : screenToBox(e.rect)));
    }
    // The flag spans the whole macro, so that code reacting to the text change can tell it from an
    // outside edit through ownEdit().
    m_ownEdit = true;
    m_animations->beginMacro();
    for (const auto &edit : edits)
        edit.first->setRect(edit.second);
    m_animations->endMacro();
    m_ownEdit = false;
    // The text was re-read: find the boxes again rather than keep pointers.
    loadClsn();
    // Has to follow loadClsn, which clears the selection, while layout comes last to give the
    // reloaded entries their rectangles and handles.
    reselect(keys);
    layout();
}

// Ends the drawing of a box. It is the last entry and has a null box; it is taken off the table
// whether or not it becomes a real one.
void QSprRender::finishNewClsn()
{
    if (m_boxes.empty() || m_boxes.back().box) {
        return;
    }
    const QRect r = m_boxes.back().rect;
    m_boxes.pop_back();
    m_hasSelection = false;
    m_currentBox = -1;
    // A click without a drag, or a rectangle one pixel wide or high, creates nothing.
    if (!m_moved || !m_frame || r.left() == r.right() || r.top() == r.bottom()) {
        requestUpdate();
        return;
    }
    m_frame->insertBox(m_addKind, screenToBox(r));
    loadClsn();
    layout();
    requestUpdate();
}

void QSprRender::moveSelectedClsn(QPoint delta)
{
    if (!m_hasSelection || !m_animations)
        return;
    const QList<QPair<int, int>> keys = selectedKeys();
    QList<QPair<QCollisionBox *, QRect>> edits;
    for (const ClsnEntry &e : m_boxes) {
        if (e.selected && e.box)
            edits.append(qMakePair(e.box, clampedTranslated(e.box->rect(), delta)));
    }
    // One edit of the text for the whole selection, as a drag makes.
    m_ownEdit = true;
    m_animations->beginMacro();
    for (const auto &edit : edits)
        edit.first->setRect(edit.second);
    m_animations->endMacro();
    m_ownEdit = false;
    loadClsn();
    reselect(keys);
    layout();
    requestUpdate();
}

void QSprRender::deleteSelectedClsn()
{
    if (!m_hasSelection || !m_animations)
        return;
    QList<QCollisionBox *> doomed;
    for (const ClsnEntry &e : m_boxes) {
        // Prepending makes the removal run from the last box to the first, so the boxes still to
        // be removed keep their positions.
        if (e.selected && e.box)
            doomed.prepend(e.box);
    }
    m_ownEdit = true;
    m_animations->beginMacro();
    for (QCollisionBox *b : std::as_const(doomed))
        b->remove();
    m_animations->endMacro();
    m_hasSelection = false;
    m_ownEdit = false;
    loadClsn();
    layout();
    requestUpdate();
}

void QSprRender::switchClsnType(bool toDefault)
{
    if (!m_hasSelection || !m_animations)
        return;
    // Everything needed is copied before any removal. The frame is the one that declares the box,
    // which for an inherited default may lie before the current frame, and the new box goes there
    // too.
    struct Retype { QAnimationFrame *frame; int kind; QRect rect; QCollisionBox *box; };
    QList<Retype> todo;
    for (const ClsnEntry &e : m_boxes) {
        if (!e.selected || !e.box || !e.box->declaration)
            continue;
        todo.append({e.box->declaration->frame, int(e.box->declaration->kind()), e.box->rect(), e.box});
    }
    m_ownEdit = true;
    m_animations->beginMacro();
    QList<QPair<int, int>> keys;
    for (const Retype &r : std::as_const(todo)) {
        if (!r.frame)
            continue;
        r.box->remove();
        // Flipping bit 1 swaps plain and default (0 and 2, 1 and 3); flipping bit 0 swaps Clsn1
        // and Clsn2 (0 and 1, 2 and 3).
        const int kind = toDefault ? (r.kind ^ 2) : (r.kind ^ 1);
        if (QCollisionBox *b = r.frame->insertBox(kind, r.rect))
            keys.append(qMakePair(kind, b->index()));
    }
    m_animations->endMacro();
    m_ownEdit = false;
    loadClsn();
    reselect(keys);
    layout();
    requestUpdate();
}

// The header line carries the count, so the box lines are collected per kind first. One selected
// Clsn2 box gives "Clsn2: 1" and then "  Clsn2[0] = -10, -20, 10, 0".
QString QSprRender::selectedClsnText() const
{
    if (!m_hasSelection)
        return QString();
    QString texts[4];
    int counts[4] = {0, 0, 0, 0};
    for (const ClsnEntry &e : m_boxes) {
        if (!e.selected || !e.box || !e.box->declaration)
            continue;
        const int kind = int(e.box->declaration->kind());
        const QRect b = e.box->rect();
        texts[kind] += QStringLiteral("  Clsn%1[%2] = %3, %4, %5, %6\n")
                           .arg((kind & 1) ? 2 : 1)
                           .arg(counts[kind]++)
                           .arg(b.left())
                           .arg(b.top())
                           .arg(b.right())
                           .arg(b.bottom());
    }
    QString out;
    // Defaults are written before the plain kinds.
    for (int kind : {2, 3, 0, 1}) {
        if (counts[kind] == 0)
            continue;
        out += QStringLiteral("Clsn%1%2%3\n")
                   .arg((kind & 1) ? 2 : 1)
                   .arg(kind >= 2 ? QStringLiteral("Default: ") : QStringLiteral(": "))
                   .arg(counts[kind]);
        out += texts[kind];
    }
    return out;
}

bool QSprRender::copyClsn()
{
    const QString text = selectedClsnText();
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}

bool QSprRender::pasteClsnText(const QString &text)
{
    if (!m_frame)
        return false;
    if (!text.contains(QLatin1String("clsn"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("begin"), Qt::CaseInsensitive))
        return false;
    m_ownEdit = true;
    m_frame->pasteBoxes(text);
    m_hasSelection = false;
    m_ownEdit = false;
    // The pasted boxes are not selected, as no keys are kept here.
    loadClsn();
    layout();
    requestUpdate();
    return true;
}

bool QSprRender::pasteClsn()
{
    if (!m_frame)
        return false;
    return pasteClsnText(QGuiApplication::clipboard()->text());
}
