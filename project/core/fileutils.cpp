#include "core/fileutils.h"

#include "core/quserprompt.h"

#include <QCoreApplication>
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

bool readRegularFile(const QString &path, QByteArray &bytes, qint64 limit)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // In steps, so that nothing near the limit is reserved for a file that
    // is short.
    QByteArray read;
    for (;;) {
        const QByteArray step = file.read(qMin<qint64>(limit + 1 - read.size(), qint64(4) << 20));
        if (step.isEmpty())
            break;
        read += step;
        if (read.size() > limit)
            return false;
    }
    if (file.error() != QFileDevice::NoError)
        return false;
    bytes = read;
    return true;
}

bool writeWhole(QIODevice &device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool writeWhole(QIODevice &device, const QByteArray &bytes)
{
    return writeWhole(device, bytes.constData(), bytes.size());
}

namespace {

// Flushes the buffer whole. A flush that stops short sets an error without a
// reason ("Unknown error"); flushing the rest meets the system's own.
bool flushWhole(QSaveFile &file)
{
    qint64 left = file.bytesToWrite();
    while (!file.flush()) {
        const qint64 now = file.bytesToWrite();
        if (now == 0 || now >= left)
            return false;
        left = now;
        file.unsetError();
    }
    return true;
}

} // namespace

bool commitSaveFile(QSaveFile &file, QString *error)
{
    if (!flushWhole(file) || file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

QString setAsideDamagedFile(const QString &path, const QString &reason)
{
    QString target = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".damaged.%1").arg(n);
    const bool moved = QFile::rename(path, target);
    const QString name = QDir::toNativeSeparators(path);
    const QString text = moved
        ? QCoreApplication::translate("fileutils",
                                      "The file \"%1\" could not be read: %2\n\nIt was set aside as \"%3\"; the "
                                      "defaults are used in its place.")
              .arg(name, reason, QFileInfo(target).fileName())
        : QCoreApplication::translate("fileutils",
                                      "The file \"%1\" could not be read: %2\n\nIt could not be set aside either; "
                                      "the defaults are used in its place.")
              .arg(name, reason);
    QUserPrompt::instance()->warning(QCoreApplication::translate("fileutils", "Damaged settings file"), text);
    return moved ? target : QString();
}
