#ifndef QCOMMANDSLIST_H
#define QCOMMANDSLIST_H

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class QCommands;

// The commands to show on an exported page: one row per command of a
// command file, each with a tick box and a name for the page. Filled once;
// edits change the rows only, never the command file.
class QCommandsList : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct CommandRow
    {
        bool include = true;
        QString name;
        QString command;
    };

    // commands: read once; null gives no rows.
    QCommandsList(QObject *parent, const QCommands *commands);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Column 0 takes a new name; either column its tick (Qt::CheckStateRole).
    // False for the notation column's text and for other roles.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QList<CommandRow> &rows() const { return m_rows; }

private:
    QList<CommandRow> m_rows;
};

#endif // QCOMMANDSLIST_H
