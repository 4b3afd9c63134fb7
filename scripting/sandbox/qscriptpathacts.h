#ifndef QSCRIPTPATHACTS_H
#define QSCRIPTPATHACTS_H

#include "sandbox/qscriptpathjudge.h"
#include "sandbox/qscriptpathwalk.h"

#include "core/fileutils.h"
#include "core/qwritefolder.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

class QFile;

// Acting on the paths a script names, each act only once the judge
// (qscriptpathjudge.h) passed the name and, through a descriptor the walk
// (qscriptpathwalk.h) reached, the folder it happens in.

// Opens a file for a script: the name goes through scriptMayUsePath first,
// then what was opened is judged again through its descriptor (a regular
// file on a disk, not under /proc, /sys or /dev), so that a name whose bytes
// are not text or a link swapped after the look cannot lead elsewhere. The
// open never blocks (a FIFO is refused, not waited for); a new file is made
// without following a final link; O_TRUNC empties the file only once it has
// been judged. flags are open(2)'s (access, O_CREAT, O_EXCL, O_TRUNC,
// O_APPEND). Returns the descriptor (blocking, closed on exec), which the
// caller owns; -1 and, in why when given, a message naming the file (the
// name's own bytes) otherwise.
int scriptOpenFile(const QByteArray &name, int flags, QByteArray *why = nullptr);
// The same for a name as text; "prefix:name" stands for the first of Qt's
// search paths for prefix that holds name (the first one for a new file).
int scriptOpenFile(const QString &name, int flags, QString *why = nullptr);
// Opens file (by its fileName) through scriptOpenFile in a QIODevice mode
// (WriteOnly alone empties the file, as QFile does; ExistingOnly and NewOnly
// hold). False and why (the file's name and the reason) otherwise; file is
// then closed.
bool scriptOpenFile(QFile &file, QIODevice::OpenMode mode, QString *why = nullptr);

// For readers that take a name (the model's): whether name opens, as
// scriptOpenFile(name, O_RDONLY) would, on a file a script may read; the
// file is closed again. False and why otherwise.
bool scriptMayReadFile(const QString &name, QString *why = nullptr);

// The operations that act on a name rather than on an open file. Each judges
// the name as scriptMayUsePath does (use as given), then acts through the
// folder that holds the last name: that folder is opened one name at a time
// from "/" or the current folder without the system following any link (a
// link met on the way is read and its target walked in its place), and the
// folder reached is judged by its descriptor (on a disk, not under /proc,
// /sys or /dev), so that a link swapped between the look and the act cannot
// lead the act elsewhere. The last name itself is never followed (a link is
// removed, renamed or replaced as a link), except by setPermissions, which
// changes the file a link leads to once that file is judged. Each returns
// what Qt's member of the same name returns (QFile's or QDir's), false for
// what the guard refuses; why, when given, then holds the name and the reason.

// QFile::remove: the name, never a folder.
bool scriptRemoveFile(const QString &name, QString *why = nullptr);
// QFile::rename: oldName must be there (a link to nothing is);
// newName must not (false, not replaced). use is File for File's rename,
// Any for Directory's (a folder too). A rename across file systems copies
// a regular file and removes the old one, as Qt does.
bool scriptRename(const QString &oldName, const QString &newName, ScriptPathUse use, QString *why = nullptr);
// QFile::link: a new link linkName whose text is fileName as given.
bool scriptLink(const QString &fileName, const QString &linkName, QString *why = nullptr);
// QFile::setPermissions of a regular file (a link's file once judged).
bool scriptSetPermissions(const QString &name, QFileDevice::Permissions permissions, QString *why = nullptr);
// QDir::mkdir (parents false: the folder holding name must exist, and name
// must not) and QDir::mkpath (parents true: the missing folders on the way
// are made, each in a folder judged first; true when name is a folder by the
// end). A missing name that a link stands for is not made, as the system does
// not make a link's target.
bool scriptMakeFolder(const QString &name, bool parents, QString *why = nullptr);
// QDir::rmdir (parents false) and QDir::rmpath (parents true: then each
// folder on the cleaned name's way up while it empties, as Qt does).
bool scriptRemoveFolder(const QString &name, bool parents, QString *why = nullptr);

