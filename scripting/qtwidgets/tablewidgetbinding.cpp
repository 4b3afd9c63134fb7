/*
 * Exposes QTableWidget, its items and its selection ranges to Lua. Calls that resize a table
 * charge its memory to the script's state, and column changes are also held to a time bound. Calls
 * that change items announce it through QLuaItemChange, and those that would make Qt delete items
 * generally take them aside first. Ownership moves with the item: one given to a table is first
 * checked to have no other owner and is then handed over, while one taken out goes back to Lua.
 */
#include "qtwidgets/qtwidgetbinding.h"

#include "qtwidgets/qluaitemmembers.h"
#include "qtwidgets/qluaitemviews.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluacoordinate.h"
#include "values/qluamemory.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QPointer>
#include <QTableWidget>

#include <limits>
#include <memory>

namespace {

// The signatures have a namespace of their own: the list, tree and table
// units use the same names and may share a unity batch.
namespace tablesignals {
const char cellActivatedSignature[] = "cellActivated(int,int)";
const char cellChangedSignature[] = "cellChanged(int,int)";
const char cellClickedSignature[] = "cellClicked(int,int)";
const char cellDoubleClickedSignature[] = "cellDoubleClicked(int,int)";
const char cellEnteredSignature[] = "cellEntered(int,int)";
const char cellPressedSignature[] = "cellPressed(int,int)";
const char currentCellChangedSignature[] = "currentCellChanged(int,int,int,int)";
const char currentItemChangedSignature[] = "currentItemChanged(QTableWidgetItem*,QTableWidgetItem*)";
const char itemActivatedSignature[] = "itemActivated(QTableWidgetItem*)";
const char itemChangedSignature[] = "itemChanged(QTableWidgetItem*)";
const char itemClickedSignature[] = "itemClicked(QTableWidgetItem*)";
const char itemDoubleClickedSignature[] = "itemDoubleClicked(QTableWidgetItem*)";
const char itemEnteredSignature[] = "itemEntered(QTableWidgetItem*)";
const char itemPressedSignature[] = "itemPressed(QTableWidgetItem*)";
const char itemSelectionChangedSignature[] = "itemSelectionChanged()";
} // namespace tablesignals

// Passed by name as a template argument to luaInitItemTable and luaItemOverridables, so its
// signature has to stay a plain function returning the map.
QLuaPropertyMap &tableItemMap()
{
    static QLuaPropertyMap map;
    return map;
}

// Holds the row and column counts, sorting and the signals. The header labels are left out because
// applyTableSteps sets them itself, after the counts.
QLuaPropertyMap &tableWidgetMap()
{
    static QLuaPropertyMap map;
    return map;
}

// Null while the item is in no table; row and column are then -1.
QTableWidget *itemTable(const QTableWidgetItem &i) { return i.tableWidget(); }
int cellRow(const QTableWidgetItem &i) { return i.row(); }
int cellColumn(const QTableWidgetItem &i) { return i.column(); }

// TableWidget
bool keyIs(const QString &key, std::initializer_list<const char *> names)
{
    // Letter case is ignored, so "VHEADER" matches "vHeader".
    for (const char *name : names)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first labels of a header, each held to the bound of item texts. Qt
// gives labels only to the rows or columns the table has and keeps the
// labels past them; the header's texts are charged to the script's state
// first.
void setTableHeaderLabels(QTableWidget &t, const QStringList &labels, Qt::Orientation orientation, lua_State *L)
{
    // Checks come first, then the charge, then the change: a label that is refused leaves the
    // header as it was.
    luaCheckItemTexts(L, "TableWidget", "header label", labels);
    const bool horizontal = orientation == Qt::Horizontal;
    const int sections = horizontal ? t.columnCount() : t.rowCount();
    qint64 replaced = 0;
    // Adds up the texts about to be overwritten, so that replacing labels is not counted as pure
    // growth. With 3 columns and 5 labels, only the items of columns 0 to 2 count here.
    for (int i = 0; i < sections && i < labels.size(); ++i)
        replaced += luaItemTextsSize(horizontal ? t.horizontalHeaderItem(i) : t.verticalHeaderItem(i));
    luaCheckViewTexts(L, t.model(), "TableWidget", "header label", luaTextsSize(labels), replaced);
    qint64 bytes = 0;
    // Works out what the whole header will hold after the call, not the increase. With 4 columns
    // and 2 labels, columns 0 and 1 count their new label, and columns 2 and 3 the text they
    // already have.
    for (int i = 0; i < sections; ++i) {
        const QTableWidgetItem *item = horizontal ? t.horizontalHeaderItem(i) : t.verticalHeaderItem(i);
        bytes += i < labels.size() ? luaTextBytes(labels.at(i)) : item ? luaTextBytes(item->text()) : 0;
    }
    // The two headers are charged under different names, so that the charge for one is kept apart
    // from the other.
    luaChargeObject(L, &t, horizontal ? "horizontalHeaderLabels" : "verticalHeaderLabels", bytes);
    if (horizontal)
        t.setHorizontalHeaderLabels(labels);
    else
        t.setVerticalHeaderLabels(labels);
}

// A script's list of header labels (what names the member for an error).
QStringList tableLabelsOf(const luabind::object &labels, const char *what)
{
    return luaItemTextsOf(labels, what, "TableWidget", "header label");
}

void applyTableSteps(QTableWidget *table, const luabind::object &values)
{
    if (luabind::type(values) != LUA_TTABLE)
        return;
    // The order matters: the table's own keys set the row and column counts, and labels only reach
    // sections that exist. For { columnCount = 2, hHeader = {"A", "B"} } the two columns have to
    // be there before the labels are set.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(table)}}, values);
    tableWidgetMap().apply(table, values);
    forEachNamedTable(values, [table](const QString &name, const luabind::object &value) {
        // "vorizontalHeader" is the key scripts have always used for the
        // horizontal labels.
        if (keyIs(name, {"vHeader", "verticalHeader"}))
            setTableHeaderLabels(*table, tableLabelsOf(value, "verticalHeader"), Qt::Vertical, value.interpreter());
        else if (keyIs(name, {"hHeader", "vorizontalHeader"}))
            setTableHeaderLabels(*table, tableLabelsOf(value, "horizontalHeader"), Qt::Horizontal, value.interpreter());
    });
}
void initTable(const luabind::argument &self)
{
    adoptQObject(self, new QTableWidget);
}
void initTableParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QTableWidget(parent));
}
// A table holds a pointer for each cell (empty or not) and a header section
// and header item slot for each row and column, all outside Lua: charged to
// the script's state before the table grows (Qt also numbers its cells in
// int).
constexpr qint64 tableSectionBytes = 64;
// Estimates the bytes for a table of this size. On a 64-bit build, 100 rows by 10 columns give
// 1000 * 8 + 110 * 64 = 15040. Negative counts are taken as 0, as they are when the table is made
// or resized.
qint64 tableBytes(lua_State *L, qint64 rows, qint64 columns)
{
    rows = qMax<qint64>(0, rows);
    columns = qMax<qint64>(0, columns);
    // The product is formed in 64 bits: two counts of at most 2^31 give at most 2^62, so the
    // comparison itself cannot overflow.
    if (rows * columns > std::numeric_limits<int>::max())
        luaRaiseError(L, "TableWidget: more than 2147483647 cells");
    return rows * columns * qint64(sizeof(void *)) + (rows + columns) * tableSectionBytes;
}
// Charges the size of the whole table, not the difference, so it is also called with the smaller
// size after a removal.
void chargeTableSize(lua_State *L, QTableWidget *t, qint64 rows, qint64 columns)
{
    luaChargeObject(L, t, tableBytes(L, rows, columns));
}
// Qt holds a table's cells in one list, row after row: a column inserted or
// removed (or many, by columnCount) moves the cells after it once for each
// row, about rows x cells pointer moves in one call the watchdog cannot
// interrupt (24000 rows of 13 columns: about a second, over ten sanitized).
// A change past this bound on rows x cells is refused before anything
// changes; at the bound it takes about a hundredth of a second, a quarter
// sanitized. A table given its columns before its rows never meets it.
constexpr qint64 tableColumnChangeBound = 100000000;
// Raises the Lua error for member when changing t's columns to columns (a
// count already charged, or t's own) would pass the bound, first putting
// back the charge for t as it is.
void requireColumnChangeFits(lua_State *L, QTableWidget &t, const char *member, qint64 columns)
{
    // Uses the larger of the old and new column counts, so that shrinking is measured by the cells
    // it starts from and growing by those it ends with.
    const qint64 rows = t.rowCount();
    const qint64 cells = rows * qMax<qint64>(t.columnCount(), columns);
    // Divides instead of multiplying rows by cells, which could overflow. For 24000 rows of 13
    // columns, 312000 cells allow 320 rows, so the change is refused; 2000 rows of 20 columns
    // allow 2500 and pass. Testing for 0 cells first avoids a division by zero and lets a table
    // without rows take its columns.
    if (cells == 0 || rows <= tableColumnChangeBound / cells)
        return;
    // Some callers have already charged the new size. The error leaves the table unchanged, so its
    // charge has to match its present size again.
    chargeTableSize(L, &t, rows, t.columnCount());
    const QByteArray message = QStringLiteral("TableWidget.%1: the table is too big to change its columns (rows %2, "
                                              "columns %3): Qt moves its cells once for each row, and rows x cells "
                                              "passes %4; give a table its columns before its rows")
                                   .arg(QLatin1String(member))
                                   .arg(rows)
                                   .arg(t.columnCount())
                                   .arg(tableColumnChangeBound)
                                   .toUtf8();
    luaRaiseError(L, message.constData());
}
// Made with its size, as Qt makes it (a header made empty and grown later
// would move its sort column).
QTableWidget *newSizedTable(lua_State *L, int rows, int columns, QWidget *parent)
{
    rows = qMax(0, rows);
    columns = qMax(0, columns);
    // Asked for before Qt allocates anything. The charge itself needs the object, so it can only
    // follow the construction.
    luaRequireMemory(L, tableBytes(L, rows, columns));
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    // Held by unique_ptr because chargeTableSize may still raise an error; release() then passes
    // the table to the caller, which adopts it at once.
    auto table = std::make_unique<QTableWidget>(rows, columns, parent);
    chargeTableSize(L, table.get(), rows, columns);
    return table.release();
}
void initTableSize(const luabind::argument &self, QLuaCoordinate rows, QLuaCoordinate columns)
{
    adoptQObject(self, newSizedTable(self.interpreter(), rows, columns, nullptr));
}
void initTableSizeParent(const luabind::argument &self, QLuaCoordinate rows, QLuaCoordinate columns,
                         QWidget *parent)
{
    adoptQObject(self, newSizedTable(self.interpreter(), rows, columns, parent));
}
void initTableTable(const luabind::argument &self, const luabind::object &values)
{
    // Adopted before the table's keys are applied, so an error in one of them does not leak the
    // widget.
    auto *table = new QTableWidget;
    adoptQObject(self, table);
    applyTableSteps(table, values);
}
luabind::object applyTableWidgetTable(const luabind::argument &self, const luabind::object &values)
{
    luabind::object value = selfObject(self);
    if (auto *table = luabind::object_cast<QTableWidget *>(value))
        applyTableSteps(table, values);
    return value;
}

