#include "reference/qscriptreflection.h"

#include <luabind/detail/call.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/primitives.hpp>
#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <QRegularExpression>
#include <QSet>

#include <cxxabi.h>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// luabind keeps a class's constants in a private map and offers no way to
// list them. An explicit instantiation may name a private member: the
// instantiation below hands out a pointer to it.
using ConstantMap = std::map<const char *, int, luabind::detail::ltstr>;
struct ConstantsTag
{
    using type = ConstantMap luabind::detail::class_rep::*;
    friend type constantsMember(ConstantsTag);
};
template <class Tag, typename Tag::type Member>
struct MemberAccess
{
    friend typename Tag::type constantsMember(Tag) { return Member; }
};
template struct MemberAccess<ConstantsTag, &luabind::detail::class_rep::m_static_constants>;

QString demangled(const QString &text)
{
    int status = 0;
    char *plain = abi::__cxa_demangle(text.toLatin1().constData(), nullptr, nullptr, &status);
    if (status != 0 || !plain)
        return text;
    const QString result = QString::fromLatin1(plain);
    std::free(plain);
    return result;
}

// Splits "a,b<c,d>,e" at the commas outside angle brackets.
QStringList splitArguments(const QString &text)
{
    QStringList parts;
    int depth = 0;
    QString current;
    for (const QChar c : text) {
        if (c == QLatin1Char('<') || c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char('>') || c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

// "void setFlag(Sprite&,int,bool)" as Lua types: "(number, boolean)" with the
// object itself dropped for members (firstIsSelf), "-> result" when there is
// one.
QString luaSignature(const QString &cpp, bool firstIsSelf)
{
    const int open = cpp.indexOf(QLatin1Char('('));
    const int close = cpp.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return cpp;
    const QString head = cpp.left(open);
    const QString result = head.left(head.lastIndexOf(QLatin1Char(' '))).trimmed();
    QStringList arguments = splitArguments(cpp.mid(open + 1, close - open - 1));
    if (firstIsSelf && !arguments.isEmpty())
        arguments.removeFirst();
    QStringList types;
    for (const QString &argument : arguments) {
        const QString type = luaTypeOfSignatureType(argument);
        if (!type.isEmpty())
            types << type;
    }
    QString text = QLatin1Char('(') + types.join(QLatin1String(", ")) + QLatin1Char(')');
    const QString resultType = luaTypeOfSignatureType(result);
    if (!resultType.isEmpty() && resultType != QLatin1String("nothing"))
        text += QLatin1String(" -> ") + resultType;
    return text;
}

// The overloads of a function luabind made, as C++ signature texts; empty for
// any other function. luabind's functions are C closures whose first upvalue
// holds the function object and whose second is luabind's tag.
QStringList cppSignatures(lua_State *L, int index)
{
    QStringList signatures;
    index = lua_absindex(L, index);
    if (!lua_iscfunction(L, index))
        return signatures;
    const char *second = lua_getupvalue(L, index, 2);
    const bool tagged = second && lua_islightuserdata(L, -1);
    if (second)
        lua_pop(L, 1);
    if (!tagged) {
        // A fast path put in front of luabind's function keeps that function
        // as its first upvalue: its forms are the ones scripts call.
        if (lua_getupvalue(L, index, 1)) {
            if (lua_iscfunction(L, -1))
                signatures = cppSignatures(L, -1);
            lua_pop(L, 1);
        }
        return signatures;
    }
    if (!lua_getupvalue(L, index, 1))
        return signatures;
    const auto *const *storage = static_cast<luabind::detail::function_object **>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!storage || !*storage)
        return signatures;
    for (const luabind::detail::function_object *f = *storage; f; f = f->next) {
        const int top = lua_gettop(L);
        f->format_signature(L, "f");
        QString text = QString::fromUtf8(lua_tostring(L, -1));
        lua_settop(L, top);
        // Unregistered C++ types read "custom [mangled name]".
        static const QRegularExpression custom(QStringLiteral("custom \\[([^\\]]*)\\]"));
        QRegularExpressionMatch match;
        while ((match = custom.match(text)).hasMatch())
            text.replace(match.capturedStart(), match.capturedLength(), demangled(match.captured(1)));
        if (!signatures.contains(text))
            signatures << text;
    }
    return signatures;
}

QStringList luaSignatures(lua_State *L, int index, bool firstIsSelf)
{
    QStringList result;
    for (const QString &cpp : cppSignatures(L, index)) {
        const QString lua = luaSignature(cpp, firstIsSelf);
        if (!result.contains(lua))
            result << lua;
    }
    return result;
}

bool isProperty(lua_State *L, int index)
{
    return lua_tocfunction(L, index) == &luabind::detail::property_tag;
}

QScriptMemberInfo memberAt(lua_State *L, const QString &name, int index)
{
    index = lua_absindex(L, index);
    QScriptMemberInfo member;
    member.name = name;
    if (isProperty(L, index)) {
        member.kind = QScriptMemberInfo::Property;
        lua_getupvalue(L, index, 2);
        member.writable = !lua_isnil(L, -1);
        lua_pop(L, 1);
        lua_getupvalue(L, index, 1);
        for (const QString &s : luaSignatures(L, -1, true)) {
            const int arrow = s.indexOf(QLatin1String("-> "));
            const QString type = arrow >= 0 ? s.mid(arrow) : s;
            if (!member.signatures.contains(type))
                member.signatures << type;
        }
        lua_pop(L, 1);
        return member;
    }
    if (name == QLatin1String("__init"))
        member.kind = QScriptMemberInfo::Constructor;
    else if (name.startsWith(QLatin1String("__")))
        member.kind = QScriptMemberInfo::Operator;
    else
        member.kind = QScriptMemberInfo::Method;
    member.signatures = luaSignatures(L, index, true);
    return member;
}

// Whether value at index is raw-equal to the same key in any ancestor's
// table: luabind copies inherited members into each class's table.
bool inherited(lua_State *L, const luabind::detail::class_rep *crep, const char *key, int index,
               bool defaults = false)
{
    index = lua_absindex(L, index);
    for (const luabind::detail::class_rep *base : crep->bases()) {
        if (defaults)
            base->get_default_table(L);
        else
            base->get_table(L);
        lua_getfield(L, -1, key);
        const bool same = lua_rawequal(L, -1, index);
        lua_pop(L, 2);
        if (same || inherited(L, base, key, index, defaults))
            return true;
    }
    return false;
}

bool constantInherited(const luabind::detail::class_rep *crep, const char *key, int value)
{
    for (const luabind::detail::class_rep *base : crep->bases()) {
        const ConstantMap &constants = base->*constantsMember(ConstantsTag());
        for (const auto &entry : constants)
            if (std::strcmp(entry.first, key) == 0 && entry.second == value)
                return true;
        if (constantInherited(base, key, value))
            return true;
    }
    return false;
}

// The names of the constants of a class and of its bases.
QSet<QString> constantNames(const luabind::detail::class_rep *crep)
{
    QSet<QString> names;
    const ConstantMap &constants = crep->*constantsMember(ConstantsTag());
    for (const auto &entry : constants)
        names.insert(QString::fromUtf8(entry.first));
    for (const luabind::detail::class_rep *base : crep->bases())
        names.unite(constantNames(base));
    return names;
}

QScriptClassInfo classInfo(lua_State *L, const luabind::detail::class_rep *crep)
{
    QScriptClassInfo info;
    info.name = QString::fromUtf8(crep->name());
    for (const luabind::detail::class_rep *base : crep->bases())
        info.bases << QString::fromUtf8(base->name());
    crep->get_table(L);
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const char *key = lua_tostring(L, -2);
            if (!inherited(L, crep, key, -1)) {
                const QString name = QString::fromUtf8(key);
                info.members.insert(name, memberAt(L, name, -1));
            }
        }
        lua_pop(L, 1);
    }
    // The class's own functions (a class_'s scope) live in its default
    // table, beside copies of members luabind or the binding puts there.
    crep->get_default_table(L);
    const int defaults = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, defaults)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
            const char *key = lua_tostring(L, -2);
            lua_getfield(L, table, key);
            const bool member = !lua_isnil(L, -1);
            const bool same = lua_rawequal(L, -1, -2);
            lua_pop(L, 1);
            const QString name = QString::fromUtf8(key);
            if (member && !same && info.members.contains(name) && !inherited(L, crep, key, -1, true)) {
                QScriptMemberInfo &m = info.members[name];
                for (const QString &form : luaSignatures(L, -1, false))
                    if (!m.staticSignatures.contains(form))
                        m.staticSignatures << form;
            }
            if (!member && !inherited(L, crep, key, -1, true)) {
                QScriptMemberInfo fn;
                fn.name = QString::fromUtf8(key);
                fn.kind = QScriptMemberInfo::Static;
                fn.signatures = luaSignatures(L, -1, false);
                info.members.insert(fn.name, fn);
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    const ConstantMap &constants = crep->*constantsMember(ConstantsTag());
    for (const auto &entry : constants)
        if (!constantInherited(crep, entry.first, entry.second))
            info.constants.insert(QString::fromUtf8(entry.first), entry.second);
    // The binding copies each constant into the member table as well, so
    // that objects read it too (`s.Default`): it is a constant, not a member.
    for (const QString &name : constantNames(crep))
        info.members.remove(name);
    return info;
}

