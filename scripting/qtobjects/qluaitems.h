#ifndef QLUAITEMS_H
#define QLUAITEMS_H

// How the items of list, tree and table widgets cross into Lua.
//
// Items are not QObjects, so nothing tells a Lua value that a view deleted
// its item. Every item the binding makes is therefore a wrapper
// (QLuaItemWrapper, one per item class) whose destructor marks a shared
// life record dead; a Lua value of a dead item raises "object no longer
// exists". Items Qt made by itself (a cell the user typed into, a header)
// are checked against the view they were reached through instead.
//
// A wrapper made by a typed constructor sends "data", "setData" and "__lt" to
// the Lua class of its Lua value. A Lua error there is caught inside the Qt
// virtual, which then does what Qt would, and is raised again when the bound
// call that led there returns (QLuaCallGuard). The wrappers made by the
// table constructors and the text forms of the add operations never call Lua.
//
// Ownership: the Lua value owns the item until a view or a parent item takes
// it (handOver); while owned there, the item keeps its Lua value alive, so
// Lua overrides keep working after the script dropped its reference; a take
// operation gives it back (pushTakenItem).

#include "qtobjects/qluaobjects.h"
#include "values/qluamemory.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QListWidgetItem>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Whether an item still lives and who owns it.
struct QLuaItemLife
{
    bool alive = true;
    // The Lua value (not a view or a parent item) deletes the item.
    bool luaOwned = true;
};

// Calls from Qt into Lua that concern a view: a signal sent by a view or one
// of its parts (its model, selection model, header), or an item's virtual
// (data, setData, "__lt"). Qt goes on using the view's rows, indices and
// items when Lua returns, so while one runs nothing the binding frees goes at
// once (luaDeleteItems), and a view whose items Qt is asking, or whose items
// a bound call of the binding is changing, refuses further changes
// (QLuaItemChange).
class QLuaItemDelivery
{
public:
    // target: what Qt delivers for (a signal's sender, an item's view; null
    // when unknown); what: the signal's or the virtual's name as scripts know
    // it, kept as given (a literal or a text outliving the delivery);
    // itemVirtual: Qt asks one of the view's items.
    QLuaItemDelivery(const QObject *target, const char *what, bool itemVirtual);
    ~QLuaItemDelivery();
    QLuaItemDelivery(const QLuaItemDelivery &) = delete;
    QLuaItemDelivery &operator=(const QLuaItemDelivery &) = delete;

    // Whether any call from Qt into Lua runs: these, and the event filters
    // and virtuals QLuaQtCall brackets.
    static bool running();
    // The innermost delivery for view or an object inside it; null when none.
    static const QLuaItemDelivery *of(const QObject *view);
    const char *what() const { return m_what; }
    bool itemVirtual() const { return m_itemVirtual; }

private:
    // Only compared, never used: a signal's sender may be going (its
    // "destroyed"), or go while the handler runs.
    const QObject *m_target;
    const char *m_what;
    bool m_itemVirtual;
};

// Brackets a bound call that adds, takes, removes, deletes or reorders items
// of view (a list, tree or table widget; null: the items stand in no view and
// nothing is checked). Raises "<className>: <member> cannot change the items
// while ..." (changing nothing) when Qt is inside such a change of the same
// view (a handler of a signal the change sent, such as the current row moving
// off a taken row) or is asking one of its items' virtuals: Qt's own change
// or sort of those rows would go on over rows that moved under it.
class QLuaItemChange
{
public:
    QLuaItemChange(lua_State *L, QObject *view, const char *className, const char *member);
    ~QLuaItemChange();
    QLuaItemChange(const QLuaItemChange &) = delete;
    QLuaItemChange &operator=(const QLuaItemChange &) = delete;

private:
    bool m_open = false;
};

// How many bound calls have changed a view's items while Qt called into Lua,
// since the program started: a slot of the program reached by the same
// signal after such a handler must not trust the indices it was given.
quint64 luaItemChangesInHandlers();

