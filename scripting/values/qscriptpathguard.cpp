#include "values/qscriptpathguard.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>

#include <linux/magic.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr qint64 defaultReadLimit = qint64(32) << 20;
// Lua's own reads take what the script's memory holds, as in plain Lua.
constexpr qint64 defaultIoReadLimit = qint64(1) << 30;
qint64 readLimit = defaultReadLimit;
qint64 ioReadLimit = defaultIoReadLimit;

// Links followed before a name counts as a loop, as the system counts them.
constexpr int maxLinks = 40;

// The folders whose files are the system's, not the user's.
const char *const systemRoots[] = {"/proc", "/sys", "/dev"};

// File systems whose files are views of the running system, wherever they
// are mounted; some lack a constant in older kernel headers.
const unsigned long pseudoFileSystems[] = {PROC_SUPER_MAGIC,    SYSFS_MAGIC,
                                           DEBUGFS_MAGIC,       TRACEFS_MAGIC,
                                           SECURITYFS_MAGIC,    CGROUP_SUPER_MAGIC,
                                           CGROUP2_SUPER_MAGIC, DEVPTS_SUPER_MAGIC,
                                           BPF_FS_MAGIC,        0x62656570 /* configfs */,
                                           PSTOREFS_MAGIC,      EFIVARFS_MAGIC,
                                           BINFMTFS_MAGIC,      0x19800202 /* mqueue */,
                                           NSFS_MAGIC};

QByteArray realPath(const QByteArray &path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

// The path the system reaches for name, with every link resolved; for a name
// that does not exist (yet), the resolved folder that exists followed by the
// rest, cleaned as names a make would create. exists tells which. Empty when
// the name cannot be resolved at all (a loop of links, no current folder).
QByteArray resolve(QByteArray name, bool *exists)
{
    for (int links = 0; links <= maxLinks; ++links) {
        if (!name.startsWith('/')) {
            const QByteArray current = realPath(".");
            if (current.isEmpty())
                return QByteArray();
            name = current + '/' + name;
        }
        const QByteArray whole = realPath(name);
        if (!whole.isEmpty()) {
            *exists = true;
            return whole;
        }
        // A folder that may not be searched stops the open as it stops
        // this: the open then fails with the system's own reason.
        if (errno != ENOENT && errno != ENOTDIR && errno != EACCES)
            return QByteArray();
        // The longest start of the name that exists.
        const QByteArrayList parts = name.split('/');
        QByteArray base = "/";
        int next = 1;
        for (int k = int(parts.size()) - 1; k >= 1; --k) {
            const QByteArray start = realPath(parts.mid(0, k).join('/') + '/');
            if (!start.isEmpty()) {
                base = start;
                next = k;
                break;
            }
        }
        while (next < parts.size() && parts.at(next).isEmpty())
            ++next;
        const QByteArray rest = parts.mid(next).join('/');
        const QByteArray first = parts.value(next);
        const QByteArray candidate = (base.endsWith('/') ? base : base + '/') + first;
        struct stat info;
        if (!first.isEmpty() && ::lstat(candidate.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
            // A link to a name that does not exist: a write would make its
            // target, so the target is what counts.
            char target[PATH_MAX];
            const ssize_t length = ::readlink(candidate.constData(), target, sizeof target - 1);
            if (length <= 0)
                return QByteArray();
            QByteArray followed(target, int(length));
            if (!followed.startsWith('/'))
                followed = base + '/' + followed;
            const QByteArray after = parts.mid(next + 1).join('/');
            name = after.isEmpty() ? followed : followed + '/' + after;
            continue;
        }
        *exists = false;
        // What does not exist yet can only be made as plain folders and a
        // file, so "..", from here on, climbs as the names say.
        return QFile::encodeName(QDir::cleanPath(QFile::decodeName(base + '/' + rest)));
    }
    return QByteArray();
}

// The path the system gives for the open file fd; empty when it cannot say
// (no /proc mounted).
QByteArray descriptorPath(int fd)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    return length > 0 ? QByteArray(target, int(length)) : QByteArray();
}

bool underSystemRoot(const QByteArray &resolved)
{
    for (const char *root : systemRoots) {
        const QByteArray r(root);
        if (resolved == r || resolved.startsWith(r + '/'))
            return true;
    }
    return false;
}

// Whether the nearest existing folder of resolved (or resolved itself) is on
// a file system of the running system rather than a disk.
bool onPseudoFileSystem(QByteArray resolved)
{
    struct statfs info;
    while (::statfs(resolved.constData(), &info) != 0) {
        const int slash = resolved.lastIndexOf('/');
        if (slash <= 0) {
            resolved = "/";
            if (::statfs("/", &info) != 0)
                return false;
            break;
        }
        resolved.truncate(slash);
    }
    for (unsigned long magic : pseudoFileSystems) {
        if (static_cast<unsigned long>(info.f_type) == magic)
            return true;
    }
    return false;
}

// The reasons a path is refused, as a script reads them.
const char notAFileName[] = "not a file name";
const char unresolved[] = "the name cannot be resolved";
const char notOnDisk[] = "not a regular file on a disk";

// Whether the name native may be used as use says; the reason otherwise.
const char *checkNative(const QByteArray &native, ScriptPathUse use)
{
    if (native.isEmpty() || native.contains('\0'))
        return notAFileName;
    bool exists = false;
    const QByteArray resolved = resolve(native, &exists);
    if (resolved.isEmpty())
        return unresolved;
    if (underSystemRoot(resolved) || onPseudoFileSystem(resolved))
        return notOnDisk;
    if (!exists)
        return nullptr;
    struct stat info;
    if (::stat(resolved.constData(), &info) != 0)
        return unresolved;
    const bool file = S_ISREG(info.st_mode);
    const bool folder = S_ISDIR(info.st_mode);
    switch (use) {
    case ScriptPathUse::File:
        return file ? nullptr : folder ? "a folder, not a file" : "not a regular file";
    case ScriptPathUse::Folder:
        return folder ? nullptr : "not a folder";
    case ScriptPathUse::Any:
        return file || folder ? nullptr : "not a regular file";
    }
    return unresolved;
}

bool checkOne(const QString &path, ScriptPathUse use, QString *why)
{
    const char *reason = checkNative(QFile::encodeName(path), use);
    if (reason && why)
        *why = QStringLiteral("%1: %2").arg(path, QLatin1String(reason));
    return !reason;
}

// Why the file open as fd is not one a script may use; null when it may.
// What counts is the descriptor, not the name it was opened by: the name may
// have changed between the look and the open.
const char *checkDescriptor(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return unresolved;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
    struct statfs system;
    if (::fstatfs(fd, &system) != 0)
        return unresolved;
    for (unsigned long magic : pseudoFileSystems) {
        if (static_cast<unsigned long>(system.f_type) == magic)
            return notOnDisk;
    }
    // The name the system now holds for what was opened (a regular file of
    // a memory file system under /dev has no file system of its own).
    const QByteArray opened = descriptorPath(fd);
    if (!opened.isEmpty() && underSystemRoot(opened))
        return notOnDisk;
    return nullptr;
}

} // namespace

