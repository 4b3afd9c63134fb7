/*
 * Gives Lua scripts the classes ListWidgetItem and ListWidget over Qt's QListWidgetItem and
 * QListWidget. The two bind functions at the end register constructors, methods, properties and
 * signals; the functions before them are the bodies. Rows made from strings become QLuaItem
 * objects here, after checks of text, view limits and memory, while an item the script made goes
 * into the list first and is then handed over. Properties registered with a map can also be set
 * from a table, in the constructor or by calling the object. The bind functions fill those maps,
 * so they must have run before a table is applied.
 */
#include "qtwidgets/qtwidgetbinding.h"

#include "engine/qscriptstate.h"

#include "qtwidgets/qluaitemmembers.h"
#include "qtwidgets/qluaitemviews.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluaenums.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QListWidget>
#include <QPointer>

namespace {

// The signatures have a namespace of their own: the list, tree and table
// units use the same names and may share a unity batch.
namespace listsignals {
// These serve as template arguments of luaSignalProperty, which a string literal cannot be, so
// each needs a named array. The text is Qt's normalized form, without spaces or const references:
// the signal that passes a const QString & is written with a plain QString.
const char currentItemChangedSignature[] = "currentItemChanged(QListWidgetItem*,QListWidgetItem*)";
const char currentRowChangedSignature[] = "currentRowChanged(int)";
const char currentTextChangedSignature[] = "currentTextChanged(QString)";
const char itemActivatedSignature[] = "itemActivated(QListWidgetItem*)";
const char itemChangedSignature[] = "itemChanged(QListWidgetItem*)";
const char itemClickedSignature[] = "itemClicked(QListWidgetItem*)";
const char itemDoubleClickedSignature[] = "itemDoubleClicked(QListWidgetItem*)";
const char itemEnteredSignature[] = "itemEntered(QListWidgetItem*)";
const char itemPressedSignature[] = "itemPressed(QListWidgetItem*)";
const char itemSelectionChangedSignature[] = "itemSelectionChanged()";
} // namespace listsignals

// One map for the whole program, made at the first call. It is reached through a function because
// luaInitItemTable and luaItemOverridables take that function as a template argument.
QLuaPropertyMap &listItemMap()
{
    static QLuaPropertyMap map;
    return map;
}

// bindListWidget fills this map and applyListTable reads it, so both must go through this function
// to meet the same object.
QLuaPropertyMap &listWidgetMap()
{
    static QLuaPropertyMap map;
    return map;
}

QListWidget *itemListWidget(const QListWidgetItem &i) { return i.listWidget(); }
// Looked up at every read, not stored, so the number follows inserts, removals and sorts; -1 for
// an item that is in no list.
int itemRow(const QListWidgetItem &i) { return i.listWidget() ? i.listWidget()->row(&i) : -1; }

// ListWidget
void appendStrings(QListWidget *list, const QStringList &strings, int row, lua_State *L)
{
    // The binding makes the rows itself, so that their life is known.
    luaRequireMemory(L, luaItemTextBytes(strings));
    // The row moves on with each text, which keeps the order of the strings: "a" and "b" from row
    // 2 on go in at 2 and 3.
    for (const QString &text : strings)
        list->insertItem(row++, new QLuaItem<QListWidgetItem>(L, false, text));
}

// Rows a long list adds between two looks at the run's clock and heap.
constexpr qsizetype rowsPerPart = 1024;

// Looks at the run's clock and heap between two parts of a long list.
void betweenParts(lua_State *L)
{
    // A false checkpoint becomes an error, which ends the loop of insertStrings that called.
    if (!QScriptState::checkpoint(L))
        luaRaiseError(L, luaStoppedMessage);
    luaRequireHeap(L);
}

// The strings of table as rows from row on: what they would take is checked
// before any is converted (a list of millions refused at once); they are
// converted in parts, each text held to the bound of item texts, and go in
// in parts, each charged and weighed with the list's texts, with a look at
// the clock between two, so that a long list neither holds the program past
// the question nor takes it past the budget. All are converted before the
// first goes in: a handler a row runs cannot disturb the traversal. A stop
// or "not enough memory" keeps the rows added so far.
void insertStrings(QListWidget &list, int row, const luabind::object &table, const char *what, lua_State *L)
{
    // Thrown for addItems and insertItems with another value, as "addItems: a table of strings
    // expected". applyListTable passes nested tables alone and never gets here.
    if (luabind::type(table) != LUA_TTABLE)
        throw std::runtime_error(std::string(what) + ": a table of strings expected");
    // Lives to the end of the function, so that one change spans the conversion and all the parts.
    const QLuaItemChange change(L, &list, "ListWidget", what);
    table.push(L);
    // Besides the texts, the size passed on covers an item and the QString that holds its text in
    // strings.
    const qint64 bytes = luaTableTextBytes(L, -1, luaItemBytes + qint64(sizeof(QString)));
    lua_pop(L, 1);
    luaRequireMemory(L, bytes);
    QStringList strings;
    // The iterator meets named entries too, and a value that is not a string is passed over,
    // numbers included: {"a", 5, "b"} gives the two rows "a" and "b".
    for (luabind::iterator it(table), end; it != end; ++it) {
        luabind::object element = *it;
        if (luabind::type(element) != LUA_TSTRING)
            continue;
        element.push(L);
        strings.append(luaToQString(L, -1));
        lua_pop(L, 1);
        // Checked while the list is still untouched, so one text that is refused keeps out all the
        // rows of the table.
        luaCheckText(L, "ListWidget", "item text", strings.back(), QLuaTextKind::Plain);
        // Counts the strings taken, not the entries met: the looks come after string 1024, 2048
        // and so on.
        if (strings.size() % rowsPerPart == 0)
            betweenParts(L);
    }
    // Inserting a row can run handlers, and one of them may delete the list; the loop asks this
    // pointer before it starts a part.
    const QPointer<QListWidget> alive(&list);
    // 2500 strings go in as 1024, 1024 and 452, since mid stops at the end of the list. An empty
    // table runs no part.
    for (qsizetype from = 0; from < strings.size() && alive; from += rowsPerPart) {
        if (strings.size() > rowsPerPart)
            betweenParts(L);
        const QStringList part = strings.mid(from, rowsPerPart);
        luaCheckViewTexts(L, list.model(), "ListWidget", what, luaTextsSize(part));
        luaCheckViewItems(L, list.model(), "ListWidget", what, part.size());
        // The row is bound again for each part, because a handler may have removed rows since the
        // last one.
        appendStrings(&list, part, qBound(0, row, list.count()), L);
        row += int(part.size());
    }
}

void applyListTable(QListWidget *list, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    // The order matters: the widget's properties, then the rows, then the list's own properties.
    // So currentRow = 1 beside {"a", "b"} finds its row, and sortingEnabled sorts rows that are
    // already there.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(list)}}, table);
    // Each nested table adds its strings at the end, whatever its key; count is read anew for
    // each. A string directly in the outer table adds no row here.
    for (luabind::iterator it(table), end; it != end; ++it) {
        luabind::object value = *it;
        if (luabind::type(value) == LUA_TTABLE)
            insertStrings(*list, list->count(), value, "ListWidget", table.interpreter());
    }
    listWidgetMap().apply(list, table);
}
void initList(const luabind::argument &self)
{
    adoptQObject(self, new QListWidget);
}
void initListParent(const luabind::argument &self, QWidget *parent)
{
    // The parent is asked before the list is made, so an error leaves nothing to delete. making
    // stays alive until self has adopted the list.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QListWidget(parent));
}
void initListTable(const luabind::argument &self, const luabind::object &table)
{
    auto *list = new QListWidget;
    // Adopted before the table is applied, so that the list already has its owner if an entry
    // raises an error.
    adoptQObject(self, list);
    applyListTable(list, table);
}
// Serves list{...} on a list that exists. It adds rows to those present rather than replacing
// them, and returns the same object so that the call can stand in an expression.
luabind::object applyListWidgetTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *list = luabind::object_cast<QListWidget *>(value))
        applyListTable(list, table);
    return value;
}

