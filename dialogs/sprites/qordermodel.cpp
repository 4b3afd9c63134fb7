#include "sprites/qordermodel.h"

#include "sprites/qsprites.h"

#include <QCoreApplication>

QOrderModel::QOrderModel(QObject *parent, QSprites *sprites, QList<uint> positions)
    : QAbstractTableModel(parent)
    , m_sprites(sprites)
    , m_positions(std::move(positions))
{
}

int QOrderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_positions.size());
}

int QOrderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant QOrderModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_positions.size())
        return QVariant();
    const uint position = m_positions.at(index.row());
    if (index.column() == 0)
        return position;
    const QSprite *s = m_sprites ? m_sprites->at(position) : nullptr;
    if (!s)
        return QVariant();
    return index.column() == 1 ? s->itemGroup() : s->itemIndex();
}

QVariant QOrderModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return QStringLiteral("#");
    case 1: return QCoreApplication::translate("QAbstractTableModel", "Group");
    case 2: return QCoreApplication::translate("QAbstractTableModel", "Index");
    default: return QVariant();
    }
}
