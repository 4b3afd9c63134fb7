/*
 * Makes a script's temporary file through m_made and reads and writes it through a QFile opened on
 * a duplicate of its descriptor. The first openMade makes the file; removeMade, renameMade and the
 * destructor close the QFile side before m_made acts on the file.
 */
#include "qtfiles/qscripttemporaryfile.h"

#include <QTemporaryFile>

#include <unistd.h>

namespace {

QString defaultTemplate()
{
    // Qt's own default, which depends on the program's name; making the
    // object makes no file.
    return QTemporaryFile().fileTemplate();
}

} // namespace

QScriptTemporaryFile::QScriptTemporaryFile(QObject *parent)
    : QFile(parent)
    , m_template(defaultTemplate())
{
}

QScriptTemporaryFile::QScriptTemporaryFile(const QString &templateName, QObject *parent)
    : QFile(parent)
    , m_template(templateName)
{
}

QScriptTemporaryFile::~QScriptTemporaryFile()
{
    close();
    if (m_autoRemove && m_made.isMade())
        m_made.remove();
}

bool QScriptTemporaryFile::openMade(QIODevice::OpenMode mode, QString *why)
{
    if (isOpen()) {
        setOpenMode(mode);
        return true;
    }
    if (!m_made.isMade() && !m_made.make(m_template, why))
        return false;
    const int fd = m_made.duplicate();
    // A duplicated descriptor shares its offset with the original, so opening again must rewind
    // first. AutoCloseHandle lets QFile close the duplicate alone.
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) < 0 || !QFile::open(fd, mode, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0 && !isOpen())
            ::close(fd);
        if (why)
            *why = errorString();
        return false;
    }
    return true;
}

bool QScriptTemporaryFile::removeMade(QString *why)
{
    close();
    return m_made.remove(why);
}

bool QScriptTemporaryFile::renameMade(const QString &newName, QString *why)
{
    close();
    return m_made.rename(newName, why);
}
