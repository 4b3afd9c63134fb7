#ifndef TESTPATHS_H
#define TESTPATHS_H

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Real engine content shared by the team, beside the project's checkout.
inline QString corpusPath(const QString &relative = QString())
{
    return QDir(QStringLiteral(ZANDREL_CORPUS_DIR)).filePath(relative);
}

inline bool corpusAvailable()
{
    return QFileInfo(QStringLiteral(ZANDREL_CORPUS_DIR)).isDir();
}

// Where tests leave pictures of windows for a person to look at: the build
// folder's "screenshots", beside the programs' folder (made when missing).
inline QString screenshotFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

// Small fixtures of our own.
inline QString testDataPath(const QString &relative)
{
    return QDir(QStringLiteral(ZANDREL_TESTDATA_DIR)).filePath(relative);
}

// Whole-file reads and writes for fixtures; an empty result or false on failure.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFileInfo(path).dir().mkpath(QStringLiteral("."));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

#define REQUIRE_CORPUS() \
    do { \
        if (!corpusAvailable()) \
            QSKIP("the shared corpus is not beside this checkout"); \
    } while (0)

#endif // TESTPATHS_H
