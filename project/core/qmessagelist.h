#ifndef QMESSAGELIST_H
#define QMESSAGELIST_H

#include "core/qmessage.h"

#include <QAbstractListModel>
#include <QList>

class QMessages;

// The messages of one project: the lists of its parts joined in the order
// they registered, one row per message, with the error and warning counts the
// status bar shows. Rebuilt whole on every refresh.
class QMessageList : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit QMessageList(QObject *parent = nullptr);
    // The part lists belong to their parts; they are only forgotten.
    ~QMessageList() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Recounts the parts, tells the views that every row was replaced and
    // emits updated().
    void refresh();

    // The message at row of the joined list and, in fileIndex, the file index
    // of the part list that holds it. A row that no part list holds gives an
    // empty message and leaves fileIndex alone.
    QMessage at(int row, uint &fileIndex) const;
    QMessage at(int row) const;

    // As of the last refresh.
    uint errorCount() const { return m_errorCount; }
    uint warningCount() const { return m_warningCount; }
    uint total() const { return m_total; }

    QList<QMessages *> parts() const { return m_parts; }

    // The one-line text of a row: the part and the place, then the message.
    static QString rowText(const QMessage &message, uint fileIndex);

signals:
    void updated();

private:
    friend class QMessages;

    bool find(int row, QMessage &message, uint &fileIndex) const;

    QList<QMessages *> m_parts;
    uint m_errorCount = 0;
    uint m_warningCount = 0;
    uint m_total = 0;
};

#endif // QMESSAGELIST_H
