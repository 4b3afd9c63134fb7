#include "project/projectclasses.h"

#include "project/modelrefs.h"

#include "enginetext/qcommands.h"
#include "text/qstringparam.h"

#include <QTextDocument>

#include <cstdlib>
#include <memory>

#include <lua.hpp>

#include <luabind/adopt_policy.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/luabind.hpp>

#include "values/qluavalues.h"

namespace {
namespace commandsMembers {

// Lua passes positions as numbers; the model counts them unsigned, so a
// negative one would wrap around to a huge valid-looking index.
bool inRange(int i, const QCommands *cmds)
{
    return i >= 0 && uint(i) < cmds->count();
}

luabind::object commandOrNil(lua_State *L, QCommand *command)
{
    return command ? luabind::object(L, CommandRef(command)) : nilObject(L);
}

int count(const CommandsRef &self, lua_State *L)
{
    return int(self.commands(L)->count());
}

// Handed to Lua as a new object that Lua owns (nil for none): the loops
// that walk every command call this most.
CommandRef *at(const CommandsRef &self, int i, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    return inRange(i, cmds) ? new CommandRef(cmds->at(uint(i))) : nullptr;
}

luabind::object add(const CommandsRef &self, lua_State *L)
{
    return commandOrNil(L, self.commands(L)->add());
}

luabind::object insert(const CommandsRef &self, int i, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    // Outside the list the model appends, as add() does.
    return commandOrNil(L, cmds->insert(i < 0 ? cmds->count() : uint(i)));
}

void clear(const CommandsRef &self, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    // Emptied as one edit of the text, so that Undo brings the commands back
    // and the file keeps its name; the text file's own clear() starts a new,
    // unnamed file and forgets the undo history.
    QElementCursor &c = cmds->editCursor;
    c.cursor.select(QTextCursor::Document);
    cmds->beginEdit();
    cmds->removeText(c);
    cmds->endEdit();
}

void remove(const CommandsRef &self, int i, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    if (inRange(i, cmds))
        cmds->remove(uint(i));
}

void duplicate(const CommandsRef &self, int i, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    if (inRange(i, cmds))
        cmds->duplicate(uint(i));
}

void move(const CommandsRef &self, int i, int j, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    if (inRange(i, cmds) && inRange(j, cmds))
        cmds->move(uint(i), uint(j));
}

int find(const CommandsRef &self, int from, const QString &name, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    return from < 0 ? -1 : cmds->find(uint(from), name);
}

void autoOrganize(const CommandsRef &self, lua_State *L)
{
    self.commands(L)->autoOrganize();
}

// The name is the group's "name" line: the one the engine reads and the
// commands list shows. A group without one gets one below its header, so
// that naming a command just added is never lost.
QString name(const CommandRef &self, lua_State *L)
{
    return self.command(L)->name(false);
}

void writeName(QCommand *command, const QString &name)
{
    if (command->findById(ParamName)) {
        command->setName(name, false);
        return;
    }
    QString value = name;
    value.remove(QLatin1Char('"'));
    for (QChar &ch : value) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::LineSeparator
            || ch == QChar::ParagraphSeparator)
            ch = QLatin1Char(' ');
    }
    QElementTextEditor *text = command->owner;
    text->insertLineAfter(command, QStringLiteral("name = \"%1\"").arg(value), true);
}

void setName(const CommandRef &self, const QString &name, lua_State *L)
{
    writeName(self.command(L), name);
}

int length(const CommandRef &self, lua_State *L)
{
    return self.command(L)->length();
}

QString notation(const CommandRef &self, lua_State *L)
{
    return self.command(L)->command();
}

} // namespace commandsMembers

// The direct entries. Each one checks what it is given the way luabind would;
// when that fails, the luabind member it stands in for (its first upvalue)
// takes the call and reports the fault. They raise "object no longer exists"
// themselves, so that the message keeps the script's position; lua_error
// leaves C++ frames without unwinding them, so nothing with a destructor is
// alive at that point.
namespace fastPaths {

// The reference of type Ref held by the luabind object at index, or null.
template <class Ref>
Ref *refAt(lua_State *L, int index)
{
    luabind::detail::object_rep *rep = luabind::detail::get_instance(L, index);
    if (!rep || rep->is_const())
        return nullptr;
    return static_cast<Ref *>(rep->get_instance(luabind::detail::registered_class<Ref>::id).first);
}

[[noreturn]] void stale(lua_State *L)
{
    luaL_where(L, 1);
    lua_pushliteral(L, "object no longer exists");
    lua_concat(L, 2);
    lua_error(L);
    std::abort(); // lua_error does not return
}

// Hands the call, as it came, to the luabind member.
int delegate(lua_State *L, int results)
{
    const int args = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, args, results);
    return results;
}

