/*
 * Names are followed here in two ways. resolveScriptPath works on text through realpath and tells
 * where a name leads at that moment, which is enough to judge it. walkScriptPath opens one name
 * after another and hands back a descriptor, so a later act stays in the folder reached even if
 * names change meanwhile. A failed walk reports through errno, with a reason besides only when the
 * name or a folder was refused, so errno has to survive every return.
 */
#include "sandbox/qscriptpathwalk.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char scriptPathNotAFileName[] = "not a file name";
const char scriptPathUnresolved[] = "the name cannot be resolved";

// A failed walk sets errno and then returns, which destroys its open descriptors; a close that
// changed errno there would hide the real cause from the caller.
void ScriptDescriptor::reset(int fd)
{
    if (m_fd >= 0) {
        const int error = errno;
        ::close(m_fd);
        errno = error;
    }
    m_fd = fd;
}

namespace {

// Empty on failure, with realpath's errno left for resolveScriptPath, which tells a missing name
// from a loop by it.
QByteArray realPath(const QByteArray &path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

struct WalkStep
{
    // One name, never empty or "."; ".." is kept, since only the folder reached tells where it
    // leads.
    QByteArray name;
    // From a link's text, not from the name given: MadeFolder does not make such a name when it is
    // missing.
    bool fromLink;
};

// Pushes from the last part to the first, so the names come out in order and before those still
// waiting: "a/b" pushed onto [c] gives [a, b, c].
void pushPath(std::deque<WalkStep> &steps, const QByteArray &path, bool fromLink)
{
    const QByteArrayList parts = path.split('/');
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (!it->isEmpty() && *it != ".")
            steps.push_front({*it, fromLink});
    }
}

ScriptDescriptor openRoot(bool absolute)
{
    return ScriptDescriptor(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

// Each pass either returns or puts a dangling link's target in the link's place and starts over. A
// loop of links makes realpath fail with ELOOP, which ends in the empty result at once.
QByteArray resolveScriptPath(QByteArray name, bool *exists)
{
    for (int links = 0; links <= scriptPathMaxLinks; ++links) {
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
        // Shortens the name from its end. For "/a/b/c" where only "/a" exists, "/a/b/" fails, then
        // "/a/" succeeds at k = 2, leaving "b/c" as the rest.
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
            // A relative target counts from the folder the link lies in: with "/a/l" leading to a
            // missing "x", "/a/l/y" becomes "/a/x/y" for the next pass.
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

// readlink adds no ending NUL, so the length bounds the text. For a file removed since it was
// opened, Linux appends " (deleted)", so the result suits judging and messages, not reopening.
QByteArray descriptorPath(int fd)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    return length > 0 ? QByteArray(target, int(length)) : QByteArray();
}

// steps holds the names left, at the folder reached. For "a/l/f" with Parent and l leading to
// "/d", the walk enters a, reads l, restarts at "/" with [d, f], enters d, and returns d with f as
// the last name.
ScriptDescriptor walkScriptPath(const QByteArray &name, WalkTo to, QByteArray *last, const char **reason,
                                WalkFolderCheck check)
{
    *reason = nullptr;
    if (name.isEmpty() || name.contains('\0')) {
        *reason = scriptPathNotAFileName;
        errno = EINVAL;
        return ScriptDescriptor();
    }
    std::deque<WalkStep> steps;
    pushPath(steps, name, false);
    if (to == WalkTo::Parent && steps.empty()) {
        // "/" or ".": no name in a folder to act on.
        errno = EBUSY;
        return ScriptDescriptor();
    }
    ScriptDescriptor at = openRoot(name.startsWith('/'));
    int links = 0;
    while (at.isValid()) {
        // Tested before anything is opened, so the last name stays untouched. It is the given
        // name's own, as a link's names go in front of it.
        if (to == WalkTo::Parent && steps.size() == 1) {
            if ((*reason = check(at.get()))) {
                errno = EACCES;
                return ScriptDescriptor();
            }
            *last = steps.front().name;
            return at;
        }
        if (steps.empty())
            return at;
        const WalkStep step = steps.front();
        steps.pop_front();
        ScriptDescriptor next(::openat(at.get(), step.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isValid()) {
            if (errno != ENOENT || to != WalkTo::MadeFolder || step.fromLink)
                return ScriptDescriptor();
            if ((*reason = check(at.get()))) {
                errno = EACCES;
                return ScriptDescriptor();
            }
            // EEXIST means something else made the name first. Either way the step goes back and
            // is opened like any other, so a link that appeared there is handled as a link.
            if (::mkdirat(at.get(), step.name.constData(), 0777) != 0 && errno != EEXIST)
                return ScriptDescriptor();
            steps.push_front(step);
            continue;
        }
        struct stat info;
        if (::fstat(next.get(), &info) != 0)
            return ScriptDescriptor();
        if (S_ISLNK(info.st_mode)) {
            // The 40th link is still followed; the 41st ends the walk.
            if (++links > scriptPathMaxLinks) {
                errno = ELOOP;
                return ScriptDescriptor();
            }
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(next.get(), "", target, sizeof target);
            if (length <= 0 || length >= ssize_t(sizeof target))
                return ScriptDescriptor();
            const QByteArray text(target, int(length));
            // A relative text goes on from at, still the folder holding the link, since next has
            // not replaced it.
            if (text.startsWith('/'))
                at = openRoot(true);
            pushPath(steps, text, true);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            at = std::move(next);
            continue;
        }
        // A file can only end a Whole walk; with names left, or where MadeFolder needs a folder,
        // it is ENOTDIR.
        if (steps.empty() && to == WalkTo::Whole)
            return next;
        errno = ENOTDIR;
        return ScriptDescriptor();
    }
    // Reached when "/" or the current folder could not be opened; errno is that open's.
    return ScriptDescriptor();
}

// With prefix "img" on "/x" and "/y", "img:a.png" gives "/y/a.png" when only "/y" holds it, and
// "/x/a.png" when neither does. An unregistered prefix leaves the name a plain file name with a
// colon in it.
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
