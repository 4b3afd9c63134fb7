#include "common/viewstate.h"

#include "editor/qtexteditor.h"
#include "enginetext/qsyntaxtexteditor.h"

#include <QScrollBar>

void keepViewState(QSyntaxTextEditor *file, const QTextEditor *view, QPoint pos)
{
    if (!file || !view || view->document() != file->document)
        return;
    file->viewState.line = pos.x();
    file->viewState.column = pos.y();
    file->viewState.scroll = view->verticalScrollBar()->value();
}
