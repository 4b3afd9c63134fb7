/*
 * Keeps the layer stack as a list model for the layer view. Each listed layer carries one
 * reference, taken by insert() and given back by remove(), clear() or the destructor. List changes
 * are bracketed by the model's begin and end calls, and a command is pushed only after the change
 * is made, which is why its first redo has to do nothing.
 */
#include "document/qimagelayers.h"

#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "document/rasterlayeradd.h"
#include "document/rasterlayerdel.h"
#include "document/rasterlayerinsert.h"
#include "document/rasterlayermove.h"

#include <utility>

QImageLayers::QImageLayers(QImageCanvas *canvas) : m_canvas(canvas) {}

QImageLayers::~QImageLayers()
{
    for (QImageLayer *layer : std::as_const(m_list))
        layer->release();
}

int QImageLayers::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.size();
}

QVariant QImageLayers::data(const QModelIndex &index, int role) const
{
    const QImageLayer *l = index.isValid() ? layer(index.row()) : nullptr;
    if (!l)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return l->name();
    if (role == Qt::CheckStateRole)
        return int(l->isVisible() ? Qt::Checked : Qt::Unchecked);
    return QVariant();
}

bool QImageLayers::setData(const QModelIndex &index, const QVariant &value, int role)
{
    QImageLayer *l = index.isValid() ? layer(index.row()) : nullptr;
    if (!l)
        return false;
    if (role == Qt::EditRole) {
        l->setName(value.toString(), true);
        emit dataChanged(index, index);
        return true;
    }
    if (role == Qt::CheckStateRole) {
        const bool visible = value.toInt() == Qt::Checked;
        const bool was = l->isVisible();
        l->setVisible(visible);
        // setVisible() has already emitted the canvas's layerChanged(); the model's own signals go
        // out only for a real change.
        if (was != visible) {
            emit dataChanged(index, index);
            emit changed();
        }
        return true;
    }
    return false;
}

Qt::ItemFlags QImageLayers::flags(const QModelIndex &index) const
{
    // Rows are dropped between others, never onto one.
    if (!index.isValid())
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsUserCheckable |
           Qt::ItemIsDragEnabled;
}

Qt::DropActions QImageLayers::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool QImageLayers::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                            const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || sourceRow < 0 ||
        sourceRow >= m_list.size() || destinationChild < 0 || destinationChild > m_list.size())
        return false;
    // The destination names the row the layer goes before, counted while the
    // layer is still in its old place.
    const int to = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
    // With layers A, B and C, dropping A before row 2 gives 2 - 1 = 1 and the order B, A, C.
    // Dropping it before row 1 gives 0, its own row, which succeeds without recording anything.
    if (to != sourceRow)
        move(sourceRow, to, true);
    return true;
}

QImageLayer *QImageLayers::layer(int row) const
{
    return row >= 0 && row < m_list.size() ? m_list.at(row) : nullptr;
}

int QImageLayers::rowOf(const QImageLayer *layer) const
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i) == layer)
            return i;
    }
    return -1;
}

void QImageLayers::add(QImageLayer *layer, bool record)
{
    // Inserted unrecorded, so that one add command reaches the stack rather than an insert command
    // as well.
    insert(layer, 0, false);
    if (record)
        m_canvas->undoStack()->push(new RasterLayerAdd(m_canvas, layer));
}

void QImageLayers::insert(QImageLayer *layer, int row, bool record)
{
    if (!layer)
        return;
    row = qBound(0, row, int(m_list.size()));
    layer->retain();
    beginInsertRows(QModelIndex(), row, row);
    m_list.insert(row, layer);
    endInsertRows();
    if (record)
        m_canvas->undoStack()->push(new RasterLayerInsert(m_canvas, layer, row));
    emit changed();
}

void QImageLayers::remove(int row, bool record)
{
    if (row < 0 || row >= m_list.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    QImageLayer *layer = m_list.takeAt(row);
    endRemoveRows();
    // Pushed before the release below: the command takes its own reference, without which the
    // layer could be deleted here and undo would have nothing to restore.
    if (record)
        m_canvas->undoStack()->push(new RasterLayerDel(m_canvas, layer, row));
    layer->release();
    emit changed();
}

void QImageLayers::remove(QImageLayer *layer, bool record)
{
    // A layer that is not in the list gives row -1, which the other overload ignores.
    remove(rowOf(layer), record);
}

// Here `to` is the final row, while beginMoveRows() wants the row to land before, counted with the
// layer still in place: moving 0 to 2 announces 3.
void QImageLayers::move(int from, int to, bool record)
{
    if (from < 0 || from >= m_list.size())
        return;
    to = qBound(0, to, int(m_list.size()) - 1);
    if (from == to)
        return;
    // A move rather than a removal and an insertion: the list view's
    // selection follows the row, so the current layer never drops out.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    m_list.move(from, to);
    endMoveRows();
    if (record)
        m_canvas->undoStack()->push(new RasterLayerMove(m_canvas, m_list.at(to), from, to));
    emit changed();
}

void QImageLayers::clear()
{
    if (m_list.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_list.size() - 1);
    // The copy keeps the layers reachable for the release at the end, after the view has seen them
    // go.
    const QList<QImageLayer *> layers = m_list;
    m_list.clear();
    endRemoveRows();
    // The commands refer to layers and rows of the old list, so clearing cannot be undone.
    m_canvas->undoStack()->clear();
    // The canvas does not own its current layer, so the pointer is reset before the release can
    // delete it.
    if (m_canvas->currentLayer() && layers.contains(m_canvas->currentLayer()))
        m_canvas->setCurrentLayer(nullptr);
    for (QImageLayer *layer : layers)
        layer->release();
    emit changed();
}
