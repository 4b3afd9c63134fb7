/*
 * Resolves plain file names against two folders, a user's file hiding the shipped one of the same
 * name. Lookups try both folders, while writes go to the user folder, or to the shipped one when
 * no user folder is set. Listing and lookup both pass over symbolic links.
 */
#include "core/qlayeredfolder.h"

#include <QDir>
#include <QFileInfo>

QLayeredFolder::QLayeredFolder(const QString &shipped, const QString &user)
    : m_shipped(shipped)
    , m_user(user)
{
}

bool QLayeredFolder::isPlainName(const QString &fileName)
{
    // Without separators or dot names, a joined path stays directly inside its folder.
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..")
        && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'));
}

QStringList QLayeredFolder::fileNames(const QString &suffix) const
{
    QStringList names;
    for (const QString &folder : {m_shipped, m_user}) {
        if (folder.isEmpty())
            continue;
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
        for (const QFileInfo &info : entries) {
            const QString name = info.fileName();
            if (name.endsWith(suffix) && !names.contains(name))
                names.append(name);
        }
    }
    // User names were appended after the shipped ones, so the merged list needs sorting again.
    names.sort();
    return names;
}

QString QLayeredFolder::find(const QString &fileName) const
{
    if (!isPlainName(fileName))
        return QString();
    // The user folder comes first because the first match wins.
    for (const QString &folder : {m_user, m_shipped}) {
        if (folder.isEmpty())
            continue;
        const QString path = folder + QLatin1Char('/') + fileName;
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink())
            return path;
    }
    return QString();
}

bool QLayeredFolder::isUsers(const QString &fileName) const
{
    const QString path = find(fileName);
    return !path.isEmpty() && !m_user.isEmpty() && path.startsWith(m_user + QLatin1Char('/'));
}

QString QLayeredFolder::writableFolder() const
{
    if (m_user.isEmpty())
        return m_shipped;
    // Asking for a write path therefore already creates the user folder on disk.
    QDir().mkpath(m_user);
    return m_user;
}

QString QLayeredFolder::writePath(const QString &fileName) const
{
    if (!isPlainName(fileName))
        return QString();
    return writableFolder() + QLatin1Char('/') + fileName;
}
