/*
 * Holds the open projects and carries out the commands that create, open, save, back up, check,
 * test and close them. The project list, the tab bar and the taskbar tabs share one order, so a
 * tab index is also a list index, and m_project points at the current entry or is null for a
 * moment during a change. A switch runs through projTabsChanged, which hands the new project to
 * the editors by way of rebindProject. Loads, saves and test runs raise m_busy while they work,
 * which keeps handed-over files queued; after lowering it they post openPendingFiles through a
 * zero timer. Projects ask for file names, a sprite version or a palette through signals that are
 * answered here while the load or save waits.
 */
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
#include <QMessageBox>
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

using QInterfaceParts::toolScriptsHook;

namespace {

// Numbers the untitled projects for as long as the program runs. It does not go down when a
// project is closed, so after closing "Project 1" the next new one is still "Project 2".
int newProjectCount = 0;

} // namespace

// --- projects and tabs

QProject *QInterface::project(int index) const
{
    // An index outside the list, such as -1, stands for the current project, so the result can be
    // null when there is none.
    return index >= 0 && index < m_projects.size() ? m_projects.at(index) : m_project;
}

void QInterface::connectProject(QProject *project)
{
    // Direct connections run the slot inside the emit, so the file name or version it returns can
    // reach the project that asked. A queued connection would return nothing and let the save run
    // on without an answer.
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
    // The slot receives a pointer to the colours, so it has to finish before the sprite reader
    // goes on; a direct connection sees to that.
    if (project->sprites)
        connect(project->sprites, &QSprites::charPalette, this, &QInterface::charPalette, Qt::DirectConnection);
}

QString QInterface::tabCaption(const QProject *project, const QString &name)
{
    // A name of blanks counts as no name: "  " with the DEF "chars/kfm.def" gives "kfm.def".
    // Without a DEF file name either, the caption is empty.
    if (!name.trimmed().isEmpty() || !project || !project->definitions)
        return name;
    return QFileInfo(project->definitions->fileName()).fileName();
}

void QInterface::updateTabTips()
{
    // Both bounds are needed because the list and the bar differ in length for a moment, as
    // between the append and the addTab in addProjectTab.
    for (int i = 0; i < m_projects.size() && i < m_tabBar->count(); ++i) {
        const QProject *p = m_projects.at(i);
        const QString def = p->definitions ? p->definitions->fileName() : QString();
        m_tabBar->setTabToolTip(i, def.isEmpty() ? tr("Not saved yet") : QDir::toNativeSeparators(def));
    }
}

void QInterface::addProjectTab(QProject *project)
{
    // The list comes first: QTabBar makes the first tab added to it current at once, and
    // projTabsChanged looks the index up in m_projects. From here on the list owns the project,
    // and projTabsClosed or swapProject deletes it.
    m_projects.append(project);
    const QString name = tabCaption(project, project->definitions ? project->definitions->name() : QString());
    const int tab = m_tabBar->addTab(name);
    m_taskbar->addTab(name, m_window->windowIcon(), QPixmap());
    updateTabTips();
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
    // Cancelling the choice leaves everything as it was. Without the dialog, or without templates,
    // the name stays empty and a blank project is made.
    if (showDialog && templates && !templates->choose(m_window, name))
        return;
    // The template fills the project before it is connected: what it saves
    // asks nobody for file names, and a missing palette warns nobody.
    auto project = std::make_unique<QProject>(setting(QStringLiteral("cache_type")).toUInt(),
                                              setting(QStringLiteral("cache_compression")).toBool());
    // If the template fails, the unique_ptr deletes the half-filled project, which has not been
    // given a tab or a number yet.
    if (!name.isEmpty() && templates && !templates->fill(m_window, name, project.get()))
        return;
    QProject *made = project.release();
    connectProject(made);
    addUntitledProject(made);
}

QProject *QInterface::createProject()
{
    // The caller owns the result until addProjectTab takes it: openProject deletes it after a
    // failed load, and loadPartFile holds it in a unique_ptr.
    auto *project = new QProject(setting(QStringLiteral("cache_type")).toUInt(),
                                 setting(QStringLiteral("cache_compression")).toBool());
    connectProject(project);
    return project;
}

