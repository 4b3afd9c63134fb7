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
#include "widgets/qpanelwidget.h"
#include "widgets/stackedpage.h"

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
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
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
#include <vector>

using QInterfaceParts::toolScriptsHook;

namespace {

// Disconnects, then connects: a connection is never made twice.
void reconnect(const QObject *sender, const char *signal, const QObject *receiver, const char *method)
{
    QObject::disconnect(sender, signal, receiver, method);
    QObject::connect(sender, signal, receiver, method);
}

// Keeps the window's own layouts from laying out while an editor switch
// shows, hides and refills its parts, then lays the window out once. Each
// part shown would otherwise lay out every layout above it on the spot (the
// main window's with all its toolbars among them), and the parts changed
// after it would undo that work. Nested holds leave the release to the
// outermost.
class WindowLayoutHold
{
public:
    // The stacks are held too: a page shown would otherwise be laid out at
    // once at the size its stack had for the editor before (a text view
    // given another width lays its whole text out again), and once more
    // when the window's layout gives the stack its new size.
    WindowLayoutHold(QMainWindow *window, std::initializer_list<QLayout *> stacks)
    {
        if (!window)
            return;
        // The central area's first: its new minimum size reaches the
        // window's layout before that one runs; the stacks last, once their
        // parents have their new sizes.
        const QWidget *central = window->centralWidget();
        std::vector<QLayout *> layouts{central ? central->layout() : nullptr, window->layout()};
        layouts.insert(layouts.end(), stacks.begin(), stacks.end());
        for (QLayout *layout : layouts) {
            if (layout && layout->isEnabled()) {
                layout->setEnabled(false);
                m_held.push_back(layout);
            }
        }
        m_window = window;
    }
    ~WindowLayoutHold()
    {
        for (QLayout *layout : m_held) {
            if (layout)
                layout->setEnabled(true);
        }
        // What waited is laid out now, as each shown part did before: the
        // caller finds the window's geometry final. A hidden window lays out
        // when it is shown.
        if (m_window && m_window->isVisible()) {
            for (QLayout *layout : m_held) {
                if (layout)
                    layout->activate();
            }
        }
    }
    WindowLayoutHold(const WindowLayoutHold &) = delete;
    WindowLayoutHold &operator=(const WindowLayoutHold &) = delete;

private:
    QPointer<QMainWindow> m_window;
    std::vector<QPointer<QLayout>> m_held;
};

} // namespace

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
    const WindowLayoutHold hold(m_window, {m_workspaceStack, m_leftStack, m_rightStack});
    QInterfaceEditor *current = m_editors.value(m_currentEditor);
    QInterfaceEditor *next = current;
    const bool switching = index != m_currentEditor;
    bool keysToEditor = false;
    if (switching)
        keysToEditor = leaveQuickFind();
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
            m_currentWorkspace = wsIndex;
            if (QInterfaceWorkspace *w = m_workspaces.value(wsIndex)) {
                // Set up for the editor before its page shows: the page is
                // then laid out once, as the editor has it.
                w->activate();
                if (w->widget())
                    showStackedPage(m_workspaceStack, w->widget());
                connectWorkspace(w);
            }
        } else if (QInterfaceWorkspace *w = m_workspaces.value(m_currentWorkspace)) {
            w->activate();
        }
        QInterfaceWorkspace *ws = m_workspaces.value(m_currentWorkspace);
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
        if (QWidget *host = m_editorHosts.value(name)) {
            placeKept(host);
            showStackedPage(m_leftStack, host);
        }
        applyPanelMetric(m_leftPanel, name, QStringLiteral("editor"));
        // An editor without a right panel has no side editor either: the one
        // left current would keep its menu in the menu bar.
        if (!(panels & ExtraEditorPanel))
            setCurrentExtraEditor(NoExtraEditor);
        next->activate(true);
    }
    if (m_actionDock) {
        m_actions.actionList()->setScope(m_currentEditor);
        m_actionDock->setVisible(m_viewActions->isChecked());
    }
    m_actions.setScope(m_currentEditor);
    if (switching)
        enterQuickFind(keysToEditor);
}

bool QInterface::leaveQuickFind()
{
    QWidget *focus = QApplication::focusWidget();
    const bool findHadKeys = m_quickFind && focus && (focus == m_quickFind || m_quickFind->isAncestorOf(focus));
    if (!m_quickFind || m_currentEditor == NoEditor)
        return findHadKeys;
    if (m_quickFind->isVisibleTo(m_window)) {
        // The bar stays with the editor it was used in: below the next
        // editor it would keep the keys that editor's own keys wait for.
        m_quickFindEditor = m_currentEditor;
        m_quickFind->hide();
    } else if (m_quickFindEditor == m_currentEditor) {
        // Closed where it was used.
        m_quickFindEditor = NoEditor;
    }
    return findHadKeys;
}

void QInterface::enterQuickFind(bool keysToEditor)
{
    // The keys go to the editor now shown when they were in the bar, or in
    // a page that went out of sight with the editor left; the bar shown
    // again does not take them (it takes them when it opens).
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const bool toEditor = keysToEditor || !focus || !focus->isVisible();
    if (m_quickFind && m_currentEditor != NoEditor && m_quickFindEditor == m_currentEditor)
        m_quickFind->show();
    if (!toEditor) {
        if (focus && QApplication::focusWidget() != focus)
            focus->setFocus(Qt::OtherFocusReason);
        return;
    }
    QInterfaceEditor *editor = m_editors.value(m_currentEditor);
    QInterfaceWorkspace *ws = editor ? m_workspaces.value(editor->workspaceIndex()) : nullptr;
    QWidget *keys = ws ? ws->keyboardWidget() : nullptr;
    if (keys && keys->isVisible())
        keys->setFocus(Qt::OtherFocusReason);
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
            if (QWidget *host = m_extraHosts.value(name)) {
                placeKept(host);
                showStackedPage(m_rightStack, host);
            }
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
    // The editors set their controls for the project: a control placed later
    // would take its size from what they set, not from what it was made with.
    placeDeferredControls();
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
    // As for a project: placed controls keep the size their old texts gave.
    placeDeferredControls();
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
    // Placed first, so that the next placing starts from the same state.
    placeDeferredControls();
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
    QWidget *host = m_editorHosts.value(name);
    if (host && !m_kept.isEmpty())
        const_cast<QInterface *>(this)->placeKept(host);
    return host;
}

QWidget *QInterface::extraHost(const QString &name) const
{
    QWidget *host = m_extraHosts.value(name);
    if (host && !m_kept.isEmpty())
        const_cast<QInterface *>(this)->placeKept(host);
    return host;
}

QPanelWidget *QInterface::editorPanel() const
{
    return m_leftPanel;
}

QPanelWidget *QInterface::extraPanel() const
{
    return m_rightPanel;
}
