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

namespace {

// Corners in either order name the same box.
QRect ordered(const QRect &r)
{
    return QRect(QPoint(qMin(r.left(), r.right()), qMin(r.top(), r.bottom())),
                 QPoint(qMax(r.left(), r.right()), qMax(r.top(), r.bottom())));
}

} // namespace

void QCollisionBox::release()
{
    declaration = nullptr;
    m_writtenRect = QRect();
    m_writtenIndex = -1;
    m_writtenKind = -1;
    pool().release(this);
}

void QCollisionBox::readTokens(QList<QElementToken> &tokens)
{
    auto number = [&tokens](int i) { return i < tokens.size() ? tokens.at(i).text.toInt() : 0; };
    m_rect = ordered(QRect(QPoint(number(5), number(7)), QPoint(number(9), number(11))));
    m_writtenRect = m_rect;
    m_writtenIndex = number(2);
    // A keyword that names neither kind is rewritten as the declaration's.
    const QString keyword = tokens.isEmpty() ? QString() : tokens.first().text;
    m_writtenKind = -1;
    if (keyword.startsWith(QLatin1String("clsn1"), Qt::CaseInsensitive))
        m_writtenKind = 0;
    else if (keyword.startsWith(QLatin1String("clsn2"), Qt::CaseInsensitive))
        m_writtenKind = 1;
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
    const int kind = declaration->kind() & 1;
    const int position = index();
    // A line that already says so is left alone, however it is spaced or
    // ordered: a rewrite would be an undo step of its own, and an undo that
    // brings a box back would lose the redo history.
    if (firstBlock.isValid() && m_writtenKind == kind && m_writtenIndex == position
        && m_writtenRect == ordered(m_rect))
        return;
    const QString line = QStringLiteral("  %1[%2] = %3, %4, %5, %6")
                             .arg(kind ? QStringLiteral("Clsn2") : QStringLiteral("Clsn1"))
                             .arg(position)
                             .arg(m_rect.left())
                             .arg(m_rect.top())
                             .arg(m_rect.right())
                             .arg(m_rect.bottom());
    if (firstBlock.isValid() && firstBlock.text() == line)
        return;
    setLineText(line, false);
    // The rewrite is not read again.
    m_writtenKind = kind;
    m_writtenIndex = position;
    m_writtenRect = ordered(m_rect);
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
