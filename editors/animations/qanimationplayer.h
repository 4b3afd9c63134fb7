#ifndef QANIMATIONPLAYER_H
#define QANIMATIONPLAYER_H

#include <QPoint>

class QAnimation;
class QAnimationFrame;

// The engine's frame clock for one animation, one tick per call: how long
// each frame stays, where the animation loops back to and the values drawn
// between a frame and a next frame that asks for interpolation. It reads the
// animation on every tick and never changes it.
class QAnimationPlayer
{
public:
    // What the canvas draws on the tick just run.
    struct Drawn
    {
        QPoint offset;
        int angle = 0;
        double scaleX = 0;
        double scaleY = 0;
        int blendSource = 256;
        int blendDestination = 256;
        // Some interpolation changed the values above.
        bool interpolated = false;
    };

    // Starts at frame position (clamped into the animation); null or an
    // animation without frames plays nothing.
    void start(const QAnimation *animation, int frame);
    void stop() { m_animation = nullptr; }
    bool running() const { return m_animation != nullptr; }

    // Shows another frame without restarting its time (the user moved the
    // frame selector during playback).
    void moveTo(int frame);

    // Runs one tick. True when the shown frame changed on it.
    bool advance();

    int frame() const { return m_frame; }
    int tick() const { return m_tick; }
    int loopStart() const { return m_loopStart; }
    const Drawn &drawn() const { return m_drawn; }

private:
    const QAnimationFrame *frameAt(int i) const;
    void interpolate(const QAnimationFrame *f, const QAnimationFrame *next);

    const QAnimation *m_animation = nullptr;
    int m_frame = 0;
    int m_tick = 0;
    int m_loopStart = -1;
    Drawn m_drawn;
};

#endif // QANIMATIONPLAYER_H