void addItems(QListWidget &list, const luabind::object &table, lua_State *L)
{
    insertStrings(list, list.count(), table, "addItems", L);
}
void insertItems(QListWidget &list, int row, const luabind::object &table, lua_State *L)
{
    // Bound here as well as in insertStrings, because the row also counts on from part to part:
    // with -5 the first part would go in at 0 but the second at 1019, inside the first, instead of
    // at 1024.
    insertStrings(list, qBound(0, row, list.count()), table, "insertItems", L);
}
// The checks and the memory question come before the item is made, so a refusal leaves the list as
// it was.
void addText(QListWidget &list, const QString &text, lua_State *L)
{
    luaCheckText(L, "ListWidget", "item text", text, QLuaTextKind::Plain);
    luaCheckViewTexts(L, list.model(), "ListWidget", "addItem", text.size());
    luaCheckViewItems(L, list.model(), "ListWidget", "addItem", 1);
    const QLuaItemChange change(L, &list, "ListWidget", "addItem");
    luaRequireMemory(L, luaItemBytes + luaTextBytes(text));
    list.addItem(new QLuaItem<QListWidgetItem>(L, false, text));
}
// Adds an item the script made; null does nothing. handOverItem comes after the list has taken the
// item, so an error from the checks leaves the item where it was.
void addItem(QListWidget &list, QListWidgetItem *item, lua_State *L)
{
    if (!item)
        return;
    luaCheckViewTexts(L, list.model(), "ListWidget", "addItem", luaItemTextsSize(item));
    luaCheckViewItems(L, list.model(), "ListWidget", "addItem", 1);
    const QLuaItemChange change(L, &list, "ListWidget", "addItem");
    list.addItem(item);
    handOverItem(item);
}
// Unlike insertItems, this gives the row to Qt as it came.
void insertText(QListWidget &list, int row, const QString &text, lua_State *L)
{
    luaCheckText(L, "ListWidget", "item text", text, QLuaTextKind::Plain);
    luaCheckViewTexts(L, list.model(), "ListWidget", "insertItem", text.size());
    luaCheckViewItems(L, list.model(), "ListWidget", "insertItem", 1);
    const QLuaItemChange change(L, &list, "ListWidget", "insertItem");
    luaRequireMemory(L, luaItemBytes + luaTextBytes(text));
    list.insertItem(row, new QLuaItem<QListWidgetItem>(L, false, text));
}
void insertItem(QListWidget &list, int row, QListWidgetItem *item, lua_State *L)
{
    if (!item)
        return;
    luaCheckViewTexts(L, list.model(), "ListWidget", "insertItem", luaItemTextsSize(item));
    luaCheckViewItems(L, list.model(), "ListWidget", "insertItem", 1);
    const QLuaItemChange change(L, &list, "ListWidget", "insertItem");
    list.insertItem(row, item);
    handOverItem(item);
}
luabind::object itemAtRow(QListWidget &list, int row, lua_State *L)
{
    // Qt answers null for a row outside 0 to count - 1, and itemObject receives that null.
    return itemObject(L, list.item(row));
}
// A copy of the item pointers in row order, for ranking before a sort; the items still belong to
// the list.
std::vector<QListWidgetItem *> rowsOf(const QListWidget &list)
{
    std::vector<QListWidgetItem *> items;
    items.reserve(size_t(list.count()));
    for (int i = 0, n = list.count(); i < n; ++i)
        items.push_back(list.item(i));
    return items;
}
void sortList(QListWidget &list, double order, lua_State *L)
{
    // Lua passes a number, so it is turned into one of Qt's two orders before any ranking begins.
    const Qt::SortOrder sortOrder = luaEnum(order, Qt::AscendingOrder, Qt::DescendingOrder, "sort order");
    // The first function ranks the rows as they stand, the second lets Qt sort them.
    luaSortItems(
        list, L, [&list](QLuaItemSortScope &scope, const QPointer<QListWidget> &) { scope.rank(rowsOf(list)); },
        [&list, sortOrder] { list.sortItems(sortOrder); });
}
void sortListAscending(QListWidget &list, lua_State *L)
{
    sortList(list, Qt::AscendingOrder, L);
}

