#include "find/qtextfinder.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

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

} // namespace

QRegularExpression QTextFinder::expression(const QString &text, const QQuickFindOptions &options)
{
    if (text.isEmpty())
        return QRegularExpression(QStringLiteral("("));   // invalid: matches nothing
    QRegularExpression::PatternOptions flags = QRegularExpression::NoPatternOption;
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
    const QString fullText = view->toPlainText();
    QTextCursor cursor = view->textCursor();
    QRegularExpressionMatch hit;
    const bool backward = option(options, FindBackward);
    if (backward) {
        int from = cursor.selectionStart() - 1;
        if (from < 1)
            from = 0;
        for (int pos = from; pos >= 0 && !hit.hasMatch(); --pos) {
            QRegularExpressionMatch m =
                rx.match(fullText, pos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch() && m.capturedLength() > 0)
                hit = m;
        }
    } else {
        QRegularExpressionMatchIterator it = rx.globalMatch(fullText, cursor.selectionEnd());
        while (it.hasNext()) {
            QRegularExpressionMatch m = it.next();
            if (m.capturedLength() > 0) {
                hit = m;
                break;
            }
        }
    }
    if (!hit.hasMatch())
        return false;
    cursor.setPosition(hit.capturedStart());
    cursor.setPosition(hit.capturedEnd(), QTextCursor::KeepAnchor);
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
    if (all) {
        const QString fullText = view->toPlainText();
        QString result;
        int from = 0;
        int count = 0;
        QRegularExpressionMatchIterator it = rx.globalMatch(fullText);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() == 0)
                continue;
            result += fullText.mid(from, m.capturedStart() - from) + replacementFor(m, replacement, regExp);
            from = m.capturedEnd();
            ++count;
        }
        if (count == 0)
            return 0;
        result += fullText.mid(from);
        QTextCursor cursor(view->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(result);
        cursor.endEditBlock();
        return count;
    }
    QTextCursor cursor = view->textCursor();
    if (!cursor.hasSelection())
        return 0;
    const QString selected = cursor.selectedText();
    const QRegularExpression exact(QRegularExpression::anchoredPattern(rx.pattern()), rx.patternOptions());
    const QRegularExpressionMatch m = exact.match(selected);
    if (!m.hasMatch())
        return 0;
    cursor.insertText(replacementFor(m, replacement, regExp));
    view->setTextCursor(cursor);
    return 1;
}
