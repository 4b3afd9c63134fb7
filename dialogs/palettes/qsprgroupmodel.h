#ifndef QSPRGROUPMODEL_H
#define QSPRGROUPMODEL_H

#include <QAbstractListModel>
#include <QList>

class QSprites;

// The distinct sprite groups of an archive, in the order each first occurs;
// made once, not kept up to date.
class QSprGroupModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Null sprites give an empty list.
    QSprGroupModel(QObject *parent, const QSprites *sprites);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const QList<int> &groups() const { return m_groups; }

private:
    QList<int> m_groups;
};

#endif // QSPRGROUPMODEL_H
