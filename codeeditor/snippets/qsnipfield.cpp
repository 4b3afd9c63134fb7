/*
 * Replaces the characters that XML reserves by entities, in a single pass so that the ampersands
 * it writes are not escaped again.
 */
#include "snippets/qsnipfield.h"

QString xmlEscaped(const QString &text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    // Quotes change only for attributes: a "b" & c becomes a &quot;b&quot; &amp; c there, and a
    // "b" &amp; c as element content.
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (attribute && c == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else
            out += c;
    }
    return out;
}
