/*
 * Empties list, tree and table widgets for Lua and searches their items. While
 * QLuaItemDelivery::running() holds, clearing first detaches the items from the view, gathers them
 * as QLuaDoomedItem records and passes the batch to luaDeleteItems; at other times Qt's own clear
 * does the work. The searches build a QFindItemsMatch from text and flags, let matchRows collect
 * model indexes, and turn these into item pointers once the walk is over. luaMatchFlags vets the
 * flags a script gives before they reach a search.
 */
#include "qtwidgets/qluaitemviews.h"

#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

void luaClearItems(QListWidget &view, lua_State *L)
{
    if (!QLuaItemDelivery::running()) {
        view.clear();
        return;
    }
    std::vector<QLuaDoomedItem> doomed;
    // Taking the last row leaves the numbers of the others unchanged: a list of three gives up
    // rows 2, 1 and 0, then count() is 0.
    while (view.count() > 0)
        doomed.push_back(luaDoomedItem(view.takeItem(view.count() - 1)));
    luaDeleteItems(L, std::move(doomed));
}

void luaClearItems(QTreeWidget &view, lua_State *L)
{
    if (!QLuaItemDelivery::running()) {
        view.clear();
        return;
    }
    std::vector<QLuaDoomedItem> doomed;
    // Takes the top-level items off in one step; their descendants stay attached beneath them, so
    // the batch holds one record per top-level item.
    for (QTreeWidgetItem *item : view.invisibleRootItem()->takeChildren())
        doomed.push_back(luaDoomedItem(item));
    luaDeleteItems(L, std::move(doomed));
}

void luaClearItems(QTableWidget &view, lua_State *L, bool contentsOnly)
{
    if (!QLuaItemDelivery::running()) {
        if (contentsOnly)
            view.clearContents();
        else
            view.clear();
        return;
    }
    std::vector<QLuaDoomedItem> doomed;
    const auto drop = [&doomed](QTableWidgetItem *item) {
        if (item)
            doomed.push_back(luaDoomedItem(item));
    };
    // Taking an item leaves its cell empty but keeps the table's size, so these bounds hold
    // throughout. An empty cell gives null, which drop skips.
    for (int r = 0, rows = view.rowCount(); r < rows; ++r)
        for (int c = 0, columns = view.columnCount(); c < columns; ++c)
            drop(view.takeItem(r, c));
    if (!contentsOnly) {
        view.clearSelection();
        for (int r = 0, rows = view.rowCount(); r < rows; ++r)
            drop(view.takeVerticalHeaderItem(r));
        for (int c = 0, columns = view.columnCount(); c < columns; ++c)
            drop(view.takeHorizontalHeaderItem(c));
    }
    luaDeleteItems(L, std::move(doomed));
}

// Overlapping ranges are harmless: a cell emptied by the row pass gives null in the column pass or
// the single-cell step, so no item is doomed twice.
void luaTakeTableItemsAside(QTableWidget &table, lua_State *L, int firstRow, int lastRow, int firstColumn,
                            int lastColumn, int cellRow, int cellColumn)
{
    if (!QLuaItemDelivery::running())
        return;
    std::vector<QLuaDoomedItem> doomed;
    const auto drop = [&doomed](QTableWidgetItem *item) {
        if (item)
            doomed.push_back(luaDoomedItem(item));
    };
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    // Clamped to the table at both ends: with five rows, a range of -1 to 1 takes rows 0 and 1,
    // and a lastRow below firstRow takes none.
    for (int r = qMax(0, firstRow); r <= lastRow && r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            drop(table.takeItem(r, c));
        drop(table.takeVerticalHeaderItem(r));
    }
    for (int c = qMax(0, firstColumn); c <= lastColumn && c < columns; ++c) {
        for (int r = 0; r < rows; ++r)
            drop(table.takeItem(r, c));
        drop(table.takeHorizontalHeaderItem(c));
    }
    if (cellRow >= 0 && cellColumn >= 0)
        drop(table.takeItem(cellRow, cellColumn));
    luaDeleteItems(L, std::move(doomed));
}

