/*
 * Lists template files from two layered folders as the rows of a model, and reads and writes their
 * text. The rows hold base names only, so each read turns the row back into a path and decodes the
 * file at that moment. Saving writes the file first and then lists the folders again, which
 * replaces all rows, so an index taken before a save or rescan must not be used after it.
 */
#include "sctrls/qsctrlmanager.h"

#include "core/fileutils.h"
#include "core/qtextcodeclist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
const QString suffix = QStringLiteral(".sctrl");
}

QSCtrlManager::QSCtrlManager(const QString &folder, const QString &userFolder)
    : m_folders(folder, userFolder)
{
    rescan();
}

void QSCtrlManager::rescan()
{
    // An empty list is skipped because the range would end at row -1, which the model protocol
    // does not allow; three names give rows 0 to 2.
    if (!m_names.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_names.size()) - 1);
        m_names.clear();
        endRemoveRows();
    }
    QStringList names;
    // Exact suffix: "X.SCTRL" and backups such as "X.sctrl~" stay out.
    for (const QString &fileName : m_folders.fileNames(suffix)) {
        // A file named just ".sctrl" has no base name and gets no row.
        if (fileName.size() > suffix.size())
            names.append(fileName.chopped(suffix.size()));
    }
    if (!names.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(names.size()) - 1);
        m_names = names;
        endInsertRows();
    }
}

QString QSCtrlManager::filePath(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_names.size())
        return QString();
    return m_folders.find(m_names.at(index.row()) + suffix);
}

bool QSCtrlManager::writeTemplate(const QString &path, const QString &text, QString *error)
{
    // QSaveFile writes to a temporary file, so the target keeps its old content until the commit
    // succeeds.
    QSaveFile file(path);
    const QByteArray bytes = QTextCodecList::encode(text, 0);
    QString reason;
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else if (!writeWhole(file, bytes)) {
        // The reason is read before cancelWriting, which sets an error text of its own.
        reason = file.errorString();
        file.cancelWriting();
    } else if (commitSaveFile(file, &reason)) {
        return true;
    }
    if (error)
        *error = reason.isEmpty() ? QCoreApplication::translate("QSCtrlManager", "The file could not be written whole.")
                                  : reason;
    return false;
}

bool QSCtrlManager::save(const QString &name, const QString &text, QString *error)
{
    const QString path = m_folders.writePath(name + suffix);
    // An empty name would write a file named ".sctrl", which rescan leaves out of the list.
    if (name.isEmpty() || path.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("QSCtrlManager", "\"%1\" is not a template name.").arg(name);
        return false;
    }
    if (!writeTemplate(path, text, error))
        return false;
    // Only after a successful write, so a failed save leaves the rows and the indexes to them as
    // they were.
    rescan();
    return true;
}

QString QSCtrlManager::text(const QModelIndex &index, uint codePage) const
{
    const QString path = filePath(index);
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QTextCodecList::decode(file.readAll(), codePage);
}

int QSCtrlManager::rowCount(const QModelIndex &) const
{
    return int(m_names.size());
}

QVariant QSCtrlManager::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_names.size())
        return QVariant();
    return m_names.at(index.row());
}
