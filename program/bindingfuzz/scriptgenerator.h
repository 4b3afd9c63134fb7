#ifndef SCRIPTGENERATOR_H
#define SCRIPTGENERATOR_H

// Random Lua scripts made from what the binding registers: objects of every
// class a script can make, with random parents (nil, objects that are no
// widgets, themselves, their own children), calls of every member with
// arguments from hostile dictionaries, what getters give (Qt's own children)
// fed back into calls, and handlers of signals, event filters and Lua
// virtuals that delete, clear, take, reparent, collect and call back in;
// handlers read, keep and pass on what Qt gives them; Qt signals wired to Qt
// slots; every global function; the kinds of scriptkinds.h (texts naming
// files, handlers of objects being deleted, deep chains of signals and
// slots); and in each script a sweep of two classes'
// own members, the classes taken seed by seed so that a range of seeds goes
// over all of them.
//
// A script is a prelude and a list of statements; every statement stands on
// its own (it reaches objects through the global table O and runs under
// pcall), so any subset of them is still a script that runs, which is what
// the minimiser takes away from.

#include "scriptkinds.h"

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
    // declaredTypes: "Class.member" to the type the reference declares for
    // a member luabind types "any" ("Sprites"), for the values it gives;
    // enumerations: "Class.member" to the values of the Qt enumeration its
    // line names (Widget.setAttribute: Qt::WidgetAttribute), for its numbers.
    ScriptGenerator(const QScriptReflection &reflection, const QSet<QString> &signalProperties,
                    const QMap<QString, QString> &declaredTypes = {},
                    const QMap<QString, QList<int>> &enumerations = {});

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
        // The class that registers it (the class itself or a base).
        QString owner;
        // The values of the Qt enumeration its numbers stand for, if any.
        QList<int> enumeration;
    };
    struct ClassInfo
    {
        QString name;
        QStringList ancestors; // the class itself first
        QList<QStringList> constructors;
        QList<Member> members; // own and inherited, without operators
        QList<Member> statics;
        // Members and functions the class registers itself.
        QList<Member> own;
    };
    struct Global
    {
        QString name;
        QList<QStringList> arguments;
        QStringList results;
    };
    class Run;
    friend class Run;

    QMap<QString, ClassInfo> m_classes;
    QStringList m_constructible;
    // For each class, the classes a value of it may stand in for (itself and
    // every class derived from it), so that an argument typed Widget gets a
    // PushButton as often as a Widget.
    QMap<QString, QStringList> m_derived;
    // The values of every constant the classes register (enumerations,
    // attributes, flags), for numbers drawn from what the binding declares.
    QList<int> m_constants;
    // The global functions luabind typed; the others have forms of their own.
    QList<Global> m_globals;
    // For each class no script makes directly, an expression that gives one
    // from classes it can make (or the open project): "TextEdit().document".
    QMap<QString, QString> m_provider;
    // The classes in the order the scripts' sweeps take them (seed by seed,
    // each class's own members one after the other).
    QStringList m_sweepOrder;
    // The members of the event classes, read in filters.
    QList<Member> m_eventMembers;
    // Statements where Qt reads files, waits or loops for a script.
    ScriptKinds m_kinds;
};

#endif // SCRIPTGENERATOR_H
