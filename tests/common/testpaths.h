#ifndef TESTPATHS_H
#define TESTPATHS_H

#include <QDir>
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

// Small fixtures of our own.
inline QString testDataPath(const QString &relative)
{
    return QDir(QStringLiteral(ZANDREL_TESTDATA_DIR)).filePath(relative);
}

#define REQUIRE_CORPUS() \
    do { \
        if (!corpusAvailable()) \
            QSKIP("the shared corpus is not beside this checkout"); \
    } while (0)

#endif // TESTPATHS_H
