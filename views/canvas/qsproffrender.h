#ifndef QSPROFFRENDER_H
#define QSPROFFRENDER_H

#include "canvas/qrenderer.h"
#include "imaging/qspriteimagerecord.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVector>

class QAnimation;
class QAnimationFrame;
class QAnimations;
class QSprite;
class QSprites;

// The two-animation canvas of the offset viewer: side 0 (the character) at
// the axis, side 1 at the axis plus the offset, both at the engine's screen
// scale for a chosen resolution. Dragging a side moves it and reports the
// offset in the character's own units; dragging elsewhere pans.
class QSprOffRender : public QRenderer
{
    Q_OBJECT
public:
    struct Side
    {
        QSprites *sprites = nullptr;
        QAnimations *animations = nullptr;
        QSprite *sprite = nullptr;
        QImageInfo spriteInfo;
        QAnimation *animation = nullptr;
        QAnimationFrame *frame = nullptr;
        QImage image;
        QPoint origin;
        QRect spriteRect;
        QRect crossRect;
        QImage crossImage;
        QVector<QRgb> colorTable;
        float xscale = 1.0f;
        float yscale = 1.0f;
        // Bit 1 horizontal, bit 0 vertical mirroring of image.
        uint flip = 0;
    };

    QSprOffRender();

    static float zoomFactor(int index);

    void setSprites(int side, QSprites *sprites);
    void setAnimations(int side, QAnimations *animations);
    QAnimation *animation(int side) const;
    // Past the animation count the side's picture goes (the animation stays).
    void setAnimation(int side, uint n);
    // Past the frame count (or without an animation) the side shows no frame.
    void setFrame(int side, uint n);
    // Side 1 only, with a frame: reloads the frame and mirrors it further.
    void flip(bool horizontal, bool vertical);
    void setOffset(float x, float y) { m_offset = QPointF(x, y); }
    QPointF offset() const { return m_offset; }
    void setAxis(QPoint axis) { m_axis = axis; }
    QPoint axis() const { return m_axis; }
    void setResolution(int width, int height) { m_resolution = QSize(width, height); }
    QSize resolution() const { return m_resolution; }
    // localCoord: the character's coordinate space (width, height); a height
    // of 0 counts as 240. wide: the screen is read as 16:9.
    void setCharScale(int side, QSize localCoord, float xscale, float yscale, bool wide);
    float scaleBase() const { return m_scaleBase; }
    // type 5: the image file; any other: the built-in 480-line picture.
    void setBackground(const QColor &start, const QColor &end, int type, const QString &file);
    void setCrosshair(int type, const QString &firstFile, const QString &secondFile);
    void refresh();

    const Side &side(int i) const { return m_sides[i & 1]; }
    int zoomIndex() const { return m_zoomIndex; }
    float zoom() const { return zoomFactor(m_zoomIndex); }
    QRect backRect() const { return m_backRect; }
    QPoint backPos() const { return m_backPos; }
    int hitTest(QPoint p) const;

    void keyPress(QKeyEvent *) override {}
    void keyRelease(QKeyEvent *) override {}
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void mouseMove(QMouseEvent *event) override;
    void wheel(QWheelEvent *event) override;
    void resize() override;
    void paint(QPainter &painter, QPaintEvent *event) override;

signals:
    void offsetChanged(QPointF offset);

private:
    void layout();
    QPoint sidePosition(int side) const;
    void paintSide(QPainter &p, int side);
    void rebuildGradient();

    Side m_sides[2];
    QColor m_startColor;
    QColor m_endColor;
    QBrush m_backBrush;
    QPoint m_axis = QPoint(250, 250);
    QPoint m_backPos;
    QPointF m_offset;
    QImage m_background;
    int m_zoomIndex = 2;
    float m_scaleBase = 1.0f;
    QSize m_resolution = QSize(640, 480);
    QRect m_backRect;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPointF m_savedOffset;
    QPoint m_savedBackPos;
    QPoint m_savedAxis;
    int m_dragArea = 0;
};

#endif // QSPROFFRENDER_H
