/*
 * Opens the folders that saves and backups write to, and supplies the plain implementation that
 * acts by path. QWriteFolder::open hands the whole request to the opener installed on this thread
 * and builds a NamedWriteFolder only when there is none. Each act then joins the stored path to
 * the name it was given and calls Qt's file functions. No handle is kept between acts, so the path
 * is looked up afresh by each one.
 */
#include "core/qwritefolder.h"

#include "core/fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The program's own saves: every act by name, as before there were openers.
class NamedWriteFolder : public QWriteFolder
{
public:
    explicit NamedWriteFolder(const QString &path)
        : QWriteFolder(path)
    {
    }

    Entry entry(const QString &name) const override
    {
        const QFileInfo info(filePath(name));
        // A link whose target is gone counts as None, since QFileInfo::exists follows it.
        if (!info.exists())
            return Entry::None;
        return info.isFile() ? Entry::File : Entry::Other;
    }
    std::unique_ptr<QWriteFolder> makeFolder(const QString &name) override
    {
        const QDir dir(path());
        // QDir::exists is true for a file as well as a folder, so either one blocks the name.
        if (dir.exists(name) || !dir.mkdir(name))
            return nullptr;
        return std::make_unique<NamedWriteFolder>(dir.filePath(name));
    }
    bool rename(const QString &name, QWriteFolder &to, const QString &newName) override
    {
        return QFile::rename(filePath(name), to.filePath(newName));
    }
    bool remove(const QString &name) override { return QFile::remove(filePath(name)); }
    bool removeFolder(const QString &name) override { return QDir(filePath(name)).removeRecursively(); }
    bool copyPermissions(const QString &name, const QWriteFolder &from, const QString &fromName) override
    {
        return QFile::setPermissions(filePath(name), QFile::permissions(from.filePath(fromName)));
    }
    bool copyFile(const QString &source, const QString &name) override
    {
        const QString target = filePath(name);
        makeFilePath(target);
        return copyRegularFile(source, target);
    }
};

} // namespace

QWriteFolder::QWriteFolder(const QString &path)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
}

std::unique_ptr<QWriteFolder> QWriteFolder::open(const QString &path, bool make, QString *why)
{
    if (const WriteFolderOpener opener = WriteFolderOpenerScope::installed())
        return opener(path, make, why);
    if (make)
        QDir().mkpath(path);
    // The result of mkpath goes unread because this test covers both cases: a folder that could
    // not be made, and a path that names a file.
    if (!QFileInfo(path).isDir()) {
        if (why)
            *why = QStringLiteral("%1: not a folder").arg(path);
        return nullptr;
    }
    return std::make_unique<NamedWriteFolder>(path);
}

QString QWriteFolder::filePath(const QString &name) const
{
    // A cleaned path keeps its final slash only for a root, so "/" and "a" give "/a", not "//a".
    return m_path.endsWith(QLatin1Char('/')) ? m_path + name : m_path + QLatin1Char('/') + name;
}

template class HookScope<WriteFolderOpener>;

WriteFolderOpener installedWriteFolderOpener()
{
    return WriteFolderOpenerScope::installed();
}
