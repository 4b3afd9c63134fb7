#ifndef QTEXTDOCUMENTEDITOR_H
#define QTEXTDOCUMENTEDITOR_H

#include "framework/qinterfaceeditor.h"

#include <QList>
#include <QPoint>
#include <QPointer>

class QSyntaxTextEditor;
class QTextEditor;
class QTextWorkspace;
class QTreeView;

// The base of the main editors that edit a text part of the project: they
// all work in the one code editor of the text workspace, which must be
// registered before any of them is made. Supplies the Edit commands, find
// and replace, and the status texts of the cursor.
class QTextDocumentEditor : public QInterfaceEditor
{
    Q_OBJECT
public:
    // host: the shell (null: none); workspace: the text workspace, null
    // looks it up in the host.
    explicit QTextDocumentEditor(QEditorHost *host, QTextWorkspace *workspace = nullptr);

    bool isModified() const override;
    int panels() const override { return 3; }
    int workspaceIndex() const override { return 0; }
    void activate(bool connect) override;
    void deactivate() override;
    void navigateTo(int file, int column, int line) override;

    // The text part shown, or null.
    virtual QSyntaxTextEditor *document() const = 0;
    // The view of the shown text's outline, which follows the cursor when
    // "auto_expand_tree" is on; null when the editor shows none.
    virtual QTreeView *outlineView() const { return nullptr; }

    QTextWorkspace *workspace() const { return m_workspace; }
    // The workspace's view of the text shown; another after the workspace
    // shows another text, so never kept.
    QTextEditor *view() const;

public slots:
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void find(const QString &text, const QQuickFindOptions &options) override;
    void replace(const QString &text, const QString &replacement, const QQuickFindOptions &options,
                 bool all) override;
    virtual void cursorChanged(QPoint pos);
    virtual void currLineChanged(int block);
    void updated();

private slots:
    // The syntax error count of the status bar, again: called whenever the
    // text's messages are collected, so that it follows every check (one the
    // engine version started too), and whenever its outline is read again
    // (the count of unique commands), not only the cursor.
    void showErrorCount();

private:
    // Follows the messages of doc (null: of none) for showErrorCount.
    void watchMessages(QSyntaxTextEditor *doc);

    QTextWorkspace *m_workspace;
    QPointer<QSyntaxTextEditor> m_watched;
    QList<QMetaObject::Connection> m_countConnections;
};

#endif // QTEXTDOCUMENTEDITOR_H