// An empty cell and a cell outside the table both lead to a null item, so a script gets the same
// answer for either.
luabind::object itemAt(QTableWidget &t, int row, int column, lua_State *L)
{
    return itemObject(L, luaViewIndexIn(t, row, column) ? t.item(row, column) : nullptr);
}
// A table owns each item it is given, as a cell, a header or its prototype,
// and deletes it when it goes: an item one table owns already, in any of
// those places, is never given again (it would be deleted twice).
void requireUnowned(const QTableWidgetItem *item, const char *member)
{
    // tableWidget() alone is not enough: a prototype sits in no cell, yet its table will delete
    // it. The link's owner flag covers that case. A null item passes, as it is used to empty a
    // cell or header.
    const QLuaItemLink *link = itemLink(item);
    if (item && (item->tableWidget() || (link && !link->life()->luaOwned)))
        throw std::runtime_error(std::string(member) + ": the item already belongs to a table");
}
void setItem(QTableWidget &t, int row, int column, QTableWidgetItem *item, lua_State *L)
{
    // finish() has to be reached on each normal way out, including the early return for a cell
    // outside the table, where the item stays with Lua.
    QLuaCallGuard guard(L);
    requireUnowned(item, "setItem");
    if (!luaViewIndexIn(t, row, column)) {
        guard.finish();
        return;
    }
    // The text of the item being replaced is passed as well, so that swapping one long text for
    // another is not counted twice.
    luaCheckViewTexts(L, t.model(), "TableWidget", "setItem", luaItemTextsSize(item),
                      luaItemTextsSize(t.item(row, column)));
    const QLuaItemChange change(L, &t, "TableWidget", "setItem");
    // Qt deletes the item it replaces.
    luaTakeTableItemsAside(t, L, 0, -1, 0, -1, row, column);
    // Qt's setItem reports nothing, so the item's table is asked afterwards; only an item this
    // table really took is handed over.
    t.setItem(row, column, item);
    if (item && item->tableWidget() == &t)
        handOverItem(item);
    guard.finish();
}
int columnOf(QTableWidget &t, QTableWidgetItem *item) { return t.column(item); }
void setCurrentItemCommand(QTableWidget &t, QTableWidgetItem *item, int command)
{
    // The command is a set of flag bits, not a single enum value: ClearAndSelect, for example, is
    // Clear (1) plus Select (2), which is 3.
    t.setCurrentItem(item, QItemSelectionModel::SelectionFlags(command));
}
void setCurrentCellOf(QTableWidget &t, int row, int column) { t.setCurrentCell(row, column); }
void setCurrentCellCommand(QTableWidget &t, int row, int column, int command)
{
    t.setCurrentCell(row, column, QItemSelectionModel::SelectionFlags(command));
}
QWidget *cellWidgetOf(QTableWidget &t, int row, int column) { return t.cellWidget(row, column); }
// The table deletes the widget a cell had later; so it does a cell's widget
// when its row or column goes.
void setCellWidgetOf(QTableWidget &t, int row, int column, QWidget *widget)
{
    // For a cell outside the table nothing happens, and the widget keeps the owner it had.
    if (!luaViewIndexIn(t, row, column))
        return;
    // Setting a cell's own widget again has to stop here: the next step would announce the
    // deletion of the very widget that is to stay.
    if (widget && widget == t.cellWidget(row, column))
        return;
    // The old widget is announced before Qt disposes of it, and as a later deletion, because Qt
    // does not destroy it within the call.
    luaAdmitQtDeletion("TableWidget.setCellWidget", &t, t.cellWidget(row, column), QLuaQtDeletes::Later);
    // The new parent is the viewport and not the table, since Qt places cell widgets inside the
    // viewport.
    luaAdmitHandOver(t.viewport(), widget);
    luaDeleteLaterThroughDoor(widget);
    t.setCellWidget(row, column, widget);
}
void removeCellWidgetOf(QTableWidget &t, int row, int column)
{
    luaAdmitQtDeletion("TableWidget.removeCellWidget", &t, t.cellWidget(row, column), QLuaQtDeletes::Later);
    t.removeCellWidget(row, column);
}
luabind::object selectedRangesOf(QTableWidget &t, lua_State *L)
{
    // A Lua list counted from 1; with nothing selected it is an empty table, not nil.
    luabind::object table = luabind::newtable(L);
    int index = 1;
    for (const QTableWidgetSelectionRange &range : t.selectedRanges())
        table[index++] = range;
    return table;
}
void setRangeSelectedOf(QTableWidget &t, const QTableWidgetSelectionRange &range, bool select)
{
    t.setRangeSelected(range, select);
}
luabind::object horizontalHeaderItemOf(QTableWidget &t, int column, lua_State *L)
{
    return itemObject(L, t.horizontalHeaderItem(column));
}
luabind::object verticalHeaderItemOf(QTableWidget &t, int row, lua_State *L)
{
    return itemObject(L, t.verticalHeaderItem(row));
}
void setHorizontalHeaderItemOf(QTableWidget &t, int column, QTableWidgetItem *item, lua_State *L)
{
    if (column < 0 || column >= t.columnCount())
        return;
    // This has to come before requireUnowned, which would refuse the item as already belonging to
    // a table, even though it is this one and nothing needs to change.
    if (item && item == t.horizontalHeaderItem(column))
        return;
    requireUnowned(item, "setHorizontalHeaderItem");
    luaCheckViewTexts(L, t.model(), "TableWidget", "setHorizontalHeaderItem", luaItemTextsSize(item));
    const QLuaItemChange change(L, &t, "TableWidget", "setHorizontalHeaderItem");
    // Qt deletes the old header item inside setHorizontalHeaderItem. While an item delivery is
    // running, the item is taken off first and given to luaDeleteItems, so that Qt finds nothing
    // left to delete.
    if (QLuaItemDelivery::running())
        luaDeleteItems(L, {luaDoomedItem(t.takeHorizontalHeaderItem(column))});
    t.setHorizontalHeaderItem(column, item);
    handOverItem(item);
}
void setVerticalHeaderItemOf(QTableWidget &t, int row, QTableWidgetItem *item, lua_State *L)
{
    if (row < 0 || row >= t.rowCount())
        return;
    // As for columns, setting the same item again is accepted before the ownership check can
    // refuse it.
    if (item && item == t.verticalHeaderItem(row))
        return;
    requireUnowned(item, "setVerticalHeaderItem");
    luaCheckViewTexts(L, t.model(), "TableWidget", "setVerticalHeaderItem", luaItemTextsSize(item));
    const QLuaItemChange change(L, &t, "TableWidget", "setVerticalHeaderItem");
    // The old item is withdrawn from the header under the same condition as in
    // setHorizontalHeaderItemOf.
    if (QLuaItemDelivery::running())
        luaDeleteItems(L, {luaDoomedItem(t.takeVerticalHeaderItem(row))});
    t.setVerticalHeaderItem(row, item);
    handOverItem(item);
}
luabind::object takeHorizontalHeaderItemOf(QTableWidget &t, int column, lua_State *L)
{
    // Taking an item ends the table's ownership of it, so the result goes through takenItemObject
    // and not itemObject, which the plain getters use.
    const QLuaItemChange change(L, &t, "TableWidget", "takeHorizontalHeaderItem");
    return takenItemObject(L, t.takeHorizontalHeaderItem(column));
}
luabind::object takeVerticalHeaderItemOf(QTableWidget &t, int row, lua_State *L)
{
    const QLuaItemChange change(L, &t, "TableWidget", "takeVerticalHeaderItem");
    return takenItemObject(L, t.takeVerticalHeaderItem(row));
}
// Serves the method and also the "horizontalHeader" and "hHeader" properties; an error names the
// method in each case.
void setHorizontalLabels(QTableWidget &t, const luabind::object &labels)
{
    setTableHeaderLabels(t, tableLabelsOf(labels, "setHorizontalHeaderLabels"), Qt::Horizontal, labels.interpreter());
}
void setVerticalLabels(QTableWidget &t, const luabind::object &labels)
{
    setTableHeaderLabels(t, tableLabelsOf(labels, "setVerticalHeaderLabels"), Qt::Vertical, labels.interpreter());
}
int visualColumnOf(QTableWidget &t, int column) { return t.visualColumn(column); }
int visualRowOf(QTableWidget &t, int row) { return t.visualRow(row); }
void clearContentsOf(QTableWidget &t, lua_State *L)
{
    const QLuaItemChange change(L, &t, "TableWidget", "clearContents");
    luaClearItems(t, L, true);
}
void insertColumnOf(QTableWidget &t, int column, lua_State *L)
{
    const QLuaItemChange change(L, &t, "TableWidget", "insertColumn");
    // Inserting at columnCount appends, so the upper end is included. Qt ignores other positions,
    // and nothing is charged for them.
    if (column >= 0 && column <= t.columnCount()) {
        // The charge goes first because requireColumnChangeFits puts the old one back when it
        // refuses. The count is widened before adding 1 so that the sum cannot overflow an int.
        chargeTableSize(L, &t, t.rowCount(), qint64(t.columnCount()) + 1);
        requireColumnChangeFits(L, t, "insertColumn", qint64(t.columnCount()) + 1);
    }
    t.insertColumn(column);
}
void insertRowOf(QTableWidget &t, int row, lua_State *L)
{
    const QLuaItemChange change(L, &t, "TableWidget", "insertRow");
    // No bound is needed as for columns: the cells lie row after row, so a new row goes in as one
    // block and the cells behind it move once.
    if (row >= 0 && row <= t.rowCount())
        chargeTableSize(L, &t, qint64(t.rowCount()) + 1, t.columnCount());
    t.insertRow(row);
}
void removeColumnOf(QTableWidget &t, int column, lua_State *L)
{
    if (!luaIndexIn(column, t.columnCount()))
        return;
    // Passes the present column count, because removing a column moves cells just as inserting one
    // does. Nothing has been charged yet, so a refusal restores the charge to what it was.
    requireColumnChangeFits(L, t, "removeColumn", t.columnCount());
    const QLuaItemChange change(L, &t, "TableWidget", "removeColumn");
    // Rows 0 to -1 stand for all rows, so this covers the whole column.
    luaTakeTableItemsAside(t, L, 0, -1, column, column);
    t.removeColumn(column);
    // Lowered only after the column is gone, when the counts already show the new size.
    chargeTableSize(L, &t, t.rowCount(), t.columnCount());
}
void removeRowOf(QTableWidget &t, int row, lua_State *L)
{
    if (!luaIndexIn(row, t.rowCount()))
        return;
    const QLuaItemChange change(L, &t, "TableWidget", "removeRow");
    // The row from its first column to its last; -1 again stands for the end.
    luaTakeTableItemsAside(t, L, row, row, 0, -1);
    t.removeRow(row);
    chargeTableSize(L, &t, t.rowCount(), t.columnCount());
}
void sortTable(QTableWidget &t, int column, double order, lua_State *L)
{
    // Qt sorts the rows by the items of the sort column.
    const auto rank = [&t, column](QLuaItemSortScope &scope, const QPointer<QTableWidget> &) {
        std::vector<QTableWidgetItem *> items;
        if (column >= 0 && column < t.columnCount())
            for (int r = 0, n = t.rowCount(); r < n; ++r)
                if (QTableWidgetItem *item = t.item(r, column))
                    items.push_back(item);
        scope.rank(items);
    };
    // Converted before the sort starts, so a bad order is met while the table is still untouched.
    // Ascending is 0 and descending 1.
    const Qt::SortOrder sortOrder = luaEnum(order, Qt::AscendingOrder, Qt::DescendingOrder, "sort order");
    luaSortItems(t, L, rank, [&t, column, sortOrder] { t.sortItems(column, sortOrder); });
}
void sortTableAscending(QTableWidget &t, int column, lua_State *L)
{
    sortTable(t, column, Qt::AscendingOrder, L);
}
bool tableSorting(const QTableWidget &t) { return t.isSortingEnabled(); }
void setTableSorting(QTableWidget &t, bool v, lua_State *L)
{
    // Turning sorting on sorts at once, by the column the header marks; an
    // error of a Lua "__lt" becomes this call's, as sortItems' does.
    const QLuaItemChange change(L, &t, "TableWidget", "sortingEnabled");
    QLuaCallGuard guard(L);
    {
        // Ranking can run a script's "__lt", which may delete the table; the pointer turns null in
        // that case and is tested before the table is used again.
        const QPointer<QTableWidget> alive(&t);
        QLuaItemSortScope scope;
        // Only switching sorting on needs a ranking. Unlike sortTable, this collects the items of
        // all columns, not of a single given one.
        if (v) {
            std::vector<QTableWidgetItem *> items;
            for (int r = 0, rows = t.rowCount(); r < rows; ++r)
                for (int c = 0, columns = t.columnCount(); c < columns; ++c)
                    if (QTableWidgetItem *item = t.item(r, c))
                        items.push_back(item);
            scope.rank(items);
        }
        if (alive)
            t.setSortingEnabled(v);
    }
    // Outside the inner block, so that the sort scope has ended before the guard finishes.
    guard.finish();
}

