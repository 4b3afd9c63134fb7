/*
 * Walks a path one component at a time and swaps each for the directory entry that matches it
 * without regard to case. dir follows the walk, so each lookup happens in the folder the
 * components before it led to. With entries "kfm" and "kfm.sff" on disk, "KFM\KFM.SFF" becomes
 * "kfm/kfm.sff".
 */
#include "core/resolvefilecase.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The entry of `dir` named `component` ignoring case; empty when none.
QString findEntry(const QDir &dir, const QString &component)
{
    if (QFileInfo::exists(dir.filePath(component)))
        return component;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                  | QDir::NoDotAndDotDot,
                                              QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace

QString resolveFileCase(const QString &folder, const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return path;

    // Both slashes are noted before the split, which drops empty parts and with them the leading
    // and trailing slash.
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const bool trailingSlash = path.endsWith(QLatin1Char('/'));
    QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    QDir dir(absolute ? QStringLiteral("/") : (folder.isEmpty() ? QStringLiteral(".") : folder));
    // A relative name without a folder has nothing to be looked up in, so it comes back with only
    // its slashes changed.
    bool resolving = absolute || !folder.isEmpty();
    for (QString &component : components) {
        if (!resolving)
            break;
        if (component == QLatin1String(".") || component == QLatin1String("..")) {
            resolving = dir.cd(component);
            continue;
        }
        const QString entry = findEntry(dir, component);
        if (entry.isEmpty()) {
            resolving = false;
            break;
        }
        component = entry;
        // A file in the middle of a path ends the walk; the caller will find nothing there anyway.
        resolving = dir.cd(entry);
    }

    QString result = components.join(QLatin1Char('/'));
    if (absolute)
        result.prepend(QLatin1Char('/'));
    // For "/" alone the prepended slash is already the trailing one, and the test avoids a second.
    if (trailingSlash && !result.endsWith(QLatin1Char('/')))
        result.append(QLatin1Char('/'));
    return result;
}
