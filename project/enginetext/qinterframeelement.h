#ifndef QINTERFRAMEELEMENT_H
#define QINTERFRAMEELEMENT_H

#include "core/objectpool.h"
#include "text/qtextelement.h"
#include "text/qtextelementreg.h"

class QAnimationFrame;

enum QInterFrameElementType : int {
    LoopStart = 0,
    InterpolateBlend = 1,
    InterpolateOffset = 2,
    InterpolateScale = 3,
    InterpolateAngle = 4
};

// "LoopStart", "Interpolate Blend", "Interpolate Offset", "Interpolate Scale"
// or "Interpolate Angle"; a null string for any other kind.
QString interFrameName(int kind);

// A loop or interpolation line; it applies to the frame line below it.
class QInterFrameElement : public QTextElement
{
    Q_OBJECT
public:
    QTextElementType type() const override;
    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    QInterFrameElementType kind() const { return m_kind; }

    static ObjectPool<QInterFrameElement> &pool();

    // The owning frame; kept by the animation model.
    QAnimationFrame *frame = nullptr;

private:
    QInterFrameElementType m_kind = LoopStart;
};

class InterFrameReg : public QTextElementReg
{
public:
    QTextElementType type() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    QTextElement *create() override;

private:
    // Set at stage 0 of every line, read at stage 1.
    bool m_interpolate = false;
};

#endif // QINTERFRAMEELEMENT_H
