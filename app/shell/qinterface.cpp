#include "shell/qinterface.h"
#include "shell/qinterface_p.h"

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
#include "widgets/qstatusfield.h"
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
#include <QSet>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using QInterfaceParts::toolScriptsHook;

namespace {

QInterface *programController = nullptr;
bool deferHiddenPanels = false;

const QList<int> always = {QActionInfo::AlwaysActive};

} // namespace

QInterface::ToolScripts &QInterfaceParts::toolScriptsHook()
{
    static QInterface::ToolScripts scripts;
    return scripts;
}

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
    if (deferHiddenPanels) {
        m_deferHidden = true;
        window->installEventFilter(this);
    }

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
    // Nobody sees the panels any more.
    m_kept.clear();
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
        auto *holder = new QStatusField(bar);
        field = holder->label();
        // The four share the bar evenly whatever they say: a new text moves
        // no other field.
        holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        bar->addWidget(holder, 1);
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
    // The stack has a widget of its own: a stacked layout repaints its
    // parent widget whole on every switch, and a layout of the central
    // widget would repaint the tabs, the toolbar and both panels with it.
    auto *workspaces = new QWidget(m_window);
    workspaces->setObjectName(QStringLiteral("workspaces"));
    m_workspaceStack = new QStackedLayout(workspaces);
    middle->addWidget(workspaces, 1);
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
    // The page fills its own ground (the panel's window colour): a field that
    // changes then repaints with the page alone under it, not with the panel,
    // the central widget and the main window beneath.
    host->setAutoFillBackground(true);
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
    host->setAutoFillBackground(true); // as an editor's page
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
        bool started = false;
        QPoint next;
        int rowHeight = 0;
    };
    // The rows of each panel, shared by its placings whenever they run.
    auto flows = std::make_shared<QMap<QWidget *, Flow>>();
    QSet<const QInterfaceControl *> kept;
    for (const KeptPlacing &k : std::as_const(m_kept))
        kept.insert(k.control);
    QList<std::pair<QString, QWidget *>> leftovers;
    for (const auto &[name, host] : std::as_const(m_controlHosts)) {
        QInterfaceControl *c = m_controls.value(name);
        QWidget *placed = c ? c->widget(0) : nullptr;
        if (!c || (placed && placed->parentWidget()) || kept.contains(c))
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
        if (!flows->contains(host)) {
            Flow f;
            const bool extra = host->parentWidget() == m_rightPanel;
            const QPanelMetric m = presets ? presets->metric(host->objectName(), extra ? QStringLiteral("extra")
                                                                                        : QStringLiteral("editor"))
                                           : QPanelMetric();
            // The panel's own margins (2 each side) stand between it and the host.
            f.width = (m.minimumWidth > 0 ? m.minimumWidth : scaled(220)) - 4;
            flows->insert(host, f);
        }
        QInterfaceControl *c = m_controls.value(name);
        placeControl(host, c, [flows, c, name = name, host = host, margin] {
            Flow &flow = (*flows)[host];
            if (!flow.started) {
                // Rows start below whatever the preset put on this panel.
                int bottom = 0;
                for (QWidget *w : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                    if (!w->isHidden())
                        bottom = qMax(bottom, w->geometry().bottom() + 1);
                }
                flow.next = QPoint(margin, bottom + margin);
                flow.started = true;
            }
            QWidget *w = c->place(host, name, flow.next, QSize(-1, -1));
            if (!w)
                return;
            const int room = flow.width - 2 * margin;
            if (w->width() > room)
                w->resize(room, w->hasHeightForWidth() ? w->heightForWidth(room) : w->height());
            if (flow.next.x() > margin && flow.next.x() + w->width() > flow.width - margin) {
                flow.next = QPoint(margin, flow.next.y() + flow.rowHeight + margin);
                flow.rowHeight = 0;
                w->move(flow.next);
            }
            flow.next.rx() += w->width() + margin;
            flow.rowHeight = qMax(flow.rowHeight, w->height());
            w->show();
        });
    }
    // What shows now is placed now; the hidden pages wait until needed.
    placeKept(m_leftStack->currentWidget());
    placeKept(m_rightStack->currentWidget());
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
    if (c && !m_kept.isEmpty())
        const_cast<QInterface *>(this)->placeKept(nullptr, c);
    return c ? c->widget(i) : nullptr;
}

void QInterface::setDeferHiddenPanels(bool on)
{
    deferHiddenPanels = on;
}

void QInterface::placeControl(QWidget *host, QInterfaceControl *control, std::function<void()> place)
{
    if (m_deferHidden)
        m_kept.append({host, control, std::move(place)});
    else
        place();
}

void QInterface::placeKept(QWidget *host, const QInterfaceControl *control)
{
    if (m_kept.isEmpty())
        return;
    QSet<const QWidget *> hosts;
    if (host)
        hosts.insert(host);
    if (control) {
        for (const KeptPlacing &k : std::as_const(m_kept)) {
            if (k.control == control)
                hosts.insert(k.host);
        }
    }
    if (hosts.isEmpty())
        return;
    // From the last back: a placing runs now when it is on a wanted host, or
    // comes before one that runs now on the same host (the children's order
    // and the leftover rows build on it) or of the same control (which of its
    // widgets goes where depends on it).
    QSet<const QInterfaceControl *> controls;
    std::vector<bool> now(size_t(m_kept.size()), false);
    for (qsizetype i = m_kept.size() - 1; i >= 0; --i) {
        const KeptPlacing &k = m_kept.at(i);
        if (hosts.contains(k.host) || controls.contains(k.control)) {
            now[size_t(i)] = true;
            hosts.insert(k.host);
            controls.insert(k.control);
        }
    }
    QList<KeptPlacing> run, later;
    for (qsizetype i = 0; i < m_kept.size(); ++i)
        (now[size_t(i)] ? run : later).append(std::move(m_kept[i]));
    m_kept = std::move(later);
    for (const KeptPlacing &k : std::as_const(run))
        k.place();
}

void QInterface::placeDeferredControls()
{
    const QList<KeptPlacing> all = std::exchange(m_kept, {});
    for (const KeptPlacing &k : all)
        k.place();
}

bool QInterface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Paint) {
        m_window->removeEventFilter(this);
        // Queued: the whole window paints first, and the rest is placed
        // before the user's first input is read.
        QTimer::singleShot(0, this, &QInterface::placeDeferredControls);
    }
    return QObject::eventFilter(watched, event);
}
