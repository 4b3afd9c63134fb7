#include "enginetext/qcollisionbox.h"

#include "enginetext/qcollisionboxes.h"
#include "text/qelementtexteditor.h"

QTextElementType QCollisionBox::type() const
{
    return CollisionBox;
}

void QCollisionBox::remove(bool flag)
{
    QElementTextEditor *editor = owner;
    if (!editor)
        return;
    QCollisionBoxes *decl = declaration;
    editor->beginEdit();
    // This object is released by the analysis of its own removal.
    QTextElement::remove(flag);
    if (decl && decl->owner == editor && decl->valid && decl->boxes.isEmpty())
        decl->remove(flag);
    editor->endEdit();
}

void QCollisionBox::release()
{
    declaration = nullptr;
    pool().release(this);
}

void QCollisionBox::readTokens(QList<QElementToken> &tokens)
{
    auto number = [&tokens](int i) { return i < tokens.size() ? tokens.at(i).text.toInt() : 0; };
    int x1 = number(5);
    int y1 = number(7);
    int x2 = number(9);
    int y2 = number(11);
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    m_rect = QRect(QPoint(x1, y1), QPoint(x2, y2));
}

int QCollisionBox::index() const
{
    if (!declaration)
        return 0;
    return int(declaration->boxes.indexOf(const_cast<QCollisionBox *>(this)));
}

void QCollisionBox::setRect(const QRect &rect)
{
    m_rect = rect;
    writeLine();
}

void QCollisionBox::writeLine()
{
    if (!declaration)
        return;
    const QString line = QStringLiteral("  %1[%2] = %3, %4, %5, %6")
                             .arg((declaration->kind() & 1) ? QStringLiteral("Clsn2")
                                                            : QStringLiteral("Clsn1"))
                             .arg(index())
                             .arg(m_rect.left())
                             .arg(m_rect.top())
                             .arg(m_rect.right())
                             .arg(m_rect.bottom());
    // A line that already reads so is left alone: no undo step of its own
    // (an undo that brings a box back must not lose the redo history).
    if (firstBlock.isValid() && firstBlock.text() == line)
        return;
    setLineText(line, false);
}

ObjectPool<QCollisionBox> &QCollisionBox::pool()
{
    static ObjectPool<QCollisionBox> p;
    return p;
}

QTextElementType CLSNReg::type() const
{
    return CollisionBox;
}

quint32 CLSNReg::firstCharTest() const
{
    return 0x4306;
}

bool CLSNReg::match(int stage, const QElementToken &token)
{
    switch (stage) {
    case 0:
        return token.code == 3 && token.text.startsWith(QLatin1String("clsn"), Qt::CaseInsensitive);
    case 1:
        return token.code == 31;
    case 2:
        return token.code == 4;
    case 3:
        return token.code == 32;
    case 4:
        return token.code == 19;
    case 5:
    case 7:
    case 9:
    case 11:
        return token.code == 4;
    case 6:
    case 8:
    case 10:
        return token.code == 26;
    default:
        return token.code == 1;
    }
}

QTextElement *CLSNReg::create()
{
    return QCollisionBox::pool().acquire();
}
