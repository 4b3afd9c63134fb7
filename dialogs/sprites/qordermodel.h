#ifndef QORDERMODEL_H
#define QORDERMODEL_H

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class QSprites;

// A read-only table of sprites by list position: "#", "Group", "Index".
class QOrderModel : public QAbstractTableModel
{
public:
    QOrderModel(QObject *parent, QSprites *sprites, QList<uint> positions);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // A position past the archive's end shows its number and empty cells.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<uint> &positions() const { return m_positions; }

private:
    QPointer<QSprites> m_sprites;
    QList<uint> m_positions;
};

#endif // QORDERMODEL_H