void QInterface::addUntitledProject(QProject *project)
{
    ++newProjectCount;
    // The name is set before the tab exists so that addProjectTab finds it for the caption. Should
    // nameChanged arrive now, changeTabName does not find the project in the list and returns.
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
    // A DEF that is already open is shown as it stands, with its unsaved edits, and not read
    // again; the caller still gets true.
    if (open >= 0) {
        projTabsChanged(open);
        if (QProject *p = m_projects.at(open); p->definitions && !path.endsWith(QLatin1String(".fnt"), Qt::CaseInsensitive))
            m_history->add(path, p->definitions->name());
        // The timer fires once control is back in the event loop, after this call has unwound.
        // openPendingFiles tests its own conditions again then, so posting it more than once does
        // no harm.
        QTimer::singleShot(0, this, &QInterface::openPendingFiles);
        return true;
    }
    QProject *project = createProject();
    bool loaded = false;
    // This is a count and not a flag, so that a nested load or save that ends first does not
    // release the queue while the outer one still runs. Each way out has to lower it again, or
    // queued files would wait for good.
    ++m_busy;
    const bool isFont = path.endsWith(QLatin1String(".fnt"), Qt::CaseInsensitive);
    if (isFont) {
        // An engine font is converted into a font project, without progress.
        loaded = loadEngineFont(path, project->definitions, project->sprites);
        // Until it is saved the converted font has neither a name nor a file.
        if (loaded && project->definitions && project->definitions->name().trimmed().isEmpty())
            project->definitions->setName(QFileInfo(path).completeBaseName());
    } else {
        // The progress box lives in this block only, so it is gone before the tab is added or a
        // failed project is deleted.
        QProgress progress(m_window, true, tr("Loading project..."), m_taskbar);
        connect(project, &QProject::progress, &progress, &QProgress::onProgress, Qt::DirectConnection);
        loaded = project->fromFile(path, setting(QStringLiteral("default_codepage")).toUInt(),
                                   setting(QStringLiteral("backup_onload")).toBool(), false);
    }
    --m_busy;
    // The project has no tab yet, so deleting it is all there is to undo. The timer is still
    // needed for files that arrived during the failed load.
    if (!loaded) {
        delete project;
        QTimer::singleShot(0, this, &QInterface::openPendingFiles);
        return false;
    }
    addProjectTab(project);
    // A converted font has no DEF to list; it reaches the history through projectPlaced when it is
    // first saved.
    if (!isFont)
        m_history->add(path, project->definitions ? project->definitions->name() : QString());
    setLastPath(project->paths, QStringLiteral("proj_path"), QFileInfo(path).absolutePath());
    // An empty project that was alone before this one gives way to it. The new project was
    // appended, so the empty one is at index 0, and with two in the list projTabsClosed makes no
    // blank replacement.
    if (m_projects.size() == 2 && m_projects.first()->isEmpty())
        projTabsClosed(0);
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
    return true;
}

int QInterface::openIndexOf(const QString &path) const
{
    const QFileInfo wanted(path);
    // The canonical path resolves links and "..", so two spellings of one file match. It is empty
    // for a file that does not exist, hence the early return: without it, a missing file would
    // match an open project whose DEF is missing too.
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
    // The pointer is kept for the whole save, because dialogs and the progress box let events
    // through and m_project may be another project by the end.
    QProject *p = m_project;
    ++m_busy;
    // Asked before anything is written: the user may still be deciding
    // while the files on disk are half old, half new.
    const bool palettes = askSavePalettes(p, m_actions.unit().actionText(123));
    // Read before the save, since the question is whether the project was new when the command was
    // given.
    const bool wasNew = p->isNew();
    // A DEF line that names another file than its part's is settled before
    // anything is written, the palette lines too when palettes are saved.
    bool reloaded = false;
    const bool settled = p->settleFileLines(palettes, &reloaded);
    // This is checked even when settling failed, because parts may have been read again before it
    // stopped. Only the current project is in the editors, so another one needs no rebinding.
    if (reloaded && p == m_project) {
        // The editors show the parts read again.
        rebindProject();
        updateErrorStatus();
    }
    // Palettes of different colours are not written into the one file
    // their lines name without the user's word.
    if (!settled || (palettes && !p->settleSharedPalettes())) {
        --m_busy;
        QTimer::singleShot(0, this, &QInterface::openPendingFiles);
        return;
    }
    QStringList failed;
    // False means the user cancelled, which needs no report. Parts that failed come back as true
    // with their rows in the list.
    if (!writeWithProgress(p, [p] { return p->save(); }, &failed)) {
        --m_busy;
        QTimer::singleShot(0, this, &QInterface::openPendingFiles);
        return;
    }
    if (wasNew && failed.isEmpty())
        projectPlaced(p);
    // Palettes written beside a DEF whose own save failed would no longer
    // match what is on disk.
    if (failed.isEmpty() && palettes) {
        // The palette failures join the same list, so one warning covers them, and the palette
        // files are noted only when all of them were written.
        failed += p->savePalettes(m_actions.unit().actionText(123));
        if (failed.isEmpty())
            p->notePaletteFiles();
    }
    --m_busy;
    updateTabTips();
    reportFailures(m_actions.unit().actionText(5), failed);
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
}

