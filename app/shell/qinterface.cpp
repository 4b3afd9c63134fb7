#include "shell/qinterface.h"

#include "actions/qactionlist.h"
#include "core/fileutils.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "enginefont.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "framework/qeditorpanels.h"
#include "framework/qinterfacecontrol.h"
#include "framework/qinterfaceeditor.h"
#include "framework/qinterfaceextraeditor.h"
#include "framework/qinterfaceworkspace.h"
#include "history/backupactions.h"
#include "history/qhistorymanager.h"
#include "imaging/qrgbpalette.h"
#include "appearance/qlanguagemanager.h"
#include "layout/qpresetmanager.h"
#include "options/options.h"
#include "layout/qtoolbarinfo.h"
#include "qproject.h"
#include "shell/qprogress.h"
#include "shell/sffversiondlg.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "testrun/qenginerun.h"
#include "shell/qprojecttemplates.h"
#include "shell/qwin7taskbar.h"
#include "widgets/qclickablelabel.h"
#include "widgets/qpanelwidget.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The Tools menu's scripts, installed by the program's composition.
QInterface::ToolScripts &toolScriptsHook()
{
    static QInterface::ToolScripts scripts;
    return scripts;
}

QInterface *programController = nullptr;
int newProjectCount = 0;

// Disconnects, then connects: a connection is never made twice.
void reconnect(const QObject *sender, const char *signal, const QObject *receiver, const char *method)
{
    QObject::disconnect(sender, signal, receiver, method);
    QObject::connect(sender, signal, receiver, method);
}

const QList<int> always = {QActionInfo::AlwaysActive};

} // namespace

QInterface::QInterface(QMainWindow *window, QDockWidget *actionDock, QAbstractItemView *actionView)
    : QObject(nullptr)
    , m_taskbar(new QWin7Taskbar(window))
    , m_actions(window)
    , m_actionDock(actionDock)
    , m_actionView(actionView)
    , m_window(window)
    , m_editorGroup(window)
    , m_currentEditor(NoEditor)
    , m_currentExtraEditor(NoExtraEditor)
    , m_currentWorkspace(NoWorkspace)
{
    programController = this;
    QEditorHost::setInstance(this);
    m_editorGroup.setExclusive(true);

    QWidget *central = window->centralWidget();
    if (!central) {
        central = new QWidget(window);
        window->setCentralWidget(central);
    }
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    createStatusBar();
    createActions();
    createEditorActions();
    createToolbars(layout);
    createWorkspaceArea(layout);
    createProjectTabs(layout);
    m_actions.retranslate();
    // The two submenus are no actions of the manager: they take their titles here.
    m_actions.unit().translateMenu(m_zoomMenu, 53);
    m_actions.unit().translateMenu(m_recentMenu, 42);
    m_ownControlsMade = true;

    connect(&m_editorGroup, &QActionGroup::triggered, this, &QInterface::editorSwitch);
    connect(m_taskbar, &QWin7Taskbar::onTabClick, this, &QInterface::projTabsChanged);
    connect(m_taskbar, &QWin7Taskbar::onTabClose, this, &QInterface::projTabsClosed);
    connect(m_taskbar, &QWin7Taskbar::onTabHover, this, &QInterface::projTabsChanged);
    m_taskbar->init();

    if (m_actionView) {
        m_actionView->setModel(m_actions.actionList());
        connect(m_actionView, &QAbstractItemView::clicked, this, &QInterface::actionChanged);
    }
}

QInterface::~QInterface()
{
    m_tearingDown = true;
    // Editors and workspaces let go of the projects before any is deleted,
    // so none of them is left pointing at a deleted part.
    if (QInterfaceEditor *e = m_editors.value(m_currentEditor))
        disconnectEditor(e);
    if (QInterfaceWorkspace *w = m_workspaces.value(m_currentWorkspace))
        disconnectWorkspace(w);
    for (QInterfaceWorkspace *w : std::as_const(m_workspaces)) {
        w->deactivate();
        w->setProject(nullptr);
    }
    for (QInterfaceEditor *e : std::as_const(m_editors)) {
        e->deactivate();
        e->setProject(nullptr);
    }
    for (QInterfaceExtraEditor *x : std::as_const(m_extraEditors)) {
        x->deactivate();
        x->setProject(nullptr);
    }
    m_project = nullptr;
    if (m_tabBar)
        m_tabBar->blockSignals(true);
    while (!m_projects.isEmpty())
        delete m_projects.takeFirst();

    qDeleteAll(m_extraEditors);
    m_extraEditors.clear();
    qDeleteAll(m_editors);
    m_editors.clear();
    qDeleteAll(m_workspaces);
    m_workspaces.clear();

    qDeleteAll(m_toolbarDefs);
    m_toolbarDefs.clear();
    qDeleteAll(m_controls);
    m_controls.clear();

    saveSettings();
    // The find bar and the floating dialogs go before the window writes the
    // settings, so that what they keep there (the find options) is saved.
    delete m_quickFind.data();
    for (const QPointer<QWidget> &dialog : std::as_const(m_floatingPanels))
        delete dialog.data();
    m_floatingPanels.clear();

    delete m_mainToolbar;
    delete m_extraToolbar;
    delete m_editorToolbar;

    if (QEditorHost::instance() == this)
        QEditorHost::setInstance(nullptr);
    if (programController == this)
        programController = nullptr;
}

QInterface *QInterface::instance()
{
    return programController;
}

// --- building

void QInterface::createStatusBar()
{
    auto *bar = new QStatusBar(m_window);
    m_window->setStatusBar(bar);
    for (auto &field : m_status) {
        field = new QClickableLabel(bar);
        // The four share the bar evenly whatever they say: a new text moves
        // no other field.
        field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        bar->addWidget(field, 1);
    }
    m_errorIndicator = new QClickableLabel(bar);
    m_errorIndicator->setFixedSize(16, 16);
    m_errorIndicator->setScaledContents(true);
    bar->addPermanentWidget(m_errorIndicator);
    connect(static_cast<QClickableLabel *>(m_errorIndicator), &QClickableLabel::clicked, this,
            &QInterface::fileCheck);
}

void QInterface::createActions()
{
    const QList<QAction *> bar = m_window->menuBar()->actions();
    const auto menuAt = [&bar](int i) { return i < bar.size() ? bar.at(i)->menu() : nullptr; };
    QMenu *file = menuAt(0), *edit = menuAt(1), *view = menuAt(2), *tools = menuAt(3), *help = menuAt(4);

    // The controller's commands in creation order: menu (0 Project ... 4
    // Help, 5 the Zoom sub-menu), separator before, name, caption id,
    // checkable, who answers (0 the controller, 1 the window, 2 nobody yet:
    // the current workspace is connected at each switch, a library's tool
    // when it is installed) and how.
    static const struct {
        int menu;
        bool separator;
        const char *name;
        uint id;
        bool checkable;
        int receiver;
        const char *method;
    } table[] = {
        {0, false, "file_new", 0, false, 0, SLOT(fileNew())},
        {0, false, "file_open", 1, false, 0, SLOT(fileOpen())},
        {0, false, "file_close", 2, false, 0, SLOT(fileClose())},
        {0, false, "file_close_all", 3, false, 0, SLOT(fileCloseAll())},
        {0, false, "file_close_others", 4, false, 0, SLOT(fileCloseAllCurr())},
        {0, false, "file_save", 5, false, 0, SLOT(fileSave())},
        {0, false, "file_saveas", 6, false, 0, SLOT(fileSaveAs())},
        {0, true, "file_backup", 7, false, 0, SLOT(fileBackup())},
        {0, false, "file_load_backup", 8, false, 0, SLOT(fileLoadBackup())},
        {0, true, "file_check_errors", 9, false, 0, SLOT(fileCheck())},
        {0, false, "file_run_mugen", 10, false, 0, SLOT(fileRunMugen())},
        {0, true, "file_exit", 11, false, 1, SLOT(close())},
        {1, false, "edit_undo", 12, false, 0, SIGNAL(editUndo())},
        {1, false, "edit_redo", 13, false, 0, SIGNAL(editRedo())},
        {1, true, "edit_cut", 14, false, 0, SIGNAL(editCut())},
        {1, false, "edit_copy", 15, false, 0, SIGNAL(editCopy())},
        {1, false, "edit_paste", 16, false, 0, SIGNAL(editPaste())},
        {1, true, "edit_find_replace", 17, false, 2, nullptr},
        {1, false, "edit_find_replace_multi", 18, false, 2, nullptr},
        {2, false, "view_left_panel", 19, true, 0, SLOT(viewLeftPanel(bool))},
        {2, false, "view_right_panel", 20, true, 0, SLOT(viewRightPanel(bool))},
        {2, false, "view_organizer", 21, true, 0, SLOT(viewOrganizer(bool))},
        {2, false, "view_actions", 22, true, 0, SLOT(viewActions(bool))},
        {2, false, "view_calculator", 23, false, 2, nullptr},
        {2, false, "view_clipboard", 24, false, 2, nullptr},
        {5, false, "view_zoomreset", 54, false, 2, nullptr},
        {5, false, "view_zoomout", 55, false, 2, nullptr},
        {5, false, "view_zoomin", 56, false, 2, nullptr},
        {3, false, "tools_options", 37, false, 0, SLOT(toolsOptions())},
        {3, false, "tools_export_html", 38, false, 2, nullptr},
        {3, false, "tools_script_editor", 39, false, 2, nullptr},
        {4, false, "ref_docs", 40, false, 0, SLOT(helpRefDocs())},
        {4, false, "help_about", 41, false, 2, nullptr},
    };
    // The Zoom sub-menu follows "view_clipboard" in the View menu.
    m_zoomMenu = new QMenu(view ? static_cast<QWidget *>(view) : m_window);
    QMenu *menus[] = {file, edit, view, tools, help, m_zoomMenu};
    for (const auto &row : table) {
        QMenu *menu = menus[row.menu];
        if (row.separator && menu)
            menu->addSeparator();
        QObject *receiver = row.receiver == 0 ? static_cast<QObject *>(this)
                            : row.receiver == 1 ? static_cast<QObject *>(m_window) : nullptr;
        QAction *act = m_actions.createAction(always, QString::fromLatin1(row.name), row.id, row.checkable,
                                              receiver, row.method);
        if (menu)
            menu->addAction(act);
        if (qstrcmp(row.name, "file_open") == 0)
            m_recentMenu = file ? file->addMenu(QString()) : new QMenu(m_window);
        else if (qstrcmp(row.name, "view_clipboard") == 0 && view)
            view->addMenu(m_zoomMenu);
    }
    m_viewLeft = m_actions.action(QStringLiteral("view_left_panel"));
    m_viewRight = m_actions.action(QStringLiteral("view_right_panel"));
    m_viewOrganizer = m_actions.action(QStringLiteral("view_organizer"));
    m_viewActions = m_actions.action(QStringLiteral("view_actions"));
    m_zoomReset = m_actions.action(QStringLiteral("view_zoomreset"));
    m_zoomOut = m_actions.action(QStringLiteral("view_zoomout"));
    m_zoomIn = m_actions.action(QStringLiteral("view_zoomin"));
    m_history = std::make_unique<QHistoryManager>(m_recentMenu, historyPath());
    connect(m_history.get(), &QHistoryManager::entryTriggered, this,
            [this](const QString &file) { openProject(file); });
    QString damage;
    if (!m_history->load(&damage) && !damage.isEmpty())
        setAsideDamagedFile(historyPath(), damage);
    m_history->rebuildMenu();
    m_engineRun = new QEngineRun(this);
}

