#ifndef QREMAPMODEL_H
#define QREMAPMODEL_H

#include "core/qsubitem.h"

#include <QAbstractTableModel>
#include <QList>

// The palette remaps of an archive: each row sends the palette with a source
// group and index to the palette with a destination group and index when a
// sprite is shown remapped. Columns: source group, source index, destination
// group, destination index.
class QRemapModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        quint32 srcGroup = 1;
        quint32 srcIndex = 1;
        quint32 dstGroup = 1;
        quint32 dstIndex = 1;
    };

    explicit QRemapModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QList<Row> &rows() const { return m_rows; }

    // New rows read 1, 1 -> 1, 1.
    void addRemap();
    // A row past the end is refused.
    void insertRemap(uint row);
    void removeRemap(int row);
    // Silent; a row that does not exist is ignored.
    void setRemap(uint row, QSubItem source, QSubItem destination);
    void clear();
    // The destination of the first row with that source; false when none.
    bool remap(QSubItem source, QSubItem &destination) const;

private:
    QList<Row> m_rows;
};

#endif // QREMAPMODEL_H
