#include "animations/qanimationplayer.h"

#include "canvas/canvasmath.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"

#include <QtMath>

namespace {

enum { LoopStart = 0, InterpolateBlend = 1, InterpolateOffset = 2, InterpolateScale = 3, InterpolateAngle = 4 };

QAnimationPlayer::Drawn own(const QAnimationFrame *f)
{
    QAnimationPlayer::Drawn d;
    if (!f)
        return d;
    d.offset = f->offset();
    d.angle = truncToInt(f->angle());
    d.scaleX = f->scaleX();
    d.scaleY = f->scaleY();
    d.blendSource = f->blendSource();
    d.blendDestination = f->blendDestination();
    return d;
}

} // namespace

const QAnimationFrame *QAnimationPlayer::frameAt(int i) const
{
    if (!m_animation || i < 0 || i >= m_animation->frameCount())
        return nullptr;
    return m_animation->frameAt(uint(i));
}

void QAnimationPlayer::start(const QAnimation *animation, int frame)
{
    m_animation = animation && animation->frameCount() > 0 ? animation : nullptr;
    m_frame = m_animation ? qBound(0, frame, m_animation->frameCount() - 1) : 0;
    m_tick = 0;
    m_loopStart = -1;
    m_drawn = own(frameAt(m_frame));
}

void QAnimationPlayer::moveTo(int frame)
{
    if (!m_animation)
        return;
    m_frame = qBound(0, frame, m_animation->frameCount() - 1);
    m_drawn = own(frameAt(m_frame));
}

bool QAnimationPlayer::advance()
{
    const QAnimationFrame *f = frameAt(m_frame);
    if (!f) {
        // The animation lost frames under the clock: nothing to play.
        m_animation = nullptr;
        return false;
    }
    const int time = f->time();
    // A frame of time 0 is left only when playback starts on it; a negative
    // time holds the frame until playback stops.
    const bool ends = time >= 1 ? m_tick >= time : (time == 0 && m_tick == 0);
    bool changed = false;
    if (ends) {
        const int last = m_animation->frameCount() - 1;
        const int next = m_frame < last ? m_frame + 1 : qMax(0, m_loopStart);
        changed = next != m_frame;
        m_frame = next;
        const QAnimationFrame *shown = frameAt(m_frame);
        if (shown && shown->checkInterFrame(LoopStart))
            m_loopStart = m_frame;
        m_tick = 0;
        m_drawn = own(shown);
    } else if (m_frame < m_animation->frameCount() - 1) {
        interpolate(f, frameAt(m_frame + 1));
    }
    // A held frame counts on without end; the count stops at the limit.
    if (m_tick < INT_MAX)
        ++m_tick;
    return changed;
}

void QAnimationPlayer::interpolate(const QAnimationFrame *f, const QAnimationFrame *next)
{
    const int t = f->time();
    // Interpolating over no time or over a held frame has no end to aim at.
    if (!next || t < 1)
        return;
    const int k = m_tick;
    Drawn d = own(f);
    bool applied = false;
    if (next->checkInterFrame(InterpolateBlend)) {
        d.blendSource = f->blendSource() + (int(next->blendSource()) - int(f->blendSource())) / t * k;
        d.blendDestination =
            f->blendDestination() + (int(next->blendDestination()) - int(f->blendDestination())) / t * k;
        applied = true;
    }
    if (next->checkInterFrame(InterpolateAngle)) {
        d.angle = truncToInt(double(truncToInt(f->angle())) + (next->angle() - f->angle()) / t * k);
        applied = true;
    }
    if (next->checkInterFrame(InterpolateOffset)) {
        // Halves go up, as the engine steps: -2.5 is -2 (qRound would give -3).
        // Offsets near the int limits are stepped in 64 bits and the drawn
        // one kept at the nearest limit.
        const int stepX = roundHalfUp((double(next->offsetX()) - double(f->offsetX())) / t);
        const int stepY = roundHalfUp((double(next->offsetY()) - double(f->offsetY())) / t);
        d.offset = QPoint(clampToInt(qint64(f->offsetX()) + qint64(stepX) * k),
                          clampToInt(qint64(f->offsetY()) + qint64(stepY) * k));
        applied = true;
    }
    if (next->checkInterFrame(InterpolateScale)) {
        d.scaleX = f->scaleX() + (next->scaleX() - f->scaleX()) / t * k;
        d.scaleY = f->scaleY() + (next->scaleY() - f->scaleY()) / t * k;
        applied = true;
    }
    d.interpolated = applied;
    m_drawn = d;
}
