/*
 * Implements the line that declares a group of collision boxes and the recogniser that finds such
 * lines. CLSNDeclReg::match accepts the tokens stage by stage, create takes an object from the
 * pool, and readTokens extracts the kind and the written count from the line's tokens. The box
 * list is not filled here: insert and clear edit the text of the owning editor, and the list
 * follows from its analysis. writeLine works the other way and brings the count in the text up to
 * the size of the list.
 */
#include "enginetext/qcollisionboxes.h"

#include "enginetext/qcollisionbox.h"
#include "text/qelementtexteditor.h"

#include <QTextDocument>

QTextElementType QCollisionBoxes::type() const
{
    return CollisionBoxes;
}

int QCollisionBoxes::lastBlockNumber() const
{
    if (!boxes.isEmpty() && boxes.last()->firstBlock.isValid())
        return boxes.last()->firstBlock.blockNumber();
    return firstBlock.blockNumber();
}

void QCollisionBoxes::release()
{
    // The boxes are only unlinked, not released. This has to happen before the pool call, after
    // which the object may be handed out again; m_kind can stay because readTokens assigns it
    // anew.
    frame = nullptr;
    boxes.clear();
    m_writtenCount = -1;
    pool().release(this);
}

void QCollisionBoxes::readTokens(QList<QElementToken> &tokens)
{
    const QString keyword = tokens.isEmpty() ? QString() : tokens.first().text;
    // Bit 0 comes from the digit and bit 1 from the suffix: "Clsn2Default" gives 1 + 2 = 3,
    // "clsn1" gives 0.
    int kind = keyword.startsWith(QLatin1String("clsn2"), Qt::CaseInsensitive) ? 1 : 0;
    if (keyword.endsWith(QLatin1String("default"), Qt::CaseInsensitive))
        kind += 2;
    m_kind = QCollisionBoxType(kind);
    // Text that is no integer reads as 0. The -1 for a missing count never equals a list size, so
    // writeLine does not take such a line as up to date.
    m_writtenCount = tokens.size() > 2 ? tokens.at(2).text.toInt() : -1;
}

QCollisionBox *QCollisionBoxes::at(uint i) const
{
    return i < uint(boxes.size()) ? boxes.at(i) : nullptr;
}

QString QCollisionBoxes::keyword(int kind)
{
    switch (kind) {
    case Attack:
        return QStringLiteral("Clsn1");
    case Collision:
        return QStringLiteral("Clsn2");
    case AttackDefault:
        return QStringLiteral("Clsn1Default");
    case CollisionDefault:
        return QStringLiteral("Clsn2Default");
    default:
        return QString();
    }
}

QCollisionBox *QCollisionBoxes::insert(const QRect &r)
{
    QElementTextEditor *editor = owner;
    if (!editor)
        return nullptr;
    // Indices start at 0, so the current size is the new box's index: the third box gets [2]. Only
    // bit 0 picks the keyword, since box lines carry no "Default".
    const QString line = QStringLiteral("  %1[%2] = %3, %4, %5, %6")
                             .arg((m_kind & 1) ? QStringLiteral("Clsn2") : QStringLiteral("Clsn1"))
                             .arg(boxes.size())
                             .arg(r.left())
                             .arg(r.top())
                             .arg(r.right())
                             .arg(r.bottom());
    editor->beginEdit();
    // Below the last box line, or below the declaration line when it has none.
    editor->insertLineAfter(this, line, false);
    editor->endEdit();
    return boxes.isEmpty() ? nullptr : boxes.last();
}

void QCollisionBoxes::clear()
{
    QElementTextEditor *editor = owner;
    if (!editor || boxes.isEmpty() || !firstBlock.isValid())
        return;
    const QTextBlock below = firstBlock.next();
    if (!below.isValid())
        return;
    QElementCursor c(editor);
    // The range runs from the line below the declaration to the end of the last box, so anything
    // standing between the box lines goes with them.
    c.cursor.setPosition(below.position());
    c.cursor.setPosition(boxes.last()->endPosition(), QTextCursor::KeepAnchor);
    editor->beginEdit();
    editor->removeText(c);
    editor->endEdit();
}

void QCollisionBoxes::writeLine()
{
    // A line that already gives the count is left alone, however it is
    // spelled: no undo step of its own.
    if (firstBlock.isValid() && m_writtenCount == boxes.size())
        return;
    const QString line = QStringLiteral("%1: %2").arg(keyword(m_kind)).arg(boxes.size());
    if (firstBlock.isValid() && firstBlock.text() == line)
        return;
    setLineText(line, false);
    m_writtenCount = int(boxes.size());
}

ObjectPool<QCollisionBoxes> &QCollisionBoxes::pool()
{
    static ObjectPool<QCollisionBoxes> p;
    return p;
}

QTextElementType CLSNDeclReg::type() const
{
    return CollisionBoxes;
}

quint32 CLSNDeclReg::firstCharTest() const
{
    return 0x4306;
}

bool CLSNDeclReg::match(int stage, const QElementToken &token)
{
    // Stage 0 compares the whole word, which is why readTokens can do with testing the start and
    // the end of the keyword.
    switch (stage) {
    case 0:
        return token.code == 3
            && (token.text.compare(QLatin1String("clsn2default"), Qt::CaseInsensitive) == 0
                || token.text.compare(QLatin1String("clsn2"), Qt::CaseInsensitive) == 0
                || token.text.compare(QLatin1String("clsn1"), Qt::CaseInsensitive) == 0
                || token.text.compare(QLatin1String("clsn1default"), Qt::CaseInsensitive) == 0);
    case 1:
        return token.code == 33;
    case 2:
        return token.code == 4;
    default:
        return token.code == 1;
    }
}

QTextElement *CLSNDeclReg::create()
{
    return QCollisionBoxes::pool().acquire();
}
