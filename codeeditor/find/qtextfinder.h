#ifndef QTEXTFINDER_H
#define QTEXTFINDER_H

#include "framework/qquickfindoption.h"

#include <QRegularExpression>

class QPlainTextEdit;

// Find and replace on one plain-text view, with the options of a find
// request (a missing key reads false). An empty search text finds nothing
// and replaces nothing. A fixed text may span lines; a regular expression is
// matched within each line, "^" and "$" anchoring the line's ends.
class QTextFinder
{
public:
    // The expression a request searches with: fixed text unless FindRegExp,
    // case-insensitive unless FindCaseSensitive. Invalid for an empty text.
    static QRegularExpression expression(const QString &text, const QQuickFindOptions &options);

    // One step: selects the next match after the selection (with
    // FindBackward the last one that starts before the selection, or at the
    // very start for a bare cursor there); false, cursor unchanged, when
    // there is none.
    static bool search(QPlainTextEdit *view, const QString &text, const QQuickFindOptions &options);
    // search, then once more from the other end with FindCircular.
    static bool find(QPlainTextEdit *view, const QString &text, const QQuickFindOptions &options);
    // all: every match of the document as one undo step; the document is
    // rewritten only when something matched; returns the number replaced.
    // Otherwise replaces the selection when it is exactly one match, read in
    // its place in the text (returns 1, else 0); the caller then finds the
    // next one.
    static int replace(QPlainTextEdit *view, const QString &text, const QString &replacement,
                       const QQuickFindOptions &options, bool all);
};

#endif // QTEXTFINDER_H