// An item to delete and how (by its class's destructor).
struct QLuaDoomedItem
{
    void *item;
    void (*destroy)(void *);
    // Marks the item (and its descendants) dead for Lua.
    void (*kill)(void *);
};
// Deletes items (each in no view and no parent item any more) now, or, while
// Qt calls into Lua (QLuaItemDelivery::running), once control is back in the
// event loop or L's state closes, whichever comes first: Qt may still hold
// their rows' indices or the items themselves when Lua returns. Deferred
// wrappers die for Lua at once (a value of one raises "object no longer
// exists"), their descendants with them.
void luaDeleteItems(lua_State *L, std::vector<QLuaDoomedItem> items);
template <class Item>
QLuaDoomedItem luaDoomedItem(Item *item);

// Deletes item and its descendants without recursion: Qt's own destructor
// deletes each level one frame deeper on the stack.
void luaDeleteTreeItem(QTreeWidgetItem *item);

// How deep items stand: the top-level item (or an item in no view and
// without parent) is level 1. The levels of an item tree are held to the
// bound of object trees (luaMostNesting): Qt expands, lays out, paints and
// deletes them by recursion.
int luaTreeItemLevel(const QTreeWidgetItem *item);
// How many levels item and its descendants span (1 for an item without
// children); 0 for null.
int luaTreeItemHeight(const QTreeWidgetItem *item);
// Raises "<className>: <member> nests items more than N levels deep" when
// child (with its descendants) placed under parent (null or a tree's
// invisible root: at the top level) would stand deeper than luaMostNesting.
// Nothing for a null child.
void luaCheckItemNesting(lua_State *L, const char *className, const char *member, const QTreeWidgetItem *parent,
                         const QTreeWidgetItem *child);
// The same for a new item spanning height levels.
void luaCheckItemLevels(lua_State *L, const char *className, const char *member, const QTreeWidgetItem *parent,
                        int height);

// What an item the binding makes is charged to the state's budget: the item
// and the view's row for it, and beyond that the values it stores at their
// size (luaVariantBytes: its texts, tool tips, texture brushes) and each
// column a tree item holds. A bound call making items or setting their
// values checks with luaRequireMemory before it does (luaItemTextBytes).
constexpr qint64 luaItemBytes = 256;
constexpr qint64 luaItemColumnBytes = 64;
// What items with these texts take, charged as above.
qint64 luaItemTextBytes(const QStringList &texts);

// The part every wrapper adds to its Qt item.
class QLuaItemLink
{
public:
    // callsLua: the item sends its virtuals to its Lua class. The item is
    // charged to L's state (unchecked) until it is deleted.
    QLuaItemLink(lua_State *L, bool callsLua);
    virtual ~QLuaItemLink();
    QLuaItemLink(const QLuaItemLink &) = delete;
    QLuaItemLink &operator=(const QLuaItemLink &) = delete;

    const std::shared_ptr<QLuaItemLife> &life() const { return m_life; }
    // The view the item stands in; null when none.
    virtual QObject *viewObject() const = 0;
    // Whether Lua runs inside an item's virtual (a Qt sort may be under way).
    static bool luaRunning();
    // Whether the item's virtuals go to the Lua class of its own Lua value.
    bool callsLuaMethods() const { return m_callsLua && m_hasLuaValue; }

    // Pushes the item's own Lua value; false (nothing pushed) when it has
    // none any more or the state closed.
    bool pushLuaValue(lua_State *L) const;
    // Makes the value at index the item's own Lua value.
    void rememberLuaValue(lua_State *L, int index);
    // A view or parent item owns the item from now on; the Lua value, when
    // there is one, is kept alive by the item.
    void handOver();
    // Lua owns the item again.
    void takeBack();

