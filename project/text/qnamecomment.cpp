/*
 * Recognises a comment line by its tokens and keeps its text as a name, in pooled objects.
 */
#include "text/qnamecomment.h"

#include "text/qgroupheader.h"
#include "text/qtokenizer.h"

QTextElementType QNameComment::type() const
{
    return NameComment;
}

void QNameComment::release()
{
    // The group may already point to another comment; that link must survive.
    if (group && group->nameComment == this)
        group->nameComment = nullptr;
    group = nullptr;
    m_name.clear();
    // Comes last, since the pool may hand the object out again.
    pool().release(this);
}

void QNameComment::readTokens(QList<QElementToken> &tokens)
{
    // No tokens clears the name, so a reused object keeps no old one.
    m_name = tokens.isEmpty() ? QString() : tokens.first().text.trimmed();
}

ObjectPool<QNameComment> &QNameComment::pool()
{
    return ObjectPool<QNameComment>::instance();
}

QTextElementType NameCmmReg::type() const
{
    return NameComment;
}

quint32 NameCmmReg::firstCharTest() const
{
    return 1;
}

bool NameCmmReg::match(int stage, const QElementToken &token)
{
    // The first line end must carry text; later stages accept an empty one too.
    if (stage == 0)
        return token.code == QTokenizer::LineEnd && !token.text.isEmpty();
    return token.code == QTokenizer::LineEnd;
}

QTextElement *NameCmmReg::create()
{
    return QNameComment::pool().acquire();
}