void QInterface::createEditorActions()
{
    static const struct {
        const char *name;
        uint id;
        const char *slot;
    } editorLevel[] = {
        {"editor_new", 49, SLOT(editorNew())},
        {"editor_open", 50, SLOT(editorOpen())},
        {"editor_save", 51, SLOT(editorSave())},
        {"editor_saveas", 52, SLOT(editorSaveAs())},
    };
    for (const auto &e : editorLevel) {
        QAction *act = m_actions.createAction(always, QString::fromLatin1(e.name), e.id, false, this, e.slot);
        registerControl(QString::fromLatin1(e.name), new QInterfaceControlAction(act));
    }
    // By name, not by creation order: an action added among them later must
    // not shift which action a control triggers.
    static const char *const wrapped[] = {
        "edit_undo", "edit_redo", "edit_cut", "edit_copy", "edit_paste", "edit_find_replace",
        "edit_find_replace_multi", "view_left_panel", "view_right_panel", "view_organizer",
        "view_actions", "view_calculator", "view_clipboard"};
    for (const char *name : wrapped) {
        if (QAction *act = m_actions.action(QString::fromLatin1(name)))
            registerControl(QString::fromLatin1(name), new QInterfaceControlAction(act));
    }
}

void QInterface::createToolbars(QVBoxLayout *layout)
{
    auto *mainBar = new QToolBar(tr("Main"), m_window);
    mainBar->setObjectName(QStringLiteral("mainToolbar"));
    mainBar->setFloatable(false);
    m_mainToolbar = new QToolbarHolder(mainBar);
    m_toolbarDefs.insert(QStringLiteral("main"), new QToolbarInfo);
    auto *extraBar = new QToolBar(tr("Extra"), m_window);
    extraBar->setObjectName(QStringLiteral("extraToolbar"));
    extraBar->setFloatable(false);
    m_extraToolbar = new QToolbarHolder(extraBar);
    m_toolbarDefs.insert(QStringLiteral("extra"), new QToolbarInfo);

    const auto area = [](const QString &key) {
        const int a = setting(key).toInt();
        return a == Qt::LeftToolBarArea || a == Qt::RightToolBarArea || a == Qt::TopToolBarArea
                       || a == Qt::BottomToolBarArea
                   ? Qt::ToolBarArea(a)
                   : Qt::TopToolBarArea;
    };
    const Qt::ToolBarArea mainArea = area(QStringLiteral("main_toolbar"));
    const Qt::ToolBarArea extraArea = area(QStringLiteral("extra_toolbar"));
    const bool brk = mainArea == extraArea && setting(QStringLiteral("toolbar_break")).toBool();
    if (setting(QStringLiteral("toolbar_first")).toBool()) {
        m_window->addToolBar(mainArea, mainBar);
        if (brk)
            m_window->addToolBarBreak(mainArea);
        m_window->addToolBar(extraArea, extraBar);
    } else {
        m_window->addToolBar(extraArea, extraBar);
        if (brk)
            m_window->addToolBarBreak(extraArea);
        m_window->addToolBar(mainArea, mainBar);
    }

    auto *editorBar = new QToolBar(m_window->centralWidget());
    editorBar->setObjectName(QStringLiteral("editorToolbar"));
    editorBar->setFloatable(false);
    m_editorToolbar = new QToolbarHolder(editorBar);
    layout->addWidget(editorBar, 0);
}

void QInterface::createWorkspaceArea(QVBoxLayout *layout)
{
    const auto makePanel = [this](QStackedLayout *&stack, const char *name) {
        auto *panel = new QPanelWidget(m_window);
        panel->setObjectName(QLatin1String(name));
        panel->setMinimumSize(220, 0);
        panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        stack = new QStackedLayout(panel);
        return panel;
    };
    m_leftPanel = makePanel(m_leftStack, "leftPanel");
    m_rightPanel = makePanel(m_rightStack, "rightPanel");

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_leftPanel);
    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    m_workspaceStack = new QStackedLayout;
    middle->addLayout(m_workspaceStack, 1);
    m_workspaceColumn = middle;
    row->addLayout(middle, 1);
    row->addWidget(m_rightPanel);
    layout->addLayout(row, 1);
}

void QInterface::createProjectTabs(QVBoxLayout *layout)
{
    m_tabBar = new QTabBar(m_window);
    m_tabBar->setObjectName(QStringLiteral("projectTabs"));
    m_tabBar->setExpanding(false);
    m_tabBar->setMovable(true);
    m_tabBar->setTabsClosable(true);
    m_tabBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_tabBar, &QTabBar::currentChanged, this, &QInterface::projTabsChanged);
    connect(m_tabBar, &QTabBar::tabMoved, this, &QInterface::projTabsMoved);
    connect(m_tabBar, &QTabBar::tabCloseRequested, this, &QInterface::projTabsClosed);
    layout->insertWidget(0, m_tabBar);
}

// --- registration

void QInterface::addWorkspace(QInterfaceWorkspace *workspace)
{
    m_workspaces.insert(workspace->index(), workspace);
    if (QWidget *w = workspace->widget())
        m_workspaceStack->addWidget(w);
    const QString name = QString::fromLatin1(workspace->name());
    delete m_toolbarDefs.take(name);
    m_toolbarDefs.insert(name, new QToolbarInfo);
    // The workspace's controls are its menu actions: reachable without a panel.
    claimControls(nullptr);
}

void QInterface::addEditor(QInterfaceEditor *editor)
{
    m_editors.insert(editor->index(), editor);
    QAction *act = m_actions.createAction(always, QString::fromLatin1(editor->actionName()),
                                          uint(editor->actionId()), true);
    m_editorGroup.addAction(act);
    act->setObjectName(QString::number(editor->index()));
    m_editorActions.insert(uint(editor->index()), act);
    m_actions.updateActionText(act);
    const QString name = QString::fromLatin1(editor->name());
    delete m_toolbarDefs.take(name);
    m_toolbarDefs.insert(name, new QToolbarInfo);
    auto *host = new QWidget(m_leftPanel);
    host->setObjectName(name);
    m_editorHosts.insert(name, host);
    m_leftStack->addWidget(host);
    editor->initialize();
    claimControls(host);
}

void QInterface::addExtraEditor(QInterfaceExtraEditor *extra)
{
    m_extraEditors.insert(extra->index(), extra);
    const QString name = QString::fromLatin1(extra->name());
    auto *host = new QWidget(m_rightPanel);
    host->setObjectName(name);
    m_extraHosts.insert(name, host);
    m_rightStack->addWidget(host);
    claimControls(host);
}

void QInterface::registerControl(const QString &name, QInterfaceControl *control)
{
    m_controls.insert(name, control);
    if (m_ownControlsMade)
        m_unclaimed.append(name);
}

void QInterface::claimControls(QWidget *host)
{
    if (host) {
        for (const QString &name : std::as_const(m_unclaimed))
            m_controlHosts.append({name, host});
    }
    m_unclaimed.clear();
}

