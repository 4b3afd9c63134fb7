#include "qtobjects/qluaitems.h"

#include "values/qluavalues.h"

#include <luabind/detail/class_rep.hpp>

#include <lua.hpp>

#include <QCoreApplication>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <stdexcept>
#include <type_traits>

using namespace luabind::detail;

namespace {

// Registry keys: the weak table of the items' own Lua values, and what a
// missing method answers.
const char itemValuesKey = 0;
const char missingKey = 0;

const char goneMessage[] = "object no longer exists";

std::shared_ptr<QLuaStateToken> tokenOf(lua_State *L)
{
    if (QLuaStateScope *scope = QLuaStateScope::of(L))
        return scope->token();
    return luaStateToken(L);
}

// In protected mode: name, self, arguments. A Lua function found under name
// on self (its Lua class included) is called with self and the arguments;
// a bound member or nothing answers the missing marker.
int dispatch(lua_State *L)
{
    lua_pushvalue(L, 1);
    lua_gettable(L, 2);
    if (!lua_isfunction(L, -1) || lua_iscfunction(L, -1)) {
        lua_pushlightuserdata(L, const_cast<char *>(&missingKey));
        return 1;
    }
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

QLuaItemSortScope *currentSort = nullptr;
bool currentSortFailed = false;

// How deep Lua runs inside the virtuals of items.
int itemCallDepth = 0;

// The order Qt-started sorts answer from: each ranked item's group and rank.
// A group ranked while no wrapper in it calls Lua answers with Qt's own
// comparison (rank -1).
struct StandingOrder
{
    QHash<const void *, std::pair<quint64, int>> ranks;
    quint64 lastGroup = 0;
    bool building = false;
    bool failed = false;
    bool dropPending = false;
};
StandingOrder standing;

// Qt's own items are checked against the view they were reached through.
QObject *viewOf(const QListWidgetItem &item) { return item.listWidget(); }
QObject *viewOf(const QTreeWidgetItem &item) { return item.treeWidget(); }
QObject *viewOf(const QTableWidgetItem &item) { return item.tableWidget(); }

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
    if (tree->headerItem() == item || tree->invisibleRootItem() == item)
        return true;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (*it == item)
            return true;
    return false;
}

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
    class_rep *cls = qluaobjects_detail::classFor(L, registered_class<Item>::id, registered_class<Item>::id);
    object_rep *instance = push_new_instance(L, cls);
    QLuaItemLink *link = itemLink(item);
    bool (*holds)(QObject *, const void *) = [](QObject *view, const void *p) {
        return viewHolds(static_cast<const Item *>(nullptr), view, p);
    };
    void *storage = instance->allocate(sizeof(QLuaItemHolder));
    instance->set_instance(new (storage) QLuaItemHolder(
        item, registered_class<Item>::id, link ? link->life() : nullptr, link ? nullptr : viewOf(*item),
        link ? nullptr : holds, owner, [](void *p) { delete static_cast<Item *>(p); }));
}

template <class Item>
void pushTakenWrapper(lua_State *L, Item *item)
{
    QLuaItemLink *link = itemLink(item);
    if (!link->pushLuaValue(L)) {
        pushNewHolder<Item>(L, item, true);
        link->rememberLuaValue(L, -1);
    }
    link->takeBack();
}

} // namespace

QLuaItemLink::QLuaItemLink(lua_State *L, bool callsLua)
    : m_life(std::make_shared<QLuaItemLife>())
    , m_token(tokenOf(L))
    , m_callsLua(callsLua)
    , m_strongRef(LUA_NOREF)
{
}

QLuaItemLink::~QLuaItemLink()
{
    m_life->alive = false;
    lua_State *L = m_token ? m_token->state : nullptr;
    if (!L)
        return;
    if (m_strongRef != LUA_NOREF)
        luaL_unref(L, LUA_REGISTRYINDEX, m_strongRef);
    if (m_hasLuaValue) {
        qluaobjects_detail::pushWeakRegistryTable(L, &itemValuesKey);
        lua_pushnil(L);
        lua_rawsetp(L, -2, this);
        lua_pop(L, 1);
    }
}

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
    index = lua_absindex(L, index);
    qluaobjects_detail::pushWeakRegistryTable(L, &itemValuesKey);
    lua_pushvalue(L, index);
    lua_rawsetp(L, -2, this);
    lua_pop(L, 1);
    m_hasLuaValue = true;
    if (!m_token)
        m_token = tokenOf(L);
}

