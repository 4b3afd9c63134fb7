#include "common/viewstate.h"

#include "editor/qtexteditor.h"
#include "enginetext/qsyntaxtexteditor.h"

#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTreeView>

void keepViewState(QSyntaxTextEditor *file, const QTextEditor *view, QPoint pos)
{
    if (!file || !view || view->document() != file->document)
        return;
    file->viewState.line = pos.x();
    file->viewState.column = pos.y();
    file->viewState.scroll = view->verticalScrollBar()->value();
}

void setOutlineModel(QTreeView *view, QAbstractItemModel *model)
{
    if (!view || view->model() == model)
        return;
    QItemSelectionModel *old = view->selectionModel();
    view->setModel(model);
    if (old && old != view->selectionModel() && old->parent() == view)
        delete old;
}
