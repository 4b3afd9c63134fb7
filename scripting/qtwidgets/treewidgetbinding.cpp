/*
 * Exposes Qt's tree view and its items to Lua as TreeWidget and TreeWidgetItem, through methods
 * and properties or from nested Lua tables. The two bind functions at the end register the members
 * and fill two static property maps that the table constructors apply later, so binding has to
 * come first. An item table goes through buildItem, which completes a whole subtree before it
 * joins a view. The Lua methods that insert existing items among children or top-level items keep
 * one order: refuse an item that already has a place, check texts, nesting and item count, insert,
 * then hand the item over.
 */
#include "qtwidgets/qtwidgetbinding.h"

#include "qtwidgets/qluaitemmembers.h"
#include "qtwidgets/qluaitemviews.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluacoordinate.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPoint>
#include <QRect>
#include <QSignalBlocker>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// The signatures have a namespace of their own: the list, tree and table
// units use the same names and may share a unity batch.
namespace treesignals {
// These arrays are template arguments of luaSignalProperty in bindTreeWidget, which a plain string
// literal could not be. The text has to match the signal's parameter types exactly, without
// parameter names or spaces.
const char currentItemChangedSignature[] = "currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)";
const char itemActivatedSignature[] = "itemActivated(QTreeWidgetItem*,int)";
const char itemChangedSignature[] = "itemChanged(QTreeWidgetItem*,int)";
const char itemClickedSignature[] = "itemClicked(QTreeWidgetItem*,int)";
const char itemCollapsedSignature[] = "itemCollapsed(QTreeWidgetItem*)";
const char itemDoubleClickedSignature[] = "itemDoubleClicked(QTreeWidgetItem*,int)";
const char itemEnteredSignature[] = "itemEntered(QTreeWidgetItem*,int)";
const char itemExpandedSignature[] = "itemExpanded(QTreeWidgetItem*)";
const char itemPressedSignature[] = "itemPressed(QTreeWidgetItem*,int)";
const char itemSelectionChangedSignature[] = "itemSelectionChanged()";
} // namespace treesignals

// Created at the first call and shared from then on: bindTreeWidgetItem fills it and itemOfTable
// applies it to the string keys of an item table.
QLuaPropertyMap &treeItemMap()
{
    static QLuaPropertyMap map;
    return map;
}

QLuaPropertyMap &treeWidgetMap()
{
    static QLuaPropertyMap map;
    return map;
}

// Giving an item to a parent: Qt refuses an item that already has a place;
// an ancestor would make a cycle that no destructor ends.
bool canAdopt(const QTreeWidgetItem &parent, const QTreeWidgetItem *child)
{
    // Both tests are needed: a top-level item has a null parent() and shows its place only through
    // treeWidget(), while a child of a loose item has a parent but no tree. Returning false lets
    // callers skip the item without an error.
    if (!child || child->parent() || child->treeWidget())
        return false;
    // The walk starts at parent itself, so adding an item to itself is caught too. If loose A
    // holds B, then adding A to B passes the first test, since A has no place, but the walk goes
    // B, A and throws.
    for (const QTreeWidgetItem *p = &parent; p; p = p->parent())
        if (p == child)
            throw std::runtime_error("an item cannot become a child of itself or of its own children");
    return true;
}

// A bound item among the values of a table becomes a child of item.
void addBoundChild(lua_State *L, QTreeWidgetItem *item, const luabind::object &value)
{
    QTreeWidgetItem *child = nullptr;
    // The userdata may hold something other than an item. A null result and an exception from the
    // cast both leave child null, and the value is skipped.
    try {
        child = luabind::object_cast_nothrow<QTreeWidgetItem *>(value).get_value_or(nullptr);
    } catch (const std::exception &) {
    }
    if (child && canAdopt(*item, child)) {
        // Checked before addChild, so a refusal leaves both items as they were; the hand-over
        // follows once the parent holds the child.
        luaCheckItemNesting(L, "TreeWidgetItem", "a child", item, child);
        item->addChild(child);
        handOverItem(child);
    }
}

