#include "values/qluaheldvalues.h"

namespace {

// The lists of the runs whose Lua runs, innermost last (GUI thread only, as
// every script run).
std::vector<QLuaHeldValues *> &runningLists()
{
    static std::vector<QLuaHeldValues *> lists;
    return lists;
}

} // namespace

QLuaHeldValues *QLuaHeldValues::running()
{
    const std::vector<QLuaHeldValues *> &lists = runningLists();
    return lists.empty() ? nullptr : lists.back();
}

void QLuaHeldValues::enterRun(QLuaHeldValues *values)
{
    runningLists().push_back(values);
}

void QLuaHeldValues::leaveRun()
{
    if (!runningLists().empty())
        runningLists().pop_back();
}

void QLuaHeldValues::destroyLost()
{
    // A holder going tells the list: not this one any more.
    const std::unordered_set<luabind::detail::instance_holder *> lost = std::move(m_holders);
    m_holders.clear();
    for (luabind::detail::instance_holder *holder : lost) {
        holder->~instance_holder();
        std::free(holder);
    }
}
