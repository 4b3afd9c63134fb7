/*
 * Draws two animation frames on one canvas, one at an axis and one at the axis plus an offset, and
 * lets the mouse change that offset. setAnimation() only picks a side's animation; setFrame() then
 * finds the sprite and its picture. layout() turns this state, the zoom and the scales into
 * rectangles, which hitTest() reads and which place the background and crosshairs in paint().
 * Setters such as setCharScale() and setBackground() do no layout, so refresh() has to follow
 * them. Axis, offset and background position are kept unzoomed.
 */
#include "canvas/qsproffrender.h"

#include "canvas/canvasmath.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "sprites/qsprites.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

const float zoomTable[10] = {0.25f, 0.5f, 1, 2, 3, 4, 5, 6, 7, 8};

QImage crossOrFallback(const QString &file, const QString &fallback)
{
    QImage image;
    if (!file.isEmpty() && QFileInfo::exists(file))
        image.load(file);
    if (image.isNull())
        image.load(fallback);
    return image;
}

} // namespace

QSprOffRender::QSprOffRender()
{
    setCrosshair(0, QString(), QString());
}

float QSprOffRender::zoomFactor(int index)
{
    return zoomTable[qBound(0, index, 9)];
}

void QSprOffRender::setSprites(int side, QSprites *sprites)
{
    m_sides[side & 1].sprites = sprites;
}

void QSprOffRender::setAnimations(int side, QAnimations *animations)
{
    m_sides[side & 1].animations = animations;
}

QAnimation *QSprOffRender::animation(int side) const
{
    return m_sides[side & 1].animation;
}

// The side keeps its old frame until setFrame() is called, so a new animation shows only after
// that call.
void QSprOffRender::setAnimation(int side, uint n)
{
    Side &s = m_sides[side & 1];
    if (!s.animations || n >= uint(s.animations->count())) {
        s.image = QImage();
        return;
    }
    s.animation = s.animations->at(n);
}

void QSprOffRender::setFrame(int side, uint n)
{
    Side &s = m_sides[side & 1];
    if (!s.animation || n >= uint(s.animation->frameCount())) {
        s.frame = nullptr;
        s.image = QImage();
        return;
    }
    s.frame = s.animation->frameAt(n);
    s.sprite = nullptr;
    if (s.sprites && s.frame) {
        const int found = s.sprites->find(0, uint(s.frame->spriteGroup()), uint(s.frame->spriteIndex()));
        if (found >= 0)
            s.sprite = s.sprites->at(uint(found));
    }
    if (!s.sprite) {
        s.spriteInfo = QImageInfo();
        s.image = QImage();
    } else {
        s.spriteInfo = s.sprite->imageProperties();
        s.image = s.sprite->image(Remapped);
        s.colorTable = s.image.colorTable();
        s.flip = uint(s.frame->flip());
        if (s.flip > 0 && !s.image.isNull())
            s.image = s.image.mirrored(s.flip & 2, s.flip & 1);
    }
    // The smallest edge on either side limits how far the view may be zoomed out. An edge of 3
    // pixels at factor 0.25 would come to 0.75 of a pixel, so index 0 is raised to 1; an edge of 1
    // needs index 2.
    int smallest = 0x7fffffff;
    for (const Side &other : m_sides) {
        smallest = qMin(smallest, int(other.spriteInfo.width));
        smallest = qMin(smallest, int(other.spriteInfo.height));
    }
    if (smallest < 2)
        m_zoomIndex = qMax(m_zoomIndex, 2);
    else if (smallest < 4)
        m_zoomIndex = qMax(m_zoomIndex, 1);
    layout();
}

void QSprOffRender::flip(bool horizontal, bool vertical)
{
    Side &s = m_sides[1];
    if (!s.frame)
        return;
    // Reloading brings back the frame's own mirroring, so repeated calls do not add up. The XOR
    // below keeps s.flip in step with the image: a frame stored with 2 and flipped horizontally
    // ends at 0.
    setFrame(1, uint(s.frame->index()));
    if (horizontal)
        s.flip ^= 2;
    if (vertical)
        s.flip ^= 1;
    if (!s.image.isNull() && (horizontal || vertical))
        s.image = s.image.mirrored(horizontal, vertical);
    layout();
}