// The item one table describes, without its children: its string values at
// 1..n are the column texts, its string keys set the TreeWidgetItem map; its
// table and item values at 1..n (the children) go to children.
std::unique_ptr<QLuaItem<QTreeWidgetItem>> itemOfTable(lua_State *L, const luabind::object &table, bool callsLua,
                                                       std::vector<luabind::object> &children)
{
    QStringList columns;
    // Reading ends at the first nil. Other values, such as numbers and booleans, are passed over
    // without taking a column: {"a", 5, "b", {"c"}} gives the columns "a" and "b" and one child.
    for (int i = 1;; ++i) {
        luabind::object value = table[i];
        const int type = luabind::type(value);
        if (type == LUA_TNIL)
            break;
        if (type == LUA_TSTRING) {
            // luaToQString reads from the Lua stack, so the value is pushed for it and popped
            // again to keep the stack level over a long table.
            value.push(L);
            columns.append(luaToQString(L, -1));
            lua_pop(L, 1);
        } else if (type == LUA_TTABLE || type == LUA_TUSERDATA) {
            children.push_back(value);
        }
    }
    // Text bounds and memory are checked while only the string list exists, before the item is
    // allocated.
    luaCheckItemTexts(L, "TreeWidgetItem", "text", columns);
    luaRequireMemory(L, luaItemBytes + luaItemArgBytes(columns));
    // An item without column texts never gets the Lua-calling form, even when the caller asks for
    // it.
    auto item = std::make_unique<QLuaItem<QTreeWidgetItem>>(L, callsLua && !columns.isEmpty(), columns);
    // The string keys are applied after construction, so they act on an item that already has its
    // column texts.
    treeItemMap().apply(static_cast<QTreeWidgetItem *>(item.get()), table);
    return item;
}

// Gives the address of the table itself, which is the same for every reference to that table;
// buildItem compares these to find a table nested in itself.
const void *tableIdentity(lua_State *L, const luabind::object &table)
{
    table.push(L);
    const void *identity = lua_topointer(L, -1);
    lua_pop(L, 1);
    return identity;
}

// A table describes an item (itemOfTable) whose child tables describe its
// children the same way, so nested tables give the levels: read level by
// level on a stack of our own (a script nests tables deeper than the C stack
// goes), held to the bound of nesting, and a table that holds itself is
// refused instead of read forever.
QLuaItem<QTreeWidgetItem> *buildItem(lua_State *L, const luabind::object &table, bool callsLua)
{
    // One item whose children are still being read. The item pointer is borrowed: the root owns
    // the subtree, directly or through its children. next is the index of the first child not yet
    // handled, and table is the identity used by the cycle test.
    struct Level
    {
        QTreeWidgetItem *item;
        std::vector<luabind::object> children;
        size_t next;
        const void *table;
    };
    std::vector<luabind::object> children;
    std::unique_ptr<QLuaItem<QTreeWidgetItem>> root = itemOfTable(L, table, callsLua, children);
    std::vector<Level> levels;
    levels.push_back({root.get(), std::move(children), 0, tableIdentity(L, table)});
    // Depth first, with the deepest open item at the back. For {"a", {"b"}, {"c", {"d"}}} the
    // stack holds a; a, b; a; a, c; a, c, d; and then empties, so it never exceeds three levels.
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.children.size()) {
            levels.pop_back();
            continue;
        }
        // The child and the parent pointer are copied out of level, because the push_back at the
        // end of the loop may move the vector's storage and leave that reference dangling.
        const luabind::object child = level.children[level.next++];
        QTreeWidgetItem *parent = level.item;
        if (luabind::type(child) != LUA_TTABLE) {
            addBoundChild(L, parent, child);
            continue;
        }
        const void *identity = tableIdentity(L, child);
        // The stack holds just the tables that enclose this child, so a table used twice side by
        // side is accepted and read twice, giving two separate items. One that encloses itself
        // would otherwise nest without end.
        for (const Level &outer : levels)
            if (outer.table == identity)
                throw std::runtime_error("TreeWidgetItem: a table cannot hold itself");
        // The stack size is the depth of parent within this table, the root counting as 1. The
        // nesting check is thus called only when the depth reaches the bound, not for each shallow
        // child.
        if (levels.size() >= size_t(luaMostNesting))
            luaCheckItemLevels(L, "TreeWidgetItem", "a child table", parent, 1);
        std::vector<luabind::object> grandChildren;
        // Descendants are built with callsLua false; only the root can get the form that calls
        // Lua.
        std::unique_ptr<QLuaItem<QTreeWidgetItem>> item = itemOfTable(L, child, false, grandChildren);
        QTreeWidgetItem *made = item.get();
        // From here the parent owns the item. If a later table throws, destroying root deletes the
        // partial subtree along with it.
        parent->addChild(item.release());
        levels.push_back({made, std::move(grandChildren), 0, identity});
    }
    // The caller takes ownership: initItemTable passes the item to adoptItem, and
    // addTopLevelFromTable holds it in a unique_ptr until the tree takes it.
    return root.release();
}

