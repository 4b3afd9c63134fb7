/*
 * Gives Qt's list, tree and table items a life in Lua: who owns an item, whether a Lua handle to
 * it still holds, and how Qt's virtuals reach methods a script defines. A QLuaItemLink sits in
 * items made for Lua and shares its life record with the QLuaItemHolder inside the Lua value;
 * items Qt made have no link and are looked up in their view at each use. Virtual calls go from
 * QLuaItemWrapper through callLua to the script and fall back to Qt's own data. Deliveries and
 * item changes are kept on two stacks, which refuse changes and postpone deletions while Qt is
 * still using the items.
 */
#include "qtobjects/qluaitems.h"
#include "qtobjects/qluaprotected.h"

#include "values/qluatexts.h"
#include "values/qluawindowcost.h"
#include "values/qluavalues.h"

#include <luabind/detail/class_rep.hpp>

#include <lua.hpp>

#include <QCoreApplication>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace {

// Registry keys: the weak table of the items' own Lua values, and what a
// missing method answers.
const char itemValuesKey = 0;
// The address is the marker, not the value: callLua compares the returned light userdata with it,
// so no value a script makes by ordinary means can be taken for "no such method".
const char missingMethodKey = 0;

const char goneMessage[] = "object no longer exists";

// Takes the scope's token when the state has a scope, else the one luaStateToken gives. Links
// reach Lua through token->state, which they test for null before any Lua call.
std::shared_ptr<QLuaStateToken> tokenOf(lua_State *L)
{
    if (QLuaStateScope *scope = QLuaStateScope::of(L))
        return scope->token();
    return luaStateToken(L);
}