int tableRows(const QTableWidget &t) { return t.rowCount(); }
void setTableRows(QTableWidget &t, QLuaCoordinate v, lua_State *L)
{
    // Charged before the table grows, so a size that is refused leaves the rows as they are.
    chargeTableSize(L, &t, v, t.columnCount());
    const QLuaItemChange change(L, &t, "TableWidget", "rowCount");
    // Takes aside the rows that will disappear. Going from 5 rows to 3 covers rows 3 to 4; going
    // from 5 to 8 gives 8 to 4, which is empty.
    luaTakeTableItemsAside(t, L, qMax(0, int(v)), t.rowCount() - 1, 0, -1);
    t.setRowCount(qMax(0, int(v)));
}
int tableColumns(const QTableWidget &t) { return t.columnCount(); }
void setTableColumns(QTableWidget &t, QLuaCoordinate v, lua_State *L)
{
    chargeTableSize(L, &t, t.rowCount(), v);
    // Assigning the count the table already has moves no cells, so it is allowed at any size.
    if (qMax(0, int(v)) != t.columnCount())
        requireColumnChangeFits(L, t, "columnCount", qMax(0, int(v)));
    const QLuaItemChange change(L, &t, "TableWidget", "columnCount");
    // Columns from the new count to the last, over all rows; when the table grows, the range is
    // empty.
    luaTakeTableItemsAside(t, L, 0, -1, qMax(0, int(v)), t.columnCount() - 1);
    t.setColumnCount(qMax(0, int(v)));
}
// Row and column are -1 while the table has no current cell.
int tableCurrentRow(const QTableWidget &t) { return t.currentRow(); }
int tableCurrentColumn(const QTableWidget &t) { return t.currentColumn(); }
luabind::object prototypeOf(const QTableWidget &t, lua_State *L)
{
    // Qt returns the prototype as const, while itemObject takes a pointer to a modifiable item.
    return itemObject(L, const_cast<QTableWidgetItem *>(t.itemPrototype()));
}
void setPrototypeOf(QTableWidget &t, QTableWidgetItem *item)
{
    // Assigning the present prototype again does nothing; the ownership check below would
    // otherwise refuse it.
    if (item && item == t.itemPrototype())
        return;
    requireUnowned(item, "itemPrototype");
    t.setItemPrototype(item);
    // The table now deletes the prototype, so its Lua value has to stop owning it, although the
    // item never shows up in a cell.
    handOverItem(item);
}
luabind::object horizontalLabels(const QTableWidget &t, lua_State *L)
{
    QStringList labels;
    // A column without a header item adds an empty text, which keeps positions aligned: with only
    // the second of three columns labelled "B", the list is "", "B", "".
    for (int c = 0, n = t.columnCount(); c < n; ++c) {
        const QTableWidgetItem *item = t.horizontalHeaderItem(c);
        labels.append(item ? item->text() : QString());
    }
    return luaStringTable(L, labels);
}
luabind::object verticalLabels(const QTableWidget &t, lua_State *L)
{
    QStringList labels;
    // One entry for each row, with an empty text where no header item was set, so entry r + 1 in
    // Lua belongs to row r.
    for (int r = 0, n = t.rowCount(); r < n; ++r) {
        const QTableWidgetItem *item = t.verticalHeaderItem(r);
        labels.append(item ? item->text() : QString());
    }
    return luaStringTable(L, labels);
}