namespace luaview {

int luaMatchFlags(double flags)
{
    const int bits = int(luaFlagBits(flags, QLuaFlagBits::matchFlags, "match flags"));
    // Accepted types are 0 to 5 and 8. Flags of 24 leave 8 (Qt::MatchFixedString) under the mask
    // and pass; a remainder of 6, 7 or 9 to 15 throws.
    const int type = bits & int(Qt::MatchTypeMask);
    if (type > int(Qt::MatchWildcard) && type != int(Qt::MatchFixedString))
        throw QLuaArgumentError(QStringLiteral("bad argument: match flags %1 has a match type Qt has not (%2)")
                                    .arg(QString::number(flags, 'g', 14))
                                    .arg(type));
    return bits;
}

namespace {

// Qt's QAbstractItemModel::match over column of parent's rows, as findItems
// calls it: every hit, from the first row (so Qt::MatchWrap adds nothing),
// the rows counted once at the start; with recursive, each item's children
// (under its first column's item) right after it.
void matchRows(QFindItemsMatch &match, const QAbstractItemModel &model, const QModelIndex &parent, int column,
               bool recursive, QModelIndexList &found)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, column, parent);
        if (!index.isValid())
            continue;
        if (match.matches(model.data(index, Qt::DisplayRole)))
            found.append(index);
        if (recursive) {
            // Children hang under column 0 even when another column is searched, so the descent
            // goes through that sibling.
            const QModelIndex first = column != 0 ? index.sibling(row, 0) : index;
            if (model.hasChildren(first))
                matchRows(match, model, first, column, recursive, found);
        }
    }
}

// QTreeWidget keeps its index-to-item look-up protected.
struct TreeItems : QTreeWidget
{
    static QTreeWidgetItem *at(const QTreeWidget &tree, const QModelIndex &index)
    {
        // Naming the member through TreeItems satisfies the protected access check, yet the
        // pointer's type belongs to QTreeWidget, so it applies to a plain tree without a cast.
        return (tree.*(&TreeItems::itemFromIndex))(index);
    }
};

} // namespace

QList<QListWidgetItem *> foundItems(lua_State *L, const QListWidget &v, const QString &text, int flags)
{
    QFindItemsMatch match(L, text, flags);
    QModelIndexList found;
    matchRows(match, *v.model(), QModelIndex(), 0, false, found);
    QList<QListWidgetItem *> items;
    for (const QModelIndex &index : std::as_const(found))
        items.append(v.item(index.row()));
    return items;
}

QList<QTableWidgetItem *> foundItems(lua_State *L, const QTableWidget &v, const QString &text, int flags)
{
    QFindItemsMatch match(L, text, flags);
    QModelIndexList found;
    const QAbstractItemModel &model = *v.model();
    // Column by column: if all cells of a 2 by 2 table match, the order is (0,0), (1,0), (0,1),
    // (1,1).
    const int columns = model.columnCount();
    for (int column = 0; column < columns; ++column)
        matchRows(match, model, QModelIndex(), column, false, found);
    QList<QTableWidgetItem *> items;
    for (const QModelIndex &index : std::as_const(found))
        items.append(v.item(index.row(), index.column()));
    return items;
}

QList<QTreeWidgetItem *> foundItems(lua_State *L, const QTreeWidget &v, const QString &text, int flags, int column)
{
    QFindItemsMatch match(L, text, flags);
    QModelIndexList found;
    // Qt compares nothing in a column the tree does not have.
    if (column >= 0 && column < v.columnCount())
        matchRows(match, *v.model(), QModelIndex(), column, flags & int(Qt::MatchRecursive), found);
    // A row number alone is ambiguous among nested items, so the whole index is looked up.
    QList<QTreeWidgetItem *> items;
    for (const QModelIndex &index : std::as_const(found))
        items.append(TreeItems::at(v, index));
    return items;
}

} // namespace luaview
