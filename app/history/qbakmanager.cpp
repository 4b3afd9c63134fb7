#include "history/qbakmanager.h"

#include <QDir>
#include <QFileInfo>

QBakManager::QBakManager(const QString &defPath, QObject *parent)
    : QAbstractListModel(parent)
{
    const QFileInfo def(defPath);
    if (defPath.isEmpty() || !def.isFile())
        return;
    m_folder = def.canonicalPath();
    m_fileName = def.fileName();
    if (m_folder.isEmpty())
        return;
    const QStringList folders = QDir(m_folder + QStringLiteral("/backup"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : folders) {
        if (!name.startsWith(QLatin1Char('.')))
            m_entries.append(name);
    }
}

int QBakManager::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant QBakManager::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size() || role != Qt::DisplayRole)
        return QVariant();
    return m_entries.at(index.row());
}

QString QBakManager::defInBackup(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return QString();
    return m_folder + QStringLiteral("/backup/") + m_entries.at(row) + QLatin1Char('/') + m_fileName;
}
