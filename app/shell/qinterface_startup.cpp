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
#include "widgets/menumnemonics.h"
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
#include <QSet>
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

using QInterfaceParts::toolScriptsHook;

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
    // The language and the preset change what a control measures: what was
    // kept is placed as it would have been before them.
    placeDeferredControls();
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
    // Only the start's own configuration waits: a later one places at once.
    m_deferHidden = false;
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
    // Without a web browser (or a program that finds one) the desktop opens
    // nothing and says nothing: the user learns it here, with the way there.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QUserPrompt::instance()->warning(
            tr("Help"), tr("The help pages could not be shown: no web browser was found to open them.\n"
                           "They are in the folder %1; open %2 in a web browser.")
                            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()),
                                 QDir::toNativeSeparators(path)));
    }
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
    const ToolScripts &scripts = toolScriptsHook();
    const auto listScripts = [&scripts] {
        return scripts.list ? scripts.list()
                            : toolScripts(QMugenModel::programFolder() + QStringLiteral("/scripts/tool"));
    };
    // A script copied into a scripts folder while the program runs is listed
    // the next time the menu opens: the folders are read again then, and the
    // entries made anew only when the names changed.
    const char *listedKey = "zandrelListedScripts";
    if (!tools->property("zandrelWatchesScripts").toBool()) {
        tools->setProperty("zandrelWatchesScripts", true);
        connect(tools, &QMenu::aboutToShow, this, [this, tools, listedKey, listScripts] {
            if (listScripts() != tools->property(listedKey).toStringList())
                buildToolsMenu();
        });
    }
    // The controller's own three entries stay; the scripts are listed anew.
    while (tools->actions().size() > 3) {
        QAction *last = tools->actions().constLast();
        tools->removeAction(last);
        if (QMenu *sub = last->menu(); sub && sub->parent() == tools)
            delete sub;
        else
            delete last;
    }
    const QStringList names = listScripts();
    tools->setProperty(listedKey, names);
    if (names.isEmpty())
        return;
    tools->addSeparator();
    // A script and a folder of the same name are both listed: the script's
    // entry, then the folder's sub-menu.
    QMap<QString, QStringList> entries;
    QSet<QString> plain;
    for (const QString &name : names) {
        const int slash = name.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            plain.insert(name);
            entries[name];
        } else {
            entries[name.left(slash)].append(name.mid(slash + 1));
        }
    }
    const auto title = [&scripts](const QString &text, const QString &comment) {
        return scripts.title ? scripts.title(text, comment) : text;
    };
    const auto addScript = [this](QMenu *menu, const QString &text, const QString &path) {
        QAction *act = menu->addAction(text);
        act->setData(path);
        connect(act, &QAction::triggered, this, &QInterface::toolActivated);
    };
    // A script's entry takes a letter of its name that the menu leaves free.
    QSet<QChar> taken = takenMnemonics(tools);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (plain.contains(it.key())) {
            const QString path = QStringLiteral("tool/") + it.key();
            addScript(tools, withMnemonic(title(it.key(), path), taken), path);
        }
        if (it.value().isEmpty())
            continue;
        QMenu *sub = tools->addMenu(withMnemonic(title(it.key(), QStringLiteral("tool")), taken));
        QSet<QChar> takenBelow;
        for (const QString &script : it.value()) {
            const QString path = QStringLiteral("tool/") + it.key() + QLatin1Char('/') + script;
            addScript(sub, withMnemonic(title(script, path), takenBelow), path);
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
        QUserPrompt::instance()->information(act->iconText(),
                                             tr("No script engine is installed: %1 cannot run.")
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