// One table: column texts (the strings form, whose item calls Lua), map keys
// and nested child tables; a table of map keys alone gives an item that never
// calls Lua. Any other value gives an empty plain item.
void initItemTable(const luabind::argument &self, const luabind::object &table)
{
    lua_State *L = self.interpreter();
    // Covers the plain item of the non-table case, which is allocated directly; buildItem makes
    // its own requests for each item with its texts.
    luaRequireMemory(L, luaItemBytes);
    QLuaItem<QTreeWidgetItem> *item =
        luabind::type(table) == LUA_TTABLE ? buildItem(L, table, true) : new QLuaItem<QTreeWidgetItem>(L, false);
    adoptItem<QTreeWidgetItem>(self, item, false);
}

// An index out of range makes child() return null, and that null is what itemObject receives.
luabind::object childOf(QTreeWidgetItem &item, int index, lua_State *L)
{
    return itemObject(L, item.child(index));
}
int childCountOf(const QTreeWidgetItem &item) { return item.childCount(); }
int columnCountOf(const QTreeWidgetItem &item) { return item.columnCount(); }
int indexOfChildOf(const QTreeWidgetItem &item, QTreeWidgetItem *child) { return item.indexOfChild(child); }
// A child's texts, its own children's included, are weighed with what the
// tree its new parent stands in holds.
void checkChildTexts(lua_State *L, const QTreeWidgetItem &item, const QTreeWidgetItem *child, const char *member)
{
    luaCheckViewTexts(L, luaItemModel(&item), "TreeWidgetItem", member, luaItemTextsSize(child));
}
// A child and its descendants join the tree its new parent stands in: they
// are held to the bounds of nesting and of the view's items, and the change
// to the checks of a view's items (QLuaItemChange).
void checkNewChild(lua_State *L, const QTreeWidgetItem &item, const QTreeWidgetItem *child, const char *member)
{
    checkChildTexts(L, item, child, member);
    luaCheckItemNesting(L, "TreeWidgetItem", member, &item, child);
    luaCheckViewItems(L, luaItemModel(&item), "TreeWidgetItem", member, luaTreeItemCount(child));
}
// An item that is null or already placed is ignored, while a cycle throws. The checks come before
// the change object and addChild, so a refused child leaves the parent untouched.
void addChildOf(QTreeWidgetItem &item, QTreeWidgetItem *child, lua_State *L)
{
    if (!canAdopt(item, child))
        return;
    checkNewChild(L, item, child, "addChild");
    const QLuaItemChange change(L, item.treeWidget(), "TreeWidgetItem", "addChild");
    item.addChild(child);
    handOverItem(child);
}
void insertChildOf(QTreeWidgetItem &item, int index, QTreeWidgetItem *child, lua_State *L)
{
    // With two children the valid positions are 0, 1 and 2, the last one appending. An index
    // outside that range is ignored, and so is a null or placed child.
    if (index < 0 || index > item.childCount() || !canAdopt(item, child))
        return;
    checkNewChild(L, item, child, "insertChild");
    const QLuaItemChange change(L, item.treeWidget(), "TreeWidgetItem", "insertChild");
    item.insertChild(index, child);
    handOverItem(child);
}
void insertChildrenOf(QTreeWidgetItem &item, int index, const luabind::object &table, lua_State *L)
{
    if (index < 0 || index > item.childCount())
        return;
    // One change object spans the whole loop, so the batch counts as a single change of the view,
    // under one name.
    const QLuaItemChange change(L, item.treeWidget(), "TreeWidgetItem", "insertChildren");
    for (QTreeWidgetItem *child : luaItemsOf<QTreeWidgetItem>(table)) {
        // A skipped item does not advance index, so the inserted ones stay adjacent. Inserting A,
        // an already placed B, and C at 1 puts A at 1 and C at 2. An item listed twice is skipped
        // the second time, since it then has a parent.
        if (!canAdopt(item, child))
            continue;
        // Repeated for each item, because the ones inserted before it already count towards what
        // the tree holds. If a cycle throws part way, the earlier items stay inserted.
        checkNewChild(L, item, child, "insertChildren");
        item.insertChild(index++, child);
        handOverItem(child);
    }
}
void addChildrenOf(QTreeWidgetItem &item, const luabind::object &table, lua_State *L)
{
    if (luabind::type(table) != LUA_TTABLE)
        throw std::runtime_error("addChildren: a table of items expected");
    // childCount() is a valid insert position, so the range test in insertChildrenOf passes and
    // the items are appended in table order.
    insertChildrenOf(item, item.childCount(), table, L);
}
luabind::object takeChildOf(QTreeWidgetItem &item, int index, lua_State *L)
{
    // The change object is made before the child leaves the tree, and treeWidget() is null for an
    // item that stands in none.
    const QLuaItemChange change(L, item.treeWidget(), "TreeWidgetItem", "takeChild");
    return takenItemObject(L, item.takeChild(index));
}
luabind::object takeChildrenOf(QTreeWidgetItem &item, lua_State *L)
{
    const QLuaItemChange change(L, item.treeWidget(), "TreeWidgetItem", "takeChildren");
    luabind::object table = luabind::newtable(L);
    int index = 1;
    // takeChildren() detaches the whole list at once. Each child is then wrapped for Lua and
    // stored from index 1, in its former order.
    for (QTreeWidgetItem *child : item.takeChildren())
        table[index++] = takenItemObject(L, child);
    return table;
}