int listCount(const QListWidget &l) { return l.count(); }
int listCurrentRow(const QListWidget &l) { return l.currentRow(); }
void setListCurrentRow(QListWidget &l, int v) { l.setCurrentRow(v); }
bool listSorting(const QListWidget &l) { return l.isSortingEnabled(); }
void setListSorting(QListWidget &l, bool v, lua_State *L)
{
    // Turning sorting on sorts at once; an error of a Lua "__lt" becomes
    // this call's, as sortItems' does.
    const QLuaItemChange change(L, &l, "ListWidget", "sortingEnabled");
    QLuaCallGuard guard(L);
    {
        // Ranking may run a Lua "__lt" that deletes the list, hence the test before the setter.
        // Turning sorting off needs no ranking.
        const QPointer<QListWidget> alive(&l);
        QLuaItemSortScope scope;
        if (v)
            scope.rank(rowsOf(l));
        if (alive)
            l.setSortingEnabled(v);
    }
    // Comes after the inner block, so the ranking scope has ended before an error is raised.
    guard.finish();
}

} // namespace

luabind::scope bindListWidgetItem()
{
    using luabind::class_;
    QLuaPropertyMap &map = listItemMap();
    class_<QListWidgetItem> cls("ListWidgetItem");
    // luabind picks the overload by the arguments; the last one takes a table and applies it
    // through listItemMap.
    cls.def("__init", &luaInitItem<QListWidgetItem>)
        .def("__init", &luaInitItem<QListWidgetItem, const QListWidgetItem &>)
        .def("__init", &luaInitItem<QListWidgetItem, const QString &>)
        .def("__init", &luaInitItem<QListWidgetItem, QListWidget *>)
        .def("__init", &luaInitItem<QListWidgetItem, QListWidget *, int>)
        .def("__init", &luaInitItem<QListWidgetItem, const QString &, QListWidget *>)
        .def("__init", &luaInitItem<QListWidgetItem, const QString &, QListWidget *, int>)
        .def("__init", &luaInitItemTable<QListWidgetItem, listItemMap>);
    luaItemOverridables<QListWidgetItem, listItemMap>(cls);
    luaItemDisplayProperties<QListWidgetItem>(cls, map);
    luaTableProperty(cls, map, "hidden", &luaitem::hidden<QListWidgetItem>, &luaitem::setHidden<QListWidgetItem>);
    // listWidget and row have no setter and are not in the map: an item changes them by moving,
    // not by assignment.
    cls.property("listWidget", &itemListWidget);
    cls.property("row", &itemRow);
    return cls;
}

