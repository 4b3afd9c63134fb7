#ifndef FUZZCOVERAGE_H
#define FUZZCOVERAGE_H

// What a script really ran of the binding, as the binding saw it run: every
// call through the bound functions' one entry (engine/qluaboundcallobserver.h)
// is matched to the member whose function object it is; the global functions
// that are plain C (Lua's compatibility functions, load, xpcall, luabind's
// class) are counted by an entry of their own in front of them. Names are
// "<Class>.<member>" as the reference names them ("Label.text", also
// "Label.__init" for constructors and operators), "global.<name>" for global
// functions ("global.table.getn"), and "connect.qtslot" for the 4-argument
// connect of a Qt signal to a Qt slot. The child keeps the names that ran and
// writes them, one a line, when its run ends; the pass sums them over scripts.

#include "reference/qscriptreflection.h"

#include <QSet>
#include <QString>
#include <QStringList>

struct lua_State;

// Every name a script can run, sorted: each class's own members (its
// constants left out), each global function, and connect.qtslot.
QStringList fuzzCoverageNames(const QScriptReflection &reflection);

// Counts, in L's state, what runs from here on. One at a time in a program.
class FuzzCoverage
{
public:
    explicit FuzzCoverage(lua_State *L);
    ~FuzzCoverage();
    FuzzCoverage(const FuzzCoverage &) = delete;
    FuzzCoverage &operator=(const FuzzCoverage &) = delete;

    // The names that ran so far.
    QSet<QString> ran() const;
    // Writes them to path, one a line; false when it cannot.
    bool write(const QString &path) const;
};

#endif // FUZZCOVERAGE_H