// In protected mode: name, self, arguments. A Lua function found under name
// on self (its Lua class included) is called with self and the arguments;
// a bound member or nothing answers the missing marker.
int dispatchToLuaClass(lua_State *L)
{
    lua_pushvalue(L, 1);
    // The lookup may run the script's own __index, which can raise an error; that is why it
    // happens here, under callLua's lua_pcall.
    lua_gettable(L, 2);
    if (!lua_isfunction(L, -1) || lua_iscfunction(L, -1)) {
        lua_pushlightuserdata(L, const_cast<char *>(&missingMethodKey));
        return 1;
    }
    // The function takes the place of the name, so the stack is already laid out for the call. For
    // a tree item's data the stack holds name, self, column, role; after the replacement the top
    // is 4 and 3 arguments are passed.
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// How deep Lua runs inside the virtuals of items.
int itemCallDepth = 0;

// Qt's own items are checked against the view they were reached through.
QObject *viewOf(const QListWidgetItem &item) { return item.listWidget(); }
QObject *viewOf(const QTreeWidgetItem &item) { return item.treeWidget(); }
QObject *viewOf(const QTableWidgetItem &item) { return item.tableWidget(); }

// The unnamed first parameter just selects the overload. The item is compared by address and not
// dereferenced, so a pointer to an item already deleted may be passed.
bool viewHolds(const QListWidgetItem *, QObject *view, const void *item)
{
    auto *list = static_cast<QListWidget *>(view);
    for (int i = 0, n = list->count(); i < n; ++i)
        if (list->item(i) == item)
            return true;
    return false;
}

bool viewHolds(const QTreeWidgetItem *, QObject *view, const void *item)
{
    auto *tree = static_cast<QTreeWidget *>(view);
    // The header item and the invisible root are not met by the iterator below, yet a script can
    // hold either.
    if (tree->headerItem() == item || tree->invisibleRootItem() == item)
        return true;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (*it == item)
            return true;
    return false;
}

// Looks through headers, cells and the prototype. Each check may visit every cell, so its cost
// grows with rows times columns.
bool viewHolds(const QTableWidgetItem *, QObject *view, const void *item)
{
    auto *table = static_cast<QTableWidget *>(view);
    const int rows = table->rowCount();
    const int columns = table->columnCount();
    for (int c = 0; c < columns; ++c)
        if (table->horizontalHeaderItem(c) == item)
            return true;
    for (int r = 0; r < rows; ++r) {
        if (table->verticalHeaderItem(r) == item)
            return true;
        for (int c = 0; c < columns; ++c)
            if (table->item(r, c) == item)
                return true;
    }
    return table->itemPrototype() == item;
}

// An item Qt made gets the view it is in and the check that it still is.
template <class Item>
void pushNewHolder(lua_State *L, Item *item, bool owner)
{
    using namespace luabind::detail;
    class_rep *cls = qluaobjects_detail::classFor(L, registered_class<Item>::id, registered_class<Item>::id);
    object_rep *instance = push_new_instance(L, cls);
    // An item with a link is judged by its shared life record. One without gets the view it stands
    // in now and the search function, and becomes invalid once that view is gone or no longer
    // holds it.
    QLuaItemLink *link = itemLink(item);
    bool (*holds)(QObject *, const void *) = [](QObject *view, const void *p) {
        return viewHolds(static_cast<const Item *>(nullptr), view, p);
    };
    luaPlaceHolder<QLuaItemHolder>(L, instance, static_cast<void *>(item), registered_class<Item>::id,
                                   link ? link->life() : nullptr, link ? nullptr : viewOf(*item),
                                   link ? nullptr : holds, owner, [](void *p) { delete static_cast<Item *>(p); });
}

// Needs an item with a link, which pushTakenItem sees to. The item's earlier Lua value is reused
// when it still exists, so a script gets back the same object with its own fields.
template <class Item>
void pushTakenWrapper(lua_State *L, Item *item)
{
    QLuaItemLink *link = itemLink(item);
    if (!link->pushLuaValue(L)) {
        pushNewHolder<Item>(L, item, true);
        link->rememberLuaValue(L, -1);
    }
    // Comes last: it drops the registry reference, and by now the value on the stack keeps the Lua
    // object from being collected.
    link->takeBack();
}

// The calls from Qt into Lua that concern a view, innermost last.
std::vector<const QLuaItemDelivery *> deliveries;

// The views whose items a bound call is changing, innermost last.
struct ItemChange
{
    // A guarded pointer: it turns null when the view is deleted during the change, so a new view
    // at the same address does not match a stale entry.
    QPointer<QObject> view;
    const char *className;
    const char *member;
};
std::vector<ItemChange> itemChanges;
quint64 changesInHandlers = 0;

// Items whose deletion waits until Qt's calls into Lua have returned.
class QLuaItemBin : public QObject
{
public:
    explicit QLuaItemBin(std::vector<QLuaDoomedItem> items)
        : m_items(std::move(items))
    {
    }
    // Runs from deleteLater, or earlier if the parent goes first; either way the items are
    // destroyed once.
    ~QLuaItemBin() override
    {
        const QLuaNoLoop deleting(luaNoLoopDeletingItems);
        for (const QLuaDoomedItem &doomed : m_items)
            doomed.destroy(doomed.item);
    }

private:
    std::vector<QLuaDoomedItem> m_items;
};

} // namespace

QLuaItemDelivery::QLuaItemDelivery(const QObject *target, const char *what, bool itemVirtual)
    : m_target(target)
    , m_what(what ? what : "")
    , m_itemVirtual(itemVirtual)
{
    deliveries.push_back(this);
}

// Pops the last entry without looking whether it is this one, so deliveries must end in the
// reverse order of their making, as local variables do.
QLuaItemDelivery::~QLuaItemDelivery()
{
    deliveries.pop_back();
}

bool QLuaItemDelivery::running()
{
    return !deliveries.empty() || QLuaQtCall::running();
}

