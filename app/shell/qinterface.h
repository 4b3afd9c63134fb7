#ifndef QINTERFACE_H
#define QINTERFACE_H

#include "actions/qactionmanager.h"
#include "framework/qeditorhost.h"
#include "framework/qeditorpanels.h"
#include "framework/qquickfindoption.h"
#include "layout/qpresettarget.h"
#include "core/qprojecttypes.h"
#include "shell/qclipboardaction.h"

#include <QActionGroup>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractItemView;
class QEngineRun;
class QHistoryManager;
class QDockWidget;
class QInterfaceControl;
class QInterfaceEditor;
class QInterfaceExtraEditor;
class QInterfaceWorkspace;
class QClickableLabel;
class QLabel;
class QMainWindow;
class QMenu;
class QPanelWidget;
class QProject;
class QStackedLayout;
struct QRGBPal;
class QTabBar;
class QToolbarHolder;
class QToolbarInfo;
class QVBoxLayout;
class QWin7Taskbar;

// The application controller: the open projects in tabs, the current
// project, the registered editors, side editors and workspaces and which of
// them are current, the menus, actions, toolbars and named controls.
class QInterface : public QObject, public QEditorHost, public QPresetTarget
{
    Q_OBJECT
public:
    // actionDock and actionView (the "Action list" dock and its list) may be null.
    QInterface(QMainWindow *window, QDockWidget *actionDock, QAbstractItemView *actionView);
    ~QInterface() override;

    static QInterface *instance();

    // Registration, in the order workspaces, editors, side editors; each in
    // index order, since an index is also a position in the stacks.
    void addWorkspace(QInterfaceWorkspace *workspace);
    void addEditor(QInterfaceEditor *editor);
    void addExtraEditor(QInterfaceExtraEditor *extra);

    // The start-up after registration: settings and shortcuts, the first
    // editor, an empty project, the configuration, then the files handed over
    // so far (first instance only).
    void initialize(bool firstInstance, const QStringList &pendingFiles = QStringList());

    void setCurrentEditor(int index) override;
    void setCurrentExtraEditor(int index) override;
    void setStatusText(int index, const QString &text) override;
    QString statusText(int index) const;
    void reselectEditor();
    void rebindProject();
    void retranslate();

    int currentEditorIndex() const override { return m_currentEditor; }
    int currentExtraEditorIndex() const { return m_currentExtraEditor; }
    int currentWorkspaceIndex() const { return m_currentWorkspace; }
    QInterfaceEditor *editor(int index) const override { return m_editors.value(index); }
    QInterfaceExtraEditor *extraEditor(int index) const override { return m_extraEditors.value(index); }
    QInterfaceWorkspace *workspace(int index) const override { return m_workspaces.value(index); }
    QAction *editorAction(int index) const { return m_editorActions.value(uint(index)); }

    // The open project at an index, or the current one (possibly null) for
    // a negative or too large index.
    QProject *project(int index = -1) const override;
    int projectCount() const override { return int(m_projects.size()); }
    QTabBar *tabBar() const { return m_tabBar; }
    // The error indicator of the status bar (its tooltip tells the counts).
    QLabel *errorIndicator() const { return m_errorIndicator; }
    QHistoryManager *history() const { return m_history.get(); }
    QEngineRun *engineRun() const { return m_engineRun; }
    // The window's close was accepted: from now on files handed over are no
    // longer taken (closing() tells whoever hands them over), while a test
    // run may still keep the program for a while. Called once by the window.
    void beginClosing();
    bool isClosing() const { return m_closing; }
    // The files handed over and not opened yet, which the queue forgets.
    QStringList takePendingFiles();
    // Where the recent-file list is kept.
    static QString historyPath();

    // Named controls (owned once registered). A second control under a name
    // replaces the first in the map without deleting it.
    void registerControl(const QString &name, QInterfaceControl *control) override;
    // The control's i-th widget (null: no such control or widget), placed
    // first when its placing was kept for later (see setDeferHiddenPanels).
    QWidget *controlWidget(const QString &name, int i = 0) const override;

