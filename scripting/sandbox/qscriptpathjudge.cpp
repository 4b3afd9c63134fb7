#include "sandbox/qscriptpathjudge.h"

#include "sandbox/qscriptpathwalk.h"

#include <QDir>
#include <QFile>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

constexpr qint64 defaultReadLimit = qint64(32) << 20;
// Lua's own reads take what the script's memory holds, as in plain Lua.
constexpr qint64 defaultIoReadLimit = qint64(1) << 30;
qint64 readLimit = defaultReadLimit;
qint64 ioReadLimit = defaultIoReadLimit;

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

const char notOnDisk[] = "not a regular file on a disk";

bool checkOne(const QString &path, ScriptPathUse use, QString *why)
{
    const char *reason = scriptPathReason(QFile::encodeName(path), use);
    if (reason && why)
        *why = QStringLiteral("%1: %2").arg(path, QLatin1String(reason));
    return !reason;
}

} // namespace

const char *scriptPathReason(const QByteArray &native, ScriptPathUse use)
{
    if (native.isEmpty() || native.contains('\0'))
        return scriptPathNotAFileName;
    bool exists = false;
    const QByteArray resolved = resolveScriptPath(native, &exists);
    if (resolved.isEmpty())
        return scriptPathUnresolved;
    if (underSystemRoot(resolved) || onPseudoFileSystem(resolved))
        return notOnDisk;
    if (!exists)
        return nullptr;
    struct stat info;
    if (::stat(resolved.constData(), &info) != 0)
        return scriptPathUnresolved;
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
    return scriptPathUnresolved;
}

// What counts is the descriptor: its file system, and the name the system now
// holds for it (a regular file of a memory file system under /dev has no
// file system of its own).
const char *scriptFolderReason(int fd)
{
    struct statfs system;
    if (::fstatfs(fd, &system) != 0)
        return scriptPathUnresolved;
    for (unsigned long magic : pseudoFileSystems) {
        if (static_cast<unsigned long>(system.f_type) == magic)
            return notOnDisk;
    }
    const QByteArray opened = descriptorPath(fd);
    if (!opened.isEmpty() && underSystemRoot(opened))
        return notOnDisk;
    return nullptr;
}

// What counts is the descriptor, not the name it was opened by: the name may
// have changed between the look and the open.
const char *scriptFileReason(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return scriptPathUnresolved;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
    return scriptFolderReason(fd);
}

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

bool scriptMayUseDescriptor(int fd, QString *why)
{
    const char *reason = fd < 0 ? scriptPathUnresolved : scriptFileReason(fd);
    if (reason && why)
        *why = QString::fromLatin1(reason);
    return !reason;
}