bool itemExpanded(const QTreeWidgetItem &i) { return i.isExpanded(); }
void setItemExpanded(QTreeWidgetItem &i, bool v) { i.setExpanded(v); }
bool itemSpanned(const QTreeWidgetItem &i) { return i.isFirstColumnSpanned(); }
void setItemSpanned(QTreeWidgetItem &i, bool v) { i.setFirstColumnSpanned(v); }
bool itemDisabled(const QTreeWidgetItem &i) { return i.isDisabled(); }
void setItemDisabled(QTreeWidgetItem &i, bool v) { i.setDisabled(v); }
// Null while the item stands in no tree.
QTreeWidget *itemTree(const QTreeWidgetItem &i) { return i.treeWidget(); }

// TreeWidget
void addTopLevelFromTable(QTreeWidget *tree, const luabind::object &table)
{
    lua_State *L = table.interpreter();
    const QLuaItemChange change(L, tree, "TreeWidget", "items");
    for (int i = 1;; ++i) {
        luabind::object value = table[i];
        const int type = luabind::type(value);
        if (type == LUA_TNIL)
            break;
        if (type == LUA_TTABLE) {
            // The unique_ptr keeps the new subtree until both checks have passed, so an exception
            // deletes it. It is released in the same statement that gives it to the tree.
            std::unique_ptr<QTreeWidgetItem> item(buildItem(L, value, false));
            luaCheckViewTexts(L, tree->model(), "TreeWidget", "item text", luaItemTextsSize(item.get()));
            luaCheckViewItems(L, tree->model(), "TreeWidget", "items", luaTreeItemCount(item.get()));
            tree->addTopLevelItem(item.release());
        } else if (type == LUA_TUSERDATA) {
            QTreeWidgetItem *item = nullptr;
            try {
                item = luabind::object_cast_nothrow<QTreeWidgetItem *>(value).get_value_or(nullptr);
            } catch (const std::exception &) {
            }
            if (item && !item->parent() && !item->treeWidget()) {
                luaCheckViewTexts(L, tree->model(), "TreeWidget", "item text", luaItemTextsSize(item));
                // A bound item arrives with whatever children it has gathered, so its nesting is
                // checked here; items built from tables met that bound in buildItem. The null
                // parent stands for the top level.
                luaCheckItemNesting(L, "TreeWidget", "items", nullptr, item);
                luaCheckViewItems(L, tree->model(), "TreeWidget", "items", luaTreeItemCount(item));
                tree->addTopLevelItem(item);
                handOverItem(item);
            }
        }
    }
}

// Each column holds a header section and the header item's values for it,
// outside Lua: charged to the script's state before the tree grows.
constexpr qint64 treeColumnBytes = 128;

// The first labels of the header (Qt keeps the labels of the columns past
// them), each held to the bound of item texts; the columns they add and the
// header's texts are charged to the script's state first.
void setTreeHeaderLabels(QTreeWidget &t, const QStringList &labels, lua_State *L)
{
    luaCheckItemTexts(L, "TreeWidget", "header label", labels);
    const QTreeWidgetItem *header = t.headerItem();
    // Counts the characters that the new labels displace, so that they are not weighed twice. With
    // headers "a", "bb", "ccc" and two new labels it is 1 + 2 = 3; "ccc" stays.
    qint64 replaced = 0;
    for (int c = 0; c < labels.size() && c < header->columnCount(); ++c)
        replaced += header->text(c).size();
    luaCheckViewTexts(L, t.model(), "TreeWidget", "header label", luaTextsSize(labels), replaced);
    // Labels can add columns but never remove them: two labels on three columns keep three, and
    // five labels make five. The text bytes therefore include the old texts of columns past the
    // labels.
    const int columns = qMax(int(labels.size()), t.columnCount());
    qint64 bytes = 0;
    for (int c = 0; c < columns; ++c)
        bytes += luaTextBytes(c < labels.size() ? labels.at(c) : header->text(c));
    // The charge is for the new total, not the increase: going from three columns to five passes 5
    // * 128 = 640 bytes.
    if (columns > t.columnCount())
        luaChargeObject(L, &t, qint64(columns) * treeColumnBytes);
    luaChargeObject(L, &t, "headerLabels", bytes);
    t.setHeaderLabels(labels);
}

