/*
 * Reads the number out of an animation's header line and changes the animation by editing its
 * text. The methods that add a frame write a line through the owning editor and then look the
 * frame up in the frame list, which they do not fill themselves. AnimReg decides which lines are
 * headers and takes the objects for them from the pool to which release() returns them.
 */
#include "enginetext/qanimation.h"

#include "enginetext/qanimationframe.h"
#include "text/qelementtexteditor.h"

namespace {

const QString newFrameLine = QStringLiteral("-1,0, 0,0, 10");

} // namespace

QTextElementType QAnimation::type() const
{
    return Animation;
}

void QAnimation::release()
{
    // A pooled object is handed out again, so its frame pointers must not outlive this use.
    resetHeader();
    frames.clear();
    currentFrame = 0;
    pool().release(this);
}

void QAnimation::readTokens(QList<QElementToken> &tokens)
{
    // In "[Begin Action 200]" the bracket and the two words are tokens 0 to 2, so the number is
    // token 3; a shorter list gives 0.
    m_number = tokens.size() > 3 ? tokens.at(3).text.toInt() : 0;
}

void QAnimation::setNumber(int number)
{
    m_number = number;
    setLineText(QStringLiteral("[Begin Action %1]").arg(number), false);
}

QAnimationFrame *QAnimation::frameAt(uint i) const
{
    return i < uint(frames.size()) ? frames.at(i) : nullptr;
}

QString QAnimation::text() const
{
    if (!owner)
        return QString();
    QElementCursor c(owner);
    select(c);
    return c.cursor.selectedText().trimmed();
}

void QAnimation::setText(const QString &text)
{
    QElementTextEditor *editor = owner;
    if (!editor)
        return;
    QElementCursor c(editor);
    select(c);
    editor->beginEdit();
    editor->insertText(c, text.trimmed() + QLatin1String("\n\n"));
    editor->endEdit();
}

QAnimationFrame *QAnimation::frameAdd()
{
    QElementTextEditor *editor = owner;
    if (!editor)
        return nullptr;
    QTextElement *last = nullptr;
    // Finds the last line that belongs to this animation. The next group header ends the search,
    // so the new frame cannot land in a later animation.
    for (QTextElement *e = next; e; e = e->next) {
        if (!e->valid)
            continue;
        if (e->flags() & GroupHeader)
            break;
        const int t = e->type();
        if (t == AnimationFrame || t == CollisionBoxes || t == CollisionBox || t == InterFrame)
            last = e;
    }
    editor->beginEdit();
    if (last)
        editor->insertLineAfter(last, newFrameLine, false);
    else
        editor->insertLineAfter(this, newFrameLine, true);
    editor->endEdit();
    // Read only after endEdit(); null when the list is still empty.
    return frames.isEmpty() ? nullptr : frames.last();
}

QAnimationFrame *QAnimation::frameInsert(uint i)
{
    QElementTextEditor *editor = owner;
    if (!editor)
        return nullptr;
    if (i >= uint(frames.size()))
        return frameAdd();
    editor->beginEdit();
    // Above the declaration and loop lines of frame i, which stay with it.
    editor->insertLineBefore(frames.at(i), newFrameLine, false);
    editor->endEdit();
    // The new frame has taken place i and the old one has moved down by one.
    return frameAt(i);
}

ObjectPool<QAnimation> &QAnimation::pool()
{
    static ObjectPool<QAnimation> p;
    return p;
}

QTextElementType AnimReg::type() const
{
    return Animation;
}

quint32 AnimReg::firstCharTest() const
{
    return 0x5B03;
}

bool AnimReg::match(int stage, const QElementToken &token)
{
    switch (stage) {
    case 0:
        return token.code == 31;
    case 1:
        return token.code == 3 && token.text.compare(QLatin1String("begin"), Qt::CaseInsensitive) == 0;
    case 2:
        return token.code == 3 && token.text.compare(QLatin1String("action"), Qt::CaseInsensitive) == 0;
    case 3:
        return token.code == 4;
    case 4:
        return token.code == 32;
    default:
        return true;
    }
}

QTextElement *AnimReg::create()
{
    return QAnimation::pool().acquire();
}
