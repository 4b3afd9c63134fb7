#ifndef FILEUTILS_H
#define FILEUTILS_H

#include "core/hookscope.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;
class QIODevice;
class QSaveFile;

// Deletes a folder and everything below it. True when nothing is left (also
// when there was no folder); the first entry that cannot be removed stops the
// routine with false and leaves the rest in place. Symbolic links are removed
// as links: what they point to is never touched.
bool removeFilesRecursively(const QString &path);

// A judgement of a file just opened for reading, made on its descriptor (so
// that it holds for what was opened, whatever the name led to meanwhile).
// False refuses the file; why, when given, then receives the reason.
using OpenedFileCheck = bool (*)(int fd, QString *why);

// While it lives, every openRegularFile on this thread also puts what it
// opened to check (the scripting layer sets its own for the length of a
// script's call into the model). Scopes nest: the check before comes back
// when the scope ends.
using OpenedFileCheckScope = HookScope<OpenedFileCheck>;
extern template class HookScope<OpenedFileCheck>;

// A check on a file the model is about to write (or make a folder for);
// false refuses it. Null: no check.
using WrittenPathCheck = bool (*)(const QString &path);

// While it lives, mayWritePath on this thread puts every file the model is
// about to write to check (the scripting layer sets its own for the length of
// a script's call into the model). Scopes nest.
using WrittenPathCheckScope = HookScope<WrittenPathCheck>;
extern template class HookScope<WrittenPathCheck>;

// Whether the installed WrittenPathCheck lets the model write path; true
// when none is installed.
bool mayWritePath(const QString &path);

// A new file a save writes before it takes the place of its target, made by
// the SavedFileOpener installed on this thread. The file is removed when the
// handle goes unless commit put it in place.
class SavedFileHandle
{
public:
    virtual ~SavedFileHandle() = default;
    // A new descriptor on the made file, open for writing, that the caller
    // owns; -1 when the system refuses one.
    virtual int descriptor() const = 0;
    // Puts the made file in the place of its target. False, with why when
    // given holding the reason and the target as it was, otherwise.
    virtual bool commit(QString *why) = 0;
};

// Makes the new file a save of target writes first; null, with why when
// given holding the reason, when none can be made there.
using SavedFileOpener = std::unique_ptr<SavedFileHandle> (*)(const QString &target, QString *why);

// While it lives, every QSavedFile opened on this thread makes its file
// through opener and puts it in place through the handle (the scripting layer
// sets its own for the length of a script's save, so that the file is made
// and swapped in a folder judged by its descriptor, never by name again).
// Null: saves go by name, as the toolkit's save file does. Scopes nest.
using SavedFileOpenerScope = HookScope<SavedFileOpener>;
extern template class HookScope<SavedFileOpener>;

// The installed SavedFileOpener; null when none is.
SavedFileOpener installedSavedFileOpener();

// Opens the file at path for reading, the way every reader of a user's file
// opens it: the descriptor is opened without waiting (a FIFO with no writer
// would block the open for good), must be a regular file (a device or pipe
// would be read without end) and must pass the installed OpenedFileCheck;
// only then is it handed to file (which takes path as its name and closes
// the descriptor). "prefix:name" stands for the first of Qt's search paths
// for prefix that holds name; a resource (":/name") is read from the
// program itself, and refused while a check is installed (there is no
// descriptor to judge). False, with file closed and, in why when given, the
// reason as a sentence ("It is a FIFO, not a regular file."), otherwise.
bool openRegularFile(QFile &file, const QString &path, QString *why = nullptr);

// Copies the regular file source, opened as openRegularFile does, to target,
// which must not exist yet. False (nothing left at target) when source does
// not open or the copy fails.
bool copyRegularFile(const QString &source, const QString &target);

// The most bytes readRegularFile takes in unless told otherwise (256 MB).
constexpr qint64 regularFileReadLimit = qint64(256) << 20;

// Reads the regular file at path, opened by openRegularFile, whole into
// bytes. False (bytes untouched and, in why when given, the reason) when it
// does not open, a read fails, or it holds more than limit bytes: what is
// counted is what was read, since a file of /proc says its size is 0 and may
// hold gigabytes.
bool readRegularFile(const QString &path, QByteArray &bytes, qint64 limit = regularFileReadLimit,
                     QString *why = nullptr);

// Creates the folder of the file at `filePath`, with every missing parent,
// through the installed WriteFolderOpener when there is one.
void makeFilePath(const QString &filePath);

// Writes all of bytes to device. A write that stops short (the disk filled
// up, a size limit was reached) leaves the device without a reason of its
// own, so the rest is written on until a write fails: the device's error
// string then holds the system's reason ("No space left on device", "File too
// large"). False when not everything was written.
bool writeWhole(QIODevice &device, const char *data, qint64 size);
bool writeWhole(QIODevice &device, const QByteArray &bytes);

// Replaces the target of a save file whose writes all went through. The
// toolkit's commit takes a last flush that stopped short (a full disk, a size
// limit) for success and would put a cut file in place, so the rest of the
// buffer is flushed and looked at first. False, with the target as it was,
// when anything failed; error, when given, then receives the system's reason
// (the save file itself only says that the writing was cancelled).
bool commitSaveFile(QSaveFile &file, QString *error = nullptr);

class QSavedFile;
// The same for a QSavedFile, whichever way it writes.
bool commitSaveFile(QSavedFile &file, QString *error = nullptr);

// Moves a file of the user's that could not be read (cut, not XML, another
// root) out of the way as "<name>.damaged" ("<name>.damaged.2" and on when
// that is taken), so that the next save does not write over what the user may
// still mend by hand, and says so in one warning box that names the file,
// why it failed, where it went and that the defaults stand in for it. Returns
// the new path; empty when the file could not be moved (the box says so).
QString setAsideDamagedFile(const QString &path, const QString &reason);

#endif // FILEUTILS_H
