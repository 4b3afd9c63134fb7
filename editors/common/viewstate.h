#ifndef VIEWSTATE_H
#define VIEWSTATE_H

#include <QPoint>

class QSyntaxTextEditor;
class QTextEditor;

// Notes in file where view's cursor (pos: line, column) and scroll bar stand,
// so that the file shows again as it was left. Nothing when file or view is
// null or the view shows another text.
void keepViewState(QSyntaxTextEditor *file, const QTextEditor *view, QPoint pos);

#endif // VIEWSTATE_H