// TableWidgetSelectionRange
int rangeTop(const QTableWidgetSelectionRange &r) { return r.topRow(); }
int rangeBottom(const QTableWidgetSelectionRange &r) { return r.bottomRow(); }
int rangeLeft(const QTableWidgetSelectionRange &r) { return r.leftColumn(); }
int rangeRight(const QTableWidgetSelectionRange &r) { return r.rightColumn(); }
// Both edges are included: rows 2 to 5 count as 4.
int rangeRows(const QTableWidgetSelectionRange &r) { return r.rowCount(); }
int rangeColumns(const QTableWidgetSelectionRange &r) { return r.columnCount(); }

} // namespace

luabind::scope bindTableWidgetItem()
{
    using luabind::class_;
    QLuaPropertyMap &map = tableItemMap();
    class_<QTableWidgetItem> cls("TableWidgetItem");
    cls.def("__init", &luaInitItem<QTableWidgetItem>)
        .def("__init", &luaInitItem<QTableWidgetItem, int>)
        .def("__init", &luaInitItem<QTableWidgetItem, const QString &>)
        .def("__init", &luaInitItem<QTableWidgetItem, const QString &, int>)
        .def("__init", &luaInitItem<QTableWidgetItem, const QTableWidgetItem &>)
        .def("__init", &luaInitItemTable<QTableWidgetItem, tableItemMap>);
    luaItemOverridables<QTableWidgetItem, tableItemMap>(cls);
    luaItemDisplayProperties<QTableWidgetItem>(cls, map);
    // These three have no setter and are not in the map: an item's place changes only through the
    // table that holds it.
    cls.property("tableWidget", &itemTable);
    cls.property("row", &cellRow);
    cls.property("column", &cellColumn);
    return cls;
}

