#include "values/qluaheldvalues.h"

#include <cstdlib>
#include <vector>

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
    while (QLuaHeldValue *value = m_first) {
        luabind::detail::instance_holder *holder = value->m_holder;
        value->unlink();
        holder->~instance_holder();
        std::free(holder);
    }
}