// The keys of the table at index (string keys only).
QSet<QString> keysOf(lua_State *L, int index)
{
    QSet<QString> keys;
    index = lua_absindex(L, index);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TSTRING)
            keys.insert(QString::fromUtf8(lua_tostring(L, -2)));
        lua_pop(L, 1);
    }
    return keys;
}

QScriptGlobalInfo globalAt(lua_State *L, const QString &name, int index)
{
    QScriptGlobalInfo global;
    global.name = name;
    global.type = QString::fromLatin1(luaL_typename(L, index));
    global.signatures = luaSignatures(L, index, false);
    return global;
}

} // namespace

QString luaTypeOfSignatureType(const QString &cppType)
{
    QString t = cppType.trimmed();
    t.remove(QRegularExpression(QStringLiteral("\\bconst\\b")));
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    if (t == QLatin1String("lua_State*") || t == QLatin1String("lua_State *"))
        return QString();
    const bool pointer = t.endsWith(QLatin1Char('*'));
    if (pointer)
        t = t.chopped(1).trimmed();
    if (t == QLatin1String("void"))
        return QStringLiteral("nothing");
    static const QMap<QString, QString> types = {
        {QStringLiteral("bool"), QStringLiteral("boolean")},
        {QStringLiteral("int"), QStringLiteral("number")},
        {QStringLiteral("unsigned int"), QStringLiteral("number")},
        {QStringLiteral("long"), QStringLiteral("number")},
        {QStringLiteral("unsigned long"), QStringLiteral("number")},
        {QStringLiteral("long long"), QStringLiteral("number")},
        {QStringLiteral("unsigned long long"), QStringLiteral("number")},
        {QStringLiteral("short"), QStringLiteral("number")},
        {QStringLiteral("unsigned short"), QStringLiteral("number")},
        {QStringLiteral("unsigned char"), QStringLiteral("number")},
        {QStringLiteral("double"), QStringLiteral("number")},
        {QStringLiteral("float"), QStringLiteral("number")},
        {QStringLiteral("char"), QStringLiteral("string")},
        {QStringLiteral("std::string"), QStringLiteral("string")},
        {QStringLiteral("std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"),
         QStringLiteral("string")},
        {QStringLiteral("QString"), QStringLiteral("string")},
        {QStringLiteral("QByteArray"), QStringLiteral("byte table")},
        {QStringLiteral("QStringList"), QStringLiteral("table of strings")},
        {QStringLiteral("QList<QString>"), QStringLiteral("table of strings")},
        {QStringLiteral("QIcon"), QStringLiteral("icon")},
        {QStringLiteral("QPixmap"), QStringLiteral("picture")},
        {QStringLiteral("QVariant"), QStringLiteral("any")},
        {QStringLiteral("luabind::adl::object"), QStringLiteral("any")},
        {QStringLiteral("luabind::object"), QStringLiteral("any")},
        {QStringLiteral("luabind::adl::argument"), QStringLiteral("any")},
        {QStringLiteral("luabind::argument"), QStringLiteral("any")},
        {QStringLiteral("QColor"), QStringLiteral("Color")},
        {QStringLiteral("QObject"), QStringLiteral("Object")},
        {QStringLiteral("QWidget"), QStringLiteral("Widget")},
        {QStringLiteral("QLayout"), QStringLiteral("Layout")},
        {QStringLiteral("QRgb"), QStringLiteral("number")},
        {QStringLiteral("qint64"), QStringLiteral("number")},
        {QStringLiteral("quint64"), QStringLiteral("number")},
        {QStringLiteral("long double"), QStringLiteral("number")},
        {QStringLiteral("QLuaCoordinate"), QStringLiteral("number")},
    };
    if (pointer && t == QLatin1String("char"))
        return QStringLiteral("string");
    const auto it = types.constFind(t);
    if (it != types.constEnd())
        return it.value();
    // Qt's integer enumerations and flags.
    if (t.startsWith(QLatin1String("QFlags<")) || t.startsWith(QLatin1String("Qt::"))
        || (t.startsWith(QLatin1Char('Q')) && t.contains(QLatin1String("::"))))
        return QStringLiteral("number");
    // A text judged by its length before it is converted.
    if (t.startsWith(QLatin1String("QLuaBoundedText<")))
        return QStringLiteral("string");
    if (t.startsWith(QLatin1String("luabind::table")))
        return QStringLiteral("table");
    return t;
}