void QLuaItemLink::handOver()
{
    QLuaItemSortScope::forgetStandingOrder();
    m_life->luaOwned = false;
    lua_State *L = m_token ? m_token->state : nullptr;
    if (!L || m_strongRef != LUA_NOREF)
        return;
    if (pushLuaValue(L))
        m_strongRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void QLuaItemLink::takeBack()
{
    QLuaItemSortScope::forgetStandingOrder();
    m_life->luaOwned = true;
    lua_State *L = m_token ? m_token->state : nullptr;
    if (L && m_strongRef != LUA_NOREF)
        luaL_unref(L, LUA_REGISTRYINDEX, m_strongRef);
    m_strongRef = LUA_NOREF;
}

QLuaItemLink::CallResult QLuaItemLink::callLua(const char *name, const std::function<void(lua_State *)> &pushArgs,
                                               int nargs, const std::function<void(lua_State *)> &readResults) const
{
    lua_State *L = m_token ? m_token->state : nullptr;
    if (!m_callsLua || !m_hasLuaValue || !L)
        return CallResult::Missing;
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, nargs + 8))
        return CallResult::Missing;
    lua_pushcfunction(L, &dispatch);
    lua_pushstring(L, name);
    if (!pushLuaValue(L)) {
        lua_settop(L, top);
        return CallResult::Missing;
    }
    QString message;
    try {
        if (pushArgs)
            pushArgs(L);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    CallResult result = CallResult::Done;
    if (message.isNull()) {
        ++itemCallDepth;
        QLuaQtCall qtCall;
        const int status = lua_pcall(L, nargs + 2, 1, 0);
        --itemCallDepth;
        if (status != LUA_OK) {
            message = popLuaError(L);
        } else if (lua_touserdata(L, -1) == &missingKey) {
            result = CallResult::Missing;
        } else {
            try {
                if (readResults)
                    readResults(L);
            } catch (const std::exception &e) {
                message = QString::fromUtf8(e.what());
            }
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

QLuaItemHolder::QLuaItemHolder(void *naked, class_id staticId, std::shared_ptr<QLuaItemLife> life, QObject *view,
                               bool (*contains)(QObject *, const void *), bool owner, void (*destroy)(void *))
    : instance_holder(false)
    , m_naked(naked)
    , m_static(staticId)
    , m_life(std::move(life))
    , m_view(view)
    , m_contains(contains)
    , m_owner(owner)
    , m_destroy(destroy)
{
}

QLuaItemHolder::~QLuaItemHolder()
{
    if (m_owner && m_life && m_life->alive && m_life->luaOwned)
        m_destroy(m_naked);
}

bool QLuaItemHolder::valid() const
{
    if (m_life)
        return m_life->alive;
    if (m_contains)
        return m_view && m_contains(m_view.data(), m_naked);
    return m_naked != nullptr;
}

std::pair<void *, int> QLuaItemHolder::get(cast_graph const &casts, class_id target) const
{
    if (!valid())
        throw std::runtime_error(goneMessage);
    return casts.cast(m_naked, m_static, target, m_static, m_naked);
}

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

template <class Item>
void pushTakenItem(lua_State *L, Item *item)
{
    if (!item) {
        lua_pushnil(L);
        return;
    }
    if (!itemLink(item)) {
        auto *copy = new QLuaItem<Item>(L, false, *item);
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

// The three virtuals, the same for the three wrappers.
namespace {

template <class Item>
void pushPlainCopy(lua_State *L, const Item &other)
{
    // The other item as Lua sees it: a copy of its stored values, owned by
    // Lua, without its Lua class or fields.
    Item *copy = new QLuaItem<Item>(L, false, other);
    pushNewHolder<Item>(L, copy, true);
    itemLink(copy)->rememberLuaValue(L, -1);
}

// The group a Qt sort compares item in: the rows of its list, its siblings,
// the items of its table column; empty when it is in no view.
std::vector<const QListWidgetItem *> sortGroupOf(const QListWidgetItem &item)
{
    std::vector<const QListWidgetItem *> group;
    if (QListWidget *list = item.listWidget())
        for (int i = 0, n = list->count(); i < n; ++i)
            group.push_back(list->item(i));
    return group;
}

std::vector<const QTreeWidgetItem *> sortGroupOf(const QTreeWidgetItem &item)
{
    std::vector<const QTreeWidgetItem *> group;
    const QTreeWidgetItem *parent = item.parent();
    if (!parent && item.treeWidget())
        parent = item.treeWidget()->invisibleRootItem();
    if (parent)
        for (int i = 0, n = parent->childCount(); i < n; ++i)
            group.push_back(parent->child(i));
    return group;
}

std::vector<const QTableWidgetItem *> sortGroupOf(const QTableWidgetItem &item)
{
    std::vector<const QTableWidgetItem *> group;
    QTableWidget *table = item.tableWidget();
    const int column = table ? table->column(&item) : -1;
    if (column >= 0)
        for (int r = 0, n = table->rowCount(); r < n; ++r)
            if (const QTableWidgetItem *cell = table->item(r, column))
                group.push_back(cell);
    return group;
}

bool callsLua(const void *item, const QLuaItemLink *link)
{
    return item && link && link->callsLuaMethods();
}

// What changed while control was away (a Lua slot, the user) is ranked
// afresh by the next sort.
void dropStandingOrderLater()
{
    if (standing.dropPending || !QCoreApplication::instance())
        return;
    standing.dropPending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        standing.dropPending = false;
        QLuaItemSortScope::forgetStandingOrder();
    });
}

// Ranks the group of self (with self and other in it) into the standing
// order.
template <class Item>
void rankStandingGroup(const Item &self, const Item &other)
{
    std::vector<const Item *> group = sortGroupOf(self);
    for (const Item *item : {&self, &other})
        if (std::find(group.begin(), group.end(), item) == group.end())
            group.push_back(item);
    const quint64 id = ++standing.lastGroup;
    dropStandingOrderLater();
    const bool anyLua = std::any_of(group.begin(), group.end(),
                                    [](const Item *item) { return callsLua(item, itemLink(item)); });
    if (!anyLua) {
        for (const Item *item : group)
            standing.ranks.insert(item, {id, -1});
        return;
    }
    std::vector<const void *> order(group.begin(), group.end());
    standing.building = true;
    standing.failed = false;
    QLuaItemSortScope::mergeOrder(order, [](const void *a, const void *b) {
        return QLuaItemSortScope::rankingLess(static_cast<const Item *>(a), static_cast<const Item *>(b));
    });
    standing.building = false;
    standing.failed = false;
    for (size_t i = 0; i < order.size(); ++i)
        standing.ranks.insert(order[i], {id, int(i)});
}

// Answers a comparison of a Qt-started sort from the standing order; false
// when Qt's own comparison answers.
template <class Item>
bool standingLess(const Item &self, const Item &other, bool &result)
{
    if (standing.building) {
        // A sort Lua started while a group is being ranked: any fixed order
        // keeps it in range.
        result = std::less<const void *>()(&self, &other);
        return true;
    }
    auto lookup = [&]() {
        auto mine = standing.ranks.constFind(&self);
        auto theirs = standing.ranks.constFind(&other);
        if (mine == standing.ranks.constEnd() || theirs == standing.ranks.constEnd()
            || mine->first != theirs->first)
            return false;
        if (mine->second < 0)
            return true;
        result = mine->second < theirs->second;
        return true;
    };
    if (!lookup()) {
        rankStandingGroup(self, other);
        lookup();
    }
    auto mine = standing.ranks.constFind(&self);
    return mine != standing.ranks.constEnd() && mine->second >= 0;
}

template <class Item>
bool luaLess(const QLuaItemLink &link, const Item &self, const Item &other, bool &result)
{
    const bool direct = QLuaItemSortScope::takeDirect();
    if (!direct) {
        const int *mine = QLuaItemSortScope::rankOf(&self);
        const int *theirs = QLuaItemSortScope::rankOf(&other);
        if (mine && theirs) {
            result = *mine < *theirs;
            return true;
        }
        // An item a bound sort did not rank (one a Lua "__lt" added): Lua
        // is not called from inside Qt's sort, where it could delete items
        // Qt is holding.
        if (QLuaItemSortScope::active()) {
            result = std::less<const void *>()(&self, &other);
            return true;
        }
        return standingLess(self, other, result);
    }
    if (QLuaItemSortScope::failed() || (standing.building && standing.failed)) {
        result = false;
        return true;
    }
    const auto outcome = link.callLua(
        "__lt", [&other](lua_State *L) { pushPlainCopy<Item>(L, other); }, 1,
        [&result](lua_State *L) {
            if (!lua_isboolean(L, -1))
                throw std::runtime_error("__lt must return a boolean");
            result = lua_toboolean(L, -1) != 0;
        });
    if (outcome == QLuaItemLink::CallResult::Failed) {
        QLuaItemSortScope::noteFailure();
        if (standing.building)
            standing.failed = true;
        result = false;
        return true;
    }
    return outcome == QLuaItemLink::CallResult::Done;
}

} // namespace

bool QLuaItemLink::luaData(std::initializer_list<int> keys, QVariant &value) const
{
    const auto pushKeys = [keys](lua_State *L) {
        for (int key : keys)
            lua_pushinteger(L, key);
    };
    QVariant answer;
    if (callLua("data", pushKeys, int(keys.size()), [&answer](lua_State *L) { answer = luaToVariant(L, -1); })
        != CallResult::Done)
        return false;
    value = answer;
    return true;
}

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
    QLuaItemSortScope::forgetItem(static_cast<Item *>(this));
}

template <class Item, class... Columns>
QVariant QLuaItemWrapper<Item, Columns...>::data(Columns... column, int role) const
{
    QVariant value;
    if (luaData({column..., role}, value))
        return value;
    return Item::data(column..., role);
}

template <class Item, class... Columns>
void QLuaItemWrapper<Item, Columns...>::setData(Columns... column, int role, const QVariant &value)
{
    if (!luaSetData({column..., role}, value))
        Item::setData(column..., role, value);
}

template <class Item, class... Columns>
bool QLuaItemWrapper<Item, Columns...>::operator<(const Item &other) const
{
    bool result = false;
    if (luaLess<Item>(*this, *this, other, result))
        return result;
    return Item::operator<(other);
}

template class QLuaItemWrapper<QListWidgetItem>;
template class QLuaItemWrapper<QTreeWidgetItem, int>;
template class QLuaItemWrapper<QTableWidgetItem>;

QLuaItemSortScope::QLuaItemSortScope()
    : m_outer(currentSort)
{
    if (!m_outer)
        currentSortFailed = false;
    currentSort = this;
}

QLuaItemSortScope::~QLuaItemSortScope()
{
    currentSort = m_outer;
    if (!m_outer)
        currentSortFailed = false;
}

bool QLuaItemSortScope::s_direct = false;

void QLuaItemSortScope::forgetStandingOrder()
{
    if (itemCallDepth == 0 && !standing.building)
        standing.ranks.clear();
}

// Items deleted while a merge sort orders them (a Lua "__lt" may delete any).
static int mergeDepth = 0;
static QSet<const void *> goneWhileMerging;

void QLuaItemSortScope::forgetItem(const void *item)
{
    standing.ranks.remove(item);
    for (QLuaItemSortScope *scope = currentSort; scope; scope = scope->m_outer) {
        scope->m_ranks.remove(item);
        scope->m_gone.insert(item);
    }
    if (mergeDepth > 0)
        goneWhileMerging.insert(item);
}

bool QLuaItemSortScope::active()
{
    return currentSort != nullptr;
}

const int *QLuaItemSortScope::rankOf(const void *item)
{
    if (!currentSort)
        return nullptr;
    auto it = currentSort->m_ranks.constFind(item);
    return it == currentSort->m_ranks.constEnd() ? nullptr : &it.value();
}

bool QLuaItemSortScope::failed()
{
    return currentSort && currentSortFailed;
}

void QLuaItemSortScope::noteFailure()
{
    if (currentSort)
        currentSortFailed = true;
}

void QLuaItemSortScope::rankPointers(std::vector<const void *> &items,
                                     const std::function<bool(const void *, const void *)> &less)
{
    mergeOrder(items, less);
    items.erase(std::remove_if(items.begin(), items.end(), [this](const void *item) { return m_gone.contains(item); }),
                items.end());
    for (size_t i = 0, n = items.size(); i < n; ++i)
        m_ranks.insert(items[i], int(i));
}

void QLuaItemSortScope::mergeOrder(std::vector<const void *> &items,
                                   const std::function<bool(const void *, const void *)> &less)
{
    // Bottom-up: every index stays inside the range whatever the comparisons
    // answer.
    ++mergeDepth;
    const auto alive = [](const void *item) { return !goneWhileMerging.contains(item); };
    const size_t n = items.size();
    std::vector<const void *> buffer(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buffer[k++] = alive(items[j]) && alive(items[i]) && less(items[j], items[i]) ? items[j++]
                                                                                              : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < hi)
                buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
    items.erase(std::remove_if(items.begin(), items.end(), [&](const void *item) { return !alive(item); }),
                items.end());
    if (--mergeDepth == 0)
        goneWhileMerging.clear();
}
