#include "sandbox/qscriptpathacts.h"

#include "sandbox/qscriptpathwalk.h"

#include "core/fileutils.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder holding a name a script acts on, and the last name in it.
struct NameInFolder
{
    ScriptDescriptor folder;
    QByteArray last;
};

// Sets why to name and the reason (the guard's, or the system's for errno);
// always false.
bool fail(const QString &name, const char *reason, QString *why)
{
    if (why) {
        const QString text = reason ? QLatin1String(reason) : QString::fromLocal8Bit(std::strerror(errno));
        *why = QStringLiteral("%1: %2").arg(name, text);
    }
    return false;
}

// Judges name as use says, then opens the folder holding it.
bool openFolderOf(const QString &name, ScriptPathUse use, NameInFolder *target, QString *why)
{
    if (!scriptMayUsePath(name, use, why))
        return false;
    const char *reason = nullptr;
    target->folder = walkScriptPath(QFile::encodeName(searchPathName(name)), WalkTo::Parent, &target->last, &reason,
                                    scriptFolderReason);
    return target->folder.isValid() || fail(name, reason, why);
}

// Gives fromName in fromFolder the name toName in toFolder, never over a
// name that is there. False, with errno set, otherwise.
bool renameKeeping(int fromFolder, const char *fromName, int toFolder, const char *toName)
{
    if (::renameat2(fromFolder, fromName, toFolder, toName, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without a rename that keeps what is there: the new name
    // as a second link first, which never replaces.
    if (::linkat(fromFolder, fromName, toFolder, toName, 0) != 0)
        return false;
    if (::unlinkat(fromFolder, fromName, 0) != 0) {
        const int error = errno;
        ::unlinkat(toFolder, toName, 0);
        errno = error;
        return false;
    }
    return true;
}

// Copies what is left to read of from into to. False, with errno set, when a
// read or a write failed.
bool copyDescriptor(int from, int to)
{
    char block[65536];
    for (;;) {
        const ssize_t read = ::read(from, block, sizeof block);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return read == 0;
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(to, block + done, size_t(read - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += written;
        }
    }
}

} // namespace

int scriptOpenFile(const QByteArray &name, int flags, QByteArray *why)
{
    const auto refuse = [&](const QByteArray &reason, int error = EACCES) {
        if (why)
            *why = name + ": " + reason;
        errno = error;
        return -1;
    };
    // The name first: a new file must not be made where none may be.
    if (const char *reason = scriptPathReason(name, ScriptPathUse::File))
        return refuse(reason);
    // Never blocking (a FIFO waits for a writer at the open), never a
    // terminal taken over, never a file cut before it has been judged.
    const int access = flags & O_ACCMODE;
    const int base = access | (flags & O_APPEND) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    // The folder a new file was made in, and its name there.
    ScriptDescriptor folder;
    QByteArray made;
    // A name that is there opens as it is (what opened is judged below); a
    // new one is made in the folder that holds it, reached without the system
    // following a link and judged before anything is made there, and without
    // following a final link, so a link swapped in meanwhile is not followed
    // into a place the name did not name. A name that comes and goes between
    // the two is tried a few times.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        if (!(flags & O_EXCL)) {
            fd = ::open(name.constData(), base);
            if (fd >= 0 || errno != ENOENT || !(flags & O_CREAT))
                break;
        }
        // The system makes no file of a name that ends as a folder's.
        if (name.endsWith('/')) {
            errno = EISDIR;
            break;
        }
        const char *reason = nullptr;
        QByteArray last;
        ScriptDescriptor parent = walkScriptPath(name, WalkTo::Parent, &last, &reason, scriptFolderReason);
        if (reason)
            return refuse(reason);
        if (!parent.isValid())
            break;
        fd = ::openat(parent.get(), last.constData(), base | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            folder = std::move(parent);
            made = last;
        } else if (errno != EEXIST || (flags & O_EXCL)) {
            break;
        }
    }
    if (fd < 0) {
        const int error = errno;
        return refuse(QByteArray(std::strerror(error)), error);
    }
    if (const char *reason = scriptFileReason(fd)) {
        if (folder.isValid())
            ::unlinkat(folder.get(), made.constData(), 0);
        ::close(fd);
        return refuse(reason);
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1
        || ((flags & O_TRUNC) && access != O_RDONLY && ::ftruncate(fd, 0) != 0)) {
        const int error = errno;
        ::close(fd);
        return refuse(QByteArray(std::strerror(error)), error);
    }
    return fd;
}