void QInterface::placeLeftoverControls()
{
    QPresetManager *presets = QPresetManager::instance();
    const auto scaled = [presets](int v) { return presets ? presets->scaled(v) : v; };
    const int margin = scaled(4);
    struct Flow {
        int width = 0;
        QPoint next;
        int rowHeight = 0;
    };
    QMap<QWidget *, Flow> flows;
    QList<std::pair<QString, QWidget *>> leftovers;
    for (const auto &[name, host] : std::as_const(m_controlHosts)) {
        QInterfaceControl *c = m_controls.value(name);
        QWidget *placed = c ? c->widget(0) : nullptr;
        if (!c || (placed && placed->parentWidget()))
            continue;
        // An action of a menu is within reach there: the preset may leave it
        // off the panel on purpose.
        if (auto *a = dynamic_cast<QInterfaceControlAction *>(c)) {
            const QList<QObject *> shownBy = a->action() ? a->action()->associatedObjects() : QList<QObject *>();
            if (std::any_of(shownBy.cbegin(), shownBy.cend(), [](QObject *o) { return qobject_cast<QMenu *>(o); }))
                continue;
        }
        leftovers.append({name, host});
    }
    for (const auto &[name, host] : std::as_const(leftovers)) {
        auto flow = flows.find(host);
        if (flow == flows.end()) {
            // Rows start below whatever the preset put on this panel.
            Flow f;
            const bool extra = host->parentWidget() == m_rightPanel;
            const QPanelMetric m = presets ? presets->metric(host->objectName(), extra ? QStringLiteral("extra")
                                                                                        : QStringLiteral("editor"))
                                           : QPanelMetric();
            // The panel's own margins (2 each side) stand between it and the host.
            f.width = (m.minimumWidth > 0 ? m.minimumWidth : scaled(220)) - 4;
            int bottom = 0;
            for (QWidget *w : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!w->isHidden())
                    bottom = qMax(bottom, w->geometry().bottom() + 1);
            }
            f.next = QPoint(margin, bottom + margin);
            flow = flows.insert(host, f);
        }
        QWidget *w = m_controls.value(name)->place(host, name, flow->next, QSize(-1, -1));
        if (!w)
            continue;
        const int room = flow->width - 2 * margin;
        if (w->width() > room)
            w->resize(room, w->hasHeightForWidth() ? w->heightForWidth(room) : w->height());
        if (flow->next.x() > margin && flow->next.x() + w->width() > flow->width - margin) {
            flow->next = QPoint(margin, flow->next.y() + flow->rowHeight + margin);
            flow->rowHeight = 0;
            w->move(flow->next);
        }
        flow->next.rx() += w->width() + margin;
        flow->rowHeight = qMax(flow->rowHeight, w->height());
        w->show();
    }
}

void QInterface::setQuickFind(QWidget *bar)
{
    m_quickFind = bar;
    if (bar && m_workspaceColumn)
        m_workspaceColumn->addWidget(bar);
}

const QStringList &QInterface::floatingPanelNames()
{
    static const QStringList names = {QStringLiteral("find_multi"), QStringLiteral("clipboard"),
                                      QStringLiteral("calculator")};
    return names;
}

void QInterface::setFloatingPanel(const QString &name, QWidget *dialog)
{
    if (floatingPanelNames().contains(name))
        m_floatingPanels.insert(name, dialog);
}

QWidget *QInterface::floatingPanel(const QString &name) const
{
    return m_floatingPanels.value(name);
}

void QInterface::setIssuesWindow(QWidget *window)
{
    m_issuesWindow = window;
}

QWidget *QInterface::controlWidget(const QString &name, int i) const
{
    QInterfaceControl *c = m_controls.value(name);
    return c ? c->widget(i) : nullptr;
}

// --- start-up

QString QInterface::settingsFolder()
{
    return QMugenModel::writableFolder();
}

void QInterface::setSettingsFolder(const QString &folder)
{
    QMugenModel::setWritableFolder(folder);
}

QString QInterface::shortcutsPath()
{
    return settingsFolder() + QStringLiteral("/shortcuts.xml");
}

QString QInterface::defaultShortcutsPath()
{
    return QMugenModel::programFolder() + QStringLiteral("/shortcuts_default.xml");
}

namespace {

// The main window's geometry in the settings' built-in defaults.
QRect builtInGeometry()
{
    QMugenModel defaults;
    return QRect(defaults[QStringLiteral("window_left")].toInt(), defaults[QStringLiteral("window_top")].toInt(),
                 defaults[QStringLiteral("window_width")].toInt(), defaults[QStringLiteral("window_height")].toInt());
}

} // namespace

void QInterface::restoreSettings()
{
    // The shipped map first, then the user's own keys over it: what the
    // user's file does not give (an action newer than the file, or all of
    // them when the file cannot be read) keeps its shipped keys.
    m_actions.loadShortcuts(defaultShortcutsPath());
    QString damage;
    if (!m_actions.loadShortcuts(shortcutsPath(), &damage) && !damage.isEmpty())
        setAsideDamagedFile(shortcutsPath(), damage);
    const int w = setting(QStringLiteral("window_width")).toInt();
    const int h = setting(QStringLiteral("window_height")).toInt();
    if (w > 0 && h > 0) {
        const QRect stored(setting(QStringLiteral("window_left")).toInt(),
                           setting(QStringLiteral("window_top")).toInt(), w, h);
        // A window never placed before keeps the built-in geometry, which
        // hides part of the toolbars even on a screen of 1280 by 800.
        m_window->setGeometry(stored == builtInGeometry() ? firstWindowGeometry() : fitToScreen(stored));
    }
    m_window->setWindowState(Qt::WindowStates(setting(QStringLiteral("window_state")).toInt()));
    m_viewActions->setChecked(setting(QStringLiteral("show_action_list")).toBool());
    m_viewLeft->setChecked(setting(QStringLiteral("show_left_panel")).toBool());
    m_viewRight->setChecked(setting(QStringLiteral("show_right_panel")).toBool());
    m_viewOrganizer->setChecked(setting(QStringLiteral("show_organizer")).toBool());
    if (m_quickFind)
        m_quickFind->setVisible(setting(QStringLiteral("show_quicksearch")).toBool());
    restoreFloatingPanels();
    if (m_actionDock) {
        const int dockArea = setting(QStringLiteral("action_list_area")).toInt();
        m_actionDock->resize(setting(QStringLiteral("action_list_width")).toInt(), 100);
        m_window->addDockWidget(dockArea == Qt::LeftDockWidgetArea ? Qt::LeftDockWidgetArea
                                                                   : Qt::RightDockWidgetArea,
                                m_actionDock);
        m_actionDock->setVisible(m_viewActions->isChecked());
    }
}

