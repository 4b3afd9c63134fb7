#ifndef QSTATESEDITOR_H
#define QSTATESEDITOR_H

#include "states/vardlg.h"
#include "workspace/qtextdocumenteditor.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QProject;
class QStatesEditorData;
class QSyntaxTextEditor;
class QTabBar;
class QTextDocument;
class QTreeView;
struct PalFXParams;

// The editor of a character's state files (CNS, ST): one tab per file of the
// project's ordered list, the current tab's file in the text workspace's
// code editor. Tabs add, open, save, close (removing the file from the
// project) and reorder the project's list. Its tools write into the current
// file: the variable usage log and PalFX controllers; it also switches the
// outline to the variables' view and opens the offset viewer.
class QStatesEditor : public QTextDocumentEditor
{
    Q_OBJECT
public:
    // workspace: the text workspace; null looks it up in the controller.
    explicit QStatesEditor(QEditorHost *host, QTextWorkspace *workspace = nullptr);
    ~QStatesEditor() override;

    int index() const override { return 4; }
    const char *actionName() const override { return "editor_st"; }
    const char *name() const override { return "states"; }
    QMenu *menu() const override { return m_menu; }
    int panels() const override { return 11; }
    int fileType() const override { return 4; }
    int projectTypes() const override { return 2; }
    int actionId() const override { return 208; }
    void initialize() override {}
    void applyConfig() override {}
    void activate(bool connect) override;
    void deactivate() override;
    void setProject(QProject *project) override;
    void retranslate(QTranslationUnit &unit) override;
    void navigateTo(int file, int column, int line) override;

    // The state file of the current tab; null when no tab is current.
    QSyntaxTextEditor *document() const override;
    QProject *project() const { return m_project; }
    QTreeView *outlineView() const override { return m_outlineView; }
    bool varListMode() const { return m_varListMode; }
    // The named control's action ("st_new" ... "st_throw"); null for another name.
    QAction *action(const QString &name) const;

    // The variable usage log of texts, in their order, as the options ask.
    // Texts without an engine-language outline add nothing.
    static QString variableLog(const QList<QSyntaxTextEditor *> &texts, const VarDlg::Values &options);
    // Writes text at the code editor's cursor as one undo step (replacing a
    // selection) and gives the editor the focus. False without a current file.
    bool insertText(const QString &text);
    // Where whole states go in a text whose cursor is at position: the start
    // of the first "[Statedef" line below the cursor's line (with the comment
    // lines right above it, its title), so that the
    // state the cursor is in keeps its controllers and groups of constants
    // stay whole; the end of the text when no state follows.
    static int stateBoundary(const QTextDocument *document, int position);
    // Writes whole states at the state boundary after the code editor's
    // cursor, on lines of their own with a blank line around them, as one
    // undo step, and puts the cursor at their start. False without a current
    // file.
    bool insertStates(const QString &text);

    // What the throw command runs (the scripting engine, above this library,
    // installs it): given the parent window and the project, the text to
    // insert at the cursor; an empty text inserts nothing. Without one the
    // command says the throw creator is missing.
    using ThrowCreator = std::function<QString(QWidget *parent, QProject *project)>;
    static void setThrowCreator(ThrowCreator creator);

signals:
    void enabled(bool on);

public slots:
    // One Undo or Redo spans every state file a script run edited.
    void undo() override;
    void redo() override;
    void clear() override;
    void open() override;
    void save() override;
    void saveAs() override;
    void replace(const QString &text, const QString &replacement, const QQuickFindOptions &options,
                 bool all) override;
    void textChanged();
    void cursorChanged(QPoint pos) override;
    void viewSelItem(const QModelIndex &index);
    void tabChanged(int index);
    void tabMoved(int from, int to);
    void tabClosed(int index);
    void varList(bool on);
    void varLog();
    void palFXEditor();
    void offsetViewer();
    void throwCreator();

private:
    void createMenu();
    void setUpOutlineView();
    QAction *menuAction(const char *name, uint id, const char *slot, bool tool, bool checkable = false);
    void updateAvailability();
    // Opens or saves path as a new state file of the project; false (the
    // file stays out of the project) when it cannot be read.
    bool addFile(const QString &path);
    QTabBar *tabs() const;
    // Whether d is the text of one of the project's state files.
    bool isStateDocument(const QTextDocument *d) const;
    QString tabText(const QSyntaxTextEditor *text) const;
    // Every tab's title and modified mark as its file stands, and from then
    // on whenever a file's modified state changes (an Undo of one file may
    // take back a script run in the others). Nothing while the tabs do not
    // list the project's files.
    void refreshTabTexts();
    void connectTabs(bool on);
    QString actionText(uint id, const char *fallback) const;

    QPointer<QProject> m_project;
    QPointer<QSyntaxTextEditor> m_currentFile;
    QPointer<QStatesEditorData> m_editorData;
    bool m_varListMode = false;
    QMenu *m_menu = nullptr;
    QTreeView *m_outlineView = nullptr;
    bool m_ownOutlineView = false;
    QList<QAction *> m_actions;
};

#endif // QSTATESEDITOR_H
