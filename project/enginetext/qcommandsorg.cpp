/*
 * Presents the commands to item views as a flat list and passes the organizer's edits on to the
 * owning QCommands. The edit slots change no row themselves; rows change through takeRow,
 * insertRow and rowChanged, which the owner can reach as a friend.
 */
#include "enginetext/qcommandsorg.h"

#include "enginetext/qcommand.h"
#include "enginetext/qcommands.h"

QCommandsOrg::QCommandsOrg(QCommands *owner)
    : QOrganizableObject(nullptr)
    , m_owner(owner)
{
}

QCommandsOrg::~QCommandsOrg() = default;

int QCommandsOrg::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : int(commands.size());
}

QVariant QCommandsOrg::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() < 0
        || index.row() >= commands.size() || role != Qt::DisplayRole)
        return QVariant();
    return commands.at(index.row())->name(false);
}

void QCommandsOrg::beginMacro()
{
    m_owner->beginEdit();
}

void QCommandsOrg::endMacro()
{
    m_owner->endEdit();
}

void QCommandsOrg::remove(uint position)
{
    m_owner->remove(position);
}

void QCommandsOrg::move(uint from, uint to)
{
    m_owner->move(from, to);
}

void QCommandsOrg::autoOrganize()
{
    m_owner->autoOrganize();
}

void QCommandsOrg::takeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    // The list and the set must hold the same pointers; the command itself is not deleted here.
    listed.remove(commands.takeAt(row));
    endRemoveRows();
}

void QCommandsOrg::insertRow(int row, QCommand *command)
{
    beginInsertRows(QModelIndex(), row, row);
    commands.insert(row, command);
    listed.insert(command);
    endInsertRows();
}

void QCommandsOrg::rowChanged(int row)
{
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {Qt::DisplayRole});
}
