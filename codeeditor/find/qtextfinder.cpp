#include "find/qtextfinder.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {

bool option(const QQuickFindOptions &options, QQuickFindOption key)
{
    return options.value(key, false);
}

// The replacement of one match: a regular expression's "\N" names its
// capture N; a fixed text is inserted as it stands.
QString replacementFor(const QRegularExpressionMatch &match, const QString &replacement, bool regExp)
{
    if (!regExp)
        return replacement;
    QString out;
    for (int i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replacement.size() && replacement.at(i + 1).isDigit()) {
            out += match.captured(replacement.at(i + 1).digitValue());
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// One match in document positions; start -1 for none.
struct Hit
{
    int start = -1;
    int end = -1;
    QRegularExpressionMatch match;
};

Qt::CaseSensitivity caseOf(const QQuickFindOptions &options)
{
    return option(options, FindCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// A regular expression is matched line by line, as in any code editor: "^"
// and "$" stand for the ends of each line, and "\s+$" never reaches into the
// next line. A fixed text is found in the whole text, so that a text of
// several lines matches across their ends.

// The first non-empty match that starts at from or later.
Hit forwardHit(const QTextDocument *doc, const QString &text, const QRegularExpression &rx,
               const QQuickFindOptions &options, int from)
{
    Hit hit;
    if (!option(options, FindRegExp)) {
        const QString full = doc->toPlainText();
        const int at = int(full.indexOf(text, from, caseOf(options)));
        if (at >= 0) {
            hit.start = at;
            hit.end = at + int(text.size());
        }
        return hit;
    }
    QTextBlock block = doc->findBlock(from);
    int offset = block.isValid() ? from - block.position() : 0;
    for (; block.isValid(); block = block.next(), offset = 0) {
        QRegularExpressionMatchIterator it = rx.globalMatch(block.text(), offset);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() > 0) {
                hit.start = block.position() + int(m.capturedStart());
                hit.end = block.position() + int(m.capturedEnd());
                hit.match = m;
                return hit;
            }
        }
    }
    return hit;
}

// The last non-empty match that starts at from or earlier.
Hit backwardHit(const QTextDocument *doc, const QString &text, const QRegularExpression &rx,
                const QQuickFindOptions &options, int from)
{
    Hit hit;
    if (from < 0)
        return hit;
    if (!option(options, FindRegExp)) {
        const QString full = doc->toPlainText();
        const int at = int(full.lastIndexOf(text, from, caseOf(options)));
        if (at >= 0) {
            hit.start = at;
            hit.end = at + int(text.size());
        }
        return hit;
    }
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid())
        block = doc->lastBlock();
    bool first = true;
    for (; block.isValid(); block = block.previous(), first = false) {
        const QString line = block.text();
        const int limit = first ? from - block.position() : int(line.size());
        QRegularExpressionMatchIterator it = rx.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() > limit)
                break;
            if (m.capturedLength() > 0) {
                hit.start = block.position() + int(m.capturedStart());
                hit.end = block.position() + int(m.capturedEnd());
                hit.match = m;
            }
        }
        if (hit.start >= 0)
            return hit;
    }
    return hit;
}

// Whether start..end is itself a match, read in its place in the text, so
// that lookarounds see what surrounds it; the match in *found.
bool isMatchAt(const QTextDocument *doc, const QString &text, const QRegularExpression &rx,
               const QQuickFindOptions &options, int start, int end, QRegularExpressionMatch *found)
{
    if (end <= start)
        return false;
    if (!option(options, FindRegExp)) {
        if (end - start != text.size())
            return false;
        return QStringView(doc->toPlainText()).mid(start, end - start).compare(text, caseOf(options)) == 0;
    }
    const QTextBlock block = doc->findBlock(start);
    if (!block.isValid() || end > block.position() + block.length() - 1)
        return false;
    const QRegularExpressionMatch m = rx.match(block.text(), start - block.position(), QRegularExpression::NormalMatch,
                                               QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch() || m.capturedEnd() != end - block.position())
        return false;
    *found = m;
    return true;
}

} // namespace

