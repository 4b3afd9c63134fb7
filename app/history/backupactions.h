#ifndef BACKUPACTIONS_H
#define BACKUPACTIONS_H

#include <QString>

#include <functional>
#include <memory>

class QProject;
class QWidget;

// The Project menu's backup commands, apart from the window: the controller
// shows its progress in prepare-callbacks and swaps projects itself.

// Whether the project has a DEF file on disk, beside which its backups lie.
// A project never saved has none, and no backups.
bool canBackup(const QProject *project);

// Copies the project into a new dated backup folder and tells the user where.
// False when the project has no DEF on disk, the copy was cancelled or a part
// could not be written; each is told to the user once. beforeMessage (may be
// empty) runs once the copy is done, before anything is told, so that the
// caller can close its progress first.
bool createBackup(QProject *project, const std::function<void()> &beforeMessage = {});

// Reads the backup whose DEF is backupDef into a new project whose parts
// carry the file names of current's folder, so that a Save writes over the
// project's own files. prepare (may be empty) sees the new project before it
// is read, to connect its progress. Null, with the reason told to the user
// unless it was a cancel, when the backup could not be read; current is
// never touched. Asks nothing.
std::unique_ptr<QProject> loadBackup(const QProject *current, const QString &backupDef,
                                     const std::function<void(QProject *)> &prepare = {});

// The whole "Load backup" command: refuses a project with no DEF on disk,
// asks about unsaved changes, lets the user choose a backup (the backup
// dialog, child of parent), then as loadBackup. Null when nothing was loaded.
std::unique_ptr<QProject> chooseAndLoadBackup(QWidget *parent, QProject *current,
                                              const std::function<void(QProject *)> &prepare = {});

#endif // BACKUPACTIONS_H
