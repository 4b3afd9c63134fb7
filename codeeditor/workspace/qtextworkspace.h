#ifndef QTEXTWORKSPACE_H
#define QTEXTWORKSPACE_H

#include "framework/qinterfaceworkspace.h"

#include <QHash>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QListView;
class QMenu;
class QSCtrlManager;
class QSnippetManager;
#include "enginetext/qsyntaxtexteditor.h"
class QStackedWidget;
class QTabBar;
class QTextDocument;
class QTextEditor;
class QToolBar;
class QWidget;

// The workspace that shows the text parts of a project in the code editor:
// a tab bar for the state files, a text toolbar with the snippets and the
// messages of the shown file, the state-controller templates, and the "Code"
// menu (go to line, diagnostic navigation, commenting). Each text shown gets
// a code editor view of its own, kept until its document goes: a view that
// takes another document lays every line of it out again, which for a large
// state file costs more than a frame at each tab switch.
class QTextWorkspace : public QInterfaceWorkspace
{
    Q_OBJECT
public:
    // folder: where "/sctrls" and "/snippets" are; the program folder when empty.
    explicit QTextWorkspace(QEditorHost *host, const QString &folder = QString());
    ~QTextWorkspace() override;

    int index() const override { return 0; }
    const char *name() const override { return "text"; }
    QWidget *widget() const override;
    // The view of the text shown.
    QWidget *keyboardWidget() const override;
    void activate() override;
    void deactivate() override;
    void applyConfig() override;
    void setProject(QProject *) override {}
    void retranslate(QTranslationUnit &unit) override;

    // Shows a text part with its messages where it was left; null shows none.
    void showDocument(QSyntaxTextEditor *text);
    // Notes where the shown part's cursor and scroll bar are, so that showing
    // it again restores them.
    void storeViewState();
    QSyntaxTextEditor *shownText() const { return m_shown; }

    // The view of the text shown, or a blank one while none is. Another
    // view after each showDocument(): ask again rather than keep it.
    QTextEditor *editor() const { return m_editor; }
    // The view kept for a document; null when it has none (never shown, or
    // the document is gone).
    QTextEditor *viewOf(const QTextDocument *document) const { return m_views.value(document); }
    QTabBar *tabBar() const { return m_tabBar; }
    QMenu *codeMenu() const { return m_codeMenu; }
    QSCtrlManager *sctrls() const { return m_sctrls; }
    QSnippetManager *snippets() const { return m_snippets; }
    QComboBox *snippetCombo() const { return m_snippetCombo; }
    QComboBox *messageCombo() const { return m_messageCombo; }
    QListView *templateList() const { return m_templateList; }

    // Applies the code settings to any code editor.
    static void applyTextEditorConfig(QTextEditor *editor);

    // Reads the word lists of completion ("/completer.xml") into every view
    // if they are not read yet. The first key typed in a view reads them;
    // the program calls it once its window is up, so that neither the
    // window nor the first key waits for them.
    void loadWordLists();

    // Asks for a line (from 1), preset with the cursor's; false when
    // cancelled. A library above hands its dialog in; without one a plain
    // input box asks.
    using LineAsker = std::function<bool(QWidget *parent, int preset, int *line)>;
    static void setLineAsker(LineAsker asker);

    // The dialog that picks the shown text's code page, preset to its
    // current one: the chosen number of the code-page list, or a negative
    // number when the user cancelled or chose nothing. A library above
    // gives it; without one a plain list asks. An empty asker restores that.
    using CodePageAsker = std::function<int(QWidget *parent, int codePage)>;
    static void setCodePageAsker(CodePageAsker asker);

    // Runs the window in which one state-controller template is written or
    // changed, starting from *text, with the code settings applied to its
    // editor: true with *text edited when the user accepted, false (and
    // *text untouched) when cancelled. A library above gives it; without
    // one a plain editor window asks. An empty one restores that.
    using TemplateEditor = std::function<bool(QWidget *parent, QString *text)>;
    static void setTemplateEditor(TemplateEditor editor);

    // Editing commands on the shown text, also reached by tests.
    void goToLine(int line);   // 1-based; beyond the end asks to go to the last line
    void moveToDiagnostic(int kind, bool forward);
    // Inserts text at the cursor; the first "CURSOR" marker, if any, is where
    // the cursor ends; every marker is removed.
    void insertSnippetText(const QString &text);
    // Reads the shown file again in another code page, asking first; a
    // modified text is only reloaded when the user agrees to lose the edits.
    // Without a reload the code page is kept for the next save. A number
    // outside the code-page list changes nothing.
    void reloadInEncoding(int codePage);

signals:
    void modified();
    // The signals of the shown view, whichever it is; the view's cursor and
    // line also after another view is shown.
    void cursorChanged(QPoint position);
    void currentLineChanged(int block);
    void textChanged();

public slots:
    void modificationChanged(bool changed);
    void showContextMenu(const QPoint &pos);
    void showSctrlListTextBar(bool);
    void goToLine();
    void nextError();
    void prevError();
    void nextDepr();
    void prevDepr();
    void comment();
    void snipInsert();
    void snipNew();
    void snipEdit();
    void snipActivated(int row);
    void errorActivated(int row);
    void insertSCtrl(const QModelIndex &index);
    void selectSCtrl(const QModelIndex &index);
    void sCtrlNew();
    void sCtrlEdit();
    void sCtrlDel();
    void statusClicked() override;
    void zoomActual() override {}
    void zoomIn() override {}
    void zoomOut() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void shownModificationChanged(bool changed);

private:
    QTextEditor *makeView();
    // The Undo (Redo: redo) key of view on a step its document shares with
    // others (a script run's): the window's Undo or Redo, which the editor
    // shown takes back or does again in every text it spans; the view's own
    // when the window has none to offer.
    void sharedStepKey(QTextEditor *view, bool redo);
    // Routes the view's signals to the workspace's (on false, no longer).
    void attach(QTextEditor *view, bool on);
    void showView(QTextEditor *view);
    void dropView(const QTextDocument *document);
    bool editable() const;
    void updateVisibility(bool withPanels);
    QAction *makeAction(const QList<int> &scopes, const char *name, uint id, const QString &text,
                        bool checkable, const char *slot);

    QWidget *m_widget = nullptr;
    QTabBar *m_tabBar = nullptr;
    QToolBar *m_textToolbar = nullptr;
    QToolBar *m_templateToolbar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTextEditor *m_blank = nullptr;    // shown while no text is; holds the word lists
    QString m_wordListsPath;           // empty once read
    QTextEditor *m_editor = nullptr;   // the view shown
    QHash<const QTextDocument *, QTextEditor *> m_views;
    QListView *m_templateList = nullptr;
    QComboBox *m_snippetCombo = nullptr;
    QComboBox *m_messageCombo = nullptr;
    QMenu *m_codeMenu = nullptr;
    QAction *m_viewSctrlList = nullptr;
    QAction *m_viewTextBar = nullptr;
    QString m_selectedTemplate;   // by name, so a rescan never retargets it
    QSCtrlManager *m_sctrls = nullptr;
    QSnippetManager *m_snippets = nullptr;
    QAbstractItemModel *m_noMessages = nullptr;   // shown while no text is

    QPointer<QSyntaxTextEditor> m_shown;
};

#endif // QTEXTWORKSPACE_H