QRegularExpression QTextFinder::expression(const QString &text, const QQuickFindOptions &options)
{
    if (text.isEmpty())
        return QRegularExpression(QStringLiteral("("));   // invalid: matches nothing
    QRegularExpression::PatternOptions flags = QRegularExpression::MultilineOption;
    if (!option(options, FindCaseSensitive))
        flags |= QRegularExpression::CaseInsensitiveOption;
    const QString pattern = option(options, FindRegExp) ? text : QRegularExpression::escape(text);
    return QRegularExpression(pattern, flags);
}

bool QTextFinder::search(QPlainTextEdit *view, const QString &text, const QQuickFindOptions &options)
{
    const QRegularExpression rx = expression(text, options);
    if (!view || !rx.isValid())
        return false;
    QTextCursor cursor = view->textCursor();
    Hit hit;
    if (option(options, FindBackward)) {
        // A match must start before the selection, which is most often the
        // match found last; only a bare cursor at the very start may find a
        // match that starts right there.
        int from = cursor.selectionStart() - 1;
        if (from < 0 && !cursor.hasSelection())
            from = 0;
        hit = backwardHit(view->document(), text, rx, options, from);
    } else {
        hit = forwardHit(view->document(), text, rx, options, cursor.selectionEnd());
    }
    if (hit.start < 0)
        return false;
    cursor.setPosition(hit.start);
    cursor.setPosition(hit.end, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
    return true;
}

bool QTextFinder::find(QPlainTextEdit *view, const QString &text, const QQuickFindOptions &options)
{
    if (!view || text.isEmpty())
        return false;
    if (search(view, text, options))
        return true;
    if (!option(options, FindCircular))
        return false;
    QTextCursor cursor = view->textCursor();
    const QTextCursor before = cursor;
    cursor.movePosition(option(options, FindBackward) ? QTextCursor::End : QTextCursor::Start);
    view->setTextCursor(cursor);
    if (search(view, text, options))
        return true;
    view->setTextCursor(before);
    return false;
}

int QTextFinder::replace(QPlainTextEdit *view, const QString &text, const QString &replacement,
                         const QQuickFindOptions &options, bool all)
{
    const QRegularExpression rx = expression(text, options);
    if (!view || !rx.isValid() || view->isReadOnly())
        return 0;
    const bool regExp = option(options, FindRegExp);
    QTextDocument *doc = view->document();
    if (all) {
        QString result;
        int count = 0;
        if (regExp) {
            for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
                const QString line = block.text();
                int from = 0;
                QRegularExpressionMatchIterator it = rx.globalMatch(line);
                while (it.hasNext()) {
                    const QRegularExpressionMatch m = it.next();
                    if (m.capturedLength() == 0)
                        continue;
                    result += QStringView(line).mid(from, m.capturedStart() - from);
                    result += replacementFor(m, replacement, true);
                    from = int(m.capturedEnd());
                    ++count;
                }
                result += QStringView(line).mid(from);
                if (block.next().isValid())
                    result += QLatin1Char('\n');
            }
        } else {
            const QString full = doc->toPlainText();
            const Qt::CaseSensitivity cs = caseOf(options);
            int from = 0;
            for (int at = int(full.indexOf(text, 0, cs)); at >= 0; at = int(full.indexOf(text, from, cs))) {
                result += QStringView(full).mid(from, at - from);
                result += replacement;
                from = at + int(text.size());
                ++count;
            }
            result += QStringView(full).mid(from);
        }
        if (count == 0)
            return 0;
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(result);
        cursor.endEditBlock();
        return count;
    }
    QTextCursor cursor = view->textCursor();
    if (!cursor.hasSelection())
        return 0;
    // The selection is compared where it stands, not as the text the cursor
    // hands out: that text holds paragraph separators for line ends and
    // knows nothing of what follows the selection.
    QRegularExpressionMatch m;
    if (!isMatchAt(doc, text, rx, options, cursor.selectionStart(), cursor.selectionEnd(), &m))
        return 0;
    cursor.insertText(replacementFor(m, replacement, regExp));
    view->setTextCursor(cursor);
    return 1;
}