    // While on, the controllers made keep the controls that their first
    // configuration puts on a panel that is not showing (another editor's or
    // side editor's) and place them when first needed: the panel shown, its
    // host or one of its controls asked for, the configuration applied
    // again, the texts translated, a project bound, the window's first paint
    // or placeDeferredControls. Each panel ends as if placed at once, which
    // is what controllers made while it is off (the default) do. The
    // program's start sets it: its window comes up sooner.
    static void setDeferHiddenPanels(bool on);
    // Places every control kept for later; nothing when none is.
    void placeDeferredControls();

    QActionManager *actions() override { return &m_actions; }
    QToolbarHolder *mainToolbar() const { return m_mainToolbar; }
    QToolbarHolder *extraToolbar() const { return m_extraToolbar; }
    QToolbarHolder *editorToolbar() const { return m_editorToolbar; }
    QWin7Taskbar *taskbar() const override { return m_taskbar; }
    QMainWindow *window() const override { return m_window; }
    QPanelWidget *leftPanel() const { return m_leftPanel; }
    QPanelWidget *rightPanel() const { return m_rightPanel; }

    // The quick find bar, placed below the workspaces; its visibility is kept
    // as "show_quicksearch". Null until a library gives it (then it is
    // neither restored nor saved).
    void setQuickFind(QWidget *bar);
    QWidget *quickFind() const { return m_quickFind; }
    // The floating dialogs whose visibility and place the window settings
    // keep, in the order they are handled: "find_multi", "clipboard",
    // "calculator". A dialog is given by its library once it exists; a name
    // without a dialog keeps its settings keys as they were read. An unknown
    // name is ignored.
    static const QStringList &floatingPanelNames();
    void setFloatingPanel(const QString &name, QWidget *dialog);
    // Null when no dialog was given under that name (or it is gone).
    QWidget *floatingPanel(const QString &name) const;
    // Notes now which floating dialogs are open and where, for the window
    // settings: on its way out the application closes every window, so the
    // main window calls this when it accepts its close. Later saves keep
    // what was noted.
    void keepFloatingPanels();
    // The window that lists the current project's messages, which Check
    // errors and the status bar's error indicator show; until a library
    // gives one (null), they sum the messages up in a box.
    void setIssuesWindow(QWidget *window);
    QWidget *issuesWindow() const { return m_issuesWindow; }

    // QPresetTarget
    QActionManager *actionManager() const override;
    QToolbarInfo *toolbarDefinition(const QString &name) const override;
    QInterfaceControl *control(const QString &name) const override;
    void releaseControls() override;
    void clearToolbarDefinitions() override;
    QWidget *editorHost(const QString &name) const override;
    QWidget *extraHost(const QString &name) const override;
    QPanelWidget *editorPanel() const override;
    QPanelWidget *extraPanel() const override;
    // Kept when the controller defers hidden panels, else run at once.
    void placeControl(QWidget *host, QInterfaceControl *control, std::function<void()> place) override;