// Finds the innermost delivery that concerns the view or one of its parts, null when there is
// none. Targets may be dead by now, so they are compared as addresses only.
const QLuaItemDelivery *QLuaItemDelivery::of(const QObject *view)
{
    if (deliveries.empty() || !view)
        return nullptr;
    // The view's parts (model, selection model, header, viewport) send its
    // signals and take its events; they are looked for among what the view
    // holds, so that no delivery's target is used.
    QList<QObject *> parts;
    // The search through the view's children is put off until a target other than the view itself
    // turns up, and is then done once for the whole loop.
    bool partsRead = false;
    for (auto it = deliveries.rbegin(); it != deliveries.rend(); ++it) {
        const QObject *target = (*it)->m_target;
        if (!target)
            continue;
        if (target == view)
            return *it;
        if (!partsRead) {
            parts = view->findChildren<QObject *>();
            partsRead = true;
        }
        if (parts.contains(target))
            return *it;
    }
    return nullptr;
}

// Opens a change of the view's items or raises an error. Refused are any change while the view
// asks an item's virtual, and a second change while one of the same view is still open; a handler
// running outside such a change may alter items. A null view opens nothing.
QLuaItemChange::QLuaItemChange(lua_State *L, QObject *view, const char *className, const char *member)
{
    if (!view)
        return;
    const QLuaItemDelivery *delivery = QLuaItemDelivery::of(view);
    QString message;
    if (delivery && delivery->itemVirtual()) {
        message = QStringLiteral("%1: %2 cannot change the items while the view asks an item's %3")
                      .arg(QLatin1String(className), QLatin1String(member), QLatin1String(delivery->what()));
    } else {
        for (const ItemChange &change : itemChanges) {
            if (change.view != view)
                continue;
            const QString running = QStringLiteral("%1:%2").arg(QLatin1String(change.className),
                                                                 QLatin1String(change.member));
            // With a change ListWidget:clear open and a handler of itemChanged calling takeItem,
            // this reads "ListWidget: takeItem cannot change the items while the view delivers
            // itemChanged during ListWidget:clear".
            message = delivery ? QStringLiteral("%1: %2 cannot change the items while the view delivers %3 during %4")
                                     .arg(QLatin1String(className), QLatin1String(member),
                                          QLatin1String(delivery->what()), running)
                               : QStringLiteral("%1: %2 cannot change the items during %3")
                                     .arg(QLatin1String(className), QLatin1String(member), running);
            break;
        }
    }
    // Raised before the entry is pushed, so a refused change leaves the stack of changes as it
    // was.
    if (!message.isEmpty())
        luaRaiseError(L, message.toUtf8().constData());
    itemChanges.push_back({view, className, member});
    m_open = true;
    if (QLuaItemDelivery::running())
        ++changesInHandlers;
}

// The count only grows: a caller that reads it before and after a call into Lua can tell whether
// handlers changed items meanwhile.
quint64 luaItemChangesInHandlers()
{
    return changesInHandlers;
}

QLuaItemChange::~QLuaItemChange()
{
    // A change opened for a null view pushed nothing, so there is nothing to pop.
    if (m_open)
        itemChanges.pop_back();
}

// Destroys the items at once when no call from Qt into Lua is running. Otherwise it marks them
// dead now and leaves the memory to a bin, since Qt's frames further up may still use the
// pointers. L may be null.
void luaDeleteItems(lua_State *L, std::vector<QLuaDoomedItem> items)
{
    if (items.empty())
        return;
    if (!QLuaItemDelivery::running()) {
        // A view tells its signals' handlers from inside the removal.
        const QLuaNoLoop deleting(luaNoLoopDeletingItems);
        for (const QLuaDoomedItem &doomed : items)
            doomed.destroy(doomed.item);
        return;
    }
    // Handles must stop answering at once, although the items themselves live until the bin goes.
    for (const QLuaDoomedItem &doomed : items)
        doomed.kill(doomed.item);
    // One bin per deferral: a bin posted from a nested event loop goes when
    // that loop returns, so nothing made later waits in it.
    auto *bin = new QLuaItemBin(std::move(items));
    QObject *owner = L ? QLuaStateScope::of(L) : nullptr;
    // With a scope as parent the bin goes at the latest with the state's scope; without one the
    // application owns it.
    bin->setParent(owner ? owner : QCoreApplication::instance());
    bin->deleteLater();
}

