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
#include <utility>

using QInterfaceParts::toolScriptsHook;

// --- hand-over

void QInterface::handOverReceived(const QStringList &paths)
{
    m_pendingFiles += paths;
    // A closing program opens nothing more; whoever took the files for it
    // collects them (takePendingFiles).
    if (m_closing)
        return;
    // The files open into the editors, which set their controls for them.
    placeDeferredControls();
    if (m_busy > 0 || m_openingPending)
        return; // opened when the running load or save has finished
    openPendingFiles();
    rebindProject();
    m_window->activateWindow();
}

void QInterface::beginClosing()
{
    if (m_closing)
        return;
    m_closing = true;
    emit closing();
}

QStringList QInterface::takePendingFiles()
{
    return std::exchange(m_pendingFiles, QStringList());
}

void QInterface::openPendingFiles()
{
    // Files that arrive while a load or save runs (its progress dialog lets
    // events through) wait in the queue until it has finished.
    if (m_openingPending || m_busy > 0 || m_tearingDown || m_closing)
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
