#include "history/qbakmanager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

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
    const QFileInfoList folders = QDir(m_folder + QStringLiteral("/backup"))
            .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The names begin with the day of the month, so their text order is no
    // order in time: the newest backup comes first by the date in its name,
    // or by the folder's own date for a name that holds none.
    QList<std::pair<QDateTime, QString>> dated;
    for (const QFileInfo &folder : folders) {
        const QString name = folder.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        QDateTime when = QLocale::c().toDateTime(name, QStringLiteral("dd-MM-yyyy h-m-s ap"));
        if (!when.isValid())
            when = folder.lastModified();
        dated.append({when, name});
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &entry : std::as_const(dated))
        m_entries.append(entry.second);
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