// Marks the whole subtree dead and deletes nothing. Items without a link have no life record and
// are passed over.
void luaKillTreeItem(QTreeWidgetItem *item)
{
    luaForEachTreeItem(item, [](QTreeWidgetItem *each) {
        if (QLuaItemLink *link = itemLink(each))
            link->life()->alive = false;
    });
}

void luaDeleteTreeItem(QTreeWidgetItem *item)
{
    // Leaves first, each taken from its parent's end (where taking costs
    // nothing), so that Qt's destructor never descends. Items here stand in
    // no view: taking tells no model.
    std::vector<QTreeWidgetItem *> pending{item};
    // For A with children B and C: C is pushed, taken from A and deleted, then B likewise, and A
    // goes last with no children left. The explicit list replaces recursion, so depth costs heap
    // and not stack.
    while (!pending.empty()) {
        QTreeWidgetItem *next = pending.back();
        if (next->childCount() > 0) {
            pending.push_back(next->child(next->childCount() - 1));
            continue;
        }
        pending.pop_back();
        // The starting item is not taken from anywhere, as it may have no parent. Any other was
        // pushed as its parent's last child and still is that, so the index fits.
        if (next != item)
            next->parent()->takeChild(next->parent()->childCount() - 1);
        delete next;
    }
}

// Counts the item and its ancestors: a top-level item is at level 1, its child at 2. Null and the
// invisible root count as 0, so adding to the root is like adding at the top.
int luaTreeItemLevel(const QTreeWidgetItem *item)
{
    if (!item || (item->treeWidget() && item == item->treeWidget()->invisibleRootItem()))
        return 0;
    int level = 0;
    for (; item; item = item->parent())
        ++level;
    return level;
}

int luaTreeItemHeight(const QTreeWidgetItem *item)
{
    int height = 0;
    std::vector<const QTreeWidgetItem *> level;
    if (item)
        level.push_back(item);
    std::vector<const QTreeWidgetItem *> below;
    // Goes down one generation per round and stops once the height passes the bound. The result is
    // therefore at most luaMostNesting + 1, which is enough to refuse the tree without walking the
    // rest of it.
    while (!level.empty() && height <= luaMostNesting) {
        ++height;
        below.clear();
        for (const QTreeWidgetItem *i : level)
            for (int c = 0, n = i->childCount(); c < n; ++c)
                below.push_back(i->child(c));
        level.swap(below);
    }
    return height;
}

void luaCheckItemNesting(lua_State *L, const char *className, const char *member, const QTreeWidgetItem *parent,
                         const QTreeWidgetItem *child)
{
    if (child)
        luaCheckItemLevels(L, className, member, parent, luaTreeItemHeight(child));
}

void luaCheckItemLevels(lua_State *L, const char *className, const char *member, const QTreeWidgetItem *parent,
                        int height)
{
    // A parent at level 3 taking a subtree of height 2 gives a deepest level of 5. Exactly
    // luaMostNesting levels are still allowed.
    if (luaTreeItemLevel(parent) + height <= luaMostNesting)
        return;
    const QByteArray message = QStringLiteral("%1: %2 nests items more than %3 levels deep")
                                   .arg(QLatin1String(className), QLatin1String(member))
                                   .arg(luaMostNesting)
                                   .toUtf8();
    luaRaiseError(L, message.constData());
}

QLuaItemLink::QLuaItemLink(lua_State *L, bool callsLua)
    : m_life(std::make_shared<QLuaItemLife>())
    , m_token(tokenOf(L))
    , m_callsLua(callsLua)
    , m_strongRef(LUA_NOREF)
{
    // The base cost of an item; chargeValue later replaces this total with one that includes the
    // same base, columns and values.
    m_charge.set(L, luaItemBytes);
}

