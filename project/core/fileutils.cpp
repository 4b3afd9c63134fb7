#include "core/fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool removeFilesRecursively(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is not descended into: its target may lie
        // anywhere and is not ours to delete.
        const bool removed = entry.isDir() && !entry.isSymLink()
            ? removeFilesRecursively(entry.absoluteFilePath())
            : QFile::remove(entry.absoluteFilePath());
        if (!removed)
            return false;
    }
    return dir.rmdir(dir.absolutePath());
}

void makeFilePath(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

bool readRegularFile(const QString &path, QByteArray &bytes)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray read = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    bytes = read;
    return true;
}

bool commitSaveFile(QSaveFile &file)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