int at(lua_State *L)
{
    CommandsRef *self = lua_gettop(L) == 2 && lua_type(L, 2) == LUA_TNUMBER ? refAt<CommandsRef>(L, 1) : nullptr;
    if (!self)
        return delegate(L, LUA_MULTRET);
    QCommands *cmds = static_cast<QCommands *>(self->object.data());
    if (!cmds)
        stale(L);
    // The position read as luabind reads an int argument.
    const int i = luabind::default_converter<int>().from(L, 2);
    if (!commandsMembers::inRange(i, cmds)) {
        lua_pushnil(L);
        return 1;
    }
    // As adopt(result) hands over a new object: the holder fits in the
    // userdata, only the reference is allocated.
    luabind::detail::make_instance(L, std::unique_ptr<CommandRef>(new CommandRef(cmds->at(uint(i)))));
    return 1;
}

int name(lua_State *L)
{
    CommandRef *self = lua_gettop(L) == 1 ? refAt<CommandRef>(L, 1) : nullptr;
    if (!self)
        return delegate(L, 1);
    QCommand *command = static_cast<QCommand *>(self->ref.get());
    if (!command)
        stale(L);
    pushQString(L, command->name(false));
    return 1;
}

int setName(lua_State *L)
{
    CommandRef *self = lua_gettop(L) == 2 && lua_type(L, 2) == LUA_TSTRING ? refAt<CommandRef>(L, 1) : nullptr;
    if (!self)
        return delegate(L, 0);
    QCommand *command = static_cast<QCommand *>(self->ref.get());
    if (!command)
        stale(L);
    commandsMembers::writeName(command, luaToQString(L, 2));
    return 0;
}

// Pushes the members table of the class registered for Ref; false when there
// is none.
template <class Ref>
bool pushMembers(lua_State *L)
{
    luabind::detail::class_rep *cls =
        luabind::detail::class_registry::get_registry(L)->find_class(typeid(Ref));
    if (!cls)
        return false;
    cls->get_table(L);
    return lua_istable(L, -1);
}

// Puts f, with the method as its upvalue, in place of the method.
void replaceMethod(lua_State *L, int members, const char *method, lua_CFunction f)
{
    lua_getfield(L, members, method);
    if (lua_isfunction(L, -1)) {
        lua_pushcclosure(L, f, 1);
        lua_setfield(L, members, method);
    } else {
        lua_pop(L, 1);
    }
}

// Puts get and set in place of the property's accessors (the upvalues 1 and 2
// of its entry), each with the accessor as its upvalue.
void replaceProperty(lua_State *L, int members, const char *property, lua_CFunction get, lua_CFunction set)
{
    lua_getfield(L, members, property);
    if (lua_tocfunction(L, -1) == &luabind::detail::property_tag) {
        const lua_CFunction accessors[] = {get, set};
        for (int n = 1; n <= 2; ++n) {
            if (lua_getupvalue(L, -1, n) && lua_isfunction(L, -1)) {
                lua_pushcclosure(L, accessors[n - 1], 1);
                lua_setupvalue(L, -2, n);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    lua_pop(L, 1);
}

} // namespace fastPaths
} // namespace

void addCommandsFastPaths(lua_State *L)
{
    if (fastPaths::pushMembers<CommandsRef>(L))
        fastPaths::replaceMethod(L, lua_gettop(L), "at", &fastPaths::at);
    lua_pop(L, 1);
    if (fastPaths::pushMembers<CommandRef>(L))
        fastPaths::replaceProperty(L, lua_gettop(L), "name", &fastPaths::name, &fastPaths::setName);
    lua_pop(L, 1);
}

luabind::scope commandsClass()
{
    using namespace luabind;
    return class_<CommandsRef, DocumentRef>("Commands")
        .property("count", &commandsMembers::count)
        .def("at", &commandsMembers::at, adopt(result))
        .def("add", &commandsMembers::add)
        .def("insert", &commandsMembers::insert)
        .def("clear", &commandsMembers::clear)
        .def("remove", &commandsMembers::remove)
        .def("duplicate", &commandsMembers::duplicate)
        .def("move", &commandsMembers::move)
        .def("find", &commandsMembers::find)
        .def("autoOrganize", &commandsMembers::autoOrganize);
}

luabind::scope commandClass()
{
    using namespace luabind;
    return class_<CommandRef, ParamGroupRef>("Command")
        .property("name", &commandsMembers::name, &commandsMembers::setName)
        .property("length", &commandsMembers::length)
        .property("command", &commandsMembers::notation);
}
