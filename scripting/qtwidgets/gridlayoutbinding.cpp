#include "qtwidgets/layoutbindingparts.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluacoordinate.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QGridLayout>

namespace {

QLuaPropertyMap &gridMap()
{
    static QLuaPropertyMap map;
    return map;
}

void fillGrid(QGridLayout *grid, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    applyPropertyMaps({{&gridMap(), grid}}, table);
    lua_State *L = table.interpreter();
    layoutbinding::Guarded guard(L);
    layoutbinding::forEachItem(table, [&](int rowKey, const luabind::object &row) {
        const int r = rowKey - 1;
        if (luabind::type(row) == LUA_TTABLE) {
            layoutbinding::forEachItem(row, [&](int columnKey, const luabind::object &cell) {
                const int c = columnKey - 1;
                if (luabind::type(cell) == LUA_TNUMBER) {
                    grid->setColumnMinimumWidth(c, int(luabind::object_cast<double>(cell)));
                } else if (QLayout *layout = layoutbinding::asLayout(cell)) {
                    grid->addLayout(layoutbinding::intoLayout(*grid, layout), r, c, Qt::Alignment());
                } else if (QWidget *widget = layoutbinding::asWidget(cell)) {
                    grid->addWidget(widget, r, c, Qt::Alignment());
                    handOverToLayout(grid, cell);
                }
            });
        } else if (luabind::type(row) == LUA_TNUMBER) {
            grid->setRowMinimumHeight(r, int(luabind::object_cast<double>(row)));
        }
    });
}
void initGrid(const luabind::argument &self)
{
    adoptQObject(self, new QGridLayout);
}
void initGridParent(const luabind::argument &self, QWidget *parent)
{
    adoptQObject(self, new QGridLayout(parent));
}
void initGridTable(const luabind::argument &self, const luabind::object &table)
{
    auto *grid = new QGridLayout;
    adoptQObject(self, grid);
    fillGrid(grid, table);
}
luabind::object applyGridTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *grid = luabind::object_cast<QGridLayout *>(value))
        fillGrid(grid, table);
    return value;
}
void gridAddWidget3(QGridLayout &g, QWidget *w, int r, int c, lua_State *L)
{
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    g.addWidget(w, r, c);
    handOverWidget(&g, w, L);
}
void gridAddWidget4(QGridLayout &g, QWidget *w, int r, int c, int a, lua_State *L)
{
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    g.addWidget(w, r, c, Qt::Alignment(a));
    handOverWidget(&g, w, L);
}
void gridAddWidget5(QGridLayout &g, QWidget *w, int r, int c, int rs, int cs, lua_State *L)
{
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    g.addWidget(w, r, c, rs, cs);
    handOverWidget(&g, w, L);
}
void gridAddWidget6(QGridLayout &g, QWidget *w, int r, int c, int rs, int cs, int a, lua_State *L)
{
    if (!w)
        return;
    layoutbinding::Guarded guard(L);
    g.addWidget(w, r, c, rs, cs, Qt::Alignment(a));
    handOverWidget(&g, w, L);
}
void gridAddLayout3(QGridLayout &g, QLayout *l, int r, int c) { if (l) g.addLayout(layoutbinding::intoLayout(g, l), r, c); }
void gridAddLayout4(QGridLayout &g, QLayout *l, int r, int c, int a) { if (l) g.addLayout(layoutbinding::intoLayout(g, l), r, c, Qt::Alignment(a)); }
void gridAddLayout5(QGridLayout &g, QLayout *l, int r, int c, int rs, int cs) { if (l) g.addLayout(layoutbinding::intoLayout(g, l), r, c, rs, cs); }
void gridAddLayout6(QGridLayout &g, QLayout *l, int r, int c, int rs, int cs, int a)
{
    if (l)
        g.addLayout(layoutbinding::intoLayout(g, l), r, c, rs, cs, Qt::Alignment(a));
}
QRect gridCellRect(const QGridLayout &g, int r, int c) { return g.cellRect(r, c); }
int gridColumnMinimumWidth(const QGridLayout &g, int c) { return g.columnMinimumWidth(c); }
void gridSetColumnMinimumWidth(QGridLayout &g, int c, QLuaCoordinate v) { g.setColumnMinimumWidth(c, v); }
int gridRowMinimumHeight(const QGridLayout &g, int r) { return g.rowMinimumHeight(r); }
void gridSetRowMinimumHeight(QGridLayout &g, int r, QLuaCoordinate v) { g.setRowMinimumHeight(r, v); }
int gridColumnStretch(const QGridLayout &g, int c) { return g.columnStretch(c); }
void gridSetColumnStretch(QGridLayout &g, int c, int v) { g.setColumnStretch(c, v); }
int gridRowStretch(const QGridLayout &g, int r) { return g.rowStretch(r); }
void gridSetRowStretch(QGridLayout &g, int r, int v) { g.setRowStretch(r, v); }
int gridColumnCount(const QGridLayout &g) { return g.columnCount(); }
int gridRowCount(const QGridLayout &g) { return g.rowCount(); }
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
    luaTableProperty(grid, gridMap(), "spacing", &gridSpacing, &setGridSpacing);
    luaTableProperty(grid, gridMap(), "horizontalSpacing", &gridHSpacing, &setGridHSpacing);
    luaTableProperty(grid, gridMap(), "verticalSpacing", &gridVSpacing, &setGridVSpacing);
    luaTableProperty(grid, gridMap(), "hSpacing", &gridHSpacing, &setGridHSpacing);
    luaTableProperty(grid, gridMap(), "vSpacing", &gridVSpacing, &setGridVSpacing);
    return grid;
}