luabind::scope bindTableWidget()
{
    using luabind::class_;
    using namespace tablesignals;
    QLuaPropertyMap &map = tableWidgetMap();
    // The declared base is QFrame, so what the item views have in common does not come by
    // inheritance but is added by luaItemViewMembers below.
    class_<QTableWidget, QFrame> cls("TableWidget");
    cls.def("__init", &initTable)
        .def("__init", &initTableParent)
        .def("__init", &initTableSize)
        .def("__init", &initTableSizeParent)
        .def("__init", &initTableTable)
        .def("__call", &applyTableWidgetTable)
        .def("item", &itemAt)
        .def("setItem", &setItem)
        .def("takeItem", &luaview::takeItem<QTableWidget, int, int>)
        .def("row", &luaview::row<QTableWidget, QTableWidgetItem>)
        .def("column", &columnOf)
        .def("currentItem", &luaview::currentItem<QTableWidget>);
    luaItemViewMembers<QTableWidget, QTableWidgetItem>(cls);
    cls.def("setCurrentItem", &setCurrentItemCommand)
        .def("setCurrentCell", &setCurrentCellOf)
        .def("setCurrentCell", &setCurrentCellCommand)
        .def("cellWidget", &cellWidgetOf)
        .def("setCellWidget", &setCellWidgetOf)
        .def("removeCellWidget", &removeCellWidgetOf)
        .def("selectedRanges", &selectedRangesOf)
        .def("setRangeSelected", &setRangeSelectedOf)
        .def("horizontalHeaderItem", &horizontalHeaderItemOf)
        .def("verticalHeaderItem", &verticalHeaderItemOf)
        .def("setHorizontalHeaderItem", &setHorizontalHeaderItemOf)
        .def("setVerticalHeaderItem", &setVerticalHeaderItemOf)
        .def("takeHorizontalHeaderItem", &takeHorizontalHeaderItemOf)
        .def("takeVerticalHeaderItem", &takeVerticalHeaderItemOf)
        .def("setHorizontalHeaderLabels", &setHorizontalLabels)
        .def("setVerticalHeaderLabels", &setVerticalLabels)
        .def("itemAt", &luaview::itemAtXY<QTableWidget>)
        .def("itemAt", &luaview::itemAtPoint<QTableWidget>)
        .def("visualColumn", &visualColumnOf)
        .def("visualRow", &visualRowOf)
        .def("clearContents", &clearContentsOf)
        .def("insertColumn", &insertColumnOf)
        .def("insertRow", &insertRowOf)
        .def("removeColumn", &removeColumnOf)
        .def("removeRow", &removeRowOf)
        .def("sortItems", &sortTableAscending)
        .def("sortItems", &sortTable);
    // In the map as well as the class, so the counts and sorting can also be given in a
    // constructor table.
    luaTableProperty(cls, map, "rowCount", &tableRows, &setTableRows);
    luaTableProperty(cls, map, "columnCount", &tableColumns, &setTableColumns);
    luaTableProperty(cls, map, "sortingEnabled", &tableSorting, &setTableSorting);
    cls.property("currentRow", &tableCurrentRow);
    cls.property("currentColumn", &tableCurrentColumn);
    // Can be assigned on the object, but not given as a key in a table, since it is not entered in
    // the map.
    cls.property("itemPrototype", &prototypeOf, &setPrototypeOf);
    // Both spellings share one getter and one setter. They stay out of the map because
    // applyTableSteps has to apply labels after the counts.
    cls.property("horizontalHeader", &horizontalLabels, &setHorizontalLabels);
    cls.property("hHeader", &horizontalLabels, &setHorizontalLabels);
    cls.property("verticalHeader", &verticalLabels, &setVerticalLabels);
    cls.property("vHeader", &verticalLabels, &setVerticalLabels);
    luaSignalProperty<QTableWidget, cellActivatedSignature>(cls, &map, "cellActivated");
    luaSignalProperty<QTableWidget, cellChangedSignature>(cls, &map, "cellChanged");
    luaSignalProperty<QTableWidget, cellClickedSignature>(cls, &map, "cellClicked");
    luaSignalProperty<QTableWidget, cellDoubleClickedSignature>(cls, &map, "cellDoubleClicked");
    luaSignalProperty<QTableWidget, cellEnteredSignature>(cls, &map, "cellEntered");
    luaSignalProperty<QTableWidget, cellPressedSignature>(cls, &map, "cellPressed");
    luaSignalProperty<QTableWidget, currentCellChangedSignature>(cls, &map, "currentCellChanged");
    luaSignalProperty<QTableWidget, currentItemChangedSignature>(cls, &map, "currentItemChanged");
    luaSignalProperty<QTableWidget, itemActivatedSignature>(cls, &map, "itemActivated");
    luaSignalProperty<QTableWidget, itemChangedSignature>(cls, &map, "itemChanged");
    luaSignalProperty<QTableWidget, itemClickedSignature>(cls, &map, "itemClicked");
    luaSignalProperty<QTableWidget, itemDoubleClickedSignature>(cls, &map, "itemDoubleClicked");
    luaSignalProperty<QTableWidget, itemEnteredSignature>(cls, &map, "itemEntered");
    luaSignalProperty<QTableWidget, itemPressedSignature>(cls, &map, "itemPressed");
    luaSignalProperty<QTableWidget, itemSelectionChangedSignature>(cls, &map, "itemSelectionChanged");
    return cls;
}

luabind::scope bindTableWidgetSelectionRange()
{
    using luabind::class_;
    using luabind::constructor;
    // A plain value class: ranges are copied and have no owner to track. The edges can be read
    // both as methods and as properties; note that the "row" and "column" properties give the
    // number of rows and columns, not a position.
    return class_<QTableWidgetSelectionRange>("TableWidgetSelectionRange")
        .def(constructor<>())
        .def(constructor<const QTableWidgetSelectionRange &>())
        // Qt counts a range's rows and columns as int differences of its
        // edges: clamped like coordinates, no count overflows.
        .def(constructor<QLuaCoordinate, QLuaCoordinate, QLuaCoordinate, QLuaCoordinate>())
        .def("topRow", &rangeTop)
        .def("bottomRow", &rangeBottom)
        .def("leftColumn", &rangeLeft)
        .def("rightColumn", &rangeRight)
        .def("rowCount", &rangeRows)
        .def("columnCount", &rangeColumns)
        .property("top", &rangeTop)
        .property("bottom", &rangeBottom)
        .property("left", &rangeLeft)
        .property("right", &rangeRight)
        .property("row", &rangeRows)
        .property("column", &rangeColumns);
}