    enum class CallResult
    {
        Done,    // the Lua method ran; its results were read
        Missing, // no Lua method of that name, or no Lua to call
        Failed   // the method raised, or readResults refused its result
    };
    // Calls the Lua method name with self and nargs arguments that pushArgs
    // pushes; readResults reads the one result on top (may throw). A failure
    // is recorded for the bound call waiting for it.
    CallResult callLua(const char *name, const std::function<void(lua_State *)> &pushArgs, int nargs,
                       const std::function<void(lua_State *)> &readResults) const;

protected:
    // What the item stores for (column, role) now takes bytes, charged
    // (unchecked) in place of what was charged for it; columns: how many
    // columns of values the item holds now.
    void chargeValue(int column, int role, qint64 bytes, int columns);

    // The item's data(keys..., role) asked of its Lua class; false (value
    // untouched) when the item's own data answers instead, or when the answer
    // is a text past the bound of the role (an error recorded for the bound
    // call waiting, naming className, as the class's members name it).
    bool luaData(std::initializer_list<int> keys, QVariant &value, const char *className) const;
    // setData(keys..., value) given to the Lua class; false when the item
    // stores the value itself. Either way a standing sort order is dropped.
    bool luaSetData(std::initializer_list<int> keys, const QVariant &value);

private:
    std::shared_ptr<QLuaItemLife> m_life;
    std::shared_ptr<QLuaStateToken> m_token;
    bool m_callsLua;
    bool m_hasLuaValue = false;
    int m_strongRef;
    QLuaMemoryCharge m_charge;
    // What each (column, role) is charged, their sum, and the columns.
    QHash<qint64, qint64> m_valueBytes;
    qint64 m_valuesTotal = 0;
    int m_columns = 1;
};

// The link of an item, null for an item Qt made by itself.
template <class Item>
QLuaItemLink *itemLink(const Item *item)
{
    return dynamic_cast<QLuaItemLink *>(const_cast<Item *>(item));
}

// A Qt item of class Item with its link. Columns: what the item's data and
// setData take before the role (a tree item's column; nothing for list and
// table items).
template <class Item, class... Columns>
class QLuaItemWrapper : public Item, public QLuaItemLink
{
public:
    // args: those of one of Item's own constructors.
    template <class... Args>
    QLuaItemWrapper(lua_State *L, bool callsLua, Args &&...args)
        : Item(std::forward<Args>(args)...)
        , QLuaItemLink(L, callsLua)
    {
        chargeMadeValues();
    }
    ~QLuaItemWrapper() override;

    QObject *viewObject() const override;
    QVariant data(Columns... column, int role) const override;
    void setData(Columns... column, int role, const QVariant &value) override;
    // Qt's own setData, never the Lua class's, with the value charged as the
    // virtual charges it (the default a Lua override calls through).
    void setOwnData(Columns... column, int role, const QVariant &value);
    bool operator<(const Item &other) const override;

private:
    // Qt's constructors store their texts (or a copy's values) without the
    // virtual setData.
    void chargeMadeValues();
};

// The wrapper of each item class, made in qluaitems.cpp.
template <class Item>
struct QLuaItemWrapperOf
{
    using type = QLuaItemWrapper<Item>;
};
template <>
struct QLuaItemWrapperOf<QTreeWidgetItem>
{
    using type = QLuaItemWrapper<QTreeWidgetItem, int>;
};
template <class Item>
using QLuaItem = typename QLuaItemWrapperOf<Item>::type;

extern template class QLuaItemWrapper<QListWidgetItem>;
extern template class QLuaItemWrapper<QTreeWidgetItem, int>;
extern template class QLuaItemWrapper<QTableWidgetItem>;

// Holds one item for one Lua value.
class QLuaItemHolder : public QLuaTrackedHolder
{
public:
    // life: of a wrapper (null for an item Qt made, which is then checked
    // against view through contains). owner: this value deletes the item
    // while the item's life says Lua owns it.
    QLuaItemHolder(void *naked, luabind::detail::class_id staticId, std::shared_ptr<QLuaItemLife> life,
                   QObject *view, bool (*contains)(QObject *, const void *), bool owner, void (*destroy)(void *));
    ~QLuaItemHolder() override;
    std::pair<void *, int> get(luabind::detail::cast_graph const &casts,
                               luabind::detail::class_id target) const override;
    void release() override { m_owner = false; }

private:
    bool valid() const;