// A file a script had made under a new name (a temporary file, or an image's
// new content before it takes the place of the old file), held through the
// folder it was made in: that folder is reached one name at a time as for
// the name operations above, judged by its descriptor before the file is made
// there (O_CREAT | O_EXCL, never following a link), and kept open. Removing
// or renaming the file later acts in that very folder, and only while the
// name there still holds the file that was made (its device and inode), so no
// link changed meanwhile can lead the act elsewhere. Nothing is removed when
// the holder goes: the owner decides.
class ScriptMadeFile
{
public:
    ScriptMadeFile() = default;
    ~ScriptMadeFile();
    ScriptMadeFile(const ScriptMadeFile &) = delete;
    ScriptMadeFile &operator=(const ScriptMadeFile &) = delete;

    // Makes a new file (read and write, mode 0600) from templateName as
    // QTemporaryFile does: the last run of six or more "X" in its last name
    // is replaced by random letters and digits (".XXXXXX" is added when there
    // is none), and a relative name is taken from the current folder. False,
    // with nothing made and, in why when given, the name and the reason, when
    // the folder is refused or nothing could be made.
    bool make(const QString &templateName, QString *why = nullptr);
    // Makes a new file beside the file name stands for (the file a link
    // there leads to), to take its place by commit: its name is hidden
    // (".name.XXXXXX"), its mode that of the file there, else 0666 less the
    // umask. False and why as for make.
    bool makeBeside(const QString &name, QString *why = nullptr);
    // The same beside the name last in folder, a folder already judged and
    // held open by the caller (an O_PATH descriptor will do, which this
    // duplicates); shown is the path reported. A link there is refused, not
    // followed. False and why as for make.
    bool makeBesideIn(int folder, const QByteArray &last, const QString &shown, QString *why = nullptr);
    // True when a file is made and was neither removed nor put in place.
    bool isMade() const { return m_file >= 0; }
    // The made file's path (absolute, cleaned as Qt cleans a template; the
    // new name as given after rename); empty before anything was made.
    QString path() const { return m_path; }
    // A new descriptor on the made file, read and write, sharing its offset
    // (the caller owns it); -1 when nothing is made or the system refuses.
    int duplicate() const;
    // Removes the made file from the folder it lies in. False (and why) when
    // nothing is made, the folder is refused by now, or the name there no
    // longer holds the made file (which then stays made: nothing was removed).
    bool remove(QString *why = nullptr);
    // Gives the made file newName, which is judged as every rename's new name
    // and must not exist (never replaced); only within one file system, as
    // QTemporaryFile renames. The file stays made under its new name. False
    // (and why) otherwise, the file where it was.
    bool rename(const QString &newName, QString *why = nullptr);
    // Puts a file made by makeBeside in the place of the file it was made
    // beside (replacing it); after that nothing is made. False (and why)
    // otherwise, the made file still there.
    bool commit(QString *why = nullptr);

private:
    // Closes what is held; the file stays where it is.
    void forget();
    bool madeIsThere() const;
    bool makeIn(int folder, const QByteArray &last, const QString &shown, int mode, QString *why);
    bool makeBesideName(ScriptDescriptor folder, const QByteArray &last, const QString &shown, int mode, QString *why);

    int m_folder = -1; // O_PATH on the folder holding the made file; -1: none
    int m_file = -1; // the made file, read and write; -1: none made
    QByteArray m_name; // its name in m_folder
    QByteArray m_target; // for makeBeside: the name it takes by commit
    QString m_path;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

// While it lives, a save a script asked of the model (a project, a part or a
// palette written to a file, a backup of the files a load reads) is held to
// the script's rules for every file and folder it writes: the name must pass
// scriptMayUsePath as a File, and the new file is made beside its target as
// ScriptMadeFile::makeBeside makes one, filled through its descriptor and
// swapped into place in that same judged folder. The folders the model opens
// (QWriteFolder: a save's hidden folders, a backup's folder) are judged once
// and held by their descriptors: every folder made, file copied, moved or
// removed in them, and every save file written into one, acts through that
// descriptor. So no link changed meanwhile can lead the save elsewhere.
class ScriptSaveScope
{
public:
    ScriptSaveScope();
    ScriptSaveScope(const ScriptSaveScope &) = delete;
    ScriptSaveScope &operator=(const ScriptSaveScope &) = delete;

private:
    WrittenPathCheckScope m_names;
    SavedFileOpenerScope m_files;
    WriteFolderOpenerScope m_folders;
};

#endif // QSCRIPTPATHACTS_H