// The order matters: properties come first, then the header labels, then the items. A columnCount
// key is thus in force before the labels, which may still raise it: columnCount 2 with three
// labels ends with three columns. A value that is not a table is ignored.
void applyTreeSteps(QTreeWidget *tree, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(tree)}}, table);
    treeWidgetMap().apply(tree, table);
    forEachNamedTable(table, [tree](const QString &name, const luabind::object &value) {
        // "header" is handled here because bindTreeWidget does not put it in the property map; the
        // comparison ignores case.
        if (name.compare(QLatin1String("header"), Qt::CaseInsensitive) == 0)
            setTreeHeaderLabels(*tree, luaItemTextsOf(value, "header", "TreeWidget", "header label"),
                                value.interpreter());
    });
    // Its 1..n values are the top-level items, each a table of column texts
    // and nested child tables, or an item.
    addTopLevelFromTable(tree, table);
}
void initTree(const luabind::argument &self)
{
    adoptQObject(self, new QTreeWidget);
}
void initTreeParent(const luabind::argument &self, QWidget *parent)
{
    // Obtained before the widget is created and kept in scope until it has been constructed and
    // adopted.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QTreeWidget(parent));
}
void initTreeTable(const luabind::argument &self, const luabind::object &table)
{
    auto *tree = new QTreeWidget;
    // Adopted before the table is applied, so the Lua object already holds the tree if a step
    // throws.
    adoptQObject(self, tree);
    applyTreeSteps(tree, table);
}
// Lets a script call an existing tree with a table. It returns the same object, so the call can
// stand in an expression such as an assignment.
luabind::object applyTreeTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *tree = luabind::object_cast<QTreeWidget *>(value))
        applyTreeSteps(tree, table);
    return value;
}

