#include "workspace/qtextdocumenteditor.h"

#include "core/qmugenmodel.h"
#include "core/qmessages.h"
#include "core/quserprompt.h"
#include "editor/qtexteditor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "find/qtextfinder.h"
#include "framework/qeditorhost.h"
#include "outline/qmugensyntaxhierarchy.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"
#include "workspace/qtextworkspace.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QTreeView>

QTextDocumentEditor::QTextDocumentEditor(QEditorHost *host, QTextWorkspace *workspace)
    : QInterfaceEditor(host)
    , m_workspace(workspace)
{
    if (!m_workspace && host)
        m_workspace = qobject_cast<QTextWorkspace *>(host->workspace(0));
}

QTextEditor *QTextDocumentEditor::view() const
{
    return m_workspace ? m_workspace->editor() : nullptr;
}

bool QTextDocumentEditor::isModified() const
{
    QTextEditor *v = view();
    return v && v->document() && v->document()->isModified();
}

void QTextDocumentEditor::activate(bool connect)
{
    QInterfaceEditor::activate(connect);
    QTextEditor *v = view();
    if (!connect || !v)
        return;
    // Through the workspace: the view changes with the text shown.
    QObject::connect(m_workspace, SIGNAL(cursorChanged(QPoint)), this, SLOT(cursorChanged(QPoint)),
                     Qt::UniqueConnection);
    QObject::connect(m_workspace, SIGNAL(currentLineChanged(int)), this, SLOT(currLineChanged(int)),
                     Qt::UniqueConnection);
    if (QSyntaxTextEditor *doc = document())
        QObject::connect(doc, SIGNAL(hierarchyUpdated()), this, SLOT(updated()), Qt::UniqueConnection);
    v->setFocus(Qt::OtherFocusReason);
    const QTextCursor cursor = v->textCursor();
    cursorChanged(QPoint(cursor.blockNumber(), cursor.positionInBlock()));
}

void QTextDocumentEditor::deactivate()
{
    QInterfaceEditor::deactivate();
    QTextEditor *v = view();
    if (!v)
        return;
    m_workspace->storeViewState();
    disconnect(m_workspace, SIGNAL(cursorChanged(QPoint)), this, SLOT(cursorChanged(QPoint)));
    disconnect(m_workspace, SIGNAL(currentLineChanged(int)), this, SLOT(currLineChanged(int)));
    if (QSyntaxTextEditor *doc = document())
        disconnect(doc, SIGNAL(hierarchyUpdated()), this, SLOT(updated()));
    watchMessages(nullptr);
    m_workspace->showDocument(nullptr);
}

void QTextDocumentEditor::navigateTo(int, int column, int line)
{
    QTextEditor *v = view();
    if (!v || !v->document())
        return;
    v->showLine(line, 2);
    QTextCursor cursor = v->textCursor();
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, column);
    v->setTextCursor(cursor);
}

void QTextDocumentEditor::undo() { if (view()) view()->undo(); }
void QTextDocumentEditor::redo() { if (view()) view()->redo(); }
void QTextDocumentEditor::cut() { if (view()) view()->cut(); }
void QTextDocumentEditor::copy() { if (view()) view()->copy(); }
void QTextDocumentEditor::paste() { if (view()) view()->paste(); }

void QTextDocumentEditor::find(const QString &text, const QQuickFindOptions &options)
{
    QTextEditor *v = view();
    // An empty search has nothing to look for.
    if (!v || !v->document() || text.isEmpty())
        return;
    if (!QTextFinder::find(v, text, options))
        QUserPrompt::instance()->information(tr("Find"), tr("No text found!"));
}

void QTextDocumentEditor::replace(const QString &text, const QString &replacement,
                                  const QQuickFindOptions &options, bool all)
{
    QTextEditor *v = view();
    if (!v || !v->document() || text.isEmpty())
        return;
    QTextFinder::replace(v, text, replacement, options, all);
    if (!all)
        find(text, options);
}

void QTextDocumentEditor::cursorChanged(QPoint pos)
{
    QEditorHost *shell = host();
    QTextEditor *v = view();
    if (!shell || !v)
        return;
    const int lines = v->document() ? v->document()->blockCount() : 1;
    shell->setStatusText(0, tr("Line: %1, Column: %2, Line count: %3").arg(pos.x() + 1).arg(pos.y() + 1).arg(lines));
    // Every text shown comes through here (activation, another state file).
    watchMessages(document());
    showErrorCount();
    if (QSyntaxTextEditor *doc = document())
        shell->setStatusText(2, tr("Encoding: %1").arg(doc->codePageName()));
}

void QTextDocumentEditor::watchMessages(QSyntaxTextEditor *doc)
{
    if (doc == m_watched && (doc || m_countConnections.isEmpty()))
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_countConnections))
        disconnect(c);
    m_countConnections.clear();
    m_watched = doc;
    if (!doc)
        return;
    // A check refills the messages: removed, then added one by one.
    m_countConnections << connect(&doc->messages, &QAbstractItemModel::rowsRemoved, this,
                                  &QTextDocumentEditor::showErrorCount)
                       << connect(&doc->messages, &QAbstractItemModel::rowsInserted, this,
                                  &QTextDocumentEditor::showErrorCount)
                       // The count of unique commands is the outline's, which
                       // comes later (from another thread) than the check.
                       << connect(doc, &QSyntaxTextEditor::hierarchyUpdated, this,
                                  &QTextDocumentEditor::showErrorCount);
}

void QTextDocumentEditor::showErrorCount()
{
    QEditorHost *shell = host();
    if (!shell || !view())
        return;
    QSyntaxTextEditor *doc = document();
    QSyntaxProcessor *processor = doc ? doc->processor() : nullptr;
    QString base = tr("Syntax error count: %1").arg(processor ? processor->errorCount() : 0);
    auto *outline = processor ? dynamic_cast<QMugenSyntaxHierarchy *>(processor->hierarchy()) : nullptr;
    if (outline && outline->uniqueCommands() > 0)
        base = tr("%1, Unique commands: %2").arg(base).arg(outline->uniqueCommands());
    shell->setStatusText(1, base);
}

void QTextDocumentEditor::currLineChanged(int block)
{
    if (!QMugenModel::instance()->settings().value(QStringLiteral("auto_expand_tree")).toBool())
        return;
    QTreeView *tree = outlineView();
    QSyntaxTextEditor *doc = document();
    QSyntaxProcessor *processor = doc ? doc->processor() : nullptr;
    QSyntaxHierarchy *outline = processor ? processor->hierarchy() : nullptr;
    // Only the section tree has a row for every line; the variable tree
    // (mode 1) is left as the user opened it.
    if (!tree || !outline || outline->mode() != 0 || tree->model() != outline)
        return;
    tree->collapseAll();
    const QModelIndex index = outline->indexForLine(block);
    if (!index.isValid())
        return;
    if (QItemSelectionModel *selection = tree->selectionModel())
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // The branch down to the row is opened, whatever the view's own rules
    // for opening parents while it scrolls.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        tree->expand(parent);
    tree->expand(index);
    tree->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void QTextDocumentEditor::updated()
{
    if (QTextEditor *v = view())
        currLineChanged(v->textCursor().blockNumber());
}
