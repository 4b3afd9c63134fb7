#ifndef CORPUSCOPY_H
#define CORPUSCOPY_H

#include "testpaths.h"

#include <QDirIterator>
#include <QTemporaryDir>

// Copies a folder with everything below it; the copies can be written.
inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(source, target);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Every file below folder, relative to it, sorted.
inline QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The backup folders made below a project folder, by name.
inline QStringList backups(const QString &folder)
{
    return QDir(folder + QStringLiteral("/backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A temporary folder holding a writable copy of one corpus folder, so that a
// test can load, save and back up real content without touching the corpus.
class CorpusCopy : public QTemporaryDir
{
public:
    explicit CorpusCopy(const QString &corpusFolder) { copyTree(corpusPath(corpusFolder), path()); }

    // The first backup folder made below the copy; empty when there is none.
    QString firstBackup() const
    {
        const QStringList made = backups(path());
        return made.isEmpty() ? QString() : filePath(QStringLiteral("backup/") + made.first());
    }

    // Makes the copy's file defName (a DEF) name the file name wherever it
    // names one of others, so that those slots share one file. The DEF's
    // path; empty when it could not be read or written.
    QString namingOneFile(const QString &defName, const QList<QByteArray> &others, const QByteArray &name) const
    {
        const QString def = filePath(defName);
        QFile file(def);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QByteArray text = file.readAll();
        file.close();
        for (const QByteArray &other : others)
            text.replace(other, name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return QString();
        return def;
    }
};

#endif // CORPUSCOPY_H
