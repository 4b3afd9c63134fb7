#include "values/qscriptpathguard.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr qint64 defaultReadLimit = qint64(32) << 20;
qint64 readLimit = defaultReadLimit;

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

bool checkOne(const QString &path, ScriptPathUse use, QString *why)
{
    const auto refuse = [&](const char *reason) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(path, QLatin1String(reason));
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0'))
        return refuse("not a file name");
    bool exists = false;
    const QByteArray resolved = resolve(native, &exists);
    if (resolved.isEmpty())
        return refuse("the name cannot be resolved");
    if (underSystemRoot(resolved) || onPseudoFileSystem(resolved))
        return refuse("not a regular file on a disk");
    if (!exists)
        return true;
    struct stat info;
    if (::stat(resolved.constData(), &info) != 0)
        return refuse("the name cannot be resolved");
    const bool file = S_ISREG(info.st_mode);
    const bool folder = S_ISDIR(info.st_mode);
    switch (use) {
    case ScriptPathUse::File:
        return file || refuse(folder ? "a folder, not a file" : "not a regular file");
    case ScriptPathUse::Folder:
        return folder || refuse("not a folder");
    case ScriptPathUse::Any:
        return file || folder || refuse("not a regular file");
    }
    return false;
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

void setScriptReadLimit(qint64 bytes)
{
    readLimit = bytes > 0 ? bytes : defaultReadLimit;
}