QScriptReflection reflectScriptState(lua_State *L)
{
    const int top = lua_gettop(L);
    QScriptReflection result;
    luabind::detail::class_registry *registry = luabind::detail::class_registry::get_registry(L);
    QSet<QString> classNames;
    if (registry) {
        for (const auto &entry : registry->get_classes()) {
            const luabind::detail::class_rep *crep = entry.second;
            if (!crep || !crep->name())
                continue;
            // Only what a script reaches by name: luabind's own helper
            // classes are not globals.
            lua_getglobal(L, crep->name());
            const bool global = lua_touserdata(L, -1) == crep;
            lua_pop(L, 1);
            if (!global || crep->get_class_type() != luabind::detail::class_rep::cpp_class)
                continue;
            const QScriptClassInfo info = classInfo(L, crep);
            result.classes.insert(info.name, info);
            classNames.insert(info.name);
        }
    }

    // What a plain state with the standard libraries holds, to leave out.
    lua_State *plain = luaL_newstate();
    luaL_openlibs(plain);
    lua_pushglobaltable(plain);
    const QSet<QString> plainGlobals = keysOf(plain, -1);
    lua_pushglobaltable(L);
    const int globals = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, globals)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const QString name = QString::fromUtf8(lua_tostring(L, -2));
            if (classNames.contains(name) || name == QLatin1String("_G")) {
                // a class, or the global table itself
            } else if (!plainGlobals.contains(name)) {
                result.globals.insert(name, globalAt(L, name, -1));
            } else if (lua_isfunction(L, -1)) {
                // A standard function the program replaces (print).
                lua_getglobal(plain, name.toUtf8().constData());
                const bool same = lua_iscfunction(L, -1) && lua_tocfunction(L, -1) == lua_tocfunction(plain, -1);
                lua_pop(plain, 1);
                if (!same)
                    result.globals.insert(name, globalAt(L, name, -1));
            } else if (lua_istable(L, -1)) {
                // Members the program adds to a standard library table.
                lua_getfield(plain, -1, name.toUtf8().constData());
                const QSet<QString> plainMembers = lua_istable(plain, -1) ? keysOf(plain, -1) : QSet<QString>();
                lua_pop(plain, 1);
                const int library = lua_gettop(L);
                lua_pushnil(L);
                while (lua_next(L, library)) {
                    if (lua_type(L, -2) == LUA_TSTRING) {
                        const QString member = QString::fromUtf8(lua_tostring(L, -2));
                        if (!plainMembers.contains(member)) {
                            const QString full = name + QLatin1Char('.') + member;
                            result.globals.insert(full, globalAt(L, full, -1));
                        }
                    }
                    lua_pop(L, 1);
                }
            }
        }
        lua_pop(L, 1);
    }
    lua_close(plain);
    lua_settop(L, top);
    return result;
}