bool QInterface::writeWithProgress(QProject *project, const std::function<bool()> &write, QStringList *failed)
{
    // There are three results: true with an empty list for a full success, true with rows for
    // parts that failed, and false for a cancelled save, with the list empty. The progress box
    // ends with this function, so it does not cover the warning the caller shows afterwards.
    failed->clear();
    QProgress progress(m_window, false, tr("Saving project..."), m_taskbar);
    connect(project, &QProject::progress, &progress, &QProgress::onProgress, Qt::DirectConnection);
    if (write())
        return true;
    if (project->saveAsCancelled())
        return false;
    *failed = failedParts(project);
    return true;
}

void QInterface::fileSaveAs()
{
    if (!m_project)
        return;
    QProject *p = m_project;
    // A cancelled dialog returns an empty path, and as m_busy has not been raised yet there is
    // nothing to undo.
    const QString path = saveFileName(FileDEF, p->proposedSavePath(FileDEF));
    if (path.isEmpty())
        return;
    ++m_busy;
    // Asked before the progress box exists, so that nothing covers it.
    const bool utf8 = askSaveAsUtf8(QFileInfo(path).fileName());
    // The copy takes the palettes its DEF names into its own folder with the
    // other parts (QProject::toFile): there is nothing more to ask.
    QStringList failed;
    // The path is captured by reference, which holds because the lambda runs inside
    // writeWithProgress and is not kept.
    if (!writeWithProgress(p, [p, &path, utf8] { return p->toFile(path, utf8); }, &failed)) {
        --m_busy;
        QTimer::singleShot(0, this, &QInterface::openPendingFiles);
        return;
    }
    --m_busy;
    updateTabTips();
    reportFailures(m_actions.unit().actionText(6), failed);
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
}

void QInterface::projectPlaced(QProject *project)
{
    // The project is now where its DEF is: the tab says its name, and it is
    // opened again from the recent files.
    const QString def = project->definitions->fileName();
    changeTabName(project, project->definitions->name());
    m_history->add(def, project->definitions->name());
    setLastPath(project->paths, QStringLiteral("proj_path"), QFileInfo(def).absolutePath());
}