    void *m_naked;
    luabind::detail::class_id m_static;
    std::shared_ptr<QLuaItemLife> m_life;
    QPointer<QObject> m_view;
    bool (*m_contains)(QObject *, const void *);
    bool m_owner;
    void (*m_destroy)(void *);
};

// Makes item (a wrapper) the C++ instance of the Lua value being constructed;
// handedOver: a view or parent item already owns it.
template <class Item>
void adoptItem(const luabind::argument &self, Item *item, bool handedOver);

// Pushes item (nil for null): its own Lua value when it has one, else a new
// value that owns nothing. Item: one of the three item classes.
template <class Item>
void pushItem(lua_State *L, Item *item);

// Pushes an item a take operation gave back (nil for null): Lua owns it from
// now on. An item Qt made is replaced by a wrapper copy (children moved
// along), so that its life is known from then on.
template <class Item>
void pushTakenItem(lua_State *L, Item *item);

// Pushes a copy of other's stored values, owned by Lua, without its Lua class
// or fields: the other item as a Lua "__lt" sees it.
template <class Item>
void pushItemCopy(lua_State *L, const Item &other);

// What push pushed for item, as a luabind object.
template <class Item>
luabind::object pushedItemObject(lua_State *L, void (*push)(lua_State *, Item *), Item *item)
{
    push(L, item);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}
template <class Item>
luabind::object itemObject(lua_State *L, Item *item)
{
    return pushedItemObject(L, &pushItem<Item>, item);
}
template <class Item>
luabind::object takenItemObject(lua_State *L, Item *item)
{
    return pushedItemObject(L, &pushTakenItem<Item>, item);
}

// A view or parent item takes item (null does nothing).
template <class Item>
void handOverItem(Item *item)
{
    if (QLuaItemLink *link = itemLink(item))
        link->handOver();
}

// Sorting through Lua "__lt": Qt's sort algorithms assume a consistent order
// and read past their range when a comparison contradicts an earlier one (a
// Lua "__lt" that raised halfway, or one that is simply inconsistent). A
// bound sort therefore orders each group of items first with a merge sort that
// stays in range whatever the comparisons say, then lets Qt sort while every
// wrapper of the groups answers from that order.
//
// Sorts Qt starts by itself (a header click, sorting turned on through the Qt
// property, sortByColumn, an insert or an edit in a sorted view) get the same
// treatment lazily: the first comparison of a wrapper outside a bound sort
// ranks the group it sorts in (the list's rows, the item's siblings, the
// table column) into a standing order, and later comparisons answer from it.
// The standing order is dropped whenever what it ranks may have changed (a
// wrapper's data set, an item handed over, taken or deleted, a bound call
// starting, control going back to the event loop), never while Lua runs
// inside an item's virtual, which is the only way Qt's own sort reaches Lua.
class QLuaItemSortScope
{
public:
    QLuaItemSortScope();
    ~QLuaItemSortScope();
    QLuaItemSortScope(const QLuaItemSortScope &) = delete;
    QLuaItemSortScope &operator=(const QLuaItemSortScope &) = delete;

    // Orders one group of sibling items with their operator<. A Lua "__lt"
    // may delete items on the way (clear the view, take its items, collect
    // the view's parent): the items still alive afterwards, in their given
    // order.
    template <class Item>
    std::vector<Item *> rank(const std::vector<Item *> &items);
    // Whether item (a wrapper) was deleted while this scope ranked.
    bool isGone(const void *item) const { return m_gone.contains(item); }
    // Whether a bound sort is under way.
    static bool active();

