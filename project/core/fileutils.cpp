#include "core/fileutils.h"

#include "core/qsavedfile.h"
#include "core/quserprompt.h"
#include "core/qwritefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // An installed opener judges the folders it makes; what it refuses is
    // not made, and the write that follows fails by itself.
    if (installedWriteFolderOpener())
        QWriteFolder::open(folder, true);
    else if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

namespace {

QString fileText(const char *text)
{
    return QCoreApplication::translate("fileutils", text);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Qt opens "prefix:name" in the first folder registered for prefix that
// holds name (or in the first folder when none does); anything else is a
// path of its own.
QString diskPath(const QString &path)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (colon < 2 || path.left(colon).contains(QLatin1Char('/')))
        return path;
    const QStringList folders = QDir::searchPaths(path.left(colon));
    if (folders.isEmpty())
        return path;
    const QString rest = path.mid(colon + 1);
    for (const QString &folder : folders) {
        const QString candidate = QDir(folder).filePath(rest);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QDir(folders.first()).filePath(rest);
}

// Why what fd holds is not read: empty when it is a regular file.
QString notRegularReason(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return systemReason(errno);
    if (S_ISREG(status.st_mode))
        return QString();
    if (S_ISDIR(status.st_mode))
        return fileText(QT_TRANSLATE_NOOP("fileutils", "It is a folder, not a file."));
    if (S_ISFIFO(status.st_mode))
        return fileText(QT_TRANSLATE_NOOP("fileutils", "It is a FIFO, not a regular file."));
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return fileText(QT_TRANSLATE_NOOP("fileutils", "It is a device, not a regular file."));
    return fileText(QT_TRANSLATE_NOOP("fileutils", "It is not a regular file."));
}

} // namespace

template class HookScope<OpenedFileCheck>;
template class HookScope<WrittenPathCheck>;
template class HookScope<SavedFileOpener>;

bool mayWritePath(const QString &path)
{
    const WrittenPathCheck check = WrittenPathCheckScope::installed();
    return !check || check(path);
}

SavedFileOpener installedSavedFileOpener()
{
    return SavedFileOpenerScope::installed();
}

bool openRegularFile(QFile &file, const QString &path, QString *why)
{
    file.close();
    file.setFileName(path);
    const auto refuse = [&](QString reason) {
        if (reason.isEmpty())
            reason = fileText(QT_TRANSLATE_NOOP("fileutils", "It was refused."));
        if (why)
            *why = reason;
        return false;
    };
    if (path.isEmpty())
        return refuse(fileText(QT_TRANSLATE_NOOP("fileutils", "There is no file name.")));
    const OpenedFileCheck installedCheck = OpenedFileCheckScope::installed();
    if (path.startsWith(QLatin1Char(':'))) {
        // A resource lives in the program's memory: it never waits nor ends.
        if (installedCheck)
            return refuse(fileText(QT_TRANSLATE_NOOP("fileutils", "It is not a file on a disk.")));
        if (!file.open(QIODevice::ReadOnly))
            return refuse(file.errorString());
        return true;
    }

    const QByteArray name = QFile::encodeName(diskPath(path));
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(systemReason(errno));
    // Everything is judged on the descriptor: the name may lead elsewhere by
    // now.
    QString reason = notRegularReason(fd);
    if (reason.isEmpty() && installedCheck && !installedCheck(fd, &reason) && reason.isEmpty())
        reason = fileText(QT_TRANSLATE_NOOP("fileutils", "It was refused."));
    if (reason.isEmpty()) {
        // Reads of a regular file never wait anyway; the flag goes so that
        // the descriptor behaves as the one a plain open gives.
        const int status = ::fcntl(fd, F_GETFL);
        if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1)
            reason = systemReason(errno);
    }
    if (!reason.isEmpty()) {
        ::close(fd);
        return refuse(reason);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        file.setFileName(path);
        return refuse(reason);
    }
    return true;
}

bool copyRegularFile(const QString &source, const QString &target)
{
    QFile in;
    if (!openRegularFile(in, source))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool copied = true;
    for (;;) {
        const QByteArray step = in.read(qint64(1) << 20);
        if (step.isEmpty()) {
            copied = in.error() == QFileDevice::NoError;
            break;
        }
        if (!writeWhole(out, step)) {
            copied = false;
            break;
        }
    }
    out.close();
    if (!copied || out.error() != QFileDevice::NoError) {
        out.remove();
        return false;
    }
    out.setPermissions(in.permissions());
    return true;
}

bool readRegularFile(const QString &path, QByteArray &bytes, qint64 limit, QString *why)
{
    QFile file;
    if (!openRegularFile(file, path, why))
        return false;
    // In steps, so that nothing near the limit is reserved for a file that
    // is short.
    QByteArray read;
    for (;;) {
        const QByteArray step = file.read(qMin<qint64>(limit + 1 - read.size(), qint64(4) << 20));
        if (step.isEmpty())
            break;
        read += step;
        if (read.size() > limit) {
            if (why)
                *why = QCoreApplication::translate("fileutils", "It holds more than %1 bytes.").arg(limit);
            return false;
        }
    }
    if (file.error() != QFileDevice::NoError) {
        if (why)
            *why = file.errorString();
        return false;
    }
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
bool flushWhole(QFileDevice &file)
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

bool QSavedFile::commitThroughHandle(QString *error)
{
    // As the toolkit's commit: everything flushed, nothing failed, and the
    // bytes on the disk before the file takes the target's place.
    if (!m_handle) {
        m_error = QCoreApplication::translate("fileutils", "Writing canceled by the application");
    } else if (!flushWhole(m_file) || m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
    } else if (::fsync(m_file.handle()) != 0) {
        m_error = systemReason(errno);
    } else {
        m_file.close();
        if (m_handle->commit(&m_error)) {
            m_handle.reset();
            return true;
        }
        if (m_error.isEmpty())
            m_error = QCoreApplication::translate("fileutils", "The file could not be put in place.");
    }
    if (error)
        *error = m_error;
    m_file.close();
    m_handle.reset();
    return false;
}

bool commitSaveFile(QSavedFile &file, QString *error)
{
    if (file.m_throughHandle)
        return file.commitThroughHandle(error);
    return commitSaveFile(file.m_plain, error);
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
