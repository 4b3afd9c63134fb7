#ifndef QANIMATIONFRAME_H
#define QANIMATIONFRAME_H

#include "core/objectpool.h"
#include "text/qelementtexteditor.h"
#include "text/qtextelement.h"
#include "text/qtextelementreg.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>

class QAnimation;
class QCollisionBox;
class QCollisionBoxes;
class QInterFrameElement;

enum class QAnimationFrameBlend : int {
    None = 0,
    Addition = 1,
    Subtraction = 2
};

// The alphas of an additive blend, source then destination; 256 is opaque.
struct QBlendTarget
{
    quint16 source = 256;
    quint16 destination = 256;

    bool operator==(const QBlendTarget &o) const
    {
        return source == o.source && destination == o.destination;
    }
    bool operator!=(const QBlendTarget &o) const { return !(*this == o); }
};

// One frame line of an animation:
// "group,index, x,y, time[, flip[, blend[, scale x[,scale y[, angle]]]]]".
// The declarations and loop or interpolation lines directly above the line
// belong to the frame.
class QAnimationFrame : public QTextElement
{
    Q_OBJECT
    Q_PROPERTY(int spriteGroup READ spriteGroup)
    Q_PROPERTY(int spriteIndex READ spriteIndex)
    Q_PROPERTY(int time READ time)
    Q_PROPERTY(int flip READ flip)
public:
    enum Flip { FlipVertical = 1, FlipHorizontal = 2 };

    QTextElementType type() const override;
    int firstBlockNumber() const override;
    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    // The frame's position in its animation's frame list; -1 when the list
    // does not hold it, 0 when the frame has no animation.
    int index() const;

    int spriteGroup() const { return m_spriteGroup; }
    int spriteIndex() const { return m_spriteIndex; }
    QPoint sprite() const { return QPoint(m_spriteGroup, m_spriteIndex); }
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }
    QPoint offset() const { return QPoint(m_offsetX, m_offsetY); }
    int time() const { return m_time; }
    int flip() const { return m_flip; }
    int blendMode() const { return m_blend; }
    QBlendTarget blendTarget() const { return m_target; }
    quint16 blendSource() const { return m_target.source; }
    quint16 blendDestination() const { return m_target.destination; }
    QPointF scale() const { return m_scale; }
    double scaleX() const { return m_scale.x(); }
    double scaleY() const { return m_scale.y(); }
    double angle() const { return m_angle; }

    // Stores every field and, when any differs from before, rewrites the
    // frame's line from them, keeping the comment that ends it. The line is
    // not read again.
    void setFrame(QPoint sprite, QPoint offset, int time, int flip, int blend, QBlendTarget target,
                  const QPointF &scale, double angle);
    void setSpriteGroup(int group);
    void setSpriteIndex(int index);
    void setOffsetX(int x);
    void setOffsetY(int y);
    void setOffset(QPoint offset);
    void setTime(int time);
    void setFlip(int flip);
    void setBlendMode(int blend);
    void setBlendSource(quint16 alpha);
    void setBlendDestination(quint16 alpha);
    void setBlend(int blend, QBlendTarget target);
    void setScaleX(double x);
    void setScaleY(double y);
    void setAngle(double angle);
    void setSpriteOffsetTime(QPoint sprite, QPoint offset, int time);

    // The frame's declaration of a kind (QCollisionBoxType), or null.
    QCollisionBoxes *boxes(int kind) const;
    // Writes a box of a kind (0 to 3) above the frame, with its declaration
    // when the frame has none of that kind; null for any other kind.
    QCollisionBox *insertBox(int kind, const QRect &r);
    // Inserts the declarations and boxes of a box text in the clipboard form
    // ("Clsn2: 1" followed by "  Clsn2[0] = x1, y1, x2, y2" lines).
    void pasteBoxes(const QString &text);
    // A cursor selecting the frame's declaration and box lines.
    QElementCursor selectBoxes() const;

    bool checkInterFrame(int kind) const;
    // Writes or removes the loop or interpolation line of a kind (0 to 4).
    void setInterFrame(int kind, bool on);

    static ObjectPool<QAnimationFrame> &pool();

    // Kept by the animation model.
    QAnimation *animation = nullptr;
    QCollisionBoxes *declarations[4] = {nullptr, nullptr, nullptr, nullptr};
    // At most one of each kind.
    QList<QInterFrameElement *> interFrames;

    // The frame's line as the fields give it.
    QString lineText() const;

private:
    QString trailingComment() const;

    int m_spriteGroup = 0;
    int m_spriteIndex = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_time = 0;
    int m_flip = 0;
    int m_blend = 0;
    QBlendTarget m_target;
    QPointF m_scale = QPointF(0, 0);
    double m_angle = 0;
};

// The axis point of a sprite of the given size once a frame's flip is applied.
QPoint flippedAxis(int x, int y, int width, int height, int flip);

// Recognises five integers separated by commas, then anything.
class FrameReg : public QTextElementReg
{
public:
    QTextElementType type() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    QTextElement *create() override;
};

#endif // QANIMATIONFRAME_H