bool scriptMayUsePath(const QString &path, ScriptPathUse use, QString *why)
{
    if (!checkOne(path, use, why))
        return false;
    // Qt opens "prefix:name" in the folders registered for prefix (a prefix of
    // one letter is a drive on other systems and never a search path).
    const int colon = path.indexOf(QLatin1Char(':'));
    if (colon >= 2) {
        const QString prefix = path.left(colon);
        if (!prefix.contains(QLatin1Char('/'))) {
            const QString name = path.mid(colon + 1);
            for (const QString &folder : QDir::searchPaths(prefix)) {
                if (!checkOne(QDir(folder).filePath(name), use, why))
                    return false;
            }
        }
    }
    return true;
}

qint64 scriptReadLimit()
{
    return readLimit;
}

qint64 scriptIoReadLimit()
{
    return ioReadLimit;
}

void setScriptReadLimit(qint64 bytes)
{
    readLimit = bytes > 0 ? bytes : defaultReadLimit;
    ioReadLimit = bytes > 0 ? bytes : defaultIoReadLimit;
}

int scriptOpenFile(const QByteArray &name, int flags, QByteArray *why)
{
    const auto refuse = [&](const QByteArray &reason, int error = EACCES) {
        if (why)
            *why = name + ": " + reason;
        errno = error;
        return -1;
    };
    // The name first: a new file must not be made where none may be.
    if (const char *reason = checkNative(name, ScriptPathUse::File))
        return refuse(reason);
    // Never blocking (a FIFO waits for a writer at the open), never a
    // terminal taken over, never a file cut before it has been judged.
    const int access = flags & O_ACCMODE;
    const int base = access | (flags & O_APPEND) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    bool created = false;
    // A name that is there opens as it is; a new one is made without
    // following a final link, so a link swapped in meanwhile is not followed
    // into a place the name did not name. A name that comes and goes between
    // the two is tried a few times.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        if (!(flags & O_EXCL)) {
            fd = ::open(name.constData(), base);
            if (fd >= 0 || errno != ENOENT || !(flags & O_CREAT))
                break;
        }
        fd = ::open(name.constData(), base | O_CREAT | O_EXCL, 0666);
        if (fd >= 0)
            created = true;
        else if (errno != EEXIST || (flags & O_EXCL))
            break;
    }
    if (fd < 0) {
        const int error = errno;
        return refuse(QByteArray(std::strerror(error)), error);
    }
    if (const char *reason = checkDescriptor(fd)) {
        if (created) {
            const QByteArray made = descriptorPath(fd);
            if (!made.isEmpty())
                ::unlink(made.constData());
        }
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
    QString path = name;
    // Qt opens "prefix:name" in the first folder registered for prefix that
    // holds name (or, for a new file, in the first folder).
    const int colon = path.indexOf(QLatin1Char(':'));
    if (colon >= 2 && !path.left(colon).contains(QLatin1Char('/'))) {
        const QStringList folders = QDir::searchPaths(path.left(colon));
        if (!folders.isEmpty()) {
            const QString rest = path.mid(colon + 1);
            path = QDir(folders.first()).filePath(rest);
            for (const QString &folder : folders) {
                if (QFileInfo::exists(QDir(folder).filePath(rest))) {
                    path = QDir(folder).filePath(rest);
                    break;
                }
            }
        }
    }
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

bool scriptMayUseDescriptor(int fd, QString *why)
{
    const char *reason = fd < 0 ? unresolved : checkDescriptor(fd);
    if (reason && why)
        *why = QString::fromLatin1(reason);
    return !reason;
}

bool scriptMayReadFile(const QString &name, QString *why)
{
    const int fd = scriptOpenFile(name, O_RDONLY, why);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