void collapseItemOf(QTreeWidget &t, QTreeWidgetItem *item) { t.collapseItem(item); }
void expandItemOf(QTreeWidget &t, QTreeWidgetItem *item) { t.expandItem(item); }
int indexOfTopLevelOf(QTreeWidget &t, QTreeWidgetItem *item) { return t.indexOfTopLevelItem(item); }
luabind::object itemAboveOf(QTreeWidget &t, QTreeWidgetItem *item, lua_State *L)
{
    return itemObject(L, t.itemAbove(item));
}
luabind::object itemBelowOf(QTreeWidget &t, QTreeWidgetItem *item, lua_State *L)
{
    return itemObject(L, t.itemBelow(item));
}
void removeItemWidgetOf(QTreeWidget &t, QTreeWidgetItem *item, int column)
{
    if (!luaViewColumnsIn(t, column))
        return;
    // The widget has to be looked up before Qt removes it, as itemWidget would no longer find it
    // afterwards. Later matches Qt, which disposes of a removed item widget through deleteLater.
    luaAdmitQtDeletion("TreeWidget.removeItemWidget", &t, t.itemWidget(item, column), QLuaQtDeletes::Later);
    t.removeItemWidget(item, column);
}
void setHeaderLabelOf(QTreeWidget &t, const QString &label, lua_State *L)
{
    // A list of one label, so column 0 gets the text and the other columns keep theirs.
    setTreeHeaderLabels(t, QStringList(label), L);
}
void setHeaderLabelsOf(QTreeWidget &t, const luabind::object &labels)
{
    setTreeHeaderLabels(t, luaItemTextsOf(labels, "setHeaderLabels", "TreeWidget", "header label"),
                        labels.interpreter());
}
int sortColumnOf(const QTreeWidget &t) { return t.sortColumn(); }
int topLevelCountOf(const QTreeWidget &t) { return t.topLevelItemCount(); }
luabind::object topLevelItemOf(QTreeWidget &t, int index, lua_State *L)
{
    return itemObject(L, t.topLevelItem(index));
}
QRect visualItemRectOf(QTreeWidget &t, QTreeWidgetItem *item) { return t.visualItemRect(item); }
void insertTopLevelOf(QTreeWidget &t, int index, QTreeWidgetItem *item, lua_State *L)
{
    // The same placement test as canAdopt, but without the walk for cycles: a top-level item gets
    // no item as its parent, so none can form.
    if (!item || item->parent() || item->treeWidget() || index < 0 || index > t.topLevelItemCount())
        return;
    luaCheckViewTexts(L, t.model(), "TreeWidget", "insertTopLevelItem", luaItemTextsSize(item));
    luaCheckItemNesting(L, "TreeWidget", "insertTopLevelItem", nullptr, item);
    luaCheckViewItems(L, t.model(), "TreeWidget", "insertTopLevelItem", luaTreeItemCount(item));
    const QLuaItemChange change(L, &t, "TreeWidget", "insertTopLevelItem");
    t.insertTopLevelItem(index, item);
    handOverItem(item);
}
void addTopLevelOf(QTreeWidget &t, QTreeWidgetItem *item, lua_State *L)
{
    // The current count is always a valid position, so this appends.
    insertTopLevelOf(t, t.topLevelItemCount(), item, L);
}
void insertTopLevelItemsOf(QTreeWidget &t, int index, const luabind::object &table, lua_State *L)
{
    if (luabind::type(table) != LUA_TTABLE)
        throw std::runtime_error("insertTopLevelItems: a table of items expected");
    const QLuaItemChange change(L, &t, "TreeWidget", "insertTopLevelItems");
    for (QTreeWidgetItem *item : luaItemsOf<QTreeWidgetItem>(table)) {
        // The count is read again for each item because it grows with the insertions, and index
        // advances just for the items inserted. A negative index inserts nothing.
        if (!item->parent() && !item->treeWidget() && index >= 0 && index <= t.topLevelItemCount()) {
            luaCheckViewTexts(L, t.model(), "TreeWidget", "insertTopLevelItems", luaItemTextsSize(item));
            luaCheckItemNesting(L, "TreeWidget", "insertTopLevelItems", nullptr, item);
            luaCheckViewItems(L, t.model(), "TreeWidget", "insertTopLevelItems", luaTreeItemCount(item));
            t.insertTopLevelItem(index++, item);
            handOverItem(item);
        }
    }
}
void addTopLevelItemsOf(QTreeWidget &t, const luabind::object &table, lua_State *L)
{
    insertTopLevelItemsOf(t, t.topLevelItemCount(), table, L);
}
luabind::object takeTopLevelOf(QTreeWidget &t, int index, lua_State *L)
{
    const QLuaItemChange change(L, &t, "TreeWidget", "takeTopLevelItem");
    return takenItemObject(L, t.takeTopLevelItem(index));
}
void setHeaderItemOf(QTreeWidget &t, QTreeWidgetItem *item, lua_State *L)
{
    // The current header item belongs to the tree, so assigning it again stops here and Qt is not
    // asked to replace it with itself.
    if (!item || item->parent() || item->treeWidget())
        return;
    luaCheckViewTexts(L, t.model(), "TreeWidget", "setHeaderItem", luaItemTextsSize(item));
    // Qt deletes the header item it replaces at once, and a header item
    // cannot be taken aside first.
    if (const QLuaItemDelivery *delivery = QLuaItemDelivery::of(&t)) {
        luaRaiseError(L, QStringLiteral("TreeWidget: setHeaderItem cannot replace the header item while the view "
                                        "delivers %1")
                             .arg(QLatin1String(delivery->what()))
                             .toUtf8()
                             .constData());
    }
    const QLuaItemChange change(L, &t, "TreeWidget", "setHeaderItem");
    t.setHeaderItem(item);
    handOverItem(item);
}
void setCurrentColumnOf(QTreeWidget &t, QTreeWidgetItem *item, int column) { t.setCurrentItem(item, column); }
void setCurrentCommandOf(QTreeWidget &t, QTreeWidgetItem *item, int column, int command)
{
    // The command is a sum of Qt's selection flags: Clear (1) plus Select (2) gives 3, which is
    // ClearAndSelect.
    t.setCurrentItem(item, column, QItemSelectionModel::SelectionFlags(command));
}
// A Lua "__lt" may delete items of any level, and the tree itself: each
// item is checked again after every ranking.
void rankLevels(QLuaItemSortScope &scope, QTreeWidgetItem *parent, const QPointer<QTreeWidget> &tree)
{
    std::vector<QTreeWidgetItem *> children;
    for (int i = 0, n = parent->childCount(); i < n; ++i)
        children.push_back(parent->child(i));
    children = scope.rank(children);
    for (QTreeWidgetItem *child : children) {
        // The tree is tested first, and isGone is asked about each pointer before it is used. A
        // lost parent ends this level; a lost child is just passed over.
        if (!tree || scope.isGone(parent))
            return;
        if (!scope.isGone(child))
            rankLevels(scope, child, tree);
    }
}
void sortTree(QTreeWidget &t, int column, double order, lua_State *L)
{
    // Qt's items compare in the sort column: set it first, without the
    // header sorting at once.
    const Qt::SortOrder sortOrder = luaEnum(order, Qt::AscendingOrder, Qt::DescendingOrder, "sort order");
    {
        const QSignalBlocker blocker(t.header());
        t.header()->setSortIndicator(column, sortOrder);
    }
    const auto rank = [&t](QLuaItemSortScope &scope, const QPointer<QTreeWidget> &alive) {
        // The invisible root's children are the top-level items, so starting there covers every
        // level in one walk.
        rankLevels(scope, t.invisibleRootItem(), alive);
    };
    luaSortItems(t, L, rank, [&t, column, sortOrder] { t.sortItems(column, sortOrder); });
}

