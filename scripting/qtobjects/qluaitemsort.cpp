#include "qtobjects/qluaitems.h"

#include <lua.hpp>

#include <QCoreApplication>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <stdexcept>

// The items' order through Lua "__lt": the wrappers' operator<, the scope of
// the bound sorts and the standing order of the sorts Qt starts by itself
// (see QLuaItemSortScope).
namespace {

QLuaItemSortScope *currentSort = nullptr;
bool currentSortFailed = false;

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

// Items deleted while a merge sort orders them (a Lua "__lt" may delete any).
int mergeDepth = 0;
QSet<const void *> goneWhileMerging;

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
        "__lt", [&other](lua_State *L) { pushItemCopy<Item>(L, other); }, 1,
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

template <class Item, class... Columns>
bool QLuaItemWrapper<Item, Columns...>::operator<(const Item &other) const
{
    bool result = false;
    if (luaLess<Item>(*this, *this, other, result))
        return result;
    return Item::operator<(other);
}

template bool QLuaItemWrapper<QListWidgetItem>::operator<(const QListWidgetItem &) const;
template bool QLuaItemWrapper<QTreeWidgetItem, int>::operator<(const QTreeWidgetItem &) const;
template bool QLuaItemWrapper<QTableWidgetItem>::operator<(const QTableWidgetItem &) const;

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
    if (!QLuaItemLink::luaRunning() && !standing.building)
        standing.ranks.clear();
}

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
