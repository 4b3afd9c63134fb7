/*
 * Turns the tokens of a line into at most ten integers and hands them out in a QVariant whose type
 * depends on how many were read. release() clears them and leaves the group before the element
 * returns to its pool.
 */
#include "text/qintnparam.h"

#include "text/qtokenizer.h"

#include <QPoint>

QIntNParam::QIntNParam()
{
    valueKind = QTextElementSubType::ValueIntegerList;
}

void QIntNParam::release()
{
    count = 0;
    std::fill(values, values + MaxValues, 0);
    resetParam();
    pool().release(this);
}

void QIntNParam::readTokens(QList<QElementToken> &tokens)
{
    count = 0;
    std::fill(values, values + MaxValues, 0);
    // Tokens 0 and 1 are the name and "="; steps of two skip the commas, so "p = 3, 4" reads
    // tokens 2 and 4.
    for (int i = 2; i < tokens.size() && count < MaxValues; i += 2) {
        const QElementToken &token = tokens.at(i);
        // The comment token that may close the line is no number.
        if (token.code == QTokenizer::LineEnd)
            break;
        bool ok = false;
        const int v = token.text.toInt(&ok, 10);
        // Text that is no int, such as "2.5", is stored as 0, so the values after it keep their
        // positions.
        values[count++] = ok ? v : 0;
    }
}

QVariant QIntNParam::value() const
{
    if (count == 1)
        return values[0];
    if (count == 2)
        return QPoint(values[0], values[1]);
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list.append(values[i]);
    return list;
}

ObjectPool<QIntNParam> &QIntNParam::pool()
{
    return ObjectPool<QIntNParam>::instance();
}
