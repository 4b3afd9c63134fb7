#include "sctrls/qsctrlmanager.h"

#include "core/qtextcodeclist.h"

#include <QDir>
#include <QFile>

QSCtrlManager::QSCtrlManager(const QString &folder)
    : m_folder(folder)
{
    rescan();
}

void QSCtrlManager::rescan()
{
    const QFileInfoList entries = QDir(m_folder).entryInfoList(
        QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    if (!m_names.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_names.size()) - 1);
        m_names.clear();
        endRemoveRows();
    }
    QStringList names;
    for (const QFileInfo &info : entries) {
        // Exact suffix: "X.SCTRL" and backups such as "X.sctrl~" stay out.
        if (info.suffix() == QLatin1String("sctrl"))
            names.append(info.completeBaseName());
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
    return m_folder + QLatin1Char('/') + m_names.at(index.row()) + QStringLiteral(".sctrl");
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
