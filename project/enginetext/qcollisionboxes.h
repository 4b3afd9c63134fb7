#ifndef QCOLLISIONBOXES_H
#define QCOLLISIONBOXES_H

#include "core/objectpool.h"
#include "text/qtextelement.h"
#include "text/qtextelementreg.h"

#include <QList>
#include <QRect>

class QAnimationFrame;
class QCollisionBox;

// Bit 0 set: a collision (Clsn2) kind; bit 1 set: a default kind, which
// applies to every following frame of the animation that has none of its own.
enum QCollisionBoxType : int {
    Attack = 0,           // "Clsn1"
    Collision = 1,        // "Clsn2"
    AttackDefault = 2,    // "Clsn1Default"
    CollisionDefault = 3  // "Clsn2Default"
};

// A collision-box declaration line ("Clsn2: 2") together with the box lines
// below it.
class QCollisionBoxes : public QTextElement
{
    Q_OBJECT
public:
    QTextElementType type() const override;
    int lastBlockNumber() const override;
    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    int count() const { return boxes.size(); }
    QCollisionBox *at(uint i) const;
    QCollisionBoxType kind() const { return m_kind; }

    // Writes a new box line below the last box (or below the declaration) and
    // returns the box it became.
    QCollisionBox *insert(const QRect &r);
    // Removes every box line; the declaration line stays.
    void clear();
    // Rewrites the declaration line with the number of boxes in the list,
    // unless the line already gives that number.
    void writeLine();

    // "Clsn1", "Clsn2", "Clsn1Default" or "Clsn2Default"; empty for other kinds.
    static QString keyword(int kind);

    static ObjectPool<QCollisionBoxes> &pool();

    // The owning frame; kept by the animation model.
    QAnimationFrame *frame = nullptr;
    // In text order. The count written on the line is not kept: the
    // declaration's count is the number of boxes linked to it.
    QList<QCollisionBox *> boxes;

private:
    QCollisionBoxType m_kind = Attack;
    // The count the line gives, as last read or written.
    int m_writtenCount = -1;
};

// Recognises "Clsn1: n", "Clsn2: n", "Clsn1Default: n" and "Clsn2Default: n".
class CLSNDeclReg : public QTextElementReg
{
public:
    QTextElementType type() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    QTextElement *create() override;
};

#endif // QCOLLISIONBOXES_H
