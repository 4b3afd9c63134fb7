/*
 * Keeps one stack of open reasons for the whole program: constructing a QLuaNoLoop pushes,
 * destroying it pops, and the static functions read the top or search it. The destructor removes
 * whatever entry is last, so these objects must end in reverse order of construction, as locals
 * do.
 */
#include "qtobjects/qluanoloop.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace {

struct NoLoopOpen
{
    // Only the pointer is kept, so the text must outlive the entry.
    const char *why;
    quint64 serial;
};

std::vector<NoLoopOpen> &noLoopReasons()
{
    static std::vector<NoLoopOpen> reasons;
    return reasons;
}

quint64 lastNoLoopSerial = 0;

} // namespace

QLuaNoLoop::QLuaNoLoop(const char *why)
{
    if (!why)
        return;
    // Incremented first, so the first serial is 1 and 0 stays free to mean none open.
    noLoopReasons().push_back(NoLoopOpen{why, ++lastNoLoopSerial});
    m_pushed = true;
}

QLuaNoLoop::~QLuaNoLoop()
{
    if (m_pushed)
        noLoopReasons().pop_back();
}

const char *QLuaNoLoop::reason()
{
    const std::vector<NoLoopOpen> &reasons = noLoopReasons();
    return reasons.empty() ? nullptr : reasons.back().why;
}

quint64 QLuaNoLoop::current()
{
    const std::vector<NoLoopOpen> &reasons = noLoopReasons();
    return reasons.empty() ? 0 : reasons.back().serial;
}

// Serials are not reused, so a closed one is not mistaken for a later entry; 0 matches nothing.
bool QLuaNoLoop::stillOpen(quint64 serial)
{
    for (const NoLoopOpen &open : noLoopReasons())
        if (open.serial == serial)
            return true;
    return false;
}

void QLuaNoLoop::refuse(const char *member)
{
    if (const char *why = reason())
        throw std::runtime_error(
            QStringLiteral("%1: no event loop runs while Qt %2").arg(QLatin1String(member), QLatin1String(why))
                .toStdString());
}

QString luaNoLoopOverrun(qint64 seconds, const char *why)
{
    return QStringLiteral("the script has run for %1 seconds, and while Qt %2 it cannot be asked whether to stop "
                          "(no event loop runs there): this handler is ended")
        .arg(seconds)
        .arg(QLatin1String(why));
}
