#ifndef QLUAVIEWTEXTS_H
#define QLUAVIEWTEXTS_H

// The texts of a view's items together. A list, tree or table view (and a
// combo box's list) measures every item's text for its layout whenever it is
// shown or its items change, in one pass no look at the run's clock can
// break: three thousand items of a hundred thousand characters held the
// program for half a minute. Each text passes the bound of item texts one by
// one; the texts of one model's items (every column and level, its header
// labels) are held to luaViewTextLimit characters in all as well, however
// many calls put them there.

#include <QStringList>
#include <QtGlobal>

struct lua_State;
class QAbstractItemModel;
class QString;

class QListWidgetItem;
class QTableWidgetItem;
class QTreeWidgetItem;

constexpr qint64 luaViewTextLimit = 1000000;
// The most items one list or tree view holds, every level counted: as many
// as the characters its texts hold in all, so that items of empty texts are
// no way past that bound (the view lays each out all the same).
constexpr qint64 luaMostViewItems = luaViewTextLimit;

// Raises "<className>: <member> makes the item texts longer than N
// characters in all" when the texts model holds (its items' display texts
// and its header labels) and added characters more, replaced characters of
// them going, would pass luaViewTextLimit. Nothing is raised for a null model. What model holds is
// followed from the first check on (a running upper bound kept from its
// signals, counted afresh when it would refuse), so that a check costs what
// the call adds, not what the view holds.
void luaCheckViewTexts(lua_State *L, const QAbstractItemModel *model, const char *className, const char *member,
                       qint64 added, qint64 replaced = 0);

// Raises "<className>: <member> makes the view hold more than N items" when
// the items model holds (every level) and added items more would pass
// luaMostViewItems; followed as the texts are. Nothing for a null model.
void luaCheckViewItems(lua_State *L, const QAbstractItemModel *model, const char *className, const char *member,
                       qint64 added);
// How many items item and its descendants are (1 for an item without
// children, 0 for null).
qint64 luaTreeItemCount(const QTreeWidgetItem *item);

// The characters of texts together.
qint64 luaTextsSize(const QStringList &texts);
// The characters of the texts an item stores (Qt's own, never asked of a
// Lua class): every column's, and for a tree item its descendants' too.
qint64 luaItemTextsSize(const QListWidgetItem *item);
qint64 luaItemTextsSize(const QTableWidgetItem *item);
qint64 luaItemTextsSize(const QTreeWidgetItem *item);
// The model of the view an item stands in; null for an item in none.
const QAbstractItemModel *luaItemModel(const QListWidgetItem *item);
const QAbstractItemModel *luaItemModel(const QTableWidgetItem *item);
const QAbstractItemModel *luaItemModel(const QTreeWidgetItem *item);

#endif // QLUAVIEWTEXTS_H