void QSprOffRender::setCharScale(int side, QSize localCoord, float xscale, float yscale, bool wide)
{
    // A coordinate space without a height would divide by zero: the engine's
    // own 320 x 240 stands in.
    const int height = localCoord.height() > 0 ? localCoord.height() : 240;
    // Screen height over coordinate height gives the scale: 480 over 240 is 2. With wide set, the
    // height is derived from the width, so 640 x 480 counts as 360 high and gives 1.5. m_scaleBase
    // is shared by both sides and also converts the offset, so the last call decides it.
    const float screen = wide ? float(m_resolution.width()) * 9.0f / 16.0f : float(m_resolution.height());
    m_scaleBase = screen / float(height);
    m_sides[side & 1].xscale = m_scaleBase * xscale;
    m_sides[side & 1].yscale = m_scaleBase * yscale;
}

void QSprOffRender::setBackground(const QColor &start, const QColor &end, int type, const QString &file)
{
    m_startColor = start;
    m_endColor = end;
    rebuildGradient();
    m_background = type == 5 ? QImage(file) : QImage(QStringLiteral(":/imgs/Imgs/480p.png"));
}

void QSprOffRender::rebuildGradient()
{
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_startColor.isValid() ? m_startColor : QColor(Qt::black));
    gradient.setColorAt(1, m_endColor.isValid() ? m_endColor : QColor(Qt::black));
    m_backBrush = QBrush(gradient);
}

void QSprOffRender::setCrosshair(int type, const QString &firstFile, const QString &secondFile)
{
    const QString small[2] = {QStringLiteral(":/imgs/Imgs/air.png"), QStringLiteral(":/imgs/Imgs/extra.png")};
    switch (type) {
    case 0:
        m_sides[0].crossImage = QImage(small[0]);
        m_sides[1].crossImage = QImage(small[1]);
        break;
    case 1:
        m_sides[0].crossImage = QImage(QStringLiteral(":/imgs/Imgs/cruz2.png"));
        m_sides[1].crossImage = QImage(QStringLiteral(":/imgs/Imgs/cruz3.png"));
        break;
    case 2:
        m_sides[0].crossImage = crossOrFallback(firstFile, small[0]);
        m_sides[1].crossImage = crossOrFallback(secondFile, small[1]);
        break;
    default:
        return;
    }
    layout();
}

void QSprOffRender::refresh()
{
    layout();
    requestUpdate();
}

QPoint QSprOffRender::sidePosition(int side) const
{
    const float z = zoom();
    QPointF pos(m_axis);
    // The scaled offset is rounded before the zoom, so side 1 moves in whole unzoomed pixels: 10.3
    // at scale 2 is 20.6, taken as 21, which is 84 canvas pixels at factor 4.
    if (side == 1)
        pos += QPointF(roundHalfUp(QPointF(m_offset * double(m_scaleBase))));
    return QPoint(roundHalfUp(pos.x() * double(z)), roundHalfUp(pos.y() * double(z)));
}

