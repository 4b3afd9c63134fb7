#ifndef QANIMATION_H
#define QANIMATION_H

#include "core/objectpool.h"
#include "text/qgroupheader.h"
#include "text/qtextelementreg.h"

#include <QList>

class QAnimationFrame;

// One animation: the "[Begin Action n]" header and the frame lines below it,
// down to the next header.
class QAnimation : public QGroupHeader
{
    Q_OBJECT
public:
    QTextElementType type() const override;
    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    // The action number.
    int number() const { return m_number; }
    // Stores the number and rewrites the header line (a trailing comment goes
    // with it).
    void setNumber(int number);

    int frameCount() const { return frames.size(); }
    QAnimationFrame *frameAt(uint i) const;

    // The text of the animation's lines, naming comment included, trimmed;
    // lines are separated by U+2029 as a text selection gives them.
    QString text() const;
    // Replaces the animation's lines by the text, trimmed, and two line
    // breaks. The element may be gone afterwards.
    void setText(const QString &text);

    // Writes a new frame line "-1,0, 0,0, 10" below the animation's last
    // frame, declaration, box or loop line and returns the frame it became.
    QAnimationFrame *frameAdd();
    // The same above frame i and the lines that belong to it; appends when i
    // is past the end.
    QAnimationFrame *frameInsert(uint i);

    static ObjectPool<QAnimation> &pool();

    // In text order; kept by the animation model.
    QList<QAnimationFrame *> frames;
    // The frame the animation editor shows; the model does not use it.
    int currentFrame = 0;

private:
    int m_number = 0;
};

// Recognises "[Begin Action n]" followed by anything.
class AnimReg : public QTextElementReg
{
public:
    QTextElementType type() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    QTextElement *create() override;
};

#endif // QANIMATION_H
