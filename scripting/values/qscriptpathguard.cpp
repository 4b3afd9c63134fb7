#include "values/qscriptpathguard.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <utility>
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

// Why what is open as fd does not lie on a disk; null when it does. What
// counts is the descriptor: its file system, and the name the system now
// holds for it (a regular file of a memory file system under /dev has no
// file system of its own).
const char *checkFileSystem(int fd)
{
    struct statfs system;
    if (::fstatfs(fd, &system) != 0)
        return unresolved;
    for (unsigned long magic : pseudoFileSystems) {
        if (static_cast<unsigned long>(system.f_type) == magic)
            return notOnDisk;
    }
    const QByteArray opened = descriptorPath(fd);
    if (!opened.isEmpty() && underSystemRoot(opened))
        return notOnDisk;
    return nullptr;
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
    return checkFileSystem(fd);
}


// A descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) {
            const int error = errno;
            ::close(m_fd);
            errno = error;
        }
        m_fd = fd;
    }

private:
    int m_fd; // -1: none
};

// Why the folder open as fd may not be acted in; null when it may.
const char *checkFolder(int fd)
{
    return checkFileSystem(fd);
}

// How far a walk goes.
enum class WalkTo {
    Parent, // the folder holding the last name, which is neither opened nor followed
    Whole, // what the whole name stands for, every link followed
    MadeFolder // the same, making each missing folder on the way
};

// One name of a path still to walk; fromLink when it came from a link's
// text (never made by a MadeFolder walk, as the system does not make a link's
// target).
struct WalkStep
{
    QByteArray name;
    bool fromLink;
};

void pushPath(std::deque<WalkStep> &steps, const QByteArray &path, bool fromLink)
{
    const QByteArrayList parts = path.split('/');
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (!it->isEmpty() && *it != ".")
            steps.push_front({*it, fromLink});
    }
}