void QSprOffRender::layout()
{
    const float z = zoom();
    m_backRect = QRect(truncProduct(float(m_backPos.x()) * z), truncProduct(float(m_backPos.y()) * z),
                       truncProduct(float(m_background.width()) * z), truncProduct(float(m_background.height()) * z));
    const int zi = qMax(1, int(z));
    for (int i = 0; i < 2; ++i) {
        Side &s = m_sides[i];
        const QPoint pos = sidePosition(i);
        if (!s.image.isNull() && s.sprite && s.frame) {
            int ax = s.sprite->offsetX();
            int ay = s.sprite->offsetY();
            // Mirroring moves the axis with the picture: in an image 40 wide, column 10 becomes 40
            // - 10 - 1 = 29.
            if (s.flip & 2)
                ax = s.image.width() - ax - 1;
            if (s.flip & 1)
                ay = s.image.height() - ay - 1;
            // Offsets from a file may lie anywhere in int: taken wide, kept
            // within what the canvas can place.
            s.origin = QPoint(truncProduct(float(double(qint64(ax) - s.frame->offsetX()) * double(s.xscale))),
                              truncProduct(float(double(qint64(ay) - s.frame->offsetY()) * double(s.yscale))));
            // This upright rectangle serves hitTest() and leaves out the frame's own angle and
            // scales; paintSide() places the picture by a transform instead.
            s.spriteRect = QRect(truncProduct(float(pos.x()) - float(s.origin.x()) * z),
                                 truncProduct(float(pos.y()) - float(s.origin.y()) * z),
                                 truncProduct(float(s.spriteInfo.width) * z * s.xscale),
                                 truncProduct(float(s.spriteInfo.height) * z * s.yscale));
        } else {
            s.spriteRect = QRect();
        }
        const int w = s.crossImage.width() * zi;
        const int h = s.crossImage.height() * zi;
        // The added half step puts the middle pixel of an odd-sized cross on the axis: 9 pixels at
        // 4 are 36 wide, the left edge lies at pos - 18 + 2, and the fifth pixel starts 16 further
        // on, at pos.
        s.crossRect = QRect(pos - QPoint(w >> 1, h >> 1) + QPoint(zi >> 1, zi >> 1), QSize(w, h));
    }
}

// Side 0 is asked first because paint() draws it last, on top; a crosshair comes before its sprite
// for the same reason. 0 means the background.
int QSprOffRender::hitTest(QPoint p) const
{
    if (m_sides[0].crossRect.contains(p))
        return 1;
    if (m_sides[0].spriteRect.contains(p))
        return 2;
    if (m_sides[1].crossRect.contains(p))
        return 3;
    if (m_sides[1].spriteRect.contains(p))
        return 4;
    return 0;
}

void QSprOffRender::paint(QPainter &p, QPaintEvent *event)
{
    fillBackground(p, event->rect(), m_backBrush, m_background, m_backRect);
    paintSide(p, 1);
    paintSide(p, 0);
}

void QSprOffRender::paintSide(QPainter &p, int side)
{
    const Side &s = m_sides[side];
    if (s.sprites && s.frame && !s.image.isNull()) {
        const float z = zoom();
        // These steps act on the picture from last to first: it is scaled, moved so that its
        // origin lies at zero, zoomed, turned about that point and put at the side's position. The
        // origin already contains xscale and yscale, so its shift stands outside that scale.
        p.save();
        p.translate(sidePosition(side));
        // A scale or angle from a file may be anything a double holds.
        const auto drawnScale = [](double v) {
            return v == 0 || std::isnan(v) ? 1.0 : qBound(-1000.0, v, 1000.0);
        };
        const double angle = s.frame->angle();
        p.rotate(std::isfinite(angle) ? -std::fmod(angle, 360.0) : 0.0);
        p.scale(z, z);
        p.translate(-QPointF(s.origin));
        p.scale(s.xscale * drawnScale(s.frame->scaleX()), s.yscale * drawnScale(s.frame->scaleY()));
        QImage image = s.image;
        const bool indexed = image.format() == QImage::Format_Indexed8 && !s.colorTable.isEmpty();
        if (indexed)
            image.setColorTable(s.colorTable);
        auto recoloured = [&](auto map) {
            if (!indexed)
                return image;
            QVector<QRgb> table = s.colorTable;
            for (QRgb &c : table)
                c = map(c);
            QImage copy = image;
            copy.setColorTable(table);
            return copy;
        };
        switch (s.frame->blendMode()) {
        case int(QAnimationFrameBlend::None):
            p.drawImage(0, 0, image);
            break;
        case int(QAnimationFrameBlend::Addition): {
            const int d = qBound(0, int(s.frame->blendDestination()), 255);
            // Black with a share of the alpha first dims what lies underneath. With d = 128 an
            // opaque pixel gets alpha 127, which leaves about half; from 256 on the canvas keeps
            // its full brightness and this pass is skipped.
            if (s.frame->blendDestination() < 256) {
                p.drawImage(0, 0, recoloured([d](QRgb c) { return qRgba(0, 0, 0, qAlpha(c) * (255 - d) / 255); }));
            }
            const int src = qBound(0, int(s.frame->blendSource()), 256);
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            p.drawImage(0, 0, src < 256 ? recoloured([src](QRgb c) {
                return qRgba(qRed(c) * src / 256, qGreen(c) * src / 256, qBlue(c) * src / 256, qAlpha(c));
            })
                                        : image);
            break;
        }
        case int(QAnimationFrameBlend::Subtraction):
            // For opaque pixels the two modes together subtract and stop at zero. Lighten takes
            // the larger value and Difference then removes the picture: canvas 200 and picture 50
            // give 200, then 150; canvas 30 gives 50, then 0.
            p.setCompositionMode(QPainter::CompositionMode_Lighten);
            p.drawImage(0, 0, image);
            p.setCompositionMode(QPainter::CompositionMode_Difference);
            p.drawImage(0, 0, image);
            break;
        default:
            break;
        }
        p.restore();
    }
    p.drawImage(s.crossRect, s.crossImage);
}

