/*
 * Lets Lua scripts fill and adjust a QGridLayout, from a table of rows or through single calls.
 * Calls that place an item or set up a row or column go through atGridCell, which checks the
 * numbers, makes sure the new lines fit in memory, runs the Qt call and then charges the lines the
 * grid really holds. Table positions start at 1 as in Lua, while the methods take Qt's numbers
 * from 0. Reading a line the grid does not hold gives a default and does not grow it.
 */
#include "qtwidgets/layoutbindingparts.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluacoordinate.h"
#include "values/qluaenums.h"
#include "values/qluamemory.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QGridLayout>

namespace {

// One map shared by all grids: bindGridLayout fills it and fillGrid reads it.
QLuaPropertyMap &gridMap()
{
    static QLuaPropertyMap map;
    return map;
}

// Qt keeps arrays as long as the highest row and column a grid names (and
// walks them at every layout), and reads them unchecked: a script's row and
// column numbers stay within 0 to maxGridLine, and the lines are charged to
// the script's state.
constexpr int maxGridLine = 9999;
// The rate for one row or one column. The request before a call and the charge after it both use
// it, so the two stay comparable.
constexpr qint64 gridLineBytes = 128;

void checkGridLine(lua_State *L, qint64 line, qint64 span = 1)
{
    // A span of -1 or less reaches the last line.
    const qint64 last = span > 0 ? line + span - 1 : line;
    // The message spells the limit out, so it has to change together with maxGridLine.
    if (line < 0 || last > maxGridLine)
        luaRaiseError(L, "GridLayout: rows and columns go from 0 to 9999");
}

// Charges the lines the grid holds after a call that may have added some.
void chargeGridLines(lua_State *L, QGridLayout *grid)
{
    // The amount is the grid's total, not its growth: 3 rows and 2 columns give 5 * 128 = 640
    // bytes.
    luaChargeObject(L, grid, "lines", (qint64(grid->rowCount()) + grid->columnCount()) * gridLineBytes);
}

// Before a call makes the grid rowsAfter x columnsAfter: "not enough memory"
// unless the new lines fit.
void requireGridLines(lua_State *L, const QGridLayout &grid, qint64 rowsAfter, qint64 columnsAfter)
{
    // Each direction stops at zero, so a cell inside the grid asks for nothing and spare columns
    // do not offset new rows. A 2 x 2 grid that needs 5 rows and 1 column gains 3 + 0 lines, 384
    // bytes.
    const qint64 added = qMax<qint64>(0, rowsAfter - grid.rowCount()) + qMax<qint64>(0, columnsAfter - grid.columnCount());
    luaRequireMemory(L, added * gridLineBytes);
}

// The checks and charge around one call naming a cell (spans as Qt takes
// them).
template <class Call>
void atGridCell(lua_State *L, QGridLayout &grid, qint64 row, qint64 column, qint64 rowSpan, qint64 columnSpan,
                Call call)
{
    // Both numbers are checked before a size is worked out or Qt is called, so a refused cell
    // leaves the grid as it was.
    checkGridLine(L, row, rowSpan);
    checkGridLine(L, column, columnSpan);
    // Row 4 with a span of 3 needs 7 rows. A span of -1 counts as one line here, since reaching
    // for the last line adds none beyond the one named.
    requireGridLines(L, grid, row + qMax<qint64>(1, rowSpan), column + qMax<qint64>(1, columnSpan));
    call();
    chargeGridLines(L, &grid);
}

// Each inner table is a row: {{a, b}, {c}} puts a at (0, 0), b at (0, 1) and c at (1, 0). Numbers
// set minimum sizes instead of filling a cell.
void fillGrid(QGridLayout *grid, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    applyPropertyMaps({{&gridMap(), grid}}, table);
    lua_State *L = table.interpreter();
    layoutbinding::Guarded guard(L);
    // Cells are placed one by one without rollback: an error at a later cell leaves the earlier
    // ones in the grid.
    layoutbinding::forEachItem(table, [&](int rowKey, const luabind::object &row) {
        const int r = rowKey - 1;
        if (luabind::type(row) == LUA_TTABLE) {
            layoutbinding::forEachItem(row, [&](int columnKey, const luabind::object &cell) {
                const int c = columnKey - 1;
                if (luabind::type(cell) == LUA_TNUMBER) {
                    // A number inside a row sets the width of its column, whichever row it stands
                    // in; row 0 is passed because no row is meant. {{100, w}} makes column 0 at
                    // least 100 wide and puts w at (0, 1).
                    atGridCell(L, *grid, 0, c, 1, 1, [&] {
                        grid->setColumnMinimumWidth(c, luaCoordinate(luabind::object_cast<double>(cell)));
                    });
                } else if (QLayout *layout = layoutbinding::asLayout(cell)) {
                    // An empty alignment lets the item fill its cell.
                    atGridCell(L, *grid, r, c, 1, 1, [&] { grid->addLayout(layoutbinding::intoLayout(*grid, layout), r, c, Qt::Alignment()); });
                } else if (QWidget *widget = layoutbinding::asWidget(cell)) {
                    atGridCell(L, *grid, r, c, 1, 1, [&] { grid->addWidget(layoutbinding::intoLayout(*grid, widget), r, c, Qt::Alignment()); });
                    // Needed for widgets only; the layout branch above has no such step.
                    handOverToLayout(grid, cell);
                }
            });
        } else if (luabind::type(row) == LUA_TNUMBER) {
            // A number in place of a row sets that row's height and still uses up its position:
            // {30, {w}} makes row 0 at least 30 high and puts w at (1, 0).
            atGridCell(L, *grid, r, 0, 1, 1, [&] {
                grid->setRowMinimumHeight(r, luaCoordinate(luabind::object_cast<double>(row)));
            });
        }
    });
}
void initGrid(const luabind::argument &self)
{
    adoptQObject(self, new QGridLayout);
}
void initGridParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QGridLayout(parent));
}
void initGridTable(const luabind::argument &self, const luabind::object &table)
{
    auto *grid = new QGridLayout;
    // Adopted before filling, so an error in the table finds the grid already bound to self.
    adoptQObject(self, grid);
    fillGrid(grid, table);
}
// Applies the table to the existing grid, on top of what it holds, and returns the same object so
// the call can be used as a value.
luabind::object applyGridTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *grid = luabind::object_cast<QGridLayout *>(value))
        fillGrid(grid, table);
    return value;
}
// The digit in these names is the number of arguments a script passes, which is also how luabind
// tells the overloads apart; L is supplied by luabind.
void gridAddWidget3(QGridLayout &g, QWidget *w, int r, int c, lua_State *L)
{
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    atGridCell(L, g, r, c, 1, 1, [&] { g.addWidget(layoutbinding::intoLayout(g, w), r, c); });
    handOverWidget(&g, w, L);
}
void gridAddWidget4(QGridLayout &g, QWidget *w, int r, int c, double alignment, lua_State *L)
{
    // Converted before the null test, so the alignment is examined even when there is no widget to
    // place.
    const Qt::Alignment a = luaFlags<Qt::Alignment>(alignment, QLuaFlagBits::alignment, "alignment");
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    atGridCell(L, g, r, c, 1, 1, [&] { g.addWidget(layoutbinding::intoLayout(g, w), r, c, a); });
    handOverWidget(&g, w, L);
}
void gridAddWidget5(QGridLayout &g, QWidget *w, int r, int c, int rs, int cs, lua_State *L)
{
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    // Spans go to Qt unchanged, so a column span of -1 stretches the widget to the last column.
    atGridCell(L, g, r, c, rs, cs, [&] { g.addWidget(layoutbinding::intoLayout(g, w), r, c, rs, cs); });
    handOverWidget(&g, w, L);
}
void gridAddWidget6(QGridLayout &g, QWidget *w, int r, int c, int rs, int cs, double alignment, lua_State *L)
{
    const Qt::Alignment a = luaFlags<Qt::Alignment>(alignment, QLuaFlagBits::alignment, "alignment");
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    atGridCell(L, g, r, c, rs, cs, [&] { g.addWidget(layoutbinding::intoLayout(g, w), r, c, rs, cs, a); });
    handOverWidget(&g, w, L);
}
// A null layout is ignored. Unlike the widget versions there is no hand-over after the call.
void gridAddLayout3(QGridLayout &g, QLayout *l, int r, int c, lua_State *L)
{
    if (l)
        atGridCell(L, g, r, c, 1, 1, [&] { g.addLayout(layoutbinding::intoLayout(g, l), r, c); });
}
void gridAddLayout4(QGridLayout &g, QLayout *l, int r, int c, double alignment, lua_State *L)
{
    const Qt::Alignment a = luaFlags<Qt::Alignment>(alignment, QLuaFlagBits::alignment, "alignment");
    if (l)
        atGridCell(L, g, r, c, 1, 1, [&] { g.addLayout(layoutbinding::intoLayout(g, l), r, c, a); });
}
void gridAddLayout5(QGridLayout &g, QLayout *l, int r, int c, int rs, int cs, lua_State *L)
{
    if (l)
        atGridCell(L, g, r, c, rs, cs, [&] { g.addLayout(layoutbinding::intoLayout(g, l), r, c, rs, cs); });
}
void gridAddLayout6(QGridLayout &g, QLayout *l, int r, int c, int rs, int cs, double alignment, lua_State *L)
{
    const Qt::Alignment a = luaFlags<Qt::Alignment>(alignment, QLuaFlagBits::alignment, "alignment");
    if (l)
        atGridCell(L, g, r, c, rs, cs, [&] { g.addLayout(layoutbinding::intoLayout(g, l), r, c, rs, cs, a); });
}
// Needs no bounds test of its own: Qt returns an invalid rectangle for a cell outside the grid.
QRect gridCellRect(const QGridLayout &g, int r, int c) { return g.cellRect(r, c); }
// Lines the grid does not hold read as Qt's defaults (Qt would read past its
// arrays).
int gridColumnMinimumWidth(const QGridLayout &g, int c)
{
    // With 3 columns, c = 3 and c = -1 both give 0; the test must come first, as the Qt call is
    // reached only for a column that exists.
    return c >= 0 && c < g.columnCount() ? g.columnMinimumWidth(c) : 0;
}
// Unlike the getter, this grows the grid: column 5 in a grid of 2 columns adds 4 lines, so 512
// bytes must be available first.
void gridSetColumnMinimumWidth(QGridLayout &g, int c, QLuaCoordinate v, lua_State *L)
{
    atGridCell(L, g, 0, c, 1, 1, [&] { g.setColumnMinimumWidth(c, v); });
}
int gridRowMinimumHeight(const QGridLayout &g, int r) { return r >= 0 && r < g.rowCount() ? g.rowMinimumHeight(r) : 0; }
void gridSetRowMinimumHeight(QGridLayout &g, int r, QLuaCoordinate v, lua_State *L)
{
    atGridCell(L, g, r, 0, 1, 1, [&] { g.setRowMinimumHeight(r, v); });
}
int gridColumnStretch(const QGridLayout &g, int c) { return c >= 0 && c < g.columnCount() ? g.columnStretch(c) : 0; }
void gridSetColumnStretch(QGridLayout &g, int c, int v, lua_State *L)
{
    atGridCell(L, g, 0, c, 1, 1, [&] { g.setColumnStretch(c, v); });
}
int gridRowStretch(const QGridLayout &g, int r) { return r >= 0 && r < g.rowCount() ? g.rowStretch(r) : 0; }
void gridSetRowStretch(QGridLayout &g, int r, int v, lua_State *L)
{
    // Column 0 is passed because a row setting names no column.
    atGridCell(L, g, r, 0, 1, 1, [&] { g.setRowStretch(r, v); });
}
// Counts the columns Qt holds, empty ones included: setting the stretch of column 5 alone makes
// this at least 6.
int gridColumnCount(const QGridLayout &g) { return g.columnCount(); }
int gridRowCount(const QGridLayout &g) { return g.rowCount(); }
// Reads -1 when the horizontal and vertical spacing differ, while the setter below gives both the
// same value.
int gridSpacing(const QGridLayout &g) { return g.spacing(); }
void setGridSpacing(QGridLayout &g, QLuaCoordinate v) { g.setSpacing(v); }
int gridHSpacing(const QGridLayout &g) { return g.horizontalSpacing(); }
void setGridHSpacing(QGridLayout &g, QLuaCoordinate v) { g.setHorizontalSpacing(v); }
int gridVSpacing(const QGridLayout &g) { return g.verticalSpacing(); }
void setGridVSpacing(QGridLayout &g, QLuaCoordinate v) { g.setVerticalSpacing(v); }

} // namespace

