/*
 * Holds a private copy of a command list as an editable two-column table. The constructor copies
 * names and notations, the view changes names and ticks through setData, and the export reads the
 * result through rows().
 */
#include "htmlexport/qcommandslist.h"

#include "enginetext/qcommands.h"

#include <QCoreApplication>

QCommandsList::QCommandsList(QObject *parent, const QCommands *commands)
    : QAbstractTableModel(parent)
{
    if (!commands)
        return;
    for (uint i = 0; i < commands->count(); ++i) {
        const QCommand *command = commands->at(i);
        // Null entries are skipped, so a row number can be lower than the command's index in the
        // source. Each row starts ticked.
        if (command)
            m_rows.append({true, command->name(false), command->command()});
    }
}

int QCommandsList::rowCount(const QModelIndex &) const
{
    return int(m_rows.size());
}

int QCommandsList::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant QCommandsList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const CommandRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // Editing starts from the same text that is shown, so opening the editor does not clear the
    // name.
    case Qt::EditRole:
        if (index.column() == 0)
            return row.name;
        if (index.column() == 1)
            return row.command;
        return QVariant();
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return row.include ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool QCommandsList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    CommandRow &row = m_rows[index.row()];
    if (role == Qt::EditRole) {
        if (index.column() != 0)
            return false;
        row.name = value.toString();
    } else if (role == Qt::CheckStateRole) {
        // Only a full tick includes the row; any other state leaves it out.
        row.include = value.toInt() == Qt::Checked;
    } else {
        return false;
    }
    // Tells attached views to redraw the cell; reached only after a change was accepted.
    emit dataChanged(index, index);
    return true;
}

QVariant QCommandsList::headerData(int section, Qt::Orientation, int role) const
{
    // Orientation is not looked at, so a visible vertical header would show these captions on its
    // first two rows.
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QCoreApplication::translate("QAbstractTableModel", "Name");
    if (section == 1)
        return QCoreApplication::translate("QAbstractTableModel", "Command");
    return QVariant();
}

Qt::ItemFlags QCommandsList::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
}