QRect QInterface::firstWindowGeometry() const
{
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return builtInGeometry();
    const int title = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int frame = qMax(0, m_window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    const QRect room = screen->availableGeometry().adjusted(frame, title + frame, -frame, -frame);
    QRect first(QPoint(), QSize(room.width() * 9 / 10, room.height() * 9 / 10));
    first.moveCenter(room.center());
    return first;
}

QRect QInterface::fitToScreen(const QRect &wanted) const
{
    QScreen *screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // The geometry is the client area: the frame and title bar come on top.
    const int title = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int frame = qMax(0, m_window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    const QRect room = screen->availableGeometry().adjusted(frame, title + frame, -frame, -frame);
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(room.size()));
    fitted.moveLeft(qBound(room.left(), fitted.left(), room.right() - fitted.width() + 1));
    fitted.moveTop(qBound(room.top(), fitted.top(), room.bottom() - fitted.height() + 1));
    return fitted;
}

void QInterface::restoreFloatingPanels()
{
    for (const QString &name : floatingPanelNames()) {
        QWidget *dialog = m_floatingPanels.value(name);
        if (!dialog || !setting(QStringLiteral("show_%1").arg(name)).toBool())
            continue;
        QPoint at(setting(QStringLiteral("%1_x").arg(name)).toInt(),
                  setting(QStringLiteral("%1_y").arg(name)).toInt());
        // A place on a screen that is no longer there would put the dialog
        // out of reach: it opens at the corner of the window's screen instead.
        if (!QGuiApplication::screenAt(at)) {
            if (QScreen *screen = m_window->screen())
                at = screen->availableGeometry().topLeft();
        }
        dialog->setGeometry(QRect(at, dialog->sizeHint().expandedTo(dialog->minimumSize())));
        dialog->show();
    }
}

void QInterface::keepFloatingPanels()
{
    // A dialog its library has not given keeps the keys it was started with.
    for (const QString &name : floatingPanelNames()) {
        QWidget *dialog = m_floatingPanels.value(name);
        if (!dialog)
            continue;
        const bool open = dialog->isVisible();
        setting(QStringLiteral("show_%1").arg(name)) = open;
        if (!open)
            continue;
        const QRect g = dialog->geometry();
        setting(QStringLiteral("%1_x").arg(name)) = g.x();
        setting(QStringLiteral("%1_y").arg(name)) = g.y();
    }
    m_floatingKept = true;
}

void QInterface::saveFloatingPanels()
{
    if (!m_floatingKept)
        keepFloatingPanels();
    for (const QPointer<QWidget> &dialog : std::as_const(m_floatingPanels)) {
        if (dialog)
            dialog->hide();
    }
}

QString QInterface::historyPath()
{
    return settingsFolder() + QStringLiteral("/history.xml");
}

void QInterface::saveSettings()
{
    // The history reports its own write failure.
    m_history->save();
    if (!m_actions.saveShortcuts(shortcutsPath()))
        QUserPrompt::instance()->warning(tr("Warning!"),
                                         tr("The shortcuts could not be saved to '%1'.").arg(shortcutsPath()));
    // Whether the bar stands open in the window, even when the window itself
    // is already closed.
    if (m_quickFind)
        setting(QStringLiteral("show_quicksearch")) = m_quickFind->isVisibleTo(m_window);
    setting(QStringLiteral("show_left_panel")) = m_viewLeft->isChecked();
    setting(QStringLiteral("show_right_panel")) = m_viewRight->isChecked();
    const QRect g = m_window->geometry();
    setting(QStringLiteral("window_left")) = g.x();
    setting(QStringLiteral("window_top")) = g.y();
    setting(QStringLiteral("window_width")) = g.width();
    setting(QStringLiteral("window_height")) = g.height();
    setting(QStringLiteral("window_state")) = int(m_window->windowState());
    QToolBar *mainBar = m_mainToolbar->toolbar();
    QToolBar *extraBar = m_extraToolbar->toolbar();
    setting(QStringLiteral("main_toolbar")) = int(m_window->toolBarArea(mainBar));
    setting(QStringLiteral("extra_toolbar")) = int(m_window->toolBarArea(extraBar));
    const QPoint mp = mainBar->pos(), ep = extraBar->pos();
    const bool mainFirst = mp.y() < ep.y() || (mp.y() == ep.y() && mp.x() < ep.x());
    setting(QStringLiteral("toolbar_break")) = m_window->toolBarBreak(mainFirst ? extraBar : mainBar);
    setting(QStringLiteral("toolbar_first")) = mainFirst;
    saveFloatingPanels();
}

void QInterface::initialize(bool firstInstance, const QStringList &pendingFiles)
{
    restoreSettings();
    const QList<QAction *> switches = m_editorGroup.actions();
    if (!switches.isEmpty()) {
        switches.first()->setChecked(true);
        setCurrentEditor(switches.first()->objectName().toInt());
    } else {
        setCurrentEditor(NoEditor);
    }
    newProject(false);
    applyConfig();
    buildToolsMenu();
    m_firstInstance = firstInstance;
    if (firstInstance && !pendingFiles.isEmpty()) {
        m_pendingFiles += pendingFiles;
        openPendingFiles();
    }
}

void QInterface::applyConfig()
{
    // Installing a language's catalogues sends every window a LanguageChange,
    // on which the main window retranslates itself and the controller.
    if (QLanguageManager *languages = QLanguageManager::instance())
        languages->setLanguage(setting(QStringLiteral("language")).toString());
    if (QPresetManager *presets = QPresetManager::instance()) {
        const QString chosen = setting(QStringLiteral("preset")).toString();
        const auto apply = [&](const QString &preset) {
            return presets->applyPreset(preset, setting(QStringLiteral("iconset")).toString(),
                                        setting(QStringLiteral("stylesheet")).toString(),
                                        setting(QStringLiteral("colorset")).toString(), this);
        };
        if (!apply(chosen)) {
            // A preset that cannot be used would leave the window without
            // toolbars: the shipped layout stands in, and the user is told.
            const QString reason = presets->errorString();
            const QString standIn = QStringLiteral("Classic");
            const bool replaced = chosen != standIn && apply(standIn);
            const QString file = QDir::toNativeSeparators(presets->filePath(chosen));
            QUserPrompt::instance()->warning(
                tr("Preset"),
                tr("The preset \"%1\" (%2) could not be used: %3").arg(chosen, file, reason) + QStringLiteral("\n\n")
                    + (replaced ? tr("The preset \"%1\" is used instead.").arg(standIn) : tr("No preset could be used.")));
        }
    }
    placeLeftoverControls();
    QPresetManager::applyToolbar(m_mainToolbar, m_toolbarDefs.value(QStringLiteral("main")), false);
    emit iconsApplied();
    for (QInterfaceExtraEditor *x : std::as_const(m_extraEditors))
        x->applyConfig();
    for (QInterfaceEditor *e : std::as_const(m_editors))
        e->applyConfig();
    for (QInterfaceWorkspace *w : std::as_const(m_workspaces))
        w->applyConfig();
    reselectEditor();
}

void QInterface::helpRefDocs()
{
    const QString path = QMugenModel::programFolder() + QStringLiteral("/docs/")
                         + setting(QStringLiteral("language")).toString() + QStringLiteral("/index.html");
    if (!QFileInfo::exists(path)) {
        QUserPrompt::instance()->information(tr("Help"), tr("The documentation is not installed (%1).").arg(path));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QInterface::toolsOptions()
{
    Options dialog(QMugenModel::programFolder(), m_window);
    dialog.setShortcutModel(&m_actions);
    connect(&dialog, &Options::applied, this, &QInterface::applyConfig);
    dialog.run();
}

void QInterface::buildToolsMenu()
{
    // By name: the editors' menus follow Help in the menu bar.
    QMenu *tools = m_window->findChild<QMenu *>(QStringLiteral("menuTools"));
    if (!tools)
        return;
    // The controller's own three entries stay; the scripts are listed anew.
    while (tools->actions().size() > 3) {
        QAction *last = tools->actions().constLast();
        tools->removeAction(last);
        delete last;
    }
    const ToolScripts &scripts = toolScriptsHook();
    const QStringList names = scripts.list
        ? scripts.list()
        : toolScripts(QMugenModel::programFolder() + QStringLiteral("/scripts/tool"));
    if (names.isEmpty())
        return;
    tools->addSeparator();
    // A name without '/' replaces whatever sub-names its entry gathered.
    QMap<QString, QStringList> entries;
    for (const QString &name : names) {
        const int slash = name.indexOf(QLatin1Char('/'));
        if (slash < 0)
            entries[name] = QStringList();
        else
            entries[name.left(slash)].append(name.mid(slash + 1));
    }
    const auto title = [&scripts](const QString &text, const QString &comment) {
        return scripts.title ? scripts.title(text, comment) : text;
    };
    const auto addScript = [this](QMenu *menu, const QString &text, const QString &path) {
        QAction *act = menu->addAction(text);
        act->setData(path);
        connect(act, &QAction::triggered, this, &QInterface::toolActivated);
    };
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.value().isEmpty()) {
            const QString path = QStringLiteral("tool/") + it.key();
            addScript(tools, title(it.key(), path), path);
            continue;
        }
        QMenu *sub = tools->addMenu(title(it.key(), QStringLiteral("tool")));
        for (const QString &script : it.value()) {
            const QString path = QStringLiteral("tool/") + it.key() + QLatin1Char('/') + script;
            addScript(sub, title(script, path), path);
        }
    }
}

QStringList QInterface::toolScripts(const QString &folder)
{
    QStringList names;
    const QDir dir(folder);
    const QDir::Filters files = QDir::Files | QDir::Readable | QDir::NoSymLinks;
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*.lua")}, files, QDir::Name))
        names.append(f.completeBaseName());
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QFileInfo &f : QDir(dir.filePath(sub)).entryInfoList({QStringLiteral("*.lua")}, files, QDir::Name))
            names.append(sub + QLatin1Char('/') + f.completeBaseName());
    return names;
}

void QInterface::toolActivated()
{
    auto *act = qobject_cast<QAction *>(sender());
    if (!act)
        return;
    const ToolScripts &scripts = toolScriptsHook();
    if (!scripts.run) {
        QUserPrompt::instance()->information(act->text(),
                                             tr("Tool scripts cannot run yet: scripting is not built yet (%1).")
                                                 .arg(act->data().toString()));
        return;
    }
    scripts.run(m_window, act->data().toString());
    // Also after a failure: what the script changed before it failed or was
    // stopped stays in the project, and the editors must show it.
    rebindProject();
}

void QInterface::execAction(QClipboardAction action)
{
    QInterfaceEditor *editor = m_editors.value(m_currentEditor);
    if (!editor)
        return;
    switch (action) {
    case QClipboardAction::Cut:
        editor->cut();
        break;
    case QClipboardAction::Copy:
        editor->copy();
        break;
    default:
        editor->paste();
        break;
    }
}

// --- editor switching

namespace {

// The controller's signals and the current editor's slots they reach.
const char *const editorRoutes[][2] = {
    {SIGNAL(editUndo()), SLOT(undo())},
    {SIGNAL(editRedo()), SLOT(redo())},
    {SIGNAL(editCut()), SLOT(cut())},
    {SIGNAL(editCopy()), SLOT(copy())},
    {SIGNAL(editPaste()), SLOT(paste())},
    {SIGNAL(doFind(QString,QQuickFindOptions)), SLOT(find(QString,QQuickFindOptions))},
    {SIGNAL(doReplace(QString,QString,QQuickFindOptions,bool)), SLOT(replace(QString,QString,QQuickFindOptions,bool))},
};

} // namespace

void QInterface::connectEditor(QInterfaceEditor *editor)
{
    for (const auto &route : editorRoutes)
        reconnect(this, route[0], editor, route[1]);
}

void QInterface::disconnectEditor(QInterfaceEditor *editor)
{
    for (const auto &route : editorRoutes)
        disconnect(this, route[0], editor, route[1]);
}

void QInterface::connectWorkspace(QInterfaceWorkspace *workspace)
{
    reconnect(m_status[2], SIGNAL(clicked()), workspace, SLOT(statusClicked()));
    reconnect(m_zoomReset, SIGNAL(triggered()), workspace, SLOT(zoomActual()));
    reconnect(m_zoomIn, SIGNAL(triggered()), workspace, SLOT(zoomIn()));
    reconnect(m_zoomOut, SIGNAL(triggered()), workspace, SLOT(zoomOut()));
}

void QInterface::disconnectWorkspace(QInterfaceWorkspace *workspace)
{
    disconnect(m_status[2], SIGNAL(clicked()), workspace, SLOT(statusClicked()));
    disconnect(m_zoomReset, SIGNAL(triggered()), workspace, SLOT(zoomActual()));
    disconnect(m_zoomIn, SIGNAL(triggered()), workspace, SLOT(zoomIn()));
    disconnect(m_zoomOut, SIGNAL(triggered()), workspace, SLOT(zoomOut()));
}

void QInterface::applyPanelMetric(QPanelWidget *panel, const QString &name, const QString &fallback)
{
    QPresetManager *presets = QPresetManager::instance();
    if (!presets)
        return;
    const QPanelMetric m = presets->metric(name, fallback);
    if (m.minimumWidth == 0)
        return;
    if (m.minimumWidth != panel->minimumWidth())
        panel->setMinimumSize(m.minimumWidth, 0);
    if (m.titleTop != panel->titleTop() || m.titleHeight != panel->titleHeight())
        panel->setTitleRect(m.titleTop, m.titleHeight);
}

