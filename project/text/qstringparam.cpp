/*
 * Holds a parameter's string beside its written form: readTokens() fills it from a line's tokens,
 * and setText() updates both.
 */
#include "text/qstringparam.h"

QStringParam::QStringParam()
{
    valueKind = QTextElementSubType::ValueString;
}

void QStringParam::release()
{
    resetString();
    pool().release(this);
}

void QStringParam::resetString()
{
    m_text.clear();
    resetParam();
}

void QStringParam::readTokens(QList<QElementToken> &tokens)
{
    // The value is the third token; a line with fewer tokens gives an empty string.
    m_text = tokens.size() > 2 ? tokens.at(2).text : QString();
}

QVariant QStringParam::value() const
{
    return m_text;
}

void QStringParam::setText(const QString &s)
{
    m_text = s;
    setValueText(QLatin1Char('"') + s + QLatin1Char('"'));
}

ObjectPool<QStringParam> &QStringParam::pool()
{
    return ObjectPool<QStringParam>::instance();
}