void QSprOffRender::mousePress(QMouseEvent *event)
{
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    // mouseMove() works from these starting values, not from the last move, so rounding does not
    // build up during a drag.
    m_savedOffset = m_offset;
    m_savedAxis = m_axis;
    m_savedBackPos = m_backPos;
    m_dragArea = hitTest(m_dragStart);
}

void QSprOffRender::mouseMove(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int area = m_dragging ? m_dragArea : hitTest(pos);
    if (QWidget *w = widget()) {
        if (area == 0)
            w->setCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        else if (area <= 4)
            w->setCursor(Qt::SizeAllCursor);
        else
            w->setCursor(Qt::ArrowCursor);
    }
    if (!m_dragging)
        return;
    const double z = zoom();
    QPointF d(pos - m_dragStart);
    if (m_dragArea == 1 || m_dragArea == 2) {
        d /= z;
        // Only factors above 1 can leave fractions. Whole steps keep the offset in agreement with
        // the axis, which takes a rounded d.
        if (z > 1)
            d = QPointF(std::floor(d.x()), std::floor(d.y()));
        // Side 1 stays put while side 0 moves: 20 pixels to the right at factor 2 make d 10, the
        // axis goes up by 10, and at scale base 2 the offset goes down by 5, which takes the same
        // 10 off again.
        m_offset = m_savedOffset - d / double(m_scaleBase);
        m_axis = m_savedAxis + roundHalfUp(d);
        layout();
        emit offsetChanged(m_offset);
    } else if (m_dragArea == 3 || m_dragArea == 4) {
        d /= z;
        m_offset = m_savedOffset + d / double(m_scaleBase);
        layout();
        emit offsetChanged(m_offset);
    } else {
        m_backPos = m_savedBackPos + roundHalfUp(d);
        m_axis = m_savedAxis + roundHalfUp(d);
        layout();
    }
    requestUpdate();
}

void QSprOffRender::mouseRelease(QMouseEvent *)
{
    if (m_dragArea == 0)
        if (QWidget *w = widget())
            w->setCursor(Qt::OpenHandCursor);
    m_dragging = false;
}

void QSprOffRender::wheel(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    m_zoomIndex = qBound(0, m_zoomIndex + steps, 9);
    layout();
    requestUpdate();
}

void QSprOffRender::resize()
{
    rebuildGradient();
    // At factor 1 this puts the lower right corner of the background into that of the canvas.
    m_backPos = QPoint(width() - m_background.width(), height() - m_background.height());
    layout();
}