luabind::scope bindListWidget()
{
    using luabind::class_;
    using namespace listsignals;
    QLuaPropertyMap &map = listWidgetMap();
    class_<QListWidget, QFrame> cls("ListWidget");
    // addItem, insertItem, itemAt and sortItems are each registered twice, and the argument types
    // or their number decide: a string goes to addText, an item to addItem.
    cls.def("__init", &initList)
        .def("__init", &initListParent)
        .def("__init", &initListTable)
        .def("__call", &applyListWidgetTable)
        .def("addItems", &addItems)
        .def("insertItems", &insertItems)
        .def("addItem", &addText)
        .def("addItem", &addItem)
        .def("insertItem", &insertText)
        .def("insertItem", &insertItem)
        .def("takeItem", &luaview::takeItem<QListWidget, int>)
        .def("item", &itemAtRow)
        .def("row", &luaview::row<QListWidget, QListWidgetItem>)
        .def("itemAt", &luaview::itemAtXY<QListWidget>)
        .def("itemAt", &luaview::itemAtPoint<QListWidget>)
        .def("currentItem", &luaview::currentItem<QListWidget>)
        .def("itemWidget", &luaview::itemWidget<QListWidget, QListWidgetItem>)
        .def("setItemWidget", &luaview::setItemWidget<QListWidget, QListWidgetItem>)
        .def("sortItems", &sortListAscending)
        .def("sortItems", &sortList);
    luaItemViewMembers<QListWidget, QListWidgetItem>(cls);
    cls.property("count", &listCount);
    luaTableProperty(cls, map, "currentRow", &listCurrentRow, &setListCurrentRow);
    luaTableProperty(cls, map, "sortingEnabled", &listSorting, &setListSorting);
    // The signals go into the map too, so a handler can stand in the table:
    // ListWidget{currentRowChanged = f}. It comes in after that table's rows, with the list's
    // other properties.
    luaSignalProperty<QListWidget, currentItemChangedSignature>(cls, &map, "currentItemChanged");
    luaSignalProperty<QListWidget, currentRowChangedSignature>(cls, &map, "currentRowChanged");
    luaSignalProperty<QListWidget, currentTextChangedSignature>(cls, &map, "currentTextChanged");
    luaSignalProperty<QListWidget, itemActivatedSignature>(cls, &map, "itemActivated");
    luaSignalProperty<QListWidget, itemChangedSignature>(cls, &map, "itemChanged");
    luaSignalProperty<QListWidget, itemClickedSignature>(cls, &map, "itemClicked");
    luaSignalProperty<QListWidget, itemDoubleClickedSignature>(cls, &map, "itemDoubleClicked");
    luaSignalProperty<QListWidget, itemEnteredSignature>(cls, &map, "itemEntered");
    luaSignalProperty<QListWidget, itemPressedSignature>(cls, &map, "itemPressed");
    luaSignalProperty<QListWidget, itemSelectionChangedSignature>(cls, &map, "itemSelectionChanged");
    return cls;
}