QLuaItemLink::~QLuaItemLink()
{
    // Comes before any return: holders share the life record and may outlive the item, even when
    // the Lua state is already closed.
    m_life->alive = false;
    lua_State *L = m_token ? m_token->state : nullptr;
    if (!L)
        return;
    if (m_strongRef != LUA_NOREF)
        luaL_unref(L, LUA_REGISTRYINDEX, m_strongRef);
    if (m_hasLuaValue) {
        qluaobjects_detail::pushWeakRegistryTable(L, &itemValuesKey);
        lua_pushnil(L);
        // The table is keyed by the link's address. Without this a later link at the same address
        // could find the Lua value of the item that is going.
        lua_rawsetp(L, -2, this);
        lua_pop(L, 1);
    }
}

// Leaves one value on the stack when it answers true and nothing when false. The table is weak, so
// a value remembered once may have been collected since.
bool QLuaItemLink::pushLuaValue(lua_State *L) const
{
    if (!m_hasLuaValue || !m_token || !m_token->state)
        return false;
    qluaobjects_detail::pushWeakRegistryTable(L, &itemValuesKey);
    lua_rawgetp(L, -1, this);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

void QLuaItemLink::rememberLuaValue(lua_State *L, int index)
{
    // Made absolute first, because a relative index such as -1 would mean the table after the push
    // below.
    index = lua_absindex(L, index);
    qluaobjects_detail::pushWeakRegistryTable(L, &itemValuesKey);
    lua_pushvalue(L, index);
    lua_rawsetp(L, -2, this);
    lua_pop(L, 1);
    m_hasLuaValue = true;
    if (!m_token)
        m_token = tokenOf(L);
}

// The view now owns the item. A strong registry reference keeps the Lua value, and with it the
// script's methods and fields, for as long as Qt holds the item; a second call adds no further
// reference.
void QLuaItemLink::handOver()
{
    QLuaItemSortScope::forgetStandingOrder();
    // From here on the collection of a holder no longer deletes the item.
    m_life->luaOwned = false;
    lua_State *L = m_token ? m_token->state : nullptr;
    if (!L || m_strongRef != LUA_NOREF)
        return;
    if (pushLuaValue(L))
        m_strongRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Reverses handOver: Lua owns the item again and the strong reference goes. The caller should have
// the Lua value on its stack if it is still needed, since nothing here holds it any longer.
void QLuaItemLink::takeBack()
{
    QLuaItemSortScope::forgetStandingOrder();
    m_life->luaOwned = true;
    lua_State *L = m_token ? m_token->state : nullptr;
    if (L && m_strongRef != LUA_NOREF)
        luaL_unref(L, LUA_REGISTRYINDEX, m_strongRef);
    m_strongRef = LUA_NOREF;
}

void QLuaItemLink::chargeValue(int column, int role, qint64 bytes, int columns)
{
    // The items keep the edit role's value as the display role's.
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    // Column in the upper half, role in the lower: column 2 and role 3 give 2 * 4294967296 + 3 =
    // 8589934595. The unsigned cast keeps a negative role from spilling into the column's bits.
    const qint64 key = (qint64(column) << 32) | quint32(role);
    qint64 &held = m_valueBytes[key];
    // Only the difference is added, so setting a value again does not count twice: 100 bytes
    // replaced by 40 change the total by -60.
    m_valuesTotal += bytes - held;
    held = bytes;
    if (bytes == 0)
        m_valueBytes.remove(key);
    m_columns = qMax(1, columns);
    // The first column is part of the base cost, so an item of 3 columns pays for 2 extra ones.
    m_charge.change(luaItemBytes + qint64(m_columns - 1) * luaItemColumnBytes + m_valuesTotal);
}

qint64 luaItemTextBytes(const QStringList &texts)
{
    qint64 bytes = 0;
    for (const QString &text : texts)
        bytes += luaItemBytes + luaTextBytes(text);
    return bytes;
}

bool QLuaItemLink::luaRunning()
{
    return itemCallDepth > 0;
}

// Calls the script's method in two protected steps: one builds the function and arguments, the
// other runs them. Missing means Qt's own behaviour applies, Failed that an error was recorded in
// the scope; neither raises into Qt. The stack is back at its old height on each way out.
QLuaItemLink::CallResult QLuaItemLink::callLua(const char *name, const std::function<void(lua_State *)> &pushArgs,
                                               int nargs, const std::function<void(lua_State *)> &readResults) const
{
    lua_State *L = m_token ? m_token->state : nullptr;
    if (!m_callsLua || !m_hasLuaValue || !L)
        return CallResult::Missing;
    // Held off: Qt's default answers meanwhile.
    const QLuaEntry entry(m_token.get());
    if (!entry.allowed())
        return CallResult::Missing;
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, nargs + 8))
        return CallResult::Missing;
    // Making the name, self and the arguments touches Lua, and so does
    // reading the results: each may fail, in protected mode.
    bool known = true;
    QString message;
    // The results wanted are LUA_MULTRET, so what the function pushes stays on L above top: the
    // dispatcher, the name, self and the arguments.
    if (!luaProtected(
            L, 0, LUA_MULTRET,
            [&](lua_State *S) {
                lua_pushcfunction(S, &dispatchToLuaClass);
                lua_pushstring(S, name);
                // The Lua value may have been collected. That is no error: the stack is emptied
                // and the call counts as Missing.
                if (!pushLuaValue(S)) {
                    known = false;
                    lua_settop(S, 0);
                    return;
                }
                if (pushArgs)
                    pushArgs(S);
            },
            &message)) {
        lua_settop(L, top);
        if (QLuaStateScope *scope = QLuaStateScope::of(L))
            scope->recordError(message);
        return CallResult::Failed;
    }
    if (!known) {
        lua_settop(L, top);
        return CallResult::Missing;
    }
    CallResult result = CallResult::Done;
    ++itemCallDepth;
    {
        // The block ends these guards before an error is recorded below, so the delivery lasts
        // just as long as the call and the reading of its result.
        QLuaQtCall qtCall(viewObject());
        const QLuaItemDelivery delivery(viewObject(), name, true);
        // Qt asks from inside its model's and views' work (a sort, a paint,
        // a change half made): no event loop runs there.
        const QLuaNoLoop noLoop(std::strcmp(name, "__lt") == 0 ? "sorts items" : "asks a Lua item for its data");
        // All that lies above top, less the dispatcher itself, is an argument: with nargs 2 there
        // are 5 values and 4 arguments.
        const int status = lua_pcall(L, lua_gettop(L) - top - 1, 1, 0);
        --itemCallDepth;
        if (status != LUA_OK) {
            // Setting the message is what marks failure; result stays Done until the check after
            // the block.
            message = popLuaError(L);
        } else if (lua_touserdata(L, -1) == &missingMethodKey) {
            result = CallResult::Missing;
        } else if (readResults) {
            luaProtected(L, 1, 0, readResults, &message);
        }
    }
    lua_settop(L, top);
    if (!message.isNull()) {
        if (QLuaStateScope *scope = QLuaStateScope::of(L))
            scope->recordError(message);
        return CallResult::Failed;
    }
    return result;
}

