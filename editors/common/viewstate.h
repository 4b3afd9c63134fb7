#ifndef VIEWSTATE_H
#define VIEWSTATE_H

#include <QPoint>

class QAbstractItemModel;
class QSyntaxTextEditor;
class QTextEditor;
class QTreeView;

// Notes in file where view's cursor (pos: line, column) and scroll bar stand,
// so that the file shows again as it was left. Nothing when file or view is
// null or the view shows another text.
void keepViewState(QSyntaxTextEditor *file, const QTextEditor *view, QPoint pos);

// Gives the outline view another model (nothing when view is null or shows
// model already). The view makes a selection model for each model it takes
// and keeps the old one (its child, still following the old model): it is
// deleted here, or every switch of files would leave one more.
void setOutlineModel(QTreeView *view, QAbstractItemModel *model);

#endif // VIEWSTATE_H
