#ifndef QBAKMANAGER_H
#define QBAKMANAGER_H

#include <QAbstractListModel>
#include <QStringList>

// The backups of one project: the dated sub-folders of "/backup/" beside its
// DEF file, by name, read once when made.
class QBakManager : public QAbstractListModel
{
    Q_OBJECT
public:
    // defPath: the project's DEF file. A path that is empty or names no file
    // on disk has no backups (never the "/backup" folder at the root).
    explicit QBakManager(const QString &defPath, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The folder name for the display role of a valid row; nothing else.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The DEF inside the backup of that row; empty for a row outside the list.
    QString defInBackup(int row) const;
    // The canonical folder of the DEF; empty when it has none.
    QString folder() const { return m_folder; }
    QStringList entries() const { return m_entries; }

private:
    QString m_folder;
    QString m_fileName;
    QStringList m_entries;
};

#endif // QBAKMANAGER_H