luabind::scope layoutbinding::bindGridLayout()
{
    using luabind::class_;

    class_<QGridLayout, QLayout> grid("GridLayout");
    grid.def("__init", &initGrid)
        .def("__init", &initGridParent)
        .def("__init", &initGridTable)
        .def("__call", &applyGridTable)
        .def("addWidget", &gridAddWidget3)
        .def("addWidget", &gridAddWidget4)
        .def("addWidget", &gridAddWidget5)
        .def("addWidget", &gridAddWidget6)
        .def("addLayout", &gridAddLayout3)
        .def("addLayout", &gridAddLayout4)
        .def("addLayout", &gridAddLayout5)
        .def("addLayout", &gridAddLayout6)
        .def("cellRect", &gridCellRect)
        .def("columnMinimumWidth", &gridColumnMinimumWidth)
        .def("setColumnMinimumWidth", &gridSetColumnMinimumWidth)
        .def("rowMinimumHeight", &gridRowMinimumHeight)
        .def("setRowMinimumHeight", &gridSetRowMinimumHeight)
        .def("columnStretch", &gridColumnStretch)
        .def("setColumnStretch", &gridSetColumnStretch)
        .def("rowStretch", &gridRowStretch)
        .def("setRowStretch", &gridSetRowStretch)
        .property("count", &layoutbinding::layoutCount)
        .property("columnCount", &gridColumnCount)
        .property("rowCount", &gridRowCount);
    // Entered in gridMap too, so a table can set these by name. count, columnCount and rowCount
    // are read-only and are not in the map.
    luaTableProperty(grid, gridMap(), "spacing", &gridSpacing, &setGridSpacing);
    luaTableProperty(grid, gridMap(), "horizontalSpacing", &gridHSpacing, &setGridHSpacing);
    luaTableProperty(grid, gridMap(), "verticalSpacing", &gridVSpacing, &setGridVSpacing);
    // Short names for the two properties above, with the same getters and setters, so a change
    // through one name shows through the other.
    luaTableProperty(grid, gridMap(), "hSpacing", &gridHSpacing, &setGridHSpacing);
    luaTableProperty(grid, gridMap(), "vSpacing", &gridVSpacing, &setGridVSpacing);
    return grid;
}
