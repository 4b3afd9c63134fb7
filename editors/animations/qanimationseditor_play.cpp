// Playback: a timer paces the engine's 60 ticks a second against the wall
// clock; each tick advances the frame clock and draws what it shows.

#include "animations/qanimationseditor.h"

#include "canvas/qsprrender.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "framework/qeditorhost.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// A stall longer than this many ticks is skipped, not played back at speed.
constexpr qint64 catchUpLimit = 6;

} // namespace

void QAnimationsEditor::playChanged(bool)
{
    if (m_updating > 0 || m_playing || !m_renderer || !m_renderer->frame()) {
        // A click on Play while it plays only flips the check mark back.
        if (m_playAction && m_playing != m_playAction->isChecked()) {
            ++m_updating;
            m_playAction->setChecked(m_playing);
            --m_updating;
        }
        return;
    }
    makeCurrent();
    ++m_updating;
    m_playAction->setChecked(true);
    m_stopAction->setChecked(false);
    --m_updating;
    emit frameEnabled(false);
    emit transEnabled(false);
    QAnimation *a = m_renderer->animation();
    m_player.start(a, a->currentFrame);
    m_playing = true;
    m_ticksRun = 0;
    m_rateStart = 0;
    m_rateTicks = 0;
    m_rate = 60.0;
    m_playClock.start();
    m_playTimer.start(0);
}

void QAnimationsEditor::stopChanged(bool)
{
    if (m_updating > 0) {
        return;
    }
    // Stopped before Play is unchecked: Play's own slot puts its check mark
    // back while playback still runs.
    const bool was = m_playing;
    m_playing = false;
    m_playTimer.stop();
    m_player.stop();
    ++m_updating;
    if (m_playAction)
        m_playAction->setChecked(false);
    if (m_stopAction)
        m_stopAction->setChecked(true);
    --m_updating;
    const QAnimationFrame *f = m_renderer ? m_renderer->frame() : nullptr;
    emit frameEnabled(f != nullptr);
    emit transEnabled(blendFieldsEnabled());
    if (was && m_renderer && f) {
        // Back to the frame's own values, not the last interpolated ones.
        QAnimation *a = m_renderer->animation();
        m_renderer->setFrame(uint(a->currentFrame));
        m_renderer->refresh();
    }
}

void QAnimationsEditor::forceStop()
{
    if (!m_playing && !m_playTimer.isActive()) {
        if (m_stopAction && !m_stopAction->isChecked() && m_updating == 0) {
            ++m_updating;
            m_stopAction->setChecked(true);
            if (m_playAction)
                m_playAction->setChecked(false);
            --m_updating;
        }
        return;
    }
    const int held = m_updating;
    m_updating = 0;
    stopChanged(true);
    m_updating = held;
}

void QAnimationsEditor::onPlayTimer()
{
    if (!m_playing) {
        m_playTimer.stop();
        return;
    }
    // The ticks due by now, counted from the start: lateness never piles up
    // into drift, and the first tick runs at once.
    const qint64 due = qint64(double(m_playClock.elapsed()) * 60.0 / 1000.0) + 1;
    if (due - m_ticksRun > catchUpLimit)
        m_ticksRun = due - catchUpLimit;
    while (m_playing && m_ticksRun < due) {
        playTick();
        ++m_ticksRun;
    }
    const qint64 now = m_playClock.elapsed();
    if (now - m_rateStart >= 1000) {
        m_rate = double(m_rateTicks) * 1000.0 / double(now - m_rateStart);
        m_rateStart = now;
        m_rateTicks = 0;
    }
    // The text is made again only when the rate changes (once a second);
    // set on every tick, it comes back after a pointer text replaced it.
    if (m_rateText.isEmpty() || m_rate != m_rateTextOf) {
        m_rateTextOf = m_rate;
        m_rateText = QCoreApplication::translate("QAnimationsEditor", "%1 FPS").arg(m_rate, 0, 'g', 6);
    }
    if (QEditorHost *c = host())
        c->setStatusText(0, m_rateText);
    // Sleeps until the next tick is due: tick n is due at n / 60 s, the
    // millisecond rounded up so that the wake-up never comes before it.
    if (m_playing) {
        const qint64 next = (m_ticksRun * 1000 + 59) / 60;
        m_playTimer.start(int(qBound(qint64(0), next - m_playClock.elapsed(), qint64(1000))));
    }
}

void QAnimationsEditor::playTick()
{
    if (!m_playing || !m_renderer)
        return;
    QAnimation *a = m_renderer->animation();
    if (!a || !m_player.running()) {
        forceStop();
        return;
    }
    ++m_rateTicks;
    const bool changed = m_player.advance();
    if (changed) {
        const int to = m_player.frame();
        ++m_updating;
        emit setFrameSelPos(to);
        --m_updating;
        // Shows the frame's fields and sprite; the clock keeps its own tick.
        // The frame fields stay disabled from Play on: nothing re-enables
        // them while playing.
        frameSelPosChanged(to);
        return;
    }
    if (m_player.drawn().interpolated)
        showDrawn();
}

void QAnimationsEditor::showDrawn()
{
    const QAnimationPlayer::Drawn &d = m_player.drawn();
    m_renderer->frameAngle = d.angle;
    m_renderer->frameScaleX = d.scaleX;
    m_renderer->frameScaleY = d.scaleY;
    m_renderer->blendSource = qint16(d.blendSource);
    m_renderer->blendDestination = qint16(d.blendDestination);
    m_renderer->showAtOffset(d.offset);
}
