/*
 * Keeps an editable table of palette remaps and answers lookups from it. Views read and write
 * single numbers through data() and setData(), which share cell() to map a column to its field,
 * while setRemap() fills a whole row. Row order matters, since remap() searches from the top.
 * Inserting and removing rows happens between the begin and end calls that Qt's model contract
 * requires.
 */
#include "sprites/qremapmodel.h"

QRemapModel::QRemapModel(QObject *parent) : QAbstractTableModel(parent) {}

int QRemapModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QRemapModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

namespace {
// Returns a reference so that one mapping serves both reading and writing. Any column other than 0
// to 2 lands on dstIndex, so callers check the range first.
quint32 &cell(QRemapModel::Row &row, int column)
{
    switch (column) {
    case 0:
        return row.srcGroup;
    case 1:
        return row.srcIndex;
    case 2:
        return row.dstGroup;
    default:
        return row.dstIndex;
    }
}
} // namespace

QVariant QRemapModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() < 0 || index.column() > 3)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // A copy, because cell() takes a non-const row and this method is const.
    Row row = m_rows.at(index.row());
    return QVariant(uint(cell(row, index.column())));
}

bool QRemapModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size() || index.column() < 0
        || index.column() > 3)
        return false;
    // toInt() gives 0 for text that isn't a number, and -1 is stored as 4294967295.
    cell(m_rows[index.row()], index.column()) = quint32(value.toInt());
    emit dataChanged(index, index);
    return true;
}

QVariant QRemapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(orientation)
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Src Grp");
    case 1:
        return tr("Src Num");
    case 2:
        return tr("Dst Grp");
    case 3:
        return tr("Dst Num");
    default:
        return QVariant();
    }
}

Qt::ItemFlags QRemapModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void QRemapModel::addRemap()
{
    insertRemap(uint(m_rows.size()));
}

void QRemapModel::insertRemap(uint row)
{
    // A row equal to the size is allowed and appends, which is what addRemap() relies on.
    if (row > uint(m_rows.size()))
        return;
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_rows.insert(int(row), Row());
    endInsertRows();
}

void QRemapModel::removeRemap(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit dataChanged(QModelIndex(), QModelIndex());
}

void QRemapModel::setRemap(uint row, QSubItem source, QSubItem destination)
{
    if (row >= uint(m_rows.size()))
        return;
    Row &r = m_rows[int(row)];
    r.srcGroup = source.group;
    r.srcIndex = source.index;
    r.dstGroup = destination.group;
    r.dstIndex = destination.index;
}

void QRemapModel::clear()
{
    // Without this, an empty table would announce the removal of rows 0 to -1, which isn't a valid
    // range.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
    emit dataChanged(QModelIndex(), QModelIndex());
}

bool QRemapModel::remap(QSubItem source, QSubItem &destination) const
{
    // The lookup is a single step: with 1,1 -> 1,2 and 1,2 -> 1,3, source 1,1 gives 1,2. When no
    // row matches, destination keeps the caller's value.
    for (const Row &row : m_rows) {
        if (row.srcGroup == source.group && row.srcIndex == source.index) {
            destination = QSubItem(row.dstGroup, row.dstIndex);
            return true;
        }
    }
    return false;
}
