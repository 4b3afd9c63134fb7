/*
 * Holds the stored copies as a flat list model and moves content between it and the system
 * clipboard. Changes to the list are wrapped in the model's begin and end calls, which keep
 * attached views in step.
 */
#include "clipboard/qclipboardmanager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

int QClipboardManager::rowCount(const QModelIndex &parent) const
{
    // A valid parent is an item, and items in a flat list have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant QClipboardManager::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.column() < 0 ||
        index.row() >= m_items.size())
        return QVariant();
    return m_items.at(index.row()).name;
}

void QClipboardManager::add(const QString &name)
{
    QClipboardItem item;
    item.name = name;
    if (const QMimeData *mime = QGuiApplication::clipboard()->mimeData()) {
        // Text wins when the clipboard offers both text and an image; the image is then not kept.
        if (mime->hasText())
            item.data = mime->text();
        else
            item.data = mime->imageData();
    }
    // The new row's index is the old size: with three items stored, the fourth becomes row 3.
    const int row = int(m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_items.append(item);
    endInsertRows();
}

void QClipboardManager::remove(uint row)
{
    if (row >= uint(m_items.size()))
        return;
    beginRemoveRows(QModelIndex(), int(row), int(row));
    m_items.removeAt(int(row));
    endRemoveRows();
}

void QClipboardManager::copyToClipboard(uint row)
{
    if (row >= uint(m_items.size()))
        return;
    const QVariant &data = m_items.at(int(row)).data;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (data.typeId() == QMetaType::QString)
        clipboard->setText(data.toString());
    else
        clipboard->setImage(data.value<QImage>());
}