void QInterface::setCurrentEditor(int index)
{
    // An editor that does not serve the current project's kind (its menu and
    // switch are hidden) would edit parts that project never saves.
    if (QInterfaceEditor *wanted = m_editors.value(index);
        wanted && index != m_currentEditor && m_project
        && (uint(m_project->type()) & uint(wanted->projectTypes())) == 0) {
        if (QAction *act = m_editorActions.value(uint(m_currentEditor)))
            act->setChecked(true);
        return;
    }
    QInterfaceEditor *current = m_editors.value(m_currentEditor);
    QInterfaceEditor *next = current;
    if (current) {
        if (index != m_currentEditor)
            disconnectEditor(current);
        current->deactivate();
    }
    if (index != m_currentEditor) {
        // The fields told of the editor left; the next one fills its own.
        for (int i = 0; i < 3; ++i)
            m_status[i]->clear();
        next = m_editors.value(index);
        if (next)
            connectEditor(next);
        m_currentEditor = index;
        updateEditorName();
        if (QAction *act = m_editorActions.value(uint(index)))
            act->setChecked(true);
    }
    if (!next) {
        if (QInterfaceWorkspace *w = m_workspaces.value(m_currentWorkspace)) {
            disconnectWorkspace(w);
            w->deactivate();
        }
        m_currentWorkspace = NoWorkspace;
        if (QInterfaceExtraEditor *x = m_extraEditors.value(m_currentExtraEditor))
            x->deactivate();
        m_currentExtraEditor = NoExtraEditor;
        QPresetManager::applyToolbar(m_extraToolbar, nullptr, false);
        QPresetManager::applyToolbar(m_editorToolbar, nullptr, false);
        m_leftPanel->hide();
        m_rightPanel->hide();
    } else {
        const int wsIndex = next->workspaceIndex();
        if (m_currentWorkspace != wsIndex) {
            if (QInterfaceWorkspace *w = m_workspaces.value(m_currentWorkspace)) {
                disconnectWorkspace(w);
                w->deactivate();
            }
            if (QInterfaceWorkspace *w = m_workspaces.value(wsIndex)) {
                if (w->widget())
                    m_workspaceStack->setCurrentWidget(w->widget());
                connectWorkspace(w);
            }
            m_currentWorkspace = wsIndex;
        }
        QInterfaceWorkspace *ws = m_workspaces.value(m_currentWorkspace);
        if (ws)
            ws->activate();
        const int panels = next->panels();
        const QString name = QString::fromLatin1(next->name());
        QPresetManager::applyToolbar(m_editorToolbar, m_toolbarDefs.value(name), false);
        if (panels & ExtraToolbar) {
            QPresetManager::applyToolbar(
                m_extraToolbar, {m_toolbarDefs.value(QStringLiteral("extra")),
                                 ws ? m_toolbarDefs.value(QString::fromLatin1(ws->name())) : nullptr});
        } else {
            QPresetManager::applyToolbar(m_extraToolbar, nullptr, false);
        }
        m_leftPanel->setVisible(m_viewLeft->isChecked() && (panels & EditorPanel));
        m_rightPanel->setVisible(m_currentExtraEditor < NoExtraEditor && m_viewRight->isChecked()
                                 && (panels & ExtraEditorPanel));
        if (QWidget *host = m_editorHosts.value(name))
            m_leftStack->setCurrentWidget(host);
        applyPanelMetric(m_leftPanel, name, QStringLiteral("editor"));
        next->activate(true);
    }
    if (m_actionDock) {
        m_actions.actionList()->setScope(m_currentEditor);
        m_actionDock->setVisible(m_viewActions->isChecked());
    }
    m_actions.setScope(m_currentEditor);
}

void QInterface::setCurrentExtraEditor(int index)
{
    QInterfaceExtraEditor *x = m_extraEditors.value(m_currentExtraEditor);
    if (index != m_currentExtraEditor) {
        if (x)
            x->deactivate();
        m_rightPanel->setVisible(index < NoExtraEditor);
        x = m_extraEditors.value(index);
        if (x) {
            const QString name = QString::fromLatin1(x->name());
            if (QWidget *host = m_extraHosts.value(name))
                m_rightStack->setCurrentWidget(host);
            applyPanelMetric(m_rightPanel, name, QStringLiteral("extra"));
        }
    }
    if (x)
        x->activate(true);
    if (index != m_currentExtraEditor) {
        m_currentExtraEditor = index;
        updateExtraEditorName();
    }
}

void QInterface::editorSwitch(QAction *action)
{
    if (action)
        setCurrentEditor(action->objectName().toInt());
}

void QInterface::reselectEditor()
{
    QInterfaceEditor *previous = m_editors.value(m_currentEditor);
    m_currentEditor = NoEditor;
    QAction *checked = m_editorGroup.checkedAction();
    const QToolbarInfo *main = m_toolbarDefs.value(QStringLiteral("main"));
    if (!checked || !checked->isVisible() || !main || !main->actions.contains(checked)) {
        for (QAction *act : m_editorGroup.actions()) {
            if (act->isCheckable()) {
                act->setChecked(true);
                break;
            }
        }
        checked = m_editorGroup.checkedAction();
    }
    if (!checked)
        return;
    const int index = checked->objectName().toInt();
    if (previous && m_editors.value(index) != previous) {
        disconnectEditor(previous);
        previous->deactivate();
    }
    setCurrentEditor(index);
}

void QInterface::projTypeChanged(QProject *project)
{
    if (!project || project != m_project)
        return;
    const uint kind = uint(project->type());
    for (QInterfaceEditor *e : std::as_const(m_editors)) {
        e->projectTypeChanged();
        const bool visible = (kind & uint(e->projectTypes())) != 0;
        if (QMenu *menu = e->menu())
            menu->menuAction()->setVisible(visible);
        if (QAction *act = m_editorActions.value(uint(e->index())))
            act->setVisible(visible);
    }
    reselectEditor();
    updateProjectField();
}

void QInterface::rebindProject()
{
    QInterfaceWorkspace *ws = m_workspaces.value(m_currentWorkspace);
    if (ws)
        disconnectWorkspace(ws);
    for (QInterfaceWorkspace *w : std::as_const(m_workspaces)) {
        w->deactivate();
        w->setProject(m_project);
    }
    if (ws)
        connectWorkspace(ws);
    QInterfaceEditor *current = m_editors.value(m_currentEditor);
    if (current)
        disconnectEditor(current);
    for (QInterfaceEditor *e : std::as_const(m_editors)) {
        e->deactivate();
        e->setProject(m_project);
        e->activate(false);
    }
    for (QInterfaceExtraEditor *x : std::as_const(m_extraEditors)) {
        x->deactivate();
        x->setProject(m_project);
        x->activate(false);
    }
    if (current)
        connectEditor(current);
    projTypeChanged(m_project);
    emit currentProjectChanged(m_project);
}

void QInterface::updateEditorName()
{
    if (QInterfaceEditor *e = m_editors.value(m_currentEditor))
        m_leftPanel->setTitle(m_actions.unit().actionText(uint(e->actionId()))
                              + (e->isModified() ? QStringLiteral("*") : QString()));
}

void QInterface::updateExtraEditorName()
{
    if (QInterfaceExtraEditor *x = m_extraEditors.value(m_currentExtraEditor))
        m_rightPanel->setTitle(m_actions.unit().actionText(uint(x->actionId()))
                               + (x->isModified() ? QStringLiteral("*") : QString()));
}

void QInterface::retranslate()
{
    QTranslationUnit &unit = const_cast<QTranslationUnit &>(m_actions.unit());
    for (QInterfaceControl *c : std::as_const(m_controls))
        c->retranslate(unit);
    for (QInterfaceExtraEditor *x : std::as_const(m_extraEditors))
        x->retranslate(unit);
    for (QInterfaceEditor *e : std::as_const(m_editors))
        e->retranslate(unit);
    for (QInterfaceWorkspace *w : std::as_const(m_workspaces))
        w->retranslate(unit);
    unit.translateMenu(m_zoomMenu, 53);
    unit.translateMenu(m_recentMenu, 42);
    m_actions.retranslate();
    m_mainToolbar->toolbar()->setWindowTitle(tr("Main"));
    m_extraToolbar->toolbar()->setWindowTitle(tr("Extra"));
    updateEditorName();
    updateExtraEditorName();
    updateProjectField();
    updateErrorStatus();
    emit retranslated();
}

void QInterface::setStatusText(int index, const QString &text)
{
    if (index >= 0 && index < 4)
        m_status[index]->setText(text);
}

QString QInterface::statusText(int index) const
{
    return index >= 0 && index < 4 ? m_status[index]->text() : QString();
}

// --- view toggles and editor-level commands

void QInterface::viewLeftPanel(bool on)
{
    m_leftPanel->setVisible(on && !m_editorGroup.actions().isEmpty());
}

void QInterface::viewRightPanel(bool on)
{
    m_rightPanel->setVisible(on && !m_editorGroup.actions().isEmpty());
}

void QInterface::viewOrganizer(bool on)
{
    setting(QStringLiteral("show_organizer")) = on;
    setCurrentEditor(m_currentEditor);
}

void QInterface::viewActions(bool on)
{
    setting(QStringLiteral("show_action_list")) = on;
    if (m_actionDock)
        m_actionDock->setVisible(on);
}

void QInterface::editorNew()
{
    if (QInterfaceEditor *e = m_editors.value(m_currentEditor))
        e->clear();
}

void QInterface::editorOpen()
{
    if (QInterfaceEditor *e = m_editors.value(m_currentEditor))
        e->open();
}

void QInterface::editorSave()
{
    if (QInterfaceEditor *e = m_editors.value(m_currentEditor))
        e->save();
}

void QInterface::editorSaveAs()
{
    if (QInterfaceEditor *e = m_editors.value(m_currentEditor))
        e->saveAs();
}

void QInterface::actionChanged(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    QAction *act = m_actions.actionList()->action(index.row());
    if (act && act->isEnabled())
        act->trigger();
}

// --- preset target

QActionManager *QInterface::actionManager() const
{
    return const_cast<QActionManager *>(&m_actions);
}

