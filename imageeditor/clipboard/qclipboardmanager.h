#ifndef QCLIPBOARDMANAGER_H
#define QCLIPBOARDMANAGER_H

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>

// One named copy of what the system clipboard held.
struct QClipboardItem
{
    QString name;
    // A QString for text, otherwise the clipboard's image data (invalid when
    // the clipboard held neither).
    QVariant data;
};

// The clipboard container's list: named copies of the system clipboard's
// content, in the order they were stored, kept for the program's run only.
class QClipboardManager : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The item's name for the display role; invalid for anything else.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Stores the system clipboard's text, or else its image data, under `name`.
    void add(const QString &name);
    // Nothing for a row that does not exist.
    void remove(uint row);
    // Puts a stored item back on the system clipboard: its text, or its image
    // (a null image when the item holds none). Nothing for a missing row.
    void copyToClipboard(uint row);

    const QClipboardItem &item(int row) const { return m_items.at(row); }

private:
    QList<QClipboardItem> m_items;
};

#endif // QCLIPBOARDMANAGER_H