Descriptor openRoot(bool absolute)
{
    return Descriptor(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Walks name one name at a time, the system never following a link (each
// is read through the descriptor of the link itself, so the text read is that
// of the link met, and walked in its place). Returns an O_PATH descriptor on
// the folder holding the last name (Parent: *last is that name, the folder
// judged by checkFolder) or on what the name stands for (Whole, MadeFolder:
// not judged here, but each folder a missing one is made in is). An invalid
// descriptor otherwise, with errno set and *reason the guard's reason when
// it refused.
Descriptor walk(const QByteArray &name, WalkTo to, QByteArray *last, const char **reason)
{
    *reason = nullptr;
    if (name.isEmpty() || name.contains('\0')) {
        *reason = notAFileName;
        errno = EINVAL;
        return Descriptor();
    }
    std::deque<WalkStep> steps;
    pushPath(steps, name, false);
    if (to == WalkTo::Parent && steps.empty()) {
        // "/" or ".": no name in a folder to act on.
        errno = EBUSY;
        return Descriptor();
    }
    Descriptor at = openRoot(name.startsWith('/'));
    int links = 0;
    while (at.isValid()) {
        if (to == WalkTo::Parent && steps.size() == 1) {
            if ((*reason = checkFolder(at.get()))) {
                errno = EACCES;
                return Descriptor();
            }
            *last = steps.front().name;
            return at;
        }
        if (steps.empty())
            return at;
        const WalkStep step = steps.front();
        steps.pop_front();
        Descriptor next(::openat(at.get(), step.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isValid()) {
            if (errno != ENOENT || to != WalkTo::MadeFolder || step.fromLink)
                return Descriptor();
            if ((*reason = checkFolder(at.get()))) {
                errno = EACCES;
                return Descriptor();
            }
            if (::mkdirat(at.get(), step.name.constData(), 0777) != 0 && errno != EEXIST)
                return Descriptor();
            steps.push_front(step);
            continue;
        }
        struct stat info;
        if (::fstat(next.get(), &info) != 0)
            return Descriptor();
        if (S_ISLNK(info.st_mode)) {
            if (++links > maxLinks) {
                errno = ELOOP;
                return Descriptor();
            }
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(next.get(), "", target, sizeof target);
            if (length <= 0 || length >= ssize_t(sizeof target))
                return Descriptor();
            const QByteArray text(target, int(length));
            if (text.startsWith('/'))
                at = openRoot(true);
            pushPath(steps, text, true);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            at = std::move(next);
            continue;
        }
        if (steps.empty() && to == WalkTo::Whole)
            return next;
        errno = ENOTDIR;
        return Descriptor();
    }
    return Descriptor();
}

// The name Qt acts on for a name of its search paths ("prefix:name"): the
// first of prefix's folders that holds name, or the first folder when none
// does; any other name as it is.
QString searchPathName(const QString &name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon < 2 || name.left(colon).contains(QLatin1Char('/')))
        return name;
    const QStringList folders = QDir::searchPaths(name.left(colon));
    if (folders.isEmpty())
        return name;
    const QString rest = name.mid(colon + 1);
    for (const QString &folder : folders) {
        if (QFileInfo::exists(QDir(folder).filePath(rest)))
            return QDir(folder).filePath(rest);
    }
    return QDir(folders.first()).filePath(rest);
}

// The folder holding a name a script acts on, and the last name in it.
struct NameInFolder
{
    Descriptor folder;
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
    target->folder = walk(QFile::encodeName(searchPathName(name)), WalkTo::Parent, &target->last, &reason);
    return target->folder.isValid() || fail(name, reason, why);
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
    // The folder a new file was made in, and its name there.
    Descriptor folder;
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
        Descriptor parent = walk(name, WalkTo::Parent, &last, &reason);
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
    if (const char *reason = checkDescriptor(fd)) {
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

namespace {

// The mode QFile::setPermissions gives a file for permissions.
mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    if (permissions & (QFileDevice::ReadOwner | QFileDevice::ReadUser))
        mode |= S_IRUSR;
    if (permissions & (QFileDevice::WriteOwner | QFileDevice::WriteUser))
        mode |= S_IWUSR;
    if (permissions & (QFileDevice::ExeOwner | QFileDevice::ExeUser))
        mode |= S_IXUSR;
    if (permissions & QFileDevice::ReadGroup)
        mode |= S_IRGRP;
    if (permissions & QFileDevice::WriteGroup)
        mode |= S_IWGRP;
    if (permissions & QFileDevice::ExeGroup)
        mode |= S_IXGRP;
    if (permissions & QFileDevice::ReadOther)
        mode |= S_IROTH;
    if (permissions & QFileDevice::WriteOther)
        mode |= S_IWOTH;
    if (permissions & QFileDevice::ExeOther)
        mode |= S_IXOTH;
    return mode;
}

// Qt's fallback for a rename across file systems: the regular file from
// (judged once open) is copied into a new file to, which keeps its
// permissions, and from is removed; to goes again when anything failed.
bool moveAcross(const NameInFolder &from, const NameInFolder &to)
{
    Descriptor source(::openat(from.folder.get(), from.last.constData(),
                               O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info;
    if (!source.isValid() || checkDescriptor(source.get()) || ::fstat(source.get(), &info) != 0)
        return false;
    Descriptor target(::openat(to.folder.get(), to.last.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target.isValid())
        return false;
    bool copied = checkDescriptor(target.get()) == nullptr;
    char block[65536];
    while (copied) {
        const ssize_t read = ::read(source.get(), block, sizeof block);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            copied = read == 0;
            break;
        }
        for (ssize_t done = 0; copied && done < read;) {
            const ssize_t written = ::write(target.get(), block + done, size_t(read - done));
            if (written < 0 && errno == EINTR)
                continue;
            copied = written > 0;
            done += written;
        }
    }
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
    const Descriptor file = walk(QFile::encodeName(searchPathName(name)), WalkTo::Whole, nullptr, &reason);
    if (!file.isValid())
        return fail(name, reason, why);
    if ((reason = checkDescriptor(file.get())))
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
        const Descriptor folder = walk(QFile::encodeName(searchPathName(name)), WalkTo::MadeFolder, nullptr, &reason);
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
        return ::unlinkat(target.folder.get(), target.last.constData(), AT_REMOVEDIR) == 0
               || fail(name, nullptr, why);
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
        const Descriptor folder = walk(QFile::encodeName(chunk), WalkTo::Parent, &last, &reason);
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
        return fail(shown, notAFileName, why);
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
    const char *reason = checkDescriptor(fd);
    if (!reason && ::fstat(fd, &info) != 0)
        reason = unresolved;
    if (!reason && mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0)
        reason = unresolved;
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
    Descriptor folder = walk(QFile::encodeName(absolute), WalkTo::Parent, &last, &reason);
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
    Descriptor folder;
    QByteArray last;
    struct stat info;
    bool there = false;
    for (int links = 0;; ++links) {
        const char *reason = nullptr;
        folder = walk(native, WalkTo::Parent, &last, &reason);
        if (!folder.isValid())
            return fail(name, reason, why);
        there = ::fstatat(folder.get(), last.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!there || !S_ISLNK(info.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t length = links < maxLinks ? ::readlinkat(folder.get(), last.constData(), target, sizeof target) : -1;
        if (links >= maxLinks)
            errno = ELOOP;
        if (length <= 0 || length >= ssize_t(sizeof target))
            return fail(name, nullptr, why);
        QByteArray text(target, int(length));
        if (!text.startsWith('/')) {
            const QByteArray at = descriptorPath(folder.get());
            if (at.isEmpty())
                return fail(name, unresolved, why);
            text = at + '/' + text;
        }
        native = text;
    }
    if (there && !S_ISREG(info.st_mode))
        return fail(name, S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file", why);
    // The mode the old file had, else what a new file gets.
    const int mode = there ? int(info.st_mode & 07777) : newFileMode;
    // A hidden name the system takes (at most 255 bytes).
    const QByteArray pattern = '.' + last.left(200) + ".XXXXXX";
    const QString shown = QFile::decodeName(native);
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
    if (const char *reason = checkFolder(m_folder))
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
    if (const char *reason = checkFolder(m_folder))
        return fail(m_path, reason, why);
    if (!madeIsThere()) {
        errno = ENOENT;
        return fail(m_path, nullptr, why);
    }
    const int toFolder = to.folder.get();
    const char *toName = to.last.constData();
    if (::renameat2(m_folder, m_name.constData(), toFolder, toName, RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return fail(errno == EEXIST ? newName : m_path, nullptr, why);
        // A file system without a rename that keeps what is there: the new
        // name as a second link first, which never replaces.
        if (::linkat(m_folder, m_name.constData(), toFolder, toName, 0) != 0)
            return fail(newName, nullptr, why);
        if (::unlinkat(m_folder, m_name.constData(), 0) != 0) {
            ::unlinkat(toFolder, toName, 0);
            return fail(m_path, nullptr, why);
        }
    }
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
    if (const char *reason = checkFolder(m_folder))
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
{
}
