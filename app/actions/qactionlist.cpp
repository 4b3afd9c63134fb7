/*
 * Feeds a view with the actions that belong to one scope. setScope() filters the manager's actions
 * by their stored records and keeps the matches as plain pointers; data() then reads tooltip and
 * icon when the view asks. The rows are a snapshot: an action created later shows up only after
 * the next setScope(), while forget() takes out a deleted one at once.
 */
#include "actions/qactionlist.h"

#include "actions/qactionmanager.h"
#include "appearance/qiconsetmanager.h"

#include <QAction>

QActionList::QActionList(QActionManager *manager)
    : QAbstractListModel(manager)
    , m_manager(manager)
{
}

int QActionList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_actions.size());
}

QVariant QActionList::data(const QModelIndex &index, int role) const
{
    QAction *act = action(index.isValid() ? index.row() : -1);
    if (!act)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return act->toolTip();
    case Qt::DecorationRole:
        if (index.column() == 0 && QIconsetManager::instance())
            return QIconsetManager::instance()->icon(m_manager->actionName(act));
        return QVariant();
    default:
        return QVariant();
    }
}

void QActionList::setScope(int scope)
{
    // The begin call takes the last row, not a count, so an empty list would announce rows 0 to
    // -1.
    if (!m_actions.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_actions.size()) - 1);
        m_actions.clear();
        endRemoveRows();
    }
    if (scope < 0 || scope >= QActionInfo::ScopeCount)
        return;
    QList<QAction *> listed;
    for (QAction *act : m_manager->actions()) {
        const QActionInfo *info = m_manager->info(act);
        if (info && info->inScope(scope))
            listed.append(act);
    }
    if (listed.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, int(listed.size()) - 1);
    m_actions = listed;
    endInsertRows();
}

QAction *QActionList::action(int row) const
{
    return row >= 0 && row < m_actions.size() ? m_actions.at(row) : nullptr;
}

void QActionList::forget(QAction *act)
{
    // The pointer is only compared, since the action is already being destroyed when the manager
    // calls this.
    const int row = int(m_actions.indexOf(act));
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_actions.removeAt(row);
    endRemoveRows();
}