int treeColumns(const QTreeWidget &t) { return t.columnCount(); }
void setTreeColumns(QTreeWidget &t, QLuaCoordinate v, lua_State *L)
{
    // A negative count becomes 0. The charge is for the whole new count, such as 384 bytes for
    // three columns, and is made before Qt allocates them.
    const int columns = qMax(0, int(v));
    luaChargeObject(L, &t, columns * treeColumnBytes);
    t.setColumnCount(columns);
}
int treeCurrentColumn(const QTreeWidget &t) { return t.currentColumn(); }
// The top-level items are this item's children, so a script can also reach and add them through
// the child methods of TreeWidgetItem.
luabind::object treeRoot(const QTreeWidget &t, lua_State *L) { return itemObject(L, t.invisibleRootItem()); }
luabind::object treeHeaderItem(const QTreeWidget &t, lua_State *L) { return itemObject(L, t.headerItem()); }
void setTreeHeaderItem(QTreeWidget &t, QTreeWidgetItem *item, lua_State *L) { setHeaderItemOf(t, item, L); }

// The constructors whose first argument is the view or parent item that
// takes the new item.
template <class Owner, class Class>
void defOwnedConstructors(Class &cls)
{
    using Item = QTreeWidgetItem;
    // As in Qt's own constructors, the int is the item type, and an Item after the owner is the
    // sibling that the new item follows.
    cls.def("__init", &luaInitItem<Item, Owner *>)
        .def("__init", &luaInitItem<Item, Owner *, int>)
        .def("__init", &luaInitItem<Item, Owner *, const QStringList &>)
        .def("__init", &luaInitItem<Item, Owner *, const QStringList &, int>)
        .def("__init", &luaInitItem<Item, Owner *, Item *>)
        .def("__init", &luaInitItem<Item, Owner *, Item *, int>);
}

} // namespace

luabind::scope bindTreeWidgetItem()
{
    using luabind::class_;
    QLuaPropertyMap &map = treeItemMap();
    class_<QTreeWidgetItem> cls("TreeWidgetItem");
    // A string list is accepted here only together with a type. A lone table goes to initItemTable
    // below, which reads strings as column texts and also takes keys and nested tables.
    cls.def("__init", &luaInitItem<QTreeWidgetItem>)
        .def("__init", &luaInitItem<QTreeWidgetItem, int>)
        .def("__init", &luaInitItem<QTreeWidgetItem, const QStringList &, int>);
    defOwnedConstructors<QTreeWidget>(cls);
    defOwnedConstructors<QTreeWidgetItem>(cls);
    cls.def("__init", &luaInitItem<QTreeWidgetItem, const QTreeWidgetItem &>)
        .def("__init", &initItemTable);
    luaItemOverridables<QTreeWidgetItem, treeItemMap, int>(cls);
    cls.def("child", &childOf)
        .def("childCount", &childCountOf)
        .def("columnCount", &columnCountOf)
        .def("indexOfChild", &indexOfChildOf)
        .def("addChild", &addChildOf)
        .def("insertChild", &insertChildOf)
        .def("addChildren", &addChildrenOf)
        .def("insertChildren", &insertChildrenOf)
        .def("takeChild", &takeChildOf)
        .def("takeChildren", &takeChildrenOf);
    // The display members take a column: methods here, where the list and
    // table items have properties.
    luaItemDisplayMembers<QTreeWidgetItem, int>([&cls](const char *name, const char *setName, auto get, auto set) {
        cls.def(name, get).def(setName, set);
    });
    luaTableProperty(cls, map, "expanded", &itemExpanded, &setItemExpanded);
    luaTableProperty(cls, map, "firstColumnSpanned", &itemSpanned, &setItemSpanned);
    luaTableProperty(cls, map, "hidden", &luaitem::hidden<QTreeWidgetItem>, &luaitem::setHidden<QTreeWidgetItem>);
    luaTableProperty(cls, map, "disabled", &itemDisabled, &setItemDisabled);
    luaItemStateProperties<QTreeWidgetItem>(cls, map);
    // Registered without a setter and without the map, so it is read-only and no key of an item
    // table.
    cls.property("treeWidget", &itemTree);
    return cls;
}

