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
    const int type = bits & int(Qt::MatchTypeMask);
    if (type > int(Qt::MatchWildcard) && type != int(Qt::MatchFixedString))
        throw QLuaArgumentError(QStringLiteral("bad argument: match flags %1 has a match type Qt has not (%2)")
                                    .arg(QString::number(flags, 'g', 14))
                                    .arg(type));
    return bits;
}

QStringList searchedTexts(const QListWidget &v, int)
{
    QStringList texts;
    texts.reserve(v.count());
    for (int row = 0; row < v.count(); ++row)
        texts.append(v.item(row)->text());
    return texts;
}

QStringList searchedTexts(const QTableWidget &v, int)
{
    QStringList texts;
    // An empty cell is compared as an empty text.
    texts.append(QString());
    for (int column = 0; column < v.columnCount(); ++column) {
        for (int row = 0; row < v.rowCount(); ++row) {
            if (const QTableWidgetItem *item = v.item(row, column))
                texts.append(item->text());
        }
    }
    return texts;
}

namespace {
void addTexts(QStringList &texts, const QTreeWidgetItem *item, int column, bool recursive)
{
    texts.append(item->text(column));
    if (recursive) {
        for (int i = 0; i < item->childCount(); ++i)
            addTexts(texts, item->child(i), column, recursive);
    }
}
} // namespace

QStringList searchedTexts(const QTreeWidget &v, int flags, int column)
{
    QStringList texts;
    // Qt compares nothing in a column the tree does not have.
    if (column < 0 || column >= v.columnCount())
        return texts;
    const bool recursive = flags & int(Qt::MatchRecursive);
    for (int i = 0; i < v.topLevelItemCount(); ++i)
        addTexts(texts, v.topLevelItem(i), column, recursive);
    return texts;
}

} // namespace luaview