QToolbarInfo *QInterface::toolbarDefinition(const QString &name) const
{
    return m_toolbarDefs.value(name);
}

QInterfaceControl *QInterface::control(const QString &name) const
{
    return m_controls.value(name);
}

void QInterface::releaseControls()
{
    for (QInterfaceControl *c : std::as_const(m_controls))
        c->release();
}

void QInterface::clearToolbarDefinitions()
{
    for (QToolbarInfo *def : std::as_const(m_toolbarDefs))
        def->clear();
}

QWidget *QInterface::editorHost(const QString &name) const
{
    return m_editorHosts.value(name);
}

QWidget *QInterface::extraHost(const QString &name) const
{
    return m_extraHosts.value(name);
}

QPanelWidget *QInterface::editorPanel() const
{
    return m_leftPanel;
}

QPanelWidget *QInterface::extraPanel() const
{
    return m_rightPanel;
}

// --- projects and tabs

QProject *QInterface::project(int index) const
{
    return index >= 0 && index < m_projects.size() ? m_projects.at(index) : m_project;
}

void QInterface::connectProject(QProject *project)
{
    connect(project, &QProject::saveFileName, this, &QInterface::saveFileName, Qt::DirectConnection);
    connect(project, &QProject::spritesVersionToSave, this, &QInterface::spritesVersionToSave,
            Qt::DirectConnection);
    if (project->definitions) {
        connect(project->definitions, &QDefinitions::nameChanged, this, &QInterface::changeTabName,
                Qt::DirectConnection);
        connect(project->definitions, &QDefinitions::typeChanged, this, &QInterface::projTypeChanged,
                Qt::DirectConnection);
        connect(project->definitions, &QDefinitions::versionChanged, this, &QInterface::projVerChanged,
                Qt::DirectConnection);
    }
    if (project->sprites)
        connect(project->sprites, &QSprites::charPalette, this, &QInterface::charPalette, Qt::DirectConnection);
}

QString QInterface::tabCaption(const QProject *project, const QString &name)
{
    if (!name.trimmed().isEmpty() || !project || !project->definitions)
        return name;
    return QFileInfo(project->definitions->fileName()).fileName();
}

void QInterface::addProjectTab(QProject *project)
{
    m_projects.append(project);
    const QString name = tabCaption(project, project->definitions ? project->definitions->name() : QString());
    const int tab = m_tabBar->addTab(name);
    m_taskbar->addTab(name, m_window->windowIcon(), QPixmap());
    m_tabBar->setCurrentIndex(tab);
}

void QInterface::newProject()
{
    newProject(true);
}

void QInterface::newProject(bool showDialog)
{
    QProjectTemplates *templates = QProjectTemplates::instance();
    QString name;
    if (showDialog && templates && !templates->choose(m_window, name))
        return;
    // The template fills the project before it is connected: what it saves
    // asks nobody for file names, and a missing palette warns nobody.
    auto project = std::make_unique<QProject>(setting(QStringLiteral("cache_type")).toUInt(),
                                              setting(QStringLiteral("cache_compression")).toBool());
    if (!name.isEmpty() && templates && !templates->fill(m_window, name, project.get()))
        return;
    QProject *made = project.release();
    connectProject(made);
    addUntitledProject(made);
}

QProject *QInterface::createProject()
{
    auto *project = new QProject(setting(QStringLiteral("cache_type")).toUInt(),
                                 setting(QStringLiteral("cache_compression")).toBool());
    connectProject(project);
    return project;
}

void QInterface::addUntitledProject(QProject *project)
{
    ++newProjectCount;
    if (project->definitions)
        project->definitions->setName(tr("Project %1").arg(newProjectCount));
    addProjectTab(project);
}

void QInterface::fileNew()
{
    newProject(true);
}

void QInterface::fileOpen()
{
    const QString path = QUserPrompt::instance()->openFileName(
        tr("Open project"), setting(QStringLiteral("proj_path")).toString(),
        QStringLiteral("Definitions or Font (*.def *.fnt)"));
    if (!path.isEmpty())
        openProject(path);
}

bool QInterface::openProject(const QString &path)
{
    // Two tabs on one DEF would each write over the other's edits on Save.
    const int open = openIndexOf(path);
    if (open >= 0) {
        projTabsChanged(open);
        if (QProject *p = m_projects.at(open); p->definitions && !path.endsWith(QLatin1String(".fnt"), Qt::CaseInsensitive))
            m_history->add(path, p->definitions->name());
        QTimer::singleShot(0, this, &QInterface::openPendingFiles);
        return true;
    }
    QProject *project = createProject();
    bool loaded = false;
    ++m_busy;
    const bool isFont = path.endsWith(QLatin1String(".fnt"), Qt::CaseInsensitive);
    if (isFont) {
        // An engine font is converted into a font project, without progress.
        loaded = loadEngineFont(path, project->definitions, project->sprites);
    } else {
        QProgress progress(m_window, true, tr("Loading project..."), m_taskbar);
        connect(project, &QProject::progress, &progress, &QProgress::onProgress, Qt::DirectConnection);
        loaded = project->fromFile(path, setting(QStringLiteral("default_codepage")).toUInt(),
                                   setting(QStringLiteral("backup_onload")).toBool(), false);
    }
    --m_busy;
    if (!loaded) {
        delete project;
        QTimer::singleShot(0, this, &QInterface::openPendingFiles);
        return false;
    }
    addProjectTab(project);
    if (!isFont)
        m_history->add(path, project->definitions ? project->definitions->name() : QString());
    setLastPath(project->paths, QStringLiteral("proj_path"), QFileInfo(path).absolutePath());
    if (m_projects.size() == 2 && m_projects.first()->isEmpty())
        projTabsClosed(0);
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
    return true;
}

int QInterface::openIndexOf(const QString &path) const
{
    const QFileInfo wanted(path);
    const QString canonical = wanted.canonicalFilePath();
    if (canonical.isEmpty())
        return -1;
    for (int i = 0; i < m_projects.size(); ++i) {
        const QProject *p = m_projects.at(i);
        if (p->definitions && !p->definitions->fileName().isEmpty()
            && QFileInfo(p->definitions->fileName()).canonicalFilePath() == canonical)
            return i;
    }
    return -1;
}

void QInterface::fileSave()
{
    if (!m_project)
        return;
    QProject *p = m_project;
    ++m_busy;
    QStringList failed;
    {
        QProgress progress(m_window, false, tr("Saving project..."), m_taskbar);
        connect(p, &QProject::progress, &progress, &QProgress::onProgress, Qt::DirectConnection);
        if (!p->save())
            failed = failedParts(p);
    }
    // Palettes written beside a DEF whose own save failed would no longer
    // match what is on disk.
    if (failed.isEmpty() && askSavePalettes(p, m_actions.unit().actionText(123)))
        failed += saveDefPalettes(p);
    --m_busy;
    reportFailures(m_actions.unit().actionText(5), failed);
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
}

void QInterface::fileSaveAs()
{
    if (!m_project)
        return;
    QProject *p = m_project;
    const QString path = saveFileName(FileDEF, p->pathSetting(QStringLiteral("proj_path")));
    if (path.isEmpty())
        return;
    ++m_busy;
    // Asked before the progress box exists, so that nothing covers it.
    const bool utf8 = askSaveAsUtf8(QFileInfo(path).fileName());
    QStringList failed;
    bool cancelled = false;
    {
        QProgress progress(m_window, false, tr("Saving project..."), m_taskbar);
        connect(p, &QProject::progress, &progress, &QProgress::onProgress, Qt::DirectConnection);
        if (!p->toFile(path, utf8)) {
            cancelled = p->saveAsCancelled();
            if (!cancelled)
                failed = failedParts(p);
        }
    }
    if (cancelled) {
        --m_busy;
        QTimer::singleShot(0, this, &QInterface::openPendingFiles);
        return;
    }
    if (failed.isEmpty() && askSavePalettes(p, m_actions.unit().actionText(116)))
        failed += savePalettesAsked(p);
    --m_busy;
    reportFailures(m_actions.unit().actionText(6), failed);
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
}

QStringList QInterface::failedParts(QProject *project)
{
    static const char *const kinds[] = {"DEF", "SFF", "AIR", "CMD", "States", "SND"};
    QStringList parts;
    for (const QProjectWriteFailure &failure : project->writeFailures()) {
        const uint kind = uint(failure.fileType);
        QString part = kind <= 5 ? QLatin1String(kinds[kind]) : QString::number(kind);
        if (failure.stateIndex >= 0)
            part += QStringLiteral(" %1").arg(failure.stateIndex + 1);
        QString row = failure.path.isEmpty() ? part : QStringLiteral("%1: %2").arg(part, failure.path);
        if (!failure.reason.isEmpty())
            row += QStringLiteral(" (%1)").arg(failure.reason);
        parts << row;
    }
    // A failed write that named no part still must not pass for a success.
    if (parts.isEmpty())
        parts << tr("(unknown part)");
    return parts;
}

void QInterface::reportFailures(const QString &title, const QStringList &failed)
{
    if (failed.isEmpty())
        return;
    QUserPrompt::instance()->warning(
        title, tr("These files could not be written; the project keeps its unsaved changes:\n%1")
                   .arg(failed.join(QLatin1Char('\n'))));
}

bool QInterface::askSavePalettes(QProject *project, const QString &title)
{
    if (project->type() != Character || !project->sprites || project->sprites->version() != 0x01000100
        || !setting(QStringLiteral("ask_save_palettes")).toBool())
        return false;
    return QUserPrompt::instance()->question(
               title,
               tr("Do you want to save the palettes of the group 1 based on the definitions (palette 1,x = "
                  "palx in DEF)?\nChoose No to ignore palettes."),
               QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No)
           == QUserPrompt::Yes;
}