luabind::scope bindTreeWidget()
{
    using luabind::class_;
    using namespace treesignals;
    QLuaPropertyMap &map = treeWidgetMap();
    class_<QTreeWidget, QFrame> cls("TreeWidget");
    cls.def("__init", &initTree)
        .def("__init", &initTreeParent)
        .def("__init", &initTreeTable)
        .def("__call", &applyTreeTable)
        .def("collapseItem", &collapseItemOf)
        .def("expandItem", &expandItemOf)
        .def("indexOfTopLevelItem", &indexOfTopLevelOf)
        .def("itemAbove", &itemAboveOf)
        .def("itemBelow", &itemBelowOf)
        .def("itemWidget", &luaview::itemWidget<QTreeWidget, QTreeWidgetItem, int>)
        .def("setItemWidget", &luaview::setItemWidget<QTreeWidget, QTreeWidgetItem, int>)
        .def("removeItemWidget", &removeItemWidgetOf)
        .def("setHeaderLabel", &setHeaderLabelOf)
        .def("setHeaderLabels", &setHeaderLabelsOf)
        .def("sortColumn", &sortColumnOf)
        .def("sortItems", &sortTree)
        .def("topLevelItemCount", &topLevelCountOf)
        .def("topLevelItem", &topLevelItemOf)
        .def("visualItemRect", &visualItemRectOf)
        .def("addTopLevelItem", &addTopLevelOf)
        .def("insertTopLevelItem", &insertTopLevelOf)
        .def("addTopLevelItems", &addTopLevelItemsOf)
        .def("insertTopLevelItems", &insertTopLevelItemsOf)
        .def("takeTopLevelItem", &takeTopLevelOf)
        .def("setHeaderItem", &setHeaderItemOf)
        .def("itemAt", &luaview::itemAtPoint<QTreeWidget>)
        .def("itemAt", &luaview::itemAtXY<QTreeWidget>)
        .def("findItems", &luaview::findItems<QTreeWidget, int>);
    luaItemViewMembers<QTreeWidget, QTreeWidgetItem>(cls);
    // These add the forms with a column, and with a column and a selection command, to
    // setCurrentItem; the number of arguments tells them apart.
    cls.def("setCurrentItem", &setCurrentColumnOf).def("setCurrentItem", &setCurrentCommandOf);
    // Given the map, so that a table can set it; applyTreeSteps relies on this to have the columns
    // in place before the labels.
    luaTableProperty(cls, map, "columnCount", &treeColumns, &setTreeColumns);
    cls.property("currentColumn", &treeCurrentColumn);
    cls.property("currentItem", &luaview::currentItem<QTreeWidget>);
    cls.property("invisibleRootItem", &treeRoot);
    cls.property("headerItem", &treeHeaderItem, &setTreeHeaderItem);
    // Reading and writing differ: reading gives the header item, as headerItem does, while
    // assigning takes a table of labels and changes the texts of the existing header item.
    // Assigning to headerItem replaces the item itself.
    cls.property("header", &treeHeaderItem, &setHeaderLabelsOf);
    luaSignalProperty<QTreeWidget, currentItemChangedSignature>(cls, &map, "currentItemChanged");
    luaSignalProperty<QTreeWidget, itemActivatedSignature>(cls, &map, "itemActivated");
    luaSignalProperty<QTreeWidget, itemChangedSignature>(cls, &map, "itemChanged");
    luaSignalProperty<QTreeWidget, itemClickedSignature>(cls, &map, "itemClicked");
    luaSignalProperty<QTreeWidget, itemCollapsedSignature>(cls, &map, "itemCollapsed");
    luaSignalProperty<QTreeWidget, itemDoubleClickedSignature>(cls, &map, "itemDoubleClicked");
    luaSignalProperty<QTreeWidget, itemEnteredSignature>(cls, &map, "itemEntered");
    luaSignalProperty<QTreeWidget, itemExpandedSignature>(cls, &map, "itemExpanded");
    luaSignalProperty<QTreeWidget, itemPressedSignature>(cls, &map, "itemPressed");
    luaSignalProperty<QTreeWidget, itemSelectionChangedSignature>(cls, &map, "itemSelectionChanged");
    return cls;
}
