// Find and replace over the animations, by action number and name, in the
// visual mode (the text mode finds in the AIR text).

#include "animations/qanimationseditor.h"

#include "core/quserprompt.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimations.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString tr2(const char *text)
{
    return QCoreApplication::translate("QAnimationsEditor", text);
}

// Plain text is escaped, so that a name such as "a.b" finds only a literal dot. No pattern options
// are set, which leaves the search case sensitive. An invalid expression is returned as it is;
// callers check isValid() before matching.
QRegularExpression findPattern(const QString &text, const QQuickFindOptions &options)
{
    const bool regExp = options.value(FindRegExp, false);
    return QRegularExpression(regExp ? text : QRegularExpression::escape(text));
}

// Plain text must equal the whole action number but may be any part of the name: "20" finds action
// 20 and not 200, yet also finds a name containing "20". A regular expression may match just a
// part of the number, so there "20" finds 200 as well.
bool matches(const QAnimation *a, const QRegularExpression &re, bool regExp)
{
    const QString number = QString::number(a->number());
    if (regExp && re.match(number).hasMatch())
        return true;
    const QRegularExpression whole(QRegularExpression::anchoredPattern(re.pattern()));
    if (whole.match(number).hasMatch())
        return true;
    return re.match(a->name()).hasMatch();
}

} // namespace

// Searches from the neighbour of start to the end of the list in the chosen direction, without
// wrapping. The start itself is not tested, so a start of -1 covers the whole list forwards and a
// start of count covers it backwards. Returns -1 for no match, empty text or an invalid
// expression.
int QAnimationsEditor::searchAnimation(int start, const QString &text, const QQuickFindOptions &options) const
{
    if (!m_animations || text.isEmpty())
        return -1;
    const QRegularExpression re = findPattern(text, options);
    if (!re.isValid())
        return -1;
    const bool regExp = options.value(FindRegExp, false);
    const int step = options.value(FindBackward, false) ? -1 : 1;
    const int count = m_animations->count();
    for (int i = start + step; i >= 0 && i < count; i += step) {
        if (matches(m_animations->at(uint(i)), re, regExp))
            return i;
    }
    return -1;
}

void QAnimationsEditor::find(const QString &text, const QQuickFindOptions &options)
{
    if (workspaceIndex() == 0) {
        QTextDocumentEditor::find(text, options);
        return;
    }
    if (!m_animations)
        return;
    const QString title = tr2("Find");
    const QRegularExpression re = findPattern(text, options);
    if (!re.isValid()) {
        QUserPrompt::instance()->warning(title, tr2("The text \"%1\" is not a valid regular expression: %2.")
                                                    .arg(text, re.errorString()));
        return;
    }
    int found = -1;
    // Empty text skips the search and ends in the message that nothing was found.
    if (!text.isEmpty()) {
        found = searchAnimation(m_animations->currentAnimation, text, options);
        if (found < 0 && options.value(FindCircular, false)) {
            const bool backward = options.value(FindBackward, false);
            // The second pass starts just outside the list and runs over all of it, so the current
            // animation is tested too: when it is the only match, it is found again.
            found = searchAnimation(backward ? m_animations->count() : -1, text, options);
        }
    }
    if (found < 0) {
        QUserPrompt::instance()->information(title, tr2("No animation found!"));
        return;
    }
    definePos(found);
}

// The replacement takes the place of the whole number or name, not just of the matched part. One
// to five digits set the number, so "00012" gives 12; anything else, six digits included, becomes
// the name. Equal values are not written, which avoids an empty edit.
void QAnimationsEditor::replaceIn(QAnimation *a, const QString &replacement)
{
    static const QRegularExpression number(QStringLiteral("^(\\d{1,5})$"));
    if (number.match(replacement).hasMatch()) {
        if (a->number() != replacement.toInt())
            a->setNumber(replacement.toInt());
    } else if (a->name() != replacement) {
        a->setName(replacement);
    }
}

void QAnimationsEditor::replace(const QString &text, const QString &replacement, const QQuickFindOptions &options,
                                bool all)
{
    if (workspaceIndex() == 0) {
        QTextDocumentEditor::replace(text, replacement, options, all);
        return;
    }
    if (!m_animations || text.isEmpty())
        return;
    const QRegularExpression re = findPattern(text, options);
    if (!re.isValid()) {
        QUserPrompt::instance()->warning(tr2("Find"), tr2("The text \"%1\" is not a valid regular expression: %2.")
                                                          .arg(text, re.errorString()));
        return;
    }
    makeCurrent();
    forceStop();
    const bool regExp = options.value(FindRegExp, false);
    if (all) {
        // Renaming may re-read the list: collect the matches first.
        QList<QAnimation *> hits;
        for (QAnimation *a : m_animations->animations()) {
            if (matches(a, re, regExp))
                hits << a;
        }
        // All of them one step of the text's undo.
        m_animations->beginMacro();
        for (QAnimation *a : std::as_const(hits)) {
            // An earlier replacement may have dropped this animation from the list. Only the
            // pointer is compared here; it is not followed until it is known to be in the list.
            if (m_animations->animations().contains(a))
                replaceIn(a, replacement);
        }
        m_animations->endMacro();
        selPosChanged(m_animations->currentAnimation);
        return;
    }
    // The shown animation is changed only if it matches, and the search then moves on either way.
    // Repeated calls thus step through the matches one by one.
    if (QAnimation *a = shownAnimation(); a && matches(a, re, regExp))
        replaceIn(a, replacement);
    selPosChanged(m_animations->currentAnimation);
    find(text, options);
}