    // Where the user's own files ("/config.xml", "/shortcuts.xml") are
    // read and written: the settings model's writable folder, the user's
    // configuration folder (tests set their own; empty restores it).
    static QString settingsFolder();
    // The dialog that asks for a sprite file version (0: cancelled), from a
    // library above the shell; without one the shell's own small dialog asks.
    using SpritesVersionAsker = std::function<quint32(QWidget *parent, quint32 version)>;
    static void setSpritesVersionAsker(SpritesVersionAsker asker);
    // The Tools menu's scripts, from the scripting library above the shell:
    // `list` gives the names ("Name", "Sub/Name"), `title` a name's shown
    // text (the name part, and its comment "tool/..." or "tool"), `run` runs
    // "tool/" + name and shows its own error box, returning whether the
    // script ran through. Without them the menu lists the shipped folder's
    // files and choosing one says that scripts cannot run.
    struct ToolScripts {
        std::function<QStringList()> list;
        std::function<QString(const QString &text, const QString &comment)> title;
        std::function<bool(QWidget *parent, const QString &path)> run;
    };
    static void setToolScripts(ToolScripts scripts);
    static void setSettingsFolder(const QString &folder);
    // Where the shortcut file is read and written.
    static QString shortcutsPath();
    static QString defaultShortcutsPath();

signals:
    void editUndo();
    void editRedo();
    void editCut();
    void editCopy();
    void editPaste();
    // The quick find bar and the find dialog emit these once they exist.
    void doFind(const QString &text, const QQuickFindOptions &options);
    void doReplace(const QString &text, const QString &replacement, const QQuickFindOptions &options,
                   bool all);
    // The configuration made another iconset current: the find bar and the
    // other tools outside the action manager take their icons again.
    void iconsApplied();
    // The texts were translated again; the tools translate theirs.
    void retranslated();
    // Another project (null: none) became current, or the same one was
    // handed to the editors again.
    void currentProjectChanged(QProject *project);
    // The window's close was accepted (beginClosing).
    void closing();

public slots:
    void newProject(bool showDialog);
    void newProject();
    // False when the project could not be opened (nothing is reported here:
    // the loaders report their own problems).
    bool openProject(const QString &path);
    // The name to save a part under; the dialog starts at folder (a folder,
    // or a file path to offer). partName, the part's own file name, goes
    // into the title when given. Empty when cancelled.
    QString saveFileName(QProjectFileType type, const QString &folder, const QString &partName = QString()) override;
    // The SFF version dialog preset to version: the chosen version, 0 when
    // cancelled.
    quint32 spritesVersionToSave(quint32 version) override;
    // True only when the user answers Yes to "Save as UTF-8"; file, when
    // given, is the file the question names.
    bool askSaveAsUtf8(const QString &file = QString()) override;
    // A sprite archive lacks the character palette: the user may choose a
    // palette file to fill colours (256 entries); a cancel leaves them.
    void charPalette(QRGBPal *colours);
    void projVerChanged(QProject *project);
    void updateErrorStatus();
    void updateEditorName() override;
    void updateExtraEditorName();
    // Paths from the command line or handed over by another process
    // (absolute); queued, then opened one by one by openHandedOver.
    void handOverReceived(const QStringList &paths);
    void editorSwitch(QAction *action);
    void actionChanged(const QModelIndex &index);
    void changeTabName(QProject *project, const QString &name);
    void projTypeChanged(QProject *project);
    void applyConfig();
    void projTabsChanged(int index);
    void projTabsMoved(int from, int to);
    void projTabsClosed(int index);
    void fileNew();
    void fileOpen();
    void fileSave();
    void fileSaveAs();
    void fileBackup();
    void fileLoadBackup();
    void fileCheck();
    // Makes the first editor of that part type whose switch is offered the
    // current one and shows the place there: the file among the parts of
    // that type (the state file's position), the position (a text's column)
    // and the extra value (a text's line from 0). Nothing when no editor
    // takes the type.
    void navigateTo(QProjectFileType type, int fileNumber, int position, int extra);
    // The test run (F5). An engine that ended with an error code or by a
    // signal is told in the status bar and in a notice that does not stop
    // the user (the window's child "engineEndNotice"); a normal end is not.
    void fileRunMugen();
    void fileClose();
    void fileCloseAll();
    void fileCloseAllCurr();
    void viewLeftPanel(bool on);
    void viewRightPanel(bool on);
    void viewOrganizer(bool on);
    void viewActions(bool on);
    void helpRefDocs();
    // The Options dialog, modal; each Apply re-applies the configuration.
    void toolsOptions();
    // A tool script of the Tools menu was chosen.
    void toolActivated();
    void editorNew();
    void editorOpen();
    void editorSave();
    void editorSaveAs();
    // The clipboard container's request: the current editor cuts, copies or
    // (any other value) pastes; nothing without a current editor.
    void execAction(QClipboardAction action);

private:
    void createStatusBar();
    void createActions();
    void createEditorActions();
    void createToolbars(QVBoxLayout *layout);
    void createWorkspaceArea(QVBoxLayout *layout);
    void createProjectTabs(QVBoxLayout *layout);
    void connectEditor(QInterfaceEditor *editor);
    void disconnectEditor(QInterfaceEditor *editor);
    void connectWorkspace(QInterfaceWorkspace *workspace);
    void disconnectWorkspace(QInterfaceWorkspace *workspace);
    void connectProject(QProject *project);
    void addProjectTab(QProject *project);
    // A tab's caption: the project's name, or its DEF's file name when the
    // DEF names none (a fight screen); empty for a project with neither.
    static QString tabCaption(const QProject *project, const QString &name);
    // Gives every tab the path of its project's DEF as its tip, so that
    // projects of one name can be told apart (a project never saved says so).
    void updateTabTips();
    void updateProjectField();
    // The tab of the project whose DEF is the file at path (links and
    // relative paths resolved); -1 when none is open or the file is missing.
    int openIndexOf(const QString &path) const;
    // The parts the last write of project could not write, one line each;
    // never empty, since it is asked only after a write said it failed.
    static QStringList failedParts(QProject *project);
    // Runs write (a save of project) under the progress box. False when the
    // user cancelled a question on the way; otherwise failed holds the parts
    // that could not be written (empty when all were).
    bool writeWithProgress(QProject *project, const std::function<bool()> &write, QStringList *failed);
    // After the first save of a new project: its tab, recent files and
    // remembered folder follow the DEF it now has.
    void projectPlaced(QProject *project);
    // One warning for a whole operation naming every part that failed;
    // nothing when none did.
    static void reportFailures(const QString &title, const QStringList &failed);
    // The palette question of Save; true when asked and answered Yes.
    bool askSavePalettes(QProject *project, const QString &title);
    // Puts replacement into the tab of current and deletes current.
    void swapProject(QProject *current, std::unique_ptr<QProject> replacement);
    void openPendingFiles();
    // The one way in for a path from the command line or another instance,
    // by its suffix (any case): "def" and "fnt" open as a project; "sff",
    // "air", "cmd", "cns" and "snd" load into the project of the last tab
    // (loadPartFile); anything else is ignored.
    void openHandedOver(const QString &path);
    // Loads a single part file into the project of the last tab, or into a
    // new empty project when that one already holds such a part or its kind
    // keeps none. The part takes the file's name, so Save writes it back.
    // False when the file could not be read: the user is told, and every
    // project is as it was (a project made for the file goes again).
    bool loadPartFile(const QString &path, QProjectFileType type);
    // Tells how the last test run's engine ended, when not normally.
    void showEngineEnd();
    // A new project with the cache settings, connected to the controller;
    // not yet in a tab.
    QProject *createProject();
    // Names a project made here "Project n" and gives it a tab, current.
    void addUntitledProject(QProject *project);
    void applyPanelMetric(QPanelWidget *panel, const QString &name, const QString &fallback);
    void restoreSettings();
    // The window's place and size (client area) cut to the screen it lies
    // on, frame included, and moved onto it.
    QRect fitToScreen(const QRect &wanted) const;
    // The first window of a new machine, whose place and size are still the
    // built-in ones (made for no screen in particular): most of the
    // available screen, in its middle.
    QRect firstWindowGeometry() const;
    void saveSettings();
    void restoreFloatingPanels();
    void saveFloatingPanels();
    // Before the current editor changes: hides the quick find bar shown
    // with the editor left (it shows again when that editor comes back).
    // True when the keys were in the bar.
    bool leaveQuickFind();
    // Moves the Issues window, when it is shown over the current editor's
    // line, up or down until the line shows.
    void keepIssuesWindowClear();
    // After: shows the bar again with the editor it was shown with, and gives
    // the keys to the editor now current when keysToEditor or when the
    // widget that had them is out of sight.
    void enterQuickFind(bool keysToEditor);
    // Controls that the preset left unplaced go on their editor's panel, in
    // rows below the placed ones, so that none is out of reach (an action
    // that a menu holds is reachable there and stays off).
    void placeLeftoverControls();
    // The controls registered since the last registration of an editor, side
    // editor or workspace belong to it.
    void claimControls(QWidget *host);
    // Runs, in the order kept, the kept placings on host (null: none) and on
    // the hosts of `control` (null: none), with every kept one they follow on
    // the same host or of the same control, so that each host and control
    // ends as if all had run at once.
    void placeKept(QWidget *host, const QInterfaceControl *control = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;
public:
    // Lists the tool scripts after the Tools menu's own three entries; called
    // again whenever scripts were added or removed.
    void buildToolsMenu();
    // The tool scripts of a folder: "name" for folder/name.lua, "sub/name"
    // for one level below; by name, files before sub-folders.
    static QStringList toolScripts(const QString &folder);
private:

    QWin7Taskbar *m_taskbar;
    QActionManager m_actions;
    QDockWidget *m_actionDock;
    QAbstractItemView *m_actionView;
    QMainWindow *m_window;
    QActionGroup m_editorGroup;

    QToolbarHolder *m_mainToolbar = nullptr;
    QToolbarHolder *m_extraToolbar = nullptr;
    QToolbarHolder *m_editorToolbar = nullptr;
    QMap<QString, QToolbarInfo *> m_toolbarDefs;
    QPanelWidget *m_leftPanel = nullptr;
    QPanelWidget *m_rightPanel = nullptr;
    QStackedLayout *m_leftStack = nullptr;
    QStackedLayout *m_rightStack = nullptr;
    QStackedLayout *m_workspaceStack = nullptr;
    QMap<QString, QWidget *> m_editorHosts;
    QMap<QString, QWidget *> m_extraHosts;
    QClickableLabel *m_status[4] = {};
    QLabel *m_errorIndicator = nullptr;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_zoomMenu = nullptr;
    QAction *m_zoomReset = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_viewLeft = nullptr;
    QAction *m_viewRight = nullptr;
    QAction *m_viewActions = nullptr;
    QAction *m_viewOrganizer = nullptr;
    QMap<QString, QInterfaceControl *> m_controls;
    // Controls registered by the editors and side editors with the panel
    // host of their owner, in registration order; those registered since the
    // last registration wait in m_unclaimed (the controller's own never do).
    QList<std::pair<QString, QWidget *>> m_controlHosts;
    QStringList m_unclaimed;
    bool m_ownControlsMade = false;
    // The preset's and the leftover rows' placings kept for panels not yet
    // needed, in the order given (see setDeferHiddenPanels).
    struct KeptPlacing {
        QWidget *host;
        QInterfaceControl *control;
        std::function<void()> place;
    };
    QList<KeptPlacing> m_kept;
    bool m_deferHidden = false;
    QVBoxLayout *m_workspaceColumn = nullptr;
    QPointer<QWidget> m_quickFind;
    // The editor the quick find bar was last shown with; NoEditor: none.
    int m_quickFindEditor = NoEditor;
    QMap<QString, QPointer<QWidget>> m_floatingPanels;
    QPointer<QWidget> m_issuesWindow;
    bool m_floatingKept = false;
    QTabBar *m_tabBar = nullptr;
    std::unique_ptr<QHistoryManager> m_history;
    QEngineRun *m_engineRun = nullptr;

    QProject *m_project = nullptr;
    QList<QProject *> m_projects;
    int m_currentEditor;
    QMap<int, QInterfaceEditor *> m_editors;
    QMap<uint, QAction *> m_editorActions;
    int m_currentExtraEditor;
    QMap<int, QInterfaceExtraEditor *> m_extraEditors;
    int m_currentWorkspace;
    QMap<int, QInterfaceWorkspace *> m_workspaces;

    bool m_firstInstance = false;
    QStringList m_pendingFiles;
    bool m_openingPending = false;
    // Long operations (loads, saves) in progress: hand-overs wait for them.
    int m_busy = 0;
    bool m_tearingDown = false;
    bool m_closing = false;
};

#endif // QINTERFACE_H