namespace {

const char *const paletteFilter = "Adobe Color Table (*.act)";

// folder + "/" + name when that stays inside folder, else empty. Names come
// from the DEF, which may have come from anywhere.
QString paletteTarget(const QString &folder, QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name))
        return QString();
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    const QString target = QDir::cleanPath(root + name);
    if (!target.startsWith(root))
        return QString();
    // A link inside the folder may still lead out of it.
    const QString canonicalRoot = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    const QFileInfo existing(QFileInfo(target).absolutePath());
    if (existing.exists() && !(existing.canonicalFilePath() + QLatin1Char('/')).startsWith(canonicalRoot))
        return QString();
    return target;
}

} // namespace

QStringList QInterface::saveDefPalettes(QProject *project)
{
    QStringList failed;
    DefFileNames names;
    project->definitions->getFiles(names);
    const QString folder = QFileInfo(project->definitions->fileName()).absolutePath();
    for (int i = 0; i < 12; ++i) {
        const QString &name = names.paletteFiles[i];
        const int k = name.isEmpty() ? -1 : project->sprites->findPalette(0, 1, uint(i + 1));
        if (k < 0)
            continue;
        QString target = paletteTarget(folder, name);
        if (target.isEmpty()) {
            // The DEF's name leads out of the project's folder: the user says where.
            target = QUserPrompt::instance()->saveFileName(
                m_actions.unit().actionText(123) + QStringLiteral(" 1, %1").arg(i + 1),
                project->pathSetting(QStringLiteral("proj_path")), QLatin1String(paletteFilter));
            if (target.isEmpty())
                continue;
        }
        makeFilePath(target);
        if (!project->sprites->paletteAt(uint(k))->toFile(target))
            failed << target;
    }
    return failed;
}

QStringList QInterface::savePalettesAsked(QProject *project)
{
    QStringList failed;
    for (const QSpritePalette *palette : project->sprites->palettes()) {
        if (palette->itemGroup() != 1)
            continue;
        const QString target = QUserPrompt::instance()->saveFileName(
            m_actions.unit().actionText(123) + QStringLiteral(" 1, %1").arg(palette->itemIndex()),
            project->pathSetting(QStringLiteral("proj_path")), QLatin1String(paletteFilter));
        if (!target.isEmpty() && !palette->toFile(target))
            failed << target;
    }
    return failed;
}

bool QInterface::askSaveAsUtf8(const QString &file)
{
    const QString text =
        file.isEmpty()
            ? tr("You want to save the file as UTF-8? This ensures that all characters are saved in the same "
                 "form in which they are viewed in the program. Otherwise, the source encoding detected when "
                 "the file was opened will be used.")
            : tr("You want to save %1 and its other text files as UTF-8? This ensures that all characters are "
                 "saved in the same form in which they are viewed in the program. Otherwise, the source "
                 "encoding detected when each file was opened will be used.")
                  .arg(file);
    return QUserPrompt::instance()->question(
               tr("Save as UTF-8"), text,
               QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No)
           == QUserPrompt::Yes;
}

void QInterface::fileBackup()
{
    if (!m_project)
        return;
    ++m_busy;
    auto progress = std::make_unique<QProgress>(m_window, true, tr("Creating backup..."), m_taskbar);
    connect(m_project, &QProject::progress, progress.get(), &QProgress::onProgress, Qt::DirectConnection);
    createBackup(m_project, [&progress]() { progress.reset(); }); // tells where, or what failed
    --m_busy;
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
}

void QInterface::fileLoadBackup()
{
    if (!m_project)
        return;
    QProject *current = m_project;
    ++m_busy;
    std::unique_ptr<QProject> loaded;
    {
        std::unique_ptr<QProgress> progress;
        loaded = chooseAndLoadBackup(m_window, current, [this, &progress](QProject *fresh) {
            connectProject(fresh);
            progress = std::make_unique<QProgress>(m_window, true, tr("Loading backup..."), m_taskbar);
            connect(fresh, &QProject::progress, progress.get(), &QProgress::onProgress, Qt::DirectConnection);
        });
    }
    --m_busy;
    // The open project stays as it was unless the whole backup was read.
    if (loaded && m_projects.contains(current))
        swapProject(current, std::move(loaded));
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
}

void QInterface::swapProject(QProject *current, std::unique_ptr<QProject> replacement)
{
    const int i = int(m_projects.indexOf(current));
    if (i < 0 || !replacement)
        return;
    QProject *fresh = replacement.release();
    m_projects[i] = fresh;
    if (current == m_project) {
        disconnect(&current->messages, &QMessageList::updated, this, &QInterface::updateErrorStatus);
        m_project = nullptr;
        projTabsChanged(i); // hands the new project to everybody before the old one goes
    }
    const QString name = tabCaption(fresh, fresh->definitions ? fresh->definitions->name() : QString());
    m_tabBar->setTabText(i, name);
    m_taskbar->updateTab(i, name, m_window->windowIcon(), QPixmap());
    delete current;
}

void QInterface::fileCheck()
{
    if (m_issuesWindow) {
        m_issuesWindow->show();
        m_issuesWindow->raise();
        m_issuesWindow->activateWindow();
        return;
    }
    const QString title = m_actions.unit().actionText(9);
    if (!m_project)
        return;
    const QMessageList &list = m_project->messages;
    QStringList rows;
    const int shown = qMin(list.rowCount(), 50);
    for (int row = 0; row < shown; ++row) {
        uint fileIndex = 0;
        const QMessage message = list.at(row, fileIndex);
        rows << QMessageList::rowText(message, fileIndex);
    }
    if (list.rowCount() > shown)
        rows << tr("... and %n more", nullptr, list.rowCount() - shown);
    QString summary = m_errorIndicator->toolTip();
    if (summary.isEmpty())
        summary = tr("No issues found!");
    QUserPrompt::instance()->information(title, rows.isEmpty() ? summary : summary + QStringLiteral("\n\n")
                                                                               + rows.join(QLatin1Char('\n')));
}

void QInterface::navigateTo(QProjectFileType type, int fileNumber, int position, int extra)
{
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        QInterfaceEditor *e = it.value();
        QAction *act = m_editorActions.value(uint(it.key()));
        if (!e || uint(e->fileType()) != uint(type) || !act || !act->isVisible())
            continue;
        if (m_currentEditor != it.key())
            setCurrentEditor(it.key());
        e->navigateTo(fileNumber, position, extra);
        // The place is shown to be worked on: the keys go to the main window.
        m_window->activateWindow();
        return;
    }
}

void QInterface::fileRunMugen()
{
    std::unique_ptr<QProgress> progress;
    QObject guard;
    connect(m_engineRun, &QEngineRun::copyStarted, &guard, [this, &progress](QProject *p) {
        progress = std::make_unique<QProgress>(m_window, false, tr("Saving project for testing..."), m_taskbar);
        connect(p, &QProject::progress, progress.get(), &QProgress::onProgress, Qt::DirectConnection);
    });
    connect(m_engineRun, &QEngineRun::copyFinished, &guard, [&progress](QProject *) { progress.reset(); });
    ++m_busy;
    const bool ran = m_engineRun->run(m_window, QMugenModel::instance(), m_project, m_projects);
    --m_busy;
    // The copies were written through the current editor's project: it shows
    // the project afresh.
    if (ran && !m_tearingDown) {
        if (QInterfaceEditor *e = m_editors.value(m_currentEditor)) {
            e->deactivate();
            e->activate(true);
        }
    }
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
}

void QInterface::charPalette(QRGBPal *colours)
{
    QUserPrompt *prompt = QUserPrompt::instance();
    prompt->warning(tr("Palette warning!"), tr("Zandrel not found the character palette. To view all sprites "
                                               "properly you must select an external palette file."));
    const QString filter =
        m_actions.unit().actionText(405)
        + QStringLiteral(" (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;"
                         "Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;Portable Network "
                         "Graphic (*.png);;Bitmap (*.bmp);;RIFF / Jasc Palette (*.pal);;Adobe Color Swatch "
                         "(*.aco);;Adobe Swatch Exchange (*.ase);;Corel Painter Swatches (*.txt)");
    const QString path = prompt->openFileName(m_actions.unit().actionText(326),
                                              m_project ? m_project->pathSetting(QStringLiteral("proj_path"))
                                                        : QString(),
                                              filter);
    if (path.isEmpty() || !colours)
        return;
    QRGBPalette palette(colours);
    if (!palette.load(path))
        prompt->warning(tr("Palette warning!"),
                        tr("The palette '%1' could not be read: %2").arg(path, palette.errorString()));
}

void QInterface::projVerChanged(QProject *project)
{
    if (project && project == m_project)
        updateProjectField();
}

void QInterface::updateProjectField()
{
    if (!m_project || !m_project->definitions)
        return;
    QString kind;
    switch (uint(m_project->type())) {
    case Character: kind = tr("Character"); break;
    case Storyboard: kind = tr("Storyboard"); break;
    case Stage: kind = tr("Stage"); break;
    case Font: kind = tr("Font"); break;
    case SystemScreen: kind = tr("System screens"); break;
    case FightFX: kind = tr("Fight HUD & effects"); break;
    default: break;
    }
    const quint32 v = m_project->definitions->version();
    const QString version = v == 0 ? QStringLiteral("Beta")
                                   : QStringLiteral("%1.%2").arg(v >> 24).arg((v >> 16) & 0xff);
    m_status[3]->setText(tr("Project: %1, Version: M.U.G.E.N. %2").arg(kind, version));
}

