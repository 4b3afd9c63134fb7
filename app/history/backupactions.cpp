#include "history/backupactions.h"

#include "history/bakdlg.h"

#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "qproject.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("QInterface", source);
}

QString defOnDisk(const QProject *project)
{
    if (!project || !project->definitions)
        return QString();
    const QString def = project->definitions->fileName();
    return !def.isEmpty() && QFileInfo(def).isFile() ? def : QString();
}

} // namespace

bool canBackup(const QProject *project)
{
    return !defOnDisk(project).isEmpty();
}

bool createBackup(QProject *project, const std::function<void()> &beforeMessage)
{
    if (!canBackup(project)) {
        if (beforeMessage)
            beforeMessage();
        QUserPrompt::instance()->warning(
                text("Warning!"), text("Save the project first: its backups are kept beside its DEF file."));
        return false;
    }
    const bool written = project->backup();
    if (beforeMessage)
        beforeMessage();
    if (written) {
        QUserPrompt::instance()->information(
                text("Create backup"),
                text("The backup was written to %1").arg(QDir::toNativeSeparators(project->backupFolder())));
        return true;
    }
    const QList<QProjectWriteFailure> failures = project->writeFailures();
    if (failures.isEmpty())
        return false; // cancelled; the half-made folder is gone again
    QStringList paths;
    for (const QProjectWriteFailure &failure : failures)
        paths << failure.path;
    QUserPrompt::instance()->warning(
            text("Warning!"),
            text("The backup is incomplete. These files could not be written:\n%1").arg(paths.join('\n')));
    return false;
}

std::unique_ptr<QProject> loadBackup(const QProject *current, const QString &backupDef,
                                     const std::function<void(QProject *)> &prepare)
{
    const QString ownDef = defOnDisk(current);
    if (ownDef.isEmpty() || !QFileInfo(backupDef).isFile()) {
        QUserPrompt::instance()->warning(text("Warning!"),
                                         text("The backup '%1' could not be read.").arg(backupDef));
        return nullptr;
    }

    auto project = std::make_unique<QProject>(setting(QStringLiteral("cache_type")).toUInt(),
                                              setting(QStringLiteral("cache_compression")).toBool());
    project->paths = current->paths;
    if (prepare)
        prepare(project.get());
    const uint codePage = setting(QStringLiteral("default_codepage")).toUInt();
    if (!project->fromFile(backupDef, codePage, false, false)) {
        // A cancel ends the load as well; only a DEF that cannot be read is news.
        if (!QFileInfo(backupDef).isReadable())
            QUserPrompt::instance()->warning(text("Warning!"),
                                             text("The backup '%1' could not be read.").arg(backupDef));
        return nullptr;
    }

    // A backup keeps every file under the name the DEF gives it, so each
    // part read from inside the backup folder has its own file at the same
    // place below the project's folder.
    const QString backupRoot = QFileInfo(backupDef).canonicalPath() + QLatin1Char('/');
    const QString ownRoot = QFileInfo(ownDef).absolutePath() + QLatin1Char('/');
    auto ownPath = [&](const QString &path) {
        if (path.isEmpty())
            return QString();
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        const QString full = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
        return full.startsWith(backupRoot) ? ownRoot + full.mid(backupRoot.size()) : QString();
    };
    // Each restored part differs from its own file on disk until saved, so
    // a Save writes it even when only modified parts are written.
    auto retieText = [&](QSyntaxTextEditor *part) {
        const QString own = part ? ownPath(part->fileName()) : QString();
        if (!own.isEmpty()) {
            part->setFilePath(own);
            part->document->setModified(true);
        }
    };
    retieText(project->definitions);
    if (project->airText)
        retieText(project->airText);
    retieText(project->commands);
    for (QSyntaxTextEditor *state : std::as_const(project->states))
        retieText(state);
    const QString sprites = ownPath(project->sprites->fileName());
    if (!sprites.isEmpty()) {
        project->sprites->setFileName(sprites);
        project->sprites->setModified(true);
    }
    const QString sounds = ownPath(project->sounds->fileName());
    if (!sounds.isEmpty()) {
        project->sounds->setFileName(sounds);
        project->sounds->setModified(true);
    }
    // The list reads the DEF's lines against the files the parts now go by.
    project->checkFiles();
    return project;
}

std::unique_ptr<QProject> chooseAndLoadBackup(QWidget *parent, QProject *current,
                                              const std::function<void(QProject *)> &prepare)
{
    if (!canBackup(current)) {
        QUserPrompt::instance()->warning(
                text("Warning!"), text("This project has no backups: it was never saved to a DEF file."));
        return nullptr;
    }
    if (!current->canClose())
        return nullptr;
    BakDlg dialog(parent, defOnDisk(current));
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    const QString selected = dialog.selectedFile();
    if (selected.isEmpty())
        return nullptr;
    return loadBackup(current, selected, prepare);
}
