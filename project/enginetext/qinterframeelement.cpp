/*
 * Recognises the loop and interpolation lines of an animation text and turns them into pooled
 * elements. InterFrameReg tests a line token by token and takes an element from the pool;
 * readTokens then settles its kind, and release hands it back.
 */
#include "enginetext/qinterframeelement.h"

QString interFrameName(int kind)
{
    switch (kind) {
    case LoopStart:
        return QStringLiteral("LoopStart");
    case InterpolateBlend:
        return QStringLiteral("Interpolate Blend");
    case InterpolateOffset:
        return QStringLiteral("Interpolate Offset");
    case InterpolateScale:
        return QStringLiteral("Interpolate Scale");
    case InterpolateAngle:
        return QStringLiteral("Interpolate Angle");
    default:
        return QString();
    }
}

QTextElementType QInterFrameElement::type() const
{
    return InterFrame;
}

void QInterFrameElement::release()
{
    // The element will be reused, so the link to its old frame must not survive into its next use.
    frame = nullptr;
    pool().release(this);
}

void QInterFrameElement::readTokens(QList<QElementToken> &tokens)
{
    if (tokens.isEmpty())
        return;
    if (tokens.first().text.compare(QLatin1String("loopstart"), Qt::CaseInsensitive) == 0) {
        m_kind = LoopStart;
        return;
    }
    // The kind is the line's own last word: a trailing comment, which the
    // line carries as a token of its own above a group header, is no part of it.
    QString word;
    // For "Interpolate Blend" with a comment behind it, the search from the end skips the comment
    // token (code 1) and stops at "Blend".
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        if (tokens.at(i).code != 1) {
            word = tokens.at(i).text;
            break;
        }
    }
    // Offset needs no test of its own, since match lets no fifth word through.
    if (word.compare(QLatin1String("blend"), Qt::CaseInsensitive) == 0)
        m_kind = InterpolateBlend;
    else if (word.compare(QLatin1String("angle"), Qt::CaseInsensitive) == 0)
        m_kind = InterpolateAngle;
    else if (word.compare(QLatin1String("scale"), Qt::CaseInsensitive) == 0)
        m_kind = InterpolateScale;
    else
        m_kind = InterpolateOffset;
}

ObjectPool<QInterFrameElement> &QInterFrameElement::pool()
{
    static ObjectPool<QInterFrameElement> p;
    return p;
}

QTextElementType InterFrameReg::type() const
{
    return InterFrame;
}

quint32 InterFrameReg::firstCharTest() const
{
    // 'L' or 'I', either case.
    return 0x494C07;
}

bool InterFrameReg::match(int stage, const QElementToken &token)
{
    if (stage == 0) {
        if (token.code != 3)
            return false;
        // Stored at every stage 0, so a LoopStart line clears what an earlier Interpolate line
        // left.
        m_interpolate = token.text.compare(QLatin1String("interpolate"), Qt::CaseInsensitive) == 0;
        return m_interpolate
            || token.text.compare(QLatin1String("loopstart"), Qt::CaseInsensitive) == 0;
    }
    if (stage == 1 && m_interpolate) {
        return token.text.compare(QLatin1String("blend"), Qt::CaseInsensitive) == 0
            || token.text.compare(QLatin1String("angle"), Qt::CaseInsensitive) == 0
            || token.text.compare(QLatin1String("scale"), Qt::CaseInsensitive) == 0
            || token.text.compare(QLatin1String("offset"), Qt::CaseInsensitive) == 0;
    }
    // After the complete keyword only a comment may follow: "LoopStart 5" is refused at stage 1,
    // "Interpolate Blend 5" at stage 2.
    return token.code == 1;
}

QTextElement *InterFrameReg::create()
{
    return QInterFrameElement::pool().acquire();
}
