#ifndef QSCRIPTREFLECTION_H
#define QSCRIPTREFLECTION_H

// What a script state really offers: every class luabind registered into it
// (with its bases, its own members and its constants) and every global the
// program adds to a plain Lua state. The script reference is generated from
// this and checked against it, so that it names exactly what scripts can use.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct lua_State;

struct QScriptMemberInfo
{
    enum Kind
    {
        Constructor, // "__init"
        Operator,    // any other "__" name: "__call", "__eq", "__tostring", ...
        Method,
        Property,
        Static // a function of the class itself: Timer.singleShot(...)
    };
    QString name;
    Kind kind = Method;
    // Properties only: false for a property without a setter.
    bool writable = false;
    // One line per overload, in Lua types: "(number x, number y) -> Point"
    // reads as "(number, number) -> Point"; a property has its getter's
    // result alone ("-> number"). Empty when luabind does not say.
    QStringList signatures;
    // A method that the class also offers as a function of its own under the
    // same name (File.exists(path) beside file.exists): that function's forms.
    QStringList staticSignatures;
};

struct QScriptClassInfo
{
    QString name;
    // The direct bases, by their Lua names.
    QStringList bases;
    // The members the class itself registers (not inherited ones), by name.
    QMap<QString, QScriptMemberInfo> members;
    // The constants the class itself registers.
    QMap<QString, int> constants;
};

struct QScriptGlobalInfo
{
    // "connect", or "table.getn" for a member the program adds to a
    // standard library table.
    QString name;
    // The Lua type name of the value ("function", "table", ...).
    QString type;
    // As QScriptMemberInfo::signatures, for functions luabind made.
    QStringList signatures;
};

struct QScriptReflection
{
    // Every registered class reachable by its global name, by name.
    QMap<QString, QScriptClassInfo> classes;
    // Every global the program adds to what a plain state with the standard
    // libraries holds, classes left out, by name.
    QMap<QString, QScriptGlobalInfo> globals;
};

// Reads what L holds. L is left as it was found.
QScriptReflection reflectScriptState(lua_State *L);

// The Lua type a C++ type of luabind's signatures stands for ("int" and
// "double" are numbers, "QString" a string, "Sprite&" a Sprite); empty for
// arguments a script never passes (the calling state).
QString luaTypeOfSignatureType(const QString &cppType);

// The error luabind raised for arguments none of a bound function's forms
// takes ("No matching overload found, candidates:" or "Ambiguous,
// candidates:" and the C++ signatures), said in the script's terms: the same
// opening, then the Lua forms the member takes one a line, then the types the
// call gave: "No matching overload found, candidates:\n  Rect()\n
// Rect(number, number, number, number)\n  ...\nbut the call was
// Rect(number, number, number)". For a message handler: the
// message is at messageIndex and the bound function at level 1 of L's stack.
// Empty when the message is no such error.
QString scriptArgumentError(lua_State *L, int messageIndex);
// The same, said by the bound function itself as it raises the error (level
// 0 of L's stack), called with the values 1 to arguments of its stack.
// property names the property whose setter the function is ("Label.pixmap =
// picture\nbut the call was Label.pixmap = Image"); null for any other
// function.
QString scriptCallArgumentError(lua_State *L, int messageIndex, int arguments, const char *property);

#endif // QSCRIPTREFLECTION_H