    // The rank of an item while a scope is ranking for Qt's sort; null
    // otherwise.
    static const int *rankOf(const void *item);
    // Whether a comparison through Lua failed in the running scope: the
    // remaining comparisons stop calling Lua.
    static bool failed();
    static void noteFailure();

    // Drops the standing order of Qt-started sorts; does nothing while Lua
    // runs inside an item's virtual (a Qt sort may be under way).
    static void forgetStandingOrder();
    // Drops a deleted item from the standing order.
    static void forgetItem(const void *item);

    // a < b for a merge sort ranking items: a wrapper asks its Lua class (or
    // Qt's default order), never a rank.
    template <class Item>
    static bool rankingLess(const Item *a, const Item *b)
    {
        if (itemLink(a))
            s_direct = true;
        const bool less = *a < *b;
        s_direct = false;
        return less;
    }
    // Whether the comparison starting is a ranking's own; clears the mark.
    static bool takeDirect()
    {
        const bool direct = s_direct;
        s_direct = false;
        return direct;
    }

    // Orders items with less in a merge sort that stays in range whatever
    // less answers; less is never asked about an item deleted meanwhile, and
    // such items are dropped from items.
    static void mergeOrder(std::vector<const void *> &items,
                           const std::function<bool(const void *, const void *)> &less);

private:
    static bool s_direct;
    void rankPointers(std::vector<const void *> &items, const std::function<bool(const void *, const void *)> &less);
    QHash<const void *, int> m_ranks;
    QSet<const void *> m_gone;
    QLuaItemSortScope *m_outer;
};

template <class Item>
std::vector<Item *> QLuaItemSortScope::rank(const std::vector<Item *> &items)
{
    std::vector<const void *> pointers(items.begin(), items.end());
    rankPointers(pointers, [](const void *a, const void *b) {
        return rankingLess(static_cast<const Item *>(a), static_cast<const Item *>(b));
    });
    std::vector<Item *> alive;
    for (Item *item : items) {
        if (!m_gone.contains(item))
            alive.push_back(item);
    }
    return alive;
}

// Calls f with item (null: nothing) and each of its descendants, walked on a
// stack of our own.
template <class Item, class F>
void luaForEachTreeItem(Item *item, F f)
{
    std::vector<Item *> pending;
    if (item)
        pending.push_back(item);
    while (!pending.empty()) {
        Item *next = pending.back();
        pending.pop_back();
        f(next);
        for (int i = 0, n = next->childCount(); i < n; ++i)
            pending.push_back(next->child(i));
    }
}

// Marks the wrappers among item and its descendants dead for Lua.
void luaKillTreeItem(QTreeWidgetItem *item);

template <class Item>
QLuaDoomedItem luaDoomedItem(Item *item)
{
    if constexpr (std::is_same_v<Item, QTreeWidgetItem>) {
        return {item, [](void *p) { luaDeleteTreeItem(static_cast<QTreeWidgetItem *>(p)); },
                [](void *p) { luaKillTreeItem(static_cast<QTreeWidgetItem *>(p)); }};
    } else {
        return {item, [](void *p) { delete static_cast<Item *>(p); },
                [](void *p) {
                    if (QLuaItemLink *link = itemLink(static_cast<Item *>(p)))
                        link->life()->alive = false;
                }};
    }
}

template <class Item>
void adoptItem(const luabind::argument &self, Item *item, bool handedOver)
{
    using namespace luabind::detail;
    lua_State *L = self.interpreter();
    object_rep *rep = luabind::touserdata<object_rep>(self);
    QLuaItemLink *link = itemLink(item);
    luaPlaceHolder<QLuaItemHolder>(L, rep, static_cast<void *>(item), registered_class<Item>::id, link->life(),
                                   nullptr, nullptr, true, [](void *p) { delete static_cast<Item *>(p); });
    self.push(L);
    link->rememberLuaValue(L, lua_gettop(L));
    lua_pop(L, 1);
    if (handedOver)
        link->handOver();
}

#endif // QLUAITEMS_H
