#ifndef QMESSAGES_H
#define QMESSAGES_H

#include "core/qmessage.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>

class QMessageList;

// The messages of one project part (or of the script output), in the order
// they were added. Registered in its project's combined list, which it keeps
// up to date after each change, or once at the end of a refill batch.
class QMessages : public QAbstractListModel
{
    Q_OBJECT
public:
    // Registers in owner's list without refreshing it; a null owner leaves
    // the list outside every project.
    explicit QMessages(QProjectFileType fileType, QMessageList *owner = nullptr);
    // Leaves the owner's list without refreshing it.
    ~QMessages() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QMessageList *owner() const { return m_owner; }
    QProjectFileType fileType() const { return m_fileType; }
    // Which state file this is; 0 for the other parts.
    uint fileIndex() const { return m_fileIndex; }
    void setFileIndex(uint index) { m_fileIndex = index; }
    bool isRefilling() const { return m_refilling; }

    // The number of messages of kind 0, 1 or 2; kind 3 gives all of them,
    // any other kind 0.
    uint count(uint kind) const;
    // A copy of the message at row; an empty message for a row the list
    // does not hold.
    QMessage at(int row) const;

    // Appends a message of this list's file type. A kind other than error,
    // warning or information is not added.
    void add(QMessageType kind, const QString &text, int position = -1, int line = 0);
    void clear();
    // Brackets a check that refills the list, so that the owner is
    // refreshed once, at the end, instead of after every message.
    void beginRefill();
    void endRefill();

    // The decoration of a message of that kind in every message view.
    static QIcon icon(int kind);

private:
    friend class QMessageList;

    void refreshOwner();

    QMessageList *m_owner;
    const QProjectFileType m_fileType;
    uint m_fileIndex = 0;
    uint m_counts[3] = {0, 0, 0};
    QList<QMessage> m_items;
    bool m_refilling = false;
};

// The program's one list of script output (file type 6, in no project): what
// scripts print, shown by the Issues window beside the project's messages.
QMessages &scriptMessages();

#endif // QMESSAGES_H