void QInterface::updateErrorStatus()
{
    if (!m_project)
        return;
    const uint errors = m_project->messages.errorCount();
    const uint warnings = m_project->messages.warningCount();
    QString image, tip;
    if (errors >= 1) {
        image = QStringLiteral(":/imgs/Imgs/error.png");
        tip = tr("%n error(s) found!", nullptr, int(errors));
    } else if (warnings >= 1) {
        image = QStringLiteral(":/imgs/Imgs/warn.png");
        tip = tr("%n warnings found!", nullptr, int(warnings));
    } else {
        image = QStringLiteral(":/imgs/Imgs/ok.png");
        tip = tr("No issues found!");
    }
    m_errorIndicator->setPixmap(QPixmap(image));
    m_errorIndicator->setToolTip(tip);
}

QString QInterface::saveFileName(QProjectFileType type, const QString &folder, const QString &partName)
{
    static const char *const filters[] = {
        "Definitions (*.def)", "Sprites (*.sff)", "Animations (*.air)", "Commands (*.cmd)",
        "Constants (*.cns);;States (*.st);;Text (*.txt);;Lua script (*.lua)", "Sounds (*.snd)"};
    static const uint captions[] = {0, 72, 143, 206, 211, 224};
    if (uint(type) > 5)
        return QString();
    QString caption = type == FileDEF ? tr("Save project") : m_actions.unit().actionText(captions[type]);
    // A Save as asks one name after another: each title says which part it is for.
    if (!partName.isEmpty()) {
        switch (type) {
        case FileSFF: caption = tr("Save the sprites file %1 as").arg(partName); break;
        case FileAIR: caption = tr("Save the animations file %1 as").arg(partName); break;
        case FileCMD: caption = tr("Save the commands file %1 as").arg(partName); break;
        case FileST: caption = tr("Save the states file %1 as").arg(partName); break;
        case FileSND: caption = tr("Save the sounds file %1 as").arg(partName); break;
        default: break;
        }
    }
    return QUserPrompt::instance()->saveFileName(caption, folder, QLatin1String(filters[type]));
}

namespace {

QInterface::SpritesVersionAsker &spritesVersionAsker()
{
    static QInterface::SpritesVersionAsker asker;
    return asker;
}

} // namespace

void QInterface::setToolScripts(ToolScripts scripts)
{
    toolScriptsHook() = std::move(scripts);
}

void QInterface::setSpritesVersionAsker(SpritesVersionAsker asker)
{
    spritesVersionAsker() = std::move(asker);
}

quint32 QInterface::spritesVersionToSave(quint32 version)
{
    // Above whatever dialog is open (a progress box) rather than behind it.
    QWidget *top = QApplication::activeModalWidget();
    if (spritesVersionAsker())
        return spritesVersionAsker()(top ? top : m_window, version);
    SffVersionDlg dialog(top ? top : m_window, version);
    return dialog.exec() == QDialog::Accepted ? dialog.version() : 0;
}

void QInterface::projTabsChanged(int index)
{
    if (m_tearingDown)
        return;
    if (m_project)
        disconnect(&m_project->messages, &QMessageList::updated, this, &QInterface::updateErrorStatus);
    if (index < 0 || index >= m_projects.size()) {
        const bool had = m_project != nullptr;
        m_project = nullptr;
        if (had)
            emit currentProjectChanged(nullptr);
        return;
    }
    QProject *p = m_projects.at(index);
    if (p == m_project) {
        connect(&p->messages, &QMessageList::updated, this, &QInterface::updateErrorStatus, Qt::UniqueConnection);
        return;
    }
    if (m_tabBar->currentIndex() != index)
        m_tabBar->setCurrentIndex(index);
    m_project = p;
    rebindProject();
    connect(&p->messages, &QMessageList::updated, this, &QInterface::updateErrorStatus, Qt::UniqueConnection);
    updateErrorStatus();
    m_taskbar->setActiveTab(index);
}

void QInterface::projTabsMoved(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_projects.size() || to >= m_projects.size())
        return;
    m_projects.move(from, to);
    m_taskbar->moveTab(from, to);
}

void QInterface::projTabsClosed(int index)
{
    if (index < 0 || index >= m_projects.size())
        return;
    QProject *p = m_projects.at(index);
    if (!p->canClose())
        return;
    if (m_projects.size() == 1)
        newProject(false);
    const int at = int(m_projects.indexOf(p));
    if (p == m_project) {
        // Nobody may keep the project that is about to go.
        disconnect(&p->messages, &QMessageList::updated, this, &QInterface::updateErrorStatus);
        m_project = nullptr;
        rebindProject();
    }
    m_projects.removeAt(at);
    m_tabBar->removeTab(at);
    m_taskbar->removeTab(at);
    delete p;
    if (!m_project && m_tabBar->currentIndex() >= 0)
        projTabsChanged(m_tabBar->currentIndex());
}

void QInterface::fileClose()
{
    projTabsClosed(m_tabBar->currentIndex());
}

void QInterface::fileCloseAll()
{
    for (int i = int(m_projects.size()) - 1; i >= 0; --i)
        projTabsClosed(i);
}

void QInterface::fileCloseAllCurr()
{
    for (int i = int(m_projects.size()) - 1; i >= 0; --i) {
        if (i != m_tabBar->currentIndex())
            projTabsClosed(i);
    }
}

void QInterface::changeTabName(QProject *project, const QString &name)
{
    const int i = int(m_projects.indexOf(project));
    if (i < 0)
        return;
    if (project->definitions)
        m_history->rename(project->definitions->fileName(), name);
    const QString caption = tabCaption(project, name);
    m_tabBar->setTabText(i, caption);
    m_taskbar->updateTab(i, caption, m_window->windowIcon(), QPixmap());
}

// --- hand-over

void QInterface::handOverReceived(const QStringList &paths)
{
    m_pendingFiles += paths;
    if (m_busy > 0 || m_openingPending)
        return; // opened when the running load or save has finished
    openPendingFiles();
    rebindProject();
    m_window->activateWindow();
}

void QInterface::openPendingFiles()
{
    // Files that arrive while a load or save runs (its progress dialog lets
    // events through) wait in the queue until it has finished.
    if (m_openingPending || m_busy > 0 || m_tearingDown)
        return;
    m_openingPending = true;
    while (!m_pendingFiles.isEmpty())
        openHandedOver(m_pendingFiles.takeFirst());
    m_openingPending = false;
}

void QInterface::openHandedOver(const QString &path)
{
    static const struct {
        const char *suffix;
        QProjectFileType type;
    } parts[] = {{"sff", FileSFF}, {"air", FileAIR}, {"cmd", FileCMD}, {"cns", FileST}, {"snd", FileSND}};
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("def") || suffix == QLatin1String("fnt")) {
        openProject(info.absoluteFilePath());
        return;
    }
    for (const auto &part : parts) {
        if (suffix == QLatin1String(part.suffix)) {
            loadPartFile(info.absoluteFilePath(), part.type);
            return;
        }
    }
    // Other files (".st" too, which a DEF names with its state files) are not ours.
}

namespace {

// Whether the project keeps a part of that type for a file of its own and
// that part holds nothing yet. The kinds other than a character write their
// animations into the DEF and save no commands or state files: such a file
// loaded there would overwrite the DEF or never be saved.
bool takesPartFile(QProject *project, QProjectFileType type)
{
    const bool character = project->type() == Character;
    switch (type) {
    case FileSFF:
        return project->sprites->isEmpty();
    case FileAIR:
        // Text without animations (comments, say) would be lost as well.
        return character && project->animations->source() == project->airText && project->animations->count() == 0
            && project->airText->isEmpty();
    case FileCMD:
        return character && project->commands->isEmpty();
    case FileST:
        return character && project->stateCount() == 0;
    case FileSND:
        return project->sounds->isEmpty();
    default:
        return false;
    }
}

} // namespace

bool QInterface::loadPartFile(const QString &path, QProjectFileType type)
{
    const QString title = tr("Open file");
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        QUserPrompt::instance()->warning(
            title, tr("The file '%1' does not exist or cannot be read.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    std::unique_ptr<QProject> fresh;
    QProject *target = m_projects.isEmpty() ? nullptr : m_projects.last();
    if (!target || !takesPartFile(target, type)) {
        fresh.reset(createProject());
        target = fresh.get();
    }
    const uint codePage = setting(QStringLiteral("default_codepage")).toUInt();
    bool loaded = false;
    ++m_busy;
    switch (type) {
    case FileSFF:
        // The sprites join the project: the archive keeps the name the
        // project gave it (none for a new project, so Save asks for one).
        loaded = target->sprites->fromFile(path, true);
        break;
    case FileAIR:
        loaded = target->animations->fromFile(path, codePage, false);
        break;
    case FileCMD:
        loaded = target->commands->load(path, codePage, false);
        break;
    case FileST: {
        QSyntaxTextEditor *text = target->addState(QString());
        loaded = text->load(path, codePage, false);
        if (!loaded)
            target->removeState(target->stateCount() - 1);
        break;
    }
    case FileSND: {
        // A read that fails past the header empties the archive: it had no
        // sounds, but it keeps its file.
        const QString name = target->sounds->fileName();
        loaded = target->sounds->fromFile(path, false);
        if (!loaded)
            target->sounds->setFileName(name);
        break;
    }
    default:
        break;
    }
    --m_busy;
    if (m_tearingDown)
        return loaded;
    if (!loaded) {
        // The sprite reader tells what is wrong with an archive itself (or
        // the user cancelled it); the other parts fail without a word.
        if (type != FileSFF) {
            QUserPrompt::instance()->warning(
                title, tr("The file '%1' could not be loaded; no project was changed.")
                           .arg(QDir::toNativeSeparators(path)));
        }
        return false;
    }
    if (fresh) {
        addUntitledProject(fresh.release()); // current, handed to the editors
    } else if (target != m_project) {
        m_tabBar->setCurrentIndex(int(m_projects.indexOf(target)));
    } else {
        // The editors show the project afresh, with the part just read.
        rebindProject();
        updateErrorStatus();
    }
    updateProjectField();
    return true;
}