QLuaItemHolder::QLuaItemHolder(void *naked, luabind::detail::class_id staticId, std::shared_ptr<QLuaItemLife> life,
                               QObject *view, bool (*contains)(QObject *, const void *), bool owner,
                               void (*destroy)(void *))
    : m_naked(naked)
    , m_static(staticId)
    , m_life(std::move(life))
    , m_view(view)
    , m_contains(contains)
    , m_owner(owner)
    , m_destroy(destroy)
{
}

// Deletes the item only when this holder is an owning one, the item still lives and Lua owns it at
// this moment. An item handed over to a view is left to Qt.
QLuaItemHolder::~QLuaItemHolder()
{
    if (m_owner && m_life && m_life->alive && m_life->luaOwned) {
        // The collector may run inside a handler while Qt still uses the
        // item (the one whose signal is delivered, say).
        luaDeleteItems(nullptr, {{m_naked, m_destroy, [](void *) {}}});
    }
}

// Three cases in order: the life record if there is one, else a search in the view, else just a
// non-null pointer. The order matters because an item with a link may stand in no view and is
// still valid.
bool QLuaItemHolder::valid() const
{
    if (m_life)
        return m_life->alive;
    if (m_contains)
        return m_view && m_contains(m_view.data(), m_naked);
    return m_naked != nullptr;
}

