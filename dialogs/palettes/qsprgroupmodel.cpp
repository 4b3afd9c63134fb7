/*
 * Collects the group numbers once, in the constructor, and serves them as list rows.
 */
#include "palettes/qsprgroupmodel.h"

#include "sprites/qsprites.h"

QSprGroupModel::QSprGroupModel(QObject *parent, const QSprites *sprites)
    : QAbstractListModel(parent)
{
    if (!sprites)
        return;
    // Each group is kept at its first occurrence: sprites of groups 5, 0, 5 give the rows 5, 0.
    for (uint i = 0; i < sprites->count(); ++i) {
        const int group = int(sprites->at(i)->itemGroup());
        if (!m_groups.contains(group))
            m_groups.append(group);
    }
}

int QSprGroupModel::rowCount(const QModelIndex &) const
{
    return int(m_groups.size());
}

QVariant QSprGroupModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_groups.size())
        return QVariant();
    return QStringLiteral("%1").arg(m_groups.at(index.row()));
}