namespace {

// A value's type as the reference names it: a bound object by its class.
QString typeOfValue(lua_State *L, int index)
{
    if (const luabind::detail::object_rep *object = luabind::detail::get_instance(L, index)) {
        if (object->crep() && object->crep()->name())
            return QString::fromUtf8(object->crep()->name());
    }
    return QString::fromLatin1(luaL_typename(L, index));
}

// "void print(custom [7QString] const&)": the name and the text with C++
// type names a person reads.
QString readableSignature(QString cpp)
{
    static const QRegularExpression custom(QStringLiteral("custom \\[([^\\]]*)\\]"));
    QRegularExpressionMatch match;
    while ((match = custom.match(cpp)).hasMatch())
        cpp.replace(match.capturedStart(), match.capturedLength(), demangled(match.captured(1)));
    return cpp;
}

QString functionNameOf(const QString &cpp)
{
    const qsizetype open = cpp.indexOf(QLatin1Char('('));
    const QString head = open < 0 ? cpp : cpp.left(open).trimmed();
    return head.mid(head.lastIndexOf(QLatin1Char(' ')) + 1);
}

} // namespace

namespace {

const QLatin1String noMatchOpening("No matching overload found, candidates:\n");
const QLatin1String ambiguousOpening("Ambiguous, candidates:\n");

// The message at index as text when it opens as luabind's overload errors
// do; null for any other value. A script's own error may be of any size:
// only what is judged is converted, and no more of a matching one than
// luabind writes for a class's every overload.
QString luabindMessage(lua_State *L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return QString();
    size_t size = 0;
    const char *bytes = lua_tolstring(L, index, &size);
    const QByteArrayView message(bytes, qsizetype(size));
    if (!message.startsWith(QByteArrayView(noMatchOpening.data(), noMatchOpening.size()))
        && !message.startsWith(QByteArrayView(ambiguousOpening.data(), ambiguousOpening.size())))
        return QString();
    constexpr qsizetype mostRead = 64 * 1024;
    return QString::fromUtf8(message.first(qMin(message.size(), mostRead)));
}

// What scriptArgumentError and scriptCallArgumentError share: message is
// luabind's text, the bound function runs at level of L's stack, given holds
// the types of the values it was called with (the object first for a
// member), property names the property whose setter it is (null for any
// other function).
QString argumentErrorText(lua_State *L, const QString &message, int level, QStringList given, const char *property)
{
    const QLatin1String &noMatch = noMatchOpening;
    const QLatin1String &ambiguous = ambiguousOpening;
    const bool isAmbiguous = message.startsWith(ambiguous);
    if (!isAmbiguous && !message.startsWith(noMatch))
        return QString();
    QStringList candidates;
    bool more = false;
    for (const QString &line : message.mid(isAmbiguous ? ambiguous.size() : noMatch.size()).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1Char('(')))
            candidates << readableSignature(line.trimmed());
        else if (!line.trimmed().isEmpty())
            more = true;
    }
    lua_Debug ar;
    if (candidates.isEmpty() || !lua_getstack(L, level, &ar) || !lua_getinfo(L, "S", &ar)
        || std::strcmp(ar.what, "C") != 0)
        return QString();
    const QString cppName = functionNameOf(candidates.first());
    const bool constructor = cppName == QLatin1String("__init");
    // A method called as object:name(...) has the object as its first
    // argument; the call's name is where Lua called the function from (a
    // quick path of C in front of luabind's function has none).
    bool method = false;
    for (int at = level; !constructor && !property; ++at) {
        lua_Debug caller;
        if (!lua_getstack(L, at, &caller) || !lua_getinfo(L, "nS", &caller))
            break;
        if (caller.name) {
            method = caller.namewhat && std::strcmp(caller.namewhat, "method") == 0;
            break;
        }
        if (std::strcmp(caller.what, "C") != 0)
            break;
    }
    const bool self = constructor || method || property;
    QString className;
    if (self && !given.isEmpty())
        className = given.takeFirst();
    QString name = cppName;
    if (constructor)
        name = className;
    else if (property)
        name = className + QLatin1Char('.') + QString::fromUtf8(property);
    else if (method && !className.isEmpty())
        name = className + QLatin1Char(':') + cppName;
    QStringList forms;
    for (const QString &cpp : candidates) {
        QString form = luaSignature(cpp, self);
        const qsizetype arrow = form.indexOf(QLatin1String(" -> "));
        if (arrow >= 0)
            form.truncate(arrow);
        // An assignment reads as one: "Label.pixmap = picture".
        if (property)
            form = QLatin1String(" = ") + form.mid(1, form.size() - 2);
        form.prepend(name);
        if (!forms.contains(form))
            forms << form;
    }
    if (more)
        forms << QStringLiteral("...");
    const QString call = property ? name + QLatin1String(" = ") + given.join(QLatin1String(", "))
                                  : name + QLatin1Char('(') + given.join(QLatin1String(", ")) + QLatin1Char(')');
    // luabind's opening stays: scripts and their authors look for it.
    return QStringLiteral("%1\n  %2\nbut the call was %3")
        .arg(isAmbiguous ? ambiguous.trimmed() : noMatch.trimmed(), forms.join(QLatin1String("\n  ")), call);
}

} // namespace

QString scriptArgumentError(lua_State *L, int messageIndex)
{
    messageIndex = lua_absindex(L, messageIndex);
    const QString message = luabindMessage(L, messageIndex);
    if (message.isNull())
        return QString();
    lua_Debug ar;
    if (!lua_getstack(L, 1, &ar))
        return QString();
    QStringList given;
    for (int n = 1; n < 256; ++n) {
        if (!lua_getlocal(L, &ar, n))
            break;
        given << typeOfValue(L, -1);
        lua_pop(L, 1);
    }
    return argumentErrorText(L, message, 1, given, nullptr);
}

QString scriptCallArgumentError(lua_State *L, int messageIndex, int arguments, const char *property)
{
    messageIndex = lua_absindex(L, messageIndex);
    const QString message = luabindMessage(L, messageIndex);
    if (message.isNull())
        return QString();
    QStringList given;
    for (int n = 1; n <= arguments; ++n)
        given << typeOfValue(L, n);
    return argumentErrorText(L, message, 0, given, property);
}