std::pair<void *, int> QLuaItemHolder::get(luabind::detail::cast_graph const &casts,
                                           luabind::detail::class_id target) const
{
    // Every conversion to a C++ pointer passes here, so a method called on a dead item ends in
    // luabind's error handling and does not reach the pointer.
    if (!valid())
        throw std::runtime_error(goneMessage);
    return casts.cast(m_naked, m_static, target, m_static, m_naked);
}

// Null becomes nil. An item with a living Lua value gives that same value; otherwise a new holder
// is made that does not own the item and is not remembered.
template <class Item>
void pushItem(lua_State *L, Item *item)
{
    if (!item) {
        lua_pushnil(L);
        return;
    }
    if (QLuaItemLink *link = itemLink(item)) {
        if (link->pushLuaValue(L))
            return;
    }
    pushNewHolder(L, item, false);
}

// For an item already taken out of its view, which Lua is to own. One that Qt made has no link, so
// it is replaced by a copy that has one; pointers to the original are invalid afterwards.
template <class Item>
void pushTakenItem(lua_State *L, Item *item)
{
    if (!item) {
        lua_pushnil(L);
        return;
    }
    if (!itemLink(item)) {
        auto *copy = new QLuaItem<Item>(L, false, *item);
        // Qt's copy leaves children out, and deleting the original would delete them, so they move
        // across before it goes.
        if constexpr (std::is_same_v<Item, QTreeWidgetItem>)
            copy->addChildren(item->takeChildren());
        delete item;
        item = copy;
    }
    pushTakenWrapper(L, item);
}

template void pushItem(lua_State *, QListWidgetItem *);
template void pushItem(lua_State *, QTreeWidgetItem *);
template void pushItem(lua_State *, QTableWidgetItem *);
template void pushTakenItem(lua_State *, QListWidgetItem *);
template void pushTakenItem(lua_State *, QTreeWidgetItem *);
template void pushTakenItem(lua_State *, QTableWidgetItem *);

template <class Item>
void pushItemCopy(lua_State *L, const Item &other)
{
    Item *copy = new QLuaItem<Item>(L, false, other);
    pushNewHolder<Item>(L, copy, true);
    itemLink(copy)->rememberLuaValue(L, -1);
}

template void pushItemCopy(lua_State *, const QListWidgetItem &);
template void pushItemCopy(lua_State *, const QTreeWidgetItem &);
template void pushItemCopy(lua_State *, const QTableWidgetItem &);

// Answers true and writes value only when the script's method ran and its answer passed the
// checks; in all other cases value is untouched and the caller asks Qt.
bool QLuaItemLink::luaData(std::initializer_list<int> keys, QVariant &value, const char *className) const
{
    const auto pushKeys = [keys](lua_State *L) {
        for (int key : keys)
            lua_pushinteger(L, key);
    };
    // A text the script answers for a role Qt shows is held to the bound of
    // the member that sets that role: Qt lays it out, a tool tip as rich text.
    const int role = *(keys.end() - 1);
    QVariant answer;
    const auto readAnswer = [&answer, role, className](lua_State *L) {
        // The checks below run in protected mode, so what they throw becomes a recorded error and
        // a Failed result.
        answer = luaToVariant(L, -1);
        const QString error = luaItemRoleTextError(className, role, answer);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        // Qt asks for a tip as it shows one: no collection runs here.
        luaRequireRoleTipWindow(L, role, answer, false);
    };
    if (callLua("data", pushKeys, int(keys.size()), readAnswer) != CallResult::Done)
        return false;
    value = answer;
    return true;
}

