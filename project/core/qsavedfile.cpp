/*
 * Sends a save either to the toolkit's save file or, when an opener is installed at the moment of
 * open, to a descriptor that its handle supplies. The choice is made once in open, and the other
 * methods follow the flag it sets. Callers therefore take the device after open, since before it
 * the plain file is returned.
 */
#include "core/qsavedfile.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

#include <unistd.h>

QSavedFile::QSavedFile(const QString &name)
    : m_name(name)
    , m_plain(name)
{
}

QSavedFile::~QSavedFile()
{
    // The handle's going removes its file when it was not put in place.
    m_file.close();
}

bool QSavedFile::open(QIODevice::OpenMode mode)
{
    const SavedFileOpener opener = installedSavedFileOpener();
    if (!opener)
        return m_plain.open(mode);
    m_error.clear();
    if (m_throughHandle) {
        m_error = QCoreApplication::translate("fileutils", "The file is already open.");
        return false;
    }
    // Set before the opener runs, so a failed attempt also counts: a second open through an opener
    // is refused.
    m_throughHandle = true;
    std::unique_ptr<SavedFileHandle> handle = opener(m_name, &m_error);
    if (!handle) {
        if (m_error.isEmpty())
            m_error = QCoreApplication::translate("fileutils", "The file may not be written there.");
        return false;
    }
    const int fd = handle->descriptor();
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    if (!m_file.open(fd, mode | QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_error = m_file.errorString();
        return false;
    }
    m_handle = std::move(handle);
    return true;
}

QIODevice *QSavedFile::device()
{
    if (m_throughHandle)
        return &m_file;
    return &m_plain;
}

void QSavedFile::cancelWriting()
{
    if (!m_throughHandle) {
        m_plain.cancelWriting();
        return;
    }
    // Closing comes first, so buffered bytes are flushed while the handle still exists.
    m_file.close();
    m_handle.reset();
}

QString QSavedFile::errorString() const
{
    if (!m_error.isEmpty())
        return m_error;
    if (m_throughHandle)
        return m_file.errorString();
    return m_plain.errorString();
}