int scriptOpenFile(const QString &name, int flags, QString *why)
{
    // Qt opens "prefix:name" in the first folder registered for prefix that
    // holds name (or, for a new file, in the first folder).
    const QString path = searchPathName(name);
    QByteArray message;
    const int fd = scriptOpenFile(QFile::encodeName(path), flags, &message);
    if (fd < 0 && why)
        *why = QString::fromUtf8(message);
    return fd;
}

namespace {

// Gives file the error of a failed open, as its own open would: Qt keeps
// the error code to itself, so a folder (which QFile never opens, and whose
// open neither waits nor changes anything) fails in its place.
struct ErrorAccess : QFile
{
    using QIODevice::setErrorString;
};

void failOpen(QFile &file, const QString &message)
{
    const QString name = file.fileName();
    file.setFileName(QStringLiteral("/"));
    if (file.open(QIODevice::ReadOnly))
        file.close();
    file.setFileName(name);
    (file.*(&ErrorAccess::setErrorString))(message);
}

} // namespace

bool scriptOpenFile(QFile &file, QIODevice::OpenMode mode, QString *why)
{
    int flags = O_RDONLY;
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags = O_RDWR;
    else if (mode & (QIODevice::WriteOnly | QIODevice::Append))
        flags = O_WRONLY;
    if (mode & (QIODevice::WriteOnly | QIODevice::Append))
        flags |= O_CREAT;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    // Qt's rule: writing only, without Append or ReadOnly, empties the file.
    else if ((mode & QIODevice::WriteOnly) && !(mode & QIODevice::ReadOnly))
        flags |= O_TRUNC;
    if (mode & QIODevice::Truncate)
        flags |= O_TRUNC;
    if (mode & QIODevice::ExistingOnly)
        flags &= ~O_CREAT;
    else if (mode & QIODevice::NewOnly)
        flags |= O_CREAT | O_EXCL;
    QString message;
    const int fd = scriptOpenFile(file.fileName(), flags, &message);
    if (fd < 0) {
        failOpen(file, message);
        if (why)
            *why = message;
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        if (why)
            *why = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool scriptMayReadFile(const QString &name, QString *why)
{
    const int fd = scriptOpenFile(name, O_RDONLY, why);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

namespace {

// The mode QFile::setPermissions gives a file for permissions.
mode_t modeOf(QFileDevice::Permissions permissions)
{
    static const std::pair<QFileDevice::Permissions, mode_t> bits[] = {
        {QFileDevice::ReadOwner | QFileDevice::ReadUser, S_IRUSR},
        {QFileDevice::WriteOwner | QFileDevice::WriteUser, S_IWUSR},
        {QFileDevice::ExeOwner | QFileDevice::ExeUser, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP},
        {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},
        {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto &[flags, bit] : bits)
        if (permissions & flags)
            mode |= bit;
    return mode;
}

// Qt's fallback for a rename across file systems: the regular file from
// (judged once open) is copied into a new file to, which keeps its
// permissions, and from is removed; to goes again when anything failed.
bool moveAcross(const NameInFolder &from, const NameInFolder &to)
{
    ScriptDescriptor source(
        ::openat(from.folder.get(), from.last.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info;
    if (!source.isValid() || scriptFileReason(source.get()) || ::fstat(source.get(), &info) != 0)
        return false;
    ScriptDescriptor target(
        ::openat(to.folder.get(), to.last.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target.isValid())
        return false;
    bool copied = scriptFileReason(target.get()) == nullptr && copyDescriptor(source.get(), target.get());
    copied = copied && ::fchmod(target.get(), info.st_mode & 0777) == 0 && ::fsync(target.get()) == 0
             && ::unlinkat(from.folder.get(), from.last.constData(), 0) == 0;
    if (!copied)
        ::unlinkat(to.folder.get(), to.last.constData(), 0);
    return copied;
}

} // namespace

bool scriptRemoveFile(const QString &name, QString *why)
{
    NameInFolder target;
    if (!openFolderOf(name, ScriptPathUse::File, &target, why))
        return false;
    return ::unlinkat(target.folder.get(), target.last.constData(), 0) == 0 || fail(name, nullptr, why);
}

bool scriptRename(const QString &oldName, const QString &newName, ScriptPathUse use, QString *why)
{
    // Qt: a file is not renamed to its own name.
    if (oldName == newName)
        return fail(newName, "the same name", why);
    NameInFolder from;
    NameInFolder to;
    if (!openFolderOf(oldName, use, &from, why) || !openFolderOf(newName, use, &to, why))
        return false;
    const int fromFolder = from.folder.get();
    const int toFolder = to.folder.get();
    const char *fromName = from.last.constData();
    const char *toName = to.last.constData();
    // Qt: the old name must be there (a link to nothing is).
    struct stat info;
    if (::fstatat(fromFolder, fromName, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(oldName, nullptr, why);
    if (::renameat2(fromFolder, fromName, toFolder, toName, RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        // Only a change of case on a file system that ignores case renames
        // onto a name that is there: the same file under both names.
        struct stat old;
        struct stat now;
        if (::fstatat(fromFolder, fromName, &old, AT_SYMLINK_NOFOLLOW) == 0
            && ::fstatat(toFolder, toName, &now, AT_SYMLINK_NOFOLLOW) == 0 && old.st_dev == now.st_dev
            && old.st_ino == now.st_ino && oldName.compare(newName, Qt::CaseInsensitive) == 0
            && ::renameat(fromFolder, fromName, toFolder, toName) == 0)
            return true;
        errno = EEXIST;
        return fail(newName, nullptr, why);
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without a rename that keeps what is there: a file
        // gets its new name as a second link first (which never replaces),
        // a folder only when nothing has the name.
        if (::linkat(fromFolder, fromName, toFolder, toName, 0) == 0) {
            if (::unlinkat(fromFolder, fromName, 0) == 0)
                return true;
            ::unlinkat(toFolder, toName, 0);
            return fail(oldName, nullptr, why);
        }
        struct stat there;
        if (errno == EEXIST || ::fstatat(toFolder, toName, &there, AT_SYMLINK_NOFOLLOW) == 0)
            return fail(newName, "the name is taken", why);
        return ::renameat(fromFolder, fromName, toFolder, toName) == 0 || fail(oldName, nullptr, why);
    }
    if (errno == EXDEV)
        return moveAcross(from, to) || fail(oldName, nullptr, why);
    return fail(oldName, nullptr, why);
}

bool scriptLink(const QString &fileName, const QString &linkName, QString *why)
{
    NameInFolder target;
    if (!scriptMayUsePath(fileName, ScriptPathUse::File, why)
        || !openFolderOf(linkName, ScriptPathUse::File, &target, why))
        return false;
    return ::symlinkat(QFile::encodeName(fileName).constData(), target.folder.get(), target.last.constData()) == 0
           || fail(linkName, nullptr, why);
}

bool scriptSetPermissions(const QString &name, QFileDevice::Permissions permissions, QString *why)
{
    if (!scriptMayUsePath(name, ScriptPathUse::File, why))
        return false;
    const char *reason = nullptr;
    const ScriptDescriptor file =
        walkScriptPath(QFile::encodeName(searchPathName(name)), WalkTo::Whole, nullptr, &reason, scriptFolderReason);
    if (!file.isValid())
        return fail(name, reason, why);
    if ((reason = scriptFileReason(file.get())))
        return fail(name, reason, why);
    // A descriptor that only names the file cannot change it by itself: the
    // change goes through the system's name for that very descriptor (which
    // needs /proc, as every judgement of a descriptor's path).
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
    return ::chmod(self.constData(), modeOf(permissions)) == 0 || fail(name, nullptr, why);
}

bool scriptMakeFolder(const QString &name, bool parents, QString *why)
{
    if (parents) {
        if (!scriptMayUsePath(name, ScriptPathUse::Folder, why))
            return false;
        const char *reason = nullptr;
        const ScriptDescriptor folder = walkScriptPath(QFile::encodeName(searchPathName(name)), WalkTo::MadeFolder,
                                                       nullptr, &reason, scriptFolderReason);
        struct stat info;
        if (!folder.isValid())
            return fail(name, reason, why);
        if (::fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            return fail(name, nullptr, why);
        }
        return true;
    }
    NameInFolder target;
    if (!openFolderOf(name, ScriptPathUse::Folder, &target, why))
        return false;
    return ::mkdirat(target.folder.get(), target.last.constData(), 0777) == 0 || fail(name, nullptr, why);
}

bool scriptRemoveFolder(const QString &name, bool parents, QString *why)
{
    if (!parents) {
        NameInFolder target;
        if (!openFolderOf(name, ScriptPathUse::Folder, &target, why))
            return false;
        return ::unlinkat(target.folder.get(), target.last.constData(), AT_REMOVEDIR) == 0 || fail(name, nullptr, why);
    }
    if (!scriptMayUsePath(name, ScriptPathUse::Folder, why))
        return false;
    // Qt's order: the cleaned name, then each folder above it, until one
    // is not a folder or does not empty (which is not a failure once the
    // first went).
    const QString path = QDir::cleanPath(searchPathName(name));
    for (qsizetype slash = path.size(), previous = 0; slash > 0; previous = slash) {
        const QString chunk = path.left(slash);
        const char *reason = nullptr;
        QByteArray last;
        const ScriptDescriptor folder =
            walkScriptPath(QFile::encodeName(chunk), WalkTo::Parent, &last, &reason, scriptFolderReason);
        struct stat info;
        if (!folder.isValid())
            return fail(name, reason, why);
        if (::fstatat(folder.get(), last.constData(), &info, 0) != 0 || !S_ISDIR(info.st_mode))
            return false;
        if (::unlinkat(folder.get(), last.constData(), AT_REMOVEDIR) != 0)
            return previous != 0 || fail(name, nullptr, why);
        slash = path.lastIndexOf(QLatin1Char('/'), previous - 1);
    }
    return true;
}

namespace {

// Where the run of six or more "X" a template's random part replaces starts
// in name: the last such run, looked for back to the last "/" as Qt looks;
// -1 when there is none. length receives the run's length.
qsizetype placeholderRun(const QByteArray &name, qsizetype *length)
{
    qsizetype run = 0;
    for (qsizetype i = name.size(); i-- > 0;) {
        if (name.at(i) == 'X') {
            ++run;
            continue;
        }
        if (run >= 6) {
            *length = run;
            return i + 1;
        }
        if (name.at(i) == '/')
            return -1;
        run = 0;
    }
    *length = run;
    return run >= 6 ? 0 : -1;
}

// How many names are tried before a folder full of them counts as a failure.
constexpr int makeAttempts = 256;

// The modes of a made file that are not given as bits.
constexpr int temporaryMode = -1;
constexpr int newFileMode = -2;

} // namespace

ScriptMadeFile::~ScriptMadeFile()
{
    forget();
}

void ScriptMadeFile::forget()
{
    if (m_file >= 0)
        ::close(m_file);
    if (m_folder >= 0)
        ::close(m_folder);
    m_file = -1;
    m_folder = -1;
    m_name.clear();
    m_target.clear();
}

bool ScriptMadeFile::madeIsThere() const
{
    struct stat info;
    return m_folder >= 0 && ::fstatat(m_folder, m_name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
           && quint64(info.st_dev) == m_device && quint64(info.st_ino) == m_inode;
}

// Makes the file in folder (an O_PATH descriptor, judged by the walk that
// opened it, which this takes over on success): pattern is its name with a
// run of "X" to replace; shown is the path the name is reported under (its
// folder's part). mode is the file's mode whatever the umask, or one of
// temporaryMode (0600) and newFileMode (0666 less the umask).
bool ScriptMadeFile::makeIn(int folder, const QByteArray &pattern, const QString &shown, int mode, QString *why)
{
    qsizetype length = 0;
    const qsizetype start = placeholderRun(pattern, &length);
    if (start < 0)
        return fail(shown, scriptPathNotAFileName, why);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = pattern;
    int fd = -1;
    for (int attempt = 0; attempt < makeAttempts && fd < 0; ++attempt) {
        for (qsizetype i = start; i < start + length; ++i)
            name[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                      mode == temporaryMode ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(shown, nullptr, why);
    struct stat info;
    const char *reason = scriptFileReason(fd);
    if (!reason && ::fstat(fd, &info) != 0)
        reason = scriptPathUnresolved;
    if (!reason && mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0)
        reason = scriptPathUnresolved;
    if (reason) {
        ::unlinkat(folder, name.constData(), 0);
        ::close(fd);
        return fail(shown, reason, why);
    }
    m_folder = folder;
    m_file = fd;
    m_name = name;
    m_device = quint64(info.st_dev);
    m_inode = quint64(info.st_ino);
    m_path = shown.left(shown.lastIndexOf(QLatin1Char('/')) + 1) + QFile::decodeName(name);
    return true;
}

bool ScriptMadeFile::make(const QString &templateName, QString *why)
{
    forget();
    QByteArray pattern = QFile::encodeName(templateName);
    qsizetype length = 0;
    if (placeholderRun(pattern, &length) < 0)
        pattern += ".XXXXXX";
    // Qt's temporary file lies where the template's absolute, cleaned name
    // says ("a/../b" is b, wherever a leads).
    const QString absolute = QFileInfo(QFile::decodeName(pattern)).absoluteFilePath();
    const char *reason = nullptr;
    QByteArray last;
    ScriptDescriptor folder =
        walkScriptPath(QFile::encodeName(absolute), WalkTo::Parent, &last, &reason, scriptFolderReason);
    if (!folder.isValid())
        return fail(templateName, reason, why);
    if (!makeIn(folder.get(), last, absolute, temporaryMode, why))
        return false;
    folder.release();
    return true;
}

bool ScriptMadeFile::makeBeside(const QString &name, QString *why)
{
    forget();
    if (!scriptMayUsePath(name, ScriptPathUse::File, why))
        return false;
    // A link in the name's place is kept: its file gets the new content, as
    // Qt's save file does.
    QByteArray native = QFile::encodeName(searchPathName(name));
    ScriptDescriptor folder;
    QByteArray last;
    struct stat info;
    bool there = false;
    for (int links = 0;; ++links) {
        const char *reason = nullptr;
        folder = walkScriptPath(native, WalkTo::Parent, &last, &reason, scriptFolderReason);
        if (!folder.isValid())
            return fail(name, reason, why);
        there = ::fstatat(folder.get(), last.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!there || !S_ISLNK(info.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t length =
            links < scriptPathMaxLinks ? ::readlinkat(folder.get(), last.constData(), target, sizeof target) : -1;
        if (links >= scriptPathMaxLinks)
            errno = ELOOP;
        if (length <= 0 || length >= ssize_t(sizeof target))
            return fail(name, nullptr, why);
        QByteArray text(target, int(length));
        if (!text.startsWith('/')) {
            const QByteArray at = descriptorPath(folder.get());
            if (at.isEmpty())
                return fail(name, scriptPathUnresolved, why);
            text = at + '/' + text;
        }
        native = text;
    }
    if (there && !S_ISREG(info.st_mode))
        return fail(name, S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file", why);
    // The mode the old file had, else what a new file gets.
    return makeBesideName(std::move(folder), last, QFile::decodeName(native),
                          there ? int(info.st_mode & 07777) : newFileMode, why);
}

bool ScriptMadeFile::makeBesideIn(int folder, const QByteArray &last, const QString &shown, QString *why)
{
    forget();
    if (last.isEmpty() || last.contains('/') || last.contains('\0') || last == "." || last == "..")
        return fail(shown, scriptPathNotAFileName, why);
    if (const char *reason = scriptFolderReason(folder))
        return fail(shown, reason, why);
    struct stat info;
    const bool there = ::fstatat(folder, last.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && !S_ISREG(info.st_mode))
        return fail(shown, S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file", why);
    ScriptDescriptor held(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!held.isValid())
        return fail(shown, nullptr, why);
    return makeBesideName(std::move(held), last, shown, there ? int(info.st_mode & 07777) : newFileMode, why);
}

bool ScriptMadeFile::makeBesideName(ScriptDescriptor folder, const QByteArray &last, const QString &shown, int mode,
                                    QString *why)
{
    // A hidden name the system takes (at most 255 bytes).
    const QByteArray pattern = '.' + last.left(200) + ".XXXXXX";
    if (!makeIn(folder.get(), pattern, shown, mode, why))
        return false;
    folder.release();
    m_target = last;
    return true;
}

int ScriptMadeFile::duplicate() const
{
    return m_file >= 0 ? ::fcntl(m_file, F_DUPFD_CLOEXEC, 0) : -1;
}

bool ScriptMadeFile::remove(QString *why)
{
    errno = ENOENT;
    if (!isMade())
        return fail(m_path, nullptr, why);
    if (const char *reason = scriptFolderReason(m_folder))
        return fail(m_path, reason, why);
    if (!madeIsThere()) {
        errno = ENOENT;
        return fail(m_path, nullptr, why);
    }
    if (::unlinkat(m_folder, m_name.constData(), 0) != 0)
        return fail(m_path, nullptr, why);
    forget();
    return true;
}

bool ScriptMadeFile::rename(const QString &newName, QString *why)
{
    errno = ENOENT;
    if (!isMade())
        return fail(m_path, nullptr, why);
    NameInFolder to;
    if (!openFolderOf(newName, ScriptPathUse::File, &to, why))
        return false;
    if (const char *reason = scriptFolderReason(m_folder))
        return fail(m_path, reason, why);
    if (!madeIsThere()) {
        errno = ENOENT;
        return fail(m_path, nullptr, why);
    }
    if (!renameKeeping(m_folder, m_name.constData(), to.folder.get(), to.last.constData()))
        return fail(errno == EEXIST ? newName : m_path, nullptr, why);
    ::close(m_folder);
    m_folder = to.folder.release();
    m_name = to.last;
    m_path = newName;
    return true;
}

bool ScriptMadeFile::commit(QString *why)
{
    errno = ENOENT;
    if (!isMade() || m_target.isEmpty())
        return fail(m_path, nullptr, why);
    if (const char *reason = scriptFolderReason(m_folder))
        return fail(m_path, reason, why);
    if (!madeIsThere()) {
        errno = ENOENT;
        return fail(m_path, nullptr, why);
    }
    if (::renameat(m_folder, m_name.constData(), m_folder, m_target.constData()) != 0)
        return fail(m_path, nullptr, why);
    forget();
    return true;
}

namespace {

// One name in a folder: not empty, no "/", neither "." nor "..".
bool isOneName(const QByteArray &name)
{
    return !name.isEmpty() && !name.contains('/') && !name.contains('\0') && name != "." && name != "..";
}

// How deep a removal of a save's own folder goes; a tree deeper than this
// was not made by a save and stays.
constexpr int removalDepth = 16;

// Removes the folder name in parent and everything in it, links as links.
// True when nothing of it is left (also when there was nothing).
bool removeTree(int parent, const QByteArray &name, int depth)
{
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool removed = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray child(entry->d_name);
        if (child == "." || child == "..")
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            removed = false;
        else if (S_ISDIR(info.st_mode))
            removed = depth > 0 && removeTree(::dirfd(dir), child, depth - 1) && removed;
        else
            removed = ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0 && removed;
    }
    ::closedir(dir);
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 && removed;
}

class ScriptWriteFolder;

// The folders the model holds open for a script's save on this thread, so
// that a file it writes into one of them by name is made through the
// folder's descriptor instead.
thread_local std::vector<const ScriptWriteFolder *> heldFolders;

// A folder the model writes into for a script, held by its descriptor,
// which is judged again before every act.
class ScriptWriteFolder : public QWriteFolder
{
public:
    ScriptWriteFolder(const QString &path, ScriptDescriptor folder)
        : QWriteFolder(path)
        , m_folder(std::move(folder))
    {
        heldFolders.push_back(this);
    }
    ~ScriptWriteFolder() override
    {
        heldFolders.erase(std::remove(heldFolders.begin(), heldFolders.end(), this), heldFolders.end());
    }

    int descriptor() const { return m_folder.get(); }
    bool isJudged() const { return !scriptFolderReason(m_folder.get()); }

    Entry entry(const QString &name) const override
    {
        const QByteArray native = QFile::encodeName(name);
        struct stat info;
        if (!isOneName(native) || ::fstatat(m_folder.get(), native.constData(), &info, 0) != 0)
            return Entry::None;
        return S_ISREG(info.st_mode) ? Entry::File : Entry::Other;
    }
    std::unique_ptr<QWriteFolder> makeFolder(const QString &name) override
    {
        const QByteArray native = QFile::encodeName(name);
        if (!isOneName(native) || !isJudged() || ::mkdirat(m_folder.get(), native.constData(), 0777) != 0)
            return nullptr;
        ScriptDescriptor made(
            ::openat(m_folder.get(), native.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!made.isValid()) {
            ::unlinkat(m_folder.get(), native.constData(), AT_REMOVEDIR);
            return nullptr;
        }
        return std::make_unique<ScriptWriteFolder>(filePath(name), std::move(made));
    }
    bool rename(const QString &name, QWriteFolder &to, const QString &newName) override
    {
        const auto *target = dynamic_cast<const ScriptWriteFolder *>(&to);
        const QByteArray from = QFile::encodeName(name);
        const QByteArray into = QFile::encodeName(newName);
        return target && isOneName(from) && isOneName(into) && isJudged() && target->isJudged()
               && renameKeeping(m_folder.get(), from.constData(), target->descriptor(), into.constData());
    }
    bool remove(const QString &name) override
    {
        const QByteArray native = QFile::encodeName(name);
        return isOneName(native) && isJudged() && ::unlinkat(m_folder.get(), native.constData(), 0) == 0;
    }
    bool removeFolder(const QString &name) override
    {
        const QByteArray native = QFile::encodeName(name);
        return isOneName(native) && isJudged() && removeTree(m_folder.get(), native, removalDepth);
    }
    bool copyPermissions(const QString &name, const QWriteFolder &from, const QString &fromName) override
    {
        const auto *source = dynamic_cast<const ScriptWriteFolder *>(&from);
        const QByteArray native = QFile::encodeName(name);
        const QByteArray sourceName = QFile::encodeName(fromName);
        struct stat info;
        if (!source || !isOneName(native) || !isOneName(sourceName) || !isJudged()
            || ::fstatat(source->descriptor(), sourceName.constData(), &info, 0) != 0)
            return false;
        const ScriptDescriptor file(
            ::openat(m_folder.get(), native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        return file.isValid() && !scriptFileReason(file.get()) && ::fchmod(file.get(), info.st_mode & 0777) == 0;
    }
    bool copyFile(const QString &source, const QString &name) override
    {
        // The folders on the way are made here and walked without following
        // a link, so the copy stays below this folder.
        QByteArrayList parts = QFile::encodeName(name).split('/');
        parts.removeAll(QByteArray());
        if (parts.isEmpty() || !isJudged())
            return false;
        ScriptDescriptor at(::fcntl(m_folder.get(), F_DUPFD_CLOEXEC, 0));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (!at.isValid() || !isOneName(parts.at(i)))
                return false;
            if (i + 1 == parts.size())
                break;
            if (::mkdirat(at.get(), parts.at(i).constData(), 0777) != 0 && errno != EEXIST)
                return false;
            at = ScriptDescriptor(
                ::openat(at.get(), parts.at(i).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        QFile in;
        struct stat info;
        if (!openRegularFile(in, source) || ::fstat(in.handle(), &info) != 0)
            return false;
        const char *last = parts.constLast().constData();
        const ScriptDescriptor out(
            ::openat(at.get(), last, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
        if (!out.isValid())
            return false;
        if (!scriptFileReason(out.get()) && copyDescriptor(in.handle(), out.get())
            && ::fchmod(out.get(), info.st_mode & 0777) == 0)
            return true;
        ::unlinkat(at.get(), last, 0);
        return false;
    }

private:
    ScriptDescriptor m_folder; // O_PATH on the folder
};

std::unique_ptr<QWriteFolder> openScriptFolder(const QString &path, bool make, QString *why)
{
    if (!scriptMayUsePath(path, ScriptPathUse::Folder, why))
        return nullptr;
    const char *reason = nullptr;
    ScriptDescriptor folder =
        walkScriptPath(QFile::encodeName(searchPathName(path)), make ? WalkTo::MadeFolder : WalkTo::Whole, nullptr,
                       &reason, scriptFolderReason);
    struct stat info;
    if (folder.isValid() && (::fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        folder.reset();
        errno = ENOTDIR;
    }
    if (folder.isValid())
        reason = scriptFolderReason(folder.get());
    if (!folder.isValid() || reason) {
        fail(path, reason, why);
        return nullptr;
    }
    return std::make_unique<ScriptWriteFolder>(path, std::move(folder));
}

// The model's save file made by a script's save; removed unless put in place.
class ScriptSavedFile : public SavedFileHandle
{
public:
    ~ScriptSavedFile() override
    {
        if (made.isMade())
            made.remove();
    }
    int descriptor() const override { return made.duplicate(); }
    bool commit(QString *why) override { return made.commit(why); }

    ScriptMadeFile made;
};

std::unique_ptr<SavedFileHandle> openScriptSave(const QString &target, QString *why)
{
    auto file = std::make_unique<ScriptSavedFile>();
    // A file written into a folder the model holds is made in that very
    // folder, not in whatever its name leads to by now.
    const QFileInfo info(target);
    const QString folder = QDir::cleanPath(info.absolutePath());
    for (auto held = heldFolders.crbegin(); held != heldFolders.crend(); ++held) {
        if ((*held)->path() == folder) {
            if (!file->made.makeBesideIn((*held)->descriptor(), QFile::encodeName(info.fileName()), target, why))
                return nullptr;
            return file;
        }
    }
    if (!file->made.makeBeside(target, why))
        return nullptr;
    return file;
}

bool scriptMayWrite(const QString &path)
{
    return scriptMayUsePath(path, ScriptPathUse::File);
}

} // namespace

ScriptSaveScope::ScriptSaveScope()
    : m_names(scriptMayWrite)
    , m_files(openScriptSave)
    , m_folders(openScriptFolder)
{
}