// True means the script's method took the value and the caller stores nothing. The standing order
// is forgotten in any case, since the method may change what the item sorts by.
bool QLuaItemLink::luaSetData(std::initializer_list<int> keys, const QVariant &value)
{
    QLuaItemSortScope::forgetStandingOrder();
    const auto pushArgs = [keys, &value](lua_State *L) {
        for (int key : keys)
            lua_pushinteger(L, key);
        variantToLua(L, value);
    };
    return callLua("setData", pushArgs, int(keys.size()) + 1, nullptr) == CallResult::Done;
}

template <class Item, class... Columns>
QLuaItemWrapper<Item, Columns...>::~QLuaItemWrapper()
{
    // Done first, while the pointer is still that of a whole item, so that no sort keeps an
    // address about to be freed.
    QLuaItemSortScope::forgetItem(static_cast<Item *>(this));
    // Qt's destructor deletes the children one level deeper on the stack
    // each: they go here, taken first (which leaves none of them in a view).
    if constexpr (std::is_same_v<Item, QTreeWidgetItem>) {
        for (QTreeWidgetItem *child : Item::takeChildren())
            luaDeleteTreeItem(child);
    }
}

template <class Item, class... Columns>
QObject *QLuaItemWrapper<Item, Columns...>::viewObject() const
{
    if constexpr (std::is_same_v<Item, QListWidgetItem>)
        return Item::listWidget();
    else if constexpr (std::is_same_v<Item, QTreeWidgetItem>)
        return Item::treeWidget();
    else
        return Item::tableWidget();
}

template <class Item, class... Columns>
QVariant QLuaItemWrapper<Item, Columns...>::data(Columns... column, int role) const
{
    QVariant value;
    const char *className = std::is_same_v<Item, QListWidgetItem>   ? "ListWidgetItem"
                            : std::is_same_v<Item, QTreeWidgetItem> ? "TreeWidgetItem"
                                                                    : "TableWidgetItem";
    if (luaData({column..., role}, value, className))
        return value;
    // Reached when the script has no such method and also when it failed, so a faulty method shows
    // Qt's stored value. The qualified call does not go through the virtual again.
    return Item::data(column..., role);
}

template <class Item, class... Columns>
void QLuaItemWrapper<Item, Columns...>::setData(Columns... column, int role, const QVariant &value)
{
    if (luaSetData({column..., role}, value))
        return;
    // Taken when no Lua method accepted the value. Only values stored here are charged; what a
    // script's setData keeps in Lua is not counted by this path.
    setOwnData(column..., role, value);
}

template <class Item, class... Columns>
void QLuaItemWrapper<Item, Columns...>::setOwnData(Columns... column, int role, const QVariant &value)
{
    Item::setData(column..., role, value);
    if constexpr (sizeof...(Columns) == 0) {
        chargeValue(0, role, luaVariantBytes(value), 1);
    } else {
        // A negative column stores nothing in Qt, so nothing is charged; it would also upset the
        // key in chargeValue.
        if (((column < 0) || ...))
            return;
        // The column count is read after the value is set, because setting a column past the end
        // may have widened the item.
        chargeValue(column..., role, luaVariantBytes(value), Item::columnCount());
    }
}

// A copy gets its values from Qt's constructor, past setOwnData, so they are charged afterwards.
// Reading through Item::data keeps the script's data method out of it.
template <class Item, class... Columns>
void QLuaItemWrapper<Item, Columns...>::chargeMadeValues()
{
    // A copy's roles other than the text are few and small; its texts and
    // tool tips are what may be large.
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::BackgroundRole)}) {
        if constexpr (sizeof...(Columns) == 0) {
            chargeValue(0, role, luaVariantBytes(Item::data(role)), 1);
        } else {
            const int columns = Item::columnCount();
            for (int c = 0; c < columns; ++c)
                chargeValue(c, role, luaVariantBytes(Item::data(c, role)), columns);
        }
    }
}

// List and table items address a value by role alone, tree items by column and role: the int is
// that column parameter.
template class QLuaItemWrapper<QListWidgetItem>;
template class QLuaItemWrapper<QTreeWidgetItem, int>;
template class QLuaItemWrapper<QTableWidgetItem>;
