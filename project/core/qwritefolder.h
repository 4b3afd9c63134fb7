#ifndef QWRITEFOLDER_H
#define QWRITEFOLDER_H

#include "core/hookscope.h"

#include <QString>

#include <memory>

// A folder the model makes, moves and removes files in while it saves or
// backs up. Opened through the WriteFolderOpener installed on this thread,
// it acts through whatever that opener judged (the scripting layer holds the
// folder's descriptor, so that a link changed after the judgement cannot lead
// an act elsewhere); with none installed it acts by name, exactly as the
// toolkit's QDir and QFile members do. A name given to a member is relative
// to the folder: one name, or for copyFile a path below it without "..".
class QWriteFolder
{
public:
    virtual ~QWriteFolder() = default;
    QWriteFolder(const QWriteFolder &) = delete;
    QWriteFolder &operator=(const QWriteFolder &) = delete;

    // The folder at path (absolute or relative to the current folder);
    // make first makes it and the folders missing on the way, as
    // QDir::mkpath. Null, with the reason in why when given, when it is not
    // a folder (or could not be made) or the installed opener refuses it.
    static std::unique_ptr<QWriteFolder> open(const QString &path, bool make, QString *why = nullptr);

    // The folder's path, cleaned; what a writer given filePath(name) writes.
    QString path() const { return m_path; }
    QString filePath(const QString &name) const;

    // What name stands for, following a link as QFileInfo does.
    enum class Entry { None, File, Other };
    virtual Entry entry(const QString &name) const = 0;
    // Makes the new folder name here and opens it; null (nothing made) when
    // name is taken or cannot be made.
    virtual std::unique_ptr<QWriteFolder> makeFolder(const QString &name) = 0;
    // Moves name to newName in folder to (which may be this one), as
    // QFile::rename: never over a name that is there. False when nothing
    // moved.
    virtual bool rename(const QString &name, QWriteFolder &to, const QString &newName) = 0;
    // Removes the file (or link) name; false when nothing was removed.
    virtual bool remove(const QString &name) = 0;
    // Removes the folder name and everything in it, links as links, as
    // QDir::removeRecursively. False when something stayed.
    virtual bool removeFolder(const QString &name) = 0;
    // Gives the file name the access rights of fromName in folder from.
    // False when either is not there or the change failed.
    virtual bool copyPermissions(const QString &name, const QWriteFolder &from, const QString &fromName) = 0;
    // Copies the regular file source (opened as openRegularFile opens it) to
    // the new file name, a path below this folder whose missing folders are
    // made, as copyRegularFile. False, with nothing left at name, otherwise.
    virtual bool copyFile(const QString &source, const QString &name) = 0;

protected:
    explicit QWriteFolder(const QString &path);

private:
    QString m_path;
};

// Opens the folder at path for a QWriteFolder (make as for open); null and
// why when it is refused or is no folder.
using WriteFolderOpener = std::unique_ptr<QWriteFolder> (*)(const QString &path, bool make, QString *why);

// While it lives, every QWriteFolder opened on this thread, and every folder
// makeFilePath makes, goes through opener (the scripting layer sets its own
// for the length of a script's call into the model). Scopes nest.
using WriteFolderOpenerScope = HookScope<WriteFolderOpener>;
extern template class HookScope<WriteFolderOpener>;

// The installed WriteFolderOpener; null when none is.
WriteFolderOpener installedWriteFolderOpener();

#endif // QWRITEFOLDER_H
