#ifndef QACTIONLIST_H
#define QACTIONLIST_H

#include <QAbstractListModel>
#include <QList>

class QAction;
class QActionManager;

// The actions of one scope, for the "Action list" dock.
class QActionList : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit QActionList(QActionManager *manager);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Lists the actions that carry this scope flag, in creation order; a
    // scope of 9 or more lists nothing.
    void setScope(int scope);
    // The action of a row; null outside the rows.
    QAction *action(int row) const;
    // Drops a deleted action.
    void forget(QAction *action);

private:
    QActionManager *m_manager;
    QList<QAction *> m_actions;
};

#endif // QACTIONLIST_H
