#include "text/qversionparam.h"

#include "text/qtokenizer.h"

#include <QRegularExpression>

QVersionParam::QVersionParam()
{
    valueKind = QTextElementSubType::ValueVersion;
}

void QVersionParam::release()
{
    version = 0;
    resetParam();
    pool().release(this);
}

void QVersionParam::readTokens(QList<QElementToken> &tokens)
{
    version = 0;
    // A comment that ends the line reaches the recognisers as a token of its
    // own when a group header follows; it is no part of the value.
    int own = int(tokens.size());
    if (own > 0 && tokens.at(own - 1).code == QTokenizer::LineEnd)
        --own;
    if (own != 3 || tokens.at(2).code != QTokenizer::Real)
        return;
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d+)\\.(\\d+)")));
    const QRegularExpressionMatch m = pattern.match(tokens.at(2).text);
    if (!m.hasMatch())
        return;
    bool okMajor = false;
    bool okMinor = false;
    const uint major = m.captured(1).toUInt(&okMajor, 10);
    const uint minor = m.captured(2).toUInt(&okMinor, 10);
    // Each part has eight bits in the version value; larger numbers are no
    // version the value can hold.
    if (!okMajor || !okMinor || major > 0xFF || minor > 0xFF)
        return;
    version = ((major << 8) | minor) << 16;
}

QVariant QVersionParam::value() const
{
    return version;
}

ObjectPool<QVersionParam> &QVersionParam::pool()
{
    return ObjectPool<QVersionParam>::instance();
}