QStringList QInterface::failedParts(QProject *project)
{
    // The order has to match the values of QProjectFileType, which index this table. A failure of
    // kind 4 with stateIndex 0, path "a.cns" and reason "disk full" becomes "States 1: a.cns (disk
    // full)"; a kind above 5 is shown as its number.
    static const char *const kinds[] = {"DEF", "SFF", "AIR", "CMD", "States", "SND"};
    QStringList parts;
    for (const QProjectWriteFailure &failure : project->writeFailures()) {
        const uint kind = uint(failure.fileType);
        QString part = kind <= 5 ? QLatin1String(kinds[kind]) : QString::number(kind);
        // State files are counted from 1 for the user; a negative index means that the failure
        // concerns no state file.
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
    // An empty list stands for success, so callers pass their result on without testing it.
    if (failed.isEmpty())
        return;
    QUserPrompt::instance()->warning(
        title, tr("These files could not be written; the project keeps its unsaved changes:\n%1")
                   .arg(failed.join(QLatin1Char('\n'))));
}

bool QInterface::askSavePalettes(QProject *project, const QString &title)
{
    // When one of these conditions fails, the answer is No without a question, and fileSave leaves
    // the palettes out.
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
    // Only a clear Yes turns UTF-8 on; No is the default button, and any other answer also keeps
    // the source encodings.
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
    // Held by pointer so that createBackup can take the box away through the callback while it is
    // still running. If it does not, the box goes when this function returns.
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
    // The current project may change or be closed while the dialogs run, so the one the backup is
    // meant for is kept here and looked up in the list again before the swap.
    QProject *current = m_project;
    ++m_busy;
    std::unique_ptr<QProject> loaded;
    {
        // The inner block removes the progress box before the swap rebinds the editors.
        std::unique_ptr<QProgress> progress;
        loaded = chooseAndLoadBackup(m_window, current, [this, &progress](QProject *fresh) {
            // This project does not come from createProject, so its signals are connected here.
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
    // The new project takes the same place in the list, so the tab and taskbar indexes stay valid
    // and no tab has to be added or removed.
    m_projects[i] = fresh;
    if (current == m_project) {
        // projTabsChanged disconnects whatever m_project points to. With the old project let go
        // here first, it finds the new one at index i and switches to it as to any other tab.
        disconnect(&current->messages, &QMessageList::updated, this, &QInterface::updateErrorStatus);
        m_project = nullptr;
        projTabsChanged(i); // hands the new project to everybody before the old one goes
    }
    const QString name = tabCaption(fresh, fresh->definitions ? fresh->definitions->name() : QString());
    m_tabBar->setTabText(i, name);
    m_taskbar->updateTab(i, name, m_window->windowIcon(), QPixmap());
    updateTabTips();
    // Deleted last, when neither the list nor m_project refers to it any more.
    delete current;
}

void QInterface::fileCheck()
{
    // The DEF's file lines may name files that were moved or deleted since
    // the project was opened.
    if (m_project)
        m_project->checkFiles();
    if (m_issuesWindow) {
        m_issuesWindow->show();
        m_issuesWindow->raise();
        m_issuesWindow->activateWindow();
        // Delayed until the event loop runs again, because the window's frame may not have its
        // final geometry right after show().
        QTimer::singleShot(0, this, &QInterface::keepIssuesWindowClear);
        return;
    }
    const QString title = m_actions.unit().actionText(9);
    if (!m_project)
        return;
    const QMessageList &list = m_project->messages;
    QStringList rows;
    // The message box lists at most 50 rows: with 62 messages it shows 50 and then a line for the
    // other 12.
    const int shown = qMin(list.rowCount(), 50);
    for (int row = 0; row < shown; ++row) {
        uint fileIndex = 0;
        const QMessage message = list.at(row, fileIndex);
        rows << QMessageList::rowText(message, fileIndex);
    }
    if (list.rowCount() > shown)
        rows << tr("... and %n more", nullptr, list.rowCount() - shown);
    // updateErrorStatus keeps its summary in the tooltip; the text is empty if it has not run yet.
    QString summary = m_errorIndicator->toolTip();
    if (summary.isEmpty())
        summary = tr("No issues found!");
    QUserPrompt::instance()->information(title, rows.isEmpty() ? summary : summary + QStringLiteral("\n\n")
                                                                               + rows.join(QLatin1Char('\n')));
}

void QInterface::keepIssuesWindowClear()
{
    QWidget *issues = m_issuesWindow;
    QInterfaceWorkspace *ws = m_workspaces.value(m_currentWorkspace);
    QWidget *view = ws ? ws->keyboardWidget() : nullptr;
    if (!issues || !issues->isVisible() || !view || !view->isVisible())
        return;
    // The text cursor's line, across the whole view; a view without a
    // cursor (a canvas) has nothing the window could hide.
    const QRect cursor = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // A text cursor may report no width, so a pixel is added before the test. A cursor scrolled
    // out of the view needs no room kept for it.
    if (cursor.isNull() || !view->rect().intersects(cursor.adjusted(0, 0, 1, 1)))
        return;
    const QPoint topLeft = view->mapToGlobal(QPoint(0, cursor.top()));
    // The line is in global coordinates, as the window's frame is, and at least one pixel high so
    // that it can intersect.
    const QRect line(topLeft.x(), topLeft.y(), view->width(), qMax(1, cursor.height()));
    const int gap = 4;
    const QRect frame = issues->frameGeometry();
    if (!frame.intersects(line.adjusted(0, -gap, 0, gap)))
        return;
    // The window moves up or down out of the line's way, as little as it
    // can, and stays on its screen; with room on neither side it stays.
    const QScreen *screen = issues->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    // QRect::bottom() is the last row inside, hence the + 1. For a line at top 300 and 20 high,
    // bottom is 319 and below is 324; for a frame 200 high, above is 300 - 4 - 200 = 96.
    const int below = line.bottom() + 1 + gap;
    const int above = line.top() - gap - frame.height();
    const bool fitsBelow = !room.isValid() || below + frame.height() <= room.bottom() + 1;
    const bool fitsAbove = !room.isValid() || above >= room.top();
    int y = frame.top();
    // The shorter way wins, and a tie goes down. With below 324, above 96 and the frame at 250,
    // moving down takes 74 pixels and moving up 154, so the window goes to 324 if it fits there.
    if (fitsBelow && (!fitsAbove || below - frame.top() <= frame.top() - above))
        y = below;
    else if (fitsAbove)
        y = above;
    else
        return;
    // For a window, move() places the corner of the frame, which is what frameGeometry() measured.
    issues->move(frame.left(), y);
}

void QInterface::navigateTo(QProjectFileType type, int fileNumber, int position, int extra)
{
    // Takes the first editor for that file type whose action is visible; hidden editors are passed
    // over, and with no match nothing happens. The editor is made current before it is told where
    // to go.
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
        // Once the page shown has its size, the line is where it will stay.
        QTimer::singleShot(0, this, &QInterface::keepIssuesWindowClear);
        return;
    }
}

void QInterface::fileRunMugen()
{
    std::unique_ptr<QProgress> progress;
    // The guard is the context of both connections and is declared after progress, so it is
    // destroyed first and cuts them before the pointer they capture goes. Without it, each run
    // would leave two more lambdas on m_engineRun, with references to locals that are gone.
    QObject guard;
    connect(m_engineRun, &QEngineRun::copyStarted, &guard, [this, &progress](QProject *p) {
        progress = std::make_unique<QProgress>(m_window, false, tr("Saving project for testing..."), m_taskbar);
        connect(p, &QProject::progress, progress.get(), &QProgress::onProgress, Qt::DirectConnection);
    });
    // Taking the box away after each copy lets the next copyStarted put up a new one for its own
    // project.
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
    // The run may have outlasted the interface: while it is torn down or closing, no new notice is
    // put up.
    if (!m_tearingDown && !m_closing)
        showEngineEnd();
    QTimer::singleShot(0, this, &QInterface::openPendingFiles);
}

void QInterface::showEngineEnd()
{
    const QEngineEnd end = m_engineRun->lastEnd();
    const QString summary = QEngineRun::endSummary(end);
    // Looked up by name and not kept in a member, because the box deletes itself when closed and a
    // stored pointer would dangle. A box that is still open is used again, so notices do not pile
    // up.
    auto *notice = m_window->findChild<QMessageBox *>(QStringLiteral("engineEndNotice"));
    if (summary.isEmpty()) {
        // What an earlier run's end said is not this one's.
        if (notice) {
            // The status line is cleared only if it still shows the old summary; a message that
            // came later stays.
            if (m_window->statusBar()->currentMessage() == notice->text())
                m_window->statusBar()->clearMessage();
            notice->close();
        }
        return;
    }
    m_window->statusBar()->showMessage(summary);
    // Not modal: the user reads it when it suits, and the window goes on.
    if (!notice) {
        notice = new QMessageBox(m_window);
        notice->setObjectName(QStringLiteral("engineEndNotice"));
        notice->setIcon(QMessageBox::Warning);
        notice->setStandardButtons(QMessageBox::Close);
        notice->setWindowModality(Qt::NonModal);
        notice->setAttribute(Qt::WA_DeleteOnClose);
    }
    notice->setWindowTitle(tr("Run in M.U.G.E.N."));
    notice->setText(summary);
    notice->setInformativeText(QEngineRun::endDetails(end));
    notice->show();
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
    // A project being opened is not current yet, so the folder offered is that of the project
    // shown before it, or none. On cancel the colours stay as the caller passed them.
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
    // The top byte is the major and the next one the minor number: 0x01010000 gives "1.1" and
    // 0x01000000 gives "1.0". The lower 16 bits are not shown, and 0 stands for Beta.
    const QString version = v == 0 ? QStringLiteral("Beta")
                                   : QStringLiteral("%1.%2").arg(v >> 24).arg((v >> 16) & 0xff);
    m_status[3]->setText(tr("Project: %1, Version: M.U.G.E.N. %2").arg(kind, version));
}

void QInterface::updateErrorStatus()
{
    if (!m_project)
        return;
    // Errors outrank warnings: with 2 errors and 5 warnings, the icon and the tooltip speak of the
    // 2 errors only. fileCheck uses the tooltip again as its summary.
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
    // Indexed by file type like the filters above, so both tables must keep the order of
    // QProjectFileType. The 0 is a filler, as a DEF has a caption of its own.
    static const uint captions[] = {0, 72, 143, 206, 211, 224};
    // An unknown type gives the same empty string as a cancelled dialog, and the check keeps the
    // table lookups in range.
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
    // A project never saved remembers no folder: the dialog opens where the
    // user last kept a project, not wherever the program happens to be, on
    // the file name proposed.
    QString start = folder;
    // A relative proposal is placed under the remembered folder: "kfm/kfm.def" with "D:/chars"
    // becomes "D:/chars/kfm/kfm.def".
    if (start.isEmpty() || QDir::isRelativePath(start)) {
        QString base = setting(QStringLiteral("proj_path")).toString();
        if (base.isEmpty())
            base = QDir::homePath();
        start = start.isEmpty() ? base : QDir(base).filePath(start);
    }
    return QUserPrompt::instance()->saveFileName(caption, start, QLatin1String(filters[type]));
}

namespace {

QInterface::SpritesVersionAsker &spritesVersionAsker()
{
    // A static inside the function is built on first use, so the asker can be set at any point of
    // the start-up. While it is empty, spritesVersionToSave shows its own dialog.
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
    // A result of 0 tells the caller that the dialog was cancelled.
    return dialog.exec() == QDialog::Accepted ? dialog.version() : 0;
}

void QInterface::projTabsChanged(int index)
{
    if (m_tearingDown)
        return;
    // The link is cut before the index is judged, so the branch for an unchanged project below has
    // to make it again. Otherwise the error indicator would stop following the messages.
    if (m_project)
        disconnect(&m_project->messages, &QMessageList::updated, this, &QInterface::updateErrorStatus);
    // A tab bar without tabs reports -1. The change to no project is announced once, and only if
    // there was one.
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
    // If the bar's signal leads back here, the inner call makes the switch and this one then
    // repeats it. Qt::UniqueConnection keeps that from connecting the messages twice.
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
    // m_project is a pointer and not an index, so moving a tab leaves the current project as it
    // is.
    m_projects.move(from, to);
    m_taskbar->moveTab(from, to);
}

void QInterface::projTabsClosed(int index)
{
    if (index < 0 || index >= m_projects.size())
        return;
    QProject *p = m_projects.at(index);
    // A project can refuse to close, and up to here nothing has been changed.
    if (!p->canClose())
        return;
    // The last project is replaced by a blank one before it goes, so the user is not left without
    // a project.
    if (m_projects.size() == 1)
        newProject(false);
    // Looked up again, because the list may have changed since the index was passed in.
    const int at = int(m_projects.indexOf(p));
    if (p == m_project) {
        // Nobody may keep the project that is about to go.
        disconnect(&p->messages, &QMessageList::updated, this, &QInterface::updateErrorStatus);
        // Rebinding with no project makes the editors let go of this one before it is deleted
        // below.
        m_project = nullptr;
        rebindProject();
    }
    // The list shrinks before the bar: removeTab can make another tab current, and projTabsChanged
    // must then find the matching project at that index.
    m_projects.removeAt(at);
    m_tabBar->removeTab(at);
    m_taskbar->removeTab(at);
    delete p;
    // Needed only if the current project was the one closed and removing its tab has not already
    // led to a switch.
    if (!m_project && m_tabBar->currentIndex() >= 0)
        projTabsChanged(m_tabBar->currentIndex());
}

void QInterface::fileClose()
{
    projTabsClosed(m_tabBar->currentIndex());
}

void QInterface::fileCloseAll()
{
    // Runs from the end, so that closing a tab does not shift the ones still to come. A project
    // that refuses stays open; if all of them close, the last is replaced by a blank one.
    for (int i = int(m_projects.size()) - 1; i >= 0; --i)
        projTabsClosed(i);
}

void QInterface::fileCloseAllCurr()
{
    for (int i = int(m_projects.size()) - 1; i >= 0; --i) {
        // The current index is read anew each time, since closing a tab to its left moves it. With
        // tab 2 of 0 to 3 current, 3 and 1 are closed, the current tab becomes 1, and 0 is closed
        // next.
        if (i != m_tabBar->currentIndex())
            projTabsClosed(i);
    }
}

void QInterface::changeTabName(QProject *project, const QString &name)
{
    // A project that is still being loaded or filled is not in the list yet; its tab gets the name
    // later, in addProjectTab.
    const int i = int(m_projects.indexOf(project));
    if (i < 0)
        return;
    // The history gets the plain name, while the tab falls back to the file name if that is blank.
    if (project->definitions)
        m_history->rename(project->definitions->fileName(), name);
    const QString caption = tabCaption(project, name);
    m_tabBar->setTabText(i, caption);
    m_taskbar->updateTab(i, caption, m_window->windowIcon(), QPixmap());
    updateTabTips();
}
