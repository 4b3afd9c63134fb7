/*
 * Collects the keys a menu's entries already claim and marks a free one in a new text, adding it
 * to the shared set so that the next entry avoids it.
 */
#include "widgets/menumnemonics.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

QSet<QChar> takenMnemonics(const QMenu *menu)
{
    QSet<QChar> taken;
    if (!menu)
        return taken;
    for (const QAction *a : menu->actions()) {
        const QString text = a->text();
        // The bound leaves a lone '&' at the end unread, since no character follows it.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                continue;
            if (text.at(i + 1) != QLatin1Char('&')) {
                taken.insert(text.at(i + 1).toLower());
                break;
            }
            ++i; // "&&" is a plain '&'
        }
    }
    return taken;
}

QString withMnemonic(const QString &text, QSet<QChar> &taken)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (!c.isLetterOrNumber() || taken.contains(c.toLower()))
            continue;
        taken.insert(c.toLower());
        // With 'r' taken, "R&D" is escaped to "R&&D", the pair is skipped, and 'D' is marked:
        // "R&&&D".
        escaped.insert(i, QLatin1Char('&'));
        break;
    }
    return escaped;
}
