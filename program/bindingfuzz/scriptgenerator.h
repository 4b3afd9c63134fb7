#ifndef SCRIPTGENERATOR_H
#define SCRIPTGENERATOR_H

// Random Lua scripts made from what the binding registers: objects of every
// class a script can make, with random parents (nil, objects that are no
// widgets, themselves, their own children), calls of every member with
// arguments from hostile dictionaries, what getters give (Qt's own children)
// fed back into calls, and handlers of signals, event filters and Lua
// virtuals that delete, clear, take, reparent, collect and call back in.
//
// A script is a prelude and a list of statements; every statement stands on
// its own (it reaches objects through the global table O and runs under
// pcall), so any subset of them is still a script that runs, which is what
// the minimiser takes away from.

#include "reference/qscriptreflection.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

struct GeneratedScript
{
    quint64 seed = 0;
    QString prelude;
    QStringList statements;

    // The script with the statements whose indices keep holds, in their
    // order; all of them when keep is null.
    QString text(const QList<int> *keep = nullptr) const;
};

class ScriptGenerator
{
public:
    // signalProperties: "Class.member" of the properties that hold a
    // signal's handler (the reference tables say which); may be empty, the
    // generator then assigns handlers to any writable property now and then.
    ScriptGenerator(const QScriptReflection &reflection, const QSet<QString> &signalProperties);

    // The same seed gives the same script, on every machine.
    GeneratedScript generate(quint64 seed, int statementCount) const;

    // The classes a script may make, sorted; for the tests and --dump.
    QStringList constructibleClasses() const;

    // The Lua text of the dictionaries and helpers every script opens with.
    static QString prelude();

private:
    struct Member
    {
        QString name;
        QScriptMemberInfo::Kind kind = QScriptMemberInfo::Method;
        bool writable = false;
        bool signal = false;
        // Each overload's argument types and result type, in Lua's terms.
        QList<QStringList> arguments;
        QStringList results;
    };
    struct ClassInfo
    {
        QString name;
        QStringList ancestors; // the class itself first
        QList<QStringList> constructors;
        QList<Member> members; // own and inherited, without operators
        QList<Member> statics;
    };
    class Run;
    friend class Run;

    QMap<QString, ClassInfo> m_classes;
    QStringList m_constructible;
    // For each class, the classes a value of it may stand in for (itself and
    // every class derived from it), so that an argument typed Widget gets a
    // PushButton as often as a Widget.
    QMap<QString, QStringList> m_derived;
};

#endif // SCRIPTGENERATOR_H
