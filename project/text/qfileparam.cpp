#include "text/qfileparam.h"

#include "text/qtokenizer.h"

QFileParam::QFileParam()
{
    valueKind = QTextElementSubType::ValueFile;
}

void QFileParam::release()
{
    resetString();
    pool().release(this);
}

void QFileParam::readTokens(QList<QElementToken> &tokens)
{
    m_text.clear();
    int own = tokens.size();
    // A trailing comment token is none of the line's own tokens.
    if (own > 0 && tokens.at(own - 1).code == QTokenizer::LineEnd)
        --own;
    if (own < 3 || !firstBlock.isValid())
        return;
    const QString line = firstBlock.text();
    const QElementToken &first = tokens.at(2);
    const QElementToken &last = tokens.at(own - 1);
    // The raw text: a quoted name keeps its quotes, an overlong one its end.
    const int from = qBound(0, first.column, int(line.size()));
    const int to = qBound(from, last.end, int(line.size()));
    m_text = line.mid(from, to - from);
}

ObjectPool<QFileParam> &QFileParam::pool()
{
    return ObjectPool<QFileParam>::instance();
}
