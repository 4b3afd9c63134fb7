#ifndef QCOLLISIONBOX_H
#define QCOLLISIONBOX_H

#include "core/objectpool.h"
#include "text/qtextelement.h"
#include "text/qtextelementreg.h"

#include <QRect>

class QCollisionBoxes;

// One box line under a collision-box declaration:
// "  Clsn1[0] = x1, y1, x2, y2".
class QCollisionBox : public QTextElement
{
    Q_OBJECT
public:
    QTextElementType type() const override;
    // Removes the box's line, and the declaration's line too when the box
    // was its last box.
    void remove(bool flag = true) override;
    void release() override;
    void readTokens(QList<QElementToken> &tokens) override;

    // The box's position in its declaration's list; -1 when the list does not
    // hold it, 0 when the box has no declaration.
    int index() const;
    // Inclusive corners: left, top, right, bottom.
    QRect rect() const { return m_rect; }
    // Stores the corners as given (not reordered) and rewrites the line.
    void setRect(const QRect &rect);
    // Rewrites the line from the box's fields and its index, unless the line
    // already says so (values compared, not text).
    void writeLine();

    static ObjectPool<QCollisionBox> &pool();

    // The owning declaration; kept by the animation model.
    QCollisionBoxes *declaration = nullptr;

private:
    QRect m_rect;
    // What the line says, as last read or written: the maintenance leaves a
    // line alone that already holds the right values in another spelling.
    QRect m_writtenRect;
    int m_writtenIndex = -1;
    int m_writtenKind = -1;
};

// Recognises box lines: a keyword beginning with "clsn", "[", the index, "]",
// "=" and four integers separated by commas.
class CLSNReg : public QTextElementReg
{
public:
    QTextElementType type() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    QTextElement *create() override;
};

#endif // QCOLLISIONBOX_H
